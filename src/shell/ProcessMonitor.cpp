/*
 * Keeps a single record of the running start-up and turns its steps into log lines, splash texts
 * and status line texts. Open creates the record and enters level 0; a step then closes the levels
 * at or below its own depth, enters its own and updates the display; Close leaves what is still
 * active and drops the record. The record lives in g_monitor, which the helpers test before use,
 * and nothing here locks it. Times are differences of raw counter readings, divided by the
 * frequency read at opening.
 */
#include "shell/ProcessMonitor.h"

#include "core/Logger.h"
#include "core/ServiceCall.h"
#include "core/StringTable.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Time.h"
#include "shell/SplashWnd.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"

#include <memory>
#include <string>

namespace {

constexpr int kLevels = 5;
constexpr size_t kTextMax = 255;
constexpr DWORD kLogNoTimeStamp = 1;

struct ProcessMonitorLevel {
    bool active = false;
    LONGLONG start = 0;
    std::string text;
};

struct ProcessMonitorRecord {
    DWORD flags = 0;
    std::unique_ptr<CSplashWnd> splash;
    int mode = 0;
    std::string name;
    std::string defaultText;
    // Its steps were shown in the status line, which it clears on closing.
    bool inStatusLine = false;
    LONGLONG frequency = 0;
    LONGLONG start = 0;
    ProcessMonitorLevel levels[kLevels];
};

// Null means that no monitor is open; the level helpers and ProcessMonitorElapsed read the mode,
// levels and frequency from here.
std::unique_ptr<ProcessMonitorRecord> g_monitor;

// The text cut to 255 bytes, never inside a character.
std::string Limited(const char* text)
{
    std::string s = text ? text : "";
    if (s.size() <= kTextMax)
        return s;
    size_t end = kTextMax;
    // s[end] is the first byte dropped. While it continues a character the cut moves back to that
    // character's first byte: with a two-byte character at 254 and 255, end becomes 254 and the
    // whole character goes.
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return s.substr(0, end);
}

bool ReadCounter(LONGLONG* value)
{
    LARGE_INTEGER counter{};
    // Uses the service table's counter when one is installed, else the system's, so the monitor
    // also works before the tables are filled.
    const BOOL ok = GetShellServices().QueryCounter ? GetShellServices().QueryCounter(&counter)
                                                    : QueryPerformanceCounter(&counter);
    *value = ok ? counter.QuadPart : 0;
    return ok != FALSE;
}

bool ReadFrequency(LONGLONG* value)
{
    LARGE_INTEGER frequency{};
    const BOOL ok = GetShellServices().QueryFrequency ? GetShellServices().QueryFrequency(&frequency)
                                                      : QueryPerformanceFrequency(&frequency);
    *value = ok ? frequency.QuadPart : 0;
    return ok != FALSE;
}

std::string Indent(int level) { return std::string(size_t(level > 0 ? level : 0), '\t'); }

bool IsLevelTraced(int level)
{
    if (!g_monitor || g_monitor->mode < 2)
        return false;
    // Mode 2 traces level 0 alone; mode 3 traces every index the levels array has.
    return g_monitor->mode == 2 ? level == 0 : level >= 0 && level < kLevels;
}

void EnterLevel(int level, LONGLONG counter, const char* text, const char* sourceFile, int sourceLine)
{
    // A level that is already active keeps its text and start time, which lets Trace call this for
    // all outer levels without checking them.
    if (!IsLevelTraced(level) || !text || g_monitor->levels[level].active)
        return;
    ProcessMonitorLevel& entry = g_monitor->levels[level];
    entry.active = true;
    entry.start = counter;
    entry.text = Limited(text);
    const std::string indent = Indent(level);
    if (sourceFile)
        LogPrintfEx(5, kLogNoTimeStamp, "%s: Enter - %s%s (%s::%d)", g_monitor->name.c_str(), indent.c_str(),
                    entry.text.c_str(), sourceFile, sourceLine);
    else
        LogPrintfEx(5, kLogNoTimeStamp, "%s: Enter - %s%s", g_monitor->name.c_str(), indent.c_str(),
                    entry.text.c_str());
}

void LeaveLevel(int level, LONGLONG counter)
{
    if (!IsLevelTraced(level) || !g_monitor->levels[level].active)
        return;
    ProcessMonitorLevel& entry = g_monitor->levels[level];
    LogPrintfEx(5, kLogNoTimeStamp, "%s: Leave - %s%s (Time = %.3fs)", g_monitor->name.c_str(), Indent(level).c_str(),
                entry.text.c_str(), ProcessMonitorElapsed(entry.start, counter));
    // Resetting the entry makes the level free for the next EnterLevel and keeps a second leave
    // from logging again.
    entry = ProcessMonitorLevel{};
}

void Trace(const char* text, const char* sourceFile, int sourceLine, DWORD flags)
{
    // Flags 0x22, for example, give level 2 with kStepTraceOnly.
    const int level = int(flags & kStepLevelMask);
    // Three bits reach up to 7 while the array holds five levels; this keeps the index inside it.
    if (level >= kLevels)
        return;
    // One reading serves the levels left and those entered, so the end of one step is the start of
    // the next.
    LONGLONG counter = 0;
    ReadCounter(&counter);
    // Deepest first, so inner steps end before the outer ones. With levels 0 to 2 active, a step
    // at level 1 leaves 2, then 1, and then enters 1 anew; level 0 runs on.
    for (int i = kLevels - 1; i >= level; --i)
        LeaveLevel(i, counter);
    // A step at level 2 with just level 0 active gets a placeholder at level 1, so the nesting in
    // the log has no gap.
    for (int i = 0; i < level; ++i)
        EnterLevel(i, counter, "(skipped hierarchy)", nullptr, 0);
    EnterLevel(level, counter, text, sourceFile, sourceLine);
}

void ShowInStatusLine(const char* text) { GetMainFrameServices().SetStatusText(text); }

HRESULT StepImpl(const char* text, const char* sourceFile, int sourceLine, DWORD flags)
{
    const std::string shown = text ? Limited(text) : (g_monitor ? g_monitor->defaultText : std::string());
    // Without a monitor the text is still shown, but the result reports the failure.
    if (!g_monitor) {
        if (!(flags & kStepTraceOnly))
            ShowInStatusLine(shown.c_str());
        return E_FAIL;
    }
    if (g_monitor->mode >= 2)
        Trace(shown.c_str(), sourceFile, sourceLine, flags);
    CSplashWnd* splash = g_monitor->splash.get();
    if (!(flags & kStepTraceOnly)) {
        if (splash)
            splash->SetProgressText(shown.c_str());
        // A splash window that exists but cannot be seen sends the text to the status line as
        // well.
        if (!splash || !splash->IsVisibleOnScreen()) {
            ShowInStatusLine(shown.c_str());
            g_monitor->inStatusLine = true;
        }
    }
    // Each step puts the splash window on top again, trace-only steps included; the flip flag
    // reverses its present state instead.
    if (splash)
        splash->SetTopmost(flags & kStepFlipTopmost ? !splash->IsTopmost() : true);
    return S_OK;
}

} // namespace

HRESULT ProcessMonitorOpen(const char* name, const char* text, const char* defaultText, int mode, DWORD flags)
{
    if (g_monitor)
        return E_FAIL;
    auto monitor = std::make_unique<ProcessMonitorRecord>();
    monitor->flags = flags;
    monitor->mode = mode < 1 ? 0 : mode > 3 ? 3 : mode;
    monitor->defaultText = Limited(defaultText);
    monitor->name = Limited(name ? name : "ProcessMonitor");
    // The record must be in place before the lines below, since EnterLevel works on g_monitor.
    g_monitor = std::move(monitor);
    if (g_monitor->mode >= 1)
        LogPrintf(5, "%s: Open", g_monitor->name.c_str());

    const std::string shown = text ? Limited(text) : g_monitor->defaultText;
    if (!(flags & kMonitorNoSplash)) {
        const char* picture = (flags & kMonitorSplashRecorder) ? "SplashScreen_VCR.bmp"
                              : (flags & kMonitorSplashMc)     ? "SplashScreen_MC.bmp"
                                                               : "SplashScreen.bmp";
        g_monitor->splash = std::make_unique<CSplashWnd>();
        g_monitor->splash->ShowSplash(picture);
        g_monitor->splash->SetProgressText(shown.c_str());
    }
    // A frequency of 0 marks the times as unusable; ProcessMonitorElapsed then answers -1.0.
    if (!ReadFrequency(&g_monitor->frequency) || !ReadCounter(&g_monitor->start))
        g_monitor->frequency = 0;
    // The opening text becomes the first level 0 step, so the next step at level 0 logs its
    // duration.
    EnterLevel(0, g_monitor->start, shown.c_str(), nullptr, 0);
    return S_OK;
}

HRESULT ProcessMonitorStep(const char* text, const char* sourceFile, int sourceLine, DWORD flags)
{
    return StepImpl(text, sourceFile, sourceLine, flags);
}

HRESULT ProcessMonitorStepId(UINT stringId, const char* sourceFile, int sourceLine, DWORD flags)
{
    const char* text = FindStringTableText(stringId);
    if (!text)
        return E_FAIL;
    return StepImpl(text, sourceFile, sourceLine, flags);
}

HRESULT ProcessMonitorClose(DWORD flags)
{
    if (!g_monitor)
        return E_FAIL;
    if (g_monitor->splash) {
        g_monitor->splash->DestroyWindow();
        g_monitor->splash.reset();
    }
    // The line is cleared only when a step wrote to it, so a text from elsewhere stays.
    if (g_monitor->inStatusLine)
        ShowInStatusLine("");
    if (g_monitor->mode >= 1) {
        LONGLONG now = 0;
        // Measured while the record still exists, because the frequency is read from it.
        const double processTime = ReadCounter(&now) ? ProcessMonitorElapsed(g_monitor->start, now) : -1.0;
        for (int level = kLevels - 1; level >= 0; --level)
            LeaveLevel(level, now);
        LogPrintf(5, "%s: Close (ProcessTime = %.3fs) %s", g_monitor->name.c_str(), processTime,
                  (flags & kMonitorCloseMissing) ? "; manual Close was missing!" : "");
    }
    g_monitor.reset();
    return S_OK;
}

void ProcessMonitorCloseIfOpen()
{
    if (g_monitor)
        ProcessMonitorClose(kMonitorCloseMissing);
}

bool ProcessMonitorIsOpen() { return g_monitor != nullptr; }

double ProcessMonitorElapsed(LONGLONG from, LONGLONG to)
{
    if (!g_monitor || g_monitor->frequency <= 0)
        return -1.0;
    // With a frequency of 10000000, a difference of 25000000 gives 2.5 seconds.
    return double(to - from) / double(g_monitor->frequency);
}

CSplashWnd* ProcessMonitorSplash() { return g_monitor ? g_monitor->splash.get() : nullptr; }
