#include "gui/controls/KnobGUIExtended.h"

#include "gui/controls/Knob.h"
#include "gui/core/SkinIni.h"

#include <cmath>
#include <vector>

namespace {

using KnobGUIExt = CZQ_KnobGUIExtended;

// (x, y) turned about (cx, cy) by `radians`, clockwise on the screen,
// each coordinate rounded halves away from zero.
POINT TurnPoint(double cx, double cy, double x, double y, double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return {RoundDouble(cx + (x - cx) * c - (y - cy) * s), RoundDouble(cy + (x - cx) * s + (y - cy) * c)};
}

int HeightOf(const CZQ_DIB& d) { return std::abs(d.GetHeight()); }

} // namespace

CZQ_KnobGUIExtended::CZQ_KnobGUIExtended()
    : m_ext(new tagsZQKExtendedDrawing),
      IndicatorPicture(&m_extOwner, &KnobGUIExt::GetIndicatorPicture, &KnobGUIExt::SetIndicatorPicture),
      KnobPicture(&m_extOwner, &KnobGUIExt::GetKnobPicture, &KnobGUIExt::SetKnobPicture)
{
    m_extOwner = this;
}

CZQ_KnobGUIExtended::~CZQ_KnobGUIExtended() { m_ext.Release(); }

void CZQ_KnobGUIExtended::MarkStale()
{
    if (m_ext)
        m_ext->flags &= ~ZQK_DRAWING_CURRENT;
}

void CZQ_KnobGUIExtended::Invalidate(CZQ_ControlBase* control)
{
    if (control)
        MarkStale();
}
bool CZQ_KnobGUIExtended::IsUpToDate() const { return m_ext && (m_ext->flags & ZQK_DRAWING_CURRENT); }

void CZQ_KnobGUIExtended::DrawNormal(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    if (m_ext)
        m_ext->flags |= ZQK_DRAWING_NORMAL;
    Draw(rc, control);
}

void CZQ_KnobGUIExtended::DrawDisabled(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    if (m_ext)
        m_ext->flags &= ~ZQK_DRAWING_NORMAL;
    Draw(rc, control);
}

unsigned char CZQ_KnobGUIExtended::GetAlpha() const { return m_ext ? m_ext->alpha : 255; }
void CZQ_KnobGUIExtended::SetAlpha(unsigned char value)
{
    if (m_ext) {
        m_ext->alpha = value;
        MarkStale();
    }
}
RGBAColor<short> CZQ_KnobGUIExtended::GetTextColor() const { return m_ext ? m_ext->textColor : Color{0, 0, 0, 255}; }
void CZQ_KnobGUIExtended::SetTextColor(Color value)
{
    if (m_ext) {
        m_ext->textColor = value;
        MarkStale();
    }
}
CZQIntRect CZQ_KnobGUIExtended::GetTextOffset() const { return m_ext ? m_ext->textOffset : CZQIntRect{}; }
void CZQ_KnobGUIExtended::SetTextOffset(CZQIntRect value)
{
    if (m_ext) {
        m_ext->textOffset = value;
        MarkStale();
    }
}
unsigned int CZQ_KnobGUIExtended::GetTextFormat() const { return m_ext ? m_ext->textFormat : 0; }
void CZQ_KnobGUIExtended::SetTextFormat(unsigned int value)
{
    if (m_ext) {
        m_ext->textFormat = value;
        MarkStale();
    }
}
SmartPointer<CZQ_DIB> CZQ_KnobGUIExtended::GetIndicatorPicture() const { return m_ext ? m_ext->indicator : DibPtr{}; }
void CZQ_KnobGUIExtended::SetIndicatorPicture(DibPtr picture)
{
    if (m_ext) {
        m_ext->indicator = picture;
        MarkStale();
    }
}
SmartPointer<CZQ_DIB> CZQ_KnobGUIExtended::GetKnobPicture() const { return m_ext ? m_ext->knob : DibPtr{}; }
void CZQ_KnobGUIExtended::SetKnobPicture(DibPtr picture)
{
    if (m_ext) {
        m_ext->knob = picture;
        MarkStale();
    }
}

void CZQ_KnobGUIExtended::OnPropertyChanged(CZQ_Sender*, int propertyId)
{
    if (propertyId == ZQPROP_KNOB_VALUE)
        MarkStale();
}

BOOL CZQ_KnobGUIExtended::SetBitmap(int index, CZQ_DIB* picture, const RECT* placement, CZQ_ControlBase* control)
{
    if (!PlacementFits(picture, placement))
        return FALSE;
    if (index == 0)
        return CZQ_KnobGUIBase::SetBitmap(index, picture, placement, control);
    if (index != 1 && index != 2)
        return FALSE;
    DibPtr built = BuildPicture(picture, placement, control);
    if (!built || !m_ext)
        return FALSE;
    DibPtr& slot = index == 1 ? m_ext->indicator : m_ext->knob;
    if (slot && slot.Get() != built.Get())
        slot->Free();
    slot = built;
    MarkStale();
    return TRUE;
}

void CZQ_KnobGUIExtended::SetStartAngle(float radians)
{
    const DibPtr back = GetBackgroundPicture();
    if (!m_ext || !back || back->IsEmpty())
        return;
    const int w = back->GetWidth(), h = HeightOf(*back);
    const CZQPoint<int> pivot = GetPivot();
    const CZQPoint<int> c = pivot.x != 0 ? pivot : CZQPoint<int>{w / 2, h / 2};
    const POINT start = TurnPoint(c.x, c.y, c.x, h, radians);
    m_ext->start = {start.x, start.y};
}

void CZQ_KnobGUIExtended::Draw(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    CDC* dc = rc ? rc->GetDC() : nullptr;
    if (!dc || !control || !m_ext || IsUpToDate())
        return;
    const float angle = ValueToAngle(control);
    if (const DibPtr back = GetBackgroundPicture(); back && !back->IsEmpty())
        back->Draw(dc->GetSafeHdc(), 0, 0, SRCCOPY);
    if (m_ext->indicator && !m_ext->indicator->IsEmpty())
        DrawIndicator(dc, control, angle);
    DrawKnob(dc, angle);
    m_ext->flags |= ZQK_DRAWING_CURRENT;
}

void CZQ_KnobGUIExtended::DrawIndicator(CDC* dc, CZQ_ControlBase* control, float angle)
{
    const DibPtr back = GetBackgroundPicture();
    const CZQ_DIB& indicator = *m_ext->indicator;
    if (!back || back->IsEmpty())
        return;
    const int w = back->GetWidth(), h = HeightOf(*back);
    const int iw = indicator.GetWidth(), ih = HeightOf(indicator);
    const CZQPoint<int> pivot = GetPivot();
    const CZQPoint<int> c = pivot.x != 0 ? pivot : CZQPoint<int>{w / 2, h / 2};
    const POINT corner = pivot.x != 0 ? POINT{c.x - iw / 2, c.y - ih / 2} : POINT{w / 2 - iw / 2, h / 2 - ih / 2};
    const CZQSize<int> size = control->GetSize();
    const double radians = static_cast<double>(angle) * static_cast<double>(3.1415927f) *
                           static_cast<double>(0.0055555557f);
    std::vector<POINT> polygon{{c.x, c.y}};
    if (m_ext->start.x != 0)
        polygon.push_back({m_ext->start.x, m_ext->start.y});
    // The corners of the control the sector passes, clockwise from the bottom.
    const std::pair<float, POINT> corners[] = {
        {45.0f, {0, size.cy}}, {135.0f, {0, 0}}, {225.0f, {size.cx, 0}}, {315.0f, {size.cx, size.cy}}};
    for (const auto& [threshold, point] : corners)
        if (angle > threshold)
            polygon.push_back(point);
    polygon.push_back(TurnPoint(c.x, c.y, c.x, size.cy, radians));
    HDC hdc = dc->GetSafeHdc();
    HRGN region = CreatePolygonRgn(polygon.data(), static_cast<int>(polygon.size()), WINDING);
    SelectClipRgn(hdc, region);
    indicator.Draw(hdc, corner.x, corner.y, SRCCOPY);
    SelectClipRgn(hdc, nullptr);
    DeleteObject(region);
}

void CZQ_KnobGUIExtended::DrawKnob(CDC* dc, float angle)
{
    if (!m_ext->knob || m_ext->knob->IsEmpty())
        return;
    const CZQ_DIB& knob = *m_ext->knob;
    const int kw = knob.GetWidth(), kh = HeightOf(knob);
    const CZQPoint<int> pivot = GetPivot();
    POINT at{pivot.x - kw / 2, pivot.y - kh / 2};
    if (pivot.x == 0) {
        const DibPtr back = GetBackgroundPicture();
        if (!back || back->IsEmpty())
            return;
        at = {back->GetWidth() / 2 - kw / 2, HeightOf(*back) / 2 - kh / 2};
    }
    const int g = std::max(kw, kh);
    CZQ_DIB square;
    if (!square.Create(g, g, knob.GetBitCount(), 0))
        return;
    square.Rotate(knob, g / 2, g / 2, angle);
    square.Draw(dc->GetSafeHdc(), at.x, at.y, SRCCOPY);
}
