// Queues, sending between threads, retrieval order and filters, quit,
// registered messages, modal loops and timers on the manual clock.
#include "UserTestSupport.h"

#include "platform/win32/Sync.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

using namespace tev::test;

namespace {

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestClass();
        PumpPendingMessages();
        Log().Clear();
    }
    void TearDown() override
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) // drops a WM_QUIT left behind too
            DispatchMessage(&msg);
        UseRealUserClock();
    }
};

// Runs a message loop on its own thread with one window, until WM_QUIT.
class UiThread {
public:
    explicit UiThread(Handler* handler = nullptr)
    {
        m_thread = std::thread([this, handler] {
            m_hwnd = MakeWindow(WS_POPUP, 0, 0, 10, 10, nullptr, 0, handler);
            m_threadId = GetCurrentThreadId();
            m_ready = true;
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0) > 0)
                DispatchMessage(&msg);
            DestroyWindow(m_hwnd);
        });
        while (!m_ready)
            std::this_thread::yield();
    }
    ~UiThread() { Stop(); }
    void Stop()
    {
        if (m_thread.joinable()) {
            PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
            m_thread.join();
        }
    }
    HWND Hwnd() const { return m_hwnd; }
    DWORD ThreadId() const { return m_threadId; }

private:
    std::thread m_thread;
    std::atomic<bool> m_ready{false};
    HWND m_hwnd = nullptr;
    DWORD m_threadId = 0;
};

TEST_F(MessageTest, PostedMessagesComeInOrderWithFilters)
{
    HWND a = MakeWindow(WS_POPUP, 0, 0, 10, 10);
    HWND b = MakeWindow(WS_POPUP, 0, 0, 10, 10);
    WindowGuard guard{a, b};
    PumpPendingMessages();
    PostMessage(a, WM_USER + 1, 1, 0);
    PostMessage(b, WM_USER + 2, 2, 0);
    PostMessage(nullptr, WM_USER + 3, 3, 0); // a thread message
    PostMessage(a, WM_APP, 4, 0);

    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 4u);
    ASSERT_TRUE(PeekMessage(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_USER, WM_APP, PM_REMOVE));

    // Messages for a window destroyed meanwhile are dropped.
    PostMessage(a, WM_USER + 9, 0, 0);
    DestroyWindow(a);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_USER, WM_APP, PM_REMOVE));
}

TEST_F(MessageTest, QuitComesAfterPostedMessagesAndEndsGetMessage)
{
    PostQuitMessage(7);
    PostMessage(nullptr, WM_USER, 0, 0);
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    // WM_QUIT passes any range filter, as on Windows.
    PostQuitMessage(1);
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(MessageTest, SendMessageAcrossThreadsWaitsAndAnswersBack)
{
    HWND mine = MakeWindow(WS_POPUP, 0, 0, 10, 10);
    WindowGuard guard{mine};
    std::atomic<DWORD> handledOn{0};
    Handler handler = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 5) {
            handledOn = GetCurrentThreadId();
            // Sending back to the waiting thread must not lock up.
            LRESULT back = SendMessage(reinterpret_cast<HWND>(w), WM_GETTEXTLENGTH, 0, 0);
            EXPECT_TRUE(InSendMessage());
            return 1000 + back;
        }
        return std::nullopt;
    };
    UiThread ui(&handler);
    LRESULT r = SendMessage(ui.Hwnd(), WM_USER + 5, reinterpret_cast<WPARAM>(mine), 0);
    EXPECT_EQ(r, 1004); // "test" has 4 characters
    EXPECT_EQ(handledOn.load(), ui.ThreadId());
    EXPECT_NE(handledOn.load(), GetCurrentThreadId());
    EXPECT_FALSE(InSendMessage());

    // A notification does not wait.
    EXPECT_TRUE(SendNotifyMessage(ui.Hwnd(), WM_USER + 6, 0, 0));
    ui.Stop();
    EXPECT_GE(Log().Count(ui.Hwnd(), WM_USER + 6), 1);
    // The window went with its thread: sending answers 0 at once.
    EXPECT_EQ(SendMessage(ui.Hwnd(), WM_USER + 5, 0, 0), 0);
}

TEST_F(MessageTest, SendToAThreadThatEndsReleasesTheSender)
{
    std::atomic<bool> entered{false};
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<DWORD> tid{0};
    std::thread t([&] {
        hwnd = MakeWindow(WS_POPUP, 0, 0, 10, 10);
        tid = GetCurrentThreadId();
        // Never pumps messages; ends once the sender is waiting.
        while (!entered)
            std::this_thread::yield();
        Sleep(50);
    });
    while (!hwnd)
        std::this_thread::yield();
    entered = true;
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 0);
    t.join();
    EXPECT_FALSE(IsWindow(hwnd)); // its windows went with the thread
}

TEST_F(MessageTest, RegisteredMessagesAreSharedByName)
{
    UINT a = RegisterWindowMessage("Tev.Test.Message");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessage("TEV.TEST.MESSAGE"), a);
    EXPECT_NE(RegisterWindowMessage("Tev.Test.Other"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    // Clipboard formats come from the same table.
    EXPECT_EQ(RegisterClipboardFormat("tev.test.message"), a);
    UINT fileName = RegisterClipboardFormat("FileName");
    char name[32];
    EXPECT_EQ(GetClipboardFormatName(fileName, name, sizeof name), 8);
    EXPECT_STREQ(name, "FileName");
    EXPECT_EQ(GetClipboardFormatName(CF_HDROP, name, sizeof name), 0);
}

// Another process that registered other names first, and these in another
// order, still comes to the same numbers: the single-instance check compares
// a number with the other instance's.
TEST_F(MessageTest, RegisteredNumbersAgreeAcrossProcesses)
{
    const char* names[] = {"Tev.Test.Across.First", "Tev.Test.Across.Second"};
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10); // never a hung test, whatever the parent's threads held
        for (int i = 0; i < 40; ++i)
            RegisterWindowMessage(("Tev.Test.Across.Earlier" + std::to_string(i)).c_str());
        const UINT numbers[2] = {RegisterWindowMessage(names[1]), RegisterWindowMessage(names[0])};
        _exit(write(pipeEnds[1], numbers, sizeof numbers) == sizeof numbers ? 0 : 1);
    }
    close(pipeEnds[1]);
    const UINT first = RegisterWindowMessage(names[0]), second = RegisterWindowMessage(names[1]);
    UINT theirs[2] = {};
    EXPECT_EQ(read(pipeEnds[0], theirs, sizeof theirs), static_cast<ssize_t>(sizeof theirs));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(theirs[1], first);
    EXPECT_EQ(theirs[0], second);
}

TEST_F(MessageTest, ModalLoopDisablesTheOwnerUntilTheFlagIsSet)
{
    HWND owner = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    WindowGuard guard{owner};
    bool done = false;
    bool ownerEnabledInside = true;
    Handler ender = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1) {
            ownerEnabledInside = IsWindowEnabled(owner);
            done = true;
        }
        return std::nullopt;
    };
    HWND dialog = MakeWindow(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, owner, 0, &ender);
    guard.Add(dialog);
    PostMessage(dialog, WM_USER + 1, 0, 0);
    EXPECT_TRUE(RunModalLoop(owner, &done));
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));

    // WM_QUIT ends the loop and is kept for the outer loop.
    done = false;
    PostQuitMessage(3);
    EXPECT_FALSE(RunModalLoop(owner, &done));
    EXPECT_TRUE(IsWindowEnabled(owner));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageTest, WindowTimersFireOnTheManualClockOnlyWhenTheQueueIsEmpty)
{
    UseManualUserClock(1000);
    HWND w = MakeWindow(WS_POPUP, 0, 0, 10, 10);
    WindowGuard guard{w};
    PumpPendingMessages();
    EXPECT_EQ(SetTimer(w, 5, 100, nullptr), 5u);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    AdvanceUserClock(99);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    AdvanceUserClock(1);
    PostMessage(w, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER); // posted messages come before timers
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_EQ(msg.lParam, 0);
    // Late ticks do not pile up: one WM_TIMER however much time passed.
    AdvanceUserClock(350);
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    // Replacing the timer restarts its period; killing it stops it.
    SetTimer(w, 5, 200, nullptr);
    AdvanceUserClock(150);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_TRUE(KillTimer(w, 5));
    EXPECT_FALSE(KillTimer(w, 5));
    AdvanceUserClock(1000);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    // Destroying the window kills its timers.
    SetTimer(w, 6, 10, nullptr);
    DestroyWindow(w);
    AdvanceUserClock(100);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(MessageTest, ATimerWaitsNoLongerThanItsPeriodWhenTheClockIsSetBack)
{
    UseManualUserClock(50000);
    HWND w = MakeWindow(WS_POPUP, 0, 0, 10, 10);
    WindowGuard guard{w};
    PumpPendingMessages();
    SetTimer(w, 7, 100, nullptr);
    AdvanceUserClock(5000); // due at 50100, far ahead of the time set next
    UseManualUserClock(1000);
    MSG msg;
    AdvanceUserClock(99);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    AdvanceUserClock(1);
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    KillTimer(w, 7);
}

TEST_F(MessageTest, ThreadTimersCallTheirProcedure)
{
    UseManualUserClock(0);
    static std::vector<std::pair<UINT_PTR, DWORD>> calls;
    calls.clear();
    TIMERPROC proc = [](HWND hwnd, UINT msg, UINT_PTR id, DWORD time) {
        EXPECT_EQ(hwnd, nullptr);
        EXPECT_EQ(msg, WM_TIMER);
        calls.emplace_back(id, time);
    };
    UINT_PTR a = SetTimer(nullptr, 0, 30, proc);
    UINT_PTR b = SetTimer(nullptr, 0, 50, proc);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    AdvanceUserClock(30);
    PumpPendingMessages();
    AdvanceUserClock(30);
    PumpPendingMessages();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::make_pair(a, DWORD(30)));
    EXPECT_EQ(calls[1].first, b); // the most overdue first (due at 50)
    EXPECT_EQ(calls[2].first, a); // due at 60
    EXPECT_TRUE(KillTimer(nullptr, a));
    EXPECT_TRUE(KillTimer(nullptr, b));
    EXPECT_FALSE(KillTimer(nullptr, b));
}

TEST_F(MessageTest, GetMessageWakesForTimersOnTheRealClock)
{
    HWND w = MakeWindow(WS_POPUP, 0, 0, 10, 10);
    WindowGuard guard{w};
    PumpPendingMessages();
    SetTimer(w, 1, 20, nullptr);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0)); // would block forever without the timer
    EXPECT_EQ(msg.message, WM_TIMER);
    KillTimer(w, 1);
}

TEST_F(MessageTest, KeysTranslateToCharacters)
{
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    WindowGuard guard{w};
    SetFocus(w);
    PumpPendingMessages();
    Log().Clear();
    InjectKey('A', true, 0x1E);
    InjectKey('A', false, 0x1E);
    InjectKey(VK_LSHIFT, true, 0x2A);
    InjectKey('1', true, 0x02);
    InjectKey('1', false, 0x02);
    InjectKey(VK_LSHIFT, false, 0x2A);
    PumpPendingMessages();
    std::vector<std::pair<UINT, WPARAM>> seen;
    std::vector<LPARAM> keyParams;
    for (auto& e : Log().All()) {
        if (e.hwnd != w)
            continue;
        if (e.msg == WM_CHAR)
            seen.emplace_back(e.msg, e.wParam);
        if (e.msg == WM_KEYDOWN || e.msg == WM_KEYUP)
            keyParams.push_back(e.lParam);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_CHAR, 'a'}, {WM_CHAR, '!'}}));
    ASSERT_GE(keyParams.size(), 2u);
    EXPECT_EQ(keyParams[0], 0x001E0001);         // repeat 1, scan code, key was up
    EXPECT_EQ(keyParams[1], LPARAM(0xC01E0001)); // previous state and transition bits
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(MessageTest, AMessageWaitHandlesMessagesSentMeanwhileAndEndsWithTheHandle)
{
    std::atomic<bool> handled{false};
    Handler handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_USER + 7)
            return std::nullopt;
        handled = true;
        return 42;
    };
    HWND w = MakeWindow(WS_POPUP, 0, 0, 10, 10, nullptr, 0, &handler);
    WindowGuard guard{w};
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The other thread sends first and only then signals: without the
    // handling of sent messages the wait would never end.
    std::thread sender([&] {
        EXPECT_EQ(SendMessage(w, WM_USER + 7, 0, 0), 42);
        SetEvent(event);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 5000, QS_SENDMESSAGE), WAIT_OBJECT_0);
    sender.join();
    EXPECT_TRUE(handled);

    // A posted message ends the wait only when the mask asks for input.
    HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    PostMessage(w, WM_USER + 8, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 30, QS_SENDMESSAGE), WAIT_TIMEOUT);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 30, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_POSTMESSAGE), WAIT_OBJECT_0);
    CloseHandle(event);
    CloseHandle(never);
}

// A long operation on the message loop's thread lets the thread's waiter (the
// presenter) show the screen and take its input without waiting; without a
// waiter nothing happens.
TEST_F(MessageTest, ARefreshOfTheScreenAsksTheThreadsWaiterWithoutWaiting)
{
    RefreshThreadScreen();
    std::vector<DWORD> waits;
    MessageWaitHook hook;
    hook.wait = [&](DWORD timeout) { waits.push_back(timeout); };
    hook.wake = [] {};
    SetThreadMessageWaitHook(hook);
    RefreshThreadScreen();
    std::thread([] { RefreshThreadScreen(); }).join(); // another thread's waiter: none
    SetThreadMessageWaitHook(MessageWaitHook{});
    RefreshThreadScreen();
    EXPECT_EQ(waits, std::vector<DWORD>{0});
}

} // namespace
