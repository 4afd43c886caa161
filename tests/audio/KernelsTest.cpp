// Sample conversion and mix kernels, the bus reverb, the buffer cleaner,
// the equaliser sections and the small engine helpers.
#include "audio/BusReverb.h"
#include "audio/EmptyObjects.h"
#include "audio/MixHooks.h"
#include "audio/MixKernels.h"
#include "audio/MixerChannel.h"
#include "audio/Mixer.h"
#include "audio/MouseModes.h"
#include "audio/ObjectCurves.h"
#include "audio/ShapeKernels.h"
#include "audio/SizeLabels.h"
#include "core/SampleFormat.h"
#include "listeners/ExportServices.h"
#include "listeners/ModelServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Checks the audio kernels against something simpler: values worked out by hand, a plain scalar
// loop, or the separate kernels run one after the other. Where a result must not depend on the
// vector width or on how a block is cut, the comparison is bit for bit. The tests share global
// state, namely the dither table, the dither random seed, the clip counters, the mouse mode word
// and the service hooks. Tests that build another dither table go back to mode 1 at their end, and
// the hooks set here are cleared again, so that the order of the tests does not matter.
TEST(Kernels, UnditheredConversionRoundsAndSaturates)
{
    // Mode 1 adds no noise: a value is multiplied by 32767.996 and rounded, so 0.5 becomes
    // 16383.998 and then 16384.
    BuildDitherTable(1, 0.0);
    const float in[] = {1.0f, -1.0f, 1.5f, -1.5f, 0.0f, 0.5f, 1e9f, -1e9f, std::numeric_limits<float>::quiet_NaN()};
    int16_t out[9];
    ConvertFloatToShortDithered(out, in, 9);
    // 1.0 scales to 32767.996, which would round to 32768 and no longer fit in 16 bits, so the
    // upper limit has to act before the narrowing.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768); // -32767.996 rounds to the nearest integer
    EXPECT_EQ(out[2], 32767);
    EXPECT_EQ(out[3], -32768);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], 16384);
    EXPECT_EQ(out[6], 32767); // full scale never wraps
    EXPECT_EQ(out[7], -32768);
    // A NaN fails both limit comparisons, so it needs a rule of its own and becomes silence.
    EXPECT_EQ(out[8], 0);
}

TEST(Kernels, SaturatedRoundingAndChannelLayouts)
{
    const struct {
        // These inputs are already in 16-bit steps, not in the range of -1 to 1 that the
        // conversion above takes.
        float in;
        int16_t out;
        // clang-format off
    } roundings[] = {
        {0.4f, 0}, {0.6f, 1}, {-0.6f, -1}, {32767.4f, 32767}, {40000.0f, 32767}, {-40000.0f, -32768},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    // clang-format on
    for (const auto& r : roundings)
        EXPECT_EQ(FloatToShortSaturated(r.in), r.out) << r.in;

    const int16_t left[] = {1, -32768, 32767};
    const int16_t right[] = {-2, 300, 0};
    int16_t interleaved[6];
    // The length passed is the size of one channel in bytes, 3 x 2 = 6.
    InterleaveStereo16(left, right, interleaved, int(sizeof left));
    EXPECT_EQ(std::vector<int16_t>(interleaved, interleaved + 6), (std::vector<int16_t>{1, -2, -32768, 300, 32767, 0}));
    int16_t backLeft[3], backRight[3];
    DeinterleaveStereo16(interleaved, backLeft, backRight, int(sizeof left));
    EXPECT_EQ(0, std::memcmp(backLeft, left, sizeof left));
    EXPECT_EQ(0, std::memcmp(backRight, right, sizeof right));

    float floatLeft[3], floatRight[3];
    // Here the length is a count of frames, 3, not of bytes.
    SplitStereo16ToFloat(floatLeft, floatRight, interleaved, 3);
    // The divisor is 32768 on both sides of zero, so the lowest 16-bit value gives exactly -1
    // while the highest stays just below 1.
    EXPECT_FLOAT_EQ(floatLeft[1], -1.0f);
    EXPECT_FLOAT_EQ(floatRight[0], -2.0f / 32768.0f);
    EXPECT_FLOAT_EQ(floatLeft[2], 32767.0f / 32768.0f);

    float overlapping[] = {1, 2, 3, 4};
    // Source and target overlap. Copying from the front one value at a time would spread the first
    // value and give 1, 1, 1, 1, so the copy has to behave like memmove.
    CopyFloats(overlapping + 1, overlapping, 3);
    EXPECT_EQ(std::vector<float>(overlapping, overlapping + 4), (std::vector<float>{1, 1, 2, 3}));
}

TEST(Kernels, DitherTableIsCentredAndSmall)
{
    // A fixed seed makes the table, and with it the statistics below, the same in each run.
    SeedDitherRand(1234);
    for (int mode : {2, 3}) {
        BuildDitherTable(mode, 0.0);
        const float* t = GetDitherTable();
        double sum = 0.0, peak = 0.0;
        for (int i = 0; i < DITHER_TABLE_SIZE; ++i) {
            sum += t[i];
            peak = std::max(peak, std::fabs(static_cast<double>(t[i])));
        }
        // A mean away from zero would add a constant offset to whatever is dithered.
        EXPECT_NEAR(sum / DITHER_TABLE_SIZE, 0.0, 1e-4) << mode;
        EXPECT_LE(peak, 129.0) << mode; // about half a 16-bit step after the 2^-8
        // Dithered values stay within one step of the exact value and saturate.
        std::vector<float> in(100000);
        // The sine stays at 0.9 of full scale, so that only the value planted at index 7 reaches
        // the limit.
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<float>(std::sin(i * 0.001)) * 0.9f;
        in[7] = 2.0f;
        std::vector<int16_t> out(in.size());
        ConvertFloatToShortDithered(out.data(), in.data(), static_cast<int>(in.size()));
        for (size_t i = 0; i < in.size(); ++i) {
            if (i == 7)
                continue;
            // Rounding moves a value by up to 0.5 and the noise by about 0.5 more, which leaves
            // some room below 1.6.
            ASSERT_NEAR(out[i], in[i] * 32767.99, 1.6) << i;
        }
        EXPECT_EQ(out[7], 32767);
    }
    BuildDitherTable(1, 0.0);
}

// The vector loops against a plain scalar reference: every position of a
// long block (vector body and scalar tail) with ordinary, tie, huge and NaN
// values.
TEST(Kernels, ConversionMatchesScalarReference)
{
    // 1003 values leave a rest of 3 after steps of eight and of 11 after steps of sixteen.
    std::vector<float> in(1003);
    uint32_t seed = 99;
    for (float& v : in) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits of the seed fit a float exactly. Divided by 2^24 and shifted they give
        // values from -1.1 to 1.1, so some lie beyond full scale.
        v = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 2.2f;
    }
    // The first three scale back to a tie or to a float next to one. In the default rounding mode
    // nearbyint takes a tie to the even side, 0.5 to 0 and 1.5 to 2, and the kernel has to agree.
    const float specials[] = {0.5f / 32767.996f,
                              1.5f / 32767.996f,
                              -2.5f / 32767.996f,
                              7.0f,
                              -7.0f,
                              1e30f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    // Each special value goes to the front, the middle and the last nine places, so that the
    // vector body and the scalar tail both meet some of them.
    for (size_t k = 0; k < std::size(specials); ++k)
        for (size_t at : {k, 500 + k, in.size() - 1 - k})
            in[at] = specials[k];
    // The limits come first because converting a float that is out of range to int16_t is
    // undefined. Infinities end there as well, and y == y is false only for a NaN.
    auto rounded = [](float y) -> int16_t {
        if (y >= 32767.0f)
            return 32767;
        if (y <= -32768.0f)
            return -32768;
        return y == y ? static_cast<int16_t>(std::nearbyint(y)) : 0;
    };
    // Undithered, and with triangular noise from the table at the offset the
    // next DitherRand draws.
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        BuildDitherTable(mode, 0.0);
        SeedDitherRand(4321);
        const int start = DitherRand() * 40000 / 32767;
        const float* noise = GetDitherTable() + start;
        // The draw above used up the first random number. Seeding again lets the conversion draw
        // the same one and start at the predicted place in the table.
        SeedDitherRand(4321);
        std::vector<int16_t> out(in.size());
        ConvertFloatToShortDithered(out.data(), in.data(), static_cast<int>(in.size()));
        for (size_t i = 0; i < in.size(); ++i) {
            // With noise the value is first taken to 24-bit full scale, the unit the table is in,
            // and divided by 256 after the noise is added. 8388607 / 256 = 32767.996, so both
            // modes scale alike.
            const float y = mode == 1 ? in[i] * 32767.996f : (in[i] * 8388607.0f + noise[i]) * (1.0f / 256.0f);
            ASSERT_EQ(out[i], rounded(y)) << "value " << i << " = " << in[i];
        }
    }
    BuildDitherTable(1, 0.0);
}

// The vector loops (eight or sixteen values a step, then a scalar tail) give
// exactly what plain loops give, for every length around the step sizes.
TEST(Kernels, VectorLoopsMatchScalarReference)
{
    uint32_t seed = 7;
    // clang-format off
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // Values from -1.3 to 1.3, so that the clip counting below meets values on both sides of
        // full scale.
        return (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 2.6f;
    };
    // clang-format on
    auto same = [](const std::vector<float>& a, const std::vector<float>& b) { // bit for bit, NaN included
        // The data() of an empty vector may be null, which memcmp does not accept even for a
        // length of 0.
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
    };
    for (int n = 0; n <= 70; ++n) {
        std::vector<float> mono(static_cast<size_t>(n)), stereo(2 * static_cast<size_t>(n));
        for (float& v : mono)
            v = next();
        for (float& v : stereo)
            v = next();
        if (n > 5) { // values the peak search must pass over
            stereo[3] = std::numeric_limits<float>::quiet_NaN();
            // Far below the floor of 1e-30 that the peak reference uses, and below the normal
            // floats as well.
            stereo[4] = 1e-39f;
        }

        for (int balance : {0, -32768, 32767, -8192, 12000}) {
            std::vector<float> got = stereo, want = stereo;
            // The length counts the values of the stereo target, so it is twice the number of mono
            // values.
            AddMonoToStereoFloat(mono.data(), got.data(), 2 * n, balance);
            // The upper end needs its own case: (32768 - 32767) / 32768 would leave a trace on the
            // left instead of silence. At the lower end the formula reaches 0 by itself.
            const float gl = balance == 32767 ? 0.0f : balance > 0 ? (32768 - balance) / 32768.0f : 1.0f;
            const float gr = balance == -32768 ? 0.0f : balance < 0 ? (balance + 32768) / 32768.0f : 1.0f;
            for (int i = 0; i < n; ++i) {
                want[2 * i] += mono[i] * gl;
                want[2 * i + 1] += mono[i] * gr;
            }
            ASSERT_TRUE(same(got, want)) << n << " " << balance;
        }

        for (int stride : {1, 2, 3}) {
            std::vector<float> got = stereo, want = stereo;
            // ScaleSamples reports its clips in this global, so it starts from 0 for each stride.
            g_ClipCountScratch = 0;
            ScaleSamples(got.data(), 2 * n, 1.7f, stride);
            int clips = 0;
            // Values between the strides must keep their bits, and they do not count as clips even
            // where they are beyond 1. A stride of 2 thus scales the left channel alone.
            for (int i = 0; i < 2 * n; i += stride) {
                want[i] *= 1.7f;
                clips += std::fabs(want[i]) > 1.0f ? 1 : 0;
            }
            ASSERT_EQ(g_ClipCountScratch, clips) << n << " " << stride;
            ASSERT_TRUE(same(got, want)) << n << " " << stride;
        }
        g_ClipCountScratch = 0;

        // The peaks are passed in and out: a start of 5000 may only rise, as in a search carried
        // on from an earlier block.
        for (int start : {0, 5000}) {
            int left = start, right = start;
            GetStereoPeakFloat(stereo.data(), n, &left, &right);
            // A single frame is not searched, however loud it is, and the start value stays.
            if (n < 2) {
                EXPECT_EQ(left, start);
                continue;
            }
            // Dividing by 32768 is exact for these start values, so a peak of 5000 that nothing
            // exceeds comes back as 5000 after the truncation below.
            float peak[2] = {static_cast<float>(start / 32768.0), static_cast<float>(start / 32768.0)};
            for (int i = 0; i < 2 * n; ++i)
                if (std::fabs(stereo[i]) > peak[i & 1] && std::fabs(stereo[i]) > 1e-30f)
                    peak[i & 1] = std::fabs(stereo[i]);
            EXPECT_EQ(left, static_cast<int>(static_cast<double>(peak[0]) * 32768.0)) << n;
            EXPECT_EQ(right, static_cast<int>(static_cast<double>(peak[1]) * 32768.0)) << n;
        }
    }
}

// The loops built three times (baseline, AVX2 and AVX-512, all vectorised)
// give bit for bit what one value at a time gives, for every length around the vector
// widths and at an odd start, so the main loop and both tails are met.
TEST(Kernels, VectorClonesMatchOneValueAtATime)
{
    uint32_t seed = 11;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 2.6f;
    };
    auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
    };
    for (int frames = 0; frames <= 40; ++frames) {
        const int n = 2 * frames;
        // One value more than needed, so that a kernel can start at index 1, off the vector
        // alignment, and still find n values.
        std::vector<float> x(static_cast<size_t>(n) + 1), base(static_cast<size_t>(n) + 1);
        for (float& v : x)
            v = next();
        for (float& v : base)
            v = next();
        std::vector<int16_t> shorts(static_cast<size_t>(n) + 1);
        // At most 1.3 x 20000 = 26000, so the cast stays within 16 bits.
        for (int16_t& v : shorts)
            v = static_cast<int16_t>(next() * 20000.0f);
        SCOPED_TRACE(testing::Message() << frames << " frames");

        for (int balance : {0, -12000, 9000}) {
            for (bool store : {false, true}) {
                std::vector<float> got = base, want = base;
                AddStereoFloat(x.data() + 1, got.data() + 1, n, balance, store);
                // g belongs to the side the balance turns away from: -12000 gives the right 20768
                // / 32768 = 0.634, and 9000 gives the left 23768 / 32768 = 0.725. The other side
                // keeps a gain of 1.
                const float g = balance < 0 ? (balance + 32768) * (1.0f / 32768.0f)
                                            : (32768 - balance) * (1.0f / 32768.0f);
                const float gain[2] = {balance > 0 ? g : 1.0f, balance < 0 ? g : 1.0f};
                for (int i = 0; i < n; ++i) {
                    const float y = balance == 0 ? x[i + 1] : x[i + 1] * gain[i & 1];
                    want[i + 1] = store ? y : want[i + 1] + y;
                }
                EXPECT_TRUE(same(got, want)) << "AddStereoFloat " << balance << " " << store;
            }
        }
        {
            std::vector<float> got = base, want = base;
            ApplyGain(got.data(), 1, n, 40000.0f);
            // The constant is 1 / 65535, so a factor of 65535 stands for a gain of 1 and 40000 for
            // 0.610.
            const float g = 40000.0f * 1.5259022e-05f;
            for (int i = 0; i < n; ++i)
                want[i + 1] *= g;
            EXPECT_TRUE(same(got, want)) << "ApplyGain";
        }
        {
            std::vector<float> got = base, want = base;
            ApplyGainRamp(got.data(), 1, n, 3000.5f, 15000.25f, 52000.0f);
            // The reference takes each gain from the law and the index, not from the gain before
            // it, so no rounding error builds up along the ramp that a vector loop would have to
            // copy.
            const GainRampLaw law = MakeGainRampLaw(n, 3000.5f, 15000.25f, 52000.0f);
            for (int i = 0; i < n; ++i)
                want[i + 1] *= RampGainAt(law, i);
            EXPECT_TRUE(same(got, want)) << "ApplyGainRamp";
        }
        {
            std::vector<float> got = base, want = base;
            // This kernel and the next take a count of frames where the others take values; the
            // reference loops therefore run over n = 2 x frames.
            AddTrackToMaster(got.data(), x.data(), 0, frames);
            for (int i = 0; i < n; ++i)
                want[i] += x[i];
            EXPECT_TRUE(same(got, want)) << "AddTrackToMaster";
        }
        {
            std::vector<float> got = base, want = base;
            AddScaledToBus(got.data() + 1, x.data(), frames, 0.3f);
            for (int i = 0; i < n; ++i)
                want[i + 1] += x[i] * 0.3f;
            EXPECT_TRUE(same(got, want)) << "AddScaledToBus";
        }
        for (bool store : {false, true}) {
            std::vector<float> got = base, want = base;
            // The source is read at every second value from index 1 on: 1, 3, 5. A balance of
            // 32767 sends it to the right only, and the left values must stay as they are even
            // when storing.
            AddMonoToTrack(x.data(), 1, got.data(), 0, n, 32767, 0, store);
            for (int i = 0; i < frames; ++i)
                want[2 * i + 1] = store ? x[2 * i + 1] : want[2 * i + 1] + x[2 * i + 1];
            EXPECT_TRUE(same(got, want)) << "AddMonoToTrack " << store;
        }
        {
            std::vector<float> got(static_cast<size_t>(n)), want(static_cast<size_t>(n));
            ShortToFloat(got.data(), shorts.data() + 1, n);
            for (int i = 0; i < n; ++i)
                want[i] = static_cast<float>(shorts[i + 1]) * (1.0f / 32768.0f);
            EXPECT_TRUE(same(got, want)) << "ShortToFloat";
        }
        {
            PlayListEntry object{};
            object.ple_Volume = 50000;
            object.ple_FadeInShape = 35;
            std::vector<float> got = base, want = base;
            // The fade is 3 x n + 5 values long and the block begins 7 values into it, so a block
            // that is not empty ends before the fade does.
            ApplyFadeIn(got.data(), 1, &object, nullptr, 3 * n + 5, 7, n);
            const QuadraticFadeLaw law = MakeQuadraticFadeLaw(0.0f, 50000.0f, 35, 3 * n + 5, 7);
            for (int i = 0; i < n; ++i)
                want[i + 1] *= QuadraticFadeAt(law, static_cast<float>(i));
            EXPECT_TRUE(same(got, want)) << "fade";
        }
    }
}

// Dither noise: rectangular noise of mode 2 and triangular noise of mode 3
// have the variances of their shapes, the amplitude exponent scales them,
// and dithering a constant between two steps with full-width triangular
// noise averages to it.
TEST(Kernels, DitherNoiseStatistics)
{
    struct Case {
        int mode;
        double exponent, variance; // in table units (2^-8 of a 16-bit step)
    };
    // Even noise between -128 and 128 has the variance 128 x 128 / 3 = 5461. Triangular noise is
    // the sum of two even ones of half that width, 2 x 64 x 64 / 3 = 2731. An exponent of 1
    // doubles the amplitude and so makes the variance four times as large.
    const Case cases[] = {
        {2, 0.0, 128.0 * 128.0 / 3.0}, {3, 0.0, 2.0 * 64.0 * 64.0 / 3.0}, {3, 1.0, 4.0 * 2.0 * 64.0 * 64.0 / 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SeedDitherRand(77);
        BuildDitherTable(c.mode, c.exponent);
        const float* t = GetDitherTable();
        double sum = 0.0, squares = 0.0;
        for (int i = 0; i < DITHER_TABLE_SIZE; ++i) {
            sum += t[i];
            squares += static_cast<double>(t[i]) * t[i];
        }
        // The squared mean is taken off below, so that a small offset does not count as noise.
        const double mean = sum / DITHER_TABLE_SIZE;
        EXPECT_NEAR(squares / DITHER_TABLE_SIZE - mean * mean, c.variance, c.variance * 0.03);
    }
    // Triangular noise one step wide each side (exponent 1) averages out the
    // rounding: the mean of the dithered values is the exact one.
    BuildDitherTable(3, 1.0);
    // Without noise each of these values would round to 100 and the 0.3 would be lost.
    std::vector<float> in(200000, static_cast<float>(100.3 / 32767.996));
    std::vector<int16_t> out(in.size());
    ConvertFloatToShortDithered(out.data(), in.data(), static_cast<int>(in.size()));
    double sum = 0.0;
    for (int16_t v : out) {
        // The noise reaches one step to each side, so 100.3 lies between 99.3 and 101.3 before
        // rounding, and only 99, 100 and 101 can come out.
        ASSERT_GE(v, 99);
        ASSERT_LE(v, 101);
        sum += v;
    }
    EXPECT_NEAR(sum / static_cast<double>(out.size()), 100.3, 0.02);
    BuildDitherTable(1, 0.0);
}

TEST(Kernels, FormatConversions)
{
    const uint8_t packed[] = {0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F};
    int16_t s16[2];
    // The bytes are little-endian and the length counts bytes. 00 80 FF is -32768 in 24 bits, and
    // dropping the lowest byte divides it by 256, which gives -128.
    Packed24To16(s16, packed, 6);
    EXPECT_EQ(s16[0], -128);
    EXPECT_EQ(s16[1], 32767);
    float f[2];
    Packed24ToFloat(f, packed, 6);
    EXPECT_NEAR(f[0], -32768.0 / 8388608.0, 1e-9);
    EXPECT_NEAR(f[1], 1.0, 1e-6);

    const uint8_t bytes[] = {0x80, 0x00, 0xFF};
    float b[3];
    // The flag says that the bytes are unsigned with 0x80 as zero. Without it the same bytes are
    // signed: 0x80 is then -128 / 128 = -1 and 0xFF is -1 / 128.
    Byte8ToFloat(b, bytes, 3, true);
    EXPECT_EQ(b[0], 0.0f);
    EXPECT_EQ(b[1], -1.0f);
    Byte8ToFloat(b, bytes, 3, false);
    EXPECT_EQ(b[0], -1.0f);
    EXPECT_EQ(b[2], -1.0f / 128.0f);

    // In place: 16-bit to float and mono to stereo run from the end.
    std::vector<uint8_t> buffer(4 * 8);
    const int16_t shorts[] = {-32768, 0, 16384, 32767};
    std::memcpy(buffer.data(), shorts, sizeof shorts);
    // The four values grow from 8 bytes to 16 here and to 32 as stereo, the whole size of the
    // buffer. A pass from the front would overwrite values it has not read yet.
    ConvertShortToFloat(buffer.data(), 4);
    auto* floats = reinterpret_cast<float*>(buffer.data());
    EXPECT_EQ(floats[0], -1.0f);
    EXPECT_EQ(floats[2], 0.5f);
    MonoToStereo32(floats, 4);
    EXPECT_EQ(floats[4], 0.5f);
    EXPECT_EQ(floats[5], 0.5f);
    EXPECT_EQ(floats[1], -1.0f);

    int16_t wide[4];
    const uint8_t eight[] = {0x00, 0x80, 0xFF, 0x7F};
    // 0x80 is zero here too, so the highest byte gives (255 - 128) x 256 = 32512 and does not
    // reach 32767.
    Widen8To16(wide, eight, 4, 8, true);
    EXPECT_EQ(wide[0], -32768);
    EXPECT_EQ(wide[1], 0);
    EXPECT_EQ(wide[2], 127 * 256);

    float left[2], right[2];
    const uint8_t stereo24[] = {0, 0, 0x40, 0, 0, 0xC0, 0, 0, 0x40, 0, 0, 0xC0, 0xAA}; // trailing partial byte
    // Twelve bytes make the two frames that left and right have room for; the thirteenth must not
    // start another.
    SplitStereo24ToFloat(left, right, stereo24, 13);
    EXPECT_EQ(left[0], 0.5f);
    EXPECT_EQ(right[1], -0.5f);
}

TEST(Kernels, MixKernelsBalanceAndClipCounters)
{
    // Mono into stereo: -32768 only left, +32767 only right.
    const int16_t mono[2] = {1000, -1000};
    int16_t target[4] = {1, 2, 3, 4};
    // The length of 4 counts target values, so both mono samples are used.
    AddMonoToStereo16(mono, target, 4, -32768, 0, false);
    EXPECT_EQ(target[0], 1001);
    EXPECT_EQ(target[1], 2); // right untouched
    // Storing replaces only the side that is written: the right becomes 1000 and not 1002, while
    // the left keeps the 1001 of the call before.
    AddMonoToStereo16(mono, target, 4, 32767, 0, true);
    EXPECT_EQ(target[0], 1001);
    EXPECT_EQ(target[1], 1000);

    // Saturating stereo add counts clips per channel.
    ResetClipCounters();
    const int16_t src[2] = {30000, -30000};
    int16_t sum[2] = {10000, -10000};
    // The sums are 40000 and -40000, one value out of range on each side.
    AddStereo16(src, sum, 2, 0, 0, false);
    EXPECT_EQ(sum[0], 32767);
    EXPECT_EQ(sum[1], -32768);
    EXPECT_EQ(g_ClipCountLeft, 1);
    EXPECT_EQ(g_ClipCountRight, 1);
    // A positive balance scales the left channel, and still saturates.
    int16_t sum2[2] = {30000, 0};
    // A balance of 16384 halves the left source, and 30000 + 15000 = 45000 is still too large for
    // 16 bits.
    AddStereo16(src, sum2, 2, 16384, 0, false);
    EXPECT_EQ(sum2[0], 32767);

    // Rising ramps count clips on both counters, falling ones do not.
    ResetClipCounters();
    int16_t values[4] = {30000, 30000, 30000, 30000};
    // 65536 is a gain of 1. On the way to 2 the values pass full scale once the gain exceeds 32767
    // / 30000 = 1.09.
    RampGain16(values, 4, 65536, 2 * 65536);
    EXPECT_GT(g_ClipCountLeft, 0);
    EXPECT_EQ(g_ClipCountLeft, g_ClipCountRight);
    ResetClipCounters();
    int16_t down[4] = {30000, 30000, 30000, 30000};
    // The first value, 30000 x 2, is still limited to 32767 but is not counted.
    RampGain16(down, 4, 2 * 65536, 65536);
    EXPECT_EQ(down[0], 32767);
    EXPECT_EQ(g_ClipCountLeft, 0);

    ResetClipCounters();
    int16_t g[2] = {20000, 20000};
    // A gain of 2 takes both values to 40000, one clip for each side.
    ApplyGain16(g, 2, 2 * 65536);
    EXPECT_EQ(g_ClipCountLeft, 1);
    EXPECT_EQ(g_ClipCountRight, 1);

    // Float kernels.
    float s[4] = {1.0f, 1.0f, 0.5f, 0.5f};
    float t[4] = {0, 0, 0, 0};
    AddStereoFloat(s, t, 4, -16384, false);
    EXPECT_EQ(t[0], 1.0f);
    EXPECT_EQ(t[1], 0.5f);
    // When source and target are the same, the values are replaced by their weighted selves
    // although store is false: the left becomes 1 x 0.5 = 0.5 and not 1 + 0.5.
    AddStereoFloat(s, s, 4, 16384, false); // in place
    EXPECT_EQ(s[0], 0.5f);
    EXPECT_EQ(s[1], 1.0f);
    float m[2] = {0.5f, 0.25f};
    float st[4] = {0, 0, 0, 0};
    AddMonoToStereoFloat(m, st, 4, 16384);
    EXPECT_EQ(st[0], 0.25f);
    EXPECT_EQ(st[1], 0.5f);
}

TEST(Kernels, ResamplersInterpolateAndContinue)
{
    const int16_t source[] = {100, -100, 200, -200, 300, -300, 400, -400};
    int16_t out[16];
    ResampleState same;
    // The count of 8 is in values, and the result is the number of source frames used up, here 4.
    // With a step of 1 the output is the source itself, without a delay.
    EXPECT_EQ(Resample16(same, out, source, 8, 1.0, 2), 4);
    EXPECT_EQ(std::vector<int16_t>(out, out + 8), std::vector<int16_t>(source, source + 8));

    ResampleState half;
    // A step of 0.5 moves half a source frame for each output frame, so four output frames use up
    // two source frames.
    const int consumed = Resample16(half, out, source, 8, 0.5, 2); // 4 output frames
    EXPECT_EQ(consumed, 2);
    EXPECT_EQ(out[0], 50); // midpoint between the previous frame (0) and the first
    EXPECT_EQ(out[2], 100);
    EXPECT_EQ(out[4], 150);
    EXPECT_EQ(out[6], 200);
    // The next call continues from the carried phase and frame.
    Resample16(half, out, source + 2 * consumed, 4, 0.5, 2);
    // Halfway between 200, carried in the state, and 300. A fresh state would start from 0 and
    // give 150.
    EXPECT_EQ(out[0], 250);
    EXPECT_EQ(out[1], -250);

    const uint8_t s24[] = {0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4};
    uint8_t o24[12];
    ResampleState r24;
    // The count is again in values, not bytes: 4 values of 3 bytes each are 2 frames.
    EXPECT_EQ(Resample24(r24, o24, s24, 4, 1.0, 2), 2);
    EXPECT_EQ(0, std::memcmp(o24, s24, 12));
}

// The fused region pass against the kernels it stands in for, run one after
// the other on the same data: equal bit for bit. The pass is cut into
// pieces at odd places, as source blocks and curve segments cut it.
TEST(Kernels, FusedRegionPassMatchesTheKernelsOneByOne)
{
    using Volume = RegionGainLaws::Volume;
    struct Case {
        const char* name;
        int32_t count; // values
        Volume volume;
        int32_t rampOrigin;   // first value of the ramp or level
        int32_t fadeElements; // 0: no fade
        // How many values of the fade lie before the block; 2400 of 5000 enters it nearly halfway.
        int32_t fadeStart;
        int8_t shape;
        float fixedFactor; // 65535: none
        int balance;
        bool store;
        // Further places where a piece ends. After an odd cut the next piece begins on a right
        // value, so the pass has to take the side from the position in the region and not from the
        // start of the piece.
        std::vector<int32_t> cuts;
    };
    // clang-format off
    const Case cases[] = {
        {"ramp, whole vectors", 4096, Volume::Ramp, 0, 0, 0, 0, 65535.0f, 0, true, {}},
        {"ramp with a rest, odd cuts", 1006, Volume::Ramp, 0, 0, 0, 0, 65535.0f, 0, true, {7, 130, 131, 999}},
        {"ramp after a gap", 700, Volume::Ramp, 10, 0, 0, 0, 65535.0f, 0, false, {3, 64, 333}},
        {"ramp and fade-in, added", 2050, Volume::Ramp, 0, 3000, 100, 40, 65535.0f, 0, false, {1, 518}},
        {"level and fade, balance left", 900, Volume::Level, 0, 900, 0, -70, 65535.0f, -9000, true, {5}},
        {"fade and fixed gain, balance right", 1200, Volume::None, 0, 5000, 2400, 100, 40000.0f, 12000, false, {9, 800}},
        {"fixed gain only", 78, Volume::None, 0, 0, 0, 0, 21000.0f, 0, true, {}},
        {"plain copy", 64, Volume::None, 0, 0, 0, 0, 65535.0f, 0, false, {1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> source(static_cast<size_t>(c.count));
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<int16_t>(std::lround(30000 * std::sin(i * 0.37) * std::cos(i * 0.011)));
        // The target is not empty at the start, so that adding where storing is asked for, or the
        // reverse, would show.
        std::vector<float> start(source.size());
        for (size_t i = 0; i < start.size(); ++i)
            start[i] = 0.25f * static_cast<float>(std::sin(i * 0.2));
        const float levelFrom = 3000.5f, levelTo = 15000.25f, m = 52000.0f;
        const int32_t rampElements = c.count - c.rampOrigin;
        PlayListEntry object{};
        object.ple_Volume = 47000;
        object.ple_FadeInShape = c.shape;

        // The kernels one by one.
        std::vector<float> work(source.size());
        // The order of the steps is part of the result. Each float multiplication rounds, so
        // swapping volume, fade, fixed gain and balance could change the last bits.
        ShortToFloat(work.data(), source.data(), c.count);
        if (c.volume == Volume::Ramp)
            ApplyGainRamp(work.data(), c.rampOrigin, rampElements, levelFrom, levelTo, m);
        else if (c.volume == Volume::Level)
            ApplyGain(work.data(), c.rampOrigin, rampElements, m * levelFrom * (1.0f / 16384.0f));
        if (c.fadeElements)
            ApplyFadeIn(work.data(), 0, &object, nullptr, c.fadeElements, c.fadeStart, c.count);
        ApplyGain(work.data(), 0, c.count, c.fixedFactor);
        std::vector<float> expected = start;
        AddStereoFloat(work.data(), expected.data(), c.count, c.balance, c.store);

        // The fused pass, piece by piece.
        RegionGainLaws laws;
        // The laws are made once for the whole region and hold for each piece, because a piece
        // passes its position along. Made anew for a piece, ramp and fade would start over at the
        // cut.
        laws.ramp = MakeGainRampLaw(rampElements, levelFrom, levelTo, m);
        // A level of 16384 is unity: 52000 x 3000.5 / 16384 = 9523 on the scale where 65535 is 1,
        // a gain of about 0.145. The expression is written as in the ApplyGain call above, so that
        // both sides round alike.
        laws.level = GainOfFactor(m * levelFrom * (1.0f / 16384.0f));
        laws.rampOrigin = c.rampOrigin;
        laws.fade = c.fadeElements != 0;
        laws.fadeLaw = MakeQuadraticFadeLaw(0.0f, 47000.0f, c.shape, c.fadeElements, c.fadeStart);
        // A factor of 65535 means no gain, so whether to multiply is kept apart from the gain
        // itself.
        laws.fixed = GainFactorActs(c.fixedFactor);
        laws.fixedGain = GainOfFactor(c.fixedFactor);
        laws.store = c.store;
        if (c.balance != 0) {
            const float g = c.balance < 0 ? static_cast<float>(c.balance + 32768) / 32768.0f
                                          : static_cast<float>(32768 - c.balance) / 32768.0f;
            // Without a balance the pass leaves out the weighing, and left and right are not set.
            laws.weighed = true;
            laws.left = c.balance > 0 ? g : 1.0f;
            laws.right = c.balance < 0 ? g : 1.0f;
        }
        std::vector<float> fused = start;
        std::vector<int32_t> bounds = c.cuts;
        // The volume law is chosen for a whole piece, so a piece must not reach across the ramp's
        // first value. With an origin of 10 and cuts at 3, 64 and 333, the pieces 0 to 3 and 3 to
        // 10 run without volume and those from 10 on with it.
        bounds.push_back(c.rampOrigin);
        bounds.push_back(c.count);
        std::sort(bounds.begin(), bounds.end());
        int32_t at = 0;
        for (int32_t end : bounds) {
            // An origin of 0 or a repeated bound would give an empty piece.
            if (end <= at)
                continue;
            RegionGainLaws piece = laws;
            piece.volume = at >= c.rampOrigin ? c.volume : Volume::None;
            ShapeStereo16Into(source.data() + at, fused.data() + at, at, end - at, piece);
            at = end;
        }
        for (int32_t i = 0; i < c.count; ++i)
            ASSERT_EQ(std::memcmp(&fused[static_cast<size_t>(i)], &expected[static_cast<size_t>(i)], 4), 0)
                << "value " << i << ": " << fused[static_cast<size_t>(i)] << " vs " << expected[static_cast<size_t>(i)];
    }
}

// Levels and ramps so small that the widening's 2^-15 applied to them
// would leave the normal floats: the fused pass still rounds as the
// widening followed by the gain does.
TEST(Kernels, FusedRegionPassRoundsLikeTheKernelsNearTheSmallestFloats)
{
    constexpr int32_t kCount = 256;
    std::vector<int16_t> source(kCount);
    for (int32_t i = 0; i < kCount; ++i)
        source[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(30000 * std::sin(i * 0.37)));
    // 3.1e-36 / 32768 is 9.5e-41, below the smallest normal float of 1.18e-38, where bits are
    // lost. 1.0e-31 / 32768 is about 3.1e-36 and still normal, so it covers the ordinary case.
    for (float gain : {3.1e-36f, 7.7e-38f, 1.0e-31f}) {
        SCOPED_TRACE(gain);
        RegionGainLaws laws;
        laws.store = true;
        std::vector<float> level(kCount), ramp(kCount), want(kCount);
        laws.volume = RegionGainLaws::Volume::Level;
        laws.level = gain;
        ShapeStereo16Into(source.data(), level.data(), 0, kCount, laws);
        laws.volume = RegionGainLaws::Volume::Ramp;
        laws.ramp = {gain, gain / 64.0f, kCount};
        ShapeStereo16Into(source.data(), ramp.data(), 0, kCount, laws);
        for (int32_t i = 0; i < kCount; ++i) {
            // Widening a 16-bit value by 2^-15 is exact, so the only rounding is that of the
            // product with the gain. Multiplying the gain by 2^-15 first would round a tiny gain
            // before it meets the sample.
            const float widened = static_cast<float>(source[static_cast<size_t>(i)]) * (1.0f / 32768.0f);
            const float wantLevel = widened * gain, wantRamp = widened * RampGainAt(laws.ramp, i);
            ASSERT_EQ(std::memcmp(&level[static_cast<size_t>(i)], &wantLevel, 4), 0) << "level, value " << i;
            ASSERT_EQ(std::memcmp(&ramp[static_cast<size_t>(i)], &wantRamp, 4), 0) << "ramp, value " << i;
        }
    }
}

TEST(BusReverb, LengthsGainsIdleResetAndDryValue)
{
    ProjektInfo project{};
    project.pi_Periods = 48000;
    BusReverb reverb{};
    reverb.roomSize = 20.0f;
    reverb.reverbTime = 1500.0f;
    reverb.damping = 0.75f;
    InitBusReverb(&project, &reverb);
    const int32_t expected[] = {960,  1089, 1245, 1297, 1556, 1712, 1920, 2075,
                                2335, 2542, 1011, 1037, 672,  672,  672,  672};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(reverb.lengths[i], expected[i]) << i;
    // A pass through the delay is damped so that the sound falls by 60 dB, a factor of 10^-3,
    // within the reverb time. 960 of 1.5 x 48000 = 72000 give 10^-0.04 = 0.912.
    EXPECT_NEAR(reverb.gains[0], std::pow(10.0, -3.0 * 960 / (1.5 * 48000)), 1e-6);
    ASSERT_NE(reverb.memory, nullptr);

    // Time limits: 20 ms gives tiny gains, 10000 ms gains close to 1.
    BusReverb quick = reverb;
    // The copy holds the same pointer as reverb. Clearing it makes InitBusReverb give quick a
    // buffer of its own, so that freeing quick below leaves reverb's memory alone.
    quick.memory = nullptr;
    quick.reverbTime = 1.0f;
    InitBusReverb(&project, &quick);
    // The limit is written back into the settings, not only used for the gains.
    EXPECT_EQ(quick.reverbTime, 20.0f);
    EXPECT_NEAR(quick.gains[0], 0.001, 1e-6); // 60 dB within one pass of the shortest comb
    quick.reverbTime = 1e6f;
    InitBusReverb(&project, &quick);
    // 10000 ms are 480000 frames, and for the length of 1037 the formula above gives 10^-0.0065 =
    // 0.985.
    EXPECT_GT(quick.gains[11], 0.98f);
    FreeBusReverb(&quick);

    // With the dry value 32767 the output is only the reverb (silent at first).
    std::vector<float> block(2 * 480, 0.0f);
    block[0] = 1.0f;
    block[1] = 1.0f;
    // The block has 480 frames and the shortest length is 672, so the impulse is still inside the
    // delays. The 4800 frames of the tail are enough for it to come out.
    BusReverbFloat(&reverb, 32767, block.data(), static_cast<int>(block.size()), 2, false);
    EXPECT_EQ(block[0], 0.0f); // no dry signal, and the combs have not echoed yet
    std::vector<float> tail(2 * 4800, 0.0f);
    BusReverbFloat(&reverb, 32767, tail.data(), static_cast<int>(tail.size()), 2, false);
    double energy = 0.0;
    for (float v : tail)
        energy += v * v;
    EXPECT_GT(energy, 0.0);

    // A tail below the idle threshold is reset to zero.
    for (int32_t i = 0; i < reverb.memoryLength; ++i)
        reverb.memory[i] = 1e-9f;
    std::vector<float> quiet(64, 0.0f);
    BusReverbFloat(&reverb, 16384, quiet.data(), 64, 2, false);
    int nonZero = 0;
    for (int32_t i = 0; i < reverb.memoryLength; ++i)
        nonZero += reverb.memory[i] != 0.0f;
    // Left to decay, such a tail would sink into subnormal floats, which many processors handle
    // slowly.
    EXPECT_EQ(nonZero, 0);
    FreeBusReverb(&reverb);
    EXPECT_EQ(reverb.memory, nullptr);
}

TEST(MixerChannel, SilenceCleanerAndSections)
{
    std::vector<float> zeros(32, 0.0f);
    EXPECT_EQ(CheckSilenceAndSetZeroQuick(zeros.data(), 32, 1), 8); // only the probe is looked at

    std::vector<float> dirty(32, 0.25f);
    dirty[0] = std::numeric_limits<float>::quiet_NaN();
    dirty[20] = 1e-20f;
    dirty[21] = std::numeric_limits<float>::quiet_NaN();
    // The probe finds 0.25, so the whole buffer is gone through. The 3 are the two NaNs and the
    // 1e-20, each of them set to zero.
    EXPECT_EQ(CheckSilenceAndSetZeroQuick(dirty.data(), 32, 1), 3);
    EXPECT_EQ(dirty[0], 0.0f);
    EXPECT_EQ(dirty[20], 0.0f);
    EXPECT_EQ(dirty[21], 0.0f);
    EXPECT_EQ(dirty[1], 0.25f);

    // A biquad with unity feed-through passes the signal; gain 0 bands are
    // skipped except for the second-order types.
    SectionState states[2]{};
    states[0].w[0] = 1.0f;
    // The section of the type 4 band halves the signal, so 0.5 comes out as 0.25 although the
    // band's gain is 0.
    states[1].w[0] = 0.5f;
    EqBand bands[2] = {{0.0f, 100.0f, 1.0f, 0}, {0.0f, 100.0f, 1.0f, 4}};
    std::vector<float> signal(2 * 16, 0.5f);
    ProcessEqChain(states, bands, 2, signal.data(), 16, 2, 0.0, 2);
    EXPECT_EQ(signal[0], 0.25f); // only the type 4 band ran

    // Invalid history is detected and reset.
    uint32_t nan = 0xFFC00000u;
    // The bits are those of a quiet NaN. In a recursive filter it would be fed back and spoil the
    // output from then on.
    std::memcpy(&states[0].w[7], &nan, 4);
    EXPECT_TRUE(FilterStateInvalid(states, 2));
    ResetFilterState(states, 1, 3);
    EXPECT_FALSE(FilterStateInvalid(states, 2));
}

TEST(MixerChannel, DefaultsAndMasterMute)
{
    ProjektInfo project{};
    NewList(&project.pi_SampleInfoList, &project.pi_SampleInfoCount);
    ResetProjectMixSettings(&project);
    MixSettings* s = GetMixSettingsOf(&project, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(GetMixSettingsOf(&project, 1), nullptr);
    // 0xFFFF is not an index past the end but another way to the settings at 0, whereas index 1
    // has none here.
    EXPECT_EQ(GetMixSettingsOf(&project, 0xFFFF), s);
    EXPECT_EQ(s->masterVolume[0], 0.5f);
    EXPECT_TRUE(s->flags & MIX_BUS0_REVERB_HELD);
    EXPECT_EQ(s->bands[1].frequency, 1000.0f);
    EXPECT_EQ(s->bands[4].frequency, 5000.0f);

    // Muted master: silent in playback, heard in an export.
    s->flags |= MIX_MASTER_MUTED;
    float block[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    MasterStrip(&project, block, 2, 0x4 | 0x8);
    EXPECT_EQ(block[0], 0.0f);
    GetExportServices().IsExportRunning = [] { return true; };
    float block2[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    MasterStrip(&project, block2, 2, 0x4 | 0x8);
    // The default master volume of 0.5 halves the 0.5, so the export gets the level it would have
    // without the mute.
    EXPECT_EQ(block2[0], 0.25f);
    // Left in place, the hook would make later calls of MasterStrip take playback for an export.
    GetExportServices().IsExportRunning = nullptr;
    ReleaseProjectMixing(&project);
}

// The master volume scales each side by its own factor and counts the
// values it drives past full scale on that side only.
TEST(MixerChannel, MasterVolumeScalesAndCountsClipsPerSide)
{
    ProjektInfo project{};
    NewList(&project.pi_SampleInfoList, &project.pi_SampleInfoCount);
    ResetProjectMixSettings(&project);
    MixSettings* s = GetMixSettingsOf(&project, 0);
    ASSERT_NE(s, nullptr);
    struct Case {
        float left, right;
        int32_t leftClips, rightClips;
    };
    // Frames: (0.3, -0.6), (0.45, 0.2), (-0.9, 0.7), (0.1, -0.4), (0.6, 0.9).
    const float frames[] = {0.3f, -0.6f, 0.45f, 0.2f, -0.9f, 0.7f, 0.1f, -0.4f, 0.6f, 0.9f};
    // With 2.0 and 1.5 the left passes full scale at 0.9 and 0.6, giving 1.8 and 1.2, and the
    // right at 0.7 and 0.9, giving 1.05 and 1.35: two clips each. The last two cases clip on one
    // side only and would show a count that went to the wrong counter.
    const Case cases[] = {{2.0f, 1.5f, 2, 2}, {0.5f, 3.0f, 0, 4}, {1.0f, 2.0f, 0, 3}, {2.5f, 1.0f, 3, 0}};
    for (const Case& c : cases) {
        s->masterVolume[0] = c.left;
        s->masterVolume[1] = c.right;
        float block[10];
        std::memcpy(block, frames, sizeof block);
        MasterStrip(&project, block, 5, 0x4 | 0x8);
        // Values past full scale are counted but not limited: -0.9 x 2.0 stays -1.8.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(block[i], frames[i] * ((i & 1) ? c.right : c.left)) << c.left << " " << c.right << " " << i;
        // The counters are not reset between the cases, so each call has to begin its count at
        // zero. The second case expects 0 on the left right after a case with 2.
        EXPECT_EQ(g_ClipCountLeft, c.leftClips) << c.left << " " << c.right;
        EXPECT_EQ(g_ClipCountRight, c.rightClips) << c.left << " " << c.right;
    }
    ReleaseProjectMixing(&project);
}

TEST(ArrangerTables, MouseModesSizeLabelsAndEmptyObjects)
{
    EXPECT_EQ(CommandForMouseMode(0x402), 482);
    EXPECT_EQ(MouseModeForCommand(482), 0x402u);
    // An unlisted command and, below, an unlisted mode get a fallback, 0x40000 and 488, instead of
    // an error.
    EXPECT_EQ(MouseModeForCommand(999), 0x40000u);
    EXPECT_EQ(CommandForMouseMode(0x1234), 488);
    char label[32];
    // Sizes are in units of 1024 bytes, and the upper limit belongs to its class: 3 is still in
    // 0K-3K, and 9437184 = 9 x 1024 x 1024 is still in 5G-9G.
    struct {
        uint64_t kb;
        const char* text;
    } cases[] = {{3, "01 0K-3K"}, {4, "02 3K-100K"}, {10000000, "19 >9G"}, {9437184, "18 5G-9G"}};
    for (auto& c : cases) {
        // The size is handed over as a low and a high half of 32 bits; for these sizes the high
        // half is 0.
        GetMemorySizeLabel(label, static_cast<uint32_t>(c.kb), static_cast<uint32_t>(c.kb >> 32));
        EXPECT_STREQ(label, c.text);
    }
    ProjektInfo wave{};
    wave.pi_Kind = PROJEKT_KIND_WAVE;
    EXPECT_FALSE(RemoveEmptyObjects(&wave));

    ProjektInfo arrangement{};
    arrangement.pi_Kind = PROJEKT_KIND_VIP;
    GetModelServices().GetArrangementModeSetting = [](const ProjektInfo*) { return 0; };
    // The mode word is global, so it is kept here and put back at the end for the tests that
    // follow.
    const uint32_t saved = GetMouseModeWord();
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_INTELLI));
    // The word does hold 0x400, as the next call without a project shows. For an arrangement its
    // own setting counts as well, and with that at 0 the answer is no.
    EXPECT_FALSE(IsMouseModeFlagSet(0x400, &arrangement));
    EXPECT_TRUE(IsMouseModeFlagSet(0x400, nullptr));
    EXPECT_FALSE(IsCurrentMouseModeCommand(482, &arrangement));
    EXPECT_TRUE(IsCurrentMouseModeCommand(482, nullptr));
    GetModelServices().GetArrangementModeSetting = nullptr;
    SetMouseModeWord(saved);
}

} // namespace
