// Positions and x on the timeline and in the slide layout, and the
// rectangles of objects and their bodies inside a strip.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "views/DisplaySettings.h"
#include "views/SkinPieces.h"
#include "views/SlideLayout.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TrackViewRect Content(int32_t x, int32_t width, int32_t first, int32_t last)
{
    TrackViewRect r{};
    r.tv_X = x;
    r.tv_Width = width;
    r.tv_Top = 10;
    r.tv_Height = 60;
    r.tv_FirstPos = first;
    r.tv_LastPos = last;
    r.tv_ValueTop = 0x7FFF;
    r.tv_ValueBottom = -0x8000;
    r.tv_Level = TV_LEVEL_CONTENT;
    r.tv_Origin = TV_ORIGIN_VIEW;
    return r;
}

TEST(TimelineAxis, PositionsAndXMapThroughTheRecordsRange)
{
    struct Case {
        TrackViewRect record;
        int32_t position, x, backFromX, position0;
    };
    TrackViewRect strip = Content(100, 600, 1000, 7000);
    strip.tv_Level = TV_LEVEL_STRIP;
    strip.tv_HeaderWidth = 40; // the content area starts at 140, 560 wide
    const Case cases[] = {
        {Content(100, 600, 1000, 7000), 4000, 400, 400, 4000},
        {Content(100, 600, 1000, 7000), 1005, 101, 101, 1010}, // halves away from zero
        {Content(100, 600, 1000, 7000), 0, 0, 99, 990},        // left of the range
        {strip, 4000, 140 + 280, 420, 4000},
        // No width: every position is -1 and each pixel is 1/600 of the range.
        {Content(100, 0, 1000, 7000), 4000, -1, 160, 1600},
        {Content(100, 600, 7000, 7000), 4000, -1, 400, 7000}, // no time range
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SampleToViewX(c.position, c.record, nullptr), c.x) << c.position;
        EXPECT_EQ(ViewXToSample(c.backFromX, c.record, nullptr), c.position0) << c.backFromX;
    }
    const TrackViewRect r = Content(100, 600, 1000, 7000);
    EXPECT_EQ(ViewXToSampleClamped(50, r, nullptr), 1000);
    EXPECT_EQ(ViewXToSampleClamped(800, r, nullptr), 7000);
}

// Slides 100 pixels wide with 20 between them: a slot every 120 pixels.
struct SlideLayout : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(2);
        arrangement = built.get();
        GetStoryboardSlideMetrics() = {100, 80, 20, {4, 6, 96, 66}};
        GetViewModeEntry(0)->flags = VM_SLIDES;
        arrangement->vip->pi_DrawMode = 0;
        arrangement->vip->pi_Periods = 44100;
    }
    void TearDown() override
    {
        GetStoryboardSlideMetrics() = {};
        *GetViewModeEntry(0) = {};
        built.reset();
        ModelFixture::TearDown();
    }
    std::unique_ptr<ArrangementBuilder> built;
    ArrangementBuilder* arrangement = nullptr;
};

TEST_F(SlideLayout, EverySlideTakesOneSlotWhateverItsLength)
{
    arrangement->Add(0, 0, 1000);
    arrangement->Add(0, 1000, 5000);
    arrangement->Add(0, 8000, 9000); // after a gap
    const TrackViewRect r = Content(50, 600, 0, 9000);
    struct Case {
        int32_t position, x;
    };
    const Case cases[] = {
        {0, 50},                   // the first slot's left edge
        {500, 110},                // half of the first slot
        {3000, 170 + 60},          // half of the second
        {6000, 290},               // in the gap: the next slot's left edge
        {8500, 350},               // half of the third
        {9000 + 441 * 7, 410 + 7}, // past the last: a pixel per hundredth of a second
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampleToViewX(c.position, r, arrangement->vip), c.x) << c.position;
    EXPECT_EQ(ViewXToSample(110, r, arrangement->vip), 500);
    EXPECT_EQ(ViewXToSample(230, r, arrangement->vip), 3000);
    EXPECT_EQ(ViewXToSample(417, r, arrangement->vip), 9000 + 7 * 441);
}

TEST_F(SlideLayout, TheRecordsFirstPositionScrollsTheSlots)
{
    arrangement->Add(0, 0, 1000);
    arrangement->Add(0, 1000, 5000);
    // Scrolled to the middle of the second slot: its middle is at the left edge.
    EXPECT_EQ(SampleToViewX(3000, Content(50, 600, 3000, 9000), arrangement->vip), 50);
    EXPECT_EQ(SampleToViewX(0, Content(50, 600, 3000, 9000), arrangement->vip), 50 - 180);
    // Past every slot the row is not scrolled.
    EXPECT_EQ(SampleToViewX(0, Content(50, 600, 6000, 9000), arrangement->vip), 50);
}

TEST_F(SlideLayout, WithoutSlidesOrSlotWidthEveryPositionIsTheRecordsX)
{
    const TrackViewRect r = Content(50, 600, 0, 9000);
    EXPECT_EQ(SampleToViewX(4000, r, arrangement->vip), 50);
    arrangement->Add(0, 0, 1000);
    GetStoryboardSlideMetrics() = {};
    EXPECT_EQ(SampleToViewX(500, r, arrangement->vip), 50);
    EXPECT_EQ(ViewXToSample(300, r, arrangement->vip), 0);
}

TEST_F(SlideLayout, CrossfadesShortenTheDisplayRangeByHalfTheOverlap)
{
    PlayListEntry* first = arrangement->Add(0, 0, 1000);
    PlayListEntry* second = arrangement->Add(0, 800, 2000);
    first->ple_Flags |= PLE_CROSSFADE_NEXT;
    second->ple_Flags |= PLE_CROSSFADE_PREV;
    EXPECT_EQ(GetSlideDisplayRange(first).end, 1000 - 100);
    EXPECT_EQ(GetSlideDisplayRange(second).start, 800 + 100);
    // A transition object takes no slot and is no neighbour.
    PlayListEntry* transition = arrangement->Add(0, 500, 501);
    transition->ple_Flags2 |= PLE2_PARKED;
    EXPECT_EQ(GetSlideDisplayRange(second).start, 800 + 100);
}

struct ObjectRects : ModelFixture {
    void TearDown() override
    {
        built.reset();
        ModelFixture::TearDown();
    }
    std::unique_ptr<ArrangementBuilder> built;
    ArrangementBuilder* arrangement = nullptr;
    SampleInfo* track = nullptr;
    TrackViewRect strip{};
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(1);
        arrangement = built.get();
        track = arrangement->Track(0);
        track->si_Flags &= ~0x2000u; // bodies of full height
        strip = Content(20, 1000, 0, 10000);
        strip.tv_Level = TV_LEVEL_STRIP;
        strip.tv_HeaderWidth = 20; // content from 40, 980 wide: 49 pixels per 500 samples
    }
};

TEST_F(ObjectRects, AnObjectIsClippedToTheStripsRange)
{
    PlayListEntry* o = arrangement->Add(0, 5000, 15000);
    o->ple_Volume = 0x8000;
    TrackViewRect r{};
    ASSERT_TRUE(GetObjectViewRect(&r, strip, o, track, arrangement->vip, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW, 0));
    EXPECT_EQ(r.tv_X, 40 + 490);
    EXPECT_EQ(r.tv_Width, 490);
    EXPECT_EQ(r.tv_Top, 10);
    EXPECT_EQ(r.tv_Height, 60);
    EXPECT_EQ(r.tv_FirstPos, 5000);
    EXPECT_EQ(r.tv_LastPos, 10000);
    EXPECT_EQ(r.tv_ValueTop, 0);
    o->ple_Volume = 0x10000; // louder than unity: the top value
    ASSERT_TRUE(GetObjectViewRect(&r, strip, o, track, arrangement->vip, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW, 0));
    EXPECT_EQ(r.tv_ValueTop, 0x7FFF);
    ASSERT_TRUE(GetObjectViewRect(&r, strip, o, track, arrangement->vip, TV_LEVEL_OBJECT, TV_ORIGIN_STRIP, 0));
    EXPECT_EQ(r.tv_X, 510);
    EXPECT_EQ(r.tv_Top, 0);
    // The body: the caption line off, the source range that shows.
    ASSERT_TRUE(GetObjectViewRect(&r, strip, o, track, arrangement->vip, TV_LEVEL_BODY, TV_ORIGIN_OBJECT, 0));
    EXPECT_EQ(r.tv_X, 0);
    EXPECT_EQ(r.tv_Height, 60 - kObjectCaptionHeight);
    EXPECT_EQ(r.tv_FirstPos, 0);
    EXPECT_EQ(r.tv_LastPos, 10000 + 10000 - 15000);
}

TEST_F(ObjectRects, ObjectsOutsideTheRangeOrWithoutWidthHaveNoRectangle)
{
    TrackViewRect r{};
    const TrackViewRect content = Content(40, 980, 0, 10000);
    EXPECT_FALSE(GetView(&r, content, arrangement->Add(0, 12000, 13000), track, arrangement->vip, 0));
    EXPECT_FALSE(GetView(&r, content, arrangement->Add(0, 100, 103), track, arrangement->vip, 0)); // under a pixel
    // Unclipped, an object right of the range still has its place.
    EXPECT_TRUE(GetView(&r, content, arrangement->Add(0, 11000, 12000), track, arrangement->vip, VIEW_RECT_UNCLIPPED));
    EXPECT_EQ(r.tv_X, 40 + 1078);
}

TEST_F(ObjectRects, TheBodyFollowsTheVolumeOnTracksThatAskForIt)
{
    track->si_Flags |= 0x2000;
    PlayListEntry* picture = arrangement->Add(0, 0, 5000, MF_VIDEO);
    picture->ple_Volume = 0x7FFF; // half: the body starts half way down
    TrackViewRect r{};
    ASSERT_TRUE(GetView(&r, Content(40, 980, 0, 10000), picture, track, arrangement->vip, 0));
    EXPECT_EQ(r.tv_Top, 10 + 24);
    EXPECT_EQ(r.tv_Top + r.tv_Height, 70);
    ASSERT_TRUE(GetView(&r, Content(40, 980, 0, 10000), picture, track, arrangement->vip, VIEW_RECT_FLAT));
    EXPECT_EQ(r.tv_Top, 10);
}

// The body of the strip spans y 0 to 48 from the strip's top; a sound shown
// in decibels has unity on its middle line (24) and +10 dB at the top.
TEST_F(ObjectRects, TheVolumeLineAndTheVolumeOfADraggedLine)
{
    PlayListEntry* sound = arrangement->Add(0, 0, 5000, MF_WAVEFILE);
    sound->ple_SI->si_MaxValue = 0x7FFF;
    sound->ple_SI->si_MinValue = -0x8000;
    TrackViewRect body{};
    ASSERT_TRUE(GetObjectViewRect(&body, strip, sound, track, arrangement->vip, TV_LEVEL_BODY, TV_ORIGIN_STRIP,
                                  VIEW_RECT_FLAT));
    ASSERT_EQ(body.tv_Top, 0);
    ASSERT_EQ(body.tv_Height, 48);
    struct Case {
        bool decibels;
        int32_t volume, y;
    };
    const Case cases[] = {
        {false, 0, 48},    {false, 16384, 36}, {false, 65535, 0},  {true, 0, 48},
        {true, 16384, 42}, {true, 65535, 24},  {true, 116540, 12}, {true, 207240, 0}, // +5 and +10 dB
    };
    for (const Case& c : cases) {
        ViewAudioDisplayFlags() = c.decibels ? AUDIO_DISPLAY_DECIBEL : 0;
        sound->ple_Volume = c.volume;
        EXPECT_EQ(GetVolumeLineY(strip, sound, track, arrangement->vip), c.y) << c.decibels << " " << c.volume;
        EXPECT_NEAR(VolumeFromLineY(body, sound, c.y), c.volume, 4) << c.decibels << " " << c.y;
    }
    // A line dragged past the body's edges stops at them.
    for (const bool decibels : {false, true}) {
        ViewAudioDisplayFlags() = decibels ? AUDIO_DISPLAY_DECIBEL : 0;
        EXPECT_EQ(VolumeFromLineY(body, sound, 60), 0) << decibels;
        EXPECT_EQ(VolumeFromLineY(body, sound, -30), decibels ? 207240 : 65535) << decibels;
    }
    // On a track whose bodies follow the volume, a quarter volume in decibels
    // starts the sound's body three quarters down to its line (42), not to
    // the plain scale's (36).
    track->si_Flags |= 0x2000;
    ViewAudioDisplayFlags() = AUDIO_DISPLAY_DECIBEL;
    sound->ple_Volume = 16384;
    TrackViewRect object{};
    ASSERT_TRUE(GetView(&object, ContentArea(strip), sound, track, arrangement->vip, 0));
    EXPECT_EQ(object.tv_Top, 10 + 31);
    track->si_Flags &= ~0x2000u;
    // A body without height has no scale: the volume stays.
    TrackViewRect flat = body;
    flat.tv_Height = 0;
    sound->ple_Volume = 12345;
    EXPECT_EQ(VolumeFromLineY(flat, sound, 0), 12345);
    // A picture keeps the plain scale in the decibel display.
    PlayListEntry* picture = arrangement->Add(0, 6000, 9000, MF_VIDEO);
    picture->ple_Volume = 16384;
    EXPECT_EQ(GetVolumeLineY(strip, picture, track, arrangement->vip), 36);
    ViewAudioDisplayFlags() = 0;
}

TEST_F(ObjectRects, LoopRepetitionsTileTheBody)
{
    PlayListEntry* o = arrangement->Add(0, 0, 10000, MF_WAVEFILE);
    o->ple_Flags |= PLE_LOOP_INIT;
    o->ple_LoopStart = 0;
    o->ple_LoopEnd = 4000;
    TrackViewRect body = Content(0, 1000, 0, 10000);
    body.tv_Level = TV_LEVEL_BODY;
    int32_t from = 0, to = 0;
    ASSERT_TRUE(GetLoopRepetition(body, o, 0, nullptr, &from, &to));
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 400);
    ASSERT_TRUE(GetLoopRepetition(body, o, 2, nullptr, &from, &to));
    EXPECT_EQ(from, 800);
    EXPECT_EQ(to, 1000); // cut at the body's edge
    EXPECT_FALSE(GetLoopRepetition(body, o, 3, nullptr, &from, &to));
    body.tv_FirstPos = 5000; // starts in the second repetition
    ASSERT_TRUE(GetLoopRepetition(body, o, 0, nullptr, &from, &to));
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 600);
}

TEST_F(ObjectRects, ATransitionNeighbourMakesTheOverlapTheFade)
{
    PlayListEntry* a = arrangement->Add(0, 0, 5000);
    PlayListEntry* t = arrangement->Add(0, 4000, 6000);
    PlayListEntry* b = arrangement->Add(0, 5000, 9000);
    t->ple_Flags2 |= PLE2_PARKED;
    a->ple_TempEndOffset = 100;
    b->ple_TempStartOffset = 200;
    EXPECT_EQ(GetFadeOutLength(a), 1000);
    EXPECT_EQ(GetFadeInLength(b), 1000);
    EXPECT_EQ(GetFadeInLength(a), 0);
    EXPECT_EQ(GetObjectIndexInTrack(b, nullptr), 2);
    EXPECT_EQ(GetObjectIndexInTrack(b, track), 2);
}

} // namespace
