// The drawing worker: while the user drags the play cursor, the frame at the
// newest position is drawn on a background thread. The interface thread
// posts the latest request and returns at once; a request that arrives while
// a drawing runs replaces any request not yet taken, so only the newest one
// waits. The worker ends after a long idle time and starts again with the
// next request. A hook on the interface thread holds menu commands (at most
// two seconds) while a drawing runs.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Sync.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CThreadedDRBAA {
public:
    static CThreadedDRBAA& Instance();

    // Stores the request and wakes the worker (started when none runs);
    // false when no worker could be started.
    bool Request(ProjektInfo* project, int32_t position, uint32_t flags, int priority, PlayListEntry* object);
    bool Start(int priority);
    // Ends the worker (waits 300 ms for it) and closes the events.
    void Stop();
    // Waits up to two seconds for a running drawing to end.
    void WaitForReady();
    bool IsRunning();
    bool IsBusy() const { return m_busy; }

    // What the worker draws with (DrawVideoAtPosition) and how long it idles
    // before it ends; both replaceable for tests.
    HRESULT (*draw)(ProjektInfo* project, int32_t position, uint32_t flags) = nullptr;
    DWORD idleMilliseconds = 300000;

private:
    CThreadedDRBAA();
    static DWORD ThreadMain(void* self);
    void Run();
    void DrawRequest();

    struct Pending {
        ProjektInfo* project = nullptr;
        int32_t position = 0;
        uint32_t flags = 0;
        PlayListEntry* object = nullptr;
    };
    std::mutex m_lock; // the request's four values and the thread handle
    Pending m_request;
    HANDLE m_requestEvent = nullptr, m_readyEvent = nullptr, m_quitEvent = nullptr, m_exitedEvent = nullptr;
    HANDLE m_thread = nullptr;
    int m_priority = 0;
    std::atomic<bool> m_busy{false}; // set by the worker while it draws
};

// The command hook of the interface thread (use-counted).
void InstallDrawingWorkerHook();
void RemoveDrawingWorkerHook();
