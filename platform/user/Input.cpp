// Focus, activation, capture, keyboard state, hit testing and the input
// path that turns mouse and keyboard events into window messages.
#include "platform/user/Input.h"

#include "platform/user/CompiledResources.h"

#include "platform/user/Compositor.h"
#include "platform/user/Hooks.h"
#include "platform/user/Timer.h"
#include "platform/user/UserInternal.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"

#include <algorithm>
#include <utility>
#include <cstdlib>
#include <set>

namespace tev::user {

namespace {

// True just while InjectMouseButton activates a window for a press. SetActiveWindow reads it to
// fill the CBT hook's struct and to choose WA_CLICKACTIVE over WA_ACTIVE. It is a plain global
// outside the shared state, so the mutex does not cover it.
bool clickActivating = false;

// Regions are kept relative to the window's upper left corner, so the screen point is shifted by
// the window rectangle before the test. A window without a region counts as its full rectangle,
// and the callers test that rectangle first.
bool InWindowRegion(const Window* w, POINT screenPt)
{
    if (!w->region)
        return true;
    RECT wr = ScreenWindowRect(w);
    return PtInRegion(w->region, screenPt.x - wr.left, screenPt.y - wr.top) != FALSE;
}

// Whether a layered top-level window shows nothing at this point, so the
// click goes to what is beneath.
bool LayeredPassesThrough(const Window* w, POINT screenPt)
{
    if (!(w->exStyle & WS_EX_LAYERED))
        return false;
    // Together with WS_EX_LAYERED this style lets every click through, whatever the pixels hold,
    // so it is tested before any content.
    if (w->exStyle & WS_EX_TRANSPARENT)
        return true;
    if (!w->layeredShown)
        return true;
    RECT wr = ScreenWindowRect(w);
    int x = screenPt.x - wr.left, y = screenPt.y - wr.top;
    // Windows with their own pixel buffer are judged by the pixel under the point, and a point
    // outside the buffer passes through.
    if (w->ulw) {
        if (x < 0 || y < 0 || x >= w->ulwWidth || y >= w->ulwHeight)
            return true;
        uint32_t p = w->ulwPixels[size_t(y) * w->ulwWidth + x];
        // The pixel holds alpha in the top byte, then red, green and blue. The key comparison
        // leaves alpha out.
        if ((w->ulwFlags & ULW_COLORKEY) && RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p)) == w->ulwKey)
            return true;
        // With per-pixel alpha only a fully clear pixel lets the click through: 0x00000000 passes,
        // while 0x01000000, though almost invisible, still takes it. ULW_OPAQUE turns this test
        // off.
        return w->ulwPerPixel && !(w->ulwFlags & ULW_OPAQUE) && (p >> 24) == 0;
    }
    // The colour key is looked up in the backing bitmap, whose bytes run blue, green, red, hence
    // the reversed indexes. When the bitmap cannot be read or the point lies outside it, the
    // window keeps the click.
    if ((w->lwaFlags & LWA_COLORKEY) && w->backing) {
        GdiPixelBuffer pb;
        if (GdiGetBitmapPixels(w->backing, &pb) && x >= 0 && y >= 0 && x < pb.width && y < pb.height) {
            const BYTE* px = pb.rows + y * pb.pitch + x * 4;
            if (RGB(px[2], px[1], px[0]) == w->lwaKey)
                return true;
        }
    }
    return false;
}

// The deepest window under the point below `w` (lock held); null when w
// itself is passed over.
Window* DeepestAt(Window* w, POINT pt, const std::set<HWND>& skip)
{
    if (w->style & WS_MINIMIZE)
        return w; // its bar has no client area where children could show
    // The first child that matches wins and its siblings are not tried, so the order of `children`
    // decides which of two overlapping windows is hit.
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE) || skip.count(c->handle))
            continue;
        RECT r = ScreenWindowRect(c);
        if (!PtInRect(&r, pt) || !InWindowRegion(c, pt))
            continue;
        // The parent takes the hit even when another sibling lies under the disabled child at this
        // point.
        if (c->style & WS_DISABLED)
            return w; // a disabled child is not entered
        return DeepestAt(c, pt, skip);
    }
    return w;
}

// Finds the window under a screen point from rectangles, regions and layered content alone,
// sending no messages. The caller must hold the lock, because the window tree is walked directly.
// Top-level windows are tried in list order and the first that accepts the point ends the search.
// Handles in `skip` are treated as if they were hidden.
Window* GeometricHit(POINT pt, const std::set<HWND>& skip)
{
    State& s = S();
    for (Window* t : s.desktop->children) {
        if (!(t->style & WS_VISIBLE) || skip.count(t->handle))
            continue;
        RECT r = ScreenWindowRect(t);
        if (!PtInRect(&r, pt) || !InWindowRegion(t, pt) || LayeredPassesThrough(t, pt))
            continue;
        Window* hit = DeepestAt(t, pt, skip);
        // A window passed over through HTTRANSPARENT leaves its parent as the hit.
        while (hit && skip.count(hit->handle))
            hit = hit->parent == s.desktop ? nullptr : hit->parent;
        if (hit)
            return hit;
    }
    return nullptr;
}

// Hit test with WM_NCHITTEST: windows of the calling thread answering
// HTTRANSPARENT are passed over. Returns the window and its hit code.
HWND HitTestPoint(POINT pt, LRESULT* hitCode)
{
    std::set<HWND> skip;
    for (int guard = 0; guard < 64; ++guard) {
        HWND hwnd;
        DWORD thread;
        {
            // The lock covers the geometric search only. The handle and thread id are copied out
            // so that the window procedure, which may change the window tree, runs without it.
            Lock lock(S().mutex);
            Window* w = GeometricHit(pt, skip);
            if (!w) {
                if (hitCode)
                    *hitCode = HTNOWHERE;
                return nullptr;
            }
            hwnd = w->handle;
            thread = w->threadId;
        }
        // A window of another thread is not asked and is reported as HTCLIENT.
        LRESULT hit = HTCLIENT;
        if (thread == GetCurrentThreadId()) {
            hit = SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
            if (hit == HTTRANSPARENT) {
                // The search restarts from the top with this window left out, so the next answer
                // may be a sibling beneath it, its parent or another top-level window.
                skip.insert(hwnd);
                continue;
            }
        }
        if (hitCode)
            *hitCode = hit;
        return hwnd;
    }
    return nullptr;
}

// Builds the MK_ flags from the live key table, not from the one that follows retrieved messages.
// Call it with the state locked.
WPARAM MouseKeyState()
{
    State& s = S();
    WPARAM mk = 0;
    if (s.keys[VK_LBUTTON] & 0x80)
        mk |= MK_LBUTTON;
    if (s.keys[VK_RBUTTON] & 0x80)
        mk |= MK_RBUTTON;
    if (s.keys[VK_MBUTTON] & 0x80)
        mk |= MK_MBUTTON;
    if (s.keys[VK_XBUTTON1] & 0x80)
        mk |= MK_XBUTTON1;
    if (s.keys[VK_XBUTTON2] & 0x80)
        mk |= MK_XBUTTON2;
    if (s.keys[VK_SHIFT] & 0x80)
        mk |= MK_SHIFT;
    if (s.keys[VK_CONTROL] & 0x80)
        mk |= MK_CONTROL;
    return mk;
}

// Each coordinate keeps its low 16 bits, so negative ones survive as two's complement: (-5, 10)
// becomes 0x000AFFFB. The receiver has to sign-extend both halves.
LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

// Posts a mouse message to `target` in its client coordinates (client
// messages) or screen coordinates (non-client ones).
void PostMouse(HWND target, UINT msg, WPARAM wParam, POINT screenPt, bool client)
{
    POINT p = screenPt;
    if (client)
        ScreenToClient(target, &p);
    PostMessage(target, msg, wParam, PointParam(p));
}

// Applies one press or release to a key table, either the live one or the one for retrieved
// messages. Bit 0x80 means held and bit 0x01 is the toggle of the lock keys.
void SetKeyIn(BYTE* keys, UINT vk, bool down)
{
    BYTE& k = keys[vk & 0xFF];
    if (down) {
        // The toggle flips only when the key goes from up to down, so auto-repeat leaves it alone.
        // Caps Lock starting at 0x00 goes to 0x81 on the press, stays there on repeats and drops
        // to 0x01 on release; the next press gives 0x80 and its release 0x00.
        if (!(k & 0x80) && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL))
            k ^= 0x01;
        k |= 0x80;
    } else {
        k &= ~0x80;
    }
}

// Changes the live table and records the press for GetAsyncKeyState, which can then report a key
// that was pressed and released between two queries. Call it with the state locked.
void SetKey(UINT vk, bool down)
{
    SetKeyIn(S().keys, vk, down);
    if (down)
        S().pressedSinceQuery[vk & 0xFF] = true;
}

// Key messages carry the generic modifier in wParam, while the live table tracks the left and
// right keys separately. Other keys pass unchanged.
UINT GenericKey(UINT vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return vk;
    }
}

// The focus window gets keyboard input, or the active window when nothing has the focus. Both
// handles are looked up first, so one left from a destroyed window is never returned.
HWND KeyboardTarget()
{
    State& s = S();
    Lock lock(s.mutex);
    if (Find(s.focus))
        return s.focus;
    if (Find(s.active))
        return s.active;
    return nullptr;
}

// Call with the state locked, since hoverTimer is shared with HoverTimerProc. Calling it with no
// timer running is harmless.
void StopHoverTimer(State& s)
{
    if (s.hoverTimer)
        KillTimer(nullptr, s.hoverTimer);
    s.hoverTimer = 0;
}

// Runs on every tick of the hover timer and posts one hover message once the pointer has rested
// for hoverTime. The values are copied under the lock and the message is posted after it is
// released.
void HoverTimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    State& s = S();
    HWND target;
    POINT pt;
    WPARAM mk;
    bool nonClient;
    {
        Lock lock(s.mutex);
        // A tick can arrive after tracking ended or after another timer took over. It then kills
        // its own id, and clears hoverTimer only if that still names this timer.
        if (id != s.hoverTimer || !(s.trackFlags & TME_HOVER) || !Find(s.trackWindow)) {
            KillTimer(nullptr, id);
            if (id == s.hoverTimer)
                s.hoverTimer = 0;
            return;
        }
        if (GetUserClockTime() - s.hoverStart < s.hoverTime)
            return;
        target = s.trackWindow;
        pt = s.hoverPoint;
        nonClient = (s.trackFlags & TME_NONCLIENT) != 0;
        // Hover is reported once per request, so the flag goes before the message is posted. The
        // window stays tracked only if a leave notice is still owed.
        s.trackFlags &= ~TME_HOVER;
        StopHoverTimer(s);
        if (!(s.trackFlags & TME_LEAVE))
            s.trackWindow = nullptr;
        mk = MouseKeyState();
    }
    if (nonClient) {
        PostMessage(target, WM_NCMOUSEHOVER, static_cast<WPARAM>(HTCLIENT), PointParam(pt));
    } else {
        ScreenToClient(target, &pt);
        PostMessage(target, WM_MOUSEHOVER, mk, PointParam(pt));
    }
}

// The pointer is over `over` (its client area when `client`) at `pt`.
void UpdateTracking(HWND over, bool client, POINT pt)
{
    State& s = S();
    HWND leaveTo = nullptr;
    UINT leaveMsg = 0;
    {
        Lock lock(s.mutex);
        if (!s.trackWindow || !(s.trackFlags & (TME_LEAVE | TME_HOVER)))
            return;
        bool nonClient = (s.trackFlags & TME_NONCLIENT) != 0;
        // Tracking ends when the pointer is over another window or in the other part of the same
        // one. `client == nonClient` is that second case: for client tracking with the pointer on
        // the caption both are false.
        if (over != s.trackWindow || client == nonClient) {
            if (s.trackFlags & TME_LEAVE) {
                // The target is only noted here. The tracking state is cleared first and the leave
                // message is posted after the lock is released, so a window gets one leave notice
                // and must ask again for the next.
                leaveTo = s.trackWindow;
                leaveMsg = nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE;
            }
            s.trackFlags = 0;
            s.trackWindow = nullptr;
            StopHoverTimer(s);
        } else if ((s.trackFlags & TME_HOVER) &&
                   (std::abs(pt.x - s.hoverPoint.x) > 2 || std::abs(pt.y - s.hoverPoint.y) > 2)) {
            s.hoverPoint = pt; // moved on: the rest starts again here
            s.hoverStart = GetUserClockTime();
        }
    }
    if (leaveTo)
        PostMessage(leaveTo, leaveMsg, 0, 0);
}

} // namespace

// Drops each stored reference to a window without sending any message; OnWindowDestroyedInput is
// the counterpart that notifies. It takes no lock itself although it changes shared state.
void ForgetInputWindow(HWND hwnd)
{
    State& s = S();
    if (s.focus == hwnd)
        s.focus = nullptr;
    if (s.capture == hwnd)
        s.capture = nullptr;
    if (s.active == hwnd)
        s.active = nullptr;
    if (s.lastClickWindow == hwnd)
        s.lastClickWindow = nullptr;
    if (s.lastMouseWindow == hwnd)
        s.lastMouseWindow = nullptr;
    if (s.trackWindow == hwnd) {
        s.trackWindow = nullptr;
        s.trackFlags = 0;
        StopHoverTimer(s);
    }
}

// Applies a message to syncKeys, the table GetKeyState and GetKeyboardState read. That table
// follows the messages a program has taken from its queue, while `keys` is already at the latest
// injected event.
void NoteRetrievedInput(const MSG& msg)
{
    BYTE* keys = S().syncKeys;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        UINT vk = static_cast<UINT>(msg.wParam) & 0xFF;
        SetKeyIn(keys, vk, down);
        // The message names the generic modifier; the sides follow the live state.
        if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
            UINT sides[3][2] = {{VK_LSHIFT, VK_RSHIFT}, {VK_LCONTROL, VK_RCONTROL}, {VK_LMENU, VK_RMENU}};
            int i = vk == VK_SHIFT ? 0 : vk == VK_CONTROL ? 1 : 2;
            for (UINT side : sides[i])
                keys[side] = (keys[side] & 0x01) | (down ? (S().keys[side] & 0x80) : 0);
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: SetKeyIn(keys, VK_LBUTTON, true); break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: SetKeyIn(keys, VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK: SetKeyIn(keys, VK_RBUTTON, true); break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: SetKeyIn(keys, VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: SetKeyIn(keys, VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetKeyIn(keys, VK_MBUTTON, false); break;
    default: break;
    }
}

// Hands capture, activation and focus on from a window being destroyed, with the usual messages.
// It must run while the handle can still be looked up, because GetCapture, GetActiveWindow and
// GetFocus return null for handles that Find no longer knows.
void OnWindowDestroyedInput(HWND hwnd)
{
    auto within = [&](HWND h) { return h && (h == hwnd || IsChild(hwnd, h)); };
    if (within(GetCapture()))
        ReleaseCapture();
    // Activation moves before the focus is cleared. SetActiveWindow may itself move the focus, so
    // the last step tests it afresh.
    if (GetActiveWindow() == hwnd) {
        HWND next;
        {
            Lock lock(S().mutex);
            next = NextActiveCandidate(S(), hwnd);
        }
        SetActiveWindow(next);
    }
    if (within(GetFocus()))
        SetFocus(nullptr);
}

} // namespace tev::user

using namespace tev::user;

// ---- focus, activation, capture ----------------------------------------------------------

HWND SetFocus(HWND hwnd)
{
    State& s = S();
    HWND top = nullptr;
    HWND entryFocus;
    {
        Lock lock(s.mutex);
        // Remembered now because activation further down can change the focus before this call
        // finishes, and the caller is owed the value from the start.
        entryFocus = Find(s.focus) ? s.focus : nullptr;
        if (hwnd) {
            Window* w = Find(hwnd);
            if (!w || w->messageOnly) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            top = TopLevelOf(w)->handle;
        }
        if (s.focus == hwnd)
            return hwnd;
    }
    // A nonzero answer from the CBT hook vetoes the change before any state has moved.
    if (HasHooks(WH_CBT) &&
        CallHooks(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(entryFocus)))
        return nullptr;
    // Keyboard focus belongs inside the active window, so the top-level parent is activated first.
    // Its WM_ACTIVATE handler may set a focus of its own.
    if (top && GetActiveWindow() != top)
        SetActiveWindow(top);
    HWND old;
    {
        // Hooks and activation ran without the lock, so the focus is read again and the window
        // looked up again. If a handler has already put the focus on hwnd, no second pair of
        // messages is sent.
        Lock lock(s.mutex);
        old = s.focus;
        if (old == hwnd)
            return entryFocus;
        if (hwnd && !Find(hwnd))
            return nullptr;
        s.focus = hwnd;
    }
    if (old && IsWindow(old))
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere; WM_SETFOCUS goes out only if
    // hwnd still has it.
    if (hwnd && GetFocus() == hwnd)
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return entryFocus; // the focus when called, even if activation moved it meanwhile
}

// Returns null for a stored handle whose window is gone, so callers need not check it.
HWND GetFocus()
{
    Lock lock(S().mutex);
    return Find(S().focus) ? S().focus : nullptr;
}

// Activates the top-level window that holds hwnd, or deactivates the application for null. It
// returns the window active before, and null also when the window is invalid or the hook refuses.
HWND SetActiveWindow(HWND hwnd)
{
    State& s = S();
    HWND old;
    {
        Lock lock(s.mutex);
        if (hwnd) {
            Window* w = Find(hwnd);
            if (!w || w->messageOnly) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            hwnd = TopLevelOf(w)->handle;
        }
        old = Find(s.active) ? s.active : nullptr;
        if (old == hwnd)
            return old;
    }
    if (hwnd && HasHooks(WH_CBT)) {
        CBTACTIVATESTRUCT cas{clickActivating ? TRUE : FALSE, old};
        if (CallHooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cas)))
            return nullptr;
    }
    {
        Lock lock(s.mutex);
        if (hwnd && !Find(hwnd))
            return nullptr;
        // Stored before any activation message goes out. A WM_ACTIVATE handler that sets the focus
        // to a child then finds its top-level window already active, and SetFocus does not
        // activate again.
        s.active = hwnd;
    }
    if (old) {
        SendMessage(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(hwnd));
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, static_cast<WORD>(IsIconic(old))),
                    reinterpret_cast<LPARAM>(hwnd));
    }
    if (!old || !hwnd) {
        // The application as a whole gains or loses activation.
        HWND notify = hwnd ? hwnd : old;
        if (IsWindow(notify))
            SendMessage(notify, WM_ACTIVATEAPP, hwnd ? TRUE : FALSE, 0);
    }
    if (hwnd && IsWindow(hwnd)) {
        // Raises the window without moving or sizing it. SWP_NOACTIVATE keeps SetWindowPos from
        // starting a further activation.
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessage(hwnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
        SendMessage(hwnd, WM_ACTIVATE,
                    MAKEWPARAM(clickActivating ? WA_CLICKACTIVE : WA_ACTIVE, static_cast<WORD>(IsIconic(hwnd))),
                    reinterpret_cast<LPARAM>(old));
    }
    // Focus left in the window that lost activation goes.
    HWND focus = GetFocus();
    // The handlers may already have put the focus inside the new window, and then it stays.
    // SetFocus(nullptr) activates nothing, so this does not loop back.
    if (focus && (!hwnd || GetAncestor(focus, GA_ROOT) != hwnd))
        SetFocus(nullptr);
    return old;
}

HWND GetActiveWindow()
{
    Lock lock(S().mutex);
    return Find(S().active) ? S().active : nullptr;
}

// The result tells only whether the handle named a window; a hook may still have refused the
// activation.
BOOL SetForegroundWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    SetActiveWindow(GetAncestor(hwnd, GA_ROOT));
    return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

// Passing null releases the capture. The previous owner hears WM_CAPTURECHANGED after the lock is
// released, and not at all when it captures again.
HWND SetCapture(HWND hwnd)
{
    State& s = S();
    HWND old;
    {
        Lock lock(s.mutex);
        if (hwnd && !Find(hwnd))
            return nullptr;
        old = Find(s.capture) ? s.capture : nullptr;
        s.capture = hwnd;
    }
    if (old && old != hwnd)
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture()
{
    State& s = S();
    HWND old;
    {
        Lock lock(s.mutex);
        old = Find(s.capture) ? s.capture : nullptr;
        s.capture = nullptr;
    }
    if (old)
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    Lock lock(S().mutex);
    return Find(S().capture) ? S().capture : nullptr;
}

// Asks for one leave or hover notice for a window. UpdateTracking and HoverTimerProc do the
// reporting and end the request, so a window has to call again after each notice.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme)
{
    State& s = S();
    if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (tme->dwFlags & TME_QUERY) {
        Lock lock(s.mutex);
        tme->dwFlags = s.trackWindow ? s.trackFlags : 0;
        tme->hwndTrack = s.trackWindow;
        tme->dwHoverTime = s.hoverTime;
        return TRUE;
    }
    HWND hwnd = tme->hwndTrack;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DWORD wanted = tme->dwFlags & (TME_HOVER | TME_LEAVE);
    if (tme->dwFlags & TME_CANCEL) {
        Lock lock(s.mutex);
        // Cancelling for a window that is not the tracked one changes nothing. Otherwise only the
        // named kinds are withdrawn, and tracking ends when neither remains.
        if (s.trackWindow == hwnd) {
            s.trackFlags &= ~wanted;
            if (wanted & TME_HOVER)
                StopHoverTimer(s);
            if (!(s.trackFlags & (TME_HOVER | TME_LEAVE)))
                s.trackWindow = nullptr;
        }
        return TRUE;
    }
    bool nonClient = (tme->dwFlags & TME_NONCLIENT) != 0;
    POINT pt;
    GetCursorPos(&pt);
    LRESULT hit;
    // The hit test may send WM_NCHITTEST, so it runs before the lock is taken.
    HWND over = HitTestPoint(pt, &hit);
    // The pointer is already outside the requested area, so the leave notice is posted at once.
    // For client tracking (nonClient false) a caption hit makes both sides false and lands here.
    if (over != hwnd || (hit == HTCLIENT) == nonClient) {
        if (wanted & TME_LEAVE)
            PostMessage(hwnd, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    Lock lock(s.mutex);
    if (s.trackWindow != hwnd) {
        s.trackFlags = 0;
        StopHoverTimer(s);
    }
    s.trackWindow = hwnd;
    // Requests for the same window add up: asking for hover keeps a leave notice asked for
    // earlier. The client or non-client choice is replaced by the latest call.
    s.trackFlags = (s.trackFlags & (TME_HOVER | TME_LEAVE)) | wanted | (nonClient ? TME_NONCLIENT : 0);
    if (wanted & TME_HOVER) {
        // A request of 0 becomes 1 ms. The timer ticks at a quarter of the hover time, 100 ms for
        // the default 400, so the notice may come up to about one tick late. A timer already
        // running keeps its period, while the elapsed time is tested against the new value.
        s.hoverTime = tme->dwHoverTime == HOVER_DEFAULT ? 400 : std::max<DWORD>(1, tme->dwHoverTime);
        s.hoverStart = GetUserClockTime();
        s.hoverPoint = pt;
        if (!s.hoverTimer)
            s.hoverTimer = SetTimer(nullptr, 0, std::max<UINT>(USER_TIMER_MINIMUM, s.hoverTime / 4), HoverTimerProc);
    }
    return TRUE;
}

// ---- keyboard state ------------------------------------------------------------------------------

SHORT GetKeyState(int vk)
{
    Lock lock(S().mutex);
    BYTE k = S().syncKeys[vk & 0xFF];
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vk)
{
    Lock lock(S().mutex);
    // Reading clears the mark. A key tapped between two calls gives 0x0001 on the first query and
    // 0 on the next.
    const bool pressed = std::exchange(S().pressedSinceQuery[vk & 0xFF], false);
    return static_cast<SHORT>(((S().keys[vk & 0xFF] & 0x80) ? 0x8000 : 0) | (pressed ? 0x0001 : 0));
}

BOOL GetKeyboardState(BYTE* state256)
{
    if (!state256)
        return FALSE;
    Lock lock(S().mutex);
    std::copy(std::begin(S().syncKeys), std::end(S().syncKeys), state256);
    return TRUE;
}

// ---- hit testing ----------------------------------------------------------------------------------

HWND WindowFromPoint(POINT pt) { return HitTestPoint(pt, nullptr); }

// Looks at direct children only, in list order. A point outside the client area gives null, and
// one inside it that no child covers gives the parent itself.
HWND ChildWindowFromPointEx(HWND parent, POINT clientPt, UINT flags)
{
    Lock lock(S().mutex);
    Window* p = FindOrDesktop(parent);
    if (!p)
        return nullptr;
    // clientPt is relative to the client area, so the client rectangle is moved to start at 0, 0.
    RECT cr{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    if (!PtInRect(&cr, clientPt))
        return nullptr;
    for (Window* c : p->children) {
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT))
            continue;
        if (PtInRect(&c->rect, clientPt))
            return c->handle;
    }
    return p->handle;
}

HWND ChildWindowFromPoint(HWND parent, POINT clientPt) { return ChildWindowFromPointEx(parent, clientPt, CWP_ALL); }

HWND RealChildWindowFromPoint(HWND parent, POINT clientPt)
{
    return ChildWindowFromPointEx(parent, clientPt, CWP_SKIPINVISIBLE);
}

BOOL GetCursorPos(POINT* pt)
{
    if (!pt)
        return FALSE;
    Lock lock(S().mutex);
    *pt = S().cursorPos;
    return TRUE;
}

namespace {

// The point moved into the pointer's confinement, if any (the state locked).
POINT Confined(const State& s, POINT pt)
{
    // Right and bottom edges are exclusive: with a clip from 0 to 100, x = 250 becomes 99. The
    // inner std::max keeps the upper bound from falling below the lower one for an empty
    // rectangle, which std::clamp does not allow.
    if (!s.cursorClipped)
        return pt;
    const RECT& r = s.cursorClip;
    return {std::clamp(pt.x, r.left, std::max(r.left, r.right - 1)),
            std::clamp(pt.y, r.top, std::max(r.top, r.bottom - 1))};
}

} // namespace

// Null lifts the confinement. A new rectangle also pulls the stored position inside at once,
// without a mouse message.
BOOL ClipCursor(const RECT* rect)
{
    Lock lock(S().mutex);
    S().cursorClipped = rect != nullptr;
    if (rect) {
        S().cursorClip = *rect;
        S().cursorPos = Confined(S(), S().cursorPos);
    }
    return TRUE;
}

BOOL GetClipCursor(RECT* rect)
{
    if (!rect)
        return FALSE;
    Lock lock(S().mutex);
    *rect = S().cursorClipped ? S().cursorClip
                              : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
}

// Takes the same path as a real movement, so confinement, hover tracking and WM_MOUSEMOVE all
// apply.
BOOL SetCursorPos(int x, int y)
{
    InjectMouseMove(x, y);
    return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

HCURSOR LoadCursor(HINSTANCE, LPCSTR name)
{
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id >= 32512 && id <= 32651)
        return MakeCursorHandle(id);
    // IS_INTRESOURCE must come first: for a name given as a string, `id` is a pointer that the
    // cast to UINT could truncate. Such names yield null.
    return IS_INTRESOURCE(name) && FindResourceCursor(static_cast<UINT>(id)) ? MakeCursorHandle(id) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    Lock lock(S().mutex);
    HCURSOR old = S().cursor;
    S().cursor = cursor;
    return old;
}

HCURSOR GetCursor()
{
    Lock lock(S().mutex);
    return S().cursor;
}

// ---- the input path -----------------------------------------------------------------------------------

void InjectMouseMove(int screenX, int screenY)
{
    State& s = S();
    POINT pt{screenX, screenY};
    {
        Lock lock(s.mutex);
        s.cursorPos = pt = Confined(s, pt);
    }
    // With capture the owner gets every move in its own client coordinates, which may be negative
    // or beyond its size. There is no hit test, WM_SETCURSOR or tracking update.
    if (HWND capture = GetCapture()) {
        Lock lock(s.mutex);
        PostMouse(capture, WM_MOUSEMOVE, MouseKeyState(), pt, true);
        return;
    }
    LRESULT hit;
    HWND target = HitTestPoint(pt, &hit);
    // Runs before the null check so that moving off all windows still produces a leave notice, and
    // before the move is posted so that the notice is queued first.
    UpdateTracking(target, hit == HTCLIENT, pt);
    if (!target)
        return;
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(WM_MOUSEMOVE)));
    Lock lock(s.mutex);
    s.lastMouseWindow = target;
    if (hit == HTCLIENT)
        PostMouse(target, WM_MOUSEMOVE, MouseKeyState(), pt, true);
    else
        PostMouse(target, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), pt, false);
}

// Turns one button event into a cursor query, activation if needed and a posted message. The table
// gives the press message; the release is base + 1 and the double click base + 2, as with 0x0201,
// 0x0202 and 0x0203 for the left button.
void InjectMouseButton(MouseButton button, bool down, int screenX, int screenY)
{
    State& s = S();
    POINT pt{screenX, screenY};
    UINT vk, clientBase, ncBase;
    WORD xButton = 0;
    switch (button) {
    case MouseButton::Left: vk = VK_LBUTTON, clientBase = WM_LBUTTONDOWN, ncBase = WM_NCLBUTTONDOWN; break;
    case MouseButton::Right: vk = VK_RBUTTON, clientBase = WM_RBUTTONDOWN, ncBase = WM_NCRBUTTONDOWN; break;
    case MouseButton::Middle: vk = VK_MBUTTON, clientBase = WM_MBUTTONDOWN, ncBase = WM_NCMBUTTONDOWN; break;
    case MouseButton::X1: vk = VK_XBUTTON1, clientBase = WM_XBUTTONDOWN, ncBase = 0x00AB, xButton = 1; break;
    default: vk = VK_XBUTTON2, clientBase = WM_XBUTTONDOWN, ncBase = 0x00AB, xButton = 2; break;
    }
    {
        Lock lock(s.mutex);
        s.cursorPos = pt = Confined(s, pt);
        // The live state changes before any early return, so a press that no window receives is
        // still seen by GetAsyncKeyState.
        SetKey(vk, down);
    }
    LRESULT hit = HTCLIENT;
    HWND target = GetCapture();
    bool captured = target != nullptr;
    if (!target) {
        target = HitTestPoint(pt, &hit);
        if (!target)
            return;
        if (!IsWindowEnabled(GetAncestor(target, GA_ROOT)) || !IsWindowEnabled(target))
            return; // e.g. the owner of a modal dialog
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                    MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(down ? clientBase : clientBase + 1)));
    }
    // A capture owner is always sent client messages, wherever the pointer is.
    bool client = captured || hit == HTCLIENT;
    UINT base = client ? clientBase : ncBase;
    if (down && !captured) {
        // Every press on a window other than the active one asks it: a child
        // window of the active window too, so that a view clicked in its
        // frame takes the focus from wherever it was.
        HWND top = GetAncestor(target, GA_ROOT);
        if (top && target != GetActiveWindow() && !(GetWindowLongPtr(top, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) {
            LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                     MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(base)));
            // An answer of 0 counts as MA_ACTIVATE. The top-level window is activated only if it
            // is not active yet.
            if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) && top != GetActiveWindow()) {
                clickActivating = true;
                SetActiveWindow(top);
                clickActivating = false;
            }
            // The window asked for the press to be swallowed, so nothing is posted and the press
            // does not count towards a double click.
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT)
                return;
        }
    }
    UINT msg = down ? base : base + 1;
    if (down) {
        Lock lock(s.mutex);
        Window* w = Find(target);
        // Non-client double clicks are reported for every window, client ones only for classes
        // with CS_DBLCLKS.
        bool dblClicks = w && (!client || (w->cls->style & CS_DBLCLKS));
        DWORD now = GetUserClockTime();
        int dx = std::abs(pt.x - s.lastClickPos.x), dy = std::abs(pt.y - s.lastClickPos.y);
        // The second press must match the first in window and message, so left then right never
        // pairs, and must come within 500 ms. The distance is halved because it is measured to
        // either side: a metric of 4 allows 2 pixels each way.
        if (dblClicks && s.lastClickWindow == target && s.lastClickMessage == msg &&
            now - s.lastClickTime <= GetDoubleClickTime() && dx <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
            dy <= GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
            msg = base + 2;
            s.lastClickWindow = nullptr; // a third press starts over
        } else {
            s.lastClickWindow = target;
            s.lastClickMessage = msg;
            s.lastClickTime = now;
            s.lastClickPos = pt;
        }
    }
    Lock lock(s.mutex);
    // Client messages carry the held buttons and modifiers, non-client ones the hit code. For the
    // X buttons the high word adds which of the two it was.
    WPARAM wParam = client ? MouseKeyState() : static_cast<WPARAM>(hit);
    if (xButton)
        wParam = MAKEWPARAM(static_cast<WORD>(wParam), xButton);
    PostMouse(target, msg, wParam, pt, client);
}

void InjectMouseWheel(int delta, bool horizontal, int screenX, int screenY)
{
    State& s = S();
    POINT pt{screenX, screenY};
    {
        Lock lock(s.mutex);
        s.cursorPos = pt = Confined(s, pt);
    }
    // The wheel follows the keyboard focus; the window under the pointer gets it only when there
    // is neither a focus nor an active window.
    HWND target = KeyboardTarget();
    if (!target)
        target = HitTestPoint(pt, nullptr);
    if (!target)
        return;
    Lock lock(s.mutex);
    // The position stays in screen coordinates, unlike in client mouse messages. The delta is kept
    // signed in the high word, so -120 is sent as 0xFF88.
    PostMessage(target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                MAKEWPARAM(static_cast<WORD>(MouseKeyState()), static_cast<WORD>(static_cast<SHORT>(delta))),
                PointParam(pt));
}

void InjectKey(UINT vk, bool down, UINT scanCode, bool extended)
{
    State& s = S();
    bool wasDown, alt, ctrl;
    {
        Lock lock(s.mutex);
        // Must be read before SetKey overwrites the bit, as it tells a first press from
        // auto-repeat in lParam.
        wasDown = (s.keys[vk & 0xFF] & 0x80) != 0;
        SetKey(vk, down);
        // Left and right modifier keys move the generic one too.
        auto generic = [&](UINT l, UINT r, UINT g) {
            if (vk == l || vk == r)
                SetKey(g, (s.keys[l] & 0x80) || (s.keys[r] & 0x80));
        };
        // The generic key counts as held while either side is: releasing left Shift with right
        // Shift still down leaves VK_SHIFT down.
        generic(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
        generic(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
        generic(VK_LMENU, VK_RMENU, VK_MENU);
        alt = (s.keys[VK_MENU] & 0x80) != 0;
        ctrl = (s.keys[VK_CONTROL] & 0x80) != 0;
    }
    HWND target = KeyboardTarget();
    if (!target || !IsWindowEnabled(target)) {
        // Nobody gets the key; the thread's view of the keyboard follows anyway.
        Lock lock(s.mutex);
        // No message will be queued for NoteRetrievedInput to apply, so the whole live table is
        // copied. Otherwise GetKeyState could show a key as held long after its release.
        std::copy(std::begin(s.keys), std::end(s.keys), std::begin(s.syncKeys));
        return;
    }
    // Alt without Ctrl makes a system key; Ctrl with Alt does not, since AltGr arrives as that
    // pair. The Alt keys are named separately because on their own release `alt` is already false
    // here.
    bool sys = (alt && !ctrl) || vk == VK_F10 || ((vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU) && !ctrl);
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1 in the low word, scan code in bits 16 to 23. With scan code 0x1E a first
    // press without Alt gives 0x001E0001 and its release 0xC01E0001, as a release always sets both
    // bit 30 (was down) and bit 31.
    LPARAM lParam = 1 | (static_cast<LPARAM>(scanCode & 0xFF) << 16);
    if (extended)
        lParam |= 1 << 24;
    if (alt && sys)
        lParam |= 1 << 29;
    if (down ? wasDown : true)
        lParam |= 1 << 30;
    if (!down)
        lParam |= static_cast<LPARAM>(1u << 31);
    lParam &= 0xFFFFFFFF; // lParam carries the 32-bit Windows layout
    PostMessage(target, msg, GenericKey(vk), lParam);
}

void InjectChar(UINT codeUnit)
{
    if (HWND target = KeyboardTarget())
        PostMessage(target, WM_CHAR, codeUnit, 1);
}

// The low byte of the result is the virtual key and 0x100 means Shift is needed: 'a' gives 0x41,
// 'A' gives 0x141. Characters without a key here give -1.
SHORT VkKeyScan(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    constexpr SHORT kShift = 0x100;
    if (u >= 'a' && u <= 'z')
        return SHORT(u - 'a' + 'A');
    if ((u >= 'A' && u <= 'Z'))
        return SHORT(kShift | u);
    if (u >= '0' && u <= '9')
        return SHORT(u);
    // The punctuation keys, unshifted and shifted, as on a US keyboard.
    static const struct {
        char plain, shifted;
        UINT vk;
    } keys[] = {{';', ':', VK_OEM_1},      {'=', '+', VK_OEM_PLUS}, {',', '<', VK_OEM_COMMA}, {'-', '_', VK_OEM_MINUS},
                {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},    {'`', '~', VK_OEM_3},     {'[', '{', VK_OEM_4},
                {'\\', '|', VK_OEM_5},     {']', '}', VK_OEM_6},    {'\'', '"', VK_OEM_7}};
    for (const auto& key : keys) {
        if (c == key.plain)
            return SHORT(key.vk);
        if (c == key.shifted)
            return SHORT(kShift | key.vk);
    }
    // The position in the string is the digit whose key carries the character: '!' at index 1
    // gives 0x131, and ')' at index 0 gives 0x130.
    const char* digitShifted = ")!@#$%^&*(";
    for (int digit = 0; digit < 10; ++digit)
        if (c == digitShifted[digit])
            return SHORT(kShift | ('0' + digit));
    switch (u) {
    case ' ': return SHORT(VK_SPACE);
    case '\t': return SHORT(VK_TAB);
    case '\r': return SHORT(VK_RETURN);
    case '\b': return SHORT(VK_BACK);
    case 0x1B: return SHORT(VK_ESCAPE);
    default: return -1;
    }
}
