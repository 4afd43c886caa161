/*
 * Works out which preview state holds at the moment and carries out requests to change it. No
 * state is stored: each ask derives it from the armed file and from what the engine, the smart
 * preview and the monitor report through a table of function pointers. DoPreviewAction turns user
 * actions into target states, and RequestPreviewStateChange stops, arms, starts or pauses
 * accordingly. Both share one context, which must name the file before a change is requested,
 * because the start reads it from there. The timer tick moves a picture preview on and feeds its
 * end back in as a stop action.
 */
#include "transport/PreviewStates.h"
#include "transport/PreviewTakes.h"

#include "audio/CaptureServices.h"
#include "audio/PlayUnit.h"
#include "audio/PlayUnits.h"
#include "audio/ShellServices.h"
#include "audio/Playback.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/ProgramOptions.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "gui/core/Timers.h"
#include "import/FileKinds.h"
#include "import/StreamPlayer.h"
#include "listeners/MonitorServices.h"
#include "listeners/MusicServices.h"
#include "listeners/TransportServices.h"
#include "listeners/VideoServices.h"
#include "model/ExplorerServices.h"
#include "model/Projekt.h"
#include "model/TitleServices.h"
#include "platform/user/Input.h"
#include "shell/SaveSampleBase.h"

#include <cstring>
#include <filesystem>
#include <strings.h>
#include <vector>

namespace {

constexpr UINT IDS_NO_EXPLORER_FILE = 3632;
constexpr uint32_t kShowVideoPreviews = 0x1; // BasicsettingFlags: show a video file before it plays

// The files and flags remembered between calls, one instance for the whole program. A non-empty
// pendingFile is itself the armed state, as ComputePreviewState tests it before anything else.
struct PreviewContext {
    // Stays set after a stop, so a later play without a path can start the same file again.
    std::string currentFile;
    std::string pendingFile;
    // Decides whether stopping a plain preview ends in the armed state (video) or in none.
    // Starting an armed file sets it to true whatever the file's class.
    bool currentIsVideo = false;
    bool refreshing = false; // ResolvePendingPreview recomputes the state itself
    bool pausedByTransport = false;
    bool tutorial = false;
};

PreviewContext& Context()
{
    static PreviewContext context;
    return context;
}

// What fills the engine's unit while it plays, 0 while it is idle.
int32_t PlayingSource() { return IsPlaying(nullptr, 0) ? PlayUnits[0].pu_SourceKind : 0; }

// The stream player's sound goes out through the engine's unit but is the
// plain file preview's, timed by it: it is no playback of the engine.
bool DefaultEnginePlaying()
{
    const int32_t source = PlayingSource();
    return source != 0 && source != PU_SOURCE_STREAM_PLAYER;
}

bool DefaultPlayingProjectIsUnshown()
{
    // A wave file's or an Ogg file's plain preview plays from the file, of
    // no project: the project the engine played before is no longer playing.
    const int32_t source = PlayingSource();
    if (source == PU_SOURCE_PREVIEW_FILES || source == PU_SOURCE_COMPRESSED_FILE)
        return true;
    // With no playing project the answer is false, so ComputePreviewState then counts a running
    // engine as the arrangement.
    ProjektInfo* playing = GetPlayingProject();
    return playing && !playing->pi_View && playing != GetMainFrameServices().GetCurrentProject();
}

bool DefaultRunSmartPreview(const char* path, bool play) { return GetMusicServices().RunSmartPreview(path, play); }
int DefaultSmartPreviewState() { return GetMusicServices().GetSmartPreviewRunState(); }
void DefaultPauseSmartPreview() { StopPlaybackAndLocate(GetPlayingProject(), true); }
void DefaultResumeSmartPreview()
{
    if (ProjektInfo* playing = GetPlayingProject())
        PlayMarkedRange(playing);
}
bool DefaultMonitorPreviewActive() { return GetMonitorServices().IsVideoMonitorPreviewActive(); }
void DefaultResetVideoMonitor() { GetMonitorServices().ResetVideoMonitor(); }
bool DefaultPlayWave(const char* path) { return GetMainFrameServices().PlayWave(path); }
void DefaultPostStateChanged() { GetMainFrameServices().PostToMainFrame(WM_PREVIEW_STATE_CHANGED, 0, 0); }

bool DefaultMonitorPicturePreview(MonitorPicturePreview* preview)
{
    return GetMonitorServices().GetMonitorPicturePreview(preview);
}
bool DefaultShowPreviewPicture(ProjektInfo* project, int32_t position)
{
    return GetMonitorServices().ShowPreviewPictureInMonitor(project, position, nullptr);
}
bool DefaultEscapeHeld()
{
    // The high bit means the key is down right now. The foreground window is tested for null
    // first, so that a missing main window does not compare equal to a missing foreground window.
    return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) && GetForegroundWindow() &&
           GetForegroundWindow() == GetMainFrameServices().GetMainFrameHwnd();
}
void DefaultStopFilePreviewOutput() { GetMonitorServices().StopFilePreviewOutput(); }
uint32_t DefaultNow() { return timeGetTime(); }

// The entries are matched to the fields of PreviewEnvironment by position alone. Several share one
// signature, so two swapped lines would still compile and call the wrong function.
constexpr PreviewEnvironment kProgramPreviewEnvironment{
    &DefaultEnginePlaying,
    &GetPlayingProject,
    &DefaultPlayingProjectIsUnshown,
    &StopPlaybackAndLocate,
    &StopPlaybackNow,
    &DefaultSmartPreviewState,
    &DefaultRunSmartPreview,
    &DefaultPauseSmartPreview,
    &DefaultResumeSmartPreview,
    &DefaultMonitorPreviewActive,
    &DefaultResetVideoMonitor,
    &DefaultPlayWave,
    &DefaultPostStateChanged,
    &DefaultMonitorPicturePreview,
    &DefaultShowPreviewPicture,
    &DefaultEscapeHeld,
    &DefaultStopFilePreviewOutput,
    &DefaultNow,
};

// Milliseconds of a picture preview as positions at 44100 Hz.
constexpr double kPreviewSamplesPerMs = 44.1;

// One step of the picture preview the plain file preview shows in the
// monitor: the picture at the time since it started, until the range end.
void StepMonitorPicturePreview()
{
    const PreviewEnvironment& environment = GetPreviewEnvironment();
    if (environment.enginePlaying())
        environment.resetVideoMonitor();
    MonitorPicturePreview preview{};
    if (!environment.monitorPicturePreview(&preview) || !preview.project)
        return;
    ProjektInfo* project = preview.project;
    // The list is searched before any field of project is read, because the monitor's record can
    // still name a project that has left the list.
    if (!IsWaveProjektInList(project)) {
        environment.resetVideoMonitor(); // its project is gone
        return;
    }
    const int32_t end = project->RangeInfo.ri_Right;
    // Elapsed time in samples: 1000 ms give 44100, 2500 ms give 110250. A preview without a start
    // tick is placed one past the end, so it skips the showing branch and is stopped at once.
    const int64_t position = preview.startTick
                                 ? std::min<int64_t>(static_cast<int64_t>((environment.now() - preview.startTick) *
                                                                          kPreviewSamplesPerMs),
                                                     ENDLESS)
                                 : int64_t{end} + 1;
    if (position < end) {
        const bool shown = environment.showPreviewPicture(project, static_cast<int32_t>(position));
        SetProjektPreviewPosition(project, static_cast<int32_t>(position));
        // Only a shown picture with its deadline not yet passed keeps the preview going. The range
        // end, a failed picture and a passed deadline all reach the stop action, which arms a
        // video file again.
        if (shown && !preview.deadlinePassed)
            return;
    }
    DoPreviewAction(1, nullptr);
}

// The explorer's current file, when it is a file with content.
bool IsUsableFile(const char* path)
{
    std::error_code error;
    // On failure file_size returns the largest possible value, which would pass the comparison, so
    // the error is tested last.
    return path && *path && std::filesystem::is_regular_file(path, error) &&
           std::filesystem::file_size(path, error) > 0 && !error;
}

// An empty prefix matches nothing, so a folder lookup that yields no path does not claim every
// file.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    return !prefix.empty() && text.size() >= prefix.size() &&
           strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// The path must not be null; IsVideoPreviewFile tests that before it calls.
bool IsStreamAddress(const char* path)
{
    for (const char* scheme : {"ftp://", "mms://", "http://", "https://"})
        if (strncasecmp(path, scheme, std::strlen(scheme)) == 0)
            return true;
    return false;
}

bool ShowsVideoFirst() { return SaveSampleBase.BasicsettingFlags & kShowVideoPreviews; }

// SHOW, then back to NONE: the file is shown in the monitor without playing.
void ShowThenNone()
{
    // SHOW loads the current file with play off. The NONE request then computes the state anew and
    // stops whatever the load left active.
    RequestFromPreviewState(PREVIEW_STATECLASS_SHOW, true);
    RequestFromPreviewState(PREVIEW_STATECLASS_NONE, false);
}

// Starts a file, or toggles the one already current; a null path means the current file. It
// returns false when the arrangement is playing, which a file preview does not interrupt. True
// tells that the action was handled, not that sound or picture started.
bool PlayFileAction(int action, const char* path)
{
    PreviewContext& context = Context();
    const uint32_t state = GetPreviewState();
    const uint32_t stateClass = PreviewClass(state);
    if (stateClass == PREVIEW_STATECLASS_ARRANGER_PLAYBACK && state != PREVIEW_STATE_PREVIEW_MONITOR_RUNNING)
        return false;
    const bool sameFile = !path || (!context.currentFile.empty() && strcasecmp(context.currentFile.c_str(), path) == 0);
    if (!sameFile)
        ClearInOutPointCache(); // the points of the file played before go
    const bool video = action == 6 || (path ? IsVideoPreviewFile(path) : context.currentIsVideo);
    const bool show = video && ShowsVideoFirst();
    // The context must name the new file before the requests below, since they start or arm
    // whatever currentFile holds.
    if (path) {
        context.currentFile = path;
        context.currentIsVideo = video;
    }
    if (stateClass == PREVIEW_STATECLASS_NONE) {
        // Action 6 arms the file and runs it at once, so the RUN step takes it as a pending file
        // and marks it as video. With action 2 a video that is not to be shown first is only
        // armed, while an audio file runs straight away.
        if (action == 6 && video) {
            RequestFromPreviewState(PREVIEW_STATECLASS_PENDING, true);
            RequestFromPreviewState(PREVIEW_STATECLASS_RUN, false);
        } else if (show) {
            ShowThenNone();
        } else {
            RequestFromPreviewState(video ? PREVIEW_STATECLASS_PENDING : PREVIEW_STATECLASS_RUN, false);
        }
        return true;
    }
    if (sameFile) {
        // Play on the current file toggles it: a running video goes back to armed (0x110001 to
        // 0x120001), a running audio file to none (0x110002 to 0x1), and an armed or paused file
        // runs.
        uint32_t target = PREVIEW_STATECLASS_RUN;
        if (state == PREVIEW_STATE_ARRANGER_PLAYBACK || state == PREVIEW_STATE_PREVIEW_MONITOR_RUNNING ||
            state == PREVIEW_STATE_EXTERNAL)
            target = state;
        else if (PreviewClass(state) == PREVIEW_STATECLASS_RUN)
            target = context.currentIsVideo ? PREVIEW_STATE_PREVIEW_PENDING : PREVIEW_STATE_NONE;
        RequestFromPreviewState(target, false);
        return true;
    }
    // The old preview must end first: RUN to RUN stays within one class and would be refused,
    // leaving the old file playing. The branches below use the state from before this stop, so
    // unless the new file is shown first, it runs if the old one was running and is armed if it is
    // a video replacing an armed or paused one.
    RequestFromPreviewState(PREVIEW_STATE_NONE, true);
    if (state == PREVIEW_STATE_ARRANGER_PLAYBACK)
        RequestFromPreviewState(state, false);
    else if (show)
        ShowThenNone();
    else if (PreviewClass(state) == PREVIEW_STATECLASS_RUN || state == PREVIEW_STATE_PREVIEW_MONITOR_RUNNING ||
             state == PREVIEW_STATE_EXTERNAL)
        RequestFromPreviewState(PREVIEW_STATECLASS_RUN, false);
    else
        RequestFromPreviewState(video ? PREVIEW_STATECLASS_PENDING : PREVIEW_STATECLASS_RUN, false);
    return true;
}

// A track of an audio CD: read by the program into its playback, or played
// by the drive itself when the options ask for its analogue playback.
void PlayCdTrackPreview(const char* path)
{
    CaptureServices& capture = GetCaptureServices();
    if (ProgramOptionFlags() & OPTION_CD_ANALOGUE_PLAYBACK)
        (void)capture.PlayAudioCDTrackMCI(path);
    else
        (void)capture.PlayAudioCDTrackDigital(path);
}

// The media explorer's current file, when it is a file with content.
bool PlayExplorerFile()
{
    std::vector<std::string> selected;
    GetExplorerServices().GetExplorerSelectedFiles(&selected);
    // Only the first selected file counts. The vector outlives the call, so the path stays valid
    // while the action copies it into the context.
    if (!selected.empty() && IsUsableFile(selected.front().c_str()))
        return DoPreviewAction(2, selected.front().c_str());
    ShowMessageText(LoadResStringDefault(IDS_NO_EXPLORER_FILE, "No file is selected to play."), 0);
    return false;
}

} // namespace

// Returns the live table, not a copy: an entry written through the reference is used from the next
// call on, until ResetPreviewEnvironment puts the program's table back.
PreviewEnvironment& GetPreviewEnvironment()
{
    static PreviewEnvironment environment = kProgramPreviewEnvironment;
    return environment;
}

// The state is computed at the moment of the call, so of two requests in a row the second starts
// from what the first one achieved.
void RequestFromPreviewState(uint32_t target, bool intstate)
{
    RequestPreviewStateChange(GetPreviewState(), target, intstate);
}

void ResetPreviewEnvironment() { GetPreviewEnvironment() = kProgramPreviewEnvironment; }

const char* PreviewStateName(uint32_t state)
{
    switch (state) {
    case PREVIEW_STATECLASS_NONE: return "PREVIEW_STATECLASS_NONE";
    case PREVIEW_STATE_NONE: return "PREVIEW_STATE_NONE";
    case PREVIEW_STATECLASS_ARRANGER_PLAYBACK: return "PREVIEW_STATECLASS_ARRANGER_PLAYBACK";
    case PREVIEW_STATE_ARRANGER_PLAYBACK: return "PREVIEW_STATE_ARRANGER_PLAYBACK";
    case PREVIEW_STATE_PREVIEW_MONITOR_RUNNING: return "PREVIEW_STATE_PREVIEW_MONITOR_RUNNING";
    case PREVIEW_STATECLASS_RUN: return "PREVIEW_STATECLASS_RUN";
    case PREVIEW_STATE_PLAYWAVE_VIDEO_PREVIEW_RUNNING: return "PREVIEW_STATE_PLAYWAVE_VIDEO_PREVIEW_RUNNING";
    case PREVIEW_STATE_PLAYWAVE_AUDIO_PREVIEW_RUNNING: return "PREVIEW_STATE_PLAYWAVE_AUDIO_PREVIEW_RUNNING";
    case PREVIEW_STATE_SMARTPREVIEW_RUNNING: return "PREVIEW_STATE_SMARTPREVIEW_RUNNING";
    case PREVIEW_STATECLASS_PENDING: return "PREVIEW_STATECLASS_PENDING";
    case PREVIEW_STATE_PREVIEW_PENDING: return "PREVIEW_STATE_PREVIEW_PENDING";
    case PREVIEW_STATECLASS_PAUSED: return "PREVIEW_STATECLASS_PAUSED";
    case PREVIEW_STATE_SMARTPREVIEW_PAUSED: return "PREVIEW_STATE_SMARTPREVIEW_PAUSED";
    case PREVIEW_STATECLASS_SHOW: return "PREVIEW_STATECLASS_SHOW";
    default: return "unknown";
    }
}

// Looks the type up in a table, then may lift a class 0 file to class 2 because of its folder.
// Types absent from the table give -1, and classes other than 0 are returned without a look at the
// folder. A null path counts as an empty one.
int GetPreviewFileClass(int type, const char* path)
{
    static const struct {
        int type, previewClass;
    } kClasses[] = {
        {0, -1},   {-2, -1}, {2, -1},  {3, -1},   {4, -1},  {52, -1}, {100, -1}, {126, -1}, {101, -1}, {102, -1},
        {127, -1}, {60, -1}, {61, -1}, {208, -1}, {5, 0},   {6, 0},   {7, 0},    {8, 0},    {10, 0},   {11, 0},
        {12, 0},   {13, 0},  {14, 0},  {15, 0},   {16, 0},  {17, 0},  {18, 0},   {19, 0},   {20, 0},   {22, 0},
        {24, 0},   {26, 0},  {27, 0},  {28, 0},   {29, 0},  {30, 0},  {40, 0},   {43, 0},   {44, 0},   {45, 0},
        {46, 0},   {47, 0},  {48, 0},  {49, 0},   {50, 0},  {53, 0},  {105, 0},  {106, 0},  {112, 0},  {113, 0},
        {114, 0},  {115, 0}, {118, 0}, {123, 0},  {124, 0}, {125, 0}, {51, 1},   {103, 2},  {200, 2},  {201, 2},
        {203, 2},  {204, 2}, {205, 2}, {104, 2},  {206, 2}, {207, 2}, {111, 2},  {202, 2},  {117, 2},  {119, 2},
    };
    const std::string file = path ? path : "";
    // For type 103 the extension decides before the table: a .tak file is class 0 even below a
    // plug-in folder, any other file of that type is class 2.
    if (type == 103 && file.size() >= 4 && strcasecmp(file.c_str() + file.size() - 4, ".tak") == 0)
        return 0;
    int previewClass = -1;
    for (const auto& entry : kClasses)
        if (entry.type == type)
            previewClass = entry.previewClass;
    if (previewClass != 0)
        return previewClass;
    char pluginFolder[MAX_PATH] = {};
    GetProgramFolderPath(pluginFolder, "VideoPlugins", nullptr, false);
    const std::string folder = pluginFolder;
    // The folder's last character is left out of the comparison. The upper limit of 259 is what a
    // MAX_PATH buffer holds beside its terminator.
    if (folder.size() >= 2 && folder.size() <= 259 && StartsWithIgnoringCase(file, folder.substr(0, folder.size() - 1)))
        return 2;
    if (file.size() < 2 || file.size() > 259)
        return 0;
    // This search respects case, unlike the folder comparison above. The path cannot be null at
    // this point, because an empty string has already returned.
    const bool inPlugins = file.find("\\Plugins") != std::string::npos || file.find("/Plugins") != std::string::npos;
    if (inPlugins && GetVideoServices().HasVfxPluginsFolder(path))
        return 2;
    return 0;
}

bool IsVideoPreviewFile(const char* path)
{
    if (!path)
        return false;
    // A stream address is taken as class 0 without asking for a file type. Class -1 must be ruled
    // out before the lookup, as the class is the index into PreviewParameters.
    const int previewClass = IsStreamAddress(path) ? 0 : GetPreviewFileClass(QueryImportFileType(path), path);
    return previewClass >= 0 && (SaveSampleBase.PreviewParameters[previewClass] & 2);
}

// The order of the tests is the precedence. An armed file hides everything else. The smart preview
// is asked before the engine, because its project is played by the engine and would otherwise be
// reported as another playback. The test for an unshown project precedes the plain engine test,
// which would hold for it too.
uint32_t ComputePreviewState()
{
    const PreviewEnvironment& environment = GetPreviewEnvironment();
    PreviewContext& context = Context();
    uint32_t state = PREVIEW_STATE_NONE;
    if (!context.pendingFile.empty())
        state = PREVIEW_STATE_PREVIEW_PENDING;
    else if (const int smart = environment.smartPreviewState())
        state = smart == 2 ? PREVIEW_STATE_SMARTPREVIEW_RUNNING : PREVIEW_STATE_SMARTPREVIEW_PAUSED;
    else if (environment.monitorPreviewActive() && !environment.enginePlaying())
        state = PREVIEW_STATE_PLAYWAVE_VIDEO_PREVIEW_RUNNING;
    else if (environment.enginePlaying() && environment.playingProjectIsUnshown())
        state = PREVIEW_STATE_PLAYWAVE_AUDIO_PREVIEW_RUNNING;
    else if (environment.enginePlaying())
        state = PREVIEW_STATE_ARRANGER_PLAYBACK;
    // Asking for the state also writes: the flag survives only while the smart preview is paused.
    if (state != PREVIEW_STATE_SMARTPREVIEW_PAUSED)
        context.pausedByTransport = false;
    return state;
}

// No transport window reports a state of its own, so the state is the computed one.
uint32_t GetPreviewState() { return ComputePreviewState(); }

// The mask hits every named state except PREVIEW_STATE_NONE. An armed file (0x120001) and a paused
// one (0x130001) share bit 0x100000 with the running ones, so they count as playing here.
bool IsPreviewPlaying() { return (GetPreviewState() & 0x140002u) != 0; }

// Stops output but leaves pendingFile to the caller, which clears or replaces it. The argument is
// not used. The result tells whether anything, an armed file included, was still active once the
// monitor had been reset.
bool StopAllPlayback(bool)
{
    const PreviewEnvironment& environment = GetPreviewEnvironment();
    environment.resetVideoMonitor();
    GetCaptureServices().StopAudioCd();
    bool stopped = false;
    if (IsPreviewPlaying()) {
        environment.stopFilePreviewOutput(); // MIDI, the stream player and the timed preview end
        environment.stopPlaybackNow();
        stopped = true;
    }
    if (IsPreviewProjekt(environment.playingProject()))
        DetachPlayingProject();
    GetMainFrameServices().ForgetPlayWaveFile();
    environment.postStateChanged();
    return stopped;
}

// Starts the file in the smart preview or, when that declines, as a CD track or plain preview. The
// play argument reaches only the smart preview; the fallbacks start the file either way, and
// ShowThenNone ends such a start with its second request.
void StartSmartPreview(const char* path, bool closeUnused, bool play)
{
    // Commands the user gave meanwhile run first; a title's preview makes way.
    GetShellServices().DispatchPendingCommands();
    GetTitleServices().StopTitlePreview();
    if (closeUnused)
        CloseUnusedWaveProjekte();
    // Cached points are applied after the load, because they are set on the project in the
    // monitor. The play cursor is not moved to the in point here.
    if (GetPreviewEnvironment().runSmartPreview(path, play))
        ApplyCachedPreviewPoints(path, false);
    else if (QueryImportFileType(path) == IFK_CD_TRACK)
        PlayCdTrackPreview(path);
    else
        GetPreviewEnvironment().playWave(path);
}

// Returns 0 without any effect when both values share a class, otherwise 1, whatever the calls
// achieved. Going from 0x110002 to 0x110003 is thus refused, and a file can replace a running one
// only by way of another class.
int RequestPreviewStateChange(uint32_t current, uint32_t target, bool intstate)
{
    if (PreviewClass(current) == PreviewClass(target))
        return 0;
    const PreviewEnvironment& environment = GetPreviewEnvironment();
    PreviewContext& context = Context();
    TracePrintf("PREVIEW StateChangeRequest %s -> %s (intstate=%s)\n", PreviewStateName(current),
                PreviewStateName(target), intstate ? "true" : "false");
    // The arrangement is stopped for every target of another class, with its cursor kept. The
    // steps below then treat the program as idle.
    if (PreviewClass(current) == PREVIEW_STATECLASS_ARRANGER_PLAYBACK) {
        environment.stopPlaybackAndLocate(environment.playingProject(), true);
        current = PREVIEW_STATE_NONE;
    }
    switch (PreviewClass(target)) {
    case PREVIEW_STATECLASS_NONE:
        StopAllPlayback(intstate);
        // Without this the next ask would still report the armed state, whatever had been stopped.
        context.pendingFile.clear();
        GetTransportServices().BroadcastPlayPosition(GetMainFrameServices().GetCurrentProject(), -1, false);
        break;
    case PREVIEW_STATECLASS_PENDING:
        StopAllPlayback(false);
        // This assignment is what arms the file. With no current file it leaves the state unarmed,
        // though 1 is still returned.
        context.pendingFile = context.currentFile;
        ApplyCachedPreviewPoints(context.currentFile.c_str(), true);
        GetTransportServices().BroadcastPlayPosition(GetMainFrameServices().GetCurrentProject(), -1, false);
        break;
    case PREVIEW_STATECLASS_RUN:
    case PREVIEW_STATECLASS_SHOW: {
        const bool start = PreviewClass(target) == PREVIEW_STATECLASS_RUN;
        // The armed file becomes the current one and stops being pending before it starts, or the
        // state would read as pending while it plays. Treating the state as none afterwards leads
        // into the fresh start below.
        if (PreviewClass(current) == PREVIEW_STATECLASS_PENDING) {
            if (IsTutorialPreviewFile())
                context.tutorial = true;
            context.currentFile = context.pendingFile;
            context.currentIsVideo = true;
            context.pendingFile.clear();
            current = PREVIEW_STATE_NONE;
        }
        // RUN and SHOW differ only in the play argument of a fresh start; from a paused preview
        // both resume.
        if (PreviewClass(current) == PREVIEW_STATECLASS_NONE)
            StartSmartPreview(context.currentFile.c_str(), true, start);
        else if (PreviewClass(current) == PREVIEW_STATECLASS_PAUSED)
            environment.resumeSmartPreview();
        break;
    }
    case PREVIEW_STATECLASS_PAUSED:
        // A file has to be loaded before it can be paused, so it is first run and the state asked
        // again. If the smart preview took it, the state is 0x110003 and the pause follows below.
        // If the plain preview took it, the state is 0x110001 or 0x110002 and it goes on playing.
        if (PreviewClass(current) == PREVIEW_STATECLASS_NONE || PreviewClass(current) == PREVIEW_STATECLASS_PENDING) {
            RequestPreviewStateChange(current, PREVIEW_STATE_SMARTPREVIEW_RUNNING, intstate);
            current = GetPreviewState();
        } else if (PreviewClass(current) == PREVIEW_STATECLASS_RUN && current != PREVIEW_STATE_SMARTPREVIEW_RUNNING) {
            // A plain file preview is not paused but stopped.
            StopAllPlayback(intstate);
            break;
        }
        if (current == PREVIEW_STATE_SMARTPREVIEW_RUNNING || current == PREVIEW_STATE_PREVIEW_MONITOR_RUNNING) {
            environment.pauseSmartPreview();
            context.pausedByTransport = true;
        }
        break;
    // A target of the arranger class starts nothing here; only the message is posted.
    default: break;
    }
    environment.postStateChanged();
    return 1;
}

// The cases decide by the state read at the top, which stays as it was even after a request has
// changed the real one. Only actions 2, 4 and 6 look at the path.
bool DoPreviewAction(int action, const char* path)
{
    PreviewContext& context = Context();
    const uint32_t state = GetPreviewState();
    const uint32_t stateClass = PreviewClass(state);
    switch (action) {
    case 0:
        // Action 0 works as a toggle: an active file preview is ended, a playing arrangement is
        // left alone, and both return false. Only from none is the explorer's file played.
        if (stateClass != PREVIEW_STATECLASS_NONE) {
            if (stateClass != PREVIEW_STATECLASS_ARRANGER_PLAYBACK)
                RequestFromPreviewState(PREVIEW_STATE_NONE, false);
            return false;
        }
        return PlayExplorerFile();
    case 1:
        if (state == PREVIEW_STATE_NONE || state == PREVIEW_STATE_ARRANGER_PLAYBACK ||
            state == PREVIEW_STATE_PREVIEW_MONITOR_RUNNING || state == PREVIEW_STATE_EXTERNAL)
            return false;
        if (IsPlainFilePreview(state)) {
            // A stopped video returns to armed by way of none (0x110001, 0x1, 0x120001). For audio
            // the second request finds none already reached and does nothing.
            const uint32_t target = context.currentIsVideo ? PREVIEW_STATE_PREVIEW_PENDING : PREVIEW_STATE_NONE;
            RequestFromPreviewState(PREVIEW_STATE_NONE, target != PREVIEW_STATE_NONE);
            RequestFromPreviewState(target, false);
        } else if (state == PREVIEW_STATE_SMARTPREVIEW_RUNNING) {
            // The smart preview answers a stop with a pause, so its position is kept.
            RequestFromPreviewState(PREVIEW_STATE_SMARTPREVIEW_PAUSED, false);
        } else if (state == PREVIEW_STATE_PREVIEW_PENDING) {
            RequestFromPreviewState(PREVIEW_STATE_NONE, false);
        } else {
            // For a paused smart preview the request below names the class it is already in, so a
            // stop leaves it paused and still returns true.
            if (state != PREVIEW_STATE_SMARTPREVIEW_PAUSED)
                RequestFromPreviewState(PREVIEW_STATE_NONE, false);
            RequestFromPreviewState(state, false);
        }
        return true;
    case 2:
    case 6: return PlayFileAction(action, path);
    case 3:
        // An armed file stays armed; without this test the request would load and run it.
        if (stateClass != PREVIEW_STATECLASS_PENDING)
            RequestFromPreviewState(PREVIEW_STATECLASS_PAUSED, false);
        return true;
    case 4:
        if (!path || !*path || stateClass == PREVIEW_STATECLASS_ARRANGER_PLAYBACK || !IsUsableFile(path))
            return false;
        // A paused preview has to end first as well, or the request below would find its class
        // already reached and the new file would not be loaded.
        if (IsPreviewPlaying())
            RequestFromPreviewState(PREVIEW_STATE_NONE, true);
        context.currentFile = path;
        context.currentIsVideo = IsVideoPreviewFile(path);
        RequestFromPreviewState(PREVIEW_STATECLASS_PAUSED, false);
        return true;
    case 5: {
        // For these states the target equals the present state, so the request does nothing; every
        // other state ends in none.
        const bool plain = state == PREVIEW_STATE_NONE || state == PREVIEW_STATE_ARRANGER_PLAYBACK ||
                           state == PREVIEW_STATE_PREVIEW_MONITOR_RUNNING || state == PREVIEW_STATE_EXTERNAL;
        RequestFromPreviewState(plain ? state : PREVIEW_STATECLASS_NONE, false);
        return true;
    }
    default: return false;
    }
}

// Loads an armed file by asking for the paused state. True means that nothing was armed or that
// the file did not end up in the plain preview; false means that the plain preview took it or that
// it is still pending.
bool ResolvePendingPreview()
{
    uint32_t state = Context().refreshing ? ComputePreviewState() : GetPreviewState();
    if (state != PREVIEW_STATE_PREVIEW_PENDING)
        return true;
    RequestPreviewStateChange(state, PREVIEW_STATE_SMARTPREVIEW_PAUSED, false);
    state = Context().refreshing ? ComputePreviewState() : GetPreviewState();
    return !IsPlainFilePreview(state) && state != PREVIEW_STATE_PREVIEW_PENDING;
}

void RefreshPendingPreview()
{
    PreviewContext& context = Context();
    context.refreshing = true;
    // Writing pendingFile directly makes the state pending whatever else is active, so the call
    // below has a file to load unless none is current. A file armed before is overwritten.
    context.pendingFile = context.currentFile;
    ResolvePendingPreview();
    context.refreshing = false;
}

void PreviewTimerTick()
{
    const PreviewEnvironment& environment = GetPreviewEnvironment();
    if (GetPreviewState() == PREVIEW_STATE_PLAYWAVE_VIDEO_PREVIEW_RUNNING)
        StepMonitorPicturePreview();
    VideoStreamTick();
    // The state is asked anew, since the picture step above may just have stopped the preview.
    if (IsPreviewPlaying() && environment.escapeHeld()) {
        environment.resetVideoMonitor();
        environment.stopFilePreviewOutput();
    }
}

// Arms the file without stopping anything or posting a change; null disarms.
void SetPendingPreviewFile(const char* path) { Context().pendingFile = path ? path : ""; }

// The pointer leads into the context's own string and holds only until the current file changes.
const char* GetCurrentPreviewFile() { return Context().currentFile.empty() ? nullptr : Context().currentFile.c_str(); }

// Null clears both the file and its video flag. Nothing is started or stopped.
void SetCurrentPreviewFile(const char* path)
{
    Context().currentFile = path ? path : "";
    Context().currentIsVideo = IsVideoPreviewFile(path);
}

bool IsCurrentPreviewFileVideo() { return Context().currentIsVideo; }

bool IsTutorialPreviewFile()
{
    char folder[MAX_PATH] = {};
    GetProgramFolderPath(folder, "Tutorials", nullptr, false);
    return StartsWithIgnoringCase(Context().currentFile, folder);
}

void ResetPreviewContext() { Context() = PreviewContext{}; }
