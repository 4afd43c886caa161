/*
 * Runs the effect area: a window that holds child windows bound to tab ids, shows those of the
 * current tab and fits them below the top rows. ActivateTab changes the tab through ShowTab and
 * tells the listeners only when that reports a change. Create publishes the window in
 * g_effectArea, where CreateEffectPageWindow looks up the current tab to decide whether a new page
 * stays active. Create has to succeed before tab windows are added, since they are children of
 * this window.
 */
#include "effectpages/EffectAreaHost.h"

#include "effectpages/NonModalObjectDialog.h"
#include "effectpages/UberDialog.h"
#include "gui/core/LayoutManager.h"

#include <algorithm>

namespace {

// Not an owner: Create sets it once the window exists, and the destructor of the same object
// clears it.
CExplorerLayoutWindow* g_effectArea = nullptr;

} // namespace

CExplorerLayoutWindow* GetExplorerLayoutWindow() { return g_effectArea; }

// A listener added during the walk is not in the copy and hears the next event first. The lookup
// in the live set keeps a removed pointer, whose object may be gone, from being called.
void CExplorerLayoutWindowKRVTListenerAccu::ForEach(const std::function<void(CExplorerLayoutWindowKRVTListener*)>& call)
{
    const auto snapshot = m_listeners;
    for (CExplorerLayoutWindowKRVTListener* listener : snapshot)
        if (m_listeners.count(listener))
            call(listener);
}

// Each kind has its own bit. While a tab event is sent (m_busy 1), a nested tab event is dropped,
// but a shown event still goes out and makes it 3.
void CExplorerLayoutWindowKRVTListenerAccu::NotifyOnce(
    uint32_t kind, const std::function<void(CExplorerLayoutWindowKRVTListener*)>& call)
{
    // A listener that starts an event of the kind being sent is not heard.
    if (m_busy & kind)
        return;
    m_busy |= kind;
    ForEach(call);
    // Clears just its own bit: after a nested shown event 3 becomes 1, so the outer tab event
    // stays marked as running.
    m_busy &= ~kind;
}

void CExplorerLayoutWindowKRVTListenerAccu::NotifyTabActivated(CExplorerLayoutWindow* sender, int tabId)
{
    NotifyOnce(kSendingTabs, [&](CExplorerLayoutWindowKRVTListener* l) { l->OnTabActivated(sender, tabId); });
}

void CExplorerLayoutWindowKRVTListenerAccu::NotifyShown(CExplorerLayoutWindow* sender, bool shown)
{
    NotifyOnce(kSendingShown, [&](CExplorerLayoutWindowKRVTListener* l) { l->OnShown(sender, shown); });
}

CExplorerLayoutWindow::CExplorerLayoutWindow() = default;

CExplorerLayoutWindow::~CExplorerLayoutWindow()
{
    // The tabs' windows leave first: their pages tell their listeners they go.
    for (TabWindow& tab : m_tabWindows)
        if (tab.window->m_hWnd)
            tab.window->DestroyWindow();
    m_tabWindows.clear();
    if (m_hWnd)
        DestroyWindow();
    // An area created later may have taken the pointer over; that one must stay registered.
    if (g_effectArea == this)
        g_effectArea = nullptr;
}

BOOL CExplorerLayoutWindow::Create(CWnd* parent, const RECT& area)
{
    DialogTemplate description;
    description.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    if (!parent || !CreateIndirect(description, parent) || !GetSafeHwnd())
        return FALSE;
    // Keys go to the pages and lists as they would in any window; Enter and
    // Escape close nothing.
    ModifyDialogFlags(
        ZQBDLG_FLG_DONOTSWALLOWKEYS | ZQBDLG_FLG_DO_NOT_CLOSE_ON_ENTER | ZQBDLG_FLG_DO_NOT_CLOSE_ON_ESCAPE, false);
    MoveWindow(&area);
    g_effectArea = this;
    return TRUE;
}

// Fitting and showing need a window handle, so a window without one is not taken. Several windows
// may share a tab id and are then shown together.
void CExplorerLayoutWindow::AddTabWindow(int tabId, std::shared_ptr<CWnd> window)
{
    if (!window || !window->m_hWnd)
        return;
    m_tabWindows.push_back({tabId, std::move(window)});
    FitToPageArea(m_tabWindows.back());
    ShowWindowOfCurrentTab();
}

// Compares ownership, not addresses: neither side ordering before the other means both share one
// control block. This also finds a window held through an aliasing pointer into a larger object.
void CExplorerLayoutWindow::RemoveTabWindowsOwnedWith(const std::shared_ptr<void>& owner)
{
    std::erase_if(m_tabWindows, [&](const TabWindow& tab) {
        return !tab.window.owner_before(owner) && !owner.owner_before(tab.window);
    });
}

void CExplorerLayoutWindow::SetPageTop(int top)
{
    m_pageTop = top;
    for (const TabWindow& tab : m_tabWindows)
        FitToPageArea(tab);
}

RECT CExplorerLayoutWindow::GetPageArea() const
{
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    // Keeps the area from turning upside down: with a client height of 100, a page top of 30 gives
    // 30..100, and one of 150 gives the empty area 100..100.
    client.top = std::min(client.bottom, client.top + m_pageTop);
    return client;
}

namespace {

// The pages and containers at or below the window, not those inside them.
void CollectPages(HWND window, std::vector<CWnd*>& pages)
{
    // Gives null for a window without a permanent CWnd object. Both casts then fail and the search
    // goes on among its children.
    CWnd* object = CWnd::FromHandlePermanent(window);
    if (dynamic_cast<CNonModalObjectDialog*>(object) || dynamic_cast<UberDialog*>(object)) {
        pages.push_back(object);
        return;
    }
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        CollectPages(child, pages);
}

} // namespace

std::vector<CWnd*> CExplorerLayoutWindow::GetSubWindows() const
{
    std::vector<CWnd*> pages;
    for (const TabWindow& tab : m_tabWindows)
        if (tab.window->m_hWnd)
            CollectPages(tab.window->m_hWnd, pages);
    return pages;
}

void CExplorerLayoutWindow::ShowWindowOfCurrentTab()
{
    // Hidden first: a tab's window never lies under another one.
    for (const TabWindow& tab : m_tabWindows)
        if (tab.tabId != m_currentTab && tab.window->m_hWnd)
            tab.window->ShowWindow(SW_HIDE);
    for (const TabWindow& tab : m_tabWindows)
        if (tab.tabId == m_currentTab && tab.window->m_hWnd)
            tab.window->ShowWindow(SW_SHOW);
}

void CExplorerLayoutWindow::FitToPageArea(const TabWindow& tab)
{
    int rule = 0;
    if (CZQLayoutManager* layout = GetLayoutManager(); layout && layout->FindRule(tab.window.get(), nullptr, &rule))
        return;
    // MoveWindow takes coordinates of the window's own parent, while the page area is in this
    // window's. A window that sits deeper would land in the wrong place.
    if (!tab.window->m_hWnd || ::GetParent(tab.window->m_hWnd) != m_hWnd)
        return;
    const RECT area = GetPageArea();
    tab.window->MoveWindow(&area);
}

// From tab 1394, asking for 1393 switches and tells the listeners; asking for 1394, 1396 or 42
// only answers 1394.
int CExplorerLayoutWindow::ActivateTab(int tabId)
{
    if (ShowTab(tabId))
        TellTabActivated(tabId);
    return m_currentTab;
}

bool CExplorerLayoutWindow::ShowTab(int tabId)
{
    if (tabId < EXPLORER_TAB_FIRST || tabId > EXPLORER_TAB_LAST_SWITCHED || tabId == m_currentTab)
        return false;
    // Set before the windows change and the listeners hear of it, so GetCurrentTab already gives
    // the new tab to them.
    m_currentTab = tabId;
    ShowWindowOfCurrentTab();
    return true;
}

void CExplorerLayoutWindow::TellTabActivated(int tabId) { m_listeners.NotifyTabActivated(this, tabId); }

LRESULT CExplorerLayoutWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class handles the message first; the listeners and the tab windows follow.
    const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
    if (message == WM_SHOWWINDOW)
        m_listeners.NotifyShown(this, wParam != 0);
    else if (message == WM_SIZE)
        for (const TabWindow& tab : m_tabWindows)
            FitToPageArea(tab);
    return result;
}

bool CreateEffectPageWindow(CWnd& window, CWnd* parent, int tabId)
{
    if (auto* container = dynamic_cast<UberDialog*>(&window))
        return container->CreateContainer(parent);
    auto* page = dynamic_cast<CNonModalObjectDialog*>(&window);
    if (!page)
        return false;
    // Set before the window is made, so the page already knows its tab when creation activates it.
    page->SetExplorerTabId(tabId);
    // Creating the window activates the page; one of a tab behind is
    // switched off again.
    if (!page->CreatePage(parent))
        return false;
    const CExplorerLayoutWindow* area = GetExplorerLayoutWindow();
    // With tab 1394 in front, a page made for 1392 is switched off here. Without an effect area
    // the page stays as creation left it.
    if (area && area->GetCurrentTab() != tabId && page->IsActive())
        page->SetActive(false);
    return true;
}
