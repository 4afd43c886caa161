// Services of the arrangement model for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/Mmio.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <vector>

struct BeatMarkerValue;
struct MixCurvePoint;

struct ModelServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"ModelServices", 2, "arrangement model"};

    // Empty: No limit known: the whole delta is allowed.
    SERVICE(LimitObjectDelta, int32_t(PlayListEntry* object, int32_t delta),
            [](PlayListEntry*, int32_t delta) { return delta; });

    // Empty: The object's end is not moved.
    SERVICE(MoveObjectContent, void(PlayListEntry* object, int32_t delta));

    // The points of the object's curve of a type, in order, when its switch
    // is on and the object holds one; false: no such curve.
    // Empty: No model curves, so the object mixes without a curve.
    SERVICE(GetActiveCurve, bool(PlayListEntry* object, int32_t type, std::vector<MixCurvePoint>& points), false);

    // Empty: An unstretched object plays at its own speed.
    SERVICE(GetTimeFactor, float(PlayListEntry* object, uint32_t flags), 1.0f);

    // Markers of a project (wave files).
    // Empty: No marker is made, so the wave file's markers are dropped.
    SERVICE(NewMarker, MarkerListEntry*(ProjektInfo* project, int32_t position, const char* name), nullptr);

    // Empty: No beat markers are written to the wave file.
    SERVICE(GetDspMarkers, void(ProjektInfo* project, std::vector<BeatMarkerValue>& markers));

    // Empty: The wave file's beat markers are not kept.
    SERVICE(SetDspMarkers, void(ProjektInfo* project, const std::vector<BeatMarkerValue>& markers));

    // Empty: Linked objects keep their own state.
    SERVICE(SyncLinkedObjects, void(ProjektInfo* project, PlayListEntry* object));

    // Empty: Empty objects stay on their track.
    SERVICE(RemovePlayListEntry, void(SampleInfo* track, PlayListEntry* object));

    // Grows or shrinks a sample to `size` values; false on failure.
    // Empty: The sample cannot grow, so the recording reports the failure.
    SERVICE(SetSampleSize, bool(ProjektInfo* project, SampleInfo* sample, int64_t size), false);

    // Empty: No current object, so the object play range stays unchanged.
    SERVICE(FindCurrentObject, PlayListEntry*(ProjektInfo* project), nullptr);

    // Result of InitAudioEngine; 1 when empty
    // Empty: No templates to fill; the engine start still succeeds.
    SERVICE(InitVipTemplates, int(), 1);

    // Empty: The file header stays as it was; the pages were written.
    SERVICE(UpdateSampleFileHeader, MMRESULT(ProjektInfo* project, SampleInfo* sample), MMSYSERR_NOERROR);

    // No such marker
    // Empty: No play-cursor marker, so the range start is kept.
    SERVICE(GetPlayCursorMarker, int32_t(ProjektInfo* project), -1);

    // A position on the project's video frame raster, rounded as RoundToLong's mode.
    // Empty: No frame raster: the position stays.
    SERVICE(SnapToVideoFrame, int32_t(ProjektInfo* project, int32_t position, double mode),
            [](ProjektInfo*, int32_t position, double) { return position; });

    // The video objects that play at a position.
    // Empty: No model: no video object plays.
    SERVICE(CountVideoObjectsAt, int32_t(ProjektInfo* project, int32_t position), 0);

    // Empty: The cursor is not rewound.
    SERVICE(RewindPlayCursor, void(ProjektInfo*));

    // Empty: The movie keeps the state it was read with.
    SERVICE(SetupInitialMovieState, void(ProjektInfo* movie));

    // Where objects go on a track by default; after the track's last object.
    // Empty: After the track's last object, where nothing is in the way.
    SERVICE(GetDefaultInsertPosition, int32_t(ProjektInfo* movie, SampleInfo* track),
            [](ProjektInfo*, SampleInfo* track) {
                int32_t end = 0;
                for (PlayListEntry* o : ObjectsOf(track))
                    end = std::max(end, o->ple_EndZeit);
                return end;
            });

    // SetCursorEntry(project, 0, 1, 0, 0)
    // Empty: Position marker not re-placed.
    SERVICE(ReplacePositionMarker, void(ProjektInfo* project));

    // Empty: No measurement: the speed is stored as unknown.
    SERVICE(MeasureProcessorSpeed, int32_t(), 0);

    // Empty: The other projects keep their playback entries.
    SERVICE(ReleaseOtherProjectsObjectData, void(ProjektInfo* project));

    // The object whose audio-video offset the dialog shows; none.
    // Empty: No model query: no linked object, so the offset command is disabled.
    SERVICE(GetAudioVideoOffsetObject, PlayListEntry*(ProjektInfo* project), nullptr);

    // A beat marker at position with the status made from statusText
    // (ApplyBeatMarkerStatusText on the new entry's status), inserted sorted.
    // Empty: No marker list owner: no marker is made, so the TS-algo bit is left alone.
    SERVICE(AddBeatMarker, bool(ProjektInfo* project, DWORD position, const char* statusText), false);

    // A marker of type (7 bar, 8 quarter) with start and end at position.
    // Empty: No marker made: nothing counts as created.
    SERVICE(AddCursorMarker, bool(ProjektInfo* project, int type, DWORD position), false);

    // Clears bit 9 (0x200) of the project's pako_TsAlgoInfo.
    // Empty: The project's pako_TsAlgoInfo stays unchanged.
    SERVICE(ClearTsAlgoBit, void(ProjektInfo* project));

    // Empty: No model, so no arrangement holds the object.
    SERVICE(FindVIPOfObject, ProjektInfo*(PlayListEntry* object), nullptr);

    // Empty: No model, so no project is live.
    SERVICE(IsVIPInList, bool(ProjektInfo* project), false);

    // Empty: No model, so no project is live.
    SERVICE(IsWaveProjektInList, bool(ProjektInfo* project), false);

    // Empty: No project is shown in a view.
    SERVICE(HasProjektView, bool(ProjektInfo* project), false);

    // Empty: The user count stays unchanged.
    SERVICE(LockSample, void(SampleInfo* sample));

    // Empty: No undo copy is taken.
    SERVICE(CreateUndoProjekt, void(ProjektInfo* project));

    // Empty: No temporary playback is marked.
    SERVICE(EndTemporaryPlayback, void());

    // The first object of the project's current track; none.
    // Empty: No current track known: no object.
    SERVICE(GetFirstObjectOfCurrentTrack, PlayListEntry*(ProjektInfo* project), nullptr);

    // The model's reaction to a right double click on an object at the view
    // point, with the message's key flags.
    // Empty: A right double click on an object does nothing.
    SERVICE(OnObjectRightDoubleClick, void(ProjektInfo* project, int32_t x, int32_t y, uint32_t flags));

    // The project's arrangement mode word (0 to 2).
    // Empty: A linked arrangement mode, so the Intelli bit is honoured.
    SERVICE(GetArrangementModeSetting, int32_t(const ProjektInfo* project), 1);
};

inline ModelServices& GetModelServices() { return ServiceTable<ModelServices>(); }
