/*
 * Wraps a Win32 mutex whose wait lets sent messages through, adds forms that accept a null mutex,
 * and offers the same mutex as a reference-counted IZqVideoModeLock object.
 */
#include "monitor/VideoModeLock.h"

#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/win32/Sync.h"

CVideoModeMutex::CVideoModeMutex() : m_mutex(CreateMutex(nullptr, FALSE, nullptr)) {}

CVideoModeMutex::~CVideoModeMutex() { CloseHandle(m_mutex); }

void CVideoModeMutex::Lock()
{
    // What other threads send to this one is handled while it waits, so a
    // holder that sends to this thread can finish.
    while (MsgWaitForMultipleObjects(1, &m_mutex, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {}
}

// Win32 lets only the owning thread release the mutex, and it must do so once for each Lock it
// made.
void CVideoModeMutex::Unlock() { ReleaseMutex(m_mutex); }

void LockVideoModeMutex(CVideoModeMutex* mutex, const char*, long)
{
    if (mutex)
        mutex->Lock();
}

void UnlockVideoModeMutex(CVideoModeMutex* mutex, const char*, long)
{
    if (mutex)
        mutex->Unlock();
}

HRESULT CZqVideoModeLock::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IZqVideoModeLock) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IZqVideoModeLock*>(this);
    AddRef();
    return S_OK;
}

ULONG CZqVideoModeLock::AddRef() { return InterlockedIncrement(&m_references); }

ULONG CZqVideoModeLock::Release()
{
    // The new count is kept in a local, because the member is gone once the object has deleted
    // itself.
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0)
        delete this;
    return left;
}

HRESULT CZqVideoModeLock::Lock()
{
    m_mutex.Lock();
    return S_OK;
}

HRESULT CZqVideoModeLock::Unlock()
{
    m_mutex.Unlock();
    return S_OK;
}
