/*
 * Computes where an object's picture lands in the output, and writes wanted rectangles back as
 * effect values. Reading runs from the source size through crop, quarter turn and aspect fitting
 * to the size and position values, and comes together in GetObjectSourceRect. The writers invert
 * that path: they measure the current rectangle and scale or shift the stored value, which is why
 * size is set before position. The state lies in the object's effect values, curves, flags and
 * cached frame size, plus one shared settings record. Objects with an old size or position curve
 * take separate routines at both ends.
 */
#include "video/ObjectGeometry.h"

#include "core/Rounding.h"
#include "import/ImportInterfaces.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/ObjectExtras.h"
#include "model/OldGeometry.h"
#include "model/Queries.h"
#include "model/StretchPositions.h"
#include "pictures/BitmapCache.h"
#include "pictures/DibToolkit.h"
#include "pictures/Jpeg2000.h"
#include "pictures/VideoFrameInfo.h"
#include "platform/gdi/Rect.h"
#include "video/JpxPictures.h"
#include "video/GeometryInternal.h"
#include "video/SourceFrames.h"
#include "video/VideoObjects.h"
#include "listeners/VideoServices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using video_geometry::CurrentRect;
using video_geometry::Near;
using video_geometry::Round;
bool IsEmptySize(SIZE s) { return s.cx <= 0 || s.cy <= 0; }

// A static value when its effect is on, and the curve's value when its
// curve is on; each part reports whether it took part.
struct EffectParts {
    bool staticOn = false, curveOn = false;
    int32_t staticValue = 0, curveValue = 0;
};
// The stored static value is returned even when its effect is off, so callers must look at
// staticOn before using it. curveValue stays 0 unless the curve is on.
EffectParts ReadEffect(PlayListEntry* object, int32_t position, int32_t id)
{
    EffectParts p;
    if (!object)
        return p;
    p.staticOn = SFXIsActive(object, id);
    p.staticValue = object->ple_FXValues[id];
    p.curveOn = RubberIsActive(object, id, 0);
    if (p.curveOn)
        p.curveValue = GetObjectCurveValueAt(object, position, id);
    return p;
}

// Static and curve factors multiply, and a part that is off counts as 1. A static 16384 (1.5) with
// a curve value of -16384 (0.5) gives 0.75. The animated result says only that a curve is on, not
// that its value changes.
double FactorAt(PlayListEntry* object, int32_t position, int32_t id, bool* animated)
{
    const EffectParts p = ReadEffect(object, position, id);
    double f = p.staticOn ? EffectValueToFactor(p.staticValue) : 1.0;
    if (p.curveOn)
        f *= EffectValueToFactor(p.curveValue);
    *animated = p.curveOn;
    return std::max(0.0, f);
}

// Offsets add up where factors multiply. The sum is not limited to -1..1: static 32767 plus curve
// 32767 gives 2.0, which moves the object two placement widths or heights away from the centre.
double OffsetAt(PlayListEntry* object, int32_t position, int32_t id, bool* animated)
{
    const EffectParts p = ReadEffect(object, position, id);
    double v = p.staticOn ? EffectValueToOffset(p.staticValue) : 0.0;
    if (p.curveOn)
        v += EffectValueToOffset(p.curveValue);
    *animated = p.curveOn;
    return v;
}

const ProjektInfo* SourceOf(const PlayListEntry* object) { return object ? object->ple_PI : nullptr; }

// A title's size is that of its last rendered frame; before any, of its
// frame at its arrangement's output.
std::shared_ptr<CachedPicture> TitlePicture(PlayListEntry* title)
{
    std::shared_ptr<CachedPicture> picture = GetObjectBitmapFromCache(title->ple_PI);
    // The arrangement is searched for only on a cache miss. When none is found the result stays
    // null, and StillPictureSize reports 0 x 0.
    const ProjektInfo* arrangement = picture ? nullptr : FindVIPOfObject(title);
    if (arrangement)
        picture = GetTitleBitmapFromCache(title, SIZE{arrangement->pi_Res[0], arrangement->pi_Res[1]},
                                          GetProjektAspectRatio(arrangement));
    return picture;
}

// Measures the decoded bitmap and not pi_Res. GetOriginalVideoSize depends on that, because it may
// be about to fill an unset pi_Res from this result.
SIZE StillPictureSize(PlayListEntry* object)
{
    const std::shared_ptr<CachedPicture> picture = (ObjectMediaFlags(object) & MF_TITLE)
                                                       ? TitlePicture(object)
                                                       : GetObjectBitmapFromCache(object->ple_PI);
    if (!picture || !picture->decoded.picture)
        return SIZE{0, 0};
    // The biHeight of a DIB is negative when its rows run top-down, so the height is taken through
    // DibHeight while the width is read directly.
    return SIZE{picture->decoded.picture->biWidth, DibHeight(picture->decoded.picture)};
}

DoubleRect ToDouble(const RECT& r)
{
    return DoubleRect{static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right),
                      static_cast<double>(r.bottom)};
}

// Reads the four crop values as pixel edges and tells whether they form a usable rectangle. The
// value -32769 that SetObjectCropRect stores for "no crop" stands for pixel -1 and fails the test,
// so ComputeObjectVisibleRect ignores it.
bool CropRectOf(const PlayListEntry* object, RECT* crop)
{
    *crop = RECT{CropValueToPixel(object->ple_FXValues[FX_CROP]), CropValueToPixel(object->ple_FXValues[FX_CROP_TOP]),
                 CropValueToPixel(object->ple_FXValues[FX_CROP_RIGHT]),
                 CropValueToPixel(object->ple_FXValues[FX_CROP_BOTTOM])};
    // Equal edges pass, so a crop of zero width still counts as a crop and leaves an empty visible
    // rectangle.
    return crop->left >= 0 && crop->top >= 0 && crop->right >= crop->left && crop->bottom >= crop->top;
}

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

SIZE SizeOf(const RECT& r) { return SIZE{r.right - r.left, r.bottom - r.top}; }

} // namespace

// The scale runs from -32768 (factor 0) over 0 (factor 1) to 32767 (just under 2).
double EffectValueToFactor(int32_t value) { return std::max(0.0, (value + 32768.0) / 32768.0); }
// The divisor is 32767, not 32768, so the highest value is exactly 1.0; -32768 comes out slightly
// below -1.0.
double EffectValueToOffset(int32_t value) { return value / 32767.0; }
// Inverse of EffectValueToFactor: 1.5 gives 49152 - 32768 = 16384. The result is not clamped, and
// 2.0 gives 32768, one above the stored range, so the callers below clamp it.
int32_t EffectValueToPoint(double factor) { return static_cast<int32_t>(std::lround(factor * 32768.0)) - 32768; }

// One instance is created on the first call and shared from then on. A change made through the
// reference takes effect with the next rectangle computed.
VideoGeometrySettings& GetVideoGeometrySettings()
{
    static VideoGeometrySettings settings;
    return settings;
}

// ---- sizes ------------------------------------------------------------------

SIZE GetProjectVideoSize(const ProjektInfo* project)
{
    if (!project)
        return SIZE{0, 0};
    if (project->pi_Kind != PROJEKT_KIND_WAVE)
        return SIZE{project->pi_Res[0], project->pi_Res[1]};
    // A wave project's size is its media's, never its pi_Res.
    VideoStreamInfo info;
    if (ReadStreamInfo(project, &info)) {
        // The second rectangle takes precedence over the first when both are flagged. Each holds
        // left, top, right, bottom, so the size is the difference of its edges. With neither
        // flagged the cached picture is tried next.
        const LONG* r = (info.vsi_Mask & VSI_MASK_SECOND_RECT)  ? info.vsi_SecondFrame
                        : (info.vsi_Mask & VSI_MASK_FRAME_RECT) ? info.vsi_Frame
                                                                : nullptr;
        if (r)
            return SIZE{r[2] - r[0], r[3] - r[1]};
    }
    if (project->pi_MediaFlags & MF_PICTURE) {
        const std::shared_ptr<CachedPicture> picture = GetObjectBitmapFromCache(project);
        if (picture && picture->decoded.picture)
            return SIZE{picture->decoded.picture->biWidth, DibHeight(picture->decoded.picture)};
    }
    return SIZE{0, 0};
}

// Fills ple_FrameSize once and does not measure again while both sides are above 0. The result is
// true also for a null object and for one without video or picture, so true does not promise a
// size; GetSourceVideoSize therefore tests the width as well.
bool CacheObjectFrameSize(PlayListEntry* object)
{
    if (!object || !(ObjectMediaFlags(object) & (MF_VIDEO | MF_PICTURE)))
        return true;
    if (object->ple_FrameSize[0] > 0 && object->ple_FrameSize[1] > 0)
        return true;
    SIZE size = GetProjectVideoSize(object->ple_PI);
    Jpeg2000Info companion;
    // With a companion in use the frames are decoded from it, so its size replaces the project's.
    // If the companion cannot be read, the project's size stays.
    if (IsJpxDecodingAvailable(object, 0) &&
        ReadJpeg2000FileInfo(MakeProjectJpxFileName(object->ple_PI), &companion) == PictureRead::Decoded)
        size = SIZE{companion.Width(), companion.Height()};
    // A failed measurement is not stored, so the next call tries again.
    if (IsEmptySize(size))
        return false;
    object->ple_FrameSize[0] = size.cx;
    object->ple_FrameSize[1] = size.cy;
    return true;
}

// The project's resolution goes only into title data, as the monitor size. Objects without title
// data are left untouched, and ple_FrameSize is not affected.
void CopyObjectPictureSize(PlayListEntry* object, const ProjektInfo* project)
{
    TitleData* title = object && project ? GetTitleData(object) : nullptr;
    if (!title)
        return;
    title->td_MonitorWidth = project->pi_Res[0];
    title->td_MonitorHeight = project->pi_Res[1];
}

// The size of the decoded frames before crop and turn. Still pictures are measured on their cached
// bitmap at each call, other objects through the size kept in ple_FrameSize.
SIZE GetSourceVideoSize(PlayListEntry* object)
{
    if (!object)
        return SIZE{0, 0};
    if (IsStillPicture(object))
        return StillPictureSize(object);
    if (CacheObjectFrameSize(object) && object->ple_FrameSize[0] > 0)
        return SIZE{object->ple_FrameSize[0], object->ple_FrameSize[1]};
    return SIZE{0, 0};
}

// Video and pictures report their source project's resolution, which may differ from the decoded
// size that GetSourceVideoSize returns. A picture source without a resolution gets the measured
// size written into pi_Res, so this getter can modify the project.
SIZE GetOriginalVideoSize(PlayListEntry* object)
{
    if (!object || !object->ple_PI)
        return SIZE{0, 0};
    const uint32_t media = ObjectMediaFlags(object);
    ProjektInfo* source = object->ple_PI;
    if ((media & MF_PICTURE) && (source->pi_Res[0] <= 0 || source->pi_Res[1] <= 0)) {
        const SIZE size = GetSourceVideoSize(object);
        source->pi_Res[0] = size.cx;
        source->pi_Res[1] = size.cy;
    }
    if (media & (MF_VIDEO | MF_PICTURE))
        return SIZE{source->pi_Res[0], source->pi_Res[1]};
    if (media & MF_TITLE)
        return StillPictureSize(object);
    return SIZE{0, 0};
}

SIZE GetObjectMaxSourceSize(PlayListEntry* object, ProjektInfo* arrangement, SIZE output)
{
    // Samples the rectangle at the object's start, at its end and at each point of an active size
    // or zoom curve in between. Width and height are maximised separately and may come from
    // different moments: 100 x 50 at one and 80 x 90 at another give 100 x 90.
    SIZE best{0, 0};
    if (!object)
        return best;
    auto measure = [&](int32_t position) {
        // An output aspect of -1 lies outside the range GetAspectCorrectionFactor accepts, so the
        // output's pixels count as square here.
        const RECT r = GetObjectSourceRectInt(object, arrangement, position, output, -1.0, 0, 0);
        best.cx = std::max(best.cx, r.right - r.left);
        best.cy = std::max(best.cy, r.bottom - r.top);
    };
    measure(object->ple_StartZeit);
    for (int32_t id : {RFX_WIDTH, RFX_HEIGHT, RFX_Z_POSITION}) {
        RubberCurve* curve = RubberIsActive(object, id, 0) ? GetRubberCurve(object, id, false) : nullptr;
        if (!curve)
            continue;
        const double factor = 1.0;
        for (auto* p = FirstEntry<RubberPoint>(&curve->rb_Points); p; p = NextEntry(p)) {
            const int32_t at = GetPointArrangementPos(object, p, factor);
            // Points on or beyond the object's ends are skipped, since the two ends are measured
            // on their own.
            if (at > object->ple_StartZeit && at < object->ple_EndZeit)
                measure(at);
        }
    }
    measure(object->ple_EndZeit);
    return best;
}

// ---- aspect helpers -----------------------------------------------------------

double GetAspectCorrectionFactor(SIZE size, double aspect)
{
    // Sizes and aspects out of range count as square pixels. Otherwise the result is how much
    // wider than tall one pixel is shown: 720 x 576 at 16:9 gives 1.778 / 1.25 = 1.422.
    if (size.cx <= 0 || size.cy <= 0 || aspect < 0.1 || aspect > 10.0)
        return 1.0;
    const double factor = aspect / (static_cast<double>(size.cx) / size.cy);
    // A factor close to 1 is returned as exactly 1.0, which lets CorrectAspectForObject compare
    // with 1.0 directly and keeps CorrectSizeForAspect from changing a size through rounding
    // noise.
    return Near(factor, 1.0) ? 1.0 : factor;
}

// Only enlarges, so neither side loses pixels. 720 x 576 becomes 1024 x 576 at 16:9 (factor 1.422)
// and 720 x 600 at an aspect of 1.2 (factor 0.96).
SIZE CorrectSizeForAspect(SIZE size, double aspect)
{
    const double f = GetAspectCorrectionFactor(size, aspect);
    if (f > 1.0)
        size.cx = Round(f * size.cx);
    else if (f < 1.0)
        size.cy = Round(size.cy / f);
    return size;
}

// A sideways turn exchanges width and height, so the aspect is inverted: 16:9 becomes 9:16. An
// aspect near 0 gives a very large number instead of a division by zero, and -1 for an unknown
// aspect stays -1.
double AspectForRotation(double aspect, uint32_t flags)
{
    if (!IsQuarterTurnSideways(flags))
        return aspect;
    return Near(aspect, 0.0) ? 1000000.0 : 1.0 / aspect;
}

SIZE SwapSizeForRotation(SIZE size, uint32_t flags)
{
    return IsQuarterTurnSideways(flags) ? SIZE{size.cy, size.cx} : size;
}

// The source's stored ratio wins, then pi_Res read as square pixels. The result -1 means unknown,
// and GetAspectCorrectionFactor answers it with the neutral factor 1.
double GetObjectAspectRatio(const PlayListEntry* object)
{
    const ProjektInfo* source = SourceOf(object);
    if (source && source->pi_AspectRatio > 0)
        return source->pi_AspectRatio;
    if (source && source->pi_Res[0] > 0 && source->pi_Res[1] > 0)
        return static_cast<double>(source->pi_Res[0]) / source->pi_Res[1];
    return -1.0;
}

// The ratio is stored in the source project, so it applies to each object with that source.
// Returns 0 when stored, 1 when the ratio was already in effect, and -1 without a source or for a
// ratio not above 0.
int SetObjectAspectRatio(PlayListEntry* object, double aspect)
{
    ProjektInfo* source = object ? object->ple_PI : nullptr;
    // Written as a negated comparison so that NaN is refused as well.
    if (!source || !(aspect > 0))
        return -1;
    // The comparison uses the effective ratio. A 1920 x 1080 source without a stored ratio answers
    // 1 to 16:9, and pi_AspectRatio stays unset.
    if (std::fabs(GetObjectAspectRatio(object) - aspect) < 1e-9)
        return 1;
    source->pi_AspectRatio = aspect;
    return 0;
}

// The shape of the given size as displayed: its pixel ratio times the pixel aspect of the source.
// The size must already be turned like the object, because source size and ratio are turned here
// to match. A 720 x 576 source at 16:9 with a visible part of 360 x 576 gives 0.625 * 1.422 =
// 0.889.
double CorrectAspectForObject(PlayListEntry* object, SIZE size)
{
    if (!object || IsEmptySize(size))
        return 0.0;
    double aspect = static_cast<double>(size.cx) / size.cy;
    const uint32_t flags = object->ple_PictureFlags;
    const SIZE source = SwapSizeForRotation(GetSourceVideoSize(object), flags);
    const double factor = GetAspectCorrectionFactor(source, AspectForRotation(GetObjectAspectRatio(object), flags));
    if (factor != 1.0)
        aspect *= factor;
    return aspect;
}

double GetScaledObjectAspect(PlayListEntry* object)
{
    if (!object)
        return 0.0;
    // The target is turned too, because ComputeObjectVisibleRect scales to it after the quarter
    // turn.
    const SIZE target = SwapSizeForRotation(GetOriginalVideoSize(object), object->ple_PictureFlags);
    const RECT visible = ComputeObjectVisibleRect(PICTURE_CROP_FROM_EFFECT, object, GetSourceVideoSize(object),
                                                  VISIBLE_ROTATE | VISIBLE_TO_ORIGIN, target, 0);
    return CorrectAspectForObject(object, SizeOf(visible));
}

// Tells whether the aspect could belong to this size if each side were off by up to one pixel. For
// 720 x 576 the limits are 719 / 577 = 1.246 and 721 / 575 = 1.254, both exclusive. A height of 1
// has no upper limit, since that would divide by 0.
bool IsAspectOfSize(int32_t width, int32_t height, double aspect)
{
    if (height <= 0)
        return false;
    const double low = (width - 1.0) / (height + 1.0);
    if (height == 1)
        return low < aspect;
    return low < aspect && aspect < (width + 1.0) / (height - 1.0);
}

bool DoAspectRangesOverlap(SIZE a, SIZE b)
{
    if (a.cx == b.cx && a.cy == b.cy)
        return true;
    auto range = [](SIZE s, double* low, double* high) {
        *low = (s.cx - 1.0) / (s.cy + 1.0);
        *high = s.cy > 1 ? (s.cx + 1.0) / (s.cy - 1.0) : std::numeric_limits<double>::max();
    };
    double al, ah, bl, bh;
    range(a, &al, &ah);
    range(b, &bl, &bh);
    return al < bh && bl < ah;
}

// ---- rectangles ----------------------------------------------------------------

DoubleRect FitRectToAspect(const DoubleRect& rect, double aspect, uint32_t flags)
{
    const double w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Unusable input gives an all-zero rectangle, not an empty one at the position of rect.
    if (aspect <= 0 || w <= 0 || h <= 0)
        return DoubleRect{0, 0, 0, 0};
    const double r = w / h;
    bool fullWidth = false;
    // One side takes the full length and the other follows from the aspect. For aspect 1 in a 1000
    // x 500 rectangle, FIT_INSIDE gives 500 x 500 and FIT_FILL gives 1000 x 1000, which reaches
    // beyond the rectangle. The remaining mode takes the full height.
    switch (flags & 3) {
    case FIT_INSIDE: fullWidth = aspect > r; break;
    case FIT_FILL: fullWidth = aspect < r; break;
    case FIT_FULL_WIDTH: fullWidth = true; break;
    default: fullWidth = false; break;
    }
    const double width = fullWidth ? w : aspect * h;
    const double height = fullWidth ? w / aspect : h;
    // Bits 0x10 and 0x20 hold the left or right edge, 0x40 and 0x80 the top or bottom, the first
    // of each pair winning. Without them the result is centred, so an oversized one overhangs
    // equally on both sides.
    const double left = (flags & 0x10) ? rect.left : (flags & 0x20) ? rect.right - width : rect.left + (w - width) / 2;
    const double top = (flags & 0x40) ? rect.top : (flags & 0x80) ? rect.bottom - height : rect.top + (h - height) / 2;
    return DoubleRect{left, top, left + width, top + height};
}

RECT FitRectToAspect(const RECT& rect, double aspect, uint32_t flags)
{
    const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (aspect <= 0 || w <= 0 || h <= 0)
        return RECT{0, 0, 0, 0};
    const double r = static_cast<double>(w) / h;
    bool fullWidth = false;
    switch (flags & 3) {
    case FIT_INSIDE: fullWidth = aspect > r; break;
    case FIT_FILL: fullWidth = aspect < r; break;
    case FIT_FULL_WIDTH: fullWidth = true; break;
    default: fullWidth = false; break;
    }
    // The derived side is at least 1 pixel, so an extreme aspect cannot make the fitted rectangle
    // empty.
    const LONG width = fullWidth ? w : std::max<LONG>(1, Round(aspect * h));
    const LONG height = fullWidth ? std::max<LONG>(1, Round(w / aspect)) : h;
    const LONG left = (flags & 0x10)   ? rect.left
                      : (flags & 0x20) ? rect.right - width
                                       : rect.left + Round((w - width) / 2.0);
    const LONG top = (flags & 0x40)   ? rect.top
                     : (flags & 0x80) ? rect.bottom - height
                                      : rect.top + Round((h - height) / 2.0);
    // The far edges are the near edges plus the size, so rounding the position cannot change width
    // or height.
    return RECT{left, top, left + width, top + height};
}

// The frame is the size before the turn. Code 1 maps a point (x, y) to (H - y, x), a clockwise
// quarter turn: in a 100 x 50 frame the rectangle 0, 0, 10, 20 becomes 30, 0, 50, 10 within 50 x
// 100. Code 2 is the half turn and code 3 the counter-clockwise one.
RECT RotateRect90(const RECT& r, SIZE frame, uint32_t flags)
{
    const LONG W = frame.cx, H = frame.cy;
    if (W <= 0 || H <= 0)
        return RECT{0, 0, 0, 0};
    switch (RotationCode(flags)) {
    case 1: return RECT{H - r.bottom, r.left, H - r.top, r.right};
    case 2: return RECT{W - r.right, H - r.bottom, W - r.left, H - r.top};
    case 3: return RECT{r.top, W - r.right, r.bottom, W - r.left};
    default: return r;
    }
}

// Changes the order of the corners, not their coordinates. With code 1, corner 0 takes old corner
// 1 and corner 3 takes old corner 0. The copy is needed because the loop overwrites what it would
// read later.
void RotateQuadCornerOrder(POINT corners[4], uint32_t flags)
{
    const int code = RotationCode(flags);
    POINT old[4] = {corners[0], corners[1], corners[2], corners[3]};
    for (int i = 0; i < 4; ++i)
        corners[i] = old[(i + code) % 4];
}

void RotateFrameRectRecord(FrameRectRecord* record, uint32_t flags)
{
    if (!record || RotationCode(flags) == 0)
        return;
    // The rectangle must be turned before the frame is swapped, because RotateRect90 expects the
    // frame size from before the turn.
    record->rect = RotateRect90(record->rect, record->frame, flags);
    if (IsQuarterTurnSideways(flags)) {
        record->frame = SwapSizeForRotation(record->frame, flags);
        // A second size of width 0 counts as not set and is left as it is.
        if (record->second.cx != 0)
            record->second = SwapSizeForRotation(record->second, flags);
    }
    record->last = 0;
}

DoubleRect RotateRectQuarterTurnsWithAspect(const DoubleRect& rect, uint32_t flags, double factor)
{
    // The rectangle turns about its own centre, where a half turn maps it onto itself, so only
    // sideways turns need work.
    if (!IsQuarterTurnSideways(flags))
        return rect;
    DoubleRect r = rect;
    // Pixels are stretched to square before the turn and squeezed back afterwards, which keeps the
    // displayed shape. With factor 2, a 100 x 100 rectangle shows as 200 x 100, turns into 100 x
    // 200 and is stored as 50 x 200. A factor of 0 or less takes neither branch and counts as
    // square.
    if (factor > 1.0) {
        r.left *= factor;
        r.right *= factor;
    } else if (factor < 1.0 && factor > 0.0) {
        r.top /= factor;
        r.bottom /= factor;
    }
    const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const double hw = (r.right - r.left) / 2, hh = (r.bottom - r.top) / 2;
    r = DoubleRect{cx - hh, cy - hw, cx + hh, cy + hw};
    if (factor > 1.0) {
        r.left /= factor;
        r.right /= factor;
    } else if (factor < 1.0 && factor > 0.0) {
        r.top *= factor;
        r.bottom *= factor;
    }
    return r;
}

// ---- visible source and placement ------------------------------------------------

RECT ComputeObjectVisibleRect(uint32_t flags, PlayListEntry* object, SIZE source, uint32_t mode, SIZE target,
                              uint32_t curveFlag)
{
    // The order of steps matters: crop, quarter turn, move to the origin, scale to the target.
    // Crop edges are in pixels of the unturned source, so the crop has to come first, and the
    // scale needs the size that the turn leaves.
    if (IsEmptySize(source))
        return RECT{0, 0, 0, 0};
    RECT r{0, 0, source.cx, source.cy};
    bool cropped = false;
    if (object && !IsEffectSuppressed(object, FX_CROP, curveFlag)) {
        RECT crop;
        // The object's own crop wins over the companion's visible region. The region is used when
        // the effect is off, holds no valid rectangle or was not asked for by the caller;
        // GetObjectCropArea relies on that last case. A suppressed crop effect shuts out both.
        if ((flags & PICTURE_CROP_FROM_EFFECT) && SFXIsActive(object, FX_CROP) && CropRectOf(object, &crop)) {
            r = Intersect(r, crop);
            cropped = true;
        } else if (const RECT region = GetObjectJpxCropRect(object, curveFlag); !IsRectEmpty(&region)) {
            r = Intersect(r, region);
            cropped = true;
        }
    }
    const uint32_t pictureFlags = object ? object->ple_PictureFlags : 0;
    SIZE size = source;
    // A quarter turn done elsewhere (both rotation bits in the object's
    // suppression mask) is not applied again.
    if ((mode & VISIBLE_ROTATE) && RotationCode(pictureFlags) != 0 &&
        !(object && HasSuppressedFeatures(object, PICTURE_ROTATION_MASK, curveFlag))) {
        r = RotateRect90(r, source, pictureFlags);
        size = SwapSizeForRotation(size, pictureFlags);
    }
    // Without a crop the rectangle already starts at 0, 0, turned or not. The size shrinks along
    // with the move, so a following scale maps the cropped part onto the whole target.
    if ((mode & VISIBLE_TO_ORIGIN) && cropped) {
        r = RECT{0, 0, r.right - r.left, r.bottom - r.top};
        size = SizeOf(r);
    }
    // A target below 1 x 1 means no scaling, as with the SIZE{0, 0} several callers pass. Each
    // edge is scaled and rounded by itself: left 192 of a 1920 wide source becomes 96 for a target
    // 960 wide.
    if (target.cx >= 1 && target.cy >= 1 && (target.cx != size.cx || target.cy != size.cy) && !IsEmptySize(size)) {
        const double sx = static_cast<double>(target.cx) / size.cx, sy = static_cast<double>(target.cy) / size.cy;
        r = RECT{Round(r.left * sx), Round(r.top * sy), Round(r.right * sx), Round(r.bottom * sy)};
    }
    return r;
}

RECT GetObjectDestRect(PlayListEntry* object, uint32_t mode, SIZE target, uint32_t curveFlag)
{
    const SIZE source = GetSourceVideoSize(object);
    if (IsEmptySize(source))
        return RECT{0, 0, 0, 0};
    return ComputeObjectVisibleRect(PICTURE_CROP_FROM_EFFECT, object, source, mode, target, curveFlag);
}

// Flags of 0 leave the crop effect out, so this is the area a crop can cover: the companion's
// visible region or else the whole source. SetObjectCropRect compares with it to see whether a
// crop is needed at all.
RECT GetObjectCropArea(PlayListEntry* object)
{
    return ComputeObjectVisibleRect(0, object, GetSourceVideoSize(object), 0, SIZE{0, 0}, 0);
}

// Margins count in 200ths of a side: 10 on all four sides of a 1000 x 500 rectangle leave 50, 25,
// 950, 475. Size is rounded first, and the offsets are derived from the rounded size. Opposite
// margins must add up to less than 200 for any area to remain.
RECT ApplySafeArea(const RECT& rect, const int32_t margins[4])
{
    const double L = margins[0], T = margins[1], R = margins[2], B = margins[3];
    const double W = rect.right - rect.left, H = rect.bottom - rect.top;
    const double m = 200 - L - R;
    const double e = std::lround(m * W * 0.005);
    const double o = (L + m) / (m + 200) * (W + e) - e;
    const double n = 200 - T - B;
    const double h = std::lround(n * H * 0.005);
    const double v = H - (200 - T) / (400 - T - B) * (H + h);
    return RECT{rect.left + Round(o), rect.top + Round(v), rect.left + Round(e + o), rect.top + Round(v + h)};
}

// Asks only the arrangement's switch, while ComputeObjectPlacement also requires the object's own
// effect.
RECT GetAntiCroppingArea(const RECT& rect, const ProjektInfo* arrangement)
{
    return arrangement && arrangement->pi_SafeAreaOn ? ApplySafeArea(rect, arrangement->pi_SafeAreaMargins) : rect;
}

// The reference area for fitting and for position values. Objects that IsStillPicture accepts get
// the whole output even with the anti-cropping effect on.
RECT ComputeObjectPlacement(PlayListEntry* object, const ProjektInfo* arrangement, SIZE output, uint32_t)
{
    RECT r{0, 0, output.cx, output.cy};
    if (object && arrangement && arrangement->pi_SafeAreaOn && SFXIsActive(object, RFX_ANTI_CROPPING) &&
        !IsStillPicture(object))
        r = ApplySafeArea(r, arrangement->pi_SafeAreaMargins);
    return r;
}

double GetSafeAreaCentre(int32_t id, const ProjektInfo* a)
{
    // The result is a position fraction for the old calculation in PlaceBySizePos, not the middle
    // of the area. Margins of 20 left and 0 right give 200 / 380 = 0.526; with a width of 0.9 W
    // the left edge is 1.9 W * 0.526 - 0.9 W = 0.1 W, which is the left margin.
    if (!a)
        return 0.5;
    const double L = a->pi_SafeAreaMargins[0], T = a->pi_SafeAreaMargins[1], R = a->pi_SafeAreaMargins[2],
                 B = a->pi_SafeAreaMargins[3];
    if (id == RFX_X_POSITION && (L != 0 || R != 0))
        return (200 - R) / (400 - L - R);
    if (id == RFX_Y_POSITION && (T != 0 || B != 0))
        return (200 - T) / (400 - T - B);
    return 0.5;
}

// The size factor that belongs to GetSafeAreaCentre: margins of 10 and 10 leave 180 / 200 = 0.9 of
// the side. Used together in the old calculation, the two reproduce the area of ApplySafeArea,
// apart from rounding.
double GetSafeAreaScale(int32_t id, const ProjektInfo* a)
{
    if (!a)
        return 1.0;
    const double L = a->pi_SafeAreaMargins[0], T = a->pi_SafeAreaMargins[1], R = a->pi_SafeAreaMargins[2],
                 B = a->pi_SafeAreaMargins[3];
    if (id == RFX_WIDTH && (L != 0 || R != 0))
        return (200 - L - R) * 0.005;
    if (id == RFX_HEIGHT && (T != 0 || B != 0))
        return (200 - T - B) * 0.005;
    return 1.0;
}

// ---- size and position state --------------------------------------------------------

SizePosValues GetSizePosValues(PlayListEntry* object, int32_t position, uint32_t callerFlags)
{
    SizePosValues v;
    if (!object)
        return v;
    // The old reading applies when the caller asks for it or the object has an old curve. The flag
    // travels with the values, because PlaceBySizePos must use the formula they were read for.
    const bool old = (callerFlags & SIZEPOS_READ_OLD) || HasOldSizePosCurve(object);
    if (old)
        v.flags = SIZEPOS_OLD_CALCULATION;
    auto factor = [&](int32_t id, uint32_t animatedBits) {
        bool animated = false;
        const double f = old ? GetOldSizeFactorAt(object, position, id, &animated)
                             : FactorAt(object, position, id, &animated);
        v.flags |= animated ? animatedBits : 0;
        return f;
    };
    auto offset = [&](int32_t id, uint32_t animatedBits) {
        bool animated = false;
        const double o = old ? GetOldPositionFractionAt(object, position, id, &animated)
                             : OffsetAt(object, position, id, &animated);
        v.flags |= animated ? animatedBits : 0;
        return o;
    };
    v.width = factor(RFX_WIDTH, SIZEPOS_WIDTH_ANIMATED);
    v.height = factor(RFX_HEIGHT, SIZEPOS_HEIGHT_ANIMATED);
    // Zoom scales both sides, so an active zoom curve marks width and height as animated.
    v.zoom = factor(RFX_Z_POSITION, SIZEPOS_WIDTH_ANIMATED | SIZEPOS_HEIGHT_ANIMATED);
    v.x = offset(RFX_X_POSITION, SIZEPOS_X_ANIMATED);
    v.y = offset(RFX_Y_POSITION, SIZEPOS_Y_ANIMATED);
    return v;
}

DoubleRect PlaceBySizePos(const SizePosValues& v, const DoubleRect& ref, double w, double h, bool rounded,
                          uint32_t veFlags)
{
    const double W = ref.right - ref.left, H = ref.bottom - ref.top;
    const double w2 = std::max(0.0, v.width * v.zoom * w), h2 = std::max(0.0, v.height * v.zoom * h);
    double left, top;
    // Old fractions run from just outside one edge to just outside the other. With x = 0 the
    // object's right edge touches ref.left, with x = 1 its left edge touches ref.right, and 0.5
    // centres it. y runs the same way from bottom to top.
    if (v.flags & SIZEPOS_OLD_CALCULATION) {
        left = (W + w2) * v.x + ref.left - w2;
        top = ref.top + H - (H + h2) * v.y;
    } else {
        // Here the offset moves the centre by a share of the reference size, whatever the object's
        // size. In a 1000 x 500 reference, a 200 x 100 object with x = 0.25 and y = 0.5 gets left
        // 650 and top -50, as y counts upwards.
        left = ref.left + W / 2 + v.x * W - w2 / 2;
        top = ref.top + H / 2 - v.y * H - h2 / 2;
    }
    double width = w2, height = h2;
    if (rounded) {
        // With bit 0x1 set, animated parts keep their fractions and can move in steps smaller than
        // a pixel, while parts at rest are rounded. An animated size also frees the edge on its
        // axis, because that edge moves as the size changes.
        const bool subPixel = veFlags & 0x1;
        const bool wa = v.flags & SIZEPOS_WIDTH_ANIMATED, ha = v.flags & SIZEPOS_HEIGHT_ANIMATED;
        if (!(subPixel && ((v.flags & SIZEPOS_X_ANIMATED) || wa)))
            left = std::round(left);
        if (!(subPixel && ((v.flags & SIZEPOS_Y_ANIMATED) || ha)))
            top = std::round(top);
        if (!(subPixel && wa))
            width = std::round(width);
        if (!(subPixel && ha))
            height = std::round(height);
    }
    return DoubleRect{left, top, left + width, top + height};
}

namespace {

// The fill switch counts for pictures whose visible part (cropped and
// turned) is wider than tall.
bool IsFillModeObject(PlayListEntry* object)
{
    if (!(object->ple_Flags & PLE_FILL_MODE))
        return false;
    const RECT visible = GetObjectDestRect(object, VISIBLE_ROTATE, SIZE{0, 0}, 0);
    return visible.right - visible.left > visible.bottom - visible.top;
}

} // namespace

DoubleRect FitObjectIntoPlacement(PlayListEntry* object, double aspect, const DoubleRect& P, double factor)
{
    const uint32_t media = ObjectMediaFlags(object);
    const double pw = P.right - P.left, ph = P.bottom - P.top;
    // Titles are not fitted to an aspect, so aspect and factor go unused here. They keep their own
    // size and are centred, unless a flag pins them to the left or top of P.
    if (media & MF_TITLE) {
        const SIZE target = SwapSizeForRotation(GetOriginalVideoSize(object), object->ple_PictureFlags);
        const RECT visible = ComputeObjectVisibleRect(PICTURE_CROP_FROM_EFFECT, object, GetSourceVideoSize(object),
                                                      VISIBLE_ROTATE | VISIBLE_TO_ORIGIN, target, 0);
        double w = visible.right - visible.left, h = visible.bottom - visible.top;
        double left = (object->ple_PictureFlags & PICTURE_KEEP_LEFT) ? P.left : P.left + std::round((pw - w) / 2);
        double top = (object->ple_PictureFlags & PICTURE_KEEP_TOP) ? P.top : P.top + std::round((ph - h) / 2);
        // A rolling title's picture spans the output along its way
        // (RollStillPicture), so that it moves unscaled.
        if (object->ple_TitleMotion & PLE_ROLL_HORIZONTAL) {
            left = P.left;
            w = pw;
        }
        if (object->ple_TitleMotion & PLE_ROLL_VERTICAL) {
            top = P.top;
            h = ph;
        }
        return DoubleRect{left, top, left + w, top + h};
    }
    if ((media & MF_PICTURE) || (object->ple_Flags & PLE_KEEP_ASPECT)) {
        // Without a usable aspect the object simply covers P.
        if (aspect <= 0 || factor <= 0)
            return P;
        const RECT pr{Round(P.left), Round(P.top), Round(P.right), Round(P.bottom)};
        // The quotient is the shape in output pixels. On a 720 x 576 output shown at 4:3 the
        // factor is 1.067, so a 16:9 picture gets 1.778 / 1.067 = 1.667 and is fitted as 720 x
        // 432.
        const RECT fitted = FitRectToAspect(pr, aspect / factor, IsFillModeObject(object) ? FIT_FILL : FIT_INSIDE);
        const int32_t threshold = GetVideoGeometrySettings().stretchThreshold;
        const bool differs = (fitted.right - fitted.left) != (pr.right - pr.left) ||
                             (fitted.bottom - fitted.top) != (pr.bottom - pr.top);
        // A bar narrower than the side divided by the threshold is dropped by stretching the
        // object over P. With a threshold of 20 and P 1000 wide, a bar of 49 pixels is dropped and
        // one of 50 stays. A threshold of 0 or less switches this stretching off.
        const bool wideBars = threshold <= 0 || (fitted.left != pr.left && fitted.left - pr.left >= pw / threshold) ||
                              (fitted.top != pr.top && fitted.top - pr.top >= ph / threshold);
        if (differs && wideBars)
            return ToDouble(fitted);
    }
    return P;
}

// Takes the placement, fits visual objects into it by aspect, then applies size and position
// values. Objects of other kinds skip the fitting but still take those values. All coordinates are
// output pixels.
bool GetObjectSourceRect(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                         double outputAspect, double* x, double* y, double* w, double* h, uint32_t* changeFlags,
                         uint32_t flags, uint32_t curveFlag)
{
    const RECT placement = ComputeObjectPlacement(object, arrangement, output, curveFlag);
    DoubleRect result = ToDouble(placement);
    // Only the change bits are cleared; other bits in the caller's word survive.
    if (changeFlags)
        *changeFlags &= ~CHANGE_MASK;
    // Without an object or with an empty output the bare placement is returned, and the result is
    // still true.
    if (object && !IsEmptySize(output)) {
        if (RotationCode(object->ple_PictureFlags) || SFXIsActive(object, FX_3D_VIDEO_LEFT))
            flags |= SOURCE_RECT_TURNED;
        if (ObjectMediaFlags(object) & VIDEO_KIND_MASK) {
            double aspect;
            // Without size and position values the source's plain aspect is used and the crop
            // plays no part. Otherwise bit 0 of curveFlag decides: when set, the visible part is
            // measured with that same curveFlag, which GetScaledObjectAspect has no parameter for.
            if (flags & SOURCE_RECT_NO_SIZEPOS)
                aspect = AspectForRotation(GetObjectAspectRatio(object), object->ple_PictureFlags);
            else if (!(curveFlag & 1))
                aspect = GetScaledObjectAspect(object);
            else
                aspect = CorrectAspectForObject(
                    object,
                    SizeOf(ComputeObjectVisibleRect(PICTURE_CROP_FROM_EFFECT, object, GetSourceVideoSize(object),
                                                    VISIBLE_ROTATE, SIZE{0, 0}, curveFlag)));
            result = FitObjectIntoPlacement(object, aspect, result, GetAspectCorrectionFactor(output, outputAspect));
        }
        if (!(flags & SOURCE_RECT_NO_SIZEPOS)) {
            // Size factors scale the fitted size, but offsets refer to the whole placement. A
            // picture with bars at the sides therefore moves by the full placement width at x = 1,
            // not by its own width.
            const SizePosValues v = GetSizePosValues(object, position, 0);
            const DoubleRect fitted = result;
            result = PlaceBySizePos(v, ToDouble(placement), result.right - result.left, result.bottom - result.top,
                                    !(flags & SOURCE_RECT_UNROUNDED), GetVideoGeometrySettings().veFlags);
            // Along its way a rolling title goes where the roll takes it,
            // whatever place it had as a still title.
            if ((ObjectMediaFlags(object) & MF_TITLE) && (object->ple_TitleMotion & PLE_ROLL_HORIZONTAL)) {
                result.left = fitted.left;
                result.right = fitted.right;
            }
            if ((ObjectMediaFlags(object) & MF_TITLE) && (object->ple_TitleMotion & PLE_ROLL_VERTICAL)) {
                result.top = fitted.top;
                result.bottom = fitted.bottom;
            }
            if (changeFlags) {
                *changeFlags |= (v.flags & SIZEPOS_X_ANIMATED) ? CHANGE_X : 0;
                *changeFlags |= (v.flags & SIZEPOS_Y_ANIMATED) ? CHANGE_Y : 0;
                *changeFlags |= (v.flags & (SIZEPOS_WIDTH_ANIMATED | SIZEPOS_HEIGHT_ANIMATED)) ? CHANGE_SIZE : 0;
            }
        }
    }
    *x = result.left;
    *y = result.top;
    *w = result.right - result.left;
    *h = result.bottom - result.top;
    return true;
}

DoubleRect GetObjectDestQuad(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                             double outputAspect, uint32_t flags, uint32_t curveFlag, uint32_t* changeFlags)
{
    double x = 0, y = 0, w = 0, h = 0;
    uint32_t change = 0;
    GetObjectSourceRect(object, arrangement, position, output, outputAspect, &x, &y, &w, &h, &change, flags, curveFlag);
    // The caller's word is overwritten as a whole, unlike in GetObjectSourceRect, which keeps its
    // other bits.
    if (changeFlags)
        *changeFlags = change;
    return DoubleRect{x, y, x + w, y + h};
}

bool GetObjectSourceRectForProject(PlayListEntry* object, const ProjektInfo* arrangement, const ProjektInfo* project,
                                   int32_t position, double* x, double* y, double* w, double* h)
{
    // Output size and aspect come from project, while the safe area comes from arrangement. On
    // false the four results stay unwritten.
    if (!project)
        return false;
    return GetObjectSourceRect(object, arrangement, position, SIZE{project->pi_Res[0], project->pi_Res[1]},
                               GetProjektAspectRatio(project), x, y, w, h, nullptr, 0, 0);
}

RECT GetObjectSourceRectInt(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                            double outputAspect, uint32_t flags, uint32_t curveFlag)
{
    uint32_t change = 0;
    const DoubleRect r = GetObjectDestQuad(object, arrangement, position, output, outputAspect, flags, curveFlag,
                                           &change);
    // An object at rest is rounded to the nearest pixels.
    if (!(change & CHANGE_MASK))
        return RECT{Round(r.left), Round(r.top), Round(r.right), Round(r.bottom)};
    // When the lowest of the three change bits is the only one set, the rectangle shrinks to the
    // whole pixels inside it; with other changes it grows to cover each pixel touched. 10.4..20.6
    // becomes 11..20 in the first case and 10..21 in the second.
    if (((change >> 8) & 7) == 1)
        return RECT{static_cast<LONG>(std::ceil(r.left)), static_cast<LONG>(std::ceil(r.top)),
                    static_cast<LONG>(std::floor(r.right)), static_cast<LONG>(std::floor(r.bottom))};
    return RECT{static_cast<LONG>(std::floor(r.left)), static_cast<LONG>(std::floor(r.top)),
                static_cast<LONG>(std::ceil(r.right)), static_cast<LONG>(std::ceil(r.bottom))};
}

// ---- writers --------------------------------------------------------------------------

void SetObjectCropRect(PlayListEntry* object, const RECT& rect)
{
    if (!object)
        return;
    const SIZE source = GetSourceVideoSize(object);
    const RECT clipped = Intersect(rect, RECT{0, 0, source.cx, source.cy});
    const RECT current = GetObjectDestRect(object, 0, SIZE{0, 0}, 0);
    const auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    // The comparison needs the crop still in effect, so it must run before the new values are
    // written. An unchanged visible part invalidates nothing.
    if (!same(clipped, current))
        InvalidateFramesForEffect(object, FX_CROP);
    const bool empty = clipped.right <= clipped.left || clipped.bottom <= clipped.top;
    // A crop that is empty or covers the whole allowed area is stored as no crop, so an empty
    // rectangle removes the crop instead of hiding the picture. The loop needs the four crop
    // effect numbers to follow one another.
    if (empty || same(clipped, GetObjectCropArea(object))) {
        for (int32_t id = FX_CROP; id <= FX_CROP_BOTTOM; ++id)
            object->ple_FXValues[id] = -32769; // -1 as a pixel coordinate: no crop
        SFXSetPassive(object, FX_CROP);
        return;
    }
    // Edges are stored as pixel minus 32768: pixel 0 becomes -32768 and a right edge of 1920
    // becomes -30848.
    object->ple_FXValues[FX_CROP] = clipped.left - 32768;
    object->ple_FXValues[FX_CROP_TOP] = clipped.top - 32768;
    object->ple_FXValues[FX_CROP_RIGHT] = clipped.right - 32768;
    object->ple_FXValues[FX_CROP_BOTTOM] = clipped.bottom - 32768;
    SFXSetActive(object, FX_CROP);
}

void FitObjectCropToAspect(PlayListEntry* object, double frameAspect)
{
    if (!object)
        return;
    double own = GetScaledObjectAspect(object);
    // Differences up to 0.001 are ignored, so an object that already fits does not get a new crop
    // through rounding. Aspects outside 0.1 to 10 are not acted on.
    if (frameAspect < 0.1 || frameAspect > 10 || own < 0.1 || own > 10 || std::fabs(frameAspect - own) <= 0.001)
        return;
    const uint32_t flags = object->ple_PictureFlags;
    // The crop is stored for the unturned picture, so the wanted aspect is turned back: an object
    // lying sideways needs a 9:16 crop to fill a 16:9 frame.
    const double wanted = AspectForRotation(frameAspect, flags);
    const RECT visible = GetObjectDestRect(object, 0, SIZE{0, 0}, 0);
    const double correction = GetAspectCorrectionFactor(SizeOf(visible),
                                                        AspectForRotation(GetObjectAspectRatio(object), flags));
    // The new crop lies inside the present one. Repeated calls with different aspects can only
    // narrow the picture further, not bring back parts already cut off.
    const RECT fitted = FitRectToAspect(visible, wanted / correction, FIT_INSIDE);
    if (fitted.left != visible.left || fitted.top != visible.top || fitted.right != visible.right ||
        fitted.bottom != visible.bottom)
        SetObjectCropRect(object, fitted);
}

namespace {

// Stores the factor so that the object's current size times it gives the wanted size.
// Moves the static offset so that static plus curve reaches the wanted total.
void SetOffsetTotal(PlayListEntry* object, int32_t position, int32_t id, double wanted)
{
    // The old static value cancels out, leaving wanted minus curve: 0.5 is 16384, and with a curve
    // value of 10000 the static value becomes 6384. Clamping can leave the total short of the
    // wanted one.
    const EffectParts p = ReadEffect(object, position, id);
    const int32_t total = (p.staticOn ? p.staticValue : 0) + (p.curveOn ? p.curveValue : 0);
    const int32_t value = (p.staticOn ? p.staticValue : 0) + static_cast<int32_t>(std::lround(wanted * 32767)) - total;
    object->ple_FXValues[id] = std::clamp(value, -32768, 32767);
    SFXSetActive(object, id);
}

} // namespace

namespace {

// The x (units of the placement width) and y (of its height, upwards) that
// put the current rectangle's left or top edge on the wanted value.
double WantedX(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output, double aspect,
               double left)
{
    // Moving the left edge keeps the size, so the centre moves by the same distance and is then
    // expressed as PlaceBySizePos reads it. In a placement 1000 wide starting at 0, a 200 wide
    // object sent to left 650 has its centre at 750 and gets x = 0.25.
    const DoubleRect r = CurrentRect(object, arrangement, position, output, aspect);
    const RECT placement = ComputeObjectPlacement(object, arrangement, output, 0);
    const double pw = placement.right - placement.left;
    const double centre = (r.left + r.right) / 2 + (left - r.left);
    return (centre - (placement.left + pw / 2)) / pw;
}

double WantedY(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output, double aspect,
               double top)
{
    const DoubleRect r = CurrentRect(object, arrangement, position, output, aspect);
    const RECT placement = ComputeObjectPlacement(object, arrangement, output, 0);
    const double ph = placement.bottom - placement.top;
    const double centre = (r.top + r.bottom) / 2 + (top - r.top);
    // y counts upwards, hence the subtraction is reversed compared with WantedX. A centre on the
    // placement's top edge gives 0.5.
    return ((placement.top + ph / 2) - centre) / ph;
}

// The curve point at the position that makes static plus curve reach the total.
void SetOffsetPoint(PlayListEntry* object, int32_t position, int32_t id, double wanted)
{
    // The counterpart of SetOffsetTotal: the static value stays and the point takes the rest.
    // Wanted 0.5 with an active static value of 10000 gives a point of 16384 - 10000 = 6384.
    const EffectParts p = ReadEffect(object, position, id);
    const int32_t value = static_cast<int32_t>(std::lround(wanted * 32767)) - (p.staticOn ? p.staticValue : 0);
    RubberSetPointValue(object, id, position, std::clamp(value, -32768, 32767));
}

// Scales the curve point at the position by wanted / current size. A point
// at -32768 (size 0) is left out while the current size is measured.
void SetFactorPoint(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output, double aspect,
                    int32_t id, double wanted)
{
    const bool horizontal = id == RFX_WIDTH;
    auto size = [&] {
        const DoubleRect r = CurrentRect(object, arrangement, position, output, aspect);
        return horizontal ? r.right - r.left : r.bottom - r.top;
    };
    const EffectParts p = ReadEffect(object, position, id);
    double pointFactor = p.curveOn ? EffectValueToFactor(p.curveValue) : 1.0;
    // A size of 0 allows no ratio to be formed. With the curve off during the measurement, the
    // object has the size that belongs to a point factor of 1.
    const bool collapsed = p.curveOn && p.curveValue == -32768;
    if (collapsed) {
        RubberSetPassive(object, id);
        pointFactor = 1.0;
    }
    const double current = size();
    // The curve has to be active again before the early return below, or the object would lose its
    // animation.
    if (collapsed)
        RubberSetActive(object, id);
    // The size can still be 0 through another factor, such as a zoom of 0, and then no point value
    // could reach the wanted size.
    if (Near(current, 0.0))
        return;
    // A point factor of 0.5 with a current size of 200 and a wanted one of 300 becomes 0.75,
    // stored as -8192. Factors of 2 and above are clamped, so the wanted size may then be missed.
    const double factor = pointFactor * wanted / current;
    RubberSetPointValue(object, id, position, std::clamp(EffectValueToPoint(factor), -32768, 32767));
}

} // namespace

namespace {

// Scales the static width or height factor so that the rounded size becomes
// the wanted one. A size of 0 from a value of -32768 is reset to the
// neutral size first; a size that stays 0 is left alone. A switched-off
// effect counts as the neutral factor, whatever value it keeps, and is
// switched on with its new value.
void SetFactorForSize(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                      double outputAspect, int32_t id, double wanted)
{
    const auto extent = [id](const DoubleRect& r) { return id == RFX_WIDTH ? r.right - r.left : r.bottom - r.top; };
    // The check uses the rounded size as shown, so a size that already looks right does not shift
    // the stored factor; the new factor is computed from CurrentRect instead.
    const double shown = extent(GetObjectDestQuad(object, arrangement, position, output, outputAspect, 0, 0));
    if (std::fabs(shown - wanted) <= 0.001)
        return;
    double current = extent(CurrentRect(object, arrangement, position, output, outputAspect));
    if (Near(current, 0.0) && object->ple_FXValues[id] == -32768) {
        object->ple_FXValues[id] = 0;
        current = extent(CurrentRect(object, arrangement, position, output, outputAspect));
    }
    if (Near(current, 0.0))
        return;
    const bool on = SFXIsActive(object, id);
    // Zoom and curve are already contained in the current size, so only the ratio counts. Factor 1
    // with a current size of 640 and a wanted one of 320 gives 0.5, stored as -16384.
    const double factor = (on ? EffectValueToFactor(object->ple_FXValues[id]) : 1.0) * wanted / current;
    const int32_t value = std::clamp(EffectValueToPoint(factor), -32768, 32767);
    // An effect that is off is switched on even if its stored number already matches, because
    // while off that number has no influence.
    if (value != object->ple_FXValues[id] || !on) {
        object->ple_FXValues[id] = value;
        SFXSetActive(object, id);
    }
}

} // namespace

namespace {

void SetSizeForScale(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                     double outputAspect, int32_t id, double wanted)
{
    if (!object || IsEmptySize(output))
        return;
    // Objects with an old size or position curve go to their own routines, since their values
    // follow the other formula in PlaceBySizePos.
    if (!HasOldSizePosCurve(object))
        SetFactorForSize(object, arrangement, position, output, outputAspect, id, wanted);
    else if (id == RFX_WIDTH)
        (void)FitOldWidth(object, arrangement, position, output, outputAspect, wanted);
    else
        (void)FitOldHeight(object, arrangement, position, output, outputAspect, wanted);
}

} // namespace

void SetObjectWidthForScale(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                            double outputAspect, double width)
{
    SetSizeForScale(object, arrangement, position, output, outputAspect, RFX_WIDTH, width);
}

void SetObjectHeightForScale(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                             double outputAspect, double height)
{
    SetSizeForScale(object, arrangement, position, output, outputAspect, RFX_HEIGHT, height);
}

// Without an old curve this changes the static offset, so the whole motion shifts by the same
// amount and not just the given position.
void SetObjectXForLeft(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                       double outputAspect, double left)
{
    if (object && !IsEmptySize(output) && HasOldSizePosCurve(object))
        (void)PlaceOldX(object, arrangement, position, output, outputAspect, left);
    else if (object && !IsEmptySize(output))
        SetOffsetTotal(object, position, RFX_X_POSITION,
                       WantedX(object, arrangement, position, output, outputAspect, left));
}

void SetObjectYForTop(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                      double outputAspect, double top)
{
    if (object && !IsEmptySize(output) && HasOldSizePosCurve(object))
        (void)PlaceOldY(object, arrangement, position, output, outputAspect, top);
    else if (object && !IsEmptySize(output))
        SetOffsetTotal(object, position, RFX_Y_POSITION,
                       WantedY(object, arrangement, position, output, outputAspect, top));
}

void SetObjectSizePosFromScale(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                               double outputAspect, double left, double top, double width, double height)
{
    if (!object || IsEmptySize(output) || width <= 0 || height <= 0)
        return;
    // Size goes first because offsets place the centre, and a later size change would move the
    // edges just set. Growing from 200 to 400 wide would push the left edge 100 to the left.
    SetObjectWidthForScale(object, arrangement, position, output, outputAspect, width);
    SetObjectHeightForScale(object, arrangement, position, output, outputAspect, height);
    SetObjectXForLeft(object, arrangement, position, output, outputAspect, left);
    SetObjectYForTop(object, arrangement, position, output, outputAspect, top);
}

// Without an old curve this writes curve points at the position and keeps the static offsets, in
// contrast to SetObjectXForLeft and SetObjectYForTop.
void SetObjectPositionPointsFromRect(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position,
                                     SIZE output, double outputAspect, double left, double top)
{
    if (!object || IsEmptySize(output))
        return;
    if (HasOldSizePosCurve(object)) {
        (void)PlaceOldXByCurve(object, arrangement, position, output, outputAspect, left);
        (void)PlaceOldYByCurve(object, arrangement, position, output, outputAspect, top);
        return;
    }
    SetOffsetPoint(object, position, RFX_X_POSITION,
                   WantedX(object, arrangement, position, output, outputAspect, left));
    SetOffsetPoint(object, position, RFX_Y_POSITION, WantedY(object, arrangement, position, output, outputAspect, top));
}

void SetObjectSizePosFromRect(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                              double outputAspect, const DoubleRect& rect)
{
    const double width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!object || IsEmptySize(output) || width <= 0 || height <= 0)
        return;
    if (HasOldSizePosCurve(object)) {
        (void)FitOldWidthByCurve(object, arrangement, position, output, outputAspect, width);
        (void)FitOldHeightByCurve(object, arrangement, position, output, outputAspect, height);
    } else {
        // Both size points must be in place before the position call below, which measures the
        // rectangle again to find its centre.
        SetFactorPoint(object, arrangement, position, output, outputAspect, RFX_WIDTH, width);
        SetFactorPoint(object, arrangement, position, output, outputAspect, RFX_HEIGHT, height);
    }
    SetObjectPositionPointsFromRect(object, arrangement, position, output, outputAspect, rect.left, rect.top);
}

void SetObjectSizePosFromProjectScale(PlayListEntry* object, const ProjektInfo* arrangement, const ProjektInfo* project,
                                      int32_t position, double left, double top, double width, double height)
{
    if (project)
        SetObjectSizePosFromScale(object, arrangement, position, SIZE{project->pi_Res[0], project->pi_Res[1]},
                                  GetProjektAspectRatio(project), left, top, width, height);
}

void ResetObjectSizePosEffects(PlayListEntry* object)
{
    if (!object)
        return;
    // Value 0 is neutral on both scales, giving factor 1.0 and offset 0.0. The loop deals with the
    // static values only; ReadEffect takes curves into account separately.
    for (int32_t id : {RFX_WIDTH, RFX_HEIGHT, RFX_X_POSITION, RFX_Y_POSITION, RFX_Z_POSITION}) {
        SFXSetPassive(object, id);
        object->ple_FXValues[id] = 0;
    }
}

// The flag matters for video, because FitObjectIntoPlacement fits pictures by aspect with or
// without it.
void SetObjectKeepAspect(PlayListEntry* object, bool on)
{
    if (!object)
        return;
    if (on)
        object->ple_Flags |= PLE_KEEP_ASPECT;
    else
        object->ple_Flags &= ~PLE_KEEP_ASPECT;
}

// ---- the model's link -----------------------------------------------------------------

double GetSourceFrameRate(ProjektInfo* waveProject)
{
    auto* reader = waveProject ? static_cast<IUnknown*>(waveProject->pi_VideoReader) : nullptr;
    IZQVideoStream* stream = nullptr;
    // The reader stays with the project. Only the reference obtained by this query is released
    // below, so no return may be added between here and Release.
    if (!reader || FAILED(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream))) || !stream)
        return 0.0;
    VideoStreamInfo info{};
    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    const double fps = SUCCEEDED(stream->GetStreamInfo(&info)) ? info.vsi_FramesPerSecond : 0.0;
    stream->Release();
    // A missing reader, a failed call and a rate of 0 or below all come out as 0.0, so callers
    // need just one test.
    return fps > 0 ? fps : 0.0;
}

// Fills the table through which other code reaches these functions. The lambdas adapt signatures
// and fix curveFlag at 0, while functions with a matching signature are entered directly.
void InstallVideoGeometryServices()
{
    VideoServices& video = GetVideoServices();
    video.ComputeObjectPlacement = [](PlayListEntry* object, const ProjektInfo* arrangement, SIZE output) {
        return ComputeObjectPlacement(object, arrangement, output, 0);
    };
    // The base rectangle is the object fitted by aspect alone, without size and position values
    // and with its fractions kept.
    video.GetObjectBaseRect = [](PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                                 double aspect, DoubleRect* out) {
        *out = GetObjectDestQuad(object, arrangement, position, output, aspect,
                                 SOURCE_RECT_NO_SIZEPOS | SOURCE_RECT_UNROUNDED, 0);
        return true;
    };
    video.GetObjectDestQuad = [](PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                                 double aspect, bool exact, DoubleRect* out) {
        *out = GetObjectDestQuad(object, arrangement, position, output, aspect, exact ? SOURCE_RECT_UNROUNDED : 0, 0);
        return true;
    };
    video.SetObjectSizePosFromScale = &SetObjectSizePosFromScale;
    video.SetObjectSizePosFromRect = &SetObjectSizePosFromRect;
    GetVideoServices().GetSourceFrameRate = &GetSourceFrameRate;
    video.GetSourceVideoSize = &GetSourceVideoSize;
}

// Clears the same entries that InstallVideoGeometryServices sets. An entry added there needs its
// line here too, or the table keeps pointing to the function after removal.
void RemoveVideoGeometryServices()
{
    VideoServices& video = GetVideoServices();
    video.ComputeObjectPlacement = nullptr;
    video.GetObjectBaseRect = nullptr;
    video.GetObjectDestQuad = nullptr;
    video.SetObjectSizePosFromScale = nullptr;
    video.SetObjectSizePosFromRect = nullptr;
    GetVideoServices().GetSourceFrameRate = nullptr;
    video.GetSourceVideoSize = nullptr;
}
