/*
 * Implements a slider drawn from pictures, horizontal or vertical, that reports to a notify window
 * by messages. Values and thumb centres are converted into each other by PositionOfValue and
 * ValueOfPosition, which rely on the end positions that UpdatePositions takes from the current
 * client size. Painting goes through an off-screen surface, and DrawFader recomputes the thumb
 * from m_value each time. It also leaves m_thumbRect behind, which the mouse handlers use as the
 * hit area. Drags set m_value directly, while page steps and double clicks go through SetValue.
 */
#include "transport/controls/JXFader.h"
#include "transport/controls/KeyFlags.h"
#include "gui/controls/RectSize.h"

#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr int kHorizontalThumbWidth = 30, kHorizontalThumbHeight = 18;
constexpr int kVerticalThumbWidth = 10, kVerticalThumbHeight = 20;
constexpr int kInitialPageStep = 2;
constexpr int kSliceEnd = 4;
// No value: the next SetValue applies and reports whatever it is given.
constexpr int32_t kNoValue = INT32_MIN;

// Bits of m_reportedMissing, so that each kind of picture is traced once and not at every paint.
enum MissingFaderPicture : unsigned { kMissingBackground = 1, kMissingThumb = 2, kMissingDefaultThumb = 4 };

// Pictures stored bottom-up: source y counts from the bottom row.
void Stretch(CDC& dc, const CDIB& picture, const RECT& target, int sx, int sy, int sw, int sh)
{
    picture.StretchDraw(dc.GetSafeHdc(), target.left, target.top, Width(target), Height(target), sx, sy, sw, sh);
}

CDIB* LoadFaderPicture(const char* path) { return path ? GetMainFrameServices().LoadFrameBitmap(path) : nullptr; }

} // namespace

BEGIN_MESSAGE_MAP(JX_Fader, CStatic)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
END_MESSAGE_MAP()

JX_Fader::JX_Fader() = default;

JX_Fader::~JX_Fader() { m_surface.Release(); }

// ---- set-up --------------------------------------------------------------------------------

void JX_Fader::Create(int id, int maximum, int defaultValue, int spare, int initialValue, CWnd* notifyWindow,
                      const char* thumbPath, const char* defaultThumbPath, const char* backgroundPath, DWORD flags)
{
    SetUp(id, maximum, defaultValue, spare, initialValue, notifyWindow, LoadFaderPicture(thumbPath),
          LoadFaderPicture(defaultThumbPath), LoadFaderPicture(backgroundPath), flags);
}

// Takes ownership of the three pictures, and a second call frees the previous ones. Any of them
// may be null; the part concerned is then not drawn. The initial value is stored without a
// notification.
void JX_Fader::SetUp(int id, int maximum, int defaultValue, int spare, int initialValue, CWnd* notifyWindow,
                     CDIB* thumb, CDIB* defaultThumb, CDIB* background, DWORD flags)
{
    m_id = id;
    m_maximum = maximum;
    m_defaultValue = defaultValue;
    m_spare = spare;
    m_notifyWindow = notifyWindow;
    // With both equal, a double click at the default value has a value to return to even before
    // the first change.
    m_value = m_rememberedValue = initialValue;
    m_minimum = 0;
    m_horizontal = flags & JXF_HORIZONTAL;
    m_transparent = flags & JXF_TRANSPARENT;
    m_areaFromMask = flags & JXF_AREA_FROM_MASK;
    m_threeSlice = flags & JXF_THREE_SLICE;
    m_unusedSwitch = flags & JXF_UNUSED;
    m_repeatNotify = flags & JXF_REPEAT_NOTIFY;
    m_stretched = flags & JXF_STRETCHED;
    // Makes the next paint of a transparent fader copy the parent's picture again.
    m_backgroundCaptured = false;
    m_thumb.reset(thumb);
    m_defaultThumb.reset(defaultThumb);
    m_background.reset(background);
    m_reportedMissing = 0;
    if (m_horizontal)
        SetThumbSize(kHorizontalThumbWidth, kHorizontalThumbHeight);
    else
        SetThumbSize(kVerticalThumbWidth, kVerticalThumbHeight);
    m_pageStep = kInitialPageStep;
}

void JX_Fader::SetThumbSize(int width, int height)
{
    m_thumbWidth = width;
    m_thumbHeight = height;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

// ---- value and position --------------------------------------------------------------------

void JX_Fader::UpdatePositions()
{
    RECT client{0, 0, 0, 0};
    if (GetSafeHwnd())
        GetClientRect(&client);
    // Positions are thumb centres, so half a thumb stays free at either end: a 100 pixel high
    // vertical fader with a 20 pixel thumb runs from 10 to 90.
    const int half = m_horizontal ? m_thumbWidth / 2 : m_thumbHeight / 2;
    m_lowestPosition = half;
    m_highestPosition = (m_horizontal ? Width(client) : Height(client)) - half;
}

int JX_Fader::PositionOfValue(int value) const
{
    const int range = m_maximum - m_minimum;
    if (m_horizontal ? range < 1 : range == 0)
        return m_lowestPosition;
    const int travel = m_highestPosition - m_lowestPosition;
    // A vertical fader has its maximum at the top. With values 0 to 100 and positions 10 to 90,
    // value 25 lies at 10 + 80 * 75 / 100 = 70; a horizontal one would put it at 30. Multiplying
    // before dividing keeps the precision.
    return m_horizontal ? m_lowestPosition + travel * value / range
                        : m_lowestPosition + travel * (range - value) / range;
}

int JX_Fader::ValueOfPosition(int position) const
{
    const int range = m_maximum - m_minimum;
    const int travel = m_highestPosition - m_lowestPosition;
    // No travel means the thumb fills the control; this avoids a division by zero.
    if (travel == 0)
        return m_horizontal ? m_value : range;
    // The reverse of PositionOfValue: vertical position 70 in the range 10 to 90 gives 100 - 100 *
    // 60 / 80 = 25. Division drops the fraction, so several neighbouring positions can share one
    // value.
    return m_horizontal ? range * (position - m_lowestPosition) / travel
                        : m_maximum - range * (position - m_lowestPosition) / travel - m_minimum;
}

void JX_Fader::Notify(UINT message, int value) const
{
    // The value travels as a signed 16-bit number, so -1 arrives as -1, but 40000 would arrive as
    // -25536. SendMessage returns only after the receiver has handled it.
    if (m_notifyWindow && m_notifyWindow->GetSafeHwnd())
        m_notifyWindow->SendMessage(message, static_cast<WPARAM>(m_id),
                                    static_cast<LPARAM>(static_cast<int16_t>(value)));
}

void JX_Fader::RepaintNow()
{
    // No erase is needed because OnPaint copies a complete frame. UpdateWindow paints at once, so
    // the thumb keeps up with the mouse instead of waiting for the queue to empty.
    Invalidate(FALSE);
    UpdateWindow();
}

void JX_Fader::SetValue(int value, BOOL notify)
{
    // Only the upper limit is applied here. An unchanged value ends the call with neither repaint
    // nor message, which callers get round by storing kNoValue first.
    value = std::min(value, m_maximum);
    if (value == m_value)
        return;
    m_value = value;
    UpdatePositions();
    m_thumbPosition = PositionOfValue(value);
    RepaintNow();
    if (notify)
        Notify(ValueMessage(), value);
}

void JX_Fader::PageStep(UINT flags, CPoint point)
{
    // The dead zone is half the thumb's height in both orientations.
    const int dead = m_thumbHeight / 2;
    // Screen y grows downward, so a click below a vertical thumb lowers the value. With the thumb
    // at 70 and a dead zone of 10, a click at 85 subtracts one page step, and one at 75 changes
    // nothing.
    const int along = m_horizontal ? point.x : point.y;
    int result = m_value;
    if (along > m_thumbPosition + dead)
        result += m_horizontal ? m_pageStep : -m_pageStep;
    else if (along < m_thumbPosition - dead)
        result += m_horizontal ? -m_pageStep : m_pageStep;
    // A step that would pass an end is dropped, not shortened: from 99 with step 2 and maximum 100
    // the value stays 99.
    if (result > m_maximum || result < m_minimum)
        return;
    // Without Shift the value is reported even when it did not change, as after a click in the
    // dead zone. With Shift, SetValue stays silent in that case.
    if (!(flags & MK_SHIFT))
        m_value = kNoValue;
    SetValue(result, TRUE);
}

// ---- drawing -------------------------------------------------------------------------------

const CDIB* JX_Fader::Needed(const std::unique_ptr<CDIB>& picture, unsigned which, const char* what)
{
    // A picture object without a header counts as missing too.
    if (picture && picture->GetHeader())
        return picture.get();
    if (!(m_reportedMissing & which)) {
        m_reportedMissing |= which;
        TracePrintf("JX_Fader %d: no %s picture, not drawn\n", m_id, what);
    }
    return nullptr;
}

void JX_Fader::DrawBackground(CDC& dc, const RECT& area)
{
    if (m_transparent) {
        CDC source;
        source.CreateCompatibleDC(&dc);
        // The saved parent picture goes down first, then the mask is ANDed over it: white mask
        // pixels leave it as it is, black ones turn it black. DrawFader must have set the mask
        // size before.
        if (m_backgroundCopy.GetSafeHandle()) {
            HGDIOBJ old = source.SelectObject(static_cast<HGDIOBJ>(m_backgroundCopy.GetSafeHandle()));
            dc.BitBlt(area.left, area.top, Width(area), Height(area), &source, 0, 0, SRCCOPY);
            // A bitmap can be selected into only one DC at a time, so it is taken out again before
            // the next use.
            source.SelectObject(old);
        }
        if (m_mask.GetSafeHandle()) {
            HGDIOBJ old = source.SelectObject(static_cast<HGDIOBJ>(m_mask.GetSafeHandle()));
            dc.StretchBlt(area.left, area.top, Width(area), Height(area), &source, 0, 0, m_maskWidth, m_maskHeight,
                          SRCAND);
            source.SelectObject(old);
        }
        return;
    }
    const CDIB* background = Needed(m_background, kMissingBackground, "background");
    if (!background)
        return;
    if (m_stretched) {
        const int previous = dc.SetStretchBltMode(HALFTONE);
        Stretch(dc, *background, area, 0, 0, background->GetWidth(), background->GetHeight());
        dc.SetStretchBltMode(previous);
    } else {
        background->DrawAt(dc.GetSafeHdc(), area.left, area.top);
    }
}

void JX_Fader::DrawThumb(CDC& dc)
{
    const bool atDefault = m_value == m_defaultValue;
    const CDIB* picture = atDefault ? Needed(m_defaultThumb, kMissingDefaultThumb, "default-value thumb")
                                    : Needed(m_thumb, kMissingThumb, "thumb");
    if (!picture)
        return;
    const RECT& r = m_thumbRect;
    const int tw = Width(r), th = Height(r);
    const int w = picture->GetWidth(), h = picture->GetHeight();
    const HDC hdc = dc.GetSafeHdc();
    if (!m_threeSlice) {
        if (m_stretched) {
            // Both thumbs have the size of the default-value thumb.
            const CDIB& sized = m_defaultThumb && m_defaultThumb->GetHeader() ? *m_defaultThumb : *picture;
            const int previous = dc.SetStretchBltMode(HALFTONE);
            Stretch(dc, *picture, r, 0, 0, sized.GetWidth(), sized.GetHeight());
            dc.SetStretchBltMode(previous);
        } else {
            picture->DrawAt(hdc, r.left, r.top);
        }
        return;
    }
    const int end = kSliceEnd;
    if (m_stretched) {
        const int previous = dc.SetStretchBltMode(HALFTONE);
        if (m_horizontal) {
            Stretch(dc, *picture, RECT{r.left, r.top, r.left + end, r.bottom}, 0, 0, end, h);
            Stretch(dc, *picture, RECT{r.right - end, r.top, r.right, r.bottom}, w - end, 0, end, h);
            Stretch(dc, *picture, RECT{r.left + end, r.top, r.right - end, r.bottom}, end, 0, w - 2 * end, h);
        } else {
            // Source rows count from the bottom, so the picture's top end starts at h - end and
            // its bottom end at 0. The two ends keep their 4 pixel height while the middle is
            // stretched: with a 20 pixel picture on a 40 pixel thumb, 12 rows become 32.
            Stretch(dc, *picture, RECT{r.left, r.top, r.right, r.top + end}, 0, h - end, tw, end);
            Stretch(dc, *picture, RECT{r.left, r.bottom - end, r.right, r.bottom}, 0, 0, tw, end);
            Stretch(dc, *picture, RECT{r.left, r.top + end, r.right, r.bottom - end}, 0, end, w, h - 2 * end);
        }
        dc.SetStretchBltMode(previous);
        return;
    }
    if (m_horizontal) {
        Stretch(dc, *picture, r, 0, h - th, tw, th);
    } else {
        // Draws the top th rows of the picture, then covers the last 8 rows of the thumb with the
        // picture's bottom. A thumb shorter than its picture thus keeps both ends: at h = 40 and
        // th = 20, source rows 20 to 39 go first, then rows 0 to 7.
        Stretch(dc, *picture, r, 0, h - th, tw, th);
        Stretch(dc, *picture, RECT{r.left, r.bottom - 2 * end, r.right, r.bottom}, 0, 0, tw, 2 * end);
    }
}

void JX_Fader::DrawFader(CDC& dc, const RECT& client)
{
    // Repeated at each paint because the client size or thumb size may have changed since the last
    // one.
    UpdatePositions();
    m_thumbPosition = PositionOfValue(m_value);
    RECT& t = m_thumbRect;
    const int clientHeight = Height(client);
    if (m_horizontal) {
        const int margin = (clientHeight - m_thumbHeight) / 2;
        t = {client.left, client.top + margin, client.left + m_thumbWidth, client.bottom - margin};
        OffsetRect(&t, m_thumbPosition - m_thumbWidth / 2, 0);
    } else {
        // Centres the thumb across the travel. An odd remainder widens it: a 31 pixel wide client
        // with a 10 pixel thumb gives margins of 10 and a thumb of 11.
        const int margin = (Width(client) - m_thumbWidth) / 2;
        t = {client.left + margin, client.top, client.right - margin, client.top + m_thumbHeight};
        OffsetRect(&t, 0, m_thumbPosition - m_thumbHeight / 2);
    }
    t.top = std::max<LONG>(t.top, 0);
    t.bottom = std::min<LONG>(t.bottom, clientHeight);
    BITMAP mask{};
    // Without a mask both sizes stay 0, and an area taken from the mask is then empty.
    m_maskWidth = m_maskHeight = 0;
    if (m_mask.GetSafeHandle() && m_mask.GetBitmap(&mask)) {
        m_maskWidth = mask.bmWidth;
        m_maskHeight = mask.bmHeight;
    }
    const RECT area = m_areaFromMask
                          ? RECT{client.left, client.top, client.left + m_maskWidth, client.top + m_maskHeight}
                          : client;
    DrawBackground(dc, area);
    DrawThumb(dc);
}

void JX_Fader::OnPaint()
{
    GetClientRect(&m_client);
    CPaintDC dc(this);
    // Covers a first paint that comes before any WM_SIZE.
    if (!m_surface.Exists()) {
        CClientDC window(this);
        m_surface.Ensure(&window, Width(m_client), Height(m_client));
    }
    // Copied once, before the fader first draws: a later copy would pick up the thumb already on
    // the screen.
    if (m_transparent && !m_backgroundCaptured) {
        CClientDC window(this);
        m_backgroundCopy.DeleteObject();
        m_backgroundCopy.CreateCompatibleBitmap(&window, std::max(1, Width(m_client)), std::max(1, Height(m_client)));
        POINT origin{0, 0};
        // The control's corner goes from its own coordinates over the screen to the parent's, to
        // find the same spot in the parent's DC.
        ClientToScreen(&origin);
        if (CWnd* parent = GetParent()) {
            parent->ScreenToClient(&origin);
            CDC* parentDC = parent->GetDC();
            CDC copy;
            copy.CreateCompatibleDC(parentDC);
            HGDIOBJ old = copy.SelectObject(static_cast<HGDIOBJ>(m_backgroundCopy.GetSafeHandle()));
            copy.BitBlt(0, 0, Width(m_client), Height(m_client), parentDC, origin.x, origin.y, SRCCOPY);
            copy.SelectObject(old);
            GdiFlush();
            parent->ReleaseDC(parentDC);
        }
        m_backgroundCaptured = true;
    }
    if (m_surface.Exists() && !IsRectEmpty(&m_client)) {
        DrawFader(m_surface.DC(), m_client);
        // The finished frame reaches the window in a single copy, which avoids flicker.
        dc.BitBlt(0, 0, Width(m_client), Height(m_client), &m_surface.DC(), 0, 0, SRCCOPY);
    }
}

void JX_Fader::OnSize(UINT, int, int)
{
    // The surface has the old size, so it is dropped and made anew for the new client area.
    m_surface.Release();
    Default();
    GetClientRect(&m_client);
    CClientDC window(this);
    m_surface.Ensure(&window, Width(m_client), Height(m_client));
}

// ---- mouse and keys ------------------------------------------------------------------------

void JX_Fader::OnLButtonDown(UINT flags, CPoint point)
{
    if (PtInRect(&m_thumbRect, point)) {
        // Capture keeps moves and the button release coming when the pointer leaves the control.
        // m_dragPosition starts at the thumb centre, so the thumb does not jump to the pointer.
        SetCapture();
        m_lastMouse = point;
        m_dragging = TRUE;
        m_dragPosition = m_thumbPosition;
    } else {
        PageStep(flags, point);
    }
    Default();
}

void JX_Fader::OnMouseMove(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    // Not clamped: past an end the thumb follows again only where it left.
    m_dragPosition += m_horizontal ? point.x - m_lastMouse.x : point.y - m_lastMouse.y;
    m_lastMouse = point;
    UpdatePositions();
    // In a control shorter than its thumb the highest position falls below the lowest, and
    // std::clamp requires ordered limits; the inner max provides them.
    m_thumbPosition = std::clamp(m_dragPosition, m_lowestPosition, std::max(m_lowestPosition, m_highestPosition));
    const int old = m_value;
    const int value = ValueOfPosition(m_thumbPosition);
    if (value != old) {
        m_value = value;
        TracePrintf("Value: %d\n", value);
    }
    // Painting sets m_thumbPosition back to the place of m_value, so the thumb moves in value
    // steps. The pixel sum in m_dragPosition survives this, so slow moves still add up.
    RepaintNow();
    if (value == old)
        return;
    // With repeated notification there is one message per unit of change, each carrying the final
    // value: from 10 to 13 sends 13 three times.
    const int times = m_repeatNotify ? std::abs(value - old) : 1;
    for (int i = 0; i < times; ++i)
        Notify(ValueMessage(), value);
}

void JX_Fader::OnLButtonUp(UINT, CPoint)
{
    if (m_dragging) {
        ReleaseCapture();
        m_dragging = FALSE;
    }
    // Sent for any button release here, also after a page step without a drag.
    Notify(JXF_MSG_RELEASED, m_value);
    Default();
}

void JX_Fader::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (PtInRect(&m_thumbRect, point)) {
        int target;
        // Switches between the default and the last other value: with default 50, a double click
        // at 70 goes to 50 and the next one returns to 70.
        if (m_value == m_defaultValue) {
            target = m_rememberedValue;
        } else {
            m_rememberedValue = m_value;
            target = m_defaultValue;
        }
        // Makes SetValue repaint and report even if the target equals the current value.
        m_value = kNoValue;
        SetValue(target, TRUE);
    } else {
        // The second press of a quick pair arrives as a double click, so it has to step as well,
        // or every other fast click would be lost.
        PageStep(flags, point);
    }
    Default();
}

void JX_Fader::OnKeyDown(UINT key, UINT, UINT flags)
{
    ProjektInfo* playing = GetAudioEngineServices().GetPlayingProject();
    // Auto-repeat is filtered out, otherwise holding the space bar would keep toggling playback.
    if (playing && key == VK_SPACE && !(flags & kKeyWasDown))
        GetAudioEngineServices().TogglePlayback(playing, 0);
    TracePrintf("KEYDOWN\n");
}

void JX_Fader::OnKeyUp(UINT, UINT, UINT) { TracePrintf("KEYUP\n"); }
