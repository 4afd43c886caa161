/*
 * Exercises the registry calls against hive files under a temporary folder, from this process,
 * from several processes at once, and directly through the hive parser and serializer. Many tests
 * write through SetString and read back through GetString, which open and close their own key, so
 * what lasts between them is the hive in memory or on disk. For a real second process the binary
 * starts itself again, and g_childMode catches that start during static initialization, before any
 * test runs. A change has to be flushed, or its process has to exit, before a test can rely on
 * another process seeing it. The closing test compares case-insensitive ordering with the ordering
 * of folded texts.
 */
#include "platform/registry/CaseFold.h"
#include "platform/registry/FileStore.h"
#include "platform/registry/HiveFile.h"
#include "platform/registry/Registry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using tev::test::RunCommand;
using tev::test::TempDir;

namespace {

// HiveIsWhole walks these three levels by name and several tests spell them out in other letter
// cases, so a change here has to be made there too.
const char* kKey = "Software\\Maker\\Program";

// The link names the running binary whatever the working directory or argv[0], so a child is the
// same build as its parent.
std::string SelfPath() { return fs::read_symlink("/proc/self/exe").string(); }

// Any name other than the two tested falls through to HKEY_LOCAL_MACHINE, so a misspelled root
// gives no error.
HKEY RootByName(const std::string& name)
{
    if (name == "HKCU")
        return HKEY_CURRENT_USER;
    if (name == "HKCR")
        return HKEY_CLASSES_ROOT;
    return HKEY_LOCAL_MACHINE;
}

// Creates the key when it is missing, so tests need no setup step. The first failing code is
// handed back unchanged for the assertion to show.
LSTATUS SetString(HKEY root, const char* key, const char* name, const std::string& text, DWORD type = REG_SZ)
{
    HKEY k = nullptr;
    LSTATUS rc = RegCreateKeyEx(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The size counts the closing NUL: "x" is stored as 2 bytes. HiveIsWhole depends on this when
    // it expects 2 bytes of tail and 200001 of body.
    rc = RegSetValueEx(k, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    RegCloseKey(k);
    return rc;
}

// Returns the REG_SZ value or "<missing>".
std::string GetString(HKEY root, const char* key, const char* name)
{
    HKEY k = nullptr;
    // A missing key and a missing value give the same text, so a caller cannot tell the two apart.
    if (RegOpenKeyEx(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
        return "<missing>";
    DWORD size = 0, type = 0;
    std::string out = "<missing>";
    // The first query passes no buffer and just learns the size; the second fetches the data into
    // a buffer of that size.
    if (RegQueryValueEx(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::string buf(size, '\0');
        // Cuts at the first NUL, since the stored size includes it. Data without a NUL is kept
        // whole, because find then gives npos.
        if (RegQueryValueEx(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) == ERROR_SUCCESS)
            out = buf.substr(0, buf.find('\0'));
    }
    RegCloseKey(k);
    return out;
}

// The test binary doubles as the second process: started with
// --registry-child it runs one command and exits before gtest starts,
// through exit, which writes what it changed.
//   set <root> <key> <name> <text>   get <root> <key> <name>
//   fill <prefix> <count>            (HKCU values <prefix>0.. under kKey)
int RunChild(const std::vector<std::string>& a)
{
    // The exit code tells the parent what happened: 0 for success, 1 for a failed write, 2 for an
    // unknown command or too few arguments.
    if (a.size() >= 5 && a[0] == "set")
        return SetString(RootByName(a[1]), a[2].c_str(), a[3].c_str(), a[4]) == ERROR_SUCCESS ? 0 : 1;
    // A missing value still exits with 0, so tests have to look at the output, which is then
    // "<missing>".
    if (a.size() >= 4 && a[0] == "get") {
        std::printf("%s", GetString(RootByName(a[1]), a[2].c_str(), a[3].c_str()).c_str());
        return 0;
    }
    if (a.size() >= 3 && a[0] == "fill") {
        // "fill a 3" sets a0=v0, a1=v1 and a2=v2. Each value opens and closes the key again
        // through SetString.
        for (int i = 0; i < std::stoi(a[2]); ++i)
            if (SetString(HKEY_CURRENT_USER, kKey, (a[1] + std::to_string(i)).c_str(), "v" + std::to_string(i)) !=
                ERROR_SUCCESS)
                return 1;
        return 0;
    }
    return 2;
}

// A namespace-scope initializer runs before main, which lets a child leave before gtest sees its
// arguments. It must come after the functions it calls, and it uses kKey, which is
// constant-initialized and so already set.
[[maybe_unused]] const bool g_childMode = [] {
    // No argv is at hand during static initialization, so the arguments come from /proc, where
    // each one ends in a NUL. Splitting at the NUL keeps empty arguments, such as the name of a
    // default value.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');)
        args.push_back(arg);
    if (args.size() >= 2 && args[1] == "--registry-child") {
        std::fflush(stdout);
        // Skips the program path and the flag, so a[0] in RunChild is the command.
        int rc = RunChild(std::vector<std::string>(args.begin() + 2, args.end()));
        std::fflush(stdout);
        std::exit(rc);
    }
    return false;
}();

// gtest builds a new fixture object for every test, so each test has its own m_dir and does not
// find the hive files of the one before. m_dir is constructed before SetUp passes its path on.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { tev::test::IsolateUserFolders(m_dir.Path()); }

    // Child({"get", "HKCU", ...}) runs "<this binary> --registry-child get HKCU ...". The result
    // carries the exit code, so the child has ended, and written its changes, by the time this
    // returns.
    tev::test::CommandResult Child(std::vector<std::string> args)
    {
        args.insert(args.begin(), {SelfPath(), "--registry-child"});
        return RunCommand(args);
    }

    TempDir m_dir;
};

TEST_F(RegistryTest, HivesLiveInTheUserAndMachineFolders)
{
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, kKey, "U", "user"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(HKEY_LOCAL_MACHINE, kKey, "M", "machine"), ERROR_SUCCESS);
    // The empty name is the key's default value; the read further down passes nullptr for the same
    // value.
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, ".mp4", "", "VideoFile"), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    // No flush goes through HKEY_LOCAL_MACHINE here: the classes root lies inside the machine
    // hive, so this one has to produce machine.reg.
    ASSERT_EQ(RegFlushKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS);

    EXPECT_TRUE(fs::exists(m_dir.Path() / "home/.config/tev4/user.reg"));
    EXPECT_TRUE(fs::exists(m_dir.Path() / "machine/machine.reg"));
    // HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\Software\Classes.
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.mp4", nullptr), "VideoFile");
    // "M" was set under the machine root alone, so finding it here would mean that the two roots
    // share a hive.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kKey, "M"), "<missing>");
}

TEST_F(RegistryTest, ValuesWrittenByOneProcessAreReadByAnother)
{
    // The child's changes reach the file when it exits.
    ASSERT_EQ(Child({"set", "HKCU", kKey, "Greeting", "ciao mondo"}).exitCode, 0);
    // This read also loads the hive into memory, which sets up the next step: the cached copy must
    // be noticed as stale.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kKey, "Greeting"), "ciao mondo");

    // The child changes a value this process has already read and cached.
    ASSERT_EQ(Child({"set", "HKCU", kKey, "Greeting", "arrivederci"}).exitCode, 0);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kKey, "Greeting"), "arrivederci");

    ASSERT_EQ(SetString(HKEY_LOCAL_MACHINE, "Software\\Maker", "ProgramPath", "/opt/tev4"), ERROR_SUCCESS);
    // The child reads the file, so the value has to leave this process's memory first.
    ASSERT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    // The key and value names differ in case from those written, so the lookup must ignore case in
    // a hive loaded from disk too.
    auto got = Child({"get", "HKLM", "software\\MAKER", "programpath"});
    EXPECT_EQ(got.output, "/opt/tev4");
}

// Changes stay in memory until a flush writes the hive once: RegFlushKey,
// the close of the root key, a second without changes, or exit (above).
TEST_F(RegistryTest, ChangesAreWrittenOncePerFlush)
{
    const std::string hive = tev::platform::UserHivePath();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(SetString(HKEY_CURRENT_USER, kKey, ("v" + std::to_string(i)).c_str(), "x"), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(hive)) << "a value set wrote the hive";
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kKey, "v49"), "x") << "this process reads its own changes";
    ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    // Asking a child shows that the value is in the file, since a read in this process could be
    // answered from memory.
    EXPECT_EQ(Child({"get", "HKCU", kKey, "v49"}).output, "x");

    // A flush with nothing changed leaves the file alone.
    const tev::platform::FileStamp written = tev::platform::StampOf(hive);
    ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    // Closing a root key flushes as well, so both ways of flushing are tried before the stamp is
    // compared.
    ASSERT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(tev::platform::StampOf(hive), written);
    // So does one whose changes undo each other (a key made and deleted).
    const std::string made = std::string(kKey) + "\\Passing";
    // The net effect of these four calls is nothing: the key comes and goes, and v0 goes from "x"
    // to "changed" and back to "x".
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, made.c_str(), "v", "x"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, kKey, "v0", "changed"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, kKey, "v0", "x"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, made.c_str()), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(tev::platform::StampOf(hive), written);
    // Those changes are done with: they are not made again over a later
    // value of another process.
    ASSERT_EQ(Child({"set", "HKCU", kKey, "v0", "theirs"}).exitCode, 0);
    // If the undone changes were still queued, reloading the child's file would put "x" back over
    // "theirs".
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kKey, "v0"), "theirs");

    // Another process writes between our change and our flush: both stay.
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, kKey, "Ours", "1"), ERROR_SUCCESS);
    ASSERT_EQ(Child({"set", "HKCU", kKey, "Theirs", "2"}).exitCode, 0);
    // Reading this value needs a reload of the file the child wrote, and the unflushed "Ours" has
    // to survive that reload.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kKey, "Theirs"), "2");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kKey, "Ours"), "1");
    ASSERT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(Child({"get", "HKCU", kKey, "Ours"}).output, "1");
    EXPECT_EQ(Child({"get", "HKCU", kKey, "Theirs"}).output, "2");

    // Left alone, the change is written after the quiet time.
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, kKey, "Later", "3"), ERROR_SUCCESS);
    // Has to run within the quiet time, while the change is still in this process's memory.
    EXPECT_EQ(Child({"get", "HKCU", kKey, "Later"}).output, "<missing>");
    std::string seen;
    // Looks for at least four seconds in steps of a tenth. The loop makes no registry call in this
    // process, so the write has to come about by itself.
    for (int wait = 0; wait < 40 && seen != "3"; ++wait) {
        usleep(100000);
        seen = Child({"get", "HKCU", kKey, "Later"}).output;
    }
    EXPECT_EQ(seen, "3");
}

// Changes for this run only stay out of the quiet second's write: a
// program killed after it leaves its lasting changes in the file and none
// of the others; the write at exit has them all.
TEST_F(RegistryTest, ChangesForThisRunReachTheFileOnlyAtExit)
{
    const std::string made = std::string(kKey) + "\\ForThisRun";
    // The killed round must come first: the ended round leaves "Shown" and the key for this run in
    // the hive, and the killed round expects them to be missing.
    for (bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "ended");
        // Puts "old" back, so the second round cannot pass on the "new" left by the first.
        ASSERT_EQ(SetString(HKEY_CURRENT_USER, kKey, "Lasting", "old"), ERROR_SUCCESS);
        // Flushed before the fork, so the child does not inherit a pending change of the parent.
        ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
        const pid_t pid = fork();
        if (pid == 0) {
            {
                // The object's scope decides which changes count as for this run, so the inner
                // blocks matter: the one below must start after this object is gone.
                const RegistryChangesForThisRun forThisRun;
                SetString(HKEY_CURRENT_USER, made.c_str(), "Handler", "1");
                SetString(HKEY_CURRENT_USER, kKey, "Shown", "1");
            }
            {
                // Built with false, the object marks nothing, and the change made under it is a
                // lasting one.
                const RegistryChangesForThisRun inactive(false);
                SetString(HKEY_CURRENT_USER, kKey, "Lasting", "new");
            }
            // A lasting value in a key made for this run waits with it.
            SetString(HKEY_CURRENT_USER, made.c_str(), "Inside", "1");
            if (!killed)
                std::exit(0);
            // The process has to stay alive for the quiet second's write to happen. pause returns
            // after a handled signal, hence the loop.
            for (;;)
                pause();
        }
        if (killed) {
            std::string seen;
            // Waits until the lasting change is in the file, at least six seconds if need be, so
            // that the kill comes after the quiet write and not before it.
            for (int wait = 0; wait < 60 && seen != "new"; ++wait) {
                usleep(100000);
                seen = Child({"get", "HKCU", kKey, "Lasting"}).output;
            }
            EXPECT_EQ(seen, "new");
            kill(pid, SIGKILL);
        }
        // The ended child writes while exiting, so the file may be read only once the child is
        // gone.
        waitpid(pid, nullptr, 0);
        // The lasting value is expected in both rounds, the other three only where the process
        // came to its exit.
        const std::string forThisRun = killed ? "<missing>" : "1";
        EXPECT_EQ(Child({"get", "HKCU", kKey, "Lasting"}).output, "new");
        EXPECT_EQ(Child({"get", "HKCU", kKey, "Shown"}).output, forThisRun);
        EXPECT_EQ(Child({"get", "HKCU", made.c_str(), "Handler"}).output, forThisRun);
        EXPECT_EQ(Child({"get", "HKCU", made.c_str(), "Inside"}).output, forThisRun);
    }
}

TEST_F(RegistryTest, ConcurrentWritersKeepEachOthersChanges)
{
    // Both children read-modify-write the same hive many times; without the
    // lock and the reload one's values would overwrite the other's.
    pid_t pids[2];
    const char* prefixes[2] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
        pids[i] = fork();
        if (pids[i] == 0) {
            std::string self = SelfPath();
            // Replacing the forked copy gives each writer a fresh process with no registry state
            // taken over from the test.
            execl(self.c_str(), self.c_str(), "--registry-child", "fill", prefixes[i], "150", nullptr);
            // Reached only when execl fails. _exit skips the exit handlers copied from the parent,
            // and 127 makes the status check below fail.
            _exit(127);
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    // Two writers with 150 distinct names each, a0 to a149 and b0 to b149; a lower count means
    // that one writer overwrote the other.
    EXPECT_EQ(values, 300u);
    RegCloseKey(k);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kKey, "a149"), "v149");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kKey, "b0"), "v0");
}

// The writer below keeps a large uniform "Body" and a "Tail" naming its
// letter ("-" while it is between the two). A torn file breaks the body or
// the pair.
bool HiveIsWhole(const std::string& text)
{
    tev::platform::RegistryNode root;
    tev::platform::ParseHive(text, root);
    // Each step passes a null on, so a hive that lacks any of the three levels ends up as one
    // without a body.
    auto* key = root.FindSubkey("Software");
    key = key ? key->FindSubkey("Maker") : nullptr;
    key = key ? key->FindSubkey("Program") : nullptr;
    auto* body = key ? key->FindValue("Body") : nullptr;
    auto* tail = key ? key->FindValue("Tail") : nullptr;
    if (!body)
        return true; // the writer had not yet written a body
    // The body is 200000 letters and a NUL, the tail one character and a NUL.
    if (!tail || body->data.size() != 200001 || tail->data.size() != 2)
        return false;
    const char letter = body->data[0];
    // The first byte that differs from the letter must be the closing NUL at index 200000. A body
    // of "b" then goes with a tail of "b" or "-", while a tail of "a" means that the two come from
    // different rounds.
    return body->data.find_first_not_of(letter) == 200000 && (tail->data[0] == '-' || tail->data[0] == letter);
}

TEST_F(RegistryTest, AKilledWriterLeavesTheOldOrTheNewHive)
{
    const std::string hive = tev::platform::UserHivePath();
    for (int round = 0; round < 6; ++round) {
        pid_t pid = fork();
        if (pid == 0) {
            // Runs until the kill, so the forked copy never reaches the parent's code below.
            for (int i = 0;; ++i) {
                char c = static_cast<char>('a' + (i % 26));
                // The tail is set to "-" and flushed before the body changes, so no flushed state
                // pairs a new body with the old letter. Reordering these steps would make
                // HiveIsWhole reject hives that are whole.
                SetString(HKEY_CURRENT_USER, kKey, "Tail", "-");
                RegFlushKey(HKEY_CURRENT_USER);
                SetString(HKEY_CURRENT_USER, kKey, "Body", std::string(200000, c));
                RegFlushKey(HKEY_CURRENT_USER);
                SetString(HKEY_CURRENT_USER, kKey, "Tail", std::string(1, c));
                RegFlushKey(HKEY_CURRENT_USER);
            }
        }
        // Every version seen while the writer runs, and the one it leaves
        // when killed, is whole. (The writer is killed only once it has
        // written the hive at least once.)
        for (int wait = 0; wait < 20000 && !fs::exists(hive); ++wait)
            usleep(1000);
        // 50 looks in the first round and 150 in the last, so the kill falls at a different point
        // of the writer's work each time.
        for (int look = 0; look < 50 + round * 20; ++look) {
            std::string text;
            if (tev::platform::ReadWholeFile(hive, text)) {
                EXPECT_TRUE(HiveIsWhole(text)) << "torn hive seen";
            }
            usleep(200);
        }
        kill(pid, SIGKILL);
        // After this the writer is gone and cannot change the file between the read and the check.
        waitpid(pid, nullptr, 0);
        std::string text;
        ASSERT_TRUE(tev::platform::ReadWholeFile(hive, text));
        EXPECT_TRUE(HiveIsWhole(text));
    }
    // The next writer clears what the killed ones left behind.
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, kKey, "After", "x"), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    // Only the hive and its lock file may remain, so any other file left by a killed writer fails
    // the test.
    for (const auto& entry : fs::directory_iterator(fs::path(hive).parent_path()))
        EXPECT_TRUE(entry.path().filename() == "user.reg" || entry.path().filename() == "user.reg.lock")
            << entry.path();
}

// One RegQueryValueEx call: what is stored, the buffer offered, and what must come back. The
// expected size is that of the whole data even when the buffer is too small, since a caller uses
// it to allocate and retry.
struct QueryCase {
    const char* label;
    DWORD type;
    std::string stored;
    bool passData;    // lpData given
    DWORD bufferSize; // *lpcbData on entry
    LSTATUS expected;
    DWORD expectedSize;
    bool filled; // the buffer holds the data afterwards
};

TEST_F(RegistryTest, QueryValueBufferSemantics)
{
    using namespace std::string_literals;
    // The s suffix keeps the NULs inside the literals: "abc\0"s has 4 bytes and "a\0bc\0\0"s has
    // 6, where a conversion from a plain C string would stop at the first NUL.
    const QueryCase cases[] = {
        {"size query of a string counts the NUL", REG_SZ, "abc\0"s, false, 0, ERROR_SUCCESS, 4, false},
        {"string fits exactly", REG_SZ, "abc\0"s, true, 4, ERROR_SUCCESS, 4, true},
        {"string one byte short", REG_SZ, "abc\0"s, true, 3, ERROR_MORE_DATA, 4, false},
        {"larger buffer reports the real size", REG_SZ, "abc\0"s, true, 64, ERROR_SUCCESS, 4, true},
        {"empty string is its NUL", REG_SZ, "\0"s, true, 1, ERROR_SUCCESS, 1, true},
        {"zero-size buffer", REG_EXPAND_SZ, "%HOME%\0"s, true, 0, ERROR_MORE_DATA, 7, false},
        {"dword", REG_DWORD, "\x03\x00\x00\x00"s, true, 4, ERROR_SUCCESS, 4, true},
        {"dword into two bytes", REG_DWORD, "\x03\x00\x00\x00"s, true, 2, ERROR_MORE_DATA, 4, false},
        {"multi-string counts both NULs", REG_MULTI_SZ, "a\0bc\0\0"s, true, 6, ERROR_SUCCESS, 6, true},
        {"multi-string short", REG_MULTI_SZ, "a\0bc\0\0"s, true, 5, ERROR_MORE_DATA, 6, false},
        {"empty binary", REG_BINARY, ""s, true, 8, ERROR_SUCCESS, 0, true},
        {"binary with NULs", REG_BINARY, "\x00\xff\x00"s, true, 3, ERROR_SUCCESS, 3, true},
        {"string stored without NUL stays so", REG_SZ, "abc"s, true, 8, ERROR_SUCCESS, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        // The size is passed exactly as stored, without adding a NUL, which lets the last case
        // hold a string of 3 bytes.
        ASSERT_EQ(RegSetValueEx(k, "V", 0, c.type, reinterpret_cast<const BYTE*>(c.stored.data()),
                                static_cast<DWORD>(c.stored.size())),
                  ERROR_SUCCESS);
        RegCloseKey(k);
        // Read back through a fresh parse of the file, as another process would.
        ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k), ERROR_SUCCESS);
        // The filler shows whether a failed call or a size query wrote into the buffer.
        std::string buffer(64, '#');
        // 99 is a type that no case stores, so the comparison below proves that the call set it,
        // also when it returns ERROR_MORE_DATA.
        DWORD size = c.bufferSize, type = 99;
        // The value was stored as "V", so every case also checks that value names ignore case.
        LSTATUS rc = RegQueryValueEx(k, "v", nullptr, &type,
                                     c.passData ? reinterpret_cast<BYTE*>(buffer.data()) : nullptr, &size);
        EXPECT_EQ(rc, c.expected);
        EXPECT_EQ(size, c.expectedSize);
        EXPECT_EQ(type, c.type);
        if (c.filled)
            EXPECT_EQ(buffer.substr(0, c.stored.size()), c.stored);
        else
            EXPECT_EQ(buffer, std::string(64, '#')) << "buffer touched";
        RegCloseKey(k);
    }
}

TEST_F(RegistryTest, ValuesSurviveTheHiveFileInEveryType)
{
    using namespace std::string_literals;
    const std::pair<DWORD, std::string> values[] = {
        {REG_SZ, "quote \" back\\slash\nnew line, è\0"s},
        {REG_EXPAND_SZ, "%HOME%/x\0"s},
        {REG_MULTI_SZ, "one\0two\0\0"s},
        {REG_MULTI_SZ, "\0"s},
        {REG_DWORD, "\x78\x56\x34\x12"s},
        {REG_QWORD, "\x01\x02\x03\x04\x05\x06\x07\x08"s},
        {REG_BINARY, "\x00\x01\xfe\xff"s},
        {REG_SZ, "inner\0nul\0"s},
        {REG_DWORD_BIG_ENDIAN, "\x12\x34\x56\x78"s},
    };
    // Works on nodes in memory, so a failure points at the serializer or the parser and not at the
    // calls or the file handling.
    tev::platform::RegistryNode root;
    auto* key = root.AddSubkey("Key [with] brackets");
    // The first name becomes name0="odd", whose quotes and equals sign would end the name early if
    // they were written without escaping.
    for (size_t i = 0; i < std::size(values); ++i)
        key->values.push_back(
            {"name" + std::to_string(i) + (i == 0 ? "=\"odd\"" : ""), values[i].first, values[i].second});
    key->values.push_back({"", REG_SZ, "default\0"s});
    const std::string text = tev::platform::SerializeHive(root);
    // name4 is the REG_DWORD entry. Its bytes 78 56 34 12 are little-endian, so the number in the
    // text is 12345678.
    EXPECT_NE(text.find("\"name4\"=dword:12345678\n"), std::string::npos) << text;
    EXPECT_NE(text.find("@=\"default\"\n"), std::string::npos) << text;

    tev::platform::RegistryNode back;
    tev::platform::ParseHive(text, back);
    // Found by a name in capitals, yet the node must keep the spelling that was written. The
    // brackets inside the name must not end the key header early.
    auto* again = back.FindSubkey("KEY [WITH] BRACKETS");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name, "Key [with] brackets");
    // Must hold before the loop, which uses the same index on both lists and so also checks that
    // the order is kept.
    ASSERT_EQ(again->values.size(), key->values.size());
    for (size_t i = 0; i < key->values.size(); ++i) {
        EXPECT_EQ(again->values[i].name, key->values[i].name);
        EXPECT_EQ(again->values[i].type, key->values[i].type) << i;
        EXPECT_EQ(again->values[i].data, key->values[i].data) << i;
    }
}

TEST_F(RegistryTest, KeysAreCaseInsensitiveAndKeepTheirCase)
{
    HKEY k = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Maker\\Zeta", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                             &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(k);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\maker\\ZETA", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                             &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(k);
    // É and é differ in their UTF-8 bytes, so folding ASCII letters alone would miss this value.
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, "Software\\Maker\\alpha", "Élan", "1"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "software\\maker\\ALPHA", "éLAN"), "1");

    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Maker", 0, KEY_READ, &k), ERROR_SUCCESS);
    std::vector<std::string> names;
    char name[16];
    for (DWORD i = 0;; ++i) {
        // Goes in as the buffer size with room for the NUL and comes back as the length without
        // it, so it has to be set again on every pass.
        DWORD cch = sizeof name;
        LSTATUS rc = RegEnumKeyEx(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        EXPECT_EQ(cch, std::strlen(name));
        names.push_back(name);
    }
    // Zeta was made first, so this is not creation order, and a plain byte sort would put "Z"
    // before "a". Reopening the key as ZETA has not changed its stored spelling.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Zeta"}));
    DWORD cch = 4; // "Zeta" needs 5 with its NUL
    EXPECT_EQ(RegEnumKeyEx(k, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    DWORD subkeys = 0, maxSub = 0;
    ASSERT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, &subkeys, &maxSub, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 2u);
    // The length of "alpha", without its NUL.
    EXPECT_EQ(maxSub, 5u);
    RegCloseKey(k);
}

TEST_F(RegistryTest, EnumValueAndQueryInfoReportNamesAndSizes)
{
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, kKey, "First", "12345"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, kKey, "LongerName", "x"), ERROR_SUCCESS);
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &maxName, &maxData,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 2u);
    // Name lengths leave out the NUL, so "LongerName" gives 10, while data sizes include it, so
    // "12345" gives 6.
    EXPECT_EQ(maxName, 10u);
    EXPECT_EQ(maxData, 6u);

    char name[32];
    BYTE data[32];
    DWORD cch = sizeof name, cb = sizeof data, type = 0;
    ASSERT_EQ(RegEnumValue(k, 0, name, &cch, nullptr, &type, data, &cb), ERROR_SUCCESS);
    EXPECT_STREQ(name, "First"); // values enumerate in the order they were made
    EXPECT_EQ(cch, 5u);
    EXPECT_EQ(cb, 6u);
    EXPECT_EQ(type, REG_SZ);
    cch = sizeof name;
    // The name fits and the data does not; the call fails but still reports the 6 bytes needed.
    cb = 1;
    EXPECT_EQ(RegEnumValue(k, 0, name, &cch, nullptr, &type, data, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, 6u);
    // "First" needs 6 characters with its NUL, so 5 is one too few.
    cch = 5;
    EXPECT_EQ(RegEnumValue(k, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    cch = sizeof name;
    EXPECT_EQ(RegEnumValue(k, 2, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(k);
}

TEST_F(RegistryTest, ErrorsFollowTheWindowsCodes)
{
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    // A failed open must leave no handle behind in k.
    EXPECT_EQ(k, nullptr);
    // Also creates Program on the way, which the read-only handle below opens.
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, "Software\\Maker\\Program\\Child", "v", "1"), ERROR_SUCCESS);

    // A read-only handle refuses writes.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD one = 1;
    EXPECT_EQ(RegSetValueEx(k, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
    // There is no value "x", so this code shows that the access right is checked before the value
    // is looked up.
    EXPECT_EQ(RegDeleteValue(k, "x"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyEx(k, "New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
    // Opening an existing key through the create call needs no write access on the parent handle,
    // unlike making "New" above.
    EXPECT_EQ(RegCreateKeyEx(k, "child", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS);
    RegCloseKey(sub);
    RegCloseKey(k);

    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Maker"), ERROR_ACCESS_DENIED); // has subkeys
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Maker\\Nothing"), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Maker\\Program\\Child", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(k, "missing"), ERROR_FILE_NOT_FOUND);
    // k still refers to this key: the delete succeeds with the handle open, and the handle then
    // reports ERROR_KEY_DELETED.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Maker\\Program\\CHILD"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(k, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    // A handle to a deleted key still has to be closed; a second close finds it gone.
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
    BYTE b[4];
    // A data buffer without a size pointer is refused, since the call could not know how much
    // fits.
    EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "v", nullptr, nullptr, b, nullptr), ERROR_INVALID_PARAMETER);
}

// A hive key 100,000 levels deep once overflowed the stack when written back.
TEST_F(RegistryTest, KeysNestAtMost512LevelsInHivesAndThroughTheCalls)
{
    // path(3) gives "k\k\k".
    auto path = [](size_t levels) {
        std::string p = "k";
        for (size_t i = 1; i < levels; ++i)
            p += "\\k";
        return p;
    };
    tev::platform::RegistryNode root;
    tev::platform::ParseHive(
        tev::test::ReadFileText(tev::test::FuzzRegressionInput("hive/key-100000-levels-deep.hive")), root);
    EXPECT_TRUE(root.subkeys.empty()) << "the deep header is skipped, with its value";
    // The first header sits exactly at the limit and the second one level beyond. "beyond" must
    // appear nowhere in the result, so a skipped header's values may not fall to the key before
    // it.
    tev::platform::ParseHive("[" + path(512) + "]\n\"A\"=\"deepest\"\n[" + path(513) + "]\n\"B\"=\"beyond\"\n", root);
    const std::string text = tev::platform::SerializeHive(root);
    EXPECT_NE(text.find("[" + path(512) + "]\n\"A\"=\"deepest\""), std::string::npos);
    EXPECT_EQ(text.find("beyond"), std::string::npos);

    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path(512).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    HKEY deeper = nullptr;
    // k is at level 512, so "one" would be level 513: the limit counts from the root, not from the
    // handle the call starts at.
    EXPECT_EQ(RegCreateKeyEx(k, "one", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deeper, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(deeper, nullptr);
    RegCloseKey(k);
}

TEST_F(RegistryTest, AnUnwritableMachineRootRefusesWrites)
{
    // Permission bits do not stop root from writing, so the refusal could not be seen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    fs::permissions(m_dir.Path() / "machine", fs::perms::owner_read | fs::perms::owner_exec);
    // SetString does not flush, so the refusal has to come from the call itself and not from a
    // later write. EXPECT lets the test go on to restore the permissions.
    EXPECT_EQ(SetString(HKEY_LOCAL_MACHINE, kKey, "v", "1"), ERROR_ACCESS_DENIED);
    fs::permissions(m_dir.Path() / "machine", fs::perms::owner_all);
}

} // namespace

namespace {

TEST(CaseFoldTest, CompareNoCaseOrdersAsTheFoldedTexts)
{
    // sign is the expected result reduced to -1, 0 or 1.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // "[" and "_" lie between the capitals and the small letters in ASCII, so sorting them before
    // "a" requires folding to lower case. "a\xC3" ends in the middle of a UTF-8 sequence, which
    // must still compare equal to itself.
    const Case cases[] = {
        {"Software", "SOFTWARE", 0},
        {"abc", "abd", -1},
        {"Abd", "abc", 1},
        {"ab", "abc", -1},
        {"abc", "AB", 1},
        {"", "", 0},
        {"[", "a", -1},
        {"_", "A", -1},
        {"Élan", "élan", 0},
        {"xÉ", "xé", 0},
        {"xÀ", "xé", -1},
        {"a\xC3", "A\xC3", 0},
        {"Ölwechsel", "OL", 1},
        {"ab\xC3\x89", "AB", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int got = tev::platform::CompareNoCase(c.a, c.b);
        // Just the sign counts, not the size of the result: both -1 and -32 become -1.
        EXPECT_EQ((got > 0) - (got < 0), c.sign);
        // CompareNoCase must agree with folding both texts and comparing their bytes, or lists
        // sorted by one and searched by the other would miss entries.
        const int folded = tev::platform::FoldCase(c.a).compare(tev::platform::FoldCase(c.b));
        EXPECT_EQ((folded > 0) - (folded < 0), c.sign) << "the folded texts agree";
    }
}

} // namespace
