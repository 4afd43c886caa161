// The album login dialog: e-mail address and password of the online
// account when the component wants them (mode 0), and the account manager
// that stores or resets the login of one or every online service (mode 1).
// The last e-mail address entered is remembered in the program ini; the
// password goes only into the login record and the component's store.
#pragma once

#include "explorer/album/AlbumInterfaces.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "transport/controls/HyperlinkStatic.h"

#include <string>
#include <vector>

class COrvexKeb;

class CZqKEBSyncLoginDlg : public CZQPako_BeautyDialog {
public:
    CZqKEBSyncLoginDlg(CWnd* parent, int mode);

    // The service's texts for a single login: the group's caption (its
    // first lone "&" doubled), the addresses of the two links (empty: the
    // service's own) and the label of the login name.
    void SetTexts(const std::string& caption, const std::string& forgotten, const std::string& registration,
                  const std::string& loginLabel);

    std::string email;
    std::string password;
    std::string nickname;
    int saveLogin = 1;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillServices();
    void ShowService();
    // The links to the service's pages; the members' addresses win.
    void ShowServiceLinks(const zqkeb::KebServiceRecord& service, const char* forgottenText, const char* registerText);
    void ShowSingleLogin();
    void ShowStoredLogin(COrvexKeb& bridge, zqkeb::IZqKEBAccounts* accounts, int id, bool emptyWithout);
    // The nickname follows the e-mail address; the save check box shows
    // once all three are given.
    void OnLoginEdited(int edit);
    int SelectedService() const;
    // The selected service, or every login service when the check box says so.
    std::vector<int> TargetServices() const;
    void Store();
    void Reset();

    int m_mode;
    std::string m_caption, m_forgotten, m_registration, m_loginLabel;
    CStaticUrl m_forgottenLink, m_registerLink;
};

constexpr int kKebLoginAccountManager = 1;
// The services a login is kept for: 2 to 9 and 13 to 17.
bool IsLoginService(int id);
// The first lone "&" doubled, so that it shows.
std::string DoubleFirstAmpersand(const std::string& text);
// The account manager; 0 when the user saved or reset, 1 when cancelled.
int ManageOnlineLogins();

// The nickname an e-mail address gives: the part before the first "@".
std::string NicknameOfEmail(const std::string& email);
// Shows the login dialog with the service's name, pages and login label
// (null: the album's own); its entries go into the login record. S_OK when
// the user confirmed, else E_FAIL.
HRESULT AskUserData(zqkeb::KebCredentials* login, int32_t* save, CWnd* owner,
                    const zqkeb::KebServiceRecord* service = nullptr);
