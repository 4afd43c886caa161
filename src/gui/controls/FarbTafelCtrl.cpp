/*
 * Turns a cross-hair position in the client area into a pair of integers and back. Setup attaches
 * the control to a window, reads its client area and can go on to Init for the picture. Mouse
 * messages then write m_cross and call PositionToValues, which recomputes the pair, repaints and
 * notifies the parent if the pair changed. A double click goes the other way, writing the pair
 * first and letting ValuesToPosition move the cross. Both directions and Paint rely on m_area, so
 * it has to follow the window's size.
 */
#include "gui/controls/FarbTafelCtrl.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CZQ_FarbTafelCtrl, CZQ_SimpleControl)

namespace {

// min + (max - min) * offset / extent in integers; an empty extent or range
// gives the minimum.
int Scale(const CZQ_FarbTafelCtrl::AxisRange& range, int offset, int extent)
{
    if (extent == 0)
        return range.minimum;
    // Multiplying before dividing keeps the precision: in a range 0..240, offset 50 of extent 200
    // gives 60, while 50 / 200 alone would be 0 in integers.
    return range.minimum + (range.maximum - range.minimum) * offset / extent;
}

// The way back from Scale, as a share of the range: 60 in 0..240 gives 0.25. An empty range gives
// 0 instead of a division by zero.
double Fraction(const CZQ_FarbTafelCtrl::AxisRange& range, int value)
{
    const int span = range.maximum - range.minimum;
    return span ? static_cast<double>(value - range.minimum) / span : 0.0;
}

} // namespace

CZQ_FarbTafelCtrl::CZQ_FarbTafelCtrl() { CreatePen(); }

CZQ_FarbTafelCtrl::~CZQ_FarbTafelCtrl()
{
    m_bitmap.Free();
    if (m_pen)
        DeleteObject(m_pen);
}

void CZQ_FarbTafelCtrl::CreatePen()
{
    if (m_pen)
        DeleteObject(m_pen);
    // The :: is needed, since the member function of the same name hides the GDI one.
    m_pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
}

// The order matters: the window is created or subclassed first, because moving it, reading the
// client area and sizing it to the bitmap need a handle. A control that already has a window is
// neither created nor subclassed again.
bool CZQ_FarbTafelCtrl::Setup(const tagsZQFTCDescription* d)
{
    if (!d)
        return false;
    auto* parent = static_cast<CWnd*>(d->parentWindow);
    const UINT id = static_cast<UINT>(d->controlId);
    if ((d->options & ZQFTC_OPTION_CREATE) && !GetSafeHwnd() &&
        !CreateEx(d->styleEx, "STATIC", "", d->style, d->windowRect, parent, id))
        return false;
    if ((d->options & ZQFTC_OPTION_SUBCLASS) && !GetSafeHwnd() && (!parent || !SubclassItem(id, parent)))
        return false;
    if ((d->options & ZQFTC_OPTION_MOVEWINDOW) && GetSafeHwnd()) {
        const RECT& r = d->windowRect;
        SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (GetSafeHwnd()) {
        InitGeometry();
        GetClientRect(&m_area);
    }
    if (d->options & ZQFTC_OPTION_INIT)
        Init(d->backgroundDib, d->placement, d->flags);
    return true;
}

void CZQ_FarbTafelCtrl::Init(CZQ_DIB* source, RECT placement, unsigned flags)
{
    m_flags = flags;
    CreatePen();
    SetBitmap(source, &placement);
    SizeToBitmap();
}

bool CZQ_FarbTafelCtrl::SetBitmap(CZQ_DIB* source, const RECT* placement)
{
    if (!source || !placement || source->IsEmpty())
        return false;
    const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
    RECT part;
    if (!IntersectRect(&part, placement, &whole))
        return false;
    // Reached only once the new part is known to be usable, so a refused call keeps the old
    // picture. A placement reaching past the source is clipped: 90..120 on a source 100 wide
    // becomes 90..100.
    m_bitmap.Free();
    return m_bitmap.CopyFrom(*source, &part) != 0;
}

void CZQ_FarbTafelCtrl::SizeToBitmap()
{
    if ((m_flags & ZQFTC_FLAG_BITMAPSIZE) && !m_bitmap.IsEmpty() && GetSafeHwnd())
        SetWindowPos(nullptr, 0, 0, m_bitmap.GetWidth(), m_bitmap.GetHeight(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CZQ_FarbTafelCtrl::SetRanges(AxisRange x, AxisRange y)
{
    m_xRange = x;
    m_yRange = y;
}

void CZQ_FarbTafelCtrl::PostChange()
{
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (parent)
        parent->PostMessage(ZQFTC_MSG_CHANGED, reinterpret_cast<WPARAM>(this), 0);
}

void CZQ_FarbTafelCtrl::PositionToValues()
{
    const int x = Scale(m_xRange, m_cross.x - m_area.left, m_area.right - m_area.left);
    // Measured from the bottom edge, so that y grows upwards: in an area 100 high with a range
    // 0..200, a click at 25 from the top gives 75 * 200 / 100 = 150.
    const int y = Scale(m_yRange, m_area.bottom - m_cross.y, m_area.bottom - m_area.top);
    if (GetSafeHwnd())
        InvalidateRect(nullptr, TRUE);
    // The message is posted, not sent, so the parent handles it after the new pair is stored
    // below. With SendMessage it would still read the old one.
    if (x != m_x || y != m_y)
        PostChange();
    m_x = x;
    m_y = y;
}

void CZQ_FarbTafelCtrl::ValuesToPosition()
{
    m_cross.x = static_cast<int>(m_area.left + Fraction(m_xRange, m_x) * (m_area.right - m_area.left));
    m_cross.y = static_cast<int>(m_area.bottom - Fraction(m_yRange, m_y) * (m_area.bottom - m_area.top));
    if (GetSafeHwnd())
        InvalidateRect(nullptr, TRUE);
}

void CZQ_FarbTafelCtrl::Paint()
{
    CPaintDC dc(this);
    HDC hdc = dc.GetSafeHdc();
    if (!m_bitmap.IsEmpty())
        m_bitmap.Draw(hdc, 0, 0, SRCCOPY);
    if (m_area.right <= m_area.left || m_area.bottom <= m_area.top)
        return;
    // For a value at its maximum ValuesToPosition gives m_area.right, one past the last pixel; the
    // clamp keeps the cross visible there.
    const int cx = std::clamp<int>(m_cross.x, m_area.left, m_area.right - 1);
    const int cy = std::clamp<int>(m_cross.y, m_area.top, m_area.bottom - 1);
    HGDIOBJ previous = SelectObject(hdc, m_pen);
    MoveToEx(hdc, std::max<int>(cx - 2, m_area.left), cy, nullptr);
    LineTo(hdc, std::min<int>(cx + 2, m_area.right - 1), cy);
    MoveToEx(hdc, cx, std::max<int>(cy - 2, m_area.top), nullptr);
    LineTo(hdc, cx, std::min<int>(cy + 2, m_area.bottom - 1));
    SelectObject(hdc, previous);
}

LRESULT CZQ_FarbTafelCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep the sign: with the mouse captured, a point left of or above the
    // window has negative coordinates.
    const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_LBUTTONDOWN:
        SetCapture();
        m_cross = at;
        m_dragging = true;
        PositionToValues();
        return 0;
    case WM_MOUSEMOVE: {
        if (!m_dragging || m_area.right <= m_area.left || m_area.bottom <= m_area.top)
            break;
        const POINT p{std::clamp<LONG>(at.x, m_area.left, m_area.right - 1),
                      std::clamp<LONG>(at.y, m_area.top, m_area.bottom - 1)};
        if (p.x == m_cross.x && p.y == m_cross.y)
            return 0;
        m_cross = p;
        PositionToValues();
        return 0;
    }
    case WM_LBUTTONUP:
        m_dragging = false;
        if (GetCapture() == this)
            ReleaseCapture();
        return 0;
    case WM_LBUTTONDBLCLK:
        m_x = m_xRange.defaultValue;
        m_y = m_yRange.defaultValue;
        ValuesToPosition();
        PostChange();
        return 0;
    case WM_SIZE: {
        LRESULT result = CZQ_SimpleControl::WindowProc(message, wParam, lParam);
        GetClientRect(&m_area);
        return result;
    }
    case WM_DESTROY: {
        LRESULT result = CZQ_SimpleControl::WindowProc(message, wParam, lParam);
        if (m_pen)
            DeleteObject(m_pen);
        // Cleared so that the destructor doesn't delete the same pen again.
        m_pen = nullptr;
        return result;
    }
    default: break;
    }
    return CZQ_SimpleControl::WindowProc(message, wParam, lParam);
}
