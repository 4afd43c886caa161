// A skinned dialog loaded from a fixture skin and layout, looked at on the
// composed offscreen screen: background, region, caption, dragging,
// resizing with the anchor rules, and the darkening of a disabled dialog.
#include "SkinFixture.h"

#include "gui/core/DialogFont.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/SafeWindow.h"
#include "platform/mfc/Menu.h"
#include "platform/user/ToolTips.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>
#include "TestSupport.h"

using namespace tev::test;

namespace {

// Drives a skinned dialog with injected mouse input, direct messages and a hand-stepped clock,
// then compares screen pixels, window rectangles and recorded calls with fixed numbers. The
// fixture opens a 300 by 200 dialog at (100, 80) before a test and destroys it afterwards; tests
// that need another template or layout build their own dialog. Window() answers in screen
// coordinates and Control() in the dialog's client coordinates, so the two must not be mixed.
// Listeners and spies are locals that die before the fixture's dialog, so a test has to detach
// them itself.
struct SkinnedDialog : ::testing::Test {
    void SetUp() override
    {
        // The clock turns manual before the dialog opens, so that time passes for it only as a
        // test steps it. If one of the assertions below fails, googletest skips the test body but
        // still calls TearDown.
        UseManualUserClock(500000);
        ASSERT_TRUE(dialog.Open(100, 80));
        ASSERT_TRUE(dialog.loaded);
    }
    void TearDown() override
    {
        // The messages left over from the destruction are pumped while the clock is still manual;
        // the real clock comes back last, for the tests that follow.
        dialog.DestroyWindow();
        Pump();
        UseRealUserClock();
    }
    RECT Window()
    {
        RECT r;
        dialog.GetWindowRect(&r);
        return r;
    }
    // An unknown name gives the empty rectangle, so a missing control shows up as a failed
    // comparison and not as a crash.
    RECT Control(const char* name)
    {
        RECT r{};
        if (CWnd* w = dialog.GetControlWindow(name))
            SafeGetWindowRectInParent(w, &r);
        return r;
    }
    // Declared before the dialog because members are built in this order and the dialog is
    // constructed from the folder; destruction runs the other way round.
    SkinFolder skin;
    CTestSkinnedDialog dialog{skin, "CTestDialog.ini"};
};

// Constant references let a test write the expected sides as a braced list, such as {220, 160,
// 290, 190}.
bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

TEST_F(SkinnedDialog, RendersBackgroundShapeAndCaptionFromTheSkin)
{
    RECT w = Window();
    EXPECT_EQ(w.right - w.left, 300) << "the frame is gone and the layout's size applied";
    EXPECT_EQ(w.bottom - w.top, 200);
    EXPECT_EQ(dialog.GetDialogFlags() & ZQBDLG_FLG_NO_DLGFRAME, ZQBDLG_FLG_NO_DLGFRAME);
    EXPECT_EQ(dialog.GetCaptionBarHeight(), 24);
    // Background pixels: the bitmap 1:1 at client coordinates, sampled away
    // from the controls.
    for (POINT p : {POINT{60, 20}, POINT{110, 160}, POINT{160, 190}, POINT{5, 100}})
        EXPECT_EQ(ScreenAt(w.left + p.x, w.top + p.y), SkinBackgroundAt(p.x, p.y)) << p.x << "," << p.y;
    // The rounded region cuts the corners out: the desktop shows there.
    EXPECT_EQ(ScreenAt(w.left + 1, w.top + 1), kDesktop);
    // The right and bottom sides are exclusive: with a width of 300, right - 2 is column 298, the
    // last but one.
    EXPECT_EQ(ScreenAt(w.right - 2, w.bottom - 2), kDesktop);
    // Same row as the cut corner but 20 pixels in, so this fails if the whole top edge were
    // missing and not just the corner.
    EXPECT_NE(ScreenAt(w.left + 20, w.top + 1), kDesktop);
    // The caption "ABC" in the bitmap font at (30, 4), 16 pixels high.
    int ink = 0;
    // Row 10 crosses the text, which covers rows 4 to 19. Ink is counted over 20 columns, and more
    // than 6 hits are asked for, so the check does not depend on the exact place of each stroke.
    for (int x = 30; x < 50; ++x)
        ink += ScreenAt(w.left + x, w.top + 10) == kCaptionInk;
    EXPECT_GT(ink, 6);
    char title[16];
    dialog.GetWindowText(title, sizeof(title));
    EXPECT_STREQ(title, "ABC");
    // The close caption button sits 3 from the right, 4 from the top.
    CWnd* close = nullptr;
    ASSERT_TRUE(dialog.GetCaptionButton(ZQBDLG_FLG_CLOSE_BUTTON, &close, nullptr));
    ASSERT_NE(close, nullptr);
    RECT c;
    SafeGetWindowRectInParent(close, &c);
    EXPECT_EQ(c.right, 300 - 3);
    EXPECT_EQ(c.top, 4);
    // The call reports a button the caption does not have by returning false, so callers must look
    // at the result before they use the pointer.
    EXPECT_FALSE(dialog.GetCaptionButton(ZQBDLG_FLG_MINIMIZE_BUTTON, &close, nullptr));
}

// Painted through the memory render context the background carries no
// caption text: the caption is not drawn into the composed picture.
TEST_F(SkinnedDialog, TheMemoryContextBackgroundDrawsNoCaption)
{
    // The second argument of ModifyDialogFlags says whether to clear the flag: false switches it
    // on, true switches it off. Other tests here pass a negated condition for that reason.
    dialog.ModifyDialogFlags(ZQBDLG_FLG_USE_CONTROL_BLITTING, false);
    const int options = 0;
    ASSERT_TRUE(dialog.CreateDrawingManager(&options));
    dialog.InvalidateAll();
    CClientDC window(&dialog);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&window));
    CBitmap picture;
    // Compatible with the window's context, not the memory one: a new memory context holds a
    // monochrome bitmap of one pixel, and a picture made to match it could not hold the colours
    // compared below.
    ASSERT_TRUE(picture.CreateCompatibleBitmap(&window, 300, 200));
    CBitmap* old = memory.SelectObject(&picture);
    const RECT client{0, 0, 300, 200};
    dialog.DrawMemoryRCBackground(&memory, &client, &client);
    int ink = 0;
    // These are the row and columns in which the screen test above finds the caption's ink. Zero
    // hits would also come from an empty picture, hence the background pixel checked afterwards.
    for (int x = 30; x < 50; ++x)
        ink += memory.GetPixel(x, 10) == kCaptionInk;
    EXPECT_EQ(ink, 0);
    EXPECT_EQ(memory.GetPixel(60, 20), SkinBackgroundAt(60, 20)) << "the background itself is there";
    // A bitmap cannot be deleted while it is selected into a context, and the picture, declared
    // last, is destroyed before the memory context. The old bitmap therefore goes back in first.
    memory.SelectObject(old);
}

TEST_F(SkinnedDialog, CaptionDragsTheWindowAndTheBodyDoesNot)
{
    RECT before = Window();
    // Row 10 lies inside the caption strip of 24 rows. The pointer then travels by (40, 50), and
    // the window has to follow by the same amount without changing its size.
    InjectMouseButton(MouseButton::Left, true, before.left + 100, before.top + 10);
    InjectMouseMove(before.left + 140, before.top + 60);
    InjectMouseButton(MouseButton::Left, false, before.left + 140, before.top + 60);
    Pump();
    RECT after = Window();
    EXPECT_EQ(after.left, before.left + 40);
    EXPECT_EQ(after.top, before.top + 50);
    EXPECT_EQ(after.right - after.left, 300);

    // Hit-testing: the sizing bands of the frame the dialog had, the caption
    // strip below them, and the body.
    const auto hit = [&](int x, int y) {
        // WM_NCHITTEST carries screen coordinates, so the offsets are added to the rectangle read
        // after the drag; the one read before it would miss the moved window.
        return dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(after.left + x, after.top + y));
    };
    EXPECT_EQ(hit(150, 5), HTCAPTION);
    EXPECT_EQ(hit(150, 100), HTCLIENT);
    EXPECT_EQ(hit(1, 100), HTLEFT);
    // (299, 199) is the last pixel inside a window of 300 by 200. Row 1 below is in the sizing
    // band, while row 5 above already counts as caption.
    EXPECT_EQ(hit(299, 199), HTBOTTOMRIGHT);
    EXPECT_EQ(hit(150, 1), HTTOP);
}

TEST_F(SkinnedDialog, ResizingReplacesControlsByTheAnchorRules)
{
    // In the 300 by 200 window the button keeps 10 pixels to the right and bottom sides. Growing
    // the window by 200 each way moves it from 220 to 420 and from 160 to 360 at the same size,
    // while the list keeps its left and top and stretches: 290 becomes 490 and 150 becomes 350.
    EXPECT_TRUE(Same(Control("IDOK"), {220, 160, 290, 190}));
    EXPECT_TRUE(Same(Control("IDC_LIST"), {10, 30, 290, 150}));
    dialog.SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_TRUE(Same(Control("IDOK"), {420, 360, 490, 390}));
    EXPECT_TRUE(Same(Control("IDC_LIST"), {10, 30, 490, 350}));
    // Only the two good rules (each with its counterpart) were added.
    ASSERT_NE(dialog.GetLayoutManager(), nullptr);
    EXPECT_EQ(dialog.GetLayoutManager()->GetRuleCount(), 4);
    // The shape follows the new size.
    RECT w = Window();
    EXPECT_EQ(ScreenAt(w.right - 2, w.bottom - 2), kDesktop);
    // Column 440 of the bottom edge lies outside the old 300 by 200 shape, so a region that was
    // not rebuilt would show the desktop here.
    EXPECT_NE(ScreenAt(w.right - 60, w.bottom - 2), kDesktop);
}

TEST_F(SkinnedDialog, DisabledDialogDarkensOverTimerTicksAndLightensAgain)
{
    ASSERT_TRUE(dialog.HasDarkenWindow());
    CZQ_DecorationWindow* dark = dialog.GetDecorationWindow().Get();
    RECT w = Window();
    // Taken before the dialog is disabled: the same pixel serves as the measure for the dimmed
    // colour and for the full return of the light.
    const COLORREF lit = ScreenAt(w.left + 60, w.top + 100);
    dialog.EnableWindow(FALSE);
    EXPECT_TRUE(dialog.IsDarkened());
    Advance(100);
    // After 100 ms the fade must be under way but not finished, which tells a gradual fade from a
    // jump to the target. At 300 ms in total it has to stand at 120.
    short half = dark->GetAlpha();
    EXPECT_GT(half, 0);
    EXPECT_LT(half, 120);
    Advance(200);
    EXPECT_EQ(dark->GetAlpha(), 120);
    COLORREF dimmed = ScreenAt(w.left + 60, w.top + 100);
    EXPECT_LT(GetRValue(dimmed), GetRValue(lit));
    // Black laid over with alpha 120 leaves 135/255 of the colour: a red of 200 would come down to
    // about 105. The tolerance of 2 takes up rounding.
    EXPECT_NEAR(GetRValue(dimmed), GetRValue(lit) * (255 - 120) / 255, 2);

    dialog.EnableWindow(TRUE);
    // The state flips at once, while the overlay still needs clock time to fade out; code that
    // wants to know whether the screen is lit has to look at the alpha.
    EXPECT_FALSE(dialog.IsDarkened());
    Advance(150);
    EXPECT_EQ(dark->GetAlpha(), 0);
    EXPECT_EQ(ScreenAt(w.left + 60, w.top + 100), lit);

    // A disabler keeps a short disable from darkening.
    {
        // It works by scope. The dialog is enabled again while the disabler still lives, and after
        // the closing brace darkening must be allowed once more.
        CZQDarkeningWndDisabler quiet(&dialog);
        dialog.EnableWindow(FALSE);
        EXPECT_FALSE(dialog.IsDarkened());
        dialog.EnableWindow(TRUE);
    }
    EXPECT_TRUE(dialog.IsDarkeningEnabled());

    // Hidden (still setting itself up), it has nothing to darken.
    dialog.ShowWindow(SW_HIDE);
    dialog.EnableWindow(FALSE);
    EXPECT_FALSE(dialog.IsDarkened());
    dialog.EnableWindow(TRUE);
}

TEST_F(SkinnedDialog, WheelIsForwardedToTheWindowUnderTheCursor)
{
    // Stands in front of the list's window procedure and notes the distance that arrives in the
    // forwarded message's wParam; messages still go on to CWnd.
    struct Wheel : CWnd {
        int delta = 0;
        LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override
        {
            if (m == WM_ZQ_FORWARDED_WHEEL)
                delta = int(LONG_PTR(wp));
            return CWnd::WindowProc(m, wp, lp);
        }
    };
    CWnd* list = dialog.GetControlWindow("IDC_LIST");
    ASSERT_NE(list, nullptr);
    Wheel spy;
    ASSERT_TRUE(spy.SubclassWindow(list->m_hWnd));
    RECT r;
    list->GetWindowRect(&r);
    // The wheel distance travels in the high word, where -120 is stored as 65416, so the sign must
    // be restored on the way to the spy. The message goes to the dialog itself, which means the
    // list can learn of it only by forwarding.
    dialog.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(r.left + 5, r.top + 5));
    EXPECT_EQ(spy.delta, -120);
    // The spy is a local and the list lives on: the window must get its old procedure back before
    // the spy is gone.
    spy.UnsubclassWindow();
}

// A tooltip that writes down what the dialog asks of it.
struct RecordingTip : IZQMenuToolTip {
    // Each call adds one word and a space, so a single string comparison checks which calls were
    // made and in what order.
    std::string calls;
    RECT shownFor{};
    void TrackMouse() override { calls += "track "; }
    void Activate() override { calls += "on "; }
    bool Deactivate() override
    {
        calls += "off ";
        return true;
    }
    void HideAndSuspend() override { calls += "hide "; }
    void ShowToolText(const char* text, DWORD, const RECT& screen) override
    {
        calls += std::string("show:") + text + " ";
        shownFor = screen;
    }
};

// Gives the second item of a menu a tip.
struct MenuTips : CZQ_BeautyDialogDesignerListener {
    // Positions count from 0, so 1 is the second item. An empty text means that the item has no
    // tip.
    std::string OnMenuItemSelect(CZQ_Sender*, HMENU, int position, const RECT&) override
    {
        return position == 1 ? "Opens a file" : "";
    }
};

TEST_F(SkinnedDialog, MenuItemsShowTheTipTheirListenerGives)
{
    MenuTips tips;
    static_cast<CZQ_BeautyDialogDesigner&>(dialog).AddListener(&tips, 0);
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 201, "New");
    AppendMenu(bar, MF_STRING, 202, "Open");
    ::SetMenu(dialog.m_hWnd, bar);
    Pump();
    RECT open{};
    ASSERT_TRUE(GetMenuItemRect(dialog.m_hWnd, bar, 1, &open));
    // Each row is one WM_MENUSELECT: flags of 0xFFFF with a null menu are how Windows reports a
    // closed menu. The old tip is taken down in the first three rows, but an id the menu does not
    // hold leaves the tip untouched.
    struct Case {
        UINT id;
        UINT flags;
        HMENU menu;
        const char* calls;
    } cases[] = {
        {202, 0, bar, "track off hide show:Opens a file on track "},
        {201, 0, bar, "track off hide "},        // no text: the tip goes
        {0, 0xFFFF, nullptr, "track off hide "}, // the menu closed
        {999, 0, bar, ""},                       // no such item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RecordingTip tip;
        dialog.OnMenuSelectToolTip(&tip, c.id, c.flags, c.menu);
        EXPECT_EQ(tip.calls, c.calls);
        if (c.id == 202) {
            EXPECT_TRUE(EqualRect(&tip.shownFor, &open)) << "the tip belongs to the item's rectangle";
        }
    }
    ::SetMenu(dialog.m_hWnd, nullptr);
    // The window let go of the bar one line earlier. A window destroys the menu it still holds, so
    // without that step the handle would be destroyed here and once more with the dialog.
    DestroyMenu(bar);
    static_cast<CZQ_BeautyDialogDesigner&>(dialog).DetachListener(&tips);
}

// A menu object that writes down the items it is asked to measure.
struct MeasuringMenu : CMenu {
    std::vector<UINT> measured;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override { measured.push_back(item->itemID); }
};

// Answers a tooltip's text request for window tools.
struct ToolTexts : CZQ_BeautyDialogDesignerListener {
    UINT askedFor = 0;
    // The arguments to check are the id received and the result handed back: returning true marks
    // the request as answered, and the caller must then see the 7.
    bool OnToolTipNeedText(CZQ_Sender*, UINT id, void* notification, LRESULT* result) override
    {
        askedFor = id;
        std::snprintf(static_cast<NMTTDISPINFO*>(notification)->szText, 80, "Confirms");
        *result = 7;
        return true;
    }
};

TEST_F(SkinnedDialog, MenuItemsAreMeasuredByTheMenuThatHoldsThemOnlyWithTheFlag)
{
    MeasuringMenu bar, file;
    ASSERT_TRUE(bar.CreateMenu());
    ASSERT_TRUE(file.CreatePopupMenu());
    file.AppendMenu(MF_OWNERDRAW, 301, nullptr);
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.m_hMenu), "File");
    ::SetMenu(dialog.m_hWnd, bar.m_hMenu);
    // An item that opens a popup has the submenu's handle as its id. The item id in
    // MEASUREITEMSTRUCT has 32 bits, so the handle is cut to that width in order to match.
    const UINT popupItem = static_cast<UINT>(reinterpret_cast<uintptr_t>(file.m_hMenu));
    struct Case {
        bool flag;
        UINT item;
        size_t byBar, byFile;
    } cases[] = {
        {true, 301, 0, 1},       // a plain item: its own popup measures it
        {true, popupItem, 1, 0}, // a popup item (id = its submenu) belongs to the bar
        {true, 999, 0, 0},       // nobody holds it
        {false, 301, 0, 0},      // without the flag the dialog's menu is not searched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        bar.measured.clear();
        file.measured.clear();
        // Set anew on each pass, so no row depends on the flag left by the one before. The last
        // row repeats item 301 without the flag and shows that the flag alone makes the
        // difference.
        dialog.ModifyDialogFlags(ZQBDLG_FLG_MEASUREPOPUPITEMS, !c.flag);
        MEASUREITEMSTRUCT m{};
        m.CtlType = ODT_MENU;
        m.itemID = c.item;
        dialog.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m));
        EXPECT_EQ(bar.measured.size(), c.byBar);
        EXPECT_EQ(file.measured.size(), c.byFile);
    }
    ::SetMenu(dialog.m_hWnd, nullptr);
}

TEST_F(SkinnedDialog, TooltipTextOfAWindowToolComesFromTheListeners)
{
    ToolTexts texts;
    static_cast<CZQ_BeautyDialogDesigner&>(dialog).AddListener(&texts, 0);
    CWnd* ok = dialog.GetControlWindow("IDOK");
    ASSERT_NE(ok, nullptr);
    for (const UINT flags : {TTF_IDISHWND, 0u}) {
        SCOPED_TRACE(flags);
        texts.askedFor = 0;
        NMTTDISPINFO info{};
        info.hdr.code = TTN_NEEDTEXT;
        // With TTF_IDISHWND the field idFrom holds a window handle, otherwise a plain number. The
        // listener is to be asked in the first case, and it gets the control's id, not the handle.
        info.hdr.idFrom = flags ? reinterpret_cast<UINT_PTR>(ok->m_hWnd) : UINT_PTR(IDOK);
        info.uFlags = flags;
        LRESULT result = -1;
        // Called directly and not through SendMessage, because the test needs both answers:
        // whether the message was handled, and its result.
        const BOOL handled = dialog.OnWndMsg(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info), &result);
        if (flags) {
            EXPECT_TRUE(handled);
            EXPECT_EQ(texts.askedFor, UINT(ok->GetDlgCtrlID()));
            EXPECT_STREQ(info.szText, "Confirms");
            EXPECT_EQ(result, 7);
        } else {
            EXPECT_FALSE(handled) << "a tool that is no window is not the listeners' to describe";
            EXPECT_EQ(texts.askedFor, 0u);
        }
    }
    static_cast<CZQ_BeautyDialogDesigner&>(dialog).DetachListener(&texts);
}

TEST_F(SkinnedDialog, DraggableEverywhereShowsItsCursorOverTheFrame)
{
    const HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
    dialog.SetNcCursor(1, 32649);
    for (const bool everywhere : {false, true}) {
        SCOPED_TRACE(everywhere);
        dialog.ModifyDialogFlags(ZQBDLG_FLG_DRAGNDROP_EVERYWHERE, !everywhere);
        // Clears the cursor before each pass, so that a null afterwards proves the dialog set
        // none.
        SetCursor(nullptr);
        dialog.SendMessage(WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(Window().left + 50, Window().top + 5));
        EXPECT_EQ(GetCursor(), everywhere ? hand : nullptr);
    }
}

TEST(SkinnedDialogTemplate, LibraryFontReplacesTheTemplatesFontOnlyWhenAsked)
{
    constexpr UINT kTemplate = 7301;
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 100;
    t.cy = 60;
    t.fontFace = "Liberation Serif";
    t.pointSize = 10;
    RegisterDialogTemplate(kTemplate, t);
    // The font mode and the library font are the same for both passes; the options given to the
    // constructor are what differs, so the face name found shows their effect alone.
    const int previousMode = SetDialogFontMode(1);
    SetDialogFont("DejaVu Sans", 9);
    for (const DWORD options : {DWORD(0), DWORD(1)}) {
        SCOPED_TRACE(options);
        CZQ_BeautyDialog dialog(kTemplate, nullptr, options);
        ASSERT_TRUE(dialog.Create(kTemplate, nullptr));
        LOGFONT font{};
        GetObject(reinterpret_cast<HFONT>(dialog.SendMessage(WM_GETFONT)), sizeof(font), &font);
        EXPECT_STREQ(font.lfFaceName, options ? "DejaVu Sans" : "Liberation Serif");
        dialog.DestroyWindow();
    }
    // Mode and font are shared by the whole program and the template is registered by number, so
    // they are put back for later tests.
    SetDialogFont("Tahoma", 8);
    SetDialogFontMode(previousMode);
    UnregisterDialogTemplate(kTemplate);
}

TEST_F(SkinnedDialog, SwitchedOnTooltipsShowTheListenersTextWhileTheMouseRestsOnAControl)
{
    EXPECT_EQ(dialog.GetToolTips(), nullptr);
    tagsZQBDLGTemplate t;
    t.options = ZQBDLG_OPT_ENABLE_TOOLTIPS;
    ASSERT_TRUE(dialog.ApplyTemplate(&t));
    CZQ_DialogToolTips* tips = dialog.GetToolTips();
    ASSERT_NE(tips, nullptr);
    ToolTexts texts;
    static_cast<CZQ_BeautyDialogDesigner&>(dialog).AddListener(&texts, 0);
    CWnd* ok = dialog.GetControlWindow("IDOK");
    ASSERT_NE(ok, nullptr);
    RECT r;
    ok->GetWindowRect(&r);
    InjectMouseMove(r.left + 5, r.top + 5);
    // The pointer rests for 300 ms without a tip and for 700 ms with one, so the delay has to lie
    // between the two.
    Advance(300);
    EXPECT_EQ(tips->GetShownTool(), nullptr) << "not before the mouse has rested";
    Advance(400);
    EXPECT_EQ(tips->GetShownTool(), ok->m_hWnd);
    EXPECT_EQ(tips->GetShownText(), "Confirms");
    ASSERT_TRUE(tips->IsWindowVisible());
    RECT tip;
    tips->GetWindowRect(&tip);
    EXPECT_GT(tip.top, r.top + 5) << "below the cursor";
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/skinned-dialog-tooltip.png",
                               RECT{r.left - 60, r.top - 20, tip.right + 10, tip.bottom + 10}));
    EXPECT_EQ(ScreenAt(tip.left + 2, tip.top + 2), RGB(255, 255, 225));
    // Leaving the control takes the tip away; the body has none.
    RECT w = Window();
    // This point is below the list, which ends at 150, and left of the button, which begins at
    // 220. One second is longer than the delay above, so a tip for the body would have had time to
    // appear.
    InjectMouseMove(w.left + 100, w.top + 175);
    Advance(1000);
    EXPECT_EQ(tips->GetShownTool(), nullptr);
    EXPECT_FALSE(tips->IsWindowVisible());
    // A tip that has been up long enough goes by itself.
    InjectMouseMove(r.left + 6, r.top + 6);
    Advance(700);
    EXPECT_TRUE(tips->IsWindowVisible());
    // The pointer does not move during this wait, so the time limit is what takes the tip down.
    Advance(CZQ_DialogToolTips::kAutoPop);
    EXPECT_FALSE(tips->IsWindowVisible());
    static_cast<CZQ_BeautyDialogDesigner&>(dialog).DetachListener(&texts);
    dialog.EnableToolTips(false);
    EXPECT_EQ(dialog.GetToolTips(), nullptr);
}

TEST(SkinnedDialogVistaLook, KeepsTheSystemFrameMovesControlsUpAndReadsItsOwnGeneralControls)
{
    SkinFolder skin;
    const std::string general =
        "[IDC_PLAIN]\ncreate=create\ntype=CZQ_Static\ntemplate=Button.Ok\n"
        "position=10,40,60,60\nstyle=WS_CHILD|WS_VISIBLE\n";
    skin.WriteLayout("general.ini", general);
    // The two general files differ in the section name alone, so the control that exists in the
    // dialog tells which of them was read.
    std::string vista = general;
    vista.replace(vista.find("IDC_PLAIN"), 9, "IDC_VISTA");
    skin.WriteLayout(kVistaGeneralControlsFile, vista);
    std::string layout = kTestLayout;
    layout.insert(layout.find("dialogIniFlags"), "generalControlsFile=general.ini\n");
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        std::string text = layout;
        if (ignore)
            text.replace(text.find("ZQBDD_FLAG_NONE"), 15, "ZQBDD_FLAG_IGNORE_VISTA_GLASS_FRAME");
        skin.WriteLayout("Vista.ini", text);
        const bool previous = EnableVistaDialogs(true);
        CTestSkinnedDialog dialog{skin, "Vista.ini"};
        ASSERT_TRUE(dialog.Open(100, 80));
        // The switch is global and goes back to its old value as soon as the dialog is open. The
        // checks that follow therefore also show that an open dialog keeps the look it started
        // with.
        EnableVistaDialogs(previous);
        ASSERT_TRUE(dialog.loaded);
        const DWORD flags = dialog.GetDialogFlags();
        EXPECT_EQ((flags & ZQBDLG_FLG_NO_DLGFRAME) != 0, ignore);
        EXPECT_EQ((flags & ZQBDLG_FLG_CUSTOMBKGND) != 0, !ignore);
        EXPECT_EQ((dialog.GetStyle() & WS_CAPTION) != 0, !ignore) << "the system frame stays";
        EXPECT_EQ(dialog.HasWindowShape(), ignore) << "no rounded corners over the system frame";
        EXPECT_EQ(dialog.GetControlWindow("IDC_VISTA") != nullptr, !ignore);
        CWnd* general = dialog.GetControlWindow(ignore ? "IDC_PLAIN" : "IDC_VISTA");
        ASSERT_NE(general, nullptr);
        RECT r{};
        SafeGetWindowRectInParent(general, &r);
        // The system frame brings its own caption, so the skin's strip of 24 rows falls away: a
        // control laid out at 40 ends up at 16.
        EXPECT_EQ(r.top, ignore ? 40 : 40 - 24) << "moved up by the caption bar";
        RECT w;
        dialog.GetWindowRect(&w);
        EXPECT_TRUE(WriteScreenPng(ignore ? (tev::test::BinaryDir() + "/skinned-dialog-own-look.png").c_str()
                                          : tev::test::BinaryDir() + "/skinned-dialog-vista-look.png",
                                   w));
        dialog.DestroyWindow();
        Pump();
    }
}

TEST_F(SkinnedDialog, AModalDialogDarkensItsOwnerWhileItRuns)
{
    // Looks at the owner from inside the modal loop, then ends it.
    struct Probe : CDialog {
        CTestSkinnedDialog* owner = nullptr;
        bool darkened = false;
        short alpha = -1;
        BOOL OnInitDialog() override
        {
            CDialog::OnInitDialog();
            // Posted, not sent: the message waits in the queue until the modal loop takes it, and
            // by then the owner's state is the one to be checked.
            PostMessage(WM_APP);
            return TRUE;
        }
        LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override
        {
            if (m != WM_APP)
                return CDialog::WindowProc(m, wp, lp);
            darkened = owner->IsDarkened();
            // Steps the clock from inside the modal loop, because the owner's fade needs timer
            // ticks while DoModal has not yet returned.
            Advance(400);
            alpha = owner->GetDecorationWindow().Get()->GetAlpha();
            EndDialog(IDOK);
            return 0;
        }
    } modal;
    modal.owner = &dialog;
    DialogTemplate t;
    t.cx = 80;
    t.cy = 40;
    ASSERT_TRUE(modal.InitModalIndirect(t, &dialog));
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_TRUE(modal.darkened);
    EXPECT_EQ(modal.alpha, 120) << "the template's target alpha after the blend-in";
    EXPECT_FALSE(dialog.IsDarkened()) << "lit again once the modal dialog is gone";
    Advance(200);
    EXPECT_EQ(dialog.GetDecorationWindow().Get()->GetAlpha(), 0);
}

TEST_F(SkinnedDialog, FadesThatDeliverTooFewFramesAreSwitchedOffForLaterDarkenings)
{
    CZQ_DecorationWindow* dark = dialog.GetDecorationWindow().Get();
    struct Case {
        unsigned step; // ms of each clock step while the fade runs
        bool slow;
    } cases[] = {{10, false}, {300, true}};
    dialog.SetDarkenParams(2000, 0, 100, 0, 120, nullptr); // a long fade: many frames expected
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Needed on each pass: the verdict on the previous fades would otherwise carry over and
        // decide how the next darkening runs.
        dialog.ResetAnimationCheck(0);
        dialog.Darken(true);
        // The same 2400 ms arrive as 240 steps of 10 ms or as 8 steps of 300 ms. The fade reaches
        // 120 both times, but the second run has far too few frames for the ratio of 0.3.
        Advance(2400, c.step);
        EXPECT_EQ(dark->GetAlpha(), 120);
        EXPECT_EQ(dialog.CheckAnimationSpeed(0.3), c.slow);
        dialog.Darken(false);
        Advance(300);
        ASSERT_EQ(dark->GetAlpha(), 0);
        // Fading off: the next darkening is there at once.
        dialog.Darken(true);
        // Read without stepping the clock: a running fade cannot have reached 120 yet, so that
        // value means the fade was skipped.
        EXPECT_EQ(dark->GetAlpha() == 120, c.slow);
        Advance(2400);
        dialog.Darken(false);
        Advance(300);
    }
    dialog.ResetAnimationCheck(0);
    dialog.Darken(true);
    EXPECT_TRUE(dialog.CheckAnimationSpeed(0)) << "a ratio of 0 always switches the fades off";
    dialog.Darken(false);
}

TEST(SkinnedDialogColour, ADialogThatColoursItselfIsErasedInItsColour)
{
    constexpr COLORREF kColour = RGB(30, 60, 90);
    // The colour is set in both passes; without the flag it must have no effect on the erased
    // background.
    for (const bool custom : {true, false}) {
        SCOPED_TRACE(custom);
        CZQ_BeautyDialog dialog;
        DialogTemplate t;
        t.style = WS_POPUP | WS_VISIBLE;
        t.cx = 80;
        t.cy = 40;
        ASSERT_TRUE(dialog.CreateIndirect(t));
        dialog.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        dialog.ModifyDialogFlags(ZQBDLG_FLG_CUSTOMBKGND, !custom);
        dialog.SetBackgroundColor(kColour);
        dialog.Invalidate(TRUE);
        dialog.UpdateWindow();
        // The dialog's corner is at (40, 40), so this pixel lies 20 in from both sides.
        EXPECT_EQ(ScreenAt(60, 60) == kColour, custom);
        dialog.DestroyWindow();
        Pump();
    }
}

} // namespace
