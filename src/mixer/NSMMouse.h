// Mouse input of the control library: a message travels down the tree to
// the control under the mouse, or straight to the one holding the capture,
// and each type turns presses and drags into value changes, selections and
// callbacks. The window's current, hover and captured controls live here.
#pragma once

#include "mixer/NSMControl.h"

// The mixer's own auto-repeat messages, which are also the repeat timers' ids.
constexpr UINT kRepeatStepDown = 0x210;
constexpr UINT kRepeatStepUp = 0x211;
constexpr UINT kRepeatButton = 0x212;

// Key state bits of a mouse message.
constexpr UINT kKeyShift = 0x4;
constexpr UINT kKeyControl = 0x8;

// 1 when a control handled the message; x, y in window pixels for a root.
int NSMMouseMessage(NSMControl* control, int x, int y, UINT message, UINT keyFlags);
bool NSMHitTest(const NSMControl* control, int x, int y);
void NSMSetHoverControl(NSMControl* window, NSMControl* control);
void NSMSelectControl(NSMControl* window, NSMControl* control, UINT keyFlags);
// 0.5 straight up, over 300 degrees (or a full turn with the flag).
double NSMKnobAngleToValue(int dx, int dy, bool fullTurn);
void NSMPutCursorOnKnob(NSMControl* knob);
// The repeat a press asked for (0: none); the window's timer sends it.
UINT& NSMRepeatRequest();
