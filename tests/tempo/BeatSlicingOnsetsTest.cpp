#include "tempo/GrainEngine.h"
#include "tempo/InputRing.h"
#include "tempo/StretchEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int32_t kBeat = 22050;
constexpr int32_t kLate = 350; // the onsets lie this far into their bursts
constexpr int32_t kBeats = 7;

// A decaying 1 kHz burst at the start of every beat after the first.
float Burst(int32_t frame)
{
    const int32_t since = frame % kBeat;
    if (frame < kBeat || since >= 3000)
        return 0.0f;
    return static_cast<float>(0.4 * std::exp(-since / 400.0) * std::sin(2 * std::numbers::pi * 1000 * since / 44100));
}

class BurstSource : public UpstreamSource {
public:
    bool Read(void* target, int32_t bytes, std::vector<StretchMarker>&) override
    {
        auto* out = static_cast<float*>(target);
        for (int32_t i = 0; i < bytes / 8; ++i, ++m_next)
            out[2 * i] = out[2 * i + 1] = Burst(m_next);
        return true;
    }

private:
    int32_t m_next = 0;
};

// The left channel of the bursts sliced at onsets found `kLate` frames
// into each burst, at the inverse tempo `q`.
std::vector<float> SliceAtLateOnsets(double q)
{
    BurstSource source;
    StretchEngine engine(1024, 4);
    EngineSettings settings;
    settings.inverseTempo = q;
    engine.ApplySettingsMode(settings);
    engine.grainMode = StretchEngine::kBeatSlicing;
    engine.analyseBeats = 1;
    engine.analysisKind = StretchEngine::kNoAnalysis;
    engine.SelectGrainLengths(settings, q);
    InputRing ring;
    EXPECT_TRUE(ring.Init(0, 1, 70000, 0));
    RingFeed feed;
    feed.source = &source;
    feed.slots = &engine.slots;
    feed.beatTables = &engine.beatTables;
    feed.inverseTempo = q;
    std::vector<float> out(2 * 1024), left;
    while (static_cast<int32_t>(left.size()) < kBeats * kBeat * q) {
        EXPECT_GT(engine.ProcessBlock(out.data(), nullptr, 1024, ring, feed), 0);
        for (size_t i = 0; i < 1024; ++i)
            left.push_back(out[2 * i]);
        // The onsets as the engine's own analysis would have found them.
        if (left.size() == 1024)
            for (int32_t k = 1; k < kBeats; ++k)
                engine.grainEngine.onsets[static_cast<size_t>(k - 1)] = k * kBeat + kLate;
    }
    FreeInputRing(ring);
    return left;
}

// The largest difference between `out` from `at` on and the burst of beat
// `k`, over its first 2000 frames.
float Difference(const std::vector<float>& out, size_t at, int32_t k)
{
    float worst = 0;
    for (int32_t i = 0; i < 2000 && at + i < out.size(); ++i)
        worst = std::max(worst, std::fabs(out[at + i] - Burst(k * kBeat + i)));
    return at + 2000 <= out.size() ? worst : 1.0f;
}

} // namespace

// A slice cut at an onset found late would cut off the head of its burst
// and leave it at the end of the slice before; cut at the quiet point
// before the onset, each burst comes out whole where its onset lands
// (within the frame a slice's truncated position may lose per beat).
TEST(BeatSlicing, SlicesFromOnsetsStartAtTheQuietPointBeforeThem)
{
    for (const double q : {0.8, 1.25}) {
        const std::vector<float> out = SliceAtLateOnsets(q);
        for (int32_t k = 2; k < kBeats - 1; ++k) {
            const auto at = static_cast<int32_t>(q * (k * kBeat + kLate)) - kLate;
            float best = 1.0f;
            for (int32_t shift = -k; shift <= 0; ++shift)
                best = std::min(best, Difference(out, static_cast<size_t>(at + shift), k));
            EXPECT_LT(best, 1e-4f) << q << " " << k;
        }
    }
}
