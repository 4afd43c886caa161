// The media explorer pane as the main screen's layout window "Media Pool"
// (layout window 4): the strip of tabs on top, and on each tab its tool bar
// of folder and page buttons in a column at the right beside the files
// tab's explorer window (laid out by its skin: the list, the folder tree,
// the way up and the look of the list), the titles' and transitions' list
// beside their page, or the effect page a button or an object menu's effect
// command asks for. It opens on the files tab; a tab first visited opens
// its first button's folder or page.
#pragma once

#include "core/MainFrameServices.h"
#include "effectpages/EffectAreaHost.h"
#include "explorer/pane/ExplorerConfigEasyKRVT.h"
#include "explorer/pane/ExplorerToolBarWindow.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "mainframe/LayoutWnd.h"
#include "platform/mfc/StandardControls.h"

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

class CZQExplorerZqtlcFileList;

constexpr UINT IDS_MEDIA_POOL = 2029;
constexpr UINT IDS_MEDIA_POOL_STARTING = 7918;
// The control id of the files tab's explorer window.
constexpr UINT IDC_EXPLORER_FILE_LIST = 1001;
// The tab bar along the pane's top: a button per tab, whose control id is
// its tab command.
constexpr int EXPLORER_TAB_BAR_HEIGHT = 24;

// The width of the column of a tab's tool bar at the right.
constexpr int EXPLORER_TAB_TOOLBAR_WIDTH = 150;

class CExplorerLayoutWindowKRVT;

// A tab of the pane: its configuration, whose explorer window is made on the
// tab's first visit from the tab's skin, and the layout's control of it.
struct ExplorerTabRecord {
    std::shared_ptr<CExplorerConfigEasyKRVT> config;
    bool initialised = false;
    // The skin's number: CExplorerV3MainWin_Tab<index>.ini.
    int index = 0;
    CExplorerLayoutWindowKRVT* host = nullptr;
    std::string controlName;
};

// The pane's layout in the explorer's skin folder: the strip of tabs
// (IDC_TOPTOOLBAR) and a control for each tab (IDC_FILEMANAGER1 to 5).
constexpr const char* kExplorerPaneLayout = "CExplorerLayoutWindowKRVT.ini";

// The tab's index of a layout control ("IDC_FILEMANAGER" and a digit): the
// digit less one, -1 for a name that does not end in one.
int ParseTabIndex(const std::string& controlName);
// The explorer window's skin of the tab index.
std::string TabSkinFileName(int index);

class CExplorerLayoutWindowKRVT : public CLayoutWndTmpl<CExplorerLayoutWindow, CLayoutWndHandleCloseAndChangeStyle>,
                                  public CZQ_BeautyDialogDesignerListener {
public:
    CExplorerLayoutWindowKRVT();
    ~CExplorerLayoutWindowKRVT() override;

    // A child of the layout host titled "Media Pool", registered with the
    // layout manager: 1 when made.
    int CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char* title) override;
    // The layout's change of the pane's place (the base's answer): put into
    // its layout host, the pane loses any frame of its own and keeps its
    // client size. A free pane keeps the caption and sizing frame it is
    // given, the only ones it has to be moved and sized by, and is not
    // dragged by its skin; in its host it may be.
    bool OnLayoutChanged(_tLayoutWndID windows, DWORD options) override;

    // Tabs 1391..1397 as the tab commands run them; any other id only reads
    // the tab command last carried out. Answers the one that was current.
    int OnTabCommand(int tabId);
    // Brings the tab at the position of the layout's order to the front, its
    // explorer window made on the first visit, and runs its tab command
    // (only the first four positions have one). A position the layout lacks
    // or the one in front changes nothing.
    void ActivateTab(unsigned position);
    // The pane's layout through its designer: the strip of tabs made and
    // aligned by the layout's rules, a record for each tab control. False
    // when the layout cannot be read.
    bool LoadLayout();
    // The strip for the layout's IDC_TOPTOOLBAR (the first one only), a tab
    // record for each IDC_FILEMANAGER control; other names are left to the
    // designer's other listeners.
    void OnCreateUnknownControl(CZQ_Sender* sender, const std::string& name, const RECT& rect, bool create,
                                CWnd** object) override;
    void OnSetupUnknownControl(CZQ_Sender* sender, const std::string& name, const std::string& templ, const RECT& rect,
                               bool create, HWND* window, int* id, CZQControlTemplateCacheEntry* entry) override;

    // The layout's rules of the control place the window from now on (the
    // name registered with id 0 and the window). False without the window
    // or a control of that name.
    bool BindControlWindow(const std::string& controlName, CWnd* window);
    // The layout's rules read again, now naming the windows bound since.
    bool ReloadAlignmentRules();

    // A copy of the record of the tab in front; an empty one for none.
    ExplorerTabRecord GetTabRecord() const;
    // A tool-bar button pressed by the program, its tab brought to the
    // front; false for a button that shows nothing here.
    bool PressToolbarButton(const char* buttonName);
    // The strip checks the tab of the tool bar (IDC_TOOLBAR_ and its tab's
    // name) and the current tab's window shows that tool bar; the tab
    // command and the listeners stay as they are. False without the strip
    // or a current tab, and for a tool bar the tab's window lacks.
    bool SelectToolBar(const char* toolBarName, int unused = 0);
    // The tool bar of the tab the strip lists the button on; empty for none.
    std::string GetToolBarOfButton(const char* buttonName) const;
    // The current tab's configuration, its window not made; null for none.
    CExplorerConfigEasyKRVT* GetExplorerConfig() const;
    // The pane's layout flags, which other windows may ask for: it sets none.
    bool QueryLayoutFlag(int) const { return false; }
    // The current tab's explorer window, made on the first ask; null
    // without a tab or when it could not be made.
    CWnd* GetExplorerWindow();

    // The files tab's configuration.
    CExplorerConfigEasyKRVT& GetConfig() { return m_config; }
    // The tab's configuration, its explorer window made on the first ask;
    // null for a tab the layout lacks.
    CExplorerConfigEasyKRVT* GetTabConfig(int tabId);
    // The current tab's; the files tab's when the tab has none.
    CExplorerConfigEasyKRVT& GetActiveConfig();
    const std::vector<ExplorerTabRecord>& GetTabRecords() const { return m_tabs; }
    // Every configuration whose explorer window stands, the files tab's first.
    std::vector<CExplorerConfigEasyKRVT*> GetInitialisedConfigs() const;
    // The page the tab's layout shows (its row of the previous and next
    // object aside); empty when it shows the list.
    std::string GetShownSubPage(int tabId);
    CZQExplorerZqtlcFileList* GetFileList() const { return m_fileList; }
    // The window the files tab's list draws in; null without a list.
    CWnd* GetFileListWindow() const;
    // The files tab browses to the folder (an explorer path or a plain one).
    void BrowseTo(const std::string& path);
    // The strip's button of a tab command; null for any other id.
    CZQ_UniButton* GetTabButton(int tabId);
    CExplorerToolBarWindowKRVT* GetTabStrip() const { return m_tabStrip.get(); }
    // The files tab's button to the parent folder; null without it.
    CZQ_UniButton* GetUpButton();
    // The button of a tab's tool bar; null for a name no tool bar holds.
    CZQ_UniButton* GetToolBarButton(const std::string& name) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsOwnDesigner(const CZQ_Sender* sender) const;
    // The strip of tabs, once: false when it stands already or cannot be made.
    bool CreateTabToolBar();
    // The record of a tab control of the layout; the first is the files tab's.
    void AddTabRecord(const std::string& controlName);
    // The tab's skin and explorer window, once: false when it has none.
    bool InitialiseTab(ExplorerTabRecord& record, int tabId);
    // The current tab's record; null for none.
    ExplorerTabRecord* GetActiveRecord();
    // The tabs' windows are the layout's to place; their lists follow.
    void PlaceFileLists();
    // The first visit of a tab presses its checked or first button.
    void PressFirstButtonOfTab(int tabId);
    CExplorerConfigEasyKRVT m_config;
    // The files tab's list, of its explorer window.
    CZQExplorerZqtlcFileList* m_fileList = nullptr;
    // The explorer window is the configuration's: the tab holds it without
    // owning it, and lets go of it by this token.
    std::shared_ptr<int> m_mainWindowToken = std::make_shared<int>();
    std::unique_ptr<CExplorerToolBarWindowKRVT> m_tabStrip;
    std::vector<ExplorerTabRecord> m_tabs;
    // The position of the tab in front; while the layout loads, the last
    // tab control's index.
    int m_activeTab = -1;
    int m_currentTabCommand = EXPLORER_TAB_FIRST;
};
