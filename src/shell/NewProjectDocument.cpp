#include "shell/NewProjectDocument.h"

#include "shell/DocTemplate.h"
#include "shell/Tev4Doc.h"

#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "editing/ProjectNaming.h"
#include "listeners/ProgramNotify.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/WinApp.h"

#include <string>

namespace {

CDocTemplate* g_template = nullptr;

// Raster kind of a new movie: bars and frames.
constexpr int32_t kRasterKindBars = 2;
// A new movie's grid divides it into sixteen steps.
constexpr int32_t kNewMovieGridSteps = 16;

std::string WorkFolder(int number)
{
    char folder[MODEL_NAME_LEN] = "";
    Call(GetSettingsServices().GetWorkFolder, number, folder, static_cast<int>(sizeof folder));
    return folder;
}

// The program's defaults for a new movie: eight seconds at the default rate,
// the default track layout, the movie folder and a free default name.
void InitNewMovieParams(NewProjektParams& params, std::string& name, std::string& folder)
{
    params.Init();
    folder = WorkFolder(1);
    name = MakeNewVipName(nullptr) + ".MVM";
    params.npp_Name = name.c_str();
    params.npp_Folder = folder.c_str();
    params.npp_Kind = PROJEKT_KIND_VIP;
    params.npp_TrackCount = GetDefaultTrackCount(GetDefaultTrackMode());
    params.nsp_Bits = 16;
    params.nsp_MediaFlags = MF_TRACK;
    params.nsp_Length = 8 * params.npp_SampleRate;
}

// What a new movie starts with: unnamed, snap on over a grid of a sixteenth
// of its length, start and end markers around it and a first undo copy.
void FinishNewMovie(ProjektInfo* movie)
{
    SetProjectNamed(movie, 0);
    movie->pi_RasterOn = 1;
    movie->pi_SnapMode = kRasterKindBars;
    movie->pi_ShiftBits = 0;
    movie->pi_GridLength = static_cast<double>(movie->pi_Size / kNewMovieGridSteps);
    SetTrackFlagsForLayout(movie, GetDefaultTrackMode());
    SetStartEndMarkers(movie, 0, movie->pi_Size);
    NotifyProjectEvent(movie, nullptr, ProjectEvent::Created, 0);
    CreateUndoProjekt(movie);
}

// Opens a new document through the template with the slot filled, and
// takes the project back out of it.
ProjektInfo* OpenThroughSlot(ProjektInfo* project, bool parametersPending)
{
    if (!g_template)
        return nullptr;
    PendingNewDocument& pending = GetPendingNewDocument();
    pending.project = project;
    pending.parametersPending = parametersPending;
    CDocument* document = g_template->OpenDocumentFile(nullptr);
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

CDocTemplate* RegisterProjectDocTemplate(CWinApp* app)
{
    g_template = new CTevMultiDocTemplate(IDR_PROJECT_FRAME, RUNTIME_CLASS(CTev4Doc), RUNTIME_CLASS(CTevMDIChildWnd),
                                          RUNTIME_CLASS(CProjectViewStandIn), "\nFilm\nFilm\n\n.MVM\n");
    app->AddDocTemplate(g_template);
    return g_template;
}

CDocTemplate* GetProjectDocTemplate() { return g_template; }
void ForgetProjectDocTemplate() { g_template = nullptr; }

ProjektInfo* CreateNewProjektDocument(const NewProjektParams* params, int, ProjektInfo*)
{
    ProjektInfo* current = Call(GetDocumentServices().GetCurrentProjekt, nullptr);
    std::string name, folder;
    if (params)
        GlobalNewProjekt = *params;
    else
        InitNewMovieParams(GlobalNewProjekt, name, folder);
    NotifyProjectEvent(current, nullptr, ProjectEvent::DocumentCreated, 0);
    TracePrintf("theApp.OnCreateNewProjekt\n");
    ProjektInfo* movie = OpenThroughSlot(nullptr, true);
    GlobalNewProjekt.Init();
    if (!movie)
        return nullptr;
    if (current && current != movie)
        movie->pi_DrawMode = current->pi_DrawMode;
    FinishNewMovie(movie);
    return movie;
}

CTev4Doc* OpenProjektInDocument(ProjektInfo* project)
{
    if (!project)
        return nullptr;
    if (CTev4Doc* shown = FindProjektDocument(project))
        return shown;
    return OpenThroughSlot(project, false) ? FindProjektDocument(project) : nullptr;
}

CTev4Doc* FindProjektDocument(const ProjektInfo* project)
{
    if (!g_template || !project)
        return nullptr;
    for (POSITION position = g_template->GetFirstDocPosition(); position;) {
        auto* document = static_cast<CTev4Doc*>(g_template->GetNextDoc(position));
        if (document->GetProject() == project)
            return document;
    }
    return nullptr;
}
