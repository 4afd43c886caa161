#include "model/OldGeometry.h"

#include "core/Rounding.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSizePosCurves[] = {9, 10, 8, 82, 83, 84};
constexpr double kPositionRange = 65534.0;

// round(-26214.5), half away from zero: the old neutral size value.
const int32_t kNeutralSize = RoundToLong(-26214.5, ROUND_NEAREST);

bool HasSizePosCurveWithFlag(PlayListEntry* o, uint32_t flag)
{
    if (!o)
        return false;
    for (int32_t id : kSizePosCurves)
        if (const RubberCurve* c = FindCurveInList(&o->ple_RubberList, &o->ple_RubberCount, id);
            c && (c->rb_Flags & flag))
            return true;
    return false;
}

// The static value (0 when off) plus the curve value at the position (0
// when the curve is off).
int32_t PositionSum(PlayListEntry* o, int32_t position, int32_t id, bool* curveActive)
{
    int32_t sum = SFXIsActive(o, id) ? SFXGetValue(o, id) : 0;
    const bool curve = RubberIsActive(o, id, 0);
    if (curve)
        sum += GetObjectCurveValueAt(o, position, id);
    if (curveActive)
        *curveActive = curve;
    return sum;
}

} // namespace

double SizeValueToFactor(int32_t value) { return (value + 32768.0) / (kNeutralSize + 32768.0); }

int32_t SizeFactorToValue(double factor)
{
    return RoundToLong((kNeutralSize + 32768.0) * factor, ROUND_NEAREST) - 32768;
}

double CurveValueToZoomFactor(int32_t value)
{
    const double x = value / 32768.0;
    return x > 0 ? 1.0 + x + 8.0 * x * x : 1.0 + x;
}

int32_t ZoomFactorToCurveValue(double factor)
{
    double x = factor - 1.0;
    if (factor > 1.0)
        x = std::max(0.0, (std::sqrt(1.0 + 32.0 * (factor - 1.0)) - 1.0) / 16.0);
    return RoundToLong(32768.0 * x, ROUND_NEAREST);
}

bool HasOldSizePosCurve(PlayListEntry* o) { return HasSizePosCurveWithFlag(o, RUBBER_OLD_REPRESENTATION); }
bool HasSplineSizePosCurve(PlayListEntry* o) { return HasSizePosCurveWithFlag(o, RUBBER_SPLINE); }

double GetOldSizeFactor(const PlayListEntry* o, int32_t id) { return SizeValueToFactor(SFXGetValue(o, id)); }

double GetOldSizeFactorAt(PlayListEntry* o, int32_t position, int32_t id, bool* curveActive)
{
    double factor = SFXIsActive(o, id) ? GetOldSizeFactor(o, id) : 1.0;
    const bool curve = RubberIsActive(o, id, 0);
    if (curve)
        factor *= CurveValueToZoomFactor(GetObjectCurveValueAt(o, position, id));
    if (curveActive)
        *curveActive = curve;
    return factor;
}

double GetOldPositionFractionAt(PlayListEntry* o, int32_t position, int32_t id, bool* curveActive)
{
    return std::clamp(PositionSum(o, position, id, curveActive) / kPositionRange + 0.5, 0.0, 1.0);
}

void SetOldPositionFraction(PlayListEntry* o, int32_t position, int32_t id, double fraction)
{
    const int32_t target = RoundToLong((fraction - 0.5) * kPositionRange, ROUND_NEAREST);
    const int32_t current = SFXIsActive(o, id) ? SFXGetValue(o, id) : 0;
    const int32_t value = current + target - PositionSum(o, position, id, nullptr);
    SFXSetValue(o, id, value, false);
    if (value != 0)
        SFXSetActive(o, id);
    else
        SFXSetPassive(o, id);
}

DoubleRect ComputeOldDestRect(PlayListEntry* o, int32_t position, const RECT& placement, const RECT& base)
{
    const double wp = placement.right - placement.left, hp = placement.bottom - placement.top;
    const double zoom = GetOldSizeFactorAt(o, position, RFX_Z_POSITION);
    const double w = std::max(0.0, (base.right - base.left) * GetOldSizeFactorAt(o, position, RFX_WIDTH) * zoom);
    const double h = std::max(0.0, (base.bottom - base.top) * GetOldSizeFactorAt(o, position, RFX_HEIGHT) * zoom);
    const double left = GetOldPositionFractionAt(o, position, RFX_X_POSITION) * (wp + w) - w;
    const double top = hp - GetOldPositionFractionAt(o, position, RFX_Y_POSITION) * (hp + h);
    return {left, top, left + w, top + h};
}

double InterpolateSize(double p, double p0, double s0, double p1, double s1)
{
    constexpr double kSmallest = 1.0 / 16.0;
    if (p == p0 || p0 == p1 || s0 == s1)
        return s0;
    if (p == p1)
        return s1;
    if (s0 < kSmallest) {
        if (s1 < kSmallest)
            return InterpolateLinear(p, p0, s0, p1, s1);
        s0 = kSmallest;
    }
    return InterpolateExponential(p, p0, s0, p1, std::max(s1, kSmallest));
}

double InterpolatePosition(double p, double s, double p0, double s0, double y0, double p1, double s1, double y1)
{
    if (IsNearlyEqualRatio(s0, s1, 1e-6))
        return InterpolateLinear(p, p0, y0, p1, y1);
    return InterpolateLinear(s, s0, y0, s1, y1);
}
