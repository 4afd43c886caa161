// Where the video monitor's transport band and its controls go: the band
// spans the bottom of the monitor at the skin's height, centred on the
// bottom margin; the controls keep the skin's width centred on the band,
// or shrink into the picture's margins when the monitor is narrower. A
// fixed skin puts the controls at the skin's size, centred and deflated,
// or at one fixed rectangle.
#pragma once

#include "platform/win32/Geometry.h"

#include <string>

struct TransportBandSkin {
    RECT fixed{0, 0, 0, 0};   // "trako_fixed": the answer whatever the size, when not empty
    RECT skin{0, 0, 0, 0};    // "trako_rect", or "trako_rect_extended" in the alternative layout
    RECT deflate{0, 0, 0, 0}; // "trako_rect_deflate": insets left, top, right, bottom
    bool rectFixed = false;   // "trako_rect_fixed"
};

struct TransportBandRects {
    RECT controls; // what the controls are scaled into
    RECT band;     // the band they are aligned in
};

// client: the monitor's client rectangle; bandHeight its bottom margin.
TransportBandRects ComputeTransportBandRects(const TransportBandSkin& skin, const RECT& client, int bandHeight,
                                             int leftMargin, int rightMargin);

// Four insets "left,top,right,bottom"; missing ones are 0.
RECT ParseTransportSkinInsets(const std::string& text);
