// The programme grid's drawing and interaction: the grid control's
// notifications, the programme boxes (double-buffered, clipped to the
// visible area), band captions, messages, the header with logos and names,
// the highlight that follows mouse, keys and remote, and scrolling to a
// channel or a time of day.
#include "tvrecorder/EPGProgrammDlg.h"

#include "core/ResourceString.h"
#include "gui/composite/TreeListCtrl.h"
#include "platform/mfc/CommonControls.h"
#include "gui/composite/TreeListEvents.h"
#include "gui/composite/TreeListHeader.h"
#include "gui/composite/TreeListViewItem.h"
#include "pictures/DIB.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/ChannelListStore.h"
#include "tvrecorder/ProgrammeGuideData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace {

// The comparisons are strict, so rectangles that merely touch do not overlap: a box from 0 to 50
// and one from 50 to 90 share an edge but no pixel. RECT's right and bottom edges lie outside the
// area, which this matches.
bool Overlaps(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// Converts the grid area from dialog to screen and then to grid-client coordinates, the system
// BoxOf and the drawing code use. The count of 2 maps the RECT as its two corner points. Without a
// grid the rectangle comes back in dialog coordinates, so callers that compare it with boxes need
// the grid to exist.
RECT CEPGProgrammDlg::VisibleArea() const
{
    RECT v = m_rcGridArea;
    if (m_pGrid) {
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&v), 2);
        ::MapWindowPoints(nullptr, m_pGrid->GetSafeHwnd(), reinterpret_cast<POINT*>(&v), 2);
    }
    return v;
}

// Row rectangles count from the items area, which lies below the header.
POINT CEPGProgrammDlg::ItemsOrigin() const
{
    if (!m_pGrid)
        return POINT{0, HeaderHeight()};
    const RECT items = m_pGrid->ItemArea();
    return POINT{items.left, items.top};
}

// Gives an all-zero rectangle when the grid or the row is missing, so BoxOf can add the result
// without a check of its own. The rectangle counts from the items area; ItemsOrigin has to be
// added to reach grid-client coordinates.
RECT CEPGProgrammDlg::RowRect(TreeElement* row) const
{
    RECT r{};
    if (m_pGrid && row)
        m_pGrid->GetItemRect(row, &r, 0);
    return r;
}

// The row that draws a band's programmes: the one its first cell keeps.
TreeElement* CEPGProgrammDlg::BandRow(int band) const
{
    for (int i = 0; i < int(m_elements.size()); ++i) {
        const SUB_ELEMENT& e = m_elements[size_t(i)];
        // A band's elements stand together in m_elements, and its head is the one whose nFirst is
        // its own index. Only the head is compared, then the loop jumps to nLast: with a head at 1
        // and nLast 40, the next element looked at is 41. The max keeps the index from moving
        // backwards if nLast is smaller than i.
        if (e.nType == EPG_ELEMENT_PROGRAMME && e.nFirst == i) {
            if (e.nBand == band)
                return e.hRow;
            i = std::max(i, e.nLast);
        }
    }
    return nullptr;
}

// The element's box in grid-client coordinates.
RECT CEPGProgrammDlg::BoxOf(int index) const
{
    // An invalid index gives an empty box at 0,0, not an error, so callers that need a real
    // position check the index first.
    if (!ValidElement(index))
        return RECT{};
    const SUB_ELEMENT& e = m_elements[size_t(index)];
    const RECT row = RowRect(BandRow(e.nBand));
    // e.rc is relative to the band's row and the row is relative to the items area, so both
    // offsets are added. A box with top 30 in a row at 200, with the items area starting at 60,
    // lands at 290.
    return OffsetBox(e.rc, row.left + ItemsOrigin().x, row.top + ItemsOrigin().y);
}

// Finds the programme box under a screen point. A result of 0 or more is the element; -1 means no
// row, a row without programmes or a spot between boxes; -2 means a row whose item data is no
// valid element index. OnMouseMoved treats -1 and -2 differently, so the two must stay distinct.
int CEPGProgrammDlg::HitElement(POINT screen, TreeElement** hitRow)
{
    if (!m_pGrid)
        return -1;
    POINT p = screen;
    ::ScreenToClient(m_pGrid->GetSafeHwnd(), &p);
    // The row is stored in m_hHitItem as well as handed out, so a plain hit test already changes
    // the dialog's state, also when it finds no row.
    m_hHitItem = m_pGrid->HitTest(p.x, p.y, 0);
    if (hitRow)
        *hitRow = m_hHitItem;
    if (!m_hHitItem)
        return -1;
    const RECT row = RowRect(m_hHitItem);
    // Each row carries the index of an element in m_elements as its item data; for a programme row
    // this leads to the band's nFirst and nLast, which bound the search below.
    const int r = int(m_pGrid->GetItemData(m_hHitItem));
    if (!ValidElement(r))
        return -2;
    if (m_elements[size_t(r)].nType != EPG_ELEMENT_PROGRAMME)
        return -1;
    const SUB_ELEMENT& head = m_elements[size_t(r)];
    for (int i = head.nFirst; i >= 0 && i <= head.nLast && ValidElement(i); ++i) {
        const RECT box = OffsetBox(m_elements[size_t(i)].rc, row.left + ItemsOrigin().x, row.top + ItemsOrigin().y);
        if (PtInRect(&box, p))
            return i;
    }
    return -1;
}

// Repaints one box outside the normal paint cycle, straight onto the grid's window, for highlight
// changes. With a clip DrawProgramme goes through an off-screen bitmap, so the box changes without
// flicker and nothing outside the clip is touched. The DC has to be released to the same window it
// came from.
void CEPGProgrammDlg::DrawState(int index, int state, const RECT& box, const RECT* clip)
{
    if (!m_pGrid || !ValidElement(index))
        return;
    HDC dc = ::GetDC(m_pGrid->GetSafeHwnd());
    DrawProgramme(dc, &m_elements[size_t(index)], box.left, box.top, box.right, box.bottom, state, clip);
    ::ReleaseDC(m_pGrid->GetSafeHwnd(), dc);
}

// Dispatches the grid's notifications; record points to a different structure for each code, so a
// case must cast it to its own type and test it for null. The result is 0 for every code.
LRESULT CEPGProgrammDlg::OnGridNotify(WPARAM code, LPARAM record)
{
    switch (int(code)) {
    case TLN_LBUTTONDOWN:
    case TLN_LBUTTONUP:
    case TLN_LBUTTONDBLCLK: {
        auto* info = reinterpret_cast<TLCNotifyInfo*>(record);
        if (!info)
            break;
        // Negative results cover both "no box" codes of HitElement, so a click on a caption or a
        // gap changes neither the pressed element nor the menu target.
        const int hit = HitElement(info->point, nullptr);
        if (hit < 0)
            break;
        if (code == TLN_LBUTTONDOWN)
            m_nPressed = hit;
        else if (code == TLN_LBUTTONUP) {
            if (hit == m_nPressed)
                m_nPressed = -1;
        } else if (m_elements[size_t(hit)].pEvent) {
            // The element and its channel are stored before the command runs, in the same two
            // members the context menu and the Enter key fill, so the three ways share one target.
            m_nMenuElement = hit;
            m_nMenuChannel = m_elements[size_t(hit)].nChannel;
            OnCommandId(ID_EPG_PROGRAMME_INFO);
        }
        break;
    }
    case TLN_RBUTTONUP:
        if (auto* info = reinterpret_cast<TLCNotifyInfo*>(record))
            OnRightButtonUp(info->point);
        break;
    case TLN_DRAW_ITEM:
        // Rows are drawn the same whether the grid counts them as selected or not; the visible
        // marking is the highlight kept in m_nHighlight, not the grid's own selection.
        if (auto* info = reinterpret_cast<TLCDrawInfo*>(record))
            if (info->kind & (TLDI_NOT_SELECTED | TLDI_SELECTED))
                DrawRow(info->dc, info->rect, info->item);
        break;
    case TLN_QUERY_CURSOR:
        if (auto* point = reinterpret_cast<POINT*>(record))
            OnMouseMoved(*point);
        break;
    case TLN_KEY:
        // Only the press counts, not the release, and only Enter on a highlighted programme that
        // has an event; empty boxes ignore the key.
        if (auto* info = reinterpret_cast<TLCKeyInfo*>(record))
            if ((info->flags & TLKI_DOWN) && info->key == VK_RETURN && ValidElement(m_nHighlight)) {
                const SUB_ELEMENT& e = m_elements[size_t(m_nHighlight)];
                if (e.nType == EPG_ELEMENT_PROGRAMME && e.pEvent) {
                    m_nMenuElement = m_nHighlight;
                    m_nMenuChannel = e.nChannel;
                    // Posted rather than called, so the command is handled after this notification
                    // has returned to the grid.
                    PostMessage(WM_COMMAND, ID_EPG_PROGRAMME_INFO, 0);
                }
            }
        break;
    case TLN_MEASURE_ITEM:
        if (auto* info = reinterpret_cast<TLCMeasureInfo*>(record)) {
            // A missing grid or item becomes -1, which ValidElement then turns away, and the
            // record is left as the grid sent it.
            const int r = m_pGrid && info->item ? int(m_pGrid->GetItemData(info->item)) : -1;
            if (!ValidElement(r))
                break;
            const SUB_ELEMENT& e = m_elements[size_t(r)];
            info->width = m_nRowWidth;
            switch (e.nType) {
            case EPG_ELEMENT_PROGRAMME: info->height = e.nBandHeight; break;
            // A date row keeps its place in the list but takes no height, and DrawRow has no
            // branch that paints its content.
            case EPG_ELEMENT_DATE: info->height = 0; break;
            case EPG_ELEMENT_CAPTION: info->height = GetTimelineHeight(); break;
            default: info->height = kEpgMessageRowHeight; break;
            }
        }
        break;
    default: break;
    }
    return 0;
}

// Paints one row: first the background over its whole width, then what the type of its element
// asks for. For a programme row this is every element from nFirst to nLast that reaches into the
// visible area. Positions come from rowRect, which the grid supplies, and not from BoxOf.
void CEPGProgrammDlg::DrawRow(HDC dc, const RECT& rowRect, TreeElement* item)
{
    if (!dc || !m_pGrid || !item)
        return;
    HBRUSH brush = CreateSolidBrush(BackgroundColor());
    FillRect(dc, &rowRect, brush);
    DeleteObject(brush);
    const int r = int(m_pGrid->GetItemData(item));
    if (!ValidElement(r))
        return;
    const SUB_ELEMENT& element = m_elements[size_t(r)];
    if (element.nType == EPG_ELEMENT_PROGRAMME) {
        const RECT v = VisibleArea();
        int previousChannel = -1;
        for (int i = element.nFirst; i >= 0 && i <= element.nLast && ValidElement(i); ++i) {
            const SUB_ELEMENT& e = m_elements[size_t(i)];
            const RECT box = OffsetBox(e.rc, rowRect.left, rowRect.top);
            // At the first element of each channel the space above it is filled with an empty
            // item. If a channel's first programme starts at 40, the strip from 0 to 40 is
            // painted. This relies on a band's elements being grouped by channel; mixed channels
            // would paint the strip repeatedly, over boxes already drawn.
            if (e.nChannel != previousChannel && e.rc.top != 0) {
                const RECT gap = OffsetBox(RECT{e.rc.left, 0, e.rc.right, e.rc.top}, rowRect.left, rowRect.top);
                PaintProgramItem(dc, EPG_ITEM_NORMAL, gap, nullptr, false);
            }
            // Updated before the visibility test; otherwise a channel whose first boxes are
            // scrolled out would have its gap painted again at the next element.
            previousChannel = e.nChannel;
            if (!Overlaps(box, v))
                continue;
            if (i == m_nPressed || i == m_nHighlight) {
                // The box is stored anew whenever it is painted, because scrolling moves it.
                // Erasing the highlight later uses m_rcHighlight, and a position from before the
                // scroll would redraw the box in the wrong place.
                m_rcHighlight = box;
                DrawProgramme(dc, &e, box.left, box.top, box.right, box.bottom, 2, nullptr);
            } else {
                DrawProgramme(dc, &e, box.left, box.top, box.right, box.bottom, 1, nullptr);
            }
        }
    } else if (element.nType == EPG_ELEMENT_CAPTION) {
        RECT header{};
        m_pGrid->GetArea(TLA_HEADER, &header);
        // The caption spans the channel columns but stops at the header's right edge. With 4
        // channels of 200 pixels it is 800 wide; in a header of 600 it ends at 600.
        const RECT caption{header.left, rowRect.top,
                           std::min<int>(header.right, header.left + m_nColumnWidth * m_nChannels), rowRect.bottom};
        PaintTimelineCell(dc, caption, m_pGrid->GetItemText(item));
    } else if (element.nType == EPG_ELEMENT_NO_DATA || element.nType == EPG_ELEMENT_LOADING) {
        const RECT box = OffsetBox(element.rc, rowRect.left, rowRect.top);
        DrawMessage(dc, box.left, box.top, box.right, box.bottom, element.nType);
    }
}

// Opens the channel menu for a click on the rows or on the header. It first finds the row, then
// the channel by the horizontal position, and takes the programme from the highlight only if a row
// was hit directly.
void CEPGProgrammDlg::OnRightButtonUp(POINT screen)
{
    if (!m_pGrid)
        return;
    POINT p = screen;
    ::ScreenToClient(m_pGrid->GetSafeHwnd(), &p);
    TreeElement* row = m_pGrid->HitTest(p.x, p.y, 0);
    const bool direct = row != nullptr;
    if (!row) {
        RECT header{};
        if (CHeaderCtrl* control = m_pGrid->GetHeaderCtrl())
            ::GetWindowRect(control->GetSafeHwnd(), &header);
        // A click on the header hits no row, so the row 2 pixels below the top of the items area
        // stands in for it. The header's range is widened by a pixel on both sides. Since direct
        // stays false, the menu then concerns the channel without a programme.
        if (screen.y >= header.top - 1 && screen.y <= header.bottom + 1)
            row = m_pGrid->HitTest(p.x, ItemsOrigin().y + 2, 0);
    }
    m_hHitItem = row;
    if (!row)
        return;
    // Both targets are cleared before the search, so a click that finds no channel cannot leave
    // the menu target of an earlier click behind.
    m_nMenuChannel = m_nMenuElement = -1;
    int channel = -1;
    for (int i = 0; i < int(m_elements.size()) && channel < 0; ++i) {
        const SUB_ELEMENT& head = m_elements[size_t(i)];
        if (head.nType != EPG_ELEMENT_PROGRAMME || head.nFirst != i)
            continue;
        const RECT origin = RowRect(BandRow(head.nBand));
        for (int k = head.nFirst; k <= head.nLast && ValidElement(k); ++k) {
            const RECT box = OffsetBox(m_elements[size_t(k)].rc, origin.left + ItemsOrigin().x,
                                       origin.top + ItemsOrigin().y);
            // Only x is compared, so any box in the column identifies the channel, whatever its
            // time or band. The range includes both edges; on a border shared by two columns the
            // box that comes first in m_elements wins.
            if (box.left <= p.x && p.x <= box.right) {
                channel = m_elements[size_t(k)].nChannel;
                break;
            }
        }
        // Continues after the band's last element, so each band is searched once, through its
        // head. Bands after the first are needed when a channel has no box in the earlier ones.
        i = head.nLast;
    }
    if (!ValidChannel(channel))
        return;
    m_nMenuChannel = channel;
    // The highlight follows the mouse, so on a direct hit it names the programme to act on. The
    // test below drops it if it is no programme, and the menu opens with the channel alone.
    m_nMenuElement = direct ? m_nHighlight : -1;
    if (!ValidElement(m_nMenuElement) || m_elements[size_t(m_nMenuElement)].nType != EPG_ELEMENT_PROGRAMME)
        m_nMenuElement = -1;
    ShowChannelMenu(screen.x, screen.y, m_channels[size_t(channel)].strName);
}

// Moves the highlight to the box under the mouse: the old box is redrawn in its normal state, the
// new one highlighted, and both are clipped to the visible area. When the box stays the same
// nothing is drawn, which matters because this runs on each cursor query.
void CEPGProgrammDlg::OnMouseMoved(POINT screen)
{
    TreeElement* row = nullptr;
    const int j = HitElement(screen, &row);
    const RECT v = VisibleArea();
    // Off the rows the highlight stays as it is, so the keys can go on from there. Over a row
    // without a valid element (-2) it is taken away.
    if (j == -2 || (!row && j == -1)) {
        if (j == -2 && ValidElement(m_nHighlight) && m_nHighlight > 0) {
            RECT clip{};
            IntersectRect(&clip, &m_rcHighlight, &v);
            DrawState(m_nHighlight, 1, m_rcHighlight, &clip);
            m_nHighlight = -1;
        }
        return;
    }
    // Over a caption, a message or a gap between boxes the old highlight also stays.
    if (j < 0 || j == m_nHighlight)
        return;
    const RECT box = BoxOf(j);
    RECT clip{};
    IntersectRect(&clip, &box, &v);
    if (ValidElement(m_nHighlight) && m_nHighlight > 0) {
        const RECT old = BoxOf(m_nHighlight);
        // An old box that has been scrolled out of view needs no repaint; DrawRow gives it the
        // normal state when it comes back, as m_nHighlight has changed by then.
        if (Overlaps(old, v)) {
            RECT oldClip{};
            IntersectRect(&oldClip, &m_rcHighlight, &v);
            DrawState(m_nHighlight, 1, m_rcHighlight, &oldClip);
        }
    }
    DrawState(j, 2, box, &clip);
    m_rcHighlight = box;
    m_nHighlight = j;
}

// Draws one programme in state 1 (normal), 2 (highlighted) or 3 (selected). It returns 0 when
// done, -1 without a DC or element and -2 for an unknown state. State 500 counts as success but
// draws nothing.
int CEPGProgrammDlg::DrawProgramme(HDC dc, const SUB_ELEMENT* element, int l, int t, int r, int b, int state,
                                   const RECT* clip)
{
    if (!dc || !element)
        return -1;
    int painterState = 0;
    switch (state) {
    case 1: painterState = EPG_ITEM_NORMAL; break;
    case 2: painterState = EPG_ITEM_HIGHLIGHTED; break;
    case 3: painterState = EPG_ITEM_SELECTED; break;
    case 500: return 0;
    default: return -2;
    }
    HDC target = dc;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    if (clip) {
        memory = CreateCompatibleDC(dc);
        // The bitmap reaches from 0,0 to the box's lower right corner, so the box can be painted
        // at its real coordinates and copied without conversion. A box from 400,300 to 600,380
        // needs 600 by 380 pixels. A box that ends at or left of 0, or above it, gets no bitmap.
        bitmap = memory && r > 0 && b > 0 ? CreateCompatibleBitmap(dc, r, b) : nullptr;
        if (bitmap) {
            old = SelectObject(memory, bitmap);
            target = memory;
        }
    }
    ++m_nProgrammeDraws;
    PaintProgramItem(target, painterState, RECT{l, t, r, b}, element->pEvent,
                     (RepresentingFlags() & EPG_REPRESENT_PICTURES) != 0);
    // If the bitmap could not be made, target is still dc: the box has then been painted directly,
    // without the clip, and there is nothing to copy.
    if (target == memory)
        BitBlt(dc, clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top, memory, clip->left,
               clip->top, SRCCOPY);
    if (bitmap) {
        // The DC's own bitmap goes back in first, because GDI does not delete a bitmap that is
        // still selected into a DC.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    if (memory)
        DeleteDC(memory);
    return 0;
}

// Shows the "no data" or "loading" text in place of programmes. The cell is cut at the right and
// bottom of the visible area, so the text is laid out within what can be seen and not across the
// full width of the row.
void CEPGProgrammDlg::DrawMessage(HDC dc, int l, int t, int r, int b, int type)
{
    const RECT v = VisibleArea();
    r = std::min<int>(r, v.right);
    b = std::min<int>(b, v.bottom);
    std::string text;
    if (type == EPG_ELEMENT_NO_DATA) {
        const std::string format = LoadStringChecked(5840);
        const std::string a = LoadStringChecked(7346), c = LoadStringChecked(7139), d = LoadStringChecked(4206),
                          e = LoadStringChecked(5677), f = LoadStringChecked(5436);
        // The table's text puts the names in order; an empty text shows nothing.
        std::vector<char> buffer(format.size() + 512, 0);
        // A text that begins with "RC String" is treated like an empty one. The buffer has 512
        // bytes beyond the format for the inserted names, and snprintf cuts off what goes past
        // that.
        if (!format.empty() && format.rfind("RC String", 0) != 0)
            snprintf(buffer.data(), buffer.size(), format.c_str(), a.c_str(), c.c_str(), d.c_str(), e.c_str(),
                     a.c_str(), f.c_str());
        text = buffer.data();
    } else if (type == EPG_ELEMENT_LOADING) {
        text = LoadStringChecked(5575);
    }
    PaintPlainCell(dc, RECT{l + 50, t + 4, r, b}, text.c_str());
}

// Builds the header's picture in the strip bitmap and hands it to the header control. The order
// matters: background first, then the logos, then the names on top, and the finished strip last.
void CEPGProgrammDlg::DrawHeader(CHeaderCtrl* header)
{
    if (!header || !m_pGrid)
        return;
    const auto handOver = [&] {
        // Only a header of type CHeadCtrlBase takes the strip; another one is merely invalidated.
        // It receives pointers to the strip's header and pixels, so this must run after the strip
        // has been built.
        if (const CZQ_DIB* strip = Strip(); strip && !strip->IsEmpty())
            if (auto* skinned = dynamic_cast<CHeadCtrlBase*>(header))
                skinned->SetSkin(&strip->GetHeader()->bmiHeader, strip->GetBits(), 0, 0, 1);
        header->Invalidate(FALSE);
    };
    // A single message element means there are no channel columns to label, so the header gets
    // plain background in the size of the message.
    if (m_elements.size() == 1 &&
        (m_elements[0].nType == EPG_ELEMENT_NO_DATA || m_elements[0].nType == EPG_ELEMENT_LOADING)) {
        BuildBackgroundStrip(0, 0, m_sizeMessage.cx, m_sizeMessage.cy);
        handOver();
        return;
    }
    BuildHeaderStrip(RECT{0, 0, m_nColumnWidth, GetHeaderHeight()}, m_nChannels);
    std::vector<std::string> names;
    std::vector<RECT> rects;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        const int x = int(i) * m_nColumnWidth;
        if (m_pChannelStore) {
            const CHANNEL_LIST_ENTRY* channel = nullptr;
            const int32_t key = m_channels[i].nKey;
            // The top byte marks keys that come from the channel table; their low 24 bits are the
            // number within it. Such a key is no id of the channel store, so it is turned into a
            // name and the store's entries are searched for that name without regard to case. The
            // first match ends the search.
            if ((uint32_t(key) & 0xFF000000) == kChannelTableKey) {
                char name[256] = {};
                if (m_pEPG && m_pEPG->GetChannelTableNameForSource(
                                  name, int(CChannelListStore::GetDeviceKindCode() & 0xFFFF), key & 0xFFFFFF))
                    for (int n = 0; n < m_pChannelStore->EntryCount() && !channel; ++n)
                        if (const CHANNEL_LIST_ENTRY* entry = m_pChannelStore->EntryAt(n);
                            entry && entry->type == CHANNEL_ENTRY_CHANNEL && strcasecmp(entry->name, name) == 0)
                            channel = entry;
            } else {
                channel = m_pChannelStore->FindChannelById(key, 0);
            }
            if (const CDIB* logo = channel ? m_pChannelStore->GetChannelLogo(channel) : nullptr) {
                const BITMAPINFOHEADER* picture = logo->GetHeader();
                // The logo sits 15 pixels into the column and 12 down, in its own size. A DIB
                // stored top-down has a negative biHeight, hence the abs.
                if (picture)
                    PasteIntoStrip(picture,
                                   RECT{x + 15, 12, x + 15 + picture->biWidth, 12 + std::abs(picture->biHeight)});
            }
        }
        names.push_back(m_channels[i].strName);
        // The name starts 85 pixels into the column, to the right of the logo's place, and ends 15
        // before the next. In columns of 200 pixels, the third channel has x = 400, its logo at
        // 415 and its name from 485 to 585.
        rects.push_back(RECT{x + 85, 0, x + m_nColumnWidth - 15, HeaderHeight()});
    }
    HDC dc = ::GetDC(header->GetSafeHwnd());
    DrawStripTexts(dc, names, rects);
    ::ReleaseDC(header->GetSafeHwnd(), dc);
    handOver();
}

// Brings the column of the channel selected in the list to the left edge of the grid.
// m_bSelectingChannel holds it back while a selection is in progress.
void CEPGProgrammDlg::ScrollToSelectedChannel()
{
    if (m_bSelectingChannel || !m_pChannelList || !m_pGrid)
        return;
    auto* item = dynamic_cast<CZQ_ZQTLCViewItemEx*>(m_pChannelList->GetFirstSelectedItem());
    if (!item)
        return;
    const size_t n = m_channels.size();
    size_t i = 0;
    while (i < n && m_channels[i].nKey != item->Key())
        ++i;
    POINT scroll = m_pGrid->GetScrollPosition();
    // The offset is the channel's share of the total width: with 10 columns of 200 pixels and i =
    // 3 it is 2000 * 3 / 10 = 600. The test for n == 0 avoids a division by zero. The vertical
    // position stays.
    scroll.x = n == 0 ? 0 : int(std::lround(double(m_nColumnWidth) * m_nChannels * double(i) / double(n)));
    m_pGrid->SetScrollPosition(scroll, 1);
}

// Both ends of a band count, and the later match wins, so an hour on a border belongs to the band
// it opens. With starts 5, 12 and 18, hour 12 fits bands 0 and 1 and gives 1. An hour before the
// first start gives 0, as does an empty list.
int CEPGProgrammDlg::BandForHour(const std::vector<int>& starts, int hour)
{
    int band = 0;
    for (size_t k = 0; k < starts.size(); ++k) {
        const int next = k + 1 < starts.size() ? starts[k + 1] : starts[k];
        if (starts[k] <= hour && hour <= next)
            band = int(k);
    }
    return band;
}

// Scrolls to the time chosen in the combo box in two steps: first to the caption of the band that
// holds the hour, then down by the average position of the programmes that start from that hour
// on. Entry 0 or no selection means the current hour.
void CEPGProgrammDlg::OnSelchangeDayTimes()
{
    if (!m_pGrid || !m_comboDayTimes.GetSafeHwnd())
        return;
    const int selected = m_comboDayTimes.GetCurSel();
    int hour = selected > 0 ? int(m_comboDayTimes.GetItemData(selected)) : 0;
    const time_t now = time_t(CTime::GetCurrentTime().GetTime());
    tm local{};
    localtime_r(&now, &local);
    if (selected <= 0)
        hour = local.tm_hour;
    std::vector<int> hours;
    for (int64_t offset : m_bandStarts)
        hours.push_back(int(offset / 3600));
    const int band = BandForHour(hours, hour);
    int seen = 0;
    int caption = -1;
    // Captions are counted in order, so the nth caption in m_elements has to belong to band n. The
    // counter rises only on captions, as the type is tested first.
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i].nType == EPG_ELEMENT_CAPTION && seen++ == band) {
            caption = int(i);
            break;
        }
    if (caption < 0 || !m_elements[size_t(caption)].hRow)
        return;
    m_pGrid->ScrollToItem(m_elements[size_t(caption)].hRow);
    m_pGrid->EnsureVisible(m_elements[size_t(caption)].hRow);
    // The band's programmes come directly after its caption; without them the scroll to the
    // caption is all that happens.
    const int head = caption + 1;
    if (!ValidElement(head) || m_elements[size_t(head)].nType != EPG_ELEMENT_PROGRAMME)
        return;
    int64_t target = now;
    if (const TZQEvent* first = m_elements[size_t(head)].pEvent) {
        const time_t start = first->tStart.GetTime();
        tm day{};
        localtime_r(&start, &day);
        // The date comes from the band's first programme, so the hour is looked up on the day the
        // grid shows, not on today's date. With tm_isdst at -1, mktime finds out itself whether
        // daylight-saving time applies. Without an event the target stays the current time.
        day.tm_hour = hour, day.tm_min = 0, day.tm_sec = 0, day.tm_isdst = -1;
        target = mktime(&day);
    }
    long sum = 0;
    int count = 0;
    const SUB_ELEMENT& bandHead = m_elements[size_t(head)];
    int channel = -1;
    bool counted = false;
    for (int i = bandHead.nFirst; i >= 0 && i <= bandHead.nLast && ValidElement(i); ++i) {
        const SUB_ELEMENT& e = m_elements[size_t(i)];
        if (e.nChannel != channel)
            channel = e.nChannel, counted = false;
        // Takes one programme per channel, the first that starts at or after the target; counted
        // resets when the channel changes. Boxes of different channels rarely line up, so their
        // tops are averaged: 100, 120 and 140 scroll by 120.
        if (!counted && e.pEvent && e.pEvent->tStart.GetTime() >= target) {
            sum += e.rc.top;
            ++count;
            counted = true;
        }
    }
    if (count > 0) {
        POINT scroll = m_pGrid->GetScrollPosition();
        // Added to the position the scroll to the caption has just set, so it must be read again
        // here. If no programme starts late enough, the caption stays the goal.
        scroll.y += int(std::lround(double(sum) / count));
        m_pGrid->SetScrollPosition(scroll, 1);
    }
}

// Finds the box next to the given one, or -1. Left and right look in the adjoining channel of the
// same band for the greatest overlap in time. Up and down take the nearest box of the same channel
// and go on to the adjoining band when this one has none left.
int CEPGProgrammDlg::FindNeighbour(int channel, int band, const RECT& box, int direction) const
{
    int best = -1;
    long bestValue = 0;
    for (int i = 0; i < int(m_elements.size()); ++i) {
        const SUB_ELEMENT& e = m_elements[size_t(i)];
        if (e.nType != EPG_ELEMENT_PROGRAMME)
            continue;
        if (direction == EPG_DIRECTION_LEFT || direction == EPG_DIRECTION_RIGHT) {
            if (e.nBand != band || e.nChannel != channel + (direction == EPG_DIRECTION_LEFT ? -1 : 1))
                continue;
            // m is the shared height. For a box from 100 to 200, a neighbour from 50 to 130 scores
            // 30 and one from 130 to 260 scores 70, so the second wins. Without any overlap the
            // channel's first box is taken with 0, so the move still succeeds.
            long m = 0;
            if (e.rc.top < box.bottom && box.top < e.rc.bottom) {
                if (e.rc.top < box.top)
                    m = e.rc.bottom - box.top;
                else if (e.rc.bottom > box.bottom)
                    m = box.bottom - e.rc.top;
                else
                    m = e.rc.bottom - e.rc.top;
            }
            if (best < 0 || m > bestValue)
                best = i, bestValue = m;
        } else if (e.nChannel == channel && e.nBand == band && !EqualRect(&e.rc, &box)) {
            // The distance is measured between the tops and must be positive, which leaves out
            // boxes on the wrong side.
            const long difference = direction == EPG_DIRECTION_UP ? box.top - e.rc.top : e.rc.top - box.top;
            if (difference > 0 && (best < 0 || difference < bestValue))
                best = i, bestValue = difference;
        }
    }
    if (best >= 0 || direction == EPG_DIRECTION_LEFT || direction == EPG_DIRECTION_RIGHT)
        return best;
    const int otherBand = direction == EPG_DIRECTION_UP ? band - 1 : band + 1;
    for (int i = 0; i < int(m_elements.size()); ++i) {
        const SUB_ELEMENT& e = m_elements[size_t(i)];
        if (e.nType != EPG_ELEMENT_PROGRAMME || e.nChannel != channel || e.nBand != otherBand)
            continue;
        // Going up enters the band above at its lowest box, going down enters the one below at its
        // highest, so the movement continues without a jump in time.
        if (best < 0 || (direction == EPG_DIRECTION_UP ? e.rc.top > bestValue : e.rc.top < bestValue))
            best = i, bestValue = e.rc.top;
    }
    return best;
}

// Returns false when nothing is highlighted or there is no neighbour, so the caller can tell that
// the highlight has not moved.
bool CEPGProgrammDlg::MoveHighlight(int direction)
{
    if (!ValidElement(m_nHighlight))
        return false;
    const SUB_ELEMENT& e = m_elements[size_t(m_nHighlight)];
    const int next = FindNeighbour(e.nChannel, e.nBand, e.rc, direction);
    if (next < 0)
        return false;
    HighlightElement(next);
    return true;
}

// Moves the highlight to an element and scrolls just far enough to show it; an invalid index only
// removes it. The old box is restored from m_rcHighlight before that member is overwritten.
void CEPGProgrammDlg::HighlightElement(int index)
{
    if (!m_pGrid)
        return;
    const RECT v = VisibleArea();
    if (ValidElement(m_nHighlight) && !IsRectEmpty(&m_rcHighlight)) {
        RECT clip{};
        IntersectRect(&clip, &m_rcHighlight, &v);
        DrawState(m_nHighlight, 1, m_rcHighlight, &clip);
    }
    if (!ValidElement(index)) {
        m_nHighlight = -1;
        m_rcHighlight = RECT{};
        return;
    }
    const RECT box = BoxOf(index);
    RECT clip{};
    IntersectRect(&clip, &box, &v);
    DrawState(index, 2, box, &clip);
    m_nHighlight = index;
    m_rcHighlight = box;
    int dx = 0, dy = 0;
    // The bottom is tested before the top, so a box taller than the view that sticks out on both
    // sides is aligned at its bottom. A box ending at 650 in a view that ends at 600 scrolls by
    // 50.
    if (box.bottom > v.bottom)
        dy = box.bottom - v.bottom;
    else if (box.top < v.top)
        dy = box.top - v.top;
    if (box.left < v.left)
        dx = box.left - v.left;
    else if (box.right > v.right)
        dx = box.right - v.right;
    if (dx || dy) {
        POINT scroll = m_pGrid->GetScrollPosition();
        scroll.x += dx;
        scroll.y += dy;
        m_pGrid->SetScrollPosition(scroll, 1);
    }
}

// Picks the channel first and the box second: the first programme in list order whose left edge is
// not cut off decides the channel, then that channel's first box within the visible height is
// returned. A column that is partly scrolled out is thus passed over. Returns -1 if nothing fits.
int CEPGProgrammDlg::FirstVisibleElement()
{
    const RECT v = VisibleArea();
    int channel = 0;
    for (int i = 0; i < int(m_elements.size()); ++i)
        if (m_elements[size_t(i)].nType == EPG_ELEMENT_PROGRAMME && BoxOf(i).left >= v.left) {
            channel = m_elements[size_t(i)].nChannel;
            break;
        }
    for (int i = 0; i < int(m_elements.size()); ++i) {
        const RECT box = BoxOf(i);
        if (m_elements[size_t(i)].nType == EPG_ELEMENT_PROGRAMME && m_elements[size_t(i)].nChannel == channel &&
            box.top < v.bottom && v.top < box.bottom)
            return i;
    }
    return -1;
}

// The counterpart of FirstVisibleElement, searching from the end: the channel is one whose right
// edge lies within the view, and the result its last box that shows vertically.
int CEPGProgrammDlg::LastVisibleElement()
{
    const RECT v = VisibleArea();
    int channel = -1;
    for (int i = int(m_elements.size()) - 1; i >= 0 && channel < 0; --i)
        if (m_elements[size_t(i)].nType == EPG_ELEMENT_PROGRAMME && BoxOf(i).right <= v.right)
            channel = m_elements[size_t(i)].nChannel;
    for (int i = int(m_elements.size()) - 1; i >= 0; --i) {
        const RECT box = BoxOf(i);
        if (m_elements[size_t(i)].nType == EPG_ELEMENT_PROGRAMME && m_elements[size_t(i)].nChannel == channel &&
            box.top < v.bottom && v.top < box.bottom)
            return i;
    }
    return -1;
}

// Gives the grid the focus and highlights its first or last visible programme. With no such
// programme it returns false before touching the focus, so the focus stays where it was.
bool CEPGProgrammDlg::EnterGrid(bool first)
{
    if (!m_pGrid)
        return false;
    const int element = first ? FirstVisibleElement() : LastVisibleElement();
    if (element < 0)
        return false;
    m_pGrid->SetFocus();
    HighlightElement(element);
    return true;
}
