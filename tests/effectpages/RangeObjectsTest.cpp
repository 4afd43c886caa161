// The object range of the marker strip and the registry of active pages.
#include "EffectPagesFixture.h"

#include "effectpages/RangeObjects.h"
#include "listeners/VideoServices.h"
#include "model/Markers.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using RangeObjectsTest = EffectPagesFixture;

TEST_F(RangeObjectsTest, AnObjectRangeConvertsBetweenTimeAndSource)
{
    // Source position 1000 lies at time 48000, so the two scales differ by 47000: time 50000 is
    // source 50000 - 48000 + 1000 = 3000, and back again.
    object->ple_StartSample = 1000;
    object->ple_EndSample = 49000;
    PLERangeObject range(object, builder->vip);
    EXPECT_EQ(range.GetTrack(), builder->Track(0));
    EXPECT_EQ(range.GetSourceStart(), 1000);
    // The range ends one frame, here 1920, before the object does: 47080 in the source and 94080
    // in time.
    EXPECT_EQ(range.GetSourceEnd(), 49000 - 1920);
    EXPECT_EQ(range.GetStart(), 48000);
    EXPECT_EQ(range.GetEnd(), 96000 - 1920);
    EXPECT_EQ(range.TimeToSource(50000), 3000);
    EXPECT_EQ(range.SourceToTime(3000), 50000);
    EXPECT_EQ(range.GetVisibleSourceStart(), 1000);
    // The end converts exactly to the source's end: one frame before it.
    EXPECT_EQ(range.GetVisibleSourceEnd(), 49000 - 1920);
    // With an end offset the visible end is 49000 - 100 = 48900. The frame is not taken off here,
    // so this end lies behind the 47080 of GetSourceEnd.
    object->ple_EndOffset = 100;
    EXPECT_EQ(range.GetVisibleSourceEnd(), 48900);
}

TEST_F(RangeObjectsTest, ARangeWithoutObjectAnswersNeutrally)
{
    // Either half missing, the object or the arrangement, is enough for zeros and no track.
    for (PLERangeObject range : {PLERangeObject(nullptr, builder->vip), PLERangeObject(object, nullptr)}) {
        EXPECT_EQ(range.GetSourceStart(), 0);
        EXPECT_EQ(range.GetSourceEnd(), 0);
        EXPECT_EQ(range.GetStart(), 0);
        EXPECT_EQ(range.GetEnd(), 0);
        EXPECT_EQ(range.GetTrack(), nullptr);
    }
    // With neither of them there is no offset to apply, so both conversions hand the value back
    // unchanged instead of answering 0.
    PLERangeObject none(nullptr, nullptr);
    EXPECT_EQ(none.SourceToTime(123), 123);
    EXPECT_EQ(none.TimeToSource(123), 123);
}

TEST_F(RangeObjectsTest, SettingTheCursorMovesThePlayCursorAndAnnouncesIt)
{
    // Keeps the markers in the order they are announced. The test looks at the last one only, so
    // other announcements may come before it.
    struct Heard : IMarkerListener {
        void MarkerChanged(ProjektInfo*, MarkerListEntry* marker) override { markers.push_back(marker); }
        std::vector<MarkerListEntry*> markers;
    } heard;
    SampleBase->sb_ListenerAccu->AddMarkerListener(&heard);
    PLERangeObject range(object, builder->vip);
    range.SetCursor(60000, false);
    // The listener lives on this test's stack, so it is removed right after the call and before
    // the ASSERT below, which could leave the test early.
    SampleBase->sb_ListenerAccu->RemoveMarkerListener(&heard);
    EXPECT_EQ(range.GetCursor(), 60000);
    ASSERT_FALSE(heard.markers.empty());
    EXPECT_EQ(heard.markers.back(), FindStartMarker(builder->vip));
}

// The monitor follows the cursor only when the caller asks for the frame.
TEST_F(RangeObjectsTest, SettingTheCursorShowsTheFrameThereOnlyWhenAsked)
{
    // A static, because the lambda that fills it captures nothing; it is emptied before each pass.
    static std::vector<int32_t> shown;
    // Makes the arrangement long enough for both cursor positions, 60000 and 70000, to lie inside
    // it.
    builder->vip->pi_Size = 200000;
    MarkerPlacement at{};
    ASSERT_NE(NewCursorEntry(builder->vip, MARKER_START, &at, nullptr), nullptr);
    GetVideoServices().ShowVideoFrameAt = [](ProjektInfo*, int32_t position, bool) { shown.push_back(position); };
    PLERangeObject range(object, builder->vip);
    // Both tuples must have the same type for the braced list to be deduced, so the case without a
    // frame spells out an empty vector of int32_t.
    for (const auto& [position, redraw, expected] :
         {std::tuple{60000, true, std::vector<int32_t>{60000}}, std::tuple{70000, false, std::vector<int32_t>{}}}) {
        shown.clear();
        range.SetCursor(position, redraw);
        // The cursor moves in both passes; only the frame depends on the redraw argument.
        EXPECT_EQ(range.GetCursor(), position);
        EXPECT_EQ(shown, expected) << "redraw " << redraw;
    }
}

TEST_F(RangeObjectsTest, ObjectRowsKnowTheirObjectOnlyThroughAnObjectRange)
{
    // GetFirstMarker reports whether m_object is set, which makes the effect of SetRangeObject
    // visible from outside. The other overrides do nothing. AreMarkersShown, IsGroupA, IsGroupB
    // and IsNavigable are not overridden, so their checks below test the answers of the base.
    struct Row : PLEBasedTLMarkerData {
        void Refresh() override {}
        bool GetFirstMarker(TLMarker&) override { return m_object != nullptr; }
        bool GetLastMarker(TLMarker&) override { return false; }
        bool GetNextMarker(TLMarker&) override { return false; }
        bool OnButtonDown(TLMarker&, POINT, const TLView&) override { return false; }
        bool OnButtonUp(TLMarker&, POINT, const TLView&) override { return false; }
        bool OnDrag(TLMarker&, POINT, const TLView&) override { return false; }
        bool OnDoubleClick(TLMarker&, POINT, const TLView&) override { return false; }
        bool DeleteMarker(TLMarker&) override { return false; }
        bool SelectNextMarker(TLMarker&, int32_t) override { return false; }
        bool SelectPrevMarker(TLMarker&, int32_t) override { return false; }
        void DeselectAll() override {}
        bool SelectFirstMarker(TLMarker&) override { return false; }
        bool SelectLastMarker(TLMarker&) override { return false; }
        bool SelectMarker(TLMarker&) override { return false; }
        void UpdateCursorShape(POINT, const TLView&) override {}
        bool HitTest(TLMarker&, POINT, const TLView&) override { return false; }
    } row;
    struct OtherRange : PLERangeObject {
        using PLERangeObject::PLERangeObject;
    };
    PLERangeObject range(object, builder->vip);
    TLMarker marker;
    row.SetRangeObject(&range);
    EXPECT_TRUE(row.GetFirstMarker(marker));
    EXPECT_TRUE(row.AreMarkersShown());
    EXPECT_FALSE(row.IsGroupA() || row.IsGroupB() || row.IsNavigable());
    // Taking the range away must also clear the object, or the row would go on using one it no
    // longer belongs to.
    row.SetRangeObject(nullptr);
    EXPECT_FALSE(row.GetFirstMarker(marker));
}

TEST_F(RangeObjectsTest, PixelsAndPositionsOfARow)
{
    TLView view;
    // 100 pixels from x = 10 show the positions 1000 to 2000, so one pixel stands for 10
    // positions.
    view.x = 10;
    view.width = 100;
    view.start = 1000;
    view.end = 2000;
    // Positions outside the view are held at its edges: 500 gives the left edge 10, 2500 the right
    // edge 10 + 100 = 110.
    EXPECT_EQ(TLPositionToPixel(view, 500), 10);
    EXPECT_EQ(TLPositionToPixel(view, 2500), 110);
    EXPECT_EQ(TLPositionToPixel(view, 1505), 61); // 60.5 rounds up
    // (60 - 10) * 10 + 1000 = 1500.
    EXPECT_EQ(TLPixelToPosition(view, 60), 1500);
    // Pixel -200 would give -1100. The result is held at 0 and not at the view's start, so a pixel
    // left of the row can still mean a position before the view.
    EXPECT_EQ(TLPixelToPosition(view, -200), 0);
    view.width = 0;
    // A view without width has no scale to divide by and answers 0.
    EXPECT_EQ(TLPixelToPosition(view, 60), 0);
}

// A page that only counts its activations; the remaining methods give fixed answers, as the
// registry test needs nothing else from them.
struct CountingPage : IEffectPage {
    bool InsertKeysAtPosition(int32_t) override { return false; }
    bool SelectItem(CRefCountPtr<IEffectItem>) override { return false; }
    bool HasSelectedItem() override { return false; }
    bool SelectedItemHasRowFlag() override { return false; }
    bool ApplyKeyEdit(int) override { return true; }
    void ReloadValues() override {}
    void Notify(int, int) override {}
    bool ReloadAndUpdate() override { return true; }
    bool ConfirmEdit() override { return true; }
    PlayListEntry* GetObject() override { return nullptr; }
    int GetFirstEffectId() override { return -1; }
    int GetNextEffectId(int) override { return -1; }
    bool ApplyToAllObjects(bool) override { return false; }
    bool SetActiveExternally(bool) override
    {
        ++calls; // as the pages do, it leaves the registry as it is
        return true;
    }
    int32_t Redraw() override { return 0; }
    int calls = 0;
};

TEST(EffectPageMessagingCenter, AWalkVisitsEveryPageOnceInAddressOrder)
{
    // A registry of the test's own, so that pages registered elsewhere can't turn up in the walk.
    EffectPageMessagingCenter center;
    EXPECT_EQ(center.GetFirstPage(), nullptr);
    CountingPage pages[3];
    // The elements of an array have ascending addresses, so registering them as 2, 0, 1 tells
    // address order from order of registration. The repeated pages[0] must still be visited once.
    for (CountingPage* page : {&pages[2], &pages[0], &pages[1], &pages[0]})
        center.Register(page);
    std::vector<IEffectPage*> order;
    // The walk holds no iterator: each step looks up the successor of the page it is given, which
    // must therefore still be registered at that moment.
    for (IEffectPage* page = center.GetFirstPage(); page; page = center.GetNextPage(page)) {
        order.push_back(page);
        page->SetActiveExternally(false);
    }
    EXPECT_EQ(order, (std::vector<IEffectPage*>{&pages[0], &pages[1], &pages[2]}));
    for (const CountingPage& page : pages)
        EXPECT_EQ(page.calls, 1);
    // A page that left has no next page, even with pages after it.
    center.Unregister(&pages[0]);
    EXPECT_EQ(center.GetNextPage(&pages[0]), nullptr);
    // The pages that stay keep their order when another one leaves.
    EXPECT_EQ(center.GetNextPage(&pages[1]), &pages[2]);
    center.Unregister(&pages[1]);
    center.Unregister(&pages[2]);
    EXPECT_EQ(center.GetFirstPage(), nullptr);
    // Registered twice, unregistered once: gone.
    center.Register(&pages[1]);
    center.Register(&pages[1]);
    // Registrations are not counted, so a single call undoes both.
    center.Unregister(&pages[1]);
    EXPECT_EQ(center.GetFirstPage(), nullptr);
}

TEST_F(RangeObjectsTest, TheEngineKeepsThePageRegistry)
{
    ASSERT_NE(EffectPageMessagingCenter::Get(), nullptr);
    // The static access and the engine's field must lead to the same registry, or pages registered
    // through one would be missed by a walk over the other.
    EXPECT_EQ(EffectPageMessagingCenter::Get(), SampleBase->sb_EffectPageHub);
}

} // namespace
