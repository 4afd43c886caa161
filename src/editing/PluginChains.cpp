/*
 * Ties plug-in chains to the places of an arrangement that hold them: tracks, objects, the master
 * and its two effect slots. The slot functions return the address of the field that stores a
 * chain, so that callers can create, replace or close the chain in place. The mixer and the
 * project reader and writer reach this code through the entries that InstallPluginChainServices
 * fills in. An object's chain has two forms, a live graph and a stored stream; loading or starting
 * playback turns the stream into a graph, and StoreObjectChainStream goes the other way.
 */
#include "editing/PluginChains.h"

#include "audio/FilterGraph.h"
#include "audio/MixHooks.h"
#include "audio/MixerChannel.h"
#include "audio/PluginHost.h"
#include "core/Logger.h"
#include "model/ObjectExtras.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "projectfiles/ObjectExtraChunks.h"
#include "projectfiles/PluginChainChunks.h"
#include "audio/EditingServices.h"

#include <cstring>
#include <vector>

namespace {

constexpr float kMixerFullScale = 32768.0f;
bool g_chainsStarted = false;

FilterGraph* Chain(void* variable) { return static_cast<FilterGraph*>(variable); }

// The track matters only for ChainPlace::Track and the project only for the other places. The
// result is null when the place has no mixer record, so callers test it before use.
FilterGraph** PlaceSlot(ProjektInfo* project, SampleInfo* track, ChainPlace place)
{
    switch (place) {
    case ChainPlace::Track: return TrackChainSlot(track);
    case ChainPlace::Master: return MasterChainSlot(project);
    case ChainPlace::EffectSlot1: return EffectSlotChainSlot(project, 0);
    case ChainPlace::EffectSlot2: return EffectSlotChainSlot(project, 1);
    }
    return nullptr;
}

std::vector<uint8_t> SavePlaceChain(ProjektInfo* project, SampleInfo* track, ChainPlace place)
{
    // An empty vector means that the place has no chain to save.
    FilterGraph** slot = PlaceSlot(project, track, place);
    return slot && *slot ? (*slot)->WriteStream() : std::vector<uint8_t>{};
}

// A chain read with the project plays: its place's plug-ins are switched on.
void LoadPlaceChain(ProjektInfo* project, SampleInfo* track, ChainPlace place, const uint8_t* data, size_t size,
                    const char* fileName)
{
    FilterGraph** slot = PlaceSlot(project, track, place);
    if (!slot)
        return;
    // The place's earlier chain is closed first, so the loaded one replaces it and is not added to
    // it.
    CloseGraf(slot);
    const int32_t kind = place == ChainPlace::Track    ? GRAF_KIND_TRACK
                         : place == ChainPlace::Master ? GRAF_KIND_MASTER
                                                       : GRAF_KIND_EFFECT_SLOT;
    if (!InitializeGraf(slot, project, GRAF_MODE_REALTIME, kind, false))
        return;
    (*slot)->ReadChainChunk(data, size, fileName, false);
    // A chain whose plug-ins are all missing here still keeps their records.
    if ((*slot)->PluginCount() == 0 && !(*slot)->HasUnreadRecords()) {
        CloseGraf(slot);
        return;
    }
    // A chain in an effect slot sets no flag here. The mixer records need no further test, because
    // PlaceSlot has already found the slot inside them.
    if (place == ChainPlace::Track)
        GetTrackMixState(track)->mixTrack->mt_Flags |= MIX_TRACK_PLUGINS_ON;
    else if (place == ChainPlace::Master)
        GetMixSettingsOf(project, 0)->flags |= MIX_MASTER_PLUGINS_ON;
}

// The object's live chain as the stream its nodx chunk holds (size, then data).
int32_t SaveObjectChain(PlayListEntry* object, void* buffer, int32_t size)
{
    // The object must have a live chain. The needed size is returned in every case and the data
    // copied only when it fits, so a caller can ask with a null buffer, allocate, and call again.
    const std::vector<uint8_t> stream = Chain(object->ple_DxChain)->WriteStream();
    if (buffer && size >= static_cast<int32_t>(stream.size()))
        std::memcpy(buffer, stream.data(), stream.size());
    return static_cast<int32_t>(stream.size());
}

// The object's chain built from a stored stream; false, and no chain, when
// none of the stream's plug-ins is installed, so the object keeps the stream
// and writes it back unchanged. A name reports the missing plug-ins.
bool BuildObjectChain(ProjektInfo* project, PlayListEntry* object, const void* data, int32_t size, const char* name)
{
    // This test comes before the close, so an empty stream leaves a chain that the object already
    // has untouched.
    if (size <= 0)
        return false;
    FilterGraph** slot = reinterpret_cast<FilterGraph**>(&object->ple_DxChain);
    CloseGraf(slot);
    if (!InitializeGraf(slot, project, GRAF_MODE_REALTIME, GRAF_KIND_OBJECT, false))
        return false;
    (*slot)->ReadChainChunk(static_cast<const uint8_t*>(data), static_cast<size_t>(size), name, true);
    if ((*slot)->PluginCount() > 0)
        return true;
    // A chain without plug-ins is not kept. An empty ple_DxChain is what lets StartAM try the
    // stored stream again.
    CloseGraf(slot);
    return false;
}

// Visits a track's chain with a null object, then the chains of that track's objects together with
// their object. The master's chain is not visited; StartAM handles it separately.
template <class Visit>
void ForEachChain(ProjektInfo* project, bool objects, Visit visit)
{
    for (SampleInfo* t : TracksOf(project)) {
        if (FilterGraph** slot = TrackChainSlot(t); slot && *slot)
            visit(*slot, nullptr);
        if (objects)
            for (PlayListEntry* o : ObjectsOf(t))
                if (o->ple_DxChain)
                    visit(Chain(o->ple_DxChain), o);
    }
}

} // namespace

FilterGraph** TrackChainSlot(SampleInfo* track)
{
    // The result is the address of the track's field, not the chain. A track without a mixer
    // record gives null, while a track with an empty slot gives a valid address that holds null.
    TrackMixState* state = track ? GetTrackMixState(track) : nullptr;
    return state && state->mixTrack ? reinterpret_cast<FilterGraph**>(&state->mixTrack->mt_Chain) : nullptr;
}

FilterGraph** MasterChainSlot(ProjektInfo* project)
{
    MixSettings* settings = project ? GetMixSettingsOf(project, 0) : nullptr;
    return settings ? reinterpret_cast<FilterGraph**>(&settings->masterChain) : nullptr;
}

FilterGraph** EffectSlotChainSlot(ProjektInfo* project, int index)
{
    // Indexes other than 0 and 1 give null, which keeps the access to busChain in range.
    MixSettings* settings = project && (index == 0 || index == 1) ? GetMixSettingsOf(project, 0) : nullptr;
    return settings ? reinterpret_cast<FilterGraph**>(&settings->busChain[index]) : nullptr;
}

// Fills the shared table through which the mixer runs and releases chains and the project files
// save and load them. RemovePluginChainServices clears the same entries, so an entry added here
// needs its counterpart there.
void InstallPluginChainServices()
{
    EditingServices& mix = GetEditingServices();
    mix.ProcessDxChain = [](void* chain, float* buffer, int32_t frames) {
        // The mixer holds the chain as an untyped pointer, so the host is asked whether it is
        // still an open chain before it is run.
        if (chain && GetDxPluginHost().IsOpenChain(Chain(chain)))
            Chain(chain)->ProcessStereoFloat(buffer, frames, kMixerFullScale);
    };
    mix.ReleaseDxChain = [](void** chain) { CloseGraf(reinterpret_cast<FilterGraph**>(chain)); };
    mix.StartAM = &StartAM;
    mix.StopAM = &StopAM;
    GetEditingServices().SaveChain = &SavePlaceChain;
    GetEditingServices().LoadChain = &LoadPlaceChain;
    GetEditingServices().SaveDxChain = &SaveObjectChain;
    // A chain read with the project is built at once, in the object's arrangement.
    GetEditingServices().LoadDxChain = [](PlayListEntry* object, const void* data, int32_t size, const char* name) {
        return BuildObjectChain(FindVIPOfObject(object), object, data, size, name);
    };
}

void RemovePluginChainServices()
{
    EditingServices& mix = GetEditingServices();
    mix.ProcessDxChain = nullptr;
    mix.ReleaseDxChain = nullptr;
    mix.StartAM = nullptr;
    mix.StopAM = nullptr;
    GetEditingServices().SaveChain = nullptr;
    GetEditingServices().LoadChain = nullptr;
    GetEditingServices().SaveDxChain = nullptr;
    GetEditingServices().LoadDxChain = nullptr;
}

void StartAM(ProjektInfo* project)
{
    // Only arrangements have chains to start; other kinds of project are ignored.
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        return;
    // Tells whether object chains are reset at playback start at all; track chains and the
    // master's are reset regardless.
    const bool immediately = GetDxPluginHost().ImmObjectStart();
    // Objects loaded with a chain stream get their chain before the first buffer.
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t))
            if (!o->ple_DxChain && o->ple_DxChainStream)
                RestoreObjectChain(project, o);
    // Runs after the restore above, so chains that were just built are covered too. An object is
    // skipped when any bit of kObjectSilenced is set: flags of 0x08 give 0x08 & 0x0B = 0x08, and
    // its chain keeps its history.
    ForEachChain(project, true, [&](FilterGraph* chain, PlayListEntry* object) {
        if (!object || (!(object->ple_Flags & kObjectSilenced) && immediately))
            chain->ResetPlugins();
    });
    if (FilterGraph** master = MasterChainSlot(project); master && *master)
        (*master)->ResetPlugins();
    g_chainsStarted = true;
}

void StopAM(ProjektInfo* project)
{
    TracePrintf("StopAM\n");
    // A stop without a start before it does nothing beyond the trace line.
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP || !g_chainsStarted)
        return;
    // Plug-ins here run only while buffers are handed to them: nothing to stop.
    g_chainsStarted = false;
}

// With tracksOnly the objects keep their chains, but the chains of the master and of both effect
// slots are closed all the same.
void CloseProjectChains(ProjektInfo* project, bool tracksOnly)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        return;
    for (SampleInfo* t : TracksOf(project)) {
        CloseGraf(TrackChainSlot(t));
        if (!tracksOnly)
            for (PlayListEntry* o : ObjectsOf(t))
                ReleaseDxPluginGraph(o);
    }
    CloseGraf(MasterChainSlot(project));
    CloseGraf(EffectSlotChainSlot(project, 0));
    CloseGraf(EffectSlotChainSlot(project, 1));
}

int ReleaseDxPluginGraph(PlayListEntry* object)
{
    if (object)
        CloseGraf(reinterpret_cast<FilterGraph**>(&object->ple_DxChain));
    return 1;
}

// Copies by writing the source to a stream and reading it into a new graph, so the two chains
// share no plug-in instances. Flag 0x10 leaves the target as it is.
int CopyChainToObject(ProjektInfo* project, FilterGraph* source, FilterGraph** target, int32_t kind, uint32_t flags)
{
    if (flags & 0x10)
        return 0;
    if (!project || !target)
        return 1;
    // The stream is taken before the target is closed, so the copy also works when source and
    // target are the same chain. A source without plug-ins gives an empty stream, and the target
    // then ends up closed.
    const std::vector<uint8_t> stream = source && source->PluginCount() > 0 ? source->WriteStream()
                                                                            : std::vector<uint8_t>{};
    CloseGraf(target);
    if (!stream.empty() && InitializeGraf(target, project, GRAF_MODE_REALTIME, kind, false))
        (*target)->ReadStream(stream.data(), stream.size(), GRAF_MODE_REALTIME);
    return 1;
}

// The stored stream is freed only after the chain was built from it. When building fails the
// object keeps the stream, so the settings of plug-ins that are not installed are not lost and the
// next start tries again.
int RestoreObjectChain(ProjektInfo* project, PlayListEntry* object)
{
    if (!object || !object->ple_DxChainStream ||
        !BuildObjectChain(project, object, object->ple_DxChainStream, object->ple_DxChainStreamSize, nullptr))
        return 0;
    FreeObjectDxChainStream(object);
    return 1;
}

void StoreObjectChainStream(PlayListEntry* object)
{
    // Without a live chain an already stored stream stays as it is, which preserves a chain that
    // could not be built.
    if (!object || !object->ple_DxChain)
        return;
    const std::vector<uint8_t> stream = Chain(object->ple_DxChain)->WriteStream();
    SetObjectDxChainStream(object, stream.data(), static_cast<int32_t>(stream.size()));
}
