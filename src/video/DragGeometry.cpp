#include "video/DragGeometry.h"

#include "model/Curves.h"
#include "model/EffectValues.h"
#include "video/GeometryInternal.h"
#include "video/ObjectGeometry.h"

#include <cmath>

namespace {

enum Corner { LT = 0, RT = 1, RB = 2, LB = 3 };
constexpr double kSmall = 1e-9;

uint32_t HandleOf(uint32_t flags) { return flags & DRAG_HANDLE_MASK; }

DPoint Centre(const DoubleRect& r) { return DPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

DPoint CorrectPoint(DPoint p, double f, bool undo)
{
    Quad q{{p, p, p, p}};
    CorrectForAspect(&q, f, undo);
    return q.p[0];
}

// Turns the quadrangle about a centre in the displayed (square-pixel) frame.
Quad RotateCorrected(const Quad& q, double angle, DPoint centre, double f)
{
    Quad c = q;
    CorrectForAspect(&c, f, false);
    c = RotateQuad(c, angle, CorrectPoint(centre, f, false));
    CorrectForAspect(&c, f, true);
    return c;
}

using video_geometry::CurrentRect;

bool HasCornerPoint(PlayListEntry* object, int32_t position)
{
    return FindPointAtArrangementPosById(object, FX_3D_VIDEO_LEFT, position, false) != nullptr;
}

double Length(DPoint a, DPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The signed distance of p beyond `to` along the direction from `from` to `to`.
double Beyond(DPoint from, DPoint to, DPoint p)
{
    const double length = Length(from, to);
    return ((p.x - to.x) * (to.x - from.x) + (p.y - to.y) * (to.y - from.y)) / length;
}

DPoint Midpoint(DPoint a, DPoint b) { return DPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The part of the quadrangle that stays where it is for a handle.
DPoint FixedPart(const Quad& q, uint32_t handle)
{
    switch (handle) {
    case 1: return q.p[RB];
    case 2: return q.p[LB];
    case 3: return q.p[LT];
    case 4: return q.p[RT];
    case 5: return Midpoint(q.p[RT], q.p[RB]);
    case 6: return Midpoint(q.p[LB], q.p[RB]);
    case 7: return Midpoint(q.p[LT], q.p[LB]);
    case 8: return Midpoint(q.p[LT], q.p[RT]);
    default: return q.p[LT];
    }
}

// The rectangle with the edges that meet at the handle's corner moved so
// that it gets the new size.
DoubleRect ResizeAtHandle(const DoubleRect& r, uint32_t handle, double width, double height)
{
    DoubleRect n = r;
    if (handle == 1 || handle == 4 || handle == 5)
        n.left = r.right - width;
    if (handle == 2 || handle == 3 || handle == 7)
        n.right = r.left + width;
    if (handle == 1 || handle == 2 || handle == 6)
        n.top = r.bottom - height;
    if (handle == 3 || handle == 4 || handle == 8)
        n.bottom = r.top + height;
    return n;
}

DoubleRect Shifted(const DoubleRect& r, double dx, double dy)
{
    return DoubleRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace

uint32_t FitFlagsForHandle(uint32_t handle)
{
    static const uint32_t flags[9] = {0, 0xA0, 0x90, 0x50, 0x60, 0x22, 0x83, 0x12, 0x43};
    return handle < 9 ? flags[handle] : 0;
}

double MapLinear(double x, double from0, double from1, double to0, double to1)
{
    const double span = from1 - from0;
    if (std::fabs(span) < kSmall)
        return to0;
    const double scale = (to1 - to0) / span;
    // From the nearer end, so that a point on an end lands exactly on its image.
    if (std::fabs(x - from0) <= std::fabs(x - from1))
        return to0 + (x - from0) * scale;
    return to1 + (x - from1) * scale;
}

RECT MapRectBetweenRects(const RECT& rect, const RECT& from, const RECT& to)
{
    const double fw = from.right - from.left, fh = from.bottom - from.top;
    if (fw <= 0 || fh <= 0)
        return RECT{0, 0, 0, 0};
    const double sx = (to.right - to.left) / fw, sy = (to.bottom - to.top) / fh;
    auto x = [&](LONG v) { return static_cast<LONG>(std::lround(to.left + (v - from.left) * sx)); };
    auto y = [&](LONG v) { return static_cast<LONG>(std::lround(to.top + (v - from.top) * sy)); };
    return RECT{x(rect.left), y(rect.top), x(rect.right), y(rect.bottom)};
}

Quad ConstrainDraggedQuad(const Quad& quad, uint32_t flags)
{
    Quad q = quad;
    DPoint* p = q.p;
    const uint32_t h = HandleOf(flags);
    switch (h) {
    case 1: p[LB].x = p[LT].x, p[RT].y = p[LT].y; break;
    case 2: p[RB].x = p[RT].x, p[LT].y = p[RT].y; break;
    case 3: p[RT].x = p[RB].x, p[LB].y = p[RB].y; break;
    case 4: p[LT].x = p[LB].x, p[RB].y = p[LB].y; break;
    case 5: p[LT].y = p[RT].y, p[LB].y = p[RB].y; break;
    case 6: p[LT].x = p[LB].x, p[RT].x = p[RB].x; break;
    case 7: p[RT].y = p[LT].y, p[RB].y = p[LB].y; break;
    case 8: p[RB].x = p[RT].x, p[LB].x = p[LT].x; break;
    default: return q;
    }
    // A dragged side that passed the fixed one collapses onto it.
    if (p[RB].x < p[LT].x) {
        if (h == 1 || h == 4 || h == 5)
            p[LT].x = p[RT].x, p[LB].x = p[RB].x;
        else if (h == 2 || h == 3 || h == 7)
            p[RT].x = p[LT].x, p[RB].x = p[LB].x;
    }
    if (p[RB].y < p[LT].y) {
        if (h == 1 || h == 2 || h == 6)
            p[LT].y = p[LB].y, p[RT].y = p[RB].y;
        else if (h == 3 || h == 4 || h == 8)
            p[LB].y = p[LT].y, p[RB].y = p[RT].y;
    }
    return q;
}

Quad KeepAspectOnDrag(const Quad& quad, double aspect, uint32_t flags)
{
    const uint32_t h = HandleOf(flags);
    const DoubleRect b = GetQuadBounds(quad);
    const RECT box{static_cast<LONG>(std::floor(b.left)), static_cast<LONG>(std::floor(b.top)),
                   static_cast<LONG>(std::ceil(b.right)), static_cast<LONG>(std::ceil(b.bottom))};
    RECT fit = FitRectToAspect(box, aspect, FitFlagsForHandle(h));
    if (fit.right <= fit.left || fit.bottom <= fit.top)
        return quad;
    // Rounding may put an edge-dragged picture off the box's centre by a pixel.
    if ((h == 6 || h == 8) && std::fabs((fit.left + fit.right) / 2.0 - (box.left + box.right) / 2.0) > 0.1) {
        if ((fit.left + fit.right) / 2.0 > (box.left + box.right) / 2.0)
            --fit.left;
        else
            ++fit.right;
    }
    if ((h == 5 || h == 7) && std::fabs((fit.top + fit.bottom) / 2.0 - (box.top + box.bottom) / 2.0) > 0.1) {
        if ((fit.top + fit.bottom) / 2.0 > (box.top + box.bottom) / 2.0)
            --fit.top;
        else
            ++fit.bottom;
    }
    Quad q = quad;
    if (fit.left != box.left || fit.right != box.right)
        for (DPoint& p : q.p)
            p.x = MapLinear(p.x, box.left, box.right, fit.left, fit.right);
    if (fit.top != box.top || fit.bottom != box.bottom)
        for (DPoint& p : q.p)
            p.y = MapLinear(p.y, box.top, box.bottom, fit.top, fit.bottom);
    return q;
}

CornerOffsets GetQuadInsets(const Quad& q, const DoubleRect& r)
{
    CornerOffsets o{0, 0, 0, 0};
    if (q.p[LT].x - r.left > 0)
        o.left = q.p[LT].x - r.left;
    else if (q.p[LB].x > r.left)
        o.left = r.left - q.p[LB].x;
    if (q.p[LT].y - r.top > 0)
        o.top = q.p[LT].y - r.top;
    else if (q.p[RT].y > r.top)
        o.top = r.top - q.p[RT].y;
    if (r.right - q.p[RT].x > 0)
        o.right = r.right - q.p[RT].x;
    else if (q.p[RB].x < r.right)
        o.right = q.p[RB].x - r.right;
    if (r.bottom - q.p[LB].y > 0)
        o.bottom = r.bottom - q.p[LB].y;
    else if (q.p[RB].y < r.bottom)
        o.bottom = q.p[RB].y - r.bottom;
    return o;
}

void SetCornerOffsetsFromQuad(PlayListEntry* object, const ProjektInfo*, int32_t position, const DoubleRect& r,
                              const Quad& q)
{
    if (!object)
        return;
    const CornerOffsets insets = GetQuadInsets(q, r);
    const CornerOffsets curve = GetCornerCurveOffsets(object, position, r);
    const double parts[4] = {insets.left - curve.left, insets.top - curve.top, insets.right - curve.right,
                             insets.bottom - curve.bottom};
    const double width = r.right - r.left, height = r.bottom - r.top;
    bool any = false;
    for (double part : parts)
        any = any || std::fabs(part) > 1e-6;
    if (!any) {
        SFXSetPassive(object, FX_3D_VIDEO_LEFT);
        return;
    }
    SFXSetActive(object, FX_3D_VIDEO_LEFT);
    for (int i = 0; i < 4; ++i)
        SetCornerOffsetValue(object, FX_3D_VIDEO_LEFT + i, parts[i], i % 2 == 0 ? width : height);
}

void SetCornerOffsetPointsFromQuad(PlayListEntry* object, int32_t position, const Quad& q, const DoubleRect& r)
{
    if (!object)
        return;
    const CornerOffsets o = GetQuadInsets(q, r);
    const double parts[4] = {o.left, o.top, o.right, o.bottom};
    const double width = r.right - r.left, height = r.bottom - r.top;
    for (int i = 0; i < 4; ++i)
        SetCornerOffsetPoint(object, position, FX_3D_VIDEO_LEFT + i, parts[i], i % 2 == 0 ? width : height);
}

Quad NormalizeDraggedQuad(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                          double outputAspect, const Quad& wanted, double wantedAspect, uint32_t flags)
{
    const double f = GetAspectCorrectionFactor(output, outputAspect);
    const DoubleRect r = CurrentRect(object, arrangement, position, output, outputAspect);
    const DPoint centre = Centre(r);
    const double z = GetZRotationRadians(object, position);
    Quad q = wanted;
    if (z != 0.0)
        q = RotateCorrected(q, z, centre, f);
    if (!SFXIsActive(object, FX_3D_VIDEO_LEFT) && (flags & (DRAG_RECTANGULAR | DRAG_KEEP_ASPECT)))
        q = ConstrainDraggedQuad(q, flags);
    if ((flags & DRAG_KEEP_ASPECT) && HandleOf(flags) != DRAG_MOVE && f > 0)
        q = KeepAspectOnDrag(q, wantedAspect / f, flags);
    if (z != 0.0) {
        // The picture turns about its own centre: move the unturned shape so
        // that turning it there lands where the user dragged it.
        const DPoint now = Centre(GetQuadBounds(q));
        if (std::fabs(now.x - centre.x) > kSmall || std::fabs(now.y - centre.y) > kSmall) {
            const Quad moved = RotateCorrected(Quad{{now, now, now, now}}, -z, centre, f);
            const double dx = moved.p[0].x - now.x, dy = moved.p[0].y - now.y;
            for (DPoint& p : q.p)
                p.x += dx, p.y += dy;
        }
    }
    return q;
}

HRESULT SetObjectGeometryFromQuad(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                                  double outputAspect, const Quad& wanted, double wantedAspect, uint32_t flags)
{
    if (!object)
        return E_POINTER;
    if (HasXYRotation(object))
        return SetObjectGeometryFrom3DDrag(object, arrangement, position, output, outputAspect, wanted, wantedAspect,
                                           flags);
    const Quad q = NormalizeDraggedQuad(object, arrangement, position, output, outputAspect, wanted, wantedAspect,
                                        flags);
    const DoubleRect b = GetQuadBounds(q);
    if (HandleOf(flags) == DRAG_MOVE) {
        SetObjectXForLeft(object, arrangement, position, output, outputAspect, b.left);
        SetObjectYForTop(object, arrangement, position, output, outputAspect, b.top);
        return S_OK;
    }
    SetObjectSizePosFromScale(object, arrangement, position, output, outputAspect, b.left, b.top, b.right - b.left,
                              b.bottom - b.top);
    if (!(flags & (DRAG_RECTANGULAR | DRAG_KEEP_ASPECT)))
        SetCornerOffsetsFromQuad(object, arrangement, position, b, q);
    return S_OK;
}

HRESULT SetObjectGeometryPointsFromQuad(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position,
                                        SIZE output, double outputAspect, const Quad& wanted, double wantedAspect,
                                        uint32_t flags)
{
    if (!object)
        return E_POINTER;
    const Quad q = NormalizeDraggedQuad(object, arrangement, position, output, outputAspect, wanted, wantedAspect,
                                        flags);
    const DoubleRect b = GetQuadBounds(q);
    const bool cornerPoint = HasCornerPoint(object, position);
    if (HandleOf(flags) == DRAG_MOVE && cornerPoint) {
        // Only the x and y curves move: no size points are added.
        SetObjectPositionPointsFromRect(object, arrangement, position, output, outputAspect, b.left, b.top);
        return S_OK;
    }
    SetObjectSizePosFromRect(object, arrangement, position, output, outputAspect, b);
    if (!((flags & (DRAG_RECTANGULAR | DRAG_KEEP_ASPECT)) && cornerPoint))
        SetCornerOffsetPointsFromQuad(object, position, q, b);
    return S_OK;
}

HRESULT SetObjectGeometryFrom3DDrag(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position,
                                    SIZE output, double outputAspect, const Quad& wanted, double wantedAspect,
                                    uint32_t flags)
{
    if (!object)
        return E_POINTER;
    const uint32_t h = HandleOf(flags);
    const DoubleRect r = CurrentRect(object, arrangement, position, output, outputAspect);
    auto project = [&](const DoubleRect& rect) {
        return GetObjectDestCorners(object, position, output, outputAspect, rect);
    };
    const Quad p = project(r);
    DoubleRect n = r;
    if (h >= 5 && h <= 8) {
        const bool horizontal = h == 5 || h == 7;
        const double before = horizontal ? GetQuadWidth(p) : GetQuadHeight(p);
        if (std::fabs(before) < kSmall)
            return E_FAIL;
        const double ratio = (horizontal ? GetQuadWidth(wanted) : GetQuadHeight(wanted)) / before;
        n = ResizeAtHandle(r, h, (r.right - r.left) * (horizontal ? ratio : 1.0),
                           (r.bottom - r.top) * (horizontal ? 1.0 : ratio));
    } else if (h >= 1 && h <= 4) {
        // Edges meeting at the dragged corner c: the horizontal one runs from
        // its neighbour across, the vertical one from its neighbour above or below.
        static const int across[4] = {RT, LT, LB, RB};
        static const int upDown[4] = {LB, RB, RT, LT};
        const int c = static_cast<int>(h) - 1;
        DoubleRect candidate = r;
        for (int step = 0; step < 8; ++step) {
            const Quad now = project(candidate);
            const double ew = Length(now.p[across[c]], now.p[c]), eh = Length(now.p[upDown[c]], now.p[c]);
            if (ew < kSmall || eh < kSmall)
                return E_FAIL;
            const double dw = Beyond(now.p[across[c]], now.p[c], wanted.p[c]);
            const double dh = Beyond(now.p[upDown[c]], now.p[c], wanted.p[c]);
            const double width = (candidate.right - candidate.left) * (ew + dw) / ew;
            const double height = (candidate.bottom - candidate.top) * (eh + dh) / eh;
            if (!(width > 0) || !(height > 0))
                return E_FAIL;
            candidate = ResizeAtHandle(candidate, h, width, height);
            // Keep the opposite corner where it was before the next round.
            const Quad moved = project(candidate);
            candidate = Shifted(candidate, p.p[(c + 2) % 4].x - moved.p[(c + 2) % 4].x,
                                p.p[(c + 2) % 4].y - moved.p[(c + 2) % 4].y);
            if (std::fabs(dw) < 0.01 && std::fabs(dh) < 0.01)
                break;
        }
        n = candidate;
    }
    if ((flags & DRAG_KEEP_ASPECT) && h != DRAG_MOVE && h != 0) {
        const double f = GetAspectCorrectionFactor(output, outputAspect);
        n = FitRectToAspect(n, wantedAspect / f, FitFlagsForHandle(h));
        if (n.right - n.left <= 0)
            return E_FAIL;
    }
    if (h == DRAG_MOVE) {
        n = Shifted(r, wanted.p[LT].x - p.p[LT].x, wanted.p[LT].y - p.p[LT].y);
    } else if (h != 0) {
        const DPoint before = FixedPart(p, h), after = FixedPart(project(n), h);
        n = Shifted(n, before.x - after.x, before.y - after.y);
    }
    SetObjectSizePosFromScale(object, arrangement, position, output, outputAspect, n.left, n.top, n.right - n.left,
                              n.bottom - n.top);
    return S_OK;
}

void ResetObjectGeometry(PlayListEntry* object)
{
    if (!object)
        return;
    ResetObjectSizePosEffects(object);
    SFXSetPassive(object, FX_3D_VIDEO_LEFT);
    for (int32_t id = FX_3D_VIDEO_LEFT; id <= FX_3D_VIDEO_BOT; ++id)
        object->ple_FXValues[id] = 0;
}
