// Project windows with their CTev4View on the offscreen screen: the shared
// draw-mode windows move to the view made or activated last, live until the
// last view closes, the draw mode decides which one shows, and the arranger
// window shows the tracks of the view's movie.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/MemorySample.h"
#include "tests/support/OpenPopupMenu.h"
#include "tests/support/Picture24.h"
#include "tests/support/PlainWindowClass.h"

#include "views/ArrangerMouse.h"
#include "views/CurveEditing.h"
#include "views/ObjectHandles.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"
#include "views/TransitionPictures.h"
#include "views/StoryboardSlides.h"
#include "views/ViewWindows.h"
#include "views/windows/DrawModeSwitch.h"
#include "views/windows/MultiLineStoryBoard.h"
#include "views/windows/Tev4View.h"
#include "views/windows/ViewContextMenus.h"
#include "views/windows/ViewWindowsInstall.h"

#include "views/RangeCursor.h"
#include "views/RangeMouse.h"

#include "gui/controls/Fader.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/controls/UniButton.h"
#include "gui/core/DIB.h"
#include "gui/composite/ToolTip.h"
#include "gui/dialogs/MenuToolTip.h"
#include "core/MainFrameServices.h"
#include "listeners/MixerServices.h"
#include "listeners/MonitorServices.h"
#include "video/SettingsDialogServices.h"
#include "listeners/MusicServices.h"
#include "audio/MouseModes.h"
#include "audio/MixerChannel.h"
#include "audio/Mixdown.h"
#include "audio/Playback.h"
#include "audio/PlayUnits.h"
#include "listeners/TransportServices.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "mainframe/MainFrameAccess.h"
#include "model/Markers.h"
#include "model/TitleServices.h"
#include "model/ObjectExtras.h"
#include "listeners/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "platform/user/Input.h"
#include "MemorySample.h"
#include "shell/ReqZQGUI.h"
#include "shell/RequesterUiSink.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Timer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

namespace {

// Adds the view windows to DocumentTest and gives the tests short ways to make, size, fill and
// close a movie. The windows are shared, so the helpers find them by key in one registry and not
// through a movie. Tests that replace a service hook or a global setting put it back themselves,
// because the hooks live outside the fixture.
class ProjectView : public DocumentTest {
protected:
    // The mode table and the window hooks must stand before the base class sets up the document
    // side, since a view made by NewMovie() gets its windows from them. The test for key -1 clears
    // a bit of entry 1 and leaves it cleared, so the tests after it count on SetDefaultViewModes()
    // here.
    void SetUp() override
    {
        SetDefaultViewModes();
        InstallViewWindows();
        DocumentTest::SetUp();
        main->ShowWindow(SW_SHOWNORMAL);
    }
    // Runs in the reverse order of SetUp(): the base class takes its documents down while the view
    // windows are still installed, and only then are they removed.
    void TearDown() override
    {
        DocumentTest::TearDown();
        RemoveViewWindows();
    }
    // The pump lets messages posted during the creation be handled before the test looks at window
    // sizes or visibility. The result can be null, so the tests assert on it or on the view it
    // should have.
    ProjektInfo* NewMovie()
    {
        ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
        PumpPendingMessages();
        return movie;
    }
    // Null means either that no window is registered under the key or that the window has no
    // parent. Comparing the result with a view's m_hWnd therefore also proves that the window
    // exists.
    static HWND ParentOf(int32_t key)
    {
        IDrawModeWindow* window = FindRegisteredWindow(key);
        return window ? ::GetParent(window->GetHwnd()) : nullptr;
    }
    // A missing window and a hidden one both give false, so EXPECT_FALSE(Shows(key)) does not
    // prove that a window is registered. Where that matters, the tests ask FindRegisteredWindow()
    // as well.
    static bool Shows(int32_t key)
    {
        IDrawModeWindow* window = FindRegisteredWindow(key);
        return window && window->IsVisible();
    }
    // Ten seconds of the movie in a 640 x 420 window, all of it in the first view.
    TrackViewRect* ShowWholeMovie(ProjektInfo* movie)
    {
        // SWP_NOZORDER makes the null insert-after handle meaningless, so only place and size
        // change. The pump follows so that the tracks are laid out for the new size before the
        // strip is read.
        FrameOf(movie)->SetWindowPos(nullptr, 0, 0, 640, 420, SWP_NOZORDER);
        PumpPendingMessages();
        // 441000 samples are ten seconds at 44100 a second. The length is set even when the movie
        // has no first track view; in that case the function returns null and no range is changed.
        movie->pi_Size = 441000;
        TrackViewRect* first = FirstTrackView(movie, 0);
        if (first) {
            // The range is written to the first track's view and then carried to the other tracks
            // by ApplyViewRangeToAllTracks(). Writing the two fields alone would leave the tracks
            // showing different ranges.
            first->tv_FirstPos = 0;
            first->tv_LastPos = movie->pi_Size;
            ApplyViewRangeToAllTracks(movie, 0);
        }
        return first;
    }
    // A stereo sound object on the track (the first unless told).
    static PlayListEntry* AddSong(ProjektInfo* movie, ArrangementBuilder& samples, int32_t start, int32_t end,
                                  int32_t track = 0)
    {
        // The object takes a lock on its sample, which has to be given back if ple_SI is exchanged
        // later, as the transition button test does. Both end fields start equal; the layout may
        // later shorten ple_TempEndZeit where a neighbour overlaps. The sample range is 441000
        // whatever length the object has on the track.
        PlayListEntry* song = CreatePlayListEntry(__FILE__, __LINE__);
        song->ple_SI = samples.SampleOf(MF_WAVEFILE | MF_STEREO);
        LockSample(song->ple_SI);
        song->ple_StartZeit = start;
        song->ple_EndZeit = song->ple_TempEndZeit = end;
        song->ple_EndSample = song->ple_OrigEndSample = 441000;
        // The insertion keeps the track sorted by position, so it comes last, after the start and
        // end have been set.
        InsertObjectSorted(song, GetProjektTrackAt(movie, track), true);
        return song;
    }
    static void ShowRange(ProjektInfo* movie, int32_t start, int32_t end)
    {
        // The counterpart of ShowWholeMovie() for any range. It neither changes pi_Size nor checks
        // the first view for null, so the movie must already have a laid-out track.
        TrackViewRect* first = FirstTrackView(movie, 0);
        first->tv_FirstPos = start;
        first->tv_LastPos = end;
        ApplyViewRangeToAllTracks(movie, 0);
    }
    void Close(ProjektInfo* movie)
    {
        // WM_CLOSE is sent and so handled before the call returns; the pump then takes care of
        // whatever the closing posted. After it the test can count the registered windows at once.
        FrameOf(movie)->SendMessage(WM_CLOSE);
        PumpPendingMessages();
    }
};

// Keys of the window registry, which are not the same as draw modes. Four modes share three
// windows: modes 0 and 2 both use key 0, and DrawModeKey() turns a mode into its key. The
// storyboard can also wait under -1, so key 1 may be absent.
const int32_t kStoryboardKey = 1;
const int32_t kMultiLineKey = 3;

} // namespace

// Follows one set of three windows through two views: made with the first, taken over by the
// second, taken back on activation, kept when the second closes and destroyed with the first. The
// count stays 3 until the last close and then drops straight to 0.
TEST_F(ProjectView, TwoProjectWindowsShareTheWindowsUntilTheLastCloses)
{
    ProjektInfo* first = NewMovie();
    ASSERT_NE(first, nullptr);
    CTev4View* firstView = CTev4View::OfProject(first);
    ASSERT_NE(firstView, nullptr);
    // The three are the arranger under key 0, the storyboard and the multi-line storyboard.
    EXPECT_EQ(RegisteredWindowCount(), 3);
    ASSERT_NE(FindRegisteredWindow(kStoryboardKey), nullptr);
    ASSERT_NE(FindRegisteredWindow(kMultiLineKey), nullptr);
    EXPECT_EQ(ParentOf(0), firstView->m_hWnd);
    EXPECT_TRUE(Shows(0));
    EXPECT_FALSE(Shows(kStoryboardKey));

    ProjektInfo* second = NewMovie();
    CTev4View* secondView = CTev4View::OfProject(second);
    ASSERT_NE(secondView, nullptr);
    EXPECT_EQ(RegisteredWindowCount(), 3) << "no second set of windows";
    EXPECT_EQ(ParentOf(0), secondView->m_hWnd);
    // Starting from null and checking it again afterwards shows that a failed lookup hands out no
    // window pointer beside the E_FAIL.
    IDrawModeWindow* none = nullptr;
    EXPECT_EQ(firstView->GetDrawModeWindow(0, &none), E_FAIL) << "the windows are the second view's now";
    EXPECT_EQ(none, nullptr);

    // Calls the MFC activation handler directly, with the activated view second and the one losing
    // the activation third. That tests the handover without depending on which frame the window
    // system puts in front.
    firstView->OnActivateView(TRUE, firstView, secondView);
    EXPECT_EQ(ParentOf(kMultiLineKey), firstView->m_hWnd) << "an activated view takes them back";

    // The handle is kept from before the closes because the registry is empty after the last one.
    // ::IsWindow() on the raw handle then tells a destroyed window from one that was only
    // unregistered.
    const HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    Close(second);
    EXPECT_EQ(RegisteredWindowCount(), 3);
    EXPECT_TRUE(::IsWindow(arranger));
    Close(first);
    EXPECT_EQ(RegisteredWindowCount(), 0);
    EXPECT_FALSE(::IsWindow(arranger));
}

// Covers the switch by number, the switch by cycle and the state other code reads from it:
// pi_DrawMode, GetLastDrawMode(), the visible window and IsStoryboardActive(). At any step exactly
// one of the three keys may show.
TEST_F(ProjectView, DrawModeDecidesTheShownWindow)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    CTev4View* view = CTev4View::OfProject(movie);
    ASSERT_NE(view, nullptr);
    const HWND arranger = FindRegisteredWindow(0)->GetHwnd();

    // The new movie shows mode 0, so going to mode 2 is a real change and returns true although
    // the window stays the same. The second request for mode 2 further down changes nothing and
    // returns false.
    EXPECT_TRUE(SwitchViewMode(movie, 2, true));
    EXPECT_EQ(view->GetModeWindowCWnd(2)->m_hWnd, arranger) << "both arranger modes share one window";
    EXPECT_TRUE(Shows(0));
    EXPECT_FALSE(SwitchViewMode(movie, 2, true)) << "the current mode changes nothing";

    // The cycle leaves out mode 2: 0, 1, 3, 0.
    movie->pi_DrawMode = 0;
    // The modes expected one after another from a start at 0. The last entry proves the wrap:
    // after 3 the cycle begins again at 0.
    const int32_t cycle[] = {1, 3, 0};
    for (const int32_t mode : cycle) {
        // A mode of -1 asks for the next one in the cycle instead of naming it.
        EXPECT_TRUE(SwitchViewMode(movie, -1, true));
        EXPECT_EQ(movie->pi_DrawMode, mode);
        EXPECT_EQ(GetLastDrawMode(), mode);
        EXPECT_EQ(Shows(DrawModeKey(mode)), true) << "mode " << mode;
        // Looks at the two keys that do not belong to the mode. For mode 3, for example, the
        // windows under 0 and 1 must both be hidden, which a check of the shown window alone would
        // miss.
        for (const int32_t other : {0, kStoryboardKey, kMultiLineKey})
            if (other != DrawModeKey(mode)) {
                EXPECT_FALSE(Shows(other)) << "mode " << mode << ", window " << other;
            }
    }
    SwitchViewMode(movie, 1, true);
    EXPECT_TRUE(IsStoryboardActive());
    // In the arranger several rows share the slot. In the storyboard a single row is as high as
    // the whole slot, so the row height has to equal bottom minus top.
    EXPECT_EQ(view->GetRowHeight(), view->GetViewSlot(0).bottom - view->GetViewSlot(0).top)
        << "the storyboard row takes the slot";
    SwitchViewMode(movie, 0, true);
    EXPECT_FALSE(IsStoryboardActive());
}

// While a storyboard shows, the refresh draws every movie with a view again,
// without its picture; otherwise it repaints the current movie alone, with it.
TEST_F(ProjectView, TheDisplayModeRefreshDrawsEveryMovieOnlyWhileAStoryboardShows)
{
    // Two movies are needed to tell "the current one" from "every one". Which of them is current
    // is read and not assumed, and the expected lists are built from that answer.
    ProjektInfo* first = NewMovie();
    ProjektInfo* second = NewMovie();
    ASSERT_TRUE(first && second);
    ProjektInfo* current = GetCurrentProject();
    ASSERT_TRUE(current == first || current == second);
    // The hooks are lambdas without a capture, so what they record has to go into statics. These
    // outlive the test body, which is why they are cleared before they are used.
    static std::vector<ProjektInfo*> drawn, pictured;
    const auto markers = GetViewServices().DrawMarkersInViews;
    const auto picture = GetVideoServices().DrawVideoAtPlayCursor;
    GetViewServices().DrawMarkersInViews = [](ProjektInfo* project) { drawn.push_back(project); };
    GetVideoServices().DrawVideoAtPlayCursor = [](ProjektInfo* project) { pictured.push_back(project); };
    // In mode 0 the current movie is drawn and its picture shown; in mode 1 both movies are drawn
    // and no picture is.
    const struct {
        int32_t mode;
        std::vector<ProjektInfo*> drawn, pictured;
    } cases[] = {{0, {current}, {current}}, {1, {first, second}, {}}};
    for (const auto& step : cases) {
        SCOPED_TRACE(step.mode);
        SwitchViewMode(current, step.mode, true);
        // Cleared after the switch and right before the refresh, so that drawing done by
        // SwitchViewMode() itself is not taken for the refresh's.
        drawn.clear();
        pictured.clear();
        RefreshArrangerDisplayMode();
        // A movie may be drawn more than once in one refresh and the order does not matter, only
        // which movies were drawn. Sorting brings equal pointers together, which std::unique
        // needs. The pictures are compared as recorded, so there a second call would fail the
        // test.
        std::sort(drawn.begin(), drawn.end());
        drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
        std::vector<ProjektInfo*> want = step.drawn;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(drawn, want);
        EXPECT_EQ(pictured, step.pictured);
    }
    // The storyboard is left and the two hooks are put back, because the draw mode and the service
    // tables are shared with the tests that follow.
    SwitchViewMode(current, 0, true);
    GetViewServices().DrawMarkersInViews = markers;
    GetVideoServices().DrawVideoAtPlayCursor = picture;
}

// A new movie's view, set up while a storyboard shows, draws the movies open
// before it again.
TEST_F(ProjectView, ANewMovieWhileAStoryboardShowsRedrawsTheMoviesOpenBeforeIt)
{
    // The first movie is put into the storyboard before the second exists, so the redraw recorded
    // for it can only come from setting up the new movie's view.
    ProjektInfo* before = NewMovie();
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(SwitchViewMode(before, 1, true));
    static std::vector<ProjektInfo*> drawn;
    // The list is cleared after the switch to the storyboard and before the hook goes in, so it
    // holds only what the creation of the second movie draws.
    drawn.clear();
    const auto markers = GetViewServices().DrawMarkersInViews;
    GetViewServices().DrawMarkersInViews = [](ProjektInfo* project) { drawn.push_back(project); };
    ASSERT_NE(NewMovie(), nullptr);
    // Only the older movie is looked for. The new one may be in the list too, and how often either
    // is drawn is left open.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), before), drawn.end());
    GetViewServices().DrawMarkersInViews = markers;
    SwitchViewMode(before, 0, true);
}

// The slides light the part under a mouse that holds no button, and
// darken when the mouse leaves the window under it.
TEST_F(ProjectView, ASlidePartLightsUnderTheFreeMouseAndDarkensWhenTheMouseLeaves)
{
    // Works in two halves: messages sent straight to the storyboard window for lighting a part,
    // then messages passed through the application's PreTranslateMessage() for noticing that the
    // mouse left.
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    ShowWholeMovie(movie);
    ArrangementBuilder samples(1, false);
    PlayListEntry* song = AddSong(movie, samples, 0, 264600);
    // The slide measures and the skin are global, so copies are taken before the test sets its own
    // and written back at the end. With known numbers the position of the effects button can be
    // worked out by hand.
    const StoryboardSlideMetrics savedMetrics = GetStoryboardSlideMetrics();
    const StoryboardSlideSkin savedSkin = GetStoryboardSkin();
    GetStoryboardSlideMetrics() = {60, 50, 10, {4, 4, 56, 30}};
    GetStoryboardSkin().effectsButton = {4, 32, 14, 42};
    SwitchViewMode(movie, 1, true);
    PumpPendingMessages();
    // Without the slide layout the object rectangle below would be that of the arranger and the
    // point aimed at would miss the button.
    ASSERT_TRUE(IsProjectInSlideLayout(movie));
    SampleInfo* track = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList);
    TrackViewRect slide{};
    ASSERT_TRUE(GetObjectViewRect(&slide, track->si_Views[0], song, track, movie, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW,
                                  VIEW_RECT_UNCLIPPED));
    // The button set above spans 4 to 14 across and 32 to 42 down, so its middle is (9, 37). The
    // height is counted from the slide's top; across, 5 more pixels are added to the left edge of
    // the object's rectangle.
    const LPARAM effects = MAKELPARAM(slide.tv_X + 5 + 9, slide.tv_Top + 37);
    HWND board = FindRegisteredWindow(kStoryboardKey)->GetHwnd();
    ::SendMessage(board, WM_MOUSEMOVE, MK_LBUTTON, effects);
    EXPECT_EQ(song->ple_MouseOverPart, SLIDE_PART_NONE) << "a held button lights nothing";
    ::SendMessage(board, WM_MOUSEMOVE, 0, effects);
    EXPECT_EQ(song->ple_MouseOverPart, SLIDE_PART_EFFECTS);

    // A move through the message loop asks to hear when the mouse leaves
    // the window; with the mouse elsewhere that is at once.
    RECT outside{};
    ::GetWindowRect(board, &outside);
    ::SetCursorPos(outside.left + 2, outside.bottom + 3);
    // SendMessage() goes round the message loop, so the request to be told of the leaving would
    // not be made by it. The message is therefore built by hand and given to the application as
    // the loop would do.
    MSG move{board, WM_MOUSEMOVE, 0, effects, 0, {}};
    app->PreTranslateMessage(&move);
    MSG leave{};
    // The cursor was placed below the window just before, so the system posts the leave message at
    // once. The filter takes that one message off the queue and leaves everything else there.
    ASSERT_TRUE(::PeekMessage(&leave, board, WM_MOUSELEAVE, WM_MOUSELEAVE, PM_REMOVE));
    // Still lit at this point: the posted message alone changes nothing until the application has
    // seen it, which the next call does.
    EXPECT_EQ(song->ple_MouseOverPart, SLIDE_PART_EFFECTS);
    app->PreTranslateMessage(&leave);
    EXPECT_EQ(song->ple_MouseOverPart, SLIDE_PART_NONE);
    GetStoryboardSlideMetrics() = savedMetrics;
    GetStoryboardSkin() = savedSkin;
}

// The rows must cover the slot without gaps or overlaps. The test walks the visible tracks and
// compares the top of each with the bottom of the one before.
TEST_F(ProjectView, TracksFillTheArrangerWindow)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    CTev4View* view = CTev4View::OfProject(movie);
    ASSERT_NE(view, nullptr);
    FrameOf(movie)->SetWindowPos(nullptr, 0, 0, 640, 420, SWP_NOZORDER);
    PumpPendingMessages();
    RECT client{};
    ::GetClientRect(FindRegisteredWindow(0)->GetHwnd(), &client);
    const RECT& slot = view->GetViewSlot(0);
    // The slot ends above the band of the scroll gadget, so it is shorter than the client area by
    // exactly that height.
    EXPECT_EQ(slot.bottom, client.bottom - kGadgetBandHeight) << "the scroll gadget's band below";
    // Carries the expected top of the next row. The track range is half open, from
    // pi_FirstVisibleTrack up to but not including pi_EndVisibleTrack, and after the loop the
    // value is the lower edge of the last row.
    int32_t bottom = slot.top;
    for (int32_t i = movie->pi_FirstVisibleTrack[0]; i < movie->pi_EndVisibleTrack[0]; ++i) {
        const TrackViewRect& strip = GetProjektTrackAt(movie, i)->si_Views[0];
        EXPECT_EQ(strip.tv_Top, bottom) << "track " << i;
        bottom = strip.tv_Top + strip.tv_Height;
    }
    EXPECT_EQ(bottom, slot.bottom) << "the last row takes the rest";
}

// A row laid out shows where its objects really end: an object that the
// next one overlaps without a crossfade ends at the next one's start.
TEST_F(ProjectView, LaidOutRowsShowTheirObjectsCutByTheirNeighbours)
{
    // The first object runs from 0 to 100000 and the second from 60000 to 160000, so they overlap
    // by 40000 samples and have no crossfade.
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    CTev4View* view = CTev4View::OfProject(movie);
    ASSERT_NE(view, nullptr);
    ArrangementBuilder samples(1, false);
    PlayListEntry* first = AddSong(movie, samples, 0, 100000);
    PlayListEntry* second = AddSong(movie, samples, 60000, 160000);
    // Put back by hand, since inserting the second object may already have shortened it. After
    // this the cut to 60000 can only come from SetMyViews().
    first->ple_TempEndZeit = 100000;
    view->SetMyViews(false);
    EXPECT_EQ(first->ple_TempEndZeit, 60000);
    // The second object has no neighbour after it and keeps its full end.
    EXPECT_EQ(second->ple_TempEndZeit, 160000);
}

TEST_F(ProjectView, RowsTooLowToReadLeaveTracksOutOfViewAndATallWindowShowsThemAll)
{
    // The same movie is shown in a low and a tall frame. Rows are not squeezed below
    // kReadableRowHeight; tracks are left out of the visible range instead, until material on a
    // hidden track makes all of them show again.
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    ASSERT_GT(movie->pi_SampleInfoCount, 4);
    const struct {
        int height;
        bool allShown;
    } frames[] = {{297, false}, {700, true}};
    // allShown is compared with the result of a test, so one line serves both frames: at 297 the
    // visible range must be smaller than the track count, at 700 equal to it. In either frame at
    // least three tracks stay visible.
    for (const auto& frame : frames) {
        FrameOf(movie)->SetWindowPos(nullptr, 0, 0, 1264, frame.height, SWP_NOZORDER);
        PumpPendingMessages();
        const int32_t first = movie->pi_FirstVisibleTrack[0], end = movie->pi_EndVisibleTrack[0];
        EXPECT_EQ(end - first == movie->pi_SampleInfoCount, frame.allShown) << "a frame " << frame.height << " high";
        EXPECT_GT(end - first, 2) << "a frame " << frame.height << " high";
        for (int32_t i = first; i < end; ++i)
            EXPECT_GE(GetProjektTrackAt(movie, i)->si_Views[0].tv_Height, kReadableRowHeight)
                << "track " << i << " in a frame " << frame.height << " high";
    }
    // Material on a track out of view brings every track back.
    FrameOf(movie)->SetWindowPos(nullptr, 0, 0, 1264, frames[0].height, SWP_NOZORDER);
    PumpPendingMessages();
    // The last track is the one to fill, since a visible range that ends before pi_SampleInfoCount
    // certainly leaves it out. The assertion after it makes sure of that before the song is added.
    const int32_t last = movie->pi_SampleInfoCount - 1;
    ASSERT_LT(movie->pi_EndVisibleTrack[0], movie->pi_SampleInfoCount);
    ArrangementBuilder samples(1, false);
    AddSong(movie, samples, 0, 44100, last);
    // The frame height is not touched between the two checks, so the larger range comes from the
    // song on the last track. Showing all tracks here goes before the readable row height, which
    // is no longer checked.
    RefreshProjectViewsAfterChange(movie);
    PumpPendingMessages();
    EXPECT_EQ(movie->pi_EndVisibleTrack[0] - movie->pi_FirstVisibleTrack[0], movie->pi_SampleInfoCount);
}

TEST_F(ProjectView, ArrangerWindowShowsTheTracksBelowItsTitleBand)
{
    // Judges the drawing by pixels of the composed screen: a point in the title band gives the
    // colour of the face, and points in the first and the last row must differ from it.
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    FrameOf(movie)->SetWindowPos(nullptr, 0, 0, 640, 420, SWP_NOZORDER);
    PumpPendingMessages();
    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    ::InvalidateRect(arranger, nullptr, TRUE);
    ::UpdateWindow(arranger);
    PumpPendingMessages();
    // Saves a picture for a person to look at; the test's result does not depend on it.
    SaveWindowScreenshot(arranger, "arranger_window");
    RECT client{};
    ::GetClientRect(arranger, &client);
    const TrackViewRect& strip = GetProjektTrackAt(movie, movie->pi_FirstVisibleTrack[0])->si_Views[0];
    // The band point lies 10 pixels from the right edge and 12 down, the track point in the middle
    // of the first visible strip. Both are in the arranger's client coordinates and have to be
    // turned into screen ones, because ComposeScreen() covers the whole screen.
    POINT band{client.right - 10, 12}, track{strip.tv_X + strip.tv_Width / 2, strip.tv_Top + strip.tv_Height / 2};
    ::ClientToScreen(arranger, &band);
    ::ClientToScreen(arranger, &track);
    const ScreenImage& screen = ComposeScreen();
    const COLORREF face = screen.ColorAt(band.x, band.y);
    EXPECT_NE(screen.ColorAt(track.x, track.y), face) << "the first track is drawn into the arranger window";
    // Two pixels above the end of the slot, halfway across. Were the last row to stop short of the
    // gadget band, this point would still have the face colour.
    POINT bottom{client.right / 2, CTev4View::OfProject(movie)->GetViewSlot(0).bottom - 2};
    ::ClientToScreen(arranger, &bottom);
    EXPECT_NE(screen.ColorAt(bottom.x, bottom.y), face) << "the rows reach the gadget band";
}

// A view's paint shows the window of its movie's mode; a view that lent
// the windows to another paints a plain face in their place, not what was
// drawn there before.
TEST_F(ProjectView, APaintShowsTheModesWindowOrAPlainFaceWithoutTheWindows)
{
    // The first view gave its windows to the second when that was made. One half of the test
    // checks the paint of the view that has them, the other the paint of the view that has not.
    ProjektInfo* first = NewMovie();
    ProjektInfo* second = NewMovie();
    ASSERT_TRUE(first && second);
    CTev4View* secondView = CTev4View::OfProject(second);
    ASSERT_EQ(ParentOf(0), secondView->m_hWnd);
    // Hidden behind the view's back, so that only the paint that follows can have shown the window
    // again.
    FindRegisteredWindow(0)->Show(SW_HIDE);
    secondView->RedrawWindow();
    PumpPendingMessages();
    EXPECT_TRUE(Shows(0)) << "the paint shows the arranger again";

    // The first movie's frame in front, the second's view still active.
    ::SetWindowPos(FrameOf(first)->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The frame was raised with SWP_NOACTIVATE, so it lies in front for the pixel check while the
    // second view stays the active one. An ordinary activation would hand the windows back and
    // leave nothing to test.
    CTev4View* firstView = CTev4View::OfProject(first);
    firstView->RedrawWindow();
    PumpPendingMessages();
    ASSERT_EQ(ParentOf(0), secondView->m_hWnd);
    RECT client{};
    firstView->GetClientRect(&client);
    POINT middle{client.right / 2, client.bottom / 2};
    firstView->ClientToScreen(&middle);
    // The middle of the view would be covered by the arranger if it were still there. The plain
    // face is the system's workspace colour, so the comparison can be exact.
    EXPECT_EQ(ComposeScreen().ColorAt(middle.x, middle.y), ::GetSysColor(COLOR_APPWORKSPACE));
}

// A movie made with the kind PROJEKT_KIND_VIP goes through the document like any other but
// registers no draw-mode windows. It is created in two steps, project first and document second,
// because NewMovie() would make an ordinary one.
TEST_F(ProjectView, ClipProjectGetsNoWindows)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_VIP;
    params.npp_TrackCount = 2;
    ProjektInfo* clip = CreateProjekt(&params, 0);
    ASSERT_NE(clip, nullptr);
    // The name is written with the size of the field as its limit, so it stays terminated.
    std::snprintf(clip->pi_FileName, MODEL_NAME_LEN, "%s", "virtclip");
    ASSERT_NE(OpenProjektInDocument(clip), nullptr);
    PumpPendingMessages();
    // The count is 0 and not 3 because this is the only movie of the test; an ordinary movie
    // beside it would have brought the shared windows along.
    EXPECT_EQ(RegisteredWindowCount(), 0);
}

// Sends the commands as a menu or key would, through WM_COMMAND to the view, whereas the test of
// the draw modes calls SwitchViewMode() itself.
TEST_F(ProjectView, ViewCommandsSetAndCycleTheDrawMode)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    CTev4View* view = CTev4View::OfProject(movie);
    ASSERT_NE(view, nullptr);
    // The steps build on each other. From mode 0 the cycle gives 1 and then 3, the arranger
    // command goes back to 0 and the storyboard command to 1. IsStoryboardActive() is true for
    // mode 3 as well, not only for mode 1.
    const struct {
        UINT command;
        int32_t mode;
        bool storyboard;
    } steps[] = {{ID_VIEW_CYCLE_DRAW_MODE, 1, true},
                 {ID_VIEW_CYCLE_DRAW_MODE, 3, true},
                 {ID_VIEW_ARRANGER_MODE, 0, false},
                 {ID_VIEW_STORYBOARD_MODE, 1, true}};
    for (const auto& step : steps) {
        view->SendMessage(WM_COMMAND, step.command, 0);
        EXPECT_EQ(movie->pi_DrawMode, step.mode) << "command " << step.command;
        EXPECT_EQ(IsStoryboardActive(), step.storyboard) << "command " << step.command;
        EXPECT_TRUE(Shows(DrawModeKey(step.mode))) << "command " << step.command;
    }
}

TEST_F(ProjectView, StoryboardWindowWithoutItsModeWaitsUnderKeyMinusOne)
{
    ViewModeEntry* storyboard = GetViewModeEntry(1);
    // The mode constant is wider than the entry's 32-bit option word; its upper half belongs
    // there, so it is shifted down by 32 before the bit is cleared. This has to happen before the
    // movie is made, because the windows are registered when the first view appears.
    storyboard->options &= ~static_cast<uint32_t>(VM_WND_STORYBOARD >> 32);
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    // The window is made all the same but registered under -1. No draw mode has that key, so
    // asking the view for mode 1 fails and hands out nothing.
    ASSERT_NE(FindRegisteredWindow(-1), nullptr);
    EXPECT_EQ(FindRegisteredWindow(kStoryboardKey), nullptr);
    CTev4View* view = CTev4View::OfProject(movie);
    IDrawModeWindow* none = nullptr;
    EXPECT_EQ(view->GetDrawModeWindow(1, &none), E_FAIL) << "no draw mode finds it";
}

TEST_F(ProjectView, MouseOnTheArrangerWindowReachesTheRangeHandlers)
{
    // The mouse messages are sent to the arranger, not to the view, so the test also shows that
    // the shared window passes them on to the view that holds it.
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    TrackViewRect* first = ShowWholeMovie(movie);
    ASSERT_NE(first, nullptr);
    // The strip is narrower than 640 pixels and shows 441000 samples, so one pixel is more than
    // 680 samples. The markers at 1000 and 2000 therefore lie within the first few pixels, far
    // from the press at 100.
    SetStartEndMarkers(movie, 1000, 2000); // the press lands outside the range
    SetObjectEditing(false);               // the presses on the tracks work the range
    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    const TrackViewRect& strip = *first;
    const int y = strip.tv_Top + strip.tv_Height / 2;
    ::SendMessage(arranger, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, y));
    ::SendMessage(arranger, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, y));
    ::SendMessage(arranger, WM_LBUTTONUP, 0, MAKELPARAM(300, y));
    // The editing switch is global and is set back before the checks, so a failing one cannot
    // leave it off for other tests.
    SetObjectEditing(true);
    // The expected end is worked out with ViewXToSample(), the same conversion from pixel 300, so
    // the check does not depend on the width of the strip.
    EXPECT_EQ(movie->RangeInfo.ri_Right, ViewXToSample(300, strip, movie)) << "the drag set the range end";
    EXPECT_EQ(::GetCapture(), nullptr) << "the release lets the mouse go";
}

// The pointer over the step button below the tracks lights it; off it, the
// light goes.
TEST_F(ProjectView, TheStepButtonLightsUnderThePointer)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(ShowWholeMovie(movie), nullptr);
    // Kept as a reference, so the flags read after each mouse move are the current ones and not a
    // copy from before.
    const ViewButton& forward = movie->pi_ViewButtons[kStepForwardButton][0];
    // The button has a size only after the tracks were laid out. With an empty rectangle the point
    // in its middle would mean nothing.
    ASSERT_GT(forward.vb_Width, 2);
    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    const int x = forward.vb_X + forward.vb_Width / 2, y = forward.vb_Y + forward.vb_Height / 2;
    ::SendMessage(arranger, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    EXPECT_TRUE(forward.vb_Flags & VIEW_BUTTON_HOVER);
    ::SendMessage(arranger, WM_MOUSEMOVE, 0, MAKELPARAM(x - forward.vb_Width, y - forward.vb_Height));
    // The second move went one whole width to the left and one whole height up from the middle,
    // which is half a button beyond its edges.
    EXPECT_FALSE(forward.vb_Flags & VIEW_BUTTON_HOVER);
}

// One movie goes through four gestures in a row: dragging the object, a lasso beside it, a drag on
// the marker strip and a double click on a handle. Each step checks that the range, the object and
// the undo count changed only as far as that gesture allows.
TEST_F(ProjectView, TheMouseDragsAnObjectAndTheMarkerStripKeepsTheMarkers)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    TrackViewRect* first = ShowWholeMovie(movie);
    ASSERT_NE(first, nullptr);
    movie->pi_TimeUnit = 1; // samples: no frame grid
    movie->pi_RasterOn = 0;
    SetStartEndMarkers(movie, 1000, 2000);
    ArrangementBuilder samples(1, false);
    PlayListEntry* song = AddSong(movie, samples, 88200, 264600);
    // Gives the object a fade-in, so that it has a fade handle to double-click at the end of the
    // test.
    song->ple_StartOffset = 22050;
    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    // Injected input carries screen coordinates, while the strip is measured in the window's own.
    // The conversion is made at each call.
    const auto screen = [&](int x, int y) {
        POINT at{x, y};
        ::ClientToScreen(arranger, &at);
        return at;
    };
    // Unlike a sent message, an injected button also changes the key and cursor state and goes
    // through the queue, so the pump is needed for the window to see it.
    const auto press = [&](int x, int y, bool down) {
        const POINT at = screen(x, y);
        InjectMouseButton(MouseButton::Left, down, at.x, at.y);
        PumpPendingMessages();
    };
    // Moves first to the halfway point and then to the end, so the drag consists of more than one
    // mouse move. That gives the check for a single undo step its meaning.
    const auto drag = [&](int fromX, int toX, int y) {
        press(fromX, y, true);
        for (int x : {(fromX + toX) / 2, toX}) {
            const POINT at = screen(x, y);
            InjectMouseMove(at.x, at.y);
            PumpPendingMessages();
        }
        press(toX, y, false);
    };
    const int body = first->tv_Top + first->tv_Height * 2 / 3;
    // The press is at sample 132300, inside the object's 88200 to 264600, and the drag goes 40
    // pixels to the right.
    const int from = SampleToViewX(132300, *first, movie), to = from + 40;
    const int32_t undos = movie->pi_UndoPICount;
    // With a clock set by hand the test decides how far apart two presses are. One second is put
    // between separate gestures so that the second is not taken for a double click; the handle at
    // the end gets only 50 ms.
    UseManualUserClock(1000);
    drag(from, to, body);
    // The distance is the difference of two converted positions, not 40 times a factor, so it
    // includes the rounding of both pixels. The object keeps its length of 176400 samples, since
    // start and end move by the same amount.
    const int32_t moved = ViewXToSample(to, *first, movie) - ViewXToSample(from, *first, movie);
    ASSERT_GT(moved, 0);
    EXPECT_EQ(song->ple_StartZeit, 88200 + moved) << "the object follows the mouse";
    EXPECT_EQ(song->ple_EndZeit, 264600 + moved);
    EXPECT_EQ(movie->pi_UndoPICount, undos + 1) << "one undo step for the drag";
    EXPECT_EQ(movie->RangeInfo.ri_Right, 2000) << "the range stays where it was";

    // Off the object the press draws a lasso: the range stays, the object
    // outside it is deselected.
    const int empty = SampleToViewX(400000, *first, movie);
    AdvanceUserClock(1000);
    drag(empty, empty + 20, body);
    EXPECT_EQ(movie->RangeInfo.ri_Right, 2000);
    EXPECT_FALSE(song->ple_Flags & PLE_SELECTED);
    EXPECT_EQ(song->ple_StartZeit, 88200 + moved);

    // The marker strip above the first track moves the play cursor (pressed
    // on its bottom line, which the movie's title band leaves free).
    const int strip = first->tv_Top - 1;
    AdvanceUserClock(1000);
    drag(from, to, strip);
    // The cursor ends where the mouse was let go. The press was at the same x as the first drag,
    // over the object's column, yet the object does not move.
    EXPECT_EQ(GetStartMarkerPosition(movie), ViewXToSample(to, *first, movie));
    EXPECT_EQ(song->ple_StartZeit, 88200 + moved);

    // A double click on the fade-in handle takes the fade away, as one undo step.
    ObjectHandles handles{};
    SampleInfo* track = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList);
    // The handle rectangles are measured from the corner of the track strip, so tv_X and tv_Top
    // are added to reach window coordinates.
    ComputeObjectHandles(&handles, song, *first, track, movie);
    ASSERT_TRUE(handles.Has(HANDLE_FADE_IN));
    const RECT& fade = handles.rects[HANDLE_FADE_IN];
    const int fadeX = first->tv_X + (fade.left + fade.right) / 2, fadeY = first->tv_Top + (fade.top + fade.bottom) / 2;
    AdvanceUserClock(1000);
    press(fadeX, fadeY, true);
    press(fadeX, fadeY, false);
    // 50 ms after the first click the next press completes a double click. The full second before
    // the pair keeps its first press from pairing with the drag.
    AdvanceUserClock(50);
    press(fadeX, fadeY, true);
    press(fadeX, fadeY, false);
    EXPECT_EQ(song->ple_StartOffset, 0);
    // Two steps in all: the first drag and the removed fade. The lasso and the marker strip added
    // none.
    EXPECT_EQ(movie->pi_UndoPICount, undos + 2);
    EXPECT_EQ(song->ple_StartZeit, 88200 + moved) << "the click on the handle moved nothing";
    // The clock goes back to real time before the movie closes, so neither the closing nor a later
    // test runs on a clock that stands still.
    UseRealUserClock();
    Close(movie);
}

// Without a mouse mode the right button works the arranger: the press
// grabs the object under it until the button comes up.
TEST_F(ProjectView, TheRightButtonHoldsTheObjectUntilItComesUp)
{
    // Only the grab is tested, without any movement, so the object's start must be the same
    // afterwards.
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    TrackViewRect* first = ShowWholeMovie(movie);
    ASSERT_NE(first, nullptr);
    ArrangementBuilder samples(1, false);
    PlayListEntry* song = AddSong(movie, samples, 88200, 264600);
    // The mouse mode is one word for the whole program, so it is kept here and put back at the
    // end. A mode word of 0 means that no mouse mode is set.
    const uint32_t savedMode = GetMouseModeWord();
    SetMouseModeWord(0);
    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    // Sample 176400 is the middle of the object, which runs from 88200 to 264600.
    const LPARAM on = MAKELPARAM(SampleToViewX(176400, *first, movie), first->tv_Top + first->tv_Height * 2 / 3);
    ::SendMessage(arranger, WM_RBUTTONDOWN, MK_RBUTTON, on);
    EXPECT_EQ(GetGrabbedObject(), song);
    ::SendMessage(arranger, WM_RBUTTONUP, 0, on);
    EXPECT_EQ(GetGrabbedObject(), nullptr);
    EXPECT_EQ(song->ple_StartZeit, 88200);
    SetMouseModeWord(savedMode);
}

// The first playback of a machine without sound comes with a notice, here
// during an audition's press: the release lands while the notice is up, and
// the audition ends once the notice is answered.
TEST_F(ProjectView, AnAuditionWhoseReleaseTheSoundNoticeTookEndsWithTheNotice)
{
    const char* driver = getenv("SDL_AUDIODRIVER");
    // The value is copied because the pointer from getenv() may no longer be valid once setenv()
    // changes the variable. The pointer itself serves later only to tell whether the variable was
    // set at all.
    const std::string driverBefore = driver ? driver : "";
    // No audio driver has this name, so opening the sound output fails and the notice appears. The
    // variable must be set before the playback starts.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    TrackViewRect* first = ShowWholeMovie(movie);
    ASSERT_NE(first, nullptr);
    ArrangementBuilder samples(1, false);
    PlayListEntry* song = AddSong(movie, samples, 88200, 264600);
    // Ten seconds of stereo, two values per frame, all at the steady level 1000. The playback thus
    // has real sample data in memory to read.
    MemorySample sound(std::vector<int16_t>(2 * 441000, 1000), 2, 8192);
    // The song is pointed at the sample on the stack for the playback only. Its own sample is
    // remembered here and put back before `sound` goes out of scope.
    SampleInfo* own = song->ple_SI;
    song->ple_SI = &sound.info;
    SampleBase->sb_StudioBuffer = 1024;
    SampleBase->sb_PlayBufferNumber = 4;
    const int32_t playMode = movie->pi_PlayMode;
    const uint32_t savedMode = GetMouseModeWord();
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_PREVIEW));
    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    // The middle of the song, converted to the screen since the button is injected. The answers
    // below use the same point to let it go.
    POINT at{SampleToViewX(176400, *first, movie), first->tv_Top + first->tv_Height * 2 / 3};
    ::ClientToScreen(arranger, &at);
    // The notice's answers: the button comes up while it shows, then the
    // notice is closed with its button once its loop has taken the release.
    struct ReleaseThenClose : IRequesterAnswers {
        // One answer is asked for in each round of the notice. The first round injects the release
        // and presses no real button, which gives the notice's loop a round to take the release;
        // the next one ends the notice.
        POINT at;
        int rounds = 0;
        bool releasedFirst = false;
        std::optional<RequesterAction> NextAction(const CReqZQGUI&, int round) override
        {
            rounds = round + 1;
            if (round == 0)
                InjectMouseButton(MouseButton::Left, false, at.x, at.y);
            // The high bit of the key state is set while the button is down, so a value of 0 or
            // more means it is up. The field is written again in each round, and the value that
            // stays is from the last, after the loop has handled the release.
            releasedFirst = ::GetAsyncKeyState(VK_LBUTTON) >= 0;
            if (round == 0)
                return RequesterAction{RequesterAction::Kind::Button, 0}; // no button: a round for the release
            return std::nullopt;
        }
    } answers;
    answers.at = at;
    // The former answers are returned here and given back afterwards. They must be in place before
    // the sink is installed and the button pressed, because the notice comes up while the press is
    // being handled.
    IRequesterAnswers* before = SetRequesterAnswers(&answers);
    InstallRequesterUiSink(false);
    InjectMouseButton(MouseButton::Left, true, at.x, at.y);
    PumpPendingMessages();
    // All the cleaning up comes before the first assertion, because a failed ASSERT leaves the
    // function at once. Otherwise the sink, the mouse mode and the changed environment would stay
    // for the next test.
    RemoveRequesterUiSink();
    SetRequesterAnswers(before);
    SetMouseModeWord(savedMode);
    // Read before StopPlaying(), which would make the answer false whatever the audition did.
    const bool playing = IsPlaying(movie, 0);
    StopPlaying();
    // The play units are closed before the song gets its own sample back, so that none is left
    // using the sample on the stack.
    CloseAllPlayUnits();
    song->ple_SI = own;
    // A variable that was not set before is removed again and not left behind as an empty text.
    if (driver)
        setenv("SDL_AUDIODRIVER", driverBefore.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    ASSERT_GT(answers.rounds, 0) << "the notice came up during the press";
    EXPECT_TRUE(answers.releasedFirst);
    EXPECT_FALSE(playing) << "the audition ended with the notice";
    // The audition must leave no trace: the play mode is as before the press and both solo entries
    // of the mix state are empty again.
    EXPECT_EQ(movie->pi_PlayMode, playMode);
    ProjectMixState* mix = GetProjectMixState(movie);
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->soloObjects[0], nullptr);
    EXPECT_EQ(mix->soloObjects[1], nullptr);
}

// A right double click on the arranger is the model's to answer, only
// without a mouse mode (with one the right button opens the menus).
TEST_F(ProjectView, ARightDoubleClickWithoutAMouseModeGoesToTheModel)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(ShowWholeMovie(movie), nullptr);
    // Static because the hook captures nothing; cleared at once because the content would last
    // from one run of the test to the next.
    static std::vector<std::tuple<ProjektInfo*, int32_t, int32_t, uint32_t>> calls;
    calls.clear();
    GetModelServices().OnObjectRightDoubleClick = [](ProjektInfo* p, int32_t x, int32_t y, uint32_t flags) {
        calls.emplace_back(p, x, y, flags);
    };
    const uint32_t savedMode = GetMouseModeWord();
    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    // With the mode word 0x2 the double click must not reach the hook. The same message is sent
    // again with no mode set, so the mode makes the difference.
    SetMouseModeWord(0x2);
    ::SendMessage(arranger, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(120, 70));
    EXPECT_TRUE(calls.empty()) << "the object mode";
    SetMouseModeWord(0);
    ::SendMessage(arranger, WM_RBUTTONDBLCLK, MK_RBUTTON | MK_SHIFT, MAKELPARAM(120, 70));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<0>(calls[0]), movie);
    EXPECT_EQ(std::get<1>(calls[0]), 120);
    EXPECT_EQ(std::get<2>(calls[0]), 70);
    // The key flags arrive as the message had them, with Shift included, and the position is in
    // the window's own coordinates.
    EXPECT_EQ(std::get<3>(calls[0]), UINT(MK_RBUTTON | MK_SHIFT));
    SetMouseModeWord(savedMode);
    GetModelServices().OnObjectRightDoubleClick = nullptr;
}

// Joins the editing with the mouse to the sound: points are set on the volume curve through the
// window, then the same range is rendered and measured. The object begins at 44100 and not at 0,
// so a mix-up of object time and movie time would show.
TEST_F(ProjectView, TheMouseSetsVolumePointsThatTheMixdownFollows)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    TrackViewRect* first = ShowWholeMovie(movie);
    ASSERT_NE(first, nullptr);
    movie->pi_TimeUnit = 1;
    movie->pi_RasterOn = 0;
    // A 441 Hz tone at a steady level on [44100, 264600).
    const int32_t start = 44100, end = 264600;
    // Two channels for 220500 frames, 441000 values in all.
    std::vector<int16_t> values(2 * static_cast<size_t>(end - start));
    // i / 2 is a whole-number division, so both values of a frame get the same phase and the
    // channels are equal. A tone of 441 Hz at 44100 samples a second repeats every 100 frames, so
    // each measured range holds whole periods.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int16_t>(std::lround(20000 * std::sin(2 * M_PI * 441.0 * double(i / 2) / 44100)));
    MemorySample tone(std::move(values), 2, 65536);
    PlayListEntry* song = CreatePlayListEntry(__FILE__, __LINE__);
    song->ple_SI = &tone.info;
    LockSample(song->ple_SI);
    song->ple_StartZeit = start;
    song->ple_EndZeit = song->ple_TempEndZeit = end;
    song->ple_EndSample = song->ple_OrigEndSample = end - start;
    song->ple_Volume = 0xFFFF;
    SampleInfo* track = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList);
    InsertObjectSorted(song, track, true);
    // Gives the root mean square over both channels, rendered in blocks of 4410 frames. A range
    // that renders nothing gives 0 and no division by zero. The callback returns true to go on
    // with the next block.
    const auto level = [movie](int32_t from, int32_t length) {
        double sum = 0;
        int32_t count = 0;
        EXPECT_TRUE(RenderProjectRange(movie, from, length, 4410, [&](const int16_t* frames, int32_t n) {
            for (int32_t i = 0; i < 2 * n; ++i)
                sum += double(frames[i]) * frames[i];
            count += 2 * n;
            return true;
        }));
        return count ? std::sqrt(sum / count) : 0.0;
    };
    // The reference is measured from 66150 to 88200, inside the object and well before the first
    // point at 132300. An unchanged sine of height 20000 would give about 14142.
    const double full = level(66150, 22050);
    ASSERT_GT(full, 5000);

    // The song is selected before the command is sent, which then makes its volume curve the
    // edited one. The curve starts without points.
    song->ple_Flags |= PLE_SELECTED;
    static_cast<CTev4View*>(movie->pi_View)->SendMessage(WM_COMMAND, 33439, 0);
    RubberCurve* curve = GetEditedCurve(song);
    ASSERT_NE(curve, nullptr) << "the volume curve is shown for editing";
    ASSERT_EQ(curve->rb_EffectId, RFX_VOLUME);
    EXPECT_EQ(curve->rb_PointCount, 0);

    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    const auto press = [&](int x, int y, bool down) {
        POINT at{x, y};
        ::ClientToScreen(arranger, &at);
        InjectMouseButton(MouseButton::Left, down, at.x, at.y);
        PumpPendingMessages();
    };
    const auto moveTo = [&](int x, int y) {
        POINT at{x, y};
        ::ClientToScreen(arranger, &at);
        InjectMouseMove(at.x, at.y);
        PumpPendingMessages();
    };
    // A full second before the pair and 50 ms between its clicks. Without the long pause the first
    // click could pair up with the one made just before at the other point.
    const auto doubleClick = [&](int x, int y) {
        AdvanceUserClock(1000);
        press(x, y, true);
        press(x, y, false);
        AdvanceUserClock(50);
        press(x, y, true);
        press(x, y, false);
    };
    // Turns a curve value into a height in the window through the code's own conversion, so the
    // test need not know how the curve is scaled.
    const auto yOf = [&](int32_t value) { return CurveValueToY(movie, track, first, song, curve, value); };
    const int32_t neutral = GetEffectDefaultValue(RFX_VOLUME, 0);
    // The points go to about three and four seconds of the movie, both inside the object, which
    // ends at 264600.
    const int xA = SampleToViewX(132300, *first, movie), xB = SampleToViewX(176400, *first, movie);
    const int32_t undos = movie->pi_UndoPICount;
    UseManualUserClock(1000);
    doubleClick(xA, yOf(neutral));
    // Clicked one pixel below the line on purpose. The point still has to take the exact value of
    // the line, which the check of b->rp_Value shows.
    doubleClick(xB, yOf(neutral) + 1);
    ASSERT_EQ(curve->rb_PointCount, 2) << "a point at each double click on the line";
    // The list is in order of position, so the first point is the one at xA. Both pointers are
    // used again after the drag, to show that it moved the existing point and made no new one.
    RubberPoint* a = FirstPoint(curve);
    RubberPoint* b = NextPoint(a);
    // Compared with the position of the clicked pixel and not with 132300, because a pixel covers
    // many samples and the point lies where the pixel does.
    EXPECT_EQ(GetPointArrangementPos(song, a, 1.0), ViewXToSample(xA, *first, movie));
    EXPECT_EQ(GetPointArrangementPos(song, b, 1.0), ViewXToSample(xB, *first, movie));
    EXPECT_EQ(a->rp_Value, neutral);
    EXPECT_EQ(b->rp_Value, neutral);
    EXPECT_EQ(movie->pi_UndoPICount, undos + 2);
    EXPECT_EQ(song->ple_StartZeit, start) << "the clicks moved nothing";
    EXPECT_NEAR(level(66150, 22050), full, 1.0) << "points on the line keep the sound";

    // The second point dragged to the bottom of the object: silence after it.
    AdvanceUserClock(1000);
    press(xB, yOf(neutral), true);
    moveTo(xB, yOf(0));
    // The mouse goes a few pixels below the lowest value of the curve. The point only has to come
    // close to the minimum, within 5000, since the exact value depends on the pixel.
    moveTo(xB, yOf(curve->rb_Minimum) + 3);
    press(xB, yOf(curve->rb_Minimum) + 3, false);
    UseRealUserClock();
    EXPECT_EQ(curve->rb_PointCount, 2);
    EXPECT_EQ(GetPointArrangementPos(song, b, 1.0), ViewXToSample(xB, *first, movie)) << "pressed and let go at one x";
    EXPECT_LT(b->rp_Value, curve->rb_Minimum + 5000);
    EXPECT_EQ(movie->pi_UndoPICount, undos + 3) << "one undo step for the drag";
    EXPECT_EQ(song->ple_StartZeit, start);
    EXPECT_NEAR(level(66150, 22050), full, 1.0) << "before the first point";
    // From 198450 to 242550: after the second point at 176400 and before the end of the object at
    // 264600. Silence from beyond the object would prove nothing.
    EXPECT_LT(level(198450, 44100), full * 0.2) << "after the second point";
    // From 143325 to 165375, the middle half of the stretch between the points: 11025 samples are
    // left out at either end. The level there must lie between the full sound and the silence, so
    // the curve falls gradually and does not jump.
    const double ramp = level(143325, 22050);
    EXPECT_LT(ramp, full * 0.8);
    EXPECT_GT(ramp, full * 0.2);
    // The song points at the tone on the stack, so the movie is closed while the tone still
    // exists.
    Close(movie);
}

// The keys go to the view as window messages, with a repeat count of 1. Insert is tried first to
// show that the handler looks at which key it is.
TEST_F(ProjectView, TheDeleteKeyDeletesTheSelectedObjects)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    ShowWholeMovie(movie);
    ArrangementBuilder samples(1, false);
    PlayListEntry* chosen = AddSong(movie, samples, 0, 44100);
    PlayListEntry* kept = AddSong(movie, samples, 88200, 132300);
    chosen->ple_Flags |= PLE_SELECTED;
    auto* view = static_cast<CTev4View*>(movie->pi_View);
    // Collects the objects of the first track in their order. It is called again after each key,
    // so it reads the list afresh and keeps nothing.
    const auto left = [movie] {
        std::vector<PlayListEntry*> objects;
        for (PlayListEntry* object : ObjectsOf(FirstEntry<SampleInfo>(&movie->pi_SampleInfoList)))
            objects.push_back(object);
        return objects;
    };
    view->SendMessage(WM_KEYDOWN, VK_INSERT, 1);
    EXPECT_EQ(left().size(), 2u) << "only Delete deletes";
    view->SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(left(), std::vector<PlayListEntry*>{kept});
}

TEST_F(ProjectView, TheRangeKeysSeeTheKeysOfTheViewsWindowsFirstAndKeepThoseTheyTake)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    static std::vector<std::pair<unsigned, ProjektInfo*>> asked;
    asked.clear();
    // Takes the 4 of the number pad and declines all others, while writing down whatever it is
    // asked. The two keys below therefore show both outcomes.
    GetMusicServices().HandleSmartPreviewRangeKey = [](unsigned key, ProjektInfo* project) {
        asked.emplace_back(key, project);
        return key == VK_NUMPAD0 + 4;
    };
    auto* view = static_cast<CTev4View*>(movie->pi_View);
    // The message is addressed to the arranger window and offered to the view's
    // PreTranslateMessage(), as happens to a key while one of the view's windows has the focus.
    // The result tells whether the key was used up.
    const auto keyDown = [&](UINT key) {
        MSG msg{};
        msg.hwnd = FindRegisteredWindow(0)->GetHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        msg.lParam = 1;
        return view->PreTranslateMessage(&msg);
    };
    EXPECT_TRUE(keyDown(VK_NUMPAD0 + 4));
    EXPECT_FALSE(keyDown(VK_NUMPAD0 + 5)); // not taken: it goes on to the window
    GetMusicServices().HandleSmartPreviewRangeKey = nullptr;
    EXPECT_EQ(asked,
              (std::vector<std::pair<unsigned, ProjektInfo*>>{{VK_NUMPAD0 + 4u, movie}, {VK_NUMPAD0 + 5u, movie}}));
    Close(movie);
}

// While the TV recorder's window is open its bars see the view's messages
// first; a message a bar uses goes no further.
TEST_F(ProjectView, TheRecordersBarsSeeTheViewsMessagesFirst)
{
    // Follows one key through the order of listeners: the recorder's bar first, then the range
    // keys. The two counters show how far a key got.
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    static HWND recorder = nullptr;
    static std::vector<std::pair<UINT, WPARAM>> offered;
    static int rangeKeys = 0;
    offered.clear();
    rangeKeys = 0;
    TvRecorderServices& services = GetTvRecorderServices();
    // The hook reads the static at each call, so the test can open and close the recorder window
    // simply by changing it.
    services.GetRecorderWindow = [] { return recorder; };
    services.ForwardBarKey = [](UINT message, WPARAM key) {
        offered.emplace_back(message, key);
        return key == VK_SPACE;
    };
    // The comma counts the call and then returns false, so the key is never held back at this
    // stage.
    GetMusicServices().HandleSmartPreviewRangeKey = [](unsigned, ProjektInfo*) { return ++rangeKeys, false; };
    auto* view = static_cast<CTev4View*>(movie->pi_View);
    const auto keyDown = [&](UINT key) {
        MSG msg{};
        msg.hwnd = FindRegisteredWindow(0)->GetHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        msg.lParam = 1;
        return view->PreTranslateMessage(&msg);
    };
    keyDown(VK_SPACE);
    EXPECT_TRUE(offered.empty()) << "no recorder window, no bar";
    EXPECT_EQ(rangeKeys, 1);
    // Whether the recorder is open is judged by its window handle. The handle of the movie's own
    // frame serves, since it is a window that exists.
    recorder = FrameOf(movie)->GetSafeHwnd();
    EXPECT_TRUE(keyDown(VK_SPACE));
    EXPECT_EQ(rangeKeys, 1) << "the bar used it";
    // The bar does not use this key, so it must pass to the range keys as well and raise their
    // count to 2.
    keyDown(VK_NUMPAD0 + 5);
    EXPECT_EQ(rangeKeys, 2) << "a key the bar left goes on to the view";
    // The first space is missing from the list because no recorder window was there when it was
    // pressed.
    EXPECT_EQ(offered, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, WPARAM{VK_SPACE}},
                                                             {WM_KEYDOWN, WPARAM{VK_NUMPAD0 + 5}}}));
    recorder = nullptr;
    services.GetRecorderWindow = nullptr;
    services.ForwardBarKey = nullptr;
    GetMusicServices().HandleSmartPreviewRangeKey = nullptr;
    Close(movie);
}

// Two limits are tested right at their edges with a clock set by hand. The press is at (100, 60)
// at time 1000; a click stays pending at 150 ms and is over at 200 ms.
TEST_F(ProjectView, APressIsAClickWithin200MsAnd30Pixels)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    auto* view = static_cast<CTev4View*>(movie->pi_View);
    ASSERT_NE(view, nullptr);
    UseManualUserClock(1000);
    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    ::SendMessage(arranger, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 60));
    EXPECT_TRUE(view->IsClickPending());
    AdvanceUserClock(150);
    ::SendMessage(arranger, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 90));
    EXPECT_TRUE(view->IsClickPending());
    // The mouse is 30 pixels off in both directions, about 42 in a straight line. It still counts
    // as near, so each axis is measured by itself and 30 is inside the limit.
    EXPECT_FALSE(view->HasMovedFar()) << "30 pixels are still near";
    ::SendMessage(arranger, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(131, 60));
    // 31 pixels in one direction alone are enough to count as far.
    EXPECT_TRUE(view->HasMovedFar());
    AdvanceUserClock(50);
    ::SendMessage(arranger, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 60));
    EXPECT_FALSE(view->IsClickPending()) << "200 ms have passed";
    ::SendMessage(arranger, WM_LBUTTONUP, 0, MAKELPARAM(100, 60));
    UseRealUserClock();
}

// A tip control that keeps what it was asked to show.
struct RecordingTip : IZQMenuToolTip {
    // Nothing to do: these calls of the interface play no part in what the tests check.
    void TrackMouse() override {}
    void Activate() override {}
    // Putting a tip away is counted apart from hiding it, so the test of the mode commands can ask
    // for both. True reports that a tip was there to be put away.
    bool Deactivate() override
    {
        ++deactivated;
        return true;
    }
    void HideAndSuspend() override { ++hidden; }
    // The text is copied, so it can be compared later whatever becomes of the caller's buffer. All
    // texts are kept, while `at` holds only the rectangle of the last call.
    void ShowToolText(const char* text, DWORD, const RECT& screen) override
    {
        texts.push_back(text);
        at = screen;
    }
    std::vector<std::string> texts;
    RECT at{};
    int hidden = 0;
    int deactivated = 0;
};

// Uses a clock set by hand to catch the delay from both sides: nothing at 990 ms, one tip at 1010
// ms. The second half repeats the rest of the mouse with a tag that means unknown.
TEST_F(ProjectView, TheObjectTipShowsAfterASecondAndNotForUnknownArtists)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    TrackViewRect* first = ShowWholeMovie(movie);
    ASSERT_NE(first, nullptr);
    ArrangementBuilder samples(1, false);
    PlayListEntry* song = AddSong(movie, samples, 0, 441000);
    // The numbers 0, 1 and 2 choose album, artist and title, as the lines of the tip below show.
    // The last argument is the length of the text without its terminator.
    SetObjectTextNote(song, 0, "Album", 5);
    SetObjectTextNote(song, 1, "Artista A", 9);
    SetObjectTextNote(song, 2, "Canzone", 7);
    RecordingTip tip;
    // pi_ToolTip is an untyped pointer that is read back as IZQMenuToolTip*. The cast to that base
    // before storing keeps the address right even where base and derived object do not begin at
    // the same place.
    movie->pi_ToolTip = static_cast<IZQMenuToolTip*>(&tip);
    UseManualUserClock(1000);
    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    const int y = first->tv_Top + first->tv_Height / 2;
    ::SendMessage(arranger, WM_MOUSEMOVE, 0, MAKELPARAM(200, y));
    ::SendMessage(arranger, WM_MOUSEMOVE, 0, MAKELPARAM(205, y));
    AdvanceUserClock(990);
    PumpPendingMessages();
    EXPECT_TRUE(tip.texts.empty()) << "not before the second is over";
    AdvanceUserClock(20);
    PumpPendingMessages();
    ASSERT_EQ(tip.texts.size(), 1u);
    // rfind() with position 0 looks at the very beginning only, so this checks how the text
    // starts. What follows the bracket is left open.
    EXPECT_EQ(tip.texts[0].rfind("Canzone (", 0), 0u) << tip.texts[0];
    EXPECT_NE(tip.texts[0].find("Artista: Artista A\nAlbum: Album"), std::string::npos) << tip.texts[0];
    // It stands at the song's left edge on the bottom of its track.
    TrackViewRect rect{};
    ASSERT_TRUE(GetObjectViewRect(&rect, *first, song, FirstEntry<SampleInfo>(&movie->pi_SampleInfoList), movie,
                                  TV_LEVEL_OBJECT, TV_ORIGIN_VIEW, 0));
    POINT anchor{rect.tv_X, first->tv_Top + first->tv_Height};
    // The tip is placed in screen coordinates, so the corner of the song has to be converted. The
    // tip lies 2 pixels left of it and 18 above it.
    static_cast<CTev4View*>(movie->pi_View)->ClientToScreen(&anchor);
    EXPECT_EQ(tip.at.left, anchor.x - 2);
    EXPECT_EQ(tip.at.top, anchor.y - 18);

    // Unknown tags give no tip.
    SetObjectTextNote(song, 1, "sconosciuto", 11);
    ::SendMessage(arranger, WM_MOUSEMOVE, 0, MAKELPARAM(260, y));
    ::SendMessage(arranger, WM_MOUSEMOVE, 0, MAKELPARAM(270, y));
    AdvanceUserClock(3000);
    PumpPendingMessages();
    // The count is still 1 after three seconds, three times the delay, so the tip is left out and
    // not merely late.
    EXPECT_EQ(tip.texts.size(), 1u);
    UseRealUserClock();
    // The movie lets go of the recording tip before it closes, since that object lives on the
    // stack and must not be touched or deleted by the view.
    movie->pi_ToolTip = nullptr;
    Close(movie);
}

// The tip over an object names the slide part lit under the mouse, or asks
// for the recording of a template slot that still awaits it.
TEST_F(ProjectView, TheObjectTipNamesTheLitPartOrAsksForTheAwaitedRecording)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    TrackViewRect* first = ShowWholeMovie(movie);
    ASSERT_NE(first, nullptr);
    ArrangementBuilder samples(1, false);
    PlayListEntry* song = AddSong(movie, samples, 0, 441000);
    // The flags belong to the sample and not to the object. They are kept so each case can add its
    // own to the same starting value.
    const uint32_t sourceFlags = song->ple_SI->si_MediaFlags;
    RecordingTip tip;
    movie->pi_ToolTip = static_cast<IZQMenuToolTip*>(&tip);
    UseManualUserClock(1000);
    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    const int y = first->tv_Top + first->tv_Height / 2;
    int x = 200;
    // Each call moves the pointer 20 pixels further along the song, so it is a real movement, and
    // then waits just over a second. No tip gives an empty text, which the table can compare
    // directly.
    const auto tipAfterRest = [&] {
        tip.texts.clear();
        x += 20;
        ::SendMessage(arranger, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        ::SendMessage(arranger, WM_MOUSEMOVE, 0, MAKELPARAM(x + 5, y));
        AdvanceUserClock(1010);
        PumpPendingMessages();
        return tip.texts.empty() ? std::string() : tip.texts.back();
    };
    EXPECT_EQ(tipAfterRest(), "") << "a song without tags";

    const struct {
        int32_t part;
        uint32_t source; // added to the song's source flags
        int32_t slot;    // -1 for no template slot
        const char* text;
    } cases[] = {
        {SLIDE_PART_NONE, 0, 0, "Si prega inserire qui la registrazione."},
        {SLIDE_PART_NONE, 0, PLACE_HOLDER_FILLED, ""},
        {SLIDE_PART_EFFECTS, 0, -1, "Effetti"},
        {SLIDE_PART_AUDIO, MF_VIDEO, -1, "Volume"},
        {SLIDE_PART_AUDIO, 0, -1, "Rotazione immagine 90°"},
        {SLIDE_PART_TITLE, 0, 0, "Titel Editor"},
        {SLIDE_PART_TIME, MF_PICTURE, -1, "Adatta lunghezza oggetto"},
        {SLIDE_PART_ROTATE, 0, -1, ""},
    };
    // The lit part goes before the template slot: with the title part lit and slot 0 set, the tip
    // names the title editor and does not ask for a recording. The audio part's text depends on
    // the source, being the volume for a video and the rotation otherwise.
    for (const auto& c : cases) {
        song->ple_MouseOverPart = c.part;
        song->ple_SI->si_MediaFlags = sourceFlags | c.source;
        if (c.slot >= 0) {
            // The record is made once and then kept by the song. The later cases without a slot
            // mark it as filled instead of removing it, which by the second case of the table
            // gives no request.
            if (!song->ple_PlaceHolder)
                song->ple_PlaceHolder = NewPlaceHolderRecord();
            song->ple_PlaceHolder->ph_Word = c.slot;
        } else if (song->ple_PlaceHolder) {
            song->ple_PlaceHolder->ph_Word = PLACE_HOLDER_FILLED;
        }
        EXPECT_EQ(tipAfterRest(), c.text) << c.part << " " << c.slot;
    }
    // The lit part and the source flags are put back, so the sample is as the builder made it when
    // the movie closes.
    song->ple_MouseOverPart = SLIDE_PART_NONE;
    song->ple_SI->si_MediaFlags = sourceFlags;
    UseRealUserClock();
    movie->pi_ToolTip = nullptr;
    Close(movie);
}

// The pointer on a selected video's transition button: the button's tip
// names it, over the button's rectangle.
TEST_F(ProjectView, TheTransitionButtonShowsItsTip)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    TrackViewRect* first = ShowWholeMovie(movie);
    ASSERT_NE(first, nullptr);
    // Two pictures in one colour, 24 and 12 pixels square, given to the transition buttons in
    // place of a skin's. The table holds pointers to them, so it is emptied before they go out of
    // scope.
    Picture24 large{24, 24, [](int, int) { return RGB(250, 120, 10); }};
    Picture24 small{12, 12, [](int, int) { return RGB(250, 120, 10); }};
    GetTransitionPictures().arrangerDefault = &large.dib;
    GetTransitionPictures().arrangerSmall = &small.dib;
    ArrangementBuilder samples(1, false);
    PlayListEntry* clip = AddSong(movie, samples, 0, 441000);
    // AddSong() made a sound object and locked its sample. To turn it into a video the old sample
    // is unlocked, the new one set and locked, so that each lock has its counterpart.
    UnLockSample(clip->ple_SI);
    clip->ple_SI = samples.SampleOf(MF_VIDEO);
    LockSample(clip->ple_SI);
    clip->ple_Flags |= PLE_SELECTED;
    SampleInfo* track = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList);
    ObjectHandles h{};
    ComputeObjectHandles(&h, clip, *first, track, movie);
    ASSERT_TRUE(h.Has(HANDLE_TRANSITION_LEFT));
    // The handle is measured from the track strip: adding the strip's corner gives window
    // coordinates, and ClientToScreen() then gives the screen rectangle that the tip has to
    // report.
    RECT button = h.rects[HANDLE_TRANSITION_LEFT];
    OffsetRect(&button, first->tv_X, first->tv_Top);
    auto* view = static_cast<CTev4View*>(movie->pi_View);
    view->ClientToScreen(&button);
    RecordingTip tip;
    movie->pi_ToolTip = static_cast<IZQMenuToolTip*>(&tip);
    ::SetCursorPos(button.left + 2, button.top + 2);
    // WM_SETCURSOR carries the window and the hit code but no position, so the cursor is placed
    // before the message is sent.
    view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->GetSafeHwnd()), HTCLIENT);
    ASSERT_FALSE(tip.texts.empty());
    EXPECT_EQ(tip.texts.back(), "Transizione");
    EXPECT_TRUE(EqualRect(&tip.at, &button));
    // Beside the button no tip.
    tip.texts.clear();
    ::SetCursorPos(button.right + 40, button.top - 10);
    view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->GetSafeHwnd()), HTCLIENT);
    // 40 pixels to the right of the button and 10 above it, where the same message must bring no
    // tip. The list was cleared first, so a single new entry would show.
    EXPECT_TRUE(tip.texts.empty());
    movie->pi_ToolTip = nullptr;
    GetTransitionPictures() = TransitionPictures{};
    Close(movie);
}

// A press in the view, and the view's message for it, put away the tip of
// the mixer console's project, where the storyboard's part tips show.
TEST_F(ProjectView, APressPutsAwayTheMixerProjectsTip)
{
    // The press goes to the first movie while the tip belongs to the second, which the hook names
    // as the mixer's. The tip put away is thus found through the mixer and not through the pressed
    // view.
    ProjektInfo* movie = NewMovie();
    ProjektInfo* other = NewMovie();
    ASSERT_TRUE(movie && other);
    ShowWholeMovie(movie);
    static ProjektInfo* mixer = nullptr;
    mixer = other;
    GetMixerServices().GetMixerProject = [] { return mixer; };
    // The real tip of the other movie is kept and given back before the closing, because its view
    // deletes the tip it made.
    void* own = other->pi_ToolTip;
    RecordingTip tip;
    other->pi_ToolTip = static_cast<IZQMenuToolTip*>(&tip);
    auto* view = static_cast<CTev4View*>(movie->pi_View);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 60));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 60));
    // One call for press and release together, so the release hides nothing more. The message 1186
    // then adds the second.
    EXPECT_EQ(tip.hidden, 1);
    view->SendMessage(1186);
    EXPECT_EQ(tip.hidden, 2);
    GetMixerServices().GetMixerProject = nullptr;
    other->pi_ToolTip = own;
    Close(other);
    Close(movie);
}

// In a layout whose first option is set, a mouse move over a movie's view
// brings that movie's window to the front; in others it does not.
TEST_F(ProjectView, AMouseMoveBringsItsMoviesWindowToTheFrontInALayoutThatSaysSo)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    ProjektInfo* other = NewMovie();
    ASSERT_NE(other, nullptr);
    // The movie made last is the current one, so the view that gets the mouse move is the one
    // behind it.
    ASSERT_EQ(GetMainFrameServices().GetCurrentProject(), other);
    static uint32_t options = 0;
    // 0x2 has bit 0 clear, 0x3 has it set, and bit 1 is the same in both. Only bit 0 can therefore
    // be what brings the window to the front.
    options = 0x2;
    const auto kept = GetMainFrameServices().GetCurrentLayoutOptions;
    GetMainFrameServices().GetCurrentLayoutOptions = [] { return options; };
    auto* view = static_cast<CTev4View*>(movie->pi_View);
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 60));
    EXPECT_EQ(GetMainFrameServices().GetCurrentProject(), other);
    options = 0x3;
    // One pixel further than the first move, so the position differs from the one before.
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(101, 60));
    EXPECT_EQ(GetMainFrameServices().GetCurrentProject(), movie);
    GetMainFrameServices().GetCurrentLayoutOptions = kept;
    Close(other);
    Close(movie);
}

TEST_F(ProjectView, EachViewGivesItsMovieAToolTipThatGoesWithTheView)
{
    ProjektInfo* first = NewMovie();
    ProjektInfo* second = NewMovie();
    ASSERT_TRUE(first && second);
    // The untyped pointer goes back through the interface type it was stored as, and only then to
    // the class. A direct cast to CZQ_ToolTip* could give a wrong address.
    auto* tip = static_cast<CZQ_ToolTip*>(static_cast<IZQMenuToolTip*>(first->pi_ToolTip));
    ASSERT_NE(tip, nullptr) << "the first layout of the tracks makes it";
    EXPECT_NE(second->pi_ToolTip, first->pi_ToolTip);
    ASSERT_TRUE(::IsWindow(tip->GetSafeHwnd()));
    EXPECT_FALSE(tip->GetState() & TTF_VISIBLE);
    // The handle is kept because the tip object is gone after the movie closes, and only
    // ::IsWindow() can then tell that its window went too.
    const HWND window = tip->GetSafeHwnd();
    ShowWholeMovie(first); // a new layout keeps the tip
    EXPECT_EQ(static_cast<CZQ_ToolTip*>(static_cast<IZQMenuToolTip*>(first->pi_ToolTip)), tip);
    Close(first);
    EXPECT_FALSE(::IsWindow(window));
    Close(second);
}

TEST_F(ProjectView, ARemovedToolTipIsDeletedByItsViewAndALentOneOnlyForgotten)
{
    // Two owners are compared. The tip made by the view is deleted when removed, window included,
    // while a tip put there by someone else is only hidden and its pointer cleared.
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    auto* tip = static_cast<CZQ_ToolTip*>(static_cast<IZQMenuToolTip*>(movie->pi_ToolTip));
    ASSERT_NE(tip, nullptr);
    const HWND window = tip->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(window));
    GetViewServices().RemoveViewToolTip(movie); // how the audio cleaning asks for it
    EXPECT_EQ(movie->pi_ToolTip, nullptr);
    EXPECT_FALSE(::IsWindow(window)) << "the view deleted its tip";
    // A new layout makes a tip where there is none, so removing it does not leave the movie
    // without one for good.
    ShowWholeMovie(movie);
    ASSERT_NE(movie->pi_ToolTip, nullptr) << "the next layout makes a new one";
    EXPECT_TRUE(::IsWindow(static_cast<CZQ_ToolTip*>(static_cast<IZQMenuToolTip*>(movie->pi_ToolTip))->GetSafeHwnd()));

    // A tip the view did not make is hidden and forgotten, not deleted.
    void* own = movie->pi_ToolTip;
    RecordingTip lent;
    movie->pi_ToolTip = static_cast<IZQMenuToolTip*>(&lent);
    RemoveViewToolTip(movie);
    EXPECT_EQ(lent.hidden, 1);
    EXPECT_EQ(movie->pi_ToolTip, nullptr);
    // The view's own tip is given back so that the closing view finds and deletes it, and not the
    // lent one on the stack.
    movie->pi_ToolTip = own;
    Close(movie);
}

namespace {

// The state of the command's item in any level of the menu; -1 when absent.
int ItemState(HMENU menu, UINT id)
{
    // Searches depth first and returns the first item with the id. An entry that opens a sub-menu
    // has no command id of its own, so it is entered instead of compared. For an invalid menu the
    // count is -1, the loop does not run and the result is -1.
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            // Only an answer of 0 or more ends the search. 0 is a valid state, an item neither
            // ticked nor greyed, so it must not be mistaken for "not found" in that branch.
            if (const int state = ItemState(sub, id); state >= 0)
                return state;
        } else if (::GetMenuItemID(menu, i) == id) {
            return static_cast<int>(::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION));
        }
    }
    return -1;
}

} // namespace

// The document's rules decide the object menu's checks and greys, down in
// its sub-menus too: the fades item of a selected song with a fade is
// ticked, the picture switches of the sub-menus are greyed for a song.
TEST_F(ProjectView, AnObjectsMenuShowsTheStatesTheDocumentsRulesGive)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    ShowWholeMovie(movie);
    ArrangementBuilder samples(1, false);
    PlayListEntry* song = AddSong(movie, samples, 0, 441000);
    // Selected, current and with a fade-in of 4410 samples: the first two let the rules look at
    // this song, the fade gives the item its tick.
    song->ple_Flags |= PLE_SELECTED;
    song->ple_Flags3 |= PLE3_CURRENT;
    song->ple_StartOffset = 4410;
    ASSERT_EQ(GetMainFrameServices().GetCurrentProject(), movie);
    JX_Menu menu;
    ASSERT_TRUE(BuildObjectContextMenu(menu, 781, song));
    const int fades = ItemState(menu.GetSafeHmenu(), 33284);
    ASSERT_GE(fades, 0);
    EXPECT_TRUE(fades & MF_CHECKED);
    EXPECT_FALSE(fades & MF_GRAYED);
    const int antiFlicker = ItemState(menu.GetSafeHmenu(), 36868);
    ASSERT_GE(antiFlicker, 0) << "in the sub-menu of the picture optimisation";
    EXPECT_TRUE(antiFlicker & MF_GRAYED) << "a song is no picture";

    // The states are set while a menu is built, so a second menu is needed to see the effect of
    // the song no longer being selected.
    song->ple_Flags &= ~PLE_SELECTED;
    JX_Menu unselected;
    ASSERT_TRUE(BuildObjectContextMenu(unselected, 781, song));
    const int off = ItemState(unselected.GetSafeHmenu(), 33284);
    // A missing item would give -1, which has all bits set; the grey check would pass, but the
    // next line, which wants no tick, would fail. An absent item is therefore noticed here too.
    EXPECT_TRUE(off & MF_GRAYED);
    EXPECT_FALSE(off & MF_CHECKED);

    // A right click on the selected song opens its menu and marks it and
    // the song before it for their redraw.
    PlayListEntry* later = AddSong(movie, samples, 441000, 882000);
    // The mark of the current object moves from the song to the later one, and both redraw flags
    // are cleared. Any flag set afterwards must come from the right click.
    song->ple_Flags3 &= ~PLE3_CURRENT;
    later->ple_Flags |= PLE_SELECTED;
    later->ple_Flags3 |= PLE3_CURRENT;
    song->ple_Flags &= ~PLE_REDRAW;
    later->ple_Flags &= ~PLE_REDRAW;
    tev::test::OpenPopupMenu shown;
    UINT opened = 0;
    // The menu runs its own loop until it is closed, so the click is made inside Open(), which
    // watches the menu and records its commands.
    shown.Open([&] { opened = OnObjectRightClick(CTev4View::OfProject(movie), 5, 5, movie); });
    EXPECT_EQ(opened, 1013u);
    EXPECT_FALSE(shown.commands.empty());
    EXPECT_TRUE(later->ple_Flags & PLE_REDRAW);
    EXPECT_TRUE(song->ple_Flags & PLE_REDRAW) << "the one before it";
    Close(movie);
}

// A press of either button ends a running title preview; in the storyboard
// a left press redraws every track.
TEST_F(ProjectView, APressStopsTheTitlePreviewAndRedrawsTheStoryboard)
{
    // The presses are aimed at a point far under the tracks, so no object, handle or marker takes
    // part and only what any press does is seen.
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    ShowWholeMovie(movie);
    static int stopped = 0;
    stopped = 0;
    GetTitleServices().StopTitlePreview = [] { ++stopped; };
    HWND view = CTev4View::OfProject(movie)->GetSafeHwnd();
    const LPARAM below = MAKELPARAM(300, 2000); // under every track
    movie->pi_FullRedraw = 0;
    ::SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, below);
    ::SendMessage(view, WM_LBUTTONUP, 0, below);
    // One stop for a whole click: the press ends the preview and the release does not do it again.
    // The right button then adds its own.
    EXPECT_EQ(stopped, 1);
    ::SendMessage(view, WM_RBUTTONDOWN, MK_RBUTTON, below);
    ::SendMessage(view, WM_RBUTTONUP, 0, below);
    EXPECT_EQ(stopped, 2);
    EXPECT_FALSE(movie->pi_FullRedraw) << "outside the storyboard";

    // A right press brings its movie's window to the front.
    ProjektInfo* other = NewMovie();
    ASSERT_NE(other, nullptr);
    // The new movie is the current one now, so the right press on the older view has something to
    // change.
    ASSERT_EQ(GetMainFrameServices().GetCurrentProject(), other);
    ::SendMessage(view, WM_RBUTTONDOWN, MK_RBUTTON, below);
    // The view holds the mouse between press and release, so the release reaches it even if the
    // pointer has left.
    EXPECT_EQ(::GetCapture(), view);
    ::SendMessage(view, WM_RBUTTONUP, 0, below);
    EXPECT_EQ(GetMainFrameServices().GetCurrentProject(), movie);
    Close(other);

    SwitchViewMode(movie, 1, true);
    ASSERT_TRUE(IsStoryboardActive());
    // Cleared after the switch, which may ask for a full redraw itself. The flag seen below then
    // comes from the press.
    movie->pi_FullRedraw = 0;
    ::SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, below);
    ::SendMessage(view, WM_LBUTTONUP, 0, below);
    EXPECT_TRUE(movie->pi_FullRedraw);
    SwitchViewMode(movie, 0, true);
    GetTitleServices().StopTitlePreview = nullptr;
    Close(movie);
}

TEST_F(ProjectView, WindowsAtAScreenPointCountWhenTheyShowAMovie)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    FrameOf(movie)->SetWindowPos(nullptr, 0, 0, 640, 420, SWP_NOZORDER);
    PumpPendingMessages();
    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    RECT rect{};
    ::GetWindowRect(arranger, &rect);
    // The middle of the arranger, in screen coordinates as GetWindowRect() gives them.
    const POINT inside{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    CWnd* found = FindProjectWindowAtPoint(inside);
    ASSERT_NE(found, nullptr);
    // A control lying on the arranger may be what is found at that point. It counts as well, being
    // a child of the window.
    EXPECT_TRUE(found->GetSafeHwnd() == arranger || ::IsChild(arranger, found->GetSafeHwnd()));
    // The main frame's backdrop beside the movie window is no project window.
    RECT frame{};
    FrameOf(movie)->GetWindowRect(&frame);
    RECT main{};
    ::GetWindowRect(::GetAncestor(FrameOf(movie)->GetSafeHwnd(), GA_ROOT), &main);
    // The point tested next must still be on the main frame, so the frame has to reach more than
    // 10 pixels beyond the movie window.
    ASSERT_GT(main.right, frame.right + 10);
    EXPECT_EQ(FindProjectWindowAtPoint(POINT{frame.right + 5, frame.top + 5}), nullptr);
}

// A view makes its movie the playing one in two ways, by getting the focus and by a mouse
// activation. The other movie is made the playing one first, so that the change shows.
TEST_F(ProjectView, FocusMakesTheViewsMovieTheOneThatPlays)
{
    ProjektInfo* first = NewMovie();
    ProjektInfo* second = NewMovie();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto* view = static_cast<CTev4View*>(first->pi_View);
    ASSERT_NE(view, nullptr);
    SetPlayingProject(second);
    // The monitor draws its picture again on each activation.
    static int monitorRefreshes = 0;
    monitorRefreshes = 0;
    // Each activation has the monitor draw again. The focus gives exactly one call; the mouse
    // activation may also move the focus, so there only the lower bound is checked.
    GetMonitorServices().RefreshVideoMonitorPicture = [] { ++monitorRefreshes; };
    view->SetFocus();
    PumpPendingMessages();
    EXPECT_EQ(GetPlayingProject(), first);
    EXPECT_EQ(monitorRefreshes, 1);
    ::SendMessage(static_cast<CTev4View*>(second->pi_View)->GetSafeHwnd(), WM_MOUSEACTIVATE, 0, 0);
    EXPECT_EQ(GetPlayingProject(), second);
    EXPECT_GE(monitorRefreshes, 2) << "the press, and the focus it may bring";
    GetMonitorServices().RefreshVideoMonitorPicture = nullptr;
}

TEST_F(ProjectView, WheelZoomsWithCtrlAndScrollsWithout)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    FrameOf(movie)->SetWindowPos(nullptr, 0, 0, 640, 420, SWP_NOZORDER);
    PumpPendingMessages();
    // The movie is 100 seconds long and the view shows seconds 10 to 20. That leaves room on both
    // sides, so neither zooming nor scrolling runs into an end of the movie.
    movie->pi_Size = 4410000;
    TrackViewRect* first = FirstTrackView(movie, 0);
    ASSERT_NE(first, nullptr);
    first->tv_FirstPos = 441000;
    first->tv_LastPos = 882000;
    ApplyViewRangeToAllTracks(movie, 0);
    HWND view = static_cast<CTev4View*>(movie->pi_View)->GetSafeHwnd();
    const int32_t span = first->tv_LastPos - first->tv_FirstPos;
    ::SendMessage(view, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), MAKELPARAM(100, 100));
    // Lengths are compared and not exact positions, so the test does not fix how much one turn
    // zooms. The negative turn further down has to be cast to WORD because it travels in the upper
    // half of wParam.
    EXPECT_LT(first->tv_LastPos - first->tv_FirstPos, span) << "Ctrl and a forward turn zoom in";
    const int32_t zoomed = first->tv_LastPos - first->tv_FirstPos;
    const int32_t start = first->tv_FirstPos;
    ::SendMessage(view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(100, 100));
    EXPECT_GT(first->tv_FirstPos, start) << "a backward turn scrolls forward";
    // Scrolling moves both ends by the same amount, so the shown length is the one left by the
    // zoom before.
    EXPECT_EQ(first->tv_LastPos - first->tv_FirstPos, zoomed);
    ::SendMessage(view, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)), MAKELPARAM(100, 100));
    EXPECT_GT(first->tv_LastPos - first->tv_FirstPos, zoomed) << "and with Ctrl zooms out";
}

// A drag past the track's edge scrolls on each tick until the view loses the
// mouse (the release may go to another window) or the right button is pressed.
TEST_F(ProjectView, LosingTheMouseOrARightPressEndsTheAutoScrollOfAPress)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    FrameOf(movie)->SetWindowPos(nullptr, 0, 0, 640, 420, SWP_NOZORDER);
    PumpPendingMessages();
    // The movie goes on far beyond the shown range, so there is something to scroll to on the
    // right.
    movie->pi_Size = 4410000;
    TrackViewRect* first = FirstTrackView(movie, 0);
    ASSERT_NE(first, nullptr);
    first->tv_FirstPos = 441000;
    first->tv_LastPos = 882000;
    ApplyViewRangeToAllTracks(movie, 0);
    HWND view = static_cast<CTev4View*>(movie->pi_View)->GetSafeHwnd();
    const int y = first->tv_Top + first->tv_Height / 2;
    const LPARAM inside = MAKELPARAM(first->tv_X + 10, y);
    // A tenth of the strip's width beyond its right edge, on the screen, because the tick looks at
    // the cursor and not at a message.
    POINT past{first->tv_X + first->tv_Width + first->tv_Width / 10, y};
    ::ClientToScreen(view, &past);
    enum class Then { Nothing, AnotherWindowTakesTheMouse, ARightPress };
    // The first round changes nothing and has to scroll. Without it the two others could pass just
    // because the tick never scrolls at all.
    for (const Then then : {Then::Nothing, Then::AnotherWindowTakesTheMouse, Then::ARightPress}) {
        ::SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, inside);
        // A plain window that is never shown; it exists only so that something else can take the
        // mouse. It is made in each round to keep the rounds alike.
        HWND other = CreateWindowEx(0, tev::test::PlainWindowClass(), "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
        if (then == Then::AnotherWindowTakesTheMouse)
            ::SetCapture(other);
        if (then == Then::ARightPress)
            ::SendMessage(view, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, inside);
        // Read after the press and whatever ended it, so that only the one tick that follows can
        // account for a change.
        const int32_t start = first->tv_FirstPos;
        ::SetCursorPos(past.x, past.y);
        // The tick is called directly and not awaited from a timer, which keeps the test quick and
        // gives exactly one step.
        AutoScrollTick();
        if (then == Then::Nothing)
            EXPECT_GT(first->tv_FirstPos, start) << "the press scrolls past the edge";
        else
            EXPECT_EQ(first->tv_FirstPos, start) << static_cast<int>(then);
        ::ReleaseCapture();
        ::SendMessage(view, WM_LBUTTONUP, 0, inside);
        DestroyWindow(other);
    }
}

// Counts only the broadcasts that have position -1 and ask for a redraw. The test of the mode
// commands uses it too, so each user sets it to 0 first.
int g_broadcasts = 0;
bool g_timeCodeShown = false;

TEST_F(ProjectView, RefreshAfterAChangeBroadcastsTheCurrentProjectsPosition)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    // The broadcast is sent for the current project only, so the movie has to be that one for the
    // first check to mean anything.
    ASSERT_EQ(GetCurrentProject(), movie);
    g_broadcasts = 0;
    g_timeCodeShown = false;
    GetTransportServices().BroadcastPlayPosition = [](ProjektInfo*, int32_t position, bool redraw) {
        // The condition is added as a number: 1 for a call with the expected arguments, 0 for any
        // other, so a call with wrong ones goes uncounted and fails the check.
        g_broadcasts += position == -1 && redraw;
    };
    GetTitleServices().IsTimeCodeWindowVisible = [] { return g_timeCodeShown; };
    GetViewServices().RefreshProjectViews(movie, 0);
    EXPECT_EQ(g_broadcasts, 1);
    // The time-code window shows the position itself.
    g_timeCodeShown = true;
    GetViewServices().RefreshProjectViews(movie, 0);
    EXPECT_EQ(g_broadcasts, 1);
    // Another project than the current one only redraws.
    g_timeCodeShown = false;
    ProjektInfo other{};
    // A project that is not the current one and has neither view nor tracks. The refresh must cope
    // with it and send no position.
    GetViewServices().RefreshProjectViews(&other, 0);
    EXPECT_EQ(g_broadcasts, 1);
    GetTransportServices().BroadcastPlayPosition = nullptr;
    GetTitleServices().IsTimeCodeWindowVisible = nullptr;
}

// The shared windows belong to whichever view holds them now, so the answer for the same arranger
// changes with the activation. The frame around the view is no window of the view, even for its
// own movie.
TEST_F(ProjectView, TheShownWindowsCountAsTheViewsOwn)
{
    ProjektInfo* first = NewMovie();
    ProjektInfo* second = NewMovie();
    ASSERT_TRUE(first && second);
    CWnd* arranger = CWnd::FromHandle(FindRegisteredWindow(0)->GetHwnd());
    EXPECT_TRUE(GetViewServices().IsWindowOfView(second->pi_View, arranger));
    EXPECT_FALSE(GetViewServices().IsWindowOfView(first->pi_View, arranger)) << "the second view holds them";
    EXPECT_FALSE(GetViewServices().IsWindowOfView(second->pi_View, FrameOf(second)));
    // Activating through the service moves the windows to the first view, just as the direct call
    // of OnActivateView() does in the first test.
    GetViewServices().SetViewActive(first, true);
    EXPECT_TRUE(GetViewServices().IsWindowOfView(first->pi_View, arranger));
}

namespace {

bool g_fullScreen = false;

} // namespace

TEST_F(ProjectView, TheViewsCommandsWorkOnItsMovie)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    ShowWholeMovie(movie);
    auto* view = static_cast<CTev4View*>(movie->pi_View);
    // The range is one second long, from 44100 to 88200, and gives the step for the markers of the
    // next command.
    SetStartEndMarkers(movie, 44100, 88200);
    const auto command = [view](UINT id) { view->SendMessage(WM_COMMAND, id, 0); };
    command(34167);
    // Marker 1 lies at the start of the range, marker 2 at its end of 88200, and so on up to
    // marker 5 at 220500, each found by its number as text.
    for (int n = 1; n <= 5; ++n) {
        MarkerListEntry* marker = FindCursorEntry(movie, MARKER_POSITION, std::to_string(n).c_str());
        ASSERT_NE(marker, nullptr) << n;
        EXPECT_EQ(marker->mle_StartSample, 44100 * n) << "one range length apart from the range start";
    }
    command(34168);
    EXPECT_EQ(FindCursorEntry(movie, MARKER_POSITION, "1"), nullptr);

    // 33039 gives back the range the last range command started from.
    SetCursorRange(movie, 1000, 2000);
    // Written straight into the fields and not through SetCursorRange(), so the range remembered
    // there stays 1000 to 2000 and the command has something different to give back.
    movie->RangeInfo.ri_Left = 7000;
    movie->RangeInfo.ri_Right = 9000;
    command(33039);
    EXPECT_EQ(movie->RangeInfo.ri_Left, 1000);
    EXPECT_EQ(movie->RangeInfo.ri_Right, 2000);

    g_fullScreen = false;
    GetMonitorServices().IsMonitorFullScreen = [] { return g_fullScreen; };
    GetMonitorServices().SetMonitorFullScreen = [](bool on) { g_fullScreen = on; };
    // The same command turns the full screen on and off. It has to ask for the present state
    // first, which the two hooks keep in one flag.
    command(34230);
    EXPECT_TRUE(g_fullScreen);
    command(34230);
    EXPECT_FALSE(g_fullScreen);
    GetMonitorServices().IsMonitorFullScreen = nullptr;
    GetMonitorServices().SetMonitorFullScreen = nullptr;

    // 33066 opens the system settings on their first page; 33073 is the
    // application's own command.
    static std::vector<std::pair<ProjektInfo*, uint32_t>> pages;
    pages.clear();
    // The hook only records the call and opens no dialog that would wait for an answer.
    GetSettingsDialogServices().ShowSystemPropertyDialog = [](ProjektInfo* project, uint32_t selector) {
        pages.emplace_back(project, selector);
        return false;
    };
    command(33066);
    GetSettingsDialogServices().ShowSystemPropertyDialog = nullptr;
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].second, 0u);
    EXPECT_NE(pages[0].first, nullptr);
    // The application records the commands that reach it. Cleared here, the list holds nothing but
    // the next one.
    app->commands.clear();
    command(33073);
    EXPECT_EQ(app->commands, std::vector<UINT>{33073});
    // Ctrl pressed while F2 is held opens the same list.
    app->commands.clear();
    view->SendMessage(WM_KEYDOWN, VK_CONTROL, 0);
    EXPECT_TRUE(app->commands.empty()) << "not without F2";
    // The handler gets only the message for Ctrl, so whether F2 is held must come from the key
    // state, which the injected key sets. It is let go right after, so it does not stay down for
    // later tests.
    InjectKey(VK_F2, true);
    view->SendMessage(WM_KEYDOWN, VK_CONTROL, 0);
    InjectKey(VK_F2, false);
    EXPECT_EQ(app->commands, std::vector<UINT>{33073});
}

TEST_F(ProjectView, TheWheelCountsItsTurns)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    HWND view = static_cast<CTev4View*>(movie->pi_View)->GetSafeHwnd();
    // The counter goes on from test to test, so the checks are relative to its value at the start.
    const int before = GetWheelCounter();
    ::SendMessage(view, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    ::SendMessage(view, WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 0);
    EXPECT_EQ(GetWheelCounter(), before + 2) << "a turn of 0 counts forward";
    ::SendMessage(view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    // Two turns forward and one back leave one more than at the start: the counter goes down as
    // well as up.
    EXPECT_EQ(GetWheelCounter(), before + 1);
}

TEST_F(ProjectView, ACrossWindowDragReachesTheMovieUnderTheMouse)
{
    ProjektInfo* first = NewMovie();
    ProjektInfo* second = NewMovie();
    ASSERT_TRUE(first && second);
    // The two frames stand side by side, 300 wide with 20 pixels between them, so a point over the
    // second view is over no other movie.
    FrameOf(first)->SetWindowPos(nullptr, 0, 0, 300, 300, SWP_NOZORDER);
    FrameOf(second)->SetWindowPos(nullptr, 320, 0, 300, 300, SWP_NOZORDER);
    PumpPendingMessages();
    auto* firstView = static_cast<CTev4View*>(first->pi_View);
    RECT secondRect{};
    static_cast<CTev4View*>(second->pi_View)->GetWindowRect(&secondRect);
    // 40 across and 50 down from the view's corner. The same numbers are expected back as client
    // coordinates, which holds as the view's client area begins at its window's corner.
    const POINT over{secondRect.left + 40, secondRect.top + 50};
    ProjektInfo* found = nullptr;
    POINT client{};
    ASSERT_EQ(FindProjectAtScreenPoint(over, &found, &client), ProjectUnderPoint::Found);
    EXPECT_EQ(found, second);
    EXPECT_EQ(client.x, 40);
    EXPECT_EQ(client.y, 50);

    // A press ends the cross-window drag.
    SetCrossWindowDrag(true);
    firstView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 60));
    // The flag is global; the press on a view clears it, so the drag state does not last into the
    // next gesture.
    EXPECT_FALSE(IsCrossWindowDrag());
    firstView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 60));
}

TEST_F(ProjectView, TheZoomMenuButtonShowsItselfPressedWhileItsMenuIsOpen)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    CWnd* arranger = CWnd::FromHandle(FindRegisteredWindow(0)->GetHwnd());
    CZQ_UniButton button;
    tagsZQBDescription record;
    // The button is made on the arranger with id 1015, the same number as the command that opens
    // the menu. That is how the command finds the button to show as pressed.
    record.options = ZQB_OPT_CREATE;
    record.style = WS_CHILD | WS_VISIBLE;
    record.windowRect = {400, 2, 440, 22};
    ASSERT_TRUE(button.Setup(arranger, 1015, &record));
    tev::test::OpenPopupMenu menu;
    // -1 is no state of the button, so a callback that never ran could not be mistaken for a
    // released button.
    int pressedWhileOpen = -1;
    menu.whileOpen = [&] { pressedWhileOpen = button.GetCheck(); };
    menu.Open([&] { CTev4View::OfProject(movie)->SendMessage(WM_COMMAND, 1015); });
    EXPECT_FALSE(menu.commands.empty()) << "the menu opened";
    EXPECT_EQ(pressedWhileOpen, 1);
    EXPECT_EQ(button.GetCheck(), 0) << "released when the menu closed";
    // The window is destroyed by hand while its object still exists; the arranger, its parent,
    // lives longer than this local variable.
    button.DestroyWindow();
}

// The arranger window's own zoom fader, from its layout.
TEST_F(ProjectView, TheZoomFaderZoomsAroundTheCursorAndSpringsBack)
{
    // The class of the fader must be known before the movie is made, because the arranger creates
    // its controls from its layout when the first view appears.
    RegisterSkinnedControlClasses();
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    TrackViewRect* first = ShowWholeMovie(movie);
    ASSERT_NE(first, nullptr);
    // The length of ten seconds set by ShowWholeMovie() is replaced by 100, and the view shows
    // 441000 to 882000. The cursor at 661500 is exactly in the middle of that.
    movie->pi_Size = 4410000;
    first->tv_FirstPos = 441000;
    first->tv_LastPos = 882000;
    ApplyViewRangeToAllTracks(movie, 0);
    SetPlayCursorPos(movie, 661500, 0, 0);
    auto* view = static_cast<CTev4View*>(movie->pi_View);
    auto* fader = dynamic_cast<CZQ_Fader*>(view->GetZoomFader());
    ASSERT_NE(fader, nullptr);
    EXPECT_TRUE(fader->IsWindowVisible());
    const HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    EXPECT_EQ(::GetParent(fader->GetSafeHwnd()), arranger);
    EXPECT_EQ(fader->GetMinValue(), 0);
    EXPECT_EQ(fader->GetMaxValue(), 3500);
    // Half of 3500. The middle means no zoom, so the fader can be pulled either way from there.
    EXPECT_EQ(fader->GetPos(), 1750) << "in the middle";
    const LPARAM bar = reinterpret_cast<LPARAM>(fader->GetSafeHwnd());

    // Without a press on the fader its scroll messages are not the zoom's.
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 2600), bar);
    EXPECT_EQ(first->tv_LastPos - first->tv_FirstPos, 441000);

    // The press is for the fader's own window, but the view sees it beforehand in
    // PreTranslateMessage() and notes there that a drag has begun. The span at this moment is what
    // the zoom is reckoned from.
    MSG press{fader->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 8), 0, {}};
    view->PreTranslateMessage(&press);
    ASSERT_TRUE(view->IsZoomFaderDragging());
    // Right of the middle the window shrinks toward a sixteenth of the span at the end.
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 3500), bar);
    // 441000 / 16 is 27562 in whole numbers. The two checks that follow make sure that the cursor
    // is still inside this much shorter window.
    EXPECT_EQ(first->tv_LastPos - first->tv_FirstPos, 441000 / 16);
    EXPECT_LE(first->tv_FirstPos, 661500);
    EXPECT_GE(first->tv_LastPos, 661500);
    // Left of it the window grows toward sixteen spans.
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), bar);
    // Sixteen spans would be 7056000 samples, more than the 4410000 the movie has, so the view
    // stops at the whole movie. The result starts from the span at the press and not from the
    // sixteenth just reached.
    EXPECT_EQ(first->tv_LastPos - first->tv_FirstPos, movie->pi_Size) << "as far as the movie reaches";
    MSG release{fader->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(0, 8), 0, {}};
    view->PreTranslateMessage(&release);
    EXPECT_FALSE(view->IsZoomFaderDragging());
    EXPECT_EQ(fader->GetPos(), 1750) << "back to the middle";
}

namespace {

// The monitor's window for the hook, which captures nothing and so reads it from here.
HWND g_monitor = nullptr;

} // namespace

TEST_F(ProjectView, ActivationEndsTheMonitorsRepaintTimerAndAReloadRefitsTheWindows)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    auto* view = static_cast<CTev4View*>(movie->pi_View);
    CWnd monitor;
    ASSERT_TRUE(monitor.CreateEx(0, nullptr, "monitor", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr));
    g_monitor = monitor.GetSafeHwnd();
    // The timer is looked for on the window this hook returns, so a plain popup can act as the
    // monitor.
    GetMonitorServices().GetVideoMonitorWindow = [](ProjektInfo*) { return g_monitor; };
    ::SetTimer(g_monitor, 34395, 1000, nullptr);
    view->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    ::SetTimer(g_monitor, 34395, 1000, nullptr);
    view->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    // ::KillTimer() fails for a timer that does not exist, so false here means that the activation
    // has already ended it.
    EXPECT_FALSE(::KillTimer(g_monitor, 34395)) << "the activation ended it";
    GetMonitorServices().GetVideoMonitorWindow = nullptr;
    monitor.DestroyWindow();

    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    RECT fitted{};
    ::GetWindowRect(arranger, &fitted);
    ::MoveWindow(arranger, 0, 0, 10, 10, FALSE);
    // The message has no fixed number; registering its name again gives the same number the view
    // knows it by. The arranger was shrunk to 10 by 10 before, so an equal rectangle afterwards
    // can only come from a new fitting.
    view->SendMessage(::RegisterWindowMessage("WM_DISPLAYCHANGE_NO_TOPMOST"), 0, 0);
    RECT again{};
    ::GetWindowRect(arranger, &again);
    EXPECT_TRUE(::EqualRect(&fitted, &again));
}

namespace {

int g_fillLevelUpdates = 0;

} // namespace

TEST_F(ProjectView, AReleaseUpdatesTheDiscFillLevel)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    // The press must not change the count and the release raises it by one, so the level is worked
    // out once at the end of a gesture and not while it goes on.
    g_fillLevelUpdates = 0;
    const auto kept = GetMainFrameServices().UpdateDiscFillLevel;
    GetMainFrameServices().UpdateDiscFillLevel = [] { ++g_fillLevelUpdates; };
    ::SendMessage(arranger, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 60));
    EXPECT_EQ(g_fillLevelUpdates, 0);
    ::SendMessage(arranger, WM_LBUTTONUP, 0, MAKELPARAM(100, 60));
    EXPECT_EQ(g_fillLevelUpdates, 1);
    GetMainFrameServices().UpdateDiscFillLevel = kept;
}

namespace {

int32_t g_playedMode = -1;

} // namespace

TEST_F(ProjectView, PlayFromTheStartForgetsTheMarkedRange)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    auto* view = static_cast<CTev4View*>(movie->pi_View);
    const auto kept = GetTransportServices().TransportPlay;
    GetTransportServices().TransportPlay = [](ProjektInfo* project) { g_playedMode = project->pi_PlayMode; };
    // Bit 0x8 stands for playing the marked range here, and 0x1 is a second bit that must survive.
    // The hook notes the mode at the moment the playback starts, so clearing the bit any later
    // would not count.
    movie->pi_PlayMode = 0x8 | 0x1;
    view->SendMessage(WM_COMMAND, 34526, 0);
    EXPECT_EQ(g_playedMode, 0x9) << "plain play keeps the range";
    view->SendMessage(WM_COMMAND, 33190, 0);
    EXPECT_EQ(g_playedMode, 0x1);
    GetTransportServices().TransportPlay = kept;
}

// The arranger window's erase paints the skin around the rows, the track
// headers' regions and the scroll gadget, and leaves those to the tracks.
TEST_F(ProjectView, TheArrangerWindowsEraseLeavesTheRowsToTheTracks)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    FrameOf(movie)->SetWindowPos(nullptr, 0, 0, 640, 420, SWP_NOZORDER);
    PumpPendingMessages();
    HWND arranger = FindRegisteredWindow(0)->GetHwnd();
    RECT client{};
    ::GetClientRect(arranger, &client);
    HDC screen = ::GetDC(arranger);
    HDC memory = ::CreateCompatibleDC(screen);
    // Made to match the screen's DC, since a fresh memory DC holds a monochrome bitmap and one
    // made to match it could not keep the marking colour.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    // A colour to mark what was never painted: after the erase, a pixel that still has it was left
    // alone, and any other was painted.
    const COLORREF kUnpainted = RGB(255, 0, 255);
    HBRUSH brush = ::CreateSolidBrush(kUnpainted);
    ::FillRect(memory, &client, brush);
    ::DeleteObject(brush);
    EXPECT_TRUE(::SendMessage(arranger, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0));

    const RECT& slot = CTev4View::OfProject(movie)->GetViewSlot(0);
    // Rows are probed one pixel below the first strip's top and in the last corner of the slot,
    // the skin in the title band and just right of the rows. The probes near the edges would
    // notice an excluded area that is one pixel off.
    const TrackViewRect& strip = GetProjektTrackAt(movie, movie->pi_FirstVisibleTrack[0])->si_Views[0];
    EXPECT_EQ(::GetPixel(memory, strip.tv_X + strip.tv_Width / 2, strip.tv_Top + 1), kUnpainted) << "a row";
    EXPECT_EQ(::GetPixel(memory, slot.right - 1, slot.bottom - 1), kUnpainted) << "the last row's corner";
    EXPECT_NE(::GetPixel(memory, client.right - 10, 12), kUnpainted) << "the title band is the skin's";
    EXPECT_NE(::GetPixel(memory, slot.right + 1, (slot.top + slot.bottom) / 2), kUnpainted) << "right of the rows";
    // The erase keeps the rows out by clipping and has to take that back. A single rectangle as
    // clip region shows that nothing is cut out any more. The call overwrites `client`, which is
    // not needed afterwards.
    EXPECT_EQ(::GetClipBox(memory, &client), SIMPLEREGION) << "the erase gives the DC back unclipped";

    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(arranger, screen);
}

// The drawing driver leaves a track to the window of the movie's mode when
// that window draws tracks its own way: a full redraw of the first track
// shows a new clip among the slides at once, while the arranger's tracks
// stay the driver's.
TEST_F(ProjectView, AFullRedrawOfTheFirstTrackRepaintsTheSlidesOfTheMultiLineStoryboard)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    CTev4View* view = CTev4View::OfProject(movie);
    ASSERT_TRUE(view);
    EXPECT_EQ(QueryProjectViewInterface(movie), view);
    SampleInfo* track = GetProjektTrackAt(movie, 0);
    // A negative result means that the window does not draw the track itself and leaves it to the
    // driver. 0, further down, means that the window has done it.
    EXPECT_LT(view->DrawTrack(track, &track->si_Views[0], false, 0, DRAW_MODE_NORMAL), 0) << "the arranger's";

    ASSERT_TRUE(SwitchViewMode(movie, 3, true));
    PumpPendingMessages();
    // FromHandlePermanent() gives only the C++ object that belongs to the window and never a
    // temporary wrapper, for which the dynamic_cast would fail.
    auto* storyboard = dynamic_cast<CMultiLineStoryBoard*>(
        CWnd::FromHandlePermanent(FindRegisteredWindow(kMultiLineKey)->GetHwnd()));
    ASSERT_TRUE(storyboard && storyboard->GetControl());
    ArrangementBuilder samples(1, false);
    // Built by hand and not with AddSong(), since the storyboard's slide needs a video source.
    PlayListEntry* clip = CreatePlayListEntry(__FILE__, __LINE__);
    clip->ple_SI = samples.SampleOf(MF_VIDEO);
    LockSample(clip->ple_SI);
    clip->ple_EndZeit = clip->ple_TempEndZeit = 48000;
    clip->ple_EndSample = clip->ple_OrigEndSample = 48000;
    InsertObjectSorted(clip, track, true);
    const int before = storyboard->GetControl()->GetCount();
    // The driver is called as the rest of the program calls it. The slide appears at once, without
    // a pump, so the redraw itself has renewed the list and no later message did.
    EXPECT_EQ(
        DrawOneCompleteView(nullptr, movie, track, &track->si_Views[0], false, 0, DRAW_MODE_NORMAL, __FILE__, __LINE__),
        1);
    EXPECT_EQ(storyboard->GetControl()->GetCount(), 1) << "was " << before << " before the redraw";
    EXPECT_EQ(view->DrawTrack(track, &track->si_Views[0], false, 0, DRAW_MODE_NORMAL), 0) << "the storyboard's";
    EXPECT_EQ(view->DrawTrackQuick(track, &track->si_Views[0], false, DRAW_MODE_FAST), 0);
    Close(movie);
    EXPECT_EQ(QueryProjectViewInterface(movie), nullptr) << "the closed view is no longer asked";
}

// The mode commands refresh the whole movie, so the current one's play
// position goes out again; the cycle first puts away the tip of what the
// old mode showed.
TEST_F(ProjectView, TheModeCommandsRefreshTheMovieAndTheCyclePutsAwayItsTip)
{
    // The hook counts into g_broadcasts, which is set to 0 before each command, so exactly one
    // refresh per command is asked for.
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(GetCurrentProject(), movie);
    CTev4View* view = CTev4View::OfProject(movie);
    ASSERT_NE(view, nullptr);
    GetTransportServices().BroadcastPlayPosition = [](ProjektInfo*, int32_t position, bool redraw) {
        g_broadcasts += position == -1 && redraw;
    };
    void* own = movie->pi_ToolTip;
    RecordingTip lent;
    movie->pi_ToolTip = static_cast<IZQMenuToolTip*>(&lent);
    // Only the cycle puts the tip away. The expected sum grows from step to step, since the
    // counters of the tip are not reset: 0, 0 and then 1.
    const struct {
        UINT command;
        int tipsPutAway;
    } steps[] = {{ID_VIEW_STORYBOARD_MODE, 0}, {ID_VIEW_ARRANGER_MODE, 0}, {ID_VIEW_CYCLE_DRAW_MODE, 1}};
    int tipsPutAway = 0;
    for (const auto& step : steps) {
        g_broadcasts = 0;
        view->SendMessage(WM_COMMAND, step.command, 0);
        tipsPutAway += step.tipsPutAway;
        EXPECT_EQ(g_broadcasts, 1) << "command " << step.command;
        EXPECT_EQ(lent.deactivated, tipsPutAway) << "command " << step.command;
        EXPECT_EQ(lent.hidden, tipsPutAway) << "command " << step.command;
    }
    // The arranger command left mode 0, so the cycle went on to 1.
    EXPECT_EQ(movie->pi_DrawMode, 1);
    movie->pi_ToolTip = own;
    GetTransportServices().BroadcastPlayPosition = nullptr;
}

// Switching into the storyboard shows the whole movie from its start when
// all its slides fit the strip side by side; one slide more keeps the
// scroll the storyboard had.
TEST_F(ProjectView, TheStoryboardShowsTheWholeMovieWhenAllItsSlidesFit)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    ShowWholeMovie(movie);
    const StoryboardSlideMetrics savedMetrics = GetStoryboardSlideMetrics();
    GetStoryboardSlideMetrics() = {60, 50, 10, {4, 4, 56, 30}};
    ArrangementBuilder samples(1, false);
    ASSERT_TRUE(SwitchViewMode(movie, 1, false));
    // The number of whole slides that fit side by side. It is read in the storyboard, where the
    // slide width counts, and follows from the 60-pixel slides set above and not from a skin.
    const int32_t fit = FirstTrackView(movie, 0)->tv_Width / GetStoryboardSlideWidth(true);
    ASSERT_GT(fit, 6) << "more than the six a strip holds without a skin";
    int32_t slides = 0;
    // `slides` is not reset between the rounds, so the first adds as many songs as fit and the
    // second just one more. The songs are 20000 samples long and lie end to end.
    for (const int32_t count : {fit, fit + 1}) {
        for (; slides < count; ++slides)
            AddSong(movie, samples, slides * 20000, slides * 20000 + 20000);
        // Both modes show the same, so no object is scrolled to.
        ShowRange(movie, 40000, 300000);
        ASSERT_TRUE(SwitchViewMode(movie, 0, false));
        // The arranger gets the same range as the storyboard, so both begin at the same object and
        // the switch has no reason to scroll. What happens to the range then depends only on
        // whether the slides fit.
        ShowRange(movie, 40000, 300000);
        ASSERT_TRUE(SwitchViewMode(movie, 1, false));
        const TrackViewRect* first = FirstTrackView(movie, 0);
        const bool all = count == fit;
        EXPECT_EQ(first->tv_FirstPos, all ? 0 : 40000) << count << " slides";
        EXPECT_EQ(first->tv_LastPos, all ? movie->pi_Size : 300000) << count << " slides";
    }
    GetStoryboardSlideMetrics() = savedMetrics;
}

namespace {

// What the layout hooks of the next test answer and record. They are set anew for each of its
// cases.
uint32_t g_layoutOptions = 0;
int g_layoutNumber = 0;
std::vector<int> g_layoutsSet;

} // namespace

// A switch out of the maximised arranger of an embedded layout goes back to
// the layout it was entered from, unless the new mode keeps the layout.
TEST_F(ProjectView, ASwitchLeavesTheMaximisedArrangerUnlessTheModeKeepsIt)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    MainFrameServices& frame = GetMainFrameServices();
    // The whole table of services is copied and written back at the end, which covers all four
    // hooks at once.
    const MainFrameServices saved = frame;
    frame.GetCurrentLayoutOptions = [] { return g_layoutOptions; };
    frame.GetCurrentLayoutNumber = [] { return g_layoutNumber; };
    frame.GetSavedLayoutNumber = [] { return 1; };
    frame.SetCurrentLayout = [](int number) { g_layoutsSet.push_back(number); };
    const uint32_t storyboardOptions = GetViewModeEntry(1)->options;
    // The layout is restored only when three things hold: bit 0 of the options is set, the layout
    // number is 257 and the new mode does not keep the layout. Each of the three other cases
    // breaks one of them.
    const struct {
        uint32_t options;
        int layout;
        bool storyboardKeepsLayout;
        bool restored;
    } cases[] = {{0x1, 257, false, true}, {0x1, 257, true, false}, {0x1, 1, false, false}, {0x2, 257, false, false}};
    for (const auto& c : cases) {
        // Set directly and not by a switch, since a switch could itself restore a layout. The
        // switch below is then a real change of mode in each case.
        movie->pi_DrawMode = 0;
        g_layoutOptions = c.options;
        g_layoutNumber = c.layout;
        g_layoutsSet.clear();
        // The bit to keep the layout sits in the upper half of the wide constant, so it is shifted
        // down to fit the 32-bit option word. The other bits of the entry stay as they were.
        GetViewModeEntry(1)->options = c.storyboardKeepsLayout
                                           ? storyboardOptions | static_cast<uint32_t>(VM_KEEP_LAYOUT >> 32)
                                           : storyboardOptions;
        ASSERT_TRUE(SwitchViewMode(movie, 1, false));
        // The layout restored is 1, the number the hook gives as the saved one. An empty list
        // means that no layout was set at all.
        EXPECT_EQ(g_layoutsSet, c.restored ? std::vector<int>{1} : std::vector<int>{})
            << "options " << c.options << ", layout " << c.layout << ", kept " << c.storyboardKeepsLayout;
    }
    GetViewModeEntry(1)->options = storyboardOptions;
    frame = saved;
}

// The storyboard starts at the first selected object the arranger showed;
// without one, a storyboard that begins past what the arranger showed starts
// at the object at the arranger's left edge.
TEST_F(ProjectView, TheStoryboardStartsAtTheSelectedOrFirstObjectTheArrangerShowed)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    ShowWholeMovie(movie);
    ArrangementBuilder samples(1, false);
    const StoryboardSlideMetrics savedMetrics = GetStoryboardSlideMetrics();
    GetStoryboardSlideMetrics() = {60, 50, 10, {4, 4, 56, 30}};
    std::vector<PlayListEntry*> slides;
    // Twenty songs of 20000 samples without gaps, 400000 in all, so song n starts at n * 20000 and
    // the expected positions can be read off: song 5 at 100000, song 8 at 160000.
    for (int32_t i = 0; i < 20; ++i)
        slides.push_back(AddSong(movie, samples, i * 20000, i * 20000 + 20000));
    movie->pi_Size = 400000;
    // The end of the arranger's range does not belong to it: song 13 starts at 260000, right at
    // the end, and is not in view. At 110000 the left edge is inside song 5, so the storyboard
    // then starts at that song's beginning, 100000.
    const struct {
        int32_t arrangerStart, arrangerEnd, storyboardStart;
        int selected; // -1 none
        int32_t expected;
    } cases[] = {
        {100000, 250000, 0, 8, 160000},       // the selected object in view
        {100000, 250000, 300000, 8, 160000},  // ... wherever the storyboard begins
        {100000, 250000, 300000, 16, 100000}, // selected past the arranger's end: the object at its edge
        {110000, 260000, 300000, 13, 100000}, // selected at the arranger's end is not in view
        {110000, 250000, 300000, -1, 100000}, // the storyboard begins past the arranger's start
        {100000, 250000, 0, -1, 0},           // the storyboard begins before it
        {110000, 250000, 105000, -1, 105000}, // the storyboard's object is the arranger's
        {110000, 120000, 105000, -1, 100000}, // ... and reaches the arranger's end
    };
    for (const auto& c : cases) {
        // The selection is cleared on all the songs first, so that the case before cannot leave a
        // second selected one.
        for (PlayListEntry* slide : slides)
            slide->ple_Flags &= ~PLE_SELECTED;
        if (c.selected >= 0)
            slides[c.selected]->ple_Flags |= PLE_SELECTED;
        // Each mode keeps its own range. The storyboard is entered to give it one, then the
        // arranger gets its own, and only the second switch into the storyboard is the one under
        // test.
        ASSERT_TRUE(SwitchViewMode(movie, 1, false));
        ShowRange(movie, c.storyboardStart, c.storyboardStart + 60000);
        ASSERT_TRUE(SwitchViewMode(movie, 0, false));
        ShowRange(movie, c.arrangerStart, c.arrangerEnd);
        ASSERT_TRUE(SwitchViewMode(movie, 1, false));
        EXPECT_EQ(FirstTrackView(movie, 0)->tv_FirstPos, c.expected)
            << "arranger " << c.arrangerStart << " to " << c.arrangerEnd << ", storyboard at " << c.storyboardStart
            << ", selected " << c.selected;
        ASSERT_TRUE(SwitchViewMode(movie, 0, false));
    }
    GetStoryboardSlideMetrics() = savedMetrics;
}

// The zoom commands zoom the slides of the multi-line storyboard while it
// shows and leave the time line as it is; in the arranger they are the time
// line's.
TEST_F(ProjectView, TheZoomCommandsZoomTheMultiLineStoryboardWhileItShows)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    TrackViewRect* first = ShowWholeMovie(movie);
    ASSERT_NE(first, nullptr);
    CTev4View* view = CTev4View::OfProject(movie);
    ASSERT_TRUE(SwitchViewMode(movie, 3, false));
    PumpPendingMessages();
    // The storyboard keeps its own zoom level apart from the time line's range, so the test reads
    // both: the level from this window and the shown length from the first track.
    auto* storyboard = dynamic_cast<CMultiLineSBDrawModeWindow*>(
        CWnd::FromHandlePermanent(FindRegisteredWindow(kMultiLineKey)->GetHwnd()));
    ASSERT_NE(storyboard, nullptr);
    const int level = storyboard->GetZoom().level;
    const int32_t shown = first->tv_LastPos - first->tv_FirstPos;
    view->SendMessage(WM_COMMAND, 34597, 0);
    // 34597 zooms out by one level. The two commands 34596 that follow zoom in by one each, which
    // ends one level above the start.
    EXPECT_EQ(storyboard->GetZoom().level, level - 1);
    view->SendMessage(WM_COMMAND, 34596, 0);
    view->SendMessage(WM_COMMAND, 34596, 0);
    EXPECT_EQ(storyboard->GetZoom().level, level + 1);
    EXPECT_EQ(first->tv_LastPos - first->tv_FirstPos, shown) << "the time line keeps its zoom";

    ASSERT_TRUE(SwitchViewMode(movie, 0, false));
    view->SendMessage(WM_COMMAND, 34596, 0);
    // In the arranger the same command leaves the storyboard's level alone, although its window
    // still exists in the background.
    EXPECT_EQ(storyboard->GetZoom().level, level + 1) << "the arranger's zoom is the time line's";
}
