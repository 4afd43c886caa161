/*
 * Turns mouse, wheel, key, timer and trackbar-message input into an integer position, while a
 * renderer object owned by the control does the hit testing and pixel arithmetic. Input enters
 * through WindowProc or OnDrawerMouseEvent, which share the same On...At handlers, so a fader
 * behaves alike with and without its own window. A tracking bit in the state ties button down,
 * mouse move and button up into one drag and blocks unforced position changes meanwhile. Notify
 * then reports the result to the parent as a scroll message and to the listeners. Setup or Init
 * should come first, because Redraw returns at once until the control is marked as set up.
 */
#include "gui/controls/Fader.h"

#include "gui/controls/ShiftKey.h"
#include "gui/controls/TarvekFaderState.h"
#include "gui/core/Animation.h"

#include <algorithm>
#include <cstdio>
#include <string>

IMPLEMENT_DYNAMIC(CZQ_Fader, CZQ_SimpleControl)

namespace {

} // namespace

CZQ_Fader::CZQ_Fader()
    : Position(&m_owner, &CZQ_Fader::GetPosValue, &CZQ_Fader::StorePos),
      Default(&m_owner, &CZQ_Fader::GetDefaultValue, &CZQ_Fader::StoreDefault),
      Minimum(&m_owner, &CZQ_Fader::GetMinValue, &CZQ_Fader::StoreMin),
      Maximum(&m_owner, &CZQ_Fader::GetMaxValue, &CZQ_Fader::StoreMax),
      TarvekState(&m_owner, &CZQ_Fader::GetTarvekState)
{
    // The property members were given the address of m_owner, not its value, so this must be set
    // before a property is read or written.
    m_owner = this;
    CreateRenderer();
    SetFaderFlags(ZQF_DEFAULT_FLAGS, 0);
}

CZQ_Fader::~CZQ_Fader()
{
    DeleteRenderer();
    // Another holder may keep the jog state: its window must not call back.
    if (m_jog && m_jog->window)
        m_jog->window->CZQ_PerPixelAlphaWindow::PixelListeners::RemoveListener(this);
}

void CZQ_Fader::CreateRenderer()
{
    // Dropping an earlier renderer first means a repeated call neither leaks it nor leaves it
    // registered.
    DeleteRenderer();
    m_renderer = new CZQ_FaderGUIBase;
    // The link runs both ways: the renderer hears this control's property changes, and the control
    // hears the renderer's events. DeleteRenderer has to undo both.
    CZQPropertyChangedListenerAccu::AddListener(static_cast<CZQPropertyChangedListener*>(m_renderer), 0);
    m_renderer->AddListener(static_cast<CZQ_FaderGUIBaseListener*>(this), 0);
}

void CZQ_Fader::DeleteRenderer()
{
    if (!m_renderer)
        return;
    // Both registrations go before the delete, so that neither side's listener list keeps a
    // pointer to a destroyed object.
    CZQPropertyChangedListenerAccu::DetachListener(static_cast<CZQPropertyChangedListener*>(m_renderer));
    m_renderer->DetachListener(static_cast<CZQ_FaderGUIBaseListener*>(this));
    delete m_renderer;
    // The null value is what the renderer checks throughout the class test for, and it makes a
    // second call a no-op.
    m_renderer = nullptr;
}

// ---- set-up ----

BOOL CZQ_Fader::Setup(CWnd* parent, UINT id, const tagsZQFDescription* d)
{
    if (!parent || !d)
        return FALSE;
    // Each option bit states that the matching fields of the description are filled in; fields
    // whose bit is clear are skipped.
    const DWORD o = d->options;
    if (!ApplyWindowSteps(parent, id, o, d->style, d->windowRect, d->styleEx, "STATIC"))
        return FALSE;
    if (o & ZQF_OPT_PREGENERIC)
        SetGenericType(&d->genericOffset, static_cast<int>(d->genericType));
    // Comes after the generic type step, so that a complete background record has the last word
    // over the type and borders set there.
    if (o & ZQF_OPT_PREGENERICSTRUCT)
        SetGenericOptions(&d->genericBackground, 0);
    if (o & ZQF_OPT_PREGENERICSTRUCT_THUMB)
        SetGenericOptions(&d->genericThumb, 1);
    if (o & ZQF_OPT_PREGENERICSTRUCT_INDICATOR)
        SetGenericOptions(&d->genericIndicator, 2);
    const int* init = d->initValues;
    // The four initial values are maximum, default, position and extended flags, in that order.
    // Marking as set up is held back with FALSE, since more steps follow.
    if (o & ZQF_OPT_INIT)
        Init(id, init[0], init[1], init[2], parent, d->flags, static_cast<UINT>(init[3]), FALSE);
    // Must follow Init, which resets the minimum to 0 and would overwrite this range. The default
    // is taken from the initial values even when the Init option is off.
    if (o & ZQF_OPT_SETRANGE)
        SetRange(d->rangeMinimum, d->rangeMaximum, init[1]);
    const std::tuple<DWORD, int, CZQ_DIB*, const RECT*> pictures[] = {
        {ZQF_OPT_BKGDIB, kFaderBackground, d->backgroundDib, &d->backgroundPlacement},
        {ZQF_OPT_BKGDEF, kFaderBackgroundDefault, d->backgroundDefaultDib, &d->backgroundDefaultPlacement},
        {ZQF_OPT_THUMBDIB, kFaderThumb, d->thumbDib, &d->thumbPlacement},
        {ZQF_OPT_THUMBDEF, kFaderThumbDefault, d->thumbDefaultDib, &d->thumbDefaultPlacement},
        {ZQF_OPT_THUMBDIS, kFaderThumbDisabled, d->thumbDisabledDib, &d->thumbDisabledPlacement}};
    for (const auto& [option, slot, picture, placement] : pictures)
        if (o & option)
            SetPicture(slot, picture, placement);
    if (o & ZQF_OPT_THUMBMARGINS)
        SetThumbMargins(&d->thumbMargins);
    if (o & ZQF_OPT_THUMBAREAS)
        SetThumbAreas(&d->thumbAreas);
    if (o & ZQF_OPT_MINTHUMBSIZE)
        SetMinThumbSize(d->minThumbSize);
    if (o & ZQF_OPT_POSITIONINDICATORDIB)
        SetPicture(kFaderIndicator, d->positionIndicatorDib, &d->positionIndicatorPlacement);
    // Left to the end so that, on a first setup, the steps above do not trigger redraws of a
    // half-configured control.
    MarkSetUp();
    return TRUE;
}

void CZQ_Fader::Init(UINT id, long maximum, long defaultPos, long position, CWnd* parent, UINT flags,
                     UINT extendedFlags, BOOL markSetUp)
{
    // The three values arrive as maximum, default, position, which is easy to mix up in a call.
    // They are stored as given, without clamping.
    SetNotificationId(id);
    SetParentWindow(parent);
    SetState(GetState() | ZQF_STATE_THUMB_SHOWN);
    SetFaderFlags(flags, extendedFlags);
    m_maximum = maximum;
    m_minimum = 0;
    // Starting with the initial position gives the double-click toggle a defined value to return
    // to before the user has moved anything.
    m_previous = position;
    SetPosValue(position);
    m_default = defaultPos;
    m_step = 10;
    // A small control keeps its present width and is forced to a height of 10. The length field
    // must be filled in before GetWindowPlacement is called, as Windows requires.
    if ((flags & ZQF_SMALLCONTROL) && GetSafeHwnd()) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        GetWindowPlacement(&placement);
        SetSize({placement.rcNormalPosition.right - placement.rcNormalPosition.left, 10});
    }
    if (GetSafeHwnd()) {
        // This timer drives InertStep every 30 ms. Without the flag it is killed, so calling Init
        // again can switch the gliding movement off.
        if (flags & ZQF_INERT_FADER)
            SetTimer(ZQF_TIMER_INERT, 30);
        else
            KillTimer(ZQF_TIMER_INERT);
    }
    if (markSetUp)
        MarkSetUp();
}

void CZQ_Fader::SetFaderFlags(UINT flags, UINT extendedFlags)
{
    SetFlags(flags);
    SetExtendedFlags(extendedFlags);
    SetState(GetState() & ~ZQF_STATE_CLEARED);
}

BOOL CZQ_Fader::SetPicture(int slot, CZQ_DIB* picture, const RECT* placement)
{
    if (!m_renderer)
        return FALSE;
    BOOL result = m_renderer->SetSkinPicture(slot, picture, placement, this);
    // With this flag the background picture dictates the control's size. The picture is read back
    // from the renderer, and a missing or empty one leaves the size alone.
    if (slot == kFaderBackground && (GetFlags() & ZQF_BACKBITMAPSIZE)) {
        SmartPointer<CZQ_DIB> back = m_renderer->GetPicture(kFaderBackground);
        if (back && !back->IsEmpty())
            SetSize({back->GetWidth(), back->GetHeight()});
    }
    return result;
}

void CZQ_Fader::SetGenericType(const RECT* offset, int type)
{
    SmartPointer<tagsZQGUIGenericOptions> options = m_renderer ? m_renderer->GetOptions(0)
                                                               : SmartPointer<tagsZQGUIGenericOptions>{};
    if (!options || !offset)
        return;
    // Type 0 means "keep the current type", whereas the borders are replaced in every case.
    if (type)
        options->type = static_cast<WORD>(type);
    options->borders = *offset;
    SetGenericOptions(options.Get(), 0);
}

void CZQ_Fader::SetGenericOptions(const tagsZQGUIGenericOptions* options, int which)
{
    // The renderer receives its own heap copy, so the caller's record may be a temporary. Setup
    // uses index 0 for the background, 1 for the thumb and 2 for the indicator.
    if (options && m_renderer)
        m_renderer->SetOptions(which, SmartPointer<tagsZQGUIGenericOptions>(new tagsZQGUIGenericOptions(*options)));
}

void CZQ_Fader::SetThumbMargins(const RECT* margins)
{
    if (m_renderer && margins)
        m_renderer->SetThumbMarginsFor(margins, this);
}

RECT CZQ_Fader::GetThumbMargins() const { return m_renderer ? m_renderer->GetThumbMargins() : RECT{}; }

void CZQ_Fader::SetThumbAreas(const RECT* areas)
{
    // The four numbers are not a rectangle but the thickness of the grab zone along each thumb
    // edge, as HitThumbEdge applies them.
    if (areas)
        m_zoneSizes = *areas;
}

void CZQ_Fader::SetThumbSizePercent(float percent)
{
    if (m_renderer)
        m_renderer->SetThumbPercentFor(percent, this);
}

// A result of -1.0 means that there is no renderer to ask.
double CZQ_Fader::GetThumbSizePercent() const { return m_renderer ? m_renderer->GetThumbPercent() : -1.0; }

void CZQ_Fader::SetThumbStyle(bool enabled, int penStyle, int penWidth, COLORREF colour)
{
    SmartPointer<tagsZQFThumbStyle> style = m_renderer ? m_renderer->GetThumbStyleRecord()
                                                       : SmartPointer<tagsZQFThumbStyle>{};
    // Writes straight into the renderer's record and requests no redraw, so the caller decides
    // when the new style appears.
    if (style)
        *style = {enabled, penStyle, penWidth, colour};
}

bool CZQ_Fader::SetThumbHidden(bool hide)
{
    // Read before the state changes, so a caller can restore the earlier visibility with the
    // returned value.
    const bool wasHidden = !(GetState() & ZQF_STATE_THUMB_SHOWN);
    SetState(hide ? GetState() & ~ZQF_STATE_THUMB_SHOWN : GetState() | ZQF_STATE_THUMB_SHOWN);
    return wasHidden;
}

void CZQ_Fader::EnableUserInput(BOOL enable, BOOL redraw)
{
    const unsigned before = GetFlags();
    SetFlags(enable ? before & ~ZQF_DISABLE_USERINPUT : before | ZQF_DISABLE_USERINPUT);
    // Comparing the flags before and after avoids a repaint when the input state was already the
    // requested one.
    if (redraw && before != GetFlags())
        Redraw(TRUE);
}

// ---- values ----

void CZQ_Fader::SetRange(long minimum, long maximum, long defaultPos)
{
    m_maximum = maximum;
    m_minimum = minimum;
    // The default is pulled into the range: SetRange(0, 100, 150) stores 100. The current position
    // is not touched here.
    m_default = defaultPos < minimum ? minimum : defaultPos > maximum ? maximum : defaultPos;
    // The jog's value per pixel depends on both limits, so it has to be recomputed whenever they
    // change.
    if (IsJogFader() && m_jog)
        m_jog->SetValuePerPixel(m_minimum, m_maximum);
    Redraw(FALSE);
}

void CZQ_Fader::SetRangeEx(long minimum, long maximum, long defaultPos, long previous)
{
    SetRange(minimum, maximum, defaultPos);
    m_previous = previous < minimum ? minimum : previous > maximum ? maximum : previous;
}

bool CZQ_Fader::SetRangeChecked(long minimum, long maximum)
{
    // Empty and reversed ranges are refused and the old one stays in force. On success the present
    // default is clamped again by SetRange.
    if (minimum >= maximum)
        return false;
    SetRange(minimum, maximum, m_default);
    return true;
}

bool CZQ_Fader::SetDefaultPos(long value)
{
    // Unlike SetRange, this refuses a value outside the limits instead of clamping it.
    if (value < m_minimum || value > m_maximum)
        return false;
    if (value != m_default) {
        m_default = value;
        Redraw(TRUE);
    }
    return true;
}

// Leaving keepDrag FALSE forces the change through even while the user is dragging; TRUE lets a
// running drag win.
void CZQ_Fader::SetPos(long position, BOOL keepDrag, BOOL notify) { SetPosInternal(position, notify, !keepDrag); }

void CZQ_Fader::SetPosInternal(long position, BOOL notify, BOOL force)
{
    if (((GetState() & ZQF_STATE_TRACKING) && !force) || !m_renderer)
        return;
    if (position > m_maximum)
        position = m_maximum;
    if (position < m_minimum)
        position = m_minimum;
    // Compared after clamping, so pushing against a limit stays silent. In a range of 0 to 100, a
    // step of 10 from 95 lands on 100 and notifies, while the next one asks for 110, becomes 100
    // again and returns here.
    if (position == m_position)
        return;
    SetPosValue(position);
    if (GetSafeHwnd())
        Redraw(TRUE);
    if (notify)
        Notify(SB_THUMBPOSITION);
}

void CZQ_Fader::StepBy(long delta) { SetPosInternal(m_position + delta, TRUE, FALSE); }

long CZQ_Fader::SetStep(long step)
{
    long previous = m_step;
    m_step = step;
    return previous;
}

void CZQ_Fader::StorePos(long value)
{
    // The value, and the jog's copy of it, are updated before the change is announced, so
    // listeners that read the position back see the new one. No clamping happens at this level;
    // SetPosInternal does that.
    m_position = value;
    if (IsJogFader() && m_jog)
        m_jog->value = static_cast<double>(value);
    CZQ_Sender sender(this, GetNotificationId());
    NotifyPropertyChanged(&sender, ZQPROP_FADER_POSITION);
    Redraw(TRUE);
}

void CZQ_Fader::StoreDefault(long value)
{
    m_default = value;
    RaiseOwnPropertyChanged(ZQPROP_FADER_DEFAULT, true);
}

void CZQ_Fader::StoreMin(long value)
{
    m_minimum = value;
    RaiseOwnPropertyChanged(ZQPROP_FADER_MINIMUM, true);
}

void CZQ_Fader::StoreMax(long value)
{
    m_maximum = value;
    RaiseOwnPropertyChanged(ZQPROP_FADER_MAXIMUM, true);
}

void CZQ_Fader::Notify(int code)
{
    CWnd* parent = GetParentWindow();
    // Without a parent the method ends here, so the listeners are not called either.
    if (!parent)
        return;
    const bool horizontal = (GetFlags() & ZQF_HORIZONTAL) && !(GetFlags() & ZQF_ALWAYS_VSCROLL);
    if (!(GetFlags() & ZQF_DISABLE_MESSAGES) && parent->GetSafeHwnd()) {
        // Like the standard scroll messages, this has room for only 16 bits of position: 70000
        // arrives as 4464. The listener call below passes the position unpacked.
        const WPARAM wParam = (static_cast<WPARAM>(static_cast<WORD>(m_position)) << 16) | (code & 0xFFFF);
        const LPARAM lParam = reinterpret_cast<LPARAM>(GetSafeHwnd());
        // Sending blocks until the parent has handled the message; posting returns at once, with
        // the position already packed at this moment.
        if (GetFlags() & ZQF_SEND_MESSAGES)
            parent->SendMessage(horizontal ? WM_HSCROLL : WM_VSCROLL, wParam, lParam);
        else
            parent->PostMessage(horizontal ? WM_HSCROLL : WM_VSCROLL, wParam, lParam);
    }
    Raise(kPositionChanged, EListenerRule::None, [&](CZQ_FaderListener* l) {
        l->OnFaderPositionChanged(Sender(), m_position, horizontal ? 1 : 0);
        return false;
    });
    if (IsJogFader())
        UpdateTarvekState();
}

// ---- drawing ----

BOOL CZQ_Fader::Redraw()
{
    Redraw(TRUE);
    return TRUE;
}

void CZQ_Fader::Redraw(BOOL erase)
{
    if (!IsSetUp())
        return;
    if (GetSafeHwnd() && !(GetState() & ZQF_STATE_INERT))
        InvalidateRect(nullptr, erase);
    if (m_renderer)
        m_renderer->Invalidate(this);
    RequestRedraw();
}

void CZQ_Fader::DrawInto(CDC* dc) { DrawThrough(m_renderer, dc, true); }

void CZQ_Fader::MarkSetUp() { CZQ_DrawnControl::MarkSetUp(); }

void CZQ_Fader::SetAlpha(unsigned char alpha)
{
    if (m_renderer)
        m_renderer->SetAlpha(alpha);
    Redraw(TRUE);
}

void CZQ_Fader::OnRenderSizeChanged()
{
    if (m_renderer)
        m_renderer->Invalidate(this);
}

// ---- input ----

void CZQ_Fader::PostToParent(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* parent = GetParentWindow();
    if (!(GetFlags() & ZQF_DISABLE_MESSAGES) && parent && parent->GetSafeHwnd())
        parent->PostMessage(message, wParam, lParam);
}

void CZQ_Fader::OnButtonDownAt(UINT, int x, int y)
{
    if (GetSafeHwnd())
        SetFocus();
    if (!m_renderer)
        return;
    if (UserInput()) {
        const POINT p{x, y};
        // Small and smart controls have no separate paging area, so a press at any point starts a
        // drag.
        if (m_renderer->HitThumb(&p, this) || (GetFlags() & (ZQF_SMALLCONTROL | ZQF_SMART_CONTROL))) {
            StartJogAt(p);
            if (GetSafeHwnd())
                SetCapture();
            SetState(GetState() | ZQF_STATE_TRACKING);
            // Two sets of anchors are kept. The last mouse point and track pixel advance with each
            // move in TrackTo, while the drag start and thumb rectangle stay fixed for
            // ResizeThumbTo.
            m_lastMouse = p;
            m_track = static_cast<double>(m_renderer->GetThumbPixel());
            m_dragStart = p;
            m_dragThumb = m_renderer->GetThumbRect();
        } else {
            PageStepAt(x, y);
        }
    }
    // Sent even when user input is disabled. The code 1 stands for button down; button up posts 3.
    PostToParent(ZQF_MSG_BUTTON, 1, static_cast<LPARAM>(GetNotificationId()));
    const int id = static_cast<int>(GetNotificationId());
    Raise(kMouseButton, EListenerRule::None, [&](CZQ_FaderListener* l) {
        l->OnFaderMouseButton(Sender(), 1, id);
        return false;
    });
}

void CZQ_Fader::OnMouseMoveAt(UINT keys, int x, int y)
{
    const bool tracking = GetState() & ZQF_STATE_TRACKING;
    // The edge under the pointer is looked up only between drags, so the zone chosen at the press
    // holds until release even if the pointer leaves it.
    if (!tracking && UserInput() && (GetFlags() & ZQF_ZOOMFADER)) {
        m_zone = HitThumbEdge(x, y);
        SetZoneCursor(m_zone);
    }
    if (!tracking || !UserInput())
        return;
    if (IsJogFader() && m_jog && m_jog->active) {
        TrackTarvek(x, y);
        return;
    }
    // Returns false when no edge was grabbed, in which case the move falls through to ordinary
    // thumb tracking.
    if ((GetFlags() & ZQF_ZOOMFADER) && ResizeThumbTo(x, y)) {
        Redraw(TRUE);
        return;
    }
    const int code = TrackTo(keys, x, y);
    // Paints immediately, so the thumb is up to date on screen before the parent and listeners
    // react to the notification.
    if ((GetFlags() & ZQF_SYNCHRONDRAWING) && GetSafeHwnd())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Notify(code);
}

int CZQ_Fader::TrackTo(UINT keys, int x, int y)
{
    if (!m_renderer)
        return 0;
    int code = SB_THUMBTRACK;
    const unsigned flags = GetFlags();
    const bool horizontal = flags & ZQF_HORIZONTAL, spans = flags & (ZQF_SMALLCONTROL | ZQF_SMART_CONTROL);
    double delta = horizontal ? x - m_lastMouse.x : y - m_lastMouse.y;
    // Movement on the other axis counts too, so right and up both raise the value in either
    // orientation. Three pixels right and two up give +5 when horizontal and -5 when vertical,
    // where a smaller pixel means a larger value.
    if (spans)
        delta += horizontal ? m_lastMouse.y - y : m_lastMouse.x - x;
    // Shift slows the drag to a tenth. The track pixel is a double, so the fractions add up across
    // moves instead of being lost.
    if ((flags & ZQF_SHIFTACCURACY) && (keys & MK_SHIFT))
        delta *= 0.1;
    double p = m_track + delta;
    m_lastMouse = {x, y};
    // Stored before clamping, so overshoot is remembered. With the track ending at 110 and this at
    // 130, moving back 15 gives 115 and the thumb stays at the end until the pointer has returned
    // the full distance.
    m_track = p;
    m_renderer->SetThumbPixel(static_cast<long>(p));
    const double d = static_cast<double>(m_renderer->GetTrackStart()),
                 e = static_cast<double>(m_renderer->GetTrackEnd());
    // The codes follow the value rather than the screen: SB_BOTTOM reports the maximum and SB_TOP
    // the minimum in both orientations.
    if (p > e) {
        p = e;
        m_renderer->SetThumbPixel(static_cast<long>(e));
        code = horizontal ? SB_BOTTOM : SB_TOP;
    } else if (p < d) {
        p = d;
        m_renderer->SetThumbPixel(static_cast<long>(d));
        code = horizontal ? SB_TOP : SB_BOTTOM;
    }
    const double range = static_cast<double>(m_maximum - m_minimum);
    long position = m_maximum;
    // A track of zero length skips the division and yields the maximum. Otherwise, with a track
    // from 10 to 110, a range of 0 to 100 and pixel 35, the result is 25 when horizontal and 75
    // when vertical, since vertical faders grow upwards.
    if (e != d)
        position = horizontal ? static_cast<long>(static_cast<double>(m_minimum) + range * (p - d) / (e - d))
                              : static_cast<long>(static_cast<double>(m_maximum) - range * (p - d) / (e - d));
    if (position != m_position) {
        if (flags & ZQF_INERT_FADER) {
            // An inert fader only records where to go. The timer moves it there, and a horizontal
            // one also takes a step right away.
            m_inertTarget = position;
            if (horizontal)
                InertStep();
        } else {
            SetPosValue(position);
        }
    }
    return code;
}

void CZQ_Fader::OnButtonUpAt(UINT, int, int)
{
    if ((GetState() & ZQF_STATE_TRACKING) && UserInput()) {
        // Releasing the capture makes Windows send WM_CAPTURECHANGED, whose handler already clears
        // the tracking bit. The explicit clear below serves the case where no capture was held.
        if (GetSafeHwnd() && ::GetCapture() == GetSafeHwnd())
            ReleaseCapture();
        Notify(SB_THUMBPOSITION);
        SetState(GetState() & ~ZQF_STATE_TRACKING);
    }
    PostToParent(ZQF_MSG_BUTTON, 3, static_cast<LPARAM>(GetNotificationId()));
    EndJog();
}

void CZQ_Fader::OnDoubleClickAt(UINT, int x, int y)
{
    if (!UserInput() || !m_renderer)
        return;
    const POINT p{x, y};
    if (!m_renderer->HitThumb(&p, this) && !(GetFlags() & (ZQF_SMALLCONTROL | ZQF_SMART_CONTROL))) {
        PageStepAt(x, y);
        return;
    }
    if (GetFlags() & ZQF_NO_DEFAULT_VALUE_VIA_DBL_CLICK)
        return;
    // Toggles between the default and the last other value: with default 50 and position 80, the
    // first double click remembers 80 and goes to 50, the next returns to 80.
    long target = m_default;
    if (m_position == m_default)
        target = m_previous;
    else
        m_previous = m_position;
    SetPosInternal(target, TRUE, FALSE);
}

void CZQ_Fader::OnRightButtonUpAt(UINT, int, int)
{
    CWnd* parent = GetParentWindow();
    if ((GetFlags() & ZQF_INPUT_NOTIFICATION) && !(GetFlags() & ZQF_DISABLE_MESSAGES) && parent &&
        parent->GetSafeHwnd())
        parent->SendMessage(ZQF_MSG_RBUTTONUP, GetNotificationId(), m_position);
}

void CZQ_Fader::PageStepAt(int x, int y)
{
    if (!m_renderer)
        return;
    long step = ShiftHeld() ? 1 : m_step;
    const POINT p{x, y};
    // The step goes in by address, and whatever the renderer leaves in it is what the listeners
    // and StepBy receive.
    const bool due = m_renderer->GetStepDirection(&p, &step, this);
    if (due && Raise(kStepRequest, EListenerRule::All,
                     [&](CZQ_FaderListener* l) { return l->OnFaderStepRequest(Sender(), step); }))
        StepBy(step);
    // Raised in every case, including when no step was due or the request was turned down.
    Raise(kStep, EListenerRule::None, [&](CZQ_FaderListener* l) {
        l->OnFaderStep(Sender(), step);
        return false;
    });
}

BOOL CZQ_Fader::SetupFromStrip(ZQFaderStripSetup s)
{
    Init(s.id, s.maximum, s.defaultPos, s.position, s.parent, s.flags, s.extendedFlags, s.markSetUp);
    if (!SetPicture(0, s.background, &s.placement))
        return FALSE;
    // These kinds use the whole strip as one thumb picture instead of cutting it into states.
    if (s.flags & (ZQF_GADGETFADER | ZQF_SMART_CONTROL))
        return SetPicture(2, s.strip, &s.placement);
    RECT thumb{s.placement.left, s.placement.top, s.placement.left + s.thumbWidth, s.placement.top + s.thumbHeight};
    const bool horizontal = (s.flags & ZQF_HORIZONTAL) != 0;
    // The strip holds three thumb pictures in a row, for slots 2 to 4. With a left edge of 0 and a
    // thumb width of 20, a horizontal fader cuts them at 0, 20 and 40; a vertical one moves down
    // by the thumb height instead.
    for (int slot = 2; slot <= 4; ++slot) {
        if (!SetPicture(slot, s.strip, &thumb))
            return FALSE;
        OffsetRect(&thumb, horizontal ? s.thumbWidth : 0, horizontal ? 0 : s.thumbHeight);
    }
    return TRUE;
}

void CZQ_Fader::SetZoneCursor(int zone)
{
    const LPCSTR shape = zone == 1 || zone == 3 ? IDC_SIZEWE : zone == 2 || zone == 4 ? IDC_SIZENS : IDC_ARROW;
    ::SetCursor(::LoadCursor(nullptr, shape));
}

int CZQ_Fader::HitThumbEdge(int x, int y) const
{
    if (!m_renderer)
        return 0;
    const RECT t = m_renderer->GetThumbRect();
    const POINT p{x, y};
    const RECT zones[] = {{t.left, t.top, t.left + m_zoneSizes.left, t.bottom},
                          {t.left, t.top, t.right, t.top + m_zoneSizes.top},
                          {t.right - m_zoneSizes.right, t.top, t.right, t.bottom},
                          {t.left, t.bottom - m_zoneSizes.bottom, t.right, t.bottom}};
    // Returns 1 for left, 2 for top, 3 for right, 4 for bottom and 0 for none. Zones overlap in
    // the corners and the first match wins, so the top left corner counts as left. A zone of zero
    // thickness is never hit.
    for (int i = 0; i < 4; ++i)
        if (PtInRect(&zones[i], p))
            return i + 1;
    return 0;
}

bool CZQ_Fader::ResizeThumbTo(int x, int y)
{
    // Computed from the rectangle at the start of the drag, so rounding and minimum-size
    // corrections do not pile up from move to move.
    RECT r = m_dragThumb;
    const int dx = x - m_dragStart.x, dy = y - m_dragStart.y;
    const auto keepMinimum = [&](LONG& start, LONG& end) {
        const int length = end - start;
        // Grows a short thumb about its middle: 48 to 52 with a minimum of 10 becomes 45 to 55.
        // Edges dragged past each other give a negative length and are repaired the same way.
        if (length < m_minThumbLength) {
            start -= (m_minThumbLength - length + 1) / 2;
            end = start + m_minThumbLength;
        }
    };
    // Both opposite edges move by the same amount, so the centre stays put: pulling the left edge
    // of 40 to 60 outwards by 5 gives 35 to 65.
    switch (m_zone) {
    case 1: r = {r.left + dx, r.top, r.right - dx, r.bottom}; break;
    case 3: r = {r.left - dx, r.top, r.right + dx, r.bottom}; break;
    case 2: r = {r.left, r.top + dy, r.right, r.bottom - dy}; break;
    case 4: r = {r.left, r.top - dy, r.right, r.bottom + dy}; break;
    default: return false;
    }
    if (m_zone == 1 || m_zone == 3)
        keepMinimum(r.left, r.right);
    else
        keepMinimum(r.top, r.bottom);
    ApplyThumbRect(r);
    return true;
}

void CZQ_Fader::ApplyThumbRect(RECT rect)
{
    if (!m_renderer)
        return;
    const CZQSize<int> size = GetSize();
    const RECT m = m_renderer->GetThumbMargins();
    RECT inner{m.left, m.top, size.cx - m.right, size.cy - m.bottom}, cut{};
    IntersectRect(&cut, &inner, &rect);
    m_renderer->SetThumbSize({cut.right - cut.left, cut.bottom - cut.top});
    const POINT centre{(cut.left + cut.right) / 2, (cut.top + cut.bottom) / 2};
    // Clipping at the margins can shift the centre, so the position is derived again from the
    // clipped rectangle. The change is forced because a drag is in progress, and kept silent
    // because a single tracking notification follows.
    SetPos(m_renderer->PixelToValue(&centre, this), FALSE, FALSE);
    Notify(SB_THUMBTRACK);
}

void CZQ_Fader::InertStep()
{
    // The timer keeps running after the target is reached; this return makes the idle ticks cheap.
    if (m_inertTarget == m_position)
        return;
    const long d = m_inertTarget - m_position;
    // A tenth of the distance, and at least one unit, so the target is reached.
    long move = static_cast<long>(static_cast<double>(d) * 0.1);
    if (move == 0)
        move = d > 0 ? 1 : -1;
    // From 0 towards 100 the positions run 10, 19, 27 and so on, slowing down; once fewer than 10
    // units remain, it moves one unit per tick.
    m_position += move;
    if (m_renderer)
        m_renderer->Invalidate(this);
    Redraw(TRUE);
    Notify(SB_THUMBPOSITION);
}

bool CZQ_Fader::HandleKey(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!(GetFlags() & ZQF_INPUT_NOTIFICATION))
        return false;
    const UINT repeat = LOWORD(lParam), keyFlags = HIWORD(lParam);
    // This is bit 30 of the key message's lParam, which Windows sets when the key was already
    // down. It is the one case that returns true and keeps the message from the base class.
    if (message == WM_KEYDOWN && (keyFlags & 0x4000))
        return true; // auto-repeat: ignored entirely
    CWnd* parent = GetParentWindow();
    if (!(GetFlags() & ZQF_DISABLE_MESSAGES) && parent && parent->GetSafeHwnd())
        parent->SendMessage(message, wParam, (static_cast<LPARAM>(keyFlags) << 16) | (repeat & 0xFFFF));
    const UINT key = static_cast<UINT>(wParam);
    Raise(message == WM_KEYDOWN ? kKeyDown : kKeyUp, EListenerRule::None, [&](CZQ_FaderListener* l) {
        if (message == WM_KEYDOWN)
            l->OnFaderKeyDown(Sender(), key, repeat, keyFlags);
        else
            l->OnFaderKeyUp(Sender(), key, repeat, keyFlags);
        return false;
    });
    return false;
}

void CZQ_Fader::OnDrawerMouseEvent(const MouseEvent& e)
{
    const UINT keys = e.keys;
    const int x = e.point.x, y = e.point.y;
    // Any button number other than 2 is treated as the left one. For the right button, only the
    // release is acted on.
    const bool left = e.button != 2;
    switch (e.kind) {
    case MemoryRCMouseEvent::Move: OnMouseMoveAt(keys, x, y); break;
    case MemoryRCMouseEvent::ButtonDown:
        if (left)
            OnButtonDownAt(keys, x, y);
        break;
    case MemoryRCMouseEvent::ButtonUp:
        if (left)
            OnButtonUpAt(keys, x, y);
        else
            OnRightButtonUpAt(keys, x, y);
        break;
    case MemoryRCMouseEvent::DoubleClick:
        if (left)
            OnDoubleClickAt(keys, x, y);
        break;
    default: break;
    }
}

LRESULT CZQ_Fader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const UINT keys = static_cast<UINT>(wParam);
    // The sign must be kept, because during capture the pointer can be left of or above the
    // window: a low word of 0xFFFB means -5, not 65531.
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    const bool trackbar = GetFlags() & ZQF_ACCEPT_TBMESSAGES;
    switch (message) {
    case WM_LBUTTONDOWN:
        if (!RouteMouseToManager(MemoryRCMouseEvent::ButtonDown, 1, wParam, lParam))
            OnButtonDownAt(keys, x, y);
        if (UserInput() && (GetFlags() & ZQF_ZOOMFADER))
            SetZoneCursor(m_zone);
        return 0;
    case WM_LBUTTONUP: {
        if (!RouteMouseToManager(MemoryRCMouseEvent::ButtonUp, 1, wParam, lParam))
            OnButtonUpAt(keys, x, y);
        const int id = static_cast<int>(GetNotificationId());
        Raise(kMouseButton, EListenerRule::None, [&](CZQ_FaderListener* l) {
            l->OnFaderMouseButton(Sender(), 3, id);
            return false;
        });
        return 0;
    }
    case WM_MOUSEMOVE:
        if (!RouteMouseToManager(MemoryRCMouseEvent::Move, 1, wParam, lParam))
            OnMouseMoveAt(keys, x, y);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (!RouteMouseToManager(MemoryRCMouseEvent::DoubleClick, 1, wParam, lParam))
            OnDoubleClickAt(keys, x, y);
        return 0;
    case ZQ_MSG_FORWARDED_WHEEL: {
        // Only the direction of the wheel counts, not the size of the delta. The step is fixed at
        // 10, or 1 with Shift, independent of the page step.
        const short delta = static_cast<short>(LOWORD(wParam));
        const long step = ShiftHeld() ? 1 : 10;
        if (delta > 0)
            StepBy(step);
        else if (delta < 0)
            StepBy(-step);
        return 1;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (HandleKey(message, wParam, lParam))
            return 0;
        return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    case WM_TIMER:
        if (wParam == ZQF_TIMER_BLINK) {
            SetState(GetState() ^ ZQF_STATE_BLINK);
            Redraw(TRUE);
        } else if (wParam == ZQF_TIMER_INERT && (GetFlags() & ZQF_INERT_FADER)) {
            InertStep();
        } else if (wParam == ZQF_TIMER_JOG) {
            JogStep();
        }
        return 0;
    case WM_DESTROY:
        SetState(GetState() & ~ZQF_STATE_CLEARED);
        return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    case WM_CAPTURECHANGED:
        DefWindowProc(message, wParam, lParam);
        // Also reached when another window takes the capture, so a drag cannot stay active without
        // a button release. No final notification is sent from here.
        if (GetState() & ZQF_STATE_TRACKING)
            SetState(GetState() & ~ZQF_STATE_TRACKING);
        return 0;
    case WM_ENABLE: {
        LRESULT result = CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        // Mirrors the window's enabled state into the input flag, after the base class has handled
        // the message.
        EnableUserInput(static_cast<BOOL>(wParam), TRUE);
        return result;
    }
    case TBM_GETPOS: return trackbar ? m_position : CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    case TBM_GETRANGEMIN: return trackbar ? m_minimum : CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    case TBM_GETRANGEMAX: return trackbar ? m_maximum : CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    case TBM_SETPOS:
        if (!trackbar)
            return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        SetPosInternal(static_cast<long>(lParam), TRUE, FALSE);
        return 1;
    case TBM_SETRANGE:
        if (!trackbar)
            return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        // The limits are packed as signed 16-bit words, minimum in the low one. The reply is 1
        // even if the range is refused.
        SetRangeChecked(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 1;
    case TBM_SETPAGESIZE:
        if (!trackbar)
            return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        m_step = static_cast<long>(lParam);
        return 1;
    case TBM_GETPAGESIZE: return trackbar ? m_step : CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    default: return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    }
}

void AnimateFaderTo(CZQ_Fader& fader, long position)
{
    // std::clamp requires its lower bound not to exceed the upper. Taking the larger of the two
    // limits guarantees that, and a reversed range then collapses to the minimum.
    position = std::clamp(position, fader.GetMinValue(), std::max(fader.GetMinValue(), fader.GetMaxValue()));
    zqlibs::animation::Animation<long, CZQ_Fader> move(fader.Position);
    move.Duration = 450u;
    move.EndValue = position;
    char name[32];
    // The name is built from the notification id, so faders sharing an id also share an animation
    // name.
    std::snprintf(name, sizeof name, "anim_01_%d", int(fader.GetNotificationId()));
    move.Name = std::string(name);
    move.Start(true);
}
