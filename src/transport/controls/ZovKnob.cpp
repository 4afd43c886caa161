/*
 * Keeps an integer value, turns mouse and wheel messages into changes of it, sends the result to
 * the notify window and paints it as a strip frame or as a pointer line. Init, called directly or
 * through SetBitmaps or SetFrameStrip, sets the range and the modes that the handlers rely on. A
 * press steps the value once and takes the mouse capture. The drag that follows runs through
 * m_mousePhase: the first move puts the cursor on the pointer's circle, the next one is dropped,
 * and later ones turn the cursor's angle into a value.
 */
#include "transport/controls/ZovKnob.h"

#include "gui/controls/Knob.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "transport/controls/SkinBitmaps.h"
#include "transport/controls/SkinPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr double kRadiansPerDegree = 0.017453333333333335;
constexpr int kPointerInset = 6;
constexpr int kWheelStep = 10;

// The last mouse point of whichever knob was used last.
int g_lastMouseX = 0;
int g_lastMouseY = 0;

} // namespace

BEGIN_MESSAGE_MAP(CZovKnob, CStatic)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_MESSAGE(ZOVK_FORWARDED_WHEEL, OnForwardedWheel)
END_MESSAGE_MAP()

CZovKnob::CZovKnob() = default;

CZovKnob::~CZovKnob() = default;

// ---- set-up --------------------------------------------------------------------------------

void CZovKnob::Init(int id, int maximum, int defaultValue, COLORREF keyColour, int value, CWnd* notifyWindow,
                    DWORD flags)
{
    // The id, the range and the values are held in 16 bits, so callers must stay within that
    // range. The value is stored here without clamping; drawing and stepping clamp it themselves.
    m_id = static_cast<int16_t>(id);
    m_maximum = static_cast<int16_t>(maximum);
    m_defaultValue = static_cast<int16_t>(defaultValue);
    m_keyColour = keyColour;
    m_value = m_rememberedValue = static_cast<int16_t>(value);
    m_notifyWindow = notifyWindow;
    m_flags = flags | ZOVK_ALWAYS;
    m_transparent = flags & ZOVK_TRANSPARENT;
    m_fullTurn = flags & ZOVK_FULL_TURN;
    // Strip mode is reset here, which is why SetFrameStrip may switch it on only after its call of
    // Init.
    m_frameStrip = false;
}

int CZovKnob::SetBitmaps(int id, int maximum, int defaultValue, const CDIB* picture, int value, CWnd* notifyWindow,
                         DWORD flags, int left, int top, int right, int bottom)
{
    Init(id, maximum, defaultValue, ZOVK_KEY_COLOUR, value, notifyWindow, flags);
    if (picture && (left == right || top == bottom))
        return CutSkinBitmap(&m_face, picture, RECT{0, 0, picture->GetWidth(), picture->GetHeight()});
    return CutSkinBitmap(&m_face, picture, RECT{left, top, right, bottom});
}

int CZovKnob::SetFrameStrip(int id, int maximum, int defaultValue, const char* fileName, int value, CWnd* notifyWindow,
                            DWORD flags, int columns, int rows)
{
    Init(id, maximum, defaultValue, ZOVK_KEY_COLOUR, value, notifyWindow, flags);
    m_columns = columns;
    m_rows = rows;
    m_frames = columns * rows;
    m_frameStrip = true;
    m_flags |= ZOVK_FRAME_STRIP;
    CDIB* loaded = nullptr;
    const int result = LoadDefaultSkinPicture(fileName, &loaded, true, nullptr);
    // The smart pointer takes ownership and frees the picture of an earlier set-up. While it is
    // null, DrawKnob draws nothing in strip mode.
    m_frameStripPicture.reset(loaded);
    return result;
}

// ---- value -----------------------------------------------------------------------------------

int CZovKnob::Clamped(int value) const { return std::clamp(value, 0, std::max<int>(0, m_maximum)); }

void CZovKnob::NotifyValue() const
{
    // SendMessage returns only after the window has handled the value, so that handler runs in the
    // middle of the knob's own mouse or wheel handling.
    if (m_notifyWindow && m_notifyWindow->GetSafeHwnd())
        m_notifyWindow->SendMessage(ZOVK_MSG_VALUE, static_cast<WPARAM>(m_id), static_cast<LPARAM>(m_value));
}

void CZovKnob::Repaint()
{
    if (m_flags & ZOVK_REDRAW_NOW)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    else
        Invalidate(TRUE);
}

void CZovKnob::StepBy(int delta)
{
    // With maximum 100 and a full turn, 95 + 10 = 105 becomes 5 and 5 - 10 = -5 becomes 95;
    // without it they end at 100 and 0. A single wrap is applied, and the clamp below catches what
    // a larger step leaves over.
    int value = m_value + delta;
    // A full turn wraps past either end.
    if (m_fullTurn && m_maximum > 0) {
        if (value > m_maximum)
            value -= m_maximum;
        else if (value < 0)
            value += m_maximum;
    }
    m_value = static_cast<int16_t>(Clamped(value));
    NotifyValue();
    Invalidate(TRUE);
}

// ---- drawing -------------------------------------------------------------------------------

int CZovKnob::ClientWidth() const
{
    RECT client{0, 0, 0, 0};
    if (GetSafeHwnd())
        GetClientRect(&client);
    return client.right - client.left;
}

double CZovKnob::AngleOfValue(int value) const
{
    // With maximum 100 in 300-degree mode, value 50 gives 150 + 30 = 180 degrees. The 30 degrees
    // are half of the gap at the bottom.
    const double degrees = m_maximum > 0 ? static_cast<double>(Clamped(value)) * (m_fullTurn ? 360 : 300) / m_maximum
                                         : 0.0;
    return (degrees + (m_fullTurn ? 0 : 30)) * kRadiansPerDegree;
}

POINT CZovKnob::PointerEnd() const
{
    const int c = ClientWidth() / 2;
    int length = (m_flags & ZOVK_POINTER_SHORTER_6) ? c - 2 * kPointerInset : c - kPointerInset;
    if (m_flags & ZOVK_POINTER_SHORTER_3)
        length -= 3;
    // Angle 0 points straight down and grows clockwise, because client y runs downwards: 30
    // degrees lies at the lower left and 180 degrees at the top.
    const double angle = AngleOfValue(m_value);
    return {static_cast<LONG>(c - length * std::sin(angle)), static_cast<LONG>(c + length * std::cos(angle))};
}

void CZovKnob::DrawKnob(CDC& dc)
{
    const int w = ClientWidth();
    const HDC hdc = dc.GetSafeHdc();
    if (m_frameStrip) {
        if (!m_frameStripPicture || m_frames <= 0 || m_maximum <= 0 || m_columns <= 0)
            return;
        // With maximum 100 and 64 frames, value 50 picks frame 32, while value 100 would give 64,
        // one past the end, and is pulled back to 63. In 8 columns frame 32 lies in column 0 of
        // row 4; the offsets step by the client width, so a frame must be as wide as the control.
        int frame = Clamped(m_value) * m_frames / m_maximum;
        if (frame == m_frames)
            frame = m_frames - 1;
        m_frameStripPicture->Draw(hdc, 0, 0, w, w, frame % m_columns * w, frame / m_columns * w, FALSE);
        return;
    }
    // The face needs the key colour that SetBitmaps passes to Init; with another colour the
    // pointer line is drawn alone.
    if (m_keyColour == ZOVK_KEY_COLOUR && m_face.GetHeader()) {
        if (m_transparent)
            m_face.DrawTransparent(hdc, 0, 0, 0, 0, -1, -1, ZOVK_KEY_COLOUR);
        else
            m_face.DrawAt(hdc, 0, 0);
    }
    const int c = w / 2;
    const POINT end = PointerEnd();
    CPen pen;
    pen.CreatePen(PS_SOLID, 2, m_value == m_defaultValue ? m_pointerAtDefault : m_pointerColour);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(c, c);
    dc.LineTo(end.x, end.y);
    // The old pen goes back before `pen` is destroyed, since a GDI object must not be deleted
    // while it is selected.
    dc.SelectObject(old);
}

// TRUE tells Windows that the background is done, so no brush fill shows between two paints.
BOOL CZovKnob::OnEraseBkgnd(CDC*) { return TRUE; }

void CZovKnob::OnPaint()
{
    CPaintDC dc(this);
    DrawKnob(dc);
}

// ---- mouse ---------------------------------------------------------------------------------

void CZovKnob::PostToParent(UINT message, UINT flags, CPoint point)
{
    // Posting lets the knob's handler finish before the parent reacts. The point stays in the
    // knob's client coordinates.
    if (CWnd* parent = GetParent())
        ::PostMessage(parent->GetSafeHwnd(), message, flags, MAKELPARAM(point.x, point.y));
}

void CZovKnob::OnLButtonDown(UINT, CPoint point)
{
    g_lastMouseX = point.x;
    g_lastMouseY = point.y;
    // The first press of a double click already steps by one, so a value within 1 of the default
    // is not remembered. With default 50 and value 80, the press stores 80 and steps to 81, and
    // the double click sets 50; the next pair steps to 51 and then brings back 80.
    if (std::abs(m_value - m_defaultValue) > 1)
        m_rememberedValue = m_value;
    StepBy(point.x > ClientWidth() / 2 ? 1 : -1);
    // The capture keeps the moves coming when the drag leaves the window, and OnMouseMove turns
    // the knob only while it is held.
    SetCapture();
    m_mousePhase = 1;
    Default();
}

void CZovKnob::OnMouseMove(UINT flags, CPoint point)
{
    if (!(flags & MK_LBUTTON) || GetCapture() != this) {
        Default();
        return;
    }
    RECT client;
    GetClientRect(&client);
    const int h = client.bottom - client.top;
    if (m_maximum > 0 && m_mousePhase == 1) {
        // The cursor goes onto the pointer's circle, so the turn starts there.
        const double g = static_cast<double>(m_value) / m_maximum;
        // These angles run counter-clockwise from the right, unlike those of AngleOfValue, but
        // give the same places: in 300-degree mode g = 0 is 240 degrees (lower left), 0.5 is 90
        // (top) and 1 is -60 (lower right).
        const double angle = m_fullTurn ? (3 - 4 * g) * std::numbers::pi / 2 : (4 - 5 * g) * std::numbers::pi / 3;
        const int r = h / 2 - 1;
        POINT at{h / 2 + static_cast<int>(r * std::cos(angle)) + client.left,
                 client.top + h / 2 - static_cast<int>(r * std::sin(angle))};
        ClientToScreen(&at);
        // The phase changes before the cursor is moved, so that the move message this causes is
        // dropped below and not read as a turn.
        m_mousePhase = 2;
        ::SetCursorPos(at.x, at.y);
        return;
    }
    if (m_maximum > 0 && m_mousePhase == 2) {
        m_mousePhase = 0; // the move of the cursor placement
        return;
    }
    int value = m_value;
    if (m_maximum > 0) {
        // The point is taken relative to the centre, with half the height used both ways, so the
        // control is expected to be square. With maximum 100 and value 95 in 300-degree mode, a
        // fraction of 0.02 differs by 0.93 and is ignored, while 0.75 gives 75.
        const double m = CZQ_Knob::AngleToFraction(point.x - h / 2 - client.left, point.y - client.top - h / 2,
                                                   m_fullTurn);
        // In 300-degree mode a jump across the gap is ignored.
        if (m_fullTurn || std::fabs(static_cast<double>(m_value) / m_maximum - m) < 0.5)
            value = static_cast<int>(m * m_maximum);
    } else {
        value += (point.x - g_lastMouseX) + (g_lastMouseY - point.y);
    }
    g_lastMouseX = point.x;
    g_lastMouseY = point.y;
    m_value = static_cast<int16_t>(Clamped(value));
    NotifyValue();
    Repaint();
    Default();
}

void CZovKnob::OnLButtonUp(UINT flags, CPoint point)
{
    ReleaseCapture();
    PostToParent(WM_LBUTTONUP, flags, point);
    Default();
}

void CZovKnob::OnLButtonDblClk(UINT flags, CPoint point)
{
    const int w = ClientWidth();
    // Windows sends a double click in place of the second press, so in the outer quarters it
    // counts as one more step and fast clicking loses none. At width 60 these are x below 15 and
    // above 45.
    if (!m_frameStrip && (point.x < w / 4 || point.x > 3 * w / 4)) {
        OnLButtonDown(flags, point);
        return;
    }
    m_value = std::abs(m_value - m_defaultValue) <= 1 ? m_rememberedValue : m_defaultValue;
    NotifyValue();
    Invalidate(TRUE);
    PostToParent(WM_LBUTTONDBLCLK, flags, point);
    Default();
}

void CZovKnob::OnRButtonDown(UINT, CPoint)
{
    NotifyValue();
    Default();
}

LRESULT CZovKnob::OnForwardedWheel(WPARAM wParam, LPARAM)
{
    const short delta = static_cast<short>(wParam);
    const int step = GetKeyState(VK_SHIFT) < 0 ? 1 : kWheelStep;
    // With step 10 and value 47, wheel up goes to 40 and then to 50, and wheel down goes to 50 and
    // then to 40, so either way the value lands on the neighbouring multiple.
    if ((m_flags & ZOVK_SNAP_WHEEL) && m_value % step != 0) {
        // Onto a multiple first: down for a step up, up for a step down.
        m_value = static_cast<int16_t>(delta > 0 ? m_value - m_value % step : m_value - m_value % step + step);
    }
    StepBy(delta > 0 ? step : -step);
    return 1;
}
