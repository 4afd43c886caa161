// Copies of wave projects at another sample rate, named after the source
// with the rate ("take#44kHz.wav"), made once and then found again.
#pragma once

#include <cstdint>
#include <string>

struct ProjektInfo;

// "<name>#<rate / 1000, two digits>kHz<extension>" of a file name or path.
std::string ResampledFileName(const char* path, int32_t sampleRate);
// A new wave project beside the source (or in `folder`) holding its samples
// resampled to the rate, saved; null for a null project, when either rate
// is one no project runs at, when the copy would be too long for a sample
// position, or when it cannot be made.
ProjektInfo* CreateResampledCopy(ProjektInfo* project, int32_t sampleRate, const char* folder = nullptr);
// The project itself for a null project, a rate of 0 or below or its own
// rate; else the open copy of that rate or a new one (null when the result
// is not at the rate). With `closeOld` the source is closed when another
// project is answered.
ProjektInfo* GetResampledWaveProject(ProjektInfo* project, int32_t sampleRate, bool closeOld);
