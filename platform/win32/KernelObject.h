// The common base of every object a HANDLE names (events, mutexes,
// semaphores, threads, files), so that CloseHandle and the waits work on all
// of them. For the platform layers only.
#pragma once

#include "platform/win32/Types.h"

#include <atomic>

struct KernelObject {
    std::atomic<int> refs{1};
    int waiters = 0; // threads waiting on the object, under the wait layer's state lock
    virtual ~KernelObject() = default;
    // Both called with the wait layer's state lock held.
    virtual bool IsSignalled(DWORD thread) const = 0;
    virtual void Acquire(DWORD /*thread*/) {}
};

// Drops one reference; the last one deletes the object.
void ReleaseKernelObject(KernelObject* obj);

template <class T>
T* HandleAs(HANDLE h)
{
    if (!h || h == INVALID_HANDLE_VALUE)
        return nullptr;
    return dynamic_cast<T*>(static_cast<KernelObject*>(h));
}
