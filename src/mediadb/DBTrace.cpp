/*
 * Keeps one trace for the whole process: a level, a stream and the lock that guards the stream.
 * OpenDBTrace sets the level each time but opens the file once; DBTrace tests the level first and
 * takes the lock only for lines that will be written.
 */
#include "mediadb/DBTrace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace zqdba {

namespace {

// The level is atomic because it is read without the lock. It starts at -1, which passes no test
// against 0 or more.
struct Trace {
    std::mutex lock;
    std::ofstream stream;
    bool opened = false;
    std::atomic<int> level{-1};
};

Trace& TheTrace()
{
    static Trace trace;
    return trace;
}

std::filesystem::path StateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state)
        return state;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/tmp") / ".local/state";
}

} // namespace

void OpenDBTrace(int level, const char* path, bool append)
{
    Trace& trace = TheTrace();
    trace.level = level;
    std::lock_guard guard(trace.lock);
    if (trace.opened) {
        if (level > 2)
            trace.stream << "CDBAccess::Login tracefile already exists\n" << std::flush;
        return;
    }
    // Returns with opened still false, so a later call that brings a path can open the file.
    if (!path)
        return;
    trace.opened = true;
    std::filesystem::path file(path);
    if (file.is_relative())
        file = StateFolder() / "tev4" / file;
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    // Made the user's alone before anything is written into it.
    int fd = open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // The mode given to open() counts only for a file it creates; this call also narrows one
        // left from an earlier run.
        fchmod(fd, 0600);
        close(fd);
    }
    trace.stream.open(file, append ? std::ios::app : std::ios::trunc);
}

bool DBTraceAbove(int level)
{
    Trace& trace = TheTrace();
    return trace.level > level && trace.opened;
}

void DBTrace(int above, const std::string& text)
{
    if (!DBTraceAbove(above))
        return;
    Trace& trace = TheTrace();
    std::lock_guard guard(trace.lock);
    trace.stream << text << '\n' << std::flush;
}

} // namespace zqdba
