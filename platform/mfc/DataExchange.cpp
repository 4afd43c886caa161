#include "platform/mfc/DataExchange.h"

#include "platform/user/Controls.h"

void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND button = ::GetDlgItem(dx->m_pDlgWnd->GetSafeHwnd(), id);
    if (dx->m_bSaveAndValidate)
        value = -1;
    for (int index = 0; button; ++index) {
        const auto style = static_cast<DWORD>(::GetWindowLong(button, GWL_STYLE));
        const DWORD type = style & BS_TYPEMASK;
        if ((index > 0 && (style & WS_GROUP)) || (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON))
            break;
        if (!dx->m_bSaveAndValidate)
            ::SendMessage(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        else if (::SendMessage(button, BM_GETCHECK, 0, 0) == BST_CHECKED)
            value = index;
        button = ::GetWindow(button, GW_HWNDNEXT);
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max)
{
    if (dx->m_bSaveAndValidate && (value < min || value > max))
        dx->m_failed = true;
}
