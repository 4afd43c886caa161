// The hard-disk cleaning wizard: the user picks files to delete or lets the
// program look for superfluous ones, the searcher finds what belongs to them
// and which projects still use them, and the user checks in the list what
// to delete for good.
#pragma once

#include "gui/composite/TreeListListBox.h"
#include "gui/core/DialogMenuTemplates.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "maintenance/HDCleaningDialogs.h"
#include "maintenance/HDCleaningZQTLCListBox.h"
#include "maintenance/HardDiskCleaner.h"
#include "maintenance/WizardDlg.h"

#include <memory>
#include <string>

class CZQPako_ToolTip;
class CZQ_ProgressCtrl;
class CZQControlTemplateCacheEntry;

// The layout name of the file list on page 3.
inline constexpr const char* kHDCFileListName = "IDC_HDC_FILELIST_ZQTLC";

class CHardDiskCleaningDlg : public CWizardDlg,
                             public CHDCleanerListener,
                             public CZQ_ZQTLCBaseListboxListener,
                             public CZQ_BeautyDialogDesignerListener {
public:
    explicit CHardDiskCleaningDlg(CWnd* parent = nullptr);
    ~CHardDiskCleaningDlg() override;
    static WizardDescriptor Descriptor();

    BOOL OnInitDialog() override;
    bool LoadLayout() override;
    void UpdateButtons(int index) override;
    int PrevPageIndex() override;
    bool CanShowPage(int index) override;
    int OnPageShown(int index) override;

    virtual void InitData();
    virtual void InitTexts();
    virtual bool ConfigureFileList(CZQControlTemplateCacheEntry* templateFile, const std::string& templateName);

    bool ChooseFiles();
    void StartSearch();
    void UpdateSelectedTotal();
    // The note of an entry (none: the summary), after prefix; with header
    // the entry's path heads it. True when a note was made.
    bool GetNoteText(std::string* text, const std::string& prefix, IDelFile* entry, bool withHeader);
    std::string GetAllNotesText();
    void DeleteCheckedFiles();

    // The file list's life, driven by the layout of page 3.
    CWnd* CreateFileListObject();
    bool SetupFileList(CWizardPage* page, const RECT& rect, HWND* window, int* id,
                       CZQControlTemplateCacheEntry* templateFile, const std::string& templateName);
    void ReleaseFileList();

    CHardDiskCleaner& Cleaner() { return m_cleaner; }
    HDCleaningSettings& Settings() { return m_settings; }
    CHDCleaningZQTLCListBox* FileList() const { return m_list.get(); }
    CZQ_ProgressCtrl* Progress();

    // ---- the searcher's events ----
    void OnFileOffered(CHardDiskCleaner*, IDelFile* entry) override;
    void OnFileWithdrawn(CHardDiskCleaner*, IDelFile* entry) override;
    void OnCleared(CHardDiskCleaner*) override;
    void OnProgressRange(CHardDiskCleaner*, int low, int high) override;
    void OnProgressStep(CHardDiskCleaner*) override;
    void OnSearchFinished(CHardDiskCleaner*) override;
    void OnCurrentFolder(CHardDiskCleaner*, const std::string& path) override;
    void OnPhase(CHardDiskCleaner*, int phase) override;

    // ---- the list's events ----
    bool OnSelectionChanged(const CZQ_Sender&, int cause) override;
    bool OnCheckChanged(const CZQ_Sender&, CZQ_ZQTLCViewItem*, bool, bool) override;
    bool OnHoverItem(const CZQ_Sender&, CZQ_ZQTLCViewItem* item) override;
    bool OnAfterMouseMove(const CZQ_Sender&, LPARAM screen) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    void OnWizardNext();
    void OnAdvanced();
    void OnModeClicked();
    void OnAllNotes();
    void OnStop();
    void OnRefresh();
    void OnSelectAll();
    void OnUnselectAll();
    void OnDestroy();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnNcLButtonDown(UINT hit, CPoint point);
    LRESULT OnCleanerEvents(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void ShowSummaryNote();
    void CheckAll(bool ticked);
    void SetPageText(int id, const std::string& text);

    CHardDiskCleaner m_cleaner;
    std::unique_ptr<CHDCleaningZQTLCListBox> m_list;
    HDCleaningSettings m_settings;
    tagsZQTLCViewTemplate m_viewSettings;
    std::unique_ptr<CZQPako_ToolTip> m_tooltip;
    std::unique_ptr<CImageList> m_images;
    std::unique_ptr<CImageList> m_checkIcons;
};

// Command 33499 of the main window: runs the wizard modally.
void ShowHardDiskCleaningWizard();
