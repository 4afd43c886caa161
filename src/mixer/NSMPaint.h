// Painting the control tree: the window's background, then every control
// in its type's look (skin bitmaps, the mixer's pens and colours, labels and
// value boxes). Faders are composed in the window's memory DC and copied.
#pragma once

#include "mixer/NSMControl.h"

// A whole paint of a root into a DC at the root's zoom: the draw scale, the
// fonts, the memory DC and the paint flags are set for it and put back.
void NSMPaintWindow(NSMControl* window, HDC dc);
// A control and, for groups and windows, everything below it, into the
// window's paint DC.
void NSMPaintControl(NSMControl* control);
void NSMPaintMeter(NSMControl* meter, HDC dc, bool incremental, bool withoutBitmaps);
// A fader's, knob's or value box's background by the control's background
// mode; modes other than 0 and 4 keep it (slot 9, or the box's own) until
// the control moves.
void NSMPaintFaderBackground(NSMControl* control, bool valueBox);
// The background under a layout rectangle of the control, with the overlay
// (and its part) over it: grabbed from the screen (mode 1), composed from the
// window's (2) or the parent's (3) image into the cache, which is made when
// null and returned; drawn directly in mode 4, and in mode 5 as the window's
// tiled pattern, then grabbed.
NSMBitmap* NSMMakeBackground(NSMControl* control, bool valueBox, const RECT& rect, NSMBitmap* cache, NSMBitmap* overlay,
                             RECT* overlayPart);
// The part of the parent's (or grandparent's) bitmap of a slot under the
// control; false when neither has one.
bool NSMDrawParentPart(NSMControl* control, int slot, bool intoMemoryDC);
// A section's background without its hidden strip rows.
void NSMPaintSection(NSMControl* window, NSMControl* section, int x, int slot, int sourceXOffset, int widthOverride,
                     int heightLimit);
void NSMDrawFrame3D(NSMControl* control, bool sunken);
// A pen index of -1 takes the control's frame colour.
void NSMDrawFrame(NSMControl* control, int penIndex, bool inValueBox);
// The number a link group shows on its members (0: none).
int NSMLinkGroupNumber(int32_t group);
