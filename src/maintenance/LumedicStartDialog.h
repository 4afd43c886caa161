// The start dialog of the photo editor: the user picks the task the editor
// opens with.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

class CLumedicStartDlg : public CZQPako_BeautyDialog {
public:
    explicit CLumedicStartDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    int Task() const { return m_task; }

protected:
    void OnTaskButton(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    int m_task = 0;
};

// -1 when cancelled, else the chosen task.
int ShowLumedicStartDialog();
