// Mouse scripts on an arranger view in an offscreen window: press, moves
// and release, then the objects' starts, ends, tracks and selections, and
// the undo steps the gesture left.
#include "ProjectViewFixture.h"

#include "views/ArrangerMouse.h"
#include "views/EditInfo.h"
#include "views/ObjectHandles.h"
#include "views/TimeRuler.h"
#include "views/ViewCursors.h"
#include "views/TrackViewGeometry.h"

#include "MemorySample.h"

#include "audio/MouseModes.h"
#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "platform/media/AudioOutput.h"
#include "audiofx/TempoSettings.h"
#include "model/Curves.h"
#include "views/CurveEditing.h"
#include "model/Markers.h"
#include "model/ObjectMoves.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "shell/RestorationServices.h"
#include "model/TitleServices.h"
#include "model/ExplorerServices.h"
#include "shell/SaveSampleBase.h"
#include "model/TimeFormats.h"
#include "listeners/VideoServices.h"
#include "listeners/TransportServices.h"
#include "audio/RequesterServices.h"
#include "video/SettingsDialogServices.h"
#include "views/RedrawMarks.h"
#include "views/SkinPieces.h"
#include "platform/user/CompiledResources.h"
#include "views/ViewModes.h"
#include "views/RangeCursor.h"
#include "model/ObjectNumbers.h"
#include "video/FxHostRecord.h"
#include "listeners/ViewServices.h"
#include "listeners/EffectPageServices.h"
#include "listeners/MusicServices.h"
#include "model/ExplorerServices.h"
#include "platform/user/Input.h"
#include "views/TransitionPictures.h"
#include "Picture24.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The content starts at x 20 and shows 100 samples a pixel.
struct ArrangerMouse : ProjectViewFixture {
    void SetUp() override
    {
        ProjectViewFixture::SetUp();
        OpenView(4);
        // The project is far longer than the window of 28000 samples, which spreads over 280
        // pixels and gives the 100 samples a pixel. The unit of a new project is kept aside before
        // it is changed, for the test that needs the frame grid.
        p->pi_Size = 100000;
        newProjectUnit = p->pi_TimeUnit;
        p->pi_TimeUnit = 1; // samples: no frame grid
        DrawStrips();
        SetWindow(0, 28000);
        // The mouse mode is one word for the whole program. It is saved before the object mode is
        // set, and TearDown puts it back.
        savedMode = GetMouseModeWord();
        SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_OBJECT));
    }
    void TearDown() override
    {
        SetMouseModeWord(savedMode);
        ClearMoveState();
        ProjectViewFixture::TearDown();
    }

    // Only right for a window that starts at 0: X(5000) is 20 + 50 = 70. Division drops what is
    // left under 100 samples, so X(11150) and X(11100) are the same pixel. In a window with
    // another start, the argument counts from the window's left edge.
    static int X(int32_t position) { return kHeaderWidth + position / 100; }
    static int Y(int32_t track) { return track * kSingleViewStripHeight + kSingleViewStripHeight / 2; }

    PlayListEntry* Add(int32_t track, int32_t start, int32_t end, int32_t group = 0)
    {
        PlayListEntry* o = built->Add(track, start, end, MF_WAVEFILE, group);
        // The source part ends at 50000 and is as long as the object. An object from 4000 to 10000
        // plays 44000 to 50000, so much material lies before its start. That lets a start be
        // trimmed outwards or the content be shifted without running out of source.
        o->ple_EndSample = o->ple_OrigEndSample = 50000;
        o->ple_StartSample = o->ple_OrigStartSample = 50000 - (end - start);
        return o;
    }

    struct Step {
        int x, y;
    };
    // Press at the first point, move through the others, release at the last.
    void Drag(const std::vector<Step>& steps, uint32_t keys = 0)
    {
        OnArrangerMouseDown(view.GetDC(), p, steps.front().x, steps.front().y, keys, false);
        // The loop begins with the press point itself, so even a plain click sends one move of
        // zero distance before its release. Tests of a click thus also show that such a move
        // changes nothing.
        for (const Step& s : steps)
            OnArrangerMouseMove({p, s.x, s.y, keys, true, false});
        OnArrangerMouseUp({p, steps.back().x, steps.back().y, keys, false, false});
    }

    RECT HandleRect(PlayListEntry* o, ObjectHandle h)
    {
        ObjectHandles handles{};
        // The handles are computed relative to the object's strip in the first view. Adding the
        // strip's origin turns them into window coordinates, the ones Drag and OnObjectDoubleClick
        // take. The track is looked up anew, so the result stays right after the object changed
        // tracks.
        SampleInfo* track = FindTrackOfObjectInProjekt(p, o);
        ComputeObjectHandles(&handles, o, track->si_Views[0], track, p);
        RECT r = handles.rects[h];
        OffsetRect(&r, track->si_Views[0].tv_X, track->si_Views[0].tv_Top);
        return r;
    }

    uint32_t savedMode = 0;
    // The time unit a project has before SetUp switches it to samples. Putting it back turns the
    // snapping to frames on again.
    int32_t newProjectUnit = 0;
};

TEST_F(ArrangerMouse, AClickSelectsTheGroupAndNothingElse)
{
    PlayListEntry* a = Add(0, 2000, 8000, 7);
    PlayListEntry* partner = Add(1, 2000, 8000, 7);
    PlayListEntry* other = Add(2, 2000, 8000);
    // This object is in no group and selected beforehand, to show that a plain click replaces the
    // old selection. The clicked object takes its partner on track 1 along because both carry
    // group 7.
    other->ple_Flags |= PLE_SELECTED;
    const int32_t undos = p->pi_UndoPICount;
    Drag({{X(5000), Y(0)}});
    EXPECT_TRUE(a->ple_Flags & PLE_SELECTED);
    EXPECT_TRUE(partner->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(other->ple_Flags & PLE_SELECTED);
    EXPECT_EQ(p->pi_UndoPICount, undos) << "nothing moved";
    EXPECT_EQ(a->ple_StartZeit, 2000);

    // The click above left the group selected, so this one meets a selected object. Ctrl then
    // takes the whole group out of the selection, the partner included.
    Drag({{X(5000), Y(0)}}, MOUSE_KEY_CONTROL);
    EXPECT_FALSE(a->ple_Flags & PLE_SELECTED) << "Ctrl on a selected object deselects its group";
    EXPECT_FALSE(partner->ple_Flags & PLE_SELECTED);
}

// A Shift click on an unselected object selects every object of the tracks
// from the selection's to its own that lies wholly within their times.
TEST_F(ArrangerMouse, AShiftClickSelectsTheObjectsBetweenTheSelectionAndTheClickedOne)
{
    PlayListEntry* first = Add(0, 1000, 3000);
    PlayListEntry* between = Add(0, 5000, 7000);
    // The times run from the first object's start, 1000, to the clicked one's end, 11000, over
    // tracks 0 to 2. This object ends 100 samples too late and the one from 500 starts too early.
    // The one that ends exactly at 11000 still counts, and track 3 is out of reach.
    PlayListEntry* endsLater = Add(0, 8000, 11100);
    PlayListEntry* startsEarlier = Add(1, 500, 2000);
    PlayListEntry* endsWithIt = Add(1, 9500, 11000);
    PlayListEntry* clicked = Add(2, 9000, 11000);
    PlayListEntry* belowTheTracks = Add(3, 5000, 6000);
    Drag({{X(2000), Y(0)}});
    ASSERT_TRUE(first->ple_Flags & PLE_SELECTED);
    Drag({{X(10000), Y(2)}}, MOUSE_KEY_SHIFT);
    for (PlayListEntry* o : {first, between, endsWithIt, clicked})
        EXPECT_TRUE(o->ple_Flags & PLE_SELECTED) << o->ple_StartZeit;
    for (PlayListEntry* o : {endsLater, startsEarlier, belowTheTracks})
        EXPECT_FALSE(o->ple_Flags & PLE_SELECTED) << o->ple_StartZeit;
}

// Lies outside the test so that the lambda can fill it without a capture.
std::vector<PlayListEntry*> g_PreviewRefreshed;

// An object the smart preview laid into the movie is dragged like any
// other; at the release the preview takes its new place.
TEST_F(ArrangerMouse, TheReleaseOfADraggedSmartPreviewObjectRefreshesThePreview)
{
    GetMusicServices().RefreshSmartPreviewObject = [](PlayListEntry* o) { g_PreviewRefreshed.push_back(o); };
    PlayListEntry* preview = Add(0, 2000, 8000);
    PlayListEntry* stillPreview = Add(1, 2000, 8000);
    PlayListEntry* real = Add(2, 2000, 8000);
    // The flag is what marks an object as the smart preview's. Two objects get it, so that a
    // refresh of all preview objects would be told from a refresh of the dragged one.
    preview->ple_Flags |= PLE_HIDDEN;
    stillPreview->ple_Flags |= PLE_HIDDEN;
    // From 5000 to 7000 is 20 pixels, so the start goes from 2000 to 4000.
    Drag({{X(5000), Y(0)}, {X(7000), Y(0)}});
    EXPECT_EQ(preview->ple_StartZeit, 4000);
    EXPECT_EQ(g_PreviewRefreshed, std::vector<PlayListEntry*>{preview}) << "the dragged one alone";
    g_PreviewRefreshed.clear();
    Drag({{X(5000), Y(2)}, {X(7000), Y(2)}});
    EXPECT_EQ(real->ple_StartZeit, 4000);
    EXPECT_TRUE(g_PreviewRefreshed.empty()) << "a real object leaves the preview alone";
    GetMusicServices().RefreshSmartPreviewObject = nullptr;
}

// A click marks the cross-fades for the drag it may start; with nothing
// moved the object fading in from its neighbour must not stay drawn as
// selected (Delete and Taglia would find nothing to take).
TEST_F(ArrangerMouse, AClickLeavesACrossFadedObjectUnselected)
{
    PlayListEntry* before = Add(0, 2000, 8000);
    // The two objects overlap from 6000 to 8000 and carry the flags of a cross-fade to each other.
    // The press point is 1000 before the target's end, which for this one is 11000 and so well
    // past the overlap.
    PlayListEntry* after = Add(0, 6000, 12000);
    before->ple_Flags |= PLE_CROSSFADE_NEXT;
    after->ple_Flags |= PLE_CROSSFADE_PREV;
    PlayListEntry* clicked = Add(2, 2000, 8000);
    for (PlayListEntry* target : {clicked, after}) {
        Drag({{X(target->ple_EndZeit - 1000), Y(target == clicked ? 2 : 0)}});
        EXPECT_TRUE(IsObjectSelected(target));
        for (PlayListEntry* o : {before, after, clicked}) {
            if (o == target)
                continue;
            EXPECT_FALSE(IsObjectSelected(o)) << o->ple_StartZeit << " after a click on " << target->ple_StartZeit;
        }
        EXPECT_EQ(after->ple_StartZeit, 6000) << "nothing moved";
        EXPECT_TRUE(after->ple_Flags & PLE_CROSSFADE_PREV) << "the cross-fade stays";
    }
}

TEST_F(ArrangerMouse, AClickInATimeCodeMovieLeavesAnObjectOffTheFrameGridWhereItIs)
{
    p->pi_TimeUnit = newProjectUnit;       // a new movie's unit: positions snap to frames
    PlayListEntry* o = Add(0, 2000, 8000); // not on a frame
    const int32_t undos = p->pi_UndoPICount;
    // Both points are the same, so the gesture holds two moves that go nowhere. Snapping the start
    // to a frame at the press or at either move would shift it from 2000.
    Drag({{X(5000), Y(0)}, {X(5000), Y(0)}});
    EXPECT_EQ(o->ple_StartZeit, 2000) << "a press that does not move moves nothing";
    EXPECT_EQ(p->pi_UndoPICount, undos);
}

TEST_F(ArrangerMouse, DragsAsTablesOfResults)
{
    // The fields after the name are the input: the keys held, the distance in pixels and the
    // change of track. The rest is the expected outcome for start, end, track, source start and
    // the number of objects left on track 0. With 100 samples a pixel, dx 20 stands for 2000
    // samples.
    struct Row {
        const char* name;
        uint32_t keys;
        int dx, dtrack;
        int32_t start, end, track, sourceStart;
        int32_t objectsOnTrack0;
    };
    // The object [4000, 10000) on track 0 grabbed in its middle.
    // clang-format off
    const Row rows[] = {
        {"a move", 0, 20, 0, 6000, 12000, 0, 44000, 1},
        {"a move onto another track", 0, 20, 2, 6000, 12000, 2, 44000, 0},
        {"Shift keeps the time", MOUSE_KEY_SHIFT, 20, 1, 4000, 10000, 1, 44000, 0},
        // The material slides later under the start; the end follows it.
        {"Alt shifts the content", MOUSE_KEY_ALT, 20, 1, 4000, 12000, 0, 42000, 1},
        {"Ctrl within 5 pixels copies nothing", MOUSE_KEY_CONTROL, 4, 0, 4000, 10000, 0, 44000, 1},
    };
    // clang-format on
    static int monitorFrames;
    // The counter is static so that the lambda reaches it without a capture. It is set to zero for
    // each row.
    GetVideoServices().DrawVideoAtPlayCursor = [](ProjektInfo*) { ++monitorFrames; };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        monitorFrames = 0;
        // Each row begins with no undo steps and with empty tracks. The loop takes the first entry
        // off a track until none is left, so the object added next is the single one in the
        // project and the counts below belong to this row alone.
        DeleteAllUndoProjekte(p);
        for (int32_t t = 0; t < 4; ++t)
            while (auto* o = FirstEntry<PlayListEntry>(&built->Track(t)->si_PlayListEntryList))
                RemovePlayListEntry(built->Track(t), o);
        PlayListEntry* o = Add(0, 4000, 10000);
        const int32_t undos = p->pi_UndoPICount;
        const int x = X(7000), y = Y(0);
        // The first move goes half the way on the same track and the last one reaches the full
        // distance and the target track. More than one move must still end in a single undo step.
        Drag({{x, y}, {x + r.dx / 2, y}, {x + r.dx, Y(r.dtrack)}}, r.keys);
        EXPECT_EQ(o->ple_StartZeit, r.start);
        EXPECT_EQ(o->ple_EndZeit, r.end);
        EXPECT_EQ(GetTrackIndexOfObject(p, o), r.track);
        EXPECT_EQ(o->ple_StartSample, r.sourceStart);
        EXPECT_EQ(built->Track(0)->si_PlayListEntryCount, r.objectsOnTrack0);
        EXPECT_TRUE(o->ple_Flags & PLE_SELECTED);
        // Worked out from the expected values: a row counts as a change if start, track or source
        // start differs from 4000, 0 and 44000. The Ctrl row differs in none, so it expects no
        // undo step and no picture on the monitor.
        const bool moved = r.start != 4000 || r.track != 0 || r.sourceStart != 44000;
        EXPECT_EQ(p->pi_UndoPICount, undos + (moved ? 1 : 0)) << "one undo step per drag that changed something";
        EXPECT_EQ(monitorFrames, moved ? 1 : 0) << "the monitor shows the changed mix once, at the drop";
    }
    GetVideoServices().DrawVideoAtPlayCursor = nullptr;
}

TEST_F(ArrangerMouse, AnIntelliDragTakesTheLinkedObjectsAlongAndLeavesThemAsTheyWere)
{
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_INTELLI));
    PlayListEntry* grabbed = Add(1, 4000, 10000);
    // Sharing the time from 9000 to 10000 with the grabbed object links it to the cluster. It
    // follows by the same 2000 samples but stays on its own track. The object on track 3 starts at
    // 20000, after the cluster's end at 15000, and stays put.
    PlayListEntry* linked = Add(2, 9000, 15000); // overlaps it on the track below
    PlayListEntry* apart = Add(3, 20000, 24000);
    const int x = X(7000), y = Y(1);
    Drag({{x, y}, {x + 10, y}, {x + 20, y}});
    EXPECT_EQ(grabbed->ple_StartZeit, 6000);
    EXPECT_EQ(linked->ple_StartZeit, 11000) << "the linked cluster moves along";
    EXPECT_EQ(apart->ple_StartZeit, 20000);
    EXPECT_EQ(GetTrackIndexOfObject(p, linked), 2);
    EXPECT_TRUE(grabbed->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(linked->ple_Flags & PLE_SELECTED) << "the cluster's selection ends with the drag";
    // The drag marks the cluster with this flag for its duration. A mark left behind would still
    // be set on the objects when the next drag starts, so both must have lost it by now.
    EXPECT_FALSE((grabbed->ple_Flags | linked->ple_Flags) & PLE_RIPPLE_MARK);
}

TEST_F(ArrangerMouse, APressInTheCurveModeShowsTheVolumeCurveOfASoundObject)
{
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_RUBBER));
    PlayListEntry* sound = Add(0, 2000, 8000);
    // A picture has no sound of its own here, so the press on it must not bring up a volume curve.
    PlayListEntry* picture = built->Add(1, 2000, 8000, MF_PICTURE);
    Drag({{X(5000), Y(0)}});
    EXPECT_TRUE(RubberIsActive(sound, RFX_VOLUME, 0));
    EXPECT_EQ(sound->ple_StartZeit, 2000) << "the curve mode drags no objects";
    Drag({{X(5000), Y(1)}});
    EXPECT_FALSE(RubberIsActive(picture, RFX_VOLUME, 0));

    PlayListEntry* other = Add(2, 2000, 8000);
    GetEffectPageServices().IsDynamicFxDialogIdle = [](PlayListEntry*) { return true; };
    Drag({{X(5000), Y(2)}});
    GetEffectPageServices().IsDynamicFxDialogIdle = nullptr;
    EXPECT_FALSE(RubberIsActive(other, RFX_VOLUME, 0)) << "the open dynamic-effects dialog keeps the curve choice";
}

TEST_F(ArrangerMouse, InTheCurveModeAPressOnTheLineSetsAPointAndTheDragMovesIt)
{
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_RUBBER));
    PlayListEntry* sound = Add(0, 2000, 8000);
    const int32_t undos = p->pi_UndoPICount;
    // The first press just brings the curve up for editing and sets no point, although it falls on
    // the object. The presses after it work on the curve that is now shown.
    Drag({{X(5000), Y(0)}});
    RubberCurve* curve = GetEditedCurve(sound);
    ASSERT_NE(curve, nullptr) << "the first press shows the volume curve for editing";
    EXPECT_EQ(curve->rb_EffectId, RFX_VOLUME);
    EXPECT_EQ(curve->rb_PointCount, 0);
    SampleInfo* track = FindTrackOfObjectInProjekt(p, sound);
    TrackViewRect* strip = &track->si_Views[0];
    // Turns a curve value into a window y, so that the presses can be aimed at the line and at a
    // wanted value without knowing the strip's scale.
    const auto yOf = [&](int32_t value) { return CurveValueToY(p, track, strip, sound, curve, value); };
    const int32_t neutral = GetEffectDefaultValue(RFX_VOLUME, 0);

    // Six pixels beside the line count as a miss, while one pixel beside it, in the next drag, is
    // a hit. The reach of the line lies between the two.
    Drag({{X(4000), yOf(neutral) + 6}});
    EXPECT_EQ(curve->rb_PointCount, 0) << "a press off the line sets no point";
    Drag({{X(5000), yOf(neutral) + 1}, {X(5000), yOf(-16000)}});
    ASSERT_EQ(curve->rb_PointCount, 1);
    RubberPoint* point = FirstPoint(curve);
    EXPECT_EQ(GetPointArrangementPos(sound, point, 1.0), 5000);
    // A pixel row stands for more than one value, so the point need not land on exactly -16000.
    // The expected value goes through the same way from value to y and back. The bound below then
    // makes sure that the point really moved far down.
    EXPECT_EQ(point->rp_Value, YToCurveValue(p, track, strip, sound, curve, yOf(-16000)));
    EXPECT_LT(point->rp_Value, -12000);
    EXPECT_EQ(p->pi_UndoPICount, undos + 1) << "setting and dragging the point is one step";
    EXPECT_EQ(sound->ple_StartZeit, 2000);
    EXPECT_EQ(sound->ple_EndZeit, 8000);

    // A press on the point grabs it; Shift keeps its time.
    Drag({{X(5000) + 2, yOf(point->rp_Value)}, {X(6000), yOf(8000)}}, MOUSE_KEY_SHIFT);
    EXPECT_EQ(curve->rb_PointCount, 1);
    EXPECT_EQ(GetPointArrangementPos(sound, point, 1.0), 5000);
    EXPECT_GT(point->rp_Value, 4000);
    EXPECT_EQ(p->pi_UndoPICount, undos + 2);
}

TEST_F(ArrangerMouse, AMovePastTheEndMakesTheMovieLonger)
{
    PlayListEntry* o = Add(0, 4000, 10000);
    // The project is cut down to 12000 so that the end of the moved object, 10000 plus 40 pixels
    // of 100 samples, passes it at 14000.
    p->pi_Size = 12000;
    const int x = X(7000), y = Y(0);
    Drag({{x, y}, {x + 40, y}});
    EXPECT_EQ(o->ple_EndZeit, 14000);
    EXPECT_GE(p->pi_Size, 14000);
}

TEST_F(ArrangerMouse, ACtrlDragBeyondFivePixelsMovesACopy)
{
    PlayListEntry* o = Add(0, 4000, 10000);
    o->ple_Flags |= PLE_SELECTED;
    const int x = X(7000), y = Y(0);
    // The first move of 3 pixels is still within the limit where Ctrl copies nothing; the next
    // ones, 10 and 20, go beyond it. The copy ends 20 pixels from the press, at 6000, so the
    // distance counts from the press and not from where the copy was made.
    Drag({{x, y}, {x + 3, y}, {x + 10, y}, {x + 20, y}}, MOUSE_KEY_CONTROL);
    EXPECT_EQ(o->ple_StartZeit, 4000) << "the original stays";
    ASSERT_EQ(built->Track(0)->si_PlayListEntryCount, 2);
    // The copy may stand before or after the original in the track's list. With two entries it is
    // the neighbour of the original on whichever side there is one.
    PlayListEntry* copy = o == FirstEntry<PlayListEntry>(&built->Track(0)->si_PlayListEntryList) ? NextEntry(o)
                                                                                                 : PrevEntry(o);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ple_StartZeit, 6000);
    EXPECT_TRUE(copy->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(o->ple_Flags & PLE_SELECTED);
}

TEST_F(ArrangerMouse, TrimsOnTheHandlesAndANarrowObjectOnlyMoves)
{
    PlayListEntry* wide = Add(0, 4000, 14000);
    const RECT start = HandleRect(wide, HANDLE_START_TRIM);
    ASSERT_NE(start.left, -1);
    const int x = (start.left + start.right) / 2, y = (start.top + start.bottom) / 2;
    // The object is 100 pixels wide, enough for a trim. Ten pixels to the right bring the start to
    // 5000 while the end stays at 14000, so the object gets shorter instead of moving.
    Drag({{x, y}, {x + 10, y}});
    EXPECT_EQ(wide->ple_StartZeit, 5000);
    EXPECT_EQ(wide->ple_EndZeit, 14000);

    PlayListEntry* narrow = Add(1, 20000, 21000); // 10 pixels wide
    const RECT edge = HandleRect(narrow, HANDLE_START_TRIM);
    const int nx = edge.left != -1 ? (edge.left + edge.right) / 2 : X(20100);
    const int ny = edge.left != -1 ? (edge.top + edge.bottom) / 2 : Y(1);
    // Both ends go up by 1000 samples. Had the press caught a trim handle, one of them would have
    // stayed and the length of 1000 would have changed.
    Drag({{nx, ny}, {nx + 10, ny}});
    EXPECT_EQ(narrow->ple_StartZeit, 21000);
    EXPECT_EQ(narrow->ple_EndZeit, 22000) << "moved, not trimmed";
}

// Each handle of a sound object [4000, 14000) with fades of 3000 dragged by
// ten pixels (1000 samples) and released: the one value it holds changes,
// the drag is one undo step, and after the release the mouse drags nothing.
TEST_F(ArrangerMouse, EachHandlesDragEndsAtItsReleaseWithOneUndoStep)
{
    struct Row {
        const char* name;
        ObjectHandle handle;
        int dx;
        // A pointer to the member that the handle changes, so that one loop can check five
        // different fields. The value next to it is what that field must hold after the release.
        int32_t PlayListEntry::*field;
        int32_t value;
    };
    const Row rows[] = {
        {"start trim", HANDLE_START_TRIM, 10, &PlayListEntry::ple_StartZeit, 5000},
        {"end trim", HANDLE_END_TRIM, -10, &PlayListEntry::ple_EndZeit, 13000},
        {"fade in", HANDLE_FADE_IN, 10, &PlayListEntry::ple_StartOffset, 4000},
        {"fade out", HANDLE_FADE_OUT, -10, &PlayListEntry::ple_EndOffset, 4000},
        // A quarter down the body from its top: three quarters of the full volume.
        {"volume", HANDLE_VOLUME, 0, &PlayListEntry::ple_Volume, 49151},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (int32_t t = 0; t < 4; ++t)
            while (auto* old = FirstEntry<PlayListEntry>(&built->Track(t)->si_PlayListEntryList))
                RemovePlayListEntry(built->Track(t), old);
        PlayListEntry* o = Add(0, 4000, 14000);
        // The working copies of the fades are set together with the fades themselves, so that both
        // agree when the drag starts. The fade drags then end at 3000 + 1000 = 4000; the fade out
        // gets longer as its handle goes left.
        o->ple_StartOffset = o->ple_TempStartOffset = o->ple_EndOffset = o->ple_TempEndOffset = 3000;
        o->ple_Volume = 30000;
        const RECT h = HandleRect(o, r.handle);
        ASSERT_NE(h.left, -1);
        const int x = (h.left + h.right) / 2, y = (h.top + h.bottom) / 2;
        int toY = y;
        if (r.handle == HANDLE_VOLUME) {
            SampleInfo* track = FindTrackOfObjectInProjekt(p, o);
            TrackViewRect body{};
            ASSERT_TRUE(GetObjectViewRect(&body, track->si_Views[0], o, track, p, TV_LEVEL_BODY, TV_ORIGIN_VIEW,
                                          VIEW_RECT_FLAT));
            // The target is a quarter of the body's height below its top. Divisible by 4, that is
            // a whole pixel row and the result is exact: three quarters of 65535 is 49151.25, cut
            // to 49151.
            ASSERT_EQ(body.tv_Height % 4, 0);
            toY = body.tv_Top + body.tv_Height / 4;
        }
        const int32_t undos = p->pi_UndoPICount;
        Drag({{x, y}, {x + r.dx / 2, (y + toY) / 2}, {x + r.dx, toY}});
        EXPECT_EQ(o->*r.field, r.value);
        EXPECT_EQ(p->pi_UndoPICount, undos + 1);
        EXPECT_EQ(GetGrabbedObject(), nullptr);
        // A copy of the whole object, taken after the release. The next move comes with the button
        // up and lands far from the handle. If the gesture were still alive, one of the five
        // values compared would follow the mouse.
        const PlayListEntry after = *o;
        OnArrangerMouseMove({p, x + 3 * r.dx + 30, toY + 20, 0, false, false});
        EXPECT_EQ(o->ple_StartZeit, after.ple_StartZeit);
        EXPECT_EQ(o->ple_EndZeit, after.ple_EndZeit);
        EXPECT_EQ(o->ple_StartOffset, after.ple_StartOffset);
        EXPECT_EQ(o->ple_EndOffset, after.ple_EndOffset);
        EXPECT_EQ(o->ple_Volume, after.ple_Volume);
    }
}

TEST_F(ArrangerMouse, AFadeHandleDragChangesTheFadeAndCtrlStopsIt)
{
    PlayListEntry* o = Add(0, 2000, 20000);
    o->ple_StartOffset = o->ple_TempStartOffset = 3000;
    const RECT h = HandleRect(o, HANDLE_FADE_IN);
    ASSERT_NE(h.left, -1);
    const int x = (h.left + h.right) / 2, y = (h.top + h.bottom) / 2;
    // With Ctrl held the fade keeps its 3000 samples. The undo count is read after this drag, so
    // the single step expected below belongs to the second one.
    Drag({{x, y}, {x + 10, y}}, MOUSE_KEY_CONTROL);
    EXPECT_EQ(o->ple_StartOffset, 3000) << "with Ctrl a fade drag does nothing";
    const int32_t undos = p->pi_UndoPICount;
    // Two moves of 5 pixels each add up to 10, and the fade goes from 3000 to 4000. The handle
    // sits inside the object, yet the object's start stays where it is.
    Drag({{x, y}, {x + 5, y}, {x + 10, y}});
    EXPECT_EQ(o->ple_StartOffset, 4000);
    EXPECT_EQ(o->ple_StartZeit, 2000);
    EXPECT_EQ(p->pi_UndoPICount, undos + 1) << "one undo step for the whole drag";
}

TEST_F(ArrangerMouse, ADraggedStartSnapsToTheNearerEdgeOnTheTracksAround)
{
    p->pi_RasterOn = 1;
    // The range's left end is the play cursor. Near the aim it could attract the start as well, so
    // it is kept far off and leaves the object edges as the candidates.
    p->RangeInfo.ri_Left = 90000; // the play cursor far away
    Add(0, 10150, 11000);         // 50 from the aim, one track above
    Add(2, 10000, 11000);         // 100 from it, one track below
    Add(3, 10090, 11000);         // nearer still, but two tracks away
    PlayListEntry* o = Add(1, 2000, 4000);
    const int x = X(3000), y = Y(1);
    // 81 pixels bring the start from 2000 to 10100. The edge at 10150 is 50 away and wins over the
    // one at 10000, 100 away. The edge at 10090 is just 10 away but sits on track 3, and from
    // track 1 the neighbours 0 and 2 are searched.
    Drag({{x, y}, {x + 81, y}}); // the start aimed at 10100
    EXPECT_EQ(o->ple_StartZeit, 10150) << "the nearer of the two tracks beside it";
    // The object now runs from 10150 to 12150 and is grabbed in its middle. 52 pixels aim its
    // start at 15350, where no edge is close, so it stays exactly where it was dropped.
    Drag({{X(11150), y}, {X(11150) + 52, y}}); // aimed at 15350: nothing near
    EXPECT_EQ(o->ple_StartZeit, 15350);
}

TEST_F(ArrangerMouse, ALassoSelectsTheSameObjectsEitherWay)
{
    PlayListEntry* inside = Add(1, 6000, 9000);
    PlayListEntry* touching = Add(1, 12000, 15000);
    PlayListEntry* below = Add(3, 6000, 9000);
    for (bool leftToRight : {true, false}) {
        SCOPED_TRACE(leftToRight);
        DeselectObjectsInRange(p, 0, p->pi_Size);
        // The object outside the lasso is made the current one without being selected. After the
        // lasso the current object must be one of the selection, so the focus goes over to the
        // object inside.
        SetCurrentObject(p, below, false);
        // The corners are at 5000 on track 0 and 12000 on track 2. The second object starts
        // exactly at 12000, so it meets the lasso without lying in it, and track 3 is below the
        // lower corner. Swapping the corners must not change the result.
        const Step from{X(5000), Y(0)}, to{X(12000), Y(2)};
        if (leftToRight)
            Drag({from, {X(8000), Y(1)}, to});
        else
            Drag({to, {X(8000), Y(1)}, from});
        EXPECT_FALSE(IsLassoActive());
        EXPECT_TRUE(inside->ple_Flags & PLE_SELECTED);
        EXPECT_FALSE(touching->ple_Flags & PLE_SELECTED) << "touches the lasso at its edge only";
        EXPECT_FALSE(below->ple_Flags & PLE_SELECTED);
        EXPECT_EQ(FindCurrentObject(p, nullptr), inside) << "an unselected current object gives way";
    }
}

TEST_F(ArrangerMouse, AScrubSetsTheRangeAndGivesTheUsersRangeBack)
{
    Add(0, 2000, 8000);
    // Two odd values that no part of the gesture would produce by itself, so finding them again
    // after the release shows that the range was given back and not merely set anew.
    p->RangeInfo.ri_Left = 1234;
    p->RangeInfo.ri_Right = 5678;
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_SCRUBB));
    OnArrangerMouseDown(view.GetDC(), p, X(3000), Y(0), 0, false);
    EXPECT_TRUE(IsTemporaryPlaybackActive());
    EXPECT_EQ(p->RangeInfo.ri_Left, 3000);
    EXPECT_EQ(p->RangeInfo.ri_Right, 3000 + kScrubLength);
    // While the button is down the range follows the mouse and keeps its length of kScrubLength.
    // Just the release ends the temporary playback and returns the user's range.
    OnArrangerMouseMove({p, X(4000), Y(0), 0, true, false});
    EXPECT_EQ(p->RangeInfo.ri_Left, 4000);
    EXPECT_EQ(p->RangeInfo.ri_Right, 4000 + kScrubLength);
    OnArrangerMouseUp({p, X(4000), Y(0), 0, false, false});
    EXPECT_FALSE(IsTemporaryPlaybackActive());
    EXPECT_EQ(p->RangeInfo.ri_Left, 1234);
    EXPECT_EQ(p->RangeInfo.ri_Right, 5678);
}

TEST_F(ArrangerMouse, ADoubleClickOnAFadeHandleRemovesTheFadeWithOneUndoStep)
{
    PlayListEntry* o = Add(0, 2000, 20000);
    o->ple_StartOffset = o->ple_TempStartOffset = 3000;
    o->ple_EndOffset = o->ple_TempEndOffset = 3000;
    o->ple_Volume = 20000;
    struct Row {
        ObjectHandle handle;
        int32_t fadeIn, fadeOut, volume;
    };
    // The object is not rebuilt between the rows, so each expectation includes the resets before
    // it: the fade in is already gone in the second row, and both fades are gone in the third. The
    // volume goes to its full value, 0xFFFF, not to zero.
    const Row rows[] = {
        {HANDLE_FADE_IN, 0, 3000, 20000}, {HANDLE_FADE_OUT, 0, 0, 20000}, {HANDLE_VOLUME, 0, 0, 0xFFFF}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.handle);
        const RECT h = HandleRect(o, r.handle);
        ASSERT_NE(h.left, -1);
        const int32_t undos = p->pi_UndoPICount;
        EXPECT_TRUE(OnObjectDoubleClick(p, (h.left + h.right) / 2, (h.top + h.bottom) / 2, 0));
        EXPECT_EQ(o->ple_StartOffset, r.fadeIn);
        EXPECT_EQ(o->ple_EndOffset, r.fadeOut);
        EXPECT_EQ(o->ple_Volume, r.volume);
        EXPECT_EQ(p->pi_UndoPICount, undos + 1);
    }
    EXPECT_FALSE(OnObjectDoubleClick(p, X(25000), Y(0), 0)) << "nothing there";
}

// In the stretch mode a double click on an edge handle gives a stretched
// object its tempo back with one undo step; outside it the edge handle
// leaves the tempo alone.
TEST_F(ArrangerMouse, InTheStretchModeADoubleClickOnAnEdgeResetsTheTempo)
{
    PlayListEntry* o = Add(0, 2000, 20000);
    // The object mode comes first on purpose. It must leave the factor at 1.5 without an undo
    // step, and the stretch mode then resets it to 1.0 with one.
    for (const bool stretchMode : {false, true}) {
        SCOPED_TRACE(stretchMode ? "stretch mode" : "object mode");
        SetMouseModeWord(MouseModeForCommand(stretchMode ? MOUSE_MODE_STRETCH : MOUSE_MODE_OBJECT));
        // The test's samples carry no audio, so the factor lives in the object.
        SetPlayListEntryTSPSResParams(o, 1.5, 0, TSPS_RES_FLAG_USER_DEFINED_EFFECT, p);
        const RECT h = HandleRect(o, HANDLE_END_TRIM);
        ASSERT_NE(h.left, -1);
        const int32_t undos = p->pi_UndoPICount;
        OnObjectDoubleClick(p, (h.left + h.right) / 2, (h.top + h.bottom) / 2, 0);
        EXPECT_FLOAT_EQ(o->ple_Tsps.ts_TempoFactor, stretchMode ? 1.0f : 1.5f);
        EXPECT_EQ(p->pi_UndoPICount, undos + (stretchMode ? 1 : 0));
    }
}

TEST_F(ArrangerMouse, InTheStretchModeTheVolumeHandleIsThePitchAndADoubleClickResetsTheTempo)
{
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_STRETCH));
    PlayListEntry* o = Add(0, 2000, 20000);
    o->ple_Volume = 30000;
    const RECT h = HandleRect(o, HANDLE_VOLUME);
    ASSERT_NE(h.left, -1);
    const int x = (h.left + h.right) / 2, y = (h.top + h.bottom) / 2;
    // The mouse goes up to a quarter of the strip's height above its middle. The volume stays
    // 30000, since in this mode the same handle acts on the pitch.
    Drag({{x, y}, {x, Y(0) - kSingleViewStripHeight / 4}});
    EXPECT_EQ(o->ple_Volume, 30000) << "the height sets the pitch, not the volume";

    // The test's samples carry no audio, so the factor lives in the object.
    SetPlayListEntryTSPSResParams(o, 1.5, 0, TSPS_RES_FLAG_USER_DEFINED_EFFECT, p);
    ASSERT_FLOAT_EQ(o->ple_Tsps.ts_TempoFactor, 1.5f);
    const int32_t undos = p->pi_UndoPICount;
    EXPECT_TRUE(OnObjectDoubleClick(p, x, y, 0));
    EXPECT_FLOAT_EQ(o->ple_Tsps.ts_TempoFactor, 1.0f);
    EXPECT_EQ(p->pi_UndoPICount, undos + 1);

    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_OBJECT));
    const RECT v = HandleRect(o, HANDLE_VOLUME);
    ASSERT_NE(v.left, -1);
    const int vx = (v.left + v.right) / 2, vy = (v.top + v.bottom) / 2;
    // Back in the object mode, 8 pixels upwards make the object louder. The handle's rectangle is
    // read again first, because its meaning changed with the mode.
    Drag({{vx, vy}, {vx, vy - 8}});
    EXPECT_GT(o->ple_Volume, 30000) << "outside the stretch mode the handle is the volume";
    // The handle sits at the height of the volume, so its place is measured anew before each drag.
    // A first small move of 2 pixels towards the target starts the drag, then one jump leads far
    // outside the tracks.
    const auto dragHandleTo = [&](int y) {
        const RECT h = HandleRect(o, HANDLE_VOLUME);
        ASSERT_NE(h.left, -1);
        const int x = (h.left + h.right) / 2, from = (h.top + h.bottom) / 2;
        Drag({{x, from}, {x, from + (y > from ? 2 : -2)}, {x, y}});
    };
    // The mouse ends three strips below the last track, and the volume stops at 0 instead of going
    // negative. The next drag ends above the window and stops at 0xFFFF, the largest volume.
    dragHandleTo(Y(3) + kSingleViewStripHeight * 3);
    EXPECT_EQ(o->ple_Volume, 0) << "followed below the tracks";
    dragHandleTo(-40);
    EXPECT_EQ(o->ple_Volume, 0xFFFF) << "and above them";
}

TEST_F(ArrangerMouse, APressOnARulerLabelScrollsTheViewWithTheMouse)
{
    Add(0, 2000, 8000);
    // The strips move down to make room for the ruler above the first one.
    for (int32_t t = 0; t < 4; ++t)
        Strip(t).tv_Top += 40;
    // Starts at 10000 with the usual length, so that there is room to scroll in both directions
    // while the scale stays at 100 samples a pixel.
    SetWindow(10000, 38000);
    CDC* dc = view.GetDC();
    const RECT ruler = GetRulerRect(p, Strip(0), 0);
    const RulerStep labels = CalcRulerLabelStep(dc, p, Strip(0), 0);
    ASSERT_GT(labels.step, 0);
    // Aims at the second label, one step after the first, and 3 pixels into its text. At the
    // label's exact position the press would be on its very edge.
    const int x = SampleToViewX(static_cast<int32_t>(labels.first + labels.step), Strip(0), p) + 3;
    const int y = (ruler.top + ruler.bottom) / 2;
    ASSERT_LT(y, Strip(0).tv_Top);
    OnArrangerMouseDown(dc, p, x, y, 0, false);
    EXPECT_TRUE(IsRulerScrollActive());
    EXPECT_FALSE(IsLassoActive());
    OnArrangerMouseMove({p, x - 50, y, 0, true, false});
    EXPECT_EQ(Window(), std::make_pair(15000, 43000)) << "50 pixels of 100 samples";
    // The distance counts from the press. 500 pixels to the right ask for a start 50000 samples
    // before 10000; the view stops at 0 and keeps its length of 28000 instead of getting shorter.
    OnArrangerMouseMove({p, x + 500, y, 0, true, false});
    EXPECT_EQ(Window(), std::make_pair(0, 28000)) << "held at the project start";
    OnArrangerMouseUp({p, x, y, 0, false, false});
    EXPECT_FALSE(IsRulerScrollActive());

    OnArrangerMouseDown(dc, p, x + 20, y, 0, false);
    EXPECT_FALSE(IsRulerScrollActive()) << "away from the labels";
    OnArrangerMouseUp({p, x + 20, y, 0, false, false});
    view.ReleaseDC(dc);
}

// Objects that sound: their samples in memory, played through the virtual
// device.
struct SoundingArrangerMouse : ArrangerMouse {
    void SetUp() override
    {
        ArrangerMouse::SetUp();
        // From here on playback goes into a device in memory that the test advances by hand, so
        // what was played can be read back and the timing is the same on each run. Small buffers
        // of 1024 frames, four of them, keep the amount per step known.
        UseVirtualAudioDevice(&device);
        SampleBase->sb_StudioBuffer = 1024;
        SampleBase->sb_PlayBufferNumber = 4;
    }
    void TearDown() override
    {
        // The order matters: playback stops and the units close while the device still exists,
        // then the messages about finished buffers are delivered, and after that the device is
        // taken away. At the end the objects get their own sample records back, since the borrowed
        // ones belong to this fixture and not to the arrangement.
        StopPlaying();
        CloseAllPlayUnits();
        DispatchWaveOutDoneMessages(0);
        UseVirtualAudioDevice(nullptr);
        for (auto& [object, record] : borrowed)
            object->ple_SI = record;
        ArrangerMouse::TearDown();
    }
    // An object [0, 30000) playing frames whose values start at `base`.
    PlayListEntry* Sounding(int32_t track, int16_t base)
    {
        // Two channels of 40000 frames, interleaved, so the left value of frame f is at index 2 *
        // f. Neighbouring values differ by one until the ramp starts over after 7000, which makes
        // a position in the sound recognizable from what is heard. With a base of 9000 the peak is
        // 15999, still within 16 bits.
        std::vector<int16_t> values(2 * 40000);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<int16_t>(base + i % 7000);
        sounds.push_back(std::make_unique<MemorySample>(values, 2, 8192));
        PlayListEntry* o = Add(track, 0, 30000);
        borrowed.emplace_back(o, o->ple_SI);
        o->ple_SI = &sounds.back()->info;
        // Add laid the source part before 50000; here it is set to begin at frame 0. As the object
        // also starts at 0, a position in the project is the same number as the frame in the
        // sample.
        o->ple_StartSample = o->ple_OrigStartSample = 0;
        o->ple_EndSample = o->ple_OrigEndSample = 30000;
        return o;
    }
    // The left channel of what the device played, after `buffers` more.
    std::vector<int16_t> Hear(int buffers)
    {
        for (int i = 0; i < buffers; ++i) {
            // One step plays 1024 frames, the size of one buffer. The messages are handed on after
            // each step so that the player can fill the buffer again before the next one is due.
            device.Step(1024);
            DispatchWaveOutDoneMessages(0);
        }
        const auto* frames = reinterpret_cast<const int16_t*>(device.Played().data());
        // A frame has 4 bytes, 16 bits for each of two channels. The number of bytes divided by 4
        // is the number of frames, and each second value is the left one.
        std::vector<int16_t> left(device.Played().size() / 4);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = frames[2 * i];
        return left;
    }

    CVirtualAudioDevice device;
    std::vector<std::unique_ptr<MemorySample>> sounds;
    std::vector<std::pair<PlayListEntry*, SampleInfo*>> borrowed;
};

TEST_F(SoundingArrangerMouse, AScrubPlaysTheSoundUnderThePressUntilTheRelease)
{
    Sounding(0, 1000);
    const std::vector<int16_t>& values = sounds.back()->data;
    SetStartEndMarkers(p, 1500, 25000);
    MarkerListEntry* start = FindStartMarker(p);
    ASSERT_NE(start, nullptr);
    // Read back instead of assuming 1500, in case the marker was placed elsewhere. The scrub must
    // leave it and the range as they are here.
    const int32_t startAt = start->mle_StartSample;
    const int32_t left = p->RangeInfo.ri_Left, right = p->RangeInfo.ri_Right;
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_SCRUBB));
    OnArrangerMouseDown(view.GetDC(), p, X(3000), Y(0), 0, false);
    EXPECT_TRUE(IsPlaying(p, 0));
    const std::vector<int16_t> played = Hear(16);
    const int16_t* heard = played.data();
    const size_t frames = played.size();
    ASSERT_GT(frames, size_t(kScrubLength) + 1000);
    // The window of the scrub from the press position plays over and over
    // (at the object's level).
    const double level = double(heard[0]) / values[2 * 3000];
    EXPECT_GT(level, 0.1);
    // The four frames cover the start of the window, its inside and two places after it began
    // again: frame kScrubLength + 5 must sound like frame 5. The tolerance of 2 allows for
    // rounding in the mix.
    for (size_t i : {size_t{1}, size_t{777}, size_t{kScrubLength} + 5, size_t{kScrubLength} + 777})
        EXPECT_NEAR(heard[i], level * values[2 * (3000 + i % kScrubLength)], 2) << "frame " << i;
    OnArrangerMouseUp({p, X(3000), Y(0), 0, false, false});
    EXPECT_FALSE(IsPlaying(p, 0));
    EXPECT_EQ(FindStartMarker(p)->mle_StartSample, startAt) << "the start marker is where it was";
    EXPECT_EQ(p->RangeInfo.ri_Left, left);
    EXPECT_EQ(p->RangeInfo.ri_Right, right);
}

TEST_F(SoundingArrangerMouse, ThePreviewModePlaysThePressedObjectAloneUntilTheRelease)
{
    PlayListEntry* pressed = Sounding(0, 1000);
    Sounding(1, 9000); // would be heard in the mix
    const std::vector<int16_t>& values = sounds.front()->data;
    // A play mode other than the one the audition needs, to be found again after the release.
    p->pi_PlayMode = 0x4;
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_PREVIEW));
    OnArrangerMouseDown(view.GetDC(), p, X(3000), Y(0), 0, false);
    EXPECT_TRUE(IsPlaying(p, 0));
    const std::vector<int16_t> heard = Hear(4);
    ASSERT_GT(heard.size(), 2000u);
    // The place where the audition begins is taken from the range set by the press, so the test
    // does not depend on how it is chosen. The second object overlaps the same time with higher
    // values; mixed in, it would bend the ratio measured on frame 0.
    const int32_t from = p->RangeInfo.ri_Left;
    const double level = double(heard[0]) / values[2 * from];
    EXPECT_GT(level, 0.1);
    for (size_t i : {size_t{1}, size_t{500}, size_t{2000}})
        EXPECT_NEAR(heard[i], level * values[2 * (from + i)], 2) << "only the pressed object, frame " << i;
    EXPECT_EQ(pressed->ple_StartZeit, 0) << "an audition moves nothing";
    OnArrangerMouseMove({p, X(5000), Y(0), 0, true, false});
    EXPECT_EQ(pressed->ple_StartZeit, 0);
    OnArrangerMouseUp({p, X(5000), Y(0), 0, false, false});
    EXPECT_FALSE(IsPlaying(p, 0));
    EXPECT_EQ(p->pi_PlayMode, 0x4) << "the play mode comes back";
}

// The frames the edit info asked the video output for.
struct Shown {
    // True for a frame of the object itself, false for a frame of the whole project at a position.
    // In the second case the mode holds whether a cached picture was allowed, 1 or 0.
    bool objectFrame;
    int32_t position;
    int mode;
    bool operator==(const Shown&) const = default;
};
std::vector<Shown> g_Shown;

TEST_F(ArrangerMouse, TheEditInfoPreviewsTheFrameAtTheEditedPosition)
{
    GetVideoServices().DrawObjectVideoFrame = [](PlayListEntry*, int32_t position, int mode) {
        g_Shown.push_back({true, position, mode});
    };
    GetVideoServices().ShowVideoFrameAt = [](ProjektInfo*, int32_t position, bool cached) {
        g_Shown.push_back({false, position, cached ? 1 : 0});
    };
    PlayListEntry* o = built->Add(0, 10000, 20000, MF_VIDEO);
    o->ple_StartOffset = 1000;
    // The samples of one millisecond, cut to a whole number after adding one. The end of an object
    // is no longer part of it, so the frame shown for an end lies this much before 20000.
    const auto m = static_cast<int32_t>(ProjektMillisecondsToSamples(p, 1.0) + 1);
    struct Row {
        int kind;
        uint32_t flags;
        std::vector<Shown> shown;
        const char* text;
    };
    // clang-format off
    const std::vector<Row> rows = {
        {1, 0, {{true, 10000, 1}}, "S: "},
        {2, 0, {{true, 20000 - m, 1}}, "E: "},
        {3, 0, {{true, 11000, 1}}, "SO: "},
        {4, 0, {{true, 20000 - m, 1}}, "EO: "},
        {5, kEditInfoPreview, {{true, 10000, 0x201}}, "S: "},
        {5, 0, {}, "S: "},
        {6, kEditInfoPreview, {}, nullptr},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        g_Shown.clear();
        ShowObjectEditInfo(p, o, r.kind, r.flags);
        EXPECT_EQ(g_Shown, r.shown);
        if (r.text) {
            // A search that may match at position 0 alone, so it tests the beginning of the text.
            // What follows the label depends on the time format.
            EXPECT_EQ(std::string(GetEditInfoText()).rfind(r.text, 0), 0u) << GetEditInfoText();
        }
    }

    // With the option on, the frame at the play cursor stands in.
    const int32_t saved = SaveSampleBase.Flags2;
    // The option is one bit of the stored settings. The cursor at 15000 lies inside the object,
    // and the project's picture there replaces the object's own. The whole word is saved before
    // and restored after.
    SaveSampleBase.Flags2 |= 0x1000000;
    p->RangeInfo.ri_Left = 15000;
    g_Shown.clear();
    ShowObjectEditInfo(p, o, 1, 0);
    EXPECT_EQ(g_Shown, (std::vector<Shown>{{false, 15000, 1}}));
    SaveSampleBase.Flags2 = saved;
    GetVideoServices().DrawObjectVideoFrame = nullptr;
    GetVideoServices().ShowVideoFrameAt = nullptr;
}

// What the replaced services were asked to open, in order. The menu tests further down use the
// same list and empty it when they begin.
std::vector<std::string> g_Opened;

TEST_F(ArrangerMouse, ADoubleClickOnTheBodyOpensTheEditorOfItsSource)
{
    GetRestorationServices().OpenAudioCleaningDialog = [](ProjektInfo*) { g_Opened.push_back("cleaning"); };
    GetTitleServices().EditObjectTitle = [](PlayListEntry*, ProjektInfo*) { g_Opened.push_back("title"); };
    GetTitleServices().UpdateTitleObjectBitmap = [](PlayListEntry*, ProjektInfo*, int) {
        g_Opened.push_back("rendered");
    };
    GetExplorerServices().ActivateExplorerTab = [](int tab) {
        g_Opened.push_back(std::to_string(tab));
        return 0;
    };
    struct Row {
        uint32_t media;
        std::vector<std::string> opened;
    };
    const Row rows[] = {{MF_FILE, {"cleaning"}},
                        {MF_TITLE, {"title", "rendered"}},
                        {MF_VIDEO, {"1394"}},
                        {MF_PICTURE, {"1394"}},
                        {MF_EFFECT, {}}};
    int32_t track = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.media);
        g_Opened.clear();
        // The objects of earlier rows stay, so each row takes the next track and after four tracks
        // moves on by 30000 samples. The fifth object lies on track 0 from 32000 to 50000. The
        // window follows by the same 30000, so the click at X(9000) hits position 39000.
        built->Add(track % 4, 30000 * (track / 4) + 2000, 30000 * (track / 4) + 20000, r.media);
        SetWindow(30000 * (track / 4), 30000 * (track / 4) + 28000);
        // The result tells whether the double click was used. For a generated effect nothing opens
        // and it is false.
        EXPECT_EQ(OnObjectDoubleClick(p, X(9000), Y(track % 4), 0), !r.opened.empty());
        EXPECT_EQ(g_Opened, r.opened);
        ++track;
    }
    GetRestorationServices().OpenAudioCleaningDialog = nullptr;
    GetTitleServices().EditObjectTitle = nullptr;
    GetTitleServices().UpdateTitleObjectBitmap = nullptr;
    GetExplorerServices().ActivateExplorerTab = nullptr;
}

std::vector<ProjektInfo*> g_RaisedDialogs;

// Whatever the double click did, the arrangement's object dialog comes back
// on top; a double click beside the objects leaves it.
TEST_F(ArrangerMouse, ADoubleClickBringsTheObjectDialogBack)
{
    GetEffectPageServices().RaiseObjectDialogOf = [](ProjektInfo* project) { g_RaisedDialogs.push_back(project); };
    GetRestorationServices().OpenAudioCleaningDialog = [](ProjektInfo*) {};
    PlayListEntry* o = built->Add(0, 2000, 20000, MF_FILE);
    // A fade gives the object a handle to reset in the second part. The body click at 9000 is well
    // past the fade's end at 5000, so it does not hit that handle.
    o->ple_StartOffset = 3000;
    EXPECT_TRUE(OnObjectDoubleClick(p, X(9000), Y(0), 0));
    EXPECT_EQ(g_RaisedDialogs, std::vector<ProjektInfo*>{p}) << "after the editor of the body";
    g_RaisedDialogs.clear();
    const RECT fade = HandleRect(o, HANDLE_FADE_IN);
    ASSERT_NE(fade.left, -1);
    EXPECT_TRUE(OnObjectDoubleClick(p, (fade.left + fade.right) / 2, (fade.top + fade.bottom) / 2, 0));
    EXPECT_EQ(o->ple_StartOffset, 0);
    EXPECT_EQ(g_RaisedDialogs, std::vector<ProjektInfo*>{p}) << "after a handle's reset";
    g_RaisedDialogs.clear();
    // The object ends at 20000, so 25000 is empty. The dialog must not come up for a click that
    // found nothing.
    EXPECT_FALSE(OnObjectDoubleClick(p, X(25000), Y(0), 0));
    EXPECT_TRUE(g_RaisedDialogs.empty());
    GetEffectPageServices().RaiseObjectDialogOf = nullptr;
    GetRestorationServices().OpenAudioCleaningDialog = nullptr;
}

// In an overlap a double click goes to the generated transition between the
// objects (its settings open), a press to the object after it.
TEST_F(ArrangerMouse, ADoubleClickInAnOverlapFindsTheGeneratedTransition)
{
    PlayListEntry* before = Add(0, 2000, 10000);
    PlayListEntry* transition = built->Add(0, 8000, 10000, MF_EFFECT);
    transition->ple_Flags2 |= PLE2_PARKED; // a transition object
    PlayListEntry* after = Add(0, 8000, 18000);
    // The transition was added between the two objects in time, but its place in the track's list
    // has to be right after the object before it. The asserts check that order before the search
    // relies on it.
    ReorderTransitionObjects(p);
    ASSERT_EQ(NextEntry(before), transition);
    ASSERT_EQ(NextEntry(transition), after);
    struct Row {
        const char* name;
        uint32_t transitionMedia;
        int32_t at;
        bool doubleClick;
        PlayListEntry* found;
    };
    const Row rows[] = {
        {"a press in the overlap", MF_EFFECT, 9000, false, after},
        {"a double click in the overlap", MF_EFFECT, 9000, true, transition},
        {"a double click past the transition", MF_EFFECT, 12000, true, after},
        {"a double click before the overlap", MF_EFFECT, 5000, true, before},
        {"a transition of a video source", MF_VIDEO, 9000, true, after},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The same object changes its kind from row to row. The last one makes it a video, and
        // although still flagged as parked it is passed over, so just generated effects are found
        // by the double click.
        transition->ple_SI->si_MediaFlags = r.transitionMedia;
        EXPECT_EQ(FindPressedObject(p, X(r.at), Y(0), r.doubleClick), r.found);
    }
}

TEST_F(ArrangerMouse, TheVolumeInfoReadsDecibels)
{
    PlayListEntry* o = Add(0, 2000, 8000);
    struct Row {
        int32_t volume;
        const char* text;
    };
    // Full volume is the reference, 0 dB. 32768 is half of it, and 20 times the logarithm of one
    // half is about -6. Zero has no logarithm, so the text stops at -96.
    const Row rows[] = {{0xFFFF, "V: 0 dB"}, {32768, "V: -6 dB"}, {0, "V: -96 dB"}};
    for (const Row& r : rows) {
        o->ple_Volume = r.volume;
        ShowObjectEditInfo(p, o, 0, 0);
        EXPECT_STREQ(GetEditInfoText(), r.text);
    }
}

// No named mode carries them: with 0x800 a click cuts the selection under
// it at the release, with 0x1000 a press deletes the selection.
TEST_F(ArrangerMouse, TheSplitFlagCutsAtTheReleaseAndTheDeleteFlagRemovesTheSelectionAtThePress)
{
    // Without the raster the cut lands exactly at the release position instead of being drawn to
    // an edge or a grid line.
    p->pi_RasterOn = 0;
    Add(0, 2000, 8000);
    PlayListEntry* other = Add(1, 2000, 8000);
    const uint32_t object = MouseModeForCommand(MOUSE_MODE_OBJECT);
    SetMouseModeWord(object | 0x800);
    int32_t undos = p->pi_UndoPICount;
    // Press and release differ by 1000 samples to show which of them counts. The cut is at 6000,
    // the release, and the object did not move although the mouse went 10 pixels.
    Drag({{X(5000), Y(0)}, {X(6000), Y(0)}});
    ASSERT_EQ(built->Track(0)->si_PlayListEntryCount, 2) << "cut at the release point, nothing dragged";
    PlayListEntry* left = FirstEntry<PlayListEntry>(&built->Track(0)->si_PlayListEntryList);
    PlayListEntry* right = NextEntry(left);
    EXPECT_EQ(std::make_pair(left->ple_StartZeit, left->ple_EndZeit), std::make_pair(2000, 6000));
    EXPECT_EQ(std::make_pair(right->ple_StartZeit, right->ple_EndZeit), std::make_pair(6000, 8000));
    EXPECT_FALSE((left->ple_Flags | right->ple_Flags | other->ple_Flags) & PLE_SELECTED) << "all deselected";
    EXPECT_EQ(other->ple_EndZeit, 8000) << "the unselected object stays whole";
    EXPECT_EQ(p->pi_UndoPICount, undos + 1);

    SetMouseModeWord(object | 0x1000);
    right->ple_Flags |= PLE_SELECTED;
    other->ple_Flags |= PLE_SELECTED;
    undos = p->pi_UndoPICount;
    // The press is on the right part, from 6000 to 8000, but the second selected object on another
    // track goes too. The left part is not selected and remains. Both removals make one undo step,
    // and no object is held for the move that follows.
    Drag({{X(7000), Y(0)}, {X(7500), Y(0)}});
    EXPECT_EQ(built->Track(0)->si_PlayListEntryCount, 1);
    EXPECT_EQ(FirstEntry<PlayListEntry>(&built->Track(0)->si_PlayListEntryList), left);
    EXPECT_EQ(built->Track(1)->si_PlayListEntryCount, 0) << "the whole selection went";
    EXPECT_EQ(p->pi_UndoPICount, undos + 1);
    EXPECT_EQ(GetGrabbedObject(), nullptr);
}

// The menus the view was asked to open: the menu and the object.
std::vector<std::pair<UINT, PlayListEntry*>> g_Menus;

struct ArrangerMenus : ArrangerMouse {
    void SetUp() override
    {
        ArrangerMouse::SetUp();
        g_Menus.clear();
        g_Opened.clear();
        // The three services are replaced by recorders, so no menu or editor opens and blocks the
        // test. Both lists are emptied first, because they outlive a single test.
        GetViewServices().ShowContextMenu = [](ProjektInfo*, int, int, UINT menu, PlayListEntry* object) {
            g_Menus.emplace_back(menu, object);
        };
        GetTitleServices().EditObjectTitle = [](PlayListEntry*, ProjektInfo*) { g_Opened.push_back("title"); };
        GetTitleServices().UpdateTitleObjectBitmap = [](PlayListEntry*, ProjektInfo*, int) {};
    }
    void TearDown() override
    {
        GetViewServices().ShowContextMenu = nullptr;
        GetTitleServices().EditObjectTitle = nullptr;
        GetTitleServices().UpdateTitleObjectBitmap = nullptr;
        // Tests point these entries at pictures that are their own local variables. The entries
        // are emptied here so that no later drawing reaches pictures that are gone.
        GetTransitionPictures() = TransitionPictures{};
        ArrangerMouse::TearDown();
    }
    // A press in the middle of the handle, a move of 20 pixels, the release.
    void DragFrom(PlayListEntry* o, ObjectHandle h, uint32_t keys = 0)
    {
        const RECT r = HandleRect(o, h);
        ASSERT_NE(r.left, -1) << "no handle " << h;
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        // The move of 20 pixels stands for 2000 samples. If the press leaves a drag running, the
        // object's start changes by that much, so an unchanged start shows that the press was used
        // up.
        Drag({{x, y}, {x + 20, y}}, keys);
    }
};

TEST_F(ArrangerMenus, TheMenuButtonOpensTheMenuOfTheSourceAndEndsThePress)
{
    struct Row {
        uint32_t media;
        std::vector<UINT> menus;
        std::vector<std::string> opened;
    };
    const Row rows[] = {{MF_WAVEFILE, {1013}, {}},
                        {MF_VIDEO, {1011}, {}},
                        {MF_PICTURE, {1011}, {}},
                        {MF_EFFECT, {920}, {}},
                        {MF_TITLE, {}, {"title"}}};
    int32_t track = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.media);
        g_Menus.clear();
        g_Opened.clear();
        // Four tracks hold four objects; the next one goes on track 0, 30000 samples later, and
        // the window moves with it. The handle is thus at the same kind of place in each row.
        const int32_t from = 30000 * (track / 4);
        SetWindow(from, from + 28000);
        PlayListEntry* o = built->Add(track % 4, from + 2000, from + 20000, r.media);
        ++track;
        const int32_t undos = p->pi_UndoPICount;
        DragFrom(o, HANDLE_DROP_DOWN);
        std::vector<UINT> menus;
        for (const auto& [menu, object] : g_Menus) {
            menus.push_back(menu);
            EXPECT_EQ(object, o);
        }
        EXPECT_EQ(menus, r.menus);
        EXPECT_EQ(g_Opened, r.opened);
        EXPECT_EQ(o->ple_StartZeit, from + 2000) << "the menu ended the drag";
        EXPECT_EQ(p->pi_UndoPICount, undos);
        // The object whose menu opened is selected as well, so that the commands have something to
        // act on. The title goes straight to its editor and stays unselected.
        EXPECT_EQ((o->ple_Flags & PLE_SELECTED) != 0, !r.menus.empty()) << "a menu's object is selected";
    }
    g_Menus.clear();
    // Five rows have passed, so this object runs from 62000 to 80000 and the window from 60000 to
    // 88000. It is separate from the others and has the same button for the right click.
    PlayListEntry* sound = built->Add(0, 32000 + 30000 * (track / 4), 50000 + 30000 * (track / 4), MF_WAVEFILE);
    SetWindow(30000 * (track / 4) + 30000, 30000 * (track / 4) + 58000);
    const RECT r = HandleRect(sound, HANDLE_DROP_DOWN);
    ASSERT_NE(r.left, -1);
    OnArrangerMouseDown(view.GetDC(), p, r.left + 2, r.top + 2, MOUSE_KEY_RIGHT, true);
    OnArrangerMouseUp({p, r.left + 2, r.top + 2, MOUSE_KEY_RIGHT, false, true});
    EXPECT_TRUE(g_Menus.empty()) << "a right click leaves the button to the view's own menu";
}

TEST_F(ArrangerMenus, ThePressOnTheBodyHoldsTheObjectWithItsCursor)
{
    PlayListEntry* o = Add(0, 2000, 20000);
    const HCURSOR held = ::LoadCursor(nullptr, MAKEINTRESOURCE(IDC_VIEW_OBJECT_HELD));
    ::SetCursor(nullptr);
    OnArrangerMouseDown(view.GetDC(), p, X(9000), Y(0), 0, false);
    // The cursor was cleared just before the press, so finding this one proves that the press set
    // it.
    EXPECT_EQ(::GetCursor(), held);
    OnArrangerMouseUp({p, X(9000), Y(0), 0, false, false});
    ::SetCursor(nullptr);
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_OBJECT) | 0x800);
    OnArrangerMouseDown(view.GetDC(), p, X(9000), Y(0), 0, false);
    EXPECT_NE(::GetCursor(), held) << "the splitting mode keeps its own cursor";
    OnArrangerMouseUp({p, X(9000), Y(0), 0, false, false});
    EXPECT_EQ(o->ple_StartZeit, 2000);
}

TEST_F(ArrangerMenus, TheTransitionAreasSelectTheObjectAloneAndOpenTheMenuOfTheirPlace)
{
    const auto orange = [](int, int) { return RGB(250, 120, 10); };
    const Picture24 large(16, 12, orange), small(8, 6, orange);
    GetTransitionPictures().arrangerDefault = &large.dib;
    GetTransitionPictures().arrangerSmall = &small.dib;
    // The groups show that a transition press selects one object: the last video and the sound on
    // track 1 share group 5, and the sound must stay unselected when the video is chosen.
    PlayListEntry* first = built->Add(0, 2000, 9000, MF_VIDEO, 4);
    PlayListEntry* last = built->Add(0, 12000, 19000, MF_VIDEO, 5);
    PlayListEntry* partner = built->Add(1, 12000, 19000, MF_WAVEFILE, 5);
    struct Row {
        const char* name;
        PlayListEntry* object;
        ObjectHandle area;
        int32_t trackTransitions; // the track's transition flag
        UINT menu;
        uint32_t intro, end;
    };
    // Place decides the menu: 1009 before the first object, 1010 after the last one, 987 between
    // two. The track's flag changes just the menu between two objects, to 4397; the last row has
    // the flag set and still gets 1009.
    const Row rows[] = {
        {"before the track's first object", first, HANDLE_TRANSITION_LEFT, 0, 1009, PLE3_INTRO_TRANSITION, 0},
        {"between two objects", last, HANDLE_TRANSITION_LEFT, 0, 987, 0, 0},
        {"between two objects of a track with its transition flag", last, HANDLE_TRANSITION_LEFT, 1, 4397, 0, 0},
        {"after the track's last object", last, HANDLE_TRANSITION_RIGHT, 1, 1010, 0, PLE4_END_TRANSITION},
        {"before the first object, with the flag", first, HANDLE_TRANSITION_LEFT, 1, 1009, PLE3_INTRO_TRANSITION, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        g_Menus.clear();
        built->Track(0)->si_TransitionFlag = r.trackTransitions;
        // The icons show on selected objects; old marks go with the press.
        for (PlayListEntry* o : {first, last, partner}) {
            // All three objects start out selected and with both marks. After the press, the
            // pressed object may keep just the mark of its place, and between two objects neither.
            // Marks from an earlier choice would otherwise still be there when a menu command is
            // applied.
            o->ple_Flags |= PLE_SELECTED;
            o->ple_Flags3 |= PLE3_INTRO_TRANSITION;
            o->ple_Flags4 |= PLE4_END_TRANSITION;
        }
        DragFrom(r.object, r.area);
        ASSERT_EQ(g_Menus.size(), 1u);
        EXPECT_EQ(g_Menus[0].first, r.menu);
        EXPECT_EQ(r.object->ple_Flags3 & PLE3_INTRO_TRANSITION, r.intro);
        EXPECT_EQ(r.object->ple_Flags4 & PLE4_END_TRANSITION, r.end);
        EXPECT_TRUE(r.object->ple_Flags & PLE_SELECTED);
        for (PlayListEntry* o : {first, last, partner}) {
            if (o != r.object) {
                EXPECT_FALSE(o->ple_Flags & PLE_SELECTED) << "selected alone, without its group";
            }
        }
        EXPECT_EQ(first->ple_StartZeit, 2000);
        EXPECT_EQ(last->ple_StartZeit, 12000);
    }
    // The arranger's own menu offers the transitions as the others do.
    HMENU own = LoadMenu(nullptr, MAKEINTRESOURCE(4397)), between = LoadMenu(nullptr, MAKEINTRESOURCE(987));
    ASSERT_TRUE(own && between);
    HMENU ownItems = GetSubMenu(own, 0), betweenItems = GetSubMenu(between, 0);
    ASSERT_TRUE(ownItems && betweenItems);
    // The counts have to agree before the loop, which takes its length from the first menu alone.
    // The submenus belong to their menus and are freed with them.
    ASSERT_EQ(GetMenuItemCount(ownItems), GetMenuItemCount(betweenItems));
    for (int i = 0; i < GetMenuItemCount(ownItems); ++i)
        EXPECT_EQ(GetMenuItemID(ownItems, i), GetMenuItemID(betweenItems, i));
    DestroyMenu(own);
    DestroyMenu(between);
}

std::vector<int32_t> g_FramesShown;

TEST_F(ArrangerMenus, APressOnAVideosBodyPreviewsTheFrameAtItsStart)
{
    GetVideoServices().ShowVideoFrameAt = [](ProjektInfo*, int32_t position, bool) {
        g_FramesShown.push_back(position);
    };
    // The sign tells the two services apart in one list: the project's frame is stored as its
    // position, the object's own frame as the negative position. The -2000 expected below is
    // therefore the object's frame at 2000.
    GetVideoServices().DrawObjectVideoFrame = [](PlayListEntry*, int32_t position, int) {
        g_FramesShown.push_back(-position);
    };
    built->Add(0, 2000, 20000, MF_VIDEO);
    p->RangeInfo.ri_Left = 90000; // the play cursor outside the object
    g_FramesShown.clear();
    OnArrangerMouseDown(view.GetDC(), p, X(9000), Y(0), 0, false);
    EXPECT_EQ(g_FramesShown, std::vector<int32_t>{-2000}) << "the object's own frame at its start";
    OnArrangerMouseUp({p, X(9000), Y(0), 0, false, false});
    GetVideoServices().ShowVideoFrameAt = nullptr;
    GetVideoServices().DrawObjectVideoFrame = nullptr;
}

TEST_F(ArrangerMenus, TheEffectIconOfAGeneratedObjectTurnsItsDirection)
{
    GetVideoServices().ShowVideoFrameAt = [](ProjektInfo*, int32_t position, bool) {
        g_FramesShown.push_back(position);
    };
    GetVideoServices().DrawObjectVideoFrame = [](PlayListEntry*, int32_t position, int) {
        g_FramesShown.push_back(-position);
    };
    PlayListEntry* o = built->Add(0, 2000, 20000, MF_EFFECT);
    p->RangeInfo.ri_Left = 90000; // the play cursor outside the object
    const int32_t direction = GetObjectPlayDirection(o);
    DragFrom(o, HANDLE_EFFECT_ICON);
    EXPECT_NE(GetObjectPlayDirection(o), direction);
    EXPECT_TRUE(o->ple_Flags & PLE_USER_DIRECTION);
    // The object may start with either direction, so the expected flag is derived from the one
    // read at first. The check after the second press is the opposite of this one.
    EXPECT_EQ((o->ple_Flags & PLE_REVERSED) != 0, direction != 1) << "the icon shows the new direction";
    g_FramesShown.clear();
    // The first drag moved the object to 4000, so the cursor at 9000 now lies inside it. The
    // single positive entry means that the project's frame was shown once and that the object's
    // own frame, which would be negative, was not.
    p->RangeInfo.ri_Left = 9000;
    DragFrom(o, HANDLE_EFFECT_ICON);
    EXPECT_EQ(GetObjectPlayDirection(o), direction) << "a second press turns it back";
    EXPECT_EQ((o->ple_Flags & PLE_REVERSED) != 0, direction == 1);
    EXPECT_EQ(g_FramesShown, std::vector<int32_t>{9000}) << "the frame at the play cursor, not the edit's preview";
    // The icon turns the direction but does not end the press. Two drags of 20 pixels add 2000
    // samples each, so the start ends at 6000.
    EXPECT_EQ(o->ple_StartZeit, 2000 + 2 * 2000) << "each press went on as a move";
    GetVideoServices().ShowVideoFrameAt = nullptr;
    GetVideoServices().DrawObjectVideoFrame = nullptr;
}

// The slide's buttons in the storyboard skin the main frame loaded, for as
// long as it lives.
struct SlideButtonsInSkin {
    SlideButtonsInSkin() : saved(GetStoryboardSkin())
    {
        StoryboardSlideSkin& skin = GetStoryboardSkin();
        // The buttons sit in a row between 44 and 60 with gaps of 4 pixels, and the time is above
        // them. They do not overlap, so the middle of each belongs to one button alone.
        skin.effectsButton = {8, 44, 24, 60};
        skin.audioButton = {28, 44, 44, 60};
        skin.rotateButton = {48, 44, 64, 60};
        skin.time = {8, 8, 40, 20};
        skin.titleButton = {68, 44, 84, 60};
        skin.transitionOffset = {0, 30};
    }
    ~SlideButtonsInSkin() { GetStoryboardSkin() = saved; }
    // A copy would put the saved skin back a second time when it is destroyed, possibly over a
    // skin set later.
    SlideButtonsInSkin(const SlideButtonsInSkin&) = delete;
    SlideButtonsInSkin& operator=(const SlideButtonsInSkin&) = delete;
    StoryboardSlideSkin saved;
};

std::vector<UINT> g_Messages;

TEST_F(ArrangerMenus, TheSlideButtonsOfTheStoryboardRotateOpenAndAsk)
{
    const SlideButtonsInSkin buttons;
    GetSettingsDialogServices().ShowObjectLengthDialog = [](ProjektInfo*, PlayListEntry*) {
        g_Opened.push_back("length");
    };
    GetRequesterServices().ShowMessageId = [](UINT id) { g_Messages.push_back(id); };
    SetDefaultViewModes();
    GetStoryboardSlideMetrics() = {100, 80, 20, {4, 6, 96, 66}};
    // The draw mode is looked up by its flag after the default modes are set, so the test does not
    // rely on the mode's number. The assert confirms that the view now counts as a storyboard.
    p->pi_DrawMode = FirstDrawModeWith(VM_STORYBOARD);
    ASSERT_TRUE(GetViewServices().IsStoryboardViewMode(p));
    SetStartEndMarkers(p, 1000, 90000);
    PlayListEntry* picture = built->Add(0, 10000, 20000, MF_PICTURE);
    struct Row {
        const char* name;
        uint32_t media;
        ObjectHandle button;
        std::vector<std::string> opened;
        std::vector<UINT> menus, messages;
        uint32_t turns;
    };
    const Row rows[] = {
        {"the rotate button turns a picture", MF_PICTURE, HANDLE_SLIDE_ROTATE, {}, {}, {}, 1},
        {"the time button opens the length", MF_PICTURE, HANDLE_SLIDE_TIME, {"length"}, {}, {}, 0},
        {"the title button opens the title editor", MF_PICTURE, HANDLE_SLIDE_TITLE, {"title"}, {}, {}, 0},
        {"the effects button opens the object menu", MF_PICTURE, HANDLE_DROP_DOWN, {}, {1011}, {}, 0},
        // No sound after it on its track: the play cursor, now at the slide,
        // lies in sound (the video's own).
        {"the sound button of a video with sound", MF_VIDEO | MF_FILE, HANDLE_SLIDE_AUDIO, {}, {}, {3336}, 0},
        {"the sound button of a silent video opens the audio menu", MF_VIDEO, HANDLE_SLIDE_AUDIO, {}, {1013}, {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        g_Opened.clear();
        g_Menus.clear();
        g_Messages.clear();
        // One slide serves for all rows; its source is switched between picture, silent video and
        // video with sound. The buttons act on these flags, so no second object is needed to
        // change the case.
        picture->ple_SI->si_MediaFlags = r.media;
        const uint32_t before = picture->ple_PictureFlags;
        // The cursor starts at 50000, outside the slide from 10000 to 20000. Finding it at the
        // slide's start afterwards shows that the press moved it.
        SetPlayCursorPos(p, 50000, -1, 0);
        const RECT button = HandleRect(picture, r.button);
        ASSERT_NE(button.left, -1);
        const int x = (button.left + button.right) / 2, y = (button.top + button.bottom) / 2;
        OnArrangerMouseDown(view.GetDC(), p, x, y, 0, false);
        OnArrangerMouseUp({p, x, y, 0, false, false});
        EXPECT_EQ(g_Opened, r.opened);
        std::vector<UINT> menus;
        for (const auto& shown : g_Menus)
            menus.push_back(shown.first);
        EXPECT_EQ(menus, r.menus);
        EXPECT_EQ(g_Messages, r.messages);
        // The lowest two bits hold the quarter turns. Subtracting and masking with 3 counts
        // correctly when they wrap: from 3 back to 0 gives 1.
        EXPECT_EQ((picture->ple_PictureFlags - before) & 3, r.turns) << "quarter turns";
        if (r.button != HANDLE_SLIDE_ROTATE) {
            EXPECT_EQ(GetPlayCursorPos(p), GetObjectStartPos(picture)) << "the play cursor goes to the slide";
        }
    }
    p->pi_DrawMode = 0;
    GetStoryboardSlideMetrics() = {};
    GetTransportServices().GetSkinRect = nullptr;
    GetSettingsDialogServices().ShowObjectLengthDialog = nullptr;
    GetRequesterServices().ShowMessageId = nullptr;
}

// In the storyboard every slide has one transition tile, after it; the slot
// before the first slide is the intro's, one slide further left.
TEST_F(ArrangerMenus, TheStoryboardsSlotBeforeItsFirstSlideOpensTheIntroMenu)
{
    const Picture24 tile(16, 12, [](int, int) { return RGB(250, 120, 10); });
    GetTransitionPictures().storyboardDefault = &tile.dib;
    const SlideButtonsInSkin buttons;
    SetDefaultViewModes();
    GetStoryboardSlideMetrics() = {100, 80, 20, {4, 6, 96, 66}};
    p->pi_DrawMode = FirstDrawModeWith(VM_STORYBOARD);
    ASSERT_TRUE(GetViewServices().IsStoryboardViewMode(p));
    PlayListEntry* first = built->Add(0, 10000, 20000, MF_PICTURE, 4);
    PlayListEntry* second = built->Add(0, 20000, 30000, MF_PICTURE, 4);
    // In the arranger this flag changes the menu between two objects to 4397. Here it must have no
    // effect: the tile between the slides still opens 987.
    built->Track(0)->si_TransitionFlag = 1; // the storyboard keeps its own menu
    const int32_t slot = GetStoryboardSlideWidth(true);
    // The presses go where the tiles are drawn (beside the play cursor's
    // line at the first slide's left edge).
    MarkAllTracksForRedraw(p, -1);
    DrawStrips();
    {
        // In this view the left transition handle of a slide is the tile after it. One slot
        // further left is the tile before the first slide, which belongs to the intro. The press
        // point is moved 4 pixels off the middle to miss the cursor line.
        const RECT after = HandleRect(first, HANDLE_TRANSITION_LEFT);
        const int x = (after.left + after.right) / 2 - 4, y = (after.top + after.bottom) / 2;
        EXPECT_EQ(Pixel(x - slot, y), RGB(250, 120, 10)) << "the intro's tile";
        EXPECT_EQ(Pixel(x, y), RGB(250, 120, 10));
    }
    struct Row {
        const char* name;
        PlayListEntry* object; // whose tile
        int32_t shift;         // of the press from the tile's middle
        PlayListEntry* selected;
        UINT menu;
        uint32_t intro;
    };
    // The press is given as an offset from the tile's middle. One slot to the left of the second
    // slide's tile is the first one's, so that row selects the first slide and opens the menu
    // between slides. Six pixels right of the middle, past the last slide, opens the end menu.
    const Row rows[] = {
        {"the slot before the first slide", first, -slot, first, 1009, PLE3_INTRO_TRANSITION},
        {"the tile between the slides", first, 0, first, 987, 0},
        {"the right half of the tile past the last slide", second, 6, second, 1010, 0},
        {"the slot before the second slide is the first's tile", second, -slot, first, 987, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        g_Menus.clear();
        // Both slides carry the intro mark before each press. Only the slot before the first slide
        // may leave it set on the slide that gets selected.
        for (PlayListEntry* o : {first, second})
            o->ple_Flags3 |= PLE3_INTRO_TRANSITION;
        const RECT area = HandleRect(r.object, HANDLE_TRANSITION_LEFT);
        ASSERT_NE(area.left, -1);
        const int x = (area.left + area.right) / 2 + r.shift, y = (area.top + area.bottom) / 2;
        OnArrangerMouseDown(view.GetDC(), p, x, y, 0, false);
        OnArrangerMouseUp({p, x, y, 0, false, false});
        ASSERT_EQ(g_Menus.size(), 1u);
        EXPECT_EQ(g_Menus[0].first, r.menu);
        EXPECT_EQ(g_Menus[0].second, r.selected);
        EXPECT_EQ(r.selected->ple_Flags3 & PLE3_INTRO_TRANSITION, r.intro);
        EXPECT_TRUE(r.selected->ple_Flags & PLE_SELECTED);
        PlayListEntry* other = r.selected == first ? second : first;
        EXPECT_FALSE(other->ple_Flags & PLE_SELECTED) << "selected alone, without its group";
        EXPECT_EQ(first->ple_StartZeit, 10000);
        EXPECT_EQ(second->ple_StartZeit, 20000);
    }
    p->pi_DrawMode = 0;
    GetStoryboardSlideMetrics() = {};
    GetTransportServices().GetSkinRect = nullptr;
}

TEST_F(ArrangerMouse, TheEditedPositionsAreLinesThroughTheTracksUntilTheRelease)
{
    PlayListEntry* o = Add(1, 4000, 10000);
    const COLORREF line = GetCursorColor();
    // The play cursor has a line of the same colour as the edit lines. In sight, it could be
    // counted as one of them.
    p->RangeInfo.ri_Left = 90000; // the play cursor out of sight
    const int x = X(7000), y = Y(1);
    // Counts in how many of the upper three tracks the pixel at the position has the line's
    // colour. The row tested is 3 pixels above the middle of the strip.
    const auto linesAt = [&](int32_t position) {
        int found = 0;
        for (int32_t t = 0; t < 3; ++t) // the fourth lies below the window
            found += Pixel(X(position), Y(t) - 3) == line;
        return found;
    };
    OnArrangerMouseDown(view.GetDC(), p, x, y, 0, false);
    OnArrangerMouseMove({p, x + 30, y, 0, true, false});
    // The move of 30 pixels takes the object to 7000 to 13000. A line at each end crosses also the
    // tracks where the object is not, and the lines of the start before the move are gone.
    EXPECT_EQ(linesAt(7000), 3) << "start and end of the moved object through every track";
    EXPECT_EQ(linesAt(13000), 3);
    EXPECT_EQ(linesAt(4000), 0) << "the lines of the press position were erased";
    OnArrangerMouseUp({p, x + 30, y, 0, false, false});
    EXPECT_EQ(o->ple_StartZeit, 7000);
    EXPECT_EQ(linesAt(7000), 0);
    EXPECT_EQ(linesAt(13000), 0);
}

TEST_F(ArrangerMouse, ADragCarriesTheObjectsIntoAnotherArrangementWithAnUndoStepInEach)
{
    ArrangementBuilder other(2);
    ProjektInfo* q = other.vip;
    q->pi_View = &view; // its strips share the window
    q->pi_Size = 100000;
    q->pi_TimeUnit = 1;
    LayOutSingleView(q, kViewWidth, kHeaderWidth);
    for (int32_t t = 0; t < 2; ++t) {
        // The same window of 28000 samples as the first arrangement. Equal scales keep a pixel
        // worth 100 samples when the mouse crosses over.
        other.Track(t)->si_Views[0].tv_FirstPos = 0;
        other.Track(t)->si_Views[0].tv_LastPos = 28000;
    }
    PlayListEntry* o = Add(1, 4000, 10000);
    PlayListEntry* stays = Add(0, 20000, 24000);
    PlayListEntry* there = other.Add(0, 30000, 40000, MF_WAVEFILE);
    // Selected beforehand to see that it is not taken for a part of the drag. If it kept its
    // selection, the moves inside its arrangement would shift it along with the object that came
    // in.
    there->ple_Flags |= PLE_SELECTED;
    const int32_t undosHere = p->pi_UndoPICount, undosThere = q->pi_UndoPICount;
    const int x = X(7000);
    OnArrangerMouseDown(view.GetDC(), p, x, Y(1), 0, false);
    OnArrangerMouseMove({p, x + 10, Y(1), 0, true, false});
    // From here on the moves come from the other arrangement, which is how the drag learns that
    // the mouse has crossed over. The distance still counts from the press: 30 pixels in total
    // take the start from 4000 to 7000.
    OnArrangerMouseMove({q, x + 20, Y(0), 0, true, false});
    OnArrangerMouseMove({q, x + 30, Y(0), 0, true, false});
    OnArrangerMouseUp({q, x + 30, Y(0), 0, false, false});
    EXPECT_EQ(FindTrackOfObjectInProjekt(q, o), other.Track(0)) << "onto the track under the mouse";
    EXPECT_EQ(FindTrackOfObjectInProjekt(p, o), nullptr);
    EXPECT_EQ(o->ple_StartZeit, 7000);
    EXPECT_EQ(built->Track(1)->si_PlayListEntryCount, 0);
    EXPECT_EQ(FindTrackOfObjectInProjekt(p, stays), built->Track(0)) << "only the selection travels";
    EXPECT_TRUE(o->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(there->ple_Flags & PLE_SELECTED) << "the arrangement entered gives up its selection";
    EXPECT_EQ(there->ple_StartZeit, 30000) << "and its objects stay out of the drag";
    // Each arrangement has its own undo list. One step here restores the object that left, one
    // step there removes the object that came.
    EXPECT_EQ(p->pi_UndoPICount, undosHere + 1) << "the objects can be brought back where they left";
    EXPECT_EQ(q->pi_UndoPICount, undosThere + 1);
    RemovePlayListEntry(other.Track(0), o); // its sample belongs to the fixture's arrangement
}

// The point -1, -1 means that the explorer was not asked. It is set again before the second drag.
POINT g_ExplorerAsked{-1, -1};

TEST_F(ArrangerMouse, AMoveDroppedOverTheExplorerAsksItWithTheScreenPoint)
{
    GetExplorerServices().IsScreenPointOverExplorer = [](int x, int y) {
        g_ExplorerAsked = POINT{x, y};
        return true;
    };
    // The window goes to 40, 30 on the screen. The expected point is the release point in the
    // window plus this offset, so a point passed on in window coordinates would be noticed.
    view.SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PlayListEntry* o = Add(0, 4000, 20000);
    Drag({{X(9000), Y(0)}, {X(9000) + 10, Y(0)}});
    EXPECT_EQ(g_ExplorerAsked.x, X(9000) + 10 + 40);
    EXPECT_EQ(g_ExplorerAsked.y, Y(0) + 30);
    g_ExplorerAsked = POINT{-1, -1};
    const RECT end = HandleRect(o, HANDLE_END_TRIM);
    // A trim of the end handle by 10 pixels, released in the same way as the move. The explorer
    // would answer yes, but for a trim it must not even be asked.
    Drag({{end.left + 2, end.top + 2}, {end.left + 12, end.top + 2}});
    EXPECT_EQ(g_ExplorerAsked.x, -1) << "a trim is no drop";
    GetExplorerServices().IsScreenPointOverExplorer = nullptr;
}

} // namespace
