// Services of the music tools (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/MediaLoad.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>
#include <vector>

struct MidiProjectRead;

struct MusicServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"MusicServices", 24, "music tools"};

    // The music tools' preview of the current range
    // Empty: No smart preview runs.
    SERVICE(EndSmartPreview, void());

    // The samples a media file takes in the project (null: the current one),
    // after its rate and tempo are matched.
    // Empty: No file information: the length is unknown (-1).
    SERVICE(GetFileLengthInProject, int32_t(ProjektInfo* project, const char* path), -1);

    // Empty: No MIDI engine: the tempo stays unchanged.
    SERVICE(SetMidiObjectTempo, bool(PlayListEntry* object, double tempo), false);

    // A block command on a MIDI object: 33153 transposes it by the value in
    // semitones, 33155 adapts it to the arrangement's tempo.
    // Empty: No MIDI engine: the object stays as it is.
    SERVICE(ProcessMidiObject, void(ProjektInfo* arrangement, PlayListEntry* object, int32_t command, double value));

    // Empty: No MIDI engine: no notes sound on the track.
    SERVICE(ResetTrackMidiState, void(SampleInfo* track, int32_t value));

    // Empty: No MIDI projects to age.
    SERVICE(AgeMidiProjects, void(ProjektInfo* arrangement));

    // Empty: No sound pool, so no file counts as one of its loops.
    SERVICE(IsSoundPoolLoop, bool(const char* path), false);

    // Empty: No smart preview, so no preview project.
    SERVICE(GetSmartPreviewProject, ProjektInfo*(), nullptr);

    // An object the smart preview laid into a movie was dragged: the preview
    // takes the object's new place.
    // Empty: No smart preview to follow the object.
    SERVICE(RefreshSmartPreviewObject, void(PlayListEntry* object));

    // The smart preview of the transport: 0 when it plays no project, 1
    // loaded and paused, 2 playing.
    // Empty: No smart preview plays.
    SERVICE(GetSmartPreviewRunState, int(), 0);

    // Loads a file into the smart preview (played when asked); false when it
    // cannot, so that the plain file preview takes the file.
    // Empty: No smart preview: the plain file preview plays the file.
    SERVICE(RunSmartPreview, bool(const char* path, bool play), false);

    // A key the explorer's file list got while the movie plays with a
    // preview in it: Backspace ends the preview, the range keys set the
    // movie's range; whether the key was taken.
    // Empty: No smart preview: the list handles the key itself.
    SERVICE(HandleSmartPreviewKey, bool(unsigned key, ProjektInfo* project), false);

    // The explorer's loop collections: whether one claims a file (with the
    // loop's position, -1 when unknown), and the path of the variant it
    // picks for a position.
    // Empty: No loop collection claims the file.
    SERVICE(ClaimLoopCollectionFile, bool(const char* path, int32_t* position), false);

    // Empty: No variant, the file itself is inserted.
    SERVICE(PickLoopVariant, bool(const char* path, int32_t position, std::string* variant), false);

    // An object inserted from a file gets the harmony mark when its file is
    // a loop of a harmony substyle of the active loop collection.
    // Empty: No loop collection, the object keeps the marks it has.
    SERVICE(MarkHarmonyObject, void(PlayListEntry* object));

    // The smart preview: whether it is switched on, and the object it makes
    // of a file (null: the file is inserted as usual).
    // Empty: No smart preview.
    SERVICE(IsSmartPreviewOn, bool(), false);

    // Empty: No preview object, the file is inserted as usual.
    SERVICE(PreviewFileAsObject, PlayListEntry*(const char* path), nullptr);

    // Numbered loop series: the sound pool's folders (kind 5) and those it
    // excludes, the program's current hard-disk folder, the files of the
    // explorer's current folder, and the series record of an object.
    // Empty: No sound pool, so no folder is one of its folders.
    SERVICE(IsSoundPoolFolder, bool(const char* folder), false);

    // Empty: No sound pool, so nothing is excluded.
    SERVICE(IsExcludedSoundPoolFolder, bool(const char* folder), false);

    // Empty: No sound pool, the series is not recorded.
    SERVICE(RecordLoopSeriesObject, void(PlayListEntry* object));

    // Empty: No MIDI engine runs, so MIDI neither syncs nor plays.
    SERVICE(MidiActive, bool(), false);

    // Empty: No MIDI position to move.
    SERVICE(MidiLocate, void(int32_t leavingPosition));

    // Renders one MIDI object of a track for the block; returns the running value.
    // Empty: No MIDI engine takes the object, so the running value is unchanged.
    SERVICE(ScheduleMidiObject,
            int32_t(SampleInfo* track, PlayListEntry* object, int32_t position, int32_t frames, int32_t running),
            [](SampleInfo*, PlayListEntry*, int32_t, int32_t, int32_t running) { return running; });

    // Empty: No MIDI clock to advance.
    SERVICE(MidiSyncEnd, void(int32_t running));

    // MIDI playback beside the audio: prepare (with whether there is no device), start, stop.
    // Empty: No MIDI tracks to prepare.
    SERVICE(MidiPrepare, void(bool noDevice));

    // Empty: No MIDI clock to start.
    SERVICE(StartMidiClock, void());

    // Empty: No MIDI playback to stop.
    SERVICE(MidiStop, void());

    // A file's preview: one MIDI project played from its start on the configured device.
    // Empty: No MIDI engine: nothing plays.
    SERVICE(PlayMidiPreview, bool(ProjektInfo* midi), false);

    // Empty: No MIDI engine: no preview plays.
    SERVICE(MidiPreviewRunning, bool(), false);

    // Empty: No MIDI engine, the file is not loaded.
    SERVICE(LoadMidiProjekt, ProjektInfo*(const char* path, ProjektInfo* parent), nullptr);

    // Empty: Not loaded.
    SERVICE(LoadObjectFileProjekt, ProjektInfo*(const char* path, ProjektInfo* parent, int option), nullptr);

    // A preview project file (".PRV") read with its own folder as the
    // project folder; the load flags are the project reader's.
    // Empty: No smart preview, the preview project is not loaded.
    SERVICE(LoadPreviewProjectFile, ProjektInfo*(const char* path, ProjektInfo* parent, uint32_t loadFlags), nullptr);

    // Empty: No MIDI engine: the MIDI projects are skipped.
    SERVICE(ReadMidiProjects, MediaLoad(ProjektInfo* movie, std::vector<MidiProjectRead>& projects), MediaLoad::Loaded);

    // Music tools: a MIDI project written as a Standard MIDI File (false).
    // Empty: No MIDI engine, the file is not written.
    SERVICE(ExportMidi, bool(const char* path, ProjektInfo* project, double bpm, int option), false);

    // Empty: No MIDI engine is started.
    SERVICE(InitMidi, void());

    // Empty: No smart-preview range object is made.
    SERVICE(CreateSmartPreviewRange, void());

    // Ctrl with a keypad digit makes the movie's range that many bars.
    // Empty: No range keys: the key goes on to the view.
    SERVICE(HandleSmartPreviewRangeKey, bool(unsigned key, ProjektInfo* project), false);

    // Range moves that waited for the play position are made once it passed.
    // Empty: No range keys: nothing waits.
    SERVICE(UpdateSmartPreviewRange, void(int32_t playPosition));

    // Empty: No smart-preview objects to delete.
    SERVICE(DeleteSmartPreview, void());

    // Empty: The music tool does not open.
    SERVICE(OpenBarcadonDialog, void(ProjektInfo* project));

    // Empty: No MIDI copy is made, so the object keeps its shared MIDI project.
    SERVICE(DuplicateMidiProject,
            ProjektInfo*(ProjektInfo* source, ProjektInfo* target, int32_t from, int32_t to, int32_t copyFlag),
            nullptr);

    // Empty: The MIDI projects stay shared.
    SERVICE(CopyMidiProjectsForRange, void(ProjektInfo* project, ProjektInfo* other));

    // Empty: No smart-preview project to sync.
    SERVICE(SyncSmartPreviewProject, void(ProjektInfo* project));

    // Empty: No song wizard window.
    SERVICE(SongWizardShowPlaying, void());

    // Empty: No song wizard window.
    SERVICE(SongWizardShowStopped, void());

    // Empty: No smart preview to switch.
    SERVICE(SetSmartPreviewActive, void(int32_t active));

    // Passes every new play position to the running music tool.
    // Empty: No music tool runs, so none follows the play position.
    SERVICE(NotifyMusicToolPlayPosition, void(ProjektInfo* project, int32_t position));

    // The fill colour of an EMOTION marker: the colours in turn by its order
    // among the EMOTION markers.
    // Empty: No emotion colours: the marker keeps its skin colour.
    SERVICE(GetEmotionMarkerColour, bool(const MarkerListEntry* marker, ProjektInfo* project, COLORREF* colour), false);
    // The display name of the emotion an EMOTION marker's name numbers.
    // Empty: No emotion names: the marker shows its own name.
    SERVICE(GetEmotionMarkerLabel, bool(const char* name, int32_t nameLength, char* label, int32_t labelSize), false);
    // The position lies between the first and the last EMOTION marker while emotions are edited.
    // Empty: No emotion editing: no position lies inside an emotion range.
    SERVICE(IsInsideEmotionRange, bool(ProjektInfo* project, int32_t position), false);
};

inline MusicServices& GetMusicServices() { return ServiceTable<MusicServices>(); }
