// Scope lock on a critical section it does not own. Critical sections are
// recursive, so a thread may nest scope locks on one section.
#pragma once

#include "platform/win32/Types.h"

struct CRITICAL_SECTION;

class CAutoCriticalSection {
public:
    // Enters the section when lock is 1; other values only attach it.
    explicit CAutoCriticalSection(CRITICAL_SECTION* section, int lock = 1);
    virtual ~CAutoCriticalSection();
    CAutoCriticalSection(const CAutoCriticalSection&) = delete;
    CAutoCriticalSection& operator=(const CAutoCriticalSection&) = delete;

    // Leaves the section held so far, attaches another and enters it when
    // lock is 1.
    void Attach(CRITICAL_SECTION* section, int lock = 1);
    // Enters the attached section unless this object already holds it.
    void Lock();
    // Leaves the section when this object holds it.
    void Unlock();
    bool IsLocked() const { return m_held != 0; }

private:
    CRITICAL_SECTION* m_section;
    BOOL m_held;
};
