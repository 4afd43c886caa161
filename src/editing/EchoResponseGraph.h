// The impulse response of an echo or reverb as the settings dialog draws it:
// a black box of ten seconds at 40 pixels a second from (40, 250) to
// (440, 350), its base at y = 350 and a level of 100 % 50 pixels high.
#pragma once

#include "platform/gdi/Gdi.h"

#include <cstdint>

constexpr int kEchoGraphLeft = 40;
constexpr int kEchoGraphTop = 250;
constexpr int kEchoGraphRight = 440;
constexpr int kEchoGraphBottom = 350;

// Mode as the dialog's (0 single delay .. 4 reverb), delay in ms (at least
// 1), level in percent.
void DrawEchoResponse(HDC dc, int32_t mode, int32_t delay, int32_t level);
