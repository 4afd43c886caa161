// The mixer reads an object's curves as plain point lists through its hook
// table; the model answers them from its rubber bands, so a curve drawn on an
// object is what playback and mixdown apply.
#include "audio/MixHooks.h"
#include "model/Curves.h"
#include "model/PlayListEntry.h"

#include <algorithm>

namespace {

// A spline curve reaches the mixer as a polyline through values of the
// spline: at most this many segments over the span of its points, and no
// segment shorter than kMinSplineStep local frames.
constexpr int32_t kMaxSplineSegments = 512;
constexpr int32_t kMinSplineStep = 64;

void SampleSpline(PlayListEntry* object, const RubberCurve* curve, double f, std::vector<MixCurvePoint>& points)
{
    const auto* first = static_cast<const RubberPoint*>(GetFirstNode(&curve->rb_Points));
    const RubberPoint* last = first;
    for (const ListNode* n = first; n; n = GetNextNode(n))
        last = static_cast<const RubberPoint*>(n);
    const int32_t from = StoredToLocal(first->rp_Position, f);
    const int32_t to = StoredToLocal(last->rp_Position, f);
    const int32_t step = std::max(kMinSplineStep, (to - from) / kMaxSplineSegments + 1);
    for (int64_t local = from; local < to; local += step) {
        const auto l = static_cast<int32_t>(local);
        points.push_back({LocalToStored(l, f), EvaluateCurve(object, curve, GetArrangementPosFromLocal(object, l), f)});
    }
    points.push_back({last->rp_Position, last->rp_Value});
}

} // namespace

bool GetActiveCurvePoints(PlayListEntry* object, int32_t type, std::vector<MixCurvePoint>& points)
{
    points.clear();
    if (!object || !RubberIsActive(object, type, 0))
        return false;
    const RubberCurve* curve = FindCurveInList(&object->ple_RubberList, &object->ple_RubberCount, type);
    if (!curve || curve->rb_PointCount <= 0 || !GetFirstNode(&curve->rb_Points))
        return false;
    if ((curve->rb_Flags & RBF_SPLINE) && curve->rb_PointCount > 2) {
        SampleSpline(object, curve, GetCurveTimeFactor(object), points);
        return true;
    }
    for (const ListNode* n = GetFirstNode(&curve->rb_Points); n; n = GetNextNode(n)) {
        const auto* p = static_cast<const RubberPoint*>(n);
        points.push_back({p->rp_Position, p->rp_Value});
    }
    return true;
}
