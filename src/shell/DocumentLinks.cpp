#include "shell/DocumentLinks.h"

#include "shell/DocumentSettings.h"
#include "shell/NewProjectDocument.h"
#include "shell/Tev4Doc.h"

#include "core/PathNames.h"
#include "model/ModelServices.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/WinApp.h"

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
    DocumentServices& documents = GetDocumentServices();
    documents.GetActiveDocumentProjekt = GetActiveDocumentProjekt;
    documents.GetCurrentProjekt = GetActiveDocumentProjekt;
    documents.CloseFrameWindow = [](ProjektInfo* project) {
        if (CWnd* frame = FrameOf(project))
            frame->SendMessage(WM_CLOSE);
    };
    documents.ActivateMdiWindow = [](ProjektInfo* project) {
        if (CMDIFrameWnd* main = MainFrame(); main && FrameOf(project))
            main->MDIActivate(FrameOf(project));
    };
    documents.UpdateProjektTitleWindows = [](ProjektInfo* project) {
        if (CTev4Doc* document = FindProjektDocument(project))
            document->SetTitle(NameWithoutExtension(project->pi_FileName).c_str());
    };
    documents.SendMainWindowCommand = [](UINT command) {
        if (command == kNewMovieCommand)
            (void)CreateNewProjektDocument(nullptr, 4, nullptr);
    };
    InstallDocumentSettings();
}

void RemoveDocumentLinks()
{
    DocumentServices& documents = GetDocumentServices();
    documents.GetActiveDocumentProjekt = nullptr;
    documents.GetCurrentProjekt = nullptr;
    documents.CloseFrameWindow = nullptr;
    documents.ActivateMdiWindow = nullptr;
    documents.UpdateProjektTitleWindows = nullptr;
    documents.SendMainWindowCommand = nullptr;
    RemoveDocumentSettings();
}
