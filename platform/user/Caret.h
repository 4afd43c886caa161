// The caret: one per thread, owned by a window, drawn by inverting its
// rectangle in the owner's client area and blinking on the layer's clock.
// It starts hidden; ShowCaret and HideCaret nest. Painting the owner lifts
// it for the time between BeginPaint and EndPaint.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/user/UserTypes.h"

// `bitmap` is ignored (a solid caret); a width or height of 0 means the
// system's (1 pixel wide, 16 high). Replaces the thread's caret.
BOOL CreateCaret(HWND owner, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND owner); // null: the thread's caret, whoever owns it
BOOL HideCaret(HWND owner);
BOOL SetCaretPos(int x, int y); // client coordinates of the owner
BOOL GetCaretPos(POINT* pos);
BOOL SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();
