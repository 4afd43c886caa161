/*
 * Turns gains, frequencies and modes into second-order filter sections and runs sound through
 * them. In the section effects, UpdateSettings asks Sections for coefficients and writes them into
 * the states, which Process hands to ProcessEqChain; the parametric equaliser instead fills its
 * bands and has the tempo services design the blocks. Coefficients and filter memory share one
 * SectionState, so an update has to leave the memory in place or the sound jumps.
 */
#include "audiofx/Equalizers.h"

#include "audio/TempoServices.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <numbers>

namespace {

// Dividing by a0 makes the leading feedback coefficient 1, which is why BiquadCoefficients does
// not hold it.
BiquadCoefficients Normalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// The angle per sample in radians. The upper limit stays below half the sample rate, where the
// sine and with it alpha would fall to 0: 16000 Hz at a rate of 22050 becomes 10804.5 Hz.
double Omega(double rate, double frequency)
{
    return 2.0 * std::numbers::pi * std::clamp(frequency, 1.0, 0.49 * rate) / rate;
}

} // namespace

// The gain at the centre is a squared, hence the 40 instead of 20: +6 dB gives a = 1.413 and a
// factor of 1.995. At 0 dB a is 1, numerator and denominator agree and the sound passes unchanged.
// A cut is the exact inverse of the boost of the same size. q must not be 0.
BiquadCoefficients PeakingCoefficients(double rate, double frequency, double gainDb, double q)
{
    const double a = std::pow(10.0, gainDb / 40.0), w = Omega(rate, frequency);
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    return Normalised(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

// The three b values add up to 0, so a constant offset is removed, while the gain reaches 1 at
// half the sample rate. At the cutoff the gain equals q, so 0.7 gives about -3 dB.
BiquadCoefficients HighPassCoefficients(double rate, double frequency, double q)
{
    const double w = Omega(rate, frequency), alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    return Normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// Mirrors the high pass: gain 1 for a constant signal, 0 at half the sample rate, and q at the
// cutoff.
BiquadCoefficients LowPassCoefficients(double rate, double frequency, double q)
{
    const double w = Omega(rate, frequency), alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    return Normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// The gain is 1 at the centre whatever q is; a higher q only narrows the band.
BiquadCoefficients BandPassCoefficients(double rate, double frequency, double q)
{
    const double w = Omega(rate, frequency), alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    return Normalised(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

// Low frequencies keep gain 1 and the highest reach a squared, the full gainDb. There is no q
// argument: the factor sqrt(2) fixes it at 1/sqrt(2).
BiquadCoefficients HighShelfCoefficients(double rate, double frequency, double gainDb)
{
    const double a = std::pow(10.0, gainDb / 40.0), w = Omega(rate, frequency), c = std::cos(w);
    const double alpha = std::sin(w) / 2.0 * std::sqrt(2.0), sa = 2.0 * std::sqrt(a) * alpha;
    return Normalised(a * ((a + 1) + (a - 1) * c + sa), -2 * a * ((a - 1) + (a + 1) * c),
                      a * ((a + 1) + (a - 1) * c - sa), (a + 1) - (a - 1) * c + sa, 2 * ((a - 1) - (a + 1) * c),
                      (a + 1) - (a - 1) * c - sa);
}

void CSectionEffect::UpdateSettings()
{
    const std::vector<BiquadCoefficients> sections = Sections();
    // The coefficients are ready-made, so the bands carry no design. Gain 1 and type 4 mark them
    // as in use, in contrast to the gain 0 and type 0 with which CParamEQ switches a band off.
    bands_.assign(sections.size(), EqBand{1.0f, 0.0f, 1.0f, 4});
    // resize keeps the filter memory of sections that remain, and the loop writes only w[0] to
    // w[5]. Clearing the states here would be heard as a click at each change.
    states_.resize(sections.size());
    for (size_t i = 0; i < sections.size(); ++i) {
        float* w = states_[i].w;
        w[0] = static_cast<float>(sections[i].b0);
        w[1] = static_cast<float>(sections[i].b1);
        w[2] = static_cast<float>(sections[i].b2);
        w[3] = 0.0f;
        w[4] = static_cast<float>(sections[i].a1);
        w[5] = static_cast<float>(sections[i].a2);
    }
}

void CSectionEffect::ResetState()
{
    if (!states_.empty())
        ResetFilterState(states_.data(), static_cast<int>(states_.size()), 3);
}

void CSectionEffect::Process(float* samples, int32_t frames, int channels)
{
    // Covers the first call before any settings update. An effect without sections stays empty and
    // comes through here on each call.
    if (states_.empty())
        UpdateSettings();
    // The 0.0 is the output gain in dB, which only CParamEQ sets.
    ProcessEqChain(states_.data(), bands_.data(), static_cast<int>(bands_.size()), samples, frames, channels, 0.0,
                   channels);
}

// The index is at once the band number, the parameter id and the place in a preset's value list,
// so the order must not change.
const float CGraphicEQ::kFrequencies[kBands] = {60.0f,   170.0f,  310.0f,  600.0f,   800.0f,
                                                1000.0f, 3000.0f, 6000.0f, 12000.0f, 16000.0f};

CGraphicEQ::CGraphicEQ(const AFXPlaySpec* playSpec) : CSectionEffect(101, playSpec)
{
    char name[32];
    for (int i = 0; i < kBands; ++i) {
        std::snprintf(name, sizeof name, "%g Hz", static_cast<double>(kFrequencies[i]));
        AddParameter(i, name, -12.0f, 12.0f, 0.0f);
    }
    // The names shown come from the string table by position; the first
    // is the flat, switched-off equalizer.
    // clang-format off
    AddPreset(0, "flat",      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Gains in dB in band order: +6 at 60 Hz, +4 at 170 Hz, +2 at 310 Hz, the rest flat. As names
    // go by position, a new preset belongs after the last one.
    AddPreset(0, "bass",      {6, 4, 2, 0, 0, 0, 0, 0, 0, 0});
    AddPreset(0, "treble",    {0, 0, 0, 0, 0, 0, 2, 4, 6, 6});
    AddPreset(0, "voice",     {-6, -3, 0, 2, 3, 3, 4, 2, 0, -2});
    AddPreset(0, "loudness",  {6, 3, 0, -1, -2, -2, 0, 2, 4, 5});
    AddPreset(0, "old radio", {-12, -8, 0, 4, 5, 5, 3, -6, -12, -12});
    // clang-format on
}

int CGraphicEQ::SpecialCommand(int32_t code, void* data)
{
    if (code != kBandFrequencyCommand || !data)
        return -10;
    auto* value = static_cast<float*>(data);
    // The fraction is dropped: 5.0 and 5.9 both select band 5 and give 1000 Hz. A rejected index
    // leaves the caller's value unchanged.
    const int band = static_cast<int>(*value);
    if (band < 0 || band >= kBands)
        return -1;
    *value = kFrequencies[band];
    return 0;
}

// Uses the same test as Sections, so the effect is active exactly when at least one section
// exists.
bool CGraphicEQ::IsActive(uint32_t)
{
    for (int i = 0; i < kBands; ++i)
        if (Param(i) != 0.0f)
            return true;
    return false;
}

// Flat bands are left out, so a section's index is its place among the bands in use, not the band
// number: with "treble" the first section is 3000 Hz.
std::vector<BiquadCoefficients> CGraphicEQ::Sections()
{
    std::vector<BiquadCoefficients> s;
    for (int i = 0; i < kBands; ++i)
        if (Param(i) != 0.0f)
            s.push_back(PeakingCoefficients(std::max(1, sampleRate_), kFrequencies[i], Param(i), 1.41));
    return s;
}

// A band takes four ids after the output gain: band 0 has 1 to 4, band 3 has 13 to 16. A single
// band starts at 1000 Hz instead of the first of the four defaults.
CParamEQ::CParamEQ(const AFXPlaySpec* playSpec, int32_t type, int bands)
    : CSampleEffect(type, playSpec), bandCount_(std::clamp(bands, 1, kBands))
{
    constexpr float kDefaults[kBands] = {100.0f, 500.0f, 2000.0f, 8000.0f};
    AddParameter(kOutputGain, "Output gain", -18.0f, 18.0f, 0.0f);
    char name[32];
    for (int b = 0; b < bandCount_; ++b) {
        std::snprintf(name, sizeof name, "Frequency %d", b + 1);
        AddParameter(BandParameter(b, kFrequency), name, 20.0f, 20000.0f, bandCount_ == 1 ? 1000.0f : kDefaults[b]);
        std::snprintf(name, sizeof name, "Gain %d", b + 1);
        AddParameter(BandParameter(b, kGain), name, -18.0f, 18.0f, 0.0f);
        std::snprintf(name, sizeof name, "Q %d", b + 1);
        AddParameter(BandParameter(b, kQ), name, 0.1f, 10.0f, 1.0f);
        std::snprintf(name, sizeof name, "Type %d", b + 1);
        AddParameter(BandParameter(b, kType), name, 0.0f, 5.0f, 0.0f);
    }
}

bool CParamEQ::IsActive(uint32_t)
{
    if (Param(kOutputGain) != 0.0f)
        return true;
    for (int b = 0; b < bandCount_; ++b) {
        // Types are stored as floats and rounded, so 3.6 counts as 4. Types 4 and 5 make the
        // effect active even at 0 dB.
        const long type = std::lround(Param(BandParameter(b, kType)));
        if (Param(BandParameter(b, kGain)) != 0.0f || type == 4 || type == 5)
            return true;
    }
    return false;
}

void CParamEQ::UpdateSettings()
{
    // The bands must be filled before the design call below, which reads them to produce the
    // blocks.
    for (int b = 0; b < bandCount_; ++b)
        bands_[b] = {Param(BandParameter(b, kGain)), Param(BandParameter(b, kFrequency)), Param(BandParameter(b, kQ)),
                     static_cast<int32_t>(std::lround(Param(BandParameter(b, kType))))};
    if (!GetTempoServices().ComputeEqBlocks(bands_, blocks_, bandCount_, std::max(1, sampleRate_)))
        for (EqBand& band : bands_) // nothing designed: every band stays off
            band = {0.0f, band.frequency, band.q, 0};
}

void CParamEQ::ResetState() { ResetFilterState(blocks_, bandCount_, 3); }

void CParamEQ::Process(float* samples, int32_t frames, int channels)
{
    // The output gain is read on each call, so a change to it needs no new design.
    ProcessEqChain(blocks_, bands_, bandCount_, samples, frames, channels, Param(kOutputGain), channels);
}

// The mode picks the row of defaults, so the rows must stand in the order of the Mode enum. It is
// also only the start value of a parameter: changing kMode later switches the filter but keeps
// frequency, gain and q.
CFilterEff::CFilterEff(const AFXPlaySpec* playSpec, int32_t type, Mode mode) : CSectionEffect(type, playSpec)
{
    struct Defaults {
        float frequency, gain, q;
    };
    // clang-format off
    constexpr Defaults kDefaults[] = {
        {1000.0f, 0.0f, 0.7f},  // none
        {800.0f,  0.0f, 4.0f},  // wah
        {150.0f,  0.0f, 0.7f},  // low cut
        {6000.0f, 0.0f, 0.7f},  // high cut
        {1200.0f, 6.0f, 1.0f},  // mid boost
        {6000.0f, 6.0f, 0.7f},  // high boost
    };
    // clang-format on
    const Defaults& d = kDefaults[mode];
    AddParameter(kMode, "Mode", 0.0f, 5.0f, static_cast<float>(mode));
    AddParameter(kFrequency, "Frequency", 20.0f, 20000.0f, d.frequency);
    AddParameter(kGain, "Gain", -18.0f, 18.0f, d.gain);
    AddParameter(kQ, "Q", 0.1f, 10.0f, d.q);
    AddParameter(kRate, "Rate", 0.1f, 10.0f, 1.0f);
}

// Only the mode counts: a mid boost at 0 dB is still active.
bool CFilterEff::IsActive(uint32_t) { return std::lround(Param(kMode)) != None; }

std::vector<BiquadCoefficients> CFilterEff::Sections()
{
    const double rate = std::max(1, sampleRate_);
    switch (std::lround(Param(kMode))) {
    case Wah: {
        // The band sweeps two octaves around the frequency.
        const double f = Param(kFrequency) * std::pow(2.0, 2.0 * std::sin(phase_) - 1.0);
        // The exponent runs from -3 to 1, so the default 800 Hz moves between 100 and 1600 Hz and
        // starts at 400 Hz with phase 0.
        return {BandPassCoefficients(rate, f, Param(kQ))};
    }
    case LowCut: return {HighPassCoefficients(rate, Param(kFrequency), Param(kQ))};
    case HighCut: return {LowPassCoefficients(rate, Param(kFrequency), Param(kQ))};
    case MidBoost: return {PeakingCoefficients(rate, Param(kFrequency), Param(kGain), Param(kQ))};
    // Q has no effect in this mode.
    case HighBoost: return {HighShelfCoefficients(rate, Param(kFrequency), Param(kGain))};
    default: return {};
    }
}

void CFilterEff::Process(float* samples, int32_t frames, int channels)
{
    if (std::lround(Param(kMode)) != Wah) {
        CSectionEffect::Process(samples, frames, channels);
        return;
    }
    // The wah recomputes its band every 64 frames as the oscillator moves.
    const double step = 2.0 * std::numbers::pi * Param(kRate) / std::max(1, sampleRate_);
    // 130 frames are done as 64, 64 and 2. At a rate of 1 Hz and 44100 samples per second, a full
    // block advances the phase by about 0.0091 radians.
    for (int32_t done = 0; done < frames; done += 64) {
        const int32_t n = std::min<int32_t>(64, frames - done);
        std::vector<SectionState> keep = states_;
        UpdateSettings();
        // Entries 6 to 14 lie behind the coefficients and carry over from block to block, so only
        // the coefficients change.
        for (size_t i = 0; i < keep.size() && i < states_.size(); ++i)
            std::copy(keep[i].w + 6, keep[i].w + 15, states_[i].w + 6);
        CSectionEffect::Process(samples + done * channels, n, channels);
        // Advancing by the frames really done keeps the sweep speed independent of the buffer
        // size. The phase stands still in the other modes, and the wah resumes from there.
        phase_ += step * n;
    }
}
