/*
 * Draws the tracks of a project as strips inside dialogs: directly into a control or rectangle, or
 * through a bitmap for the tempo finder. Each way first writes the strip's place into the track's
 * own view record and then calls DrawWaveProjectStrip, which paints the layers of the chosen
 * variant and marks the strip as drawn. Markers, gadgets and mouse hits rely on the same records,
 * so they have to be placed before those are drawn. RedrawTracksWithChangedRange later repaints
 * just the strips whose shown range differs from the drawn one.
 */
#include "views/DialogStrips.h"

#include "views/ObjectDrawing.h"
#include "views/RangeBars.h"
#include "views/RedrawMarks.h"
#include "views/ShapeDrawing.h"
#include "views/StripBackgrounds.h"
#include "views/StripRanges.h"
#include "views/TimeRuler.h"
#include "views/ViewGadgets.h"
#include "views/ViewModes.h"

#include "audio/TempoServices.h"
#include "listeners/ViewServices.h"
#include "model/Queries.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kCellsPerGroup = 16;
constexpr COLORREF kLevelColours[kCellsPerGroup] = {
    RGB(192, 0, 0),   RGB(255, 0, 0),  RGB(255, 64, 0),  RGB(255, 128, 0), RGB(255, 192, 0), RGB(192, 192, 0),
    RGB(128, 192, 0), RGB(0, 192, 64), RGB(0, 192, 192), RGB(0, 160, 255), RGB(0, 128, 255), RGB(0, 64, 255),
    RGB(0, 0, 255),   RGB(0, 0, 192),  RGB(128, 0, 192), RGB(192, 0, 192),
};
// The tempo finders' strips sit below a band for the ruler and markers.
constexpr int32_t kRulerBand = 15;
// Space between two strips in the bitmap of the tempo finder. The strips drawn directly use
// kStripGap.
constexpr int32_t kBufferedGap = 4;
constexpr int32_t kStripGap = 5;
// The scroll gadget lies this far below its strips, this high.
constexpr int32_t kGadgetDistance = 10;
constexpr int32_t kGadgetHeight = 10;
// The marker area of the tempo finder shows labels and ticks inside its band.
constexpr uint32_t kMarkerAreaFlags = GRID_INSIDE_STRIP | GRID_NO_LINES;
constexpr int32_t kMillisecondsUnit = 2;

// Collects the tracks first, because the strip height depends on their number and the callers
// index them.
std::vector<SampleInfo*> TracksIn(ProjektInfo* p)
{
    std::vector<SampleInfo*> tracks;
    for (SampleInfo* track : TracksOf(p))
        tracks.push_back(track);
    return tracks;
}

// The waveform of a wave project's track, which is its own sample.
void DrawTrackWaveform(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& strip, COLORREF colour)
{
    if (p->pi_Kind == PROJEKT_KIND_WAVE)
        DrawObjectContent(dc, p, track, strip, nullptr, nullptr, colour, VM_CONTENTS,
                          ContentPlace{1, nullptr, nullptr, 1});
}

// The marker and ruler band of the tempo finder above its strip.
void DrawTempoMarkerArea(CDC* dc, ProjektInfo* p, const TrackViewRect& strip, COLORREF colour)
{
    TrackViewRect band = strip;
    band.tv_X = strip.tv_X - 1;
    band.tv_Width = strip.tv_Width + 2;
    // The band reaches as far above row 0 as below it. In a bitmap whose strip starts at row 15,
    // only its lower half shows, just above the strip.
    band.tv_Top = -kRulerBand;
    band.tv_Height = 2 * kRulerBand;
    DrawSolidRect(dc, RECT{band.tv_X, band.tv_Top, band.tv_X + band.tv_Width, band.tv_Top + band.tv_Height}, colour);
    DrawMarkerArea(dc, p, band, kMarkerAreaFlags, colour);
}

// The gadget records of the view laid out below the strip.
void LayOutGadgetsBelow(ProjektInfo* p, int32_t view, const TrackViewRect& strip, int32_t below, int32_t height)
{
    TrackViewRect& gadget = ScrollGadgetOf(p, view)->vg_Rect;
    gadget.tv_X = strip.tv_X + 1;
    // The margins take 4 pixels but never leave less than 10: a strip 13 or 14 wide gets 10, one
    // of 20 gets 16.
    gadget.tv_Width = strip.tv_Width < 14 ? 10 : strip.tv_Width - 4;
    gadget.tv_Top = below + kGadgetDistance;
    gadget.tv_Height = height;
    // The view's record in pi_Gadgets gets an empty rectangle, so only the scroll gadget takes up
    // room here.
    p->pi_Gadgets[view].vg_Rect = TrackViewRect{};
}

// The control's rectangle in the dialog's client co-ordinates, which are those of the dialog's
// device context used for the drawing.
RECT ControlRect(CWnd* dialog, CWnd* control)
{
    RECT r{};
    control->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    return r;
}

// Sets the place only. The shown sample and value ranges stay as they are, and the header width of
// 0 gives the whole width to the strip.
void PlaceStrip(TrackViewRect* strip, int32_t view, int32_t x, int32_t y, int32_t width, int32_t height)
{
    strip->tv_ViewIndex = view;
    strip->tv_X = x;
    strip->tv_Top = y;
    strip->tv_Width = width;
    strip->tv_Height = height;
    strip->tv_HeaderWidth = 0;
}

// A sound never shown in an editor has no value range in its strips yet:
// a dialog shows the whole range of its values.
void GiveFullValueRange(TrackViewRect* strip, const SampleInfo* track)
{
    // Equal limits mean that no range was set. A range that was set is kept, even if it shows only
    // part of the values.
    if (strip->tv_ValueTop != strip->tv_ValueBottom)
        return;
    strip->tv_ValueTop = track->si_MaxValue;
    strip->tv_ValueBottom = track->si_MinValue;
}

// The strips of every view one below the other inside the rectangle.
void DrawStripsInRect(CDC* dc, ProjektInfo* p, const RECT& rect, WaveStripVariant variant, int32_t levelGroups,
                      const WaveRectRequest* range)
{
    const std::vector<SampleInfo*> tracks = TracksIn(p);
    // Leaves before the height is divided by the number of tracks.
    if (tracks.empty())
        return;
    // The gaps are not part of this sum: in 200 rows two tracks get 100 each and the second starts
    // at 105. The gadgets are therefore laid out from the strip's real bottom.
    const int32_t height = (rect.bottom - rect.top) / static_cast<int32_t>(tracks.size());
    const int32_t width = rect.right - rect.left;
    for (int32_t view = 0; view < ShownViewCount(p); ++view) {
        int32_t bottom = rect.top;
        for (size_t i = 0; i < tracks.size(); ++i) {
            TrackViewRect* strip = &tracks[i]->si_Views[view];
            PlaceStrip(strip, view, rect.left, rect.top + static_cast<int32_t>(i) * (height + kStripGap), width,
                       height);
            GiveFullValueRange(strip, tracks[i]);
            if (range) {
                // The requested range has to be in the record before the strip is drawn from it.
                // Its end is cut to the project's size.
                strip->tv_FirstPos = range->start;
                strip->tv_LastPos = std::min(range->end, p->pi_Size);
            }
            bottom = strip->tv_Top + height;
            // Each strip lays the gadgets out anew, so the last one decides where they lie. With a
            // requested range the scroll gadget gets no height.
            LayOutGadgetsBelow(p, view, *strip, bottom, range ? 0 : kGadgetHeight);
            // The ruler belongs to the view's first visible track, so it appears once per view.
            DrawWaveProjectStrip(dc, p, tracks[i], strip, static_cast<int32_t>(i) == p->pi_FirstVisibleTrack[view],
                                 variant, levelGroups);
        }
    }
}

} // namespace

TempoStripColours& GetTempoStripColours()
{
    // One set of colours for all tempo strips. Callers get a reference, and what they change holds
    // for later drawings.
    static TempoStripColours colours;
    return colours;
}

bool IsTempoFinderShown()
{
    return GetTempoServices().IsTempoFinderOpen() || GetTempoServices().GetBpmDialogState() != nullptr;
}

void DrawSunkenFrame(CDC* dc, const ProjektInfo* p, const TrackViewRect& s)
{
    // A null project is allowed, because the empty frames of a recording to come are drawn without
    // one.
    if (!dc || (p && p->pi_Kind == PROJEKT_KIND_VIP) || s.tv_Width <= 0 || s.tv_Height <= 0)
        return;
    // The frame lies around the strip and not on it: a strip at (10, 20) of 100 x 50 gets left 9,
    // top 19, right 110 and bottom 72.
    const int32_t left = s.tv_X - 1, right = s.tv_X + s.tv_Width, top = s.tv_Top - 1,
                  bottom = s.tv_Top + s.tv_Height + 2;
    // White on the right and bottom with black on the left and top makes the strip look sunken.
    // The black lines go on from where the white ones stopped, so the order of the calls matters.
    CPen white(PS_SOLID, 1, RGB(255, 255, 255)), black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&white);
    dc->MoveTo(right, top);
    dc->LineTo(right, bottom);
    dc->LineTo(left, bottom);
    dc->SelectObject(&black);
    dc->LineTo(left, top);
    dc->LineTo(right, top);
    // The pens are destroyed at the end of the function and must not be selected in the device
    // context then.
    dc->SelectObject(old);
}

void DrawLevelScale(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& s, int32_t groups)
{
    if (!dc || !p || !track || groups <= 0 || GetProjektTrackIndex(p, track) < 0)
        return;
    // The scale is drawn wider and higher than the strip to reach the right and bottom lines of
    // the frame that DrawSunkenFrame lays over it afterwards.
    const int32_t width = s.tv_Width + 1, top = s.tv_Top, bottom = s.tv_Top + s.tv_Height + 3;
    const int32_t cell = width / (groups * kCellsPerGroup);
    // The pixels left over by the division are shared among the groups: a width of 201 and 2
    // groups give cells of 6 and a remainder of 9.
    const int32_t remainder = width - cell * groups * kCellsPerGroup;
    int32_t x = s.tv_X;
    for (int32_t g = 0; g < groups; ++g) {
        // The first groups take one pixel more until the remainder is used up: 9 over 2 groups
        // becomes 5 and 4, so the groups together fill the width exactly.
        const int32_t extra = remainder / groups + (g < remainder % groups ? 1 : 0);
        for (int32_t i = 0; i < kCellsPerGroup; ++i) {
            // The last cell of a group takes the group's extra pixels, the other 15 keep the same
            // width.
            const int32_t w = cell + (i == kCellsPerGroup - 1 ? extra : 0);
            DrawSolidRect(dc, RECT{x, top, x + w, bottom}, kLevelColours[i]);
            x += w;
        }
    }
}

void DrawWaveProjectStrip(CDC* dc, ProjektInfo* p, SampleInfo* track, TrackViewRect* strip, bool drawRuler,
                          WaveStripVariant variant, int32_t levelGroups)
{
    if (!dc || !p || !track || !strip)
        return;
    switch (variant) {
    case WaveStripVariant::Plain:
    case WaveStripVariant::LevelScale:
        if (variant == WaveStripVariant::LevelScale)
            DrawLevelScale(dc, p, track, *strip, levelGroups);
        else
            DrawTrackBackground(dc, p, track, *strip, kTrackBackgroundColour);
        // The layers build on each other: the waveform needs the finished background or level
        // scale below it, and the frame and the time grid come on top.
        DrawTrackWaveform(dc, p, track, *strip, kWaveformColour);
        DrawSunkenFrame(dc, p, *strip);
        DrawTimeGrid(dc, p, *strip, drawRuler, 0, RULER_DEFAULT_BACKGROUND);
        break;
    case WaveStripVariant::Tempo: {
        const TempoStripColours& colours = GetTempoStripColours();
        void* tempoDialog = GetTempoServices().GetBpmDialogState();
        if (tempoDialog && GetTempoServices().IsBpmMarkerAreaShown()) {
            // Set before the marker area is drawn. It changes the project itself and stays set
            // after the drawing.
            p->pi_TimeUnit = kMillisecondsUnit;
            DrawTempoMarkerArea(dc, p, *strip, colours.background);
        }
        DrawTrackBackground(dc, p, track, *strip, colours.background);
        DrawTrackWaveform(dc, p, track, *strip, colours.waveform);
        // With the tempo dialog open its beat grid takes the place of the time grid and ruler.
        if (tempoDialog)
            GetTempoServices().DrawBeatGrid(dc, p, *strip);
        else
            DrawTimeGrid(dc, p, *strip, drawRuler, 0, RULER_DEFAULT_BACKGROUND);
        DrawSunkenFrame(dc, p, *strip);
        break;
    }
    }
    // Done for every variant and only after the drawing, so the strip counts as drawn with the
    // range it now shows.
    MarkTrackViewDrawn(strip, 1);
}

void DrawWaveProjectInControl(ProjektInfo* p, CWnd* dialog)
{
    CWnd* control = dialog ? dialog->GetDlgItem(kRecordStripsControl) : nullptr;
    if (!control)
        return;
    const RECT rect = ControlRect(dialog, control);
    CDC* dc = dialog->GetDC();
    if (!dc)
        return;
    if (!p) {
        // Two empty frames stand for the channels of a recording to come.
        const int32_t height = (rect.bottom - rect.top) / 2;
        for (int32_t i = 0; i < 2; ++i) {
            TrackViewRect frame{};
            // The frames use a local record, so nothing has to exist in a project yet.
            PlaceStrip(&frame, 0, rect.left, rect.top + i * (height + kStripGap), rect.right - rect.left, height);
            DrawSunkenFrame(dc, nullptr, frame);
        }
    } else {
        DrawStripsInRect(dc, p, rect, WaveStripVariant::Plain, 1, nullptr);
        // Markers and gadgets come after the strips, which have just been given their places, and
        // so lie on top of them.
        GetViewServices().DrawMarkersInViews(p);
        DrawAllViewGadgetsInDC(dc, p);
    }
    dialog->ReleaseDC(dc);
}

void DrawWaveProjectInControlBuffered(ProjektInfo* p, CWnd* dialog, CWnd* control)
{
    if (!p || !dialog)
        return;
    if (!control)
        control = dialog->GetDlgItem(kTempoStripsControl);
    const std::vector<SampleInfo*> tracks = TracksIn(p);
    if (!control || tracks.empty())
        return;
    const RECT rect = ControlRect(dialog, control);
    const int32_t width = rect.right - rect.left, controlHeight = rect.bottom - rect.top;
    const auto count = static_cast<int32_t>(tracks.size());
    // A control 202 rows high with two tracks gives (202 - 2) / 2 + 2 = 102 rows for each.
    const int32_t height = (controlHeight - 2) / count + 2;
    CDC* dc = dialog->GetDC();
    if (!dc)
        return;
    CDC memory;
    CBitmap bitmap;
    const int32_t bufferWidth = width + 2, bufferHeight = controlHeight + kRulerBand + 1 + (count == 2 ? 3 : 0);
    // If the bitmap cannot be made, no strip is drawn or placed, but the device context is still
    // released at the end.
    if (memory.CreateCompatibleDC(dc) && bitmap.CreateCompatibleBitmap(dc, bufferWidth, bufferHeight)) {
        CBitmap* old = memory.SelectObject(&bitmap);
        // A new bitmap has no defined contents, and the gaps between the strips are not painted by
        // anything else.
        memory.FillSolidRect(0, 0, bufferWidth, bufferHeight, RGB(255, 255, 255));
        for (int32_t i = 0; i < count; ++i) {
            TrackViewRect* strip = &tracks[i]->si_Views[0];
            const int32_t offset = i * (height + kBufferedGap);
            // These are places in the bitmap: column 0 is left for the frame, and the rows above
            // kRulerBand for the ruler and markers.
            PlaceStrip(strip, 0, 1, kRulerBand + offset, width - 1, height);
            GiveFullValueRange(strip, tracks[i]);
            DrawWaveProjectStrip(&memory, p, tracks[i], strip, i == p->pi_FirstVisibleTrack[0],
                                 WaveStripVariant::Tempo);
            // Markers and mouse hits find the strip where it was drawn.
            PlaceStrip(strip, 0, rect.left, rect.top + offset, width, height);
        }
        LayOutGadgetsBelow(p, 0, tracks.front()->si_Views[0], rect.bottom, kGadgetHeight);
        // Copied kRulerBand rows above the control, so that the bitmap's row 15 lands on the
        // control's top edge.
        dc->BitBlt(rect.left, rect.top - kRulerBand, width + 1, bufferHeight, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(old);
    }
    // Drawn straight to the dialog after the copy, which would otherwise cover them. The tempo
    // dialog itself goes without them.
    if (dialog != GetTempoServices().GetBpmDialogState()) {
        GetViewServices().DrawMarkersInViews(p);
        DrawAllViewGadgetsInDC(dc, p);
    }
    dialog->ReleaseDC(dc);
}

void DrawWaveProjectInRect(const WaveRectRequest& request, CWnd* dialog, const RECT& rect, int32_t levelGroups)
{
    if (!request.project || !dialog)
        return;
    CDC* dc = dialog->GetDC();
    if (!dc)
        return;
    // The requested range is written into the tracks' view records and stays there after the
    // drawing.
    DrawStripsInRect(dc, request.project, rect, WaveStripVariant::LevelScale, levelGroups, &request);
    dialog->ReleaseDC(dc);
}

int RedrawTracksWithChangedRange(CDC* dc, ProjektInfo* p)
{
    if (!dc || !p)
        return 0;
    const WaveStripVariant variant = IsTempoFinderShown() ? WaveStripVariant::Tempo : WaveStripVariant::Plain;
    int drawn = 0;
    for (int32_t view = 0; view < ShownViewCount(p); ++view)
        ForVisibleTracks(p, view, [&](SampleInfo* track, bool first) {
            TrackViewRect* s = &track->si_Views[view];
            // A strip is left alone only if all four limits equal those it was last drawn with, so
            // scrolling and zooming both lead to a redraw.
            if (s->tv_ValueTop == s->tv_DrawnValueTop && s->tv_ValueBottom == s->tv_DrawnValueBottom &&
                s->tv_FirstPos == s->tv_DrawnFirstPos && s->tv_LastPos == s->tv_DrawnLastPos)
                return;
            DrawWaveProjectStrip(dc, p, track, s, first, variant);
            // Tells that something was drawn, not how many strips.
            drawn = 1;
        });
    return drawn;
}
