/*
 * Tests a helper window in its two forms: made on the calling thread, or on a thread of its own
 * that runs a message loop. Create works once until Destroy, and Destroy must leave neither window
 * nor thread behind. The last test replaces the window procedure by one that blocks, so that
 * Destroy runs into its time limit; two atomic flags carry the state between the threads.
 */
#include "monitor/VideoModeHelperWindow.h"

#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "platform/win32/Sync.h"
#include "tests/support/WindowScreenshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
constexpr UINT kBlock = WM_USER + 7;
// g_entered tells the test that the window thread is stuck, and g_release lets it go on. Both are
// reset at the start of the test, since they outlive it.
std::atomic<bool> g_entered{false}, g_release{false};
WNDPROC g_previous = nullptr;

// Holds the window thread inside one message until released.
LRESULT CALLBACK BlockingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kBlock) {
        g_entered = true;
        // Sleeps without fetching messages, so a quit request stays unseen until the flag is set.
        while (!g_release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    }
    return CallWindowProc(g_previous, hwnd, msg, wParam, lParam);
}

// Polls for at least 500 * 10 ms, about five seconds, and then asks once more, so a condition met
// during the last sleep still counts.
bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST(VideoModeHelperWindow, PlainWindowIsMadeOnceOnTheCallingThread)
{
    CZqVideoModeHelperWindow helper;
    ASSERT_TRUE(helper.Create(0, "helper", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, false));
    HWND window = helper.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
    EXPECT_FALSE(helper.Create(0, "again", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, false));
    EXPECT_TRUE(helper.Destroy());
    EXPECT_FALSE(IsWindow(window));
}

TEST(VideoModeHelperWindow, ThreadedWindowRunsItsOwnLoopAndEndsWhenAsked)
{
    CZqVideoModeHelperWindow helper;
    ASSERT_TRUE(helper.Create(0, "helper", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, true));
    HWND window = helper.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
    // SendMessage crosses to the other thread and returns only after that thread's loop has
    // handled it.
    EXPECT_TRUE(SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("renamed")));
    char text[16] = {};
    GetWindowText(window, text, sizeof text);
    EXPECT_STREQ(text, "renamed");
    EXPECT_FALSE(helper.Create(0, "second", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, true)); // one runs
    EXPECT_TRUE(helper.Destroy());
    EXPECT_FALSE(helper.IsThreadRunning());
    EXPECT_FALSE(IsWindow(window));
}

TEST(VideoModeHelperWindow, AThreadThatDoesNotReactIsLeftToEndByItselfNotKilled)
{
    g_entered = false;
    g_release = false;
    CZqVideoModeHelperWindow helper(50);
    ASSERT_TRUE(helper.Create(0, "helper", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, true));
    HWND window = helper.Window();
    // The old procedure is kept before the blocking message is posted, because BlockingProc passes
    // everything else on to it.
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BlockingProc)));
    // Posted and not sent: SendMessage would hold this thread until the release that it has to
    // give itself.
    PostMessage(window, kBlock, 0, 0);
    // Destroy must meet a thread that is already stuck, otherwise the window might simply close in
    // time.
    ASSERT_TRUE(WaitFor([] { return g_entered.load(); }));

    EXPECT_TRUE(helper.Destroy()); // gives up waiting after 50 ms
    EXPECT_TRUE(helper.IsThreadRunning());
    EXPECT_TRUE(IsWindow(window)); // nothing half destroyed

    g_release = true; // the loop goes on, sees the quit request and ends cleanly
    EXPECT_TRUE(WaitFor([&] { return !helper.IsThreadRunning(); }));
    EXPECT_FALSE(IsWindow(window));
}
} // namespace
