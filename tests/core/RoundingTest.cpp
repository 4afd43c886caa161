/*
 * Pins down how the numeric helpers treat the values where results are easily lost: halves,
 * near-integers, the ends of the integer types, infinities and NaN. Most tests walk a local table
 * whose rows hold the input and the expected result, so a new edge case is one more row. Where a
 * rounding mode is a double, 0 means down, 1 up, and the other values tried mean nearest. The
 * mode-driven functions hold a result at the type's limit, while CheckedTruncate answers with an
 * empty optional instead. No state passes between the tests.
 */
#include "core/Rounding.h"

#include "platform/win32/Geometry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <optional>

TEST(RoundingTest, RoundToLongByMode)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        double mode;
        LONG expected;
        // clang-format off
    } cases[] = {
        // down: toward minus infinity, within 0.000001 below an integer counts as it
        {2.9999995, 0, 3}, {2.5, 0, 2}, {-2.5, 0, -3}, {-2.0, 0, -2}, {0.0, 0, 0}, {-0.0000001, 0, 0},
        {2.999, 0, 2}, {-2.0000001, 0, -2},
        // up: toward plus infinity, within 0.000001 above an integer counts as it
        {2.0000005, 1, 2}, {2.1, 1, 3}, {-2.5, 1, -2}, {2.0, 1, 2}, {-2.0000005, 1, -2}, {0.0000001, 1, 0}, {0.00001, 1, 1},
        // nearest, halves away from zero, for every other mode
        {2.5, 2, 3}, {-2.5, 2, -3}, {2.4999, 2, 2}, {-2.4999, 0.5, -2}, {1.5, -1, 2},
        // saturation
        {3e9, 0, 2147483647}, {3e9, 2, 2147483647}, {-3e9, 1, INT32_MIN}, {2147483647.0, 0, 2147483647},
        {2147483646.7, 1, 2147483647}, {-2147483647.5, 0, INT32_MIN}, {inf, 2, 2147483647}, {-inf, 2, INT32_MIN},
        {nan, 2, INT32_MIN},
    };
    // clang-format on
    for (const Case& c : cases) {
        // 2.9999995 lies 0.0000005 below 3, inside the margin of 0.000001, so down gives 3; 2.999
        // lies 0.001 below and gives 2. NaN has no nearer limit and is expected at the lower one.
        EXPECT_EQ(RoundToLong(c.value, c.mode), c.expected) << c.value << " mode " << c.mode;
        // Both functions must agree on every row, the saturating ones and NaN included.
        EXPECT_EQ(RoundFloatToLong(c.value, c.mode), c.expected);
    }
}

TEST(RoundingTest, RoundToInt64UsesTheWideLimits)
{
    struct Case {
        // Doubles just below 2^63 are 1024 apart, so 2^63 - 1024 must come back exact and 2^63
        // itself already saturates.
        double value;
        double mode;
        int64_t expected;
        // clang-format off
    } cases[] = {
        {3e9, 2, 3000000000LL},
        {-3e9 - 0.5, 2, -3000000001LL},
        {5e9 + 0.2, 1, 5000000001LL},
        {9223372036854775808.0, 0, INT64_MAX},
        {1e19, 2, INT64_MAX},
        {-9223372036854775808.0, 1, INT64_MIN},
        {9223372036854774784.0, 1, 9223372036854774784LL}, // the largest double below 2^63
        {std::numeric_limits<double>::quiet_NaN(), 0, INT64_MIN},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(RoundToInt64(c.value, c.mode), c.expected) << c.value;
}

TEST(RoundingTest, StepsAndMultiples)
{
    // 10.3 / 0.25 is 41.2: down takes 41 steps, 10.25, and up takes 42, 10.5. In the nearest mode
    // -10.3 / 4 is -2.575, so -3 steps give -12.
    EXPECT_DOUBLE_EQ(RoundToStep(10.3, 0.25, 0), 10.25);
    EXPECT_DOUBLE_EQ(RoundToStep(10.3, 0.25, 1), 10.5);
    EXPECT_DOUBLE_EQ(RoundToStep(-10.3, 4, 2), -12);
    EXPECT_EQ(RoundToStepInt(10.3, 0.25, 0), 11); // the step result is then rounded up
    EXPECT_EQ(RoundToStepInt(12.0, 4, 2), 12);

    // Down drops the remainder toward zero, so -10 becomes -8; up then adds one step where a
    // remainder was left, giving -4. The sign of the step does not matter, and a step of 0 returns
    // the value. INT32_MIN divided by -1 would overflow in C++, and the multiple above INT32_MAX
    // does not fit, so both rows expect the limit itself.
    struct Case {
        LONG value, step;
        BYTE up;
        LONG expected;
        // clang-format off
    } cases[] = {
        {10, 4, 0, 8},   {10, 4, 1, 12},  {12, 4, 1, 12},  {12, 4, 0, 12},  {-10, 4, 0, -8}, {-10, 4, 1, -4},
        {10, -4, 0, 8},  {7, 0, 1, 7},     {INT32_MIN, -1, 0, INT32_MIN},   {INT32_MAX, 2, 1, INT32_MAX},
        {5, 1, 1, 5},    {10, 4, 2, 8}, // only 1 means up
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(RoundIntToMultiple(c.value, c.step, c.up), c.expected)
            << c.value << " step " << c.step << " up " << int(c.up);
}

TEST(RoundingTest, ComparisonsAndInterpolation)
{
    EXPECT_TRUE(IsNearlyEqual(1.0, 1.0005, 0.001));
    EXPECT_FALSE(IsNearlyEqual(1.0, 1.5, 0.5)); // below, not at, the tolerance
    // Near zero a ratio says nothing: these two differ by twice their size yet count as equal. For
    // 1000 the tolerance of 0.001 allows a difference of 0.5 but not of 2.
    EXPECT_TRUE(IsNearlyEqualRatio(0.0005, -0.0005, 0.001));
    EXPECT_TRUE(IsNearlyEqualRatio(1000.0, 1000.5, 0.001));
    EXPECT_FALSE(IsNearlyEqualRatio(1000.0, 1002.0, 0.001));
    EXPECT_FALSE(IsNearlyEqualRatio(0.0, 1.0, 0.001));

    // The arguments run x, x0, y0, x1, y1. At 15 the line is continued past its end to 25, and two
    // points with the same x give the first y, 10.
    EXPECT_DOUBLE_EQ(InterpolateLinear(5, 0, 10, 10, 20), 15);
    EXPECT_DOUBLE_EQ(InterpolateLinear(15, 0, 10, 10, 20), 25);
    EXPECT_DOUBLE_EQ(InterpolateLinear(5, 3, 10, 3, 20), 10);
    // The curve is y0 * (y1 / y0) ^ t: 4 ^ 0.5 and 16 ^ 0.25 are both 2. Equal y values or equal x
    // values give y0.
    EXPECT_DOUBLE_EQ(InterpolateExponential(0.5, 0, 1, 1, 4), 2);
    EXPECT_DOUBLE_EQ(InterpolateExponential(0.25, 0, 1, 1, 16), 2);
    EXPECT_DOUBLE_EQ(InterpolateExponential(7, 0, 3, 1, 3), 3);
    EXPECT_DOUBLE_EQ(InterpolateExponential(7, 2, 3, 2, 5), 3);
    // No such curve starts at zero or below; DBL_MAX stands for that, so callers must test for it
    // before using the result.
    EXPECT_EQ(InterpolateExponential(0.5, 0, 0, 1, 4), DBL_MAX);
    EXPECT_EQ(InterpolateExponential(0.5, 0, -1, 1, 4), DBL_MAX);

    // Both ends of the range, 2 and 480, are valid.
    EXPECT_TRUE(IsValidTempo(480));
    EXPECT_TRUE(IsValidTempo(2));
    EXPECT_FALSE(IsValidTempo(480.5));
    EXPECT_FALSE(IsValidTempo(1.99));

    // Stretch factors brought into range by octaves of the material tempo.
    struct StretchCase {
        double material, project, factor, result;
        bool found;
    };
    // The plain factor is project / material * factor. 500 / 100 is 5, halved to 2.5 and then 1.25
    // to fit 0.5..2; 90 / 400 is 0.225, doubled to 0.45 and then 0.9. A value already in range,
    // such as 0.6, is not moved.
    const StretchCase stretches[] = {
        {100, 120, 1.0, 1.2, true}, {100, 500, 1.0, 1.25, true}, {400, 90, 1.0, 0.9, true},
        {100, 120, 0.5, 0.6, true}, {100, 120, 1.0, 0.0, false},
    };
    for (const StretchCase& c : stretches) {
        double result = 0;
        const double high = c.found ? 2.0 : 1.1; // 0.6 and 1.2 both miss 1.0..1.1
        EXPECT_EQ(ComputeStretchLimits(c.found ? 0.5 : 1.0, high, c.material, c.project, c.factor, &result), c.found);
        if (c.found) {
            EXPECT_DOUBLE_EQ(result, c.result) << c.material << " " << c.project;
        }
    }
    // A material tempo of 0 leaves nothing to divide by and is refused.
    double unused = 0;
    EXPECT_FALSE(ComputeStretchLimits(0.5, 2.0, 0.0, 120, 1.0, &unused));

    // The bits are copied in because NaN compares unequal to everything, itself included: only the
    // bit pattern tells this one from other NaNs.
    float indefinite;
    uint32_t bits = 0xFFC00000u;
    std::memcpy(&indefinite, &bits, sizeof bits);
    EXPECT_TRUE(IsFloatIndefinite(indefinite));
    float quietNan = std::numeric_limits<float>::quiet_NaN(); // 0x7FC00000: other sign
    EXPECT_FALSE(IsFloatIndefinite(quietNan));
    EXPECT_FALSE(IsFloatIndefinite(1.0f));
}

TEST(RoundingTest, ScaleRectangles)
{
    // With the size kept, the centre of 10..30 moves from 20 to 40 and the width of 20 gives
    // 30..50. Odd sizes halve in integers: width 5 has its centre at 2, which moves to 6, so left
    // is 6 - 2 = 4 and right 4 + 5 = 9.
    struct Case {
        RECT in;
        float fx, fy;
        bool keepSize;
        RECT out;
        // clang-format off
    } cases[] = {
        {{10, 20, 30, 40}, 2.0f, 0.5f, false, {20, 10, 60, 20}},
        {{1, 1, 3, 3}, 0.25f, 0.25f, false, {0, 0, 1, 1}}, // 0.25 + 0.5 truncates to 0, 0.75 + 0.5 to 1
        {{-10, -10, 10, 10}, 0.5f, 0.5f, false, {-4, -4, 5, 5}}, // -5 + 0.5 truncates toward zero
        // keep size: the centre moves, the size stays
        {{10, 20, 30, 40}, 2.0f, 2.0f, true, {30, 50, 50, 70}},
        {{0, 0, 5, 3}, 3.0f, 1.0f, true, {4, 0, 9, 3}},
    };
    // clang-format on
    for (const Case& c : cases) {
        RECT r{};
        ScaleRectEx(c.in.left, c.in.top, c.in.right, c.in.bottom, &r, c.fx, c.fy, c.keepSize);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
        if (!c.keepSize) {
            // ScaleRect must equal ScaleRectEx without keepSize. RECT is four LONGs without
            // padding, so comparing raw bytes is exact.
            RECT plain{};
            ScaleRect(c.in.left, c.in.top, c.in.right, c.in.bottom, &plain, c.fx, c.fy);
            EXPECT_EQ(std::memcmp(&plain, &r, sizeof r), 0);
        }
    }
}

namespace {

template <typename Int>
struct CheckedCase {
    double value;
    // Empty means that the value must be refused.
    std::optional<Int> expected;
};

template <typename Int>
void ExpectCheckedTruncations(std::initializer_list<CheckedCase<Int>> cases)
{
    // At the default six digits 2147483647 and 2147483648 would print alike in a failure.
    for (const CheckedCase<Int>& c : cases)
        EXPECT_EQ(CheckedTruncate<Int>(c.value), c.expected) << std::setprecision(20) << c.value;
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

// The fraction is cut before the range is judged, so 2147483647.9 still fits and 2147483648.0 does
// not.
TEST(RoundingTest, CheckedTruncateRefusesWhatTheTypeCannotHold)
{
    // int32_t: the program's sample positions and lengths.
    ExpectCheckedTruncations<int32_t>({
        {0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {2147483647.0, INT32_MAX},
        {2147483647.9, INT32_MAX},
        {2147483648.0, std::nullopt},
        {-2147483648.0, INT32_MIN},
        {-2147483648.9, INT32_MIN},
        {-2147483649.0, std::nullopt},
        {1e10 * 44100, std::nullopt},
        {kNan, std::nullopt},
        {kInf, std::nullopt},
        {-kInf, std::nullopt},
    });
    // Float keys go through float on their way: 2147483647 becomes 2^31.
    EXPECT_EQ(CheckedTruncate<int32_t>(static_cast<float>(2147483647)), std::nullopt);
    // Floats just below 2^31 are 128 apart; this is the largest of them and must survive
    // unchanged.
    EXPECT_EQ(CheckedTruncate<int32_t>(static_cast<float>(2147483520)), 2147483520);

    // int64_t: 2^63 is the first double past the limit.
    ExpectCheckedTruncations<int64_t>({
        {9223372036854774784.0, 9223372036854774784LL},
        {9223372036854775808.0, std::nullopt},
        {-9223372036854775808.0, INT64_MIN},
        {-9223372036854777856.0, std::nullopt},
        {-1.5, -1},
        {kNan, std::nullopt},
        {kInf, std::nullopt},
        {-kInf, std::nullopt},
    });

    // Unsigned types: any negative whole part is past the lower limit.
    ExpectCheckedTruncations<uint16_t>({
        {65535.9, 65535},
        {65536.0, std::nullopt},
        {-0.5, 0},
        {-1.0, std::nullopt},
        {kNan, std::nullopt},
        {-kInf, std::nullopt},
    });
}
