// The results list of the batch conversion on the offscreen screen: its
// lines, sideways scrolling for long ones, and the count-down on the OK
// button that closes it by itself.
#include "InstalledSkin.h"
#include "TestSupport.h"

#include "export/ListRequesterDialog.h"
#include "gui/controls/UniButton.h"
#include "platform/mfc/StandardControls.h"
#include "platform/user/Compositor.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Writes down the OK button's text after every count-down tick; with
// `closeAtOnce` it presses OK as soon as the dialog is up.
class WatchedRequester : public CListRequesterWithTimeoutDlg {
public:
    std::vector<std::string> okTexts;
    int lines = -1, extent = -1;
    bool closeAtOnce = false, skinnedOk = false;

    BOOL OnInitDialog() override
    {
        const BOOL result = CListRequesterWithTimeoutDlg::OnInitDialog();
        auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST_REQUESTER_LINES));
        lines = list->GetCount();
        extent = static_cast<int>(list->SendMessage(LB_GETHORIZONTALEXTENT));
        skinnedOk = dynamic_cast<CZQ_UniButton*>(CWnd::FromHandlePermanent(GetDlgItem(IDOK)->GetSafeHwnd()));
        if (closeAtOnce)
            PostMessage(WM_APP);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP) {
            if (lines > 0)
                Screenshot();
            SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return 0;
        }
        const LRESULT result = CListRequesterWithTimeoutDlg::WindowProc(message, wParam, lParam);
        if (message == WM_TIMER) {
            CString text;
            GetDlgItemText(IDOK, text);
            okTexts.emplace_back(text.GetString());
        }
        return result;
    }
    // With TEV_SCREENSHOTS set, a dialog with lines goes to results-list.bmp there.
    void Screenshot()
    {
        const char* folder = std::getenv("TEV_SCREENSHOTS");
        if (!folder)
            return;
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RECT r;
        GetWindowRect(&r);
        const ScreenImage& screen = ComposeScreen();
        tev::test::WriteBmp(std::string(folder) + "/results-list.bmp", r.right - r.left, r.bottom - r.top,
                            [&](int x, int y) { return screen.ColorAt(r.left + x, r.top + y); });
    }
};

// The list's layout comes from the program's skin.
class ListRequester : public ::testing::Test {
protected:
    tev::test::TempDir temp;
    InstalledSkin skin{temp.Path()};
};

TEST_F(ListRequester, LinesAreListedAndLongOnesScrollSideways)
{
    WatchedRequester dialog;
    dialog.AddLine("1. clip.avi -> clip.wmv - Esportazione avvenuta con successo");
    dialog.AddLine(("2. " + std::string(300, 'x') + ".avi -> y.wmv - non esportato").c_str());
    dialog.closeAtOnce = true;
    EXPECT_EQ(dialog.SetTimeout(0), 0);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.lines, 2);
    EXPECT_GT(dialog.extent, 700) << "the long line sets the horizontal extent";
    EXPECT_TRUE(dialog.okTexts.empty()) << "no count-down without a time-out";
    EXPECT_TRUE(dialog.skinnedOk) << "the skin's OK button";

    WatchedRequester empty;
    empty.closeAtOnce = true;
    EXPECT_EQ(empty.DoModal(), IDOK);
    EXPECT_EQ(empty.lines, 0);
    EXPECT_EQ(empty.extent, 0);
}

TEST_F(ListRequester, TheCountDownClosesTheListByItself)
{
    WatchedRequester dialog;
    dialog.AddLine("1. a.avi -> a.wmv - Interruzione utente");
    EXPECT_EQ(dialog.SetTimeout(2), 0);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.okTexts, (std::vector<std::string>{"2", "1", "0"}));
}

} // namespace
