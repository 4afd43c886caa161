// The explorer library's configuration: it owns the folder scanner, the
// view handler, the scanner factory and the translation handler, keeps the
// file lists of the window with the active one, tells its listeners when a
// list's path changes and keeps groups of linked lists in step. Every hook
// has a neutral default, so that a variant overrides only what it changes.
#pragma once

#include "explorer/library/ConfigBase.h"
#include "gui/composite/ToolBar.h"
#include "gui/composite/TreeListListBox.h"
#include "explorer/library/FolderWatch.h"
#include "explorer/library/PathHistory.h"
#include "explorer/library/ScannerFactory.h"
#include "explorer/library/SortOrder.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CZQExplorerMainWindow;
class CZQExplorerZqtlcFileList;

class CZQ_ExplorerConfigListener : public virtual CZQ_Listener {
public:
    virtual void OnExplorerPathChanged(CZQ_Sender*, std::string /*path*/) {}
};

class CZQ_ExplorerConfigListenerAccu : public CZQ_ListenerAccu {};

class CZQExplorerAbstractTranslationHandler {
public:
    virtual ~CZQExplorerAbstractTranslationHandler() = default;
    virtual bool Translate(const std::string* path, std::string* displayName) = 0;
};

// Asks the configuration's TranslateSubPath.
class CZQExplorerSubPathTranslationHandler : public CZQExplorerAbstractTranslationHandler {
public:
    explicit CZQExplorerSubPathTranslationHandler(CZQExplorerConfigBase* config) : m_config(config) {}
    bool Translate(const std::string* path, std::string* displayName) override;

private:
    CZQExplorerConfigBase* m_config;
};

// Lists kept on one path, in the order a variant added them.
struct FileListLinkGroup {
    std::vector<CZQExplorerZqtlcFileList*> lists;
    std::string path;
};

class CZQExplorerConfig : public CZQExplorerConfigBase,
                          public CZQ_ExplorerConfigListenerAccu,
                          public CZQExplorerPathHistoryListener,
                          public CZQ_ZQTLCBaseListboxListener,
                          public CZQ_ToolBarListener,
                          public IScannerSource {
public:
    CZQExplorerConfig();
    ~CZQExplorerConfig() override;
    CZQExplorerConfig(const CZQExplorerConfig&) = delete;
    CZQExplorerConfig& operator=(const CZQExplorerConfig&) = delete;

    // ---- the configuration interface ----
    CString GetLayoutFolder() override { return m_layoutFolder; }
    CString GetLayoutFileName() override { return m_layoutFileName; }
    // Loads the layout into the main window and attaches the browse buttons and combo boxes.
    bool InitMainWindow(CWnd* window) override;
    void OnMainWindowSize(CWnd*, const SIZE*) override {}
    CZQExplorerZqtlcFileEntry* CreateFileEntry(const char* fullPath, CZQExplorerFileEntry* entry,
                                               CZQExplorerZqtlcFileList* list) override;
    // The first list in name order takes the message first.
    bool PreTranslateMessage(MSG* message) override;
    void OnInitMenuItem(CMenu*, int, int, bool) override {}
    bool OnToolTipNeedText(UINT, NMHDR*, LRESULT*) override { return false; }
    void OnMainWindowMouseMove(UINT, int, int) override {}
    void OnMainWindowKeyDown(UINT, UINT, UINT) override {}
    CWnd* GetActiveFileListWindow() override { return m_activeList; }
    void OnFileEntryDestroyed(CZQExplorerZqtlcFileEntry*) override {}
    bool TranslateSubPath(const char*, std::string*) override { return false; }
    CZQWin32FolderScanner* GetFolderScanner() override { return m_folderScanner.get(); }
    CZQExplorerViewHandler* GetViewHandler() override { return m_viewHandler; }
    int SelectViewForPath(std::string path) override;
    bool SetLinkedTreesAutoExpand(CZQExplorerZqtlcFileList* list, bool on) override;
    bool GetRootName(std::string* name) override;
    bool OnBeforeBrowse(std::string*) override { return false; }
    CZQExplorerScannerFactory* GetScannerFactory() override { return m_scannerFactory.get(); }
    // A removed volume's folders drop out of the tree list.
    void OnDeviceChange(UINT event, DEV_BROADCAST_HDR* data) override;
    void GetFolderTypeText(CString* text) override { text->Empty(); }
    int GetCurrentPathKind() override { return m_currentPathKind; }
    bool SuspendFolderWatch(bool suspend) override;
    bool IsFolderWatchSuspended() override { return m_flags & kWatchSuspended; }
    void SetCurrentPathKind(int kind) override { m_currentPathKind = kind; }
    void OnBeforeCreateMainWindow() override {}
    void OnMainWindowShown() override {}
    CZQExplorerAbstractTranslationHandler* CreateTranslationHandler(int kind) override;
    void BrowseTo(const char* path, CWnd* listWindow) override;
    void OnListBrowsed(CZQExplorerZqtlcFileList*, const char*, int) override {}
    void OnListViewModeChanging(CZQExplorerZqtlcFileList*, int) override {}
    bool OnListActivated(CZQExplorerZqtlcFileList* list) override;
    void OnListButtonDown(CZQ_Sender*, POINT*, CZQExplorerZqtlcFileEntry*) override {}
    int OnListButtonUp(CZQ_Sender*, POINT*, CZQExplorerZqtlcFileEntry*, CZQExplorerZqtlcFileEntry*) override
    {
        return 0;
    }
    void OnListContextMenu(CZQExplorerZqtlcFileList*, POINT*) override {}
    void OnListLabelEdit(CZQ_ZQTLCViewItem*, const char*) override {}
    bool OnListMouseMove(CZQExplorerZqtlcFileList*, POINT*, bool) override { return false; }
    int OnListItemHover(CZQExplorerZqtlcFileEntry*) override { return 0; }
    int CompareFileEntries(CZQExplorerZqtlcFileEntry* a, CZQExplorerZqtlcFileEntry* b, int column, int direction,
                           int nameMode) override;
    // The entry's key for the sort by name (columns 0 and 4, name modes 0
    // and 1): bytes that compare as CompareFileEntries orders. False for
    // the other sorts.
    virtual bool AppendFileEntrySortKey(CZQExplorerZqtlcFileEntry* entry, int column, int nameMode, std::string& bytes);
    bool OnListItemOpen(CZQ_ZQTLCDropContainer*) override { return true; }
    bool StartOleDrag(CZQ_ZQTLCDropContainer*, UINT*) override { return true; }
    bool OnListBeginDrag(CZQExplorerZqtlcFileEntry*) override { return true; }
    void OnListItemDoubleClicked(CZQ_ZQTLCViewItem*, CString) override {}
    bool SetupViews() override { return true; }
    // The one-second poll of the watched folders and the mount table.
    void OnTimerElapsed(UINT timerId, double seconds) override;

    // ---- the layout's file lists ----
    void OnCreateUnknownControl(CZQ_Sender* sender, const std::string& name, const RECT& rect, bool visible,
                                CWnd** object) override;
    void OnSetupUnknownControl(CZQ_Sender* sender, const std::string& name, const std::string& templateName,
                               const RECT& rect, bool visible, HWND* window, int* id,
                               CZQControlTemplateCacheEntry* entry) override;
    void OnReleaseUnknownControl(CZQ_Sender* sender, const std::string& name, const RECT& rect, bool visible) override;
    // ---- the browse buttons and the combo boxes ----
    void OnButtonUp(const CZQ_Sender& sender, UINT flags, POINT* point) override;
    void OnSelectionChanged(const CZQ_Sender& sender) override;
    void OnMenuCommand(const CZQ_Sender& sender, UINT command) override;
    // The path box shows paths in their display form.
    bool OnQueryItemText(const CZQ_Sender& sender, int index, CString& text) override;

    // ---- own operations ----
    virtual void SetLayoutFile(const char* folder, const char* fileName);
    virtual bool CreateMainWindow(CWnd* parent, UINT id, bool visible);
    virtual CZQExplorerMainWindow* GetMainWindow() { return m_mainWindow.get(); }
    // The layout file, in the layout folder, of the tool bar a layout names
    // IDC_TOOLBAR_RIDER; set by the variants that have one.
    void SetRiderToolBarLayout(const char* file) { m_riderToolBarLayout = file ? file : ""; }
    CZQ_ToolBar* GetRiderToolBar() const { return m_riderToolBar.get(); }
    virtual bool OnMainWindowCreated() { return true; }
    // A new tool bar into *member and *object; the listener serves its layout's controls too.
    virtual bool CreateToolBar(CZQ_ToolBar** member, CWnd** object, CZQ_BeautyDialogDesignerListener* listener);
    // The bar's window from its layout file in the folder, as a sheet that
    // keeps the back-and-forward scroll bar; nothing when it fails.
    virtual void CreateToolBarWindow(CZQ_ToolBar* bar, HWND* window, int* id, const char* folder,
                                     const std::string* layoutFile, CWnd* parent, CZQ_ToolBarListener* listener);
    virtual void OnFileListCreated(const std::string* /*name*/, CZQExplorerZqtlcFileList* /*list*/) {}
    virtual void OnBrowseUp(UINT, const POINT*) {}
    virtual void OnBrowsePrev(UINT, const POINT*) {}
    virtual void OnBrowseNext(UINT, const POINT*) {}
    virtual void OnDriveCommand(int) {}
    virtual void OnDriveSelected() {}
    virtual void OnPathCommand(int) {}
    virtual void OnPathSelected() {}
    virtual void OnOptionCommand(int) {}
    virtual void OnOptionSelected() {}
    virtual bool CreateFileList(const std::string* name, CZQExplorerZqtlcFileList** object);
    // The list's window, then its view template: the control's template
    // section in the layout's template file.
    virtual bool CreateFileListWindow(const std::string* name, HWND* window, int* id, const RECT& rect,
                                      const std::string& templateName, CZQControlTemplateCacheEntry* templateFile);
    virtual bool DestroyFileList(const std::string* name);
    virtual bool SetActiveFileList(CWnd* list);
    virtual CZQExplorerZqtlcFileList* GetActiveExplorerFileList();
    virtual void OnLocalPathBrowsed() {}
    // A file list given true opens the path as a video disc ("vb::").
    virtual bool IsVideoDiscPath(const char* /*path*/, bool /*check*/) { return false; }
    virtual bool FormatPathForDisplay(std::string* path) { return ::FormatPathForDisplay(path); }
    virtual void NotifyPathChanged(CZQ_Sender* sender, std::string path);
    virtual CZQWin32FolderScanner* CreateFolderScanner() { return new CZQWin32FolderScanner; }
    // Each list of a non-empty link group opens the group's path.
    virtual void ResyncLinkedFileLists();
    // The list fills itself from the path; its answer.
    virtual int BrowseFileList(CZQExplorerZqtlcFileList* list, const char* path);
    virtual CZQExplorerFileEntry* GetCurrentHistoryEntry(CZQExplorerZqtlcFileList* list);
    // The file-system path of a "cl::" path; none here.
    virtual std::string* ResolveClPath(std::string* result, const char*)
    {
        result->clear();
        return result;
    }
    // Watches the folder of the path and its sub-folders, the others too
    // with `keepOthers`; the path gets its trailing separator. False
    // without a timer object.
    virtual bool WatchFolder(std::string* path, bool keepOthers);
    // Closes every watch; false when one failed to close.
    virtual bool StopWatchingFolders();
    // Reads the list's folder again after a change below `changedFolder`.
    virtual bool RefreshList(CZQExplorerZqtlcFileList* list, const std::string* changedFolder);
    CZQExplorerZqtlcFileList* GetFileListAt(int index);
    // Every list reads its current location again (after the filters changed).
    void RefreshFileLists();
    // The list of the layout's control name; null for none.
    CZQExplorerZqtlcFileList* GetFileList(const std::string& name) const;
    // Whether the window is the tree-list control of one of the lists.
    virtual bool IsFileListControl(CWnd* window);
    virtual CZQExplorerPathHistory* GetPathHistory(CZQExplorerZqtlcFileList* list);
    // The full path of the list's current history entry, or an empty text.
    virtual CString* GetListPath(CString* path, CZQExplorerZqtlcFileList* list);
    virtual CZQExplorerFileEntry* GetFileEntryOfItem(CZQExplorerZqtlcFileList* list, CZQ_ZQTLCViewItem* item);
    // Of the list's focused item.
    virtual CZQExplorerFileEntry* GetCurrentFileEntry(CZQExplorerZqtlcFileList* list);
    virtual CZQExplorerZqtlcFileEntry* GetCurrentListItem(CZQExplorerZqtlcFileList* list);
    // -1 without a list or a focused item.
    virtual int GetCurrentItemIndex(CZQExplorerZqtlcFileList* list);
    virtual CZQExplorerZqtlcFileEntry* GetListItemAt(CZQExplorerZqtlcFileList* list, int index);
    // -1 for no list.
    virtual int GetListItemCount(CZQExplorerZqtlcFileList* list);

    // The lists this configuration serves and keeps in step by name; not owned here.
    void AddFileList(const std::string& name, CZQExplorerZqtlcFileList* list);
    std::vector<FileListLinkGroup>& LinkGroups() { return m_linkGroups; }

    void OnHistoryPathAdded(CZQ_Sender* sender, const char* path) override;
    void OnHistoryPositionChanged(CZQ_Sender* sender, int position) override;

protected:
    // The layout name of the control that sent an event of the main window.
    std::string ControlName(const CZQ_Sender& sender) const;

private:
    static constexpr int32_t kWatchSuspended = 1;
    // Calls `copy` for every other list linked with the list whose history sent the event.
    template <class Copy>
    void CopyToLinkedHistories(CZQ_Sender* sender, Copy&& copy);

    DWORD m_notifying = 0;
    std::unique_ptr<CZQExplorerMainWindow> m_mainWindow;
    std::unique_ptr<CZQ_ToolBar> m_riderToolBar;
    bool m_riderToolBarMade = false;
    std::string m_riderToolBarLayout;
    std::unique_ptr<CZQWin32FolderScanner> m_folderScanner;
    std::map<std::string, CZQExplorerZqtlcFileList*> m_fileLists;
    // The lists the layout made, deleted when it releases their controls.
    std::map<std::string, std::unique_ptr<CZQExplorerZqtlcFileList>> m_ownLists;
    CWnd* m_activeList = nullptr;
    int32_t m_flags = 0;
    std::vector<FileListLinkGroup> m_linkGroups;
    int32_t m_currentPathKind = 0;
    CString m_layoutFolder;
    CString m_layoutFileName;
    bool m_historySyncRunning = false;
    struct WatchedFolder {
        std::unique_ptr<CFolderWatch> watch;
        std::string path; // the explorer path, ending in its separator
    };
    std::vector<WatchedFolder> m_watches;
    unsigned int m_watchTimerId = 0;
    std::unique_ptr<CMountWatch> m_mountWatch;
    std::unique_ptr<CZQExplorerScannerFactory> m_scannerFactory;
    // While a tick refreshes the lists, what the watches saw change.
    const FolderChanges* m_diskChanges = nullptr;
    // Lists whose refresh the throttle skipped: they missed changes.
    std::set<CZQExplorerZqtlcFileList*> m_listsBehind;
    CZQHighPerformanceTimer m_refreshTimer;
    double m_lastRefreshTime = 0.0;
    CFileNameCollation m_collation;
};
