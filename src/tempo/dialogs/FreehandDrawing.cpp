// How the curve editor paints: through one off-screen bitmap of the clip
// box, the background, the grid with its labels, marker lines, legend,
// caption, tool button, curves and the zoom rubber band.
#include "tempo/dialogs/YJ_Freehand.h"

#include "dsp/TimeStretchKernels.h"

#include "gui/controls/RectSize.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

SIZE TextSize(HDC dc, const std::string& text)
{
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

void Text(HDC dc, int x, int y, const std::string& text)
{
    TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// A pen of a colour, selected while it lives.
class SelectedPen {
public:
    // The DC must outlive this object, because the destructor puts the old pen back into it. The
    // old pen goes back before the delete, since GDI must not be asked to delete a pen that is
    // still selected.
    SelectedPen(HDC dc, int width, COLORREF colour) : m_dc(dc), m_pen(CreatePen(PS_SOLID, width, colour))
    {
        m_old = SelectObject(dc, m_pen);
    }
    ~SelectedPen()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_pen);
    }
    // A copy would delete the same pen a second time.
    SelectedPen(const SelectedPen&) = delete;
    SelectedPen& operator=(const SelectedPen&) = delete;

private:
    HDC m_dc;
    HPEN m_pen;
    HGDIOBJ m_old;
};

// The format must take exactly one floating-point argument. Text longer than 63 characters is cut
// off.
std::string Format(const std::string& format, float value)
{
    char text[64];
    std::snprintf(text, sizeof text, format.c_str(), static_cast<double>(value));
    return text;
}

// The doubled percent sign survives the first formatting, so 3 decimals give "%2.3f".
std::string DecimalsFormat(int decimals)
{
    char format[16];
    std::snprintf(format, sizeof format, "%%2.%df", decimals);
    return format;
}

// The x labels' format for a tick step.
std::string XLabelFormat(const std::string& format, float s, bool automatic)
{
    if (s >= 1.0f)
        return s > 10.0f ? "%2.0f" : format;
    if (s <= 0.0f)
        return format;
    // A fixed step gets its decimals from its rounded magnitude plus one: 0.25 has log10 of about
    // -0.6, which rounds to -1 and gives 2 decimals.
    if (!automatic)
        return DecimalsFormat(std::max(0, -static_cast<int>(std::floor(std::log10(s) + 0.5f))) + 1);
    // An automatic step gets as few decimals as show it exactly. For 0.25, e starts at 2, where 25
    // is whole; at 1 it is 2.5, so the loop stops and 2 decimals result. For 0.2 both tests pass,
    // e reaches 0 and one decimal is enough.
    int e = std::max(0, -static_cast<int>(std::floor(std::log10(s)))) + 1;
    for (; e > 0; --e) {
        const double scaled = static_cast<double>(s) * std::pow(10.0, e);
        if (std::fabs(scaled - std::round(scaled)) > 1e-4)
            break;
    }
    return DecimalsFormat(e + 1);
}

std::string YLabelFormat(const std::string& format, float s)
{
    if (s >= 1.0f)
        return s > 10.0f ? "%2.0f" : format;
    if (s <= 0.0f)
        return format;
    // Steps that are whole tenths need one decimal; the tolerance absorbs the float error of 0.1.
    // Other steps go by magnitude and stop at two decimals, so 0.25 gives two and so does 0.001.
    if (std::fabs(std::floor(s * 10.0f) * 0.1f - s) <= 1e-6f)
        return DecimalsFormat(1);
    return DecimalsFormat(std::min(2, std::max(0, static_cast<int>(0.5f - std::log10(s))) + 1));
}

// Takes semitones from the reference pitch. Since 81 % 12 is 9, the value 0 tests bit 9 and the
// value 3 tests bit 0. The second modulo keeps the shift between 0 and 11 for negative sums: -100
// gives -19, then -7, then 5.
bool PitchAllowed(uint32_t mask, float v) { return (mask >> (((static_cast<int>(v) + 81) % 12 + 12) % 12)) & 1u; }

} // namespace

float FreehandAutomaticStep(float range, int minimumTicks, int maximumTicks)
{
    // Written as a negation so that a NaN range returns here too, before the logarithm and the
    // loops.
    if (!(range > 0.0f) || minimumTicks <= 0)
        return range;
    const auto n = static_cast<float>(minimumTicks);
    // The first guess yields from 1 to just under 10 ticks. Range 20 with a minimum of 4 gives 10
    // / 4 = 2.5, so 8 ticks; a maximum of 5 doubles the step to 5, leaving 4 ticks.
    float s = std::pow(10.0f, std::floor(std::log10(n * range))) / n;
    while (maximumTicks > 0 && range / s > static_cast<float>(maximumTicks))
        s *= 2.0f;
    // Runs after the doubling, so the minimum wins when both limits cannot be met.
    while (range / s < n)
        s /= 2.0f;
    return s;
}

std::string FreehandNoteName(float frequency, float referencePitch)
{
    static const char* const kNames[12] = {" A", "#A", " B", " C", "#C", " D", "#D", " E", " F", "#F", " G", "#G"};
    // The nearest semitone from the reference, negative below it. The frequency and the reference
    // must both be positive for the logarithm.
    const int n = static_cast<int>(std::floor(12.0f * std::log2(frequency / referencePitch) + 0.5f));
    const int pitch = (n % 12 + 12) % 12;
    // Octave numbers change at C while n counts from A, so the first three names take one less.
    // The reference itself is " A3", one semitone below is "#G3" and three above is " C4". The
    // half keeps the division off the exact octave boundary.
    const int octave = static_cast<int>(std::floor((static_cast<float>(n) + 0.5f) / 12.0f)) + (pitch <= 2 ? 3 : 4);
    return kNames[pitch] + std::to_string(octave);
}

std::string FreehandBarsAndBeats(float seconds, float timeOffset, int tempo, float step)
{
    const double ticks = std::floor(static_cast<double>(tempo) / 60.0 / static_cast<double>(step) + 0.5);
    // Clamped while still a double, because converting a value outside the int range is undefined.
    const int ticksPerBeat = static_cast<int>(std::clamp(ticks, 0.0, static_cast<double>(INT32_MAX)));
    const float u = (seconds + timeOffset) * static_cast<float>(tempo) * 1.0666667f; // 64ths of a beat
    // A bar is 256 units, four beats of 64. At tempo 120, 2.5 seconds give u = 320: bar 1.25 and
    // beat 5, so the label is "2.2". The added 0.05 keeps a value that float error left just under
    // a boundary from showing the beat before.
    std::string label = std::to_string(static_cast<int>(std::floor(u * 0.00390625f + 0.05f)) + 1) + "." +
                        std::to_string(static_cast<int>(std::floor(u * 0.015625f + 0.05f)) % 4 + 1);
    if (ticksPerBeat >= 128)
        label = "..";
    // The tick within the beat, in 2^k parts; k stays below 30 for any int count.
    const int k = static_cast<int>(std::floor(std::log2(static_cast<float>(ticksPerBeat)) - 1.5f));
    // With ticksPerBeat 8, k is 1 and the beat has 2 parts: u = 352 gives tick 11, part 1, and the
    // suffix ":2/8". Below 6 ticks per beat k is not positive and no suffix is added.
    if (k > 0) {
        const auto parts = static_cast<int64_t>(1) << k;
        const double tick = std::floor(static_cast<double>(u) / std::ldexp(1.0, 6 - k) + 0.05);
        const auto part = static_cast<int64_t>(std::fmod(tick, static_cast<double>(parts)));
        label += ":" + std::to_string(part + 1) + "/" + std::to_string(parts * 4);
    }
    return label;
}

// The line is drawn with XOR, so drawing it again at the same column restores the pixels under it.
// With draw false the position is just forgotten, for when the picture is being repainted anyway.
void YJ_Freehand::EraseCursorLine(bool draw)
{
    if (cursorLineX >= 0 && draw && m_hWnd) {
        HDC dc = ::GetDC(m_hWnd);
        const int oldRop = SetROP2(dc, R2_XORPEN);
        {
            // The inner scope takes the pen out of the DC before the DC is released.
            SelectedPen white(dc, 1, RGB(255, 255, 255));
            Line(dc, cursorLineX, plotRect.top, cursorLineX, plotRect.bottom);
        }
        SetROP2(dc, oldRop);
        ::ReleaseDC(m_hWnd, dc);
    }
    // Any negative column means that no line is on screen, so a second call does nothing.
    cursorLineX = -1;
}

void YJ_Freehand::OnPaint()
{
    CPaintDC dc(this);
    // XORing over freshly painted pixels would leave a line instead of removing one, so the
    // position is dropped without drawing.
    EraseCursorLine(false);
    OnDraw(&dc);
}

void YJ_Freehand::OnDraw(CDC* target)
{
    HDC out = target->GetSafeHdc();
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    IntersectClipRect(out, client.left, client.top, client.right, client.bottom);
    RECT clip{};
    GetClipBox(out, &clip);
    if (IsRectEmpty(&clip))
        return;
    HDC memory = CreateCompatibleDC(out);
    // Made compatible with the target, not with the memory DC: a new memory DC holds a monochrome
    // bitmap, and the picture would lose its colours.
    HBITMAP picture = CreateCompatibleBitmap(out, Width(clip), Height(clip));
    HGDIOBJ oldPicture = SelectObject(memory, picture);
    // The bitmap covers just the clip box. Shifting the origin lets all drawing below keep client
    // coordinates: with clip.left at 100, client x 100 lands in bitmap column 0.
    SetViewportOrgEx(memory, -clip.left, -clip.top, nullptr);
    HBRUSH fill = CreateSolidBrush(GetBkColor(out));
    ::FillRect(memory, &clip, fill);
    DeleteObject(fill);
    if (backgroundPicture) {
        HDC source = CreateCompatibleDC(memory);
        HGDIOBJ old = SelectObject(source, backgroundPicture);
        StretchBlt(memory, client.left, client.top, Width(client), Height(client), source, 0, 0, backgroundSize.cx,
                   backgroundSize.cy, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    } else {
        HBRUSH background = CreateSolidBrush(backgroundColour);
        ::FillRect(memory, &client, background);
        DeleteObject(background);
    }

    CDC* dc = CDC::FromHandle(memory);
    // An inactive control shows its background alone. Otherwise the order is the stacking order:
    // the grid lies lowest and the curves cover the marker lines and the texts.
    if (active) {
        if (gridStep[0] != 0.0f || gridStep[1] != 0.0f)
            DrawAxes(dc);
        DrawToolButton(dc);
        DrawMarkerLines(dc);
        DrawLegend(dc);
        DrawCaption(dc);
        DrawCurves(dc);
    }
    if (mouseMode == kModeZoomRect && dragging) {
        // The corners are sorted because the band may be dragged in any direction, and FrameRect
        // needs left below right and top below bottom.
        const RECT band{std::min(bandAnchor.x, bandCorner.x), std::min(bandAnchor.y, bandCorner.y),
                        std::max(bandAnchor.x, bandCorner.x), std::max(bandAnchor.y, bandCorner.y)};
        HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(255, 255, 255));
        ::FrameRect(memory, &band, hatch);
        DeleteObject(hatch);
    }
    BitBlt(out, clip.left, clip.top, Width(clip), Height(clip), memory, clip.left, clip.top, SRCCOPY);
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(memory, oldPicture);
    DeleteObject(picture);
    DeleteDC(memory);
}

void YJ_Freehand::DrawToolButton(CDC* cdc)
{
    if (!toolButtonShown)
        return;
    HDC dc = cdc->GetSafeHdc();
    // Without a picture the button is a plain rectangle in the x label colour.
    if (!toolButtonPicture) {
        HBRUSH brush = CreateSolidBrush(labelColour[0]);
        ::FillRect(dc, &toolButtonRect, brush);
        DeleteObject(brush);
        return;
    }
    BITMAP info{};
    GetObject(toolButtonPicture, sizeof info, &info);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, toolButtonPicture);
    // Drawn at the picture's own size from the rectangle's top left corner, not stretched to fit.
    // Pure magenta pixels are left out, so the grid shows through.
    TransparentBlt(dc, toolButtonRect.left, toolButtonRect.top, info.bmWidth, info.bmHeight, source, 0, 0, info.bmWidth,
                   info.bmHeight, RGB(255, 0, 255));
    SelectObject(source, old);
    DeleteDC(source);
}

void YJ_Freehand::DrawMarkerLines(CDC* cdc)
{
    HDC dc = cdc->GetSafeHdc();
    const float range = viewMax[0] - viewMin[0];
    for (const FreehandMarkerLine& m : markerLines) {
        // A range of zero or less is skipped before the division below.
        if (!m.shown || m.position < viewMin[0] || m.position > viewMax[0] || range <= 0.0f)
            continue;
        // Maps the view onto the columns and rounds by the added half. For a view of 0 to 10 over
        // 500 columns with the plot's left at 40, position 2.5 gives 125 + 40 = 165.
        const int x = static_cast<int>((m.position - viewMin[0]) * static_cast<float>(columnCount) / range +
                                       static_cast<float>(plotRect.left) + 0.5f);
        SelectedPen pen(dc, 1, m.colour);
        Line(dc, x, plotRect.top, x, plotRect.bottom);
    }
}

void YJ_Freehand::DrawLegend(CDC* cdc)
{
    HDC dc = cdc->GetSafeHdc();
    CFont font;
    // CreatePointFont counts in tenths of a point, so the plot's height in pixels, held to 70 to
    // 85, picks a font of 7 to 8.5 points.
    if (!font.CreatePointFont(std::clamp<int>(Height(plotRect), 70, 85), "Arial"))
        return;
    HGDIOBJ oldFont = SelectObject(dc, static_cast<HFONT>(font));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    POINT at{plotRect.left + 2, plotRect.top};
    for (int i = 0; i < std::min(curveCount, kCurves); ++i) {
        const COLORREF c = curves[i].colour;
        // The text is a darker shade of its curve: each channel is cut to two thirds, 255 becoming
        // 170.
        SetTextColor(dc, RGB(static_cast<BYTE>(GetRValue(c) * 0.6666667f), static_cast<BYTE>(GetGValue(c) * 0.6666667f),
                             static_cast<BYTE>(GetBValue(c) * 0.6666667f)));
        const std::string& text = legendStacked ? curves[i].secondText : curves[i].name;
        if (text.empty())
            continue;
        Text(dc, at.x, at.y, text);
        const SIZE size = TextSize(dc, text);
        // Stacked entries go down the left edge and overlap by one pixel; otherwise each entry
        // follows the one before with a gap of 2 pixels. Entries with empty text take no room.
        if (legendStacked)
            at.y += size.cy - 1;
        else
            at.x += size.cx + 2;
    }
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

void YJ_Freehand::DrawCaption(CDC* cdc)
{
    if (caption.empty())
        return;
    HDC dc = cdc->GetSafeHdc();
    CFont font;
    if (!font.CreatePointFont(std::clamp<int>(Height(plotRect), 70, 85), "Arial"))
        return;
    HGDIOBJ oldFont = SelectObject(dc, static_cast<HFONT>(font));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, captionColour);
    std::vector<std::string> lines;
    // Splits at line breaks by hand because TextOut does not break lines. Empty lines are kept,
    // also the one after a trailing break, so they still take up height.
    for (size_t from = 0;;) {
        const size_t end = caption.find('\n', from);
        lines.push_back(caption.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    // The text extent ignores line breaks, so measuring the whole caption still gives the height
    // of one line.
    const int h = static_cast<int>(TextSize(dc, caption).cy);
    const int n = static_cast<int>(lines.size());
    for (int k = 0; k < n; ++k)
        Text(dc, plotRect.left + 2, plotRect.bottom - n * h + 1 + k * (h - 1), lines[static_cast<size_t>(k)]);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

void YJ_Freehand::DrawCurves(CDC* cdc)
{
    HDC dc = cdc->GetSafeHdc();
    const ClipRect clip{plotRect.left, plotRect.top, plotRect.right - 1, plotRect.bottom - 1};
    // Goes from the last curve to the first, so that curve 0 ends up on top.
    for (int index = std::min(curveCount, kCurves) - 1; index >= 0; --index) {
        const FreehandCurve& curve = curves[index];
        const FreehandColumn* cols = curve.columns.Data();
        if (!curve.visible || !cols || columnCount <= 0)
            continue;
        struct Pass {
            int width;
            COLORREF colour, highlight;
        };
        // Style 2 draws the curve twice, the outer pass first so that the inner one lies over it.
        std::vector<Pass> passes;
        if (curve.style == 2)
            passes.push_back({curve.outerWidth, curve.outerColour, curve.outerHighlightColour});
        passes.push_back({curve.width, curve.colour, curve.highlightColour});
        for (const Pass& pass : passes) {
            HPEN main = CreatePen(PS_SOLID, pass.width, pass.colour);
            HPEN highlight = CreatePen(PS_SOLID, pass.width, pass.highlight);
            HGDIOBJ old = SelectObject(dc, main);
            bool drawn = false;
            ClipPoint end{};
            for (int j = 1; j < columnCount; ++j) {
                const int x = plotRect.left + j;
                if (x > plotRect.right - 1)
                    break;
                const bool hidden = cols[j].flags & kColumnHidden;
                // The segment's start has three cases. After a drawn segment it is that segment's
                // clipped end, so the line stays joined. Otherwise it is the previous column's
                // value if that is not hidden, so a curve coming in from outside the plot crosses
                // the edge at its true slope. After a hidden column the start takes this column's
                // own value, giving a level stub one pixel long.
                float x0 = static_cast<float>(x - 1), y0 = cols[j].value;
                if (drawn) {
                    x0 = static_cast<float>(end.x);
                    y0 = static_cast<float>(end.y);
                } else if (!(cols[j - 1].flags & kColumnHidden)) {
                    y0 = cols[j - 1].value;
                }
                ClipPoint a{}, b{};
                const bool visible = ClipSegmentToRect(clip, x0, y0, static_cast<float>(x), cols[j].value, &a, &b);
                // A hidden column or a segment wholly outside the plot breaks the line, and the
                // next column has to choose its start afresh.
                drawn = visible && !hidden;
                if (!drawn)
                    continue;
                end = b;
                // Style 1 plots one dot per column and draws no connecting line.
                if (curve.style == 1) {
                    SetPixel(dc, b.x, b.y, curve.colour);
                    continue;
                }
                const bool lit = cols[j].flags & kColumnHighlighted;
                if (lit)
                    SelectObject(dc, highlight);
                MoveToEx(dc, a.x, a.y, nullptr);
                LineTo(dc, b.x, b.y);
                SetPixel(dc, b.x, b.y, lit ? pass.highlight : pass.colour); // LineTo leaves the end point out
                if (lit)
                    SelectObject(dc, main);
            }
            // Both pens must be out of the DC before they are deleted.
            SelectObject(dc, old);
            DeleteObject(main);
            DeleteObject(highlight);
        }
    }
}

int YJ_Freehand::XValueColumn(float v, bool logarithmic) const
{
    const float xr = absMax[0] - absMin[0];
    // The logarithmic scale spans eight octaves below absMax and ignores the zoomed view. A value
    // of absMax / 16 is four octaves down, which gives half of plotRect.right. Zero and negative
    // values have no logarithm and go to the left edge.
    if (logarithmic) {
        const float q = v / absMax[0];
        if (q <= 0.0f)
            return plotRect.left;
        return std::clamp(
            static_cast<int>(std::floor(static_cast<float>(plotRect.right) * (std::log2(q) / 8.0f + 1.0f))), 0,
            columnCount - 1);
    }
    // The linear scale goes through whole data indices. With 1001 values over 0 to 100, scale is
    // 10; a view of 20 to 40 covers indices 200 to 400, and over 401 columns each index takes 2.
    // The value 30 is index 300, so it lies 200 columns from the left.
    const float scale = static_cast<float>(dataCount - 1) / xr;
    const int i = static_cast<int>((v - absMin[0]) * scale);
    const int first = static_cast<int>((viewMin[0] - absMin[0]) * scale);
    const int last = static_cast<int>((viewMax[0] - absMin[0]) * scale);
    // A view within a single data index would divide by zero, so it takes one column per index.
    const float perIndex = last != first ? static_cast<float>(columnCount - 1) / static_cast<float>(last - first)
                                         : 1.0f;
    return static_cast<int>(static_cast<float>(i - first) * perIndex + static_cast<float>(plotRect.left) + 0.5f);
}

void YJ_Freehand::DrawAxes(CDC* cdc)
{
    HDC dc = cdc->GetSafeHdc();
    CFont font;
    font.CreatePointFont(70, "Arial");
    HGDIOBJ oldFont = SelectObject(dc, static_cast<HFONT>(font));
    const COLORREF oldColour = GetTextColor(dc);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    {
        // Stays selected underneath while the axes select their own pens; each of those puts this
        // one back when it ends.
        SelectedPen black(dc, 1, RGB(0, 0, 0));
        // XValueColumn divides by the absolute range, so an empty range must not get past here.
        if (gridStep[0] != 0.0f && dataCount != 0 && absMax[0] - absMin[0] > 0.0f)
            DrawXAxis(dc);
        if (yScale != -1 && gridStep[1] != 0.0f && viewMax[1] > viewMin[1])
            DrawYAxis(dc);
    }
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    SelectObject(dc, oldFont);
}

void YJ_Freehand::DrawXAxis(HDC dc)
{
    const float r = viewMax[0] - viewMin[0];
    float s = gridStep[0] / zoomFactor[0];
    if (automaticStep[0]) {
        s = FreehandAutomaticStep(r, minTicks[0], maxTicks[0]);
        // gridStep holds the step at zoom 1, hence the multiplication: a step of 0.5 at zoom 4 is
        // stored as 2, and dividing by the zoom gives 0.5 again.
        gridStep[0] = s * zoomFactor[0];
    }
    // A step of zero or NaN would keep the loops below from advancing.
    if (!(s > 0.0f) || !std::isfinite(s))
        return;
    const bool labels = bands[kBottom].size > 0 || bands[kTop].size > 0;
    const std::string format = XLabelFormat(labelStyles[0].format, s, automaticStep[0]);
    auto label = [&](float v) {
        return xScale == 2 ? FreehandBarsAndBeats(v, timeOffset, tempo, s) : Format(format, v);
    };
    auto tick = [&](int c, float v, bool origin, bool testToolButton) {
        SelectedPen pen(dc, 1, origin ? originLineColour[0] : gridColour[0]);
        if (gridLines[0])
            Line(dc, c, plotRect.top, c, plotRect.bottom + 1);
        if (!labels)
            return;
        SetTextColor(dc, origin ? originLabelColour[0] : labelColour[0]);
        const std::string text = label(v);
        const SIZE size = TextSize(dc, text);
        const int left = c - size.cx / 2;
        const RECT& bottom = bands[kBottom].rect;
        // The overlap test uses the label's first 10 pixels, whatever its full width.
        const RECT box{left, bottom.bottom - size.cy, left + 10, bottom.bottom};
        RECT overlap{};
        // A label that would start left of the band is dropped, though its grid line has already
        // been drawn.
        if (left < bottom.left || (testToolButton && IntersectRect(&overlap, &box, &toolButtonRect)))
            return;
        if (bands[kBottom].size > 0)
            Text(dc, left, bottom.bottom - size.cy - 1, text);
        if (bands[kTop].size > 0)
            Text(dc, left, bands[kTop].rect.top + 1, text);
    };
    // Starts from zero even when the view begins later, so that ticks stay on multiples of the
    // step while the view scrolls.
    for (float v = 0.0f; v <= viewMax[0];) {
        if (v >= viewMin[0]) {
            const int c = XValueColumn(v, xScale == 1);
            if (c > plotRect.right)
                break;
            tick(c, v, v == 0.0f, true);
        }
        // On the logarithmic scale the ticks are zero, the step, and then its doublings: a
        // gridStep of 50 gives 0, 50, 100, 200, 400.
        if (xScale != 1) {
            v += s;
        } else if (v == 0.0f) {
            // Octaves from the zoomed step on; the negative ticks keep that step too.
            s = gridStep[0];
            v = s;
        } else {
            v *= 2.0f;
        }
        // Without this a step of zero on the logarithmic scale would double to zero without end.
        if (!(v > 0.0f))
            break;
    }
    if (!(s > 0.0f))
        return;
    for (float v = -s; v >= viewMin[0]; v -= s) { // negative values map linearly
        if (v > viewMax[0])
            continue;
        const int c = XValueColumn(v, false);
        if (c < plotRect.left)
            break;
        tick(c, v, false, false);
    }
}

void YJ_Freehand::DrawYAxis(HDC dc)
{
    const float range = viewMax[1] - viewMin[1];
    const float rowsPerUnit = static_cast<float>(Height(plotRect)) / range;
    const bool noteAxis = valueKind == 0 || valueKind == 2 || valueKind == 4;
    float s = gridStep[1] / zoomFactor[1];
    if (noteAxis) {
        const float g = s;
        const bool fractional = fractionalNoteSteps[1];
        // Note steps are whole semitones, even ones from 1.8 up: 3 becomes 2 x ceil(1.5) = 4, and
        // 1.2 becomes 1. With fractional steps allowed, 0.6 becomes 0.2 and 0.3 becomes 0.1.
        s = g >= 1.8f                  ? 2.0f * std::ceil(g / 2.0f)
            : g >= 1.0f || !fractional ? 1.0f
            : g >= 0.5f                ? 0.2f
            : g >= 0.1f                ? 0.1f
                                       : 0.01f;
        if (!fractional)
            s = std::max(s, 1.0f);
    } else if (automaticStep[1]) {
        s = FreehandAutomaticStep(range, minTicks[1], maxTicks[1]);
        gridStep[1] = s * zoomFactor[1];
    }
    if (!(s > 0.0f) || !std::isfinite(s))
        return;
    const bool labels = bands[kLeft].size > 0 || bands[kRight].size > 0;
    const std::string format = YLabelFormat(labelStyles[1].format, s);
    // Rows count downwards, so the value is taken off the bottom. For a plot from 0 to 200 and a
    // view of 0 to 100, the value 25 gives 200 - 50 = 150.
    auto row = [&](float v) {
        return static_cast<int>(static_cast<float>(plotRect.bottom) - (v - viewMin[1]) * rowsPerUnit);
    };
    auto draw = [&](int r, float v, bool origin) {
        const bool allowed = valueKind != 2 || PitchAllowed(scaleMask, v);
        SelectedPen pen(dc, 1, origin ? originLineColour[1] : gridColour[1]);
        if (gridLines[1] && allowed)
            Line(dc, plotRect.left, r, plotRect.right + 1, r);
        if (!labels)
            return;
        SetTextColor(dc, origin ? originLabelColour[1] : labelColour[1]);
        std::string text;
        // On this axis values are semitones from the reference pitch, so 12 is twice its
        // frequency. For valueKind 4 the text stays empty and just the lines show.
        if (valueKind == 2)
            text = allowed ? FreehandNoteName(referencePitch * std::pow(2.0f, v / 12.0f), referencePitch) : "";
        else if (valueKind != 4) {
            text = Format(format, v);
        }
        const SIZE size = TextSize(dc, text);
        const FreehandLabelStyle& style = labelStyles[0]; // placement follows the x labels
        // Alignment 0 hangs the label below its line, 1 centres it on the line, and the rest set
        // it above.
        const int top = style.verticalAlign == 0 ? r : style.verticalAlign == 1 ? r - size.cy / 2 : r - size.cy;
        for (int b : {kLeft, kRight}) {
            if (bands[b].size <= 0 || top < bands[kRight].rect.top)
                continue;
            const RECT& band = bands[b].rect;
            const int left = style.horizontalAlign == 0   ? band.left + style.offset
                             : style.horizontalAlign == 1 ? (band.left + band.right) / 2 - size.cx / 2 - 1
                             : style.horizontalAlign == 2 ? band.right - style.offset - size.cx
                                                          : 0;
            Text(dc, left, top, text);
        }
    };
    // On the note axis a tick outside the scale moves to the nearer allowed
    // semitone within [low, high]; one as near to both, or with none allowed
    // there, is left out.
    auto snap = [&](float v, float low, float high, float& out) {
        if (valueKind != 2 || PitchAllowed(scaleMask, v)) {
            out = v;
            return true;
        }
        const float n = std::floor(v + 0.5f);
        float up = n, down = n;
        // Twelve steps visit every pitch of the octave, so an empty scaleMask cannot keep the
        // search going.
        for (int step = 0; step < 12 && up < high && !PitchAllowed(scaleMask, up); ++step)
            up += 1.0f;
        for (int step = 0; step < 12 && down > low && !PitchAllowed(scaleMask, down); ++step)
            down -= 1.0f;
        // If just the values 3 and 8 are allowed nearby, 4 moves to 3, one away against four. If 0
        // and 2 are allowed, 1 is as near to both and is dropped.
        if (up - v == v - down)
            return false;
        out = up - v < v - down ? up : down;
        // Checked again because either search may have stopped at its limit or after twelve steps
        // without finding an allowed pitch.
        return PitchAllowed(scaleMask, out);
    };
    const bool originColours = valueKind != 2 && valueKind != 4;
    // The last tick drawn is the lower limit for the next snap, so a moved tick cannot fall behind
    // the one before it.
    float lastDrawn = viewMin[1];
    for (float v = 0.0f; v <= viewMax[1]; v += s) {
        if (v < viewMin[1])
            continue;
        float at = v;
        if (!snap(v, lastDrawn, viewMax[1], at))
            continue;
        const int r = row(at);
        if (r < plotRect.top)
            break;
        draw(r, at, v == 0.0f && originColours);
        lastDrawn = at;
    }
    // The downward pass mirrors the upward one: here the last tick drawn limits the search above.
    // It starts at -s because the first pass has dealt with zero.
    lastDrawn = viewMax[1];
    for (float v = -s; v >= viewMin[1]; v -= s) {
        if (v > viewMax[1])
            continue;
        float at = v;
        if (!snap(v, viewMin[1], lastDrawn, at))
            continue;
        const int r = row(at);
        if (r > plotRect.bottom)
            break;
        draw(r, at, false);
        lastDrawn = at;
    }
    if (bands[kLeft].size > 0) {
        // The plot's left edge doubles as the x axis origin line when the view starts exactly at
        // 0, and takes that colour; the right edge does the same for a view that ends at 0.
        SelectedPen pen(dc, 1, viewMin[0] != 0.0f ? gridColour[0] : originLineColour[0]);
        Line(dc, plotRect.left, plotRect.top, plotRect.left, plotRect.bottom);
    }
    if (bands[kRight].size > 0) {
        SelectedPen pen(dc, 1, viewMax[0] != 0.0f ? gridColour[0] : originLineColour[0]);
        Line(dc, plotRect.right, plotRect.top, plotRect.right, plotRect.bottom);
    }
}
