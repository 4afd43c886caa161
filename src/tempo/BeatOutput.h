// Beat output: which beat of a bar comes first, and the metronome click
// that live analysis writes into the played audio at every beat.
#pragma once

#include <array>
#include <cstdint>

struct ClickTones {
    static constexpr int32_t kLength = 250;

    // A 1000 Hz and a 500 Hz sine at 44100 Hz.
    ClickTones();

    std::array<float, kLength> high{};
    std::array<float, kLength> low{};
};

// The bar shift a reference position gives a beat grid: the beat (0..3)
// of the bar starting at `barBeat` that lies clearly nearest to the
// reference's bar grid, as the shift 0, 3, 2 or 1; -999 when no beat is.
int32_t BarShiftOf(int32_t reference, int32_t barBeat, int32_t period);

// Overwrites the click-length samples from frame `at` of a block of
// `frames` frames with the tone at `level`, never beyond the block; the
// tone index runs on across blocks and wraps at the click's length.
void WriteClick(float* block, int32_t frames, int channels, int32_t at,
                const std::array<float, ClickTones::kLength>& tone, float level, int32_t& toneIndex);
