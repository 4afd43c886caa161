// The developer's system information: the program's accounted memory, the
// memory still available, the time and the drives' free space.
#pragma once

#include "platform/mfc/Dialog.h"

class CSysInfo : public CDialog {
public:
    explicit CSysInfo(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
};

// The main-menu command.
void ShowSysInfo();
