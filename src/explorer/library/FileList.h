// The window that shows one level of the explorer: a tree-list list box
// whose items hold file entries. It fills itself from a scanner, grows a
// folder tree along the paths it opens, re-lists a folder in place, opens
// folders and drives on double clicks and keys, switches its look, keeps a
// path history and hands every other decision to the configuration.
#pragma once

#include "explorer/library/Config.h"
#include "explorer/library/FileEntry.h"
#include "explorer/library/PathHistory.h"
#include "explorer/library/SortOrder.h"
#include "gui/composite/TreeListListBox.h"
#include "gui/composite/TreeListViewItem.h"
#include <vector>

#include <memory>
#include <string>

enum ExplorerListViewMode : int32_t {
    NoViewMode = -1,
    ListMode = 1,
    DetailsMode = 2,
    IconsMode = 3,
    TreeMode = 4,
};

class CZQExplorerZqtlcFileList;

// The item of a file list: it owns its file entry and asks the
// configuration for display names, pictures and decorations.
class CZQExplorerZqtlcFileEntry : public CZQExplorerHelpers<CZQ_ZQTLCViewItem> {
public:
    CZQExplorerZqtlcFileEntry(CZQExplorerConfig* config, CZQ_ZQTLCBaseListbox* list);
    ~CZQExplorerZqtlcFileEntry() override;

    CString GetText() override;
    bool GetColumnText(int key, char* buffer, int size) override;
    UINT GetColumnFormat(int key) override;
    // Only folders of a tree show an expand button.
    bool CanExpand() override;
    virtual DWORD GetItemFlags() { return m_itemFlags; }
    virtual bool DrawImage(CDC* dc, RECT* rect, int state, RECT* out);
    // The view draws the item's picture through the configuration.
    bool DrawIcon(CDC* dc, int left, int top, int right, int bottom, UINT flags, RECT* drawn) override;
    virtual bool DrawExtra(CDC* dc, RECT* rect, int state);
    // The configuration's decorations go over the drawn item.
    void OnDrawn(CDC* dc, int left, int top, int right, int bottom, int viewMode) override;
    virtual bool GetImage(int* index, bool flag);
    // The translation handler's name for the entry becomes the item's text.
    virtual bool TranslateText();
    virtual void SetImageIndex(int index) { m_imageIndex = index; }
    virtual int GetImageIndex() const { return m_imageIndex; }

    void SetEntry(CZQExplorerFileEntry* entry) { m_entry.reset(entry); }
    CZQExplorerFileEntry* GetEntry() const { return m_entry.get(); }
    CZQ_ZQTLCBaseListbox* GetList() const { return m_list; }
    // The collation key the name column sorts by; made once per sort.
    const NameSortKey& GetNameSortKey(const CFileNameCollation& collation, int nameMode);

    int32_t m_marks = 0;

private:
    CZQExplorerZqtlcFileList* ExplorerList() const { return m_explorerList; }
    CString ComputeText();

    CZQ_ZQTLCBaseListbox* m_list;
    CZQExplorerZqtlcFileList* m_explorerList;
    // The text as the running sort of the list first asked for it.
    CString m_sortText;
    unsigned m_sortTextRun = 0;
    NameSortKey m_sortKey;
    unsigned m_sortKeyRun = 0;
    int m_sortKeyMode = -1;
    std::unique_ptr<CZQExplorerFileEntry> m_entry;
    DWORD m_itemFlags = 0x8000;
    int m_imageIndex = -1;
};

template <class T>
class CZQExplorerWindowHelpers : public CZQExplorerHelpers<T> {
public:
    bool m_deleteOnFinalMessage = false;
};

class CZQExplorerZqtlcFileList : public CZQExplorerWindowHelpers<CZQ_ZQTLCBaseListbox>,
                                 public CZQExplorerPathHistoryListener,
                                 public CZQ_ExplorerConfigListener {
public:
    explicit CZQExplorerZqtlcFileList(CZQExplorerConfig* config = nullptr, bool deleteOnFinalMessage = false);
    ~CZQExplorerZqtlcFileList() override;

    // The window and its view at the rectangle, with the configuration's columns.
    virtual bool Create(const RECT& rect, CWnd* parent, UINT id);
    // The view's look from a section of a template file; hovers are then
    // reported after the mouse rested a second. Always true.
    virtual bool LoadViewTemplate(CZQControlTemplateCacheEntry* file, const char* section);
    // A list made to delete itself goes with its window's last message.
    void PostNcDestroy() override;

    // Opens a path the way the user does: a junction opens its target; the
    // path goes into the history.
    void Navigate(const char* path);
    // Fills the list from the path, through the given scanner or the factory's.
    bool Fill(const char* path, IScanner* scanner);
    bool FillFromScanner(IScanner* scanner) { return Fill(m_currentPath, scanner); }
    bool Refresh();
    // Re-lists the folder below the node (the top level for none) in place;
    // true when anything changed. Of the names shown already, only those
    // the changes name (all of them without changes) are read again.
    bool RefreshFolder(CZQ_ZQTLCViewItem* node, const char* path, const FolderChanges* changes = nullptr);
    void SetViewMode(int mode);
    int GetViewMode() const { return m_viewMode; }
    CString GetCurrentPath() const { return m_currentPath; }
    void SetCurrentPath(const char* path)
    {
        if (path)
            m_currentPath = path;
    }
    bool SetAutoExpand(bool on) { return std::exchange(m_autoExpand, on); }
    int SetSortFlags(int flags) { return std::exchange(m_sortFlags, flags); }
    CZQExplorerConfig* GetConfig() const { return m_pConfig; }
    CZQExplorerPathHistory* GetPathHistory() const { return m_history.get(); }
    int GetContentKind() const { return m_contentKind; }
    // While a sort runs, its number (from 1), else 0: item texts hold still meanwhile.
    unsigned GetSortRun() const { return m_sorting ? m_sortRun : 0; }

    int GetSelectedPaths(std::vector<CString>& paths) { return SelectedPaths(paths, false); }
    int GetSelectedFolderPaths(std::vector<CString>& paths) { return SelectedPaths(paths, true); }
    // Depth first; the path must match byte for byte.
    CZQ_ZQTLCViewItem* FindItemByPath(const char* path);
    // The tree node that shows the folder (an explorer path), else the
    // deepest node on its way; null for a folder outside the tree.
    CZQ_ZQTLCViewItem* FindFolderNode(const std::string& folder);
    static CZQExplorerFileEntry* GetItemFileEntry(CZQ_ZQTLCViewItem* item);
    static CString GetEntryPath(CZQExplorerFileEntry* entry) { return entry ? entry->GetFullPath() : CString(); }
    // The paths, each ended by a NUL: the list form of shell file operations.
    static CString JoinPaths(const std::vector<CString>& paths);

    // ---- the list box's events ----
    int CompareItems(CZQ_ZQTLCViewItem* a, CZQ_ZQTLCViewItem* b, int key, bool descending) override;
    bool AppendSortKey(CZQ_ZQTLCViewItem* item, int key, std::string& bytes) override;
    void HandleItemExpanded(CZQ_ZQTLCViewItem* item) override;
    void HandleItemCollapsed(CZQ_ZQTLCViewItem* item) override;
    void HandleLButtonDown(POINT client, CZQ_ZQTLCViewItem* item) override;
    void OnItemClick(POINT client, CZQ_ZQTLCViewItem* item) override;
    void OnMouseMove(POINT* screen) override;
    void HandleDoubleClick(CZQ_ZQTLCViewItem* item, POINT screen) override;
    void FireKey(TLCKeyInfo* record) override;
    // The configuration renames before the list finishes the edit.
    void HandleLabelEdited(CZQ_ZQTLCViewItem* item, const char* text) override;
    // Hovers go to the configuration alone.
    bool FireHoverItem(CZQ_ZQTLCViewItem* item) override;
    bool HandleRButtonUp(POINT screen) override;
    // A list that gains the focus becomes the active one.
    void HandleFocusChanged(bool gotFocus) override;
    void BeforeSort() override;
    int AfterSort() override;
    // A drag out of the list and its drop are the configuration's.
    UINT GetDropCursor(CZQ_ZQTLCDropContainer* dragged) override;
    void HandleDropOutside(CZQ_ZQTLCDropContainer* dropped) override;

    void OnHistoryPositionChanged(CZQ_Sender* sender, int position) override;
    void OnExplorerPathChanged(CZQ_Sender* sender, std::string path) override;

private:
    // Folders, drives and the computer open on clicks; files do not.
    static bool Opens(const CZQExplorerFileEntry* entry) { return entry && (entry->IsDirectory() || entry->IsDrive()); }
    int SelectedPaths(std::vector<CString>& paths, bool foldersOnly);
    void FillFlat(const std::string& workingText, IScanner* scanner);
    void FillTree(const std::string& workingText, bool kindChanged);
    // A view item for each item of the scanner listed below `listingPath`;
    // `filter` decides unless null, files go when `foldersOnly`.
    void AddScannerItems(IScanner* scanner, const std::string& listingPath, CZQ_ZQTLCViewItem* parent,
                         CZQFolderScannerFilter* filter, bool foldersOnly);
    CZQExplorerZqtlcFileEntry* AddEntry(CZQExplorerFileEntry* entry, CZQ_ZQTLCViewItem* parent, const CString& key);
    // Grows the tree from the node (the top level for none) down to the path
    // and selects the deepest node reached.
    bool ExpandPath(CZQ_ZQTLCViewItem* node, const std::string& path);
    void MakeChildren(CZQ_ZQTLCViewItem* node, const std::string& listingPath);
    // New or changed items a refresh places one by one; it sorts more.
    static constexpr size_t kPlacedAtMost = 32;
    // Moves the item among its siblings to where the list's sort puts it;
    // `children` holds them in their order and is kept so.
    void PlaceInOrder(CZQ_ZQTLCViewItem* item, CZQ_ZQTLCViewItem* parent, std::vector<CZQ_ZQTLCViewItem*>& children);
    void Reveal(CZQ_ZQTLCViewItem* node);
    CZQ_ZQTLCViewItem* FirstChild(CZQ_ZQTLCViewItem* node) { return node ? GetChildItem(node) : GetItemAt(0); }
    CZQFolderScannerFilter* FolderFilterFor(const std::string& path);

    CString m_currentPath;
    int32_t m_viewMode = NoViewMode;
    std::unique_ptr<CZQExplorerPathHistory> m_history;
    bool m_autoExpand = true;
    CZQ_ZQTLCViewItem* m_pressedItem = nullptr;
    bool m_dragging = false;
    bool m_buttonDown = false;
    POINT m_buttonDownPoint{};
    int32_t m_contentKind = 0;
    int32_t m_sortFlags = 1;
    unsigned m_sortRun = 0;
    bool m_sorting = false;
};
