#include "editing/CommandStateUI.h"

#include "gui/controls/UniButton.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/WinApp.h"

CTev4CmdUI::CTev4CmdUI(CWnd* control)
{
    m_pOther = control;
    m_nID = control ? static_cast<UINT>(control->GetDlgCtrlID()) : 0;
}

void CTev4CmdUI::Enable(BOOL on)
{
    if (m_pOther && !m_pMenu && (m_pOther->IsWindowEnabled() != FALSE) == (on != FALSE)) {
        m_bEnableChanged = TRUE;
        return;
    }
    CCmdUI::Enable(on);
}

void CTev4CmdUI::SetCheck(int check)
{
    if (auto* button = dynamic_cast<CZQ_UniButton*>(m_pOther)) {
        button->SetCheck(check, true);
        return;
    }
    CCmdUI::SetCheck(check);
}

bool UpdateWindowCommandStates(CWnd* control, bool walkAllParents, bool useMainWindow, bool disableWithoutHandler)
{
    if (!control)
        return false;
    CTev4CmdUI state(control);
    for (CWnd* parent = control->GetParent(); parent; parent = parent->GetParent()) {
        if (parent->OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr))
            return true;
        if (!walkAllParents)
            break;
    }
    if (!useMainWindow)
        return false;
    return state.DoUpdate(AfxGetMainWnd(), disableWithoutHandler) != FALSE;
}

BEGIN_MESSAGE_MAP(CStretchBmpStatic, CStatic)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CStretchBmpStatic::OnEraseBkgnd(CDC* dc)
{
    HBITMAP bitmap = GetBitmap();
    if (!bitmap || !dc)
        return TRUE;
    BITMAP size{};
    ::GetObject(bitmap, sizeof size, &size);
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return TRUE;
    HGDIOBJ previous = memory.SelectObject(bitmap);
    CRect client;
    GetClientRect(&client);
    const int stretchMode = dc->SetStretchBltMode(HALFTONE);
    const int mapMode = dc->SetMapMode(MM_TEXT);
    dc->StretchBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    dc->SetMapMode(mapMode);
    dc->SetStretchBltMode(stretchMode);
    memory.SelectObject(previous);
    return TRUE;
}

void CStretchBmpStatic::OnPaint()
{
    CPaintDC dc(this);
    OnEraseBkgnd(&dc);
}
