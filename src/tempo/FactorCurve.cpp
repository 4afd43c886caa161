/*
 * Keeps a ring of resample factors and averages their inverses for use as a stretch. Reader and
 * writer run round the same capacity, and a capacity of 0 turns appending and reading into no-ops.
 */
#include "tempo/FactorCurve.h"

#include <algorithm>

bool FactorCurve::Alloc(int32_t wanted)
{
    if (values && capacity == wanted)
        return true;
    // Stays 0 if the allocation fails, so Append and Next never index a missing buffer.
    capacity = 0;
    if (!values.Alloc(wanted + kSlackValues, category))
        return false;
    capacity = wanted;
    Clear();
    return true;
}

void FactorCurve::Clear()
{
    count = readAt = writeAt = pendingFrames = 0;
    lastMean = 1.0;
}

void FactorCurve::Append(float factor)
{
    if (capacity <= 0)
        return;
    values[writeAt] = factor;
    writeAt = (writeAt + 1) % capacity;
    ++count;
}

double FactorCurve::Next(double fallback)
{
    if (capacity <= 0 || count == 0)
        return fallback;
    const float value = values[readAt];
    readAt = (readAt + 1) % capacity;
    return value > 0 ? value : fallback;
}

void BindFactorCurve(FactorCurve& curve, CTempoPitchEff* effect, int64_t position, int32_t active, double factor)
{
    curve.effect = effect;
    curve.position = position;
    curve.active = active;
    curve.reference = factor;
}

double MeanInverseFactor(FactorCurve& curve, int32_t window)
{
    // The count goes on growing past the capacity, so the capacity must bound the look-back too.
    const int32_t n = std::min({curve.count, window, curve.capacity});
    if (n <= 0)
        return curve.lastMean;
    double sum = 0;
    for (int32_t i = 1; i <= n; ++i) {
        // Adding the capacity keeps the index from going negative: writeAt 0, i 1 and capacity 8
        // give 7.
        const float value = curve.values[(curve.writeAt - i + curve.capacity) % curve.capacity];
        sum += value > 0 ? 1.0 / value : 1.0;
    }
    curve.lastMean = sum / n;
    return curve.lastMean;
}
