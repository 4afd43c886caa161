// Bits of the key flags a key message carries.
#pragma once

#include "platform/win32/Types.h"

// The key was already down: a repeat.
constexpr UINT kKeyWasDown = 0x4000;
