/*
 * Plays each channel through a ring of past samples, adding the delayed sample to the output and
 * feeding part of it back into the ring. Both rings share one write position and one delay.
 * Settings turn into a delay in frames, and the rings are allocated late, at the latest by
 * Process.
 */
#include "audiofx/EchoDelay.h"

#include <algorithm>
#include <cmath>

namespace {

struct EchoPreset {
    const char* name;
    float delayMs, feedback, mix;
};

// clang-format off
constexpr EchoPreset kPresets[CEchoDelay::kPresetCount] = {
    {"no echo",   250.0f, 0.3f, 0.0f},
    {"1/2 delay", 500.0f, 0.3f, 0.35f},
    {"1/4 delay", 250.0f, 0.3f, 0.35f},
    {"1/8 delay", 125.0f, 0.3f, 0.35f},
    {"normal",    300.0f, 0.4f, 0.4f},
    {"metallic",  12.0f,  0.8f, 0.5f},
    {"one delay", 350.0f, 0.0f, 0.5f},
    {"multi tap", 180.0f, 0.6f, 0.4f},
    {"Robotize",  8.0f,   0.85f, 0.6f},
    {"Medium",    400.0f, 0.45f, 0.4f},
    {"Long",      800.0f, 0.5f, 0.4f},
    {"very long", 1500.0f, 0.6f, 0.35f},
};
// clang-format on

} // namespace

CEchoDelay::CEchoDelay(const AFXPlaySpec* playSpec, int32_t type, int preset) : CSampleEffect(type, playSpec)
{
    AddParameter(kDelay, "Delay", 1.0f, 2000.0f, 250.0f);
    AddParameter(kFeedback, "Feedback", 0.0f, 0.95f, 0.3f);
    AddParameter(kMix, "Mix", 0.0f, 1.0f, 0.0f);
    AddParameter(kPreset, "Echo preset", 0.0f, static_cast<float>(kPresetCount - 1), 0.0f);
    for (int i = 0; i < kPresetCount; ++i) {
        const EchoPreset& p = kPresets[i];
        AddPreset(0, p.name, {p.delayMs, p.feedback, p.mix, static_cast<float>(i)});
    }
    (void)preset;
}

bool CEchoDelay::IsActive(uint32_t) { return Param(kMix) != 0.0f; }

int CEchoDelay::SetEffectOption(int option, void* value)
{
    if (!value)
        return -1;
    if (option != 1)
        return -10;
    const int n = *static_cast<int*>(value);
    if (n < 0 || n > 10)
        return -16;
    std::lock_guard lock(lock_);
    // Choosing the current preset again returns early, so values changed by hand since then stay.
    if (n == static_cast<int>(Param(kPreset)))
        return 0;
    const EchoPreset& p = kPresets[n];
    SetParameterValue(kDelay, p.delayMs);
    SetParameterValue(kFeedback, p.feedback);
    SetParameterValue(kMix, p.mix);
    SetParameterValue(kPreset, static_cast<float>(n));
    return 0;
}

void CEchoDelay::UpdateSettings()
{
    const int32_t rate = BoundedSampleRate();
    // 250 ms at 44100 Hz gives 11025 frames. The minimum of 1 matters: a delay of 0 would read the
    // write position itself, which still holds the oldest sample.
    delay_ = std::max<size_t>(1, static_cast<size_t>(std::lround(Param(kDelay) * 0.001 * rate)));
    // An echo kept silent (no mix, as most are) takes its two seconds of
    // lines only when it is turned up or first processed.
    if (IsActive(0) || !lines_[0].empty())
        SizeLines(rate);
}

void CEchoDelay::SizeLines(int32_t rate)
{
    // The one extra sample keeps the longest delay, 2000 ms or 88200 frames at 44100 Hz, below the
    // length of 88201.
    const size_t length = static_cast<size_t>(2.0 * rate) + 1;
    for (auto& line : lines_)
        if (line.size() != length)
            line.assign(length, 0.0f);
}

void CEchoDelay::ResetState()
{
    for (auto& line : lines_)
        std::fill(line.begin(), line.end(), 0.0f);
    at_ = 0;
}

void CEchoDelay::Process(float* s, int32_t frames, int channels)
{
    if (lines_[0].empty()) {
        UpdateSettings();
        SizeLines(BoundedSampleRate());
    }
    const float feedback = Param(kFeedback), mix = Param(kMix);
    const size_t length = lines_[0].size();
    for (int32_t i = 0; i < frames; ++i) {
        // Adding the length first keeps the unsigned subtraction from wrapping: position 0 with a
        // delay of 11025 reads index 77176 of 88201.
        const size_t from = (at_ + length - delay_) % length;
        for (int c = 0; c < channels; ++c) {
            float& x = s[i * channels + c];
            // The read comes before the write, so the stored sample holds the input plus the faded
            // echo.
            const float echo = lines_[c][from];
            lines_[c][at_] = x + echo * feedback;
            x += echo * mix;
        }
        at_ = (at_ + 1) % length;
    }
}
