// The engine's root record SampleBase, built by InitAudioEngine and freed by
// ExitAudioEngine; the model and the engine hang all their lists from it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"

#include <cstdint>

class CGeneralProgramListenerAccu;

// One entry of SampleBase's list of file records (memory category 12).
struct FileRecord {
    ListNode fr_Node;
    char fr_Path[260];
};

struct SampleBaseInfo {
    ListHeader sb_ProjektList; // wave projects
    int32_t sb_ProjektCount;
    ListHeader sb_PLProjektList; // arrangements
    int32_t sb_PLProjektCount;

    // Page pool of paged samples.
    ListHeader sb_PageList;
    int32_t sb_PageCount;
    int32_t sb_MaxPages;
    uint32_t sb_PageClock;

    // Play timeline, frame cache and further lists of other subsystems.
    ListHeader sb_TimelinePositions;
    int32_t sb_TimelinePositionCount;
    ListHeader sb_TimelineMeters;
    int32_t sb_TimelineMeterCount;
    ListHeader sb_FrameCacheLists[4];
    int32_t sb_FrameCacheCounts[4];
    ListHeader sb_FurtherLists[5];
    int32_t sb_FurtherCounts[5];
    ListHeader sb_ViewEntryList; // view entries emptied by CloseAllVIPs
    int32_t sb_ViewEntryCount;
    ListHeader sb_FileRecordList; // FileRecord entries, freed when the main window closes
    int32_t sb_FileRecordCount;

    // Play clock.
    int32_t sb_ClockRate;
    int32_t sb_PlayMs;
    uint32_t sb_PlayMsTime;
    int64_t sb_LastClockPosition;
    uint32_t sb_PlayStartTime;
    int64_t sb_MeasuredSamples;
    int64_t sb_DevicePosition;
    int32_t sb_StopPosition;

    uint32_t sb_WaveInDevices;
    uint32_t sb_WaveOutDevices;
    void* sb_SharedMixBuffer;

    // Program-wide service objects.
    void* sb_3dManager;
    CGeneralProgramListenerAccu* sb_ListenerAccu;
    void* sb_VFXPluginHost;
    void* sb_EffectPageHub;
    void* sb_VideoEffects;
    bool sb_3dFlag; // 3D transitions may run with threaded drawing

    int32_t sb_nVideoRecorderState;
    int64_t sb_ObjectCounter; // serial numbers of objects (ple_ID)
    // The wave project being placed into an arrangement: the loaders set it
    // and the object creation reads it.
    ProjektInfo* sb_CurrentWaveProjekt;
    // Object colours of the skin, indexed by the running colour index.
    COLORREF sb_ObjectFGColors[32];
    COLORREF sb_ObjectBGColors[32];
    int32_t sb_Arrays32[2][32];

    // Engine settings.
    int32_t sb_StudioBuffer;
    int32_t sb_StudioBufferDirectSound;
    int32_t sb_WaveBuffer;
    int32_t sb_WaveBufferDirectSound;
    int32_t sb_RamWaveBuffer;
    int32_t sb_PreviewBuffer;
    int32_t sb_PlayBufferNumber;
    int32_t sb_RecordBuffer;
    int32_t sb_RecordBufferNumber;
    int32_t sb_PlayDevice;
    int32_t sb_RecordDevice;
    int32_t sb_MixFormat;
    int32_t sb_DitherMode;
    double sb_DitherAmplitude;
    uint32_t sb_Flags; // SB_FLAG_ bits
    uint32_t sb_Flags2;
    int32_t sb_EffectTail;
    int32_t sb_UseMultiMediaTimerForVideoPlayback;
    int32_t sb_VideoTimerInterval;
    int32_t sb_CacheDisplayMode;

    // New-project video defaults.
    int32_t sb_NewProjektRes[2];
    double sb_NewProjektFrameRate;
    double sb_NewProjektAspectRatio;
    char sb_DefaultProjektName[MODEL_NAME_LEN];

    // Folders.
    char ssb_HDDirectory[MODEL_NAME_LEN];
    char ssb_PlayListDirectory[MODEL_NAME_LEN];
    char ssb_ExportDirectory[MODEL_NAME_LEN];
    char ssb_TakeDirectory[MODEL_NAME_LEN];
    char ssb_ImportDirectory0[MODEL_NAME_LEN];
    char ssb_CaptureDirectory[MODEL_NAME_LEN];
    char ssb_CustomImportDirectory0[MODEL_NAME_LEN];
    char ssb_CustomImportDirectory1[MODEL_NAME_LEN];
    char ssb_CustomImportDirectory2[MODEL_NAME_LEN];
    char ssb_MixToFilePath[MODEL_NAME_LEN];
    char ssb_BorderDirectory[MODEL_NAME_LEN];
    char sb_szCurrentProjektPath[MODEL_NAME_LEN];

    // The program's track layout type: 0 none; 2 and 4 are the template
    // layouts with fixed track roles.
    int32_t sb_TrackLayoutType;
    // 0 on screens at least as large as the layouts' reference screen, 1 on smaller ones.
    int32_t sb_ScreenLayout;
    // Height in pixels of the ruler above the arranger's first strip.
    int32_t sb_RulerHeight;
};

// The global pointer: valid between InitAudioEngine and ExitAudioEngine.
// sb_nVideoRecorderState: what the TV recorder's picture shows.
constexpr int32_t VRS_STOPPED = 0, VRS_LIVE = 1, VRS_PLAYBACK = 2, VRS_RECORD = 3, VRS_RECORD_TIMESHIFT = 4,
                  VRS_LIVE_DIGITAL = 5, VRS_RECORD_DIGITAL = 6, VRS_MEDIACENTER = 7;

// sb_Flags: the program was started for the TV recorder ("-rec") or its
// media centre; closing the recorder then closes the program.
constexpr uint32_t SB_FLAG_STARTED_FOR_RECORDER = 0x2, SB_FLAG_STARTED_FOR_MEDIA_CENTER = 0x4;

extern SampleBaseInfo* SampleBase;

// The program's track layout type; 0 without SampleBase.
inline int32_t GetTrackLayoutType() { return SampleBase ? SampleBase->sb_TrackLayoutType : 0; }
// True for the template layouts with fixed track roles.
inline bool IsTrackLayoutType(int32_t type) { return type == 2 || type == 4; }

// What the engine provides to the core and the listeners: the dithered
// conversion for the core's sample-format loops and the listener registry it
// holds. Start-up calls
// them before InitAudioEngine (and fixtures that start the engine).
void InstallAudioEngineLinks();
void RemoveAudioEngineLinks();

int InitAudioEngine();
void ExitAudioEngine();
