// The strip of tab buttons along the top of the Media Pool: five tabs
// (media files, transitions, titles, effects, motion) and the two online
// buttons. It knows which explorer buttons each tab holds, so that the pane
// can pick the button a tab opens on and tell a button's tab tool bar. The
// main frame sees its messages first.
#pragma once

#include "gui/controls/UniButton.h"
#include "gui/dialogs/MainFrameFirst.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <map>
#include <string>
#include <vector>

class CExplorerLayoutWindowKRVT;

constexpr UINT IDC_EXPLORER_TAB_TOOLBAR = 105;
constexpr const char* kTabToolBarLayout = "CExplorerToolBarWindowKRVT.ini";
constexpr const char* kExplorerSkinFolder = "Bitmaps/zqgui.4.0/explorer/";

// A button of the strip: its layout name, its command, its caption's
// string (0 for none) and whether it is one of the five radio tabs.
struct ExplorerTabButton {
    const char* name;
    int command;
    UINT caption;
    bool tab;
};
const std::vector<ExplorerTabButton>& ExplorerTabButtons();

// The strip's geometry, as its layout's [initialization] section gives it.
struct ExplorerTabGeometry {
    int buttonWidth = 104, buttonSpace = 1, leftSpace = 5, rightSpace = 135;
};

class CExplorerToolBarWindowKRVT : public PreTranslateMsgToGlobalMainFrameAspect<CZQPako_BeautyDialog>,
                                   public CZQ_UniButtonListener {
public:
    explicit CExplorerToolBarWindowKRVT(CExplorerLayoutWindowKRVT* owner);
    ~CExplorerToolBarWindowKRVT() override;

    // A visible child of the parent laid out from its layout file; false
    // when the window or its layout cannot be made.
    bool Create(CWnd* parent, UINT id);

    // The tab tool bar of a tab command; empty for any other value.
    static std::string GetToolBarName(int tabCommand);
    // The tab of a tab tool bar (both import tool bars give the files tab);
    // -1 for an unknown or missing name.
    static int GetTabOfToolBar(const char* toolBarName);
    // The first tab whose buttons list the name; -1 for none.
    int GetTabOfButton(const char* buttonName) const;
    // The button a tab opens on; null for a tab without buttons.
    const char* GetFirstButtonOfTab(int tabCommand) const;
    // The checked button of the tab's tool bar that opens a folder (group
    // headers do not count); empty without one or for a tab without buttons.
    std::string GetCheckedFolderButton(int tabCommand);
    // Checks the tab's button without telling anybody: -1 for -1, 0 when
    // the strip has no such button, else 1.
    int SetTabButton(int tabCommand);
    CZQ_UniButton* GetButton(int command);
    const ExplorerTabGeometry& GetGeometry() const { return m_geometry; }

    // A caption with each "&" doubled, so that it shows as such.
    static std::string TabCaption(UINT stringId);

    void OnClicked(const CZQ_Sender& sender, UINT keys, POINT* point) override;

protected:
    // A button's tip asked for is its tab command's (the pane's command
    // tip); the mouse moving over the strip takes the help bubble down.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DispatchTemplateFileLoaded(CZQIniFileReader* reader, CZQControlTemplateCacheEntry* shared,
                                    CZQControlTemplateCacheEntry* own) override;

private:
    void SetUpButtons();

    CExplorerLayoutWindowKRVT* m_owner;
    std::map<int, std::vector<std::string>> m_tabButtons;
    ExplorerTabGeometry m_geometry;
};
