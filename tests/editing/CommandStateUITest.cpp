#include "editing/CommandStateUI.h"

#include "gui/controls/UniButton.h"

#include "platform/mfc/DC.h"
#include "platform/mfc/WinApp.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kButtonId = 1234;

// A window that answers the command UI of kButtonId when told to, and
// counts how often it was asked.
class CAnsweringWnd : public CWnd {
public:
    void OnUpdateButton(CCmdUI* ui)
    {
        ++asked;
        ui->Enable(enable);
    }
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
        ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        app.m_pMainWnd = &main;
        ASSERT_TRUE(outer.CreateEx(0, nullptr, "outer", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
        ASSERT_TRUE(inner.CreateEx(0, nullptr, "inner", WS_CHILD, CRect(0, 0, 80, 80), &outer, 7));
        ASSERT_TRUE(button.Create("ok", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 20, 10), &inner, kButtonId));
        outer.answers = inner.answers = main.answers = false;
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        outer.DestroyWindow();
        main.DestroyWindow();
    }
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
    button.EnableWindow(TRUE);
    EXPECT_FALSE(UpdateWindowCommandStates(&button, true, true, false));
    EXPECT_TRUE(button.IsWindowEnabled());
    EXPECT_FALSE(UpdateWindowCommandStates(&button, true, true, true));
    EXPECT_FALSE(button.IsWindowEnabled());
}

TEST_F(CommandStateTest, EnablingToTheCurrentStateOnlyNotesTheAnswer)
{
    button.ShowWindow(SW_SHOW);
    inner.ShowWindow(SW_SHOW);
    outer.ShowWindow(SW_SHOW);
    outer.UpdateWindow();
    CTev4CmdUI ui(&button);
    EXPECT_EQ(ui.m_nID, kButtonId);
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
    const struct {
        int state, checked;
    } cases[] = {{1, 1}, {0, 0}, {2, 1}, {0, 0}};
    for (const auto& c : cases) {
        ui.SetCheck(c.state);
        EXPECT_EQ(skinned.GetCheck(), c.checked) << c.state;
    }
    // A plain button still gets the check message.
    CButton box;
    ASSERT_TRUE(box.Create("x", WS_CHILD | BS_AUTOCHECKBOX, CRect(0, 40, 20, 50), &inner, kButtonId + 2));
    CTev4CmdUI plain(&box);
    plain.SetCheck(1);
    EXPECT_EQ(box.GetCheck(), 1);
    skinned.DestroyWindow();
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
    EXPECT_EQ(dc.GetPixel(2, 10), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(37, 10), RGB(0, 0, 255));
    picture.SetBitmap(nullptr);
    parent.DestroyWindow();
}

} // namespace
