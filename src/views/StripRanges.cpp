/*
 * Converts between the positions and values a strip shows and its pixels, and tracks whether its
 * cached picture still matches. The conversions use just the rectangle passed in and change
 * nothing. MarkTrackViewDrawn copies the current ranges into the tv_Drawn fields after a drawing,
 * and IsStripStale later compares the two sets.
 */
#include "views/StripRanges.h"

#include "core/Rounding.h"

#include <algorithm>

namespace {

// Widened before subtracting, so a range from a negative to a large positive position cannot
// overflow 32 bits.
int64_t Span(const TrackViewRect& r) { return int64_t{r.tv_LastPos} - r.tv_FirstPos; }

} // namespace

int32_t PositionToRangeX(const TrackViewRect& r, int32_t position)
{
    if (position <= r.tv_FirstPos || Span(r) <= 0)
        return r.tv_X;
    if (position > r.tv_LastPos)
        return r.tv_X + r.tv_Width;
    const int64_t scaled = (int64_t{position} - r.tv_FirstPos) * r.tv_Width;
    // Adding half the span before the integer division rounds halves up: range 0 to 100, width 50,
    // position 25 gives (2500 + 100) / 200 = 13, not 12.
    return r.tv_X + static_cast<int32_t>((2 * scaled + Span(r)) / (2 * Span(r)));
}

int32_t RangeXToPosition(const TrackViewRect& r, int32_t x)
{
    if (r.tv_Width <= 0)
        return 0;
    const double position = r.tv_FirstPos + static_cast<double>(Span(r)) * (x - r.tv_X) / r.tv_Width;
    return std::max(0, static_cast<int32_t>(RoundToLong(position, ROUND_NEAREST)));
}

int32_t SampleToRangeX(const TrackViewRect& r, int32_t position)
{
    if (r.tv_Width <= 0 || Span(r) <= 0)
        return -1;
    const double share = static_cast<double>(int64_t{position} - r.tv_FirstPos) / static_cast<double>(Span(r));
    return r.tv_X + RoundToLong(share * r.tv_Width, ROUND_NEAREST);
}

int32_t PixelsToSamples(const TrackViewRect& r, int32_t pixels)
{
    // The product is 64-bit and the division cuts toward zero: a span of 1000 over 300 pixels
    // makes one pixel 3 samples.
    return r.tv_Width > 0 ? static_cast<int32_t>(Span(r) * pixels / r.tv_Width) : 0;
}

int32_t ValueToY(const TrackViewRect& r, int32_t value)
{
    const int64_t range = int64_t{r.tv_ValueTop} - r.tv_ValueBottom;
    if (range == 0)
        return r.tv_Top;
    const double share = static_cast<double>(int64_t{r.tv_ValueTop} - value) / static_cast<double>(range);
    const int32_t y = r.tv_Top + RoundToLong(share * r.tv_Height, ROUND_NEAREST);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return std::clamp(y, r.tv_Top, r.tv_Top + std::max(0, r.tv_Height));
}

void MarkTrackViewDrawn(TrackViewRect* strip, int mode)
{
    strip->tv_DrawnValueTop = strip->tv_ValueTop;
    strip->tv_DrawnValueBottom = strip->tv_ValueBottom;
    strip->tv_DrawnFirstPos = strip->tv_FirstPos;
    strip->tv_DrawnLastPos = strip->tv_LastPos;
    strip->tv_DrawnExtra = 0;
    strip->tv_Flags &= ~TV_STATE_REDRAW;
    if (mode == 2)
        strip->tv_Flags |= TV_STATE_FAST;
    else
        strip->tv_Flags &= ~TV_STATE_FAST;
}

bool IsStripStale(const TrackViewRect& s, int mode)
{
    // A fast picture satisfies another mode 2 drawing; with mode 0 or 1 it counts as stale.
    return s.tv_DrawnValueTop != s.tv_ValueTop || s.tv_DrawnValueBottom != s.tv_ValueBottom ||
           s.tv_DrawnFirstPos != s.tv_FirstPos || s.tv_DrawnLastPos != s.tv_LastPos || (s.tv_Flags & TV_STATE_REDRAW) ||
           ((s.tv_Flags & TV_STATE_FAST) && mode <= 1) || s.tv_DrawnExtra != 0;
}
