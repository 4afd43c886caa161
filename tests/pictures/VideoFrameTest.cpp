/*
 * Exercises bitmaps and the video frames built on them: regions, format descriptions, clipping,
 * copying, stretching, mirroring, colour tables, drawing and text. The tests fill small pictures
 * with values that can be worked out by hand, run one operation and read single bytes back through
 * DibRowAddress, which counts rows from the top although they lie bottom-up in memory. Pixels are
 * blue, green, red, while colour arguments carry red in the low byte. Bitmaps from AllocDib end
 * with FreeDib; frames are reference counted and end with Release.
 */
#include "pictures/ColorTables.h"
#include "pictures/DibText.h"
#include "pictures/PaintVideo.h"
#include "platform/gdi/Gdi.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrame.h"
#include "pictures/VideoFrameRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Describes a 24-bit picture. The ratio of -1.0 is stored as the unknown pair 0/1, so the ratio
// then follows from the size.
VideoFrameInfo Rgb24(int32_t w, int32_t h)
{
    VideoFrameInfo info;
    info.Clear();
    info.Set(MEDIASUBTYPE_RGB24, SIZE{w, h}, -1.0, 0);
    return info;
}

TEST(VideoFrameRegionTest, ARegionIsAWritableFrameOfThePixelsInsideTheRectangle)
{
    VideoFrameInfo info = Rgb24(8, 6);
    info.SetAspectRatio(4.0 / 3.0);
    CZQVideoFrame* f = CreateVideoFrame(info, VFA_ALPHA, FRAME_CATEGORY_POOLED, __FILE__, __LINE__);
    // Pixel (x, y) holds x in blue, y in green, 10 x + y in red and alpha.
    for (int y = 0; y < 6; ++y) {
        BYTE* row = DibRowAddress(f->GetFormat(), f->GetBits(), y);
        BYTE* alpha = DibRowAddress(f->GetAlphaFormat(), f->GetAlphaBits(), y);
        for (int x = 0; x < 8; ++x) {
            row[3 * x] = static_cast<BYTE>(x), row[3 * x + 1] = static_cast<BYTE>(y);
            row[3 * x + 2] = alpha[x] = static_cast<BYTE>(10 * x + y);
        }
    }
    // Set on the parent so that the region's flags of 0 below show that they are not inherited.
    f->SetFlags(VFI_READER_FRAME);
    IVideoFrameRegion* regions = nullptr;
    ASSERT_EQ(f->QueryInterface(IID_IVideoFrameRegion, reinterpret_cast<void**>(&regions)), S_OK);
    IZQVideoFrame* same = nullptr;
    ASSERT_EQ(regions->QueryInterface(IID_IZQVideoFrame, reinterpret_cast<void**>(&same)), S_OK);
    // Asking the region interface for the frame leads back to the same object, with a reference of
    // its own to drop.
    EXPECT_EQ(same, static_cast<IZQVideoFrame*>(f));
    same->Release();

    // Right and bottom are exclusive: columns 2 to 5 and rows 1 to 3, so 4 by 3 pixels.
    const RECT rect{2, 1, 6, 4};
    IZQVideoFrame* part = nullptr;
    ASSERT_EQ(regions->GetRegion(&rect, &part), S_OK);
    EXPECT_EQ(part->GetFrameSize().cx, 4);
    EXPECT_EQ(part->GetFrameSize().cy, 3);
    EXPECT_EQ(part->GetFlags(), 0u);
    // The ratio scales with the share of width kept over the share of height kept: 4/3 x 24/24
    // stays 4/3 here.
    EXPECT_NEAR(part->GetAspectRatio(), 4.0 / 3.0 * (4.0 * 6) / (3.0 * 8), 1e-3); // square pixels stay square
    int wrong = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const BYTE* p = DibRowAddress(part->GetFormat(), part->GetBits(), y) + 3 * x;
            const BYTE a = DibRowAddress(part->GetAlphaFormat(), part->GetAlphaBits(), y)[x];
            const int sx = x + 2, sy = y + 1;
            // Part pixel (0, 0) is source pixel (2, 1), so its red and alpha are 21.
            wrong += p[0] != sx || p[1] != sy || p[2] != 10 * sx + sy || a != 10 * sx + sy;
        }
    EXPECT_EQ(wrong, 0);
    part->Release();

    // An empty rectangle and ones reaching past the left, right or bottom edge are refused rather
    // than clipped, and the output pointer is nulled.
    for (const RECT bad : {RECT{2, 2, 2, 4}, RECT{-1, 0, 3, 3}, RECT{5, 0, 9, 3}, RECT{0, 4, 2, 7}}) {
        EXPECT_EQ(regions->GetRegion(&bad, &part), E_INVALIDARG);
        EXPECT_EQ(part, nullptr);
    }
    EXPECT_EQ(regions->GetRegion(&rect, nullptr), E_POINTER);
    regions->Release();
    f->Release();
}

TEST(VideoFrameInfoTest, AspectRatiosTakeTheirPairOrThousandths)
{
    // A ratio close to a known pair takes that pair: 1.334 is 0.0007 from 4/3 and matches, while
    // 1.335 is 0.0017 away and becomes 1335/1000. Below 0.1 the ratio counts as unknown; 0.1
    // itself is still kept.
    struct Case {
        double ratio;
        AspectPair pair;
    } cases[] = {
        {-1.0, {0, 1}},     {4.0 / 3.0, {4, 3}}, {1.3333, {4, 3}},      {1.334, {4, 3}},       {1.335, {1335, 1000}},
        {0.1, {100, 1000}}, {0.0999, {0, 1}},    {10.0, {10000, 1000}}, {16.0 / 9.0, {16, 9}}, {8.0 / 9.0, {8, 9}},
    };
    for (const Case& c : cases) {
        AspectPair p{};
        SetAspectRatioPair(&p, c.ratio);
        EXPECT_EQ(p.numerator, c.pair.numerator) << c.ratio;
        EXPECT_EQ(p.denominator, c.pair.denominator) << c.ratio;
    }
}

TEST(VideoFrameInfoTest, TheSizesOwnRatioIsStoredAsUnknownAndReadFromTheSize)
{
    VideoFrameInfo info;
    info.Clear();
    info.Set(MEDIASUBTYPE_RGB24, SIZE{720, 576}, 4.0 / 3.0, 0);
    EXPECT_EQ(info.aspect.numerator, 4);
    // 720 / 576 is exactly 1.25, so the numerator becomes 0 and GetAspectRatio computes the value
    // from the size.
    info.Set(MEDIASUBTYPE_RGB24, SIZE{720, 576}, 1.25, 0);
    EXPECT_EQ(info.aspect.numerator, 0);
    EXPECT_DOUBLE_EQ(info.GetAspectRatio(), 1.25);
    EXPECT_EQ(info.rect.right, 720);
    EXPECT_EQ(info.rect.bottom, 576);
}

TEST(VideoFrameInfoTest, ValidityNeedsSubtypeHeightAndSomeWidth)
{
    VideoFrameInfo info;
    info.Clear();
    EXPECT_FALSE(info.IsValid());
    info.Set(MEDIASUBTYPE_RGB24, SIZE{0, 10}, -1.0, 0);
    EXPECT_FALSE(info.IsValid());
    // A buffer width alone is enough, even while the picture width is 0; a height has no such
    // substitute.
    info.bufferWidth = 16;
    EXPECT_TRUE(info.IsValid());
    info.height = 0;
    EXPECT_FALSE(info.IsValid());
}

TEST(DibToolkitTest, ClipBlitRectsMovesTheSourceWithTheClippedDestination)
{
    BITMAPINFOHEADER dst, src;
    InitDibHeader(&dst, 10, 10, 24);
    InitDibHeader(&src, 8, 8, 24);
    // Only the left and top of the destination count; its extent comes from the source, which is
    // why right and bottom may be 0.
    RECT d{-2, 7, 0, 0};
    RECT s{0, 0, 20, 20}; // clipped to 8 x 8 first
    ASSERT_TRUE(ClipBlitRects(&dst, &d, &src, &s));
    // Two columns fall off the left, so the source starts at 2 and 8 - 2 = 6 columns remain. From
    // row 7 only 3 of the 10 rows are left, which cuts the source bottom to 3.
    EXPECT_EQ(d.left, 0);
    EXPECT_EQ(d.top, 7);
    EXPECT_EQ(d.right, 6);
    EXPECT_EQ(d.bottom, 10);
    EXPECT_EQ(s.left, 2);
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(s.right, 8);
    EXPECT_EQ(s.bottom, 3);
    RECT outside{20, 0, 0, 0}, all{0, 0, 8, 8};
    EXPECT_FALSE(ClipBlitRects(&dst, &outside, &src, &all));
}

TEST(DibToolkitTest, RowsAreBottomUpAndPaddedAndUnknownLayoutsHaveNone)
{
    BITMAPINFOHEADER* dib = AllocDib(5, 3, 24);
    ASSERT_NE(dib, nullptr);
    // Five pixels take 15 bytes, padded to a multiple of 4.
    EXPECT_EQ(DibRowBytes(dib), 16);
    EXPECT_EQ(DibRowAddress(dib, DibBits(dib), 2), DibBits(dib));
    // The top row is last in memory, after two rows of 16 bytes.
    EXPECT_EQ(DibRowAddress(dib, DibBits(dib), 0), DibBits(dib) + 32);
    EXPECT_EQ(DibRowAddress(dib, DibBits(dib), 3), nullptr);
    // Only the header changes here; it is put back before FreeDib, so that the bitmap is freed
    // under the format it was allocated with.
    dib->biCompression = FOURCC_YV12;
    EXPECT_EQ(DibRowAddress(dib, DibBits(dib), 0), nullptr);
    dib->biCompression = BI_RGB;
    FreeDib(dib);
}

TEST(DibToolkitTest, CopyAndFillStayInsideTheirRectangles)
{
    BITMAPINFOHEADER* a = AllocDib(4, 4, 24);
    BITMAPINFOHEADER* b = AllocDib(4, 4, 24);
    FillDibRectColor(a, DibBits(a), 0x00112233, nullptr);
    FillDibRectBlack(b, DibBits(b), nullptr);
    // The 2 by 2 block lands on columns 2 and 3 of rows 0 and 1; the zero right and bottom of the
    // target do not limit it.
    const RECT src{1, 1, 3, 3}, at{2, 0, 0, 0};
    ASSERT_TRUE(CopyBitmap(b, DibBits(b), &at, a, DibBits(a), &src));
    EXPECT_EQ(DibRowAddress(b, DibBits(b), 0)[6], 0x11);  // (2, 0) blue byte of 0x00112233
    EXPECT_EQ(DibRowAddress(b, DibBits(b), 1)[11], 0x33); // (3, 1) red byte
    // Row 2 lies below the block and, in the next check, byte 3 belongs to column 1 on its left:
    // both stay black.
    EXPECT_EQ(DibRowAddress(b, DibBits(b), 2)[6], 0);
    EXPECT_EQ(DibRowAddress(b, DibBits(b), 0)[3], 0);
    BITMAPINFOHEADER* alpha = AllocDib(4, 4, 8);
    // Bitmaps of different depths are not converted; the copy fails.
    EXPECT_FALSE(CopyBitmap(alpha, DibBits(alpha), &at, a, DibBits(a), &src));
    FreeDib(a);
    FreeDib(b);
    FreeDib(alpha);
}

TEST(DibToolkitTest, PlainStretchTakesTheNearestPixelAndClipsToBothBitmaps)
{
    for (const WORD bits : {WORD(8), WORD(24)}) {
        const int bpp = bits / 8;
        // Source pixel x of row y holds 10 * y + x in every byte.
        BITMAPINFOHEADER* src = AllocDib(3, 2, bits);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                std::memset(DibRowAddress(src, DibBits(src), y) + x * bpp, 10 * y + x, bpp);
        BITMAPINFOHEADER* dst = AllocDib(5, 4, bits);
        // 99 occurs nowhere in the source, so it marks the bytes the stretch did not write.
        FillDibBytes(dst, DibBits(dst), 99, nullptr);
        // Twice as large, placed one pixel left of the destination: its first
        // column falls outside; the source rectangle reaches one column past
        // the source, whose destination columns stay as they were.
        const RECT from{1, 0, 4, 2}, to{-1, 0, 5, 4};
        ASSERT_TRUE(StretchCopyBitmap(dst, DibBits(dst), &to, src, DibBits(src), &from)) << bits;
        // Destination column x takes source column 1 + (x + 1) / 2, rounded down: 1, 2, 2, and
        // then 3, which the source does not have. Rows take y / 2, hence 1 and 2 above 11 and 12.
        const int expected[4][5] = {{1, 2, 2, 99, 99}, {1, 2, 2, 99, 99}, {11, 12, 12, 99, 99}, {11, 12, 12, 99, 99}};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                for (int k = 0; k < bpp; ++k)
                    EXPECT_EQ(DibRowAddress(dst, DibBits(dst), y)[x * bpp + k], expected[y][x])
                        << bits << " bits at " << x << "," << y;
        const RECT empty{2, 2, 2, 3};
        EXPECT_FALSE(StretchCopyBitmap(dst, DibBits(dst), &empty, src, DibBits(src), nullptr));
        FreeDib(src);
        FreeDib(dst);
    }
}

TEST(DibToolkitTest, CoverageGivesEdgePixelsTheirShare)
{
    BITMAPINFOHEADER* alpha = AllocDib(4, 1, 8);
    FillDibBytes(alpha, DibBits(alpha), 0, nullptr);
    // Column 0 is half covered, 127.5 rounded to 128; column 2 is covered by a quarter, 63.75
    // rounded to 64.
    FillAlphaRectCoverage(alpha, DibBits(alpha), DoubleRect{0.5, 0.0, 2.25, 1.0});
    const BYTE* row = DibRowAddress(alpha, DibBits(alpha), 0);
    EXPECT_EQ(row[0], 128);
    EXPECT_EQ(row[1], 255);
    EXPECT_EQ(row[2], 64);
    EXPECT_EQ(row[3], 0);
    FreeDib(alpha);
}

TEST(DibToolkitTest, HighQualityStretchKeepsAFlatColourAndScalesAGradient)
{
    BITMAPINFOHEADER* src = AllocDib(2, 1, 24);
    // With a single row the start of the bits is also the start of row 0, so no row lookup is
    // needed.
    BYTE* s = DibBits(src);
    s[0] = s[1] = s[2] = 0;
    s[3] = s[4] = s[5] = 200;
    BITMAPINFOHEADER* dst = AllocDib(8, 2, 24);
    // Returns 0 on success, unlike the plain stretch and copy, which return true.
    ASSERT_EQ(HQStretchBitmap(dst, DibBits(dst), DoubleRect{0, 0, 8, 2}, src, s, RECT{0, 0, 2, 1}), 0);
    const BYTE* row = DibRowAddress(dst, DibBits(dst), 1);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[7 * 3], 200);
    EXPECT_GT(row[4 * 3], row[3 * 3]); // rising in between
    FreeDib(src);
    FreeDib(dst);
}

TEST(DibToolkitTest, HighQualityStretchIntoPartOfTheDestinationLeavesTheRest)
{
    BITMAPINFOHEADER* src = AllocDib(64, 36, 24);
    FillDibRectColor(src, DibBits(src), 0x0000FF, nullptr);
    BITMAPINFOHEADER* dst = AllocDib(64, 36, 24);
    FillDibRectBlack(dst, DibBits(dst), nullptr);
    // All 64 source columns are squeezed into the left 32, so column 5 turns red and column 40
    // keeps its black.
    ASSERT_EQ(HQStretchBitmap(dst, DibBits(dst), DoubleRect{0, 0, 32, 36}, src, DibBits(src), RECT{0, 0, 64, 36}), 0);
    EXPECT_EQ(DibRowAddress(dst, DibBits(dst), 5)[3 * 5 + 2], 255);
    EXPECT_EQ(DibRowAddress(dst, DibBits(dst), 5)[3 * 40 + 2], 0);
    FreeDib(src);
    FreeDib(dst);
}

TEST(DibToolkitTest, MirrorsTurnRowsAndHalves)
{
    BITMAPINFOHEADER* p = AllocDib(2, 2, 24);
    BITMAPINFOHEADER* a = AllocDib(2, 2, 8);
    auto px = [&](int x, int y) { return DibRowAddress(p, DibBits(p), y)[3 * x]; };
    // The mirrors work in place, so the pattern 10 y + x is written anew before each one, in both
    // the picture and its alpha.
    auto set = [&] {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                DibRowAddress(p, DibBits(p), y)[3 * x] = static_cast<BYTE>(10 * y + x);
                DibRowAddress(a, DibBits(a), y)[x] = static_cast<BYTE>(10 * y + x);
            }
    };
    set();
    MirrorBitmapHorizontally(p, DibBits(p), a, DibBits(a));
    // Row 0 turns from 0, 1 into 1, 0, and alpha row 1 from 10, 11 into 11, 10.
    EXPECT_EQ(px(0, 0), 1);
    EXPECT_EQ(DibRowAddress(a, DibBits(a), 1)[0], 11);
    set();
    MirrorBitmap(p, DibBits(p), a, DibBits(a), MirrorKind::LowerOverUpper);
    // The lower row's value in the same column, 11, now stands in the upper row.
    EXPECT_EQ(px(1, 0), 11);
    set();
    MirrorBitmap(p, DibBits(p), a, DibBits(a), MirrorKind::QuadrantBottomRight);
    // The bottom right pixel, 11, is repeated into the opposite corner.
    EXPECT_EQ(px(0, 0), 11);
    FreeDib(p);
    FreeDib(a);
}

TEST(VideoFrameTest, CreationFlagsGiveBlackAndOpaqueAlpha)
{
    CZQVideoFrame* f = CreateVideoFrame(Rgb24(6, 4), VFA_BLACK | VFA_ALPHA_OPAQUE, 18, __FILE__, __LINE__);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->GetAlphaFormat(), nullptr);
    EXPECT_EQ(f->GetBits()[0], 0);
    EXPECT_EQ(f->GetAlphaBits()[0], 255);
    // Two 40-byte headers, 18 colour bytes padded to 20 in each of 4 rows, a palette of 256
    // four-byte entries for the 8-bit alpha, and 6 alpha bytes padded to 8 in each row.
    EXPECT_EQ(f->GetImageSize(), 40 + 20 * 4 + 40 + 256 * 4 + 8 * 4); // rows padded to 4 bytes
    f->Release();
    VideoFrameInfo yuy2 = Rgb24(4, 2);
    yuy2.subtype = MEDIASUBTYPE_YUY2;
    CZQVideoFrame* y = CreateVideoFrame(yuy2, VFA_BLACK, 18, __FILE__, __LINE__);
    ASSERT_NE(y, nullptr);
    // Black in YUY2 is not zero: the bytes alternate between luma 16 and chroma 128.
    EXPECT_EQ(y->GetBits()[0], 16);
    EXPECT_EQ(y->GetBits()[1], 128);
    y->Release();
    VideoFrameInfo bad = Rgb24(4, 2);
    // A valid GUID that names no picture format: creation answers null instead of a frame.
    bad.subtype = IID_IUnknown;
    EXPECT_EQ(CreateVideoFrame(bad, 0, 18, __FILE__, __LINE__), nullptr);
}

TEST(VideoFrameTest, FlagRulesKeepReadOnlyMarksAndNeedAnAlphaPlaneToHide)
{
    CZQVideoFrame* f = CreateVideoFrame(Rgb24(2, 2), 0, 18, __FILE__, __LINE__);
    EXPECT_EQ(f->SetFlags(VFI_ALPHA_HIDDEN), E_INVALIDARG);
    EXPECT_EQ(f->SetFlags(VFI_READ_ONLY), S_OK);
    // Once set, the read-only mark cannot be cleared through SetFlags; the refused call leaves the
    // flags as they were.
    EXPECT_EQ(f->SetFlags(0), E_INVALIDARG);
    EXPECT_EQ(f->GetFlags(), VFI_READ_ONLY);
    f->Release();
    CZQVideoFrame* a = CreateVideoFrame(Rgb24(2, 2), VFA_ALPHA, 18, __FILE__, __LINE__);
    EXPECT_EQ(a->SetFlags(VFI_ALPHA_HIDDEN), S_OK);
    // Hiding makes both getters answer null although the plane was allocated, so callers see a
    // frame without alpha.
    EXPECT_EQ(a->GetAlphaFormat(), nullptr);
    EXPECT_EQ(a->GetAlphaBits(), nullptr);
    a->Release();
}

TEST(VideoFrameTest, ReplacingTheInfoNeedsTheSameFormat)
{
    CZQVideoFrame* f = CreateVideoFrame(Rgb24(8, 4), 0, 18, __FILE__, __LINE__);
    VideoFrameInfo narrower = Rgb24(6, 4);
    // The visible width shrinks to 6, but the buffer stays 8 wide, so the new description still
    // fits the memory. Five rows would not, and are refused.
    narrower.bufferWidth = 8;
    EXPECT_EQ(f->ReplaceInfo(narrower), S_OK);
    EXPECT_EQ(f->GetFrameSize().cx, 6);
    EXPECT_EQ(f->ReplaceInfo(Rgb24(8, 5)), E_INVALIDARG);
    f->Release();
}

} // namespace

namespace {

TEST(ColorTablesTest, TablesMapEveryColourByteAndRebuildOnlyOnChange)
{
    CColorLookupTable table;
    table.Build(ColorTableType::Brightness, 20);
    // 250 + 20 would overflow a byte and is held at 255.
    EXPECT_EQ(table.Table()[250], 255);
    EXPECT_EQ(table.Table()[0], 20);
    table.Build(ColorTableType::Contrast, 256);
    // Contrast spreads values away from 128, which itself stays put; 64 is already pushed down to
    // 0.
    EXPECT_EQ(table.Table()[64], 0);
    EXPECT_EQ(table.Table()[128], 128);
    BITMAPINFOHEADER* p = AllocDib(3, 2, 24);
    // Blue 0x10, green 0x20 and red 0x30. Taking 16 from each gives the 0x00, 0x10 and 0x20 read
    // at bytes 6 to 8, the last pixel of the row.
    FillDibRectColor(p, DibBits(p), 0x102030, nullptr);
    table.Build(ColorTableType::Brightness, -16);
    table.Apply(p, DibBits(p));
    EXPECT_EQ(DibRowAddress(p, DibBits(p), 1)[6], 0x00);
    EXPECT_EQ(DibRowAddress(p, DibBits(p), 1)[7], 0x10);
    EXPECT_EQ(DibRowAddress(p, DibBits(p), 1)[8], 0x20);
    FreeDib(p);
}

TEST(ColorTablesTest, EveryByteOfAWidePictureGoesThroughItsChannelsTable)
{
    // 133 pixels: whole groups of 64 and a ragged end on every row.
    std::mt19937 rng(5);
    BITMAPINFOHEADER* p = AllocDib(133, 7, 24);
    const int32_t bytes = DibImageBytes(p);
    for (int32_t i = 0; i < bytes; ++i)
        DibBits(p)[i] = static_cast<BYTE>(rng());
    const std::vector<BYTE> before(DibBits(p), DibBits(p) + bytes);
    BYTE tables[3][256];
    // Runs once with a separate table per channel and once with the same contents in all three.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        for (auto& table : tables)
            for (BYTE& entry : table)
                entry = static_cast<BYTE>(rng());
        if (shared)
            std::memcpy(tables[1], tables[0], 256), std::memcpy(tables[2], tables[0], 256);
        // The tables are applied in place, so each pass starts again from the saved picture.
        std::memcpy(DibBits(p), before.data(), bytes);
        ApplyColorTables24(p, DibBits(p), tables[0], tables[1], tables[2]);
        int wrong = 0;
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t i = 0; i < 3 * 133; ++i) {
                // The offset into the buffer finds the same byte in the saved copy. Counting i
                // from the row start keeps i % 3 on the channel, since rows of 399 bytes are
                // padded to 400.
                const size_t at = DibRowAddress(p, DibBits(p), y) - DibBits(p) + i;
                wrong += DibBits(p)[at] != tables[i % 3][before[at]];
            }
        EXPECT_EQ(wrong, 0);
    }
    FreeDib(p);
}

} // namespace

namespace {

TEST(ColorTablesTest, AutoCorrectionStretchesLevelsTogetherOrPerChannel)
{
    BITMAPINFOHEADER* p = AllocDib(10, 10, 24);
    // Blue 50..150, green 100..200, red 60..160 across the rows.
    for (int y = 0; y < 10; ++y) {
        BYTE* row = DibRowAddress(p, DibBits(p), y);
        for (int x = 0; x < 10; ++x)
            row[3 * x] = static_cast<BYTE>(50 + 100 * y / 9), row[3 * x + 1] = static_cast<BYTE>(100 + 100 * y / 9),
                    row[3 * x + 2] = static_cast<BYTE>(60 + 100 * y / 9);
    }
    // Levels are indexed blue, green, red. Row 0 gives the lows and row 9 the highs, so blue
    // starts at 50 and green ends at 200.
    const ChannelLevels levels = AnalyzeHistogram(p, DibBits(p), 0);
    EXPECT_EQ(levels.low[0], 50);
    EXPECT_EQ(levels.high[1], 200);
    ApplyAutoCorrection(p, DibBits(p), true, false, levels); // one range 50..200 for all
    EXPECT_EQ(DibRowAddress(p, DibBits(p), 0)[0], 0);
    EXPECT_EQ(DibRowAddress(p, DibBits(p), 9)[1], 255);
    EXPECT_EQ(DibRowAddress(p, DibBits(p), 0)[2], 17); // (60 - 50) x 255 / 150
    // Measured again on the corrected picture, where red now runs from 17 to 187; stretched by
    // itself it reaches 0 and 255.
    ApplyAutoCorrection(p, DibBits(p), false, true, AnalyzeHistogram(p, DibBits(p), 0));
    EXPECT_EQ(DibRowAddress(p, DibBits(p), 0)[2], 0);
    EXPECT_EQ(DibRowAddress(p, DibBits(p), 9)[2], 255);
    FreeDib(p);
}

TEST(ColorTablesTest, WhiteBalanceMakesTheReferenceGreyAndLeavesGreysAlone)
{
    BITMAPINFOHEADER* p = AllocDib(3, 1, 24);
    BYTE* row = DibBits(p);
    const BYTE pixels[9] = {50, 100, 200, 25, 50, 100, 90, 90, 90}; // blue, green, red each
    const auto fill = [&] { std::copy(pixels, pixels + 9, row); };
    fill();
    // The reference 0x00BBGGRR of the first pixel: it comes out at its mean
    // level 116.7, the half as bright pixel at half of it.
    ApplyWhiteBalance(p, row, 0x3264C8);
    // The reference is blue 50, green 100, red 200, so the channels are scaled by 116.7/50,
    // 116.7/100 and 116.7/200. The grey 90 therefore becomes 210, 105 and 52.5, rounded to 53.
    const BYTE expected[9] = {117, 117, 117, 58, 58, 58, 210, 105, 53};
    EXPECT_TRUE(std::equal(row, row + 9, expected)) << int(row[0]) << " " << int(row[6]) << " " << int(row[8]);
    // A grey reference, as switching white balance on without a pick gives.
    fill();
    // Equal channels give a factor of 1 each, so no byte changes.
    ApplyWhiteBalance(p, row, 0xF0F0F0);
    EXPECT_TRUE(std::equal(row, row + 9, pixels));
    FreeDib(p);
}

TEST(PaintVideoTest, AFrameIsDrawnIntoItsRectangleTheRightWayUp)
{
    VideoFrameInfo info = Rgb24(4, 4);
    CZQVideoFrame* f = CreateVideoFrame(info, VFA_BLACK, 18, __FILE__, __LINE__);
    BYTE* top = DibRowAddress(f->GetFormat(), f->GetBits(), 0);
    for (int x = 0; x < 4; ++x)
        top[3 * x + 2] = 255; // the top row red
    BITMAPINFO bi{};
    InitDibHeader(&bi.bmiHeader, 8, 8, 24);
    void* pixels = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    // The previous object is kept to be selected back before the cleanup, because a bitmap still
    // selected into a device context cannot be deleted.
    HGDIOBJ old = SelectObject(dc, target);
    ASSERT_TRUE(DrawFrameToDC(dc, RECT{0, 0, 8, 8}, f));
    // Doubled in size, the red row covers target rows 0 and 1. GetPixel answers with red in the
    // low byte.
    EXPECT_EQ(GetPixel(dc, 3, 0), 0x0000FFu);
    EXPECT_EQ(GetPixel(dc, 3, 7), 0u);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
    f->Release();
}

TEST(VideoFrameTest, CopyOfARectangleScalesItAndItsAlpha)
{
    // Lives on the stack, so its reference counting is a constant 1 and nothing gets deleted.
    struct Plain final : IZQVideoAllocator {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        HRESULT AllocVideoFrame(IZQVideoFrame** f, const VideoFrameInfo* r, DWORD flags, const char*, int) override
        {
            *f = CreateVideoFrame(*r, flags, 18, __FILE__, __LINE__);
            return *f ? S_OK : E_FAIL;
        }
    } allocator;
    CZQVideoFrame* f = CreateVideoFrame(Rgb24(8, 8), VFA_ALPHA, 18, __FILE__, __LINE__);
    FillDibRectColor(f->GetFormat(), f->GetBits(), 0x0000FF, nullptr);
    FillDibBytes(f->GetAlphaFormat(), f->GetAlphaBits(), 77, nullptr);
    // SetRect narrows the frame to 4 by 4 pixels, which the copy then scales to 2 by 2. Picture
    // and alpha are uniform, so scaling must keep 255 and 77.
    const RECT quarter{0, 0, 4, 4};
    f->SetRect(&quarter);
    IZQVideoFrame* copy = CopyVideoFrameRect(f, SIZE{2, 2}, &allocator, VFA_ALPHA, __FILE__, __LINE__);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetFrameSize().cx, 2);
    EXPECT_EQ(copy->GetBits()[2], 255);
    EXPECT_EQ(copy->GetAlphaBits()[0], 77);
    copy->Release();
    f->Release();
}

TEST(DibTextTest, TextLandsInItsColourWhereItWasWritten)
{
    BITMAPINFOHEADER* p = AllocDib(80, 30, 24);
    FillDibRectBlack(p, DibBits(p), nullptr);
    ASSERT_TRUE(DrawTextOnDib(p, DibBits(p), "Hg", 2, 2, 20, 0x00FF00));
    int green = 0, other = 0, right = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            const BYTE* px = DibRowAddress(p, DibBits(p), y) + 3 * x;
            // Counts only bright, pure green pixels; dimmer green at the glyph edges is left out
            // here but still must not carry blue or red.
            green += px[1] > 128 && px[0] == 0 && px[2] == 0;
            other += px[0] != 0 || px[2] != 0;
            right += x > 40 && px[1] != 0;
        }
    EXPECT_GT(green, 20);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(right, 0); // two glyphs of 20 pixels stay in the left half
    FreeDib(p);
}

} // namespace
