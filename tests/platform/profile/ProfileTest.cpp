/*
 * Exercises the private profile calls, which read and write INI files in the manner of the Windows
 * API, and the parser that classifies single INI lines. The profile tests share a fixture that
 * writes a known file into a temporary folder before each test, so a test may rewrite or remove it
 * freely. Later tests change files behind the API's back, through streams and threads, to pin down
 * when a read looks at the disk again and when a batched write reaches it. Inode numbers tell a
 * replaced file from one left in place.
 */
#include "platform/profile/IniSyntax.h"
#include "platform/profile/Profile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>

using tev::test::ReadFileText;
using tev::test::TempDir;
using tev::test::WriteFileText;

namespace {

// Expected counts and lists further down depend on these exact bytes. General holds eight entries,
// among them a line without '=' and one key twice in different case. Several tests search for
// "Int=42" to alter it, so that text has to stay.
const char* kFixture =
    "; leading comment\r\n"
    "[General]\r\n"
    "Name = \"Quoted Value\"  \r\n"
    "Plain=  text with blanks  \r\n"
    "Single='single'\r\n"
    "Lone=\"\r\n"
    "Empty=\r\n"
    "flag\r\n"
    "dup=first\r\n"
    "DUP=second\r\n"
    "  ; indented comment=1\r\n"
    "[ Spaced ]\r\n"
    "k=v\r\n"
    "[Numbers]\r\n"
    "Int=42\r\n"
    "Neg=-7\r\n"
    "Junk=12px\r\n"
    "Word=abc\r\n"
    "Big=99999999999\r\n"
    "Hex=0x10\r\n";

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user folders are redirected before any profile call runs, so that a bare file name
        // such as "bare.ini" resolves under the temporary folder and not in the real home.
        tev::test::IsolateUserFolders(m_dir.Path());
        m_file = m_dir / "test.ini";
        WriteFileText(m_file, kFixture);
    }

    // The returned buffer with its NULs shown as '|', up to `count` bytes.
    static std::string Shown(const char* buffer, DWORD count)
    {
        // Built from a count and not up to the first NUL, because the lists shown here hold NULs
        // between their items.
        std::string out(buffer, count);
        for (auto& c : out)
            if (c == '\0')
                c = '|';
        return out;
    }

    TempDir m_dir;
    std::string m_file;
};

TEST_F(ProfileTest, GetStringFindsTrimsAndCuts)
{
    struct Case {
        const char* section;
        const char* key;
        const char* fallback;
        DWORD size;
        const char* text;
        DWORD result;
    };
    // The result counts the copied characters without the NUL. Size 5 leaves room for "Quot" and
    // its NUL, hence 4; size 1 holds the NUL alone, hence 0. The default is cut by the same rule:
    // "dflt" with size 3 gives "df" and 2.
    const Case cases[] = {
        {"General", "Name", "x", 64, "Quoted Value", 12},
        {"GENERAL", "name", "x", 64, "Quoted Value", 12},
        {"General", "Name ", "x", 64, "Quoted Value", 12}, // the asked name is trimmed like the file's
        {"General", "Name", "x", 5, "Quot", 4},            // cut to size - 1 with its NUL
        {"General", "Name", "x", 1, "", 0},
        {"General", "Plain", "x", 64, "text with blanks", 16},
        {"General", "Single", "x", 64, "single", 6}, // single quotes too
        {"General", "Lone", "x", 64, "\"", 1},       // one quote is no pair
        {"General", "Empty", "x", 64, "", 0},        // present but empty: not the default
        {"General", "flag", "x", 64, "", 0},
        {"General", "dup", "x", 64, "first", 5}, // the first of equal keys
        {"General", "; indented comment", "none", 64, "none", 4},
        {"Spaced", "k", "x", 64, "v", 1},              // section names are trimmed
        {"General", "Missing", "def  ", 64, "def", 3}, // the default loses trailing blanks
        {"General", "Missing", nullptr, 64, "", 0},
        {"Nowhere", "Name", "dflt", 3, "df", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + " size " + std::to_string(c.size));
        char buffer[64];
        // Filled with a visible byte so that the terminator has to come from the call and not from
        // zeros that happened to lie in the buffer.
        std::memset(buffer, '#', sizeof buffer);
        DWORD n = GetPrivateProfileString(c.section, c.key, c.fallback, buffer, c.size, m_file.c_str());
        EXPECT_EQ(n, c.result);
        EXPECT_STREQ(buffer, c.text);
    }
    char buffer[16];
    // A file that does not exist is no error for a read: the default is copied as for a missing
    // key.
    EXPECT_EQ(GetPrivateProfileString("General", "Name", "dflt", buffer, sizeof buffer, (m_dir / "none.ini").c_str()),
              4u);
    EXPECT_STREQ(buffer, "dflt");
}

TEST_F(ProfileTest, ListsEndInTwoNulsAndAreCutWithSizeMinusTwo)
{
    struct Case {
        const char* section; // null: section names
        DWORD size;
        const char* shown; // the buffer up to the returned count + 1, or whole when cut
        DWORD result;
    };
    // For lists the result counts the NUL after each name but not the closing one: 7+1, 6+1 and
    // 7+1 make 23, stored in 24 bytes. A cut list returns size - 2: with size 12, "General", its
    // NUL and "Sp" make 10, and two NULs fill the rest. The keys of General add up to 38 because
    // dup and DUP are listed once.
    const Case cases[] = {
        {nullptr, 64, "General|Spaced|Numbers||", 23},
        {nullptr, 10, "General|||", 8},
        {nullptr, 12, "General|Sp||", 10},
        {"general", 64, "Name|Plain|Single|Lone|Empty|flag|dup||", 38},
        {"Spaced", 3, "k||", 2},
        {"Spaced", 2, "||", 0},
        {"Nowhere", 8, "|", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.section ? c.section : "<names>") + std::string(" size ") + std::to_string(c.size));
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        DWORD n = GetPrivateProfileString(c.section, nullptr, "ignored", buffer, c.size, m_file.c_str());
        EXPECT_EQ(n, c.result);
        // A result of size - 2 marks a cut list, whose whole buffer is compared; otherwise one
        // byte beyond the count takes in the closing NUL. "k" with size 3 returns 2, so it fits
        // exactly; with size 2 it returns 0 and both bytes must be NUL.
        EXPECT_EQ(Shown(buffer, n == c.size - 2 ? c.size : n + 1), c.shown);
    }
    char buffer[64];
    DWORD n = GetPrivateProfileSectionNames(buffer, sizeof buffer, m_file.c_str());
    EXPECT_EQ(Shown(buffer, n + 1), "General|Spaced|Numbers||");

    n = GetPrivateProfileSection("General", buffer, sizeof buffer, m_file.c_str());
    EXPECT_EQ(n, 63u - 1); // does not fit: cut, size - 2
    char big[256];
    n = GetPrivateProfileSection("General", big, sizeof big, m_file.c_str());
    // A section read whole keeps quotes and repeated keys, unlike the single value and the key
    // list, but drops comments and the blanks around names and values.
    EXPECT_EQ(
        Shown(big, n + 1),
        "Name=\"Quoted Value\"|Plain=text with blanks|Single='single'|Lone=\"|Empty=|flag|dup=first|DUP=second||");
}

TEST_F(ProfileTest, ACutListNeverWritesPastItsBuffer)
{
    // "General|Spaced|Numbers||" needs 24 bytes: every size up to past it,
    // including those where the names end one byte before the buffer's end.
    for (DWORD size = 1; size <= 27; ++size) {
        SCOPED_TRACE("size " + std::to_string(size));
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        const DWORD n = GetPrivateProfileSectionNames(buffer, size, m_file.c_str());
        // The bytes from size onward must still hold the fill, so a single NUL written too far
        // shows up at the size that caused it.
        EXPECT_EQ(std::string(buffer + size, sizeof buffer - size), std::string(sizeof buffer - size, '#'));
        const DWORD end = size < 24 ? size : 24; // the list ends in two NULs, cut or whole
        // DWORD is unsigned, so size 1 needs its own branch: 1 - 2 would wrap to a huge number
        // instead of giving 0. From size 24 on, the list fits and the count stays 23.
        EXPECT_EQ(n, size < 24 ? (size >= 2 ? size - 2 : 0) : 23u);
        if (end >= 2) {
            EXPECT_EQ(buffer[end - 1], '\0');
            EXPECT_EQ(buffer[end - 2], '\0');
        }
    }
}

TEST_F(ProfileTest, GetIntReadsLeadingDecimals)
{
    // Reading stops at the first character that is no digit: "12px" gives 12 and "0x10" gives 0. A
    // present value without leading digits gives 0, not the default 5, which is left for the
    // missing key. A negative number comes back as its unsigned bit pattern, and one too large is
    // held at INT_MAX.
    const std::pair<const char*, UINT> cases[] = {
        {"Int", 42u},    {"Neg", static_cast<UINT>(-7)},      {"Junk", 12u},
        {"Word", 0u},    {"Big", static_cast<UINT>(INT_MAX)}, {"Hex", 0u},
        {"Missing", 5u},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(GetPrivateProfileInt("Numbers", key, 5, m_file.c_str()), expected) << key;
    // An empty value counts as missing here and yields the default, although the string read
    // treats the same entry as present.
    EXPECT_EQ(GetPrivateProfileInt("General", "Empty", 9, m_file.c_str()), 9u);
}

TEST_F(ProfileTest, WritesChangeOnlyTheirLines)
{
    struct Case {
        const char* label;
        const char* before;
        std::function<BOOL(const char*)> write;
        const char* after;
    };
    // Points that are easy to miss: "; x" after a value is part of that value, so replacing the
    // value removes it too. Deleting a missing key still reports success. Replacing a section
    // leaves the blank line before the next header. The literals for WritePrivateProfileSection
    // end in an explicit NUL, and the language adds the second one that closes the list.
    const Case cases[] = {
        {"new file", nullptr, [](const char* f) { return WritePrivateProfileString("S", "k", "v", f); },
         "[S]\r\nk=v\r\n"},
        {"new section after a blank line", "[A]\r\nx=1\r\n",
         [](const char* f) { return WritePrivateProfileString("B", "k", "v", f); }, "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"replace keeps the key's spelling and the comments", "; c\r\n[A]\r\nKey = old ; x\r\n; d\r\n",
         [](const char* f) { return WritePrivateProfileString("a", "KEY", "new", f); },
         "; c\r\n[A]\r\nKey=new\r\n; d\r\n"},
        {"new key after the section's last entry", "[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny=2\r\n",
         [](const char* f) { return WritePrivateProfileString("A", "z", "3", f); },
         "[A]\r\nx=1\r\nz=3\r\n\r\n; about B\r\n[B]\r\ny=2\r\n"},
        {"LF files stay LF", "[A]\nx=1\n", [](const char* f) { return WritePrivateProfileString("A", "y", "2", f); },
         "[A]\nx=1\ny=2\n"},
        {"null value deletes the key", "[A]\r\nx=1\r\ny=2\r\n",
         [](const char* f) { return WritePrivateProfileString("A", "X", nullptr, f); }, "[A]\r\ny=2\r\n"},
        {"null key deletes the section", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n",
         [](const char* f) { return WritePrivateProfileString("a", nullptr, nullptr, f); }, "[B]\r\ny=2\r\n"},
        {"deleting what is missing changes nothing", "[A]\r\nx=1\r\n",
         [](const char* f) { return WritePrivateProfileString("A", "nope", nullptr, f); }, "[A]\r\nx=1\r\n"},
        {"section replaced", "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n",
         [](const char* f) { return WritePrivateProfileSection("A", "p=1\0q=2\0", f); },
         "[A]\r\np=1\r\nq=2\r\n\r\n[B]\r\nz=3\r\n"},
        {"section written new", "", [](const char* f) { return WritePrivateProfileSection("N", "p=1\0", f); },
         "[N]\r\np=1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = m_dir / "write.ini";
        // The cases share one file name, so the previous result has to go; a null before then
        // means that the call starts without a file.
        std::filesystem::remove(file);
        if (c.before)
            WriteFileText(file, c.before);
        EXPECT_TRUE(c.write(file.c_str()));
        EXPECT_EQ(ReadFileText(file), c.after);
    }
}

// Reads are served from the file as last read until it changes on disk:
// a rewrite in place of the same size, by another program, is seen.
TEST_F(ProfileTest, ReadsFollowTheFileWhenAnotherProgramRewritesIt)
{
    char buffer[64];
    ASSERT_EQ(GetPrivateProfileString("Numbers", "Int", "", buffer, sizeof buffer, m_file.c_str()), 2u);
    EXPECT_STREQ(buffer, "42");
    std::string text = kFixture;
    // The replacement has the same six characters, so the file size cannot give the change away.
    text.replace(text.find("Int=42"), 6, "Int=57");
    {
        // Opening for both input and output avoids truncation and keeps the same file, so neither
        // a new inode nor a new size hints at the change. The enclosing block closes the stream,
        // which flushes the text before the next read.
        std::ofstream rewrite(m_file, std::ios::binary | std::ios::in | std::ios::out);
        rewrite << text;
    }
    EXPECT_EQ(GetPrivateProfileInt("Numbers", "Int", 0, m_file.c_str()), 57u);
    ASSERT_TRUE(WritePrivateProfileString("Numbers", "Int", "8", m_file.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("Numbers", "Int", 0, m_file.c_str()), 8u);
    std::filesystem::remove(m_file);
    // Once the file is gone the remembered contents must not be served either; the default -1
    // comes back as UINT.
    EXPECT_EQ(GetPrivateProfileInt("Numbers", "Int", -1, m_file.c_str()), static_cast<UINT>(-1));
}

// A batch of reads checks each file once: another program's rewrite shows
// after the batch, a write of this process at once, on this thread only.
TEST_F(ProfileTest, ABatchOfReadsTakesEachFileAsItWasUnlessThisProcessWrites)
{
    const auto rewriteInt = [&](const char* value) {
        std::string text = kFixture;
        text.replace(text.find("Int=42"), 6, std::string("Int=") + value);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the new text is on disk when the lambda returns.
        std::ofstream(m_file, std::ios::binary | std::ios::trunc) << text;
    };
    {
        const ProfileReadBatch batch;
        EXPECT_EQ(GetPrivateProfileInt("Numbers", "Int", 0, m_file.c_str()), 42u);
        rewriteInt("57");
        EXPECT_EQ(GetPrivateProfileInt("Numbers", "Int", 0, m_file.c_str()), 42u) << "as first read in the batch";
        {
            const ProfileReadBatch inner; // nested: still the same batch
            EXPECT_EQ(GetPrivateProfileInt("Numbers", "Int", 0, m_file.c_str()), 42u);
        }
        UINT elsewhere = 0;
        // Joined at once, so elsewhere is set before it is checked. This thread has no batch of
        // its own and therefore sees 57 while the batch here still holds 42.
        std::thread([&] { elsewhere = GetPrivateProfileInt("Numbers", "Int", 0, m_file.c_str()); }).join();
        EXPECT_EQ(elsewhere, 57u) << "another thread reads the file as it is";
        ASSERT_TRUE(WritePrivateProfileString("Numbers", "Other", "1", m_file.c_str()));
        EXPECT_EQ(GetPrivateProfileInt("Numbers", "Other", 0, m_file.c_str()), 1u);
        // The write of Other started from the file on disk, which already said 57, and it ended
        // the use of the older contents for Int as well.
        EXPECT_EQ(GetPrivateProfileInt("Numbers", "Int", 0, m_file.c_str()), 57u) << "read again after the write";
        rewriteInt("61");
    }
    EXPECT_EQ(GetPrivateProfileInt("Numbers", "Int", 0, m_file.c_str()), 61u) << "after the batch";
    // The batch opens before the rewrite, yet 70 is expected: a file is fixed at its first read
    // within the batch, not when the batch begins.
    const ProfileReadBatch next;
    rewriteInt("70");
    EXPECT_EQ(GetPrivateProfileInt("Numbers", "Int", 0, m_file.c_str()), 70u) << "a new batch checks again";
}

// A batch of writes replaces each file once, when the outermost batch ends:
// until then the file is as it was; then it holds every write in order on
// top of what another program wrote in the meantime.
TEST_F(ProfileTest, ABatchOfWritesReplacesEachFileOnceAtItsEnd)
{
    const std::string other = (m_dir.Path() / "other.ini").string();
    struct stat before {};
    ASSERT_EQ(stat(m_file.c_str(), &before), 0);
    const std::string held = ReadFileText(m_file);
    {
        const ProfileWriteBatch batch;
        EXPECT_TRUE(WritePrivateProfileString("Numbers", "Int", "7", m_file.c_str()));
        EXPECT_TRUE(WritePrivateProfileSection("Fresh", "a=1\0b=2\0", other.c_str()));
        {
            const ProfileWriteBatch inner; // nested: written with the outer one
            EXPECT_TRUE(WritePrivateProfileString("Numbers", "Int", "8", m_file.c_str()));
            EXPECT_TRUE(WritePrivateProfileString("Fresh", "a", nullptr, other.c_str()));
        }
        // Both batches have taken writes by now and the inner one has ended, yet the existing file
        // is unchanged and the new one has not been created.
        EXPECT_EQ(ReadFileText(m_file), held);
        EXPECT_FALSE(std::filesystem::exists(other));
        // Written after the queued changes were made, so the commit must read the file again.
        // Applying them to the contents seen earlier would lose the Late section.
        WriteFileText(m_file, held + "[Late]\r\nx=1\r\n"); // another program
    }
    EXPECT_EQ(GetPrivateProfileInt("Numbers", "Int", 0, m_file.c_str()), 8u);
    EXPECT_EQ(GetPrivateProfileInt("Late", "x", 0, m_file.c_str()), 1u);
    // The queued section write and the later key deletion are applied in order: a=1 and b=2 go in,
    // then a is removed.
    EXPECT_EQ(ReadFileText(other), "[Fresh]\r\nb=2\r\n");
    // Writes that change nothing leave the file in place.
    ASSERT_EQ(stat(m_file.c_str(), &before), 0);
    {
        const ProfileWriteBatch batch;
        WritePrivateProfileString("Numbers", "Missing", nullptr, m_file.c_str());
    }
    struct stat after {};
    ASSERT_EQ(stat(m_file.c_str(), &after), 0);
    // A replacement puts a new file under the name and so changes the inode; the same number shows
    // that the deletion of a missing key caused no replacement.
    EXPECT_EQ(after.st_ino, before.st_ino);
    // A file that cannot be written fails the commit, not the write.
    ProfileWriteBatch failing;
    // The path runs through m_file, a regular file and not a folder, so nothing can be created
    // below it. The call only queues the change and succeeds; the failure appears in Commit.
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", (m_file + "/below.ini").c_str()));
    EXPECT_FALSE(failing.Commit());
}

// A file emptied and filled again in one batch is replaced only when its
// lines come out different; emptied alone it is left empty, made when missing.
TEST_F(ProfileTest, AFileWrittenAnewInABatchStaysInPlaceWhenItComesOutTheSame)
{
    const std::string list = (m_dir.Path() / "list.ini").string();
    auto writeAnew = [&](const char* value) {
        // Commit is called explicitly because its result is needed; leaving the scope would end
        // the batch without reporting a failure to the caller.
        ProfileWriteBatch batch;
        EmptyPrivateProfile(list.c_str());
        WritePrivateProfileString("List", "EntrySize", "1", list.c_str());
        WritePrivateProfileString("Entry0", "TITLE", value, list.c_str());
        return batch.Commit();
    };
    auto inode = [](const std::string& file) {
        struct stat st {};
        // Zero stands for a file that cannot be examined.
        return stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    WriteFileText(list, "; by hand\r\n[Old]\r\nk=v\r\n");
    ASSERT_TRUE(writeAnew("News"));
    // Emptying drops the hand-written comment along with the old section, so the result holds just
    // the lines written after it.
    EXPECT_EQ(ReadFileText(list), "[List]\r\nEntrySize=1\r\n\r\n[Entry0]\r\nTITLE=News\r\n");
    const ino_t written = inode(list);
    ASSERT_TRUE(writeAnew("News"));
    // The file was emptied and refilled within the batch, but the comparison is made on the
    // finished lines, so the old file stays.
    EXPECT_EQ(inode(list), written) << "the same lines again";
    ASSERT_TRUE(writeAnew("Film"));
    EXPECT_NE(inode(list), written);
    char title[16];
    EXPECT_EQ(GetPrivateProfileString("Entry0", "TITLE", "", title, sizeof title, list.c_str()), 4u);
    EXPECT_STREQ(title, "Film");

    ASSERT_TRUE(EmptyPrivateProfile(list.c_str()));
    EXPECT_EQ(ReadFileText(list), "");
    const std::string missing = (m_dir.Path() / "missing.ini").string();
    ASSERT_TRUE(EmptyPrivateProfile(missing.c_str()));
    EXPECT_TRUE(std::filesystem::exists(missing));
    EXPECT_EQ(ReadFileText(missing), "");
    // Without a batch the call does its work at once and reports the failure itself.
    EXPECT_FALSE(EmptyPrivateProfile((m_file + "/below.ini").c_str()));
}

TEST_F(ProfileTest, BareFileNamesLiveInTheUserConfigFolder)
{
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", "bare.ini"));
    EXPECT_EQ(ReadFileText(m_dir.Path() / "home/.config/tev4/bare.ini"), "[S]\r\nk=v\r\n");
    // The backslash must be taken as a folder separator; otherwise the file would get a name
    // containing it and the check for sub/win.ini would fail.
    const std::string windowsStyle = (m_dir.Path() / "sub").string() + "\\win.ini";
    std::filesystem::create_directories(m_dir.Path() / "sub");
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", windowsStyle.c_str()));
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path() / "sub/win.ini"));
}

TEST_F(ProfileTest, ConcurrentWritersKeepEachOthersKeys)
{
    // Each write reads, changes and replaces the file under its lock; two
    // writers at once must not drop each other's keys.
    const std::string file = m_dir / "busy.ini";
    // The prefix keeps the two sets of keys apart, a0 to a59 and b0 to b59, so a lost update shows
    // as a missing key.
    auto writer = [&](char prefix) {
        for (int i = 0; i < 60; ++i)
            WritePrivateProfileString("S", (prefix + std::to_string(i)).c_str(), "v", file.c_str());
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    // The 120 names with their NULs take 460 bytes, well within this buffer, so a low count cannot
    // come from a cut list.
    char keys[2048];
    DWORD n = GetPrivateProfileString("S", nullptr, "", keys, sizeof keys, file.c_str());
    int count = 0;
    // Each step skips one name and its NUL. The result leaves out the closing NUL, so the loop
    // ends before it would count an empty name.
    for (DWORD i = 0; i < n; i += static_cast<DWORD>(std::strlen(keys + i)) + 1)
        ++count;
    EXPECT_EQ(count, 120);
}

TEST(IniSyntaxTest, ReaderAndProfileDialects)
{
    using tev::platform::ClassifyIniLine;
    using tev::platform::IniDialect;
    using tev::platform::IniLineKind;
    struct Case {
        const char* line;
        IniDialect dialect;
        IniLineKind kind;
        const char* name;
        const char* value;
    };
    // The dialects differ on purpose. Reader accepts a comment mark only in the first column,
    // keeps blanks in section names and a trailing "\r" in values, and gives a line without '='
    // its own name as value. Profile trims these and leaves that value empty. The first '=' splits
    // an entry, so "b = c" stays whole. In "[a[b]c" the inner bracket and the text after the
    // closing one are dropped; without a closing bracket the line is an entry.
    const Case cases[] = {
        {"  #note=1", IniDialect::Reader, IniLineKind::Entry, "#note", "1"},
        {"#note=1", IniDialect::Reader, IniLineKind::Comment, "", ""},
        {"//x=1", IniDialect::Reader, IniLineKind::Comment, "", ""},
        {"[ Video ]", IniDialect::Reader, IniLineKind::Section, " Video ", ""},
        {"[ Video ]", IniDialect::Profile, IniLineKind::Section, "Video", ""},
        {"[a[b]c", IniDialect::Reader, IniLineKind::Section, "ab", ""},
        {"flag", IniDialect::Reader, IniLineKind::Entry, "flag", "flag"},
        {"flag", IniDialect::Profile, IniLineKind::Entry, "flag", ""},
        {"  ;c=1", IniDialect::Profile, IniLineKind::Comment, "", ""},
        {"key=", IniDialect::Reader, IniLineKind::Entry, "key", ""},
        {" a = b = c ", IniDialect::Reader, IniLineKind::Entry, "a", "b = c"},
        {"k=v\r", IniDialect::Reader, IniLineKind::Entry, "k", "v\r"},
        {"k=v\r", IniDialect::Profile, IniLineKind::Entry, "k", "v"},
        {"[open", IniDialect::Reader, IniLineKind::Entry, "[open", "[open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto l = ClassifyIniLine(c.line, c.dialect);
        EXPECT_EQ(l.kind, c.kind);
        EXPECT_EQ(l.name, c.name);
        EXPECT_EQ(l.value, c.value);
    }
    EXPECT_EQ(tev::platform::StripIniQuotes("\"\"", IniDialect::Reader), "");
    // In the Reader dialect a lone double quote is removed, and single quotes are kept; the
    // profile read of Lone and Single in the fixture file gives the opposite in both cases.
    EXPECT_EQ(tev::platform::StripIniQuotes("\"", IniDialect::Reader), "");
    EXPECT_EQ(tev::platform::StripIniQuotes("'x'", IniDialect::Reader), "'x'");

    std::string path;
    // Blanks are removed everywhere between the angle brackets, even inside the name, so "more ini
    // . ini" becomes "moreini.ini". The line below lacks the closing bracket and is no include.
    EXPECT_TRUE(tev::platform::ParseIniInclude("$INCLUDE < more ini . ini >", path));
    EXPECT_EQ(path, "moreini.ini");
    EXPECT_FALSE(tev::platform::ParseIniInclude("$include<x.ini", path));
}

} // namespace
