// The sub-windows of a tab's explorer window: the effect, decoration, title
// and fade pages its layout places ("IDC_DIALOG_" controls), made hidden
// with the window and shown by the custom layouts of the tab's buttons.
#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "effectpages/EasyFxPageEntries.h"
#include "effectpages/EffectAreaHost.h"
#include "effectpages/NonModalObjectDialog.h"
#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "gui/composite/ScrollView.h"
#include "gui/composite/TreeListView.h"
#include "gui/composite/WndEnclosingCWnd.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/LayoutManager.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace {

// The name a container's layout gives the list it borrows.
constexpr const char* kLentListName = "IDC_ZQTLC1";

// Whether a plain or "fs::" location names a folder that exists; the
// other kinds are the list's to judge.
bool IsBrowsable(const std::string& location)
{
    if (location.empty())
        return false;
    const bool plain = location.rfind("::") != 2;
    if (!plain && location.rfind("fs::", 0) != 0)
        return true;
    std::error_code error;
    return std::filesystem::is_directory(plain ? location : location.substr(4), error);
}

void Relayout(CWnd* window)
{
    auto* dialog = dynamic_cast<CZQ_BeautyDialog*>(window);
    if (!dialog || !dialog->GetSafeHwnd())
        return;
    RECT client{};
    dialog->GetClientRect(&client);
    (void)dialog->ApplyLayout(client.right, client.bottom);
}

} // namespace

CExplorerConfigEasyKRVT::~CExplorerConfigEasyKRVT()
{
    CZQ_ToolBar* toolBar = std::exchange(m_currentToolBar, nullptr);
    if (m_viewStatePending) {
        SaveToolBarOrders(toolBar);
        m_viewStatePending = false;
    }
    // A container gives the list back as its window goes.
    for (auto& [name, record] : m_subWindows) {
        ReleasePage(record);
        if (record.enclosing && record.enclosing->GetSafeHwnd())
            record.enclosing->DestroyWindow();
    }
    m_shownSubWindows.clear();
    m_subWindows.clear();
}

CRefCountPtr<CWnd> CExplorerConfigEasyKRVT::CreateSubWindowPage(const std::string& name)
{
    CRefCountPtr<CWnd> page = CreateEffectPage(name.c_str());
    if (auto* container = dynamic_cast<UberDialog*>(page.get()))
        container->AddCreator(kLentListName, this, nullptr);
    return page;
}

SubWindowRecord CExplorerConfigEasyKRVT::CreateSubWindowRecord(const std::string& name)
{
    SubWindowRecord record;
    record.page = CreateSubWindowPage(name);
    record.templateId = SubWindowTemplateId(name);
    record.name = name;
    return record;
}

std::vector<CWnd*> CExplorerConfigEasyKRVT::GetShownSubWindowPages() const
{
    std::vector<CWnd*> pages;
    for (const std::string& name : m_shownSubWindows)
        if (const auto it = m_subWindows.find(name);
            it != m_subWindows.end() && it->second.page && it->second.page->GetSafeHwnd())
            pages.push_back(it->second.page.get());
    return pages;
}

void CExplorerConfigEasyKRVT::ReleasePage(SubWindowRecord& record)
{
    if (record.scrollView) {
        (void)record.scrollView->SetContent(nullptr);
        if (record.scrollView->GetSafeHwnd())
            record.scrollView->ShowWindow(SW_HIDE);
    }
    if (record.page && record.page->GetSafeHwnd())
        record.page->DestroyWindow();
    record.page.reset();
    if (record.enclosing)
        (void)record.enclosing->SetHostedWindow(nullptr);
}

void CExplorerConfigEasyKRVT::ShowPage(SubWindowRecord& record)
{
    CZQExplorerMainWindow* window = GetMainWindow();
    if (!record.enclosing || !record.enclosing->GetSafeHwnd() || !window)
        return;
    ReleasePage(record);
    record.page = CreateSubWindowPage(record.name);
    if (!record.page || !CreateEffectPageWindow(*record.page, window, m_tabId)) {
        record.page.reset();
        return;
    }
    // A page in a scroll view takes the view's drag cursor.
    if (auto* page = dynamic_cast<CNonModalObjectDialog*>(record.page.get()); page && record.scrollView)
        (void)page->SetHostedCursor();
    // A scrolled page keeps its own size; the view fills the child window.
    CZQ_ScrollView* view = record.scrollView && record.scrollView->GetSafeHwnd() ? record.scrollView.get() : nullptr;
    CWnd* hosted = view ? static_cast<CWnd*>(view) : record.page.get();
    (void)record.enclosing->SetHostedWindow(hosted);
    if (view) {
        (void)view->SetContent(record.page.get());
        record.page->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT client{};
    record.enclosing->GetClientRect(&client);
    hosted->MoveWindow(&client);
    record.enclosing->ShowWindow(SW_SHOW);
    hosted->ShowWindow(SW_SHOW);
    record.page->ShowWindow(SW_SHOW);
    if (view)
        view->UpdateScrollBars(true);
}

void CExplorerConfigEasyKRVT::SelectLayoutSet(int set)
{
    CZQExplorerMainWindow* window = GetMainWindow();
    CZQLayoutManager* layout = window ? window->GetLayoutManager() : nullptr;
    if (layout && set >= 0 && set < layout->GetRuleSetCount())
        (void)layout->SelectRuleSet(set);
    Relayout(window);
}

void CExplorerConfigEasyKRVT::BrowseFileList(const std::string& location)
{
    CZQExplorerZqtlcFileList* list = m_lendable ? m_lendable : GetActiveExplorerFileList();
    if (!list || location.empty())
        return;
    const std::string path = PathKindOf(location.c_str()) == NoPathKind ? "fs::" + location : location;
    list->Navigate(path.c_str());
}

void CExplorerConfigEasyKRVT::BrowseActiveList(const std::string& location)
{
    m_currentFolder = location;
    // The list a container shows follows the layout's folder; a layout of
    // pages alone leaves the list where it is.
    if (location.rfind(kCustomLayoutPrefix, 0) != 0)
        BrowseFileList(location);
    else if (std::string inner = location; ResolveInnerLocation(inner) && IsBrowsable(inner))
        BrowseFileList(inner);
    ShowLocation(location);
}

void CExplorerConfigEasyKRVT::ShowLocation(const std::string& location)
{
    if (location.rfind(kCustomLayoutPrefix, 0) == 0)
        ShowSubWindows(location);
    else
        ShowFileListAgain();
}

void CExplorerConfigEasyKRVT::ShowSubWindows(const std::string& location)
{
    const std::set<std::string> wanted = ParseLayoutNames(location);
    SelectLayoutSet(std::max(0, ParseLayoutSetNumber(location)));
    if (wanted != m_shownSubWindows) {
        std::vector<std::string> newlyShown;
        for (const std::string& name : wanted)
            if (!m_shownSubWindows.count(name) && m_subWindows.count(name))
                newlyShown.push_back(name);
        // The pages that leave go first: a page never lies under another one.
        for (const std::string& name : m_shownSubWindows)
            if (const auto it = m_subWindows.find(name); it != m_subWindows.end() && !wanted.count(name)) {
                ReleasePage(it->second);
                if (it->second.enclosing && it->second.enclosing->GetSafeHwnd())
                    it->second.enclosing->ShowWindow(SW_HIDE);
            }
        for (const std::string& name : newlyShown) {
            SubWindowRecord& record = m_subWindows[name];
            ShowPage(record);
            // A container shown takes the list.
            if (auto* container = dynamic_cast<UberDialog*>(record.page.get()))
                (void)ShowSubWindow(container, true);
        }
        m_shownSubWindows = wanted;
        bool anyShown = false;
        for (const std::string& name : wanted)
            anyShown |= m_subWindows.count(name) && m_subWindows[name].page;
        if (anyShown) {
            ActivateShownSubWindows(true);
            // The list shows only inside a container that borrowed it.
            if (CWnd* control = LendableControl(); control && IsFileListAtHome())
                control->ShowWindow(SW_HIDE);
            m_directoriesShown = false;
        }
        ShowBrowseControls(false);
        if (CZQExplorerMainWindow* window = GetMainWindow())
            window->Invalidate(TRUE);
    }
    for (CWnd* page : GetShownSubWindowPages()) {
        Relayout(page);
        page->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    }
}

void CExplorerConfigEasyKRVT::ShowFileListAgain()
{
    ReturnFileList();
    SelectLayoutSet(0);
    if (CWnd* control = LendableControl())
        control->ShowWindow(SW_SHOW);
    ShowBrowseControls(AreBrowseControlsShown());
    for (const std::string& name : m_shownSubWindows)
        if (const auto it = m_subWindows.find(name); it != m_subWindows.end())
            ReleasePage(it->second);
    m_shownSubWindows.clear();
    for (auto& [name, record] : m_subWindows)
        if (record.enclosing && record.enclosing->GetSafeHwnd())
            record.enclosing->ShowWindow(SW_HIDE);
}

void CExplorerConfigEasyKRVT::ShowBrowseControls(bool show)
{
    CZQExplorerMainWindow* window = GetMainWindow();
    if (!window)
        return;
    for (const char* name :
         {"IDC_BTN_EXPBROWSEUP", "IDC_CBB_EXPDRIVE", "IDC_CBB_EXPOPTIONS", "IDC_CBB_EXPPATH", "IDC_BTN_EXPDIRECTORIES"})
        if (CWnd* control = window->GetControlWindow(name); control && control->GetSafeHwnd())
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CExplorerConfigEasyKRVT::ActivateNamedSubWindow(const std::string& name, bool flag)
{
    const auto it = m_subWindows.find(name);
    CWnd* page = it == m_subWindows.end() ? nullptr : it->second.page.get();
    if (auto* effectPage = dynamic_cast<CNonModalObjectDialog*>(page); effectPage && effectPage->GetSafeHwnd()) {
        // A page of a tab that does not show waits for its tab.
        if (flag && !effectPage->IsWindowVisible()) {
            if (effectPage->IsActive())
                effectPage->SetActive(false);
        } else
            effectPage->RefreshObject(flag);
    } else if (auto* container = dynamic_cast<UberDialog*>(page); container && container->GetSafeHwnd())
        (void)container->RefreshSubWindows(flag);
}

void CExplorerConfigEasyKRVT::ActivateShownSubWindows(bool flag)
{
    for (const std::string& name : m_shownSubWindows)
        ActivateNamedSubWindow(name, flag);
}
