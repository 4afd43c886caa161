/*
 * Translates an object's placement between output pixels, percent and monitor coordinates, and
 * writes it to the object as plain values or as curve points. SetObject binds the object and fills
 * the shared state: SrcRect (the segment of the source), DstRect (where it lands), Aspect and the
 * key editor. Setters convert the given rectangle or quadrangle to pixels, keep the exact old
 * value of whatever the user did not move, undo mirroring, call the model's writer and in most
 * cases read DstRect back. The conversions compare against DstRect, SrcRect or the current
 * quadrangle, so these must be up to date for the current Position before a new value comes in.
 */
#include "effectpages/SizePos.h"

#include "effectpages/RectMeasures.h"
#include "core/Logger.h"
#include "core/Rounding.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "pictures/DibToolkit.h"
#include "video/DragGeometry.h"
#include "video/SingleObjectFrames.h"
#include "video/VideoOutput.h"

#include <algorithm>
#include <climits>

namespace {

// These curves together make up one size and position key frame; RebuildKeyframes hands the whole
// list to the key editor. GetSizePosKeyframeEffectIds returns it without a length, so
// SIZEPOS_KEYFRAME_CURVES has to match the number of entries.
constexpr int32_t kKeyframeIds[SIZEPOS_KEYFRAME_CURVES] = {
    RFX_X_POSITION,   RFX_Y_POSITION,  RFX_WIDTH,         RFX_HEIGHT,      RFX_Z_POSITION, RFX_ROTATION_Z,
    FX_3D_VIDEO_LEFT, FX_3D_VIDEO_TOP, FX_3D_VIDEO_RIGHT, FX_3D_VIDEO_BOT, FX_ROTATION_X,  FX_ROTATION_Y};

LONG Round(double v) { return RoundToLong(v, 0.5); }
// A rectangle with swapped edges counts as empty too, which guards the divisions by width and
// height further down.
bool IsEmpty(const RECT& r) { return RectWidth(r) <= 0 || RectHeight(r) <= 0; }
bool IsValid(SIZE s) { return s.cx > 0 && s.cy > 0; }
RECT Frame(SIZE s) { return RECT{0, 0, s.cx, s.cy}; }
SIZE SizeOfRect(const RECT& r) { return SIZE{RectWidth(r), RectHeight(r)}; }
RECT Shifted(const RECT& r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
// Rectangles that do not overlap give all zeros instead of swapped edges.
RECT Intersection(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return IsEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

RECT RoundedRect(const DoubleRect& d)
{
    RECT r{0, 0, 0, 0};
    SetupTransformRect(d.left, d.top, d.right - d.left, d.bottom - d.top, &r, TRANSFORM_NEAREST);
    return r;
}

// A quadrangle as two rectangles: corners 0 and 2, and (x3, y1, x1, y3).
void SplitQuad(const IntQuad& q, RECT* a, RECT* b)
{
    *a = RECT{q.p[0].x, q.p[0].y, q.p[2].x, q.p[2].y};
    *b = RECT{q.p[3].x, q.p[1].y, q.p[1].x, q.p[3].y};
}
// The inverse of SplitQuad. Each of the eight coordinates sits in exactly one rectangle edge, so
// the rectangle conversions for percent can be used on a free quadrangle and the corners put
// together again without loss.
IntQuad JoinQuad(const RECT& a, const RECT& b)
{
    return IntQuad{{{a.left, a.top}, {b.right, b.top}, {a.right, a.bottom}, {b.left, b.bottom}}};
}

IntQuad RoundedQuad(const Quad& q)
{
    IntQuad r{};
    for (int i = 0; i < 4; ++i)
        r.p[i] = POINT{Round(q.p[i].x), Round(q.p[i].y)};
    return r;
}

} // namespace

bool operator==(const IntQuad& a, const IntQuad& b)
{
    for (int i = 0; i < 4; ++i)
        if (a.p[i].x != b.p[i].x || a.p[i].y != b.p[i].y)
            return false;
    return true;
}

const int32_t* GetSizePosKeyframeEffectIds() { return kKeyframeIds; }

// Reflects the rectangle within the frame and swaps its edges so that left stays below right: in a
// frame 720 wide, 100..300 becomes 420..620. Doing it twice gives the first rectangle back, which
// is why the same function serves both reading from and writing to the object.
RECT MirrorObjectRect(const PlayListEntry* object, int32_t width, int32_t height, const RECT& rect)
{
    if (!object || width <= 0 || height <= 0)
        return rect;
    RECT r = rect;
    if (SFXIsActive(object, FX_MIRROR_HORIZ)) {
        r.left = width - rect.right;
        r.right = width - rect.left;
    }
    if (SFXIsActive(object, FX_MIRROR_VERT)) {
        r.top = height - rect.bottom;
        r.bottom = height - rect.top;
    }
    return r;
}

// Unlike the rectangle version this keeps the corner numbers: after a horizontal mirror, corner 0
// lies where the reflection puts it and is not exchanged with corner 1.
Quad MirrorObjectQuad(const PlayListEntry* object, int32_t width, int32_t height, const Quad& quad)
{
    if (!object || width <= 0 || height <= 0)
        return quad;
    const bool horizontal = SFXIsActive(object, FX_MIRROR_HORIZ), vertical = SFXIsActive(object, FX_MIRROR_VERT);
    Quad q = quad;
    for (DPoint& p : q.p) {
        if (horizontal)
            p.x = width - p.x;
        if (vertical)
            p.y = height - p.y;
    }
    return q;
}

RECT ComputeObjectDstRect(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                          double aspect)
{
    if (!object)
        return RECT{0, 0, 0, 0};
    // The rectangle is rounded first and mirrored afterwards, so ApplyDstRect, which mirrors whole
    // pixels back, arrives at the same numbers.
    const RECT r = RoundedRect(GetObjectDestQuad(object, arrangement, position, output, aspect, 0, 0));
    return MirrorObjectRect(object, output.cx, output.cy, r);
}

Quad ComputeObjectDstQuad(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                          double aspect)
{
    if (!object)
        return Quad{};
    const Quad q = GetObjectCornersAt(object, arrangement, position, output, aspect, SOURCE_RECT_UNROUNDED);
    return MirrorObjectQuad(object, output.cx, output.cy, q);
}

// Gives the four sides as vectors, which do not depend on where the quadrangle lies. Two
// quadrangles with equal results differ by a shift at most, and this is how the setters recognise
// a move.
IntQuad GetQuadEdgeVectors(const IntQuad& q)
{
    const POINT* p = q.p;
    return IntQuad{{{p[1].x - p[0].x, p[1].y - p[0].y},
                    {p[2].x - p[1].x, p[2].y - p[1].y},
                    {p[2].x - p[3].x, p[2].y - p[3].y},
                    {p[3].x - p[0].x, p[3].y - p[0].y}}};
}

CSizePos::~CSizePos() = default;

// Binding and frames.

void CSizePos::SetObject(PlayListEntry* object, ProjektInfo* arrangement, SampleInfo* track, int32_t position)
{
    Object = object;
    Project = arrangement || !object ? arrangement : FindVIPOfObject(object);
    Track = track || !object ? track : FindTrackOfObjectInProjekt(arrangement, object);
    // A position of 0 or below stands for the object's start; without an object it becomes -1.
    Position = position > 0 ? position : (object ? object->ple_StartZeit : -1);
    // Without an object or project only the key editor is dropped; SrcRect, DstRect and Aspect
    // keep their earlier contents.
    if (!Object || !Project) {
        FreeKeyframes();
        return;
    }
    SrcRect = GetObjectDestRect(Object, 0, SourceSize(), 0);
    DstRect = GetDstRect();
    // Aspect takes the object's own value, yet is marked for checking, so that GetAspect replaces
    // it if the destination has a different shape.
    AspectDirty = true;
    Aspect = GetScaledObjectAspect(Object);
    RebuildKeyframes();
}

SIZE CSizePos::GetProjectResolution() const
{
    return Project ? SIZE{Project->pi_Res[0], Project->pi_Res[1]} : SIZE{0, 0};
}

// This size is the frame for all output pixel values. DstRect is held in it, so after a change of
// SIZEPOS_DISPLAY_SIZE the stored DstRect still refers to the former frame until it is read again.
SIZE CSizePos::GetOutputSize() const
{
    if (Flags & SIZEPOS_DISPLAY_SIZE)
        return Project ? GetObjectDisplaySize(Project) : SIZE{0, 0};
    return GetProjectResolution();
}

SIZE CSizePos::SourceSize() const { return Object ? GetSourceVideoSize(Object) : SIZE{0, 0}; }

// Links pixel ratios and Aspect: Aspect is width / height times this factor. With a factor of 1.2,
// a rectangle of 500 x 300 pixels has an Aspect of 2.0; dividing Aspect by the factor leads back
// to the pixel ratio.
double CSizePos::OutputAspectFactor() const
{
    return GetAspectCorrectionFactor(GetOutputSize(), GetProjektAspectRatio(Project));
}

bool CSizePos::CanWrite() const { return Object && Project && IsValid(GetOutputSize()); }

void CSizePos::SetPreviewRect(const RECT& client)
{
    // With the aspect setting on, PreviewRect shrinks to the part of the window the picture
    // covers, so monitor coordinates are measured against the picture and not the bars around it.
    PreviewRect = client;
    const double aspect = GetProjektAspectRatio(Project);
    if (GetVideoOutputSettings().keepAspectForMonitor && aspect > 0)
        PreviewRect = FitRectToAspect(client, aspect, FIT_INSIDE);
}

RECT CSizePos::OutputToPreview(const RECT& rect) const
{
    const SIZE out = GetOutputSize();
    if (IsEmpty(PreviewRect) || !IsValid(out))
        return PreviewRect;
    return MapRectBetweenRects(rect, Frame(out), PreviewRect);
}

// Edges the user left where they were keep their exact pixel values: the
// comparison is made relative to the monitor rectangle, as the rectangle
// itself is given, so an offset monitor (a wide window) changes nothing.
RECT CSizePos::PreviewToOutput(const RECT& rect) const
{
    const SIZE out = GetOutputSize();
    if (IsEmpty(PreviewRect) || !IsValid(out))
        return DstRect;
    // The given rectangle is relative to the monitor rectangle's top left corner, so the shown
    // DstRect is shifted to the same origin before the edges are compared.
    const double sx = static_cast<double>(out.cx) / RectWidth(PreviewRect);
    const double sy = static_cast<double>(out.cy) / RectHeight(PreviewRect);
    const RECT v = Shifted(OutputToPreview(DstRect), -PreviewRect.left, -PreviewRect.top);
    RECT r{rect.left == v.left ? DstRect.left : Round(rect.left * sx),
           rect.top == v.top ? DstRect.top : Round(rect.top * sy),
           rect.right == v.right ? DstRect.right : Round(rect.right * sx),
           rect.bottom == v.bottom ? DstRect.bottom : Round(rect.bottom * sy)};
    // An unchanged width means a move, so the exact width is carried over. If 100..401 is shown as
    // 33..134 at three output pixels per monitor pixel, a move by 10 gives left 129 and right 401
    // + 29 = 430. Scaling the right edge on its own would give 432 and widen the object by two
    // pixels.
    if (RectWidth(rect) == RectWidth(v))
        r.right = DstRect.right + r.left - DstRect.left;
    if (RectHeight(rect) == RectHeight(v))
        r.bottom = DstRect.bottom + r.top - DstRect.top;
    return r;
}

RECT CSizePos::OutputToPercent(const RECT& rect, SIZE size)
{
    if (!IsValid(size))
        return RECT{0, 0, 0, 0};
    return MapRectBetweenRects(rect, Frame(size), RECT{0, 0, 100, 100});
}

RECT CSizePos::PercentToOutput(const RECT& p, SIZE size, const RECT& ref)
{
    if (!IsValid(size))
        return ref;
    // The reference is turned into percent as well, so an edge whose percent number did not change
    // keeps its pixel value instead of a rounded one.
    const RECT q = OutputToPercent(ref, size);
    RECT r = ref;
    if (p.left != q.left)
        r.left = Round(p.left * 0.01 * size.cx);
    if (p.top != q.top)
        r.top = Round(p.top * 0.01 * size.cy);
    // The right edge is built on the new left edge plus the width, so left must be settled first;
    // bottom depends on top in the same way.
    if (p.right != q.right)
        r.right = r.left + Round(RectWidth(p) * 0.01 * size.cx);
    if (p.bottom != q.bottom)
        r.bottom = r.top + Round(RectHeight(p) * 0.01 * size.cy);
    // An equal percent width is taken as a move. In a frame 720 wide, a reference of 100..300
    // shown as 14..42 and set to 20..48 becomes 144..344 and stays 200 wide, where 28 percent
    // would have made it 202.
    if (RectWidth(p) == RectWidth(q))
        r.right = ref.right + r.left - ref.left;
    if (RectHeight(p) == RectHeight(q))
        r.bottom = ref.bottom + r.top - ref.top;
    return r;
}

// Destination rectangle.

RECT CSizePos::GetDstRect() const
{
    if (!Project)
        return RECT{0, 0, 0, 0};
    return ComputeObjectDstRect(Object, Project, Position, GetOutputSize(), GetProjektAspectRatio(Project));
}

RECT CSizePos::GetDstRectInUnits(int positionUnit, int sizeUnit) const
{
    // The unit's number is the index here, so the order has to stay pixels, percent, monitor.
    // Position and size may use different units; a size unit outside 0 to 2 leaves right and
    // bottom at 0.
    const RECT byUnit[3] = {DstRect, OutputToPercent(DstRect, GetOutputSize()), OutputToPreview(DstRect)};
    auto pick = [&](int unit) -> const RECT* { return unit >= 0 && unit <= 2 ? &byUnit[unit] : nullptr; };
    const RECT* position = pick(positionUnit);
    const RECT* size = pick(sizeUnit);
    RECT r{INT_MAX, INT_MAX, 0, 0};
    if (position) {
        r.left = position->left;
        r.top = position->top;
    }
    r.right = size ? r.left + RectWidth(*size) : 0;
    r.bottom = size ? r.top + RectHeight(*size) : 0;
    return r;
}

// Besides returning the rectangle this may set AspectDirty, so it is more than a query. It works
// from the present DstRect and leaves storing the result to the caller.
RECT CSizePos::ComputeDstRect(const RECT& rect, int positionUnit, int sizeUnit, uint32_t anchorFlags)
{
    const SIZE out = GetOutputSize();
    RECT r = DstRect;
    const RECT pc = PercentToOutput(rect, out, DstRect);
    // Monitor coordinates are converted as a whole first; the blocks below then replace position
    // or size where that one has another unit.
    if (positionUnit == SIZEPOS_MONITOR || sizeUnit == SIZEPOS_MONITOR)
        r = PreviewToOutput(rect);
    // Position comes before size, because the size is laid out from the new left and top. In a
    // frame 720 wide, left 10 in percent with a width of 200 in pixels gives 72..272, provided the
    // object was not already at 10 percent.
    if (positionUnit == SIZEPOS_PIXELS || positionUnit == SIZEPOS_PERCENT) {
        const RECT& from = positionUnit == SIZEPOS_PIXELS ? rect : pc;
        r = RECT{from.left, from.top, from.left + RectWidth(r), from.top + RectHeight(r)};
    }
    if (sizeUnit == SIZEPOS_PIXELS || sizeUnit == SIZEPOS_PERCENT) {
        const RECT& from = sizeUnit == SIZEPOS_PIXELS ? rect : pc;
        r.right = r.left + RectWidth(from);
        r.bottom = r.top + RectHeight(from);
    }
    // With KeepAspect a pure move is not fitted, so moving cannot change the size through
    // rounding. Without KeepAspect a new shape only marks Aspect as out of date.
    const bool resized = RectWidth(r) != RectWidth(DstRect) || RectHeight(r) != RectHeight(DstRect);
    if (KeepAspect && resized)
        r = FitRectToAspect(r, GetAspect() / OutputAspectFactor(), anchorFlags);
    else if (!KeepAspect && !AspectDirty && !DoAspectRangesOverlap(SizeOfRect(r), SizeOfRect(DstRect)))
        AspectDirty = true;
    return r;
}

void CSizePos::SetDstRect(const RECT& rect, int positionUnit, int sizeUnit, uint32_t anchorFlags)
{
    DstRect = ComputeDstRect(rect, positionUnit, sizeUnit, anchorFlags);
    ApplyDstRect();
}

void CSizePos::ApplyDstRect()
{
    // When nothing can be written, DstRect keeps the rectangle SetDstRect put there.
    if (!CanWrite())
        return;
    const SIZE out = GetOutputSize();
    // DstRect is held as seen on screen, mirroring included, while the model stores the unmirrored
    // placement.
    const RECT m = MirrorObjectRect(Object, out.cx, out.cy, DstRect);
    SetObjectSizePosFromScale(Object, Project, Position, out, GetProjektAspectRatio(Project), m.left, m.top,
                              RectWidth(m), RectHeight(m));
    // Read back so that DstRect holds what the model makes of the values and not what was asked
    // for.
    DstRect = GetDstRect();
}

// A key frame at the object's base placement is the neutral size and
// position, and a size/position key frame never carries corner distortion.
void CSizePos::SetDstRectKeyframe(const RECT& rect)
{
    if (!CanWrite())
        return;
    const SIZE out = GetOutputSize();
    const double aspect = GetProjektAspectRatio(Project);
    const RECT m = MirrorObjectRect(Object, out.cx, out.cy, rect);
    // The placement the object would have without its size and position effects, turned like the
    // picture. It is the measure for deciding whether the rectangle is neutral.
    const DoubleRect base = RotateRectQuarterTurnsWithAspect(
        GetObjectDestQuad(Object, Project, Position, out, aspect, SOURCE_RECT_NO_SIZEPOS, 0), Object->ple_PictureFlags,
        OutputAspectFactor());
    // The comparison is made in whole pixels. A match stores the effects' default values, so the
    // key frame does not carry small remainders from converting pixels back.
    if (m == RoundedRect(base)) {
        for (int32_t id : {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT})
            RubberSetPointValue(Object, id, Position, GetEffectDefaultValue(id, 0));
    } else {
        SetObjectSizePosFromRect(Object, Project, Position, out, aspect,
                                 DoubleRect{double(m.left), double(m.top), double(m.right), double(m.bottom)});
    }
    for (int32_t id : {FX_3D_VIDEO_LEFT, FX_3D_VIDEO_TOP, FX_3D_VIDEO_RIGHT, FX_3D_VIDEO_BOT})
        SetCornerOffsetPoint(Object, Position, id, 0.0, 1.0);
    // The points were written past the key editor, so it is built anew from the object's curves.
    RebuildKeyframes();
}

void CSizePos::SetDstRectKeyframeAt(const RECT& rect, int32_t position, int positionUnit, int sizeUnit,
                                    uint32_t anchorFlags, uint32_t curveFlags)
{
    // Position is set before the rectangle is computed and written, because the writer stores the
    // points at Position. Retiming and curve flags come last, since the write replaces the key
    // editor they act on.
    Position = position;
    SetDstRectKeyframe(ComputeDstRect(rect, positionUnit, sizeUnit, anchorFlags));
    RetimeKeyframeCurves();
    SetKeyframeCurveFlags(curveFlags);
}

double CSizePos::GetAspect()
{
    // Aspect is brought up to date when asked for. As long as the pixel size still fits the stored
    // value it is kept, so the ratio rounded to whole pixels does not displace the exact one. With
    // a height of 0 the mark stays set for a later call.
    if (AspectDirty && RectHeight(DstRect) > 0) {
        const double f = OutputAspectFactor();
        if (!IsAspectOfSize(RectWidth(DstRect), RectHeight(DstRect), Aspect / f))
            Aspect = static_cast<double>(RectWidth(DstRect)) / RectHeight(DstRect) * f;
        AspectDirty = false;
    }
    return Aspect;
}

// Destination quadrangle.

Quad CSizePos::GetDstQuadExact() const
{
    if (!Object || !Project)
        return Quad{};
    return ComputeObjectDstQuad(Object, Project, Position, GetOutputSize(), GetProjektAspectRatio(Project));
}

// The exact corners are rounded to whole pixels before they are converted, so all units start from
// the same rounded quadrangle.
IntQuad CSizePos::GetDstQuadInUnits(int unit) const { return ConvertFromDstQuad(unit, RoundedQuad(GetDstQuadExact())); }

IntQuad CSizePos::ConvertToDstQuad(const IntQuad& quad, int unit, const IntQuad& current) const
{
    switch (unit) {
    case SIZEPOS_PIXELS: return quad;
    case SIZEPOS_PERCENT: {
        const SIZE out = GetOutputSize();
        RECT a, b, refA, refB;
        // Percent needs the current quadrangle as reference, because PercentToOutput keeps the
        // pixel values of edges whose percent number is unchanged.
        SplitQuad(quad, &a, &b);
        SplitQuad(current, &refA, &refB);
        return JoinQuad(PercentToOutput(a, out, refA), PercentToOutput(b, out, refB));
    }
    case SIZEPOS_MONITOR: return PreviewQuadToOutput(quad);
    default:
        // An unknown unit is logged and the quadrangle goes back unconverted.
        TracePrintf("%s(%ld) CSizePos::ConvertToDstQuad ERROR: units unsupported\n", __FILE__, long(__LINE__));
        return quad;
    }
}

IntQuad CSizePos::ConvertFromDstQuad(int unit, const IntQuad& quad) const
{
    switch (unit) {
    case SIZEPOS_PIXELS: return quad;
    case SIZEPOS_PERCENT: {
        const SIZE out = GetOutputSize();
        RECT a, b;
        SplitQuad(quad, &a, &b);
        return JoinQuad(OutputToPercent(a, out), OutputToPercent(b, out));
    }
    case SIZEPOS_MONITOR: return OutputQuadToPreview(quad);
    default:
        TracePrintf("%s(%ld) CSizePos::ConvertFromDstQuad ERROR: units unsupported\n", __FILE__, long(__LINE__));
        return quad;
    }
}

IntQuad CSizePos::OutputQuadToPreview(const IntQuad& quad) const
{
    const SIZE out = GetOutputSize();
    if (IsEmpty(PreviewRect) || !IsValid(out))
        return quad;
    const double sx = static_cast<double>(RectWidth(PreviewRect)) / out.cx;
    const double sy = static_cast<double>(RectHeight(PreviewRect)) / out.cy;
    IntQuad q = quad;
    // Quadrangles in monitor units include the offset of the monitor rectangle, whereas the
    // rectangle given to PreviewToOutput is relative to it. The offset is added after rounding and
    // taken off again in PreviewQuadToOutput before scaling.
    for (POINT& p : q.p)
        p = POINT{Round(p.x * sx) + PreviewRect.left, Round(p.y * sy) + PreviewRect.top};
    return q;
}

IntQuad CSizePos::PreviewQuadToOutput(const IntQuad& quad) const
{
    // Starts from the present quadrangle, so coordinates that did not move on the monitor keep
    // their pixel values.
    IntQuad r = GetDstQuadInUnits(SIZEPOS_PIXELS);
    const SIZE out = GetOutputSize();
    if (IsEmpty(PreviewRect) || !IsValid(out))
        return r;
    const double sx = static_cast<double>(out.cx) / RectWidth(PreviewRect);
    const double sy = static_cast<double>(out.cy) / RectHeight(PreviewRect);
    const IntQuad c = GetDstQuadInUnits(SIZEPOS_MONITOR);
    // A pure shift is scaled once and added to all corners. Scaling each corner separately could
    // round them differently and distort the shape.
    if (GetQuadEdgeVectors(quad) == GetQuadEdgeVectors(c)) {
        const LONG dx = Round((quad.p[0].x - c.p[0].x) * sx), dy = Round((quad.p[0].y - c.p[0].y) * sy);
        for (POINT& p : r.p)
            p = POINT{p.x + dx, p.y + dy};
        return r;
    }
    for (int i = 0; i < 4; ++i) {
        if (quad.p[i].x != c.p[i].x)
            r.p[i].x = Round((quad.p[i].x - PreviewRect.left) * sx);
        if (quad.p[i].y != c.p[i].y)
            r.p[i].y = Round((quad.p[i].y - PreviewRect.top) * sy);
    }
    return r;
}

// A shifted quadrangle keeps its exact shape; otherwise the corners the user
// did not touch keep their exact values.
Quad CSizePos::ComputeDstQuadExact(const IntQuad& quad, int unit, uint32_t* flags) const
{
    const IntQuad c = GetDstQuadInUnits(SIZEPOS_PIXELS);
    const IntQuad n = ConvertToDstQuad(quad, unit, c);
    Quad e = GetDstQuadExact();
    // Equal sides count as a move whatever handle the caller named, and the flags are changed to
    // say so; an untouched quadrangle is thus a move by zero.
    if ((*flags & DRAG_HANDLE_MASK) == DRAG_MOVE || GetQuadEdgeVectors(n) == GetQuadEdgeVectors(c)) {
        *flags = (*flags & ~DRAG_HANDLE_MASK) | DRAG_MOVE;
        // The shift is measured between whole pixels but added to the unrounded corners: a corner
        // at 100.4, shown as 100 and dragged to 110, ends at 110.4.
        const double dx = n.p[0].x - c.p[0].x, dy = n.p[0].y - c.p[0].y;
        for (DPoint& p : e.p)
            p = DPoint{p.x + dx, p.y + dy};
        return e;
    }
    for (int i = 0; i < 4; ++i) {
        // Decided per coordinate, so a corner dragged sideways keeps its exact y and takes a whole
        // pixel for x.
        if (n.p[i].x != c.p[i].x)
            e.p[i].x = n.p[i].x;
        if (n.p[i].y != c.p[i].y)
            e.p[i].y = n.p[i].y;
    }
    return e;
}

void CSizePos::SetDstQuad(const IntQuad& quad, int unit, uint32_t flags)
{
    // The flags may come back with the handle changed to a move, and the writer has to get them in
    // that form.
    const Quad exact = ComputeDstQuadExact(quad, unit, &flags);
    ApplyDstQuad(exact, flags);
}

void CSizePos::ApplyDstQuad(const Quad& exact, uint32_t flags)
{
    if (!CanWrite())
        return;
    const SIZE out = GetOutputSize();
    // The corners are mirrored back into the model's unmirrored frame before they are stored.
    SetObjectGeometryFromQuad(Object, Project, Position, out, GetProjektAspectRatio(Project),
                              MirrorObjectQuad(Object, out.cx, out.cy, exact), Aspect, flags);
    TakeDrawnDstRect(flags);
}

// A quadrangle drawn without keeping the aspect gives the object the aspect
// the model made of it.
void CSizePos::TakeDrawnDstRect(uint32_t flags)
{
    const RECT d = GetDstRect();
    const double f = OutputAspectFactor();
    // While the aspect is kept, or while the new size still fits it within rounding, Aspect stays
    // as it was. DstRect is taken over in either case.
    if (!(flags & DRAG_KEEP_ASPECT) && RectHeight(d) > 0 && !IsAspectOfSize(RectWidth(d), RectHeight(d), Aspect / f))
        Aspect = static_cast<double>(RectWidth(d)) / RectHeight(d) * f;
    DstRect = d;
}

void CSizePos::SetDstQuad3D(const IntQuad& quad, int32_t position, int unit, uint32_t flags, uint32_t curveFlags)
{
    // Position comes first, since the current corners are read at it.
    Position = position;
    // This has to come before the geometry is reset: coordinates the user left alone are filled in
    // from the object's present quadrangle, which the reset discards.
    const Quad exact = ComputeDstQuadExact(quad, unit, &flags);
    if (Object)
        ResetObjectGeometry(Object);
    // DstRect is read again after the reset, so it does not describe the discarded geometry if the
    // write below is refused.
    DstRect = GetDstRect();
    ApplyDstQuad3D(exact, flags);
    DstRect = GetDstRect();
    RetimeKeyframeCurves();
    SetKeyframeCurveFlags(curveFlags);
}

// Curve points at the position; without the rectangular and keep-aspect
// bits the geometry writer stores the corners as corner distortion.
void CSizePos::ApplyDstQuad3D(const Quad& exact, uint32_t flags)
{
    if (!CanWrite())
        return;
    const SIZE out = GetOutputSize();
    SetObjectGeometryPointsFromQuad(Object, Project, Position, out, GetProjektAspectRatio(Project),
                                    MirrorObjectQuad(Object, out.cx, out.cy, exact), Aspect,
                                    flags & ~(DRAG_RECTANGULAR | DRAG_KEEP_ASPECT));
    // Takes the flags as they came in and not the reduced ones, so a drag that keeps the aspect
    // still leaves Aspect alone.
    TakeDrawnDstRect(flags);
    RebuildKeyframes();
}

PlayListEntry* CSizePos::GetObjectAtPoint(POINT point, int32_t position, int unit) const
{
    if (!Project || (unit != SIZEPOS_PIXELS && unit != SIZEPOS_MONITOR))
        return nullptr;
    // The point is widened to a rectangle of one pixel so that PreviewToOutput can convert it;
    // only its left and top are used. Percent is not accepted and gives no object.
    RECT r{point.x, point.y, point.x + 1, point.y + 1};
    if (unit == SIZEPOS_MONITOR)
        r = PreviewToOutput(r);
    return FindObjectAtVideoPoint(Project, position, GetOutputSize(), GetProjektAspectRatio(Project),
                                  POINT{r.left, r.top});
}

// Segment.

RECT CSizePos::GetSrcRectInUnits(int unit) const { return SrcRectToUnits(SrcRect, unit); }

RECT CSizePos::SrcRectToUnits(const RECT& rect, int unit) const
{
    switch (unit) {
    case SIZEPOS_PIXELS: return rect;
    case SIZEPOS_PERCENT: return OutputToPercent(rect, SourceSize());
    case SIZEPOS_MONITOR: return SrcRectToPreview(rect);
    default: return RECT{0, 0, 0, 0};
    }
}

RECT CSizePos::SrcRectFromUnits(const RECT& rect, int unit) const
{
    switch (unit) {
    case SIZEPOS_PIXELS: return rect;
    case SIZEPOS_PERCENT: return PercentToOutput(rect, SourceSize(), SrcRect);
    case SIZEPOS_MONITOR: return PreviewToSrcRect(rect);
    default: return RECT{0, 0, 0, 0};
    }
}

// Where the whole picture lands without its size and position effects. Source view uses it in both
// directions, so SrcRectToPreview and PreviewToSrcRect stay inverse to each other.
RECT CSizePos::BasePlacement() const
{
    return RoundedRect(GetObjectDestQuad(Object, Project, Position, GetOutputSize(), GetProjektAspectRatio(Project),
                                         SOURCE_RECT_NO_SIZEPOS, 0));
}

// Outside source view the monitor shows the picture where it lands; in
// source view the whole source picture at its base placement.
RECT CSizePos::SrcRectToPreview(const RECT& segment) const
{
    if (!(Flags & SIZEPOS_SOURCE_VIEW))
        return GetDstRectInUnits(SIZEPOS_MONITOR, SIZEPOS_MONITOR);
    if (!Object || !Project || IsEmpty(PreviewRect))
        return RECT{0, 0, 0, 0};
    const SIZE out = GetOutputSize();
    if (!IsValid(out))
        return PreviewRect;
    const SIZE source = SourceSize();
    // The segment is given in the source's own orientation. It is turned first, then mapped from
    // the turned picture to the base placement and from the output to the monitor. A source of
    // 1920 x 1080 turned by a quarter is therefore measured as 1080 x 1920.
    const SIZE turned = SwapSizeForRotation(source, Object->ple_PictureFlags);
    const RECT shown = RotateRect90(segment, source, Object->ple_PictureFlags);
    const RECT placed = MapRectBetweenRects(shown, Frame(turned), BasePlacement());
    return MapRectBetweenRects(placed, Frame(out), PreviewRect);
}

RECT CSizePos::PreviewToSrcRect(const RECT& rect) const
{
    const SIZE source = SourceSize();
    if (Flags & SIZEPOS_SOURCE_VIEW) {
        if (!Object || !Project || IsEmpty(PreviewRect))
            return RECT{0, 0, 0, 0};
        const SIZE out = GetOutputSize();
        if (!IsValid(out))
            return PreviewRect;
        // Runs the steps of SrcRectToPreview backwards. The last turn starts from the turned size,
        // because that is the frame the rectangle lies in at this point.
        const SIZE turned = SwapSizeForRotation(source, Turns());
        const RECT placed = MapRectBetweenRects(rect, PreviewRect, Frame(out));
        const RECT shown = MapRectBetweenRects(placed, BasePlacement(), Frame(turned));
        return RotateRect90(shown, turned, InverseTurns());
    }
    // Outside source view the destination shows exactly the present segment, so a place within
    // DstRect is the same fraction of the segment. With a segment of 0..1000 shown in 0..500, the
    // output range 100..400 means 200..800 in the source.
    const RECT shown = RotateRect90(SrcRect, source, Turns());
    if (IsEmpty(shown) || IsEmpty(DstRect))
        return shown;
    RECT r = RotateRect90(MapRectBetweenRects(PreviewToOutput(rect), DstRect, shown),
                          SwapSizeForRotation(source, Turns()), InverseTurns());
    // Drawing beyond the destination would reach outside the source, so the result is cut to the
    // picture and keeps at least one pixel.
    ClampRectToSource(&r);
    return r;
}

// The handle and the aspect come in as the monitor shows the picture and
// are turned back into the source's own orientation.
RECT CSizePos::ComputeSrcRectFromPreview(const RECT& rect, double aspect, int handle, const RECT& bounds) const
{
    RECT r = PreviewToSrcRect(rect);
    if (Object) {
        handle = MapHandleForRotation(handle, static_cast<int>(InverseTurns()));
        if (aspect > 0)
            aspect = AspectForRotation(aspect, InverseTurns());
    }
    // Without bounds the converted rectangle serves as its own old state, so the handle step has
    // no other edges to restore.
    const RECT old = IsEmpty(bounds) ? r : bounds;
    ApplyHandleDrag(&r, old, handle);
    if (aspect > 0 && Object) {
        // The wanted aspect becomes a ratio of source pixels, since the rectangle is in source
        // pixels. The alignment flags use the handle already turned, which keeps the correct side
        // in place.
        aspect /= GetAspectCorrectionFactor(SourceSize(), GetObjectAspectRatio(Object));
        r = FitRectToAspect(r, aspect, GetHandleAlignFlags(r, old, handle));
    }
    // Fitting to the aspect can push the rectangle out of the picture again, so the limit to the
    // source comes last.
    FitSrcRectToSrcImage(&r, aspect, handle);
    return r;
}

void CSizePos::SetSrcRectFromPreview(const RECT& rect, double aspect, int handle, const RECT& bounds,
                                     uint32_t storeFlags)
{
    SetSrcRect(ComputeSrcRectFromPreview(rect, aspect, handle, bounds), storeFlags);
}

void CSizePos::SetSrcRectInUnits(const RECT& rect, double aspect, int unit, uint32_t storeFlags, uint32_t anchorFlags)
{
    RECT r = SrcRectFromUnits(rect, unit);
    if (aspect > 0 && Object) {
        // Turned and converted to source pixels as in ComputeSrcRectFromPreview; here the caller's
        // anchor flags decide which side stays, as no handle is involved.
        aspect = AspectForRotation(aspect, InverseTurns());
        aspect /= GetAspectCorrectionFactor(SourceSize(), GetObjectAspectRatio(Object));
        r = FitRectToAspect(r, aspect, anchorFlags);
    }
    FitSrcRectToSrcImage(&r, aspect, HANDLE_NONE);
    SetSrcRect(r, storeFlags);
}

RECT CSizePos::GetSrcRectForFullFrame(const RECT& dst) const
{
    const SIZE source = SourceSize();
    const RECT shown = RotateRect90(SrcRect, source, Turns());
    // Extends the segment by the scale at which it is shown until it covers the output. With a
    // segment of 0..360 shown at 180..540 in a frame 720 wide, the result is -180..540. It is not
    // limited to the source.
    const RECT full = MapRectBetweenRects(Frame(GetOutputSize()), dst, shown);
    return RotateRect90(full, SwapSizeForRotation(source, Turns()), InverseTurns());
}

RECT CSizePos::GetFullSourceDstRect(const RECT& segment) const
{
    if (!CanWrite())
        return RECT{0, 0, 0, 0};
    const SIZE source = SourceSize();
    const RECT shown = RotateRect90(segment, source, Turns());
    // The segment takes the object's own fitting: kept aspect, fill, or
    // stretched over the placement.
    const RECT placement = ComputeObjectPlacement(Object, Project, GetOutputSize(), 0);
    const RECT fitted = RoundedRect(FitObjectIntoPlacement(
        Object, CorrectAspectForObject(Object, SizeOfRect(shown)),
        DoubleRect{double(placement.left), double(placement.top), double(placement.right), double(placement.bottom)},
        OutputAspectFactor()));
    // Applies the segment's scale to the whole picture. If 480..1440 of a turned width of 1920 is
    // fitted to 0..720, the scale is 0.75 and the full picture lands at -360..1080.
    return MapRectBetweenRects(Frame(SwapSizeForRotation(source, Turns())), shown, fitted);
}

// The destination's edges follow the segment's, scaled to the destination;
// a turned object moves them along its turned axes.
void CSizePos::AdaptDstToSrcChange(const RECT& now, const RECT& old)
{
    // An empty old segment would lead to a division by zero below, and an unchanged one calls for
    // no write.
    if (IsEmpty(old) || now == old)
        return;
    const SIZE source = SourceSize();
    const RECT n = RotateRect90(now, source, Turns()), o = RotateRect90(old, source, Turns());
    // The scale comes from the old segment and the old destination. With 0..1000 shown in 0..500,
    // moving the segment's left edge to 200 moves the destination's left edge to 100 and leaves
    // the right one alone.
    const double sx = static_cast<double>(RectWidth(DstRect)) / RectWidth(o);
    const double sy = static_cast<double>(RectHeight(DstRect)) / RectHeight(o);
    const DoubleRect d{double(DstRect.left + Round((n.left - o.left) * sx)),
                       double(DstRect.top + Round((n.top - o.top) * sy)),
                       double(DstRect.right + Round((n.right - o.right) * sx)),
                       double(DstRect.bottom + Round((n.bottom - o.bottom) * sy))};
    // The centre is that of the old destination and is taken before DstRect is overwritten.
    const DPoint centre{double((DstRect.left + DstRect.right) / 2), double((DstRect.top + DstRect.bottom) / 2)};
    const double angle = GetZRotationDegrees(Object, Position);
    // Turning about the old centre carries the edges' shift over to the object's turned axes. The
    // opposite turn afterwards gives the rectangle its upright width and height back, because
    // DstRect is stored without the rotation.
    const DoubleRect about = RotateRectQuarter(d, AngleToRotationBits(angle), centre);
    const DoubleRect back = RotateRectQuarter(about, AngleToRotationBits(-angle));
    DstRect = RECT{Round(back.left), Round(back.top), Round(back.right), Round(back.bottom)};
    ApplyDstRect();
}

void CSizePos::SetSrcRect(const RECT& rect, uint32_t storeFlags)
{
    if (!Object)
        return;
    const SIZE s = SourceSize();
    SrcRect = rect;
    // Bit 2 pushes the segment back into the source without changing its size: in a source 1920
    // wide, 1800..2000 becomes 1720..1920. Bit 1, further down, lets the destination follow the
    // segment.
    if (storeFlags & 2) {
        RECT& r = SrcRect;
        if (r.left < 0)
            r = RECT{0, r.top, r.right - r.left, r.bottom};
        else if (r.right > s.cx)
            r = RECT{r.left + s.cx - r.right, r.top, s.cx, r.bottom};
        if (r.top < 0)
            r = RECT{r.left, 0, r.right, r.bottom - r.top};
        else if (r.bottom > s.cy)
            r = RECT{r.left, r.top + s.cy - r.bottom, r.right, s.cy};
    }
    // The old segment is read from the object before the new one is stored. SrcRect is then read
    // back, so the comparison is between two states the model really held.
    const RECT old = GetObjectDestRect(Object, 0, s, 0);
    SetObjectCropRect(Object, SrcRect);
    SrcRect = GetObjectDestRect(Object, 0, s, 0);
    if (!(SrcRect == old)) {
        // Only a segment of another shape marks Aspect for checking; shifting the segment does
        // not.
        AspectDirty = !DoAspectRangesOverlap(SizeOfRect(SrcRect), SizeOfRect(old));
        // DstRect still belongs to the old segment at this point, and AdaptDstToSrcChange takes
        // its scale from that.
        if (storeFlags & 1)
            AdaptDstToSrcChange(SrcRect, old);
    }
    DstRect = GetDstRect();
}

void CSizePos::ClampRectToSource(RECT* rect) const
{
    const SIZE s = SourceSize();
    RECT& r = *rect;
    r = RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, s.cx),
             std::min<LONG>(r.bottom, s.cy)};
    // A segment is never left empty. If nothing remains it becomes one pixel wide, at its left
    // edge or, when that is past the end, in the last column: 1919..1920 for a source 1920 wide.
    // Rows are treated alike below.
    if (r.left >= r.right) {
        if (r.left < s.cx)
            r.right = r.left + 1;
        else
            r = RECT{s.cx - 1, r.top, s.cx, r.bottom};
    }
    if (r.top >= r.bottom) {
        if (r.top < s.cy)
            r.bottom = r.top + 1;
        else
            r = RECT{r.left, s.cy - 1, r.right, s.cy};
    }
}

void CSizePos::FitSrcRectToSrcImage(RECT* rect, double aspect, int handle) const
{
    const SIZE s = SourceSize();
    const RECT whole = Frame(s);
    // The largest rectangle of the wanted aspect within the source limits how far an edge may be
    // drawn. An aspect outside 0.1 to 10 is ignored and the whole picture is the limit.
    const RECT fit = aspect >= 0.1 && aspect <= 10 ? FitRectToAspect(whole, aspect, FIT_INSIDE) : whole;
    const LONG fw = RectWidth(fit), fh = RectHeight(fit);
    RECT& r = *rect;
    // With a corner handle or none, the part outside the picture is simply cut off, even if this
    // changes the aspect.
    if (handle >= HANDLE_NONE && handle <= 3) {
        r = Intersection(r, whole);
    } else if (handle >= HANDLE_TOP && handle <= HANDLE_LEFT) {
        // A rectangle grown too large is replaced by the largest allowed one, held at the edge
        // opposite the handle: pulling the top keeps the bottom.
        if (RectWidth(r) > fw || RectHeight(r) > fh) {
            switch (handle) {
            case HANDLE_TOP: r = RECT{0, r.bottom - fh, fw, r.bottom}; break;
            case HANDLE_RIGHT: r = RECT{r.left, 0, r.left + fw, fh}; break;
            case HANDLE_BOTTOM: r = RECT{0, r.top, fw, r.top + fh}; break;
            default: r = RECT{r.right - fw, 0, r.right, fh}; break;
            }
        }
        // Then it is shifted inside. For a source of 1920 x 1080, aspect 1 and the top handle, a
        // bottom at 900 gives a top of -180, and the shift moves it to 0..1080. The size already
        // fits, so correcting one side does not push the other out.
        if (r.right > s.cx)
            r = Shifted(r, s.cx - r.right, 0);
        if (r.left < 0)
            r = Shifted(r, -r.left, 0);
        if (r.bottom > s.cy)
            r = Shifted(r, 0, s.cy - r.bottom);
        if (r.top < 0)
            r = Shifted(r, 0, -r.top);
    } else if (handle == HANDLE_MOVE) {
        // A move must not change the size, so the rectangle is only shifted. One larger than the
        // source cannot be placed that way; it is logged and cut instead.
        if (RectWidth(r) <= s.cx && RectHeight(r) <= s.cy) {
            r = Shifted(r, r.left < 0 ? -r.left : (r.right > s.cx ? s.cx - r.right : 0),
                        r.top < 0 ? -r.top : (r.bottom > s.cy ? s.cy - r.bottom : 0));
        } else {
            TracePrintf("%s(%ld) CSizePos::FitSrcRectToSrcImage - ERROR: rect gotten bigger instead of just moving\n",
                        __FILE__, long(__LINE__));
            r = Intersection(r, whole);
        }
    }
}

// Handles and tracker.

int CSizePos::MapHandleForRotation(int handle, int code)
{
    // The move handle, no handle and a code without a quarter turn pass through unchanged.
    if (handle < 0 || handle > 7 || code <= 0 || code > 3)
        return handle;
    // A corner moves on by the turn among the corners, an edge among the edges.
    const int base = handle < 4 ? 0 : 4;
    // Counting wraps within the group of four: corner 3 with code 1 becomes corner 0, and edge 5
    // with code 3 becomes 4 + (1 + 3) % 4 = 4.
    return base + (handle - base + code) % 4;
}

uint32_t CSizePos::GetTrackerHandleCode(int handle, bool bare) const
{
    static constexpr uint32_t kCodes[9] = {1, 2, 3, 4, 6, 7, 8, 5, 9};
    // A handle outside 0 to 8 gets code 0. Unless the bare code is asked for, exactly one of the
    // keep-aspect and rectangular bits is added, according to KeepAspect.
    const uint32_t code = handle >= 0 && handle <= 8 ? kCodes[handle] : 0;
    if (bare)
        return code;
    return code | (KeepAspect ? DRAG_KEEP_ASPECT : DRAG_RECTANGULAR);
}

void CSizePos::ApplyHandleDrag(RECT* rect, const RECT& old, int handle) const
{
    const SIZE s = SourceSize();
    RECT& r = *rect;
    switch (handle) {
    case 0:
        // If one of a corner's two coordinates leaves the source, both go back to their old
        // values, so the corner never slides along the border. The other two edges always come
        // from the old rectangle.
        if (r.left < 0 || r.top < 0)
            r.left = old.left, r.top = old.top;
        r.right = old.right, r.bottom = old.bottom;
        break;
    case 1:
        if (r.right > s.cx || r.top < 0)
            r.right = old.right, r.top = old.top;
        r.left = old.left, r.bottom = old.bottom;
        break;
    case 2:
        if (r.right > s.cx || r.bottom > s.cy)
            r.right = old.right, r.bottom = old.bottom;
        r.left = old.left, r.top = old.top;
        break;
    case 3:
        if (r.left < 0 || r.bottom > s.cy)
            r.left = old.left, r.bottom = old.bottom;
        r.right = old.right, r.top = old.top;
        break;
    // An edge handle changes its own side alone, and is stopped at the border instead of going
    // back to its old place.
    case HANDLE_TOP: r = RECT{old.left, std::max<LONG>(r.top, 0), old.right, old.bottom}; break;
    case HANDLE_RIGHT: r = RECT{old.left, old.top, std::min<LONG>(r.right, s.cx), old.bottom}; break;
    case HANDLE_BOTTOM: r = RECT{old.left, old.top, old.right, std::min<LONG>(r.bottom, s.cy)}; break;
    case HANDLE_LEFT: r = RECT{std::max<LONG>(r.left, 0), old.top, old.right, old.bottom}; break;
    case HANDLE_MOVE:
        // Only the new left and top count for a move; the size is taken from the old rectangle, so
        // rounding in the conversion cannot alter it.
        r.right = old.right + r.left - old.left;
        r.bottom = old.bottom + r.top - old.top;
        break;
    default: break;
    }
}

// The side opposite the handle stays; an edge drawn outwards covers.
uint32_t CSizePos::GetHandleAlignFlags(const RECT& rect, const RECT& old, int handle)
{
    switch (handle) {
    case 0: return 0xA0;
    case 1: return 0x90;
    case 2: return 0x50;
    case 3: return 0x60;
    // Drawn outwards, for example from a height of 200 to 300, the edge adds FIT_FILL, so the
    // fitted rectangle grows with the drag instead of being reduced to lie inside it.
    case HANDLE_TOP: return 0x80 | (RectHeight(rect) > RectHeight(old) ? FIT_FILL : 0);
    case HANDLE_RIGHT: return 0x10 | (RectWidth(rect) > RectWidth(old) ? FIT_FILL : 0);
    case HANDLE_BOTTOM: return 0x40 | (RectHeight(rect) > RectHeight(old) ? FIT_FILL : 0);
    case HANDLE_LEFT: return 0x20 | (RectWidth(rect) > RectWidth(old) ? FIT_FILL : 0);
    default: return 0;
    }
}

// Key frames.

void CSizePos::RebuildKeyframes()
{
    // The former editor is released before a new one is made for all curves of the list. This has
    // to follow each write that sets curve points directly, as the two key frame setters do.
    m_keyframes.reset();
    if (Object)
        m_keyframes = std::make_unique<RubberKeyEditor>(
            Object, Track, std::vector<int32_t>(kKeyframeIds, kKeyframeIds + SIZEPOS_KEYFRAME_CURVES));
}

// From here on the calls go to the key editor, which exists only while an object is bound. Without
// it, changes do nothing, positions come back as -1, and counts and flags as 0.
void CSizePos::SetKeyframeCurvesActive(bool on)
{
    if (m_keyframes)
        m_keyframes->SetCurvesActive(on);
}

int32_t CSizePos::GetKeyframeCount() const
{
    const RubberCurve* keys = m_keyframes ? m_keyframes->Keys() : nullptr;
    return keys ? keys->rb_PointCount : 0;
}

int32_t CSizePos::GetNextKeyframe(int32_t position, uint32_t* flags) const
{
    return m_keyframes ? m_keyframes->NextKey(position, flags) : -1;
}

int32_t CSizePos::GetPrevKeyframe(int32_t position, uint32_t* flags) const
{
    return m_keyframes ? m_keyframes->PrevKey(position, flags) : -1;
}

int32_t CSizePos::GetFirstKeyframe(uint32_t* flags) const { return m_keyframes ? m_keyframes->FirstKey(flags) : -1; }

int32_t CSizePos::GetLastKeyframe(uint32_t* flags) const { return m_keyframes ? m_keyframes->LastKey(flags) : -1; }

void CSizePos::DeleteKeyframe(int32_t position)
{
    if (m_keyframes)
        m_keyframes->DeleteKey(position);
}

void CSizePos::DeleteAllKeyframes()
{
    if (m_keyframes)
        m_keyframes->DeleteAllCurves();
}

void CSizePos::SetKeyframeCurveFlags(uint32_t bits)
{
    // Empty bits are skipped, so the key frame setters can pass 0 to leave the curve flags as they
    // are.
    if (m_keyframes && bits)
        m_keyframes->SetCurveFlags(bits);
}

void CSizePos::ClearKeyframeCurveFlags(uint32_t bits)
{
    if (m_keyframes && bits)
        m_keyframes->ClearCurveFlags(bits);
}

uint32_t CSizePos::GetKeyframeCurveFlags() const { return m_keyframes ? m_keyframes->GetCurveFlags() : 0; }

void CSizePos::RetimeKeyframeCurves()
{
    if (m_keyframes)
        m_keyframes->UpdateRelativePositions();
}

void CSizePos::DeselectKeyframes()
{
    if (m_keyframes)
        m_keyframes->ClearSelection();
}

void CSizePos::SelectKeyframe(int32_t position)
{
    if (m_keyframes)
        m_keyframes->SelectKey(position);
}

bool CSizePos::GetFirstSelectedKeyframe(int32_t* position) const
{
    return m_keyframes && m_keyframes->FirstSelectedKey(position);
}

bool CSizePos::GetNextSelectedKeyframe(int32_t after, int32_t* position) const
{
    return m_keyframes && m_keyframes->NextSelectedKey(after, position);
}

bool CSizePos::MoveKeyframe(int32_t from, int32_t to)
{
    // A move the editor refuses returns false and leaves the curves' relative positions as they
    // were; they are renewed only after a key has really moved.
    if (!m_keyframes || !m_keyframes->MoveKey(from, to))
        return false;
    RetimeKeyframeCurves();
    return true;
}

int32_t CSizePos::HitTestKeyframe(const TrackViewRect* view, int32_t x, uint32_t* flags) const
{
    return m_keyframes ? m_keyframes->HitKey(view, x, flags) : -1;
}
