#include "dsp/RealFft.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

namespace {

std::vector<float> RandomSignal(int32_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n) + 2);
    for (int32_t i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = value(random);
    return x;
}

// The spectrum in double precision, as the reference.
std::vector<std::complex<double>> ReferenceSpectrum(const std::vector<float>& x, int32_t n)
{
    std::vector<double> in(x.begin(), x.begin() + n);
    std::vector<std::complex<double>> out(static_cast<size_t>(n) / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

double LargestBin(const std::vector<std::complex<double>>& bins)
{
    double m = 0;
    for (const auto& b : bins)
        m = std::max(m, std::abs(b));
    return m;
}

} // namespace

// Every length from 2 to 2^19: the float spectrum stays within a few float
// ulps per stage of the double one, the inverse gives the input back, and
// the library-free transform has the same magnitudes.
TEST(RealFft, MatchesTheDoublePrecisionTransformAtEveryLength)
{
    for (int order = 1; order <= 19; ++order) {
        const int32_t n = 1 << order;
        const std::vector<float> x = RandomSignal(n, static_cast<unsigned>(order));
        const std::vector<std::complex<double>> reference = ReferenceSpectrum(x, n);
        const double tolerance = 8 * order * 1.2e-7 * LargestBin(reference);

        std::vector<float> spectrum = x;
        ASSERT_TRUE(RealFftInPlace(spectrum, n));
        std::vector<float> fast = x;
        ASSERT_TRUE(FastRealFft(fast, n));
        double worst = 0, worstFast = 0;
        for (int32_t k = 0; k <= n / 2; ++k) {
            const std::complex<double> bin(spectrum[2 * k], spectrum[2 * k + 1]);
            worst = std::max(worst, std::abs(bin - reference[static_cast<size_t>(k)]));
            const double fastMagnitude = std::hypot(fast[2 * k], fast[2 * k + 1]);
            worstFast = std::max(worstFast, std::abs(fastMagnitude - std::abs(reference[static_cast<size_t>(k)])));
        }
        EXPECT_LE(worst, tolerance) << "n = " << n;
        EXPECT_LE(worstFast, tolerance) << "n = " << n;
        EXPECT_EQ(spectrum[1], 0.0f);
        EXPECT_EQ(spectrum[static_cast<size_t>(n) + 1], 0.0f);

        ASSERT_TRUE(InverseRealFftInPlace(spectrum, n));
        double back = 0;
        for (int32_t i = 0; i < n; ++i)
            back = std::max(
                back, static_cast<double>(std::abs(spectrum[static_cast<size_t>(i)] - x[static_cast<size_t>(i)])));
        EXPECT_LE(back, 4 * order * 1.2e-7) << "n = " << n;
    }
}

// The library-free transform gives the reference's complex bins, phases
// too, the middle bin n/4 (its own mirror) included.
TEST(RealFft, TheFastTransformGivesEveryComplexBin)
{
    for (const int32_t n : {4, 8, 16, 1024}) {
        const std::vector<float> x = RandomSignal(n, static_cast<unsigned>(n));
        const std::vector<std::complex<double>> reference = ReferenceSpectrum(x, n);
        const double tolerance = 1e-5 * LargestBin(reference);
        std::vector<float> fast = x;
        ASSERT_TRUE(FastRealFft(fast, n));
        for (int32_t k = 0; k <= n / 2; ++k) {
            const std::complex<double> bin(fast[2 * k], fast[2 * k + 1]);
            EXPECT_LE(std::abs(bin - reference[static_cast<size_t>(k)]), tolerance) << "n = " << n << ", bin " << k;
        }
    }
}

// Threads that meet a length no call has used yet set up its plans and
// twiddles together; each still gets the transform a lone call gives.
TEST(RealFft, ThreadsMeetingANewLengthGetTheLoneCallsResult)
{
    constexpr int32_t n = 1 << 18;
    const std::vector<float> x = RandomSignal(n, 5);
    std::vector<std::vector<float>> library(8, x), fast(8, x);
    {
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < library.size(); ++i)
            threads.emplace_back([&, i] {
                RealFftInPlace(library[i], n);
                FastRealFft(fast[i], n);
            });
    }
    std::vector<float> lone = x, loneFast = x;
    ASSERT_TRUE(RealFftInPlace(lone, n));
    ASSERT_TRUE(FastRealFft(loneFast, n));
    for (size_t i = 0; i < library.size(); ++i) {
        EXPECT_EQ(library[i], lone) << "thread " << i;
        EXPECT_EQ(fast[i], loneFast) << "thread " << i;
    }
}

TEST(RealFft, TwoPointsGiveTheSumAndTheDifference)
{
    std::vector<float> x = {3.0f, 1.0f, 9.0f, 9.0f};
    std::vector<float> fast = x;
    ASSERT_TRUE(RealFftInPlace(x, 2));
    EXPECT_EQ(x, (std::vector<float>{4.0f, 0.0f, 2.0f, 0.0f}));
    ASSERT_TRUE(FastRealFft(fast, 2));
    EXPECT_EQ(fast, x);
}

// Lengths that are no power of two in 2..2^19, or a buffer without room for
// the two extra floats, are refused and the buffer stays as it was.
TEST(RealFft, RefusesBadLengthsAndShortBuffersWithoutTouchingTheBuffer)
{
    struct Case {
        int32_t n;
        size_t floats;
    };
    const Case cases[] = {{0, 8}, {1, 8}, {3, 8}, {-4, 8}, {3000, 3002}, {1 << 20, (1 << 20) + 2}, {8, 9}, {8, 8}};
    for (const Case& c : cases) {
        std::vector<float> buffer(c.floats, 0.5f);
        for (auto transform : {&RealFftInPlace, &InverseRealFftInPlace, &FastRealFft}) {
            EXPECT_FALSE(transform(buffer, c.n)) << "n = " << c.n << ", " << c.floats << " floats";
            EXPECT_EQ(buffer, std::vector<float>(c.floats, 0.5f));
        }
    }
}

TEST(RealFft, SqrtInPlaceTakesEachRoot)
{
    std::vector<float> v = {0.0f, 1.0f, 4.0f, 2.25f};
    SqrtInPlace(v);
    EXPECT_EQ(v, (std::vector<float>{0.0f, 1.0f, 2.0f, 1.5f}));
}
