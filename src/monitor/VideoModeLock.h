// The lock of a video mode: a mutex (re-entrant for its owner) whose wait
// keeps handling the messages sent to the waiting thread, so that the UI
// thread may wait for a mode whose painter is inside a SendMessage to it.
#pragma once

#include "platform/win32/Types.h"
#include "video/VideoModeInterfaces.h"

class CVideoModeMutex {
public:
    CVideoModeMutex();
    ~CVideoModeMutex();
    CVideoModeMutex(const CVideoModeMutex&) = delete;
    CVideoModeMutex& operator=(const CVideoModeMutex&) = delete;

    // Waits without time-out, in slices of 10 ms that handle sent messages.
    void Lock();
    void Unlock();

private:
    HANDLE m_mutex;
};

// The same on a possibly null mutex; file and line are for the call form.
void LockVideoModeMutex(CVideoModeMutex* mutex, const char* file, long line);
void UnlockVideoModeMutex(CVideoModeMutex* mutex, const char* file, long line);

// Reference counted from 0: the creator adds the first reference.
class CZqVideoModeLock final : public IZqVideoModeLock {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Lock() override;
    HRESULT Unlock() override;

private:
    volatile LONG m_references = 0;
    CVideoModeMutex m_mutex;
};

// Holds a mode's lock for a scope (no lock: nothing).
class CVideoModeLockScope {
public:
    explicit CVideoModeLockScope(IZqVideoModeLock* lock) : m_lock(lock)
    {
        if (m_lock)
            m_lock->Lock();
    }
    ~CVideoModeLockScope()
    {
        if (m_lock)
            m_lock->Unlock();
    }
    CVideoModeLockScope(const CVideoModeLockScope&) = delete;
    CVideoModeLockScope& operator=(const CVideoModeLockScope&) = delete;

private:
    IZqVideoModeLock* m_lock;
};
