/*
 * Checks the version of the companion tool and, if it is not good enough, runs a prompt whose
 * result tells the caller how to go on. The choice not to see the prompt again is kept in the
 * program's INI file and is applied while the dialog loads its data.
 */
#include "shell/CompanionToolPrompt.h"

#include "ResourceIds.h"
#include "core/ServiceCall.h"
#include "core/UiSink.h"
#include "platform/mfc/WinApp.h"
#include "shell/HiddenDialogs.h"
#include "shell/ProgramIni.h"
#include "editing/MaintenanceServices.h"

#include <cstdio>

namespace {

constexpr UINT kToolNotInstalled = 7362;
// 6.0.14.0, the first version the program works with.
constexpr DWORD kMinimumVersionHigh = 0x60000, kMinimumVersionLow = 0xDFFFF;

bool IsRecentEnough(const CompanionToolInfo& info)
{
    return info.versionHigh > kMinimumVersionHigh ||
           (info.versionHigh == kMinimumVersionHigh && info.versionLow > kMinimumVersionLow);
}

} // namespace

BEGIN_MESSAGE_MAP(CLumedicUpdateDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_COMPANION_MORE_INFO, OnMoreInformation)
END_MESSAGE_MAP()

CLumedicUpdateDlg::CLumedicUpdateDlg(CWnd* parent) : CZQPako_BeautyDialog(kCompanionToolPromptTemplate, parent) {}

std::string CLumedicUpdateDlg::HiddenKey()
{
    char key[32];
    // The key comes from the template number, so changing that number loses the stored choices.
    std::snprintf(key, sizeof key, "0x%04lx%s%s", static_cast<unsigned long>(kCompanionToolPromptTemplate), "", "");
    return key;
}

BOOL CLumedicUpdateDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    (void)LoadDialogLayout("CLumedicUpdateDlg.ini", false);
    (void)SetCaptionTexFont("IDC_STATIC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    return TRUE;
}

// Loading: a prompt the user chose not to see closes at once, as if
// confirmed. Saving happens only when it closes with OK.
void CLumedicUpdateDlg::DoDataExchange(CDataExchange* dx)
{
    CZQPako_BeautyDialog::DoDataExchange(dx);
    CProgramIni* ini = GetAppIni();
    int hidden = ini ? ini->GetIniInt(kHiddenDialogsSection, HiddenKey().c_str(), 0) : 0;
    if (!dx->m_bSaveAndValidate && hidden != 0) {
        EndDialog(IDOK);
        return;
    }
    // Loading sets the check box from the variable; saving fills the variable from the box, which
    // is why the write comes after.
    DDX_Check(dx, IDC_COMPANION_DONT_SHOW, hidden);
    if (dx->m_bSaveAndValidate && ini)
        ini->WriteIniInt(kHiddenDialogsSection, HiddenKey().c_str(), hidden, nullptr);
}

void CLumedicUpdateDlg::OnMoreInformation()
{
    EndDialog(IDYES);
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, ID_COMPANION_TOOL_INFO, 0);
}

int ShowLumedicUpdatePrompt(CLumedicUpdateDlg& prompt)
{
    const CompanionToolInfo info = GetMaintenanceServices().GetPhotoDesignerVersion();
    if (info.status == 1 || IsRecentEnough(info))
        return 1;
    const int result = int(prompt.DoModal());
    // A hidden prompt also ends with IDOK, so this message still appears for it. The 2 has the
    // same value as IDCANCEL, so callers treat both alike.
    if (result == IDOK && info.status == 0) {
        ShowMessageId(kToolNotInstalled, MB_OK);
        return 2;
    }
    return result;
}

int ShowLumedicUpdatePrompt()
{
    CLumedicUpdateDlg prompt;
    return ShowLumedicUpdatePrompt(prompt);
}
