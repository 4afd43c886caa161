// Update regions, WM_PAINT, device contexts on the backing stores, and
// window regions.
#include "platform/user/Paint.h"

#include "platform/user/ControlSupport.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"

#include <algorithm>

namespace tev::user {

namespace {

// An inverted client rectangle counts as empty, never as a negative size.
RECT ClientBox(const Window* w)
{
    return RECT{0, 0, std::max(0, w->client.right - w->client.left), std::max(0, w->client.bottom - w->client.top)};
}

// Offset of a screen rectangle into the backing store of `top`.
RECT ToBacking(const Window* top, RECT screen)
{
    // The store's pixel 0,0 is the top left of the whole window, frame included. With `top` at
    // 100,50 the screen point 130,90 becomes 30,40.
    RECT tr = ScreenWindowRect(top);
    OffsetRect(&screen, -tr.left, -tr.top);
    return screen;
}

// A copy of a window's outline (its rectangle, cut by its region) in backing
// coordinates of `top`.
HRGN OutlineInBacking(const Window* top, const Window* w)
{
    RECT r = ToBacking(top, ScreenWindowRect(w));
    if (!w->region)
        return CreateRectRgnIndirect(&r);
    // The window's region counts from the window's own corner, so a copy is moved there and the
    // original stays as it is. Cutting it with the rectangle keeps a region larger than the window
    // from reaching outside it. The caller deletes the result.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(rgn, w->region, nullptr, RGN_COPY);
    OffsetRgn(rgn, r.left, r.top);
    HRGN box = CreateRectRgnIndirect(&r);
    CombineRgn(rgn, rgn, box, RGN_AND);
    DeleteObject(box);
    return rgn;
}

// Takes over `what` and deletes it, so a fresh outline can be passed straight in.
void Subtract(HRGN from, HRGN what)
{
    CombineRgn(from, from, what, RGN_DIFF);
    DeleteObject(what);
}

void Intersect(HRGN with, const RECT& r)
{
    HRGN box = CreateRectRgnIndirect(&r);
    CombineRgn(with, with, box, RGN_AND);
    DeleteObject(box);
}

void AddToUpdate(Window* w, HRGN add)
{
    if (!w->update) {
        w->update = CreateRectRgn(0, 0, 0, 0);
    }
    // Keeps the rule that `update` is either null or not empty. NeedsPaint tests the pointer
    // alone, so an empty region left here would ask for paints without end.
    CombineRgn(w->update, w->update, add, RGN_OR);
    RECT box;
    if (GetRgnBox(w->update, &box) == NULLREGION) {
        DeleteObject(w->update);
        w->update = nullptr;
    }
}

// Adds a region in w's client coordinates to its update region and, with `children`, passes it
// down to the visible children. `allDescendants` goes on through windows with WS_CLIPCHILDREN,
// where the walk otherwise stops. The caller keeps `clientRgn`; all cutting is done on copies.
void InvalidateRegion(Window* w, HRGN clientRgn, bool erase, bool children, bool allDescendants)
{
    State& s = S();
    if (!w || w == s.desktop || w == s.messageRoot)
        return;
    RECT box = ClientBox(w);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(r, clientRgn, nullptr, RGN_COPY);
    Intersect(r, box);
    RECT bounds;
    if (GetRgnBox(r, &bounds) != NULLREGION) {
        AddToUpdate(w, r);
        if (erase)
            w->erase = true;
    }
    if (children) {
        for (Window* c : w->children) {
            if (!(c->style & WS_VISIBLE))
                continue;
            HRGN cr = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(cr, clientRgn, nullptr, RGN_COPY);
            // A child's rectangle is in its parent's client coordinates, the same as the region
            // here.
            Intersect(cr, c->rect);
            RECT cb;
            if (GetRgnBox(cr, &cb) != NULLREGION) {
                // A child with a frame has to repaint it when the invalid part reaches beyond its
                // client area. The test uses the bounding box, so it may ask for a frame the exact
                // region would have spared.
                if (!EqualRect(&c->rect, &c->client)) {
                    RECT inner = c->client;
                    if (!(cb.left >= inner.left && cb.top >= inner.top && cb.right <= inner.right &&
                          cb.bottom <= inner.bottom))
                        c->frame = true;
                }
                // Into the child's client coordinates: for a client area at 10,30 the part 10,30
                // to 50,50 becomes 0,0 to 40,20. What lies over the child's frame turns negative
                // and is cut off by the recursive call.
                OffsetRgn(cr, -c->client.left, -c->client.top);
                InvalidateRegion(c, cr, erase, allDescendants || !(c->style & WS_CLIPCHILDREN), allDescendants);
            }
            DeleteObject(cr);
        }
    }
    DeleteObject(r);
}

// A null region validates everything. A pending erase is dropped once nothing is left to paint,
// but stays while a part remains; frame and internal paint requests are not touched.
void ValidateRegion(Window* w, HRGN clientRgn)
{
    if (!w->update)
        return;
    if (!clientRgn) {
        DeleteObject(w->update);
        w->update = nullptr;
        w->erase = false;
        return;
    }
    CombineRgn(w->update, w->update, clientRgn, RGN_DIFF);
    RECT box;
    if (GetRgnBox(w->update, &box) == NULLREGION) {
        DeleteObject(w->update);
        w->update = nullptr;
        w->erase = false;
    }
}

// A window without a client area (a minimised one) has only its frame to
// paint, so the frame alone asks for the paint there.
bool NeedsPaint(const Window* w) { return w->update || w->internalPaint || (w->frame && IsRectEmpty(&w->client)); }

Window* FindPaint(Window* w, DWORD threadId, HWND filter)
{
    // A hidden or locked window ends the search for its whole subtree.
    if (!(w->style & WS_VISIBLE) || w->handle == S().lockedUpdate)
        return nullptr;
    // The parent comes before its children, so it paints its background before they paint over it.
    // A window of another thread is passed over, but its children are still searched.
    if (w->threadId == threadId && NeedsPaint(w) && MatchesFilter(w->handle, filter))
        return w;
    for (Window* c : w->children)
        if (Window* found = FindPaint(c, threadId, filter))
            return found;
    return nullptr;
}

// Makes the DC behind GetDC, GetWindowDC, BeginPaint and scrolling. Its origin is the client or
// window corner inside the top-level's store, and `clip`, when given, is in coordinates from that
// origin and remains the caller's. ScrollWindowEx calls this with the lock held, so the mutex has
// to let the same thread lock it twice.
HDC MakeDC(HWND hwnd, bool clientOnly, HRGN clip)
{
    State& s = S();
    Lock lock(s.mutex);
    Window* w = Find(hwnd);
    if (!w || w->messageOnly || w == s.desktop)
        return nullptr;
    Window* top = TopLevelOf(w);
    EnsureBacking(top);
    if (!top->backing)
        return nullptr;
    // Calculated once, here: a DC held while windows move or change order keeps the old visible
    // region.
    HRGN vis = VisibleRegion(w, clientOnly);
    RECT origin = ToBacking(top, clientOnly ? ScreenClientRect(w) : ScreenWindowRect(w));
    if (clip) {
        HRGN c = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(c, clip, nullptr, RGN_COPY);
        OffsetRgn(c, origin.left, origin.top);
        CombineRgn(vis, vis, c, RGN_AND);
        DeleteObject(c);
    }
    HDC dc = GdiCreateSurfaceDC(top->backing, origin.left, origin.top, vis);
    DeleteObject(vis);
    // This entry is what lets ReleaseDC accept the DC and WindowFromDC name its window.
    if (dc)
        s.dcs[dc] = hwnd;
    return dc;
}

} // namespace

void InvalidateWindow(Window* w, const RECT* clientRect, bool erase, bool children)
{
    if (!w)
        return;
    RECT r = clientRect ? *clientRect : ClientBox(w);
    HRGN rgn = CreateRectRgnIndirect(&r);
    InvalidateRegion(w, rgn, erase, children, false);
    DeleteObject(rgn);
}

// Unlike InvalidateWindow this gets through WS_CLIPCHILDREN at every level, for cases where the
// pixels of the whole subtree are lost.
void InvalidateWindowTree(Window* w)
{
    const RECT box = ClientBox(w);
    HRGN rgn = CreateRectRgnIndirect(&box);
    InvalidateRegion(w, rgn, true, true, true);
    DeleteObject(rgn);
}

void InvalidateWindowTreeOutside(Window* w, const RECT& kept)
{
    const RECT box = ClientBox(w);
    HRGN rgn = CreateRectRgnIndirect(&box);
    HRGN keptRgn = CreateRectRgnIndirect(&kept);
    // The invalid part is the client area less `kept`, which is in client coordinates; an empty
    // `kept` invalidates everything.
    CombineRgn(rgn, rgn, keptRgn, RGN_DIFF);
    InvalidateRegion(w, rgn, true, true, true);
    DeleteObject(keptRgn);
    DeleteObject(rgn);
}

void ReleaseWindowPaintState(Window* w)
{
    if (w->update)
        DeleteObject(w->update);
    if (w->region)
        DeleteObject(w->region);
    DropBackingStores(w);
    // With the pointers cleared, a second call finds nothing to delete.
    w->update = w->region = nullptr;
}

void DropBackingStores(Window* w)
{
    for (HBITMAP store : {w->backing, w->resizedBacking})
        if (store)
            DeleteObject(store);
    w->backing = w->resizedBacking = nullptr;
}

// Makes the store fit the window's present size and does nothing if it already does. A failure
// leaves `backing` null, which callers have to test.
void EnsureBacking(Window* top)
{
    RECT r = top->rect;
    // A window of no width or height still gets a store of one pixel, since a bitmap needs some
    // size.
    int width = std::max<int>(1, r.right - r.left), height = std::max<int>(1, r.bottom - r.top);
    if (top->backing) {
        BITMAP bm{};
        if (GetObject(top->backing, sizeof bm, &bm) && bm.bmWidth == width && bm.bmHeight == height)
            return;
        if (top->resizedBacking)
            DeleteObject(top->resizedBacking);
        // The store with the old size becomes the source for the new one, so that its pixels can
        // be carried over. SetWindowPos prepares the same state by moving `backing` here itself.
        top->resizedBacking = top->backing;
    }
    top->backing = top->resizedBacking ? GdiResizeBitmap32(top->resizedBacking, width, height, nullptr)
                                       : GdiCreateBitmap32(width, height, nullptr);
    top->resizedBacking = nullptr;
}

// The part of w that can be drawn on, in backing coordinates of its top-level window; the caller
// deletes it. It starts as w's full rectangle and is cut at each step up the parents.
HRGN VisibleRegion(Window* w, bool clientOnly)
{
    Window* top = TopLevelOf(w);
    RECT start = ToBacking(top, clientOnly ? ScreenClientRect(w) : ScreenWindowRect(w));
    HRGN rgn = CreateRectRgnIndirect(&start);
    for (Window* x = w;; x = x->parent) {
        // A hidden window or ancestor leaves nothing to draw on. The top-level itself is exempt,
        // so a program can draw into the store of a window not yet shown.
        if (x != top && !(x->style & WS_VISIBLE)) {
            SetRectRgn(rgn, 0, 0, 0, 0);
            return rgn;
        }
        if (x->region) {
            HRGN outline = OutlineInBacking(top, x);
            CombineRgn(rgn, rgn, outline, RGN_AND);
            DeleteObject(outline);
        }
        if (x == top)
            break;
        Window* p = x->parent;
        Intersect(rgn, ToBacking(top, ScreenClientRect(p)));
        if (x->style & WS_CLIPSIBLINGS)
            for (Window* sib : p->children) {
                // The list runs from front to back, so the windows before x are the ones that
                // cover it, and those behind it don't matter.
                if (sib == x)
                    break;
                if (sib->style & WS_VISIBLE)
                    Subtract(rgn, OutlineInBacking(top, sib));
            }
    }
    // A window DC is not cut by the children; only a client DC is.
    if (clientOnly && (w->style & WS_CLIPCHILDREN))
        for (Window* c : w->children)
            if (c->style & WS_VISIBLE)
                Subtract(rgn, OutlineInBacking(top, c));
    return rgn;
}

bool NextPaintWindow(DWORD threadId, HWND filter, MSG* out)
{
    // Looks through the top-level windows from front to back. Finding a window takes nothing off
    // it: the same one is found again until BeginPaint or a validation clears its request.
    for (Window* t : S().desktop->children)
        if (Window* w = FindPaint(t, threadId, filter)) {
            *out = MSG{w->handle, WM_PAINT, 0, 0, 0, {}};
            return true;
        }
    return false;
}

} // namespace tev::user

using namespace tev::user;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) { return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE); }

BOOL ValidateRgn(HWND hwnd, HRGN region) { return RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE); }

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    State& s = S();
    {
        Lock lock(s.mutex);
        std::vector<Window*> targets;
        if (!hwnd) {
            // Without a window, all top-level windows are redrawn, with their children.
            targets = s.desktop->children;
        } else if (Window* w = Find(hwnd)) {
            targets.push_back(w);
        } else {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        for (Window* w : targets) {
            // RDW_ALLCHILDREN wins over RDW_NOCHILDREN. With neither, the window's WS_CLIPCHILDREN
            // decides.
            bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN)) ||
                            !hwnd;
            HRGN rgn;
            if (region) {
                rgn = CreateRectRgn(0, 0, 0, 0);
                CombineRgn(rgn, region, nullptr, RGN_COPY);
            } else {
                RECT r = rect ? *rect : RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
                rgn = CreateRectRgnIndirect(&r);
            }
            // The flags work in this order. With RDW_ERASE and RDW_NOERASE in one call, the erase
            // set here is cleared again further down.
            if (flags & RDW_INVALIDATE)
                InvalidateRegion(w, rgn, (flags & RDW_ERASE) != 0, children, (flags & RDW_ALLCHILDREN) != 0);
            if (flags & RDW_FRAME)
                w->frame = true;
            if (flags & RDW_INTERNALPAINT)
                w->internalPaint = true;
            // A null region means everything, so the built rectangle is passed on just when the
            // caller named an area.
            if (flags & RDW_VALIDATE)
                ValidateRegion(w, (rect || region) ? rgn : nullptr);
            if (flags & RDW_NOERASE)
                w->erase = false;
            if (flags & RDW_NOINTERNALPAINT)
                w->internalPaint = false;
            DeleteObject(rgn);
            // A paint request is a state of the window, not a queued message, so a thread waiting
            // for messages has to be woken to look for it.
            auto q = QueueFor(w->threadId, false);
            if (q)
                WakeQueue(*q);
        }
    }
    // Outside the lock, because it runs the window's own paint code.
    if (hwnd && (flags & (RDW_UPDATENOW | RDW_ERASENOW)))
        UpdateWindow(hwnd);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    bool paint;
    // Handles, not pointers: the paint below may destroy any of these windows, and each is tested
    // again before use.
    std::vector<HWND> children;
    {
        Lock lock(S().mutex);
        Window* w = FindOrError(hwnd);
        if (!w)
            return FALSE;
        paint = Visible(w) && NeedsPaint(w);
        for (Window* c : w->children)
            children.push_back(c->handle);
    }
    // Sent straight to the window procedure, past the queue. The children follow afterwards, so
    // they also paint what the parent's handler invalidated in them.
    if (paint)
        SendMessage(hwnd, WM_PAINT, 0, 0);
    for (HWND c : children)
        if (IsWindow(c))
            UpdateWindow(c);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase)
{
    bool has;
    {
        Lock lock(S().mutex);
        Window* w = Find(hwnd);
        if (!w)
            return FALSE;
        RECT box{};
        has = w->update && GetRgnBox(w->update, &box) != NULLREGION;
        if (rect)
            *rect = has ? box : RECT{};
        // From here on `erase` means that the caller asked for it, there is something to paint and
        // an erase is still due.
        erase = erase && has && w->erase;
    }
    if (erase) {
        HDC dc = GetDC(hwnd);
        if (dc && SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0)) {
            Lock lock(S().mutex);
            // The handler may have destroyed the window, so it is looked up again. When the
            // handler answers 0 the erase stays due for BeginPaint.
            if (Window* w = Find(hwnd))
                w->erase = false;
        }
        ReleaseDC(hwnd, dc);
    }
    return has;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || !region)
        return ERROR;
    if (!w->update) {
        SetRectRgn(region, 0, 0, 0, 0);
        return NULLREGION;
    }
    return CombineRgn(region, w->update, nullptr, RGN_COPY);
}

// Works out under the lock which pixels survive the move, copies them after it, and reports the
// rest as exposed. Moving a 100 high area up by 10 keeps rows 0 to 90 and exposes 90 to 100.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags)
{
    State& s = S();
    RECT area{};
    HRGN exposed = nullptr;
    HDC dc = nullptr;
    {
        Lock lock(s.mutex);
        Window* w = FindOrError(hwnd);
        if (!w)
            return ERROR;
        area = ClientBox(w);
        if (scroll)
            IntersectRect(&area, &area, scroll);
        if (clip)
            IntersectRect(&area, &area, clip);
        // Starts as the whole area, from which the surviving pixels are taken away below. A hidden
        // or locked window moves nothing, so for it the whole area stays exposed.
        exposed = CreateRectRgnIndirect(&area);
        Window* top = TopLevelOf(w);
        if (!IsRectEmpty(&area) && (dx || dy) && Visible(w) && w->handle != s.lockedUpdate) {
            EnsureBacking(top);
            if (top->backing) {
                // Pixels survive where they were visible in the area both
                // before and after the move.
                HRGN kept = VisibleRegion(w, true);
                RECT origin = ToBacking(top, ScreenClientRect(w));
                OffsetRgn(kept, -origin.left, -origin.top);
                Intersect(kept, area);
                HRGN before = CreateRectRgn(0, 0, 0, 0);
                CombineRgn(before, kept, nullptr, RGN_COPY);
                // Shifted by the move and cut with the place it came from, `kept` is now the set
                // of target pixels that have a valid source.
                OffsetRgn(kept, dx, dy);
                CombineRgn(kept, kept, before, RGN_AND);
                DeleteObject(before);
                CombineRgn(exposed, exposed, kept, RGN_DIFF);
                if (w->update) {
                    // Pixels that were invalid before the move are copied along, so their part of
                    // the update region must move too or stale pixels would count as painted. It
                    // is saved before the area is cut out of the old region.
                    HRGN inside = CreateRectRgn(0, 0, 0, 0);
                    CombineRgn(inside, w->update, nullptr, RGN_COPY);
                    Intersect(inside, area);
                    OffsetRgn(inside, dx, dy);
                    Intersect(inside, area);
                    HRGN box = CreateRectRgnIndirect(&area);
                    CombineRgn(w->update, w->update, box, RGN_DIFF);
                    DeleteObject(box);
                    // Needed even if nothing was inside: it also drops the update region when the
                    // cut has left it empty.
                    AddToUpdate(w, inside);
                    DeleteObject(inside);
                }
                // Clipped to the surviving targets, so the copy below can take the full rectangle.
                dc = MakeDC(hwnd, true, kept);
                DeleteObject(kept);
            }
        }
    }
    if (dc) {
        BitBlt(dc, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top, dc, area.left,
               area.top, SRCCOPY);
        ReleaseDC(hwnd, dc);
    }
    RECT box{};
    const int kind = GetRgnBox(exposed, &box);
    if (update)
        CombineRgn(update, exposed, nullptr, RGN_COPY);
    if (updateRect)
        *updateRect = box;
    if ((flags & SW_INVALIDATE) && kind != NULLREGION)
        InvalidateRgn(hwnd, exposed, (flags & SW_ERASE) != 0);
    DeleteObject(exposed);
    return kind;
}

// Takes the window's paint requests, lets it draw its frame, then makes the clipped DC and erases.
// Null for a bad window or when no DC can be made.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    if (!ps)
        return nullptr;
    *ps = PAINTSTRUCT{};
    State& s = S();
    HRGN update;
    bool erase, frame;
    {
        Lock lock(s.mutex);
        Window* w = FindOrError(hwnd);
        if (!w)
            return nullptr;
        update = w->update;
        // The region and flags are taken off before any message is sent, so whatever a handler
        // invalidates from here on starts a new request and isn't lost.
        w->update = nullptr;
        erase = w->erase;
        w->erase = false;
        w->internalPaint = false;
        // Without a frame, window and client rectangle are the same and there is nothing to draw.
        frame = w->frame && !EqualRect(&w->rect, &w->client);
        w->frame = false;
    }
    if (frame)
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
    // A paint without an update region, from RDW_INTERNALPAINT for example, gets an empty clip:
    // the handler runs, but its drawing shows nowhere and rcPaint stays empty.
    HRGN clip = update ? update : CreateRectRgn(0, 0, 0, 0);
    HDC dc = MakeDC(hwnd, true, clip);
    {
        Lock lock(s.mutex);
        Window* w = Find(hwnd);
        RECT box{};
        if (w && GetRgnBox(clip, &box) != NULLREGION) {
            RECT clientBox = ClientBox(w);
            IntersectRect(&ps->rcPaint, &box, &clientBox);
        }
    }
    DeleteObject(clip);
    if (!dc)
        return nullptr;
    // Comes before the erase, the first drawing on the client area. EndPaint makes the matching
    // call, so each successful BeginPaint needs its EndPaint.
    LiftCaretForPaint(hwnd);
    ps->hdc = dc;
    // fErase tells the program that its WM_ERASEBKGND did not erase and the background is left to
    // it.
    if (erase && !SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0))
        ps->fErase = TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps)
        return FALSE;
    // The DC goes back first, then the caret.
    ReleaseDC(hwnd, ps->hdc);
    RestoreCaretAfterPaint(hwnd);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    if (!hwnd) {
        HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        if (dc) {
            Lock lock(S().mutex);
            // Recorded with a null window, so ReleaseDC takes a screen DC like any other.
            S().dcs[dc] = nullptr;
        }
        return dc;
    }
    return MakeDC(hwnd, true, nullptr);
}

HDC GetWindowDC(HWND hwnd) { return hwnd ? MakeDC(hwnd, false, nullptr) : GetDC(nullptr); }

int ReleaseDC(HWND, HDC dc)
{
    {
        Lock lock(S().mutex);
        auto it = S().dcs.find(dc);
        // A DC not in the table, for example one already released, answers 0 and is not deleted a
        // second time. The window passed in plays no part.
        if (it == S().dcs.end())
            return 0;
        S().dcs.erase(it);
    }
    DeleteDC(dc);
    return 1;
}

// Null for a screen DC as well as for an unknown one.
HWND WindowFromDC(HDC dc)
{
    Lock lock(S().mutex);
    auto it = S().dcs.find(dc);
    return it == S().dcs.end() ? nullptr : it->second;
}

// ---- window regions ---------------------------------------------------------------------------

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw)
{
    State& s = S();
    Lock lock(s.mutex);
    Window* w = Find(hwnd);
    if (!w || w == s.desktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The window owns its region from here on, so the caller must not delete it. The old one is
    // freed unless the same handle is set again; null removes the region.
    if (w->region && w->region != region)
        DeleteObject(w->region);
    w->region = region;
    if (redraw) {
        // A smaller outline uncovers the parent, so it repaints the child's whole rectangle.
        if (w->IsChild() && w->parent) {
            RECT r = w->rect;
            InvalidateWindow(w->parent, &r, true, true);
        }
        w->frame = true;
        InvalidateWindow(w, nullptr, true, true);
    }
    NotifyScreenChanged();
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN copyInto)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || !w->region || !copyInto)
        return ERROR;
    // A copy, since the window keeps its own region. A window without one answers ERROR, not an
    // empty region.
    return CombineRgn(copyInto, w->region, nullptr, RGN_COPY);
}

int GetWindowRgnBox(HWND hwnd, RECT* box)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || !w->region || !box)
        return ERROR;
    return GetRgnBox(w->region, box);
}
