// The explorer window of the main screen as the effect pages see it: a
// window whose tabs (1391..1397) each show a window of their own, which holds
// the tab's effect pages, and which tells its listeners of each tab switch
// and of its own showing and hiding. It is a skinned dialog, so that the
// media explorer pane's tabbed window, which derives from it, lays itself out
// from its layout file. The main frame sees its messages first.
#pragma once

#include "gui/dialogs/MainFrameFirst.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class CExplorerLayoutWindow;
struct NMTTDISPINFO;

// Explorer tabs.
constexpr int EXPLORER_TAB_FIRST = 1391;
constexpr int EXPLORER_TAB_FADES = 1392;
constexpr int EXPLORER_TAB_TITLES = 1393;
constexpr int EXPLORER_TAB_EFFECTS = 1394;
constexpr int EXPLORER_TAB_LAST_SWITCHED = 1395; // 1396 and 1397 run explorer commands
constexpr int EXPLORER_TAB_LAST = 1397;
// Any id outside the tabs only asks for the current one.
constexpr int EXPLORER_TAB_QUERY = 42;

class CExplorerLayoutWindowKRVTListener {
public:
    virtual ~CExplorerLayoutWindowKRVTListener() = default;
    virtual void OnTabActivated(CExplorerLayoutWindow* sender, int tabId) = 0;
    virtual void OnShown(CExplorerLayoutWindow* sender, bool shown) = 0;
};

class CExplorerLayoutWindowKRVTListenerAccu {
public:
    void Add(CExplorerLayoutWindowKRVTListener* listener) { m_listeners.insert(listener); }
    void Remove(CExplorerLayoutWindowKRVTListener* listener) { m_listeners.erase(listener); }
    void NotifyTabActivated(CExplorerLayoutWindow* sender, int tabId);
    void NotifyShown(CExplorerLayoutWindow* sender, bool shown);

private:
    static constexpr uint32_t kSendingTabs = 1, kSendingShown = 2;
    // A listener may leave while it is told: walk a copy, skip the gone.
    void ForEach(const std::function<void(CExplorerLayoutWindowKRVTListener*)>& call);
    void NotifyOnce(uint32_t kind, const std::function<void(CExplorerLayoutWindowKRVTListener*)>& call);
    std::set<CExplorerLayoutWindowKRVTListener*> m_listeners;
    uint32_t m_busy = 0;
};

class CExplorerLayoutWindow : public PreTranslateMsgToGlobalMainFrameAspect<CZQPako_BeautyDialog> {
public:
    CExplorerLayoutWindow();
    ~CExplorerLayoutWindow() override;

    // A child window of the parent; it becomes the program's effect area.
    BOOL Create(CWnd* parent, const RECT& area);
    // A window made elsewhere, already a child of this one, shown while its
    // tab is in front: it holds the tab's pages.
    void AddTabWindow(int tabId, std::shared_ptr<CWnd> window);
    // Lets go of the tab windows whose ownership it shares with the owner.
    void RemoveTabWindowsOwnedWith(const std::shared_ptr<void>& owner);
    // Switches to tabs 1391..1395 and tells the listeners; any other id only
    // reads the tab. Answers the current tab.
    int ActivateTab(int tabId);
    int GetCurrentTab() const { return m_currentTab; }

    // The tabs' windows lie below the top rows of the window (a tab bar's).
    void SetPageTop(int top);
    RECT GetPageArea() const;

    CExplorerLayoutWindowKRVTListenerAccu& GetListeners() { return m_listeners; }
    // The effect pages and containers the tabs' windows hold (not the pages
    // inside a container).
    std::vector<CWnd*> GetSubWindows() const;

    // The tip of a command on the pane's controls (the tab buttons, the
    // browse controls): its string up to a line feed goes to the status
    // line, the rest into the tip's notification (cut to its buffer); a
    // string without a line feed only to the status line. The way to the
    // active folder (1408) names the folder shown. The program-mode ids end
    // up in the help bubble, which HideCommandTip takes down. Always TRUE.
    BOOL ShowCommandTip(UINT command, CWnd* control, NMTTDISPINFO* info);
    int HideCommandTip();
    // Switches the tool tips of the window and of every window below it
    // that has children of its own; the window's answer, 0 for none or one
    // without children.
    static int EnableToolTipsOfTree(CWnd* window, bool enable);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Brings the pages of tabs 1391..1395 to the front without telling the
    // listeners: true when the tab in front changed.
    bool ShowTab(int tabId);
    // Tells the listeners of the tab command; the containers of the tab in
    // front take the selection.
    void TellTabActivated(int tabId);

private:
    struct TabWindow {
        int tabId;
        std::shared_ptr<CWnd> window;
    };
    void ShowWindowOfCurrentTab();
    // Into the page area, unless the layout's rules place it.
    void FitToPageArea(const TabWindow& tab);

    CExplorerLayoutWindowKRVTListenerAccu m_listeners;
    std::vector<TabWindow> m_tabWindows;
    int m_currentTab = EXPLORER_TAB_EFFECTS;
    int m_pageTop = 0;
    bool m_tipShown = false;
};

// The program's effect area; null while none exists.
CExplorerLayoutWindow* GetExplorerLayoutWindow();

// Makes the window of a page or container of the entry table
// (CreateEffectPage) as a child of the parent, for the tab; a page made for
// a tab that is not in front waits inactive for it. False for another kind
// of window or one whose window fails.
bool CreateEffectPageWindow(CWnd& page, CWnd* parent, int tabId);
