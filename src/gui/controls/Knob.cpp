#include "gui/controls/Knob.h"

#include "gui/controls/ShiftKey.h"
#include "gui/controls/Fader.h"
#include "platform/gdi/Rect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CZQ_Knob, CZQ_SimpleControl)

namespace {

using K = CZQ_Knob;
// Pi as the single-precision value.
constexpr double kFloatPi = static_cast<double>(3.1415927f);

} // namespace

CZQ_Knob::CZQ_Knob()
    : Value(&m_owner, &K::GetValue, &K::StoreValue), Default(&m_owner, &K::GetDefaultValue, &K::StoreDefaultValue),
      RememberedValue(&m_owner, &K::GetRememberedValue), Maximum(&m_owner, &K::GetMaximum, &K::StoreMaximum)
{
    m_owner = this;
    SetNotificationId(0);
}

CZQ_Knob::~CZQ_Knob() { DestroyRenderer(); }

void CZQ_Knob::CreateRenderer(UINT flags)
{
    DestroyRenderer();
    m_renderer = (flags & ZQK_EXTENDEDDESIGN) ? new CZQ_KnobGUIExtended : new CZQ_KnobGUIBase;
    CZQPropertyChangedListenerAccu::AddListener(static_cast<CZQPropertyChangedListener*>(m_renderer), 0);
}

void CZQ_Knob::DestroyRenderer()
{
    if (!m_renderer)
        return;
    CZQPropertyChangedListenerAccu::DetachListener(static_cast<CZQPropertyChangedListener*>(m_renderer));
    delete m_renderer;
    m_renderer = nullptr;
}

// ---- set-up ----

BOOL CZQ_Knob::Setup(CWnd* parent, UINT id, const tagsZQKDescription* d)
{
    if (!parent || !d)
        return FALSE;
    const DWORD o = d->options;
    // The knob's record has no extended style; its move bit is 0x4.
    const DWORD windowSteps = (o & (ZQK_OPT_SUBCLASS | ZQK_OPT_CREATE)) | ((o & ZQK_OPT_MOVEWINDOW) ? 0x8 : 0);
    if (!ApplyWindowSteps(parent, id, windowSteps, d->style, d->windowRect, 0, "STATIC"))
        return FALSE;
    const bool extended = d->flags & ZQK_EXTENDEDDESIGN;
    if (o & ZQK_OPT_INIT)
        Init(id, d->initValues[0], d->initValues[2], d->backgroundDib, d->initValues[1], parent, d->flags, d->placement,
             FALSE);
    if ((o & ZQK_OPT_POSITIONINDICATORDIB) && extended)
        SetBitmap(1, d->backgroundDib, &d->positionIndicatorPlacement);
    if ((o & ZQK_OPT_KNOBDIB) && extended)
        SetBitmap(2, d->backgroundDib, &d->knobPlacement);
    if (o & ZQK_OPT_PIVOTPOINT) {
        if (d->pivotPoint.x >= 0)
            SetPivot(d->pivotPoint);
    } else {
        // A subclassed knob has its place from the dialog, not the record.
        RECT r = d->windowRect;
        if (::IsRectEmpty(&r) && GetSafeHwnd())
            GetClientRect(&r);
        SetPivot({(r.right - r.left) / 2, (r.bottom - r.top) / 2});
    }
    if (!m_renderer)
        return FALSE;
    // Radians: 32 lies about 33.5 degrees clockwise from straight down,
    // a little past the arc's start.
    if (auto* ext = dynamic_cast<CZQ_KnobGUIExtended*>(m_renderer))
        ext->SetStartAngle((d->flags & ZQK_360DEGREES) ? 0.0f : 32.0f);
    if (o & ZQK_OPT_KNOBCOLOR)
        SetColors(d->colorPen, d->colorDefault);
    if (o & ZQK_OPT_NEEDLEREDUCTION)
        SetNeedleReduction(d->needleReduction);
    MarkSetUp();
    return TRUE;
}

void CZQ_Knob::Init(UINT id, long maximum, long defaultValue, CZQ_DIB* picture, long value, CWnd* parent, UINT flags,
                    RECT placement, BOOL markSetUp)
{
    InitValues(id, maximum, defaultValue, value, flags, parent);
    // Magenta tells the plain renderer to draw the picture; without a part
    // of a picture to show the knob keeps its plain face.
    if (!picture || ::IsRectEmpty(&placement))
        picture = nullptr;
    else if (m_renderer)
        m_renderer->BackgroundColor.Set({255, 0, 255, 255});
    if (picture)
        SetBitmap(0, picture, &placement);
    if (markSetUp)
        MarkSetUp();
}

void CZQ_Knob::InitValues(UINT id, long maximum, long defaultValue, long value, UINT flags, CWnd* parent)
{
    CreateRenderer(flags);
    SetNotificationId(id);
    m_notify = parent;
    SetFlags(flags);
    Maximum.Set(maximum);
    Default.Set(defaultValue);
    Value.Set(value);
    m_remembered = value;
    if (GetSafeHwnd())
        SetState(IsWindowEnabled() ? GetState() | 1u : GetState() & ~1u);
}

void CZQ_Knob::SetBitmap(int index, CZQ_DIB* picture, const RECT* placement)
{
    if (!m_renderer)
        return;
    m_renderer->SetBitmap(index, picture, placement, this);
    const SmartPointer<CZQ_DIB> back = m_renderer->GetBackgroundPicture();
    if ((GetFlags() & ZQK_BITMAPSIZE) && back && !back->IsEmpty())
        SetSize({back->GetWidth(), back->GetHeight()});
}

void CZQ_Knob::SetPivot(POINT pivot)
{
    if (m_renderer)
        m_renderer->Pivot.Set({pivot.x, pivot.y});
}

void CZQ_Knob::SetColors(COLORREF pen, COLORREF defaultColour)
{
    if (!m_renderer)
        return;
    m_renderer->PenColor.Set(FromColorRef(pen));
    m_renderer->DefaultColor.Set(FromColorRef(defaultColour));
}

int CZQ_Knob::SetNeedleReduction(int reduction)
{
    if (!m_renderer)
        return 0;
    const int previous = m_renderer->NeedleReduction.Get();
    m_renderer->NeedleReduction.Set(reduction);
    return previous;
}

// ---- values ----

void CZQ_Knob::Report(int propertyId)
{
    CZQ_Sender sender(this, GetNotificationId());
    NotifyPropertyChanged(&sender, propertyId);
}

void CZQ_Knob::StoreValue(long value)
{
    m_value = value;
    Report(ZQPROP_KNOB_VALUE);
    Update(TRUE);
}

void CZQ_Knob::StoreDefaultValue(long value)
{
    m_default = value;
    Report(ZQPROP_KNOB_DEFAULT);
    Update(TRUE);
}

void CZQ_Knob::StoreMaximum(long value)
{
    m_maximum = value;
    Report(ZQPROP_KNOB_MAXIMUM);
    Update(TRUE);
}

void CZQ_Knob::SetValue(long value, BOOL force)
{
    if (value == m_value && !force)
        return;
    StoreValue(value);
    if (m_value < 0)
        StoreValue(0);
    if (m_value > m_maximum)
        StoreValue(m_maximum);
    Update(TRUE);
}

void CZQ_Knob::Update(BOOL erase)
{
    if (m_renderer)
        m_renderer->Invalidate(this);
    if (GetSafeHwnd())
        InvalidateRect(nullptr, erase);
}

void CZQ_Knob::PostValue(long value)
{
    if (m_notify && m_notify->GetSafeHwnd())
        m_notify->PostMessage(ZQK_MSG_VALUE, GetNotificationId(), value);
}

void CZQ_Knob::StepValue(long delta)
{
    long v = m_value + delta;
    if ((GetFlags() & ZQK_360DEGREES) && m_maximum > 0) {
        while (v < 0)
            v += m_maximum;
        while (v > m_maximum)
            v -= m_maximum;
    }
    v = std::min(std::max(v, 0L), m_maximum);
    if (m_notify && m_notify->GetSafeHwnd())
        m_notify->SendMessage(ZQK_MSG_VALUE, GetNotificationId(), v);
    StoreValue(v);
    Update(TRUE);
}

double CZQ_Knob::AngleToFraction(double dx, double dy, BOOL fullCircle)
{
    // Clockwise from straight up on the screen, in -pi..pi.
    const double a = (dx == 0 && dy == 0) ? 0.0 : std::atan2(dx, -dy);
    return fullCircle ? a * 0.5 / kFloatPi + 0.5 : a * 0.6 / kFloatPi + 0.5;
}

void CZQ_Knob::DragTo(int x, int y, RECT client)
{
    long v = m_value;
    const bool full = GetFlags() & ZQK_360DEGREES;
    if (CanRotate() && (GetFlags() & ZQK_MOUSEROTATE) && m_maximum > 0) {
        const int r = client.bottom / 2;
        const double f0 = static_cast<double>(m_value) / m_maximum;
        if (m_rotary == 1) {
            // Puts the cursor on the rim where the value points, a pixel inside.
            const double alpha = full ? kFloatPi * (3 - 4 * f0) / 2 : kFloatPi * (4 - 5 * f0) / 3;
            POINT rim{client.left + r + static_cast<LONG>(std::trunc((r - 1) * std::cos(alpha))),
                      client.top + r - static_cast<LONG>(std::trunc((r - 1) * std::sin(alpha)))};
            ClientToScreen(&rim);
            SetCursorPos(rim.x, rim.y);
            m_rotary = 2;
            return;
        }
        if (m_rotary == 2) {
            m_rotary = 0;
            return;
        }
        const double f = AngleToFraction(x - client.left - r, y - client.top - r, full);
        // On the arc the value does not jump across the gap at the bottom.
        if (full || std::fabs(f0 - f) < 0.5)
            v = static_cast<long>(std::trunc(f * m_maximum));
    } else {
        v = m_value + (x - m_last.x) - (y - m_last.y);
    }
    StoreValue(std::min(std::max(v, 0L), m_maximum));
}

void CZQ_Knob::ButtonDown(int x, int y)
{
    SetFocus();
    const long v = m_value;
    m_last = {x, y};
    if (std::labs(v - m_default) > 1)
        m_remembered = v;
    long next = x > GetSize().cx / 2 ? v + 1 : v - 1;
    if (next < 0)
        next = 0;
    PostValue(v);
    Update(TRUE);
    SetCapture();
    SetState(GetState() | ZQK_STATE_DRAGGING);
    m_rotary = 1;
    StoreValue(std::min(next, m_maximum));
}

void CZQ_Knob::DoubleClick(int x, int y)
{
    const int w = GetSize().cx;
    if (x < w / 4 || x > (3 * w) / 4) {
        ButtonDown(x, y);
        return;
    }
    StoreValue(std::labs(m_value - m_default) < 2 ? m_remembered : m_default);
    PostValue(m_value);
    Update(TRUE);
}

// ---- drawing and messages ----

void CZQ_Knob::MarkSetUp()
{
    CZQ_DrawnControl::MarkSetUp();
    RenderContext().SetSize(GetSize());
}

void CZQ_Knob::DrawInto(CDC* dc) { DrawThrough(m_renderer, dc, true); }

LRESULT CZQ_Knob::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    switch (message) {
    case WM_ENABLE: {
        LRESULT result = CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        Update(TRUE);
        return result;
    }
    case WM_LBUTTONDOWN: ButtonDown(x, y); break;
    case WM_MOUSEMOVE:
        if ((GetState() & ZQK_STATE_DRAGGING) && (wParam & MK_LBUTTON)) {
            DragTo(x, y, GetClientRectangle());
            m_last = {x, y};
            PostValue(m_value);
            Update(TRUE);
        }
        break;
    case WM_LBUTTONUP:
        if (GetState() & ZQK_STATE_DRAGGING) {
            ReleaseCapture();
            SetState(GetState() & ~ZQK_STATE_DRAGGING);
        }
        break;
    case WM_LBUTTONDBLCLK: DoubleClick(x, y); break;
    case WM_RBUTTONDOWN: PostValue(m_value); break;
    case ZQ_MSG_FORWARDED_WHEEL: {
        const short delta = static_cast<short>(LOWORD(wParam));
        const long step = ShiftHeld() ? 1 : 10;
        if (delta > 0)
            StepValue(step);
        else if (delta < 0)
            StepValue(-step);
        return 1;
    }
    default: break;
    }
    return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
}
