// The video-draw mutex: a thread that waits for it still answers what the
// thread holding it sends to its windows, as a video mode does when a new
// frame format makes it clean up its windows in the middle of a drawing.
#include "video/VideoOutput.h"

#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

constexpr UINT kQuestion = WM_APP + 41;
constexpr LRESULT kAnswer = 7;

LRESULT CALLBACK AnswerQuestion(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == kQuestion ? kAnswer : DefWindowProc(window, message, wParam, lParam);
}

TEST(VideoDrawMutex, AThreadWaitingForItAnswersWhatTheDrawingSendsIt)
{
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = AnswerQuestion;
    windowClass.lpszClassName = "VideoDrawMutexTest";
    RegisterClass(&windowClass);
    HWND window = CreateWindowEx(0, "VideoDrawMutexTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_TRUE(window);
    std::atomic<bool> holding = false;
    BOOL answered = FALSE;
    DWORD_PTR answer = 0;
    std::thread drawing([&] {
        std::lock_guard hold(VideoDrawMutex());
        holding = true;
        // The limit only keeps a waiter that never answers from hanging the test.
        answered = SendMessageTimeout(window, kQuestion, 0, 0, SMTO_NORMAL, 60000, &answer);
    });
    while (!holding)
        std::this_thread::yield();
    {
        std::lock_guard hold(VideoDrawMutex());
    }
    drawing.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, DWORD_PTR(kAnswer));
    DestroyWindow(window);
}

} // namespace
