#include "pictures/MixLoops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Random frames of odd sizes, so that vector loops also run their tails.
struct Bytes {
    std::vector<BYTE> destination, source, alpha;
    explicit Bytes(int pixels, unsigned seed)
    {
        std::mt19937 rng(seed);
        auto fill = [&](std::vector<BYTE>& v, size_t n) {
            v.resize(n);
            for (BYTE& b : v)
                b = static_cast<BYTE>(rng());
        };
        fill(destination, 3 * pixels);
        fill(source, 3 * pixels);
        fill(alpha, pixels);
        for (int i = 0; i < pixels; i += 7) // the extremes as well
            alpha[i] = i % 2 ? 255 : 0;
        // and runs of them, which whole vectors may copy or skip
        std::fill(alpha.begin() + 64, alpha.begin() + 160, BYTE{255});
        std::fill(alpha.begin() + 200, alpha.begin() + 300, BYTE{0});
    }
};

constexpr int kPixels = 1920 * 3 + 5;
constexpr uint32_t kWeights[] = {0, 1, 128, 255, 256, 300};

TEST(MixLoopsTest, VectorLoopsGiveTheScalarLoopsBytes)
{
    for (uint32_t w : kWeights) {
        SCOPED_TRACE(w);
        Bytes a(kPixels, w), b(kPixels, w);
        ScalarAlphaBlend24(a.destination.data(), a.source.data(), a.alpha.data(), kPixels, w);
        VectorAlphaBlend24(b.destination.data(), b.source.data(), b.alpha.data(), kPixels, w);
        EXPECT_EQ(a.destination, b.destination);
        ScalarAlphaBlendPremultiplied24(a.destination.data(), a.source.data(), a.alpha.data(), kPixels, w);
        VectorAlphaBlendPremultiplied24(b.destination.data(), b.source.data(), b.alpha.data(), kPixels, w);
        EXPECT_EQ(a.destination, b.destination);
        ScalarCrossFade(a.destination.data(), a.source.data(), 3 * kPixels, 256 - std::min(w, 256u), std::min(w, 256u));
        VectorCrossFade(b.destination.data(), b.source.data(), 3 * kPixels, 256 - std::min(w, 256u), std::min(w, 256u));
        EXPECT_EQ(a.destination, b.destination);
        for (bool up : {false, true}) {
            ScalarFade(a.destination.data(), 3 * kPixels, w, up);
            VectorFade(b.destination.data(), 3 * kPixels, w, up);
            EXPECT_EQ(a.destination, b.destination);
        }
    }
    Bytes a(kPixels, 9), b(kPixels, 9);
    ScalarAddSaturate(a.destination.data(), a.source.data(), 3 * kPixels);
    VectorAddSaturate(b.destination.data(), b.source.data(), 3 * kPixels);
    EXPECT_EQ(a.destination, b.destination);
}

// Rows whose alpha is 0 at either end, or everywhere: the vector loop
// leaves the transparent ends alone and still gives the scalar loop's bytes.
TEST(MixLoopsTest, RowsWithTransparentEndsGiveTheScalarLoopsBytes)
{
    struct Span {
        int32_t first, end; // of the pixels that keep their random alpha
    };
    const Span spans[] = {{0, 0}, {0, 1}, {kPixels - 1, kPixels}, {7, kPixels - 9}, {40, 41}, {17, 300}, {8, 16}};
    for (const Span span : spans) {
        SCOPED_TRACE(testing::Message() << span.first << ".." << span.end);
        Bytes a(kPixels, 5), b(kPixels, 5);
        for (int32_t i = 0; i < kPixels; ++i)
            a.alpha[i] = b.alpha[i] = i >= span.first && i < span.end ? BYTE(a.alpha[i] | 1) : 0;
        ScalarAlphaBlend24(a.destination.data(), a.source.data(), a.alpha.data(), kPixels, 256);
        VectorAlphaBlend24(b.destination.data(), b.source.data(), b.alpha.data(), kPixels, 256);
        EXPECT_EQ(a.destination, b.destination);
    }
}

// At full weight every alpha, source and destination byte together, with
// the alpha changing from pixel to pixel: the vector loops give the scalar
// loop's bytes.
TEST(MixLoopsTest, EveryAlphaSourceAndDestinationAtFullWeightMixAsTheScalarLoop)
{
    constexpr int32_t kRow = 65536;
    std::vector<BYTE> source(3 * kRow), alpha(kRow), scalar(3 * kRow), vector(3 * kRow);
    for (int32_t i = 0; i < kRow; ++i)
        for (int c = 0; c < 3; ++c)
            source[size_t(3 * i + c)] = BYTE(i + 85 * c);
    int rowsWrong = 0;
    for (int shift = 0; shift < 256; ++shift) {
        for (int32_t i = 0; i < kRow; ++i) {
            alpha[size_t(i)] = BYTE(i + shift);
            for (int c = 0; c < 3; ++c)
                scalar[size_t(3 * i + c)] = vector[size_t(3 * i + c)] = BYTE((i >> 8) + 85 * c);
        }
        ScalarAlphaBlend24(scalar.data(), source.data(), alpha.data(), kRow, 256);
        VectorAlphaBlend24(vector.data(), source.data(), alpha.data(), kRow, 256);
        if (scalar != vector && ++rowsWrong <= 3)
            ADD_FAILURE() << "alpha shifted by " << shift;
    }
    EXPECT_EQ(rowsWrong, 0);
}

TEST(MixLoopsTest, AlphaBlendCopiesAtFullAlphaAndKeepsAtNone)
{
    std::vector<BYTE> d = {10, 20, 30, 10, 20, 30}, s = {200, 100, 0, 200, 100, 0}, a = {255, 0};
    VectorAlphaBlend24(d.data(), s.data(), a.data(), 2, 256);
    EXPECT_EQ(d, (std::vector<BYTE>{200, 100, 0, 10, 20, 30}));
}

TEST(MixLoopsTest, PremultipliedMixSaturatesAColourAboveItsAlpha)
{
    // 200 at alpha 10 over 250 sums to 440: it stays white instead of wrapping to 184.
    std::vector<BYTE> d = {250, 250, 250, 0, 0, 0}, s = {200, 200, 200, 40, 40, 40}, a = {10, 255};
    VectorAlphaBlendPremultiplied24(d.data(), s.data(), a.data(), 2, 256);
    EXPECT_EQ(d, (std::vector<BYTE>{255, 255, 255, 40, 40, 40}));
}

} // namespace
