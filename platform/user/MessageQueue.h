// Message queues: one per thread, created on first use. Posted messages,
// sent messages between threads, WM_QUIT, and WM_PAINT/WM_TIMER made up when
// nothing else is waiting (in that order, as on Windows).
#pragma once

#include "platform/user/UserTypes.h"

#include <functional>

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam); // null hwnd: the calling thread
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// On the window's own thread the procedure is called directly. From another
// thread the caller blocks until the owning thread has handled it; it goes on
// handling messages sent to itself meanwhile, and the owning thread handles
// sent messages while it waits in GetMessage, PeekMessage, WaitMessage or a
// SendMessage of its own. A window or thread that goes away answers 0.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// SendMessage that gives up waiting for another thread after `timeoutMs`
// (FALSE, ERROR_TIMEOUT; a message not yet taken is withdrawn). On the
// window's own thread it is SendMessage. `result` may be null.
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
constexpr UINT SMTO_NOTIMEOUTIFNOTHUNG = 0x0008;
BOOL SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                        DWORD_PTR* result);
// Direct on the window's thread; queued without waiting from another thread.
BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL InSendMessage(); // inside a message sent from another thread

// hwnd filter: null = every window of the thread and thread messages;
// (HWND)-1 = thread messages only; a window = it and its descendants.
// min = max = 0 means no range filter.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax); // FALSE on WM_QUIT, -1 on error
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL WaitMessage();
// Waits for the handles (all of them with waitAll) while handling, every
// 10 ms at the latest, the messages other threads send to this one.
// WAIT_OBJECT_0 + i for a signalled handle, WAIT_OBJECT_0 + count when a
// posted message waits and the mask asks for input, else WAIT_TIMEOUT.
constexpr DWORD QS_KEY = 0x1, QS_MOUSEMOVE = 0x2, QS_MOUSEBUTTON = 0x4, QS_POSTMESSAGE = 0x8, QS_TIMER = 0x10,
                QS_PAINT = 0x20, QS_SENDMESSAGE = 0x40, QS_HOTKEY = 0x80, QS_ALLPOSTMESSAGE = 0x100,
                QS_ALLINPUT = 0x4FF;
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);
BOOL TranslateMessage(const MSG* msg); // WM_KEYDOWN -> WM_CHAR (posted)
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
DWORD GetMessageTime();
DWORD GetMessagePos(); // MAKELONG(x, y) in screen coordinates
// 0xC000..0xFFFF, the same number for the same name (any case), in every
// process alike unless two names meet on one number.
UINT RegisterWindowMessage(LPCSTR name);

// Runs a nested message loop until `*endFlag` becomes true. The owner (may
// be null) is disabled for the run and enabled again afterwards. A WM_QUIT
// met during the loop is posted again for the outer loop and ends this one:
// the result is then FALSE, else TRUE. `idle` (may be empty) runs whenever
// the queue is empty, before waiting.
BOOL RunModalLoop(HWND owner, const bool* endFlag, const std::function<void()>& idle = {});

// Handles every waiting message of the calling thread (posted, sent, paint,
// due timers) until the queue is empty; WM_QUIT stays queued. For tests and
// for code that must bring the screen up to date. Returns the count handled.
int PumpPendingMessages();

// The way the calling thread waits for messages: the presenter replaces it
// so that it can wait for its own events at the same time. wait(timeoutMs)
// returns after an event or the timeout (INFINITE = none); wake() is called,
// from any thread, when something arrives for this thread.
struct MessageWaitHook {
    std::function<void(DWORD timeoutMs)> wait;
    std::function<void()> wake;
};
void SetThreadMessageWaitHook(const MessageWaitHook& hook); // empty functions restore the default
// Lets the calling thread's waiter take the input that came and show the
// screen, without waiting: a long operation on the thread of the message
// loop so shows its progress and sees its keys. Nothing without a waiter.
void RefreshThreadScreen();
