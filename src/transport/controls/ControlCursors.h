// The program's own cursors of the owner-drawn controls.
#pragma once

#include "platform/user/Input.h"

// The program's cursor resource `id`, else the standard cursor given (null: none).
HCURSOR LoadProgramCursor(UINT id, LPCSTR standard);
