/*
 * Checks the ini reader first on text parsed from memory, then on files in a temporary folder. The
 * first tests hand ParseText a string and query it through Get, the key enumeration and the
 * zero-separated list calls. The later ones run Open, then writes that stay in memory, then Save,
 * and compare the file byte for byte. Save returns false when nothing was written since the last
 * one, so a test that expects a save has to change something first. A Python script dumps or
 * writes some of the files, so the format is not judged by the reader alone.
 */
#include "core/IniFileReader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <vector>

using tev::test::ReadFileText;
using tev::test::RunPythonScript;
using tev::test::TempDir;
using tev::test::WriteFileText;

namespace {

std::string Get(CZQIniFileReader& r, const char* section, const char* key, const char* fallback = "<none>")
{
    char buffer[256];
    r.GetString(section, key, fallback, buffer, sizeof buffer);
    return buffer;
}

// Makes the zeros inside a list visible, so that two names read as "Zeta|alpha|". The count has to
// come from the caller, because an ordinary string conversion would stop at the first zero.
std::string Shown(const char* buffer, int count)
{
    std::string out(buffer, static_cast<size_t>(count));
    for (auto& c : out)
        if (c == '\0')
            c = '|';
    return out;
}

TEST(IniFileReaderTest, ReadsTheTextFormat)
{
    const char* text =
        "top=ignored before any section\n"
        "[General]\n"
        "  #note=1\n"
        "#comment=1\n"
        "// also a comment\n"
        "flag\n"
        "Name =  \"Quoted Value\"  \n"
        "Empty=\n"
        "Quotes=\"\"\n"
        "Lone=\"\n"
        "Number=12px\n"
        "Word=abc\n"
        "[ Video ]\n"
        "Size=1\n"
        "[A]\n"
        "x=1\n"
        "[Other]\n"
        "[A]\n"
        "y=2\n"
        "[a]\n"
        "z=3";
    CZQIniFileReader r;
    // The second argument is the offset of the last character, not the length, hence the - 1.
    ASSERT_TRUE(r.ParseText(text, static_cast<int>(std::strlen(text)) - 1));
    ASSERT_TRUE(r.IsLoaded());
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // "#" starts a comment in the first column only; after blanks it is part of the key, so "
    // #note=1" is an entry. A line without "=" becomes a key whose value is its own text, and a
    // lone quote reads as empty. Section and key names match without case, but blanks inside the
    // brackets belong to the name, so "Video" does not find "[ Video ]". Entries before the first
    // header are dropped.
    const Case cases[] = {
        {"General", "#note", "1"},   {"General", "#comment", "<none>"},
        {"General", "flag", "flag"}, {"general", "NAME", "Quoted Value"},
        {"General", "Empty", ""},    {"General", "Quotes", ""},
        {"General", "Lone", ""},     {"General", "top", "<none>"},
        {" Video ", "Size", "1"},    {"Video", "Size", "<none>"},
        {"Other", "x", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get(r, c.section, c.key), c.expected) << c.section << "/" << c.key;
    // "[A]" twice is one section; "[a]" is another that either lookup may find.
    char keyBuf[32], valueBuf[32];
    // The name may be given with or without its brackets. The one size argument limits both
    // buffers, so they must be equally large. The reader remembers the position between calls,
    // which is why FindNextKey has to follow a FindFirstKey.
    ASSERT_TRUE(r.FindFirstKey("[A]", keyBuf, valueBuf, sizeof keyBuf));
    EXPECT_STREQ(keyBuf, "x");
    ASSERT_TRUE(r.FindNextKey("A", keyBuf, valueBuf, sizeof keyBuf));
    EXPECT_STREQ(keyBuf, "y");
    EXPECT_FALSE(r.FindNextKey("A", keyBuf, valueBuf, sizeof keyBuf));
    ASSERT_TRUE(r.FindFirstKey("General", keyBuf, valueBuf, sizeof keyBuf));
    // Enumeration runs in key order and hands out the stored value.
    EXPECT_STREQ(keyBuf, "#note");
    // A section that exists but has no entries gives no first key, just as a missing one would.
    EXPECT_FALSE(r.FindFirstKey("Other", keyBuf, valueBuf, sizeof keyBuf));
    // Starts the enumeration over. The order ignores case: #note, Empty, flag, Lone, Name, so four
    // steps from "#note" end at "Name". A case-sensitive order would put "flag" last and end at
    // "Number".
    ASSERT_TRUE(r.FindFirstKey("General", keyBuf, valueBuf, sizeof keyBuf));
    for (int i = 0; i < 4; ++i)
        r.FindNextKey("General", keyBuf, valueBuf, sizeof keyBuf);
    EXPECT_STREQ(keyBuf, "Name");
    // Enumeration keeps the quotes that GetString removes, so the two calls give different text
    // for one entry.
    EXPECT_STREQ(valueBuf, "\"Quoted Value\"");

    // GetInt reads the leading digits, so "12px" is 12. A value without digits gives 0, not the
    // default; the default answers for an empty value.
    EXPECT_EQ(r.GetInt("General", "Number", 7), 12);
    EXPECT_EQ(r.GetInt("General", "Word", 7), 0);
    EXPECT_EQ(r.GetInt("General", "Empty", 7), 7);
    EXPECT_TRUE(r.HasSection("other"));
    EXPECT_GT(r.GetMemorySize(), 32);

    char buffer[8];
    // A null fallback counts as an empty string. The result is the number of characters without
    // the closing zero: "default" gives 7 and just fits the 8 bytes.
    EXPECT_EQ(r.GetString("General", "Missing", nullptr, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(r.GetString("General", "Missing", "default", buffer, sizeof buffer), 7);
    // A value that is too long is cut: size 5 leaves room for four characters and the zero.
    EXPECT_EQ(r.GetString("General", "Name", "", buffer, 5), 4);
    EXPECT_STREQ(buffer, "Quot");
}

TEST(IniFileReaderTest, ParseTextSplitsAtCarriageReturns)
{
    CZQIniFileReader r;
    const char text[] = "[s]\r\nk=v";
    // sizeof counts the closing zero, so - 2 gives 7, the offset of the "v". The carriage return
    // must end the header line, or the section would not be found as "s".
    ASSERT_TRUE(r.ParseText(text, sizeof text - 2));
    EXPECT_EQ(Get(r, "s", "k"), "v");
    // Offset 7 is the "a" of "value", and it still belongs to the text. Each ParseText replaces
    // what was loaded before.
    ASSERT_TRUE(r.ParseText("[s]\nk=value", 7)); // up to the given offset only
    EXPECT_EQ(Get(r, "s", "k"), "va");
    // A failed parse also drops the earlier content, so the reader does not go on answering from
    // old text.
    EXPECT_FALSE(r.ParseText(nullptr, 10));
    EXPECT_FALSE(r.IsLoaded());
}

TEST(IniFileReaderTest, ListsAndTheirBufferLimits)
{
    CZQIniFileReader r;
    const char* text = "[Zeta]\nb=\"2\"\na=1\n[alpha]\n[Mid]\nk=v\n";
    ASSERT_TRUE(r.ParseText(text, static_cast<int>(std::strlen(text))));
    struct NamesCase {
        int size;
        int result;
        const char* shown;
    };
    // The names with one zero each take 5 + 6 + 4 = 15 bytes, and the zero that closes the list
    // makes 16. At size 14, "Mid" would start at offset 11 and end at 14, so it is left out and
    // the result is 12. At size 5 not even "Zeta" fits with its zeros, yet its four letters are
    // already in the buffer.
    const NamesCase names[] = {
        {64, 15, "Zeta|alpha|Mid||"}, // file order, with the section without entries
        {15, 15, "Zeta|alpha|Mid|"},  // fits, without room for the second zero
        {14, 12, "Zeta|alpha|||"},    // "Mid" plus the offset reaches the size: size - 2
        {5, 3, "Zeta"},
    };
    for (const auto& c : names) {
        char buffer[64];
        // The filler shows bytes that were never written; stack memory might happen to hold zeros
        // and hide them.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(r.GetSectionNames(buffer, c.size), c.result) << c.size;
        // One byte past the result takes in the closing zero. The minimum keeps the comparison
        // within the size that was handed over.
        EXPECT_EQ(Shown(buffer, std::min(c.size, c.result + 1)), c.shown) << c.size;
    }
    // Entries need T = (1+3+2) + (1+1+2) = 10 bytes plus the closing zero.
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    // Size 10 lacks the byte for the closing zero, so the result is size - 2 and nothing is
    // copied, unlike the section names, which are copied as far as they fit.
    EXPECT_EQ(r.GetSection("zeta", buffer, 10), 8);
    EXPECT_EQ(buffer[0], '#') << "buffer touched";
    // The result counts the stored value with its quotes, 10 bytes, while the copied text has lost
    // them and takes 8 plus the closing zero. A caller should walk the list by its zeros, not by
    // the result.
    EXPECT_EQ(r.GetSection("zeta", buffer, 11), 10);
    EXPECT_EQ(Shown(buffer, 9), "a=1|b=2||");
    EXPECT_EQ(r.GetSection("none", buffer, 11), 0);
}

// The folder is a member, so each test gets a new one and file names may repeat between tests.
class IniFileSaveTest : public ::testing::Test {
protected:
    TempDir m_dir;
};

TEST_F(IniFileSaveTest, SavesInFileOrderWithCrLfAndPythonAgrees)
{
    const std::string path = m_dir / "program.ini";
    WriteFileText(path,
                  "; settings\n"
                  "[Project]\n"
                  "InsertMode=1\n"
                  "\n"
                  "\n"
                  "\n"
                  "PlayLoop=0\n"
                  "[Empty]\n"
                  "; nothing here\n"
                  "[Paths]\n"
                  "Old=gone\n"
                  "Keep=\"C:\\Video Files\"\n"
                  "[Project]\n"
                  "Late=1\n"
                  "[Unused]\n");
    CZQIniFileReader r;
    ASSERT_TRUE(r.Open(path.c_str()));
    // WriteString with a null value deletes the key. It returns 1 when there was something to
    // delete and 0 when there was not.
    EXPECT_EQ(r.WriteString("Paths", "Missing", nullptr), 0);
    EXPECT_EQ(r.WriteString("Paths", "Old", nullptr), 1);
    // [Empty] has no entry to follow, so its first key needs a place of its own under that header.
    EXPECT_EQ(r.WriteString("Empty", "First", "1"), 1);
    EXPECT_EQ(r.WriteString("Project", "InsertMode", "2"), 1);
    EXPECT_EQ(r.WriteString("[New]", "Key", "v"), 1);
    char names[128];
    const int n = r.GetSectionNames(names, sizeof names);
    // The reopened [Project] is listed once, at its first place. [Unused] is listed too, although
    // Save leaves it out because it has no entries.
    EXPECT_EQ(Shown(names, n), "Project|Empty|Paths|Unused|New|");
    ASSERT_TRUE(r.Save());
    EXPECT_FALSE(r.Save()) << "nothing modified since";
    // Runs of unwritten lines (comments, blanks, deleted keys) become one
    // blank line; the entry of the reopened [Project] stays under its header.
    EXPECT_EQ(ReadFileText(path),
              "[Project]\r\n"
              "InsertMode=2\r\n"
              "\r\n"
              "PlayLoop=0\r\n"
              "\r\n"
              "Late=1\r\n"
              "[Empty]\r\n"
              "First=1\r\n"
              "\r\n"
              "[Paths]\r\n"
              "Keep=\"C:\\Video Files\"\r\n"
              "\r\n"
              "[New]\r\n"
              "Key=v\r\n");
    // The dump has to agree in order and values; the blank lines do not count there.
    auto py = RunPythonScript("core/check_ini.py", {"dump", path});
    EXPECT_EQ(py.exitCode, 0) << py.output;
    EXPECT_EQ(py.output,
              "[Project]\nInsertMode=2\nPlayLoop=0\nLate=1\n[Empty]\nFirst=1\n[Paths]\nKeep=\"C:\\Video Files\"\n"
              "[New]\nKey=v\n");
}

TEST_F(IniFileSaveTest, WritesKeepTheFileOrder)
{
    struct Case {
        const char* label;
        const char* before;
        std::function<void(CZQIniFileReader&)> writes;
        const char* after;
    };
    // Each case names the file before, the writes and the exact bytes after. A null key deletes
    // the whole section. New keys follow in the order they were written, so "a" lands behind "z".
    // WriteSection takes a list closed by two zeros, the second being the literal's own, and adds
    // to the entries already there.
    const Case cases[] = {
        {"deleting a middle section closes the gap", "[A]\na=1\n[B]\nb=1\nb2=2\n[C]\nc=1\n",
         [](CZQIniFileReader& r) {
             EXPECT_EQ(r.WriteString("b", nullptr, nullptr), 1);
             EXPECT_EQ(r.WriteString("C", "d", "2"), 1);
         },
         "[A]\r\na=1\r\n[C]\r\nc=1\r\nd=2\r\n"},
        {"new keys go after the last entry, before the next header", "[A]\nz=1\n; gap\n[B]\nb=1\n",
         [](CZQIniFileReader& r) {
             EXPECT_EQ(r.WriteString("A", "a", "0"), 1);
             EXPECT_EQ(r.WriteString("A", "m", "5"), 1);
         },
         "[A]\r\nz=1\r\na=0\r\nm=5\r\n\r\n[B]\r\nb=1\r\n"},
        {"a new section follows the last entry after one blank line", "[A]\na=1\n",
         [](CZQIniFileReader& r) { EXPECT_EQ(r.WriteString("New", "k", "\"quoted\""), 1); },
         "[A]\r\na=1\r\n\r\n[New]\r\nk=\"quoted\"\r\n"},
        {"keys deleted down to none drop the section", "[A]\na=1\n[B]\nb=1\n",
         [](CZQIniFileReader& r) { EXPECT_EQ(r.WriteString("A", "a", nullptr), 1); }, "[B]\r\nb=1\r\n"},
        {"section from a list", "[A]\na=1\n",
         [](CZQIniFileReader& r) { EXPECT_TRUE(r.WriteSection("A", "x=1\0y=2\0")); }, "[A]\r\na=1\r\nx=1\r\ny=2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = m_dir / "order.ini";
        WriteFileText(path, c.before);
        CZQIniFileReader r;
        ASSERT_TRUE(r.Open(path.c_str()));
        c.writes(r);
        ASSERT_TRUE(r.Save());
        EXPECT_EQ(ReadFileText(path), c.after);
    }
}

// A save whose text the file already holds leaves the file alone (the same
// inode, no rewrite and no sync); any other text replaces it, also when
// another writer changed the file since it was read.
TEST_F(IniFileSaveTest, ASaveOfTheBytesTheFileHoldsLeavesItInPlace)
{
    // The change also gets the path, so that a case can write the file behind the reader's back.
    struct Case {
        const char* label;
        std::function<void(CZQIniFileReader&, const std::string&)> change;
        bool replaced;
        const char* after;
    };
    const Case cases[] = {
        {"a section cleared and written again as it was",
         [](CZQIniFileReader& r, const std::string&) {
             r.WriteString("Layout", nullptr, nullptr);
             r.WriteString("Layout", "count", "6");
             r.WriteString("Layout", "name", "Edit");
         },
         false, "[Layout]\r\ncount=6\r\nname=Edit\r\n"},
        {"a value changed", [](CZQIniFileReader& r, const std::string&) { r.WriteString("Layout", "count", "7"); },
         true, "[Layout]\r\ncount=7\r\nname=Edit\r\n"},
        {"the same value over another writer's change",
         [](CZQIniFileReader& r, const std::string& path) {
             // The reader still holds count=6 from Open while the file now says 1. Writing the 6
             // again must count as a change, or Save would do nothing and the other value would
             // stay.
             WriteFileText(path, "[Layout]\r\ncount=1\r\nname=Edit\r\n");
             r.WriteString("Layout", "count", "6");
         },
         true, "[Layout]\r\ncount=6\r\nname=Edit\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = m_dir / "held.ini";
        WriteFileText(path, "[Layout]\r\ncount=6\r\nname=Edit\r\n");
        CZQIniFileReader r;
        ASSERT_TRUE(r.Open(path.c_str()));
        c.change(r, path);
        // Taken after the change, so that the file write inside the third case is not mistaken for
        // the reader's replacement.
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        ASSERT_TRUE(r.Save());
        // A save that left the file in place also clears the modified state.
        EXPECT_FALSE(r.Save()) << "nothing modified since";
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
        EXPECT_EQ(ReadFileText(path), c.after);
    }
}

// A save the disk refuses reports it, leaves the file as it was and keeps
// the change for the next save.
TEST_F(IniFileSaveTest, ASaveTheDiskRefusesKeepsTheChangeForTheNextSave)
{
    const std::string path = m_dir / "full.ini";
    WriteFileText(path, "[Layout]\r\ncount=6\r\n");
    CZQIniFileReader r;
    ASSERT_TRUE(r.Open(path.c_str()));
    r.WriteString("Layout", "count", "7");
    {
        // The limit holds for this block alone; the second Save below runs after it has ended.
        const tev::test::FileSizeLimit full(0);
        EXPECT_FALSE(r.Save());
    }
    EXPECT_EQ(ReadFileText(path), "[Layout]\r\ncount=6\r\n");
    // No write comes in between, so this succeeds only if the refused save kept the reader marked
    // as modified.
    ASSERT_TRUE(r.Save());
    EXPECT_EQ(ReadFileText(path), "[Layout]\r\ncount=7\r\n");
}

TEST_F(IniFileSaveTest, ReadsWhatPythonWrites)
{
    const std::string path = m_dir / "python.ini";
    auto py = RunPythonScript("core/check_ini.py", {"write", path});
    ASSERT_EQ(py.exitCode, 0) << py.output;
    CZQIniFileReader r;
    ASSERT_TRUE(r.Open(path.c_str()));
    EXPECT_EQ(Get(r, "Video Settings", "performance update period"), "250");
    EXPECT_EQ(r.GetInt("video settings", "VEFlags", 0), 17);
    EXPECT_EQ(Get(r, "Project", "Name"), "Vacanze al mare");
    EXPECT_EQ(Get(r, "Project", "Quoted"), "with quotes");
    EXPECT_TRUE(r.HasSection("Empty"));
}

TEST_F(IniFileSaveTest, IncludesNestFiveLevelsRelativeToTheOpenedFile)
{
    // main.ini includes inc/l1.ini, which includes inc/l2.ini (named from
    // main.ini's folder), and so on down to l6.ini.
    std::filesystem::create_directories(m_dir.Path() / "inc");
    // The directive is matched without case and blanks in the name are dropped, so "< inc/l1 . ini
    // >" opens inc/l1.ini. An include of a missing file is skipped. Without the closing ">" the
    // line is an ordinary entry, key and value both being its text.
    WriteFileText(m_dir / "main.ini",
                  "[S]\r\nl0=0\r\n$INCLUDE < inc/l1 . ini >\r\n$include<missing.ini>\r\n"
                  "$include<x.ini\r\nafter=1\r\n");
    // Each file holds one entry before its include and one after it, which shows that reading goes
    // on in the outer file when the inner one ends or is refused.
    for (int level = 1; level <= 6; ++level)
        WriteFileText(m_dir / ("inc/l" + std::to_string(level) + ".ini"),
                      "l" + std::to_string(level) + "=" + std::to_string(level) + "\n$include<inc/l" +
                          std::to_string(level + 1) + ".ini>\nend" + std::to_string(level) + "=1\n");
    CZQIniFileReader r;
    ASSERT_TRUE(r.Open((m_dir / "main.ini").c_str()));
    for (int level = 0; level <= 5; ++level)
        EXPECT_EQ(Get(r, "S", ("l" + std::to_string(level)).c_str()), std::to_string(level)) << level;
    // main.ini is level 0 and five includes may nest below it, so l6.ini exists but is not read.
    // The "end5" line behind that include still is.
    EXPECT_EQ(Get(r, "S", "l6"), "<none>");
    EXPECT_EQ(Get(r, "S", "end5"), "1");
    EXPECT_EQ(Get(r, "S", "$include<x.ini"), "$include<x.ini");
    EXPECT_EQ(Get(r, "S", "after"), "1");

    // Saved, the included lines stand where the include lines stood.
    ASSERT_EQ(r.WriteString("S", "l0", "zero"), 1);
    ASSERT_TRUE(r.Save());
    EXPECT_EQ(ReadFileText(m_dir / "main.ini"),
              "[S]\r\nl0=zero\r\nl1=1\r\nl2=2\r\nl3=3\r\nl4=4\r\nl5=5\r\nend5=1\r\nend4=1\r\nend3=1\r\nend2=1\r\n"
              "end1=1\r\n$include<x.ini=$include<x.ini\r\nafter=1\r\n");
}

TEST_F(IniFileSaveTest, IncludesStayInTheFolderReadOnlyRegularFilesAndAreBoundedInAll)
{
    // Outside the folder: up, absolute, through a link; not regular: a FIFO
    // nobody writes and an endless device. None is followed, none blocks.
    std::filesystem::create_directories(m_dir.Path() / "skin");
    // The name "etc/passwd" stays below skin as text and leaves it only through the link, so
    // comparing names is not enough.
    std::filesystem::create_directory_symlink("/etc", m_dir.Path() / "skin/etc");
    // Opening a FIFO for reading normally waits for a writer, so an include that tried it could
    // hang the test.
    ASSERT_EQ(mkfifo((m_dir / "skin/pipe.ini").c_str(), 0600), 0);
    WriteFileText(m_dir / "secret.ini", "secret=1\n");
    WriteFileText(m_dir / "skin/inside.ini", "inside=1\n");
    WriteFileText(m_dir / "skin/main.ini", "[S]\n$include<../secret.ini>\n$include<" + (m_dir / "secret.ini") +
                                               ">\n$include<etc/passwd>\n$include<pipe.ini>\n"
                                               "$include</dev/zero>\n$include<inside.ini>\n");
    CZQIniFileReader r;
    ASSERT_TRUE(r.Open((m_dir / "skin/main.ini").c_str()));
    EXPECT_EQ(Get(r, "S", "secret"), "<none>");
    EXPECT_EQ(Get(r, "S", "inside"), "1");
    char names[256];
    // "inside=1" and its zero make 9 bytes. Any line taken from another include would raise the
    // number.
    EXPECT_EQ(r.GetSection("S", names, sizeof names), 9) << "only inside=1";

    // A file that includes itself 16 times fans out to 16^5 reads without a
    // bound on all of them together.
    std::string fanOut = "[S]\nk=v\n";
    for (int i = 0; i < 16; ++i)
        fanOut += "$include<self.ini>\n";
    WriteFileText(m_dir / "skin/self.ini", fanOut);
    ASSERT_TRUE(r.Open((m_dir / "skin/self.ini").c_str()));
    EXPECT_EQ(Get(r, "S", "k"), "v");
    std::vector<char> entries(4096);
    // Each "k=v" takes 4 bytes with its zero, and repeated keys are kept as separate entries, so
    // 65 copies give 260.
    EXPECT_EQ(r.GetSection("S", entries.data(), int(entries.size())), 65 * 4)
        << "k=v from the file itself and from each of the 64 files included in all";
}

TEST_F(IniFileSaveTest, OpenFailsForAMissingFileAndLongLinesArePieces)
{
    CZQIniFileReader r;
    EXPECT_FALSE(r.Open((m_dir / "none.ini").c_str()));
    EXPECT_FALSE(r.IsLoaded());
    // A reader that failed to open still answers queries, with the fallback.
    EXPECT_EQ(Get(r, "S", "k", "dflt"), "dflt");

    // A physical line of 10,239 + 5 characters reads as two lines.
    const std::string path = m_dir / "long.ini";
    // The first piece is the run of "x"; the rest starts a new line and so becomes the entry
    // "tail". Read as one line, the key would be the whole run with "tail" at its end.
    WriteFileText(path, "[S]\n" + std::string(10239, 'x') + "tail=1\n");
    ASSERT_TRUE(r.Open(path.c_str()));
    EXPECT_EQ(Get(r, "S", "tail"), "1");
    // Open does not create the missing file. Once it exists with no content, it opens and counts
    // as loaded.
    ASSERT_TRUE(r.Open((m_dir / "empty.ini").c_str()) == false);
    WriteFileText(m_dir / "empty.ini", "");
    ASSERT_TRUE(r.Open((m_dir / "empty.ini").c_str()));
    EXPECT_TRUE(r.IsLoaded());
}

} // namespace
