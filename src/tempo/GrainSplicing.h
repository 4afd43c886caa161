// Grain splicing: for a stretch factor q (output length / input length)
// every grain is read L frames long, the next one read H frames further on
// and written L - w frames further on, w being the crossfaded overlap.
// Splices move before nearby onsets and beats so that transients are not
// smeared.
#pragma once

#include <cstdint>
#include <span>

class GrainEngine;
struct FactorCurve;
struct FactorSet;
struct ProcessSlot;

struct SpliceGeometry {
    int32_t length = 0; // L: frames read per grain
    int32_t hop = 0;    // H: input advance per grain
    int32_t fade = 0;   // the fade-out of a material shorter than one grain; w otherwise
};

// L and H for the factor q and the overlap w; `blockInput` is the block's
// input frames (used at exactly q = 1), `material` the slot's end − startIn.
SpliceGeometry SpliceGeometryFor(double q, double w, int32_t blockInput, int32_t material);

// The lag by which the head window (mono, w frames followed by 3 × w zero
// samples, room for two more) best continues the tail window; both are
// transformed in place. The windows' similarity (0 for identical material)
// goes to `similarity`. 0 when the windows are too short for the search.
int32_t Correlate(float* tail, float* head, int32_t w, double grainResampleFactor, double* similarity);

// Under automation a factor within (0.95, 1.05) is taken as exactly 1.0.
double SnapNearUnitFactor(double factor);
// Under automation the stretch follows the curve: its mean inverse factor
// times the inverse tempo, taken as 1.0 near one.
void FollowFactorCurve(FactorSet& factors, FactorCurve& curve);

// The offset (0 or negative) that moves a splice in [x, y) before the first
// onset of the window: measured from 250 frames after y, at most −3000.
int32_t SnapToOnset(std::span<const int32_t> onsets, int32_t x, int32_t y, ProcessSlot& slot);
// The same before the first marker beat of the window, from 100 frames after y.
int32_t SnapToBeat(std::span<const int32_t> beats, int32_t x, int32_t y);

enum class SpliceResult { Failed = 0, Done = 1, MaterialEnded = 2 };

// Lays down the grains of the output block [blockStart, blockEnd) for one slot.
SpliceResult SpliceSchedule(GrainEngine& engine, ProcessSlot& slot, FactorSet& factors, int32_t blockStart,
                            int32_t blockEnd, bool firstCall);

struct SpliceRequest {
    int32_t length = 0;
    int32_t w = 0;
    int32_t hop = 0;
    bool longCopy = false;
};
// One grain of `length` frames whose end is corrected by the correlation
// and moved before a nearby onset or beat.
SpliceResult SpliceGrain(GrainEngine& engine, ProcessSlot& slot, const FactorSet& factors, const SpliceRequest& grain);

struct LongCopyRequest {
    int32_t length = 0;
    int32_t fade = 0;
    int32_t advance = 0;
    bool shortenFadeIn = false;
    bool shortenFadeOut = false;
};
// One grain without correlation.
SpliceResult LongCopy(GrainEngine& engine, ProcessSlot& slot, const FactorSet& factors, const LongCopyRequest& copy);

// Makes the last grain end the output where the material ends: corrects
// its read position and length, first splitting off a grain when the
// material is shorter than one grain. False when a grain failed.
bool EndGrain(GrainEngine& engine, const FactorSet& factors, ProcessSlot& slot, int32_t& readPosition, int32_t& length);
