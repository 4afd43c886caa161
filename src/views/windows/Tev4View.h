// The view of a project window. It draws nothing itself: the tracks are
// painted into the shared draw-mode windows, which are its children while
// it is the active view. It lays their tracks out, shows the window of the
// project's draw mode and takes the mouse of the range view.
#pragma once

#include "views/DrawingDriver.h"
#include "views/ViewHostLayout.h"
#include "views/windows/DrawModeRegistry.h"

#include "platform/mfc/View.h"

#include <memory>
#include <string>

class CZQPako_ToolTip;

constexpr UINT IDC_PLACEHOLDER = 2224;
constexpr UINT ID_VIEW_ARRANGER_MODE = 33063;
constexpr UINT ID_VIEW_STORYBOARD_MODE = 33064;
constexpr UINT ID_VIEW_CYCLE_DRAW_MODE = 33065;
constexpr UINT ID_VIEW_ARRANGER_SWITCH = 33550;
// The main frame's command behind the arranger switch.
constexpr UINT ID_MAIN_ARRANGER_SWITCH = 33475;

// The project's view tip hides and goes: the view that made it deletes it, a
// tip lent by another window is only forgotten.
void RemoveViewToolTip(ProjektInfo* project);

class CTev4View : public CView, public IProjectViewDrawing {
    DECLARE_DYNCREATE(CTev4View)
    friend void RemoveViewToolTip(ProjektInfo* project);

public:
    CTev4View();
    ~CTev4View() override;
    // The project's view when it is one of the live views; null otherwise.
    static CTev4View* OfProject(const ProjektInfo* project);
    // True when window is one of the draw-mode windows this view holds now.
    bool HoldsDrawModeWindow(const CWnd* window);

    ProjektInfo* GetProject() const;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnDraw(CDC* dc) override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;

    // ---- the draw-mode windows ----
    void CreateDrawModeWindows();
    void AttachDrawModeWindows(bool activate);
    void DetachDrawModeWindows();
    // Shows the window of the mode, hides the view's others; notify tells
    // the windows which one became the shown one.
    void ActivateViewMode(int32_t mode, bool notify);
    // Every window of this view fills the placeholder control or the client.
    void UpdateToolWindows();
    // E_FAIL while the window of the mode is not this view's child.
    HRESULT GetDrawModeWindow(int32_t mode, IDrawModeWindow** out);
    // The window of the mode as a CWnd; null when it is not this view's.
    CWnd* GetModeWindowCWnd(int32_t mode);
    RECT GetToolWindowRect(int32_t mode);

    // ---- the drawing driver asks the window of the project's mode first ----
    // A window with its own handler draws the track itself (0), or the
    // driver draws it (-1).
    int DrawTrack(SampleInfo* track, TrackViewRect* strip, bool drawMarkers, uint32_t flags, int mode) override;
    int DrawTrackQuick(SampleInfo* track, TrackViewRect* strip, bool drawMarkers, int mode) override;

    // ---- the layout of the tracks ----
    int SetMyViews(bool recompute);
    // The window of the project's mode shows it again, repainted at once.
    void RefreshProjectViews();
    // False when the shown window leaves the zoom to the time line.
    bool ZoomShownWindow(bool in);
    int32_t GetRowHeight() const { return m_rowHeight; }
    const RECT& GetViewSlot(int32_t slot) const { return m_slots[slot]; }
    // What the draw-mode windows leave unpainted when they erase their
    // background, as the tracks draw it; none before the first layout.
    HRGN GetExcludedRegion() const { return m_excludedRegion; }
    void UpdateExcludedRegion();

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnCaptureChanged(CWnd* window);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnKeyUp(UINT vk, UINT repeat, UINT flags);
    void OnTimer(UINT_PTR id);
    void OnSetFocus(CWnd* previous);
    LRESULT OnMouseActivate(WPARAM, LPARAM);
    // Focus and mouse activation make the view's project the one that plays.
    void ActivateProjectOfView(bool focus);
    LRESULT OnHideFloatingTips(WPARAM, LPARAM);
    // The commands of the view: the cursor range's ends,
    // play and stop, the full-screen monitor, closing the arrangements, the
    // zoom button's menu.
    void OnRangeToProjectEnd();
    void OnRangeFromStart();
    void OnPlayMarkedRange();
    void OnEscapeCommand();
    void OnTransportPlayFromStart();
    void OnTransportPlay();
    void OnTransportStop();
    void OnCloseAllArrangements();
    void OnZoomMenuButton();
    // The numbered markers 1 to 10: spread one range length apart from the
    // range start, or removed.
    void OnCreateNumberedMarkers();
    void OnRemoveNumberedMarkers();
    // The cursor range the last range gesture or command started from.
    void OnRestoreSavedRange();
    void OnSystemSettingsFirstPage();
    void OnObjectsListDialog();
    void OnToggleMonitorFullScreen();
    LRESULT OnIgnoredMessage(WPARAM, LPARAM) { return 0; }
    // Activation: traced; an activated view ends the video monitor's
    // repaint timer and repaints it.
    LRESULT OnMdiActivate(WPARAM, LPARAM);
    LRESULT OnActivateMessage(WPARAM wParam, LPARAM);
    LRESULT OnChildActivate(WPARAM, LPARAM);
    LRESULT OnQueryDragIcon(WPARAM, LPARAM);
    // The layouts were reloaded: the draw-mode windows fill the view again.
    LRESULT OnDisplayChangeNoTopmost(WPARAM, LPARAM);
    // The zoom fader of the arranger window: a drag zooms the view around
    // the play cursor; the fader springs back to its middle at the release.
    LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnCenterZoomFader(WPARAM wParam, LPARAM lParam);
    void OnAcceptedCommand() {}
    void OnUpdateAcceptedCommand(CCmdUI* command) { command->Enable(TRUE); }
    LRESULT OnDropFiles(WPARAM drop, LPARAM);
    // The draw-mode commands: the arranger, the storyboard, the next mode
    // of the cycle (Tab) and the main frame's arranger switch.
    void OnArrangerMode();
    void OnStoryboardMode();
    void OnCycleDrawMode();
    void OnUpdateCycleDrawMode(CCmdUI* command);
    void OnArrangerSwitch();
    void OnUpdateArrangerSwitch(CCmdUI* command);
    DECLARE_MESSAGE_MAP()

private:
    // The handler of the window of the project's mode; the caller releases it.
    IDrawModeWindowHandler* ShownWindowHandler();
    void ForgetViewDrawing();
    // 0 when the shown window's handler took the track, -1 otherwise.
    int DrawnByShownWindow(HRESULT (IDrawModeWindowHandler::*draw)(SampleInfo*, void*, int), SampleInfo* track,
                           TrackViewRect* strip, int mode);
    // The client rectangle of the window that shows the project.
    RECT GetDrawModeClientRect();

    // The project's tool tip (pi_ToolTip) of the slides and objects, made
    // with the first layout of its tracks.
    void CreateProjectToolTip(ProjektInfo* project);
    void LogTimeLineIfMoved(ProjektInfo* project);

    RECT m_slots[3]{};
    int32_t m_rowHeight = 0;
    HRGN m_excludedRegion = nullptr;
    // The project whose drawing asks this view first.
    ProjektInfo* m_drawingProject = nullptr;
    // The time line's place on the screen as last logged.
    std::string m_loggedTimeLine;
    std::unique_ptr<CZQPako_ToolTip> m_projectToolTip;
    DWORD m_pressTime = 0;
    POINT m_pressPoint{};
    bool m_clickPending = false;
    bool m_pressOnHandle = false;
    bool m_leftDown = false;

public:
    // The child 5701 of the view's arranger window; null without one.
    CWnd* GetZoomFader();
    // The fader to the middle of its range, telling its parent with notify 2.
    void CenterZoomFader(WPARAM wParam, LPARAM notify);
    bool IsZoomFaderDragging() const { return m_zoomDrag.active; }

    // The press so far counts as a click: released within 200 ms and 30 pixels.
    bool IsClickPending() const { return m_clickPending; }
    bool HasMovedFar() const { return m_movedFar; }
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    // The object tip: -1 not started, 0 waiting (timer IDT_OBJECT_TIP), 1 shown.
    void TrackObjectTip(ProjektInfo* project, UINT flags, CPoint point);
    void ShowObjectInfoTip();
    PlayListEntry* TipCandidateAt(ProjektInfo* project, CPoint point);

    // The lengths the zoom fader spans, fixed at the press on it.
    struct ZoomFaderDrag {
        bool active = false;
        int64_t longest = 0, shortest = 0, centre = 0;
    };
    void BeginZoomFaderDrag();

    ZoomFaderDrag m_zoomDrag;
    bool m_movedFar = true;
    int m_tipState = -1;
    POINT m_tipPoint{};
    PlayListEntry* m_tipObject = nullptr;
};

// The window has a window handle and the view is its parent.
bool IsDrawModeWindowOfView(const CWnd* view, IDrawModeWindow* window);

// A press released within this time and distance is a click.
constexpr DWORD kClickMs = 200;
constexpr int kClickDistance = 30;
constexpr UINT IDC_ZOOM_FADER = 5701;
constexpr UINT WM_CENTER_ZOOM_FADER = 2055;
// The view's timers.
constexpr UINT_PTR IDT_OBJECT_TIP = 2058;
constexpr UINT_PTR IDT_RESUME_AFTER_ARROW = 6002;
// IDT_SLOW_DRAW: the drawing driver's.

// A project's windows after a change: its view shows the window of its
// draw mode again, repainted at once; the current project's info texts and,
// while nothing plays, its play position go out; the video picture is
// refreshed.
void RefreshProjectViewsAfterChange(ProjektInfo* project);

// Set while a drag runs across project windows: mouse moves and releases go
// to the project whose window lies under the mouse. Presses clear it.
void SetCrossWindowDrag(bool on);
bool IsCrossWindowDrag();
// A handler of the right press that took the click clears it: no menu follows.
void SetRightClickMenuAllowed(bool allowed);
bool IsRightClickMenuAllowed();
// Forward wheel turns count up, backward ones down.
int GetWheelCounter();

// The project whose frame window, view or draw-mode window lies under the
// screen point (the last match wins), with the point in its view's client
// coordinates. NoWindow: nothing is under the point.
enum class ProjectUnderPoint { NoWindow, NoProject, Found };
ProjectUnderPoint FindProjectAtScreenPoint(POINT screen, ProjektInfo** project, POINT* client);

// The window under the screen point when it is an arrangement's frame
// window or view, or lies inside one of the view's draw-mode windows; null
// otherwise (the explorer drops files there).
CWnd* FindProjectWindowAtPoint(POINT screen);

// Registers the two window classes' makers and the view's drawing window
// finder; the project documents use CTev4View from then on.
void InstallProjectView();
void RemoveProjectView();
