// Files dropped on a window from the desktop: a window that accepts files
// (WS_EX_ACCEPTFILES, set by DragAcceptFiles) gets WM_DROPFILES with an
// HDROP that lists the paths and the drop point; the receiver reads it with
// DragQueryFile and DragQueryPoint and frees it with DragFinish.
#pragma once

#include "platform/user/UserTypes.h"
#include "platform/win32/GlobalMemory.h"

#include <functional>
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
// Posts the window WM_DROPFILES with the paths, dropped at the point of its
// client area; the receiver owns the drop. False for no window or paths.
bool PostDroppedFiles(HWND target, const std::vector<std::string>& paths, POINT client);

// Files dragged out of the program's screen go on to the window of another
// program under the pointer, when the presenter links the program to a
// desktop (`starter` set); false without one or while such a drag runs.
void SetDesktopDragStarter(std::function<bool(const std::vector<std::string>&)> starter);
bool DragFilesToDesktop(const std::vector<std::string>& paths);

// ---- drop lists on the clipboard ----------------------------------------------------
// A CF_HDROP block: the paths after a header whose drop point's x marks the
// files to be moved or copied.
constexpr long kDropListMoveMark = 0x04071996;
constexpr long kDropListCopyMark = 0x01081966;
// A new global block of the paths with the mark; null when it cannot be had.
HGLOBAL MakeDropListBlock(const std::vector<std::string>& paths, long mark);
// The paths and the mark of a block; false for none or one too short.
bool ReadDropListBlock(HGLOBAL block, std::vector<std::string>* paths, long* mark);

// ---- file URIs (text/uri-list) --------------------------------------------------------
// "file://" and the absolute path with every byte but the unreserved ones
// and "/" percent-encoded.
std::string FileUriOf(const std::string& path);
// The absolute path of a "file:" URI on this machine (no host or
// "localhost"), decoded; false for any other URI, a relative path or one
// that decodes to a NUL.
bool PathOfFileUri(const std::string& uri, std::string* path);
// The paths of a URI list's file URIs, in order: lines split at CR or LF,
// comments ("#") and every other URI left out.
std::vector<std::string> PathsOfUriList(const std::string& text);
