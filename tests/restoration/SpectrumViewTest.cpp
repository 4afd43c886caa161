/*
 * Paints the spectrum view into an off-screen bitmap and reads single pixels back, and checks the
 * layout, pens and axis mapping behind it. The fixture sets the level range, layout, rectangle and
 * input curve to known values, so that expected positions can be calculated by hand. Tests then
 * change the axis or curve settings in the engine's parameters and either recalculate the mapping
 * or paint. The input buffer belongs to the engine's parameter set, and painting can change it, so
 * tests that paint repeatedly refill it where they depend on its content.
 */
#include "restoration/SpectrumView.h"

#include "CompoundStage.h"

#include "restoration/DspParameterSet.h"
#include "restoration/EngineBuffers.h"

#include "platform/gdi/Gdi.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <string>

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0), kYellow = RGB(255, 255, 0), kCyan = RGB(0, 255, 255);

// The engine of a compound (FFT length 2048) whose view rectangle is (20, 10)-(620, 210)
// of a black 640 x 280 DIB, with SpektrMin 8 and SpektrMax 1600, so the
// level 10 lies on the bottom edge.
struct SpectrumViewFixture : ::testing::Test {
    SpectrumViewFixture() : engine(&stage.Engine())
    {
        SetSpectrumViewDefaults(*engine->m_pAnaParams);
        engine->m_pAnaParams->m_nFFTLen = 2048;
        Set().SetDenoiserParam("SpektrMin", 8);
        Set().SetDenoiserParam("SpektrMax", 1600);
        Set().SetDenoiserParam("ampfaktor", 1);
        InitDisplayLayout(*engine);
        // Has to follow InitDisplayLayout, which resets the rectangle to an empty one.
        SetSpectrumViewRect(*engine, RECT{20, 10, 620, 210});
        BITMAPINFO bi{};
        // The negative height makes the bitmap top-down, so row 0 is the top one in memory too.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 640, -280, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The previous bitmap is kept because ours must be selected out of the DC again before it
        // can be deleted.
        old = SelectObject(dc, bitmap);
        FillInput(10);
    }
    ~SpectrumViewFixture() override
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    CDspParameterSet& Set() const { return *engine->m_pParamSet; }
    float* Input() const { return Set().GetDenoiserBuffer("Analysebuffer"); }
    // A 2048-point FFT has 2048 / 2 + 1 = 1025 bins, both ends included.
    void FillInput(float level) const { std::fill_n(Input(), 1025, level); }
    void Paint() { PaintSpectrumView(*engine, dc, 20, 620, 1); }
    // The columns of the row above the bottom edge that the curve reached.
    std::vector<int> RaisedColumns(int row = 150) const
    {
        // The default row 150 lies 60 rows above the bottom edge, so a curve at the floor level 10
        // never crosses it. All 640 columns are scanned, so drawing outside the view's sides would
        // show up as well.
        std::vector<int> columns;
        for (int x = 0; x < 640; ++x)
            if (GetPixel(dc, x, row) != kBlack)
                columns.push_back(x);
        return columns;
    }
    void Save(const char* name) const
    {
        // Without the environment variable nothing is written, and the tests don't depend on the
        // picture.
        if (const char* folder = std::getenv("TEV_SCREENSHOTS"))
            tev::test::WriteBmp(std::string(folder) + "/" + name + ".bmp", 640, 280,
                                [&](int x, int y) { return uint32_t(GetPixel(dc, x, y)); });
    }
    // Must stay declared before engine: members are built in declaration order, and engine is
    // initialised with an address taken from the stage.
    CompoundStage stage;
    CFFTMBFX* engine;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    void* bits = nullptr;
};

} // namespace

TEST_F(SpectrumViewFixture, LayoutStartsWithAnEmptyRectangleAndTheDefaultColours)
{
    // The fixture has already set a rectangle, so this second call shows that the layout is really
    // reset.
    InitDisplayLayout(*engine);
    const SpectrumViewLayout& l = *engine->m_pViewLayout;
    EXPECT_EQ(l.m_nRight - l.m_nLeft, 0);
    EXPECT_EQ(l.m_nBottom - l.m_nTop, 0);
    EXPECT_EQ(l.m_nTop, 10);
    EXPECT_EQ(l.m_crScale, RGB(0, 128, 0));
    // The high byte 2 marks a palette-relative colour and the rest is in blue, green, red order:
    // FFFF00 is cyan here and 00FFFF below is yellow.
    EXPECT_EQ(l.m_crOut1, 0x02FFFF00u);
    EXPECT_EQ(l.m_crIn3, 0x0200FFFFu);
}

TEST_F(SpectrumViewFixture, PensAreMadeOnceAndAfreshAfterDeleting)
{
    const DWORD objects = GdiGetObjectCount();
    DisplayPenSet pens;
    CreateDisplayPens(&pens, *engine);
    EXPECT_EQ(GdiGetObjectCount(), objects + 15); // 13 pens and 2 brushes
    const DisplayPenSet first = pens;
    // A second call must keep the handles it finds; replacing them would leave the first 15
    // objects without an owner.
    CreateDisplayPens(&pens, *engine);
    EXPECT_EQ(pens.m_hIn1Pen, first.m_hIn1Pen);
    EXPECT_EQ(pens.m_hGreyBrush, first.m_hGreyBrush);
    LOGPEN pen{};
    ASSERT_EQ(GetObject(pens.m_hOut1Pen, sizeof pen, &pen), int(sizeof pen));
    EXPECT_EQ(pen.lopnColor & 0xFFFFFF, kCyan); // palette-relative draws as its RGB
    EXPECT_EQ(pen.lopnWidth.x, 1);
    DeleteDisplayPens(&pens);
    EXPECT_EQ(GdiGetObjectCount(), objects);
    // The handles must be cleared as well as the objects deleted, or the next create could take
    // stale handles for finished pens.
    EXPECT_EQ(pens.m_hIn3Pen, nullptr);
    EXPECT_EQ(pens.m_hBackBrush, nullptr);
    CreateDisplayPens(&pens, *engine);
    EXPECT_NE(pens.m_hIn3Pen, nullptr);
    EXPECT_NE(pens.m_hBackBrush, nullptr);
    DeleteDisplayPens(&pens);
    CreateDisplayPens(nullptr, *engine);
    DeleteDisplayPens(nullptr);
}

TEST_F(SpectrumViewFixture, FrequencyAxesSpanTheHalfSpectrum)
{
    CalcSpectrumViewMapping(*engine);
    const SpectrumViewMap& m = *engine->m_pFilterView;
    EXPECT_FLOAT_EQ(m.m_fFromBin, 0);
    EXPECT_FLOAT_EQ(m.m_fToBin, 1024);
    EXPECT_FLOAT_EQ(m.m_fPixelsPerBin, 600.0f / 1024);
    engine->m_pAnaParams->m_nFreqLinLog = 2;
    CalcSpectrumViewMapping(*engine);
    // The logarithmic axis starts at bin 1, as bin 0 has no logarithm, and up to bin 1024 it spans
    // log2(1024) = 10 octaves.
    EXPECT_FLOAT_EQ(m.m_fFromBin, 1);
    EXPECT_FLOAT_EQ(m.m_fToBin, 1024);
    EXPECT_FLOAT_EQ(m.m_fLogStretch, 1);
    EXPECT_FLOAT_EQ(m.m_fTotalOctaves, 10);
    EXPECT_EQ(engine->m_pAnaParams->m_nZoomX, 2);
    // Another axis kind keeps the map, with no empty span and no edge at bin 0.
    SpectrumViewMap& kept = *engine->m_pFilterView;
    // m refers to this same map, so the checks below read what the call makes of it. The 7 is an
    // arbitrary mark that shows the upper edge is kept.
    kept = SpectrumViewMap{};
    kept.m_fToBin = 7;
    engine->m_pAnaParams->m_nFreqLinLog = 0;
    CalcSpectrumViewMapping(*engine);
    EXPECT_FLOAT_EQ(m.m_fBinSpan, 1);
    EXPECT_FLOAT_EQ(m.m_fFromBin, 1.0001f);
    EXPECT_FLOAT_EQ(m.m_fToBin, 7);
}

TEST_F(SpectrumViewFixture, LevelsMapOntoTheRectangleAndAreClamped)
{
    struct Case {
        int16_t axis;
        float level;
        float y;
    };
    // dB axis: 10 (SpektrMin + 2) on the bottom edge, 0 and below like 1
    // (clamped), a level far above SpektrMax on the top edge; linear axis:
    // 10 on the bottom edge; any other axis takes the level as y.
    const Case cases[] = {{2, 10, 210}, {2, 0, 210},   {2, -5, 210},        {2, 1e9f, 10},
                          {1, 10, 210}, {1, 1e9f, 10}, {3, 120.5f, 120.5f}, {3, 500, 210}};
    for (const Case& c : cases) {
        engine->m_pAnaParams->m_nDbLinLog = c.axis;
        CalcSpectrumViewMapping(*engine);
        EXPECT_NEAR(SpectrumLevelToY(*engine, c.level), c.y, 1e-3) << c.axis << " " << c.level;
    }
    engine->m_pAnaParams->m_nDbLinLog = 2;
    CalcSpectrumViewMapping(*engine);
    // One decade is a fixed step up the dB axis.
    const float step = SpectrumLevelToY(*engine, 20) - SpectrumLevelToY(*engine, 200);
    // Level 2000 is above SpektrMax and still gets a full step, so it must not be clamped yet. The
    // check after this one rules out a flat mapping, where both differences would be equal at
    // zero.
    EXPECT_NEAR(SpectrumLevelToY(*engine, 200) - SpectrumLevelToY(*engine, 2000), step, 1e-2);
    EXPECT_GT(step, 10);
}

TEST_F(SpectrumViewFixture, BarsStandAtTheirBinOnBothFrequencyAxes)
{
    engine->m_pAnaParams->m_nDrawmode = 2;
    struct Case {
        int16_t axis;
        int bin;
    };
    // Both bins belong in the middle of the view: 512 x 600 / 1024 = 300 pixels on the linear
    // axis, and log2(32) = 5 of 10 octaves, again 300, on the logarithmic one. With the left edge
    // at 20 that is column 320.
    for (const Case c : {Case{1, 512}, Case{2, 32}}) {
        SCOPED_TRACE(c.axis);
        FillInput(10);
        Input()[c.bin] = 1e6f;
        engine->m_pAnaParams->m_nFreqLinLog = c.axis;
        // The bar of the previous case has to go, or its column could be counted again.
        PatBlt(dc, 0, 0, 640, 280, BLACKNESS);
        // The mapping isn't recalculated here, so the paint itself has to pick up the changed
        // axis.
        Paint();
        const std::vector<int> columns = RaisedColumns();
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_NEAR(columns[0], 320, 1);
    }
    Save("spectrum-bars");
}

TEST_F(SpectrumViewFixture, ALineAtTheFloorRunsOnTheBottomRowToOneStepShortOfTheRight)
{
    Paint();
    const std::vector<int> columns = RaisedColumns(210);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), 20);
    EXPECT_EQ(columns.back(), 618);
    // Level 10 maps to y 210, the edge itself, and the black pixel above shows that the line is
    // one row thick.
    EXPECT_EQ(GetPixel(dc, 300, 210), kYellow);
    EXPECT_EQ(GetPixel(dc, 300, 209), kBlack);
}

TEST_F(SpectrumViewFixture, ZerosDrawAtTheLevelOfOneAndBecomeOne)
{
    Input()[300] = 0;
    const DWORD objects = GdiGetObjectCount();
    Paint();
    EXPECT_EQ(GdiGetObjectCount(), objects); // the paint's pens are gone with it
    // Painting writes to the input buffer: the zero, which has no logarithm, is replaced by 1,
    // while its neighbour keeps its 10.
    EXPECT_EQ(Input()[300], 1);
    EXPECT_EQ(Input()[301], 10);
}

TEST_F(SpectrumViewFixture, LegendStrokesFollowTheReductionAndTheShownCurves)
{
    AllocStreamBuffers(*engine);
    // Level 200 keeps the output curve well away from the input at the floor, so a cyan pixel at
    // that height can only come from the output.
    for (int i = 0; i <= 1024; ++i)
        engine->m_pSpectrum->workingCurve[i] = 200;
    struct Case {
        float ampfaktor;
        int16_t layers, focus;
        COLORREF at48, at62;
        bool outputCurve;
    };
    // With a factor of 1 or more there is only the yellow stroke, in the lower place. At 0.5 with
    // layers 2 it moves up and cyan takes the lower place; with layers 1 or 3 the focus also
    // decides which strokes remain.
    const Case cases[] = {
        {1.0f, 2, 3, kBlack, kYellow, false}, {1.5f, 2, 3, kBlack, kYellow, false},
        {0.5f, 2, 3, kYellow, kCyan, true},   {0.5f, 1, 3, kBlack, kCyan, true},
        {0.5f, 1, 2, kBlack, kBlack, false},  {0.5f, 3, 1, kYellow, kBlack, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ampfaktor << " " << c.layers << " " << c.focus);
        PatBlt(dc, 0, 0, 640, 280, BLACKNESS);
        Set().SetDenoiserParam("ampfaktor", c.ampfaktor);
        engine->m_pAnaParams->m_nViewLayers = c.layers;
        engine->m_pAnaParams->m_nViewCurve = c.focus;
        Paint();
        // The strokes are looked for below the view, at rows 258 and 272 of the 280-row bitmap.
        EXPECT_EQ(GetPixel(dc, 40, 210 + 48), c.at48);
        EXPECT_EQ(GetPixel(dc, 40, 210 + 62), c.at62);
        EXPECT_EQ(GetPixel(dc, 300, int(SpectrumLevelToY(*engine, 200))) == kCyan, c.outputCurve);
    }
}
