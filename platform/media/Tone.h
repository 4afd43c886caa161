// A plain tone on the default sound output, the stand-in for the system's
// beep of a given pitch.
#pragma once

#include "platform/win32/Types.h"

// Plays a square wave of `frequency` Hz (37 to 32767) for `duration`
// milliseconds and returns once it has played. FALSE for a pitch outside
// that range, without a sound output, or when the output stalls (it is
// waited for a second longer than the tone at most).
BOOL Beep(DWORD frequency, DWORD duration);
