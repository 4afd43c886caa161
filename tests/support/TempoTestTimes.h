// The rate and the beat period of the tempo tests' material.
#pragma once

#include <cstdint>

constexpr int32_t kRate = 44100;
constexpr int32_t kPeriod = 22050; // 120 BPM at 44100 Hz
