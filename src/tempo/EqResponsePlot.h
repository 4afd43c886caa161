// The equaliser's response plot: the summed band response in decibels over
// a logarithmic frequency axis, with its frequency and level grid, drawn
// into a window.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/user/UserTypes.h"

#include <cstdint>

struct EqBandSet;

// What the plot draws into; the equaliser's window fills the axis fields,
// the plot the rest.
struct EqPlotView {
    HWND window;
    HDC dc;     // drawn into when set; otherwise the window's DC is taken
    HFONT font; // the default GUI font when none
    bool curveOff;
    int16_t left, top, width, height, bottomMargin;
    float fmin, fmax;
    float frequencyScale;  // e: bins per Hz of the curve
    float pixelsPerDecade; // s
    float levelA, levelB;  // the level grid spans la .. lb
    COLORREF firstColour, textColour, curveColour;
    int32_t sampleRate;
};

// Draws n values (dB) scaled so that +-range meet the edges; range 0 takes
// the largest magnitude.
void PlotEqResponse(const EqBandSet& set, const float* values, int32_t n, float range, int32_t sampleRate,
                    EqPlotView* view);
void DrawFrequencyGridLine(HDC dc, float frequency, const char* label, const EqPlotView& view);
void DrawLevelGridLine(HDC dc, float decibels, const char* label, const EqPlotView& view);
