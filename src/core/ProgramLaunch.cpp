#include "core/ProgramLaunch.h"

#include "platform/win32/ProgramThread.h"

#include <cerrno>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// Starts a program with its arguments: no shell sees them, and no
// descriptor of ours beyond the standard three reaches the child.
bool SpawnProgram(const std::vector<std::string>& args) { return SpawnProgram(args, nullptr); }

namespace {

pid_t SpawnWithGroup(const std::vector<std::string>& args, int* error, bool ownGroup)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = 0;
    const int failed = args.empty() ? EINVAL : posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        if (error)
            *error = failed;
        return -1;
    }
    return pid;
}

} // namespace

bool SpawnProgram(const std::vector<std::string>& args, int* error)
{
    const pid_t pid = SpawnWithGroup(args, error, false);
    if (pid < 0)
        return false;
    StartProgramThread([pid] { ::waitpid(pid, nullptr, 0); }).detach(); // no zombie is left behind
    return true;
}

pid_t StartProgramProcess(const std::vector<std::string>& args, int* error)
{
    return SpawnWithGroup(args, error, true);
}

bool IsProgramAtAbsolutePath(const std::string& path)
{
    struct stat facts {};
    return !path.empty() && path.front() == '/' && stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

bool IsWebAddress(const char* text)
{
    if (!text)
        return false;
    const bool http = strncasecmp(text, "http://", 7) == 0, https = strncasecmp(text, "https://", 8) == 0;
    if (!http && !https)
        return false;
    const char* host = text + (https ? 8 : 7);
    if (!*host || *host == '/')
        return false;
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) <= ' ' || *c == 0x7F)
            return false;
    return true;
}

bool OpenWebAddress(const char* address) { return IsWebAddress(address) && SpawnProgram({"xdg-open", address}); }
