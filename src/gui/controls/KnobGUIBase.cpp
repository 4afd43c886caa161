#include "gui/controls/KnobGUIBase.h"

#include "gui/controls/Knob.h"
#include "gui/core/GuiLibrary.h"

#include <algorithm>
#include <cmath>

namespace {

using KnobGUI = CZQ_KnobGUIBase;
constexpr COLORREF kMagenta = RGB(255, 0, 255);

} // namespace

CZQ_KnobGUIBase::CZQ_KnobGUIBase()
    : m_data(new tagsZQKDrawing),
      BackgroundPicture(&m_knobOwner, &KnobGUI::GetBackgroundPicture, &KnobGUI::SetBackgroundPicture),
      BackgroundColor(&m_knobOwner, &KnobGUI::GetBackgroundColor, &KnobGUI::SetBackgroundColor),
      PenColor(&m_knobOwner, &KnobGUI::GetPenColor, &KnobGUI::SetPenColor),
      DefaultColor(&m_knobOwner, &KnobGUI::GetDefaultColor, &KnobGUI::SetDefaultColor),
      NeedleReduction(&m_knobOwner, &KnobGUI::GetNeedleReduction, &KnobGUI::SetNeedleReduction),
      Pivot(&m_knobOwner, &KnobGUI::GetPivot, &KnobGUI::SetPivotPoint)
{
    m_knobOwner = this;
}

CZQ_KnobGUIBase::~CZQ_KnobGUIBase() { m_data.Release(); }

void CZQ_KnobGUIBase::MarkStale()
{
    if (m_data)
        m_data->flags &= ~ZQK_DRAWING_CURRENT;
}

void CZQ_KnobGUIBase::Invalidate(CZQ_ControlBase*) { MarkStale(); }
bool CZQ_KnobGUIBase::IsUpToDate() const { return m_data && (m_data->flags & ZQK_DRAWING_CURRENT); }

void CZQ_KnobGUIBase::DrawNormal(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    if (m_data)
        m_data->flags |= ZQK_DRAWING_NORMAL;
    Draw(rc, control);
}

void CZQ_KnobGUIBase::DrawDisabled(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    if (m_data)
        m_data->flags &= ~ZQK_DRAWING_NORMAL;
    Draw(rc, control);
}

// ---- accessors ----

unsigned char CZQ_KnobGUIBase::GetAlpha() const { return m_data ? m_data->alpha : 255; }
void CZQ_KnobGUIBase::SetAlpha(unsigned char value)
{
    if (m_data)
        m_data->alpha = value;
}
RGBAColor<short> CZQ_KnobGUIBase::GetTextColor() const { return m_data ? m_data->textColor : Color{0, 0, 0, 255}; }
void CZQ_KnobGUIBase::SetTextColor(Color value)
{
    if (m_data)
        m_data->textColor = value;
}
CZQIntRect CZQ_KnobGUIBase::GetTextOffset() const { return m_data ? m_data->textOffset : CZQIntRect{}; }
void CZQ_KnobGUIBase::SetTextOffset(CZQIntRect value)
{
    if (m_data) {
        m_data->textOffset = value;
        MarkStale();
    }
}
unsigned int CZQ_KnobGUIBase::GetTextFormat() const { return m_data ? m_data->textFormat : 0; }
void CZQ_KnobGUIBase::SetTextFormat(unsigned int value)
{
    if (m_data) {
        m_data->textFormat = value;
        MarkStale();
    }
}
SmartPointer<CZQ_DIB> CZQ_KnobGUIBase::GetBackgroundPicture() const
{
    return m_data ? m_data->backgroundPicture : DibPtr{};
}
void CZQ_KnobGUIBase::SetBackgroundPicture(DibPtr picture)
{
    if (!m_data)
        return;
    if (m_data->backgroundPicture && m_data->backgroundPicture.Get() != picture.Get())
        m_data->backgroundPicture->Free();
    m_data->backgroundPicture = picture;
    MarkStale();
}

RGBAColor<short> CZQ_KnobGUIBase::GetBackgroundColor() const
{
    return m_data ? m_data->background : Color{0, 0, 0, 255};
}
void CZQ_KnobGUIBase::SetBackgroundColor(Color colour) { Store(&tagsZQKDrawing::background, colour); }
RGBAColor<short> CZQ_KnobGUIBase::GetPenColor() const { return m_data ? m_data->pen : Color{0, 0, 0, 255}; }
void CZQ_KnobGUIBase::SetPenColor(Color colour) { Store(&tagsZQKDrawing::pen, colour); }
RGBAColor<short> CZQ_KnobGUIBase::GetDefaultColor() const
{
    return m_data ? m_data->defaultColor : Color{0, 0, 0, 255};
}
void CZQ_KnobGUIBase::SetDefaultColor(Color colour) { Store(&tagsZQKDrawing::defaultColor, colour); }
int CZQ_KnobGUIBase::GetNeedleReduction() const { return m_data ? m_data->needleReduction : 0; }
void CZQ_KnobGUIBase::SetNeedleReduction(int pixels) { Store(&tagsZQKDrawing::needleReduction, pixels); }

CZQPoint<int> CZQ_KnobGUIBase::GetPivot() const { return m_data ? m_data->pivot : CZQPoint<int>{}; }
void CZQ_KnobGUIBase::SetPivot(int x, int y) { Store(&tagsZQKDrawing::pivot, CZQPoint<int>{x, y}); }

void CZQ_KnobGUIBase::OnPropertyChanged(CZQ_Sender* sender, int propertyId)
{
    if (propertyId == ZQPROP_RESIZED) {
        // A resize centres the needle on the control.
        if (auto* control = sender ? static_cast<CZQ_Knob*>(sender->m_pSender) : nullptr) {
            const CZQSize<int> size = control->GetSize();
            Pivot.Set({size.cx / 2, size.cy / 2});
        }
    } else if (propertyId == ZQPROP_KNOB_VALUE) {
        MarkStale();
    }
}

// ---- pictures ----

bool CZQ_KnobGUIBase::PlacementFits(CZQ_DIB* picture, const RECT* placement)
{
    if (!placement || placement->right <= placement->left || placement->bottom <= placement->top)
        return false;
    RECT fitted;
    return !picture || FitRectToDib(&fitted, picture, placement);
}

SmartPointer<CZQ_DIB> CZQ_KnobGUIBase::BuildPicture(CZQ_DIB* picture, const RECT* placement, CZQ_ControlBase* control)
{
    if (!picture || !control || picture->IsEmpty())
        return {};
    DibPtr built(new CZQ_DIB);
    if (!built->CopyFrom(*picture, placement) || built->IsEmpty())
        return {};
    return built;
}

BOOL CZQ_KnobGUIBase::SetBitmap(int index, CZQ_DIB* picture, const RECT* placement, CZQ_ControlBase* control)
{
    if (!PlacementFits(picture, placement) || index != 0)
        return FALSE;
    DibPtr built = BuildPicture(picture, placement, control);
    if (!built)
        return FALSE;
    SetBackgroundPicture(built);
    return TRUE;
}

// ---- drawing ----

float CZQ_KnobGUIBase::ValueToAngle(CZQ_ControlBase* control)
{
    const auto* knob = dynamic_cast<const CZQ_Knob*>(control);
    if (!knob)
        return 0.0f;
    const long v = std::max(0L, knob->GetValue());
    const long m = knob->GetMaximum();
    const bool full = knob->GetFlags() & ZQK_360DEGREES;
    const long arc = full ? 360 : 300;
    const float angle = m != 0 ? static_cast<float>(static_cast<double>(std::min(v, m) * arc) / m) : 0.0f;
    return full ? angle : angle + 30.0f;
}

void CZQ_KnobGUIBase::Draw(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    CDC* dc = rc ? rc->GetDC() : nullptr;
    if (!dc || !control || !m_data || IsUpToDate())
        return;
    // Degrees to radians with pi taken as 3.1416.
    const double a = ValueToAngle(control) * 0.017453333333333335;
    const int p = m_data->pivot.x;
    const double r = p - m_data->needleReduction;
    const POINT end{static_cast<LONG>(std::trunc(p - r * std::sin(a))),
                    static_cast<LONG>(std::trunc(p + r * std::cos(a)))};
    DrawBackground(dc, control);
    // The pivot's x serves as both coordinates of the needle's start.
    if (m_data->flags & ZQK_DRAWING_NORMAL)
        DrawNeedle(dc, control, {p, p}, end);
    m_data->flags |= ZQK_DRAWING_CURRENT;
}

void CZQ_KnobGUIBase::DrawBackground(CDC* dc, CZQ_ControlBase* control)
{
    const COLORREF colour = ToColorRef(m_data->background);
    const CZQSize<int> size = control->GetSize();
    if (colour != kMagenta) {
        dc->FillSolidRect(0, 0, size.cx, size.cy, colour);
        return;
    }
    const CZQ_DIB* picture = m_data->backgroundPicture.Get();
    if (!picture || picture->IsEmpty())
        return;
    if (control->GetFlags() & ZQK_TRANSPARENT)
        picture->DrawOpaque24(dc->GetSafeHdc(), 0, 0);
    else
        picture->Draw(dc->GetSafeHdc(), 0, 0, SRCCOPY);
}

void CZQ_KnobGUIBase::DrawNeedle(CDC* dc, CZQ_ControlBase* control, POINT start, POINT end)
{
    const auto* knob = dynamic_cast<const CZQ_Knob*>(control);
    if (!knob)
        return;
    const Color& c = knob->GetValue() == knob->GetDefaultValue() ? m_data->defaultColor : m_data->pen;
    HDC hdc = dc->GetSafeHdc();
    HPEN pen = CreatePen(PS_SOLID, 2, ToColorRef(c));
    HGDIOBJ previous = SelectObject(hdc, pen);
    MoveToEx(hdc, start.x, start.y, nullptr);
    LineTo(hdc, end.x, end.y);
    SelectObject(hdc, previous);
    DeleteObject(pen);
}
