/*
 * Changes the filter curve in place and keeps no unscaled copy. Parameter 9 records the gain
 * already in the curve and parameter 30 the contrast exponent already in it, so a call applies
 * only the step from those records to the present settings. The level step comes first because the
 * contrast step reads back the gain that it stored.
 */
#include "restoration/FilterLevel.h"

#include "restoration/DspParameterSet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kLevelId = 7, kLastGainId = 9, kContrastId = 1, kExponentId = 30;

// A negative level counts one dB more: -6 dB gives 10^(-7/20).
float LinearGain(float levelDb)
{
    return static_cast<float>(std::pow(10.0, (levelDb < 0 ? levelDb - 1 : levelDb) * 0.05));
}

void RebuildOutput(const float* input, const float* filter, float* output, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        output[i] = input[i] * filter[i];
}

} // namespace

float ContrastExponent(float q)
{
    // Both slopes meet at 20: a setting of 10 gives 0.05 + 0.475 = 0.525, and 30 gives 1.5.
    if (q < 20)
        return 0.05f + 0.0475f * q;
    if (q == 20)
        return 1.0f;
    return 1.0f + 0.05f * (q - 20);
}

void ApplyFilterLevel(CFFTMBFX& e, bool force)
{
    CDspParameterSet& set = *e.m_pParamSet;
    SpectrumState& spectrum = *e.m_pSpectrum;
    const int32_t N = e.m_pFFTParams->m_nFFTLen;
    const int32_t n = spectrum.fftLength / 2;
    float* filter = set.GetFilterBufferById(10, N);
    if (!e.m_pStatus->bFilterMode)
        return;
    const float* input = set.GetFilterBufferById(13, n);
    float* output = spectrum.workingCurve.data;
    float level = set.GetFilterParamById(kLevelId);
    e.m_pFFTParams->m_fLevelDb = level;
    spectrum.lastGain = set.GetFilterParamById(kLastGainId);
    // The limited value is written back, so a setting of 25 reads as 20 afterwards.
    if (level > 20 || level < -40) {
        level = std::clamp(level, -40.0f, 20.0f);
        set.SetFilterParamById(kLevelId, level, false);
        e.m_pFFTParams->m_fLevelDb = level;
    }
    const float gain = LinearGain(level);
    // A recorded gain of 0 counts as 1, which keeps the division below defined.
    const float last = spectrum.lastGain == 0 ? 1.0f : spectrum.lastGain;
    if (filter) {
        if (gain != last) {
            if (const float ratio = gain / last; ratio != 1)
                for (int32_t i = 0; i < N; ++i)
                    filter[i] *= ratio;
            spectrum.lastGain = gain;
            set.SetFilterParamById(kLastGainId, gain, false);
            if (input && output)
                RebuildOutput(input, filter, output, n);
        } else if (force && input && output) {
            RebuildOutput(input, filter, output, n);
        }
    }
    float applied = set.GetFilterParamById(kExponentId);
    // Written as a negation so that NaN also leaves before the division by the exponent.
    if (!(applied > 0.0001f))
        return;
    if (applied == 20)
        applied = 1;
    const float wanted = ContrastExponent(set.GetFilterParamById(kContrastId));
    if (wanted == applied || !filter || !input || !output)
        return;
    const float r = wanted / applied;
    if (r != 1 && r != 0) {
        // Raising the curve to r also raises the gain in it, which h undoes. With gain 2 and r =
        // 2, a value of 1 becomes 1 * 2 / 4 = 0.5.
        const float g = set.GetFilterParamById(kLastGainId);
        float h = 1;
        if (g > 0 && std::pow(g, r) != 0)
            h = LinearGain(set.GetFilterParamById(kLevelId)) / std::pow(g, r);
        for (int32_t i = 0; i < N; ++i) {
            filter[i] = std::pow(filter[i], r);
            if (h != 1)
                filter[i] *= h;
        }
    }
    // Without this record the next call would raise the curve again.
    set.SetFilterParamById(kExponentId, wanted, false);
    RebuildOutput(input, filter, output, n);
}
