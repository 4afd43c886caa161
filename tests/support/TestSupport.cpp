/*
 * Gives tests their temporary folders, child processes, file access and process-wide limits. The
 * python and private display helpers only put arguments in front and end in RunCommand, which
 * gathers a child's output until the pipe closes and then collects its exit status. Environment
 * variables and the file size limit belong to the whole process, so children started afterwards
 * inherit them.
 */
#include "TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tev::test {

TempDir::TempDir()
{
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        // create_directory returns false when the name is already taken, so a clash draws another
        // number; other errors throw and end the loop.
        m_path = base / ("tev4-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        if (std::filesystem::create_directory(m_path))
            break;
    }
}

namespace {

// The test this process runs: CTest starts each test on its own, named by
// its filter.
std::string RunningTestName()
{
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string name = "unnamed";
    // The kernel separates the arguments with NUL bytes. The loop runs on after a match, so the
    // last filter given decides the name.
    for (std::string argument; std::getline(cmdline, argument, '\0');)
        if (argument.rfind("--gtest_filter=", 0) == 0)
            name = argument.substr(15);
    // A slash would split the name into nested folders: Suite.Case/0 becomes Suite.Case_0.
    for (char& c : name)
        if (c == '/' || c == '*' || c == ':')
            c = '_';
    return name;
}

// With TEV4_KEEP_TEST_FILES naming a folder, what each test wrote into its
// temporary folders is copied there before they go, below the test's name,
// so that two runs of the suite can be compared file by file.
void KeepTestFiles(const std::filesystem::path& folder)
{
    const char* keep = std::getenv("TEV4_KEEP_TEST_FILES");
    if (!keep || !*keep)
        return;
    // Counts the folders this process has kept, so a test with several TempDirs gets 0, 1 and so
    // on in the order they are destroyed.
    static int index = 0;
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::path(keep) / RunningTestName() / std::to_string(index++);
    std::filesystem::create_directories(target, ec);
    std::filesystem::copy(folder, target,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, ec);
}

} // namespace

TempDir::~TempDir()
{
    // The copy has to come before the removal. Both report file errors through an error_code,
    // because an exception leaving a destructor would end the test program.
    KeepTestFiles(m_path);
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

CommandResult RunCommand(const std::vector<std::string>& argv)
{
    CommandResult result;
    int pipeFds[2];
    // Close-on-exec: only the copies on 1 and 2 reach the child, so a
    // grandchild that outlives it (a display server) keeps no end open.
    if (argv.empty() || pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // These pointers borrow the strings of argv, which must stay unchanged until the spawn
    // returns; the list ends with a null pointer, as exec expects.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, the read loop below would never see the end of the
    // output.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        result.output = "cannot start " + argv[0];
        return result;
    }
    char buf[4096];
    ssize_t n;
    // Reading comes before waiting: a child that fills the pipe blocks until someone empties it,
    // and waitpid would then never return.
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0)
        result.output.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and gives -1, the same value as a command that
    // never started.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string PythonInterpreter()
{
    // The system interpreter starts several times faster than a version
    // manager's shim found first on PATH, and tests start it often.
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

std::string SourceDir() { return TEV_SOURCE_DIR; }

std::string BinaryDir() { return TEV_BINARY_DIR; }

std::string FuzzRegressionInput(const std::string& targetAndName)
{
    return SourceDir() + "/fuzz/regressions/" + targetAndName;
}

CommandResult RunPythonScript(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{PythonInterpreter(), SourceDir() + "/tests/" + script};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv);
}

CommandResult RunOnPrivateDisplay(const std::string& screen, const std::vector<std::string>& argv)
{
    std::vector<std::string> args{screen};
    args.insert(args.end(), argv.begin(), argv.end());
    return RunPythonScript("support/private_display.py", args);
}

bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / program))
            return true;
    return false;
}

void IsolateUserFolders(const std::filesystem::path& root)
{
    const std::pair<const char*, const char*> vars[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_RUNTIME_DIR", "run"},
        {"TEV4_MACHINE_ROOT", "machine"},
    };
    // The variables are overwritten and stay set for the rest of the process, so this must run
    // before the code under test looks up its folders.
    for (const auto& [name, sub] : vars) {
        auto dir = root / sub;
        std::filesystem::create_directories(dir);
        setenv(name, dir.c_str(), 1);
    }
}

FileSizeLimit::FileSizeLimit(uint64_t bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is changed. The hard limit stays as it was, which lets the destructor
    // raise the soft one again without privileges.
    m_before = limit.rlim_cur;
    m_handler = signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("the file size limit cannot be set");
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The limit goes back before the signal handler, so no write can meet the low limit with the
    // old handler in force.
    limit.rlim_cur = rlim_t(m_before);
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, m_handler);
}

// A file that cannot be opened reads as an empty string, so callers can poll for a file before it
// exists.
std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool FileContains(const std::filesystem::path& path, const std::string& text)
{
    return ReadFileText(path).find(text) != std::string::npos;
}

bool WaitUntil(const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The condition is tested before the clock, so one that already holds returns at once, without
    // a sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void WriteFileText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void WriteBmp(const std::filesystem::path& path, int w, int h, const std::function<uint32_t(int, int)>& color)
{
    // Rows are padded to a multiple of four bytes: for w = 5, 15 bytes become 18 / 4 * 4 = 16.
    const uint32_t stride = uint32_t(w * 3 + 3) / 4 * 4, imageBytes = stride * uint32_t(h);
    std::string file(54 + imageBytes, '\0');
    // Stores the low byte first, as BMP fields need: 54 in four bytes is 36 00 00 00 in hex.
    // Fields not put here keep the zero fill.
    auto put = [&file](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, uint32_t(file.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(w), 4);
    put(22, uint32_t(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, imageBytes, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = color(x, y);
            // A positive height means the bottom row is stored first, so with h = 2 the top row y
            // = 0 lands in the second stored row.
            const size_t at = 54 + size_t(h - 1 - y) * stride + size_t(x) * 3;
            // Swaps red and blue, since the file holds blue, green, red: 0x0000FF (red) turns into
            // 0xFF0000 and is stored as 00 00 FF.
            put(at, (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16, 3);
        }
    WriteFileText(path, file);
}

} // namespace tev::test
