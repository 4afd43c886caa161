#include "music/EmotionRandom.h"

#include <ctime>

namespace {

bool g_seeded = false;
uint32_t g_state = 1;

} // namespace

void SeedEmotionRandom(uint32_t seed)
{
    g_state = seed;
    g_seeded = true;
}

int32_t EmotionRandom()
{
    if (!g_seeded)
        SeedEmotionRandom(static_cast<uint32_t>(std::time(nullptr)));
    // The run-time library's generator; its upper bits are the better ones.
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int32_t>((g_state >> 16) & 0x7FFF);
}
