// Beat slicing: the input is cut into slices from one beat to the next,
// each played unchanged, and only the slices' start positions move with
// the tempo. Slices overlap, or leave gaps, at the joins; a short fade-in
// and a longer fade-out hide them. Without beats the input is cut into
// fixed regions of 8000 frames.
#pragma once

#include <cstdint>
#include <span>

class GrainEngine;
struct FactorSet;
struct ProcessSlot;

struct SliceRegion {
    enum Type : int32_t {
        kBeatToBeat = 0,    // from the current beat to the next
        kFixedToBeat = 1,   // from the pending fixed region to the next beat
        kFixedFromBeat = 2, // no next beat: 8000 frames from the current one
        kFixedOn = 3,       // fixed regions continued
    };
    int32_t start = 0;
    int32_t end = 0;
    Type type = kBeatToBeat;
};

// The region from the slot's read position (or its pending fixed region)
// to the first beat of the table after it; a table entry of 0 is empty.
SliceRegion NextRegion(ProcessSlot& slot, std::span<const int32_t> beats);

// Lays down the slices that start before the output block's end for one
// slot at the factor set's inverse tempo; `beats` are the marker beats or
// the onsets, by the engine's beat source. False when a grain could not be
// allocated.
bool SliceSchedule(GrainEngine& engine, ProcessSlot& slot, const FactorSet& factors, int32_t blockEnd,
                   std::span<const int32_t> beats, bool fromAnalysis, bool firstCall);
