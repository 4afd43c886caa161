// The declipping kernels: the cubic, the monotony window, the run rules of
// the trackers and the repair of clipped signals that numpy makes and judges.
#include "ClippedSignals.h"
#include "restoration/Declip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int32_t kDelayFrames = 2022;

float LevelOf(float db) { return static_cast<float>(std::pow(10.0, 0.05 * db) * 32768); }

// The trackers over a whole signal: in blocks through the input ring, the
// output read back from the output ring kDelayFrames behind.
struct KernelRun {
    explicit KernelRun(float levelDb, int32_t minRun = 2, int32_t detectMode = 0, int32_t window = 3)
    {
        state->clipLevelDb = levelDb;
        state->clipLevel = LevelOf(levelDb);
        state->minRun = minRun;
        state->detectMode = detectMode;
        state->smoothWindow = window;
        for (auto [ring, store] : {std::pair{&input, &inputStore}, std::pair{&output, &outputStore}}) {
            ring->base = store->data();
            ring->length = 16000;
            ring->allocLength = 16004;
        }
    }

    std::vector<float> Run(const std::vector<float>& signal, bool mono, float gain = 1, int32_t block = 512)
    {
        const int stride = mono ? 1 : 2;
        const auto frames = static_cast<int32_t>(signal.size()) / stride;
        std::vector<float> padded(signal), out, chunk(static_cast<size_t>(block * stride));
        padded.resize(static_cast<size_t>((frames + kDelayFrames + block) * stride));
        int32_t done = 0, read = 0;
        for (; done < frames + kDelayFrames; done += block) {
            const bool first = done == 0;
            WriteRing(input, block, padded.data() + done * stride, 0, first, mono);
            DeclipChannelBlock(input, output, block, *state, first, mono, gain);
            if (const int32_t ready = done + block - kDelayFrames - read; ready > 0) {
                chunk.resize(static_cast<size_t>(ready * stride));
                ReadRing(output, ready, chunk.data(), read == 0, mono);
                out.insert(out.end(), chunk.begin(), chunk.end());
                read += ready;
            }
        }
        out.resize(signal.size());
        return out;
    }

    std::unique_ptr<DeclipState> state = std::make_unique<DeclipState>();
    std::vector<float> inputStore = std::vector<float>(16004), outputStore = std::vector<float>(16004);
    SampleRing input{}, output{};
};

TEST(CubicThrough, PassesThroughItsFourPointsAndFollowsACubic)
{
    const auto p = [](double x) { return 2 + 0.5 * x - 0.25 * x * x + 0.01 * x * x * x; };
    float values[21];
    values[20] = -1;
    CubicThrough(values, 20, -3, static_cast<float>(p(-3)), -1, static_cast<float>(p(-1)), 12,
                 static_cast<float>(p(12)), 15, static_cast<float>(p(15)));
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(values[i], p(i), 1e-3) << i;
    EXPECT_EQ(values[20], -1.0f);
}

TEST(IsMonotonic, NeedsTheWholeWindowFallingForAPositiveRun)
{
    struct Case {
        float previous;
        float window[4];
        bool monotonic;
        float shifted[4]; // the window afterwards
    };
    const Case cases[] = {
        {100, {9, 8, 7, 0}, true, {9, 8, 7, 6}},  {100, {9, 8, 8, 0}, false, {8, 8, 6, 6}},
        {100, {0, 8, 7, 0}, false, {8, 7, 6, 6}}, {-100, {3, 2, 1, 0}, false, {2, 1, 6, 6}},
        {-100, {3, 4, 5, 0}, true, {3, 4, 5, 6}}, {0, {5, 1, 9, 0}, true, {5, 1, 9, 6}},
    };
    for (const Case& c : cases) {
        float window[4];
        std::copy(std::begin(c.window), std::end(c.window), window);
        EXPECT_EQ(IsMonotonic(6, c.previous, window, 3), c.monotonic) << c.previous << " " << c.window[0];
        EXPECT_TRUE(std::equal(std::begin(window), std::end(window), c.shifted)) << c.previous << " " << c.window[0];
    }
}

// A level of 10000 with shapes above it: whether the trackers repair them.
struct RunCase {
    const char* name;
    std::vector<float> shape; // placed at sample 1000 of silence
    int32_t minRun, detectMode;
    bool repaired;
};

std::vector<float> Plateau(int clipped, float top = 12000)
{
    std::vector<float> v{9000, 9500};
    v.insert(v.end(), static_cast<size_t>(clipped), top);
    for (float x : {9500.0f, 9000.0f, 8000.0f, 7000.0f, 6000.0f, 5000.0f})
        v.push_back(x);
    return v;
}

std::vector<float> Negated(std::vector<float> v)
{
    for (float& x : v)
        x = -x;
    return v;
}

// Every shape leaves the level falling strictly, as the monotony window asks.
std::vector<float> WithTail(std::vector<float> v)
{
    for (float x : {3000.0f, 2000.0f, 1000.0f, 500.0f})
        v.push_back(x);
    return v;
}

// A slow rounded peak reaching 20000, and a sharp one: natural peaks, not clipping.
std::vector<float> SinePeak(double period, double amplitude)
{
    std::vector<float> v;
    for (int i = 0; i < period / 2; ++i)
        v.push_back(static_cast<float>(amplitude * std::sin(2 * M_PI * i / period)));
    return WithTail(v);
}

class DeclipRunRules : public testing::TestWithParam<RunCase> {};

TEST_P(DeclipRunRules, RepairOnlyConfirmedRuns)
{
    const RunCase& c = GetParam();
    std::vector<float> signal(3000);
    std::copy(c.shape.begin(), c.shape.end(), signal.begin() + 1000);
    KernelRun run(0, c.minRun, c.detectMode);
    run.state->clipLevel = 10000;
    const auto out = run.Run(signal, true);
    EXPECT_EQ(out != signal, c.repaired);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return std::isfinite(x); }));
    if (c.repaired) { // nothing outside the shape moves
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + 1000, signal.begin()));
    }
}

std::vector<float> SingleSample() { return WithTail({9000, 12000, 9000, 8000, 7000, 6000, 5000}); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DeclipRunRules,
    testing::Values(
        RunCase{"SingleSample", SingleSample(), 2, 0, false}, RunCase{"TwoClipped", Plateau(2), 2, 0, true},
        RunCase{"TwoClippedMinRunThree", Plateau(2), 3, 0, false},
        RunCase{"ThreeClippedMinRunThree", Plateau(3), 3, 0, true},
        // The run buffer holds the sample before, the clipped ones and four below.
        RunCase{"RunOf999Values", Plateau(994), 2, 0, true},
        RunCase{"RunOf1000ValuesDropped", Plateau(995), 2, 0, false}, RunCase{"FlatTopMode1", Plateau(6), 2, 1, true},
        RunCase{"FlatTopMode2", Plateau(6), 2, 2, true}, RunCase{"RoundPeakMode0", SinePeak(400, 20000), 2, 0, true},
        RunCase{"RoundPeakMode1", SinePeak(400, 20000), 2, 1, false},
        RunCase{"RoundPeakMode2", SinePeak(400, 20000), 2, 2, true},
        RunCase{"SharpPeakMode0", SinePeak(16, 12000), 2, 0, true},
        RunCase{"AtTheLevel", Plateau(4, 10000), 2, 0, false}, RunCase{"Negative", Negated(Plateau(4)), 2, 0, true},
        RunCase{"NegativeAtTheLevel", Negated(Plateau(4, 10000)), 2, 0, false},
        RunCase{"AfterANegativeSample", WithTail({-5000, 12000, 12000, 9500, 9000, 8000, 7000}), 2, 0, false},
        // A change of sign ends a run; one shorter than the window keeps its samples.
        RunCase{"SignChangeAfterThree", {9000, 9500, 12000, 12000, 12000, -5000, -3000}, 2, 0, true},
        RunCase{"SignChangeAfterTwo", {9000, 9500, 12000, 12000, -5000, -3000}, 2, 0, false},
        RunCase{"SharpPeakMode2", SinePeak(16, 12000), 2, 2, false}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// A clipped stretch longer than the run buffer: the run is dropped at its
// 1000th value (the sample before the run and 999 clipped ones) and the
// next clipped sample starts a run of its own, which is repaired.
TEST(DeclipRunRules, AStretchPastTheRunBufferStartsAFreshRunAfterTheDroppedOne)
{
    std::vector<float> signal(4000);
    const std::vector<float> shape = Plateau(1500);
    std::copy(shape.begin(), shape.end(), signal.begin() + 1000);
    KernelRun run(0, 2, 0);
    run.state->clipLevel = 10000;
    const auto out = run.Run(signal, true);
    constexpr size_t kFirstClipped = 1002, kDroppedUpTo = kFirstClipped + 998;
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + kDroppedUpTo + 1, signal.begin())) << "the dropped run stays";
    EXPECT_NE(out[kDroppedUpTo + 1], 12000.0f) << "the fresh run starts right after it";
}

double Lagrange(const double (&x)[4], const double (&y)[4], double t)
{
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        double term = y[i];
        for (int j = 0; j < 4; ++j)
            if (j != i)
                term *= (t - x[j]) / (x[i] - x[j]);
        sum += term;
    }
    return sum;
}

TEST(DeclipChannelBlock, ReplacesTheRunByTheCubicUpToTheEndOfTheWindow)
{
    // A sample at the level does not enter the monotony window; the window
    // of 3 closes on the fourth falling sample below the level (7000). The
    // second place puts the run across the end of the output ring.
    const std::vector<float> shape{9000, 9500, 12000, 12000, 12000, 12000, 10000, 9500, 9000, 8000, 7000, 6000};
    for (size_t at : {size_t{1000}, size_t{15995}}) {
        std::vector<float> signal(20000, 100.0f);
        std::copy(shape.begin(), shape.end(), signal.begin() + static_cast<std::ptrdiff_t>(at));
        KernelRun run(0);
        run.state->clipLevel = 10000;
        const auto out = run.Run(signal, true, 0.5f);
        const double x[4] = {-3, -1, 5, 8}, y[4] = {100, 9500, 9500, 7000};
        for (size_t i = 0; i < signal.size(); ++i)
            if (i >= at + 2 && i < at + 10)
                EXPECT_NEAR(out[i], 0.5 * Lagrange(x, y, static_cast<double>(i - at - 2)), 0.5) << i;
            else
                ASSERT_EQ(out[i], 0.5f * signal[i]) << i;
    }
}

TEST(DeclipChannelBlock, EachRunStartsWithAnEmptyWindow)
{
    // The first run leaves the window falling; the second must fill it
    // anew, so its repair reaches its own fourth sample below the level.
    const std::vector<float> shape{9000, 9500, 12000, 12000, 9500, 9000, 8000, 7000, 6000,
                                   9000, 9500, 12000, 12000, 6500, 6000, 5000, 4000, 3000};
    std::vector<float> signal(3000);
    std::copy(shape.begin(), shape.end(), signal.begin() + 1000);
    KernelRun run(0);
    run.state->clipLevel = 10000;
    const auto out = run.Run(signal, true);
    EXPECT_NE(out[1011], signal[1011]); // the second run's first clipped sample
    EXPECT_NE(out[1014], signal[1014]); // its second sample below the level
    EXPECT_EQ(out[1016], signal[1016]);
}

TEST(RunLooksClipped, ShapeTestsAtTheirBounds)
{
    struct Case {
        const char* name;
        std::vector<float> run;
        int32_t length;
        bool testA, testB, clipped;
    };
    const Case cases[] = {
        {"NoTest", {10050, 5000}, 2, false, false, true},
        // At full scale a wide top (q4 above 0.6) counts.
        {"FullScaleWide", {32767, 30000}, 1, false, true, true},
        {"FullScaleNarrow", {32767, 30000, 20000}, 4, false, true, false},
        // Within 50 of the level q4 may reach 0.8, farther only 0.7.
        {"NearLevelQ4", {10050, 10049, 10047, 5000}, 4, false, true, false},
        {"NearLevelFewButAll", {10050, 10049, 10047}, 3, false, true, true},
        {"FarQ4", {10051, 10050, 10048, 5000}, 4, false, true, true},
        // With test A, the shares of values within 1 % of the peak: 0.5 near the level, 0.6 farther.
        {"NearLevelHalfWithinOnePercent", {10050, 10000, 9000, 8000}, 4, true, true, false},
        {"NearLevelMoreThanHalf", {10050, 10000, 9000, 8000}, 3, true, true, true},
        {"FarSixTenthsWithinOnePercent", {12000, 11900, 11890, 9000, 8000}, 5, true, true, false},
        {"NearLevelFiveWithinOnePercent",
         {10050, 10000, 9990, 9980, 9960, 5000, 4000, 3000, 2000, 1000},
         10,
         true,
         true,
         true},
        {"NearLevelThreeWithin2", {10050, 10049, 10048, 5000}, 4, false, true, true},
        {"NearLevelFourWithin4", {10050, 10049, 10047, 10046, 5000}, 5, false, true, true},
        {"FarFourWithinOnePercent", {12000, 11900, 11890, 11885, 9000, 8000}, 7, true, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunLooksClipped(c.run.data(), static_cast<int>(c.run.size()), c.length, 10000, c.testA, c.testB),
                  c.clipped)
            << c.name;
}

TEST(DeclipChannelBlock, StereoTracksEachChannelAndRepairsInItsOwnLane)
{
    // Left clipped, right untouched and just below the level.
    const auto plateau = Plateau(8);
    std::vector<float> signal(6000, 1000.0f);
    for (size_t i = 0; i < plateau.size(); ++i) {
        signal[2 * (1000 + i)] = plateau[i];
        signal[2 * (1000 + i) + 1] = 9999;
    }
    KernelRun run(20 * std::log10(10000.0f / 32768));
    const auto out = run.Run(signal, false, 0.5f);
    bool leftRepaired = false;
    for (size_t i = 0; i < signal.size(); ++i)
        if (i % 2 == 1 || i < 2000 || i > 2050)
            ASSERT_EQ(out[i], 0.5f * signal[i]) << i;
        else
            leftRepaired |= out[i] != 0.5f * signal[i];
    EXPECT_TRUE(leftRepaired);
    // The repair rises above the flat top (times the gain).
    EXPECT_GT(*std::max_element(out.begin() + 2000, out.begin() + 2050), 0.5f * 12000);
}

TEST(DeclipChannelBlock, MonoRunsOneTrackerOverConsecutiveSamples)
{
    // Two consecutive clipped samples of a mono stream are one run.
    KernelRun run(20 * std::log10(10000.0f / 32768));
    std::vector<float> signal(3000, 1000.0f);
    const auto plateau = Plateau(2);
    std::copy(plateau.begin(), plateau.end(), signal.begin() + 1000);
    const auto out = run.Run(signal, true);
    EXPECT_NE(out, signal);
    EXPECT_EQ(run.state->trackerRight.position, 0);
    EXPECT_EQ(run.state->trackerLeft.position, run.input.readCount);
}

// Clipped tones under noise with runs of every length, some samples right
// at the level, a stretch longer than the run buffer and a run across the
// end of the output ring in each channel: the trackers take whole stretches
// of values at once where a block holds them, and one at a time in blocks of
// one frame. Both must give the same repair.
TEST(DeclipChannelBlock, TheBlockLengthDoesNotChangeTheRepair)
{
    constexpr float kLevel = 10000;
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0, 300);
    for (const bool mono : {true, false}) {
        const int stride = mono ? 1 : 2;
        std::vector<float> signal(static_cast<size_t>(24000 * stride));
        for (size_t i = 0; i < signal.size(); ++i) {
            const auto frame = static_cast<double>(i / static_cast<size_t>(stride));
            const double tone = (i % 2 == 0 || mono ? 14000 : 11000) * std::sin(frame * (0.02 + 1e-6 * frame));
            signal[i] = std::clamp(static_cast<float>(tone), -kLevel - 600, kLevel + 600) + noise(random);
            if (i % 37 == 0)
                signal[i] = i % 74 == 0 ? kLevel : -kLevel;
        }
        std::fill(signal.begin() + 9000 * stride, signal.begin() + 10500 * stride, kLevel + 1);
        // The ring holds 16000 values; a plateau's clipped samples are its
        // third to fourteenth.
        const std::vector<float> plateau = Plateau(12);
        const auto placeOf = [&](size_t ring, size_t k, int lane) {
            return ring + static_cast<size_t>(stride) * k - 8 * static_cast<size_t>(stride) + static_cast<size_t>(lane);
        };
        for (size_t ring = 16000; ring < signal.size(); ring += 16000)
            for (size_t k = 0; k < plateau.size(); ++k)
                for (int lane = 0; lane < stride; ++lane)
                    signal[placeOf(ring, k, lane)] = plateau[k];
        for (int32_t mode = 0; mode <= 2; ++mode) {
            KernelRun single(0, 2, mode);
            single.state->clipLevel = kLevel - 1;
            const auto expected = single.Run(signal, mono, 0.75f, 1);
            for (size_t ring = 16000; ring < signal.size(); ring += 16000)
                for (size_t k = 2; k < 14; ++k)
                    for (int lane = 0; lane < stride; ++lane) {
                        const size_t at = placeOf(ring, k, lane);
                        ASSERT_NE(expected[at], 0.75f * signal[at]) << "unrepaired at " << at;
                    }
            for (const int32_t block : {333, 1764}) {
                KernelRun run(0, 2, mode);
                run.state->clipLevel = kLevel - 1;
                EXPECT_EQ(run.Run(signal, mono, 0.75f, block), expected) << mono << " " << mode << " " << block;
            }
        }
    }
}

// numpy clips a sweep and a music-like signal; after repair the RMS error
// against the original is at most half that of the clipped signal.
struct ClipCase {
    const char* kind;
    const char* db;
};

class DeclipRepair : public testing::TestWithParam<ClipCase> {};

TEST_P(DeclipRepair, HalvesTheErrorOfTheClippedSignal)
{
    const ClipCase c = GetParam();
    declip_test::ExpectRepairHalvesTheError(c.kind, c.db, [&](const std::vector<float>& clipped) {
        // Just below the clipped value, as the level search finds it.
        KernelRun run(std::stof(c.db) - 0.1f, 2, 2);
        return run.Run(clipped, false);
    });
}

INSTANTIATE_TEST_SUITE_P(Signals, DeclipRepair,
                         testing::Values(ClipCase{"sweep", "-6"}, ClipCase{"sweep", "-3"}, ClipCase{"music", "-6"},
                                         ClipCase{"music", "-3"}),
                         [](const testing::TestParamInfo<ClipCase>& info) {
                             return std::string(info.param.kind) + (info.param.db[1] == '6' ? "Minus6" : "Minus3");
                         });

} // namespace
