#include "gui/composite/DropDownDialog.h"

#include "gui/composite/DropDownContainer.h"
#include "gui/dialogs/BeautyDialog.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/Timer.h"

#include <algorithm>

CZQ_DropDownDialog::CZQ_DropDownDialog(CZQ_DropDownContainer* container, CWnd* owner)
    : CZQ_ConstantAlphaWindow(owner), m_owner(owner), m_container(container)
{
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
    m_lastMark = GetUserClockTime();
}

CZQ_DropDownDialog::~CZQ_DropDownDialog()
{
    if (m_content && m_content->GetSafeHwnd())
        m_content->DestroyWindow();
    m_content.reset();
    if (GetSafeHwnd())
        DestroyWindow();
}

void CZQ_DropDownDialog::SetContentDialog(CZQ_BeautyDialog* dialog)
{
    if (dialog && dialog != m_content.get())
        m_content.reset(dialog);
}

void CZQ_DropDownDialog::FitToContent()
{
    if (!m_content || !m_content->GetSafeHwnd() || !GetSafeHwnd())
        return;
    RECT r;
    m_content->GetWindowRect(&r);
    SetWindowPos(nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    m_content->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CZQ_DropDownDialog::LoadContent(const char* folder, const char* file, UINT templateId)
{
    if (!m_content)
        m_content = std::make_unique<CZQ_BeautyDialog>();
    if (!m_content->GetSafeHwnd()) {
        BOOL created = FALSE;
        if (templateId) {
            created = m_content->Create(templateId, this);
        } else {
            DialogTemplate t;
            t.style = WS_CHILD | WS_VISIBLE;
            created = m_content->CreateIndirect(t, this);
        }
        if (!created)
            return false;
    }
    if (!m_content->LoadLayout(folder, file, m_content.get()))
        return false;
    FitToContent();
    return true;
}

LRESULT CZQ_DropDownDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SHOWWINDOW: OnShow(wParam != 0); break;
    case WM_PAINT: PaintBackground(); return 0;
    default: break;
    }
    const LRESULT result = CZQ_ConstantAlphaWindow::WindowProc(message, wParam, lParam);
    if (message == WM_TIMER && wParam == kFadeTimer)
        OnFadeTick();
    else if (message == WM_ACTIVATE)
        OnActivate(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
    return result;
}

void CZQ_DropDownDialog::OnShow(bool shown)
{
    if (!shown) {
        KillTimer(kFadeTimer);
        return;
    }
    if (m_flags & ZQDDC_FADE_IN)
        ApplyLayeredAttributes(0, kColorKey);
    else if (m_flags & ZQDDC_OPAQUE)
        ApplyLayeredAttributes(255, kColorKey);
    SetTimer(kFadeTimer, kFadeTickMs, nullptr);
    m_lastMark = GetUserClockTime();
}

void CZQ_DropDownDialog::OnFadeTick()
{
    if (!(m_flags & ZQDDC_FADE_IN))
        return;
    const int alpha = GetAlpha();
    if (alpha > 250)
        return;
    // Driven by the time measured, so late timer messages do not slow it.
    const DWORD now = GetUserClockTime();
    const double seconds = static_cast<double>(now - m_lastMark) / 1000.0;
    m_lastMark = now;
    const double next = std::min(255.0, seconds * (255.0 / m_fadeMs) * 1000.0 + alpha);
    ApplyLayeredAttributes(static_cast<BYTE>(next), kColorKey);
}

void CZQ_DropDownDialog::OnActivate(UINT state, HWND other)
{
    if (!m_container)
        return;
    if (state == WA_INACTIVE) {
        if (m_container->IsChildPopup(other))
            return;
        ShowWindow(SW_HIDE);
        if (CZQ_DropDownContainerOpener* opener = m_container->GetOpener())
            opener->SendToOpener(BM_SETCHECK, 0);
        if (CZQ_DropDownContainer* parent = m_container->GetParentContainer())
            parent->HidePopupsUpTo(other);
        return;
    }
    m_container->ShowChildPopups(SW_HIDE);
    if (state == WA_ACTIVE && m_owner && m_owner->GetSafeHwnd())
        m_owner->SendMessage(WM_NCACTIVATE, TRUE, -1);
}

void CZQ_DropDownDialog::PaintBackground()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(GetSafeHwnd(), &ps);
    RECT r;
    GetWindowRect(&r);
    ::ScreenToClient(GetSafeHwnd(), reinterpret_cast<POINT*>(&r.left));
    ::ScreenToClient(GetSafeHwnd(), reinterpret_cast<POINT*>(&r.right));
    HBRUSH brush = ::CreateSolidBrush(static_cast<COLORREF>(GetColorKey()));
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
    ::EndPaint(GetSafeHwnd(), &ps);
}
