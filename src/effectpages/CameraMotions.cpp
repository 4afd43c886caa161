/*
 * Works out where a motion's two key frames lie in time and which rectangle of the picture each
 * shows, as plain integer geometry without shared state. For a pan, PlaceStartSegment puts the
 * segment at the edge it travels away from and GetPanEndSegment derives the end from that start,
 * so they run in this order. The zoom kinds match no case in either switch and are not moved.
 */
#include "effectpages/CameraMotions.h"

#include "effectpages/RectMeasures.h"
#include "video/ObjectGeometry.h"

namespace {

// Shifts the rectangle so that the given edge lies at the value, keeping its size.
void PlaceLeft(RECT& r, int32_t x) { r.right = x + RectWidth(r), r.left = x; }
// In these helpers the opposite edge is written first, while both old edges still give the size;
// the other order would measure a changed rectangle.
void PlaceRight(RECT& r, int32_t x) { r.left = x - RectWidth(r), r.right = x; }
void PlaceTop(RECT& r, int32_t y) { r.bottom = y + RectHeight(r), r.top = y; }
void PlaceBottom(RECT& r, int32_t y) { r.top = y - RectHeight(r), r.bottom = y; }

// The far edges of a pan's end segment.
int32_t EndLeft(const RECT& s, const RECT& p)
{
    // In a picture from 0 to 100, a segment 60..90 mirrors to 10..40 and ends there. A segment
    // 10..40 would mirror to the right, against the pan, so it ends at the edge 0 instead.
    return p.right - s.right - p.left < s.left ? p.right - s.right : p.left;
}
int32_t EndRight(const RECT& s, const RECT& p)
{
    return s.left < p.right - s.right - p.left ? p.right - s.left : p.right;
}
int32_t EndTop(const RECT& s, const RECT& p)
{
    return p.bottom - p.top - s.bottom < s.top ? p.bottom - s.bottom : p.top;
}
int32_t EndBottom(const RECT& s, const RECT& p)
{
    return s.top < p.bottom - p.top - s.bottom ? p.bottom - s.top : p.bottom;
}

} // namespace

MotionKeyPositions GetMotionKeyPositions(int32_t start, int32_t end, int32_t sampleRate, double frame, int32_t timeSpan)
{
    const int32_t length = end - start;
    const int32_t middle = start + length / 2;
    const int32_t twoSeconds = 2 * sampleRate;
    switch (timeSpan) {
    case MOTION_SPAN_TWO_SECONDS: {
        MotionKeyPositions keys{start + twoSeconds, end - twoSeconds};
        // The 45 % fallback keeps the keys in order on short objects: with 3000 samples at a rate
        // of 1000, 2000 lies past the middle 1500, so the keys become 1350 and 1650.
        if (keys.start > middle)
            keys.start = start + static_cast<int32_t>(length * 0.45);
        if (keys.end < middle)
            keys.end = end - static_cast<int32_t>(length * 0.45);
        return keys;
    }
    case MOTION_SPAN_MIDDLE:
        return {start + static_cast<int32_t>(length * 0.35), end - static_cast<int32_t>(length * 0.35)};
    default: return {start, static_cast<int32_t>(end - frame)};
    }
}

uint32_t GetEdgeAnchorFlags(const RECT& s, const RECT& p)
{
    uint32_t flags = 0;
    const bool left = s.left == p.left, right = s.right == p.right;
    const bool top = s.top == p.top, bottom = s.bottom == p.bottom;
    // Touching both edges of an axis, or neither, gives no bit for that axis.
    if (left != right)
        flags |= left ? 0x10 : 0x20;
    if (top != bottom)
        flags |= top ? 0x40 : 0x80;
    return flags;
}

RECT FitSegmentToAspect(const RECT& segment, const RECT& picture, double aspect, double correction)
{
    if (aspect <= 0 || correction <= 0)
        return segment;
    return FitRectToAspect(segment, aspect / correction, GetEdgeAnchorFlags(segment, picture));
}

RECT PlaceStartSegment(int32_t kind, const RECT& c, const RECT& p, bool userSegment)
{
    if (userSegment)
        return c;
    const int32_t w = RectWidth(c), h = RectHeight(c);
    const int32_t dx = w / 10, dy = h / 10;
    const RECT inner{c.left + dx, c.top + dy, c.right - dx, c.bottom - dy};
    RECT r = inner;
    // Only straight pans may keep a small segment whole; diagonals and zooms take the inner
    // rectangle, 800 wide for a segment of 1000.
    if (kind == MOTION_LEFT || kind == MOTION_RIGHT)
        r = w <= RectWidth(p) / 2 ? c : inner;
    else if (kind == MOTION_UP || kind == MOTION_DOWN)
        r = h <= RectHeight(p) / 2 ? c : inner;
    switch (kind) {
    case MOTION_LEFT: PlaceRight(r, p.right); break;
    case MOTION_RIGHT: PlaceLeft(r, p.left); break;
    case MOTION_UP: PlaceBottom(r, p.bottom); break;
    case MOTION_DOWN: PlaceTop(r, p.top); break;
    case MOTION_UP_LEFT: PlaceRight(r, p.right), PlaceBottom(r, p.bottom); break;
    case MOTION_DOWN_LEFT: PlaceRight(r, p.right), PlaceTop(r, p.top); break;
    case MOTION_UP_RIGHT: PlaceLeft(r, p.left), PlaceBottom(r, p.bottom); break;
    case MOTION_DOWN_RIGHT: PlaceLeft(r, p.left), PlaceTop(r, p.top); break;
    default: break;
    }
    return r;
}

RECT GetPanEndSegment(int32_t kind, const RECT& s, const RECT& p)
{
    RECT e = s;
    const int32_t pw = RectWidth(p), ph = RectHeight(p);
    switch (kind) {
    // In a picture 0..100, a start at 60..90 lies past the half and ends mirrored at 10..40, while
    // 20..100 ends at the edge as 0..80.
    case MOTION_LEFT: PlaceLeft(e, s.left >= pw / 2 ? p.right - s.right - p.left : p.left); break;
    case MOTION_RIGHT: PlaceRight(e, pw / 2 < p.right - s.right - p.left ? p.right - s.left - p.left : p.right); break;
    case MOTION_UP: PlaceTop(e, ph / 2 < s.top ? ph - s.bottom : p.top); break;
    case MOTION_DOWN: PlaceBottom(e, ph / 2 < ph - s.bottom ? ph - s.top : p.bottom); break;
    case MOTION_UP_LEFT: PlaceTop(e, EndTop(s, p)), PlaceLeft(e, EndLeft(s, p)); break;
    case MOTION_DOWN_LEFT: PlaceBottom(e, EndBottom(s, p)), PlaceLeft(e, EndLeft(s, p)); break;
    case MOTION_UP_RIGHT: PlaceTop(e, EndTop(s, p)), PlaceRight(e, EndRight(s, p)); break;
    case MOTION_DOWN_RIGHT: PlaceBottom(e, EndBottom(s, p)), PlaceRight(e, EndRight(s, p)); break;
    default: break;
    }
    return e;
}

int32_t QuickMotionKind(int32_t command)
{
    constexpr int32_t kinds[] = {MOTION_RIGHT, MOTION_LEFT, MOTION_DOWN, MOTION_UP, MOTION_ZOOM_OUT, MOTION_ZOOM_IN};
    // The bound 6 repeats the table's length; a new entry needs both changed.
    return command >= 0 && command < 6 ? kinds[command] : MOTION_RESET;
}
