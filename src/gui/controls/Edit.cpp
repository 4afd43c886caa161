/*
 * Runs an edit control that can hold a number within limits, step it by keys, wheel or dragging,
 * and paint its own frame, background and level bar. The number lives twice, as m_value and as
 * window text: CommitText carries typed text into m_value, while stepping and dragging set m_value
 * first and the text after it. NotifyChange reports a change at once or after a short timer, first
 * to the listeners and then to the parent as EN_CHANGE. Setup depends on its order, because the
 * flags set early decide what later steps do.
 */
#include "gui/controls/Edit.h"

#include "core/Logger.h"
#include "gui/controls/NumberText.h"
#include "gui/core/GuiLibrary.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CZQ_Edit, CEdit)

namespace {

// Milliseconds between the last change and its report when ZQE_USE_TIMER_FOR_UPDATES is set.
constexpr UINT kUpdateInterval = 50;
// The edit's buffers hold this many characters with the terminator.
constexpr size_t kEditTextBuffer = 512;

// The high bit is the key's state at this very moment, whatever key messages still wait in the
// queue.
bool KeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// The handle is taken by reference and cleared, so deleting the same brush member twice does no
// harm.
void DeleteBrush(HBRUSH& brush)
{
    if (brush)
        ::DeleteObject(brush);
    brush = nullptr;
}

} // namespace

CZQ_Edit::CZQ_Edit(CZQ_Static* ownerStatic, unsigned flags, unsigned extendedFlags)
    : m_flags(flags), m_extendedFlags(extendedFlags), m_ownerStatic(ownerStatic),
      m_staticTextColor(GetSysColor(COLOR_BTNTEXT)), m_staticBackground(GetButtonFaceColor()),
      m_levelColor(GetSysColor(COLOR_BTNFACE))
{
    InitGenericOptions(&m_frameOptions);
    m_frameOptions.center = 1;
    m_frameOptions.quality = 1;
}

CZQ_Edit::~CZQ_Edit()
{
    // WM_DESTROY may have freed these objects already; it leaves null handles behind, so this pass
    // then finds nothing to delete.
    DeleteGdiObjects();
    DeleteAttachedScrollBars(3);
}

// ---- set-up ----

int CZQ_Edit::Setup(CWnd* parent, int id, const tagsZQEDescription* d)
{
    // Answers 0 when the parent or the record is missing, or when the window cannot be subclassed
    // or created. Later steps do not affect the result: a refused format string, for example,
    // still ends in 1.
    if (!parent || !d)
        return 0;
    const DWORD o = d->options;
    if ((o & ZQE_OPT_SUBCLASS) &&
        (!::GetDlgItem(parent->GetSafeHwnd(), id) || !SubclassDlgItem(static_cast<UINT>(id), parent)))
        return 0;
    if ((o & ZQE_OPT_CREATE) && !Create(d->style | WS_CHILD, d->windowRect, parent, static_cast<UINT>(id)))
        return 0;
    SetNotificationId(static_cast<unsigned>(id));
    if (o & ZQE_OPT_MOVEWINDOW) {
        const RECT& r = d->windowRect;
        SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (o & ZQE_OPT_NONCLIENTEDGE)
        SetNonClientEdge(d->nonClientEdge);
    // This step and the next both end in SetEditFlags, which deletes the attached scroll bars.
    // That is why the bars are attached only at the end of Setup.
    if (o & ZQE_OPT_INIT)
        Configure(static_cast<float>(d->initValues[0]), static_cast<float>(d->initValues[1]),
                  static_cast<float>(d->initValues[2]), d->flags, nullptr, d->extendedFlags);
    if (o & ZQE_OPT_INITFLAGS)
        SetEditFlags(d->flags, d->extendedFlags);
    if (o & ZQE_OPT_CUSTOMCOLORS)
        SetColors(d->backgroundColor, d->textColor, d->dialogColor, static_cast<COLORREF>(-1));
    // SetColorFrame and SetBorderIndent test ZQE_BITMAPSIZE and ZQE_BORDER_OWNERDRAWN in m_flags
    // before they resize the window, so the flags have to be in place by now.
    if (o & ZQE_OPT_BACKGROUND)
        SetColorFrame(1, d->backgroundDib, &d->background.source, &d->background);
    if (o & ZQE_OPT_BORDERINDENT)
        SetBorderIndent(d->border);
    if (o & ZQE_OPT_ACTIVEBORDER)
        SetActiveBorder(d->border, d->activeBorderValues[0], d->activeBorderValues[1],
                        static_cast<short>(d->activeBorderCount), static_cast<COLORREF>(d->activeBorderColor));
    if (o & ZQE_OPT_LEVELDISPLAY)
        SetLevelDisplay(d->levelDisplayColor, d->levelBkgndColor, d->levelOffset, d->levelBarHeight);
    if (o & ZQE_OPT_FORMATSTRING)
        SetFormatString(d->formatString);
    if (o & ZQE_OPT_FONTINDIRECT)
        SetFontIndirect(&d->font);
    if (o & ZQE_OPT_SET_DEFAULT_GUI_FONT)
        SetDefaultGuiFont();
    // The side code is 0 for the horizontal bar alone, 1 for the vertical one alone and 3 for
    // both; 3 is also used when neither flag is set.
    if (o & ZQE_OPT_HIDESCROLLBARS) {
        const unsigned bars = m_extendedFlags & (ZQE_XFLG_USEZQSCROLLBARH | ZQE_XFLG_USEZQSCROLLBARV);
        ClipWindowToClientSides(this,
                                bars == ZQE_XFLG_USEZQSCROLLBARH   ? 0
                                : bars == ZQE_XFLG_USEZQSCROLLBARV ? 1
                                                                   : 3,
                                &m_nonClientMargins);
    }
    const auto attach = [&](int which, DWORD option, const tagsZQSubControl& part, const RECT& offset) {
        if (!(o & option))
            return;
        // The record is copied, so the adjustments below stay with this one edit and do not reach
        // the template. Without a template record the defaults of the description apply.
        tagsZQSBDescription bar;
        if (auto* t = dynamic_cast<const tagsZQSBDescription*>(part.templateRecord))
            bar = *t;
        int barId = static_cast<int>(part.id);
        if (o & ZQE_OPT_CREATEZQSCROLLBARS) {
            RECT w{}, c{};
            // The bar becomes a child of the edit's parent, so its rectangle is needed in the
            // parent's coordinates. MapWindowPoints converts the RECT as two points.
            GetWindowRect(&w);
            ::MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&w), 2);
            GetClientRect(&c);
            const RECT& m = m_nonClientMargins;
            bar.options |= ZQSB_OPT_CREATE;
            bar.flags |= ZQSB_FLAG_NOINTERNALUPDATE;
            bar.style = part.style;
            // A bar made here has no counterpart in the dialog, so it takes a free id instead of
            // the one from the record.
            barId = GetFreeControlId(parent->GetSafeHwnd());
            // The bars lie along the bottom and the right of the client area. For a window (10,
            // 10, 210, 110) with a client area of 180 by 80 and margins of 2 on all sides, the
            // horizontal bar gets (10, 92, 194, 110) and the vertical one (192, 10, 210, 94).
            bar.windowRect = which == 0
                                 ? RECT{w.left, w.top + c.bottom + m.top, w.left + c.right + m.left + m.right, w.bottom}
                                 : RECT{w.left + c.right + m.left, w.top, w.right, w.top + c.bottom + m.top + m.bottom};
            // Positive offsets shrink the bar from all four sides; negative ones enlarge it.
            bar.windowRect.left += offset.left;
            bar.windowRect.top += offset.top;
            bar.windowRect.right -= offset.right;
            bar.windowRect.bottom -= offset.bottom;
        }
        CreateAttachedScrollBar(which, barId, part.style, bar.flags, &bar);
    };
    attach(0, ZQE_OPT_ZQSCROLLBARH, d->scrollBarH, d->scrollBarHOffset);
    attach(1, ZQE_OPT_ZQSCROLLBARV, d->scrollBarV, d->scrollBarVOffset);
    return 1;
}

void CZQ_Edit::SetEditFlags(unsigned flags, unsigned extendedFlags)
{
    // With ZQE_XFLG_COMBINEFLAGS the new flags join those in force, otherwise they replace them.
    // The extended flags are replaced in both cases.
    m_flags = (extendedFlags & ZQE_XFLG_COMBINEFLAGS) ? m_flags | flags : flags;
    // This library flag turns the Enter notification on even when the caller did not ask for it.
    if (GetGuiLibraryFlags() & 0x8)
        m_flags |= ZQE_NOTIFY_ENTER;
    m_extendedFlags = extendedFlags;
    m_dragging = false;
    if (m_flags & ZQE_LIKE_STATIC)
        m_likeStatic = true;
    if ((m_flags & ZQE_BORDER_OWNERDRAWN) && GetSafeHwnd()) {
        // WM_NCCALCSIZE takes the border margins out of the client area, so the window grows by
        // the same amount to keep the client size: a width of 100 with margins of 3 left and right
        // becomes 106.
        RecalcFrame();
        if (!(m_extendedFlags & ZQE_XFLG_NOBORDERRESIZE)) {
            RECT r;
            GetWindowRect(&r);
            SetWindowPos(nullptr, 0, 0, r.right - r.left + m_borderMargins.left + m_borderMargins.right,
                         r.bottom - r.top + m_borderMargins.top + m_borderMargins.bottom,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
    }
    UpdateFrameState();
    DeleteAttachedScrollBars(3);
}

void CZQ_Edit::Configure(float step, float maximum, float minimum, unsigned flags, CFont* font, unsigned extendedFlags)
{
    // The limits are not applied to m_value here; GetValue, CommitText and the stepping clamp when
    // they next run.
    SetEditFlags(flags, extendedFlags);
    m_step = step;
    m_maximum = maximum;
    m_minimum = minimum;
    if (font && GetSafeHwnd())
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), TRUE);
}

float CZQ_Edit::GetEffectiveStep() const
{
    // Ctrl wins when both keys are held. With a step of 1 and m_coarse and m_fine both 10, Ctrl
    // gives 10 and Shift 0.1.
    if (KeyDown(VK_CONTROL))
        return m_step * static_cast<float>(m_coarse);
    if (KeyDown(VK_SHIFT) && !(m_flags & ZQE_DONT_HANDLE_SHIFT))
        return m_step / static_cast<float>(m_fine);
    return m_step;
}

bool CZQ_Edit::SetFormatString(const char* format)
{
    // The format is later applied to exactly one double, so a string with another conversion, or
    // with several, would read arguments that were not passed. Such a string is logged and the
    // default format takes its place.
    if (!IsSingleFloatFormat(format)) {
        LogPrintf(2, "Edit %d: format \"%s\" of the skin is not one floating-point conversion; using \"%s\"",
                  static_cast<int>(GetNotificationId()), format ? format : "(none)", ZQE_DEFAULT_FORMAT);
        m_format = ZQE_DEFAULT_FORMAT;
        return false;
    }
    m_format = format;
    return true;
}

CString CZQ_Edit::Format(double value) const { return FormatNumber(m_format.GetString(), value).c_str(); }

double CZQ_Edit::ClampValue(double v) const
{
    // ZQE_NO_LIMIT leaves that side open. The maximum is tested last and so wins over a minimum
    // above it: with a minimum of 10 and a maximum of 5, 7 becomes 5.
    if (m_minimum != ZQE_NO_LIMIT && v <= m_minimum)
        v = m_minimum;
    if (m_maximum != ZQE_NO_LIMIT && v >= m_maximum)
        v = m_maximum;
    return v;
}

// ---- text and value ----

CString CZQ_Edit::WindowText() const
{
    CString text;
    if (GetSafeHwnd())
        GetWindowText(text);
    return text;
}

void CZQ_Edit::SetWindowTextValue(const CString& text)
{
    // At most 511 characters are set, which with the terminator fill the 512 of kEditTextBuffer.
    if (GetSafeHwnd())
        SetWindowText(text.Left(static_cast<int>(kEditTextBuffer - 1)));
}

void CZQ_Edit::SetEditText(const char* text)
{
    // Null counts as empty text. The formatter turns the plain text into the displayed form here,
    // and GetEditText takes the opposite way through ParseText.
    std::string value = text ? text : "";
    if (m_formatter)
        m_formatter->FormatText(value);
    SetWindowTextValue(value.c_str());
}

void CZQ_Edit::GetEditText(CString& text) const
{
    text = WindowText();
    if (m_formatter) {
        std::string number = text.GetString();
        // When the formatter cannot parse the text, the raw window text is the answer.
        if (m_formatter->ParseText(number))
            text = number.c_str();
    }
}

int CZQ_Edit::GetTextBuf(char* buffer, int size) const
{
    if (!buffer || size <= 0 || !GetSafeHwnd())
        return 0;
    int result = GetWindowText(buffer, size);
    if (m_formatter) {
        std::string number = buffer;
        if (m_formatter->ParseText(number)) {
            // strncpy writes no terminator when the source fills the space, hence the explicit
            // zero in the last place.
            std::strncpy(buffer, number.c_str(), static_cast<size_t>(size) - 1);
            buffer[size - 1] = '\0';
        }
    }
    return result;
}

CZQValueFormatter* CZQ_Edit::SetValueFormatter(CZQValueFormatter* formatter)
{
    // The edit keeps a plain pointer and never deletes the formatter, so the formatter has to stay
    // alive until it is replaced or the edit is gone. The text on show is not reformatted by the
    // change.
    CZQValueFormatter* previous = m_formatter;
    m_formatter = formatter;
    return previous;
}

void CZQ_Edit::SetValue(double value, const char* displayText, bool notify)
{
    // The display text stands in for the number, such as "Auto" for 0. It is remembered so that
    // GetValue and CommitText can tell it from typed input and keep m_value. A static-like edit
    // that is being edited shows the number itself.
    if (displayText && !(m_likeStatic && m_active)) {
        m_displayText = displayText;
        SetEditText(displayText);
    } else {
        SetWindowTextValue(Format(value));
    }
    // An equal value drops the explicit event below, although the text has been written again.
    if (value == m_value)
        notify = false;
    m_value = value;
    if (notify)
        Raise(kValueUpdated, [&](CZQ_EditListener* l) { l->OnEditValueUpdated(Sender()); });
}

double CZQ_Edit::GetValue()
{
    // The text is read rather than m_value, so input that is not committed yet counts too. Nothing
    // is stored, and text that is no number falls back to m_value.
    CString text;
    GetEditText(text);
    if (!m_displayText.IsEmpty() && m_displayText == text)
        return m_value;
    double read = 0;
    // The typed number is narrowed to float, the type of the limits and the step, so 0.1 comes
    // back as about 0.1000000015.
    const double v = ReadNumber(text, &read) ? static_cast<float>(read) : m_value;
    return ClampValue(v);
}

void CZQ_Edit::CommitText()
{
    CString text;
    GetEditText(text);
    // A display text set by SetValue is no input; value and text both stay as they are.
    if (!m_displayText.IsEmpty() && m_displayText == text)
        return;
    double read = 0;
    const bool readable = ReadNumber(text, &read);
    double v = readable ? read : m_value;
    const double clamped = ClampValue(v);
    // The text is rewritten when it was unreadable or out of range, or when the value changed
    // without ZQE_HIGH_PRECISION. With a maximum of 100, "250" stores and shows 100; with
    // ZQE_HIGH_PRECISION, a typed 1.23456 within the limits keeps all its digits.
    bool reformat = !readable || clamped != v;
    if (clamped != m_value) {
        m_value = clamped;
        reformat = reformat || !(m_flags & ZQE_HIGH_PRECISION);
    }
    if (reformat)
        SetWindowTextValue(Format(m_value));
}

CString CZQ_Edit::StepText(const CString& text, bool coarse, bool up)
{
    // Steps from the text handed in, not from m_value, so a number just typed is the starting
    // point; unreadable text counts as 0. The result goes into m_value, while writing the text and
    // notifying are left to the caller.
    double v = 0;
    if (!ReadNumber(text, &v))
        v = 0.0;
    v = ClampValue(v);
    // A coarse step ignores the modifier keys; a normal one lets GetEffectiveStep look at Ctrl and
    // Shift.
    const double step = coarse ? m_step * static_cast<float>(m_coarse) : GetEffectiveStep();
    v = up ? v + step : v - step;
    // The start was clamped above, so with a positive step only the limit ahead can be crossed:
    // from 9 with a step of 2 and a maximum of 10, 11 becomes 10.
    if (up && m_maximum != ZQE_NO_LIMIT && v >= m_maximum)
        v = m_maximum;
    if (!up && m_minimum != ZQE_NO_LIMIT && v <= m_minimum)
        v = m_minimum;
    m_value = v;
    return Format(v);
}

CString CZQ_Edit::IncreaseText(const CString& text, bool coarse) { return StepText(text, coarse, true); }
CString CZQ_Edit::DecreaseText(const CString& text, bool coarse) { return StepText(text, coarse, false); }

// ---- keys ----

bool CZQ_Edit::HandleKey(UINT key)
{
    // True means the key is used up and PreTranslateMessage keeps it from the control. False lets
    // it through even when work was done here: with ZQE_NO_NOTIFY_UP_DOWN the arrow keys step the
    // number and still reach the control.
    const CString text = WindowText();
    const bool numeric = IsNumeric();
    switch (key) {
    case VK_RETURN:
        if (numeric)
            CommitText();
        m_flags |= ZQE_ENTER_PRESSED;
        if (!(m_flags & ZQE_NOTIFY_ENTER))
            return false;
        // A waiting report is cancelled first, because NotifyChange below reports at once or
        // starts a new wait.
        if (m_updateTimer)
            KillTimer(ZQE_TIMER_UPDATE);
        m_updateTimer = 0;
        if ((m_flags & ZQE_LOSE_FOCUS_ON_ENTER) && GetParent())
            GetParent()->SetFocus();
        NotifyChange();
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        if (numeric)
            SetWindowTextValue(key == VK_PRIOR ? IncreaseText(text, true) : DecreaseText(text, true));
        NotifyChange();
        return true;
    case VK_HOME:
    case VK_END: {
        // Home goes to the maximum and End to the minimum, but only with Ctrl held and a limit
        // set; otherwise they remain the control's caret keys. Only the text is written, and
        // m_value follows at the next commit.
        const float limit = key == VK_HOME ? m_maximum : m_minimum;
        if (!numeric || !KeyDown(VK_CONTROL) || limit == ZQE_NO_LIMIT)
            return false;
        SetWindowTextValue(Format(limit));
        NotifyChange();
        return true;
    }
    case VK_UP:
    case VK_DOWN:
        if (m_flags & ZQE_DONT_HANDLE_UP_DOWN)
            return false;
        if (numeric)
            SetWindowTextValue(key == VK_UP ? IncreaseText(text, false) : DecreaseText(text, false));
        if (m_flags & ZQE_NO_NOTIFY_UP_DOWN)
            return false;
        NotifyChange();
        return true;
    default: return false;
    }
}

BOOL CZQ_Edit::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->hwnd == GetSafeHwnd() && (m_flags & (ZQE_FLOAT_EDIT | ZQE_STANDARD_EDIT | ZQE_NOTIFY_ENTER))) {
        if (msg->message == WM_KEYDOWN && HandleKey(static_cast<UINT>(msg->wParam)))
            return TRUE;
        // A typed comma becomes a point, so "1,5" is entered as 1.5. The message itself is
        // changed, since it is dispatched to the control after this method.
        if (msg->message == WM_CHAR && IsNumeric() && msg->wParam == ',')
            msg->wParam = '.';
    }
    return CEdit::PreTranslateMessage(msg);
}

// ---- notifications ----

void CZQ_Edit::NotifyChange()
{
    if (!(m_flags & ZQE_USE_TIMER_FOR_UPDATES)) {
        Notify();
        return;
    }
    // Setting a timer with the same id restarts it, so a quick run of changes ends in a single
    // Notify from WM_TIMER.
    if (GetSafeHwnd())
        m_updateTimer = static_cast<UINT>(SetTimer(ZQE_TIMER_UPDATE, kUpdateInterval));
}

void CZQ_Edit::Notify()
{
    // Listeners are told even without a parent or with ZQE_DISABLE_MESSAGES; those conditions hold
    // back only the messages to the parent.
    Raise(kChanged, [&](CZQ_EditListener* l) { l->OnEditChanged(Sender()); });
    // The window is looked up after the listeners have run, so one that destroyed it ends the
    // method at the next test.
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (!parent || !IsWindow() || (m_flags & ZQE_DISABLE_MESSAGES))
        return;
    const WORD id = static_cast<WORD>(GetDlgCtrlID());
    // The parent reflects our own notification back; it is not a new change.
    m_notifying = true;
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetSafeHwnd()));
    m_notifying = false;
    if (m_flags & ZQE_SEND_KILLFOCUS_ON_CHANGE)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// ---- mouse ----

void CZQ_Edit::OnMouseDown(POINT point)
{
    if (GetStyle() & ES_READONLY)
        return;
    if (!(m_extendedFlags & ZQE_XFLG_SELECTALLONFOCUS))
        SetCapture();
    m_dragging = true;
    m_active = 1;
    m_dragStart = m_dragCurrent = point;
    // While this bit is set, WindowProc passes mouse moves on to the control so that text can be
    // selected; the first change of value by dragging clears it.
    m_runtime |= ZQE_RUNTIME_MOUSE_SELECT;
    // OnMouseMoveTo works out every value from this text and the starting point, so rounding does
    // not add up over a long drag.
    m_dragText = WindowText();
    // A display text need not be readable as a number, so the drag starts from the value behind
    // it.
    if (IsNumeric() && m_dragText == m_displayText)
        m_dragText = FormatNumber("%f", m_value).c_str();
}

void CZQ_Edit::OnMouseMoveTo(UINT, POINT point)
{
    m_dragCurrent = point;
    if (!IsNumeric())
        return;
    // Ten pixels make one step, and upward is positive: from y = 200 to y = 165 gives 35 / 10 = 3
    // steps. The division drops the rest, so up to nine pixels either way change nothing.
    const int steps = (m_dragStart.y - point.y) / 10;
    double v = 0;
    // ReadNumber runs first and fills v; if the text is no number, the drag goes on from m_value.
    v = ReadNumber(m_dragText, &v) ? ClampValue(v) : m_value;
    m_value = ClampValue(GetEffectiveStep() * steps + v);
    const CString text = Format(m_value);
    // The formatted texts are compared, so a move that does not change what is shown neither
    // writes the text nor notifies.
    if (text != WindowText()) {
        m_runtime &= ~ZQE_RUNTIME_MOUSE_SELECT;
        SetWindowTextValue(text);
        NotifyChange();
    }
}

void CZQ_Edit::OnMouseUp()
{
    if (m_dragging) {
        // A static-like edit with the pointer still over it keeps the capture, because
        // WM_MOUSEMOVE needs it to see the pointer leave.
        const bool hotStatic = m_likeStatic && (m_runtime & ZQE_RUNTIME_MOUSE_ON_EDIT);
        if (!(m_extendedFlags & ZQE_XFLG_SELECTALLONFOCUS) && !hotStatic && ::GetCapture() == GetSafeHwnd())
            ReleaseCapture();
        m_dragging = false;
    }
    if (m_flags & ZQE_NOTIFY_LBUTTONUP)
        NotifyChange();
}

// ---- attached scroll bars ----

CZQ_ScrollBar* CZQ_Edit::GetAttachedScrollBar(int which, bool create)
{
    // Any value but 0 means the vertical bar. The edit owns the bar: the pointer handed out ends
    // with DeleteAttachedScrollBars, which SetEditFlags calls too.
    auto& bar = which == 0 ? m_horizontal : m_vertical;
    if (!bar && create)
        bar = std::make_unique<CZQ_ScrollBar>();
    return bar.get();
}

void CZQ_Edit::DeleteAttachedScrollBars(int which)
{
    // 0 stands for the horizontal bar, 1 for the vertical one and 3 for both.
    if (which == 0 || which == 3)
        m_horizontal.reset();
    if (which == 1 || which == 3)
        m_vertical.reset();
}

void CZQ_Edit::CreateAttachedScrollBar(int which, int id, DWORD style, unsigned flags, const tagsZQSBDescription* desc)
{
    // The bar is made only if its extended flag is set, so SetEditFlags has to run before this
    // method.
    const unsigned wanted = which == 0 ? ZQE_XFLG_USEZQSCROLLBARH : ZQE_XFLG_USEZQSCROLLBARV;
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (!(m_extendedFlags & wanted) || !parent)
        return;
    CZQ_ScrollBar* bar = GetAttachedScrollBar(which, true);
    if (desc) {
        bar->Setup(parent, id, desc);
    } else {
        RECT w, c;
        GetWindowRect(&w);
        ::MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&w), 2);
        GetClientRect(&c);
        // Without a record the bar fills the strip between the client area and the window's edge.
        // The formula leaves m_nonClientMargins out, unlike the one in Setup.
        const RECT r = which == 0 ? RECT{w.left, w.top + c.bottom, w.left + c.right, w.bottom}
                                  : RECT{w.left + c.right, w.top, w.right, w.top + c.bottom};
        bar->Create(style | WS_CHILD | WS_VISIBLE | (which == 1 ? SBS_VERT : 0), r, parent, static_cast<UINT>(id));
        bar->Init(flags | ZQSB_FLAG_NOINTERNALUPDATE);
    }
    if (bar->GetSafeHwnd())
        ::SetWindowLongPtr(bar->GetSafeHwnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(GetSafeHwnd()));
    // Nothing moves, but SWP_FRAMECHANGED brings a WM_NCCALCSIZE, in which
    // LayoutAttachedScrollBars takes the new bar into account.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CZQ_Edit::UpdateAttachedScrollBars(int which)
{
    // The array order matches the values of which: index 0 horizontal, index 1 vertical.
    const std::pair<int, CZQ_ScrollBar*> bars[] = {{SB_HORZ, m_horizontal.get()}, {SB_VERT, m_vertical.get()}};
    for (int i = 0; i < 2; ++i) {
        CZQ_ScrollBar* bar = bars[i].second;
        if (!bar || !(which == 3 || which == i) || !GetSafeHwnd())
            continue;
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        if (::GetScrollInfo(GetSafeHwnd(), bars[i].first, &info)) {
            // The mask is narrowed after reading, so that only position, page and range are handed
            // to the bar.
            info.fMask = SIF_POS | SIF_PAGE | SIF_RANGE;
            bar->SetScrollInfo(&info, TRUE);
        }
    }
}

bool CZQ_Edit::SetFontIndirect(const LOGFONT* font)
{
    if (!font || !GetSafeHwnd())
        return false;
    if (m_ownFont)
        ::DeleteObject(m_ownFont);
    m_ownFont = ::CreateFontIndirect(font);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_ownFont), TRUE);
    return m_ownFont != nullptr;
}

bool CZQ_Edit::SetDefaultGuiFont()
{
    // The stock font belongs to the system, so it is not kept in m_ownFont, which the edit
    // deletes.
    HGDIOBJ font = ::GetStockObject(DEFAULT_GUI_FONT);
    if (!font || !GetSafeHwnd())
        return false;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return true;
}

// ---- geometry of the control base ----

void CZQ_Edit::SetPosition(CZQPoint<int> position)
{
    // SWP_NOREDRAW and SWP_NOCOPYBITS move the window without repainting it or carrying its pixels
    // along, so the caller has to redraw. SetSize works the same way.
    if (GetSafeHwnd())
        SetWindowPos(nullptr, position.x, position.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

void CZQ_Edit::SetSize(CZQSize<int> size)
{
    if (GetSafeHwnd())
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

// ---- messages ----

BOOL CZQ_Edit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        const WORD code = HIWORD(wParam);
        if (code == EN_CHANGE) {
            // Notify has told the listeners before it sends this EN_CHANGE; without the test they
            // would hear of one change twice.
            if (m_notifying)
                return FALSE;
            Raise(kChanged, [&](CZQ_EditListener* l) { l->OnEditChanged(Sender()); });
            // In MFC, TRUE marks a reflected message as consumed, so with ZQE_DISABLE_MESSAGES the
            // parent's own EN_CHANGE handler does not run.
            return (m_flags & ZQE_DISABLE_MESSAGES) != 0;
        }
        // Typing changes the scroll range without a WM_SETTEXT, so the attached bars are brought
        // up to date here as well.
        if (code == EN_UPDATE)
            UpdateAttachedScrollBars(3);
        return FALSE;
    }
    // An edit asks for its colours as WM_CTLCOLOREDIT, but as WM_CTLCOLORSTATIC when it is
    // read-only or disabled; the range covers both. Without a brush of its own the edit leaves the
    // choice to the parent.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        HBRUSH brush = ColorBrush(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        if (!brush)
            return FALSE;
        if (result)
            *result = reinterpret_cast<LRESULT>(brush);
        return TRUE;
    }
    return CEdit::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CZQ_Edit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT && IsNumeric() && (m_extendedFlags & ZQE_XFLG_FORMATSETTEXT) && lParam) {
        // The text is looked at in a bounded copy; a longer text is cut there.
        char buffer[kEditTextBuffer];
        std::strncpy(buffer, reinterpret_cast<const char*>(lParam), sizeof(buffer) - 1);
        buffer[sizeof(buffer) - 1] = '\0';
        double v = 0;
        // Text that is no number passes through unformatted; with the format "%.2f", "3" becomes
        // "3.00". The string must live until the base call returns, since that call reads it
        // through the pointer.
        std::string formatted = ReadNumber(buffer, &v) ? FormatNumber(m_format.GetString(), v) : buffer;
        return CEdit::DefWindowProc(message, wParam, reinterpret_cast<LPARAM>(formatted.c_str()));
    }
    return CEdit::DefWindowProc(message, wParam, lParam);
}

LRESULT CZQ_Edit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The words are read as signed because a captured mouse can report points left of or above the
    // client area.
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
    case WM_LBUTTONDOWN: {
        // The control handles the press first, which gives it the focus. WM_SETFOCUS may then
        // commit and rewrite the text, so OnMouseDown picks up the finished text as its start.
        LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        OnMouseDown(point);
        return result;
    }
    case WM_MOUSEMOVE: {
        // Read before OnMouseMoveTo, which may clear the bit; the move that first changes the
        // value thus still reaches the control. Later moves of a numeric drag do not, so they no
        // longer alter the selection.
        const bool selecting = (m_runtime & ZQE_RUNTIME_MOUSE_SELECT) || !IsNumeric();
        if (m_dragging && m_active)
            OnMouseMoveTo(static_cast<UINT>(wParam), point);
        else if (m_likeStatic && ::GetCapture() != GetSafeHwnd()) {
            // The capture brings in moves outside the window too; only through them can the next
            // branch notice that the pointer has left.
            m_runtime |= ZQE_RUNTIME_MOUSE_ON_EDIT;
            SetCapture();
            UpdateFrameState();
        } else if (m_likeStatic && !m_dragging && !PtInRect(&m_size, point)) {
            m_runtime &= ~ZQE_RUNTIME_MOUSE_ON_EDIT;
            UpdateFrameState();
            ReleaseCapture();
        }
        return selecting ? CEdit::WindowProc(message, wParam, lParam) : 0;
    }
    case WM_LBUTTONUP: {
        LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        OnMouseUp();
        return result;
    }
    case WM_MOUSEWHEEL:
    case 0x04E0: { // the skinned dialog's forwarded wheel
        if (!IsNumeric())
            return message == WM_MOUSEWHEEL ? CEdit::WindowProc(message, wParam, lParam) : 0;
        if (message != WM_MOUSEWHEEL) {
            // WM_MOUSEWHEEL goes to the window with the focus, so an active edit makes no further
            // step for the forwarded message.
            if (m_active)
                return 1;
            SetFocus();
        }
        // WM_MOUSEWHEEL carries the distance in the high word, the forwarded message in the low
        // word. Only its sign is used, so each message makes one step.
        const short delta = static_cast<short>(message == WM_MOUSEWHEEL ? HIWORD(wParam) : LOWORD(wParam));
        if (delta != 0) {
            const CString text = WindowText();
            SetWindowTextValue(delta > 0 ? IncreaseText(text, false) : DecreaseText(text, false));
            NotifyChange();
        }
        return 1;
    }
    case WM_TIMER:
        if (IsNumeric() || wParam == ZQE_TIMER_UPDATE) {
            // Windows timers repeat until they are killed; this makes it a single delayed report.
            KillTimer(wParam);
            m_updateTimer = 0;
            Notify();
            return 0;
        }
        return CEdit::WindowProc(message, wParam, lParam);
    case WM_SETFOCUS: {
        LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        Raise(kSetFocus, [&](CZQ_EditListener* l) { l->OnEditSetFocus(Sender()); });
        m_active = 1;
        m_runtime |= ZQE_RUNTIME_MOUSE_ON_EDIT;
        UpdateFrameState();
        if (IsNumeric()) {
            // The commit comes before the selection, because writing a new text would drop the
            // selection. With all text selected, the next key typed replaces the number.
            CommitText();
            SendMessage(EM_SETSEL, 0, -1);
            SendMessage(EM_SCROLLCARET);
            Raise(kValueUpdated, [&](CZQ_EditListener* l) { l->OnEditValueUpdated(Sender()); });
            NotifyChange();
        }
        if (m_extendedFlags & ZQE_XFLG_SELECTALLONFOCUS) {
            SendMessage(EM_SETSEL, 0, -1);
            SendMessage(EM_SCROLLCARET);
        }
        return result;
    }
    case WM_KILLFOCUS:
        // The focus and hover marks are cleared first, so that UpdateFrameState takes the frame
        // off a static-like edit.
        m_active = 0;
        m_runtime &= ~ZQE_RUNTIME_MOUSE_ON_EDIT;
        UpdateFrameState();
        if (IsNumeric()) {
            CommitText();
            SendMessage(EM_SETSEL, 0, 0);
            SendMessage(EM_SCROLLCARET);
        }
        // A temporary edit ends with its focus. A number has been committed above, and the
        // listeners get the destroy event in place of the kill-focus one.
        if (m_flags & ZQE_FLG_TEMPEDIT) {
            CEdit::WindowProc(message, wParam, lParam);
            DestroyWindow();
            return 0;
        }
        if (IsNumeric()) {
            Raise(kValueUpdated, [&](CZQ_EditListener* l) { l->OnEditValueUpdated(Sender()); });
            NotifyChange();
        }
        Raise(kKillFocus, [&](CZQ_EditListener* l) { l->OnEditKillFocus(Sender()); });
        return CEdit::WindowProc(message, wParam, lParam);
    case WM_CHAR:
        if (wParam == VK_BACK && (m_extendedFlags & ZQE_XFLG_FIXSMEAREDCHARS))
            Invalidate(TRUE);
        // Enter closes a temporary edit; the character is not passed on, because its window no
        // longer exists.
        if ((wParam == '\r' || wParam == '\n') && (m_flags & ZQE_FLG_TEMPEDIT)) {
            DestroyWindow();
            return 0;
        }
        return CEdit::WindowProc(message, wParam, lParam);
    case WM_SETTEXT: {
        LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        // The edit's own SetWindowText calls come through here too, so stepping raises this event
        // before its change notification. A listener that sets the text again from here re-enters
        // this branch.
        if (IsNumeric())
            Raise(kValueUpdated, [&](CZQ_EditListener* l) { l->OnEditValueUpdated(Sender()); });
        UpdateAttachedScrollBars(3);
        return result;
    }
    case WM_ENABLE: {
        LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        Raise(kEnable, [&](CZQ_EditListener* l) { l->OnEditEnable(Sender(), static_cast<BOOL>(wParam)); });
        return result;
    }
    case WM_DESTROY: {
        if (m_updateTimer)
            KillTimer(ZQE_TIMER_UPDATE);
        m_updateTimer = 0;
        LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        // Listeners are told after the control has handled the message, and the brushes and the
        // font go last, when nothing paints with them any more.
        Raise(kDestroy, [&](CZQ_EditListener* l) { l->OnEditDestroy(Sender()); });
        DeleteGdiObjects();
        return result;
    }
    case WM_CAPTURECHANGED:
        // lParam names the window that takes the capture; if it is another one, the hover is over.
        if (m_likeStatic && reinterpret_cast<HWND>(lParam) != GetSafeHwnd()) {
            m_runtime &= ~ZQE_RUNTIME_MOUSE_ON_EDIT;
            Invalidate(FALSE);
        }
        return CEdit::WindowProc(message, wParam, lParam);
    case WM_SIZE: {
        LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        RECT r;
        GetWindowRect(&r);
        m_size = {0, 0, r.right - r.left, r.bottom - r.top};
        // The pattern was drawn for the old client size. With it gone, ColorBrush builds a new one
        // at the next colour request.
        if (m_pattern) {
            ::DeleteObject(m_pattern);
            m_pattern = nullptr;
            RecalcFrame();
            Invalidate(TRUE);
        }
        return result;
    }
    case WM_MOVE: {
        LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        RECT r;
        GetWindowRect(&r);
        if (CWnd* parent = GetParent())
            ::MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        m_lastPosition = {r.left, r.top};
        if (m_pattern) {
            RecalcFrame();
            Invalidate(TRUE);
        }
        return result;
    }
    case WM_NCCALCSIZE: {
        // In both forms of the message lParam starts with the proposed window rectangle, so one
        // RECT pointer serves for either.
        auto* r = reinterpret_cast<RECT*>(lParam);
        const RECT incoming = r ? *r : RECT{};
        LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        if (!r)
            return result;
        RECT proposed = *r;
        // The scroll bars take their room at the right and bottom before the edge and the
        // owner-drawn border shrink what is left.
        if (LayoutAttachedScrollBars(m_horizontal.get(), m_vertical.get(), &proposed)) {
            r->right = proposed.right;
            r->bottom = proposed.bottom;
        }
        const auto shrink = [&](const RECT& m) {
            r->left += m.left;
            r->top += m.top;
            r->right -= m.right;
            r->bottom -= m.bottom;
        };
        shrink(m_nonClientEdge);
        if (m_flags & ZQE_BORDER_OWNERDRAWN)
            shrink(m_borderMargins);
        // The total taken from each side is kept for the frame, the level bar and the background.
        // With an edge of 2 and an owner-drawn border of 3, and nothing taken by the base or the
        // bars, (0, 0, 100, 30) becomes (5, 5, 95, 25) and every margin is 5.
        m_nonClientMargins = {r->left - incoming.left, r->top - incoming.top, incoming.right - r->right,
                              incoming.bottom - r->bottom};
        return result;
    }
    case WM_NCPAINT:
        if (m_flags & ZQE_BORDER_OWNERDRAWN) {
            PaintNonClient();
            return 0;
        }
        // A static-like edit without its frame must look flat, so the standard border is held
        // back.
        if (m_likeStatic && !HasFrame())
            return 0;
        if (!m_frameBitmap.IsEmpty() && !IsRectEmpty(&m_nonClientMargins)) {
            PaintNonClient();
            return 0;
        }
        return CEdit::WindowProc(message, wParam, lParam);
    case WM_PAINT:
        // The level bar lies outside the client area and needs a window DC. Drawing it with every
        // WM_PAINT lets it follow the number, as a change of text brings no WM_NCPAINT.
        if (m_flags & ZQE_LEVELDISPLAY) {
            RECT w;
            GetWindowRect(&w);
            HDC dc = ::GetWindowDC(GetSafeHwnd());
            DrawLevel(CDC::FromHandle(dc), w);
            ::ReleaseDC(GetSafeHwnd(), dc);
        }
        return CEdit::WindowProc(message, wParam, lParam);
    case WM_ERASEBKGND: {
        LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        if (m_flags & ZQE_ERASE_BKGND) {
            RECT c;
            GetClientRect(&c);
            CDC::FromHandle(reinterpret_cast<HDC>(wParam))->FillSolidRect(&c, m_background);
        }
        return result;
    }
    default: return CEdit::WindowProc(message, wParam, lParam);
    }
}

// ---- appearance ----

void CZQ_Edit::RecalcFrame()
{
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE although size and place stay, which puts
    // changed margins into effect.
    if (GetSafeHwnd())
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
}

void CZQ_Edit::SetColors(COLORREF background, COLORREF text, COLORREF staticBackground, COLORREF staticText)
{
    // A colour of -1 means none. It switches the text and background colours off, but leaves the
    // two static colours as they were.
    m_textColor = text;
    m_background = background;
    m_customColors = background != static_cast<COLORREF>(-1);
    if (staticBackground != static_cast<COLORREF>(-1))
        m_staticBackground = staticBackground;
    if (staticText != static_cast<COLORREF>(-1))
        m_staticTextColor = staticText;
}

int CZQ_Edit::SetColorFrame(int mode, const CZQ_DIB* bitmap, const RECT* placement,
                            const tagsZQGUIGenericOptions* options)
{
    if (!bitmap || bitmap->IsEmpty())
        return 0;
    RECT part;
    // An empty placement is treated like a missing one.
    const RECT* wanted = placement && !IsRectEmpty(placement) ? placement : nullptr;
    if (!FitRectToDib(&part, bitmap, wanted))
        return 0;
    if (options)
        m_frameOptions = *options;
    // Only mode 1 takes the picture; the options above are replaced in any mode.
    if (mode != 1)
        return 0;
    m_frameBitmap.Free();
    m_frameBitmap.CopyFrom(*bitmap, &part);
    if ((m_flags & ZQE_BITMAPSIZE) && GetSafeHwnd())
        SetWindowPos(nullptr, 0, 0, m_frameBitmap.GetWidth(), m_frameBitmap.GetHeight(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}

RECT CZQ_Edit::SetNonClientEdge(RECT edge)
{
    const RECT previous = m_nonClientEdge;
    m_nonClientEdge = edge;
    // Removing the styles with SWP_FRAMECHANGED already recalculates the frame, so RecalcFrame is
    // needed only when there is no such style and the edge really changed.
    if (GetSafeHwnd() && (GetExStyle() & (WS_EX_CLIENTEDGE | 0x800000)))
        ModifyStyleEx(WS_EX_CLIENTEDGE | 0x800000, 0, SWP_FRAMECHANGED);
    else if (!EqualRect(&previous, &edge))
        RecalcFrame();
    return previous;
}

void CZQ_Edit::SetBorderIndent(RECT margins)
{
    const RECT old = m_borderMargins;
    m_borderMargins = margins;
    if (!(m_flags & ZQE_BORDER_OWNERDRAWN) || !GetSafeHwnd())
        return;
    if (m_extendedFlags & ZQE_XFLG_NOBORDERRESIZE) {
        RecalcFrame();
        return;
    }
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    GetWindowPlacement(&placement);
    // For a child window this rectangle is in the parent's client coordinates, the ones
    // SetWindowPos expects.
    RECT r = placement.rcNormalPosition;
    // Only the difference to the old margins is added, which keeps the client area in place: a
    // left margin going from 2 to 5 moves the left edge out by 3.
    r.left -= margins.left - old.left;
    r.top -= margins.top - old.top;
    r.right += margins.right - old.right;
    r.bottom += margins.bottom - old.bottom;
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER);
}

void CZQ_Edit::SetActiveBorder(RECT margins, int cornerWidth, int cornerHeight, short thickness, COLORREF colour)
{
    m_activeCornerWidth = cornerWidth;
    m_activeCornerHeight = cornerHeight;
    m_activeThickness = thickness;
    m_activeColor = colour;
    SetBorderIndent(margins);
}

void CZQ_Edit::SetLevelDisplay(COLORREF displayColour, COLORREF backgroundColour, short offset, short barHeight)
{
    m_levelColor = displayColour;
    m_levelBackground = backgroundColour;
    m_levelOffset = offset;
    m_levelHeight = barHeight;
    RecalcFrame();
}

void CZQ_Edit::SetLevel(float range, float value)
{
    // A range of 0 makes LevelWidth use the edit's text and limits instead. Nothing is repainted
    // here; the new level shows at the next paint.
    m_levelRange = range;
    m_levelValue = value;
}

void CZQ_Edit::GetInnerWindowRect(RECT* rect) const
{
    if (!rect || !GetSafeHwnd())
        return;
    GetWindowRect(rect);
    // Takes off the room that SetEditFlags and SetBorderIndent added for the owner-drawn border.
    // With ZQE_XFLG_NOBORDERRESIZE none was added, so the full window rectangle, in screen
    // coordinates, is the answer.
    if ((m_flags & ZQE_BORDER_OWNERDRAWN) && !(m_extendedFlags & ZQE_XFLG_NOBORDERRESIZE)) {
        rect->left += m_borderMargins.left;
        rect->top += m_borderMargins.top;
        rect->right -= m_borderMargins.right;
        rect->bottom -= m_borderMargins.bottom;
    }
}

void CZQ_Edit::UpdateFrameState()
{
    if (!m_likeStatic)
        return;
    const bool hot = (m_runtime & ZQE_RUNTIME_MOUSE_ON_EDIT) || m_active;
    // Recalculating the frame only when the state flips keeps repeated mouse moves from redrawing
    // it.
    if (hot == HasFrame())
        return;
    m_runtime = hot ? m_runtime | ZQE_RUNTIME_HAS_EDITFRAME : m_runtime & ~ZQE_RUNTIME_HAS_EDITFRAME;
    RecalcFrame();
}

HBRUSH CZQ_Edit::ColorBrush(CDC* dc)
{
    if (!dc)
        return nullptr;
    if (m_customColors && m_textColor != static_cast<COLORREF>(-1))
        dc->SetTextColor(m_textColor);
    const bool staticLook = m_likeStatic && (!m_active || (GetStyle() & ES_READONLY));
    if (staticLook) {
        if (m_staticTextColor != static_cast<COLORREF>(-1))
            dc->SetTextColor(m_staticTextColor);
        if (m_staticBackground != static_cast<COLORREF>(-1)) {
            // The gaps of a hatch brush take the DC's background colour, so lines and gaps in one
            // colour give an even area.
            dc->SetBkColor(m_staticBackground);
            // The control paints with the brush after this method has returned, so it stays in the
            // member until the next request replaces it.
            DeleteBrush(m_staticBrush);
            m_staticBrush = ::CreateHatchBrush(HS_CROSS, m_staticBackground);
            return m_staticBrush;
        }
    } else if (m_background != static_cast<COLORREF>(-1)) {
        dc->SetBkColor(m_background);
        DeleteBrush(m_backgroundBrush);
        m_backgroundBrush = ::CreateHatchBrush(HS_CROSS, m_background);
    }
    // The picture takes precedence over the plain background colour, but not over the static look,
    // which has returned above if it has a colour.
    if (!m_frameBitmap.IsEmpty()) {
        if (!m_backgroundBrush || (m_extendedFlags & ZQE_XFLG_FIXSMEAREDCHARS))
            dc->SetBkMode(TRANSPARENT);
        if (!(m_pattern && m_bitmapBrush))
            CreateBackgroundBrush();
        return m_bitmapBrush;
    }
    return m_backgroundBrush;
}

void CZQ_Edit::CreateBackgroundBrush()
{
    DeleteBrush(m_bitmapBrush);
    if (!m_pattern) {
        RECT c;
        GetClientRect(&c);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        // At least one pixel each way, since a bitmap of size zero cannot be created. The negative
        // height makes the rows run from the top down.
        info.bmiHeader.biWidth = std::max<LONG>(c.right, 1);
        info.bmiHeader.biHeight = -std::max<LONG>(c.bottom, 1);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_pattern = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        CDC memory;
        if (m_pattern && memory.CreateCompatibleDC(nullptr)) {
            HGDIOBJ old = memory.SelectObject(m_pattern);
            // The margins cut the strips that PaintNonClient draws off the picture, so that the
            // client part and the frame join up.
            DrawBackgroundBitmap(&memory, c, m_nonClientMargins);
            memory.SelectObject(old);
        }
    }
    m_bitmapBrush = m_pattern ? ::CreatePatternBrush(m_pattern) : nullptr;
}

bool CZQ_Edit::DrawBackgroundBitmap(CDC* dc, RECT target, RECT inset)
{
    if (m_frameBitmap.IsEmpty() || !dc)
        return false;
    // The inset narrows the source part: a picture of 100 by 30 with 5 on each side gives (5, 5,
    // 95, 25). PaintNonClient passes no inset and uses the whole picture.
    const RECT source{inset.left, inset.top, m_frameBitmap.GetWidth() - inset.right,
                      m_frameBitmap.GetHeight() - inset.bottom};
    const RECT edges{m_frameOptions.left, m_frameOptions.top, m_frameOptions.right, m_frameOptions.bottom};
    const bool anyEdge = edges.left || edges.top || edges.right || edges.bottom;
    m_frameBitmap.DrawBordered(dc->GetSafeHdc(), &target, &source, &m_frameOptions.borders, m_frameOptions.center,
                               anyEdge ? &edges : nullptr, nullptr, 0xFFFFFFFF);
    return true;
}

void CZQ_Edit::PaintNonClient()
{
    if (!GetSafeHwnd())
        return;
    RECT w;
    GetWindowRect(&w);
    // A window DC has its origin at the window's corner, not at the screen's.
    OffsetRect(&w, -w.left, -w.top);
    HDC hdc = ::GetWindowDC(GetSafeHwnd());
    CDC* dc = CDC::FromHandle(hdc);
    const RECT& m = m_nonClientMargins;
    // The client area is clipped out, so the frame picture cannot paint over the text.
    dc->ExcludeClipRect(m.left, m.top, w.right - m.right, w.bottom - m.bottom);
    if (HasFrame())
        DrawBackgroundBitmap(dc, w, {});
    if (m_flags & ZQE_LEVELDISPLAY)
        DrawLevel(dc, w);
    dc->SelectClipRgn(nullptr);
    ::ReleaseDC(GetSafeHwnd(), hdc);
}

int CZQ_Edit::LevelWidth(int width)
{
    double value = 0, range = 0;
    // A range set by SetLevel comes first; otherwise the level is the number in the text, measured
    // from the minimum. Unreadable text counts as 0.
    if (m_levelRange != 0) {
        value = m_levelValue;
        range = m_levelRange;
    } else {
        double read = 0;
        value = (ReadNumber(WindowText(), &read) ? read : 0.0) - m_minimum;
        range = static_cast<double>(m_maximum) - m_minimum;
    }
    // Without a range there is nothing to divide by, and the bar stays empty.
    if (range == 0)
        return 0;
    const long scaled = static_cast<long>(width * value);
    // With a width of 200, limits of 0 and 50 and the text "12.5", 2500 / 50 gives 50 pixels. The
    // clamp keeps numbers outside the limits from leaving the bar.
    return std::clamp(static_cast<int>(static_cast<double>(scaled) / range), 0, width);
}

void CZQ_Edit::DrawLevel(CDC* dc, const RECT& window)
{
    if (!dc)
        return;
    const RECT& m = m_nonClientMargins;
    const int w = window.right - window.left, h = window.bottom - window.top;
    // The strip starts right below the client area. With a height of 30, a bottom margin of 8, an
    // offset of 2 and a bar of 4, it runs from 22 to 28 and the bar from 24 to 28, so the bottom
    // margin has to hold offset and bar together. Only the size of the window rectangle counts, so
    // callers may pass screen coordinates.
    RECT area{m.left, h - m.bottom, w - m.right, h - m.bottom + m_levelOffset + m_levelHeight};
    dc->FillSolidRect(&area, m_levelBackground);
    dc->FillSolidRect(area.left, area.top + m_levelOffset, LevelWidth(area.right - area.left), m_levelHeight,
                      m_levelColor);
}

void CZQ_Edit::DeleteGdiObjects()
{
    DeleteBrush(m_backgroundBrush);
    DeleteBrush(m_staticBrush);
    DeleteBrush(m_bitmapBrush);
    if (m_pattern)
        ::DeleteObject(m_pattern);
    m_pattern = nullptr;
    if (m_ownFont)
        ::DeleteObject(m_ownFont);
    m_ownFont = nullptr;
}
