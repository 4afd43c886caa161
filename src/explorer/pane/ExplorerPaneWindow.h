// The media explorer pane as the main screen's layout window "Media Pool"
// (layout window 4): the tabbed window of the effect pages with the files
// tab's explorer list. It opens on the files tab, whose up button (beside
// the tabs) goes to the parent folder; the effects and motion tabs show the
// sub-page that a button of their column at the right, a tool-bar button or
// an object menu's effect command asks for, their first one until then.
#pragma once

#include "effectpages/EffectAreaHost.h"
#include "explorer/pane/ExplorerConfigEasyKRVT.h"
#include "mainframe/LayoutWnd.h"
#include "platform/mfc/StandardControls.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CZQExplorerZqtlcFileList;

constexpr UINT IDS_MEDIA_POOL = 2029;
constexpr UINT IDS_MEDIA_POOL_STARTING = 7918;
// The control id of the files tab's list.
constexpr UINT IDC_EXPLORER_FILE_LIST = 1001;
// The tab bar along the pane's top: a button per tab, whose control id is
// its tab command.
constexpr int EXPLORER_TAB_BAR_HEIGHT = 24;
// The files tab's button to the parent folder, right of the tabs.
constexpr UINT IDC_EXPLORER_BROWSE_UP = 1400;
// The width of the column of page buttons on the effects and motion tabs.
constexpr int EXPLORER_PAGE_BUTTONS_WIDTH = 150;

// A button of a tab's column that shows one of its sub-pages.
struct ExplorerPageButton {
    int tabId;
    const char* name;
    UINT caption;
};
// The page buttons of the effects and motion tabs, each tab's in order.
const std::vector<ExplorerPageButton>& ExplorerPageButtons();

// The effect sub-page that a tool-bar button shows: "IDC_BUTTON_SM_<X>_SUB_PAGE"
// opens "IDC_DIALOG_SM_<X>_SUB_PAGE"; empty for any other button.
std::string SubPageOfButton(const std::string& buttonName);

class CExplorerPaneLayoutWnd : public CLayoutWndTmpl<CExplorerLayoutWindowKRVT, CLayoutWndHandleCloseAndChangeStyle> {
public:
    CExplorerPaneLayoutWnd();
    ~CExplorerPaneLayoutWnd() override;

    // A child of the layout host titled "Media Pool", registered with the
    // layout manager: 1 when made.
    int CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char* title) override;

    // Tabs 1391..1397 as the tab commands run them; any other id only reads
    // the current tab. Answers the tab that was current.
    int OnTabCommand(int tabId);
    // A tool-bar button pressed by the program; false for a button that
    // shows nothing here.
    bool PressToolbarButton(const char* buttonName);

    CExplorerConfigEasyKRVT& GetConfig() { return m_config; }
    CZQExplorerZqtlcFileList* GetFileList() const { return m_fileList.get(); }
    // The window the files tab's list draws in; null without a list.
    CWnd* GetFileListWindow() const;
    // The files tab browses to the folder (an explorer path or a plain one).
    void BrowseTo(const std::string& path);
    // The tab bar's button of a tab command; null for any other id.
    CButton* GetTabButton(int tabId);
    CButton* GetUpButton() const { return m_upButton.get(); }
    // The page button of that name; null for a name no column holds.
    CButton* GetPageButton(const std::string& name) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateTabBar();
    void CreatePageButtons();
    // The page buttons follow the tab and the page it shows.
    void UpdatePageButtons();
    void PlacePageButtons();
    // The container of the dialog name on the tab, lent the list.
    void AddListContainer(int tabId, const char* dialogName);

    // The folder the lent list shows on the tab: the one it showed when the
    // tab was left, else the first folder of the tab's kind of content.
    std::string FolderOfTab(int tabId) const;

    CExplorerConfigEasyKRVT m_config;
    std::shared_ptr<CZQExplorerZqtlcFileList> m_fileList;
    std::vector<std::unique_ptr<CButton>> m_tabButtons;
    std::unique_ptr<CButton> m_upButton;
    // In the order of ExplorerPageButtons().
    std::vector<std::unique_ptr<CButton>> m_pageButtons;
    std::map<int, std::string> m_tabFolders;
};
