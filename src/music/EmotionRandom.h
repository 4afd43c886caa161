// The one source of the emotion generator's random choices: the run-time
// library's 15-bit generator, seeded with the time on first use unless a
// seed was given (tests fix it).
#pragma once

#include <cstdint>

void SeedEmotionRandom(uint32_t seed);
// 0..32767.
int32_t EmotionRandom();
