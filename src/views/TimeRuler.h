// The time grid of a strip and the ruler above it: vertical lines at round
// positions whose spacing follows the zoom so that a position label always
// fits between two of them, minor ticks of the two finer steps, and the
// labels in the project's display time unit. The label step is also the
// spacing of video thumbnails.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <cstdint>
#include <optional>
#include <string>

// Flags of DrawTimeGrid and GetRulerRect.
constexpr uint32_t GRID_NO_RULER = 0x40;
constexpr uint32_t GRID_NO_LINES = 0x80;      // labels and ticks only
constexpr uint32_t GRID_INSIDE_STRIP = 0x200; // the ruler is the strip itself, labels above its bottom

// A ruler background of this colour takes the program's ruler colour.
constexpr COLORREF RULER_DEFAULT_BACKGROUND = static_cast<COLORREF>(-1);

// A step of the ruler: its length in samples, its first position and the
// index of its value in the unit's row (-1 for a step that is no row value).
struct RulerStep {
    double step = -1;
    int32_t first = 0;
    int32_t index = -1;
};

struct RulerTickSteps {
    RulerStep label;
    RulerStep finer; // step -1 when the row has no value there
    RulerStep finest;
};

// Fills the program-wide table of steps from the project's frame rate and
// tempo.
void InitRulerStepTable(ProjektInfo* project);
// The first row value (of the project's display unit) longer than the needed
// width in samples, converted to samples; the needed width itself without one.
double FindRulerStep(ProjektInfo* project, double neededSamples, int32_t* index);
// The first round position after the position, at most a step further.
int32_t FindRoundPosition(ProjektInfo* project, int32_t position, double step);

RulerStep CalcRulerLabelStep(CDC* dc, ProjektInfo* project, const TrackViewRect& strip, uint32_t flags);
RulerTickSteps CalcRulerTickSteps(CDC* dc, ProjektInfo* project, const TrackViewRect& strip, uint32_t flags);

// The label of a position; in bars and beats the digits of the bar follow
// the last label's bar, and a position inside a beat has no label.
std::string FormatRulerLabel(ProjektInfo* project, int32_t lastLabel, int32_t position);
bool IsOnBarLine(int32_t position, ProjektInfo* project);

RECT GetRulerRect(ProjektInfo* project, const TrackViewRect& strip, uint32_t flags);
RECT GetGridOffsetRect();
POINT GetGridYOffsetSmallest();
POINT GetGridYOffsetSmall();

// Width of the text in the program's default small font.
int MeasureTextWidth(CDC* dc, const char* text);
// The same in view 0's DC of the project (or the screen's).
int MeasureTextWidthInView(ProjektInfo* project, const char* text);

// The grid lines in the skin's grid colours, or all in `linePen` when given.
void DrawTimeGrid(CDC* dc, ProjektInfo* project, const TrackViewRect& strip, bool drawRuler, uint32_t flags,
                  COLORREF rulerBackground, std::optional<COLORREF> linePen = std::nullopt);
