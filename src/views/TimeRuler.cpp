/*
 * Turns the zoom of a strip into a label step and draws ruler, ticks and grid from it.
 * DrawTimeGrid asks CalcRulerTickSteps for three steps: the label step, whose length comes from
 * the width of a formatted position, and the two table entries before it. These come from a step
 * table shared by the whole program, which FindRulerStep refills for the project at hand, so the
 * label step must be worked out before the finer ones. Positions stay fractional samples in the
 * loops and are rounded, and for time code snapped to frames, one by one before they become
 * pixels.
 */
#include "views/TimeRuler.h"

#include "views/DrawingContexts.h"
#include "views/ShapeDrawing.h"
#include "views/StripRanges.h"
#include "views/TextDrawing.h"
#include "views/VideoThumbnails.h"
#include "views/ViewWindows.h"
#include "views/ViewModes.h"

#include "audio/SampleBase.h"
#include "core/MainFrameServices.h"
#include "core/Rounding.h"
#include "model/TimeFormats.h"
#include "shell/CommonSkin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kRowLength = 20;
constexpr int kUnitCount = 21;
// Fills the tail of a row that has fewer than kRowLength values. FindRulerStep can still pick it
// as a very long step, while in FindRoundPosition its multiple comes to 0 for ordinary positions
// and is passed over.
constexpr double kUnset = 1000000000.0;
// Step index of the one-second default.
constexpr int32_t kDefaultStepIndex = 9;
constexpr int kRulerMargin = 15;
// Labels stand this far above the strip's top (or bottom).
constexpr int kLabelRise = 17;
// The background of a ruler that is given no colour.
constexpr COLORREF kRulerColour = RGB(212, 208, 200);

// Common colours of the ruler and the grid.
constexpr int kTickColour = 26;
constexpr int kBarTickColour = 27;
constexpr int kGridColour = 28;
constexpr int kBarGridColour = 29;

// What a row's values count.
enum class RowUnit { None, Samples, Milliseconds, Frames };

struct StepRow {
    RowUnit unit = RowUnit::None;
    std::array<double, kRowLength> values{};
};

// Indexed by pi_TimeUnit and shared by all projects. Frame rate and tempo are baked into the
// values, so the rows hold for the project that filled them last.
std::array<StepRow, kUnitCount> g_rows;

constexpr std::array<double, 18> kDecades = {1,    2,    5,    10,    20,    50,    100,    200,    500,
                                             1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000, 500000};

template <size_t N>
void FillRow(int32_t unit, RowUnit rowUnit, const std::array<double, N>& values)
{
    StepRow& row = g_rows[static_cast<size_t>(unit)];
    row.unit = rowUnit;
    row.values.fill(kUnset);
    for (size_t i = 0; i < N; ++i)
        row.values[i] = values[i];
}

// Null for no project, a unit outside the table or a row of unit None. Callers then work without
// round steps.
const StepRow* RowOf(const ProjektInfo* p)
{
    if (!p || p->pi_TimeUnit < 0 || p->pi_TimeUnit >= kUnitCount)
        return nullptr;
    const StepRow& row = g_rows[static_cast<size_t>(p->pi_TimeUnit)];
    return row.unit == RowUnit::None ? nullptr : &row;
}

double ToRowUnit(ProjektInfo* p, RowUnit unit, double samples)
{
    switch (unit) {
    case RowUnit::Milliseconds: return ProjektSamplesToMilliseconds(p, samples);
    case RowUnit::Frames: return ProjektSamplesToFrames(p, samples);
    default: return samples;
    }
}

double ToSamples(ProjektInfo* p, RowUnit unit, double value)
{
    switch (unit) {
    case RowUnit::Milliseconds: return ProjektMillisecondsToSamples(p, value);
    case RowUnit::Frames: return FramesToSamples(p, value);
    default: return value;
    }
}

// A label or tick position: on a time code snapped to a video frame, to the
// nearest for the finest steps.
int32_t SnapStepPosition(ProjektInfo* p, double position, int32_t index)
{
    // Rounding happens here and not in the running sum of the caller, so errors don't add up: at
    // 44.1 samples a step the tenth tick stands at 441, not at 440.
    const int32_t at = static_cast<int32_t>(RoundToLong(position, ROUND_NEAREST));
    if (p->pi_TimeUnit != TIMEUNIT_SMPTE)
        return at;
    return SnapToVideoFrame(p, at, index < 2 ? ROUND_NEAREST : ROUND_UP);
}

// The finer step at a row index, in samples; none outside the row.
RulerStep FinerStep(ProjektInfo* p, const TrackViewRect& strip, int32_t index)
{
    const StepRow* row = RowOf(p);
    if (!row || index < 0 || index >= kRowLength)
        return RulerStep{};
    RulerStep finer;
    finer.step = ToSamples(p, row->unit, row->values[static_cast<size_t>(index)]);
    finer.index = index;
    finer.first = FindRoundPosition(p, strip.tv_FirstPos, finer.step);
    return finer;
}

// Creates its pen in the constructor, so that PenPair can build both pens in its initialiser list.
class GridPen {
public:
    explicit GridPen(COLORREF colour) { m_pen.CreatePen(PS_SOLID, 1, colour); }
    CPen* Get() { return &m_pen; }

private:
    CPen m_pen;
};

// The pens of normal and bar-line positions, restored on release.
class PenPair {
public:
    PenPair(CDC* dc, COLORREF normal, COLORREF bar)
        : m_dc(dc), m_normal(normal), m_bar(bar), m_old(dc->SelectObject(m_normal.Get()))
    {
    }
    // Runs before the pens are destroyed, so neither is still selected in the DC when GDI deletes
    // it.
    ~PenPair() { m_dc->SelectObject(m_old); }
    PenPair(const PenPair&) = delete;
    PenPair& operator=(const PenPair&) = delete;
    void Choose(bool onBar) { m_dc->SelectObject(onBar ? m_bar.Get() : m_normal.Get()); }

private:
    CDC* m_dc;
    GridPen m_normal;
    GridPen m_bar;
    // Must stay declared after m_normal: members are initialised in this order, and the
    // initialiser of m_old already selects that pen.
    CPen* m_old;
};

// Both rows snap as the finest row's index says.
void DrawTicks(CDC* dc, ProjektInfo* p, const TrackViewRect& strip, const RulerStep& row, int32_t snapIndex,
               bool finest, uint32_t flags)
{
    if (row.step <= 0)
        return;
    // The point is used as a pair of vertical offsets from the strip's top: x for the upper end of
    // the tick and y for the lower.
    const POINT offsets = finest ? GetGridYOffsetSmallest() : GetGridYOffsetSmall();
    int top = strip.tv_Top + offsets.x;
    int bottom = strip.tv_Top + offsets.y;
    // With the ruler inside the strip and no grid lines, the ticks rise from the strip's bottom
    // instead, and the skin's offsets don't count.
    if ((flags & GRID_INSIDE_STRIP) && (flags & GRID_NO_LINES)) {
        top = strip.tv_Top + strip.tv_Height - (finest ? 2 : 4);
        bottom = strip.tv_Top + strip.tv_Height - 1;
    }
    PenPair pens(dc, GetCommonSkinColor(kTickColour), GetCommonSkinColor(kBarTickColour));
    for (double at = row.first; at < strip.tv_LastPos; at += row.step) {
        const int32_t position = SnapStepPosition(p, at, snapIndex);
        pens.Choose(IsOnBarLine(position, p));
        const int x = PositionToRangeX(strip, position);
        DrawLine(dc, x, top, x, bottom);
    }
}

void DrawGridAndLabels(CDC* dc, ProjektInfo* p, const TrackViewRect& strip, const RulerStep& label, bool withLabels,
                       uint32_t flags, std::optional<COLORREF> linePen)
{
    if (label.step <= 0)
        return;
    // Finds the last label before the strip's end, as the loop below will reach it: with first 0,
    // step 1000 and end 5000 the count is 4 and the last label 4000. The maximum with 0 covers a
    // first position beyond the end.
    const double count = std::floor((strip.tv_LastPos - 1 - label.first) / label.step);
    const int32_t lastLabel = static_cast<int32_t>(label.first + std::max(0.0, count) * label.step);
    const int labelY = (flags & GRID_INSIDE_STRIP ? strip.tv_Top + strip.tv_Height : strip.tv_Top) - kLabelRise;
    // A given line pen replaces both colours, so bar lines then look like the others; the label
    // colours are not affected.
    PenPair pens(dc, linePen.value_or(GetCommonSkinColor(kGridColour)),
                 linePen.value_or(GetCommonSkinColor(kBarGridColour)));
    for (double at = label.first; at < strip.tv_LastPos; at += label.step) {
        const int32_t position = SnapStepPosition(p, at, label.index);
        const bool onBar = IsOnBarLine(position, p);
        const int x = PositionToRangeX(strip, position);
        const std::string text = FormatRulerLabel(p, lastLabel, position);
        if (!(flags & GRID_NO_LINES)) {
            pens.Choose(onBar);
            DrawLine(dc, x, strip.tv_Top, x, strip.tv_Top + strip.tv_Height);
        }
        // The text starts one pixel right of its line, and the width passed on ends one pixel
        // before the strip's right edge.
        if (withLabels)
            DrawFittedText(dc, x + 1, labelY, text.c_str(), strip.tv_X + strip.tv_Width - x - 2,
                           GetCommonSkinColor(onBar ? kBarTickColour : kTickColour), false, nullptr);
    }
}

} // namespace

void InitRulerStepTable(ProjektInfo* p)
{
    FillRow(TIMEUNIT_SAMPLES, RowUnit::Samples, kDecades);
    FillRow(TIMEUNIT_MS, RowUnit::Milliseconds, kDecades);
    FillRow(TIMEUNIT_FRAMES, RowUnit::Frames, kDecades);
    const double fps = GetProjektFrameRate(p);
    // Without a frame rate a frame counts as 40 ms, as at 25 frames per second.
    const double frame = fps > 0 ? 1000.0 / fps : 40.0;
    // The second time code step is a group of frames that stays below the one-second step after
    // it: 5 frames or 200 ms at 25 fps, 2 frames or 400 ms at 5 fps, and a single frame below 2
    // fps.
    const double frames = fps >= 10 ? 5 * frame : fps >= 2 ? 2 * frame : frame;
    const std::array<double, 20> timeCodes = {frame,    frames,   1000,      2000,      5000,      10000,     30000,
                                              60000,    120000,   300000,    600000,    3600000,   7200000,   18000000,
                                              36000000, 72000000, 180000000, 360000000, 720000000, 1800000000};
    for (int32_t unit : {TIMEUNIT_SMPTE, TIMEUNIT_SMPTE_MS, TIMEUNIT_SMPTE24, TIMEUNIT_SMPTE25, TIMEUNIT_SMPTE29D,
                         TIMEUNIT_SMPTE29ND, TIMEUNIT_SMPTE30})
        FillRow(unit, RowUnit::Milliseconds, timeCodes);
    // Without a tempo there are no bars to step by.
    if (p && p->pi_BPM > 0) {
        // Milliseconds of a bar of four beats: 2000 at 120 BPM, which makes the first step, a
        // sixteenth of a bar, 125 ms.
        const double bar = 240000.0 / p->pi_BPM;
        FillRow(TIMEUNIT_BARS, RowUnit::Milliseconds,
                std::array<double, 13>{bar / 16, bar / 8, bar / 4, bar / 2, bar, 2 * bar, 4 * bar, 8 * bar, 16 * bar,
                                       32 * bar, 64 * bar, 256 * bar, 512 * bar});
    } else {
        // The old values may stay, since RowOf hides a row of this unit.
        g_rows[TIMEUNIT_BARS].unit = RowUnit::None;
    }
}

double FindRulerStep(ProjektInfo* p, double needed, int32_t* index)
{
    // Refilled on each search because another project, frame rate or tempo may have been used
    // since the last one.
    InitRulerStepTable(p);
    const StepRow* row = RowOf(p);
    if (!row)
        return needed;
    const double inRowUnit = ToRowUnit(p, row->unit, needed);
    // The values ascend, so the first longer one is the closest; an equal one is passed over. In
    // milliseconds at 44100 Hz, 1300 needed samples are about 29.5 ms, which picks 50 at index 5
    // and returns 2205 samples. When no value is found, the caller's index keeps what it held.
    for (int32_t i = 0; i < kRowLength; ++i)
        if (row->values[static_cast<size_t>(i)] > inRowUnit) {
            if (index)
                *index = i;
            return ToSamples(p, row->unit, row->values[static_cast<size_t>(i)]);
        }
    return needed;
}

int32_t FindRoundPosition(ProjektInfo* p, int32_t position, double step)
{
    const StepRow* row = RowOf(p);
    if (position == 0 || !row)
        return position;
    const double from = ToRowUnit(p, row->unit, position);
    const double to = ToRowUnit(p, row->unit, position + step);
    // Goes from the coarsest value down, so the roundest position within one step wins. In
    // samples, position 1234 with step 500 looks up to 1734: 1000 gives 1000, which is not past
    // the position, and 500 gives 1500, which is returned. From 1800 the value 2000 already gives
    // 2000.
    for (int32_t i = kRowLength - 1; i >= 0; --i) {
        const double value = row->values[static_cast<size_t>(i)];
        const double multiple = std::floor(to / value) * value;
        if (multiple <= from)
            continue;
        int32_t samples = static_cast<int32_t>(RoundToLong(ToSamples(p, row->unit, multiple), ROUND_UP));
        if (p->pi_TimeUnit == TIMEUNIT_SMPTE)
            samples = SnapToVideoFrame(p, samples, ROUND_UP);
        return samples;
    }
    return position;
}

RulerStep CalcRulerLabelStep(CDC* dc, ProjektInfo* project, const TrackViewRect& strip, uint32_t flags)
{
    ProjektInfo* p = ProjectOrCurrent(project);
    RulerStep label;
    // One second of samples, kept when there is no project, the strip has no width or the needed
    // width comes out as 0.
    label.step = p && p->pi_Periods > 0 ? p->pi_Periods : 44100;
    label.index = kDefaultStepIndex;
    if (strip.tv_Width <= 0 || !p)
        return label;
    // The strip's end position stands in for the widest label, and one more digit leaves a gap
    // between neighbours. The two extra bytes hold that digit and its terminator.
    char text[TIME_TEXT_LEN + 2] = {};
    FormatPositionByUnit(p, strip.tv_LastPos, text, 0, false);
    std::snprintf(text + std::strlen(text), 2, "0");
    int32_t needed = PixelsToSamples(strip, MeasureTextWidth(dc, text));
    // Where the thumbnails stand on the labels, no two labels are closer
    // than the widest thumbnail.
    if (GetViewModeFlags(p) & VM_SOURCE_RANGE_CACHED)
        if (const int32_t widest = GetMaxThumbnailWidth(p, CurrentViewIndex(p), flags); widest > 0)
            needed = std::max(needed, PixelsToSamples(strip, widest));
    if (needed > 0) {
        label.step = FindRulerStep(p, needed, &label.index);
        label.first = FindRoundPosition(p, strip.tv_FirstPos, label.step);
    }
    return label;
}

RulerTickSteps CalcRulerTickSteps(CDC* dc, ProjektInfo* project, const TrackViewRect& strip, uint32_t flags)
{
    ProjektInfo* p = ProjectOrCurrent(project);
    RulerTickSteps steps;
    // Comes first because it fills the step table and sets the index the finer steps count back
    // from.
    steps.label = CalcRulerLabelStep(dc, p, strip, flags);
    if (p) {
        steps.finer = FinerStep(p, strip, steps.label.index - 1);
        steps.finest = FinerStep(p, strip, steps.label.index - 2);
    }
    return steps;
}

std::string FormatRulerLabel(ProjektInfo* p, int32_t lastLabel, int32_t position)
{
    char text[TIME_TEXT_LEN] = {};
    if (p->pi_TimeUnit != TIMEUNIT_BARS) {
        FormatPositionByUnit(p, position, text, 0, false);
        return text;
    }
    int32_t bar = 0, beat = 0, tick = 0;
    SplitMusicalPosition(p, position, &bar, &beat, &tick, 0);
    if (tick != 0)
        return {};
    int32_t lastBar = 0, lastBeat = 0, lastTick = 0;
    SplitMusicalPosition(p, lastLabel, &lastBar, &lastBeat, &lastTick, 0);
    // Pads each bar number to the digits of the last one: when the last label is in bar 120, bar 7
    // beat 1 reads 007:1.
    const char* format = lastBar < 10 ? "%01ld:%01ld" : lastBar < 100 ? "%02ld:%01ld" : "%03ld:%01ld";
    std::snprintf(text, sizeof text, format, static_cast<long>(bar), static_cast<long>(beat));
    return text;
}

bool IsOnBarLine(int32_t position, ProjektInfo* p)
{
    if (!p || p->pi_TimeUnit != TIMEUNIT_BARS || p->pi_BPM <= 0 || p->pi_Periods <= 0)
        return false;
    const double bar = BarsToSamples(1, p->pi_BPM, p->pi_Periods, 4);
    if (bar <= 0)
        return false;
    // One sample of tolerance absorbs the rounding of positions: at 130 BPM and 44100 Hz a bar
    // lasts about 81415.38 samples, so a line drawn at 81415 or 81416 still counts as a bar line.
    return std::fabs(position - std::round(position / bar) * bar) <= 1.0;
}

RECT GetGridOffsetRect()
{
    const int32_t height = SampleBase ? SampleBase->sb_RulerHeight : 0;
    return GetSkinRect("TIMELINE", "GridOffsetRect", RECT{-kRulerMargin, -height - 4, kRulerMargin, 0});
}

POINT GetGridYOffsetSmallest() { return GetSkinPoint("TIMELINE", "GridYOffsetSmallest", POINT{-1, -2}); }

POINT GetGridYOffsetSmall() { return GetSkinPoint("TIMELINE", "GridYOffsetSmall", POINT{-1, -4}); }

// A VIP project takes all four offsets from the skin; the others take just the right one and keep
// the fixed margin on the left. With a ruler height of 20 and no skin value, a strip at x 100, top
// 40 and width 500 gets 85, 16, 615, 40. A wave project ends its ruler one pixel higher.
RECT GetRulerRect(ProjektInfo* p, const TrackViewRect& strip, uint32_t flags)
{
    const int right = strip.tv_X + strip.tv_Width;
    if (flags & GRID_INSIDE_STRIP)
        return RECT{strip.tv_X, strip.tv_Top, right, strip.tv_Top + strip.tv_Height};
    const RECT offsets = GetGridOffsetRect();
    if (p && p->pi_Kind == PROJEKT_KIND_VIP)
        return RECT{strip.tv_X + offsets.left, strip.tv_Top + offsets.top, right + offsets.right,
                    strip.tv_Top + offsets.bottom};
    const int32_t height = SampleBase ? SampleBase->sb_RulerHeight : 0;
    const int bottom = p && p->pi_Kind == PROJEKT_KIND_WAVE ? strip.tv_Top - 1 : strip.tv_Top;
    return RECT{strip.tv_X - kRulerMargin, strip.tv_Top - height - 4, right + offsets.right, bottom};
}

int MeasureTextWidth(CDC* dc, const char* text)
{
    if (!dc || !text)
        return 0;
    CFont* old = dc->SelectObject(GetDefaultSmallFont());
    const int width = dc->GetTextExtent(text, static_cast<int>(std::strlen(text))).cx;
    dc->SelectObject(old);
    return width;
}

int MeasureTextWidthInView(ProjektInfo* p, const char* text)
{
    if (CDC* view = GetViewDC(p, 0)) {
        const int width = MeasureTextWidth(view, text);
        ReleaseViewDC(p, 0, view);
        return width;
    }
    // Without a view DC the screen's serves for measuring; the local object frees it on return.
    CDC screen;
    if (!screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr))
        return 0;
    return MeasureTextWidth(&screen, text);
}

void DrawTimeGrid(CDC* dc, ProjektInfo* project, const TrackViewRect& strip, bool drawRuler, uint32_t flags,
                  COLORREF background, std::optional<COLORREF> linePen)
{
    ProjektInfo* p = ProjectOrCurrent(project);
    if (!dc || !p)
        return;
    const RulerTickSteps steps = CalcRulerTickSteps(dc, p, strip, flags);
    const bool slides = IsProjectInSlideLayout(p);
    // In a VIP project a strip at the window's top has no ruler, whatever the flags ask for.
    const bool rulerRuns = drawRuler && !(flags & GRID_NO_RULER) &&
                           (p->pi_Kind != PROJEKT_KIND_VIP || strip.tv_Top != 0);
    // The background goes first, since ticks and labels are painted over it. In the slide layout
    // it is all that is drawn.
    if (rulerRuns) {
        RECT visible{};
        if (ClipRectToDC(dc, GetRulerRect(p, strip, flags), &visible)) {
            // A movie's ruler lies on the skin of the window around its view.
            if (p->pi_Kind == PROJEKT_KIND_VIP && !(flags & GRID_INSIDE_STRIP))
                DrawHostDialogBackground(p, dc, visible);
            else
                DrawSolidRect(dc, visible, background == RULER_DEFAULT_BACKGROUND ? kRulerColour : background);
        }
        if (!slides) {
            DrawTicks(dc, p, strip, steps.finest, steps.label.index - 2, true, flags);
            DrawTicks(dc, p, strip, steps.finer, steps.label.index - 2, false, flags);
        }
    }
    // The labels are drawn together with the lines, so a view without a grid loses them too and
    // keeps just background and ticks.
    if (slides || (GetViewModeFlags(p) & VM_NO_GRID) || ((flags & GRID_NO_LINES) && !rulerRuns))
        return;
    DrawGridAndLabels(dc, p, strip, steps.label, rulerRuns, flags, linePen);
}
