/*
 * Checks the conversions, channel splits and peak searches for 8, 16, 24-bit and float samples
 * with small hand-worked buffers. Functions that depend on the audio engine reach it through an
 * AudioFormatLink; LinkScope installs one for a test, and the link from TestLink answers from the
 * globals below, so a test steers the code by setting them. Output buffers often carry spare 0xEE
 * bytes that must survive, which exposes a write past the last sample. The packed 24-bit results
 * are also handed to a Python script through temporary files. Counts differ in unit between the
 * functions: frames, samples or bytes.
 */
#include "core/SampleFormat.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <vector>

namespace {

// Installs an engine link for one test and removes it afterwards.
struct LinkScope {
    explicit LinkScope(const AudioFormatLink& link) { SetAudioFormatLink(link); }
    // Leaving the scope installs an empty link, not the previous one, so scopes must not be
    // nested.
    ~LinkScope() { SetAudioFormatLink(AudioFormatLink{}); }
};

// Read by the link at each call, so a test may change them while the link is installed. They
// outlive the test; those that change the type or the dither mode end with 1 again.
int g_sampleType = 1;
int g_ditherMode = 1;
std::vector<float> g_noise;

AudioFormatLink TestLink()
{
    AudioFormatLink link{};
    link.sampleType = [] { return g_sampleType; };
    link.ditherMode = [] { return g_ditherMode; };
    link.ditherNoiseTable = [](int* entries) -> const float* {
        *entries = static_cast<int>(g_noise.size());
        // The pointer is into g_noise itself, so the vector must not be resized while a conversion
        // runs.
        return g_noise.data();
    };
    return link;
}

int32_t Read24(const BYTE* p)
{
    // The three bytes go to the top of a 32-bit word, and the shift back by 8 brings the sign
    // down: 00 00 80 becomes 0x80000000 and then -8388608.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                static_cast<uint32_t>(p[2]) << 24) >>
           8;
}

std::vector<int32_t> To24(const std::vector<float>& in)
{
    // One byte more than the samples need, as a guard.
    std::vector<BYTE> out(in.size() * 3 + 1, 0xEE);
    FloatTo24(out.data(), in.data(), 0, 0, static_cast<int>(in.size()));
    EXPECT_EQ(out.back(), 0xEE); // nothing past the last sample
    std::vector<int32_t> values;
    for (size_t i = 0; i < in.size(); ++i)
        values.push_back(Read24(out.data() + 3 * i));
    return values;
}

void WriteBytes(const std::string& path, const void* data, size_t size)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a script opens it.
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

TEST(SampleFormatTest, EightBitSplitAndInterleave)
{
    const BYTE stereo[] = {128, 0, 255, 127};
    BYTE left[2], right[2], back[4];
    SplitStereo8Sign(stereo, left, right, 2);
    // Changing the sign flips the top bit: 128 becomes 0, 0 becomes 128 and 255 becomes 127. Doing
    // it twice restores the byte, which the round trip relies on.
    EXPECT_EQ(left[0], 0); // unsigned silence becomes signed silence
    EXPECT_EQ(right[0], 128);
    EXPECT_EQ(left[1], 127);
    InterleaveStereo8Sign(left, right, back, 2);
    EXPECT_EQ(std::memcmp(back, stereo, 4), 0);
    SplitStereo8(stereo, left, right, 2);
    InterleaveStereo8(left, right, back, 2);
    EXPECT_EQ(std::memcmp(back, stereo, 4), 0);
    BYTE toggled[] = {0, 128, 255};
    ToggleSign8(toggled, 3);
    EXPECT_EQ(toggled[0], 128);
    EXPECT_EQ(toggled[1], 0);
    EXPECT_EQ(toggled[2], 127);
}

TEST(SampleFormatTest, SixteenBitLayouts)
{
    const int16_t stereo[] = {1, -2, 0x1234, 0x7FFF, -1, 0};
    int16_t left[3], right[3];
    SplitStereo16(stereo, left, right, 3);
    EXPECT_EQ(left[1], 0x1234);
    EXPECT_EQ(right[1], 0x7FFF);

    // The count is 6 for the same three frames that SplitStereo16 takes as 3.
    SplitStereo16Swap(stereo, left, right, 6);
    EXPECT_EQ(left[1], 0x3412);
    // -2 is stored as 0xFFFE.
    EXPECT_EQ(right[0], static_cast<int16_t>(0xFEFF));
    int16_t back[6];
    InterleaveStereo16Swap(left, right, back, 6);
    EXPECT_EQ(std::memcmp(back, stereo, sizeof stereo), 0);

    int16_t swapped[] = {0x1234, 0x00FF};
    // The count is in bytes: 4 covers both samples.
    SwapBytes16(swapped, 4);
    EXPECT_EQ(swapped[0], 0x3412);
    EXPECT_EQ(swapped[1], static_cast<int16_t>(0xFF00));

    // The mix halves downward, so (1 - 2) >> 1 is -1 and not 0. The sum 0x1234 + 0x7FFF is 0x9233,
    // too big for 16 bits, and must be formed in a wider type.
    struct Case {
        void (*fn)(int16_t*, int);
        std::vector<int16_t> out;
    } cases[] = {
        {StereoToMonoLeft, {1, 0x1234, -1}},
        {StereoToMonoRight, {-2, 0x7FFF, 0}},
        {StereoToMonoMix, {-1, static_cast<int16_t>((0x1234 + 0x7FFF) >> 1), -1}}, // arithmetic shift
    };
    for (const Case& c : cases) {
        // The functions write their result over the front of their input, so each needs a fresh
        // copy.
        std::vector<int16_t> buffer(stereo, stereo + 6);
        c.fn(buffer.data(), 3);
        EXPECT_EQ(std::vector<int16_t>(buffer.begin(), buffer.begin() + 3), c.out);
    }

    int16_t copy[6] = {};
    Copy16(copy, stereo, 6);
    EXPECT_EQ(std::memcmp(copy, stereo, sizeof stereo), 0);
    // Source and target may be the same buffer.
    Copy16(copy, copy, 6);
    EXPECT_EQ(std::memcmp(copy, stereo, sizeof stereo), 0);
}

TEST(SampleFormatTest, TwentyFourBitWritersStayInsideTheirSamples)
{
    const int16_t mono[] = {1, -1, 0x7FFF, -32768};
    std::vector<BYTE> out(12 + 4, 0xEE);
    // The count is the source size in bytes: 8 bytes are four samples and become 12. Each value is
    // multiplied by 256, leaving the lowest byte zero.
    Mono16To24(out.data(), mono, 8);
    EXPECT_EQ(Read24(&out[0]), 256);
    EXPECT_EQ(Read24(&out[3]), -256);
    EXPECT_EQ(Read24(&out[6]), 0x7FFF00);
    EXPECT_EQ(Read24(&out[9]), -8388608);
    EXPECT_EQ(out[12], 0xEE);

    std::vector<BYTE> left(6 + 1, 0xEE), right(6 + 1, 0xEE);
    // The same four samples now count as two frames, (1, -1) and (0x7FFF, -32768).
    Stereo16To24Split(mono, left.data(), right.data(), 8);
    EXPECT_EQ(Read24(&left[3]), 0x7FFF00);
    EXPECT_EQ(Read24(&right[0]), -256);
    EXPECT_EQ(left[6], 0xEE);
    EXPECT_EQ(right[6], 0xEE);

    const BYTE packed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::vector<BYTE> l(6 + 1, 0xEE), r(6 + 1, 0xEE);
    SplitStereo24(packed, l.data(), r.data(), 12);
    EXPECT_EQ(std::vector<BYTE>(l.begin(), l.end()), (std::vector<BYTE>{1, 2, 3, 7, 8, 9, 0xEE}));
    EXPECT_EQ(std::vector<BYTE>(r.begin(), r.end()), (std::vector<BYTE>{4, 5, 6, 10, 11, 12, 0xEE}));
}

TEST(SampleFormatTest, FloatTo24SaturatesWithoutDither)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> in = {1.0f,  -1.0f,     -2.0f, 2.0f, 0.0f,
                             1e30f, -1e30f,    inf,   -inf, std::numeric_limits<float>::quiet_NaN(),
                             0.5f,  0.9999999f};
    // Samples are scaled by 8388607, so 0.5 gives 4194303.5, rounded to 4194304. The upper limit
    // is 0x7FFF00, 8388352, while the lower one is the full -8388608; NaN becomes silence.
    std::vector<int32_t> want = {8388352,  -8388607, -8388608, 8388352, 0,       8388352,
                                 -8388608, 8388352,  -8388608, 0,       4194304, 8388352};
    EXPECT_EQ(To24(in), want);

    // Start indices on both sides.
    std::vector<BYTE> out(4 * 3, 0);
    const float src[] = {9.0f, 9.0f, -1.0f, 0.25f};
    // The first index belongs to the target and the second to the source: target sample 1 receives
    // src[2]. Reading from the wrong place would bring in a 9.0 and show as full scale.
    FloatTo24(out.data(), src, 1, 2, 2);
    EXPECT_EQ(Read24(&out[0]), 0);
    EXPECT_EQ(Read24(&out[3]), -8388607);
    EXPECT_EQ(Read24(&out[6]), 2097152);
    FloatTo24(out.data(), src, 0, 0, 0); // nothing
}

TEST(SampleFormatTest, FloatTo24AddsTheEngineDither)
{
    g_ditherMode = 2;
    g_noise.assign(80000, 256.0f); // one step of 24 bits
    LinkScope scope(TestLink());
    // The input is longer than the noise table, so the last sample shows that the dither goes on
    // past the table's 80000 entries.
    std::vector<float> in(100000, 0.0f); // several chunks of 40,000
    in[5] = 1.0f;
    std::vector<int32_t> out = To24(in);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[99999], 1);
    EXPECT_EQ(out[5], 8388352); // still held below full scale
    g_ditherMode = 1;           // off: the table is not used
    EXPECT_EQ(To24({0.0f})[0], 0);
}

// The packed samples are read back by an independent script.
TEST(SampleFormatTest, TwentyFourBitConversionsAgreeWithAnIndependentReader)
{
    tev::test::TempDir dir;
    std::mt19937 random(7);
    // The range passes full scale on both sides so that clipping is compared too.
    std::uniform_real_distribution<float> level(-1.2f, 1.2f);
    std::vector<float> floats(5000);
    for (float& f : floats)
        f = level(random);
    // The third value is half a step after scaling by 8388607, where the rounding rule decides.
    floats[0] = 1.0f, floats[1] = -1.0f, floats[2] = 0.5f / 8388607.0f;
    std::vector<BYTE> packed(floats.size() * 3);
    // The count is the size of the floats in bytes, four for each sample.
    ConvertFloatTo24(packed.data(), floats.data(), static_cast<int>(floats.size() * 4));
    WriteBytes(dir / "in.f32", floats.data(), floats.size() * 4);
    WriteBytes(dir / "out.s24", packed.data(), packed.size());
    auto to24 = tev::test::RunPythonScript("core/check_pcm24.py", {"to24", dir / "in.f32", dir / "out.s24"});
    EXPECT_EQ(to24.exitCode, 0) << to24.output;

    // Back to floats in place: the samples sit in the last three quarters.
    std::vector<BYTE> buffer(floats.size() * 4);
    // For 5000 samples the packed data starts at byte 5000 of 20000. Sample i is read at 5000 + 3i
    // and written at 4i, so a pass from the front never overwrites a sample still to be read.
    std::memcpy(buffer.data() + floats.size(), packed.data(), packed.size());
    Convert24ToFloatInPlace(buffer.data(), static_cast<int>(buffer.size()));
    WriteBytes(dir / "back.f32", buffer.data(), buffer.size());
    auto back = tev::test::RunPythonScript("core/check_pcm24.py", {"tofloat", dir / "out.s24", dir / "back.f32"});
    EXPECT_EQ(back.exitCode, 0) << back.output;
}

TEST(SampleFormatTest, TwentyFourToFloatFullScale)
{
    BYTE buffer[12] = {};
    const BYTE samples[] = {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00}; // max, min, 0
    std::memcpy(buffer + 3, samples, 9);
    Convert24ToFloatInPlace(buffer, 12);
    float f[3];
    std::memcpy(f, buffer, 12);
    EXPECT_FLOAT_EQ(f[0], 1.0f);
    // The divisor is 8388607, so the minimum, -8388608, lands just below -1.
    EXPECT_FLOAT_EQ(f[1], -1.000000119f);
    EXPECT_EQ(f[2], 0.0f);
}

TEST(SampleFormatTest, FloatTo16SaturatesOrUsesTheEngine)
{
    const float in[] = {1.0f, -1.0f, 2.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f};
    int16_t out[6];
    ConvertFloatTo16(out, in, 6);
    // Without a link the scale is 32767: -1.0 gives -32767, and only values beyond it reach
    // -32768. 0.5 gives 16383.5, rounded to 16384.
    EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{32767, -32767, 32767, -32768, 0, 16384}));

    AudioFormatLink link{};
    link.floatToShortDithered = [](int16_t* target, const float*, int count) {
        for (int i = 0; i < count; ++i)
            target[i] = 42;
    };
    // Once the link offers floatToShortDithered, the samples come from it alone.
    LinkScope scope(link);
    ConvertFloatTo16(out, in, 2);
    EXPECT_EQ(out[0], 42);
    EXPECT_EQ(out[1], 42);
}

TEST(SampleFormatTest, SilenceOneChannelBySampleType)
{
    LinkScope scope(TestLink());
    g_sampleType = 1;
    int16_t shorts[] = {1, 2, 3, 4, 5, 6};
    SilenceChannel(shorts, 1, 2, 6); // three channels: frames are 6 bytes
    EXPECT_EQ(std::vector<int16_t>(shorts, shorts + 6), (std::vector<int16_t>{1, 0, 3, 4, 0, 6}));

    g_sampleType = 2;
    float floats[] = {1, 2, 3, 4, 5, 6};
    // The frame size is still given as for 16-bit samples: 6 means three channels, though a float
    // frame takes 12 bytes. Channel 2 is therefore at indices 2 and 5.
    SilenceChannel(floats, 2, 2, 6);
    EXPECT_EQ(std::vector<float>(floats, floats + 6), (std::vector<float>{1, 2, 0, 4, 5, 0}));

    // A type that is neither 1 nor 2 leaves the buffer as it is.
    g_sampleType = 3;
    SilenceChannel(floats, 0, 2, 6);
    EXPECT_EQ(floats[0], 1);
    g_sampleType = 1;
}

TEST(SampleFormatTest, SixteenBitPeaks)
{
    // The magnitude of -32768 is held at 32767, the largest 16-bit value.
    EXPECT_EQ(GetMonoPeak16(std::vector<int16_t>{5, -32768, 7}.data(), 3), 32767);
    EXPECT_EQ(GetMonoPeak16(std::vector<int16_t>{5, -300, 200}.data(), 3), 300);
    EXPECT_EQ(GetMonoPeak16(nullptr, 0), 0);

    const int16_t stereo[] = {100, -5, -200, 50, 30, -32768};
    int maxL, minL, maxR, minR;
    // The count covers the samples of both channels, so 6 means three frames.
    MinMaxStereo16(stereo, 6, &maxL, &minL, &maxR, &minR);
    EXPECT_EQ(maxL, 100);
    EXPECT_EQ(minL, -200);
    EXPECT_EQ(maxR, 50);
    EXPECT_EQ(minR, -32768);
    int left, right;
    GetStereoPeak16(stereo, 6, &left, &right);
    EXPECT_EQ(left, 200);
    EXPECT_EQ(right, 32767);
    // With no samples the peaks are set to 0 and do not keep their old values.
    GetStereoPeak16(stereo, 0, &left, &right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);

    // Accumulating over incoming peaks; frames 6 bytes apart (extra stride 4).
    const int16_t strided[] = {100, -300, 9999, 200, -32768, 9999};
    left = 150, right = 50;
    // The stride of 4 bytes leads from a right sample to the next left one, past the 9999. The
    // value returned is the left peak, although the right one is larger here.
    EXPECT_EQ(GetStereoPeak16Accumulate(strided, 2, &left, &right, 4), 200);
    EXPECT_EQ(right, 32767); // -32768 counts as -32767
    // An incoming peak above the samples stays.
    left = 500, right = 0;
    GetStereoPeak16Accumulate(strided, 1, &left, &right, 4);
    EXPECT_EQ(left, 500);
    EXPECT_EQ(right, 300);
}

TEST(SampleFormatTest, FloatPeaks)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float stereo[] = {0.5f, -0.25f, 1e-40f, -1.0f, 0.1f, 0.0f};
    int left = 0, right = 0;
    GetStereoPeakFloat(stereo, 3, &left, &right);
    // Float peaks are scaled by 32768, so 0.5 is 16384 and full scale is 32768, one more than 16
    // bits hold.
    EXPECT_EQ(left, 16384);
    EXPECT_EQ(right, 32768);
    left = 20000, right = 100;
    GetStereoPeakFloat(stereo, 1, &left, &right); // a single frame changes nothing
    EXPECT_EQ(left, 20000);
    EXPECT_EQ(right, 100);
    const float tiny[] = {1e-40f, -1e-39f, 0.0f, 0.0f};
    left = right = 0;
    GetStereoPeakFloat(tiny, 2, &left, &right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
    // Converting so large a float to int is undefined in C++, so the limit must be applied before
    // the conversion.
    const float loud[] = {inf, 1e20f, 0.0f, 0.0f};
    GetStereoPeakFloat(loud, 2, &left, &right);
    EXPECT_EQ(left, INT_MAX); // held, never wrapped
    EXPECT_EQ(right, INT_MAX);

    LinkScope scope(TestLink());
    g_sampleType = 2;
    left = right = 0;
    // The link's sample type decides how the untyped buffer is read: 2 as floats, 1 as 16-bit
    // samples.
    EXPECT_EQ(GetStereoPeak(stereo, 3, &left, &right, 2), 32768); // the right peak
    g_sampleType = 1;
    const int16_t shorts[] = {10, -20, 30, 5};
    left = right = 0;
    EXPECT_EQ(GetStereoPeak(shorts, 2, &left, &right, 2), 30); // the left peak
    EXPECT_EQ(right, 20);
    EXPECT_EQ(GetStereoPeak(nullptr, 2, &left, &right, 2), 0);
}

TEST(SampleFormatTest, TwentyFourBitPeaksSeeEverySample)
{
    auto pack = [](std::vector<int> top16) {
        std::vector<BYTE> out;
        for (int v : top16) {
            // The low byte 0x7F lies below the 16 bits that the peak reports and must not change
            // it: -7 * 256 + 127 is -1665, which still has -7 as its upper part.
            int32_t s = v * 256 + 0x7F;
            out.push_back(static_cast<BYTE>(s));
            out.push_back(static_cast<BYTE>(s >> 8));
            out.push_back(static_cast<BYTE>(s >> 16));
        }
        return out;
    };
    int left, right;
    // A falling start must not hide the first, largest sample.
    std::vector<BYTE> falling = pack({100, -7, 50, -3, 10, -1});
    // The count is half the size in bytes: three frames of 18 bytes go in as 9.
    GetStereoPeak24(falling.data(), static_cast<int>(falling.size() / 2), &left, &right);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(right, 7);
    std::vector<BYTE> full = pack({-32768, 32767, 0, 0});
    GetStereoPeak24(full.data(), static_cast<int>(full.size() / 2), &left, &right);
    // Unlike the 16-bit peaks, the lowest sample gives its full magnitude, 32768.
    EXPECT_EQ(left, 32768);
    EXPECT_EQ(right, 32767);
    GetStereoPeak24(full.data(), 0, &left, &right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
}
