/*
 * Snaps, resizes and shifts the free windows of a layout, guided by a graph of window edges that
 * lie on the same screen coordinate. During a drag OnMoving and OnSizing alter the proposed
 * rectangle; OnWindowMoved and OnWindowSized then compare the new client rectangle with the
 * remembered one and refresh the graph, from which the next sizing picks its followers.
 * TakeSnapshot sets the starting values for these comparisons. Scaled positions keep their
 * fractions in m_relativeRects, so repeated scaling does not pile up rounding errors.
 */
#include "mainframe/LayoutDock.h"

#include "core/Logger.h"
#include "mainframe/LayoutWndManager.h"

#include "platform/user/Input.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"
#include "platform/win32/Errors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// An edge and the one facing it; from and to bound its length and serve to test whether two
// windows overlap along it.
struct EdgeRow {
    int edge, opposite, from, to;
};
constexpr EdgeRow kEdges[] = {
    {DOCK_EDGE_LEFT, DOCK_EDGE_RIGHT, DOCK_EDGE_TOP, DOCK_EDGE_BOTTOM},
    {DOCK_EDGE_RIGHT, DOCK_EDGE_LEFT, DOCK_EDGE_TOP, DOCK_EDGE_BOTTOM},
    {DOCK_EDGE_TOP, DOCK_EDGE_BOTTOM, DOCK_EDGE_LEFT, DOCK_EDGE_RIGHT},
    {DOCK_EDGE_BOTTOM, DOCK_EDGE_TOP, DOCK_EDGE_LEFT, DOCK_EDGE_RIGHT},
};

LONG& Edge(RECT& r, int edge)
{
    switch (edge) {
    case DOCK_EDGE_LEFT: return r.left;
    case DOCK_EDGE_TOP: return r.top;
    case DOCK_EDGE_RIGHT: return r.right;
    default: return r.bottom;
    }
}

LONG Edge(const RECT& r, int edge) { return Edge(const_cast<RECT&>(r), edge); }

double& Edge(CDblRect& r, int edge)
{
    switch (edge) {
    case DOCK_EDGE_LEFT: return r.left;
    case DOCK_EDGE_TOP: return r.top;
    case DOCK_EDGE_RIGHT: return r.right;
    default: return r.bottom;
    }
}

bool Held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// The moving edges of a WMSZ_* sizing code.
void MovingEdges(int code, int (&edges)[4])
{
    // Unused slots stay DOCK_EDGE_NONE, which the callers skip; a corner fills two slots, an
    // unknown code none.
    std::fill(std::begin(edges), std::end(edges), DOCK_EDGE_NONE);
    switch (code) {
    case 1: edges[0] = DOCK_EDGE_LEFT; break;
    case 3: edges[0] = DOCK_EDGE_TOP; break;
    case 2: edges[0] = DOCK_EDGE_RIGHT; break;
    case 6: edges[0] = DOCK_EDGE_BOTTOM; break;
    case 4: edges[0] = DOCK_EDGE_TOP, edges[1] = DOCK_EDGE_LEFT; break;
    case 5: edges[0] = DOCK_EDGE_TOP, edges[1] = DOCK_EDGE_RIGHT; break;
    case 7: edges[0] = DOCK_EDGE_BOTTOM, edges[1] = DOCK_EDGE_LEFT; break;
    case 8: edges[0] = DOCK_EDGE_BOTTOM, edges[1] = DOCK_EDGE_RIGHT; break;
    default: break;
    }
}

RECT WindowRectOf(const CLayoutWnd* window)
{
    RECT r{};
    if (window->GetLayoutHwnd())
        ::GetWindowRect(window->GetLayoutHwnd(), &r);
    return r;
}

bool IsChildWindow(const CLayoutWnd* window)
{
    return window->GetLayoutHwnd() && (GetWindowLongPtr(window->GetLayoutHwnd(), GWL_STYLE) & WS_CHILD);
}

bool Contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// A change of less than a pixel is no change; fractions stay in the doubles.
double WholeChange(double delta) { return std::fabs(delta) <= 0.5 ? 0 : std::round(delta); }

struct Move {
    CLayoutWnd* window;
    RECT rect;
};

// All moves in one deferred batch, so the group repaints once.
void MoveTogether(const std::vector<Move>& moves)
{
    HDWP batch = BeginDeferWindowPos(int(moves.size()));
    for (const Move& m : moves) {
        HWND hwnd = m.window->GetLayoutHwnd();
        // The moves carry screen coordinates, but a child window is placed in its parent's client
        // coordinates, so a copy is converted for it.
        RECT r = m.rect;
        if (HWND parent = GetParent(hwnd); parent && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD))
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        batch = batch ? DeferWindowPos(batch, hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER)
                      : nullptr;
        // After a failed DeferWindowPos the batch must not be passed to EndDeferWindowPos, so the
        // whole group stays where it is.
        if (!batch) {
            TracePrintf("%s(%ld): ERROR: DeferWindowPos returns %08lx\n", __FILE__, long(__LINE__),
                        static_cast<unsigned long>(GetLastError()));
            return;
        }
    }
    EndDeferWindowPos(batch);
}

} // namespace

// ---- the docking graph ------------------------------------------------------------------------

bool CLayoutDockInfo::Connect(_tLayoutWndID a, int edgeA, _tLayoutWndID b, int edgeB)
{
    // A link that chains already imply is refused: a second path between two edges would let the
    // walk in IsConnected go round in a circle.
    if (IsConnected(a, edgeA, b, edgeB, 0, true))
        return false;
    // A's edge links to one edge of B at most.
    Links& fromA = m_links[{a, edgeA}];
    // The old link to B is taken out on B's side here and overwritten on A's side below. The
    // reference fromA stays valid although m_links may grow, because std::map does not move its
    // elements.
    if (auto old = fromA.find(b); old != fromA.end())
        m_links[{b, old->second}].erase(a);
    fromA[b] = edgeB;
    m_links[{b, edgeB}][a] = edgeA;
    return true;
}

bool CLayoutDockInfo::Disconnect(_tLayoutWndID a, int edgeA, _tLayoutWndID b, int edgeB)
{
    auto it = m_links.find({a, edgeA});
    if (it == m_links.end())
        return false;
    // Direct links alone can be removed; a connection that exists through a chain gives false and
    // stays.
    auto link = it->second.find(b);
    if (link == it->second.end() || link->second != edgeB)
        return false;
    it->second.erase(link);
    if (auto back = m_links.find({b, edgeB}); back != m_links.end())
        back->second.erase(a);
    return true;
}

// With window 1's right edge linked to window 2's left, and that one to window 4's left, a query
// for 1 right and 4 left finds no direct link, walks on to 2 left with 1 excluded, and finds 4
// there. Without throughChains the answer is false.
bool CLayoutDockInfo::IsConnected(_tLayoutWndID a, int edgeA, _tLayoutWndID b, int edgeB, _tLayoutWndID excluded,
                                  bool throughChains) const
{
    auto it = m_links.find({a, edgeA});
    if (it == m_links.end())
        return false;
    if (auto link = it->second.find(b); link != it->second.end() && link->second == edgeB)
        return true;
    if (!throughChains)
        return false;
    // The links form a forest, so walking away from where we came from ends.
    for (const auto& [c, edgeC] : it->second)
        if (c != b && c != excluded && IsConnected(c, edgeC, b, edgeB, a, true))
            return true;
    return false;
}

int CLayoutDockInfo::FindDockedEdge(_tLayoutWndID a, int edgeA, _tLayoutWndID b) const
{
    // If several edges are connected, the first in this order wins. Chains count, so the two
    // windows need not touch.
    for (int edge : {DOCK_EDGE_LEFT, DOCK_EDGE_RIGHT, DOCK_EDGE_TOP, DOCK_EDGE_BOTTOM})
        if (IsConnected(a, edgeA, b, edge, 0, true))
            return edge;
    return DOCK_EDGE_NONE;
}

// ---- the dock ---------------------------------------------------------------------------------

bool CLayoutDock::IsVisibleInLayout(const CLayoutWnd* window) const
{
    return m_layout && (m_layout->GetVisibleWindows() & window->GetLayoutWndID()) && window->GetLayoutHwnd() &&
           IsWindowVisible(window->GetLayoutHwnd());
}

bool CLayoutDock::IsFrame(const CLayoutWnd* window) const
{
    return window->GetLayoutWndID() == LAYOUT_WINDOW_VISIBLE_MAINFRAME;
}

bool CLayoutDock::MayInteract(const CLayoutWnd* a, const CLayoutWnd* b) const
{
    if (a == b)
        return false;
    const _tLayoutWndID pair = a->GetLayoutWndID() | b->GetLayoutWndID();
    // The MDI client lies inside the main frame.
    return pair != (LAYOUT_WINDOW_VISIBLE_MAINFRAME | LAYOUT_WINDOW_VISIBLE_MDICLIENT);
}

void CLayoutDock::OnEnterSizeMove(CLayoutWnd*)
{
    // The moving edge is not known yet, so collecting waits for the first OnSizing without Ctrl;
    // followers of an earlier drag are dropped here.
    m_collectFollowers = true;
    m_followers.clear();
}

void CLayoutDock::OnMoving(CLayoutWnd* window, RECT* rect)
{
    if (!m_layout || !rect || IsFrame(window) || Held(VK_SHIFT))
        return;
    // The window layer proposes the start rectangle moved by the pointer's
    // travel since the press, so the window follows the pointer exactly.
    RECT proposed = *rect;
    SnapMovingRect(window, &proposed);
    *rect = proposed;
}

// Tests the four edges against the other windows, along each edge's own axis and within less than
// m_snapDistance. With the distance 20, a left edge at 105 and another window's right edge at 100
// give a shift of -5, so a window spanning 105 to 305 goes to 100 to 300.
void CLayoutDock::SnapMovingRect(CLayoutWnd* window, RECT* rect)
{
    const RECT unsnapped = *rect;
    const int s = m_snapDistance;
    for (CLayoutWnd* other : m_manager->Windows()) {
        if (!IsVisibleInLayout(other) || !MayInteract(window, other))
            continue;
        const RECT w = WindowRectOf(other);
        for (const EdgeRow& row : kEdges) {
            // Measured from the unsnapped rectangle, so shifts for different windows do not add
            // up; of several hits on one axis the last one stands.
            const LONG v = Edge(unsnapped, row.edge);
            LONG target;
            if (v - s < Edge(w, row.opposite) && Edge(w, row.opposite) < v + s)
                target = Edge(w, row.opposite);
            else if (v - s < Edge(w, row.edge) && Edge(w, row.edge) < v + s)
                target = Edge(w, row.edge);
            else
                continue;
            const LONG shift = target - v;
            const bool horizontal = row.edge == DOCK_EDGE_LEFT || row.edge == DOCK_EDGE_RIGHT;
            // Both edges of the axis take the same shift, which keeps the window's size.
            if (horizontal)
                rect->left = unsnapped.left + shift, rect->right = unsnapped.right + shift;
            else
                rect->top = unsnapped.top + shift, rect->bottom = unsnapped.bottom + shift;
        }
    }
}

void CLayoutDock::OnSizing(CLayoutWnd* window, int edgeCode, RECT* rect)
{
    if (!m_layout || !rect || IsFrame(window) || Held(VK_SHIFT))
        return;
    int edges[4];
    MovingEdges(edgeCode, edges);
    const bool alone = Held(VK_CONTROL);
    // The followers are fixed at the first sizing step and kept for the rest of the drag, so a
    // graph update in between cannot lose one. They must be known before SnapSizingEdges runs,
    // which leaves them out as targets.
    if (!alone && m_collectFollowers) {
        CollectFollowers(window, edges);
        m_collectFollowers = false;
    }
    SnapSizingEdges(window, edges, rect);
    if (!alone)
        MoveFollowers(window, edges, *rect);
}

void CLayoutDock::CollectFollowers(CLayoutWnd* window, const int (&edges)[4])
{
    m_followers.clear();
    const _tLayoutWndID maximized = m_layout->GetMaximizedWindows();
    for (CLayoutWnd* f : m_manager->Windows()) {
        if (f == window || !IsVisibleInLayout(f) || f->GetLayoutWndID() == LAYOUT_WINDOW_VISIBLE_MDICLIENT ||
            (maximized & f->GetLayoutWndID()))
            continue;
        for (int e : edges) {
            if (e == DOCK_EDGE_NONE)
                continue;
            const int fe = m_graph.FindDockedEdge(window->GetLayoutWndID(), e, f->GetLayoutWndID());
            if (fe != DOCK_EDGE_NONE)
                m_followers.push_back(tTempDockInfo{e, f, fe});
        }
    }
}

void CLayoutDock::SnapSizingEdges(CLayoutWnd* window, const int (&edges)[4], RECT* rect)
{
    for (const EdgeRow& row : kEdges) {
        for (int e : edges) {
            if (e != row.edge)
                continue;
            // The nearest edge wins and must be closer than the snap distance. From 500, with a
            // facing edge at 508 and a like edge at 495, the distances are 8 and 5, so the value
            // becomes 495. On a tie the facing edge is taken.
            LONG best = m_snapDistance;
            LONG value = Edge(*rect, row.edge);
            const LONG v = value;
            for (CLayoutWnd* w : m_manager->Windows()) {
                if (!IsVisibleInLayout(w) || !MayInteract(window, w))
                    continue;
                bool excluded = false;
                // A follower moves with the edge and would hold it in place if it were a target.
                // MayInteract answers false for a window and itself, so a follower is left out at
                // both edges of a corner.
                for (const tTempDockInfo& f : m_followers)
                    excluded = excluded || (f.movingEdge == e && f.follower == w) || !MayInteract(f.follower, w);
                if (excluded)
                    continue;
                const RECT wr = WindowRectOf(w);
                const LONG d1 = std::labs(long(v - Edge(wr, row.opposite)));
                const LONG d2 = std::labs(long(v - Edge(wr, row.edge)));
                if (std::min(d1, d2) < best) {
                    value = d1 <= d2 ? Edge(wr, row.opposite) : Edge(wr, row.edge);
                    best = std::min(d1, d2);
                }
            }
            Edge(*rect, row.edge) = value;
        }
    }
}

void CLayoutDock::MoveFollowers(CLayoutWnd* window, const int (&edges)[4], const RECT& rect)
{
    std::vector<Move> moves;
    // Finds or makes the one entry of a window, so a follower docked at two edges gets both
    // changes in one rectangle. The reference is good until the next push_back and must be used
    // before another call.
    const auto entry = [&moves](CLayoutWnd* w) -> RECT& {
        for (Move& m : moves)
            if (m.window == w)
                return m.rect;
        moves.push_back(Move{w, WindowRectOf(w)});
        return moves.back().rect;
    };
    for (int e : edges) {
        if (e == DOCK_EDGE_NONE)
            continue;
        const LONG v = Edge(rect, e);
        for (const tTempDockInfo& f : m_followers) {
            if (f.movingEdge != e)
                continue;
            RECT& r = entry(f.follower);
            // Zeroed first, so a window that fills in no minimum is held to a size of 0.
            MINMAXINFO limits{};
            SendMessage(f.follower->GetLayoutHwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
            const LONG minW = limits.ptMinTrackSize.x, minH = limits.ptMinTrackSize.y;
            // The edge follows the moving one but stops at the window's minimum size. With v at
            // 700, a right edge at 800 and a minimum width of 150, the left edge goes to 650 and
            // the follower overlaps the sized window by 50.
            switch (f.followerEdge) {
            case DOCK_EDGE_LEFT: r.left = std::min(v, r.right - minW); break;
            case DOCK_EDGE_TOP: r.top = std::min(v, r.bottom - minH); break;
            case DOCK_EDGE_RIGHT: r.right = std::max(v, r.left + minW); break;
            default: r.bottom = std::max(v, r.top + minH); break;
            }
        }
    }
    // Without followers the dragged window is left to the rectangle that OnSizing hands back;
    // otherwise it joins the batch and moves in step with them.
    if (moves.empty())
        return;
    moves.push_back(Move{window, rect});
    MoveTogether(moves);
}

bool CLayoutDock::MdiClientRect(RECT* rect) const
{
    CLayoutWnd* client = m_manager->FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_MDICLIENT);
    return client && client->GetClientScreenRect(rect);
}

CDblRect CLayoutDock::RelativeRect(CLayoutWnd* window) const
{
    RECT client{}, r = WindowRectOf(window);
    // Without an MDI client the origin stays 0, 0 and the result is in screen coordinates.
    MdiClientRect(&client);
    return CDblRect{double(r.left - client.left), double(r.top - client.top), double(r.right - client.left),
                    double(r.bottom - client.top)};
}

void CLayoutDock::OnWindowMoved(CLayoutWnd* window, LPARAM position)
{
    if (!m_layout)
        return;
    RECT client{};
    window->GetClientScreenRect(&client);
    // The position of a WM_MOVE is in the parent's client coordinates;
    // the dock compares screen positions.
    POINT now{client.left, client.top};
    (void)position;
    auto last = m_lastPositions.find(window);
    // A first report has no earlier position, so before equals now and nothing is carried along,
    // but the rest still runs to fill the maps.
    const POINT before = last != m_lastPositions.end() ? last->second : now;
    if (before.x == now.x && before.y == now.y && last != m_lastPositions.end())
        return;
    auto known = m_lastRects.find(window);
    const RECT lastRect = known != m_lastRects.end() ? known->second : client;
    // An unchanged size means a plain move. Sizing the left or top edge changes the position too;
    // m_lastRects is then left alone so that OnWindowSized still sees the old size.
    if (lastRect.right - lastRect.left == client.right - client.left &&
        lastRect.bottom - lastRect.top == client.bottom - client.top) {
        if (IsFrame(window))
            MoveFreeWindowsWithMain(window, before, now);
        m_lastRects[window] = client;
        for (CLayoutWnd* other : m_manager->Windows())
            if (other != window && IsChildWindow(other) && IsVisibleInLayout(other)) {
                RECT r;
                if (other->GetClientScreenRect(&r))
                    m_lastRects[other] = r;
            }
    }
    if (m_manager->FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_MDICLIENT)) {
        const CDblRect current = RelativeRect(window);
        auto stored = m_relativeRects.find(window);
        if (stored != m_relativeRects.end()) {
            // A difference of up to half a pixel is taken as the rounding of an earlier scaling: a
            // stored 33.4 against a window at 33 gives -0.4, which counts as 0, and 33.4 stays.
            const double dx = WholeChange(current.left - stored->second.left);
            const double dy = WholeChange(current.top - stored->second.top);
            stored->second = CDblRect{stored->second.left + dx, stored->second.top + dy, stored->second.right + dx,
                                      stored->second.bottom + dy};
        } else {
            m_relativeRects[window] = current;
        }
    }
    UpdateDocking(window, WindowRectOf(window));
    m_lastPositions[window] = now;
}

void CLayoutDock::OnWindowSized(CLayoutWnd* window)
{
    if (!m_layout)
        return;
    RECT client{};
    window->GetClientScreenRect(&client);
    auto known = m_lastRects.find(window);
    const RECT lastRect = known != m_lastRects.end() ? known->second : client;
    if (EqualRect(&lastRect, &client))
        return;
    if (window->GetLayoutWndID() == LAYOUT_WINDOW_VISIBLE_MDICLIENT)
        ScaleFreeWindows(window, lastRect, client);
    m_lastRects[window] = client;
    if (m_manager->FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_MDICLIENT)) {
        auto stored = m_relativeRects.find(window);
        if (stored != m_relativeRects.end()) {
            // The left and top edges are left to OnWindowMoved, which shifts both sides. Dragging
            // the left edge from 100 to 90 with the right at 300 gives 90 and 290 there; the 10 of
            // added width here restore 300.
            stored->second.right += WholeChange(
                double((client.right - client.left) - (lastRect.right - lastRect.left)));
            stored->second.bottom += WholeChange(
                double((client.bottom - client.top) - (lastRect.bottom - lastRect.top)));
        } else {
            m_relativeRects[window] = RelativeRect(window);
        }
    }
    UpdateDocking(window, WindowRectOf(window));
}

void CLayoutDock::MoveFreeWindowsWithMain(CLayoutWnd* frame, POINT oldPosition, POINT newPosition)
{
    // The frame has moved already and the free windows have not, so its client area is put back to
    // the old position for the containment test.
    RECT region{};
    frame->GetClientScreenRect(&region);
    OffsetRect(&region, oldPosition.x - region.left, oldPosition.y - region.top);
    std::vector<Move> moves;
    for (CLayoutWnd* w : m_manager->Windows()) {
        if (w == frame || !IsVisibleInLayout(w) || IsChildWindow(w))
            continue;
        RECT r = WindowRectOf(w);
        if (!Contains(region, r))
            continue;
        OffsetRect(&r, newPosition.x - oldPosition.x, newPosition.y - oldPosition.y);
        moves.push_back(Move{w, r});
    }
    if (!moves.empty())
        MoveTogether(moves);
}

// Takes the free windows that lay fully on the frame and on the client's old rectangle, scales
// them per axis and moves them in one batch. An edge docked to the client or to a window placed
// earlier copies that edge, so docked edges stay together despite rounding.
void CLayoutDock::ScaleFreeWindows(CLayoutWnd* client, const RECT& oldRect, const RECT& newRect)
{
    CLayoutWnd* frame = m_manager->FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_MAINFRAME);
    if (!frame)
        return;
    // The map holds client rectangles, while the containment test needs outer ones, so the frame
    // is added. A window without an entry is measured as it is now.
    const auto lastFramed = [this](CLayoutWnd* w) {
        auto it = m_lastRects.find(w);
        RECT r{};
        if (it != m_lastRects.end())
            r = it->second;
        else
            w->GetClientScreenRect(&r);
        w->InflateByFrame(&r);
        return r;
    };
    const RECT frameRect = lastFramed(frame);
    RECT clientOld = oldRect;
    client->InflateByFrame(&clientOld);
    std::vector<Move> results;
    for (CLayoutWnd* w : m_manager->Windows()) {
        if (w == frame || w == client || !IsVisibleInLayout(w) || IsChildWindow(w))
            continue;
        const RECT r = WindowRectOf(w);
        if (Contains(frameRect, r) && Contains(clientOld, r))
            results.push_back(Move{w, r});
    }
    if (results.empty())
        return;
    const double oldW = oldRect.right - oldRect.left, newW = newRect.right - newRect.left;
    const double oldH = oldRect.bottom - oldRect.top, newH = newRect.bottom - newRect.top;
    RECT clientNew = newRect;
    client->InflateByFrame(&clientNew);
    OffsetRect(&clientNew, -newRect.left, -newRect.top);
    const auto pass = [&](int low, int high, double oldExtent, double newExtent) {
        struct Placed {
            _tLayoutWndID id;
            RECT rect;
        };
        std::vector<Placed> placed{{client->GetLayoutWndID(), clientNew}};
        // Sorted by the low edge, so a window's left or upper neighbour is placed before it and
        // can hand on its final edge.
        std::sort(results.begin(), results.end(),
                  [low](const Move& a, const Move& b) { return Edge(a.rect, low) < Edge(b.rect, low); });
        for (Move& m : results) {
            auto stored = m_relativeRects.find(m.window);
            if (stored == m_relativeRects.end())
                continue;
            CDblRect& rel = stored->second;
            const _tLayoutWndID id = m.window->GetLayoutWndID();
            // With an old width of 1000 and a new one of 1500, relative edges 100 and 301 become
            // 150 and 451.5. The window gets 452, and the map keeps 451.5 for the next scaling.
            double lo = Edge(rel, low) * newExtent / oldExtent;
            for (const Placed& p : placed) {
                if (m_graph.IsConnected(p.id, low, id, low, 0, true)) {
                    lo = Edge(p.rect, low);
                    break;
                }
                if (m_graph.IsConnected(p.id, high, id, low, 0, true)) {
                    lo = Edge(p.rect, high);
                    break;
                }
            }
            // The extent comes from the old values, so rel must not be written before this line.
            double hi = lo + (Edge(rel, high) - Edge(rel, low)) * newExtent / oldExtent;
            for (const Placed& p : placed)
                if (m_graph.IsConnected(p.id, high, id, high, 0, true)) {
                    hi = Edge(p.rect, high);
                    break;
                }
            Edge(rel, low) = lo;
            Edge(rel, high) = hi;
            RECT relative = m.rect;
            OffsetRect(&relative, -newRect.left, -newRect.top);
            Edge(relative, low) = LONG(std::lround(lo));
            Edge(relative, high) = LONG(std::lround(hi));
            placed.push_back(Placed{id, relative});
            m.rect = relative;
            OffsetRect(&m.rect, newRect.left, newRect.top);
        }
    };
    // An old extent of 0 would mean a division by zero, so that axis is left as it is.
    if (oldW != newW && oldW > 0)
        pass(DOCK_EDGE_LEFT, DOCK_EDGE_RIGHT, oldW, newW);
    if (oldH != newH && oldH > 0)
        pass(DOCK_EDGE_TOP, DOCK_EDGE_BOTTOM, oldH, newH);
    // The relative rectangles hold the result already: the windows' own
    // move and size reports must not apply the change a second time.
    for (const Move& m : results) {
        // Both maps hold client rectangles, hence the frame is taken off. A report that brings the
        // same values returns early in OnWindowMoved and OnWindowSized.
        RECT client = m.rect;
        m.window->DeflateByWindowFrame(&client);
        m_lastRects[m.window] = client;
        m_lastPositions[m.window] = POINT{client.left, client.top};
    }
    MoveTogether(results);
}

// Two windows dock when edges of one axis share exactly the same coordinate and the windows
// overlap by at least one pixel along them. A window at 0 to 300 across and 0 to 200 down, beside
// one at 300 to 500 and 150 to 400, overlaps it by 50, and right 300 meets left 300. Touching at a
// corner gives 0 and no link.
void CLayoutDock::UpdateDocking(CLayoutWnd* window, const RECT& rect)
{
    if (!m_layout || !(m_layout->GetAllowedWindows() & window->GetLayoutWndID()))
        return;
    const _tLayoutWndID a = window->GetLayoutWndID();
    for (CLayoutWnd* other : m_manager->Windows()) {
        if (!(m_layout->GetAllowedWindows() & other->GetLayoutWndID()) || !MayInteract(window, other))
            continue;
        const _tLayoutWndID b = other->GetLayoutWndID();
        const RECT s = WindowRectOf(other);
        const bool bothVisible = IsVisibleInLayout(window) && IsVisibleInLayout(other);
        // The rows of an edge and of its opposite decide the same four pairs: one row per axis.
        for (const EdgeRow& row : {kEdges[0], kEdges[2]}) {
            const bool overlap = std::min(Edge(rect, row.to), Edge(s, row.to)) -
                                     std::max(Edge(rect, row.from), Edge(s, row.from)) >=
                                 1;
            const std::pair<int, int> pairs[] = {
                {row.edge, row.opposite}, {row.edge, row.edge}, {row.opposite, row.edge}, {row.opposite, row.opposite}};
            for (const auto& [own, theirs] : pairs) {
                // A hidden window takes the second branch for its pairs, so its direct links go at
                // the next update.
                if (overlap && bothVisible && Edge(rect, own) == Edge(s, theirs))
                    m_graph.Connect(a, own, b, theirs);
                else
                    m_graph.Disconnect(a, own, b, theirs);
            }
        }
    }
}

void CLayoutDock::RebuildDocking()
{
    // A pair comes up from either side; the second time Connect finds the connection and changes
    // nothing.
    for (CLayoutWnd* w : m_manager->Windows())
        UpdateDocking(w, WindowRectOf(w));
}

void CLayoutDock::TakeSnapshot()
{
    const bool haveClient = m_manager->FindLayoutWindow(LAYOUT_WINDOW_VISIBLE_MDICLIENT) != nullptr;
    for (CLayoutWnd* w : m_manager->Windows()) {
        RECT client{};
        // A window without a client rectangle is skipped and keeps the entries it had.
        if (!w->GetClientScreenRect(&client))
            continue;
        m_lastPositions[w] = POINT{client.left, client.top};
        m_lastRects[w] = client;
        if (haveClient)
            m_relativeRects[w] = RelativeRect(w);
    }
    RebuildDocking();
}
