#include "shell/Tev4Doc.h"

#include "shell/CommandStateRules.h"
#include "shell/DiscMenuMovies.h"
#include "shell/DocumentChecks.h"
#include "shell/DocumentHostServices.h"
#include "shell/DocumentQuestions.h"
#include "shell/NewProjectDocument.h"

#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/WinApp.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ProjectLoader.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"
#include "listeners/MonitorServices.h"

#include <set>
#include <string>

IMPLEMENT_DYNCREATE(CTev4Doc, CDocument)

namespace {

// Load flags of a file opened through the framework: errors are shown.
constexpr DWORD kOpenLoadFlags = 8;
constexpr float kOpenTempo = 120.0f;

bool IsPlayingProject(const ProjektInfo* project)
{
    return project && GetAudioEngineServices().GetPlayingProject() == project;
}

// A track or sample of the project still has users (objects of other
// projects play it).
bool IsProjektInUse(ProjektInfo* project)
{
    for (SampleInfo* sample : TracksOf(project))
        if (sample->si_Users > 0)
            return true;
    return false;
}

CWnd* FrameWindowOf(const ProjektInfo* project) { return static_cast<CWnd*>(project->pi_FrameWindow); }

// The movie the disc maker works on, or else the first movie shown.
ProjektInfo* OpenMovieProject()
{
    const auto& entry = GetDiscServices().GetOpenMovieProject;
    return entry ? entry(1) : FindFirstVIPWithView();
}

// Asks whether to close movies: the text of textId with the button text
// buttonId in it; true unless answered "Annulla". The user may hide it.
bool ConfirmClosingMovies(unsigned textId, unsigned buttonId, const char* key)
{
    return AskFlexTwoButtonsHide(FormatProjectFileText(textId, LoadResString(buttonId)), buttonId, 1583, key) != 2;
}

// A save that failed says so, naming the file; a cancelled one needs no word.
int ReportDocumentSave(const ProjektSaveResult& result)
{
    if (result.Failed())
        ShowSaveFailedMessage(result.path.c_str());
    return result ? 0 : E_FAIL;
}

void RefreshAfterClosingMovie()
{
    GetExplorerServices().RefreshExplorerUsedFiles();
    GetMainFrameServices().UpdateDiscFillLevel();
}

} // namespace

CTev4Doc::~CTev4Doc()
{
    ProjektInfo* project = m_pProject;
    if (!project)
        return;
    if (project->pi_Kind == PROJEKT_KIND_WAVE && (project->pi_MediaFlags & MF_FILE))
        (void)SaveProjekt(project, 0);
    if (SampleBase && SampleBase->sb_CurrentWaveProjekt == project)
        SampleBase->sb_CurrentWaveProjekt = nullptr;
    if (IsPlayingProject(project))
        GetAudioEngineServices().DetachPlayingProject(project);
    if (project->pi_Flags2 & PI_FLAG2_DISC_MOVIE) {
        // The disc project keeps the movie.
        project->pi_View = nullptr;
        project->pi_FrameWindow = nullptr;
    } else {
        const bool arrangement = (project->pi_Kind & PROJEKT_KIND_VIP) != 0;
        DeleteProjekt(project);
        if (arrangement)
            CloseUnusedWaveProjekte();
    }
    m_pProject = nullptr;
    if (IsPlayingProject(project))
        GetAudioEngineServices().DetachPlayingProject(project);
}

void CTev4Doc::Serialize(CArchive&) {}

BOOL CTev4Doc::OnNewDocument()
{
    if (!CDocument::OnNewDocument() || m_pProject)
        return FALSE;
    PendingNewDocument& pending = GetPendingNewDocument();
    ProjektInfo* project = pending.project;
    if (!project && pending.parametersPending) {
        project = CreateProjekt(&GlobalNewProjekt, 0);
        if (!project)
            return FALSE;
        pending.project = project;
    } else if (!project) {
        ShowMessage("No GlobalNewProjekt in OnNewDocument");
        return FALSE;
    }
    m_pProject = project;
    if (m_pFrameToAttach)
        project->pi_FrameWindow = m_pFrameToAttach;
    const ViewServices& views = GetViewServices();
    views.SetViewTrackSelection(project);
    views.ResetViewScrollPositions(project);
    views.UpdateProjectInfoTexts(project, 1);
    SetTitle(NameWithoutExtension(project->pi_FileName).c_str());
    return TRUE;
}

BOOL CTev4Doc::OnOpenDocument(const char* path)
{
    ProjektInfo* loaded = LoadProject(path, LOAD_MODE_EDIT, m_pProject, kOpenLoadFlags, 0, -1, kOpenTempo, nullptr);
    // The loaded movie gets a document and window of its own; this one,
    // made by the framework for the request, is discarded.
    CTev4Doc* shown = loaded && loaded->pi_Kind == PROJEKT_KIND_VIP ? OpenProjektInDocument(loaded) : nullptr;
    if (shown) {
        ActivateProjektWindow(loaded);
        LogPrintfAlways("%s opened as \"%s\"", path, shown->GetTitle().GetString());
    } else
        LogPrintfAlways("%s could not be opened", path);
    return FALSE;
}

BOOL CTev4Doc::OnSaveDocument(const char*) { return TRUE; }

void CTev4Doc::OnCloseDocument()
{
    if (ProjektInfo* project = m_pProject) {
        GetAudioEngineServices().CloseRecordWindowFor(project);
        if (!(project->pi_Flags2 & PI_FLAG2_DISC_MOVIE))
            GetDiscServices().DiscMakerRemoveMovie(project);
    }
    CDocTemplate* movies = GetProjectDocTemplate();
    if (m_pProject && m_pProject->pi_Kind == PROJEKT_KIND_VIP)
        LogPrintfAlways("movie \"%s\" closed", m_pProject->pi_FileName);
    CDocument::OnCloseDocument(); // this document is gone from here on
    // The info bar's size and playing time count the movies still open
    // (at exit, with the main window gone, there is no info bar to update).
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        GetMainFrameServices().UpdateDiscFillLevel();
    // With the last movie closed the status bar no longer counts its scenes
    // and the monitor shows no picture of it.
    if (movies && !movies->GetFirstDocPosition()) {
        GetMainFrameServices().UpdateSceneCountDisplay(nullptr);
        GetMonitorServices().RefreshVideoMonitorPicture();
    }
}

BOOL CTev4Doc::CanCloseFrame(CFrameWnd* frame)
{
    ProjektInfo* project = m_pProject;
    if (project && GetAudioEngineServices().IsPlaying() && IsPlayingProject(project)) {
        GetAudioEngineServices().StopPlaying();
        return FALSE;
    }
    if (project && IsProjektInUse(project)) {
        if (CWnd* window = FrameWindowOf(project))
            window->ShowWindow(SW_MINIMIZE);
        return FALSE;
    }
    return CDocument::CanCloseFrame(frame);
}

BOOL CTev4Doc::SaveModified()
{
    ProjektInfo* project = m_pProject;
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP || GetProjektChangeCount(project) <= 0)
        return CDocument::SaveModified();
    const std::string prompt = "Salvare le modifiche a " + std::string(GetTitle().GetString()) + "?";
    switch (ShowMessageEx(prompt.c_str(), MB_YESNOCANCEL | MB_ICONEXCLAMATION, 0)) {
    case IDYES: return ReportDocumentSave(SaveProjektChanges(project, 0)) == 0 ? TRUE : FALSE;
    case IDNO: return TRUE;
    default: return FALSE;
    }
}

void CTev4Doc::SendFileByMail(const char* path)
{
    SetPathName(path, FALSE);
    // Without a mail interface on this system the file is only named; the
    // mail program is not started.
}

int CTev4Doc::SaveDocumentChanges() { return ReportDocumentSave(SaveProjektChanges(m_pProject, 0)); }

int CTev4Doc::SaveDocumentAs(int mode)
{
    return ReportDocumentSave(SaveProjektAs(m_pProject, mode, nullptr, nullptr, 0));
}

int CTev4Doc::SaveMovie()
{
    if (ConsumeHelpCommandFlag())
        return E_FAIL;
    ProjektInfo* project = m_pProject;
    CountDocumentUse("MODULES", "MaxObjectsInVIP", CountObjects(project), 0x24);
    GetShellServices().FocusMainFrame();
    return ReportDocumentSave(SaveProjektChanges(project, 0));
}

int CTev4Doc::SaveMovieAs()
{
    GetShellServices().FocusMainFrame();
    return ReportDocumentSave(SaveProjektAs(m_pProject, 0, nullptr, nullptr, 0));
}

void CTev4Doc::NewMovie()
{
    if (ConsumeHelpCommandFlag() || GetAudioEngineServices().IsPlaying())
        return;
    const DiscMenuChoice disc = AskReplaceDiscMenuMovie();
    if (disc == DiscMenuChoice::Cancel)
        return;
    ProjektInfo* old = OpenMovieProject();
    if (old) {
        // The old movie's window closes only when its document lets it go.
        // Asked for the movie's own frame (not the main frame, which no view
        // of the document lives in), the document asks about unsaved edits
        // instead of letting them be dropped.
        CTev4Doc* document = FindProjektDocument(old);
        CWnd* frame = FrameWindowOf(old);
        if (document &&
            !document->CanCloseFrame(frame ? static_cast<CFrameWnd*>(frame) : static_cast<CFrameWnd*>(AfxGetMainWnd())))
            return;
        SetProjektChangeCount(old, 0);
        if (CWnd* window = FrameWindowOf(old))
            window->SendMessage(WM_CLOSE);
    }
    // `this` may have gone with the old movie's window.
    ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
    if (old)
        GetExplorerServices().RefreshExplorerUsedFiles();
    if (!movie)
        return;
    SetProjectNamed(movie, 0);
    if (disc == DiscMenuChoice::Replace)
        ReplaceDiscMenuMovie(movie);
}

void CTev4Doc::RemoveMovieFromProject()
{
    ProjektInfo* project = m_pProject;
    if (!project || !ConfirmClosingMovies(9248, 9249, "VipCloseQuestion"))
        return;
    project->pi_Flags2 &= ~PI_FLAG2_DISC_MOVIE;
    CloseProjekt(project); // may close this document
    RefreshAfterClosingMovie();
}

void CTev4Doc::CloseAllMovies()
{
    if (!ConfirmClosingMovies(9286, 9287, "VipCloseAllQuestion") || !SampleBase)
        return;
    // Each close may change the list (and close this document), so the walk
    // starts again at the head; a movie that refused to close (its save
    // question cancelled, or it plays) is not asked again.
    std::set<ProjektInfo*> tried;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p;) {
        if (!HasProjektView(p) || (p->pi_Flags2 & PI_FLAG2_REPLACED) || tried.count(p)) {
            p = NextEntry(p);
            continue;
        }
        tried.insert(p);
        CloseProjekt(p);
        p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList);
    }
}
