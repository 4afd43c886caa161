// The view's mouse, keys, cursor, timers and commands.
#include "views/windows/Tev4View.h"

#include "views/windows/DrawModeSwitch.h"
#include "views/windows/ObjectInfoTip.h"
#include "views/windows/ViewContextMenus.h"

#include "views/ArrangerMouse.h"
#include "views/ProjectViewServices.h"
#include "views/RangeMouse.h"
#include "views/RedrawMarks.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewButtons.h"
#include "views/ScrollGadgets.h"
#include "views/StoryboardSlides.h"
#include "views/ViewCursors.h"
#include "views/ViewHitTests.h"
#include "views/ViewKeys.h"
#include "views/ViewModes.h"
#include "views/ViewWindows.h"
#include "views/ViewZoom.h"
#include "views/RangeCursor.h"

#include "audio/MixerChannel.h"
#include "audio/MouseModes.h"
#include "audio/SampleBase.h"
#include "audio/Playback.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/MainFrameServices.h"
#include "gui/core/Timers.h"
#include "listeners/MixerServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/ModelServices.h"
#include "listeners/MusicServices.h"
#include "listeners/TransportServices.h"
#include "listeners/TvRecorderServices.h"
#include "model/TitleServices.h"
#include "video/VideoModeInterfaces.h"
#include "listeners/ViewServices.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "gui/dialogs/MenuToolTip.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "platform/user/Input.h"
#include "transport/controls/MainMenuBar.h"

#include "gui/controls/Fader.h"
#include "model/Markers.h"
#include "platform/mfc/WinApp.h"
#include "video/SettingsDialogServices.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Marker types that OnRButtonDown compares with mle_Type. Types 1 and 2 bring up the zoom menu, 9
// and 10 the commercial marker menu; another type takes the click without a menu.
constexpr uint32_t kStartMarker = 1;
constexpr uint32_t kPlayMarker = 2;
constexpr uint32_t kCommercialStart = 9;
constexpr uint32_t kCommercialEnd = 10;

// Both halves check for null, so this also runs without a mixer project or a main frame.
// pi_ToolTip is an untyped pointer and is cast back to IZQMenuToolTip at its uses in these
// handlers.
void HideTips()
{
    // The storyboard's part tips show on the mixer console's project.
    if (ProjektInfo* mixer = GetMixerServices().GetMixerProject(); mixer && mixer->pi_ToolTip)
        static_cast<IZQMenuToolTip*>(mixer->pi_ToolTip)->HideAndSuspend();
    if (CMainFrame* frame = GetMainFrame())
        frame->HideFloatingTips();
}

// These three are shared by all views, not kept per window. The drag flag is cleared at each press
// and set again in OnLButtonDown once an object has been grabbed.
bool g_crossWindowDrag = false;
bool g_rightClickMenuAllowed = false;
// Counted before the wheel handler looks for a project, so turns over a view without one count as
// well.
int g_wheelCounter = 0;

// The project and point a move or release works on: the view's own, or
// during a cross-window drag the one under the mouse. False: a move over a
// window of no project, which is left alone.
bool TargetOfMouse(CTev4View* view, CPoint point, bool release, ProjektInfo** project, CPoint* at)
{
    *project = view->GetProject();
    *at = point;
    // Outside a cross-window drag the point is already in this view's client coordinates and needs
    // no search.
    if (!g_crossWindowDrag)
        return true;
    // The capture keeps mouse messages coming here while the pointer is over another window, so
    // the point has to go through screen coordinates to find what lies there.
    POINT screen = point;
    view->ClientToScreen(&screen);
    ProjektInfo* under = nullptr;
    POINT client{};
    switch (FindProjectAtScreenPoint(screen, &under, &client)) {
    case ProjectUnderPoint::Found:
        *project = under;
        *at = client;
        return true;
    // A move over a foreign window is dropped, but a release must still get through, with the
    // view's own project and point; otherwise the drag would never be ended.
    case ProjectUnderPoint::NoProject: return release;
    case ProjectUnderPoint::NoWindow: return true;
    }
    return true;
}

// The button and modifier bits of a mouse message's flags.
constexpr UINT kButtonsAndModifiers = 0x1F;
constexpr DWORD kLeaveHoverMs = 50;
// A message the main frame answers for the view.
constexpr UINT WM_FORWARD_TO_MAIN_FRAME = 1184;
// The document's command that deletes the selection.
constexpr UINT ID_DELETE_OBJECTS = 33120;
// 2^30, that is 1,073,741,824. It caps the longest span of a fader drag and also stands in for the
// span when the view has none.
constexpr int64_t kLongestZoom = int64_t{1} << 30;
constexpr int64_t kShortestZoom = 1000;
constexpr int32_t kArrangerDrawMode = 0;
constexpr UINT IDC_ZOOM_MENU_BUTTON = 1015;
constexpr int32_t kPlayMarkedRange = 0x8;
// The video monitor's timer that repaints it after a switch of windows.
constexpr UINT_PTR kMonitorRepaintTimer = 34395;
constexpr UINT IDS_TRANSITION_TIP = 209;
constexpr uint32_t kLayoutFollowsMouse = 0x1;

} // namespace

void SetCrossWindowDrag(bool on) { g_crossWindowDrag = on; }

bool IsCrossWindowDrag() { return g_crossWindowDrag; }

void SetRightClickMenuAllowed(bool allowed) { g_rightClickMenuAllowed = allowed; }

bool IsRightClickMenuAllowed() { return g_rightClickMenuAllowed; }

int GetWheelCounter() { return g_wheelCounter; }

// Walks both project lists and compares the window under the point with each project's frame, view
// and draw-mode windows. The two outputs are written only on a match, so callers set them
// beforehand.
ProjectUnderPoint FindProjectAtScreenPoint(POINT screen, ProjektInfo** project, POINT* client)
{
    HWND under = ::WindowFromPoint(screen);
    if (!under)
        return ProjectUnderPoint::NoWindow;
    ProjectUnderPoint result = ProjectUnderPoint::NoProject;
    const auto visit = [&](ListHeader* list) {
        for (ProjektInfo* candidate : ListWalk<ProjektInfo>(list)) {
            auto* frame = static_cast<CWnd*>(candidate->pi_FrameWindow);
            CTev4View* view = CTev4View::OfProject(candidate);
            bool match = (frame && frame->GetSafeHwnd() == under) || (view && view->GetSafeHwnd() == under);
            // Climbs from the window under the point through its parents, so a control inside a
            // draw-mode window counts as that window. The climb is skipped when the frame or view
            // matched directly or the project has no view.
            for (HWND part = under; view && !match && part; part = ::GetParent(part))
                match = view->HoldsDrawModeWindow(CWnd::FromHandle(part));
            if (!match)
                continue;
            // One of the two is not null here: without a view, the match can only have come from
            // the frame. In that case the point is in the frame's client coordinates.
            CWnd* window = view ? static_cast<CWnd*>(view) : frame;
            POINT point = screen;
            window->ScreenToClient(&point);
            *project = candidate;
            *client = point;
            result = ProjectUnderPoint::Found;
        }
    };
    visit(&SampleBase->sb_PLProjektList);
    // Visited second, so a match in this list replaces one from the list before.
    visit(&SampleBase->sb_ProjektList);
    return result;
}

// ---- the mouse ------------------------------------------------------------------------------------

void CTev4View::OnLButtonDown(UINT flags, CPoint point)
{
    // The timer goes before the tips, so that a tip still waiting for its delay cannot appear in
    // the middle of the press.
    KillTimer(IDT_OBJECT_TIP);
    HideTips();
    m_clickPending = true;
    m_pressOnHandle = false;
    m_movedFar = false;
    m_pressTime = timeGetTime();
    m_pressPoint = point;
    g_crossWindowDrag = false;
    ProjektInfo* project = GetProject();
    // Taken even when the view has no project. OnLButtonUp gives it back without asking for a
    // project first.
    SetCapture();
    GetTitleServices().StopTitlePreview();
    if (!project)
        return;
    SampleInfo* track = nullptr;
    TrackViewRect* view = HitTestObject(project, point.x, point.y, &track);
    // The marker area is only asked about when no track was hit. A press there is then treated as
    // one on the first track view, which is also the fallback for a press on neither.
    const bool inMarkerArea = !view && IsInMarkerArea(project, point.x, point.y, nullptr);
    if (!view && inMarkerArea)
        view = FirstTrackView(project, 0);
    BeginRangeViewCapture(project, view ? view : FirstTrackView(project, 0), inMarkerArea);
    m_leftDown = true;
    // Has to be read before BeginMarkerDrag, which may open a box. GetKeyState tells the button's
    // state as of the message being handled, GetAsyncKeyState further down its state right now;
    // held before and up afterwards means the release went to the box.
    const bool held = ::GetKeyState(VK_LBUTTON) < 0;
    BeginMarkerDrag(project, point.x, point.y, flags, false);
    // An object drag follows the mouse into the views of other arrangements.
    g_crossWindowDrag = GetGrabbedObject() != nullptr;
    if (::HitTestTrackIndex(project, point.x, point.y) < 0)
        m_pressOnHandle = true;
    if (IsStoryboardActive())
        MarkTracksForRedraw(project, -1);
    // A box the press opened (the notice before the first playback) took
    // the capture and the release: the press ends when the box is answered.
    if (held && ::GetCapture() != m_hWnd && ::GetAsyncKeyState(VK_LBUTTON) >= 0)
        OnLButtonUp(flags & ~MK_LBUTTON, point);
}

void CTev4View::OnMouseMove(UINT flags, CPoint point)
{
    SetStatusText("");
    // In a layout that follows the mouse, the movie's window under it comes to the front.
    if (GetMainFrameServices().GetCurrentLayoutOptions() & kLayoutFollowsMouse)
        ActivateProjektWindow(GetProject());
    // Once false, it stays false until the next press: with the limit of 200, a move after 150 ms
    // keeps the click, one after 200 ms ends it. The distance is measured per axis and only while
    // the click is pending, so 30 pixels right and 30 down is still near, 31 right is far. The
    // unsigned subtraction also holds when the millisecond clock wraps to zero.
    if (m_clickPending) {
        m_clickPending = timeGetTime() - m_pressTime < kClickMs;
        m_movedFar = std::abs(point.x - m_pressPoint.x) > kClickDistance ||
                     std::abs(point.y - m_pressPoint.y) > kClickDistance;
    }
    ProjektInfo* project = GetProject();
    if (!project)
        return;
    // The mask covers the left, right and middle button, Shift and Ctrl. With one of them down the
    // storyboard parts do not light up.
    if ((flags & kButtonsAndModifiers) == 0)
        UpdateStoryboardMouseOver(project, point.x, point.y);
    TrackObjectTip(project, flags, point);
    ProjektInfo* target = nullptr;
    CPoint at;
    // Without the left button a move is hovering and concerns this view's own project. With it the
    // move belongs to the drag, whose target may be another project, so the coordinates must be
    // the ones TargetOfMouse returned.
    if (!(flags & MK_LBUTTON))
        UpdateViewButtonsHover(project, point.x, point.y);
    else if (TargetOfMouse(this, point, false, &target, &at) && target)
        TrackMarkerDrag(target, at.x, at.y, flags);
}

// Goes from the point to the track strip, from the x coordinate to a sample position and from
// there to the object. An object without tip text counts as none, so no timer is started for it.
PlayListEntry* CTev4View::TipCandidateAt(ProjektInfo* project, CPoint point)
{
    SampleInfo* track = nullptr;
    TrackViewRect* strip = HitTestObject(project, point.x, point.y, &track);
    if (!strip || !track)
        return nullptr;
    PlayListEntry* object = FindObjectAtPosition(project, GetProjektTrackIndex(project, track),
                                                 ViewXToSample(point.x, *strip, project));
    return ObjectInfoTipText(project, object).empty() ? nullptr : object;
}

// Runs on each mouse move and steps the tip through its states: not started, waiting for the mouse
// to rest, shown. It only sets the timer and the object; ShowObjectInfoTip puts the tip up when
// the timer fires.
void CTev4View::TrackObjectTip(ProjektInfo* project, UINT flags, CPoint point)
{
    auto* tip = static_cast<IZQMenuToolTip*>(project->pi_ToolTip);
    if (!tip)
        return;
    PlayListEntry* candidate = nullptr;
    if (flags & (MK_LBUTTON | MK_RBUTTON)) {
        KillTimer(IDT_OBJECT_TIP);
        HideTips();
    } else {
        candidate = TipCandidateAt(project, point);
    }
    // Windows also sends move messages when the mouse has not moved. Without this test they would
    // restart the delay and the tip might never show.
    const bool moved = point.x != m_tipPoint.x || point.y != m_tipPoint.y;
    if (m_tipState == -1) {
        // Stored one pixel lower, so that the next message counts as a move even at the same
        // place: a first message at (50, 80) stores (50, 81), and a second at (50, 80) then starts
        // the wait.
        m_tipPoint = POINT{point.x, point.y + 1};
        m_tipState = 0;
        return;
    }
    // Each real move begins the wait anew, as SetTimer with an id in use replaces the old timer.
    // The tip thus comes up only after the mouse has rested for the full delay.
    if (m_tipState == 0 && moved) {
        KillTimer(IDT_OBJECT_TIP);
        tip->HideAndSuspend();
        m_tipObject = candidate;
        if (candidate)
            SetTimer(IDT_OBJECT_TIP, kObjectTipDelayMs, nullptr);
    } else if (m_tipState == 1 && moved) {
        // With a tip already up, the next object's tip follows after 100 ms instead of the full
        // delay. Within the same object the tip stays visible and is placed anew once the mouse
        // rests.
        if (candidate != m_tipObject)
            tip->HideAndSuspend();
        if (candidate) {
            m_tipObject = candidate;
            SetTimer(IDT_OBJECT_TIP, 100, nullptr);
        } else {
            // A timer still running from before finds no object in ShowObjectInfoTip and shows
            // nothing.
            m_tipObject = nullptr;
            m_tipState = 0;
        }
    }
    m_tipPoint = point;
}

void CTev4View::ShowObjectInfoTip()
{
    // Windows timers repeat until killed; this one is meant to fire once for each rest of the
    // mouse.
    KillTimer(IDT_OBJECT_TIP);
    ProjektInfo* project = GetProject();
    auto* tip = project ? static_cast<IZQMenuToolTip*>(project->pi_ToolTip) : nullptr;
    if (!tip || !m_tipObject)
        return;
    bool atObject = false;
    // Asked again here, because the text may have changed since the object was picked. The call
    // also tells through atObject whether the tip belongs at the object rather than at the mouse.
    const std::string text = ObjectInfoTipText(project, m_tipObject, &atObject);
    if (text.empty())
        return;
    POINT anchor = m_tipPoint;
    // A file's tip stands at the object's left edge on the bottom of its row.
    SampleInfo* track = nullptr;
    TrackViewRect* strip = atObject ? HitTestObject(project, m_tipPoint.x, m_tipPoint.y, &track) : nullptr;
    if (TrackViewRect rect{};
        strip && track &&
        GetObjectViewRect(&rect, *strip, m_tipObject, track, project, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW, 0))
        anchor = POINT{rect.tv_X, strip->tv_Top + strip->tv_Height};
    // Up to here the anchor is in client coordinates, while the tip and the offsets below work on
    // the screen. An anchor at (500, 300) on the screen becomes (498, 282), and the rectangle
    // passed on runs from there to (598, 382).
    ClientToScreen(&anchor);
    anchor.x -= 2;
    anchor.y -= 18;
    tip->Deactivate();
    tip->ShowToolText(text.c_str(), 0, RECT{anchor.x, anchor.y, anchor.x + 100, anchor.y + 100});
    tip->Activate();
    // Set only after the tip is really up. The early returns above leave the state alone, so
    // TrackObjectTip goes on as before.
    m_tipState = 1;
}

// Reached by the message and also directly from OnLButtonDown, when a box swallowed the real
// release.
void CTev4View::OnLButtonUp(UINT flags, CPoint point)
{
    ::ReleaseCapture();
    GetMainFrameServices().UpdateDiscFillLevel();
    // Giving up the capture makes Windows send WM_CAPTURECHANGED, whose handler ends the range
    // capture too, so EndRangeViewCapture has to bear being called again.
    EndRangeViewCapture();
    m_leftDown = false;
    ProjektInfo* target = nullptr;
    CPoint at;
    // The time since the press goes along with the release. m_pressTime is this view's own, even
    // when the drag ends in another project.
    if (TargetOfMouse(this, point, true, &target, &at) && target)
        EndMarkerDrag(target, at.x, at.y, flags, timeGetTime() - m_pressTime);
}

void CTev4View::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (ProjektInfo* project = GetProject())
        OnRangeViewLButtonDblClk(project, point.x, point.y, flags);
}

// Offers the press in a fixed order: marker area, gadgets, marker drag, then the object menu or
// the range view. The first two end the handling when they take it; handlers called during the
// marker drag do so by clearing the menu flag.
void CTev4View::OnRButtonDown(UINT flags, CPoint point)
{
    // Must be set before the handlers below run, since one of them may clear it; it is read again
    // after the marker drag.
    g_rightClickMenuAllowed = true;
    KillTimer(IDT_OBJECT_TIP);
    HideTips();
    m_clickPending = true;
    m_pressTime = timeGetTime();
    m_pressPoint = point;
    g_crossWindowDrag = false;
    SetCapture();
    EndRangeViewCapture();
    GetTitleServices().StopTitlePreview();
    ProjektInfo* project = GetProject();
    if (!project)
        return;
    ActivateProjektWindow(project);
    // The marker area uses up the press whatever was hit. Without a current marker the type is 0
    // and no menu opens.
    if (HandleMarkerAreaClick(project, point.x, point.y, true)) {
        const MarkerListEntry* marker = project->pi_CurrentCursor;
        const int32_t type = marker ? marker->mle_Type : 0;
        if (type == kStartMarker || type == kPlayMarker) {
            ShowZoomMenu(project, point.x, point.y);
        } else if (type == kCommercialStart || type == kCommercialEnd) {
            CPoint screen = point;
            ClientToScreen(&screen);
            ShowViewContextMenu(IDR_COMMERCIAL_MARKER_MENU, screen.x + 10, screen.y + 10, this);
        }
        return;
    }
    // A right press while the left button is held stops here, so it opens no menu in the middle of
    // a left drag.
    if (HandleGadgetRightClick(project, point.x, point.y) || (flags & MK_LBUTTON))
        return;
    // Press and release run back to back with a held time of 0, so a right click leaves no drag
    // open behind it.
    BeginMarkerDrag(project, point.x, point.y, flags, true);
    EndMarkerDrag(project, point.x, point.y, flags, 0);
    if (!g_rightClickMenuAllowed)
        return;
    const bool storyboard = DrawModeHas(project->pi_DrawMode, VM_STORYBOARD);
    // With a mouse mode set, a PROJEKT_KIND_VIP project gets the object menu, or nothing in a
    // storyboard mode. A mode word of 0 or another kind of project hands the press to the range
    // view.
    if (project->pi_Kind == PROJEKT_KIND_VIP && GetMouseModeWord() != 0) {
        if (!storyboard)
            OnObjectRightClick(this, point.x, point.y, project);
    } else {
        OnRangeViewRButtonDown(project, point.x, point.y, flags);
    }
}

void CTev4View::OnRButtonUp(UINT flags, CPoint point)
{
    ::ReleaseCapture();
    ProjektInfo* target = nullptr;
    CPoint at;
    if (TargetOfMouse(this, point, true, &target, &at) && target)
        OnRangeViewRButtonUp(target, at.x, at.y, flags);
}

void CTev4View::OnRButtonDblClk(UINT flags, CPoint point)
{
    Default();
    // With a mouse mode the presses belong to the objects' menus and drags.
    if (ProjektInfo* project = GetProject(); project && GetMouseModeWord() == 0)
        GetModelServices().OnObjectRightDoubleClick(project, point.x, point.y, flags);
}

void CTev4View::OnMButtonDown(UINT, CPoint)
{
    GetTitleServices().StopTitlePreview();
    if (ProjektInfo* project = GetProject())
        TogglePlayback(project, 0);
}

void CTev4View::OnCaptureChanged(CWnd*)
{
    // A press whose release goes elsewhere no longer scrolls the view.
    EndRangeViewCapture();
    Default();
}

BOOL CTev4View::OnSetCursor(CWnd*, UINT, UINT)
{
    // WM_SETCURSOR carries no position, so the pointer is asked for directly and converted to the
    // client coordinates the hit test expects.
    POINT point{};
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    ProjektInfo* project = GetProject();
    RECT transition{};
    // Fills transition, in client coordinates, only when the point is on a transition button. An
    // empty rectangle therefore means that there is no tip to show.
    const uintptr_t cursor = ViewCursorAt(project, point.x, point.y, m_leftDown, &transition);
    // The transition button names itself in its tip.
    if (auto* tip = project ? static_cast<IZQMenuToolTip*>(project->pi_ToolTip) : nullptr;
        tip && !::IsRectEmpty(&transition)) {
        ClientToScreen(&transition);
        tip->ShowToolText(LoadResString(IDS_TRANSITION_TIP), 0, transition);
    }
    // A cursor of 0 leaves the pointer as it is. The null instance makes LoadCursor look among the
    // system's own cursors.
    if (cursor)
        ::SetCursor(::LoadCursor(nullptr, MAKEINTRESOURCE(cursor)));
    // TRUE ends the cursor handling; otherwise the default processing could put the class cursor
    // back.
    return TRUE;
}

BOOL CTev4View::OnMouseWheel(UINT flags, short delta, CPoint)
{
    // Counts messages, not distance: a delta of 240 adds 1 just like 120.
    g_wheelCounter += delta >= 0 ? 1 : -1;
    ProjektInfo* project = GetProject();
    if (!project || delta == 0)
        return 0;
    // Ctrl turns the wheel into a zoom, forward meaning in. Without it a forward turn scrolls
    // towards the start.
    if (flags & MK_CONTROL) {
        if (delta > 0)
            ZoomInAtCursor(project, true);
        else
            ZoomOutAtCenter(project, true);
    } else if (delta > 0) {
        ScrollViewHalfPageBack(project);
    } else {
        ScrollViewHalfPageForward(project);
    }
    return 0;
}

// ---- the keys and the timers ------------------------------------------------------------------------

BOOL CTev4View::PreTranslateMessage(MSG* msg)
{
    // The TV recorder's bars see the messages first.
    if (TvRecorderServices& recorder = GetTvRecorderServices();
        recorder.GetRecorderWindow() && recorder.ForwardBarKey(msg->message, msg->wParam))
        return TRUE;
    // The fader is a window of its own and its mouse messages never reach the view's handlers, so
    // its press and release are caught here. They are not consumed: the fader still gets them.
    CWnd* fader = GetZoomFader();
    if (fader && msg->hwnd == fader->GetSafeHwnd()) {
        if (msg->message == WM_LBUTTONDOWN)
            BeginZoomFaderDrag();
        else if (msg->message == WM_LBUTTONUP && m_zoomDrag.active) {
            // Cleared before the fader is centred. Centring tells the parent, and OnHScroll
            // ignores the fader once no drag is active; in the other order the spring back would
            // zoom the view.
            m_zoomDrag.active = false;
            CenterZoomFader(0, 2);
        }
    }
    // The window under the mouse (the view or one of its draw-mode windows)
    // tells when the mouse leaves it; the lit slide parts then go dark.
    if (msg->message == WM_MOUSEMOVE) {
        // Asked for again on every move, because Windows drops the request once it has delivered
        // WM_MOUSELEAVE.
        TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, msg->hwnd, kLeaveHoverMs};
        ::TrackMouseEvent(&leave);
    } else if (msg->message == WM_MOUSELEAVE) {
        ClearStoryboardMouseOver(GetProject());
    }
    if (msg->message == WM_FORWARD_TO_MAIN_FRAME) {
        if (CMainFrame* frame = GetMainFrame())
            frame->SendMessage(msg->message, msg->wParam, msg->lParam);
        // Consumed even when there is no main frame to forward it to.
        return TRUE;
    }
    // Keys for the view and its draw-mode windows: the range keys first.
    if (msg->message == WM_KEYDOWN)
        if (ProjektInfo* project = GetProject()) {
            // The low word of lParam is the repeat count, the high word holds the scan code and
            // flags: 0x014B0001 gives a repeat of 1 and flags of 0x14B. A key taken by the first
            // handler is not offered to the second, nor to OnKeyDown.
            const auto vk = static_cast<UINT>(msg->wParam);
            if (GetMusicServices().HandleSmartPreviewRangeKey(vk, project) ||
                HandleArrowKey(vk, static_cast<int32_t>(msg->lParam & 0xFFFF),
                               static_cast<UINT>((msg->lParam >> 16) & 0xFFFF), project))
                return TRUE;
        }
    return CView::PreTranslateMessage(msg);
}

void CTev4View::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    if (ProjektInfo* project = GetProject()) {
        // Sent as a command, so Delete takes the same route as the menu entry. The key still goes
        // on to the transport keys and the default handling below.
        if (vk == VK_DELETE)
            SendMessage(WM_COMMAND, ID_DELETE_OBJECTS);
        // Ctrl with F2 held opens the list of the movie's objects.
        if (vk == VK_CONTROL && (::GetAsyncKeyState(VK_F2) & 0x8000))
            OnObjectsListDialog();
        HandleTransportKeyDown(vk, static_cast<int32_t>(repeat), flags, project);
    }
    Default();
}

void CTev4View::OnKeyUp(UINT vk, UINT repeat, UINT flags)
{
    if (ProjektInfo* project = GetProject())
        HandleTransportKeyUp(vk, static_cast<int32_t>(repeat), flags, project);
    Default();
}

void CTev4View::OnTimer(UINT_PTR id)
{
    ProjektInfo* project = GetProject();
    switch (id) {
    case IDT_OBJECT_TIP: ShowObjectInfoTip(); break;
    case IDT_RESUME_AFTER_ARROW:
        KillTimer(id);
        // The flag may have been cleared while the timer ran; then playback stays as it is. It is
        // reset before the toggle, so one arrow key resumes playback at most once, and it acts on
        // the current project, not the view's.
        if (IsResumeAfterArrowKey()) {
            ClearResumeAfterArrowKey();
            TogglePlayback(GetCurrentProject(), 0);
        }
        break;
    case IDT_SLOW_DRAW:
        // One shot per request. It is set again below only when input interrupted the redraw, so a
        // finished redraw leaves no timer running.
        KillTimer(id);
        if (!GetDocument())
            TracePrintf(
                "%s(%ld) CTev4View::OnTimer( IDT_SLOW_DRAW ):  ERROR no document and hence no project to "
                "draw slowly\n",
                __FILE__, static_cast<long>(__LINE__));
        else if (!project)
            TracePrintf("%s(%ld) CTev4View::OnTimer( IDT_SLOW_DRAW ):  ERROR no project to draw slowly\n", __FILE__,
                        static_cast<long>(__LINE__));
        else if (!RedrawRangeViewsUnlessInterrupted(project))
            SetTimer(IDT_SLOW_DRAW, kSlowDrawDelayMs, nullptr); // after the input, again
        break;
    default: break;
    }
}

void CTev4View::OnSetFocus(CWnd*)
{
    Default();
    ActivateProjectOfView(true);
}

LRESULT CTev4View::OnMouseActivate(WPARAM wParam, LPARAM lParam)
{
    ActivateProjectOfView(false);
    return CView::OnMouseActivate(wParam, lParam);
}

// Called for focus as well as for a mouse click on the view. The two differ only in the info
// texts, which are updated on focus alone.
void CTev4View::ActivateProjectOfView(bool focus)
{
    ProjektInfo* project = GetProject();
    if (!project)
        return;
    if (project->pi_Kind == PROJEKT_KIND_WAVE)
        SampleBase->sb_CurrentWaveProjekt = project;
    if (focus) {
        if (project->pi_FrameWindow)
            GetViewServices().UpdateProjectInfoTexts(project, 0);
        else
            TracePrintf("Kein WindowPlacement\n");
    }
    GetMonitorServices().RefreshVideoMonitorPicture();
    RefreshProjectViews();
    // While something plays or preloads, the playing project is left alone, so a click into
    // another window does not take playback away from it.
    if (!IsPlaying(nullptr, PLAYING_OR_PRELOADING)) {
        SetPlayingProject(project);
        if (project->pi_Kind == PROJEKT_KIND_VIP)
            ActivateProjectForPlayback(project);
    }
}

LRESULT CTev4View::OnHideFloatingTips(WPARAM, LPARAM)
{
    HideTips();
    return 0;
}

// ---- the commands -----------------------------------------------------------------------------------

void CTev4View::OnRangeToProjectEnd()
{
    if (ProjektInfo* project = GetProject())
        MoveCursorRangeForward(project, RangeMove::ToProjectEnd, 0);
}

// Passes the same RangeMove value as OnRangeToProjectEnd; the direction comes from the function
// called.
void CTev4View::OnRangeFromStart()
{
    if (ProjektInfo* project = GetProject())
        MoveCursorRangeBackward(project, RangeMove::ToProjectEnd, 0);
}

void CTev4View::OnPlayMarkedRange()
{
    if (ProjektInfo* project = GetProject())
        PlayMarkedRange(project);
}

// Escape leaves the full-screen monitor first, then stops playback.
void CTev4View::OnEscapeCommand()
{
    MonitorServices& monitor = GetMonitorServices();
    if (monitor.IsMonitorFullScreen()) {
        monitor.SetMonitorFullScreen(false);
        return;
    }
    if (ProjektInfo* project = GetProject(); project && IsPlaying(project, PLAYING_OR_PRELOADING))
        StopPlaybackAndLocate(project, false);
}

void CTev4View::OnTransportPlayFromStart()
{
    // Without its marked-range flag the project plays from the cursor on, not its range.
    if (ProjektInfo* project = GetProject())
        project->pi_PlayMode &= ~kPlayMarkedRange;
    GetTransportServices().TransportPlay(GetProject());
}

void CTev4View::OnTransportPlay() { GetTransportServices().TransportPlay(GetProject()); }

void CTev4View::OnTransportStop() { GetTransportServices().TransportStop(GetProject()); }

void CTev4View::OnCloseAllArrangements() { CloseAllVIPs(); }

void CTev4View::OnCreateNumberedMarkers() { SpreadPositionMarkers(GetProject()); }

void CTev4View::OnRemoveNumberedMarkers() { DeleteNumberedPositionMarkers(GetProject()); }

void CTev4View::OnRestoreSavedRange()
{
    ProjektInfo* project = GetProject();
    if (RestoreSavedCursorRange(project))
        GetViewServices().RedrawAllMarkers(project);
}

void CTev4View::OnSystemSettingsFirstPage()
{
    (void)GetSettingsDialogServices().ShowSystemPropertyDialog(GetProject(), 0);
}

// The application keeps the object list behind this command.
void CTev4View::OnObjectsListDialog()
{
    // Handed straight to the application's command handlers, past the usual route through view,
    // document and frame.
    if (CWinApp* app = AfxGetApp())
        app->OnCmdMsg(33073, CN_COMMAND, nullptr, nullptr);
}

void CTev4View::OnToggleMonitorFullScreen()
{
    MonitorServices& monitor = GetMonitorServices();
    monitor.SetMonitorFullScreen(!monitor.IsMonitorFullScreen());
}

// ---- activation ------------------------------------------------------------------------------------

LRESULT CTev4View::OnMdiActivate(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    TracePrintf("MDIActivate\n");
    return result;
}

LRESULT CTev4View::OnActivateMessage(WPARAM wParam, LPARAM)
{
    // The low word is 0 for deactivation, 1 for activation by other means and 2 for a mouse click;
    // both kinds of activation pass.
    if (LOWORD(wParam) != WA_INACTIVE)
        if (HWND monitor = GetMonitorServices().GetVideoMonitorWindow(GetProject())) {
            ::KillTimer(monitor, kMonitorRepaintTimer);
            ::InvalidateRect(monitor, nullptr, FALSE);
        }
    const LRESULT result = Default();
    TracePrintf("Activate\n");
    return result;
}

LRESULT CTev4View::OnChildActivate(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    TracePrintf("ChildAktivate\n");
    return result;
}

LRESULT CTev4View::OnQueryDragIcon(WPARAM, LPARAM)
{
    TracePrintf("QueryDragIcon\n");
    return Default();
}

LRESULT CTev4View::OnDisplayChangeNoTopmost(WPARAM, LPARAM)
{
    UpdateToolWindows();
    return 0;
}

// ---- the zoom fader -----------------------------------------------------------------------------------

CWnd* CTev4View::GetZoomFader()
{
    // Looked up on each call rather than kept: the draw-mode windows are shared, and the arranger
    // window may belong to another view by now.
    CWnd* arranger = GetModeWindowCWnd(kArrangerDrawMode);
    return arranger ? arranger->GetDlgItem(static_cast<int>(IDC_ZOOM_FADER)) : nullptr;
}

// Fixes the limits from the span shown at the press: 16 times as long and a sixteenth as short. A
// span of 160,000 gives 2,560,000 and 10,000 around a centre of 160,000; a span of 8,000 would
// give 500, which is raised to 1,000. Without a span the longest and the centre are 2^30 and the
// shortest is 33,554,432. Staying fixed, they keep the zoom from feeding back into its own limits.
void CTev4View::BeginZoomFaderDrag()
{
    ProjektInfo* project = GetProject();
    TrackViewRect* first = project ? FirstTrackView(project, project->pi_ActiveView) : nullptr;
    // Widened before subtracting, so the difference cannot overflow 32 bits.
    const int64_t span = first ? int64_t{first->tv_LastPos} - first->tv_FirstPos : 0;
    int64_t longest = std::min(span * 16, kLongestZoom);
    if (longest <= 0)
        longest = kLongestZoom;
    int64_t shortest = longest == kLongestZoom ? static_cast<int64_t>(static_cast<double>(longest) * 0.03125)
                                               : std::max<int64_t>(static_cast<int64_t>(span * 0.0625), kShortestZoom);
    if (shortest <= 0)
        shortest = kShortestZoom;
    m_zoomDrag = {true, longest, shortest, span > 0 ? span : kLongestZoom};
}

LRESULT CTev4View::OnHScroll(WPARAM wParam, LPARAM lParam)
{
    auto* bar = CWnd::FromHandle(reinterpret_cast<HWND>(lParam));
    ProjektInfo* project = GetCurrentProject();
    // Scroll messages count only between the press and the release that PreTranslateMessage sees.
    // This also filters out the message that centring the fader may send.
    if (!m_zoomDrag.active || !bar || bar->GetDlgCtrlID() != static_cast<int>(IDC_ZOOM_FADER) || !project)
        return 0;
    if (DrawModeHas(project->pi_DrawMode, VM_WND_MLSTORYBOARD)) {
        TracePrintf("ML Storyboard\n");
        return 0;
    }
    if (DrawModeHas(project->pi_DrawMode, VM_WND_STORYBOARD)) {
        TracePrintf("SL Storyboard\n");
        return 0;
    }
    // Without a usable span the centre would coincide with the longest span and leave no room to
    // zoom out. It drops to 2^26, or 67,108,864, and is stored, so this happens once per drag.
    if (m_zoomDrag.longest == kLongestZoom && m_zoomDrag.centre == kLongestZoom)
        m_zoomDrag.centre = static_cast<int64_t>(static_cast<double>(m_zoomDrag.longest) * 0.0625);
    auto* fader = dynamic_cast<CZQ_Fader*>(bar);
    // The cast to 16 bits keeps the sign: 0xFFFF becomes -1, not 65535.
    const int32_t position = static_cast<int16_t>(HIWORD(wParam));
    const int32_t range = fader ? static_cast<int32_t>(fader->GetMaxValue() - fader->GetMinValue()) : 0;
    OnZoomSlider(project, position, range, m_zoomDrag.longest, m_zoomDrag.shortest, m_zoomDrag.centre);
    // Moved without telling the parent, since this already is the answer to such a message.
    if (fader)
        fader->SetPosInternal(position, FALSE, TRUE);
    return 0;
}

void CTev4View::CenterZoomFader(WPARAM, LPARAM notify)
{
    // Half the length of the range: 0 to 200 gives 100. Nothing happens while the view has no
    // arranger window or its child is not a CZQ_Fader.
    if (auto* fader = dynamic_cast<CZQ_Fader*>(GetZoomFader()))
        fader->SetPosInternal((fader->GetMaxValue() - fader->GetMinValue()) / 2, notify == 2, TRUE);
}

LRESULT CTev4View::OnCenterZoomFader(WPARAM wParam, LPARAM lParam)
{
    CenterZoomFader(wParam, lParam);
    return 0;
}

void CTev4View::OnZoomMenuButton()
{
    JX_Menu menu;
    if (!LoadMenuWithSkin(menu, IDR_ZOOM_BUTTON_MENU, JXM_DEFAULT_STYLE))
        return;
    ProjektInfo* project = GetProject();
    CWnd* window = project ? GetModeWindowCWnd(project->pi_DrawMode) : nullptr;
    CWnd* button = window ? window->GetDlgItem(static_cast<int>(IDC_ZOOM_MENU_BUTTON)) : nullptr;
    RECT at{};
    if (button)
        button->GetWindowRect(&at);
    else
        GetWindowRect(&at);
    // The menu's commands go to the main frame; a view on its own takes them itself.
    CWnd* owner = GetMainFrame() ? static_cast<CWnd*>(GetMainFrame()) : this;
    // The button shows itself pressed while its menu is open.
    if (button)
        RedrawButtonControl(button, true);
    // The menu's top right corner is set on the button's, or on the view's when there is no
    // button. The call comes back when the menu closes, so the button is drawn released only
    // afterwards.
    CZQMenu_TrackPopup(&menu, TPM_RIGHTALIGN | TPM_RIGHTBUTTON, at.right, at.top, owner, nullptr);
    if (button)
        RedrawButtonControl(button, false);
}

void RefreshProjectViewsAfterChange(ProjektInfo* project)
{
    if (!project)
        return;
    if (CTev4View* view = CTev4View::OfProject(project))
        view->RefreshProjectViews();
    // The project's own view is refreshed in any case; texts and play position are shared displays
    // and follow the current project alone.
    if (project == GetCurrentProject()) {
        GetViewServices().UpdateProjectInfoTexts(project, 0);
        TvRecorderServices& recorder = GetTvRecorderServices();
        // In recorder mode the position goes out only during a time-shift recording. A visible
        // time code window or running playback holds it back as well.
        const bool recorderAllows = !recorder.IsRecorderMode() || recorder.IsRecordingTimeShift();
        if (recorderAllows && !GetTitleServices().IsTimeCodeWindowVisible() &&
            !IsPlaying(nullptr, PLAYING_OR_PRELOADING))
            GetTransportServices().BroadcastPlayPosition(project, -1, true);
    }
    if (IZqVideoMode* mode = GetMonitorServices().GetActiveVideoMode()) {
        mode->Invalidate(2);
        // The mode is handed out with a reference that has to be given back here, or the object
        // would never be freed.
        mode->Release();
    }
}

// Unlike FindProjectAtScreenPoint it searches one list only and stops at the first match. It
// returns the window directly under the point, which may be a control inside a draw-mode window.
CWnd* FindProjectWindowAtPoint(POINT screen)
{
    HWND under = ::WindowFromPoint(screen);
    if (!under)
        return nullptr;
    // FromHandle may give a temporary object that MFC deletes when idle, so callers should use the
    // result at once and not store it.
    CWnd* window = CWnd::FromHandle(under);
    for (ProjektInfo* project : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList)) {
        auto* frame = static_cast<CWnd*>(project->pi_FrameWindow);
        CTev4View* view = CTev4View::OfProject(project);
        if ((frame && frame->GetSafeHwnd() == under) || (view && view->GetSafeHwnd() == under))
            return window;
        // A child of one of the view's draw-mode windows counts as that window.
        for (HWND part = under; view && part; part = ::GetParent(part))
            if (view->HoldsDrawModeWindow(CWnd::FromHandle(part)))
                return window;
    }
    return nullptr;
}
