// The "Record / Preview" column of the TV recorder's status window: what
// the capture controller records and previews, as the capture dialog and
// the recorder keep it current.
#pragma once

#include "platform/user/UserTypes.h"

class CDirectShowController;

// The column's fields of `window` (nothing when it is not a window); a
// null controller shows its empty values.
void ShowCaptureStatusColumn(HWND window, CDirectShowController* controller);
