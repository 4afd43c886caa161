/*
 * Works out where one window should sit relative to another and moves it there. ComputePlacement
 * does pure arithmetic on rectangles: percentages first, then edge anchors, then centring. The two
 * PlaceWindow functions share one path and differ in whether the reference is the whole window or
 * its client area. AlignWindowToWindow is simpler and matches chosen edges directly. Both ways
 * calculate in screen coordinates, so the conversion for the parent has to stay the last step
 * before SetWindowPos.
 */
#include "gui/core/WindowPlacement.h"

#include "gui/core/SafeWindow.h"

namespace {

// The order matches the edge arrays of anchors and offsets, and puts opposite edges two apart,
// which MoveEdge relies on: (Left + 2) % 4 is Right and (Bottom + 2) % 4 is Top.
enum Edge { Left, Top, Right, Bottom };

LONG& EdgeOf(RECT& r, int edge)
{
    switch (edge) {
    case Left: return r.left;
    case Top: return r.top;
    case Right: return r.right;
    default: return r.bottom;
    }
}

// Callers pass one of the four side anchors; any other value would read the bottom edge.
LONG ReferenceEdge(const RECT& ref, DWORD anchor)
{
    switch (anchor) {
    case ZQGUI_LEFT: return ref.left;
    case ZQGUI_RIGHT: return ref.right;
    case ZQGUI_TOP: return ref.top;
    default: return ref.bottom;
    }
}

// Sets one edge; unless stretching, the opposite edge moves along.
void MoveEdge(RECT& r, int edge, LONG value, bool stretch)
{
    // Taken before the edge changes. With left 10 and right 110, moving left to 30 gives 20, so
    // right becomes 130 and the width stays 100.
    LONG delta = value - EdgeOf(r, edge);
    if (!stretch)
        EdgeOf(r, (edge + 2) % 4) += delta;
    EdgeOf(r, edge) = value;
}

// The percentage rules along one axis (low and high edge); true when one applied.
bool PercentAxis(RECT& r, LONG origin, int extent, const tagsZQAnchors& a, const tagsZQOffsets& o, DWORD flags, int low,
                 int high, DWORD percent, DWORD size)
{
    const bool lowPct = a.edge[low] == percent;
    const bool highPct = a.edge[high] == percent;
    // Both edges in percent set position and size together: with origin 100, extent 400 and
    // offsets 25 and 75 the edges land at 200 and 400.
    if (lowPct && highPct && (flags & size)) {
        EdgeOf(r, low) = origin + PercentOf(o.edge[low], extent);
        EdgeOf(r, high) = origin + PercentOf(o.edge[high], extent);
        return true;
    }
    // An exact match: one more flag, such as a redraw or the other axis's size, sends a lone
    // percentage to the plain moves below.
    if (flags == size) {
        // A size in percent, kept at the edge that is not anchored.
        if (lowPct && a.edge[high] == ZQGUI_NONE) {
            EdgeOf(r, low) = EdgeOf(r, high) - PercentOf(o.edge[low], extent);
            return true;
        }
        if (highPct && a.edge[low] == ZQGUI_NONE) {
            EdgeOf(r, high) = EdgeOf(r, low) + PercentOf(o.edge[high], extent);
            return true;
        }
    }
    // Also reached with both edges in percent but no size flag; the low edge then wins and the
    // size is kept.
    if (lowPct) {
        MoveEdge(r, low, origin + PercentOf(o.edge[low], extent), false);
        return true;
    }
    if (highPct) {
        MoveEdge(r, high, origin + PercentOf(o.edge[high], extent), false);
        return true;
    }
    return false;
}

void Place(CWnd* window, CWnd* reference, const tagsZQAnchors& anchors, DWORD flags, const tagsZQOffsets& offsets,
           UINT extraFlags, const POINT* centerOffset, bool inClient)
{
    if (!SafeWindowExists(window) || !SafeWindowExists(reference))
        return;
    RECT rect{};
    window->GetWindowRect(&rect);
    // Kept for the redraw, as the place the window leaves must be repainted too.
    RECT old = rect;
    RECT ref{};
    if (inClient) {
        reference->GetClientRect(&ref);
        reference->ClientToScreen(&ref);
    } else {
        reference->GetWindowRect(&ref);
    }
    ComputePlacement(&rect, ref, anchors, flags, offsets, centerOffset);

    bool sizes = (flags & (ZQGUI_SIZEX | ZQGUI_SIZEY)) || anchors.edge[Left] == ZQGUI_PERCENT_WIDTH ||
                 anchors.edge[Right] == ZQGUI_PERCENT_WIDTH || anchors.edge[Top] == ZQGUI_PERCENT_HEIGHT ||
                 anchors.edge[Bottom] == ZQGUI_PERCENT_HEIGHT;
    UINT swp = SWP_NOZORDER | SWP_NOACTIVATE | (sizes ? 0 : SWP_NOSIZE) | extraFlags;
    SafeScreenToParentClient(window, &rect);
    window->SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, swp);

    if (flags & ZQGUI_REDRAW) {
        HWND target = inClient ? reference->m_hWnd : ::GetParent(window->m_hWnd);
        if (target) {
            ::MapWindowPoints(nullptr, target, reinterpret_cast<POINT*>(&old), 2);
            ::InvalidateRect(target, &old, TRUE);
        }
        window->Invalidate(TRUE);
    }
}

} // namespace

int PercentOf(int percentage, int extent)
{
    // 0.01f is slightly below 0.01, so exact halves fall short: 50 percent of 101 gives about
    // 50.499999 and rounds to 50, not 51.
    long double v = static_cast<long double>(percentage) * static_cast<long double>(0.01f) *
                    static_cast<long double>(extent);
    return v >= 0 ? static_cast<int>(v + 0.5L) : static_cast<int>(v - 0.5L);
}

void ComputePlacement(RECT* rect, const RECT& ref, const tagsZQAnchors& a, DWORD flags, const tagsZQOffsets& o,
                      const POINT* centerOffset)
{
    if (!rect)
        return;
    RECT& r = *rect;
    const int w = ref.right - ref.left;
    const int h = ref.bottom - ref.top;

    // Percentages, horizontally then vertically.
    bool percentApplied = PercentAxis(r, ref.left, w, a, o, flags, Left, Right, ZQGUI_PERCENT_WIDTH, ZQGUI_SIZEX);
    // The call stands left of the || so that the vertical axis is worked out even when the
    // horizontal one applied.
    percentApplied = PercentAxis(r, ref.top, h, a, o, flags, Top, Bottom, ZQGUI_PERCENT_HEIGHT, ZQGUI_SIZEY) ||
                     percentApplied;

    // Edge anchors, only without percentages.
    if (!percentApplied) {
        for (int edge : {Left, Top, Right, Bottom}) {
            DWORD anchor = a.edge[edge];
            if (anchor != ZQGUI_LEFT && anchor != ZQGUI_RIGHT && anchor != ZQGUI_TOP && anchor != ZQGUI_BOTTOM)
                continue;
            bool horizontalAnchor = anchor == ZQGUI_LEFT || anchor == ZQGUI_RIGHT;
            bool stretch = (flags & (horizontalAnchor ? ZQGUI_SIZEX : ZQGUI_SIZEY)) != 0;
            // Offsets are subtracted on all four edges: a right anchor at 500 with offset 10 gives
            // 490, and a left anchor needs a negative offset to move inward. Without stretching, a
            // later edge moves the whole rectangle again and overrides an earlier one.
            MoveEdge(r, edge, ReferenceEdge(ref, anchor) - o.edge[edge], stretch);
        }
    }

    // Centring.
    if (flags & (ZQGUI_CENTERX | ZQGUI_CENTERY)) {
        int dx = (ref.left + ref.right) / 2 - (r.left + r.right) / 2;
        int dy = (ref.top + ref.bottom) / 2 - (r.top + r.bottom) / 2;
        if (centerOffset) {
            dx += centerOffset->x;
            dy += centerOffset->y;
        }
        ::OffsetRect(&r, (flags & ZQGUI_CENTERX) ? dx : 0, (flags & ZQGUI_CENTERY) ? dy : 0);
    }
}

void PlaceWindowInWindow(CWnd* window, CWnd* reference, const tagsZQAnchors& anchors, DWORD flags,
                         const tagsZQOffsets& offsets, UINT extraFlags, const POINT* centerOffset)
{
    Place(window, reference, anchors, flags, offsets, extraFlags, centerOffset, false);
}

void PlaceWindowInClient(CWnd* window, CWnd* reference, const tagsZQAnchors& anchors, DWORD flags,
                         const tagsZQOffsets& offsets, UINT extraFlags, const POINT* centerOffset)
{
    Place(window, reference, anchors, flags, offsets, extraFlags, centerOffset, true);
}

void AlignWindowToWindow(CWnd* window, CWnd* reference, DWORD refEdges, DWORD winEdges, bool stretch, const POINT* gap,
                         UINT extraFlags)
{
    if (!SafeWindowExists(window) || !SafeWindowExists(reference))
        return;
    RECT r{}, ref{};
    window->GetWindowRect(&r);
    reference->GetWindowRect(&ref);
    const int dx = gap ? gap->x : 0;
    const int dy = gap ? gap->y : 0;
    // Gaps are added at the window's left and top and subtracted at its right and bottom, so they
    // push it away from a facing edge: its right edge set to a reference left of 200 with gap 4
    // lands at 196. When both reference bits of an axis are set, the second move wins.
    if (winEdges & 0x1) {
        if (refEdges & 0x1)
            MoveEdge(r, Left, ref.left + dx, stretch);
        if (refEdges & 0x2)
            MoveEdge(r, Left, ref.right + dx, stretch);
    }
    if (winEdges & 0x2) {
        if (refEdges & 0x1)
            MoveEdge(r, Right, ref.left - dx, stretch);
        if (refEdges & 0x2)
            MoveEdge(r, Right, ref.right - dx, stretch);
    }
    if (winEdges & 0x4) {
        if (refEdges & 0x4)
            MoveEdge(r, Top, ref.top + dy, stretch);
        if (refEdges & 0x8)
            MoveEdge(r, Top, ref.bottom + dy, stretch);
    }
    if (winEdges & 0x8) {
        if (refEdges & 0x4)
            MoveEdge(r, Bottom, ref.top - dy, stretch);
        if (refEdges & 0x8)
            MoveEdge(r, Bottom, ref.bottom - dy, stretch);
    }
    SafeScreenToParentClient(window, &r);
    window->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE | extraFlags | (stretch ? 0 : SWP_NOSIZE));
    // Redraw travels as an extra bit in either edge mask, choosing separately which of the two
    // windows is repainted.
    if (winEdges & ZQGUI_REDRAW)
        window->Invalidate(TRUE);
    if (refEdges & ZQGUI_REDRAW)
        reference->Invalidate(TRUE);
}
