/*
 * Works out the screen area for mixer windows and tests or corrects a window rectangle against it.
 * The test and the correction share the same reduced area and the same overlap, so a rectangle is
 * judged by equal limits in both.
 */
#include "mixer/MixerWorkArea.h"

#include "platform/gdi/Rect.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

#include <algorithm>

namespace {

constexpr int kKeptInside = 10; // units of the window that must stay on screen
constexpr int kEdgeMargin = 15;

RECT VisibleArea()
{
    RECT area;
    GetMixerWorkArea(&area);
    if (area.right - kEdgeMargin > area.left)
        area.right -= kEdgeMargin;
    if (area.bottom - kEdgeMargin > area.top)
        area.bottom -= kEdgeMargin;
    return area;
}

RECT Overlap(const RECT& rect)
{
    // Without a common area the result is inverted, with right below left or bottom below top, so
    // callers must compare its edges before using it.
    const RECT area = VisibleArea();
    return RECT{std::max(rect.left, area.left), std::max(rect.top, area.top), std::min(rect.right, area.right),
                std::min(rect.bottom, area.bottom)};
}

} // namespace

void GetMixerWorkArea(RECT* area)
{
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const RECT primary{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (width <= 0 || height <= 0) {
        *area = primary;
    } else {
        const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
        const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        *area = RECT{x, y, x + width, y + height};
    }
    RECT work{};
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0))
        return;
    if (area->right == primary.right)
        area->right = work.right;
    // On a 1920 x 1080 screen with a 40 pixel taskbar at the bottom, bottom becomes 1040, and
    // VisibleArea then takes it to 1025.
    if (area->bottom == primary.bottom)
        area->bottom = work.bottom;
}

bool IsMixerRectVisible(const RECT& rect)
{
    const RECT overlap = Overlap(rect);
    return overlap.bottom - overlap.top >= kKeptInside && overlap.right - overlap.left >= kKeptInside;
}

RECT KeepMixerRectOnScreen(const RECT& rect)
{
    const RECT area = VisibleArea();
    const RECT overlap = Overlap(rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const bool overlaps = overlap.right > overlap.left && overlap.bottom > overlap.top;
    POINT to{rect.left, rect.top};
    if (!overlaps) {
        to.y = 0;
        // On such a screen a window at 100, 1030 goes to 100, 0: it lies below 1025, but its left
        // edge is within the width, so x is kept.
        const bool edgeWithin = (rect.left > area.left && rect.left < area.right) ||
                                (rect.right > area.left && rect.right < area.right);
        if (!edgeWithin)
            to.x = 0;
    } else if (overlap.bottom - overlap.top < kKeptInside) {
        // One coordinate changes here. When height and width are both short, y comes first and x
        // is left for the next call.
        to.y = 0;
    } else if (overlap.right - overlap.left < kKeptInside) {
        to.x = 0;
    }
    return RECT{to.x, to.y, to.x + width, to.y + height};
}
