/*
 * Keeps one LED column's level and held peak and repaints only the segments that change.
 * InitLedMeter has to run first, as it computes the rising thresholds that HighestLitSegment
 * searches. FeedMeter raises the level and then the peak; the level sinks through FallMeter, while
 * the peak stays until a full reset. DrawLedMeter goes over the column once per brush, and the
 * state bits tell DrawMeterSegments what is already on screen.
 */
#include "mixer/LedMeter.h"

#include "mixer/MixerFaderCurve.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kLastGreen = 20;
constexpr int kLastYellow = 37;
constexpr int kOrange = 38;
constexpr int kTop = 39;
constexpr COLORREF kDarkGrey = 0x404040;
constexpr COLORREF kMidGrey = 0x808080;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kYellow = 0x00FFFF;
constexpr COLORREF kOrangeColour = 0x0080FF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kAltRed = 0x6400C8;

// Segments 1 to 37 are spread evenly over the fader's travel, so the meter follows the fader's
// scale. Segment 1 lies at -70 dB, 32768 * 10^-3.5, which gives 10; segment 37 lies a little above
// 5 dB, near 59500. The fixed values of the two top segments are higher still, which keeps the
// order rising.
int32_t SegmentThreshold(int k)
{
    if (k == 0)
        return 0;
    if (k == kOrange)
        return 65534;
    if (k == kTop)
        return 66000;
    double position = (k - 1) / 37.0 * FaderDbToPosition(kFaderTopDb);
    return int32_t(32768.0 * std::pow(10.0, FaderPositionToDb(position) / 20.0));
}

void RaisePeak(LedMeter* meter)
{
    // The peak takes a segment's threshold and not the raw level, because drawing finds the held
    // segment by comparing the two for equality.
    int lit = HighestLitSegment(meter);
    if (lit >= 0)
        meter->peak = std::max(meter->peak, meter->segments[lit].threshold);
}

} // namespace

void InitLedMeter(LedMeter* meter, int32_t x, int32_t top, int32_t width, int32_t height, uint32_t flags,
                  bool altOutput)
{
    *meter = LedMeter{};
    meter->count = kLedSegments;
    meter->x = x;
    meter->width = width;
    meter->top = top;
    meter->height = height;
    meter->flags = flags;
    meter->fallFactor = kMeterFallFactor;
    // The remainder of the division stays empty above the stack: a height of 130 gives 3 pixels a
    // segment, 120 in all.
    int32_t segmentHeight = height / kLedSegments;
    int32_t inset = width >= 5 ? 1 : 0;
    // Stacked upwards from the box's bottom, lifted by 3 pixels.
    int32_t bottom = top + height - 3;
    for (int k = 0; k < kLedSegments; ++k) {
        LedSegment& s = meter->segments[k];
        s.left = x + inset;
        s.right = x + width - inset;
        s.bottom = bottom - k * segmentHeight;
        s.top = s.bottom - segmentHeight;
        s.threshold = SegmentThreshold(k);
        // These index ranges and colours must agree with the table in DrawLedMeter, which picks
        // its brushes by range.
        if (k <= kLastGreen) {
            s.onColour = kGreen;
            s.offColour = kDarkGrey;
        } else if (k <= kLastYellow) {
            s.onColour = kYellow;
            s.offColour = kMidGrey;
        } else if (k == kOrange) {
            s.onColour = kOrangeColour;
            s.offColour = kDarkGrey;
        } else {
            s.onColour = altOutput && (flags & kMeterFlagAltTopColour) ? kAltRed : kRed;
            s.offColour = kDarkGrey;
        }
    }
}

int HighestLitSegment(const LedMeter* meter)
{
    // The thresholds rise from segment to segment: a binary search.
    int low = 0, high = meter->count; // the first segment above the level lies in [low, high]
    while (low < high) {
        const int mid = (low + high) / 2;
        if (meter->segments[mid].threshold <= meter->level)
            low = mid + 1;
        else
            high = mid;
    }
    return low - 1;
}

void FeedMeter(LedMeter* meter, int32_t level, uint32_t time)
{
    if (level >= meter->level) {
        meter->level = level;
        meter->peakTime = time;
        // A level of exactly 32767 already counts as clipping, and lower levels leave the mark
        // set.
        if (level > kMeterFullScale - 1)
            meter->flags |= kMeterFlagClipped;
    }
    RaisePeak(meter);
}

void ResetMeter(LedMeter* meter, bool full)
{
    meter->level = 0;
    meter->fallFactor = kMeterFallFactor;
    if (full) {
        meter->peak = 0;
        meter->flags &= ~kMeterFlagClipped;
    }
}

void DrawMeterSegments(LedMeter* meter, HDC dc, int first, int last, bool lit)
{
    for (int k = std::max(first, 0); k <= last && k < meter->count; ++k) {
        LedSegment& s = meter->segments[k];
        bool holdsPeak = s.threshold == meter->peak;
        bool wantsLit = s.threshold <= meter->level || holdsPeak;
        uint32_t goal = lit ? kSegmentLit : kSegmentDark;
        // A segment is painted only in the pass that matches what it wants, and only if its state
        // differs. The state 0 left by InitLedMeter matches neither bit, so the first draw paints
        // every segment.
        if (wantsLit != lit || (s.state & goal))
            continue;
        PatBlt(dc, s.left, s.top, s.right - s.left, s.bottom - s.top, PATCOPY);
        s.state = goal;
    }
}

void FillMeterRect(HDC dc, const RECT* rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, rect, brush);
    DeleteObject(brush);
}

void DrawLedMeter(LedMeter* meter, HDC dc)
{
    struct Range {
        int first, last;
        bool lit;
        COLORREF colour;
    };
    COLORREF top = meter->segments[kTop].onColour;
    const Range ranges[] = {
        {0, kLastGreen, false, kDarkGrey},
        {kOrange, kTop, false, kDarkGrey},
        {kLastGreen + 1, kLastYellow, false, kMidGrey},
        {0, kLastGreen, true, kGreen},
        {kLastGreen + 1, kLastYellow, true, kYellow},
        {kOrange, kOrange, true, kOrangeColour},
        {kTop, kTop, true, top},
    };
    for (const Range& range : ranges) {
        HBRUSH brush = CreateSolidBrush(range.colour);
        HGDIOBJ old = SelectObject(dc, brush);
        DrawMeterSegments(meter, dc, range.first, range.last, range.lit);
        // The old brush goes back first, since GDI does not delete a brush that is still selected.
        SelectObject(dc, old);
        DeleteObject(brush);
    }
}

void FormatPeakText(double peakDb, char* text, size_t size)
{
    // -9.9 keeps its decimal, while -9.94 falls to the next case and prints as -10.
    if (peakDb >= -9.9)
        std::snprintf(text, size, "%.1f", peakDb);
    else if (peakDb >= -70)
        std::snprintf(text, size, "%.0f", peakDb);
    else
        std::snprintf(text, size, "-99");
}
