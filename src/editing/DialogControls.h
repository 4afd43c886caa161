// Enabling a dialog's control by its identifier.
#pragma once

#include "platform/mfc/Wnd.h"

// Nothing happens when the dialog has no such control.
inline void EnableControl(CWnd* dialog, int id, bool enable)
{
    if (CWnd* control = dialog->GetDlgItem(id))
        control->EnableWindow(enable);
}
