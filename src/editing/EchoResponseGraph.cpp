/*
 * Draws the response picture into a device context handed in by the caller: first the grid, then
 * the direct sound, then the pattern the mode asks for. DrawEchoResponse is the way in and turns
 * milliseconds and percent into pixels. It selects the stock DC pen once, so the helpers choose
 * their line colour with SetDCPenColor and work only while that pen is selected.
 */
#include "editing/EchoResponseGraph.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr COLORREF kBright = RGB(0, 255, 0);
constexpr COLORREF kDark = RGB(0, 128, 0);
constexpr int kPixelsPerSecond = 40;
constexpr int kFullHeight = 50; // 100 %

// LineTo leaves out its end point, so the pixel at (x1, y1) stays undrawn; the grid adds 1 to its
// ends for that reason.
void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// A tap of `height` pixels standing on the base.
void Tap(HDC dc, int x, int height)
{
    // Reflections and late taps may fall outside the box and are dropped here, so callers need not
    // clip.
    if (height > 0 && x >= kEchoGraphLeft && x < kEchoGraphRight)
        Line(dc, x, kEchoGraphBottom - height, x, kEchoGraphBottom);
}

void DrawGrid(HDC dc)
{
    const RECT box{kEchoGraphLeft, kEchoGraphTop, kEchoGraphRight, kEchoGraphBottom};
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &box, black);
    DeleteObject(black);
    SetDCPenColor(dc, kDark);
    for (int y : {kEchoGraphTop, kEchoGraphTop + 50, kEchoGraphBottom})
        Line(dc, kEchoGraphLeft, y, kEchoGraphRight + 1, y);
    HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    for (int second = 1; second <= 10; ++second) {
        const int x = kEchoGraphLeft + second * kPixelsPerSecond;
        Line(dc, x, kEchoGraphTop, x, kEchoGraphBottom + 1);
        char number[8];
        std::snprintf(number, sizeof number, "%2d", second);
        TextOut(dc, x - 6, kEchoGraphTop - 14, number, int(std::strlen(number)));
    }
    TextOut(dc, 10, 235, "Delay [s]", 9);
    TextOut(dc, 10, 295, "0 dB", 4);
    SelectObject(dc, font);
}

// Feedback taps, each the level's share of the one before; multi-tap
// adds five early reflections before each.
void DrawFeedbackTaps(HDC dc, int32_t mode, int32_t delay, int32_t level, int spacing, int height)
{
    static constexpr double kEarly[5] = {0.9, 0.6, 0.4, 0.8, 0.2};
    // A fifth of the tap spacing: 500 ms gives 4 pixels against a spacing of 20, so the five
    // reflections fill the gap back to the tap before.
    const int early = delay * kPixelsPerSecond / 5000;
    // The extra pixel keeps the loop moving when a delay under 25 ms makes the spacing 0.
    for (int x = kEchoGraphLeft + spacing; height > 0 && x < kEchoGraphRight; x += spacing + 1) {
        if (mode == 2)
            for (int k = 0; k < 5; ++k)
                Tap(dc, x - (k + 1) * early, int(kEarly[k] * height));
        Tap(dc, x, height);
        // Whole-number division lets the taps die out: at 50 % the heights run 25, 12, 6, 3, 1, 0.
        height = std::min(level * height / 100, 100);
    }
}

// The blended colour of `colour` at `alpha` over what the pixel holds.
COLORREF Blend(COLORREF under, COLORREF colour, int alpha)
{
    auto mix = [alpha](int a, int b) { return a + (b - a) * alpha / 255; };
    return RGB(mix(GetRValue(under), GetRValue(colour)), mix(GetGValue(under), GetGValue(colour)),
               mix(GetBValue(under), GetBValue(colour)));
}

// The reverb's decay down to silence, bright, then again in a green of
// the level's strength laid over it with the level's opacity.
void DrawDecay(HDC dc, int32_t delay, int32_t level)
{
    // The curve meets the base after 1 / g pixels, which is the delay on the time axis: 1000 ms
    // gives g = 0.025, so 40 pixels or one second.
    const double g = 10000.0 / delay * 0.0025;
    const int alpha = level * 255 / 100;
    const COLORREF scaled = RGB(0, std::min(255, 255 * level / 100), 0);
    for (int x = kEchoGraphLeft + 1; x < kEchoGraphRight; ++x) {
        const int m = int((2.0 / ((x - kEchoGraphLeft) * g + 1.0) - 1.0) * kFullHeight);
        if (m <= 0)
            break;
        SetDCPenColor(dc, kBright);
        Tap(dc, x, m);
        for (int y = kEchoGraphBottom - m; y < kEchoGraphBottom; ++y)
            SetPixel(dc, x, y, Blend(GetPixel(dc, x, y), y == kEchoGraphBottom - m ? kDark : scaled, alpha));
    }
}

} // namespace

void DrawEchoResponse(HDC dc, int32_t mode, int32_t delay, int32_t level)
{
    // DrawDecay divides by the delay, so 0 must not reach it.
    delay = std::max(delay, 1);
    HGDIOBJ pen = SelectObject(dc, GetStockObject(DC_PEN));
    DrawGrid(dc);
    SetDCPenColor(dc, kBright);
    // The direct sound, two pixels wide at 100 %; mode 3 shows only the delayed tap.
    if (mode != 3)
        for (int x : {kEchoGraphLeft, kEchoGraphLeft + 1})
            Line(dc, x, kEchoGraphBottom - kFullHeight, x, kEchoGraphBottom);
    const int spacing = delay * kPixelsPerSecond / 1000;
    const int height = level * kFullHeight / 100;
    if (mode == 0 || mode == 3)
        Tap(dc, kEchoGraphLeft + spacing, height);
    else if ((mode == 1 || mode == 2) && kEchoGraphLeft + spacing < 400)
        DrawFeedbackTaps(dc, mode, delay, level, spacing, height);
    else if (mode == 4 && level > 0)
        DrawDecay(dc, delay, level);
    SelectObject(dc, pen);
}
