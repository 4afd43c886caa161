/*
 * Draws an equaliser's response into a window: grid lines first, then a translucent fill between
 * the middle line and the curve, then the curve itself. PlotEqResponse takes the size from the
 * window and fixes margins and colours in the view; the axis scales must already be set by the
 * caller, as the grid helpers and the curve read them from the same view. Decibel values become y
 * positions, and these become one y per pixel column, which both the fill and the line use.
 */
#include "tempo/EqResponsePlot.h"

#include "tempo/EqDesign.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr int kLastCurveColumn = 697;

struct GridLine {
    float value;
    const char* label; // null: unlabelled
};

// The curve's y per pixel column from column 1 on; value j ends at the
// column of its bin on the logarithmic axis, the columns between two ends
// are interpolated.
std::vector<int> CurveColumns(const std::vector<float>& ys, const EqPlotView& v)
{
    std::vector<int> columns;
    auto clampY = [&](float y) { return static_cast<int>(std::clamp(y, float(v.top), float(v.height))); };
    int start = 1;
    float startY = ys.empty() ? 0.0f : ys[0];
    // Entry i belongs to column i + 1. The callers rely on this, and on the list never being
    // empty.
    columns.push_back(clampY(startY)); // column 1
    for (size_t j = 1; j < ys.size(); ++j) {
        // Adding 10 puts value 0 at the left edge and value 90 one decade further. At 200 pixels
        // per decade value 1 ends at 8, so endColumn is 9 and columns 2 to 9 are interpolated.
        const int end = static_cast<int>((std::log10(10.0 + static_cast<double>(j)) - 1.0) * v.pixelsPerDecade);
        if (end > kLastCurveColumn || start > v.width)
            break;
        const int endColumn = end + 1;
        for (int x = start + 1; x <= endColumn; ++x) {
            const float t = static_cast<float>(x - start) / static_cast<float>(endColumn - start);
            columns.push_back(clampY(startY + (ys[j] - startY) * t));
        }
        if (endColumn > start) {
            start = endColumn;
            startY = ys[j];
        } else if (!columns.empty()) { // several values in one column: the last one shows
            columns.back() = clampY(ys[j]);
            startY = ys[j];
        }
    }
    return columns;
}

// A copy of the picture with a bar from the middle line to the curve in
// every column, blended back at a constant alpha of 120.
void ShadeUnderCurve(HDC dc, const std::vector<int>& columns, int middle, const EqPlotView& v)
{
    HDC copy = CreateCompatibleDC(dc);
    HBITMAP picture = CreateCompatibleBitmap(dc, v.width, v.height);
    HGDIOBJ oldPicture = SelectObject(copy, picture);
    // Only the bars differ between copy and original, so blending the whole area back tints the
    // bars and leaves the rest as it was. Alpha 120 of 255 gives the bars about 47 percent.
    BitBlt(copy, 0, 0, v.width, v.height, dc, 0, 0, SRCCOPY);
    HPEN pen = CreatePen(PS_SOLID, 1, v.curveColour);
    HGDIOBJ oldPen = SelectObject(copy, pen);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int x = static_cast<int>(i) + 1;
        if (x <= 0 || x >= v.width)
            continue;
        MoveToEx(copy, x, middle, nullptr);
        LineTo(copy, x, columns[i]);
    }
    // GDI objects must be deselected before they are deleted, so the old pen and later the old
    // bitmap go back in first.
    SelectObject(copy, oldPen);
    DeleteObject(pen);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 120, 0};
    AlphaBlend(dc, 0, 0, v.width, v.height, copy, 0, 0, v.width, v.height, blend);
    SelectObject(copy, oldPicture);
    DeleteObject(picture);
    DeleteDC(copy);
}

} // namespace

void DrawFrequencyGridLine(HDC dc, float frequency, const char* label, const EqPlotView& v)
{
    const float f = std::clamp(frequency, v.fmin, v.fmax);
    // fmin is added inside the logarithm, as the curve adds 10 to its index. Grid and curve
    // therefore share an axis, to within a column, when fmin is 10 and frequencyScale turns Hz
    // into value indexes. fmin must be above 0.
    const int x = static_cast<int>(
        (std::log10(f * v.frequencyScale + v.fmin) - std::log10(v.fmin)) * v.pixelsPerDecade + v.left);
    MoveToEx(dc, x, v.top + (label ? 16 : 5), nullptr);
    LineTo(dc, x, v.height - v.bottomMargin - 5);
    // Limits the text position near the right edge so that the label keeps room inside the window.
    if (label)
        TextOut(dc, std::min(x, v.width - 50) - 12, v.top + 5, label, static_cast<int>(std::strlen(label)));
}

void DrawLevelGridLine(HDC dc, float decibels, const char* label, const EqPlotView& v)
{
    // Equal levels would divide by zero, so the line goes to the top. With levelA -20 and levelB
    // 20, 0 dB falls at half the height and +15 dB at an eighth of it, where the curve also has
    // them at range 20.
    const int y = v.levelB == v.levelA
                      ? v.top
                      : static_cast<int>(v.top - (decibels + v.levelA) / (v.levelB - v.levelA) * (v.height - v.top));
    // The label must not be null here, unlike for frequency lines; one with "dB" is wider, so its
    // line starts further right.
    MoveToEx(dc, v.left + (std::strstr(label, "dB") ? 24 : 20), y, nullptr);
    LineTo(dc, v.width - 5, y);
    TextOut(dc, v.left + 5, y - 7, label, static_cast<int>(std::strlen(label)));
}

void PlotEqResponse(const EqBandSet& set, const float* values, int32_t n, float range, int32_t sampleRate,
                    EqPlotView* view)
{
    if (!view || !view->window)
        return;
    EqPlotView& v = *view;
    RECT client{};
    GetClientRect(v.window, &client);
    v.width = static_cast<int16_t>(client.right - client.left);
    v.height = static_cast<int16_t>(client.bottom - client.top);
    v.left = v.top = v.bottomMargin = 0;
    v.firstColour = v.curveColour = RGB(0, 0, 255);
    v.textColour = RGB(128, 164, 210);
    v.sampleRate = sampleRate;
    HDC dc = v.dc ? v.dc : GetDC(v.window);
    HGDIOBJ oldFont = SelectObject(dc, v.font ? static_cast<HGDIOBJ>(v.font) : GetStockObject(DEFAULT_GUI_FONT));

    // A range of 0 asks for automatic scaling to the largest absolute value; if all values are 0
    // the range stays 0 and the curve is drawn flat.
    if (range == 0.0f)
        for (int32_t i = 0; i < n; ++i)
            range = std::max(range, std::fabs(values[i]));
    const float h = static_cast<float>(v.height - v.top);
    std::vector<float> ys(static_cast<size_t>(std::max(n, 0)));
    // 0 dB lies in the middle and +range at the top. For a height of 200 and range 20, a value of
    // 10 gives y = 50. Output gain moves the curve by a fortieth of the height per dB, the same
    // step as at range 20.
    for (int32_t i = 0; i < n; ++i)
        ys[static_cast<size_t>(i)] = v.top - h * set.outputGain * 0.025f + h / 2.0f -
                                     (range != 0.0f ? values[i] / range : 0.0f) * h / 2.0f;

    HPEN firstPen = CreatePen(PS_SOLID, 1, v.firstColour), textPen = CreatePen(PS_SOLID, 1, v.textColour);
    HPEN curvePen = CreatePen(PS_SOLID, 1, v.curveColour), greyPen = CreatePen(PS_SOLID, 1, kGrey);
    HBRUSH firstBrush = CreateSolidBrush(v.firstColour), greyBrush = CreateSolidBrush(kGrey);
    const int oldRop = SetROP2(dc, R2_COPYPEN);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldText = SetTextColor(dc, v.textColour);
    HGDIOBJ oldPen = SelectObject(dc, textPen);

    static const GridLine kFrequencies[] = {{100, "100 Hz"}, {200, nullptr},  {500, nullptr},   {1000, "1 kHz"},
                                            {2000, nullptr}, {5000, nullptr}, {10000, "10 kHz"}};
    for (const GridLine& g : kFrequencies)
        DrawFrequencyGridLine(dc, g.value, g.label, v);
    static const GridLine kLevels[] = {{0, "0 dB"}, {5, "  5"},   {10, " 10"}, {15, " 15"},
                                       {-5, "- 5"}, {-10, "-10"}, {-15, "-15"}};
    for (const GridLine& g : kLevels)
        DrawLevelGridLine(dc, g.value, g.label, v);

    if (!v.curveOff && n > 0) {
        const std::vector<int> columns = CurveColumns(ys, v);
        // Shaded before the line is drawn, so that the curve stays opaque on top of the fill.
        ShadeUnderCurve(dc, columns, static_cast<int>(v.top + h / 2.0f), v);
        SelectObject(dc, curvePen);
        MoveToEx(dc, 1, columns[0], nullptr);
        for (size_t i = 1; i < columns.size(); ++i)
            LineTo(dc, static_cast<int>(i) + 1, columns[i]);
    }

    // The previous objects are selected again before the pens are deleted, and a caller's own
    // device context gets back its former state.
    SelectObject(dc, oldPen);
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    SetROP2(dc, oldRop);
    SelectObject(dc, oldFont);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(firstPen), static_cast<HGDIOBJ>(textPen), static_cast<HGDIOBJ>(curvePen),
                      static_cast<HGDIOBJ>(greyPen), static_cast<HGDIOBJ>(firstBrush), static_cast<HGDIOBJ>(greyBrush)})
        DeleteObject(o);
    // Only a device context obtained here is released; one supplied in the view stays with the
    // caller.
    if (!v.dc)
        ReleaseDC(v.window, dc);
}
