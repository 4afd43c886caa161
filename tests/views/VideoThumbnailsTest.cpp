// Where a video object's thumbnails stand: at its start, on the ruler's
// label grid, ending at its end, none overlapping the last; and while the
// object is dragged its grid moves with it.
#include "ArrangementBuilder.h"
#include "MemoryWaveProject.h"
#include "ModelFixture.h"

#include "views/StripRanges.h"
#include "views/TimeRuler.h"
#include "views/TrackViewGeometry.h"
#include "views/VideoThumbnails.h"
#include "views/ViewModes.h"

#include "platform/com/Com.h"
#include "shell/ProjectViewLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A video reader that offers no stream: the object's own frame size and
// rates stand.
class SilentReader : public IUnknown {
public:
    // The out pointer is nulled and the request refused whatever interface is asked for, so a
    // caller finds no stream to read from.
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant because the reader is a member of the fixture: its lifetime follows
    // the fixture's, and a Release must not destroy it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

// Places one video object from 50000 to 500000 on the second track, in a strip that shows 0 to
// 600000. Tests change the strip or the object and then call Offsets, which has the positions
// worked out afresh.
struct VideoThumbnails : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(2);
        p = built->vip;
        LayOutSingleView(p, 620, 20);
        p->pi_FirstVisibleTrack[0] = 0;
        p->pi_EndVisibleTrack[0] = 2;
        // Points into the track itself, so a change made through it is seen by the code that looks
        // the strip up from the track.
        strip = &built->Track(1)->si_Views[0];
        strip->tv_FirstPos = 0;
        strip->tv_LastPos = 600000;
        source = CreateMemoryWaveProject("clip.wav", 44100);
        ASSERT_NE(source, nullptr);
        source->pi_Res[0] = 320;
        source->pi_Res[1] = 240;
        source->pi_VideoReader = static_cast<IUnknown*>(&reader);
        o = built->Add(1, 50000, 500000, MF_VIDEO);
        o->ple_PI = source;
        o->ple_EndSample = 450000;
        // Known, so that no reader is asked.
        o->ple_FrameSize[0] = 320;
        o->ple_FrameSize[1] = 240;
        ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
        // The strip's content area, from which X and PixelsToSamples convert. It is a snapshot:
        // after tv_FirstPos changes it has to be computed again.
        GetObjectViewRect(&content, *strip, nullptr, built->Track(1), p, TV_LEVEL_CONTENT, TV_ORIGIN_VIEW, 0);
    }
    // The object lets go of the source before the source is deleted, and the source lets go of the
    // reader, which belongs to the fixture. The drag switch is cleared here too, because a failed
    // ASSERT can leave a test while it is still on.
    void TearDown() override
    {
        TimelineDragActive() = false;
        o->ple_PI = nullptr;
        source->pi_VideoReader = nullptr;
        DeleteProjekt(source);
        built.reset();
        ModelFixture::TearDown();
    }
    int32_t ThumbPixels()
    {
        TrackViewRect rect{};
        GetObjectViewRect(&rect, *strip, o, built->Track(1), p, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW, 0);
        return GetThumbnailWidth(o, rect, 0);
    }
    // Collects the places in use, skipping the slots marked THUMB_EMPTY_X. They count from the
    // left edge of the object's visible part, so a start that is cut off gives a negative first
    // value.
    std::vector<int32_t> Offsets()
    {
        PrepareVideoThumbnailPositions(&screen, p, built->Track(1), 0, 0);
        std::vector<int32_t> xs;
        for (int32_t x : o->ple_Thumbnails.tp_X)
            if (x != THUMB_EMPTY_X)
                xs.push_back(x);
        return xs;
    }
    int32_t X(int32_t position) { return SampleToRangeX(content, position); }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    ProjektInfo* source = nullptr;
    TrackViewRect* strip = nullptr;
    TrackViewRect content{};
    PlayListEntry* o = nullptr;
    CDC screen;
    SilentReader reader;
};

TEST_F(VideoThumbnails, StandAtTheStartOnTheRulersGridAndEndAtTheEnd)
{
    // 4:3 in a body 30 high: 40 pixels and one more.
    EXPECT_EQ(GetThumbnailWidthForBody(o, 30), 41);
    const int32_t pixels = ThumbPixels();
    ASSERT_GT(pixels, 10);
    const RulerStep grid = CalcRulerLabelStep(&screen, p, *strip, 0);
    ASSERT_GT(grid.step, 0);
    const std::vector<int32_t> xs = Offsets();
    const int32_t width = PixelsToSamples(content, pixels);
    std::vector<int32_t> expected{0};
    // The last thumbnail is placed by its right edge: its left one stands a thumbnail's width
    // before the object's end.
    const int32_t lastX = X(500000) - X(50000) - pixels;
    // The sum is kept as a double and only a copy is rounded for each label, so a step that isn't
    // whole doesn't drift along the ruler.
    for (double g = grid.first; g < 500000; g += grid.step) {
        const auto position = static_cast<int32_t>(std::llround(g));
        const int32_t x = X(position) - X(50000) + 1;
        // A label gets a thumbnail if it lies at least one thumbnail after the object's start,
        // clear of the first, and if its picture ends where the last begins or earlier. With 40
        // pixels and lastX 400, an x of 360 is kept and 361 dropped.
        if (position >= 50000 + width && x + pixels <= lastX)
            expected.push_back(x);
    }
    expected.push_back(lastX);
    EXPECT_EQ(xs, expected);
    // At least two thumbnails must come from the grid, or the comparison above would say little
    // about it.
    EXPECT_GT(expected.size(), 3u);
    EXPECT_TRUE(o->ple_Thumbnails.tp_Flags & THUMBS_FIRST_AT_START);
    EXPECT_TRUE(o->ple_Thumbnails.tp_Flags & THUMBS_LAST_AT_END);
    EXPECT_GE(o->ple_Thumbnails.tp_Source[1], 0) << "a source time";
}

TEST_F(VideoThumbnails, ACutStartAShortObjectAndADraggedGrid)
{
    const int32_t pixels = ThumbPixels();
    const int32_t width = PixelsToSamples(content, pixels);
    // The start a few pixels left of the strip: the first one hangs out.
    strip->tv_FirstPos = 50000 + width / 2;
    GetObjectViewRect(&content, *strip, nullptr, built->Track(1), p, TV_LEVEL_CONTENT, TV_ORIGIN_VIEW, 0);
    std::vector<int32_t> xs = Offsets();
    ASSERT_FALSE(xs.empty());
    EXPECT_EQ(xs[0], X(50000) - X(strip->tv_FirstPos));
    EXPECT_LT(xs[0], 0);
    strip->tv_FirstPos = 0;
    // Computed again for the restored strip, since the steps below convert pixels with it.
    GetObjectViewRect(&content, *strip, nullptr, built->Track(1), p, TV_LEVEL_CONTENT, TV_ORIGIN_VIEW, 0);

    // Shorter than two thumbnails: its start and its end only.
    o->ple_EndZeit = o->ple_TempEndZeit = 50000 + width * 3 / 2;
    // At one and a half widths no label can be a full width from the start and still leave room
    // before the last. The end and the temporary end are set together, because nothing here
    // derives one from the other.
    EXPECT_EQ(Offsets().size(), 2u);
    o->ple_EndZeit = o->ple_TempEndZeit = 500000;

    // Dragged, the thumbnails keep their places in the object.
    const std::vector<int32_t> before = Offsets();
    // The object counts as dragged when it is selected while the drag switch is on, so both are
    // set before it is moved.
    o->ple_Flags |= PLE_SELECTED;
    TimelineDragActive() = true;
    const int32_t shift = PixelsToSamples(content, 7);
    o->ple_StartZeit += shift;
    o->ple_EndZeit = o->ple_TempEndZeit += shift;
    const std::vector<int32_t> dragged = Offsets();
    ASSERT_EQ(dragged.size(), before.size());
    // The first and last are left out because they follow the object's edges and not the grid. One
    // pixel of tolerance covers the rounding of the shifted positions.
    for (size_t i = 1; i + 1 < dragged.size(); ++i)
        EXPECT_NEAR(dragged[i], before[i], 1) << i;
    EXPECT_TRUE(o->ple_Thumbnails.tp_Flags & THUMBS_DRAG_SPACING);
    // Dropped, they return to the ruler's grid and the picture is rebuilt.
    TimelineDragActive() = false;
    // Cleared first, so that finding it set afterwards proves that the change of spacing asked for
    // the redraw.
    o->ple_Flags &= ~PLE_REDRAW;
    const std::vector<int32_t> dropped = Offsets();
    EXPECT_TRUE(o->ple_Flags & PLE_REDRAW);
    EXPECT_FALSE(o->ple_Thumbnails.tp_Flags & THUMBS_DRAG_SPACING);
    EXPECT_NE(dropped, dragged);
}

TEST_F(VideoThumbnails, InTheArrangerTheRulersLabelsStandNoCloserThanTheWidestThumbnail)
{
    // A wide picture: its thumbnail is wider than a label.
    source->pi_Res[0] = o->ple_FrameSize[0] = 1600;
    // At 1600 by 240 the picture is five times as wide for its height as the 4:3 one.
    const int32_t pixels = ThumbPixels();
    const RulerStep plain = CalcRulerLabelStep(&screen, p, *strip, 0);
    // The ordinary step must be narrower than the thumbnail, or the cases below couldn't tell the
    // two spacings apart.
    ASSERT_LT(plain.step, PixelsToSamples(*strip, pixels)) << pixels;
    struct Case {
        const char* name;
        uint32_t modeFlags;
        bool video;
        bool spacedByThumbnail;
    };
    // The wider spacing needs both the mode flag and a video object; the second and third cases
    // each take one of them away.
    for (const Case c : {Case{"the arranger's mode", VM_SOURCE_RANGE_CACHED, true, true},
                         Case{"another mode", VM_CONTENTS, true, false},
                         Case{"no video object", VM_SOURCE_RANGE_CACHED, false, false}}) {
        ViewModeEntry* mode = GetViewModeEntry(p->pi_DrawMode);
        // The entry is changed in place through the pointer, so a copy is kept and put back before
        // the checks.
        const ViewModeEntry saved = *mode;
        mode->flags = c.modeFlags;
        if (!c.video)
            o->ple_SI->si_MediaFlags &= ~MF_VIDEO;
        const RulerStep step = CalcRulerLabelStep(&screen, p, *strip, 0);
        o->ple_SI->si_MediaFlags |= MF_VIDEO;
        *mode = saved;
        if (c.spacedByThumbnail) {
            EXPECT_GE(step.step, PixelsToSamples(*strip, pixels)) << c.name;
            EXPECT_GT(step.step, plain.step) << c.name;
        } else {
            EXPECT_EQ(step.step, plain.step) << c.name;
        }
        // Whatever the step, the first label stays on a round position for it.
        EXPECT_EQ(step.first, FindRoundPosition(p, strip->tv_FirstPos, step.step)) << c.name;
    }
}

} // namespace
