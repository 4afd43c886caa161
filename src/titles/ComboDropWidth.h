// The drop-down of a combo box sized to its items.
#pragma once

#include "platform/user/User.h"

// The dropped list as wide as the widest item (in the control's font) plus
// the edges and, unless sizeList finds it needless, the scroll bar; with
// sizeList the dropped list is also made half the work area high.
void FitComboDropWidth(HWND combo, bool sizeList);
