/*
 * Checks two window generators, one writing symmetric taps around a centre pointer and one filling
 * n values from a start pointer, against hand-worked values, closed formulas and numpy. Buffers
 * are prefilled with a negative marker no expected value equals, so a write outside the window, or
 * a value left unwritten, shows up in a comparison. Most analysis tests go through one helper that
 * allocates the buffer, checks its guard and returns the window alone. The numpy comparison runs a
 * Python script whose output lines are read back in the order of the C++ loops.
 */
#include "dsp/Windows.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <cmath>
#include <vector>

TEST(RaisedCosineWindow, WritesTheHammingTapsAroundTheCentreOnly)
{
    struct Case {
        int32_t h;
        std::vector<float> taps; // the 2h + 1 taps, with one untouched guard on each side
    };
    // A tap at distance i is 0.54 + 0.46 cos(pi i / h): for h = 2 that is 1 at the centre, 0.54 at
    // i = 1 and 0.08 at i = 2. Zero and negative h both leave a single tap of 1.
    const Case cases[] = {
        {0, {-7.0f, 1.0f, -7.0f}},
        {-3, {-7.0f, 1.0f, -7.0f}},
        {1, {-7.0f, 0.08f, 1.0f, 0.08f, -7.0f}},
        {2, {-7.0f, 0.08f, 0.54f, 1.0f, 0.54f, 0.08f, -7.0f}},
    };
    for (const Case& c : cases) {
        std::vector<float> table(c.taps.size(), -7.0f);
        // The function takes the centre, not the start. The table holds 2h + 3 floats, so for h =
        // 2 the centre is index 3 of 7.
        MakeRaisedCosineWindow(&table[table.size() / 2], c.h);
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_NEAR(table[i], c.taps[i], 1e-6) << "h = " << c.h << ", tap " << i;
    }
}

TEST(RaisedCosineWindow, IsExactlySymmetric)
{
    std::vector<float> table(2 * 1023 + 1);
    MakeRaisedCosineWindow(&table[1023], 1023);
    // Compared without tolerance: both sides must hold the same float, not merely close ones.
    for (int i = 1; i <= 1023; ++i)
        EXPECT_EQ(table[static_cast<size_t>(1023 - i)], table[static_cast<size_t>(1023 + i)]);
    EXPECT_NEAR(table[0], 0.08f, 1e-6);
}

namespace {

// Returns the n values without the guard; for n = 0 the buffer still has its guard, so the pointer
// is valid and the result is empty.
std::vector<float> Window(int32_t n, int type, bool periodic)
{
    std::vector<float> values(static_cast<size_t>(n) + 1, -7.0f); // one guard after the window
    FillAnalysisWindow(values.data(), n, type, periodic);
    EXPECT_EQ(values.back(), -7.0f) << "type " << type << " wrote past " << n;
    values.pop_back();
    return values;
}

} // namespace

TEST(AnalysisWindow, ClassicWindowsMatchNumpy)
{
    // numpy's windows are symmetric; a periodic window of n is the symmetric
    // one of n + 1 without its last value.
    const char* names[] = {"ones", "bartlett", "hanning", "hamming"};
    // The nesting n, then p, then window function must match the C++ loops below, since lines are
    // paired by position alone.
    std::string script = "import numpy as np\nfor n in (1, 2, 5, 8, 33, 64):\n for p in (0, 1):\n";
    script += "  m = n + p\n  for f in (np.ones, np.bartlett, np.hanning, np.hamming):\n";
    script += "   print(' '.join('%.9g' % v for v in f(m)[:n]))\n";
    const tev::test::CommandResult r = tev::test::RunCommand({tev::test::PythonInterpreter(), "-c", script});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream lines(r.output);
    for (int32_t n : {1, 2, 5, 8, 33, 64})
        for (bool periodic : {false, true})
            for (int type = kRectangularWindow; type <= kHammingWindow; ++type) {
                std::string line;
                ASSERT_TRUE(std::getline(lines, line));
                std::istringstream expected(line);
                const std::vector<float> got = Window(n, type, periodic);
                for (size_t i = 0; i < got.size(); ++i) {
                    double v = 0;
                    expected >> v;
                    // The type indexes the names, so the constants must run from 0 in the order of
                    // that array.
                    EXPECT_NEAR(got[i], v, 2e-6) << names[type] << " n " << n << " periodic " << periodic << " i " << i;
                }
            }
}

TEST(AnalysisWindow, SmallWindowsHoldTheirTextbookValues)
{
    struct Case {
        int32_t n;
        int type;
        bool periodic;
        std::vector<float> values;
    };
    const Case cases[] = {
        {5, kHannWindow, false, {0, 0.5f, 1, 0.5f, 0}},
        {4, kHannWindow, true, {0, 0.5f, 1, 0.5f}},
        {5, kTriangularWindow, false, {0, 0.5f, 1, 0.5f, 0}},
        {4, kTriangularWindow, true, {0, 0.5f, 1, 0.5f}},
        {1, kHannWindow, false, {1}}, // no interval: not 0 / 0
        {0, kHammingWindow, false, {}},
    };
    for (const Case& c : cases) {
        const std::vector<float> got = Window(c.n, c.type, c.periodic);
        ASSERT_EQ(got.size(), c.values.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.values[i], 1e-6) << "type " << c.type << " n " << c.n << " i " << i;
    }
}

TEST(AnalysisWindow, BohmanIsCentredOnHalfTheLength)
{
    for (bool periodic : {false, true}) {
        const int32_t n = 9;
        const std::vector<float> got = Window(n, kBohmanWindow, periodic);
        // With n = 9 the divisor is 9 or 8, while x runs from -4 to 4 in both cases.
        const double d = periodic ? n : n - 1;
        for (int32_t i = 0; i < n; ++i) {
            const double x = i - n / 2, a = 2 * M_PI * x / d;
            const double expected = std::fabs(std::sin(a)) / M_PI + (1 - 2 * std::fabs(x) / d) * std::cos(a);
            EXPECT_NEAR(got[static_cast<size_t>(i)], expected, 1e-6) << "periodic " << periodic << " i " << i;
        }
    }
    // An odd symmetric window peaks on its middle value and falls to 0 at
    // both ends, evenly; a periodic one peaks at n / 2.
    const std::vector<float> odd = Window(9, kBohmanWindow, false);
    EXPECT_FLOAT_EQ(odd[4], 1.0f);
    EXPECT_NEAR(odd[0], 0.0f, 1e-6);
    EXPECT_NEAR(odd[8], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(odd[3], odd[5]);
    const std::vector<float> five = Window(5, kBohmanWindow, false);
    // Here x = -1 and d = 4, so a = -pi/2: the cosine term vanishes and 1/pi remains.
    EXPECT_NEAR(five[1], 1 / M_PI, 1e-6);
    EXPECT_FLOAT_EQ(Window(8, kBohmanWindow, true)[4], 1.0f);
}

TEST(AnalysisWindow, UnknownTypesAndEmptyWindowsWriteNothing)
{
    // The four values must keep the marker, and the helper checks the guard behind them.
    for (int type : {-1, 5, 9})
        EXPECT_EQ(Window(4, type, true), std::vector<float>(4, -7.0f));
    for (int type = kRectangularWindow; type <= kBohmanWindow; ++type)
        EXPECT_TRUE(Window(0, type, false).empty());
}
TEST(AnalysisWindow, PeriodicHannStartsAtZeroAndPeaksInTheMiddle)
{
    std::vector<float> values(8, -1.0f);
    FillAnalysisWindow(values.data(), 8, kHannWindow, true);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(values[static_cast<size_t>(k)], (1 - std::cos(2 * M_PI * k / 8)) / 2, 1e-6);
    std::vector<float> symmetric(5, -1.0f);
    FillAnalysisWindow(symmetric.data(), 5, kHannWindow, false);
    EXPECT_NEAR(symmetric[4], 0.0f, 1e-6);
    EXPECT_NEAR(symmetric[2], 1.0f, 1e-6);
    std::vector<float> other(4, -1.0f);
    FillAnalysisWindow(other.data(), 4, 5, true);
    EXPECT_EQ(other, std::vector<float>(4, -1.0f));
}
