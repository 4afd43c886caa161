#include "shell/DocTemplate.h"

#include "shell/DocumentHostServices.h"
#include "shell/NewProjectDocument.h"
#include "shell/Tev4Doc.h"

#include "listeners/ProgramNotify.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/WinApp.h"

IMPLEMENT_DYNAMIC(CTevMultiDocTemplate, CMultiDocTemplate)
IMPLEMENT_DYNCREATE(CTevMDIChildWnd, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CProjectViewStandIn, CView)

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
    Call(GetDocumentFrameHost().RegisterArrangerFrame, frame);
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
    if (project && view && view->IsKindOf(RUNTIME_CLASS(CProjectViewStandIn)))
        Call(GetDocumentViewHost().SetViewActive, project, activate != FALSE);
    Call(GetPlaybackServices().StopPlayback);
    if (activate && project) {
        const DocumentEngineHost& engine = GetDocumentEngineHost();
        Call(engine.SetMixerProject, project);
        Call(engine.SetPlayingProject, project);
        Call(engine.ReleaseOtherProjectsObjectData, project);
        UpdateProjektTitle(project);
        NotifyProjectEvent(project, nullptr, ProjectEvent::VideoFormatChanged, 0);
        Call(GetDocumentViewHost().UpdateProjectModeFlag, project);
        Call(GetPlaybackServices().BroadcastPlayPosition, project, -1);
        if (view)
            Call(GetDocumentViewHost().UpdateToolWindows, project);
    }
    Call(GetDocumentFrameHost().UpdateSceneCountDisplay, project);
    NotifyProjectEvent(project, nullptr, ProjectEvent::WindowActivated, 0);
}

void CProjectViewStandIn::OnInitialUpdate()
{
    if (ProjektInfo* project = ProjectOf(GetDocument()); project && !project->pi_View)
        project->pi_View = this;
    CView::OnInitialUpdate();
}

void CProjectViewStandIn::OnDraw(CDC* dc)
{
    RECT client{};
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(48, 48, 56));
}
