/*
 * Sets up, starts and stops a private Firebird server that lives in one folder. StartServer first
 * runs PrepareInstance, which writes the configuration, copies packaged files and calls
 * CreateSecurityDatabase when the security database or its password file is absent; it then spawns
 * the server and polls the port. What outlasts a call is kept in the folder: server.pid ties the
 * process id to its start time, and RunningServerPid checks both before StartServer or StopServer
 * relies on them. Preparing and spawning take start.lock one after the other, so neither function
 * may be called by a thread that already holds it.
 */
#include "platform/ibpp/ServerInstance.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace fbinstance {

namespace fs = std::filesystem;

namespace {

// 100 polls of 100 ms bound a wait at about 10 s, both for a starting server to listen and for a
// stopping one to end.
constexpr int kReadyPolls = 100;
constexpr auto kPollInterval = std::chrono::milliseconds(100);

std::string Join(const std::string& folder, const char* name) { return (fs::path(folder) / name).string(); }

// Holds the folder's start.lock while it lives.
class StartLock {
public:
    // flock blocks until the holder lets go. The lock belongs to this one open of the file, so a
    // second StartLock on the same folder waits even within the same process, and nesting two
    // would hang. O_CLOEXEC keeps the descriptor out of spawned programs, which would otherwise go
    // on holding the lock.
    explicit StartLock(const std::string& folder)
        : m_fd(open(Join(folder, "start.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0660))
    {
        if (m_fd >= 0)
            flock(m_fd, LOCK_EX);
    }
    ~StartLock()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool WriteWhole(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
    // Flushing before the test brings out a write error that would otherwise appear only when the
    // stream closes, after the result is decided.
    return static_cast<bool>(out.flush());
}

// The environment of the server and of the tools run on the instance.
std::vector<std::string> InstanceEnvironment(const std::string& folder)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        // Inherited values are dropped because a second FIREBIRD entry would leave it open which
        // one counts, and ISC_ variables such as ISC_USER could change how the tools log in.
        if (!text.starts_with("FIREBIRD=") && !text.starts_with("FIREBIRD_LOCK=") && !text.starts_with("ISC_"))
            env.emplace_back(text);
    }
    env.push_back("FIREBIRD=" + folder);
    env.push_back("FIREBIRD_LOCK=" + Join(folder, "lock"));
    return env;
}

// The pointers lead into the strings' own buffers, so texts must stay alive and unchanged until
// the spawn is done. The closing null ends the list, as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs a program of the instance with its output into the instance's log.
// The process id, or -1.
pid_t Spawn(const std::string& folder, std::vector<std::string> args, bool ownSession)
{
    std::vector<std::string> env = InstanceEnvironment(folder);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string log = Join(folder, "server.log");
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0640);
    // Actions run in the order they were added: descriptor 2 copies 1 only after 1 is open on the
    // log, so both streams append to the same file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own detaches the server from the caller's terminal, so a hang-up or Ctrl+C
    // there does not reach it.
    if (ownSession)
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    auto argv = Pointers(args);
    auto envp = Pointers(env);
    if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The security database, made by the client's own engine through the
// packaged tool, with the instance's administrator in it.
bool CreateSecurityDatabase(const std::string& folder, std::string& error)
{
    std::string password = RandomPassword(20);
    std::string security = Join(folder, "security3.fdb");
    // The script holds the password: the owner's alone, and gone at once.
    std::string script = Join(folder, "security.sql");
    bool written = WriteSecret(script,
                               "CREATE DATABASE '" + security +
                                   "';\nINPUT '/usr/share/firebird/3.0/security.sql';\n"
                                   "CREATE USER SYSDBA PASSWORD '" +
                                   password + "';\nCOMMIT;",
                               false);
    pid_t pid = written ? Spawn(folder, {TEV_FB_ISQL, "-q", "-user", "SYSDBA", "-i", script}, false) : -1;
    int status = 0;
    // Spawn does not wait, so the tool is awaited here. It counts as successful only when it ended
    // by itself with status 0; death by a signal fails WIFEXITED.
    bool ran = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    fs::remove(script);
    if (!ran || !fs::exists(security)) {
        error = "could not create the security database " + security;
        fs::remove(security);
        return false;
    }
    // The password file comes last: PrepareInstance takes the database as finished only when both
    // files exist.
    if (!WriteSecret(Join(folder, "sysdba.password"), password, false)) {
        error = "could not write sysdba.password";
        return false;
    }
    return true;
}

std::string ConfigurationText(const std::string& folder, int port)
{
    std::ostringstream text;
    text << "RemoteServicePort = " << port << "\n"
         << "RemoteBindAddress = 127.0.0.1\n"
         << "SecurityDatabase = " << Join(folder, "security3.fdb") << "\n"
         << "UdfAccess = Restrict " << TEV_FB_UDFDIR << "\n";
    return text.str();
}

// Field 22 of /proc/pid/stat: when the process started, in clock ticks.
std::string StartTime(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The program name in brackets may itself hold spaces and brackets, so fields are counted from
    // the last ')'. In "812 (a) b) S 1", end + 2 lands on the S, which is field 3.
    size_t end = line.rfind(')');
    if (end == std::string::npos)
        return {};
    std::istringstream fields(line.substr(end + 2));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 3 && field == "Z")
            return {}; // ended, not reaped yet
        if (index == 22)
            return field;
    }
    return {};
}

bool WaitUntilListening(int port)
{
    for (int poll = 0; poll < kReadyPolls; ++poll) {
        if (IsListening(port))
            return true;
        std::this_thread::sleep_for(kPollInterval);
    }
    return false;
}

} // namespace

std::string ServerProgram() { return TEV_FB_SBINDIR "/firebird"; }

std::string ServerAddress(int port) { return "127.0.0.1/" + std::to_string(port); }

bool PrepareInstance(const std::string& folder, int port, std::string& error)
{
    std::error_code ignored;
    // True only when the folder was made just now, so the mode of an existing folder is left
    // alone.
    bool made = fs::create_directories(folder, ignored);
    // Shared with the machine's users through its group only.
    if (made)
        chmod(folder.c_str(), 02770);
    fs::create_directories(Join(folder, "lock"), ignored);
    // The lock file lies in the folder, so the folder must exist first. The lock is held until the
    // function returns, through the making of the security database.
    StartLock lock(folder);
    if (!lock.Held()) {
        error = "cannot lock " + Join(folder, "start.lock");
        return false;
    }
    if (!WriteWhole(Join(folder, "firebird.conf"), ConfigurationText(folder, port))) {
        error = "cannot write " + Join(folder, "firebird.conf");
        return false;
    }
    for (const char* name : {"plugins.conf", "firebird.msg"})
        fs::copy_file(Join(TEV_FB_ROOT, name), Join(folder, name), fs::copy_options::overwrite_existing, ignored);
    // The packaged character-set module list names $(root)/intl/fbintl, and
    // the root is this folder; the engine refuses a symbolic link there.
    fs::create_directories(Join(folder, "intl"), ignored);
    // Replaced only when the packaged library is newer, so an ordinary start does not overwrite a
    // file that a running server has loaded.
    fs::copy_file(Join(TEV_FB_ROOT "/intl", "libfbintl.so"), Join(folder, "intl/libfbintl.so"),
                  fs::copy_options::update_existing, ignored);
    if (fs::exists(Join(folder, "security3.fdb")) && fs::exists(Join(folder, "sysdba.password")))
        return true;
    return CreateSecurityDatabase(folder, error);
}

int RunningServerPid(const std::string& folder)
{
    std::ifstream in(Join(folder, "server.pid"));
    pid_t pid = 0;
    std::string started;
    if (!(in >> pid >> started) || pid <= 0)
        return 0;
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    // The system can give an ended server's pid to another process. With "812 55301" on file, a
    // process 812 that started at tick 90417 gives 0, and so does an unreaped one, whose start
    // time reads as empty.
    if (error || program != fs::path(ServerProgram()) || StartTime(pid) != started)
        return 0;
    return pid;
}

ServerStart StartServer(const std::string& folder, int port, std::string& error)
{
    if (!PrepareInstance(folder, port, error))
        return ServerStart::NotStarted;
    // PrepareInstance has released its own lock by now. The check and the spawn share this one, so
    // a second starter finds the first one's server.pid instead of spawning again.
    StartLock lock(folder);
    if (RunningServerPid(folder) == 0) {
        pid_t pid = Spawn(folder, {ServerProgram()}, true);
        if (pid < 0) {
            error = "cannot start " + ServerProgram();
            return ServerStart::NotStarted;
        }
        WriteWhole(Join(folder, "server.pid"), std::to_string(pid) + " " + StartTime(pid) + "\n");
    }
    // A server found already running is waited for too, since it may have been spawned only a
    // moment ago.
    if (!WaitUntilListening(port)) {
        error = "the server of " + folder + " does not answer on " + ServerAddress(port);
        return ServerStart::NotAnswering;
    }
    return ServerStart::Ready;
}

bool StopServer(const std::string& folder)
{
    pid_t pid = RunningServerPid(folder);
    if (pid == 0)
        return true;
    kill(pid, SIGTERM);
    for (int poll = 0; poll < kReadyPolls; ++poll) {
        waitpid(pid, nullptr, WNOHANG); // reaps it when this process started it
        // Empty once the process is gone or has ended without being reaped.
        if (StartTime(pid).empty())
            return true;
        std::this_thread::sleep_for(kPollInterval);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return StartTime(pid).empty();
}

bool IsListening(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

std::string ReadSecret(const std::string& path)
{
    std::ifstream in(path);
    std::string secret;
    std::getline(in, secret);
    return secret;
}

bool WriteSecret(const std::string& path, const std::string& secret, bool groupReadable)
{
    std::string temporary = path + ".new";
    int fd = open(temporary.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, groupReadable ? 0640 : 0600);
    if (fd < 0)
        return false;
    // The mode given to open is narrowed by the umask and has no effect on a leftover .new file,
    // so it is set again before any byte of the secret is written.
    fchmod(fd, groupReadable ? 0640 : 0600);
    std::string line = secret + "\n";
    bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    // Renaming within one folder swaps the file in one step: a reader sees the old secret or the
    // new one whole, and a failed write leaves the old one in place.
    return written && rename(temporary.c_str(), path.c_str()) == 0;
}

std::string RandomPassword(size_t length)
{
    // Leaves out l, o, I, O, 0 and 1, which are easily confused. It has no quote either, so
    // CreateSecurityDatabase can put a password into its SQL unescaped.
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    // sizeof counts the closing null and the range includes both ends: 57 - 2 = 55, the last index
    // of 56 characters.
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
    std::string password;
    for (size_t i = 0; i < length; ++i)
        password += kAlphabet[pick(device)];
    return password;
}

} // namespace fbinstance
