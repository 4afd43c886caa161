// The user's persistent program settings: one program-wide record that
// every part reads and changes directly on the UI thread. The start-up
// fills it once from the program ini, the installation settings and a few
// registry values (LoadSettings, ProgramSettings.h); the exit writes it
// back, most keys only when they differ from the copy taken at the end of
// loading. Fields are named after their ini keys.
#pragma once

#include "platform/com/Com.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

using SettingPath = char[MAX_PATH];
using InstallationText = char[1024];

// The automatic chapter-marker options (kept for the user's own markers and
// for the automatic burn).
struct CMGOptions {
    int32_t Mode;
    int32_t ScanTrack;
    int32_t Interval;
    int32_t NumMarkers;
    int32_t UseRange;            // 0 or 1
    int32_t RemoveOld;           // 0 or 1
    int32_t CutObjectsAtMarkers; // 0 or 1
    int32_t NameOption;
    char DefName[32];
};

// Bits of the flag word Flags.
constexpr uint32_t SETTINGS_FLAG_VIDEO_MONITOR_OPEN = 0x80000000u; // set at save

struct SaveSampleBaseInfo {
    // [DrawModeOptions]
    int32_t MouseMode; // as stored; the working word lives with the audio layer
    int32_t DrawModeArranger;
    int32_t NoSubsampleStreamsIndex;

    // [Factors]
    int32_t StudioBuffer;
    int32_t StudioBufferDirectSound;
    int32_t PlayBufferNumber;
    int32_t MaxWaveLen;
    RECT SmallMixerWindow;
    int32_t MixerVisibleStrips; // the mixer's strip count the user last chose; 0: none
    RECT TrimEditorWindow;
    RECT TransportWindow;
    int32_t TestBuffer1;
    int32_t TestBuffer2;
    int32_t CDImportDriveIndex;
    int32_t Flags;
    int32_t Flags2;
    int32_t Flags3;
    int32_t Flags4;
    int32_t Flags4NoDSP;
    int32_t Flags6;
    int32_t GeneralOptionWord;   // tips and tooltips of the tempo finder
    int32_t BpmWizardOptionWord; // the tempo wizard's tips and first-piece choice

    // [Special]
    int32_t PlayDevice;
    int32_t MidiPlayDevice;
    int32_t AlwaysSnapToFrames;
    int32_t RecordDevice;
    int32_t ExternAVIEncoderOn;
    int32_t PlayWhileRecord;
    int32_t DebugMarkFrames;
    int32_t MemCpyIndex;
    int32_t UseWaveFormatQuery;
    int32_t RemoveTimerMessages;
    int32_t GridFlags;

    // The installation's program texts.
    InstallationText ProgramText;
    InstallationText RegKey;
    InstallationText ProgName;
    InstallationText ProgramTextShort;

    // Companion programs.
    SettingPath PhotoEditorPath; // [Paths] ExternalProgramName1
    SettingPath CoverEditorPath;
    SettingPath MusicEditorPath;     // [Paths] ExternalProgramName2
    SettingPath CompanionPlayerPath; // the media player, [Install] jukebox_Path
    SettingPath PhotoManagerPath;    // [Install] Lorquen_Path
    SettingPath MusicOrganizerPath;  // [Install] quorvan_Path
    SettingPath FileNameForHalvor;
    SettingPath ExternAVIEncoderPath;

    // [Paths] folders.
    SettingPath AFXDirectory;
    SettingPath BarcadonStyles;
    SettingPath NoisePrintSamplesDirectory;
    SettingPath IFXDirectory;
    SettingPath StyleDirectory;
    SettingPath AudioDirectoryForStyles;
    SettingPath OverlayFXDirectory;
    SettingPath EpisodesDirectory;
    SettingPath BorderDirectory;
    SettingPath DefaultContentDirectory;
    SettingPath TitleDirectory;
    SettingPath SlideDirectory;
    SettingPath TransitionSeriesDirectory; // 3DTransitionSeriesDirectory
    SettingPath DVDDirectory;
    SettingPath TempDirectory;
    SettingPath TakeDirectory;
    SettingPath ImportDirectory1;
    SettingPath ImportDirectory2;
    SettingPath ImportDirectory3;
    SettingPath ExportDirectory;
    SettingPath ExportDirectoryDirect;
    SettingPath LastPlayoutDirectory;
    SettingPath UserImportDirectory1;
    SettingPath UserImportDirectory2;
    SettingPath UserImportDirectory3;
    SettingPath AlternateImportDirectory;
    SettingPath VintageFXDirectory;
    SettingPath VisualsDirectory;
    SettingPath TarniskHDDirectory;
    SettingPath AltHDDirectory;
    SettingPath HDDirectory;
    SettingPath VipDirectory;
    SettingPath DownloadDirectory;
    SettingPath ImageProcessingPluginsDirectory;
    SettingPath RubberPresets;
    SettingPath SynthDirectory;
    SettingPath MediaAndMovieDirectory;
    SettingPath RecordDirectory;
    SettingPath SessionDirectory;
    SettingPath OutputDirectoryName;
    SettingPath OutputProjektName;
    std::vector<std::string> FormatFileDialogRecentDirs; // at most 16

    // [ContentPath]
    SettingPath VideoPath;
    SettingPath AudioPath;
    SettingPath PicturePath;

    // [VideoCapture]
    SettingPath CaptureDirectory;
    SettingPath MyTVPath;
    SettingPath MyEPGPath;
    int32_t CaptureOptionFlags;
    int32_t DirectBurnTypeSetting;
    int32_t TT150;
    int32_t VideoCacheWidth; // read from [VideoCache], saved under [VideoCapture]
    int32_t VideoCacheHeight;

    // [Project]
    int32_t DefaultSlideLength;
    int32_t TrackNumber;
    int32_t Volume;
    SettingPath ProjectPath;
    SettingPath ProjectName;
    int32_t AutoSaveActive;
    int32_t AutoSaveOverwrite;
    double FrameRate;
    int32_t SampleRate;
    int32_t PlayLoop;
    int32_t UseCustomSettings;
    int32_t SpecialPictureAdaption;
    int32_t AntiCroppingBmps;
    int32_t AntiCroppingVideos;
    int32_t AntiCroppingTitles;
    int32_t AutoSaveInterval;
    int32_t HideControlsWithTimer;
    int32_t HideControlsTimeOut;
    int32_t NewProjDlgFlags;
    int32_t ProjectThumbnailX;
    int32_t ProjectThumbnailY;
    int32_t DrawMode;

    // [SaveLayout]
    int32_t ActiveInputTab;
    int32_t SaveLayout;
    int32_t initialTab;

    // [Colors]
    int32_t MainframeSkinIndex;
    int32_t TimeWindowFont;
    int32_t TimeWindowBack;
    int32_t TimeWindowFlags;

    // [Mixer] LeftPos and TopPos, saved as MixerWindowLeft and MixerWindowTop.
    int32_t MixerLeft;
    int32_t MixerTop;

    // [Video Settings]
    int32_t VideoRenderStretchThreshold;
    int32_t BouncingPrecision;
    int32_t RealtimePrecision;
    int32_t AntiCroppingShowFrame;
    int32_t PreviewTransitions;
    int32_t AntiCroppingPercentBottom;
    int32_t AntiCroppingPercentTop;
    int32_t AntiCroppingPercentRight;
    int32_t AntiCroppingPercentLeft;
    int32_t ActiveChannelFromLastSession;
    int32_t VidRecPerformanceFlags;
    int32_t SuspendMode;
    int32_t RecordEndTimeCorrection;
    int32_t RecordStartTimeCorrection;
    int32_t VidRecFlags;
    int32_t VidRecStretchFlags; // saved as VidRecStretchMode
    int32_t VidRecVideoMonitorHeight;
    int32_t VidRecVideoMonitorWidth;
    int32_t VidRecVideoMonitorXPos;
    int32_t VidRecVideoMonitorYPos;
    int32_t VidRecDefaultFotoLen;
    int32_t VidRecFotoTransition;
    int32_t VidRecFotoQuality;
    int32_t VidRecMusicSuffle;
    int32_t VidRecVideosUseSmartPreview;
    int32_t VidRecMCStartMode;
    SettingPath VidRecMC_DefaultFotosPath;
    SettingPath VidRecMC_DefaultVideoPath;
    SettingPath VidRecMC_DefaultMusicPath;
    SettingPath VidRecMC_LastFotosPath;
    SettingPath VidRecMC_LastVideoPath;
    SettingPath VidRecMC_LastMusicPath;
    int32_t MaxBitmapRestriction;
    int32_t MaxBitmapPixels;
    int32_t VEFlags;
    int32_t ExportVEFlags;

    // [Video]
    int32_t UseMultiMediaTimerForVideoPlayback;
    int32_t VideoOptimizationMode;
    int32_t VideoOptimizationModeCapture;
    int32_t VideoOptimizationModeMRC;
    int32_t VideoOptimizationModeFullscreen;
    int32_t UseVBIWaitForVideoPlayback;
    int32_t KeepAspRatioForVideoMonitor;
    int32_t VideoMonitorMaximized;
    int32_t DDrawShowControlsForMaximized;
    int32_t DDrawStretchForMaximized;
    int32_t AllowUserNamesForExtractedAudio;
    int32_t UseDynamicFrameCache;
    int32_t UseDynamicInFrameCache;
    int32_t MaxFrameCaches;
    int32_t MaxGPUFrameCaches;
    int32_t NumberOfPreLoadFrames;
    int32_t NumberOfReLoadFrames;
    int32_t DynamicFrameCacheSize;
    int32_t CursorDrawMode;
    int32_t CacheDisplayMode;
    int32_t ProcessWorkingSize;
    int32_t DVBMaxFrameCaches;
    int32_t DVBNumberOfPreLoadFrames;
    int32_t DVBStudioBuffer;
    int32_t DVBPlayBufferNumber;
    int32_t DVBPreBufferSizeInBytes;
    int32_t DVBPreBufferMillis;
    int32_t InFrameBlockSize;
    int32_t BackupMPGHeaderBeforeDP4Patch;
    int32_t NoUseDynamicFrameCacheMemoryManagement;
    int32_t MaxFileSizeInMegaByte;
    CMGOptions UserChapterMarkers;
    CMGOptions AutoBurnChapterMarkers;

    // [Sync] SyncFX, read twice into two fields.
    double SyncFX;
    double SyncFX2;

    // [Record]
    int32_t HD;
    int32_t Samplingrate;
    int32_t Mono;

    // [Commercial Search Settings]
    int32_t CommercialCut;
    int32_t CommercialSearchRange;
    int32_t CommercialBlackStripes;
    float CommercialThreshold;

    // [DS-Treiber GUID]: the sound output device.
    GUID DirectSoundDevice;
    char DirectSoundDeviceName[64];

    // [ZIW]
    int32_t TakeFiles;
    SettingPath LastDownloadDirectory;

    // [IplDebug]
    int32_t IplErrMode;
    int32_t InstallErrHandler;

    // [BackupRestore]
    SettingPath RestoreDirectory;
    int32_t RestoreOnlyBMP;

    // [MediaType]
    int32_t Medium;

    // [preview]
    int32_t PreviewParameters[3];

    // [system]
    int32_t defsettings;
    int32_t usekatmai;
    int32_t ProcessorSpeed;
    int32_t UpdateProcessorSpeed;
    int32_t maxMRU;
    int32_t ThreadedArrangerHandlingFlags;
    int32_t ThreadedArrangerHandlingPriority[3];
    int32_t BitmapPreloadTime;
    int32_t BasicSetting;
    int32_t BasicsettingFlags;
    int32_t playAroundPosMillis;
    bool UseStreamingExtensions; // usekatmai and the processor has them

    // [Skins]
    SettingPath MixerSkin;

    // [trako]
    int32_t getlasttrakoid;
    int32_t trakoextended;

    // [EPG]
    int32_t DeleteGistData;
    int32_t RepresentingFlags;

    // [NewsFeedControl]
    std::vector<std::pair<int32_t, int32_t>> NewsFeedItems;
    int32_t NewsFeedSettings;

    // [VCR]
    SettingPath RemoteControlPreset;

    // [VideoOptiMode]: the video output modes by name.
    std::map<std::string, std::string> VideoModes;

    // Set at load, never read from or written to the ini.
    int32_t FixedSettingPairs[4][2];
    int32_t Limit;
};

// The record: zero at program start.
extern SaveSampleBaseInfo SaveSampleBase;

// The program font description and its copy taken after loading (the old
// values of the save).
extern LOGFONT ProgramFont;
extern LOGFONT OldProgramFont;
