// The per-sample factors of automation mode: a ring of resample factors the
// linear resampler reads as it goes, with the mean the grain engine can
// take as its stretch. Where the curve holds no factor (0 or below) the
// stage's own factor stands.
#pragma once

#include "tempo/AccountedArray.h"

#include <cstdint>

class CTempoPitchEff;

struct FactorCurve {
    static constexpr int category = 30;
    static constexpr int32_t kSlackValues = 1000;

    // Allocates `capacity` values (and the slack) when missing.
    [[nodiscard]] bool Alloc(int32_t capacity);
    // The counters back to an empty curve; the values stay allocated.
    void Clear();
    // Appends a factor, overwriting the oldest once the ring is full.
    void Append(float factor);
    // The factor at the read pointer, or `fallback` where the curve holds
    // none; the pointer advances and wraps at the capacity.
    double Next(double fallback);

    CTempoPitchEff* effect = nullptr;
    int64_t position = 0;
    int32_t active = 0;
    int32_t perSample = 1; // 1: one factor per output frame; 0: one inverse factor per input frame
    double reference = 1.0;
    AccountedArray<float> values;
    int32_t capacity = 0;
    int32_t count = 0; // values written since the last clear
    int32_t readAt = 0;
    int32_t writeAt = 0;
    int32_t window = 10000; // values the mean looks back over
    double lastMean = 1.0;
    int32_t pendingFrames = 0; // output frames the resampler made beyond those asked
};

void BindFactorCurve(FactorCurve& curve, CTempoPitchEff* effect, int64_t position, int32_t active, double factor);
// The mean of the inverse factors over the last `window` values written (0
// or below counts as 1.0); the previous mean when the curve is empty.
double MeanInverseFactor(FactorCurve& curve, int32_t window);
