/*
 * Maps the monitor's tool modes to the program's cursors and passes the system's cross along with
 * each load.
 */
#include "monitor/MonitorCursors.h"

#include "monitor/PictureTools.h"
#include "transport/controls/ControlCursors.h"

HCURSOR MonitorZoomRectCursor() { return LoadProgramCursor(IDC_MONITOR_ZOOM_RECT, IDC_CROSS); }

HCURSOR MonitorPickCursor() { return LoadProgramCursor(IDC_MONITOR_PICK, IDC_CROSS); }

HCURSOR MonitorToolCursor(int mode)
{
    switch (mode) {
    case MONITOR_TOOL_FREE_RECT: return MonitorZoomRectCursor();
    case MONITOR_TOOL_ASPECT_RECT: return LoadProgramCursor(IDC_MONITOR_ASPECT_RECT, IDC_CROSS);
    case MONITOR_TOOL_PICK_POINT: return MonitorPickCursor();
    // Null is no failure here: the caller has to choose a cursor itself.
    default: return nullptr;
    }
}
