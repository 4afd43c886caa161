/*
 * Passes selection changes and mouse presses on to the dialog in m_editor, which decides what they
 * mean. A slider drag starts with OnSliderPress, whose refusal ends it before the mouse is
 * captured; moves then set the position and call OnSliderMove, and the release calls
 * OnSliderRelease. SetPos itself tells the editor nothing, so the editor can move the thumb
 * without hearing back. Hit test, drag and painting share the geometry of GetChannelRect.
 */
#include "effectpages/DynamicFxControls.h"

#include "effectpages/DynamicFXDlg.h"
#include "platform/mfc/DC.h"

#include <algorithm>

namespace {

constexpr int kThumbHeight = 10;
constexpr COLORREF kChannelColor = RGB(96, 96, 96);
constexpr COLORREF kThumbColor = RGB(200, 200, 200);

} // namespace

BEGIN_MESSAGE_MAP(CRFXTreeCtrl, CTreeCtrl)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
END_MESSAGE_MAP()

void CRFXTreeCtrl::OnSelChanged(NMHDR*, LRESULT* result)
{
    if (m_editor)
        m_editor->ShowTreeItem(GetSelectedItem());
    *result = 0;
}

ListPress HitTestListPress(const CListCtrl& list, POINT point)
{
    LVHITTESTINFO info{point, 0, -1, 0};
    ListPress press;
    press.item = list.HitTest(&info);
    // The row test is needed besides the flag: LVHT_ONITEMSTATEICON has the same bit as
    // LVHT_ABOVE, so a press above the list would otherwise count as a check box.
    press.onCheckBox = press.item >= 0 && (info.flags & LVHT_ONITEMSTATEICON);
    return press;
}

BEGIN_MESSAGE_MAP(CRFXListCtrl, CListCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void CRFXListCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (m_editor)
        m_editor->OnEffectListPress(HitTestListPress(*this, point));
}

void CRFXListCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    const ListPress press = HitTestListPress(*this, point);
    if (press.onCheckBox)
        SetCheck(press.item, !GetCheck(press.item));
}

BEGIN_MESSAGE_MAP(CRFXActiveListCtrl, CListCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void CRFXActiveListCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (m_editor)
        m_editor->OnActiveListPress(HitTestListPress(*this, point));
}

BEGIN_MESSAGE_MAP(CRFXSliderCtrl, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CRFXSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw)
{
    m_min = minimum;
    // A maximum below the minimum is raised to it, since std::clamp needs ordered bounds: 5 and 3
    // give the range 5 to 5.
    m_max = std::max(minimum, maximum);
    m_pos = std::clamp(m_pos, m_min, m_max);
    if (redraw && m_hWnd)
        Invalidate();
}

void CRFXSliderCtrl::SetPos(int position)
{
    m_pos = std::clamp(position, m_min, m_max);
    if (m_hWnd)
        Invalidate();
}

void CRFXSliderCtrl::GetChannelRect(RECT* rect) const
{
    // Half a thumb stays free at both ends, so the thumb fits into the window at either limit. The
    // height is at least 1, even without a window, because callers divide by it.
    RECT client{};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    *rect = RECT{client.left, client.top + kThumbHeight / 2, client.right,
                 std::max(client.top + kThumbHeight / 2 + 1, client.bottom - kThumbHeight / 2)};
}

int CRFXSliderCtrl::PositionAtHeight(int y) const
{
    RECT channel{};
    GetChannelRect(&channel);
    const int64_t height = channel.bottom - channel.top;
    // With the range 0 to 65535 and a channel from 5 to 195, y = 100 gives 65535 * 95 / 190 =
    // 32767. Heights outside the channel end at the limits.
    return std::clamp(m_min + static_cast<int>(int64_t{m_max - m_min} * (y - channel.top) / height), m_min, m_max);
}

void CRFXSliderCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (m_editor && !m_editor->OnSliderPress(point.y, false))
        return;
    m_dragging = true;
    m_pressY = point.y;
    // Read after OnSliderPress, so a position the editor set there is where the drag starts.
    m_pressPos = m_pos;
    SetCapture();
}

void CRFXSliderCtrl::OnMouseMove(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    RECT channel{};
    GetChannelRect(&channel);
    const int64_t height = channel.bottom - channel.top;
    // Reckoned from the press, not from the previous move, so rounding does not add up.
    SetPos(m_pressPos + static_cast<int>(int64_t{m_max - m_min} * (point.y - m_pressY) / height));
    if (m_editor)
        m_editor->OnSliderMove();
}

void CRFXSliderCtrl::OnLButtonUp(UINT, CPoint)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    if (m_editor)
        m_editor->OnSliderRelease();
}

void CRFXSliderCtrl::OnPaint()
{
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    RECT channel{};
    GetChannelRect(&channel);
    const int middle = (channel.left + channel.right) / 2;
    const RECT groove{middle - 2, channel.top, middle + 2, channel.bottom};
    dc.FillSolidRect(&groove, kChannelColor);
    // An empty range would divide by zero; with 1 the thumb sits at the top.
    const int64_t span = std::max(1, m_max - m_min);
    const int y = channel.top + static_cast<int>((channel.bottom - channel.top) * int64_t{m_pos - m_min} / span);
    const RECT thumb{client.left + 1, y - kThumbHeight / 2, client.right - 1, y + kThumbHeight / 2};
    dc.FillSolidRect(&thumb, kThumbColor);
}
