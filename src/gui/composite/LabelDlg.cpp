#include "gui/composite/LabelDlg.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/StandardControls.h"
#include "platform/user/Edit.h"

void CZQ_LabelDlgListenerAccu::DispatchClosed(const CZQ_Sender& sender)
{
    Dispatch<CZQ_LabelDlgListener>(m_busy, EVENT_CLOSED, EVENT_CLOSED, EListenerRule::None,
                                   [&](CZQ_LabelDlgListener* l) {
                                       l->zqldLabelDlgClosed(sender);
                                       return false;
                                   });
}

CZQ_LabelDlg::CZQ_LabelDlg() = default;

CZQ_LabelDlg::~CZQ_LabelDlg() = default;

bool CZQ_LabelDlg::Create(void* target, const char* text, const RECT& rect, CWnd* parent, DWORD style, DWORD exStyle)
{
    m_target = target;
    m_text = text ? text : "";
    static const char* const cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                                       static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)), nullptr);
    return CreateEx(exStyle, cls, "", style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    parent ? parent->GetSafeHwnd() : nullptr,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(-1))) != FALSE;
}

void CZQ_LabelDlg::OnCreated()
{
    RECT client;
    GetClientRect(&client);
    m_edit = std::make_unique<CEdit>();
    m_edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL | ES_WANTRETURN, client, this,
                   ZQLD_EDIT_ID);
    m_edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    m_edit->SetWindowText(m_text);
    m_edit->SendMessage(EM_SETSEL, 0, -1);
    m_edit->SendMessage(EM_SCROLLCARET, 0, 0);
    m_edit->SetFocus();
}

CString CZQ_LabelDlg::GetText()
{
    if (m_edit && m_edit->GetSafeHwnd())
        m_edit->GetWindowText(m_text);
    return m_text;
}

void CZQ_LabelDlg::Close(bool cancel)
{
    if (m_state & ZQLD_STATE_DESTROYED)
        return;
    if (cancel)
        m_state |= ZQLD_STATE_CANCELLED;
    GetText();
    DestroyWindow();
}

BOOL CZQ_LabelDlg::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        Close(msg->wParam == VK_ESCAPE);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CZQ_LabelDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        if (m_edit && m_edit->GetSafeHwnd())
            m_edit->SetWindowPos(nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case WM_DESTROY: m_state |= ZQLD_STATE_DESTROYED; break;
    case WM_COMMAND:
        if (LOWORD(wParam) == ZQLD_EDIT_ID && HIWORD(wParam) == EN_KILLFOCUS) {
            Close(false);
            return 0;
        }
        break;
    default: break;
    }
    const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
    if (message == WM_CREATE && result != -1)
        OnCreated();
    return result;
}

void CZQ_LabelDlg::PostNcDestroy()
{
    DispatchClosed(CZQ_Sender(this, 0));
    delete this;
}
