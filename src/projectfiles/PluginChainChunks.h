// The plug-in chains of a track (tdrx in its trck list) and of the master
// (mdrx for the main chain, q1dx and q2dx for the two effect-slot chains,
// beside the master's equaliser chunks). The chain's stream is the plug-in
// host's; these chunks carry it unchanged.
#pragma once

#include "platform/mmio/RiffChunks.h"
#include "audio/EditingServices.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ProjektInfo;
struct SampleInfo;
struct ProjectReadState;

// 0 or the failing mmio code; nothing is written for a place without a chain.
[[nodiscard]] MMRESULT SaveTrackChainChunk(HMMIO file, ProjektInfo* project, SampleInfo* track);
[[nodiscard]] MMRESULT SaveMasterChainChunks(HMMIO file, ProjektInfo* project);
// tdrx of a track; NotMine for any other chunk.
[[nodiscard]] ChunkRead LoadTrackChainChunk(HMMIO file, const MMCKINFO& chunk, ProjektInfo* project, SampleInfo* track,
                                            ProjectReadState& state);
// mdrx, q1dx or q2dx of the master; NotMine for any other chunk.
[[nodiscard]] ChunkRead LoadMasterChainChunk(HMMIO file, const MMCKINFO& chunk, ProjektInfo* project,
                                             ProjectReadState& state);
