// A small generic wizard on the skinned dialog base: a modal dialog whose
// frame control holds a stack of page dialogs, one of them shown, with Back
// and Next buttons. Commands of controls on a page reach the wizard.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>
#include <vector>

class CWizardDlg;

// Command ids of the frame's buttons.
constexpr UINT IDC_WIZARD_BACK = 5301;
constexpr UINT IDC_WIZARD_NEXT = 5302;

class CWizardPage : public CZQPako_BeautyDialog {
public:
    CWizardPage() = default;
    void SetWizard(CWizardDlg* wizard) { m_wizard = wizard; }
    CWizardDlg* GetWizard() const { return m_wizard; }
    // The first ancestor window that is a dialog.
    CWnd* FindParentDialog() const;

    BOOL OnInitDialog() override;
    // Each page loads its layout here.
    virtual bool LoadLayout() { return true; }

protected:
    // Commands, notifications, scrolls and clicks go to the wizard.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CWizardDlg* m_wizard = nullptr;
};

// What a wizard consists of: its dialog, the frame that holds the pages,
// and up to five pages, each a dialog template and the way to make its
// object (a page class that can make itself).
struct WizardDescriptor {
    static constexpr int kMaxPages = 5;
    struct Page {
        UINT dialogId = 0;
        CWizardPage* (*create)() = nullptr;
    };
    UINT dialogId = 0;
    UINT frameId = 0;
    int32_t pageCount = 0;
    Page pages[kMaxPages]{};
};

class CWizardDlg : public CZQPako_BeautyDialog {
public:
    CWizardDlg(const WizardDescriptor& descriptor, CWnd* parent);
    ~CWizardDlg() override;

    BOOL OnInitDialog() override;
    // The shown page's index, or the limit an index outside the pages
    // runs into; nothing changes then.
    int SetPage(int index);
    void SetPageByWnd(CWizardPage* page);
    CWnd* GetDlgItemAnyPage(int id);
    CWizardPage* GetPageWithControl(int id);
    // Radio-group exchange for a group whose first button may lie on any page.
    void ExchangeOnPage(CDataExchange* exchange, int id, int& value);
    int GetPageCount() const { return int(m_pages.size()); }
    int GetCurrentPage() const { return m_current; }
    CWizardPage* GetPage(int index) const;

    virtual bool LoadLayout() { return true; }
    virtual void CreatePages();
    virtual void LayoutPages();
    virtual void DeletePages();
    virtual void UpdateButtons(int index);
    virtual int OnPageShown(int index) { return index; }
    virtual bool CanShowPage(int) { return true; }
    virtual int PrevPageIndex() { return m_current - 1; }
    virtual int NextPageIndex() { return m_current + 1; }
    virtual void OnFinish() {}

protected:
    void CenterPage(CWizardPage* page);
    CWizardPage* FindPageOfControl(int id);
    void OnNext();
    void OnBack();
    DECLARE_MESSAGE_MAP()

    WizardDescriptor m_descriptor;
    std::vector<CWizardPage*> m_pages;
    int m_current = -1;
};
