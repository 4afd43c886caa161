// The keyboard focus given to another program's top-level window on an X
// display, the window found by the process id it names (_NET_WM_PID).
#pragma once

#include <cstdint>

#include <X11/Xlib.h>

// False when the process shows no viewable window there.
bool FocusX11WindowOfProcess(Display* display, int64_t processId);
