// The windows of other programs on the desktop, known by the process that
// shows them. The presenter, which links the program to a desktop, installs
// how such a window is reached; without one nothing is.
#pragma once

#include <cstdint>
#include <functional>

// `focuser` gives the keyboard focus to a top-level window of the process;
// empty: none.
void SetProgramWindowFocuser(std::function<bool(int64_t processId)> focuser);
// False without a desktop or when the process shows no window.
bool FocusProgramWindow(int64_t processId);
