/*
 * The constructor sets m_memory only when DC and bitmap both exist, so a null m_memory makes Flush
 * and the destructor do nothing.
 */
#include "views/OffscreenDC.h"

OffscreenDC::OffscreenDC(CDC* target, const RECT& rect, bool copyBackAtEnd)
    : m_target(target), m_rect(rect), m_copyBack(copyBackAtEnd)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!target || width <= 0 || height <= 0)
        return;
    auto memory = std::make_unique<CDC>();
    if (!memory->CreateCompatibleDC(target) || !m_bitmap.CreateCompatibleBitmap(target, width, height))
        return;
    m_oldBitmap = memory->SelectObject(&m_bitmap);
    // Maps the rectangle's corner to the bitmap's first pixel, so callers keep using target
    // coordinates.
    memory->SetWindowOrg(rect.left, rect.top);
    memory->BitBlt(rect.left, rect.top, width, height, target, rect.left, rect.top, SRCCOPY);
    m_memory = std::move(memory);
}

OffscreenDC::~OffscreenDC()
{
    if (!m_memory)
        return;
    if (m_copyBack)
        Flush();
    // The bitmap member is destroyed before the DC, and GDI does not delete a bitmap that is still
    // selected.
    m_memory->SelectObject(m_oldBitmap);
}

bool OffscreenDC::Flush()
{
    if (!m_memory || !m_target)
        return false;
    return m_target->BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top,
                            m_memory.get(), m_rect.left, m_rect.top, SRCCOPY);
}
