/*
 * Runs two kinds of timer, both of which need the thread's message loop to deliver ticks. A
 * WindowsTimer receives WM_TIMER on a hidden message window once Start has run, measures the time
 * since the previous tick and passes it to its listeners. A CZQTimerObject keeps a static map from
 * system timer ids to callbacks, because the static TimerProc gets no object, only the id. The
 * single permitted instance creates that map, and its destructor kills the remaining timers and
 * deletes it.
 */
#include "gui/core/Timers.h"

#include "platform/win32/Time.h"

#include <cstdarg>
#include <cstdio>

CZQTextException::CZQTextException(const char* format, ...)
{
    char buffer[512] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    m_message = buffer;
}

unsigned int timeGetTime() { return GetUserClockTime(); }

namespace zqlibs {

MessageWindow::MessageWindow()
{
    CreateEx(0, AfxRegisterWndClass(0), "CZQ_MessageWindow", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
}

namespace timing {

void TimerListenerAccu::FireTimer(const TimerTick& tick)
{
    if (IsEmpty())
        return;
    Walk([&](ITimerListener* l) {
        l->OnTimer(tick);
        return true;
    });
}

BEGIN_MESSAGE_MAP(WindowsTimer, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

WindowsTimer::WindowsTimer() = default;

WindowsTimer::~WindowsTimer()
{
    RemoveAllListeners();
    if (m_hWnd)
        DestroyWindow();
}

void WindowsTimer::Start()
{
    if (m_timerId)
        Stop();
    // The first tick measures its elapsed time from here. SetPeriod only stores a number, so a
    // running timer takes a new period at the next Start.
    m_lastTickTime = timeGetTime();
    m_timerId = m_hWnd ? SetTimer(1, m_period) : 0;
}

BOOL WindowsTimer::Stop()
{
    BOOL ok = m_hWnd ? KillTimer(m_timerId) : FALSE;
    m_timerId = 0;
    return ok;
}

void WindowsTimer::OnTimer(UINT_PTR)
{
    unsigned int now = timeGetTime();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 it gives 32
    // ms.
    TimerTick tick{now - m_lastTickTime, m_lastTickTime, m_period};
    FireTimer(tick);
    m_lastTickTime = now;
    Default();
}

} // namespace timing
} // namespace zqlibs

// ---- the window-less timer registry --------------------------------------------------------

unsigned int CZQTimerObject::s_instances = 0;
CZQTimerObject* CZQTimerObject::s_instance = nullptr;
std::map<unsigned int, CZQTimerObject::Entry>* CZQTimerObject::s_registry = nullptr;

CZQTimerObject::CZQTimerObject()
{
    if (++s_instances > 1) {
        // The count is restored by hand because no destructor runs for an object whose constructor
        // throws.
        --s_instances;
        throw CZQTextException("CZQTimerObject::CZQTimerObject (): More than one instance requested. \n");
    }
    if (!s_registry)
        s_registry = new std::map<unsigned int, Entry>;
    s_instance = this;
}

CZQTimerObject::~CZQTimerObject()
{
    if (s_instance == this)
        s_instance = nullptr;
    if (--s_instances != 0)
        return;
    if (s_registry) {
        for (auto it = s_registry->begin(); it != s_registry->end();) {
            KillTimer(nullptr, it->first);
            it = s_registry->erase(it);
        }
        delete s_registry;
        s_registry = nullptr;
    }
}

CZQHighPerformanceTimer::CZQHighPerformanceTimer()
{
    LARGE_INTEGER frequency{};
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
        m_secondsPerTick = 1.0 / static_cast<double>(frequency.QuadPart);
        Restart();
    }
}

void CZQHighPerformanceTimer::Restart()
{
    LARGE_INTEGER now{};
    if (m_secondsPerTick > 0 && QueryPerformanceCounter(&now))
        m_lastReading = now.QuadPart;
}

double CZQHighPerformanceTimer::Lap()
{
    LARGE_INTEGER now{};
    if (m_secondsPerTick <= 0 || !QueryPerformanceCounter(&now))
        return 0;
    // At 10,000,000 ticks per second, a difference of 25,000 ticks gives 0.0025 seconds.
    const double seconds = static_cast<double>(now.QuadPart - m_lastReading) * m_secondsPerTick;
    m_lastReading = now.QuadPart;
    return seconds;
}

unsigned int CZQTimerObject::GetInstanceCount() { return s_instances; }

int CZQTimerObject::AddTimer(int elapseMs, CIZQTimerObjectInterface* callback)
{
    if (elapseMs <= 0 || !callback || !s_registry)
        return -1;
    // Without a window the system ignores the passed id 0 and chooses one itself, which becomes
    // the map key. Callers can tell bad arguments (-1) from a refused timer (0).
    UINT_PTR id = SetTimer(nullptr, 0, UINT(elapseMs), &CZQTimerObject::TimerProc);
    if (!id)
        return 0;
    Entry e;
    e.callback = callback;
    (*s_registry)[unsigned(id)] = e;
    return int(id);
}

bool CZQTimerObject::RemoveTimer(unsigned int timerId)
{
    if (!timerId || !s_registry)
        return false;
    auto it = s_registry->find(timerId);
    if (it == s_registry->end())
        return false;
    KillTimer(nullptr, timerId);
    s_registry->erase(it);
    return true;
}

void CZQTimerObject::TimerProc(HWND, UINT, UINT_PTR timerId, DWORD)
{
    if (!s_registry)
        return;
    // A WM_TIMER that was already queued can still arrive after KillTimer, so an unknown id is
    // ignored.
    auto it = s_registry->find(unsigned(timerId));
    if (it == s_registry->end() || !it->second.callback)
        return;
    // Lap runs before the callback and the entry is not used afterwards, so a callback may remove
    // its own timer.
    it->second.callback->OnTimerElapsed(unsigned(timerId), it->second.stopwatch.Lap());
}
