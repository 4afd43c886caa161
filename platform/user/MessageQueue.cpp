// Per-thread message queues: posting, sending between threads, retrieval
// with filters, dispatch, quit, registered messages and modal loops.
#include "platform/user/MessageQueue.h"

#include "platform/user/Clipboard.h"
#include "platform/user/Hooks.h"

#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/user/UserInternal.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace tev::user {

namespace {

// Marks the thread's queue gone when the thread ends, so that threads
// waiting on a SendMessage to it are released (with result 0).
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        if (!queue)
            return;
        State& s = S();
        Lock lock(s.mutex);
        queue->alive = false;
        s.queues.erase(queue->threadId);
        for (auto& sm : queue->sent) {
            sm->done = true;
            if (sm->sender)
                WakeQueue(*sm->sender);
        }
        queue->sent.clear();
        queue->posted.clear();
        FreeThreadWindows(queue->threadId);
    }
};
thread_local QueueHolder t_queue;

bool InRange(UINT msg, UINT min, UINT max) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

// Handles the oldest message sent to this thread from another (lock held
// on entry and on return).
void HandleOneSent(Lock& lock, const std::shared_ptr<ThreadQueue>& q)
{
    auto sm = q->sent.front();
    q->sent.pop_front();
    q->receivingSent++;
    lock.unlock();
    LRESULT result = CallProcHooked(sm->hwnd, sm->msg, sm->wParam, sm->lParam);
    lock.lock();
    q->receivingSent--;
    sm->result = result;
    sm->done = true;
    if (!sm->notify && sm->sender)
        WakeQueue(*sm->sender);
}

void FillTimeAndPos(MSG& m)
{
    m.time = GetUserClockTime();
    m.pt = S().cursorPos;
}

std::shared_ptr<SentMessage> MakeSent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto sm = std::make_shared<SentMessage>();
    sm->hwnd = hwnd;
    sm->msg = msg;
    sm->wParam = wParam;
    sm->lParam = lParam;
    return sm;
}

// Sends to another thread's window and waits for the answer, handling what
// is sent to this thread meanwhile; false when the time ran out first (the
// message is then taken back unless it is already being handled).
bool SendAcross(const std::shared_ptr<ThreadQueue>& target, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                DWORD timeoutMs, LRESULT* result)
{
    auto me = CurrentQueue();
    auto sm = MakeSent(hwnd, msg, wParam, lParam);
    sm->sender = me;
    Lock lock(S().mutex);
    if (!target->alive)
        return true;
    target->sent.push_back(sm);
    WakeQueue(*target);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!sm->done) {
        if (!me->sent.empty()) {
            HandleOneSent(lock, me); // keeps two threads sending to each other from locking up
            continue;
        }
        if (timeoutMs == INFINITE)
            me->cv.wait(lock);
        else if (me->cv.wait_until(lock, deadline) == std::cv_status::timeout && !sm->done) {
            auto queued = std::find(target->sent.begin(), target->sent.end(), sm);
            if (queued != target->sent.end())
                target->sent.erase(queued);
            sm->sender = nullptr;
            return false;
        }
    }
    *result = sm->result;
    return true;
}

bool PostTo(const std::shared_ptr<ThreadQueue>& q, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!q || !q->alive)
        return false;
    MSG m{hwnd, msg, wParam, lParam, 0, {}};
    FillTimeAndPos(m);
    q->posted.push_back(m);
    WakeQueue(*q);
    return true;
}

// The core of GetMessage/PeekMessage/WaitMessage.
bool Retrieve(MSG* out, HWND filter, UINT min, UINT max, UINT flags, bool wait)
{
    auto q = CurrentQueue();
    State& s = S();
    Lock lock(s.mutex);
    DWORD tid = q->threadId;
    bool remove = (flags & PM_REMOVE) != 0;
    for (;;) {
        while (!q->sent.empty())
            HandleOneSent(lock, q);
        for (auto it = q->posted.begin(); it != q->posted.end();) {
            if (it->hwnd && !Find(it->hwnd)) { // its window is gone
                it = q->posted.erase(it);
                continue;
            }
            if (MatchesFilter(it->hwnd, filter) && InRange(it->message, min, max)) {
                *out = *it;
                if (remove) {
                    q->posted.erase(it);
                    NoteRetrievedInput(*out);
                }
                q->lastTime = out->time;
                q->lastPos = out->pt;
                return true;
            }
            ++it;
        }
        if (q->quit) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, GetUserClockTime(), s.cursorPos};
            if (remove)
                q->quit = false;
            return true;
        }
        if (InRange(WM_PAINT, min, max) && NextPaintWindow(tid, filter, out)) {
            FillTimeAndPos(*out);
            return true;
        }
        if (NextTimerMessage(tid, filter, min, max, remove, out))
            return true;
        if (!wait)
            return false;
        DWORD timeout = MsUntilNextTimer(tid);
        if (q->hook.wait) {
            auto hook = q->hook.wait;
            lock.unlock();
            hook(timeout);
            lock.lock();
        } else if (timeout == INFINITE) {
            q->cv.wait(lock);
        } else {
            q->cv.wait_for(lock, std::chrono::milliseconds(timeout));
        }
    }
}

UINT TranslateKey(UINT vk, bool shift, bool caps, bool ctrl)
{
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl)
            return vk - 'A' + 1;
        return (shift != caps) ? vk : vk - 'A' + 'a';
    }
    if (ctrl)
        return 0;
    if (vk >= '0' && vk <= '9')
        return shift ? static_cast<UINT>(")!@#$%^&*("[vk - '0']) : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_TAB: return '\t';
    case VK_BACK: return '\b';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
    }
}

} // namespace

std::shared_ptr<ThreadQueue> QueueFor(DWORD threadId, bool create)
{
    State& s = S();
    auto it = s.queues.find(threadId);
    if (it != s.queues.end())
        return it->second;
    if (!create)
        return nullptr;
    auto q = std::make_shared<ThreadQueue>();
    q->threadId = threadId;
    s.queues[threadId] = q;
    return q;
}

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    if (!t_queue.queue) {
        Lock lock(S().mutex);
        t_queue.queue = QueueFor(GetCurrentThreadId(), true);
    }
    return t_queue.queue;
}

void WakeQueue(ThreadQueue& q)
{
    q.cv.notify_all();
    if (q.hook.wake)
        q.hook.wake();
}

bool MatchesFilter(HWND msgHwnd, HWND filter)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
        return msgHwnd == nullptr;
    if (msgHwnd == filter)
        return true;
    Window* f = Find(filter);
    for (Window* w = Find(msgHwnd); w && f; w = w->parent)
        if (w->parent == f)
            return true;
    return false;
}

} // namespace tev::user

using namespace tev::user;

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State& s = S();
    if (!hwnd) {
        auto q = CurrentQueue();
        Lock lock(s.mutex);
        return PostTo(q, nullptr, msg, wParam, lParam);
    }
    Lock lock(s.mutex);
    if (hwnd == HWND_BROADCAST) {
        for (Window* t : s.desktop->children)
            PostTo(QueueFor(t->threadId, false), t->handle, msg, wParam, lParam);
        return TRUE;
    }
    Window* w = Find(hwnd);
    if (!w || w->threadId == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return PostTo(QueueFor(w->threadId, false), hwnd, msg, wParam, lParam);
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (threadId == GetCurrentThreadId())
        CurrentQueue();
    Lock lock(S().mutex);
    auto q = QueueFor(threadId, false);
    if (!q) {
        SetLastError(ERROR_INVALID_PARAMETER); // the thread has no queue
        return FALSE;
    }
    return PostTo(q, nullptr, msg, wParam, lParam);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State& s = S();
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> targets;
        {
            Lock lock(s.mutex);
            for (Window* t : s.desktop->children)
                targets.push_back(t->handle);
        }
        for (HWND t : targets)
            SendMessage(t, msg, wParam, lParam);
        return 0;
    }
    std::shared_ptr<ThreadQueue> target;
    {
        Lock lock(s.mutex);
        Window* w = FindOrError(hwnd);
        if (!w)
            return 0;
        if (w->threadId == 0)
            return 0; // the desktop and the message root
        if (w->threadId != GetCurrentThreadId())
            target = QueueFor(w->threadId, false);
        else
            target = nullptr;
        if (!target && w->threadId != GetCurrentThreadId())
            return 0;
    }
    if (!target)
        return CallProcHooked(hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    SendAcross(target, hwnd, msg, wParam, lParam, INFINITE, &result);
    return result;
}

BOOL SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                        DWORD_PTR* result)
{
    State& s = S();
    std::shared_ptr<ThreadQueue> target;
    {
        Lock lock(s.mutex);
        Window* w = FindOrError(hwnd);
        if (!w)
            return FALSE;
        if (w->threadId == 0) { // the desktop and the message root answer nothing
            if (result)
                *result = 0;
            return TRUE;
        }
        if (w->threadId != GetCurrentThreadId()) {
            target = QueueFor(w->threadId, false);
            if (!target)
                return FALSE;
        }
    }
    LRESULT answer = 0;
    if (!target)
        answer = CallProcHooked(hwnd, msg, wParam, lParam);
    else if (!SendAcross(target, hwnd, msg, wParam, lParam, (flags & SMTO_NOTIMEOUTIFNOTHUNG) ? INFINITE : timeoutMs,
                         &answer)) {
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    if (result)
        *result = static_cast<DWORD_PTR>(answer);
    return TRUE;
}

BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State& s = S();
    std::shared_ptr<ThreadQueue> target;
    {
        Lock lock(s.mutex);
        Window* w = FindOrError(hwnd);
        if (!w)
            return FALSE;
        if (w->threadId == 0)
            return TRUE;
        if (w->threadId != GetCurrentThreadId()) {
            target = QueueFor(w->threadId, false);
            if (!target || !target->alive)
                return FALSE;
            auto sm = MakeSent(hwnd, msg, wParam, lParam);
            sm->notify = true;
            target->sent.push_back(sm);
            WakeQueue(*target);
            return TRUE;
        }
    }
    CallProcHooked(hwnd, msg, wParam, lParam);
    return TRUE;
}

BOOL InSendMessage()
{
    auto q = CurrentQueue();
    Lock lock(S().mutex);
    return q->receivingSent > 0;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    Retrieve(msg, hwnd, filterMin, filterMax, PM_REMOVE, true);
    if (HasHooks(WH_GETMESSAGE))
        CallHooks(WH_GETMESSAGE, 0, PM_REMOVE, reinterpret_cast<LPARAM>(msg));
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    if (!Retrieve(msg, hwnd, filterMin, filterMax, removeFlags, false))
        return FALSE;
    if (HasHooks(WH_GETMESSAGE))
        CallHooks(WH_GETMESSAGE, 0, removeFlags & PM_REMOVE, reinterpret_cast<LPARAM>(msg));
    return TRUE;
}

BOOL WaitMessage()
{
    MSG msg;
    Retrieve(&msg, nullptr, 0, 0, PM_NOREMOVE, true);
    return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask)
{
    constexpr DWORD kSliceMs = 10;
    constexpr DWORD kInputMask = QS_ALLINPUT & ~QS_SENDMESSAGE;
    const DWORD start = GetTickCount();
    for (;;) {
        bool input = false;
        {
            auto q = CurrentQueue();
            Lock lock(S().mutex);
            while (!q->sent.empty())
                HandleOneSent(lock, q);
            input = (wakeMask & kInputMask) && !q->posted.empty();
        }
        if (input)
            return WAIT_OBJECT_0 + count;
        const DWORD elapsed = GetTickCount() - start;
        const DWORD left = milliseconds == INFINITE ? INFINITE : elapsed >= milliseconds ? 0 : milliseconds - elapsed;
        const DWORD slice = std::min(kSliceMs, left);
        DWORD result = WAIT_TIMEOUT;
        if (count)
            result = WaitForMultipleObjects(count, handles, waitAll, slice);
        else
            Sleep(slice);
        if (result != WAIT_TIMEOUT || left == 0)
            return result;
    }
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    UINT vk = static_cast<UINT>(msg->wParam);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool alt = GetKeyState(VK_MENU) < 0;
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    UINT ch = TranslateKey(vk, shift, caps, ctrl && !alt);
    if (!ch)
        return FALSE;
    State& s = S();
    Lock lock(s.mutex);
    Window* w = Find(msg->hwnd);
    auto q = w ? QueueFor(w->threadId, false) : CurrentQueue();
    if (!q)
        return FALSE;
    // Put ahead of everything else so the character follows its key at once.
    MSG m{msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, ch, msg->lParam, msg->time, msg->pt};
    q->posted.push_front(m);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a timer procedure that is still registered is called.
        TIMERPROC proc = nullptr;
        {
            Lock lock(S().mutex);
            for (const Timer& t : S().timers)
                if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
                    proc = t.proc;
        }
        if (proc)
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetUserClockTime());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    {
        Lock lock(S().mutex);
        Window* w = Find(msg->hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (w->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
    }
    return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode)
{
    auto q = CurrentQueue();
    Lock lock(S().mutex);
    q->quit = true;
    q->quitCode = exitCode;
    WakeQueue(*q);
}

DWORD GetMessageTime()
{
    auto q = CurrentQueue();
    Lock lock(S().mutex);
    return q->lastTime;
}

DWORD GetMessagePos()
{
    auto q = CurrentQueue();
    Lock lock(S().mutex);
    return MAKELONG(static_cast<WORD>(q->lastPos.x), static_cast<WORD>(q->lastPos.y));
}

namespace {

constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr UINT kRegisteredMessageCount = 0x4000;

// Where a name's number is looked for first: a hash of its lower-case
// spelling, so that every process, whatever it registered before, starts
// from the same number (the window layer of each process keeps its own table).
UINT RegisteredMessageSlot(const std::string& key)
{
    uint32_t hash = 2166136261u; // FNV-1a
    for (const unsigned char c : key)
        hash = (hash ^ c) * 16777619u;
    return hash % kRegisteredMessageCount;
}

} // namespace

UINT RegisterWindowMessage(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = S();
    Lock lock(s.mutex);
    std::string key = Lower(name);
    auto it = s.registeredMessages.find(key);
    if (it != s.registeredMessages.end())
        return it->second;
    // Two names on one number are rare; the later one takes the next free.
    const UINT slot = RegisteredMessageSlot(key);
    for (UINT step = 0; step < kRegisteredMessageCount; ++step) {
        const UINT id = kFirstRegisteredMessage + (slot + step) % kRegisteredMessageCount;
        if (s.registeredNames.count(id))
            continue;
        s.registeredMessages[key] = id;
        s.registeredNames[id] = name;
        return id;
    }
    return 0;
}

UINT RegisterClipboardFormat(LPCSTR name) { return RegisterWindowMessage(name); }

int GetClipboardFormatName(UINT format, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    State& s = S();
    Lock lock(s.mutex);
    auto it = s.registeredNames.find(format);
    if (it == s.registeredNames.end())
        return 0;
    size_t n = std::min(it->second.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, it->second.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

BOOL RunModalLoop(HWND owner, const bool* endFlag, const std::function<void()>& idle)
{
    if (!endFlag)
        return FALSE;
    bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner)
        EnableWindow(owner, FALSE);
    BOOL result = TRUE;
    while (!*endFlag) {
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (idle)
                idle();
            if (*endFlag)
                break;
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            result = FALSE;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (disabledOwner && IsWindow(owner))
        EnableWindow(owner, TRUE);
    return result;
}

int PumpPendingMessages()
{
    int count = 0;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++count;
    }
    return count;
}

void RefreshThreadScreen()
{
    std::function<void(DWORD)> wait;
    {
        auto q = CurrentQueue();
        Lock lock(S().mutex);
        wait = q->hook.wait;
    }
    if (wait)
        wait(0);
}

void SetThreadMessageWaitHook(const MessageWaitHook& hook)
{
    auto q = CurrentQueue();
    Lock lock(S().mutex);
    q->hook = hook;
}
