#include "shell/DocumentLinks.h"

#include "shell/DocumentSettings.h"
#include "shell/NewProjectDocument.h"
#include "shell/Tev4Doc.h"

#include "core/PathNames.h"
#include "editing/EditingServices.h"
#include "model/ModelServices.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Mdi.h"
#include "platform/user/MessageQueue.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"

namespace {

constexpr UINT kNewMovieCommand = 33114;

CMDIFrameWnd* MainFrame()
{
    CWnd* main = AfxGetMainWnd();
    return main && main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(main) : nullptr;
}

CWnd* FrameOf(ProjektInfo* project) { return project ? static_cast<CWnd*>(project->pi_FrameWindow) : nullptr; }

} // namespace

ProjektInfo* GetActiveDocumentProjekt()
{
    CMDIFrameWnd* main = MainFrame();
    CMDIChildWnd* child = main ? main->MDIGetActive() : nullptr;
    CDocument* document = child ? child->GetActiveDocument() : nullptr;
    return document && document->IsKindOf(RUNTIME_CLASS(CTev4Doc)) ? static_cast<CTev4Doc*>(document)->GetProject()
                                                                   : nullptr;
}

void InstallDocumentLinks()
{
    GetDocumentServices().GetActiveDocumentProjekt = GetActiveDocumentProjekt;
    GetMainFrameServices().GetCurrentProject = GetActiveDocumentProjekt;
    GetDocumentServices().CloseFrameWindow = [](ProjektInfo* project) {
        if (CWnd* frame = FrameOf(project))
            frame->SendMessage(WM_CLOSE);
    };
    GetMusicServices().EndSmartPreview = [] { GetMusicServices().DeleteSmartPreview(); };
    GetDocumentServices().ActivateMdiWindow = [](ProjektInfo* project) {
        if (CMDIFrameWnd* main = MainFrame(); main && FrameOf(project))
            main->MDIActivate(FrameOf(project));
    };
    GetDocumentServices().UpdateProjektTitleWindows = [](ProjektInfo* project) {
        if (CTev4Doc* document = FindProjektDocument(project))
            document->SetTitle(NameWithoutExtension(project->pi_FileName).c_str());
    };
    GetDocumentServices().SendMainWindowCommand = [](UINT command) {
        if (command == kNewMovieCommand)
            (void)CreateNewProjektDocument(nullptr, 4, nullptr);
    };
    DocumentServices& editing = GetDocumentServices();
    editing.CreateMovieDocument = [](const NewProjektParams* params) {
        return CreateNewProjektDocument(params, 0, nullptr);
    };
    editing.TileDocumentWindows = [] {
        if (CMDIFrameWnd* main = MainFrame(); main && main->m_hWndMDIClient)
            ::SendMessage(main->m_hWndMDIClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
    };
    InstallDocumentSettings();
}

void RemoveDocumentLinks()
{
    GetDocumentServices().GetActiveDocumentProjekt = nullptr;
    GetMainFrameServices().GetCurrentProject = nullptr;
    GetDocumentServices().CloseFrameWindow = nullptr;
    GetMusicServices().EndSmartPreview = nullptr;
    GetDocumentServices().ActivateMdiWindow = nullptr;
    GetDocumentServices().UpdateProjektTitleWindows = nullptr;
    GetDocumentServices().SendMainWindowCommand = nullptr;
    GetDocumentServices().CreateMovieDocument = nullptr;
    GetDocumentServices().TileDocumentWindows = nullptr;
    RemoveDocumentSettings();
}
