// Layout, scrolling and painting of the tree-list control.
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListHeader.h"
#include "gui/controls/RectSize.h"
#include "gui/controls/Fader.h"
#include "gui/controls/ScrollBar.h"
#include "gui/core/DCLayer.h"
#include "gui/core/DIB.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Size of the stack buffer DrawColumnTexts lends to the text callback for one column; the callback
// is handed the same number as its limit, so the two stay in step.
constexpr int kColumnTextSize = 1024;
constexpr UINT kLabelFormat = 0x8811; // centred, word breaks, end ellipsis
// Pixels between image and label in DrawRow under TLS_LARGE_ROWS; without that style the gap is 1.
constexpr int kLargeRowsImageGap = 5;
// Under TLS_LARGE_ROWS, DrawCell moves the image down by this much, and the label moves with it
// because its top is derived from the image.
constexpr int kLargeRowsLabelDrop = 10;

// The next item of the row layout: pre-order, into expanded items, passing
// over hidden items together with their children.
HTLITEM NextLaidOut(HTLITEM item, HTLITEM root)
{
    // An expanded item whose children are all hidden falls out of this loop and goes on to the
    // sibling search below, just like a collapsed one.
    if ((item->state & TLIS_EXPANDED) && item->FirstChild()) {
        for (HTLITEM child = item->FirstChild(); child; child = child->NextSibling())
            if (child->state & TLIS_SHOWN)
                return child;
    }
    // Climbing stops at `root` before its siblings are looked at, so a walk started below some
    // item stays inside that item's subtree and ends with null.
    for (HTLITEM up = item; up && up != root; up = up->parent) {
        for (HTLITEM next = up->NextSibling(); next; next = next->NextSibling())
            if (next->state & TLIS_SHOWN)
                return next;
    }
    return nullptr;
}

// Starts a walk that NextLaidOut continues with the same root. The root's own expanded state is
// not looked at, so CountRows can count below a collapsed item too.
HTLITEM FirstLaidOut(HTLITEM root)
{
    for (HTLITEM item = root->FirstChild(); item; item = item->NextSibling())
        if (item->state & TLIS_SHOWN)
            return item;
    return nullptr;
}

// Cuts a label into the lines that fit `width` (breaking at spaces) and at
// most `height` pixels; a cut is marked with "..".
std::vector<std::string> WrapLabel(CDC* dc, const char* text, int width, int height, bool selected)
{
    // Measures with the font currently selected into the device context, so the caller has to
    // select the label font before wrapping.
    auto fits = [&](const std::string& s) {
        return dc->GetTextExtent(s.c_str(), static_cast<int>(s.size())).cx <= width;
    };
    std::vector<std::string> lines;
    std::string all(text);
    size_t start = 0;
    // The bound is inclusive so that a text ending in a newline is still a valid start; the
    // remainder is then empty. Empty lines add nothing to the result, which means blank lines in a
    // label vanish.
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!line.empty()) {
            size_t cut = line.size();
            // Moves the cut back one space at a time until the piece fits. With room for five
            // equally wide characters, "ab cd ef" is tried at 8, then cut at the space at 5,
            // giving "ab cd". When no earlier space is left the loop stops with a piece that is
            // still too wide.
            while (cut > 0 && !fits(line.substr(0, cut))) {
                const size_t space = line.rfind(' ', cut - 1);
                if (space == std::string::npos || space == 0)
                    break;
                cut = space;
            }
            std::string piece = line.substr(0, cut);
            if (!fits(piece)) { // one word too wide
                // A selected label is split without dots and keeps at least one character per
                // piece. An unselected one makes room for "..", so with five equal characters of
                // room "abcdefgh" becomes "abc.." followed by "defgh".
                if (selected) {
                    while (piece.size() > 1 && !fits(piece))
                        piece.pop_back();
                } else {
                    while (piece.size() > 0 && !fits(piece + ".."))
                        piece.pop_back();
                    piece += "..";
                }
                // The two dots are not part of the source text and must not count as consumed. If
                // nothing but the dots fitted, one character is consumed anyway; otherwise `line`
                // would not shrink and the loop would not end.
                cut = std::min(line.size(), selected ? piece.size() : piece.size() - 2);
                if (cut == 0)
                    cut = 1;
            }
            lines.push_back(piece);
            line = line.substr(cut);
            while (!line.empty() && line[0] == ' ')
                line.erase(0, 1);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const int lineHeight = std::max<int>(1, tm.tmHeight);
    // Whole lines that fit, at least one even when the height is smaller than a line, so a
    // non-empty label keeps some text.
    const size_t room = static_cast<size_t>(std::max(1, height / lineHeight));
    // Removes lines just before the last, so the beginning and the end of the label survive. With
    // room for two, A B C D becomes A, "B..", "..D" and then "A..", "..D": the marked line is
    // itself removed in the next round and the mark moves up.
    while (lines.size() > room && lines.size() > 2) {
        lines.erase(lines.end() - 2);
        lines[lines.size() - 2] += "..";
        if (lines.back().rfind("..", 0) != 0)
            lines.back() = ".." + lines.back();
    }
    // The loop above stops at two lines, so room for a single line is handled here: the tail goes
    // and the first line carries the mark.
    if (lines.size() > room && lines.size() == 2) {
        lines.pop_back();
        lines[0] += "..";
    }
    return lines;
}

} // namespace

// ---- metrics -----------------------------------------------------------------------------------

int CZQTreeListCtrl::FontRowHeight()
{
    // A stored height of -1 means the height follows the font. LOGFONT heights are often negative,
    // hence the absolute value: -13 gives 16. Without a font the result is 3.
    int height = m_rowHeight;
    if (height == -1) {
        LOGFONT lf{};
        if (m_font)
            m_font->GetLogFont(&lf);
        height = std::abs(lf.lfHeight) + 3;
    }
    // Large rows are at least as tall as a cell, whatever the font or the stored height says.
    if (m_style & TLS_LARGE_ROWS)
        height = std::max<int>(height, m_cell.cy);
    return height;
}

// Height of one item, or of a default row when `item` is null. Owner measuring takes precedence
// over the view mode; the layout and the scrolling steps get their heights from here.
int CZQTreeListCtrl::RowHeight(HTLITEM item)
{
    if (m_style & TLS_OWNER_MEASURE) {
        if (!item)
            return m_rowHeight;
        // The owner is asked once and the answer is kept in the item until ResetItemHeights sets
        // it back to -1.
        if (item->measuredHeight != -1)
            return item->measuredHeight;
        TLCMeasureInfo info;
        info.item = item;
        // A nonzero result means the owner gave no size. The default is returned without being
        // stored, so the next call asks again.
        if (Notify(TLN_MEASURE_ITEM, reinterpret_cast<LPARAM>(&info)) != 0)
            return m_rowHeight;
        item->measuredWidth = info.width;
        item->measuredHeight = info.height;
        return info.height;
    }
    switch (m_viewMode) {
    case TLVM_ROWS: return FontRowHeight();
    case TLVM_ICONS: return m_cell.cy;
    // In the mixed view an item with children is a group row of font height, while one without
    // children takes the height of a cell.
    case TLVM_MIXED: return !item || item->children.count > 0 ? FontRowHeight() : m_cell.cy;
    default: return m_rowHeight;
    }
}

// Counts the ancestors below the root: a top-level item has depth 0, its child 1. The root is
// recognised by having no parent and is not counted.
int CZQTreeListCtrl::Depth(HTLITEM item) const
{
    int depth = 0;
    for (HTLITEM p = item->parent; p && p->parent; p = p->parent)
        ++depth;
    return depth;
}

// The style alone is not enough: an item carrying neither the checked nor the unchecked bit has no
// box, and its label moves left by the box's width. ItemWidth and DrawRow both ask here so that
// they agree.
bool CZQTreeListCtrl::ShowsCheckBox(HTLITEM item) const
{
    return (m_style & TLS_CHECKBOXES) && (item->state & (TLIS_CHECKED | TLIS_UNCHECKED));
}

// With children on demand the item may still be empty, so the owner decides whether a button is
// drawn; this sends a notification for each row painted with buttons.
bool CZQTreeListCtrl::HasButton(HTLITEM item)
{
    if (m_style & TLS_CHILDREN_ON_DEMAND)
        return Notify(TLN_QUERY_HAS_CHILDREN, reinterpret_cast<LPARAM>(item)) != 0;
    return item->children.count > 0;
}

// Returns the width from the item's indented left edge, stretched so that the row reaches at least
// the right edge of the item area. With an area of 200, an indent of 20 and depth 2, a natural
// width of 150 gives 160: the row runs from 40 to 200.
int CZQTreeListCtrl::ItemWidth(HTLITEM item, int depth)
{
    int width = 0;
    if (m_style & TLS_HEADER) {
        width = m_header ? m_header->GetTotalWidth() : 0;
    } else if (item->measuredWidth != -1) {
        width = item->measuredWidth;
    } else {
        // The text is measured outside painting, so a temporary device context is used. The old
        // font goes back in before that context is destroyed.
        CClientDC dc(this);
        CFont* old = dc.SelectObject(m_font.get());
        // The indent is included here because the return statement subtracts it again; `width` is
        // measured from the left edge of the content in all three branches.
        width = dc.GetTextExtent(item->text, static_cast<int>(std::strlen(item->text))).cx + m_indent * depth + 5;
        dc.SelectObject(old);
        if (m_style & (TLS_BUTTONS | TLS_TREE_LINES))
            width += m_buttonWidth;
        if (ShowsCheckBox(item))
            width += m_buttonWidth;
        // The same image conditions as in DrawRow: the normal list for unselected items, the
        // selected list for selected ones. If the two drift apart, rows get the wrong scroll
        // width.
        const bool selected = (item->state & TLIS_SELECTED) != 0;
        if ((!selected && item->image >= 0 && m_normalImages) ||
            (selected && item->selectedImage >= 0 && m_selectedImages))
            width += m_smallImage.cx + 1;
    }
    return std::max<int>(width, Width(m_areas[kItems])) - m_indent * depth;
}

// Whole cells that fit across the item area, for example 3 cells of 64 in 250 pixels. Both the
// divisor and the result are kept at 1 or more, so an unset cell size does not divide by zero.
int CZQTreeListCtrl::ItemsPerRow() const
{
    return std::max<int>(1, Width(m_areas[kItems]) / std::max<int>(1, m_cell.cx));
}

// ---- layout ------------------------------------------------------------------------------------

void CZQTreeListCtrl::MakeLayoutValid()
{
    // Entry point for code that needs current item rectangles. Setters merely clear the flag; the
    // work is done here on the first request and repeated calls cost nothing.
    if (m_layoutValid)
        return;
    // Set before the work because RowHeight may notify the owner in the middle of the walk: a
    // handler that asks for the layout then returns at once instead of starting a second one.
    m_layoutValid = true;
    m_drawnItemsKnown = false;
    switch (m_viewMode) {
    case TLVM_ROWS: LayoutRows(); break;
    case TLVM_ICONS: {
        RECT bounds{};
        // The icon view lays out the top level alone; deeper items get no cell and keep whatever
        // rectangle they had.
        LayoutCells(m_tree.Root()->FirstChild(), 0, true, &bounds);
        m_iconBounds = bounds;
        m_content = SIZE{bounds.right, bounds.bottom};
        break;
    }
    case TLVM_MIXED: LayoutMixed(); break;
    default: m_content = SIZE{0, 0}; break;
    }
    // A new content size changes the bar ranges and may leave the old position past the end. Both
    // axes are therefore set again without animation, starting from the target, so a scroll under
    // way ends at its goal at once.
    m_barsValid = false;
    SetPosition(true, m_target.x, false);
    SetPosition(false, m_target.y, false);
}

// Stacks the laid-out items from the top in content coordinates, which do not depend on scrolling;
// ClientRectOf converts them for drawing. Items that are hidden or below a collapsed parent are
// not visited, so their rectangles are stale.
void CZQTreeListCtrl::LayoutRows()
{
    int y = 0, right = 0;
    for (HTLITEM item = FirstLaidOut(m_tree.Root()); item; item = NextLaidOut(item, m_tree.Root())) {
        const int depth = Depth(item);
        const int left = m_indent * depth;
        const int h = RowHeight(item);
        item->rect = RECT{left, y, left + ItemWidth(item, depth), y + h};
        right = std::max<int>(right, item->rect.right);
        y += h;
    }
    m_content = SIZE{right, y};
}

// Lays out siblings from `first` as cells from (0, top); with allTopLevel
// every sibling takes a cell, shown or not.
void CZQTreeListCtrl::LayoutCells(HTLITEM first, int top, bool allTopLevel, RECT* bounds)
{
    (void)allTopLevel;
    *bounds = RECT{0, top, 0, top};
    // An unknown flow reports an error and leaves the bounds empty at `top`, so a caller that
    // continues from bounds.bottom adds no height.
    if (m_flow != TLFLOW_ROWS && m_flow != TLFLOW_COLUMNS) {
        m_tree.Errors().Push(E_INVALIDARG);
        return;
    }
    const int areaW = Width(m_areas[kItems]), areaH = Height(m_areas[kItems]);
    int x = 0, y = top;
    for (HTLITEM item = first; item; item = item->NextSibling()) {
        // Starts a new row when the next cell would cross the right edge. Cells of 80 in an area
        // of 200 sit at 0 and 80; the third would end at 240 and wraps. Requiring x > 0 gives a
        // cell wider than the area a row of its own instead of wrapping before it.
        if (m_flow == TLFLOW_ROWS && x > 0 && x + m_cell.cx > areaW) {
            x = 0;
            y += m_cell.cy;
        } else if (m_flow == TLFLOW_COLUMNS && y > top && y + m_cell.cy > top + areaH) {
            // The column flow fills one area height downwards and then moves right. The test on y
            // > top has the same purpose as x > 0 above: a cell taller than the area still gets
            // placed.
            y = top;
            x += m_cell.cx;
        }
        item->rect = RECT{x, y, x + m_cell.cx, y + m_cell.cy};
        // UnionRect ignores empty rectangles, so the empty starting bounds do not distort the
        // result; with no siblings they remain as they were.
        UnionRect(bounds, bounds, &item->rect);
        if (m_flow == TLFLOW_ROWS)
            x += m_cell.cx;
        else
            y += m_cell.cy;
    }
}

// Top-level items are full-width rows, and the children of an expanded one follow as a block of
// cells before the next row. Deeper levels are not laid out.
void CZQTreeListCtrl::LayoutMixed()
{
    int y = 0, right = 0;
    const int headerWidth = (m_style & TLS_HEADER) && m_header ? m_header->GetTotalWidth() : 0;
    for (HTLITEM item = m_tree.Root()->FirstChild(); item; item = item->NextSibling()) {
        const int h = RowHeight(item);
        item->rect = RECT{0, y, std::max({Width(m_areas[kItems]), headerWidth}), y + h};
        right = std::max<int>(right, item->rect.right);
        y += h;
        if ((item->state & TLIS_EXPANDED) && item->FirstChild()) {
            RECT bounds{};
            LayoutCells(item->FirstChild(), y, true, &bounds);
            // The next row starts below the cell block; with an empty block the bounds end where
            // they began, and y is unchanged.
            y = bounds.bottom;
        }
    }
    m_content = SIZE{right, y};
}

// Number of rows that fit completely into the item area. The row and icon views divide by a
// uniform height; the mixed view has to walk because rows and cells differ in height.
int CZQTreeListCtrl::GetVisibleCount()
{
    const int areaH = Height(m_areas[kItems]);
    switch (m_viewMode) {
    case TLVM_ROWS: return areaH / std::max(1, RowHeight(nullptr));
    case TLVM_ICONS: return areaH / std::max<int>(1, m_cell.cy);
    case TLVM_MIXED: {
        MakeLayoutValid();
        HTLITEM top = GetFirstVisibleItem();
        int count = 0, used = 0, lastTop = -1;
        for (HTLITEM item = top; item && used < areaH;) {
            // Cells side by side share a top edge and count as one row. In an area of 100, rows of
            // 20, 50 and 50 add up to 20, 70 and 120, so two are counted.
            if (item->rect.top != lastTop) {
                lastTop = item->rect.top;
                used += Height(item->rect);
                if (used <= areaH)
                    ++count;
            }
            item = m_tree.GetNextVisibleItem(item);
        }
        return count;
    }
    default: return 0;
    }
}

// Counts the rows below `below` down to and including the one that holds `stop`. A null or
// TLI_ROOT start means the whole tree, and a `stop` that is not met, such as null, counts to the
// end.
int CZQTreeListCtrl::CountRows(HTLITEM below, HTLITEM stop)
{
    MakeLayoutValid();
    below = below && below != TLI_ROOT ? below : m_tree.Root();
    const bool descend = m_viewMode == TLVM_ROWS || m_viewMode == TLVM_MIXED;
    // The starting value differs from the top of a real row, so the first row is counted even when
    // it lies at 0.
    int rows = 0, lastTop = INT32_MIN;
    for (HTLITEM item = FirstLaidOut(below); item;) {
        if (item->rect.top != lastTop) {
            lastTop = item->rect.top;
            ++rows;
        }
        if (item == stop)
            break;
        // Rows and the mixed view descend into expanded items; the other modes lay out one level
        // and so move along shown siblings.
        item = descend ? NextLaidOut(item, below) : [&]() -> HTLITEM {
            for (HTLITEM n = item->NextSibling(); n; n = n->NextSibling())
                if (n->state & TLIS_SHOWN)
                    return n;
            return nullptr;
        }();
    }
    return rows;
}

void CZQTreeListCtrl::SetIndent(int pixels)
{
    m_indent = pixels;
    m_layoutValid = false;
    Redraw();
}

// Returns the height in effect before the change, which may have been derived from the font, not
// the stored value. Passing that result back later fixes the height in pixels; passing -1 ties it
// to the font again.
int CZQTreeListCtrl::SetItemHeight(short pixels)
{
    const int old = RowHeight(nullptr);
    m_rowHeight = pixels;
    m_layoutValid = false;
    Redraw();
    return old;
}

// Makes the owner be asked again for one item, or for the whole tree when `item` is not a real
// item. The layout is just marked invalid here; no redraw is requested.
void CZQTreeListCtrl::ResetItemHeights(HTLITEM item)
{
    if (IsRealItem(item)) {
        item->measuredHeight = -1;
    } else {
        for (HTLITEM i = m_tree.Root()->FirstChild(); i; i = m_tree.GetRelatedItem(i, TLRI_CHILD_OR_NEXT))
            i->measuredHeight = -1;
    }
    m_layoutValid = false;
}

SIZE CZQTreeListCtrl::SetItemSize(int width, int height)
{
    const SIZE old = m_cell;
    if (old.cx != width || old.cy != height) {
        m_cell = SIZE{width, height};
        m_layoutValid = false;
        // The owner hears of the new size before the redraw is requested, and just when the size
        // really changed.
        Notify(TLN_METRICS_CHANGED, 4);
        Redraw();
    }
    return old;
}

SIZE CZQTreeListCtrl::SetIconSize(int large, int width, int height)
{
    // A reference, so the comparison and the assignment below work on whichever of the two sizes
    // was chosen. The same flag selects the code sent to the owner.
    SIZE& size = large ? m_largeImage : m_smallImage;
    const SIZE old = size;
    if (old.cx != width || old.cy != height) {
        size = SIZE{width, height};
        m_layoutValid = false;
        Notify(TLN_METRICS_CHANGED, large ? 1 : 2);
        Redraw();
    }
    return old;
}

int CZQTreeListCtrl::SetFlow(int flow)
{
    const int old = m_flow;
    if (old != flow) {
        m_flow = flow;
        Notify(TLN_METRICS_CHANGED, 8);
    }
    // The layout is dropped even for an unchanged flow, so a repeated call forces a new layout
    // without notifying the owner.
    m_layoutValid = false;
    Redraw();
    return old;
}

int CZQTreeListCtrl::SetViewModeEx(int mode, int force)
{
    const int old = m_viewMode;
    m_viewMode = mode;
    m_tree.SetViewMode(mode);
    if (old != mode || force) {
        m_layoutValid = false;
        // Rectangles of the old view say nothing about the new one, so the position returns to the
        // origin. Target and offset are set together, which leaves smooth scrolling no distance to
        // travel.
        m_target = m_offset = POINT{0, 0};
        Redraw();
        Notify(TLN_VIEWMODE_CHANGED, 0);
    }
    return old;
}

// Answers from the last layout without starting one, so after a change the value is old until
// MakeLayoutValid has run. A negative width is reported as 1 by 1.
SIZE CZQTreeListCtrl::GetContentSize()
{
    if (m_content.cx < 0)
        return SIZE{1, 1};
    return m_content;
}

// ---- scrolling ---------------------------------------------------------------------------------

void CZQTreeListCtrl::SetPosition(bool horizontal, int value, bool animate)
{
    // Scrolling keeps two positions: m_target is the goal, m_offset is what is on screen. This
    // method limits and aligns the goal; the offset follows at once, or in steps through
    // SmoothScrollStep when animation is requested and the style allows it.
    const RECT& area = m_areas[kItems];
    const int content = horizontal ? m_content.cx : m_content.cy;
    const int size = horizontal ? Width(area) : Height(area);
    // Content of 500 in an area of 200 allows 0 to 300; content smaller than the area allows just
    // 0.
    value = std::clamp(value, 0, std::max(0, content - size));
    const bool free = horizontal ? (m_exStyle & TLXS_FREE_HSCROLL) : (m_exStyle & TLXS_FREE_VSCROLL);
    if (!free) {
        // With columns of rows the position moves left to the start of the first item whose right
        // edge is in view, so that item is not cut at its left side.
        if (horizontal && m_viewMode == TLVM_ROWS && m_flow == TLFLOW_COLUMNS) {
            for (HTLITEM item = FirstLaidOut(m_tree.Root()); item; item = NextLaidOut(item, m_tree.Root()))
                if (item->rect.right > value && item->rect.right <= value + size) {
                    value = std::min<int>(value, item->rect.left);
                    break;
                }
        } else if (!horizontal) {
            // Vertically the position moves to the first item top at or below it: with rows of 20,
            // 30 becomes 40. This comes after the limit and can pass it; content of 500 in an area
            // of 210 is limited to 290 and then aligned to 300, leaving a blank strip under the
            // last row.
            for (HTLITEM item = FirstLaidOut(m_tree.Root()); item; item = NextLaidOut(item, m_tree.Root()))
                if (item->rect.top >= value && item->rect.top <= value + size) {
                    value = item->rect.top;
                    break;
                }
        }
    }
    (horizontal ? m_target.x : m_target.y) = value;
    if (!(animate && (m_style & TLS_SMOOTH_SCROLL)))
        ApplyOffset(horizontal, value);
    // The thumb position depends on the target, so the bars are brought up to date at the next
    // paint.
    m_barsValid = false;
}

void CZQTreeListCtrl::ApplyOffset(bool horizontal, int value)
{
    LONG& offset = horizontal ? m_offset.x : m_offset.y;
    if (offset == value)
        return;
    // Positive when the content moves down: going from offset 100 to 80 gives 20, the distance
    // ScrollWindowEx expects.
    const int delta = offset - value;
    offset = value;
    if (horizontal)
        PlaceChildren();
    // The rubber band is worked out again from the last mouse position, since the content has
    // moved under a mouse that may be standing still.
    if (m_bandActive)
        UpdateRubberBand(m_lastMouse);
    if (!GetSafeHwnd())
        return;
    const RECT& area = m_areas[kItems];
    // A horizontal move or an unsuitable vertical one repaints the whole item area. Otherwise the
    // existing pixels are shifted and just the uncovered strip is invalidated.
    if (horizontal || !CanMovePixels(delta)) {
        InvalidateRect(&area, FALSE);
        return;
    }
    ::ScrollWindowEx(GetSafeHwnd(), 0, delta, &area, &area, nullptr, nullptr, SW_INVALIDATE);
    if (m_style & TLS_OWNER_BACKGROUND) {
        // The owner's background may mark the area's top edge: that row of
        // pixels is painted again where it was and where it went.
        RECT edge{area.left, area.top, area.right, area.top + 1};
        InvalidateRect(&edge, FALSE);
        // When the content moves down, the old edge row has been copied `delta` pixels lower and
        // needs repainting there. When it moves up, that row has left the area.
        if (delta > 0) {
            OffsetRect(&edge, 0, delta);
            InvalidateRect(&edge, FALSE);
        }
    }
}

// True when shifting the pixels on screen gives the same picture as a repaint. Anything that stays
// fixed while the items move makes the answer false.
bool CZQTreeListCtrl::CanMovePixels(int delta)
{
    const RECT& area = m_areas[kItems];
    // A shift by the area height or more leaves no pixel to reuse; the rubber band and the drawn
    // marker are on screen on top of the items and would be dragged along.
    if (delta == 0 || std::abs(delta) >= Height(area) || m_bandActive || m_snapshot.markerDrawn)
        return false;
    // A clip fixed to the window, an overlay the owner draws over everything,
    // and a picture behind the items stay where they are.
    if (m_exStyle & (TLXS_ROUND_CLIP | TLXS_OVERLAY_EVENT))
        return false;
    HRGN pending = ::CreateRectRgn(0, 0, 0, 0);
    RECT box{}, inside{};
    // If the update region is one rectangle containing the item area, a full repaint is coming
    // anyway and shifting is wasted work. SetScrollPosition relies on this when it invalidates
    // first.
    const bool allPending = ::GetUpdateRgn(GetSafeHwnd(), pending, FALSE) == SIMPLEREGION &&
                            ::GetRgnBox(pending, &box) && IntersectRect(&inside, &box, &area) &&
                            EqualRect(&inside, &area);
    ::DeleteObject(pending);
    if (allPending)
        return false;
    // An owner background can be shifted when the owner declares that it covers everything and the
    // distance is a whole number of default rows, so a per-row pattern still lines up. With rows
    // of 18, a move of 36 qualifies and one of 20 does not.
    if (m_style & TLS_OWNER_BACKGROUND) {
        const int row = RowHeight(nullptr);
        if (!(m_exStyle & TLXS_OWNER_BACKGROUND_COVERS) || row <= 0 || delta % row != 0)
            return false;
    } else if (m_pictures[0] && !m_pictures[0]->IsEmpty()) {
        return false;
    }
    // A child over the items (a label editor, a scroll bar reaching in)
    // would have its pixels moved without itself.
    for (HWND child = ::GetWindow(GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child))
            continue;
        RECT r{}, overlap{};
        ::GetWindowRect(child, &r);
        // GetWindowRect answers in screen coordinates, while the item area is in client
        // coordinates.
        ScreenToClient(&r);
        if (IntersectRect(&overlap, &r, &area))
            return false;
    }
    return true;
}

// Tells Paint whether every pixel gets a background, which decides between drawing straight to the
// window and going through the back buffer. For an owner background the owner's flag is taken at
// its word.
bool CZQTreeListCtrl::BackgroundCoversPaint() const
{
    if (m_style & TLS_OWNER_BACKGROUND)
        return (m_exStyle & TLXS_OWNER_BACKGROUND_COVERS) != 0;
    // A picture may be smaller than the window.
    return (m_style & TLS_CACHED_BACKGROUND) || !m_pictures[0] || m_pictures[0]->IsEmpty();
}

bool CZQTreeListCtrl::SetScrollPosition(POINT position, int redraw)
{
    // The limits in SetPosition come from the content size, so the layout has to be current before
    // a position is set.
    MakeLayoutValid();
    // Invalidated first, the scroll has no pixels to move.
    if (redraw)
        Redraw();
    SetPosition(true, position.x, true);
    SetPosition(false, position.y, true);
    return true;
}

// Does no limiting of its own: discarding the layout makes MakeLayoutValid run in full, and that
// ends by setting both positions again within the new content.
void CZQTreeListCtrl::ClampScrollPosition()
{
    m_layoutValid = false;
    MakeLayoutValid();
}

// Jumps to the origin on both axes without SetPosition or ApplyOffset, so no pixels are shifted
// and no snapping takes place.
void CZQTreeListCtrl::ScrollToOrigin()
{
    m_target = m_offset = POINT{0, 0};
    PlaceChildren();
}

void CZQTreeListCtrl::SmoothScrollStep(double seconds)
{
    // Covers a share of the remaining distance that depends on elapsed time, so the speed does not
    // depend on the timer rate. After 0.03 seconds the share is about 0.53: of 100 pixels left, 52
    // are covered.
    const double fraction = 1.0 - std::exp(-25.0 * seconds);
    for (bool horizontal : {true, false}) {
        const LONG target = horizontal ? m_target.x : m_target.y;
        const LONG applied = horizontal ? m_offset.x : m_offset.y;
        if (target == applied)
            continue;
        double step = (target - applied) * fraction;
        // The last steps would shrink below one pixel and be lost in the conversion to int; moving
        // at least one pixel makes the offset reach the target.
        if (std::fabs(step) < 1.0)
            step = target > applied ? 1.0 : -1.0;
        ApplyOffset(horizontal, static_cast<int>(applied + step));
    }
}

void CZQTreeListCtrl::OnTimerSmooth()
{
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // Time since the previous tick in seconds, with 0.03 assumed if the counter reports no
    // frequency.
    const double seconds = frequency.QuadPart ? double(now.QuadPart - m_lastTick) / double(frequency.QuadPart) : 0.03;
    // Recorded even while smooth scrolling is off, so switching it on does not produce one huge
    // time step.
    m_lastTick = now.QuadPart;
    if (m_style & TLS_SMOOTH_SCROLL)
        SmoothScrollStep(seconds);
}

void CZQTreeListCtrl::LineStep(bool horizontal, int direction, bool animate)
{
    MakeLayoutValid();
    const RECT& area = m_areas[kItems];
    // Cells wrap in this direction, so there is nothing to step through.
    if (m_viewMode == TLVM_ICONS &&
        ((horizontal && m_flow == TLFLOW_ROWS) || (!horizontal && m_flow == TLFLOW_COLUMNS)))
        return;
    if (!horizontal) {
        int step = 0;
        if (m_exStyle & TLXS_FREE_VSCROLL) {
            step = Height(area) / 6;
        } else {
            FindDrawnItems();
            // Going down steps by the height of the first fully visible item; going up by the item
            // cut by the top edge. When the view is aligned no item is cut, and the default row
            // height is used.
            HTLITEM from = direction > 0 ? m_topItem : m_aboveTop;
            step = from ? Height(from->rect) : RowHeight(nullptr);
        }
        SetPosition(false, m_target.y + direction * step, animate);
        return;
    }
    int step = 0;
    if (m_viewMode == TLVM_ICONS) {
        step = m_cell.cx;
    } else if (m_header && (m_style & TLS_HEADER) && !(m_exStyle & TLXS_FREE_HSCROLL)) {
        const int count = m_header->GetItemCount();
        const int base = m_areas[kHeader].left;
        // To the right, the first column whose right edge is out of view is brought to the view's
        // right side. With edges at 100, 250 and 400 and a view of 200 at position 0, the new
        // position is 50. If the last column is already in view nothing moves.
        if (direction > 0) {
            for (int n = 1; n <= count; ++n) {
                const int right = GetColumnsWidth(n) - base;
                if (right > m_target.x + Width(m_areas[kHeader])) {
                    SetPosition(true, right - Width(m_areas[kHeader]), animate);
                    return;
                }
            }
            return;
        }
        // To the left, the position becomes the last column edge before the current one: with
        // edges at 100 and 250, position 120 goes to 100. Without such an edge it goes to 0.
        int start = 0;
        for (int n = 0; n <= count; ++n) {
            const int edge = GetColumnsWidth(n) - base;
            if (edge >= m_target.x)
                break;
            start = edge;
        }
        SetPosition(true, start, animate);
        return;
    } else {
        // Half the view or half the difference between content and view, whichever is smaller.
        // Content of 500 in a view of 200 steps by 100, content of 260 by 30.
        step = std::min(Width(area) / 2, std::abs(static_cast<int>(m_content.cx) - Width(area)) / 2);
    }
    SetPosition(true, m_target.x + direction * step, animate);
}

void CZQTreeListCtrl::PageStep(int direction)
{
    MakeLayoutValid();
    const int areaH = Height(m_areas[kItems]);
    int position = m_target.y;
    if (m_viewMode == TLVM_ICONS) {
        // Pages by whole rows of cells: an area of 250 with cells of 80 moves by 240. At least one
        // row is moved even if none fits.
        const int rows = std::max(1, areaH / std::max<int>(1, m_cell.cy));
        position += direction * rows * m_cell.cy;
    } else if (direction > 0) {
        FindDrawnItems();
        // The end of the content is the answer if no item reaches past the current page.
        position = std::max(0, static_cast<int>(m_content.cy) - areaH);
        for (HTLITEM item = m_topItem; item; item = NextLaidOut(item, m_tree.Root()))
            if (item->rect.bottom >= m_target.y + areaH) {
                // The item that reaches the bottom of the page becomes the next top. One pixel
                // less is passed on because SetPosition aligns to the next item top: with rows of
                // 20 and an area of 210, 199 is aligned to 200.
                position = item->rect.top - 1;
                break;
            }
    } else {
        FindDrawnItems();
        position = 0;
        for (HTLITEM item = m_topItem; item; item = m_tree.GetPrevVisibleItem(item))
            if (item->rect.top <= m_target.y - areaH) {
                // Upwards, the item found lies a page or more above, and the one after it becomes
                // the top. The last pixel of the found item is aligned by SetPosition to the start
                // of its successor.
                position = item->rect.bottom - 1;
                break;
            }
    }
    SetPosition(false, position, true);
    if (m_style & TLS_REMEMBER_PAGE)
        m_lastScrollerRedraw = m_target.y;
}

int CZQTreeListCtrl::EnsureVisibleEx(HTLITEM item, int animate)
{
    if (!IsRealItem(item)) {
        m_tree.Errors().Push(E_POINTER);
        return 0;
    }
    // Collapsed ancestors are opened before the layout is made, because items below a collapsed
    // parent are given no rectangle in the row layout.
    for (HTLITEM p = item->parent; p && p != m_tree.Root(); p = p->parent)
        if (!(p->state & TLIS_EXPANDED))
            m_tree.Expand(p, TLE_EXPAND);
    MakeLayoutValid();
    const POINT before = m_target;
    const RECT& area = m_areas[kItems];
    int y = m_target.y;
    // Moving in whole item heights keeps the position on row boundaries in a list of equal rows.
    // For an item ending at 330 in an area of 200, steps of 20 from 0 stop at 140. The minimum of
    // 1 keeps the loops below moving for an item without height.
    const int step = std::max(1, (m_style & TLS_LARGE_ROWS) ? RowHeight(nullptr) : Height(item->rect));
    while (item->rect.bottom > y + Height(area) && y < m_content.cy)
        y += step;
    while (item->rect.top < y && y > 0)
        y -= step;
    int x = m_target.x;
    // Rows in row flow span the view, so the horizontal position is left alone there. Elsewhere
    // the left edge is checked last and wins when the item is wider than the view.
    if (!(m_viewMode == TLVM_ROWS && m_flow == TLFLOW_ROWS)) {
        if (item->rect.right > x + Width(area))
            x = item->rect.right - Width(area);
        if (item->rect.left < x)
            x = item->rect.left;
    }
    SetPosition(false, y, animate != 0);
    SetPosition(true, x, animate != 0);
    // The result compares goals, not what is on screen, so it is already 1 while an animated
    // scroll has yet to begin.
    return before.x != m_target.x || before.y != m_target.y ? 1 : 0;
}

int CZQTreeListCtrl::ScrollToItem(HTLITEM item)
{
    // An item without a display index, for instance one that is not real, is refused with an error
    // before anything moves.
    const int index = IsRealItem(item) ? m_tree.DisplayIndex(nullptr, item) : -1;
    if (index < 0) {
        m_tree.Errors().Push(E_POINTER);
        return 0;
    }
    MakeLayoutValid();
    HTLITEM found = m_tree.GetNextVisibleItem(TLI_ROOT);
    // Counts visible items up to the index. If the walk ends early, the last item reached is used
    // instead.
    for (int i = 0; i < index && found; ++i) {
        HTLITEM next = m_tree.GetNextVisibleItem(found);
        if (!next)
            break;
        found = next;
    }
    SetPosition(false, found ? found->rect.top : 0, false);
    Redraw();
    return 1;
}

void CZQTreeListCtrl::ShowChildren(HTLITEM item)
{
    MakeLayoutValid();
    // In rows: `a` lies below the item, `b` fits the area and `c` runs from the top to the item
    // itself. Capping `a` at `b` matters for long child lists: with a = 12, b = 8 and c = 10 the
    // position is 9 rows, which puts the item in the top row with its children under it.
    const int a = CountRows(item, nullptr), b = GetVisibleCount(), c = CountRows(nullptr, item);
    const int position = RowHeight(nullptr) * (std::min(a, b) + c - b - 1);
    // Moves forward only; if the view is already at or past this position it stays.
    if (position > m_target.y)
        SetPosition(false, position, true);
}

void CZQTreeListCtrl::OnDragAutoScroll()
{
    if (!(m_dragAllowed || m_bandActive))
        return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const RECT& area = m_areas[kItems];
    const POINT before = m_target;
    if (m_flow == TLFLOW_ROWS) {
        const int step = RowHeight(nullptr);
        const int largest = std::max(0, static_cast<int>(m_content.cy) - Height(area));
        // Scrolling starts 10 pixels outside the area and speeds up by one row for each further
        // full 10 pixels: 25 pixels above the area moves two rows per call.
        if (cursor.y <= area.top - 10)
            SetPosition(false, std::max(0, static_cast<int>(m_target.y) - step * ((area.top - cursor.y) / 10)), true);
        else if (cursor.y >= area.bottom + 10)
            SetPosition(false, std::min(largest, static_cast<int>(m_target.y) + step * ((cursor.y - area.bottom) / 10)),
                        true);
    } else {
        // Other flows extend sideways, so the same scheme is applied horizontally with the cell
        // width as the step.
        const int step = m_cell.cx;
        const int largest = std::max(0, static_cast<int>(m_content.cx) - Width(area));
        if (cursor.x <= area.left - 10)
            SetPosition(true, std::max(0, static_cast<int>(m_target.x) - step * ((area.left - cursor.x) / 10)), true);
        else if (cursor.x >= area.right + 10)
            SetPosition(true, std::min(largest, static_cast<int>(m_target.x) + step * ((cursor.x - area.right) / 10)),
                        true);
    }
    if (before.x != m_target.x || before.y != m_target.y)
        InvalidateRect(&area, FALSE);
}

void CZQTreeListCtrl::OnScrollMessage(bool horizontal, int code)
{
    CZQ_ScrollBar* bar = horizontal ? m_hbar.get() : m_vbar.get();
    if (!bar)
        return;
    SCROLLINFO info{};
    // Windows requires the structure size to be filled in before the structure is passed on.
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    bar->GetScrollInfo(&info, SIF_ALL);
    // Starts from the goal and not from the visible offset, so quick clicks during an animation
    // add up.
    int position = horizontal ? m_target.x : m_target.y;
    switch (code) {
    case SB_LINEUP: LineStep(horizontal, -1, true); return;
    case SB_LINEDOWN: LineStep(horizontal, 1, true); return;
    case SB_PAGEUP:
        // Vertical pages go through PageStep, which aligns them to items; horizontal pages use the
        // page size the bar reports.
        if (!horizontal)
            return PageStep(-1);
        position -= static_cast<int>(info.nPage);
        break;
    case SB_PAGEDOWN:
        if (!horizontal)
            return PageStep(1);
        position += static_cast<int>(info.nPage);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = info.nTrackPos; break;
    case SB_TOP: position = 0; break;
    // The content size lies past the last valid position; SetPosition brings it back into range.
    case SB_BOTTOM: position = horizontal ? m_content.cx : m_content.cy; break;
    default: return;
    }
    SetPosition(horizontal, position, true);
    // The bar is given the position after limiting and alignment, which may differ from the one
    // requested.
    bar->SetScrollPos(horizontal ? m_target.x : m_target.y, TRUE);
    InvalidateRect(&m_areas[kItems], FALSE);
}

// Standard bars follow the content; with TLS_AUTOHIDE_SCROLLBARS a bar
// that is not needed hides and the items take its place.
void CZQTreeListCtrl::UpdateStandardBarsForContent()
{
    if (!(m_style & TLS_STANDARD_SCROLLBARS))
        return;
    bool relayout = false;
    // Both bars are examined before the areas are laid out, so a change in both costs a single new
    // layout.
    for (bool horizontal : {false, true}) {
        CZQ_ScrollBar* bar = horizontal ? m_hbar.get() : m_vbar.get();
        if (!bar || !(m_style & (horizontal ? TLS_HSCROLL : TLS_VSCROLL)))
            continue;
        const int content = horizontal ? m_content.cx : m_content.cy;
        const int area = horizontal ? Width(m_areas[kItems]) : Height(m_areas[kItems]);
        bool& shown = horizontal ? m_hbarShown : m_vbarShown;
        if (m_style & TLS_AUTOHIDE_SCROLLBARS) {
            // A hidden bar's place is already in an owner's item area.
            const int freed = shown || m_areasSet ? 0
                                                  : (horizontal ? Height(m_areas[kHScroll]) : Width(m_areas[kVScroll]));
            const bool want = content > area + freed;
            if (want != shown) {
                shown = want;
                relayout = true;
            }
        }
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = content;
        info.nPage = static_cast<UINT>(std::max(0, area));
        info.nPos = horizontal ? m_target.x : m_target.y;
        bar->SetScrollInfo(&info, TRUE);
    }
    // A bar that appears or disappears changes the item area, and with it wrapping and widths. The
    // layout is marked invalid here, and PrepareForPaint goes round again.
    if (relayout) {
        LayoutDefaultAreas();
        FitOwnerAreasToBars();
        UpdateStandardBars();
        PlaceChildren();
        m_layoutValid = false;
    }
}

void CZQTreeListCtrl::PrepareForPaint()
{
    // Layout and bars depend on each other: the content decides which bars are needed, and the
    // bars decide how much room the content has. The steps repeat until neither is marked invalid,
    // with a limit of four rounds so that a bar that keeps switching cannot hang the paint.
    for (int round = 0; round < 4 && !(m_layoutValid && m_barsValid); ++round) {
        MakeLayoutValid();
        // Must come after MakeLayoutValid, which clears this flag, and before the updates, so that
        // a change they cause leads to another round.
        m_barsValid = true;
        UpdateStandardBarsForContent();
        UpdateScrollersForContent();
        ApplyBarHiding();
    }
}

// How much larger the window is made while bars are hidden. If one hide margin is nonzero, the
// margins are used for both directions, even where they are 0; otherwise the sizes of the bar
// areas count.
SIZE CZQTreeListCtrl::HiddenBarGrowth() const
{
    const RECT& margins = m_areas[kHideMargins];
    const bool marginsSet = margins.left || margins.top || margins.right || margins.bottom;
    SIZE growth{0, 0};
    if (m_vbarHidden)
        growth.cx = marginsSet ? margins.right : Width(m_areas[kVScroll]);
    if (m_hbarHidden)
        growth.cy = marginsSet ? margins.bottom : Height(m_areas[kHScroll]);
    return growth;
}

void CZQTreeListCtrl::ResizeSelf(SIZE delta)
{
    if ((!delta.cx && !delta.cy) || !GetSafeHwnd())
        return;
    RECT r{};
    GetWindowRect(&r);
    // SetWindowPos sends its size messages before it returns; the flag is up during that time to
    // mark the change as the control's own.
    m_movingSelf = true;
    SetWindowPos(nullptr, 0, 0, Width(r) + delta.cx, Height(r) + delta.cy,
                 SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
    m_movingSelf = false;
}

void CZQTreeListCtrl::ApplyBarHiding()
{
    if (!(m_exStyle & TLXS_HIDE_SCROLLBARS) || !m_layoutValid)
        return;
    // The growth is measured before and after the flags change, and the window is resized by the
    // difference. Hiding a bar 17 pixels wide adds 17, showing it again takes 17 away, and an
    // unchanged state gives zero, which ResizeSelf ignores.
    const SIZE before = HiddenBarGrowth();
    const RECT& area = m_areas[kItems];
    if (m_style & TLS_VSCROLL)
        m_vbarHidden = m_content.cy <= Height(area) && !(m_exStyle & TLXS_KEEP_VSCROLLBAR);
    if (m_style & TLS_HSCROLL)
        m_hbarHidden = m_content.cx <= Width(area) && !(m_exStyle & TLXS_KEEP_HSCROLLBAR);
    const SIZE after = HiddenBarGrowth();
    ResizeSelf({after.cx - before.cx, after.cy - before.cy});
}

// ---- painting ----------------------------------------------------------------------------------

RECT CZQTreeListCtrl::ClientRectOf(const RECT& content) const
{
    // From content to window coordinates: an item top of 100 with an offset of 40 in an area
    // starting at 25 is drawn at 85. The visible offset is used, not the target, so it also holds
    // during an animation.
    RECT r = content;
    OffsetRect(&r, m_areas[kItems].left - m_offset.x, m_areas[kItems].top - m_offset.y);
    return r;
}

// Clears the item pointers that drawing and hovering keep between calls, so they do not outlive
// their items. The drawn items are then searched for again on the next request.
void CZQTreeListCtrl::ResetDrawingState()
{
    m_topItem = m_aboveTop = m_bottomItem = m_pressedItem = nullptr;
    m_drawnItemsKnown = false;
    m_snapshot.dropTarget = nullptr;
    m_hovered = nullptr;
}

HTLITEM CZQTreeListCtrl::TopDrawnItem()
{
    if (!GetSafeHwnd())
        return nullptr;
    FindDrawnItems();
    return m_topItem;
}

void CZQTreeListCtrl::FindDrawnItems()
{
    MakeLayoutValid();
    if (m_drawnItemsKnown)
        return;
    // A pass without a device context draws nothing and just records the top, cut and bottom
    // items.
    DrawItems(nullptr);
}

HTLITEM CZQTreeListCtrl::GetFirstVisibleItem()
{
    FindDrawnItems();
    return m_topItem;
}

HTLITEM CZQTreeListCtrl::GetLastVisibleItem()
{
    FindDrawnItems();
    return m_bottomItem;
}

// Meant for use while DrawItems is running, for example from a draw notification. Outside of it
// the row is -1 and the depth 255.
void CZQTreeListCtrl::GetDrawPosition(int* row, int* depth)
{
    if (row)
        *row = m_drawRow;
    if (depth)
        *depth = m_drawDepth;
}

void CZQTreeListCtrl::RedrawItem(HTLITEM item)
{
    if (!GetSafeHwnd())
        return;
    if (!IsRealItem(item)) {
        InvalidateRect(&m_areas[kItems], FALSE);
        return;
    }
    MakeLayoutValid();
    RECT r = ClientRectOf(item->rect);
    // In the row view the item rectangle starts at the indent, while tree lines and owner drawing
    // also reach to its left, so the full width of the area is invalidated.
    if (m_viewMode == TLVM_ROWS) {
        r.left = m_areas[kItems].left;
        r.right = m_areas[kItems].right;
    }
    InvalidateRect(&r, TRUE);
}

void CZQTreeListCtrl::Paint(CDC* screen, const RECT& paint, HRGN update)
{
    // Has to come before any drawing: it can change the item area, the bars and even the window
    // size.
    PrepareForPaint();
    RECT client{};
    GetClientRect(&client);
    // The window shows nothing of a paint before the paint returns, so where
    // the background covers all of it the paint goes straight to the window.
    // Elsewhere a back buffer is drawn and copied: it is kept, a new one
    // starts black, and a kept one is cleared where the background does not
    // cover.
    const bool direct = BackgroundCoversPaint();
    // Keeps the paint from covering the scroller windows. Direct painting applies it at the start,
    // buffered painting just before the copy, so in both cases it acts on the screen context.
    auto excludeScrollers = [&] {
        for (bool horizontal : {false, true})
            if (CWnd* scroller = Scroller(horizontal); scroller && scroller->IsWindowVisible())
                screen->ExcludeClipRect(&m_areas[horizontal ? kHScroll : kVScroll]);
    };
    CDC buffer;
    CBitmap* oldBitmap = nullptr;
    if (direct) {
        screen->SaveDC();
        excludeScrollers();
    } else {
        buffer.CreateCompatibleDC(screen);
        const SIZE size{std::max(1, Width(client)), std::max(1, Height(client))};
        const bool fresh = !m_backBuffer.GetSafeHandle() || size.cx != m_backBufferSize.cx ||
                           size.cy != m_backBufferSize.cy;
        // The bitmap is rebuilt only when the client size differs from the stored one; otherwise
        // the earlier one is reused.
        if (fresh) {
            m_backBuffer.DeleteObject();
            m_backBuffer.CreateCompatibleBitmap(screen, size.cx, size.cy);
            m_backBufferSize = size;
        }
        oldBitmap = buffer.SelectObject(&m_backBuffer);
        if (!fresh)
            buffer.FillSolidRect(&paint, RGB(0, 0, 0));
    }
    CDC& dc = direct ? *screen : buffer;
    CPen pen(PS_SOLID, 1, m_background);
    CBrush brush(m_background);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    CFont* oldFont = dc.SelectObject(m_font.get());
    // The buffer uses the same coordinates as the window, so this clipping works for either
    // target.
    dc.IntersectClipRect(&paint);
    // Only the update region is drawn: a scroll leaves a strip and a row.
    if (update)
        ::ExtSelectClipRgn(dc.GetSafeHdc(), update, RGN_AND);

    if (m_style & TLS_CACHED_BACKGROUND) {
        // The whole background is drawn once into the layer and copied from
        // there until a resize or a new picture releases it.
        if (!m_backgroundLayer || !m_backgroundLayer->IsValid()) {
            m_backgroundLayer = std::make_unique<CZQDCLayer>(dc.GetSafeHdc(), &client, false);
            DrawBackground(CDC::FromHandle(m_backgroundLayer->GetDC()), client);
        }
        ::BitBlt(dc.GetSafeHdc(), paint.left, paint.top, Width(paint), Height(paint), m_backgroundLayer->GetDC(),
                 paint.left, paint.top, SRCCOPY);
    } else {
        DrawBackground(&dc, paint);
    }
    // The corner between the two bars belongs to neither, so it is filled here, but just when both
    // are present and shown.
    const bool bars = (m_style & TLS_STANDARD_SCROLLBARS) && m_vbar && m_hbar && m_vbarShown && m_hbarShown &&
                      (m_style & TLS_VSCROLL) && (m_style & TLS_HSCROLL);
    if (bars && !(m_exStyle & TLXS_NO_CORNER_FILL))
        dc.FillSolidRect(m_areas[kVScroll].left, m_areas[kHScroll].top, Width(m_areas[kVScroll]),
                         Height(m_areas[kHScroll]), GetSysColor(COLOR_BTNFACE));
    if (m_exStyle & TLXS_ROUND_CLIP) {
        // The region is built once and reused by later paints while the handle remains set. It
        // narrows what is already clipped and stays in force for the header and the items.
        if (!m_clipRegion) {
            if (m_exStyle & TLXS_OWNER_CLIP) {
                // The owner receives the address of the handle, so it can fill this empty region
                // or put another one in its place.
                m_clipRegion = ::CreateRectRgn(0, 0, 0, 0);
                Notify(TLN_QUERY_CLIP_REGION, reinterpret_cast<LPARAM>(&m_clipRegion));
            } else {
                const RECT& c = m_areas[kClip];
                m_clipRegion = ::CreateRoundRectRgn(c.left, c.top, c.right, c.bottom, m_cornerRadius.cx,
                                                    m_cornerRadius.cy);
            }
        }
        if (m_clipRegion)
            ::ExtSelectClipRgn(dc.GetSafeHdc(), m_clipRegion, RGN_AND);
    }
    if (m_exStyle & TLXS_FILL_BACKGROUND)
        dc.FillSolidRect(&paint, m_background);
    if (m_exStyle & TLXS_OVERLAY_EVENT) {
        TLCDrawInfo info;
        info.dc = dc.GetSafeHdc();
        info.paint = info.rect = paint;
        info.kind = TLDI_BACKGROUND;
        Notify(TLN_PAINT_OVERLAY, reinterpret_cast<LPARAM>(&info));
    }
    if (m_header && !m_headerHidden && m_header->GetSafeHwnd()) {
        dc.SaveDC();
        dc.IntersectClipRect(&m_areas[kHeader]);
        // The header follows the horizontal offset and stays at its place vertically.
        m_header->Paint(&dc, m_areas[kHeader].left - m_offset.x, m_areas[kHeader].top);
        dc.RestoreDC(-1);
    }
    // Pairs with RestoreDC after DrawItems, which also takes textBrush out of the context before
    // that local brush is destroyed.
    dc.SaveDC();
    dc.IntersectClipRect(&m_areas[kItems]);
    CBrush textBrush(m_text);
    dc.SelectObject(&textBrush);
    dc.SelectStockObject(NULL_PEN);
    dc.SetBkMode(TRANSPARENT);
    DrawItems(&dc);
    dc.RestoreDC(-1);

    // The original objects go back before the local pen and brush are destroyed; a GDI object must
    // not be deleted while it is selected.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    if (direct) {
        screen->RestoreDC(-1);
    } else {
        excludeScrollers();
        screen->BitBlt(paint.left, paint.top, Width(paint), Height(paint), &buffer, paint.left, paint.top, SRCCOPY);
        // A bitmap can be selected into one device context at a time, so the kept back buffer is
        // released here for the next paint.
        buffer.SelectObject(oldBitmap);
    }
    if ((m_style & TLS_RUBBER_BAND) && m_bandActive) {
        // The paint has covered the previous band frame, so it counts as not drawn, and the frame
        // is put on top of the finished picture.
        m_bandDrawn = false;
        DrawBandFrame();
    }
    if (m_exStyle & TLXS_PAINT_END_EVENT)
        Notify(TLN_PAINT_END, 0);
}

void CZQTreeListCtrl::DrawBackground(CDC* dc, const RECT& paint)
{
    // The owner takes precedence over the picture, and the picture over the plain colour; the
    // first that applies does the whole job.
    if (m_style & TLS_OWNER_BACKGROUND) {
        TLCDrawInfo info;
        info.dc = dc->GetSafeHdc();
        info.paint = info.rect = paint;
        info.kind = TLDI_BACKGROUND;
        Notify(TLN_ERASE_BACKGROUND, reinterpret_cast<LPARAM>(&info));
        return;
    }
    if (m_pictures[0] && !m_pictures[0]->IsEmpty()) {
        // The picture is fixed to the window and drawn unscaled. Its source rows are counted from
        // the bottom: for a height of 300, painting rows 0 to 100 reads from source row 200.
        const int h = m_pictures[0]->GetHeight();
        ::StretchDIBits(dc->GetSafeHdc(), paint.left, paint.top, Width(paint), Height(paint), paint.left,
                        h - paint.bottom, Width(paint), Height(paint), m_pictures[0]->GetBits(),
                        m_pictures[0]->GetHeader(), DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    dc->FillSolidRect(&paint, m_background);
}

// Called for items in view, whether or not they need repainting. Content tops are compared because
// DrawItems walks some views from last to first; on a tie, the item noted first stays.
void CZQTreeListCtrl::NoteDrawnItem(HTLITEM item, const RECT& client)
{
    const RECT& area = m_areas[kItems];
    // An item crossing the top edge is noted separately and is not the top item, which has to
    // start at or below the edge.
    if (client.top < area.top && client.bottom > area.top)
        m_aboveTop = item;
    if (client.top >= area.top && (!m_topItem || item->rect.top < m_topItem->rect.top))
        m_topItem = item;
    if (client.top < area.bottom && (!m_bottomItem || item->rect.top > m_bottomItem->rect.top))
        m_bottomItem = item;
}

// With a device context draws the visible items; without one only finds
// the top, above-top and bottom items.
void CZQTreeListCtrl::DrawItems(CDC* dc)
{
    m_topItem = m_aboveTop = m_bottomItem = nullptr;
    const RECT& area = m_areas[kItems];
    auto visible = [&](const RECT& client) {
        return client.bottom > area.top && client.top < area.bottom && client.right > area.left &&
               client.left < area.right;
    };
    m_drawRow = 0;
    if (m_viewMode == TLVM_ROWS) {
        // The rows are in order from top to bottom, so the first one below the area ends the walk.
        // Rows above it are skipped but still counted, so an item keeps its odd or even colour
        // while scrolling.
        for (HTLITEM item = FirstLaidOut(m_tree.Root()); item; item = NextLaidOut(item, m_tree.Root()), ++m_drawRow) {
            const RECT client = ClientRectOf(item->rect);
            if (client.bottom <= area.top)
                continue;
            if (client.top >= area.bottom)
                break;
            NoteDrawnItem(item, client);
            m_drawDepth = Depth(item);
            // The item has been noted before this test: a partial paint draws few rows, yet the
            // top and bottom items must be right for the whole area.
            if (dc && dc->RectVisible(&client))
                DrawRow(dc, item, m_drawDepth, client);
        }
    } else if (m_viewMode == TLVM_ICONS && m_flow == TLFLOW_ROWS) {
        // The cells flow in rows in list order, so the visible ones are one
        // run: found from the first item, it spares a walk over the rows
        // below. Drawn last to first, so the first item ends up on top.
        HTLITEM first = nullptr, last = nullptr;
        int index = 0, lastIndex = 0;
        for (HTLITEM item = m_tree.Root()->FirstChild(); item; item = item->NextSibling(), ++index) {
            const RECT client = ClientRectOf(item->rect);
            if (client.top >= area.bottom)
                break;
            if (client.bottom <= area.top)
                continue;
            if (!first)
                first = item;
            last = item;
            lastIndex = index;
        }
        // Gives each item the number it would have had if the walk had begun at the end of the
        // list: with 10 items and the last visible one at index 6, counting starts at 3. The odd
        // and even colours therefore do not change with scrolling.
        m_drawRow = m_tree.Root()->children.count - 1 - lastIndex;
        for (HTLITEM item = last; item; item = item->PrevSibling(), ++m_drawRow) {
            const RECT client = ClientRectOf(item->rect);
            if (visible(client)) {
                NoteDrawnItem(item, client);
                m_drawDepth = 0;
                if (dc && dc->RectVisible(&client))
                    DrawCell(dc, item, client);
            }
            if (item == first)
                break;
        }
    } else if (m_viewMode == TLVM_ICONS || m_viewMode == TLVM_MIXED) {
        // Last to first, so the first item ends up on top.
        for (HTLITEM item = m_tree.Root()->LastChild(); item; item = item->PrevSibling(), ++m_drawRow) {
            const RECT client = ClientRectOf(item->rect);
            // The children's cells are handled before the group row above them, and m_drawRow does
            // not advance for them, so they share the number of their parent.
            if (m_viewMode == TLVM_MIXED && (item->state & TLIS_EXPANDED)) {
                for (HTLITEM child = item->LastChild(); child; child = child->PrevSibling()) {
                    const RECT cell = ClientRectOf(child->rect);
                    if (!visible(cell))
                        continue;
                    NoteDrawnItem(child, cell);
                    m_drawDepth = 1;
                    if (dc && dc->RectVisible(&cell))
                        DrawCell(dc, child, cell);
                }
            }
            if (!visible(client))
                continue;
            NoteDrawnItem(item, client);
            m_drawDepth = 0;
            if (!dc)
                continue;
            if (m_viewMode == TLVM_MIXED)
                DrawRow(dc, item, 0, client);
            else if (dc->RectVisible(&client))
                DrawCell(dc, item, client);
        }
    } else if (dc) {
        m_tree.Errors().Push(E_FAIL);
    }
    // The results hold until the layout is made again or the drawing state is reset. The two
    // values below mark that no item is being drawn.
    m_drawnItemsKnown = true;
    m_drawRow = -1;
    m_drawDepth = 255;
}

// Offers one text to the owner if the item asks for it. False means the caller draws the text
// itself, either because the item has no custom text or because the owner declined.
bool CZQTreeListCtrl::OwnerDrawsText(CDC* dc, HTLITEM item, int column, const char* text, UINT format, const RECT& rect)
{
    if (!(item->state & TLIS_CUSTOM_TEXT))
        return false;
    TLCDrawInfo info;
    info.dc = dc->GetSafeHdc();
    // For this notification the paint rectangle carries no area: its left field holds the column
    // and its right field the text format.
    info.paint = RECT{column, 0, static_cast<LONG>(format), 0};
    info.text = text;
    info.rect = rect;
    info.kind = TLDI_TEXT;
    info.item = item;
    return Notify(TLN_DRAW_COLUMN_TEXT, reinterpret_cast<LPARAM>(&info)) != 0;
}

void CZQTreeListCtrl::DrawRow(CDC* dc, HTLITEM item, int depth, const RECT& client)
{
    const RECT& area = m_areas[kItems];
    const bool selected = (item->state & TLIS_SELECTED) != 0;
    if (m_style & TLS_OWNER_ITEMS) {
        TLCDrawInfo info;
        info.dc = dc->GetSafeHdc();
        // The owner's rectangle starts at the left edge of the content, not at the item's indent,
        // so the owner also draws the indent and the button.
        info.rect = RECT{area.left - m_offset.x, client.top, client.right, client.bottom};
        // With this style the rectangle is cut at the area's right and bottom edges, and a flag
        // for each cut tells the owner that the row is really larger.
        if (m_exStyle & TLXS_CLIP_OWNER_DRAW) {
            if (info.rect.right > area.right) {
                info.rect.right = area.right;
                info.kind |= TLDI_RIGHT_CLIPPED;
            }
            if (info.rect.bottom > area.bottom) {
                info.rect.bottom = area.bottom;
                info.kind |= TLDI_BOTTOM_CLIPPED;
            }
        }
        info.kind |= (selected ? TLDI_SELECTED : TLDI_NOT_SELECTED) | (m_drawRow % 2 ? TLDI_ODD_ROW : TLDI_EVEN_ROW);
        info.item = item;
        Notify(TLN_DRAW_ITEM, reinterpret_cast<LPARAM>(&info));
        return;
    }
    // `x` is a pen position: button, check box and image each move it right by their width, and
    // the label starts where it ends up. The tree lines are drawn before it first moves and count
    // from the indent.
    int x = client.left;
    // `g` is the default row height and `h` that of this item; lines and buttons are centred on
    // `g`, so in a taller row they stay near its top.
    const int y = client.top, h = Height(client), g = RowHeight(nullptr);
    if ((m_style & TLS_FULL_ROW_SELECT) && selected)
        dc->FillSolidRect(x, y, std::min<int>(client.right, area.right) - x,
                          std::min<int>(client.bottom, area.bottom) - y, m_selection);
    if (m_style & TLS_TREE_LINES) {
        const int m = y + g / 2 + 1;
        auto vertical = [&](int lx, int from, int to) {
            // Dots go on odd pixel rows only: a start of 40 becomes 41, and 41 stays. The pieces
            // drawn for neighbouring rows therefore join into one even pattern.
            for (int py = from | 1; py < to; py += 2)
                dc->SetPixelV(lx, py, m_line);
        };
        vertical(x + 10, y, m);
        // The line continues below the middle just when a sibling follows, so the last child ends
        // in a corner.
        if (item->NextSibling())
            vertical(x + 10, m, y + g);
        for (int k = 0; k < 4; ++k)
            dc->SetPixelV(x + 10 + 2 * k, m, m_line);
        // One line per ancestor that has a further sibling, each one indent further left, so the
        // lines of outer levels run on past this row.
        HTLITEM ancestor = item->parent;
        for (int k = 1; k <= depth && ancestor; ++k, ancestor = ancestor->parent)
            if (ancestor->NextSibling())
                vertical(x - k * m_indent + 10, y, y + g);
    }
    if ((m_style & TLS_BUTTONS) && HasButton(item) && m_buttonImages)
        m_buttonImages->Draw(dc, (item->state & TLIS_EXPANDED) ? 2 : 1, POINT{x + 2, y + g / 2 - 8}, ILD_TRANSPARENT);
    // The space is taken even if this item has no button, which keeps the labels of one level
    // aligned; ItemWidth adds the same amount.
    if (m_style & (TLS_BUTTONS | TLS_TREE_LINES))
        x += m_buttonWidth;
    if (ShowsCheckBox(item)) {
        if (m_buttonImages)
            m_buttonImages->Draw(dc, (item->state & TLIS_CHECKED) ? 3 : 4, POINT{x + 2, y + g / 2 - 8},
                                 ILD_TRANSPARENT);
        x += m_buttonWidth;
    }
    bool imageDrawn = false;
    if (!selected && item->image >= 0 && m_normalImages)
        imageDrawn = m_normalImages->Draw(dc, item->image, POINT{x, y}, ILD_TRANSPARENT) != FALSE;
    else if (selected && item->selectedImage >= 0 && m_selectedImages)
        imageDrawn = m_selectedImages->Draw(dc, item->selectedImage, POINT{x, y}, ILD_TRANSPARENT) != FALSE;
    // The label moves right only if the image was really drawn, so a failed draw leaves no gap.
    if (imageDrawn)
        x += m_smallImage.cx + ((m_style & TLS_LARGE_ROWS) ? kLargeRowsImageGap : 1);

    const bool comment = (item->state & TLIS_COMMENT) != 0;
    if (selected) {
        const bool system = (m_style & TLS_LARGE_ROWS) != 0;
        dc->SetBkColor(system ? GetSysColor(COLOR_HIGHLIGHT) : m_selection);
        dc->SetTextColor(system ? GetSysColor(COLOR_HIGHLIGHTTEXT) : (comment ? m_comment : m_background));
        dc->SetBkMode(OPAQUE);
    } else {
        const bool picture = m_pictures[0] && !m_pictures[0]->IsEmpty();
        // Over a picture the text background is left transparent so that the picture shows
        // through; on a plain background it is filled.
        dc->SetBkMode(picture ? TRANSPARENT : OPAQUE);
        dc->SetBkColor(m_background);
        dc->SetTextColor(comment ? m_comment : m_text);
    }
    RECT textRect{x, y, area.right, y + h};
    // With a header the label ends at its column's edge instead of running to the right side of
    // the area.
    if ((m_style & TLS_HEADER) && m_header)
        textRect.right = GetColumnsWidth(2) - m_offset.x;
    if (!OwnerDrawsText(dc, item, 1, item->text, m_textFormat, textRect))
        dc->DrawText(item->text, -1, &textRect, m_textFormat);
    DrawColumnTexts(dc, item, client);
}

void CZQTreeListCtrl::DrawColumnTexts(CDC* dc, HTLITEM item, const RECT& row)
{
    const TLCTextCallback callback = m_tree.GetTextCallback();
    // The texts come from the callback, keyed by the item's data, so an item with zero data shows
    // only its label.
    if (!(m_style & TLS_HEADER) || !m_header || !callback || item->data == 0)
        return;
    const int columns = m_header->GetItemCount();
    if (columns <= 2)
        return;
    // Maps display positions to header items, so the texts follow columns that have been dragged
    // to another place.
    std::vector<int> order(static_cast<size_t>(columns));
    m_header->GetOrderArray(order.data(), columns);
    char buffer[kColumnTextSize];
    for (int u = 2; u < columns; ++u) {
        HDITEM info{};
        info.mask = HDI_LPARAM;
        m_header->GetItem(order[static_cast<size_t>(u)], &info);
        char key[16];
        // The callback identifies the column by the header item's lParam written as decimal text,
        // 7 as "7", and not by its position.
        std::snprintf(key, sizeof(key), "%d", static_cast<int>(info.lParam));
        // Emptied for each column, so a callback that writes nothing yields an empty text and not
        // that of the previous column.
        buffer[0] = '\0';
        UINT format = 0x800;
        callback(item->data, buffer, kColumnTextSize, key, &format);
        // Eight pixels are left free before the next column: one from 100 to 200 draws its text
        // between 100 and 192. The callback may have changed `format` before it is used here.
        RECT r{GetColumnsWidth(u) - m_offset.x, row.top, GetColumnsWidth(u + 1) - 8 - m_offset.x, row.bottom};
        if (!OwnerDrawsText(dc, item, u, buffer, format, r))
            dc->DrawText(buffer, -1, &r, format);
    }
}

void CZQTreeListCtrl::DrawCell(CDC* dc, HTLITEM item, const RECT& cell)
{
    const bool selected = (item->state & TLIS_SELECTED) != 0;
    const int o = (m_style & TLS_LARGE_ROWS) ? kLargeRowsLabelDrop : 0;
    // Centres the image across the cell: an image of 32 in a cell of 80 starts 24 pixels from the
    // left and ends at 56.
    const RECT image{cell.left + (Width(cell) - m_largeImage.cx) / 2, cell.top + o,
                     cell.left + (Width(cell) + m_largeImage.cx) / 2, cell.top + o + m_largeImage.cy};
    if (m_style & TLS_OWNER_ITEMS) {
        TLCDrawInfo info;
        info.dc = dc->GetSafeHdc();
        info.rect = image;
        // An owner-drawn cell is told the image rectangle, not that of the cell, and draws the
        // label itself as well.
        info.kind = TLDI_ICON_CELL | (selected ? TLDI_SELECTED : TLDI_NOT_SELECTED) |
                    (m_drawRow % 2 ? TLDI_ODD_ROW : TLDI_EVEN_ROW);
        info.item = item;
        Notify(TLN_DRAW_ITEM, reinterpret_cast<LPARAM>(&info));
        return;
    }
    const int index = selected ? item->selectedImage : item->image;
    if (index >= 0 && m_normalImages)
        m_normalImages->Draw(dc, index, POINT{image.left, image.top}, ILD_TRANSPARENT);
    RECT label{cell.left, cell.top + o + m_largeImage.cy + 2, cell.right, cell.bottom};
    const bool system = (m_style & TLS_LARGE_ROWS) != 0;
    if (selected) {
        dc->SetBkColor(system ? GetSysColor(COLOR_HIGHLIGHT) : m_selection);
        dc->SetTextColor(system ? GetSysColor(COLOR_HIGHLIGHTTEXT) : m_background);
        dc->SetBkMode(OPAQUE);
    } else {
        dc->SetBkColor(m_background);
        dc->SetTextColor((item->state & TLIS_COMMENT) ? m_comment : m_text);
        dc->SetBkMode(TRANSPARENT);
        // An unselected label keeps 3 pixels free on either side. This comes before wrapping, so
        // the lines are broken for the narrower width.
        InflateRect(&label, -3, 0);
    }
    // A selected label is given far more height than a cell usually has, so it is shown in full
    // and may reach below its cell; an unselected one is shortened to the space under the image.
    const auto lines = WrapLabel(dc, item->text, Width(label), selected ? 1000 : Height(label), selected);
    std::string joined;
    for (const auto& line : lines)
        joined += (joined.empty() ? "" : "\n") + line;
    if (selected) {
        RECT measured = label;
        dc->DrawText(joined.c_str(), -1, &measured, kLabelFormat | DT_CALCRECT);
        // Measuring shrinks the rectangle to the width of the text. Just the new height is kept
        // and the sides are put back, so the highlight spans the cell and the text is centred in
        // it.
        measured.left = label.left;
        measured.right = label.right;
        if (system)
            dc->FillSolidRect(&measured, GetSysColor(COLOR_HIGHLIGHT));
        else
            dc->FillSolidRect(&measured, m_selection);
        label = measured;
    }
    dc->DrawText(joined.c_str(), -1, &label, kLabelFormat);
}
