// The random numbers of a style run: a generator of the run's own, seeded
// with the time when a run starts, so tests can seed it and replay a run.
#pragma once

#include <cstdint>

constexpr int32_t STYLE_RAND_MAX = 0x7FFF;

void SeedStyleRandom(uint32_t seed);
// The next number in 0..STYLE_RAND_MAX.
int32_t StyleRandom();
// StyleRandom() mod n; 0 for n <= 0.
int32_t StyleRandomBelow(int32_t n);
