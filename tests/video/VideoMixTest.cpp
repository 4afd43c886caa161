#include "pictures/DibToolkit.h"
#include "video/VideoMix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct FilledDib {
    BITMAPINFOHEADER* h;
    FilledDib(int w, int hgt, int bits, BYTE fill) : h(AllocDib(w, hgt, bits))
    {
        FillDibBytes(h, DibBits(h), fill, nullptr);
    }
    ~FilledDib() { FreeDib(h); }
    BYTE* bits() const { return DibBits(h); }
    BYTE At(int x, int y, int c = 0) const { return DibRowAddress(h, bits(), y)[x * (h->biBitCount / 8) + c]; }
};

using Bgr = std::array<BYTE, 3>;

// One row of pixels (blue, green, red), plus one more pixel after them.
struct Row : FilledDib {
    explicit Row(const std::vector<Bgr>& pixels) : FilledDib(static_cast<int>(pixels.size()) + 1, 1, 24, 0)
    {
        for (size_t x = 0; x < pixels.size(); ++x)
            std::copy(pixels[x].begin(), pixels[x].end(), DibBits(h) + 3 * x);
    }
    Bgr Pixel(int x) const { return {At(x, 0, 0), At(x, 0, 1), At(x, 0, 2)}; }
};

// Each key kernel over five (six) coloured source pixels onto a coloured
// destination, at full weight and at half weight, where the source carries
// its fade. A kernel's flag comes with the flags of every kernel that ranks
// below it, which must lose; only its own thresholds are set.
TEST(VideoMixTest, KeyKernelsMixColouredPixelsByTheirMeasure)
{
    const Bgr dest{40, 80, 160};
    ObjectKeySettings ramp{}; // every pair 50 % (255) over 40 % (204)
    ObjectKeySettings blue = ramp, green = ramp, bright = ramp, dark = ramp, range = ramp;
    blue.blueUpper = green.greenUpper = bright.brightUpper = dark.darkUpper = 50;
    blue.blueLower = green.greenLower = bright.brightLower = dark.darkLower = 40;
    range.blueLow = 20, range.blueHigh = 60, range.greenLow = 50, range.greenHigh = 90;
    range.redLow = 100, range.redHigh = 150;
    constexpr uint32_t kRange = MIX_COLOR_RANGE_KEY, kDark = MIX_DARK_KEY | kRange, kBright = MIX_BRIGHT_KEY | kDark;
    constexpr uint32_t kGreen = MIX_GREEN_KEY | kBright, kBlue = MIX_BLUE_KEY | kGreen;
    struct Case {
        const char* name;
        uint32_t mix;
        ObjectKeySettings keys;
        std::vector<Bgr> source, full, half;
    };
    // Ramp pixels: the measure at or below 102, 230 (between lo and hi),
    // above 255, 115 or 116 (between lo and hi at half weight), 204 (lo).
    const Case cases[] = {
        {"blue",
         kBlue,
         blue,
         {{10, 60, 170}, {140, 30, 20}, {250, 10, 0}, {100, 40, 45}, {130, 30, 26}},
         {{10, 60, 170}, {88, 55, 91}, dest, {100, 40, 45}, {130, 30, 26}},
         {{30, 100, 250}, dest, dest, {78, 80, 143}, dest}},
        {"green",
         kGreen,
         green,
         {{60, 10, 170}, {30, 140, 20}, {10, 250, 0}, {40, 100, 45}, {30, 130, 26}},
         {{60, 10, 170}, {35, 109, 91}, dest, {40, 100, 45}, {30, 130, 26}},
         {{80, 50, 250}, dest, dest, {44, 94, 151}, dest}},
        {"bright",
         kBright,
         bright,
         {{10, 60, 50}, {150, 120, 75}, {250, 200, 150}, {30, 60, 84}, {150, 100, 56}},
         {{10, 60, 50}, {93, 99, 118}, dest, {30, 60, 84}, {150, 100, 56}},
         {{30, 100, 130}, dest, dest, {42, 84, 161}, dest}},
        {"dark",
         kDark,
         dark,
         {{235, 215, 170}, {100, 140, 180}, {10, 60, 50}, {250, 200, 141}, {200, 150, 109}},
         {{235, 215, 170}, {69, 109, 169}, dest, {250, 200, 141}, {200, 150, 109}},
         {{255, 255, 250}, dest, dest, {89, 114, 173}, dest}},
        // Inside, at the edge of the widened range, outside it, outside below
        // on blue, inside and just outside the halved ranges.
        {"colour range",
         kRange,
         range,
         {{40, 70, 120}, {40, 70, 155}, {40, 70, 156}, {14, 70, 120}, {20, 35, 60}, {20, 35, 76}},
         {dest, dest, {40, 70, 156}, {14, 70, 120}, {20, 35, 60}, {20, 35, 76}},
         {{60, 110, 200}, {60, 110, 235}, {60, 110, 236}, {34, 110, 200}, dest, {40, 75, 156}}},
        {"no key", 0, blue, {{10, 60, 170}}, {dest}, {dest}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayListEntry object{};
        object.ple_VideoFXFlags[0] = c.mix;
        std::memcpy(object.ple_EffectDefaults, &c.keys, sizeof c.keys);
        const Row s(c.source);
        const RECT region{0, 0, static_cast<LONG>(c.source.size()), 1};
        for (const auto& [weight, expected] : {std::pair{256u, &c.full}, {128u, &c.half}, {0u, nullptr}}) {
            SCOPED_TRACE(weight);
            Row d(std::vector<Bgr>(c.source.size() + 1, dest));
            KeyMix(d.h, d.bits(), s.h, s.bits(), region, weight, &object);
            for (size_t x = 0; x <= c.source.size(); ++x)
                EXPECT_EQ(d.Pixel(static_cast<int>(x)), expected && x < expected->size() ? (*expected)[x] : dest)
                    << "pixel " << x;
        }
    }
}

TEST(VideoMixTest, AlphaMixCopiesAtFullAlphaAndKeepsAtNone)
{
    FilledDib d(4, 2, 24, 10), s(4, 2, 24, 200), a(4, 2, 8, 255);
    DibRowAddress(a.h, a.bits(), 1)[3] = 0;
    const RECT r{0, 0, 4, 2};
    ASSERT_TRUE(AlphaMix(d.h, d.bits(), &r, s.h, s.bits(), &r, a.h, a.bits(), 256, 256, false));
    EXPECT_EQ(d.At(0, 0), 200);
    EXPECT_EQ(d.At(3, 1), 10);
    EXPECT_FALSE(AlphaMix(d.h, d.bits(), &r, s.h, s.bits(), &r, a.h, a.bits(), 0, 256, false));
}

// A picture whose alpha rows are empty, transparent at both ends, opaque,
// mixed to the last pixel, or copied and mixed in turns: mixed through its
// row runs (as a cached title is) it gives the bytes of the mix that scans
// every row, for the whole picture and for parts of it, onto destinations of
// either orientation.
TEST(VideoMixTest, RowRunsOfThePictureMixAsTheScanningMix)
{
    constexpr int kW = 200, kH = 8;
    FilledDib s(kW, kH, 24, 0), a(kW, kH, 8, 0);
    uint32_t seed = 7;
    const auto next = [&seed] { return static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 16); };
    for (int y = 0; y < kH; ++y) {
        BYTE* c = DibRowAddress(s.h, s.bits(), y);
        BYTE* m = DibRowAddress(a.h, a.bits(), y);
        for (int x = 0; x < 3 * kW; ++x)
            c[x] = next();
        for (int x = 0; x < kW; ++x) {
            const BYTE v = next();
            const bool mixed = x < 16 || (x >= 48 && x < 64) || (x >= 144 && x < 160) || (x >= 176 && x < 192);
            switch (y) {
            case 1: // transparent ends, with 0 and 255 inside
                m[x] = x < 13 || x >= 70 ? 0 : x % 9 == 0 ? 255 : x % 7 == 0 ? 0 : v;
                break;
            case 2: // opaque
                m[x] = 255;
                break;
            case 4: // only the last pixel
                m[x] = x == kW - 1 ? v | 1 : 0;
                break;
            case 5: m[x] = x < 100 ? v : 0; break;
            case 6: // mixed, two empty blocks, mixed, opaque, mixed, one empty block, mixed
                m[x] = mixed ? v : x >= 64 && x < 144 ? 255 : 0;
                break;
            case 7: // two opaque blocks
                m[x] = x < 32 ? 255 : 0;
                break;
            default: // rows 0 and 3 empty
                break;
            }
        }
    }
    // Random colours leave the runs reading their colours.
    const AlphaRowRuns runs = FindAlphaRowRuns(a.h, a.bits(), s.h, s.bits());
    ASSERT_EQ(runs.Rows(), kH);
    struct Run {
        int32_t first, end;
        bool opaque;
        bool operator==(const AlphaRun& r) const { return first == r.first && end == r.end && opaque == r.opaque; }
    };
    const std::vector<Run> expected[kH] = {{},
                                           {{0, 80, false}},
                                           {{0, kW, true}},
                                           {},
                                           {{192, kW, false}},
                                           {{0, 112, false}},
                                           {{0, 16, false}, {48, 64, false}, {64, 144, true}, {144, 192, false}},
                                           {{0, 32, false}}};
    for (int y = 0; y < kH; ++y) {
        SCOPED_TRACE(y);
        ASSERT_EQ(runs.rowFirst[y + 1] - runs.rowFirst[y], expected[y].size());
        for (size_t r = 0; r < expected[y].size(); ++r)
            EXPECT_TRUE(expected[y][r] == runs.runs[runs.rowFirst[y] + r]) << "run " << r;
    }
    for (int y = 0; y < kH; ++y)
        for (uint32_t r = runs.rowFirst[y]; r < runs.rowFirst[y + 1]; ++r)
            EXPECT_EQ(runs.runs[r].plain, y == 4) << "row " << y << " run " << r; // row 4: a single pixel
    // One colour wherever there is alpha (only there: the rest keeps its
    // random colours) makes every run plain.
    FilledDib oneColour(kW, kH, 24, 0);
    std::memcpy(oneColour.bits(), s.bits(), size_t(DibImageBytes(s.h)));
    const Bgr colour{30, 160, 220};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (DibRowAddress(a.h, a.bits(), y)[x])
                std::copy(colour.begin(), colour.end(), DibRowAddress(oneColour.h, oneColour.bits(), y) + 3 * x);
    const AlphaRowRuns plainRuns = FindAlphaRowRuns(a.h, a.bits(), oneColour.h, oneColour.bits());
    ASSERT_EQ(plainRuns.runs.size(), runs.runs.size());
    for (const AlphaRun& r : plainRuns.runs)
        EXPECT_TRUE(r.plain && Bgr({r.colour[0], r.colour[1], r.colour[2]}) == colour) << r.first << ".." << r.end;
    struct Part {
        RECT from;
        POINT to;
    };
    const Part parts[] = {{{0, 0, kW, kH}, {0, 0}},  {{0, 0, kW, kH}, {17, 3}},
                          {{7, 1, 190, 8}, {2, 0}},  {{20, 2, 99, 5}, {31, 4}},
                          {{70, 5, 150, 8}, {9, 1}}, {{60, 0, kW, kH}, {150, 2}}, // cut by the destination's right edge
                          {{0, 2, kW, 7}, {4, 6}},                                // whole rows of a band
                          {{0, 1, kW, 4}, {4, 3}},   {{0, 5, kW, 7}, {4, 3}}};    // bands beside row 4's last pixel
    struct Source {
        const FilledDib* colours;
        const AlphaRowRuns* runs;
    };
    for (const Source source : {Source{&s, &runs}, Source{&oneColour, &plainRuns}})
        for (const bool topDown : {false, true})
            for (const uint32_t weight : {256u, 128u})
                for (const Part& part : parts) {
                    const FilledDib& s = *source.colours;
                    SCOPED_TRACE(testing::Message()
                                 << "one colour " << (&s == &oneColour) << " top-down " << topDown << " weight "
                                 << weight << " from " << part.from.left << "," << part.from.top);
                    FilledDib scanned(230, 12, 24, 0), spanned(230, 12, 24, 0);
                    for (FilledDib* d : {&scanned, &spanned}) {
                        if (topDown)
                            d->h->biHeight = -d->h->biHeight;
                        seed = 99;
                        for (int32_t i = 0; i < DibImageBytes(d->h); ++i)
                            d->bits()[i] = next();
                    }
                    const RECT to{part.to.x, part.to.y, 0, 0};
                    ASSERT_TRUE(AlphaMix(scanned.h, scanned.bits(), &to, s.h, s.bits(), &part.from, a.h, a.bits(),
                                         weight, 256, false));
                    ASSERT_TRUE(AlphaMix(spanned.h, spanned.bits(), &to, s.h, s.bits(), &part.from, a.h, a.bits(),
                                         weight, 256, false, source.runs));
                    EXPECT_EQ(std::memcmp(scanned.bits(), spanned.bits(), size_t(DibImageBytes(scanned.h))), 0);
                    // Both as the plain loop row by row, the destination clipped on the right.
                    FilledDib direct(230, 12, 24, 0);
                    if (topDown)
                        direct.h->biHeight = -direct.h->biHeight;
                    seed = 99;
                    for (int32_t i = 0; i < DibImageBytes(direct.h); ++i)
                        direct.bits()[i] = next();
                    const int n = std::min<int>(part.from.right - part.from.left, 230 - part.to.x);
                    for (int y = part.from.top; y < part.from.bottom; ++y)
                        ScalarAlphaBlend24(DibRowAddress(direct.h, direct.bits(), part.to.y + y - part.from.top) +
                                               3 * part.to.x,
                                           DibRowAddress(s.h, s.bits(), y) + 3 * part.from.left,
                                           DibRowAddress(a.h, a.bits(), y) + part.from.left, n, weight);
                    EXPECT_EQ(std::memcmp(direct.bits(), spanned.bits(), size_t(DibImageBytes(direct.h))), 0);
                }
}

// Whole rows at full weight go by the picture's vectors of 32 colour bytes:
// a vector all of alpha 255 but one pixel, pixels whose colours differ in
// their last byte only, two colours in separate vectors, alpha only past the
// last whole group of 32 pixels. Each mixes as the plain loop does.
TEST(VideoMixTest, VectorsOfWholeRowsMixAsThePlainLoop)
{
    constexpr int kW = 100, kH = 5; // three groups of 32 pixels and four more
    FilledDib s(kW, kH, 24, 0), a(kW, kH, 8, 0);
    uint32_t seed = 11;
    const auto next = [&seed] { return static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 16); };
    const auto paint = [&](int x, int y, Bgr colour, BYTE alpha) {
        std::copy(colour.begin(), colour.end(), DibRowAddress(s.h, s.bits(), y) + 3 * x);
        DibRowAddress(a.h, a.bits(), y)[x] = alpha;
    };
    const Bgr one{10, 20, 30}, other{10, 20, 31}, third{200, 100, 50};
    for (int x = 0; x < kW; ++x) {
        paint(x, 0, one, x == 40 ? 254 : 255);
        paint(x, 1, x % 2 ? one : other, x < 64 ? 255 : 128);
        paint(x, 2, x < 48 ? one : third, x % 5 ? 255 : 60);
        paint(x, 3, one, x >= 96 ? 200 : 0);
        paint(x, 4, Bgr{next(), next(), next()}, next());
    }
    const AlphaRowRuns runs = FindAlphaRowRuns(a.h, a.bits(), s.h, s.bits());
    ASSERT_EQ(runs.vectorPixels, 96);
    EXPECT_EQ(runs.mixedFirst[4] - runs.mixedFirst[3], 0u); // row 3 has alpha past the vectors only
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        FilledDib mixed(kW + 20, kH + 2, 24, 0), direct(kW + 20, kH + 2, 24, 0);
        for (FilledDib* d : {&mixed, &direct}) {
            if (topDown)
                d->h->biHeight = -d->h->biHeight;
            seed = 5;
            for (int32_t i = 0; i < DibImageBytes(d->h); ++i)
                d->bits()[i] = next();
        }
        const RECT to{7, 1, 0, 0}, from{0, 0, kW, kH};
        ASSERT_TRUE(AlphaMix(mixed.h, mixed.bits(), &to, s.h, s.bits(), &from, a.h, a.bits(), 256, 256, false, &runs));
        for (int y = 0; y < kH; ++y)
            ScalarAlphaBlend24(DibRowAddress(direct.h, direct.bits(), 1 + y) + 3 * 7, DibRowAddress(s.h, s.bits(), y),
                               DibRowAddress(a.h, a.bits(), y), kW, 256);
        for (int y = 0; y < kH + 2; ++y)
            EXPECT_EQ(std::memcmp(DibRowAddress(mixed.h, mixed.bits(), y), DibRowAddress(direct.h, direct.bits(), y),
                                  size_t(DibRowBytes(mixed.h))),
                      0)
                << "row " << y;
    }
}

TEST(VideoMixTest, AlphaPlaneMayCoverJustTheClippedSource)
{
    FilledDib d(4, 4, 24, 0), s(4, 4, 24, 100), a(2, 2, 8, 255);
    const RECT dr{1, 1, 0, 0}, sr{2, 2, 4, 4};
    ASSERT_TRUE(AlphaMix(d.h, d.bits(), &dr, s.h, s.bits(), &sr, a.h, a.bits(), 256, 256, false));
    EXPECT_EQ(d.At(1, 1), 100);
    EXPECT_EQ(d.At(3, 3), 0);
    FilledDib wrong(3, 3, 8, 255);
    EXPECT_FALSE(AlphaMix(d.h, d.bits(), &dr, s.h, s.bits(), &sr, wrong.h, wrong.bits(), 256, 256, false));
    // As wide as the source but only as high as the clipped rows: its rows
    // count from the clipped top.
    FilledDib e(4, 4, 24, 0), rows(4, 2, 8, 255);
    std::memset(DibRowAddress(rows.h, rows.bits(), 1), 0, 4);
    const RECT whole{0, 0, 0, 0}, lower{0, 2, 4, 4};
    ASSERT_TRUE(AlphaMix(e.h, e.bits(), &whole, s.h, s.bits(), &lower, rows.h, rows.bits(), 256, 256, false));
    EXPECT_EQ(e.At(2, 0), 100);
    EXPECT_EQ(e.At(2, 1), 0);
    EXPECT_FALSE(AlphaMix(e.h, e.bits(), &whole, s.h, s.bits(), nullptr, rows.h, rows.bits(), 256, 256, false));
}

TEST(VideoMixTest, CrossFadeRescalesVolumesThatOverflow)
{
    FilledDib d(2, 1, 24, 100), s(2, 1, 24, 200);
    bool active = false;
    EXPECT_EQ(CrossFade(d.h, d.bits(), nullptr, nullptr, nullptr, &active, 200, s.h, s.bits(), nullptr, nullptr,
                        nullptr, 100),
              S_OK);
    // s = round(100 x 256 / 300) = 85, n = 171
    EXPECT_EQ(d.At(0, 0), (200 * 85 + 100 * 171) >> 8);
    FilledDib e(2, 1, 24, 7);
    EXPECT_EQ(
        CrossFade(e.h, e.bits(), nullptr, nullptr, nullptr, &active, 256, s.h, s.bits(), nullptr, nullptr, nullptr, 0),
        1); // a destination volume above 255 changes nothing
    EXPECT_EQ(e.At(0, 0), 7);
}

TEST(VideoMixTest, CrossFadeThroughASourceAlphaStartsTheDestinationAlpha)
{
    FilledDib d(1, 1, 24, 100), da(1, 1, 8, 0), s(1, 1, 24, 200), sa(1, 1, 8, 255);
    bool active = false;
    ASSERT_EQ(
        CrossFade(d.h, d.bits(), nullptr, da.h, da.bits(), &active, 128, s.h, s.bits(), nullptr, sa.h, sa.bits(), 128),
        S_OK);
    EXPECT_TRUE(active);
    EXPECT_EQ(da.At(0, 0), 128 + (128 * 255 >> 8));
}

TEST(VideoMixTest, AdditiveMixesSaturate)
{
    FilledDib d8(2, 1, 8, 200), s8(2, 1, 8, 100);
    ASSERT_TRUE(AddMix8Bit(d8.h, d8.bits(), nullptr, s8.h, s8.bits(), nullptr));
    EXPECT_EQ(d8.At(0, 0), 255);
    FilledDib d(2, 1, 24, 100), s(2, 1, 24, 200), a(2, 1, 8, 128);
    AddWeightedThroughAlpha24(d.h, d.bits(), s.h, s.bits(), RECT{0, 0, 2, 1}, 128, a.h, a.bits());
    EXPECT_EQ(d.At(0, 0), 100 + 128 * (128 * 200) / 65280);
}

// Every byte of wide rows, added eight at a time, saturates on its own.
TEST(VideoMixTest, AdditiveMixesSaturateByteByByteAcrossWholeRows)
{
    constexpr int kWidth = 259, kRows = 4; // whole words and a tail
    FilledDib d(kWidth, kRows, 8, 0), s(kWidth, kRows, 8, 0);
    const auto source = [](int x, int y) { return (x * (37 + 2 * y) + 11 * y) & 255; };
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kWidth; ++x) {
            DibRowAddress(d.h, d.bits(), y)[x] = static_cast<BYTE>(x & 255);
            DibRowAddress(s.h, s.bits(), y)[x] = static_cast<BYTE>(source(x, y));
        }
    ASSERT_TRUE(AddMix8Bit(d.h, d.bits(), nullptr, s.h, s.bits(), nullptr));
    int wrong = 0;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kWidth; ++x)
            wrong += DibRowAddress(d.h, d.bits(), y)[x] != std::min(255, (x & 255) + source(x, y));
    EXPECT_EQ(wrong, 0);
}

TEST(VideoMixTest, AnEmptyRegionIsReportedAndChangesNothing)
{
    VideoFrameInfo info;
    info.Clear();
    info.Set(MEDIASUBTYPE_RGB24, SIZE{4, 4}, -1.0, 0);
    CZQVideoFrame* d = CreateVideoFrame(info, VFA_BLACK, 18, __FILE__, __LINE__);
    CZQVideoFrame* s = CreateVideoFrame(info, 0, 18, __FILE__, __LINE__);
    const RECT outside{10, 10, 14, 14};
    s->SetRect(&outside);
    EXPECT_EQ(VideoMixPrimitive(d, s, 256, 1, MixContext{}), 1);
    EXPECT_EQ(VideoMixPrimitive(d, nullptr, 256, 1, MixContext{}), E_INVALIDARG);
    d->Release();
    s->Release();
}

TEST(VideoMixTest, ReliefKeepsFlatAreasAndShadesEdges)
{
    FilledDib d(4, 4, 24, 100), s(4, 4, 24, 50);
    // A bright column on the right of the source is an edge.
    for (int y = 0; y < 4; ++y)
        for (int c = 0; c < 3; ++c)
            DibRowAddress(s.h, s.bits(), y)[3 * 3 + c] = 250;
    CReliefEff relief(2, 2, 18, 15);
    relief.Apply(DibRowAddress(d.h, d.bits(), 3), DibRowBytes(d.h), DibRowAddress(s.h, s.bits(), 3), DibRowBytes(s.h),
                 4, 4);
    EXPECT_EQ(d.At(0, 1), 100);
    EXPECT_GT(d.At(3, 1), 100);
}

} // namespace
