/*
 * Computes range and view positions in samples on a plain record, without touching a window or
 * project. The moves set the range start before placing the view, whose span depends on it. The
 * hit tests work in pixels.
 */
#include "tempo/dialogs/TempoRangeView.h"

#include <algorithm>

namespace {

void ShowFrom(TempoRangeView& range, int32_t edge)
{
    range.viewLeft = edge;
    range.viewRight = edge + range.viewWidth;
    range.viewSpan = std::min(range.sampleRate, range.endMarker - range.rangeLeft);
}

void StartAt(TempoRangeView& range, int32_t p) { range.rangeLeft = range.analysisStart = range.playPosition = p; }

} // namespace

bool SetAnalysisStartAt(TempoRangeView& range, int32_t p)
{
    if (p < range.startMarker || p >= range.endMarker)
        return false;
    StartAt(range, p);
    range.startMarker = p;
    ShowFrom(range, p);
    return true;
}

void SetTempoPlayPosition(TempoRangeView& range, int32_t p, bool keepEdge)
{
    // std::clamp needs ordered bounds, so an end before the start collapses the range to the
    // start.
    p = std::clamp(p, range.startMarker, std::max(range.startMarker, range.endMarker));
    StartAt(range, p);
    if (p >= range.viewLeft && p <= range.viewRight)
        return;
    const int32_t width = range.viewWidth;
    int32_t edge;
    if (!keepEdge) {
        // Centres p: with p 500000, width 330750 and rate 44100 the edge is 334625; an end at
        // 600000 lies within seven seconds of it, so the edge becomes 269250.
        edge = std::max(p - width / 2, range.startMarker);
        // Near the end the view ends at "E" rather than running past it.
        if (range.endMarker < edge + 7 * range.sampleRate)
            edge = range.endMarker - width;
    } else if (p < range.viewLeft) {
        edge = std::max(p, range.startMarker);
    } else {
        edge = std::max(std::min(range.endMarker, p) - width, range.startMarker);
    }
    ShowFrom(range, edge);
}

bool FollowTempoPlayCursor(TempoRangeView& range)
{
    if (range.playPosition < 0)
        return false;
    const bool rangeVisible = range.startMarker >= range.viewLeft && range.endMarker <= range.viewRight;
    const int32_t c = std::max(range.playPosition, range.rangeLeft);
    if (rangeVisible || (c >= range.viewLeft && c <= range.viewRight))
        return false;
    // With the range left at 0 and a span of 44100, a cursor at 30000 shows 0 to 44100, one at
    // 100000 shows 55900 to 100000.
    if (c - range.rangeLeft < range.viewSpan) {
        range.viewLeft = range.rangeLeft;
        range.viewRight = range.rangeLeft + range.viewSpan;
    } else {
        range.viewLeft = c - range.viewSpan;
        range.viewRight = c;
    }
    return true;
}

bool OverRangeEdge(const RECT& range, POINT p)
{
    if (range.right - range.left <= 7 || p.y < range.top || p.y >= range.bottom)
        return false;
    return (p.x >= range.left - 1 && p.x <= range.left + 2) || (p.x >= range.right - 2 && p.x <= range.right + 1);
}

bool OverBandRangeEdge(int32_t viewArea, RECT range, POINT p)
{
    if (viewArea <= 2)
        return false;
    // The band's own rows: only the range's columns decide.
    range.top = p.y;
    // The range is a copy; one row holding p makes the row test pass.
    range.bottom = p.y + 1;
    return OverRangeEdge(range, p);
}
