/*
 * Tests the shared layer above the reader, where a cache keeps one master object per file and
 * fronts work on that master. Writes stay in memory until Save or until the last holder lets go,
 * so the tests compare the file before and after each of these points. The cache must be started
 * before files are opened through it and shut down afterwards; one test runs without it and sees
 * writes reach the disk at once. For the sharing test the program starts itself twice, and a
 * static initializer turns those runs into plain writers.
 */
#include "core/IniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using tev::test::ReadFileText;
using tev::test::RunPythonScript;
using tev::test::TempDir;
using tev::test::WriteFileText;

namespace {

// Second process for the sharing test: started with --ini-child FILE PREFIX
// COUNT it writes COUNT keys into the shared file, saving after each.
[[maybe_unused]] const bool g_childMode = [] {
    // This runs before main, where no argument list is at hand, so the arguments come from /proc,
    // each ended by a zero.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');)
        args.push_back(arg);
    // Five entries: the program, the switch, the file, the prefix and the count. An ordinary test
    // run returns here and goes on to main.
    if (args.size() != 5 || args[1] != "--ini-child")
        return false;
    InitIniFileCache();
    CZQIniFile* file = OpenCachedIniFile(args[2].c_str(), nullptr);
    int rc = file ? 0 : 1;
    for (int i = 0; file && i < std::stoi(args[4]); ++i) {
        const std::string key = args[3] + std::to_string(i);
        // Saving after every key makes the two writers overlap as often as possible; one save at
        // the end could pass by luck.
        if (file->WriteString("Shared", key.c_str(), "v") != 1 || !file->Save())
            rc = 1;
    }
    ShutdownIniFileCache();
    // Leaves before main, so the child runs no tests. The parent reads this code to learn whether
    // each write and save worked.
    _exit(rc);
}();

// The user folders are redirected before the cache starts. TearDown runs before the members are
// destroyed, so masters that are saved on release still find m_dir alive.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tev::test::IsolateUserFolders(m_dir.Path());
        InitIniFileCache();
    }
    void TearDown() override { ShutdownIniFileCache(); }

    std::string Path(const std::string& name) { return m_dir / name; }

    TempDir m_dir;
};

// A null file name means the file f was opened for. The result is a string, so the values of 1000
// characters below arrive uncut.
std::string Get(CZQIniFile& f, const char* section, const char* key, const char* fileName = nullptr)
{
    return f.GetCString(section, key, "<none>", fileName);
}

TEST_F(IniFileTest, OnePathOneMasterEvenWhenSpelledDifferently)
{
    fs::create_directories(m_dir.Path() / "Cfg");
    const std::string plain = Path("Cfg/A.ini");
    // Differs from the plain path in case, in its backslashes and in the extra "." step.
    const std::string other = (m_dir.Path().string() + "\\cfg\\.\\a.INI");
    CZQIniFile* a = OpenCachedIniFile(plain.c_str(), nullptr);
    CZQIniFile* b = OpenCachedIniFile(other.c_str(), nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    a->WriteString("S", "k", "1");
    EXPECT_EQ(Get(*b, "S", "k"), "1");

    // Same hash, different files: never one master.
    EXPECT_EQ(HashIniPath("/x/ba.ini"), HashIniPath("/x/c@.ini"));
    CZQIniFile* ba = OpenCachedIniFile(Path("ba.ini").c_str(), nullptr);
    CZQIniFile* ca = OpenCachedIniFile(Path("c@.ini").c_str(), nullptr);
    ASSERT_NE(ba, nullptr);
    EXPECT_NE(ba, ca);
}

TEST_F(IniFileTest, AMasterIsSavedWhenTheCacheLetsGoOfIt)
{
    const std::string path = Path("program.ini");
    WriteFileText(path, "[Project]\r\nInsertMode=1\r\n");
    CZQIniFile* master = OpenCachedIniFile(path.c_str(), nullptr);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetInt("Project", "InsertMode", 0), 1);
    ASSERT_EQ(master->WriteInt("Project", "InsertMode", 3), 1);
    EXPECT_EQ(ReadFileText(path), "[Project]\r\nInsertMode=1\r\n") << "written before it was saved";

    // A front held elsewhere keeps the master alive past the clear.
    {
        // The front reads 3 although the file still says 1, so it shares the master and does not
        // load the file again.
        CZQIniFile front;
        ASSERT_TRUE(front.OpenShared(path.c_str()));
        EXPECT_EQ(front.GetInt("Project", "InsertMode", 0), 3);
        // The cache gives up its hold, but the front keeps the master, so nothing is saved yet.
        // The end of the block releases it and writes both changes. The plain pointer "master"
        // must not be used after that.
        ClearIniFileCache();
        EXPECT_EQ(ReadFileText(path), "[Project]\r\nInsertMode=1\r\n");
        front.WriteString("Project", "PlayLoop", "1");
    }
    EXPECT_EQ(ReadFileText(path), "[Project]\r\nInsertMode=3\r\nPlayLoop=1\r\n");

    // A missing file is created empty and loads without sections.
    const std::string fresh = Path("fresh.ini");
    CZQIniFile* created = OpenCachedIniFile(fresh.c_str(), nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(created->IsLoaded());
    // The file is created when missing, its folders are not; the result is then null.
    EXPECT_EQ(OpenCachedIniFile(Path("no/such/folder.ini").c_str(), nullptr), nullptr);
}

TEST_F(IniFileTest, AFileNameArgumentWorksOnThatFilesMaster)
{
    WriteFileText(Path("other.ini"), "[S]\r\nwhere=other\r\n");
    WriteFileText(Path("main.ini"), "[S]\r\nwhere=main\r\n");
    CZQIniFile* main = OpenCachedIniFile(Path("main.ini").c_str(), nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Get(*main, "S", "where", Path("other.ini").c_str()), "other");
    // The file's own name in another case leads back to the same file.
    EXPECT_EQ(Get(*main, "S", "where", Path("MAIN.INI").c_str()), "main");
    EXPECT_EQ(main->WriteString("S", "new", "1", Path("other.ini").c_str()), 1);
    // Nothing was saved in between, so the value can only come from the shared master.
    EXPECT_EQ(Get(*OpenCachedIniFile(Path("other.ini").c_str(), nullptr), "S", "new"), "1");
}

TEST_F(IniFileTest, TypedValues)
{
    CZQIniFile* f = OpenCachedIniFile(Path("typed.ini").c_str(), nullptr);
    ASSERT_NE(f, nullptr);
    f->WriteString("T", "mixed", "12abc");
    f->WriteString("T", "word", "abc");
    f->WriteInt64("T", "big", -1234567890123LL);
    f->WriteUInt("T", "unsigned", 4000000000u);
    f->WriteDouble("T", "real", 2.5);
    EXPECT_EQ(f->GetInt64("T", "mixed", 7), 12);
    // Text without digits gives the default here, while the reader's GetInt gives 0 for it.
    EXPECT_EQ(f->GetInt64("T", "word", 7), 7);
    EXPECT_EQ(f->GetInt64("T", "big", 0), -1234567890123LL);
    EXPECT_EQ(f->GetInt64("T", "missing", 99), 99);
    EXPECT_EQ(f->GetUInt("T", "unsigned", 0), 4000000000u); // not clamped to the signed range
    f->WriteString("T", "negative", "-1");
    // The minus sign is accepted and the value wraps round in 32 bits.
    EXPECT_EQ(f->GetUInt("T", "negative", 0), 0xFFFFFFFFu);
    EXPECT_EQ(f->GetUInt("T", "missing", 5), 5u);
    // Doubles are stored with six decimals.
    EXPECT_EQ(Get(*f, "T", "real"), "2.500000");
    EXPECT_DOUBLE_EQ(f->GetDouble("T", "real", 0), 2.5);
    EXPECT_DOUBLE_EQ(f->GetDouble("T", "word", 1.25), 1.25);
}

TEST_F(IniFileTest, BinaryValuesInOnePieceOrPartsNeverLeaveAStaleForm)
{
    CZQIniFile* f = OpenCachedIniFile(Path("binary.ini").c_str(), nullptr);
    ASSERT_NE(f, nullptr);
    // 500 bytes make 1000 hex digits, the most that goes into one value. Byte 501 forces the split
    // into "blob_0" with 500 bytes and "blob_1" with the rest.
    std::vector<unsigned char> data(501);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7);

    ASSERT_EQ(f->WriteBinary("B", "blob", data.data(), 500), 1);
    EXPECT_EQ(Get(*f, "B", "blob").size(), 1000u);
    EXPECT_EQ(Get(*f, "B", "blob").substr(0, 6), "00070e");

    ASSERT_EQ(f->WriteBinary("B", "blob", data.data(), 501), 1);
    EXPECT_EQ(Get(*f, "B", "blob"), "<none>") << "the one-piece form would hide the parts";
    EXPECT_EQ(Get(*f, "B", "blob_0").size(), 1000u);
    EXPECT_EQ(Get(*f, "B", "blob_1"), "ac"); // byte 500: 3500 & 0xff
    uint32_t size = 0;
    // A null buffer asks for the size alone, added up over the parts.
    ASSERT_TRUE(f->GetBinary("B", "blob", nullptr, &size, nullptr, 0));
    EXPECT_EQ(size, 501u);
    std::vector<unsigned char> back(501);
    // The size goes in as the room in the buffer and comes back as the length.
    size = 501;
    ASSERT_TRUE(f->GetBinary("B", "blob", back.data(), &size, nullptr, 0));
    EXPECT_EQ(back, data);

    // Back to one piece: the parts go, so nothing stale is read later.
    ASSERT_EQ(f->WriteBinary("B", "blob", data.data(), 3), 1);
    EXPECT_EQ(Get(*f, "B", "blob_0"), "<none>");
    EXPECT_EQ(Get(*f, "B", "blob_1"), "<none>");
    size = 0;
    ASSERT_TRUE(f->GetBinary("B", "blob", nullptr, &size, nullptr, 0));
    EXPECT_EQ(size, 3u);

    // Missing: the default when one is given, else false.
    unsigned char out[4] = {};
    const unsigned char fallback[2] = {9, 8};
    size = sizeof out;
    EXPECT_FALSE(f->GetBinary("B", "none", out, &size, nullptr, 0));
    EXPECT_TRUE(f->GetBinary("B", "none", out, &size, fallback, 2));
    EXPECT_EQ(out[1], 8);
    // Three hex digits do not make whole bytes, so the value is refused.
    f->WriteString("B", "odd", "abc");
    EXPECT_FALSE(f->GetBinary("B", "odd", out, &size, nullptr, 0));
}

TEST_F(IniFileTest, WithoutTheCacheFilesGoThroughTheProfileFunctions)
{
    ShutdownIniFileCache();
    const std::string path = Path("profile.ini");
    CZQIniFile front;
    ASSERT_TRUE(front.OpenShared(path.c_str()));
    // Nothing is pending without a master, so Save succeeds and does not even create the file.
    EXPECT_TRUE(front.Save());
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(front.WriteString("S", "k", "\"v\""), 1);
    EXPECT_EQ(ReadFileText(path), "[S]\r\nk=\"v\"\r\n"); // written at once
    EXPECT_EQ(Get(front, "S", "k"), "v");
    // Starts the cache again so that TearDown has one to shut down.
    InitIniFileCache();
}

TEST_F(IniFileTest, TwoProcessesSavingAtOnceKeepBothUpdates)
{
    const std::string path = Path("shared.ini");
    WriteFileText(path, "[Shared]\r\nbefore=1\r\n");
    // The tests run from this same program file, so it can serve as the second process too.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    pid_t pids[2];
    const char* prefixes[2] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
        pids[i] = fork();
        if (pids[i] == 0) {
            // The child replaces itself at once; if that fails it must leave by _exit, or a second
            // copy of the test run would carry on.
            execl(self.c_str(), self.c_str(), "--ini-child", path.c_str(), prefixes[i], "40", nullptr);
            _exit(127);
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto py = RunPythonScript("core/check_ini.py", {"dump", path});
    ASSERT_EQ(py.exitCode, 0) << py.output;
    std::string expected = "[Shared]\nbefore=1\n";
    int count = 0;
    for (const char* prefix : prefixes)
        for (int i = 0; i < 40; ++i)
            count += py.output.find(std::string("\n") + prefix + std::to_string(i) + "=v\n") != std::string::npos;
    EXPECT_EQ(count, 80) << py.output;
    // Searching backwards from position 0 tests the start of the text: the entry from before the
    // writers must survive at the top.
    EXPECT_EQ(py.output.rfind(expected, 0), 0u) << py.output;
}

} // namespace
