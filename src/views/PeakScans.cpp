#include "views/PeakScans.h"

#include <algorithm>
#include <cstring>

namespace {

IntPeakPair g_intPeaks;
FloatPeakPair g_floatPeaks;

bool IsStereo(const VPointer* p) { return p->vp_SampleInfo && p->vp_SampleInfo->si_Channels == 2; }

// The values read and whether every second one is skipped.
struct ScanShape {
    int64_t values;
    bool leftOnly;
};

ScanShape ShapeOf(const VPointer* p, int32_t count, bool firstChannel, bool pairsWithBothChannels)
{
    if (count <= 0)
        return {0, false};
    if (!IsStereo(p))
        return {count, false};
    if (firstChannel)
        return {2 * int64_t{(count + 1) / 2}, true};
    return {pairsWithBothChannels ? 2 * int64_t{(count + 1) / 2} : count, false};
}

// Walks the values page by page straight from the page memory; the
// running peaks stay in locals and are written once.
template <class T, class Pair>
void Scan(VPointer* p, ScanShape shape, Pair* pair)
{
    auto max = pair->max;
    auto min = pair->min;
    int64_t index = 0;
    while (index < shape.values) {
        if (p->vp_Current >= p->vp_PageEnd && !NextPage(p))
            break;
        const int64_t onPage = (p->vp_PageEnd - p->vp_Current) / static_cast<int64_t>(sizeof(T));
        const int64_t n = std::min(onPage, shape.values - index);
        const uint8_t* bytes = p->vp_Current;
        for (int64_t i = 0; i < n; ++i) {
            if (shape.leftOnly && ((index + i) & 1))
                continue;
            T v;
            std::memcpy(&v, bytes + i * static_cast<int64_t>(sizeof(T)), sizeof v);
            max = std::max<decltype(max)>(max, v);
            min = std::min<decltype(min)>(min, v);
        }
        p->vp_Current += n * static_cast<int64_t>(sizeof(T));
        index += n;
    }
    pair->max = max;
    pair->min = min;
}

} // namespace

IntPeakPair& GetIntPeakPair() { return g_intPeaks; }

FloatPeakPair& GetFloatPeakPair() { return g_floatPeaks; }

void ScanPeaks8(VPointer* p, int32_t count, bool firstChannel)
{
    Scan<int8_t>(p, ShapeOf(p, count, firstChannel, false), &g_intPeaks);
}

void ScanPeaks16(VPointer* p, int32_t count, bool firstChannel)
{
    Scan<int16_t>(p, ShapeOf(p, count, firstChannel, true), &g_intPeaks);
}

FloatPeakPair ScanPeaksFloat(VPointer* p, int32_t count, bool firstChannel)
{
    Scan<float>(p, ShapeOf(p, count, firstChannel, true), &g_floatPeaks);
    return g_floatPeaks;
}
