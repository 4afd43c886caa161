// The size and position page on the effect area with a recording monitor:
// edits, placement buttons, nudges and tracker drags land in the object's
// size and position effects.
#include "GeometryPageFixture.h"
#include "PilPicture.h"
#include "RectCompare.h"

#include "effectpages/EffectItems.h"
#include "effectpages/SizePosPage.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "platform/mfc/Dialog.h"
#include "video/ObjectGeometry.h"
#include "video/VideoOutput.h"
#include "views/RangeCursor.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SizePosPageTest : public GeometryPageFixture<CEasyFxSizePosPage> {
protected:
    SizePosPageTest() : GeometryPageFixture("IDC_DIALOG_SM_SIZEPOS_SUB_PAGE") {}
};

TEST_F(SizePosPageTest, TheShownPageEditsInTheMonitorAndGivesTheTrackerBackWhenHidden)
{
    EXPECT_TRUE(page->IsActive());
    EXPECT_TRUE(page->IsEditing());
    EXPECT_EQ(monitor.mode, TRACKER_MODE_SIZEPOS);
    EXPECT_EQ(page->Geometry().GetOutputSize().cx, 640);
    EXPECT_EQ(page->Geometry().DstRect, (RECT{100, 60, 300, 210}));
    ASSERT_FALSE(monitor.shown.empty());
    const TrackerQuad& q = monitor.shown.back();
    EXPECT_EQ(q.p[0].x, 51); // half scale, a pixel inside
    EXPECT_EQ(q.p[2].y, 104);
    EXPECT_EQ(page->Edit(2).GetIntValue(), 200);
    area->ActivateTab(EXPLORER_TAB_TITLES);
    EXPECT_FALSE(page->IsEditing());
    EXPECT_EQ(monitor.mode, 7);
    EXPECT_EQ(monitor.GetCount(), 0);
}

TEST_F(SizePosPageTest, PlayingGivesTheMonitorBackUntilItStops)
{
    ASSERT_TRUE(page->IsEditing());
    page->PlaybackStarted(builder->vip);
    EXPECT_FALSE(page->IsEditing());
    EXPECT_EQ(monitor.mode, 7);
    page->PlaybackStopped(builder->vip);
    EXPECT_TRUE(page->IsEditing());
    EXPECT_EQ(monitor.mode, TRACKER_MODE_SIZEPOS);
}

TEST_F(SizePosPageTest, TheEditToggleStopsAPlayingMovieWhenItGoesBackToEditing)
{
    ExpectTheEditToggleStopsAPlayingMovie(IDC_EASYFXSP_PREVIEW, IDC_EASYFXSP_EDIT);
}

TEST_F(SizePosPageTest, TypedValuesKeepTheOtherEdgeAndTakeOneUndoStepEach)
{
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    page->OnValueEdit(IDC_EASYFXSP_EDIT_W, 240); // fixed aspect: 240 x 180
    EXPECT_EQ(Placed(), (RECT{100, 60, 340, 240}));
    page->OnValueEdit(IDC_EASYFXSP_EDIT_L, 20); // the width stays
    EXPECT_EQ(Placed(), (RECT{20, 60, 260, 240}));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 2);
    EXPECT_EQ(page->Edit(0).GetIntValue(), 20);
    // In per cent of the frame.
    page->SetUnits(SIZEPOS_PERCENT);
    EXPECT_EQ(page->Edit(2).GetIntValue(), 38);
    page->SetFixedAspect(false);
    page->OnValueEdit(IDC_EASYFXSP_EDIT_T, 50); // 180 pixels
    EXPECT_EQ(Placed(), (RECT{20, 180, 260, 360}));
}

TEST_F(SizePosPageTest, CentreFillAndOriginalSizePlaceThePicture)
{
    page->OnCentre();
    EXPECT_FALSE(SFXIsActive(object, RFX_X_POSITION));
    EXPECT_FALSE(SFXIsActive(object, RFX_Y_POSITION));
    EXPECT_EQ(object->ple_FXValues[RFX_X_POSITION], GetEffectDefaultValue(RFX_X_POSITION, 0));
    EXPECT_EQ(Placed(), (RECT{220, 105, 420, 255}));
    page->SetFixedAspect(false);
    page->OnFillFrame();
    EXPECT_EQ(Placed(), (RECT{0, 0, 640, 360}));
    page->OnOriginalSize();
    // The source's height, at the width its displayed aspect gives.
    const RECT native = Placed();
    EXPECT_EQ(native.bottom - native.top, 240);
    EXPECT_EQ(native.right - native.left, std::lround(240 * CorrectAspectForObject(object, SIZE{320, 240})));
    page->SetFixedAspect(true);
    page->OnFillFrame();
    EXPECT_EQ(Placed(), (RECT{0, 0, 640, 360}));
}

// What the engine draws after each placement, measured by python on the
// written frame: a white 4:3 picture in the black 16:9 frame.
TEST_F(SizePosPageTest, TheRenderedFrameShowsEachPlacement)
{
    PilPicture white(320, 240, "im.paste((255, 255, 255), (0, 0, 320, 240))\n");
    white.Place(object);
    object->ple_SI->si_MediaFlags = MF_PICTURE;
    // The fixture's placement, measured against this source.
    SetObjectSizePosFromScale(object, builder->vip, 0, SIZE{640, 360}, -1.0, 100, 60, 200, 150);
    page->RefreshObject(true);
    object->ple_VideoFXFlags[0] = 0x400;
    const auto box = [&] { return white.LitBox(builder->vip, GetPlayCursorPos(builder->vip)); };
    EXPECT_EQ(box(), "100 60 300 210");
    page->OnCentre();
    EXPECT_EQ(box(), "220 105 420 255");
    page->SetFixedAspect(true);
    page->OnFillFrame();
    EXPECT_EQ(box(), "80 0 560 360") << "the fixed aspect keeps the picture 4:3";
    page->SetFixedAspect(false);
    page->OnFillFrame();
    EXPECT_EQ(box(), "0 0 640 360") << "stretched over the frame";
    page->OnCentre();
    page->OnOriginalSize();
    const RECT native = Placed();
    EXPECT_EQ(box(), std::to_string(native.left) + " 0 " + std::to_string(native.right) + " 240");
    EXPECT_EQ(native.right - native.left, 320);
    // A corner dragged in the monitor, 20 by 15 monitor pixels: 40 by 30 in the frame.
    ASSERT_FALSE(monitor.shown.empty());
    const TrackerQuad before = monitor.shown.back();
    TrackerQuad pulled = before;
    pulled.p[2].x += 20;
    pulled.p[2].y += 15;
    ASSERT_TRUE(monitor.FireQuadrangleTracking(2, before, &pulled));
    monitor.FireQuadrangleChanged(before, pulled, 0);
    EXPECT_EQ(box(), std::to_string(native.left) + " 0 " + std::to_string(native.right + 40) + " 270");
}

TEST_F(SizePosPageTest, NudgesMoveByAPixelOrFivePerCentAndMayLeaveTheFrame)
{
    page->NudgeRect(NUDGE_RIGHT, 1.0, SIZEPOS_PIXELS);
    EXPECT_EQ(Placed(), (RECT{101, 60, 301, 210}));
    page->NudgeRect(NUDGE_UP, 5.0, SIZEPOS_PERCENT); // 5 % of 360 = 18
    EXPECT_NEAR(Placed().top, 42, 1);
    EXPECT_EQ(Placed().bottom - Placed().top, 150);
    for (int i = 0; i < 30; ++i)
        page->NudgeRect(NUDGE_LEFT, 5.0, SIZEPOS_PERCENT);
    EXPECT_LT(Placed().right, 0);
    // A key through the monitor is taken and reported as handled.
    const RECT before = Placed();
    EXPECT_TRUE(monitor.FireKeyPressed(VK_DOWN));
    EXPECT_EQ(Placed().top, before.top + 1);
    EXPECT_FALSE(monitor.FireKeyPressed('A'));
}

// In the page the arrow keys move the picture by a pixel; left and right
// stay with a value edit that has the focus, for its caret.
TEST_F(SizePosPageTest, ArrowKeysMoveThePictureButLeaveLeftAndRightToAFocusedEdit)
{
    const auto press = [&](UINT key) {
        MSG m{};
        m.hwnd = ::GetFocus();
        m.message = WM_KEYDOWN;
        m.wParam = key;
        return static_cast<CNonModalObjectDialog*>(page)->PreTranslateMessage(&m); // the page's own, through its base
    };
    page->Edit(0).SetFocus();
    ASSERT_EQ(::GetFocus(), page->Edit(0).GetSafeHwnd());
    const RECT start = Placed();
    (void)press(VK_LEFT);
    EXPECT_EQ(Placed(), start) << "the caret moved";
    (void)press(VK_RIGHT);
    EXPECT_EQ(Placed(), start);
    EXPECT_TRUE(press(VK_DOWN));
    EXPECT_EQ(Placed().top, start.top + 1);
    page->SetFocus();
    EXPECT_TRUE(press(VK_RIGHT));
    EXPECT_EQ(Placed().left, start.left + 1);
}

// A monitor window grown wider than the movie shows the picture centred in
// it; the tracker follows the picture there, and a drag there moves the
// picture by the picture's scale.
TEST_F(SizePosPageTest, AfterTheMonitorGrowsWiderTheTrackerStaysOnTheCentredPicture)
{
    GetVideoOutputSettings().keepAspectForMonitor = 1;
    ASSERT_TRUE(page->IsEditing());
    monitor.FireMonitorResized(640, 180); // 320 x 180 centred: offset 160
    ASSERT_FALSE(monitor.shown.empty());
    const TrackerQuad old = monitor.shown.back();
    EXPECT_EQ(old.p[0].x, 211);
    EXPECT_EQ(old.p[0].y, 31);
    EXPECT_EQ(old.p[2].x, 309);

    TrackerQuad now = old;
    for (POINT& p : now.p)
        p.x += 10;
    ASSERT_TRUE(monitor.FireQuadrangleTracking(HANDLE_MOVE, old, &now));
    EXPECT_EQ(page->Geometry().DstRect, (RECT{120, 60, 320, 210}));
}

TEST_F(SizePosPageTest, DraggingTheWholeQuadrangleNeverChangesItsShape)
{
    ASSERT_FALSE(monitor.shown.empty());
    const TrackerQuad old = monitor.shown.back();
    // The monitor's rounding made the moved quadrangle a pixel narrower.
    TrackerQuad now = old;
    for (POINT& p : now.p)
        p.x += 10, p.y += 5;
    now.p[1].x -= 1;
    now.p[2].x -= 1;
    ASSERT_TRUE(monitor.FireQuadrangleTracking(8, old, &now));
    EXPECT_EQ(Placed(), (RECT{120, 70, 320, 220}));
    EXPECT_EQ(now.p[1].x - now.p[0].x, old.p[1].x - old.p[0].x);
    // Corner 0 a pixel further down than the rest: the quadrangle moves by
    // its bounds, 10 by 5 monitor pixels.
    const TrackerQuad before = now;
    TrackerQuad skewed = now;
    for (POINT& p : skewed.p)
        p.x += 10, p.y += 5;
    skewed.p[0].y += 1;
    ASSERT_TRUE(monitor.FireQuadrangleTracking(8, before, &skewed));
    EXPECT_EQ(Placed(), (RECT{140, 80, 340, 230}));
    TrackerQuad back = skewed;
    for (POINT& p : back.p)
        p.x -= 10, p.y -= 5;
    ASSERT_TRUE(monitor.FireQuadrangleTracking(8, skewed, &back));
    now = back;
    // A corner drag resizes; the end of the drag commits it.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    TrackerQuad corner = now;
    corner.p[2].x += 20;
    corner.p[2].y += 15;
    page->Geometry().KeepAspect = false;
    ASSERT_TRUE(monitor.FireQuadrangleTracking(2, now, &corner));
    monitor.FireQuadrangleChanged(now, corner, 0);
    EXPECT_EQ(Placed(), (RECT{120, 70, 360, 250}));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
}

TEST_F(SizePosPageTest, TheFirstKeyFrameKeepsTheRotationAndLaterPlacementsAsk)
{
    SimpleFxItem(object, RFX_ROTATION_Z).SetActive(true);
    const int32_t at = GetPlayCursorPos(builder->vip) + 4800;
    ASSERT_TRUE(page->InsertKeysAtPosition(at));
    EXPECT_TRUE(SFXIsActive(object, RFX_ROTATION_Z));
    EXPECT_EQ(page->Geometry().GetKeyframeCount(), 1);
    EXPECT_EQ(page->Geometry().GetFirstKeyframe(), at);
    // "Mantieni animazione": the key frames stay and are followed again.
    sink.QueueAnswer(0);
    page->OnCentre();
    EXPECT_EQ(page->Geometry().GetKeyframeCount(), 1);
    EXPECT_TRUE(RubberIsActive(object, RFX_X_POSITION, 0));
    EXPECT_TRUE(RubberIsActive(object, RFX_WIDTH, 0));
    // Deleting the animation keeps the new static placement.
    sink.QueueAnswer(1);
    page->OnCentre();
    EXPECT_EQ(page->Geometry().GetKeyframeCount(), 0);
}

TEST_F(SizePosPageTest, ApplyToAllCopiesTheSizeAndPosition)
{
    PlayListEntry* other = builder->Add(1, 120000, 168000);
    other->ple_PI = &picture;
    ASSERT_TRUE(page->ApplyToAllObjects(false));
    EXPECT_EQ(other->ple_FXValues[RFX_WIDTH], object->ple_FXValues[RFX_WIDTH]);
    EXPECT_EQ(other->ple_FXValues[RFX_X_POSITION], object->ple_FXValues[RFX_X_POSITION]);
    EXPECT_TRUE(SFXIsActive(other, RFX_WIDTH));
}

} // namespace
