#include "platform/win32/Sync.h"

#include "platform/win32/Errors.h"
#include "platform/win32/KernelObject.h"
#include "platform/win32/ProgramThread.h"

#include <chrono>
#include <condition_variable>
#include <thread>
#include <unistd.h>
#include <vector>

// Every kernel object keeps its state under one process-wide mutex, and
// every change of state that a thread waits for wakes all waiters; this
// makes waits on several objects at once simple and exact, and our waits
// are few. A change nobody waits for wakes no one: a mutex taken and given
// back for each frame would otherwise wake every waiting thread each time. The two are never
// destroyed: a detached thread may still signal its end while the process
// exits.
namespace {

std::mutex& StateLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::condition_variable& StateChanged()
{
    static auto* cv = new std::condition_variable;
    return *cv;
}

DWORD CurrentThreadId()
{
    static std::atomic<DWORD> next{1};
    thread_local DWORD id = next++;
    return id;
}

struct Event : KernelObject {
    bool manualReset;
    bool signalled;
    Event(bool manual, bool initial) : manualReset(manual), signalled(initial) {}
    bool IsSignalled(DWORD) const override { return signalled; }
    void Acquire(DWORD) override
    {
        if (!manualReset)
            signalled = false;
    }
};

struct Mutex : KernelObject {
    DWORD owner = 0;
    int count = 0;
    bool IsSignalled(DWORD thread) const override { return owner == 0 || owner == thread; }
    void Acquire(DWORD thread) override
    {
        owner = thread;
        ++count;
    }
};

struct Semaphore : KernelObject {
    LONG count;
    LONG maximum;
    Semaphore(LONG initial, LONG max) : count(initial), maximum(max) {}
    bool IsSignalled(DWORD) const override { return count > 0; }
    void Acquire(DWORD) override { --count; }
};

struct Thread : KernelObject {
    DWORD id = 0;
    bool finished = false;
    bool started = false;
    DWORD exitCode = STILL_ACTIVE;
    LPTHREAD_START_ROUTINE start = nullptr;
    void* param = nullptr;
    bool IsSignalled(DWORD) const override { return finished; }
};

void Launch(Thread* t)
{
    t->started = true;
    t->refs++; // the running thread holds its own object
    StartProgramThread([t] {
        {
            std::lock_guard lock(StateLock());
            t->id = CurrentThreadId();
        }
        StateChanged().notify_all();
        DWORD code = t->start(t->param);
        {
            std::lock_guard lock(StateLock());
            t->exitCode = code;
            t->finished = true;
        }
        StateChanged().notify_all();
        ReleaseKernelObject(t);
    }).detach();
}

// The owner and the depth change only in the thread holding the mutex,
// which orders them: relaxed stores, so that entering and leaving cost just
// the mutex's two locked instructions. A locked instruction waits for every
// store before it, and the list lock is taken for each object a close frees.
void CountEntry(CRITICAL_SECTION* cs)
{
    cs->owner.store(CurrentThreadId(), std::memory_order_relaxed);
    cs->recursion.store(cs->recursion.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

} // namespace

void ReleaseKernelObject(KernelObject* obj)
{
    if (obj->refs.fetch_sub(1) == 1)
        delete obj;
}

void InitializeCriticalSection(CRITICAL_SECTION* cs)
{
    cs->recursion = 0;
    cs->owner = 0;
}

void DeleteCriticalSection(CRITICAL_SECTION*) {}

void EnterCriticalSection(CRITICAL_SECTION* cs)
{
    cs->mutex.lock();
    CountEntry(cs);
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs)
{
    if (!cs->mutex.try_lock())
        return FALSE;
    CountEntry(cs);
    return TRUE;
}

void LeaveCriticalSection(CRITICAL_SECTION* cs)
{
    const int depth = cs->recursion.load(std::memory_order_relaxed) - 1;
    cs->recursion.store(depth, std::memory_order_relaxed);
    if (depth == 0)
        cs->owner.store(0, std::memory_order_relaxed);
    cs->mutex.unlock();
}

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, LPCSTR)
{
    return static_cast<KernelObject*>(new Event(manualReset != FALSE, initialState != FALSE));
}

static BOOL SetEventState(HANDLE h, bool state)
{
    Event* e = HandleAs<Event>(h);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool wake = false;
    {
        std::lock_guard lock(StateLock());
        e->signalled = state;
        wake = state && e->waiters > 0;
    }
    if (wake)
        StateChanged().notify_all();
    return TRUE;
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

HANDLE CreateMutex(void*, BOOL initialOwner, LPCSTR)
{
    auto* m = new Mutex;
    if (initialOwner)
        m->Acquire(CurrentThreadId());
    return static_cast<KernelObject*>(m);
}

BOOL ReleaseMutex(HANDLE h)
{
    Mutex* m = HandleAs<Mutex>(h);
    if (!m)
        return FALSE;
    {
        std::lock_guard lock(StateLock());
        if (m->owner != CurrentThreadId())
            return FALSE;
        // A release inside a recursive hold frees nothing: no waiter to wake.
        if (--m->count != 0)
            return TRUE;
        m->owner = 0;
        if (m->waiters == 0)
            return TRUE;
    }
    StateChanged().notify_all();
    return TRUE;
}

HANDLE CreateSemaphore(void*, LONG initialCount, LONG maximumCount, LPCSTR)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<KernelObject*>(new Semaphore(initialCount, maximumCount));
}

BOOL ReleaseSemaphore(HANDLE h, LONG releaseCount, LONG* previousCount)
{
    Semaphore* s = HandleAs<Semaphore>(h);
    if (!s || releaseCount <= 0)
        return FALSE;
    {
        std::lock_guard lock(StateLock());
        if (s->count + releaseCount > s->maximum)
            return FALSE;
        if (previousCount)
            *previousCount = s->count;
        s->count += releaseCount;
        if (s->waiters == 0)
            return TRUE;
    }
    StateChanged().notify_all();
    return TRUE;
}

HANDLE CreateThread(void*, SIZE_T, LPTHREAD_START_ROUTINE start, void* param, DWORD flags, DWORD* threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* t = new Thread;
    t->start = start;
    t->param = param;
    if (!(flags & CREATE_SUSPENDED)) {
        Launch(t);
        std::unique_lock lock(StateLock());
        StateChanged().wait(lock, [t] { return t->id != 0; });
    }
    if (threadId)
        *threadId = t->id;
    return static_cast<KernelObject*>(t);
}

DWORD ResumeThread(HANDLE h)
{
    Thread* t = HandleAs<Thread>(h);
    if (!t)
        return static_cast<DWORD>(-1);
    if (t->started)
        return 0;
    Launch(t);
    return 1;
}

BOOL GetExitCodeThread(HANDLE h, DWORD* exitCode)
{
    Thread* t = HandleAs<Thread>(h);
    if (!t || !exitCode)
        return FALSE;
    std::lock_guard lock(StateLock());
    *exitCode = t->exitCode;
    return TRUE;
}

DWORD GetThreadId(HANDLE h)
{
    Thread* t = HandleAs<Thread>(h);
    if (!t)
        return 0;
    std::unique_lock lock(StateLock());
    StateChanged().wait(lock, [t] { return !t->started || t->id != 0; });
    return t->id;
}

DWORD GetCurrentThreadId() { return CurrentThreadId(); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
BOOL SetThreadPriority(HANDLE, int) { return TRUE; }

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<KernelObject*> objects(count);
    for (DWORD i = 0; i < count; ++i) {
        objects[i] = HandleAs<KernelObject>(handles[i]);
        if (!objects[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    const DWORD self = CurrentThreadId();
    DWORD result = WAIT_TIMEOUT;
    auto ready = [&] {
        if (waitAll) {
            for (auto* o : objects)
                if (!o->IsSignalled(self))
                    return false;
            for (auto* o : objects)
                o->Acquire(self);
            result = WAIT_OBJECT_0;
            return true;
        }
        for (DWORD i = 0; i < count; ++i) {
            if (objects[i]->IsSignalled(self)) {
                objects[i]->Acquire(self);
                result = WAIT_OBJECT_0 + i;
                return true;
            }
        }
        return false;
    };
    std::unique_lock lock(StateLock());
    if (ready() || milliseconds == 0)
        return result;
    for (auto* o : objects)
        ++o->waiters;
    if (milliseconds == INFINITE)
        StateChanged().wait(lock, ready);
    else
        StateChanged().wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    for (auto* o : objects)
        --o->waiters;
    return result;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

BOOL CloseHandle(HANDLE h)
{
    KernelObject* obj = HandleAs<KernelObject>(h);
    if (!obj) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ReleaseKernelObject(obj);
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
