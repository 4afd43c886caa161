// Focus, activation, capture, hit testing and the mouse input path.
#include "UserTestSupport.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// Feeds mouse, wheel and key input to windows made for each test and checks which window gets
// which message, with what parameters, and how focus, activation, capture and hit testing follow.
// Time comes from a manual clock, so double clicks and hovering depend on AdvanceUserClock and not
// on the speed of the run. Messages reach the log when the queue is pumped, so a test injects,
// pumps and then looks. Tests clear the log just before a step they count exactly, which keeps
// set-up traffic out.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestClass();
        UseManualUserClock(100000);
        // Delivers what is still queued before the log is cleared, so that it cannot turn up in
        // the next test's counts.
        PumpPendingMessages();
        Log().Clear();
    }
    void TearDown() override
    {
        // A test that returned early at a failed ASSERT may still hold the capture. The pump
        // delivers what the release causes while the manual clock is still in use.
        ReleaseCapture();
        PumpPendingMessages();
        UseRealUserClock();
    }
    // Returns copies in the order they were logged, so a result can still be read after the log is
    // cleared.
    static std::vector<LoggedMessage> Of(HWND hwnd, UINT msg)
    {
        std::vector<LoggedMessage> out;
        for (auto& e : Log().All())
            if (e.hwnd == hwnd && e.msg == msg)
                out.push_back(e);
        return out;
    }
};

TEST_F(InputTest, FocusAndActivationMessagesCarryTheOtherWindow)
{
    HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    WindowGuard guard{a, b};
    HWND edit = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a, 1);
    // With b active first, moving the focus into a has a window to deactivate.
    SetActiveWindow(b);
    Log().Clear();
    // SetFocus returns the window that had the focus, which b got when it was activated.
    EXPECT_EQ(SetFocus(edit), b);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetActiveWindow(), a); // focusing a window activates its top-level
    auto deactivate = Of(b, WM_ACTIVATE);
    ASSERT_EQ(deactivate.size(), 1u);
    EXPECT_EQ(LOWORD(static_cast<DWORD>(deactivate[0].wParam)), WA_INACTIVE);
    // lParam names the other side of the change: b is told that a takes over.
    EXPECT_EQ(deactivate[0].lParam, reinterpret_cast<LPARAM>(a));
    auto activate = Of(a, WM_ACTIVATE);
    ASSERT_EQ(activate.size(), 1u);
    EXPECT_EQ(LOWORD(static_cast<DWORD>(activate[0].wParam)), WA_ACTIVE);
    auto setFocus = Of(edit, WM_SETFOCUS);
    ASSERT_EQ(setFocus.size(), 1u);
    EXPECT_EQ(setFocus[0].wParam, reinterpret_cast<WPARAM>(a)); // DefWindowProc focused a first
    auto kill = Of(a, WM_KILLFOCUS);
    ASSERT_EQ(kill.size(), 1u);
    // The window losing the focus is told who gets it, so a went from having it to passing it to
    // its child.
    EXPECT_EQ(kill[0].wParam, reinterpret_cast<WPARAM>(edit));

    // Hiding the focused child gives focus back to its parent; destroying
    // the active window activates another.
    ShowWindow(edit, SW_HIDE);
    EXPECT_EQ(GetFocus(), a);
    DestroyWindow(a);
    EXPECT_EQ(GetActiveWindow(), b);
}

TEST_F(InputTest, CaptureGetsMouseMessagesInClientCoordinatesAnywhere)
{
    HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, 400, 100, 100, 100);
    WindowGuard guard{a, b};
    EXPECT_EQ(SetCapture(a), nullptr);
    // The previous holder is returned and also told through WM_CAPTURECHANGED, with the new holder
    // in lParam.
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(Of(a, WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(Of(a, WM_CAPTURECHANGED)[0].lParam, reinterpret_cast<LPARAM>(b));
    Log().Clear();
    InjectMouseMove(150, 120); // over a, captured by b
    PumpPendingMessages();
    auto moves = Of(b, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    // 150 - 400 = -250 and 120 - 100 = 20. The coordinates are signed 16-bit values; read as an
    // unsigned word, -250 would be 65286.
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), -250);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 20);
    EXPECT_TRUE(Of(a, WM_MOUSEMOVE).empty());
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Of(b, WM_CAPTURECHANGED).size(), 1u);
}

TEST_F(InputTest, AConfinedPointerStaysInsideItsRectangle)
{
    HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    WindowGuard guard{a};
    // Puts the pointer outside the rectangle first, so that ClipCursor has to move it.
    InjectMouseMove(20, 20);
    const RECT box{100, 100, 200, 200};
    ASSERT_TRUE(ClipCursor(&box));
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 100); // the pointer moves in at once
    EXPECT_EQ(at.y, 100);
    Log().Clear();
    InjectMouseMove(500, 150); // right and bottom lie outside
    PumpPendingMessages();
    auto moves = Of(a, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    // The last column inside is 199, which is 99 in a's client area, and the row is 150 - 100 =
    // 50.
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 99);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 50);
    // Button events carry a position too, and it is held to the rectangle in the same way: -40
    // becomes 100.
    InjectMouseButton(MouseButton::Left, true, 150, -40);
    InjectMouseButton(MouseButton::Left, false, 150, -40);
    GetCursorPos(&at);
    EXPECT_EQ(at.y, 100);
    RECT clip{};
    GetClipCursor(&clip);
    EXPECT_EQ(clip.right, 200);

    // The limit belongs to the pointer and not to a window, so it has to be lifted here or it
    // would outlast the test.
    ASSERT_TRUE(ClipCursor(nullptr));
    InjectMouseMove(500, 150);
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 500);
    GetClipCursor(&clip);
    EXPECT_EQ(clip.right, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(InputTest, ClicksReachTheChildWithWindowsParameterLayouts)
{
    HWND top = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    WindowGuard guard{top};
    // The last argument asks for a class that takes double clicks; top is made without it, which
    // the second half of the test relies on.
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, 1, nullptr, 0, true);
    POINT p{20, 30};
    ClientToScreen(child, &p);
    Log().Clear();
    InjectMouseButton(MouseButton::Left, true, p.x, p.y);
    InjectMouseButton(MouseButton::Left, false, p.x, p.y);
    AdvanceUserClock(100);
    InjectMouseButton(MouseButton::Left, true, p.x, p.y);
    InjectMouseButton(MouseButton::Left, false, p.x, p.y);
    // The second press came 100 ms after the first and pairs with it. This longer wait makes the
    // third press a plain one again.
    AdvanceUserClock(1000);
    InjectMouseButton(MouseButton::Left, true, p.x + 1, p.y);
    PumpPendingMessages();
    // A double click replaces the second WM_LBUTTONDOWN but not its WM_LBUTTONUP, and so just two
    // of the three presses show up as downs.
    EXPECT_EQ(Log().Messages(child, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN}));
    auto downs = Of(child, WM_LBUTTONDOWN);
    EXPECT_EQ(downs[0].wParam, MK_LBUTTON);
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(20, 30));
    // The flags give the state after the event, so the button is already gone from them on its
    // release.
    EXPECT_EQ(Of(child, WM_LBUTTONUP)[0].wParam, 0u);
    // The third press has not been released yet, so the high bit is set.
    EXPECT_EQ(GetKeyState(VK_LBUTTON) & 0x8000, 0x8000);
    InjectMouseButton(MouseButton::Left, false, p.x + 1, p.y);
    PumpPendingMessages();

    // A class without CS_DBLCLKS gets two presses; the caption is non-client.
    Log().Clear();
    RECT wr;
    GetWindowRect(top, &wr);
    POINT inClient{0, 0};
    ClientToScreen(top, &inClient);
    for (int i = 0; i < 2; ++i) {
        InjectMouseButton(MouseButton::Right, true, inClient.x + 100, inClient.y + 100);
        InjectMouseButton(MouseButton::Right, false, inClient.x + 100, inClient.y + 100);
    }
    PumpPendingMessages();
    EXPECT_EQ(Of(top, WM_RBUTTONDOWN).size(), 2u);
    EXPECT_TRUE(Of(top, WM_RBUTTONDBLCLK).empty());
    // 50 right and 10 below the outer corner of the window lies on its caption, above the client
    // area.
    InjectMouseMove(wr.left + 50, wr.top + 10);
    PumpPendingMessages();
    auto nc = Of(top, WM_NCMOUSEMOVE);
    ASSERT_EQ(nc.size(), 1u);
    EXPECT_EQ(static_cast<LRESULT>(nc[0].wParam), HTCAPTION);
    // Non-client messages carry the hit-test code in wParam and screen coordinates in lParam,
    // unlike the client messages above.
    EXPECT_EQ(nc[0].lParam, MAKELPARAM(static_cast<WORD>(wr.left + 50), static_cast<WORD>(wr.top + 10)));
}

TEST_F(InputTest, ClickActivatesAnInactiveWindowUnlessItSaysNo)
{
    Handler noActivate = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOUSEACTIVATE)
            return MA_NOACTIVATEANDEAT;
        return std::nullopt;
    };
    HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, 300, 0, 100, 100, nullptr, 0, &noActivate);
    WindowGuard guard{a, b};
    SetActiveWindow(b);
    Log().Clear();
    InjectMouseButton(MouseButton::Left, true, 50, 50);
    InjectMouseButton(MouseButton::Left, false, 50, 50);
    PumpPendingMessages();
    EXPECT_EQ(GetActiveWindow(), a);
    auto act = Of(a, WM_ACTIVATE);
    ASSERT_EQ(act.size(), 1u);
    // WA_CLICKACTIVE tells activation by mouse from the WA_ACTIVE that a call such as SetFocus
    // causes.
    EXPECT_EQ(LOWORD(static_cast<DWORD>(act[0].wParam)), WA_CLICKACTIVE);
    // This press lands on b, whose handler refuses activation and discards the press, so a stays
    // active.
    InjectMouseButton(MouseButton::Left, true, 350, 50);
    PumpPendingMessages();
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_TRUE(Of(b, WM_LBUTTONDOWN).empty()); // eaten
    InjectMouseButton(MouseButton::Left, false, 350, 50);
    PumpPendingMessages();
}

// A press on a child of the active window asks the child too (a view takes
// the focus that way); its parent answers for it, and may eat the press.
TEST_F(InputTest, APressOnAChildOfTheActiveWindowAsksItToActivate)
{
    bool eat = false;
    // Holds eat by reference, so the loop below can change the answer without making new windows.
    Handler parentAnswers = [&eat](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOUSEACTIVATE && eat)
            return MA_ACTIVATEANDEAT;
        return std::nullopt;
    };
    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
    WindowGuard guard{top};
    HWND parent = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, top, 1, &parentAnswers);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, parent, 2);
    SetActiveWindow(top);
    for (const bool eaten : {false, true}) {
        eat = eaten;
        Log().Clear();
        InjectMouseButton(MouseButton::Left, true, 20, 20);
        InjectMouseButton(MouseButton::Left, false, 20, 20);
        PumpPendingMessages();
        const auto asked = Of(child, WM_MOUSEACTIVATE);
        ASSERT_EQ(asked.size(), 1u) << eaten;
        // wParam is the top-level window above the pressed one, not the child or its direct
        // parent.
        EXPECT_EQ(asked[0].wParam, reinterpret_cast<WPARAM>(top));
        // The low word is the hit-test code and the high word the mouse message that raised the
        // question.
        EXPECT_EQ(asked[0].lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
        // The child has no handler of its own, so the default handling asks its parent, whose
        // answer decides for both.
        EXPECT_EQ(Of(parent, WM_MOUSEACTIVATE).size(), 1u) << "passed on to the parent";
        EXPECT_EQ(Of(child, WM_LBUTTONDOWN).size(), eaten ? 0u : 1u);
        EXPECT_EQ(GetActiveWindow(), top);
        EXPECT_TRUE(Of(top, WM_ACTIVATE).empty()) << "already active";
    }
    // The active window itself is not asked.
    Log().Clear();
    // x = 250 lies beyond the parent, which is 200 wide, so the press hits top itself.
    InjectMouseButton(MouseButton::Left, true, 250, 20);
    InjectMouseButton(MouseButton::Left, false, 250, 20);
    PumpPendingMessages();
    EXPECT_TRUE(Of(top, WM_MOUSEACTIVATE).empty());
    EXPECT_EQ(Of(top, WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(InputTest, WindowFromPointRespectsVisibilityRegionsAndClickThrough)
{
    HWND back = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    WindowGuard guard{back};
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, back, 1);
    HWND hidden = MakeWindow(WS_CHILD, 100, 100, 50, 50, back, 2);
    HWND disabled = MakeWindow(WS_CHILD | WS_VISIBLE | WS_DISABLED, 100, 10, 50, 50, back, 3);
    EXPECT_EQ(WindowFromPoint(POINT{20, 20}), child);
    EXPECT_EQ(WindowFromPoint(POINT{120, 120}), back); // hidden child passed over
    EXPECT_EQ(WindowFromPoint(POINT{120, 20}), back);  // a disabled child is not entered
    (void)hidden;
    (void)disabled;

    // A region limits the hit area: only the left half of the child remains.
    SetWindowRgn(child, CreateRectRgn(0, 0, 25, 50), TRUE);
    // The region is in the child's own coordinates: 0 to 25 is 10 to 35 on the screen, so x = 20
    // still hits and x = 50 falls through to back.
    EXPECT_EQ(WindowFromPoint(POINT{20, 20}), child);
    EXPECT_EQ(WindowFromPoint(POINT{50, 20}), back);

    // A layered click-through window on top lets clicks through; without
    // WS_EX_TRANSPARENT it takes them once it shows something.
    HWND overlay = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, 0, nullptr,
                              WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW);
    guard.Add(overlay);
    SetLayeredWindowAttributes(overlay, 0, 128, LWA_ALPHA);
    EXPECT_EQ(WindowFromPoint(POINT{20, 20}), child);
    // SetWindowLong replaces the whole extended style, so the bits to keep are given again and
    // just WS_EX_TRANSPARENT goes.
    SetWindowLong(overlay, GWL_EXSTYLE, WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    EXPECT_EQ(WindowFromPoint(POINT{20, 20}), overlay);
    // Clearing and setting WS_EX_LAYERED again: nothing shown until new attributes.
    SetWindowLong(overlay, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
    SetWindowLong(overlay, GWL_EXSTYLE, WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    EXPECT_EQ(WindowFromPoint(POINT{20, 20}), child);
    SetLayeredWindowAttributes(overlay, 0, 128, LWA_ALPHA);
    EXPECT_EQ(WindowFromPoint(POINT{20, 20}), overlay);

    // HTTRANSPARENT passes the point to what lies beneath.
    Handler transparent = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_NCHITTEST)
            return HTTRANSPARENT;
        return std::nullopt;
    };
    // The overlay covers the same area and would otherwise take both points before the windows
    // under test.
    ShowWindow(overlay, SW_HIDE);
    HWND glass = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, back, 9, &transparent);
    EXPECT_EQ(WindowFromPoint(POINT{20, 20}), child);
    // Nothing but the glass covers back at this point, so the answer shows that HTTRANSPARENT
    // leads on to the parent.
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), back);
    DestroyWindow(glass);
    EXPECT_EQ(WindowFromPoint(POINT{500, 500}) == back, false);
}

TEST_F(InputTest, DraggingTheCaptionMovesTheWindow)
{
    HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    WindowGuard guard{w};
    RECT before;
    GetWindowRect(w, &before);
    POINT grab{before.left + 60, before.top + 12};
    InjectMouseMove(grab.x, grab.y);
    InjectMouseButton(MouseButton::Left, true, grab.x, grab.y);
    // Queued before the press is handled: the move loop it starts reads them.
    InjectMouseMove(grab.x + 40, grab.y + 25);
    // The move loop runs until the button goes up, so the release has to be in the queue before
    // the pump starts it.
    InjectMouseButton(MouseButton::Left, false, grab.x + 40, grab.y + 25);
    PumpPendingMessages();
    RECT after;
    GetWindowRect(w, &after);
    EXPECT_EQ(after.left, before.left + 40);
    EXPECT_EQ(after.top, before.top + 25);
    // Just the position may change: the width stays at the 300 the window was made with.
    EXPECT_EQ(after.right - after.left, 300);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Log().Count(w, WM_ENTERSIZEMOVE), 1);
    EXPECT_EQ(Log().Count(w, WM_EXITSIZEMOVE), 1);
}

TEST_F(InputTest, WheelGoesToTheFocusWindowAndBubblesToParents)
{
    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    WindowGuard guard{top};
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
    SetFocus(child);
    Log().Clear();
    // The pointer is over top and outside the 50 by 50 child, so it is the focus and not the
    // position that picks the child.
    InjectMouseWheel(-WHEEL_DELTA, false, 150, 150);
    PumpPendingMessages();
    auto wheel = Of(child, WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    // The delta is a signed value in the high word; the macro keeps its sign when the wheel turns
    // down.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -WHEEL_DELTA);
    EXPECT_EQ(wheel[0].lParam, MAKELPARAM(150, 150)); // screen coordinates
    EXPECT_EQ(Of(top, WM_MOUSEWHEEL).size(), 1u);     // DefWindowProc passed it up
}

TEST_F(InputTest, TrackMouseEventReportsLeavingAndHovering)
{
    HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    WindowGuard guard{a, b};
    // The pointer has to be over a when tracking is asked for, or leaving would be reported right
    // away.
    InjectMouseMove(50, 50);
    PumpPendingMessages();
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE | TME_HOVER, a, 100};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    Log().Clear();
    AdvanceUserClock(60);
    PumpPendingMessages();
    InjectMouseMove(51, 50); // within the hover rectangle: the rest goes on
    // The two steps make 120 ms, past the hover time of 100. Had the one-pixel move started the
    // wait anew, just 60 ms would have passed and no hover would come.
    AdvanceUserClock(60);
    PumpPendingMessages();
    auto hover = Of(a, WM_MOUSEHOVER);
    ASSERT_EQ(hover.size(), 1u);
    // The report gives the point where the hover began, although the pointer has since gone to 51.
    EXPECT_EQ(hover[0].lParam, MAKELPARAM(50, 50));
    AdvanceUserClock(500);
    PumpPendingMessages();
    EXPECT_EQ(Of(a, WM_MOUSEHOVER).size(), 1u); // one per request
    EXPECT_TRUE(Of(a, WM_MOUSELEAVE).empty());
    InjectMouseMove(250, 50);
    PumpPendingMessages();
    EXPECT_EQ(Of(a, WM_MOUSELEAVE).size(), 1u);
    // Asking while the pointer is elsewhere reports leaving at once.
    tme.dwFlags = TME_LEAVE;
    // The structure still names a, while the pointer has been over b since the move to x = 250.
    TrackMouseEvent(&tme);
    PumpPendingMessages();
    EXPECT_EQ(Of(a, WM_MOUSELEAVE).size(), 2u);
}

TEST_F(InputTest, DialogKeysMoveFocusAndSendCommands)
{
    std::vector<WPARAM> commands;
    Handler dialogProc = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_COMMAND)
            commands.push_back(w);
        // Names 7 as the default button, which is what the Return key turns into a command below.
        if (m == DM_GETDEFID)
            return MAKELRESULT(7, DC_HASDEFID);
        return std::nullopt;
    };
    Handler wantsTabs = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_GETDLGCODE)
            return DLGC_WANTTAB;
        return std::nullopt;
    };
    HWND dlg = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0, &dialogProc);
    WindowGuard guard{dlg};
    // In creation order, which is the tab order.
    HWND edit = MakeWindow(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, 0, 10, 10, dlg, 10);
    // WS_GROUP opens a group that holds the three radio windows and ends at label, which has the
    // style as well. Of the three, just this one is a tab stop.
    HWND radio1 = MakeWindow(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, 20, 10, 10, dlg, 11);
    HWND radio2 = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 30, 10, 10, dlg, 12);
    HWND radio3 = MakeWindow(WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 40, 10, 10, dlg, 13);
    HWND label = MakeWindow(WS_CHILD | WS_VISIBLE | WS_GROUP, 0, 50, 10, 10, dlg, 14);
    HWND tabber = MakeWindow(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, 60, 10, 10, dlg, 7, &wantsTabs);
    (void)radio3;
    (void)label;
    EXPECT_EQ(GetNextDlgTabItem(dlg, edit, FALSE), radio1);
    // The two other radio windows and label lie between them in creation order, but none of these
    // has WS_TABSTOP.
    EXPECT_EQ(GetNextDlgTabItem(dlg, radio1, FALSE), tabber);
    EXPECT_EQ(GetNextDlgTabItem(dlg, tabber, FALSE), edit); // round
    EXPECT_EQ(GetNextDlgTabItem(dlg, edit, TRUE), tabber);
    EXPECT_EQ(GetNextDlgGroupItem(dlg, radio1, FALSE), radio2);
    EXPECT_EQ(GetNextDlgGroupItem(dlg, radio2, FALSE), radio1); // the disabled one is passed over

    // Works as a dialog's message loop does: IsDialogMessage gets each message first, and what it
    // does not use is translated and dispatched. Draining the queue also picks up a Shift key
    // injected before the call.
    auto press = [&](UINT vk) {
        InjectKey(vk, true);
        InjectKey(vk, false);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
    };
    SetFocus(edit);
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), radio1);
    // Arrow keys move within the group, so the focus can reach radio2 although Tab passes it by.
    press(VK_DOWN);
    EXPECT_EQ(GetFocus(), radio2);
    // Shift stays down over both presses of Tab: from radio2 back to radio1, and from there back
    // to edit.
    InjectKey(VK_SHIFT, true);
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), radio1); // the previous tab stop
    press(VK_TAB);
    InjectKey(VK_SHIFT, false);
    EXPECT_EQ(GetFocus(), edit);
    press(VK_RETURN);
    press(VK_ESCAPE);
    // Both keys arrive as button clicks: Return with the default id the dialog gave, Escape with
    // IDCANCEL, though no window has that id.
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(7, BN_CLICKED), MAKEWPARAM(IDCANCEL, BN_CLICKED)}));
    // A control that wants Tab gets it as a key.
    SetFocus(tabber);
    Log().Clear();
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), tabber);
    EXPECT_EQ(Log().Count(tabber, WM_KEYDOWN), 1);
    // The Tab left to the control also went through TranslateMessage, which makes the character
    // from the key press.
    EXPECT_EQ(Log().Count(tabber, WM_CHAR), 1);
}

// The key state as a polling loop sees it: down now in the high bit, pressed
// since its last look in the low one, also when the key went up again.
TEST_F(InputTest, AsyncKeyStateTellsOfAPressBetweenTwoLooks)
{
    // The result is dropped: the call uses up a press that earlier input may have left in the low
    // bit.
    GetAsyncKeyState(VK_ESCAPE);
    InjectKey(VK_ESCAPE, true);
    // The state changes on injection, with no pump needed. The return type is signed, so with the
    // high bit set it is negative; the cast allows comparing it with 0x8001, down now and pressed
    // since the last look.
    EXPECT_EQ(uint16_t(GetAsyncKeyState(VK_ESCAPE)), 0x8001);
    EXPECT_EQ(uint16_t(GetAsyncKeyState(VK_ESCAPE)), 0x8000) << "the press counted once";
    InjectKey(VK_ESCAPE, false);
    // The press was used up by the first look, so after the release neither bit remains.
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    InjectKey(VK_ESCAPE, true);
    InjectKey(VK_ESCAPE, false);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 1) << "pressed and let go since the last look";
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
}

} // namespace
