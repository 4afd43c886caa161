#include "video/DrawingWorker.h"

#include "core/Logger.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "platform/user/Hooks.h"
#include "platform/user/Messages.h"
#include "video/VideoOutput.h"
#include "video/TraceSources.h"

namespace {

constexpr DWORD kReadyTimeout = 2000;
constexpr DWORD kStopTimeout = 300;

} // namespace

CThreadedDRBAA& CThreadedDRBAA::Instance()
{
    static CThreadedDRBAA worker;
    return worker;
}

CThreadedDRBAA::CThreadedDRBAA() : draw(&DrawVideoAtPosition) {}

bool CThreadedDRBAA::Start(int priority)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (HANDLE* event : {&m_requestEvent, &m_readyEvent, &m_quitEvent, &m_exitedEvent})
        if (!*event)
            *event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (m_thread)
        return true;
    // A worker that ended when idle left its exit set, and a stop that
    // raced that end may have left the quit set for nobody.
    ResetEvent(m_exitedEvent);
    ResetEvent(m_quitEvent);
    m_thread = CreateThread(nullptr, 0, &ThreadMain, this, 0, nullptr);
    if (!m_thread)
        return false;
    m_priority = priority;
    SetThreadPriority(m_thread, priority);
    return true;
}

bool CThreadedDRBAA::IsRunning()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_thread != nullptr;
}

bool CThreadedDRBAA::Request(ProjektInfo* project, int32_t position, uint32_t flags, int priority,
                             PlayListEntry* object)
{
    if (!Start(priority))
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_priority != priority && m_thread) {
            SetThreadPriority(m_thread, priority);
            m_priority = priority;
        }
        m_request = Pending{project, position, flags, object};
    }
    SetEvent(m_requestEvent);
    return true;
}

void CThreadedDRBAA::WaitForReady()
{
    // Only while a drawing runs: the ready event resets itself, so a wait on
    // an idle worker would take the last drawing's signal and the next one
    // would sit out the whole timeout.
    if (!IsRunning() || !m_busy)
        return;
    if (WaitForSingleObject(m_readyEvent, kReadyTimeout) == WAIT_TIMEOUT)
        TracePrintf("%s(%ld): CThreadedDRBAA::WaitForReady WARNING timeout while waiting for DrawRealTimeBMPandAvi\n",
                    kVideo0ThreadedSource, 0L + __LINE__);
}

void CThreadedDRBAA::Stop()
{
    // The stop owns the handle from here: a worker ending when idle at the
    // same time must not close it under the exit-code check below.
    HANDLE thread;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        thread = m_thread;
        m_thread = nullptr;
    }
    bool ended = true;
    if (thread) {
        SetEvent(m_quitEvent);
        ended = WaitForSingleObject(m_exitedEvent, kStopTimeout) == WAIT_OBJECT_0;
        if (!ended) {
            Sleep(20);
            DWORD code = 0;
            ended = GetExitCodeThread(thread, &code) && code != STILL_ACTIVE;
        }
    }
    if (thread)
        CloseHandle(thread);
    std::lock_guard<std::mutex> guard(m_lock);
    // A worker still stuck in a drawing cannot be killed safely here: it is
    // left to end on its own, and keeps the events it waits on.
    if (!ended)
        return;
    for (HANDLE* event : {&m_requestEvent, &m_readyEvent, &m_quitEvent, &m_exitedEvent})
        if (*event) {
            CloseHandle(*event);
            *event = nullptr;
        }
}

DWORD CThreadedDRBAA::ThreadMain(void* self)
{
    static_cast<CThreadedDRBAA*>(self)->Run();
    return 0;
}

void CThreadedDRBAA::Run()
{
    const HANDLE events[3] = {m_requestEvent, m_readyEvent, m_quitEvent};
    for (;;) {
        const DWORD woken = WaitForMultipleObjects(3, events, FALSE, idleMilliseconds);
        if (woken == WAIT_TIMEOUT) {
            // Forget the thread first: the next request starts a new worker.
            // A request that came in meanwhile is drawn before leaving.
            std::unique_lock<std::mutex> guard(m_lock);
            if (WaitForSingleObject(m_requestEvent, 0) == WAIT_OBJECT_0) {
                guard.unlock();
                DrawRequest();
                continue;
            }
            if (m_thread) {
                CloseHandle(m_thread);
                m_thread = nullptr;
            }
            // Still under the lock: a stop may close the events as soon as
            // it has it.
            SetEvent(m_exitedEvent);
            return;
        }
        if (woken == WAIT_OBJECT_0)
            DrawRequest();
        else if (woken == WAIT_OBJECT_0 + 2 || woken == WAIT_FAILED)
            break;
    }
    SetEvent(m_exitedEvent);
}

void CThreadedDRBAA::DrawRequest()
{
    ResetEvent(m_readyEvent);
    Pending request;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        request = m_request;
    }
    if (IsVIPInList(request.project)) {
        m_busy = true;
        SampleInfo* track = request.object ? FindTrackOfObjectInProjekt(request.project, request.object) : nullptr;
        const bool leftOutHere = track && !(track->si_Flags & SI_MUTED);
        if (leftOutHere)
            track->si_Flags |= SI_MUTED;
        draw(request.project, request.position, request.flags);
        if (leftOutHere)
            track->si_Flags &= ~SI_MUTED;
        m_busy = false;
    }
    SetEvent(m_readyEvent);
}

namespace {

struct CommandHook {
    std::mutex lock;
    HHOOK hook = nullptr;
    int uses = 0;
};
CommandHook& TheHook()
{
    static CommandHook hook;
    return hook;
}

// Menu commands wait for a running drawing; accelerator commands (code 1) do not.
LRESULT HoldCommandsWhileDrawing(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code >= 0 && message && message->message == WM_COMMAND && message->wParam < 0x10000)
        CThreadedDRBAA::Instance().WaitForReady();
    return CallNextHookEx(TheHook().hook, code, wParam, lParam);
}

} // namespace

void InstallDrawingWorkerHook()
{
    CommandHook& h = TheHook();
    std::lock_guard<std::mutex> guard(h.lock);
    if (h.uses++ == 0)
        h.hook = SetWindowsHookEx(WH_CALLWNDPROC, &HoldCommandsWhileDrawing, nullptr, GetCurrentThreadId());
}

void RemoveDrawingWorkerHook()
{
    CommandHook& h = TheHook();
    std::lock_guard<std::mutex> guard(h.lock);
    if (h.uses > 0 && --h.uses == 0 && h.hook) {
        UnhookWindowsHookEx(h.hook);
        h.hook = nullptr;
    }
}
