#include "gui/controls/SimpleControl.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CZQ_SimpleControl, CStatic)

namespace {
// Keyboard-cue changes; answered without a repaint.
constexpr UINT kUpdateUiState = 0x0128;
} // namespace

CZQ_SimpleControl::CZQ_SimpleControl()
    : TextValue(&m_textOwner, &CZQ_SimpleControl::GetTextValue, &CZQ_SimpleControl::SetTextValue)
{
    m_textOwner = this;
}

CZQ_SimpleControl::~CZQ_SimpleControl() = default;

int CZQ_SimpleControl::ShowControl(int showCommand)
{
    if (!GetSafeHwnd())
        return 0;
    return ShowWindow(showCommand);
}

CString CZQ_SimpleControl::GetTextValue() const { return m_text; }

void CZQ_SimpleControl::SetTextValue(CString text)
{
    m_text = text;
    RaiseOwnPropertyChanged(ZQPROP_TEXT, true);
}

void CZQ_SimpleControl::RaiseOwnPropertyChanged(int propertyId, bool withId)
{
    CZQ_Sender sender(this, withId ? GetNotificationId() : 0);
    NotifyPropertyChanged(&sender, propertyId);
}

void CZQ_SimpleControl::SetPosition(CZQPoint<int> position)
{
    if (GetSafeHwnd())
        SetWindowPos(nullptr, position.x, position.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

CZQSize<int> CZQ_SimpleControl::GetSize() const
{
    return {m_client.right - m_client.left, m_client.bottom - m_client.top};
}

void CZQ_SimpleControl::SetSize(CZQSize<int> size)
{
    if (GetSafeHwnd())
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

EVisibility CZQ_SimpleControl::GetVisibility() const
{
    return GetSafeHwnd() && IsWindowVisible() ? ZQ_VISIBLE : ZQ_HIDDEN;
}

void CZQ_SimpleControl::SetVisibility(EVisibility visibility)
{
    ShowControl(visibility == ZQ_VISIBLE ? SW_SHOWNORMAL : SW_HIDE);
}

void CZQ_SimpleControl::SetText(CString text)
{
    if (GetSafeHwnd())
        SetWindowText(text);
}

bool CZQ_SimpleControl::SubclassItem(UINT id, CWnd* parent)
{
    if (!parent || !::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(id)))
        return false;
    if (!SubclassDlgItem(id, parent))
        return false;
    InitGeometry();
    return true;
}

bool CZQ_SimpleControl::ApplyWindowSteps(CWnd* parent, UINT id, DWORD options, DWORD style, const RECT& rect,
                                         DWORD styleEx, const char* windowClass)
{
    if ((options & 0x1) && !SubclassItem(id, parent))
        return false;
    if (options & 0x2) {
        if (!CreateEx(0, windowClass, nullptr, style | WS_CHILD, rect, parent, id))
            return false;
        InitGeometry();
    }
    if (options & 0x4)
        ModifyStyleEx(0, styleEx);
    if (options & 0x8) {
        SetPosition({rect.left, rect.top});
        SetSize({rect.right - rect.left, rect.bottom - rect.top});
    }
    return true;
}

void CZQ_SimpleControl::MapScreenRectToParent(CWnd* window, RECT* rect)
{
    if (!window || !rect || !window->GetSafeHwnd() || !(window->GetStyle() & WS_CHILD))
        return;
    HWND parent = ::GetParent(window->GetSafeHwnd());
    if (parent)
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(rect), 2);
}

void CZQ_SimpleControl::InitGeometry()
{
    if (!GetSafeHwnd())
        return;
    m_parent = GetParent();
    // The text as the procedure in place now reports it: a subclassed item
    // still answers from the system's copy until our WM_SETTEXT has run.
    int length = static_cast<int>(DefWindowProc(WM_GETTEXTLENGTH, 0, 0));
    std::string buffer(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    DefWindowProc(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    m_text = buffer.c_str();
    RECT r;
    GetWindowRect(&r);
    MapScreenRectToParent(this, &r);
    m_position = {r.left, r.top};
    m_client = {0, 0, r.right - r.left, r.bottom - r.top};
}

LRESULT CZQ_SimpleControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        LRESULT result = CStatic::WindowProc(message, wParam, lParam);
        InitGeometry();
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        m_text = cs->lpszName ? cs->lpszName : "";
        m_client = {0, 0, cs->cx, cs->cy};
        m_position = {cs->x, cs->y};
        return result;
    }
    case WM_SIZE: {
        LRESULT result = CStatic::WindowProc(message, wParam, lParam);
        RECT r;
        GetWindowRect(&r);
        m_client = {0, 0, r.right - r.left, r.bottom - r.top};
        RaiseOwnPropertyChanged(ZQPROP_RESIZED, false);
        return result;
    }
    case WM_MOVE: {
        LRESULT result = CStatic::WindowProc(message, wParam, lParam);
        RECT r;
        GetWindowRect(&r);
        MapScreenRectToParent(this, &r);
        m_position = {r.left, r.top};
        RaiseOwnPropertyChanged(ZQPROP_MOVED, false);
        return result;
    }
    case WM_ENABLE: {
        unsigned state = State.Get();
        State.Set(wParam ? state | 0x1 : state & ~0x1u);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_GETTEXTLENGTH: return m_text.GetLength();
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<char*>(lParam);
        if (wParam == 0 || !out)
            return 0;
        size_t n = std::min(static_cast<size_t>(m_text.GetLength()), static_cast<size_t>(wParam) - 1);
        std::memcpy(out, m_text.GetString(), n);
        out[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_SETTEXT:
        if (lParam)
            TextValue.Set(reinterpret_cast<const char*>(lParam));
        if (IsSetUp())
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (m_parent && m_parent->GetSafeHwnd())
            m_parent->SendMessage(message, wParam, lParam);
        return CStatic::WindowProc(message, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    // The system's static lets the mouse through to its parent; a skinned
    // control takes its own input.
    case WM_NCHITTEST: return HTCLIENT;
    case kUpdateUiState: return 1;
    default: return CStatic::WindowProc(message, wParam, lParam);
    }
}
