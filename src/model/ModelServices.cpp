/*
 * Fills the GetModelServices() table with the model's functions, so that other code reaches
 * curves, markers, samples and objects through the table. InstallModelServices sets the entries,
 * some as plain function addresses and some as small lambdas that adapt arguments or results, and
 * RemoveModelServices sets them back to null. The Hook functions work apart from that table: they
 * ask the main frame, document and TV capture services at each call and store nothing. The DSP
 * marker helpers turn a project's linked list into a vector and back.
 */
#include "model/ModelServices.h"

#include "audio/MixHooks.h"
#include "audio/SampleBase.h"
#include "listeners/ProgramNotify.h"
#include "model/Curves.h"
#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/ProjectAccessors.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/SmallRecords.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "model/DocumentServices.h"
#include "core/List.h"
#include "core/MainFrameServices.h"
#include "listeners/ModelServices.h"
#include "listeners/ViewServices.h"
#include "audio/TvCaptureServices.h"

ProjektInfo* HookCurrentProject() { return GetMainFrameServices().GetCurrentProject(); }

double HookProjectFrameRate()
{
    // A provider's answer is returned as it comes, even 0; the project and the country are asked
    // only when no provider is set.
    if (const auto& rate = GetDocumentServices().GetProjectFrameRate)
        return rate();
    // A project rate of 0 or less counts as unset and falls through to the country's rate, where
    // 30000 / 1001 is about 29.97.
    if (ProjektInfo* p = HookCurrentProject(); p && p->pi_FrameRate > 0)
        return p->pi_FrameRate;
    return GetTvCaptureServices().IsNTSCCountry() ? 30000.0 / 1001.0 : 25.0;
}

int32_t HookProjectSampleRate()
{
    if (const auto& rate = GetDocumentServices().GetProjectSampleRate)
        return rate();
    // A project with pi_Periods of 44100 gives 44100; with 0, or without a project, the fixed
    // 48000 stands.
    if (ProjektInfo* p = HookCurrentProject(); p && p->pi_Periods > 0)
        return p->pi_Periods;
    return 48000;
}

namespace {

// A project's DSP markers as the wave files keep them, in list order.
void GetDspMarkerValues(ProjektInfo* project, std::vector<BeatMarkerValue>& out)
{
    // Emptied first, so the result holds this project's markers alone; project must not be null.
    out.clear();
    for (auto* m = FirstEntry<DspMarkerEntry>(&project->pi_DspMarkerList); m; m = NextEntry(m))
        out.push_back({m->dm_Status, m->dm_Position});
}

void SetDspMarkerValues(ProjektInfo* project, const std::vector<BeatMarkerValue>& markers)
{
    // The old list goes before the new one is built, so the markers replace it, and an empty
    // vector leaves the project with none. If a marker can't be created the loop ends and the list
    // keeps those added so far.
    FreeDspMarkerList(&project->pi_DspMarkerList, &project->pi_DspMarkerCount);
    for (const BeatMarkerValue& value : markers) {
        DspMarkerEntry* m = CreateDspMarkerEntry(__FILE__, __LINE__);
        if (!m)
            return;
        m->dm_Status = value.status;
        m->dm_Position = value.position;
        // Adding at the tail keeps the vector's order, the order in which GetDspMarkerValues reads
        // the list.
        AddTailNode(&project->pi_DspMarkerList, m, &project->pi_DspMarkerCount, 0);
    }
}

} // namespace

void InstallModelServices()
{
    ModelServices& model = GetModelServices();
    model.FindVIPOfObject = &FindVIPOfObject;
    model.IsVIPInList = &IsVIPInList;
    model.IsWaveProjektInList = &IsWaveProjektInList;
    model.HasProjektView = &HasProjektView;
    model.LockSample = &LockSample;
    model.CreateUndoProjekt = [](ProjektInfo* p) { CreateUndoProjekt(p); };
    model.UpdateSampleFileHeader = &UpdateSampleFileHeader;

    model.GetActiveCurve = &GetActiveCurvePoints;
    model.GetTimeFactor = [](PlayListEntry* object, uint32_t flag) { return GetPlayListEntryTimeFactor(object, flag); };
    model.SetSampleSize = &SetSampleSize;
    // The markers that wave and sample files carry.
    model.NewMarker = [](ProjektInfo* project, int32_t position, const char* name) {
        MarkerPlacement placement;
        placement.mp_Position = position;
        placement.mp_Name = name;
        return NewCursorEntry(project, 0, &placement, nullptr);
    };
    model.GetDspMarkers = &GetDspMarkerValues;
    model.SetDspMarkers = &SetDspMarkerValues;
    model.AddCursorMarker = [](ProjektInfo* project, int type, DWORD position) {
        MarkerPlacement placement;
        // Both positions get the same value. A DWORD above 0x7FFFFFFF would turn negative in the
        // cast.
        placement.mp_Position = placement.mp_Position2 = static_cast<int32_t>(position);
        return NewCursorEntry(project, type, &placement, nullptr) != nullptr;
    };
    model.ClearTsAlgoBit = [](ProjektInfo* project) {
        // Clears bit 0x200 and keeps the others, so 0x201 becomes 0x001; a null project is
        // ignored.
        if (project)
            project->pi_Pako.pako_TsAlgoInfo &= ~0x200;
    };
    model.GetPlayCursorMarker = &GetStartMarkerPosition;
    model.RewindPlayCursor = &LocatePlayCursorToStart;
    model.SnapToVideoFrame = &SnapToVideoFrame;
    model.CountVideoObjectsAt = &CountVideoObjectsAt;
    model.ReplacePositionMarker = [](ProjektInfo* p) { SetCursorEntry(p, nullptr, MARKER_START, 0, 0); };

    // The delta an object's end edge allows: its material, then its fades.
    model.LimitObjectDelta = [](PlayListEntry* object, int32_t delta) {
        // The clamp works on the lambda's own delta through the pointer, so the caller sees the
        // limit only in the returned value.
        ClampEndEdgeDelta(object, &delta);
        return delta;
    };
    // The object's end moves by delta (its samples kept consistent); a reversed
    // object's start follows, so it is linked into its place again.
    model.MoveObjectContent = [](PlayListEntry* object, int32_t delta) {
        SampleInfo* track = nullptr;
        // Finds both the arrangement, which ShiftObjectEnd needs, and the track whose list is
        // sorted again below.
        ProjektInfo* arrangement = FindVIPAndTrackOfObject(object, &track);
        ShiftObjectEnd(object, delta, arrangement);
        // Without a track there is no list to sort into, and a delta of 0 moves nothing, so the
        // links stay as they are.
        if (!track || delta == 0)
            return;
        // Held to the end of the lambda, so it covers the unlinking and the insertion as one step.
        CListAccess lock;
        RemoveNode(object, &track->si_PlayListEntryCount, -2);
        // The object still points at its former neighbours; the links are cleared before it is
        // inserted at its new place.
        object->succ = object->pred = nullptr;
        InsertObjectSorted(object, track, true);
    };
    model.RemovePlayListEntry = &RemovePlayListEntry;
    model.FindCurrentObject = [](ProjektInfo* p) { return FindCurrentObject(p, nullptr); };
    model.GetDefaultInsertPosition = [](ProjektInfo*, SampleInfo* track) { return GetTrackEndBeforePreview(track); };
    model.GetAudioVideoOffsetObject = &FindOffsetObject;
    // The current track belongs to the views.
    model.GetFirstObjectOfCurrentTrack = [](ProjektInfo* project) {
        // The view services are asked at each call, so the answer follows a change of the current
        // track.
        return GetFirstTrackObject(GetViewServices().GetCurrentTrack(project));
    };
}

// Must name each entry that InstallModelServices sets: one added there and forgotten here would
// still be callable afterwards.
void RemoveModelServices()
{
    ModelServices& listeners = GetModelServices();
    listeners.FindVIPOfObject = nullptr;
    listeners.IsVIPInList = nullptr;
    listeners.IsWaveProjektInList = nullptr;
    listeners.HasProjektView = nullptr;
    listeners.LockSample = nullptr;
    listeners.CreateUndoProjekt = nullptr;
    GetModelServices().UpdateSampleFileHeader = nullptr;
    GetModelServices().GetActiveCurve = nullptr;
    GetModelServices().GetTimeFactor = nullptr;
    GetModelServices().NewMarker = nullptr;
    GetModelServices().GetDspMarkers = nullptr;
    GetModelServices().SetDspMarkers = nullptr;
    // Cleared here as well, although InstallModelServices does not set it.
    GetModelServices().SyncLinkedObjects = nullptr;
    GetModelServices().RemovePlayListEntry = nullptr;
    GetModelServices().SetSampleSize = nullptr;
    GetModelServices().AddCursorMarker = nullptr;
    GetModelServices().ClearTsAlgoBit = nullptr;
    GetModelServices().GetPlayCursorMarker = nullptr;
    GetModelServices().RewindPlayCursor = nullptr;
    GetModelServices().SnapToVideoFrame = nullptr;
    GetModelServices().CountVideoObjectsAt = nullptr;
    GetModelServices().ReplacePositionMarker = nullptr;
    GetModelServices().LimitObjectDelta = nullptr;
    GetModelServices().MoveObjectContent = nullptr;
    GetModelServices().FindCurrentObject = nullptr;
    GetModelServices().GetDefaultInsertPosition = nullptr;
    GetModelServices().GetAudioVideoOffsetObject = nullptr;
    GetModelServices().GetFirstObjectOfCurrentTrack = nullptr;
}
