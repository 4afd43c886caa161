// The plug-in chains of an arrangement: one chain per object, track and
// master place, made when the first plug-in goes there, run by the mixer,
// started and stopped with playback, copied with objects, kept as the
// object's stored stream while it is saved or loaded, and closed with their
// place.
#pragma once

#include <cstdint>

// ple_Flags of an object that is muted or disabled for the chain.
constexpr uint32_t kObjectSilenced = 0x0B;

struct ProjektInfo;
struct PlayListEntry;
struct SampleInfo;
class FilterGraph;

// Fills the mixer's entries for running and releasing chains.
void InstallPluginChainServices();
void RemovePluginChainServices();

// Playback starts: objects loaded with a chain stream get their chain, and
// the chains forget their history.
void StartAM(ProjektInfo* project);
void StopAM(ProjektInfo* project);
void CloseProjectChains(ProjektInfo* project, bool tracksOnly);
int ReleaseDxPluginGraph(PlayListEntry* object);
// Gives `target` a copy of the source chain (none: closes the target's);
// 0 with flag 0x10, else 1.
int CopyChainToObject(ProjektInfo* project, FilterGraph* source, FilterGraph** target, int32_t kind, uint32_t flags);
// The object's chain made from the stream it was loaded with (1), or 0
// when it has none or the stream is not a chain.
int RestoreObjectChain(ProjektInfo* project, PlayListEntry* object);
// The object's live chain kept as its stored stream for the project writer.
void StoreObjectChainStream(PlayListEntry* object);
// The chain variables of a track and of the master of an arrangement.
FilterGraph** TrackChainSlot(SampleInfo* track);
FilterGraph** MasterChainSlot(ProjektInfo* project);
// The master's effect-slot chains 0 and 1 (q1dx and q2dx in the project files).
FilterGraph** EffectSlotChainSlot(ProjektInfo* project, int index);
