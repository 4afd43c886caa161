/*
 * Runs one FFT frame through denoising, dehissing and filtering, between an optional forward and
 * inverse transform. ProcessNoiseFrame settles strength and smoothing, reshapes the noise print
 * where asked, and hands the same spectrum buffer first to Denoise and then to DehissAndFilter,
 * which works on what the denoiser left. Denoise builds a gain per bin, repairs and smooths the
 * gains in a fixed order and multiplies them in last. Smoothing settings live in the engine's
 * CallInfo, and the time smoothing keeps its state in a buffer of the caller, so frames must come
 * in signal order.
 */
#include "restoration/NoiseFrame.h"

#include "dsp/RealFft.h"
#include "restoration/DspParameterSet.h"
#include "restoration/SpectralKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The limit depends on the FFT length: threshold -65 and width 1 give -64 for 4096 and -79 for
// 2048, and other lengths pass -1000. The kernel reads the copy in scratch and writes gain.
void CloseGainHoles(const CFFTMBFX& e, float* gain, float* scratch, const float* reference, int32_t N)
{
    std::copy_n(gain, N / 2, scratch);
    const CallInfo& c = *e.m_pCallInfo;
    int32_t limit = -1000;
    if (N == 4096)
        limit = c.m_nThresholdDb + c.m_nSmoothWidth;
    else if (N == 2048)
        limit = c.m_nThresholdDb + c.m_nSmoothWidth - 15;
    CloseIsolatedGainBins(scratch, gain, N, limit, reference);
}

void SmoothGainBlocks(const CFFTMBFX& e, float* gain, float* scratch, int32_t N)
{
    std::copy_n(gain, N / 2 + 1, scratch);
    // Width 4 passes 3; the clamp keeps a width of 0 from passing -1.
    SmoothBinsByBlocks(scratch, gain, N, std::max(0, e.m_pCallInfo->m_nSmoothWidth - 1));
}

void SmoothCurve(const CFFTMBFX& e, float* gain, float* scratch, int32_t N)
{
    // The two pointers may be the same buffer; the copy is then left out.
    if (gain != scratch)
        std::copy_n(gain, N / 2 + 1, scratch);
    SmoothBinsByDisjointBlocks(scratch, gain, N, e.m_pCallInfo->m_nSmoothWidth);
}

// state must be the same buffer from one frame to the next. Denoise seeds it before the first use.
void SmoothGainsTime(const CFFTMBFX& e, float* gain, float* scratch, float* state, int32_t N)
{
    std::copy_n(gain, N / 2, scratch);
    SmoothGainsOverTime(scratch, gain, N, state, e.m_pCallInfo->m_nDenoiseCtrl1, e.m_pCallInfo->m_nDenoiseCtrl2);
}

namespace {

constexpr int32_t kMaxBins = kMaxEngineFFTLength;

// Exact zeros would make a magnitude of 0 and a gain without meaning. Every
// value is stored, so that the loop has no branch and vectorises.
void LiftZeros(float* spectrum, int32_t n)
{
    for (int32_t i = 0; i < 2 * n; ++i)
        spectrum[i] = spectrum[i] == 0 ? 0.0001f : spectrum[i];
}

// Leaves squares in magnitude: Denoise takes the roots afterwards, DehissBins takes them bin by
// bin.
void Power(const float* spectrum, float* magnitude, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        magnitude[i] = spectrum[2 * i] * spectrum[2 * i] + spectrum[2 * i + 1] * spectrum[2 * i + 1];
}

// Camcorder noise: the reference keeps its peaks (doubled) and drops the
// broad floor to 5 %.
void ShapeCamcorderReference(const float* reference, float* adjusted, int32_t n)
{
    bool peak[kMaxBins] = {};
    int32_t count = 0;
    double sum = 0;
    // With n of at least 15 the first candidate, 12, still has two bins above it.
    if (n >= 15)
        for (int32_t k = 12; k <= n - 3; ++k) {
            const float v = reference[k];
            if (v > 1.25f * reference[k - 2] && v > 1.25f * reference[k + 2] && v > 1.01f * reference[k - 1] &&
                v > 1.01f * reference[k + 1]) {
                peak[k] = true;
                ++count;
                sum += v;
            }
        }
    const double mean = count ? sum / count : 0;
    // adjusted arrives as a copy of reference, so a bin that is no peak but reaches twice the mean
    // peak height keeps its value. Peaks of 100 and 300 have mean 200: every bin below 400 drops
    // to 5 %, then the peaks are written as 200 and 600. The peak write must therefore come
    // second.
    for (int32_t i = 0; i < n; ++i) {
        if (count == 0 || reference[i] < 2 * mean)
            adjusted[i] = 0.05f * reference[i];
        if (peak[i])
            adjusted[i] = 2 * reference[i];
    }
}

enum GainMix { kInverseGain, kFullGain, kMixedGain };

// Scales each bin by its gain: by 1 - gain for the inverse (what was
// removed), plainly at full mix, else blended with the dry bins.
void ApplyGains(float* __restrict bins, const float* __restrict dryBins, const float* __restrict gain, int32_t n,
                GainMix how, float wet, float dry)
{
    switch (how) {
    case kInverseGain:
        for (int32_t i = 0; i < 2 * n; ++i)
            bins[i] *= 1 - gain[i / 2];
        break;
    case kFullGain:
        for (int32_t i = 0; i < 2 * n; ++i)
            bins[i] *= gain[i / 2];
        break;
    // Mix 20 gives dry 0.1 and wet 0.9, so a gain of 0.5 scales a bin that was not cut by 0.45 +
    // 0.1 = 0.55.
    case kMixedGain:
        for (int32_t i = 0; i < 2 * n; ++i)
            bins[i] = gain[i / 2] * bins[i] * wet + dry * dryBins[i];
        break;
    }
}

void Denoise(CFFTMBFX& e, const NoiseFrame& f, float a, const float* reference)
{
    CDspParameterSet& set = *e.m_pParamSet;
    CallInfo& c = *e.m_pCallInfo;
    const int32_t n = f.N / 2;
    float* bins = f.spectrum;
    LiftZeros(bins, n);
    Power(bins, f.magnitude, n);
    SqrtInPlace({f.magnitude, static_cast<size_t>(n)});
    const auto inverse = static_cast<int32_t>(set.GetDenoiserParam("inversflag"));
    // Branch-free, on unaliased pointers, so that the loop vectorises.
    float* __restrict spectrum = bins;
    float* __restrict drySpectrum = f.drySpectrum;
    float* __restrict magnitude = f.magnitude;
    float* __restrict subtracted = f.subtracted;
    float* __restrict gain = f.gain;
    const float* __restrict noise = reference;
    // For the inverse a cut bin must keep its value, since 1 - 0 passes it whole as part of what
    // was removed.
    const bool cutBins = inverse != 1;
    for (int32_t i = 0; i < n; ++i) {
        const float re = spectrum[2 * i], im = spectrum[2 * i + 1];
        drySpectrum[2 * i] = re;
        drySpectrum[2 * i + 1] = im;
        // LiftZeros catches exact zeros only; a value such as 1e-30 still squares to 0 in float.
        const float m = magnitude[i] == 0 ? 1e-12f : magnitude[i];
        // Magnitude 100, factor 0.4 and noise 150 leave 40, a gain of 0.4. Noise of 250 leaves
        // nothing and the bin is cut.
        const float rest = m - a * noise[i];
        const float r = rest / m;
        // Written as a negation so that a ratio that is not a number is cut too.
        const bool cut = !(r > 0);
        subtracted[i] = cut ? 0.0f : rest;
        magnitude[i] = cut ? 0.01f : m;
        gain[i] = cut ? 0.0f : r;
        spectrum[2 * i] = cut && cutBins ? 0.01f : re;
        spectrum[2 * i + 1] = cut && cutBins ? 0.01f : im;
    }
    if (set.GetDenoiserParamById(34) > 0) {
        const float threshold = 0.002f;
        BuildHarmonicMask(f.magnitude, n, f.gain, n, &threshold, 44100);
    }
    if (c.m_nSmoothWidth > 0)
        CloseGainHoles(e, f.gain, f.scratch, f.subtracted, f.N);
    if (c.m_nDenoiseCtrl1 > 0 || c.m_nDenoiseCtrl2 > 0) {
        if (const EngineArray& kept = e.m_pNBQArrays->arrays[kKeptMagnitude])
            std::copy_n(f.magnitude, std::min(n, kept.count), kept.data);
        // The first frame seeds the state with its own gains, so the smoothing does not start from
        // whatever the buffer held.
        if (c.firstCall == 1) {
            std::copy_n(f.gain, n, f.gainState);
            c.firstCall = 0;
        }
        SmoothGainsTime(e, f.gain, f.scratch, f.gainState, f.N);
    }
    // Comes after the time smoothing, so the block averages change this frame's gains and not the
    // state already handled.
    if (c.m_nSmoothWidth > 1)
        SmoothGainBlocks(e, f.gain, f.scratch, f.N);
    const float mix = set.GetDenoiserParam("mix");
    const auto dry = static_cast<float>(std::pow(10.0, -0.05 * mix));
    const float wet = 1 - dry;
    // Set after all smoothing, which could otherwise spread neighbouring gains into these bins. At
    // 44100 Hz and N 2048 bins lie 21.5 Hz apart, so bin 2 is near 43 Hz.
    if (set.GetDenoiserParam("SubBassFilterFlag") == 1) {
        f.gain[0] = f.gain[1] = f.gain[2] = 0.00001f;
        f.gain[3] *= 0.5f;
    }
    // A mix of 40 would still blend in 1 % of the dry signal, so exactly 40 takes the plain
    // product.
    ApplyGains(bins, f.drySpectrum, f.gain, n,
               inverse == 1 ? kInverseGain
               : mix == 40  ? kFullGain
                            : kMixedGain,
               wet, dry);
}

// What the dehisser's pass over the bins reads.
struct HissPass {
    float* spectrum;
    const float* power;
    const float* levels; // the adaptive floor per bin, or null for the constant level
    float level;
    const float* curve; // the FFT filter's curve to apply with it, or null
    bool inverse;       // keep what would be removed
    float wet, dry;
};

// Each bin's gain from its level under the magnitude, blended with the dry
// signal or inverted, times the filter curve. One loop per kind of pass,
// on unaliased pointers, so that each vectorises.
template <bool Adaptive, bool Curve>
void DehissBins(const HissPass& p, int32_t n)
{
    float* __restrict spectrum = p.spectrum;
    const float* __restrict power = p.power;
    const float* __restrict levels = p.levels;
    const float* __restrict curve = p.curve;
    for (int32_t i = 0; i < n; ++i) {
        const float lv = Adaptive ? levels[i] : p.level;
        // The argument order matters: std::max(0, x) returns 0 when x is not a number. Level 2
        // under magnitude 8 gives g = 0.75, which with dry 0.1 makes a factor of 0.775, or 0.25
        // inverted.
        const float g = std::max(0.0f, 1 - lv / std::sqrt(power[i]));
        const float hiss = p.inverse ? 1 - g : p.dry + p.wet * g;
        const float factor = Curve ? curve[i] * hiss : hiss;
        spectrum[2 * i] *= factor;
        spectrum[2 * i + 1] *= factor;
    }
}

void Dehiss(const HissPass& p, int32_t n)
{
    if (p.levels)
        p.curve ? DehissBins<true, true>(p, n) : DehissBins<true, false>(p, n);
    else
        p.curve ? DehissBins<false, true>(p, n) : DehissBins<false, false>(p, n);
}

void DehissAndFilter(CFFTMBFX& e, const NoiseFrame& f)
{
    CDspParameterSet& set = *e.m_pParamSet;
    const int32_t n = f.N / 2;
    // An ampfaktor of 0 gives level 0, and 50 gives (10 - 1) * 0.7 = 6.3.
    const auto level = static_cast<float>((std::pow(10.0, 0.02 * set.GetDehisserParam("ampfaktor")) - 1) * 0.7);
    const auto dry = static_cast<float>(std::pow(10.0, -0.05 * set.GetDehisserParam("mix")));
    const float wet = 1 - dry;
    const float* curve = set.GetFilterBufferById(10, e.m_pSpectrum->fftLength);
    const bool adaptive = set.GetDehisserParamById(33) != 0;
    if (set.GetDehisserParamById(33) == 1)
        set.SetDehisserParamById(38, e.m_pRunState->outputValue, false);
    LiftZeros(f.spectrum, n);
    // Overwrites the denoiser's magnitudes with powers of the bins it left. Magnitudes wanted
    // later must be copied before this point, as Denoise does for kKeptMagnitude.
    Power(f.spectrum, f.magnitude, n);
    const bool hissOff = set.GetDehisserParamById(6) > 0.5f;
    const bool filterOff = set.GetFilterParamById(14) > 0.5f;
    if (hissOff && filterOff)
        return;
    const bool dehiss = set.GetDehisserParam("bypflag") == 0;
    // A filter without a curve has nothing to multiply by.
    const bool filter = set.GetFilterParamById(14) == 0 && curve;
    const auto inverse = static_cast<int32_t>(set.GetDehisserParam("inversflag"));
    if (inverse != 0 && inverse != 1)
        return;
    const float* minimum = e.m_pSpectrum->minSpektrum.data;
    // Dehiss chooses by the pointers, so adaptive mode with a null minimum spectrum runs on the
    // constant level.
    if (dehiss)
        Dehiss({f.spectrum, f.magnitude, adaptive ? minimum : nullptr, level, filter ? curve : nullptr, inverse == 1,
                wet, dry},
               n);
    else if (filter && inverse == 0)
        for (int32_t i = 0; i < n; ++i) {
            f.spectrum[2 * i] *= curve[i];
            f.spectrum[2 * i + 1] *= curve[i];
        }
}

} // namespace

void ProcessNoiseFrame(CFFTMBFX& e, const NoiseFrame& f)
{
    const int mode = f.transformMode >= 0 && f.transformMode <= 3 ? f.transformMode : kForwardAndInverse;
    const auto room = static_cast<size_t>(f.N) + 2;
    if (mode == kForwardAndInverse || mode == kForwardOnly)
        RealFftInPlace({f.spectrum, room}, f.N);
    e.m_pAnaParams->m_bProcessed = 1;
    CDspParameterSet& set = *e.m_pParamSet;
    CallInfo& c = *e.m_pCallInfo;
    const int32_t n = f.N / 2;
    // The factor doubles every 20 steps: 0 gives 0.4, 20 gives 0.8 and 40 gives 1.6.
    auto a = static_cast<float>(0.4 * std::pow(2.0, 0.05 * set.GetDenoiserParam("ampfaktor")));
    const auto camcorder = static_cast<int32_t>(set.GetDenoiserParam("CamcorderNoiseFlag"));
    if (set.GetDenoiserParamById(33) == 1 && camcorder == 0) {
        a = e.m_pRunState->adaptiveFactor;
        set.SetDenoiserParamById(38, e.m_pRunState->outputValue, false);
    }
    // Left unset when there is no print; Denoise is then not called.
    float adjusted[kMaxBins];
    if (f.noiseReference)
        std::copy_n(f.noiseReference, n, adjusted);
    const float language = set.GetDenoiserParam("LanguageOptimizedFlag");
    // Written again on every frame. A flag other than 0 or 1 keeps the values set elsewhere, for
    // instance by ActivatePanel.
    if (language == 0) {
        c.m_nDenoiseCtrl1 = c.m_nDenoiseCtrl2 = 15;
        c.m_nSmoothWidth = 1;
    } else if (language == 1) {
        c.m_nDenoiseCtrl1 = c.m_nDenoiseCtrl2 = 40;
        c.m_nSmoothWidth = 4;
    }
    if (camcorder == 1 && f.noiseReference) {
        ShapeCamcorderReference(f.noiseReference, adjusted, n);
        a *= 0.9090909f;
    }
    if (set.GetDenoiserParam("bypflag") == 0 && f.noiseReference && f.drySpectrum)
        Denoise(e, f, a, adjusted);
    // Runs even when the denoiser is bypassed or has no print.
    DehissAndFilter(e, f);
    if (mode == kForwardAndInverse || mode == kInverseOnly)
        InverseRealFftInPlace({f.spectrum, room}, f.N);
}
