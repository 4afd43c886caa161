// The pages of a test on the effect area's tabs, held as the Media Pool
// holds them: each tab shows a window of its own, and a tab's pages are made
// in its window.
#pragma once

#include "PlainWindowClass.h"

#include "effectpages/EasyFxPageEntries.h"
#include "effectpages/EffectAreaHost.h"
#include "effectpages/NonModalObjectDialog.h"
#include "effectpages/UberDialog.h"

#include <map>
#include <memory>
#include <vector>

class EffectTabPages {
public:
    explicit EffectTabPages(CExplorerLayoutWindow& area) : m_area(area) {}
    ~EffectTabPages()
    {
        // The pages go first: they tell their listeners they go.
        for (const std::shared_ptr<CWnd>& page : m_pages)
            if (page->m_hWnd)
                page->DestroyWindow();
    }
    EffectTabPages(const EffectTabPages&) = delete;
    EffectTabPages& operator=(const EffectTabPages&) = delete;

    // The page filling its tab's window, holding the current object when
    // its tab is in front; null when its window cannot be made.
    CWnd* Add(int tab, std::shared_ptr<CWnd> page)
    {
        CWnd* window = TabWindow(tab);
        if (!page || !window || !CreateEffectPageWindow(*page, window, tab))
            return nullptr;
        RECT client{};
        window->GetClientRect(&client);
        page->MoveWindow(&client);
        page->ShowWindow(SW_SHOW);
        auto* container = dynamic_cast<UberDialog*>(page.get());
        if (tab != m_area.GetCurrentTab() && container)
            container->ShowSubWindows(false);
        else if (container)
            (void)container->RefreshSubWindows(true);
        else if (tab == m_area.GetCurrentTab())
            static_cast<CNonModalObjectDialog*>(page.get())->RefreshObject(true);
        m_pages.push_back(page);
        return page.get();
    }
    // The same for a page of the entry table.
    CWnd* Add(int tab, const char* dialogName) { return Add(tab, CreateEffectPage(dialogName)); }

private:
    CWnd* TabWindow(int tab)
    {
        std::shared_ptr<CWnd>& window = m_tabWindows[tab];
        if (!window) {
            window = std::make_shared<CWnd>();
            if (!window->CreateEx(0, tev::test::PlainWindowClass(), "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 10, 10,
                                  m_area.m_hWnd, nullptr)) {
                window.reset();
                return nullptr;
            }
            m_area.AddTabWindow(tab, window);
        }
        return window.get();
    }

    CExplorerLayoutWindow& m_area;
    std::map<int, std::shared_ptr<CWnd>> m_tabWindows;
    std::vector<std::shared_ptr<CWnd>> m_pages;
};
