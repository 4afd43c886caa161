// Environment strings in the "%NAME%" form that stored paths use.
#pragma once

#include "platform/win32/Types.h"

// Copies `source` into `target` with every %NAME% of a set variable replaced
// by its value; a name that is not set, and a lone '%', stay as written.
// Returns the characters the whole result needs, with its terminating NUL;
// when that exceeds `size`, `target` is left empty. 0 for a null source.
DWORD ExpandEnvironmentStrings(const char* source, char* target, DWORD size);
