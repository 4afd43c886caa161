// The small helpers of the drawing: peak scans against a plain loop over the
// same values, key-colour regions, fitted texts and one-pixel lines.
#include "ModelFixture.h"

#include "views/DibRegions.h"
#include "views/PeakScans.h"
#include "views/ShapeDrawing.h"
#include "views/StripBackgrounds.h"
#include "views/TextDrawing.h"

#include "audio/VPointer.h"
#include "model/Projekt.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The values run from -10000 to 10000, for example -10000 at frame 0 and -9963 at frame 1. As 37
// and 20001 share no factor, any 20001 frames in a row contain both extremes.
int16_t Left(int64_t frame) { return static_cast<int16_t>((frame * 37) % 20001 - 10000); }
// Lies between -17000, where Left is 10000, and -7000, where Left is -10000. Being always below
// zero, it can lower the minimum of a scan over both channels but never raise the maximum.
int16_t Right(int64_t frame) { return static_cast<int16_t>(-Left(frame) / 2 - 12000); }

// A stereo 16-bit sample in memory, long enough to span many pages.
struct PeakScans : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_MEMORY | MF_STEREO;
        params.nsp_Bits = 16;
        params.nsp_Length = kFrames;
        params.npp_Name = "peaks.wav";
        params.npp_Folder = "";
        project = CreateProjekt(&params, 0);
        ASSERT_NE(project, nullptr);
        sample = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
        // Positions count single values, with left and right alternating, so frame n starts at 2 *
        // n and the loop writes the two channels in that order.
        VPointer* w = CreateShortPointer(sample, 0, VP_WRITE, __FILE__, __LINE__);
        for (int64_t frame = 0; frame < kFrames; ++frame) {
            WriteSampleFromFloat(w, Left(frame));
            WriteSampleFromFloat(w, Right(frame));
        }
        // Every pointer made here is freed again by its user; the writing one goes before the
        // tests open theirs for reading.
        FreeVPointer(w, __FILE__, __LINE__);
    }
    void TearDown() override
    {
        DeleteProjekt(project);
        ModelFixture::TearDown();
    }
    static constexpr int64_t kFrames = 300000;
    ProjektInfo* project = nullptr;
    SampleInfo* sample = nullptr;
};

TEST_F(PeakScans, AScanAcrossPagesFindsThePeaksOfAPlainLoop)
{
    struct Case {
        bool firstChannel;
        int32_t count;
    };
    // The count is in values of both channels, also when just the first is wanted: 2 * 250001
    // values are 250001 frames, which from frame 1000 on end well inside the 300000.
    for (const Case c : {Case{true, 2 * 250001}, Case{false, 2 * 250001}}) {
        VPointer* r = CreateShortPointer(sample, 2 * 1000, VP_READ, __FILE__, __LINE__);
        // The scan widens the peaks already in the shared pair, so they have to be reset before
        // each one.
        GetIntPeakPair() = {};
        ScanPeaks16(r, c.count, c.firstChannel);
        int32_t max = 0, min = 0;
        for (int64_t frame = 1000; frame < 1000 + c.count / 2; ++frame) {
            // The 0 put in for the right channel changes nothing, as both extremes start from 0
            // and the scan's own pair does too.
            max = std::max<int32_t>({max, Left(frame), c.firstChannel ? 0 : Right(frame)});
            min = std::min<int32_t>({min, Left(frame), c.firstChannel ? 0 : Right(frame)});
        }
        EXPECT_EQ(GetIntPeakPair().max, max) << c.firstChannel;
        EXPECT_EQ(GetIntPeakPair().min, min) << c.firstChannel;
        // The pointer stands on the next value.
        EXPECT_EQ(ReadSampleAsShort(r), Left(1000 + c.count / 2));
        FreeVPointer(r, __FILE__, __LINE__);
    }
}

TEST_F(PeakScans, AnOddCountReadsWholePairsAndCountZeroReadsNothing)
{
    VPointer* r = CreateShortPointer(sample, 2 * 10, VP_READ, __FILE__, __LINE__);
    // Maximum and minimum are set the wrong way round, beyond the sample's left values. The first
    // value read replaces both, and a scan that reads nothing leaves them standing.
    GetIntPeakPair() = {-20000, 20000};
    ScanPeaks16(r, 0, true);
    EXPECT_EQ(GetIntPeakPair().max, -20000);
    // Three values are rounded up to two pairs, frames 10 and 11, with left values -9630 and
    // -9593. The pointer then stands on frame 12.
    ScanPeaks16(r, 3, true); // two pairs, their left values
    EXPECT_EQ(GetIntPeakPair().max, std::max(Left(10), Left(11)));
    EXPECT_EQ(GetIntPeakPair().min, std::min(Left(10), Left(11)));
    EXPECT_EQ(ReadSampleAsShort(r), Left(12));
    FreeVPointer(r, __FILE__, __LINE__);
}

TEST_F(PeakScans, EightBitStereoBothChannelsReadsJustTheCount)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_MEMORY | MF_STEREO;
    params.nsp_Bits = 8;
    // Room for eight frames; the six values written below fill the first three.
    params.nsp_Length = 8;
    params.npp_Name = "peaks8.wav";
    params.npp_Folder = "";
    ProjektInfo* bytes = CreateProjekt(&params, 0);
    ASSERT_NE(bytes, nullptr);
    SampleInfo* s = FirstEntry<SampleInfo>(&bytes->pi_SampleInfoList);
    VPointer* w = CreateBytePointer(s, 0, VP_WRITE, __FILE__, __LINE__);
    for (float v : {-100.0f, 90.0f, -80.0f, 70.0f, -60.0f, 50.0f}) // the values of 8-bit samples
        WriteSampleFromFloat(w, v);
    FreeVPointer(w, __FILE__, __LINE__);
    // Unlike 16-bit samples, an odd count is not rounded up to whole pairs.
    VPointer* r = CreateBytePointer(s, 0, VP_READ, __FILE__, __LINE__);
    // A second pointer on the value after the three scanned. Comparing what both read next checks
    // the position without needing to know how 8-bit values are scaled to short.
    VPointer* fourth = CreateBytePointer(s, 3, VP_READ, __FILE__, __LINE__);
    GetIntPeakPair() = {};
    ScanPeaks8(r, 3, false);
    // The three values are -100, 90 and -80. Reading the fourth, 70, would not change these peaks,
    // so it is the pointer's position below that shows an overrun.
    EXPECT_EQ(GetIntPeakPair().max, 90);
    EXPECT_EQ(GetIntPeakPair().min, -100);
    EXPECT_EQ(ReadSampleAsShort(r), ReadSampleAsShort(fourth));
    FreeVPointer(fourth, __FILE__, __LINE__);
    FreeVPointer(r, __FILE__, __LINE__);
    DeleteProjekt(bytes);
}

TEST(DibRegions, EveryPixelThatIsNotTheKeyBelongsToTheRegion)
{
    CDIB dib;
    ASSERT_TRUE(dib.CreateFromRect(RECT{0, 0, 3, 2}, 24, 0));
    const COLORREF key = RGB(255, 0, 255);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            auto* pixel = const_cast<uint8_t*>(GetDibPixelAddress(dib, x, y));
            // 24-bit pixels lie in memory as blue, green, red.
            pixel[0] = 255, pixel[1] = 0, pixel[2] = 255; // the key, in memory order
        }
    // With nothing but key pixels there is no region to make, and the caller gets null instead of
    // an empty one.
    EXPECT_EQ(CreateRegionFromDib(dib, key), nullptr);
    // One step in the green channel is enough: the comparison with the key is exact and has no
    // tolerance.
    const_cast<uint8_t*>(GetDibPixelAddress(dib, 2, 0))[1] = 1;
    const_cast<uint8_t*>(GetDibPixelAddress(dib, 0, 1))[0] = 0;
    HRGN region = CreateRegionFromDib(dib, key);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(PtInRegion(region, 2, 0));
    EXPECT_TRUE(PtInRegion(region, 0, 1));
    EXPECT_FALSE(PtInRegion(region, 1, 0));
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    // The region belongs to the caller, who has to delete it.
    DeleteObject(region);
    CDIB deep;
    ASSERT_TRUE(deep.CreateFromRect(RECT{0, 0, 3, 2}, 32, 0));
    // A bitmap of 32 bits per pixel gives null whatever its pixels hold, so null does not always
    // mean that the picture was all key colour.
    EXPECT_EQ(CreateRegionFromDib(deep, key), nullptr);
}

// A white memory DC of 40 x 20 pixels.
struct SmallCanvas : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 40, 20));
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 40, 20, RGB(255, 255, 255));
    }
    // The bitmap is declared after the DC and so is destroyed before it. GDI does not delete a
    // bitmap that is still selected, so the old one is put back first.
    void TearDown() override { dc.SelectObject(old); }
    int NotWhite()
    {
        int count = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                count += dc.GetPixel(x, y) != RGB(255, 255, 255);
        return count;
    }
    CDC screen, dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

TEST_F(SmallCanvas, ALineFromAPointToItselfSetsThatPixel)
{
    // LineTo leaves out its end point, so a plain line from a point to itself would set no pixel;
    // the helper has to take care of that case.
    DrawLine(&dc, 7, 5, 7, 5);
    EXPECT_EQ(NotWhite(), 1);
    EXPECT_NE(dc.GetPixel(7, 5), RGB(255, 255, 255));
}

TEST_F(SmallCanvas, TextsAreShortenedToTheirWidth)
{
    // Selected before measuring, since the widths depend on the font in the DC.
    dc.SelectObject(GetDefaultSmallFont());
    SIZE wanted{};
    GetTextExtentPoint32(dc, "Alpha...", 8, &wanted);
    // The width allowed is exactly that of the result, so a text that just fits is accepted.
    EXPECT_EQ(FitTextWithEllipsis(&dc, "Alphabet soup", wanted.cx), "Alpha...");
    // Not even the dots fit into one pixel, and the text becomes empty.
    EXPECT_EQ(FitTextWithEllipsis(&dc, "Alphabet soup", 1), "");
    EXPECT_EQ(FitTextWithEllipsis(&dc, "A", 1000), "A");
    int height = -1;
    // Returns the width drawn: 0 when no part of the text fits, in which case no pixel is touched
    // either.
    EXPECT_EQ(DrawFittedText(&dc, 0, 0, "Wide", 2, RGB(0, 0, 0), false, &height), 0);
    EXPECT_EQ(NotWhite(), 0);
    EXPECT_GT(DrawFittedText(&dc, 0, 0, "Wide", 100, RGB(0, 0, 0), false, &height), 0);
    EXPECT_GT(NotWhite(), 0);
    EXPECT_GT(height, 0);
}

// The plain fills cover what the shapes they stand for cover: a rectangle
// outlined in its fill colour or in another, and a strip's rectangle without
// a pen one pixel larger; at a moved origin, partly outside the bitmap, one pixel
// thin, and under an inverting raster operation, which only the shapes apply.

// A bitmap of 24 x 16 pixels, white with a green corner, in a memory DC.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    explicit Canvas(CDC& screen)
    {
        dc.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, 24, 16);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 24, 16, RGB(255, 255, 255));
        // Two different grounds make an inverting raster operation visible: the same shape must
        // come out differently over the green corner and over the white.
        dc.FillSolidRect(0, 0, 12, 8, RGB(10, 200, 30));
    }
    std::vector<COLORREF> Pixels()
    {
        std::vector<COLORREF> all;
        // GetPixel takes logical coordinates, so the lists can be compared only between canvases
        // with the same origin.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                all.push_back(dc.GetPixel(x, y));
        return all;
    }
};

TEST(PlainFills, CoverWhatTheirShapesCover)
{
    CDC screen;
    ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
    const RECT rects[] = {{2, 3, 9, 7}, {5, 5, 6, 6}, {4, 1, 5, 12},  {1, 9, 20, 10},
                          {3, 2, 5, 4}, {3, 2, 6, 5}, {-3, -2, 4, 5}, {18, 12, 30, 20}};
    const COLORREF colour = RGB(200, 40, 90);
    for (const RECT& r : rects)
        for (const POINT origin : {POINT{0, 0}, POINT{3, 2}})
            for (const int rop : {R2_COPYPEN, R2_NOT}) {
                SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom
                                                << " origin " << origin.x << " rop " << rop);
                Canvas filled(screen), shaped(screen);
                for (Canvas* c : {&filled, &shaped}) {
                    c->dc.SetViewportOrg(origin.x, origin.y);
                    c->dc.SetROP2(rop);
                }
                DrawSolidRect(&filled.dc, r, colour);
                CBrush brush(colour);
                CPen pen(PS_SOLID, 1, colour);
                CBrush* oldBrush = shaped.dc.SelectObject(&brush);
                CPen* oldPen = shaped.dc.SelectObject(&pen);
                // Rectangle leaves out the right and bottom edges: {2, 3, 9, 7} covers columns 2
                // to 8 and rows 3 to 6, outline included. The plain fill has to match that.
                shaped.dc.Rectangle(r.left, r.top, r.right, r.bottom);
                EXPECT_TRUE(filled.Pixels() == shaped.Pixels()) << "outlined in its colour";
                Canvas framed(screen), outlined(screen);
                for (Canvas* c : {&framed, &outlined}) {
                    c->dc.SetViewportOrg(origin.x, origin.y);
                    c->dc.SetROP2(rop);
                }
                DrawFilledShape(&framed.dc, r, colour, RGB(0, 0, 90), 1);
                CPen dark(PS_SOLID, 1, RGB(0, 0, 90));
                outlined.dc.SelectObject(&brush);
                outlined.dc.SelectObject(&dark);
                outlined.dc.Rectangle(r.left, r.top, r.right, r.bottom);
                EXPECT_TRUE(framed.Pixels() == outlined.Pixels()) << "outlined in another colour";
                // The dark pen is declared after the canvases and is destroyed before them, so it
                // must be out of the DC by then.
                outlined.dc.SelectObject(::GetStockObject(BLACK_PEN));
                // Also of no colour, and of colours with a high byte.
                for (const COLORREF fill : {colour, COLORREF{0xFFFFFFFF}, COLORREF{0x02123456}}) {
                    Canvas strip(screen), bare(screen);
                    for (Canvas* c : {&strip, &bare}) {
                        c->dc.SetViewportOrg(origin.x, origin.y);
                        c->dc.SetROP2(rop);
                    }
                    TrackViewRect s{};
                    s.tv_X = r.left;
                    s.tv_Top = r.top;
                    // The strip holds a size where the rectangle holds edges: {2, 3, 9, 7} becomes
                    // 7 by 4 at 2, 3.
                    s.tv_Width = r.right - r.left;
                    s.tv_Height = r.bottom - r.top;
                    FillStripRect(&strip.dc, s, fill);
                    CBrush stripBrush(fill);
                    bare.dc.SelectObject(&stripBrush);
                    bare.dc.SelectObject(::GetStockObject(NULL_PEN));
                    // Without a pen, Rectangle fills one column and one row less. Adding one to
                    // both edges makes {2, 3, 9, 7} cover columns 2 to 8 and rows 3 to 6 again.
                    bare.dc.Rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
                    EXPECT_TRUE(strip.Pixels() == bare.Pixels()) << "a strip's rectangle of " << std::hex << fill;
                    // Frees the strip's brush from the DC before the brush is destroyed at the end
                    // of the round.
                    bare.dc.SelectObject(::GetStockObject(WHITE_BRUSH));
                }
                shaped.dc.SelectObject(oldPen);
                shaped.dc.SelectObject(oldBrush);
            }
}

TEST(DropDownArrow, CoversWhatItsPolygonCovers)
{
    CDC screen;
    ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
    const COLORREF colour = RGB(200, 40, 90);
    // One arrow well inside the 24 by 16 bitmap, one cut off at the top left and one at the bottom
    // right.
    for (const POINT centre : {POINT{8, 6}, POINT{2, 1}, POINT{21, 14}})
        for (const POINT origin : {POINT{0, 0}, POINT{3, -2}})
            for (const int rop : {R2_COPYPEN, R2_NOT}) {
                SCOPED_TRACE(testing::Message() << centre.x << "," << centre.y << " origin " << origin.x << ","
                                                << origin.y << " rop " << rop);
                Canvas arrow(screen), polygon(screen);
                for (Canvas* c : {&arrow, &polygon}) {
                    c->dc.SetViewportOrg(origin.x, origin.y);
                    c->dc.SetROP2(rop);
                }
                DrawDropDownArrow(&arrow.dc, centre.x, centre.y, colour);
                // Nine pixels wide at the top and narrowing to a point four rows below: for the
                // centre 8, 6 the corners are 4, 4 and 12, 4 and 8, 8.
                const POINT triangle[3] = {
                    {centre.x - 4, centre.y - 2}, {centre.x + 4, centre.y - 2}, {centre.x, centre.y + 2}};
                CBrush brush(colour);
                CPen pen(PS_SOLID, 1, colour);
                CBrush* oldBrush = polygon.dc.SelectObject(&brush);
                CPen* oldPen = polygon.dc.SelectObject(&pen);
                polygon.dc.Polygon(triangle, 3);
                polygon.dc.SelectObject(oldPen);
                polygon.dc.SelectObject(oldBrush);
                EXPECT_TRUE(arrow.Pixels() == polygon.Pixels());
            }
}

TEST(BlendColor, ChannelsMixByThePercentOfTheFirstColour)
{
    // Red is 200 * 25 / 100 = 50, blue is 200 * 75 / 100 = 150, and green stays at 100 because
    // both colours agree on it.
    EXPECT_EQ(BlendColor(RGB(200, 100, 0), RGB(0, 100, 200), 25), RGB(50, 100, 150));
    EXPECT_EQ(BlendColor(RGB(200, 100, 0), RGB(0, 100, 200), 100), RGB(200, 100, 0));
}

} // namespace
