// The tabbed property dialog: a skinned dialog whose tab control holds one
// page window per entry of a page table. Every command of every page is
// routed through the dialog's own message map, one exchange runs over all
// pages, and the dialog closes only when every page accepted its data.
// Pages are skinned dialogs without a frame that forward their commands to
// the dialog above them and, inside a tab control, their OK and Cancel.
#pragma once

#include "gui/controls/TabCtrl.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class COrvexPropertyPage;
using PropertyPageFactory = COrvexPropertyPage* (*)(CWnd* parent);

struct PropertyPageEntry {
    int32_t templateId;
    uintptr_t caption; // a string id below 0x10000, else a pointer to the text
    PropertyPageFactory pageClass;
};

constexpr int kMaxPropertyPages = 16;
constexpr int32_t PROPERTY_FIT_PAGES = 0x1; // fit pages and dialog to the largest page

struct PropertyPageTable {
    int32_t dialogTemplate;
    int32_t tabControlId;
    int32_t initialPage; // a page template id, or a control whose page is shown (and focused)
    int32_t pageCount;
    int32_t flags;
    PropertyPageEntry entries[kMaxPropertyPages];
};

// The tab buttons' ids start here, one per table entry.
constexpr UINT kFirstPropertyTabButton = 4845;
constexpr UINT kPropertyTabControl = 1169;

class COrvexPropertyDialog : public CZQPako_BeautyDialog,
                             public CZQ_TabCtrlListener,
                             public CZQ_BeautyDialogDesignerListener {
public:
    COrvexPropertyDialog(const PropertyPageTable& table, CWnd* parent);
    ~COrvexPropertyDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL DestroyWindow() override;
    virtual void UpdateControlsUI();

    void CreatePropertyPages();
    void DestroyPages();
    bool SelectPage(int index);
    bool SelectPageById(int32_t templateId);
    // The dialog's own child with that id, else the first page's that has one.
    CWnd* FindControl(int id);
    // The page holding the control, made the window of the exchange; null
    // when the control is missing or on no page.
    COrvexPropertyPage* FindControlPage(CDataExchange* dx, int id);
    // Tab and Shift+Tab over the tab stops of the dialog and all pages;
    // with Ctrl the next or previous page.
    void MoveFocus();
    bool LoadDialogSkin();

    static void SetupTabButtons(CZQ_TabCtrl& tabs, CWnd* owner, const tagsZQUniButtonTemplate* buttonTemplate,
                                const PropertyPageTable& table, int* count);

    // ---- the page-aware exchange: false (and nothing done) when no page
    // holds the control or an earlier step of the exchange failed; a failing
    // step selects the control's page and focuses the control ----
    bool ExchangeInt(CDataExchange* dx, int id, int& value);
    bool ExchangeCheck(CDataExchange* dx, int id, bool& value);
    bool ExchangeCheckBits(CDataExchange* dx, int id, int32_t& field, int32_t mask, int32_t checkedValue,
                           int32_t uncheckedValue);
    bool ExchangeCheckValue(CDataExchange* dx, int id, int32_t& field, int32_t value);

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    COrvexPropertyPage* Page(int index) const { return m_pages[static_cast<size_t>(index)]; }
    CZQ_TabCtrl& Tabs() { return m_tabs; }
    const PropertyPageTable& Table() const { return m_table; }
    bool IsInitialised() const { return m_initialised; }

    void OnTabCtrlPaint(const CZQ_Sender& sender, CDC* dc, const RECT* area) override;
    void OnSetupUnknownControl(CZQ_Sender* sender, const std::string& name, const std::string& templateName,
                               const RECT&, bool, HWND*, int*, CZQControlTemplateCacheEntry* file) override;

protected:
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()
    // Runs one exchange step on the control's page: the step's result, false
    // without a page.
    bool OnPage(CDataExchange* dx, int id, const std::function<void()>& step);
    // The failed step's page comes to the front with its control focused.
    void ShowFailedControl(COrvexPropertyPage* page, int id);

private:
    void PlaceBelowTabs(COrvexPropertyPage* page);
    void FitPagesToContent();
    void SelectInitialPage();
    void UpdateControlsOf(CWnd* parent, int& index);

    CZQ_TabCtrl m_tabs;
    PropertyPageTable m_table;
    std::vector<COrvexPropertyPage*> m_pages;
    std::vector<bool> m_created;
    bool m_initialised = false;
    UINT_PTR m_updateTimer = 0;
    bool m_updatePending = false;
};

// The frame around a tab control's pages below its row of tab buttons, on
// the dialog's background.
void PaintPropertyTabFrame(CZQ_TabCtrl& tabs, CDC* dc, const RECT* area, COLORREF background);

class COrvexPropertyPage : public CZQPako_BeautyDialog {
public:
    explicit COrvexPropertyPage(CWnd* parent = nullptr);

    BOOL CreatePage(int32_t templateId, CWnd* parent);
    int32_t TemplateId() const { return m_pageTemplateId; }
    // Validates the page's data: UpdateData in the save direction.
    bool SaveData();
    virtual bool LoadPageSkin();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    int32_t m_pageTemplateId = 0;
    SIZE m_lastSize{0, 0};
};

// The display page of the system settings; a page like any other.
class CDisplayOrvexPropertyPage : public COrvexPropertyPage {
public:
    using COrvexPropertyPage::COrvexPropertyPage;
};

template <typename Page>
COrvexPropertyPage* CreatePropertyPageOf(CWnd* parent)
{
    return new Page(parent);
}

// The layout number of a page template ("CNSDPage%02d.ini"); 0 for none.
int PropertyPageLayoutNumber(int32_t templateId);
// Inside a tab control a page's OK or Cancel is posted to the dialog that
// owns the tab control; false when the page stands alone.
bool PostToTabPageOwner(CWnd* page, UINT command);
// The nearest ancestor that is a property dialog, or null.
COrvexPropertyDialog* FindPropertyDialogAbove(CWnd* window);
// Moves every child of the window by half of (previous - now) while the
// previous size is still empty (the first size of a page).
void CenterChildren(CWnd* window, SIZE previous, SIZE now);
