// The view's mouse, keys, cursor, timers and commands.
#include "views/windows/Tev4View.h"

#include "views/windows/ObjectInfoTip.h"
#include "views/windows/ViewContextMenus.h"

#include "views/ProjectViewServices.h"
#include "views/RangeMouse.h"
#include "views/TrackViewGeometry.h"
#include "views/ScrollGadgets.h"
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
#include "gui/core/Timers.h"
#include "listeners/MonitorServices.h"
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

#include <cstdlib>

namespace {

constexpr uint32_t kStartMarker = 1;
constexpr uint32_t kPlayMarker = 2;
constexpr uint32_t kCommercialStart = 9;
constexpr uint32_t kCommercialEnd = 10;

void HideTips()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->HideFloatingTips();
}

} // namespace

// ---- the mouse ------------------------------------------------------------------------------------

void CTev4View::OnLButtonDown(UINT flags, CPoint point)
{
    KillTimer(IDT_OBJECT_TIP);
    HideTips();
    m_clickPending = true;
    m_pressOnHandle = false;
    m_movedFar = false;
    m_pressTime = timeGetTime();
    m_pressPoint = point;
    ProjektInfo* project = GetProject();
    SetCapture();
    if (!project)
        return;
    SampleInfo* track = nullptr;
    TrackViewRect* view = HitTestObject(project, point.x, point.y, &track);
    const bool inMarkerArea = !view && IsInMarkerArea(project, point.x, point.y, nullptr);
    if (!view && inMarkerArea)
        view = FirstTrackView(project, 0);
    BeginRangeViewCapture(project, view ? view : FirstTrackView(project, 0), inMarkerArea);
    m_leftDown = true;
    BeginMarkerDrag(project, point.x, point.y, flags, false);
    if (HitTestTrackIndex(project, point.x, point.y) < 0)
        m_pressOnHandle = true;
}

void CTev4View::OnMouseMove(UINT flags, CPoint point)
{
    SetStatusText("");
    if (m_clickPending) {
        m_clickPending = timeGetTime() - m_pressTime < kClickMs;
        m_movedFar = std::abs(point.x - m_pressPoint.x) > kClickDistance ||
                     std::abs(point.y - m_pressPoint.y) > kClickDistance;
    }
    ProjektInfo* project = GetProject();
    if (!project)
        return;
    TrackObjectTip(project, flags, point);
    if (flags & MK_LBUTTON)
        TrackMarkerDrag(project, point.x, point.y, flags);
}

PlayListEntry* CTev4View::TipCandidateAt(ProjektInfo* project, CPoint point)
{
    SampleInfo* track = nullptr;
    TrackViewRect* strip = HitTestObject(project, point.x, point.y, &track);
    if (!strip || !track)
        return nullptr;
    PlayListEntry* object = FindObjectAtPosition(project, GetProjektTrackIndex(project, track),
                                                 ViewXToSample(point.x, *strip, project));
    return MediaTipText(project, object).empty() ? nullptr : object;
}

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
    const bool moved = point.x != m_tipPoint.x || point.y != m_tipPoint.y;
    if (m_tipState == -1) {
        m_tipPoint = POINT{point.x, point.y + 1};
        m_tipState = 0;
        return;
    }
    if (m_tipState == 0 && moved) {
        KillTimer(IDT_OBJECT_TIP);
        tip->HideAndSuspend();
        m_tipObject = candidate;
        if (candidate)
            SetTimer(IDT_OBJECT_TIP, kObjectTipDelayMs, nullptr);
    } else if (m_tipState == 1 && moved) {
        if (candidate != m_tipObject)
            tip->HideAndSuspend();
        if (candidate) {
            m_tipObject = candidate;
            SetTimer(IDT_OBJECT_TIP, 100, nullptr);
        } else {
            m_tipObject = nullptr;
            m_tipState = 0;
        }
    }
    m_tipPoint = point;
}

void CTev4View::ShowObjectInfoTip()
{
    KillTimer(IDT_OBJECT_TIP);
    ProjektInfo* project = GetProject();
    auto* tip = project ? static_cast<IZQMenuToolTip*>(project->pi_ToolTip) : nullptr;
    if (!tip || !m_tipObject)
        return;
    const std::string text = MediaTipText(project, m_tipObject);
    if (text.empty())
        return;
    POINT anchor = m_tipPoint;
    ClientToScreen(&anchor);
    anchor.x -= 2;
    anchor.y -= 18;
    tip->Deactivate();
    tip->ShowToolText(text.c_str(), 0, RECT{anchor.x, anchor.y, anchor.x + 100, anchor.y + 100});
    tip->Activate();
    m_tipState = 1;
}

void CTev4View::OnLButtonUp(UINT flags, CPoint point)
{
    ::ReleaseCapture();
    EndRangeViewCapture();
    m_leftDown = false;
    if (ProjektInfo* project = GetProject())
        EndMarkerDrag(project, point.x, point.y, flags, timeGetTime() - m_pressTime);
}

void CTev4View::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (ProjektInfo* project = GetProject())
        OnRangeViewLButtonDblClk(project, point.x, point.y, flags);
}

void CTev4View::OnRButtonDown(UINT flags, CPoint point)
{
    KillTimer(IDT_OBJECT_TIP);
    HideTips();
    m_clickPending = true;
    m_pressTime = timeGetTime();
    m_pressPoint = point;
    ProjektInfo* project = GetProject();
    if (!project)
        return;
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
    if (HandleGadgetRightClick(project, point.x, point.y) || (flags & MK_LBUTTON))
        return;
    BeginMarkerDrag(project, point.x, point.y, flags, true);
    EndMarkerDrag(project, point.x, point.y, flags, 0);
    const bool storyboard = DrawModeHas(project->pi_DrawMode, VM_STORYBOARD);
    if (project->pi_Kind == PROJEKT_KIND_VIP && GetMouseModeWord() != 0) {
        if (!storyboard)
            OnObjectRightClick(this, point.x, point.y, project);
    } else {
        OnRangeViewRButtonDown(project, point.x, point.y, flags);
    }
}

void CTev4View::OnRButtonUp(UINT, CPoint) { ::ReleaseCapture(); }

void CTev4View::OnMButtonDown(UINT, CPoint)
{
    if (ProjektInfo* project = GetProject())
        TogglePlayback(project, 0);
}

void CTev4View::OnCaptureChanged(CWnd*) { Default(); }

BOOL CTev4View::OnSetCursor(CWnd*, UINT, UINT)
{
    POINT point{};
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    const uintptr_t cursor = ViewCursorAt(GetProject(), point.x, point.y, m_leftDown);
    if (cursor)
        ::SetCursor(::LoadCursor(nullptr, MAKEINTRESOURCE(cursor)));
    return TRUE;
}

BOOL CTev4View::OnMouseWheel(UINT flags, short delta, CPoint)
{
    ProjektInfo* project = GetProject();
    if (!project || delta == 0)
        return 0;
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
    if (msg->message == WM_KEYDOWN)
        if (ProjektInfo* project = GetProject();
            project && HandleArrowKey(static_cast<UINT>(msg->wParam), static_cast<int32_t>(msg->lParam & 0xFFFF),
                                      static_cast<UINT>((msg->lParam >> 16) & 0xFFFF), project))
            return TRUE;
    return CView::PreTranslateMessage(msg);
}

void CTev4View::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    // Delete reaches the document through its accelerator.
    if (ProjektInfo* project = GetProject())
        HandleTransportKeyDown(vk, static_cast<int32_t>(repeat), flags, project);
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
        if (IsResumeAfterArrowKey()) {
            ClearResumeAfterArrowKey();
            TogglePlayback(GetCurrentProject(), 0);
        }
        break;
    case IDT_SLOW_DRAW:
        KillTimer(id);
        if (!GetDocument())
            TracePrintf(
                "%s(%ld) CTev4View::OnTimer( IDT_SLOW_DRAW ):  ERROR no document and hence no project to "
                "draw slowly\n",
                __FILE__, static_cast<long>(__LINE__));
        else if (!project)
            TracePrintf("%s(%ld) CTev4View::OnTimer( IDT_SLOW_DRAW ):  ERROR no project to draw slowly\n", __FILE__,
                        static_cast<long>(__LINE__));
        else
            GetViewServices().RedrawArrangement(project, 1);
        break;
    default: break;
    }
}

void CTev4View::OnSetFocus(CWnd*)
{
    Default();
    ActivateProjectOfView(true);
}

LRESULT CTev4View::OnMouseActivate(WPARAM, LPARAM)
{
    ActivateProjectOfView(false);
    return Default();
}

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
    RefreshProjectViews();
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
    // Projects keep no playback flags of their own here: it plays as 34526.
    GetTransportServices().TransportPlay(GetProject());
}

void CTev4View::OnTransportPlay() { GetTransportServices().TransportPlay(GetProject()); }

void CTev4View::OnTransportStop() { GetTransportServices().TransportStop(GetProject()); }

void CTev4View::OnCloseAllArrangements() { CloseAllVIPs(); }

void CTev4View::OnZoomMenuButton()
{
    JX_Menu menu;
    if (!LoadMenuWithSkin(menu, IDR_ZOOM_BUTTON_MENU, JXM_DEFAULT_STYLE))
        return;
    CWnd* button = GetMainFrameDescendantWindow(1015);
    RECT at{};
    if (button)
        button->GetWindowRect(&at);
    else
        GetWindowRect(&at);
    CZQMenu_TrackPopup(&menu, TPM_RIGHTALIGN | TPM_RIGHTBUTTON, at.right, at.top, GetMainFrame(), nullptr);
}

void RefreshProjectViewsAfterChange(ProjektInfo* project)
{
    if (!project)
        return;
    if (CTev4View* view = CTev4View::OfProject(project))
        view->RefreshProjectViews();
    if (project == GetCurrentProject()) {
        GetViewServices().UpdateProjectInfoTexts(project, 0);
        TvRecorderServices& recorder = GetTvRecorderServices();
        const bool recorderAllows = !recorder.IsRecorderMode() || recorder.IsRecordingTimeShift();
        if (recorderAllows && !GetTitleServices().IsTimeCodeWindowVisible() &&
            !IsPlaying(nullptr, PLAYING_OR_PRELOADING))
            GetTransportServices().BroadcastPlayPosition(project, -1, true);
    }
    if (IZqVideoMode* mode = GetMonitorServices().GetActiveVideoMode()) {
        mode->Invalidate(2);
        mode->Release();
    }
}

CWnd* FindProjectWindowAtPoint(POINT screen)
{
    HWND under = ::WindowFromPoint(screen);
    if (!under)
        return nullptr;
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
