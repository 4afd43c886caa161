#include "effectpages/EffectAreaHost.h"

#include "effectpages/EasyFxPageEntries.h"
#include "effectpages/NonModalObjectDialog.h"
#include "effectpages/UberDialog.h"
#include "gui/core/LayoutManager.h"

#include <algorithm>
#include <utility>

namespace {

CExplorerLayoutWindow* g_effectArea = nullptr;

} // namespace

CExplorerLayoutWindow* GetExplorerLayoutWindow() { return g_effectArea; }

void CExplorerLayoutWindowKRVTListenerAccu::ForEach(const std::function<void(CExplorerLayoutWindowKRVTListener*)>& call)
{
    const auto snapshot = m_listeners;
    for (CExplorerLayoutWindowKRVTListener* listener : snapshot)
        if (m_listeners.count(listener))
            call(listener);
}

void CExplorerLayoutWindowKRVTListenerAccu::NotifyOnce(
    uint32_t kind, const std::function<void(CExplorerLayoutWindowKRVTListener*)>& call)
{
    // A listener that starts an event of the kind being sent is not heard.
    if (m_busy & kind)
        return;
    m_busy |= kind;
    ForEach(call);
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
    // Pages leave first: their windows tell their listeners they go.
    for (Page& page : m_pages)
        if (page.window->m_hWnd)
            page.window->DestroyWindow();
    m_pages.clear();
    if (m_hWnd)
        DestroyWindow();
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

CWnd* CExplorerLayoutWindow::AddPage(int tabId, const char* dialogName)
{
    CWnd* page = AddPage(tabId, CreateEffectPage(dialogName));
    if (page)
        m_pages.back().dialogName = dialogName;
    return page;
}

void CExplorerLayoutWindow::AddTabWindow(int tabId, std::shared_ptr<CWnd> window)
{
    if (!window || !window->m_hWnd)
        return;
    m_pages.push_back({tabId, std::move(window), {}});
    FitToPageArea(m_pages.back());
    ShowPagesOfCurrentTab();
}

void CExplorerLayoutWindow::RemovePagesOwnedWith(const std::shared_ptr<void>& owner)
{
    std::erase_if(m_pages, [&](const Page& page) {
        return !page.window.owner_before(owner) && !owner.owner_before(page.window);
    });
}

CWnd* CExplorerLayoutWindow::ShowSubPage(int tabId, const char* dialogName)
{
    CWnd* shown = nullptr;
    for (const Page& page : m_pages)
        if (page.tabId == tabId && page.dialogName == dialogName)
            shown = page.window.get();
    // Chosen before it is made, so that it comes up shown.
    std::string previous = std::exchange(m_subPages[tabId], dialogName);
    if (!shown)
        shown = AddPage(tabId, dialogName);
    if (!shown) {
        m_subPages[tabId] = std::move(previous);
        return nullptr;
    }
    ShowPagesOfCurrentTab();
    return shown;
}

std::string CExplorerLayoutWindow::GetShownSubPage(int tabId) const
{
    const auto it = m_subPages.find(tabId);
    return it == m_subPages.end() ? std::string() : it->second;
}

CWnd* CExplorerLayoutWindow::AddPage(int tabId, std::shared_ptr<CWnd> window)
{
    if (auto* container = dynamic_cast<UberDialog*>(window.get()))
        return AddContainer(tabId, container, window);
    auto* page = dynamic_cast<CNonModalObjectDialog*>(window.get());
    if (!page || !m_hWnd)
        return nullptr;
    page->SetExplorerTabId(tabId);
    // Creating the window activates the page; one of a hidden tab is
    // switched off again below.
    if (!page->CreatePage(this))
        return nullptr;
    const RECT client = GetPageArea(tabId);
    page->MoveWindow(&client);
    page->SetHostedCursor();
    m_pages.push_back({tabId, window, {}});
    ShowPagesOfCurrentTab();
    if (tabId != m_currentTab && page->IsActive())
        page->SetActive(false);
    else if (tabId == m_currentTab)
        page->RefreshObject(true); // it was created hidden, without object
    return page;
}

CWnd* CExplorerLayoutWindow::AddContainer(int tabId, UberDialog* container, std::shared_ptr<CWnd> window)
{
    if (!m_hWnd || !container->CreateContainer(this))
        return nullptr;
    const RECT client = GetPageArea(tabId);
    container->MoveWindow(&client);
    m_pages.push_back({tabId, std::move(window), {}});
    ShowPagesOfCurrentTab();
    if (tabId == m_currentTab)
        (void)container->RefreshSubWindows(true);
    else // made hidden: what it borrowed goes back
        container->ShowSubWindows(false);
    return container;
}

void CExplorerLayoutWindow::SetPageTop(int top)
{
    m_pageTop = top;
    FitPagesToClient();
}

RECT CExplorerLayoutWindow::GetPageArea() const
{
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    client.top = std::min(client.bottom, client.top + m_pageTop);
    return client;
}

void CExplorerLayoutWindow::SetPageRightStrip(int tabId, int width)
{
    m_rightStrips[tabId] = width;
    FitPagesToClient();
}

RECT CExplorerLayoutWindow::GetPageArea(int tabId) const
{
    RECT area = GetPageArea();
    if (const auto it = m_rightStrips.find(tabId); it != m_rightStrips.end())
        area.right = std::max(area.left, area.right - it->second);
    return area;
}

std::vector<CWnd*> CExplorerLayoutWindow::GetSubWindows() const
{
    std::vector<CWnd*> windows;
    for (const Page& page : m_pages)
        windows.push_back(page.window.get());
    return windows;
}

bool CExplorerLayoutWindow::IsAtHome(const Page& page) const
{
    return page.window->m_hWnd && ::GetParent(page.window->m_hWnd) == m_hWnd;
}

bool CExplorerLayoutWindow::IsShown(const Page& page) const
{
    if (page.tabId != m_currentTab)
        return false;
    const std::string chosen = GetShownSubPage(page.tabId);
    return chosen.empty() || page.dialogName.empty() || page.dialogName == chosen;
}

void CExplorerLayoutWindow::ShowPagesOfCurrentTab()
{
    // Hidden first: a page shown alone never lies under another one.
    for (Page& page : m_pages)
        if (!IsShown(page) && IsAtHome(page))
            page.window->ShowWindow(SW_HIDE);
    for (Page& page : m_pages)
        if (IsShown(page))
            page.window->ShowWindow(SW_SHOW);
}

void CExplorerLayoutWindow::FitPagesToClient()
{
    // Containers first: a container's layout places what it borrows even
    // while it is back here, where it then takes its own place again.
    for (bool containers : {true, false})
        for (Page& page : m_pages)
            if (IsAtHome(page) && (dynamic_cast<UberDialog*>(page.window.get()) != nullptr) == containers)
                FitToPageArea(page);
}

void CExplorerLayoutWindow::FitToPageArea(const Page& page)
{
    int rule = 0;
    if (CZQLayoutManager* layout = GetLayoutManager(); layout && layout->FindRule(page.window.get(), nullptr, &rule))
        return;
    const RECT area = GetPageArea(page.tabId);
    page.window->MoveWindow(&area);
}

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
    m_currentTab = tabId;
    ShowPagesOfCurrentTab();
    return true;
}

void CExplorerLayoutWindow::TellTabActivated(int tabId)
{
    m_listeners.NotifyTabActivated(this, tabId);
    if (tabId != m_currentTab)
        return;
    // The pages in a container were activated hidden: they take the
    // selection now that they show.
    for (Page& page : m_pages)
        if (auto* container = dynamic_cast<UberDialog*>(page.window.get()); container && page.tabId == tabId)
            (void)container->RefreshSubWindows(true);
}

LRESULT CExplorerLayoutWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
    if (message == WM_SHOWWINDOW)
        m_listeners.NotifyShown(this, wParam != 0);
    else if (message == WM_SIZE)
        FitPagesToClient();
    return result;
}
