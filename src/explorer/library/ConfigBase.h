// The explorer's configuration interface: every piece of the explorer asks
// it how to behave, nearly always through an operation with a neutral
// default, so that each variant overrides only what it changes. The base
// holds what every configuration needs: the folder filters by path, the
// default filter, the view handler and the path translation handler.
#pragma once

#include "explorer/library/FolderScanner.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/UniButton.h"
#include "gui/core/Timers.h"
#include "gui/dialogs/BeautyDialogDesigner.h"

#include <map>
#include <string>

class CDC;
class CMenu;
class CWnd;
class CZQ_ZQTLCDropContainer;
class CZQ_ZQTLCView;
class CZQ_ZQTLCViewItem;
class CZQExplorerAbstractTranslationHandler;
class CZQExplorerFileEntry;
class CZQExplorerScannerFactory;
class CZQExplorerViewHandler;
class CZQExplorerZqtlcFileEntry;
class CZQExplorerZqtlcFileList;
struct DEV_BROADCAST_HDR;
struct MSG;
struct NMHDR;

// Folder filters by path: a path takes its own filter, else the one of the
// lowest key (in byte order) that begins it.
class CZQFolderFilterTable {
public:
    // Registers a copy of the filter for the path, replacing an earlier one.
    bool Set(const std::string& path, const CZQFolderScannerFilter* filter);
    // Null when no key applies.
    CZQFolderScannerFilter* Find(const std::string& path);

private:
    std::map<std::string, CZQFolderScannerFilter> m_filters;
};

class CZQExplorerConfigBase : public CZQ_BeautyDialogDesignerListener,
                              public CZQ_UniButtonListener,
                              public CZQ_ComboBoxListener,
                              public CIZQTimerObjectInterface {
public:
    ~CZQExplorerConfigBase() override = default;

    virtual CString GetLayoutFolder() = 0;
    virtual CString GetLayoutFileName() = 0;
    virtual bool InitMainWindow(CWnd* window) = 0;
    virtual void OnMainWindowSize(CWnd* window, const SIZE* size) = 0;
    virtual CZQExplorerZqtlcFileEntry* CreateFileEntry(const char* fullPath, CZQExplorerFileEntry* entry,
                                                       CZQExplorerZqtlcFileList* list) = 0;
    virtual bool IsObjectAccepted(void*) { return true; }
    // Called once a file list has its tree-list window: the default columns.
    virtual void SetupListColumns(CZQExplorerZqtlcFileList* list);
    virtual bool PreTranslateMessage(MSG* message) = 0;
    virtual void OnInitMenuItem(CMenu* menu, int position, int index, bool systemMenu) = 0;
    virtual bool OnToolTipNeedText(UINT id, NMHDR* header, LRESULT* result) = 0;
    virtual void OnMainWindowMouseMove(UINT flags, int x, int y) = 0;
    virtual void OnMainWindowKeyDown(UINT key, UINT repeat, UINT flags) = 0;
    virtual CWnd* GetActiveFileListWindow() = 0;
    virtual void OnFileEntryDestroyed(CZQExplorerZqtlcFileEntry* entry) = 0;
    // The entry's file changed on disk: pictures made of it are out of date.
    virtual void OnEntryImageStale(CZQExplorerZqtlcFileEntry*) {}
    virtual bool DrawFileEntryImage(CZQExplorerZqtlcFileEntry*, CDC*, RECT*, int) { return false; }
    virtual bool DrawFileEntryExtra(CZQExplorerZqtlcFileEntry*, CDC*, RECT*, int) { return false; }
    virtual bool GetFileEntryDisplayName(CZQExplorerZqtlcFileEntry*, CString*) { return false; }
    virtual bool TranslateSubPath(const char* path, std::string* displayName) = 0;
    virtual CZQWin32FolderScanner* GetFolderScanner() = 0;
    virtual bool SetFolderFilter(std::string path, CZQFolderScannerFilter* filter)
    {
        return m_filters.Set(path, filter);
    }
    virtual CZQFolderScannerFilter* FindFolderFilter(std::string path) { return m_filters.Find(path); }
    virtual CZQFolderScannerFilter* GetDefaultFolderFilter() { return &m_defaultFilter; }
    virtual CZQExplorerViewHandler* GetViewHandler() = 0;
    virtual int SelectViewForPath(std::string path) = 0;
    virtual CZQExplorerAbstractTranslationHandler* GetTranslationHandler() { return m_translationHandler; }
    virtual bool SetLinkedTreesAutoExpand(CZQExplorerZqtlcFileList* list, bool on) = 0;
    virtual bool GetRootName(std::string* name) = 0;
    virtual bool OnBeforeBrowse(std::string* path) = 0;
    virtual CZQExplorerScannerFactory* GetScannerFactory() = 0;
    virtual void OnDeviceChange(UINT event, DEV_BROADCAST_HDR* data) = 0;
    virtual void GetFolderTypeText(CString* text) = 0;
    virtual int GetCurrentPathKind() = 0;
    virtual bool SuspendFolderWatch(bool suspend) = 0;
    virtual bool IsFolderWatchSuspended() = 0;
    virtual void SetCurrentPathKind(int kind) = 0;
    virtual void OnBeforeCreateMainWindow() = 0;
    virtual void OnMainWindowShown() = 0;
    virtual CZQExplorerAbstractTranslationHandler* CreateTranslationHandler(int kind) = 0;
    virtual void BrowseTo(const char* path, CWnd* listWindow) = 0;
    virtual void OnListBrowsed(CZQExplorerZqtlcFileList* list, const char* path, int viewMode) = 0;
    virtual void OnListViewModeChanging(CZQExplorerZqtlcFileList* list, int mode) = 0;
    virtual bool OnListActivated(CZQExplorerZqtlcFileList* list) = 0;
    virtual void OnListButtonDown(CZQ_Sender* sender, POINT* point, CZQExplorerZqtlcFileEntry* entry) = 0;
    virtual int OnListButtonUp(CZQ_Sender* sender, POINT* point, CZQExplorerZqtlcFileEntry* target,
                               CZQExplorerZqtlcFileEntry* pressed) = 0;
    virtual void OnListContextMenu(CZQExplorerZqtlcFileList* list, POINT* screenPoint) = 0;
    virtual void OnListLabelEdit(CZQ_ZQTLCViewItem* item, const char* text) = 0;
    virtual bool OnListMouseMove(CZQExplorerZqtlcFileList* list, POINT* point, bool dragging) = 0;
    virtual int OnListItemHover(CZQExplorerZqtlcFileEntry* item) = 0;
    virtual int CompareFileEntries(CZQExplorerZqtlcFileEntry* a, CZQExplorerZqtlcFileEntry* b, int column,
                                   int direction, int nameMode) = 0;
    // The items of a list let go outside it, with the point of release.
    virtual bool OnListItemOpen(CZQ_ZQTLCDropContainer* dropped) = 0;
    // The items of a list dragged out of it: the configuration may carry
    // them on in a drag of its own and name the cursor resource to show
    // (it starts at 0, none).
    virtual bool StartOleDrag(CZQ_ZQTLCDropContainer* dragged, UINT* cursor) = 0;
    virtual bool OnListBeginDrag(CZQExplorerZqtlcFileEntry* entry) = 0;
    virtual void OnListItemDoubleClicked(CZQ_ZQTLCViewItem* item, CString text) = 0;
    virtual bool SetupViews() = 0;

    // The default columns of a file list's tree-list view: a hidden first
    // column, then name, type, size and date of last change.
    static void SetDefaultColumns(CZQ_ZQTLCView& view);
    // The same columns with other titles: a comma list of five quoted texts.
    static void SetDefaultColumns(CZQ_ZQTLCView& view, const char* titles);

protected:
    CZQExplorerViewHandler* m_viewHandler = nullptr;
    CZQExplorerAbstractTranslationHandler* m_translationHandler = nullptr;

private:
    CZQFolderFilterTable m_filters;
    CZQFolderScannerFilter m_defaultFilter;
};
