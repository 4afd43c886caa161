/*
 * Resamples a cyclic curve for a run of consecutive positions. The start position becomes a
 * fractional point index, then one pass over the output writes a value where a new curve point
 * begins and goes back to fill the positions skipped since the last one. Positions after the last
 * point met are finished separately.
 */
#include "tempo/CurveWindow.h"

#include <algorithm>
#include <cmath>

namespace {

// Exact comparison works because both markers are whole numbers a float holds exactly and curve
// values are copied unchanged.
bool IsMarker(float v) { return v == kCurveLockedPoint || v == kCurveNoValue; }

} // namespace

bool ReadCurveWindow(const float* curve, int32_t n, float* destination, int32_t m, int32_t cycle, int32_t position,
                     int32_t offset)
{
    if (!curve || !destination || n < 1 || m < 1 || cycle < 1)
        return false;
    // Curve points per position: 4 points over a cycle of 16 give 0.25.
    const float scale = static_cast<float>(n) / static_cast<float>(cycle);
    // Summed in 64 bits so that large offsets cannot overflow; a negative remainder becomes
    // position 0.
    const auto s = std::clamp(static_cast<int32_t>((static_cast<int64_t>(offset) + position) % cycle), 0, cycle - 1);
    const float x0 = static_cast<float>(s) * scale;
    const float x1 = static_cast<float>(m + s) * scale;
    const auto i0 = static_cast<int32_t>(x0);
    const auto i1 = static_cast<int32_t>(std::min(x1, static_cast<float>(n - 1)));
    const float step = static_cast<float>(i1 - i0) / static_cast<float>(m);
    const float f0 = x0 - std::floor(x0), f1 = x1 - std::floor(x1);
    int32_t p = -1, lead = 0;
    // The window starts between two points, so `lead` counts the positions already passed since
    // point p. With scale 0.25 and s = 6, x0 is 1.5, p is 1 and lead is 2.
    if (f0 > 0) {
        p = static_cast<int32_t>(std::floor(x0));
        lead = static_cast<int32_t>(f0 / scale);
    }
    int32_t run = lead, written = -1;
    for (int32_t j = 0; j < m; ++j) {
        // Below n: the steps end at the last point, i1.
        const auto k = std::min(static_cast<int32_t>(static_cast<float>(j) * step + x0), n - 1);
        if (k == p) {
            ++run;
            continue;
        }
        if (k < p)
            continue;
        destination[j] = curve[k];
        written = j;
        if (run > 0) {
            const float atStart = p >= 0 ? curve[p] + (curve[k] - curve[p]) * f0 : curve[k];
            // The first run ends on the lead's positions: the value before
            // it is the one at the window's start.
            if (lead > 0) {
                // `run` still includes the lead, which lies before the window. With lead 2 and the
                // next point at j = 2, run goes from 4 to 1: destination[0] takes the start value
                // and destination[1] the ramp.
                run = std::max(0, run - 1 - lead);
                lead = 0;
                if (j - run - 1 >= 0)
                    destination[j - run - 1] = atStart;
            }
            const float from = j - run - 1 >= 0 ? destination[j - run - 1] : atStart;
            for (int32_t t = 1; t <= run; ++t)
                destination[j - run - 1 + t] = IsMarker(destination[j])
                                                   ? destination[j]
                                                   : from + static_cast<float>(t) * (destination[j] - from) /
                                                                static_cast<float>(run + 1);
        }
        run = 0;
        p = k;
    }
    if (written >= m - 1)
        return true;
    if (p >= 0 && p + 1 < n && f1 > 0) {
        destination[m - 1] = kCurveLockedPoint;
        const float a = curve[p], b = curve[p + 1];
        if (a == kCurveLockedPoint || b == kCurveLockedPoint || a == kCurveNoValue || b == kCurveNoValue) {
            const float marker = a == kCurveLockedPoint || b == kCurveLockedPoint ? kCurveLockedPoint : kCurveNoValue;
            std::fill(destination + written + 1, destination + m - 1, marker);
            return true;
        }
        destination[m - 1] = a + (b - a) * f1;
        const float from = written >= 0 ? destination[written] : a;
        const float ramp = (destination[m - 1] - from) / static_cast<float>(run + 1);
        for (int32_t j = written + 1; j < m - 1; ++j)
            destination[j] = from + static_cast<float>(j - written) * ramp;
        return true;
    }
    if (written >= 0)
        return false;
    destination[m - 1] = p >= 0 && p + 1 < n ? curve[p] : curve[n - 1];
    return true;
}
