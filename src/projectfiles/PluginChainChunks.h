// The plug-in chains of a track (tdrx in its trck list) and of the master
// (mdrx for the main chain, q1dx and q2dx for the two effect-slot chains,
// beside the master's equaliser chunks). The chain's stream is the plug-in
// host's; these chunks carry it unchanged.
#pragma once

#include "platform/mmio/RiffChunks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ProjektInfo;
struct SampleInfo;
struct ProjectReadState;

// The places of chains (mdrx, q1dx and q2dx are in ProjectFileRecords.h).
enum class ChainPlace { Track, Master, EffectSlot1, EffectSlot2 };

// The plug-in host's side. Empty entries: no chain is written, and the
// chunks read are skipped.
struct PluginChainServices {
    // The stream of the chain at the place (`track` for ChainPlace::Track);
    // empty when the place has no chain.
    std::vector<uint8_t> (*SaveChain)(ProjektInfo* project, SampleInfo* track, ChainPlace place) = nullptr;
    // Builds the place's chain from a stream read from `fileName`.
    void (*LoadChain)(ProjektInfo* project, SampleInfo* track, ChainPlace place, const uint8_t* data, size_t size,
                      const char* fileName) = nullptr;
};
PluginChainServices& GetPluginChainServices();

// 0 or the failing mmio code; nothing is written for a place without a chain.
[[nodiscard]] MMRESULT SaveTrackChainChunk(HMMIO file, ProjektInfo* project, SampleInfo* track);
[[nodiscard]] MMRESULT SaveMasterChainChunks(HMMIO file, ProjektInfo* project);
// tdrx of a track; NotMine for any other chunk.
[[nodiscard]] ChunkRead LoadTrackChainChunk(HMMIO file, const MMCKINFO& chunk, ProjektInfo* project, SampleInfo* track,
                                            ProjectReadState& state);
// mdrx, q1dx or q2dx of the master; NotMine for any other chunk.
[[nodiscard]] ChunkRead LoadMasterChainChunk(HMMIO file, const MMCKINFO& chunk, ProjektInfo* project,
                                             ProjectReadState& state);
