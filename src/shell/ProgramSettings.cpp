/*
 * Loads the program's options from the ini into the SaveSampleBase record and writes them back at
 * save. Plain options are rows in constant tables that tie a section and key to an accessor for
 * the field. ReadKeys walks one table per load step, and SaveSettings walks the tables listed in
 * kSavedTables. Options that need masks, checks, lists or several keys have their own read and
 * write methods, called between the tables. LoadSettings depends on its order, because many rows
 * take the field's present content as their default and earlier steps put it there. It ends by
 * copying the record to m_snapshot, and SaveSettings later compares with that copy to leave
 * unchanged keys alone.
 */
#include "shell/ProgramSettings.h"

#include "audio/DirectSoundOutput.h"
#include "audio/MouseModes.h"
#include "audio/SampleBase.h"
#include "core/RegistryText.h"
#include "core/ConfigurationManager.h"
#include "core/File.h"
#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/ServiceCall.h"
#include "core/SpecialFolders.h"
#include "core/WindowsVersion.h"
#include "gui/dialogs/SkinFiles.h"
#include "model/Sample.h"
#include "platform/registry/Registry.h"
#include "shell/CommonSkin.h"
#include "video/VideoEngine.h"
#include "audio/ImportServices.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MixerServices.h"
#include "listeners/ModelServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "core/UsageCounterServices.h"
#include "editing/MaintenanceServices.h"
#include "shell/OnlineServices.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <strings.h>

namespace {

using Record = SaveSampleBaseInfo;
using IntRef = int32_t& (*)(Record&);
using TextRef = char* (*)(Record&);
using DoubleRef = double& (*)(Record&);

// A lambda without captures turns into a plain function pointer, so a row can be a constant.
// Unlike a pointer to member, it also reaches nested places such as SmallMixerWindow.left or
// PreviewParameters[0]. The same accessor serves the live record and the snapshot.
#define INT_FIELD(x) [](Record& r) -> int32_t& { return r.x; }
// The accessor returns a bare pointer, so the size of the array is lost here. ReadKey therefore
// assumes MAX_PATH for these fields.
#define TEXT_FIELD(x) [](Record& r) -> char* { return r.x; }
#define DOUBLE_FIELD(x) [](Record& r) -> double& { return r.x; }

// Int and IntText differ in the read call alone, GetIniInt against GetIniIntText. WriteKey saves
// both through WriteIniInt.
enum class Kind : uint8_t { Int, IntText, Text, Double };

// How a key is saved; the "written at load" modes write the value read at
// once, during the load.
enum class Save : uint8_t {
    // The save passes over these rows. They suit values that are read under one key but are not to
    // be written back under it.
    LoadOnly,
    Changed,       // when it differs from the snapshot
    Always,        // at every save
    WrittenAtLoad, // at load only
    // WriteKey has no case of its own for this mode. It falls to the default branch there and is
    // written without a comparison.
    WrittenAtLoadAndAlways,
    // ReadKey returns at once for this mode, so a field can have a row for reading and another for
    // writing without the second one disturbing the first.
    ChangedNotRead, // written by the save only
    AlwaysNotRead,
};

// The default "current": the value the field holds when the load reaches the key.
constexpr int32_t kCurrent = INT32_MIN;

// One option as a row. The accessor that matches Type must be set, since ReadKey and WriteKey call
// it without a null check; the other two stay null.
struct SettingKey {
    const char* Section;
    const char* Key;
    Kind Type;
    Save Mode;
    IntRef Int = nullptr;
    TextRef Text = nullptr;
    DoubleRef Double = nullptr;
    // Used by the integer kinds alone. Text and Double rows fall back to what the field holds. As
    // kCurrent is INT32_MIN, that number cannot serve as a real default.
    int32_t Default = kCurrent;
};

// The four builders put the accessor in the place that belongs to the kind, so a table row cannot
// pair, say, Kind::Text with an integer accessor.
constexpr SettingKey Int(const char* s, const char* k, Save m, IntRef f, int32_t d = kCurrent)
{
    return {s, k, Kind::Int, m, f, nullptr, nullptr, d};
}
constexpr SettingKey IntText(const char* s, const char* k, Save m, IntRef f, int32_t d = kCurrent)
{
    return {s, k, Kind::IntText, m, f, nullptr, nullptr, d};
}
// There is no default argument, because the fallback of a text is the field's content at the time
// of the read. A caller who wants another default copies it into the field beforehand.
constexpr SettingKey Text(const char* s, const char* k, Save m, TextRef f) { return {s, k, Kind::Text, m, nullptr, f}; }
constexpr SettingKey Double(const char* s, const char* k, Save m, DoubleRef f)
{
    return {s, k, Kind::Double, m, nullptr, nullptr, f};
}

// Short names for the three commonest modes keep the rows on one line. The rarer modes are spelled
// out with Save:: in the tables, which makes them stand out.
constexpr auto LoadOnly = Save::LoadOnly;
constexpr auto Changed = Save::Changed;
constexpr auto Always = Save::Always;

// Keys that are a plain read and write, by load step.
const SettingKey kDrawAndBuffers[] = {
    IntText("DrawModeOptions", "MouseMode", Always, INT_FIELD(MouseMode), 1026),
    IntText("Factors", "StudioBuffer", Changed, INT_FIELD(StudioBuffer)),
    IntText("Factors", "StudioBufferDirectSound", Changed, INT_FIELD(StudioBufferDirectSound), 8192),
    IntText("Factors", "PlayBufferNumber", Changed, INT_FIELD(PlayBufferNumber), 6),
    Int("Special", "PlayDevice", Changed, INT_FIELD(PlayDevice), 0),
    Int("Special", "MidiPlayDevice", Changed, INT_FIELD(MidiPlayDevice), 0),
};

// Rows without a last number, such as MaxWaveLen, keep the value the record already has when the
// ini lacks the key. DefaultSlideLength on the other hand becomes 7.
const SettingKey kCacheAndProject[] = {
    IntText("VideoCache", "Width", LoadOnly, INT_FIELD(VideoCacheWidth)),
    IntText("VideoCache", "Height", LoadOnly, INT_FIELD(VideoCacheHeight)),
    Int("VideoCapture", "Width", Save::ChangedNotRead, INT_FIELD(VideoCacheWidth)),
    Int("VideoCapture", "Height", Save::ChangedNotRead, INT_FIELD(VideoCacheHeight)),
    IntText("Factors", "MaxWaveLen", Changed, INT_FIELD(MaxWaveLen)),
    Int("Project", "DefaultSlideLength", Always, INT_FIELD(DefaultSlideLength), 7),
    Int("SaveLayout", "ActiveInputTab", LoadOnly, INT_FIELD(ActiveInputTab), 0),
};

// MainframeSkinIndex has no default here because LoadSettings puts the installed skin's number in
// the field just before this table is read. Filling it later would leave a stale value as the
// fallback.
const SettingKey kWindows[] = {
    IntText("Colors", "MainframeSkinIndex", Changed, INT_FIELD(MainframeSkinIndex)),
    IntText("Mixer", "LeftPos", LoadOnly, INT_FIELD(MixerLeft), 353),
    IntText("Mixer", "TopPos", LoadOnly, INT_FIELD(MixerTop), 130),
    Int("Mixer", "MixerWindowLeft", Save::ChangedNotRead, INT_FIELD(MixerLeft)),
    Int("Mixer", "MixerWindowTop", Save::ChangedNotRead, INT_FIELD(MixerTop)),
    Int("Factors", "SmallMixerWindowLeft", Changed, INT_FIELD(SmallMixerWindow.left), -1),
    Int("Factors", "SmallMixerWindowTop", Changed, INT_FIELD(SmallMixerWindow.top), -1),
    Int("Factors", "SmallMixerWindowRight", Changed, INT_FIELD(SmallMixerWindow.right), -1),
    Int("Factors", "SmallMixerWindowBottom", Changed, INT_FIELD(SmallMixerWindow.bottom), -1),
    Int("Factors", "MixerVisibleStrips", Changed, INT_FIELD(MixerVisibleStrips), 0),
    Int("Factors", "TrimEditorWindowLeft", Changed, INT_FIELD(TrimEditorWindow.left), -1),
    Int("Factors", "TrimEditorWindowTop", Changed, INT_FIELD(TrimEditorWindow.top), -1),
    Int("Factors", "TrimEditorWindowRight", Changed, INT_FIELD(TrimEditorWindow.right), -1),
    Int("Factors", "TrimEditorWindowBottom", Changed, INT_FIELD(TrimEditorWindow.bottom), -1),
};

// This table is for the save alone. ReadFlagSettings does the reading, because some words need
// bits forced or masked that a plain row cannot express. Flags3 is absent since just a part of it
// is stored, which SaveSettings handles by itself.
const SettingKey kFlagWords[] = {
    IntText("Factors", "Flags", Changed, INT_FIELD(Flags)),
    IntText("Factors", "Flags2", Changed, INT_FIELD(Flags2)),
    IntText("Factors", "Flags4", Changed, INT_FIELD(Flags4)),
    IntText("Factors", "Flags4NoDSP", Always, INT_FIELD(Flags4NoDSP)),
    IntText("Factors", "Flags6", Changed, INT_FIELD(Flags6)),
    IntText("Factors", "GeneralOptionWord", Changed, INT_FIELD(GeneralOptionWord)),
    IntText("Factors", "BpmWizardOptionWord", Changed, INT_FIELD(BpmWizardOptionWord)),
    IntText("Special", "GridFlags", Changed, INT_FIELD(GridFlags)),
    IntText("Video Settings", "VEFlags", Always, INT_FIELD(VEFlags)),
    IntText("Video Settings", "ExportVEFlags", Always, INT_FIELD(ExportVEFlags)),
};

// Two rows depend on LoadSettings having prepared their field: ExternAVIEncoderPath gets a path
// from the registry first, and VideoOptimizationModeFullscreen gets 3 or 4. RecordDevice is taken
// as stored here and checked against the audio engine later in the load.
const SettingKey kPlaybackOptions[] = {
    Int("Video Settings", "VideoRenderStretchThreshold", Always, INT_FIELD(VideoRenderStretchThreshold)),
    IntText("Special", "AlwaysSnapToFrames", Save::WrittenAtLoad, INT_FIELD(AlwaysSnapToFrames)),
    Double("Sync", "SyncFX", LoadOnly, DOUBLE_FIELD(SyncFX)),
    IntText("Factors", "TestBuffer1", Changed, INT_FIELD(TestBuffer1), 4096),
    IntText("Factors", "TestBuffer2", Changed, INT_FIELD(TestBuffer2), 4096),
    Int("Special", "RecordDevice", Always, INT_FIELD(RecordDevice), 0),
    Text("Paths", "ExternAVIEncoderPath", Changed, TEXT_FIELD(ExternAVIEncoderPath)),
    IntText("Special", "ExternAVIEncoderOn", Changed, INT_FIELD(ExternAVIEncoderOn), 0),
    Int("Video", "UseMultiMediaTimerForVideoPlayback", Save::WrittenAtLoadAndAlways,
        INT_FIELD(UseMultiMediaTimerForVideoPlayback)),
    Int("Video", "VideoOptimizationMode", Changed, INT_FIELD(VideoOptimizationMode), 6),
    Int("Video", "VideoOptimizationModeCapture", Changed, INT_FIELD(VideoOptimizationModeCapture), 4),
    Int("Video", "VideoOptimizationModeMRC", Changed, INT_FIELD(VideoOptimizationModeMRC), 4),
    Int("Video", "VideoOptimizationModeFullscreen", Changed, INT_FIELD(VideoOptimizationModeFullscreen)),
    Int("Video", "UseVBIWaitForVideoPlayback", Changed, INT_FIELD(UseVBIWaitForVideoPlayback), 0),
    Int("Video", "KeepAspRatioForVideoMonitor", Always, INT_FIELD(KeepAspRatioForVideoMonitor), 1),
    Int("Video", "VideoMonitorMaximized", Always, INT_FIELD(VideoMonitorMaximized), 0),
    Int("Video", "DDrawShowControlsForMaximized", Always, INT_FIELD(DDrawShowControlsForMaximized), 1),
    Int("Video", "DDrawStretchForMaximized", Always, INT_FIELD(DDrawStretchForMaximized), 1),
    Int("Video", "AllowUserNamesForExtractedAudio", Changed, INT_FIELD(AllowUserNamesForExtractedAudio), 0),
    Int("Special", "PlayWhileRecord", Save::WrittenAtLoad, INT_FIELD(PlayWhileRecord), 1),
    Int("Project", "DrawMode", Save::ChangedNotRead, INT_FIELD(DrawMode)),
};

// UseCustomSettings appears twice: it is read from its own key and, when changed, written to that
// key and to UseProperties as well. ProjectName must hold the engine's default name before this
// table is read.
const SettingKey kProjectDefaults[] = {
    IntText("Project", "TrackNumber", Changed, INT_FIELD(TrackNumber)),
    IntText("Project", "Volume", Changed, INT_FIELD(Volume)),
    Text("Project", "Path", Changed, TEXT_FIELD(ProjectPath)),
    Text("Project", "Name", Changed, TEXT_FIELD(ProjectName)),
    Int("Project", "AutoSaveActive", Changed, INT_FIELD(AutoSaveActive)),
    Int("Project", "AutoSaveOverwrite", Changed, INT_FIELD(AutoSaveOverwrite)),
    Double("Project", "FrameRate", LoadOnly, DOUBLE_FIELD(FrameRate)),
    IntText("Project", "SampleRate", LoadOnly, INT_FIELD(SampleRate)),
    Int("Project", "PlayLoop", Changed, INT_FIELD(PlayLoop)),
    Int("Project", "UseCustomSettings", Changed, INT_FIELD(UseCustomSettings)),
    Int("Project", "UseProperties", Save::ChangedNotRead, INT_FIELD(UseCustomSettings)),
    Int("Project", "SpecialPictureAdaption", Changed, INT_FIELD(SpecialPictureAdaption)),
    Int("Project", "AntiCroppingBmps", Changed, INT_FIELD(AntiCroppingBmps), 0),
    Int("Project", "AntiCroppingVideos", Changed, INT_FIELD(AntiCroppingVideos), 0),
    Int("Project", "AntiCroppingTitles", Changed, INT_FIELD(AntiCroppingTitles), 1),
    Int("Colors", "TimeWindowFont", Changed, INT_FIELD(TimeWindowFont)),
    IntText("Colors", "TimeWindowBack", Changed, INT_FIELD(TimeWindowBack)),
    Int("Colors", "TimeWindowFlags", Changed, INT_FIELD(TimeWindowFlags)),
    Int("Record", "HD", Changed, INT_FIELD(HD)),
    Int("Record", "Samplingrate", Changed, INT_FIELD(Samplingrate)),
    Int("Record", "Mono", Changed, INT_FIELD(Mono), 2),
};

// SyncFX2 is read from the same section and key as SyncFX in the playback table, so a stored value
// reaches both fields. The four AntiCroppingPercent values get a further check after the read,
// where 0 is turned into 10.
const SettingKey kPrecisionAndCropping[] = {
    Int("Factors", "TransportWindowLeft", Changed, INT_FIELD(TransportWindow.left), -1),
    Int("Factors", "TransportWindowTop", Changed, INT_FIELD(TransportWindow.top), -1),
    Int("Factors", "TransportWindowRight", Changed, INT_FIELD(TransportWindow.right), 100),
    Int("Factors", "TransportWindowBottom", Changed, INT_FIELD(TransportWindow.bottom), 200),
    Int("Video Settings", "Bouncing Precision", Always, INT_FIELD(BouncingPrecision), 1),
    Int("Video Settings", "Realtime Precision", Always, INT_FIELD(RealtimePrecision), 1),
    Int("Commercial Search Settings", "Cut", Changed, INT_FIELD(CommercialCut), 2),
    Int("Commercial Search Settings", "SearchRange", Changed, INT_FIELD(CommercialSearchRange), 0),
    Int("Commercial Search Settings", "BlackStripes", Changed, INT_FIELD(CommercialBlackStripes), 1),
    Int("Project", "AutoSaveInterval", Always, INT_FIELD(AutoSaveInterval), 10),
    Int("Video Settings", "AntiCroppingShowFrame", Changed, INT_FIELD(AntiCroppingShowFrame)),
    Int("Video Settings", "PreviewTransitions", Changed, INT_FIELD(PreviewTransitions)),
    Int("Video Settings", "AntiCroppingPercentBottom", Changed, INT_FIELD(AntiCroppingPercentBottom)),
    Int("Video Settings", "AntiCroppingPercentTop", Changed, INT_FIELD(AntiCroppingPercentTop)),
    Int("Video Settings", "AntiCroppingPercentRight", Changed, INT_FIELD(AntiCroppingPercentRight)),
    Int("Video Settings", "AntiCroppingPercentLeft", Changed, INT_FIELD(AntiCroppingPercentLeft)),
    Double("Sync", "SyncFX", LoadOnly, DOUBLE_FIELD(SyncFX2)),
};

// Most sizes here carry no default, so their starting values must already be in the record when
// LoadSettings reaches this table. Adding a number to a row would override that starting value on
// an ini without the key.
const SettingKey kFrameCache[] = {
    Int("Video", "UseDynamicFrameCache", Always, INT_FIELD(UseDynamicFrameCache)),
    Int("Video", "UseDynamicInFrameCache", Always, INT_FIELD(UseDynamicInFrameCache)),
    IntText("Video", "MaxFrameCaches", Changed, INT_FIELD(MaxFrameCaches)),
    IntText("Video", "MaxGPUFrameCaches", Changed, INT_FIELD(MaxGPUFrameCaches)),
    IntText("Video", "NumberOfPreLoadFrames", Changed, INT_FIELD(NumberOfPreLoadFrames)),
    IntText("Video", "NumberOfReLoadFrames", Changed, INT_FIELD(NumberOfReLoadFrames)),
    IntText("Video", "DynamicFrameCacheSize", Changed, INT_FIELD(DynamicFrameCacheSize)),
    IntText("Video", "CursorDrawMode", Changed, INT_FIELD(CursorDrawMode)),
    Int("Video", "CacheDisplayMode", Changed, INT_FIELD(CacheDisplayMode)),
    Int("Video", "ProcessWorkingSize", Changed, INT_FIELD(ProcessWorkingSize), 201326592),
    IntText("Video", "DVBMaxFrameCaches", Always, INT_FIELD(DVBMaxFrameCaches)),
    IntText("Video", "DVBNumberOfPreLoadFrames", Always, INT_FIELD(DVBNumberOfPreLoadFrames)),
    IntText("Video", "DVBStudioBuffer", Always, INT_FIELD(DVBStudioBuffer)),
    IntText("Video", "DVBPlayBufferNumber", Always, INT_FIELD(DVBPlayBufferNumber)),
    IntText("Video", "DVBPreBufferSizeInBytes", Always, INT_FIELD(DVBPreBufferSizeInBytes)),
    IntText("Video", "DVBPreBufferMillis", Always, INT_FIELD(DVBPreBufferMillis)),
    IntText("Video", "InFrameBlockSize", Always, INT_FIELD(InFrameBlockSize)),
    IntText("Video", "BackupMPGHeaderBeforeDP4Patch", LoadOnly, INT_FIELD(BackupMPGHeaderBeforeDP4Patch)),
    Int("Video", "NoUseDynamicFrameCacheMemoryManagement", LoadOnly, INT_FIELD(NoUseDynamicFrameCacheMemoryManagement),
        1),
    Int("Special", "DebugMarkFrames", Changed, INT_FIELD(DebugMarkFrames), 0),
    Int("Special", "MemCpyIndex", Changed, INT_FIELD(MemCpyIndex), -1),
};

// RestoreDirectory falls back to the field's content, which LoadSettings sets to VipDirectory
// right before. The preview rows show that one array can be spread over several keys, an element
// per row.
const SettingKey kMiscellaneous[] = {
    Int("Special", "UseWaveFormatQuery", Changed, INT_FIELD(UseWaveFormatQuery), 1),
    Int("ZIW", "TakeFiles", Always, INT_FIELD(TakeFiles), 0),
    Int("IplDebug", "IplErrMode", Always, INT_FIELD(IplErrMode), 0),
    Int("IplDebug", "InstallErrHandler", Always, INT_FIELD(InstallErrHandler), 0),
    Text("BackupRestore", "RestoreDirectory", Always, TEXT_FIELD(RestoreDirectory)),
    Int("BackupRestore", "RestoreOnlyBMP", Always, INT_FIELD(RestoreOnlyBMP), 0),
    IntText("SaveLayout", "SaveLayout", Always, INT_FIELD(SaveLayout), 1),
    IntText("MediaType", "Medium", Always, INT_FIELD(Medium), 2884),
    IntText("preview", "preview_parameter[0]", Changed, INT_FIELD(PreviewParameters[0]), 3),
    IntText("preview", "preview_parameter[1]", Changed, INT_FIELD(PreviewParameters[1]), 1),
    IntText("preview", "preview_parameter[2]", Changed, INT_FIELD(PreviewParameters[2]), 1),
};

// This table leans most on earlier steps. The VidRecMC_Default folders must hold the special
// folders, the VidRecMC_Last folders must be empty, and NoSubsampleStreamsIndex must hold the
// import services' mask, all before the read. MixerSkin is checked for existence afterwards.
const SettingKey kSystemAndRecorder[] = {
    IntText("system", "defsettings", Changed, INT_FIELD(defsettings), 1),
    IntText("system", "ProcessorSpeed", Always, INT_FIELD(ProcessorSpeed), 0),
    Int("system", "UpdateProcessorSpeed", Always, INT_FIELD(UpdateProcessorSpeed), 1),
    Int("DrawModeOptions", "DrawModeArranger", Always, INT_FIELD(DrawModeArranger), 0),
    Int("Project", "HideControlsWithTimer", Always, INT_FIELD(HideControlsWithTimer), 1),
    IntText("Project", "HideControlsTimeOut", Always, INT_FIELD(HideControlsTimeOut), 5),
    Int("Video Settings", "ActiveChannelFromLastSession", Always, INT_FIELD(ActiveChannelFromLastSession), 0),
    Int("Video Settings", "VidRecPerformanceFlags", Always, INT_FIELD(VidRecPerformanceFlags), 0),
    Int("Video Settings", "SuspendMode", Always, INT_FIELD(SuspendMode), 0),
    Int("Video Settings", "RecordEndTimeCorrection", Always, INT_FIELD(RecordEndTimeCorrection), 0),
    Int("Video Settings", "RecordStartTimeCorrection", Always, INT_FIELD(RecordStartTimeCorrection), 0),
    Int("Video Settings", "VidRecFlags", Always, INT_FIELD(VidRecFlags), 1184),
    Int("Video Settings", "VidRecStretchFlags", LoadOnly, INT_FIELD(VidRecStretchFlags), 0),
    Int("Video Settings", "VidRecStretchMode", Save::ChangedNotRead, INT_FIELD(VidRecStretchFlags)),
    IntText("Video Settings", "VidRecVideoMonitorHeight", Always, INT_FIELD(VidRecVideoMonitorHeight), -1),
    IntText("Video Settings", "VidRecVideoMonitorWidth", Always, INT_FIELD(VidRecVideoMonitorWidth), -1),
    IntText("Video Settings", "VidRecVideoMonitorXPos", Always, INT_FIELD(VidRecVideoMonitorXPos), -1),
    IntText("Video Settings", "VidRecVideoMonitorYPos", Always, INT_FIELD(VidRecVideoMonitorYPos), -1),
    Int("Video Settings", "VidRecDefaultFotoLen", Always, INT_FIELD(VidRecDefaultFotoLen), 5),
    IntText("Video Settings", "VidRecFotoTransition", Always, INT_FIELD(VidRecFotoTransition), 1),
    Int("Video Settings", "VidRecFotoQuality", Always, INT_FIELD(VidRecFotoQuality), 0),
    Int("Video Settings", "VidRecMusicSuffle", Always, INT_FIELD(VidRecMusicSuffle), 0),
    Int("Video Settings", "VidRecVideosUseSmartPreview", Always, INT_FIELD(VidRecVideosUseSmartPreview), 0),
    Int("Video Settings", "VidRecMCStartMode", Always, INT_FIELD(VidRecMCStartMode), 0),
    Text("Video Settings", "VidRecMC_DefaultFotosPath", Always, TEXT_FIELD(VidRecMC_DefaultFotosPath)),
    Text("Video Settings", "VidRecMC_DefaultVideoPath", Always, TEXT_FIELD(VidRecMC_DefaultVideoPath)),
    Text("Video Settings", "VidRecMC_DefaultMusicPath", Always, TEXT_FIELD(VidRecMC_DefaultMusicPath)),
    Text("Video Settings", "VidRecMC_LastFotosPath", Always, TEXT_FIELD(VidRecMC_LastFotosPath)),
    Text("Video Settings", "VidRecMC_LastVideoPath", Always, TEXT_FIELD(VidRecMC_LastVideoPath)),
    Text("Video Settings", "VidRecMC_LastMusicPath", Always, TEXT_FIELD(VidRecMC_LastMusicPath)),
    Text("Skins", "MixerSkin", LoadOnly, TEXT_FIELD(MixerSkin)),
    IntText("Video", "MaxFileSizeInMegaByte", LoadOnly, INT_FIELD(MaxFileSizeInMegaByte), 0),
    IntText("DrawModeOptions", "NoSubsampleStreamsIndex", Always, INT_FIELD(NoSubsampleStreamsIndex)),
};

// The number read for maxMRU is not final: LoadSettings cuts it to kMaxRecentFiles after this
// table. The three priorities are elements of one array, kept under keys with the index as suffix.
const SettingKey kRecorderAndLists[] = {
    IntText("trako", "getlasttrakoid", Changed, INT_FIELD(getlasttrakoid), 34663),
    IntText("trako", "trakoextended", Changed, INT_FIELD(trakoextended), 0),
    Int("VideoCapture", "CaptureOptionFlags", Always, INT_FIELD(CaptureOptionFlags), 5),
    Int("VideoCapture", "DirectBurnTypeSetting", Always, INT_FIELD(DirectBurnTypeSetting), 0),
    Int("EPG", "DeleteGistData", Always, INT_FIELD(DeleteGistData), 0),
    Int("EPG", "RepresentingFlags", Always, INT_FIELD(RepresentingFlags), 3),
    IntText("system", "maxMRU", Changed, INT_FIELD(maxMRU), 8),
    IntText("SaveLayout", "initialTab", Changed, INT_FIELD(initialTab), 0),
    IntText("system", "ThreadedArrangerHandlingFlags", Changed, INT_FIELD(ThreadedArrangerHandlingFlags), 31),
    Int("system", "ThreadedArrangerHandlingPriority_0", Changed, INT_FIELD(ThreadedArrangerHandlingPriority[0]), -1),
    Int("system", "ThreadedArrangerHandlingPriority_1", Changed, INT_FIELD(ThreadedArrangerHandlingPriority[1]), -15),
    Int("system", "ThreadedArrangerHandlingPriority_2", Changed, INT_FIELD(ThreadedArrangerHandlingPriority[2]), -15),
    IntText("system", "BitmapPreloadTime", Changed, INT_FIELD(BitmapPreloadTime), 10000),
};

// MaxBitmapPixels is kept in the ini even while MaxBitmapRestriction is 0, so that turning the
// limit on again finds the old number. LoadSettings combines the two when it hands the limit on.
const SettingKey kLastOptions[] = {
    IntText("Factors", "CDImportDriveIndex", Always, INT_FIELD(CDImportDriveIndex)),
    Int("Project", "NewProjDlgFlags", Always, INT_FIELD(NewProjDlgFlags), 0),
    Int("Special", "RemoveTimerMessages", Always, INT_FIELD(RemoveTimerMessages), 1),
    Int("Project", "ProjectThumbnailX", Changed, INT_FIELD(ProjectThumbnailX), 128),
    Int("Project", "ProjectThumbnailY", Changed, INT_FIELD(ProjectThumbnailY), 128),
    Int("VideoCapture", "TT150", Always, INT_FIELD(TT150), 0),
    Int("Video Settings", "MaxBitmapRestriction", Always, INT_FIELD(MaxBitmapRestriction), 0),
    Int("Video Settings", "MaxBitmapPixels", Always, INT_FIELD(MaxBitmapPixels), 4000000),
    Text("VCR", "RemoteControlPreset", Changed, TEXT_FIELD(RemoteControlPreset)),
    Int("system", "BasicSetting", Always, INT_FIELD(BasicSetting), 2),
    Int("system", "BasicsettingFlags", Always, INT_FIELD(BasicsettingFlags), 0),
    IntText("system", "playAroundPosMillis", Always, INT_FIELD(playAroundPosMillis), 1000),
};

// The folders of ReadPathSettings, as they are saved.
const SettingKey kFolders[] = {
    Text("Paths", "StyleDirectory", Changed, TEXT_FIELD(StyleDirectory)),
    Text("Paths", "AudioDirectoryForStyles", Changed, TEXT_FIELD(AudioDirectoryForStyles)),
    Text("ContentPath", "VideoPath", Always, TEXT_FIELD(VideoPath)),
    Text("ContentPath", "AudioPath", Always, TEXT_FIELD(AudioPath)),
    Text("ContentPath", "PicturePath", Always, TEXT_FIELD(PicturePath)),
    Text("VideoCapture", "CaptureDirectory", Changed, TEXT_FIELD(CaptureDirectory)),
    Text("VideoCapture", "MyTVPath", Always, TEXT_FIELD(MyTVPath)),
    Text("Paths", "TempDirectory", Changed, TEXT_FIELD(TempDirectory)),
    Text("Paths", "TakeDirectory", Changed, TEXT_FIELD(TakeDirectory)),
    Text("VideoCapture", "MyEPGPath", Always, TEXT_FIELD(MyEPGPath)),
    Text("Paths", "ImportDirectory1", Changed, TEXT_FIELD(ImportDirectory1)),
    Text("Paths", "ImportDirectory2", Changed, TEXT_FIELD(ImportDirectory2)),
    Text("Paths", "ImportDirectory3", Changed, TEXT_FIELD(ImportDirectory3)),
    Text("Paths", "ExportDirectory", Changed, TEXT_FIELD(ExportDirectory)),
    Text("Paths", "UserImportDirectory1", Changed, TEXT_FIELD(UserImportDirectory1)),
    Text("Paths", "UserImportDirectory2", Changed, TEXT_FIELD(UserImportDirectory2)),
    Text("Paths", "UserImportDirectory3", Changed, TEXT_FIELD(UserImportDirectory3)),
    Text("Paths", "AlternateImportDirectory", Changed, TEXT_FIELD(AlternateImportDirectory)),
    Text("Paths", "TarniskHDDirectory", Changed, TEXT_FIELD(TarniskHDDirectory)),
    Text("Paths", "AltHDDirectory", Changed, TEXT_FIELD(AltHDDirectory)),
    Text("ZIW", "LastDownloadDirectory", Always, TEXT_FIELD(LastDownloadDirectory)),
    Text("Paths", "HDDirectory", Save::ChangedNotRead, TEXT_FIELD(HDDirectory)),
    Text("Paths", "VipDirectory", Save::ChangedNotRead, TEXT_FIELD(VipDirectory)),
    Text("Paths", "DownloadDirectory", Save::ChangedNotRead, TEXT_FIELD(DownloadDirectory)),
    Text("Paths", "RubberPresets", Save::AlwaysNotRead, TEXT_FIELD(RubberPresets)),
    Text("Paths", "SynthDirectory", Changed, TEXT_FIELD(SynthDirectory)),
    Text("Paths", "MediaAndMovieDirectory", Changed, TEXT_FIELD(MediaAndMovieDirectory)),
    Text("Paths", "RecordDirectory", Changed, TEXT_FIELD(RecordDirectory)),
    Text("Paths", "SessionDirectory", Changed, TEXT_FIELD(SessionDirectory)),
    Text("Paths", "OutputDirectoryName", Changed, TEXT_FIELD(OutputDirectoryName)),
    Text("Paths", "OutputProjektName", Changed, TEXT_FIELD(OutputProjektName)),
    Text("Paths", "ExternalProgramName1", Always, TEXT_FIELD(PhotoEditorPath)),
    Text("Paths", "ExternalProgramName2", Always, TEXT_FIELD(MusicEditorPath)),
};

// Every plain key in the order of the save.
const std::span<const SettingKey> kSavedTables[] = {
    kDrawAndBuffers,   kCacheAndProject,      kWindows,    kFlagWords,     kPlaybackOptions,
    kProjectDefaults,  kPrecisionAndCropping, kFrameCache, kMiscellaneous, kSystemAndRecorder,
    kRecorderAndLists, kLastOptions,          kFolders,
};

// A null text counts as empty. The size is that of the whole buffer, and a longer text is cut to
// fit.
void CopyField(char* field, size_t size, const char* text) { CopyTextCut(field, size, text ? text : ""); }

// Takes the size from the array type, so it cannot be given wrongly. Where a field has decayed to
// a char pointer, as in the structs and pairs below, the call must name the size itself.
template <size_t N>
void CopyField(char (&field)[N], const char* text)
{
    CopyField(field, N, text);
}

// The folders the core's helpers hand out (special folders, the project
// finder's alternate folders, the effect folders) take what was read here;
// the model finds border material through the root record's copy.
void HandFoldersToCore(const SaveSampleBaseInfo& r)
{
    // The section and key strings must match those used when the folders were read, because
    // SetPathSettingOfKey finds the setting by them. A folder that is renamed in ReadPathSettings
    // has to be renamed here too.
    const struct {
        const char* section;
        const char* key;
        const char* folder;
    } folders[] = {
        {"ContentPath", "VideoPath", r.VideoPath},
        {"ContentPath", "AudioPath", r.AudioPath},
        {"ContentPath", "PicturePath", r.PicturePath},
        {"Paths", "IFXDirectory", r.IFXDirectory},
        {"Paths", "TitleDirectory", r.TitleDirectory},
        {"Paths", "SlideDirectory", r.SlideDirectory},
        {"Paths", "BorderDirectory", r.BorderDirectory},
        {"Paths", "AlternateImportDirectory", r.AlternateImportDirectory},
        {"Paths", "AltHDDirectory", r.AltHDDirectory},
        {"Paths", "DownloadDirectory", r.DownloadDirectory},
        {"ZIW", "LastDownloadDirectory", r.LastDownloadDirectory},
        {"Paths", "VintageFXDirectory", r.VintageFXDirectory},
        {"Paths", "EpisodesDirectory", r.EpisodesDirectory},
        {"Paths", "ImageProcessingPluginsDirectory", r.ImageProcessingPluginsDirectory},
        {"Paths", "ExportDirectory", r.ExportDirectory},
    };
    // This hands over the record's values, so it has to run after ReadPathSettings has settled
    // them. LoadSettings does so directly after that call.
    for (const auto& f : folders)
        SetPathSettingOfKey(f.section, f.key, f.folder);
    // The visuals folder has a setter of its own instead of a row in the list above.
    SetVisualsDirectory(r.VisualsDirectory);
    if (SampleBase)
        CopyField(SampleBase->ssb_BorderDirectory, r.BorderDirectory);
}

// Reads one row into its field. A missing key leaves the row's default, or the field's earlier
// content when the row has none.
void ReadKey(CProgramIni& ini, Record& record, const SettingKey& key)
{
    // These rows exist for the save. Reading them would overwrite a field that another row or step
    // has already filled.
    if (key.Mode == Save::ChangedNotRead || key.Mode == Save::AlwaysNotRead)
        return;
    switch (key.Type) {
    case Kind::Int:
    case Kind::IntText: {
        int32_t& field = key.Int(record);
        // For example, PlayBufferNumber without a key becomes 6 whatever the record held, while
        // MaxWaveLen without a key keeps its present value.
        const int32_t fallback = key.Default == kCurrent ? field : key.Default;
        field = key.Type == Kind::Int ? ini.GetIniInt(key.Section, key.Key, fallback)
                                      : ini.GetIniIntText(key.Section, key.Key, fallback);
        // Writing at once puts the key into the ini settings even if the value is a default, where
        // it can be found and edited. The null pointer means that no old value is compared.
        if (key.Mode == Save::WrittenAtLoad || key.Mode == Save::WrittenAtLoadAndAlways)
            ini.WriteIniInt(key.Section, key.Key, field, nullptr);
        break;
    }
    case Kind::Text: {
        char* field = key.Text(record);
        // The field is both the fallback and the target of the next call. The copy keeps the
        // fallback intact while the buffer is being filled.
        const std::string current(field);
        // The size is fixed at MAX_PATH for each text row, so a new row may name only a field that
        // has at least that many characters.
        ini.GetIniStringToBuffer(field, MAX_PATH, key.Section, key.Key, current.c_str());
        break;
    }
    case Kind::Double: {
        double& field = key.Double(record);
        // The current value is the fallback, as a double row has no place for a default of its
        // own.
        field = ini.GetIniDouble(key.Section, key.Key, field);
        break;
    }
    }
}

// Rows are read from top to bottom into the same record, so two rows for one field would leave the
// result of the later one.
void ReadKeys(CProgramIni& ini, Record& record, std::span<const SettingKey> keys)
{
    for (const SettingKey& key : keys)
        ReadKey(ini, record, key);
}

// Saves one row. The mode decides whether the snapshot's value goes along as the old value, which
// limits the write to a changed option, or a null pointer, which writes in any case. A default
// that nobody changed thus stays out of the ini for the Changed rows.
void WriteKey(CProgramIni& ini, Record& record, Record& snapshot, const SettingKey& key)
{
    bool onlyChanged = false;
    switch (key.Mode) {
    case Save::LoadOnly:
    case Save::WrittenAtLoad: return;
    case Save::Changed:
    case Save::ChangedNotRead: onlyChanged = true; break;
    // Always, AlwaysNotRead and WrittenAtLoadAndAlways end here and are written without a
    // comparison.
    default: break;
    }
    switch (key.Type) {
    case Kind::Int:
    case Kind::IntText:
        // The accessor is applied to both records, so the compared values come from the same field
        // by construction.
        ini.WriteIniInt(key.Section, key.Key, key.Int(record), onlyChanged ? &key.Int(snapshot) : nullptr);
        break;
    case Kind::Text:
        ini.WriteIniText(key.Section, key.Key, key.Text(record), onlyChanged ? key.Text(snapshot) : nullptr);
        break;
    case Kind::Double:
        ini.WriteIniDouble(key.Section, key.Key, key.Double(record), onlyChanged ? &key.Double(snapshot) : nullptr);
        break;
    }
}

// The text must not be null, as its first character is read. The word is matched without regard to
// case, so "None" counts too.
bool IsNoneOrEmpty(const char* text) { return !*text || strcasecmp(text, "none") == 0; }

// A text value of a registry key below HKEY_LOCAL_MACHINE; empty when missing.
std::string ReadMachineText(const char* keyPath, const char* valueName)
{
    // The limit of MAX_PATH - 1 leaves room for the terminating zero when a caller copies the text
    // into a field of MAX_PATH characters.
    std::string value;
    (void)ReadRegistryText(HKEY_LOCAL_MACHINE, keyPath, valueName, MAX_PATH - 1, value);
    return value;
}

std::string ProgramFileTitle()
{
    // The error code variant is used so that an unreadable link gives the fixed name instead of an
    // exception.
    std::error_code ec;
    // On Linux this link leads to the running executable. The stem drops the folder and the last
    // extension: "/opt/a/prog.bin" gives "prog".
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("tev4") : program.stem().string();
}

// The flag bits the program always sets or clears after reading.
constexpr int32_t kFlagsDefault = 0x3400183;
// With no stored value Flags comes out as 0x3400B83: the default 0x3400183 has bit 0x8 clear
// already, and 0x400A00 adds 0x800 and 0x200, its bit 0x400000 being set before.
constexpr int32_t kFlagsCleared = 0x8;
constexpr int32_t kFlagsSet = 0x400A00;
// Cleared in the default of Flags2 only. A stored word that has this bit keeps it.
constexpr int32_t kFlags2Cleared = 0x20;
// The constant has its top bit set and does not fit a positive int32_t, hence the unsigned literal
// and the cast. These bits too go into the default, so a stored word may lack them.
constexpr int32_t kFlags2DefaultSet = static_cast<int32_t>(0x81081148u);
// Unlike the two constants above, these bits are added after the read and so hold for a stored
// word as well.
constexpr int32_t kFlags2Set = 0xC00000;
// Of these bits 0x2A00000 lies inside the stored mask and can be switched off by the ini. The
// rest, 0xF90, lies outside it and stays set after each load.
constexpr int32_t kFlags3Set = 0x2A00F90;
constexpr int32_t kFlags3StoredMask = 0x7FC3000;
// The upper four bits of VEFlags are the part taken from the ini. The lower 28 keep what the
// record held before the load.
constexpr int32_t kVEFlagsStoredMask = static_cast<int32_t>(0xF0000000u);
// Removed after the load and again before the save, so this bit of RealtimePrecision does not
// survive from one session to the next.
constexpr int32_t kRealtimePrecisionCleared = 0x20000;

// Limits how many numbered keys the load tries. With 16 the last key is
// FormatFileDialog_RecentDir15.
constexpr int kMaxRecentFormatFolders = 16;
constexpr const char* kRecentFormatFolderKey = "FormatFileDialog_RecentDir";
// The explorer's recent locations; a database location's line feeds are
// kept as tabs, as the format folders' are.
constexpr int kMaxRecentExplorerLocations = 16;
// The index is appended directly, giving ExplorerRecentLocation0, ExplorerRecentLocation1 and so
// on.
constexpr const char* kRecentExplorerLocationKey = "ExplorerRecentLocation";

// "CMG_%sOption" with "User" or "AutoBurn" in place of %s.
std::string ChapterMarkerKey(const char* pattern, const char* part)
{
    // The longest key built below is "CMG_AutoBurnCutObjectsAtMarkers" with 31 characters, so 64
    // leaves ample room. A longer result would be cut, not overrun.
    char text[64];
    // The pattern is used as a format string, so it must contain exactly one %s and no other
    // conversion. The callers pass literals.
    std::snprintf(text, sizeof text, pattern, part);
    return text;
}
constexpr int32_t kMaxRecentFiles = 16;

} // namespace

// The snapshot exists from construction on, so SaveSettings can dereference it without a check. It
// holds useful values once LoadSettings has copied the record into it.
CProgramSettings::CProgramSettings() : m_snapshot(std::make_unique<SaveSampleBaseInfo>()) {}

// If a speed measurement is still under way and was not collected, destroying its future waits for
// the thread to finish, as futures from std::async do.
CProgramSettings::~CProgramSettings() = default;

// Fills the pairs with constants; they are neither read from the ini nor saved. LoadSettings calls
// it before the first table.
void CProgramSettings::InitFixedSettingPairs(SaveSampleBaseInfo& record)
{
    const int32_t pairs[4][2] = {{0x2055, 0}, {0x113, 4}, {0x10055, 1}, {0x101, 10}};
    // Copies 32 bytes, four pairs of two 32-bit numbers. The field must keep that layout, since
    // memcpy checks neither its type nor its size.
    std::memcpy(record.FixedSettingPairs, pairs, sizeof pairs);
}

// Reads the words that kFlagWords saves, plus Flags3. The place of a mask matters here: bits put
// into the default give way to a stored value, while bits applied to the result hold whatever the
// ini says.
void CProgramSettings::ReadFlagSettings(SaveSampleBaseInfo& r)
{
    r.Flags = (GetIniIntText("Factors", "Flags", kFlagsDefault) & ~kFlagsCleared) | kFlagsSet;
    // The inner expression shapes the default and is without effect once the key exists. The bits
    // of kFlags2Set are added outside the call and therefore hold in both cases.
    r.Flags2 = GetIniIntText("Factors", "Flags2", (r.Flags2 & ~kFlags2Cleared) | kFlags2DefaultSet) | kFlags2Set;
    // These bits must be set before the next line, because the masked part of the word serves as
    // the default of the read.
    r.Flags3 |= kFlags3Set;
    const int32_t stored3 = GetIniIntText("Factors", "Flags3", r.Flags3 & kFlags3StoredMask);
    // Stored bits outside the mask are dropped, so an edited ini cannot touch the other flags.
    // SaveSettings applies the same mask; the two must stay alike.
    r.Flags3 = (r.Flags3 & ~kFlags3StoredMask) | (stored3 & kFlags3StoredMask);
    r.Flags4 = GetIniIntText("Factors", "Flags4", 3744);
    r.Flags4NoDSP = GetIniIntText("Factors", "Flags4NoDSP", 0);
    r.Flags6 = GetIniIntText("Factors", "Flags6", 0x4CC280);
    r.GeneralOptionWord = GetIniIntText("Factors", "GeneralOptionWord", 0);
    r.BpmWizardOptionWord = GetIniIntText("Factors", "BpmWizardOptionWord", 0);
    r.GridFlags = GetIniIntText("Special", "GridFlags", r.GridFlags);
    const int32_t storedVE = GetIniIntText("Video Settings", "VEFlags", r.VEFlags);
    // With 0x00000005 in the record and 0x3000000F in the ini the result is 0x30000005: the top
    // digit comes from the ini, the rest from the record.
    r.VEFlags = (r.VEFlags & ~kVEFlagsStoredMask) | (storedVE & kVEFlagsStoredMask);
    r.ExportVEFlags = GetIniIntText("Video Settings", "ExportVEFlags", 0);
}

// Settles one of the three media folders: 2 is pictures, 3 is music, 4 is videos. A stored folder
// that does not exist is replaced by the system's own folder for that medium, in the field and in
// the ini.
void CProgramSettings::ReadContentPathSetting(int kind, SaveSampleBaseInfo& record)
{
    struct Content {
        const char* key;
        int folderType;
        char* field;
    };
    const Content contents[] = {
        {"PicturePath", FOLDER_MY_PICTURES, record.PicturePath},
        {"AudioPath", FOLDER_MY_MUSIC, record.AudioPath},
        {"VideoPath", FOLDER_MY_VIDEOS, record.VideoPath},
    };
    // Other numbers leave the record untouched and would index outside the table below this check.
    if (kind < 2 || kind > 4)
        return;
    // The table's order is part of the meaning of the number: kind 4 gives index 2, the videos.
    // Rows must not be moved.
    const Content& content = contents[kind - 2];
    char folder[MAX_PATH] = {};
    GetSpecialWindowsFolder(folder, content.folderType | FOLDER_CREATE);
    GetIniStringToBuffer(content.field, MAX_PATH, "ContentPath", content.key, folder);
    // An empty value is treated like a missing folder, but without the log line, as there is no
    // path to report.
    if (!FolderExists(content.field)) {
        if (*content.field)
            LogPrintfAlways("[ContentPath] %s: the folder %s cannot be used; %s is taken", content.key, content.field,
                            folder);
        // The stored path is overwritten, not just passed over for this session, so a later load
        // starts from the replacement.
        WriteIniText("ContentPath", content.key, folder, nullptr);
        GetIniStringToBuffer(content.field, MAX_PATH, "ContentPath", content.key, folder);
    }
}

// Fills the folder fields of the record. Several folders are the default of later ones, so the
// order of the calls counts. HDDirectory, VipDirectory and DownloadDirectory are not set here but
// used as fallbacks, and the caller must fill them first.
void CProgramSettings::ReadPathSettings(SaveSampleBaseInfo& r)
{
    CConfigurationManager* manager = GetConfigurationManager();
    struct Folder {
        char* field;
        const char* name;
        const char* key;
        bool create;
    };
    // The last column tells InitContentPathSetting whether the folder is to be created. The name
    // is the default subfolder, and the key is looked up in the Paths section.
    const Folder content[] = {
        {r.AFXDirectory, "AudioEffects/", "AFXDirectory", true},
        {r.BarcadonStyles, "Barcadon Styles/", "BarcadonStyles", true},
        {r.NoisePrintSamplesDirectory, "NoisePrintSamples", "NoisePrintSamplesDirectory", true},
        {r.IFXDirectory, "VideoEffects/", "IFXDirectory", true},
        {r.StyleDirectory, "VideoEffects/Styles/", "StyleDirectory", true},
        {r.AudioDirectoryForStyles, LoadResStringDefault(6415, "Cadrelle Musica"), "AudioDirectoryForStyles", true},
    };
    for (const Folder& f : content)
        InitContentPathSetting(manager, this, f.field, f.name, "Paths", f.key, f.create);
    // Needs AudioDirectoryForStyles, which the loop above has just settled.
    GetTitleServices().RefreshStyleMusicShortcut(r.AudioDirectoryForStyles);
    InitContentPathSetting(manager, this, r.OverlayFXDirectory, "OverlayFX/", "Paths", "OverlayFXDirectory", true);
    InitContentPathSetting(manager, this, r.EpisodesDirectory, "Episodes/", "Paths", "EpisodesDirectory", false);
    // Videos, music and pictures, in that order. Each call touches its own field and key.
    for (int kind : {4, 3, 2})
        ReadContentPathSetting(kind, r);
    // DefaultContentDirectory has an empty key name, and the borders are the one folder in this
    // list that is not asked to be created.
    const Folder more[] = {
        {r.BorderDirectory, "Borders/", "BorderDirectory", false},
        {r.DefaultContentDirectory, "Default/", "", true},
        {r.TitleDirectory, "Titles/", "TitleDirectory", true},
        {r.SlideDirectory, "Plugins/", "SlideDirectory", true},
        {r.TransitionSeriesDirectory, "Plugins/3dSeries/", "3DTransitionSeriesDirectory", true},
        {r.DVDDirectory, "", "DVDDirectory", true},
    };
    for (const Folder& f : more)
        InitContentPathSetting(manager, this, f.field, f.name, "Paths", f.key, f.create);

    // The recorder's folders: "NotYetInitialized" until the user chose one.
    auto recorderFolder = [&](char* field, const char* key, const char* fallbackName, const char* fallbackSection,
                              const char* fallbackKey) {
        // Using the marker as the default makes a missing key and a key that holds the marker look
        // the same to the test that follows.
        GetIniStringToBuffer(field, MAX_PATH, "VideoCapture", key, "NotYetInitialized");
        // A folder the user chose is created if need be. The error code keeps a failure from
        // throwing, and the field then still holds the chosen path.
        if (strcasecmp(field, "NotYetInitialized") != 0) {
            std::error_code ec;
            std::filesystem::create_directories(field, ec);
        } else {
            // The marker itself is no folder: the default, whatever the fall-back key holds.
            const std::string stored = GetIniText(fallbackSection, fallbackKey, "");
            // Without this test the marker text, found under the fallback key, would be taken as a
            // folder name.
            const bool unset = stored.empty() || strcasecmp(stored.c_str(), "NotYetInitialized") == 0;
            // Empty section and key names are passed when nothing usable is stored, which leaves
            // the default subfolder to decide.
            InitUserDataPathSetting(manager, this, field, fallbackName, unset ? "" : fallbackSection,
                                    unset ? "" : fallbackKey, true);
        }
    };
    // Here the fallback key is the very key that was read first. When the fallback is reached it
    // can be only missing or the marker, so the default "My Record/" is taken.
    recorderFolder(r.CaptureDirectory, "CaptureDirectory", "My Record/", "VideoCapture", "CaptureDirectory");
    // This one has a true second source: MyTVPath in the Paths section is tried when VideoCapture
    // has none.
    recorderFolder(r.MyTVPath, "MyTVPath", "My Record/MyTV/", "Paths", "MyTVPath");

    InitUserDataPathSetting(manager, this, r.TempDirectory, "Disc Images/", "Paths", "TempDirectory", true);
    InitUserDataPathSetting(manager, this, r.TakeDirectory, "Takes/", "Paths", "TakeDirectory", true);
    GetShellServices().RefreshFolderShortcuts();
    InitUserConfigPathSetting(manager, this, r.MyEPGPath, "EPG/", "VideoCapture", "MyEPGPath", true);

    // The fallback is copied first because callers pass the target field itself as its own
    // default, as the next call does with ImportDirectory1.
    auto readDefaulted = [&](char* field, const char* key, const char* fallback) {
        const std::string current(fallback);
        GetIniStringToBuffer(field, MAX_PATH, "Paths", key, current.c_str());
    };
    // The first import folder has to be read before the other two, which take it as their default.
    // With just ImportDirectory1 stored, all three end up equal.
    readDefaulted(r.ImportDirectory1, "ImportDirectory1", r.ImportDirectory1);
    readDefaulted(r.ImportDirectory2, "ImportDirectory2", r.ImportDirectory1);
    readDefaulted(r.ImportDirectory3, "ImportDirectory3", r.ImportDirectory1);
    // An export folder that is gone falls back to the folder of the value before.
    auto readExportFolder = [&](char* field, const char* key, const char* fallback) {
        // Keeps what the record held before the read, since the field is about to be overwritten
        // and this is the source of the replacement.
        const std::string before(field);
        readDefaulted(field, key, fallback);
        // An empty value is accepted as it is; the replacement concerns a path that was given but
        // does not exist.
        if (!*field || FolderExists(field))
            return;
        CopyField(field, MAX_PATH, GetDirectoryString(before.c_str()).c_str());
        // The replacement may come out empty, and then there is nothing to create.
        if (*field) {
            char created[MAX_PATH];
            EnsureDirectoryExists(field, created);
        }
    };
    // Until the user picks one, exports go beside the movies.
    readExportFolder(r.ExportDirectory, "ExportDirectory", *r.ExportDirectory ? r.ExportDirectory : r.VipDirectory);
    // Has to follow the line above: a missing key takes over the ExportDirectory just settled,
    // including a replaced one.
    readExportFolder(r.ExportDirectoryDirect, "ExportDirectoryDirect", r.ExportDirectory);
    readDefaulted(r.LastPlayoutDirectory, "LastPlayoutDirectory", "");
    // Same chain as the import folders: the second and third fall back to the first, so the first
    // must be read before them.
    readDefaulted(r.UserImportDirectory1, "UserImportDirectory1", r.UserImportDirectory1);
    readDefaulted(r.UserImportDirectory2, "UserImportDirectory2", r.UserImportDirectory1);
    readDefaulted(r.UserImportDirectory3, "UserImportDirectory3", r.UserImportDirectory1);
    readDefaulted(r.AlternateImportDirectory, "AlternateImportDirectory", r.ImportDirectory1);

    // A path of the executable without its extension. It serves MakePathBeside as the place next
    // to which the default folders are named. Without a manager it is empty.
    const std::string program = manager ? manager->GetProgramFolder() + ProgramFileTitle() : std::string();
    readDefaulted(r.VintageFXDirectory, "VintageFXDirectory",
                  MakePathBeside("VintageEffectSuite/", "", program.c_str()).c_str());
    readDefaulted(r.VisualsDirectory, "VisualsDirectory", MakePathBeside("Visuals/", "", program.c_str()).c_str());
    GetOnlineServices().CreateDownloadFolder(LoadResStringDefault(6358, "ORVEX Download"));
    readDefaulted(r.TarniskHDDirectory, "TarniskHDDirectory", "");
    // The pairs hold char pointers, not copies of the arrays, so the reads write straight into the
    // record.
    for (const auto& [field, key] :
         {std::pair{r.SynthDirectory, "SynthDirectory"}, std::pair{r.MediaAndMovieDirectory, "MediaAndMovieDirectory"},
          std::pair{r.RecordDirectory, "RecordDirectory"}, std::pair{r.SessionDirectory, "SessionDirectory"},
          std::pair{r.OutputDirectoryName, "OutputDirectoryName"}, std::pair{r.OutputProjektName, "OutputProjektName"}})
        readDefaulted(field, key, "");
    // HDDirectory comes from LoadSettings, which copies it into the record before calling this
    // method.
    readDefaulted(r.AltHDDirectory, "AltHDDirectory", r.HDDirectory);
    // Not done through readDefaulted because that helper is tied to the Paths section, while this
    // key lies in ZIW.
    CopyField(r.LastDownloadDirectory, GetIniText("ZIW", "LastDownloadDirectory", r.DownloadDirectory).c_str());
    readDefaulted(r.ImageProcessingPluginsDirectory, "ImageProcessingPluginsDirectory",
                  MakePathBeside("ImageProcessingPlugins/", "", program.c_str()).c_str());
}

// Finds the companion programs in three rounds: the registry, then the installation files with the
// registry's answer as default, then the user's ini for two of them. A later round wins over an
// earlier one. RegKey must already be in the record, as the registry path is built from it.
void CProgramSettings::ReadCompanionProgramPaths(SaveSampleBaseInfo& r)
{
    const std::string companyKey = std::string("Software\\Orvex\\") + r.RegKey;
    const std::string photo = ReadMachineText(companyKey.c_str(), "PhotoEditorPath");
    // A photo path of three characters or fewer, or the word "none", is ignored and the field
    // keeps its content. The two editors below are copied even when the registry gives nothing,
    // which empties them.
    if (photo.size() > 3 && strcasecmp(photo.c_str(), "none") != 0)
        CopyField(r.PhotoEditorPath, photo.c_str());
    CopyField(r.CoverEditorPath, ReadMachineText(companyKey.c_str(), "CoverEditorPath").c_str());
    CopyField(r.MusicEditorPath, ReadMachineText(companyKey.c_str(), "MusicEditorPath").c_str());
    struct Editor {
        const char* key;
        char* field;
    };
    // The field passed as the default carries the registry's answer into this round. The call
    // returns a string, so the copy back into the same field happens after the default has been
    // used.
    for (const Editor& e :
         {Editor{"PhotoEditorPath", r.PhotoEditorPath}, Editor{"CoverEditorPath", r.CoverEditorPath},
          Editor{"MusicEditorPath", r.MusicEditorPath}, Editor{"Lorquen_Path", r.PhotoManagerPath},
          Editor{"quorvan_Path", r.MusicOrganizerPath}, Editor{"jukebox_Path", r.CompanionPlayerPath}})
        CopyField(e.field, MAX_PATH,
                  ReadInstallationProgramPath(SETTINGS_INSTALLATION_KIND, "Install", e.key, e.field).c_str());
    GetMaintenanceServices().LaunchCompanionProgramsSetup();
    // The numbers follow kFolders, where 1 is the photo editor and 2 the music editor. As the save
    // writes both keys each time, a path once saved outranks the registry and the installation
    // files at later starts.
    for (const Editor& e :
         {Editor{"ExternalProgramName2", r.MusicEditorPath}, Editor{"ExternalProgramName1", r.PhotoEditorPath}}) {
        const std::string stored = GetIniText("Paths", e.key, "");
        // An empty key or "none" is not a choice, so the program found above stays.
        if (!IsNoneOrEmpty(stored.c_str()))
            CopyField(e.field, MAX_PATH, stored.c_str());
    }
}

// Reads keyBase0, keyBase1 and so on, up to count entries. The result may be shorter or empty. It
// is the counterpart of WritePathList, and both must use the same key base.
std::vector<std::string> CProgramSettings::ReadPathList(const char* keyBase, int count)
{
    std::vector<std::string> list;
    for (int n = 0; n < count; ++n) {
        std::string path = GetIniText("Paths", (keyBase + std::to_string(n)).c_str(), "");
        // The first missing or empty entry ends the list, so entries behind a gap are not seen.
        if (path.empty())
            break;
        // A line feed cannot be part of a one-line ini value and is stored as a tab. This turns it
        // back: "a", tab, "b" becomes two lines again.
        std::replace(path.begin(), path.end(), '\t', '\n');
        list.push_back(std::move(path));
    }
    return list;
}

// Writes the entries without a comparison, because after a new entry at the front the numbers of
// the others have shifted. It sets no upper limit; the limit lies with the read.
void CProgramSettings::WritePathList(const char* keyBase, const std::vector<std::string>& list)
{
    for (size_t n = 0; n < list.size(); ++n) {
        std::string path = list[n];
        std::replace(path.begin(), path.end(), '\n', '\t');
        WriteIniText("Paths", (keyBase + std::to_string(n)).c_str(), path.c_str(), nullptr);
    }
}

void CProgramSettings::ReadRecentFormatFolders(SaveSampleBaseInfo& r)
{
    r.FormatFileDialogRecentDirs = ReadPathList(kRecentFormatFolderKey, kMaxRecentFormatFolders);
}

// Rebuilds the device's identifier from its eleven keys. The record is cleared first, so nothing
// of an earlier device remains when the keys are missing.
void CProgramSettings::ReadSoundOutputDevice(SaveSampleBaseInfo& r)
{
    const char* section = "DS-Treiber GUID";
    r.DirectSoundDevice = GUID{};
    r.DirectSoundDeviceName[0] = '\0';
    // Data1 decides whether an identifier is stored at all. It is read as text, since a number
    // read with a default could not tell a missing key from that default.
    const std::string data1 = GetIniText(section, "Data1", "");
    if (data1.empty()) {
        // Our devices have no identifiers: the second device is known by its name.
        if (GetDirectSoundDeviceCount() >= 2)
            CopyField(r.DirectSoundDeviceName, GetDirectSoundDevice(1)->name);
        return;
    }
    // The text is a signed decimal number, as WriteSoundOutputDevice writes it. The upper half of
    // the range comes as negative numbers: "-1" gives 0xFFFFFFFF.
    r.DirectSoundDevice.Data1 = static_cast<DWORD>(std::strtol(data1.c_str(), nullptr, 10));
    r.DirectSoundDevice.Data2 = static_cast<WORD>(GetIniInt(section, "Data2", 0));
    r.DirectSoundDevice.Data3 = static_cast<WORD>(GetIniInt(section, "Data3", 0));
    // The keys count from 1 and the bytes from 0, so Data4_8 fills the last element.
    for (int i = 1; i <= 8; ++i) {
        const std::string key = "Data4_" + std::to_string(i);
        r.DirectSoundDevice.Data4[i - 1] = static_cast<BYTE>(GetIniInt(section, key.c_str(), 0));
    }
}

void CProgramSettings::ReadNewsFeed(SaveSampleBaseInfo& r)
{
    r.NewsFeedItems.clear();
    // A count beyond the entries of the section names items that are not
    // there: the list stops with the entries, whatever the count says.
    std::vector<std::string> entries;
    GetIniSection("NewsFeedControl", entries);
    // The section also holds ItemCount and Settings, so its size is an upper bound and not the
    // exact number of items. With ItemCount 1000 and five entries the loop ends after five. A
    // negative count gives no items.
    const int32_t count = std::min(GetIniInt("NewsFeedControl", "ItemCount", 0), static_cast<int32_t>(entries.size()));
    for (int32_t n = 0; n < count; ++n) {
        const std::string key = "Item_" + std::to_string(n);
        // Both numbers start at 0 because sscanf leaves them alone when the text is missing or
        // broken. Such an item is added as 0,0 and keeps the later ones at their index.
        int first = 0, second = 0;
        std::sscanf(GetIniText("NewsFeedControl", key.c_str(), "").c_str(), "%d,%d", &first, &second);
        r.NewsFeedItems.emplace_back(first, second);
    }
    r.NewsFeedSettings = GetIniIntText("NewsFeedControl", "Settings", 0);
}

// Starts with the monitor services' defaults and lets the ini's lines replace or add to them by
// name. Reading the section first would let the defaults win.
void CProgramSettings::ReadVideoModes(SaveSampleBaseInfo& r)
{
    r.VideoModes.clear();
    GetMonitorServices().GetDefaultVideoModeSettings(r.VideoModes);
    // The buffer is filled with zeros and the call is told of two characters fewer, so even a full
    // section is followed by the empty entry that ends the loop.
    std::vector<char> raw(32766, '\0');
    GetIniSectionRaw("VideoOptiMode", raw.data(), static_cast<int>(raw.size()) - 2);
    // The section arrives as "name=value" texts, each with a terminating zero, one behind the
    // other. The step of length plus one lands on the next name.
    for (const char* entry = raw.data(); *entry; entry += std::strlen(entry) + 1) {
        // The split is at the first equals sign, so the value may contain more of them: "A=b=c"
        // gives the name "A" and the value "b=c". A line without one is skipped.
        const char* equals = std::strchr(entry, '=');
        if (equals)
            r.VideoModes[std::string(entry, equals)] = equals + 1;
    }
}

// Reads one of the two option sets, which share a section and differ in the middle of the key, as
// in CMG_UserInterval and CMG_AutoBurnInterval. A kind other than these two returns a set filled
// with zeros, without the defaults.
CMGOptions CProgramSettings::ReadChapterMarkerOptions(int kind, const char* section)
{
    CMGOptions options{};
    if (kind != CMG_KIND_USER && kind != CMG_KIND_AUTOBURN)
        return options;
    const bool user = kind == CMG_KIND_USER;
    const char* part = user ? "User" : "AutoBurn";
    auto key = [part](const char* pattern) { return ChapterMarkerKey(pattern, part); };
    // The defaults of the two kinds differ here (2 for the user's set, 1 for AutoBurn) and in
    // CutObjectsAtMarkers (0 and 1). The others are common to both.
    options.Mode = GetIniIntText(section, key("CMG_%sOption").c_str(), user ? 2 : 1);
    options.ScanTrack = GetIniIntText(section, key("CMG_%sScanTrack").c_str(), 0);
    options.Interval = GetIniIntText(section, key("CMG_%sInterval").c_str(), 300);
    options.NumMarkers = GetIniIntText(section, key("CMG_%sNumMarkers").c_str(), 6);
    // The switches are kept as numbers, and anything but 0 counts as on.
    options.UseRange = GetIniInt(section, key("CMG_%sUseRange").c_str(), 0) != 0;
    options.RemoveOld = GetIniInt(section, key("CMG_%sRemoveOld").c_str(), 0) != 0;
    options.CutObjectsAtMarkers = GetIniInt(section, key("CMG_%sCutObjectsAtMarkers").c_str(), user ? 0 : 1) != 0;
    options.NameOption = GetIniIntText(section, key("CMG_%sNameOption").c_str(), 1);
    GetIniStringToBuffer(options.DefName, sizeof options.DefName, section, key("CMG_%sDefName").c_str(),
                         LoadResStringDefault(5195, "Capitolo"));
    return options;
}

// Writes one option set from the live SaveSampleBase, not from an argument, and leaves out what
// equals the snapshot. Returns 1, or 0 for a kind it does not know. The key patterns must stay in
// step with ReadChapterMarkerOptions.
int CProgramSettings::WriteChapterMarkerOptions(int kind, const CMGOptions& snapshot, const char* section)
{
    if (kind != CMG_KIND_USER && kind != CMG_KIND_AUTOBURN)
        return 0;
    const bool user = kind == CMG_KIND_USER;
    const CMGOptions& o = user ? SaveSampleBase.UserChapterMarkers : SaveSampleBase.AutoBurnChapterMarkers;
    const char* part = user ? "User" : "AutoBurn";
    auto key = [part](const char* pattern) { return ChapterMarkerKey(pattern, part); };
    // Value and old value are widened to int32_t here, so switches and numbers can go through the
    // same call and the address of the old one can be passed.
    struct Field {
        const char* pattern;
        int32_t value, old;
    };
    const Field fields[] = {
        {"CMG_%sOption", o.Mode, snapshot.Mode},
        {"CMG_%sScanTrack", o.ScanTrack, snapshot.ScanTrack},
        {"CMG_%sInterval", o.Interval, snapshot.Interval},
        {"CMG_%sNumMarkers", o.NumMarkers, snapshot.NumMarkers},
        {"CMG_%sUseRange", o.UseRange, snapshot.UseRange},
        {"CMG_%sRemoveOld", o.RemoveOld, snapshot.RemoveOld},
        {"CMG_%sCutObjectsAtMarkers", o.CutObjectsAtMarkers, snapshot.CutObjectsAtMarkers},
        {"CMG_%sNameOption", o.NameOption, snapshot.NameOption},
    };
    for (const Field& f : fields)
        WriteIniInt(section, key(f.pattern).c_str(), f.value, &f.old);
    WriteIniText(section, key("CMG_%sDefName").c_str(), o.DefName, snapshot.DefName);
    return 1;
}

// Fills the whole record in steps: put a default in the field, read the table, then correct and
// hand on the result. The steps must not be reordered without checking which fields the later ones
// use. The first argument is unused, the font must not be null, and the copy to the snapshot has
// to stay last so that corrected values count as unchanged.
void CProgramSettings::LoadSettings(const char*, LOGFONT* font)
{
    Record& r = SaveSampleBase;

    font->lfHeight = 13;
    font->lfWeight = 400;
    font->lfItalic = 0;
    font->lfUnderline = 0;
    font->lfCharSet = 1;
    font->lfOutPrecision = 1;
    font->lfClipPrecision = 2;
    font->lfQuality = GetFontQuality();
    font->lfPitchAndFamily = 0x22;
    CopyField(font->lfFaceName, GetDefaultFontName(0));
    InitFixedSettingPairs(r);

    // The engine's buffer sizes are the defaults of keys the ini lacks.
    if (SampleBase && r.StudioBuffer == 0)
        r.StudioBuffer = SampleBase->sb_StudioBuffer;
    // The StudioBuffer row has no default, so the engine's size must be in the field by now. The
    // result goes back to the engine two statements later, which leaves both with the same number.
    ReadKeys(*this, r, kDrawAndBuffers);
    SetMouseModeWord(static_cast<uint32_t>(r.MouseMode));
    if (SampleBase)
        SampleBase->sb_StudioBuffer = r.StudioBuffer;
    // Without an engine the count is 0, and the comparison below then puts PlayDevice at 0.
    const int32_t waveOutDevices = SampleBase ? static_cast<int32_t>(SampleBase->sb_WaveOutDevices) : 0;
    // A stored index can point at a device that has since been removed. With two devices a stored
    // 2 is out of range and becomes 0.
    if (r.PlayDevice >= waveOutDevices)
        r.PlayDevice = 0;

    // The executable's name stands in for each of the four texts that the installation files do
    // not provide.
    const std::string title = ProgramFileTitle();
    ReadInstallationStringBuf(r.ProgramText, sizeof r.ProgramText, SETTINGS_INSTALLATION_KIND, "Web", "ProgramText",
                              title.c_str());
    // ReadCompanionProgramPaths builds its registry path from this field and must come later.
    ReadInstallationStringBuf(r.RegKey, sizeof r.RegKey, SETTINGS_INSTALLATION_KIND, "Install", "RegKey",
                              title.c_str());
    ReadInstallationStringBuf(r.ProgName, sizeof r.ProgName, SETTINGS_INSTALLATION_KIND, "Web", "ProgName",
                              title.c_str());
    ReadInstallationStringBuf(r.ProgramTextShort, sizeof r.ProgramTextShort, SETTINGS_INSTALLATION_KIND, "Web",
                              "ProgramTextShort", title.c_str());

    // These three have to be in the record before ReadPathSettings, which uses them as defaults
    // for the export, AltHD and last download folders.
    CopyField(r.HDDirectory, GetHDDirectory());
    CopyField(r.VipDirectory, GetVipDirectory());
    CopyField(r.DownloadDirectory, GetDownloadDirectory());
    ReadPathSettings(r);
    HandFoldersToCore(r);
    ReadCompanionProgramPaths(r);
    ReadKeys(*this, r, kCacheAndProject);

    // Asked for once and used twice: as the default of the skin's key and for the record made at
    // the first start.
    const int32_t installedSkin = GetInstalledSkinNumber();
    r.MainframeSkinIndex = installedSkin; // the default of the key, read with the windows' keys
    if (m_firstStart) {
        // The resource of each skin is found by adding its number to a fixed base: skin 2 has the
        // text 34834.
        const char* skinText = LoadResStringDefault(34832 + installedSkin, "");
        // The part behind the first line feed is what gets recorded. A text without one, or with
        // nothing after it, records nothing.
        if (const char* lineFeed = std::strchr(skinText, '\n'); lineFeed && lineFeed[1])
            GetUsageCounterServices().WriteValue("MAINFRAME_SKINS", "InstalledSkin", lineFeed + 1);
    }

    ReadKeys(*this, r, kWindows);
    // The skin's pictures are taken from now on.
    SetActiveSkinNumber(r.MainframeSkinIndex);
    r.Limit = 10;
    ReadFlagSettings(r);

    CopyField(r.ExternAVIEncoderPath,
              ReadMachineText("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Mpeg2enc.exe", "").c_str());
    // The default depends on the system and so cannot stand in the constant table; the row picks
    // it up from the field.
    r.VideoOptimizationModeFullscreen = IsWindowsVista() ? 3 : 4;
    ReadKeys(*this, r, kPlaybackOptions);
    // The DrawMode row is not read back, so each start begins with 1. It is written when the
    // session ends with another value.
    r.DrawMode = 1;

    char defaultName[MAX_PATH] = "";
    if (SampleBase)
        CopyField(defaultName, SampleBase->sb_DefaultProjektName);
    // The engine's name for new projects becomes the default of the ProjectName row. Without an
    // engine it is empty.
    CopyField(r.ProjectName, defaultName);
    ReadKeys(*this, r, kProjectDefaults);
    ReadRecentFormatFolders(r);

    ReadKeys(*this, r, kPrecisionAndCropping);
    // A stored 0x20001, for example, is used as 1.
    r.RealtimePrecision &= ~kRealtimePrecisionCleared;
    r.CommercialThreshold = static_cast<float>(GetIniDouble("Commercial Search Settings", "Threshold", 35.0));
    // A 0 counts as not set and becomes 10, whether it was stored or is the field's starting
    // value. It is done after the read so that both cases are caught.
    for (int32_t* percent : {&r.AntiCroppingPercentBottom, &r.AntiCroppingPercentTop, &r.AntiCroppingPercentRight,
                             &r.AntiCroppingPercentLeft})
        if (*percent == 0)
            *percent = 10;
    ReadSoundOutputDevice(r);

    ReadKeys(*this, r, kFrameCache);
    // RecordDevice was read with the playback table. The engine's answer replaces it here, before
    // the snapshot is taken.
    r.RecordDevice = GetAudioEngineServices().ValidateRecordDevice(r.RecordDevice);

    CopyField(r.RestoreDirectory, r.VipDirectory);
    ReadKeys(*this, r, kMiscellaneous);
    GetEditingServices().LoadArrangementObjectColors();

    r.usekatmai = GetIniIntText("system", "usekatmai", 1);
    // Both the option and the processor must agree. The option alone decides for the memory copy
    // on the next line.
    r.UseStreamingExtensions = r.usekatmai != 0 && __builtin_cpu_supports("sse");
    SetMemCopySseEnabled(r.usekatmai != 0);
    struct MediaFolder {
        int type;
        char* fallback;
        char* last;
    };
    // The system folders become the defaults of the VidRecMC_Default rows. The Last fields are
    // emptied so that, after the read, an empty one shows that nothing was stored.
    for (const MediaFolder& m : {MediaFolder{FOLDER_MY_PICTURES, r.VidRecMC_DefaultFotosPath, r.VidRecMC_LastFotosPath},
                                 MediaFolder{FOLDER_MY_VIDEOS, r.VidRecMC_DefaultVideoPath, r.VidRecMC_LastVideoPath},
                                 MediaFolder{FOLDER_MY_MUSIC, r.VidRecMC_DefaultMusicPath, r.VidRecMC_LastMusicPath}}) {
        GetSpecialWindowsFolder(m.fallback, m.type | FOLDER_CREATE);
        m.last[0] = '\0';
    }
    r.NoSubsampleStreamsIndex = GetImportServices().GetDefaultSubsampleStreamsMask();
    ReadKeys(*this, r, kSystemAndRecorder);
    SetArrangerDrawModeOptions(static_cast<uint32_t>(r.DrawModeArranger));
    SetMaxFileSizeInMegaByte(r.MaxFileSizeInMegaByte);
    // Must come after the table, since the default folder may itself have been changed by the ini.
    // A last folder that was stored stays.
    for (const auto& [field, last] : {std::pair{r.VidRecMC_DefaultFotosPath, r.VidRecMC_LastFotosPath},
                                      std::pair{r.VidRecMC_DefaultVideoPath, r.VidRecMC_LastVideoPath},
                                      std::pair{r.VidRecMC_DefaultMusicPath, r.VidRecMC_LastMusicPath}})
        if (!*last)
            CopyField(last, MAX_PATH, field);
    // A skin that no longer exists is dropped from the record. Its row is read only, so the ini
    // keeps the name.
    if (*r.MixerSkin && !GetMixerServices().MixerSkinExists(r.MixerSkin))
        r.MixerSkin[0] = '\0';

    r.UserChapterMarkers = ReadChapterMarkerOptions(CMG_KIND_USER, "Video");
    r.AutoBurnChapterMarkers = ReadChapterMarkerOptions(CMG_KIND_AUTOBURN, "Video");
    ReadKeys(*this, r, kRecorderAndLists);
    // The section names ExplorerV3_Tab0 to ExplorerV3_Tab4 and the number of tabs must match the
    // loop in SaveSettings.
    for (int tab = 0; tab < 5; ++tab)
        GetExplorerServices().LoadExplorerTabSettings(tab, ("ExplorerV3_Tab" + std::to_string(tab)).c_str());
    GetExplorerServices().SetRecentExplorerLocations(
        ReadPathList(kRecentExplorerLocationKey, kMaxRecentExplorerLocations));
    ReadVideoModes(r);
    // A stored 40 becomes 16, while a smaller number stays. The snapshot gets the reduced number,
    // so the correction by itself is no reason to write the key.
    r.maxMRU = std::min(r.maxMRU, kMaxRecentFiles);
    ReadNewsFeed(r);

    ReadKeys(*this, r, kLastOptions);
    // A 0 is handed on while the restriction is off, whatever number is stored.
    SetMaxBitmapPixels(r.MaxBitmapRestriction ? r.MaxBitmapPixels : 0);

    const std::string halvor = ReadMachineText("Software\\Orvex\\ProgramPathes", "Halvor");
    // The registry's name is the default for a missing key. The next line also falls back to it
    // for a key that is present but empty, which a save with no name can leave behind.
    const std::string storedHalvor = GetIniText("Paths", "FileNameForHalvor", halvor.c_str());
    CopyField(r.FileNameForHalvor, (storedHalvor.empty() ? halvor : storedHalvor).c_str());

    *m_snapshot = r;
}

// Writes the parts of the font that differ from the old one. Both fonts must be given.
void CProgramSettings::WriteFont(const char* section, const LOGFONT* font, const LOGFONT* oldFont)
{
    // The comparison takes the address of an int32_t, so the height is first copied into a
    // variable of that type.
    const int32_t oldHeight = oldFont->lfHeight;
    WriteIniInt(section, "Height", font->lfHeight, &oldHeight);
    // A height of 0 is written, but the rest of the stored font is then left as it is.
    if (font->lfHeight == 0)
        return;
    struct Field {
        const char* key;
        int32_t value, old;
    };
    // The byte-sized members are widened to int32_t so that one loop can write them. Height is
    // listed again with the same values as above.
    const Field fields[] = {
        {"Height", font->lfHeight, oldFont->lfHeight},
        {"Weight", font->lfWeight, oldFont->lfWeight},
        {"Italic", font->lfItalic, oldFont->lfItalic},
        {"Underline", font->lfUnderline, oldFont->lfUnderline},
        {"PitchAndFamily", font->lfPitchAndFamily, oldFont->lfPitchAndFamily},
    };
    for (const Field& f : fields)
        WriteIniInt(section, f.key, f.value, &f.old);
    WriteIniText(section, "FaceName", font->lfFaceName, oldFont->lfFaceName);
}

// Writes the whole identifier without a comparison, so its eleven keys belong to one device.
void CProgramSettings::WriteSoundOutputDevice(const SaveSampleBaseInfo& r)
{
    const char* section = "DS-Treiber GUID";
    const GUID& id = r.DirectSoundDevice;
    // Written as a signed decimal text to match the strtol in ReadSoundOutputDevice: 0xFFFFFFFF is
    // stored as "-1".
    WriteIniText(section, "Data1", std::to_string(static_cast<int32_t>(id.Data1)).c_str(), nullptr);
    WriteIniInt(section, "Data2", id.Data2, nullptr);
    WriteIniInt(section, "Data3", id.Data3, nullptr);
    for (int i = 1; i <= 8; ++i)
        WriteIniInt(section, ("Data4_" + std::to_string(i)).c_str(), id.Data4[i - 1], nullptr);
}

// Brings the record up to date first (processor speed, monitor flag, precision bit), then writes
// the tables, then the options that have their own format. New values must be put into the record
// before the loop over kSavedTables to be saved.
void CProgramSettings::SaveSettings(const char* fontSection, const LOGFONT* font, const LOGFONT* oldFont)
{
    // Before the start is complete the record may hold half-loaded values, and writing them would
    // replace good settings.
    if (m_startStage != START_STAGE_COMPLETE)
        return;
    // ProcessorSpeed and UpdateProcessorSpeed are rows of the tables below, so a measurement has
    // to be collected now. This may wait until it is finished.
    TakeProcessorSpeed();
    Record& r = SaveSampleBase;
    Record& old = *m_snapshot;

    // The flag is part of the Flags word and must be right before the table loop writes that word.
    // It is set or cleared from the monitor's state at the moment of the save.
    if (GetMonitorServices().IsVideoMonitorOpen())
        r.Flags |= static_cast<int32_t>(SETTINGS_FLAG_VIDEO_MONITOR_OPEN);
    else
        r.Flags &= ~static_cast<int32_t>(SETTINGS_FLAG_VIDEO_MONITOR_OPEN);
    WriteFont(fontSection, font, oldFont);

    r.RealtimePrecision &= ~kRealtimePrecisionCleared;
    for (std::span<const SettingKey> table : kSavedTables)
        for (const SettingKey& key : table)
            WriteKey(*this, r, old, key);
    // Changes outside the mask do not cause a write, since ReadFlagSettings would ignore those
    // bits.
    if ((r.Flags3 & kFlags3StoredMask) != (old.Flags3 & kFlags3StoredMask))
        WriteIniInt("Factors", "Flags3", r.Flags3 & kFlags3StoredMask, nullptr);
    WriteIniInt("Special", "NormalAbort", 1, nullptr);
    // The value comes from UseStreamingExtensions, not from usekatmai as it was read, so a
    // processor without the extensions also yields 0.
    WriteIniInt("system", "usekatmai", r.UseStreamingExtensions && __builtin_cpu_supports("sse2") ? 1 : 0, nullptr);
    WriteIniDouble("Commercial Search Settings", "Threshold", r.CommercialThreshold, nullptr);
    WriteSoundOutputDevice(r);

    WritePathList(kRecentFormatFolderKey, r.FormatFileDialogRecentDirs);
    // This list lives in the explorer and not in the record, so it has to be fetched for the save.
    std::vector<std::string> explorerLocations;
    GetExplorerServices().GetRecentExplorerLocations(&explorerLocations);
    WritePathList(kRecentExplorerLocationKey, explorerLocations);
    WriteChapterMarkerOptions(CMG_KIND_USER, old.UserChapterMarkers, "Video");
    WriteChapterMarkerOptions(CMG_KIND_AUTOBURN, old.AutoBurnChapterMarkers, "Video");
    for (int tab = 0; tab < 5; ++tab)
        GetExplorerServices().SaveExplorerTabSettings(tab, ("ExplorerV3_Tab" + std::to_string(tab)).c_str());
    for (const auto& [name, value] : r.VideoModes)
        if (!value.empty())
            WriteIniText("VideoOptiMode", name.c_str(), value.c_str(), nullptr);

    WriteIniInt("NewsFeedControl", "ItemCount", static_cast<int32_t>(r.NewsFeedItems.size()), nullptr);
    for (size_t n = 0; n < r.NewsFeedItems.size(); ++n) {
        // Two 32-bit numbers take at most 11 characters each with the sign; with the comma and the
        // terminating zero that makes 24.
        char pair[32];
        std::snprintf(pair, sizeof pair, "%d,%d", r.NewsFeedItems[n].first, r.NewsFeedItems[n].second);
        WriteIniText("NewsFeedControl", ("Item_" + std::to_string(n)).c_str(), pair, nullptr);
    }
    WriteIniInt("NewsFeedControl", "Settings", r.NewsFeedSettings, nullptr);
    WriteIniText("Paths", "FileNameForHalvor", r.FileNameForHalvor, nullptr);
}

// For the end of the program. A start that was broken off leaves the ini as it was, since the keys
// written during the load are forgotten as well; SaveSettings alone would merely return.
void CProgramSettings::SaveAtExit(const char* fontSection, const LOGFONT* font, const LOGFONT* oldFont)
{
    if (m_startStage != START_STAGE_COMPLETE) {
        ForgetProgramIniChanges();
        return;
    }
    SaveSettings(fontSection, font, oldFont);
}

// Starts the measurement on a thread of its own, so the start need not wait for it. The result
// stays in the future until TakeProcessorSpeed fetches it.
void CProgramSettings::UpdateProcessorSpeed()
{
    // A valid future means that a measurement is running or its result has not been fetched, so a
    // second call does not start another.
    if (SaveSampleBase.UpdateProcessorSpeed == 0 || m_processorSpeed.valid())
        return;
    m_processorSpeed = std::async(std::launch::async, [] { return GetModelServices().MeasureProcessorSpeed(); });
}

// Does nothing if no measurement was started or its result was already taken.
void CProgramSettings::TakeProcessorSpeed()
{
    if (!m_processorSpeed.valid())
        return;
    // Waits for the thread if it is still at work, and leaves the future invalid, so the result is
    // taken once.
    SaveSampleBase.ProcessorSpeed = m_processorSpeed.get();
    // Saved along with the speed, this 0 stops UpdateProcessorSpeed from measuring again at the
    // next start. The key's default is 1, so a fresh ini leads to one measurement.
    SaveSampleBase.UpdateProcessorSpeed = 0;
}

// Gives 0 when the installation files name no skin.
int GetInstalledSkinNumber() { return ReadInstallationInt(SETTINGS_INSTALLATION_KIND, "install", "skin", 0); }
