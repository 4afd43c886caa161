#include "online/KebLoginDialog.h"

#include "ResourceIds.h"
#include "core/Messages.h"
#include "online/OrvexKeb.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Window.h"
#include "platform/mfc/WinApp.h"
#include "shell/ProgramIni.h"
#include "shell/RequesterQuestions.h"

#include <cstring>
#include <memory>
#include <strings.h>

namespace {

// The account manager's notice that asking the services takes a while.
constexpr UINT_PTR kSlowFillTimer = 1;
constexpr UINT kSlowFillMilliseconds = 5000;

std::string TrimmedLoginText(const std::string& value)
{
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

std::string TrimmedDialogText(CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return TrimmedLoginText(text.GetString());
}

constexpr int kKebHighestService = 18, kKebLowestService = 2;
// The service a single login asks for.
constexpr int kKebAlbumService = 2;
constexpr int kKebServiceWithoutPassword = 17;
constexpr const char* kKebInstallationId = "tev4";

struct KebAccountReleaser {
    void operator()(zqkeb::IZqKEBAccounts* accounts) const { accounts->Release(); }
};
using KebAccounts = std::unique_ptr<zqkeb::IZqKEBAccounts, KebAccountReleaser>;

KebAccounts OpenKebAccounts(const COrvexKeb& bridge)
{
    return KebAccounts(bridge.QueryComponent<zqkeb::IZqKEBAccounts>(zqkeb::IID_IZqKEBAccounts));
}

struct KebServiceKey {
    uint8_t bytes[128] = {};
};

KebServiceKey ServiceKeyOf(zqkeb::IZqKEBAccounts& accounts, int id)
{
    KebServiceKey key;
    accounts.GetServiceKey(id, key.bytes, sizeof key.bytes);
    return key;
}

// The service's texts; all empty when it gives none.
std::unique_ptr<zqkeb::KebServiceRecord> ServiceRecordOf(COrvexKeb& bridge, zqkeb::IZqKEBAccounts* accounts, int id)
{
    auto service = std::make_unique<zqkeb::KebServiceRecord>();
    service->size = sizeof *service;
    if (!accounts || !id || FAILED(accounts->GetServiceInfo(&bridge, service.get(), ServiceKeyOf(*accounts, id).bytes)))
        *service = {};
    return service;
}

LRESULT ServiceListMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(::GetDlgItem(dialog, IDC_KEBLOGIN_SERVICES), message, wParam, lParam);
}

void ShowLoginControl(CWnd& dialog, int id, bool shown)
{
    if (CWnd* control = dialog.GetDlgItem(id))
        control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

} // namespace

bool IsLoginService(int id) { return (id >= 2 && id <= 9) || (id >= 13 && id <= 17); }

std::string DoubleFirstAmpersand(const std::string& text)
{
    std::string shown = text;
    const size_t amp = shown.find('&');
    if (amp != std::string::npos && amp + 1 < shown.size() && shown[amp + 1] != '&')
        shown.insert(amp, 1, '&');
    return shown;
}

CZqKEBSyncLoginDlg::CZqKEBSyncLoginDlg(CWnd* parent, int mode)
    : CZQPako_BeautyDialog(IDD_KEB_LOGIN, parent), m_mode(mode)
{
}

void CZqKEBSyncLoginDlg::SetTexts(const std::string& caption, const std::string& forgotten,
                                  const std::string& registration, const std::string& loginLabel)
{
    m_caption = DoubleFirstAmpersand(caption);
    m_forgotten = forgotten;
    m_registration = registration;
    m_loginLabel = loginLabel;
}

std::string NicknameOfEmail(const std::string& email) { return email.substr(0, email.find('@')); }

BOOL CZqKEBSyncLoginDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    const bool manager = m_mode == kKebLoginAccountManager;
    if (LoadDialogLayout(manager ? "CZqKEBSyncLoginDlg2.ini" : "CZqKEBSyncLoginDlg.ini", false))
        SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    CenterWindow(AfxGetMainWnd());
    for (CStaticUrl* link : {&m_forgottenLink, &m_registerLink})
        link->SetFlags(URL_KEEP_WINDOW_TEXT);
    m_forgottenLink.SubclassDlgItem(IDC_KEBLOGIN_FORGOTTEN, this);
    m_registerLink.SubclassDlgItem(IDC_KEBLOGIN_REGISTER, this);
    if (CProgramIni* ini = GetAppIni())
        email = TrimmedLoginText(ini->GetIniText("kebz", "username", ""));
    SetDlgItemText(IDC_KEBLOGIN_EMAIL, email.c_str());
    OnLoginEdited(IDC_KEBLOGIN_EMAIL);
    ShowLoginControl(*this, IDC_KEBLOGIN_NICKNAME, false);
    CheckDlgButton(IDC_KEBLOGIN_SAVE, saveLogin ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_KEBLOGIN_ALL_SERVICES, BST_CHECKED);
    if (COrvexKeb(0).IsComponentLoaded()) {
        SetDlgItemText(IDC_KEBLOGIN_GROUP, LoadResString(8059));
        SetWindowText(LoadResString(8061));
        if (manager) {
            // Asking every service may take long: a notice tells why when
            // filling the list outlasts the timer.
            SetTimer(kSlowFillTimer, kSlowFillMilliseconds);
            FillServices();
        } else
            ShowSingleLogin();
    }
    for (int id : {IDC_KEBLOGIN_SAVE, IDC_KEBLOGIN_OK, IDC_KEBLOGIN_PROMPT})
        ShowLoginControl(*this, id, !manager);
    for (int id : {IDC_KEBLOGIN_MANAGER_PROMPT, IDC_KEBLOGIN_SERVICE_LABEL, IDC_KEBLOGIN_SERVICES,
                   IDC_KEBLOGIN_ALL_SERVICES, IDC_KEBLOGIN_STORE, IDC_KEBLOGIN_RESET})
        ShowLoginControl(*this, id, manager);
    OnLoginEdited(IDC_KEBLOGIN_PASSWORD);
    if (manager) {
        SetDlgItemText(IDC_KEBLOGIN_GROUP, LoadResString(8188));
        SetWindowText(LoadResString(8189));
    } else if (!m_caption.empty()) {
        SetDlgItemText(IDC_KEBLOGIN_GROUP, m_caption.c_str());
    }
    if (!m_loginLabel.empty())
        SetDlgItemText(IDC_KEBLOGIN_EMAIL_LABEL, m_loginLabel.c_str());
    // The confirming button takes the focus without being the default one.
    if (CWnd* button = GetDlgItem(manager ? IDC_KEBLOGIN_STORE : IDC_KEBLOGIN_OK)) {
        GotoDlgCtrl(button);
        button->SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    KillTimer(kSlowFillTimer);
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return FALSE;
}

LRESULT CZqKEBSyncLoginDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_TIMER || wParam != kSlowFillTimer)
        return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
    KillTimer(kSlowFillTimer);
    ShowFlexMessage(LoadResString(8506), 2719, false, nullptr, this, MB_ICONEXCLAMATION);
    return 0;
}

// The service's stored login in the edits; without one they are emptied,
// or kept as they are.
void CZqKEBSyncLoginDlg::ShowStoredLogin(COrvexKeb& bridge, zqkeb::IZqKEBAccounts* accounts, int id, bool emptyWithout)
{
    auto login = std::make_unique<zqkeb::KebCredentials>();
    login->size = sizeof *login;
    const bool stored = accounts && id &&
                        SUCCEEDED(accounts->GetCredentials(&bridge, login.get(), 0, ServiceKeyOf(*accounts, id).bytes,
                                                           0, zqkeb::kCredentialsStoredOnly));
    if (stored || emptyWithout) {
        if (!stored)
            *login = {};
        SetDlgItemText(IDC_KEBLOGIN_EMAIL, login->email);
        SetDlgItemText(IDC_KEBLOGIN_PASSWORD, login->password);
        SetDlgItemText(IDC_KEBLOGIN_NICKNAME, login->nickname);
    }
    std::memset(login.get(), 0, sizeof *login);
}

// The stored login of the album's service in the edits, and its links.
void CZqKEBSyncLoginDlg::ShowSingleLogin()
{
    COrvexKeb bridge(0);
    KebAccounts accounts = OpenKebAccounts(bridge);
    if (!accounts)
        return;
    ShowStoredLogin(bridge, accounts.get(), kKebAlbumService, false);
    ShowServiceLinks(*ServiceRecordOf(bridge, accounts.get(), kKebAlbumService), nullptr, nullptr);
}

void CZqKEBSyncLoginDlg::ShowServiceLinks(const zqkeb::KebServiceRecord& service, const char* forgottenText,
                                          const char* registerText)
{
    const auto address = [](const std::string& own, const char* text) {
        return own.empty() ? std::string(text, strnlen(text, 512)) : own;
    };
    m_forgottenLink.SetUrl(address(m_forgotten, service.texts[1]).c_str());
    m_registerLink.SetUrl(address(m_registration, service.texts[0]).c_str());
    if (forgottenText)
        m_forgottenLink.SetText(forgottenText);
    if (registerText)
        m_registerLink.SetText(registerText);
    Invalidate();
}

void CZqKEBSyncLoginDlg::OnLoginEdited(int edit)
{
    if (edit == IDC_KEBLOGIN_EMAIL) {
        const std::string address = TrimmedDialogText(*this, IDC_KEBLOGIN_EMAIL);
        if (!address.empty())
            SetDlgItemText(IDC_KEBLOGIN_NICKNAME, NicknameOfEmail(address).c_str());
    }
    std::string secret = TrimmedDialogText(*this, IDC_KEBLOGIN_PASSWORD);
    const bool complete = m_mode != kKebLoginAccountManager && !secret.empty() &&
                          !TrimmedDialogText(*this, IDC_KEBLOGIN_EMAIL).empty() &&
                          !TrimmedDialogText(*this, IDC_KEBLOGIN_NICKNAME).empty();
    std::fill(secret.begin(), secret.end(), '\0');
    for (int id : {IDC_KEBLOGIN_SAVE, IDC_KEBLOGIN_SAVE_NOTE})
        ShowLoginControl(*this, id, complete);
}

// The login services from the highest id down, each name once (a name that
// begins a listed one counts as listed), those without addresses left out.
void CZqKEBSyncLoginDlg::FillServices()
{
    COrvexKeb bridge(0);
    KebAccounts accounts = OpenKebAccounts(bridge);
    if (!accounts)
        return;
    ServiceListMessage(m_hWnd, CB_RESETCONTENT, 0, 0);
    for (int id = kKebHighestService; id >= kKebLowestService; --id) {
        if (!IsLoginService(id))
            continue;
        const KebServiceKey key = ServiceKeyOf(*accounts, id);
        auto record = std::make_unique<zqkeb::KebServiceRecord>();
        record->size = sizeof *record;
        if (FAILED(accounts->GetServiceInfo(&bridge, record.get(), key.bytes)))
            continue;
        // The list shows its texts as they stand: an "&" is no mnemonic there.
        const std::string name = record->texts[3];
        if (name.empty() || (!record->texts[0][0] && !record->texts[1][0]) ||
            ServiceListMessage(m_hWnd, CB_FINDSTRING, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(name.c_str())) != CB_ERR)
            continue;
        const LRESULT at = ServiceListMessage(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        ServiceListMessage(m_hWnd, CB_SETITEMDATA, static_cast<WPARAM>(at), id);
    }
    if (ServiceListMessage(m_hWnd, CB_GETCOUNT, 0, 0) > 0) {
        ServiceListMessage(m_hWnd, CB_SETCURSEL, 0, 0);
        ShowService();
    }
}

int CZqKEBSyncLoginDlg::SelectedService() const
{
    const LRESULT at = ServiceListMessage(m_hWnd, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR)
        return 0;
    return static_cast<int>(ServiceListMessage(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// The selected service's stored login in the edits and its links; service
// 17 takes no password.
void CZqKEBSyncLoginDlg::ShowService()
{
    const int id = SelectedService();
    COrvexKeb bridge(0);
    KebAccounts accounts = OpenKebAccounts(bridge);
    ShowStoredLogin(bridge, accounts.get(), id, true);
    ShowServiceLinks(*ServiceRecordOf(bridge, accounts.get(), id), LoadResString(8187), LoadResString(8186));
    for (int control :
         {IDC_KEBLOGIN_PASSWORD, IDC_KEBLOGIN_PASSWORD_LABEL, IDC_KEBLOGIN_FORGOTTEN, IDC_KEBLOGIN_REGISTER})
        ShowLoginControl(*this, control, id != kKebServiceWithoutPassword);
}

std::vector<int> CZqKEBSyncLoginDlg::TargetServices() const
{
    std::vector<int> targets;
    if (IsDlgButtonChecked(IDC_KEBLOGIN_ALL_SERVICES) == BST_CHECKED) {
        for (int id = kKebHighestService; id >= kKebLowestService; --id)
            if (IsLoginService(id))
                targets.push_back(id);
    } else if (const int id = SelectedService()) {
        targets.push_back(id);
    }
    return targets;
}

// With an empty e-mail address the logins are deleted.
void CZqKEBSyncLoginDlg::Store()
{
    COrvexKeb bridge(0);
    if (!bridge.IsComponentLoaded())
        return EndDialog(0);
    KebAccounts accounts = OpenKebAccounts(bridge);
    if (!accounts)
        return;
    const std::string address = TrimmedDialogText(*this, IDC_KEBLOGIN_EMAIL);
    std::string secret = TrimmedDialogText(*this, IDC_KEBLOGIN_PASSWORD);
    auto login = std::make_unique<zqkeb::KebCredentials>();
    login->size = sizeof *login;
    CopyLoginField(login->email, address);
    CopyLoginField(login->password, secret);
    CopyLoginField(login->nickname, TrimmedDialogText(*this, IDC_KEBLOGIN_NICKNAME));
    CopyLoginField(login->fourth, kKebInstallationId);
    std::fill(secret.begin(), secret.end(), '\0');
    for (int id : TargetServices()) {
        const KebServiceKey key = ServiceKeyOf(*accounts, id);
        if (address.empty())
            accounts->DeleteLogin(&bridge, key.bytes);
        else
            accounts->StoreLogin(&bridge, login.get(), key.bytes);
    }
    std::memset(login.get(), 0, sizeof *login);
    EndDialog(0);
}

void CZqKEBSyncLoginDlg::Reset()
{
    COrvexKeb bridge(0);
    KebAccounts accounts = OpenKebAccounts(bridge);
    if (!accounts)
        return;
    for (int id : TargetServices()) {
        const KebServiceKey key = ServiceKeyOf(*accounts, id);
        accounts->DeleteLogin(&bridge, key.bytes);
    }
    EndDialog(0);
}

BOOL CZqKEBSyncLoginDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_KEBLOGIN_OK: OnOK(); return TRUE;
    case IDC_KEBLOGIN_STORE: Store(); return TRUE;
    case IDC_KEBLOGIN_RESET: Reset(); return TRUE;
    case IDC_KEBLOGIN_SERVICES:
        if (HIWORD(wParam) == CBN_SELCHANGE)
            ShowService();
        return TRUE;
    case IDC_KEBLOGIN_EMAIL:
    case IDC_KEBLOGIN_PASSWORD:
    case IDC_KEBLOGIN_NICKNAME:
        if (HIWORD(wParam) == EN_CHANGE)
            OnLoginEdited(LOWORD(wParam));
        return TRUE;
    case IDC_KEBLOGIN_SAVE:
        saveLogin = IsDlgButtonChecked(IDC_KEBLOGIN_SAVE) == BST_CHECKED ? 1 : 0;
        GotoDlgCtrl(GetDlgItem(m_mode == kKebLoginAccountManager ? IDC_KEBLOGIN_STORE : IDC_KEBLOGIN_OK));
        return TRUE;
    default: break;
    }
    return CZQPako_BeautyDialog::OnCommand(wParam, lParam);
}

void CZqKEBSyncLoginDlg::OnOK()
{
    if (m_mode == kKebLoginAccountManager)
        return Store();
    email = TrimmedDialogText(*this, IDC_KEBLOGIN_EMAIL);
    password = TrimmedDialogText(*this, IDC_KEBLOGIN_PASSWORD);
    nickname = TrimmedDialogText(*this, IDC_KEBLOGIN_NICKNAME);
    saveLogin = IsDlgButtonChecked(IDC_KEBLOGIN_SAVE) == BST_CHECKED ? 1 : 0;
    if (CProgramIni* ini = GetAppIni())
        ini->WriteIniText("kebz", "username", email.c_str(), nullptr);
    EndDialog(0);
}

void CZqKEBSyncLoginDlg::OnCancel() { EndDialog(1); }

int ManageOnlineLogins()
{
    CZqKEBSyncLoginDlg dialog(AfxGetMainWnd(), kKebLoginAccountManager);
    return dialog.DoModal() == 0 ? 0 : 1;
}

HRESULT AskUserData(zqkeb::KebCredentials* login, int32_t* save, CWnd* owner, const zqkeb::KebServiceRecord* service)
{
    if (!login)
        return E_INVALIDARG;
    CZqKEBSyncLoginDlg dialog(owner, 0);
    if (service) {
        const auto text = [service](int at) {
            return std::string(service->texts[at], strnlen(service->texts[at], sizeof service->texts[at]));
        };
        dialog.SetTexts(text(3), text(1), text(0), text(5));
    }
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
