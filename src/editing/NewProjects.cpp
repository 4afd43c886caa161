/*
 * Fills the parameters a new movie is made from, out of the program settings or an existing
 * project, and sets up the project once it has been made. SetUpNewMovie enters view, snap and
 * track state first and then calls FinishNewProject, which announces the movie and takes its undo
 * copies, so the order decides what those copies hold. ApplyNewProjectDisplayOptions is a separate
 * step that sets part of the same view state from a stored option word.
 */
#include "editing/NewProjects.h"

#include "editing/EditingServices.h"
#include "editing/MasterEffects.h"
#include "editing/ProjectLookups.h"
#include "editing/ProjectNaming.h"

#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/RecordFields.h"
#include "listeners/ProgramNotify.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/TimeFormats.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "listeners/MixerServices.h"
#include "listeners/DiscServices.h"

namespace {

constexpr int32_t kNewMovieSampleRate = 48000;
// A new movie's snap grid: bars and frames over a sixteenth of its length.
constexpr int32_t kRasterKindBars = 2;
constexpr int32_t kNewMovieGridSteps = 16;
// The raster kind the option word switches on.
constexpr int32_t kRasterKindOption = 1;
// A wave project's sample flag that a new project leaves out; a copy of a
// MIDI sample's project stays out of the wave-project list.
constexpr uint32_t kSampleFlagsDropped = MF_NO_OWN_FILE;
constexpr uint32_t kCreationUnlisted = 0x10;

// Bits of the new-project option word.
constexpr uint32_t kOptMultiLine = 0x40;
constexpr uint32_t kOptDisplayWord = 0x80;
constexpr uint32_t kOptSnap = 0x100;
constexpr uint32_t kOptFlag40 = 0x200;
constexpr uint32_t kOptFlag80 = 0x400;

} // namespace

std::string GetDefaultVipName() { return MakeNewVipName(nullptr); }

void InitNewProjektParamsForVip(NewMovieParams& out)
{
    NewProjektParams& params = out.params;
    params.Init();
    out.folder = MovieFolder();
    // A second new movie beside one not yet saved gets a name of its own, so
    // that saving one never writes over the other.
    out.name = MakeFreeMovieName(out.folder, GetDefaultVipName() + ".MVM", nullptr);
    // These point into the strings of out itself, so the strings are filled first; changing them
    // later or copying the struct leaves the pointers behind.
    params.npp_Name = out.name.c_str();
    params.npp_Folder = out.folder.c_str();
    params.npp_Kind = PROJEKT_KIND_VIP;
    out.trackMode = GetDefaultTrackMode();
    params.npp_TrackCount = GetDefaultTrackCount(out.trackMode);
    params.nsp_Bits = 16;
    params.nsp_MediaFlags = MF_TRACK;
    params.npp_SampleRate = GetSettingsServices().GetProgramSetting("Project", "SampleRate", kNewMovieSampleRate);
    // The length counts samples: 8 seconds at 48000 make 384000.
    params.nsp_Length = 8 * params.npp_SampleRate;
}

// A null project leaves the parameters as Init set them, and the names and track mode untouched.
void NewProjektParamsFromProject(NewMovieParams& out, ProjektInfo* p)
{
    NewProjektParams& params = out.params;
    params.Init();
    if (!p)
        return;
    SampleInfo* first = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    params.nsp_Length = p->pi_Size;
    params.nsp_Bits = first && first->si_Bits > 0 ? first->si_Bits : 16;
    params.nsp_MediaFlags = MF_TRACK;
    params.npp_TrackCount = p->pi_SampleInfoCount;
    out.name = p->pi_FileName;
    out.folder = p->pi_DirName;
    params.npp_Name = out.name.c_str();
    params.npp_Folder = out.folder.c_str();
    params.npp_Kind = p->pi_Kind;
    params.npp_SampleRate = p->pi_Periods;
    out.trackMode = p->pi_NewProjectKind;
    params.npp_Tempo = p->pi_BPM;
    params.npp_TicksPerQuarter = p->pi_TicksPerBeat;
    if (p->pi_Kind != PROJEKT_KIND_WAVE || !first)
        return;
    // For a wave project the sample itself decides: its length and flags replace the project's
    // size and the MF_TRACK entered above.
    params.nsp_Length = static_cast<int32_t>(first->si_Size);
    params.nsp_MediaFlags = first->si_MediaFlags & ~kSampleFlagsDropped;
    if (first->si_MediaFlags & MF_MIDI)
        params.npp_CreationFlags |= kCreationUnlisted;
    // A sample without an extension keeps the file name and reference as Init left them.
    if (const FileSampleExtension* file = first->si_Extension) {
        CopyTextField(params.nsp_FileName, sizeof params.nsp_FileName, file->fsi_Name);
        params.nsp_Reference = file->fsi_Reference;
        params.nsp_ReferenceKind = file->fsi_ReferenceKind;
    }
}

void SetUpNewMovie(ProjektInfo* vip, ProjektInfo* current, int32_t trackMode, uint32_t flags)
{
    if (!vip)
        return;
    vip->pi_NewProjectKind = trackMode;
    // Without another project to follow, the movie keeps its own draw mode, and that one is passed
    // on below.
    if (current && current != vip)
        vip->pi_DrawMode = current->pi_DrawMode;
    GetViewServices().FollowDrawMode(vip->pi_DrawMode);
    vip->pi_ViewCount = 1;
    vip->pi_MultiLineView = 1;
    vip->pi_ActiveView = 0;
    SetProjectNamed(vip, 0);
    vip->pi_RasterOn = 1;
    vip->pi_SnapMode = kRasterKindBars;
    vip->pi_ShiftBits = 0;
    // The division comes before the cast, so the grid is a whole number of samples: 384000 / 16 =
    // 24000.
    vip->pi_GridLength = static_cast<double>(vip->pi_Size / kNewMovieGridSteps);
    TracePrintf("SetViews*\n");
    SetTrackFlagsForLayout(vip, trackMode);
    FinishNewProject(vip, flags);
    GetViewServices().UpdateTempoDisplay(vip);
}

void FinishNewProject(ProjektInfo* vip, uint32_t flags)
{
    if (!vip)
        return;
    if (!(flags & FNP_NO_MARKERS))
        SetStartEndMarkers(vip, 0, vip->pi_Size);
    NotifyProjectEvent(vip, nullptr, ProjectEvent::Created, 0);
    const int32_t shown = CountShownMovies();
    // With no movie shown the set-up ends here, without window layout, disc entry, undo copy or
    // master effect object, even when FNP_ADD_TO_DISC is given.
    if (shown == 0)
        return;
    if (shown > 1)
        GetDocumentServices().TileDocumentWindows();
    GetMainFrameServices().ReapplyWindowLayout();
    RefreshProjektViews(vip);
    if (flags & FNP_ADD_TO_DISC)
        GetDiscServices().DiscMakerAddMovie(vip);
    GetMixerServices().SyncMixSwitch(vip);
    CreateUndoProjekt(vip);
    RememberUndoCopyOfFile(vip); // what a step back to the untouched movie finds
    // The master effects live on it; a movie nobody touched yet asks for
    // no save because of it.
    (void)AddMasterEffectObjectToProjekt(vip);
}

// Display word and snap are set both ways, so after SetUpNewMovie an option word of 0 switches its
// snap off again. The multi-line view and the two flag bits can only be switched on here.
void ApplyNewProjectDisplayOptions(ProjektInfo* vip)
{
    if (!vip)
        return;
    const auto option = static_cast<uint32_t>(GetSettingsServices().GetProgramSetting("Project", "NewProjDlgFlags", 0));
    if (option & kOptMultiLine)
        vip->pi_MultiLineView = 1;
    if (option & kOptFlag40)
        vip->pi_Flags |= 0x40;
    vip->pi_ProjectViewWords[0] = (option & kOptDisplayWord) ? 1 : 0;
    vip->pi_RasterOn = (option & kOptSnap) ? 1 : 0;
    if (option & kOptSnap)
        vip->pi_SnapMode = kRasterKindOption;
    if (option & kOptFlag80)
        vip->pi_Flags |= 0x80;
    // The first match in table order wins: 0x4 and 0x8 together give 12. With none of these bits
    // set the unit stays 1.
    static constexpr struct {
        uint32_t bit;
        int32_t unit;
    } kUnits[] = {{0x2, 2}, {0x4, 12}, {0x8, 13}, {0x10, 16}, {0x20, 6}};
    int32_t unit = 1;
    for (const auto& u : kUnits)
        if (option & u.bit) {
            unit = u.unit;
            break;
        }
    SetProjektTimeUnitFromMode(vip, unit);
}
