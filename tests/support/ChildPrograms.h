// Children of the test process still running a given program: a program the
// code starts and does not wait for (a desktop opener) may still be writing
// what the test reads.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace tev::test {

// Children of this process whose command name is `name` and that have not
// ended (a zombie has ended; only its reaping is left).
inline int LiveChildrenNamed(const std::string& name)
{
    int live = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (comm) state ppid ...": comm may hold spaces, so read after its ')'.
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == getpid() &&
            state != 'Z' && line.compare(open + 1, close - open - 1, name) == 0)
            ++live;
    }
    return live;
}

} // namespace tev::test
