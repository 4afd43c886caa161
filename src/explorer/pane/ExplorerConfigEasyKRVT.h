// The configuration of the tabbed explorer: its button table and the tool
// bar of folder and page buttons of each tab, what a press of one opens,
// and its file lists: a double click brings a file into the current
// arrangement, files that an open arrangement uses carry a small red mark,
// and folders are called by the program's word for them.
#pragma once

#include "explorer/pane/ExplorerDragFeedback.h"

#include "effectpages/RefCountPtr.h"
#include "effectpages/UberDialog.h"
#include "explorer/pane/ExplorerConfigEasy.h"
#include "explorer/pane/ExplorerLayoutLocations.h"
#include "gui/composite/ToolTip.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CExplorerLayoutWindowKRVT;
class CWndEnclosingCWnd;
class CZQ_ScrollView;
class CZQ_ToolBar;
class CZQExplorerZqtlcFileList;
class JX_Menu;
struct ProjektInfo;

// The tool bar of one tab of the pane and what its skin says of it.
struct TabToolBar {
    std::unique_ptr<CZQ_ToolBar> toolBar;
    // Its button order was loaded or changed: the record keeps it.
    bool orderKnown = false;
    // The browse controls show beside it.
    bool showBrowseControls = true;
};

// The tab tool bars: tab, layout control name and layout file.
struct ExplorerTabToolBarFile {
    int tab;
    const char* controlName;
    const char* layoutFile;
};
const std::vector<ExplorerTabToolBarFile>& ExplorerTabToolBarFiles();

// An alignment button ("IDC_BUTTON...", "_ALIGNMENT" and n) selects the
// tool bar's arrangement n - 1: that index, else -1.
int ParseAlignmentButton(const std::string& name);
bool IsAlignmentButtonName(const std::string& name);
// Whether the comma-separated list of a skin names the control (whole
// names compared, blanks around them ignored).
bool IsNameListed(const std::string& list, const std::string& name);
// The root of the CD or DVD drive the CD-ROM button opens: the first of
// the first run of optical drives with a disc in it, else the run's first;
// "no:\cdrom\found" without an optical drive.
std::string FindCdromLocation();
// The page classes of the sub-windows a custom layout shows: the effect
// sub-pages scroll, every known name has its dialog template.
bool IsEffectSubPage(const std::string& name);
// 0 for a name the factory does not know.
int SubWindowTemplateId(const std::string& name);

// A sub-window of the tab's explorer window ("IDC_DIALOG_" in its layout):
// the hidden child that holds the page while a custom layout shows it. A
// name the factory makes no page for has no child and never shows.
struct SubWindowRecord {
    std::shared_ptr<CWndEnclosingCWnd> enclosing;
    // Made again each time the sub-window comes to show; its window lives
    // while it shows.
    CRefCountPtr<CWnd> page;
    // Between the child window and an effect page, which may be larger
    // than its place; none for the other pages.
    CRefCountPtr<CZQ_ScrollView> scrollView;
    int templateId = 0;
    std::string name;
};

// The insert flag that leaves a video's sound out of what the Media Pool
// hands to the movie, when the program's first option word asks for it.
uint32_t WithoutVideoSoundFlag();

// It lends its file list to the containers of the titles and fades tabs,
// which show it beside their page ("IDC_ZQTLC1" in their layouts).
class CExplorerConfigEasyKRVT : public CExplorerConfigEasy, public UberDialogSubWindowCreationInterface {
public:
    // Installs the translation handler that asks TranslateSubPath.
    CExplorerConfigEasyKRVT();
    // The pages go before the explorer window they live in; the tool-bar
    // orders are stored while the record waits for them.
    ~CExplorerConfigEasyKRVT() override;

    // The number of this configuration among those the program made, from
    // 0; the first starts with its tab visited.
    int GetInstanceIndex() const { return m_instanceIndex; }
    // Marks the tab visited; answers whether it was before.
    bool SetTabVisited(bool value) { return std::exchange(m_tabVisited, value); }
    // The record takes the view state and the order of the files' and the
    // effects' tool bars whose order is known, and the tool bar's scroll
    // position; nothing while storing the view state is off.
    void SaveToolBarOrders(CZQ_ToolBar* toolBar);
    // Each time the explorer window shows: the tab tool bars laid out in
    // each of their layout sets, the database button heard (its press logs
    // into the database first), the record in use.
    void OnMainWindowShown() override;
    CZQ_UniButton* GetDatabaseButton() const { return m_databaseButton; }
    void OnButtonDown(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    // A button's menu stays shut while the pages of a custom layout show.
    void OnToolbarButtonMenu(const std::string& name) override;
    // The details columns with the program's own titles; the library's
    // defaults when the string table lacks one of them.
    void SetupListColumns(CZQExplorerZqtlcFileList* list) override;
    void OnListItemDoubleClicked(CZQ_ZQTLCViewItem* item, CString text) override;
    // Enter on a file of a list brings the focused file into the movie, as
    // a double click does; folders the list opens itself. An arrow key that
    // moves to another file previews it once (no arming first), unless the
    // settings keep previews for double clicks. Space is OnSpaceKey's. Backspace and Alt+Up take
    // the list of the files tab to the parent folder.
    bool OnKey(const CZQ_Sender& sender, TLCKeyInfo* record) override;
    // The list of drives and the home folder show details, each for itself
    // alone; then the content folders' looks.
    bool ApplyFolderViews() override;
    // The active list's folder is remembered.
    void OnListBrowsed(CZQExplorerZqtlcFileList* list, const char* path, int viewMode) override;

    // The path of the entry under the mouse shows in the status line until
    // the mouse leaves the entries; during a drag the line shows nothing and
    // the movie's view shows where the first file would land. The entry's
    // path for the cell at the client point (its row; -1 off the entries)
    // in the status line, or the line emptied off the entries.
    bool ShowHoverText(CZQExplorerZqtlcFileList* list, POINT client) override;

    // A drag of a list's items starts from the pressed entry: the movie's
    // view will show where its file would land. A click without a drag on a
    // file of a list that is not a tree previews the file, unless the
    // settings keep previews for double clicks.
    bool OnListBeginDrag(CZQExplorerZqtlcFileEntry* entry) override;
    int OnListButtonUp(CZQ_Sender* sender, POINT* point, CZQExplorerZqtlcFileEntry* target,
                       CZQExplorerZqtlcFileEntry* pressed) override;
    // The dragged items reached the container's screen point. Over the view
    // of a movie inside the main window the view shows where the first file
    // would land; over the explorer nothing changes; elsewhere the view shows
    // its tracks again (a drag on out of the main window would be handed to
    // other programs, which the window layer cannot). False when the first
    // entry's file cannot be had.
    bool OnDragMove(CZQ_ZQTLCDropContainer* dragged);
    // The dragged items were let go at the container's point: the files of
    // those that can be had, folders opened into their files, go to the
    // movie whose view is there (where the view showed them), or else to
    // the window there. Refused (false) when the first item is no entry of a
    // list, an entry has no file behind it, no file can be had or the user
    // cancelled.
    bool OnDropItems(CZQ_ZQTLCDropContainer* dropped);
    // The drag moved on (OnDragMove); over a view that shows no drop the
    // pointer is the explorer's drag cursor.
    bool StartOleDrag(CZQ_ZQTLCDropContainer* dragged, UINT* cursor) override;
    bool OnListItemOpen(CZQ_ZQTLCDropContainer* dropped) override { return OnDropItems(dropped); }
    // Whether the entry's file can be had now (the file of a disc that is
    // not inserted cannot); false for an entry without a file behind it.
    static bool IsEntryAvailable(const CZQExplorerFileEntry* entry, bool fetch);
    // 0 no drag shown, 1 over a view that shows nothing, 2 over a view that
    // shows the drop, 3 off the views.
    int GetDragState() const { return m_dragState; }

    // The right button over a list: the menu of the entry (over free space
    // the small one, in the database its own) with the commands the pane
    // carries out (the looks, selecting every entry, renaming the entry, a
    // new folder in a folder of the disk), and the chosen one run on the list.
    void OnListContextMenu(CZQExplorerZqtlcFileList* list, POINT* screenPoint) override;
    // False when no entry is left.
    bool BuildContextMenu(JX_Menu& menu, CZQExplorerZqtlcFileList* list);
    void RunMenuCommand(CZQExplorerZqtlcFileList* list, UINT command);

    // The full paths of the active list's selected files, in list order.
    std::vector<std::string> GetSelectedFiles();

    // The active list's parent folder, only while the files tab shows.
    void GoUpOneLevel(bool filesTabShown);
    void GoUpOneLevel() override { GoUpOneLevel(IsFileListAtHome()); }
    // The focused or the selected files of every list brought into the movie.
    void OpenFocusedEntries();
    void OpenSelectedEntries();

    // The list a container borrows, and the window it lives in between,
    // whose layout places it.
    void SetLendableFileList(CZQExplorerZqtlcFileList* list, CWnd* home);
    // The list is in its home window, lent to no container.
    bool IsFileListAtHome() const;
    // The layout of the window the list is in places it again (the home's
    // and the containers' layouts place it wherever it is).
    void PlaceFileList();
    // Made in the container, the list moves into it, so that its layout can
    // place it; a container shown takes it, one hidden or gone gives it back
    // hidden (its tab shows it again).
    bool CreateSubWindow(CWnd* view, HWND* window, UINT* id) override;
    bool ShowSubWindow(CWnd* container, bool show) override;
    bool OnContainerDestroyed() override;
    bool RefreshSubWindow(bool) override { return true; }

    // ---- the tab's explorer window ----
    // The window's layout names the tab tool bars ("IDC_TOOLBAR_" and the
    // tab's), made here as children of the window; its other controls are
    // the library's.
    void OnCreateUnknownControl(CZQ_Sender* sender, const std::string& name, const RECT& rect, bool visible,
                                CWnd** object) override;
    void OnSetupUnknownControl(CZQ_Sender* sender, const std::string& name, const std::string& templateName,
                               const RECT& rect, bool visible, HWND* window, int* id,
                               CZQControlTemplateCacheEntry* entry) override;
    // IDC_ZQTLC1 is the folder tree, IDC_ZQTLC2 the file list; the two
    // follow each other's folder.
    void OnFileListCreated(const std::string* name, CZQExplorerZqtlcFileList* list) override;
    // The up button's caption, and the look buttons and the folder tree's
    // switch heard.
    bool OnMainWindowCreated() override;
    void OnBrowseUp(UINT, const POINT*) override { GoUpOneLevel(true); }
    // The folder tree's switch shows the tree or the tab's tool bar; a look
    // button opens the menu of the looks.
    void OnClicked(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    // The database button's clicks are its press's.
    // The look button of the mode alone shows (-1: the look the folder
    // shows; any other mode turns the active list to the list look); none
    // without an active list.
    void UpdateViewModeButtons(int mode);
    // The look registered for the active list's folder, else the list's
    // own; -1 without a list or a folder.
    int ShownLook();
    // The looks at the mouse, the current one checked; the chosen one is
    // the active list's. Nothing without a folder.
    void ShowViewModeMenu();
    // Builds the menu; false (no menu) without a folder.
    bool BuildViewModeMenu(JX_Menu& menu);
    // The switch's state: the tree shows in place of the tool bar.
    void OnDirectoriesButton();
    bool IsDirectoriesShown() const { return m_directoriesShown; }
    // Large icons grow by the skin's icon expansion.
    void OnListViewModeChanging(CZQExplorerZqtlcFileList* list, int mode) override;
    // The window's control template says how the column and the icons look
    // ("initialization": browseControlsDistance, autoHideToolbarScrollbar,
    // toolbarMargins, iconExpansion); a key it lacks keeps the value.
    void OnTemplateFileLoaded(CZQ_Sender* sender, CZQIniFileReader* layout, CZQControlTemplateCacheEntry* shared,
                              CZQControlTemplateCacheEntry* own) override;
    SIZE GetIconExpansion() const { return m_iconExpansion; }
    int GetBrowseControlsDistance() const { return m_browseControlsDistance; }
    const RECT& GetToolbarMargins() const { return m_toolbarMargins; }
    bool IsToolbarScrollbarAutoHidden() const { return m_autoHideToolbarScrollbar; }

    // ---- the user's buttons ----
    // A button of the user's at the end of the tab tool bar the entry
    // names; the table keeps it and the tool bar's user buttons are
    // numbered again. False (the table unchanged) for a tool bar the pane
    // lacks or a name the tool bar knows already.
    bool AddUserButton(const std::string& name, const ExplorerUserButtonEntry& entry) override;
    // Takes a user button off the current tab's tool bar and out of the
    // table; any other name changes nothing.
    void RemoveUserButton(const std::string& name) override;
    // Swaps a user button of the current tab's tool bar with the user
    // button before it (`up`) or after it; false when the neighbour is a
    // fixed button or there is none.
    bool MoveUserButton(const std::string& name, bool up) override;
    // The tool bar's user buttons get the ids 6666, 6665, ... in the order
    // they show.
    void RenumberUserButtons(CZQ_ToolBar* toolBar);
    // The user buttons of the tool bar in the order they show.
    std::vector<std::string> UserButtonOrder(CZQ_ToolBar* toolBar) const;

    // ---- the folder and page buttons ----
    // The buttons of every tab: content folders, drives, the database and
    // the album, the effect sub-pages and decorations, the content groups
    // of the transitions, titles and effects, then the record's user buttons.
    void FillButtonTable();
    const std::string& GetActiveButton() const { return m_activeButton; }
    // The tab's tool bar from its layout file in the explorer's skin folder
    // (the layout folder), a hidden child of the parent; its buttons take
    // the table's captions.
    bool CreateTabToolBar(const ExplorerTabToolBarFile& file, CWnd* parent);
    // Null for a tab without one.
    CZQ_ToolBar* GetTabToolBar(int tab) const;
    // Shows the tab's tool bar and hides the others; 0 keeps the current one.
    // With the folder tree shown the tree replaces the tool bars of its
    // window.
    void ShowTabToolBar(int tab);
    // The lists hang on the window's helper line, which the tree pushes
    // right of itself while `shifted`.
    void UpdateAlignmentHelper(bool shifted);
    CZQ_ToolBar* GetCurrentToolBar() const { return m_currentToolBar; }
    // The tab and tool bar that hold the button; false for none.
    bool FindToolBarButton(const std::string& name, int* tab, CZQ_ToolBar** toolBar) const;
    CZQ_ToolBar* GetButtonToolBar(const std::string& name) override
    {
        int tab = 0;
        CZQ_ToolBar* toolBar = nullptr;
        return FindToolBarButton(name, &tab, &toolBar) ? toolBar : nullptr;
    }
    // Whether the tool bar of the tab shows the browse controls beside it.
    bool AreBrowseControlsShown() const override;

    // The tool bar's button sheet scrolls vertically: its scroll bar shows
    // only while the buttons do not fit (the sheet goes back to its top
    // then), and each arrow moves it by the first visible button's height.
    bool zqtbCalcButtonArea(const CZQ_Sender& sender, RECT* area) override;
    void zqtbScrollInfoChanged(const CZQ_Sender& sender, const SCROLLINFO* info) override;
    void zqtbScrollBarButtonPressed(const CZQ_Sender& sender, bool towardStart) override;
    // The scroll bar's range and page after the sheet's height; false
    // without a tool bar or its scroll bar.
    bool UpdateToolBarScrollBar(CZQ_ToolBar* toolBar, bool toTop);
    // Each tab tool bar's scroll bar after its sheet, and its tips on or off
    // as the program's tooltips are.
    void RefreshToolbars();
    // The mouse resting on a tool-bar button shows what it opens in the
    // status line: its folder (the folder of its layout's list) or, for a
    // layout of pages alone, its caption.
    void zqtbToolTipNeeded(const CZQ_Sender& sender, int controlId, const std::string& name) override;
    // The status text of the button: empty for a name without an entry.
    std::string ButtonHintText(const std::string& name) const;
    // The pane's tooltip, made on the first ask and kept; none for no object.
    CZQ_ToolTip* GetToolTip(const void* object);
    // Every entry learns the tab tool bar that lists it (`toolBarOf` the
    // strip's answer for the name, empty for none); user buttons no tab
    // lists keep theirs.
    void UpdateButtonToolbarNames(const std::function<std::string(const std::string&)>& toolBarOf);
    int GetToolBarScrollPos() const { return m_toolBarScrollPos; }

    // A press of a tool-bar button: the embedded browser and the photo
    // manager have their own; any other opens what its entry stands for
    // (a folder, the drives, the database, the album or a custom layout of
    // pages) and becomes the active button. Pressing the active button again
    // does nothing unless the program presses it (`id` kSyntheticPressId).
    void OnToolbarButtonPressed(const std::string& name, int position, int id);
    void zqtbButtonPressed(const CZQ_Sender& sender, const std::string& name, UINT keys, POINT point) override;
    // The program presses the button; false for a name no tab holds.
    bool PressToolbarButton(const char* name);
    // The button of the location: a link naming it in parentheses wins over
    // one opening it; the last in name order of each; empty for none.
    std::string FindButtonForLocation(const std::string& location) const;
    // The button whose location is the longest start of the path.
    std::string FindButtonForPath(const std::string& path) const;
    // The list browsed to a location: its button is checked alone, or none
    // when another button's folder holds it.
    void OnPathChanged(const std::string& location);
    // Gives the button the folder and presses it; false without the button.
    bool AssignButtonFolder(const std::string& location, const std::string& name);
    // Presses the button the record names, or "IDC_BUTTON_MYOWN" when its
    // folder went; without the button the list shows the folder. With the
    // store on, the import and effects tool bars take their stored rules.
    void RestoreLastTab();
    // The rules of the map (values "item,reference,left,top,right,bottom,
    // size[,four offsets]") anchor the tool bar's buttons, replacing the
    // rules of its arrangement when any is valid; then its sheet scrolls
    // down by `scrollPos`. True; nothing without a tool bar.
    bool ApplyToolBarRules(CZQ_ToolBar* toolBar, const std::map<std::string, std::string>& rules, int scrollPos);
    // The button of the location checked alone and made the active one; the
    // pane in front shows the tab of the button's tool bar.
    void SelectToolBarButton(CZQ_UniButton* button, const std::string& name);
    // Applies an alignment button's arrangement, or goes back to the first
    // when a button of another column is pressed; false when unchanged.
    bool SelectAlignment(const std::string& name);
    int GetAlignment() const { return m_alignment; }

    // ---- the sub-windows of custom layouts ----
    // The tab whose pages these are: a page is live while its tab shows.
    void SetExplorerTabId(int tab) { m_tabId = tab; }
    int GetExplorerTabId() const { return m_tabId; }
    // A fresh page of the sub-window name, not yet a window; empty for a
    // name the factory makes none for. A title or fade container borrows
    // this configuration's list ("IDC_ZQTLC1" of its layout).
    CRefCountPtr<CWnd> CreateSubWindowPage(const std::string& name);
    // The record of the name: its page and template; its child window comes
    // with the explorer window's control of the name.
    SubWindowRecord CreateSubWindowRecord(const std::string& name);
    const std::map<std::string, SubWindowRecord>& GetSubWindowRecords() const { return m_subWindows; }
    const std::set<std::string>& GetShownSubWindows() const { return m_shownSubWindows; }
    // The pages that show now, in name order.
    std::vector<CWnd*> GetShownSubWindowPages() const;
    // A custom layout ("cl::") shows its sub-windows in the layout set it
    // names, its folder in the list a container borrows; the sub-windows it
    // shared with the layout before keep their pages. Any other location
    // shows the list again at the location, the pages gone.
    void ShowLocation(const std::string& location);
    void RefreshLocation() { ShowLocation(m_currentFolder); }
    // The way up, the drive, options and path boxes and the folder switch.
    void ShowBrowseControls(bool show);
    // A page takes (true) or lets go of the current object.
    void ActivateNamedSubWindow(const std::string& name, bool flag);
    void ActivateShownSubWindows(bool flag);

private:
    void AddLayoutButtonEntry(const char* key, UINT caption, const char* dialogName);
    void AddFolderButtonEntry(const char* key, UINT caption, const char* contentSubFolder, const char* dialogName);
    void SetButtonEntry(const char* key, UINT caption, std::string location);
    // The tab's tool bar object, then its window: null, false when made.
    CZQ_ToolBar* MakeTabToolBar(const ExplorerTabToolBarFile& file);
    bool CreateTabToolBarWindow(const ExplorerTabToolBarFile& file, CWnd* parent);
    void CheckOnlyButton(CZQ_UniButton* button);
    void BrowseActiveList(const std::string& location);
    bool IsOtherColumn(const std::string& name, const std::string& other) const;
    // The files of the dragged entries that can be had, fetched first.
    std::vector<std::string> DraggedFiles(CZQ_ZQTLCDropContainer* dragged);
    // Links go onto the current tab's tool bar while it shows the browse controls.
    CZQ_ToolBar* GetLinkToolBar() override { return AreBrowseControlsShown() ? m_currentToolBar : nullptr; }
    std::string GetToolBarName(CZQ_ToolBar* toolBar) const override;
    // The tab tool bar of the name; null for none.
    CZQ_ToolBar* FindTabToolBarNamed(const std::string& name) const;
    // The tab tool bar that sent an event; null for any other sender.
    CZQ_ToolBar* TabToolBarOf(const CZQ_Sender& sender) const;

    // The files of a drop over the movie's view at the screen point;
    // sameKind: all are pictures, more than one.
    bool DropOnMovie(ProjektInfo* movie, const std::vector<std::string>& files, const std::vector<int32_t>& types,
                     bool sameKind, POINT screen);
    void PreviewClickedFile(CZQExplorerZqtlcFileList* list, POINT* point, CZQExplorerZqtlcFileEntry* item);
    CWnd* LendableControl() const;
    void LendFileList(CWnd* container);
    void ReturnFileList();

    // The file action on each file among the entries.
    static void OpenFiles(const std::vector<CZQExplorerFileEntry*>& entries);
    // A double click or Enter: a link to a folder opens that folder in the
    // list; a content package goes to the package runner; a file (the
    // album's fetched first) is previewed when the settings keep previews
    // for double clicks, else becomes the newest recent location and gets
    // the file action; a file not there to be had is reported.
    void OnItemActivated(CZQ_ZQTLCViewItem* item);

    // The list shows the location (a plain path gets "fs::").
    void BrowseFileList(const std::string& location);
    void ShowSubWindows(const std::string& location);
    // The hidden child that holds the name's page, placed where the layout says.
    void CreateSubWindowControl(const std::string& name, const RECT& rect, HWND* window, int* id);
    void ShowFileListAgain();
    // The page window goes, the record keeps its child window hidden.
    static void ReleasePage(SubWindowRecord& record);
    // A fresh page in the record's child window, shown; none for a record without one.
    void ShowPage(SubWindowRecord& record);
    // The explorer window placed by the layout set.
    void SelectLayoutSet(int set);

    int m_instanceIndex = 0;
    bool m_tabVisited = false;
    std::unique_ptr<CZQ_ToolTip> m_toolTip;
    CZQ_UniButton* m_databaseButton = nullptr;

    std::map<std::string, SubWindowRecord> m_subWindows;
    std::set<std::string> m_shownSubWindows;
    int m_tabId = 0;

    CZQExplorerZqtlcFileList* m_lendable = nullptr;
    CWnd* m_listHome = nullptr;
    // The pressed entry's path while its drag goes on.
    std::string m_dragged;
    ExplorerDragFeedback m_dragFeedback;

    std::map<int, TabToolBar> m_tabToolBars;
    CZQ_ToolBar* m_currentToolBar = nullptr;
    // The active tool bar's sheet scrolled this far down.
    int m_toolBarScrollPos = 0;
    bool m_autoHideToolbarScrollbar = true;
    RECT m_toolbarMargins{0, 5, 0, 5};
    // The arrangement of the tool bar and the alignment button that chose it.
    int m_alignment = 0;
    std::string m_alignmentButton;
    bool m_directoriesShown = false;
    int m_browseControlsDistance = 5;
    SIZE m_iconExpansion{0, 0};
};
