/*
 * Builds and tears down the one engine record behind SampleBase, and plugs engine functions into
 * the service table through which other layers call them. InitAudioEngine allocates and zeroes the
 * record, sets up its lists, folders, first two pages and defaults, and ends with the vip
 * templates; ExitAudioEngine releases what the record owns and clears the pointer.
 * InstallAudioEngineLinks and RemoveAudioEngineLinks are separate from that lifetime: the
 * callbacks that read SampleBase test it first, so they can be installed while no engine exists.
 */
#include "audio/SampleBase.h"

#include "audio/DeviceBuffer.h"
#include "audio/DirectSoundOutput.h"
#include "audio/ElementPool.h"
#include "audio/MixHooks.h"
#include "audio/MixKernels.h"
#include "audio/MixerChannel.h"
#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "audio/RecordUnit.h"
#include "audio/SamplePages.h"
#include "audio/WaveFile.h"
#include "core/Memory.h"
#include "core/SampleFormat.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ProgramNotify.h"
#include "platform/media/WaveIn.h"
#include "platform/media/WaveOut.h"
#include "listeners/ViewServices.h"
#include "listeners/MixerServices.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ExportServices.h"
#include "core/SettingsServices.h"
#include "audio/EffectServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ModelServices.h"
#include "listeners/EffectPageServices.h"
#include "audio/TvCaptureServices.h"

#include <cstdio>
#include <cstring>
#include <string>

SampleBaseInfo* SampleBase = nullptr;

namespace {

constexpr int CAT_BASE = 0;
// The ruler shows a line of labels and two rows of ticks.
constexpr int32_t kDefaultRulerHeight = 20;

// Joins both parts in a temporary string before writing, then cuts the result to MODEL_NAME_LEN -
// 1 characters and terminates it. The target must therefore hold MODEL_NAME_LEN bytes; an overlong
// path is shortened without any report.
void CopyPath(char* target, const char* source, const char* tail = "")
{
    const std::string joined = std::string(source) + tail;
    const size_t n = joined.size() < MODEL_NAME_LEN - 1 ? joined.size() : MODEL_NAME_LEN - 1;
    std::memcpy(target, joined.data(), n);
    target[n] = 0;
}

// Fills the folders in order of dependence: the play list and HD folders come first, since the
// others, except the mix file, are copied from them directly or through the export folder.
void SetFolders(SampleBaseInfo* sb)
{
    char program[MODEL_NAME_LEN] = "";
    GetShellServices().GetProgramFolder(program, sizeof program);
    // The chain stops at the first failure, and both settings must be found. If only HDDirectory
    // is, the value already written for it is replaced below, so the two folders come from the
    // same source.
    const bool configured = GetSettingsServices().GetPathSetting &&
                            GetSettingsServices().GetPathSetting("HDDirectory", "AudioTemp\\", sb->ssb_HDDirectory,
                                                                 MODEL_NAME_LEN) &&
                            GetSettingsServices().GetPathSetting("VipDirectory", "", sb->ssb_PlayListDirectory,
                                                                 MODEL_NAME_LEN);
    if (!configured) {
        CopyPath(sb->ssb_PlayListDirectory, program, "Vu Dezor Eduzu\\");
        // Built on the play list folder set one line earlier, so these two calls can't be swapped.
        CopyPath(sb->ssb_HDDirectory, sb->ssb_PlayListDirectory, "AudioTemp\\");
    }
    CopyPath(sb->ssb_ExportDirectory, sb->ssb_PlayListDirectory);
    CopyPath(sb->ssb_TakeDirectory, sb->ssb_PlayListDirectory);
    CopyPath(sb->ssb_ImportDirectory0, sb->ssb_HDDirectory);
    CopyPath(sb->ssb_CaptureDirectory, sb->ssb_ExportDirectory);
    CopyPath(sb->ssb_CustomImportDirectory0, sb->ssb_ExportDirectory);
    CopyPath(sb->ssb_CustomImportDirectory1, sb->ssb_ExportDirectory);
    CopyPath(sb->ssb_CustomImportDirectory2, sb->ssb_ExportDirectory);
    CopyPath(sb->ssb_MixToFilePath, program, "HDP\\PlaySession.wav");
}

} // namespace

// Returns 1 at once when the engine already exists, so a repeated call changes nothing. It returns
// 0 when the record or one of the first pages can't be allocated; otherwise the answer is that of
// InitVipTemplates.
int InitAudioEngine()
{
    if (SampleBase)
        return 1;
    InitCommonPools();
    auto* sb = static_cast<SampleBaseInfo*>(AllocMem(sizeof(SampleBaseInfo), CAT_BASE));
    if (!sb)
        return 0;
    // Zeroing must come before the list set-up, which it would wipe. It also leaves the optional
    // manager pointers null, which is how ExitAudioEngine knows which of them were created.
    std::memset(sb, 0, sizeof *sb);
    NewList(&sb->sb_ProjektList, &sb->sb_ProjektCount);
    NewList(&sb->sb_PLProjektList, &sb->sb_PLProjektCount);
    NewList(&sb->sb_PageList, &sb->sb_PageCount);
    NewList(&sb->sb_TimelinePositions, &sb->sb_TimelinePositionCount);
    NewList(&sb->sb_TimelineMeters, &sb->sb_TimelineMeterCount);
    for (int i = 0; i < 4; ++i)
        NewList(&sb->sb_FrameCacheLists[i], &sb->sb_FrameCacheCounts[i]);
    for (int i = 0; i < 5; ++i)
        NewList(&sb->sb_FurtherLists[i], &sb->sb_FurtherCounts[i]);
    NewList(&sb->sb_ViewEntryList, &sb->sb_ViewEntryCount);
    NewList(&sb->sb_FileRecordList, &sb->sb_FileRecordCount);
    sb->sb_MaxPages = INITIAL_MAX_PAGES;
    sb->sb_PageClock = 0;
    sb->sb_ClockRate = 44100;
    sb->sb_StopPosition = -1;
    sb->sb_RulerHeight = kDefaultRulerHeight;
    // A counter in the service table takes precedence over the direct call. The one
    // InstallAudioEngineLinks puts there asks waveInGetNumDevs too, so both ways agree unless
    // another provider fills the entry.
    sb->sb_WaveInDevices = GetAudioEngineServices().CountWaveInDevices ? GetAudioEngineServices().CountWaveInDevices()
                                                                       : waveInGetNumDevs();
    sb->sb_WaveOutDevices = waveOutGetNumDevs();
    // These entries start at -1, so the zeroing above isn't enough for them.
    for (auto& row : sb->sb_Arrays32)
        for (int32_t& v : row)
            v = -1;

    if (GetVideoServices().Create3dManager)
        sb->sb_3dManager = GetVideoServices().Create3dManager();
    sb->sb_ListenerAccu = new CGeneralProgramListenerAccu;
    GetShellServices().ProcessMonitorStep("Initializing audio engine...");
    if (GetVideoServices().CreateVFXPluginHost)
        sb->sb_VFXPluginHost = GetVideoServices().CreateVFXPluginHost();
    if (GetEffectPageServices().CreateEffectPageHub)
        sb->sb_EffectPageHub = GetEffectPageServices().CreateEffectPageHub();
    // Published before the first step that can fail from here on: ExitAudioEngine finds the record
    // through SampleBase and would return without freeing anything if it were still null.
    SampleBase = sb;

    SetFolders(sb);

    // Two pages are made up front. When either fails, the normal shutdown undoes the work so far
    // and resets SampleBase, so a later call starts from the beginning.
    if (!NewPageEntry(true) || !NewPageEntry(true)) {
        ExitAudioEngine();
        return 0;
    }

    sb->sb_StudioBuffer = 32768;
    sb->sb_StudioBufferDirectSound = 8192;
    sb->sb_WaveBuffer = 4096;
    sb->sb_WaveBufferDirectSound = 2048;
    sb->sb_RamWaveBuffer = 8192;
    sb->sb_PreviewBuffer = 8192;
    sb->sb_PlayBufferNumber = 2;
    sb->sb_RecordBuffer = 8192;
    sb->sb_RecordBufferNumber = 4;
    sb->sb_PlayDevice = 0;
    sb->sb_RecordDevice = 0;
    sb->sb_MixFormat = 2;
    sb->sb_DitherMode = 3;
    sb->sb_DitherAmplitude = 0.0;
    sb->sb_EffectTail = 220500;
    sb->sb_VideoTimerInterval = 2;

    BuildDitherTable();

    // The built-in name goes in first and serves as the starting value that the settings service
    // may replace.
    CopyPath(sb->sb_DefaultProjektName, "Film");
    GetSettingsServices().GetDefaultProjectName(sb->sb_DefaultProjektName, MODEL_NAME_LEN);
    // The country decides the picture size and rate of new projects: 720 x 480 at 30000 / 1001,
    // about 29.97 frames per second, for NTSC, else 720 x 576 at 25. The aspect ratio is stored
    // separately because 720 / 480 is 1.5, not 4:3.
    const bool ntsc = GetTvCaptureServices().IsNTSCCountry();
    sb->sb_NewProjektRes[0] = 720;
    sb->sb_NewProjektRes[1] = ntsc ? 480 : 576;
    sb->sb_NewProjektFrameRate = ntsc ? 30000.0 / 1001.0 : 25.0;
    sb->sb_NewProjektAspectRatio = 4.0 / 3.0;
    // This lives outside the engine record, so it outlasts ExitAudioEngine and is set again by the
    // next initialisation.
    GlobalNewProjekt.npp_SampleRate = 48000;

    GetShellServices().ProcessMonitorStep("Initializing vip templates...");
    return GetModelServices().InitVipTemplates();
}

// Does nothing without an engine, so it may be called twice. It also serves as the clean-up of a
// half-finished InitAudioEngine, which is why the optional parts are tested before they are
// destroyed.
void ExitAudioEngine()
{
    SampleBaseInfo* sb = SampleBase;
    if (!sb)
        return;
    if (sb->sb_VideoEffects)
        GetVideoServices().DestroyVideoEffects(sb->sb_VideoEffects);
    // Each page is unlinked before it is freed, so the list never holds a freed entry; the loop
    // ends when no head is left.
    while (auto* page = static_cast<PageEntry*>(RemoveHeadNode(&sb->sb_PageList, &sb->sb_PageCount, 0)))
        FreePageEntry(page);
    if (sb->sb_3dManager)
        GetVideoServices().Destroy3dManager(sb->sb_3dManager);
    delete sb->sb_ListenerAccu;
    // Cleared at once because SampleBase is still set here: a GetRegistry call during the
    // remaining steps gets null instead of the deleted object.
    sb->sb_ListenerAccu = nullptr;
    if (sb->sb_VFXPluginHost)
        GetVideoServices().DestroyVFXPluginHost(sb->sb_VFXPluginHost);
    if (sb->sb_EffectPageHub)
        GetEffectPageServices().DestroyEffectPageHub(sb->sb_EffectPageHub);
    // Cleared before the memory goes, so callbacks that test SampleBase can't reach a freed
    // record.
    SampleBase = nullptr;
    FreeMem(sb, sizeof(SampleBaseInfo), CAT_BASE);
}

// Fills the entries with plain functions where the signatures match and with captureless lambdas
// where arguments or results need adapting. An entry added here also needs its reset in
// RemoveAudioEngineLinks, which clears the same set.
void InstallAudioEngineLinks()
{
    AudioFormatLink link{};
    link.ditherMode = GetDitherMode;
    // The table's length is handed out only when the caller passes a pointer for it; null is
    // allowed.
    link.ditherNoiseTable = [](int* entries) {
        if (entries)
            *entries = DITHER_TABLE_SIZE;
        return GetDitherTable();
    };
    link.floatToShortDithered = ConvertFloatToShortDithered;
    SetAudioFormatLink(link);
    // The registry lives in the engine record: none before InitAudioEngine
    // and after ExitAudioEngine.
    GetAudioEngineServices().GetRegistry = [] { return SampleBase ? SampleBase->sb_ListenerAccu : nullptr; };
    // Playback: the mixer asks for the playing project, records the play
    // positions it produced and asks playback to stop.
    AudioEngineServices& playback = GetAudioEngineServices();
    playback.GetPlayingProject = GetPlayingProject;
    playback.TogglePlayback = TogglePlayback;
    playback.SetPlayingProject = SetPlayingProject;
    playback.CloseAllPlayUnits = CloseAllPlayUnits;
    playback.AddPlayPositionEntry = AddTimelinePosition;
    playback.PositionHistoryWanted = [](ProjektInfo*) { return IsPlaying(nullptr, PLAYING_OR_PRELOADING); };
    playback.RequestPlayStop = [] { SetPlayStopState(true); };
    playback.IsPlaying = [] { return IsPlaying(nullptr, 0); };
    playback.StopPlaying = [] { (void)StopPlaying(); };
    // The play position of the request is not the engine's business: it
    // only asks the project playing to stop.
    playback.RequestStopIfPlaying = [](ProjektInfo* project, int32_t, bool) { RequestStopIfPlaying(project); };
    playback.DetachPlayingProject = [](ProjektInfo*) { DetachPlayingProject(); };
    // True while StopPlaying runs its stop sequence.
    playback.IsStoppingPlayback = &IsEngineBusy;
    // The material's own tempo (kind 0) from its music-arrangement block.
    playback.GetSampleTempo = [](ProjektInfo* wave) {
        // Without a project the answer is -1.0, and no block is read.
        if (!wave)
            return -1.0;
        PakoInfo block{};
        PakoInfoFromProject(block, wave);
        return GetSampleTempo(&block, 0);
    };
    // The record has the block's file layout; only the last character of
    // the project's name matters as the path.
    playback.ApplyPakoInfo = [](ProjektInfo* project, const PakoChunkRecord* record) {
        if (!project || !record)
            return;
        PakoInfo block{};
        // Reads PAKO_INFO_SIZE bytes from the record, so the caller must pass at least that many.
        PakoInfoFromBytes(block, reinterpret_cast<const uint8_t*>(record), PAKO_INFO_SIZE);
        ApplyPakoInfo(project, block, project->pi_FileName);
    };
    // The mode is the device: -1 (the export's) opens no wave-out device.
    playback.PrepareUnitForProject = [](PlayUnit* unit, ProjektInfo* project, int mode) {
        return OpenPlayUnit(unit, project, mode) != 0;
    };
    // While a recording runs, armed tracks show their input on the meters.
    playback.TrackShowsInput = [](SampleInfo* track) {
        return track && (track->si_Flags & (SI_TRACK_ARMED | SI_TRACK_SHOWS_INPUT)) && GetRecordingState().recording;
    };
    playback.AdvanceTrackInputRing = &AdvanceTrackInputRing;
    playback.CountWaveInDevices = [] { return static_cast<uint32_t>(waveInGetNumDevs()); };
    // The first device below the unit count that reports formats.
    playback.ValidateRecordDevice = [](int32_t device) {
        (void)CheckWaveInDevice(&device, RECORD_UNIT_COUNT);
        // The check gets the address of this by-value parameter and may change it; its own result
        // is dropped, and the number left here is the answer.
        return device;
    };
    playback.UsesDirectSoundOutput = [] { return SampleBase && (SampleBase->sb_Flags2 & DS_OUTPUT_FLAG) != 0; };
    // The 3D module sets the flag when it can draw on another thread.
    playback.GetThreeDFlag = [] { return SampleBase && SampleBase->sb_3dFlag; };
    playback.SetThreeDFlag = [](bool on) {
        if (SampleBase)
            SampleBase->sb_3dFlag = on;
    };
    // After a stop the views repaint their play cursors, the meters fall
    // back and the mixer shows the project's state.
    playback.RefreshPlayCursorAndMixer = [](ProjektInfo* project, int32_t, int32_t) {
        GetViewServices().RedrawPlayCursor(project);
        ResetPlayMeters(project, 0);
        GetMixerServices().RefreshMixer(project);
    };
    // Stopping keeps the play cursor: the caller moves it.
    playback.LocatePlayback = [](ProjektInfo* project, int32_t) { StopPlaybackAndLocate(project, true); };
}

// Empties the entries so that callers testing them take their own fallback, as InitAudioEngine
// does for CountWaveInDevices. The engine record isn't touched.
void RemoveAudioEngineLinks()
{
    AudioEngineServices& playback = GetAudioEngineServices();
    playback.GetRegistry = nullptr;
    playback.GetPlayingProject = nullptr;
    playback.TogglePlayback = nullptr;
    playback.AddPlayPositionEntry = nullptr;
    playback.PositionHistoryWanted = nullptr;
    playback.RequestPlayStop = nullptr;
    playback.CloseAllPlayUnits = nullptr;
    playback.PrepareUnitForProject = nullptr;
    playback.SetPlayingProject = nullptr;
    playback.IsPlaying = nullptr;
    playback.StopPlaying = nullptr;
    playback.RequestStopIfPlaying = nullptr;
    playback.DetachPlayingProject = nullptr;
    playback.IsStoppingPlayback = nullptr;
    playback.GetSampleTempo = nullptr;
    playback.ApplyPakoInfo = nullptr;
    playback.TrackShowsInput = nullptr;
    playback.AdvanceTrackInputRing = nullptr;
    playback.CountWaveInDevices = nullptr;
    playback.ValidateRecordDevice = nullptr;
    playback.UsesDirectSoundOutput = nullptr;
    playback.GetThreeDFlag = nullptr;
    playback.SetThreeDFlag = nullptr;
    playback.LocatePlayback = nullptr;
    playback.RefreshPlayCursorAndMixer = nullptr;
    // An empty link replaces the dither functions as a whole, since they were also installed as
    // one structure.
    SetAudioFormatLink(AudioFormatLink{});
}
