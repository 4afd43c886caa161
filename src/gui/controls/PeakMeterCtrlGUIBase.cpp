/*
 * Holds the drawing state of a level meter and paints its bars into a render context. Setters fill
 * one shared record with bar layout, colours and the two skin pictures, while flags, size, range
 * and peaks are read from the meter control at each call. LevelToPixel turns a level into a
 * length, SetBarPosition stores it and clears the "current" bit, and DrawMeter then repaints the
 * bars and sets the bit again. Invalidate must follow a change of the control's size or
 * orientation, because the level scale uses the length stored there.
 */
#include "gui/controls/PeakMeterCtrlGUIBase.h"

#include "gui/controls/RectSize.h"
#include "gui/controls/UsablePicture.h"
#include "gui/controls/PeakMeterCtrl.h"
#include "gui/core/DCLayer.h"
#include "gui/core/GuiLibrary.h"

#include <algorithm>
#include <cmath>

// The renderer's state, kept apart from the control. Lengths and positions are pixels along the
// bars; offsets and thicknesses are pixels across them.
struct PeakMeterDrawing {
    DWORD flags = 0; // bit 0: the drawing in the render context is current
    BYTE alpha = 140;
    // Entry 0 is the fallback colour with threshold 0 and must stay in place; threshold colours
    // follow it.
    std::vector<tagsZQPMMaxColor> maxColors{{RGB(255, 0, 0), 0}};
    RGBAColor<short> separation{255, 255, 255, 0};
    short peakThickness = 5;
    // Margins between the edge of the peak mark and its coloured inside.
    RECT peakInsets{1, 1, 1, 1};
    // Starts at 1, not 0, so that the first rescaling in Invalidate has a valid divisor.
    int length = 1;
    int startOffset = 0;
    int gap = 0;
    int headBuffer = 0;
    int highPosition = 0;
    int lowPosition = 0;
    // The source rectangles SetBitmap accepted last; each is the starting value for the next call
    // with the same index.
    RECT unlitSource{};
    RECT litSource{};
    tagsZQPMBARDrawing bars[ZQP_MAX_BARS];
    SmartPointer<CZQ_DIB> unlit;
    SmartPointer<CZQ_DIB> lit;
    SmartPointer<tagsZQGUIGenericOptions> options;
};

namespace {

// Gives null for a null control and for one that is not a meter, so callers test the result before
// using it.
CZQ_PeakMeterCtrl* MeterOf(CZQ_ControlBase* control) { return dynamic_cast<CZQ_PeakMeterCtrl*>(control); }

// Rectangles that do not overlap give the all-zero rectangle instead of an inverted one: spans 0
// to 10 and 12 to 20 would otherwise give left 12 and right 10.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return IsEmptyRect(r) ? RECT{} : r;
}

// A rectangle given along and across the bars of a meter.
RECT Oriented(bool horizontal, int alongFrom, int alongTo, int acrossFrom, int acrossTo)
{
    // For a vertical meter, along 10 to 30 and across 4 to 9 gives left 4, top 10, right 9, bottom
    // 30.
    return horizontal ? RECT{alongFrom, acrossFrom, alongTo, acrossTo} : RECT{acrossFrom, alongFrom, acrossTo, alongTo};
}

// FillRect leaves out the right and bottom edges, which matches the half-open spans used here:
// neighbouring parts share an edge value without overlapping.
void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Copies a rectangle of `picture` to the same place; `fromBottom` is the
// source row counted from the picture's bottom edge.
void CopyPart(HDC dc, const CZQ_DIB& picture, const RECT& r, int fromBottom)
{
    picture.DrawRect(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, r.left, fromBottom);
}

using MeterGUI = CZQ_PeakMeterCtrlGUIBase;

} // namespace

// The properties receive the address of m_meterOwner, not its value, so the pointer can be filled
// in at the end of the body. They must not be used before that.
CZQ_PeakMeterCtrlGUIBase::CZQ_PeakMeterCtrlGUIBase()
    : m_data(new PeakMeterDrawing),
      SeparationColor(&m_meterOwner, &MeterGUI::GetSeparationColor, &MeterGUI::SetSeparationColor),
      UnlitPicture(&m_meterOwner, &MeterGUI::GetUnlitPicture, &MeterGUI::SetUnlitPicture),
      LitPicture(&m_meterOwner, &MeterGUI::GetLitPicture, &MeterGUI::SetLitPicture),
      GenericOptions(&m_meterOwner, &MeterGUI::GetGenericOptions, &MeterGUI::SetGenericOptions),
      Length(&m_meterOwner, &MeterGUI::GetLength, &MeterGUI::SetLength),
      HeadBuffer(&m_meterOwner, &MeterGUI::GetHeadBuffer, &MeterGUI::SetHeadBuffer),
      HighPosition(&m_meterOwner, &MeterGUI::GetHighPosition, &MeterGUI::SetHighPosition),
      LowPosition(&m_meterOwner, &MeterGUI::GetLowPosition, &MeterGUI::SetLowPosition),
      PeakInsets(&m_meterOwner, &MeterGUI::GetPeakInsets, &MeterGUI::SetPeakInsets),
      BarDrawing(&m_meterOwner, &MeterGUI::GetBarDrawing)
{
    // The renderer's options with no borders.
    m_data->options = NewRendererOptions(0);
    m_data->options->borders = {};
    // Only the first bar gets its white colour here; the others get theirs when SetBarGeometry
    // lays them out.
    m_data->bars[0].colour = {255, 255, 255, 0};
    m_meterOwner = this;
}

// The accessors below test m_data and fall back to neutral values when there is none.
CZQ_PeakMeterCtrlGUIBase::~CZQ_PeakMeterCtrlGUIBase() { m_data.Release(); }

// ---- accessors ----

bool CZQ_PeakMeterCtrlGUIBase::IsUpToDate() const { return m_data && (m_data->flags & 1); }
// Clears only bit 0. Until this happens DrawMeter returns without drawing.
void CZQ_PeakMeterCtrlGUIBase::MarkOutOfDate()
{
    if (m_data)
        m_data->flags &= ~1u;
}
void CZQ_PeakMeterCtrlGUIBase::MarkUpToDate()
{
    if (m_data)
        m_data->flags |= 1u;
}
unsigned char CZQ_PeakMeterCtrlGUIBase::GetAlpha() const { return m_data ? m_data->alpha : 255; }
// Stores the value without clearing the "current" bit, so it takes effect at the next drawing that
// something else calls for.
void CZQ_PeakMeterCtrlGUIBase::SetAlpha(unsigned char value)
{
    if (m_data)
        m_data->alpha = value;
}
RGBAColor<short> CZQ_PeakMeterCtrlGUIBase::GetSeparationColor() const { return m_data ? m_data->separation : Color{}; }
void CZQ_PeakMeterCtrlGUIBase::SetSeparationColor(Color colour)
{
    if (m_data)
        m_data->separation = colour;
}
SmartPointer<CZQ_DIB> CZQ_PeakMeterCtrlGUIBase::GetUnlitPicture() const { return m_data ? m_data->unlit : DibPtr{}; }
void CZQ_PeakMeterCtrlGUIBase::SetUnlitPicture(DibPtr picture)
{
    if (m_data)
        ReplacePicture(m_data->unlit, picture);
}
SmartPointer<CZQ_DIB> CZQ_PeakMeterCtrlGUIBase::GetLitPicture() const { return m_data ? m_data->lit : DibPtr{}; }
void CZQ_PeakMeterCtrlGUIBase::SetLitPicture(DibPtr picture)
{
    if (m_data)
        ReplacePicture(m_data->lit, picture);
}
SmartPointer<tagsZQGUIGenericOptions> CZQ_PeakMeterCtrlGUIBase::GetGenericOptions() const
{
    return m_data ? m_data->options : OptionsPtr{};
}
void CZQ_PeakMeterCtrlGUIBase::SetGenericOptions(OptionsPtr options)
{
    if (m_data) {
        m_data->options = options;
        MarkOutOfDate();
    }
}
int CZQ_PeakMeterCtrlGUIBase::GetLength() const { return m_data ? m_data->length : 0; }
void CZQ_PeakMeterCtrlGUIBase::SetLength(int length)
{
    if (m_data)
        m_data->length = length;
}
int CZQ_PeakMeterCtrlGUIBase::GetHeadBuffer() const { return m_data ? m_data->headBuffer : 0; }
void CZQ_PeakMeterCtrlGUIBase::SetHeadBuffer(int pixels)
{
    if (m_data)
        m_data->headBuffer = pixels;
}
int CZQ_PeakMeterCtrlGUIBase::GetHighPosition() const { return m_data ? m_data->highPosition : 0; }
void CZQ_PeakMeterCtrlGUIBase::SetHighPosition(int pixels)
{
    if (m_data)
        m_data->highPosition = pixels;
}
int CZQ_PeakMeterCtrlGUIBase::GetLowPosition() const { return m_data ? m_data->lowPosition : 0; }
void CZQ_PeakMeterCtrlGUIBase::SetLowPosition(int pixels)
{
    if (m_data)
        m_data->lowPosition = pixels;
}
CZQIntRect CZQ_PeakMeterCtrlGUIBase::GetPeakInsets() const
{
    return m_data ? OffsetFromMargins(m_data->peakInsets) : CZQIntRect{};
}
void CZQ_PeakMeterCtrlGUIBase::SetPeakInsets(CZQIntRect insets)
{
    if (m_data)
        m_data->peakInsets = MarginsOf(insets);
}
const tagsZQPMBARDrawing* CZQ_PeakMeterCtrlGUIBase::GetBarDrawing() const { return m_data ? m_data->bars : nullptr; }
short CZQ_PeakMeterCtrlGUIBase::GetPeakThickness() const { return m_data ? m_data->peakThickness : 0; }

// Frees the old picture's contents, not just this reference, so anyone else holding the same
// object loses them too. A null picture empties the slot.
void CZQ_PeakMeterCtrlGUIBase::ReplacePicture(DibPtr& slot, DibPtr picture)
{
    // Without the identity test, setting the picture already in the slot would free the very one
    // to be kept.
    if (slot && slot.Get() != picture.Get())
        slot->Free();
    slot = picture;
    MarkOutOfDate();
}

// ---- geometry ----

void CZQ_PeakMeterCtrlGUIBase::Invalidate(CZQ_ControlBase* control)
{
    CZQ_PeakMeterCtrl* meter = MeterOf(control);
    if (!m_data || !meter)
        return;
    // The old length becomes a divisor below, hence at least 1.
    const int old = std::max(1, m_data->length);
    const CZQSize<int> size = meter->GetSize();
    m_data->length = (meter->GetFlags() & ZQP_HORIZONTAL) ? size.cx : size.cy;
    // Scales the stored positions with the control, so bars keep their proportion until new levels
    // arrive: position 50 of 200 becomes 25 of 100. Multiplying before dividing matters, as 50 /
    // 200 in integers would be 0.
    for (int i = 0; i < std::min(meter->GetChannelCount(), ZQP_MAX_BARS); ++i)
        m_data->bars[i].position = m_data->length * m_data->bars[i].position / old;
}

void CZQ_PeakMeterCtrlGUIBase::SetBarGeometry(int bar, int thickness, int gap, int startOffset, CZQ_ControlBase*)
{
    if (!m_data || bar < 0 || bar >= ZQP_MAX_BARS)
        return;
    // A negative offset means "keep the stored one".
    if (startOffset >= 0)
        m_data->startOffset = startOffset;
    m_data->gap = gap;
    tagsZQPMBARDrawing& b = m_data->bars[bar];
    b.position = 0;
    // Assumes that the bars before this one share its thickness and gap: bar 2 with thickness 8,
    // gap 2 and start 3 begins at 2 * 10 + 3 = 23.
    b.offset = bar * (thickness + gap) + m_data->startOffset;
    b.thickness = thickness;
    b.colour = {255, 255, 255, b.colour.a};
}

// Sets one bar's share of the space across the meter, then recomputes the offsets of all `count`
// bars, since a new thickness moves those behind it.
void CZQ_PeakMeterCtrlGUIBase::SetBarThicknessPercent(int bar, float percent, int count, CZQ_ControlBase* control)
{
    CZQ_PeakMeterCtrl* meter = MeterOf(control);
    if (!m_data || !meter || bar < 0 || bar >= count || count > ZQP_MAX_BARS)
        return;
    const CZQSize<int> size = meter->GetSize();
    const int cross = (meter->GetFlags() & ZQP_HORIZONTAL) ? size.cy : size.cx;
    tagsZQPMBARDrawing* bars = m_data->bars;
    // Space left for the bars themselves. Bars of zero thickness take no gap, and one gap is added
    // back because n bars have n - 1 gaps between them: 40 pixels, three bars and gap 2 leave 40 -
    // 6 + 2 = 36.
    int free = cross - m_data->startOffset;
    for (int k = 0; k < count; ++k)
        if (bars[k].thickness)
            free -= m_data->gap;
    free += m_data->gap;
    // The single-precision 0.01 is slightly below 0.01: 50 % of 36 gives 17.
    int t = static_cast<int>(static_cast<double>(free) * percent * static_cast<double>(0.01f));
    // A bar with any positive share stays visible, however small the meter.
    if (percent > 0 && t == 0)
        t = 1;
    bars[bar].thickness = t;
    int last = -1;
    for (int k = 0; k < count; ++k)
        if (bars[k].thickness)
            last = k;
    int p = m_data->startOffset;
    for (int k = 0; k < count; ++k) {
        bars[k].offset = p;
        // Setting the last bar closes the layout: the last visible bar is stretched to the far
        // edge and takes up the rounding loss. With 40 pixels, gap 2 and two visible bars at 50 %,
        // each is computed as 18, but the second starts at 20 and becomes 20 thick. Bars should
        // therefore be set in ascending order.
        if (bar == count - 1 && k == last)
            bars[k].thickness = std::max(1, cross - bars[k].offset);
        p += bars[k].thickness + (bars[k].thickness ? m_data->gap : 0);
    }
}

// Replaces the fallback colour only; threshold colours set earlier stay and still take precedence
// where they match.
void CZQ_PeakMeterCtrlGUIBase::SetMaxColor(Color colour, short thickness, short inset, CZQ_ControlBase*)
{
    if (!m_data)
        return;
    m_data->maxColors[0] = {ToColorRef(colour), 0};
    m_data->peakThickness = thickness;
    m_data->peakInsets = {inset, inset, inset, inset};
}

void CZQ_PeakMeterCtrlGUIBase::SetMaxColors(const tagsZQPMMaxColor* colours, int count, CZQ_ControlBase*)
{
    if (!m_data || !colours)
        return;
    // Drops the old thresholds but keeps the fallback in entry 0. A count of zero or less thus
    // removes the thresholds, while a null list leaves them as they are.
    m_data->maxColors.resize(1);
    m_data->maxColors.insert(m_data->maxColors.end(), colours, colours + std::max(0, count));
}

// Picks the colour with the lowest threshold that is not below the position, or the fallback if
// there is none. With thresholds 50 and 100, position 30 takes the first, 60 the second and 120
// the fallback.
tagsZQPMMaxColor CZQ_PeakMeterCtrlGUIBase::FindMaxColor(int position) const
{
    if (!m_data || m_data->maxColors.empty())
        return {0xFFFFFFFF, 0};
    const auto& list = m_data->maxColors;
    size_t best = 0;
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i].threshold < position)
            continue;
        // A best threshold of 0 means the fallback is still selected, so the first match replaces
        // it whatever its value. On equal thresholds the later entry wins.
        if (list[best].threshold == 0 || list[i].threshold <= list[best].threshold)
            best = i;
    }
    return list[best];
}

// Maps a level to a bar length by one of three scales: decibel, three straight segments, or
// linear. The result lies between 0 and the stored length.
int CZQ_PeakMeterCtrlGUIBase::LevelToPixel(float level, CZQ_ControlBase* control) const
{
    CZQ_PeakMeterCtrl* meter = MeterOf(control);
    if (!m_data || !meter)
        return 0;
    const unsigned flags = meter->GetFlags();
    const double stored = meter->GetRangeSpan();
    // The scales work on the level limited to the range; what exceeds it is added at the end.
    const double v = std::clamp(static_cast<double>(level), 0.0, std::max(0.0, stored));
    const double s = stored == 0.0 ? 1.0 : stored;
    const int length = m_data->length;
    // Full scale ends before the head buffer, which leaves room at the tip for levels above the
    // range.
    const int L = length - m_data->headBuffer;
    double pixel = 0;
    double overshootScale = L;
    if (flags & ZQP_LOGARITHMIC) {
        const double lo = meter->GetDecibelFloor(), hi = meter->GetDecibelCeiling();
        // Zero has no logarithm, so it counts as the floor. With floor -50, ceiling 0 and L = 200,
        // a tenth of the range is -20 dB and gives 30 * 200 / 50 = 120 pixels.
        const double db = v > 0 ? 20.0 * std::log10(v / s) : lo;
        const double d = std::max(lo, std::min(db, hi));
        // A ceiling on the floor leaves no scale: the bar is full once the
        // level reaches it, empty below.
        pixel = hi != lo ? std::trunc((d - lo) * L / (hi - lo)) : (v > 0 && db >= hi ? L : 0);
        return std::clamp(static_cast<int>(pixel), 0, length);
    }
    if (flags & ZQP_TEVPEAK) {
        // x is the distance below full scale, from -s to 0, and the break levels are given the
        // same way.
        const double x = v - s;
        // The stored break positions are measured back from the full end of the bar; 0 selects 70
        // % and 10 % of L instead.
        const int p1 = m_data->highPosition ? length - m_data->highPosition : static_cast<int>(L * 0.7);
        const int p2 = m_data->lowPosition ? length - m_data->lowPosition : static_cast<int>(L * 0.1);
        const int t1 = static_cast<int>(std::max<double>(meter->GetHighLevel(), -s));
        const int t2 = static_cast<int>(std::max<double>(meter->GetLowLevel(), -s));
        // Break points that meet would divide by zero; such a segment is
        // skipped.
        pixel = t2 + s != 0 ? std::trunc(v * p2 / (t2 + s)) : p2;
        // Each later segment overwrites the result of the one before. With range 100, L = 200 and
        // breaks at -10 and -70, p1 is 140 and p2 is 20: level 60 gives 30 * 120 / 60 + 20 = 80,
        // and level 95 gives 5 * 60 / 10 + 140 = 170.
        if (x > t2 && t1 != t2)
            pixel = std::trunc((x - t2) * (p1 - p2) / (t1 - t2) + p2);
        if (x > t1 && t1 != 0)
            pixel = std::trunc((x - t1) * (L - p1) / (-t1) + p1);
        overshootScale = p2;
    } else {
        pixel = std::trunc(L * v / s);
    }
    // Runs on into the head buffer: with length 110, buffer 10 and range 100, level 105 on the
    // linear scale gives 100 + 5. The decibel scale has returned already and stops at L.
    if (level > v)
        pixel += std::trunc((level - v) * overshootScale / s);
    return static_cast<int>(std::clamp(pixel, 0.0, static_cast<double>(length)));
}

int CZQ_PeakMeterCtrlGUIBase::GetBarPosition(int bar, CZQ_ControlBase*) const
{
    return m_data && bar >= 0 && bar < ZQP_MAX_BARS ? m_data->bars[bar].position : 0;
}

void CZQ_PeakMeterCtrlGUIBase::SetBarPosition(int bar, int position, CZQ_ControlBase*)
{
    // An unchanged position leaves the drawing current, which spares a repaint when a level moves
    // by less than a pixel.
    if (!m_data || bar < 0 || bar >= ZQP_MAX_BARS || m_data->bars[bar].position == position)
        return;
    m_data->bars[bar].position = position;
    MarkOutOfDate();
}

// Computes the part of the control that changes when a bar moves between two positions. Some edges
// may be left as passed in, so the caller must fill the rectangle beforehand.
void CZQ_PeakMeterCtrlGUIBase::GetBarChangeRect(int bar, int newPos, int oldPos, RECT* rect,
                                                CZQ_ControlBase* control) const
{
    CZQ_PeakMeterCtrl* meter = MeterOf(control);
    if (!m_data || !meter || !rect || bar < 0 || bar >= ZQP_MAX_BARS)
        return;
    const unsigned flags = meter->GetFlags();
    // The rectangle stays entirely as the caller set it.
    if (flags & ZQP_ANALOGFADING)
        return;
    const tagsZQPMBARDrawing& b = m_data->bars[bar];
    const bool horizontal = flags & ZQP_HORIZONTAL;
    if (horizontal) {
        rect->top = b.offset;
        rect->bottom = b.offset + b.thickness;
    } else {
        rect->left = b.offset;
        rect->right = b.offset + b.thickness;
    }
    // With a peak mark only the edges across the bar are set. The mark can lie outside the stretch
    // between the two positions, so the caller's extent along the bar is kept.
    if (!(flags & ZQP_DRAWPEAKMAX)) {
        const CZQSize<int> size = meter->GetSize();
        if (horizontal) {
            if (flags & ZQP_REDUCTION)
                rect->left = oldPos, rect->right = newPos;
            else if (flags & ZQP_REVERSE)
                rect->left = size.cx - oldPos, rect->right = size.cx - newPos;
            else
                rect->left = newPos, rect->right = oldPos;
        } else if ((flags & ZQP_REVERSE) && !(flags & ZQP_REDUCTION)) {
            // Reversed vertical bars grow down from the top, so positions are already y values.
            rect->top = oldPos, rect->bottom = newPos;
        } else {
            // Upright bars grow from the bottom: at height 100, a move from 30 to 50 gives top 70
            // and bottom 50, which the swap below turns into 50 to 70.
            rect->top = size.cy - oldPos, rect->bottom = size.cy - newPos;
        }
    }
    if (rect->left > rect->right)
        std::swap(rect->left, rect->right);
    if (rect->top > rect->bottom)
        std::swap(rect->top, rect->bottom);
}

// ---- pictures ----

BOOL CZQ_PeakMeterCtrlGUIBase::SetBitmap(int index, CZQ_DIB* source, const RECT* rect, CZQ_ControlBase* control)
{
    if (!m_data)
        return TRUE;
    // Index 0 is the unlit picture and 1 the lit one. For other indexes the rectangle is still
    // checked, but nothing is stored.
    RECT* stored = index == 0 ? &m_data->unlitSource : index == 1 ? &m_data->litSource : nullptr;
    RECT r = stored ? *stored : RECT{};
    if (source) {
        // Fails before anything is stored, so the previous rectangle and picture stay in use.
        if (!FitRectToDib(&r, source, rect) || IsEmptyRect(r))
            return FALSE;
    }
    if (!stored)
        return TRUE;
    *stored = r;
    // Without a usable source or a control only the rectangle is remembered.
    if (!Usable(source) || !control)
        return TRUE;
    // Built in a new object, so the picture in use survives if building fails.
    DibPtr picture(new CZQ_DIB);
    const bool built = (control->GetFlags() & ZQP_GENERIC_GRAPHICS)
                           ? BuildGenericPicture(picture.Get(), source, r, control)
                           : picture->CopyFrom(*source, &r) != 0;
    if (built && !picture->IsEmpty())
        ReplacePicture(index == 0 ? m_data->unlit : m_data->lit, picture);
    // TRUE means that the rectangle was accepted; it does not tell whether a picture was built.
    return TRUE;
}

// Makes a picture as long as the control is now, keeping the source part's size across the bars.
// The length is fixed at this moment, so a resized control needs the picture built again.
bool CZQ_PeakMeterCtrlGUIBase::BuildGenericPicture(CZQ_DIB* picture, const CZQ_DIB* source, const RECT& r,
                                                   CZQ_ControlBase* control)
{
    const tagsZQGUIGenericOptions* o = m_data->options.Get();
    if (!picture || !source || !o || o->type != ZQP_GENERIC_DEFAULT)
        return false;
    picture->Free();
    const CZQSize<int> size = control->GetSize();
    if (control->GetFlags() & ZQP_HORIZONTAL)
        return picture->CopyFromEx(*source, &r, &o->borders, size.cx, r.bottom - r.top, 2, nullptr, 1) != 0;
    return picture->CopyFromEx(*source, &r, &o->borders, r.right - r.left, size.cy, 4, nullptr, 1) != 0;
}

// ---- drawing ----

void CZQ_PeakMeterCtrlGUIBase::DrawMeter(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    CZQ_PeakMeterCtrl* meter = MeterOf(control);
    CDC* cdc = rc ? rc->GetDC() : nullptr;
    // A current drawing is left alone, so a change shows only after MarkOutOfDate.
    if (!cdc || !m_data || !meter || IsUpToDate())
        return;
    HDC dc = cdc->GetSafeHdc();
    const CZQSize<int> size = meter->GetSize();
    const unsigned flags = meter->GetFlags();
    const int first = m_data->bars[0].offset;
    // The space before the first bar belongs to no bar or gap, so the unlit picture is put there
    // separately.
    if (first >= 1 && !(flags & ZQP_ANALOGFADING) && Usable(m_data->unlit.Get())) {
        const bool horizontal = flags & ZQP_HORIZONTAL;
        RECT strip = horizontal ? RECT{0, 0, size.cx, std::min(first, size.cy)}
                                : RECT{0, 0, std::min(first, size.cx), size.cy};
        m_data->unlit->DrawRect(dc, 0, 0, strip.right, strip.bottom, 0, 0);
    }
    const RECT clip{0, 0, size.cx, size.cy};
    for (int i = 0; i < std::min(meter->GetChannelCount(), ZQP_MAX_BARS); ++i)
        DrawBar(dc, i, clip, control);
    // Set only after the last bar, when the drawing is complete.
    MarkUpToDate();
}

// Paints one bar in layers: unlit part, lit part, the gap behind it, then the peak mark. It relies
// on DrawMeter having checked m_data and the control's type.
void CZQ_PeakMeterCtrlGUIBase::DrawBar(HDC dc, int bar, const RECT& clip, CZQ_ControlBase* control)
{
    auto* meter = static_cast<CZQ_PeakMeterCtrl*>(control);
    const unsigned flags = meter->GetFlags();
    const tagsZQPMBARDrawing& b = m_data->bars[bar];
    const bool horizontal = flags & ZQP_HORIZONTAL;
    const CZQSize<int> size = meter->GetSize();
    const int W = size.cx, H = size.cy;
    const int along = horizontal ? W : H;
    const int pos = b.position;
    // The mark never falls below the tip of the bar, even if the stored peak is lower than the
    // shown level.
    const int peak = std::max(LevelToPixel(meter->GetBarValues()[bar].peak, control), pos);
    const int m = m_data->peakThickness;
    const int mid = (along + 1) / 2;
    const int off = b.offset, th = b.thickness;
    auto span = [&](int from, int to) { return Oriented(horizontal, from, to, off, off + th); };
    RECT lit, unlit, peakRect{};
    if (flags & ZQP_REDUCTION) {
        // Bipolar: the lit part runs from the middle to the position.
        const int a = horizontal ? mid : along - mid, e = horizontal ? pos : along - pos;
        // The position may lie on either side of the middle: in a horizontal bar 101 long the
        // middle is 51, so position 30 lights 30 to 51 and position 80 lights 51 to 80.
        lit = span(std::min(a, e), std::max(a, e));
        // The whole bar is unlit background, painted first and then covered by the lit part.
        // peakRect stays empty, so this mode shows no peak mark.
        unlit = span(0, along);
    } else {
        // Horizontal bars grow to the right and vertical ones upwards,
        // unless reversed.
        const bool fromStart = horizontal != ((flags & ZQP_REVERSE) != 0);
        lit = fromStart ? span(0, pos) : span(along - pos, along);
        unlit = fromStart ? span(pos, along) : span(0, along - pos);
        // For an upright bar 100 long with position 30, peak 60 and a mark of 5, lit is 70 to 100,
        // unlit 0 to 70 and the mark 40 to 45.
        peakRect = fromStart ? span(peak - m, peak) : span(along - peak, along - peak + m);
    }
    const int count = std::min(meter->GetChannelCount(), ZQP_MAX_BARS);
    // The gap reaches to the next bar, or to the control's edge behind the last one, so no strip
    // is left unpainted between bars.
    const int next = bar + 1 < count ? m_data->bars[bar + 1].offset : (horizontal ? H : W);
    RECT gap = Oriented(horizontal, 0, along, off + th, next);
    lit = Intersect(lit, clip);
    unlit = Intersect(unlit, clip);
    // Clipping matters near zero: a mark of 5 at peak 3 would start at -2 and is cut to 0 to 3.
    peakRect = Intersect(peakRect, clip);
    gap = Intersect(gap, clip);

    const CZQ_DIB* unlitPicture = Usable(m_data->unlit.Get()) ? m_data->unlit.Get() : nullptr;
    const CZQ_DIB* litPicture = Usable(m_data->lit.Get()) ? m_data->lit.Get() : nullptr;
    if (!(flags & ZQP_ANALOGFADING) && unlitPicture && !IsEmptyRect(unlit))
        CopyPart(dc, *unlitPicture, unlit, unlitPicture->GetHeight() - unlit.bottom);
    if (!IsEmptyRect(lit)) {
        auto paintLit = [&](HDC target, const RECT& r, int fromBottom) {
            if (litPicture)
                CopyPart(target, *litPicture, r, fromBottom);
            else
                Fill(target, r, ToColorRef(b.colour));
        };
        if ((flags & ZQP_USE_ALPHABLENDING) && GetAlphaBlendProc()) {
            // The lit part blended over what the DC shows with alpha/255.
            CZQDCLayer under(dc, &lit, true);
            paintLit(dc, lit, H - lit.bottom);
            CZQDCLayer over(dc, &lit, m_data->alpha);
            under.BlendLayer(over);
            under.BlitTo(dc, &lit);
        } else {
            paintLit(dc, lit, litPicture ? litPicture->GetHeight() - lit.bottom : 0);
        }
    }
    if (!IsEmptyRect(gap)) {
        // With neither the flag nor an unlit picture, the gap keeps what the DC already shows.
        if (flags & ZQP_DRAWSEPARATION)
            Fill(dc, gap, ToColorRef(m_data->separation));
        else if (unlitPicture)
            CopyPart(dc, *unlitPicture, gap, H - gap.bottom);
    }
    if ((flags & ZQP_DRAWPEAKMAX) && !IsEmptyRect(peakRect)) {
        // Restores the unlit background under the whole mark, so the margins around its coloured
        // inside do not show lit pixels.
        if (unlitPicture)
            CopyPart(dc, *unlitPicture, peakRect, H - peakRect.bottom);
        const RECT& in = m_data->peakInsets;
        RECT inner{peakRect.left + in.left, peakRect.top + in.top, peakRect.right - in.right,
                   peakRect.bottom - in.bottom};
        // Insets can use up a thin mark: thickness 5 with insets of 1 leaves 3 pixels, thickness 2
        // leaves none and only the background is drawn.
        if (!IsEmptyRect(inner)) {
            if ((flags & ZQP_DRAWPEAKMAXDIB) && litPicture)
                CopyPart(dc, *litPicture, inner, litPicture->GetHeight() - inner.bottom);
            else
                Fill(dc, inner, FindMaxColor(peak).colour);
        }
    }
}
