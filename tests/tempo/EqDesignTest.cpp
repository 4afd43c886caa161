/*
 * Checks equaliser bands from their design to the sound and picture they produce. Band settings
 * become filter blocks, whose transfer functions numpy evaluates from the coefficients; the same
 * designs are then heard through whole effects with noise or an impulse and drawn as a curve whose
 * pixels are read back. The decibel and Fourier helpers are tested separately on signals with
 * known levels. Tests on EqDesignTest run with the tempo services installed and the module folder
 * redirected, both undone afterwards.
 */
#include "tempo/EqDesign.h"

#include "ArrangementBuilder.h"
#include "DiagnosticLog.h"
#include "ModelFixture.h"
#include "PlainWindowClass.h"
#include "TestSupport.h"
#include "audiofx/AudioEffect.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/Equalizers.h"
#include "tempo/EqResponsePlot.h"
#include "tempo/TempoPitchCall.h"
#include "audio/Playback.h"

#include "platform/gdi/Gdi.h"
#include "TempoTestTimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// numpy evaluates each designed block's transfer function at the asked
// frequencies: "type w0 .. w5 frequency" per line in, dB per line out.
std::vector<double> BlockResponsesDb(const std::string& lines)
{
    tev::test::TempDir dir;
    // One line per block keeps the answers in the order of the questions, so callers match them by
    // index. The script chooses the formula by the type number: 4 and 5 are a second-order section
    // that skips word 3, 1 and 2 a scaled first-order section, and the others a mix of the input
    // and an all-pass.
    tev::test::WriteFileText(dir / "blocks.txt", lines);
    const std::string script = R"(
import numpy as np, sys
fs = float(sys.argv[2])
for line in open(sys.argv[1]):
    t, *w, f = [float(v) for v in line.split()]
    z = np.exp(-2j * np.pi * f / fs)  # z^-1
    if t in (4, 5):
        h = (w[0] + w[1] * z + w[2] * z * z) / (1 + w[4] * z + w[5] * z * z)
    elif t in (1, 2):
        c, H = w[1], w[2]
        b0, b1 = ((H * (1 - c) / 2 + 1), (c + (c - 1) * H / 2)) if t == 2 else ((c + 1) * H / 2 + 1, c + (c + 1) * H / 2)
        h = w[0] * (b0 + b1 * z) / (1 + c * z)
    else:
        c, kc, m = w[2], w[3], w[4]
        a = (c + kc * z + z * z) / (1 + kc * z + c * z * z)
        h = w[0] * ((1 - a) * (1 - m) + m * (1 + a))
    print('%.6f' % (20 * np.log10(abs(h))))
)";
    const tev::test::CommandResult r = tev::test::RunCommand(
        {tev::test::PythonInterpreter(), "-c", script, dir / "blocks.txt", std::to_string(kRate)});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<double> db;
    std::istringstream in(r.output);
    for (double v; in >> v;)
        db.push_back(v);
    // If the script fails, the list comes back short or empty; callers check its size before they
    // index it.
    return db;
}

std::string BlockLine(int32_t type, const EqFilterBlock& block, double frequency)
{
    std::ostringstream line;
    // Nine significant digits are enough to restore any float exactly, so the text adds no
    // rounding to the coefficients.
    line.precision(9);
    line << type;
    // Only the first six words describe the response; the words after them hold the running
    // filter's state.
    for (int i = 0; i < 6; ++i)
        line << ' ' << block.w[i];
    line << ' ' << frequency << '\n';
    return line.str();
}

class EqDesignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is changed before the loaded modules are freed, and TearDown puts the default
        // back for the tests that follow.
        SetDspModuleFolder((tev::test::BinaryDir() + "/no-modules").c_str());
        FreeDspModules();
        InstallTempoServices();
    }
    void TearDown() override
    {
        RemoveTempoServices();
        SetDspModuleFolder(nullptr);
    }
};

TEST_F(EqDesignTest, DesignedBandsReachTheirGainsAtTheirFrequencies)
{
    struct Case {
        EqBand band; // gain, frequency, Q, type
        double at;   // Hz
        double db, tolerance;
    };
    // Shelves and passes are normalised against a flat 40 where the impulse
    // gives 39.06: they run 0.2 dB low.
    const Case cases[] = {
        {{6.0f, 1000.0f, 2.0f, kEqPeak}, 1000, 6.0, 0.1},
        {{-9.0f, 3000.0f, 2.0f, kEqPeak}, 3000, -9.0, 0.1},
        {{4.0f, 8000.0f, 2.0f, kEqPeak}, 8000, 4.0, 0.1}, // above fs / 8: normalised at DC
        {{4.0f, 8000.0f, 2.0f, kEqPeak}, 30, 0.0, 0.1},
        {{6.0f, 2000.0f, 1.5f, kEqPeakTangent}, 2000, 6.0, 0.1},
        {{-6.0f, 2000.0f, 1.5f, kEqPeakTangent}, 2000, -6.0, 0.1},
        {{0.0f, 2000.0f, 1.0f, kEqPeak}, 2000, 0.0, 0.001}, // no gain: the input itself
        {{6.0f, 200.0f, 1.0f, kEqLowShelf}, 10, 6.0 - 0.2, 0.1},
        {{6.0f, 200.0f, 1.0f, kEqLowShelf}, 15000, -0.2, 0.1},
        {{-6.0f, 5000.0f, 1.0f, kEqHighShelf}, 22000, -6.0 - 0.2, 0.1},
        {{-6.0f, 5000.0f, 1.0f, kEqHighShelf}, 50, -0.2, 0.1},
        {{0.0f, 1000.0f, 1.0f, kEqLowPass}, 1000, -3.01, 0.05},
        {{0.0f, 1000.0f, 1.0f, kEqLowPass}, 20, 0.0, 0.05},
        {{0.0f, 500.0f, 1.0f, kEqHighPass}, 500, -3.01, 0.05},
        {{0.0f, 500.0f, 1.0f, kEqHighPass}, 15000, 0.0, 0.05},
    };
    std::string lines;
    for (const Case& c : cases) {
        EqFilterBlock block{};
        // Each band is designed in a call of its own, so no case can be affected by another band
        // of the same type.
        ComputeEqBlocksAt(&c.band, &block, 1, kRate);
        lines += BlockLine(c.band.type, block, c.at);
    }
    const std::vector<double> db = BlockResponsesDb(lines);
    ASSERT_EQ(db.size(), std::size(cases));
    for (size_t i = 0; i < db.size(); ++i)
        EXPECT_NEAR(db[i], cases[i].db, cases[i].tolerance) << "case " << i;
}

TEST_F(EqDesignTest, EveryPassBandKeepsItsOwnCoefficients)
{
    // Two low-pass and two high-pass bands in one set; each must fall by
    // 3 dB at its own frequency, not at the last one's of its type.
    const EqBand bands[4] = {
        {0, 500, 1, kEqLowPass}, {0, 4000, 1, kEqLowPass}, {0, 100, 1, kEqHighPass}, {0, 2000, 1, kEqHighPass}};
    EqFilterBlock blocks[4]{};
    // All four go through one call, because coefficients shared between bands of a type would show
    // only there: the 500 Hz low-pass would then fall by 3 dB at 4000 Hz instead.
    ComputeEqBlocksAt(bands, blocks, 4, kRate);
    std::string lines;
    for (int b = 0; b < 4; ++b)
        lines += BlockLine(bands[b].type, blocks[b], bands[b].frequency);
    const std::vector<double> db = BlockResponsesDb(lines);
    ASSERT_EQ(db.size(), 4u);
    for (double v : db)
        EXPECT_NEAR(v, -3.01, 0.05);
}

TEST_F(EqDesignTest, BandSetsGoFiveAtATimeAndKeepTheirFilterState)
{
    // Seven bands make one full group of five and a rest of two. The first six are alike, so
    // blocks within a group can be compared, and the last differs in gain, frequency and type.
    std::vector<EqBand> bands(7, EqBand{6.0f, 1000.0f, 2.0f, kEqPeak});
    bands[6] = {-6.0f, 3000.0f, 2.0f, kEqPeakTangent};
    std::vector<EqFilterBlock> blocks(7);
    ComputeEqBlocksAt(bands.data(), blocks.data(), 7, kRate); // the program's first use clears the states
    // Words 6 to 14 are the filter's memory between blocks of sound. They are filled after the
    // first design and must survive the second, or changing a band while it plays would break the
    // signal off.
    for (EqFilterBlock& b : blocks)
        for (int i = 6; i < 15; ++i)
            b.w[i] = 0.25f;
    ComputeEqBlocksAt(bands.data(), blocks.data(), 7, kRate);
    EXPECT_EQ(blocks[0].w[1], blocks[4].w[1]);
    EXPECT_NE(blocks[6].w[1], 0.0f); // the sixth and seventh bands are designed too
    // Word 4 is the mix m of the peak. The all-pass is 1 at DC and -1 at the centre, so the gain
    // between them is (1 - m) / m. For +6 dB that has to be 10^0.3 = 1.995, which gives m = 1 /
    // 2.995 = 0.334.
    EXPECT_NEAR(blocks[5].w[4], 1.0f / (std::pow(10.0f, 0.3f) + 1.0f), 1e-6);
    // The last band cuts by 6 dB, so m is 1 / 1.501 = 0.666 and word 5, its complement, is 0.334.
    EXPECT_NEAR(blocks[6].w[5], 1.0f - 1.0f / (std::pow(10.0f, -0.3f) + 1.0f), 1e-6);
    for (const EqFilterBlock& b : blocks)
        for (int i = 6; i < 15; ++i)
            EXPECT_EQ(b.w[i], 0.25f);

    EqBandSet set{};
    set.count = 1;
    set.types[0] = kEqPeakTangent;
    // The first three parameters are frequency, bandwidth and gain. 30000 Hz lies above the
    // highest frequency the design accepts, 0.45 of the rate.
    set.params[0] = {30000.0f, 1000.0f, 6.0f, 0, 0, 0, 0};
    DesignEqBands(set, false, kRate, nullptr);
    EXPECT_FLOAT_EQ(set.params[0].f0, 0.45f * kRate); // clamped and kept
    for (int i = 6; i < 15; ++i)
        set.blocks[0].w[i] = 0.25f;
    UpdateEqFilterBlocks(set, true); // a reset clears both channels' state, not word 14
    for (int i = 6; i < 14; ++i)
        EXPECT_EQ(set.blocks[0].w[i], 0.0f) << i;
    EXPECT_EQ(set.blocks[0].w[14], 0.25f);
}

TEST_F(EqDesignTest, NoiseThroughTheEffectFollowsTheMeasuredCurve)
{
    // Four bands and 2 dB output gain: the effect's transfer, measured from
    // white noise with numpy, lies on the summed curve the plot draws.
    const EqBand bands[4] = {{6.0f, 150.0f, 1.0f, kEqLowShelf},
                             {-8.0f, 1000.0f, 2.0f, kEqPeak},
                             {5.0f, 4000.0f, 1.5f, kEqPeakTangent},
                             {0.0f, 12000.0f, 1.0f, kEqLowPass}};
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(kRate);
    // The effect is given back through Release, so the pointer needs its own deleter; it also runs
    // when an assertion leaves the test early.
    std::unique_ptr<CAudioEffect, void (*)(CAudioEffect*)> eq(CreateAudioEffect(102, &playSpec, 0, nullptr),
                                                              [](CAudioEffect* e) { e->Release(); });
    ASSERT_TRUE(eq);
    eq->SetParameterValueById(CParamEQ::kOutputGain, 2.0f);
    for (int b = 0; b < 4; ++b) {
        eq->SetParameterValueById(CParamEQ::BandParameter(b, CParamEQ::kGain), bands[b].gain);
        eq->SetParameterValueById(CParamEQ::BandParameter(b, CParamEQ::kFrequency), bands[b].frequency);
        eq->SetParameterValueById(CParamEQ::BandParameter(b, CParamEQ::kQ), bands[b].q);
        eq->SetParameterValueById(CParamEQ::BandParameter(b, CParamEQ::kType), static_cast<float>(bands[b].type));
    }
    eq->SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
    eq->SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
    // The play mode has to be in the specification before GlobalPlayStart reads it; the test then
    // calls DoEffect itself, block by block.
    playSpec.words[0] = PLAY_MODE_SYNCHRON;
    ASSERT_EQ(eq->GlobalPlayStart(&playSpec), 0);
    constexpr int32_t kFrames = 1 << 18;
    std::vector<float> input(2 * kFrames);
    // A fixed start value makes the noise the same in each run. The upper 24 bits fit a float
    // exactly and are scaled to -0.25 up to just under 0.25, which leaves headroom for the boosted
    // bands and the output gain.
    uint32_t x = 99;
    for (float& s : input) {
        x = x * 1664525u + 1013904223u;
        s = (static_cast<float>(x >> 8) / 16777216.0f - 0.5f) * 0.5f;
    }
    // DoEffect works in place, so it gets a copy and the untouched input remains for the
    // comparison.
    std::vector<float> output = input;
    for (int32_t at = 0; at < kFrames; at += 1024)
        ASSERT_GE(eq->DoEffect(output.data() + 2 * at, 1024 * 2 * 4, -1), 0);

    tev::test::TempDir dir;
    std::ofstream(dir / "in.f32", std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size() * 4));
    std::ofstream(dir / "out.f32", std::ios::binary)
        .write(reinterpret_cast<const char*>(output.data()), static_cast<std::streamsize>(output.size() * 4));
    // The transfer is the averaged cross spectrum of output and input over the averaged power of
    // the input. Segments of 4096 frames overlap by half under a Hann window, 126 of them in 2^18
    // frames, which smooths out the randomness of single segments. Only the left channel is used.
    const std::string script = R"(
import numpy as np, sys
x = np.fromfile(sys.argv[1], np.float32)[0::2].astype(float)
y = np.fromfile(sys.argv[2], np.float32)[0::2].astype(float)
n = 4096; w = np.hanning(n); sxx = 0; sxy = 0
for i in range(0, len(x) - n, n // 2):
    X = np.fft.rfft(x[i:i+n] * w); Y = np.fft.rfft(y[i:i+n] * w)
    sxx = sxx + abs(X) ** 2; sxy = sxy + Y * np.conj(X)
print(' '.join('%.4f' % v for v in 20 * np.log10(abs(sxy / sxx))))
)";
    const tev::test::CommandResult r = tev::test::RunCommand(
        {tev::test::PythonInterpreter(), "-c", script, dir / "in.f32", dir / "out.f32"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream in(r.output);
    std::vector<double> measured;
    for (double v; in >> v;)
        measured.push_back(v);
    // A real transform of 4096 frames has 4096 / 2 + 1 = 2049 bins.
    ASSERT_EQ(measured.size(), 2049u);

    EqBandSet set{};
    set.count = 4;
    for (int b = 0; b < 4; ++b) {
        set.types[b] = bands[b].type;
        // A band set stores a bandwidth where the effect's parameter is a Q, so the Q is converted
        // with the band's own frequency and gain to describe the same filter.
        set.params[b] = {
            bands[b].frequency, EqBandwidth(bands[b].frequency, bands[b].q, bands[b].gain), bands[b].gain, 0, 0, 0, 0};
    }
    DesignEqBands(set, false, kRate, nullptr);
    std::vector<float> curve(4096);
    ASSERT_TRUE(MeasureEqResponse(set, kRate, curve.data()));
    for (double f : {50.0, 150.0, 400.0, 1000.0, 2500.0, 4000.0, 8000.0, 12000.0, 16000.0}) {
        // The measurement and the curve both have 4096 points over the rate, so one index serves
        // both.
        const auto bin = static_cast<size_t>(std::lround(f * 4096 / kRate));
        // The curve covers the bands alone; the effect's output gain of 2 dB has to be added to
        // it.
        EXPECT_NEAR(measured[bin], curve[bin] + 2.0, 0.5) << f << " Hz";
    }
    EXPECT_NEAR(curve[static_cast<size_t>(std::lround(1000.0 * 4096 / kRate))], -8.0, 0.3);
}

TEST_F(EqDesignTest, TheOneBandEqualiserTakesItsBandFromTheDesign)
{
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    std::unique_ptr<CAudioEffect, void (*)(CAudioEffect*)> eq(CreateAudioEffect(121, &playSpec, 0, nullptr),
                                                              [](CAudioEffect* e) { e->Release(); });
    ASSERT_TRUE(eq); // one band at 1 kHz
    // Only gain and Q are set: the frequency stays at the value the effect was created with, which
    // the peak found at 1 kHz confirms.
    eq->SetParameterValueById(CParamEQ::BandParameter(0, CParamEQ::kGain), 6.0f);
    eq->SetParameterValueById(CParamEQ::BandParameter(0, CParamEQ::kQ), 1.0f);
    eq->SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
    eq->SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
    playSpec.words[0] = PLAY_MODE_SYNCHRON;
    ASSERT_EQ(eq->GlobalPlayStart(&playSpec), 0);
    std::vector<float> ir(2 * 8192, 0.0f);
    ir[0] = ir[1] = 1.0f;
    // at counts floats, not frames: 1024 of them are 512 stereo frames, and the length passed on
    // is in bytes.
    for (size_t at = 0; at < ir.size(); at += 1024)
        ASSERT_GE(eq->DoEffect(ir.data() + at, 1024 * 4, -1), 0);
    // The response to a unit impulse is correlated with a cosine and a sine of the asked
    // frequency, which gives the transfer there without being tied to the bins of a transform. Ten
    // times the logarithm is right because re² + im² is already a power.
    auto db = [&](double f) {
        double re = 0, im = 0;
        for (size_t i = 0; i < ir.size() / 2; ++i) {
            re += ir[2 * i] * std::cos(2 * M_PI * f * static_cast<double>(i) / 48000);
            im -= ir[2 * i] * std::sin(2 * M_PI * f * static_cast<double>(i) / 48000);
        }
        return 10 * std::log10(re * re + im * im);
    };
    EXPECT_NEAR(db(1000.0), 6.0, 0.1);
    EXPECT_NEAR(db(50.0), 0.0, 0.2);
    EXPECT_NEAR(db(15000.0), 0.0, 0.3);
}

TEST(EqDecibels, FloorsLevelsAndTracesABadReferenceOncePerCall)
{
    std::vector<float> values(4096, 10.0f);
    values[0] = 0.0f;
    ToDecibels4096(values.data(), 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(values[0], -40.0f); // 20 log10(0.01), not minus infinity
    EXPECT_FLOAT_EQ(values[1], 20.0f);

    // The log starts after the valid call, so it holds only what the negative reference causes:
    // one entry, although 4096 values are converted.
    DiagnosticLog log;
    std::vector<float> bad(4096, 1.0f);
    ToDecibels4096(bad.data(), -1.0f, 0.01f);
    EXPECT_EQ(std::count(log.texts.begin(), log.texts.end(), "Float"), 1);
}

// The cosine of level 2 splits into two halves of 1, at bin 5 and at its mirror, bin 59. The
// constant 1 stays whole in bin 0. The magnitudes replace the real part in place and are already
// divided by the 64 points.
TEST(EqFft, ComplexMagnitudesOfATone)
{
    constexpr int kOrder = 6, n = 1 << kOrder;
    std::vector<float> re(n), im(n, 0.0f);
    for (int i = 0; i < n; ++i)
        re[static_cast<size_t>(i)] = 1.0f + 2.0f * std::cos(2.0f * 3.14159265f * 5.0f * i / n);
    ComplexFftMagnitude(re.data(), im.data(), kOrder, 3.14159265f);
    for (int i = 0; i < n; ++i) {
        const float expected = i == 0 ? 1.0f : (i == 5 || i == n - 5) ? 1.0f : 0.0f;
        EXPECT_NEAR(re[static_cast<size_t>(i)], expected, 1e-5) << i;
    }
}

// The real transform's magnitudes over n: a DC of 1 and a cosine of 2 at
// bin 5 (and a sine of 0.5 at bin 9, whose imaginary sign must not matter).
TEST(EqFft, RealMagnitudesOfTonesAreTheirLevelsOverN)
{
    constexpr int n = 64;
    // The n / 2 + 1 complex bins of a real transform take n + 2 floats, two more than the input.
    std::vector<float> buffer(n + 2);
    for (int i = 0; i < n; ++i)
        buffer[static_cast<size_t>(i)] = 1.0f + 2.0f * std::cos(2.0f * 3.14159265f * 5.0f * i / n) +
                                         0.5f * std::sin(2.0f * 3.14159265f * 9.0f * i / n);
    ASSERT_TRUE(RealFftMagnitude(buffer.data(), n));
    for (int i = 0; i <= n / 2; ++i) {
        // Only the lower half is returned, so each tone shows half its level: 2 becomes 1 at bin 5
        // and 0.5 becomes 0.25 at bin 9.
        const float expected = i == 0 ? 1.0f : i == 5 ? 1.0f : i == 9 ? 0.25f : 0.0f;
        EXPECT_NEAR(buffer[static_cast<size_t>(i)], expected, 1e-5) << i;
    }
    EXPECT_FALSE(RealFftMagnitude(buffer.data(), 48)) << "not a power of two";
}

// The plot drawn into a 32-bit picture of a plain window's size.
class EqPlotPicture {
public:
    EqPlotPicture(int width, int height) : w(width), h(height)
    {
        window = CreateWindow(tev::test::PlainWindowClass(), "eq", WS_POPUP, 0, 0, w, h, nullptr, nullptr, nullptr,
                              nullptr);
        BITMAPINFO info{};
        // The negative height puts the top row first in memory, and 32-bit rows need no padding,
        // so the pixel at x, y is simply bits[y * w + x].
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        // The bitmap the context came with is kept, because it must be selected again before ours
        // can be deleted.
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        // A new bitmap is black; the tests look for untouched white, so the ground is painted
        // first.
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    ~EqPlotPicture()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        DestroyWindow(window);
    }
    // With 40 dB over a picture 200 pixels high, one decibel is 5 pixels: 0 dB lies on row 100 and
    // +10 dB on row 50.
    EqPlotView View() const
    {
        EqPlotView v{};
        v.window = window;
        v.dc = dc;
        v.fmin = 10.0f;
        v.fmax = kRate / 2.0f;
        v.frequencyScale = 4096.0f / kRate;
        v.pixelsPerDecade = 300.0f;
        v.levelA = -20.0f;
        v.levelB = 20.0f;
        return v;
    }
    // 0xRRGGBB
    uint32_t At(int x, int y) const { return bits[y * w + x] & 0xFFFFFF; }
    int CountColour(uint32_t rgb) const
    {
        int count = 0;
        for (int i = 0; i < w * h; ++i)
            count += (bits[i] & 0xFFFFFF) == rgb;
        // The top byte of a 32-bit pixel carries no colour and is masked out of the comparison.
        return count;
    }

    int w, h;
    HWND window;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint32_t* bits = nullptr;
};

TEST_F(EqDesignTest, ThePlotDrawsGridAndCurveAndTheCurveCanBeSwitchedOff)
{
    EqBandSet set{};
    set.count = 1;
    set.types[0] = kEqPeak;
    set.params[0] = {1000.0f, EqBandwidth(1000.0f, 2.0f, 10.0f), 10.0f, 0, 0, 0, 0};
    DesignEqBands(set, false, kRate, nullptr);
    std::vector<float> curve(4096);
    ASSERT_TRUE(MeasureEqResponse(set, kRate, curve.data()));
    constexpr uint32_t kCurve = 0x0000FF, kGrid = 0x80A4D2;

    EqPlotPicture off(700, 200);
    EqPlotView view = off.View();
    view.curveOff = true;
    PlotEqResponse(set, curve.data(), 2048, 20.0f, kRate, &view);
    // The view's width starts at zero; the plot takes it from the window and writes it back.
    EXPECT_EQ(view.width, 700);
    EXPECT_EQ(off.CountColour(kCurve), 0);
    EXPECT_GT(off.CountColour(kGrid), 0);
    // The 1 kHz line: x = log10(1000 e + 10) - 1 decades.
    const int x1k = static_cast<int>((std::log10(1000.0 * 4096 / kRate + 10.0) - 1.0) * 300.0);
    EXPECT_EQ(off.At(x1k, 100), kGrid);
    EXPECT_EQ(off.At(100, 100), kGrid); // the 0 dB line in the middle

    EqPlotPicture on(700, 200);
    view = on.View();
    PlotEqResponse(set, curve.data(), 2048, 20.0f, kRate, &view);
    // The curve spans nearly 700 columns, so more than 400 pixels of its colour rule out a mere
    // fragment.
    EXPECT_GT(on.CountColour(kCurve), 400);
    // +10 dB at 1 kHz lies a quarter of the height above the middle; the
    // shade between the middle and the curve is neither white nor blue.
    const int bin = static_cast<int>(std::lround(1000.0 * 4096 / kRate));
    // The curve is drawn one column to the right of its logarithmic position, as the level line
    // further down shows at its start.
    const int column = static_cast<int>((std::log10(10.0 + bin) - 1.0) * 300.0) + 1;
    bool curveNear = false;
    // Row 50 is +10 dB; five rows either way allow an error of 1 dB.
    for (int y = 45; y <= 55; ++y)
        curveNear |= on.At(column, y) == kCurve;
    EXPECT_TRUE(curveNear);
    // Row 80 lies between the curve near row 50 and the 0 dB line on row 100, so it must be
    // shaded.
    const uint32_t shade = on.At(column + 3, 80); // beside the 1 kHz grid line
    EXPECT_NE(shade, 0xFFFFFFu);
    EXPECT_NE(shade, kCurve);
    EXPECT_EQ(on.At(column + 3, 140), 0xFFFFFFu); // below the middle, between grid lines
    // A flat 0 dB curve runs along the middle row from column 1 to the last
    // value's end column (whose own pixel a line leaves out).
    std::vector<float> flat(2049, 0.0f);
    EqPlotPicture level(700, 200);
    view = level.View();
    PlotEqResponse(set, flat.data(), 2048, 20.0f, kRate, &view);
    int leftmost = -1, rightmost = -1;
    for (int x = 0; x < 700; ++x)
        if (level.At(x, 100) == kCurve) {
            leftmost = leftmost < 0 ? x : leftmost;
            rightmost = x;
        }
    EXPECT_EQ(leftmost, 1);
    // The last value gives (log10(2057) - 1) * 300 = 693.9, cut to 693. The line ends on column
    // 694, and the last pixel drawn is 693.
    EXPECT_EQ(rightmost, static_cast<int>((std::log10(10.0 + 2047) - 1.0) * 300.0) + 1 - 1);
}

using TrackEqualiser = ModelFixture;

TEST_F(TrackEqualiser, DesignsItsThreePeakBandsOnlyWhileAProjectPlays)
{
    SampleInfo track{};
    // The first band carries a low-pass type on purpose, to show that the stored type has no
    // influence on a track's band.
    const EqBand bands[3] = {{9.0f, 2000.0f, 2.0f, kEqLowPass}, {0.0f, 500.0f, 1.0f, 0}, {-4.0f, 200.0f, 1.0f, 0}};
    std::memcpy(track.si_EqBands, bands, sizeof bands);
    MixTrack& mix = *GetTrackMixState(&track)->mixTrack;
    // A copy of the section shows whether the first call, made with no project playing, leaves it
    // as it was.
    const SectionState before = mix.mt_Sections[0];
    ComputeTrackEqBlocks(&track);
    EXPECT_EQ(std::memcmp(&before, &mix.mt_Sections[0], sizeof before), 0); // nothing plays

    ArrangementBuilder arrangement(1, false);
    ASSERT_TRUE(arrangement.vip);
    arrangement.vip->pi_Periods = kRate;
    // The playing project is set only around the design and cleared before the checks, since the
    // arrangement ends with this test.
    SetPlayingProject(arrangement.vip);
    ComputeTrackEqBlocks(&track);
    SetPlayingProject(nullptr);
    EXPECT_EQ(mix.mt_Bands[0].gain, 9.0f);
    EXPECT_EQ(mix.mt_Bands[0].type, kEqPeak); // a track band is always a peak band

    // The mixer's section runs the designed band: +9 dB at 2 kHz, flat far off.
    std::vector<float> ir(2 * 8192, 0.0f);
    ir[0] = ir[1] = 1.0f;
    // Only the first band's section runs here, so the -4 dB band at 200 Hz does not reach the
    // result and 40 Hz stays flat.
    PeakingSection(&mix.mt_Sections[0], ir.data(), 8192, 2, 2);
    auto db = [&](double f) {
        double re = 0, im = 0;
        for (size_t i = 0; i < ir.size() / 2; ++i) {
            re += ir[2 * i + 1] * std::cos(2 * M_PI * f * static_cast<double>(i) / kRate);
            im -= ir[2 * i + 1] * std::sin(2 * M_PI * f * static_cast<double>(i) / kRate);
        }
        return 10 * std::log10(re * re + im * im);
    };
    EXPECT_NEAR(db(2000.0), 9.0, 0.1);
    EXPECT_NEAR(db(40.0), 0.0, 0.1);
    EXPECT_NEAR(db(20000.0), 0.0, 0.1);
    // The mixing state is released last, because mix refers into it until the final check.
    ReleaseTrackMixing(&track);
}

} // namespace
