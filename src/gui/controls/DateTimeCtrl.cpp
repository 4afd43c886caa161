#include "gui/controls/DateTimeCtrl.h"

#include "platform/user/UpDown.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CZQ_DateTimeCtrl, CDateTimeCtrl)

// ---- listener list ----

bool CZQ_DateTimeCtrlListenerAccu::FireCreateDropDownButton(const CZQ_Sender& sender, CZQ_UniButton* button,
                                                            const tagsZQBDescription* record)
{
    return Dispatch<CZQ_DateTimeCtrlListener>(
        m_busy, ~0u, EVENT_CREATEDROPDOWN, EListenerRule::First,
        [&](CZQ_DateTimeCtrlListener* l) { return l->OnCreateDropDownButton(sender, button, record); });
}

bool CZQ_DateTimeCtrlListenerAccu::FireSkinSpin(const CZQ_Sender& sender, CZQ_SpinButtonCtrl* spin,
                                                const tagsZQSPDescription* record)
{
    return Dispatch<CZQ_DateTimeCtrlListener>(
        m_busy, ~0u, EVENT_SKINSPIN, EListenerRule::First,
        [&](CZQ_DateTimeCtrlListener* l) { return l->OnSkinSpin(sender, spin, record); });
}

// ---- set-up ----

CZQ_DateTimeCtrl::CZQ_DateTimeCtrl() : m_options(tagsZQBDLGCaptionFont::DefaultGenericOptions())
{
    m_button.CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
}

CZQ_DateTimeCtrl::~CZQ_DateTimeCtrl()
{
    m_button.CZQ_UniButtonListenerAccu::RemoveListener(static_cast<CZQ_UniButtonListener*>(this));
    if (m_spin.GetSafeHwnd())
        m_spin.DestroyWindow();
    if (m_button.GetSafeHwnd())
        m_button.DestroyWindow();
}

bool CZQ_DateTimeCtrl::Setup(const tagsZQDTCDescription* d)
{
    if (!d)
        return false;
    auto* parent = static_cast<CWnd*>(d->parentWindow);
    const UINT id = static_cast<UINT>(d->controlId);
    const DWORD o = d->options;
    if ((o & ZQDTC_OPTION_CREATE) && !GetSafeHwnd() &&
        (!parent || !CreateEx(d->styleEx, DATETIMEPICK_CLASS, "", d->style, d->windowRect, parent, id)))
        return false;
    if ((o & ZQDTC_OPTION_SUBCLASS) && !GetSafeHwnd() && (!parent || !SubclassDlgItem(id, parent)))
        return false;
    if (o & ZQDTC_OPTION_MOVEWINDOW) {
        const RECT& r = d->windowRect;
        SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (o & ZQDTC_OPTION_NONCLIENTEDGE)
        SetNonClientEdge(&d->nonClientEdge);
    if (o & ZQDTC_OPTION_INIT)
        Init(d->flags, dynamic_cast<const tagsZQBDescription*>(d->dropDownTemplate),
             dynamic_cast<const tagsZQSPDescription*>(d->spinTemplate));
    if (o & ZQDTC_OPTION_SETFONT)
        SetFont(&d->font, FALSE);
    if (o & ZQDTC_OPTION_BACKGROUND)
        SetBackground(d->backgroundDib, &d->background);
    return true;
}

bool CZQ_DateTimeCtrl::Init(unsigned flags, const tagsZQBDescription* dropDown, const tagsZQSPDescription* spin)
{
    m_flags = flags;
    if (flags & ZQDTC_FLAG_CUSTOMDROPDOWN)
        CreateDropDownButton(dropDown);
    if (flags & ZQDTC_FLAG_CUSTOMSPIN)
        SkinSpin(spin);
    return true;
}

RECT CZQ_DateTimeCtrl::GetDropDownRect() const
{
    RECT r{};
    if (GetSafeHwnd())
        GetClientRect(&r);
    r.left = r.right - ::GetSystemMetrics(SM_CXVSCROLL);
    return r;
}

void CZQ_DateTimeCtrl::CreateDropDownButton(const tagsZQBDescription* record)
{
    if (!GetSafeHwnd())
        return;
    if (!m_button.GetSafeHwnd()) {
        DWORD style = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
        if (!IsWindowEnabled())
            style |= WS_DISABLED;
        m_button.Create("", style, GetDropDownRect(), this, kDropDownId);
    }
    const CZQ_Sender sender(this, static_cast<DWORD>(GetDlgCtrlID()));
    if (!FireCreateDropDownButton(sender, &m_button, record) && record)
        m_button.Setup(this, kDropDownId, record);
    ModifyStyle(0, WS_CLIPCHILDREN);
}

bool CZQ_DateTimeCtrl::SkinSpin(const tagsZQSPDescription* record)
{
    if (!GetSafeHwnd())
        return false;
    if (!m_spin.GetSafeHwnd()) {
        // The picker's spin is its up-down child.
        HWND child = ::GetWindow(GetSafeHwnd(), GW_CHILD);
        char className[64] = {};
        while (child && (!::GetClassName(child, className, sizeof className) || strcasecmp(className, UPDOWN_CLASS)))
            child = ::GetWindow(child, GW_HWNDNEXT);
        if (!child || !m_spin.SubclassWindow(child))
            return false;
    }
    const CZQ_Sender sender(this, static_cast<DWORD>(GetDlgCtrlID()));
    if (!FireSkinSpin(sender, &m_spin, record) && record) {
        // The window is there already: the record's own window steps are
        // left out.
        tagsZQSPDescription local = *record;
        local.options &= ~(ZQSP_OPT_SUBCLASS | ZQSP_OPT_CREATE);
        m_spin.Setup(m_spin.GetParent(), static_cast<UINT>(m_spin.GetDlgCtrlID()), &local);
    }
    return true;
}

void CZQ_DateTimeCtrl::SetFont(const LOGFONT* font, BOOL redraw)
{
    m_font.DeleteObject();
    if (font)
        m_font.CreateFontIndirect(font);
    if (GetSafeHwnd())
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), redraw);
}

bool CZQ_DateTimeCtrl::SetBackground(CZQ_DIB* source, const tagsZQGUIGenericOptions* options)
{
    if (!source)
        return false;
    if (options)
        m_options = *options;
    const RECT& s = m_options.source;
    const bool whole = s.left == 0 && s.top == 0 && s.right == 0 && s.bottom == 0;
    m_background.Free();
    m_background.CopyFrom(*source, whole ? nullptr : &s);
    if (GetSafeHwnd())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    return true;
}

RECT CZQ_DateTimeCtrl::SetNonClientEdge(const RECT* widths)
{
    const RECT previous = m_edge;
    if (!widths)
        return previous;
    m_edge = *widths;
    if (!GetSafeHwnd())
        return previous;
    constexpr UINT kFrameOnly = SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
    if (GetExStyle() & WS_EX_CLIENTEDGE)
        ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    else if (std::memcmp(&previous, &m_edge, sizeof(RECT)) != 0)
        SetWindowPos(nullptr, 0, 0, 0, 0, kFrameOnly);
    return previous;
}

// ---- the drop-down button ----

void CZQ_DateTimeCtrl::ForwardButton(UINT message, UINT keys, const POINT* point)
{
    if (!GetSafeHwnd() || !point)
        return;
    const RECT drop = GetDropDownRect();
    SendMessage(message, keys, MAKELPARAM(point->x + drop.left, point->y + drop.top));
}

// The control listens to its own drop-down button only.
void CZQ_DateTimeCtrl::OnButtonDown(const CZQ_Sender&, UINT keys, POINT* point)
{
    ForwardButton(WM_LBUTTONDOWN, keys, point);
}

void CZQ_DateTimeCtrl::OnButtonUp(const CZQ_Sender&, UINT keys, POINT* point)
{
    ForwardButton(WM_LBUTTONUP, keys, point);
}

// ---- drawing ----

bool CZQ_DateTimeCtrl::DrawBackground(HDC dc, const RECT& target, const RECT& margins) const
{
    if (m_background.IsEmpty())
        return false;
    const RECT source{margins.left, margins.top, m_background.GetWidth() - margins.right,
                      m_background.GetHeight() - margins.bottom};
    const tagsZQGUIGenericOptions& o = m_options;
    const RECT edgeModes{o.left, o.top, o.right, o.bottom};
    m_background.DrawBordered(dc, &target, &source, &o.borders, o.center, &edgeModes,
                              ::IsRectEmpty(&o.inner) ? nullptr : &o.inner, static_cast<COLORREF>(-1));
    return true;
}

void CZQ_DateTimeCtrl::PaintNonClientEdge()
{
    HDC dc = ::GetWindowDC(GetSafeHwnd());
    if (!dc)
        return;
    RECT window;
    GetWindowRect(&window);
    ::OffsetRect(&window, -window.left, -window.top);
    HRGN clip = ::CreateRectRgnIndirect(&window);
    HRGN inside = ::CreateRectRgn(m_edge.left, m_edge.top, window.right - m_edge.right, window.bottom - m_edge.bottom);
    ::CombineRgn(clip, clip, inside, RGN_DIFF);
    ::SelectClipRgn(dc, clip);
    DrawBackground(dc, window, RECT{});
    ::SelectClipRgn(dc, nullptr);
    ::DeleteObject(inside);
    ::DeleteObject(clip);
    ::ReleaseDC(GetSafeHwnd(), dc);
}

// ---- messages ----

LRESULT CZQ_DateTimeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ENABLE: {
        const LRESULT result = CDateTimeCtrl::WindowProc(message, wParam, lParam);
        if ((m_flags & ZQDTC_FLAG_CUSTOMDROPDOWN) && m_button.GetSafeHwnd())
            m_button.EnableWindow(static_cast<BOOL>(wParam));
        return result;
    }
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(&client);
        if (DrawBackground(reinterpret_cast<HDC>(wParam), client, m_edge))
            return 1;
        break;
    }
    case WM_NCCALCSIZE:
        if (HasEdge() && lParam) {
            RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
            r->left += m_edge.left;
            r->top += m_edge.top;
            r->right -= m_edge.right;
            r->bottom -= m_edge.bottom;
        }
        break;
    case WM_NCPAINT: {
        // The frame painting of the window layer fills the whole non-client
        // area, so the edge goes over it afterwards.
        const LRESULT result = CDateTimeCtrl::WindowProc(message, wParam, lParam);
        if (!m_background.IsEmpty() && HasEdge())
            PaintNonClientEdge();
        return result;
    }
    default: break;
    }
    return CDateTimeCtrl::WindowProc(message, wParam, lParam);
}
