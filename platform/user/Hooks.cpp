/*
 * Keeps each thread's hooks in a list of its own and runs them around window procedures. CallHooks
 * starts the newest hook of a kind; older ones run only if that hook calls CallNextHookEx, which
 * looks up its handle and goes on from there.
 */
#include "platform/user/Hooks.h"

#include "platform/user/MessageQueue.h"
#include "platform/user/UserInternal.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"

#include <algorithm>

namespace tev::user {

namespace {

struct Hook {
    HHOOK handle;
    int kind;
    HOOKPROC proc;
};

// Newest first; hooks belong to the thread that set them.
thread_local std::vector<Hook> t_hooks;
// Shared by all threads and raised under the state's mutex, so handles differ across threads. It
// starts at 1 because a null handle means failure.
uintptr_t g_nextHook = 1;

} // namespace

// Gives 0 when there is no hook of this kind, which for WH_CBT lets the operation go on.
LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam)
{
    for (const Hook& h : t_hooks)
        if (h.kind == kind)
            return h.proc(code, wParam, lParam); // the hook passes on with CallNextHookEx
    return 0;
}

bool HasHooks(int kind)
{
    return std::any_of(t_hooks.begin(), t_hooks.end(), [&](const Hook& h) { return h.kind == kind; });
}

LRESULT CallProcHooked(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WPARAM fromHere = InSendMessage() ? 0 : 1;
    if (HasHooks(WH_CALLWNDPROC)) {
        CWPSTRUCT cwp{lParam, wParam, msg, hwnd};
        CallHooks(WH_CALLWNDPROC, HC_ACTION, fromHere, reinterpret_cast<LPARAM>(&cwp));
    }
    // The hooks only watch: their answers are dropped, and the procedure gets the original
    // arguments, not the structure the first hook saw.
    LRESULT result = CallProc(hwnd, msg, wParam, lParam);
    if (HasHooks(WH_CALLWNDPROCRET)) {
        CWPRETSTRUCT ret{result, lParam, wParam, msg, hwnd};
        CallHooks(WH_CALLWNDPROCRET, HC_ACTION, fromHere, reinterpret_cast<LPARAM>(&ret));
    }
    return result;
}

} // namespace tev::user

using namespace tev::user;

HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    if (!proc || (kind != WH_CBT && kind != WH_GETMESSAGE && kind != WH_CALLWNDPROC && kind != WH_CALLWNDPROCRET) ||
        threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HHOOK handle;
    {
        Lock lock(S().mutex);
        handle = reinterpret_cast<HHOOK>(g_nextHook++);
    }
    t_hooks.insert(t_hooks.begin(), Hook{handle, kind, proc});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    auto it = std::find_if(t_hooks.begin(), t_hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == t_hooks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t_hooks.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    // A hook that has been removed is no longer found, so passing on from it ends the chain with
    // 0.
    auto it = std::find_if(t_hooks.begin(), t_hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == t_hooks.end())
        return 0;
    int kind = it->kind;
    for (++it; it != t_hooks.end(); ++it)
        if (it->kind == kind)
            return it->proc(code, wParam, lParam);
    return 0;
}
