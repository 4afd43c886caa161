#include "shell/SingleInstanceGuard.h"

#include "core/ConfigurationManager.h"
#include "core/Logger.h"

#include "platform/win32/ProgramThread.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// How long one side waits for the other's line.
constexpr int kLineTimeoutMs = 200;

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

bool PeerIsThisUser(int socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == getuid();
}

// One line of at most 127 characters, within the timeout.
std::optional<std::string> ReadLine(int socket, int timeoutMs)
{
    std::string line;
    char c = 0;
    while (line.size() < 128) {
        pollfd wait{socket, POLLIN, 0};
        if (poll(&wait, 1, timeoutMs) <= 0)
            return std::nullopt;
        if (read(socket, &c, 1) != 1)
            return std::nullopt;
        if (c == '\n')
            return line;
        line += c;
    }
    return std::nullopt;
}

bool WriteLine(int socket, const std::string& text)
{
    const std::string line = text + '\n';
    return send(socket, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
}

} // namespace

std::string DefaultInstanceFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code error;
        if (fs::is_directory(runtime, error))
            return runtime;
    }
    std::string folder = GetConfigurationManager()->GetUserConfigPath();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

CSingleInstanceGuard::CSingleInstanceGuard(std::string folder, std::string name, std::string instance)
    : m_folder(std::move(folder)), m_name(std::move(name))
{
    if (instance.empty())
        instance = std::to_string(getpid());
    m_socketPath = m_folder + "/" + m_name + "." + instance + ".sock";
}

CSingleInstanceGuard::~CSingleInstanceGuard()
{
    StopAnswering();
    if (m_lockFile >= 0)
        close(m_lockFile);
}

CSingleInstanceGuard::Mark CSingleInstanceGuard::TakeMark()
{
    if (m_lockFile < 0) {
        std::error_code error;
        fs::create_directories(m_folder, error);
        const std::string path = m_folder + "/" + m_name + ".lock";
        m_lockFile = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lockFile < 0)
            return Mark::Failed;
    }
    if (flock(m_lockFile, LOCK_EX | LOCK_NB) == 0) {
        flock(m_lockFile, LOCK_SH); // a conversion: other starts may share it now
        return Mark::Created;
    }
    // Another start may hold it exclusively for an instant while it tests.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (flock(m_lockFile, LOCK_SH | LOCK_NB) == 0)
            break;
        usleep(1000);
    }
    return Mark::AlreadyExisted;
}

bool CSingleInstanceGuard::StartAnswering(Answerer answerer)
{
    if (m_thread.joinable())
        return true;
    sockaddr_un address;
    if (!MakeAddress(m_socketPath, address)) {
        LogPrintf(3, "instance socket path too long: %s", m_socketPath.c_str());
        return false;
    }
    m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    unlink(m_socketPath.c_str()); // a socket of an earlier process with this id
    const mode_t before = umask(0177);
    const bool bound = bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    umask(before);
    m_stopEvent = eventfd(0, EFD_CLOEXEC);
    if (!bound || listen(m_listener, 4) != 0 || m_stopEvent < 0) {
        LogPrintf(3, "instance socket %s: %s", m_socketPath.c_str(), std::strerror(errno));
        StopAnswering();
        return false;
    }
    m_answerer = std::move(answerer);
    m_thread = StartProgramThread([this] { Answer(); });
    return true;
}

void CSingleInstanceGuard::StopAnswering()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        (void)!write(m_stopEvent, &one, sizeof one);
        m_thread.join();
    }
    if (m_listener >= 0) {
        close(m_listener);
        unlink(m_socketPath.c_str());
        m_listener = -1;
    }
    if (m_stopEvent >= 0) {
        close(m_stopEvent);
        m_stopEvent = -1;
    }
}

void CSingleInstanceGuard::Answer()
{
    for (;;) {
        pollfd waits[2] = {{m_listener, POLLIN, 0}, {m_stopEvent, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents)
            return;
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        AnswerOne(connection);
        close(connection);
    }
}

void CSingleInstanceGuard::AnswerOne(int connection)
{
    if (!PeerIsThisUser(connection))
        return;
    const std::optional<std::string> request = ReadLine(connection, kLineTimeoutMs);
    if (!request)
        return;
    WriteLine(connection, std::to_string(m_answerer(*request)));
}

std::optional<long> CSingleInstanceGuard::AskAt(const std::string& socketPath, const std::string& request,
                                                int timeoutMs)
{
    sockaddr_un address;
    if (!MakeAddress(socketPath, address))
        return std::nullopt;
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0)
        return std::nullopt;
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno == ECONNREFUSED)
            unlink(socketPath.c_str()); // nobody listens there any more
        close(connection);
        return std::nullopt;
    }
    std::optional<std::string> answer;
    if (PeerIsThisUser(connection) && WriteLine(connection, request))
        answer = ReadLine(connection, timeoutMs);
    close(connection);
    if (!answer)
        return std::nullopt;
    return std::strtol(answer->c_str(), nullptr, 10);
}

std::optional<std::string> CSingleInstanceGuard::FindOther(const std::string& request, long expected,
                                                           int timeoutMs) const
{
    const std::string prefix = m_name + ".";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder, error)) {
        const std::string file = entry.path().filename().string();
        const bool socketFile = file.rfind(prefix, 0) == 0 && file.size() > prefix.size() + 5 &&
                                file.compare(file.size() - 5, 5, ".sock") == 0;
        if (!socketFile || entry.path().string() == m_socketPath)
            continue;
        if (AskAt(entry.path().string(), request, timeoutMs) == expected)
            return entry.path().string();
    }
    return std::nullopt;
}
