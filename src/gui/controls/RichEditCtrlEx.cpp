/*
 * Puts skinned scroll bars in place of a rich edit's system bars while the system scroll state
 * remains the source of truth. Setup attaches or creates the edit, applies the flags and then
 * builds the bars as windows of the parent. WM_NCCALCSIZE reserves the strips the bars stand in
 * and records the frame margins, which SetFlags uses to clip the window. After each message
 * WindowProc compares the system scroll state with the last one mirrored and copies a change to
 * the bars; in the other direction the bars send their scroll messages to the edit as their owner.
 */
#include "gui/controls/RichEditCtrlEx.h"

#include "gui/core/GuiLibrary.h"
#include "platform/user/CommonControls.h"

IMPLEMENT_DYNAMIC(CZQ_RichEditCtrlEx, CRichEditCtrl)

namespace {

// The rich edit's window class stands in for its library: looked up once
// and kept for the process.
struct CZQ_AFX_RICHEDITEX_STATE {
    bool loaded = false;
};

CZQ_AFX_RICHEDITEX_STATE& RichEditState()
{
    static CZQ_AFX_RICHEDITEX_STATE state;
    return state;
}

} // namespace

// Looks the class up but loads no library. Only success is kept: after a failed lookup the next
// call asks again, so the class may be registered later.
bool InitRichEdit20()
{
    CZQ_AFX_RICHEDITEX_STATE& state = RichEditState();
    if (!state.loaded) {
        WNDCLASS info{};
        state.loaded = ::GetClassInfo(nullptr, RICHEDIT_CLASS, &info) != FALSE;
    }
    return state.loaded;
}

CZQ_RichEditCtrlEx::CZQ_RichEditCtrlEx() = default;

CZQ_RichEditCtrlEx::~CZQ_RichEditCtrlEx() { DeleteScrollBars(kBoth); }

int CZQ_RichEditCtrlEx::AutoUrlDetect(BOOL enable)
{
    return static_cast<int>(SendMessage(EM_AUTOURLDETECT, static_cast<WPARAM>(enable)));
}

BOOL CZQ_RichEditCtrlEx::Create(DWORD style, const RECT* rect, CWnd* parent, UINT id)
{
    if (!InitRichEdit20() || !rect)
        return FALSE;
    return CreateEx(0, RICHEDIT_CLASS, nullptr, style, *rect, parent, id);
}

// The order matters: the window must exist before it is moved or coloured, and the flags must be
// set before the bars are made, because SetFlags deletes existing bars and CreateScrollBar does
// nothing without ZQRE_FLAG_USEZQSCROLLBARS. Answers 0 when an argument is null or the window
// cannot be attached or created, otherwise 1.
int CZQ_RichEditCtrlEx::Setup(CWnd* parent, int id, const tagsZQREDescription* d)
{
    if (!parent || !d)
        return 0;
    const DWORD o = d->options;
    if ((o & ZQRE_OPT_SUBCLASS) &&
        (!::GetDlgItem(parent->GetSafeHwnd(), id) || !SubclassDlgItem(static_cast<UINT>(id), parent)))
        return 0;
    if ((o & ZQRE_OPT_CREATE) && !Create(d->style, &d->windowRect, parent, static_cast<UINT>(id)))
        return 0;
    if (o & ZQRE_OPT_MOVEWINDOW) {
        const RECT& r = d->windowRect;
        SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (o & ZQRE_OPT_BACKGROUNDCOLOR)
        SendMessage(EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(d->colorBackground));
    if (o & ZQRE_OPT_INIT)
        SetFlags(d->flags);
    if (!(o & (ZQRE_OPT_ZQSCROLLBARH | ZQRE_OPT_ZQSCROLLBARV)))
        return 1;
    const RECT w = WindowRectInParent();
    RECT c{};
    GetClientRect(&c);
    const LONG cw = c.right - c.left, ch = c.bottom - c.top;
    const auto bar = [&](bool vertical, const tagsZQSubControl& block) {
        // Works on a copy, so the caller's template stays unchanged. The cast yields null for a
        // missing record or one of another type, and the bar then starts from a default
        // description.
        tagsZQSBDescription copy;
        if (auto* record = dynamic_cast<const tagsZQSBDescription*>(block.templateRecord))
            copy = *record;
        int barId = static_cast<int>(block.id);
        if (o & ZQRE_OPT_CREATEZQSCROLLBARS) {
            copy.options |= ZQSB_OPT_CREATE;
            // The bars take the strips right of and below the client size. For a window of 200 by
            // 100 at 0,0 with a client area of 180 by 80, the vertical bar gets 180,0 to 200,80
            // and the horizontal one 0,80 to 180,100.
            copy.windowRect = vertical ? RECT{w.left + cw, w.top, w.right, w.top + ch}
                                       : RECT{w.left, w.top + ch, w.left + cw, w.bottom};
            copy.style = block.style;
            // With this flag a button press makes the bar send a line message instead of moving
            // its own fader; the edit scrolls and the new position comes back through
            // MirrorScrollState.
            copy.flags |= ZQSB_FLAG_NOINTERNALUPDATE;
            barId = GetFreeControlId(parent->GetSafeHwnd());
        }
        CreateScrollBar(vertical, barId, 0, 0, &copy);
    };
    if (o & ZQRE_OPT_ZQSCROLLBARH)
        bar(false, d->scrollBarH);
    if (o & ZQRE_OPT_ZQSCROLLBARV)
        bar(true, d->scrollBarV);
    return 1;
}

RECT CZQ_RichEditCtrlEx::WindowRectInParent() const
{
    RECT r{};
    GetWindowRect(&r);
    if (HWND parent = ::GetParent(GetSafeHwnd()))
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Stores the flags first, so they are kept even without a window. The rest needs both the flag and
// a window, and it removes existing bars, so they must be created again after each such call.
void CZQ_RichEditCtrlEx::SetFlags(unsigned int flags)
{
    CZQ_ControlBase::SetFlags(flags);
    if (!(flags & ZQRE_FLAG_USEZQSCROLLBARS) || !GetSafeHwnd())
        return;
    // SWP_FRAMECHANGED forces a WM_NCCALCSIZE, in which Handle refreshes m_frameMargins before the
    // next line reads them.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Side value 3 cuts the window back to the client area on the right and at the bottom, where
    // the system bars stand.
    ClipWindowToClientSides(this, 3, &m_frameMargins);
    DeleteScrollBars(kBoth);
    // The current mask is read and extended so that notifications someone else asked for stay on.
    SetEventMask(static_cast<DWORD>(SendMessage(EM_GETEVENTMASK)) | ENM_UPDATE | ENM_REQUESTRESIZE);
}

void CZQ_RichEditCtrlEx::CreateScrollBar(bool vertical, int id, DWORD style, unsigned barFlags,
                                         const tagsZQSBDescription* desc)
{
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (!(GetFlags() & ZQRE_FLAG_USEZQSCROLLBARS) || !parent)
        return;
    auto& bar = vertical ? m_vertical : m_horizontal;
    if (!bar)
        bar = std::make_unique<CZQ_ScrollBar>();
    if (desc) {
        // With a description the style and barFlags arguments are not used; the description
        // carries its own.
        bar->Setup(parent, id, desc);
    } else {
        const RECT w = WindowRectInParent();
        RECT c{};
        GetClientRect(&c);
        const LONG cw = c.right - c.left, ch = c.bottom - c.top;
        const RECT r = vertical ? RECT{w.left + cw, w.top, w.right, w.top + ch}
                                : RECT{w.left, w.top + ch, w.left + cw, w.bottom};
        bar->Create(style | WS_CHILD | WS_VISIBLE | (vertical ? SBS_VERT : 0), r, parent, static_cast<UINT>(id));
        bar->Init(barFlags | ZQSB_FLAG_NOINTERNALUPDATE);
    }
    if (bar->GetSafeHwnd())
        ::SetWindowLongPtr(bar->GetSafeHwnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(GetSafeHwnd()));
    // The bar stands in the parent but scrolls this edit.
    bar->SetOwnerWindow(this);
}

// The values are compared, not tested as bits: kHorizontal is 0, so kHorizontal | kVertical is 1
// and would delete the vertical bar alone.
void CZQ_RichEditCtrlEx::DeleteScrollBars(int which)
{
    if (which == kHorizontal || which == kBoth)
        m_horizontal.reset();
    if (which == kVertical || which == kBoth)
        m_vertical.reset();
}

// ---- formats ----

LRESULT CZQ_RichEditCtrlEx::SetDefaultCharFormat(CHARFORMAT2* format)
{
    // The control tells CHARFORMAT from CHARFORMAT2 by this size, so it must be set before
    // sending. The caller still fills dwMask to say which members count.
    format->cbSize = sizeof(CHARFORMAT2);
    return SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(format));
}

LRESULT CZQ_RichEditCtrlEx::SetSelectionCharFormat(CHARFORMAT2* format)
{
    format->cbSize = sizeof(CHARFORMAT2);
    return SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(format));
}

LRESULT CZQ_RichEditCtrlEx::GetDefaultCharFormat(CHARFORMAT2* format) const
{
    format->cbSize = sizeof(CHARFORMAT2);
    return SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(format));
}

LRESULT CZQ_RichEditCtrlEx::GetSelectionCharFormat(CHARFORMAT2* format) const
{
    format->cbSize = sizeof(CHARFORMAT2);
    return SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(format));
}

LRESULT CZQ_RichEditCtrlEx::GetParaFormat(PARAFORMAT2* format) const
{
    format->cbSize = sizeof(PARAFORMAT2);
    return SendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(format));
}

LRESULT CZQ_RichEditCtrlEx::SetParaFormat(PARAFORMAT2* format)
{
    format->cbSize = sizeof(PARAFORMAT2);
    return SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(format));
}

// ---- messages ----

CZQ_RichEditCtrlEx::ScrollState CZQ_RichEditCtrlEx::ReadScrollState(int side) const
{
    // The track position is left out, so dragging alone does not count as a change. If the query
    // fails the state is all zeros.
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (!::GetScrollInfo(GetSafeHwnd(), side, &info))
        return {};
    return {info.nMin, info.nMax, info.nPage, info.nPos};
}

void CZQ_RichEditCtrlEx::MirrorScrollState()
{
    const std::pair<int, CZQ_ScrollBar*> bars[] = {{SB_HORZ, m_horizontal.get()}, {SB_VERT, m_vertical.get()}};
    for (const auto& [side, bar] : bars) {
        if (!bar)
            continue;
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        if (!::GetScrollInfo(GetSafeHwnd(), side, &info))
            continue;
        // The structure was read with SIF_ALL and is now used for writing, where the track
        // position has no part.
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        bar->SetScrollInfo(&info, TRUE);
    }
}

// The parent receives EN_UPDATE as WM_COMMAND and MFC reflects it here. The base class still
// handles it, and its result is returned.
BOOL CZQ_RichEditCtrlEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_UPDATE && (GetFlags() & ZQRE_FLAG_USEZQSCROLLBARS))
        MirrorScrollState();
    return CRichEditCtrl::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CZQ_RichEditCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = Handle(message, wParam, lParam);
    // Scrolling, moving the caret or new line breaks change no text: the
    // skinned bars follow every change of the system scroll state.
    if ((m_horizontal || m_vertical) && (GetFlags() & ZQRE_FLAG_USEZQSCROLLBARS) && GetSafeHwnd()) {
        const std::array<ScrollState, 2> now = {ReadScrollState(SB_HORZ), ReadScrollState(SB_VERT)};
        if (now != m_mirrored) {
            // Stored before mirroring, so a message that re-enters WindowProc while the bars
            // update finds the states equal and does not mirror again.
            m_mirrored = now;
            MirrorScrollState();
        }
    }
    return result;
}

LRESULT CZQ_RichEditCtrlEx::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_NCCALCSIZE || !lParam)
        return CRichEditCtrl::WindowProc(message, wParam, lParam);
    // The first rectangle is the proposed window rectangle on the way in and
    // the client rectangle on the way out, for both forms of the message.
    auto* r = reinterpret_cast<RECT*>(lParam);
    // Two copies are needed: the layout call shrinks the first, while the second keeps the full
    // window rectangle for the margins.
    RECT proposed = *r;
    const RECT window = proposed;
    const LRESULT result = CRichEditCtrl::WindowProc(message, wParam, lParam);
    if (LayoutAttachedScrollBars(m_horizontal.get(), m_vertical.get(), &proposed)) {
        r->right = proposed.right;
        r->bottom = proposed.bottom;
    }
    // With a window from 0 to 200 and a vertical bar 20 wide, the client area ends at 180 and the
    // right margin becomes 20.
    m_frameMargins = {r->left - window.left, r->top - window.top, window.right - r->right, window.bottom - r->bottom};
    return result;
}
