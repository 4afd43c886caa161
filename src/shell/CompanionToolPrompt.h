// The prompt that offers the maker's companion photo-designer tool when it
// is missing or older than the program needs, before a command hands a
// picture to it. The user may choose not to see it again.
#pragma once

#include "editing/MaintenanceServices.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <string>

constexpr UINT kCompanionToolPromptTemplate = 5575;
constexpr UINT ID_COMPANION_TOOL_INFO = 5817; // the main frame's command: the tool's information page

class CLumedicUpdateDlg : public CZQPako_BeautyDialog {
public:
    explicit CLumedicUpdateDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The "Hidden Dialogs" key of the prompt ("0x15c7").
    static std::string HiddenKey();

protected:
    void OnMoreInformation();

    DECLARE_MESSAGE_MAP()
};

// 1 when no prompt was needed (the tool is there and new enough), else the
// prompt's answer: IDOK, IDCANCEL or IDYES (more information); IDOK turns
// into 2 after telling the user that the tool is not installed.
int ShowLumedicUpdatePrompt();
// The same with a prompt of the caller's.
int ShowLumedicUpdatePrompt(CLumedicUpdateDlg& prompt);
