/*
 * Gives projects their document windows through one registered template. A project, or the word
 * that parameters are pending, is laid in a global slot; the template then creates a document, and
 * the project is read back from the slot before it is cleared. The frame and view classes must be
 * set before RegisterProjectDocTemplate, which reads them once.
 */
#include "shell/NewProjectDocument.h"

#include "shell/DocTemplate.h"
#include "shell/FileRequesters.h"
#include "shell/Tev4App.h"
#include "shell/Tev4Doc.h"
#include "shell/WorkFolders.h"

#include "core/Logger.h"
#include "editing/NewProjects.h"
#include "editing/ProjectNaming.h"
#include "listeners/ProgramNotify.h"
#include "model/ModelServices.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/WinApp.h"
#include "core/MainFrameServices.h"

namespace {

CDocTemplate* g_template = nullptr;

constexpr UINT kOpenProjectTitle = 1526; // "Carica progetto..."
constexpr UINT kMovieFilter = 1517;      // movies, then all files

// The file the framework's open command opens: asked for in the project
// folder; empty when cancelled.
CString AskProjectToOpen()
{
    std::string folder, path;
    (void)GetPathSettingStr(kWorkFolderProjects, nullptr, &folder, 0);
    if (!AskFileName(&path, kOpenProjectTitle, &folder, nullptr, kMovieFilter, 0))
        return {};
    return path.c_str();
}

// Opens a new document through the template with the slot filled, and
// takes the project back out of it.
ProjektInfo* OpenThroughSlot(ProjektInfo* project, bool parametersPending)
{
    // Without a registered template nothing is put in the slot, so no later document can pick it
    // up by mistake.
    if (!g_template)
        return nullptr;
    PendingNewDocument& pending = GetPendingNewDocument();
    pending.project = project;
    pending.parametersPending = parametersPending;
    CDocument* document = g_template->OpenDocumentFile(nullptr);
    // Read before the slot is cleared. For a new movie the slot started with a null project, so a
    // project found here was put there while the document was being created.
    ProjektInfo* made = document ? pending.project : nullptr;
    pending = {};
    return made;
}

} // namespace

PendingNewDocument& GetPendingNewDocument()
{
    static PendingNewDocument pending;
    return pending;
}

namespace {
const CRuntimeClass* g_viewClass = nullptr;
const CRuntimeClass* g_frameClass = nullptr;
} // namespace

void SetProjectFrameClass(const CRuntimeClass* frameClass) { g_frameClass = frameClass; }

void SetProjectViewClass(const CRuntimeClass* viewClass) { g_viewClass = viewClass; }
const CRuntimeClass* GetProjectViewClass() { return g_viewClass; }

CDocTemplate* RegisterProjectDocTemplate(CWinApp* app)
{
    // In the template string, "Film" is the document name and the name for new files, and ".MVM"
    // is the extension.
    g_template = new CTevMultiDocTemplate(IDR_PROJECT_FRAME, RUNTIME_CLASS(CTev4Doc),
                                          g_frameClass ? g_frameClass : RUNTIME_CLASS(CTevMDIChildWnd), g_viewClass,
                                          "\nFilm\nFilm\n\n.MVM\n");
    app->AddDocTemplate(g_template);
    CWinApp::SetOpenFileHook(&AskProjectToOpen);
    return g_template;
}

CDocTemplate* GetProjectDocTemplate() { return g_template; }
void ForgetProjectDocTemplate()
{
    // Drops the pointer and the hook without deleting the template, which was handed to the
    // application by AddDocTemplate.
    g_template = nullptr;
    CWinApp::SetOpenFileHook(nullptr);
}

ProjektInfo* CreateNewProjektDocument(const NewProjektParams* params, int mode, ProjektInfo*)
{
    // Fetched before the new document opens, since the event and SetUpNewMovie both need the
    // project that was current until then.
    ProjektInfo* current = GetMainFrameServices().GetCurrentProject();
    NewMovieParams defaults;
    // Needed even when params are given, because SetUpNewMovie takes the track mode from here.
    defaults.trackMode = GetDefaultTrackMode();
    if (params)
        GlobalNewProjekt = *params;
    else {
        InitNewProjektParamsForVip(defaults);
        GlobalNewProjekt = defaults.params;
    }
    NotifyProjectEvent(current, nullptr, ProjectEvent::DocumentCreated, 0);
    TracePrintf("theApp.OnCreateNewProjekt\n");
    ProjektInfo* movie = OpenThroughSlot(nullptr, true);
    // Reset before the null test, so the parameters do not linger after a failed opening either.
    GlobalNewProjekt.Init();
    if (!movie)
        return nullptr;
    SetUpNewMovie(movie, current, defaults.trackMode, static_cast<uint32_t>(mode));
    // The new document's frame put its menu on the main frame.
    if (CTev4App* app = GetTev4App())
        app->RemovePlatformMenuBar();
    LogPrintfAlways("new movie \"%s\"", movie->pi_FileName);
    return movie;
}

CTev4Doc* OpenProjektInDocument(ProjektInfo* project)
{
    if (!project)
        return nullptr;
    // A project already on show keeps its one document instead of getting a second.
    if (CTev4Doc* shown = FindProjektDocument(project))
        return shown;
    return OpenThroughSlot(project, false) ? FindProjektDocument(project) : nullptr;
}

CTev4Doc* FindProjektDocument(const ProjektInfo* project)
{
    if (!g_template || !project)
        return nullptr;
    for (POSITION position = g_template->GetFirstDocPosition(); position;) {
        // The cast relies on the template being registered with CTev4Doc as its document class.
        auto* document = static_cast<CTev4Doc*>(g_template->GetNextDoc(position));
        if (document->GetProject() == project)
            return document;
    }
    return nullptr;
}
