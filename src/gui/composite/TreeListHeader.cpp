#include "gui/composite/TreeListHeader.h"

#include "gui/core/DIB.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int kMaxHeaderText = 256;
constexpr int kNoTextWidth = 10; // cells this narrow get no text
constexpr int kSortArrowRoom = 10;

std::unique_ptr<CFont> MakeHeaderFont()
{
    auto font = std::make_unique<CFont>();
    font->CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "Arial");
    return font;
}

} // namespace

CHeadCtrlEx::CHeadCtrlEx() : m_font(MakeHeaderFont()) {}

CHeadCtrlEx::~CHeadCtrlEx() { DestroyWindow(); }

bool CHeadCtrlEx::SetFont(CFont* font)
{
    if (!font)
        return false;
    m_font.reset(font);
    return true;
}

int CHeadCtrlEx::GetTotalWidth() const
{
    int total = 0;
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        RECT r{};
        GetItemRect(i, &r);
        total += r.right - r.left;
    }
    return total;
}

bool CHeadCtrlEx::LoadSkin(UINT bitmapId, int left, int right, int states)
{
    CZQ_DIB picture;
    if (!picture.LoadFromResource(static_cast<WORD>(bitmapId)) || !picture.ConvertTo(24))
        return false;
    return SetSkin(&picture.GetHeader()->bmiHeader, picture.GetBits(), left, right, states);
}

bool CHeadCtrlEx::SetSkin(const BITMAPINFOHEADER* header, const void* bits, int left, int right, int states)
{
    if (states <= 0)
        return false;
    if (!header || !bits) {
        m_systemLook = true;
        m_left = m_right = 2;
        m_states = 3;
        return true;
    }
    if (header->biWidth <= left + right)
        return false;
    auto skin = std::make_unique<CZQ_DIB>();
    if (!skin->CreateFromPackedDIB(reinterpret_cast<BITMAPINFO*>(const_cast<BITMAPINFOHEADER*>(header)),
                                   static_cast<BYTE*>(const_cast<void*>(bits))))
        return false;
    m_skin = std::move(skin);
    m_systemLook = false;
    m_left = left;
    m_right = right;
    m_states = states;
    return true;
}

void CHeadCtrlEx::SetColumnState(int column, unsigned state, int stateForAll)
{
    const int count = GetItemCount();
    if (column < 0 || column >= count)
        return;
    if (static_cast<int>(m_columnStates.size()) < count)
        m_columnStates.resize(static_cast<size_t>(count), 0);
    if (stateForAll >= 0) {
        std::fill(m_columnStates.begin(), m_columnStates.end(), static_cast<unsigned>(stateForAll));
        InvalidateInParent();
    }
    if (m_columnStates[static_cast<size_t>(column)] != state) {
        m_columnStates[static_cast<size_t>(column)] = state;
        InvalidateInParent();
    }
}

int CHeadCtrlEx::CellState(int column) const
{
    // A held column shows the pressed state and no column turns hot
    // meanwhile; the others keep their own state. Without a pressed
    // state (-1) the held column keeps its own too.
    if (m_pressedColumn != -1) {
        if (column == m_pressedColumn && m_pressedState >= 0)
            return m_pressedState;
    } else if (column == m_hotColumn && m_hotState != -1) {
        return m_hotState;
    }
    if (static_cast<size_t>(column) >= m_columnStates.size())
        return 0;
    return std::min(static_cast<int>(m_columnStates[static_cast<size_t>(column)]), m_states - 1);
}

void CHeadCtrlEx::DrawItem(LPDRAWITEMSTRUCT item)
{
    const int column = static_cast<int>(item->itemID);
    if (column < 0 || column >= GetItemCount())
        return;
    char text[kMaxHeaderText + 1] = {};
    HDITEM info{};
    info.mask = HDI_TEXT;
    info.pszText = text;
    info.cchTextMax = kMaxHeaderText;
    GetItem(column, &info);

    CDC* dc = CDC::FromHandle(item->hDC);
    const int state = CellState(column);
    DrawCell(dc, item->rcItem, state);
    if (item->rcItem.right - item->rcItem.left <= kNoTextWidth)
        return;
    RECT textRect{item->rcItem.left + m_left, item->rcItem.top, item->rcItem.right - m_right, item->rcItem.bottom};
    const bool sorted = m_systemLook && (state == HCS_SORT_DOWN || state == HCS_SORT_UP);
    if (sorted)
        textRect.right -= kSortArrowRoom;
    CFont* old = dc->SelectObject(m_font.get());
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    if (m_shadow) {
        RECT shadow = textRect;
        OffsetRect(&shadow, 1, 1);
        dc->SetTextColor(m_shadowColor);
        dc->DrawText(text, -1, &shadow, m_textFormat);
    }
    dc->SetTextColor(m_textColor);
    dc->DrawText(text, -1, &textRect, m_textFormat);
    if (sorted)
        DrawSortArrow(dc, textRect, text, state);
    dc->SetBkMode(oldMode);
    dc->SelectObject(old);
}

void CHeadCtrlEx::DrawSortArrow(CDC* dc, const RECT& textRect, const char* text, int state)
{
    RECT measured = textRect;
    dc->DrawText(text, -1, &measured, m_textFormat | DT_CALCRECT);
    const int width = 8, height = 4;
    int x = std::min<int>(measured.right + 2, textRect.right);
    int top = (textRect.top + textRect.bottom - height) / 2;
    POINT points[3];
    if (state == HCS_SORT_DOWN)
        points[0] = {x, top}, points[1] = {x + width, top}, points[2] = {x + width / 2, top + height};
    else
        points[0] = {x, top + height}, points[1] = {x + width, top + height}, points[2] = {x + width / 2, top};
    CBrush brush(GetSysColor(COLOR_BTNSHADOW));
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->Polygon(points, 3);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void CHeadCtrlEx::DrawCell(CDC* dc, const RECT& rect, int state)
{
    if (m_skin && !m_skin->IsEmpty()) {
        const int width = m_skin->GetWidth();
        const int band = m_skin->GetHeight() / m_states;
        const int sourceY = m_skin->GetHeight() - band * (state + 1); // rows counted from the bottom
        const int cellWidth = rect.right - rect.left, cellHeight = rect.bottom - rect.top;
        int left = m_left, right = m_right;
        if (cellWidth <= m_left + m_right) {
            const int sum = std::max(1, m_left + m_right);
            left = cellWidth * m_left / sum;
            right = cellWidth - left;
        }
        const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
        auto blit = [&](int x, int w, int sx, int sw) {
            if (w > 0 && sw > 0)
                ::StretchDIBits(dc->GetSafeHdc(), x, rect.top, w, cellHeight, sx, sourceY, sw, band, m_skin->GetBits(),
                                m_skin->GetHeader(), DIB_RGB_COLORS, SRCCOPY);
        };
        blit(rect.left, left, 0, left);
        blit(rect.right - right, right, width - right, right);
        if (cellWidth > m_left + m_right)
            blit(rect.left + left, cellWidth - left - right, m_left, width - m_left - m_right);
        dc->SetStretchBltMode(oldMode);
        return;
    }
    if (m_systemLook) {
        RECT edge = rect;
        dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
        dc->DrawEdge(&edge, EDGE_RAISED, BF_RECT);
        return;
    }
    dc->FillSolidRect(rect.right - 1, rect.top, 1, rect.bottom - rect.top, m_rightLine);
    dc->FillSolidRect(rect.left, rect.bottom - 1, rect.right - rect.left, 1, m_bottomLine);
}

void CHeadCtrlEx::Paint(CDC* dc, int dx, int dy)
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT window{};
    GetWindowRect(&window);
    if (!PtInRect(&window, cursor))
        m_hotColumn = -1;
    const int count = GetItemCount();
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    if (count > 0)
        GetOrderArray(order.data(), count);
    int rightmost = dx;
    RECT client{};
    GetClientRect(&client);
    for (int column : order) {
        RECT r{};
        GetItemRect(column, &r);
        OffsetRect(&r, dx, dy);
        rightmost = std::max<int>(rightmost, r.right);
        if (!dc->RectVisible(&r))
            continue;
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_HEADER;
        item.itemID = static_cast<UINT>(column);
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = GetSafeHwnd();
        item.hDC = dc->GetSafeHdc();
        item.rcItem = r;
        DrawItem(&item);
    }
    if (m_fillRest && rightmost < client.right + dx)
        DrawCell(dc, RECT{rightmost, dy, client.right + dx, client.bottom + dy}, 0);
}

void CHeadCtrlEx::InvalidateInParent()
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    RECT r{};
    GetWindowRect(&r);
    parent->ScreenToClient(&r);
    parent->InvalidateRect(&r, TRUE);
}

LRESULT CHeadCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        InvalidateInParent();
        ValidateRect(nullptr);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PRINTCLIENT: // the header's picture as the list shows it (a dragged column's is taken from here)
        Paint(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), 0, 0);
        return 0;
    case WM_LBUTTONDOWN: m_pressedColumn = m_hotColumn; break;
    case WM_MOUSEMOVE: {
        if (m_pressedColumn != -1)
            break; // a held column keeps the others from turning hot
        HDHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int column = static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        const int hot = (hit.flags & 8) ? -1 : column;
        if (hot != m_hotColumn) {
            m_hotColumn = hot;
            InvalidateInParent();
        }
        break;
    }
    case WM_LBUTTONUP: {
        const LRESULT result = CHeaderCtrl::WindowProc(message, wParam, lParam);
        m_pressedColumn = -1;
        InvalidateInParent();
        return result;
    }
    case WM_KEYDOWN:
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_KEYDOWN, wParam, lParam);
        break;
    case WM_RBUTTONUP:
        if (CWnd* parent = GetParent()) {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(&p);
            parent->ScreenToClient(&p);
            parent->SendMessage(WM_RBUTTONUP, wParam, MAKELPARAM(p.x, p.y));
        }
        return 0;
    default: break;
    }
    return CHeaderCtrl::WindowProc(message, wParam, lParam);
}
