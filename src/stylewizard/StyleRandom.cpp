#include "stylewizard/StyleRandom.h"

namespace {

uint32_t& State()
{
    static uint32_t state = 1;
    return state;
}

} // namespace

void SeedStyleRandom(uint32_t seed) { State() = seed; }

int32_t StyleRandom()
{
    // A 32-bit LCG; the upper bits are the better ones.
    State() = State() * 214013u + 2531011u;
    return static_cast<int32_t>((State() >> 16) & STYLE_RAND_MAX);
}

int32_t StyleRandomBelow(int32_t n) { return n > 0 ? StyleRandom() % n : 0; }
