// The concrete effects: neutral settings leave the signal bit-identical,
// an equaliser's response read from its impulse response, the echo's
// impulse response, the compressor's gain curve, and what each of the
// others does when it is not neutral.
#include "audiofx/Compressor.h"
#include "audiofx/EchoDelay.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/Equalizers.h"
#include "audiofx/MixerWrappers.h"
#include "audio/MixHooks.h"
#include "audio/MixerChannel.h"
#include "audiofx/Reverb.h"
#include "audiofx/StereoEffects.h"
#include "audiofx/Volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int32_t kRate = 48000;

struct EffectDeleter {
    void operator()(CAudioEffect* e) const { e->Release(); }
};
using EffectPtr = std::unique_ptr<CAudioEffect, EffectDeleter>;

EffectPtr Make(int32_t type)
{
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(kRate);
    return EffectPtr(CreateAudioEffect(type, &playSpec, 0, nullptr));
}

// Runs float stereo frames through the effect synchronously, block by block.
void ProcessFrames(CAudioEffect* e, std::vector<float>& samples, int32_t block = 512)
{
    if (!(e->GetStateFlags() & EFFECT_LOCAL_PLAYING)) {
        e->SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
        e->SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
    }
    if (!(e->GetStateFlags() & EFFECT_GLOBAL_PLAYING)) {
        AFXPlaySpec playSpec = MakeDefaultPlaySpec(kRate);
        playSpec.words[0] = PLAY_MODE_SYNCHRON;
        ASSERT_EQ(e->GlobalPlayStart(&playSpec), 0);
    }
    for (size_t at = 0; at < samples.size(); at += 2 * static_cast<size_t>(block)) {
        const auto n = static_cast<int32_t>(std::min<size_t>(2 * static_cast<size_t>(block), samples.size() - at));
        ASSERT_GE(e->DoEffect(samples.data() + at, n * 4, -1), 0);
    }
}

std::vector<float> Noise(int32_t frames)
{
    std::vector<float> v(2 * static_cast<size_t>(frames));
    uint32_t x = 12345;
    for (float& s : v) {
        x = x * 1664525u + 1013904223u;
        s = (static_cast<float>(x >> 8) / 16777216.0f - 0.5f) * 1.2f;
    }
    return v;
}

// The gain in dB at a frequency, from the left channel of an impulse response.
double ResponseDb(const std::vector<float>& response, double frequency)
{
    std::complex<double> sum;
    for (size_t i = 0; i < response.size() / 2; ++i)
        sum += static_cast<double>(response[2 * i]) *
               std::polar(1.0, -2.0 * std::numbers::pi * frequency * static_cast<double>(i) / kRate);
    return 20.0 * std::log10(std::abs(sum));
}

std::vector<float> ImpulseResponse(CAudioEffect* e, int32_t frames)
{
    std::vector<float> v(2 * static_cast<size_t>(frames), 0.0f);
    v[0] = v[1] = 1.0f;
    ProcessFrames(e, v);
    return v;
}

TEST(Effects, NeutralSettingsLeaveTheSignalBitIdentical)
{
    // The types whose defaults (or preset 0) are neutral.
    for (int32_t type : {24, 46,  60,  84,  101, 102, 120, 121, 190, 191, 192, 148, 149, 156,
                         3,  301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312}) {
        SCOPED_TRACE(type);
        EffectPtr e = Make(type);
        ASSERT_TRUE(e);
        std::vector<float> signal = Noise(4096);
        const std::vector<float> before = signal;
        ProcessFrames(e.get(), signal);
        EXPECT_EQ(signal, before);
    }
}

TEST(Effects, SixteenBitBlocksStayIdenticalAndSaturate)
{
    EffectPtr volume = Make(192);
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(kRate);
    playSpec.words[0] = PLAY_MODE_SYNCHRON;
    volume->SetAudioProperty(4, AFX_FORMAT_STEREO16);
    volume->SetAudioProperty(5, AFX_FORMAT_STEREO16);
    ASSERT_EQ(volume->GlobalPlayStart(&playSpec), 0);
    std::vector<int16_t> block = {-32768, 32767, 1, -1, 12345, -12345};
    const std::vector<int16_t> before = block;
    ASSERT_GE(volume->DoEffect(block.data(), 12, -1), 0);
    EXPECT_EQ(block, before);
    volume->SetParameterValueById(0, 2.0f);
    volume->SetParameterValueById(1, 2.0f);
    ASSERT_GE(volume->DoEffect(block.data(), 12, -1), 0);
    EXPECT_EQ(block, (std::vector<int16_t>{-32768, 32767, 2, -2, 24690, -24690}));
    ASSERT_GE(volume->DoEffect(block.data(), 12, -1), 0);
    EXPECT_EQ(block[4], 32767); // beyond the range: saturated, never wrapped
    EXPECT_EQ(block[5], -32768);
}

TEST(Effects, EqualiserResponseFromTheImpulse)
{
    EffectPtr eq = Make(121); // one band at 1 kHz
    eq->SetParameterValueById(1, 6.0f);
    eq->SetParameterValueById(2, 1.0f);
    const std::vector<float> ir = ImpulseResponse(eq.get(), 8192);
    EXPECT_NEAR(ResponseDb(ir, 1000.0), 6.0, 0.1);
    EXPECT_NEAR(ResponseDb(ir, 50.0), 0.0, 0.2);
    EXPECT_NEAR(ResponseDb(ir, 15000.0), 0.0, 0.3);

    EffectPtr graphic = Make(101);
    graphic->SetParameterValueById(5, -12.0f); // the 1 kHz band
    const std::vector<float> g = ImpulseResponse(graphic.get(), 8192);
    EXPECT_NEAR(ResponseDb(g, 1000.0), -12.0, 0.5);
    EXPECT_NEAR(ResponseDb(g, 31.0), 0.0, 0.5);

    EffectPtr lowCut = Make(124);
    const std::vector<float> lc = ImpulseResponse(lowCut.get(), 8192);
    EXPECT_LT(ResponseDb(lc, 30.0), -15.0);
    EXPECT_NEAR(ResponseDb(lc, 5000.0), 0.0, 0.2);
}

TEST(Effects, EchoImpulseResponseRepeatsWithTheFeedback)
{
    EffectPtr echo = Make(46);                              // "no echo": neutral until mixed in
    echo->SetParameterValueById(CEchoDelay::kDelay, 10.0f); // 480 frames
    echo->SetParameterValueById(CEchoDelay::kFeedback, 0.5f);
    echo->SetParameterValueById(CEchoDelay::kMix, 0.8f);
    const std::vector<float> ir = ImpulseResponse(echo.get(), 2048);
    EXPECT_FLOAT_EQ(ir[0], 1.0f);
    EXPECT_FLOAT_EQ(ir[2 * 480], 0.8f);
    EXPECT_FLOAT_EQ(ir[2 * 960], 0.4f);
    EXPECT_FLOAT_EQ(ir[2 * 1440], 0.2f);
    EXPECT_FLOAT_EQ(ir[2 * 100], 0.0f);
}

TEST(Effects, EchoOptionSelectsAPreset)
{
    EffectPtr echo = Make(41);
    int n = 4;
    EXPECT_EQ(echo->SetEffectOption(1, &n), 0);
    EXPECT_FLOAT_EQ(echo->GetParameterValueById(CEchoDelay::kDelay), 300.0f);
    n = 11;
    EXPECT_EQ(echo->SetEffectOption(1, &n), -16);
    EXPECT_EQ(echo->SetEffectOption(2, &n), -10);
    EXPECT_EQ(echo->SetEffectOption(1, nullptr), -1);
}

TEST(Effects, CompressorGainCurve)
{
    EffectPtr made = Make(81);
    auto* c = static_cast<CCompressor*>(made.get());
    c->SetParameterValueById(CCompressor::kThreshold, -20.0f);
    c->SetParameterValueById(CCompressor::kRatio, 4.0f);
    c->SetParameterValueById(CCompressor::kMakeup, 0.0f);
    c->SetParameterValueById(CCompressor::kAttack, 0.01f);
    struct Point {
        float inputDb, outputDb;
    };
    for (const Point& p : {Point{-40, -40}, Point{-20, -20}, Point{-12, -18}, Point{0, -15}}) {
        SCOPED_TRACE(p.inputDb);
        EXPECT_FLOAT_EQ(c->StaticOutputDb(p.inputDb), p.outputDb);
        // A steady level reaches the curve once the detector settled.
        std::vector<float> steady(2 * 4800, DbToGain(p.inputDb));
        c->LocalPlayStop();
        ProcessFrames(c, steady);
        EXPECT_NEAR(20.0 * std::log10(steady.back()), p.outputDb, 0.05);
    }
}

TEST(Effects, StereoEffectsWorkOnTheSide)
{
    EffectPtr karaoke = Make(172); // preset "karaoke": the centre goes
    std::vector<float> centre = {0.5f, 0.5f, 0.3f, -0.3f};
    ProcessFrames(karaoke.get(), centre);
    EXPECT_FLOAT_EQ(centre[0], 0.0f);
    EXPECT_FLOAT_EQ(centre[2], 0.3f); // pure side stays
    EffectPtr enhancer = Make(171);   // preset "wide"
    std::vector<float> wide = {0.6f, 0.2f};
    ProcessFrames(enhancer.get(), wide);
    EXPECT_NEAR(wide[0] - wide[1], 0.4f * 1.6f, 1e-6);
    EXPECT_NEAR(wide[0] + wide[1], 0.8f, 1e-6);
}

TEST(Effects, DistortionAndReverbChangeTheSignal)
{
    for (int32_t type : {22, 63, 65, 66, 67, 123, 125, 126, 127, 81}) {
        SCOPED_TRACE(type);
        EffectPtr e = Make(type);
        ASSERT_TRUE(e);
        EXPECT_TRUE(e->IsActive(0));
        std::vector<float> signal = Noise(8192);
        const std::vector<float> before = signal;
        ProcessFrames(e.get(), signal);
        EXPECT_NE(signal, before);
        for (float v : signal)
            ASSERT_TRUE(std::isfinite(v));
    }
}

// The reverb as a plain frame-by-frame loop: four damped combs on the mono
// send, two allpasses per channel. The effect works in stretches and must
// give the same bits.
std::vector<float> ReverbReference(std::vector<float> s, int channels, float room, float damping, float wet, float dry)
{
    struct Line {
        std::vector<float> v;
        size_t at = 0;
        float store = 0.0f;
        float& Here() { return v[at]; }
        void Step() { at = at + 1 == v.size() ? 0 : at + 1; }
    };
    const double scale = kRate / 44100.0;
    Line combs[4], allpasses[2][2];
    const int comb[4] = {1116, 1188, 1277, 1356}, allpass[2] = {556, 441};
    for (int i = 0; i < 4; ++i)
        combs[i].v.assign(static_cast<size_t>(comb[i] * scale) + 1, 0.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2; ++i)
            allpasses[c][i].v.assign(static_cast<size_t>((allpass[i] + c * 23) * scale) + 1, 0.0f);
    const float feedback = 0.7f + 0.28f * room, damp = 0.4f * damping;
    for (size_t f = 0; f < s.size() / static_cast<size_t>(channels); ++f) {
        float* x = &s[f * static_cast<size_t>(channels)];
        float input = 0.0f;
        for (int c = 0; c < channels; ++c)
            input += x[c];
        input *= 0.015f * (channels == 2 ? 0.5f : 1.0f) * 2.0f;
        float tank = 0.0f;
        for (Line& d : combs) {
            const float y = d.Here();
            d.store = y * (1.0f - damp) + d.store * damp;
            d.Here() = input + d.store * feedback;
            d.Step();
            tank += y;
        }
        for (int c = 0; c < channels; ++c) {
            float out = tank;
            for (Line& d : allpasses[c]) {
                const float b = d.Here();
                d.Here() = out + b * 0.5f;
                d.Step();
                out = b - out;
            }
            x[c] = x[c] * dry + out * wet * 3.0f;
        }
    }
    return s;
}

TEST(Effects, ReverbGivesTheBitsOfTheFrameByFrameLoop)
{
    for (int channels : {2, 1}) {
        for (int32_t block : {333, 4096, 1}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, blocks of " << block);
            EffectPtr e = Make(22);
            const float room = 0.85f, damping = 0.4f, wet = 0.3f, dry = 0.85f;
            e->SetParameterValueById(CReverb::kRoomSize, room);
            e->SetParameterValueById(CReverb::kDamping, damping);
            e->SetParameterValueById(CReverb::kWet, wet);
            e->SetParameterValueById(CReverb::kDry, dry);
            const int format = channels == 2 ? AFX_FORMAT_STEREO_FLOAT : AFX_FORMAT_MONO_FLOAT;
            e->SetAudioProperty(4, format);
            e->SetAudioProperty(5, format);
            AFXPlaySpec playSpec = MakeDefaultPlaySpec(kRate);
            playSpec.words[0] = PLAY_MODE_SYNCHRON;
            ASSERT_EQ(e->GlobalPlayStart(&playSpec), 0);
            const int32_t frames = block == 1 ? 3000 : 9000; // past several wraps of every line
            std::vector<float> signal = Noise(frames);
            signal.resize(static_cast<size_t>(frames * channels));
            const std::vector<float> want = ReverbReference(signal, channels, room, damping, wet, dry);
            for (int32_t at = 0; at < frames; at += block) {
                const int32_t n = std::min(block, frames - at);
                ASSERT_GE(e->DoEffect(signal.data() + static_cast<size_t>(at * channels), n * 4 * channels, -1), 0);
            }
            ASSERT_EQ(std::memcmp(signal.data(), want.data(), want.size() * sizeof(float)), 0);
        }
    }
}

// The mixer channel's wrappers, each set away from neutral: what its stage does.
TEST(Effects, MixerWrappersDoTheirStage)
{
    const std::vector<float> input = Noise(2048);
    auto run = [&](CAudioEffect* e) {
        std::vector<float> v = input;
        ProcessFrames(e, v);
        return v;
    };
    auto ratio = [&](const std::vector<float>& out, int channel) {
        return out[2 * 100 + static_cast<size_t>(channel)] / input[2 * 100 + static_cast<size_t>(channel)];
    };
    {
        EffectPtr volume = Make(304), gain = Make(310);
        volume->SetParameterValueById(CTevFXWrapperLevel::kLevelDb, -6.0206f);
        gain->SetParameterValueById(CTevFXWrapperLevel::kLevelDb, -96.0f);
        EXPECT_NEAR(ratio(run(volume.get()), 0), 0.5f, 1e-4);
        EXPECT_EQ(run(gain.get())[10], 0.0f);
        EXPECT_STREQ(volume->GetEffectName(), "TevWrapperVolume");
    }
    {
        EffectPtr pan = Make(308);
        pan->SetParameterValueById(CTevFXWrapperPan::kPan, 0.5f);
        const std::vector<float> out = run(pan.get());
        EXPECT_NEAR(ratio(out, 0), 0.5f, 1e-6);
        EXPECT_NEAR(ratio(out, 1), 1.0f, 1e-6);
    }
    {
        // The FX slot runs the effect put into it; the wrapper keeps its own reference.
        EffectPtr fx = Make(301), half = Make(192);
        half->SetParameterValueById(0, 0.5f);
        half->SetParameterValueById(1, 0.5f);
        static_cast<CTevFXWrapper*>(fx.get())->SetWrappedEffect(half.get());
        EXPECT_EQ(half->GetRefCount(), 2);
        EXPECT_NEAR(ratio(run(fx.get()), 1), 0.5f, 1e-6);
    }
    {
        // The plug-in wrappers run the channel's plug-in chain (here: one that doubles).
        GetMixEffectServices().ProcessDxChain = [](void*, float* buffer, int32_t frames) {
            for (int32_t i = 0; i < 2 * frames; ++i)
                buffer[i] *= 2.0f;
        };
        EffectPtr plugins = Make(306);
        int chain = 0;
        static_cast<CTevFXWrapperDirectX*>(plugins.get())->SetPluginChain(&chain);
        EXPECT_NEAR(ratio(run(plugins.get()), 0), 2.0f, 1e-5);
        GetMixEffectServices().ProcessDxChain = nullptr;
    }
    {
        // A send adds into its bus and leaves the audio alone.
        EnsureBusBuffers(2048);
        std::fill(GetBusBuffer(1), GetBusBuffer(1) + 2 * 2048, 0.25f);
        EffectPtr send = Make(312);
        send->SetParameterValueById(CTevFXWrapperAuxSend::kLevel, 0.5f);
        send->SetParameterValueById(CTevFXWrapperAuxSend::kBus, 1.0f);
        std::vector<float> block = input;
        ProcessFrames(send.get(), block, 2048); // one mixer block
        EXPECT_EQ(block, input);
        EXPECT_NEAR(GetBusBuffer(1)[201], 0.25f + 0.5f * input[201], 1e-6);
    }
    {
        // The equaliser lifts its band: a 1 kHz tone through +6 dB on the mid band.
        EffectPtr eq = Make(302);
        eq->SetParameterValueById(CTevFXWrapperEQ::kMid, 6.0f);
        std::vector<float> tone(2 * 4800);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.25f * static_cast<float>(
                                  std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i / 2) / kRate));
        ProcessFrames(eq.get(), tone);
        const float peak = *std::max_element(tone.begin() + 4800, tone.end());
        EXPECT_NEAR(peak, 0.25f * std::pow(10.0f, 6.0f / 20.0f), 0.01f);
    }
    for (int32_t type : {303, 307, 309}) { // distortion, old dynamics, delay: their own effects, made active
        EffectPtr e = Make(type);
        for (int i = 0; i < e->GetParameterCount(); ++i) {
            float minimum = 0, maximum = 0, defaultValue = 0;
            e->GetParameterRange(i, &minimum, &maximum, &defaultValue);
            e->SetParameterValue(i, minimum + 0.6f * (maximum - minimum));
        }
        if (type == 309)
            e->SetParameterValueById(CEchoDelay::kDelay, 10.0f); // the echo within the block
        EXPECT_TRUE(e->IsActive(0)) << type;
        EXPECT_NE(run(e.get()), input) << type;
    }
}

TEST(Effects, AnalyzerMeasuresWithoutChanging)
{
    EffectPtr a = Make(190);
    std::vector<float> block(2 * 100, 0.25f);
    block[10] = -0.75f;
    const std::vector<float> before = block;
    // Not neutral by settings: it runs, and the audio is untouched.
    a->SetParameterValueById(CAnalyzer::kPeakLeft, 0.0f);
    ProcessFrames(a.get(), block);
    EXPECT_EQ(block, before);
    EXPECT_FLOAT_EQ(a->GetParameterValueById(CAnalyzer::kPeakLeft), 0.75f);
    EXPECT_FLOAT_EQ(a->GetParameterValueById(CAnalyzer::kPeakRight), 0.25f);
}

} // namespace
