/*
 * Drives a real CTimeLineCtrl window with a fake range object, a one-row key frame model and a
 * recording listener, and checks what reaches them. The fixture makes a visible parent window;
 * Create then sets style and listeners, creates the control and hands it the range and the row.
 * Button presses arrive as WM_COMMAND, while keys, fader moves and strip gestures are direct
 * calls. Results are read from the range's cursor, the row's keys and selection, the strip's views
 * and the recorded event strings. Style mapping, tool tip wrapping and the choice of layout
 * variant are tested as plain functions without a window.
 */
#include "EffectPagesFixture.h"
#include "PlainWindowClass.h"
#include "WindowScreenshot.h"

#include "effectpages/TimeLineCtrl.h"
#include "gui/core/LayoutManager.h"
#include "shell/SaveSampleBase.h"

#include "platform/user/ToolTips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An object whose material starts at source 0 and lies in the arrangement
// from 48000 to 144000 (25 frames per second at 48 kHz: 1920 samples a frame).
struct ObjectRange : IRangeObject {
    ProjektInfo* project;
    // May be null. It points to a flag outside the object, since the object itself can no longer
    // be asked once it has been deleted.
    bool* deleted;
    int32_t cursor = 48000;
    // Not constant, so that a test can lengthen the object behind the control's back and then call
    // Refresh.
    int32_t end = 144000;
    ObjectRange(ProjektInfo* p, bool* gone) : project(p), deleted(gone) {}
    ~ObjectRange() override
    {
        if (deleted)
            *deleted = true;
    }
    int32_t GetSourceStart() override { return 0; }
    int32_t GetSourceEnd() override { return end - 48000; }
    int32_t GetVisibleSourceStart() override { return 0; }
    int32_t GetVisibleSourceEnd() override { return end - 48000; }
    int32_t GetStart() override { return 48000; }
    int32_t GetEnd() override { return end; }
    // Source and arrangement positions differ by the object's start: source 24000 is time 72000.
    // TimeToSource is the exact inverse.
    int32_t SourceToTime(int32_t p) override { return p + 48000; }
    int32_t TimeToSource(int32_t t) override { return t - 48000; }
    // Stores the position unclamped and ignores the other arguments, so any limit seen in a test
    // was applied by the control.
    void SetCursor(int32_t position, bool, int32_t, int32_t) override { cursor = position; }
    int32_t GetCursor() override { return cursor; }
    void ShowVideoAtCursor() override {}
    ProjektInfo* GetProject() override { return project; }
};

// One key frame row answering SelectMarker for the positions it holds.
struct KeyRow : ITimeLineMarkerData {
    // Has to be in ascending order: the first and last marker are taken from the ends, and the
    // next one is the first key greater than the given position.
    std::vector<int32_t> keys;
    std::vector<int32_t> selected;
    void Refresh() override {}
    bool GetFirstMarker(TLMarker& m) override { return At(m, 0); }
    bool GetLastMarker(TLMarker& m) override { return At(m, int(keys.size()) - 1); }
    // The marker is both input and output: with keys 0, 24000 and 48000, position 0 comes back as
    // 24000, and 48000 gives false, which ends a walk.
    bool GetNextMarker(TLMarker& m) override
    {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] > m.position)
                return At(m, int(i));
        return false;
    }
    bool At(TLMarker& m, int i)
    {
        // Covers the empty row too, for which GetLastMarker asks for index -1.
        if (i < 0 || i >= int(keys.size()))
            return false;
        m.position = keys[size_t(i)];
        m.kind = TL_MARKER_KEYFRAME;
        // Selection is kept as a list of positions beside the keys, so the flag is worked out anew
        // for every marker handed out.
        m.selected = std::find(selected.begin(), selected.end(), m.position) != selected.end();
        return true;
    }
    bool OnButtonDown(TLMarker&, POINT, const TLView&) override { return false; }
    bool OnButtonUp(TLMarker&, POINT, const TLView&) override { return false; }
    bool OnDrag(TLMarker&, POINT, const TLView&) override { return false; }
    bool OnDoubleClick(TLMarker&, POINT, const TLView&) override { return false; }
    bool DeleteMarker(TLMarker& m) override
    {
        keys.erase(std::remove(keys.begin(), keys.end(), m.position), keys.end());
        return true;
    }
    bool SelectNextMarker(TLMarker&, int32_t) override { return false; }
    bool SelectPrevMarker(TLMarker&, int32_t) override { return false; }
    void DeselectAll() override { selected.clear(); }
    bool SelectFirstMarker(TLMarker&) override { return false; }
    bool SelectLastMarker(TLMarker&) override { return false; }
    // Refuses a position without a key. Nothing filters duplicates, so a test that compares the
    // list exactly also sees a marker selected twice without a DeselectAll between.
    bool SelectMarker(TLMarker& m) override
    {
        if (std::find(keys.begin(), keys.end(), m.position) == keys.end())
            return false;
        selected.push_back(m.position);
        return true;
    }
    void UpdateCursorShape(POINT, const TLView&) override {}
    bool HitTest(TLMarker&, POINT, const TLView&) override { return false; }
};

struct Recorder : CTimeLineCtrlListener {
    std::vector<std::string> events;
    // An event is its name and its time in one string, such as "set 72000", so one comparison
    // checks kind, value, order and number of calls.
    void Add(const std::string& what, int32_t t) { events.push_back(what + " " + std::to_string(t)); }
    bool OnKeyframeSet(int32_t t) override { return Add("set", t), true; }
    bool OnKeyframesDeleted(int32_t t) override { return Add("deleted", t), true; }
    bool OnCursorMoving(int32_t t) override { return Add("moving", t), true; }
    bool OnCursorSet(int32_t t) override { return Add("cursor", t), true; }
    void OnDeleteAll() override { events.push_back("delete all"); }
    void OnMarkerDragEnd() override { events.push_back("drag end"); }
    void OnMarkersMoving(int32_t a, int32_t) override { Add("markers", a); }
    // Both fractions are written as whole per cents: 1.0 and 0.3 become "zoom 100 30".
    void OnZoomChanged(double f, double s) override
    {
        events.push_back("zoom " + std::to_string(int(f * 100)) + " " + std::to_string(int(s * 100)));
    }
};

class TimeLineFixture : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        // The parent has to be visible itself, because IsWindowVisible is false for a child of a
        // hidden window and the button checks depend on it.
        ASSERT_TRUE(parent.CreateEx(0, tev::test::PlainWindowClass(), "page", WS_POPUP | WS_VISIBLE, 0, 0, 520, 140,
                                    nullptr, nullptr));
    }
    void TearDown() override
    {
        // The control must go first. Its range object writes to firstDeleted when destroyed, and
        // as a member declared before recorder and firstDeleted the control would otherwise be
        // destroyed after both.
        timeline.reset();
        parent.DestroyWindow();
        EffectPagesFixture::TearDown();
    }
    void Create(uint32_t style)
    {
        timeline = std::make_unique<CTimeLineCtrl>();
        timeline->SetStyle(style);
        timeline->AddListener(&recorder);
        timeline->AddListener(&recorder); // a listener is told once
        // A failed assertion returns from this helper alone; the calling test carries on.
        ASSERT_TRUE(timeline->Create(IDD_TIMELINE_CTRL, &parent));
        timeline->SetRangeObject(std::make_unique<ObjectRange>(builder->vip, &firstDeleted));
        timeline->AddRow(row, -1);
        timeline->SetControlsHidden(false);
    }
    void Command(UINT id) { timeline->SendMessage(WM_COMMAND, id, 0); }
    // Valid while the control holds an ObjectRange; after SetRangeObject(nullptr) there is nothing
    // to refer to.
    ObjectRange& Range() { return *static_cast<ObjectRange*>(timeline->GetRangeObject()); }
    // A button that the dialog does not have counts as not visible.
    bool Visible(UINT id) { return timeline->GetDlgItem(int(id)) && timeline->GetDlgItem(int(id))->IsWindowVisible(); }

    CWnd parent;
    std::unique_ptr<CTimeLineCtrl> timeline;
    Recorder recorder;
    std::shared_ptr<KeyRow> row = std::make_shared<KeyRow>();
    bool firstDeleted = false;
};

TEST(TimeLineStyles, TheTimelineStyleChoosesTheStripStyle)
{
    // The parts combine by OR: 0x01 gives 0x12F and 0x02 gives 0x80, together 0x1AF. With 0x20
    // set, 0x150 takes the place of the 0x01 part, so 0x23 gives 0x150 | 0x80 = 0x1D0. The two
    // high bits of 0x187 add 0x600.
    const struct {
        uint32_t timeline, strip;
    } cases[] = {{0x07, 0x1AF}, {0x01, 0x12F}, {0x02, 0x80},  {0x00, 0},
                 {0x29, 0x150}, {0x23, 0x1D0}, {0x20, 0x150}, {0x187, 0x7AF}};
    for (const auto& c : cases)
        EXPECT_EQ(MarkerStripStyle(c.timeline), c.strip) << std::hex << c.timeline;
}

TEST(TimeLineStyles, ToolTipsBreakAtTheFirstBlankAfterFortyCharacters)
{
    EXPECT_EQ(WrapToolTipText("Cancella tutti i travel point"), "Cancella tutti i travel point");
    // The blank after "processo" has exactly forty characters before it and is passed over; the
    // one after "sul", with 44, becomes the break. Counting starts again on the new line, where
    // "piena" ends at 39 and the break waits for "dell'oggetto".
    EXPECT_EQ(WrapToolTipText("Zooma sulla visualizzazione del processo sul quale viene mostrata la lunghezza "
                              "piena dell'oggetto selezionato."),
              "Zooma sulla visualizzazione del processo sul\nquale viene mostrata la lunghezza piena "
              "dell'oggetto\nselezionato.");
    // Without a blank there is no break, and the text is cut at 255 characters.
    EXPECT_EQ(WrapToolTipText(std::string(300, 'x').c_str()).size(), 255u);
}

TEST_F(TimeLineFixture, TheDecorationStyleShowsARangeStripWithoutKeyFrameButtons)
{
    Create(0x29);
    CTimeLineMarkerCtrl& strip = timeline->GetStrip();
    ASSERT_NE(strip.GetSafeHwnd(), nullptr) << "the layout made no strip";
    EXPECT_EQ(strip.GetMode(), TLM_MODE_RANGE_BACKGROUND);
    EXPECT_EQ(strip.GetStyle(), 0x150u);
    EXPECT_TRUE(strip.IsWindowVisible());
    EXPECT_FALSE(Visible(IDC_TL_SET_KEYFRAME));
    EXPECT_FALSE(Visible(IDC_TL_DELETE_ALL));
    // A row counts in source positions, so its end is the length 144000 - 48000, not the
    // arrangement end.
    EXPECT_EQ(strip.GetRowView(0).end, 96000);

    // A marker click keeps the play cursor.
    timeline->OnStripMarkerClicked(60000);
    EXPECT_EQ(Range().cursor, 48000);
    PumpWindowMessages();
    SaveWindowScreenshot(parent.GetSafeHwnd(), "timeline_decoration");
}

TEST_F(TimeLineFixture, KeyFrameButtonsTellTheListenersAndTheStripSelects)
{
    Create(TLC_DEFAULT_STYLE);
    EXPECT_TRUE(Visible(IDC_TL_SET_KEYFRAME));
    EXPECT_TRUE(timeline->GetDlgItem(IDC_TL_SET_KEYFRAME)->IsWindowEnabled());
    row->keys = {0, 24000, 48000};
    // Time 72000 is source 24000, where the row already has a key. The recorder adds none itself,
    // so the strip finds this one to select.
    Range().cursor = 72000;
    Command(IDC_TL_SET_KEYFRAME);
    EXPECT_EQ(row->selected, (std::vector<int32_t>{24000}));
    EXPECT_TRUE(timeline->GetStrip().HasCurrentMarker());
    // The key to go is the selected one at source 24000, while the listeners are told the cursor's
    // arrangement time.
    Command(IDC_TL_DELETE_KEYFRAME);
    EXPECT_EQ(row->keys, (std::vector<int32_t>{0, 48000}));
    Command(IDC_TL_DELETE_ALL);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"set 72000", "deleted 72000", "delete all"}));

    // Without 0x20 a marker click moves the cursor.
    timeline->OnStripMarkerClicked(60000);
    EXPECT_EQ(Range().cursor, 60000);
}

TEST_F(TimeLineFixture, KeysMoveThePlayCursorByFrames)
{
    Create(TLC_DEFAULT_STYLE);
    // 60000 is 6.25 frames into the object. The steps add or take 1920 samples from there without
    // snapping to a frame boundary.
    Range().cursor = 60000;
    timeline->HandleKey(VK_RIGHT);
    EXPECT_EQ(Range().cursor, 61920);
    timeline->HandleKey(VK_LEFT);
    timeline->HandleKey(VK_LEFT);
    EXPECT_EQ(Range().cursor, 58080);
    timeline->HandleKey(VK_HOME);
    EXPECT_EQ(Range().cursor, 48000);
    timeline->HandleKey(VK_END);
    // The end key goes to the start of the last frame, 142080, not to the object's end.
    EXPECT_EQ(Range().cursor, 144000 - 1920);
}

TEST_F(TimeLineFixture, ANewRangeObjectReplacesAndDeletesTheOldOne)
{
    Create(TLC_DEFAULT_STYLE);
    bool secondDeleted = false;
    timeline->SetRangeObject(std::make_unique<ObjectRange>(builder->vip, &secondDeleted));
    EXPECT_TRUE(firstDeleted);
    // The strip keeps its own pointer to the range, which has to follow each change or it would
    // point to the deleted object.
    EXPECT_EQ(timeline->GetStrip().GetRangeObject(), timeline->GetRangeObject());
    timeline->SetRangeObject(nullptr);
    EXPECT_TRUE(secondDeleted);
    EXPECT_EQ(timeline->GetStrip().GetRangeObject(), nullptr);
    EXPECT_FALSE(timeline->GetDlgItem(IDC_TL_SET_KEYFRAME)->IsWindowEnabled());
    // The command is sent past the disabled button, so the control itself has to notice that there
    // is no object.
    Command(IDC_TL_SET_KEYFRAME);
    EXPECT_TRUE(recorder.events.empty()) << "a key frame was set without an object";
}

TEST_F(TimeLineFixture, TheFaderZoomsTheStripAndTellsTheListeners)
{
    Create(TLC_DEFAULT_STYLE | TLC_ZOOM_CONTROLS);
    // Half of the 96000 samples stay visible. The hidden 48000 are split by the second fraction,
    // 0.5, which leaves 24000 before the view and 24000 after it.
    timeline->OnZoomFader(0.5, 0.5);
    EXPECT_EQ(timeline->GetStrip().GetRowView(0).start, 24000);
    EXPECT_EQ(timeline->GetStrip().GetRowView(0).end, 72000);
    // At full size there is nothing to scroll, so 0.3 does not shift the view, yet the listeners
    // still get it as given.
    timeline->OnZoomFader(1.0, 0.3);
    EXPECT_EQ(timeline->GetStrip().GetRowView(0).start, 0);
    EXPECT_EQ(timeline->GetStrip().GetRowView(0).end, 96000);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"zoom 50 50", "zoom 100 30"}));
}

TEST_F(TimeLineFixture, ALongerObjectIsLaidOutAgainAndStripGesturesReachTheListeners)
{
    Create(TLC_DEFAULT_STYLE);
    Range().end = 192000;
    timeline->Refresh();
    // The row ends at the new source length, 192000 - 48000, while the strip's view ends at the
    // arrangement position 192000.
    EXPECT_EQ(timeline->GetStrip().GetRowView(0).end, 144000);
    EXPECT_EQ(timeline->GetStrip().GetStripView().end, 192000);

    row->keys = {0, 24000};
    row->selected = {24000};
    timeline->OnStripCursorMoving(50000);
    EXPECT_TRUE(row->selected.empty()) << "moving the cursor keeps a selection";
    timeline->OnStripCursorSet(51000);
    timeline->OnStripMarkersMoving(7000, 7000);
    timeline->OnStripMarkerDragEnd();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"moving 50000", "cursor 51000", "markers 7000", "drag end"}));
}

TEST_F(TimeLineFixture, ButtonsHaveTheirWrappedToolTips)
{
    Create(TLC_DEFAULT_STYLE);
    NMTTDISPINFO info{};
    ASSERT_TRUE(timeline->OnToolTipNeedText(nullptr, IDC_TL_ZOOM_FULL, &info, nullptr));
    EXPECT_STREQ(info.lpszText,
                 "Zooma sulla visualizzazione del processo sul\nquale viene mostrata la lunghezza "
                 "piena dell'oggetto\nselezionato.");
    ASSERT_TRUE(timeline->OnToolTipNeedText(nullptr, IDC_TL_PREVIEW_MODE, &info, nullptr));
    // rfind with start 0 can match at the very beginning only, so this tests the prefix and leaves
    // the wrapped rest open.
    EXPECT_EQ(std::string(info.lpszText).rfind("Cambia tra la modalità", 0), 0u);
    EXPECT_FALSE(timeline->OnToolTipNeedText(nullptr, IDC_TL_FADER, &info, nullptr));
}

} // namespace

namespace {

TEST(TimeLineStyles, TheStyleAndWidthChooseTheLayoutVariant)
{
    // 450 already counts as wide: style 0x07 takes variant 0 from there on and variant 1 below.
    // 0x40 alone gives 3, and styles with neither get 2.
    const struct {
        uint32_t style;
        int width, variant;
    } cases[] = {{0x07, 449, 1}, {0x07, 450, 0}, {0x47, 300, 1}, {0x40, 300, 3}, {0x29, 800, 2}, {0x00, 100, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(TimeLineLayoutVariant(c.style, c.width), c.variant) << std::hex << c.style << " " << c.width;
}

TEST_F(TimeLineFixture, ASizeSelectsTheLayoutVariantOfItsWidth)
{
    Create(TLC_DEFAULT_STYLE);
    CZQLayoutManager* layout = timeline->GetLayoutManager();
    ASSERT_NE(layout, nullptr);
    // The variant is an index into the layout's rule sets. Simple sets are added until 0 to 3
    // exist, so that each variant can become current.
    while (layout->GetRuleSetCount() < 4)
        ASSERT_TRUE(layout->AddAnchorRule(layout->GetRuleSetCount(), nullptr, &timeline->GetStrip(), ZQGUI_LEFT,
                                          ZQGUI_TOP, ZQGUI_LEFT, ZQGUI_TOP, 0, 0, 0, 10, 10));
    timeline->SetWindowPos(nullptr, 0, 0, 400, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(layout->GetCurrentSet(), 1);
    timeline->SetWindowPos(nullptr, 0, 0, 500, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(layout->GetCurrentSet(), 0);
    timeline->SetStyle(TLC_ZOOM_CONTROLS);
    // The width has to differ from the 500 before, since Windows sends no WM_SIZE for an unchanged
    // size and the new style would not be looked at.
    timeline->SetWindowPos(nullptr, 0, 0, 400, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(layout->GetCurrentSet(), 3);
}

TEST_F(TimeLineFixture, WithTheProgramsTipsOnAButtonsTipShowsInItsOwnWindow)
{
    Create(TLC_DEFAULT_STYLE);
    CZQ_ToolTip* tip = timeline->GetToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetDelayTime(), 50u);
    const int32_t flags = SaveSampleBase.Flags2;
    // With this flag the control shows the text in its own tip window and leaves lpszText null,
    // where ButtonsHaveTheirWrappedToolTips gets the text back in it.
    SaveSampleBase.Flags2 |= kTooltipsOnFlag;
    NMTTDISPINFO info{};
    ASSERT_TRUE(timeline->OnToolTipNeedText(nullptr, IDC_TL_DELETE_ALL, &info, nullptr));
    SaveSampleBase.Flags2 = flags;
    EXPECT_EQ(info.lpszText, nullptr) << "the tip window took the text";
    EXPECT_TRUE(tip->IsWindowVisible());
    tip->Hide();
}

} // namespace
