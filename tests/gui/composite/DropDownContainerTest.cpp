// Drop-down panels: placement against the opener for each code, opening on
// hover or on press, the fade-in over measured time, commands of the
// content dialog, and closing when another window is activated.
#include "CompositeFixture.h"

#include "gui/composite/DropDownContainer.h"
#include "gui/composite/DropDownDialog.h"
#include "gui/dialogs/BeautyDialog.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tev::test;

namespace {

TEST(DropDownPlacement, EachCodePutsThePopupAgainstTheOpener)
{
    // The opener is 60 by 20 and the content 50 by 30, with a gap of 4. Left of it the pop-up
    // starts at 100 - 4 - 50 = 46, right of it at 160 + 4 = 164. Above it the top is 200 - 4 - 30
    // = 166, below it 220 + 4 = 224. The right-aligned codes start at 160 - 50 = 110.
    const RECT opener{100, 200, 160, 220};
    const SIZE content{50, 30};
    struct Case {
        int placement;
        RECT expected;
    } cases[] = {
        {ZQDDC_LEFT_TOP, {46, 200, 96, 230}},
        {ZQDDC_RIGHT_TOP, {164, 200, 214, 230}},
        {ZQDDC_ABOVE_LEFT, {100, 166, 150, 196}},
        {ZQDDC_ABOVE_RIGHT, {110, 166, 160, 196}},
        {ZQDDC_BELOW_LEFT, {100, 224, 150, 254}},
        {ZQDDC_BELOW_RIGHT, {110, 224, 160, 254}},
        {3, {100, 224, 150, 254}}, // any other code: below, left-aligned
    };
    for (const Case& c : cases) {
        const RECT r = PlaceDropDown(opener, content, c.placement, 4);
        EXPECT_EQ(r.left, c.expected.left) << c.placement;
        EXPECT_EQ(r.top, c.expected.top) << c.placement;
        EXPECT_EQ(r.right, c.expected.right) << c.placement;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.placement;
    }
}

// A button-like opener that remembers its check state.
class TestOpener : public CWnd, public CZQ_DropDownContainerOpener {
public:
    TestOpener(CWnd* parent, RECT r)
    {
        CreateEx(0, PlainWindowClass(), "opener", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                 r.bottom - r.top, parent->GetSafeHwnd(), nullptr);
    }
    // Destroying the window here, while the object is still a TestOpener, lets the last messages
    // reach its own WindowProc.
    ~TestOpener() override { DestroyWindow(); }
    // Notes the check value and still passes the message on, so the window behaves as it would
    // without the recording.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == BM_SETCHECK)
            checks.push_back(static_cast<int>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> checks;
};

// The value of close is the answer to each command: true agrees to closing the pop-up, false keeps
// it open.
class Listener : public CZQ_DropDownContainerListener {
public:
    bool close = true;
    std::vector<int> commands;
    int opened = 0;
    bool OnCommand(const CZQ_Sender&, int value) override
    {
        commands.push_back(value);
        return close;
    }
    void OnOpened(const CZQ_Sender&, int) override { ++opened; }
};

void Advance(unsigned ms)
{
    // Goes in steps of 10 ms with a pump after each, so that timers fire at the times in between
    // and not once after a single jump. A time that is no multiple of 10 is rounded up: 25
    // advances 30.
    for (unsigned done = 0; done < ms; done += 10) {
        AdvanceUserClock(10);
        Pump();
    }
}

class DropDown : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is made manual before any window exists, so time passes in these tests only
        // where they advance it.
        UseManualUserClock(100000);
        owner.CreateEx(0, PlainWindowClass(), "owner", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, nullptr);
        opener = std::make_unique<TestOpener>(&owner, RECT{20, 30, 80, 50});
        ASSERT_TRUE(container.Create(&owner, 7, true));
        ASSERT_TRUE(container.SetOpener(opener.get()));
        content = new CZQ_BeautyDialog();
        DialogTemplate t;
        t.style = WS_CHILD | WS_VISIBLE;
        t.cx = 60;
        t.cy = 40;
        // The content is a child of the pop-up, so the container must have been created before
        // this step, and the content before it is handed over.
        ASSERT_TRUE(content->CreateIndirect(t, container.GetPopupWindow()));
        ASSERT_TRUE(container.SetContentDialog(content));
        container.AddListener(&listener, 0);
        container.SetPlacement(ZQDDC_BELOW_RIGHT, 4);
        Pump();
    }
    void TearDown() override
    {
        // The container is a member and outlives this function, so it has to let go of the
        // listener and the opener before the opener is deleted. The real clock returns last, after
        // the pump has handled what the destruction left in the queue.
        container.RemoveListener(&listener);
        container.ReleaseOpener();
        opener.reset();
        owner.DestroyWindow();
        Pump();
        UseRealUserClock();
    }
    bool PopupVisible() { return container.GetPopupWindow()->IsWindowVisible() != FALSE; }
    void Command(int id, int code)
    {
        content->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0);
        Pump();
    }

    CWnd owner;
    std::unique_ptr<TestOpener> opener;
    CZQ_DropDownContainer container;
    CZQ_BeautyDialog* content = nullptr; // the pop-up owns it
    Listener listener;
};

// Sets no flags, so it shows what a new container does. Opening by hover checks the opener but
// does not call OnOpened.
TEST_F(DropDown, DefaultFlagsOpenOnHoverBelowTheOpenerAndCheckIt)
{
    EXPECT_FALSE(PopupVisible());
    opener->NotifyMouseMove(5);
    Pump();
    ASSERT_TRUE(PopupVisible());
    EXPECT_EQ(opener->checks, std::vector<int>{1});
    RECT o, p, c;
    opener->GetWindowRect(&o);
    container.GetPopupWindow()->GetWindowRect(&p);
    content->GetWindowRect(&c);
    EXPECT_EQ(p.right, o.right) << "right-aligned";
    EXPECT_EQ(p.top, o.bottom + 4) << "4 pixels below";
    EXPECT_EQ(p.right - p.left, c.right - c.left) << "the content's size";
    EXPECT_EQ(p.bottom - p.top, c.bottom - c.top);
    EXPECT_EQ(listener.opened, 0);

    opener->NotifyPressed(5);
    EXPECT_EQ(listener.opened, 0) << "presses do not open without the press flag";
}

TEST_F(DropDown, PressFlagsOpenOnPressAndFadeInOverTheMeasuredTime)
{
    container.SetFlags(ZQDDC_OPEN_ON_PRESS | ZQDDC_FADE_IN);
    opener->NotifyMouseMove(5);
    Pump();
    EXPECT_FALSE(PopupVisible()) << "no hover opening";
    opener->NotifyPressed(5);
    Pump();
    ASSERT_TRUE(PopupVisible());
    EXPECT_EQ(listener.opened, 1);
    CZQ_DropDownDialog* popup = container.GetPopupWindow();
    // The clock has not moved since the opening, so the fade is still at its first value.
    EXPECT_EQ(popup->GetAlpha(), 0);
    Advance(100);
    // Half of 255 is about 127; the wide limits leave room for the timer's step size.
    EXPECT_GT(popup->GetAlpha(), 90);
    EXPECT_LT(popup->GetAlpha(), 170) << "about half way after 100 ms";
    Advance(150);
    EXPECT_GT(popup->GetAlpha(), 250);
    // The fade may stop at any value above 250, so the test keeps the value reached and compares
    // with that, not with 255.
    const short reached = popup->GetAlpha();
    Advance(200);
    EXPECT_EQ(popup->GetAlpha(), reached) << "no more steps above 250";
}

TEST_F(DropDown, CommandsCloseWhenTheListenersAgreeAndActivationElsewhereHides)
{
    // The listener gets the first number, 42, when control 1001 sends BN_CLICKED. Both the id and
    // the code must match, as the two refused commands below show.
    container.RegisterCommand({42, BN_CLICKED}, 1001);
    container.SetFlags(ZQDDC_OPEN_ON_PRESS | ZQDDC_OPAQUE);
    // The pop-up is made the active window after opening, so that it has an activation to lose
    // when the owner is activated at the end.
    opener->NotifyPressed(5);
    ::SetActiveWindow(container.GetPopupWindow()->GetSafeHwnd());
    Pump();
    ASSERT_TRUE(PopupVisible());
    EXPECT_EQ(container.GetPopupWindow()->GetAlpha(), 255);

    Command(1001, 3);
    EXPECT_TRUE(listener.commands.empty()) << "another notification code";
    Command(1002, BN_CLICKED);
    EXPECT_TRUE(listener.commands.empty()) << "an unregistered id";
    listener.close = false;
    Command(1001, BN_CLICKED);
    EXPECT_EQ(listener.commands, std::vector<int>{42});
    EXPECT_TRUE(PopupVisible()) << "the listener keeps it open";

    listener.close = true;
    Command(1001, BN_CLICKED);
    EXPECT_FALSE(PopupVisible()) << "the owner is activated, the pop-up hides";
    ASSERT_FALSE(opener->checks.empty());
    EXPECT_EQ(opener->checks.back(), 0) << "the opener is un-checked";
}

} // namespace
