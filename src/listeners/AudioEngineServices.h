// Services of the audio engine for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "model/records/ModelRecords.h"

#include <cstdint>

class FilterGraph;
struct MSG;
struct PakoChunkRecord;
struct PlayUnit;

struct AudioEngineServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"AudioEngineServices", 4, "audio engine"};

    // Empty: No engine, so nothing plays.
    SERVICE(IsPlaying, bool(), false);

    // Empty: No engine: nothing is being played.
    SERVICE(GetPlayingProject, ProjektInfo*(), nullptr);

    // Starts the project playing, or stops it when it plays.
    // Empty: No engine: the Space key of the owner-drawn controls does nothing.
    SERVICE(TogglePlayback, void(ProjektInfo* project, int ignored));

    // Empty: Nothing plays, nothing to stop.
    SERVICE(StopPlaying, void());

    // Empty: Nothing plays, nothing to stop.
    SERVICE(RequestStopIfPlaying, void(ProjektInfo* project, int32_t position, bool withPosition));

    // Stops playback for a move of the play cursor, which stays where it is.
    // Empty: No engine: playback is not stopped or located.
    SERVICE(LocatePlayback, void(ProjektInfo* project, int32_t position));

    // Empty: No engine: the arrangement gets no audio buffers or mix state.
    SERVICE(InitProjectAudio, void(ProjektInfo* arrangement));

    // Empty: No engine: the track keeps its zeroed audio settings.
    SERVICE(ResetProjectAudioSettings, void(ProjektInfo* project, SampleInfo* track));

    // Empty: No engine made mixing buffers, none to free.
    SERVICE(FreeProjectAudioBuffers, void(SampleInfo* track));

    // Empty: No engine: the material has no known tempo.
    SERVICE(GetSampleTempo, double(ProjektInfo* waveProject), -1.0);

    // Empty: No plug-in editor, no property window.
    SERVICE(OpenProperties, void(FilterGraph* chain, int32_t position));

    // One entry of the play-position history (output time, project position).
    // Empty: No play-position history is kept.
    SERVICE(AddPlayPositionEntry, void(int64_t outputTime, int32_t position));

    // Only units that record positions, for an arrangement or while a
    // recording window, the BPM finder or a tempo dialog is open: false.
    // Empty: Nobody reads a position history, so none is recorded.
    SERVICE(PositionHistoryWanted, bool(ProjektInfo* project), false);

    // Empty: The play-once stop is not requested.
    SERVICE(RequestPlayStop, void());

    // Empty: No play unit is closed.
    SERVICE(CloseAllPlayUnits, void());

    // Empty: The unit is not prepared, so the export rendering fails cleanly.
    SERVICE(PrepareUnitForProject, bool(PlayUnit* unit, ProjektInfo* project, int mode), false);

    // Empty: No engine: nothing plays, so there is no playing project to switch.
    SERVICE(SetPlayingProject, void(ProjektInfo* project));

    // True while a recording runs and the track shows its input (armed).
    // Empty: No recording runs, so every track's meters are cleared.
    SERVICE(TrackShowsInput, bool(SampleInfo* track), false);

    // Empty: No input ring is advanced.
    SERVICE(AdvanceTrackInputRing, void(SampleInfo* track));

    // The recording devices of the system; unset, the platform's wave-in count.
    // Empty: No recording layer counts devices: none.
    SERVICE(CountWaveInDevices, uint32_t(), 0u);

    // The recording of the play output: a non-zero start result ends the start.
    // Empty: No output recording, so playback starts normally.
    SERVICE(StartOutputRecording, int(ProjektInfo* project), 0);

    // Empty: No output recording runs.
    SERVICE(IsOutputRecording, bool(), false);

    // Empty: The buffer is not recorded.
    SERVICE(WriteOutputRecording, void(PlayUnit* unit, const void* data, int32_t bytes));

    // Empty: No output recording to finish.
    SERVICE(FinishOutputRecording, void());

    // The closed recording of the play output of `project`: the user keeps,
    // moves, loads or deletes it. Without an entry the file stays.
    // Empty: The recorded file stays where it is.
    SERVICE(KeepOutputRecording, void(const char* path, ProjektInfo* project));

    // The DirectSound freeze warning; true when the user switches to wave-out.
    // Empty: The user is not asked, so the output stays on DirectSound.
    SERVICE(ShowFreezeWarning, bool(), false);

    // Empty: No recording dialog to take the key, so it goes on to the accelerators.
    SERVICE(HandleRecordDialogKeys, bool(MSG* message), false);

    // Empty: Without the recorder unit nothing records.
    SERVICE(IsAudioRecordingRunning, bool(), false);

    // The wave-in device to record from when `device` reports no formats.
    // Empty: Without the audio engine's check the stored record device is kept.
    SERVICE(ValidateRecordDevice, int32_t(int32_t device), [](int32_t device) { return device; });

    // Empty: No record window to close.
    SERVICE(CloseRecordWindowFor, void(ProjektInfo* project));

    // Empty: Playback keeps its project.
    SERVICE(DetachPlayingProject, void(ProjektInfo*));

    // The copy-decision dialog; it sends the chosen command to the main window.
    // Empty: No copy-decision dialog, so no command is sent.
    SERVICE(AskCopyDecision, void());

    // The two channels of [start, end) written as "<name>_Left.WAV" and
    // "<name>_Right.WAV"; the last argument is the project's memory flag.
    // Empty: No mono files are written.
    SERVICE(SplitStereoToMono, void(ProjektInfo* project, int32_t start, int32_t end, bool inMemory));

    // Empty: No audio engine answer: the session counts as 16-bit wave-out playback.
    SERVICE(UsesDirectSoundOutput, bool(), false);

    // Replaces the project's music-arrangement block with the record.
    // Empty: The project's music-arrangement block is not replaced.
    SERVICE(ApplyPakoInfo, void(ProjektInfo* project, const PakoChunkRecord* record));

    // Empty: No engine record, so no registry and no listener hears anything.
    SERVICE(GetRegistry, CGeneralProgramListenerAccu*(), nullptr);

    // Empty: No recording window holds the object.
    SERVICE(ForgetRecordingObject, void(PlayListEntry* object));

    // Empty: Nothing is repainted.
    SERVICE(RefreshPlayCursorAndMixer, void(ProjektInfo* project, int32_t a, int32_t b));

    // A visible recording window notes that playback stopped.
    // Empty: No recording window to tell.
    SERVICE(MarkRangeEndStop, void());

    // Empty: The engine's own stop sequence is not running.
    SERVICE(IsStoppingPlayback, bool(), false);

    // Empty: Flag clear: threaded drawing with 3D transitions is checked.
    SERVICE(GetThreeDFlag, bool(), false);

    // Empty: The SampleBase 3D flag stays as it is.
    SERVICE(SetThreeDFlag, void(bool on));
};

inline AudioEngineServices& GetAudioEngineServices() { return ServiceTable<AudioEngineServices>(); }
