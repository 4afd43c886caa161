// The shell's small system services: the program title, the please-wait
// window and the switch-off after a long job.
#include "ResourceIds.h"
#include "TestSupport.h"
#include "core/ServiceCall.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Window.h"
#include "platform/win32/Errors.h"
#include "platform/win32/MessageBoxCodes.h"
#include "shell/AutoShutdown.h"
#include "shell/PleaseWait.h"
#include "shell/ProgramIni.h"
#include "shell/SaveSampleBase.h"
#include "shell/SystemHelpers.h"
#include "audio/RequesterServices.h"
#include "listeners/DiscServices.h"
#include "core/UsageCounterServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// The shutdown tests swap entries of the global service tables for recorders and hand the
// power-off requests to a simulated backend, so a run can be checked as an ordered list of calls.
// The please-wait tests open real windows and follow the single slot that CPleaseWait::Open
// reports, first through the class and then through the requester services. The remaining tests
// cover the title copy and what the window and proxy helpers return when there is nothing to work
// on. The tables outlive a test, so entries that a test installs are taken out again at its end.
std::vector<std::string> g_systemCalls;
// SetUp does not reset this, so a test that reaches the count-down sets its own answer first.
INT_PTR g_countDownAnswer = IDOK;

INT_PTR RecordCountDown(int seconds, HWND)
{
    g_systemCalls.push_back("countdown " + std::to_string(seconds));
    return g_countDownAnswer;
}
void RecordSave() { g_systemCalls.push_back("save"); }
void RecordCount(const char* name, const char* group, uint32_t, int32_t, int32_t)
{
    g_systemCalls.push_back(std::string("count ") + group + "/" + name);
}

struct AutoShutdownTest : ::testing::Test {
    void SetUp() override
    {
        g_systemCalls.clear();
        GetRequesterServices().RunCountDown = RecordCountDown;
        GetDiscServices().SaveDiscProjectAtShutdown = RecordSave;
        GetUsageCounterServices().CountUse = RecordCount;
        SetShutdownBackend(&backend);
    }
    void TearDown() override
    {
        GetRequesterServices().RunCountDown = nullptr;
        GetDiscServices().SaveDiscProjectAtShutdown = nullptr;
        GetUsageCounterServices().CountUse = nullptr;
        // The backend is a member of the fixture and dies with it, so the global pointer to it has
        // to go first.
        SetShutdownBackend(nullptr);
    }
    SimulatedShutdownBackend backend;
};

} // namespace

TEST(SystemHelpers, ProgramTitleIsACopyOfTheInstallationsShortTitle)
{
    std::strcpy(SaveSampleBase.ProgramTextShort, "Cinavo 4");
    std::string title = GetProgramTitle();
    // Emptying the buffer after the call would also empty the title if it still pointed into it.
    SaveSampleBase.ProgramTextShort[0] = 0;
    EXPECT_EQ(title, "Cinavo 4");
    EXPECT_EQ(GetProgramTitle(), "");
}

TEST(SystemHelpers, WindowCallsRefuseAMissingWindow)
{
    EXPECT_EQ(SetDlgItemTextByMessage(nullptr, 371, "x"), 0);
    EXPECT_EQ(AllowDwmNonClientPaint(nullptr), E_INVALIDARG);
    EXPECT_EQ(ActivateTaskbarTab(nullptr), E_INVALIDARG);
}

TEST(SystemHelpers, MissingRasProxyLeavesNoHandle)
{
    EXPECT_EQ(InitRasProxy(), nullptr);
    // Freeing after a failed start has to be harmless, and the handle stays null.
    FreeRasProxy();
    EXPECT_EQ(GetRasProxy(), nullptr);
}

TEST(PleaseWait, PaintsBeforeTheCallerBlocksAndOnlyOneIsOpen)
{
    // Declared first so that it is destroyed last, after the wait windows that follow it.
    CWinApp app("tev4");
    CPleaseWait first("Attendere prego...");
    ASSERT_TRUE(::IsWindow(first.m_hWnd));
    // No message loop has run since the constructor, so the painting must have happened inside it.
    EXPECT_TRUE(first.HasPainted());
    char text[64] = {};
    ::GetDlgItemText(first.m_hWnd, IDC_PLEASE_WAIT_TEXT, text, sizeof text);
    EXPECT_STREQ(text, "Attendere prego...");
    EXPECT_EQ(CPleaseWait::Open(), &first);
    {
        CPleaseWait second("again");
        EXPECT_EQ(second.m_hWnd, nullptr);
        EXPECT_FALSE(second.HasPainted());
    }
    // The second object's destructor has run by now. It never owned the slot, so it must not clear
    // it.
    EXPECT_EQ(CPleaseWait::Open(), &first);
}

TEST(PleaseWait, ClosingTheOpenOneFreesTheSlot)
{
    CWinApp app("tev4");
    {
        // A null text still opens the window and takes the slot.
        CPleaseWait wait(nullptr);
        EXPECT_EQ(CPleaseWait::Open(), &wait);
    }
    EXPECT_EQ(CPleaseWait::Open(), nullptr);
    CPleaseWait next("next");
    EXPECT_TRUE(::IsWindow(next.m_hWnd));
}

// The requester entries open the window over a step and close it after;
// a nested open stays windowless and closes first.
TEST(PleaseWait, TheServiceEntriesOpenAndCloseInOrder)
{
    CWinApp app("tev4");
    InstallPleaseWaitServices();
    GetRequesterServices().OpenPleaseWait("outer");
    CPleaseWait* outer = CPleaseWait::Open();
    ASSERT_NE(outer, nullptr);
    EXPECT_TRUE(::IsWindow(outer->m_hWnd));
    GetRequesterServices().OpenPleaseWait("inner");
    EXPECT_EQ(CPleaseWait::Open(), outer);
    // This close belongs to the windowless inner open. If it closed the visible window instead,
    // the outer step would lose its window too early.
    GetRequesterServices().ClosePleaseWait();
    EXPECT_EQ(CPleaseWait::Open(), outer);
    GetRequesterServices().ClosePleaseWait();
    EXPECT_EQ(CPleaseWait::Open(), nullptr);
    GetRequesterServices().ClosePleaseWait(); // nothing left to close
    RemovePleaseWaitServices();
}

TEST_F(AutoShutdownTest, StoppedCountDownDoesNothing)
{
    g_countDownAnswer = IDCANCEL;
    EXPECT_EQ(RunAutoShutdown(), 0);
    // The single entry shows that cancelling stops the run before the use is counted or the disc
    // project saved.
    EXPECT_EQ(g_systemCalls, std::vector<std::string>{"countdown 120"});
    EXPECT_TRUE(backend.requests.empty());
}

TEST_F(AutoShutdownTest, ConfirmedCountDownCountsSavesAndAsksForPowerOffWithoutForce)
{
    struct Case {
        UINT extra;
        std::vector<UINT> requests;
    } cases[] = {
        {0, {EWX_POWEROFF}},
        {EWX_REBOOT, {EWX_REBOOT, EWX_POWEROFF}},
    };
    for (const Case& c : cases) {
        // SetUp runs once for both cases, so the records of the first are cleared before the
        // second.
        g_systemCalls.clear();
        backend.requests.clear();
        g_countDownAnswer = IDOK;
        EXPECT_EQ(RunAutoShutdown(c.extra), 1);
        EXPECT_EQ(g_systemCalls,
                  (std::vector<std::string>{"countdown 120", "count MODULES/AutoShutDownComputer", "save"}));
        // Whole values are compared, so an added force bit would fail here too.
        EXPECT_EQ(backend.requests, c.requests);
    }
}

TEST_F(AutoShutdownTest, WithoutACountDownDialogNothingIsSwitchedOff)
{
    GetRequesterServices().RunCountDown = nullptr;
    // A missing dialog counts as not confirmed: the result is 0, as after a cancel.
    EXPECT_EQ(RunAutoShutdown(), 0);
    EXPECT_TRUE(backend.requests.empty());
}

TEST(AutoShutdown, TheDefaultBackendOnlySimulates)
{
    SetShutdownBackend(nullptr);
    // The cast gives null for any other backend type, so this holds only if passing null selects a
    // simulated one.
    EXPECT_NE(dynamic_cast<SimulatedShutdownBackend*>(&GetShutdownBackend()), nullptr);
}
