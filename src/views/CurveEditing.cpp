/*
 * Maps curve values to pixel rows and back, finds the point or line under the mouse, and changes
 * the edited curve accordingly. The hit tests convert stored points to pixels and share one search
 * for the nearest, whose radius follows the handle size of the draw mode. The mouse handler grabs
 * a point in OnButtonDown, turns later mouse positions back into stored position and value in
 * OnMouseMove, and closes the gesture with an undo step in OnButtonUp. Moves and releases without
 * a grabbed point are turned down.
 */
#include "views/CurveEditing.h"

#include "core/MainFrameServices.h"
#include "core/Rounding.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "platform/com/RefCounted.h"
#include "views/ArrangerHitTests.h"
#include "views/DrawingDriver.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewHitTests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr int32_t kDrawModes = 3;
// Compared with "less than", so a distance of 3 rows is a hit and 4 is not.
constexpr int32_t kLineHitPixels = 4;

// Shared by all projects and indexed by draw mode. CurveHandleSizeOfDrawMode hands out references
// into it, so a size set there changes both the drawn handles and the hit radius.
CurveHandleSize g_HandleSizes[kDrawModes];

// The body of the object in the view track's co-ordinates.
bool ObjectBody(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack, PlayListEntry* object,
                TrackViewRect* body)
{
    if (!viewTrack || !object)
        return false;
    // A null track costs a search through the project on each call. Callers that convert many
    // points should pass the track.
    if (!track)
        track = FindTrackOfObjectInProjekt(project, object);
    return GetObjectViewRect(body, *viewTrack, object, track, project, TV_LEVEL_BODY, TV_ORIGIN_VIEW, 0);
}

// Takes an arrangement position, and both ends of the view count as visible.
bool InVisibleRange(const TrackViewRect* viewTrack, int32_t position)
{
    return position >= viewTrack->tv_FirstPos && position <= viewTrack->tv_LastPos;
}

// The nearest point by a distance in pixels, within the hit radius.
template <class Distance>
RubberPoint* NearestWithinRadius(ProjektInfo* project, RubberCurve* curve, Distance distance)
{
    // The distance function returns false for a point that is not to be considered. The strict
    // comparison keeps the earlier of two equally near points.
    RubberPoint* best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (RubberPoint* p = FirstPoint(curve); p; p = NextPoint(p)) {
        double d = 0;
        if (!distance(p, &d))
            continue;
        if (d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    // Testing the nearest point alone is enough: when it lies too far off, so do all the others.
    if (best && RoundToLong(bestDistance, 1.0) <= GetCurveHandleTolerance(project))
        return best;
    return nullptr;
}

} // namespace

// ---- values and rows --------------------------------------------------------------

int32_t CurveValueToY(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack, PlayListEntry* object,
                      const RubberCurve* curve, int32_t value)
{
    // An empty or reversed value range has no rows to map to, and would make the division below
    // one by zero or turn the curve over.
    if (!viewTrack || !curve || curve->rb_Maximum <= curve->rb_Minimum)
        return 0;
    TrackViewRect body{};
    if (!ObjectBody(project, track, viewTrack, object, &body))
        return viewTrack->tv_Top;
    // The difference is formed in double, since two int32_t limits far apart could overflow.
    const double span = static_cast<double>(curve->rb_Maximum) - curve->rb_Minimum;
    // One row is left free at the top and one is taken off the height at the bottom. With a body
    // at row 100, 102 rows high, and values from 0 to 1000, the value 250 lies (1000 - 250) * 100
    // / 1000 = 75 rows below row 101, at row 176.
    return body.tv_Top + 1 +
           RoundToLong((static_cast<double>(curve->rb_Maximum) - value) * (body.tv_Height - 2) / span, 0.5);
}

int32_t YToCurveValue(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack, PlayListEntry* object,
                      const RubberCurve* curve, int32_t y)
{
    if (!viewTrack || !curve)
        return 0;
    TrackViewRect body{};
    if (!ObjectBody(project, track, viewTrack, object, &body))
        return 0;
    // A body this low has no rows to share out, and its height less 2 may not be divided by.
    if (body.tv_Height <= 2)
        return curve->rb_Maximum;
    const double span = static_cast<double>(curve->rb_Maximum) - curve->rb_Minimum;
    // Inverse of CurveValueToY: row 176 in a body at row 100, 102 rows high, gives 1000 - 1000 *
    // 75 / 100 = 250. The result is not limited here, so a row above the body yields more than
    // rb_Maximum.
    return curve->rb_Maximum -
           RoundToLong(span * (static_cast<double>(y) - body.tv_Top - 1) / (body.tv_Height - 2), 0.5);
}

// ---- hit tests --------------------------------------------------------------------------

CurveHandleSize& CurveHandleSizeOfDrawMode(int32_t drawMode)
{
    // A draw mode outside the table uses entry 0, so the reference is valid for any number.
    return g_HandleSizes[drawMode >= 0 && drawMode < kDrawModes ? drawMode : 0];
}

CurveHandleSize GetCurveHandleSize(const ProjektInfo* project)
{
    return CurveHandleSizeOfDrawMode(project ? project->pi_DrawMode : 0);
}

int32_t GetCurveHandleTolerance(const ProjektInfo* project)
{
    const CurveHandleSize size = GetCurveHandleSize(project);
    // The whole side counts, not half of it: a 6 x 6 handle reaches 3 pixels from its centre but
    // is grabbed from up to 9 away.
    return std::max(size.width, size.height) + 3;
}

RubberPoint* HitTestPoint2D(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack,
                            PlayListEntry* object, int32_t x, int32_t y)
{
    RubberCurve* curve = GetEditedCurve(object);
    if (!viewTrack || !curve)
        return nullptr;
    const double f = GetCurveTimeFactor(object);
    return NearestWithinRadius(project, curve, [&](const RubberPoint* p, double* d) {
        // The position is checked before the pixels are: a point outside the view's range cannot
        // be hit, even if its distance is within the radius.
        const int32_t at = GetPointArrangementPos(object, p, f);
        if (!InVisibleRange(viewTrack, at))
            return false;
        const double dx = SampleToViewX(at, *viewTrack, project) - x;
        const double dy = CurveValueToY(project, track, viewTrack, object, curve, p->rp_Value) - y;
        *d = std::sqrt(dx * dx + dy * dy);
        return true;
    });
}

RubberPoint* HitTestKeyX(ProjektInfo* project, const TrackViewRect* keyBar, PlayListEntry* object, int32_t x,
                         RubberCurve* curve, bool arrangementPositions)
{
    if (!keyBar || !object || !curve)
        return nullptr;
    const double f = GetCurveTimeFactor(object);
    return NearestWithinRadius(project, curve, [&](const RubberPoint* p, double* d) {
        // Positions already in the arrangement are used as they are, the others go through the
        // object's time factor.
        const int32_t at = arrangementPositions ? p->rp_Position : GetPointArrangementPos(object, p, f);
        if (!InVisibleRange(keyBar, at))
            return false;
        *d = std::fabs(static_cast<double>(SampleToViewX(at, *keyBar, project)) - x);
        return true;
    });
}

bool HitCurveLine(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack, PlayListEntry* object,
                  int32_t x, int32_t y)
{
    RubberCurve* curve = GetEditedCurve(object);
    if (!viewTrack || !curve)
        return false;
    // The curve is evaluated at the mouse's arrangement position, and only the vertical distance
    // to that row is measured.
    const int32_t value = EvaluateCurve(object, curve, ViewXToSample(x, *viewTrack, project),
                                        GetCurveTimeFactor(object));
    if (std::abs(CurveValueToY(project, track, viewTrack, object, curve, value) - y) < kLineHitPixels)
        return true;
    // A point's radius is normally wider than the band around the line, so the mouse can be on a
    // point while it misses the line.
    return HitTestPoint2D(project, track, viewTrack, object, x, y) != nullptr;
}

// ---- redraw, selection marks, status -------------------------------------------------------

void MarkObjectForRedraw(PlayListEntry* object, ProjektInfo* project)
{
    if (!object)
        return;
    // The object and its track are marked before RedrawDirtyTracks is called, so that the redraw
    // finds the marks.
    object->ple_Flags |= PLE_REDRAW;
    if (SampleInfo* track = FindTrackOfObjectInProjekt(project, object))
        track->si_RedrawTrack = 1;
    if (project)
        RedrawDirtyTracks(project);
}

void UpdateSelectionMarks(ProjektInfo* project, PlayListEntry* object, const TrackViewRect* viewTrack)
{
    if (!object)
        return;
    bool redraw = false;
    for (int32_t id = 0; id <= FX_LIGHTS_LUMA; ++id) {
        if (id == FX_GENERAL_VFX_PLUGIN_EFFECT)
            continue;
        for (RubberPoint* p = FirstPoint(GetRubberCurve(object, id, false)); p; p = NextPoint(p)) {
            const bool selected = p->rp_Flags & RPF_SELECTED;
            // Has to be worked out before the next line overwrites the drawn mark it compares
            // with.
            const bool changed = selected != ((p->rp_Flags & RPF_DRAWN_SELECTED) != 0);
            p->rp_Flags = selected ? p->rp_Flags | RPF_DRAWN_SELECTED : p->rp_Flags & ~RPF_DRAWN_SELECTED;
            // This mark is carried over in the same way, but a change of it alone asks for no
            // redraw.
            p->rp_Flags = (p->rp_Flags & RPF_MARK_4) ? p->rp_Flags | RPF_DRAWN_4 : p->rp_Flags & ~RPF_DRAWN_4;
            if (changed && viewTrack && p->rp_Position > viewTrack->tv_FirstPos &&
                p->rp_Position < viewTrack->tv_LastPos)
                redraw = true;
        }
    }
    // One redraw serves all curves of the object, however many points changed.
    if (redraw)
        MarkObjectForRedraw(object, project);
}

void ShowPointInStatus(const RubberPoint* point)
{
    if (!point)
        return;
    // Two numbers of at most 11 characters, the space and the final zero need 24 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "%8ld %8ld", static_cast<long>(point->rp_Position),
                  static_cast<long>(point->rp_Value));
    GetMainFrameServices().SetStatusText(text);
}

bool IsOnEditedCurve(ProjektInfo* project, int32_t x, int32_t y)
{
    SampleInfo* track = nullptr;
    TrackViewRect* viewTrack = HitTestObject(project, x, y, &track);
    PlayListEntry* object = viewTrack ? FindObjectAtPoint(project, x, y) : nullptr;
    return object && HitCurveLine(project, track, viewTrack, object, x, y);
}

RubberPoint* AddPointOnCurveLine(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack,
                                 PlayListEntry* object, int32_t x, int32_t y)
{
    RubberCurve* curve = GetEditedCurve(object);
    // HitCurveLine also reports a hit on a point, so points have to be ruled out separately. It
    // returns false for a null view track as well, which is why viewTrack can be dereferenced
    // below.
    if (!curve || HitTestPoint2D(project, track, viewTrack, object, x, y) ||
        !HitCurveLine(project, track, viewTrack, object, x, y))
        return nullptr;
    // Near the object's ends the mouse may map to a position just outside it. The value below is
    // read at the limited position, so point and line agree.
    const int32_t at = std::clamp(ViewXToSample(x, *viewTrack, project), object->ple_StartZeit, object->ple_EndZeit);
    const int32_t value = EvaluateCurve(object, curve, at, GetCurveTimeFactor(object));
    // The distance from the object's start is counted on from its first source sample: an object
    // at 10000 with start sample 500 gives 2500 for position 12000.
    const int32_t local = at - object->ple_StartZeit + object->ple_StartSample;
    return AddCurvePoint(object, curve, local, value, 0, -1.0, true);
}

bool ResetPointAtMouse(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack, PlayListEntry* object,
                       int32_t x, int32_t y)
{
    // An existing point goes before the line. A miss on both leaves before the redraw and the undo
    // step.
    if (RubberPoint* point = HitTestPoint2D(project, track, viewTrack, object, x, y))
        ResetPointValue(object, GetEditedCurve(object), point);
    else if (!AddPointOnCurveLine(project, track, viewTrack, object, x, y))
        return false;
    MarkObjectForRedraw(object, project);
    CreateUndoProjekt(project);
    return true;
}

// ---- the mouse handler ----------------------------------------------------------------------

namespace {

// Holds plain pointers to the view track, object, curve and point from button down to button up.
// It does not own them, so they have to stay alive for the whole gesture.
class CObjectRubberMouseHandler final : public RefCounted<IMouseHandler> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IMouseHandler || iid == IID_IUnknown) {
            *object = static_cast<IMouseHandler*>(this);
            // The pointer handed out carries its own reference, which the caller releases.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    bool IsEnabled() override { return true; }

    bool OnButtonDown(ProjektInfo* project, int32_t x, int32_t y, uint32_t) override
    {
        // Drops what an earlier gesture left, so a press that hits nothing cannot go on dragging
        // the old point.
        Clear();
        SampleInfo* track = nullptr;
        TrackViewRect* viewTrack = HitTestObject(project, x, y, &track);
        PlayListEntry* object = viewTrack ? FindObjectAtPoint(project, x, y) : nullptr;
        if (!object)
            return false;
        RubberCurve* curve = GetEditedCurve(object);
        if (!curve)
            return false;
        // A press selects at most one point of the curve, so the former selection goes before the
        // new point is marked.
        ClearPointSelection(curve);
        RubberPoint* point = HitTestPoint2D(project, track, viewTrack, object, x, y);
        if (!point)
            return false;
        point->rp_Flags |= RPF_SELECTED;
        UpdateSelectionMarks(project, object, viewTrack);
        m_viewTrack = viewTrack;
        m_object = object;
        m_curve = curve;
        m_point = point;
        // Tracking is switched on last, when every pointer is known to be set.
        m_flags = kTracking;
        return true;
    }

    bool IsTracking() override { return m_flags & kTracking; }

    bool OnMouseMove(ProjektInfo* project, uint32_t keys, int32_t x, int32_t y) override
    {
        if (!Holding())
            return false;
        const uint32_t modifiers = keys & (MOUSE_KEY_SHIFT | MOUSE_KEY_CONTROL);
        int32_t position = m_point->rp_Position;
        // Shift alone keeps the position and Control alone keeps the value. With both keys or
        // neither, both follow the mouse.
        if (modifiers != MOUSE_KEY_SHIFT)
            position = ArrangementToStored(m_object, ViewXToSample(x, *m_viewTrack, project),
                                           GetCurveTimeFactor(m_object));
        // The flags stay set for the rest of the gesture, so a point dragged away and back still
        // counts as moved.
        if (position != m_point->rp_Position)
            m_flags |= kPositionChanged;
        int32_t value = m_point->rp_Value;
        if (modifiers != MOUSE_KEY_CONTROL)
            value = YToCurveValue(project, FindTrackOfObjectInProjekt(project, m_object), m_viewTrack, m_object,
                                  m_curve, y);
        if (value != m_point->rp_Value)
            m_flags |= kValueChanged;
        // Mouse moves that end on the same position and value cause no redraw.
        if (position != m_point->rp_Position || value != m_point->rp_Value) {
            SetPointPositionAndValue(m_object, m_curve, m_point, position, value);
            MarkObjectForRedraw(m_object, project);
            ShowPointInStatus(m_point);
        }
        return true;
    }

    bool OnButtonUp(ProjektInfo* project, uint32_t keys) override
    {
        if (!Holding())
            return false;
        const uint32_t both = MOUSE_KEY_SHIFT | MOUSE_KEY_CONTROL;
        // Shift and Control held at release delete the point, but only if it was never moved. A
        // drag with both keys ends as a normal drag.
        if ((keys & both) == both && !(m_flags & (kPositionChanged | kValueChanged)))
            RemoveCurvePoint(m_point, m_curve);
        // The point may be gone by now, so from here on only the curve and the object are used.
        UpdateCurveValueRange(m_curve);
        MarkObjectForRedraw(m_object, project);
        CreateUndoProjekt(project);
        Clear();
        return true;
    }

private:
    static constexpr uint32_t kTracking = 0x1;
    static constexpr uint32_t kPositionChanged = 0x2;
    static constexpr uint32_t kValueChanged = 0x4;

    bool Holding() const { return (m_flags & kTracking) && m_viewTrack && m_object && m_curve && m_point; }

    void Clear()
    {
        m_viewTrack = nullptr;
        m_object = nullptr;
        m_curve = nullptr;
        m_point = nullptr;
        m_flags = 0;
    }

    TrackViewRect* m_viewTrack = nullptr;
    PlayListEntry* m_object = nullptr;
    RubberCurve* m_curve = nullptr;
    RubberPoint* m_point = nullptr;
    uint32_t m_flags = 0;
};

} // namespace

IMouseHandler* CreateObjectRubberMouseHandler() { return new (std::nothrow) CObjectRubberMouseHandler(); }
