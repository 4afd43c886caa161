#include "online/MyWebpageDialog.h"

#include "ResourceIds.h"
#include "platform/mfc/WinApp.h"
#include "core/ProgramLaunch.h"
#include "core/Messages.h"
#include "online/AlbumSyncDialog.h"
#include "online/OrvexKeb.h"
#include "online/KebLoginDialog.h"
#include "online/OnlineHelpers.h"
#include "online/OrvexKeb.h"
#include "online/ServicePages.h"
#include "shell/ProgramIni.h"

#include <cstring>
#include <memory>

using namespace zqkeb;

namespace {

constexpr UINT IDC_MY_WEBPAGE_OK = 34961;

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

CZqKEBMyWebpageDlg::CZqKEBMyWebpageDlg(CWnd* parent) : CZQPako_BeautyDialog(IDD_KEB_MY_WEBPAGE, parent) {}

HRESULT CZqKEBMyWebpageDlg::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_FAIL;
    if (iid == IID_IZqKEBCB_SyncInfo)
        *object = static_cast<IZqKEBCB_SyncInfo*>(this);
    else if (iid == IID_IZqUserDataCB)
        *object = static_cast<IZqUserDataCB*>(this);
    else if (iid == IID_IZqKEBCB_GetProductInfo)
        *object = static_cast<IZqKEBCB_GetProductInfo*>(this);
    else
        return *object = nullptr, E_FAIL;
    return S_OK;
}

HRESULT CZqKEBMyWebpageDlg::GetMandant(char* buffer, uint32_t size) { return CopyKebMandant(buffer, size); }

HRESULT CZqKEBMyWebpageDlg::GetUserData(KebCredentials* login, int32_t* save, int32_t, const KebServiceRecord* service)
{
    return AskUserData(login, save, this, service);
}

HRESULT CZqKEBMyWebpageDlg::GetProductInfo(void* info)
{
    COrvexKeb bridge(0);
    return bridge.GetProductInfo(info);
}

BOOL CZqKEBMyWebpageDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (LoadDialogLayout("CZqKEBMyWebpageDlg.ini", false))
        SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    CenterWindow(AfxGetMainWnd());
    SetDlgItemText(IDC_MY_WEBPAGE_PROMPT,
                   LoadResStringDefault(6379,
                                        "Per accedere al tuo Orvex Website Online, inserisci il relativo "
                                        "indirizzo internet (URL) e clicca infine su \"OK\"."));
    if (!GetDlgItem(IDC_MY_WEBPAGE_URL))
        return TRUE;
    CProgramIni* ini = GetAppIni();
    m_address = ini ? ini->GetIniText("kebz", "my_webpage", "") : "";
    if (m_address.empty())
        m_address = AskComponentForAddress();
    SetDlgItemText(IDC_MY_WEBPAGE_URL, m_address.c_str());
    return TRUE;
}

std::string CZqKEBMyWebpageDlg::AskComponentForAddress()
{
    COrvexKeb bridge(0);
    KebPart<IZqKEBAlbumAccess> album(bridge.QueryComponent<IZqKEBAlbumAccess>(IID_IZqKEBAlbumAccess));
    KebPart<IZqKEBAccounts> accounts(bridge.QueryComponent<IZqKEBAccounts>(IID_IZqKEBAccounts));
    if (!album || !accounts)
        return {};
    uint8_t key[128] = {};
    auto login = std::make_unique<KebCredentials>();
    login->size = sizeof *login;
    if (FAILED(accounts->GetServiceKey(KEB_ALBUM_SERVICE, key, sizeof key)) ||
        FAILED(accounts->GetCredentials(this, login.get(), 0, key, 0, kCredentialsStored)))
        return {};
    std::string syncAddress = AlbumSyncAddress();
    auto parameters = std::make_unique<KebLoginParameters>();
    parameters->size = sizeof *parameters;
    if (SUCCEEDED(accounts->GetLoginParameters(this, parameters.get(), 0, key, 0, 0))) {
        const std::string address(parameters->address, strnlen(parameters->address, sizeof parameters->address));
        if (!address.empty())
            syncAddress = address;
        syncAddress = WithConnectionParameters(syncAddress, *parameters);
    }
    const std::string email(login->email, strnlen(login->email, sizeof login->email));
    std::string password(login->password, strnlen(login->password, sizeof login->password));
    std::memset(login.get(), 0, sizeof *login);
    const HRESULT connected = album->Login(this, syncAddress.c_str(), email.c_str(), password.c_str());
    std::fill(password.begin(), password.end(), '\0');
    if (FAILED(connected))
        return {};
    std::string page;
    char buffer[1024] = {};
    if (SUCCEEDED(album->GetWebPageUrl(buffer, sizeof buffer)))
        page.assign(buffer, strnlen(buffer, sizeof buffer));
    album->Logout();
    return page;
}

void CZqKEBMyWebpageDlg::OnOK()
{
    CString text;
    GetDlgItemText(IDC_MY_WEBPAGE_URL, text);
    const std::string address = Trimmed(text.GetString());
    // Only a web address opens; anything else stays in the edit to be put right.
    if (address.empty() || !IsWebAddress(address.c_str()))
        return;
    m_address = address;
    if (CProgramIni* ini = GetAppIni())
        ini->WriteIniText("kebz", "my_webpage", address.c_str(), nullptr);
    OpenUrlInBrowser(address.c_str());
    EndDialog(0);
}

void CZqKEBMyWebpageDlg::OnCancel() { EndDialog(1); }

BOOL CZqKEBMyWebpageDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_MY_WEBPAGE_OK) {
        OnOK();
        return TRUE;
    }
    return CZQPako_BeautyDialog::OnCommand(wParam, lParam);
}
