/*
 * Walks the points of one curve in list order, in either direction or by selection, and finds the
 * point nearest to a pixel. The walkers take null and give null at the end of the list, so a
 * missing curve simply ends a loop. The hit test filters in source samples, converted from stored
 * units through the object's time factor, and leaves the pixel mapping to its caller.
 */
#include "model/CurvePoints.h"

#include <cmath>

RubberPoint* FirstCurvePoint(const RubberCurve* curve)
{
    return curve ? static_cast<RubberPoint*>(GetFirstNode(&curve->rb_Points)) : nullptr;
}

RubberPoint* LastCurvePoint(const RubberCurve* curve)
{
    return curve ? static_cast<RubberPoint*>(GetPrevNode(ListTailSentinel(const_cast<ListHeader*>(&curve->rb_Points))))
                 : nullptr;
}

RubberPoint* NextCurvePoint(const RubberPoint* point)
{
    return point ? static_cast<RubberPoint*>(GetNextNode(point)) : nullptr;
}

RubberPoint* PrevCurvePoint(const RubberPoint* point)
{
    return point ? static_cast<RubberPoint*>(GetPrevNode(point)) : nullptr;
}

RubberPoint* NextSelectedCurvePoint(const RubberPoint* point)
{
    for (RubberPoint* p = NextCurvePoint(point); p; p = NextCurvePoint(p))
        if (p->rp_Flags & RPF_SELECTED)
            return p;
    return nullptr;
}

RubberPoint* FirstSelectedCurvePoint(const RubberCurve* curve)
{
    RubberPoint* first = FirstCurvePoint(curve);
    // A missing or empty curve leaves here too, with null. The first point is tested apart because
    // NextSelectedCurvePoint starts behind the point it is given.
    if (!first || (first->rp_Flags & RPF_SELECTED))
        return first;
    return NextSelectedCurvePoint(first);
}

void DeselectCurvePoints(RubberCurve* curve)
{
    for (RubberPoint* p = FirstCurvePoint(curve); p; p = NextCurvePoint(p))
        p->rp_Flags &= ~RPF_SELECTED;
}

int32_t SourcePosToCurvePos(PlayListEntry* object, int32_t source)
{
    return LocalToStored(source, GetCurveTimeFactor(object));
}

int32_t CurvePosToSourcePos(PlayListEntry* object, int32_t stored)
{
    return StoredToLocal(stored, GetCurveTimeFactor(object));
}

RubberPoint* HitTestCurvePoint(PlayListEntry* object, const RubberCurve* curve, int32_t first, int32_t last,
                               const std::function<double(int32_t)>& pixelOf, int32_t x, int32_t tolerance)
{
    RubberPoint* best = nullptr;
    double bestDistance = 0;
    for (RubberPoint* p = FirstCurvePoint(curve); p; p = NextCurvePoint(p)) {
        const int32_t source = CurvePosToSourcePos(object, p->rp_Position);
        if (source < first || source > last)
            continue;
        const double distance = std::fabs(x - pixelOf(source));
        // Only a strictly nearer point replaces the best, so of two points at equal distance the
        // earlier one in the list is kept.
        if (!best || distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    // Rounding up makes 4.2 pixels count as 5, which a tolerance of 4 rejects.
    return best && std::ceil(bestDistance) <= tolerance ? best : nullptr;
}
