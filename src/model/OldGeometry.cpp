/*
 * Turns the old size and position values of an object, static effect values combined with curve
 * values, into a destination rectangle, and solves the same equations backwards to find the value
 * or curve point that gives a wanted rectangle. Reading goes from value to factor or fraction,
 * then through OldRectIn to the rectangle. The fit and place functions measure that rectangle,
 * correct one stored value and measure again, so they change the object and report what was
 * reached. Sizes must be set before positions, because a position fraction depends on the current
 * size. The last part finds the curve keys around a position and interpolates between their
 * rectangles, along a spline if a curve is flagged for it.
 */
#include "model/OldGeometry.h"

#include "core/Rounding.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "core/List.h"
#include "core/Logger.h"
#include "model/Projekt.h"
#include "listeners/VideoServices.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSizePosCurves[] = {9, 10, 8, 82, 83, 84};
// Sums from -32767 to 32767 span the fractions 0 to 1, with a sum of 0 at the centre, 0.5.
constexpr double kPositionRange = 65534.0;

// round(-26214.5), half away from zero: the old neutral size value.
const int32_t kNeutralSize = RoundToLong(-26214.5, ROUND_NEAREST);

// One flagged curve is enough. Whether the curve is switched on is not looked at, and a null
// object counts as having none.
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

// Linear, with -32768 as factor 0 and the neutral -26215 as factor 1, so one unit of factor is
// 6553 steps. Value 0 is therefore about factor 5, not neutral.
double SizeValueToFactor(int32_t value) { return (value + 32768.0) / (kNeutralSize + 32768.0); }

// Inverse of SizeValueToFactor: factor 2 gives 13106 - 32768 = -19662. The result is not limited
// to a range here.
int32_t SizeFactorToValue(double factor)
{
    return RoundToLong((kNeutralSize + 32768.0) * factor, ROUND_NEAREST) - 32768;
}

// Size curves use another scale than static sizes: 0 is factor 1 and -32768 is factor 0. Above 0 a
// quadratic term is added, so 16384 (x = 0.5) gives 1 + 0.5 + 2 = 3.5 and 32768 gives 10.
double CurveValueToZoomFactor(int32_t value)
{
    const double x = value / 32768.0;
    return x > 0 ? 1.0 + x + 8.0 * x * x : 1.0 + x;
}

// Inverse of CurveValueToZoomFactor. Above factor 1 it takes the positive root of 8x² + x = factor
// - 1: for 3.5 the root is (sqrt(81) - 1) / 16 = 0.5, which gives 16384. At or below 1 the
// relation is linear.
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

// Static and curve factors multiply, whereas position values add. A static factor of 2 with a
// curve value of 16384 gives 2 * 3.5 = 7; a part that is off counts as 1. The curveActive pointer
// may be null.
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

// The clamp keeps the object between just outside on one side and just outside on the other,
// however large the sum of static value and curve becomes.
double GetOldPositionFractionAt(PlayListEntry* o, int32_t position, int32_t id, bool* curveActive)
{
    return std::clamp(PositionSum(o, position, id, curveActive) / kPositionRange + 0.5, 0.0, 1.0);
}

// Changes only the static value and leaves the curve alone, so the curve's share at this position
// has to be taken off. Fraction 1 has the target 32767; if the curve gives 1000 here, the static
// value becomes 31767.
void SetOldPositionFraction(PlayListEntry* o, int32_t position, int32_t id, double fraction)
{
    const int32_t target = RoundToLong((fraction - 0.5) * kPositionRange, ROUND_NEAREST);
    const int32_t current = SFXIsActive(o, id) ? SFXGetValue(o, id) : 0;
    // PositionSum has to be read before the new value is stored, since it includes the current
    // static value.
    const int32_t value = current + target - PositionSum(o, position, id, nullptr);
    SFXSetValue(o, id, value, false);
    // A static position of 0 adds nothing, so the effect can be switched off without moving the
    // object.
    if (value != 0)
        SFXSetActive(o, id);
    else
        SFXSetPassive(o, id);
}

namespace {

// A source of bw x bh sized and placed in the reference rectangle by the old
// values: x runs from just outside on the left (0) to just outside on the
// right (1), y from just below (0) to just above (1).
DoubleRect OldRectIn(PlayListEntry* o, int32_t position, const DoubleRect& reference, double bw, double bh)
{
    const double wp = reference.right - reference.left, hp = reference.bottom - reference.top;
    const double zoom = GetOldSizeFactorAt(o, position, RFX_Z_POSITION);
    // Width and height each carry their own factor and share the zoom factor, so a zero in either
    // makes the extent zero.
    const double w = std::max(0.0, bw * GetOldSizeFactorAt(o, position, RFX_WIDTH) * zoom);
    const double h = std::max(0.0, bh * GetOldSizeFactorAt(o, position, RFX_HEIGHT) * zoom);
    // The travel is the reference width plus the object's own width. With a reference of 720 and a
    // width of 360, fraction 0 puts left at -360, 0.5 at 180 (centred) and 1 at 720.
    const double left = reference.left + GetOldPositionFractionAt(o, position, RFX_X_POSITION) * (wp + w) - w;
    // The vertical fraction grows upwards while rectangle coordinates grow downwards, hence the
    // subtraction from the bottom edge.
    const double top = reference.top + hp - GetOldPositionFractionAt(o, position, RFX_Y_POSITION) * (hp + h);
    return {left, top, left + w, top + h};
}

} // namespace

// The reference starts at 0,0, so the result is relative to the top left corner of the placement.
// Of the base rectangle only the width and height count.
DoubleRect ComputeOldDestRect(PlayListEntry* o, int32_t position, const RECT& placement, const RECT& base)
{
    const DoubleRect reference{0, 0, double(placement.right - placement.left),
                               double(placement.bottom - placement.top)};
    return OldRectIn(o, position, reference, base.right - base.left, base.bottom - base.top);
}

// Sizes change exponentially, so that a zoom runs at an even rate: halfway between 100 and 400 the
// size is 200, not 250.
double InterpolateSize(double p, double p0, double s0, double p1, double s1)
{
    constexpr double kSmallest = 1.0 / 16.0;
    // Besides returning the exact key size, this catches two keys at the same position, which
    // would otherwise divide by a zero distance.
    if (p == p0 || p0 == p1 || s0 == s1)
        return s0;
    if (p == p1)
        return s1;
    // An exponential path cannot start or end at zero. If both sizes are below 1/16 the path is
    // linear; if only one is, that end is raised to 1/16. The exact ends were already returned
    // above.
    if (s0 < kSmallest) {
        if (s1 < kSmallest)
            return InterpolateLinear(p, p0, s0, p1, s1);
        s0 = kSmallest;
    }
    return InterpolateExponential(p, p0, s0, p1, std::max(s1, kSmallest));
}

// The edge follows the size rather than the time, so that zoom and movement stay in step. With
// size 100 to 400 and edge 0 to 300, a current size of 200 puts the edge at 100. If the sizes are
// nearly equal, there is no usable size range to divide by and time is used.
double InterpolatePosition(double p, double s, double p0, double s0, double y0, double p1, double s1, double y1)
{
    if (IsNearlyEqualRatio(s0, s1, 1e-6))
        return InterpolateLinear(p, p0, y0, p1, y1);
    return InterpolateLinear(s, s0, y0, s1, y1);
}

namespace {

// The order decides between curves with a key at the same position: FindSizePosKey returns the
// point of the curve listed first.
constexpr int32_t kKeyCurves[] = {9, 10, 8, 6, 7, 80, 81, 82, 83};

double Width(const DoubleRect& r) { return r.right - r.left; }
double Height(const DoubleRect& r) { return r.bottom - r.top; }

// The value a position curve or a size curve has at the position; the
// effect's default while the curve is off.
int32_t CurveValueOrDefault(PlayListEntry* o, int32_t position, int32_t id)
{
    return RubberIsActive(o, id, 0) ? GetObjectCurveValueAt(o, position, id) : GetEffectDefaultValue(id, 0);
}

// Rounds the size by itself instead of the right and bottom edges, so it does not change with the
// fractional position: left 10.4 and width 20.4 give 10 to 30, although the right edge, 30.8,
// would round to 31.
DoubleRect Rounded(const DoubleRect& r)
{
    const double left = RoundToLong(r.left, ROUND_NEAREST), top = RoundToLong(r.top, ROUND_NEAREST);
    return {left, top, left + RoundToLong(Width(r), ROUND_NEAREST), top + RoundToLong(Height(r), ROUND_NEAREST)};
}

DoubleRect ToDouble(const RECT& r) { return {double(r.left), double(r.top), double(r.right), double(r.bottom)}; }

RECT Placement(PlayListEntry* o, const ProjektInfo* arrangement, SIZE frame)
{
    return GetVideoServices().ComputeObjectPlacement(o, arrangement, frame);
}

// Width (horizontal) or height of the wanted size reached through the
// static size value of the id (9 or 10).
double FitOldSize(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect, double wanted,
                  int32_t id)
{
    const auto extent = [id](const DoubleRect& r) { return id == RFX_WIDTH ? Width(r) : Height(r); };
    DoubleRect shown = GetOldDestRect(o, a, position, frame, aspect, false);
    // If the rounded rectangle already has the wanted extent, the stored values stay untouched.
    if (std::fabs(wanted - extent(shown)) < 0.001)
        return extent(shown);
    DoubleRect exact = GetOldDestRect(o, a, position, frame, aspect, true);
    if (std::fabs(extent(exact)) < 1e-6) {
        // A static value of -32768 is factor 0, and no scaling can lead out of it. Switching the
        // effect off makes the factor 1, after which both rectangles must be measured again. If
        // the extent is still zero, the cause lies in another factor and the fit gives up.
        if (SFXIsActive(o, id) && SFXGetValue(o, id) == -32768) {
            SFXSetPassive(o, id);
            shown = GetOldDestRect(o, a, position, frame, aspect, false);
            exact = GetOldDestRect(o, a, position, frame, aspect, true);
        }
        if (std::fabs(extent(exact)) < 1e-6)
            return extent(shown);
    }
    const double factor = SFXIsActive(o, id) ? GetOldSizeFactor(o, id) : 1.0;
    // The extent is proportional to the static factor, so one step is enough: factor 1 showing 200
    // with 300 wanted gives factor 1.5. The unrounded extent is used to keep rounding errors out
    // of the ratio.
    const int32_t value = SizeFactorToValue(factor * wanted / extent(exact));
    bool changed = false;
    if (value != SFXGetValue(o, id)) {
        SFXSetValue(o, id, value, false);
        changed = true;
    }
    if (value != 0 && !SFXIsActive(o, id)) {
        SFXSetActive(o, id);
        changed = true;
    } else if (value == 0 && SFXIsActive(o, id)) {
        SFXSetPassive(o, id);
        changed = true;
    }
    if (!changed)
        return extent(shown);
    DoubleRect now = GetOldDestRect(o, a, position, frame, aspect, false);
    // The rectangle is handed over by pointer, so the extent is taken only after this call.
    GetVideoServices().GetObjectDestQuad(o, a, position, frame, aspect, false, &now);
    return extent(now);
}

// The curve variant: the size curve's point at the position scaled.
double FitOldSizeByCurve(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect,
                         double wanted, int32_t id)
{
    const auto extent = [id](const DoubleRect& r) { return id == RFX_WIDTH ? Width(r) : Height(r); };
    DoubleRect shown = GetOldDestRect(o, a, position, frame, aspect, false);
    DoubleRect exact = GetOldDestRect(o, a, position, frame, aspect, true);
    bool switchedOff = false;
    if (std::fabs(extent(exact)) < 1e-6) {
        // The same way out of a zero factor as in FitOldSize, here for a curve value of -32768.
        // The curve is switched off only to get a measurable extent.
        if (RubberIsActive(o, id, 0) && GetObjectCurveValueAt(o, position, id) == -32768) {
            RubberSetPassive(o, id);
            switchedOff = true;
            shown = GetOldDestRect(o, a, position, frame, aspect, false);
            exact = GetOldDestRect(o, a, position, frame, aspect, true);
        }
        if (std::fabs(extent(exact)) < 1e-6)
            return extent(shown);
    }
    ScaleZoomCurvePoint(id, o, position, wanted / extent(exact));
    shown = GetOldDestRect(o, a, position, frame, aspect, false);
    // If the curve is still off after its point was set, it is switched on again so that the new
    // point takes effect, and the rectangle is measured once more.
    if (switchedOff && !RubberIsActive(o, id, 0)) {
        RubberSetActive(o, id);
        shown = GetOldDestRect(o, a, position, frame, aspect, false);
    }
    return extent(shown);
}

// The stored position of an arrangement position in the object's curves.
int32_t StoredPositionOf(PlayListEntry* o, int32_t position)
{
    const double factor = GetPlayListEntryTimeFactor(o, 512);
    // Goes from arrangement time to time within the object's source, then to the curves' own
    // scale. With a start of 1000 and a start sample of 200, position 1500 becomes 700 before the
    // time factor is applied.
    return LocalToStored(position - o->ple_StartZeit + o->ple_StartSample, factor);
}

// The nearest key at or before (after) the position over the size and
// position curves; `found` its arrangement position.
RubberPoint* FindSizePosKey(PlayListEntry* o, int32_t position, bool before, int32_t* found)
{
    if (!o)
        return nullptr;
    const double factor = GetCurveTimeFactor(o);
    const int32_t q = StoredPositionOf(o, position);
    RubberPoint* best = nullptr;
    int32_t bestPos = 0;
    for (int32_t id : kKeyCurves) {
        RubberCurve* c = FindCurveInList(&o->ple_RubberList, &o->ple_RubberCount, id);
        if (!c || !RubberIsActive(o, id, 0))
            continue;
        RubberPoint* p = FindNearestPoint(c, q);
        if (!p)
            continue;
        int32_t e = GetPointArrangementPos(o, p, factor);
        // The nearest point may lie on the wrong side of the position, so its neighbour on the
        // wanted side is tried. A curve whose neighbour is missing or also on the wrong side
        // contributes nothing.
        if (before ? e > position : e < position) {
            p = static_cast<RubberPoint*>(before ? GetPrevNode(p) : GetNextNode(p));
            if (!p)
                continue;
            e = GetPointArrangementPos(o, p, factor);
            if (before ? e > position : e < position)
                continue;
        }
        if (e == position) {
            *found = e;
            return p;
        }
        if (!best || (before ? e > bestPos : e < bestPos)) {
            best = p;
            bestPos = e;
        }
    }
    *found = bestPos;
    // May be null, with found set to 0, which is also a valid position. Callers must test the
    // pointer, not the position.
    return best;
}

// The video engine's rectangle at a key as left, top, right, bottom.
DoubleRect KeyRect(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect)
{
    DoubleRect r = GetOldDestRect(o, a, position, frame, aspect, true);
    GetVideoServices().GetObjectDestQuad(o, a, position, frame, aspect, true, &r);
    return r;
}

struct SizePosKey {
    int32_t position;
    DoubleRect rect;
};

// Collects the points of all key curves inside the object, both ends included, sorted and with
// each position once: points at 0 and 100 on one curve and 100 and 200 on another give the keys 0,
// 100 and 200. SplineAxis relies on strictly rising positions.
std::vector<SizePosKey> BuildSizePosKeys(PlayListEntry* o, const ProjektInfo* a, SIZE frame, double aspect)
{
    std::vector<SizePosKey> keys;
    const double factor = GetCurveTimeFactor(o);
    for (int32_t id : kKeyCurves) {
        RubberCurve* c = FindCurveInList(&o->ple_RubberList, &o->ple_RubberCount, id);
        if (!c)
            continue;
        for (auto* p = FirstEntry<RubberPoint>(&c->rb_Points); p; p = NextEntry(p)) {
            const int32_t e = GetPointArrangementPos(o, p, factor);
            if (e < o->ple_StartZeit || e > o->ple_EndZeit)
                continue;
            auto at = std::lower_bound(keys.begin(), keys.end(), e,
                                       [](const SizePosKey& k, int32_t v) { return k.position < v; });
            if (at == keys.end() || at->position != e)
                keys.insert(at, {e, KeyRect(o, a, e, frame, aspect)});
        }
    }
    return keys;
}

// One axis of the spline path: the edge and the size over time, evaluated
// in the segment of the neighbours.
std::pair<double, double> SplineAxis(const std::vector<SizePosKey>& keys, size_t i0, int32_t position, bool vertical)
{
    const size_t n = keys.size();
    std::vector<double> t(n), edge(n), size(n);
    for (size_t i = 0; i < n; ++i) {
        const DoubleRect& r = keys[i].rect;
        t[i] = keys[i].position - keys[0].position;
        edge[i] = vertical ? r.top : r.left;
        size[i] = vertical ? Height(r) : Width(r);
    }
    const size_t i1 = i0 + 1;
    double x = position - keys[0].position;
    // Bends the time within the segment so that the spline keeps the exponential zoom rate. With
    // sizes 100 and 400 at times 0 and 30, time 15 has size 200, which a straight line reaches at
    // time 10, so both splines are evaluated at 10. Nearly equal sizes skip this, as the inverse
    // step divides by their difference.
    if (!IsNearlyEqualRatio(size[i0], size[i1], 1e-3)) {
        const double s = InterpolateSize(x, t[i0], size[i0], t[i1], size[i1]);
        x = InterpolateLinear(s, size[i0], t[i0], size[i1], t[i1]);
    }
    const int seg = static_cast<int>(i0);
    return {EvaluateNaturalSpline(t.data(), edge.data(), int(n), seg, x),
            EvaluateNaturalSpline(t.data(), size.data(), int(n), seg, x)};
}

} // namespace

DoubleRect GetOldDestRect(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect,
                          bool exact)
{
    if (!o || frame.cx <= 0 || frame.cy <= 0)
        return {0, 0, 0, 0};
    const RECT placement = Placement(o, a, frame);
    DoubleRect fitted = ToDouble(placement);
    // The placement serves as the starting value of the base rectangle. Afterwards only the width
    // and height of the result are used; the position comes from the placement and the old values.
    GetVideoServices().GetObjectBaseRect(o, a, position, frame, aspect, &fitted);
    const DoubleRect r = OldRectIn(o, position, ToDouble(placement), Width(fitted), Height(fitted));
    return exact ? r : Rounded(r);
}

double FitOldWidth(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect, double width)
{
    return FitOldSize(o, a, position, frame, aspect, width, RFX_WIDTH);
}

double FitOldHeight(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect, double height)
{
    return FitOldSize(o, a, position, frame, aspect, height, RFX_HEIGHT);
}

double PlaceOldX(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect, double x)
{
    const RECT p = Placement(o, a, frame);
    const double w = Width(GetOldDestRect(o, a, position, frame, aspect, false));
    // Solves the formula for left in OldRectIn for the fraction: placement 0 to 720, width 360 and
    // x = 180 give 540 / 1080 = 0.5. An x beyond the travel is clamped on reading, so -500 comes
    // back as -360.
    SetOldPositionFraction(o, position, RFX_X_POSITION, (w + x - p.left) / (w + (p.right - p.left)));
    return GetOldDestRect(o, a, position, frame, aspect, false).left;
}

double PlaceOldY(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect, double y)
{
    const RECT p = Placement(o, a, frame);
    const double hp = p.bottom - p.top;
    const double h = Height(GetOldDestRect(o, a, position, frame, aspect, false));
    // The same inversion with the axis reversed: height 576, object height 288 and y = 144 give
    // 432 / 864 = 0.5.
    SetOldPositionFraction(o, position, RFX_Y_POSITION, (hp - (y - p.top)) / (hp + h));
    return GetOldDestRect(o, a, position, frame, aspect, false).top;
}

void SetOldDestRect(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect, double left,
                    double top, double width, double height)
{
    if (frame.cx <= 0 || frame.cy <= 0 || width <= 0 || height <= 0)
        return;
    // Both sizes come first, because PlaceOldX and PlaceOldY calculate their fractions from the
    // size the object has at that moment.
    FitOldWidth(o, a, position, frame, aspect, width);
    FitOldHeight(o, a, position, frame, aspect, height);
    PlaceOldX(o, a, position, frame, aspect, left);
    PlaceOldY(o, a, position, frame, aspect, top);
}

void SetOldDestRectInProject(PlayListEntry* o, const ProjektInfo* project, int32_t position, double left, double top,
                             double width, double height)
{
    if (project)
        SetOldDestRect(o, project, position, SIZE{project->pi_Res[0], project->pi_Res[1]},
                       GetProjektAspectRatio(project), left, top, width, height);
}

// Counterpart of SetOldPositionFraction that leaves the static value alone and puts the difference
// into the curve point. With a static value of 1000 and the curve on, fraction 1 needs the point
// 32767 - 1000 = 31767.
void SetOldPositionCurvePoint(PlayListEntry* o, int32_t position, int32_t id, double fraction)
{
    const int32_t target = RoundToLong((fraction - 0.5) * kPositionRange, ROUND_NEAREST);
    const int32_t sum = PositionSum(o, position, id, nullptr);
    const int32_t current = CurveValueOrDefault(o, position, id);
    RubberSetPointValue(o, id, position, current + target - sum);
}

double PlaceOldXByCurve(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect, double x)
{
    const double w = Width(GetOldDestRect(o, a, position, frame, aspect, false));
    // Measures over the whole frame from its left edge at 0, while PlaceOldX measures over the
    // placement; both agree when the placement fills the frame.
    SetOldPositionCurvePoint(o, position, RFX_X_POSITION, (w + x) / (w + frame.cx));
    return GetOldDestRect(o, a, position, frame, aspect, false).left;
}

double PlaceOldYByCurve(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect, double y)
{
    const double h = Height(GetOldDestRect(o, a, position, frame, aspect, false));
    SetOldPositionCurvePoint(o, position, RFX_Y_POSITION, (frame.cy - y) / (frame.cy + h));
    return GetOldDestRect(o, a, position, frame, aspect, false).top;
}

bool ScaleZoomCurvePoint(int32_t id, PlayListEntry* o, int32_t position, double factor)
{
    const int32_t c = CurveValueOrDefault(o, position, id);
    // Curve values are not proportional to size, so the scaling is done on the factor: value 0
    // (factor 1) scaled by 3.5 becomes 16384.
    RubberSetPointValue(o, id, position, ZoomFactorToCurveValue(CurveValueToZoomFactor(c) * factor));
    return true;
}

double FitOldWidthByCurve(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect,
                          double width)
{
    return FitOldSizeByCurve(o, a, position, frame, aspect, width, RFX_WIDTH);
}

double FitOldHeightByCurve(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect,
                           double height)
{
    return FitOldSizeByCurve(o, a, position, frame, aspect, height, RFX_HEIGHT);
}

RubberPoint* FindSizePosKeyBefore(PlayListEntry* o, int32_t position)
{
    int32_t found = 0;
    return FindSizePosKey(o, position, true, &found);
}

RubberPoint* FindSizePosKeyAfter(PlayListEntry* o, int32_t position)
{
    int32_t found = 0;
    return FindSizePosKey(o, position, false, &found);
}

int32_t GetSizePosKeyPosBefore(PlayListEntry* o, int32_t position)
{
    int32_t found = 0;
    if (FindSizePosKey(o, position, true, &found))
        return found;
    // Without a key the object's start stands in for one, so interpolation has a left end. The
    // result is -1 for a null object or a position before the start.
    return o && position >= o->ple_StartZeit ? o->ple_StartZeit : -1;
}

int32_t GetSizePosKeyPosAfter(PlayListEntry* o, int32_t position)
{
    int32_t found = 0;
    if (FindSizePosKey(o, position, false, &found))
        return found;
    return o && o->ple_EndZeit >= position ? o->ple_EndZeit : -1;
}

DoubleRect InterpolateDblDestRect(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect)
{
    const int32_t f = GetSizePosKeyPosBefore(o, position), g = GetSizePosKeyPosAfter(o, position);
    if (position == f || position == g)
        return KeyRect(o, a, position, frame, aspect);
    // Sizes are interpolated first, since the edges are then derived from them. A position past
    // the object's end with no later key has g = -1 and ends in the trace below with an empty
    // rectangle.
    if (f < position && position < g) {
        const DoubleRect r0 = KeyRect(o, a, f, frame, aspect), r1 = KeyRect(o, a, g, frame, aspect);
        const double w = InterpolateSize(position, f, Width(r0), g, Width(r1));
        const double h = InterpolateSize(position, f, Height(r0), g, Height(r1));
        const double left = InterpolatePosition(position, w, f, Width(r0), r0.left, g, Width(r1), r1.left);
        const double top = InterpolatePosition(position, h, f, Height(r0), r0.top, g, Height(r1), r1.top);
        return {left, top, left + w, top + h};
    }
    TracePrintf("%s(%ld) InterpolateDblDestRect ERROR invalid VipPos\n", __FILE__, long(__LINE__));
    return {0, 0, 0, 0};
}

DoubleRect GetOldInterpolatedRect(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect)
{
    // One spline curve among the size and position curves is enough to move the whole rectangle
    // along the spline path.
    if (!HasSplineSizePosCurve(o))
        return InterpolateDblDestRect(o, a, position, frame, aspect);
    const std::vector<SizePosKey> keys = BuildSizePosKeys(o, a, frame, aspect);
    if (keys.empty())
        return {0, 0, 0, 0};
    // Outside the keys the first or last rectangle is held. These two returns also cover a single
    // key and guarantee that the loop below finds a later key before running off the end.
    if (position <= keys.front().position)
        return keys.front().rect;
    if (position >= keys.back().position)
        return keys.back().rect;
    size_t i0 = 0;
    while (keys[i0 + 1].position <= position)
        ++i0;
    if (keys[i0].position == position)
        return keys[i0].rect;
    const auto [left, width] = SplineAxis(keys, i0, position, false);
    const auto [top, height] = SplineAxis(keys, i0, position, true);
    return {left, top, left + width, top + height};
}
