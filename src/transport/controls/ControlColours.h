// Colours the skinned controls draw with.
#pragma once

#include "platform/gdi/GdiTypes.h"

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
// The transparent key of skin pictures.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
