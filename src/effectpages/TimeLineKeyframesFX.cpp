/*
 * Presents the points of one curve as markers and carries marker edits back into the curve. No
 * point is cached: the methods look the curve up through Curve() when they run, find a point by
 * position or pixel, and convert between the object's source positions and the curve's own
 * positions. The selection lives in the points as RPF_SELECTED, so it outlasts the TLMarker copies
 * handed out. A drag needs OnButtonDown first, as OnDrag moves the selected points by the way from
 * m_lastPoint.
 */
#include "effectpages/TimeLineKeyframesFX.h"

#include "listeners/ProgramNotify.h"
#include "model/CurvePoints.h"
#include "views/CurveEditing.h"

#include <algorithm>

CTimeLineKeyframesFX::CTimeLineKeyframesFX(int32_t effectId, const GUID* pluginClass, const GUID* parameter)
    : m_effectId(effectId), m_pluginClass(pluginClass ? *pluginClass : GUID{}),
      m_parameter(parameter ? *parameter : GUID{})
{
}

RubberCurve* CTimeLineKeyframesFX::Curve() const
{
    return m_object ? GetRubberCurveFor(m_object, m_effectId, &m_pluginClass, &m_parameter, false) : nullptr;
}

void CTimeLineKeyframesFX::FillMarker(TLMarker& marker, const RubberPoint* point) const
{
    marker.position = CurvePosToSourcePos(m_object, point->rp_Position);
    marker.kind = TL_MARKER_KEYFRAME;
    marker.selected = (point->rp_Flags & RPF_SELECTED) != 0;
    marker.value = point->rp_Value;
    marker.flags = static_cast<int32_t>(point->rp_Flags);
}

bool CTimeLineKeyframesFX::SelectPoint(TLMarker& marker, RubberPoint* point)
{
    if (!point)
        return false;
    // The flag is set before the marker is filled, so the marker comes back as selected. Other
    // points keep their flags; a caller wanting a single selection calls DeselectAll first, as the
    // strip's StepMarker does.
    point->rp_Flags |= RPF_SELECTED;
    FillMarker(marker, point);
    return true;
}

RubberPoint* CTimeLineKeyframesFX::PointAt(int32_t source) const
{
    return FindOrCreatePointNear(Curve(), SourcePosToCurvePos(m_object, source), false);
}

RubberPoint* CTimeLineKeyframesFX::PointUnder(POINT point, const TLView& row) const
{
    // Both edges are excluded: a row with y 10 and height 20 reacts to 11 through 29.
    if (point.y <= row.y || point.y >= row.y + row.height)
        return nullptr;
    // The callback turns source positions into pixels with the row's current zoom, so the
    // comparison with point.x happens in pixels.
    return HitTestCurvePoint(
        m_object, Curve(), row.start, row.end,
        [&row](int32_t source) { return static_cast<double>(TLPositionToPixel(row, source)); }, point.x,
        GetCurveHandleTolerance(m_project));
}

bool CTimeLineKeyframesFX::GetFirstMarker(TLMarker& marker)
{
    RubberPoint* first = FirstCurvePoint(Curve());
    if (!first)
        return false;
    FillMarker(marker, first);
    return true;
}

bool CTimeLineKeyframesFX::GetLastMarker(TLMarker& marker)
{
    RubberPoint* last = LastCurvePoint(Curve());
    if (!last)
        return false;
    FillMarker(marker, last);
    return true;
}

bool CTimeLineKeyframesFX::GetNextMarker(TLMarker& marker)
{
    RubberCurve* curve = Curve();
    if (!curve)
        return false;
    // No point after it: the last point again, which ends the strip's walk.
    RubberPoint* next = NextPointOrLast(curve, SourcePosToCurvePos(m_object, marker.position));
    if (!next)
        return false;
    FillMarker(marker, next);
    return true;
}

bool CTimeLineKeyframesFX::OnButtonDown(TLMarker& marker, POINT point, const TLView& row)
{
    if (!Curve())
        return false;
    // Stored even when no point is hit: selected points of this row may still be dragged after a
    // hit in another row.
    m_lastPoint = point;
    return SelectPoint(marker, PointUnder(point, row));
}

bool CTimeLineKeyframesFX::OnButtonUp(TLMarker&, POINT point, const TLView&)
{
    m_lastPoint = point;
    return false;
}

bool CTimeLineKeyframesFX::HitTest(TLMarker& marker, POINT point, const TLView& row)
{
    if (!Curve())
        return false;
    RubberPoint* hit = PointUnder(point, row);
    if (!hit)
        return false;
    FillMarker(marker, hit);
    return true;
}

bool CTimeLineKeyframesFX::OnDrag(TLMarker&, POINT point, const TLView& row)
{
    RubberCurve* curve = Curve();
    if (!curve || !m_project)
        return false;
    const int32_t from = TLPixelToPosition(row, m_lastPoint.x);
    const int32_t to = TLPixelToPosition(row, point.x);
    // Measured from the last handled pointer position, not from the press, because the points have
    // already made the earlier part of the way.
    const int32_t delta = to - from;
    bool moved = false;
    for (RubberPoint* p = FirstSelectedCurvePoint(curve); p; p = NextSelectedCurvePoint(p)) {
        const int32_t source = CurvePosToSourcePos(m_object, p->rp_Position);
        // A point whose target lies before the row's visible start stays where it is, and with the
        // pointer past row.end no point moves.
        if (source + delta < row.start || to > row.end)
            continue;
        int32_t target = source + delta;
        // A key frame never passes its neighbour: it stops one sample short.
        if (RubberPoint* next = NextCurvePoint(p); delta > 0 && next)
            target = std::min(target, CurvePosToSourcePos(m_object, next->rp_Position) - 1);
        // For a move to the left, a previous key at 400 stops a key at 450 dragged by -100 at 401
        // instead of 350.
        if (RubberPoint* prev = PrevCurvePoint(p); delta < 0 && prev)
            target = std::max(target, CurvePosToSourcePos(m_object, prev->rp_Position) + 1);
        SetPointPositionAndValue(m_object, curve, p, SourcePosToCurvePos(m_object, target), p->rp_Value);
        moved = true;
    }
    // Moved on even if no point could follow, so the next step counts from here.
    m_lastPoint = point;
    return moved;
}

bool CTimeLineKeyframesFX::DeleteMarker(TLMarker& marker)
{
    RubberCurve* curve = Curve();
    RubberPoint* point = PointAt(marker.position);
    if (!point)
        return false;
    RemoveCurvePoint(point, curve);
    // The count is read after the removal. With the last point gone the curve itself goes too, so
    // the local curve pointer must not be used below this block.
    if (curve->rb_PointCount == 0) {
        RubberDeleteCurve(m_object, m_effectId);
        RubberSetPassive(m_object, m_effectId, &m_pluginClass, &m_parameter);
    }
    // Sent last, when the point and possibly the curve are already gone.
    NotifyObjectValueEvent(nullptr, m_object, ObjectEvent::CurveChanged, m_effectId);
    return true;
}

bool CTimeLineKeyframesFX::SelectNextMarker(TLMarker& marker, int32_t position)
{
    return SelectPoint(marker, FindNextPointAfter(Curve(), SourcePosToCurvePos(m_object, position)));
}

bool CTimeLineKeyframesFX::SelectPrevMarker(TLMarker& marker, int32_t position)
{
    return SelectPoint(marker, FindPrevPointBefore(Curve(), SourcePosToCurvePos(m_object, position)));
}

void CTimeLineKeyframesFX::DeselectAll() { DeselectCurvePoints(Curve()); }

bool CTimeLineKeyframesFX::SelectFirstMarker(TLMarker& marker) { return SelectPoint(marker, FirstCurvePoint(Curve())); }

bool CTimeLineKeyframesFX::SelectLastMarker(TLMarker& marker) { return SelectPoint(marker, LastCurvePoint(Curve())); }

bool CTimeLineKeyframesFX::SelectMarker(TLMarker& marker) { return SelectPoint(marker, PointAt(marker.position)); }
