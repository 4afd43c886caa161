/*
 * Finds which beat of a bar comes first and writes a click into audio. ClickTones computes both
 * sines once, and WriteClick reads a tone at an index that the caller keeps from block to block;
 * BarShiftOf holds no state.
 */
#include "tempo/BeatOutput.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kHighStep = 0.14247586223131323; // 1000 Hz at 44100 Hz
constexpr double kLowStep = 0.07123793111565661;  // 500 Hz
constexpr int32_t kNoShift = -999;
constexpr int32_t kShiftOfBeat[] = {0, 3, 2, 1};

} // namespace

ClickTones::ClickTones()
{
    for (int32_t i = 0; i < kLength; ++i) {
        high[static_cast<size_t>(i)] = static_cast<float>(std::sin(i * kHighStep));
        low[static_cast<size_t>(i)] = static_cast<float>(std::sin(i * kLowStep));
    }
}

int32_t BarShiftOf(int32_t reference, int32_t barBeat, int32_t period)
{
    if (period <= 0)
        return kNoShift;
    const int64_t bar = 4LL * period;
    // Distance of each beat of the bar to the reference's bar grid.
    double d[4];
    for (int32_t k = 0; k < 4; ++k) {
        int64_t x = (static_cast<int64_t>(reference) - barBeat + k * static_cast<int64_t>(period)) % bar;
        // The remainder keeps the sign of the dividend, so a negative one is brought into the bar.
        if (x < 0)
            x += bar;
        d[k] = static_cast<double>(x > bar / 2 ? bar - x : x);
    }
    int32_t winner = -1;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t compared = k == 0 ? 1 : 0;
        // With period 10000, barBeat 0 and reference 10000 the distances are 10000, 20000, 10000
        // and 0, so beat 3 wins and the shift is 1. Two beats equally near rule each other out.
        bool clear = d[k] < 0.75 * d[compared];
        for (int32_t other = 0; other < 4; ++other)
            if (other != k && other != compared)
                clear = clear && d[k] < 0.9 * d[other];
        if (clear)
            winner = k;
    }
    return winner < 0 ? kNoShift : kShiftOfBeat[winner];
}

void WriteClick(float* block, int32_t frames, int channels, int32_t at,
                const std::array<float, ClickTones::kLength>& tone, float level, int32_t& toneIndex)
{
    for (int32_t i = 0; i < ClickTones::kLength && at + i < frames; ++i) {
        if (at + i >= 0)
            for (int c = 0; c < channels; ++c)
                block[static_cast<size_t>(at + i) * channels + c] = tone[static_cast<size_t>(toneIndex)] * level;
        // Advances for frames before the block too: with at -50 and an index of 0, frame 0 gets
        // tone sample 50.
        toneIndex = (toneIndex + 1) % ClickTones::kLength;
    }
}
