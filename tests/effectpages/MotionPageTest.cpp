// The motion page on the effect area with a recording monitor: the segment
// edited through edits, nudges, the aspect box and the tracker, the camera
// motions written as two key frames, the quick motion commands, and the
// whole picture shown in the monitor but never in an export.
#include "GeometryPageFixture.h"
#include "PilPicture.h"
#include "RectCompare.h"

#include "effectpages/ArrowNudges.h"
#include "effectpages/MotionPage.h"
#include "effectpages/VideoFramePtr.h"
#include "listeners/EffectPageServices.h"
#include "listeners/ExportServices.h"
#include "model/EffectValues.h"
#include "model/PlayListEntry.h"
#include "model/records/ModelRecords.h"
#include "pictures/PictureFiles.h"
#include "video/VideoEngine.h"
#include "video/VideoOutput.h"
#include "video/ObjectGeometry.h"
#include "views/RangeCursor.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MotionPageTest : public GeometryPageFixture<CEasyFx_MoveSubPage> {
protected:
    MotionPageTest() : GeometryPageFixture("IDC_DIALOG_SM_MOVE_SUB_PAGE") {}
    // The segment a key frame shows.
    RECT SegmentAt(int32_t key)
    {
        page->Geometry().DeselectKeyframes();
        page->Geometry().SelectKeyframe(key);
        const RECT segment = page->GetSegment(SIZEPOS_PIXELS);
        page->Geometry().DeselectKeyframes();
        return segment;
    }
    bool Shown(int id) { return page->GetDlgItem(id) && page->GetDlgItem(id)->IsWindowVisible(); }
};

TEST_F(MotionPageTest, TheEditToggleStopsAPlayingMovieWhenItGoesBackToEditing)
{
    ExpectTheEditToggleStopsAPlayingMovie(IDC_EASYFXMOVE_PREVIEW, IDC_EASYFXMOVE_EDIT);
}

TEST_F(MotionPageTest, TheShownPageEditsTheWholePictureAndGivesTheMonitorBack)
{
    EXPECT_TRUE(page->IsEditing());
    EXPECT_EQ(monitor.mode, TRACKER_MODE_MOTION_WHOLE);
    EXPECT_EQ(page->GetSegment(SIZEPOS_PIXELS), (RECT{0, 0, 320, 240}));
    EXPECT_FALSE(page->HasUserSegment());
    EXPECT_EQ(page->Edit(0).GetIntValue(), 320);
    EXPECT_EQ(page->Edit(1).GetIntValue(), 240);
    // The monitor shows the whole picture, unplaced.
    EXPECT_FALSE(SFXIsActive(object, RFX_WIDTH, SFX_HONOUR_SUPPRESSION));
    EXPECT_TRUE(SFXIsActive(object, RFX_WIDTH));
    page->PlaybackStarted(builder->vip);
    EXPECT_FALSE(page->IsEditing());
    EXPECT_EQ(monitor.mode, 7);
    EXPECT_TRUE(SFXIsActive(object, RFX_WIDTH, SFX_HONOUR_SUPPRESSION));
    page->PlaybackStopped(builder->vip);
    EXPECT_TRUE(page->IsEditing());
    area->ActivateTab(EXPLORER_TAB_TITLES);
    EXPECT_FALSE(page->IsEditing());
    EXPECT_EQ(monitor.mode, 7);
    EXPECT_TRUE(SFXIsActive(object, RFX_WIDTH, SFX_HONOUR_SUPPRESSION));
}

TEST_F(MotionPageTest, AnotherObjectTakesTheEditAndTheFirstShowsItsGeometryAgain)
{
    PlayListEntry* other = builder->Add(1, 120000, 168000);
    other->ple_PI = &picture;
    page->ObjectCurrentChanged(builder->vip, other);
    ASSERT_EQ(page->GetObject(), other);
    EXPECT_TRUE(page->IsEditing());
    EXPECT_TRUE(SFXIsActive(object, RFX_WIDTH, SFX_HONOUR_SUPPRESSION));
    EXPECT_EQ(page->Geometry().Object, other);
    EXPECT_TRUE(other->ple_FXSuppressedMask & SFX_SUPPRESS_GEOMETRY_IN_PREVIEW);
    page->ObjectRemoved(builder->vip, other); // gone: not touched, nothing bound
    EXPECT_EQ(page->Geometry().Object, nullptr);
    EXPECT_FALSE(page->IsEditing());
}

TEST_F(MotionPageTest, AnExportWhileThePageEditsKeepsTheObjectsGeometry)
{
    ASSERT_TRUE(page->IsEditing());
    GetExportServices().IsExportRunning = [] { return true; };
    EXPECT_TRUE(SFXIsActive(object, RFX_WIDTH, SFX_HONOUR_SUPPRESSION));
    EXPECT_TRUE(GetEffectiveEffectSet(object, SFX_HONOUR_SUPPRESSION).IsSet(RFX_X_POSITION));
    GetExportServices().IsExportRunning = nullptr;
    EXPECT_FALSE(GetEffectiveEffectSet(object, SFX_HONOUR_SUPPRESSION).IsSet(RFX_X_POSITION));
}

TEST_F(MotionPageTest, TheMonitorShowsTheWholePictureAndTheExportItsPlacement)
{
    PilPicture white(320, 240, "im.paste((255, 255, 255), (0, 0, 320, 240))\n");
    white.Place(object);
    object->ple_SI->si_MediaFlags = MF_PICTURE;
    object->ple_VideoFXFlags[0] = 0x400;
    ASSERT_TRUE(page->IsEditing());
    const auto render = [&](bool exporting) {
        if (exporting)
            GetExportServices().IsExportRunning = [] { return true; };
        const std::string box = white.LitBox(builder->vip, object->ple_StartZeit);
        GetExportServices().IsExportRunning = nullptr;
        return box;
    };
    EXPECT_EQ(render(false), "80 0 560 360"); // the whole 4:3 picture in the 16:9 frame
    const std::string exported = render(true);
    area->ActivateTab(EXPLORER_TAB_TITLES);
    const std::string placed = render(false); // where the object lies
    EXPECT_NE(placed, "80 0 560 360");
    EXPECT_EQ(exported, placed);
}

// Undo steps and the clipboard hold copies: none hides its geometry.
TEST_F(MotionPageTest, ACopyOfTheEditedObjectShowsItsGeometry)
{
    ASSERT_FALSE(SFXIsActive(object, RFX_WIDTH, SFX_HONOUR_SUPPRESSION));
    PlayListEntry* copy = DuplicatePlayListEntry(object);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(SFXIsActive(copy, RFX_WIDTH, SFX_HONOUR_SUPPRESSION));
    FreePlayListEntry(copy, true);
}

// A pan renders the segments it was made of: the frames at its keys and
// halfway match the picture's crops, scaled to the frame.
TEST_F(MotionPageTest, APanShowsTheSegmentsOfThePicture)
{
    PilPicture pattern(320, 240,
                       "im.putdata([(x * 255 // 319, y * 255 // 239, (x * 7 + y * 3) % 64 * 4)\n"
                       "            for y in range(240) for x in range(320)])\n");
    pattern.Place(object);
    object->ple_SI->si_MediaFlags = MF_PICTURE;
    object->ple_VideoFXFlags[0] = 0x400;
    page->RunMotion(MOTION_RIGHT);
    area->ActivateTab(EXPLORER_TAB_TITLES);
    const int32_t first = 48000, last = 96000 - 1920;
    const struct {
        int32_t position;
        const char* crop;
    } frames[] = {{first, "0 48 256 192"}, {(first + last) / 2, "32 48 288 192"}, {last, "64 48 320 192"}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.position);
        const std::string png = pattern.WriteFrame(builder->vip, f.position, "frame.png");
        ASSERT_FALSE(png.empty());
        const auto compared = tev::test::RunCommand(
            {tev::test::PythonInterpreter(), "-c",
             "import sys, numpy\nfrom PIL import Image\n"
             "l, t, r, b = map(int, sys.argv[3].split())\n"
             "want = Image.open(sys.argv[1]).convert('RGB').crop((l, t, r, b)).resize((640, 360), Image.BILINEAR)\n"
             "got = numpy.asarray(Image.open(sys.argv[2]).convert('RGB')).astype(int)\n"
             "diff = numpy.abs(got - numpy.asarray(want).astype(int)).mean()\n"
             "assert diff < 3, diff\n",
             pattern.path, png, f.crop});
        EXPECT_EQ(compared.exitCode, 0) << compared.output;
    }
}

TEST_F(MotionPageTest, ATitleHidesThePage)
{
    object->ple_SI->si_MediaFlags = MF_VIDEO | MF_TITLE;
    page->UpdateControls();
    EXPECT_FALSE(Shown(IDC_EASYFXMOVE_ZOOM_MOVE_LEFT));
    EXPECT_FALSE(Shown(IDC_EASYFXMOVE_EDITW));
    EXPECT_TRUE(Shown(IDC_EASYFXMOVE_ZOOM_RESET));
    object->ple_SI->si_MediaFlags = MF_VIDEO;
    page->UpdateControls();
    EXPECT_TRUE(Shown(IDC_EASYFXMOVE_ZOOM_MOVE_LEFT));
    EXPECT_FALSE(Shown(IDC_EASYFXMOVE_SPAN_USER));
}

// The picture is 320 x 240 (4:3) in an arrangement of 16:9.
TEST_F(MotionPageTest, APanRightRunsFromTheLeftEdgeToTheRightAtTheSameSize)
{
    page->OnAspectSelected(MOTION_ASPECT_FREE);
    page->RunMotion(MOTION_RIGHT);
    EXPECT_EQ(page->GetAspectIndex(), MOTION_ASPECT_ARRANGEMENT);
    EXPECT_EQ(page->Geometry().GetKeyframeCount(), 2);
    const int32_t first = page->Geometry().GetFirstKeyframe(), last = page->Geometry().GetLastKeyframe();
    EXPECT_EQ(first, 48000);
    EXPECT_EQ(last, 96000 - 1920); // one frame before the end
    // Fitted to 0, 30, 320, 210, the centred 80 %, at the left edge.
    EXPECT_EQ(SegmentAt(first), (RECT{0, 48, 256, 192}));
    EXPECT_EQ(SegmentAt(last), (RECT{64, 48, 320, 192}));
    EXPECT_TRUE(page->Geometry().GetKeyframeCurveFlags() & MOTION_GENERATED_CURVES);
    EXPECT_EQ(page->GetLastMotion(), MOTION_RIGHT);
    // Another time span moves both keys, not the segments.
    page->OnTimeSpanChanged(MOTION_SPAN_MIDDLE);
    EXPECT_EQ(page->Geometry().GetFirstKeyframe(), 48000 + 16800);
    EXPECT_EQ(page->Geometry().GetLastKeyframe(), 96000 - 16800);
    EXPECT_EQ(SegmentAt(48000 + 16800), (RECT{0, 48, 256, 192}));
    EXPECT_EQ(SegmentAt(96000 - 16800), (RECT{64, 48, 320, 192}));
}

TEST_F(MotionPageTest, ZoomsRunBetweenTheWholePictureAndTheCentre)
{
    page->RunMotion(MOTION_ZOOM_IN);
    const int32_t first = page->Geometry().GetFirstKeyframe(), last = page->Geometry().GetLastKeyframe();
    EXPECT_EQ(SegmentAt(first), (RECT{0, 30, 320, 210})); // the whole picture at the arrangement's aspect
    EXPECT_EQ(SegmentAt(last), (RECT{32, 48, 288, 192}));
    page->RunMotion(MOTION_ZOOM_OUT);
    EXPECT_EQ(SegmentAt(page->Geometry().GetFirstKeyframe()), (RECT{32, 48, 288, 192}));
    EXPECT_EQ(SegmentAt(page->Geometry().GetLastKeyframe()), (RECT{0, 30, 320, 210}));
    // Removing the motion keeps the segment the cursor shows.
    page->OnRemoveMotion();
    EXPECT_EQ(page->Geometry().GetKeyframeCount(), 0);
}

TEST_F(MotionPageTest, NudgesAndResizingKeepTheSegmentInsideThePicture)
{
    page->OnAspectSelected(MOTION_ASPECT_FREE);
    page->SetSegment(RECT{10, 10, 110, 90}, 0, SIZEPOS_PIXELS);
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    page->NudgeSegment(NUDGE_LEFT, 1.0, SIZEPOS_PIXELS);
    EXPECT_EQ(page->GetSegment(SIZEPOS_PIXELS), (RECT{9, 10, 109, 90}));
    EXPECT_TRUE(page->HasUserSegment());
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    page->NudgeSegment(NUDGE_UP, 50.0, SIZEPOS_PIXELS); // stops at the top, same size
    EXPECT_EQ(page->GetSegment(SIZEPOS_PIXELS), (RECT{9, 0, 109, 80}));
    // The picture (320 wide), not the wider arrangement, is the limit.
    page->NudgeSegment(NUDGE_RIGHT, 400.0, SIZEPOS_PIXELS);
    EXPECT_EQ(page->GetSegment(SIZEPOS_PIXELS), (RECT{220, 0, 320, 80}));
    page->NudgeSegment(NUDGE_DOWN, 5.0, SIZEPOS_PERCENT);
    EXPECT_EQ(page->GetSegment(SIZEPOS_PERCENT), (RECT{69, 5, 100, 38}));
    page->OnReset();
    ASSERT_FALSE(page->HasUserSegment());
    const int32_t beforeResize = builder->vip->pi_UndoPICount;
    page->OnShrink();
    EXPECT_TRUE(page->HasUserSegment()) << "a shrunk segment is the user's";
    EXPECT_EQ(builder->vip->pi_UndoPICount, beforeResize + 1);
    page->SetSegment(RECT{2, 10, 97, 90}, 0, SIZEPOS_PERCENT);
    page->OnEnlarge();
    const RECT enlarged = page->GetSegment(SIZEPOS_PERCENT);
    EXPECT_EQ(enlarged.left, 0);
    EXPECT_EQ(enlarged.right, 100);
    page->OnShrink();
    EXPECT_EQ(page->GetSegment(SIZEPOS_PERCENT).left, 3);
}

TEST_F(MotionPageTest, TypedValuesSetTheSegmentAndTheTrackerShowsAPart)
{
    page->OnAspectSelected(MOTION_ASPECT_FREE);
    page->OnValueEdit(IDC_EASYFXMOVE_EDITW, 160); // the left edge stays
    EXPECT_EQ(page->GetSegment(SIZEPOS_PIXELS), (RECT{0, 0, 160, 240}));
    EXPECT_EQ(monitor.mode, TRACKER_MODE_MOTION_SEGMENT);
    page->OnValueEdit(IDC_EASYFXMOVE_EDITL, 100); // the width stays
    EXPECT_EQ(page->GetSegment(SIZEPOS_PIXELS), (RECT{100, 0, 260, 240}));
    EXPECT_EQ(page->Edit(2).GetIntValue(), 100);
    page->SetUnits(SIZEPOS_PERCENT);
    EXPECT_EQ(page->Edit(0).GetIntValue(), 50);
    page->OnReset();
    EXPECT_EQ(page->GetSegment(SIZEPOS_PIXELS), (RECT{0, 0, 320, 240}));
    EXPECT_EQ(monitor.mode, TRACKER_MODE_MOTION_WHOLE);
}

TEST_F(MotionPageTest, OnlyTheFreeAspectKeepsTheSegment)
{
    page->OnAspectSelected(MOTION_ASPECT_FREE);
    page->SetSegment(RECT{10, 10, 110, 90}, 0, SIZEPOS_PIXELS);
    page->OnAspectSelected(MOTION_ASPECT_FREE);
    EXPECT_EQ(page->GetSegment(SIZEPOS_PIXELS), (RECT{10, 10, 110, 90}));
    page->OnAspectSelected(5); // 4:3: the whole picture already has it
    EXPECT_EQ(page->GetSegment(SIZEPOS_PIXELS), (RECT{0, 0, 320, 240}));
    page->OnAspectSelected(7); // 16:9
    const RECT wide = page->GetSegment(SIZEPOS_PIXELS);
    EXPECT_EQ(wide.right - wide.left, 320);
    EXPECT_EQ(wide.bottom - wide.top, 180);
}

TEST_F(MotionPageTest, WithoutTheFullPictureTheSegmentKeepsItsPlaceOnScreen)
{
    page->OnAspectSelected(MOTION_ASPECT_FREE);
    // A wide monitor: its picture lies 40 pixels in.
    page->Geometry().SetPreviewRect(RECT{0, 0, 400, 180});
    ASSERT_EQ(page->Geometry().PreviewRect.left, 40);
    page->ShowSegmentInTracker();
    page->SetFullPicture(false); // the picture stays where the tracker shows it, 4:3 in the middle
    EXPECT_EQ(page->Geometry().DstRect, (RECT{80, 0, 560, 360}));
    page->SetSegment(RECT{0, 0, 160, 240}, 0, SIZEPOS_PIXELS);
    EXPECT_EQ(page->Geometry().DstRect, (RECT{80, 0, 320, 360}));
    page->SetFullPicture(true); // the segment fills the frame
    page->SetSegment(RECT{0, 0, 160, 240}, 0, SIZEPOS_PIXELS);
    EXPECT_EQ(page->Geometry().DstRect, (RECT{0, 0, 640, 360}));
}

TEST_F(MotionPageTest, DraggingTheWholeSegmentNeverChangesItsSize)
{
    page->OnAspectSelected(MOTION_ASPECT_FREE);
    page->SetSegment(RECT{40, 40, 200, 160}, 0, SIZEPOS_PIXELS);
    page->ShowSegmentInTracker();
    const TrackerQuad old = monitor.shown.back();
    TrackerQuad now = old;
    // The tracker rounds the far corner differently.
    for (POINT& p : now.p)
        p.x += 7;
    now.p[2].x += 1;
    now.p[1].x += 1;
    ASSERT_TRUE(page->OnQuadrangleTracking(HANDLE_MOVE, old, &now));
    const RECT segment = page->GetSegment(SIZEPOS_PIXELS);
    EXPECT_EQ(segment.right - segment.left, 160);
    EXPECT_EQ(segment.bottom - segment.top, 120);
    EXPECT_GT(segment.left, 40);
    // An edge reported where the tracker shows it leaves the segment as it is.
    TrackerQuad same = now;
    ASSERT_TRUE(page->OnQuadrangleTracking(HANDLE_RIGHT, now, &same));
    EXPECT_EQ(page->GetSegment(SIZEPOS_PIXELS), segment);
}

TEST_F(MotionPageTest, ADraggedCornerTakesItsEdgesAlongAndTheOppositeCornerStays)
{
    page->OnAspectSelected(MOTION_ASPECT_FREE);
    page->SetSegment(RECT{40, 40, 200, 160}, 0, SIZEPOS_PIXELS);
    page->ShowSegmentInTracker();
    const TrackerQuad old = monitor.shown.back();
    // The tracker moves the dragged corner alone; its neighbours stay
    // where the whole segment's corners were.
    const int bottomRight = 2;
    TrackerQuad now = old;
    now.p[bottomRight].x -= 20;
    now.p[bottomRight].y -= 10;
    ASSERT_TRUE(page->OnQuadrangleTracking(bottomRight, old, &now));
    const RECT segment = page->GetSegment(SIZEPOS_PIXELS);
    EXPECT_EQ(segment.left, 40);
    EXPECT_EQ(segment.top, 40);
    EXPECT_LT(segment.right, 200);
    EXPECT_LT(segment.bottom, 160);
    // What the tracker shows is the segment's rectangle.
    EXPECT_EQ(now.p[1].x, now.p[2].x);
    EXPECT_EQ(now.p[3].y, now.p[2].y);
}

TEST_F(MotionPageTest, ADragRemakesAGeneratedPanUntilTheKeysAreEditedByHand)
{
    page->RunMotion(MOTION_RIGHT);
    const int32_t first = page->Geometry().GetFirstKeyframe(), last = page->Geometry().GetLastKeyframe();
    page->Geometry().DeselectKeyframes();
    page->Geometry().SelectKeyframe(first);
    // The start segment (0, 48, 256, 192) dragged up and right.
    const RECT shown = page->Geometry().SrcRectToPreview(RECT{40, 20, 296, 164});
    const RECT made = page->ApplyTrackerSegment(shown, HANDLE_MOVE, 1);
    EXPECT_FALSE(made.right - made.left <= 0);
    EXPECT_EQ(page->GetLastMotion(), MOTION_RIGHT);
    EXPECT_TRUE(page->Geometry().GetKeyframeCurveFlags() & MOTION_GENERATED_CURVES);
    EXPECT_EQ(SegmentAt(first), (RECT{40, 20, 296, 164})); // the pan starts where the user put it
    EXPECT_EQ(SegmentAt(last), (RECT{64, 20, 320, 164}));  // and ends at the far edge, at its height
    // A key edited on the strip ends the generated motion: a drag moves one key.
    EXPECT_TRUE(page->ApplyKeyEdit(0));
    EXPECT_EQ(page->GetTimeSpan(), MOTION_SPAN_USER);
    EXPECT_FALSE(page->Geometry().GetKeyframeCurveFlags() & MOTION_GENERATED_CURVES);
    page->Geometry().SelectKeyframe(first);
    page->ApplyTrackerSegment(page->Geometry().SrcRectToPreview(RECT{0, 0, 256, 144}), HANDLE_MOVE, 1);
    EXPECT_EQ(SegmentAt(first), (RECT{0, 0, 256, 144}));
    EXPECT_EQ(SegmentAt(last), (RECT{64, 20, 320, 164}));
    // With key frames the segment keeps the arrangement's aspect and the
    // picture fills the frame.
    page->UpdateControls();
    EXPECT_FALSE(page->GetDlgItem(IDC_EASYFXMOVE_CLIPAR)->IsWindowEnabled());
    EXPECT_FALSE(page->GetDlgItem(IDC_EASYFXMOVE_FULL_PICTURE)->IsWindowEnabled());
    EXPECT_EQ(page->IsDlgButtonChecked(IDC_EASYFXMOVE_FULL_PICTURE), BST_CHECKED);
    // The next motion takes the whole length again.
    page->RunMotion(MOTION_LEFT);
    EXPECT_EQ(page->GetTimeSpan(), MOTION_SPAN_WHOLE);
    EXPECT_EQ(page->Geometry().GetLastKeyframe(), 96000 - 1920);
}

// Keys of a generated motion whose pictures differ in one side only (here
// the end key's picture made wider at the same height) are no pan to
// remake: a drag moves the selected key alone.
TEST_F(MotionPageTest, ADragLeavesAMotionWhoseKeysDifferInWidthOnly)
{
    page->RunMotion(MOTION_RIGHT);
    CSizePos& geometry = page->Geometry();
    const int32_t first = geometry.GetFirstKeyframe(), last = geometry.GetLastKeyframe();
    geometry.Position = last;
    RECT wider = geometry.GetDstRect();
    wider.right += 40;
    geometry.SetDstRectKeyframe(wider);
    geometry.SetKeyframeCurveFlags(MOTION_GENERATED_CURVES);
    const RECT narrower = SegmentAt(last);
    ASSERT_NE(narrower, (RECT{64, 48, 320, 192}));
    page->Geometry().DeselectKeyframes();
    page->Geometry().SelectKeyframe(first);
    page->ApplyTrackerSegment(page->Geometry().SrcRectToPreview(RECT{40, 20, 296, 164}), HANDLE_MOVE, 1);
    EXPECT_EQ(SegmentAt(first), (RECT{40, 20, 296, 164}));
    EXPECT_EQ(SegmentAt(last), narrower) << "the end key is not remade";
}

TEST_F(MotionPageTest, ApplyToAllCopiesTheSegmentOrTheMotion)
{
    ProjektInfo larger = picture; // twice the picture: the segment goes over in per cent
    larger.pi_Res[0] = 640;
    larger.pi_Res[1] = 480;
    PlayListEntry* other = builder->Add(1, 120000, 168000);
    other->ple_PI = &larger;
    page->OnAspectSelected(MOTION_ASPECT_FREE);
    page->SetSegment(RECT{32, 24, 192, 144}, 0, SIZEPOS_PIXELS);
    ASSERT_TRUE(page->ApplyToAllObjects(false));
    EXPECT_EQ(GetObjectDestRect(other, 0, SIZE{640, 480}, 0), (RECT{64, 48, 384, 288}));
    page->RunMotion(MOTION_ZOOM_IN);
    ASSERT_TRUE(page->ApplyToAllObjects(false));
    CSizePos geometry;
    geometry.SetObject(other, builder->vip, nullptr, other->ple_StartZeit);
    EXPECT_EQ(geometry.GetKeyframeCount(), 2);
}

TEST_F(MotionPageTest, AKeyInsertedOnTheStripTakesTheSegmentTheTrackerShows)
{
    page->OnAspectSelected(MOTION_ASPECT_FREE);
    page->SetSegment(RECT{0, 48, 256, 192}, 0, SIZEPOS_PIXELS); // 16:9, as the arrangement
    page->ShowSegmentInTracker();
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    ASSERT_TRUE(page->InsertKeysAtPosition(GetPlayCursorPos(builder->vip)));
    EXPECT_EQ(page->Geometry().GetKeyframeCount(), 1);
    EXPECT_EQ(page->GetTimeSpan(), MOTION_SPAN_USER);
    EXPECT_EQ(page->GetAspectIndex(), MOTION_ASPECT_ARRANGEMENT);
    EXPECT_FALSE(page->Geometry().GetKeyframeCurveFlags() & MOTION_GENERATED_CURVES);
    EXPECT_EQ(SegmentAt(page->Geometry().GetFirstKeyframe()), (RECT{0, 48, 256, 192}));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
}

TEST_F(MotionPageTest, QuickCommandsMakeAMotionOrRemoveIt)
{
    area->ActivateTab(EXPLORER_TAB_TITLES);
    ASSERT_EQ(ApplyMotionToObject(nullptr, MOTION_RIGHT), 0);
    GetEffectPageServices().ApplyMotionEffect(object, 5); // zoom in, as the document's command asks
    CSizePos geometry;
    geometry.SetObject(object, builder->vip, nullptr, object->ple_StartZeit);
    EXPECT_EQ(geometry.GetKeyframeCount(), 2);
    EXPECT_EQ(geometry.GetFirstKeyframe(), 48000);
    EXPECT_TRUE(object->ple_Flags & 0x800);
    EXPECT_FALSE(object->ple_FXSuppressedMask & SFX_SUPPRESS_GEOMETRY_IN_PREVIEW);
    ApplyQuickMotion(object, 6);
    geometry.RebuildKeyframes();
    EXPECT_EQ(geometry.GetKeyframeCount(), 0);
}

} // namespace
