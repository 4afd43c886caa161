/*
 * Checks how UpdateWindowCommandStates and CTev4CmdUI bring an enabled or checked state to a
 * control. The fixture nests a button in inner and inner in outer, and keeps main apart from them
 * as the application's main window. All three start silent, and a test switches on the ones that
 * are to answer. Later tests put skinned and owner-drawn controls into inner and set their states
 * directly through CTev4CmdUI. The last two cover replacing a dialog item with a transport button
 * and stretching a bitmap over a static control.
 */
#include "editing/CommandStateUI.h"

#include "gui/controls/UniButton.h"
#include "transport/controls/OwnerDrawnButtons.h"
#include "transport/controls/SkinnedButton.h"
#include "transport/controls/SkinnedFader.h"

#include "platform/mfc/DC.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Controls.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kButtonId = 1234;

// A window that answers the command UI of kButtonId when told to, and
// counts how often it was asked.
class CAnsweringWnd : public CWnd {
public:
    // Calling Enable is what counts as an answer to the command UI, whether the value is TRUE or
    // FALSE.
    void OnUpdateButton(CCmdUI* ui)
    {
        ++asked;
        ui->Enable(enable);
    }
    // Refuses only the update request. Returning FALSE makes the window look as if it had no
    // handler, so the walk moves on and asked stays unchanged.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (!answers && code == CN_UPDATE_COMMAND_UI)
            return FALSE;
        return CWnd::OnCmdMsg(id, code, extra, info);
    }
    bool answers = true;
    BOOL enable = TRUE;
    int asked = 0;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CAnsweringWnd, CWnd)
    ON_UPDATE_COMMAND_UI(kButtonId, OnUpdateButton)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("tev4 comandi") {}
};

class CommandStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // main is no parent of outer, so a walk can reach it only through app.m_pMainWnd.
        ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        app.m_pMainWnd = &main;
        ASSERT_TRUE(outer.CreateEx(0, nullptr, "outer", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
        ASSERT_TRUE(inner.CreateEx(0, nullptr, "inner", WS_CHILD, CRect(0, 0, 80, 80), &outer, 7));
        ASSERT_TRUE(button.Create("ok", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 20, 10), &inner, kButtonId));
        // The windows answer by default. Silencing them here means that an answer in a test can
        // come only from a window the test switched on.
        outer.answers = inner.answers = main.answers = false;
    }
    void TearDown() override
    {
        // The application drops its pointer before main is destroyed. Destroying outer also
        // destroys its child windows inner and button.
        app.m_pMainWnd = nullptr;
        outer.DestroyWindow();
        main.DestroyWindow();
    }
    // Declared before the windows, so it is constructed before them and destroyed after them.
    CTestApp app;
    CAnsweringWnd main, outer, inner;
    CButton button;
};

TEST_F(CommandStateTest, TheNearestAnsweringParentEndsTheWalk)
{
    outer.answers = main.answers = true;
    outer.enable = FALSE;
    EXPECT_FALSE(UpdateWindowCommandStates(&button, false, false, false)); // only the direct parent is asked
    EXPECT_EQ(outer.asked, 0);
    // inner is silent and outer answers, so main is not reached although it would answer too. TRUE
    // means that somebody answered, not that the button is enabled: outer answered with FALSE.
    EXPECT_TRUE(UpdateWindowCommandStates(&button, true, true, false));
    EXPECT_EQ(outer.asked, 1);
    EXPECT_EQ(main.asked, 0);
    EXPECT_FALSE(button.IsWindowEnabled());
}

TEST_F(CommandStateTest, TheMainWindowAnswersLastAndGreysAControlNobodyHandles)
{
    main.answers = true;
    main.enable = FALSE;
    EXPECT_TRUE(UpdateWindowCommandStates(&button, true, true, false));
    EXPECT_FALSE(button.IsWindowEnabled());
    main.answers = false;
    // The previous answer left the button disabled. Enabling it again lets the next check show
    // that an unanswered walk leaves the state alone.
    button.EnableWindow(TRUE);
    EXPECT_FALSE(UpdateWindowCommandStates(&button, true, true, false));
    EXPECT_TRUE(button.IsWindowEnabled());
    // The last argument disables a control that nobody answered for. The result is still FALSE,
    // because no window handled it.
    EXPECT_FALSE(UpdateWindowCommandStates(&button, true, true, true));
    EXPECT_FALSE(button.IsWindowEnabled());
}

TEST_F(CommandStateTest, EnablingToTheCurrentStateOnlyNotesTheAnswer)
{
    // A hidden window collects no update region, so the check below would prove nothing unless the
    // button and its parents are shown. Painting follows, before the state is touched.
    button.ShowWindow(SW_SHOW);
    inner.ShowWindow(SW_SHOW);
    outer.ShowWindow(SW_SHOW);
    outer.UpdateWindow();
    CTev4CmdUI ui(&button);
    EXPECT_EQ(ui.m_nID, kButtonId);
    // The button is already enabled. The answer must still be recorded in m_bEnableChanged, since
    // the window state alone cannot show that a handler ran.
    ui.Enable(TRUE);
    EXPECT_TRUE(ui.m_bEnableChanged);
    CRect dirty;
    EXPECT_FALSE(button.GetUpdateRect(&dirty)); // nothing to repaint
    ui.Enable(FALSE);
    EXPECT_FALSE(button.IsWindowEnabled());
}

TEST_F(CommandStateTest, SkinnedButtonsTakeTheCheckStateThemselves)
{
    CZQ_UniButton skinned;
    tagsZQBDescription record;
    record.options = ZQB_OPT_CREATE;
    record.style = WS_CHILD | WS_VISIBLE;
    record.windowRect = {0, 20, 40, 40};
    ASSERT_TRUE(skinned.Setup(&inner, kButtonId + 1, &record));
    CTev4CmdUI ui(&skinned);
    // State 2 reads back as plain checked, 1. The 0 before it matters: without it the 1 could be
    // left over from the first case.
    const struct {
        int state, checked;
    } cases[] = {{1, 1}, {0, 0}, {2, 1}, {0, 0}};
    for (const auto& c : cases) {
        ui.SetCheck(c.state);
        EXPECT_EQ(skinned.GetCheck(), c.checked) << c.state;
    }
    // A plain button still gets the check message.
    CButton box;
    // A check box is used because a push button would not keep a check state to read back.
    ASSERT_TRUE(box.Create("x", WS_CHILD | BS_AUTOCHECKBOX, CRect(0, 40, 20, 50), &inner, kButtonId + 2));
    CTev4CmdUI plain(&box);
    plain.SetCheck(1);
    EXPECT_EQ(box.GetCheck(), 1);
    skinned.DestroyWindow();
}

TEST_F(CommandStateTest, OwnerDrawnControlsTakeTheirStatesThemselves)
{
    ZJ_UniButton transport;
    ASSERT_TRUE(transport.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 20, 40, 40), &inner, kButtonId + 1));
    transport.SetBitmaps(kButtonId + 1, nullptr, nullptr, "Play", ZJB_TOGGLE, nullptr, nullptr, nullptr, 0, 0, 40, 20,
                         0);
    CTev4CmdUI transportUi(&transport);
    // The order matters, as each state changes only part of the button. State 1 checks it and
    // keeps the alternate picture as it was, 2 shows the alternate and keeps the check, and 0
    // clears both. So 2 gives a checked button after 1 but an unchecked one after 0, and the final
    // 1 keeps the alternate shown.
    const struct {
        int state;
        BOOL checked, alternate;
    } cases[] = {{1, TRUE, FALSE}, {2, TRUE, TRUE}, {0, FALSE, FALSE}, {2, FALSE, TRUE}, {1, TRUE, TRUE}};
    for (const auto& c : cases) {
        transportUi.SetCheck(c.state);
        EXPECT_EQ(transport.GetCheck(), c.checked) << c.state;
        EXPECT_EQ(transport.IsAlternateShown(), c.alternate) << c.state;
    }

    COwnerDrawnButton flat;
    ASSERT_TRUE(flat.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(40, 20, 60, 40), &inner, kButtonId + 2));
    CTev4CmdUI flatUi(&flat);
    // States 1 and 2 both count as checked, while 3 does not. Checked and unchecked cases
    // alternate, so a call that did nothing would be noticed.
    for (const auto& [state, checked] : {std::pair{2, true}, {0, false}, {1, true}, {3, false}}) {
        flatUi.SetCheck(state);
        EXPECT_EQ(flat.IsChecked(), checked) << state;
    }

    ZJ_Fader fader;
    ASSERT_TRUE(fader.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 40, 60, 50), &inner, kButtonId + 3));
    CTev4CmdUI faderUi(&fader);
    faderUi.Enable(FALSE);
    EXPECT_FALSE(fader.IsWindowEnabled());
    fader.EnableWindow(TRUE);
    fader.m_keepWindowEnabled = 1; // the fader then only draws itself disabled
    faderUi.Enable(FALSE);
    EXPECT_TRUE(fader.IsWindowEnabled());
    // These controls are locals and end with the test, before TearDown destroys their parent, so
    // their windows are destroyed here.
    transport.DestroyWindow();
    flat.DestroyWindow();
    fader.DestroyWindow();
}

TEST_F(CommandStateTest, ATransportButtonTakesTheItemsPlaceAndTabOrder)
{
    CButton before, item, after;
    ASSERT_TRUE(before.Create("a", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &inner, 49));
    ASSERT_TRUE(item.Create("b", WS_CHILD | WS_VISIBLE, CRect(12, 20, 42, 38), &inner, 50));
    ASSERT_TRUE(after.Create("c", WS_CHILD | WS_VISIBLE, CRect(50, 0, 60, 10), &inner, 51));
    COwnerDrawnButton transport;
    // inner has no item 77. The failed call must leave transport without a window, so that the
    // same object can be used for item 50.
    EXPECT_FALSE(ReplaceItemWithTransportButton(&inner, &transport, 77, 32516));
    EXPECT_TRUE(ReplaceItemWithTransportButton(&inner, &transport, 50, 32516));
    EXPECT_FALSE(item.GetSafeHwnd() && ::IsWindow(item.GetSafeHwnd()));
    EXPECT_EQ(inner.GetDlgItem(50), &transport);
    CRect placed;
    transport.GetWindowRect(&placed);
    // GetWindowRect reports screen coordinates, while the item was created in client coordinates
    // of inner.
    inner.ScreenToClient(&placed);
    EXPECT_EQ(placed, CRect(12, 20, 42, 38));
    // Dialogs tab through siblings in window order, so the new button has to stand exactly between
    // the item's former neighbours.
    EXPECT_EQ(::GetWindow(before.GetSafeHwnd(), GW_HWNDNEXT), transport.GetSafeHwnd());
    EXPECT_EQ(::GetWindow(transport.GetSafeHwnd(), GW_HWNDNEXT), after.GetSafeHwnd());
    EXPECT_EQ(transport.m_style, kOwnerDrawnFrame | kOwnerDrawnIcon);
    EXPECT_NE(transport.m_icon, nullptr);
    char caption[32] = {};
    transport.GetWindowText(caption, sizeof caption);
    EXPECT_STREQ(caption, "TransportButton");
    // The low four bits of a button's style hold its type.
    EXPECT_EQ(transport.GetStyle() & 0xF, BS_OWNERDRAW);
    transport.DestroyWindow();
}

TEST(StretchBmpStaticTest, TheBitmapFillsTheControl)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, nullptr, nullptr));
    CStretchBmpStatic picture;
    ASSERT_TRUE(picture.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(0, 0, 40, 20), &parent));
    // Two by one pixels, red then blue, 32-bit BGRX.
    const uint32_t bits[2] = {0x00FF0000, 0x000000FF};
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(2, 1, 1, 32, bits));
    picture.SetBitmap(bitmap);
    picture.Invalidate();
    picture.UpdateWindow();
    CClientDC dc(&picture);
    // Two pixels stretched over 40 make the left half red and the right half blue. The samples at
    // 2 and 37 lie near the outer edges, well away from the border at 20.
    EXPECT_EQ(dc.GetPixel(2, 10), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(37, 10), RGB(0, 0, 255));
    // bitmap is declared after picture and is destroyed first, so the control gives it up
    // beforehand.
    picture.SetBitmap(nullptr);
    parent.DestroyWindow();
}

} // namespace
