/*
 * Turns mouse drags on a picture band into shuttle and jog commands for the one handler that
 * GetShuttleButtons returns. The base class keeps a deflection in m_value: a mouse move changes
 * it, repaints the band shifted to match and sends a WM_COMMAND code through Notify. The two
 * derived classes name themselves as the receiver, so each code comes straight back into their own
 * WindowProc, which starts, steers or stops the handler. The shuttle maps the deflection to a
 * speed, the jog maps it to an offset in seconds, and letting go of the button returns the
 * deflection to 0.
 */
#include "transport/ShuttleControls.h"

#include "transport/ShuttleHandler.h"

#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "core/UsageCounterServices.h"
#include "gui/dialogs/SkinFiles.h"
#include "model/TimeFormats.h"
#include "platform/mfc/DC.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/UserTypes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

IMPLEMENT_DYNAMIC(CShuttleControl_CButton, CButton)

namespace {

// Matched to kJogFramesPerUnit: a notch of 120 gives -0.0667, and at 25 frames per second
// OffsetFactor multiplies it by 15 / 25 to -0.04 s, which is one frame.
constexpr double kWheelStep = -0.0005555555555555556; // one notch of 120: a fifteenth backwards
constexpr double kJogFramesPerUnit = 15;

void CountSessionUse(const char* name) { GetUsageCounterServices().CountUse(name, "SESSION", 0, 1, 1); }

bool IsShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// The band columns a0 .. a1 of one row averaged, each source pixel weighted by its overlap.
void AverageColumns(const BYTE* row, int width, int bytesPerPixel, double a0, double a1, BYTE* out)
{
    double sum[3] = {0, 0, 0}, weights = 0;
    // Walks from one pixel boundary to the next: a0 = 1.5 and a1 = 3 take half of pixel 1 and the
    // whole of pixel 2, divided by a weight of 1.5.
    for (double x = a0; x < a1;) {
        const double next = std::min(std::floor(x) + 1, a1);
        const double weight = next - x;
        // Columns outside the band repeat its edge pixel, which keeps the read inside the row when
        // the control is wider than the band.
        const int index = std::clamp(static_cast<int>(std::floor(x)), 0, width - 1);
        for (int c = 0; c < 3; ++c)
            sum[c] += row[index * bytesPerPixel + c] * weight;
        weights += weight;
        x = next;
    }
    if (a1 <= a0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    weights = std::max(weights, 0.0001);
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<BYTE>(std::clamp(std::lround(sum[c] / weights), 0L, 255L));
}

} // namespace

CShuttleControl_CButton::CShuttleControl_CButton() = default;

CShuttleControl_CButton::~CShuttleControl_CButton() { delete m_frame; }

BOOL CShuttleControl_CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The low word holds the styles specific to buttons; the window styles in the high word are
    // kept.
    if (!CButton::Create(caption, style & ~0xFFFFu, rect, parent, id))
        return FALSE;
    // A band that cannot be loaded does not fail Create: the window exists, and Paint draws
    // nothing while m_band is empty.
    LoadBand();
    Invalidate();
    return TRUE;
}

void CShuttleControl_CButton::SetBand(const char* file, bool drum)
{
    // Only the name is stored; the picture changes at the next LoadBand, so this belongs before
    // Create.
    m_bandFile = file ? file : "";
    m_drum = drum;
}

void CShuttleControl_CButton::SetFrame(const RECT& inner, const RECT& rect, const CZQ_DIBBase* skin)
{
    m_innerRect = inner;
    m_controlRect = rect;
    // m_frame is owned here and replaced by each call. Without a skin the rectangles still count,
    // so BandArea keeps its margins and Paint draws the band alone.
    delete m_frame;
    m_frame = nullptr;
    if (!skin)
        return;
    m_frame = new CZQ_DIB;
    if (!m_frame->CopyFrom(*skin, &rect)) {
        delete m_frame;
        m_frame = nullptr;
    }
}

double CShuttleControl_CButton::GetDragSensitivity(UINT) { return 1.0; }

CWnd* CShuttleControl_CButton::GetParentWnd() { return GetParent(); }

void CShuttleControl_CButton::Redraw()
{
    CClientDC dc(this);
    Paint(dc.GetSafeHdc());
}

bool CShuttleControl_CButton::LoadBand()
{
    std::string path = m_bandFile;
    char absolute[260] = {0};
    // A relative name is resolved with GetProgramFilePath and kept as it is if the result does not
    // fit the buffer; a path found by BuildSkinFilePath then takes precedence over both.
    if (!std::filesystem::path(path).is_absolute() &&
        GetProgramFilePath(absolute, path.c_str(), sizeof absolute) < static_cast<int>(sizeof absolute))
        path = absolute;
    std::string skinned;
    if (BuildSkinFilePath(skinned, path.c_str(), true, true))
        path = skinned;
    // AverageColumns reads three colour bytes per pixel, so a picture of another depth is dropped
    // like a missing one.
    if (m_band.LoadFile(path.c_str()) && (m_band.GetBitCount() == 24 || m_band.GetBitCount() == 32))
        return true;
    m_band.Free();
    ShowMessageText(("\"" + m_bandFile + "\" missing.").c_str(), 0);
    return false;
}

void CShuttleControl_CButton::Notify(WORD code)
{
    // SendMessage returns after the receiver has acted, so the handler is already started or
    // stopped when the caller's next line runs.
    if (CWnd* target = GetParentWnd())
        target->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

RECT CShuttleControl_CButton::BandArea() const
{
    RECT area;
    GetClientRect(&area);
    // The margins between the two rectangles are applied to the client area: a control from 10 to
    // 110 with an inner part from 14 to 106 leaves 4 pixels free on each side.
    if (!IsRectEmpty(&m_controlRect) && !IsRectEmpty(&m_innerRect)) {
        area.left += m_innerRect.left - m_controlRect.left;
        area.top += m_innerRect.top - m_controlRect.top;
        area.right -= m_controlRect.right - m_innerRect.right;
        area.bottom -= m_controlRect.bottom - m_innerRect.bottom;
    }
    return area;
}

bool CShuttleControl_CButton::RenderBand(CZQ_DIB& out, int width, int height) const
{
    if (m_band.IsEmpty() || width < 1 || height < 1 || !out.Create(width, height, 24, 0))
        return false;
    const int bandWidth = m_band.GetWidth(), bandHeight = m_band.GetHeight();
    const double W = bandWidth, d = width;
    // Limits the picture only, so that it stops short of the band's ends; m_value itself may run
    // further.
    const double u = std::clamp(m_value, -0.9, 0.9);
    for (int j = 0; j < width; ++j) {
        double a0, a1;
        if (m_drum) {
            // With 400 band columns the drum shows 100 to about 300 at rest and 10 to about 210 at
            // 0.9. The arcsine packs more band columns into a picture column towards the sides,
            // which makes the flat band look like a cylinder.
            auto at = [&](double column) {
                return (1 - u) * W * 0.25 +
                       (std::asin(std::clamp(column * 2 / (d + 0.01) - 1, -1.0, 1.0)) + std::numbers::pi / 2) *
                           (W * 0.5 - 0.01) / std::numbers::pi;
            };
            a0 = at(j);
            a1 = at(j + 0.99);
        } else {
            // A window as wide as the control slides over the band: with 400 band columns and a
            // width of 100 it starts at column 150 at rest and at 15 for a value of 0.9.
            a0 = u * (W - d) * -0.5 + W / 2 - d / 2 + j;
            a1 = a0 + 1;
        }
        for (int y = 0; y < height; ++y) {
            const int sourceRow = std::min(bandHeight - 1, y * bandHeight / height);
            AverageColumns(m_band.GetRowAddress(sourceRow), bandWidth, m_band.GetBitCount() / 8, a0, a1,
                           out.GetRowAddress(y) + j * 3);
        }
    }
    return true;
}

void CShuttleControl_CButton::Paint(HDC dc)
{
    RECT client;
    GetClientRect(&client);
    if (m_band.IsEmpty() || client.right - client.left <= 1 || !dc)
        return;
    const RECT area = BandArea();
    if (m_frame) {
        tagsZQGUIGenericOptions options;
        InitGenericOptions(&options);
        options.borders = {m_innerRect.left - m_controlRect.left, m_innerRect.top - m_controlRect.top,
                           m_controlRect.right - m_innerRect.right, m_controlRect.bottom - m_innerRect.bottom};
        m_frame->DrawWithParams(dc, &client, &options);
    }
    CZQ_DIB picture;
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (RenderBand(picture, width, height))
        picture.StretchDraw(dc, area.left, area.top, width, height, 0, 0, width, height, SRCCOPY);
}

LRESULT CShuttleControl_CButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        m_lastX = GET_X_LPARAM(lParam);
        m_lastY = GET_Y_LPARAM(lParam);
        Notify(SHUTTLE_CODE_DOWN);
        // Read after the notification, so a value changed by its receiver is where the drag
        // starts.
        m_previousValue = m_value;
        SetFocus();
        SetCapture();
        return 0;
    case WM_MOUSEMOVE: {
        if (GetCapture() != this)
            return 0;
        RECT client;
        GetClientRect(&client);
        const int w = client.right - client.left;
        if (w <= 0)
            return 0;
        const int x = GET_X_LPARAM(lParam);
        // Adds the movement since the last message instead of measuring from the press, so a
        // change of sensitivity in mid-drag affects only the rest of it. 50 pixels on a width of
        // 200 add 0.5 at sensitivity 1.
        m_value = m_previousValue + GetDragSensitivity(static_cast<UINT>(wParam)) * (x - m_lastX) / w * 2;
        m_lastX = x;
        m_lastY = GET_Y_LPARAM(lParam);
        m_previousValue = m_value;
        Redraw();
        Notify(SHUTTLE_CODE_CHANGED);
        return 0;
    }
    case WM_LBUTTONUP:
        // Without the capture no drag is running, and an UP code would end a shuttle that was not
        // started here.
        if (GetCapture() == this) {
            ReleaseCapture();
            Notify(SHUTTLE_CODE_UP);
        }
        return 0;
    case WM_PAINT: {
        CPaintDC dc(this);
        Paint(dc.GetSafeHdc());
        return 0;
    }
    case WM_ERASEBKGND: return 0;
    case WM_ENABLE: {
        const LRESULT result = CButton::WindowProc(message, wParam, lParam);
        Redraw();
        return result;
    }
    case WM_KEYDOWN:
    case WM_KEYUP: Redraw(); return 0;
    default: return CButton::WindowProc(message, wParam, lParam);
    }
}

double ShuttleSpeedForDeflection(double v)
{
    if (v > 2)
        return 99;
    if (v < -2)
        return -99;
    // Deflection 1 gives 9, and 0.3 gives about 0.995, which QuantizeShuttleSpeed rounds to 1.
    // Subtracting 1 makes both branches meet at 0.
    return v >= 0 ? std::pow(10, v) - 1 : 1 - std::pow(10, -v);
}

void CTrakoShuttleControl_CButton::ApplySpeed()
{
    double speed = QuantizeShuttleSpeed(ShuttleSpeedForDeflection(m_value));
    // Multiplied after the rounding: deflection 1 goes from 9 to 90.
    if (IsShiftDown())
        speed *= 10;
    GetShuttleButtons().SetSpeed(speed);
}

LRESULT CTrakoShuttleControl_CButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CTransportShuttleButtons& handler = GetShuttleButtons();
    const bool shuttling = handler.IsActive() && handler.GetButtonAction() == SHUTTLE_ACTION_SHUTTLE;
    if (message == WM_COMMAND) {
        switch (HIWORD(wParam)) {
        case SHUTTLE_CODE_DOWN:
            CountSessionUse("UseShuttleMode");
            handler.EndCurrentAction();
            if (handler.Start(nullptr, 0))
                handler.SetButtonAction(SHUTTLE_ACTION_SHUTTLE);
            return 1;
        case SHUTTLE_CODE_UP:
            // The action is cleared and the handler stopped directly, without the saved speed that
            // EndAction restores for a jog.
            if (shuttling) {
                handler.SetButtonAction(SHUTTLE_ACTION_NONE);
                handler.Stop();
            }
            if (std::fabs(m_value) >= 1e-6) {
                m_value = 0;
                Redraw();
            }
            return 1;
        case SHUTTLE_CODE_CHANGED: ApplySpeed(); return 1;
        default: break;
        }
    }
    // Shift pressed or released with the mouse at rest sends no CHANGED code, so the speed is
    // worked out again here.
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && wParam == VK_SHIFT && shuttling) {
        ApplySpeed();
        return 1;
    }
    return CShuttleControl_CButton::WindowProc(message, wParam, lParam);
}

double CTrakoJogControl_CButton::GetDragSensitivity(UINT mouseFlags) { return (mouseFlags & MK_SHIFT) ? 5.0 : 1.0; }

double CTrakoJogControl_CButton::OffsetFactor() const
{
    ProjektInfo* project = GetShuttleButtons().GetProject();
    const double rate = project ? GetProjektFrameRate(project) : 0;
    // Seconds per unit of deflection: 15 frames at 25 per second are 0.6 s. Without a project or a
    // usable rate a unit is one second.
    return rate >= 1 ? kJogFramesPerUnit / rate : 1;
}

LRESULT CTrakoJogControl_CButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CTransportShuttleButtons& handler = GetShuttleButtons();
    const bool jogging = handler.IsActive() && handler.GetButtonAction() == SHUTTLE_ACTION_JOG;
    auto startJog = [&handler] {
        handler.EndCurrentAction();
        if (!handler.Start(nullptr, 0))
            return false;
        // The speed is saved before it is set to 0, because EndAction returns to it; with 0 the
        // position moves by the jog offset alone.
        handler.SetSavedSpeed(handler.GetSpeed());
        handler.SetSpeed(0);
        handler.SetButtonAction(SHUTTLE_ACTION_JOG);
        return true;
    };
    if (message == WM_MOUSEWHEEL) {
        CountSessionUse("UseJogModeMouseweel");
        // The cast to short keeps the sign of the wheel's direction, which HIWORD alone would
        // lose.
        double delta = static_cast<short>(HIWORD(wParam)) * kWheelStep;
        if (LOWORD(wParam) & MK_SHIFT)
            delta *= 5;
        if (jogging) {
            m_value += delta;
            Redraw();
            handler.SetOffset(m_value * OffsetFactor());
        } else if (startJog()) {
            // A jog for this one wheel step only.
            const double factor = OffsetFactor();
            // Start has just set the offset to 0, so this moves by delta alone, and ending the
            // action at once lets playback go on from there.
            handler.SetOffset((handler.GetOffset() / factor + delta) * factor);
            handler.EndCurrentAction();
        }
        return 1;
    }
    if (message == WM_COMMAND) {
        switch (HIWORD(wParam)) {
        case SHUTTLE_CODE_DOWN:
            CountSessionUse("UseJogMode");
            startJog();
            return 1;
        case SHUTTLE_CODE_CHANGED: handler.SetOffset(m_value * OffsetFactor()); return 1;
        case SHUTTLE_CODE_UP:
            if (jogging)
                handler.EndCurrentAction();
            if (std::fabs(m_value) >= 1e-6) {
                m_value = 0;
                Redraw();
            }
            return 1;
        default: break;
        }
    }
    return CShuttleControl_CButton::WindowProc(message, wParam, lParam);
}
