// The parts of a scroll bar - arrows at both ends, the thumb sized by the
// page between them - for the scroll bar control and the bars windows get
// from WS_VSCROLL and WS_HSCROLL in their frame.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <utility>

namespace tev::user {

// Held on an arrow or a page, a bar repeats after the delay at the rate.
constexpr UINT kScrollRepeatDelay = 400;
constexpr UINT kScrollRepeatRate = 50;

struct ScrollBarLayout {
    static constexpr int kNoPart = -1;
    static constexpr int kThumb = SB_THUMBTRACK;

    bool vertical = true;
    RECT rect{}; // where the bar lies, in the coordinates points are given in
    SCROLLINFO info{};
    bool disabled = false; // both arrows disabled (EnableScrollBar)

    int Length() const { return vertical ? rect.bottom - rect.top : rect.right - rect.left; }
    int Arrow() const { return std::min(vertical ? rect.right - rect.left : rect.bottom - rect.top, Length() / 2); }
    // How far along the bar a point is.
    int Along(POINT p) const { return vertical ? p.y - rect.top : p.x - rect.left; }
    // The thumb's start (along the bar) and size for a position.
    std::pair<int, int> Thumb(int pos) const;
    // The position for a thumb start.
    int PosFromOffset(int offset) const;
    // SB_LINEUP, SB_PAGEUP, kThumb, SB_PAGEDOWN, SB_LINEDOWN, or kNoPart.
    int PartAt(POINT p) const;
    // Arrows (the pressed part sunken) and, when enabled, the thumb at
    // `trackPos` while it is dragged.
    void Draw(HDC dc, bool enabled, int pressed, int trackPos) const;
};

} // namespace tev::user
