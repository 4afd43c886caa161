// The program's debug flag word: switches for diagnostics that change what
// the program produces, off unless a developer turns them on.
#pragma once

#include <atomic>
#include <cstdint>

constexpr uint32_t DEBUG_FRAME_STAMPS = 0x100; // recorded frames carry a text stamp
constexpr uint32_t DEBUG_GRAPH_DUMPS = 0x200;  // capture graphs are described in the user's log folder

inline std::atomic<uint32_t>& ProgramDebugFlags()
{
    static std::atomic<uint32_t> flags{0};
    return flags;
}
