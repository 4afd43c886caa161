// The skinned date-time picker: the drop-down button over the arrow strip
// (enabled with the picker, its presses reaching the picker, its set-up left
// to a listener), the skinned spin of an up-down picker, and the skin
// background with a custom non-client edge.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/DateTimeCtrl.h"
#include "platform/user/DateTimePicker.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

constexpr int kPickerX = 320, kPickerY = 240;
constexpr UINT kPickerId = 500;
constexpr COLORREF kDropArrow = RGB(220, 120, 20), kBackground = RGB(30, 60, 90), kEdge = RGB(250, 250, 40);

// Counts the picker's set-up calls and gives a fixed answer: true takes the set-up over, so the
// picker doesn't apply its own template, and false leaves it to the picker.
struct TakeOver : CZQ_DateTimeCtrlListener {
    bool answer = true;
    int buttons = 0, spins = 0;
    bool OnCreateDropDownButton(const CZQ_Sender&, CZQ_UniButton*, const tagsZQBDescription*) override
    {
        ++buttons;
        return answer;
    }
    bool OnSkinSpin(const CZQ_Sender&, CZQ_SpinButtonCtrl*, const tagsZQSPDescription*) override
    {
        ++spins;
        return answer;
    }
};

struct DateTimeFixture : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(900000);
        arrowPicture = MakeStrip(20, 24, {kDropArrow});
        button.options = ZQB_OPT_INIT;
        button.standardDib = button.pressedDib = arrowPicture.get();
        // The whole arrow picture, as high as the picker made below.
        button.placement = {0, 0, 20, 24};
        // A background: an edge ring of 3 pixels around a plain middle.
        background = MakeStrip(40, 24, {kBackground});
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 40; ++x)
                if (x < 3 || y < 3 || x >= 37 || y >= 21) {
                    // Three bytes a pixel, stored blue, green, red. The ring leaves a middle of 34
                    // x 18, columns 3 to 36 and rows 3 to 20.
                    BYTE* p = background->GetRowAddress(y) + 3 * x;
                    p[0] = GetBValue(kEdge);
                    p[1] = GetGValue(kEdge);
                    p[2] = GetRValue(kEdge);
                }
    }
    void TearDown() override
    {
        // The picker goes first, while the parent, the pictures and the listener it points to
        // still exist; the pump then clears what its end left in the queue before the real clock
        // returns.
        picker.reset();
        PumpMessages();
        UseRealUserClock();
    }
    // Creates the picker from the fixture's members, so a test must set listener.answer, spin and
    // edge before it calls this. The returned pointer stays owned by the fixture.
    CZQ_DateTimeCtrl* Make(DWORD options, unsigned flags, DWORD style = 0)
    {
        tagsZQDTCDescription d;
        d.options = ZQDTC_OPTION_CREATE | ZQDTC_OPTION_INIT | options;
        d.parentWindow = &parent;
        d.controlId = static_cast<int32_t>(kPickerId);
        d.windowRect = {10, 10, 170, 34};
        d.style = WS_CHILD | WS_VISIBLE | style;
        d.flags = flags;
        d.dropDownTemplate = &button;
        d.spinTemplate = &spin;
        d.backgroundDib = background.get();
        d.background.center = ZQDIB_IMG_STRETCH;
        // The same 3 pixels as the ring painted in SetUp, so ring and middle are told apart when
        // the 40-pixel picture covers a picker 160 wide.
        d.background.borders = {3, 3, 3, 3};
        d.nonClientEdge = edge;
        picker = std::make_unique<CZQ_DateTimeCtrl>();
        // Added before Setup, so that the listener hears the calls made while the picker is set
        // up.
        picker->CZQ_DateTimeCtrlListenerAccu::AddListener(&listener, 0);
        EXPECT_TRUE(picker->Setup(&d));
        // The third field is the weekday and the fourth the day, 15. Starting mid-month, the few
        // steps the tests take stay within the month.
        SYSTEMTIME day{2024, 5, 0, 15, 0, 0, 0, 0};
        picker->SetTime(&day);
        PumpMessages();
        return picker.get();
    }
    WORD Day()
    {
        // Zeroed first, so a call that fills nothing in reads as day 0 and fails the comparisons.
        SYSTEMTIME t{};
        picker->GetTime(&t);
        return t.wDay;
    }
    POINT OnScreen(CWnd* window, int x, int y)
    {
        POINT p{x, y};
        ::ClientToScreen(window->GetSafeHwnd(), &p);
        return p;
    }

    // Declared first and destroyed last, after the picker that is its child.
    RecordingParent parent{kPickerX, kPickerY, 220, 120};
    std::unique_ptr<CZQ_DIB> arrowPicture, background;
    tagsZQBDescription button;
    tagsZQSPDescription spin;
    RECT edge{};
    TakeOver listener;
    std::unique_ptr<CZQ_DateTimeCtrl> picker;
};

TEST_F(DateTimeFixture, DropDownButtonCoversTheArrowAndHandsPressesOn)
{
    listener.answer = false;
    // Starts disabled, so the button's state can be seen to follow the picker's both at creation
    // and after EnableWindow.
    Make(0, ZQDTC_FLAG_CUSTOMDROPDOWN, WS_DISABLED);
    CZQ_UniButton* b = picker->GetDropDownButton();
    ASSERT_TRUE(b->GetSafeHwnd());
    EXPECT_EQ(b->GetDlgCtrlID(), 101);
    EXPECT_FALSE(b->IsWindowEnabled());
    // With this style the picker's own painting leaves out the area of its child button and can't
    // cover the skin.
    EXPECT_TRUE(picker->GetStyle() & WS_CLIPCHILDREN);
    picker->EnableWindow(TRUE);
    EXPECT_TRUE(b->IsWindowEnabled());
    const RECT drop = picker->GetDropDownRect();
    EXPECT_EQ(drop.right - drop.left, ::GetSystemMetrics(SM_CXVSCROLL));
    const POINT middle = OnScreen(picker.get(), (drop.left + drop.right) / 2, (drop.top + drop.bottom) / 2);
    EXPECT_EQ(PixelAt(middle.x, middle.y), kDropArrow);
    // The picker's arrow strip steps the day: up in its upper half, down in
    // its lower half, so the press must arrive at the matching point.
    const struct {
        // The point is in the button's coordinates, and the days build on each other: from 15, two
        // presses at y 3 in the upper half give 16 and 17, then one at y 20 in the lower half goes
        // back to 16.
        int y;
        WORD day;
    } presses[] = {{3, 16}, {3, 17}, {20, 16}};
    for (const auto& press : presses) {
        b->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, press.y));
        b->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, press.y));
        EXPECT_EQ(Day(), press.day) << press.y;
    }
    // Still one call after enabling and three presses: the button is set up once and not again.
    EXPECT_EQ(listener.buttons, 1);
    WriteScreenPng("date-time-dropdown.png", {kPickerX, kPickerY, kPickerX + 190, kPickerY + 50});
}

TEST_F(DateTimeFixture, ListenerTakesTheButtonSetUpOver)
{
    // The listener answers true here by default, so the button window exists but never gets the
    // arrow picture.
    Make(0, ZQDTC_FLAG_CUSTOMDROPDOWN);
    EXPECT_EQ(listener.buttons, 1);
    ASSERT_TRUE(picker->GetDropDownButton()->GetSafeHwnd());
    const RECT drop = picker->GetDropDownRect();
    const POINT middle = OnScreen(picker.get(), (drop.left + drop.right) / 2, (drop.top + drop.bottom) / 2);
    EXPECT_NE(PixelAt(middle.x, middle.y), kDropArrow);
}

TEST_F(DateTimeFixture, SkinnedSpinReplacesThePickersUpDown)
{
    const std::vector<COLORREF> states = {RGB(200, 0, 0), RGB(0, 200, 0)};
    auto spinPicture = MakeStrip(16, 20, states);
    spin.options = ZQSP_OPT_INIT | ZQSP_OPT_SETDIBS;
    spin.flags = ZQSP_FLAG_OWNERDRAWN;
    for (int i = 0; i < 6; ++i) {
        spin.dibs[i] = spinPicture.get();
        // Even slots show the left slice, odd slots the right, so the two halves of the spin can
        // be told apart by colour.
        spin.placements[i] = {16 * (i % 2), 0, 16 * (i % 2) + 16, 20};
    }
    listener.answer = false;
    Make(0, ZQDTC_FLAG_CUSTOMSPIN, DTS_UPDOWN);
    CZQ_SpinButtonCtrl* s = picker->GetSpin();
    ASSERT_TRUE(s->GetSafeHwnd());
    EXPECT_EQ(::GetParent(s->GetSafeHwnd()), picker->GetSafeHwnd());
    EXPECT_EQ(listener.spins, 1);
    RECT client;
    s->GetClientRect(&client);
    // Two pixels from the top and from the bottom, which falls in the up and down halves whatever
    // height the picker gave the spin.
    const POINT up = OnScreen(s, client.right / 2, 2), down = OnScreen(s, client.right / 2, client.bottom - 2);
    EXPECT_EQ(PixelAt(up.x, up.y), states[0]);
    EXPECT_EQ(PixelAt(down.x, down.y), states[1]);
    // The standard spin still steps the picker.
    s->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    s->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    // One click in the upper half moves the day from 15 to 16.
    EXPECT_EQ(Day(), 16);
    WriteScreenPng("date-time-spin.png", {kPickerX, kPickerY, kPickerX + 190, kPickerY + 50});

    // A picker without a spin has none to skin; its set-up still succeeds.
    CZQ_DateTimeCtrl plain;
    tagsZQDTCDescription d;
    d.options = ZQDTC_OPTION_CREATE | ZQDTC_OPTION_INIT;
    d.parentWindow = &parent;
    d.controlId = 501;
    d.windowRect = {10, 50, 170, 74};
    d.flags = ZQDTC_FLAG_CUSTOMSPIN;
    EXPECT_TRUE(plain.Setup(&d));
    // GetSpin still returns an object; it just has no window.
    EXPECT_FALSE(plain.GetSpin()->GetSafeHwnd());
}

TEST_F(DateTimeFixture, BackgroundAndNonClientEdgeComeFromTheSkin)
{
    // Must be set before Make, which copies it into the description.
    edge = {3, 3, 3, 3};
    Make(ZQDTC_OPTION_BACKGROUND | ZQDTC_OPTION_NONCLIENTEDGE, 0);
    RECT window, client;
    picker->GetWindowRect(&window);
    picker->GetClientRect(&client);
    // 3 pixels on each side, 6 in all, are taken from the client area.
    EXPECT_EQ(client.right, window.right - window.left - 6);
    EXPECT_EQ(client.bottom, window.bottom - window.top - 6);
    // The edge ring is drawn in the non-client edge, the middle behind the text.
    EXPECT_EQ(PixelAt(window.left + 1, window.top + 12), kEdge);
    // One pixel in from the corner's last pixel, well within the 3-pixel ring.
    EXPECT_EQ(PixelAt(window.right - 2, window.bottom - 2), kEdge);
    EXPECT_EQ(PixelAt(window.left + 6, window.top + 4), kBackground);
    // The client area is 154 x 18, or 2772 pixels. Asking for more than 1500 leaves room for the
    // text and the drop-down button, which cover part of the background.
    EXPECT_GT(CountColor({window.left + 3, window.top + 3, window.right - 3, window.bottom - 3}, kBackground), 1500);
    WriteScreenPng("date-time-background.png", {kPickerX, kPickerY, kPickerX + 190, kPickerY + 50});

    // All zero widths: the system calculates and paints the frame again.
    const RECT none{};
    // Returns the widths in force until now, the 3 given at creation.
    const RECT previous = picker->SetNonClientEdge(&none);
    EXPECT_EQ(previous.left, 3);
    picker->GetClientRect(&client);
    EXPECT_EQ(client.right, window.right - window.left);
    EXPECT_FALSE(picker->SetBackground(nullptr, nullptr));
}

TEST_F(DateTimeFixture, SetupFailsWithoutRecordOrItem)
{
    CZQ_DateTimeCtrl c;
    EXPECT_FALSE(c.Setup(nullptr));
    tagsZQDTCDescription d;
    d.options = ZQDTC_OPTION_SUBCLASS;
    d.parentWindow = &parent;
    d.controlId = 777;
    // The parent has no child with id 777, so there is nothing to take over; the set-up reports
    // failure and leaves the object without a window.
    EXPECT_FALSE(c.Setup(&d));
    EXPECT_FALSE(c.GetSafeHwnd());
}

} // namespace
