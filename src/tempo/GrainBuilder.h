// Making one grain: read its input frames, fade them in and out, and
// resample the grain by its own factor (the pitch shift of the slicing and
// multi-voice modes). The overlap-add of the grain table mixes the result.
#pragma once

#include "tempo/Grains.h"

#include <cstdint>

struct FactorCurve;
struct InputRing;
struct ProcessSlot;
struct RingFeed;

// The fade shapes and the adaptive shape's coefficients, which carry one
// grain's fade-out similarity into the next grain's fade-in.
struct GrainFades {
    enum Shape : int32_t { kLinear = 0, kRaisedCosine = 1, kAdaptive = 2 };
    int32_t shape = kLinear;
    double fadeInCoefficient = 0;
    double fadeOutCoefficient = 0; // the similarity of the last correlation
};

void ApplyFadesFloat(GrainFades& fades, float* buffer, int32_t length, int32_t fadeIn, int32_t fadeOut, int channels,
                     bool resetCoefficient);
void ApplyFades16(GrainFades& fades, int16_t* buffer, int32_t length, int32_t fadeIn, int32_t fadeOut, int channels,
                  bool resetCoefficient);

// Stereo grains only: output frames made at `factor` output frames per input
// frame; with a bound per-sample curve the factor follows the curve frame by frame.
int32_t ResampleGrainFloat(const float* in, int32_t count, float* out, double factor, FactorCurve* curve = nullptr);
int32_t ResampleGrain16(const int16_t* in, int32_t count, int16_t* out, double factor, FactorCurve* curve = nullptr);

struct GrainRequest {
    int32_t inStart = 0;
    int32_t outStart = 0;
    int32_t length = 0;
    double stretchFactor = 1.0;
    double grainResampleFactor = 1.0;
    double grainStretchFactor = 1.0;
    bool noRead = false;
    int channels = 2;
    int32_t materialLength = 0;
    bool shortenFadeIn = false;
    bool shortenFadeOut = false;
    bool voice = false;
    bool noFade = false;
    bool edgeFade = false;
    int32_t fadeIn = 0;
    int32_t fadeOut = 0;
};

// Where grains come from and go: the table, the fades and the input ring.
struct GrainSource {
    GrainTable& table;
    GrainFades& fades;
    InputRing& ring;
    RingFeed& feed;
    int32_t grainsMade = 0;
    FactorCurve* curve = nullptr; // per-sample factors of automation, when bound
};

enum class GrainBuilt { Made, Skipped, OutOfMemory };

[[nodiscard]] GrainBuilt BuildGrain(GrainSource& source, GrainRequest request, ProcessSlot& slot);
