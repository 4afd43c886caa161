// The album login dialog: e-mail address and password of the online
// account when the component wants them. The last e-mail address entered
// is remembered in the program ini; the password never leaves the login
// record.
#pragma once

#include "explorer/album/AlbumInterfaces.h"
#include "platform/mfc/Dialog.h"

#include <string>

class CZqKEBSyncLoginDlg : public CDialog {
public:
    CZqKEBSyncLoginDlg(CWnd* parent, int mode);

    std::string email;
    std::string password;
    std::string nickname;
    int saveLogin = 1;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int m_mode;
};

// The nickname an e-mail address gives: the part before the first "@".
std::string NicknameOfEmail(const std::string& email);
// Shows the login dialog; its entries go into the login record. S_OK when
// the user confirmed, else E_FAIL.
HRESULT AskUserData(zqkeb::KebCredentials* login, int32_t* save, CWnd* owner);
