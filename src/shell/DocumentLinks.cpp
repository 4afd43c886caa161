/*
 * Fills entries of the video, document, main frame and music service tables with functions that
 * act on project windows. A call that names a project goes to its frame window or its CTev4Doc; a
 * call without one starts from the main MDI frame or the current project. The functions keep no
 * state and look everything up anew on each call, so a missing window or document turns most of
 * them into a no-op. InstallDocumentLinks and RemoveDocumentLinks are a pair and also switch the
 * settings entries on and off.
 */
#include "shell/DocumentLinks.h"

#include "shell/ArrangementCommands.h"
#include "shell/DocumentPopupMenus.h"
#include "shell/DocumentSettings.h"
#include "shell/NewProjectDocument.h"
#include "shell/Tev4Doc.h"

#include "audio/TvCaptureServices.h"
#include "core/PathNames.h"
#include "editing/EditingServices.h"
#include "model/ModelServices.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Mdi.h"
#include "platform/user/MessageQueue.h"
#include "tempo/dialogs/TempoWizardActions.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"

namespace {

constexpr UINT kNewMovieCommand = 33114;

// Null while there is no main window, or when it is not an MDI frame; the class test must come
// before the static_cast, which checks nothing itself.
CMDIFrameWnd* MdiMainFrame()
{
    CWnd* main = AfxGetMainWnd();
    return main && main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(main) : nullptr;
}

// A null project and a project without a window both give null, so callers need only one test.
CWnd* FrameOf(ProjektInfo* project) { return project ? static_cast<CWnd*>(project->pi_FrameWindow) : nullptr; }

} // namespace

// Walks from the main frame to its active child, that child's document and the document's project,
// passing null along as soon as a step finds nothing. A document of another class also counts as
// no project.
ProjektInfo* GetActiveDocumentProjekt()
{
    CMDIFrameWnd* main = MdiMainFrame();
    CMDIChildWnd* child = main ? main->MDIGetActive() : nullptr;
    CDocument* document = child ? child->GetActiveDocument() : nullptr;
    return document && document->IsKindOf(RUNTIME_CLASS(CTev4Doc)) ? static_cast<CTev4Doc*>(document)->GetProject()
                                                                   : nullptr;
}

void InstallDocumentLinks()
{
    // An object's menu shows what the document's rules say of its commands.
    GetVideoServices().PrepareObjectMenu = [](CMenu* menu, UINT, PlayListEntry*, int) {
        // The project may be null here; the menu then stays as it was built.
        ApplyDocumentCommandStates(menu, GetActiveDocumentProjekt());
    };
    GetDocumentServices().GetActiveDocumentProjekt = GetActiveDocumentProjekt;
    // The same function answers in both tables, so the two cannot disagree about the active
    // project.
    GetMainFrameServices().GetCurrentProject = GetActiveDocumentProjekt;
    GetDocumentServices().CloseFrameWindow = [](ProjektInfo* project) {
        if (CWnd* frame = FrameOf(project))
            frame->SendMessage(WM_CLOSE);
    };
    // DeleteSmartPreview is looked up when the preview ends, not now, so its entry may be filled
    // after this line.
    GetMusicServices().EndSmartPreview = [] { GetMusicServices().DeleteSmartPreview(); };
    GetDocumentServices().ActivateMdiWindow = [](ProjektInfo* project) {
        if (CMDIFrameWnd* main = MdiMainFrame(); main && FrameOf(project))
            main->MDIActivate(FrameOf(project));
    };
    GetDocumentServices().UpdateProjektTitleWindows = [](ProjektInfo* project) {
        // The title belongs to the project passed in, while the tile notice below passes the
        // current project, which can be a different one.
        if (CTev4Doc* document = FindProjektDocument(project))
            document->SetTitle(NameWithoutExtension(project->pi_FileName).c_str());
        // The movie's tile on the main screen shows the new name.
        GetViewServices().NotifyVipSelectors(GetMainFrameServices().GetCurrentProject());
        // The main window's caption marks unsaved changes even when the
        // title stays the same; its painter draws the caption anew when the
        // window's text is set.
        if (CMDIFrameWnd* main = MdiMainFrame()) {
            // The text goes back unchanged; only the WM_SETTEXT message matters. It is read into a
            // separate string first because the same window is then written.
            CString text;
            main->GetWindowText(text);
            ::SendMessage(main->m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetString()));
        }
    };
    // The stand-in view shows the title in its frame's caption.
    GetDocumentServices().ShowProjectTitle = [](ProjektInfo* project, const char* title) {
        if (CTev4Doc* document = FindProjektDocument(project))
            document->SetTitle(title);
    };
    // Command ids other than the two tested here are ignored without notice.
    GetDocumentServices().SendMainWindowCommand = [](UINT command) {
        if (command == kNewMovieCommand)
            (void)CreateNewProjektDocument(nullptr, 4, nullptr);
        // Until the main frame routes its menu, the tempo wizard's mixdown is answered here.
        else if (command == kMixRangeToTrackCommand)
            (void)MixRangeToTargetTrack(GetActiveDocumentProjekt());
    };
    DocumentServices& editing = GetDocumentServices();
    editing.CreateMovieDocument = [](const NewProjektParams* params) {
        return CreateNewProjektDocument(params, 0, nullptr);
    };
    editing.TileDocumentWindows = [] {
        // The tile message goes to the MDI client window, the parent of the child frames, and not
        // to the main frame itself.
        if (CMDIFrameWnd* main = MdiMainFrame(); main && main->m_hWndMDIClient)
            ::SendMessage(main->m_hWndMDIClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
    };
    // Not HookProjectFrameRate / HookProjectSampleRate: those ask these entries first.
    editing.GetProjectFrameRate = [] {
        // A rate of 0 or less counts as not set. A project with rate 0 gets 30000 / 1001, about
        // 29.97, in an NTSC country and 25 elsewhere; having no project gives the same defaults.
        ProjektInfo* p = HookCurrentProject();
        return p && p->pi_FrameRate > 0                 ? p->pi_FrameRate
               : GetTvCaptureServices().IsNTSCCountry() ? 30000.0 / 1001.0
                                                        : 25.0;
    };
    editing.GetProjectSampleRate = [] {
        // pi_Periods is used only above zero: 44100 is returned as it is, while 0 or no project
        // gives 48000.
        ProjektInfo* p = HookCurrentProject();
        return p && p->pi_Periods > 0 ? p->pi_Periods : int32_t(48000);
    };
    // FALSE keeps the path out of the recent-file list.
    editing.SetDocumentPath = [](ProjektInfo* project) {
        if (CTev4Doc* document = FindProjektDocument(project))
            document->SetPathName(JoinPathString(project->pi_DirName, project->pi_FileName).c_str(), FALSE);
    };
    // The three numbers in the entry's signature are not passed on; the global function of the
    // same name needs only the project.
    editing.UpdateProjectAfterChange = [](ProjektInfo* project, int, int, int) { ::UpdateProjectAfterChange(project); };
    editing.BringFrameToTop = [](ProjektInfo* project) {
        if (CWnd* frame = FrameOf(project))
            frame->BringWindowToTop();
    };
    // The settings entries live in a table of their own, so they have their own install and remove
    // pair.
    InstallDocumentSettings();
}

// Clears the entries that InstallDocumentLinks fills, in all four tables. An entry added there
// needs its line here too, or it stays callable after the links are removed.
void RemoveDocumentLinks()
{
    GetVideoServices().PrepareObjectMenu = nullptr;
    GetDocumentServices().GetActiveDocumentProjekt = nullptr;
    GetMainFrameServices().GetCurrentProject = nullptr;
    GetDocumentServices().CloseFrameWindow = nullptr;
    GetMusicServices().EndSmartPreview = nullptr;
    GetDocumentServices().ActivateMdiWindow = nullptr;
    GetDocumentServices().UpdateProjektTitleWindows = nullptr;
    GetDocumentServices().ShowProjectTitle = nullptr;
    GetDocumentServices().SendMainWindowCommand = nullptr;
    GetDocumentServices().CreateMovieDocument = nullptr;
    GetDocumentServices().TileDocumentWindows = nullptr;
    GetDocumentServices().GetProjectFrameRate = nullptr;
    GetDocumentServices().GetProjectSampleRate = nullptr;
    GetDocumentServices().SetDocumentPath = nullptr;
    GetDocumentServices().UpdateProjectAfterChange = nullptr;
    GetDocumentServices().BringFrameToTop = nullptr;
    RemoveDocumentSettings();
}
