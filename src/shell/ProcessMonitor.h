// The start-up's process monitor: every start-up step reports itself here.
// Steps are traced into the global log with their times, nested in up to
// five levels; their texts show on the splash window and, once it is gone,
// in the main window's status line. One monitor at most, opened near the
// beginning of start-up and closed at its end.
#pragma once

#include "platform/win32/Types.h"

// Flags of ProcessMonitorOpen.
constexpr DWORD kMonitorNoSplash = 0x8;
constexpr DWORD kMonitorSplashRecorder = 0x100; // "SplashScreen_VCR.bmp"
constexpr DWORD kMonitorSplashMc = 0x200;       // "SplashScreen_MC.bmp", unless 0x100
// Flags of a step: the low three bits are the level (0 to 4; 5 to 7 trace
// nothing).
constexpr DWORD kStepLevelMask = 0x7;
constexpr DWORD kStepTraceOnly = 0x20;   // neither on the splash window nor in the status line
constexpr DWORD kStepFlipTopmost = 0x80; // the splash window gives up (or takes) its topmost place
// Flag of ProcessMonitorClose.
constexpr DWORD kMonitorCloseMissing = 0x10; // "; manual Close was missing!"

// Mode: 0 traces nothing, 1 open and close, 2 also level 0, 3 levels 0 to 4
// (clamped). Fails when a monitor is open. name null: "ProcessMonitor";
// text null: the default text.
HRESULT ProcessMonitorOpen(const char* name, const char* text, const char* defaultText, int mode, DWORD flags);
// One step; text null: the default text. Fails without a monitor (the text
// still goes to the status line unless kStepTraceOnly).
HRESULT ProcessMonitorStep(const char* text, const char* sourceFile, int sourceLine, DWORD flags);
// The same with the text of a string id; fails, showing nothing, when the
// table lacks it.
HRESULT ProcessMonitorStepId(UINT stringId, const char* sourceFile, int sourceLine, DWORD flags);
HRESULT ProcessMonitorClose(DWORD flags);
// Closes an open monitor with kMonitorCloseMissing (the start-up's early
// exits).
void ProcessMonitorCloseIfOpen();
bool ProcessMonitorIsOpen();

// Seconds between two counter readings; -1.0 without a monitor or a
// usable counter frequency.
double ProcessMonitorElapsed(LONGLONG from, LONGLONG to);

class CSplashWnd;
// The monitor's splash window, null when none (tests).
CSplashWnd* ProcessMonitorSplash();
