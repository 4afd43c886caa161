// The first view's window kept per draw-mode family: switching between the
// arranger, the storyboard and the multi-line storyboard brings back the
// window each one was left with. Also the current-view marks, the reset of
// the cursor range's value bounds, and which track a point hits when the
// draw-mode window lays its tracks out itself.
#include "ProjectViewFixture.h"

#include "views/ViewHitTests.h"
#include "views/ViewModes.h"
#include "views/ViewState.h"
#include "views/ViewWindows.h"

namespace {

// Leaving a mode saves the first view's window in the slot of its family, and the switch loads the
// arranger's or the storyboard's slot again if it was filled. The multi-line slot is saved by the
// switch too but loaded only by an explicit RestoreViewState.
constexpr int32_t kArranger = 0, kStoryboard = 1, kMultiLine = 3;

struct ViewState : ProjectViewFixture {
    void SetUp() override
    {
        ProjectViewFixture::SetUp();
        // The mode table is shared between tests, so it starts from its defaults.
        SetDefaultViewModes();
        OpenView(4);
        p->pi_Size = 100000;
        DrawStrips();
        p->pi_ViewCount = 1;
    }
    // Switches as the draw-mode switch does: the mode first, then the views.
    void SwitchTo(int32_t mode)
    {
        // The old mode has to be read before it is overwritten: OnDrawModeChanged needs it to tell
        // which slot the window belongs to.
        const int32_t old = p->pi_DrawMode;
        p->pi_DrawMode = mode;
        OnDrawModeChanged(p, old);
    }
    // Changes the view's fields directly and fills no slot; that happens at the next switch or
    // SaveViewState.
    void Show(int32_t start, int32_t end, int32_t firstTrack, int32_t endTrack)
    {
        SetWindow(start, end);
        p->pi_FirstVisibleTrack[0] = firstTrack;
        p->pi_EndVisibleTrack[0] = endTrack;
    }
    std::pair<int32_t, int32_t> Tracks() { return {p->pi_FirstVisibleTrack[0], p->pi_EndVisibleTrack[0]}; }
};

using Span = std::pair<int32_t, int32_t>;

TEST_F(ViewState, EachDrawModeFamilyComesBackWithItsWindow)
{
    p->pi_DrawMode = kArranger;
    Show(1000, 5000, 1, 3);
    SwitchTo(kStoryboard);
    EXPECT_EQ(Span(1000, 5000), Window()) << "a storyboard never shown keeps the window";

    // The storyboard is left with other times and other rows than the arranger, so the two slots
    // can't be mistaken for each other.
    Show(0, 90000, 0, 4);
    SwitchTo(kArranger);
    for (int32_t n = 0; n < 4; ++n)
        EXPECT_EQ(Span(1000, 5000), Window(n)) << "track " << n;
    EXPECT_EQ(std::make_pair(1, 3), Tracks());

    // The times come back from the storyboard's slot, but the rows stay at the 1 to 3 the arranger
    // has just restored, although the storyboard was left with 0 to 4.
    SwitchTo(kStoryboard);
    EXPECT_EQ(Span(0, 90000), Window(3));
    EXPECT_EQ(std::make_pair(1, 3), Tracks()) << "only the arranger's slot holds the visible tracks";
}

TEST_F(ViewState, TheMultiLineStoryboardKeepsItsOwnSlot)
{
    p->pi_DrawMode = kArranger;
    Show(2000, 6000, 0, 2);
    SwitchTo(kMultiLine);
    Show(0, 40000, 0, 4);
    SwitchTo(kArranger);
    EXPECT_EQ(Span(2000, 6000), Window());
    EXPECT_EQ(std::make_pair(0, 2), Tracks());
    // The multi-line window's slot is restored by its own window, not by the switch.
    SwitchTo(kMultiLine);
    EXPECT_EQ(Span(2000, 6000), Window());
    EXPECT_TRUE(RestoreViewState(p, VIEW_STATE_MULTILINE));
    EXPECT_EQ(Span(0, 40000), Window(2));
}

// An empty slot and slot number 3 both answer false. A saved window ending at 150000, past the
// project's 100000, is restored uncut and raises pi_Size instead.
TEST_F(ViewState, RestoringAnEmptySlotChangesNothingAndAWiderOneGrowsTheProject)
{
    SetWindow(300, 700);
    EXPECT_FALSE(RestoreViewState(p, VIEW_STATE_STORYBOARD));
    EXPECT_EQ(Span(300, 700), Window());
    EXPECT_FALSE(RestoreViewState(p, 3));

    Show(50000, 150000, 0, 4);
    SaveViewState(p, VIEW_STATE_ARRANGER);
    SetWindow(0, 100000);
    ASSERT_TRUE(RestoreViewState(p, VIEW_STATE_ARRANGER));
    EXPECT_EQ(p->pi_Size, 150000);
}

TEST_F(ViewState, OnlyTheCurrentViewIsMarked)
{
    p->pi_ViewCount = 2;
    p->pi_ActiveView = 1;
    // 7 is neither of the two marks, so a write into the third view, past pi_ViewCount, would
    // show.
    for (int32_t n = 0; n < 4; ++n)
        built->Track(n)->si_Views[2].tv_IsCurrentView = 7;
    SetViewTrackSelection(p);
    for (int32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(built->Track(n)->si_Views[0].tv_IsCurrentView, 0);
        EXPECT_EQ(built->Track(n)->si_Views[1].tv_IsCurrentView, 1);
        EXPECT_EQ(built->Track(n)->si_Views[2].tv_IsCurrentView, 7) << "a view the project does not show";
    }
}

// Only the wave project gets new value bounds, half of the first track's: 32767 / 2 is cut to
// 16383, and -32768 / 2 is -16384. Its cursor goes to 0 and the window spans the whole project.
TEST_F(ViewState, ResettingTheViewsHalvesTheFirstTracksValueBounds)
{
    p->RangeInfo.ri_FirstTrack = 1;
    p->RangeInfo.ri_LastTrack = 2;
    ResetViewScrollPositions(p);
    EXPECT_EQ(p->RangeInfo.ri_FirstTrack, 1) << "an arrangement keeps the range's tracks";
    EXPECT_EQ(p->RangeInfo.ri_LastTrack, 2);
    p->pi_Kind = PROJEKT_KIND_WAVE;
    built->Track(0)->si_MaxValue = 32767;
    built->Track(0)->si_MinValue = -32768;
    p->RangeInfo.ri_Left = 500;
    ResetViewScrollPositions(p);
    EXPECT_EQ(p->RangeInfo.ri_Left, 0);
    EXPECT_EQ(p->RangeInfo.ri_Top, 16383);
    EXPECT_EQ(p->RangeInfo.ri_Bottom, -16384);
    EXPECT_EQ(Span(0, 100000), Window(3));
    p->pi_Kind = PROJEKT_KIND_VIP;
}

// A draw-mode window that lays out its own tracks answers for them.
struct OwnLayout : IProjectViewDrawing {
    int DrawTrack(SampleInfo*, TrackViewRect*, bool, uint32_t, int) override { return -1; }
    int DrawTrackQuick(SampleInfo*, TrackViewRect*, bool, int) override { return -1; }
    // Answers only for points above the view. No track has the index 7 here, so that result can
    // come from nowhere else, and -1 passes the question on to the track records.
    int32_t HitTestTrackIndex(const TrackHitRequest& request) override { return request.point.y < 0 ? 7 : -1; }
};

TEST_F(ViewState, TheDrawModeWindowAnswersFirst)
{
    p->pi_FirstVisibleTrack[0] = 0;
    p->pi_EndVisibleTrack[0] = 4;
    const TrackViewRect& second = Strip(1);
    OwnLayout layout;
    SetProjectViewDrawing(p, &layout);
    EXPECT_EQ(HitTestTrackIndexAt({p, {second.tv_X + 4, -5}, 0}), 7);
    EXPECT_EQ(HitTestTrackIndexAt({p, {second.tv_X + 4, second.tv_Top + 2}, 0}), 1) << "negative: the records";
    // From here on the records alone answer, and the project no longer points to the local object.
    SetProjectViewDrawing(p, nullptr);

    // The view is moved away from the screen's origin so that a screen point and a view point
    // differ. The same numbers then hit track 1 with the flag and nothing without it.
    view.MoveWindow(400, 300, kViewWidth, kViewHeight, FALSE);
    const POINT screen{400 + second.tv_X + 4, 300 + second.tv_Top + 2};
    EXPECT_EQ(HitTestTrackIndexAt({p, screen, TRACK_HIT_SCREEN_POINT}), 1);
    EXPECT_EQ(HitTestTrackIndexAt({p, screen, 0}), -1) << "taken as a view point it lies outside";
    EXPECT_EQ(HitTestTrackIndexAt({nullptr, {0, 0}, 0}), -1);
}

} // namespace
