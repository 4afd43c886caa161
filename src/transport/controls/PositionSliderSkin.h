// The skin of a dialog's position slider, read from its section of the
// dialog's layout: the picture it is cut from and where the background,
// the thumb and the background's fixed margins lie in it.
#pragma once

#include "pictures/DIB.h"
#include "platform/win32/Geometry.h"

#include <memory>
#include <string>

constexpr RECT kDefaultPositionSliderThumb{50, 205, 80, 225};
constexpr RECT kDefaultPositionSliderMargins{3, 0, 10, 0};

struct PositionSliderSkin {
    std::unique_ptr<CDIB> picture; // null when the section names none or it does not load
    RECT placement{};
    RECT thumb = kDefaultPositionSliderThumb;
    RECT margins = kDefaultPositionSliderMargins;
};

// The section's "picture" (looked for in the layout's folder) and its
// rectangles "faderPlacement", "faderThumb" and "faderBackgroundMargins"
// ("left, top, right, bottom"); a missing or unreadable one keeps its default.
PositionSliderSkin ReadPositionSliderSkin(const std::string& layoutFolder, const std::string& layoutFile,
                                          const char* section, const RECT& defaultPlacement);
