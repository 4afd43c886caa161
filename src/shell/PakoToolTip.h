// The program's rich tooltip: the program's font, the program-wide tooltip
// switch, colours of the selected skin, and the program's message number
// for a link click.
#pragma once

#include "gui/composite/ToolTip.h"

// Posted to the tooltip's owner when a link is clicked (lParam: the click's id).
constexpr UINT WM_TOOLTIP_LINK = 0x04A0;
// Bit of the settings' Flags2 ([Factors]) that switches the program's tooltips on.
constexpr int32_t kTooltipsOnFlag = 0x8;

class CZQPako_ToolTip : public CZQ_ToolTip {
public:
    // The tooltip's font: the program's default face in its quality,
    // height 14, medium weight.
    CZQPako_ToolTip();

    // With a skin selected (number n above 0) the key "<key>_SKINnn" is
    // read first; the plain key only when that one is missing.
    bool ReadColor(const char* file, const char* section, const char* key, COLORREF* colour) override;
    // With the program's tooltips switched off the tip hides and may not show.
    bool CanShow(bool checkOwner) override;
    // The shared link pictures of the selected skin, where it has its own.
    std::string AdjustBitmapPath(const std::string& path) override;
    // A pale blue while no tool is current.
    void GetFallbackColors(COLORREF* first, COLORREF* second) override;
    UINT MapNotifyMessage(UINT message) override;
};
