// The program ini: escaped line breaks, writes skipped against an old value,
// section keys, length limits, number texts, the first start without a file,
// the file read back by python's configparser, and access through the
// current application.
#include "TestSupport.h"

#include "core/InstallationFiles.h"
#include "platform/mfc/WinApp.h"
#include "shell/ProgramIni.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

class ProgramIniTest : public ::testing::Test {
protected:
    // Only names the path; neither the file nor its folder exists yet. WriteFile runs later than
    // this, so the tests count on the file being read at the first access, not when the path is
    // set.
    void SetUp() override { m_ini.SetProgramIniPath(Path().c_str()); }
    std::string Path() const { return m_dir / "config/tev4.ini"; }
    void WriteFile(const std::string& text)
    {
        std::filesystem::create_directories(m_dir.Path() / "config");
        tev::test::WriteFileText(Path(), text);
    }
    // The saved file as "section.key=value" lines in file order. A parser independent of
    // CProgramIni reads it, so a mistake made alike in writing and reading cannot hide.
    std::string Dump()
    {
        const auto result = tev::test::RunPythonScript("shell/dump_ini.py", {Path()});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }

    // Declared before m_ini and so destroyed after it: a CProgramIni with unsaved changes writes
    // its file in its destructor and still needs the folder then.
    tev::test::TempDir m_dir;
    CProgramIni m_ini;
};

TEST_F(ProgramIniTest, LineBreaksAreStoredAsEscapesOnOneLineAndOnlyGetIniTextTurnsThemBack)
{
    // Stored texts hold two backslashes and an n for each break. A CR LF pair counts as one break,
    // so "Two" gets two escapes, not four. The kind of break is lost: reading gives a plain line
    // feed each time.
    struct Case {
        const char* key;
        const char* written;
        const char* stored;
    } cases[] = {
        {"CrLf", "a\r\nb", "a\\\\nb"},
        {"Lf", "a\nb", "a\\\\nb"},
        {"Cr", "a\rb", "a\\\\nb"},
        {"Two", "x\r\n\r\ny", "x\\\\n\\\\ny"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_ini.WriteIniText("Text", c.key, c.written, nullptr), 1) << c.key;
        char raw[64] = {};
        m_ini.GetIniString("Text", c.key, "", raw, sizeof raw);
        EXPECT_STREQ(raw, c.stored) << c.key;
        EXPECT_EQ(m_ini.GetIniText("Text", c.key, ""),
                  std::string(c.key) == "Two" ? std::string("x\n\ny") : std::string("a\nb"))
            << c.key;
    }
    ASSERT_TRUE(m_ini.SaveProgramIni());
    EXPECT_EQ(Dump(), "Text.CrLf=a\\\\nb\nText.Lf=a\\\\nb\nText.Cr=a\\\\nb\nText.Two=x\\\\n\\\\ny\n");
}

TEST_F(ProgramIniTest, AWriteAgainstAnEqualOldValueWritesNothingEvenForAMissingKey)
{
    // The old value comes from the caller and is not looked up in the ini. That is why "Same"
    // returns 0 and stays out of the file although the key was never there; a null pointer forces
    // the write.
    const int32_t oldInt = 7;
    EXPECT_EQ(m_ini.WriteIniInt("Factors", "Same", 7, &oldInt), 0);
    EXPECT_EQ(m_ini.WriteIniInt("Factors", "Changed", 8, &oldInt), 1);
    EXPECT_EQ(m_ini.WriteIniInt("Factors", "Forced", 7, nullptr), 1);
    const double oldDouble = 35.0;
    EXPECT_EQ(m_ini.WriteIniDouble("Factors", "SameDouble", 35.0, &oldDouble), 0);
    EXPECT_EQ(m_ini.WriteIniDouble("Factors", "Double", 1.25, &oldDouble), 1);
    EXPECT_EQ(m_ini.WriteIniText("Paths", "SameText", "abc", "abc"), 0);
    EXPECT_EQ(m_ini.WriteIniText("Paths", "CaseText", "abc", "ABC"), 1);
    ASSERT_TRUE(m_ini.SaveProgramIni());
    EXPECT_EQ(Dump(),
              "Factors.Changed=8\nFactors.Forced=7\nFactors.Double=1.2500000000000000\n"
              "Paths.CaseText=abc\n");
}

TEST_F(ProgramIniTest, NumbersAreReadFromTheirTextsWithTheDefaultForWhatIsNoNumber)
{
    WriteFile("[N]\nint=-42\nlead=12abc\nword=abc\nempty=\nexp=1.5e3\nhex=0x10\n");
    EXPECT_EQ(m_ini.GetIniInt("N", "int", 5), -42);
    EXPECT_EQ(m_ini.GetIniInt("N", "missing", 5), 5);
    // Both readers take the number a text begins with. "1.5e3" is 1 as an integer, which stops at
    // the point, but 1500 as a double; "0x10" is 0, stopping at the x, but 16 as a double. Texts
    // without a leading number give the default.
    struct Case {
        const char* key;
        int32_t asIntText;
        double asDouble;
    } cases[] = {
        {"int", -42, -42.0}, {"lead", 12, 12.0}, {"word", 9, 2.5},    {"empty", 9, 2.5},
        {"exp", 1, 1500.0},  {"hex", 0, 16.0},   {"missing", 9, 2.5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_ini.GetIniIntText("N", c.key, 9), c.asIntText) << c.key;
        EXPECT_DOUBLE_EQ(m_ini.GetIniDouble("N", c.key, 2.5), c.asDouble) << c.key;
    }
}

TEST_F(ProgramIniTest, SectionKeysComeInFileOrder)
{
    WriteFile("[S]\nx=1\ny=\nb=2\n; note\n[Empty]\n");
    // The old entry shows that the list is replaced, not added to. A key with an empty value
    // counts; the comment line does not.
    std::vector<std::string> keys{"stale"};
    m_ini.GetIniSection("S", keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"x", "y", "b"}));
    m_ini.GetIniSection("Empty", keys);
    EXPECT_TRUE(keys.empty());
    m_ini.GetIniSection("Missing", keys);
    EXPECT_TRUE(keys.empty());
}

TEST_F(ProgramIniTest, LongTextsAreCutToTheTextLimitAndToTheCallersBuffer)
{
    WriteFile("[L]\nlong=" + std::string(3000, 'x') + "\nwide=" + std::string(258, 'a') + "\xC3\xA4" + "b\n");
    EXPECT_EQ(m_ini.GetIniText("L", "long", "").size(), 2047u);
    char field[260];
    // Filled with a visible character, so that a result left without its terminating zero would
    // not pass for a shorter text.
    std::memset(field, '#', sizeof field);
    m_ini.GetIniStringToBuffer(field, "L", "long", "");
    EXPECT_EQ(std::strlen(field), 259u);
    // 258 letters and a two-byte letter: the letter does not fit whole.
    m_ini.GetIniStringToBuffer(field, "L", "wide", "");
    // The buffer takes 259 bytes and the zero. After 258 letters one byte is left, and half of a
    // two-byte letter would be invalid UTF-8, so the text ends before it.
    EXPECT_EQ(std::string(field), std::string(258, 'a'));
    m_ini.GetIniStringToBuffer(field, "L", "missing", "fallback");
    EXPECT_STREQ(field, "fallback");
}

TEST_F(ProgramIniTest, NullKeysAndTextsDeleteAndSectionsAreReplacedWhole)
{
    WriteFile("[Keep]\na=1\nb=2\n[Gone]\nc=3\n[Hidden Dialogs]\nd=1\n");
    // A null text deletes the key; with a null key, as in the next call, the whole section goes.
    EXPECT_EQ(m_ini.WriteIniText("Keep", "b", nullptr, nullptr), 1);
    EXPECT_EQ(m_ini.WriteIniText("Gone", nullptr, nullptr, nullptr), 1);
    m_ini.DeleteIniSection("Hidden Dialogs");
    // Each entry ends with a zero, and the literal's own terminator adds the empty entry that
    // closes the list.
    EXPECT_TRUE(m_ini.WriteIniSection("New", "k=v\0l=w\0"));
    char raw[64] = {};
    const int length = m_ini.GetIniSectionRaw("New", raw, sizeof raw);
    // The length counts both entries with their zeros, 4 + 4 = 8, but not the closing one. The
    // explicit 8 is needed because a string built from the bare literal would stop at the first
    // zero.
    EXPECT_EQ(std::string(raw, size_t(length)), std::string("k=v\0l=w\0", 8));
    ASSERT_TRUE(m_ini.SaveProgramIni());
    EXPECT_EQ(Dump(), "Keep.a=1\nNew.k=v\nNew.l=w\n");
}

TEST_F(ProgramIniTest, AFirstStartHasNoFileUntilSomethingWasWrittenAndSaved)
{
    EXPECT_EQ(m_ini.GetIniInt("Special", "PlayDevice", 3), 3);
    // Reading a default does not count as a change, so there is nothing to save and no file
    // appears.
    EXPECT_FALSE(m_ini.SaveProgramIni());
    EXPECT_FALSE(std::filesystem::exists(Path()));
    m_ini.WriteIniInt("Special", "NormalAbort", 1, nullptr);
    EXPECT_TRUE(m_ini.SaveProgramIni());
    EXPECT_EQ(Dump(), "Special.NormalAbort=1\n");
    EXPECT_FALSE(m_ini.SaveProgramIni()) << "nothing changed since";
}

TEST_F(ProgramIniTest, AModelChangedAndNotSavedIsWrittenWhenTheObjectGoes)
{
    {
        // A separate object in its own block, so that its destructor has run before the file is
        // read. The fixture's m_ini has the same path but no changes to write.
        CProgramIni ini;
        ini.SetProgramIniPath(Path().c_str());
        ini.WriteIniText("Hidden Dialogs", "abc", "1", nullptr);
    }
    EXPECT_EQ(Dump(), "Hidden Dialogs.abc=1\n");
}

TEST_F(ProgramIniTest, WritesFromSeveralThreadsAllArrive)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 200; ++i) {
                // Each thread has its own keys, so it must read back exactly what it wrote; 4
                // threads with 200 keys each make the 800 counted below.
                const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                m_ini.WriteIniInt("Threads", key.c_str(), i, nullptr);
                EXPECT_EQ(m_ini.GetIniInt("Threads", key.c_str(), -1), i);
            }
        });
    for (auto& thread : threads)
        thread.join();
    std::vector<std::string> keys;
    m_ini.GetIniSection("Threads", keys);
    EXPECT_EQ(keys.size(), 800u);
}

TEST(ProgramIniAppTest, OtherPartsReachTheIniThroughTheCurrentApplication)
{
    // No application object exists yet, so there is no ini and the caller's default comes back.
    EXPECT_EQ(GetAppIni(), nullptr);
    EXPECT_EQ(GetAppIniInt("Special", "PlayDevice", 4), 4);
    struct App : CWinApp, CProgramIni {};
    tev::test::TempDir dir;
    tev::test::WriteFileText(dir / "tev4.ini", "[Special]\nPlayDevice=2\n");
    App app;
    app.SetProgramIniPath((dir / "tev4.ini").c_str());
    // CProgramIni is the second base class and may lie at another address than the App object,
    // hence the cast before comparing.
    EXPECT_EQ(GetAppIni(), static_cast<CProgramIni*>(&app));
    EXPECT_EQ(GetAppIniInt("Special", "PlayDevice", 4), 2);
}

TEST_F(ProgramIniTest, TheCoresReadersOfTheProgramIniSeeTheModelBeforeItIsSaved)
{
    constexpr DWORD kProgramIniOnly = 0x6;
    SetProgramIniAccess(&m_ini);
    m_ini.WriteIniText("Install", "RegKey", "Line\r\nBreak", nullptr);
    EXPECT_EQ(ReadInstallationString(kProgramIniOnly, "Install", "RegKey", ""), "Line\nBreak");
    EXPECT_TRUE(WriteInstallationString(kProgramIniOnly, "Install", "Skin", "2"));
    EXPECT_EQ(m_ini.GetIniInt("Install", "Skin", 0), 2);
    // The reads above were answered from memory: nothing has been saved so far.
    EXPECT_FALSE(std::filesystem::exists(Path()));
    // The access is global while m_ini ends with this test. The checks above are EXPECTs, so a
    // failing one does not skip this line.
    SetProgramIniAccess(nullptr);
}

TEST(ProgramIniAppTest, APathBesideAnotherTakesItsFolder)
{
    // Only the folder of the third argument is used. The extension gets a dot if it has none, an
    // empty one adds nothing, backslashes become slashes, and a path without a folder yields the
    // bare name.
    EXPECT_EQ(MakePathBeside("VintageEffectSuite", "", "/opt/tev4/tev4"), "/opt/tev4/VintageEffectSuite");
    EXPECT_EQ(MakePathBeside("tev4", "ini", "C:\\prog\\tev4.exe"), "C:/prog/tev4.ini");
    EXPECT_EQ(MakePathBeside("x", ".bak", "plain"), "x.bak");
}

} // namespace
