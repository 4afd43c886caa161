// The caption buttons that project frames draw themselves: close, maximise
// (restore when maximised) and minimise (restore when minimised) in the
// window's top-right corner, from pictures the main frame provides.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/user/UserTypes.h"

enum CaptionPicture { kCaptionClose, kCaptionMaximize, kCaptionRestore, kCaptionMinimize, kCaptionPictureCount };

// Pictures of one width and height, and the margin of the buttons from
// the window's top and right edges.
struct CaptionButtonLook {
    HBITMAP normal[kCaptionPictureCount]{};
    HBITMAP highlighted[kCaptionPictureCount]{};
    int width = 0;
    int height = 0;
    int margin = 0;
};

// The look of every project frame created from now on; null: the frames
// draw no buttons of their own.
void SetCaptionButtonLook(const CaptionButtonLook* look);
const CaptionButtonLook* GetCaptionButtonLook();
// A plain look drawn in the system colours, sized to the caption, for a
// main frame without pictures of its own; built once.
const CaptionButtonLook* PlainCaptionButtonLook();

enum class CaptionButton { None, Close, Maximize, Minimize };

// A button's place in window coordinates (x from the window's left edge).
RECT CaptionButtonPlace(const CaptionButtonLook& look, CaptionButton button, int windowWidth);
// The band of the three buttons.
RECT CaptionButtonBand(const CaptionButtonLook& look, int windowWidth);
// The button at a point in window coordinates.
CaptionButton CaptionButtonAt(const CaptionButtonLook& look, POINT point, int windowWidth);
