// Beat regions (the mixed mode): a master process walks from beat to beat
// and starts, for every region between two beats, a process slot of its
// own that stretches just that region by grain splicing or the phase
// vocoder. Each region slot starts where its first beat lands and ends
// where the next one lands, so timing errors never add up across beats.
// Onsets found by the analysis are first filtered to the tempo's grid.
#pragma once

#include <array>
#include <cstdint>
#include <span>

class GrainEngine;
struct FactorSet;
struct ProcessSlot;

// The onsets that fit a tempo's grid of beats, halves, thirds and quarters.
struct GridFilter {
    static constexpr int32_t kTable = 100;
    static constexpr int32_t kNoLimit = -999;

    float tempo = 0; // beats per minute; 0: unknown, nothing is filtered
    int32_t sampleRate = 44100;
    int32_t lengthLimit = kNoLimit; // the analysed length, when known
    std::array<int32_t, kTable> filtered{};
    int32_t writeAt = 0;
    int32_t lastOnset = 0; // the last onset seen
    int32_t lastAccepted = 0;
    float lastStrength = 0;
    int32_t lastCount = 0;
    int32_t accepted = 0;

    // Whether onset `d` lies on the grid counted from 0.
    [[nodiscard]] bool FitsGrid(int32_t d) const;
    // Copies the onsets after the last one seen that fit the grid, are
    // strong, or come first; a strong onset soon after the one before
    // takes its place.
    void Filter(std::span<const int32_t> onsets, std::span<const int32_t> strengths, std::span<const int32_t> counts);
};

// Starts a region slot for every region whose start the master reaches in
// the block [.., blockEnd) and synthesizes it over the block at once; a
// region finding no free slot waits for a later block. False when a grain
// could not be allocated.
bool RegionSchedule(GrainEngine& engine, ProcessSlot& master, FactorSet& factors, int32_t blockStart, int32_t blockEnd,
                    std::span<const int32_t> beats, bool firstCall);
// The region slots started before the block, carried on over it.
bool ContinueRegions(GrainEngine& engine, FactorSet& factors, int32_t blockStart, int32_t blockEnd);
