// A render manager with only the two hardware queries: a renderer named
// after its vendor, 512 MB on the card and 96 MB of it in use.
#include "video/ThreeDManager.h"

#include <cstdio>

extern "C" {

__attribute__((visibility("default"))) int32_t getVideoHardwareInformation(void* record)
{
    auto* info = static_cast<VideoHardwareInformation*>(record);
    std::snprintf(info->description, sizeof info->description, "NVIDIA GeForce test renderer");
    info->totalMemory = 512ull << 20;
    return 0;
}

__attribute__((visibility("default"))) int32_t getUsedResources(void* record)
{
    static_cast<VideoUsedResources*>(record)->usedMemory = 96ull << 20;
    return 0;
}
}
