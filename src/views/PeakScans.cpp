#include "views/PeakScans.h"

#include <algorithm>
#include <cstring>
#include <limits>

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

// The smallest and largest of n values from every step-th one at bytes, in
// the values' own type so that the plain walk is vectorised.
template <class T>
void WidenBy(const uint8_t* bytes, int64_t first, int64_t n, int64_t step, T* max, T* min)
{
    T high = *max, low = *min;
    for (int64_t i = first; i < n; i += step) {
        T v;
        std::memcpy(&v, bytes + i * static_cast<int64_t>(sizeof(T)), sizeof v);
        high = std::max(high, v);
        low = std::min(low, v);
    }
    *max = high;
    *min = low;
}

// Walks the values page by page straight from the page memory; the
// running peaks stay in locals and are written once.
template <class T, class Pair>
void Scan(VPointer* p, ScanShape shape, Pair* pair)
{
    // Seeds outside the values' range stay as they are.
    T high = std::numeric_limits<T>::lowest(), low = std::numeric_limits<T>::max();
    int64_t index = 0;
    while (index < shape.values) {
        if (p->vp_Current >= p->vp_PageEnd && !NextPage(p))
            break;
        const int64_t onPage = (p->vp_PageEnd - p->vp_Current) / static_cast<int64_t>(sizeof(T));
        const int64_t n = std::min(onPage, shape.values - index);
        if (shape.leftOnly)
            WidenBy<T>(p->vp_Current, index & 1, n, 2, &high, &low); // the left values sit at even indexes
        else
            WidenBy<T>(p->vp_Current, 0, n, 1, &high, &low);
        p->vp_Current += n * static_cast<int64_t>(sizeof(T));
        index += n;
    }
    if (high < low)
        return; // nothing was read
    pair->max = std::max<decltype(pair->max)>(pair->max, high);
    pair->min = std::min<decltype(pair->min)>(pair->min, low);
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
