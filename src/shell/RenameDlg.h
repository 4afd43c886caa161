// Asking for a name (of a marker): a skinned dialog with one field.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <string>

class CRenameDlg : public CZQPako_BeautyDialog {
public:
    // titleId 0 keeps the template's caption.
    CRenameDlg(CWnd* parent, UINT titleId, const std::string& name);
    const std::string& GetName() const { return m_name; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_name;
    UINT m_titleId;
};

// The edited name after OK, the initial name (empty for none) after cancel.
std::string AskNewName(CWnd* parent, UINT titleId, const char* initialName);
