// The framework's lock classes over the platform critical section.
#pragma once

#include "platform/win32/Sync.h"

// Copying is deleted because the platform section must stay at one address. The owning thread may
// lock again, but needs one Unlock per Lock.
class CCriticalSection {
public:
    CCriticalSection() { InitializeCriticalSection(&m_sect); }
    ~CCriticalSection() { DeleteCriticalSection(&m_sect); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    BOOL Lock()
    {
        EnterCriticalSection(&m_sect);
        return TRUE;
    }
    BOOL Unlock()
    {
        LeaveCriticalSection(&m_sect);
        return TRUE;
    }
    operator CRITICAL_SECTION*() { return &m_sect; }

    CRITICAL_SECTION m_sect;
};

// Holds a critical section for its lifetime once locked.
class CSingleLock {
public:
    explicit CSingleLock(CCriticalSection* sect, BOOL initialLock = FALSE) : m_sect(sect)
    {
        if (initialLock)
            Lock();
    }
    // Releases only what this object still holds, so an earlier explicit Unlock does no harm.
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    BOOL Lock()
    {
        // The flag makes a repeated Lock here a no-op, so one Unlock suffices; a null section
        // skips locking.
        if (m_sect && !m_locked) {
            m_sect->Lock();
            m_locked = true;
        }
        return TRUE;
    }
    BOOL Unlock()
    {
        if (m_sect && m_locked) {
            m_sect->Unlock();
            m_locked = false;
        }
        return TRUE;
    }
    BOOL IsLocked() const { return m_locked; }

private:
    // Borrowed, not owned: the section must outlive this lock.
    CCriticalSection* m_sect;
    bool m_locked = false;
};
