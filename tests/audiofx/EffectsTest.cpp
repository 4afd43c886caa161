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

#include "AudioEffectPtr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// At this rate a millisecond is 48 frames, which the expected echo positions build on.
constexpr int32_t kRate = 48000;

// The play spec lives only for the duration of the call, while the returned pointer owns the
// effect.
EffectPtr Make(int32_t type)
{
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(kRate);
    return EffectPtr(CreateAudioEffect(type, &playSpec, 0, nullptr));
}

// Runs float stereo frames through the effect synchronously, block by block.
void ProcessFrames(CAudioEffect* e, std::vector<float>& samples, int32_t block = 512, int32_t rate = kRate)
{
    // Formats and play start are set only while the matching flag is clear, so a second call on a
    // playing effect carries on with its history. The echo test relies on this when it sends an
    // impulse after noise.
    if (!(e->GetStateFlags() & EFFECT_LOCAL_PLAYING)) {
        e->SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
        e->SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
    }
    if (!(e->GetStateFlags() & EFFECT_GLOBAL_PLAYING)) {
        AFXPlaySpec playSpec = MakeDefaultPlaySpec(rate);
        playSpec.words[0] = PLAY_MODE_SYNCHRON;
        ASSERT_EQ(e->GlobalPlayStart(&playSpec), 0);
    }
    // The step counts samples, two per frame, and the last block may be shorter. DoEffect takes
    // its length in bytes, hence n * 4. A failing assertion here leaves only this helper, and the
    // calling test runs on.
    for (size_t at = 0; at < samples.size(); at += 2 * static_cast<size_t>(block)) {
        const auto n = static_cast<int32_t>(std::min<size_t>(2 * static_cast<size_t>(block), samples.size() - at));
        ASSERT_GE(e->DoEffect(samples.data() + at, n * 4, -1), 0);
    }
}

std::vector<float> Noise(int32_t frames)
{
    std::vector<float> v(2 * static_cast<size_t>(frames));
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    uint32_t x = 12345;
    for (float& s : v) {
        x = x * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly and give a value from 0 up to just below 1, which
        // becomes -0.6 to just below 0.6. That leaves headroom below full scale.
        s = (static_cast<float>(x >> 8) / 16777216.0f - 0.5f) * 1.2f;
    }
    return v;
}

// The gain in dB at a frequency, from the left channel of an impulse response.
double ResponseDb(const std::vector<float>& response, double frequency)
{
    // This is a single bin of a Fourier transform, summed directly. An untouched impulse sums to 1
    // and gives 0 dB; a sum of 0.25 would give about -12 dB. Time is counted at kRate, so the
    // response must have been made at that rate.
    std::complex<double> sum;
    for (size_t i = 0; i < response.size() / 2; ++i)
        sum += static_cast<double>(response[2 * i]) *
               std::polar(1.0, -2.0 * std::numbers::pi * frequency * static_cast<double>(i) / kRate);
    return 20.0 * std::log10(std::abs(sum));
}

std::vector<float> ImpulseResponse(CAudioEffect* e, int32_t frames, int32_t rate = kRate)
{
    // The response is cut off after the given frames, so they must cover the effect's decay. The
    // 8192 frames used for the equalisers are about 171 ms.
    std::vector<float> v(2 * static_cast<size_t>(frames), 0.0f);
    v[0] = v[1] = 1.0f;
    ProcessFrames(e, v, 512, rate);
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
        // 4096 frames make eight full blocks, so state carried from one block to the next is
        // covered as well.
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
    // Twelve bytes are six samples, or three stereo frames. The block holds both ends of the
    // 16-bit range, where a conversion to float and back would first show an error.
    ASSERT_GE(volume->DoEffect(block.data(), 12, -1), 0);
    EXPECT_EQ(block, before);
    // Doubling is set for both parameters, since even and odd samples are both expected to double.
    // 12345 becomes 24690, while -32768 would become -65536 and stays at the lower limit.
    volume->SetParameterValueById(0, 2.0f);
    volume->SetParameterValueById(1, 2.0f);
    ASSERT_GE(volume->DoEffect(block.data(), 12, -1), 0);
    EXPECT_EQ(block, (std::vector<int16_t>{-32768, 32767, 2, -2, 24690, -24690}));
    // The block is processed in place, so this pass doubles the previous result: 24690 would reach
    // 49380, which no longer fits.
    ASSERT_GE(volume->DoEffect(block.data(), 12, -1), 0);
    EXPECT_EQ(block[4], 32767); // beyond the range: saturated, never wrapped
    EXPECT_EQ(block[5], -32768);
}

TEST(Effects, EqualiserResponseFromTheImpulse)
{
    // The parametric equalisers take their bands from the tempo subsystem's
    // design (tests/tempo/EqDesignTest.cpp); without it they pass the sound.
    EffectPtr eq = Make(121);
    // The 6 dB would show at once if the band were in effect; the tolerance of 1e-6 dB below
    // leaves room for nothing but an unchanged impulse.
    eq->SetParameterValueById(CParamEQ::BandParameter(0, CParamEQ::kGain), 6.0f);
    const std::vector<float> ir = ImpulseResponse(eq.get(), 8192);
    EXPECT_NEAR(ResponseDb(ir, 1000.0), 0.0, 1e-6);

    EffectPtr graphic = Make(101);
    graphic->SetParameterValueById(5, -12.0f); // the 1 kHz band
    const std::vector<float> g = ImpulseResponse(graphic.get(), 8192);
    // The band must reach its full cut at its centre, while 31 Hz, five octaves below, has to stay
    // within half a decibel.
    EXPECT_NEAR(ResponseDb(g, 1000.0), -12.0, 0.5);
    EXPECT_NEAR(ResponseDb(g, 31.0), 0.0, 0.5);

    EffectPtr lowCut = Make(124);
    const std::vector<float> lc = ImpulseResponse(lowCut.get(), 8192);
    EXPECT_LT(ResponseDb(lc, 30.0), -15.0);
    EXPECT_NEAR(ResponseDb(lc, 5000.0), 0.0, 0.2);
}

// Mixed in from the start or turned up after playing silent, the echo
// repeats the impulse with the feedback.
TEST(Effects, EchoImpulseResponseRepeatsWithTheFeedback)
{
    // The second round checks that mixing in later brings up no old sound. Noise left in the delay
    // line would show at frame 100, where silence is expected.
    for (const bool playedSilentFirst : {false, true}) {
        SCOPED_TRACE(playedSilentFirst);
        EffectPtr echo = Make(46); // "no echo": neutral until mixed in
        if (playedSilentFirst) {
            std::vector<float> signal = Noise(1024);
            const std::vector<float> before = signal;
            ProcessFrames(echo.get(), signal, 256);
            EXPECT_EQ(signal, before);
        }
        echo->SetParameterValueById(CEchoDelay::kDelay, 10.0f); // 480 frames
        echo->SetParameterValueById(CEchoDelay::kFeedback, 0.5f);
        echo->SetParameterValueById(CEchoDelay::kMix, 0.8f);
        const std::vector<float> ir = ImpulseResponse(echo.get(), 2048);
        EXPECT_FLOAT_EQ(ir[0], 1.0f);
        // The first repeat comes after 480 frames at the mix level, 0.8, and each further one is
        // multiplied by the feedback of 0.5: 0.4 at frame 960, 0.2 at 1440. The factor 2 in the
        // index picks the left channel.
        EXPECT_FLOAT_EQ(ir[2 * 480], 0.8f);
        EXPECT_FLOAT_EQ(ir[2 * 960], 0.4f);
        EXPECT_FLOAT_EQ(ir[2 * 1440], 0.2f);
        EXPECT_FLOAT_EQ(ir[2 * 100], 0.0f);
    }
}

TEST(Effects, ADamagedRateDoesNotSizeTheEchoLines)
{
    // At a million hertz 1 ms would be 1000 frames; the lines are sized as
    // at the highest rate a project runs at.
    EffectPtr echo = Make(46);
    echo->SetParameterValueById(CEchoDelay::kDelay, 1.0f);
    echo->SetParameterValueById(CEchoDelay::kMix, 1.0f);
    const std::vector<float> ir = ImpulseResponse(echo.get(), 2048, 1000000);
    // With the mix at 1 the repeat has the height of the impulse. It must lie 1 ms after it as
    // counted at the highest project rate; frame 1000 is where the damaged rate would have put it.
    EXPECT_FLOAT_EQ(ir[2 * (kMaxProjectSampleRate / 1000)], 1.0f);
    EXPECT_FLOAT_EQ(ir[2 * 1000], 0.0f);
}

TEST(Effects, EchoOptionSelectsAPreset)
{
    EffectPtr echo = Make(41);
    int n = 4;
    EXPECT_EQ(echo->SetEffectOption(1, &n), 0);
    EXPECT_FLOAT_EQ(echo->GetParameterValueById(CEchoDelay::kDelay), 300.0f);
    n = 11;
    EXPECT_EQ(echo->SetEffectOption(1, &n), -16);
    // n still holds the rejected 11, yet the answer is -10 and not -16: an unknown option is
    // reported as such whatever its value.
    EXPECT_EQ(echo->SetEffectOption(2, &n), -10);
    EXPECT_EQ(echo->SetEffectOption(1, nullptr), -1);
}

TEST(Effects, CompressorGainCurve)
{
    EffectPtr made = Make(81);
    // StaticOutputDb is reached through the concrete class, so the cast holds only as long as type
    // 81 creates a CCompressor. The effect still belongs to made.
    auto* c = static_cast<CCompressor*>(made.get());
    c->SetParameterValueById(CCompressor::kThreshold, -20.0f);
    c->SetParameterValueById(CCompressor::kRatio, 4.0f);
    c->SetParameterValueById(CCompressor::kMakeup, 0.0f);
    // A very short attack lets the detector catch up with the steady level well within the 100 ms
    // played below.
    c->SetParameterValueById(CCompressor::kAttack, 0.01f);
    struct Point {
        float inputDb, outputDb;
    };
    // Up to the threshold of -20 dB the level is unchanged; above it the excess is divided by 4.
    // An input of -12 is 8 dB over, leaving 2 and so -18; an input of 0 is 20 over, leaving 5 and
    // so -15.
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
    // The first frame is equal in both channels, pure centre; the second is opposite in them, pure
    // side.
    std::vector<float> centre = {0.5f, 0.5f, 0.3f, -0.3f};
    ProcessFrames(karaoke.get(), centre);
    EXPECT_FLOAT_EQ(centre[0], 0.0f);
    EXPECT_FLOAT_EQ(centre[2], 0.3f); // pure side stays
    EffectPtr enhancer = Make(171);   // preset "wide"
    std::vector<float> wide = {0.6f, 0.2f};
    ProcessFrames(enhancer.get(), wide);
    // The difference of 0.4 grows to 0.64 while the sum of 0.8 stays, so the frame comes out near
    // 0.72 and 0.08.
    EXPECT_NEAR(wide[0] - wide[1], 0.4f * 1.6f, 1e-6);
    EXPECT_NEAR(wide[0] + wide[1], 0.8f, 1e-6);
}

TEST(Effects, DistortionAndReverbChangeTheSignal)
{
    for (int32_t type : {22, 63, 65, 66, 67, 123, 125, 126, 127, 81}) {
        SCOPED_TRACE(type);
        EffectPtr e = Make(type);
        ASSERT_TRUE(e);
        // An effect that counted as inactive could pass the noise through, so this check tells a
        // wrong default from a broken process.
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
// send, two allpasses per channel.
std::vector<float> ReverbReference(std::vector<float> s, int channels, int32_t)
{
    // These settings repeat the reverb's row in the case table below; changing one without the
    // other breaks the comparison. The unnamed block argument is there only to fit the table's
    // function pointer.
    const float room = 0.85f, damping = 0.4f, wet = 0.3f, dry = 0.85f;
    struct Line {
        std::vector<float> v;
        size_t at = 0;
        float store = 0.0f;
        // The current slot holds the oldest sample until it is overwritten, so a line must be
        // read, written and then stepped, and it delays by its full length.
        float& Here() { return v[at]; }
        void Step() { at = at + 1 == v.size() ? 0 : at + 1; }
    };
    // The lengths are given for 44100 Hz and scaled to the test rate: 1116 becomes 1214.69, is cut
    // to 1214 and gets one more, 1215 frames. The second channel's allpasses are 23 longer before
    // scaling, which makes the two sides differ.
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
        // Stereo sums two channels and is halved, so equal channels send as much as a single mono
        // one: 0.03 times the sample either way.
        input *= 0.015f * (channels == 2 ? 0.5f : 1.0f) * 2.0f;
        float tank = 0.0f;
        for (Line& d : combs) {
            const float y = d.Here();
            // The fed-back sample passes a one-pole lowpass first; with a damping of 0.4 damp is
            // 0.16, so 0.84 of the new value is kept. The order of these float operations counts,
            // because the results are compared bit by bit.
            d.store = y * (1.0f - damp) + d.store * damp;
            d.Here() = input + d.store * feedback;
            d.Step();
            tank += y;
        }
        for (int c = 0; c < channels; ++c) {
            float out = tank;
            for (Line& d : allpasses[c]) {
                const float b = d.Here();
                // The line takes the incoming value before out is replaced by the allpass's
                // result, which then feeds the next allpass.
                d.Here() = out + b * 0.5f;
                d.Step();
                out = b - out;
            }
            x[c] = x[c] * dry + out * wet * 3.0f;
        }
    }
    return s;
}

// The compressor as a plain loop: every 16 frames of a block the peak of
// the frames moves the detector, and the gain ramps to the curve's value
// over them.
std::vector<float> CompressorReference(std::vector<float> s, int channels, int32_t block)
{
    const float threshold = -24.0f, ratio = 5.0f, makeup = 7.0f;
    // The factor is what remains of a distance after one frame. For 2 ms, or 96 frames, it is
    // exp(-1/96); its 16th power, about 0.846, covers a whole stretch.
    const auto perFrame = [](float ms) { return std::exp(-1.0f / (0.001f * ms * static_cast<float>(kRate))); };
    const float attack = std::pow(perFrame(2.0f), 16.0f), release = std::pow(perFrame(80.0f), 16.0f);
    float envelope = -120.0f, gain = 1.0f;
    const auto frames = static_cast<int32_t>(s.size()) / channels;
    for (int32_t first = 0, n = 0; first < frames; first += n) {
        // A stretch ends at 16 frames, at the end of the signal or at the end of the block. Blocks
        // of 200 give twelve stretches of 16 and one of 8. n is at least 1, so the division for
        // the ramp holds, and the result depends on the block size.
        n = std::min({16, frames - first, block - first % block});
        float* x = &s[static_cast<size_t>(first * channels)];
        float peak = 0.0f;
        for (int32_t i = 0; i < n * channels; ++i)
            peak = std::max(peak, std::fabs(x[i]));
        // Near silence the level is set to the floor of -120 dB, which keeps the logarithm away
        // from zero.
        const float level = peak > 1e-6f ? 20.0f * std::log10(peak) : -120.0f;
        envelope = level + (level > envelope ? attack : release) * (envelope - level);
        const float over = envelope - threshold;
        // Makeup applies below the threshold too. An envelope of -4 dB is 20 over -24, which
        // leaves 4, so the curve gives -20 + 7 = -13 and the gain is -9 dB.
        const float curve = (over > 0.0f ? threshold + over / ratio : envelope) + makeup;
        const float target = DbToGain(curve - envelope);
        const float step = (target - gain) / static_cast<float>(n);
        for (int32_t i = 0; i < n; ++i) {
            gain += step;
            for (int c = 0; c < channels; ++c)
                x[i * channels + c] *= gain;
        }
        // Setting the target outright keeps the rounding of the added steps from carrying into the
        // next stretch.
        gain = target;
    }
    return s;
}

// The graphic equaliser as plain second-order sections, one band after the
// other, each channel with its own history.
std::vector<float> GraphicEqReference(std::vector<float> s, int channels, int32_t)
{
    // The gain follows from the band number: 2, 5 and 9 give -4.5, -1.5 and 2.5 dB, the values the
    // case table sets.
    for (int band : {2, 5, 9}) {
        const BiquadCoefficients k = PeakingCoefficients(kRate, CGraphicEQ::kFrequencies[band], band - 6.5, 1.41);
        const auto b0 = static_cast<float>(k.b0), b1 = static_cast<float>(k.b1), b2 = static_cast<float>(k.b2);
        const auto a1 = static_cast<float>(k.a1), a2 = static_cast<float>(k.a2);
        for (int c = 0; c < channels; ++c) {
            float v1 = 0.0f, v2 = 0.0f;
            for (size_t i = static_cast<size_t>(c); i < s.size(); i += static_cast<size_t>(channels)) {
                // Both halves of the section share one pair of delayed values, and v2 has to take
                // v1 before v1 is overwritten. The coefficients are designed in double and rounded
                // to float before the loop.
                const float v = s[i] - a1 * v1 - a2 * v2;
                s[i] = b0 * v + b1 * v1 + b2 * v2;
                v2 = v1;
                v1 = v;
            }
        }
    }
    return s;
}

// A loud stretch, a quiet one, a hushed one and a loud one again: the
// compressor's detector attacks, releases and, in silence, sees nothing.
std::vector<float> Phrases(int32_t frames, int channels, float hush)
{
    std::vector<float> v = Noise(frames);
    // Noise returns two samples per frame, so stereo keeps them all and mono keeps the first half.
    v.resize(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < v.size(); ++i) {
        const size_t frame = i / static_cast<size_t>(channels);
        // The pattern repeats after 4000 frames: 1500 loud, 1500 at 0.02, 300 at the hush level
        // and 700 at 0.6. A run of 3000 frames ends just before the first hush.
        v[i] *= frame % 4000 < 1500 ? 1.0f : frame % 4000 < 3000 ? 0.02f : frame % 4000 < 3300 ? hush : 0.6f;
    }
    return v;
}

// The effects work in stretches, side by side and in several passes; each
// gives the bits of its plain loop whatever the block size.
TEST(Effects, EffectsGiveTheBitsOfTheirPlainLoops)
{
    struct Case {
        int32_t type;
        std::vector<std::pair<int32_t, float>> parameters;
        std::vector<float> (*reference)(std::vector<float>, int channels, int32_t block);
        float hush; // the equaliser clears its history on silence, the plain loop does not
    };
    const Case cases[] = {
        {22,
         {{CReverb::kRoomSize, 0.85f}, {CReverb::kDamping, 0.4f}, {CReverb::kWet, 0.3f}, {CReverb::kDry, 0.85f}},
         ReverbReference,
         0.0f},
        {81,
         {{CCompressor::kThreshold, -24.0f},
          {CCompressor::kRatio, 5.0f},
          {CCompressor::kAttack, 2.0f},
          {CCompressor::kRelease, 80.0f},
          {CCompressor::kMakeup, 7.0f}},
         CompressorReference,
         0.0f},
        {101, {{2, -4.5f}, {5, -1.5f}, {9, 2.5f}}, GraphicEqReference, 1e-3f},
    };
    // The block sizes include ones that 16 does not divide, a single frame, and 4096, which leaves
    // a rest of 808 out of 9000 frames.
    for (const Case& t : cases)
        for (int channels : {2, 1})
            for (int32_t block : {333, 4096, 1, 128, 200}) {
                SCOPED_TRACE(testing::Message() << t.type << ", " << channels << " channels, blocks of " << block);
                EffectPtr e = Make(t.type);
                for (const auto& [id, value] : t.parameters)
                    e->SetParameterValueById(id, value);
                const int format = channels == 2 ? AFX_FORMAT_STEREO_FLOAT : AFX_FORMAT_MONO_FLOAT;
                e->SetAudioProperty(4, format);
                e->SetAudioProperty(5, format);
                AFXPlaySpec playSpec = MakeDefaultPlaySpec(kRate);
                playSpec.words[0] = PLAY_MODE_SYNCHRON;
                ASSERT_EQ(e->GlobalPlayStart(&playSpec), 0);
                const int32_t frames = block == 1 ? 3000 : 9000; // past several wraps of every line
                std::vector<float> signal = Phrases(frames, channels, t.hush);
                // The reference works on its own copy and must run before the effect, which
                // overwrites the signal in place.
                const std::vector<float> want = t.reference(signal, channels, block);
                for (int32_t at = 0; at < frames; at += block) {
                    const int32_t n = std::min(block, frames - at);
                    ASSERT_GE(e->DoEffect(signal.data() + static_cast<size_t>(at * channels), n * 4 * channels, -1), 0);
                }
                // Comparing memory allows no tolerance: even a zero of the other sign counts as a
                // difference.
                ASSERT_EQ(std::memcmp(signal.data(), want.data(), want.size() * sizeof(float)), 0);
            }
}

TEST(Effects, AnalyzerMeasuresWithoutChanging)
{
    EffectPtr a = Make(190);
    std::vector<float> block(2 * 100, 0.25f);
    // Index 10 is even and so lies in the left channel. The peak is taken from the magnitude, so
    // -0.75 reads as 0.75, while the right channel stays at 0.25.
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

TEST(Effects, TheGraphicEqualiserAnswersItsBandFrequencies)
{
    const AFXPlaySpec playSpec = MakeDefaultPlaySpec(kRate);
    CGraphicEQ eq(&playSpec);
    struct Case {
        int32_t code;
        float band;
        int result;
        float answer;
    };
    // Code 1 turns a band number from 0 to 9 into its frequency, in the same variable. A band
    // outside that range gives -1 and an unknown code -10, and in both cases the value stays as it
    // was passed.
    for (const Case& c :
         {Case{1, 0, 0, 60}, Case{1, 9, 0, 16000}, Case{1, 10, -1, 10}, Case{1, -1, -1, -1}, Case{2, 3, -10, 3}}) {
        float value = c.band;
        EXPECT_EQ(eq.SpecialCommand(c.code, &value), c.result) << c.code << " " << c.band;
        EXPECT_FLOAT_EQ(value, c.answer) << c.code << " " << c.band;
    }
    // A null pointer gets the answer of an unknown code, -10, and not the -1 of a bad band.
    EXPECT_EQ(eq.SpecialCommand(1, nullptr), -10);
}
