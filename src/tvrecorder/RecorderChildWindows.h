// What the recorder window's child dialogs share: finding their recorder
// and the messages they keep from themselves.
#pragma once

#include "platform/mfc/Wnd.h"
#include "platform/user/UserTypes.h"

class CRecorder;

// The program's main window (the recorder's parent), or null.
HWND RecorderMainFrameWindow();

// The recorder of a child window: its parent when that is the recorder
// window, else the program's recorder window (may be null).
CRecorder* RecorderOfChild(CWnd* parent);

// Escape is the recorder window's key (it leaves full screen there): a
// child window of the recorder hands it to the recorder's own key handling
// and keeps it from its own, which would close it. True for Escape.
bool HandEscapeToRecorder(MSG* msg, CWnd* recorder);

// Whether a recorder child window swallows the message: the "s" key and
// Escape (handed to the recorder). A right-button release (and with moves, a mouse move) over the
// child goes to the recorder window at the recorder's client point.
bool SwallowRecorderChildMessage(MSG* msg, HWND child, CRecorder* recorder, bool moves);
