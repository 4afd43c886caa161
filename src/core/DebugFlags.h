// The program's debug flag word: switches for diagnostics that change what
// the program produces, off unless a developer turns them on.
#pragma once

#include <atomic>
#include <cstdint>

constexpr uint32_t DEBUG_FRAME_STAMPS = 0x100; // recorded frames carry a text stamp

inline std::atomic<uint32_t>& ProgramDebugFlags()
{
    static std::atomic<uint32_t> flags{0};
    return flags;
}
