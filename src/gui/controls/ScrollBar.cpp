/*
 * Replaces the look of a system scroll bar with separate controls, two buttons, a fader and two
 * statics, that are siblings of the bar in its parent. The hidden system bar keeps the range, page
 * and position; SetScrollInfo writes there first and then copies the values to the fader. Input
 * runs the other way: the buttons and the fader call back as listeners, and the bar sends
 * WM_HSCROLL or WM_VSCROLL to its owner and tells its own listeners. A vertical fader runs upwards
 * while scroll positions run downwards, so values are flipped in both directions. Init must come
 * before the parts are created, because it deletes them.
 */
#include "gui/controls/ScrollBar.h"

#include "gui/core/GuiLibrary.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CZQ_ScrollBar, CScrollBar)

// ---- listener list ----

void CZQ_ScrollBarListenerAccu::FirePositionChanged(const CZQ_Sender& sender, SCROLLINFO* info)
{
    // The callers in this class pass a snapshot that lives on their stack: a listener may read it
    // during the call but must not keep the pointer, and changing it does not move the bar.
    Dispatch<CZQ_ScrollBarListener>(m_busy, ~0u, EVENT_POSITION, EListenerRule::None, [&](CZQ_ScrollBarListener* l) {
        l->OnScrollBarPositionChanged(sender, info);
        return false;
    });
}

void CZQ_ScrollBarListenerAccu::FireButtonPressed(const CZQ_Sender& sender, SCROLLINFO* info, bool less)
{
    Dispatch<CZQ_ScrollBarListener>(m_busy, ~0u, EVENT_BUTTON, EListenerRule::None, [&](CZQ_ScrollBarListener* l) {
        l->OnScrollBarButtonPressed(sender, info, less);
        return false;
    });
}

// ---- set-up ----

CZQ_ScrollBar::~CZQ_ScrollBar() { DeleteSubControls(0); }

// Runs from the window to its parts: attach or create, move, Init, then the sub-controls. Init has
// to precede the parts since it deletes them and sets the flags CreateSubControl checks. Answers 0
// if the window cannot be had, otherwise 1, even when a part could not be made.
int CZQ_ScrollBar::Setup(CWnd* parent, int id, const tagsZQSBDescription* d)
{
    if (!parent || !d)
        return 0;
    const DWORD o = d->options;
    if ((o & ZQSB_OPT_SUBCLASS) &&
        (!::GetDlgItem(parent->GetSafeHwnd(), id) || !SubclassDlgItem(static_cast<UINT>(id), parent)))
        return 0;
    if ((o & ZQSB_OPT_CREATE) && !Create(d->style, d->windowRect, parent, static_cast<UINT>(id)))
        return 0;
    if (o & ZQSB_OPT_MOVEWINDOW) {
        const RECT& r = d->windowRect;
        SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (o & ZQSB_OPT_INIT)
        Init(d->flags);
    const bool created = o & ZQSB_OPT_CREATEZQCONTROLS;
    const auto block = [&](int number, const tagsZQScrollBarPart& part) {
        // Parts created here get a fresh id, looked up per part after the previous one has been
        // handled; parts that already exist are addressed by the id in the template.
        int subId = created ? GetFreeControlId(parent->GetSafeHwnd()) : static_cast<int>(part.id);
        // Each sub-control works on its own copy of its template's record.
        if (number == kFader) {
            tagsZQFDescription local;
            if (auto* f = dynamic_cast<const tagsZQFDescription*>(part.templateRecord))
                local = *f;
            if (created) {
                local.options |= ZQF_OPT_CREATE | ZQF_OPT_STYLEEX;
                local.style = part.style;
                local.styleEx = part.exStyle;
                local.windowRect = part.windowRect;
                local.initValues[0] = 100;
                local.initValues[1] = 50;
                local.initValues[2] = 50;
                local.flags |= ZQF_NO_DEFAULT_VALUE_VIA_DBL_CLICK;
            }
            CreateSubControl(number, subId, &local, &part.offset);
        } else if (number <= kMoreButton) {
            // Relies on the numbering: the fader is handled above, so what remains up to
            // kMoreButton is a button and what lies beyond is a static.
            tagsZQBDescription local;
            if (auto* b = dynamic_cast<const tagsZQBDescription*>(part.templateRecord))
                local = *b;
            if (created) {
                local.options |= ZQB_OPT_CREATE | ZQB_OPT_STYLEEX;
                local.style = part.style;
                local.styleEx = part.exStyle;
                local.windowRect = part.windowRect;
            }
            CreateSubControl(number, subId, &local, &part.offset);
        } else {
            tagsZQSDescription local;
            if (auto* s = dynamic_cast<const tagsZQSDescription*>(part.templateRecord))
                local = *s;
            if (created) {
                local.options |= ZQS_OPT_CREATE | ZQS_OPT_STYLEEX;
                local.style = part.style;
                local.styleEx = part.exStyle;
                local.windowRect = part.windowRect;
            }
            CreateSubControl(number, subId, &local, &part.offset);
        }
    };
    // The buttons come first because the fader fills the room between them and the statics are
    // placed against them.
    if (o & ZQSB_OPT_BUTTONLESS)
        block(kLessButton, d->buttonLess);
    if (o & ZQSB_OPT_BUTTONMORE)
        block(kMoreButton, d->buttonMore);
    if (o & ZQSB_OPT_FADERSCROLL)
        block(kFader, d->faderScroll);
    // One option bit brings both statics.
    if (o & ZQSB_OPT_STATICLESS) {
        block(kLessStatic, d->staticLess);
        block(kMoreStatic, d->staticMore);
    }
    return 1;
}

void CZQ_ScrollBar::Init(unsigned flags)
{
    SetFlags(flags);
    if (GetSafeHwnd()) {
        if (flags & ZQSB_FLAG_HORIZONTAL)
            ModifyStyle(SBS_VERT, 0);
        if (flags & ZQSB_FLAG_VERTICAL)
            ModifyStyle(0, SBS_VERT);
    }
    if (!IsSkinned())
        return;
    m_skinnedVisible = IsScrollBarVisible();
    // ShowScrollBar stores SW_HIDE and returns the command that was in force; assigning the result
    // puts that command back, so the hiding here does not overwrite it.
    m_showCommand = ShowScrollBar(SW_HIDE);
    DeleteSubControls(0);
    if (GetSafeHwnd() && GetParent()) {
        RECT r = RectInParent(this);
        // The starting point from which WM_MOVE works out how far to shift the parts.
        m_lastPosition = {r.left, r.top};
    }
}

// Gives an all-zero rectangle when there is no window. The two corners are mapped as two points,
// from screen coordinates to those of the parent.
RECT CZQ_ScrollBar::RectInParent(const CWnd* window) const
{
    RECT r{};
    if (window && window->GetSafeHwnd()) {
        window->GetWindowRect(&r);
        ::MapWindowPoints(nullptr, ::GetParent(window->GetSafeHwnd()), reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

// With create set, makes the missing object but not its window; that is left to the object's
// Setup. Without it the result may be null. The listener is registered only when the object is
// made, so asking again does not register it twice.
CWnd* CZQ_ScrollBar::GetSubControl(int number, bool create)
{
    switch (number) {
    case kLessButton:
    case kMoreButton: {
        auto& button = number == kLessButton ? m_less : m_more;
        if (!button && create) {
            button = std::make_unique<CZQ_UniButton>();
            button->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
        }
        return button.get();
    }
    case kFader:
        if (!m_fader && create) {
            m_fader = std::make_unique<CZQ_Fader>();
            m_fader->CZQ_FaderListenerAccu::AddListener(static_cast<CZQ_FaderListener*>(this), 0);
        }
        return m_fader.get();
    case kLessStatic:
    case kMoreStatic: {
        auto& stat = number == kLessStatic ? m_lessStatic : m_moreStatic;
        if (!stat && create)
            stat = std::make_unique<CZQ_Static>();
        return stat.get();
    }
    default: return nullptr;
    }
}

// 0 means all parts, so no part may be numbered 0.
void CZQ_ScrollBar::DeleteSubControls(int number)
{
    const auto drop = [](auto& control) {
        // The window is destroyed while the object is still complete, so its own message handlers
        // see the closing messages; in the destructor the overrides would no longer be reached.
        if (control && control->GetSafeHwnd())
            control->DestroyWindow();
        control.reset();
    };
    if (number == 0 || number == kLessButton)
        drop(m_less);
    if (number == 0 || number == kMoreButton)
        drop(m_more);
    if (number == 0 || number == kFader)
        drop(m_fader);
    if (number == 0 || number == kLessStatic)
        drop(m_lessStatic);
    if (number == 0 || number == kMoreStatic)
        drop(m_moreStatic);
}

// The description is cast by part number without a check, so its type must match: a button record
// for the buttons, a fader record for the fader, a static record for the statics. Nothing happens
// unless the bar is skinned and stands in a parent.
void CZQ_ScrollBar::CreateSubControl(int number, int id, const tagsZQTemplateRecord* desc, const RECT* offset)
{
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (!IsSkinned() || !parent || !desc)
        return;
    const RECT r = RectInParent(this);
    const RECT off = offset ? *offset : RECT{};
    const bool vertical = IsVertical();
    // Moves a part without resizing it, so just the left and top of the offset count here.
    const auto place = [&](CWnd* w, int x, int y) {
        if (w && w->GetSafeHwnd())
            w->SetWindowPos(nullptr, x + off.left, y + off.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    switch (number) {
    case kLessButton:
    case kMoreButton: {
        auto* b = static_cast<CZQ_UniButton*>(GetSubControl(number, true));
        if (!b->Setup(parent, static_cast<UINT>(id), static_cast<const tagsZQBDescription*>(desc)))
            return;
        // Measured after Setup, since the part's own size decides where it goes: in a vertical bar
        // from 0 to 200, a more button 16 high starts at 184.
        const RECT own = RectInParent(b);
        if (number == kLessButton)
            place(b, r.left, r.top);
        else if (vertical)
            place(b, r.left, r.bottom - (own.bottom - own.top));
        else
            place(b, r.right - (own.right - own.left), r.top);
        break;
    }
    case kFader: {
        // Starts with the whole bar and gives up the space of the buttons that have a window. In a
        // vertical bar from 0 to 200 with buttons 16 high, the fader gets 16 to 184. It also takes
        // over the buttons' cross edges so that the parts line up.
        RECT f = r;
        if (m_less && m_less->GetSafeHwnd()) {
            const RECT b = RectInParent(m_less.get());
            if (vertical) {
                f.left = b.left;
                f.top = b.bottom;
            } else {
                f.left = b.right;
                f.top = b.top;
            }
        }
        if (m_more && m_more->GetSafeHwnd()) {
            const RECT b = RectInParent(m_more.get());
            if (vertical) {
                f.right = b.right;
                f.bottom = b.top;
            } else {
                f.right = b.left;
                f.top = b.top;
            }
        }
        // Buttons that use up the length leave no room, and no fader is made.
        if ((vertical ? f.bottom - f.top : f.right - f.left) < 1)
            return;
        // Copied because the rectangle and flags are changed; unlike the other parts, the fader
        // applies the offset to its four edges.
        tagsZQFDescription local = *static_cast<const tagsZQFDescription*>(desc);
        local.windowRect = {f.left + off.left, f.top + off.top, f.right + off.right, f.bottom + off.bottom};
        if (GetFlags() & ZQSB_FLAG_NO_ZQCONTROL_MESSAGES)
            local.flags |= ZQF_DISABLE_MESSAGES;
        static_cast<CZQ_Fader*>(GetSubControl(kFader, true))->Setup(parent, static_cast<UINT>(id), &local);
        break;
    }
    case kLessStatic:
    case kMoreStatic: {
        CZQ_UniButton* button = number == kLessStatic ? m_less.get() : m_more.get();
        // A static hangs on the outer side of its button, so it cannot be placed before the button
        // has a window.
        if (!button || !button->GetSafeHwnd())
            return;
        auto* s = static_cast<CZQ_Static*>(GetSubControl(number, true));
        if (!s->Setup(parent, static_cast<UINT>(id), static_cast<const tagsZQSDescription*>(desc)))
            return;
        const RECT b = RectInParent(button), own = RectInParent(s);
        const int w = own.right - own.left, h = own.bottom - own.top;
        // For a horizontal bar with the less button at 100 and a static 30 wide, the static starts
        // at 70.
        if (number == kLessStatic)
            place(s, vertical ? b.left : b.left - w, vertical ? b.top - h : b.top);
        else
            place(s, vertical ? b.left : b.right, vertical ? b.bottom : b.top);
        break;
    }
    default: break;
    }
}

// ---- scroll information ----

SCROLLINFO CZQ_ScrollBar::ReadInfo() const
{
    // Stays zeroed apart from size and mask when there is no window.
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    if (GetSafeHwnd())
        CScrollBar::GetScrollInfo(&info, SIF_ALL);
    return info;
}

int CZQ_ScrollBar::SetScrollInfo(SCROLLINFO* info, BOOL redraw)
{
    const int result = GetSafeHwnd() ? CScrollBar::SetScrollInfo(info, redraw) : 0;
    if (!IsSkinned() || !m_fader)
        return result;
    // Read back in full because the caller's mask may cover just some fields, while the fader
    // needs range, page and position together.
    const SCROLLINFO all = ReadInfo();
    // The last reachable position is one page short of the end: range 0 to 99 with page 10 gives
    // 90. The maximum with nMin covers a page larger than the range.
    const long lo = all.nMin, hi = std::max<long>(all.nMin, all.nMax - static_cast<long>(all.nPage) + 1);
    m_fader->SetRange(lo, hi, lo + (hi - lo) / 2);
    // With a top value of 90, position 20 of a vertical bar puts the fader at 70, so position 0 is
    // at the upper end.
    m_fader->SetPos(IsVertical() ? hi - all.nPos : all.nPos, FALSE, FALSE);
    const long span = all.nMax - all.nMin + 1;
    // Without a page or span there is no proportion to show, and thumb and step stay as they were.
    // Page 10 of 100 gives a thumb of 10 percent.
    if (all.nPage != 0 && span != 0) {
        SetThumbSizePercent(static_cast<float>(all.nPage) * 100.0f / static_cast<float>(span));
        m_fader->SetStep(static_cast<long>(all.nPage));
    }
    return result;
}

BOOL CZQ_ScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const
{
    if (!info || !GetSafeHwnd())
        return FALSE;
    BOOL result = CScrollBar::GetScrollInfo(info, mask);
    // The fader supplies the track position whatever the mask says. Scroll messages carry 16 bits
    // of position, so an owner with a longer range reads the full value here.
    if (IsSkinned() && m_fader)
        info->nTrackPos = IsVertical() ? m_fader->GetMaxValue() - m_fader->GetPos() : m_fader->GetPos();
    return result;
}

// When skinned, this method moves the fader and does not write the system position itself;
// OnFaderPositionChanged does that. The previous value is therefore read before the fader moves.
int CZQ_ScrollBar::SetScrollPos(int pos, BOOL)
{
    if (!IsSkinned())
        return CScrollBar::SetScrollPos(pos, TRUE);
    const int previous = CScrollBar::GetScrollPos();
    if (m_fader)
        m_fader->SetPos(IsVertical() ? m_fader->GetMaxValue() - pos : pos, FALSE, TRUE);
    return previous;
}

// A skinned bar keeps its own window hidden and passes the command to its parts. The result
// differs by mode: the previous command when skinned, the answer of ShowWindow otherwise.
int CZQ_ScrollBar::ShowScrollBar(int showCommand)
{
    if (!IsSkinned())
        return GetSafeHwnd() ? ShowWindow(showCommand) : 0;
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
    const int previous = m_showCommand;
    m_showCommand = showCommand;
    m_skinnedVisible = false;
    for (int n = kLessButton; n <= kMoreStatic; ++n)
        if (CWnd* w = GetSubControl(n, false); w && w->GetSafeHwnd()) {
            w->ShowWindow(showCommand);
            // IsWindowVisible also requires visible ancestors, so parts shown inside a hidden
            // parent leave this false.
            m_skinnedVisible = m_skinnedVisible || w->IsWindowVisible();
        }
    return previous;
}

bool CZQ_ScrollBar::IsScrollBarVisible() const
{
    if (IsSkinned())
        return m_skinnedVisible;
    return GetSafeHwnd() && IsWindowVisible();
}

POINT CZQ_ScrollBar::SetLineSteps(const POINT& steps)
{
    POINT previous = m_lineSteps;
    m_lineSteps = steps;
    return previous;
}

// Answers in screen coordinates. The length is that of the bar's own window, but the thickness is
// that of the thickest part: parts 14 and 16 wide give 16, and a skinned bar without part windows
// gives 0. The rectangle is left untouched when the bar has no window, so callers should zero it
// first.
void CZQ_ScrollBar::GetEffectiveWindowRect(RECT* rect) const
{
    if (!rect || !GetSafeHwnd())
        return;
    GetWindowRect(rect);
    if (!IsSkinned())
        return;
    int thickness = 0;
    // Walks the parts by number, which needs the values from kLessButton to kMoreStatic to be
    // consecutive. The const_cast changes nothing, because create is false.
    for (int n = kLessButton; n <= kMoreStatic; ++n)
        if (CWnd* w = const_cast<CZQ_ScrollBar*>(this)->GetSubControl(n, false); w && w->GetSafeHwnd()) {
            RECT r;
            w->GetWindowRect(&r);
            thickness = std::max<int>(thickness, IsVertical() ? r.right - r.left : r.bottom - r.top);
        }
    if (IsVertical())
        rect->right = rect->left + thickness;
    else
        rect->bottom = rect->top + thickness;
}

// SetScrollInfo passes the page as a share of the range, so 100 or more means everything fits on
// one page. That is the threshold ZQSB_FLAG_DYNAMICHIDE works with.
void CZQ_ScrollBar::SetThumbSizePercent(float percent)
{
    if (!IsSkinned() || !m_fader)
        return;
    m_fader->SetThumbSizePercent(percent);
    if (GetFlags() & ZQSB_FLAG_DYNAMICHIDE)
        for (int n = kLessButton; n <= kMoreStatic; ++n)
            if (CWnd* w = GetSubControl(n, false); w && w->GetSafeHwnd()) {
                const bool faderVisible = m_fader->GetSafeHwnd() && m_fader->IsWindowVisible();
                if (percent >= 100 && faderVisible)
                    w->ShowWindow(SW_HIDE);
                else if (percent < 100 && !faderVisible)
                    w->ShowWindow(SW_SHOW);
            }
    m_fader->Redraw(TRUE);
}

// ---- events ----

CWnd* CZQ_ScrollBar::Owner() const
{
    if (!GetSafeHwnd())
        return nullptr;
    // An explicitly set owner wins over the MFC owner and the parent, so a bar can scroll a
    // sibling such as the rich edit.
    if (m_ownerWindow && m_ownerWindow->GetSafeHwnd())
        return m_ownerWindow;
    CWnd* owner = GetOwner();
    return owner ? owner : GetParent();
}

void CZQ_ScrollBar::SendScroll(WORD code, int position)
{
    CWnd* owner = Owner();
    if (!owner || (GetFlags() & ZQSB_FLAG_NO_MESSAGES))
        return;
    // The position is cut to 16 bits, so 70000 arrives as 4464. SendMessage returns after the
    // owner has handled the scroll, which lets the callers read updated values next.
    owner->SendMessage(IsVertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
                       reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CZQ_ScrollBar::OnButtonDown(const CZQ_Sender& sender, UINT, POINT*)
{
    // Any sender other than the less button counts as the more button.
    const bool less = m_less && sender.m_pSender == m_less.get();
    const bool vertical = IsVertical();
    const bool external = GetFlags() & ZQSB_FLAG_NOINTERNALUPDATE;
    // Without a fader there are no limits to test, so both conditions hold and the message goes
    // out.
    const bool belowMax = !m_fader || m_fader->GetPos() < m_fader->GetMaxValue();
    const bool aboveMin = !m_fader || m_fader->GetPos() > m_fader->GetMinValue();
    // In this mode the owner does the scrolling and the fader is not moved here; it follows when
    // the owner sets the scroll information. Vertically the top is the fader's maximum, hence
    // SB_LINEUP asks for belowMax.
    if (external) {
        if (vertical && less && belowMax)
            SendScroll(SB_LINEUP, 0);
        else if (vertical && !less && aboveMin)
            SendScroll(SB_LINEDOWN, 0);
        else if (!vertical && less)
            SendScroll(SB_LINELEFT, 0);
        else if (!vertical && !less && belowMax)
            SendScroll(SB_LINERIGHT, 0);
    } else if (m_fader) {
        const long step = vertical ? m_lineSteps.y : m_lineSteps.x;
        // A vertical fader's maximum is the bar's top.
        const long delta = vertical ? (less ? step : -step) : (less ? -step : step);
        m_fader->SetPos(m_fader->GetPos() + delta, FALSE, TRUE);
    }
    // Read after the move or the message, so listeners receive the state that followed the press.
    SCROLLINFO info = ReadInfo();
    FireButtonPressed(CZQ_Sender(this, GetNotificationId()), &info, less);
}

void CZQ_ScrollBar::OnFaderPositionChanged(const CZQ_Sender&, long position, int)
{
    if (!Owner() || !m_fader)
        return;
    const int p = static_cast<int>(IsVertical() ? m_fader->GetMaxValue() - position : position);
    // Sent before the system position is written: while the owner handles it, nPos still holds the
    // old value and nTrackPos already the new one.
    SendScroll(SB_THUMBPOSITION, p);
    // The base class is named explicitly; this class's own SetScrollPos would set the fader again
    // from inside the fader's notification.
    CScrollBar::SetScrollPos(p, TRUE);
    SCROLLINFO info = ReadInfo();
    FirePositionChanged(CZQ_Sender(this, GetNotificationId()), &info);
}

// Turns a page step of the fader into a page message for the owner. Answers false only when such a
// message was sent; without an owner, with internal updating, with messages off or at a tested
// limit it answers true.
bool CZQ_ScrollBar::OnFaderStepRequest(const CZQ_Sender&, long step)
{
    if (!Owner())
        return true;
    const unsigned flags = GetFlags();
    if (!(flags & ZQSB_FLAG_NOINTERNALUPDATE) || (flags & ZQSB_FLAG_NO_MESSAGES))
        return true;
    const bool belowMax = !m_fader || m_fader->GetPos() < m_fader->GetMaxValue();
    const bool aboveMin = !m_fader || m_fader->GetPos() > m_fader->GetMinValue();
    // Not one of the scroll codes, so it can mark that there is nothing to send. With a vertical
    // fader at its maximum, a positive step leaves it unchanged and the method answers true.
    WORD code = 0xFFFF; // none
    if (IsVertical())
        code = step > 0 ? (belowMax ? SB_PAGEUP : code) : (aboveMin ? SB_PAGEDOWN : code);
    else
        code = step < 0 ? SB_PAGELEFT : (belowMax ? SB_PAGERIGHT : code);
    const bool sent = code != 0xFFFF;
    if (sent)
        SendScroll(code, 0);
    return !sent;
}

LRESULT CZQ_ScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The parts are siblings, not children, so Windows does not move them along. They are shifted
    // by the distance the bar travelled: from 10,10 to 15,30 adds 5 and 20.
    if (message == WM_MOVE) {
        LRESULT result = CScrollBar::WindowProc(message, wParam, lParam);
        const RECT r = RectInParent(this);
        // A stored x of -1 skips the shift; the position recorded below then serves the next move.
        if (IsSkinned() && GetParent() && m_lastPosition.x != -1) {
            const int dx = r.left - m_lastPosition.x, dy = r.top - m_lastPosition.y;
            for (int n = kLessButton; n <= kMoreStatic; ++n)
                if (CWnd* w = GetSubControl(n, false); w && w->GetSafeHwnd()) {
                    const RECT s = RectInParent(w);
                    w->SetWindowPos(nullptr, s.left + dx, s.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                }
        }
        m_lastPosition = {r.left, r.top};
        return result;
    }
    if (message == WM_SIZE && IsSkinned() && m_less && m_more && m_fader) {
        RECT c, w;
        GetClientRect(&c);
        w = RectInParent(this);
        const RECT b1 = RectInParent(m_less.get()), b2 = RectInParent(m_more.get()), f = RectInParent(m_fader.get());
        const unsigned flags = GetFlags();
        // The fader's length has changed, so its percentage is applied again; a negative value is
        // not passed on.
        const auto refreshThumb = [&] {
            const double percent = m_fader->GetThumbSizePercent();
            if (percent >= 0)
                m_fader->SetThumbSizePercent(static_cast<float>(percent));
        };
        // The flags decide the direction here, not the window style. The less button stays, the
        // fader takes the rest and the more button goes to the end: a client width of 200 with
        // buttons 16 wide leaves the fader 168.
        if (flags & ZQSB_FLAG_HORIZONTAL) {
            m_fader->SetWindowPos(nullptr, 0, 0, c.right - (b1.right - b1.left) - (b2.right - b2.left),
                                  f.bottom - f.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            m_more->SetWindowPos(nullptr, w.left + c.right - (b2.right - b2.left), b2.top, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            refreshThumb();
        }
        if (flags & ZQSB_FLAG_VERTICAL) {
            m_fader->SetWindowPos(nullptr, 0, 0, f.right - f.left,
                                  c.bottom - (b1.bottom - b1.top) - (b2.bottom - b2.top),
                                  SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            m_more->SetWindowPos(nullptr, b2.left, w.top + c.bottom - (b2.bottom - b2.top), 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            refreshThumb();
        }
    }
    return CScrollBar::WindowProc(message, wParam, lParam);
}

// ---- helpers of controls with attached bars ----

bool LayoutAttachedScrollBars(CZQ_ScrollBar* horizontal, CZQ_ScrollBar* vertical, RECT* rect)
{
    if (!rect)
        return false;
    // Zeroed because an absent bar, or one without a window, leaves its rectangle alone and must
    // take no space.
    RECT h{}, v{};
    if (horizontal)
        horizontal->GetEffectiveWindowRect(&h);
    if (vertical)
        vertical->GetEffectiveWindowRect(&v);
    // The rectangle is shrunk first and the bars are then placed along its new edges, leaving the
    // corner free. From 200 by 100 with bars 20 thick, 180 by 80 remains; the horizontal bar goes
    // to 0,80 and the vertical one to 180,0. The rectangle must be in the coordinates of the bars'
    // parent.
    rect->right -= v.right - v.left;
    rect->bottom -= h.bottom - h.top;
    if (horizontal && horizontal->GetSafeHwnd())
        horizontal->MoveWindow(rect->left, rect->bottom, rect->right - rect->left, h.bottom - h.top, TRUE);
    if (vertical && vertical->GetSafeHwnd())
        vertical->MoveWindow(rect->right, rect->top, v.right - v.left, rect->bottom - rect->top, TRUE);
    // Tells whether a bar object was passed, even if it has no window yet.
    return horizontal || vertical;
}

int ClipWindowToClientSides(CWnd* window, int sides, const RECT* margins)
{
    if (!window || !window->GetSafeHwnd())
        return 0;
    RECT client;
    window->GetClientRect(&client);
    const RECT m = margins ? *margins : RECT{};
    // Rebuilds the window rectangle in client coordinates from the margins, so the sides that are
    // not cut keep their frame.
    RECT r{client.left - m.left, client.top - m.top, client.right + m.right, client.bottom + m.bottom};
    // Side 0 cuts the bottom, 1 the right and 3 both; other values leave the full rectangle.
    if (sides == 0 || sides == 3)
        r.bottom = client.bottom;
    if (sides == 1 || sides == 3)
        r.right = client.right;
    // A window region counts from the window's upper left corner. Client 180 by 80 with margins of
    // 2 at left and top gives -2,-2 to 180,80 for side value 3, shifted to 0,0 to 182,82.
    OffsetRect(&r, -r.left, -r.top);
    // After success the system owns the region, so the handle must not be deleted or used again
    // here.
    return window->SetWindowRgn(::CreateRectRgnIndirect(&r), TRUE);
}
