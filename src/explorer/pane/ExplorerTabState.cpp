// What a tab's configuration keeps across its life: its number among the
// configurations, the tab's first visit, the tool-bar orders its record
// stores, and the explorer window's showing.
#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "explorer/pane/ExplorerViewState.h"

#include "explorer/library/MainWindow.h"
#include "gui/composite/ToolBar.h"
#include "gui/controls/UniButton.h"
#include "gui/core/LayoutManager.h"

#include <tuple>

namespace {

constexpr int kImportTab = 1391, kEffectsTab = 1394;
constexpr const char* kDatabaseButtonId = "IDC_BUTTON_DATABASE";

// Only ever counts up: a configuration made later never takes an earlier one's number.
int g_madeConfigurations = 0;

} // namespace

CExplorerConfigEasyKRVT::CExplorerConfigEasyKRVT()
{
    m_translationHandler = CreateTranslationHandler(1);
    m_instanceIndex = g_madeConfigurations++;
    m_tabVisited = m_instanceIndex == 0;
}

void CExplorerConfigEasyKRVT::SaveToolBarOrders(CZQ_ToolBar* toolBar)
{
    if (!IsViewStateStoreOn() || !m_viewState)
        return;
    StoreViewState(true);
    for (const auto& [tab, map, key] : {std::tuple{kImportTab, &m_viewState->align, "align"},
                                        std::tuple{kEffectsTab, &m_viewState->secondalign, "secondalign"}})
        if (const TabToolBar& record = m_tabToolBars[tab]; record.orderKnown)
            StoreToolBarOrder(record.toolBar.get(), *map, key);
    // The tab tool bars' sheets scroll down, not across.
    if (toolBar)
        m_viewState->lastScrollPos = -toolBar->GetScrollOffset(false);
}

void CExplorerConfigEasyKRVT::OnMainWindowShown()
{
    for (const auto& [tab, record] : m_tabToolBars) {
        CZQLayoutManager* layout = record.toolBar && record.toolBar->GetSafeHwnd() ? record.toolBar->GetLayoutManager()
                                                                                   : nullptr;
        if (!layout)
            continue;
        // Each arrangement laid out once, the chosen one last again.
        const int chosen = layout->GetCurrentSet();
        RECT client{};
        record.toolBar->GetClientRect(&client);
        for (int set = 0; set < layout->GetRuleSetCount(); ++set) {
            (void)layout->SelectRuleSet(set);
            (void)record.toolBar->ApplyLayout(client.right, client.bottom);
        }
        (void)layout->SelectRuleSet(chosen);
        (void)record.toolBar->ApplyLayout(client.right, client.bottom);
    }
    const auto files = m_tabToolBars.find(kImportTab);
    CZQ_ToolBar* import = files == m_tabToolBars.end() ? nullptr : files->second.toolBar.get();
    auto* database = import && import->GetSafeHwnd()
                         ? dynamic_cast<CZQ_UniButton*>(import->FindControlByName(kDatabaseButtonId))
                         : nullptr;
    if (database && database != m_databaseButton) {
        database->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
        m_databaseButton = database;
    }
    if (m_viewState)
        m_viewState->inUse = true;
}

void CExplorerConfigEasyKRVT::OnButtonDown(const CZQ_Sender& sender, UINT keys, POINT* point)
{
    if (m_databaseButton && sender.m_pSender == static_cast<void*>(m_databaseButton)) {
        (void)OpenDatabase();
        return;
    }
    CExplorerConfigEasy::OnButtonDown(sender, keys, point);
}

void CExplorerConfigEasyKRVT::OnToolbarButtonMenu(const std::string& name)
{
    if (m_currentFolder.rfind(kCustomLayoutPrefix, 0) != 0)
        CExplorerConfigEasy::OnToolbarButtonMenu(name);
}
