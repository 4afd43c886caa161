// The style wizard's "Elaborazione testo intro": the text of the intro
// title, taken on "Applica".
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

class CIntroEditDlg : public CZQPako_BeautyDialog {
public:
    explicit CIntroEditDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CString text;

protected:
    void OnClearText();
    DECLARE_MESSAGE_MAP()

private:
    bool m_skinned = false;
};
