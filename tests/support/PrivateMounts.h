// Runs a test body in a child process with its own user and mount
// namespaces, where it may mount and unmount without privileges and
// without touching the machine's mount table.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace tev::test {

inline bool WriteProcFile(const std::string& path, const std::string& text)
{
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    bool written = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        close(fd);
    return written;
}

// A tmpfs of its own at the point (made when missing), with the source the
// mount table shows; "" or what failed. Only inside InPrivateMounts.
inline std::string MountTmpfs(const std::string& point, const char* source = "none", const char* size = "64k")
{
    std::filesystem::create_directories(point);
    const std::string options = std::string("size=") + size;
    return mount(source, point.c_str(), "tmpfs", 0, options.c_str()) == 0 ? std::string() : "no tmpfs at " + point;
}

// The calling process (single-threaded) moves into user and mount
// namespaces of its own, with the programs it starts afterwards; "" or
// why it could not.
inline std::string EnterPrivateMounts()
{
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1") ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "no private mount namespace";
    return "";
}

// The body answers "" when all went well, else what went wrong; that text
// comes back here (or why the namespaces could not be made).
inline std::string InPrivateMounts(const std::function<std::string()>& body)
{
    int report[2];
    if (pipe(report) != 0)
        return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        std::string failure = EnterPrivateMounts();
        if (failure.empty())
            failure = body();
        if (write(report[1], failure.data(), failure.size()) < 0)
            _exit(2);
        _exit(0);
    }
    close(report[1]);
    std::string failure;
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        failure.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return failure + " (the child did not end well)";
    return failure;
}

// The bytes free for a user on the folder's volume.
inline uint64_t FreeBytesOnVolume(const std::filesystem::path& folder)
{
    struct statvfs volume {};
    return statvfs(folder.c_str(), &volume) == 0 ? uint64_t(volume.f_bavail) * volume.f_frsize : 0;
}

// Fills the folder's volume until that many bytes are free.
inline bool LeaveFreeOnVolume(const std::filesystem::path& folder, uint64_t bytes)
{
    const uint64_t free = FreeBytesOnVolume(folder);
    if (free < bytes)
        return false;
    std::ofstream filler(folder / "filler", std::ios::binary | std::ios::app);
    const std::string block(1 << 16, 'x');
    for (uint64_t left = free - bytes; left > 0;) {
        const size_t n = size_t(std::min<uint64_t>(left, block.size()));
        filler.write(block.data(), std::streamsize(n));
        left -= n;
    }
    filler.close();
    return FreeBytesOnVolume(folder) <= bytes;
}

} // namespace tev::test
