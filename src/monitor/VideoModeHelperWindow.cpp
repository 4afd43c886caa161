/*
 * Makes one hidden helper window, either on the caller's thread or on a worker thread that also
 * runs its message loop. Create fills a shared State and, when threaded, starts the worker, which
 * makes the window, publishes its handle and loops until the quit flag is set. Destroy takes the
 * path that matches the last Create. The mutex and condition variable in State carry two events:
 * window made and thread ended.
 */
#include "monitor/VideoModeHelperWindow.h"

#include "core/Logger.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "platform/win32/Sync.h"

#include <chrono>

namespace {
constexpr const char* kClassName = "ZqVideoModeWindow";
constexpr size_t kMaxTitle = 1023;
constexpr auto kCreateWait = std::chrono::milliseconds(1000);
// How often the window thread looks at the quit request between messages.
constexpr DWORD kLoopSliceMs = 10;

// The class belongs to the whole process, so a later window finds it registered and skips a second
// registration, which would fail.
bool RegisterHelperClass()
{
    WNDCLASS existing{};
    if (GetClassInfo(nullptr, kClassName, &existing))
        return true;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) != 0;
}
} // namespace

CZqVideoModeHelperWindow::CZqVideoModeHelperWindow(DWORD endWaitMs)
    : m_endWaitMs(endWaitMs), m_state(std::make_shared<State>())
{
}

CZqVideoModeHelperWindow::~CZqVideoModeHelperWindow()
{
    Destroy();
    // After a timed-out wait the thread is still joinable, and destroying a joinable std::thread
    // would terminate the program.
    if (m_thread.joinable())
        m_thread.detach(); // left running: it holds its own state
}

HWND CZqVideoModeHelperWindow::Window() const { return m_state->window.load(); }

bool CZqVideoModeHelperWindow::IsThreadRunning() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->running;
}

bool CZqVideoModeHelperWindow::Create(DWORD exStyle, const char* title, DWORD style, const RECT& rect, HWND parent,
                                      bool threaded)
{
    if (IsThreadRunning())
        return false;
    // The running flag can already be false while the thread still holds its copy of the state, so
    // the use count is checked too.
    if (threaded && m_state.use_count() > 1)
        m_state = std::make_shared<State>(); // a thread left running keeps the old state
    State& state = *m_state;
    state.exStyle = exStyle;
    state.title = std::string(title ? title : "").substr(0, kMaxTitle);
    state.style = style;
    state.rect = rect;
    state.parent = parent;
    m_threaded = threaded;
    m_creatorThread = GetCurrentThreadId();
    if (!threaded)
        return !state.window.load() && CreateHelperWindow(state);

    state.quit = false;
    {
        // Set before the thread starts, so that a Destroy right after Create waits for the thread
        // instead of taking it for ended.
        std::lock_guard lock(state.mutex);
        state.running = true;
    }
    if (m_thread.joinable())
        m_thread.detach(); // the one left running
    m_thread = std::thread(&CZqVideoModeHelperWindow::RunThread, m_state);
    std::unique_lock lock(state.mutex);
    // The predicate also covers a window made before the wait began. Running into the bound is no
    // failure here, so Window() can still be null after a true result.
    state.changed.wait_for(lock, kCreateWait, [&] { return state.window.load() != nullptr; });
    return true;
}

bool CZqVideoModeHelperWindow::Destroy()
{
    if (m_threaded) {
        EndThread();
    } else if (HWND window = m_state->window.exchange(nullptr)) {
        DestroyWindow(window);
    }
    return true;
}

bool CZqVideoModeHelperWindow::CreateHelperWindow(State& state)
{
    if (state.window.load())
        return true;
    if (!RegisterHelperClass())
        return false;
    HWND window = CreateWindowEx(state.exStyle, kClassName, state.title.c_str(), state.style, state.rect.left,
                                 state.rect.top, state.rect.right - state.rect.left, state.rect.bottom - state.rect.top,
                                 state.parent, nullptr, nullptr, nullptr);
    if (!window)
        return false;
    {
        // The handle is atomic, but storing it under the mutex keeps a waiter from missing the
        // notification between its test and its sleep.
        std::lock_guard lock(state.mutex);
        state.window = window;
    }
    state.changed.notify_all();
    return true;
}

void CZqVideoModeHelperWindow::RunThread(std::shared_ptr<State> state)
{
    CreateHelperWindow(*state);
    MSG msg;
    while (!state->quit.load()) {
        // PeekMessage returns at once when nothing is queued, so an idle thread still gets to test
        // the quit flag, about every 10 ms.
        while (PeekMessage(&msg, state->window.load(), 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        Sleep(kLoopSliceMs);
    }
    // Only the thread that made a window can destroy it, so this is done here and not in
    // EndThread.
    if (HWND window = state->window.exchange(nullptr))
        DestroyWindow(window);
    {
        std::lock_guard lock(state->mutex);
        state->running = false;
    }
    state->changed.notify_all();
}

void CZqVideoModeHelperWindow::EndThread()
{
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    if (!state.running) {
        lock.unlock();
        if (m_thread.joinable())
            m_thread.join();
        return;
    }
    state.quit = true;
    // Killing the thread could leave a lock held and the window half
    // destroyed: it is waited for, and left to end by itself when it does
    // not within the bound.
    const bool ended = state.changed.wait_for(lock, std::chrono::milliseconds(m_endWaitMs),
                                              [&] { return !state.running; });
    lock.unlock();
    // After a time-out the thread stays joinable, and the destructor or the next threaded Create
    // detaches it.
    if (ended && m_thread.joinable())
        m_thread.join();
    else if (!ended)
        TracePrintf("%s(%ld) ZqVideoMode helper window thread did not end within %lu ms; left running\n", __FILE__,
                    static_cast<long>(__LINE__), static_cast<unsigned long>(m_endWaitMs));
    if (GetCurrentThreadId() != m_creatorThread)
        TracePrintf("%s(%ld) ZqVideoMode owner window was created by thread: 0x%lX and destroyed by thread: 0x%lX\n",
                    __FILE__, static_cast<long>(__LINE__), static_cast<unsigned long>(m_creatorThread),
                    static_cast<unsigned long>(GetCurrentThreadId()));
}
