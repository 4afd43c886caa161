#include "explorer/library/ProgramPath.h"

#include <unistd.h>

#include <cstdlib>

namespace {
constexpr size_t kLongestPath = 259;
}

std::string ProgramPathOrTemporaryFolder(const std::string& read)
{
    if (!read.empty() && read.size() <= kLongestPath)
        return read;
    const char* variable = getenv("TMPDIR");
    std::string folder = variable && *variable == '/' ? variable : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder.size() <= kLongestPath ? folder : std::string();
}

std::string ReadProgramPath()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    return length > 0 && length < static_cast<ssize_t>(sizeof buffer) ? std::string(buffer, static_cast<size_t>(length))
                                                                      : std::string();
}

std::string GetProgramModulePath() { return ProgramPathOrTemporaryFolder(ReadProgramPath()); }
