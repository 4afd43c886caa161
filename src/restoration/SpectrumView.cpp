/*
 * Maps denoiser spectra to pixels and draws them with GDI pens. The rectangle and colours are kept
 * in the engine's view layout and the computed scale factors in its filter view, so the mapping
 * reaches the drawing code through the engine. The order matters: the rectangle is set first, then
 * CalcSpectrumViewMapping runs, and only then do SpectrumLevelToY and DrawSpectrumCurve have valid
 * factors to work with. PaintSpectrumView does the mapping and the drawing in one call and makes
 * and deletes its pens within it.
 */
#include "restoration/SpectrumView.h"

#include "restoration/DspParameterSet.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The pens of the set with the layout colour each is made from, in the
// set's order.
template <typename Visit>
void ForEachPen(DisplayPenSet& p, const SpectrumViewLayout& l, Visit visit)
{
    visit(p.m_hBackPen, l.m_crBack);
    visit(p.m_hAuxPen, l.m_crAux);
    visit(p.m_hScalePen, l.m_crScale);
    visit(p.m_hGreyPen, kDialogGrey);
    visit(p.m_hOut1Pen, l.m_crOut1);
    visit(p.m_hFilter1Pen, l.m_crFilter1);
    visit(p.m_hIn1Pen, l.m_crIn1);
    visit(p.m_hFilter2Pen, l.m_crFilter2);
    visit(p.m_hFilter3Pen, l.m_crFilter3);
    visit(p.m_hOut2Pen, l.m_crOut2);
    visit(p.m_hOut3Pen, l.m_crOut3);
    visit(p.m_hIn2Pen, l.m_crIn2);
    visit(p.m_hIn3Pen, l.m_crIn3);
}

int32_t Width(const SpectrumViewLayout& l) { return l.m_nRight - l.m_nLeft; }

// The curves of one curve set with their pens. Only set 1 has curves in
// this engine: nothing fills those of sets 2 and 3.
struct CurvePair {
    float* input = nullptr;
    HPEN inputPen = nullptr;
    float* output = nullptr;
    HPEN outputPen = nullptr;
};

CurvePair CurvesOfSet(const CFFTMBFX& e, const DisplayPenSet& pens)
{
    // Other filter types get four null members, which PaintSpectrumView takes as no curve to draw.
    // Curves and pens are borrowed, so the receiver frees neither.
    if (e.m_pAnaParams->m_nFilterType != 1)
        return {};
    return {e.m_pParamSet->GetDenoiserBuffer("Analysebuffer"), pens.m_hIn1Pen, e.m_pSpectrum->workingCurve.data,
            pens.m_hOut1Pen};
}

// Which curves the view layers show beside the curve in focus.
bool InputShown(int layers, int focus)
{
    // With 2 layers, focus 1 shows the input alone, focus 2 the output alone and focus 3 both;
    // with 3 layers, focus 2 shows both as well. A focus outside 1 to 3 shows neither curve.
    switch (layers) {
    case 1: return focus == 1;
    case 2: return focus == 1 || focus == 3;
    case 3: return focus >= 1 && focus <= 3;
    default: return false;
    }
}

bool OutputShown(int layers, int focus)
{
    if (layers == 1)
        return focus == 3;
    return (layers == 2 || layers == 3) && (focus == 2 || focus == 3);
}

void LegendStroke(HDC dc, const SpectrumViewLayout& l, int below)
{
    // The stroke is 68 pixels long, from 18 left of the view's left edge to 50 right of it. It
    // lies below the bottom edge, where curves cannot reach because their levels are clamped.
    MoveToEx(dc, l.m_nLeft - 18, l.m_nBottom + below, nullptr);
    LineTo(dc, l.m_nLeft + 50, l.m_nBottom + below);
}

// Pen moves and lines drawn as polylines: a move to the point where the
// strokes so far end continues them, so a curve is one call, not one per bin.
class StrokeChain {
public:
    explicit StrokeChain(HDC dc) : m_dc(dc) {}
    ~StrokeChain() { Flush(); }
    // A copy would draw the collected points a second time when it is destroyed.
    StrokeChain(const StrokeChain&) = delete;
    StrokeChain& operator=(const StrokeChain&) = delete;

    void MoveTo(int x, int y)
    {
        if (!m_points.empty() && m_points.back().x == x && m_points.back().y == y)
            return;
        // A jump ends the current chain, so what was collected is drawn before the new start point
        // goes in.
        Flush();
        m_points.push_back(POINT{x, y});
    }
    void LineTo(int x, int y)
    {
        if (m_points.empty())
            ::LineTo(m_dc, x, y); // from wherever the device context's pen stands
        else
            m_points.push_back(POINT{x, y});
    }

private:
    // Draws what was collected and leaves the pen at its end, as the
    // single lines would have.
    void Flush()
    {
        // A single point is a move without a stroke and draws nothing. Polyline neither uses nor
        // updates the current position, hence the MoveToEx that follows.
        if (m_points.size() > 1)
            Polyline(m_dc, m_points.data(), int(m_points.size()));
        if (!m_points.empty())
            MoveToEx(m_dc, m_points.back().x, m_points.back().y, nullptr);
        m_points.clear();
    }

    HDC m_dc;
    std::vector<POINT> m_points;
};

} // namespace

void InitDisplayLayout(CFFTMBFX& e)
{
    SpectrumViewLayout& l = *e.m_pViewLayout;
    l.m_nLeft = 0;
    l.m_nTop = 10;
    l.m_nRight = 0;
    l.m_nBottom = 10;
    l.m_crBack = RGB(0, 0, 0);
    l.m_crScale = RGB(0, 128, 0);
    l.m_crFilter1 = RGB(255, 0, 0);
    l.m_crIn1 = RGB(255, 255, 0);
    // PALETTERGB picks the nearest palette entry on a palette device; on other devices it gives
    // the same colour as RGB.
    l.m_crOut1 = PALETTERGB(0, 255, 255);
    l.m_crFilter2 = PALETTERGB(255, 0, 0);
    l.m_crOut2 = PALETTERGB(0, 255, 255);
    l.m_crIn2 = PALETTERGB(255, 255, 0);
    l.m_crOut3 = PALETTERGB(0, 255, 255);
    l.m_crFilter3 = PALETTERGB(255, 0, 0);
    l.m_crIn3 = PALETTERGB(255, 255, 0);
}

void CreateDisplayPens(DisplayPenSet* pens, const CFFTMBFX& e)
{
    if (!pens)
        return;
    const SpectrumViewLayout& l = *e.m_pViewLayout;
    // Filling only null handles lets a second call complete a set without leaking what it already
    // holds. In turn, a changed layout colour reaches an existing pen only after
    // DeleteDisplayPens.
    ForEachPen(*pens, l, [](HPEN& pen, COLORREF colour) {
        if (!pen)
            pen = CreatePen(PS_SOLID, 1, colour);
    });
    if (!pens->m_hBackBrush)
        pens->m_hBackBrush = CreateSolidBrush(l.m_crBack);
    if (!pens->m_hGreyBrush)
        pens->m_hGreyBrush = CreateSolidBrush(kDialogGrey);
}

void DeleteDisplayPens(DisplayPenSet* pens)
{
    if (!pens)
        return;
    const SpectrumViewLayout unused{};
    ForEachPen(*pens, unused, [](HPEN& pen, COLORREF) {
        // The pen must not be selected into a device context here, because GDI does not delete one
        // that is in use.
        DeleteObject(pen);
        pen = nullptr;
    });
    DeleteObject(pens->m_hBackBrush);
    DeleteObject(pens->m_hGreyBrush);
    pens->m_hBackBrush = pens->m_hGreyBrush = nullptr;
}

void SetSpectrumViewRect(CFFTMBFX& e, const RECT& r)
{
    SpectrumViewLayout& l = *e.m_pViewLayout;
    // The edges are narrowed to 16 bits, so coordinates have to lie within -32768 to 32767.
    l.m_nLeft = int16_t(r.left);
    l.m_nTop = int16_t(r.top);
    l.m_nRight = int16_t(r.right);
    l.m_nBottom = int16_t(r.bottom);
}

void CalcSpectrumViewMapping(CFFTMBFX& e)
{
    FFTParams& p = *e.m_pAnaParams;
    SpectrumViewMap& m = *e.m_pFilterView;
    const SpectrumViewLayout& l = *e.m_pViewLayout;
    if (p.m_nZoomX == 0)
        p.m_nZoomX = 2;
    // Neither axis kind below divides by an empty span or takes the log of bin 0.
    if (m.m_fBinSpan == 0)
        m.m_fBinSpan = 1;
    for (float* edge : {&m.m_fFromBin, &m.m_fToBin})
        if (*edge == 0)
            *edge = 1.0001f;
    const float w = float(Width(l));
    const int32_t half = p.m_nFFTLen / 2;
    if (p.m_nFreqLinLog == 1) {
        m.m_fZoomPercent = 0;
        m.m_fScrollPercent = 0.1f;
        // The span is half the FFT length, so the whole spectrum fits and no bins are hidden. With
        // N = 4096 and a width of 512, the span is 2048, a bin takes 0.25 pixels, and the range
        // runs from 0 to 2048.
        m.m_fBinSpan = float(p.m_nFFTLen) * 0.005f * 100.0f;
        if (m.m_fBinSpan == 0)
            m.m_fBinSpan = 1;
        m.m_fPixelsPerBin = w / m.m_fBinSpan;
        m.m_fHiddenBins = float(half) - m.m_fBinSpan;
        m.m_fFirstBin = m.m_fFromBin = m.m_fHiddenBins * 0.1f * 0.01f;
        m.m_fToBin = m.m_fFromBin + m.m_fBinSpan;
    } else if (p.m_nFreqLinLog == 2) {
        // Bin 1 lies at the left edge and bin N/2 at the right, with equal width for each octave.
        // N = 4096 gives 11 octaves, so in a view 550 wide bin 32, five octaves up, lies about 250
        // pixels in. As ln(1) is 0, m_fLogFrom is 0 and the stretch comes out as 1.
        const float lnHalf = std::log(float(half));
        m.m_fTotalOctaves = std::log2(float(half));
        m.m_fScrollPercent = 0;
        m.m_fFirstBin = m.m_fFromBin = 1;
        m.m_fToBin = float(half);
        m.m_fBinSpan = float(half) - 1;
        m.m_fLogFrom = w * std::log(m.m_fFromBin) / lnHalf;
        m.m_fLogTo = w * std::log(m.m_fToBin) / lnHalf;
        m.m_fLogOrigin = 0;
        m.m_fLogWidth = w;
        m.m_fLogStretch = (m.m_fLogWidth - m.m_fLogOrigin) / (m.m_fLogTo - m.m_fLogFrom);
    }
    const float height = float(l.m_nBottom - l.m_nTop);
    const float spectrumMin = e.m_pParamSet->GetDenoiserParam("SpektrMin");
    const float spectrumMax = e.m_pParamSet->GetDenoiserParam("SpektrMax");
    if (p.m_nDbLinLog == 1) {
        m.m_fLevelZoom = 501;
        // A level of SpektrMin + 2 falls on the bottom edge, and one that is 20 times SpektrMax
        // higher reaches 500/501 of the height.
        m.m_fLevelOffset = spectrumMin + 2;
        m.m_fLevelScale = height * 500 / (spectrumMax * 20);
    } else if (p.m_nDbLinLog == 2) {
        m.m_fLevelZoom = 800;
        const float a = std::log10(spectrumMin + 2);
        const float top = std::log10((spectrumMax + 1) * 20);
        // SpektrMin 8 and SpektrMax 49 give a = 1 and top = 3. At height 200 the offset is 100,
        // the scale 3950 and the shift -1.25. Level 10 then lands on the bottom edge and level
        // 1000 at 197.5 pixels above it.
        m.m_fLevelOffset = height / (top / a - 1);
        m.m_fLevelScale = m.m_fLevelOffset * 790 / (20 * a);
        m.m_fLevelShift = 20 * a * m.m_fLevelScale / m.m_fLevelZoom - m.m_fLevelOffset;
    }
}

float SpectrumLevelToY(const CFFTMBFX& e, float v)
{
    const SpectrumViewMap& m = *e.m_pFilterView;
    const SpectrumViewLayout& l = *e.m_pViewLayout;
    float y = v;
    switch (e.m_pAnaParams->m_nDbLinLog) {
    case 1: y = l.m_nBottom - (v - m.m_fLevelOffset) * m.m_fLevelScale / m.m_fLevelZoom; break;
    case 2: {
        // The logarithm needs a positive value; 1 stands in for the rest and gives 0 dB.
        const float level = v > 0 ? v : 1.0f;
        y = l.m_nBottom -
            (m.m_fLevelScale * 20 * std::log10(level) / m.m_fLevelZoom - m.m_fLevelOffset - m.m_fLevelShift);
        break;
    }
    default: break;
    }
    // std::clamp requires the top edge not to exceed the bottom edge.
    return std::clamp(y, float(l.m_nTop), float(l.m_nBottom));
}

void DrawSpectrumCurve(CFFTMBFX& e, HDC dc, float* curve, int left, int right)
{
    SpectrumViewMap& m = *e.m_pFilterView;
    const SpectrumViewLayout& l = *e.m_pViewLayout;
    const FFTParams& p = *e.m_pAnaParams;
    // The linear mapping starts at bin 0, whose logarithm does not exist and which has no bin
    // before it.
    if (m.m_fFromBin == 0)
        m.m_fFromBin = 1;
    const float from = m.m_fFromBin, to = m.m_fToBin;
    const float w = float(Width(l));
    const bool lineMode = p.m_nDrawmode == 1;
    const float lnHalf = std::log(float(p.m_nFFTLen / 2));
    StrokeChain pen(dc);
    float previous = 0, previousY = 0;
    // On a linear axis with N = 4096, i runs from 1 to 2047 and j from 0 to 2046, so the highest
    // value read is curve[2047].
    for (int32_t i = int32_t(from), j = 0; i < int32_t(to) && float(j) <= to - from; ++i, ++j) {
        const int32_t k = std::max(i - 1, 0);
        for (int32_t n : {k, k + 1})
            if (curve[n] == 0)
                curve[n] = 1;
        // The first value of a bin is the second of the bin before.
        const float y1 = j == 0 ? SpectrumLevelToY(e, curve[k]) : previousY;
        const float y2 = SpectrumLevelToY(e, curve[k + 1]);
        previousY = y2;
        const float previousX = l.m_nLeft + previous;
        // The start point may lie up to 25 pixels left or 5 right of the strip, so that a segment
        // entering the strip is drawn from its true beginning. Usually it equals the last end
        // point and the chain simply goes on.
        if (lineMode && previousX > float(left - 25) && previousX < float(right + 5))
            pen.MoveTo(int(previousX), int(y1));
        float offset = p.m_nFreqLinLog == 2 ? m.m_fLogStretch * (w * std::log(float(i)) / lnHalf) -
                                                  (m.m_fLogStretch * m.m_fLogFrom - m.m_fLogOrigin)
                                            : w * float(j) / (to - from);
        offset = std::max(offset, 0.0f);
        if (lineMode)
            offset = std::min(offset, w);
        const float x = l.m_nLeft + offset;
        if (x >= float(left) && x <= float(right)) {
            // Draw mode 2 makes separate bars, so each stroke starts anew at the bottom edge.
            if (p.m_nDrawmode == 2)
                pen.MoveTo(int(x), l.m_nBottom);
            pen.LineTo(int(x), int(y2));
        }
        previous = offset;
    }
}

void PaintSpectrumView(CFFTMBFX& e, HDC dc, int left, int right, int passCount)
{
    DisplayPenSet pens;
    CreateDisplayPens(&pens, e);
    const HGDIOBJ oldBrush = SelectObject(dc, pens.m_hGreyBrush);
    const HGDIOBJ oldPen = SelectObject(dc, pens.m_hGreyPen);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SpectrumViewLayout& l = *e.m_pViewLayout;
    l.m_nPassOffset = passCount < 2 ? 0 : 100;
    SelectObject(dc, pens.m_hScalePen);
    // Computed on each paint, because the rectangle or the axis kinds may have changed since the
    // last one.
    CalcSpectrumViewMapping(e);
    const int layers = e.m_pAnaParams->m_nViewLayers, focus = e.m_pAnaParams->m_nViewCurve;
    const bool firstSet = e.m_pAnaParams->m_nFilterType == 1;
    for (int pass = 0; pass < passCount; ++pass) {
        const CurvePair curves = CurvesOfSet(e, pens);
        const bool reducing = e.m_pParamSet->GetDenoiserParam("ampfaktor") < 1.0f;
        if (InputShown(layers, focus) && curves.input) {
            SelectObject(dc, curves.inputPen);
            DrawSpectrumCurve(e, dc, curves.input, left, right);
            // While reducing, the input's legend stroke lies at 48 and the output's at 62.
            // Otherwise no output is drawn and the input takes the place at 62.
            if (firstSet)
                LegendStroke(dc, l, reducing ? 48 : 62);
        }
        if (reducing && OutputShown(layers, focus) && curves.output) {
            SelectObject(dc, curves.outputPen);
            if (firstSet)
                LegendStroke(dc, l, 62);
            DrawSpectrumCurve(e, dc, curves.output, left, right);
        }
    }
    // The old objects go back first, as the pens and brushes of the set cannot be deleted while
    // selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteDisplayPens(&pens);
}
