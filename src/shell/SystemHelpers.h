// Small services of the shell that talk to the desktop: the program's short
// title, a dialog text set through its message, the compositor and taskbar
// calls of the skinned main window, window ghosting, and the RAS proxy
// library kept loaded while the program runs.
#pragma once

#include "platform/win32/Types.h"

#include <string>

struct HWND__;
using HWND = HWND__*;

// The installation's short program title ("ProgramTextShort" of the
// settings), as a copy.
std::string GetProgramTitle();

// 0 without a dialog, else what the control answers to WM_SETTEXT.
LRESULT SetDlgItemTextByMessage(HWND dialog, int controlId, const char* text);

// Lets the window paint its own non-client area under the compositor:
// E_INVALIDARG without a window. Windows here always paint their own frame,
// so a real window answers S_OK.
HRESULT AllowDwmNonClientPaint(HWND window);
// Activates the window's entry in the desktop's task list (the window is
// brought to the front and activated): E_INVALIDARG for no window, E_FAIL
// when it cannot be activated.
HRESULT ActivateTaskbarTab(HWND window);
// The desktop never replaces a busy window by a ghost here: nothing to do.
void DisableWindowGhosting();

// The RAS proxy library "jyrashlp.so" beside the program file, loaded by
// its absolute path and only kept loaded (nothing of it is called). Reports
// the step to the start-up monitor; none when the library is missing.
void* InitRasProxy();
void FreeRasProxy();
void* GetRasProxy();
