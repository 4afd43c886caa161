// Geometry, frame metrics, SetWindowPos and the window states built on it
// (show, minimize, maximize, enable).
#include "platform/user/Input.h"
#include "platform/user/Paint.h"
#include "platform/user/UserInternal.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"

#include <algorithm>

namespace tev::user {

namespace {

// The frame metrics of this layer (there is no system frame to match).
constexpr int kBorder = 1;
constexpr int kFixedFrame = 3;
constexpr int kSizeFrame = 4;
constexpr int kEdge = 2;
constexpr int kCaption = 20;
constexpr int kSmallCaption = 16;
constexpr int kMenu = 20;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

bool SameSize(const RECT& a, const RECT& b) { return Width(a) == Width(b) && Height(a) == Height(b); }

// Moves w to its place among its siblings for SetWindowPos (lock held).
void ApplyZOrder(State& s, Window* w, HWND after, bool moveOwned)
{
    Window* parent = w->parent;
    auto& list = parent->children;
    // Taken out first, so every index below counts the list without w.
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    bool topLevel = parent == s.desktop;
    size_t index;
    if (after == HWND_TOPMOST) {
        // The topmost group exists among top-level windows only; a child just goes to the front.
        if (topLevel)
            w->exStyle |= WS_EX_TOPMOST;
        index = 0;
    } else if (after == HWND_NOTOPMOST) {
        w->exStyle &= ~WS_EX_TOPMOST;
        index = 0;
        while (topLevel && index < list.size() && (list[index]->exStyle & WS_EX_TOPMOST))
            ++index;
    } else if (after == HWND_BOTTOM) {
        // ~0u leaves a child's style as it is. A top-level sent to the bottom gives up being
        // topmost.
        w->exStyle &= topLevel ? ~WS_EX_TOPMOST : ~0u;
        // An unknown `after` handle is treated like HWND_TOP: in front, but for an ordinary
        // top-level window behind the topmost ones.
        index = list.size();
    } else if (after == HWND_TOP || !Find(after)) {
        index = 0;
        while (topLevel && !(w->exStyle & WS_EX_TOPMOST) && index < list.size() &&
               (list[index]->exStyle & WS_EX_TOPMOST))
            ++index;
    } else {
        auto it = std::find(list.begin(), list.end(), Find(after));
        // Directly behind `after`, or in front of all when `after` has another parent.
        index = it == list.end() ? 0 : static_cast<size_t>(it - list.begin()) + 1;
        if (topLevel) { // stay within the window's own group
            // With two topmost windows, an ordinary one placed behind the first gets index 2, not
            // 1, and a topmost one placed behind the fourth window gets 2 as well.
            size_t topmostCount = 0;
            while (topmostCount < list.size() && (list[topmostCount]->exStyle & WS_EX_TOPMOST))
                ++topmostCount;
            if (w->exStyle & WS_EX_TOPMOST)
                index = std::min(index, topmostCount);
            else
                index = std::max(index, topmostCount);
        }
    }
    list.insert(list.begin() + static_cast<ptrdiff_t>(index), w);
    if (!topLevel || !moveOwned)
        return;
    // Owned windows stay above their owner: lift them (in their order) to
    // just above it.
    std::vector<Window*> owned;
    // Grows while the loop runs over it, so windows owned by owned windows are found too. The test
    // against `owned` keeps each from being taken twice.
    std::vector<HWND> owners{w->handle};
    for (size_t i = 0; i < owners.size(); ++i)
        for (Window* t : list)
            if (t->owner == owners[i] && std::find(owned.begin(), owned.end(), t) == owned.end()) {
                owned.push_back(t);
                owners.push_back(t->handle);
            }
    if (owned.empty())
        return;
    // `owned` is in the order of discovery; this brings back the order on the screen.
    std::vector<Window*> ordered;
    for (Window* t : list)
        if (std::find(owned.begin(), owned.end(), t) != owned.end())
            ordered.push_back(t);
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](Window* t) { return std::find(owned.begin(), owned.end(), t) != owned.end(); }),
               list.end());
    // Searched for again because removing the owned windows may have shifted w.
    auto at = std::find(list.begin(), list.end(), w);
    list.insert(at, ordered.begin(), ordered.end());
}

} // namespace

// Another window to activate when `gone` stops being available.
HWND NextActiveCandidate(State& s, HWND gone)
{
    // The owner comes first, so closing a dialog leads back to the window it belongs to. Callers
    // hold the lock.
    Window* g = Find(gone);
    if (g) {
        Window* o = Find(g->owner);
        if (o && Visible(o) && !(o->style & WS_DISABLED))
            return o->handle;
    }
    // Otherwise the frontmost window of the calling thread that can take activation. Null when
    // there is none.
    for (Window* t : s.desktop->children)
        if (t->handle != gone && Visible(t) && !(t->style & WS_DISABLED) && !(t->exStyle & WS_EX_NOACTIVATE) &&
            t->threadId == GetCurrentThreadId() && !t->destroying)
            return t->handle;
    return nullptr;
}

namespace {

void DefaultMinMax(State& s, Window* w, MINMAXINFO* mmi)
{
    RECT insets;
    NonClientInsets(w->style, w->exStyle, false, &insets);
    // The insets are pushed off the screen so the client area fills it. With a size frame and a
    // caption on 1920 by 1080 this gives 1928 by 1108 at -4,-24.
    mmi->ptMaxSize = POINT{s.screenWidth + insets.left + insets.right, s.screenHeight + insets.top + insets.bottom};
    mmi->ptMaxPosition = POINT{-insets.left, -insets.top};
    mmi->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    // Never smaller than maximised, or a maximised window would fall short
    // of the screen's bottom and right edges.
    mmi->ptMaxTrackSize = POINT{std::max<LONG>(GetSystemMetrics(SM_CXMAXTRACK), mmi->ptMaxSize.x),
                                std::max<LONG>(GetSystemMetrics(SM_CYMAXTRACK), mmi->ptMaxSize.y)};
}

// Minimised, a window is a caption bar of this size.
constexpr SIZE kIconic{160, 2 * kSizeFrame + kCaption};

// Where a minimised window goes: the first free place of the row along the
// bottom of its parent's client, for a top-level one of the primary
// monitor's work area. No task bar stands for it here, so the row is what
// the user clicks to bring it back.
POINT IconicPlace(State& s, const Window* w)
{
    const bool child = w->IsChild();
    // In the coordinates of the window's rectangle: the parent's client for a child, the screen
    // for a top-level.
    const RECT area = child
                          ? RECT{0, 0, Width(w->parent->client), Height(w->parent->client)}
                          : (s.monitors.empty() ? RECT{0, 0, s.screenWidth, s.screenHeight} : s.monitors.front().work);
    // The bar is 28 high, so a work area that ends at 1040 puts it at 1012.
    const int top = area.bottom - kIconic.cy;
    // Tries places 160 apart from the left and always ends, as there are finitely many siblings.
    // The row does not wrap; it goes on past the right edge.
    for (int x = area.left;; x += kIconic.cx) {
        // Just an exact match counts as taken, so a bar the user has dragged away frees its place.
        // The window's own bar is not counted against it.
        const bool taken = std::any_of(w->parent->children.begin(), w->parent->children.end(), [&](Window* c) {
            return c != w && (c->style & WS_MINIMIZE) && c->rect.left == x && c->rect.top == top;
        });
        if (!taken)
            return POINT{x, top};
    }
}

} // namespace

// Each client rectangle is relative to the parent's client area, so the screen position is the sum
// up the parents. A client at 10,10 in a top-level whose client is at 104,124 gives 114,134. Null,
// the desktop and the message root give 0,0.
POINT ClientOrigin(const Window* w)
{
    State& s = S();
    POINT p{0, 0};
    for (; w && w != s.desktop && w != s.messageRoot; w = w->parent) {
        p.x += w->client.left;
        p.y += w->client.top;
    }
    return p;
}

RECT ScreenWindowRect(const Window* w)
{
    // Starts at the parent, because w's rectangle is already in the parent's client coordinates.
    POINT o = ClientOrigin(w->parent);
    RECT r = w->rect;
    OffsetRect(&r, o.x, o.y);
    return r;
}

RECT ScreenClientRect(const Window* w)
{
    POINT o = ClientOrigin(w->parent);
    RECT r = w->client;
    OffsetRect(&r, o.x, o.y);
    return r;
}

// The space between window and client rectangle on each side. One frame width is chosen, the
// thickest style first, and the client edge adds to it. Size frame, client edge and caption make 6
// at the sides and bottom and 26 on top, or 46 with a menu.
void NonClientInsets(DWORD style, DWORD exStyle, bool menu, RECT* insets)
{
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = kSizeFrame;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = kFixedFrame;
    else if (style & WS_BORDER)
        frame = kBorder;
    else if (exStyle & WS_EX_STATICEDGE)
        frame = kBorder;
    if (exStyle & WS_EX_CLIENTEDGE)
        frame += kEdge;
    *insets = RECT{frame, frame, frame, frame};
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; one alone is
    // just a border.
    if ((style & WS_CAPTION) == WS_CAPTION)
        insets->top += (exStyle & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
    if (menu)
        insets->top += kMenu;
}

// Both SetWindowRgn and SetWindowPos call this with the lock held.
void NotifyScreenChanged() { S().screenChanges++; }

// Limits the size in `wp` to what the window allows, asking it with WM_GETMINMAXINFO. The position
// stays as it is.
void SizeMoveClamp(HWND hwnd, WINDOWPOS* wp)
{
    State& s = S();
    MINMAXINFO mmi{};
    {
        Lock lock(s.mutex);
        Window* w = Find(hwnd);
        if (!w)
            return;
        // Applies to windows with a size frame and to plain overlapped ones. Popups and children
        // without that frame may have any size, and a minimised window keeps that of its bar.
        bool framed = (w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD));
        if (!framed || (wp->flags & SWP_NOSIZE) || (w->style & WS_MINIMIZE))
            return;
        DefaultMinMax(s, w, &mmi);
    }
    // Sent without the lock, since the handler is the program's own code; it may change the
    // defaults filled in above.
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // The handler can answer a maximum below the minimum, and std::clamp is undefined for such
    // bounds. The minimum then wins: 300 and 200 give 300.
    wp->cx = std::clamp(wp->cx, static_cast<int>(mmi.ptMinTrackSize.x),
                        std::max<int>(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    wp->cy = std::clamp(wp->cy, static_cast<int>(mmi.ptMinTrackSize.y),
                        std::max<int>(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
}

} // namespace tev::user

using namespace tev::user;

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || !rect) {
        // Tells a missing rectangle from a bad window.
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = w == S().desktop ? w->rect : ScreenWindowRect(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || !rect) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, std::max(0, w->client.right - w->client.left), std::max(0, w->client.bottom - w->client.top)};
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    Lock lock(S().mutex);
    // Null stands for the screen, whose origin is 0,0.
    Window* a = from ? Find(from) : S().desktop;
    Window* b = to ? Find(to) : S().desktop;
    if (!a || !b) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    POINT oa = ClientOrigin(a), ob = ClientOrigin(b);
    // One offset serves all points: from a client at 100,80 to one at 30,20 it is 70,60.
    int dx = oa.x - ob.x, dy = oa.y - ob.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // A result of 0 is also right when both origins agree, so the caller needs the last error to
    // tell that from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL ClientToScreen(HWND hwnd, POINT* pt)
{
    // The window is tested first, because MapWindowPoints takes null for the screen and its result
    // says nothing clear about success.
    return pt && IsWindow(hwnd) && (MapWindowPoints(hwnd, nullptr, pt, 1), true);
}

BOOL ScreenToClient(HWND hwnd, POINT* pt)
{
    return pt && IsWindow(hwnd) && (MapWindowPoints(nullptr, hwnd, pt, 1), true);
}

// Goes from a wanted client rectangle to the window's. 0,0,300,200 with size frame and caption
// becomes -4,-24,304,204.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    RECT in;
    NonClientInsets(style, exStyle, menu != FALSE, &in);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

int GetSystemMetrics(int index)
{
    State& s = S();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED:
        // The first monitor counts as the primary one; without a monitor list the whole virtual
        // screen stands in.
        return s.monitors.empty() ? s.screenWidth : s.monitors[0].monitor.right - s.monitors[0].monitor.left;
    case SM_CYSCREEN:
    case SM_CYMAXIMIZED:
        return s.monitors.empty() ? s.screenHeight : s.monitors[0].monitor.bottom - s.monitors[0].monitor.top;
    // The screen less a caption, what a full-screen window has left for its client.
    case SM_CYFULLSCREEN: return GetSystemMetrics(SM_CYSCREEN) - kCaption;
    case SM_CXVIRTUALSCREEN: return s.screenWidth;
    case SM_CYVIRTUALSCREEN: return s.screenHeight;
    case SM_CMONITORS: return s.monitors.empty() ? 1 : int(s.monitors.size());
    // The virtual screen starts at 0,0 here, so its size is also its right and bottom edge.
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return kCaption;
    case SM_CYSMCAPTION: return kSmallCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kFixedFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kSizeFrame;
    case SM_CXEDGE:
    case SM_CYEDGE: return kEdge;
    case SM_CYMENU: return kMenu;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXSIZE:
    case SM_CYSIZE: return kCaption - 2;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return kCaption + 2 * kSizeFrame;
    case SM_CXMINTRACK: return 112;
    // 28, the height of a minimised window's bar: caption and frame with no client left.
    case SM_CYMINTRACK: return kCaption + 2 * kSizeFrame;
    case SM_CXMAXTRACK: return s.screenWidth + 2 * kSizeFrame;
    case SM_CYMAXTRACK: return s.screenHeight + 2 * kSizeFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_SAMEDISPLAYFORMAT: return 1;
    case SM_CMOUSEBUTTONS: return 5;
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    case SM_CXPADDEDBORDER: return 0;
    case SM_SWAPBUTTON:
    case SM_REMOTESESSION: return 0;
    // Unknown metrics answer 0, which a caller can't tell from a real 0.
    default: return 0;
    }
}

// Works in steps: settle the request, let the window change it, work out the new rectangles, store
// them, then activate and report. Messages are sent between the locked parts, never inside them,
// and as a handler may destroy the window, it is looked up anew each time.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    State& s = S();
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    bool child;
    {
        Lock lock(s.mutex);
        Window* w = Find(hwnd);
        if (!w || w == s.desktop || w == s.messageRoot) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        child = w->IsChild();
        // Dropping a request for the state the window already has makes `shown` and `hidden` below
        // mean a real change.
        if (w->style & WS_VISIBLE)
            wp.flags &= ~SWP_SHOWWINDOW;
        else
            wp.flags &= ~SWP_HIDEWINDOW;
        if ((wp.flags & SWP_SHOWWINDOW) && (wp.flags & SWP_HIDEWINDOW))
            wp.flags &= ~SWP_HIDEWINDOW;
        // The ignored values are filled with the present ones, so the handler of
        // WM_WINDOWPOSCHANGING sees true numbers.
        if (wp.flags & SWP_NOMOVE) {
            wp.x = w->rect.left;
            wp.y = w->rect.top;
        }
        if (wp.flags & SWP_NOSIZE) {
            wp.cx = w->rect.right - w->rect.left;
            wp.cy = w->rect.bottom - w->rect.top;
        }
        // A window can't be placed behind itself, so its order stays.
        if (insertAfter == hwnd)
            wp.flags |= SWP_NOZORDER;
        if (w->messageOnly)
            wp.flags |= SWP_NOZORDER | SWP_NOACTIVATE;
    }
    // The handler may rewrite `wp`, flags included, so from here on `wp` counts and not the
    // arguments.
    if (!(wp.flags & SWP_NOSENDCHANGING))
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));

    RECT oldRect, oldClient, newRect;
    {
        Lock lock(s.mutex);
        Window* w = Find(hwnd);
        if (!w)
            return FALSE;
        oldRect = w->rect;
        oldClient = w->client;
        newRect = oldRect;
        if (!(wp.flags & SWP_NOMOVE))
            OffsetRect(&newRect, wp.x - oldRect.left, wp.y - oldRect.top);
        if (!(wp.flags & SWP_NOSIZE)) {
            // A negative size becomes 0.
            newRect.right = newRect.left + std::max(0, wp.cx);
            newRect.bottom = newRect.top + std::max(0, wp.cy);
        }
    }
    RECT newClient = oldClient;
    bool sized = !SameSize(newRect, oldRect);
    if (sized || (wp.flags & SWP_FRAMECHANGED)) {
        // The window gets its new rectangle in rgrc[0] and answers with its client area in the
        // same place.
        NCCALCSIZE_PARAMS p{{newRect, oldRect, oldClient}, &wp};
        SendMessage(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
        newClient = p.rgrc[0];
    } else {
        // A plain move carries the client area along without asking the window.
        OffsetRect(&newClient, newRect.left - oldRect.left, newRect.top - oldRect.top);
    }

    bool shown = false, hidden = false;
    {
        Lock lock(s.mutex);
        Window* w = Find(hwnd);
        if (!w)
            return FALSE;
        // Read before the style changes, to know if there was anything on the screen to uncover.
        bool wasVisible = Visible(w);
        w->rect = newRect;
        w->client = newClient;
        if (!(wp.flags & SWP_NOZORDER))
            ApplyZOrder(s, w, wp.hwndInsertAfter, !(wp.flags & SWP_NOOWNERZORDER));
        if (wp.flags & SWP_SHOWWINDOW) {
            w->style |= WS_VISIBLE;
            shown = true;
        }
        if (wp.flags & SWP_HIDEWINDOW) {
            w->style &= ~WS_VISIBLE;
            hidden = true;
        }
        // These two flags are for the receiver of WM_WINDOWPOSCHANGED, who learns from them what
        // has changed.
        if (newClient.left == oldClient.left && newClient.top == oldClient.top)
            wp.flags |= SWP_NOCLIENTMOVE;
        if (SameSize(newClient, oldClient))
            wp.flags |= SWP_NOCLIENTSIZE;
        bool clientSized = !(wp.flags & SWP_NOCLIENTSIZE);
        bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
        // Counts as changed whenever an order was asked for, even if the window ends up where it
        // was.
        bool zChanged = !(wp.flags & SWP_NOZORDER);
        // A top-level has its own store, counted from its own corner, so a mere move needs no
        // repaint.
        if (!child) {
            if (sized || (wp.flags & SWP_FRAMECHANGED)) {
                w->frame = true;
                // EnsureBacking later makes the new store from this one. When several size changes
                // come before the next paint, `backing` is already null, and the last store with
                // pixels is kept.
                if (sized && w->backing) {
                    if (w->resizedBacking)
                        DeleteObject(w->resizedBacking);
                    w->resizedBacking = w->backing;
                    w->backing = nullptr;
                }
                if (sized || clientSized)
                    InvalidateWindow(w, nullptr, true, true);
                // The backing keeps the pixels of the old size only, and a
                // minimised window's are its bar's: elsewhere the children's
                // children paint again too.
                if (sized) {
                    // The old window's extent in new client coordinates. From 400 by 300 with the
                    // client at 4,24 inside the window, 396 by 276 is kept. After being minimised
                    // it stays empty, so the whole tree repaints.
                    RECT kept{};
                    if (!IsRectEmpty(&oldClient))
                        kept = RECT{0, 0, Width(oldRect) - (newClient.left - newRect.left),
                                    Height(oldRect) - (newClient.top - newRect.top)};
                    InvalidateWindowTreeOutside(w, kept);
                }
            }
            if (shown)
                InvalidateWindow(w, nullptr, true, true);
        } else if (!(wp.flags & SWP_NOREDRAW) || shown || hidden) {
            bool nowVisible = Visible(w);
            if ((sized || moved || zChanged || hidden || shown || (wp.flags & SWP_FRAMECHANGED)) &&
                (wasVisible || nowVisible)) {
                // What the window covered shows its parent and siblings again.
                Window* p = w->parent;
                if (wasVisible && p != s.desktop) {
                    RECT old = oldRect;
                    // The visible bit is off already when the window is being hidden, and must
                    // then stay off.
                    bool keep = w->style & WS_VISIBLE;
                    // InvalidateRegion passes over hidden children, so this leaves the window out
                    // while its parent and siblings are marked.
                    w->style &= ~WS_VISIBLE; // not itself
                    InvalidateWindow(p, &old, true, true);
                    if (keep)
                        w->style |= WS_VISIBLE;
                }
                // Its own children may have been covered or moved with it
                // even where it clips them.
                if (nowVisible) {
                    w->frame = true;
                    InvalidateWindowTree(w);
                }
            }
        }
        NotifyScreenChanged();
    }
    // The activation sends messages, so it waits until the lock is gone and the new state is
    // stored.
    if (!child) {
        bool activate = !(wp.flags & SWP_NOACTIVATE) && IsWindowVisible(hwnd);
        if (activate && GetActiveWindow() != hwnd)
            SetActiveWindow(hwnd);
        // A hidden window can't stay active. With no candidate, `next` is null and no window is
        // active.
        if (hidden && GetActiveWindow() == hwnd) {
            HWND next;
            {
                Lock lock(s.mutex);
                next = NextActiveCandidate(s, hwnd);
            }
            SetActiveWindow(next);
        }
    }
    if (hidden) {
        // Focus inside a hidden child goes back to its parent.
        HWND focus = GetFocus();
        if (child && focus && (focus == hwnd || IsChild(hwnd, focus)))
            SetFocus(GetParent(hwnd));
    }
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return TRUE;
}

// Order and activation are left alone, so the null `insertAfter` is never looked at.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Without SWP_NOACTIVATE this also activates a visible top-level window.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL ShowWindow(HWND hwnd, int command)
{
    State& s = S();
    bool wasVisible, child, minimized, maximized;
    RECT normal{};
    {
        Lock lock(s.mutex);
        Window* w = Find(hwnd);
        if (!w || w == s.desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // The window's own bit, not counting hidden parents. It becomes the result: what the
        // window was before, not if the call worked.
        wasVisible = (w->style & WS_VISIBLE) != 0;
        child = w->IsChild();
        minimized = (w->style & WS_MINIMIZE) != 0;
        maximized = (w->style & WS_MAXIMIZE) != 0;
        normal = w->normal;
        if (w->messageOnly)
            return FALSE;
    }
    // Children are never activated, and showing them does not change their order.
    UINT noActivate = child ? SWP_NOACTIVATE | SWP_NOZORDER : 0;
    // Must run before SetWindowPos replaces the rectangle. The normal rectangle is saved only from
    // the normal state, so maximising and then minimising still restores to the size before both.
    auto setState = [&](DWORD add, DWORD remove, bool saveNormal) {
        Lock lock(s.mutex);
        if (Window* w = Find(hwnd)) {
            if (saveNormal && !(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
                w->normal = w->rect;
            w->style = (w->style & ~remove) | add;
        }
    };
    switch (command) {
    case SW_HIDE:
        // Already hidden: no message goes out.
        if (!wasVisible)
            return FALSE;
        SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: {
        if (!wasVisible)
            SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        setState(WS_MINIMIZE, WS_MAXIMIZE, true);
        POINT place{};
        {
            Lock lock(s.mutex);
            // Looked up after WM_SHOWWINDOW, whose handler may have destroyed the window.
            if (Window* w = Find(hwnd))
                place = IconicPlace(s, w);
        }
        // SWP_FRAMECHANGED has the client area worked out again even if the size happens to stay
        // the same, as the frame depends on the new state.
        SetWindowPos(hwnd, nullptr, place.x, place.y, kIconic.cx, kIconic.cy,
                     SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        // A minimised window does not keep activation; it goes to the owner or the next window
        // that can take it.
        if (GetActiveWindow() == hwnd) {
            HWND next;
            {
                Lock lock(s.mutex);
                next = NextActiveCandidate(s, hwnd);
            }
            SetActiveWindow(next);
        }
        return wasVisible;
    }
    case SW_MAXIMIZE: {
        if (!wasVisible)
            SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        MINMAXINFO mmi{};
        {
            Lock lock(s.mutex);
            if (Window* w = Find(hwnd))
                DefaultMinMax(s, w, &mmi);
        }
        // The window may change size and place here. It still has its old state bits while it
        // answers.
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        setState(WS_MAXIMIZE, WS_MINIMIZE, true);
        SetWindowPos(hwnd, nullptr, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
                     SWP_SHOWWINDOW | SWP_FRAMECHANGED | noActivate);
        return wasVisible;
    }
    default: {
        bool activate = !child && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE;
        UINT flags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE;
        // Showing without activation leaves the order alone too, so the window does not jump to
        // the front.
        if (!activate)
            flags |= SWP_NOACTIVATE | SWP_NOZORDER;
        // SW_SHOW and SW_SHOWNA show a minimised or maximised window as it is; the other commands
        // here restore it.
        if ((minimized || maximized) && command != SW_SHOW && command != SW_SHOWNA) {
            if (!wasVisible)
                SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
            setState(0, WS_MINIMIZE | WS_MAXIMIZE, false);
            // Taking off both flags lets the saved rectangle apply.
            SetWindowPos(hwnd, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                         (flags & ~(SWP_NOMOVE | SWP_NOSIZE)) | SWP_FRAMECHANGED);
            return wasVisible;
        }
        if (!wasVisible) {
            SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags);
        } else if (activate) {
            // Already visible: there is nothing to show, but the window is raised and activated.
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
        return wasVisible;
    }
    }
}

BOOL IsWindowVisible(HWND hwnd)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    return w && Visible(w);
}

BOOL IsIconic(HWND hwnd)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    State& s = S();
    bool wasDisabled;
    {
        Lock lock(s.mutex);
        Window* w = Find(hwnd);
        if (!w || w == s.desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Already in the wanted state, so no message is sent.
        if (wasDisabled == !enable)
            return wasDisabled;
    }
    if (!enable) {
        // While the window still counts as enabled it ends what it is doing and gives up focus and
        // mouse capture, its children's included. Otherwise a disabled window would go on getting
        // input.
        SendMessage(hwnd, WM_CANCELMODE, 0, 0);
        HWND focus = GetFocus();
        if (focus && (focus == hwnd || IsChild(hwnd, focus)))
            SetFocus(nullptr);
        HWND capture = GetCapture();
        if (capture && (capture == hwnd || IsChild(hwnd, capture)))
            ReleaseCapture();
    }
    {
        Lock lock(s.mutex);
        // The messages above may have destroyed it.
        Window* w = Find(hwnd);
        if (!w)
            return wasDisabled;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    // Sent after the bit has changed, so a handler that asks sees the new state.
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || !placement)
        return FALSE;
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    // Hidden is tested first: a hidden minimised window reports SW_HIDE.
    placement->showCmd = !(w->style & WS_VISIBLE)   ? SW_HIDE
                         : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                         : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                    : SW_SHOWNORMAL;
    // -1,-1 says that no place was set.
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    // Minimised or maximised, the present rectangle is not the one to go back to, so the saved one
    // is given.
    placement->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal : w->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    if (!placement || !IsWindow(hwnd))
        return FALSE;
    const RECT& r = placement->rcNormalPosition;
    // Here the rectangle is just stored for a later restore; a window in its normal state moves at
    // once.
    if (IsIconic(hwnd) || IsZoomed(hwnd)) {
        Lock lock(S().mutex);
        if (Window* w = Find(hwnd))
            w->normal = r;
    } else {
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Comes last, because a restoring command reads the normal rectangle stored above.
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

// ---- system colours ---------------------------------------------------------------------------

namespace {
constexpr int kSysColorCount = 31;
const COLORREF kSysColors[kSysColorCount] = {
    RGB(200, 200, 200), RGB(58, 110, 165),  RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(67, 78, 84),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(180, 180, 180), RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240)};
} // namespace

// An index outside the table answers 0, which is also black, so the result can't show the mistake.
DWORD GetSysColor(int index) { return index >= 0 && index < kSysColorCount ? kSysColors[index] : 0; }

HBRUSH GetSysColorBrush(int index)
{
    // One brush for each colour, made at its first request and then shared by all callers. They
    // must not delete it, as the same handle is given out again.
    static HBRUSH brushes[kSysColorCount] = {};
    if (index < 0 || index >= kSysColorCount)
        return nullptr;
    // Keeps two threads from both making the brush and losing one of them.
    Lock lock(S().mutex);
    if (!brushes[index])
        brushes[index] = CreateSolidBrush(kSysColors[index]);
    return brushes[index];
}
