// The standard "Button" and "Static" controls: clicks, checks, radio
// groups, owner drawing and what they paint.
#include "ControlFixture.h"

using namespace tev::test;

using ControlsTest = ControlFixture;

// Clicks, presses and paints button and static controls, then checks the state they report, the
// WM_COMMAND values logged for their parent and the pixels of the composed screen. A test that
// injects input itself pumps pending messages before it looks at the result, while SendMessage
// acts at once. Where the parent has to answer a control, m_handler is set before the control is
// made, so that it is there for the first paint. Screen positions add a control's offset to (100,
// 100), where the dialog's client area starts.
TEST_F(ControlsTest, ButtonsClickAndCheck)
{
    HWND push = Control("BUTTON", "Go", BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 80, 24, 101);
    HWND check = Control("Button", "Loop", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 40, 80, 20, 102);
    HWND tri = Control("Button", "Mix", BS_AUTO3STATE, 10, 70, 80, 20, 103);
    ASSERT_TRUE(push && check && tri);
    char cls[16];
    GetClassName(push, cls, sizeof cls);
    // Asked for as "BUTTON": class names match without regard to case, and GetClassName gives back
    // the registered spelling.
    EXPECT_STREQ(cls, "Button");
    ClickAt(push);
    ClickAt(check);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    ClickAt(check);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    for (int i = 0; i < 3; ++i)
        SendMessage(tri, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(tri, BM_GETCHECK, 0, 0), BST_UNCHECKED); // 1, 2, back to 0
    // The id is in the low word and the code in the high word. One click on 101, two on 102 and
    // three on 103 give six commands in that order, so BM_CLICK has to notify just as the mouse
    // does.
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(101, BN_CLICKED), MAKEWPARAM(102, BN_CLICKED),
                                               MAKEWPARAM(102, BN_CLICKED), MAKEWPARAM(103, BN_CLICKED),
                                               MAKEWPARAM(103, BN_CLICKED), MAKEWPARAM(103, BN_CLICKED)}));

    // Releasing outside the button is no click; a disabled button is none either.
    Log().Clear();
    POINT p{5, 5};
    ClientToScreen(push, &p);
    // The press is 5 pixels inside the button and the release 200 further right, past its width of
    // 80.
    InjectMouseButton(MouseButton::Left, true, p.x, p.y);
    InjectMouseMove(p.x + 200, p.y);
    InjectMouseButton(MouseButton::Left, false, p.x + 200, p.y);
    PumpPendingMessages();
    EnableWindow(push, FALSE);
    ClickAt(push);
    // Sent straight to the window, so no hit testing stops it: the control itself has to refuse
    // while disabled.
    SendMessage(push, BM_CLICK, 0, 0);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);

    // The space bar clicks the focused button.
    SetFocus(check);
    InjectKey(VK_SPACE, true);
    InjectKey(VK_SPACE, false);
    PumpPendingMessages();
    // The two mouse clicks above left the box unchecked, so one press and release of the space bar
    // checks it.
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ControlsTest, AutoRadioButtonsKeepOneCheckedInTheirGroup)
{
    // WS_GROUP starts a group that runs to the next control with that style: A, B and C belong
    // together, and X begins another.
    HWND a = Control("Button", "A", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 10, 60, 20, 1);
    HWND b = Control("Button", "B", BS_AUTORADIOBUTTON, 10, 30, 60, 20, 2);
    HWND c = Control("Button", "C", BS_AUTORADIOBUTTON, 10, 50, 60, 20, 3);
    HWND other = Control("Button", "X", BS_AUTORADIOBUTTON | WS_GROUP, 10, 80, 60, 20, 4);
    SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    ClickAt(a);
    ClickAt(c);
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED); // another group
    // Works on the ids 1 to 3: it checks 2 and clears the rest, so C loses its mark without a
    // click.
    CheckRadioButton(m_dialog, 1, 3, 2);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(a, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
    // A hidden button clicked by its program checks itself and clears the others
    // (the group walk skips it: it must still end).
    ShowWindow(a, SW_HIDE);
    // B still carries the mark from CheckRadioButton, so it is the one this click has to clear.
    SendMessage(a, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ControlsTest, OwnerDrawnButtonsAskTheirParent)
{
    std::vector<DRAWITEMSTRUCT> draws;
    m_handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_DRAWITEM)
            return std::nullopt;
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        // Copied, because the structure behind lParam is good only while WM_DRAWITEM is being
        // handled.
        draws.push_back(*dis);
        // Green for released and blue for pressed let the pixel checks below tell which state was
        // drawn last.
        HBRUSH brush = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(0, 0, 255) : RGB(0, 255, 0));
        FillRect(dis->hDC, &dis->rcItem, brush);
        DeleteObject(brush);
        return TRUE;
    };
    HWND owner = Control("Button", "", BS_OWNERDRAW, 20, 20, 40, 30, 55);
    PumpPendingMessages();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().CtlType, ODT_BUTTON);
    EXPECT_EQ(draws.back().CtlID, 55u);
    EXPECT_EQ(draws.back().hwndItem, owner);
    EXPECT_EQ(draws.back().rcItem.right, 40);
    // 100 for the dialog, 20 for the button and 10 into it make 130 on both axes.
    EXPECT_EQ(ComposeScreen().ColorAt(130, 130), RGB(0, 255, 0));
    POINT p{10, 10};
    ClientToScreen(owner, &p);
    InjectMouseButton(MouseButton::Left, true, p.x, p.y);
    PumpPendingMessages();
    EXPECT_TRUE(draws.back().itemState & ODS_SELECTED);
    EXPECT_EQ(ComposeScreen().ColorAt(130, 130), RGB(0, 0, 255));
    InjectMouseButton(MouseButton::Left, false, p.x, p.y);
    PumpPendingMessages();
}

TEST_F(ControlsTest, PaintedLooks)
{
    HWND push = Control("Button", "", BS_PUSHBUTTON, 10, 10, 60, 24, 1);
    HWND check = Control("Button", "", BS_CHECKBOX, 10, 50, 60, 20, 2);
    HWND rect = Control("Static", "", SS_BLACKRECT, 100, 10, 20, 20, 3);
    PumpPendingMessages();
    const ScreenImage& s = ComposeScreen();
    // The middle of the 60 by 24 button; its empty caption keeps text off this pixel.
    EXPECT_EQ(s.ColorAt(100 + 10 + 30, 100 + 10 + 12), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(s.ColorAt(100 + 10 + 6, 100 + 50 + 10), GetSysColor(COLOR_WINDOW)); // inside the box
    // BS_CHECKBOX does not toggle by itself, so the program sets the mark.
    SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
    PumpPendingMessages();
    EXPECT_EQ(ComposeScreen().ColorAt(100 + 10 + 6, 100 + 50 + 10), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(ComposeScreen().ColorAt(100 + 110, 100 + 20), GetSysColor(COLOR_WINDOWFRAME));
    (void)push;
    (void)rect;
}

TEST_F(ControlsTest, StaticsTakeTheParentsColoursAndLetClicksThrough)
{
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    m_handler = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CTLCOLORSTATIC) {
            // wParam is the device context the control draws with, so the text colour is set
            // there; the returned brush fills the background.
            SetTextColor(reinterpret_cast<HDC>(w), RGB(255, 255, 255));
            return reinterpret_cast<LRESULT>(red);
        }
        return std::nullopt;
    };
    HWND label = Control("STATIC", "Volume", SS_LEFT, 10, 10, 100, 20, 7);
    HWND link = Control("Static", "More", SS_NOTIFY, 10, 40, 100, 20, 8);
    PumpPendingMessages();
    // The background is the parent's brush; the text is drawn in white on it.
    EXPECT_EQ(ComposeScreen().ColorAt(100 + 10 + 95, 100 + 10 + 18), RGB(255, 0, 0));
    int white = 0;
    const ScreenImage& s = ComposeScreen();
    // Looks at the first 60 columns of the label over its full height. A handful of white pixels
    // proves that text was drawn without tying the test to the shapes of the letters.
    for (int y = 110; y < 130; ++y)
        for (int x = 110; x < 170; ++x)
            white += s.ColorAt(x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 5);

    POINT over{115, 115};
    EXPECT_EQ(WindowFromPoint(over), m_dialog); // a plain static is transparent to the mouse
    Log().Clear();
    ClickAt(link);
    EXPECT_EQ(Commands(), std::vector<WPARAM>{MAKEWPARAM(8, STN_CLICKED)});
    EXPECT_EQ(SendMessage(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    // The window goes before the brush, since the handler hands out red whenever a static paints.
    DestroyWindow(m_dialog);
    DeleteObject(red);
}

// A group box created before the controls it frames lies above them, yet
// the mouse goes through it to them.
TEST_F(ControlsTest, AGroupBoxLetsClicksThroughToTheControlsItFrames)
{
    Control("Button", "Frame", BS_GROUPBOX, 5, 5, 150, 80, 9);
    HWND check = Control("Button", "Inside", BS_AUTOCHECKBOX | WS_TABSTOP, 15, 25, 100, 20, 10);
    ClickAt(check);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Client point (8, 60) is inside the group box, which spans 5 to 155 and 5 to 85, but left of
    // the check box at 15. With the frame passed over, the dialog remains.
    POINT frame{100 + 8, 100 + 60};
    EXPECT_EQ(WindowFromPoint(frame), m_dialog);
}
