// The file descriptors this process holds open, for tests that readers and
// scanners close what they open.
#pragma once

#include <filesystem>
#include <iterator>

inline int OpenDescriptors()
{
    return static_cast<int>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{}));
}
