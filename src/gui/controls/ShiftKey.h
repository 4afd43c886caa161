// Whether Shift is held now, asked of the keyboard rather than of a message.
#pragma once

#include "platform/user/Input.h"

inline bool ShiftHeld() { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }
