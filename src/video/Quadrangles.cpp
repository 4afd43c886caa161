/*
 * Computes where the four corners of an object land on the output, and answers questions about
 * such quadrangles: bounds, size, containment and cover. Corners run left top, right top, right
 * bottom, left bottom, with y growing downwards, and the functions rely on this order. An object's
 * angle is its static effect value plus its curve at the position, converted from effect units to
 * degrees or radians. GetObjectDestCorners brings it together: it stretches the rectangle so that
 * turns keep right angles, turns it flat or in space, and takes the stretch back with the same
 * factor.
 */
#include "video/Quadrangles.h"

#include "core/Logger.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "video/ObjectGeometry.h"
#include "video/TraceSources.h"

#include <algorithm>
#include <cmath>

namespace {

// Starting values for searches of a minimum or maximum: the first real coordinate replaces them.
constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr double kHighest = std::numeric_limits<double>::max();

// The units are the effect value of one full turn. Z has its own scale; other ids get the scale of
// X and Y, so callers must pass a rotation id.
int32_t UnitsOf(int32_t id) { return id == RFX_ROTATION_Z ? ROTATION_Z_UNITS : ROTATION_XY_UNITS; }

DPoint CentreOr(DPoint centre, const DoubleRect& bounds)
{
    // Each coordinate is filled in by itself, so a caller can fix x and leave y to the middle of
    // the bounds.
    if (centre.x == NO_CENTRE)
        centre.x = (bounds.left + bounds.right) / 2;
    if (centre.y == NO_CENTRE)
        centre.y = (bounds.top + bounds.bottom) / 2;
    return centre;
}

} // namespace

void CorrectForAspect(Quad* q, double f, bool undo)
{
    // One axis is stretched and neither is shrunk: a factor of 2 doubles x, a factor of 0.5
    // doubles y. Undoing needs the same factor. A factor of 1, 0 or below leaves the points alone.
    for (DPoint& p : q->p) {
        if (f > 1.0)
            p.x = undo ? p.x / f : p.x * f;
        else if (f < 1.0 && f > 0.0)
            p.y = undo ? p.y * f : p.y / f;
    }
}

double Pi()
{
    static const double pi = 4.0 * std::atan(1.0);
    return pi;
}
double DegreesToRadians(double degrees) { return Pi() * degrees / 180.0; }
double RadiansToDegrees(double radians) { return radians * 180.0 / Pi(); }

double NormalizeDegrees(double d)
{
    // trunc rounds towards zero, so the extra 1 lifts the angle above zero: -450 gives 1 - (-1) =
    // 2 turns and becomes 270, -90 gets one turn and also becomes 270.
    if (d < 0)
        d += (1 - std::trunc(d / 360)) * 360;
    // 360 itself stays 360 while 720 becomes 0, so both ends of the range can come back.
    if (d > 360)
        d -= std::trunc(d / 360) * 360;
    return d;
}

double EffectValueToDegrees(int64_t value, int32_t units) { return static_cast<double>(value) / units * 360.0; }

int32_t DegToEffectValue(double degrees, int32_t units)
{
    // The angles that belong to the largest and smallest 32-bit value. Beyond them the cast below
    // would not fit, so whole turns are dropped first; within them, several turns are kept.
    const double high = 2147483647.0 / units * 360.0, low = -2147483648.0 / units * 360.0;
    if (degrees > high || degrees < low) {
        TracePrintf("%s(%ld) DegToEffectValue ERROR: %s - reducing to 0->360 range\n", kVideo3Source, 0L + __LINE__,
                    degrees > high ? "OVERFLOW" : "UNDERFFLOW");
        degrees = NormalizeDegrees(degrees);
    }
    return static_cast<int32_t>(std::lround(degrees / 360.0 * units));
}

int64_t CheckRotationValue(int64_t value, int32_t id)
{
    // Values that fit into 32 bits pass unchanged, including those of more than one turn; reducing
    // is only for those that do not fit.
    if (value >= INT32_MIN && value <= INT32_MAX)
        return value;
    TracePrintf("%s(%ld) ROTATION EFFECT VALUE ERROR: %s - reducing to 0->360 range\n", kVideo3Source, 0L + __LINE__,
                value < INT32_MIN ? "UNDERFFLOW" : "OVERFLOW");
    const int64_t units = UnitsOf(id);
    // Integer division also rounds towards zero: -2.5 turns divide to -2, three turns are added
    // and half a turn remains.
    if (value < 0)
        value += (1 - value / units) * units;
    if (value > units)
        value -= (value / units) * units;
    return value;
}

int64_t GetObjectRotationValue(PlayListEntry* object, int32_t position, int32_t id)
{
    if (!object || (id != RFX_ROTATION_Z && id != FX_ROTATION_X && id != FX_ROTATION_Y))
        return 0;
    // Static value and curve add up, each only while it is switched on. The sum is kept in 64 bits
    // and brought into the 32-bit range at the end.
    int64_t value = 0;
    if (SFXIsActive(object, id))
        value += object->ple_FXValues[id];
    if (RubberIsActive(object, id, 0))
        value += GetObjectCurveValueAt(object, position, id);
    return CheckRotationValue(value, id);
}

double GetObjectRotationDegrees(PlayListEntry* object, int32_t position, int32_t id)
{
    return EffectValueToDegrees(GetObjectRotationValue(object, position, id), UnitsOf(id));
}
double GetObjectRotationRadians(PlayListEntry* object, int32_t position, int32_t id)
{
    return DegreesToRadians(GetObjectRotationDegrees(object, position, id));
}
double GetObjectRotationDegreesNormalized(PlayListEntry* object, int32_t position, int32_t id)
{
    return NormalizeDegrees(GetObjectRotationDegrees(object, position, id));
}
double GetZRotationDegrees(PlayListEntry* object, int32_t position)
{
    return GetObjectRotationDegrees(object, position, RFX_ROTATION_Z);
}
double GetStaticRotationDegrees(const PlayListEntry* object, int32_t id)
{
    // Reads the stored value alone, without the curve and without asking whether the effect is
    // switched on.
    return object ? EffectValueToDegrees(object->ple_FXValues[id], UnitsOf(id)) : 0.0;
}
double GetZRotationRadians(PlayListEntry* object, int32_t position)
{
    return GetObjectRotationRadians(object, position, RFX_ROTATION_Z);
}

void SetObjectRotationDegrees(PlayListEntry* object, int32_t position, int32_t id, double degrees)
{
    if (!object)
        return;
    // The curve's share is subtracted because reading the angle adds it again: for 90 degrees
    // wanted with the curve at 30, the static value becomes 60.
    const int64_t curve = RubberIsActive(object, id, 0) ? GetObjectCurveValueAt(object, position, id) : 0;
    const int64_t wanted = DegToEffectValue(degrees, UnitsOf(id));
    // The difference of two values can leave the 32-bit range, so it is checked before the cast.
    SFXSetValue(object, id, static_cast<int32_t>(CheckRotationValue(wanted - curve, id)), true);
}

bool HasXYRotation(const PlayListEntry* object)
{
    if (!object)
        return false;
    // A static value counts only when it is on and not zero, but an active curve counts even where
    // it happens to be zero, as no position is known here.
    for (int32_t id : {FX_ROTATION_X, FX_ROTATION_Y})
        if ((SFXIsActive(object, id) && object->ple_FXValues[id] != 0) || RubberIsActive(object, id, 0))
            return true;
    return false;
}

bool Has3DCorners(const PlayListEntry* object)
{
    if (!object)
        return false;
    // The static values share the switch of the first id, while each of the curves has its own and
    // must be asked one by one.
    if (SFXIsActive(object, FX_3D_VIDEO_LEFT))
        return true;
    for (int32_t id = FX_3D_VIDEO_LEFT; id <= FX_3D_VIDEO_BOT; ++id)
        if (RubberIsActive(object, id, 0))
            return true;
    return false;
}

// ---- points and quadrangles -------------------------------------------------------------

DPoint RotatePoint(DPoint p, double a, DPoint c)
{
    // With y downwards a positive angle turns counter-clockwise on the screen: at 90 degrees the
    // point one to the right of the centre moves to one above it.
    const double cs = std::cos(a), sn = std::sin(a);
    return DPoint{c.x + cs * (p.x - c.x) + sn * (p.y - c.y), c.y - sn * (p.x - c.x) + cs * (p.y - c.y)};
}

Quad QuadOfRect(const DoubleRect& r)
{
    return Quad{{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}};
}

Quad RotateQuad(const Quad& q, double angle, DPoint centre)
{
    // The centre is fixed once, from the unturned corners, so that all four turn about the same
    // point.
    centre = CentreOr(centre, GetQuadBounds(q));
    Quad out = q;
    for (DPoint& p : out.p)
        p = RotatePoint(p, angle, centre);
    return out;
}

Quad RotateRectToQuad(const DoubleRect& r, double angle, DPoint centre)
{
    return RotateQuad(QuadOfRect(r), angle, centre);
}

DoubleRect RotateRectQuarter(const DoubleRect& r, int code, DPoint c)
{
    // The formulas swap the edges as they turn, so left stays below right and top below bottom.
    // The rectangle 0, 0, 4, 2 about its centre 2, 1 becomes 1, -1, 3, 3 for code 1.
    c = CentreOr(c, r);
    switch (code & 3) {
    case 1: return DoubleRect{c.x - (r.bottom - c.y), c.y + (r.left - c.x), c.x - (r.top - c.y), c.y + (r.right - c.x)};
    case 2: return DoubleRect{c.x - (r.right - c.x), c.y - (r.bottom - c.y), c.x - (r.left - c.x), c.y - (r.top - c.y)};
    case 3: return DoubleRect{c.x + (r.top - c.y), c.y - (r.right - c.x), c.x + (r.bottom - c.y), c.y - (r.left - c.x)};
    default: return r;
    }
}

Quad RotateDestRectToQuad(const DoubleRect& r, double angle, SIZE frame, double aspect)
{
    const double f = GetAspectCorrectionFactor(frame, aspect);
    Quad q = QuadOfRect(r);
    // Without this stretch the turn would mix x and y of different scale, and the rectangle would
    // come out slanted where pixels are not square.
    CorrectForAspect(&q, f, false);
    // RotatePoint turns counter-clockwise, so the minus makes a positive angle clockwise here.
    q = RotateQuad(q, -angle);
    CorrectForAspect(&q, f, true);
    return q;
}

DoubleRect GetQuadBounds(const Quad& q)
{
    DoubleRect b{kHighest, kHighest, kLowest, kLowest};
    for (const DPoint& p : q.p) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b;
}

RECT GetQuadBoundsInt(const Quad& q)
{
    const DoubleRect b = GetQuadBounds(q);
    // Rounds outwards, so the whole quadrangle stays inside: 10.2 to 19.5 becomes 10 to 20.
    return RECT{static_cast<LONG>(std::floor(b.left)), static_cast<LONG>(std::floor(b.top)),
                static_cast<LONG>(std::ceil(b.right)), static_cast<LONG>(std::ceil(b.bottom))};
}

namespace {
double Distance(DPoint a, DPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
DPoint Mid(DPoint a, DPoint b) { return DPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; }
} // namespace

// Measured between the middles of the left and right edges, which averages slanted shapes: a top
// edge of 100 centred over a bottom edge of 60 gives 80.
double GetQuadWidth(const Quad& q) { return Distance(Mid(q.p[0], q.p[3]), Mid(q.p[1], q.p[2])); }
double GetQuadHeight(const Quad& q) { return Distance(Mid(q.p[0], q.p[1]), Mid(q.p[3], q.p[2])); }

// True only when all four corners are exactly the same point; a quadrangle squeezed to a line does
// not count.
bool IsQuadDegenerate(const Quad& q)
{
    for (int i = 1; i < 4; ++i)
        if (q.p[i].x != q.p[0].x || q.p[i].y != q.p[0].y)
            return false;
    return true;
}

double AngleOfVector(double dx, double dy)
{
    // The result lies from 0 up to a full turn: the vector 1, -1 gives 315 degrees as radians. A
    // dx of zero is handled apart, as it cannot be divided by, and the zero vector gives a quarter
    // turn.
    const double pi = Pi();
    if (dx > 0)
        return dy >= 0 ? std::atan(dy / dx) : std::atan(dy / dx) + 2 * pi;
    if (dx < 0)
        return std::atan(dy / dx) + pi;
    return dy >= 0 ? pi / 2 : -pi / 2 + 2 * pi;
}

namespace {

// One edge of the containment test: the corners a and b of the edge, the
// opposite corner o, whether the edge is "horizontal" (top or bottom), and
// the turn that levels it.
bool PassesEdge(DPoint a, DPoint b, DPoint o, DPoint point, bool horizontal, double angle, const char* levelError,
                const char* orderError, bool orderBefore)
{
    const bool level = horizontal ? a.y == b.y : a.x == b.x;
    // All four points turn by the same angle, so the point keeps its side of the edge and the test
    // comes down to comparing one coordinate.
    if (!level) {
        const DPoint origin{0, 0};
        // Turning by -angle about the origin levels the edge (y downwards).
        a = RotatePoint(a, angle, origin);
        b = RotatePoint(b, angle, origin);
        o = RotatePoint(o, angle, origin);
        point = RotatePoint(point, angle, origin);
        // These checks only write a trace; the answer below is worked out in either case.
        if (horizontal ? std::fabs(a.y - b.y) > 1e-6 : std::fabs(a.x - b.x) > 1e-6)
            TracePrintf("%s", levelError);
        else if (horizontal ? (orderBefore ? b.x < a.x : false) : (orderBefore ? b.y < a.y : false))
            TracePrintf("%s", orderError);
    }
    if (horizontal) {
        // After the turn the two ends can differ by rounding, so their mean serves as the edge.
        const double edge = (a.y + b.y) / 2;
        // The opposite corner tells which side is inside, so a mirrored quadrangle works too. The
        // small tolerance lets a point on the edge count as inside.
        return o.y >= edge ? point.y >= edge - 1e-9 : point.y <= edge + 1e-9;
    }
    const double edge = (a.x + b.x) / 2;
    return o.x >= edge ? point.x >= edge - 1e-9 : point.x <= edge + 1e-9;
}

} // namespace

bool IsPointInQuad(const Quad& q, DPoint point)
{
    if (IsQuadDegenerate(q))
        return false;
    const DPoint lt = q.p[0], rt = q.p[1], rb = q.p[2], lb = q.p[3];
    const double pi = Pi();
    // The point must lie on the inner side of the four edges in turn, which describes the inside
    // of a convex quadrangle. The quarter turns added for the right and left edges make them
    // vertical instead of horizontal: a right edge running straight down has an angle of 90
    // degrees, minus 90 leaves no turn.
    return PassesEdge(lt, rt, lb, point, true, AngleOfVector(rt.x - lt.x, rt.y - lt.y),
                      "ERROR: Top not horizontal after rotation\n", "ERROR: RightTop left of LeftTop after rotation\n",
                      true) &&
           PassesEdge(rt, rb, lt, point, false, AngleOfVector(rb.x - rt.x, rb.y - rt.y) - pi / 2,
                      "ERROR: Right not vertical after rotation\n", "ERROR: RightTop below RightBot after rotation\n",
                      true) &&
           PassesEdge(lb, rb, lt, point, true, AngleOfVector(rb.x - lb.x, rb.y - lb.y),
                      "ERROR: Bottom not horizontal after rotation\n",
                      "ERROR: RightBot left of LeftBot after rotation\n", true) &&
           PassesEdge(lt, lb, rt, point, false, AngleOfVector(lt.x - lb.x, lt.y - lb.y) + pi / 2,
                      "ERROR: Left not vertical after rotation\n", "ERROR: LeftTop below LeftBot after rotation\n",
                      true);
}

namespace {

bool Equalish(double a, double b)
{
    const double sum = a + b;
    // The difference is measured against the sum, so the tolerance grows with the coordinates:
    // 1000 and 1000.001 count as equal. Around zero this fails, which is why callers pair it with
    // Zeroish.
    return a == b || (sum != 0 && std::fabs((a - b) / sum) <= 1e-6);
}
bool Zeroish(double v) { return std::fabs(v) <= 1e-6; }
bool Between(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

bool WithinEdge(DPoint p, DPoint e1, DPoint e2)
{
    // For a level edge the foot of the point differs from it only in y, so comparing x is enough.
    // An edge without length has no extent and gives false.
    if ((Zeroish(e1.y) && Zeroish(e2.y)) || Equalish(e1.y, e2.y)) {
        if ((Zeroish(e1.x) && Zeroish(e2.x)) || Equalish(e1.x, e2.x))
            return false;
        return Between(p.x, e1.x, e2.x);
    }
    if ((Zeroish(e1.x) && Zeroish(e2.x)) || Equalish(e1.x, e2.x))
        return Between(p.y, e1.y, e2.y);
    const double dx = e2.x - e1.x, dy = e2.y - e1.y;
    // t is where the perpendicular from the point meets the edge, 0 at e1 and 1 at e2. For the
    // edge 0, 0 to 10, 10 and the point 10, 0 it is 100 / 200 = 0.5, with the foot at 5, 5. How
    // far away the point lies does not matter.
    const double t = ((p.x - e1.x) * dx + (p.y - e1.y) * dy) / (dx * dx + dy * dy);
    const DPoint foot{e1.x + t * dx, e1.y + t * dy};
    return Between(foot.x, e1.x, e2.x) && Between(foot.y, e1.y, e2.y);
}

} // namespace

bool IsPointWithinQuadExtent(DPoint point, const Quad& q)
{
    // Uses two neighbouring edges only. For a rectangle, turned or not, their extents bound the
    // inside; for a slanted shape the answer can differ from IsPointInQuad.
    return WithinEdge(point, q.p[0], q.p[1]) && WithinEdge(point, q.p[1], q.p[2]);
}

bool DoesQuadCoverRect(const Quad& q, const RECT& r)
{
    // Checks the quadrangle's vertical span at the left and the right side of the rectangle. When
    // both sides lie within a convex quadrangle, all between them does too.
    for (const double x : {static_cast<double>(r.left), static_cast<double>(r.right)}) {
        double low = kHighest, high = kLowest;
        for (int i = 0; i < 4; ++i) {
            const DPoint a = q.p[i], b = q.p[(i + 1) % 4];
            // Edges that do not reach this column are left out. If none does, low keeps its huge
            // starting value and the test below fails.
            if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x))
                continue;
            // An upright edge cannot be interpolated, since b.x - a.x is zero, so both its ends go
            // into the span instead.
            const double y = a.x == b.x ? a.y : a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
            low = std::min(low, a.x == b.x ? std::min(a.y, b.y) : y);
            high = std::max(high, a.x == b.x ? std::max(a.y, b.y) : y);
        }
        if (low > r.top || high < r.bottom)
            return false;
    }
    return true;
}

// ---- 3D ------------------------------------------------------------------------------

CDbl3DQuad CDbl3DQuad::FromQuad(const Quad& q)
{
    CDbl3DQuad out;
    for (int i = 0; i < 4; ++i)
        out.p[i] = D3Point{q.p[i].x, q.p[i].y, 0.0};
    return out;
}

void CDbl3DQuad::Transform(const double m[9])
{
    // The matrix is read row by row. The new point is complete before it is assigned, so each row
    // still sees the old coordinates.
    for (D3Point& v : p)
        v = D3Point{m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                    m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

D3Point CDbl3DQuad::GetCenter() const
{
    // The middle of the bounding box, not the mean of the corners; the two differ for uneven
    // shapes.
    D3Point low{kHighest, kHighest, kHighest}, high{kLowest, kLowest, kLowest};
    for (const D3Point& v : p) {
        low = D3Point{std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
        high = D3Point{std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
    return D3Point{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
}

void CDbl3DQuad::RotateAbout(const double m[9], const D3Point& c)
{
    // The matrices turn about the origin, so the centre is moved there first and moved back
    // afterwards.
    for (D3Point& v : p)
        v = D3Point{v.x - c.x, v.y - c.y, v.z - c.z};
    Transform(m);
    for (D3Point& v : p)
        v = D3Point{v.x + c.x, v.y + c.y, v.z + c.z};
}

void CDbl3DQuad::RotateX(double a, const D3Point& c)
{
    const double m[9] = {1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a)};
    RotateAbout(m, c);
}
void CDbl3DQuad::RotateY(double a, const D3Point& c)
{
    const double m[9] = {std::cos(a), 0, -std::sin(a), 0, 1, 0, std::sin(a), 0, std::cos(a)};
    RotateAbout(m, c);
}
void CDbl3DQuad::RotateZ(double a, const D3Point& c)
{
    // Has the same sense as RotatePoint, counter-clockwise on the screen for a positive angle, and
    // leaves z unchanged.
    const double m[9] = {std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1};
    RotateAbout(m, c);
}

HRESULT CDbl3DQuad::GetPerspectiveQuad(Quad* out, const D3Point& v) const
{
    double lx = kHighest, hx = kLowest, ly = kHighest, hy = kLowest, hz = kLowest;
    for (const D3Point& c : p) {
        lx = std::min(lx, c.x);
        hx = std::max(hx, c.x);
        ly = std::min(ly, c.y);
        hy = std::max(hy, c.y);
        hz = std::max(hz, c.z);
    }
    // Refuses the projection when the view point lies within the outline in x and y and the
    // nearest corner reaches its depth. The output is then left unwritten.
    if (v.x >= lx && v.x <= hx && v.y >= ly && v.y <= hy && hz >= v.z) {
        TracePrintf("%s(%ld) CDbl3DQuad::GetPerspectiveQuad ERROR: view point not in front\n", kVideo3Source,
                    0L + __LINE__);
        return E_FAIL;
    }
    for (int i = 0; i < 4; ++i) {
        // Projects onto the plane z = 0: points in that plane keep their place, points nearer to
        // the viewer spread outwards. With the view point at depth 1000, a corner at 200 gets 1000
        // / 800 = 1.25 times its distance from the view axis.
        const double s = v.z / (v.z - p[i].z);
        out->p[i] = DPoint{v.x + (p[i].x - v.x) * s, v.y + (p[i].y - v.y) * s};
    }
    return S_OK;
}

// ---- an object's corners ------------------------------------------------------------------

namespace {
CornerOffsets CornerParts(PlayListEntry* object, int32_t position, const DoubleRect& r, bool withStatic)
{
    const double width = r.right - r.left, height = r.bottom - r.top;
    double parts[4] = {0, 0, 0, 0};
    // Effect 101 switches the static values of the whole group.
    const bool group = withStatic && SFXIsActive(object, FX_3D_VIDEO_LEFT);
    for (int i = 0; i < 4; ++i) {
        const int32_t id = FX_3D_VIDEO_LEFT + i;
        // Even parts shift sideways and are shares of the width, odd ones shift up or down and are
        // shares of the height.
        const double extent = (i % 2 == 0) ? width : height;
        // Static values and curves have different scales: 10000000 and 32767 each stand for the
        // full extent. On a width of 400, a static 2500000 gives 100.
        if (group)
            parts[i] += object->ple_FXValues[id] / 10000000.0 * extent;
        if (RubberIsActive(object, id, 0))
            parts[i] += GetObjectCurveValueAt(object, position, id) / 32767.0 * extent;
    }
    return CornerOffsets{parts[0], parts[1], parts[2], parts[3]};
}
} // namespace

CornerOffsets GetCornerOffsets(PlayListEntry* object, int32_t position, const DoubleRect& r)
{
    return CornerParts(object, position, r, true);
}

CornerOffsets GetCornerCurveOffsets(PlayListEntry* object, int32_t position, const DoubleRect& r)
{
    return CornerParts(object, position, r, false);
}

void SetCornerOffsetPoint(PlayListEntry* object, int32_t position, int32_t id, double offset, double extent)
{
    // The inverse of the curve reading in CornerParts. Without an extent there is no share to
    // compute, so the point stays as it is.
    if (object && extent != 0)
        RubberSetPointValue(object, id, position, static_cast<int32_t>(std::lround(offset / extent * 32767.0)));
}

void SetCornerOffsetValue(PlayListEntry* object, int32_t id, double offset, double extent)
{
    if (!object)
        return;
    // Stores a share of the extent, so the offset scales with the object; a zero extent stores 0
    // instead of dividing by it.
    object->ple_FXValues[id] = extent == 0 ? 0 : static_cast<int32_t>(std::lround(offset / extent * 10000000.0));
}

Quad GetObjectDestCorners(PlayListEntry* object, int32_t position, SIZE output, double outputAspect,
                          const DoubleRect& destination)
{
    Quad q = QuadOfRect(destination);
    if (!object)
        return q;
    const double f = GetAspectCorrectionFactor(output, outputAspect);
    // An object turned about X or Y leaves in this branch, so its corner offsets are not applied.
    if (HasXYRotation(object)) {
        double width = output.cx, height = output.cy;
        CorrectForAspect(&q, f, false);
        // The output size takes the same stretch as the corners, because the view point below is
        // placed in the middle of the output in stretched coordinates.
        if (f > 1.0)
            width = std::round(width * f);
        else if (f < 1.0 && f > 0.0)
            height = height / f;
        CDbl3DQuad q3 = CDbl3DQuad::FromQuad(q);
        // Taken once before the turns, so all three share one centre.
        const D3Point centre = q3.GetCenter();
        // The order X, Y, Z matters, as turns in space give another result in another order.
        q3.RotateX(GetObjectRotationRadians(object, position, FX_ROTATION_X), centre);
        q3.RotateY(GetObjectRotationRadians(object, position, FX_ROTATION_Y), centre);
        q3.RotateZ(-GetZRotationRadians(object, position), centre);
        Quad projected;
        // If the projection fails, q is still the stretched, unturned rectangle, and undoing the
        // stretch below gives back the plain destination.
        if (SUCCEEDED(q3.GetPerspectiveQuad(&projected, D3Point{width / 2, height / 2, 2.5 * std::max(width, height)})))
            q = projected;
        CorrectForAspect(&q, f, true);
        return q;
    }
    const CornerOffsets o = GetCornerOffsets(object, position, destination);
    // The sign picks the corner of the side and the shift goes inwards either way: left = 30 moves
    // the left top corner 30 to the right, left = -30 moves the left bottom corner 30 to the
    // right. The other three sides follow the same pattern.
    if (o.left > 0)
        q.p[0].x += o.left;
    else if (o.left < 0)
        q.p[3].x -= o.left;
    if (o.top > 0)
        q.p[0].y += o.top;
    else if (o.top < 0)
        q.p[1].y -= o.top;
    if (o.right > 0)
        q.p[1].x -= o.right;
    else if (o.right < 0)
        q.p[2].x += o.right;
    if (o.bottom > 0)
        q.p[3].y -= o.bottom;
    else if (o.bottom < 0)
        q.p[2].y += o.bottom;
    // Turned after the offsets, so the distorted shape turns as a whole. At exactly zero the
    // corners skip the stretch and its undoing and keep their exact values.
    const double z = GetZRotationRadians(object, position);
    if (z != 0.0) {
        CorrectForAspect(&q, f, false);
        q = RotateQuad(q, -z);
        CorrectForAspect(&q, f, true);
    }
    return q;
}

Quad GetObjectCornersAt(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                        double outputAspect, uint32_t flags)
{
    if (!object)
        return Quad{};
    // The placement comes first, because the corner offsets are shares of the placed rectangle's
    // size.
    const DoubleRect placed = GetObjectDestQuad(object, arrangement, position, output, outputAspect, flags, 1);
    return GetObjectDestCorners(object, position, output, outputAspect, placed);
}
