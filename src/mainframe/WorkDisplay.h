// The status area of the main frame's bottom tool bar, as the frame sees
// it: the line of text and the strip the progress bar is drawn on.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Types.h"

class COldWorkDisplay {
public:
    virtual ~COldWorkDisplay() = default;
    // Shows the text at once; frame: with a one-pixel frame around the
    // line, as a progress begins in it.
    virtual void ShowStatusText(const char* text, bool frame) = 0;
    // The rectangle the progress bar fills, in the status line's client
    // coordinates.
    virtual RECT GetProgressRect() = 0;
    virtual void ClearProgress() = 0;
    // The drawing surface of the progress bar, holding the line's background
    // and text afresh each time; handed back with whether the bar was drawn
    // in colour (the text then goes over it again) or in inverted lines.
    virtual HDC GetProgressDC() = 0;
    virtual void ReleaseProgressDC(HDC dc, bool coloured) = 0;
};
