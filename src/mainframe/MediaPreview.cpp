#include "mainframe/MediaPreview.h"

#include "audio/PlayUnit.h"
#include "audio/Playback.h"
#include "audio/PlayUnits.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "gui/core/Timers.h"
#include "import/WebStream.h"
#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "import/MediaDecoders.h"
#include "import/MediaProjects.h"
#include "import/OGGReader.h"
#include "import/StreamPlayer.h"
#include "listeners/MonitorServices.h"
#include "listeners/MusicServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/TitleServices.h"
#include "model/Queries.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"
#include "shell/WorkFolders.h"
#include "video/VideoOutput.h"
#include "platform/mmio/Mmio.h"

#include <filesystem>
#include <string>
#include <strings.h>
#include <utility>

namespace {

// Type codes of the import without names of their own there.
constexpr int kVideoKind = 123;
constexpr int kVideoWithSoundKind = 125;
// The object record a title's preview shows its title with.
constexpr uint32_t kPreviewTitleObject = 0x80000000u;

// Program-wide preview state; only PlayWave changes it.
struct PreviewState {
    bool busy = false; // while PlayWave runs
    std::string lastFile;
    DWORD startTime = 0; // 0: no timed preview
    DWORD endTime = 0;
    std::string timedFile;
    ProjektInfo* timedProject = nullptr;   // the project whose pictures the timed preview shows
    ProjektInfo* previewProject = nullptr; // a project file loaded for its preview
    std::string previewName;               // its folder and name when it was loaded
    PlayListEntry* titleObject = nullptr;  // the title a title file's preview shows
    ProjektInfo* midiProject = nullptr;    // the MIDI project a MIDI file's preview plays
};

PreviewState& Preview()
{
    static PreviewState state;
    return state;
}

DWORD PreviewNow() { return timeGetTime(); }

std::string FolderAndName(const ProjektInfo* project)
{
    return std::string(project->pi_DirName) + '\n' + project->pi_FileName;
}

// The preview project while it is still the one loaded: one closed
// elsewhere is forgotten, so that a movie made later in its memory is never
// taken for it (stopped or closed in its place).
ProjektInfo* LivePreviewProject()
{
    PreviewState& state = Preview();
    ProjektInfo* project = state.previewProject;
    if (project && (!IsVIPInList(project) || FolderAndName(project) != state.previewName)) {
        state.previewProject = nullptr;
        state.previewName.clear();
    }
    return state.previewProject;
}

bool SamePath(const std::string& a, const char* b) { return !a.empty() && strcasecmp(a.c_str(), b) == 0; }

// The file positioned at the first byte of its samples, or null.
HMMIO OpenWaveData(const char* path)
{
    HMMIO file = mmioOpen(path, nullptr, MMIO_READ);
    if (!file)
        return nullptr;
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR ||
        mmioDescend(file, &data, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        mmioClose(file, 0);
        return nullptr;
    }
    return file;
}

// The engine plays a project through its units: a movie, or a project
// file's preview.
bool PlaysAProject() { return IsPlaying(nullptr, 0) && PlayUnits[0].pu_SourceKind == PU_SOURCE_PROJECT; }

bool PreviewWaveFile(const char* path)
{
    MediaFileInfo ifi{};
    if (GetWaveFileInfo(path, &ifi) != WaveHeaderRead::Read) {
        TracePrintf("%s(%ld) PlayWave - ERROR failed to get IFI for %s\n", "MAINFRM", long(__LINE__), path);
        return false;
    }
    if (ifi.ifi_Bits > 16)
        return false;
    // The units play the movie: a wave file has none to play on.
    if (PlaysAProject())
        return false;
    HMMIO file = OpenWaveData(path);
    if (!file)
        return false;
    const int32_t rate = SnapPreviewRate(ifi.ifi_Rate);
    if (!StartPreviewPlayback(nullptr, PU_SOURCE_PREVIEW_FILES, ifi.ifi_Mode, ifi.ifi_Bits, &file, 1, rate,
                              ifi.ifi_Length, nullptr)) {
        CloseAllPlayUnits();
        return false;
    }
    return true;
}

// A preview that runs for a time: from now for the duration.
void StartTimedPreview(const char* path, int64_t duration, ProjektInfo* project)
{
    PreviewState& state = Preview();
    state.startTime = PreviewNow();
    state.startTime += state.startTime == 0; // 0 means none
    state.timedFile = path;
    state.endTime = state.startTime + DWORD(std::max<int64_t>(duration, 0));
    state.timedProject = project;
}

// Compressed and streamed media: the stream player plays their sound for their length.
bool PreviewStream(const char* path)
{
    const int64_t duration = GetMediaFileDuration(path);
    if (duration < 0)
        return false;
    GetMonitorServices().OpenVideoMonitorWindow(true);
    StartTimedPreview(path, duration, nullptr);
    if (OpenVideoStreamPlayer(path))
        return true;
    Preview().startTime = 0;
    return false;
}

// A video: its preview project's pictures in the monitor for its length
// (the media reader's when given), moved on by the monitor's preview step.
ProjektInfo* PreviewVideo(const char* path, const GUID& module, int64_t duration)
{
    MonitorServices& monitor = GetMonitorServices();
    monitor.OpenVideoMonitorWindow(true);
    ProjektInfo* project = monitor.OpenPreviewProject(path, module);
    if (!project)
        return nullptr;
    if (duration < 0)
        duration = project->pi_Periods > 0 ? int64_t(project->pi_Size) * 1000 / project->pi_Periods : 0;
    project->RangeInfo.ri_Left = 0;
    project->RangeInfo.ri_Right = project->pi_Size;
    StartTimedPreview(path, duration, project);
    monitor.ShowPreviewPictureInMonitor(project, 0, nullptr);
    return project;
}

// A video previewed with its sound: the stream player plays the sound.
bool PreviewVideoWithSound(const char* path, const GUID& module)
{
    if (!PreviewVideo(path, module, -1))
        return false;
    if (OpenVideoStreamPlayer(path))
        return true;
    TracePrintf("%s(%ld) PlayWave - ERROR failed to GetFormatInfo for %s\n", "MAINFRM", long(__LINE__), path);
    return false;
}

bool PreviewPicture(const char* path)
{
    GetMonitorServices().OpenVideoMonitorWindow(true);
    ProjektInfo* picture = CreatePictureProjectForFile(path, nullptr);
    if (!picture)
        return false;
    GetMonitorServices().ShowPreviewPictureInMonitor(picture, 0, nullptr);
    return true;
}

bool PreviewOgg(const char* path)
{
    PlayOggPreview(path, nullptr, nullptr);
    return IsOggPreviewOpen() && IsPlaying(nullptr, 0);
}

bool PreviewForSmartPreview(const char* path)
{
    GetMonitorServices().OpenVideoMonitorWindow(true);
    return GetMusicServices().RunSmartPreview(path, true);
}

// A project file: loaded (its relative names found beside it) as the
// preview project and played from its start; the preview project before
// goes.
bool PreviewProjectFile(const char* path)
{
    HMMIO file = mmioOpen(path, nullptr, MMIO_READ);
    if (!file)
        return false;
    PreviewState& state = Preview();
    ProjektInfo* previous = LivePreviewProject();
    if (previous)
        StopPlaybackNow();
    state.previewProject = nullptr;
    state.previewName.clear();
    if (GetMainFrameServices().GetCurrentProject()) {
        const ProjectFolderScope folder(std::filesystem::path(path).parent_path().string().c_str());
        state.previewProject = LoadRiffProjectFromOpenFile(path, file, false, 0, 0, 0, nullptr, 0, nullptr);
    }
    ProjektInfo* project = state.previewProject;
    if (project)
        state.previewName = FolderAndName(project);
    bool started = false;
    if (project) {
        const int32_t end = GetProjektEnd(project, false);
        // A loaded project may state no length: it spans its objects, or
        // playback would find nothing to play.
        const bool video = FindFirstVideoObject(project) != nullptr;
        if (video || project->pi_Size < end)
            project->pi_Size = end;
        if (video)
            GetMonitorServices().SetVideoMonitorProject(project);
        project->pi_PlayMode = 8;
        project->RangeInfo.ri_Right = end;
        started = StartPlayback(project, 0, 0, 0) != 0;
    }
    if (previous && previous != project && IsVIPInList(previous))
        CloseProjekt(previous);
    mmioClose(file, 0);
    return started;
}

// The title object of the preview before goes, and its hold on the title's project.
void ReleasePreviewTitle()
{
    PreviewState& state = Preview();
    PlayListEntry* object = state.titleObject;
    if (!object)
        return;
    state.titleObject = nullptr;
    if (object->ple_SI)
        UnLockSample(object->ple_SI);
    FreePlayListEntry(object, true);
}

// A title file: loaded as a title project, its title made in an object of
// its own and shown in the monitor (a second time, a moving title's
// preview stops).
bool PreviewTitle(const char* path, bool openMonitor)
{
    MonitorServices& monitor = GetMonitorServices();
    if (openMonitor)
        monitor.OpenVideoMonitorWindow(true);
    TitleServices& titles = GetTitleServices();
    ProjektInfo* project = titles.LoadTitleProjekt(path, nullptr, -1.0);
    SampleInfo* sample = project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
    if (!sample)
        return false;
    PlayListEntry* object = CreatePlayListEntry("MAINFRM", __LINE__);
    if (!object)
        return false;
    object->ple_PI = project;
    object->ple_SI = sample;
    LockSample(sample);
    object->ple_Flags |= kPreviewTitleObject;
    Preview().titleObject = object;
    if (!titles.LoadTitleFromFile(object))
        return false;
    // Shown, the object is the monitor's: drawn and let go, or played by
    // the title preview, which lets it go at its end.
    if (monitor.ShowPreviewPictureInMonitor(project, 0, object) && (sample->si_MediaFlags & MF_TITLE))
        Preview().titleObject = nullptr;
    return true;
}

// The MIDI project of a MIDI file's preview keeps its sample locked while it
// may sound, so that closing the unused wave projects leaves it.
void HoldPreviewMidi(ProjektInfo* midi, bool hold)
{
    if (SampleInfo* sample = midi ? FirstEntry<SampleInfo>(&midi->pi_SampleInfoList) : nullptr)
        hold ? LockSample(sample) : UnLockSample(sample);
}

void ReleasePreviewMidi()
{
    PreviewState& state = Preview();
    HoldPreviewMidi(std::exchange(state.midiProject, nullptr), false);
}

// A MIDI file: loaded as a project and played from its start through the
// MIDI engine, which stops what it played before. The project before is
// let go once the new one plays.
bool PreviewMidi(const char* path)
{
    ProjektInfo* midi = LoadProject(path, 5, nullptr, 0, 0, 0, 120.0f, nullptr);
    if (!midi)
        return false;
    HoldPreviewMidi(midi, true);
    if (!GetMusicServices().PlayMidiPreview(midi)) {
        HoldPreviewMidi(midi, false);
        return false;
    }
    ReleasePreviewMidi();
    Preview().midiProject = midi;
    return true;
}

bool PreviewByKind(const char* path, int kind, const GUID& module)
{
    switch (kind) {
    case IFK_WAVE: return PreviewWaveFile(path);
    case IFK_ACCEPTED: return PreviewVideo(path, module, GetMediaFileDuration(path)) != nullptr;
    case kVideoKind: return PreviewVideo(path, module, -1) != nullptr;
    case kVideoWithSoundKind: return PreviewVideoWithSound(path, module);
    case IFK_PICTURE: return PreviewPicture(path);
    case IFK_MULTI_AUDIO:
    case IFK_AIFF: return PreviewStream(path);
    case IFK_VIDEO_EFFECT: return PreviewForSmartPreview(path);
    case IFK_OGG: return PreviewOgg(path);
    case IFK_TITLE: return PreviewTitle(path, true);
    case IFK_TITLE_EFFECT:
        if (GetTitleFileKind(path) == 1)
            return PreviewTitle(path, false);
        return PreviewProjectFile(path);
    case IFK_OBJECT_FILE:
    case IFK_AUDIO_EFFECT:
    case IFK_IMAGE_EFFECT:
    case IFK_3D_EFFECT: return PreviewProjectFile(path);
    case IFK_MIDI: return PreviewMidi(path);
    default: return false;
    }
}

bool RunPreview(const char* path)
{
    PreviewState& state = Preview();
    MonitorServices& monitor = GetMonitorServices();
    monitor.ResetVideoMonitor();
    const bool wasPlaying = IsPlaying(nullptr, 0);
    const bool timedRunning = IsPreviewRunningFor(path);
    const bool midiRunning = GetMusicServices().MidiPreviewRunning();
    // A movie that plays goes on playing; anything else stops.
    if (!PlaysAProject() || GetPlayingProject() == LivePreviewProject()) {
        GetMusicServices().MidiStop();
        ReleasePreviewMidi();
        if (wasPlaying)
            StopPlaybackNow();
        // The monitor shows the movie being edited again.
        if (ProjektInfo* current = GetMainFrameServices().GetCurrentProject())
            (void)DrawVideoAtPlayCursor(current);
        state.startTime = 0;
        state.timedProject = nullptr;
    }
    if (SamePath(state.lastFile, path) && (wasPlaying || timedRunning || midiRunning)) {
        state.lastFile.clear();
        // The file's own preview stops, also beside a playing movie.
        state.startTime = 0;
        state.timedProject = nullptr;
        return true;
    }
    monitor.ClearVideoMonitorProject();
    ReleasePreviewTitle();
    CloseUnusedWaveProjekte();
    state.lastFile = path;
    // A stream address is read through a playlist naming it; the toggle
    // still knows the preview by the address.
    const std::string source = MakeStreamPlaylistFile(path);
    GUID module{};
    const int kind = GetImportFileInfoAt(source.c_str(), "MAINFRM", __LINE__, &module);
    if (kind != IFK_AIFF)
        CloseVideoStreamPlayer();
    const bool started = PreviewByKind(source.c_str(), kind, module);
    if (state.timedFile == source)
        state.timedFile = path;
    return started;
}

} // namespace

int32_t SnapPreviewRate(int32_t rate)
{
    for (int32_t standard : {22050, 24000, 44100, 48000})
        if (rate >= standard - 10 && rate <= standard + 10)
            return standard;
    return rate;
}

int64_t GetMediaFileDuration(const char* path)
{
    const OwnedContainer container = OpenContainer(path);
    if (!container || container->duration <= 0)
        return -1;
    return container->duration / 1000;
}

bool IsPreviewRunningFor(const char* path)
{
    const PreviewState& state = Preview();
    return state.startTime != 0 && SamePath(state.timedFile, path) && int32_t(state.endTime - PreviewNow()) > 0;
}

bool IsTimedFilePreviewRunning()
{
    const PreviewState& state = Preview();
    return state.startTime != 0 && int32_t(state.endTime - PreviewNow()) > 0;
}

bool GetPlainFilePicturePreview(MonitorPicturePreview* preview)
{
    const PreviewState& state = Preview();
    if (!preview || state.startTime == 0 || !state.timedProject)
        return false;
    preview->project = state.timedProject;
    preview->startTick = state.startTime;
    preview->deadlinePassed = int32_t(state.endTime - PreviewNow()) <= 0;
    return true;
}

void StopPlainFilePreviewOutput()
{
    PreviewState& state = Preview();
    if (state.startTime != 0)
        state.endTime = PreviewNow();
    GetMusicServices().MidiStop();
    CloseVideoStreamPlayer();
}

bool IsPlayWaveBusy() { return Preview().busy; }

void ForgetPlayWaveFile() { Preview().lastFile.clear(); }

bool PlayWave(const char* path)
{
    if (!path || !*path)
        return false;
    // The path may be the caller's copy of the last previewed file.
    const std::string copy = path;
    PreviewState& state = Preview();
    const bool outer = !state.busy;
    state.busy = true;
    const bool result = RunPreview(copy.c_str());
    if (outer)
        state.busy = false;
    return result;
}
