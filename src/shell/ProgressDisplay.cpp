/*
 * Progress calls become a record of what was asked for, and a posted message has the window's
 * thread copy that record, show or hide the window and paint it. One mutex guards the record, so a
 * worker does no more to the window than post to it, and several quick changes can fold into one
 * repaint. Installing creates the hidden window and plugs the functions into the requester and
 * shell service tables. Setting a position also answers whether the work should stop.
 */
#include "shell/ProgressDisplay.h"

#include "audio/SampleBase.h"
#include "gui/core/Animation.h"
#include "import/ReaderFrameBuffer.h"
#include "shell/GlobalUserInterface.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "platform/win32/Sync.h"
#include "audio/ShellServices.h"
#include "audio/RequesterServices.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

namespace {

constexpr UINT kProgressChanged = WM_APP + 0x2C1;
constexpr int kWidth = 360, kHeight = 64;
constexpr COLORREF kFace = RGB(236, 236, 236), kBar = RGB(51, 96, 155), kText = RGB(20, 20, 20);

// What the operation last asked for, from whichever thread.
struct Requested {
    bool open = false;
    std::string title;
    int64_t position = 0, from = 0, to = 0;
};

// An empty or reversed range gives 0, which also covers the time between Open and the first
// SetPosition. With a range of 0 to 200, position 50 gives 25, while position 300 gives 150 and is
// held to 100.
int PercentOf(const Requested& r)
{
    const int64_t span = r.to - r.from;
    if (span <= 0)
        return 0;
    const int64_t percent = (r.position - r.from) * 100 / span;
    return int(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

class CProgressDisplayWnd : public CWnd {
public:
    // Any thread: notes the request and wakes the window's thread once.
    void Request(const std::function<void(Requested&)>& change)
    {
        {
            std::lock_guard lock(m_mutex);
            change(m_requested);
        }
        // Only the call that turns the flag from false to true posts, so a fast run of positions
        // does not fill the queue.
        if (!m_pending.exchange(true))
            ::PostMessage(m_hWnd, kProgressChanged, 0, 0);
    }
    ProgressDisplayState Drawn()
    {
        std::lock_guard lock(m_mutex);
        return m_drawn;
    }

protected:
    LRESULT OnProgressChanged(WPARAM, LPARAM)
    {
        // Cleared before the copy, so a change made after the copy posts a new message. Clearing
        // it afterwards could leave that last change undrawn.
        m_pending = false;
        Requested now;
        {
            std::lock_guard lock(m_mutex);
            now = m_requested;
            m_shown = now;
        }
        ShowWindow(now.open ? SW_SHOWNOACTIVATE : SW_HIDE);
        if (now.open) {
            Invalidate(FALSE);
            // Paints at once; otherwise WM_PAINT would wait until the thread's queue has nothing
            // else to deliver.
            UpdateWindow();
        }
        return 0;
    }
    void OnPaint()
    {
        CPaintDC dc(this);
        RECT client{};
        GetClientRect(&client);
        dc.FillSolidRect(&client, kFace);
        const int percent = PercentOf(m_shown);
        RECT title{10, 6, client.right - 10, 24};
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(kText);
        dc.DrawText(m_shown.title.c_str(), int(m_shown.title.size()), &title,
                    DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
        const RECT frame{10, 30, client.right - 60, 46};
        dc.FillSolidRect(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, RGB(255, 255, 255));
        // With a client width of 358 the frame is 288 pixels wide, so 50 percent fills 144 of
        // them.
        dc.FillSolidRect(frame.left, frame.top, (frame.right - frame.left) * percent / 100, frame.bottom - frame.top,
                         kBar);
        char text[16];
        std::snprintf(text, sizeof text, "%d %%", percent);
        RECT number{client.right - 55, 30, client.right - 6, 46};
        dc.DrawText(text, -1, &number, DT_RIGHT | DT_SINGLELINE);
        // The lock covers only the report, which Drawn may read from another thread; m_shown needs
        // none here.
        std::lock_guard lock(m_mutex);
        m_drawn.open = m_shown.open;
        m_drawn.title = m_shown.title;
        m_drawn.percent = percent;
        m_drawn.drawingThread = GetCurrentThreadId();
        ++m_drawn.paints;
    }
    DECLARE_MESSAGE_MAP()

private:
    std::mutex m_mutex;
    Requested m_requested;
    Requested m_shown; // the window's thread only
    ProgressDisplayState m_drawn;
    std::atomic<bool> m_pending{false};
};

BEGIN_MESSAGE_MAP(CProgressDisplayWnd, CWnd)
    ON_WM_PAINT()
    ON_MESSAGE(kProgressChanged, OnProgressChanged)
END_MESSAGE_MAP()

std::unique_ptr<CProgressDisplayWnd> g_display;
DWORD g_displayThread = 0;

void Open(const char* text, int)
{
    if (!g_display)
        return;
    // The lambda runs before Request returns, so text need only live as long as this call. The
    // zero range keeps the bar at 0 percent until a position arrives.
    g_display->Request([text](Requested& r) { r = {true, text ? text : "", 0, 0, 0}; });
    GetGlobalUserInterface().BeginWork();
}

// Nonzero once the user pressed Escape (or the program closed the work)
// since the display opened: the same look an export's own check makes.
int SetPosition(int64_t position, int64_t from, int64_t to)
{
    if (!g_display)
        return 0;
    g_display->Request([=](Requested& r) {
        r.position = position;
        r.from = from;
        r.to = to;
    });
    return FAILED(GetGlobalUserInterface().CheckContinue()) ? 1 : 0;
}

void Close()
{
    if (g_display)
        g_display->Request([](Requested& r) { r.open = false; });
}

// On the display's own thread, draws what is pending; elsewhere the
// display's thread draws when it comes to it.
void PumpPaint()
{
    if (!g_display || GetCurrentThreadId() != g_displayThread)
        return;
    MSG msg;
    // Progress messages go first, as handling them can show or invalidate the window. Input and
    // other posted messages stay queued, so no command starts in the middle of the work.
    while (::PeekMessage(&msg, g_display->m_hWnd, kProgressChanged, kProgressChanged, PM_REMOVE))
        ::DispatchMessage(&msg);
    zqlibs::animation::RunDueAnimationTicks();
    while (::PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        ::DispatchMessage(&msg);
    RefreshThreadScreen();
}

} // namespace

void InstallProgressDisplay(CWnd* owner)
{
    if (g_display)
        return;
    auto display = std::make_unique<CProgressDisplayWnd>();
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner && owner->GetSafeHwnd())
        owner->GetWindowRect(&area);
    // Centres the window on the area: a 1920 x 1080 screen gives x = 780 and y = 508.
    const int x = (area.left + area.right - kWidth) / 2, y = (area.top + area.bottom - kHeight) / 2;
    // Without WS_VISIBLE the window stays hidden until the first Open. The entries are filled only
    // after it exists, so a failure here leaves them as they were.
    if (!display->CreateEx(0, CWnd::AfxRegisterWndClass(0), "", WS_POPUP | WS_BORDER, x, y, kWidth, kHeight,
                           owner ? owner->GetSafeHwnd() : nullptr, nullptr))
        return;
    g_display = std::move(display);
    g_displayThread = GetCurrentThreadId();
    GetRequesterServices().ProgressOpen = Open;
    GetRequesterServices().ProgressSetPos = SetPosition;
    GetRequesterServices().ProgressClose = Close;
    GetShellServices().PumpPaintMessages = PumpPaint;
    // The engines and modules that are handed no callback of their own
    // (an export) report to the program's, which drives this display.
    SetApplicationUserInterface(&GetGlobalUserInterface());
}

void RemoveProgressDisplay()
{
    if (!g_display)
        return;
    // The entries are unplugged before the window goes. Call this on the installing thread, since
    // Windows lets only the creating thread destroy a window.
    GetRequesterServices().ProgressOpen = nullptr;
    GetRequesterServices().ProgressSetPos = nullptr;
    GetRequesterServices().ProgressClose = nullptr;
    GetShellServices().PumpPaintMessages = nullptr;
    SetApplicationUserInterface(nullptr);
    g_display->DestroyWindow();
    g_display.reset();
}

ProgressDisplayState GetProgressDisplayState() { return g_display ? g_display->Drawn() : ProgressDisplayState{}; }
