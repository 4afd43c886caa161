// The compound's output pinned bit for bit: a fixed signal through the
// denoiser and dehisser at quality 2 hashes to the value the straightforward
// scalar loops gave. Speed work on the spectral kernels must keep every
// value (vectorised element-wise loops give the same floats; a reordered sum
// would not, and shows here).
#include "CompoundStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A tone and its third over noise from a fixed integer generator, so that
// the input does not depend on the standard library's distributions.
std::vector<float> Signal(size_t values)
{
    std::vector<float> x(values);
    uint32_t state = 12345;
    for (size_t i = 0; i < values; ++i) {
        state = state * 1664525u + 1013904223u;
        const float noise = static_cast<float>(static_cast<int32_t>(state >> 16) - 32768) / 32768.0f;
        const double t = static_cast<double>(i / 2);
        x[i] = static_cast<float>(6000 * std::sin(0.03 * t) + 2000 * std::sin(0.09 * t) + 2500 * noise);
    }
    return x;
}

uint64_t Fnv1a(const void* data, size_t bytes)
{
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < bytes; ++i) {
        h ^= static_cast<const unsigned char*>(data)[i];
        h *= 1099511628211ull;
    }
    return h;
}

struct OutputCase {
    const char* name;
    int format; // 6: 16-bit stereo, 7: float stereo
    float mix;
    float camcorder;
    float language;
    bool filterAndAdaptiveHiss; // the FFT filter on with a curve, the dehisser's level adaptive
    uint64_t hash;
};

template <typename Sample>
uint64_t ProcessedHash(const OutputCase& c, std::vector<Sample> values)
{
    CompoundStage stage(2);
    stage.Denoiser()->SwitchOn(true);
    stage.Dehisser()->SwitchOn(true);
    CDspParameterSet& set = stage.Parameters();
    set.SetDenoiserParam("mix", c.mix);
    set.SetDenoiserParam("CamcorderNoiseFlag", c.camcorder);
    set.SetDenoiserParam("LanguageOptimizedFlag", c.language);
    if (c.filterAndAdaptiveHiss) {
        stage.Filter()->SwitchOn(true);
        float* curve = set.GetFilterBufferById(10, 2048);
        for (int i = 0; i < 2048; ++i)
            curve[i] = 0.25f + 0.75f * static_cast<float>((i * 37) % 101) / 100.0f;
        set.SetDehisserParamById(33, 2, false);
    }
    // A print with a floor that rises towards the top and a few peaks, so
    // that some bins keep signal and others are cut.
    for (const char* channel : {"NBQKanal1", "NBQKanal2"}) {
        float* print = set.GetDenoiserBuffer(channel);
        for (int i = 0; i < 1024; ++i)
            print[i] = 150.0f + 0.4f * static_cast<float>(i) + (i % 97 == 13 ? 3000.0f : 0.0f);
    }
    constexpr size_t kChunk = 2 * 4096;
    for (size_t at = 0; at < values.size(); at += kChunk)
        stage.Process(values.data() + at, static_cast<int32_t>(std::min(kChunk, values.size() - at)), c.format);
    return Fnv1a(values.data(), values.size() * sizeof(Sample));
}

} // namespace

TEST(CompoundOutput, QualityTwoKeepsEveryValue)
{
    const std::vector<float> signal = Signal(2 * 5 * 44100);
    std::vector<int16_t> shorts(signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        shorts[i] = static_cast<int16_t>(std::lrint(signal[i]));
    const OutputCase cases[] = {
        {"16-bit, defaults", 6, 20, 0, 0, false, 0x358245ae914f570aull},
        {"16-bit, language optimised", 6, 20, 0, 1, false, 0xf82fb1284fe6e54full},
        {"float, full mix with camcorder noise", 7, 40, 1, 0, false, 0x4a3be8d5d652a8efull},
        {"16-bit, filter and adaptive dehisser", 6, 20, 0, 0, true, 0xc5d7f76797f310eeull},
    };
    for (const OutputCase& c : cases) {
        const uint64_t hash = c.format == 6 ? ProcessedHash(c, shorts) : ProcessedHash(c, signal);
        const uint64_t input = c.format == 6 ? Fnv1a(shorts.data(), shorts.size() * 2)
                                             : Fnv1a(signal.data(), signal.size() * 4);
        EXPECT_NE(hash, input) << c.name << " left the signal as it was";
        EXPECT_EQ(hash, c.hash) << c.name << ": 0x" << std::hex << hash;
    }
}
