// Docking of a layout's free windows: while the user drags a window its
// edges snap to the other windows' edges, while the user sizes it the
// windows docked to the moving edge follow, moving the main frame moves the
// free windows lying on it, and sizing the MDI client rescales the free
// windows lying on it. Shift switches snapping and followers off, Ctrl
// lets a sized window go alone.
#pragma once

#include "mainframe/LayoutTypes.h"

#include "platform/win32/Geometry.h"
#include "platform/win32/Types.h"

#include <map>
#include <vector>

class CLayout;
class CLayoutWnd;
class CLayoutWndManager;

// Edges by their byte offset in a RECT.
constexpr int DOCK_EDGE_LEFT = 0;
constexpr int DOCK_EDGE_TOP = 4;
constexpr int DOCK_EDGE_RIGHT = 8;
constexpr int DOCK_EDGE_BOTTOM = 12;
constexpr int DOCK_EDGE_NONE = 4095;

struct CDblRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Which edges of which windows are docked to each other; a link is held in
// both directions and never entered when it is implied already, so the
// links form a forest.
class CLayoutDockInfo {
public:
    bool Connect(_tLayoutWndID a, int edgeA, _tLayoutWndID b, int edgeB);
    bool Disconnect(_tLayoutWndID a, int edgeA, _tLayoutWndID b, int edgeB);
    bool IsConnected(_tLayoutWndID a, int edgeA, _tLayoutWndID b, int edgeB, _tLayoutWndID excluded,
                     bool throughChains) const;
    int FindDockedEdge(_tLayoutWndID a, int edgeA, _tLayoutWndID b) const;

private:
    // Per window and edge: the other windows' edges it is linked to.
    using Links = std::map<_tLayoutWndID, int>;
    std::map<std::pair<_tLayoutWndID, int>, Links> m_links;
};

class CLayoutDock {
public:
    CLayoutDock(CLayoutWndManager* manager, CLayout* layout) : m_manager(manager), m_layout(layout) {}

    void OnEnterSizeMove(CLayoutWnd* window);
    void OnMoving(CLayoutWnd* window, RECT* rect);
    void OnSizing(CLayoutWnd* window, int edgeCode, RECT* rect);
    void OnWindowMoved(CLayoutWnd* window, LPARAM position);
    void OnWindowSized(CLayoutWnd* window);
    void TakeSnapshot();
    void UpdateDocking(CLayoutWnd* window, const RECT& rect);
    void RebuildDocking();
    CLayoutDockInfo& Graph() { return m_graph; }
    int GetSnapDistance() const { return m_snapDistance; }

private:
    struct tTempDockInfo {
        int movingEdge;
        CLayoutWnd* follower;
        int followerEdge;
    };
    bool IsVisibleInLayout(const CLayoutWnd* window) const;
    bool MayInteract(const CLayoutWnd* a, const CLayoutWnd* b) const;
    bool IsFrame(const CLayoutWnd* window) const;
    void SnapMovingRect(CLayoutWnd* window, RECT* rect);
    void CollectFollowers(CLayoutWnd* window, const int (&edges)[4]);
    void SnapSizingEdges(CLayoutWnd* window, const int (&edges)[4], RECT* rect);
    void MoveFollowers(CLayoutWnd* window, const int (&edges)[4], const RECT& rect);
    void MoveFreeWindowsWithMain(CLayoutWnd* frame, POINT oldPosition, POINT newPosition);
    void ScaleFreeWindows(CLayoutWnd* client, const RECT& oldRect, const RECT& newRect);
    bool MdiClientRect(RECT* rect) const;
    CDblRect RelativeRect(CLayoutWnd* window) const;

    CLayoutWndManager* m_manager;
    CLayout* m_layout;
    int m_snapDistance = 20;
    CLayoutDockInfo m_graph;
    bool m_collectFollowers = false;
    std::vector<tTempDockInfo> m_followers;
    std::map<const CLayoutWnd*, POINT> m_lastPositions;
    std::map<const CLayoutWnd*, RECT> m_lastRects;
    std::map<const CLayoutWnd*, CDblRect> m_relativeRects;
};
