// Scroll bars that count from their far end: a vertical level or time bar
// whose top is its maximum. The bar's own position is maximum - value.
#pragma once

#include "platform/user/UserTypes.h"

// Range 0..maximum, the position showing `value`.
void SetReversedScrollPos(HWND scrollBar, int maximum, int value);
// Only the position.
void SetReversedScrollBarValue(HWND scrollBar, int maximum, int value);
// The value after a scroll request (the WM_VSCROLL code and thumb): the
// thumb codes take maximum - thumb, a line one step, a page ten (when they
// fit), top and bottom the ends; the bar shows the new value.
int HandleReversedScrollBar(int code, int thumb, HWND scrollBar, int maximum, int value);
