// The modeless progress window: percentages and the time still to go, the
// range scale of its callback, Cancel seen once per press, the detail line
// growing and shrinking the window, and the owner enabled again.
#include "DialogScripts.h"
#include "ResourceIds.h"
#include "TestSupport.h"
#include "WindowPicture.h"
#include "platform/user/Window.h"
#include "shell/ProgressDlg1.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

TEST(ProgressPercent, PercentagesAndRemainingTime)
{
    struct Case {
        int position, minimum, maximum;
        double elapsed;
        int percent;
        const char* text;
    } cases[] = {
        {0, 0, 0, 10, 0, "0%"},               // a range of 0 to 0 counts against 100
        {50, 0, 0, 10, 50, "50% (00:00:10)"}, // ...so 50 is half way
        {5, 0, 100, 10, 5, "5%"},             // no time up to 5 percent
        {6, 0, 100, 6, 6, "6% (00:01:34)"},   // 6 s for 6 %: 94 s to go
        {100, 0, 100, 3600, 100, "100% (00:00:00)"},
        {150, 0, 100, 10, 50, "50% (00:00:10)"}, // beyond the end: reduced modulo 100
        {30, 20, 40, 1, 50, "50% (00:00:01)"},
        {25, 0, 100, 90000, 25, "25% (03:00:00)"}, // 75 hours to go: hours modulo 24
    };
    for (const Case& c : cases) {
        const ProgressPercent shown = ComputeProgressPercent(c.position, c.minimum, c.maximum, c.elapsed);
        EXPECT_EQ(shown.percent, c.percent) << c.position;
        EXPECT_EQ(shown.text, c.text) << c.position;
    }
}

struct ProgressDialog : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateEx(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, {0, 0, 400, 300}, nullptr, 0));
    }
    void TearDown() override { owner.DestroyWindow(); }
    std::string Percent(CProgressDlg1& dialog)
    {
        char text[64] = {};
        ::GetDlgItemText(dialog.m_hWnd, IDC_PROGDLG_PERCENT, text, sizeof text);
        return text;
    }
    CWnd owner;
};

TEST_F(ProgressDialog, ShowsProgressAndCancelIsSeenOncePerPress)
{
    CProgressDlg1 dialog(0, 0);
    dialog.SetTitleFormat("Salvataggio %d%c");
    ASSERT_TRUE(dialog.CreateModeless(&owner));
    EXPECT_TRUE(dialog.IsWindowVisible()) << "on the screen once created";
    dialog.SetRange(0, 200);
    dialog.SetPos(20);
    EXPECT_EQ(Percent(dialog).substr(0, 4), "10% ");
    char title[64] = {};
    ::GetWindowText(dialog.m_hWnd, title, sizeof title);
    EXPECT_STREQ(title, "Salvataggio 10%");
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog.m_hWnd, IDCANCEL)));

    dialog.SetPos(100);
    Pump();
    std::vector<uint32_t> pixels;
    SIZE size{};
    ASSERT_TRUE(WriteWindowPng(dialog.m_hWnd, tev::test::BinaryDir() + "/progress-dialog.png", &pixels, &size));
    RECT bar{}, window{};
    ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, CG_IDC_PROGDLG_PROGRESS), &bar);
    dialog.GetWindowRect(&window);
    const int y = (bar.top + bar.bottom) / 2 - window.top;
    const auto at = [&](int x) { return pixels[size_t(y) * size.cx + size_t(x - window.left)] & 0xFFFFFF; };
    EXPECT_EQ(at(bar.left + 3), 0x33609Bu) << "half the bar filled";
    EXPECT_EQ(at(bar.right - 3), 0xFFFFFFu);

    EXPECT_FALSE(dialog.CheckCancel());
    ::PostMessage(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(dialog.CheckCancel()) << "the press is pumped and seen";
    EXPECT_FALSE(dialog.CheckCancel()) << "once";
    EXPECT_TRUE(::IsWindow(dialog.m_hWnd)) << "Cancel keeps the window";
}

TEST_F(ProgressDialog, SamePercentageChangesNoTextButTheClockRuns)
{
    CProgressDlg1 dialog(0, PROGRESS_NO_CANCEL);
    ASSERT_TRUE(dialog.CreateModeless(&owner));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog.m_hWnd, IDCANCEL)));
    dialog.SetRange(0, 1000);
    dialog.SetPos(100);
    const std::string first = Percent(dialog);
    ::SetDlgItemText(dialog.m_hWnd, IDC_PROGDLG_PERCENT, "marked");
    const double before = dialog.GetElapsedSeconds();
    Sleep(5);
    dialog.SetPos(105); // still 10 %
    EXPECT_EQ(Percent(dialog), "marked");
    EXPECT_GT(dialog.GetElapsedSeconds(), before);
    EXPECT_EQ(first.substr(0, 4), "10% ");
}

TEST_F(ProgressDialog, WithoutPumpingCancelWaitsForTheCallersLoop)
{
    CProgressDlg1 dialog(0, PROGRESS_NO_PUMPING);
    ASSERT_TRUE(dialog.CreateModeless(&owner));
    ::PostMessage(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(dialog.CheckCancel());
    Pump();
    EXPECT_TRUE(dialog.CheckCancel());
}

TEST_F(ProgressDialog, DetailLineGrowsAndShrinksTheWindow)
{
    CProgressDlg1 dialog(0, 0);
    ASSERT_TRUE(dialog.CreateModeless(&owner));
    const auto height = [&] {
        RECT r{};
        dialog.GetWindowRect(&r);
        return int(r.bottom - r.top);
    };
    HWND detail = ::GetDlgItem(dialog.m_hWnd, IDC_PROGDLG_DETAIL);
    RECT line{};
    ::GetWindowRect(detail, &line);
    const int start = height();
    EXPECT_FALSE(::IsWindowVisible(detail));
    EXPECT_TRUE(dialog.SetDetailText(""));
    EXPECT_EQ(height(), start) << "hidden and empty: nothing";
    EXPECT_TRUE(dialog.SetDetailText("clip01.avi"));
    EXPECT_EQ(height(), start + (line.bottom - line.top));
    EXPECT_TRUE(dialog.SetDetailText("clip02.avi"));
    EXPECT_EQ(height(), start + (line.bottom - line.top));
    EXPECT_TRUE(dialog.SetDetailText(nullptr));
    EXPECT_EQ(height(), start);
    EXPECT_FALSE(::IsWindowVisible(detail));
}

TEST_F(ProgressDialog, CallbackScalesLargeRangesAndClosesTheWindow)
{
    CProgressDlg1 dialog(0, 0);
    CUserInterfaceCallback& callback = dialog;
    EXPECT_EQ(callback.SetProgress(10), 0) << "nothing without a window";
    EXPECT_EQ(callback.Start("Caricamento", 0, 1000000), 0);
    EXPECT_TRUE(dialog.IsWindowVisible()) << "the engine's window is shown by nobody else";
    EXPECT_EQ(dialog.GetRangeScale(), 1000);
    callback.SetProgress(500000);
    EXPECT_EQ(Percent(dialog).substr(0, 4), "50% ");
    EXPECT_EQ(callback.Start("Caricamento", 0, 100), 0);
    EXPECT_EQ(dialog.GetRangeScale(), 1) << "a small range after a large one";
    EXPECT_EQ(callback.ShouldContinue(), 1);
    callback.Finish();
    Pump();
    EXPECT_FALSE(dialog.m_hWnd && ::IsWindow(dialog.m_hWnd)) << "Finish closed it";
}

TEST_F(ProgressDialog, OwnerIsEnabledAgainWhenTheWindowGoes)
{
    {
        CProgressDlg1 dialog(0, 0);
        ASSERT_TRUE(dialog.CreateModeless(&owner));
        owner.EnableWindow(FALSE); // as a caller does while the work runs
        dialog.DestroyWindow();
    }
    EXPECT_TRUE(owner.IsWindowEnabled());
}

} // namespace
