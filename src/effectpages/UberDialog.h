// The explorer's container dialog for the pages shown beside its list: it
// asks each named creator for its sub-window, registers it under the
// creator's name with its layout, shows and hides the sub-windows with
// itself and hands refreshes on.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class UberDialogSubWindowCreationInterface {
public:
    virtual ~UberDialogSubWindowCreationInterface() = default;
    // Makes the sub-window as a child of `view`; its handle and control id.
    virtual bool CreateSubWindow(CWnd* view, HWND* window, UINT* id) = 0;
    virtual bool ShowSubWindow(CWnd* container, bool show) = 0;
    virtual bool OnContainerDestroyed() = 0;
    virtual bool RefreshSubWindow(bool take) = 0;
};

class UberDialog : public CZQPako_BeautyDialog {
public:
    explicit UberDialog(std::string layoutFile = {});
    ~UberDialog() override;

    // The container's creators by the control names of its layout (not
    // owned), its layout file and the pages it keeps alive, in place of
    // those it had; false (nothing changed) without a layout file.
    bool SetSubWindows(const std::map<std::string, UberDialogSubWindowCreationInterface*>& creators,
                       const char* layoutFile, std::vector<std::shared_ptr<CWnd>> owned);

    // The creator stays alive as long as the dialog (`keep` owns it).
    void AddCreator(const char* name, UberDialogSubWindowCreationInterface* creator, std::shared_ptr<void> keep);
    BOOL CreateContainer(CWnd* parent) { return Create(m_nIDTemplate, parent); }
    // Every creator's RefreshSubWindow; true.
    bool RefreshSubWindows(bool take);
    // Every creator's ShowSubWindow, as the container's showing and hiding
    // tell them.
    void ShowSubWindows(bool shown);

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Creator {
        std::string name;
        UberDialogSubWindowCreationInterface* creator;
        std::shared_ptr<void> keep;
    };
    std::string m_layoutFile;
    std::vector<Creator> m_creators;
    std::vector<std::shared_ptr<CWnd>> m_owned;
};
