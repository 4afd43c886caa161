// The gater's settings and its 16-bit pass: the sound is cut into N equal
// steps (16 to 128), each step plays a chosen slice of the unprocessed
// sound at its column's level, or through its column's band-pass filter.
// Step i takes the settings of column i mod 16.
#pragma once

#include <cstdint>

struct SampleInfo;

constexpr int kGaterColumns = 16;
constexpr int kGaterMaxSteps = 128;
constexpr int32_t kGaterFullFader = 200;
// Positions of a step's fade-in, frames of its fade-out.
constexpr int kGaterFadeLength = 100;

struct GaterSettings {
    int32_t steps = 16;
    bool filterMode = false;
    int32_t fader[kGaterColumns];     // 0..200
    int32_t slice[kGaterColumns];     // 0..15
    int32_t level[kGaterColumns];     // percent
    int32_t frequency[kGaterColumns]; // Hz, 16-bit
    int32_t bandwidth[kGaterColumns];
};

// Step starts and ends in interleaved positions.
struct GaterSteps {
    double length = 0.0;
    int64_t start[kGaterMaxSteps] = {};
    int64_t end[kGaterMaxSteps] = {};
    int32_t current = 0;
};

// The slice step `step` plays: its column's slice in the step's group of 16.
int32_t GaterStepSlice(const GaterSettings& settings, int32_t step);
// 16 steps, every fader at 100, slice k in column k; the mode stays.
void ResetGaterSettings(GaterSettings& settings);
// The fader of a column, and the level or filter it gives in the mode.
void SetGaterFader(GaterSettings& settings, int column, int32_t fader);
// Every column's level or filter from its fader (after a mode change).
void UpdateGaterColumns(GaterSettings& settings);

// The random draws of the levels and slices: 15 bits a draw, from a seed
// the dialog takes from the clock and tests set.
void SetGaterRandomSeed(uint32_t seed);
void RandomGaterLevels(GaterSettings& settings);
void RandomGaterSlices(GaterSettings& settings);

// Steps of range [start, end) (interleaved positions) for `channels`: the
// left channel's (even) positions or the right one's (odd).
void ComputeGaterSteps(GaterSteps& steps, const GaterSettings& settings, int64_t start, int64_t end, int channels,
                       bool even);
// The current step becomes the first that holds the position.
void FindGaterStep(GaterSteps& steps, const GaterSettings& settings, int64_t position);

// One channel of `frames` interleaved 16-bit frames: the steps of the
// source written one after the other into the target.
void GaterPass16(const GaterSettings& settings, const int16_t* source, int16_t* target, int64_t frames, int channels,
                 int channel, int32_t sampleRate);

// The program's gater: kept between openings of the dialog; `opened` says
// whether the first opening has set it up.
struct ProgramGater {
    GaterSettings settings;
    bool opened = false;
};
ProgramGater& GetProgramGater();

// Frames [start, end) of the 16-bit sample gated from the unchanged copy
// `source`, each channel in its own pass; false for other sample widths or
// when the data cannot be read or written.
bool ApplyGater16(SampleInfo* sample, SampleInfo* source, int64_t start, int64_t end, const GaterSettings& settings,
                  int32_t sampleRate);

// Frames [start, end) of the 8-bit sample gated in place, both channels in
// one pass and without slices: N equal parts, each at its column's level
// (gliding into the next over its last 20 values) or filtered through its
// column's band.
bool ApplyGater8(SampleInfo* sample, int64_t start, int64_t end, const GaterSettings& settings, int32_t sampleRate);

// What the block command hands over: the unchanged copy of the sound and
// the frames to gate.
struct GaterJob {
    SampleInfo* source = nullptr;
    int64_t start = 0;
    int64_t end = 0;
    int32_t sampleRate = 44100;
};
// The sample gated with the program's settings, as its bytes per value
// ask; a sample without data is left alone.
bool ApplyGater(SampleInfo* sample, const GaterJob& job);
