// The denoiser spectrum view: the pens it paints with, the mapping of FFT
// bins and levels onto the pixels of its rectangle (linear or logarithmic
// frequency axis, linear or dB level axis), and the painter that draws the
// analysed input spectrum and, while the denoiser reduces, the output
// spectrum of an engine. The settings come from the engine's second FFT
// parameter block; the view has no zoom and no scroll.
#pragma once

#include "restoration/FFTEngine.h"

#include "platform/gdi/GdiTypes.h"

// The dialog background of the program, for the grey pen and brush.
constexpr COLORREF kDialogGrey = RGB(192, 192, 192);

// Handles the painter draws with, null until made.
struct DisplayPenSet {
    HPEN m_hBackPen = nullptr, m_hAuxPen = nullptr, m_hScalePen = nullptr, m_hGreyPen = nullptr;
    HPEN m_hOut1Pen = nullptr, m_hFilter1Pen = nullptr, m_hIn1Pen = nullptr;
    HPEN m_hFilter2Pen = nullptr, m_hFilter3Pen = nullptr, m_hOut2Pen = nullptr, m_hOut3Pen = nullptr;
    HPEN m_hIn2Pen = nullptr, m_hIn3Pen = nullptr;
    HBRUSH m_hBackBrush = nullptr, m_hGreyBrush = nullptr;
};

// The default colours and a placeholder rectangle; the view's owner sets
// the real rectangle before it draws.
void InitDisplayLayout(CFFTMBFX& engine);
// Makes each handle of the set that is still null from the engine's
// layout colours: solid pens 1 pixel wide. Nothing for a null set.
void CreateDisplayPens(DisplayPenSet* pens, const CFFTMBFX& engine);
// Deletes and clears every handle of the set. Nothing for a null set.
void DeleteDisplayPens(DisplayPenSet* pens);

void SetSpectrumViewRect(CFFTMBFX& engine, const RECT& rect);
// Computes the engine's map from its second FFT parameter block.
void CalcSpectrumViewMapping(CFFTMBFX& engine);
// The y of a level, clamped into the rectangle.
float SpectrumLevelToY(const CFFTMBFX& engine, float level);
// Draws one curve (N/2 + 1 values, zeros become 1 in place) with the
// selected pen; only x within [left, right] gets new segments.
void DrawSpectrumCurve(CFFTMBFX& engine, HDC dc, float* curve, int left, int right);
// Draws the view after SetSpectrumViewRect; left and right bound the x
// range that receives new curve segments.
void PaintSpectrumView(CFFTMBFX& engine, HDC dc, int left, int right, int passCount);
