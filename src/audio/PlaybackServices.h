// What playback needs of the subsystems above the engine: the views and the
// transport that show the play cursor, the main window, the screen saver and
// the audio CD, MIDI, the recording of the play output and the freeze
// warning dialog (none built yet). An empty entry gives the answer beside it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"

#include <cstdint>

struct PlayUnit;

struct PlaybackHostServices {
    // The per-buffer cursor update of the views, the disc maker and the
    // project's view (the display update's first step).
    void (*MoveViewCursors)(ProjektInfo*, int32_t position) = nullptr;
    void (*BroadcastPlayPosition)(ProjektInfo*, int32_t position, bool redrawVideo) = nullptr;
    // Moves the play-cursor marker to the position snapped for the current view.
    void (*MovePlayCursorTo)(ProjektInfo*, int32_t position) = nullptr;
    int32_t (*GetPlayCursorMarker)(ProjektInfo*) = nullptr; // -1: no such marker
    void (*RewindPlayCursor)(ProjektInfo*) = nullptr;
    int (*GetMainScreenMode)() = nullptr; // 0
    void (*SetScreenSaver)(bool enabled) = nullptr;
    void (*StopAudioCd)() = nullptr;
    bool (*IsEscapeHeld)() = nullptr;          // false
    bool (*IsProgramInForeground)() = nullptr; // false
    void (*PostMainWindowMessage)(uint32_t message, uintptr_t wParam, intptr_t lParam) = nullptr;
    void (*DispatchPendingCommands)() = nullptr;
    void (*DrawVideoAtPlayCursor)(ProjektInfo*) = nullptr;
    // MIDI playback beside the audio: prepare (with whether there is no device), start, stop.
    void (*MidiPrepare)(bool noDevice) = nullptr;
    void (*MidiStart)() = nullptr;
    void (*MidiStop)() = nullptr;
    // The recording of the play output: a non-zero start result ends the start.
    int (*StartOutputRecording)(ProjektInfo*) = nullptr; // 0
    bool (*IsOutputRecording)() = nullptr;               // false
    void (*WriteOutputRecording)(PlayUnit*, const void* data, int32_t bytes) = nullptr;
    void (*FinishOutputRecording)() = nullptr;
    // The closed recording of the play output: the user keeps, moves, loads
    // or deletes it. Without an entry the file stays.
    void (*KeepOutputRecording)(const char* path) = nullptr;
    // The DirectSound freeze warning; true when the user switches to wave-out.
    bool (*ShowFreezeWarning)() = nullptr; // false
    // The global progress of preloading.
    void (*ProgressOpen)(const char* text, int32_t steps) = nullptr;
    void (*ProgressStep)() = nullptr;
    void (*ProgressClose)() = nullptr;
};

inline PlaybackHostServices& GetPlaybackHostServices() { return ServiceTable<PlaybackHostServices>(); }
