// The program-wide ways to the main frame: its window, the project being
// worked on with its rates, and the status line. Before the frame exists
// and after it is gone they answer none, 0 or false and do nothing.
#pragma once

#include "platform/user/UserTypes.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <ctime>

class CMainFrame;
class CView;
class CWnd;
struct ProjektInfo;

CMainFrame* GetMainFrame();
HWND GetMainFrameHwnd();
// The active view of the frame's active project window.
CView* GetMainFrameActiveView();
void PostToMainFrame(UINT message, WPARAM wParam, LPARAM lParam);
void GiveFocusToMainFrame();
// Permanent window objects only.
CWnd* GetMainFrameDescendantWindow(int controlId);

// Any thread may ask: only the user-interface thread looks at the project
// windows; the others get the first arrangement that has a view.
ProjektInfo* GetCurrentProject();
// Without a project: 30000/1001 in NTSC countries, else 25.
double GetProjectFrameRate();
// Without a project: the default sample rate.
int32_t GetProjectSampleRate();

void SetStatusText(const char* text);

// The program's floating tool windows (visible top-level windows with a
// caption and the tool-window style; the always-on-top tips and splash
// are above them anyway) come to the top in their order, none activated.
void RaiseToolWindows();

// The program draws at its reference scale on every screen.
void GetScreenScaleFactors(float* horizontal, float* vertical);
// Both: the screen width by 2048 on screens more than twice as wide as
// high, else by 1024.
void GetScreenWidthScale(float* horizontal, float* vertical);
void InitScreenLayoutValue();

// The day the program was built, at midnight local time.
void GetProgramBuildDate(tm* date);
void TraceLine(const char* text);
