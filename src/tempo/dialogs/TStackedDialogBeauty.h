// A dialog that holds several page dialogs at one place inside itself and
// shows one at a time, as a wizard does. The derived dialog makes the page
// objects (CreatePage) and hears when a page is shown or hidden.
#pragma once

#include "platform/mfc/Dialog.h"

#include <list>
#include <memory>

class TStackedDialogBeauty;

// One page of a stacked dialog. Every hook does nothing unless a page needs it.
class TStackedPageBeauty : public CDialog {
public:
    TStackedPageBeauty(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

    virtual void OnPageActivated() {}
    virtual void OnPageDeactivated() {}
    virtual void OnPageCreated() {}
    virtual void OnPageDestroy() {}
    virtual void RefreshPage(int) {}
};

struct StackedPageEntry {
    int created = 0;
    int visible = 0;
    int templateId = 0;
    std::unique_ptr<TStackedPageBeauty> page;
    TStackedDialogBeauty* owner = nullptr;
    int user1 = 0, user2 = 0, user3 = 0;

    // Shows the page right after `window` in the z-order, in place.
    void SetZOrderAfter(CWnd* window);
    void RefreshEntry(int value);
};

class TStackedDialogBeauty : public CDialog {
public:
    TStackedDialogBeauty(int frameControlId, UINT templateId, CWnd* parent);
    ~TStackedDialogBeauty() override = default;

    virtual TStackedPageBeauty* CreatePage(int templateId) = 0;
    virtual void OnPageShown(int templateId, int shown) = 0;

    BOOL OnInitDialog() override;

    StackedPageEntry* AddPage(int templateId, int user1, int user2, int user3);
    void RemovePage(StackedPageEntry* entry);

    void ShowPage(int templateId);
    void ShowFirstPage();
    void ShowNextPage();
    void ShowPreviousPage();
    void HideVisiblePage();

    int GetVisiblePageIndex() const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    StackedPageEntry* FindVisiblePage();
    StackedPageEntry* FindPage(int templateId);
    StackedPageEntry* GetFirstPage();
    StackedPageEntry* GetLastPage();

protected:
    void OnDestroy();

private:
    void Show(StackedPageEntry& entry);
    void Hide(StackedPageEntry& entry);
    void DestroyPage(StackedPageEntry& entry);
    // The entry beside the visible one (+1 or -1), or the end of the list
    // that `step` leads to when none is visible or the visible one is there.
    StackedPageEntry* Neighbour(int step);

    int m_frameControlId;
    std::list<StackedPageEntry> m_pages;

    DECLARE_MESSAGE_MAP()
};
