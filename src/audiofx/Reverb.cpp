#include "audiofx/Reverb.h"

#include "platform/win32/Vectorise.h"

#include <algorithm>

namespace {

// Delay lengths in samples at 44.1 kHz.
constexpr int kComb[4] = {1116, 1188, 1277, 1356};
constexpr int kAllpass[2] = {556, 441};
constexpr int kSpread = 23;

} // namespace

CReverb::CReverb(const AFXPlaySpec* playSpec, int32_t type) : CSampleEffect(type, playSpec)
{
    AddParameter(kRoomSize, "Room size", 0.0f, 1.0f, 0.5f);
    AddParameter(kDamping, "Damping", 0.0f, 1.0f, 0.5f);
    AddParameter(kWet, "Wet", 0.0f, 1.0f, 0.0f);
    AddParameter(kDry, "Dry", 0.0f, 1.0f, 1.0f);
    // clang-format off
    AddPreset(0, "reverb",   {0.5f, 0.5f, 0.0f, 1.0f});
    AddPreset(0, "medium",   {0.6f, 0.5f, 0.25f, 0.9f});
    AddPreset(0, "long",     {0.85f, 0.4f, 0.3f, 0.85f});
    AddPreset(0, "short",    {0.3f, 0.6f, 0.2f, 0.95f});
    AddPreset(0, "huge",     {0.95f, 0.3f, 0.35f, 0.8f});
    AddPreset(0, "dark",     {0.7f, 0.9f, 0.3f, 0.85f});
    AddPreset(0, "metallic", {0.8f, 0.05f, 0.3f, 0.85f});
    // clang-format on
}

bool CReverb::IsActive(uint32_t) { return Param(kWet) != 0.0f || Param(kDry) != 1.0f; }

void CReverb::UpdateSettings()
{
    feedback_ = 0.7f + 0.28f * Param(kRoomSize);
    damp_ = 0.4f * Param(kDamping);
    if (builtRate_ == sampleRate_)
        return;
    builtRate_ = sampleRate_;
    const double scale = BoundedSampleRate() / 44100.0;
    for (int i = 0; i < 4; ++i)
        combs_[i].line.assign(static_cast<size_t>(kComb[i] * scale) + 1, 0.0f);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 2; ++i)
            allpasses_[c][i].line.assign(static_cast<size_t>((kAllpass[i] + c * kSpread) * scale) + 1, 0.0f);
    }
}

void CReverb::ResetState()
{
    for (Delay& d : combs_) {
        std::fill(d.line.begin(), d.line.end(), 0.0f);
        d.at = 0;
        d.store = 0.0f;
    }
    for (auto& channel : allpasses_)
        for (Delay& d : channel) {
            std::fill(d.line.begin(), d.line.end(), 0.0f);
            d.at = 0;
        }
}

namespace {

struct ReverbGains {
    float input, keep, damp, feedback, wet, dry;
};

// Each channel's two allpasses in series on the tank (the right channel's
// lines are unused in mono), then the mix into the samples.
template <int Channels>
void AllpassesAndMix(float* __restrict x, const float* __restrict tank, size_t n, float* __restrict left1,
                     float* __restrict left2, float* __restrict right1, float* __restrict right2, const ReverbGains& g)
{
    float* const lines[2][2] = {{left1, left2}, {right1, right2}};
    for (size_t k = 0; k < n; ++k)
        for (int c = 0; c < Channels; ++c) {
            float out = tank[k];
            for (float* line : lines[c]) {
                const float b = line[k];
                line[k] = out + b * 0.5f;
                out = b - out;
            }
            x[k * Channels + c] = x[k * Channels + c] * g.dry + out * g.wet * 3.0f;
        }
}

// One stretch of n frames in which no delay line wraps: inside it, a line's
// reads all come from before the stretch (every line is longer than it), so
// only the combs' damping is a recursion in time. That recursion runs in its
// own loop, the four combs side by side; the send and the tank before it and
// each channel's allpasses and mix after it are plain loops that the
// compiler vectorises. Each value goes through the same operations in the
// same order as a frame-by-frame loop would, so the result is the same to
// the bit.
template <int Channels>
TEV_VECTOR_CLONES void ReverbStretch(float* x, size_t n, float* const comb[4], float store[4],
                                     float* const allpass[2][2], const ReverbGains& gains)
{
    constexpr size_t kStretch = 256;
    const ReverbGains g = gains; // held in registers: the stores below cannot change them
    float input[kStretch], tank[kStretch];
    float* const c0 = comb[0];
    float* const c1 = comb[1];
    float* const c2 = comb[2];
    float* const c3 = comb[3];
    for (size_t k = 0; k < n; ++k) {
        input[k] = Channels == 2 ? (0.0f + x[2 * k] + x[2 * k + 1]) * g.input : (0.0f + x[k]) * g.input;
        tank[k] = 0.0f + c0[k] + c1[k] + c2[k] + c3[k];
    }
    float s0 = store[0], s1 = store[1], s2 = store[2], s3 = store[3];
    for (size_t k = 0; k < n; ++k) {
        s0 = c0[k] * g.keep + s0 * g.damp;
        s1 = c1[k] * g.keep + s1 * g.damp;
        s2 = c2[k] * g.keep + s2 * g.damp;
        s3 = c3[k] * g.keep + s3 * g.damp;
        c0[k] = input[k] + s0 * g.feedback;
        c1[k] = input[k] + s1 * g.feedback;
        c2[k] = input[k] + s2 * g.feedback;
        c3[k] = input[k] + s3 * g.feedback;
    }
    store[0] = s0;
    store[1] = s1;
    store[2] = s2;
    store[3] = s3;
    AllpassesAndMix<Channels>(x, tank, n, allpass[0][0], allpass[0][1], allpass[1][0], allpass[1][1], g);
}

} // namespace

void CReverb::Process(float* s, int32_t frames, int channels)
{
    if (builtRate_ != sampleRate_)
        UpdateSettings();
    const ReverbGains g{
        0.015f * (channels == 2 ? 0.5f : 1.0f) * 2.0f, 1.0f - damp_, damp_, feedback_, Param(kWet), Param(kDry)};
    for (int32_t done = 0; done < frames;) {
        size_t n = std::min<size_t>(static_cast<size_t>(frames - done), 256);
        for (const Delay& d : combs_)
            n = std::min(n, d.line.size() - d.at);
        for (int c = 0; c < channels; ++c)
            for (const Delay& d : allpasses_[c])
                n = std::min(n, d.line.size() - d.at);
        float* comb[4];
        float store[4];
        for (int i = 0; i < 4; ++i) {
            comb[i] = combs_[i].line.data() + combs_[i].at;
            store[i] = combs_[i].store;
        }
        float* allpass[2][2];
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 2; ++i)
                allpass[c][i] = allpasses_[c][i].line.data() + allpasses_[c][i].at;
        float* const x = s + static_cast<size_t>(done) * static_cast<size_t>(channels);
        if (channels == 2)
            ReverbStretch<2>(x, n, comb, store, allpass, g);
        else
            ReverbStretch<1>(x, n, comb, store, allpass, g);

        auto advance = [n](Delay& d) { d.at = d.at + n == d.line.size() ? 0 : d.at + n; };
        for (int i = 0; i < 4; ++i) {
            combs_[i].store = store[i];
            advance(combs_[i]);
        }
        for (int c = 0; c < channels; ++c)
            for (Delay& d : allpasses_[c])
                advance(d);
        done += static_cast<int32_t>(n);
    }
}
