/*
 * Hosts a project's draw-mode windows inside its document view and lays out the tracks they paint.
 * Those windows live in one registry that the views share: the view being activated takes them
 * over as children, and a destroyed view lets them go. The first update creates or adopts them,
 * shows the one for the project's mode and stores the view in pi_View. After that, size, mode and
 * drop events lead to SetMyViews, which computes the slots and track rows. Other code reaches a
 * view through OfProject, which tests pi_View against the set of living views.
 */
#include "views/windows/Tev4View.h"

#include "views/windows/DrawModeSwitch.h"
#include "views/windows/ProjectOpening.h"
#include "views/windows/ViewFileDrop.h"

#include "views/ArrangementRedraw.h"
#include "views/DrawingContexts.h"
#include "views/ProjectViewServices.h"
#include "views/RangeMouse.h"
#include "views/TrackOverlaps.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"
#include "views/ViewWindows.h"
#include "views/ViewZoom.h"

#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "gui/controls/Fader.h"
#include "core/MainFrameServices.h"
#include "editing/AddFile.h"
#include "editing/ExplorerFiles.h"
#include "editing/WaveProjektObjects.h"
#include "import/FileKinds.h"
#include "listeners/AudioEngineServices.h"
#include "core/SettingsServices.h"
#include "core/SpecialFolders.h"
#include "platform/profile/Profile.h"
#include "listeners/TransportServices.h"
#include "listeners/ViewServices.h"
#include "model/Projekt.h"
#include "model/Undo.h"
#include "platform/user/DropFiles.h"
#include "platform/user/Input.h"
#include "platform/user/Mdi.h"
#include "platform/win32/Time.h"
#include "model/Queries.h"
#include "shell/NewProjectDocument.h"
#include "shell/PakoToolTip.h"
#include "shell/ProjectViewLayout.h"
#include "shell/Tev4Doc.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <strings.h>

IMPLEMENT_DYNCREATE(CTev4View, CView)

namespace {

// The class style of the project's tool tip window.
constexpr UINT kProjectToolTipStyle = 6147;
constexpr UINT kQueryDragIcon = 0x0037;
// The number of a registered message is known only at run time, hence a variable and the
// ON_REGISTERED_MESSAGE entry in the map.
const UINT g_displayChangeNoTopmost = ::RegisterWindowMessage("WM_DISPLAYCHANGE_NO_TOPMOST");

} // namespace

// Entries made with ON_MESSAGE pass the raw WPARAM and LPARAM, so their handlers unpack the values
// themselves, as OnDropFiles does with its drop handle.
BEGIN_MESSAGE_MAP(CTev4View, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MBUTTONDOWN()
    ON_WM_CAPTURECHANGED()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_TIMER()
    ON_WM_SETFOCUS()
    ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivate)
    ON_MESSAGE(1186, OnHideFloatingTips)
    ON_COMMAND(33038, OnRangeToProjectEnd)
    ON_COMMAND(33037, OnRangeFromStart)
    ON_COMMAND(34501, OnAcceptedCommand)
    ON_UPDATE_COMMAND_UI(34501, OnUpdateAcceptedCommand)
    ON_COMMAND(32772, OnPlayMarkedRange)
    ON_COMMAND(33067, OnEscapeCommand)
    ON_COMMAND(33190, OnTransportPlayFromStart)
    ON_COMMAND(34526, OnTransportPlay)
    ON_COMMAND(33191, OnTransportStop)
    ON_COMMAND(33078, OnCloseAllArrangements)
    ON_COMMAND(1015, OnZoomMenuButton)
    ON_COMMAND(34167, OnCreateNumberedMarkers)
    ON_COMMAND(34168, OnRemoveNumberedMarkers)
    ON_COMMAND(33039, OnRestoreSavedRange)
    ON_COMMAND(33066, OnSystemSettingsFirstPage)
    ON_COMMAND(33073, OnObjectsListDialog)
    ON_COMMAND(34230, OnToggleMonitorFullScreen)
    ON_MESSAGE(1230, OnIgnoredMessage)
    ON_MESSAGE(1231, OnIgnoredMessage)
    ON_MESSAGE(WM_HSCROLL, OnHScroll)
    ON_MESSAGE(WM_CENTER_ZOOM_FADER, OnCenterZoomFader)
    ON_MESSAGE(WM_MDIACTIVATE, OnMdiActivate)
    ON_MESSAGE(WM_ACTIVATE, OnActivateMessage)
    ON_MESSAGE(WM_CHILDACTIVATE, OnChildActivate)
    ON_MESSAGE(kQueryDragIcon, OnQueryDragIcon)
    ON_REGISTERED_MESSAGE(g_displayChangeNoTopmost, OnDisplayChangeNoTopmost)
    ON_MESSAGE(WM_DROPFILES, OnDropFiles)
    ON_COMMAND(ID_VIEW_ARRANGER_MODE, OnArrangerMode)
    ON_COMMAND(ID_VIEW_STORYBOARD_MODE, OnStoryboardMode)
    ON_COMMAND(ID_VIEW_CYCLE_DRAW_MODE, OnCycleDrawMode)
    ON_UPDATE_COMMAND_UI(ID_VIEW_CYCLE_DRAW_MODE, OnUpdateCycleDrawMode)
    ON_COMMAND(ID_VIEW_ARRANGER_SWITCH, OnArrangerSwitch)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ARRANGER_SWITCH, OnUpdateArrangerSwitch)
END_MESSAGE_MAP()

namespace {

// The fader runs from 0 to 3500 and rests at 1750, which leaves equal travel on both sides.
constexpr long kZoomFaderSteps = 3500;

// The mode whose window draws the tracks: the multi-line storyboard's
// modes draw them into the arranger window.
int32_t DrawingMode(int32_t mode) { return DrawModeHas(mode, VM_WND_MLSTORYBOARD) ? 0 : mode; }

CWnd* WindowOf(IDrawModeWindow* window)
{
    // FromHandle may return a temporary object that MFC deletes when idle, so the pointer is for
    // immediate use and must not be stored.
    HWND hwnd = window ? window->GetHwnd() : nullptr;
    return hwnd ? CWnd::FromHandle(hwnd) : nullptr;
}

// pi_View is only compared with these, never dereferenced first: other
// code marks a project shown with any non-null pointer.
std::set<const void*>& LiveViews()
{
    // Built on the first call, so it does not depend on the order in which static objects are
    // constructed.
    static std::set<const void*> views;
    return views;
}

CWnd* DrawingWindowOfProject(const ProjektInfo* project)
{
    // OfProject accepts null, and project is read only after a view was found for it.
    CTev4View* view = CTev4View::OfProject(project);
    return view ? view->GetModeWindowCWnd(DrawingMode(project->pi_DrawMode)) : nullptr;
}

// The setting is read anew on each call, so a change in the ini file counts from the next layout
// on.
bool ShowsHiddenTracks() { return ReadProgramIniInt("Special", "ShowHiddenTracks", 0) != 0; }

} // namespace

// Entered here and removed in the destructor, so the set matches the views that exist at any
// moment.
CTev4View::CTev4View() { LiveViews().insert(this); }

CTev4View* CTev4View::OfProject(const ProjektInfo* project)
{
    // A null project, a stale pointer and a mere marker in pi_View all give null, without the
    // pointer being followed.
    return project && LiveViews().count(project->pi_View) ? static_cast<CTev4View*>(project->pi_View) : nullptr;
}

// Project pointers are cleared only where they still name this view or its tip, since another view
// or window may have replaced them. The tip itself goes with the members afterwards, so pi_ToolTip
// has to be cleared first.
CTev4View::~CTev4View()
{
    LiveViews().erase(this);
    if (ProjektInfo* project = GetProject()) {
        if (project->pi_View == this)
            project->pi_View = nullptr;
        if (m_projectToolTip && project->pi_ToolTip == static_cast<IZQMenuToolTip*>(m_projectToolTip.get()))
            project->pi_ToolTip = nullptr;
    }
    // Repeats the call in OnDestroy for a view that never received WM_DESTROY. A second call finds
    // m_drawingProject null and does nothing.
    ForgetViewDrawing();
    if (m_excludedRegion)
        ::DeleteObject(m_excludedRegion);
}

ProjektInfo* CTev4View::GetProject() const
{
    CDocument* document = GetDocument();
    // The document's class is checked before the cast, so a view on another kind of document
    // simply has no project.
    return document && document->IsKindOf(RUNTIME_CLASS(CTev4Doc)) ? static_cast<CTev4Doc*>(document)->GetProject()
                                                                   : nullptr;
}

int CTev4View::OnCreate(LPCREATESTRUCT cs) { return CView::OnCreate(cs); }

void CTev4View::OnInitialUpdate()
{
    ProjektInfo* project = GetProject();
    // The clipboard's arrangement is never shown: its view stops here, without taking part in the
    // draw-mode windows and without being stored in pi_View.
    if (project && strcasecmp(project->pi_FileName, kVirtualClipProject) == 0)
        return;
    CreateDrawModeWindows();
    UpdateToolWindows();
    // The arranger's zoom fader rests in the middle of its steps.
    if (auto* fader = dynamic_cast<CZQ_Fader*>(GetZoomFader())) {
        // The range has to be set before the fader is centred within it.
        fader->SetRange(0, kZoomFaderSteps, kZoomFaderSteps / 2);
        CenterZoomFader(0, 0);
    }
    if (project) {
        ActivateViewMode(project->pi_DrawMode, true);
        project->pi_View = this;
        TrackViewRect* first = FirstTrackView(project, 0);
        // Equal first and last positions mean a visible range of zero length, which has to be
        // reset before anything is laid out on it.
        if (first && first->tv_FirstPos == first->tv_LastPos)
            ResetViewScrollPositions(project);
        RefreshArrangerDisplayMode();
    }
    // Keeps the view's own painting, such as the plain fill in OnDraw, from running over the child
    // windows.
    ModifyStyle(0, WS_CLIPCHILDREN);
    SetMyViews(true);
    // The base class calls OnUpdate, which reads pi_View's project and repaints the draw-mode
    // windows, so it comes after they are attached and laid out.
    CView::OnInitialUpdate();
}

void CTev4View::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject)
{
    // The transport, the tempo and the title follow the project shown.
    if (ProjektInfo* project = GetProject()) {
        // During playback the position belongs to the running transport, and sending the left edge
        // of the range would make the display jump.
        if (!IsPlaying(nullptr, PLAYING_OR_PRELOADING))
            GetTransportServices().BroadcastPlayPosition(project, project->RangeInfo.ri_Left, false);
        GetViewServices().UpdateTempoDisplay(project);
        UpdateProjektTitle(project);
    }
    CView::OnUpdate(sender, hint, hintObject);
    // The registry also holds windows that sit in another view, so the parent is checked before
    // repainting. FALSE leaves out the background erase, which avoids flicker.
    ForEachRegisteredWindow([&](int32_t, IDrawModeWindow* window) {
        if (IsDrawModeWindowOfView(this, window))
            if (CWnd* shown = WindowOf(window))
                shown->Invalidate(FALSE);
    });
}

void CTev4View::OnDraw(CDC* dc)
{
    ProjektInfo* project = GetProject();
    if (project) {
        // Works only on windows that are children of this view. An inactive view finds none, so
        // nothing changes and the fill below is reached.
        ActivateViewMode(project->pi_DrawMode, true);
        project->pi_View = this;
    }
    // The draw-mode windows are the active view's: another view, tiled
    // beside it, shows a plain face instead of what was drawn there before.
    const CWnd* shown = project ? GetModeWindowCWnd(project->pi_DrawMode) : nullptr;
    if (dc && !(shown && shown->IsWindowVisible())) {
        RECT client{};
        GetClientRect(&client);
        ::FillRect(dc->GetSafeHdc(), &client, ::GetSysColorBrush(COLOR_APPWORKSPACE));
    }
}

void CTev4View::OnActivateView(BOOL activate, CView* activated, CView* deactivated)
{
    // Deactivation detaches nothing: the windows stay here until another view takes them or this
    // one is destroyed.
    AttachDrawModeWindows(activate != FALSE);
    CView::OnActivateView(activate, activated, deactivated);
}

void CTev4View::OnDestroy()
{
    // The windows are told while m_hWnd is valid and they are still attached. Detaching must also
    // happen within WM_DESTROY, because Windows destroys the remaining children right after it and
    // would take the shared windows along.
    ForEachRegisteredWindow([&](int32_t, IDrawModeWindow* window) {
        IDrawModeWindowStatic* statics = nullptr;
        if (SUCCEEDED(window->QueryInterface(IID_IDrawModeWindowStatic, reinterpret_cast<void**>(&statics)))) {
            statics->OnViewDestroyed(m_hWnd);
            statics->Release();
        }
    });
    DetachDrawModeWindows();
    ForgetViewDrawing();
    CView::OnDestroy();
}

// The project may have let go of its document already: the view keeps the
// project it is registered for.
void CTev4View::ForgetViewDrawing()
{
    // The registration is withdrawn only while it still names this view. If another view has
    // registered for the project since, its entry stays.
    if (m_drawingProject && QueryProjectViewInterface(m_drawingProject) == this)
        SetProjectViewDrawing(m_drawingProject, nullptr);
    m_drawingProject = nullptr;
}

void CTev4View::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    // The draw-mode windows are resized first, since SetMyViews measures the client area of the
    // one shown.
    UpdateToolWindows();
    if (ProjektInfo* project = GetProject()) {
        project->pi_View = this;
        SetMyViews(true);
    }
}

// ---- the draw-mode windows ------------------------------------------------------------------------

bool IsDrawModeWindowOfView(const CWnd* view, IDrawModeWindow* window)
{
    // Ownership is read from the Win32 parent instead of being recorded separately, so it follows
    // every SetParent. Hidden windows count as owned too.
    HWND hwnd = window ? window->GetHwnd() : nullptr;
    return hwnd && view && ::GetParent(hwnd) == view->GetSafeHwnd();
}

void CTev4View::CreateDrawModeWindows()
{
    ProjektInfo* project = GetProject();
    if (!project)
        return;
    RegisterMissingDrawModeWindows();
    ForEachRegisteredWindow([&](int32_t key, IDrawModeWindow* window) {
        // A window that already exists gets one more reference for this view, whatever its parent.
        // Otherwise it is created as a child of this view. AttachDrawModeWindows then moves the
        // ones that sit elsewhere.
        if (window->GetHwnd())
            window->AddRef();
        else
            window->Create(project, m_hWnd, key);
        window->SetOwnerView(m_hWnd);
    });
    AttachDrawModeWindows(true);
}

void CTev4View::AttachDrawModeWindows(bool activate)
{
    if (!activate)
        return;
    ForEachRegisteredWindow([&](int32_t, IDrawModeWindow* window) {
        HWND hwnd = window->GetHwnd();
        if (hwnd && ::GetParent(hwnd) != m_hWnd) {
            // The old parent is read before SetParent replaces it, because OnParentChanged reports
            // both. WS_CHILD goes on before the new parent is set, and DetachDrawModeWindows
            // undoes the two steps in reverse order.
            HWND oldParent = ::GetParent(hwnd);
            ::SetWindowLong(hwnd, GWL_STYLE, ::GetWindowLong(hwnd, GWL_STYLE) | WS_CHILD);
            ::SetParent(hwnd, m_hWnd);
            IDrawModeWindowStatic* statics = nullptr;
            if (SUCCEEDED(window->QueryInterface(IID_IDrawModeWindowStatic, reinterpret_cast<void**>(&statics)))) {
                statics->OnParentChanged(oldParent, m_hWnd);
                statics->Release();
            }
        }
        window->SetOwnerView(m_hWnd);
    });
    // The windows still have the size of their former view, so they are moved before one is shown.
    // The listeners are not notified here, as the mode itself has not changed.
    if (ProjektInfo* project = GetProject()) {
        UpdateToolWindows();
        ActivateViewMode(project->pi_DrawMode, false);
    }
}

void CTev4View::DetachDrawModeWindows()
{
    ForEachRegisteredWindow([&](int32_t key, IDrawModeWindow* window) {
        // Determined before the parent is removed below, since that very parent is what the test
        // looks at.
        const bool ownedHere = IsDrawModeWindowOfView(this, window);
        // A surviving window leaves this view hidden and without a parent.
        if (window->GetHwnd() && FindRegisteredWindow(key) == window && ownedHere) {
            // Hidden first, because a visible window without a parent would appear on the desktop.
            window->Show(SW_HIDE);
            HWND hwnd = window->GetHwnd();
            ::SetParent(hwnd, nullptr);
            ::SetWindowLong(hwnd, GWL_STYLE, ::GetWindowLong(hwnd, GWL_STYLE) & ~WS_CHILD);
            window->SetOwnerView(nullptr);
        }
        // Runs for windows under another view as well, since CreateDrawModeWindows counted a
        // reference on those too.
        ReleaseRegisteredWindow(key);
    });
}

// Follows the COM rules: the result is null on failure, and on success it carries a reference that
// the caller must release. A registered window that now belongs to another view counts as a
// failure.
HRESULT CTev4View::GetDrawModeWindow(int32_t mode, IDrawModeWindow** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    IDrawModeWindow* window = FindRegisteredWindow(DrawModeKey(mode));
    if (!window || !IsDrawModeWindowOfView(this, window))
        return E_FAIL;
    window->AddRef();
    *out = window;
    return S_OK;
}

bool CTev4View::HoldsDrawModeWindow(const CWnd* window)
{
    bool held = false;
    ForEachRegisteredWindow([&](int32_t, IDrawModeWindow* registered) {
        // Handles are compared instead of CWnd pointers, as one window can be represented by
        // several CWnd objects. A null window is never held.
        held = held ||
               (IsDrawModeWindowOfView(this, registered) && window && window->GetSafeHwnd() == registered->GetHwnd());
    });
    return held;
}

// The lookup matches GetDrawModeWindow but takes no reference, so there is nothing to release.
CWnd* CTev4View::GetModeWindowCWnd(int32_t mode)
{
    IDrawModeWindow* window = FindRegisteredWindow(DrawModeKey(mode));
    return window && IsDrawModeWindowOfView(this, window) ? WindowOf(window) : nullptr;
}

// Shows the window of the mode and hides this view's others. Focus, notification and a new layout
// follow only if the window was hidden before, which lets OnDraw call this on every paint without
// setting off another round. If the window is not in this view, nothing changes.
void CTev4View::ActivateViewMode(int32_t mode, bool notify)
{
    IDrawModeWindow* shown = nullptr;
    if (FAILED(GetDrawModeWindow(mode, &shown)))
        return;
    // Must be read before the Show calls below, which change the answer.
    const bool wasHidden = !shown->IsVisible();
    IDrawModeWindow* old = nullptr;
    // The window shown until now is looked up before it is hidden. It stays null when none was
    // visible, and listeners receive that null.
    ForEachRegisteredWindow([&](int32_t, IDrawModeWindow* window) {
        if (wasHidden && window != shown && IsDrawModeWindowOfView(this, window) && window->IsVisible())
            old = window;
    });
    ForEachRegisteredWindow([&](int32_t, IDrawModeWindow* window) {
        if (IsDrawModeWindowOfView(this, window))
            window->Show(window == shown ? SW_SHOW : SW_HIDE);
    });
    if (wasHidden) {
        if (notify)
            ForEachRegisteredWindow([&](int32_t, IDrawModeWindow* window) {
                IDrawModeWindowNotification* listener = nullptr;
                if (SUCCEEDED(
                        window->QueryInterface(IID_IDrawModeWindowNotification, reinterpret_cast<void**>(&listener)))) {
                    listener->OnDrawModeWindowChanged(shown, old);
                    listener->Release();
                }
            });
        if (shown->IsVisible())
            ::SetFocus(shown->GetHwnd());
        SetMyViews(false);
    }
    // Gives back the reference taken by GetDrawModeWindow. The early return above happens only
    // when none was taken.
    shown->Release();
}

RECT CTev4View::GetToolWindowRect(int32_t)
{
    // A placeholder control, where the view has one, marks the area for the windows; otherwise
    // they fill the client area. Its screen rectangle is converted as two points, the top left and
    // bottom right corners.
    RECT rect{};
    if (HWND placeholder = ::GetDlgItem(m_hWnd, static_cast<int>(IDC_PLACEHOLDER))) {
        ::GetWindowRect(placeholder, &rect);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    } else {
        GetClientRect(&rect);
    }
    return rect;
}

void CTev4View::UpdateToolWindows()
{
    const RECT rect = GetToolWindowRect(0);
    ForEachRegisteredWindow([&](int32_t, IDrawModeWindow* window) {
        if (IsDrawModeWindowOfView(this, window))
            window->Move(&rect);
    });
}

RECT CTev4View::GetDrawModeClientRect()
{
    RECT rect{};
    ProjektInfo* project = GetProject();
    // Layout is measured in the shown window, whose client area can be smaller than the view's.
    // The view's own area stands in when no window is shown.
    if (CWnd* shown = project ? GetModeWindowCWnd(project->pi_DrawMode) : nullptr)
        shown->GetClientRect(&rect);
    else
        GetClientRect(&rect);
    return rect;
}

// ---- the layout of the tracks ---------------------------------------------------------------------

int CTev4View::SetMyViews(bool recompute)
{
    ::DragAcceptFiles(m_hWnd, TRUE);
    // Returns 1 when a layout was made and 0 when there is no project, no track or no track range
    // that fits. The recompute argument only reaches FitReadableTrackRange, so it has no effect
    // where the shown window lays itself out.
    ProjektInfo* project = GetProject();
    if (!project)
        return 0;
    if (project->pi_SampleInfoCount <= 0) {
        TracePrintf("Kein PI oder Mode in SetMyViews\n");
        return 0;
    }
    // When the view has moved to another project, the old registration is dropped before the new
    // one is made.
    if (project != m_drawingProject)
        ForgetViewDrawing();
    SetProjectViewDrawing(project, this);
    m_drawingProject = project;
    // The shown window gets the first chance to lay out. It fills a local array, so an attempt
    // that fails leaves m_slots as it was, and the common track layout below takes over.
    if (IDrawModeWindowHandler* handler = ShownWindowHandler()) {
        RECT slots[3]{};
        const bool laidOut = SUCCEEDED(handler->CalcViewLayout(nullptr, slots, 3));
        handler->Release();
        if (laidOut) {
            std::memcpy(m_slots, slots, sizeof m_slots);
            return 1;
        }
    }
    // m_slots holds three entries and the loop below indexes it by this count, so a value outside
    // 1 to 3 falls back to 1.
    if (project->pi_ViewCount < 1 || project->pi_ViewCount > 3)
        project->pi_ViewCount = 1;
    ComputeViewAreas(project, m_slots, GetDrawModeClientRect(), ViewFrameInsets{});
    const int32_t height = m_slots[0].bottom - m_slots[0].top;
    // Comes before the row heights because it settles which tracks are visible, and the rows are
    // counted from pi_FirstVisibleTrack.
    if (!FitReadableTrackRange(project, height, kReadableRowHeight, recompute))
        return 0;
    const std::vector<int32_t> rows = TrackRowHeights(project, height, GetSettingsServices().GetTrackLayoutType(),
                                                      ShowsHiddenTracks());
    m_rowHeight = rows.empty() ? 0 : rows.front();
    for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i) {
        // Row numbers are relative to the first visible track: with track 4 on top, row 2 is track
        // 6. An index without a track leaves its row unset.
        const int32_t index = project->pi_FirstVisibleTrack[0] + i;
        if (SampleInfo* track = GetProjektTrackAt(project, index)) {
            // What a shown row draws is where its objects really end.
            UpdateTrackOverlaps(project, track);
            SetTrackViewRows(project, track, index, m_slots, rows[i]);
        }
    }
    CreateProjectToolTip(project);
    for (int32_t slot = 0; slot < project->pi_ViewCount; ++slot)
        LayoutViewGadgets(project, slot, m_slots[slot]);
    // The region and the log entry both depend on the finished layout, so they come last.
    UpdateExcludedRegion();
    LogTimeLineIfMoved(project);
    return 1;
}

IDrawModeWindowHandler* CTev4View::ShownWindowHandler()
{
    ProjektInfo* project = GetProject();
    IDrawModeWindow* shown = nullptr;
    if (!project || FAILED(GetDrawModeWindow(project->pi_DrawMode, &shown)))
        return nullptr;
    // The handler carries its own reference, so the window can be released here while the caller
    // keeps the handler and releases it later. A window without this interface gives null.
    IDrawModeWindowHandler* handler = nullptr;
    if (FAILED(shown->QueryInterface(IID_IDrawModeWindowHandler, reinterpret_cast<void**>(&handler))))
        handler = nullptr;
    shown->Release();
    return handler;
}

bool CTev4View::ZoomShownWindow(bool in)
{
    IDrawModeWindowHandler* handler = ShownWindowHandler();
    if (!handler)
        return false;
    // False covers both a window that has no handler and one that refused the zoom.
    const HRESULT result = in ? handler->ZoomIn() : handler->ZoomOut();
    handler->Release();
    return SUCCEEDED(result);
}

int CTev4View::DrawnByShownWindow(HRESULT (IDrawModeWindowHandler::*draw)(SampleInfo*, void*, int), SampleInfo* track,
                                  TrackViewRect* strip, int mode)
{
    IDrawModeWindowHandler* handler = ShownWindowHandler();
    if (!handler)
        return -1;
    // The member pointer selects the full or the quick drawing, so both share the lookup and the
    // release. The result is 0 when the window drew the track and -1 when there is no handler or
    // it failed.
    const HRESULT result = (handler->*draw)(track, strip, mode);
    handler->Release();
    return SUCCEEDED(result) ? 0 : -1;
}

int CTev4View::DrawTrack(SampleInfo* track, TrackViewRect* strip, bool, uint32_t, int mode)
{
    return DrawnByShownWindow(&IDrawModeWindowHandler::DrawTrackView, track, strip, mode);
}

int CTev4View::DrawTrackQuick(SampleInfo* track, TrackViewRect* strip, bool, int mode)
{
    return DrawnByShownWindow(&IDrawModeWindowHandler::DrawTrackViewQuick, track, strip, mode);
}

void CTev4View::UpdateExcludedRegion()
{
    // The view owns this region: the previous one is deleted before being replaced, and the
    // destructor deletes the last.
    if (m_excludedRegion)
        ::DeleteObject(m_excludedRegion);
    m_excludedRegion = GetViewPaintRegion(GetProject());
}

// Where the time line lies on the screen goes to the log whenever it moves,
// so that a session can be followed point by point: the tracks' left and
// right ends, the ruler's top, every visible row's top and the last one's
// bottom.
void CTev4View::LogTimeLineIfMoved(ProjektInfo* project)
{
    CWnd* shown = GetModeWindowCWnd(project->pi_DrawMode);
    POINT origin{};
    ::ClientToScreen(shown ? shown->m_hWnd : m_hWnd, &origin);
    std::string rows;
    const TrackViewRect* last = nullptr;
    for (int32_t i = project->pi_FirstVisibleTrack[0]; i < project->pi_EndVisibleTrack[0]; ++i)
        if (SampleInfo* track = GetProjektTrackAt(project, i)) {
            last = &track->si_Views[0];
            rows += " " + std::to_string(origin.y + last->tv_Top);
        }
    // No visible track means there is no time line to report, and the last logged place is kept.
    if (!last)
        return;
    const TrackViewRect& first = GetProjektTrackAt(project, project->pi_FirstVisibleTrack[0])->si_Views[0];
    char text[128] = {};
    std::snprintf(text, sizeof text, "x %d to %d, ruler at y %d, rows at y", origin.x + first.tv_X,
                  origin.x + first.tv_X + first.tv_Width, origin.y + first.tv_Top - kMarkerStripHeight);
    // With the window at y 100, rows at 40 and 90 and a last height of 50, the line ends in "140
    // 190 240".
    const std::string place = text + rows + " " + std::to_string(origin.y + last->tv_Top + last->tv_Height);
    // Layouts are recomputed often, so the finished text is compared with the last one logged and
    // a repeat is dropped.
    if (place == m_loggedTimeLine)
        return;
    m_loggedTimeLine = place;
    LogPrintfAlways("time line of \"%s\": %s", project->pi_FileName, place.c_str());
}

void CTev4View::CreateProjectToolTip(ProjektInfo* project)
{
    // An existing tip is kept, including one lent by another window, so repeated layouts do not
    // create more.
    if (project->pi_ToolTip)
        return;
    auto tip = std::make_unique<CZQPako_ToolTip>();
    // On failure the tip is deleted with its pointer and pi_ToolTip stays null, so the next layout
    // tries again.
    if (!tip->Create(this, kProjectToolTipStyle, "TT_DEFAULT_STYLE"))
        return;
    m_projectToolTip = std::move(tip);
    // The interface pointer is what gets stored, because readers cast pi_ToolTip back to that
    // type. The ownership checks elsewhere apply the same cast before comparing.
    project->pi_ToolTip = static_cast<IZQMenuToolTip*>(m_projectToolTip.get());
}

void RemoveViewToolTip(ProjektInfo* project)
{
    if (!project)
        return;
    // Hidden while the object still exists, since the reset below may delete it.
    HideViewToolTip(project);
    // The view that made the tip deletes it; a tip another window lent the
    // project is only forgotten.
    CTev4View* view = CTev4View::OfProject(project);
    if (view && view->m_projectToolTip &&
        project->pi_ToolTip == static_cast<IZQMenuToolTip*>(view->m_projectToolTip.get()))
        view->m_projectToolTip.reset();
    project->pi_ToolTip = nullptr;
}

// The files land one after another from the drop point (see ViewFileDrop).
LRESULT CTev4View::OnDropFiles(WPARAM wParam, LPARAM)
{
    // Paths and drop point are both read before DragFinish, which frees the memory behind the
    // handle. That call comes ahead of the project check, so the handle is released even when
    // there is no project.
    auto drop = reinterpret_cast<HDROP>(wParam);
    const std::vector<std::string> paths = DroppedFilePaths(drop);
    // The draw-mode windows hand their drops on: the point is taken from the screen.
    POINT point{};
    ::DragQueryScreenPoint(drop, &point);
    ::ScreenToClient(m_hWnd, &point);
    ::DragFinish(drop);
    ProjektInfo* project = GetProject();
    if (!project)
        return 0;
    ::SetActiveWindow(::GetAncestor(m_hWnd, GA_ROOT));
    GetAudioEngineServices().StopPlaying();
    // A negative key state means the key is down. The flags combine, so Ctrl with Shift passes
    // both to DropFilesOnView.
    const uint32_t keys = (::GetKeyState(VK_CONTROL) < 0 ? DROP_KEY_CONTROL : 0u) |
                          (::GetKeyState(VK_SHIFT) < 0 ? DROP_KEY_SHIFT : 0u) |
                          (::GetKeyState(VK_MENU) < 0 ? DROP_KEY_ALT : 0u);
    const std::vector<PlayListEntry*> placed = DropFilesOnView(project, m_hWnd, paths, point, keys);
    for (PlayListEntry* object : placed)
        LogPrintfAlways("%s placed in \"%s\" from %d to %d", object->ple_SourceFileName, project->pi_FileName,
                        object->ple_StartZeit, object->ple_EndZeit);
    // If nothing was placed, range and layout stay as they are. Otherwise the range is widened
    // first, because the layout that follows is built on it.
    if (!placed.empty()) {
        // The view takes in the longer movie.
        SetViewRange(project, 0, ShownProjectEnd(project));
        SetMyViews(false);
        if (CWnd* shown = GetModeWindowCWnd(project->pi_DrawMode))
            shown->Invalidate(FALSE);
    }
    return 0;
}

// ---- the draw-mode commands -----------------------------------------------------------------------

void CTev4View::RefreshProjectViews()
{
    ProjektInfo* project = GetProject();
    if (!project)
        return;
    ActivateViewMode(project->pi_DrawMode, true);
    SetMyViews(true);
    // RDW_UPDATENOW makes the frame and its children paint before this call returns. A project
    // without a frame is laid out but not redrawn here.
    if (CWnd* frame = static_cast<CWnd*>(project->pi_FrameWindow))
        ::RedrawWindow(frame->GetSafeHwnd(), nullptr, nullptr,
                       RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

void CTev4View::OnArrangerMode()
{
    if (ProjektInfo* project = GetProject()) {
        // The mode is stored first, since the two calls after it receive only the project and have
        // to find the new mode there.
        project->pi_DrawMode = 0;
        UpdateStoryboardFlag(project);
        RefreshProjectViewsAfterChange(project);
    }
}

void CTev4View::OnStoryboardMode()
{
    if (ProjektInfo* project = GetProject()) {
        project->pi_DrawMode = 1;
        UpdateStoryboardFlag(project);
        RefreshProjectViewsAfterChange(project);
    }
}

void CTev4View::OnCycleDrawMode()
{
    ProjektInfo* project = GetProject();
    // The tip belongs to what the old mode showed.
    if (auto* tip = project ? static_cast<IZQMenuToolTip*>(project->pi_ToolTip) : nullptr) {
        tip->Deactivate();
        tip->HideAndSuspend();
    }
    SwitchViewMode(project, -1, true);
}

// A menu item is checked in a storyboard-like mode, a tool-bar button in any other.
void CTev4View::OnUpdateCycleDrawMode(CCmdUI* command)
{
    ProjektInfo* project = GetProject();
    command->Enable(GetDocument() != nullptr);
    const bool storyboard = project && DrawModeHas(project->pi_DrawMode, VM_STORYBOARD);
    // m_pMenu is null for a tool-bar button. The value 2 is MFC's indeterminate state, which a
    // button shows as such and a menu item shows as a check mark.
    command->SetCheck((command->m_pMenu ? storyboard : !storyboard) ? 2 : 0);
}

void CTev4View::OnArrangerSwitch()
{
    // The switch is carried out by the main frame, and SendMessage returns only after it is done.
    // Without a main frame the command has no effect.
    if (HWND main = GetMainFrameServices().GetMainFrameHwnd())
        ::SendMessage(main, WM_COMMAND, ID_MAIN_ARRANGER_SWITCH, 0);
}

void CTev4View::OnUpdateArrangerSwitch(CCmdUI* command)
{
    ProjektInfo* project = GetProject();
    // Track layout type 0 greys the command out, whichever mode is shown.
    command->Enable(GetSettingsServices().GetTrackLayoutType() != 0);
    command->SetCheck(project && !DrawModeHas(project->pi_DrawMode, VM_STORYBOARD) ? 1 : 0);
}

void InstallProjectView()
{
    // Registers the view by its runtime class, so the layers below can create it without knowing
    // the type. This relies on the IMPLEMENT_DYNCREATE entry above.
    SetProjectDrawingWindowFinder(&DrawingWindowOfProject);
    SetProjectViewClass(RUNTIME_CLASS(CTev4View));
}

void RemoveProjectView()
{
    // Withdraws both registrations in the reverse order of InstallProjectView.
    SetProjectViewClass(nullptr);
    SetProjectDrawingWindowFinder(nullptr);
}
