// The command identifiers of the main frame's own caption buttons, which the
// draw-mode windows forward to it as well.
#pragma once

#include "platform/win32/Types.h"

constexpr UINT ID_MAIN_MAXIMIZE = 33280;
constexpr UINT ID_MAIN_MINIMIZE = 33281;
constexpr UINT ID_MAIN_RESTORE = 34956;
constexpr UINT ID_MAIN_CLOSE = 33282;
