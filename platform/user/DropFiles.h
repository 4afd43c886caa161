// Files dropped on a window from the desktop: a window that accepts files
// (WS_EX_ACCEPTFILES, set by DragAcceptFiles) gets WM_DROPFILES with an
// HDROP that lists the paths and the drop point; the receiver reads it with
// DragQueryFile and DragQueryPoint and frees it with DragFinish.
#pragma once

#include "platform/user/UserTypes.h"

#include <string>
#include <vector>

struct HDROP__ {
    int unused;
};
using HDROP = HDROP__*;

void DragAcceptFiles(HWND window, BOOL accept);
// index 0xFFFFFFFF: the number of files. Otherwise the length of the
// index-th path (without the terminator), copied into the buffer when one
// is given (cut on a character boundary to fit, always terminated); 0 for
// an index past the end.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
// The drop point in the client coordinates of the window dropped on; TRUE
// when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
// The drop point on the screen, for a receiver that hands the drop on to
// another window (the draw-mode windows to their view).
BOOL DragQueryScreenPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);
// Every path of a drop, in order.
std::vector<std::string> DroppedFilePaths(HDROP drop);

// A drop at a screen point (what the presenter reports for the desktop's
// drag and drop): the window under the point, or the nearest ancestor of it
// that accepts files, is posted WM_DROPFILES. False when none accepts.
bool InjectDroppedFiles(const std::vector<std::string>& paths, int screenX, int screenY);
