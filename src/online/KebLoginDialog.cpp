#include "online/KebLoginDialog.h"

#include "ResourceIds.h"
#include "platform/mfc/WinApp.h"
#include "shell/ProgramIni.h"

#include <cstring>

namespace {

std::string TrimmedLoginText(const CString& text)
{
    std::string value = text.GetString();
    const size_t first = value.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

void CopyLoginField(char* field, const std::string& text)
{
    const size_t length = std::min<size_t>(text.size(), 511);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

} // namespace

CZqKEBSyncLoginDlg::CZqKEBSyncLoginDlg(CWnd* parent, int mode) : CDialog(IDD_KEB_LOGIN, parent), m_mode(mode) {}

std::string NicknameOfEmail(const std::string& email) { return email.substr(0, email.find('@')); }

BOOL CZqKEBSyncLoginDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow(AfxGetMainWnd());
    if (CProgramIni* ini = GetAppIni())
        email = ini->GetIniText("kebz", "username", "");
    SetDlgItemText(IDC_KEBLOGIN_EMAIL, email.c_str());
    if (CWnd* nick = GetDlgItem(IDC_KEBLOGIN_NICKNAME))
        nick->ShowWindow(SW_HIDE);
    CheckDlgButton(IDC_KEBLOGIN_SAVE, saveLogin ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* edit = GetDlgItem(email.empty() ? IDC_KEBLOGIN_EMAIL : IDC_KEBLOGIN_PASSWORD))
        GotoDlgCtrl(edit);
    return FALSE;
}

BOOL CZqKEBSyncLoginDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_KEBLOGIN_OK) {
        OnOK();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CZqKEBSyncLoginDlg::OnOK()
{
    CString text;
    GetDlgItemText(IDC_KEBLOGIN_EMAIL, text);
    email = TrimmedLoginText(text);
    GetDlgItemText(IDC_KEBLOGIN_PASSWORD, text);
    password = TrimmedLoginText(text);
    nickname = NicknameOfEmail(email);
    saveLogin = IsDlgButtonChecked(IDC_KEBLOGIN_SAVE) == BST_CHECKED ? 1 : 0;
    if (CProgramIni* ini = GetAppIni())
        ini->WriteIniText("kebz", "username", email.c_str(), nullptr);
    EndDialog(0);
}

void CZqKEBSyncLoginDlg::OnCancel() { EndDialog(1); }

HRESULT AskUserData(zqkeb::KebCredentials* login, int32_t* save, CWnd* owner)
{
    if (!login)
        return E_INVALIDARG;
    CZqKEBSyncLoginDlg dialog(owner, 0);
    if (dialog.DoModal() != 0)
        return E_FAIL;
    CopyLoginField(login->email, dialog.email);
    CopyLoginField(login->password, dialog.password);
    CopyLoginField(login->nickname, dialog.nickname);
    if (save)
        *save = dialog.saveLogin;
    // The dialog's copy of the password goes with the dialog.
    std::fill(dialog.password.begin(), dialog.password.end(), '\0');
    return S_OK;
}
