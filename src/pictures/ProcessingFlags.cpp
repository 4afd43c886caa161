/*
 * Holds the process-wide video flag word and answers tests of the debug flags.
 */
#include "pictures/ProcessingFlags.h"

#include "core/Logger.h"
#include "core/ServiceCall.h"
#include "listeners/VideoServices.h"
#include "listeners/TvRecorderServices.h"

std::atomic<uint32_t>& VideoProcessingFlags()
{
    static std::atomic<uint32_t> flags{0};
    return flags;
}

void SwitchVideoProcessingGpuCpu(int decodeOnGpu, int processOnGpu)
{
    if (decodeOnGpu || processOnGpu)
        TracePrintf("SwitchVideoProcessingGpuCpu: no graphics card processing here, video stays on the CPU\n");
}

bool IsDebugFlagSet(uint32_t bits)
{
    if (GetTvRecorderServices().IsRecorderMode())
        return false;
    const uint32_t word = GetVideoServices().ThreadedArrangerHandlingFlags();
    if (bits & 0xF) {
        // Bits 0x4 need 0x5, so a word of 0x4 alone fails. One low bit makes all bits required:
        // 0x14 needs 0x15.
        const uint32_t needed = bits | 1u;
        return (word & needed) == needed;
    }
    return (word & bits) != 0;
}
