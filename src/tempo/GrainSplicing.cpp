#include "tempo/GrainSplicing.h"

#include "dsp/TimeStretchKernels.h"
#include "tempo/ProcessSlots.h"
#include "tempo/StretchDiagnostics.h"

#include <algorithm>

namespace {

constexpr int32_t kShortMaterial = 8000;
constexpr int32_t kOnsetLead = 250;
constexpr int32_t kBeatLead = 100;
constexpr int32_t kLargestOnsetSnap = -3000;

// The first entry at or after x, in table order; null when none.
const int32_t* FirstFrom(std::span<const int32_t> table, int32_t x)
{
    const auto found = std::ranges::find_if(table, [x](int32_t entry) { return entry >= x; });
    return found == table.end() ? nullptr : &*found;
}

} // namespace

SpliceGeometry SpliceGeometryFor(double q, double w, int32_t blockInput, int32_t material)
{
    SpliceGeometry g;
    g.fade = static_cast<int32_t>(w);
    const auto twoW = static_cast<int32_t>(2 * w);
    if (q == 1.0) {
        g.length = static_cast<int32_t>(blockInput + 2 * w);
        g.hop = static_cast<int32_t>(w + blockInput);
    } else if (q < 1) {
        g.length = static_cast<int32_t>(w + w * q / (1 - q));
        g.hop = g.length;
    } else {
        g.length = static_cast<int32_t>(twoW - w / (1 - q));
        g.hop = g.length - twoW;
    }
    if (material >= g.length || material >= kShortMaterial)
        return g;
    const double m = material;
    if (q > 1 && q * m - m > 0) {
        g.fade = std::min(g.fade, static_cast<int32_t>(m - (q * m - m)));
        g.length = material;
        g.hop = material - g.fade;
    } else if (q < 1) {
        g.fade = std::min(g.fade, static_cast<int32_t>(m - 2 * (m - m * q)));
        g.length = static_cast<int32_t>(m - (m - m * q));
        g.hop = material - g.fade;
    }
    return g;
}

int32_t Correlate(float* tail, float* head, int32_t w, double grainResampleFactor, double* similarity)
{
    const double scaled = w * grainResampleFactor;
    int32_t c = 2;
    while (c < scaled && c < 65536)
        c *= 2;
    if (!tail || !head || scaled * 4 < 2 * c) {
        EmitStretchDiagnostic("Problem Korrelation");
        return 0;
    }
    OverlapSearch search;
    search.frameA = tail;
    search.frameB = head;
    search.n = 2 * c;
    search.lastBin = c;
    search.length = w;
    search.copyLengthA = search.copyLengthB = w;
    search.scale = grainResampleFactor;
    search.similarity = similarity;
    return std::clamp(FindBestOverlap(search), -c, c);
}

double SnapNearUnitFactor(double factor) { return factor > 0.95 && factor < 1.05 ? 1.0 : factor; }

int32_t SnapToOnset(std::span<const int32_t> onsets, int32_t x, int32_t y, ProcessSlot& slot)
{
    if (x <= 0)
        return 0;
    const int32_t* onset = FirstFrom(onsets, x);
    if (!onset || *onset > y)
        return 0;
    ++slot.beatsUsed;
    const int32_t offset = *onset - (y + kOnsetLead);
    return offset < 0 ? std::max(offset, kLargestOnsetSnap) : 0;
}

int32_t SnapToBeat(std::span<const int32_t> beats, int32_t x, int32_t y)
{
    if (x == 0)
        return 0;
    const int32_t* beat = FirstFrom(beats, x);
    if (!beat || *beat > y)
        return 0;
    return *beat - y - kBeatLead;
}
