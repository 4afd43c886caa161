// Cutting rendered titles to their text and drawing outline, shadow and 3D
// look, on small synthetic pairs.
#include "DibPair.h"
#include "TitleObject.h"

#include "platform/gdi/Rect.h"
#include "titles/TitleDecorations.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

// These two stand outside the unnamed namespace so that gtest's templates can find them by
// argument-dependent lookup on RECT. PrintTo makes a failed comparison print the four edges
// instead of raw bytes.
bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
void PrintTo(const RECT& r, std::ostream* os) { *os << r.left << "," << r.top << "," << r.right << "," << r.bottom; }

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
const std::array<int, 3> kWhitePixel{255, 255, 255};

// A white picture with black text over the rectangle, and its alpha.
struct DecorationPicture {
    Dib colour, alpha;
    DecorationPicture(int32_t w, int32_t h, RECT text) : colour(w, h, 24), alpha(w, h, 8)
    {
        // The whole picture is filled first (a null rectangle means all of it) and the text
        // painted over it. The other order would wipe the text out. An empty text rectangle leaves
        // plain background.
        FillDibRectColor(colour.header, colour.Bits(), kWhite, nullptr);
        FillDibBytes(alpha.header, alpha.Bits(), 0, nullptr);
        FillDibRectColor(colour.header, colour.Bits(), 0, &text);
        FillDibBytes(alpha.header, alpha.Bits(), 255, &text);
    }
};

struct CropCase {
    const char* name;
    int32_t width, height;
    RECT text;
    // Bits used in this file: 0x100 switches the shadow on, 0x200 the outline and 0x400 the 3D
    // look.
    uint32_t flags;
    int32_t outline, shadowX, shadowY;
    RECT expected; // the cut in the source's coordinates
};

// Left and right lose the same width, the smaller of the two margins, so that the text keeps its
// place about the middle. Text at 10..50 in 100 has margins 10 and 50, so 10 goes on both sides
// and 10..90 stays. Decorations shrink the margin first: a shadow of -3 turns a left margin of 10
// into 7, giving 7..33 of 40. An outline asks for its width plus one. Top and bottom are cut
// independently.
const CropCase kCropCases[] = {
    {"a one-pixel row keeps that row", 20, 10, {5, 4, 15, 5}, 0, 0, 0, 0, {5, 4, 15, 5}},
    {"a one-pixel column keeps that column", 20, 10, {10, 2, 11, 8}, 0, 0, 0, 0, {9, 2, 11, 8}},
    {"only background: one row, cut equally", 8, 6, {0, 0, 0, 0}, 0, 0, 0, 0, {0, 0, 8, 1}},
    {"off centre loses equal widths", 100, 20, {10, 5, 50, 15}, 0, 0, 0, 0, {10, 5, 90, 15}},
    {"shadow (-3, 4) widens left and bottom", 40, 30, {10, 10, 20, 15}, 0x100, 0, -3, 4, {7, 10, 33, 19}},
    {"outline 0 still keeps one pixel", 40, 30, {10, 10, 20, 15}, 0x200, 0, 0, 0, {9, 9, 31, 16}},
    {"outline 2 keeps three", 40, 30, {10, 10, 20, 15}, 0x200, 2, 0, 0, {7, 7, 33, 18}},
    {"a switched-off shadow needs no room", 40, 30, {10, 10, 20, 15}, 0, 0, -3, 4, {10, 10, 30, 15}},
    {"room beyond the picture is background", 20, 10, {0, 0, 10, 10}, 0x100, 0, 0, 3, {0, 0, 20, 13}},
};

TEST(TitleCropping, CutsToTheTextPlusTheRoomOfItsDecorations)
{
    for (const CropCase& c : kCropCases) {
        TitleObject title;
        TitleData* t = title.Record();
        t->td_Flags = c.flags;
        t->td_OutlineWidth = c.outline;
        t->td_ShadowOffsetX = c.shadowX;
        t->td_ShadowOffsetY = c.shadowY;
        DecorationPicture source(c.width, c.height, c.text);
        BITMAPINFOHEADER *colour = nullptr, *alpha = nullptr;
        ASSERT_TRUE(CropTitleBitmaps(&title.object, &colour, &alpha, source.colour.header, source.alpha.header, kWhite))
            << c.name;
        Dib cutColour(colour), cutAlpha(alpha);
        const RECT& e = c.expected;
        // The sizes are asserted before the pixel loops, because the loops index both bitmaps by
        // the colour bitmap's width and height.
        ASSERT_EQ(cutColour.Width(), e.right - e.left) << c.name;
        ASSERT_EQ(cutColour.Height(), e.bottom - e.top) << c.name;
        ASSERT_EQ(cutAlpha.Width(), cutColour.Width()) << c.name;
        for (int32_t y = 0; y < cutColour.Height(); ++y)
            for (int32_t x = 0; x < cutColour.Width(); ++x) {
                // Maps a pixel of the cut back into the source. In the last case rows 10 to 12 lie
                // below a picture 10 high, and they must come out white with alpha 0.
                const POINT at{x + e.left, y + e.top};
                const bool text = PtInRect(&c.text, at);
                EXPECT_EQ(cutColour.Pixel(x, y), (text ? std::array<int, 3>{0, 0, 0} : kWhitePixel)) << c.name;
                EXPECT_EQ(*cutAlpha.At(x, y), text ? 255 : 0) << c.name;
            }
    }
}

TEST(TitleCropping, FindsContentOnTheEnabledSidesAndRefusesWhatItCannotRead)
{
    DecorationPicture source(30, 20, {5, 6, 12, 9});
    // A side mask of 0 searches from all four sides. With some sides named, the others stay at the
    // picture's edge, so left and bottom give 5 and 9 but keep 0 at the top and 30 at the right.
    EXPECT_EQ(FindContentRect(source.colour.header, kWhite, 0), (RECT{5, 6, 12, 9}));
    EXPECT_EQ(FindContentRect(source.colour.header, kWhite, CONTENT_SIDE_LEFT | CONTENT_SIDE_BOTTOM),
              (RECT{5, 0, 30, 9}));
    // Against a black background the white surround is the content, so the whole picture is found.
    EXPECT_EQ(FindContentRect(source.colour.header, 0x000000, 0), (RECT{0, 0, 30, 20}));
    // The 8-bit alpha bitmap is not read as a colour picture, and the answer is the empty
    // rectangle.
    EXPECT_EQ(FindContentRect(source.alpha.header, kWhite, 0), (RECT{0, 0, 0, 0}));

    BITMAPINFOHEADER *colour = nullptr, *alpha = nullptr;
    // A cut as large as the source and a cut without width are both refused. The output pointers
    // stay null, as the last check confirms.
    EXPECT_FALSE(CropDibPair(&colour, &alpha, source.colour.header, source.alpha.header, RECT{0, 0, 30, 20}, kWhite));
    EXPECT_FALSE(CropDibPair(&colour, &alpha, source.colour.header, source.alpha.header, RECT{4, 4, 4, 9}, kWhite));
    TitleObject untitled;
    FreeTitleData(&untitled.object);
    EXPECT_FALSE(
        CropTitleBitmaps(&untitled.object, &colour, &alpha, source.colour.header, source.alpha.header, kWhite));
    EXPECT_EQ(colour, nullptr);
}

TEST(TitleOutline, APassWidensByOnePixelAndTheLastPassAveragesTheRing)
{
    Dib source(7, 7, 8), grown(7, 7, 8), last(7, 7, 8);
    FillDibBytes(source.header, source.Bits(), 0, nullptr);
    *source.At(3, 3) = 255;
    *source.At(4, 3) = 100;
    *source.At(0, 0) = 90; // on the border: never kept
    // An ordinary pass gives a pixel the largest alpha among itself and its eight neighbours: (4,
    // 3) rises from 100 to 255 beside the full pixel, and (5, 4) takes 100. The last pass averages
    // the covered neighbours of an empty pixel instead, so (3, 2) becomes (255 + 100) / 2 = 177 in
    // whole numbers.
    GrowAlphaOutline(grown.header, grown.Bits(), source.header, source.Bits(), false);
    GrowAlphaOutline(last.header, last.Bits(), source.header, source.Bits(), true);
    EXPECT_EQ(*grown.At(3, 3), 255);
    EXPECT_EQ(*grown.At(4, 3), 255);
    EXPECT_EQ(*grown.At(2, 2), 255);
    EXPECT_EQ(*grown.At(5, 4), 100);
    EXPECT_EQ(*grown.At(1, 1), 90);
    // Border pixels come out as 0 even when the source had a value there, yet that value still
    // spreads inwards: (1, 1) takes 90 from the corner.
    EXPECT_EQ(*grown.At(0, 0), 0);
    EXPECT_EQ(*last.At(3, 3), 255);
    EXPECT_EQ(*last.At(3, 2), (255 + 100) / 2) << "the average of the covered neighbours";
    EXPECT_EQ(*last.At(2, 2), 255);
    EXPECT_EQ(*last.At(5, 3), 100);
    EXPECT_EQ(*last.At(1, 3), 0);
    EXPECT_EQ(*last.At(1, 1), 90);
}

// A wide picture grows in runs of pixels: the same two letter pixels at
// every column must grow as they do in a picture of their own.
TEST(TitleOutline, LettersGrowAlikeAtEveryColumnOfAWidePicture)
{
    for (const int width : {61, 49})
        for (const bool last : {false, true}) {
            Dib small(7, 7, 8), smallGrown(7, 7, 8);
            FillDibBytes(small.header, small.Bits(), 0, nullptr);
            *small.At(3, 3) = 255;
            *small.At(4, 3) = 100;
            GrowAlphaOutline(smallGrown.header, smallGrown.Bits(), small.header, small.Bits(), last);
            // The letter covers x0 and x0 + 1 and grows by one column on both sides. These limits
            // keep the grown letter off the border columns, which are cleared: at width 61 the
            // last x0 is 57 and the growth ends at column 59.
            for (int x0 = 2; x0 + 3 < width; ++x0) {
                Dib wide(width, 7, 8), grown(width, 7, 8);
                FillDibBytes(wide.header, wide.Bits(), 0, nullptr);
                // The target starts at 7, not 0, so a pixel that the pass leaves unwritten shows
                // up as a wrong value.
                FillDibBytes(grown.header, grown.Bits(), 7, nullptr);
                *wide.At(x0, 3) = 255;
                *wide.At(x0 + 1, 3) = 100;
                GrowAlphaOutline(grown.header, grown.Bits(), wide.header, wide.Bits(), last);
                for (int y = 0; y < 7; ++y)
                    for (int x = 0; x < width; ++x) {
                        const int k = x - x0 + 3; // the small picture's column
                        // Columns outside the small picture's inner part must be 0, which also
                        // proves that growth in one run does not leak into another.
                        const int want = k >= 1 && k <= 5 ? *smallGrown.At(k, y) : 0;
                        ASSERT_EQ(*grown.At(x, y), want)
                            << (last ? "last " : "") << "letter at " << x0 << ": " << x << "," << y;
                    }
            }
        }
}

// A 20 x 20 pair with a red 1 x 1 letter at (6, 6).
struct Letter {
    // The bitmaps are raw pointers because ApplyTitleDecorations takes their addresses and puts a
    // new pair in their place. The destructor frees whichever pair the pointers hold at the end.
    TitleObject title;
    BITMAPINFOHEADER* colour = AllocDib(20, 20, 24);
    BITMAPINFOHEADER* alpha = AllocDib(20, 20, 8);
    Letter()
    {
        FillDibRectColor(colour, DibBits(colour), 0, nullptr);
        FillDibBytes(alpha, DibBits(alpha), 0, nullptr);
        RECT letter{6, 6, 7, 7};
        FillDibRectColor(colour, DibBits(colour), 0x0000FF, &letter);
        FillDibBytes(alpha, DibBits(alpha), 255, &letter);
    }
    ~Letter()
    {
        FreeDib(colour);
        FreeDib(alpha);
    }
    // A copy would hold the same two bitmaps and free them a second time.
    Letter(const Letter&) = delete;
    Letter& operator=(const Letter&) = delete;
    // Gathers the positions with alpha above 0, so that a test can compare the whole shape at once
    // and notice stray pixels as well as absent ones.
    std::set<std::pair<int, int>> Covered() const
    {
        std::set<std::pair<int, int>> covered;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (*(DibRowAddress(alpha, DibBits(alpha), y) + x))
                    covered.insert({x, y});
        return covered;
    }
    std::array<int, 3> Pixel(int x, int y) const
    {
        // Three bytes a pixel in the order blue, green, red. The red letter, COLORREF 0x0000FF,
        // therefore reads as {0, 0, 255}.
        const BYTE* p = DibRowAddress(colour, DibBits(colour), y) + 3 * x;
        return {p[0], p[1], p[2]};
    }
    int Alpha(int x, int y) const { return *(DibRowAddress(alpha, DibBits(alpha), y) + x); }
};

TEST(TitleDecorations, A3DDepthStacksItsCopiesFromTheFarthestToTheLetter)
{
    Letter l;
    TitleData* t = l.title.Record();
    t->td_Flags = 0x400;
    t->td_3DWidth = 5;
    t->td_3DHeight = 2;
    t->td_3DColor = 0x00FF00;
    const BITMAPINFOHEADER* before = l.colour;
    ASSERT_TRUE(ApplyTitleDecorations(&l.title.object, &l.colour, &l.alpha));
    EXPECT_NE(l.colour, before) << "the decorated pair replaces the old one";
    // Copy i stands i pixels to the right and i * 2 / 5 down, rounded. Copies 5 to 1 go down by 2,
    // 2, 1, 1 and 0, which gives (11, 8), (10, 8), (9, 7), (8, 7) and (7, 6).
    const std::set<std::pair<int, int>> expected{{6, 6}, {11, 8}, {10, 8}, {9, 7}, {8, 7}, {7, 6}};
    EXPECT_EQ(l.Covered(), expected);
    EXPECT_EQ(l.Pixel(6, 6), (std::array<int, 3>{0, 0, 255})) << "the letter on top";
    EXPECT_EQ(l.Pixel(11, 8), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(l.Alpha(9, 7), 255);
}

TEST(TitleDecorations, AShadowFallsAtItsOffsetInItsColourAndBlackNeedsNoPaint)
{
    for (COLORREF shadowColour : {0x00FF00u, 0u}) {
        Letter l;
        TitleData* t = l.title.Record();
        t->td_Flags = 0x100;
        t->td_ShadowOffsetX = -3;
        t->td_ShadowOffsetY = 4;
        t->td_ShadowColor = shadowColour;
        ASSERT_TRUE(ApplyTitleDecorations(&l.title.object, &l.colour, &l.alpha));
        // The shadow of (6, 6) lands at (6 - 3, 6 + 4). Coverage is checked for the black shadow
        // too: its colour equals the cleared bitmap's, so the alpha is what makes it visible.
        EXPECT_EQ(l.Covered(), (std::set<std::pair<int, int>>{{6, 6}, {3, 10}}));
        EXPECT_EQ(l.Pixel(3, 10), (std::array<int, 3>{0, GetGValue(shadowColour), 0}));
        EXPECT_EQ(l.Pixel(6, 6), (std::array<int, 3>{0, 0, 255}));
    }
}

TEST(TitleDecorations, AnOutlineRingsTheLetterFilledOrHollow)
{
    for (int filled : {1, 0}) {
        Letter l;
        TitleData* t = l.title.Record();
        t->td_Flags = 0x200;
        t->td_OutlineWidth = 2;
        t->td_OutlineColor = 0xFF0000;
        t->td_OutlineFilled = filled;
        ASSERT_TRUE(ApplyTitleDecorations(&l.title.object, &l.colour, &l.alpha));
        // A hollow outline takes the letter's own pixel out again and leaves the ring.
        EXPECT_EQ(l.Alpha(6, 6), filled ? 255 : 0);
        if (filled) {
            EXPECT_EQ(l.Pixel(6, 6), (std::array<int, 3>{0, 0, 255}));
        }
        // With width 2 the first pass covers 5..7 and the last 4..8 in both directions, so column
        // 3 stays empty. At (4, 4) the one covered neighbour is (5, 5) with 255, and the average
        // is again 255.
        EXPECT_EQ(l.Alpha(5, 5), 255) << "the first pass is opaque";
        EXPECT_EQ(l.Alpha(4, 4), 255) << "the last ring averages its covered neighbours";
        EXPECT_EQ(l.Pixel(4, 6), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(l.Alpha(3, 6), 0);
    }
}

TEST(TitleDecorations, NothingIsDrawnWithoutADecorationOrForAnObjectThatIsNoTitle)
{
    Letter l;
    TitleData* t = l.title.Record();
    t->td_Flags = 0x100 | 0x200 | 0x400; // all on, all of size zero
    const BITMAPINFOHEADER* before = l.colour;
    EXPECT_FALSE(ApplyTitleDecorations(&l.title.object, &l.colour, &l.alpha));
    t->td_OutlineWidth = 1;
    // The outline now has a size and would be drawn. Turning the sample into a picture leaves the
    // object's kind as the reason for the refusal.
    l.title.sample.si_MediaFlags = MF_PICTURE;
    EXPECT_FALSE(ApplyTitleDecorations(&l.title.object, &l.colour, &l.alpha));
    EXPECT_EQ(l.colour, before);
}

TEST(TitleBitmaps, TheFirstChannelBecomesAlphaAndARectangleInverts)
{
    Dib colour(5, 3, 24), alpha(5, 3, 8);
    // A COLORREF keeps red in its lowest byte, so 0x102030 is stored as 0x10, 0x20, 0x30 with blue
    // first. The first channel is then 0x10, and its inverse is 255 - 16 = 0xEF.
    FillDibRectColor(colour.header, colour.Bits(), 0x102030, nullptr);
    CopyFirstChannelToAlpha(alpha.header, alpha.Bits(), colour.header, colour.Bits(), true);
    EXPECT_EQ(*alpha.At(4, 2), 0xEF) << "inverted";
    CopyFirstChannelToAlpha(alpha.header, alpha.Bits(), colour.header, colour.Bits(), false);
    EXPECT_EQ(*alpha.At(4, 2), 0x10);
    // The rectangle reaches past the 5 x 3 bitmap and is clipped to it: (4, 2) turns, while (2,
    // 2), left of the rectangle, keeps its value.
    InvertDibRect(alpha.header, alpha.Bits(), RECT{3, 1, 9, 9});
    EXPECT_EQ(*alpha.At(4, 2), 0xEF);
    EXPECT_EQ(*alpha.At(2, 2), 0x10);
    InvertDibRect(colour.header, colour.Bits(), RECT{0, 0, 1, 1});
    EXPECT_EQ(colour.Pixel(0, 0), (std::array<int, 3>{0xEF, 0xDF, 0xCF}));
    EXPECT_EQ(colour.Pixel(1, 0), (std::array<int, 3>{0x10, 0x20, 0x30}));
}

} // namespace
