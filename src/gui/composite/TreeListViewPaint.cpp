// How a tree-list view paints the items of its control: rows with indent,
// tree lines, check icons, text, comment line and report columns; icon
// cells with a framed picture box and a wrapped label; the background.
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListHeader.h"
#include "gui/composite/TreeListListBox.h"
#include "gui/composite/TreeListView.h"
#include "gui/controls/RectSize.h"
#include "gui/core/DCLayer.h"
#include "gui/core/DIB.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/user/CompiledResources.h"
#include "platform/win32/Errors.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT kSelectedLabelFormat = 0x2811; // centred, word breaks, no prefix, edit control
constexpr UINT kPaintedLabelFormat = 0xA811;  // the same with an end ellipsis
constexpr DWORD kDrawSelected = 0x2;
constexpr DWORD kDrawIconCell = 0x8;
constexpr DWORD kDrawBottomClipped = 0x40;
constexpr DWORD kDrawOddRow = 0x100;
constexpr DWORD kNoCellFrames = 0x800000; // control ex-style bit the view reads

// A text wider than its rectangle: "..." at the rectangle's left, and the
// text right-aligned after it so that its end shows.
void LeftEllipsis(CDC* dc, const CString& text, RECT* t, UINT* format)
{
    // The ellipsis bit is the view's own and must not reach DrawText. A text that fits leaves t
    // and the format unchanged.
    RECT measured = *t;
    dc->DrawText(text, &measured, (*format & ~TLV_LEFT_ELLIPSIS) | DT_CALCRECT);
    if (Width(measured) <= Width(*t))
        return;
    const UINT dotsFormat = (*format & ~(TLV_LEFT_ELLIPSIS | DT_CENTER | DT_RIGHT)) | DT_LEFT;
    RECT dots = *t;
    dc->DrawText("...", &dots, dotsFormat);
    // The second call only measures, to find where the dots end. In a rectangle from 100 to 200
    // with dots 9 wide, the text is left with 111 to 200.
    dc->DrawText("...", &dots, dotsFormat | DT_CALCRECT);
    t->left = dots.right + 2;
    *format = (*format & ~DT_CENTER) | DT_RIGHT;
}

// The drop markers of icon cells and tiles (pen chosen): an arrow along the
// cell's right edge for after, its left edge for before.
void CellDropMarker(CDC* dc, const RECT& r, bool after)
{
    // s points into the cell, so both markers stay inside it. For a cell {0, 0, 100, 40} and
    // after, the tip is at (100, 20) and the shaft reaches back to x = 90.
    const int m = (r.top + r.bottom) / 2, e = after ? r.right : r.left, s = after ? -1 : 1;
    const POINT p[] = {{e, r.top + 1},
                       {e, m},
                       {e + s * 5, m - 5},
                       {e + s * 5, m - 3},
                       {e + s * 10, m - 3},
                       {e + s * 10, m + 3},
                       {e + s * 5, m + 3},
                       {e + s * 5, m + 5},
                       {e, m},
                       {e, r.bottom - 1}};
    dc->Polyline(p, 10);
}

// The mark of a drop-highlighted icon cell or tile: a filled arrow pointing
// up and right from the picture's centre.
void CellDropHighlight(CDC* dc, const RECT& picture, COLORREF fill)
{
    const int x = (picture.left + picture.right) / 2, y = (picture.top + picture.bottom) / 2;
    const POINT p[] = {{x, y},          {x + 8, y},     {x + 6, y - 2}, {x + 10, y - 6},
                       {x + 6, y - 10}, {x + 2, y - 6}, {x, y - 8},     {x, y}};
    // View colours may carry an alpha in the top byte, which a brush colour must not have.
    CBrush brush(fill & 0xFFFFFF);
    CBrush* old = dc->SelectObject(&brush);
    dc->Polygon(p, 8);
    dc->SelectObject(old);
}

void DottedHLine(CDC* dc, int x1, int x2, int y, COLORREF colour)
{
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); x += 2)
        dc->SetPixelV(x, y, colour);
}

void DottedVLine(CDC* dc, int y1, int y2, int x, COLORREF colour)
{
    // Starting at an even y keeps the dots of neighbouring rows in step: a row from 0 to 20 ends
    // with a dot at 20, and the next one, from 21, begins at 22.
    for (int y = std::min(y1, y2) + (std::min(y1, y2) & 1); y <= std::max(y1, y2); y += 2)
        dc->SetPixelV(x, y, colour);
}

void DottedFrame(CDC* dc, const RECT& r, COLORREF colour)
{
    // The right and bottom edges of a RECT lie outside it, while the dotted lines include both
    // their ends, hence the - 1.
    DottedHLine(dc, r.left, r.right - 1, r.top, colour);
    DottedHLine(dc, r.left, r.right - 1, r.bottom - 1, colour);
    DottedVLine(dc, r.top, r.bottom - 1, r.left, colour);
    DottedVLine(dc, r.top, r.bottom - 1, r.right - 1, colour);
}

} // namespace

void CZQ_ZQTLCView::AddHitRect(const RECT& rect)
{
    // UnionRect ignores an empty rectangle, so the first part drawn after a reset becomes the
    // whole area.
    if (m_collectHits)
        UnionRect(&m_hit, &m_hit, &rect);
}

void CZQ_ZQTLCView::FlushHitRect(CZQ_ZQTLCViewItem* item)
{
    // An item that drew nothing passes on no area. The reset below happens in either case, so that
    // the next item does not inherit this one's parts.
    if (m_collectHits && item && item->m_handle && m_control && !IsRectEmpty(&m_hit))
        m_control->SetItemClip(item->m_handle, &m_hit);
    m_hit = RECT{};
}

// A colour whose top byte is below 255 is laid over what is below at that
// alpha; without alpha blending (or at 255) it is filled opaque.
void CZQ_ZQTLCView::FillAlpha(CDC* dc, const RECT& rect, COLORREF colour)
{
    const BYTE alpha = static_cast<BYTE>(colour >> 24);
    const ZQAlphaBlendProc blend = GetAlphaBlendProc();
    CZQDCLayer fill;
    // Recreate can fail too, and the fill is then opaque like the one without a blend function, so
    // the area is painted in every case.
    if (blend && alpha != 255 && !IsRectEmpty(&rect) && fill.Recreate(dc->GetSafeHdc(), &rect, alpha, false)) {
        CDC::FromHandle(fill.GetDC())->FillSolidRect(&rect, colour & 0xFFFFFF);
        // One constant alpha applies to the whole fill: 128 gives about half the colour and half
        // of what was there. The layer is addressed with the same coordinates as the target, so
        // source and destination rectangles are equal.
        const BLENDFUNCTION constant{AC_SRC_OVER, 0, alpha, 0};
        blend(dc->GetSafeHdc(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, fill.GetDC(),
              rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, constant);
    } else {
        dc->FillSolidRect(&rect, colour & 0xFFFFFF);
    }
    AddHitRect(rect);
}

bool CZQ_ZQTLCView::SetBackgroundBitmaps(DWORD which, const CZQ_DIB* bitmap, const RECT* source,
                                         const tagsZQGUIGenericOptions* parameters)
{
    for (int i = 0; i < kBackgroundBitmapCount; ++i) {
        // Bit i selects slot i, so a value of 5 fills slots 0 and 2 with the same picture.
        if (!(which & (1u << i)))
            continue;
        std::unique_ptr<CZQ_DIB>& kept = m_backgroundBitmaps[i];
        if (!kept)
            kept = std::make_unique<CZQ_DIB>();
        // A failure ends the call at once: slots filled earlier keep the new picture, and the
        // parameters are not stored. An unfilled slot may stay allocated but empty, which
        // EraseBackground treats as having no bitmap.
        if (!bitmap || !kept->CopyFrom(*bitmap, source))
            return false;
    }
    if (parameters)
        m_backgroundParameters = std::make_unique<tagsZQGUIGenericOptions>(*parameters);
    return true;
}

int CZQ_ZQTLCView::EraseBackground(TLCDrawInfo* record)
{
    if (!record)
        return 0;
    CDC* dc = CDC::FromHandle(record->dc);
    const RECT r = record->rect;
    const auto usable = [this](int which) -> CZQ_DIB* {
        CZQ_DIB* bitmap = m_backgroundBitmaps[which].get();
        return bitmap && !bitmap->IsEmpty() ? bitmap : nullptr;
    };
    // A scroll arrow under the mouse that is being drawn shows its pressed
    // or hilite look.
    CZQ_DIB* chosen = nullptr;
    int pressed = 0;
    RECT arrow{};
    // Comparing the rectangles tells whether the arrow under the mouse is the part being erased
    // now. If the wanted bitmap is missing, the choice below still applies.
    if (m_control && m_control->GetPressedArea(&pressed, &arrow) != TLPA_NONE && EqualRect(&arrow, &r))
        chosen = usable(pressed ? kPressedBitmap : kHiliteBitmap);
    if (!chosen)
        chosen = usable((record->kind & TLDI_ARROW_PRESSED) ? kPressedBitmap : kStandardBitmap);
    // Without a usable bitmap the area gets the plain background colour and a sunken edge.
    if (!chosen) {
        dc->FillSolidRect(&r, m_colours[1]);
        RECT edge = r;
        dc->DrawEdge(&edge, EDGE_SUNKEN, BF_RECT);
        return 0;
    }
    dc->SaveDC();
    // The bitmap may be larger than the area. The clip is undone by RestoreDC, so it does not
    // affect later drawing on this context.
    dc->IntersectClipRect(&r);
    if (m_backgroundParameters)
        chosen->DrawWithParams(dc->GetSafeHdc(), &record->paint, m_backgroundParameters.get());
    else
        chosen->Draw(dc->GetSafeHdc(), r.left, r.top, SRCCOPY);
    dc->RestoreDC(-1);
    return 0;
}

HRESULT CZQ_ZQTLCView::MeasureItem(TLCMeasureInfo* record)
{
    CZQ_ZQTLCViewItem* item = record ? ItemOf(record->item) : nullptr;
    if (!item)
        return E_FAIL;
    const SIZE icon = item->GetIconSize();
    int levels = 0;
    // The number of ancestors is the depth, so a root item has 0 levels.
    for (HTLITEM p = m_control->GetParentItem(record->item); p; p = m_control->GetParentItem(p))
        ++levels;
    CClientDC dc(m_control);
    CFont* old = dc.SelectObject(m_font.get());
    const int text = dc.GetTextExtent(item->GetText()).cx;
    dc.SelectObject(old);
    // With a 16 by 16 icon, two ancestors, an indent of 16 and a text 50 wide, the item measures
    // 17 high and 16 + 3 + 32 + 50 = 101 wide.
    record->height = icon.cy + 1;
    record->width = icon.cx + 3 + levels * m_indent + text;
    return 0;
}

HRESULT CZQ_ZQTLCView::DrawItem(CDC* dc, const RECT& rect, DWORD flags, CZQ_ZQTLCViewItem* item)
{
    if (!dc || !item)
        return E_FAIL;
    // Set again for each item before its painter runs, because AddHitRect and FlushHitRect do
    // nothing useful for the control while it is false.
    m_collectHits = (GetExStyle() & TLXS_HIT_MARGINS) != 0;
    switch (m_viewMode) {
    case 0:
    case 1: return DrawRowItem(dc, rect, flags, item, false);
    case 2:
    case 3: return DrawRowItem(dc, rect, flags, item, true);
    case 4:
    case 6: return DrawIconItem(dc, rect, flags, item);
    case 5: return DrawTileItem(dc, rect, flags, item);
    // Mode 7 mixes both looks, and the flag decides for each item whether it is a cell or a row.
    case 7:
        return (flags & kDrawIconCell) ? DrawIconItem(dc, rect, flags, item)
                                       : DrawRowItem(dc, rect, flags, item, false);
    default: return E_FAIL;
    }
}

int CZQ_ZQTLCView::DrawIndent(CDC* dc, const RECT& row, CZQ_ZQTLCViewItem* item, int x)
{
    const DWORD style = GetStyle();
    int levels = 0;
    for (HTLITEM p = m_control->GetParentItem(item->m_handle); p; p = m_control->GetParentItem(p))
        ++levels;
    // With this bit root items get an indent column as well, which gives them room for lines and a
    // button.
    if (style & 0x20)
        ++levels;
    const int xi = x + levels * m_indent;
    const int middle = (row.top + row.bottom) / 2;
    if (style & TLS_TREE_LINES) {
        HTLITEM node = item->m_handle;
        // Walks from the item's own column out towards the root. An ancestor with a later sibling
        // needs a line through the full row; a last child gets one only down to the middle, which
        // forms the corner. With an indent of 16, two levels and x = 0, the lines are at 24 and
        // then 8.
        for (int b = 0; b < levels && node; ++b, node = m_control->GetParentItem(node)) {
            const int lx = xi - m_indent / 2 - b * m_indent;
            if (m_control->GetNextSiblingItem(node))
                DottedVLine(dc, row.top, row.bottom - 1, lx, m_colours[6]);
            else if (b == 0)
                DottedVLine(dc, row.top, middle, lx, m_colours[6]);
        }
        if (row.left < xi && levels > 0)
            DottedHLine(dc, xi - m_indent / 2, xi, middle, m_colours[6]);
    }
    const DWORD state = m_control->GetItemState(item->m_handle);
    constexpr DWORD kShownStates = 0x17; // shown, selected, expanded, movable
    // Comes after the tree lines so that the button covers them where they cross.
    if ((style & TLS_BUTTONS) && levels > 0 && item->CanExpand() && (state & kShownStates)) {
        if (HICON icon = m_expandIcons[(state & TLIS_EXPANDED) ? 1 : 0]) {
            RECT r = m_expandRect;
            // m_expandRect already holds the horizontal margin within a column, so only the start
            // of the last column is added. Vertically the button is centred: an icon 9 high in a
            // row from 20 to 40 starts at 25.
            OffsetRect(&r, xi - m_indent, (row.top + row.bottom - (r.bottom - r.top)) / 2 - r.top);
            DrawIconEx(dc->GetSafeHdc(), r.left, r.top, icon, Width(r), r.bottom - r.top, 0, nullptr, DI_NORMAL);
            AddHitRect(r);
        }
    }
    return levels * m_indent;
}

int CZQ_ZQTLCView::DrawCheckIcon(CDC* dc, const RECT& area, bool ticked, bool third)
{
    const CheckIcons& entry = m_checkIcons[std::clamp(m_viewMode, 0, 8)];
    const RECT placed = PlaceCheckIcon(area);
    // Icon 0 is ticked and icon 1 unticked. The third look wins over both, but only if the image
    // list supplied an icon for it.
    HICON icon = entry.icons[ticked ? 0 : 1];
    if (third && entry.icons[2])
        icon = entry.icons[2];
    if (icon)
        DrawIconEx(dc->GetSafeHdc(), placed.left, placed.top, icon, Width(placed), placed.bottom - placed.top, 0,
                   nullptr, DI_NORMAL);
    AddHitRect(placed);
    // The space is returned even when there is no icon to draw, so the texts of rows with a check
    // box stay aligned.
    return m_checkSpacing + Width(placed);
}

HRESULT CZQ_ZQTLCView::DrawRowItem(CDC* dc, const RECT& rect, DWORD flags, CZQ_ZQTLCViewItem* item, bool columns)
{
    // A row cut off at the bottom is left unpainted but still reported as a success.
    if (flags & kDrawBottomClipped)
        return 0;
    m_hit = RECT{};
    RECT row = rect;
    RECT area{};
    m_control->GetArea(TLA_ITEMS, &area);
    // The background and the text may use the full width of the item area, even where the passed
    // rectangle is narrower.
    row.right = area.right;
    const DWORD state = m_control->GetItemState(item->m_handle);
    const bool selected = (flags & kDrawSelected) != 0;
    const bool inactive = (state & TLIS_COMMENT) && m_colours[13] != kNoColour;
    COLORREF text = inactive ? m_colours[13] : m_colours[0];
    if (!selected) {
        COLORREF colour = m_colours[1];
        if (item->GetBackgroundColor(&colour, false))
            dc->FillSolidRect(row.left, row.top, std::max(Width(row), Width(m_frame)), row.bottom - row.top, colour);
        dc->SetBkMode(TRANSPARENT);
        if ((GetExStyle() & kViewAlternateRows) && (flags & kDrawOddRow)) {
            // Laid over the item's own background, so a translucent stripe colour lets that colour
            // show through.
            FillAlpha(dc, RECT{row.left - 1, row.top, row.right, row.bottom}, m_colours[12]);
            text = inactive ? m_colours[13] : m_colours[11];
        }
    } else {
        COLORREF colour = m_active ? m_colours[3] : m_colours[5];
        // The result is not needed: if the item does not replace the colour, the selection colour
        // chosen above remains.
        item->GetBackgroundColor(&colour, true);
        FillAlpha(dc, RECT{row.left - 1, row.top, std::max<LONG>(row.right, row.left + Width(m_frame)), row.bottom},
                  colour);
        dc->SetBkColor(colour & 0xFFFFFF);
        // Over a translucent selection an opaque text background would paint solid boxes behind
        // the letters.
        dc->SetBkMode((colour >> 24) < 255 ? TRANSPARENT : OPAQUE);
        text = m_colours[4];
    }
    dc->SetTextColor(text);
    CFont* oldFont = dc->SelectObject(m_font.get());

    // x moves right past the indent, the check icon and the item's icon in turn; each part returns
    // or reports the width it used, and the label starts where x ends.
    int x = rect.left + DrawIndent(dc, row, item, rect.left);
    bool ticked = false;
    if (ShowsCheckIcon(item, state, &ticked))
        x += DrawCheckIcon(dc, RECT{x, rect.top, row.right, rect.bottom - 1}, ticked, (state & TLIS_STORED_80) != 0);
    // The start before the item's icon places the drop marks below, while the one after it, stored
    // further down, decides which columns are covered.
    item->m_textStart = static_cast<short>(x);
    RECT drawn{};
    if (item->DrawIcon(dc, x, rect.top, row.right, rect.bottom - 1, 0, &drawn)) {
        x += Width(drawn) + m_iconSpacing;
        AddHitRect(drawn);
    }
    item->m_textStartAfterIcon = static_cast<short>(x);

    const CString label = item->GetText();
    int frameEnd = row.right;
    const bool focused = m_active && selected && item->m_handle == m_focus;
    if (!label.IsEmpty()) {
        UINT format = item->GetTextFormat();
        if (!format)
            format = m_defaultFormat;
        format |= DT_NOPREFIX;
        RECT t{x, row.top, row.right, row.bottom};
        // The focused row shows its label in full, running over the columns if need be, and
        // frameEnd records how far it reaches. Centred and right-aligned texts are left out
        // because they do not grow to the right from x.
        if (focused && !(format & (DT_CENTER | DT_RIGHT))) {
            RECT measured = t;
            dc->DrawText(label, &measured, format | DT_CALCRECT | DT_NOCLIP);
            format |= DT_NOCLIP;
            frameEnd = measured.right + 3;
        } else if (columns && m_header) {
            // Other rows keep the label within the first two columns, moved by the scroll
            // position.
            t.right = m_control->GetColumnsWidth(2) - m_control->GetScrollPosition().x - m_textRightMargin;
        }
        // With DT_NOCLIP the label is shown whole, so there is nothing to shorten.
        if ((format & TLV_LEFT_ELLIPSIS) && !(format & DT_NOCLIP))
            LeftEllipsis(dc, label, &t, &format);
        format &= ~TLV_LEFT_ELLIPSIS;
        const int h = m_fontHeight;
        // Three and a half text heights are the least for a comment line. With a font height of 13
        // the row must be 45 high, and the comment then starts 19 below the label.
        if (row.bottom - row.top >= h * 7 / 2) {
            RECT top = t;
            dc->DrawText(label, &top, format);
            t.top += h * 3 / 2;
            const COLORREF previous = dc->SetTextColor(m_colours[2]);
            RECT comment = t;
            dc->DrawText(item->GetComment(), &comment, DT_NOPREFIX | DT_NOCLIP);
            dc->SetTextColor(previous);
        } else {
            // Centres the single line and lifts it by one pixel: with a font height of 13, a row
            // from 20 to 40 puts the text at 22.
            t.top = (row.top + row.bottom - h) / 2 - 1;
            dc->DrawText(label, &t, format);
        }
        item->m_textRect = t;
        RECT measured = t;
        dc->DrawText(label, &measured, format | DT_CALCRECT);
        AddHitRect(measured);
    }
    if (focused && m_colours[10] != kNoColour)
        DottedFrame(dc, RECT{row.left, row.top - 1, frameEnd, row.bottom}, m_colours[10]);

    if (columns && m_header && m_listbox) {
        const int count = m_header->GetItemCount();
        // At least one element, so that data() points at real storage even for a header without
        // columns.
        std::vector<int> order(static_cast<size_t>(std::max(count, 1)));
        m_header->GetOrderArray(order.data(), count);
        const int scroll = m_control->GetScrollPosition().x;
        const int base = m_control->GetColumnsWidth(0);
        // Positions count in display order, which the user may have changed. The first two belong
        // to the label, so the cells begin with the third.
        for (int u = 2; u < count; ++u) {
            HDITEM info{};
            info.mask = HDI_LPARAM;
            m_header->GetItem(order[static_cast<size_t>(u)], &info);
            RECT c{};
            m_header->GetItemRect(order[static_cast<size_t>(u)], &c);
            const int left = c.left + base - scroll, right = c.right + base - scroll;
            // A cell is skipped when its left edge is not clear of the label's start or, in the
            // focused row, of the label's end. With frameEnd at 210, a column starting at 200 is
            // left out.
            if (left <= std::max<int>(item->m_textStartAfterIcon, focused ? frameEnd : 0))
                continue;
            RECT cell{std::max(left, x), row.top, right, row.bottom};
            if (row.bottom - row.top < 2 * m_fontHeight)
                cell.top = (row.top + row.bottom - m_fontHeight) / 2 - 1;
            // The column is passed by its lParam and not by its position, so the item gets the
            // same key wherever the column has been moved.
            m_listbox->DrawColumnCell(dc, cell, static_cast<int>(info.lParam), item);
        }
    }

    const int xs = item->m_textStart, top = row.top, bottom = row.bottom;
    CPen pen(PS_SOLID, 1, m_colours[0]);
    CPen* oldPen = dc->SelectObject(&pen);
    auto marker = [&](bool after) {
        // The arrow reaches from the line into the row: upwards from the bottom edge for after,
        // downwards from the top edge for before. Its tip touches the line at xs + 7.
        const int e = after ? bottom - 1 : top + 1, s = after ? -1 : 1;
        const POINT p[] = {{row.left, e},        {xs + 7, e},           {xs + 2, e + s * 5},  {xs + 4, e + s * 5},
                           {xs + 4, e + s * 10}, {xs + 10, e + s * 10}, {xs + 10, e + s * 5}, {xs + 12, e + s * 5},
                           {xs + 7, e},          {row.right, e}};
        dc->Polyline(p, 10);
    };
    if (item->m_handle == m_dropAfter)
        marker(true);
    if (item->m_handle == m_dropBefore)
        marker(false);
    if (std::find(m_dropHighlights.begin(), m_dropHighlights.end(), item) != m_dropHighlights.end()) {
        const POINT p[] = {{xs - 10, top + 10}, {xs - 2, top + 10}, {xs - 4, top + 8},  {xs, top + 4},
                           {xs - 4, top},       {xs - 8, top + 4},  {xs - 10, top + 2}, {xs - 10, top + 10}};
        dc->Polyline(p, 8);
    }
    // The pen must leave the context before its destructor deletes it at the end of the method.
    // The font goes back too, so OnDrawn does not find the view's font selected.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldFont);
    item->OnDrawn(dc, rect.left, rect.top, rect.right, rect.bottom, m_viewMode);
    FlushHitRect(item);
    return 0;
}

HRESULT CZQ_ZQTLCView::DrawIconItem(CDC* dc, const RECT& rect, DWORD flags, CZQ_ZQTLCViewItem* item)
{
    m_hit = RECT{};
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    RECT box{rect.left + 1, rect.top + 1, rect.right, rect.bottom};
    // m_label and m_picture are relative to the cell's centre, so one pair of rectangles serves
    // cells at any position.
    RECT label = m_label;
    OffsetRect(&label, cx, cy);
    const bool selected = (flags & kDrawSelected) != 0;
    const DWORD state = m_control->GetItemState(item->m_handle);
    CFont* oldFont = dc->SelectObject(m_font.get());
    const CString text = item->GetText();
    UINT format = kPaintedLabelFormat;
    if (selected) {
        dc->SetTextColor(m_colours[4]);
        format = kSelectedLabelFormat;
        RECT measured = label;
        // Gives the selected label extra height, so the whole text can wrap instead of ending in
        // an ellipsis.
        measured.bottom += rect.bottom - rect.top;
        dc->DrawText(text, &measured, format | DT_CALCRECT);
        const int w = Width(measured);
        // DT_CALCRECT shrinks the width to the text, so it is centred again. A text 50 wide in a
        // label from 10 to 90 runs from 25 to 75, and from 23 to 77 with the margin.
        measured.left = label.left + (Width(label) - w) / 2;
        measured.right = measured.left + w;
        InflateRect(&measured, 2, 2);
        label = measured;
        // A label taller than the cell stretches the box, so the selection fill and the frame
        // below still enclose it.
        box.bottom = std::max(box.bottom, label.bottom);
        const COLORREF colour = m_active ? m_colours[3] : m_colours[5];
        // Without a separate label colour the whole box is filled; otherwise only the label is.
        if (m_colours[9] == kNoColour)
            FillAlpha(dc, box, colour);
        else
            FillAlpha(dc, label, m_colours[9]);
        dc->SetBkMode(TRANSPARENT);
        if (m_active && item->m_handle == m_focus && m_colours[10] != kNoColour)
            DottedFrame(dc, label, m_colours[10]);
    } else {
        const bool inactive = (state & TLIS_COMMENT) && m_colours[13] != kNoColour;
        dc->SetTextColor(inactive ? m_colours[13] : m_colours[0]);
        dc->SetBkMode(TRANSPARENT);
        label.bottom -= 3;
    }
    RECT picture = m_picture;
    OffsetRect(&picture, cx, cy);
    RECT drawn{};
    // Drawn after the selection fill, which would otherwise cover the picture.
    if (item->DrawIcon(dc, picture.left, picture.top, picture.right, picture.bottom, 0, &drawn))
        AddHitRect(drawn);
    if (!(GetExStyle() & kNoCellFrames)) {
        dc->FillSolidRect(box.left, box.top, 1, box.bottom - box.top, m_colours[7]);
        dc->FillSolidRect(box.left, box.top, Width(box), 1, m_colours[7]);
        // The right and bottom lines come last and so own the corners they share with the other
        // two.
        dc->FillSolidRect(box.right - 1, box.top, 1, box.bottom - box.top, m_colours[8]);
        dc->FillSolidRect(box.left, box.bottom - 1, Width(box), 1, m_colours[8]);
    }
    bool ticked = false;
    if (ShowsCheckIcon(item, state, &ticked))
        DrawCheckIcon(dc, rect, ticked, (state & TLIS_STORED_80) != 0);
    dc->DrawText(text, &label, format);
    item->m_textRect = label;
    AddHitRect(label);
    DrawCellDropMarks(dc, rect, picture, item, true);
    dc->SelectObject(oldFont);
    item->OnDrawn(dc, rect.left, rect.top, rect.right, rect.bottom, m_viewMode);
    FlushHitRect(item);
    return 0;
}

HRESULT CZQ_ZQTLCView::DrawTileItem(CDC* dc, const RECT& rect, DWORD flags, CZQ_ZQTLCViewItem* item)
{
    m_hit = RECT{};
    const DWORD state = m_control->GetItemState(item->m_handle);
    bool ticked = false;
    const int check = ShowsCheckIcon(item, state, &ticked)
                          ? DrawCheckIcon(dc, rect, ticked, (state & TLIS_STORED_80) != 0)
                          : 0;
    RECT text{rect.left + check, rect.top, rect.right - 1, rect.bottom};
    RECT cell{};
    GetItemCellRect(&cell);
    // Moves the cell to the tile's corner whatever its own origin is, behind the check icon if
    // there is one.
    OffsetRect(&cell, text.left - cell.left, text.top - cell.top);
    RECT drawn{};
    if (item->DrawIcon(dc, cell.left, cell.top, cell.right, cell.bottom, 0, &drawn)) {
        // Uses the area the item really drew, which may differ from the cell. If it drew nothing,
        // the text stays at the left.
        text.left = drawn.right + m_iconSpacing;
        AddHitRect(drawn);
    }
    text.right -= 2;
    CFont* oldFont = dc->SelectObject(m_font.get());
    CString label = item->GetText();
    // Measuring overwrites text.right, so the limit is saved first. With a limit of 197, a text
    // measured to 260 is cut back to 197 and the box ends at 199; one measured to 120 gives a box
    // ending at 122.
    const LONG right = text.right;
    dc->DrawText(label, &text, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX | DT_MODIFYSTRING);
    text.right = std::min(text.right, right);
    const RECT box{text.left - 2, rect.top, text.right + 2, rect.bottom};
    dc->SetBkMode(TRANSPARENT);
    if (flags & kDrawSelected) {
        dc->SetTextColor(m_colours[4]);
        FillAlpha(dc, box, m_active ? m_colours[3] : m_colours[5]);
    } else {
        const bool inactive = (state & TLIS_COMMENT) && m_colours[13] != kNoColour;
        dc->SetTextColor(inactive ? m_colours[13] : m_colours[0]);
    }
    dc->DrawText(label, &text, DT_SINGLELINE | DT_NOPREFIX);
    item->m_textRect = text;
    AddHitRect(text);
    if ((flags & kDrawSelected) && m_active && item->m_handle == m_focus && m_colours[10] != kNoColour)
        DottedFrame(dc, RECT{box.left, box.top, box.right - 1, box.bottom - 1}, m_colours[10]);
    // Tiles pass false for edges, so they show the drop highlight but no before or after marker.
    DrawCellDropMarks(dc, rect, cell, item, false);
    dc->SelectObject(oldFont);
    item->OnDrawn(dc, rect.left, rect.top, rect.right, rect.bottom, m_viewMode);
    FlushHitRect(item);
    return 0;
}

void CZQ_ZQTLCView::DrawCellDropMarks(CDC* dc, const RECT& rect, const RECT& picture, CZQ_ZQTLCViewItem* item,
                                      bool edges)
{
    CPen pen(PS_SOLID, 1, m_colours[0]);
    CPen* oldPen = dc->SelectObject(&pen);
    if (edges && item->m_handle == m_dropAfter)
        CellDropMarker(dc, rect, true);
    if (edges && item->m_handle == m_dropBefore)
        CellDropMarker(dc, rect, false);
    // An item can be highlighted as well as marked before or after. The arrow is outlined with the
    // pen selected above, so the old pen is restored only after it.
    if (std::find(m_dropHighlights.begin(), m_dropHighlights.end(), item) != m_dropHighlights.end())
        CellDropHighlight(dc, picture, m_colours[3]);
    dc->SelectObject(oldPen);
}
