// The tree-list view's check icons (a table per view mode, taken from an
// image list and placed by an alignment code), its expand icons and the
// size of its tiles.
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListListBox.h"
#include "gui/composite/TreeListView.h"
#include "gui/controls/RectSize.h"
#include "gui/core/DIB.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DC.h"
#include "platform/user/CompiledResources.h"

#include <algorithm>

namespace {

// Pixels of this colour are left out of expand icons cut from a skin.
constexpr COLORREF kIconMaskColour = RGB(255, 0, 255);
// All four bits are set and cleared together, so the expand buttons never appear without their
// lines.
constexpr DWORD kExpandStyleBits = 0x838; // buttons, tree lines, top-level lines, children on demand

// The point of a rectangle an alignment code refers to.
POINT ReferencePoint(const RECT& r, int alignment)
{
    // Integer division drops the half pixel: a row from 10 to 31 has its middle at 20. Codes
    // without a case, 0 included, mean the top left corner.
    const int middle = (r.top + r.bottom) / 2;
    switch (alignment) {
    case 1: return POINT{r.left, middle};
    case 2: return POINT{r.left, r.bottom};
    case 3: return POINT{r.right, r.top};
    case 4: return POINT{r.right, middle};
    case 5: return POINT{r.right, r.bottom};
    case 6: return POINT{(r.left + r.right) / 2, middle};
    default: return POINT{r.left, r.top};
    }
}

} // namespace

void CZQ_ZQTLCView::ResetCheckIcons()
{
    for (CheckIcons& entry : m_checkIcons) {
        for (HICON& icon : entry.icons) {
            if (icon)
                DestroyIcon(icon);
            icon = nullptr;
        }
        entry.placement = RECT{};
        entry.alignment = 6;
    }
}

void CZQ_ZQTLCView::SetCheckIcons(int mode, CImageList* list, int viewMode, int x, int y, int alignment)
{
    // A null list counts as empty. Ticked and unticked are the least a list must hold, so a
    // shorter one switches the check icons off just as mode 0 does.
    const int count = list ? list->GetImageCount() : 0;
    if (mode == 0 || count < 2) {
        ResetCheckIcons();
        m_checkMode = 0;
    } else {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(list->GetSafeHandle(), &cx, &cy);
        // The placement is kept relative to the reference point of the item's rectangle, and the
        // switch shifts it so that the same point of the icon lands there. A 16 by 16 icon at x =
        // y = 0 with alignment 4 becomes {-16, -8, 0, 8}; in an item rectangle {0, 100, 200, 120}
        // the reference point is (200, 110), and PlaceCheckIcon returns {184, 102, 200, 118}.
        RECT placement{x, y, x + cx, y + cy};
        switch (alignment) {
        case 1: OffsetRect(&placement, 0, -cy / 2); break;
        case 2: OffsetRect(&placement, 0, -cy); break;
        case 3: OffsetRect(&placement, -cx, 0); break;
        case 4: OffsetRect(&placement, -cx, -cy / 2); break;
        case 5: OffsetRect(&placement, -cx, -cy); break;
        case 6: OffsetRect(&placement, -cx / 2, -cy / 2); break;
        default: break;
        }
        // Must be read before m_checkMode changes below. Switching on from off fills all nine view
        // modes alike, while a later call replaces just the entry of viewMode.
        const bool wasOn = m_checkMode != 0;
        for (int v = 0; v < 9; ++v) {
            if (wasOn && v != viewMode)
                continue;
            CheckIcons& entry = m_checkIcons[v];
            // The entry owns its handles, so the old icon is destroyed before it is replaced. A
            // list of two images leaves the third handle null, and DrawCheckIcon then keeps to the
            // first two.
            for (int i = 0; i < 3; ++i) {
                if (entry.icons[i])
                    DestroyIcon(entry.icons[i]);
                entry.icons[i] = i < count ? list->ExtractIcon(i) : nullptr;
            }
            entry.placement = placement;
            entry.alignment = alignment;
        }
        m_checkMode = mode;
    }
    RedrawItem(nullptr);
}

bool CZQ_ZQTLCView::ShowsCheckIcon(CZQ_ZQTLCViewItem* item, DWORD state, bool* ticked)
{
    // The state bit is only the starting value: HasCheckBox gets the same pointer afterwards and
    // may overwrite it with the item's own answer.
    if (ticked)
        *ticked = (state & TLIS_CHECKED) != 0;
    if (m_checkMode == 0 || !item)
        return false;
    const bool hasBox = item->HasCheckBox(ticked);
    // In mode 2 the icon views hide the box until the item is hot, checked or marked with
    // TLIS_STORED_80. Elsewhere mode 2 acts like any other nonzero mode.
    if (m_checkMode == 2 && (m_viewMode == 4 || m_viewMode == 6 || m_viewMode == 7))
        return hasBox && ((m_listbox && m_listbox->GetHotItem() == item) || (state & (TLIS_CHECKED | TLIS_STORED_80)));
    return hasBox;
}

RECT CZQ_ZQTLCView::PlaceCheckIcon(const RECT& in) const
{
    const CheckIcons& entry = m_checkIcons[std::clamp(m_viewMode, 0, 8)];
    const POINT at = ReferencePoint(in, entry.alignment);
    RECT placed = entry.placement;
    OffsetRect(&placed, at.x, at.y);
    return placed;
}

bool CZQ_ZQTLCView::HitTestCheckIcon(CZQ_ZQTLCViewItem* item, int x, int y)
{
    if (!item || !item->m_handle || !m_control || m_checkMode == 0)
        return false;
    RECT r{};
    if (!m_control->GetItemRect(item->m_handle, &r, 0))
        return false;
    // DrawCheckIcon places its icon through the same call, so a change in PlaceCheckIcon moves the
    // picture and its clickable area together.
    RECT icon = PlaceCheckIcon(r);
    if (GetStyle() & TLS_BUTTONS)
        OffsetRect(&icon, m_indent, 0);
    const POINT p{x - m_items.left, y - m_items.top};
    return PtInRect(&icon, p) != 0;
}

void CZQ_ZQTLCView::GetCheckIconRect(RECT* rect) const
{
    if (rect)
        *rect = m_checkIcons[std::clamp(m_viewMode, 0, 8)].placement;
}

int CZQ_ZQTLCView::GetIndentExtent(int levels, int iconWidth) const
{
    int extent = levels * m_indent;
    if (m_checkMode != 0)
        extent += m_checkSpacing + Width(m_checkIcons[std::clamp(m_viewMode, 0, 8)].placement);
    if (iconWidth)
        extent += iconWidth + m_iconSpacing;
    return extent;
}

void CZQ_ZQTLCView::GetItemCellRect(RECT* rect) const
{
    if (!rect)
        return;
    // m_picture is relative to the centre of an icon cell, so here the result need not start at 0,
    // 0 as it does for the other modes.
    if (m_viewMode == 4 || m_viewMode == 6) {
        *rect = m_picture;
        return;
    }
    int cx = 16, cy = 16;
    if (CImageList* images = m_control ? m_control->GetImageList(TLIL_NORMAL) : nullptr)
        ImageList_GetIconSize(images->GetSafeHandle(), &cx, &cy);
    *rect = RECT{0, 0, cx, cy};
}

void CZQ_ZQTLCView::DestroyExpandIcons()
{
    for (HICON& icon : m_expandIcons) {
        if (icon)
            DestroyIcon(icon);
        icon = nullptr;
    }
}

void CZQ_ZQTLCView::SetExpandIcons(bool on, CImageList* list)
{
    if (!on) {
        // The icons themselves are kept, so a later call with on set and no list can bring the
        // buttons back.
        m_style &= ~kExpandStyleBits;
    } else if (!list) {
        if (m_expandIcons[0] && m_expandIcons[1])
            m_style |= kExpandStyleBits;
    } else if (list->GetImageCount() >= 2) {
        DestroyExpandIcons();
        m_expandIcons[0] = list->ExtractIcon(0);
        m_expandIcons[1] = list->ExtractIcon(1);
        m_style |= kExpandStyleBits;
        int cx = 0, cy = 0;
        ImageList_GetIconSize(list->GetSafeHandle(), &cx, &cy);
        // The indent must leave room around the button, and m_expandRect is centred with the
        // indent that results, so this comes first. With an indent of 16 and an icon 9 wide the
        // rectangle runs from 3 to 12.
        if (m_indent < cx + 2)
            SetIndent(cx + 2);
        m_expandRect = RECT{0, 0, cx, cy};
        OffsetRect(&m_expandRect, (m_indent - cx) / 2, 0);
    } else {
        m_style &= ~kExpandStyleBits;
    }
    SetViewMode(m_viewMode);
    RedrawItem(nullptr);
}

void CZQ_ZQTLCView::SetExpandIconsFromBitmap(bool on, const CZQ_DIB* bitmap, const RECT& collapsed,
                                             const RECT& expanded)
{
    const int w = Width(collapsed), h = Height(collapsed);
    CImageList list;
    CZQ_DIB parts[2], strip;
    HBITMAP made = nullptr;
    if (bitmap && !bitmap->IsEmpty() && w > 0 && h > 0 && list.Create(w, h, ILC_COLOR24 | ILC_MASK, 2, 0) &&
        parts[0].CopyFrom(*bitmap, &collapsed) && parts[1].CopyFrom(*bitmap, &expanded) &&
        strip.Create(2 * w, h, 24, 0)) {
        // Strip pixels that neither part covers keep the mask colour and so turn out transparent.
        strip.Fill24(kIconMaskColour);
        parts[0].CopyInto(strip, 0, 0);
        parts[1].CopyInto(strip, w, 0);
        if (strip.ToBitmap(&made, 2 * w, h, kIconMaskColour) && made)
            ImageList_AddMasked(list.GetSafeHandle(), made, kIconMaskColour);
    }
    if (made)
        DeleteObject(made);
    // The list is passed on even when a step above failed: it is then empty, and SetExpandIcons
    // clears the style bits. The view keeps icons extracted from the list, so the list itself may
    // end here.
    SetExpandIcons(on, &list);
}

// ---- tiles ----

SIZE CZQ_ZQTLCView::MeasureTile(CZQ_ZQTLCViewItem* item)
{
    if (m_viewMode != 5 || !item || !m_control)
        return SIZE{0, 0};
    CClientDC dc(m_control);
    CFont* old = dc.SelectObject(m_font.get());
    RECT text{0, 0, 0, 0};
    dc.DrawText(item->GetText(), &text, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    dc.SelectObject(old);
    RECT cell{};
    GetItemCellRect(&cell);
    // A text of 80 by 13 beside a cell of 16 by 16 needs 101 by 17, before any check icon is
    // added.
    SIZE size{Width(text) + Width(cell) + 5, std::max(Height(text), Height(cell)) + 1};
    bool ticked = false;
    if (item->m_handle && ShowsCheckIcon(item, m_control->GetItemState(item->m_handle), &ticked))
        size.cx += m_checkSpacing + Width(m_checkIcons[5].placement);
    return size;
}

void CZQ_ZQTLCView::FitTile(CZQ_ZQTLCViewItem* item)
{
    const SIZE needed = MeasureTile(item);
    // MeasureTile also answers zero when there is no control, so m_control can be used below this
    // test.
    if (needed.cx == 0 && needed.cy == 0)
        return;
    const SIZE cell = m_control->GetItemSize();
    if (cell.cx >= needed.cx && cell.cy >= needed.cy)
        return;
    const SIZE fitted{std::max(cell.cx, needed.cx), std::max(cell.cy, needed.cy)};
    m_control->SetItemSizeBySize(fitted);
    m_control->SetIconSize(1, fitted.cx, fitted.cy);
}

void CZQ_ZQTLCView::FitAllTiles()
{
    if (!m_control)
        return;
    // FitTile only ever enlarges the common tile size, so it starts from a tiny one here;
    // otherwise tiles could not shrink after a long text is gone.
    m_control->SetItemSizeBySize(SIZE{5, 5});
    for (HTLITEM h = m_control->GetRootItem(); h; h = NextInTreeOrder(h))
        FitTile(ItemOf(h));
}
