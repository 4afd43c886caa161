// The in-place label editor: how it ends (Enter, Escape, focus loss), what
// its listener sees then, and its edit field following its size.
#include "CompositeFixture.h"

#include "gui/composite/LabelDlg.h"

#include "platform/mfc/StandardControls.h"
#include "platform/user/Input.h"

#include <gtest/gtest.h>

#include <string>

using namespace tev::test;

namespace {

// Copies everything out during the call, because the dialog deletes itself and can't be asked
// afterwards.
struct Seen : CZQ_LabelDlgListener {
    int closed = 0;
    std::string text;
    int state = 0;
    void* target = nullptr;
    void zqldLabelDlgClosed(const CZQ_Sender& sender) override
    {
        auto* dlg = static_cast<CZQ_LabelDlg*>(sender.m_pSender);
        ++closed;
        text = dlg->GetText().GetString();
        state = dlg->GetState();
        target = dlg->GetTarget();
    }
};

class LabelEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.CreateEx(0, PlainWindowClass(), "parent", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr);
        other.CreateEx(0, PlainWindowClass(), "other", WS_CHILD | WS_VISIBLE, 0, 150, 50, 20, parent.GetSafeHwnd(),
                       nullptr);
        dlg = new CZQ_LabelDlg();
        ASSERT_TRUE(
            dlg->Create(&target, "Clip 1", RECT{10, 10, 110, 30}, &parent, WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT));
        dlg->AddListener(&seen, 0);
        Pump();
    }
    // Destroying the parent also destroys its child windows, among them an editor that a test left
    // open.
    void TearDown() override { parent.DestroyWindow(); }
    // Selects the whole text and replaces it directly in the edit field, without any key messages.
    void Type(const char* text)
    {
        dlg->GetEdit()->SetSel(0, -1);
        dlg->GetEdit()->ReplaceSel(text);
    }
    // Sends real key input; Pump then offers it to the windows' key translation before it is
    // dispatched.
    void Key(UINT vk)
    {
        InjectKey(vk, true);
        InjectKey(vk, false);
        Pump();
    }

    CWnd parent, other;
    int target = 0;
    CZQ_LabelDlg* dlg = nullptr; // deletes itself
    Seen seen;
};

TEST_F(LabelEditing, OpensWithTheLabelSelectedAndFollowsItsSize)
{
    CEdit* edit = dlg->GetEdit();
    EXPECT_EQ(::GetFocus(), edit->GetSafeHwnd());
    int start = -1, end = -1;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 0);
    // "Clip 1" has six characters, so a selection from 0 to 6 covers it.
    EXPECT_EQ(end, 6) << "the whole label selected";
    dlg->SetWindowPos(nullptr, 0, 0, 150, 40, SWP_NOMOVE | SWP_NOZORDER);
    RECT w;
    edit->GetWindowRect(&w);
    EXPECT_EQ(w.right - w.left, 150);
    EXPECT_EQ(w.bottom - w.top, 40);
    dlg->Close(true);
    Pump();
}

TEST_F(LabelEditing, EnterKeepsEscapeCancelsAndFocusLossKeeps)
{
    // After Enter the dialog is gone, so the checks read the listener and no longer touch dlg.
    Type("Renamed");
    Key(VK_RETURN);
    EXPECT_EQ(seen.closed, 1);
    EXPECT_EQ(seen.text, "Renamed");
    EXPECT_EQ(seen.state, ZQLD_STATE_DESTROYED);
    EXPECT_EQ(seen.target, &target);

    // The first round ends with Escape, the second by moving the focus to the other child window.
    // Each round needs a new dialog and a new listener, and the dialog has to close within the
    // round because the listener is local to it.
    for (int round = 0; round < 2; ++round) {
        Seen next;
        dlg = new CZQ_LabelDlg();
        ASSERT_TRUE(dlg->Create(&target, "Clip 2", RECT{10, 10, 110, 30}, &parent, WS_CHILD | WS_VISIBLE, 0));
        dlg->AddListener(&next, 0);
        Pump();
        Type("Edited");
        if (round == 0) {
            Key(VK_ESCAPE);
            // Cancelling adds a bit to the destroyed state and does not replace it, so the two
            // must be compared together.
            EXPECT_EQ(next.state, ZQLD_STATE_DESTROYED | ZQLD_STATE_CANCELLED);
        } else {
            other.SetFocus();
            Pump();
            EXPECT_EQ(next.state, ZQLD_STATE_DESTROYED) << "focus loss ends like Enter";
        }
        EXPECT_EQ(next.closed, 1);
        EXPECT_EQ(next.text, "Edited") << "the edited text also when cancelled";
    }
}

} // namespace
