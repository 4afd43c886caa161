/*
 * Keeps an integer position inside a range and hands it to the level meter base class as a level
 * just before each paint. The setters that affect the picture store their values and then repaint
 * at once through ShowNow.
 */
#include "gui/controls/ProgressCtrl.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CZQ_ProgressCtrl, CZQ_PeakMeterCtrl)

void CZQ_ProgressCtrl::ShowNow()
{
    if (GetSafeHwnd()) {
        InvalidateRect(nullptr, TRUE);
        UpdateWindow();
    }
}

void CZQ_ProgressCtrl::SetRange32(int lower, int upper)
{
    m_lower = lower;
    // Keeps the bounds in order for std::clamp in SetPos: SetRange32(5, 5) stores 5 to 6.
    m_upper = upper > lower ? upper : lower + 1;
    // A range starting above 0 shows its lower bound as an empty bar.
    if (lower > 0)
        m_displayOffset = lower;
    SetRangeSpan(static_cast<float>(upper - lower));
    ShowNow();
}

void CZQ_ProgressCtrl::GetRange(int* lower, int* upper) const
{
    if (lower)
        *lower = m_lower;
    if (upper)
        *upper = m_upper;
}

int CZQ_ProgressCtrl::SetPos(int position)
{
    const int previous = m_position;
    m_position = std::clamp(position, m_lower, m_upper);
    ShowNow();
    return previous;
}

int CZQ_ProgressCtrl::SetStep(int step)
{
    const int previous = m_step;
    m_step = step;
    return previous;
}

int CZQ_ProgressCtrl::StepIt()
{
    const int previous = m_position;
    const int next = m_position + m_step;
    // A step past either end is refused, not clamped: at 95 in 0 to 100, a step of 10 leaves 95.
    if (next >= m_lower && next <= m_upper)
        m_position = next;
    ShowNow();
    return previous;
}

LRESULT CZQ_ProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
        SetLevel(static_cast<float>(m_position - m_displayOffset), FALSE, 0, FALSE);
    return CZQ_PeakMeterCtrl::WindowProc(message, wParam, lParam);
}
