/*
 * Computes the box's size from the incoming control sizes, then moves the parts into it. The
 * rectangles are both input and output: all measuring comes before any rectangle but the icon's is
 * changed, and the later steps build on each other, from the background to the button bar, the
 * panel, the title row, the body and the buttons. Parts switched off in the style add nothing to
 * the size.
 */
#include "shell/RequesterLayout.h"

#include "shell/RequesterStyle.h"

#include <algorithm>

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

void MoveTo(RECT& r, int x, int y)
{
    // Both sizes are read first, because the assignment replaces the edges they come from.
    const int w = Width(r), h = Height(r);
    r = {x, y, x + w, y + h};
}

void MoveBy(RECT& r, int dx, int dy)
{
    r.left += dx, r.right += dx;
    r.top += dy, r.bottom += dy;
}

// Moves the rectangle sideways so that its right edge is at x.
void RightEdgeAt(RECT& r, int x) { MoveBy(r, x - r.right, 0); }

} // namespace

SIZE LayoutRequester(RequesterRects& r, const RequesterOffsets& o, const RequesterParts& parts)
{
    const bool withIcon = parts.style & ReqStyle::Icon;
    const bool withText = parts.style & ReqStyle::Message;
    const bool withCheck = parts.style & ReqStyle::Check;
    const int iw = parts.icon.cx, ih = parts.icon.cy;
    bool shown[5];
    for (int n = 1; n <= 4; ++n)
        shown[n - 1] = (parts.style & ReqStyle::ShowButton(n)) != 0;
    shown[4] = (parts.style & ReqStyle::Help) != 0;

    r.icon.right = r.icon.left + iw;
    r.icon.bottom = r.icon.top + ih;

    // Width: the widest of the message row, the check row and the button row.
    int width = 0;
    // With the default offsets, a 32-pixel icon and a 300-pixel message need 20 + 32 + 300 + 12 =
    // 364.
    int row = 2 * o.border + (withIcon ? iw : 0) + (withText ? Width(r.message) : 0) +
              (withIcon && withText ? o.margin : 0);
    // title.right is still the incoming edge here; it is reassigned further down.
    row = std::max<int>(row, r.title.right + Width(r.closeButton));
    if (row > 0)
        width = row;
    row = 2 * o.border + (withIcon ? iw : 0) + (withCheck ? Width(r.check) : 0) +
          (withIcon && withCheck ? o.margin : 0);
    width = std::max(width, row);
    row = 2 * o.subline;
    int buttonsShown = 0;
    for (int i = 0; i < 5; ++i) {
        if (!shown[i])
            continue;
        // The gap comes before every shown button except the first: three of 80 pixels need 10 +
        // 240 + 2 * 3 = 256.
        row += Width(r.buttons[i]) + (buttonsShown++ ? o.button : 0);
    }
    width = std::max(width, row);

    // Height: the taller of the icon column and the text column.
    int height = 0;
    int column = r.separator.bottom + o.border + (withIcon ? ih + o.margin : 0) + Height(r.buttonBar);
    if (column > 0)
        height = column;
    column = r.separator.bottom + o.border + (withText ? Height(r.message) + o.margin : 0) +
             (withCheck ? Height(r.check) + o.margin : 0) + Height(r.buttonBar);
    height = std::max(height, column);

    r.background = {r.background.left, r.background.top, r.background.left + width, r.background.top + height};

    // The button bar spans the box at its bottom; the buttons follow it.
    const int barHeight = Height(r.buttonBar);
    // Taken before the bar is overwritten, so the buttons move as far as its bottom edge does.
    const int dy = (r.background.bottom - o.inset) - r.buttonBar.bottom;
    r.buttonBar = {r.background.left + o.inset, r.background.bottom - o.inset - barHeight, r.background.right - o.inset,
                   r.background.bottom - o.inset};
    for (RECT& button : r.buttons)
        MoveBy(button, 0, dy);

    r.panel = {r.background.left + o.inset, r.background.top + o.inset, r.buttonBar.right, r.buttonBar.top};
    RightEdgeAt(r.closeButton, r.panel.right - o.title);
    r.title.left = r.separator.left = r.panel.left + o.title;
    r.title.right = r.closeButton.left - o.title;
    r.separator.right = r.panel.right - o.title;

    // The layout leaves separator.bottom alone, so the body starts at the height used for
    // measuring.
    int x = o.border, y = r.separator.bottom + o.border;
    if (withIcon) {
        MoveTo(r.icon, x, y);
        x += iw + o.margin;
    }
    if (withText) {
        MoveTo(r.message, x, y);
        y += Height(r.message) + o.margin;
    }
    if (withCheck)
        MoveTo(r.check, x, y);

    // Buttons right to left from the help button; button 1 closes the row.
    int right = width - o.subline;
    // Hidden buttons leave no gap. With width 364 and 80-pixel buttons, the help button spans 279
    // to 359 and the next one ends at 276.
    for (int i : {4, 3, 2, 1}) {
        if (!shown[i])
            continue;
        RightEdgeAt(r.buttons[i], right);
        right = r.buttons[i].left - o.button;
    }
    if (shown[0])
        RightEdgeAt(r.buttons[0], right);
    return {width, height};
}
