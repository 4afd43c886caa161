// The geometry page base: it hears the monitor's tracker only while active,
// selects the object under a click beside the quadrangle and copies its
// settings to the other video objects in one undo step.
#include "EffectAreaFixture.h"

#include "effectpages/SizePosPageBase.h"
#include "model/Undo.h"
#include "video/ObjectGeometry.h"
#include "views/RangeCursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A minimal page that records which calls of the base class arrive, so the tests can check the
// passing on without a real effect behind it.
class TrackingPage : public CEasyFx_Base_SizePos {
public:
    TrackingPage() : CEasyFx_Base_SizePos(IDD_TEST_PAGE) { m_effectIds = {RFX_WIDTH, RFX_X_POSITION, RFX_HEIGHT}; }
    void UpdateControls() override
    {
        // The base runs first; afterwards the geometry is given the page's current object and
        // project.
        CEasyFx_Base_SizePos::UpdateControls();
        m_geometry.SetObject(m_object, m_project, nullptr, 0);
    }
    void GetToolTipText(CString&, int) override {}
    void CopyToObject(PlayListEntry* target) override { copiedTo.push_back(target); }
    void OnQuadrangleChanged() override { ++changes; }
    bool OnQuadrangleTracking(uint8_t handle, const TrackerQuad&, TrackerQuad*) override
    {
        // The handle arrives as an unsigned byte, so -1 from the monitor is recorded as 255.
        handles.push_back(handle);
        return true;
    }
    void OnMonitorResized(int cx, int) override { width = cx; }

    std::vector<PlayListEntry*> copiedTo;
    std::vector<int> handles;
    int changes = 0, width = 0;
};

class SizePosPageBaseTest : public EffectAreaFixture {
protected:
    void SetUp() override
    {
        EffectAreaFixture::SetUp();
        // The monitor has to be registered before a page is added, because a page looks for its
        // tracker owner when it becomes active.
        SetVideoMonitorTrackerOwner(&monitor);
        builder->vip->pi_Res[0] = 640;
        builder->vip->pi_Res[1] = 360;
        picture.pi_Kind = PROJEKT_KIND_VIP;
        picture.pi_Res[0] = 320;
        picture.pi_Res[1] = 180;
        object->ple_PI = &picture;
        // A second picture over the right half of the frame at the same time.
        second = builder->Add(1, 48000, 96000);
        second->ple_PI = &picture;
        // The second object covers x from 320 up to 640 of the 640 x 360 output, the area the
        // click test aims at.
        SetObjectSizePosFromScale(second, builder->vip, 0, SIZE{640, 360}, -1.0, 320, 0, 320, 360);
        Select(object);
    }
    void TearDown() override
    {
        // The base takes its part down while the monitor is still registered. The registration
        // then ends before the monitor, a member of this fixture, is destroyed.
        EffectAreaFixture::TearDown();
        SetVideoMonitorTrackerOwner(nullptr);
    }
    TrackingPage* AddTrackingPage(int tab = EXPLORER_TAB_EFFECTS)
    {
        return static_cast<TrackingPage*>(pages->Add(tab, std::make_shared<TrackingPage>()));
    }
    CTrackerOwnerListenerAccu monitor;
    ProjektInfo picture{};
};

TEST_F(SizePosPageBaseTest, TheTrackerReachesTheActivePageOnly)
{
    TrackingPage* page = AddTrackingPage();
    ASSERT_TRUE(page->IsActive());
    EXPECT_EQ(page->TrackerOwner(), &monitor);
    EXPECT_EQ(monitor.GetCount(), 1);
    TrackerQuad quad{};
    // Handles from -1 to 8 are passed on; 9 and -2 are refused before the page hears of them, so
    // only three of the five calls are recorded.
    for (int handle : {3, -1, 9, 8, -2})
        EXPECT_EQ(monitor.FireQuadrangleTracking(handle, quad, &quad), handle >= -1 && handle <= 8) << handle;
    EXPECT_EQ(page->handles, (std::vector<int>{3, 255, 8}));
    monitor.FireQuadrangleChanged(TrackerQuad{}, TrackerQuad{}, 0);
    monitor.FireMonitorResized(480, 270);
    EXPECT_EQ(page->changes, 1);
    EXPECT_EQ(page->width, 480);
    // Another tab: no longer listening.
    area->ActivateTab(EXPLORER_TAB_TITLES);
    EXPECT_EQ(page->TrackerOwner(), nullptr);
    EXPECT_EQ(monitor.GetCount(), 0);
    monitor.FireQuadrangleChanged(TrackerQuad{}, TrackerQuad{}, 0);
    EXPECT_EQ(page->changes, 1);
    area->ActivateTab(EXPLORER_TAB_EFFECTS);
    EXPECT_EQ(monitor.GetCount(), 1);
    // The monitor going away leaves the page without owner.
    {
        // Attaching moves the page from the first monitor to this one. At the end of the block the
        // monitor is destroyed, and both the page's owner and the registered owner must then be
        // null instead of pointing to it.
        CTrackerOwnerListenerAccu other;
        SetVideoMonitorTrackerOwner(&other);
        page->AttachToMonitor();
        EXPECT_EQ(monitor.GetCount(), 0);
        EXPECT_EQ(page->TrackerOwner(), &other);
    }
    EXPECT_EQ(page->TrackerOwner(), nullptr);
    EXPECT_EQ(GetVideoMonitorTrackerOwner(), nullptr);
}

TEST_F(SizePosPageBaseTest, AClickBesideTheQuadrangleSelectsTheObjectUnderIt)
{
    TrackingPage* page = AddTrackingPage();
    ASSERT_EQ(page->GetPageObject(), object);
    // The position lies inside the second object's time from 48000 to 96000, so there is something
    // to find under the click.
    SetPlayCursorPos(builder->vip, 60000, -1, 0);
    // The preview shows the 640 x 360 output in 320 x 180, so lengths double on the way back. Its
    // offset equals that of the picture window and cancels out: x 200 becomes 400, inside the
    // second object's half.
    page->Geometry().PreviewRect = RECT{20, 10, 340, 190}; // half scale, offset
    // The picture window's client rectangle starts at (20, 10) too: a click
    // at (200, 50) of the window is output pixel (400, 100).
    page->ClickBesideQuadrangle(&monitor, POINT{200, 50}, RECT{20, 10, 360, 200});
    EXPECT_TRUE(second->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(object->ple_Flags & PLE_SELECTED);
    EXPECT_EQ(page->GetPageObject(), second);
    // Where nothing lies beyond the frame nothing changes.
    page->ClickBesideQuadrangle(&monitor, POINT{330, 185}, RECT{20, 10, 360, 200});
    // This click maps to (660, 370), outside the 640 x 360 output, and the selection made before
    // stays as it was.
    EXPECT_TRUE(second->ple_Flags & PLE_SELECTED);
}

TEST_F(SizePosPageBaseTest, ApplyToAllCopiesToTheOtherVideoObjectsInOneUndoStep)
{
    PlayListEntry* audio = builder->Add(1, 200000, 210000, MF_WAVEFILE);
    PlayListEntry* third = builder->Add(0, 120000, 130000);
    TrackingPage* page = AddTrackingPage();
    // The effects come in the order of their ids, not in the order the page listed them: the x
    // position is first although the width was named first. After the last one the answer is -1.
    EXPECT_EQ(page->GetFirstEffectId(), RFX_X_POSITION);
    EXPECT_EQ(page->GetNextEffectId(RFX_X_POSITION), RFX_WIDTH);
    EXPECT_EQ(page->GetNextEffectId(RFX_HEIGHT), -1);
    const int32_t changes = builder->vip->pi_ChangeCount;
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    // With true only selected objects are taken. Finding no other one still counts as success,
    // with nothing copied.
    ASSERT_TRUE(page->ApplyToAllObjects(true)); // none other selected
    EXPECT_TRUE(page->copiedTo.empty());
    third->ple_Flags |= PLE_SELECTED;
    audio->ple_Flags |= PLE_SELECTED;
    ASSERT_TRUE(page->ApplyToAllObjects(false));
    // The audio object is skipped although it is selected, and so is the page's own object. The
    // order follows the tracks: the object on track 0 comes before the one on track 1, which
    // starts earlier.
    EXPECT_EQ(page->copiedTo, (std::vector<PlayListEntry*>{third, second}));
    EXPECT_TRUE(third->ple_Flags & PLE_REDRAW);
    // Two calls give two changes and two undo steps, although the second call copied to two
    // objects: the count goes by call, not by target.
    EXPECT_EQ(builder->vip->pi_ChangeCount, changes + 2);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 2);
}

} // namespace
