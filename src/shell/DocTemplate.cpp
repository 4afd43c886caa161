#include "shell/DocTemplate.h"

#include "shell/ArrangementCommands.h"
#include "shell/CommonSkin.h"
#include "shell/DocumentHostServices.h"
#include "shell/NewProjectDocument.h"
#include "shell/Tev4Doc.h"

#include "core/Logger.h"
#include "diagnostics/PerformanceDialog.h"
#include "editing/AddFile.h"
#include "editing/ExplorerFiles.h"
#include "editing/WaveProjektObjects.h"
#include "import/FileKinds.h"
#include "model/Undo.h"
#include "platform/user/DropFiles.h"
#include "diagnostics/VIPObjectsListDialog.h"
#include "diagnostics/VideoAllocatorDebugDialog.h"
#include "gui/controls/Menu.h"
#include "listeners/DesignSkinKeys.h"
#include "listeners/ProgramNotify.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"
#include "platform/user/Mdi.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "listeners/MixerServices.h"
#include "listeners/ModelServices.h"

namespace {

// The project frame's caption and border in the design's colours, where the
// skin gives all of them; else the window layer's own.
void ApplyChildFrameDesignColors(HWND frame)
{
    FrameColors colors;
    const std::pair<const char*, COLORREF FrameColors::*> keys[] = {
        {"CHILD_CAPTION_ACTIVE", &FrameColors::activeCaption},
        {"CHILD_CAPTION_INACTIVE", &FrameColors::inactiveCaption},
        {"CHILD_CAPTION_TEXT", &FrameColors::activeText},
        {"CHILD_CAPTION_TEXT_INACTIVE", &FrameColors::inactiveText},
        {"CHILD_FRAME_BORDER", &FrameColors::border},
    };
    for (const auto& [key, field] : keys)
        if (!ReadDesignSkinColor("MAINFRAME", key, &(colors.*field)))
            return;
    SetWindowFrameColors(frame, &colors);
}

} // namespace

IMPLEMENT_DYNAMIC(CTevMultiDocTemplate, CMultiDocTemplate)
IMPLEMENT_DYNCREATE(CTevMDIChildWnd, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CTevMDIChildWnd, CMDIChildWnd)
    ON_WM_CREATE()
    ON_WM_NCPAINT()
    ON_MESSAGE(WM_NCACTIVATE, OnFramePaintedByDefault)
    ON_MESSAGE(WM_SETTEXT, OnFramePaintedByDefault)
    ON_WM_NCMOUSEMOVE()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONUP()
    ON_WM_NCLBUTTONDBLCLK()
    ON_MESSAGE(WM_GETTEXT, OnGetText)
    ON_MESSAGE(WM_NCMOUSELEAVE, OnNcMouseLeave)
    ON_WM_LBUTTONUP()
    ON_WM_MEASUREITEM()
    ON_WM_GETMINMAXINFO()
    ON_WM_TIMER()
    ON_COMMAND(33303, OnTogglePerformanceMonitor)
    ON_COMMAND(33500, OnShowObjectsList)
    ON_COMMAND(35304, OnShowVideoAllocatorDebug)
END_MESSAGE_MAP()

void CTevMDIChildWnd::OnGetMinMaxInfo(MINMAXINFO* info)
{
    Default();
    info->ptMinTrackSize = {kMinimumWidth, kMinimumHeight};
    // A frame that draws its own caption buttons keeps its caption in the
    // client when maximised: the program's window has no menu bar to carry
    // the buttons in its place.
    RECT client{};
    if (m_look && ::GetClientRect(::GetParent(m_hWnd), &client)) {
        info->ptMaxPosition = {0, 0};
        info->ptMaxSize = {client.right, client.bottom};
    }
}

BOOL CTevMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // The view keeps its own windows out of its painting: a frame painting
    // over its whole client (maximised or restored at the same size) would
    // leave them covered until they next change.
    cs.style |= WS_CLIPCHILDREN;
    return CMDIChildWnd::PreCreateWindow(cs);
}

namespace {

// Frame kind of a new project's parameters that takes the second resource.
constexpr int32_t kSecondResourceKind = 2;

ProjektInfo* ProjectOf(CDocument* document)
{
    auto* projectDocument = document && document->IsKindOf(RUNTIME_CLASS(CTev4Doc)) ? static_cast<CTev4Doc*>(document)
                                                                                    : nullptr;
    return projectDocument ? projectDocument->GetProject() : nullptr;
}

} // namespace

CFrameWnd* CTevMultiDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other)
{
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = object && object->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(object) : nullptr;
    if (!frame) {
        delete object;
        return nullptr;
    }
    // Parameters of a new project (not a loaded one) decide how it shows.
    const PendingNewDocument& pending = GetPendingNewDocument();
    const bool fromParameters = pending.parametersPending && !pending.project;
    DWORD style = 0;
    UINT resource = m_nIDResource;
    if (fromParameters && GlobalNewProjekt.npp_Option == 0)
        style = WS_MINIMIZE;
    if (fromParameters && GlobalNewProjekt.npp_Kind == kSecondResourceKind)
        resource = IDR_PROJECT_FRAME_KIND2;
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = document;
    context.m_pNewDocTemplate = this;
    context.m_pCurrentFrame = other;
    if (!frame->LoadFrame(resource, style | WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        delete frame;
        return nullptr;
    }
    // The platform's frames take no WS_MINIMIZE at creation.
    if (style & WS_MINIMIZE)
        frame->ShowWindow(SW_MINIMIZE);
    if (document && document->IsKindOf(RUNTIME_CLASS(CTev4Doc)))
        static_cast<CTev4Doc*>(document)->SetFrameToAttach(frame);
    GetMainFrameServices().RegisterArrangerFrame(frame);
    return frame;
}

void CTevMultiDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible)
{
    CMultiDocTemplate::InitialUpdateFrame(frame, document, makeVisible);
    // The frame became active before its document had a project; the
    // project is handed on now.
    auto* main = static_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (frame->IsKindOf(RUNTIME_CLASS(CTevMDIChildWnd)) && main && main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) &&
        main->MDIGetActive() == frame)
        static_cast<CTevMDIChildWnd*>(frame)->OnMDIActivate(TRUE, frame, nullptr);
}

void CTevMultiDocTemplate::SetDefaultTitle(CDocument* document)
{
    if (!ProjectOf(document))
        CMultiDocTemplate::SetDefaultTitle(document);
}

void CTevMDIChildWnd::OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated)
{
    CMDIChildWnd::OnMDIActivate(activate, activated, deactivated);
    ProjektInfo* project = ProjectOf(GetActiveDocument());
    CView* view = GetActiveView();
    if (project && view)
        GetViewServices().SetViewActive(project, activate != FALSE);
    GetAudioEngineServices().StopPlaying();
    if (activate && project) {
        GetMixerServices().SetMixerProject(project);
        GetAudioEngineServices().SetPlayingProject(project);
        GetModelServices().ReleaseOtherProjectsObjectData(project);
        UpdateProjektTitle(project);
        NotifyProjectEvent(project, nullptr, ProjectEvent::VideoFormatChanged, 0);
        GetViewServices().UpdateProjectModeFlag(project);
        // The monitor shows the frame of the project now in front.
        GetTransportServices().BroadcastPlayPosition(project, -1, true);
        if (view)
            GetViewServices().UpdateToolWindows(project);
    }
    GetMainFrameServices().UpdateSceneCountDisplay(project);
    NotifyProjectEvent(project, nullptr, ProjectEvent::WindowActivated, 0);
}

void CTevMDIChildWnd::OnTimer(UINT_PTR id)
{
    if (id != kWindTimer)
        return;
    KillTimer(id);
    WindTimerElapsed();
}

void CTevMDIChildWnd::OnTogglePerformanceMonitor() { TogglePerformanceDialog(nullptr); }

void CTevMDIChildWnd::OnShowObjectsList() { ShowVIPObjectsListDialog(ProjectOf(GetActiveDocument())); }

void CTevMDIChildWnd::OnShowVideoAllocatorDebug() { ShowVideoAllocatorDebugDialog(); }

// ---- the caption buttons -----------------------------------------------------------------------

int CTevMDIChildWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CMDIChildWnd::OnCreate(cs) == -1)
        return -1;
    if ((GetStyle() & WS_CAPTION) == WS_CAPTION)
        m_look = GetCaptionButtonLook();
    ApplyChildFrameDesignColors(m_hWnd);
    return 0;
}

bool CTevMDIChildWnd::IsCaptionButtonLit(CaptionButton button) const
{
    return button != CaptionButton::None && (m_hover == button || m_pressed == button);
}

CaptionButton CTevMDIChildWnd::ButtonAtScreen(POINT point, bool* inBand) const
{
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const POINT inWindow{point.x - window.left, point.y - window.top};
    const int width = window.right - window.left;
    const RECT band = CaptionButtonBand(*m_look, width);
    *inBand = ::PtInRect(&band, inWindow) != FALSE;
    return CaptionButtonAt(*m_look, inWindow, width);
}

void CTevMDIChildWnd::DrawCaptionButton(CaptionButton button, bool highlighted)
{
    CaptionPicture picture = kCaptionClose;
    if (button == CaptionButton::Maximize)
        picture = ::IsZoomed(m_hWnd) ? kCaptionRestore : kCaptionMaximize;
    else if (button == CaptionButton::Minimize)
        picture = ::IsIconic(m_hWnd) ? kCaptionRestore : kCaptionMinimize;
    HBITMAP bitmap = highlighted ? m_look->highlighted[picture] : m_look->normal[picture];
    if (!bitmap)
        return;
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const RECT place = CaptionButtonPlace(*m_look, button, window.right - window.left);
    HDC dc = ::GetWindowDC(m_hWnd);
    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(source, bitmap);
    ::BitBlt(dc, place.left, place.top, place.right - place.left, place.bottom - place.top, source, 0, 0, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
    ::ReleaseDC(m_hWnd, dc);
}

void CTevMDIChildWnd::DrawCaptionButtons()
{
    if (!m_look)
        return;
    for (CaptionButton button : {CaptionButton::Close, CaptionButton::Maximize, CaptionButton::Minimize})
        DrawCaptionButton(button, IsCaptionButtonLit(button));
}

void CTevMDIChildWnd::OnNcPaint()
{
    Default();
    DrawCaptionButtons();
}

LRESULT CTevMDIChildWnd::OnFramePaintedByDefault(WPARAM, LPARAM)
{
    // The platform paints the frame afresh, over the buttons, when the
    // frame's activation or its title changes (a movie saved under a new name).
    const LRESULT result = Default();
    DrawCaptionButtons();
    return result;
}

void CTevMDIChildWnd::OnNcMouseMove(UINT hit, CPoint point)
{

    if (!m_look || m_captured) {
        CMDIChildWnd::OnNcMouseMove(hit, point);
        return;
    }
    bool inBand = false;
    const CaptionButton at = ButtonAtScreen(point, &inBand);
    if ((inBand || m_hover == CaptionButton::None) && at != CaptionButton::None && at != m_hover) {
        m_hover = at;
        DrawCaptionButtons();
        // Told when the pointer leaves the frame, so the light goes out.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_NONCLIENT, m_hWnd, 0};
        ::TrackMouseEvent(&track);
        return;
    }
    if (!inBand && m_hover != CaptionButton::None) {
        m_hover = CaptionButton::None;
        DrawCaptionButtons();
        return;
    }
    CMDIChildWnd::OnNcMouseMove(hit, point);
}

LRESULT CTevMDIChildWnd::OnNcMouseLeave(WPARAM, LPARAM)
{
    if (m_hover != CaptionButton::None && !m_captured) {
        m_hover = CaptionButton::None;
        DrawCaptionButtons();
    }
    return 0;
}

void CTevMDIChildWnd::OnNcLButtonDown(UINT hit, CPoint point)
{
    bool inBand = false;
    const CaptionButton at = m_look ? ButtonAtScreen(point, &inBand) : CaptionButton::None;
    if (at == CaptionButton::None) {
        CMDIChildWnd::OnNcLButtonDown(hit, point);
        return;
    }
    // The button holds the mouse until it is released.
    SetCapture();
    m_captured = true;
    m_pressed = at;
    DrawCaptionButtons();
}

void CTevMDIChildWnd::OnNcLButtonDblClk(UINT hit, CPoint)
{
    if (hit != HTCAPTION)
        return;
    ShowWindow(IsIconic() ? SW_RESTORE : SW_SHOWMAXIMIZED);
}

LRESULT CTevMDIChildWnd::OnGetText(WPARAM size, LPARAM buffer)
{
    if (CDocument* document = GetActiveDocument()) {
        const CString title = document->GetTitle();
        // Storing the text paints the caption plainly over the buttons, so
        // only a changed title is stored, and the buttons are drawn again.
        char current[MAX_PATH] = {};
        ::DefWindowProc(m_hWnd, WM_GETTEXT, sizeof current, reinterpret_cast<LPARAM>(current));
        if (title.Compare(current) != 0) {
            ::DefWindowProc(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(title)));
            DrawCaptionButtons();
            // The main window's list of movie windows shows the new title.
            ::SendMessage(::GetParent(m_hWnd), WM_MDIREFRESHMENU, 0, 0);
        }
    }
    return ::DefWindowProc(m_hWnd, WM_GETTEXT, size, buffer);
}

void CTevMDIChildWnd::OnLButtonUp(UINT flags, CPoint point)
{
    CMDIChildWnd::OnLButtonUp(flags, point);
    if (m_captured)
        ReleasePressedButton();
}

void CTevMDIChildWnd::OnNcLButtonUp(UINT hit, CPoint point)
{
    // A quick click's release was on its way before the press took the
    // mouse, so it comes as a release on the caption.
    if (m_captured)
        ReleasePressedButton();
    else
        CMDIChildWnd::OnNcLButtonUp(hit, point);
}

void CTevMDIChildWnd::ReleasePressedButton()
{
    m_captured = false;
    ::ReleaseCapture();
    const CaptionButton pressed = m_pressed;
    // The frame may move from under the pointer; its next move lights a
    // button again.
    m_pressed = m_hover = CaptionButton::None;
    DrawCaptionButton(pressed, false);
    switch (pressed) {
    case CaptionButton::Close:
        SendMessage(WM_CLOSE); // the frame may be gone now
        return;
    case CaptionButton::Maximize:
        if (::IsZoomed(m_hWnd))
            MDIRestore();
        else
            MDIMaximize();
        break;
    case CaptionButton::Minimize:
        if (::IsIconic(m_hWnd))
            MDIRestore();
        else
            ShowWindow(SW_MINIMIZE);
        break;
    case CaptionButton::None: break;
    }
}

void CTevMDIChildWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item)
{
    if (item && item->CtlType == ODT_MENU) {
        // The menu being tracked, else the menu bar of the program's window.
        CMenu* holder = FindMenuOfItem(::GetTrackedPopupMenu(), item->itemID);
        if (!holder)
            holder = FindMenuOfItem(::GetMenu(::GetAncestor(m_hWnd, GA_ROOT)), item->itemID);
        auto* menu = dynamic_cast<CZQ_Menu*>(holder);
        if (menu) {
            menu->MeasureItem(item);
            return;
        }
    }
    CMDIChildWnd::OnMeasureItem(id, item);
}
