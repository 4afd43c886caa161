#include "gui/controls/PointField.h"

#include "gui/controls/Fader.h"
#include "gui/core/SkinIni.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CZQ_PointField, CZQ_SimpleControl)

namespace {

constexpr COLORREF kPointPictureKey = RGB(255, 0, 255);

int IndexWord(int index) { return index >= 0 ? (index & 0xFFFF) : -1; }

// (value - from) of an axis in pixels of `extent`; an empty range maps to
// the axis start.
double Scaled(double extent, double span, double offset) { return span != 0 ? extent / span * offset : 0.0; }

} // namespace

CZQ_PointField::CZQ_PointField(CWnd* notifyWindow, ZQPFDrawFunction drawFunction, CZQ_PointFieldCallback* callback)
    : m_notify(notifyWindow), m_drawFunction(drawFunction), m_callback(callback), m_oldWindows(IsWindows9xClass())
{
}

CZQ_PointField::~CZQ_PointField()
{
    if (m_clip)
        DeleteObject(m_clip);
    if (m_joystickActive) {
        ReleaseJoystick();
        m_joystickActive = false;
    }
    if (m_surfaceMade) {
        DeleteDC(m_surface.dc);
        DeleteObject(m_surface.font);
        DeleteObject(m_surface.pen);
        DeleteObject(m_surface.brush);
        DeleteObject(m_surface.bitmap);
    }
}

// ---- configuration ----

void CZQ_PointField::SetAxes(Axis horizontal, Axis vertical)
{
    m_x = horizontal;
    m_y = vertical;
}

void CZQ_PointField::SetPoints(std::vector<tagsZQPFPoint> points)
{
    m_points = std::move(points);
    m_pointCount = m_points.empty() ? -1 : static_cast<int>(m_points.size());
    m_grabbed = -1;
}

int CZQ_PointField::AddPoint(const tagsZQPFPoint& point)
{
    m_points.push_back(point);
    m_pointCount = static_cast<int>(m_points.size());
    return m_pointCount - 1;
}

tagsZQPFPoint* CZQ_PointField::PointAt(int index)
{
    return index >= 0 && index < m_pointCount ? &m_points[static_cast<size_t>(index)] : nullptr;
}

void CZQ_PointField::AddPicture(std::unique_ptr<CZQ_DIB> picture, POINT hotSpot)
{
    m_pictures.push_back(std::move(picture));
    m_hotSpots.push_back(hotSpot);
}

void CZQ_PointField::SetBackgroundPicture(const CZQ_DIB& picture)
{
    m_background.Free();
    if (!picture.IsEmpty())
        m_background.CopyFrom(picture, nullptr);
}

void CZQ_PointField::SetClipRegion(HRGN region)
{
    if (m_clip)
        DeleteObject(m_clip);
    m_clip = region;
}

void CZQ_PointField::SetAreas(RECT valueArea, RECT dragArea, RECT surface, RECT composition)
{
    m_valueArea = valueArea;
    m_dragArea = dragArea;
    m_surfaceRect = surface;
    m_composition = composition;
}

void CZQ_PointField::SetColors(COLORREF background, COLORREF infoBox, COLORREF infoText)
{
    m_backgroundColour = background;
    m_infoColour = infoBox;
    m_infoTextColour = infoText;
}

void CZQ_PointField::SetStageOpacity(int stage, BYTE opacity)
{
    if (stage >= 0 && stage < 5)
        m_stageOpacity[static_cast<size_t>(stage)] = opacity;
}

void CZQ_PointField::AttachJoystick(IZQJoystickDevice* device, UINT intervalMs)
{
    m_joystick = device;
    m_joystickActive = device != nullptr;
    if (device) {
        device->Acquire();
        if (GetSafeHwnd())
            SetTimer(ZQPF_TIMER_JOYSTICK, intervalMs);
    }
}

void CZQ_PointField::ReleaseJoystick()
{
    if (m_joystick)
        m_joystick->Unacquire();
    m_joystick = nullptr;
}

// ---- values ----

POINT CZQ_PointField::ValueToPixel(const double* v) const
{
    if (m_y.mode != 1)
        return {0, 0};
    const RECT& a = m_valueArea;
    const LONG px = RoundDouble(Scaled(a.right - a.left, m_x.maximum - m_x.minimum, v[0] - m_x.minimum)) + a.left;
    const LONG py = RoundDouble(Scaled(a.bottom - a.top, m_y.maximum - m_y.minimum, m_y.maximum - v[1])) + a.top;
    return {std::clamp(px, std::min(a.left, a.right), std::max(a.left, a.right)),
            std::clamp(py, std::min(a.top, a.bottom), std::max(a.top, a.bottom))};
}

ZQPFValue CZQ_PointField::PixelToValue(POINT p) const
{
    const RECT& a = m_valueArea;
    return {m_x.minimum + Scaled(m_x.maximum - m_x.minimum, a.right - a.left, p.x - a.left),
            m_y.maximum + Scaled(m_y.maximum - m_y.minimum, a.bottom - a.top, a.top - p.y)};
}

void CZQ_PointField::SetPoint(int index, const double* v)
{
    tagsZQPFPoint* p = PointAt(index);
    if (!p)
        return;
    // A value that is not at least the minimum (a NaN too) becomes it.
    const auto clampAxis = [](double value, const Axis& axis) {
        if (value > axis.maximum)
            return axis.maximum;
        return value >= axis.minimum ? value : axis.minimum;
    };
    p->x = clampAxis(v[0], m_x);
    p->y = clampAxis(v[1], m_y);
}

ZQPFValue CZQ_PointField::GetPoint(int index)
{
    tagsZQPFPoint* p = PointAt(index);
    if (!p)
        return {};
    const double stored[2] = {p->x, p->y};
    SetPoint(index, stored);
    return {p->x, p->y};
}

int CZQ_PointField::HitTest(POINT* position)
{
    m_grabbed = -1;
    const double limit = 2.0 * m_hitRadius * m_hitRadius;
    double best = limit;
    int candidate = -1;
    for (int i = 0; i < m_pointCount; ++i) {
        const tagsZQPFPoint& pt = m_points[static_cast<size_t>(i)];
        if (pt.hidden || (pt.flags & ZQPF_PT_NOHIT))
            continue;
        const double v[2] = {pt.x, pt.y};
        const POINT p = ValueToPixel(v);
        const double dy = p.y - position->y, dx = p.x - position->x;
        const double d2 = dy * dy + dx * dx;
        // 1 / weight in integers: a weight of 2 or more scores 0.
        const double score = d2 * (1u / std::max(1u, pt.hitWeight));
        if (score < best && d2 < limit) {
            best = score;
            candidate = i;
        }
    }
    if (candidate < 0)
        return -1;
    const tagsZQPFPoint& pt = m_points[static_cast<size_t>(candidate)];
    const double v[2] = {pt.x, pt.y};
    const POINT pixel = ValueToPixel(v);
    if (!m_cursorFollowOff && GetSafeHwnd()) {
        POINT screen = pixel;
        ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);
        *position = pixel;
    }
    m_grabbed = candidate;
    return candidate;
}

bool CZQ_PointField::QueryMove(int index, const double* value)
{
    bool listeners = false;
    if (!IsDispatching()) {
        CZQ_Sender sender = Sender();
        listeners = Raise(kCanMove, EListenerRule::All,
                          [&](CZQ_PointFieldListener* l) { return l->OnPointFieldCanMove(&sender, index, value); });
    }
    const bool callback = !m_callback || m_callback->CanMovePoint(m_grabbed, value);
    return listeners && callback && CanMovePoint(m_grabbed, value);
}

// ---- reports ----

void CZQ_PointField::PostPointMessage(int index, bool send)
{
    CWnd* top = GetSafeHwnd() ? GetTopLevelParent() : nullptr;
    if (!Messages() || !top)
        return;
    const auto word = static_cast<WPARAM>(static_cast<UINT>(IndexWord(index)));
    if (send)
        top->SendMessage(ZQPF_MSG_POINT, word, 0);
    else
        top->PostMessage(ZQPF_MSG_POINT, word, 0);
}

void CZQ_PointField::ReportPosition(int x, int y, int index)
{
    if (m_callback)
        m_callback->PositionChanged(x, y, IndexWord(index));
    CZQ_Sender sender = Sender();
    Raise(kPosition, EListenerRule::None, [&](CZQ_PointFieldListener* l) {
        l->OnPointFieldPosition(&sender, x, y, index);
        return true;
    });
}

void CZQ_PointField::ClearPressed()
{
    for (tagsZQPFPoint& p : m_points)
        p.pressed = 0;
}

void CZQ_PointField::ApplyLocks(ZQPFValue& v, int index) const
{
    const tagsZQPFPoint& p = m_points[static_cast<size_t>(index)];
    if (m_flags & ZQPF_ENABLE_LOCK_MOVE_Y)
        v.y = p.y;
    if (m_flags & ZQPF_ENABLE_LOCK_MOVE_X)
        v.x = p.x;
}

// Moves the grabbed point to `v` when it may be moved by this input and the
// listeners, callback and control agree.
bool CZQ_PointField::MovePoint(int index, ZQPFValue v, int requiredFlag)
{
    tagsZQPFPoint* p = PointAt(index);
    if (!p || !(p->flags & requiredFlag))
        return false;
    const double asked[2] = {v.x, v.y};
    if (!QueryMove(index, asked))
        return false;
    ApplyLocks(v, index);
    const double value[2] = {v.x, v.y};
    SetPoint(index, value);
    if (m_callback)
        m_callback->PointMoved(index);
    CZQ_Sender sender = Sender();
    Raise(kPointMoved, EListenerRule::None,
          [&](CZQ_PointFieldListener* l) { return l->OnPointFieldPointMoved(&sender, index) || true; });
    OnPointSelected(index);
    InvalidateRect(nullptr, TRUE);
    p->pressed = 1;
    return true;
}

// ---- mouse ----

void CZQ_PointField::ButtonDown(UINT keys, POINT at)
{
    SetFocus();
    if (GetCapture() != this)
        SetCapture();
    POINT probe = at;
    const int index = HitTest(&probe);
    if (tagsZQPFPoint* p = PointAt(index))
        p->pressed = 1;
    OnPointSelected(-1);
    InvalidateRect(nullptr, TRUE);
    if (m_callback)
        m_callback->ButtonDown(keys, at.x, at.y, index);
    CZQ_Sender sender = Sender();
    Raise(kButtonDown, EListenerRule::None, [&](CZQ_PointFieldListener* l) {
        l->OnPointFieldButtonDown(&sender, keys, at.x, at.y, index);
        return true;
    });
    PostPointMessage(index, false);
}

void CZQ_PointField::DragTo(POINT at)
{
    tagsZQPFPoint* p = PointAt(m_grabbed);
    if (!p || !(p->flags & ZQPF_PT_MOUSE))
        return;
    const RECT& d = m_dragArea;
    at.x = std::clamp(at.x, std::min(d.left, d.right), std::max(d.left, d.right));
    at.y = std::clamp(at.y, std::min(d.top, d.bottom), std::max(d.top, d.bottom));
    MovePoint(m_grabbed, PixelToValue(at), ZQPF_PT_MOUSE);
    PostPointMessage(m_grabbed, true);
    ReportPosition(at.x, at.y, m_grabbed);
}

void CZQ_PointField::ButtonUp(UINT keys, POINT at)
{
    ClearPressed();
    OnPointSelected(-2);
    InvalidateRect(nullptr, TRUE);
    if (m_callback)
        m_callback->ButtonUp(keys, at.x, at.y);
    CZQ_Sender sender = Sender();
    Raise(kButtonUp, EListenerRule::None, [&](CZQ_PointFieldListener* l) {
        l->OnPointFieldButtonUp(&sender, keys, at.x, at.y);
        return true;
    });
    PostPointMessage(m_grabbed, false);
    ReportPosition(at.x, at.y, m_grabbed);
    m_grabbed = -1;
    if (GetCapture() == this)
        ReleaseCapture();
}

// ---- joystick ----

void CZQ_PointField::JoystickButton(bool down, int x, int y)
{
    CZQ_Sender sender = Sender();
    if (down) {
        m_cursorFollowOff = true;
        if (m_grabbed == -1) {
            POINT probe{x, y};
            HitTest(&probe);
        }
        if (m_callback)
            m_callback->ButtonDown(0, x, y, m_grabbed);
        Raise(kButtonDown, EListenerRule::None, [&](CZQ_PointFieldListener* l) {
            l->OnPointFieldButtonDown(&sender, 0, x, y, m_grabbed);
            return true;
        });
        return;
    }
    m_cursorFollowOff = false;
    ClearPressed();
    if (m_callback)
        m_callback->ButtonUp(0, x, y);
    Raise(kButtonUp, EListenerRule::None, [&](CZQ_PointFieldListener* l) {
        l->OnPointFieldButtonUp(&sender, 0, x, y);
        return true;
    });
    m_grabbed = -1;
}

void CZQ_PointField::JoystickMessage(UINT message, WPARAM buttons, LPARAM readings)
{
    // The readings over the device's axis ranges; empty ones give the minimum.
    const double xr = LOWORD(readings), yr = HIWORD(readings);
    const double xSpan = static_cast<double>(m_joyCaps.wXmax) - m_joyCaps.wXmin;
    const double ySpan = static_cast<double>(m_joyCaps.wYmax) - m_joyCaps.wYmin;
    m_joyX = static_cast<float>(m_x.minimum + (xSpan != 0 ? xr / xSpan : 0) * (m_x.maximum - m_x.minimum));
    m_joyY = static_cast<float>(m_y.minimum + (ySpan != 0 ? yr / ySpan : 0) * (m_y.maximum - m_y.minimum));
    const double v[2] = {m_joyX, m_y.maximum - m_joyY};
    const POINT pixel = ValueToPixel(v);
    if (message == MM_JOY1BUTTONDOWN || message == MM_JOY1BUTTONUP) {
        JoystickButton(message == MM_JOY1BUTTONDOWN, pixel.x, pixel.y);
        return;
    }
    if (buttons == JOY_BUTTON1) {
        if (m_grabbed == -1) {
            POINT probe = pixel;
            HitTest(&probe);
        }
        if (m_grabbed >= 0) {
            MovePoint(m_grabbed, {v[0], v[1]}, ZQPF_PT_JOYSTICK);
            PostPointMessage(m_grabbed, true);
            ReportPosition(pixel.x, pixel.y, m_grabbed);
        }
    }
    InvalidateRect(nullptr, TRUE);
}

void CZQ_PointField::PollJoystick()
{
    if (!m_joystick || m_joystick->Poll() < 0)
        return;
    DIJOYSTATE state{};
    HRESULT hr;
    while ((hr = m_joystick->GetDeviceState(sizeof(state), &state)) == DIERR_INPUTLOST) {
        const HRESULT acquired = m_joystick->Acquire();
        if (acquired != DIERR_INPUTLOST)
            return;
        if (m_joystick->Poll() < 0)
            return;
    }
    if (hr < 0)
        return;
    const int x = state.lX, y = state.lY;
    const int button = state.rgbButtons[0];
    const bool buttonChanged = button != m_joyPrevButton;
    const bool changed = static_cast<float>(x) != m_joyPrevX || static_cast<float>(y) != m_joyPrevY || buttonChanged;
    if (changed) {
        if (buttonChanged) {
            JoystickButton(button != 0, x, y);
        } else if (button && m_grabbed != -1) {
            POINT at{x, y};
            tagsZQPFPoint* p = PointAt(m_grabbed);
            if (p && (p->flags & ZQPF_PT_JOYSTICK)) {
                const ZQPFValue v = PixelToValue(at);
                const double asked[2] = {v.x, v.y};
                if (QueryMove(m_grabbed, asked)) {
                    const RECT& d = m_dragArea;
                    at.x = std::clamp(at.x, std::min(d.left, d.right), std::max(d.left, d.right));
                    at.y = std::clamp(at.y, std::min(d.top, d.bottom), std::max(d.top, d.bottom));
                    MovePoint(m_grabbed, v, ZQPF_PT_JOYSTICK);
                }
            }
            PostPointMessage(m_grabbed, true);
            ReportPosition(at.x, at.y, m_grabbed);
        }
    }
    m_joyPrevX = m_joyX;
    m_joyPrevY = m_joyY;
    m_joyX = static_cast<float>(x);
    m_joyY = static_cast<float>(y);
    m_joyPrevButton = button;
    InvalidateRect(nullptr, TRUE);
}

// ---- messages ----

LRESULT CZQ_PointField::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const UINT keys = static_cast<UINT>(wParam);
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_LBUTTONDOWN: ButtonDown(keys, at); return 0;
    case WM_MOUSEMOVE:
        if (keys & MK_LBUTTON)
            DragTo(at);
        else if (m_grabbed >= 0)
            ButtonUp(keys, at);
        return 0;
    case WM_LBUTTONUP: ButtonUp(keys, at); return 0;
    case WM_CAPTURECHANGED: {
        ClearPressed();
        OnPointSelected(-2);
        InvalidateRect(nullptr, TRUE);
        if (CWnd* taker = CWnd::FromHandle(reinterpret_cast<HWND>(lParam)); taker && Messages())
            taker->PostMessage(ZQPF_MSG_POINT, static_cast<WPARAM>(static_cast<UINT>(IndexWord(m_grabbed))), 0);
        ReportPosition(0, 0, m_grabbed);
        m_grabbed = -1;
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        if (!(m_flags & ZQPF_ENABLE_LEFTDBCLICK))
            return 0;
        POINT p = at;
        const int index = HitTest(&p);
        tagsZQPFPoint* pt = PointAt(index);
        if (!pt)
            return 0;
        pt->x = pt->defaultX;
        pt->y = pt->defaultY;
        const double value[2] = {pt->x, pt->y};
        SetPoint(index, value);
        OnPointSelected(index);
        if (m_callback)
            m_callback->PointMoved(index);
        CZQ_Sender sender = Sender();
        Raise(kPointMoved, EListenerRule::None,
              [&](CZQ_PointFieldListener* l) { return l->OnPointFieldPointMoved(&sender, index) || true; });
        InvalidateRect(nullptr, TRUE);
        ReportPosition(p.x, p.y, index);
        PostPointMessage(index, false);
        return 0;
    }
    case WM_RBUTTONDOWN: {
        if (!m_rightClick)
            return 0;
        POINT p = at;
        const int index = HitTest(&p);
        if (index < 0)
            return 0;
        if (Messages() && m_notify && m_notify->GetSafeHwnd())
            m_notify->PostMessage(ZQPF_MSG_RIGHTCLICK,
                                  (static_cast<WPARAM>(p.y) << 16) | (static_cast<WPARAM>(p.x) & 0xFFFF),
                                  static_cast<LPARAM>(index));
        if (m_callback)
            m_callback->RightButtonDown(keys, p.x, p.y, index);
        CZQ_Sender sender = Sender();
        Raise(kRightButtonDown, EListenerRule::None, [&](CZQ_PointFieldListener* l) {
            l->OnPointFieldRightButtonDown(&sender, keys, p.x, p.y, index);
            return true;
        });
        return 0;
    }
    case ZQ_MSG_FORWARDED_WHEEL: {
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        POINT probe = cursor;
        const int index = HitTest(&probe);
        if (tagsZQPFPoint* p = PointAt(index))
            p->wheelTotal += static_cast<short>(LOWORD(wParam));
        PostPointMessage(index, false);
        ReportPosition(cursor.x, cursor.y, index);
        return 1;
    }
    case MM_JOY1BUTTONDOWN:
    case MM_JOY1BUTTONUP:
    case MM_JOY1MOVE: JoystickMessage(message, wParam, lParam); return 1;
    case WM_TIMER: PollJoystick(); return 0;
    case WM_DESTROY:
        if (m_joystickActive)
            KillTimer(ZQPF_TIMER_JOYSTICK);
        return CZQ_SimpleControl::WindowProc(message, wParam, lParam);
    case WM_SIZE: return 0;
    default: return CZQ_SimpleControl::WindowProc(message, wParam, lParam);
    }
}

// ---- painting ----

void CZQ_PointField::MakeSurface(CDC* reference)
{
    const int w = m_surfaceRect.right - m_surfaceRect.left, h = m_surfaceRect.bottom - m_surfaceRect.top;
    HDC ref = reference->GetSafeHdc();
    m_surface.dc = CreateCompatibleDC(ref);
    m_surface.bitmap = CreateCompatibleBitmap(ref, std::max(1, w), std::max(1, h));
    LOGFONT font{};
    font.lfHeight = 12;
    std::snprintf(font.lfFaceName, sizeof(font.lfFaceName), "%s", "Arial");
    m_surface.font = CreateFontIndirect(&font);
    m_surface.brush = CreateSolidBrush(RGB(0, 0, 0));
    m_surface.pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m_surfaceMade = true;
}

void CZQ_PointField::ClearToKey()
{
    const RECT r{0, 0, m_valueArea.right, m_valueArea.bottom};
    HBRUSH key = CreateSolidBrush(kPointPictureKey);
    FillRect(m_surface.dc, &r, key);
    DeleteObject(key);
}

void CZQ_PointField::TakeStage(int stage)
{
    m_stages[static_cast<size_t>(stage)].Recreate(m_surface.dc, &m_composition,
                                                  m_stageOpacity[static_cast<size_t>(stage)], true);
}

void CZQ_PointField::Paint()
{
    CPaintDC paint(this);
    if (!m_surfaceMade)
        MakeSurface(&paint);
    HDC dc = m_surface.dc;
    CDC* surface = CDC::FromHandle(dc);
    HGDIOBJ oldBitmap = SelectObject(dc, m_surface.bitmap);
    HGDIOBJ oldBrush = SelectObject(dc, m_surface.brush);
    HGDIOBJ oldPen = SelectObject(dc, m_surface.pen);
    HGDIOBJ oldFont = SelectObject(dc, m_surface.font);
    const bool ml = m_flags & ZQPF_USE_MULTI_LAYER_MODEL;
    const int w = m_surfaceRect.right - m_surfaceRect.left, h = m_surfaceRect.bottom - m_surfaceRect.top;
    surface->FillSolidRect(0, 0, w, h, m_backgroundColour);
    SetBkMode(dc, TRANSPARENT);
    if (!m_background.IsEmpty())
        m_background.Draw(dc, 0, 0, SRCCOPY);
    if (ml)
        TakeStage(0);
    if (m_clip)
        ExtSelectClipRgn(dc, m_clip, RGN_COPY);
    if (ml)
        ClearToKey();
    CZQ_Sender sender = Sender();
    Raise(kDrawBackground, EListenerRule::None, [&](CZQ_PointFieldListener* l) {
        l->OnPointFieldDrawBackground(&sender, surface);
        return true;
    });
    if (ml)
        TakeStage(1), ClearToKey();
    Raise(kDrawMiddle, EListenerRule::None, [&](CZQ_PointFieldListener* l) {
        l->OnPointFieldDrawMiddle(&sender, surface);
        return true;
    });
    if (ml)
        TakeStage(2), ClearToKey();
    // Under the points: the callback object, else the draw function, else
    // the control's own stages.
    if (m_callback || !m_drawFunction) {
        if (m_callback)
            m_callback->DrawBeforePoints1(m_notify, surface);
        else
            DrawBeforePoints1(surface);
        if (ml)
            TakeStage(1), ClearToKey();
        if (m_callback)
            m_callback->DrawBeforePoints2(m_notify, surface);
        else
            DrawBeforePoints2(surface);
        if (ml)
            TakeStage(2), ClearToKey(), ClearToKey();
    } else {
        m_drawFunction(m_notify, surface);
        if (ml)
            TakeStage(1), ClearToKey(), ClearToKey();
    }
    DrawPoints(surface);
    if (ml)
        TakeStage(3);
    if (m_infoBox)
        DrawInfoBox(surface);
    if (ml)
        ClearToKey();
    Raise(kDrawAfterPoints, EListenerRule::None, [&](CZQ_PointFieldListener* l) {
        l->OnPointFieldDrawAfterPoints(&sender, surface);
        return true;
    });
    if (m_callback)
        m_callback->DrawAfterPoints(surface);
    else
        DrawAfterPoints(surface);
    if (ml) {
        TakeStage(4);
        ComposeLayers(&paint);
    } else {
        if (m_flags & ZQPF_ENABLE_JOYSTICK)
            DrawJoystickCross(surface);
        BitBlt(paint.GetSafeHdc(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBitmap);
}

void CZQ_PointField::DrawPoints(CDC* cdc)
{
    HDC dc = cdc->GetSafeHdc();
    const bool layered = GetAlphaBlendProc() != nullptr;
    const BYTE alpha = m_opacity == -1 ? 255 : static_cast<BYTE>(m_opacity);
    const bool ml = m_flags & ZQPF_USE_MULTI_LAYER_MODEL;
    CZQDCLayer pointsLayer;
    const bool useLayer = layered && m_opacity != 255 && !ml;
    if (useLayer)
        pointsLayer.Recreate(dc, &m_valueArea, static_cast<BYTE>(m_opacity & 0xFF), true);
    std::vector<tagsZQPFPoint> sorted(m_points.begin(), m_points.begin() + std::max(0, m_pointCount));
    std::sort(sorted.begin(), sorted.end(),
              [](const tagsZQPFPoint& a, const tagsZQPFPoint& b) { return a.orderKey < b.orderKey; });
    if (m_reverse)
        std::reverse(sorted.begin(), sorted.end());
    CZQ_Sender sender = Sender();
    for (const tagsZQPFPoint& pt : sorted) {
        const double v[2] = {pt.x, pt.y};
        const POINT p = ValueToPixel(v);
        if (pt.hidden)
            continue;
        const size_t n = static_cast<size_t>(pt.picture - 1);
        if (pt.picture >= 1 && n < m_pictures.size() && n < m_hotSpots.size() && m_pictures[n]) {
            const int x = p.x - m_hotSpots[n].x, y = p.y - m_hotSpots[n].y;
            if ((!layered && m_opacity != 255) || m_oldWindows)
                m_pictures[n]->DrawAlphaKeyed(dc, x, y, kPointPictureKey, alpha);
            else
                m_pictures[n]->DrawColorKeyed(dc, x, y, kPointPictureKey, 0, false);
        }
        if (m_callback)
            m_callback->DrawPoint(pt.userValue, p, cdc);
        Raise(kDrawPoint, EListenerRule::None, [&](CZQ_PointFieldListener* l) {
            l->OnPointFieldDrawPoint(&sender, pt.userValue, p, cdc);
            return true;
        });
    }
    if (useLayer) {
        CZQDCLayer drawn(dc, &m_valueArea, alpha);
        pointsLayer.BlendLayer(drawn);
        pointsLayer.BlitTo(dc, &m_valueArea);
    }
}

bool CZQ_PointField::DrawInfoBox(CDC* cdc)
{
    if (m_pointCount <= 0)
        return false;
    int pressed = -1;
    for (int i = 0; i < m_pointCount; ++i)
        if (m_points[static_cast<size_t>(i)].pressed)
            pressed = i;
    if (pressed < 0)
        return false;
    const ZQPFValue value = GetPoint(pressed);
    const double v[2] = {value.x, value.y};
    const POINT p = ValueToPixel(v);
    const int left = std::max(0, static_cast<int>(p.x) - 85), top = std::max(0, static_cast<int>(p.y) - 50);
    const int height = (m_flags & ZQPF_INFO_LINES3) ? 39 : 25;
    HDC dc = cdc->GetSafeHdc();
    HBRUSH brush = CreateSolidBrush(m_infoColour);
    HPEN pen = CreatePen(PS_SOLID, 1, m_infoColour + 100);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Rectangle(dc, left, top, left + 85, top + height);
    LOGFONT lf{};
    lf.lfHeight = -11; // 8 points at 96 pixels per inch
    std::snprintf(lf.lfFaceName, sizeof(lf.lfFaceName), "%s", "Arial");
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    const COLORREF oldBack = SetBkColor(dc, m_infoColour);
    const COLORREF oldText = ::SetTextColor(dc, m_infoTextColour);
    const tagsZQPFPoint& pt = m_points[static_cast<size_t>(pressed)];
    const std::pair<POINT, const char*> texts[] = {{{left + 5, top + 1}, pt.title},
                                                   {{left + 5, top + 11}, pt.line2Label},
                                                   {{left + 45, top + 11}, pt.line2Text},
                                                   {{left + 5, top + 25}, pt.line3Label},
                                                   {{left + 50, top + 25}, pt.line3Text}};
    for (const auto& [at, text] : texts)
        TextOut(dc, at.x, at.y, text, static_cast<int>(strnlen(text, 64)));
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SetBkColor(dc, oldBack);
    ::SetTextColor(dc, oldText);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    ClearPressed();
    return true;
}

void CZQ_PointField::ComposeLayers(CDC* target)
{
    if (!(m_flags & ZQPF_USE_MULTI_LAYER_MODEL))
        return;
    m_stages[3].SetAlpha(m_opacity == -1 ? 255 : static_cast<BYTE>(m_opacity & 0xFF));
    CZQDCLayer result(m_stages[0]);
    const RECT& r = m_composition;
    // Key-colour pixels of a layer leave the result as it is; the others
    // are mixed in with the layer's opacity.
    const auto lay = [&](const CZQDCLayer& layer) {
        if (!layer.IsValid())
            return;
        if (layer.GetAlpha() == 255) {
            TransparentBlitRect(result.GetDC(), &r, layer.GetDC(), &r, kPointPictureKey);
            return;
        }
        CZQDCLayer mixed(result);
        TransparentBlitRect(mixed.GetDC(), &r, layer.GetDC(), &r, kPointPictureKey);
        mixed.SetAlpha(layer.GetAlpha());
        result.BlendLayer(mixed);
    };
    if (m_extraMask & 0x1)
        lay(m_extras[0]);
    for (size_t i = 1; i < m_stageOrder.size(); ++i) {
        const int order = m_stageOrder[i];
        for (int stage = 1; stage <= 4; ++stage)
            if (order == (1 << stage)) {
                lay(m_stages[static_cast<size_t>(stage)]);
                if (m_extraMask & (1 << stage))
                    lay(m_extras[static_cast<size_t>(stage)]);
            }
    }
    result.BlitTo(target->GetSafeHdc(), &r);
    if (m_flags & ZQPF_ENABLE_JOYSTICK)
        DrawJoystickCross(target);
}

void CZQ_PointField::DrawJoystickCross(CDC* cdc)
{
    if (!cdc || !m_joystickActive)
        return;
    HDC dc = cdc->GetSafeHdc();
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const int cx = static_cast<int>(m_joyX);
    const int bottom = m_valueArea.bottom;
    const int cy = bottom - (bottom - static_cast<int>(m_joyY));
    MoveToEx(dc, cx - 10, cy, nullptr);
    LineTo(dc, cx + 10, cy);
    MoveToEx(dc, cx, cy - 10, nullptr);
    LineTo(dc, cx, cy + 10);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}
