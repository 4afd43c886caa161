// The GUI library's timers: the periodic window timer that drives all
// animations (it measures real elapsed time at every tick and hands it to
// its listeners) on a hidden message window, and the process-wide registry
// of window-less timers with callbacks.
#pragma once

#include "gui/core/ListenerAccu.h"
#include "platform/mfc/Wnd.h"

#include <map>
#include <memory>
#include <string>

// The library's exception with a message text (at most 511 characters).
class CZQTextException {
public:
    explicit CZQTextException(const char* format, ...) __attribute__((format(printf, 2, 3)));
    CZQTextException(const CZQTextException& other) = default;
    virtual ~CZQTextException() = default;
    const std::string& GetMessage() const { return m_message; }

private:
    std::string m_message;
};

namespace zqlibs {

// A message-only window, created by the constructor.
class MessageWindow : public CWnd {
public:
    MessageWindow();
};

namespace timing {

struct TimerTick {
    unsigned int elapsedMs;
    unsigned int previousTimeMs;
    unsigned int periodMs;
};

class ITimerListener {
public:
    virtual ~ITimerListener() = default;
    virtual void OnTimer(const TimerTick& tick) = 0;
};

class TimerListenerAccu : public CListenerAccu<ITimerListener> {
public:
    void FireTimer(const TimerTick& tick);
};

class WindowsTimer : public MessageWindow, public TimerListenerAccu {
public:
    WindowsTimer();
    ~WindowsTimer() override;
    void SetPeriod(unsigned int ms) { m_period = ms; }
    unsigned int GetPeriod() const { return m_period; }
    void Start();
    BOOL Stop();
    bool IsRunning() const { return m_timerId != 0; }
    unsigned int GetLastTickTime() const { return m_lastTickTime; }

protected:
    void OnTimer(UINT_PTR timerId);
    DECLARE_MESSAGE_MAP()

private:
    unsigned int m_period = 40;
    UINT_PTR m_timerId = 0;
    unsigned int m_lastTickTime = 0;
};

} // namespace timing
} // namespace zqlibs

// The multimedia millisecond clock (the window layer's clock, so tests can
// step it).
unsigned int timeGetTime();

// A lap timer on the performance counter: it keeps the last reading and
// the seconds per counter tick, both unset (0) when the system has none.
class CZQHighPerformanceTimer {
public:
    CZQHighPerformanceTimer();
    // Takes a new reading as the last one.
    void Restart();
    // Seconds since the last reading, which then becomes the new one; 0
    // without a performance counter.
    double Lap();
    LONGLONG GetLastReading() const { return m_lastReading; }
    double GetSecondsPerTick() const { return m_secondsPerTick; }

private:
    LONGLONG m_lastReading = 0;
    double m_secondsPerTick = 0;
};

class CIZQTimerObjectInterface {
public:
    virtual ~CIZQTimerObjectInterface() = default;
    virtual void OnTimerElapsed(unsigned int timerId, double elapsedSeconds) = 0;
};

class CZQTimerObject {
public:
    CZQTimerObject(); // throws CZQTextException when an instance exists
    virtual ~CZQTimerObject();
    CZQTimerObject(const CZQTimerObject&) = delete;
    CZQTimerObject& operator=(const CZQTimerObject&) = delete;

    int AddTimer(int elapseMs, CIZQTimerObjectInterface* callback);
    bool RemoveTimer(unsigned int timerId);
    static void TimerProc(HWND, UINT, UINT_PTR timerId, DWORD);
    static unsigned int GetInstanceCount();
    // The one timer object of the process, null when none exists.
    static CZQTimerObject* GetInstance() { return s_instance; }

private:
    struct Entry {
        CIZQTimerObjectInterface* callback = nullptr;
        CZQHighPerformanceTimer stopwatch; // started when the timer is added
    };
    static unsigned int s_instances;
    static CZQTimerObject* s_instance;
    // A plain pointer: the library's static object ends the registry at exit,
    // after which nothing may run a destructor of it again.
    static std::map<unsigned int, Entry>* s_registry;
};
