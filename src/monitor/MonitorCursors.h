// The video monitor's cursors: the tool mode's shape over the monitor, and
// the new-quadrangle and pick shapes over its picture.
#pragma once

#include "platform/user/Input.h"

// The program's cursor resources: the free zoom rectangle, the point pick;
// the zoom at the project's aspect shows the project view's hand.
constexpr UINT IDC_MONITOR_ZOOM_RECT = 1028, IDC_MONITOR_PICK = 906, IDC_MONITOR_ASPECT_RECT = 1030;

// The cursor of a monitor tool mode; null for a mode without its own.
HCURSOR MonitorToolCursor(int mode);
HCURSOR MonitorZoomRectCursor();
HCURSOR MonitorPickCursor();
