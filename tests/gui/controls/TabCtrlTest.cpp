// The skinned tab control in button mode: buttons laid out side by side
// over the cut-off tab row, a press that selects its tab and leaves only its
// button checked, selections from outside shown at the next paint, captions
// from the tab texts on request, and the page area handed to listeners.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/TabCtrl.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include "TestSupport.h"

using namespace tev::test;

namespace {

// The parent's screen position; the tab control lies at (20, 20) inside it.
constexpr int kTabsX = 150, kTabsY = 250;
constexpr UINT kTabId = 500;
constexpr COLORREF kFace = RGB(70, 110, 170), kPage = RGB(40, 160, 60);

// A parent that notes the codes of the notifications it receives.
class NotifiedParent : public RecordingParent {
public:
    using RecordingParent::RecordingParent;
    std::vector<UINT> codes;
    // Notes the code and then passes the message on, so the base class still handles it. The check
    // of lParam comes first because the code is read through it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && lParam)
            codes.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
        return RecordingParent::WindowProc(message, wParam, lParam);
    }
};

// Fills the page in a colour nothing else here uses, so one pixel shows that the listener's
// drawing reached the screen.
struct PagePainter : CZQ_TabCtrlListener {
    int paints = 0;
    RECT area{};
    void OnTabCtrlPaint(const CZQ_Sender&, CDC* dc, const RECT* r) override
    {
        ++paints;
        area = *r;
        dc->FillSolidRect(r, kPage);
    }
};

struct TabFixture : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(900000);
        face = MakeStrip(80, 24, {kFace});
    }
    void TearDown() override
    {
        // The control goes while painter and face are still alive; painter is declared after tabs
        // and would otherwise be destroyed first.
        tabs.reset();
        PumpMessages();
        UseRealUserClock();
    }
    // Four tabs with buttons 40, 60, 50 and 30 pixels wide.
    CZQ_TabCtrl* Make(unsigned style)
    {
        // A second call in one test replaces the control: the assignment deletes the old one
        // before Create reuses the id.
        tabs = std::make_unique<CZQ_TabCtrl>();
        EXPECT_TRUE(tabs->Create(WS_CHILD | WS_VISIBLE, {20, 20, 300, 180}, &parent, kTabId));
        // Must come before the buttons are set up: without button mode SetupTabButton answers 0
        // and makes none.
        tabs->SetStyleFlags(style);
        tabs->CZQ_TabCtrlListenerAccu::AddListener(&painter, 0);
        const char* texts[] = {"Video", "Audio", "Effects", "Text"};
        const int widths[] = {40, 60, 50, 30};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(tabs->InsertItem(i, texts[i]), i);
            tagsZQBDescription d;
            d.options = ZQB_OPT_CREATE | ZQB_OPT_INIT;
            d.style = WS_CHILD | WS_VISIBLE;
            // The left edges, 200 to 230, are not where the buttons belong. The layout has to move
            // them, and takes over only their sizes.
            d.windowRect = {200 + 10 * i, 20, 200 + 10 * i + widths[i], 44};
            // One face for both states, so a checked button has the same colour as an unchecked
            // one.
            d.standardDib = d.pressedDib = face.get();
            d.placement = {0, 0, widths[i], 24};
            // Differs from the tab's text, so a test can tell which of the two the button shows.
            std::snprintf(d.text, sizeof d.text, "record %d", i);
            EXPECT_NE(tabs->SetupTabButton(i, 600 + static_cast<UINT>(i), &d), 0);
            // The flag is read from the caller's record, which SetupTabButton has changed.
            EXPECT_TRUE(d.flags & ZQB_STATUS) << "tab buttons toggle";
        }
        Repaint();
        return tabs.get();
    }
    void Repaint()
    {
        tabs->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpMessages();
    }
    // In button mode the rectangle is in the parent's coordinates: the first button starts at 20,
    // the control's own left edge.
    RECT ButtonRect(int i)
    {
        RECT r{};
        tabs->GetItemRect(i, &r);
        return r;
    }
    void Click(int i)
    {
        const RECT r = ButtonRect(i);
        InjectMouseButton(MouseButton::Left, true, kTabsX + r.left + 5, kTabsY + r.top + 5);
        PumpMessages();
        InjectMouseButton(MouseButton::Left, false, kTabsX + r.left + 5, kTabsY + r.top + 5);
        PumpMessages();
        // Lets enough time pass that a second click at the same place is not taken for a double
        // click.
        AdvanceUserClock(1000);
    }
    std::vector<int> Checks()
    {
        std::vector<int> checks;
        for (int i = 0; i < 4; ++i)
            checks.push_back(tabs->GetTabButton(i)->GetCheck());
        return checks;
    }
    // Counts the changes since the last call, because it empties the list, other codes included.
    int SelectionChanges()
    {
        PumpMessages();
        const auto n = std::count(parent.codes.begin(), parent.codes.end(), TCN_SELCHANGE);
        parent.codes.clear();
        return static_cast<int>(n);
    }

    NotifiedParent parent{kTabsX, kTabsY, 320, 200};
    std::unique_ptr<CZQ_DIB> face;
    std::unique_ptr<CZQ_TabCtrl> tabs;
    PagePainter painter;
};

TEST_F(TabFixture, ButtonsLieSideBySideOverTheCutOffTabRow)
{
    CZQ_TabCtrl* t = Make(ZQTC_BUTTONS | ZQTC_PAINT_LAYOUT);
    // Each start is the one before plus that button's width: 20, 20 + 40 = 60, 60 + 60 = 120, 120
    // + 50 = 170.
    const int starts[] = {20, 60, 120, 170};
    for (int i = 0; i < 4; ++i) {
        const RECT r = ButtonRect(i);
        EXPECT_EQ(r.left, starts[i]) << i;
        EXPECT_EQ(r.top, 20) << i;
    }
    // The tab row, as high as the first button, is cut off; the page area
    // below it goes to the listeners.
    RECT region{};
    ASSERT_NE(GetWindowRgnBox(t->GetSafeHwnd(), &region), ERROR);
    // Measured from the control's own top edge, not the parent's: the row is 24 high, like the
    // buttons.
    EXPECT_EQ(region.top, 24);
    EXPECT_GT(painter.paints, 0);
    EXPECT_EQ(painter.area.top, 24);
    EXPECT_EQ(PixelAt(kTabsX + 150, kTabsY + 120), kPage);
    EXPECT_EQ(PixelAt(kTabsX + 21, kTabsY + 21), kFace);
    WriteScreenPng(tev::test::BinaryDir() + "/tab-buttons.png", {kTabsX, kTabsY, kTabsX + 320, kTabsY + 200});

    // A hidden button leaves no gap.
    t->GetTabButton(1)->ShowWindow(SW_HIDE);
    // The gap closes at this paint. Without button 1 and its 60 pixels, button 2 moves from 120 to
    // 60 and button 3 from 170 to 110.
    Repaint();
    EXPECT_EQ(ButtonRect(2).left, 60);
    EXPECT_EQ(ButtonRect(3).left, 110);
}

TEST_F(TabFixture, PressSelectsItsTabAndOnlyItsButtonStaysChecked)
{
    CZQ_TabCtrl* t = Make(ZQTC_BUTTONS | ZQTC_PAINT_LAYOUT);
    // Drops whatever the set-up notified.
    parent.codes.clear();
    Click(2);
    EXPECT_EQ(t->GetCurSel(), 2);
    EXPECT_EQ(SelectionChanges(), 1);
    EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 1, 0}));
    Click(2);
    EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 1, 0})) << "a second click keeps it checked";
    // The parent is told again, although tab 2 was already selected.
    EXPECT_EQ(SelectionChanges(), 1);

    // A selection from outside shows at the next paint.
    t->SendMessage(TCM_SETCURSEL, 0);
    Repaint();
    EXPECT_EQ(Checks(), (std::vector<int>{1, 0, 0, 0}));

    // A click on the tab control itself does nothing in button mode.
    t->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 60));
    t->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 60));
    EXPECT_EQ(t->GetCurSel(), 0);
    // Covers everything since the second click, so the selection by TCM_SETCURSEL did not notify
    // the parent either.
    EXPECT_EQ(SelectionChanges(), 0);
}

TEST_F(TabFixture, CaptionsComeFromTheTabsOnlyWhenAsked)
{
    // The results are read through tabs, since each Make replaces the control.
    Make(ZQTC_BUTTONS | ZQTC_PAINT_LAYOUT);
    EXPECT_EQ(tabs->GetTabButton(1)->GetText(), "record 1");
    Make(ZQTC_BUTTONS | ZQTC_BUTTON_CAPTIONS | ZQTC_PAINT_LAYOUT);
    EXPECT_EQ(tabs->GetTabButton(1)->GetText(), "Audio");
}

TEST_F(TabFixture, WithoutButtonModeItIsAPlainTabControl)
{
    // Built by hand without style flags. The fixture's tabs stays null, which TearDown's reset
    // accepts.
    auto plain = std::make_unique<CZQ_TabCtrl>();
    ASSERT_TRUE(plain->Create(WS_CHILD | WS_VISIBLE, {20, 20, 300, 180}, &parent, kTabId));
    EXPECT_EQ(plain->InsertItem(0, "One"), 0);
    tagsZQBDescription d;
    // 0 means no button was made, so the lookups below find nothing: a null pointer by index and
    // -1 by window.
    EXPECT_EQ(plain->SetupTabButton(0, 600, &d), 0);
    EXPECT_EQ(plain->GetTabButton(0), nullptr);
    EXPECT_EQ(plain->FindTabButton(plain.get()), -1);
    RECT r{};
    EXPECT_TRUE(plain->GetItemRect(0, &r));
    EXPECT_GT(r.right, r.left) << "the standard tab's own rectangle";
}

} // namespace
