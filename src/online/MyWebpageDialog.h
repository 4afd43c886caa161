// "Il mio Orvex Webseite Online": the address of the user's own page on the
// album service, remembered in the program ini and opened in the browser.
// Without a remembered address the album component is asked for it with
// the stored login of the album service.
#pragma once

#include "explorer/album/AlbumInterfaces.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <string>

class CZqKEBMyWebpageDlg : public CZQPako_BeautyDialog,
                           public zqkeb::IZqKEBCB_SyncInfo,
                           public zqkeb::IZqUserDataCB,
                           public zqkeb::IZqKEBCB_GetProductInfo {
public:
    explicit CZqKEBMyWebpageDlg(CWnd* parent);

    // The address the edit shows after the start, and the one opened.
    const std::string& Address() const { return m_address; }

    // The dialog lives in its opener's scope: the component's references
    // are not counted.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 0; }

    HRESULT Reserved1(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT Reserved2(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT GetMandant(char* buffer, uint32_t size) override;
    HRESULT GetProgressCallback(void**) override { return E_NOTIMPL; }
    HRESULT CheckContinuePaint(int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT CheckContinue(int32_t, int32_t) override { return E_NOTIMPL; }

    HRESULT GetUserData(zqkeb::KebCredentials* login, int32_t* save, int32_t request,
                        const zqkeb::KebServiceRecord* service) override;
    HRESULT GetProductInfo(void* info) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The page's address from the component, or empty.
    std::string AskComponentForAddress();

    std::string m_address;
};
