// The status area of the main frame's bottom tool bar, as the frame sees
// it: the line of text and the strip the progress bar is drawn on.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Types.h"

class COldWorkDisplay {
public:
    virtual ~COldWorkDisplay() = default;
    virtual void ShowStatusText(const char* text, bool redraw) = 0;
    // The rectangle the progress bar fills, in the status line's client
    // coordinates.
    virtual RECT GetProgressRect() = 0;
    virtual void ClearProgress() = 0;
    // The drawing surface of the progress bar; handed back with whether the
    // bar was drawn in colour (else inverted lines).
    virtual HDC GetProgressDC() = 0;
    virtual void ReleaseProgressDC(HDC dc, bool coloured) = 0;
};
