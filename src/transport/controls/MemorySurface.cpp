/*
 * Makes the memory DC and its bitmap as a pair on first use and takes them apart in reverse order,
 * with the DC's handle as the sign that the pair exists.
 */
#include "transport/controls/MemorySurface.h"

#include <algorithm>

bool MemorySurface::Ensure(CDC* window, int width, int height)
{
    // The size is not compared: to get another one, call Release first.
    if (m_dc.GetSafeHdc())
        return true;
    if (!m_dc.CreateCompatibleDC(window) ||
        !m_bitmap.CreateCompatibleBitmap(window, std::max(1, width), std::max(1, height))) {
        Release();
        return false;
    }
    m_previous = m_dc.SelectObject(static_cast<HGDIOBJ>(m_bitmap.GetSafeHandle()));
    return true;
}

void MemorySurface::Release()
{
    // A bitmap still selected into a DC cannot be deleted, so the earlier one goes back first.
    if (m_dc.GetSafeHdc() && m_previous)
        m_dc.SelectObject(m_previous);
    m_previous = nullptr;
    m_bitmap.DeleteObject();
    m_dc.DeleteDC();
}
