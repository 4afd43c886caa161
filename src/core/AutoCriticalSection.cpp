/*
 * Pairs each entry into the section with one leave: m_held records whether this object entered, so
 * a repeated Lock or Unlock does nothing. Attach and the destructor unlock first, so a held
 * section is not left behind.
 */
#include "core/AutoCriticalSection.h"

#include "platform/win32/Sync.h"

CAutoCriticalSection::CAutoCriticalSection(CRITICAL_SECTION* section, int lock) : m_section(section), m_held(FALSE)
{
    if (lock == 1)
        Lock();
}

CAutoCriticalSection::~CAutoCriticalSection() { Unlock(); }

void CAutoCriticalSection::Attach(CRITICAL_SECTION* section, int lock)
{
    Unlock();
    m_section = section;
    if (lock == 1)
        Lock();
}

void CAutoCriticalSection::Lock()
{
    if (m_held || !m_section)
        return;
    EnterCriticalSection(m_section);
    m_held = TRUE;
}

void CAutoCriticalSection::Unlock()
{
    if (m_held && m_section)
        LeaveCriticalSection(m_section);
    m_held = FALSE;
}
