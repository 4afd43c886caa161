// The explorer the TV recorder shows on its screen: the user browses
// videos, photos and music with the remote control, the recorder shows
// where the explorer stands in its own controls. Its folder buttons are
// its own, on two tool bars of its skin; the rest is the common pane's.
#pragma once

#include "explorer/pane/ExplorerConfigEasy.h"
#include "tvrecorder/RecorderMediaBrowser.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CZQ_ToolBar;

// The recorder's explorer skin, in the program folder.
constexpr const char* kRecorderExplorerSkinFolder = "Bitmaps/zqgui.4.0/vcr/";
constexpr const char* kRecorderExplorerSkin = "CExplorerV3MainWin_VCR.ini";
// Its two tool bars: the import and the effects tool bar.
constexpr int kRecorderImportToolBar = 1391, kRecorderEffectsToolBar = 1394;
// Its tool bars' controls in the explorer's layout and their layout files.
struct RecorderToolBarFile {
    int id;
    const char* controlName;
    const char* layoutFile;
};
const std::vector<RecorderToolBarFile>& RecorderToolBarFiles();
// The image lists of its entries, in the recorder's resources.
// The control id of its window in the recorder window.
constexpr UINT kRecorderExplorerWindowId = 101;
// The id of its first file list's window, which takes the keys, in its
// window; the next lists' follow it.
constexpr UINT kRecorderListWindowId = 7111;
constexpr UINT IDB_RECORDER_EXPLORER_LARGE = 7102, IDB_RECORDER_EXPLORER_SMALL = 7103;

// The database views "up" may not leave: "db::", the mode and the grouping,
// apart by line feeds.
const std::vector<std::string>& RecorderTopDatabaseViews();
// The widths of the recorder's detail columns: the name takes what the
// other columns leave of the client width; fixed widths without a client
// area.
std::string RecorderDetailColumnWidths(int clientWidth, int clientHeight);
// The text shown while the pointer is over a tool-bar button: the button's
// location without its content-mode prefix; empty for no location.
std::string RecorderButtonHoverText(const std::string& location);

class CExplorerConfigRaduDER : public CExplorerConfigEasy, public IRecorderMediaBrowser {
public:
    explicit CExplorerConfigRaduDER(CRecorder* recorder = nullptr);
    // The tool bars' orders go into the record first.
    ~CExplorerConfigRaduDER() override;

    // The recorder's folder buttons, then the record's user buttons.
    void FillButtonTable();
    // A user button goes below the last button of the tool bar the entry
    // names, 6 pixels apart; the entry joins the button table. False
    // without that tool bar or its layout.
    bool AddUserButton(const std::string& name, const ExplorerUserButtonEntry& entry) override;
    // A user button of the current tool bar goes; the buttons below it
    // close up to the one above.
    void RemoveUserButton(const std::string& name) override;
    // A user button of the current tool bar trades places with the button
    // above or below it, a fixed one too. False at either end.
    bool MoveUserButton(const std::string& name, bool up) override;
    // The skin's "initialization" section: browseControlsDistance,
    // toolbarMargins and iconExpansion; a key it lacks keeps the value.
    void OnTemplateFileLoaded(CZQ_Sender* sender, CZQIniFileReader* layout, CZQControlTemplateCacheEntry* shared,
                              CZQControlTemplateCacheEntry* own) override;
    int GetBrowseControlsDistance() const { return m_browseControlsDistance; }
    const RECT& GetToolbarMargins() const { return m_toolbarMargins; }
    SIZE GetIconExpansion() const { return m_iconExpansion; }

    // 152 x 114 large, 70 x 70 small.
    bool GetThumbnailSize(SIZE* size, bool large) override;
    UINT GetIconImageListId(bool large) const
    {
        return large ? IDB_RECORDER_EXPLORER_LARGE : IDB_RECORDER_EXPLORER_SMALL;
    }
    // The recorder screen never shows the hint of a small database.
    bool ShowFewDatabaseEntriesHint() override { return true; }
    // In the recorder every folder shows as its page browses: details for
    // music, large icons for videos and photos.
    int SelectViewForPath(std::string path) override;
    // The base's content set-up with importable files alone and no content
    // folder of its own kinds; the entry images then fit the row's height.
    void InitExplorerContent() override;
    std::vector<const char*> ContentExtensions() const override { return {}; }
    std::vector<ExplorerContentFolderFilter> OwnFolderFilters() const override { return {}; }
    // The pointer over a tool-bar button shows its folder in the status line.
    void zqtbToolTipNeeded(const CZQ_Sender& sender, int controlId, const std::string& name) override;

    // ---- the two tool bars ----
    // The layout's tool-bar controls are made here, as children of the
    // explorer's window; its other controls are the library's.
    void OnCreateUnknownControl(CZQ_Sender* sender, const std::string& name, const RECT& rect, bool visible,
                                CWnd** object) override;
    void OnSetupUnknownControl(CZQ_Sender* sender, const std::string& name, const std::string& templateName,
                               const RECT& rect, bool visible, HWND* window, int* id,
                               CZQControlTemplateCacheEntry* entry) override;
    // IDC_ZQTLC1 is the folder tree, IDC_ZQTLC2 the file list; the two
    // follow each other's folder.
    void OnFileListCreated(const std::string* name, CZQExplorerZqtlcFileList* list) override;
    // The tool bar of the id; null when the layout has none.
    CZQ_ToolBar* GetToolBar(int id) const;
    CZQ_ToolBar* GetCurrentToolBar() const { return m_currentToolBar; }
    // The id (other than 0 and -1) makes its tool bar the current one; the
    // directory list shows in place of the tool bars while the switch is on,
    // else the current tool bar. False with neither.
    bool ShowTabToolBar(int toolBarId);
    // Moves the file list clear of the tool bars' column or the folder list when `shifted`.
    bool UpdateAlignmentHelper(bool shifted);
    // The directories switch turns the directory list on or off.
    void OnDirectoriesButton();
    bool IsDirectoryListShown() const { return m_showDirectoryList; }
    // The base's fixed buttons, and the directories switch.
    bool OnMainWindowCreated() override;
    // The large and small icon lists from the remote-control resource
    // module's strips, before the base's entry images need them.
    void AddRemoteControlImageLists();
    void OnClicked(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    // The database button logs the pane into the media database as it goes
    // down; its press then opens it like any folder button.
    void OnButtonDown(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    // Each time the window shows: the tool bars laid out again, and the
    // database button heard.
    void OnMainWindowShown() override;
    CZQ_UniButton* GetDatabaseButton() const { return m_databaseButton; }
    bool UpdateToolBarScrollBar(CZQ_ToolBar* toolBar, bool toTop);
    // Both tool bars' scroll ranges, and their tooltips as the program's options say.
    void RefreshToolBars();
    void zqtbScrollBarButtonPressed(const CZQ_Sender& sender, bool less) override;
    // A folder button opens its folder in the list and stays pressed; the
    // pressed one again does nothing unless the program presses it (`id`
    // kSyntheticPressId). Any button but the album's logs the album out.
    void zqtbButtonPressed(const CZQ_Sender& sender, const std::string& name, UINT keys, POINT point) override;
    void OnToolbarButtonPressed(const std::string& name, int id);
    // The button and folder the record left: the button is pressed again
    // and its tool bar shows; a folder gone or never set starts on the
    // projects' button, a button neither tool bar holds opens the folder
    // on the import tool bar.
    void RestoreLastTab();
    void zqtbScrollInfoChanged(const CZQ_Sender& sender, const SCROLLINFO* info) override;
    // The buttons take the area less the margins and the scroll bar's width
    // (3 pixels without one); the bar shows only while they do not fit.
    bool zqtbCalcButtonArea(const CZQ_Sender& sender, RECT* area) override;
    CZQ_ToolBar* GetButtonToolBar(const std::string& name) override;

    // ---- what the recorder asks of its browser ----
    bool Create(CWnd* recorder) override;
    void OpenLocation(std::string location) override;
    // As the base browses, and the list then takes the keyboard, for the remote.
    void BrowseTo(const char* path, CWnd* listWindow) override;
    void SetKeyNavigation(bool on) override;
    bool IsKeyNavigation() const { return m_keyNavigation; }
    std::string GetCurrentLocation() override;
    bool IsAtTopDatabaseView() override;
    void GoUpOneLevel() override;
    bool CanGoBack() override { return CanStepHistory(false); }
    bool CanGoForward() override { return CanStepHistory(true); }
    void StepHistory(bool forward) override { StepActiveHistory(forward); }
    void SetupDetailColumns() override { SetupRecorderDetailColumns(); }
    // The recorder's line above the explorer names the location too, at
    // every location a list reaches.
    void UpdateLocationBar(CZQExplorerPathHistory* history, const char* text, bool add) override;
    void OnListBrowsed(CZQExplorerZqtlcFileList* list, const char* path, int viewMode) override;
    // The next or the previous entry of the active list; from the remote in
    // key navigation as an arrow key. 1 when the selection moved (without
    // the remote: also when there is no entry to go to).
    int NavigateRight(bool fromRemote) { return Navigate(true, fromRemote, VK_RIGHT); }
    int NavigateLeft(bool fromRemote) { return Navigate(false, fromRemote, VK_LEFT); }
    int NavigateUp() override { return Navigate(false, true, VK_UP); }
    int NavigateDown() override { return Navigate(true, true, VK_DOWN); }
    // Name, type, size and date with the name as wide as the list leaves it.
    void SetupRecorderDetailColumns();

    // ---- the recorder's viewer on the explorer's files ----
    bool IsShown() override;
    void Show(bool show) override;
    void Place(const RECT& rect) override;
    bool BuildPlayList(std::vector<std::string>* files, int* index, int* kind) override;
    std::string GetSelectedPath() override;
    void SelectFile(std::string path) override;
    int SelectNext(bool keyMode) override { return NavigateRight(keyMode); }
    int SelectPrevious(bool keyMode) override { return NavigateLeft(keyMode); }
    // Opens the current entry: a file starts the recorder's viewer, a
    // folder opens as Return opens it.
    int NavigateOk() override;
    // A first entry is selected when none is.
    void EnsureSelection() override;
    CWnd* ListWindow() override;
    bool HasFocus(HWND focus) override;
    // A file entry chosen (double click, Return): the recorder shows it
    // with the files of its kind around it.
    void OnItemActivated(CZQ_ZQTLCViewItem* item);
    void OnListItemDoubleClicked(CZQ_ZQTLCViewItem* item, CString text) override;
    // Space plays or pauses, Page Up and Page Down step, through the bar of
    // the recorder's page; other keys do nothing here.
    void HandleListKeyDown(UINT key, UINT repeat, UINT flags) override;
    // Return on a file activates it; the mouse's moves and right clicks go
    // on to the recorder window, the page keys' releases to the bar; then
    // the pane's own keys.
    bool PreTranslateMessage(MSG* message) override;
    // The path of the entry under the mouse shows whole in the recorder's
    // status bar, while that is shown, until the mouse leaves the entries.
    bool ShowHoverText(CZQExplorerZqtlcFileList* list, POINT client) override;

protected:
    CZQ_ToolBar* GetPaneToolBar() override { return m_currentToolBar; }
    CZQ_ToolBar* GetLinkToolBar() override { return m_currentToolBar; }
    std::string GetToolBarName(CZQ_ToolBar* toolBar) const override;

private:
    CZQ_ToolBar* ToolBarOf(const CZQ_Sender& sender) const;
    // The tool bar's user buttons take ids in the order its layout chains them.
    void NumberUserButtons(CZQ_ToolBar* toolBar);
    int Navigate(bool next, bool fromRemote, UINT key);
    // The list's tree-list window, which takes its keys; the list itself without one.
    static CWnd* TreeListWindow(CZQExplorerZqtlcFileList* list);
    // The entries beside the current one, from the first of its level.
    std::vector<CZQ_ZQTLCViewItem*> CurrentLevelItems(CZQExplorerZqtlcFileList* list);
    bool CanStepHistory(bool forward);

    CRecorder* m_recorder;
    bool m_keyNavigation = false;
    int m_toolBarScrollPos = 0;
    std::map<int, std::unique_ptr<CZQ_ToolBar>> m_toolBars;
    CZQ_ToolBar* m_currentToolBar = nullptr;
    bool m_showDirectoryList = false;
    CZQ_UniButton* m_databaseButton = nullptr;
    int m_listWindowIds = 0;
    int m_browseControlsDistance = 5;
    RECT m_toolbarMargins{0, 5, 0, 5};
    SIZE m_iconExpansion{0, 0};
};

// The recorder makes its media browsers from here on.
void InstallRecorderExplorer();
