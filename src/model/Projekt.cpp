/*
 * Creates, saves, renames, closes and deletes projects, and answers questions about the open ones.
 * Wave projects are kept in sb_ProjektList and arrangements (VIPs) in sb_PLProjektList, both in
 * the global SampleBase. CreateProjekt builds a record with its tracks and links it; DeleteProjekt
 * is its counterpart and also clears up after a creation that failed halfway. Closing goes through
 * CloseProjekt, which may delete the project, pass the request to its window or leave it open.
 * Changes raise pi_ChangeCount and a successful save normally sets it back to 0, while windows,
 * mixer, files and playback are reached through service tables.
 */
#include "model/Projekt.h"

#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/Rounding.h"
#include "platform/win32/Errors.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/Ranges.h"
#include "model/Sample.h"
#include "model/SmallRecords.h"
#include "model/TimeFormats.h"
#include "model/Undo.h"
#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "audio/ImportServices.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "audio/ShellServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "model/ProjectFileServices.h"
#include "listeners/MixerServices.h"
#include "listeners/TvRecorderServices.h"
#include "audio/EffectServices.h"
#include "listeners/VideoServices.h"
#include "listeners/PictureServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/DiscServices.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>
#include <algorithm>
#include <iterator>
#include <vector>

// While this is set, CloseWaveProjekte returns at once, so neither marked nor unused wave projects
// are closed.
bool g_KeepWaveProjekte = false;

namespace {
// Wave projects that CloseWaveProjekte must pass over, as one stack shared by all
// WaveProjekteKeptOpen objects. The pointers are not owned, and a project may be in it more than
// once when scopes overlap.
std::vector<ProjektInfo*> g_WaveProjekteKeptOpen;
} // namespace

WaveProjekteKeptOpen::WaveProjekteKeptOpen(const std::vector<ProjektInfo*>& projects) : m_count(projects.size())
{
    g_WaveProjekteKeptOpen.insert(g_WaveProjekteKeptOpen.end(), projects.begin(), projects.end());
}

// Takes the last m_count entries off the stack, so these objects must end in the reverse order of
// their creation. With 3 projects kept by an outer scope and 2 by an inner one, the inner end
// shrinks 5 entries to the outer 3.
WaveProjekteKeptOpen::~WaveProjekteKeptOpen()
{
    g_WaveProjekteKeptOpen.resize(g_WaveProjekteKeptOpen.size() - m_count);
}

namespace {

// The memory category of project records; AllocMem and the matching FreeMem are both given it.
constexpr int CAT_PI = 7;
constexpr int WORK_FOLDER_HARD_DISK = 6; // the work folder of sample projects

// The target must hold MODEL_NAME_LEN characters; longer names are cut and a null source gives an
// empty name. Source and target must not overlap, as snprintf does not allow it.
void CopyName(char* target, const char* source) { std::snprintf(target, MODEL_NAME_LEN, "%s", source ? source : ""); }

bool HasExtension(const ProjektInfo* p, const char* ext)
{
    const char* dot = std::strrchr(p->pi_FileName, '.');
    return dot && strcasecmp(dot, ext) == 0;
}

// Compares addresses and never reads through the pointer, so it can also be asked about a project
// that may already be deleted.
bool ListContains(ListHeader* list, const ProjektInfo* pointer)
{
    for (auto* p = FirstEntry<ProjektInfo>(list); p; p = NextEntry(p))
        if (p == pointer)
            return true;
    return false;
}

// The first matching flag wins, stereo before M, L and R. These count from 1, so index 0 of a
// stereo track gives "S:  1", while the fallback name shows the index itself.
void NameTrack(SampleInfo* s, uint32_t flags, int32_t i)
{
    const char* format = "Igitt: %2ld";
    long number = i;
    if (flags & MF_STEREO)
        format = "S: %2ld", number = i + 1;
    else if (flags & MF_TRACK_M)
        format = "M: %2ld", number = i + 1;
    else if (flags & MF_TRACK_L)
        format = "L: %2ld", number = i + 1;
    else if (flags & MF_TRACK_R)
        format = "R: %2ld", number = i + 1;
    std::snprintf(s->si_Name, sizeof s->si_Name, format, number);
}

void AfterChange(ProjektInfo* p)
{
    p->pi_StateFlags |= PI_STATE_CHANGE_BITS;
    GetMainFrameServices().RefreshMainFrame(2);
    if (p->pi_View)
        GetDocumentServices().UpdateProjektTitleWindows(p);
}

bool SampleOfProjektInUse(ProjektInfo* p) { return HasSampleUsers(p); }

// The replay of a sample project renders into temporary files of the
// hard-disk work folder; nothing needs them once every movie is closed.
void DeleteTempReplayFiles()
{
    char folder[MODEL_NAME_LEN] = "";
    GetSettingsServices().GetWorkFolder(WORK_FOLDER_HARD_DISK, folder, static_cast<int>(sizeof folder));
    // Without a work folder the paths below would begin at the root, as in "/TempReplay.ZQV", so
    // nothing is removed.
    if (!folder[0])
        return;
    std::string base = folder;
    while (!base.empty() && (base.back() == '/' || base.back() == '\\'))
        base.pop_back();
    for (const char* extension : {".ZQV", ".HDP", ".AVD", ".H0"})
        std::remove((base + "/TempReplay" + extension).c_str());
}

} // namespace

// Name and folder must both match, ignoring case, and a null text counts as empty. Only projects
// in sb_ProjektList are searched, so a wave project created outside that list is not found.
ProjektInfo* FindWaveProjektForNewParams(const NewProjektParams* params)
{
    if (!SampleBase || !params)
        return nullptr;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
        if (strcasecmp(p->pi_FileName, params->npp_Name ? params->npp_Name : "") == 0 &&
            strcasecmp(p->pi_DirName, params->npp_Folder ? params->npp_Folder : "") == 0)
            return p;
    return nullptr;
}

// Works in stages: checks that need no clearing up, the zeroed record with its defaults, linking,
// the tracks, then what the kind needs. Once the record is linked, a failure goes through
// DeleteProjekt and returns null. The parameters are written to as well: for an arrangement
// nsp_Length and nsp_MediaFlags are changed, so a caller that uses them again must set them anew.
ProjektInfo* CreateProjekt(NewProjektParams* params, uint32_t options)
{
    if (!params || !SampleBase)
        return nullptr;
    uint32_t flags = params->nsp_MediaFlags;
    // Two open wave projects must not share one file on disk, so a second one for the same folder
    // and name is refused with a message.
    if ((flags & MF_FILE) && FindWaveProjektForNewParams(params)) {
        const std::string path = std::string(params->npp_Folder ? params->npp_Folder : "") +
                                 (params->npp_Name ? params->npp_Name : "");
        char text[1024];
        std::snprintf(text, sizeof text, LoadResString(1495), path.c_str());
        ShowMessage(text);
        return nullptr;
    }
    const int32_t kind = params->npp_Kind;
    // Disk space matters only for a sample file still to be made; files marked MF_EXISTS already
    // take up theirs.
    if (kind == PROJEKT_KIND_WAVE && (flags & MF_FILE) && !(flags & MF_EXISTS) &&
        !GetEditingServices().CheckDiskSpaceForNewSample(nullptr, params))
        return nullptr;
    // All other media flags are dropped here, MF_FILE among them, which keeps an arrangement out
    // of the steps for projects with sample files.
    if (kind == PROJEKT_KIND_VIP && !(flags & MF_TRACK))
        flags = MF_TRACK;

    auto* p = static_cast<ProjektInfo*>(AllocMem(sizeof(ProjektInfo), CAT_PI));
    if (!p)
        return nullptr;
    // The record is raw zeroed memory on which no constructor runs. The list heads are set up
    // right after it because DeleteProjekt walks them when a later step fails.
    std::memset(p, 0, sizeof *p);
    NewList(&p->pi_SampleInfoList, &p->pi_SampleInfoCount);
    NewList(&p->pi_RangeList, &p->pi_RangeCount);
    NewList(&p->pi_CursorList, &p->pi_CursorCount);
    NewList(&p->pi_UndoPIList, &p->pi_UndoPICount);
    NewList(&p->pi_DspMarkerList, &p->pi_DspMarkerCount);
    NewList(&p->pi_MasterTrackList, &p->pi_MasterTrackCount);
    NewList(&p->pi_PlaceHolderList, &p->pi_PlaceHolderCount);
    NewList(&p->pi_MidiProjects, &p->pi_MidiProjectCount);
    p->pi_Periods = params->npp_SampleRate;
    p->pi_TimeUnit = 6;
    p->pi_Kind = kind;
    p->pi_BarMeasures[0] = 4;
    p->pi_BarMeasures[1] = 4;
    p->pi_RasterDivision = 4;
    p->pi_BPM = 120.0;
    p->pi_StretchFactor = 1.0;
    p->pi_SyncRef = p->pi_SyncRef2 = -1;
    p->pi_TicksPerBeat = 96;
    p->pi_ViewWords[0] = 1;
    for (auto& pair : p->pi_ShownTracks) {
        pair[0] = 0;
        pair[1] = params->npp_TrackCount;
    }
    p->pi_SourceFileRecord.sf_Index[0] = p->pi_SourceFileRecord.sf_Index[1] = -1;
    p->pi_ViewSetting = 15;
    p->pi_Indexes[0] = p->pi_Indexes[1] = -1;
    p->pi_CurrentAudioTrack = -1;
    p->pi_BytesPerSample = BytesPerSampleFromBits(params->nsp_Bits);
    p->pi_CreationTime = p->pi_ModificationTime = std::time(nullptr);
    // MF_EXISTS only describes the files at creation. It decides pi_FilesAreNew and is then left
    // out of the stored flags, so later tests of pi_MediaFlags never see it from here.
    p->pi_FilesAreNew = (params->nsp_MediaFlags & MF_EXISTS) ? 0 : 1;
    p->pi_MediaFlags = flags & ~MF_EXISTS;
    p->pi_ViewCount = 1;
    p->pi_HarmonyKey = p->pi_HarmonyVariant = -1;
    p->pi_Pako.pako_BG = p->pi_Pako.pako_FG = 0xFFFFFFFF;
    p->pi_ProjectDate = kNoProjectDate;
    // The project-file words start as a new project of the files has them.
    p->pi_WordA = 2;
    p->pi_WordB = 4;
    p->pi_LevelSource = 1;
    p->pi_MixAllTracks = 1;
    for (float& level : p->pi_Levels)
        level = 1.0f;
    p->pi_DiscEntry.value1 = p->pi_DiscEntry.value2 = -1;

    // An arrangement's tracks are created with a length of 10, and the length asked for is kept
    // here until pi_Size takes it after the loop.
    int32_t rememberedLength = params->nsp_Length;
    if (kind == PROJEKT_KIND_WAVE) {
        p->pi_SamplesPerUnit = p->pi_Periods * 60.0 / p->pi_BPM;
        p->pi_RasterOn = 0;
        p->pi_SnapMode = 3;
        p->pi_ViewWords[1] = p->pi_ViewWords[2] = 1;
        // With creation flag 0x10 the wave project is detached: it joins no list, and bit 0x08
        // records this for DeleteProjekt, which must then neither unlink it nor trim the page
        // pool.
        if (params->npp_CreationFlags & 0x10)
            p->pi_VideoFlags |= 0x08;
        else
            AddTailNode(&SampleBase->sb_ProjektList, p, &SampleBase->sb_ProjektCount, 0);
    } else {
        p->pi_SamplesPerUnit = 1000.0;
        p->pi_SnapMode = 1;
        p->pi_RasterOn = 1;
        // Linked before its tracks exist, so it can already be found in the list while the rest of
        // this function runs; DeleteProjekt takes it out again if a track fails.
        AddTailNode(&SampleBase->sb_PLProjektList, p, &SampleBase->sb_PLProjektCount, 0);
        p->pi_VideoStandard = static_cast<int32_t>(params->npp_VideoStandard);
        rememberedLength = params->nsp_Length;
        params->nsp_Length = 10;
    }
    // The names must be in place before the tests below, because preview, take and effect
    // arrangements are recognised by the extension in pi_FileName.
    CopyName(p->pi_FileName, params->npp_Name);
    CopyName(p->pi_InitialFileName, params->npp_Name);
    CopyName(p->pi_DirName, params->npp_Folder);
    // A preview, take or effect arrangement plays with the headroom of the
    // project it was made from.
    if (IsPreviewProjekt(p) || IsTakeProjekt(p) || IsEffectProjekt(p))
        if (ProjektInfo* current = HookCurrentProject(); current && current != p)
            p->pi_ShiftBits = current->pi_ShiftBits;

    for (int32_t i = 0; i < params->npp_TrackCount; ++i) {
        char fileName[MODEL_NAME_LEN];
        BuildSampleFileNameIn(p->pi_DirName, p->pi_FileName, i, fileName, params->nsp_MediaFlags,
                              params->npp_TrackCount, nullptr,
                              params->nsp_FileName[0] ? params->nsp_FileName : nullptr);
        if (kind == PROJEKT_KIND_VIP)
            params->nsp_MediaFlags = MF_TRACK | MF_STEREO;
        SampleInfo* s = CreateSample(p, params, fileName, true);
        if (!s) {
            // Bit 0x1000 makes DeleteProjekt skip DeleteSampleFiles. Without it, a failed attempt
            // to open existing files would hand those files over for deletion.
            if ((options & CP_FILES_EXIST) && (p->pi_MediaFlags & MF_FILE))
                p->pi_Flags |= 0x1000;
            DeleteProjekt(p);
            return nullptr;
        }
        AddTailNode(&p->pi_SampleInfoList, s, &p->pi_SampleInfoCount, 0);
        s->si_Rate = p->pi_Periods;
        NameTrack(s, params->nsp_MediaFlags, i);
        s->si_TrackNumber = i;
        const uint32_t mf = params->nsp_MediaFlags;
        // Overviews are made for the samples of wave projects other than MIDI, video and pictures.
        // The caller can turn them off with CP_NO_OVERVIEWS, and the draw mode options can do so
        // for the whole program.
        if (kind == PROJEKT_KIND_WAVE && mf != MF_MIDI && !(mf & MF_VIDEO) && mf != MF_PICTURE &&
            !(options & CP_NO_OVERVIEWS) && !(GetArrangerDrawModeOptions() & DRAW_MODE_NO_OVERVIEWS)) {
            char header[MODEL_NAME_LEN];
            BuildHeaderFilePath(p->pi_DirName, p->pi_FileName, i, header, false);
            if (!CreateOverviewSamples(p, s, params, header, 0, 0)) {
                DeleteProjekt(p);
                return nullptr;
            }
        }
    }

    if (kind == PROJEKT_KIND_WAVE) {
        p->pi_Size = params->nsp_Length;
        if (p->pi_MediaFlags & MF_VIDEO)
            GetProjectFileServices().LoadVideoDescriptionFile(p);
    } else {
        GetAudioEngineServices().InitProjectAudio(p);
        if (!(options & CP_NO_MASTER_TRACK)) {
            GetMixerServices().PrepareMixerTracks(p);
            GetEffectServices().InitMasterAudioFX(p);
            NewSampleParams master{};
            master.Init();
            master.nsp_MediaFlags = MF_TRACK | MF_STEREO;
            // A master track that cannot be created does not fail the project. GetMasterTrack then
            // returns null, as it does after CP_NO_MASTER_TRACK, so callers must expect that.
            if (SampleInfo* m = CreateSample(p, &master, nullptr, true)) {
                CopyName(m->si_Name, "Master");
                m->si_Rate = p->pi_Periods;
                AddTailNode(&p->pi_MasterTrackList, m, &p->pi_MasterTrackCount, 0);
            }
        }
        p->pi_Size = rememberedLength;
    }

    // This is an exact comparison: a project with any media flag besides MF_FILE is not written at
    // this point.
    if (p->pi_MediaFlags == MF_FILE)
        SaveProjekt(p, 0);

    if (kind == PROJEKT_KIND_VIP) {
        p->pi_Res[0] = SampleBase->sb_NewProjektRes[0];
        p->pi_Res[1] = SampleBase->sb_NewProjektRes[1];
        p->pi_AspectRatio = SampleBase->sb_NewProjektAspectRatio;
        // Must be set before the storyboard branch below, which divides by it; a default that is
        // not positive becomes 25.
        p->pi_FrameRate = SampleBase->sb_NewProjektFrameRate > 0 ? SampleBase->sb_NewProjektFrameRate : 25.0;
        p->pi_VideoDefaultFlags = 1;
        auto setting = [&](const char* key, int32_t def) {
            return GetSettingsServices().GetProgramSetting("Project", key, def);
        };
        if (setting("AntiCroppingBmps", 0))
            p->pi_VideoFlags |= 0x80000;
        if (setting("AntiCroppingVideos", 0))
            p->pi_VideoFlags |= 0x100000;
        if (setting("AntiCroppingTitles", 0))
            p->pi_VideoFlags |= 0x200000;
        // The setting says whether to loop and the flag says not to, so the flag is set only when
        // the setting is explicitly 0.
        if (setting("PlayLoop", 1) == 0)
            p->pi_ViewFlags |= PI_VIEW_NO_LOOP;
        if (GetViewServices().IsMultiTrackLayoutActive()) {
            p->pi_DrawMode = GetViewServices().ChooseViewMode(p);
            p->pi_TimeUnit = 6;
        } else {
            p->pi_DrawMode = GetViewServices().FirstStoryboardDrawMode();
            p->pi_TimeUnit = 3;
            // In the storyboard one grid unit is one picture: at 48000 Hz and 25 pictures a second
            // that is 1920 samples.
            p->pi_SamplesPerUnit = p->pi_Periods / p->pi_FrameRate;
        }
        if (!(options & CP_KEEP_STORYBOARD_INDICATOR))
            GetViewServices().SetStoryboardIndicator(GetViewServices().IsStoryboardDrawMode(p->pi_DrawMode));
    }
    p->pi_Indexes[2] = p->pi_Indexes[3] = -1;
    if (kind == PROJEKT_KIND_VIP)
        GetMixerServices().CreateProjectMixer(p);
    return p;
}

// Takes the project apart from the outside in: first playback, view and services let go of it
// while its tracks still exist, then the samples and lists are freed, then it is unlinked, and the
// record goes last. The caller's pointer is invalid afterwards. It also serves CreateProjekt for
// half-built projects, so each step must cope with empty lists and null pointers.
void DeleteProjekt(ProjektInfo* p)
{
    if (!p) {
        ShowInternalError("No PI in DeleteProjekt", INTERN_PI, 152);
        return;
    }
    ReleaseProjectFromPlayback(p);
    GetViewServices().ReleaseProjektView(p);
    if (p->pi_Kind == PROJEKT_KIND_VIP)
        GetMixerServices().DeleteProjectMixer(p);
    // Has to happen while the samples are still linked. A project whose creation failed before its
    // first sample has nothing to describe and is not written.
    if (p->pi_Kind == PROJEKT_KIND_WAVE && (p->pi_MediaFlags & MF_FILE) && p->pi_SampleInfoCount > 0)
        SaveProjekt(p, 0);
    GetShellServices().ReleaseProjektResources(p);
    GetImportServices().DeleteReaderFrameBuffer(p);
    GetVideoServices().ReleaseProjectVfxPlugin(p);
    GetVideoServices().ReleaseJpxSession(p);
    GetPictureServices().ReleaseProjectFrames(p);
    GetTvRecorderServices().ReleaseProjektRecorderData(p);
    // Listeners hear of the deletion while tracks and objects can still be read.
    NotifyProjectEvent(p, nullptr, ProjectEvent::Deleted, 0);

    // Gathers what DeleteSampleFiles needs before the samples holding it are gone: the name of the
    // last sample without a file of its own, and whether the first sample has a reference kind
    // other than 5.
    char lastOwnless[MODEL_NAME_LEN] = "";
    bool firstHadReference = false;
    bool first = true;
    // Takes the head each time, so DeleteOneSample has to unlink the sample for the loop to end.
    while (auto* sample = FirstEntry<SampleInfo>(&p->pi_SampleInfoList)) {
        if ((sample->si_MediaFlags & MF_NO_OWN_FILE) && sample->si_Extension)
            CopyName(lastOwnless, sample->si_Extension->fsi_Name);
        if (first && sample->si_Extension && sample->si_Extension->fsi_ReferenceKind != 5)
            firstHadReference = true;
        first = false;
        DeleteOneSample(p, sample);
    }
    while (auto* m = FirstEntry<SampleInfo>(&p->pi_MasterTrackList))
        DeleteOneSample(p, m);
    if (p->pi_MidiArray) {
        FreeMem(p->pi_MidiArray, static_cast<LONG>(p->pi_MidiArraySize), 16);
        p->pi_MidiArray = nullptr;
    }
    FreeRangeList(&p->pi_RangeList, &p->pi_RangeCount);
    FreeCursorList(&p->pi_CursorList, &p->pi_CursorCount);
    FreeDspMarkerList(&p->pi_DspMarkerList, &p->pi_DspMarkerCount);
    FreeObjectList(&p->pi_PlaceHolderList, &p->pi_PlaceHolderCount);
    FreeUndoProjekte(p);

    // Other code reads this shared pointer, which would otherwise point to freed memory.
    if (SampleBase->sb_CurrentWaveProjekt == p)
        SampleBase->sb_CurrentWaveProjekt = nullptr;
    // Read into a local because it is needed once more after the record has been freed.
    const bool detached = p->pi_Kind == PROJEKT_KIND_WAVE && (p->pi_VideoFlags & 0x08);
    if (p->pi_Kind == PROJEKT_KIND_WAVE) {
        // Membership is tested before unlinking, since RemoveNode lowers the count of the list.
        // The MIDI projects of an arrangement, for example, have already been taken off their own
        // list when they arrive here and must not be counted off this one.
        if (!detached && ListContains(&SampleBase->sb_ProjektList, p))
            RemoveNode(p, &SampleBase->sb_ProjektCount, 0);
    } else if (ListContains(&SampleBase->sb_PLProjektList, p))
        RemoveNode(p, &SampleBase->sb_PLProjektCount, 0);

    if (p->pi_Kind == PROJEKT_KIND_WAVE && (p->pi_MediaFlags & MF_FILE) && !(p->pi_Flags & 0x1000))
        GetProjectFileServices().DeleteSampleFiles(p, firstHadReference, lastOwnless);
    if (p->pi_Kind == PROJEKT_KIND_VIP) {
        GetProjectFileServices().ForgetMovieLoads(p);
        // Each MIDI project is taken off the list before it is deleted by a nested call. An entry
        // that is the arrangement itself is only unlinked, because it is being deleted already.
        while (auto* midi = static_cast<ProjektInfo*>(RemoveHeadNode(&p->pi_MidiProjects, &p->pi_MidiProjectCount, 0)))
            if (midi != p)
                DeleteProjekt(midi);
        GetViewServices().NotifyVipSelectors(nullptr);
        if (!(p->pi_StateFlags & PI_STATE_DISC_MENU))
            GetShellServices().AddToRecentFileList(p);
    }
    // The size given to FreeMem is worked out from the text, so each of these must have been
    // allocated with exactly its length plus one, in category 12. Shortening a text in place would
    // make that size wrong.
    for (char* text : {p->pi_InfoComment, p->pi_InfoSoftware, p->pi_InfoCopyright, p->pi_InfoName, p->pi_InfoSubject,
                       p->pi_InfoKeywords, p->pi_InfoEngineer, p->pi_InfoTechnician, p->pi_InfoArtist, p->pi_MediaTitle,
                       p->pi_MediaArtist, p->pi_MediaAlbum})
        if (text)
            FreeMem(text, static_cast<LONG>(std::strlen(text) + 1), 12);
    // These blocks and the thumbnail picture are released with free and so must come from malloc,
    // unlike the texts above.
    for (void* block : p->pi_DiscHeap)
        std::free(block);
    std::free(p->pi_Thumbnail.pt_Picture);
    // No destructor runs for the record, so a new field that owns memory needs its own release
    // above this line.
    FreeMem(p, sizeof(ProjektInfo), CAT_PI);
    if (!detached)
        TrimPagePool();
}

// A null text clears its entry, and so does a failed allocation. The old text is freed before the
// new one is copied, so an argument must not be the project's own current text.
void SetProjektMediaTexts(ProjektInfo* p, const char* title, const char* artist, const char* album)
{
    if (!p)
        return;
    const auto replace = [](char*& slot, const char* text) {
        if (slot)
            FreeMem(slot, static_cast<LONG>(std::strlen(slot) + 1), 12);
        slot = nullptr;
        if (!text)
            return;
        const size_t size = std::strlen(text) + 1;
        if ((slot = static_cast<char*>(AllocMem(static_cast<LONG>(size), 12))))
            std::memcpy(slot, text, size);
    };
    replace(p->pi_MediaTitle, title);
    replace(p->pi_MediaArtist, artist);
    replace(p->pi_MediaAlbum, album);
}

// Changes only the name in the record and what shows it; no file is renamed and the change count
// stays as it is, which callers see to themselves.
void RenameProjekt(ProjektInfo* p, const char* name)
{
    if (!p)
        return;
    CopyName(p->pi_FileName, name);
    UpdateProjektTitle(p);
    // The disc being authored lists the movie by its name.
    GetDiscServices().MarkCurrentDiscProjektChanged();
}

const char* GetProjektNameOrNoVIP(ProjektInfo* p) { return p ? p->pi_FileName : "No VIP"; }

void SetTrackNumber(SampleInfo* track, int32_t number, bool keepName)
{
    if (!track)
        return;
    track->si_TrackNumber = number;
    if (!keepName)
        track->si_Name[0] = 0;
}

// Copies nothing but the positions and sizes in the tracks' view records. Tracks are paired by
// order and the shorter list ends the copy: with 5 source and 3 target tracks the last two are
// ignored.
void CopyProjektSettings(ProjektInfo* target, ProjektInfo* source)
{
    if (!target || !source)
        return;
    SampleInfo* from = FirstEntry<SampleInfo>(&source->pi_SampleInfoList);
    for (SampleInfo* to = FirstEntry<SampleInfo>(&target->pi_SampleInfoList); from && to;
         from = NextEntry(from), to = NextEntry(to))
        for (size_t v = 0; v < std::size(to->si_Views); ++v) {
            to->si_Views[v].tv_FirstPos = from->si_Views[v].tv_FirstPos;
            to->si_Views[v].tv_LastPos = from->si_Views[v].tv_LastPos;
            to->si_Views[v].tv_Top = from->si_Views[v].tv_Top;
            to->si_Views[v].tv_Height = from->si_Views[v].tv_Height;
        }
}

SampleInfo* AppendEmptyTrack(ProjektInfo* p)
{
    if (!p)
        return nullptr;
    NewSampleParams r;
    r.Init();
    r.nsp_MediaFlags = MF_TRACK | MF_STEREO;
    SampleInfo* t = CreateSample(p, &r, nullptr, true);
    if (!t)
        return nullptr;
    // Read before AddTailNode raises the count, so it is the zero-based index of the new track:
    // after 4 tracks it is 4 and the name becomes "S:  5".
    const int32_t index = p->pi_SampleInfoCount;
    t->si_Rate = p->pi_Periods;
    AddTailNode(&p->pi_SampleInfoList, t, &p->pi_SampleInfoCount, 0);
    NameTrack(t, MF_STEREO, index);
    t->si_TrackNumber = index;
    return t;
}

int32_t GetProjektChangeCount(ProjektInfo* p) { return p ? p->pi_ChangeCount : 0; }

void SetProjektChangeCount(ProjektInfo* p, int32_t n)
{
    if (!p)
        return;
    // A count of 0 means that the project matches its file, so undo is told to remember this
    // state, as it is after a save.
    if (n == 0)
        RememberUndoCopyOfFile(p);
    p->pi_ChangeCount = n;
    AfterChange(p);
}

// The text and the number passed by callers are not used.
void MarkProjektChanged(ProjektInfo* p, const char*, long)
{
    if (!p)
        return;
    ++p->pi_ChangeCount;
    AfterChange(p);
}

// Takes back one MarkProjektChanged in the count only; the change bits in pi_StateFlags stay set.
void UnmarkProjektChanged(ProjektInfo* p, const char*, long)
{
    if (!p)
        return;
    --p->pi_ChangeCount;
    GetMainFrameServices().RefreshMainFrame(2);
    if (p->pi_View)
        GetDocumentServices().UpdateProjektTitleWindows(p);
}

// A project named "VirtClip" does not count even with a view, so counting views and stepping
// through the windows pass over it.
bool HasProjektView(ProjektInfo* p) { return p && p->pi_View && strcasecmp(p->pi_FileName, "VirtClip") != 0; }

bool IsVIPInList(ProjektInfo* pointer)
{
    return pointer && SampleBase && ListContains(&SampleBase->sb_PLProjektList, pointer);
}

bool IsMidiProjektOf(ProjektInfo* arrangement, ProjektInfo* pointer)
{
    return arrangement && pointer && ListContains(&arrangement->pi_MidiProjects, pointer);
}

// The order matters: the flags are read only after the pointer was found in the list, so a pointer
// to a deleted project is not followed.
bool IsVIPChangedInList(ProjektInfo* p) { return IsVIPInList(p) && (p->pi_StateFlags & PI_STATE_CHANGED); }

bool AnyVIPChanged()
{
    if (!SampleBase)
        return false;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (IsVIPChangedInList(p))
            return true;
    return false;
}

// The MIDI projects of open arrangements count as well, although they are not in sb_ProjektList. A
// detached wave project is not found.
bool IsWaveProjektInList(ProjektInfo* pointer)
{
    if (!pointer || !SampleBase)
        return false;
    if (ListContains(&SampleBase->sb_ProjektList, pointer))
        return true;
    for (auto* a = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); a; a = NextEntry(a))
        if (IsMidiProjektOf(a, pointer))
            return true;
    return false;
}

bool IsValidProjekt(ProjektInfo* pointer) { return IsVIPInList(pointer) || IsWaveProjektInList(pointer); }

// These three kinds differ from other arrangements by nothing but the extension in pi_FileName, so
// renaming a project can change the answer.
bool IsPreviewProjekt(ProjektInfo* p) { return p && p->pi_Kind == PROJEKT_KIND_VIP && HasExtension(p, ".PRV"); }
bool IsTakeProjekt(ProjektInfo* p) { return p && p->pi_Kind == PROJEKT_KIND_VIP && HasExtension(p, ".TAK"); }
bool IsEffectProjekt(ProjektInfo* p) { return p && p->pi_Kind == PROJEKT_KIND_VIP && HasExtension(p, ".AFX"); }

// The first sample's flags decide, and the project's own are used only while it has no sample.
// Anything but a wave project gives 0, so the three tests below then answer false.
uint32_t GetWaveProjektSampleFormat(ProjektInfo* p)
{
    if (!p || p->pi_Kind != PROJEKT_KIND_WAVE)
        return 0;
    SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    return s ? s->si_MediaFlags : p->pi_MediaFlags;
}

bool IsWaveProjektVideo(ProjektInfo* p) { return (GetWaveProjektSampleFormat(p) & MF_VIDEO) != 0; }
bool IsWaveProjektWaveFile(ProjektInfo* p) { return (GetWaveProjektSampleFormat(p) & MF_WAVEFILE) != 0; }
// All three bits of the mask must be set; a plain test against 0 would accept any one of them.
bool IsWaveProjektExternalWave(ProjektInfo* p) { return (GetWaveProjektSampleFormat(p) & 0x20000022) == 0x20000022; }

// A wave project answers with the file name of its first sample if that has an extension record,
// anything else with folder and name joined: "C:/films" and "a.mvm" give "C:/films/a.mvm". A text
// too long for the buffer is cut, and false means that the result is empty.
bool GetProjektSourceName(ProjektInfo* p, char* buffer, int size)
{
    if (!p || !buffer || size <= 0)
        return false;
    SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    if (p->pi_Kind == PROJEKT_KIND_WAVE && s && s->si_Extension)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", s->si_Extension->fsi_Name);
    else {
        std::string joined = p->pi_DirName;
        if (!joined.empty() && joined.back() != '/' && joined.back() != '\\')
            joined += '/';
        joined += p->pi_FileName;
        std::snprintf(buffer, static_cast<size_t>(size), "%s", joined.c_str());
    }
    return buffer[0] != 0;
}

SampleInfo* GetMasterTrack(ProjektInfo* p) { return p ? FirstEntry<SampleInfo>(&p->pi_MasterTrackList) : nullptr; }

PlayListEntry* GetFirstMasterTrackObject(ProjektInfo* p)
{
    SampleInfo* m = GetMasterTrack(p);
    return m ? FirstEntry<PlayListEntry>(&m->si_PlayListEntryList) : nullptr;
}

// The project may or may not exist when this returns, so callers must not read it without checking
// the list first. An arrangement with a window is closed through that window. One that plays
// without a view is only stopped and stays for a later call. A wave project stays while it is the
// active document or its samples are in use.
void CloseProjekt(ProjektInfo* p)
{
    if (!p)
        return;
    if (p->pi_Kind == PROJEKT_KIND_VIP) {
        // The service entry itself is tested: if no provider filled it, the arrangement is not
        // left to a window that cannot be closed but goes on to the steps below.
        if (p->pi_FrameWindow && GetDocumentServices().CloseFrameWindow) {
            GetDocumentServices().CloseFrameWindow(p);
            return;
        }
        if (GetAudioEngineServices().IsPlaying() && GetAudioEngineServices().GetPlayingProject() == p && !p->pi_View) {
            GetAudioEngineServices().StopPlaying();
            return;
        }
        DeleteProjekt(p);
        return;
    }
    if (GetDocumentServices().GetActiveDocumentProjekt() == p)
        return;
    if (SampleOfProjektInUse(p))
        return;
    DeleteProjekt(p);
}

void CloseMarkedVIPs()
{
    if (!SampleBase)
        return;
    auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList);
    while (p) {
        // Fetched first, because CloseProjekt may free p and its links with it.
        auto* next = NextEntry(p);
        if (p->pi_StateFlags & PI_STATE_CLOSE_MARK)
            CloseProjekt(p);
        p = next;
    }
}

namespace {
// A wave project survives this when it is playing, is on the kept-open stack, or lacks the close
// mark while only marked ones are wanted. CloseProjekt then applies its own tests to the rest.
void CloseWaveProjekte(bool markedOnly)
{
    if (!SampleBase || g_KeepWaveProjekte)
        return;
    auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList);
    while (p) {
        auto* next = NextEntry(p);
        const bool playing = GetAudioEngineServices().IsPlaying() && GetAudioEngineServices().GetPlayingProject() == p;
        const bool kept = std::find(g_WaveProjekteKeptOpen.begin(), g_WaveProjekteKeptOpen.end(), p) !=
                          g_WaveProjekteKeptOpen.end();
        if ((!markedOnly || (p->pi_StateFlags & PI_STATE_CLOSE_MARK)) && !playing && !kept)
            CloseProjekt(p);
        p = next;
    }
}
} // namespace

void CloseMarkedWaveProjekte() { CloseWaveProjekte(true); }
void CloseUnusedWaveProjekte() { CloseWaveProjekte(false); }

// Closes arrangements until none is left or one carries PI_STATE_KEEP_OPEN, the mark of a close
// that was refused. True means that both lists are empty at the end, so a wave project still in
// use also gives false.
bool CloseAllVIPs()
{
    if (!SampleBase)
        return true;
    GetMusicServices().EndSmartPreview();
    while (RemoveHeadNode(&SampleBase->sb_ViewEntryList, &SampleBase->sb_ViewEntryCount, 0)) {}
    // Marks from an earlier attempt are cleared, so that a mark seen in the loop comes from this
    // run.
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        p->pi_StateFlags &= ~PI_STATE_KEEP_OPEN;
    bool stopped = false;
    // Starts from the head each time instead of stepping to a neighbour, since closing one project
    // may change the list.
    while (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList)) {
        if (p->pi_StateFlags & PI_STATE_KEEP_OPEN) {
            stopped = true;
            break;
        }
        p->pi_VideoFlags &= ~0x40000u;
        CloseProjekt(p);
        // The address is compared with the head first. Only if the project is still there are its
        // flags read, because otherwise it may have been freed.
        if (FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList) == p && !(p->pi_StateFlags & PI_STATE_KEEP_OPEN)) {
            // The window refused to close without marking itself: do not spin.
            p->pi_StateFlags |= PI_STATE_KEEP_OPEN;
        }
    }
    // Comes after the arrangements, because CloseProjekt keeps a wave project as long as its
    // samples have users.
    CloseUnusedWaveProjekte();
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        p->pi_StateFlags &= ~PI_STATE_KEEP_OPEN;
    if (stopped)
        return false;
    DeleteTempReplayFiles();
    return SampleBase->sb_PLProjektCount == 0 && SampleBase->sb_ProjektCount == 0;
}

bool SaveProjekt(ProjektInfo* p, int mode)
{
    if (!p)
        return false;
    bool ok = true;
    if (p->pi_Kind == PROJEKT_KIND_WAVE) {
        ok = GetProjectFileServices().SaveWaveProjektHeaderFile(p);
    } else {
        // Bit 0x40000 is hidden from the writer during the save and put back afterwards, whether
        // the save succeeded or not.
        const uint32_t kept = p->pi_VideoFlags & 0x40000;
        p->pi_VideoFlags &= ~0x40000u;
        ok = GetProjectFileServices().SaveProjectChecked(p, mode);
        p->pi_VideoFlags |= kept;
    }
    if (!ok)
        return false;
    // A project with bit 0x40000 keeps its change count and title mark although the save
    // succeeded, so it still counts as unsaved.
    if (!(p->pi_VideoFlags & 0x40000)) {
        RememberUndoCopyOfFile(p);
        p->pi_ChangeCount = 0;
        // The window's title loses its mark of unsaved changes.
        UpdateProjektTitle(p);
    }
    return true;
}

// A wave project without files has nothing to write and counts as saved. Unlike SaveProjekt, this
// leaves the undo state and the window title alone.
bool SaveWaveProjektHeader(ProjektInfo* p)
{
    if (!p || p->pi_Kind != PROJEKT_KIND_WAVE)
        return false;
    if (!(p->pi_MediaFlags & MF_FILE))
        return true;
    if (!GetProjectFileServices().SaveWaveProjektHeaderFile(p))
        return false;
    p->pi_ChangeCount = 0;
    return true;
}

// The lowest number from 1 to 99 that no open arrangement with the same initial name uses: with 1
// and 3 taken it is 2, with all 99 taken it is 0. pi_InitialFileName does not follow
// RenameProjekt, so copies stay numbered together after one is renamed.
int32_t FindFreeProjektNumber(const char* initialFileName)
{
    if (!SampleBase)
        return 1;
    for (int32_t n = 1; n <= 99; ++n) {
        bool used = false;
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p && !used; p = NextEntry(p))
            used = p->pi_CopyNumber == n &&
                   strcasecmp(p->pi_InitialFileName, initialFileName ? initialFileName : "") == 0;
        if (!used)
            return n;
    }
    return 0;
}

int32_t CountVIPsWithView()
{
    int32_t n = 0;
    if (SampleBase)
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
            n += HasProjektView(p) ? 1 : 0;
    return n;
}

ProjektInfo* FindFirstVIPWithView()
{
    if (SampleBase)
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
            if (HasProjektView(p))
                return p;
    return nullptr;
}

// With force the tempo is refused as soon as the project has tempo objects; without it the tempo
// is set in any case. pi_BPMInitial is written only while it holds no valid tempo and there are no
// tempo objects, so the first tempo set this way stays on record.
bool SetProjektTempo(ProjektInfo* p, double bpm, bool force, bool redraw)
{
    if (!p || bpm <= 0)
        return false;
    const int32_t n = CountTempoObjects(p);
    if (force && n > 0)
        return false;
    if ((force || n == 0) && !IsValidTempo(p->pi_BPMInitial))
        p->pi_BPMInitial = bpm;
    p->pi_BPM = bpm;
    if (p->pi_RasterDivision == 0)
        p->pi_RasterDivision = 4;
    // The service is given only the project, so tempo and raster division must be stored before
    // this call.
    if (GetViewServices().GetGridLengthInSamples)
        p->pi_SamplesPerUnit = GetViewServices().GetGridLengthInSamples(p);
    RefreshProjektViews(p);
    if (redraw)
        GetViewServices().RedrawArrangement(p, 0);
    return true;
}

void RefreshProjektViews(ProjektInfo* p) { NotifyProjectEvent(p, nullptr, ProjectEvent::ViewStateRecomputed, 0); }

// Divisions 1 to 16 map to 0 to 6, so 8 gives 4. The numbers 7 to 9 belong to the other cases,
// which is why 32 and 64 continue at 10 and 11. A raster that is off, or a division not listed,
// gives 9.
int32_t GetProjektTimeUnitIndex(ProjektInfo* p)
{
    if (!p || p->pi_RasterOn == 0)
        return 9;
    if (p->pi_TimeUnit != 6)
        return p->pi_SnapMode == 2 ? 7 : 8;
    switch (p->pi_RasterDivision) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 6: return 3;
    case 8: return 4;
    case 12: return 5;
    case 16: return 6;
    case 32: return 10;
    case 64: return 11;
    default: return 9;
    }
}

// Uses other numbers than GetProjektTimeUnitIndex: here 7 is a raster without a listed division
// and 8 is no raster. Division 32 therefore gives 7 here but 10 there.
int32_t GetProjektGridStepIndex(ProjektInfo* p)
{
    if (!p)
        return 8;
    if (p->pi_RasterOn && p->pi_TimeUnit == 6) {
        const int32_t divisions[] = {1, 2, 4, 6, 8, 12, 16};
        for (int32_t i = 0; i < 7; ++i)
            if (divisions[i] == p->pi_RasterDivision)
                return i;
    }
    return p->pi_RasterOn == 1 ? 7 : 8;
}

uint32_t GetProjektOverwriteLockState(ProjektInfo* p) { return p && (p->pi_VideoFlags & 0x20000) ? 0x20001 : 0; }

namespace {

// The folder keeps its last separator, so joining both parts gives the path again: "C:/a/b.mvm"
// becomes "C:/a/" and "b.mvm". A path without a separator gives an empty folder.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.find_last_of("/\\");
    folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WorkFolder(int number)
{
    char folder[MODEL_NAME_LEN] = "";
    GetSettingsServices().GetWorkFolder(number, folder, sizeof folder);
    return folder;
}

// Tries to open the file for reading, so a file that exists but cannot be opened counts as absent.
bool FileExistsOnDisk(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

// Compares names alone, so an arrangement from another folder matches too. Those with bit 0x20000
// are left out.
bool OtherArrangementNamed(ProjektInfo* self, const std::string& name)
{
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (p != self && !(p->pi_VideoFlags & 0x20000) && strcasecmp(p->pi_FileName, name.c_str()) == 0)
            return true;
    return false;
}

} // namespace

ProjektInfo* CreateProjektForFile(const char* fileName, ProjektInfo* templateProject)
{
    if (!templateProject)
        templateProject = HookCurrentProject();
    // Works on a copy, because CreateProjekt writes to its parameters and the global defaults must
    // stay as they are.
    NewProjektParams params = GlobalNewProjekt;
    params.nsp_FileName[0] = 0;
    // The parameters keep only a pointer into this string, so it has to live until CreateProjekt
    // has returned.
    const std::string folder = WorkFolder(1);
    params.npp_Name = fileName;
    params.npp_Folder = folder.c_str();
    params.npp_TrackCount = GetEditingServices().GetDefaultTrackCount();
    // A sample count equal to the rate is one second, 48000 at 48000 Hz. It is set again below
    // when the template brings its own rate.
    params.nsp_Length = params.npp_SampleRate;
    SampleInfo* firstTrack = templateProject ? FirstEntry<SampleInfo>(&templateProject->pi_SampleInfoList) : nullptr;
    if (firstTrack) {
        params.npp_TrackCount = templateProject->pi_SampleInfoCount;
        params.npp_Kind = templateProject->pi_Kind;
        params.npp_SampleRate = templateProject->pi_Periods;
        params.nsp_Bits = firstTrack->si_Bits;
        params.nsp_Length = params.npp_SampleRate;
    }
    ProjektInfo* p = CreateProjekt(&params, CP_KEEP_STORYBOARD_INDICATOR);
    if (p && firstTrack) {
        p->pi_DrawMode = templateProject->pi_DrawMode;
        p->pi_MultiLineView = templateProject->pi_MultiLineView;
    }
    return p;
}

ProjektSaveResult SaveProjektChanges(ProjektInfo* p, int mode)
{
    using Outcome = ProjektSaveResult::Outcome;
    if (!p)
        return {Outcome::Failed, {}};
    // A project the user has not named yet needs a file name first, so the save turns into
    // SaveProjektAs. Later saves go straight to the stored folder and name.
    if (!p->pi_UserNamed)
        return SaveProjektAs(p, mode, nullptr, nullptr, 0);
    const std::string path = JoinPathString(p->pi_DirName, p->pi_FileName);
    if (p->pi_Kind == PROJEKT_KIND_VIP && !GetProjectFileServices().ConfirmSaveOverOpenedMovie(p, path.c_str()))
        return {Outcome::Cancelled, path};
    return {SaveProjekt(p, mode) ? Outcome::Saved : Outcome::Failed, path};
}

// Asks for a file until the answer can be used or the user gives up, then puts the new name into
// the project and saves it. Giving up returns a default result and leaves the project untouched.
ProjektSaveResult SaveProjektAs(ProjektInfo* p, int mode, const char* name, bool* asked, int)
{
    using Outcome = ProjektSaveResult::Outcome;
    const auto& askFileName = GetRequesterServices().AskFileName;
    if (!p)
        return {Outcome::Failed, {}};
    if (!askFileName)
        return {};
    const std::string third = WorkFolder(3);
    // A project already in a folder that begins with work folder 3 is offered its own folder; any
    // other starts in work folder 1.
    std::string folder = !third.empty() && std::strncmp(p->pi_DirName, third.c_str(), third.size()) == 0
                             ? std::string(p->pi_DirName)
                             : WorkFolder(1);
    std::string proposal = name ? name : p->pi_FileName;
    UINT filter = 1517;
    if (p->pi_Kind == PROJEKT_KIND_WAVE)
        filter = (p->pi_MediaFlags & MF_FILE) ? 1515 : ((p->pi_MediaFlags & MF_MIDI) ? 440 : 1516);
    else if (GetEditingServices().ProposeArrangementName) {
        char made[MODEL_NAME_LEN] = "";
        GetEditingServices().ProposeArrangementName(p, made, sizeof made);
        proposal = made;
    }
    std::string path;
    for (;;) {
        char answer[MODEL_NAME_LEN * 2] = "";
        bool changed = false;
        if (!askFileName(1538, filter, (folder + proposal).c_str(), answer, sizeof answer, &changed))
            return {};
        if (asked)
            *asked = changed;
        path = answer;
        // Whatever extension was typed is replaced by the one of the kind, so "film.xyz" becomes
        // "film.MVM" for an arrangement. The checks below must use this path and not the raw
        // answer.
        if (p->pi_Kind == PROJEKT_KIND_WAVE)
            path = PathWithoutExtension(path) + ((p->pi_MediaFlags & MF_FILE) ? ".HDP" : ".RAP");
        else
            path = PathWithoutExtension(path) + ".MVM";
        std::string f, n;
        SplitPath(path, f, n);
        if (p->pi_Kind == PROJEKT_KIND_VIP && FileExistsOnDisk(path) && OtherArrangementNamed(p, n)) {
            char text[1024];
            std::snprintf(text, sizeof text, LoadResStringDefault(7740, "%s"), n.c_str());
            // A missing requester counts as answer 0 and so ends the save; only answer 1 leads
            // back to the file question.
            if ((GetRequesterServices().AskTwoButtons ? GetRequesterServices().AskTwoButtons(text, 2597, 1583) : 0) !=
                1)
                return {};
            continue; // "Nuovo nome": ask again
        }
        if (FileExistsOnDisk(path) && !GetRequesterServices().ConfirmOverwrite(path.c_str()))
            return {};
        if (p->pi_Kind == PROJEKT_KIND_VIP && !GetProjectFileServices().ConfirmSaveOverOpenedMovie(p, path.c_str()))
            return {};
        break;
    }
    std::string newFolder, newName;
    SplitPath(path, newFolder, newName);
    // A wave project with files is written as a copy by the editing service, so its own name and
    // folder are not changed here.
    if (p->pi_Kind == PROJEKT_KIND_WAVE && (p->pi_MediaFlags & MF_FILE)) {
        p->pi_UserNamed = 1;
        return {GetEditingServices().SaveWaveProjektCopyAs(p, path.c_str()) ? Outcome::Saved : Outcome::Failed, path};
    }
    // A save that fails puts the old name and folder back, so the window
    // does not show the movie under a file that was never written.
    const std::string oldName = p->pi_FileName, oldFolder = p->pi_DirName;
    const uint8_t wasNamed = p->pi_UserNamed;
    p->pi_UserNamed = 1;
    RenameProjekt(p, newName.c_str());
    CopyName(p->pi_DirName, newFolder.c_str());
    // The movie's document takes the new name and folder.
    if (p->pi_Kind == PROJEKT_KIND_VIP)
        GetDocumentServices().SetDocumentPath(p);
    // SaveProjekt is given no path, so the new name and folder have to stand in the record by now.
    const bool ok = SaveProjekt(p, mode);
    if (!ok) {
        p->pi_UserNamed = wasNamed;
        RenameProjekt(p, oldName.c_str());
        CopyName(p->pi_DirName, oldFolder.c_str());
        if (p->pi_Kind == PROJEKT_KIND_VIP)
            GetDocumentServices().SetDocumentPath(p);
        // RenameProjekt refreshed the title before the old folder was back, so the title is
        // refreshed once more.
        UpdateProjektTitle(p);
        return {Outcome::Failed, path};
    }
    if (p->pi_Kind == PROJEKT_KIND_VIP) {
        // Only the first naming of a project with bit 0x1000 stores its folder in the settings;
        // saving it elsewhere later does not change that entry.
        if (!wasNamed && (p->pi_VideoFlags & 0x1000))
            GetSettingsServices().SetProgramSettingString("MODULES", "ProjektOrdner", newFolder.c_str());
        GetViewServices().RedrawArrangement(p, 0);
    }
    GetImportServices().RefreshProjectsUsingSample(p);
    GetViewServices().RefreshProjectInfoTexts(p);
    if (SampleBase)
        CopyName(SampleBase->sb_szCurrentProjektPath, path.c_str());
    return {Outcome::Saved, path};
}

// Writes the project under another name and goes on under the old one. Name and folder are swapped
// in the record for the save and put back whether it succeeded or not.
void ExportProjektCopy(ProjektInfo* p)
{
    const auto& askFileName = GetRequesterServices().AskFileName;
    if (!p || !p->pi_View || !askFileName)
        return;
    const int32_t changes = p->pi_ChangeCount;
    const uint8_t named = p->pi_UserNamed;
    char folder[MODEL_NAME_LEN], name[MODEL_NAME_LEN];
    std::memcpy(folder, p->pi_DirName, sizeof folder);
    std::memcpy(name, p->pi_FileName, sizeof name);
    char answer[MODEL_NAME_LEN * 2] = "";
    bool changed = false;
    if (!askFileName(8378, 1517, (std::string(folder) + name).c_str(), answer, sizeof answer, &changed))
        return;
    const std::string path = PathWithoutExtension(answer) + ".mvm";
    if (FileExistsOnDisk(path) && !GetRequesterServices().ConfirmOverwrite(path.c_str()))
        return;
    std::string newFolder, newName;
    SplitPath(path, newFolder, newName);
    CopyName(p->pi_DirName, newFolder.c_str());
    CopyName(p->pi_FileName, newName.c_str());
    SaveProjekt(p, 0);
    std::memcpy(p->pi_DirName, folder, sizeof folder);
    std::memcpy(p->pi_FileName, name, sizeof name);
    // SaveProjekt sets the count to 0, but the project's own file has not been written, so its
    // unsaved changes must count again.
    p->pi_ChangeCount = changes;
    p->pi_UserNamed = named;
}

// Asks until the name is free. Cancelling, an empty name or the present name in any case leaves
// the project alone. A name in use is offered again with a number added.
void RenameProjektInteractive(ProjektInfo* p)
{
    const auto& askText = GetRequesterServices().AskText;
    if (!p || !askText)
        return;
    std::string proposal = NameWithoutExtension(p->pi_FileName);
    std::string answer;
    for (;;) {
        char text[MODEL_NAME_LEN] = "";
        if (!askText(8426, proposal.c_str(), text, sizeof text))
            return;
        answer = text;
        if (answer.empty() || strcasecmp(answer.c_str(), NameWithoutExtension(p->pi_FileName).c_str()) == 0)
            return;
        if (IsArrangementNameInUse(answer.c_str())) {
            GetRequesterServices().ShowMessageId(8428);
            char numbered[MODEL_NAME_LEN] = "";
            MakeNumberedName(answer.c_str(), 1, numbered, sizeof numbered);
            proposal = numbered;
            continue;
        }
        break;
    }
    RenameProjekt(p, (PathWithoutExtension(answer) + ".mvm").c_str());
    // No file has the new name yet, so the project counts as changed. Because it is now
    // user-named, SaveProjektChanges will write it without asking for a file.
    p->pi_ChangeCount = 1;
    p->pi_UserNamed = 1;
}

void UpdateProjektTitle(ProjektInfo* p)
{
    if (!p || !p->pi_View)
        return;
    GetDocumentServices().UpdateProjektTitleWindows(p);
    GetMainFrameServices().UpdateCaptionTexts();
}

void ActivateProjektWindow(ProjektInfo* p)
{
    if (p && p->pi_FrameWindow)
        GetDocumentServices().ActivateMdiWindow(p);
}

// Only looks towards the end of the list and does not wrap around: from the last arrangement with
// a view nothing happens. ActivatePrevVIPWindow does the same towards the start.
void ActivateNextVIPWindow(ProjektInfo* p)
{
    if (!p || CountVIPsWithView() == 0)
        return;
    for (auto* n = NextEntry(p); n; n = NextEntry(n))
        if (HasProjektView(n)) {
            ActivateProjektWindow(n);
            return;
        }
}

void ActivatePrevVIPWindow(ProjektInfo* p)
{
    if (!p || CountVIPsWithView() == 0)
        return;
    for (auto* n = PrevEntry(p); n; n = PrevEntry(n))
        if (HasProjektView(n)) {
            ActivateProjektWindow(n);
            return;
        }
}

// Runs in two passes: the first builds overviews for the samples of selected objects, the second
// marks every audio object whose wave project got one, selected or not, since those show the same
// material.
void CreateMissingOverviews(ProjektInfo* arrangement)
{
    if (!arrangement)
        return;
    std::vector<ProjektInfo*> handled;
    for (SampleInfo* t : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(t)) {
            SampleInfo* s = o->ple_SI;
            if (!(o->ple_Flags & PLE_SELECTED) || !s || !(s->si_MediaFlags & MF_AUDIO_MASK) || s->si_Overview ||
                !o->ple_PI || s->si_Rate <= 0)
                continue;
            NewSampleParams record{};
            record.Init();
            // si_Size counts the values of all channels and the parameter wants frames: 96000
            // stereo values are 48000 frames. A channel count of 0 is taken as 1.
            record.nsp_Length = static_cast<int32_t>(s->si_Size / (s->si_Channels > 0 ? s->si_Channels : 1));
            record.nsp_Bits = s->si_Bits;
            record.nsp_MediaFlags = s->si_MediaFlags | MF_EXISTS;
            char header[MODEL_NAME_LEN];
            BuildHeaderFilePath(o->ple_PI->pi_DirName, o->ple_PI->pi_FileName, 0, header, false);
            if (CreateOverviewSamples(o->ple_PI, s, &record, header, 0, OVERVIEW_BUILD))
                handled.push_back(o->ple_PI);
        }
    for (SampleInfo* t : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_SI && (o->ple_SI->si_MediaFlags & MF_AUDIO_MASK) &&
                std::find(handled.begin(), handled.end(), o->ple_PI) != handled.end()) {
                o->ple_Flags |= PLE_REDRAW;
                GetViewServices().MarkTrackForRedraw(t, -1);
            }
    if (!handled.empty())
        GetViewServices().RedrawArrangement(arrangement, 0);
}

// Playback stops before the closing, because CloseWaveProjekte passes over the project that is
// playing.
void ReleaseUnusedMedia()
{
    GetMonitorServices().ResetVideoMonitor();
    GetAudioEngineServices().StopPlaying();
    CloseUnusedWaveProjekte();
}

// A stored ratio counts only between 0.1 and 10. Otherwise the picture size decides, 1920 by 1080
// giving about 1.78, and -1 means that neither is usable.
double GetProjektAspectRatio(const ProjektInfo* project)
{
    if (!project)
        return -1.0;
    if (project->pi_AspectRatio >= 0.1 && project->pi_AspectRatio <= 10.0)
        return project->pi_AspectRatio;
    return project->pi_Res[1] > 0 ? static_cast<double>(project->pi_Res[0]) / project->pi_Res[1] : -1.0;
}

int32_t GetDefaultStillLength(const ProjektInfo* project)
{
    constexpr int32_t kStillSeconds = 5;
    int32_t rate = project && project->pi_Periods > 0 ? project->pi_Periods : GlobalNewProjekt.npp_SampleRate;
    rate = rate > 0 ? rate : 44100;
    const int32_t shown = GetSettingsServices().GetPhotoDisplayTime();
    // A negative setting counts pictures and not seconds: -50 at 25 pictures a second and 48000 Hz
    // is 2 seconds or 96000 samples.
    if (shown < 0) {
        const double fps = GetProjektFrameRate(const_cast<ProjektInfo*>(project));
        return static_cast<int32_t>(std::lround(-double(shown) * rate / (fps > 0 ? fps : 25.0)));
    }
    // A setting of 0 means 5 seconds, 240000 samples at 48000 Hz. The product is formed in 64 bits
    // and capped, because a long time would overflow the 32-bit result.
    return static_cast<int32_t>(std::min<int64_t>(int64_t(shown > 0 ? shown : kStillSeconds) * rate, INT32_MAX));
}

// Gives up one use of the first sample before closing, since CloseProjekt keeps a wave project
// whose samples are in use. If other users remain, the project stays open.
void RemoveSampleInfo(ProjektInfo* waveProject)
{
    if (!waveProject)
        return;
    SampleInfo* first = FirstEntry<SampleInfo>(&waveProject->pi_SampleInfoList);
    if (first && first->si_Users > 0)
        UnLockSample(first);
    // The playing project must not point to a record that the next call may free, so the current
    // project takes its place.
    if (GetPlayingProject() == waveProject)
        SetPlayingProject(HookCurrentProject());
    CloseProjekt(waveProject);
}
