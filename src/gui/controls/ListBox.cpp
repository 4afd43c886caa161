#include "gui/controls/ListBox.h"

#include "gui/controls/ScrollBar.h"
#include "gui/core/GuiLibrary.h"

IMPLEMENT_DYNAMIC(CZQ_ListBox, CListBox)

namespace {
// The height of the skinned bars' strips; the bar draws itself at the
// thickness of its own pictures.
constexpr int kListBoxBarThickness = 15;
} // namespace

CZQ_ListBox::CZQ_ListBox()
    : m_selectedText(GetSysColor(COLOR_HIGHLIGHTTEXT)), m_selectedBackground(GetSysColor(COLOR_HIGHLIGHT))
{
}

CZQ_ListBox::~CZQ_ListBox()
{
    if (m_font)
        DeleteObject(m_font);
    if (m_brush)
        DeleteObject(m_brush);
    m_vertical.reset();
    m_horizontal.reset();
    if (GetSafeHwnd())
        DestroyWindow();
}

int CZQ_ListBox::Setup(CWnd* parent, int id, const tagsZQLDescription* d)
{
    if (!parent || !d)
        return 1;
    const DWORD o = d->options;
    if ((o & ZQL_OPT_SUBCLASS) &&
        (!::GetDlgItem(parent->GetSafeHwnd(), id) || !SubclassDlgItem(static_cast<UINT>(id), parent)))
        return 0;
    if ((o & ZQL_OPT_CREATE) && !Create(d->style, d->windowRect, parent, static_cast<UINT>(id)))
        return 0;
    if (o & ZQL_OPT_INIT)
        m_flags = d->flags;
    if (o & ZQL_OPT_MOVEWINDOW) {
        const RECT& r = d->windowRect;
        SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (o & ZQL_OPT_SETCOLOR)
        SetColors(d->textColor, d->backgroundColor, d->selectedTextColor, d->backgroundSelectedColor);
    if (o & ZQL_OPT_SETFONT) {
        if (m_font)
            DeleteObject(m_font);
        m_font = CreateFontIndirectA(&d->font);
    }
    if (o & ZQL_OPT_SETITEMHEIGHT)
        SendMessage(LB_SETITEMHEIGHT, 0, MAKELPARAM(LOWORD(static_cast<DWORD>(d->itemHeight)), 0));
    if (o & ZQL_OPT_HIDE_SCROLLBARS) {
        InitializeFlatSB(GetSafeHwnd());
        if (m_flags & ZQL_FLG_ZQ_VSCROLLBAR)
            FlatSB_EnableScrollBar(GetSafeHwnd(), SB_VERT, ESB_DISABLE_BOTH);
        if (m_flags & ZQL_FLG_ZQ_HSCROLLBAR)
            FlatSB_EnableScrollBar(GetSafeHwnd(), SB_HORZ, ESB_DISABLE_BOTH);
    }
    if (o & ZQL_OPT_ZQSCROLLBARS) {
        for (const auto& [vertical, flag, bar] : {std::tuple{true, ZQL_FLG_ZQ_VSCROLLBAR, d->verticalScrollBar},
                                                  std::tuple{false, ZQL_FLG_ZQ_HSCROLLBAR, d->horizontalScrollBar}}) {
            if (!(d->flags & flag))
                continue;
            if (!CreateScrollBar(vertical, bar))
                return 0;
            if (CZQ_ScrollBar* made = GetScrollBar(vertical))
                made->SetOwnerWindow(this);
        }
    }
    return 1;
}

void CZQ_ListBox::SetColors(COLORREF text, COLORREF background, COLORREF selectedText, COLORREF selectedBackground)
{
    m_text = text;
    m_background = background;
    m_selectedText = selectedText;
    m_selectedBackground = selectedBackground;
    // Made again from the new colour at the next colour request.
    if (m_brush) {
        DeleteObject(m_brush);
        m_brush = nullptr;
    }
}

HBRUSH CZQ_ListBox::BackgroundBrush()
{
    if (!m_brush)
        m_brush = CreateSolidBrush(m_background);
    return m_brush;
}

bool CZQ_ListBox::CreateScrollBar(bool vertical, const tagsZQScrollBarTemplate* desc)
{
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (!parent || !desc || !(m_flags & (vertical ? ZQL_FLG_ZQ_VSCROLLBAR : ZQL_FLG_ZQ_HSCROLLBAR)))
        return true;
    tagsZQSBDescription copy = *desc;
    copy.options = (copy.options & ~ZQSB_OPT_SUBCLASS) | ZQSB_OPT_CREATE;
    copy.windowRect = GetScrollBarRect(!vertical);
    if (vertical)
        copy.style |= WS_CHILD | WS_VISIBLE | SBS_VERT;
    else
        copy.style = WS_CHILD | WS_VISIBLE | 0x2;
    auto& slot = vertical ? m_vertical : m_horizontal;
    slot = std::make_unique<CZQ_ScrollBar>();
    return slot->Setup(parent, GetFreeControlId(parent->GetSafeHwnd()), &copy) == 1;
}

RECT CZQ_ListBox::GetScrollBarRect(bool horizontal) const
{
    RECT w{};
    GetWindowRect(&w);
    if (CWnd* parent = GetParent())
        ::MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&w), 2);
    return horizontal ? RECT{w.left, w.bottom, w.right, w.bottom + kListBoxBarThickness}
                      : RECT{w.right, w.top, w.right + kListBoxBarThickness, w.bottom};
}

void CZQ_ListBox::UpdateScrollBars()
{
    if (!GetSafeHwnd())
        return;
    RECT c{};
    GetClientRect(&c);
    if ((m_flags & ZQL_FLG_ZQ_VSCROLLBAR) && m_vertical) {
        const int top = GetTopIndex(), count = GetCount();
        const int itemHeight = count > 0 ? GetItemHeight(top) : 0;
        const int page = itemHeight > 0 ? (c.bottom - c.top) / itemHeight : 1;
        SCROLLINFO si{sizeof si, SIF_ALL, 0, count - 1, static_cast<UINT>(page), top, 0};
        m_vertical->SetScrollInfo(&si, TRUE);
    }
    if (m_flags & ZQL_FLG_ZQ_HSCROLLBAR) {
        SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(GetMaxTextWidth()));
        if (m_horizontal) {
            const int extent = static_cast<int>(SendMessage(LB_GETHORIZONTALEXTENT));
            const int position = m_horizontal->GetSafeHwnd() ? m_horizontal->GetScrollPos() : 0;
            SCROLLINFO si{sizeof si, SIF_ALL, 0, extent, static_cast<UINT>(c.right - c.left), position, 0};
            m_horizontal->SetScrollInfo(&si, TRUE);
        }
    }
}

int CZQ_ListBox::GetMaxTextWidth() const
{
    HWND hwnd = GetSafeHwnd();
    HDC dc = hwnd ? ::GetDC(hwnd) : nullptr;
    if (!dc)
        return 0;
    HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
    int widest = 0;
    CString text;
    for (int i = 0, count = GetCount(); i < count; ++i) {
        GetText(i, text);
        SIZE size{};
        if (GetTextExtentPoint32A(dc, text, text.GetLength(), &size))
            widest = std::max(widest, static_cast<int>(size.cx));
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    ::ReleaseDC(hwnd, dc);
    return widest;
}

void CZQ_ListBox::PreSubclassWindow()
{
    CListBox::PreSubclassWindow();
    ModifyStyle(0, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
}

void CZQ_ListBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item || static_cast<int>(item->itemID) < 0)
        return;
    CDC* dc = CDC::FromHandle(item->hDC);
    HGDIOBJ oldFont = m_font ? dc->SelectObject(static_cast<HGDIOBJ>(m_font)) : nullptr;
    CString text;
    GetText(static_cast<int>(item->itemID), text);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const COLORREF oldText = dc->SetTextColor(selected ? m_selectedText : m_text);
    const COLORREF back = selected ? m_selectedBackground : m_background;
    const COLORREF oldBack = dc->SetBkColor(back);
    dc->FillSolidRect(&item->rcItem, back);
    RECT r = item->rcItem;
    DrawTextA(item->hDC, text, text.GetLength(), &r, DT_SINGLELINE | DT_VCENTER);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
    if (oldFont)
        dc->SelectObject(oldFont);
}

BOOL CZQ_ListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND && HIWORD(static_cast<DWORD>(wParam)) == LBN_SELCHANGE) {
        UpdateScrollBars();
        // Handled here means the parent does not see it.
        return (m_flags & ZQL_FLG_REFLECT_TO_PARENT) != 0;
    }
    if (message == WM_CTLCOLORLISTBOX) {
        HBRUSH brush = BackgroundBrush();
        if (HDC dc = reinterpret_cast<HDC>(wParam)) {
            ::SetTextColor(dc, m_text);
            ::SetBkColor(dc, m_background);
        }
        if (result)
            *result = reinterpret_cast<LRESULT>(brush);
        return TRUE;
    }
    return CListBox::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CZQ_ListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        if (HDC dc = reinterpret_cast<HDC>(wParam)) {
            RECT c{};
            GetClientRect(&c);
            CDC::FromHandle(dc)->FillSolidRect(&c, m_background);
        }
        UpdateScrollBars();
        return 1;
    }
    case WM_NCCALCSIZE:
        if (m_flags & (ZQL_FLG_ZQ_VSCROLLBAR | ZQL_FLG_ZQ_HSCROLLBAR))
            return 0;
        break;
    case WM_SIZE:
        for (const auto& [bar, horizontal] : {std::pair{m_vertical.get(), false}, std::pair{m_horizontal.get(), true}})
            if (bar && bar->GetSafeHwnd()) {
                const RECT r = GetScrollBarRect(horizontal);
                bar->MoveWindow(&r, TRUE);
            }
        UpdateScrollBars();
        break;
    default: break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}
