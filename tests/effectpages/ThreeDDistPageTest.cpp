// The 3D distortion page: corner edits and tracker drags move single
// corners, the reset removes rotations, key frames and corners at once.
#include "GeometryPageFixture.h"
#include "PilPicture.h"
#include "RectCompare.h"

#include "effectpages/EffectItems.h"
#include "effectpages/ThreeDDistPage.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "video/Quadrangles.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

namespace {

class ThreeDDistPageTest : public GeometryPageFixture<CEasyFx3dDistPage> {
protected:
    ThreeDDistPageTest() : GeometryPageFixture("IDC_DIALOG_SM_3DDIST_SUB_PAGE") {}
    // Reads the quadrangle back from the object at the play cursor, not from the page's edit
    // fields. The points run clockwise: p[0] top left, p[1] top right, p[2] bottom right, p[3]
    // bottom left. An object placed at 100, 60 with a size of 200 x 150 therefore starts as (100,
    // 60), (300, 60), (300, 210), (100, 210).
    Quad Corners() const
    {
        return GetObjectCornersAt(object, builder->vip, GetPlayCursorPos(builder->vip), SIZE{640, 360},
                                  GetProjektAspectRatio(builder->vip), SOURCE_RECT_UNROUNDED);
    }
};

TEST_F(ThreeDDistPageTest, ACornerEditMovesThatCornerAlone)
{
    ASSERT_TRUE(page->IsEditing());
    EXPECT_EQ(monitor.mode, TRACKER_MODE_SIZEPOS);
    // The edit fields count the corners differently from Quad: bottom right y is the last field,
    // 7, while the same corner is p[2] in the quadrangle.
    EXPECT_EQ(page->Edit(0).GetIntValue(), 100); // top-left x
    EXPECT_EQ(page->Edit(7).GetIntValue(), 210); // bottom-right y
    // Taken before the edit, so that the check at the end counts what this one edit added to the
    // undo list.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    page->OnCornerEdit(IDC_EASYFX3DDIST_LTX, 130);
    const Quad q = Corners();
    EXPECT_NEAR(q.p[0].x, 130, 1);
    EXPECT_NEAR(q.p[0].y, 60, 1);
    EXPECT_NEAR(q.p[1].x, 300, 1);
    EXPECT_NEAR(q.p[2].y, 210, 1);
    EXPECT_NEAR(q.p[3].x, 100, 1);
    EXPECT_EQ(page->Edit(0).GetIntValue(), 130);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
}

// The engine draws the quadrangle the edits made: a white picture whose
// top-left corner moved 30 pixels right and bottom-right corner 40 down.
TEST_F(ThreeDDistPageTest, TheRenderedPictureHasTheEditedCorners)
{
    PilPicture white(320, 240, "im.paste((255, 255, 255), (0, 0, 320, 240))\n");
    white.Place(object);
    object->ple_SI->si_MediaFlags = MF_PICTURE;
    // The fixture's placement, measured against this source.
    SetObjectSizePosFromScale(object, builder->vip, 0, SIZE{640, 360}, -1.0, 100, 60, 200, 150);
    // The placement above went straight to the object, so the page has to read it again before the
    // corner edits build on it.
    page->RefreshObject(true);
    page->OnCornerEdit(IDC_EASYFX3DDIST_LTX, 130);
    page->OnCornerEdit(IDC_EASYFX3DDIST_RBY, 250);
    // The probe at 103, 62 lay inside the unmoved rectangle. It is dark now because the left edge
    // starts at x 130 on top.
    const int32_t at = GetPlayCursorPos(builder->vip);
    // Just inside and just outside each corner.
    EXPECT_EQ(white.LitAt(builder->vip, at, {{133, 62}, {127, 62}, {103, 62}}), "1 0 0") << "top left";
    EXPECT_EQ(white.LitAt(builder->vip, at, {{297, 62}, {303, 62}}), "1 0") << "top right stays";
    // y 214 is below the old bottom edge of 210, so it is lit just because the corner went down to
    // 250.
    EXPECT_EQ(white.LitAt(builder->vip, at, {{297, 246}, {297, 254}, {297, 214}}), "1 0 1") << "bottom right";
    EXPECT_EQ(white.LitAt(builder->vip, at, {{103, 207}, {103, 213}, {97, 207}}), "1 0 0") << "bottom left stays";
}

TEST_F(ThreeDDistPageTest, ADraggedCornerIsFreeAndAMoveKeepsTheShape)
{
    ASSERT_FALSE(monitor.shown.empty());
    TrackerQuad old = monitor.shown.back();
    TrackerQuad pulled = old;
    pulled.p[2].x += 15; // bottom-right, 30 output pixels
    // Handle 2 is the corner with the same index in the quadrangle. Tracker units are half the
    // output size here, so 15 units take x from 300 to 330.
    ASSERT_TRUE(monitor.FireQuadrangleTracking(2, old, &pulled));
    Quad q = Corners();
    EXPECT_NEAR(q.p[2].x, 330, 1);
    EXPECT_NEAR(q.p[2].y, 210, 1);
    EXPECT_NEAR(q.p[1].x, 300, 1);
    TrackerQuad moved = pulled;
    for (POINT& p : moved.p)
        p.x += 5, p.y += 5;
    // Handle 8 moves the whole shape. 5 units are 10 output pixels, so the pulled corner goes from
    // 330 to 340 and the top left one from 100, 60 to 110, 70.
    ASSERT_TRUE(monitor.FireQuadrangleTracking(8, pulled, &moved));
    q = Corners();
    EXPECT_NEAR(q.p[2].x, 340, 1);
    EXPECT_NEAR(q.p[0].x, 110, 1);
    EXPECT_NEAR(q.p[0].y, 70, 1);
    // The drag's end keeps it with one undo step.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    monitor.FireQuadrangleChanged(pulled, moved, 0);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
}

TEST_F(ThreeDDistPageTest, ResetRemovesRotationsKeyFramesAndCornersWithoutAsking)
{
    // A corner, a rotation and a key frame are put in place first, so that the checks after the
    // reset cannot pass on an untouched object.
    page->OnCornerEdit(IDC_EASYFX3DDIST_RTY, 90);
    SimpleFxItem(object, RFX_ROTATION_Z).SetActive(true);
    object->ple_FXValues[RFX_ROTATION_Z] = 4000;
    ASSERT_TRUE(page->InsertKeysAtPosition(GetPlayCursorPos(builder->vip) + 1920));
    ASSERT_GT(page->Geometry().GetKeyframeCount(), 0);
    page->OnReset();
    EXPECT_EQ(page->Geometry().GetKeyframeCount(), 0);
    EXPECT_FALSE(SFXIsActive(object, RFX_ROTATION_Z));
    EXPECT_FALSE(SFXIsActive(object, FX_3D_VIDEO_TOP));
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());
}

TEST_F(ThreeDDistPageTest, DroppingTheAnimationDropsTheRotationsToo)
{
    SimpleFxItem(object, FX_ROTATION_X).SetActive(true);
    object->ple_FXValues[FX_ROTATION_X] = 3000;
    ASSERT_TRUE(page->InsertKeysAtPosition(GetPlayCursorPos(builder->vip)));
    EXPECT_TRUE(SFXIsActive(object, FX_ROTATION_X)); // the first key frame keeps it
    // The answer must be queued before the edit, because the question comes up inside OnCornerEdit
    // while a key frame exists.
    sink.QueueAnswer(1);                             // "Cancella l'animazione e applica gli effetti statici"
    page->OnCornerEdit(IDC_EASYFX3DDIST_LBY, 230);
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    EXPECT_EQ(page->Geometry().GetKeyframeCount(), 0);
    EXPECT_FALSE(SFXIsActive(object, FX_ROTATION_X));
}

TEST_F(ThreeDDistPageTest, ACopyTakesTheCornersAndThePlacementButNotTheRotations)
{
    page->OnCornerEdit(IDC_EASYFX3DDIST_LTX, 140);
    SimpleFxItem(object, RFX_ROTATION_Z).SetActive(true);
    PlayListEntry* other = builder->Add(1, 120000, 168000);
    other->ple_PI = &picture;
    ASSERT_TRUE(page->ApplyToAllObjects(false));
    for (int id : {FX_3D_VIDEO_LEFT, FX_3D_VIDEO_TOP, RFX_X_POSITION, RFX_WIDTH}) {
        EXPECT_EQ(SFXIsActive(other, id), SFXIsActive(object, id)) << id;
        EXPECT_EQ(other->ple_FXValues[id], object->ple_FXValues[id]) << id;
    }
    // The rotation was switched on in the source object above, so an inactive one here means that
    // the copy left it out.
    EXPECT_FALSE(SFXIsActive(other, RFX_ROTATION_Z));
}

} // namespace
