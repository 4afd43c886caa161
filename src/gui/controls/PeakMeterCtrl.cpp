/*
 * Holds a level and a peak per channel and leaves bar positions, pictures and colours to a
 * renderer object that the control creates and deletes. SetLevel stores a value, lifts the peak
 * and moves the bar; with timed recoil it moves bars up only, and OnTimer brings bars and peaks
 * down once their delays have passed. Both share the two fall start times, where zero means that
 * no fall is running. Setup applies a description record in a fixed order, starting with the
 * window that the timer needs. Without a renderer most calls do nothing or return a neutral value.
 */
#include "gui/controls/PeakMeterCtrl.h"

#include "gui/core/Timers.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CZQ_PeakMeterCtrl, CZQ_SimpleControl)

using Meter = CZQ_PeakMeterCtrl;

CZQ_PeakMeterCtrl::CZQ_PeakMeterCtrl()
    : DecibelFloor(&m_owner, &Meter::GetDecibelFloor, &Meter::SetDecibelFloor),
      DecibelCeiling(&m_owner, &Meter::GetDecibelCeiling, &Meter::SetDecibelCeiling),
      LowLevel(&m_owner, &Meter::GetLowLevel), HighLevel(&m_owner, &Meter::GetHighLevel),
      Range(&m_owner, &Meter::GetRangeSpan, &Meter::StoreRangeSpan),
      BarValues(&m_owner, &Meter::GetBarValues, &Meter::SetBarValues),
      ChannelCount(&m_owner, &Meter::GetChannelCount, &Meter::SetChannelCount)
{
    // The properties were given the address of m_owner, so it can be filled in after they are
    // built.
    m_owner = this;
    CreateRenderer();
}

CZQ_PeakMeterCtrl::~CZQ_PeakMeterCtrl() { DestroyRenderer(); }

// Replaces an existing renderer and registers the new one as a listener for property changes.
void CZQ_PeakMeterCtrl::CreateRenderer()
{
    DestroyRenderer();
    m_renderer = new CZQ_PeakMeterCtrlGUIBase;
    CZQPropertyChangedListenerAccu::AddListener(static_cast<CZQPropertyChangedListener*>(m_renderer), 0);
}

void CZQ_PeakMeterCtrl::DestroyRenderer()
{
    if (!m_renderer)
        return;
    // Detached before the delete, so that the listener list keeps no pointer to a dead renderer.
    CZQPropertyChangedListenerAccu::DetachListener(static_cast<CZQPropertyChangedListener*>(m_renderer));
    delete m_renderer;
    m_renderer = nullptr;
}

// ---- set-up ----

BOOL CZQ_PeakMeterCtrl::Setup(CWnd* parent, UINT id, const tagsZQPMDescription* d)
{
    if (!parent || !d)
        return FALSE;
    const DWORD o = d->options;
    // The meter's record has no extended style; its move bit is 0x4.
    const DWORD windowSteps = (o & (ZQPM_OPT_SUBCLASS | ZQPM_OPT_CREATE)) | ((o & ZQPM_OPT_MOVEWINDOW) ? 0x8 : 0);
    // The window comes first: Init starts the timer and refreshes the frame only when there is a
    // handle.
    if (!ApplyWindowSteps(parent, id, windowSteps, d->style, d->windowRect, 0, "STATIC"))
        return FALSE;
    SetNotificationId(id);
    if (o & ZQPM_OPT_PREGENERIC)
        SetGenericType(static_cast<int>(d->genericType), &d->genericOffset);
    // Runs after the type step, so with both options set the full record replaces what that step
    // changed.
    if (o & ZQPM_OPT_PREGENERICSTRUCT)
        SetGenericOptions(&d->genericStruct);
    // Passes FALSE because the control counts as set up only after the remaining options are
    // applied, at the end of Setup.
    if (o & ZQPM_OPT_INIT)
        Init(d->range, d->backgroundDib, d->ledDib, d->flags, d->placement, FALSE);
    if (o & ZQPM_OPT_MAXCOLOR)
        SetMaxColor(d->maxColor, d->maxThickness, d->maxGap);
    if (o & ZQPM_OPT_MAXCOLORS)
        SetMaxColors(d->maxColors, d->maxColorCount);
    if (o & ZQPM_OPT_MAXGAPS)
        SetMaxGaps(d->maxDeflate.left, d->maxDeflate.top, d->maxDeflate.right, d->maxDeflate.bottom);
    // Follows Init, which works with the channel count as it was before; this step then gives
    // every bar its own geometry.
    if (o & ZQPM_OPT_SETBARS)
        SetBars(d->barCount, d->barThickness, d->barDistance, d->barOffset, d->barSeparationColor);
    if (o & ZQPM_OPT_HIGHLOWPOS)
        SetHighLowPos(d->headBuffer, d->highPos, d->lowPos, d->highLevel, d->lowLevel);
    if (o & ZQPM_OPT_RECOILPARAMETERS)
        SetRecoilParameters(static_cast<UINT>(d->recoilDelayLevel), static_cast<UINT>(d->recoilAccelerationLevel),
                            static_cast<UINT>(d->recoilDelayPeak), static_cast<UINT>(d->recoilAccelerationPeak));
    MarkSetUp();
    return TRUE;
}

void CZQ_PeakMeterCtrl::Init(float range, CZQ_DIB* unlitPicture, CZQ_DIB* litPicture, UINT flags, RECT placement,
                             BOOL markSetUp)
{
    // Stored first, since SetBitmap reads the flags to decide whether the control takes the
    // picture's size.
    SetFlags(flags);
    if ((unlitPicture || litPicture) && !m_renderer)
        return;
    if (unlitPicture)
        SetBitmap(0, unlitPicture, &placement);
    if (litPicture)
        SetBitmap(1, litPicture, &placement);
    // The span is kept without its sign, so -60 and 60 mean the same range.
    m_range = std::fabs(range);
    if (!(flags & ZQP_VOLTMETER) && m_renderer) {
        // Read after the pictures are set, because the unlit one may have resized the control.
        const CZQSize<int> size = GetSize();
        const bool horizontal = flags & ZQP_HORIZONTAL;
        m_renderer->Length.Set(horizontal ? size.cx : size.cy);
        // The cross extent in pixels goes in as the percentage; with one
        // channel the last bar fills the cross extent anyway.
        m_renderer->SetBarThicknessPercent(0, static_cast<float>(horizontal ? size.cy : size.cx), m_channels, this);
    }
    if ((flags & ZQP_TIMED_RECOIL) && GetSafeHwnd()) {
        m_timerId = static_cast<UINT>(SetTimer(ZQP_TIMER_RECOIL, ZQP_RECOIL_PERIOD_MS, nullptr));
        // Both falls get a start time here, so their delays count from this moment.
        m_levelFallStart = m_peakFallStart = timeGetTime();
    }
    // The frame change makes Windows send WM_NCCALCSIZE again, which WindowProc then answers
    // without a border; position, size and order stay as they are.
    if ((flags & ZQP_NO_PROGRESS_FRAME) && GetSafeHwnd())
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    if (markSetUp)
        MarkSetUp();
}

BOOL CZQ_PeakMeterCtrl::SetBitmap(int index, CZQ_DIB* picture, const RECT* placement)
{
    if (!m_renderer)
        return FALSE;
    BOOL result = m_renderer->SetBitmap(index, picture, placement, this);
    // Only the unlit picture, index 0, sets the control's size, and an empty one leaves it alone.
    if (index == 0 && (GetFlags() & ZQP_BITMAP_SIZE)) {
        SmartPointer<CZQ_DIB> unlit = m_renderer->GetUnlitPicture();
        if (unlit && !unlit->IsEmpty())
            SetSize({unlit->GetWidth(), unlit->GetHeight()});
    }
    return result;
}

void CZQ_PeakMeterCtrl::SetGenericType(int type, const RECT* inner)
{
    SmartPointer<tagsZQGUIGenericOptions> current = m_renderer ? m_renderer->GetGenericOptions()
                                                               : SmartPointer<tagsZQGUIGenericOptions>{};
    if (!current)
        return;
    // Works on a copy and writes it back through the property; a zero type or a null rectangle
    // keeps the current value.
    tagsZQGUIGenericOptions copy = *current;
    if (type)
        copy.type = static_cast<WORD>(type);
    if (inner)
        copy.inner = *inner;
    SetGenericOptions(&copy);
}

void CZQ_PeakMeterCtrl::SetGenericOptions(const tagsZQGUIGenericOptions* options)
{
    if (options && m_renderer)
        m_renderer->GenericOptions.Set(SmartPointer<tagsZQGUIGenericOptions>(new tagsZQGUIGenericOptions(*options)));
}

void CZQ_PeakMeterCtrl::SetMaxColor(COLORREF colour, short thickness, short inset)
{
    if (m_renderer)
        m_renderer->SetMaxColor(FromColorRef(colour), thickness, inset, this);
}

void CZQ_PeakMeterCtrl::SetMaxColors(const tagsZQPMMaxColor* colours, int count)
{
    if (m_renderer && colours)
        m_renderer->SetMaxColors(colours, count, this);
}

RECT CZQ_PeakMeterCtrl::SetMaxGaps(int left, int top, int right, int bottom)
{
    if (!m_renderer)
        return {};
    // Read before the new insets go in, since the caller gets the old margins back.
    RECT previous = MarginsOf(m_renderer->PeakInsets.Get());
    m_renderer->PeakInsets.Set(OffsetFromMargins({left, top, right, bottom}));
    return previous;
}

void CZQ_PeakMeterCtrl::SetBars(int count, int thickness, int gap, int offset, COLORREF separation)
{
    // A count outside 1 to ZQP_MAX_BARS changes nothing; this also keeps the loop inside m_bars.
    if (count < 1 || count > ZQP_MAX_BARS || !m_renderer)
        return;
    m_channels = static_cast<short>(count);
    for (int i = 0; i < count; ++i) {
        // Level and peak of each bar in use start again from zero.
        m_bars[i] = {};
        m_renderer->SetBarGeometry(i, thickness, gap, offset, this);
    }
    SetSeparationColor(separation);
    InvalidateAll();
}

// 0xFFFFFFFF as the argument leaves the colour as it is, so the call just reads it; as a result it
// means that there is no renderer.
COLORREF CZQ_PeakMeterCtrl::SetSeparationColor(COLORREF colour)
{
    if (!m_renderer)
        return 0xFFFFFFFF;
    const COLORREF previous = ToColorRef(m_renderer->SeparationColor.Get());
    if (colour != 0xFFFFFFFF)
        m_renderer->SeparationColor.Set(FromColorRef(colour));
    return previous;
}

void CZQ_PeakMeterCtrl::SetHighLowPos(int headBuffer, int highPos, int lowPos, int highLevel, int lowLevel)
{
    if (!m_renderer)
        return;
    m_renderer->HeadBuffer.Set(headBuffer);
    m_renderer->HighPosition.Set(highPos);
    m_renderer->LowPosition.Set(lowPos);
    m_highLevel = highLevel;
    m_lowLevel = lowLevel;
}

// Delays are in milliseconds, as OnTimer compares them with timeGetTime differences. A zero
// acceleration switches that fall off.
void CZQ_PeakMeterCtrl::SetRecoilParameters(UINT levelDelay, UINT levelAcceleration, UINT peakDelay,
                                            UINT peakAcceleration)
{
    m_levelDelay = levelDelay;
    m_levelAcceleration = levelAcceleration;
    m_peakDelay = peakDelay;
    m_peakAcceleration = peakAcceleration;
}

// ---- values ----

void CZQ_PeakMeterCtrl::InvalidateAll()
{
    if (GetSafeHwnd())
        InvalidateRect(nullptr, TRUE);
}

void CZQ_PeakMeterCtrl::InvalidateBar(const RECT& rect)
{
    if (GetSafeHwnd())
        InvalidateRect(&rect, FALSE);
}

void CZQ_PeakMeterCtrl::SetRangeSpan(float range)
{
    range = std::fabs(range);
    if (range == m_range)
        return;
    m_range = range;
    InvalidateAll();
}

void CZQ_PeakMeterCtrl::SetDecibelRange(float floor, float ceiling)
{
    m_floor = floor;
    m_ceiling = ceiling;
    InvalidateAll();
}

// Doesn't check the channel, so callers must pass a valid one. The peak is stored as given,
// without the shift for negative meters.
void CZQ_PeakMeterCtrl::SetPeak(int channel, float peak)
{
    m_bars[channel].peak = peak;
    if (m_renderer)
        m_renderer->MarkOutOfDate();
}

float CZQ_PeakMeterCtrl::GetLevel(short channel) const
{
    if (!IsChannel(channel))
        return 0.0f;
    // Negative meters store values shifted up by the range: with range 60, SetLevel(-20) stores 40
    // and this returns 40 - 60 = -20.
    return (GetFlags() & ZQP_NEGATIVE) ? m_bars[channel].level - m_range : m_bars[channel].level;
}

float CZQ_PeakMeterCtrl::GetPeak(short channel) const
{
    if (!IsChannel(channel))
        return 0.0f;
    return (GetFlags() & ZQP_NEGATIVE) ? m_bars[channel].peak - m_range : m_bars[channel].peak;
}

int CZQ_PeakMeterCtrl::LevelToPixel(float level) { return m_renderer ? m_renderer->LevelToPixel(level, this) : 0; }

void CZQ_PeakMeterCtrl::GetBarChangeRect(int channel, int newPos, int oldPos, RECT* rect)
{
    if (!rect)
        return;
    const CZQSize<int> size = GetSize();
    *rect = {0, 0, size.cx, size.cy};
    if (m_renderer)
        m_renderer->GetBarChangeRect(channel, newPos, oldPos, rect, this);
}

// Returns the channel's peak in the caller's scale, or 0 for an unknown channel or a missing
// renderer.
float CZQ_PeakMeterCtrl::SetLevel(float value, BOOL resetPeak, int channel, BOOL invalidate)
{
    if (!IsChannel(channel) || !m_renderer)
        return 0.0f;
    const unsigned flags = GetFlags();
    const CZQSize<int> size = GetSize();
    RECT repaint{0, 0, size.cx, size.cy};
    bool repaintWanted = false;
    // Puts zero in the middle of a reduction meter: with range 60, a value of 0 is stored as 30.
    if (flags & ZQP_REDUCTION)
        value += m_range * 0.5f;
    if (flags & ZQP_NEGATIVE)
        value += m_range;
    tagsZQPMBAR& bar = m_bars[channel];
    bar.level = value;
    // The peak restarts from the new level rather than staying at zero: stored level 40 with peak
    // 55 gives 0 here, then 40 from the comparison below.
    if (resetPeak) {
        SetPeak(channel, 0.0f);
        repaintWanted = (flags & ZQP_DRAWPEAKMAX) != 0;
    }
    const bool timed = flags & ZQP_TIMED_RECOIL;
    if (timed && (bar.level >= bar.peak || m_levelFallStart == 0))
        m_peakFallStart = timeGetTime();
    if (bar.level > bar.peak)
        SetPeak(channel, bar.level);
    // A voltmeter has no bar to move, so just its values are updated.
    if (!(flags & ZQP_VOLTMETER)) {
        const int current = m_renderer->GetBarPosition(channel, this);
        const int target = LevelToPixel(bar.level);
        if (timed) {
            // A level that raises or holds the bar restarts the delay. With the bar at 40, a
            // target of 70 moves it at once, while a target of 20 leaves it at 40 for OnTimer to
            // lower.
            if (target >= current || m_levelFallStart == 0)
                m_levelFallStart = timeGetTime();
            // The timer lowers the bar.
            if (target <= current)
                return GetPeak(static_cast<short>(channel));
        }
        if (target != current) {
            m_renderer->SetBarPosition(channel, target, this);
            // Narrows the repaint from the whole control to the part between the old and new
            // positions.
            GetBarChangeRect(channel, target, current, &repaint);
            repaintWanted = true;
        }
    }
    if (invalidate && repaintWanted)
        InvalidateBar(repaint);
    return GetPeak(static_cast<short>(channel));
}

void CZQ_PeakMeterCtrl::OnTimer(UINT id)
{
    const unsigned flags = GetFlags();
    // Ticks of other timers are ignored, and voltmeters have no timed fall.
    if (id != m_timerId || (flags & ZQP_VOLTMETER))
        return;
    const unsigned now = timeGetTime();
    if (m_renderer && m_levelFallStart && m_levelAcceleration && now - m_levelFallStart > m_levelDelay) {
        // Counted from the end of the hold, so the fall accelerates.
        const unsigned elapsed = now - m_levelDelay - m_levelFallStart;
        for (int i = 0; i < m_channels; ++i) {
            const int current = m_renderer->GetBarPosition(i, this);
            const int target = LevelToPixel(GetLevel(static_cast<short>(i)));
            // The step grows with the time since the hold ended and with the bar's present
            // position. 50 ms after the hold, a bar at 200 loses 12.5 and lands on 187, as the
            // cast drops the fraction.
            const double falling = current - elapsed * static_cast<double>(0.0125f) * current * 0.1;
            // The target is the lower limit, so a bar never falls past its level.
            const int next = static_cast<int>(std::max<double>(target, falling));
            if (next <= target)
                m_levelFallStart = 0;
            if (next != current) {
                m_renderer->SetBarPosition(i, next, this);
                RECT r;
                GetBarChangeRect(i, next, current, &r);
                InvalidateBar(r);
            }
        }
    }
    if (m_peakFallStart && m_peakAcceleration && now - m_peakFallStart > m_peakDelay) {
        const double t = (now - m_peakDelay - m_peakFallStart) * static_cast<double>(0.001f);
        // Half the acceleration times time squared, scaled by the range, with the acceleration in
        // thousandths and t in seconds. An acceleration of 1000, range 60 and t of 0.1 give a drop
        // of about 0.3 for this tick.
        const double drop = 0.5 * (m_peakAcceleration * static_cast<double>(0.001f)) * m_range * t * t;
        for (int i = 0; i < m_channels; ++i) {
            const short c = static_cast<short>(i);
            const double candidate = GetPeak(c) - drop;
            const double level = GetLevel(c);
            // A falling peak stops at the channel's current level.
            const float next = static_cast<float>(std::max(candidate, level));
            if (level >= candidate)
                m_peakFallStart = 0;
            if (next != GetPeak(c)) {
                // Stored as computed: the shift of negative meters stays out.
                SetPeak(i, next);
                if (GetSafeHwnd())
                    InvalidateRect(nullptr, FALSE);
            }
        }
    }
}

// ---- drawing and messages ----

void CZQ_PeakMeterCtrl::MarkSetUp()
{
    // The base class goes first, then the render context learns the control's present size.
    CZQ_DrawnControl::MarkSetUp();
    RenderContext().SetSize(GetSize());
}

void CZQ_PeakMeterCtrl::DrawInto(CDC* dc) { DrawThrough(m_renderer, dc, false); }

void CZQ_PeakMeterCtrl::OnRenderSizeChanged()
{
    if (m_renderer)
        m_renderer->Invalidate(this);
}

LRESULT CZQ_PeakMeterCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Timer messages end here and are not passed to the base class.
    case WM_TIMER: OnTimer(static_cast<UINT>(wParam)); return 0;
    case WM_DESTROY:
        // The initial id (all bits set) names no timer; killing it is harmless.
        if (m_timerId != 0)
            KillTimer(m_timerId);
        return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    case WM_NCCALCSIZE:
        // Returning 0 with the proposed rectangle unchanged makes the whole window client area, so
        // no frame is drawn around the meter.
        if (GetFlags() & ZQP_NO_PROGRESS_FRAME)
            return 0;
        return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    default: return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    }
}
