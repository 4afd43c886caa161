/*
 * Interleaved float blocks pass through one Process method per effect, which either scales them in
 * place or only measures them. The constructors register the parameters under the ids that the
 * other methods read back. IsActive reports the gain effects inactive only at their exact neutral
 * settings.
 */
#include "audiofx/Volume.h"

#include <algorithm>
#include <cmath>

CVolume::CVolume(const AFXPlaySpec* playSpec, float left, float right) : CSampleEffect(192, playSpec)
{
    AddParameter(0, "Left", 0.0f, 4.0f, left);
    AddParameter(1, "Right", 0.0f, 4.0f, right);
}

// The right gain counts for mono audio too, although Process then applies only the left one.
bool CVolume::IsActive(uint32_t) { return Param(0) != 1.0f || Param(1) != 1.0f; }

void CVolume::Process(float* s, int32_t frames, int channels)
{
    // The table has two entries, so channels must be 1 or 2.
    const float g[2] = {Param(0), channels == 2 ? Param(1) : Param(0)};
    for (int32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] *= g[c];
}

CObjectVolume::CObjectVolume(const AFXPlaySpec* playSpec) : CSampleEffect(191, playSpec)
{
    AddParameter(0, "Volume", 0.0f, 4.0f, 1.0f);
    AddParameter(1, "Pan", -1.0f, 1.0f, 0.0f);
}

bool CObjectVolume::IsActive(uint32_t) { return Param(0) != 1.0f || Param(1) != 0.0f; }

void CObjectVolume::Process(float* s, int32_t frames, int channels)
{
    // Pan attenuates the far side only, so the centre keeps unity gain.
    const float pan = Param(1);
    // With volume 2 and pan 0.25, left gets 2 * 0.75 = 1.5 and right keeps 2; pan -1 silences the
    // right.
    const float left = Param(0) * (pan > 0.0f ? 1.0f - pan : 1.0f);
    const float right = Param(0) * (pan < 0.0f ? 1.0f + pan : 1.0f);
    for (int32_t i = 0; i < frames; ++i) {
        if (channels == 2) {
            s[2 * i] *= left;
            s[2 * i + 1] *= right;
        } else {
            // Mono ignores the pan.
            s[i] *= Param(0);
        }
    }
}

CAnalyzer::CAnalyzer(const AFXPlaySpec* playSpec) : CSampleEffect(190, playSpec)
{
    AddParameter(kPeakLeft, "Peak left", 0.0f, 8.0f, 0.0f, AFX_PARAM_NOT_SAVED);
    AddParameter(kPeakRight, "Peak right", 0.0f, 8.0f, 0.0f, AFX_PARAM_NOT_SAVED);
    AddParameter(kRmsLeft, "RMS left", 0.0f, 8.0f, 0.0f, AFX_PARAM_NOT_SAVED);
    AddParameter(kRmsRight, "RMS right", 0.0f, 8.0f, 0.0f, AFX_PARAM_NOT_SAVED);
}

void CAnalyzer::Process(float* s, int32_t frames, int channels)
{
    float peak[2] = {0, 0};
    double square[2] = {0, 0};
    for (int32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const float v = s[i * channels + c];
            peak[c] = std::max(peak[c], std::fabs(v));
            square[c] += static_cast<double>(v) * v;
        }
    // Mono fills both sides, so the right meters follow the left.
    if (channels == 1) {
        peak[1] = peak[0];
        square[1] = square[0];
    }
    for (int c = 0; c < 2; ++c) {
        // Results go straight into the parameter table, so registration order must match the ids.
        // The clamp repeats the registered maximum of 8. Samples 1, 0, 0, 0 give peak 1 and RMS
        // 0.5.
        parameters_[static_cast<size_t>(kPeakLeft + c)].value = std::min(peak[c], 8.0f);
        parameters_[static_cast<size_t>(kRmsLeft + c)].value = std::min(
            static_cast<float>(std::sqrt(square[c] / frames)), 8.0f);
    }
}
