// The system's first joystick as a polled input device: SDL's joystick
// interface read into the state record controls expect, with both axes
// scaled into the ranges the opener asks for.
#pragma once

#include "platform/user/Joystick.h"

#include <memory>

struct JoystickAxisRanges {
    LONG minX = 0, maxX = 65535;
    LONG minY = 0, maxY = 65535;
};

// Null when the system has no joystick.
std::unique_ptr<IZQJoystickDevice> OpenSystemJoystick(const JoystickAxisRanges& ranges);
