// Positions to pixels and back, video frame and grid rounding against a
// python reckoning in exact fractions, and the snapping of positions to the
// play cursor, object edges, the grid and frames in a laid-out view.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "views/PositionMapping.h"
#include "views/Snapping.h"
#include "views/ViewModes.h"

#include "model/TimeFormats.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

// The pixel at left stands for first and the one at left + width for last, which makes (last -
// first) / width samples a pixel. The value range stays zero, so a test that maps values has to
// set it.
TrackViewRect Record(int32_t first, int32_t last, int32_t width, int32_t left)
{
    TrackViewRect r{};
    r.tv_X = left;
    r.tv_Width = width;
    r.tv_Top = 0;
    r.tv_Height = 40;
    r.tv_FirstPos = first;
    r.tv_LastPos = last;
    return r;
}

TEST(PositionMapping, AgreesWithTheExactReckoningAtEveryRateAndRange)
{
    const tev::test::CommandResult table = tev::test::RunPythonScript("views/snap_expected.py", {});
    // Without a table there is nothing to compare, so a failed script ends the test here with its
    // output in the message.
    ASSERT_EQ(table.exitCode, 0) << table.output;
    std::istringstream lines(table.output);
    std::string kind;
    int cases = 0;
    // The first word of a row decides which columns follow, so the reads below must keep the
    // script's column order. A column that does not parse fails the stream and ends the loop, and
    // the count at the end then catches a table cut to 300 rows or fewer.
    while (lines >> kind) {
        ++cases;
        if (kind == "frame") {
            double rate, num, den, mode;
            int64_t position, expected;
            lines >> rate >> num >> den >> position >> mode >> expected;
            EXPECT_EQ(SnapToVideoFrameAtRate(rate, static_cast<int32_t>(position), num / den, mode), expected)
                << rate << " Hz " << num / den << " fps at " << position << " mode " << mode;
        } else if (kind == "pixel" || kind == "sample") {
            int64_t first, last, at, width, left, expected;
            lines >> first >> last >> at >> width >> left >> expected;
            const TrackViewRect r = Record(static_cast<int32_t>(first), static_cast<int32_t>(last),
                                           static_cast<int32_t>(width), static_cast<int32_t>(left));
            const int32_t got = kind == "pixel" ? PixelToSample(&r, static_cast<int32_t>(at)) : SampleToPixel(&r, at);
            EXPECT_EQ(got, expected) << kind << " " << at << " in " << first << ".." << last << " over " << width;
        } else {
            double rate, tempo;
            int32_t division, beats;
            int64_t expected;
            lines >> rate >> tempo >> division >> beats >> expected;
            // Made anew for each grid row, so nothing carries over from the row before.
            auto arrangement = std::make_unique<ProjektInfo>();
            arrangement->pi_Kind = PROJEKT_KIND_VIP;
            arrangement->pi_Periods = static_cast<int32_t>(rate);
            arrangement->pi_BPM = tempo;
            arrangement->pi_BarMeasures[0] = beats;
            EXPECT_EQ(GetGridLengthInSamples(arrangement.get(), division), expected)
                << rate << " Hz " << tempo << " bpm division " << division << " beats " << beats;
        }
    }
    EXPECT_GT(cases, 300);
}

TEST(PositionMapping, EdgesOfTheRecordAndOfTheRange)
{
    EXPECT_EQ(PixelToSample(nullptr, 5), 0);
    // 6,000 samples over 600 pixels are 10 a pixel, and pixel 100 stands for sample 1000. Pixel 95
    // is thus 1000 - 5 * 10 = 950, and sample 4000 lies at 100 + 3000 / 10 = 400. The two length
    // functions leave the left edge out: 6,000 samples are 600 pixels, not 700.
    const TrackViewRect r = Record(1000, 7000, 600, 100);
    EXPECT_EQ(PixelToSample(&r, 0), 0) << "left of a range near 0 never goes negative";
    EXPECT_EQ(PixelToSample(&r, 95), 950) << "left of the area is not clamped to the range";
    EXPECT_EQ(SampleToPixelRounded(&r, 4000), 400);
    // An empty range has no scale to divide by; the answer is -1 instead of a pixel.
    const TrackViewRect flat = Record(1000, 1000, 600, 100);
    EXPECT_EQ(SampleToPixelRounded(&flat, 1000), -1);
    EXPECT_EQ(SamplesToPixelLength(&r, 6000), 600);
    EXPECT_EQ(PixelsToSampleLength(&r, 60), 600);
    // 2^30 samples over 2,000 pixels: products of 32-bit values wrap here.
    const TrackViewRect wide = Record(0, 1 << 30, 2000, 0);
    EXPECT_EQ(PixelsToSampleLength(&wide, 2000), 1 << 30);
    EXPECT_EQ(SamplesToPixelLength(&wide, 1 << 30), 2000);
    EXPECT_EQ(SampleToPixelRounded(&wide, 1 << 29), 1000);
    // Pixel 4000 is twice the width and would be sample 2^31, one more than a signed 32-bit
    // position can hold.
    EXPECT_EQ(PixelToSample(&wide, 4000), 1 << 30) << "held at the largest position";
}

TEST(PositionMapping, ValuesMapToTheHeightAndBack)
{
    TrackViewRect r = Record(0, 100, 100, 0);
    r.tv_Top = 10;
    r.tv_Height = 100;
    // The highest value belongs to the top row and the lowest to top + height, here 10 and 110;
    // values outside the range are held at these two. For 0 the integer division gives 3276700 /
    // 65535 = 49, so row 59.
    r.tv_ValueTop = 32767;
    r.tv_ValueBottom = -32768;
    EXPECT_EQ(ValueToPixel(&r, 32767), 10);
    EXPECT_EQ(ValueToPixel(&r, -32768), 110);
    EXPECT_EQ(ValueToPixel(&r, 40000), 10);
    EXPECT_EQ(ValueToPixel(&r, -40000), 110);
    EXPECT_EQ(ValueToPixel(&r, 0), 10 + 32767 * 100 / 65535);
    EXPECT_EQ(PixelToValue(&r, 10), 32767);
    EXPECT_EQ(PixelToValue(&r, 110), -32768);
    // With no value range to scale by, the result is the shared value 7, neither the top row 10
    // nor the value 3 passed in.
    r.tv_ValueTop = r.tv_ValueBottom = 7;
    EXPECT_EQ(ValueToPixel(&r, 3), 7);
}

TEST(FrameRounding, FieldsBarsAndMilliseconds)
{
    auto arrangement = std::make_unique<ProjektInfo>();
    ProjektInfo* p = arrangement.get();
    p->pi_Periods = 44100;
    p->pi_FrameRate = 25;
    p->pi_BPM = 120;
    // A frame is 44100 / 25 = 1764 samples and a field half of that, 882. Rounding up with 1.0
    // still counts a position one sample past a boundary as on it: 883 stays at 882, and 884 is
    // the first to go on to 1764. With 0.5 the middle between two fields, 1323, decides.
    EXPECT_EQ(SnapToVideoField(p, 882, 1.0), 882);
    EXPECT_EQ(SnapToVideoField(p, 883, 1.0), 882);
    EXPECT_EQ(SnapToVideoField(p, 884, 1.0), 1764);
    EXPECT_EQ(SnapToVideoField(p, 1300, 0.5), 882);
    EXPECT_EQ(SnapToVideoField(p, 1400, 0.5), 1764);
    // The next boundary lies strictly after the position, so one that already is on a frame moves
    // a whole frame on.
    EXPECT_EQ(NextVideoFrameBoundary(p, 1764), 3528);
    EXPECT_EQ(NextVideoFrameBoundary(p, 100), 1764);
    EXPECT_EQ(SnapToBars(50000, p, 0.0), 0);
    // At 120 bpm a beat is 22050 samples and the bar here four of them, 88200, though no bar
    // measure was set above. 50000 is 0.57 of a bar: mode 0.0 drops the fraction, 0.5 takes the
    // nearer bar.
    EXPECT_EQ(SnapToBars(50000, p, 0.5), 88200);
    EXPECT_DOUBLE_EQ(GetBarLengthInSamples(p), 88200);
    // A frame lasts 40 ms, and 50 ms are 1.25 frames, so one frame remains. A rate of 0 gives 0
    // rather than a division by zero.
    EXPECT_DOUBLE_EQ(SnapMillisecondsToFrame(50, 25, 0.5), 40);
    EXPECT_DOUBLE_EQ(SnapMillisecondsToFrame(50, 0, 0.5), 0);
    // Frame 1217394 begins at 2147483016, the last frame start that fits a signed 32-bit position;
    // the next would be 2147484780.
    EXPECT_DOUBLE_EQ(SnapToFrameGrid(44100, 2147483000.0, 25, 1.0), 1217394 * 1764.0)
        << "a frame past the largest position falls back to the last whole one";
    EXPECT_DOUBLE_EQ(GetSamplesPerFrameUnit(nullptr), 1764);
}

// One track of a 44.1 kHz, 25 fps arrangement shown over 1,000 pixels,
// 100 samples a pixel, with snapping on.
struct SnapFixture : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(1);
        p = built->vip;
        p->pi_Periods = 44100;
        p->pi_FrameRate = 25;
        p->pi_BPM = 120;
        p->pi_RasterOn = 1;
        p->pi_RasterType = 2;
        p->pi_GridLength = 22050;
        p->pi_GridOrigin = 0;
        p->pi_TimeUnit = TIMEUNIT_SAMPLES;
        p->pi_DrawMode = 0;
        *GetViewModeEntry(0) = {};
        view = Record(0, 100000, 1000, 0);
        // These settings and the view mode entry are shared by the whole program and TearDown does
        // not put them back, so SetUp gives each test the same start.
        SaveSampleBase.GridFlags = 0;
        SaveSampleBase.AlwaysSnapToFrames = 0;
    }
    void TearDown() override
    {
        built.reset();
        ModelFixture::TearDown();
    }
    // Mode 0.5 asks for the nearest place. The bits of the targets that moved the position come
    // back in hit, 0 when it stays where it was.
    int32_t Snap(int32_t position, uint32_t targets, uint32_t* hit, SampleInfo* track = nullptr)
    {
        return SnapPositionRounded(p, track, &view, position, 0.5, targets, hit);
    }
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    TrackViewRect view{};
};

TEST_F(SnapFixture, EachTargetSnapsOnlyWhenCloserThanTenPixels)
{
    p->RangeInfo.ri_Left = 30000;
    built->Add(0, 50000, 60000);
    // Distances are in samples at 100 a pixel: 49200 is 8 pixels before the object's start, 48900
    // is 11. From 34000 the nearer grid line, 44100, is 101 pixels away, so the close grid leaves
    // it and the other grid target takes it. The grid alone would pull 29500 to 22050, which shows
    // that the cursor won.
    struct Case {
        int32_t position;
        uint32_t targets;
        int32_t snapped;
        uint32_t hit;
    } cases[] = {
        {29100, SNAP_CURSOR, 30000, SNAP_CURSOR}, // 9 px
        {29000, SNAP_CURSOR, 29000, 0},           // 10 px: too far
        {49200, SNAP_OBJECTS, 50000, SNAP_OBJECTS},
        {59500, SNAP_OBJECTS, 60000, SNAP_OBJECTS},
        {48900, SNAP_OBJECTS, 48900, 0},
        {21500, SNAP_GRID_CLOSE, 22050, SNAP_GRID_CLOSE},
        {34000, SNAP_GRID_CLOSE, 34000, 0},
        {34000, SNAP_GRID_ALWAYS, 44100, SNAP_GRID_ALWAYS},
        // The cursor is asked first, the objects before the grid.
        {29500, SNAP_CURSOR | SNAP_GRID_ALWAYS, 30000, SNAP_CURSOR},
        {49500, SNAP_OBJECTS | SNAP_GRID_ALWAYS, 50000, SNAP_OBJECTS},
        {29500, SNAP_RESERVED, 29500, 0},
    };
    for (const Case& c : cases) {
        // 99 is no expected result, so a call that leaves hit unwritten fails the check below.
        uint32_t hit = 99;
        EXPECT_EQ(Snap(c.position, c.targets, &hit, c.position > 45000 ? built->Track(0) : nullptr), c.snapped)
            << c.position << " targets " << c.targets;
        EXPECT_EQ(hit, c.hit) << c.position << " targets " << c.targets;
    }
    // The raster switch outranks the targets: 29100 snapped to the cursor above and now stays, and
    // hit is still written.
    p->pi_RasterOn = 0;
    uint32_t hit = 99;
    EXPECT_EQ(Snap(29100, SNAP_CURSOR, &hit), 29100);
    EXPECT_EQ(hit, 0u);
}

TEST_F(SnapFixture, FramesTakeOverAtTenPixelsAFrame)
{
    p->pi_TimeUnit = TIMEUNIT_SMPTE;
    SaveSampleBase.AlwaysSnapToFrames = 1;
    p->RangeInfo.ri_Left = 3000;
    uint32_t hit = 0;
    // 100 samples a pixel: a frame is 17.64 px wide, so only frames snap.
    EXPECT_EQ(Snap(2500, SNAP_CURSOR, &hit), 1764);
    EXPECT_EQ(hit, SNAP_FRAMES);
    // 200 samples a pixel: 8.8 px a frame, the cursor snaps first and the
    // frame rounding then goes down from it.
    view = Record(0, 200000, 1000, 0);
    // The cursor at 3000 is 2.5 pixels away and takes the position first. 3000 is 1.7 frames and
    // goes down to 1764, where rounding to the nearest would give 3528. 7000 is 20 pixels from the
    // cursor, so it is rounded to the nearest frame, 7056.
    EXPECT_EQ(Snap(2500, SNAP_CURSOR, &hit), 1764);
    EXPECT_EQ(hit, SNAP_CURSOR | SNAP_FRAMES);
    EXPECT_EQ(Snap(7000, SNAP_CURSOR, &hit), 7056);
    EXPECT_EQ(hit, SNAP_FRAMES);
    EXPECT_DOUBLE_EQ(GetSamplesPerFrameUnit(p), 1764);
    SaveSampleBase.AlwaysSnapToFrames = 0;
    EXPECT_DOUBLE_EQ(GetSamplesPerFrameUnit(p), 100);
    EXPECT_EQ(p->pi_TimeUnit, TIMEUNIT_SMPTE);
}

TEST_F(SnapFixture, RoundingUpInFramesKeepsAPositionOnItsFrame)
{
    p->pi_TimeUnit = TIMEUNIT_SMPTE;
    view = Record(0, 400000, 1000, 0); // 4.4 px a frame: every target stays
    EXPECT_EQ(SnapPositionForViewTrack(p, &view, 5000, 1.0, SNAP_EXCLUDE_CURSOR_AND_OBJECTS), 5000)
        << "nothing snaps, so the sample before is not taken";
    SaveSampleBase.AlwaysSnapToFrames = 1;
    // As with the fields, one sample past a frame still counts as on it: 1765 goes back to 1764
    // and 1 to 0, while 1766 goes up.
    for (auto [position, snapped] : {std::pair{1764, 1764}, {1765, 1764}, {1766, 3528}, {1, 0}})
        EXPECT_EQ(SnapPositionForViewTrack(p, &view, position, 1.0, SNAP_EXCLUDE_CURSOR_AND_OBJECTS), snapped)
            << position;
}

TEST_F(SnapFixture, MaskingBySettingsDrawModeAndTimeUnit)
{
    SaveSampleBase.GridFlags = SNAP_EXCLUDE_CURSOR | SNAP_EXCLUDE_OBJECTS;
    // 0x7F asks for the seven lowest target bits at once, so what comes back is exactly what the
    // settings let through.
    EXPECT_EQ(MaskSnapTargets(p, &view, 0x7F), uint32_t{SNAP_RESERVED | SNAP_GRID_CLOSE | SNAP_GRID_ALWAYS});
    SaveSampleBase.GridFlags = SNAP_EXCLUDE_RESERVED;
    EXPECT_EQ(MaskSnapTargets(p, &view, 0x7F), 0x3Du);
    SaveSampleBase.GridFlags = 0;
    GetViewModeEntry(0)->flags = VM_SLIDES;
    EXPECT_EQ(MaskSnapTargets(p, &view, 0x7F), 0u) << "the storyboard has no time raster";
    GetViewModeEntry(0)->flags = 0;
    p->pi_TimeUnit = TIMEUNIT_FRAMES;
    // In this time unit the close grid is taken out although no exclusion flag is set; the cursor
    // stays.
    EXPECT_EQ(MaskSnapTargets(p, &view, SNAP_GRID_CLOSE | SNAP_CURSOR), uint32_t{SNAP_CURSOR});
}

TEST_F(SnapFixture, ExclusionBitsBecomeTargets)
{
    // Read the rows against the first one, which excludes nothing. Bit 4 takes the objects away,
    // and 6 the cursor and the reserved target as well; 0x10 adds the unconditional grid. 0x1 adds
    // SNAP_OBJECTS_ALL, 0x20 puts it in the place of the reserved target. In the SMPTE and frames
    // units no grid target appears.
    struct Case {
        int32_t unit;
        int32_t alwaysFrames;
        uint32_t exclusion, targets;
    } cases[] = {
        {TIMEUNIT_SAMPLES, 0, 0, SNAP_GRID_CLOSE | SNAP_CURSOR | SNAP_RESERVED | SNAP_OBJECTS},
        {TIMEUNIT_SAMPLES, 0, 6, SNAP_GRID_CLOSE},
        {TIMEUNIT_SAMPLES, 0, 0x16, SNAP_GRID_ALWAYS | SNAP_GRID_CLOSE},
        {TIMEUNIT_SAMPLES, 0, 0x20, SNAP_GRID_CLOSE | SNAP_CURSOR | SNAP_OBJECTS_ALL | SNAP_OBJECTS},
        {TIMEUNIT_SAMPLES, 0, 0x1, SNAP_GRID_CLOSE | SNAP_CURSOR | SNAP_RESERVED | SNAP_OBJECTS_ALL | SNAP_OBJECTS},
        {TIMEUNIT_SAMPLES, 0, 0x4, SNAP_GRID_CLOSE | SNAP_CURSOR | SNAP_RESERVED},
        {TIMEUNIT_SMPTE, 1, 6, SNAP_FRAMES},
        {TIMEUNIT_SMPTE, 0, 6, 0},
        {TIMEUNIT_FRAMES, 0, 0x16, SNAP_RESERVED},
        {TIMEUNIT_FRAMES, 0, 0x20, SNAP_CURSOR | SNAP_OBJECTS_ALL | SNAP_OBJECTS},
    };
    for (const Case& c : cases) {
        p->pi_TimeUnit = c.unit;
        SaveSampleBase.AlwaysSnapToFrames = c.alwaysFrames;
        EXPECT_EQ(SnapTargetsFromExclusion(p, c.exclusion), c.targets) << "unit " << c.unit << " " << c.exclusion;
    }
}

TEST_F(SnapFixture, GridTypesAndClamping)
{
    // These raster types have no grid lines to offer, so even the unconditional grid target leaves
    // the position alone.
    for (int32_t type : {0, 1, 5}) {
        p->pi_RasterType = type;
        EXPECT_EQ(SnapPositionWithTargets(p, &view, 21500, 0.5, SNAP_GRID_ALWAYS), 21500) << "type " << type;
    }
    p->pi_RasterType = 3;
    p->pi_GridOrigin = 1000;
    // Grid lines are counted from the origin: 1000, 23050 and so on. 20500 samples past the origin
    // are 0.93 of a step, so the second line is nearer.
    EXPECT_EQ(SnapPositionWithTargets(p, &view, 21500, 0.5, SNAP_GRID_ALWAYS), 23050);
    p->pi_GridOrigin = 0;
    p->pi_Size = 88700;
    EXPECT_EQ(SnapClampedPosition(p, &view, -500, 0.5), 0);
    // 95000 is first held at the size, 88700. Rounding up from there would give 110250, beyond the
    // end, so the line before it is taken.
    EXPECT_EQ(SnapClampedPosition(p, &view, 95000, 1.0), 88200) << "past the end rounds down";
    EXPECT_EQ(SnapClampedPosition(p, &view, 43500, 0.5), 44100);
    EXPECT_EQ(SnapClampedPosition(p, &view, 43000, 0.5), 43000) << "11 px from the grid";
    // Without an arrangement the clamping call reports -1, while the one for a view track hands
    // the position back.
    EXPECT_EQ(SnapClampedPosition(nullptr, &view, 43000, 0.5), -1);
    EXPECT_EQ(SnapPositionForViewTrack(nullptr, &view, 43000, 0.5, 0), 43000);
}

} // namespace
