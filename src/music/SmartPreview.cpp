#include "music/SmartPreview.h"

#include "audio/MixerChannel.h"
#include "audio/Playback.h"
#include "audio/PlayUnits.h"
#include "audio/SampleBase.h"
#include "audio/ShellServices.h"
#include "audio/WaveFile.h"
#include "core/ProgramOptions.h"
#include "core/PathNames.h"
#include "core/TextFormat.h"
#include "core/File.h"
#include "core/List.h"
#include "editing/AddFile.h"
#include "editing/EditingServices.h"
#include "editing/WaveProjektObjects.h"
#include "import/FileKinds.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ViewServices.h"
#include "model/ObjectNumbers.h"
#include "model/Markers.h"
#include "model/ObjectMoves.h"
#include "model/MasterTempo.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/SmallRecords.h"
#include "model/StretchPositions.h"
#include "model/TrackOperations.h"
#include "model/TrackObjects.h"
#include "model/Undo.h"
#include "monitor/VideoMonitorServices.h"
#include "music/FileInfo.h"
#include "music/HarmonyObjects.h"
#include "music/MidiProjects.h"
#include "music/ObjectWalk.h"
#include "music/SmartPreviewRange.h"
#include "platform/mfc/Wnd.h"
#include "platform/mmio/Mmio.h"
#include "projectfiles/ProjectFilePeeks.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "import/WebStream.h"
#include "shell/WorkFolders.h"
#include "transport/PreviewStates.h"
#include "video/TransitionInfo.h"
#include "video/TransitionPreview.h"
#include "video/TransitionSeries.h"
#include "video/VideoOutput.h"
#include "views/PositionMapping.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <strings.h>
#include <unordered_set>
#include <vector>

namespace {

constexpr const char* kSmartPreviewName = "smart.prv";
constexpr int32_t kTouchSamples = 5;
constexpr int32_t kPreviewPlayMode = 8;
constexpr int32_t k3DTransitionType = 7; // a transition whose 3D file decides
constexpr double kDemoClipGapMs = 500;
constexpr uint32_t kInsertBesideObjects = 16;
constexpr uint32_t kNoVideoSoundFlag = 0x10000000; // program flag word 0, bit 28
constexpr uint32_t kMixFlagTaken = 0x2;            // the mix flag a loaded preview takes over
constexpr uint32_t kMovedPreviewFlags = PLE_PREVIEW_INSERTED | PLE_REDRAW;

std::unique_ptr<CSmartPreviewObject> g_preview;

bool EndsWithMp3(const char* path)
{
    return strcasecmp(std::filesystem::path(path).extension().string().c_str(), ".mp3") == 0;
}

bool Overlaps(const PlayListEntry* o, int32_t from, int32_t to)
{
    return o->ple_StartZeit < to && o->ple_EndZeit > from;
}

int32_t ExtendedEnd(const PlayListEntry* o) { return std::max(o->ple_TempEndZeit, o->ple_EndZeit); }

// A free place on the track from the position on: the position moved past
// objects in the way, the one that only touches it remembered.
bool FreePlaceOnTrack(SampleInfo* track, int32_t length, int32_t rangeEnd, int32_t* position, PlayListEntry** touching)
{
    *touching = nullptr;
    for (PlayListEntry* o : ObjectsOf(track)) {
        if ((o->ple_Flags & PLE_PREVIEW_INSERTED) || !Overlaps(o, *position, *position + length))
            continue;
        if (o->ple_EndZeit <= *position + kTouchSamples) {
            *touching = o;
        } else if (o->ple_StartZeit < *position + length - kTouchSamples) {
            *position = ExtendedEnd(o);
            *touching = nullptr;
            if (*position >= rangeEnd)
                return false;
        }
    }
    return true;
}

// The two master volumes, with the mix flags when asked, as the project
// plays them.
void CopyMasterMix(ProjektInfo* from, ProjektInfo* to, bool withFlags)
{
    const ProjectMixState* source = GetProjectMixState(from);
    ProjectMixState* target = GetProjectMixState(to);
    if (!source || !target)
        return;
    if (withFlags)
        target->settings.flags = source->settings.flags;
    target->settings.masterVolume[0] = source->settings.masterVolume[0];
    target->settings.masterVolume[1] = source->settings.masterVolume[1];
}

// The track drawn again in the project's first view.
void DrawTrackInFirstView(ProjektInfo* project, SampleInfo* track)
{
    if (!project || !track)
        return;
    GetViewServices().MarkTrackForRedraw(track, 0);
    GetViewServices().RedrawDirtyTracks(project);
}

bool IsThreeDType(int type) { return type == IFK_3D_OBJECT || type == IFK_3D_TITLE; }

// Transition and 3D files: previewed between two demonstration clips.
bool IsTransitionPreviewType(int type)
{
    return type == IFK_VIDEO_EFFECT || type == IFK_3D_OBJECT || type == IFK_3D_TITLE;
}

// A preview's file through the loader, as a sample project or a movie:
// replacing the previewed file as an auxiliary file loaded as a preview of
// it. A file loaded to be inserted for real is loaded as a file of the
// arrangement: a preview of it would carry the preview's extension into the
// saved movie, which could not find it again. Transition and 3D files are
// loaded afresh, never taken from a loaded project.
ProjektInfo* LoadPreviewFile(const char* path, int type, ProjektInfo* target, bool replace)
{
    const DWORD flags = IsTransitionPreviewType(type) ? LF_PREVIEW | LF_NO_REUSE : replace ? LF_PREVIEW : 0;
    ProjektInfo* loaded = LoadProject(path, replace ? LOAD_MODE_AUXILIARY : LOAD_MODE_EDIT, target, flags, 0, -1,
                                      120.0f, nullptr);
    if (!loaded || (loaded->pi_Kind != PROJEKT_KIND_WAVE && loaded->pi_Kind != PROJEKT_KIND_VIP))
        return nullptr;
    const ProjectMixState* preview = GetProjectMixState(FindSmartPreviewProject());
    ProjectMixState* own = GetProjectMixState(loaded);
    if (preview && own && (preview->settings.flags & kMixFlagTaken))
        own->settings.flags |= kMixFlagTaken;
    return loaded;
}

// A movie the preview made goes with the picture projects only its objects
// used; the project being played stays.
void CloseLoadedMovie(ProjektInfo* movie)
{
    ProjektInfo* playing = GetAudioEngineServices().GetPlayingProject();
    if (movie == playing) {
        GetAudioEngineServices().StopPlaying();
        GetAudioEngineServices().SetPlayingProject(nullptr);
    }
    movie->pi_StateFlags |= PI_STATE_CLOSE_MARK;
    SetSourceProjectFlags(movie, PI_STATE_CLOSE_MARK, MF_PICTURE);
    CloseMarkedVIPs();
    CloseMarkedWaveProjekte();
}

// The movie the preview went into while it is still one of the program's:
// a movie closed since is gone with its objects.
ProjektInfo* LiveTarget(const CSmartPreviewObject* preview)
{
    ProjektInfo* target = preview->Target();
    return IsVIPInList(target) ? target : nullptr;
}

} // namespace

bool IsSmartPreviewProject(const ProjektInfo* project)
{
    return project && project->pi_Kind == PROJEKT_KIND_VIP && strcasecmp(project->pi_FileName, kSmartPreviewName) == 0;
}

ProjektInfo* FindSmartPreviewProject()
{
    if (!SampleBase)
        return nullptr;
    for (ProjektInfo* p : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
        if (IsSmartPreviewProject(p))
            return p;
    return nullptr;
}

bool IsRemoteSource(const char* path)
{
    if (!path)
        return false;
    for (const char* scheme : {"ftp://", "mms://", "http://"})
        if (strncasecmp(path, scheme, std::strlen(scheme)) == 0)
            return true;
    return false;
}

bool IsProjectFileType(int type) { return type == IFK_OBJECT_FILE || (type >= 200 && type <= 203); }

bool IsPreviewableType(const char* path, int type)
{
    switch (type) {
    case IFK_WAVE:
    case IFK_ACCEPTED:
    case 48:
    case 49:
    case 50:
    case IFK_PICTURE:
    case IFK_VIDEO_EFFECT:
    case IFK_OGG:
    case IFK_3D_OBJECT:
    case IFK_3D_TITLE: return true;
    case IFK_AIFF:
    case IFK_MULTI_AUDIO: return path && EndsWithMp3(path); // MP3 files come through either module
    default: return IsProjectFileType(type);
    }
}

bool CanPreviewInMovie(const char* path, int type)
{
    switch (type) {
    case IFK_WAVE:
    case 48:
    case 49:
    case 50:
    case IFK_OGG: return true;
    case IFK_ACCEPTED: return path && IsVisualFile(path);
    case IFK_OBJECT_FILE: return path && IsSingleAudioObjectFile(path);
    case IFK_AIFF:
    case IFK_MULTI_AUDIO: return path && EndsWithMp3(path);
    default: return false;
    }
}

bool IsInMoviePreviewMode()
{
    if (!GetAudioEngineServices().IsPlaying() || !(ProgramOptionFlags() & kPreviewInMovieOption))
        return false;
    // The engine plays the arrangement, not a file's own preview.
    if (PlayUnits[0].pu_SourceKind != PU_SOURCE_PROJECT)
        return false;
    ProjektInfo* played = GetAudioEngineServices().GetPlayingProject();
    return played && played->pi_Kind == PROJEKT_KIND_VIP && HasProjektView(played) && !IsPreviewProjekt(played);
}

bool RemovePreviewObjects(ProjektInfo* project, SampleInfo* keep)
{
    std::vector<ProjektInfo*> movies;
    if (project)
        movies.push_back(project);
    if (SampleBase)
        for (ProjektInfo* p : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
            if (p != project)
                movies.push_back(p);
    bool removed = false, redraw = false;
    std::vector<ProjektInfo*> pictures;
    for (ProjektInfo* movie : movies)
        ForEachObject(movie, [&](SampleInfo* track, PlayListEntry* o) {
            if (!(o->ple_Flags & PLE_PREVIEW_INSERTED))
                return;
            SampleInfo* sample = o->ple_SI;
            if (sample && (sample->si_MediaFlags & MF_PICTURE) && o->ple_PI &&
                std::find(pictures.begin(), pictures.end(), o->ple_PI) == pictures.end())
                pictures.push_back(o->ple_PI);
            RemovePlayListEntry(track, o);
            removed = true;
            redraw |= movie == project && track != keep;
        });
    // A picture the preview brought goes with its objects, unless it plays
    // or real objects still show it.
    ProjektInfo* playing = GetAudioEngineServices().GetPlayingProject();
    for (ProjektInfo* picture : pictures) {
        SampleInfo* sample = FirstEntry<SampleInfo>(&picture->pi_SampleInfoList);
        if (picture != playing && (!sample || sample->si_Users <= 0))
            CloseProjekt(picture);
    }
    if (redraw)
        GetViewServices().RedrawArrangement(project, 0);
    return removed;
}

bool EndSmartPreview()
{
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ProjektInfo* target = LiveTarget(preview);
    preview->Reset();
    return RemovePreviewObjects(target, nullptr);
}

void SetSmartPreviewPlaying(bool playing)
{
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    // The transport pauses a preview that stopped while it ran, so that it
    // shows the stop; its pause stops the engine, which reports here again.
    static bool s_stopping = false;
    if (!playing && preview->Running() && !s_stopping && GetPreviewState() == PREVIEW_STATE_SMARTPREVIEW_RUNNING) {
        s_stopping = true;
        DoPreviewAction(1, nullptr);
        s_stopping = false;
    }
    const bool wasPlaying = preview->SetPlaying(playing);
    if (!playing && wasPlaying && preview->Target() && !IsPreviewProjekt(LiveTarget(preview)))
        EndSmartPreview();
}

ProjektInfo* PrepareSmartPreviewProject()
{
    ProjektInfo* preview = FindSmartPreviewProject();
    if (!preview)
        preview = CreateProjektForFile(kSmartPreviewName, nullptr);
    if (!preview)
        return nullptr;
    preview->pi_BPM = -1;
    ProjektInfo* current = GetMainFrameServices().GetCurrentProject();
    if (!current || current == preview)
        return preview;
    SetStartEndMarkers(preview, 0, std::max(0, GetProjektEnd(preview, false)));
    preview->pi_BPM = CountVisualObjects(current) > 0 ? current->pi_BPM : -1;
    if (current->pi_Res[0] > 0 && current->pi_Res[1] > 0) {
        preview->pi_Res[0] = current->pi_Res[0];
        preview->pi_Res[1] = current->pi_Res[1];
    }
    if (current->pi_AspectRatio >= 0.1 && current->pi_AspectRatio <= 10)
        preview->pi_AspectRatio = current->pi_AspectRatio;
    // The mix flags stay the preview's own until it plays for the project.
    CopyMasterMix(current, preview, false);
    return preview;
}

ProjektInfo* SyncSmartPreviewProject(ProjektInfo* project)
{
    ProjektInfo* preview = FindSmartPreviewProject();
    if (preview && project && project != preview)
        CopyMasterMix(project, preview, true);
    return preview;
}

ProjektInfo* GetSmartPreviewTarget()
{
    return IsInMoviePreviewMode() ? GetAudioEngineServices().GetPlayingProject() : PrepareSmartPreviewProject();
}

bool IsPreviewSource(const ProjektInfo* project)
{
    CSmartPreviewObject* preview = g_preview.get();
    if (!project || !preview)
        return false;
    if (preview->Loaded() == project && project->pi_Kind == PROJEKT_KIND_WAVE)
        return true;
    bool source = false;
    for (ProjektInfo* movie : {preview->Loaded(), LiveTarget(preview)})
        if (movie && movie->pi_Kind == PROJEKT_KIND_VIP && (movie == preview->Loaded() || IsPreviewProjekt(movie)))
            ForEachObject(movie, [&](SampleInfo*, PlayListEntry* o) { source |= o->ple_PI == project; });
    return source;
}

void ShowPreviewProject(ProjektInfo* project)
{
    if (!project)
        return;
    GetViewServices().ScrollViewToPosition(project, 0, 0);
    if (auto* frame = static_cast<CWnd*>(project->pi_FrameWindow))
        frame->ShowWindow(SW_MINIMIZE);
    if (SampleBase && project->pi_Kind == PROJEKT_KIND_WAVE)
        SampleBase->sb_CurrentWaveProjekt = project;
    project->RangeInfo.ri_Left = 0;
    project->RangeInfo.ri_Right = project->pi_Size;
    SetProjectNamed(project, 1);
}

bool FindInsertPlace(ProjektInfo* movie, const char* path, SampleInfo** track, int32_t* position)
{
    const int32_t length = std::max(1, GetFileLengthInProject(movie, path));
    if (movie->pi_PlayMode & kPreviewPlayMode) {
        // The preview started this playback: the file joins at the next bar
        // the play cursor reaches.
        const auto now = static_cast<int32_t>(std::clamp<int64_t>(UpdatePlayPositionFromClock(), 0, INT_MAX - length));
        *position = SnapToBars(now, movie, 1);
        *track = FindTrackForFile(movie, path, *position, *position + length, nullptr);
        return true;
    }
    const int32_t start = std::max(0, GetStartMarkerPosition(movie));
    const int32_t rangeEnd = movie->RangeInfo.ri_Right > start ? movie->RangeInfo.ri_Right : INT_MAX;
    const auto tryTrack = [&](SampleInfo* t) {
        int32_t at = start;
        PlayListEntry* touching = nullptr;
        if (!t || !FreePlaceOnTrack(t, length, rangeEnd, &at, &touching))
            return false;
        if (touching) // it ends a few samples into the place: it ends there now
            (void)MoveObjectInTimeEx(movie, at - touching->ple_EndZeit, touching, 0, MOA_KEEP_MARKED | MOA_NO_GROUP);
        *track = t;
        *position = at;
        return true;
    };
    // The tracks the file may go to, in the order they are offered (those
    // holding material of its folder, then an empty one), each walked for a
    // free place from the start marker.
    for (SampleInfo* t = FindTrackForFile(movie, path, -1, -1, nullptr); t;
         t = FindTrackForFile(movie, path, -1, -1, t))
        if (tryTrack(t))
            return true;
    return false;
}

ProjektInfo* LoadPreviewProjectFile(const char* path, ProjektInfo*, uint32_t loadFlags)
{
    if (!path || IsRemoteSource(path))
        return nullptr;
    HMMIO file = mmioOpen(path, nullptr, MMIO_READ);
    if (!file)
        return nullptr;
    ProjektInfo* loaded = nullptr;
    {
        // The project's relative names are found from its own folder, both
        // the project folder setting and the work directory pointing there.
        const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
        const ProjectFolderScope projects(folder.string().c_str());
        const KeptWorkDirectory work;
        std::error_code ignored;
        std::filesystem::current_path(folder, ignored);
        // Media that earlier saves or loads numbered must not stand in for
        // a media file of this one that does not load.
        ResetMediaFileNumbers();
        loaded = LoadRiffProjectFromOpenFile(path, file, false, 0, 0, 0, nullptr, loadFlags, nullptr);
    }
    mmioClose(file, 0);
    return loaded;
}

int GetSmartPreviewRunState()
{
    CSmartPreviewObject* preview = g_preview.get();
    if (!preview || !IsPreviewProjekt(GetAudioEngineServices().GetPlayingProject()))
        return 0;
    return preview->Running() ? 2 : 1;
}

bool HandleSmartPreviewKey(unsigned key, ProjektInfo* project)
{
    if (!IsInMoviePreviewMode())
        return false;
    return GetSmartPreviewObject()->OnKey(key, project);
}

CSmartPreviewObject::CSmartPreviewObject() { Reset(); }

CSmartPreviewObject::~CSmartPreviewObject() { SetLoadedProject(nullptr); }

void CSmartPreviewObject::SetLoadedProject(ProjektInfo* project)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_loaded && m_loaded == GetVideoMonitorProject())
        ClearVideoMonitorProject();
    if (m_loaded && m_loaded->pi_Kind == PROJEKT_KIND_WAVE)
        if (SampleInfo* first = FirstEntry<SampleInfo>(&m_loaded->pi_SampleInfoList))
            UnLockSample(first);
    if (m_loaded && m_loaded->pi_Kind == PROJEKT_KIND_VIP && m_loaded != project)
        CloseLoadedMovie(m_loaded);
    m_loaded = project;
    if (m_loaded && m_loaded->pi_Kind == PROJEKT_KIND_WAVE)
        if (SampleInfo* first = FirstEntry<SampleInfo>(&m_loaded->pi_SampleInfoList))
            LockSample(first);
}

void CSmartPreviewObject::Reset()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    SetLoadedProject(nullptr);
    m_path.clear();
    m_inserted = nullptr;
    m_type = 0;
    m_target = nullptr;
    m_track = nullptr;
    m_position = 0;
    m_prepared = false;
    m_colorToggle = true;
}

bool CSmartPreviewObject::SetPlaying(bool playing)
{
    const bool was = m_playing;
    m_playing = playing;
    if (!playing)
        m_startedPlayback = false;
    return was;
}

bool CSmartPreviewObject::PrepareFile(const char* path, bool adaptToHarmony, bool replace)
{
    if (!path || !*path || IsRemoteSource(path))
        return false;
    const bool inMovie = IsInMoviePreviewMode();
    // Whatever becomes of the file, the preview's own playback outside the
    // movie ends first; a file not prepared for another reason than room
    // ends the preview.
    const auto finish = [&](bool result, bool end) {
        StopOwnPlayback(inMovie);
        if (end)
            EndSmartPreview();
        return result;
    };
    const int type = GetImportFileType(path, __FILE__, __LINE__);
    if (!IsPreviewableType(path, type))
        return finish(false, true);
    if (inMovie && !CanPreviewInMovie(path, type))
        return finish(true, true);
    SetLoadedProject(nullptr);
    ProjektInfo* target = GetSmartPreviewTarget();
    if (!target)
        return finish(true, true);
    SampleInfo* track = nullptr;
    int32_t position = 0;
    if (inMovie && !FindInsertPlace(target, path, &track, &position))
        return finish(true, false);
    std::string file = path;
    m_harmony = IsHarmonyFile(file);
    const bool samePlaying = GetAudioEngineServices().IsPlaying() && replace && (m_inserted || m_startedPlayback) &&
                             m_path == file;
    const bool load = adaptToHarmony && m_harmony ? AdaptFileToHarmony(target, position, file) : !samePlaying;
    ProjektInfo* loaded = load ? LoadPreviewFile(file.c_str(), type, target, replace) : nullptr;
    // An object file that did not load is still inserted by its path.
    if (loaded || (type == IFK_OBJECT_FILE && !replace)) {
        if (!track) {
            // An object file inserted by its path counts a bar for its length.
            const int32_t length = loaded ? GetFileLengthInProject(target, file.c_str()) : SnapToBars(100, target, 1);
            track = FindTrackForFile(target, file.c_str(), position, position + std::max(length, 1), nullptr);
            if (!track) {
                // No room: the object stays unprepared, and a movie loaded for
                // it goes again.
                if (loaded && loaded->pi_Kind == PROJEKT_KIND_VIP)
                    CloseLoadedMovie(loaded);
                return finish(true, false);
            }
        }
        Store(loaded, file, type, target, track, position);
        return finish(true, false);
    }
    if (!IsTransitionPreviewType(type))
        return finish(true, true);
    // A transition or 3D file the loader gave no project for plays between
    // the demonstration clips; a series plays from the file it resolves to.
    if (Is3DSeriesFile(path))
        file = GetSeriesFilePath(path);
    Store(nullptr, file, type, target, GetProjektTrackAt(target, 0), 0);
    return finish(true, false);
}

void CSmartPreviewObject::Store(ProjektInfo* loaded, const std::string& path, int type, ProjektInfo* target,
                                SampleInfo* track, int32_t position)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    SetLoadedProject(loaded);
    m_path = path;
    m_type = type;
    m_target = target;
    m_track = track;
    m_position = position;
    m_prepared = true;
}

void CSmartPreviewObject::StopOwnPlayback(bool inMovie)
{
    if (inMovie || !m_startedPlayback)
        return;
    GetAudioEngineServices().StopPlaying();
    m_startedPlayback = false;
}

PlayListEntry* CSmartPreviewObject::InsertLoaded(bool preview)
{
    if (preview && IsPreviewProjekt(m_target))
        ShowPreviewProject(m_loaded);
    int32_t trackIndex = std::max(0, GetProjektTrackIndex(m_target, m_track));
    int32_t position = m_position;
    uint32_t insertOptions = INSERT_OPTION_UPDATE_END;
    // A commit while the movie plays keeps the previewed place; otherwise
    // the file goes behind the material of its default track.
    if (!preview && !GetAudioEngineServices().IsPlaying()) {
        trackIndex = std::max(0, GetDefaultTrackForFile(m_target, m_path.c_str()));
        position = ENDLESS;
    } else if (!preview && CountObjects(m_target) > 0) {
        insertOptions = kInsertBesideObjects;
    }
    const uint32_t insertFlags = (ProgramFlagWord(PROGRAM_FLAGS_FIRST) & kNoVideoSoundFlag) ? 0x9000u : 0x1000u;
    // What the insertion lays in besides the object (a video's sound on the
    // next track) belongs to the preview as well.
    std::unordered_set<const PlayListEntry*> before;
    if (preview)
        ForEachObject(m_target, [&](SampleInfo*, PlayListEntry* x) { before.insert(x); });
    PlayListEntry* o = AddFileToProjekt(m_loaded, trackIndex, position, m_target, insertOptions,
                                        m_harmony ? PLE2_HARMONY_LOOP : 0u, insertFlags);
    if (!o)
        return nullptr;
    if (m_harmony)
        o->ple_Flags2 |= PLE2_HARMONY_LOOP;
    if (!preview)
        return o;
    const COLORREF* pair = kPreviewColors[m_colorToggle ? 0 : 1];
    m_colorToggle = !m_colorToggle;
    ForEachObject(m_target, [&](SampleInfo*, PlayListEntry* x) {
        if (before.count(x))
            return;
        x->ple_BGColor = pair[0];
        x->ple_FGColor = pair[1];
        x->ple_Flags |= PLE_PREVIEW_INSERTED | PLE_REDRAW;
        if (m_harmony)
            x->ple_Flags2 |= PLE2_HARMONY_LOOP;
        const ProjektInfo* own = x == o ? m_loaded : x->ple_PI;
        if (own && own->pi_BPM > 0)
            x->ple_BPM = static_cast<float>(own->pi_BPM);
    });
    if (IsPreviewProjekt(m_target)) {
        // The preview project is the file: its range and markers frame it.
        const int32_t first = std::max(0, GetFirstObjectStart(m_target));
        const int32_t end = GetProjektEnd(m_target, false);
        m_target->pi_Size = end;
        m_target->RangeInfo.ri_Left = first;
        m_target->RangeInfo.ri_Right = end;
        SetStartEndMarkers(m_target, first, end);
    }
    return o;
}

bool CSmartPreviewObject::PlayPreviewProject(bool play)
{
    ProjektInfo* played = IsPreviewProjekt(m_loaded) ? m_loaded : IsPreviewProjekt(m_target) ? m_target : nullptr;
    if (!played)
        return false;
    // The loaded file's choice of the taken mix flag plays with it.
    const ProjectMixState* own = m_loaded && m_loaded != played ? GetProjectMixState(m_loaded) : nullptr;
    if (ProjectMixState* mix = own ? GetProjectMixState(played) : nullptr)
        mix->settings.flags = (mix->settings.flags & ~kMixFlagTaken) | (own->settings.flags & kMixFlagTaken);
    // Played at the current project's tempo, as the material would be there.
    const ProjektInfo* current = GetMainFrameServices().GetCurrentProject();
    double currentTempo = 120.0;
    if (current && current != played)
        currentTempo = current->pi_Kind == PROJEKT_KIND_VIP
                           ? current->pi_BPM
                           : GetAudioEngineServices().GetSampleTempo(const_cast<ProjektInfo*>(current));
    // The file's own tempo: the first of its three stored values that is set.
    const double sourceTempo = GetEffectiveSampleTempo(m_loaded, currentTempo);
    const bool currentHasAudio = current && FindFirstAudioObject(const_cast<ProjektInfo*>(current));
    played->pi_BPMInitial = currentHasAudio || sourceTempo <= 0 || currentTempo <= 0
                                ? sourceTempo
                                : 120.0 * currentTempo / sourceTempo;
    return HandOver(played, play && m_type != IFK_PICTURE);
}

bool CSmartPreviewObject::HandOver(ProjektInfo* played, bool play, bool prepare3D)
{
    // Whatever happens, the preview leaves the project unchanged for the user.
    struct Unchanged {
        ProjektInfo* project;
        ~Unchanged() { SetProjektChangeCount(project, 0); }
    } unchanged{played};
    AudioEngineServices& engine = GetAudioEngineServices();
    if (engine.IsPlaying()) {
        engine.StopPlaying();
        if (engine.IsPlaying()) {
            engine.StopPlaying();
            return false;
        }
    }
    engine.SetPlayingProject(played);
    SetVideoMonitorProject(played);
    if (prepare3D) {
        const ScopedWaitCursor wait;
        (void)Prepare3DSeries(played);
    }
    if (!play) {
        (void)DrawVideoAtPosition(played, 0, 0);
        return false;
    }
    played->pi_PlayMode = kPreviewPlayMode;
    m_startedPlayback = StartPlayback(played, 0, 0, 0) != 0;
    return m_startedPlayback;
}

bool CSmartPreviewObject::DropClosedTarget()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_target || IsVIPInList(m_target))
        return false;
    // The movie went with its tracks and objects: nothing of the preview's
    // may be looked at there.
    Reset();
    return true;
}

PlayListEntry* CSmartPreviewObject::Run(bool preview, bool play)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (DropClosedTarget())
        return nullptr;
    if (preview && !m_loaded && m_prepared && IsTransitionPreviewType(m_type) && IsPreviewProjekt(m_target)) {
        m_prepared = false;
        m_inserted = PreviewTransition(play);
        KeepLastMidiProject(m_target);
        return m_inserted;
    }
    // An object file that did not load goes in for real by its path.
    const bool byPath = !m_loaded && m_type == IFK_OBJECT_FILE && !preview;
    PlayListEntry* o = nullptr;
    if ((m_loaded || byPath) && m_prepared && m_target) {
        m_prepared = false;
        RemovePreviewObjects(m_target, m_track);
        if (!preview)
            return InsertForReal();
        o = m_loaded->pi_Kind == PROJEKT_KIND_VIP ? PreviewLoadedMovie() : InsertLoaded(true);
        m_inserted = o;
        if (o && !IsPreviewProjekt(m_target))
            NoteSourceOf(o);
    }
    if (!preview)
        return nullptr;
    // A preview project, the file's own or the one it went into, plays
    // again, also when nothing new was prepared for it.
    PlayPreviewProject(play);
    // A preview project keeps only the MIDI material of the last file.
    if (IsPreviewProjekt(m_target))
        KeepLastMidiProject(m_target);
    return o;
}

PlayListEntry* CSmartPreviewObject::InsertForReal()
{
    PlayListEntry* o = m_loaded && m_loaded->pi_Kind == PROJEKT_KIND_WAVE ? InsertLoaded(false) : InsertByPath();
    if (o)
        NoteSourceOf(o);
    if (o && m_harmony)
        ReadHarmonyTable(o); // the loop's style brings its harmonies
    if (o)
        CreateUndoProjekt(m_target);
    ProjektInfo* target = m_target;
    Reset();
    m_target = target;
    return o;
}

PlayListEntry* CSmartPreviewObject::PreviewLoadedMovie()
{
    const COLORREF* pair = kPreviewColors[m_colorToggle ? 0 : 1];
    m_colorToggle = !m_colorToggle;
    if (!IsPreviewProjekt(m_target))
        return MoveLoadedObjects(pair[0], pair[1]);
    // Outside the movie the loaded movie itself is previewed.
    ProjektInfo* movie = m_loaded;
    SetFileExtension(movie->pi_FileName, ".PRV", true);
    const ProjektInfo* current = GetMainFrameServices().GetCurrentProject();
    if (current && current != movie && HasSingleAudioObject(movie) &&
        CountObjects(const_cast<ProjektInfo*>(current)) > 0 && current->pi_BPM > 0 && current->pi_BPM != movie->pi_BPM)
        SetProjektMasterTempo(movie, current->pi_BPM, 0, nullptr);
    const int32_t first = std::max(0, GetFirstObjectStart(movie));
    const int32_t end = GetProjektEnd(movie, false);
    movie->RangeInfo.ri_Left = first;
    movie->RangeInfo.ri_Right = end;
    movie->pi_Size = end;
    PlayListEntry* shown = nullptr;
    ForEachObject(movie, [&](SampleInfo*, PlayListEntry* o) {
        if (!shown || o->ple_StartZeit < shown->ple_StartZeit)
            shown = o;
    });
    return shown;
}

PlayListEntry* CSmartPreviewObject::MoveLoadedObjects(COLORREF fill, COLORREF colour)
{
    const int32_t shift = m_position - std::max(0, GetFirstObjectStart(m_loaded));
    const bool matchTempo = CountObjects(m_target) > 0;
    int32_t trackIndex = std::max(0, GetProjektTrackIndex(m_target, m_track));
    PlayListEntry* first = nullptr;
    for (SampleInfo* source : TracksOf(m_loaded)) {
        SampleInfo* track = GetProjektTrackAt(m_target, trackIndex);
        if (!track || !source->si_PlayListEntryCount)
            continue;
        while (PlayListEntry* o = FirstEntry<PlayListEntry>(&source->si_PlayListEntryList)) {
            {
                CListAccess lock;
                RemoveNode(o, &source->si_PlayListEntryCount, 0);
            }
            ShiftObjectInTime(o, shift, m_target);
            if (matchTempo)
                MatchObjectTempoToProjekt(m_target, o, false);
            o->ple_BGColor = fill;
            o->ple_FGColor = colour;
            o->ple_Flags |= kMovedPreviewFlags;
            if (m_harmony)
                o->ple_Flags2 |= PLE2_HARMONY_LOOP;
            InsertObjectSorted(o, track, true);
            if (o->ple_SI && (o->ple_SI->si_MediaFlags & MF_MIDI))
                AdoptMidiProjectOfObject(m_target, m_loaded, o);
            if (!first)
                first = o;
        }
        ++trackIndex;
    }
    SetLoadedProject(nullptr);
    if (!CountObjects(m_target))
        UpdateProjektEndAndRange(m_target, false, true, true);
    GetViewServices().RedrawArrangement(m_target, 0);
    return first;
}

PlayListEntry* CSmartPreviewObject::PreviewTransition(bool play)
{
    RemovePreviewObjects(m_target, nullptr);
    std::string clips[2];
    if (!GetTransitionDemoClips(&clips[0], &clips[1]))
        return nullptr;
    CTransitionInfo transition;
    transition.SetType(m_type == IFK_VIDEO_EFFECT ? CTransitionInfo::kPluginFile : k3DTransitionType, m_path.c_str());
    if (transition.length == CTransitionInfo::kUnsetLength)
        transition.length = CTransitionInfo::GetDefaultLength(m_target);
    const auto gap = static_cast<int32_t>(
        SnapToVideoFrameInProject(m_target, kDemoClipGapMs * m_target->pi_Periods / 1000.0, 2));
    const uint32_t noVideoSound = (ProgramFlagWord(PROGRAM_FLAGS_FIRST) & kNoVideoSoundFlag) ? 0x8000u : 0u;
    PlayListEntry* added[2] = {};
    for (int i = 0; i < 2; ++i) {
        ProjektInfo* clip = LoadFileAsWaveProjekt(clips[i].c_str(), m_target, 0, -1, 0);
        added[i] = clip ? AddFileToProjekt(clip, 0, i ? gap : 0, m_target, 2, 0, noVideoSound | (i ? 4099u : 4097u))
                        : nullptr;
        if (!added[i])
            return nullptr;
        added[i]->ple_Flags |= PLE_PREVIEW_INSERTED;
    }
    PlayListEntry* first = added[0];
    first->ple_EndZeit = first->ple_StartZeit + transition.length + gap;
    first->ple_TempEndZeit = gap;
    transition.ApplyToObject(first, -1);
    if (PlayListEntry* after = NextEntry(first))
        after->ple_Flags |= PLE_PREVIEW_INSERTED;
    PlayListEntry* second = added[1];
    m_target->pi_Size = second->ple_EndZeit;
    SetStartEndMarkers(m_target, first->ple_StartZeit, second->ple_EndZeit);
    m_target->pi_PlayMode = kPreviewPlayMode;
    HandOver(m_target, play, IsThreeDType(m_type));
    return first;
}

PlayListEntry* CSmartPreviewObject::InsertByPath()
{
    const bool playing = GetAudioEngineServices().IsPlaying();
    const int32_t trackIndex = playing ? std::max(0, GetProjektTrackIndex(m_target, m_track))
                                       : std::max(0, GetDefaultTrackForFile(m_target, m_path.c_str()));
    const int32_t position = playing ? m_position : ENDLESS;
    const uint32_t insertOptions = playing && CountObjects(m_target) > 0 ? kInsertBesideObjects : 2u;
    const bool noVideoSound = ProgramFlagWord(PROGRAM_FLAGS_FIRST) & kNoVideoSoundFlag;
    return AddFileToArrangement(m_path.c_str(), m_path.c_str(), trackIndex, position, m_target, insertOptions, 0,
                                m_harmony ? PLE2_HARMONY_LOOP : 0u, noVideoSound ? 36868u : 4100u, -1);
}

void CSmartPreviewObject::NoteSourceOf(PlayListEntry* object)
{
    if (!IsRemoteSource(m_path.c_str()) && m_type != IFK_OBJECT_FILE)
        return;
    StrCopySafe(object->ple_SourceFileName, m_path.c_str(), sizeof object->ple_SourceFileName);
    DrawTrackInFirstView(m_target, FindTrackOfObjectInProjekt(m_target, object));
}

PlayListEntry* CSmartPreviewObject::Commit()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (DropClosedTarget() || !m_inserted || !m_target)
        return nullptr;
    // The file is prepared anew for the insertion; a loaded file keeps the
    // place it was previewed at.
    const std::string path = m_path;
    const bool hadLoaded = m_loaded != nullptr;
    SampleInfo* track = m_track;
    const int32_t position = m_position;
    RemovePreviewObjects(m_target, nullptr);
    m_inserted = nullptr;
    if (hadLoaded) {
        SetLoadedProject(nullptr);
        CloseUnusedWaveProjekte();
    }
    if (!PrepareFile(path.c_str(), false, false) || !m_prepared)
        return nullptr;
    if (hadLoaded) {
        m_track = track;
        m_position = position;
    }
    return Run(false, true);
}

PlayListEntry* CSmartPreviewObject::InsertFile(const char* path, bool adaptToHarmony)
{
    if (!path || !*path || IsRemoteSource(path))
        return nullptr;
    if (m_inserted && m_path == path)
        return Commit();
    return PrepareFile(path, adaptToHarmony, false) ? Run(false, true) : nullptr;
}

bool CSmartPreviewObject::OnKey(unsigned key, ProjektInfo* project)
{
    if (key == kSmartPreviewEndKey && m_target) {
        EndSmartPreview();
        return true;
    }
    CSmartPreviewRange* range = GetSmartPreviewRange();
    return range && range->HandleKey(key, project);
}

void CSmartPreviewObject::Refresh(PlayListEntry* object)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (DropClosedTarget() || !object || object != m_inserted || !(object->ple_Flags & PLE_PREVIEW_INSERTED))
        return;
    // Dragged into another arrangement, the object takes the preview along.
    ProjektInfo* movie = m_target;
    SampleInfo* track = movie ? FindTrackOfObjectInProjekt(movie, object) : nullptr;
    if (!track)
        movie = FindVIPOfObjectEx(object, &track);
    if (!movie || !track)
        return;
    m_target = movie;
    m_track = track;
    m_position = object->ple_StartZeit;
}

void RefreshSmartPreviewObject(PlayListEntry* object)
{
    if (g_preview)
        g_preview->Refresh(object);
}

CSmartPreviewObject* GetSmartPreviewObject()
{
    if (!g_preview)
        g_preview = std::make_unique<CSmartPreviewObject>();
    return g_preview.get();
}

void DeleteSmartPreviewObject() { g_preview.reset(); }
