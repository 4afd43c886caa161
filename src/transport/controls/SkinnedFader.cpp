/*
 * Draws a slider from skin pictures or system colours and turns clicks, drags, wheel steps and
 * outside calls into one value within a range. Set-up cuts the pictures, and painting works out
 * the geometry afresh from the client rectangle, thumb size, range and value, draws into a cached
 * memory bitmap and copies that to the window. Hit testing and dragging rely on the pixel limits
 * and thumb rectangle left by the last geometry update. Value changes go out as scroll messages,
 * private messages or both, to the notify window or, without one, to the parent. SetBitmaps or a
 * set-up method that calls it comes first, because the other setters build on its flags, notify
 * window and background.
 */
#include "transport/controls/SkinnedFader.h"
#include "transport/controls/ControlColours.h"
#include "gui/controls/RectSize.h"

#include "core/Logger.h"
#include "gui/core/DIB.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"
#include "transport/controls/SkinBitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Colours of the flat bar, which stands in for the value fill when there is no fill picture.
constexpr COLORREF kBarBorder = RGB(50, 50, 50), kBarBorderAtZero = RGB(240, 13, 13), kBarRest = RGB(190, 190, 190);
// The thumb rectangle keeps at least this length along the track, so a tiny thumb stays visible
// and can be grabbed at the far end.
constexpr int kMinThumbLength = 8;
// Length of the two ends of a three-part thumb, which keep their size along the track while the
// middle stretches.
constexpr int kThumbEnd = 4;
constexpr int kNarrowThumb = 7; // thumbs narrower than this are easier to hit
// Added on both sides along the track: a thumb 5 pixels long answers over 11.
constexpr int kHitSlack = 3;
constexpr int kDefaultPageStep = 10;

// Halves rounded up.
int Nearest(double value) { return static_cast<int>(std::floor(value + 0.5)); }

} // namespace

// Key messages and WM_ENABLE are not listed here because WindowProc deals with them around the
// base class call.
BEGIN_MESSAGE_MAP(ZJ_Fader, CStatic)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_TIMER()
    ON_MESSAGE(WM_FORWARDED_WHEEL, OnForwardedWheel)
    ON_MESSAGE(WM_FADER_SHOW_POSITION, OnShowPosition)
END_MESSAGE_MAP()

ZJ_Fader::ZJ_Fader() = default;

// The bitmap has to leave the memory DC before the member destructors free both, so the release is
// explicit.
ZJ_Fader::~ZJ_Fader() { ReleaseSurface(); }

// ---- set-up ------------------------------------------------------------------------

void ZJ_Fader::SetBitmaps(int id, int rangeMax, int defaultValue, int initialValue, CWnd* notifyWindow,
                          const CDIB* backgroundPicture, const CDIB* thumbPicture, DWORD flags, int left, int top,
                          int right, int bottom, int thumbWidth, int thumbHeight)
{
    m_flags = flags;
    // The next paint or resize builds the surface again at the current client size.
    ReleaseSurface();
    m_id = id;
    m_rangeMax = rangeMax;
    m_notifyWindow = notifyWindow;
    m_defaultValue = defaultValue;
    // Stored without a range check or a notification. The remembered value starts equal to it, so
    // a double-click on the thumb has a value to return to from the beginning.
    m_value = m_rememberedValue = initialValue;
    m_horizontal = flags & ZJF_HORIZONTAL;
    m_rangeMin = 0;

    const RECT backgroundRect{left, top, right, bottom};
    // A failure ends the set-up here, so the thumb size and page step keep their earlier values.
    if (!backgroundPicture || !CutSkinBitmap(&m_background, backgroundPicture, backgroundRect)) {
        TracePrintf("Cannot load BackGroundBitmap\n");
        return;
    }
    // A stretched thumb is cut with the background's rectangle, not with the thumb size, and has
    // no default or flash face.
    const bool stretched = flags & ZJF_STRETCH_THUMB;
    RECT thumbRect = stretched ? backgroundRect : RECT{left, top, left + thumbWidth, top + thumbHeight};
    // SetBackgroundBitmap passes no thumb picture and so leaves here with the background already
    // in place. The trace line is expected in that case.
    if (!thumbPicture || !CutSkinBitmap(&m_thumb, thumbPicture, thumbRect)) {
        TracePrintf("Cannot load ThumbBitmap\n");
        return;
    }
    // The three faces lie one after another along the direction of travel: normal, at default,
    // flash. A horizontal thumb 12 wide at x 0 is cut from 0 to 12, 12 to 24 and 24 to 36. A
    // missing second or third face is only traced, since DrawThumb can do without it.
    if (!stretched) {
        const int dx = m_horizontal ? thumbWidth : 0, dy = m_horizontal ? 0 : thumbHeight;
        OffsetRect(&thumbRect, dx, dy);
        if (!CutSkinBitmap(&m_defaultThumb, thumbPicture, thumbRect))
            TracePrintf("Cannot load ThumbDefaultBitmap\n");
        OffsetRect(&thumbRect, dx, dy);
        if (!CutSkinBitmap(&m_flashThumb, thumbPicture, thumbRect))
            TracePrintf("Cannot load ThumbFlashBitmap\n");
    }
    SetThumbSize(thumbWidth, thumbHeight);
    m_pageStep = kDefaultPageStep;
}

// Sets up a fader without a thumb picture; SetThumbBitmaps can supply the thumb and its size
// afterwards.
void ZJ_Fader::SetBackgroundBitmap(int id, int rangeMax, int defaultValue, int initialValue, CWnd* notifyWindow,
                                   const CDIB* backgroundPicture, DWORD flags, int left, int top, int right, int bottom)
{
    SetBitmaps(id, rangeMax, defaultValue, initialValue, notifyWindow, backgroundPicture, nullptr, flags, left, top,
               right, bottom, 0, 0);
}

void ZJ_Fader::SetBitmapsEx(int id, int rangeMax, int defaultValue, int initialValue, CWnd* notifyWindow,
                            const CDIB* backgroundPicture, DWORD flags, int left, int top, int right, int bottom,
                            const RECT* borderRect)
{
    SetBackgroundBitmap(id, rangeMax, defaultValue, initialValue, notifyWindow, backgroundPicture, flags, left, top,
                        right, bottom);
    if (!borderRect || !m_background.GetHeader())
        return;
    m_border = *borderRect;
    // A second copy of the background that can be drawn with fixed borders. If it cannot be made,
    // the pointer is reset and DrawBackgroundPart stretches the plain background.
    m_borderedBackground = std::make_unique<CZQ_DIB>();
    if (!m_borderedBackground->CreateFromPackedDIB(reinterpret_cast<BITMAPINFO*>(m_background.GetHeader()),
                                                   m_background.GetBits()))
        m_borderedBackground.reset();
}

void ZJ_Fader::SetThumbBitmaps(const CDIB* picture, const RECT& thumbRect, const RECT& defaultThumbRect)
{
    CutSkinBitmap(&m_thumb, picture, thumbRect);
    if (!(m_flags & ZJF_STRETCH_THUMB))
        CutSkinBitmap(&m_defaultThumb, picture, defaultThumbRect);
    // The cut rectangle also gives the thumb its size, which replaces the zero size passed by
    // SetBackgroundBitmap.
    SetThumbSize(Width(thumbRect), Height(thumbRect));
    m_pageStep = kDefaultPageStep;
}

void ZJ_Fader::SetAreaBackgroundBitmap(const CDIB* picture, int left, int top, int right, int bottom)
{
    // DrawBackground uses this picture between the limits given to SetArea, and only in a
    // horizontal fader.
    CutSkinBitmap(&m_markedArea, picture, RECT{left, top, right, bottom});
}

void ZJ_Fader::SetArea(int start, int end, BOOL repaint)
{
    // The limits are stored in any case, but a repaint needs a real change. A start at or beyond
    // the end means no marked area.
    const bool changed = start != m_areaStart || end != m_areaEnd;
    m_areaStart = start;
    m_areaEnd = end;
    if (repaint && changed)
        Repaint();
}

void ZJ_Fader::SetFillBitmap(const CDIB* picture, const RECT* rect)
{
    RECT cut;
    if (rect) {
        cut = *rect;
    } else if (m_notifyWindow && GetSafeHwnd()) {
        // Without a rectangle the cut is the fader's own place inside the notify window, so the
        // picture has to be laid out like that window. With the fader at screen position (110,
        // 220) and the window at (100, 200), the cut starts at (10, 20).
        RECT own, owner;
        GetWindowRect(&own);
        m_notifyWindow->GetWindowRect(&owner);
        cut = own;
        OffsetRect(&cut, -owner.left, -owner.top);
    } else {
        return;
    }
    CutSkinBitmap(&m_fill, picture, cut);
    m_valueFill = TRUE;
    // Zero caps make the fill one unscaled piece. Because they are cleared here, caps have to be
    // set after this call.
    m_fillCap = m_fillMiddle = 0;
}

// ---- value ---------------------------------------------------------------------------

void ZJ_Fader::SetRange(int minimum, int maximum)
{
    // The value stays as it is and nothing is redrawn; the new limits show at the next paint.
    m_rangeMin = minimum;
    m_rangeMax = maximum;
}

void ZJ_Fader::SetThumbSize(int width, int height)
{
    // The size is checked against the client rectangle, which stays empty without a window. The
    // window must therefore exist before a size other than zero is accepted. Width and height are
    // judged separately, and a rejected one keeps its old value.
    RECT client{0, 0, 0, 0};
    if (GetSafeHwnd())
        GetClientRect(&client);
    if (width >= 0 && width <= Width(client))
        m_thumbWidth = width;
    if (height >= 0 && height <= Height(client))
        m_thumbHeight = height;
}

void ZJ_Fader::SetValue(int value)
{
    // Values outside the range are ignored, not clamped. Unlike SetThumbPos, this also works
    // during a drag, tells nobody and leaves the geometry to the next paint.
    if (value < m_rangeMin || value > m_rangeMax || value == m_value)
        return;
    m_value = value;
    Invalidate(FALSE);
}

void ZJ_Fader::SetThumbPos(int value, BOOL notify, BOOL force)
{
    // While the user drags, positions from outside are dropped unless forced, so the thumb does
    // not jump away from the mouse. An unchanged value returns before the notification, which ends
    // the exchange when a receiver sets the same value back.
    if ((m_dragging && !force) || value < m_rangeMin || value > m_rangeMax || value == m_value)
        return;
    m_value = value;
    UpdateGeometry();
    if (m_rangeMax == m_rangeMin)
        m_thumbPixel = 0;
    Invalidate(FALSE);
    if (!notify)
        return;
    NotifyScroll(value, 0);
    Notify(ReportsHorizontally() ? ZJF_MSG_HORIZONTAL_VALUE : ZJF_MSG_VERTICAL_VALUE, m_id, value);
}

void ZJ_Fader::StepBy(int delta)
{
    // A step past the end stops at the limit: 95 plus 10 in a range of 0 to 100 gives 100. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp does not
    // allow.
    const int stepped = std::clamp(m_value + delta, m_rangeMin, std::max(m_rangeMin, m_rangeMax));
    if (stepped != m_value)
        SetThumbPos(stepped, TRUE, FALSE);
}

void ZJ_Fader::SetEnabled(BOOL enabled)
{
    m_enabled = enabled ? 1 : 0;
    if (GetSafeHwnd()) {
        UpdateWindow();
        // With m_keepWindowEnabled set, only the fader's own flag changes and the window goes on
        // receiving input.
        if (!m_keepWindowEnabled)
            EnableWindow(enabled);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

// ---- notifications -------------------------------------------------------------------

HWND ZJ_Fader::NotifyTarget() const
{
    if (m_notifyWindow)
        return m_notifyWindow->GetSafeHwnd();
    return ::GetParent(m_hWnd);
}

void ZJ_Fader::Notify(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // SendMessage returns only after the receiver has finished, and the receiver may call back
    // into the fader. Callers therefore store the new value before they notify.
    if (HWND target = NotifyTarget())
        ::SendMessage(target, message, wParam, lParam);
}

void ZJ_Fader::NotifyScroll(int value, int code) const
{
    // The value goes into the high word and the code into the low word, so value 100 with code 0
    // gives 0x640000. Only the low 16 bits of the value fit; the private value message carries the
    // whole number.
    const WPARAM wParam = (static_cast<WPARAM>(static_cast<DWORD>(value) << 16)) | static_cast<WORD>(code);
    Notify(ReportsHorizontally() ? WM_HSCROLL : WM_VSCROLL, wParam, reinterpret_cast<LPARAM>(m_hWnd));
}

void ZJ_Fader::Repaint()
{
    if (!GetSafeHwnd())
        return;
    // Painting at once shows the thumb before the caller goes on; otherwise the change waits for
    // the next WM_PAINT.
    if (m_flags & ZJF_REDRAW_NOW)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    else
        Invalidate(FALSE);
}

// ---- geometry ------------------------------------------------------------------------

int ZJ_Fader::PixelOfValue(int value) const
{
    // An empty range would divide by zero, so it maps to the far pixel end.
    if (m_rangeMax == m_rangeMin)
        return m_maxPixel;
    const double perUnit = double(m_maxPixel - m_minPixel) / double(m_rangeMax - m_rangeMin);
    // A horizontal fader has its minimum at the left, a vertical one its maximum at the top. In a
    // vertical fader with range 0 to 100 and pixels 10 to 110, value 75 is 25 units from the top
    // and lands on pixel 35.
    const int units = m_horizontal ? value - m_rangeMin : m_rangeMax - value;
    return static_cast<int>(perUnit * units + m_minPixel);
}

int ZJ_Fader::ValueOfPixel(int pixel) const
{
    // A track without travel has no position to read, and the division below would fail.
    if (m_maxPixel == m_minPixel)
        return m_rangeMax;
    const double span = m_rangeMax - m_rangeMin;
    const double along = double(pixel - m_minPixel) / double(m_maxPixel - m_minPixel);
    // The inverse of PixelOfValue, rounded to the nearest unit. With the same vertical fader,
    // pixel 35 is a quarter of the way down, so 100 minus 25 gives 75.
    return Nearest(m_horizontal ? along * span : span - span * along) + m_rangeMin;
}

void ZJ_Fader::UpdateGeometry()
{
    const RECT& c = m_client;
    const int w = m_thumbWidth, h = m_thumbHeight;
    if (m_horizontal) {
        // The limits are for the thumb's centre, and the two halves are rounded differently so
        // that odd sizes add up. In a client 200 wide, a thumb of 15 moves from 7 to 192, which is
        // 185 pixels, or 200 minus 15.
        m_maxPixel = c.right - static_cast<int>((w + 1) * 0.5) - c.left;
        m_minPixel = w / 2;
    } else {
        m_maxPixel = c.bottom - static_cast<int>((h + 1) * 0.5) - c.top;
        m_minPixel = h / 2;
    }
    // This needs the new limits from above. It also replaces the pixel stored during a drag, so
    // the painted thumb sits where its value belongs, not exactly under the mouse.
    m_thumbPixel = PixelOfValue(m_value);
    RECT& t = m_thumbRect;
    if (m_horizontal) {
        // Centres the thumb across the track. An odd remainder makes the rectangle one pixel
        // larger than the thumb: height 10 in a client of 21 gives top 5 and bottom 16.
        const int d = (c.bottom - h - c.top) / 2;
        t = {c.left, c.top + d, c.left + w, c.bottom - d};
        OffsetRect(&t, m_thumbPixel - w / 2, 0);
        // Holds back the near edge so that the minimum length still fits. In a client 200 wide, a
        // thumb 3 wide at the far end would start at 197; it is moved to 192 and ends at 200. The
        // inner max keeps the clamp valid in a client shorter than the minimum.
        t.left = std::clamp<LONG>(t.left, 0, std::max<LONG>(0, c.right - kMinThumbLength));
        t.right = std::min<LONG>(std::max<LONG>(t.right, t.left + kMinThumbLength), c.right);
    } else {
        const int d = (c.right - w - c.left) / 2;
        t = {c.left + d, c.top, c.right - d, c.top + h};
        OffsetRect(&t, 0, m_thumbPixel - h / 2);
        t.top = std::clamp<LONG>(t.top, 0, std::max<LONG>(0, c.bottom - kMinThumbLength));
        t.bottom = std::min<LONG>(std::max<LONG>(t.bottom, t.top + kMinThumbLength), c.bottom);
    }
}

BOOL ZJ_Fader::HitTestThumb(int x, int y)
{
    // Works on a copy, so the slack affects only the hit and not the drawn thumb.
    RECT area = m_thumbRect;
    if (m_horizontal && Width(area) < kNarrowThumb)
        InflateRect(&area, kHitSlack, 0);
    if (!m_horizontal && Height(area) < kNarrowThumb)
        InflateRect(&area, 0, kHitSlack);
    return PtInRect(&area, POINT{x, y});
}

// ---- painting ----------------------------------------------------------------------

bool ZJ_Fader::EnsureSurface(CDC* windowDC)
{
    // An existing surface is reused without comparing sizes, so it has to be released when the
    // client size changes, as OnSize does.
    if (m_memoryDC.GetSafeHdc())
        return true;
    // An empty client still gets a bitmap of one pixel.
    const int w = std::max(1, Width(m_client)), h = std::max(1, Height(m_client));
    if (!m_memoryDC.CreateCompatibleDC(windowDC) || !m_memoryBitmap.CreateCompatibleBitmap(windowDC, w, h)) {
        // Frees a DC that was made without its bitmap; otherwise the next call would take it for a
        // finished surface.
        ReleaseSurface();
        return false;
    }
    m_previousBitmap = m_memoryDC.SelectObject(static_cast<HGDIOBJ>(m_memoryBitmap.GetSafeHandle()));
    return true;
}

void ZJ_Fader::ReleaseSurface()
{
    // GDI does not delete a bitmap that is selected into a DC, so the earlier one goes back first.
    if (m_memoryDC.GetSafeHdc() && m_previousBitmap)
        m_memoryDC.SelectObject(m_previousBitmap);
    m_previousBitmap = nullptr;
    m_memoryBitmap.DeleteObject();
    m_memoryDC.DeleteDC();
}

void ZJ_Fader::OnSize(UINT, int, int)
{
    ReleaseSurface();
    Default();
    // The client rectangle must be read before EnsureSurface, which takes the bitmap size from it.
    GetClientRect(&m_client);
    CClientDC dc(this);
    EnsureSurface(&dc);
}

void ZJ_Fader::OnPaint()
{
    // Constructed before anything can fail, because it validates the update region. Without that,
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    GetClientRect(&m_client);
    if (!EnsureSurface(&dc))
        return;
    DrawFader(m_memoryDC);
    // The finished picture reaches the window in one copy, so the separate layers never flicker.
    dc.BitBlt(m_client.left, m_client.top, Width(m_client), Height(m_client), &m_memoryDC, m_client.left, m_client.top,
              SRCCOPY);
}

void ZJ_Fader::DrawFader(CDC& dc)
{
    // Must come first: the drawing methods below read the thumb pixel, thumb rectangle and track
    // limits that it sets.
    UpdateGeometry();
    int sourceWidth = m_background.GetHeader() ? m_background.GetWidth() : 1;
    int sourceHeight = m_background.GetHeader() ? m_background.GetHeight() : 1;
    RECT area = m_client;
    if (m_flags & ZJF_BORDER) {
        // The background covers one pixel more than its bitmap each way.
        area = {m_client.left, m_client.top, m_client.left + sourceWidth + 1, m_client.top + sourceHeight + 1};
        // Together with the larger area this stretches the picture slightly: of a 100 by 20
        // bitmap, 99 by 19 pixels are drawn over 101 by 21.
        --sourceWidth;
        --sourceHeight;
    }
    if (m_flags & ZJF_CLASSIC) {
        DrawClassic(dc, area);
    } else {
        DrawBackground(dc, area, sourceWidth, sourceHeight);
        if (m_valueFill)
            DrawValueFill(dc);
    }
    // The thumb comes last because it lies over the background and the fill.
    if (!m_hideThumb)
        DrawThumb(dc);
}

void ZJ_Fader::DrawClassic(CDC& dc, const RECT& area)
{
    dc.FillSolidRect(&area, GetSysColor(COLOR_BTNFACE));
    if (m_horizontal) {
        const int middle = (area.top + area.bottom) / 2;
        dc.FillSolidRect(area.left, middle - 1, Width(area), 1, GetSysColor(COLOR_BTNSHADOW));
        dc.FillSolidRect(area.left, middle, Width(area), 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    } else {
        const int middle = (area.left + area.right) / 2;
        dc.FillSolidRect(middle - 1, area.top, 1, Height(area), GetSysColor(COLOR_BTNSHADOW));
        dc.FillSolidRect(middle, area.top, 1, Height(area), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    if (!(m_flags & ZJF_DEFAULT_MARKER))
        return;
    const int thumbW = Width(m_thumbRect), thumbH = Height(m_thumbRect);
    RECT shrunk = area;
    // Taking off half a thumb at both ends leaves the stretch that the thumb's centre can travel,
    // so the marker lines up with a thumb at the default value.
    InflateRect(&shrunk, -thumbW / 2, -thumbH / 2);
    const double span = m_rangeMax - m_rangeMin;
    const double fraction = span < 1 ? 0.0 : (m_defaultValue - m_rangeMin) / span;
    RECT marker;
    if (m_horizontal) {
        const int centre = shrunk.left + static_cast<int>(fraction * Width(shrunk));
        marker = {centre - thumbW / 2, m_thumbRect.top, centre - thumbW / 2 + thumbW, m_thumbRect.bottom};
    } else {
        // Larger values lie higher, so the distance counts from the bottom: a fraction of 0.25 on
        // a stretch from 10 to 110 gives 85.
        const int centre = span < 1 ? shrunk.top : shrunk.bottom - static_cast<int>(fraction * Height(shrunk));
        marker = {m_thumbRect.left, centre - thumbH / 2, m_thumbRect.right, centre - thumbH / 2 + thumbH};
    }
    // The marker stands out 3 pixels around the thumb's place, and the second, smaller fill turns
    // it into a frame one pixel wide. Clipping in between keeps the frame closed at the edge of
    // the area.
    InflateRect(&marker, 3, 3);
    IntersectRect(&marker, &marker, &area);
    dc.FillSolidRect(&marker, GetSysColor(COLOR_BTNSHADOW));
    InflateRect(&marker, -1, -1);
    dc.FillSolidRect(&marker, GetSysColor(COLOR_BTNFACE));
}

void ZJ_Fader::DrawBackgroundPart(CDC& dc, const RECT& destination, const RECT& source)
{
    if (m_borderedBackground && !IsRectEmpty(&m_border)) {
        const int sourceX = source.left, sourceWidth = Width(source);
        RECT borders = m_border;
        // The borders belong to the whole background, so each part gets only the share that falls
        // inside it. With a left border of 10, a part that starts at source column 30 has none.
        borders.left = std::max<LONG>(0, borders.left - sourceX);
        // The right border is a width measured from the background's right end. With a width of 10
        // and a background of 100, a part from 0 to 40 gets 0 and one from 40 to 100 gets the full
        // 10.
        borders.right = std::min<LONG>(
            sourceWidth - 1, std::max<LONG>(0, borders.right + sourceX + sourceWidth - m_background.GetWidth()));
        m_borderedBackground->DrawBordered(dc, &destination, &source, &borders, 1, nullptr, nullptr,
                                           static_cast<COLORREF>(-1));
        return;
    }
    m_background.DrawDibStretch(dc, destination.left, destination.top, Width(destination), Height(destination),
                                source.left, source.top, Width(source), Height(source));
}

void ZJ_Fader::DrawBackground(CDC& dc, const RECT& area, int sourceWidth, int sourceHeight)
{
    if (!m_background.GetHeader())
        return;
    const int drawWidth = Width(area);
    if (m_markedArea.GetHeader() && m_horizontal && m_rangeMax != m_rangeMin && m_areaStart < m_areaEnd &&
        sourceWidth > 0 && drawWidth > 0) {
        // Gives a value's place as a share of the drawn width, using the thumb's pixel limits so
        // that the edges of the area meet the thumb's centre. With limits 10 and 190, width 200
        // and range 0 to 100, value 50 gives 0.5.
        auto fraction = [&](int value) {
            return ((double(value) - m_rangeMin) / (m_rangeMax - m_rangeMin) * (m_maxPixel - m_minPixel) + m_minPixel) /
                   drawWidth;
        };
        const double f1 = fraction(m_areaStart), f2 = fraction(m_areaEnd);
        // The same shares cut the source and the destination, so the three strips join without
        // shifting the picture.
        const int s1 = Nearest(sourceWidth * f1), s2 = Nearest(sourceWidth * f2);
        const int x1 = Nearest(drawWidth * f1 + area.left), x2 = Nearest(drawWidth * f2 + area.left);
        DrawBackgroundPart(dc, {area.left, area.top, x1, area.bottom}, {0, 0, s1, sourceHeight});
        m_markedArea.DrawDibStretch(dc, x1, area.top, x2 - x1, Height(area), s1, 0, s2 - s1,
                                    std::min(sourceHeight, m_markedArea.GetHeight()));
        DrawBackgroundPart(dc, {x2, area.top, area.right, area.bottom}, {s2, 0, sourceWidth, sourceHeight});
        return;
    }
    DrawBackgroundPart(dc, area, {0, 0, sourceWidth, sourceHeight});
}

void ZJ_Fader::DrawValueFill(CDC& dc)
{
    int defaultPixel = m_rangeMax == m_rangeMin ? m_maxPixel : PixelOfValue(m_defaultValue);
    // A default at the low pixel end starts the fill at the very edge. With a thumb 14 wide it
    // would otherwise begin at pixel 7 and leave a gap.
    if (defaultPixel == m_minPixel)
        defaultPixel = 0;
    const int thumb = m_thumbPixel;
    if (!m_fill.GetHeader()) {
        if (m_horizontal && (m_flags & ZJF_DRAG_ANYWHERE))
            DrawFlatBar(dc, defaultPixel);
        return;
    }
    const int fillHeight = std::min(m_fill.GetHeight(), Height(m_client));
    if (!m_horizontal) {
        // The filled band lies between the default and the thumb, whichever of them is higher.
        const int from = std::min(defaultPixel, thumb), to = std::max(defaultPixel, thumb);
        m_fill.Draw(dc, m_client.left, from, std::min(Width(m_client), m_fill.GetWidth()),
                    std::min(to - from, m_fill.GetHeight()), 0, 0, FALSE);
        return;
    }
    auto piece = [&](int x, int width, int sourceX) {
        // A piece that would reach outside the fill picture is left out whole, not shortened.
        if (width > 0 && sourceX >= 0 && sourceX + width <= m_fill.GetWidth())
            m_fill.Draw(dc, x, m_client.top, width, fillHeight, sourceX, 0, FALSE);
    };
    if (defaultPixel < thumb) {
        // Without caps, source and screen columns are the same, so moving the thumb uncovers the
        // picture instead of shifting it. With a cap of 8, default 50 and thumb 120, the caps
        // cover 50 to 58 and 112 to 120, and the middle is stretched from 58 to 112.
        piece(defaultPixel, m_fillCap ? m_fillCap : thumb - defaultPixel, defaultPixel);
        if (m_fillCap && m_fillMiddle) {
            const int middleFrom = defaultPixel + m_fillCap, middleTo = thumb - m_fillCap;
            if (middleTo > middleFrom)
                m_fill.DrawDibStretch(dc, middleFrom, m_client.top, middleTo - middleFrom, fillHeight, middleFrom, 0,
                                      std::min(m_fillMiddle, m_fill.GetWidth() - middleFrom), fillHeight);
            piece(thumb - m_fillCap, m_fillCap, defaultPixel);
        }
    } else if (thumb < defaultPixel) {
        piece(thumb, defaultPixel - thumb, thumb);
    }
}

void ZJ_Fader::DrawFlatBar(CDC& dc, int defaultPixel)
{
    const RECT& c = m_client;
    const int thumb = m_thumbPixel;
    const COLORREF border = thumb <= 1 && (m_flags & ZJF_RED_AT_ZERO) ? kBarBorderAtZero : kBarBorder;
    // A colour of -1 means that the default position has no colour of its own.
    const COLORREF value = thumb == defaultPixel && m_colorAtDefault != static_cast<COLORREF>(-1) ? m_colorAtDefault
                                                                                                  : m_areaColor;
    dc.FillSolidRect(c.left, c.top, Width(c) - 1, 1, border);
    dc.FillSolidRect(c.left, c.top + 1, thumb - c.left, Height(c) - 2, value);
    dc.FillSolidRect(thumb, c.top + 1, c.right - thumb, Height(c) - 2, kBarRest);
    dc.FillSolidRect(c.left, c.bottom - 1, Width(c), 1, border);
    dc.FillSolidRect(c.left, c.top, 1, Height(c), border);
    dc.FillSolidRect(c.right - 1, c.top, 1, Height(c), border);
    // A black line marks the thumb's position, except at the default and at the left edge.
    if (thumb != defaultPixel && thumb != 0)
        dc.FillSolidRect(thumb, c.top + 1, 1, Height(c) - 2, RGB(0, 0, 0));
}

void ZJ_Fader::DrawThumb(CDC& dc)
{
    const RECT& t = m_thumbRect;
    const bool highQuality = m_flags & ZJF_HIGH_QUALITY;
    const bool stretched = m_flags & ZJF_STRETCH_THUMB;
    if (stretched && (m_flags & ZJF_THREE_PART) && m_thumb.GetHeader()) {
        const int sw = m_thumb.GetWidth(), sh = m_thumb.GetHeight();
        // The mode belongs to the DC, which outlives this call, so the old one is put back after
        // the last part.
        const int saved = dc.SetStretchBltMode(HALFTONE);
        auto part = [&](int x, int y, int w, int h, int sx, int sy, int sourceW, int sourceH) {
            // A thumb no longer than its two ends leaves nothing for the middle, which is then
            // skipped.
            if (w <= 0 || h <= 0 || sourceW <= 0 || sourceH <= 0)
                return;
            // The two calls count source rows from opposite ends. For a picture 30 high, the upper
            // 4 rows start at 0 in the first and at 26 in the second.
            if (highQuality)
                m_thumb.DrawDibStretch(dc, x, y, w, h, sx, sy, sourceW, sourceH);
            else
                m_thumb.StretchDraw(dc, x, y, w, h, sx, sh - sy - sourceH, sourceW, sourceH);
        };
        if (m_horizontal) {
            const int h = Height(m_client);
            part(t.left, m_client.top, kThumbEnd, h, 0, 0, kThumbEnd, sh);
            part(t.left + kThumbEnd, m_client.top, Width(t) - 2 * kThumbEnd, h, kThumbEnd, 0, sw - 2 * kThumbEnd, sh);
            part(t.right - kThumbEnd, m_client.top, kThumbEnd, h, sw - kThumbEnd, 0, kThumbEnd, sh);
        } else {
            const int w = Width(m_client);
            part(m_client.left, t.top, w, kThumbEnd, 0, 0, sw, kThumbEnd);
            part(m_client.left, t.top + kThumbEnd, w, Height(t) - 2 * kThumbEnd, 0, kThumbEnd, sw, sh - 2 * kThumbEnd);
            part(m_client.left, t.bottom - kThumbEnd, w, kThumbEnd, 0, sh - kThumbEnd, sw, kThumbEnd);
        }
        dc.SetStretchBltMode(saved);
    } else if (stretched) {
        // Here the thumb picture is uncovered up to the thumb's size, not scaled to it.
        m_thumb.Draw(dc, t.left, t.top, Width(t), Height(t), 0, 0, FALSE);
    } else if (m_flash && m_flashThumb.GetHeader()) {
        m_flashThumb.DrawAt(dc, t.left, t.top);
    } else {
        // The flash face above wins over the default face, and a missing default face falls back
        // to the normal one.
        const CDIB& face = m_value == m_defaultValue && m_defaultThumb.GetHeader() ? m_defaultThumb : m_thumb;
        if (highQuality)
            face.DrawDibStretch(dc, t.left, t.top, Width(t), Height(t), 0, 0, face.GetWidth(), face.GetHeight());
        else
            face.DrawTransparent(dc, t.left, t.top, 0, 0, -1, -1, kMagenta);
    }
}

// ---- mouse, keys, timer -------------------------------------------------------------

void ZJ_Fader::PageStep(CPoint point)
{
    const int half = m_thumbHeight / 2;
    int value = m_value;
    if (m_horizontal) {
        if (point.x > m_thumbPixel + half)
            value += m_pageStep;
        else if (point.x < m_thumbPixel - half)
            value -= m_pageStep;
    } else {
        if (point.y > m_thumbPixel + half)
            value -= m_pageStep;
        else if (point.y < m_thumbPixel - half)
            value += m_pageStep;
    }
    // A page step that would leave the range is dropped whole, where StepBy would stop at the
    // limit: from 95, a step of 10 in a range up to 100 changes nothing.
    if (value >= m_rangeMin && value <= m_rangeMax)
        SetThumbPos(value, TRUE, FALSE);
}

void ZJ_Fader::OnLButtonDown(UINT, CPoint point)
{
    // A press beside the thumb moves by one page and starts no drag, unless dragging is allowed
    // from anywhere.
    if (!HitTestThumb(point.x, point.y) && !(m_flags & ZJF_DRAG_ANYWHERE)) {
        PageStep(point);
        return;
    }
    // With the capture, moves and the button release still arrive when the mouse leaves the
    // window.
    if (::GetCapture() != m_hWnd)
        SetCapture();
    m_lastMouse = point;
    // The drag starts from the thumb's centre, not from the mouse, so grabbing the thumb off
    // centre does not make it jump.
    m_dragPixel = m_thumbPixel;
    m_dragging = TRUE;
    Notify(ZJF_MSG_DRAG_START, m_id, 0);
}

void ZJ_Fader::OnMouseMove(UINT, CPoint point)
{
    m_statusText.Show();
    if (!m_dragging)
        return;
    int moved = m_horizontal ? point.x - m_lastMouse.x : point.y - m_lastMouse.y;
    // Moving up counts like moving right: 3 pixels right and 2 up make 5.
    if (m_horizontal && (m_flags & ZJF_DRAG_ANYWHERE))
        moved += m_lastMouse.y - point.y;
    m_lastMouse = point;
    // The running position is not limited; only the copy below is. After a pull 30 pixels past the
    // end, the mouse has to come back those 30 before the thumb moves again.
    m_dragPixel += moved;
    int code = 0;
    int pixel = m_dragPixel;
    if (pixel >= m_maxPixel) {
        pixel = m_maxPixel;
        code = SB_TOP;
    } else if (pixel <= m_minPixel) {
        pixel = m_minPixel;
        code = SB_BOTTOM;
    }
    int value = ValueOfPixel(pixel);
    if (m_snap && m_snapGrid > 0) {
        // The grid counts from the range minimum. With minimum 0, grid 10 and tolerance 3, 42
        // becomes 40, 48 becomes 50 and 45 stays.
        const int rest = (value - m_rangeMin) % m_snapGrid;
        if (rest < m_snapTolerance)
            value -= rest;
        else if (m_snapGrid - rest < m_snapTolerance)
            value += m_snapGrid - rest;
    }
    const int old = static_cast<int16_t>(m_value & 0xFFFF);
    // Set directly, because SetThumbPos refuses changes during a drag unless forced.
    m_value = value;
    m_thumbPixel = pixel;
    Repaint();
    const int units = std::abs(value - old);
    const bool steps = m_flags & ZJF_STEP_NOTIFY;
    if (ReportsHorizontally()) {
        if (steps) {
            // One message for each unit moved, all with the final value: going from 40 to 43 sends
            // 43 three times, and a move that changes nothing sends none.
            for (int i = 0; i < units; ++i)
                Notify(ZJF_MSG_HORIZONTAL_VALUE, m_id, value);
            return;
        }
        NotifyScroll(value, code);
        Notify(ZJF_MSG_HORIZONTAL_VALUE, m_id, value);
        return;
    }
    if (!steps) {
        NotifyScroll(value, code);
        Notify(ZJF_MSG_VERTICAL_VALUE, m_id, value);
        return;
    }
    // Tells the receiver how many repeats follow. The start and end messages are sent even when
    // the count is 0.
    Notify(ZJF_MSG_STEPS_START, m_id, units);
    for (int i = 0; i < units; ++i) {
        NotifyScroll(value, code);
        Notify(ZJF_MSG_VERTICAL_VALUE, m_id, value);
    }
    Notify(ZJF_MSG_STEPS_END, m_id, 0);
}

void ZJ_Fader::OnLButtonUp(UINT flags, CPoint point)
{
    // The release after a page step ends here, since no drag was started.
    if (!m_dragging)
        return;
    // Cleared before any message goes out, so a receiver can already set a new position in its
    // handler.
    m_dragging = FALSE;
    ReleaseCapture();
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return;
    // This closing scroll message goes to the real parent, even when a separate notify window is
    // set.
    const WPARAM scroll = (static_cast<WPARAM>(static_cast<DWORD>(m_value) << 16)) | SB_THUMBPOSITION;
    ::SendMessage(parent, m_horizontal ? WM_HSCROLL : WM_VSCROLL, scroll, reinterpret_cast<LPARAM>(m_hWnd));
    Notify(ZJF_MSG_DRAG_END, m_id, m_value);
    ::PostMessage(parent, WM_LBUTTONUP, flags, MAKELPARAM(point.x, point.y));
}

void ZJ_Fader::OnLButtonDblClk(UINT flags, CPoint point)
{
    if ((m_flags & ZJF_NO_DBLCLK) || !HitTestThumb(point.x, point.y))
        return;
    int target = m_defaultValue;
    // Double-clicks switch between the default and the last other value. With default 50, a
    // double-click at 30 remembers 30 and goes to 50, and the next one returns to 30.
    if (m_value == m_defaultValue) {
        target = m_rememberedValue;
    } else {
        m_rememberedValue = m_value;
    }
    SetThumbPos(target, TRUE, FALSE);
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessage(parent, WM_LBUTTONDBLCLK, flags, MAKELPARAM(point.x, point.y));
}

LRESULT ZJ_Fader::OnShowPosition(WPARAM wParam, LPARAM)
{
    // Sent without a notification, so the sender gets no echo, and ignored while the user drags.
    SetThumbPos(static_cast<int>(wParam), FALSE, FALSE);
    return 0;
}

LRESULT ZJ_Fader::OnForwardedWheel(WPARAM wParam, LPARAM)
{
    // The wheel delta is expected in the low word, whereas WM_MOUSEWHEEL has it in the high word,
    // so the forwarding window must repack it. The signed cast keeps backward turns negative, and
    // only the sign is used.
    const int delta = static_cast<int16_t>(LOWORD(wParam));
    const int step = GetKeyState(VK_SHIFT) < 0 ? 1 : 10;
    if (delta > 0)
        StepBy(step);
    else if (delta < 0)
        StepBy(-step);
    return 1;
}

void ZJ_Fader::OnTimer(UINT_PTR)
{
    // The tick switches between the flash face and the usual one. The timer's id is not looked at,
    // and a stretched thumb shows no difference.
    m_flash = !m_flash;
    Invalidate(FALSE);
}

LRESULT ZJ_Fader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    constexpr LPARAM kRepeatBit = 0x40000000; // the key was already down
    // Repeats of a held key stop here and reach neither the parent nor the base class.
    if (message == WM_KEYDOWN && (lParam & kRepeatBit))
        return 0;
    // The parent sees the key first, and the fader's base class still handles it afterwards.
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && ::GetParent(m_hWnd))
        ::SendMessage(::GetParent(m_hWnd), message, wParam, lParam);
    const LRESULT result = CStatic::WindowProc(message, wParam, lParam);
    if (message == WM_ENABLE) {
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        // A disabled window gets no mouse input, so the button release that normally ends the drag
        // may never arrive. The drag ends here instead, without the drag-end message.
        if (!wParam && m_dragging) {
            m_dragging = FALSE;
            ReleaseCapture();
        }
    }
    return result;
}
