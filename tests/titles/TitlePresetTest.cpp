// Title presets: ".tpt" streams written and read by an independent reader,
// older versions normalised, damaged and missing files refused.
#include "GlobalLogCapture.h"
#include "TestSupport.h"

#include "platform/mfc/File.h"
#include "titles/TitlePreset.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using tev::test::RunPythonScript;

// Presets cross between two implementations: Write and Read run the script, while Store and
// LoadTitlePreset use the preset's own serialisation. Each direction is therefore checked against
// the other implementation and not only against itself.
class TitlePresetTest : public ::testing::Test {
protected:
    std::string File(const char* name) const { return (temp.Path() / name).string(); }
    // Each call overwrites the same preset.tpt, so the returned path stands for the latest stream
    // only. With `cut` the stream ends after the name, before the text's length.
    std::string Write(int version, int nameLength, const std::string& text, bool cut = false) const
    {
        const std::string path = File("preset.tpt");
        std::vector<std::string> args{"write", path, std::to_string(version), std::to_string(nameLength), text};
        if (cut)
            args.push_back("cut");
        EXPECT_EQ(RunPythonScript("titles/tpt.py", args).exitCode, 0);
        return path;
    }
    static std::map<std::string, std::string> Read(const std::string& path)
    {
        std::map<std::string, std::string> fields;
        std::istringstream lines(RunPythonScript("titles/tpt.py", {"read", path}).output);
        for (std::string line; std::getline(lines, line);)
            if (const auto eq = line.find('='); eq != std::string::npos)
                fields[line.substr(0, eq)] = line.substr(eq + 1);
        return fields;
    }
    static void Store(const CTitlePreset& preset, const std::string& path)
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive archive(&file, CArchive::store);
        // Serialize is one non-const method for both directions, hence the cast for a preset taken
        // as const.
        const_cast<CTitlePreset&>(preset).Serialize(archive);
        // Closing writes out what the archive still buffers, while the file below it is still
        // open.
        archive.Close();
    }
    tev::test::TempDir temp;
};

TEST_F(TitlePresetTest, OlderVersionsAreReadWithTheirLookNormalised)
{
    // The tens digit of the version decides the look, the units digit the background. With tens
    // digit 1 the sizes are fixed at 10, 10, 2, 5 and 5; with 2 they come from the stream, here 3,
    // 4, 7, 8 and 9. A units digit of 0 gives white, 1 the stored background. Version 22 is not
    // accepted and reads as 0, without a look.
    struct Case {
        int version;
        int readVersion;
        LONG background, shadowOn, shadowX, shadowY, outlineWidth, threeDWidth, threeDHeight, highResolution;
    };
    const Case cases[] = {
        {0, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0}, {10, 10, 0xFFFFFF, 1, 10, 10, 2, 5, 5, 1},
        {11, 11, 0, 1, 10, 10, 2, 5, 5, 1},    {20, 20, 0xFFFFFF, 1, 3, 4, 7, 8, 9, 1},
        {21, 21, 0, 1, 3, 4, 7, 8, 9, 1},      {22, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CTitlePreset> p = LoadTitlePreset(Write(c.version, 5, "{rtf}").c_str());
        EXPECT_EQ(p->version, c.readVersion) << c.version;
        EXPECT_EQ(p->motion, 0x50) << "the 0x08 motion bit is never kept";
        EXPECT_DOUBLE_EQ(p->posX, 0.25);
        EXPECT_DOUBLE_EQ(p->posY, 0.75);
        EXPECT_EQ(p->background, c.background) << c.version;
        EXPECT_EQ(p->shadowOn, c.shadowOn) << c.version;
        EXPECT_EQ(p->shadowX, c.shadowX) << c.version;
        EXPECT_EQ(p->shadowY, c.shadowY) << c.version;
        EXPECT_EQ(p->outlineWidth, c.outlineWidth) << c.version;
        EXPECT_EQ(p->threeDWidth, c.threeDWidth) << c.version;
        EXPECT_EQ(p->threeDHeight, c.threeDHeight) << c.version;
        EXPECT_EQ(p->highResolution, c.highResolution) << c.version;
        EXPECT_EQ(p->name, CString("NNNNN"));
        EXPECT_EQ(std::string(p->Text(), static_cast<size_t>(p->TextLength())), "{rtf}");
        EXPECT_EQ(p->path, CString(File("preset.tpt").c_str()));
    }
}

TEST_F(TitlePresetTest, AStoredPresetIsReadByTheIndependentReaderWithALongName)
{
    CTitlePreset preset;
    // An MFC string archive stores lengths below 255 in one byte; 300 needs the longer form with a
    // word, which the reader reports as "word".
    preset.name = CString(std::string(300, 'x').c_str());
    preset.SetShadowOn(1);
    preset.SetShadowX(-3);
    preset.SetShadowY(4);
    preset.SetPresetBackground(0);
    // A length of 0 with a text given takes the whole string, as the text read back shows.
    preset.SetText("{\\rtf1 Hi}", 0);
    Store(preset, File("stored.tpt"));
    auto fields = Read(File("stored.tpt"));
    // A new preset carries version 21, so it keeps its own offsets and a background of 0.
    EXPECT_EQ(fields["version"], "21");
    EXPECT_EQ(fields["background"], "0");
    EXPECT_EQ(fields["shadowOn"], "1");
    EXPECT_EQ(fields["shadowX"], "-3");
    EXPECT_EQ(fields["namePrefix"], "word");
    EXPECT_EQ(fields["nameLength"], "300");
    EXPECT_EQ(fields["text"], "{\\rtf1 Hi}");
    EXPECT_EQ(fields["end"], "True");

    const std::unique_ptr<CTitlePreset> back = LoadTitlePreset(File("stored.tpt").c_str());
    EXPECT_EQ(back->name.GetLength(), 300);
    EXPECT_EQ(back->shadowY, 4);
}

TEST_F(TitlePresetTest, AVersionZeroReadIntoAPresetWithShadowsLeavesNoShadow)
{
    CTitlePreset preset;
    {
        // The inner scope closes archive and file before the next Write replaces the same
        // preset.tpt.
        CFile file(Write(21, 1, "a").c_str(), CFile::modeRead);
        CArchive archive(&file, CArchive::load);
        preset.Serialize(archive);
    }
    // Without a shadow to begin with, the zeros below would prove nothing about the second load.
    ASSERT_EQ(preset.shadowOn, 1);
    CFile file(Write(0, 1, "b").c_str(), CFile::modeRead);
    CArchive archive(&file, CArchive::load);
    preset.Serialize(archive);
    EXPECT_EQ(preset.shadowOn, 0);
    EXPECT_EQ(preset.shadowX, 0);
    EXPECT_EQ(preset.outlineWidth, 0);
    EXPECT_EQ(std::string(preset.Text(), 1), "b");
}

TEST_F(TitlePresetTest, AStreamEndingAfterTheNameHasNoTextAndEarlierEndsAreRefused)
{
    std::unique_ptr<CTitlePreset> p = LoadTitlePreset(Write(21, 4, "", true).c_str());
    EXPECT_EQ(p->name, CString("NNNN"));
    EXPECT_EQ(p->Text(), nullptr);

    // A text length beyond the file's size is damage: no text, no allocation.
    CTitlePreset big;
    big.SetText("abc", 3);
    Store(big, File("big.tpt"));
    std::fstream f(File("big.tpt"), std::ios::in | std::ios::out | std::ios::binary);
    // The stream ends with the four bytes of the text's length and the three of "abc", so seven
    // bytes back is where the length starts.
    f.seekp(-7, std::ios::end);
    // Little-endian 0x40000000, a length of 1073741824 bytes for a text of three.
    const char huge[4] = {0, 0, 0, 0x40};
    f.write(huge, 4);
    f.close();
    p = LoadTitlePreset(File("big.tpt").c_str());
    EXPECT_EQ(p->Text(), nullptr);
    EXPECT_EQ(p->TextLength(), 0);

    // Where the stream ends matters: after the name the preset loads without text, but here,
    // before the name, the exception reaches the caller.
    std::filesystem::resize_file(File("big.tpt"), 20); // inside the position
    EXPECT_THROW(LoadTitlePreset(File("big.tpt").c_str()), CArchiveException);
    // Caught by hand and not with EXPECT_THROW because the cause is checked too: an empty path and
    // a missing file must be told apart.
    try {
        LoadTitlePreset("");
        ADD_FAILURE();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::invalidFile);
    }
    try {
        LoadTitlePreset(File("missing.tpt").c_str());
        ADD_FAILURE();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    }
}

// A file that reads up to its last byte and fails when asked for more.
class FileFailingAtItsEnd : public CFile {
public:
    // Throws only if the position is already at the end. A read that starts earlier and asks for
    // too much still returns the bytes there are, so the name arrives whole and the failure comes
    // on the next request.
    UINT Read(void* buffer, UINT count) override
    {
        if (GetPosition() >= GetLength())
            throw CFileException(CFileException::hardIO, EIO, GetFilePath());
        return CFile::Read(buffer, count);
    }
};

// A read that fails where the text length would stand ends the preset
// there as the end of the file does: the name kept, no text, traced.
TEST_F(TitlePresetTest, AReadFailingAfterTheNameLeavesThePresetWithoutText)
{
    tev::test::GlobalLogCapture log;
    const std::string path = Write(21, 4, "", true);
    FileFailingAtItsEnd file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    CTitlePreset preset;
    // An old text is set first, so the null pointer below shows that the load removed it.
    preset.SetText("old", 3);
    CArchive archive(&file, CArchive::load, 4096);
    EXPECT_NO_THROW(preset.Serialize(archive));
    EXPECT_EQ(preset.name, CString("NNNN"));
    EXPECT_EQ(preset.Text(), nullptr);
    EXPECT_TRUE(log.WaitFor("CException wurde abgefangen!"));
}

TEST_F(TitlePresetTest, SettersApplyTheRuleOfTheirVersion)
{
    CTitlePreset p;
    // Tens digit 1: any shadow offset becomes 10 for both axes, and setting the 3D height alone
    // also fixes the width at 5.
    p.version = 15;
    p.SetShadowX(3);
    EXPECT_EQ(p.shadowX, 10);
    EXPECT_EQ(p.shadowY, 10);
    p.SetOutlineWidth(6);
    EXPECT_EQ(p.outlineWidth, 2);
    p.SetThreeDHeight(1);
    EXPECT_EQ(p.threeDWidth, 5);
    p.SetPresetBackground(0);
    EXPECT_EQ(p.background, 0xFFFFFF) << "a units digit of 0 stores no background";
    p.version = 10;
    p.SetOutlineOn(1);
    EXPECT_EQ(p.outlineOn, 1) << "version 10 holds the look";
    // Tens digit 0 holds no look, so both setters leave 0 whatever they are given.
    p.version = 5;
    p.SetShadowOn(1);
    p.SetHighResolution(1);
    EXPECT_EQ(p.shadowOn, 0);
    EXPECT_EQ(p.highResolution, 0);
    p.version = 21;
    // The background is kept as black or white only: 0 stays 0, as the stored preset above shows,
    // and 0x123456 becomes 0xFFFFFF.
    p.SetPresetBackground(0x123456);
    EXPECT_EQ(p.background, 0xFFFFFF);
    p.SetThreeDWidth(4);
    EXPECT_EQ(p.threeDWidth, 4);
    // The 0x08 bit is dropped: 0x1F without it is 0x17.
    p.SetMotion(0x1F);
    EXPECT_EQ(p.motion, 0x17);
    // Assigning the field bypasses the rules until ValidateVersion runs; it reports the unknown
    // version and puts 0 in its place.
    p.version = 31;
    EXPECT_FALSE(p.ValidateVersion());
    EXPECT_EQ(p.version, 0);

    CTitlePreset copy;
    p.name = "look";
    p.SetText("text", 0);
    copy.Copy(p);
    // The version is 0 by now, yet the width of 4 set under version 21 is copied as it stands; the
    // rules are not applied again.
    EXPECT_EQ(copy.threeDWidth, 4);
    EXPECT_EQ(copy.name, CString("look"));
    // The copy has a text buffer of its own, so changing the text of one preset leaves the other's
    // alone.
    EXPECT_NE(copy.Text(), p.Text());
    EXPECT_EQ(std::string(copy.Text(), 4), "text");
    // A null text counts as empty, whatever length comes with it.
    copy.SetText(nullptr, 3);
    EXPECT_EQ(copy.TextLength(), 0);
}

} // namespace
