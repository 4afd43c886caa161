/*
 * Draws a project's ranges as coloured, framed and labelled bars in a strip, and the time grid
 * after them. DrawMarkerArea sets that order. DrawRanges takes the ranges by their start, because
 * the room for a label depends on where the next range begins, and it keeps the bars already drawn
 * to mark where a new one overlaps them. Bars appear only for arrangements that are not in slide
 * layout.
 */
#include "views/RangeBars.h"

#include "views/ShapeDrawing.h"
#include "views/StripRanges.h"
#include "views/TextDrawing.h"
#include "views/TimeRuler.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"

#include "model/Ranges.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr COLORREF kUntypedRangeColour = 0x888888;
constexpr int kLabelFontHeight = 10;
constexpr int kLabelHeight = 12;
// Labels start this far right of the bar's start and keep this much room.
constexpr int kLabelIndent = 8;

struct DrawnBar {
    int xFrom;
    int xTo;
};

// In order of their starts, or in list order when that order does not name
// every range once.
std::vector<RangeListEntry*> RangesByStart(ProjektInfo* p)
{
    std::vector<RangeListEntry*> inList;
    for (auto* r = FirstEntry<RangeListEntry>(&p->pi_RangeList); r; r = NextEntry(r))
        inList.push_back(r);
    const std::vector<int32_t> order = GetRangeIndexesByStart(p);
    // A different count means the index list does not match the range list, so the order is not
    // used.
    if (order.size() != inList.size())
        return inList;
    std::vector<RangeListEntry*> sorted;
    for (int32_t index : order)
        if (RangeListEntry* r = FindRangeByIndex(p, index))
            sorted.push_back(r);
    // Indexes without a range were left out above; if that made the result shorter, the unsorted
    // list is returned so that no bar goes missing.
    return sorted.size() == inList.size() ? sorted : inList;
}

COLORREF RangeColour(const TimelineRangeColors& colours, const RangeListEntry* r)
{
    const int32_t key = FindRangeKeyIndex(r->rle_ShortName);
    // Keys count from 1 and the colour table from 0, so key 3 reads entry 2; a key of 0 or less
    // means the short name has no type.
    return key > 0 ? colours.trc_Range[key - 1] : kUntypedRangeColour;
}

CFont* RangeLabelFont()
{
    // Made on first use and kept for the rest of the run. Measuring and drawing share it, as a
    // label measured in another font could overrun its bar.
    static CFont* font = [] {
        LOGFONT description{};
        FillLogFont(&description, "", kLabelFontHeight, 0);
        description.lfWeight = FW_NORMAL;
        auto* made = new CFont;
        made->CreateFontIndirect(&description);
        return made;
    }();
    return font;
}

int TextWidth(CDC* dc, const std::string& text)
{
    return dc->GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx;
}

// "type: name" when it fits before the bar's end and the next range's start,
// the type alone when that fits, else nothing.
std::string RangeLabel(CDC* dc, ProjektInfo* p, const TrackViewRect& strip, const RangeListEntry* r,
                       const RangeListEntry* next)
{
    CFont* old = dc->SelectObject(RangeLabelFont());
    const std::string type = r->rle_ShortName;
    const std::string full = type + ": " + r->rle_LongName;
    const int x1 = SampleToViewX(r->rle_Start, strip, p);
    const int x2 = SampleToViewX(r->rle_End, strip, p);
    // For a bar starting at x 100 with a full text of 60 pixels and a type of 20, the ends are 168
    // and 128. If the bar reaches 200, a next range at 150 leaves room for the type alone, and one
    // at 120 for nothing.
    const int fullEnd = x1 + TextWidth(dc, full) + kLabelIndent;
    const int typeEnd = x1 + TextWidth(dc, type) + kLabelIndent;
    dc->SelectObject(old);
    if (r->rle_LongName[0] && x2 >= fullEnd) {
        if (!next)
            return full;
        const int nextX = SampleToViewX(next->rle_Start, strip, p);
        if (nextX >= fullEnd)
            return full;
        return nextX >= typeEnd ? type : std::string{};
    }
    // Reached without a long name or when the full text is too wide for the bar; only the bar's
    // own end counts here.
    return x2 >= typeEnd ? type : std::string{};
}

} // namespace

void DrawRangeOverlapMarks(CDC* dc, COLORREF colour, int xFrom, int top, int xTo, int bottom)
{
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    // Ticks of 2 pixels, 3 apart, point inwards from both edges, so the bar's colour stays visible
    // between them.
    for (int x = xFrom; x < xTo; x += 3) {
        DrawLine(dc, x, top, x, top + 2);
        DrawLine(dc, x, bottom, x, bottom - 2);
    }
    // The pen is destroyed on return and must not be selected in the DC by then.
    dc->SelectObject(old);
}

void DrawRanges(CDC* dc, ProjektInfo* p, const TrackViewRect& strip, int yOffset)
{
    if (!dc || !p || p->pi_Kind != PROJEKT_KIND_VIP || IsProjectInSlideLayout(p))
        return;
    TimelineRangeColors colours{};
    GetTimelineRangeColors(&colours);
    const int top = yOffset + colours.trc_Top;
    const int bottom = yOffset + colours.trc_Bottom;
    const std::vector<RangeListEntry*> ranges = RangesByStart(p);
    std::vector<DrawnBar> drawn;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const RangeListEntry* r = ranges[i];
        // A range that only touches the window's first or last position is still drawn.
        if (r->rle_End < strip.tv_FirstPos || r->rle_Start > strip.tv_LastPos)
            continue;
        const COLORREF colour = RangeColour(colours, r);
        const int xFrom = PositionToRangeX(strip, r->rle_Start);
        const int xTo = PositionToRangeX(strip, r->rle_End);
        DrawSolidRect(dc, RECT{xFrom, top, xTo, bottom}, colour);
        // Both comparisons are strict, so bars that merely meet, such as 10 to 50 and 50 to 90,
        // get no marks. The marks cover the shared part: 10 to 50 and 30 to 90 are marked from 30
        // to 50.
        for (const DrawnBar& earlier : drawn)
            if (earlier.xFrom < xTo && xFrom < earlier.xTo)
                DrawRangeOverlapMarks(dc, BlendColor(colour, 0, 50), std::max(xFrom, earlier.xFrom), top,
                                      std::min(xTo, earlier.xTo), bottom);
        // Added after the loop, so that a bar is not compared with itself.
        drawn.push_back({xFrom, xTo});
        CPen upper, lower;
        upper.CreatePen(PS_SOLID, 1, colours.trc_UpperFrame);
        lower.CreatePen(PS_SOLID, 1, colours.trc_LowerFrame);
        // This call returns the DC's original pen, which is the one to restore; selecting the
        // second pen would only return the first.
        CPen* old = dc->SelectObject(&upper);
        DrawLine(dc, xFrom, top, xTo, top);
        dc->SelectObject(&lower);
        DrawLine(dc, xFrom, bottom, xTo, bottom);
        DrawLine(dc, xFrom, top, xFrom, bottom);
        dc->SelectObject(old);
        // The next range comes from the whole sorted list, even if it lies outside the window and
        // gets no bar.
        const std::string label = RangeLabel(dc, p, strip, r, i + 1 < ranges.size() ? ranges[i + 1] : nullptr);
        if (!label.empty())
            DrawTextInRect(dc, xFrom + kLabelIndent, top - 1, label.c_str(), xTo - xFrom - kLabelIndent, kLabelHeight,
                           colours.trc_Font, nullptr, 0, RangeLabelFont());
    }
}

void DrawMarkerArea(CDC* dc, ProjektInfo* p, const TrackViewRect& strip, uint32_t gridFlags, COLORREF background)
{
    DrawRanges(dc, p, strip, 0);
    DrawTimeGrid(dc, p, strip, true, gridFlags, background);
}
