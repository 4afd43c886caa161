// The one preview state of the program: what plays (nothing, the
// arrangement, a file in the monitor or the audio devices, the smart
// preview, an armed or paused file), recomputed from the engine, the smart
// preview, the monitor and the armed file at each ask and changed only
// through RequestPreviewStateChange and DoPreviewAction.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

struct MonitorPicturePreview;

// A state: class in the high 16 bits, state within it in the low 16; a
// value with low bits 0 names a whole class as a target.
constexpr uint32_t PREVIEW_STATECLASS_NONE = 0x00000000;
constexpr uint32_t PREVIEW_STATE_NONE = 0x00000001;
constexpr uint32_t PREVIEW_STATECLASS_ARRANGER_PLAYBACK = 0x00040000;
constexpr uint32_t PREVIEW_STATE_ARRANGER_PLAYBACK = 0x00040001;
constexpr uint32_t PREVIEW_STATE_PREVIEW_MONITOR_RUNNING = 0x00040002;
constexpr uint32_t PREVIEW_STATECLASS_RUN = 0x00110000;
constexpr uint32_t PREVIEW_STATE_PLAYWAVE_VIDEO_PREVIEW_RUNNING = 0x00110001;
constexpr uint32_t PREVIEW_STATE_PLAYWAVE_AUDIO_PREVIEW_RUNNING = 0x00110002;
constexpr uint32_t PREVIEW_STATE_SMARTPREVIEW_RUNNING = 0x00110003;
constexpr uint32_t PREVIEW_STATECLASS_PENDING = 0x00120000;
constexpr uint32_t PREVIEW_STATE_PREVIEW_PENDING = 0x00120001;
constexpr uint32_t PREVIEW_STATECLASS_PAUSED = 0x00130000;
constexpr uint32_t PREVIEW_STATE_SMARTPREVIEW_PAUSED = 0x00130001;
constexpr uint32_t PREVIEW_STATECLASS_SHOW = 0x00140000;
// Kept unchanged by play, stop and locate; only a transport window could report it.
constexpr uint32_t PREVIEW_STATE_EXTERNAL = 0x2;

// Posted to the main window after every change of the state.
constexpr uint32_t WM_PREVIEW_STATE_CHANGED = 1171;

inline uint32_t PreviewClass(uint32_t state) { return state & 0xFFFF0000u; }
// The plain file preview shows video or plays audio.
inline bool IsPlainFilePreview(uint32_t state)
{
    return state == PREVIEW_STATE_PLAYWAVE_VIDEO_PREVIEW_RUNNING ||
           state == PREVIEW_STATE_PLAYWAVE_AUDIO_PREVIEW_RUNNING;
}
// The trace name of a state, "unknown" for others.
const char* PreviewStateName(uint32_t state);

// What the state machine asks of the engine, the smart preview (music
// tools), the monitor and the plain file preview. Each entry starts as the
// program's own call; a test may script one.
struct PreviewEnvironment {
    bool (*enginePlaying)();
    ProjektInfo* (*playingProject)();
    // The playing project is shown in no view and is not the one activated for playback.
    bool (*playingProjectIsUnshown)();
    void (*stopPlaybackAndLocate)(ProjektInfo* project, bool keepCursor);
    void (*stopPlaybackNow)();
    // 0: no smart preview plays its project; 1: loaded and paused; 2: playing.
    int (*smartPreviewState)();
    // Loads the file into the smart preview and plays it when asked; false
    // when it could not (the plain file preview then takes the file).
    bool (*runSmartPreview)(const char* path, bool play);
    void (*pauseSmartPreview)();  // stops, keeping the position
    void (*resumeSmartPreview)(); // plays the marked range from the play cursor
    bool (*monitorPreviewActive)();
    void (*resetVideoMonitor)();
    bool (*playWave)(const char* path);
    void (*postStateChanged)();
    bool (*monitorPicturePreview)(MonitorPicturePreview* preview);
    bool (*showPreviewPicture)(ProjektInfo* project, int32_t position);
    // Escape is held while the program is in the foreground.
    bool (*escapeHeld)();
    void (*stopFilePreviewOutput)();
    uint32_t (*now)(); // milliseconds
};
PreviewEnvironment& GetPreviewEnvironment();
// The program's own calls in every entry.
void ResetPreviewEnvironment();

// The preview class of an import file type: -1 none, 0 a media file, 1 a
// picture, 2 a project or plug-in.
int GetPreviewFileClass(int type, const char* path);
// Bit 2 of the preview parameter of the file's class.
bool IsVideoPreviewFile(const char* path);

uint32_t ComputePreviewState();
uint32_t GetPreviewState();
int RequestPreviewStateChange(uint32_t current, uint32_t target, bool intstate);
// The change from the present state.
void RequestFromPreviewState(uint32_t target, bool intstate);
// Actions: 0 play the explorer's file, 1 stop, 2 play a file, 3 pause, 4
// cue a file, 5 end any file preview, 6 play a file as video.
bool DoPreviewAction(int action, const char* path);
bool IsPreviewPlaying();
bool StopAllPlayback(bool intstate);
void StartSmartPreview(const char* path, bool closeUnused, bool play);
bool ResolvePendingPreview();
void RefreshPendingPreview();
// The main frame's preview timer: moves the monitor's picture preview on
// (stopping it at its end, on failure or after its deadline) and ends a
// running preview's output while Escape is held.
void PreviewTimerTick();

void SetPendingPreviewFile(const char* path);
// Null when no file is current.
const char* GetCurrentPreviewFile();
void SetCurrentPreviewFile(const char* path);
bool IsCurrentPreviewFileVideo();
bool IsTutorialPreviewFile();
// Forgets the files and flags (the program's start).
void ResetPreviewContext();
