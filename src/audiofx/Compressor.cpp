#include "audiofx/Compressor.h"

#include <algorithm>
#include <cmath>

CCompressor::CCompressor(const AFXPlaySpec* playSpec, int32_t type) : CSampleEffect(type, playSpec)
{
    AddParameter(kThreshold, "Threshold", -60.0f, 0.0f, 0.0f);
    AddParameter(kRatio, "Ratio", 1.0f, 20.0f, 1.0f);
    AddParameter(kAttack, "Attack", 0.01f, 200.0f, 5.0f);
    AddParameter(kRelease, "Release", 1.0f, 2000.0f, 100.0f);
    AddParameter(kMakeup, "Makeup", 0.0f, 24.0f, 0.0f);
    // clang-format off
    AddPreset(0, "no compressor", {0.0f, 1.0f, 5.0f, 100.0f, 0.0f});
    AddPreset(0, "normal",        {-20.0f, 4.0f, 5.0f, 150.0f, 6.0f});
    AddPreset(0, "hard",          {-30.0f, 10.0f, 1.0f, 100.0f, 12.0f});
    AddPreset(0, "soft",          {-15.0f, 2.0f, 10.0f, 200.0f, 3.0f});
    AddPreset(0, "leveler",       {-25.0f, 3.0f, 50.0f, 1000.0f, 8.0f});
    // clang-format on
}

bool CCompressor::IsActive(uint32_t) { return Param(kRatio) != 1.0f || Param(kMakeup) != 0.0f; }

namespace {

// The static curve with the settings read once.
float CurveDb(float inputDb, float threshold, float ratio, float makeup)
{
    const float over = inputDb - threshold;
    const float out = over > 0.0f ? threshold + over / ratio : inputDb;
    return out + makeup;
}

} // namespace

float CCompressor::StaticOutputDb(float inputDb) const
{
    return CurveDb(inputDb, Param(kThreshold), Param(kRatio), Param(kMakeup));
}

void CCompressor::UpdateSettings()
{
    const auto rate = static_cast<float>(std::max(1, sampleRate_));
    attack_ = std::exp(-1.0f / (0.001f * Param(kAttack) * rate));
    release_ = std::exp(-1.0f / (0.001f * Param(kRelease) * rate));
    attackBlock_ = std::pow(attack_, 16.0f);
    releaseBlock_ = std::pow(release_, 16.0f);
}

namespace {

constexpr int32_t kStep = 16;  // frames per gain step
constexpr int kSideBySide = 8; // steps whose ramps run together

// The largest magnitude in each of `steps` consecutive runs of values, the
// runs `values` long except the last. A maximum does not depend on the
// order of its values, so eight independent running maxima share each
// run.
void StepPeaks(const float* v, int steps, int32_t values, int32_t lastValues, float* peaks)
{
    for (int j = 0; j < steps; ++j, v += values) {
        const int32_t n = j + 1 == steps ? lastValues : values;
        float lane[8] = {};
        int32_t i = 0;
        for (; i + 8 <= n; i += 8)
            for (int l = 0; l < 8; ++l)
                lane[l] = std::max(lane[l], std::fabs(v[i + l]));
        float peak = 0.0f;
        for (float m : lane)
            peak = std::max(peak, m);
        for (; i < n; ++i)
            peak = std::max(peak, std::fabs(v[i]));
        peaks[j] = peak;
    }
}

// Ramps the gains of `steps` consecutive steps of `frames` frames each: a
// step's gain grows by its delta every frame. Each ramp is a recursion in
// time; the steps' ramps are independent of one another, so they advance
// side by side.
template <int Channels, int Steps>
void Ramp(float* block, int32_t frames, const float* start, const float* delta)
{
    float gain[Steps];
    std::copy(start, start + Steps, gain);
    for (int32_t i = 0; i < frames; ++i)
        for (int j = 0; j < Steps; ++j) {
            gain[j] += delta[j];
            for (int c = 0; c < Channels; ++c)
                block[(j * kStep + i) * Channels + c] *= gain[j];
        }
}

} // namespace

// The detector follows the peak level; the gain is computed from it every
// kStep frames and ramps linearly in between. A step's peak comes from its
// frames before any gain applies to them, so several steps go through each
// stage together: their peaks and levels, then the detector (the only
// recursion), their gains, and last their ramps side by side. The channel
// count is a constant of each instance so the inner loops unroll.
template <int Channels>
void CCompressor::Run(float* s, int32_t frames)
{
    const float threshold = Param(kThreshold), ratio = Param(kRatio), makeup = Param(kMakeup);
    for (int32_t first = 0; first < frames; first += kStep * kSideBySide) {
        const int steps = static_cast<int>(std::min<int32_t>(kSideBySide, (frames - first + kStep - 1) / kStep));
        const int32_t last = std::min(kStep, frames - first - (steps - 1) * kStep); // the last step can be short
        float* block = s + static_cast<ptrdiff_t>(first) * Channels;
        // Each step's peak, then its level in dB, then the detector's value.
        float envelope[kSideBySide], start[kSideBySide], delta[kSideBySide];
        StepPeaks(block, steps, kStep * Channels, last * Channels, envelope);
        for (int j = 0; j < steps; ++j)
            envelope[j] = envelope[j] > 1e-6f ? 20.0f * std::log10(envelope[j]) : -120.0f;
        float detector = envelopeDb_;
        for (int j = 0; j < steps; ++j) {
            const float levelDb = envelope[j];
            const float k = levelDb > detector ? attackBlock_ : releaseBlock_;
            detector = levelDb + k * (detector - levelDb);
            envelope[j] = detector;
        }
        envelopeDb_ = detector;
        for (int j = 0; j < steps; ++j) {
            const float target = DbToGain(CurveDb(envelope[j], threshold, ratio, makeup) - envelope[j]);
            start[j] = gain_;
            delta[j] = (target - gain_) / static_cast<float>(j + 1 == steps ? last : kStep);
            gain_ = target;
        }
        if (steps == kSideBySide && last == kStep) {
            Ramp<Channels, kSideBySide>(block, kStep, start, delta);
            continue;
        }
        for (int j = 0; j < steps; ++j)
            Ramp<Channels, 1>(block + j * kStep * Channels, j + 1 == steps ? last : kStep, start + j, delta + j);
    }
}

void CCompressor::Process(float* s, int32_t frames, int channels)
{
    if (attack_ == 0.0f)
        UpdateSettings();
    if (channels == 2)
        Run<2>(s, frames);
    else if (channels == 1)
        Run<1>(s, frames);
}
