/*
 * Shows a level in a static control, either as a bar that uncovers one skin picture over another
 * or as a needle drawn on a background. SetBitmaps selects the mode, cuts the pictures and starts
 * the timer if the mode needs one, so it has to run before levels mean anything. SetLevel only
 * stores the new state and invalidates; OnPaint draws from that state. The timer supplies the
 * fall: it shortens a held bar, or lowers the position below which the needle may not drop.
 * Positions are relative to m_meterRect, whose top left corner matches the origin of the cut
 * pictures.
 */
#include "transport/controls/PeakMeterCtrl.h"
#include "gui/controls/RectSize.h"

#include "core/Logger.h"
#include "core/UiSink.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/user/Paint.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "transport/controls/SkinBitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kNeedleAngleStep = 0.0078125f; // 1/128: a half sweep in 128 steps
constexpr float kNeedleFloor = 2.0f;           // levels below show the needle at rest
constexpr float kNeedleLimit = 32767.0f;
constexpr int kNeedleFall = 5;
constexpr float kBarFall = 0.05f;
constexpr float kSpecialSteps = 20.0f; // the timer does not quantise a meter of 20 steps
constexpr COLORREF kNeedleColour = RGB(255, 255, 255);
const RECT kFallbackRect{0, 0, 10, 10};

// Orders the corners, so a strip between two bar ends is a valid rectangle whether the bar grew or
// shrank.
RECT Normalised(int left, int top, int right, int bottom)
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

} // namespace

BEGIN_MESSAGE_MAP(ZJ_PeakMeterCtrl, CStatic)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_SIZE()
END_MESSAGE_MAP()

ZJ_PeakMeterCtrl::ZJ_PeakMeterCtrl() = default;

ZJ_PeakMeterCtrl::~ZJ_PeakMeterCtrl() = default;

// ---- set-up --------------------------------------------------------------------------------

void ZJ_PeakMeterCtrl::SetBitmaps(float maximum, const CDIB* backgroundPicture, const CDIB* meterPicture, DWORD flags,
                                  int left, int top, int right, int bottom, int, int outerEndY, int innerEndX,
                                  int innerTopY)
{
    // The rectangle is in the picture's coordinates, and both pictures are cut with the same one
    // so that bar and background line up pixel for pixel. One outside the background picture is
    // reported to the user and replaced by a 10 by 10 corner.
    RECT cut{left, top, right, bottom};
    if (backgroundPicture && backgroundPicture->GetHeader() &&
        (left < 0 || top < 0 || right > backgroundPicture->GetWidth() || bottom > backgroundPicture->GetHeight() ||
         right < left || bottom < top)) {
        char text[96];
        std::snprintf(text, sizeof text, "Wrong Peakmeter: %d,%d,%d,%d", left, top, right, bottom);
        GetUiSink().ShowBox(UiMessageBox{UiBoxKind::System, text, "", MB_OK, 0});
        cut = kFallbackRect;
    }
    if (!backgroundPicture || !backgroundPicture->GetHeader()) {
        TracePrintf("Cannot load PeakBackgroundDIB\n");
        return;
    }
    CutSkinBitmap(&m_background, backgroundPicture, cut);
    // Must be above zero: LevelToPixels divides by it and SetupNeedle takes its logarithm.
    m_maximum = maximum;
    m_needle = flags & ZJPM_NEEDLE;
    m_highQuality = flags & ZJPM_HIGH_QUALITY;
    // Only an empty rectangle is filled here; later size changes arrive through OnSize. The length
    // below is taken from it, so this has to come first.
    if (IsRectEmpty(&m_meterRect) && GetSafeHwnd())
        GetClientRect(&m_meterRect);
    if (!m_needle) {
        m_reversed = flags & ZJPM_REVERSED;
        m_decibel = flags & ZJPM_DECIBEL;
        m_horizontal = flags & ZJPM_HORIZONTAL;
        m_hold = flags & ZJPM_HOLD;
        m_centred = flags & ZJPM_CENTRED;
        m_length = m_horizontal ? Width(m_meterRect) : Height(m_meterRect);
        m_bar = 0;
        if (!meterPicture || !meterPicture->GetHeader()) {
            TracePrintf("Cannot load PeakMeterDIB\n");
            return;
        }
        CutSkinBitmap(&m_meter, meterPicture, cut);
    } else {
        SetupNeedle(cut.left, cut.top, cut.right, cut.bottom, outerEndY, innerEndX, innerTopY);
    }
    // A timer needs a window, so a control set up before its window exists gets none here. Without
    // hold the bar needs no timer, since SetLevel may then shorten it directly.
    if (!m_needle && m_hold && GetSafeHwnd())
        m_timer = SetTimer(ZJPM_TIMER, ZJPM_HOLD_INTERVAL, nullptr);
    if ((flags & ZJPM_STEPS_AT_LEAST_ZERO) && m_steps < 0)
        m_steps = 0;
}

// Heights are reckoned upwards (Y = 1000 - y): the needle turns about a
// pivot below the meter, its outer end on one circle, its inner on another.
void ZJ_PeakMeterCtrl::SetupNeedle(int l, int t, int r, int b, int e, int f, int g)
{
    if (GetSafeHwnd())
        m_timer = SetTimer(ZJPM_TIMER, ZJPM_NEEDLE_INTERVAL, nullptr);
    m_reference = std::log10(m_maximum);
    const float top = 1000.0f - t, bottom = 1000.0f - b, end = 1000.0f - e, innerTop = 1000.0f - g;
    const float cx = (l + r) * 0.5f;
    // The pivot's height: the line from the needle's outer rest point (l, end) to its inner one
    // (f, bottom) is extended to the centre line cx. The inner x must therefore differ from the
    // left edge, or this divides by zero.
    const float w = (bottom - end) * static_cast<float>(l - r) / (2.0f * static_cast<float>(l - f)) + end;
    const float ro = top - w, ri = innerTop - w;
    // Both angles start left of upright and shrink by 1/128 of the way to upright per position.
    // Position 128 is thus vertical and position 256 mirrors the rest position on the right.
    float ao = kPi - std::asin((end - w) / ro), ai = kPi - std::asin((bottom - w) / ri);
    const float so = (kPi / 2 - std::asin((end - w) / ro)) * kNeedleAngleStep;
    const float si = (kPi / 2 - std::asin((bottom - w) / ri)) * kNeedleAngleStep;
    // Horizontal radii, chosen so that position 0 lands exactly on the given points: the outer x
    // offset becomes 0 and the inner one f - l. They may differ from the vertical radii ro and ri.
    const float ko = (l - cx) / std::cos(ao), ki = (f - cx) / std::cos(ai);
    for (int i = 0; i < ZJPM_NEEDLE_POSITIONS; ++i) {
        m_outerX[i] = static_cast<int16_t>(std::cos(ao) * ko + cx - l);
        // The negation turns the upward height back into a pixel offset downwards from the top
        // edge; at position 0 it gives e - t.
        m_outerY[i] = static_cast<int16_t>(-(std::sin(ao) * ro + w - top));
        m_innerX[i] = static_cast<int16_t>(std::cos(ai) * ki + cx - l);
        m_innerY[i] = static_cast<int16_t>(-(std::sin(ai) * ri + w - top));
        ao -= so;
        ai -= si;
    }
    m_heldPosition = 0;
}

// ---- levels --------------------------------------------------------------------------------

float ZJ_PeakMeterCtrl::Quantised(float value) const
{
    // Moves a value up to the end of its step: with a maximum of 100 and 10 steps, 25 becomes 30.
    // Callers check that m_steps is above zero before dividing by it.
    const float q = m_maximum / m_steps;
    return std::trunc(q * (std::trunc(value / q) + 1));
}

// On the decibel scale the floor is negative and maps to 0 pixels, while the maximum level, 0 dB,
// maps to the full length. With a floor of -60, a level at -30 dB fills half the meter. Zero and
// negative levels return early because they have no logarithm.
int ZJ_PeakMeterCtrl::LevelToPixels(float level) const
{
    if (!m_decibel)
        return static_cast<int>(level * m_length / m_maximum);
    if (level <= 0)
        return 0;
    const float db = std::clamp(20.0f * std::log10(level / m_maximum), m_decibelFloor, m_decibelTop);
    return static_cast<int>((db - m_decibelFloor) * m_length / -m_decibelFloor);
}

// Gives the strip between the old and the new bar end, so m_bar must already hold the new length.
// A horizontal bar going from 30 to 50 pixels yields left + 30 to left + 50. A centred bar
// repaints the whole meter.
RECT ZJ_PeakMeterCtrl::GetChangedRect(int old) const
{
    const RECT& m = m_meterRect;
    if (m_centred)
        return m;
    if (m_horizontal)
        return m_reversed ? Normalised(m.right - m_bar, m.top, m.right - old, m.bottom)
                          : Normalised(m.left + m_bar, m.top, m.left + old, m.bottom);
    return m_reversed ? Normalised(m.left, m.top + old, m.right, m.top + m_bar)
                      : Normalised(m.left, m.bottom - old, m.right, m.bottom - m_bar);
}

void ZJ_PeakMeterCtrl::SetLevel(float level)
{
    if (m_steps > 0 && level > 0)
        level = Quantised(level);
    if (m_needle) {
        // Capping comes before the comparison: with a maximum of 32768, a level of 40000 becomes
        // 32767 and is still shown. With a smaller maximum, a level above it is dropped and the
        // needle keeps its previous value.
        level = std::min(level, kNeedleLimit);
        if (level > m_maximum)
            return;
        m_needleValue = level;
        if (GetSafeHwnd())
            InvalidateRect(&m_meterRect, TRUE);
        return;
    }
    const int pixels = LevelToPixels(level);
    // With hold, only a longer bar is accepted here; getting shorter is left to OnTimer.
    if (pixels == m_bar || (m_hold && pixels <= m_bar))
        return;
    const int old = m_bar;
    m_bar = pixels;
    const RECT changed = GetChangedRect(old);
    if (GetSafeHwnd())
        InvalidateRect(&changed, TRUE);
}

// Two straight lines that meet at -15 dB: 0 dB gives position 256, -15 dB gives 128 and -90 dB
// gives 0, so the top 15 dB take half the sweep. The result may fall outside the table; DrawNeedle
// clamps it.
int ZJ_PeakMeterCtrl::NeedleIndex(float value) const
{
    if (value < kNeedleFloor)
        return 0;
    const float db = (std::log10(value) - m_reference) * 20.0f;
    return db >= -15.0f ? static_cast<int>(256.0f + db * 8.533334f) : static_cast<int>(153.6f + db * 1.7066667f);
}

void ZJ_PeakMeterCtrl::OnTimer(UINT_PTR)
{
    if (m_needle) {
        m_heldPosition -= kNeedleFall; // shown at the next repaint
        return;
    }
    if (m_bar <= 0)
        return;
    const int old = m_bar;
    // Drops by 5% of the full length per tick, so a bar of 100 in a meter of 200 goes to 90.
    // Truncation makes even a very short meter lose at least one pixel, so the bar does reach
    // zero.
    m_bar = std::max(0, static_cast<int>(m_bar - m_length * kBarFall));
    if (m_steps > 0 && m_bar > 0 && std::fabs(m_steps - kSpecialSteps) > 1e-6f)
        m_bar = static_cast<int>(Quantised(static_cast<float>(m_bar)));
    const RECT changed = GetChangedRect(old);
    InvalidateRect(&changed, FALSE);
}

// ---- painting ------------------------------------------------------------------------------

void ZJ_PeakMeterCtrl::DrawPart(CDC& dc, const CDIB& picture, const RECT& part)
{
    if (IsRectEmpty(&part) || !picture.GetHeader())
        return;
    // The source offset equals the offset inside the meter, so a partial repaint picks the
    // matching piece of the picture.
    const int sx = part.left - m_meterRect.left, sy = part.top - m_meterRect.top;
    if (m_highQuality) {
        const int previous = dc.SetStretchBltMode(HALFTONE);
        // Source and target sizes are equal, so nothing is scaled; the stretch mode is put back
        // afterwards because the DC belongs to the caller.
        picture.DrawDibStretch(dc.GetSafeHdc(), part.left, part.top, Width(part), Height(part), sx, sy, Width(part),
                               Height(part));
        dc.SetStretchBltMode(previous);
    } else {
        picture.Draw(dc.GetSafeHdc(), part.left, part.top, Width(part), Height(part), sx, sy, FALSE);
    }
}

void ZJ_PeakMeterCtrl::DrawBars(CDC& dc, const RECT& p)
{
    const RECT& m = m_meterRect;
    const int n = m_bar;
    if (m_centred) {
        DrawPart(dc, m_background, p);
        // The bar spans from its end to the middle, on whichever side the end lies: in a meter 100
        // wide, a length of 70 covers 50 to 70 and a length of 20 covers 20 to 50.
        if (m_horizontal)
            DrawPart(dc, m_meter, Normalised(m.left + n, p.top, m.left + (m.right - m.left + 1) / 2, p.bottom));
        else
            DrawPart(dc, m_meter, Normalised(p.left, m.bottom - n, p.right, m.top + m.bottom / 2));
        return;
    }
    // The four cases split the paint rectangle at the bar's end. If the end lies outside it, one
    // part comes out inverted and DrawPart skips it as empty: painting 0 to 20 with the end at 50
    // gives a background part from 50 to 20. The other part may reach past the paint rectangle,
    // where the paint DC clips it.
    if (m_horizontal && m_reversed) {
        DrawPart(dc, m_background, RECT{p.left, p.top, m.right - n, p.bottom});
        DrawPart(dc, m_meter, RECT{m.right - n, p.top, p.right, p.bottom});
    } else if (m_horizontal) {
        DrawPart(dc, m_meter, RECT{p.left, p.top, m.left + n, p.bottom});
        DrawPart(dc, m_background, RECT{m.left + n, p.top, p.right, p.bottom});
    } else if (m_reversed) {
        DrawPart(dc, m_meter, RECT{p.left, p.top, p.right, m.top + n});
        DrawPart(dc, m_background, RECT{p.left, m.top + n, p.right, p.bottom});
    } else {
        DrawPart(dc, m_background, RECT{p.left, p.top, p.right, m.bottom - n});
        DrawPart(dc, m_meter, RECT{p.left, m.bottom - n, p.right, p.bottom});
    }
}

void ZJ_PeakMeterCtrl::DrawNeedle(CDC& dc)
{
    int index = NeedleIndex(m_needleValue);
    // The needle rises at once but falls no faster than the timer lowers m_heldPosition; a higher
    // reading becomes the new held position.
    if (index < m_heldPosition)
        index = m_heldPosition;
    else
        m_heldPosition = index;
    index = std::clamp(index, 0, ZJPM_NEEDLE_POSITIONS - 1);
    // Redrawing the whole background removes the previous needle.
    if (m_background.GetHeader())
        m_background.DrawAt(dc.GetSafeHdc(), m_meterRect.left, m_meterRect.top);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, kNeedleColour);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(m_meterRect.left + m_outerX[index], m_meterRect.top + m_outerY[index]);
    dc.LineTo(m_meterRect.left + m_innerX[index], m_meterRect.top + m_innerY[index]);
    // The old pen goes back before the local one is destroyed, as a GDI object must not be deleted
    // while selected.
    dc.SelectObject(old);
}

void ZJ_PeakMeterCtrl::OnPaint()
{
    CPaintDC dc(this);
    if (m_needle)
        DrawNeedle(dc);
    else
        DrawBars(dc, dc.m_ps.rcPaint);
}

void ZJ_PeakMeterCtrl::OnSize(UINT, int, int)
{
    Default();
    GetClientRect(&m_meterRect);
    // Scales the bar with the meter: 40 of 100 pixels becomes 20 of 50. The lower bound of 1
    // avoids dividing by zero when the meter had no length yet.
    const int oldLength = std::max(1, m_length);
    m_length = m_horizontal ? Width(m_meterRect) : Height(m_meterRect);
    m_bar = m_length * m_bar / oldLength;
}

void ZJ_PeakMeterCtrl::OnDestroy()
{
    // The value -1 marks that no timer is running, so a second call does not kill one again.
    if (m_timer != static_cast<UINT_PTR>(-1))
        KillTimer(m_timer);
    m_timer = static_cast<UINT_PTR>(-1);
    Default();
}
