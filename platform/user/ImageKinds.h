// Image kinds of LoadImage and of the controls' image messages, named once
// for the resource and the control headers alike.
#pragma once

#include "platform/win32/Types.h"

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
