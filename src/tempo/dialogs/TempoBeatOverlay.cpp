/*
 * Paints the beat overlay on a device context and works out the beat numbers and x positions it
 * needs. DrawBeatOverlay fills the track first, then draws markers and play cursor, the beat lines
 * with their labels and last the taps, so later parts lie over earlier ones. Beats are numbered
 * anew from the event ring at each drawing. While drawing, it also reports the bar starts back to
 * the caller.
 */
#include "tempo/dialogs/TempoBeatOverlay.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

// Both edges count as visible. BeatOverlayX clamps to the track, so without this test everything
// outside the view would pile up on its edges.
bool InView(const BeatOverlayView& view, int64_t position)
{
    return position >= view.viewLeft && position <= view.viewRight;
}

void VerticalLine(CDC& dc, int x, const RECT& track)
{
    dc.MoveTo(x, track.top);
    dc.LineTo(x, track.bottom);
}

} // namespace

std::vector<NumberedBeat> NumberBeats(const BeatEvents& events, int32_t analysisStart)
{
    std::vector<NumberedBeat> beats;
    if (events.positions[0] == 0 && events.positions[1] == 0)
        return beats;
    int32_t n = 0;
    bool afterBarStart = false;
    for (size_t i = 0; i < BeatEvents::kSize; ++i) {
        const int32_t kind = events.kinds[i];
        if (kind == BeatEvents::kEmpty)
            continue;
        // Kinds beat, bar start, beat, beat, bar start, beat are numbered 0, 1, 2, 3, 1, 2. Empty
        // slots do not advance the count.
        if (kind == BeatEvents::kBarStart) {
            n = 1;
            afterBarStart = true;
        } else if (afterBarStart) {
            ++n;
        }
        // Ring positions count from the analysis start; adding it makes them comparable with the
        // view, the markers and the taps.
        beats.push_back({events.positions[i] + analysisStart, events.bars[i], n, kind == BeatEvents::kBarStart,
                         events.onsetFlags[i] != 0});
    }
    return beats;
}

int BeatOverlayX(const BeatOverlayView& view, int64_t position)
{
    const RECT& t = view.track;
    // Also catches a view of no width, so the division below has a positive divisor.
    if (position <= view.viewLeft || view.viewRight <= view.viewLeft)
        return t.left;
    if (position >= view.viewRight)
        return t.right;
    // With a track from 10 to 110 and a view from 1000 to 3000, position 1500 has the share 0.25
    // and lands on x = 35.
    const double share = static_cast<double>(position - view.viewLeft) / (view.viewRight - view.viewLeft);
    return t.left + static_cast<int>(std::lround(share * (t.right - t.left)));
}

void DrawBeatOverlay(CDC& dc, const BeatOverlayView& view, const BeatEvents& events,
                     std::span<const BeatMarkerMark> markers, std::span<const int32_t> taps,
                     std::vector<int32_t>& barStarts, int32_t& firstBarStart)
{
    const RECT& track = view.track;
    CBrush red(kRed), green(kGreen), blue(kBlue);
    CPen black(PS_SOLID, 1, 0), green1(PS_SOLID, 1, kGreen), green2(PS_SOLID, 2, kGreen), red1(PS_SOLID, 1, kRed),
        red2(PS_SOLID, 2, kRed), tapPen(PS_DOT, 2, kBlue);
    dc.FillSolidRect(&track, view.background);
    CFont* oldFont = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    CPen* oldPen = dc.SelectObject(&black);
    CBrush* oldBrush = dc.SelectObject(&blue);
    const int oldRop = dc.SetROP2(R2_COPYPEN);
    const int oldMode = dc.GetBkMode();
    const COLORREF oldText = dc.GetTextColor();

    // A negative play position hides the markers as well as the cursor.
    if (view.playPosition >= 0) {
        for (const BeatMarkerMark& m : markers) {
            if (!(m.status & 0x3) || !InView(view, m.position))
                continue;
            const int x = BeatOverlayX(view, m.position);
            // The bar start bit decides first, so status 3 is red and status 2 green.
            dc.SelectObject((m.status & 0x1) ? &red : &green);
            dc.Ellipse(x - 2, track.top - 6, x + 2, track.top - 2);
        }
        if (InView(view, view.playPosition)) {
            // The cursor is not drawn before the range start: a play position of 500 with a range
            // from 800 shows at 800.
            const int x = BeatOverlayX(view, std::max(view.playPosition, view.rangeLeft));
            // The tip points down at the track; the upper corners are held between the track's
            // sides.
            const POINT triangle[] = {{x, track.top - 2},
                                      {std::max(x - 4, static_cast<int>(track.left)), track.top - 8},
                                      {std::min(x + 4, static_cast<int>(track.right)), track.top - 8}};
            dc.SelectObject(&blue);
            dc.Polygon(triangle, 3);
            VerticalLine(dc, x, track);
        }
    }

    dc.SetTextColor(0);
    dc.SetBkMode(OPAQUE);
    const int lineHeight = dc.GetTextExtent("888:8", 5).cy;
    for (const NumberedBeat& beat : NumberBeats(events, view.analysisStart)) {
        // Done before the view test, so bar starts outside the view are reported too. The list is
        // appended to and firstBarStart only goes down, so the caller has to clear the one and
        // preset the other high.
        if (beat.barStart) {
            firstBarStart = std::min(firstBarStart, beat.position);
            barStarts.push_back(beat.position);
        }
        if (!InView(view, beat.position))
            continue;
        // Without barsShown a bar start is drawn green like a plain beat but keeps its number. An
        // onset doubles the line width.
        const bool redBar = beat.barStart && view.barsShown;
        const int x = BeatOverlayX(view, beat.position);
        dc.SelectObject(redBar ? (beat.onset ? &red2 : &red1) : (beat.onset ? &green2 : &green1));
        VerticalLine(dc, x, track);
        if (beat.bar > 0) {
            char label[32];
            std::snprintf(label, sizeof label, " %d:%d ", beat.bar, beat.beat);
            dc.SetBkColor(redBar ? kRed : kGreen);
            // Each beat of a bar has its own text row, so close labels overlap less: with a line
            // height of 13, beat 1 sits at top + 2 and beat 3 at top + 28. Beat 0 shares the first
            // row.
            dc.TextOut(x + 1, track.top + 2 + std::max(beat.beat - 1, 0) * lineHeight, label);
        }
    }

    dc.SelectObject(&tapPen);
    dc.SetBkMode(TRANSPARENT);
    int number = 0;
    for (int32_t tap : taps) {
        // Counted before the view test, so a tap keeps its number when earlier ones are scrolled
        // out.
        ++number;
        if (!InView(view, tap))
            continue;
        const int x = BeatOverlayX(view, tap);
        VerticalLine(dc, x, track);
        char label[16];
        std::snprintf(label, sizeof label, " %d", number);
        dc.TextOut(x + 2, track.bottom - 12, label);
    }

    dc.SetROP2(oldRop);
    dc.SetTextColor(oldText);
    dc.SetBkMode(oldMode);
    // The pens and brushes are locals; the old objects must be back in the DC before the locals
    // are destroyed, as GDI objects must not be deleted while selected.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);
}
