// The mixer's fonts and texts: the font table whose scaled slots follow the
// window's vertical zoom, the label's font and colour, drawing a label and
// formatting the value text of faders and knobs.
#pragma once

#include "mixer/NSMControl.h"

// (Re)makes the scaled fonts for a vertical zoom; fixed slots are made once.
void NSMMakeFonts(double zoomY);
// The key of the zoom the fonts were made for: round(zoomY x 1000).
int32_t NSMFontZoomKey(double zoomY);
// The font slot a control's label uses, by its style and its window.
HFONT NSMLabelFont(const NSMControl* control);
void NSMSetLabelColour(HDC dc, const NSMControl* control);
// The label in a device rectangle of the window's paint DC.
void NSMDrawLabel(NSMControl* control, const RECT* rect);
// A Fader, HFader or Knob with a value in 0..1: its value text.
void NSMFormatValueText(NSMControl* control);
