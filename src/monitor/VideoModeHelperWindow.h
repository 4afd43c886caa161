// The video modes' hidden helper window ("ZqVideoModeWindow"): made on the
// calling thread, or on a thread of its own that runs the window's message
// loop until it is asked to quit. Ending that thread never kills it: the
// thread is asked to quit and joined; one that does not end within the
// wait bound is logged and left running (it ends when its loop gets to
// the quit request).
#pragma once

#include "platform/user/UserTypes.h"
#include "platform/win32/Geometry.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CZqVideoModeHelperWindow {
public:
    static constexpr DWORD kDefaultEndWaitMs = 5000;

    explicit CZqVideoModeHelperWindow(DWORD endWaitMs = kDefaultEndWaitMs);
    ~CZqVideoModeHelperWindow();
    CZqVideoModeHelperWindow(const CZqVideoModeHelperWindow&) = delete;
    CZqVideoModeHelperWindow& operator=(const CZqVideoModeHelperWindow&) = delete;

    // Not threaded: false when a window exists or none could be made.
    // Threaded: false while a thread of this object runs; else waits up to
    // 1000 ms for the window.
    bool Create(DWORD exStyle, const char* title, DWORD style, const RECT& rect, HWND parent, bool threaded);
    bool Destroy();
    HWND Window() const;
    bool IsThreadRunning() const;

private:
    // What the window thread uses: shared with it, so that a thread left
    // running never touches a destroyed object.
    struct State {
        std::atomic<HWND> window{nullptr};
        std::atomic<bool> quit{false};
        bool running = false; // under the mutex
        std::mutex mutex;
        std::condition_variable changed; // window made, or thread ended
        std::string title;
        DWORD exStyle = 0, style = 0;
        RECT rect{};
        HWND parent = nullptr;
    };
    static bool CreateHelperWindow(State& state);
    static void RunThread(std::shared_ptr<State> state);
    void EndThread();

    DWORD m_endWaitMs;
    bool m_threaded = false;
    DWORD m_creatorThread = 0;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
