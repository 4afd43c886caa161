/*
 * A colour picker in the form of a hue and saturation disc with a reticle that the user drags. The
 * reticle's position is the picked colour: its angle gives the hue, its distance from the centre
 * divided by the zoom gives the saturation. Mouse input arrives through WindowProc or, when a
 * manager takes it, through OnDrawerMouseEvent; both end in the same handlers, which move the
 * reticle and notify the listeners. DrawInto keeps the rendered disc as a cached bitmap and
 * renders it again only when backgroundValid is false. Setup must succeed before anything is
 * drawn.
 */
#include "gui/controls/ColorWheel.h"

#include "gui/controls/SolidLine.h"
#include "gui/controls/Fader.h"
#include "gui/core/DCLayer.h"
#include "gui/core/SkinIni.h"

#include <algorithm>
#include <cmath>
#include <memory>

IMPLEMENT_DYNAMIC(CZQ_ColorWheel, CZQ_SimpleControl)

struct ColorWheelData {
    // The size all normalised coordinates refer to. Drawing reduces it to a square with the
    // client's shorter side.
    int width = 0, height = 0;
    // Cleared by a size or zoom change and set at the end of a complete rendering.
    bool backgroundValid = false;
    CZQ_DIB wheel;
    // Built over wheel and declared after it, so it is destroyed first.
    std::unique_ptr<CZQDCLayer> layer;
    CZQ_DIB reticle;
    POINT down{}, drag{};
    // The origin is the centre of the disc, y grows upward and one unit is the full width or
    // height, so the rim lies at 0.5.
    float px = 0, py = 0;           // normalised top-left corner of the reticle
    float offsetX = 0, offsetY = 0; // grab point relative to that corner
    int dragState = 1;              // 1 idle, 2 dragging the reticle
    COLORREF background = 0;
    COLORREF line = 0;
    unsigned flags = 0;
    // A hundredth of the vector from the disc centre to the reticle centre, as recorded by
    // UpdateDirection. It is the path for Ctrl plus mouse wheel.
    float dirX = 0, dirY = 0;
    int reticleOffset = 0;
    // The corner position that puts the reticle's centre on the disc's centre, once ResetHome has
    // run.
    float homeX = 0, homeY = 0;
    float savedX = 0, savedY = 0;
    bool toggled = false;
    bool notifying = false;
    // Reported as the hue when the saturation is 0, because the centre of the disc has no angle.
    float storedHue = 0;
    // At least 1. At zoom 2 the rim stands for a saturation of 50 percent instead of 100.
    float zoom = 1.0f;
    float lValue = 1.0f;

    int ReticleWidth() const { return reticle.IsEmpty() ? 0 : reticle.GetWidth(); }
    int ReticleHeight() const { return reticle.IsEmpty() ? 0 : std::abs(reticle.GetHeight()); }
    bool HasReticle() const { return ReticleWidth() > 0 && ReticleHeight() != 0; }
    // Half the reticle in normalised units (whole pixels).
    float HalfW() const { return width ? static_cast<float>(ReticleWidth() / 2) / width : 0.0f; }
    // The halving is done in whole pixels: a reticle 15 high on a wheel of 200 gives 7 / 200 =
    // 0.035. A wheel without height yields 0 instead of a division by zero.
    float HalfH() const { return height ? static_cast<float>(ReticleHeight() / 2) / height : 0.0f; }
};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr unsigned kStateDragging = 0x8;
// Suppresses only the window invalidation in Refresh; the redraw request is still sent.
constexpr unsigned kStateNoRefresh = 0x400;

// The HSV colour of a disc pixel as B, G, R bytes.
void HsvToBgr(double h, double s, double l, BYTE* out)
{
    // Six sectors of 60 degrees, with f as the position inside the sector. For h = 90, s = 1, l =
    // 1 the sector is 1 and f is 0.5, so r = 0.5, g = 1, b = 0 and the bytes are 0, 255, 127. The
    // modulo below maps h = 360 to sector 0, the same red as h = 0.
    const int k = static_cast<int>(h) / 60;
    const double f = h / 60 - k;
    const double p = l * (1 - s), q = l * (1 - s * f), t = l * (1 - s * (1 - f));
    double r, g, b;
    switch (k % 6) {
    case 0: r = l, g = t, b = p; break;
    case 1: r = q, g = l, b = p; break;
    case 2: r = p, g = l, b = t; break;
    case 3: r = p, g = q, b = l; break;
    case 4: r = t, g = p, b = l; break;
    default: r = l, g = p, b = q; break;
    }
    out[0] = static_cast<BYTE>(b * 255);
    out[1] = static_cast<BYTE>(g * 255);
    out[2] = static_cast<BYTE>(r * 255);
}

} // namespace

CZQ_ColorWheel::CZQ_ColorWheel() : m_data(new ColorWheelData) {}

CZQ_ColorWheel::~CZQ_ColorWheel() { delete m_data; }

// ---- set-up ----

bool CZQ_ColorWheel::Setup(CWnd* parent, int id, const tagsZQCWDescription* d)
{
    // Each option bit says which field of the description is valid; fields without their bit are
    // not applied. If the window steps fail, the wheel's own settings are still untouched.
    if (!parent || !d)
        return false;
    const DWORD o = d->options;
    // The shared window steps: subclass 0x1, create 0x2, move 0x8.
    const DWORD windowSteps = ((o & ZQCW_OPT_SUBCLASS) ? 0x1 : 0) | ((o & ZQCW_OPT_CREATE) ? 0x2 : 0) |
                              ((o & ZQCW_OPT_MOVEWINDOW) ? 0x8 : 0);
    if (!ApplyWindowSteps(parent, static_cast<UINT>(id), windowSteps, d->style, d->windowRect, 0, "STATIC"))
        return false;
    SetNotificationId(static_cast<unsigned>(id));
    if (o & ZQCW_OPT_INIT)
        m_data->flags = d->flags;
    if ((o & ZQCW_OPT_RETICLE_GRAPHICS) && d->backgroundDib)
        SetReticleGraphic(1, d->backgroundDib, &d->reticlePlacement);
    if (o & ZQCW_OPT_BACKGROUND_COLOR)
        SetWheelColor(1, &d->backgroundColor);
    if (o & ZQCW_OPT_LINE_COLOR)
        SetWheelColor(2, &d->lineColor);
    if (o & ZQCW_OPT_RETICLE_OFFSET)
        m_data->reticleOffset = d->reticleOffset;
    // Clamped to the range 0 to 1, so -0.5 becomes 0 and 1.7 becomes 1.
    if (o & ZQCW_OPT_SET_L_VALUE)
        m_data->lValue = d->lValue <= 0 ? 0.0f : std::min(d->lValue, 1.0f);
    // Comes last, because DrawInto paints nothing until the control is marked as set up.
    MarkSetUp();
    return true;
}

void CZQ_ColorWheel::MarkSetUp()
{
    const CZQSize<int> size = GetSize();
    m_data->width = size.cx;
    m_data->height = size.cy;
    CZQ_DrawnControl::MarkSetUp();
}

// The only valid index is 1. True means that the arguments were accepted: a failed copy leaves the
// wheel without a reticle and still returns true.
bool CZQ_ColorWheel::SetReticleGraphic(int index, CZQ_DIB* source, const RECT* placement)
{
    if (index != 1 || !source)
        return false;
    m_data->reticle.Free();
    if (!m_data->reticle.CopyFrom(*source, placement))
        m_data->reticle.Free();
    const CZQSize<int> size = GetSize();
    m_data->width = size.cx;
    m_data->height = size.cy;
    // A reticle whose corner was at the centre is now centred there.
    if (m_data->width && m_data->height) {
        // With a 16 pixel reticle on a wheel of 200 a corner at (0, 0) moves to (-0.04, 0.04). The
        // y part is added because y grows upward and the corner is the upper one.
        m_data->px -= static_cast<float>(m_data->ReticleWidth()) / (2.0f * m_data->width);
        m_data->py += static_cast<float>(m_data->ReticleHeight()) / (2.0f * m_data->height);
    }
    Refresh(true);
    return true;
}

// 1 selects the background around the disc, 2 the line colour used for the ticks and the reticle
// line. The value is only stored; no redraw is requested.
bool CZQ_ColorWheel::SetWheelColor(int which, const COLORREF* colour)
{
    if (!colour || (which != 1 && which != 2))
        return false;
    (which == 1 ? m_data->background : m_data->line) = *colour;
    return true;
}

float CZQ_ColorWheel::GetZoom() const { return m_data->zoom; }
CZQSize<int> CZQ_ColorWheel::GetWheelBitmapSize() const
{
    return m_data->wheel.IsEmpty() ? CZQSize<int>{} : CZQSize<int>{m_data->wheel.GetWidth(), m_data->wheel.GetHeight()};
}
CZQSize<int> CZQ_ColorWheel::GetWheelSize() const { return {m_data->width, m_data->height}; }

// ---- geometry ----

void CZQ_ColorWheel::ScreenToWheel(int x, int y, float* u, float* v) const
{
    // A size of 0 would divide by zero, hence the lower bound of 1. On a 200 by 200 wheel the
    // pixel (150, 50) becomes (0.25, 0.25), right of and above the centre.
    const int w = std::max(1, m_data->width), h = std::max(1, m_data->height);
    *u = static_cast<float>(x - m_data->width / 2) / w;
    *v = static_cast<float>(m_data->height - y - m_data->height / 2) / h;
}

// The stored corner is the top left one and y grows upward, so the centre lies at plus half the
// width and minus half the height.
void CZQ_ColorWheel::ReticleCentre(float* u, float* v) const
{
    *u = m_data->px + m_data->HalfW();
    *v = m_data->py - m_data->HalfH();
}

// Takes the wanted corner position but limits the centre. A centre of (0.6, 0.8) has distance 1
// and is scaled to (0.3, 0.4), which lies on the rim at 0.5; the half sizes then turn it back into
// a corner.
void CZQ_ColorWheel::MoveReticleTo(float u, float v)
{
    m_data->px = u;
    m_data->py = v;
    float cu, cv;
    ReticleCentre(&cu, &cv);
    const float d = std::sqrt(cu * cu + cv * cv);
    // Beyond the rim the centre stays on the rim in the same direction.
    if (d > 0.5f) {
        m_data->px = 0.5f * cu / d - m_data->HalfW();
        m_data->py = 0.5f * cv / d + m_data->HalfH();
    }
}

// Runs after each new placement by drag or by value, so the next ToggleHome saves that placement
// and goes to the centre. It also clears the stored hue, which matters to SetHueSat.
void CZQ_ColorWheel::ResetHome()
{
    m_data->homeX = -m_data->HalfW();
    m_data->homeY = m_data->HalfH();
    m_data->toggled = false;
    m_data->storedHue = 0;
}

void CZQ_ColorWheel::UpdateDirection()
{
    float u, v;
    ReticleCentre(&u, &v);
    // Dividing by 100 makes the recorded position number 100 on the line through the centre, so a
    // wheel step of 1.5 is 1.5 percent of the recorded distance.
    m_data->dirX = u / 100;
    m_data->dirY = v / 100;
}

// Gives the reticle's centre in percent of the radius, -100 to 100 across the disc, with y upward.
// On a wheel of 200 with a reticle 10 wide and px = 0.2 the corner is at pixel 140 and the centre
// at 145, so x is 45. Either pointer may be null.
void CZQ_ColorWheel::GetReticlePercent(float* x, float* y) const
{
    const float w = static_cast<float>(std::max(1, m_data->width)), h = static_cast<float>(std::max(1, m_data->height));
    const float cornerX = m_data->px * w + m_data->width / 2, cornerY = m_data->height / 2 - m_data->py * h;
    const float cx = cornerX + m_data->ReticleWidth() / 2.0f, cy = cornerY + m_data->ReticleHeight() / 2.0f;
    if (x)
        *x = 200 * (cx - m_data->width / 2) / w;
    if (y)
        *y = 200 * (m_data->height / 2 - cy) / h;
}

bool CZQ_ColorWheel::SetReticlePercent(float x, float y)
{
    // Truncation lets 100.4 pass, so small rounding errors do not reject a point on the rim. Each
    // axis is tested on its own and the distance is not, so unlike MoveReticleTo this does not
    // pull the reticle back to the rim.
    const auto inRange = [](float value) { return std::fabs(std::trunc(value)) <= 100; };
    // Refused while listeners are being called, so a listener cannot move the reticle from inside
    // a notification.
    if (m_data->notifying || !inRange(x) || !inRange(y))
        return false;
    // A factor of 0.005 turns 100 percent into the rim at 0.5.
    m_data->px = x * 0.005f - m_data->HalfW();
    m_data->py = y * 0.005f + m_data->HalfH();
    ResetHome();
    Refresh(true);
    return true;
}

bool CZQ_ColorWheel::GetHueSat(float* hue, float* saturation) const
{
    float x, y;
    GetReticlePercent(&x, &y);
    // Passing x before y measures the angle from the top of the disc. The hue then grows
    // counterclockwise: top 0, left 90, bottom 180, right 270, the same layout RenderBackground
    // paints.
    const double a = std::atan2(x, y) * 180 / kPi;
    const float sat = static_cast<float>(std::sqrt(x * x + y * y) / m_data->zoom);
    if (hue)
        *hue = sat == 0 ? m_data->storedHue : static_cast<float>(a > 0 ? 360 - a : -a);
    if (saturation)
        *saturation = sat;
    return true;
}

bool CZQ_ColorWheel::SetHueSat(float hue, float saturation)
{
    // A saturation that the current zoom cannot show is limited to the rim, and the method returns
    // false. With zoom 2, a saturation of 60 asks for radius 120 and lands on 100.
    const float wanted = saturation * m_data->zoom;
    const float r = std::min(wanted, 100.0f);
    // Inverse of the angle in GetHueSat: hue 90 gives -180 degrees, a point to the left of the
    // centre.
    const double angle = (hue - 270) * kPi / 180;
    SetReticlePercent(static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)));
    // Must follow SetReticlePercent, whose ResetHome sets the stored hue to 0. This way a hue set
    // together with saturation 0 can still be read back.
    m_data->storedHue = hue;
    return wanted <= 100.0f;
}

void CZQ_ColorWheel::Refresh(bool erase)
{
    if (GetSafeHwnd() && !(GetState() & kStateNoRefresh))
        InvalidateRect(nullptr, erase);
    RequestRedraw();
}

// Takes the event as a pointer to a member, so one place handles the guard flag for all events.
// The sender is a local object and is valid only during the call.
void CZQ_ColorWheel::Notify(void (CZQ_ColorWheelListenerAccu::*fire)(CZQ_Sender*))
{
    if (CZQ_ColorWheelListenerAccu::IsEmpty())
        return;
    CZQ_Sender sender(this, 0);
    m_data->notifying = true;
    (this->*fire)(&sender);
    m_data->notifying = false;
}

// ---- drawing ----

void CZQ_ColorWheel::RenderBackground(CDC* dc)
{
    ColorWheelData& d = *m_data;
    // An early return from here on leaves backgroundValid false, so the next paint tries again.
    d.wheel.Free();
    const bool smooth = d.flags & ZQCW_FLG_ANTIALIASED_BACKGROUND;
    // Smoothing renders at twice the size and scales the result down, which blends the pixels
    // along the rim.
    const int scale = smooth ? 2 : 1;
    // The width is rounded up to a multiple of 4: 101 becomes 104, or 204 when doubled.
    const int W = (d.width * scale + 3) / 4 * 4, H = d.height * scale;
    if (W <= 0 || H <= 0)
        return;
    CZQ_DIB rendered;
    CZQ_DIB& target = smooth ? rendered : d.wheel;
    if (!target.Create(W, H, 24, 0))
        return;
    for (int y = 0; y < H; ++y) {
        BYTE* p = target.GetRowAddress(y);
        const int r = y + 1; // H at the bottom row, 1 at the top one
        for (int i = 0; i < W; ++i, p += 3) {
            const double u = static_cast<double>(i - W / 2) / W, v = static_cast<double>(H - r - H / 2) / H;
            // 0.25 is the square of the radius 0.5, which saves a square root for pixels outside
            // the disc.
            if (u * u + v * v >= 0.25) {
                p[0] = GetBValue(d.background);
                p[1] = GetGValue(d.background);
                p[2] = GetRValue(d.background);
                continue;
            }
            // Runs from 0 at the centre to 1 / zoom at the rim, in line with the division by zoom
            // in GetHueSat.
            const double s = 2 * std::sqrt((u / d.zoom) * (u / d.zoom) + (v / d.zoom) * (v / d.zoom));
            // The added 180 moves the result of atan2 to the range up to 360. Straight up gives
            // 360, which HsvToBgr treats like 0, and straight left gives 90.
            const double h = std::atan2(i - W / 2, r - H / 2) * 180 / kPi + 180;
            HsvToBgr(h, s, d.lValue, p);
        }
    }
    if (smooth) {
        if (!d.wheel.CopyFromScaled(rendered, nullptr, d.width, d.height, 1, 3))
            return;
    } else {
        // The unsmoothed bitmap is used as it is, so the geometry takes over its rounded width.
        d.width = W;
        d.height = H;
    }
    // Needs the finished bitmap, so it follows the scaling. The ticks are drawn through this layer
    // and become part of the cached disc instead of being drawn at each paint.
    d.layer = std::make_unique<CZQDCLayer>(dc->GetSafeHdc(), &d.wheel);
    if ((d.flags & ZQCW_FLG_MARK_FUNDAMENTAL_COLORS) && d.layer->GetDC())
        MarkFundamentalColors(d.layer->GetDC());
    d.backgroundValid = true;
}

void CZQ_ColorWheel::MarkFundamentalColors(HDC dc) const
{
    const double w = m_data->width, h = m_data->height;
    for (int k = 0; k < 360; k += 60) {
        // k = 0 points straight down, to hue 180, and gets the short tick from 0.48 to 0.5 of the
        // size. k = 60 points to hue 240, which is blue, and gets the long one from 0.45 to 0.5.
        const double a = (k - 90) * kPi / 180;
        // Long ticks on the primaries, short ones on the secondaries.
        const double c = k % 120 == 0 ? 0.48 : 0.45;
        SolidLine(dc, RoundDouble(w / 2 + w * 0.5 * std::cos(a)), RoundDouble(h / 2 - h * 0.5 * std::sin(a)),
                  RoundDouble(w / 2 + w * c * std::cos(a)), RoundDouble(h / 2 - h * c * std::sin(a)), m_data->line);
    }
}

void CZQ_ColorWheel::DrawReticle(HDC dc) const
{
    if (!m_data->HasReticle())
        return;
    // From centre-based, upward coordinates back to pixels: x is added to the middle, y is
    // subtracted from it.
    const int x = static_cast<int>(m_data->px * m_data->width + m_data->width / 2);
    const int y = static_cast<int>(m_data->height / 2 - m_data->py * m_data->height);
    m_data->reticle.Draw(dc, x, y, SRCCOPY);
}

void CZQ_ColorWheel::DrawReticleLine(HDC dc) const
{
    const ColorWheelData& d = *m_data;
    if (!d.HasReticle() || !d.width || !d.height)
        return;
    float u, v;
    ReticleCentre(&u, &v);
    const double dist = std::sqrt(u * u + v * v);
    // The gap to leave around the reticle's centre, half its size less the offset, in normalised
    // units; a larger offset up to half the size lets the line run further in. With a 16 by 16
    // reticle, offset 0 and a wheel of 200 the gap is about 0.057. At a distance of 0.4 that makes
    // k about 0.86, so the line covers 86 percent of the way. At the centre k is 0, which avoids a
    // division by zero, and short or negative lines are dropped below.
    const double a = static_cast<double>(d.ReticleWidth() / 2 - d.reticleOffset) / d.width;
    const double b = static_cast<double>(d.reticleOffset - d.ReticleHeight() / 2) / d.height;
    const double k = dist > 0 ? (dist - std::sqrt(a * a + b * b)) / dist : 0;
    // The line ends at the reticle's corner circle.
    if (k > 0.1)
        SolidLine(dc, d.width / 2, d.height / 2, static_cast<int>(d.width / 2 + d.width * k * u),
                  static_cast<int>(d.height / 2 - d.height * k * v), d.line);
}

void CZQ_ColorWheel::DrawInto(CDC* dc)
{
    if (!IsSetUp() || !dc)
        return;
    const CZQSize<int> client = GetSize();
    // The shorter side counts for both directions, so the disc stays round in a client area that
    // is not square.
    m_data->width = m_data->height = std::min(client.cx, client.cy);
    IZQMemoryRC* rc = GetMemoryRC();
    rc->BeginPaint(dc);
    if (CDC* target = rc->GetDC()) {
        // Happens before the blit and may change width and height, which the blit rectangle then
        // reads.
        if (!m_data->backgroundValid)
            RenderBackground(target);
        HDC hdc = target->GetSafeHdc();
        if (m_data->layer && m_data->layer->GetDC()) {
            const RECT r{0, 0, m_data->width, m_data->height};
            // Magenta is the transparent colour: with that as the background colour, the
            // surroundings of the disc let the target show through.
            TransparentBlitRect(hdc, &r, m_data->layer->GetDC(), &r, RGB(255, 0, 255));
        }
        // Only the disc reaches the screen.
        HRGN disc = CreateEllipticRgn(0, 0, m_data->width, m_data->height);
        // SelectClipRgn works with a copy of the region, so the handle can be deleted at once.
        SelectClipRgn(dc->GetSafeHdc(), disc);
        DeleteObject(disc);
        DrawReticle(hdc);
        DrawReticleLine(hdc);
        SelectClipRgn(hdc, nullptr);
    }
    rc->EndPaint();
}

void CZQ_ColorWheel::OnRenderSizeChanged()
{
    const CZQSize<int> size = GetSize();
    if (size.cx != m_data->width || size.cy != m_data->height)
        m_data->backgroundValid = false;
    m_data->width = size.cx;
    m_data->height = size.cy;
}

// ---- input ----

void CZQ_ColorWheel::ButtonDown(int x, int y)
{
    // The capture keeps mouse moves coming when the pointer leaves the control. Both it and the
    // dragging bit are set even if the press misses the reticle; dragState alone decides whether a
    // move has an effect.
    SetCapture();
    SetState(GetState() | kStateDragging);
    m_data->down = {x, y};
    float u, v;
    ScreenToWheel(x, y, &u, &v);
    const ColorWheelData& d = *m_data;
    // py is the upper edge and y grows upward, so the reticle reaches down to py minus its height.
    const bool onReticle = d.HasReticle() && d.width && d.height && d.px <= u &&
                           u <= d.px + static_cast<float>(d.ReticleWidth()) / d.width &&
                           d.py - static_cast<float>(d.ReticleHeight()) / d.height <= v && v <= d.py;
    if (onReticle) {
        m_data->dragState = 2;
        // Remembering where the reticle was grabbed keeps it from jumping its corner to the
        // pointer on the first move.
        m_data->offsetX = u - d.px;
        m_data->offsetY = v - d.py;
    }
}

void CZQ_ColorWheel::DragTo(int x, int y)
{
    if (m_data->dragState != 2)
        return;
    m_data->drag = {x, y};
    float u, v;
    ScreenToWheel(x, y, &u, &v);
    // Limits the position first, so that the direction recorded next and the colour reported to
    // listeners belong to the place where the reticle really is.
    MoveReticleTo(u - m_data->offsetX, v - m_data->offsetY);
    UpdateDirection();
    ResetHome();
    Notify(&CZQ_ColorWheelListenerAccu::FireColorChanged);
    Refresh(true);
}

void CZQ_ColorWheel::ButtonUp()
{
    if (GetCapture() == this)
        ReleaseCapture();
    SetState(GetState() & ~kStateDragging);
    // Releasing the capture already cleared the state bit; the drag state
    // tells whether the reticle was dragged.
    if (m_data->dragState == 2) {
        // Reset before the notification, so listeners already find the wheel idle.
        m_data->dragState = 1;
        Notify(&CZQ_ColorWheelListenerAccu::FireColorPicked);
    }
}

// The first call saves the position and goes home, the second returns to the saved one. It does
// not request a redraw itself; the double-click case in WindowProc does that after the call.
void CZQ_ColorWheel::ToggleHome()
{
    ColorWheelData& d = *m_data;
    if (!d.toggled) {
        d.savedX = d.px, d.savedY = d.py;
        d.px = d.homeX, d.py = d.homeY;
        d.storedHue = 0;
        d.toggled = true;
    } else {
        d.px = d.savedX, d.py = d.savedY;
        d.savedX = d.homeX, d.savedY = d.homeY;
        d.toggled = false;
    }
    Notify(&CZQ_ColorWheelListenerAccu::FireColorPicked);
}

void CZQ_ColorWheel::Wheel(int delta, UINT keys)
{
    ColorWheelData& d = *m_data;
    if ((keys & MK_CONTROL) && (d.flags & ZQCW_FLG_MOUSE_WHEEL_LINEAR_VALUE_ADAPTION)) {
        // Along the line from the centre through the last placed position;
        // the y component serves when the direction has no x component.
        float u, v;
        ReticleCentre(&u, &v);
        // Position on the recorded line, where 100 is the recorded point. A centre at u = 0.3
        // recorded as dirX = 0.003 gives 100, and one step up leads to 101.5 and u = 0.3045.
        // Without a recorded direction there is no line to follow and nothing happens.
        const bool useX = d.dirX != 0;
        const float along = useX ? u / d.dirX : (d.dirY != 0 ? v / d.dirY : 0);
        if (!useX && d.dirY == 0)
            return;
        const float t = along + (delta > 0 ? 1.5f : -1.5f);
        // UpdateDirection is deliberately absent from this branch: the line must stay fixed, or it
        // would be lost once the reticle reaches the centre.
        MoveReticleTo(d.dirX * t - d.HalfW(), d.dirY * t + d.HalfH());
        Notify(&CZQ_ColorWheelListenerAccu::FireColorChanged);
        Refresh(true);
    } else if ((keys & MK_SHIFT) && (d.flags & ZQCW_FLG_MOUSE_WHEEL_HUE_VALUE_ADAPTION)) {
        float hue, sat;
        GetHueSat(&hue, &sat);
        SetHueSat(delta > 0 ? hue + 1 : hue - 1, sat);
        // SetHueSat moved the reticle to a new angle, so the line for Ctrl plus wheel is recorded
        // again. The call after it pulls a centre that rounding put beyond the rim back onto it.
        UpdateDirection();
        MoveReticleTo(d.px, d.py);
        Notify(&CZQ_ColorWheelListenerAccu::FireColorChanged);
        Refresh(true);
    } else if (!(keys & 0x13) && (d.flags & ZQCW_FLG_MOUSE_WHEEL_Y_INCREASE)) {
        // 0x13 combines the bits of the left, right and middle button, so zooming needs all three
        // released. A turn with Ctrl or Shift also gets here when the flag for that mode is off.
        float hue, sat;
        GetHueSat(&hue, &sat);
        // One notch of 120 changes the zoom by 0.01, upward turns reducing it, and it never falls
        // below 1.
        const float zoom = std::max(1.0f, static_cast<float>(d.zoom - delta * 0.00008333333));
        // The picked colour must still fit on the disc at the new zoom.
        if (100 / zoom > sat) {
            d.zoom = zoom;
            d.backgroundValid = false;
            Notify(&CZQ_ColorWheelListenerAccu::FireZoomChanged);
            Notify(&CZQ_ColorWheelListenerAccu::FireColorChanged);
            Refresh(true);
            // The same saturation lies at another radius after zooming: 30 percent is at radius 30
            // with zoom 1 and at 45 with zoom 1.5. This has to run outside Notify, during which
            // SetReticlePercent refuses to move.
            SetHueSat(hue, sat);
        }
    }
}

void CZQ_ColorWheel::OnDrawerMouseEvent(const MouseEvent& event)
{
    // Only the left button, number 1, is handled; a move with no button or with the right one ends
    // here.
    if (event.button != 1)
        return;
    switch (event.kind) {
    case MemoryRCMouseEvent::Move:
        if (GetState() & kStateDragging)
            DragTo(event.point.x, event.point.y);
        break;
    case MemoryRCMouseEvent::ButtonDown: ButtonDown(event.point.x, event.point.y); break;
    case MemoryRCMouseEvent::ButtonUp: ButtonUp(); break;
    case MemoryRCMouseEvent::DoubleClick: ToggleHome(); break;
    default: break;
    }
}

LRESULT CZQ_ColorWheel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep the sign. During a captured drag the pointer can be left of or above
    // the window, and -5 would otherwise read as 65531.
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    switch (message) {
    case WM_LBUTTONDOWN:
        // Each mouse message is offered to the manager first. Handling it here as well would apply
        // one click twice, so the direct call runs only when the manager declines.
        if (!RouteMouseToManager(MemoryRCMouseEvent::ButtonDown, 1, wParam, lParam))
            ButtonDown(x, y);
        return 0;
    case WM_MOUSEMOVE: {
        LRESULT result = CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        const int button = (wParam & MK_LBUTTON) ? 1 : (wParam & MK_RBUTTON) ? 2 : 0;
        if (!RouteMouseToManager(MemoryRCMouseEvent::Move, button, wParam, lParam) && (wParam & MK_LBUTTON))
            DragTo(x, y);
        return result;
    }
    case WM_LBUTTONUP:
        if (!RouteMouseToManager(MemoryRCMouseEvent::ButtonUp, 1, wParam, lParam))
            ButtonUp();
        return 0;
    case WM_CAPTURECHANGED: {
        // Capture can also be taken away without a button release, so the dragging bit is cleared
        // here too.
        LRESULT result = CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        SetState(GetState() & ~kStateDragging);
        return result;
    }
    case WM_LBUTTONDBLCLK:
        if (RouteMouseToManager(MemoryRCMouseEvent::DoubleClick, 1, wParam, lParam))
            return 0;
        ToggleHome();
        // Paints at once instead of waiting for the next paint message.
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        return 0;
    case WM_MOUSEWHEEL:
        // The high word holds the signed wheel distance, the low word the key and button bits that
        // choose the mode.
        Wheel(static_cast<short>(HIWORD(wParam)), LOWORD(wParam));
        return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    // The forwarded message is packed differently: distance in the low word of wParam, keys in
    // lParam. It does not go on to the base class.
    case ZQ_MSG_FORWARDED_WHEEL: Wheel(static_cast<short>(LOWORD(wParam)), static_cast<UINT>(lParam)); return 1;
    default: return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    }
}
