// The common configuration of the explorer panes: the folder and user
// buttons and the folder each one opens, the active button and folder, the
// record the pane's state lives in between runs, and the state of the
// lists' hovers, drags and previews. The pane variants derive from it and
// make its buttons.
#pragma once

#include "explorer/library/Config.h"
#include "explorer/library/ImageLists.h"
#include "explorer/pane/ExplorerContentFilters.h"
#include "explorer/pane/ExplorerViewState.h"
#include "gui/dialogs/MainFrameFirst.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CComboBox;
class CTarniskInfoInterface;
class CDBSearchResultScanner;
class CDBTSWholeTree;
class JX_Menu;
class COAScanner;
class COAScannerElement;
class CZQ_ToolBar;
class CZQExplorerZqtlcFileEntry;
class CZQExplorerZqtlcFileList;
struct ProjektInfo;

// A content folder of the program whose look the pane remembers: the
// record's key of its look and the folder the settings give it (empty
// while they give none).
struct ExplorerContentFolder {
    const char* viewKey;
    std::string location;
};
// The work folder of the kind (kWorkFolder...); empty without a setting.
std::string ExplorerWorkFolder(int kind);
// The fourteen content folders, in the order their looks are stored.
std::vector<ExplorerContentFolder> ExplorerContentFolders();

constexpr const char* kDrivesButton = "IDC_BUTTON_DRIVES";
// The press the program makes itself carries this control id.
constexpr int kSyntheticPressId = -666;
// The drive menu's first command; each item's is this plus its position.
constexpr UINT kFirstDriveMenuCommand = 33674;
// A drive menu's label: "[-E-]  " and the drive's kind, a fixed drive by
// its volume label, and a blank.
std::string DriveMenuLabel(char letter, UINT driveType, const std::string& volumeLabel);

// Whether the explorer can still show the location: a file-system one when
// it may be read, those of the database, the album, the layouts and the
// discs always, any other never.
bool ExplorerPathExists(const char* location);
// The location of an item of the path box: the one of `locations` its data
// indexes (beside the enabled mark), else its text.
std::string PathBoxItemLocation(CComboBox* box, int item, const std::vector<std::string>& locations);
// Drops the locations that no longer exist from the box, the last first.
void PruneMissingLocations(CComboBox* box, const std::vector<std::string>& locations);

// The string-table id of a folder's description: the last of the
// program's folders that the path lies in, a disc drive's; 0 for none.
UINT ExplorerFolderDescriptionId(const std::string& path);
// The help topic of a folder and the id of its text; no topic for none.
// `location` is a button's location, or empty.
struct ExplorerHelpTip {
    const char* topic = nullptr;
    UINT text = 0;
};
ExplorerHelpTip ExplorerFolderHelpTip(const std::string& path, const std::string& location);

// State bits of a list's entry: its small and its large image are made, its
// file is used by an open arrangement.
constexpr int32_t EXPLORER_SMALL_IMAGE_MADE = 1;
constexpr int32_t EXPLORER_LARGE_IMAGE_MADE = 2;
constexpr int32_t EXPLORER_MARK_USED = 4;
constexpr COLORREF EXPLORER_USED_MARK_COLOUR = RGB(255, 0, 0);
// "BasicsettingFlags": a single click previews nothing (a double click on a
// file previews it instead); Space stops and goes back to where play began.
constexpr int32_t kPreviewOnDoubleClick = 0x1;
constexpr int32_t kSpaceStopsAndLocates = 0x2;

// Posted before the files of entries dragged onto a window: wParam the
// focused entry's class, lParam the drop mode.
constexpr UINT kExplorerDropMessage = WM_APP + 117;
// What an entry is to a window dropped on: 0 none or something special, 1 a
// drive, 2 a folder, 3 a file.
int ExplorerEntryClass(const CZQExplorerFileEntry* entry);
// The user's desktop folder (made when missing), without a final
// separator; empty when the user has none.
std::string GetDesktopFolderPath();
// The last component of the path; false (and `name` untouched) for a path
// of three characters or less.
bool GetFileNamePart(const std::string& path, std::string* name);

// A cell of a grid of file lists: its edges in percent of the grid's
// area, cut to whole numbers (a third is 33).
struct GridEdges {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const GridEdges&) const = default;
};
GridEdges FileListGridCell(int column, int row, int columns, int rows);

// Whether an object of an arrangement shown in a view uses the file (case
// does not matter; border decorations do not count).
bool IsFileUsedInOpenProjects(const char* path);
// The side of the used-file mark in a list's view mode; 0 for none.
int UsedMarkSize(int viewMode);

class CExplorerConfigEasy : public CZQExplorerConfig {
public:
    CExplorerConfigEasy();
    // The state not written yet goes into the record.
    ~CExplorerConfigEasy() override;

    // The main window's fixed buttons report their clicks here.
    bool OnMainWindowCreated() override;
    void OnClicked(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    // What the fixed buttons start: the online content service, the online
    // catalogue, the selected files into the movie, the introduction video,
    // the content service's browser and the photo manager.
    virtual void OnInternetButton();
    virtual void OnOnlineButton();
    virtual void OnAddButton();
    virtual void OnTutorialButton();
    virtual void OnEmbeddedBrowserButton();
    virtual void OnPhotoManagerButton();

    // The record the pane keeps its state in; with `saved` it is in use from
    // here on, and the settings write it back at exit.
    void BindViewState(ExplorerViewState* record, bool saved = true);
    ExplorerViewState* GetViewState() const { return m_viewState; }
    // Writes the pane's state into the record: with `full` its user
    // buttons too, each tool bar's in creation order, numbered from 100 down.
    void StoreViewState(bool full);
    // Makes the record's user buttons again, from the highest number down
    // (the order the store gave them); true.
    bool RestoreUserButtons();
    int GetUserButtonCount() const { return m_userButtonCount; }
    const std::map<std::string, ExplorerUserButtonEntry>& GetButtons() const { return m_buttons; }
    // The folder the button opens; empty for a name without a button.
    std::string GetButtonFolder(const std::string& name) const;
    void SetActiveButton(const std::string& name) { m_activeButton = name; }
    const std::string& GetActiveButton() const { return m_activeButton; }
    // The folder's description in the status line, or the path itself cut
    // short; with the button's shortcut number (0 to 9) the whole text and
    // the shortcut, else the text up to its line break.
    void ShowFolderStatusText(const std::string& path, int index);
    // The help tip of a folder, `location` a button's location or empty.
    void ShowFolderHelpTip(const std::string& path, const std::string& location);
    // The control name of a button kind other subsystems hand folders to
    // (1, 2, 15), else null.
    static const char* ButtonNameOfKind(int kind);
    const std::string& GetCurrentFolder() const { return m_currentFolder; }

    // The tool bar's named items in their order, under the key base and a
    // three-digit count ("align000", ...); the map is emptied first.
    virtual void StoreToolBarOrder(CZQ_ToolBar* toolBar, std::map<std::string, std::string>& map, const char* keyBase);
    // What the lists show: every file when the record says so, else
    // folders and importable files, and in each content folder its own
    // kinds alone; then the folders' looks and the record's user buttons.
    // Run once the lists exist, before they are filled.
    virtual void InitExplorerContent();
    // The content kinds the main filter lets through besides the importable
    // files, and the content folders that show only their own kinds.
    virtual std::vector<const char*> ContentExtensions() const;
    virtual std::vector<ExplorerContentFolderFilter> OwnFolderFilters() const;
    // Each content folder opens in the look the record remembers for it,
    // the database's photos and videos in large icons, its music, albums
    // and play lists in details; false without a view handler. The folder
    // tree shows as the record says.
    virtual bool ApplyFolderViews();
    // The look registered for the location, else the default look.
    int SelectViewForPath(std::string path) override;
    // The user's choice of look for the list: remembered for the content
    // folder it shows, or as the default look anywhere else.
    void SetListViewMode(CZQExplorerZqtlcFileList* list, int mode);

    // The path box lists only the locations that still exist when it opens.
    void OnDropDown(const CZQ_Sender& sender) override;

    // ---- the fixed buttons, the drive and options boxes and the keys ----
    // A fixed button made from the layout takes the program's text for it
    // (the layout's own where the program has none); a folder or user
    // button its caption.
    void OnBeforeButtonSetup(CZQ_Sender* sender, DesignerControlSetup* setup, int* id,
                             const std::string& name) override;
    // The drive box lists the documents folder ("I miei file") and then
    // every drive in letter order by its kind or volume label; the options
    // box the list's file commands the program offers. Run as the pane's
    // content is set up.
    void InitDriveAndOptionsCombos();
    // The drive menu's locations and labels afresh.
    void BuildDriveMenu();
    const std::vector<std::string>& GetDriveMenuEntries() const { return m_menuEntries; }
    const std::vector<std::string>& GetDriveMenuLabels() const { return m_driveLabels; }
    // The active list opens the drive menu's location of the command
    // (kFirstDriveMenuCommand and up).
    void OnDriveMenuCommand(UINT id);
    void OnDriveSelected() override;
    void OnOptionSelected() override;
    void RunFileCommand(UINT command) { DispatchFileCommand(command, nullptr); }
    // The browse controls' tips (their window's string ids) after the
    // window has its controls.
    void RegisterControlTips();
    // A browse control's tip asked for is the pane's command tip of its
    // string; the mouse over the window takes the help bubble down.
    bool OnToolTipNeedText(UINT id, NMHDR* header, LRESULT* result) override;
    void OnMainWindowMouseMove(UINT flags, int x, int y) override;
    // The keys the pane answers wherever its focus is, but in a text
    // field: Backspace goes up, Delete deletes (or ends a running smart
    // preview alone), Ctrl+A selects every entry. True when handled.
    bool PreTranslateKey(MSG* message);
    // A key that went down in a list, or one the pane hands its lists (the
    // number pad's + and -): a smart preview in the playing movie takes it
    // first, Space stops or plays, then the active list's focused entry
    // meets it.
    virtual void HandleListKeyDown(UINT key, UINT repeat, UINT flags);
    // The smart preview and Space, which meet a key before the list does:
    // true when the smart preview took it.
    bool TakeKeyForPlayback(UINT key);
    // Space stops whatever plays or previews; when nothing did, the movie
    // plays or stops (or, as the settings may say, stops and goes back to
    // where it started).
    void OnSpaceKey();
    // A key on the list's focused entry, once the list has moved its focus:
    // an arrow onto another file previews it; the entry is remembered.
    // Enter never comes here: it is the list's activation of the entry.
    void HandleListKey(CZQExplorerZqtlcFileList* list, UINT key);
    // Up one folder from where the active list is; nothing here.
    virtual void GoUpOneLevel() {}
    // Whether link buttons may go onto the pane's tool bar.
    virtual bool AreBrowseControlsShown() const { return true; }

    // ---- the location bar ----
    // The path box shows where the history of the active list stands, with
    // the root as "Risorse del computer"; with a text its list holds the
    // recent locations again (`add` makes the text the newest of them). The
    // back and forward buttons are enabled as the history can step. Nothing
    // for the history of another list.
    virtual void UpdateLocationBar(CZQExplorerPathHistory* history, const char* text, bool add);
    // An entry the user takes from a list becomes the newest recent location.
    int UpdateLocationBarForItem(CZQ_ZQTLCViewItem* item);
    void OnHistoryPathAdded(CZQ_Sender* sender, const char* path) override;
    void OnHistoryPositionChanged(CZQ_Sender* sender, int position) override;
    // The active list steps its history.
    void BrowseBack() { StepActiveHistory(false); }
    void BrowseForward() { StepActiveHistory(true); }
    void OnBrowsePrev(UINT, const POINT*) override { BrowseBack(); }
    void OnBrowseNext(UINT, const POINT*) override { BrowseForward(); }
    // The list opens the location under a wait cursor, once a running
    // thumbnail pass has ended; the location becomes the pane's folder and
    // the one folder watched for changes.
    void BrowseTo(const char* path, CWnd* listWindow) override;
    // A watched folder changed: the lists read it again while the pane
    // shows the file system; in any other mode nothing is read (false).
    bool RefreshList(CZQExplorerZqtlcFileList* list, const std::string* changedFolder) override;
    // The active list opens the location picked in the path box.
    void OnPathSelected() override;
    // The active list opens the location typed into the path box; one that
    // cannot be shown leaves the list where it is and the box shows that
    // place again. False without a path box or an active list.
    bool BrowseToTypedLocation();
    // Enter in the path box's field browses there; Escape shows the list's
    // place again.
    bool PreTranslateMessage(MSG* message) override;
    // The configuration as a loop collection, for a variant that is one;
    // null for the others.
    CTarniskInfoInterface* AsLoopCollectionInterface();
    // Whether a loop from the pane goes where the pane was dropped on
    // rather than where the file action puts it, and that place (position,
    // track). No variant of the pane places loops itself.
    virtual bool IsTarniskMode() { return false; }
    // Whether the smart preview fits the files it plays from the pane to
    // the harmony of the playing project: no variant asks for it.
    virtual bool GetPreviewSyncFlag() { return false; }
    virtual void GetDropInsertInfo(int* position, int* track)
    {
        *position = 0;
        *track = 0;
    }

    // 48 x 36 large, 16 x 16 small; the lists' items take the same sizes.
    virtual bool GetThumbnailSize(SIZE* size, bool large);
    virtual bool GetListItemSize(SIZE* size, bool large) { return GetThumbnailSize(size, large); }
    // The variants make, move and remove the buttons; here the entry only
    // joins the button table (false: no button made).
    virtual bool AddUserButton(const std::string& name, const ExplorerUserButtonEntry& entry);
    virtual void RemoveUserButton(const std::string&) {}
    virtual bool MoveUserButton(const std::string&, bool) { return false; }
    // The ids of a tool bar's user buttons count down from 6666 in the
    // order they show, which the store then keeps.
    void NumberUserButtons(const std::string& toolBarName, const std::vector<std::string>& order);

    // ---- the media database ----
    // Logs the pane's thread into the media database and makes the
    // category tree, once; a database with fewer than 100 visible files
    // brings the hint. A failed login is told once and never tried again
    // in this run. True when this call logged in.
    bool OpenDatabase();
    bool IsDatabaseOpen() const { return m_databaseTree != nullptr; }
    // A new scanner over the category tree for the caller, the database
    // opened first; null without one. The lists browse "db::" with it.
    IScanner* GetDatabaseScanner();
    IScanner* CreateDatabaseRootScanner() override { return GetDatabaseScanner(); }
    virtual CDBTSWholeTree* CreateDatabaseTree();
    // The hint that the database holds few files, unless the user asked
    // not to see it again; true.
    virtual bool ShowFewDatabaseEntriesHint();
    // The files of the database the user sees; -1 when it cannot be read.
    int CountDatabaseFiles();
    // The search dialog, preset with the last search; its results in the
    // active list. False when nothing is shown (the list stays).
    bool SearchDatabase();
    // The picture or music scanner program the machine's settings name,
    // started with "/mediascan"; false when none could be.
    bool StartMediaScanner(bool music);
    // Logs out the login this pane made; false when it made none.
    bool LogoutDatabase();

    // ---- a grid of file lists ----
    // Makes `count` more lists, named "XXX_DYNAMIC_ADDED_ZQTLC_" and the
    // number of lists before them counted on; true.
    virtual bool AddDynamicFileLists(int count);
    // Every list takes a cell of the grid over "IDC_STC_ZQTLC_PLACEHOLDER",
    // in the order of their names row by row; those left over get no room.
    // False without a layout, for a grid under 1 x 1, or for more cells
    // than lists.
    virtual bool ArrangeDynamicFileLists(int columns, int rows);
    // Takes every list's rule out of the layout, the layout's own lists'
    // too; false without a layout.
    virtual bool RemoveDynamicFileListRules();

    // ---- a tool-bar button's menu ----
    // A right click on a button opens its menu: the link commands and the
    // folder's properties, the database's for its button; none for a
    // "BUTTON_NO_" button. The album logs in for its own button and out
    // for any other first.
    void zqtbRightButtonDown(const CZQ_Sender& sender, const std::string& name, UINT keys, POINT point) override;
    virtual void OnToolbarButtonMenu(const std::string& name);
    // The menu of the button with its states: the link's own commands for
    // a user button only, moving it and new links where links may go.
    bool BuildButtonMenu(JX_Menu& menu, const std::string& name);
    // 1 for a command of the menu, 0 for any other.
    int ExecuteButtonMenuCommand(UINT command, const std::string& name);
    // The properties of a folder the user may read; the process's current
    // folder stays as it is. False for no dialog.
    bool ShowFolderProperties(const std::string& folder);
    // The user types the link button's caption over it; the caption taken
    // when the typing ends (not when given up). False without the button.
    bool RenameLinkButton(const std::string& name);
    void zqtbLabelEditClosed(const CZQ_Sender& sender, CZQ_LabelDlg* label, CZQ_UniButton* button) override;
    // The main frame sees the tool bar's messages first.
    bool zqtbPreTranslateMessage(MSG* message) override { return OfferToMainFrame(nullptr, message); }
    // The tool bar that holds the button; none here.
    virtual CZQ_ToolBar* GetButtonToolBar(const std::string&) { return nullptr; }
    // A link button to a folder chosen, under the description typed.
    void CreateLinkButton();
    // The button opens the folder the active list shows, or one the user
    // chooses (which the list then shows); an own-media button's setting
    // keeps it. Nothing without an active list.
    void AssignCurrentFolderToButton(const std::string& name);
    void ChooseFolderForButton(const std::string& name);

    // The name a "translation.ini" beside a file of the program's own
    // folders gives it (or a style element names it by); false, the file
    // keeping its name, for any other file.
    bool TranslateSubPath(const char* path, std::string* displayName) override;
    // A volume that came or went: for each of its drive letters in turn the
    // media database reads the drive's volume again, and the active list
    // opens a video disc or camera folder found there, then reads its
    // location again.
    void OnDeviceChange(UINT event, DEV_BROADCAST_HDR* data) override;

    // Entry images. The image lists hold the large images (list 0) and the
    // small ones (list 1) by the entries' paths; each entry holds the images
    // it made while it lives.
    const CZQExplorerImageListManager& GetImageLists() const { return m_imageLists; }
    // Makes the images of the list's entries not made yet, in list order,
    // with the progress display unless an export runs.
    void LoadListImages(CZQExplorerZqtlcFileList* list, bool large, bool small);
    // The entry's index in the image list of the size; a path's image is
    // made once and shared. -1 for an entry without a file behind it.
    int LoadEntryImage(CZQExplorerZqtlcFileEntry* item, bool large);
    // The image of the entry: an icon index, or -1 with a new bitmap in
    // `bitmap` (a thumbnail, made for large images alone).
    int GetFileImage(const CZQExplorerFileEntry& entry, bool large, CBitmap** bitmap);
    // The entry's file changed: its images are made again when next drawn.
    void OnEntryImageStale(CZQExplorerZqtlcFileEntry* item) override;
    // The large image centred in the large-icon look, the small one at the
    // start of the row elsewhere; stretched to the item's height when the variant
    // draws so. Made first when the entry has not made it yet.
    bool DrawFileEntryImage(CZQExplorerZqtlcFileEntry* item, CDC* dc, RECT* rect, int state) override;
    // The red square of a used file at the item's corner: 4 pixels in the
    // list and details looks, 8 in the large icons, none in the tree.
    bool DrawFileEntryExtra(CZQExplorerZqtlcFileEntry* item, CDC* dc, RECT* rect, int state) override;
    void OnFileEntryDestroyed(CZQExplorerZqtlcFileEntry* item) override;

    // Ends a stepwise pass that makes the large images of queued entries,
    // one a tick of its timer, with the progress display.
    void StopThumbnailPass();
    // A tick of the thumbnail pass's timer makes its next image; any other
    // tick is the base's (the watched folders).
    void OnTimerElapsed(UINT timerId, double seconds) override;

    // File-list events. A list filled anew makes its images (large ones in
    // the large-icon look) and the used marks of every list are set.
    void OnListBrowsed(CZQExplorerZqtlcFileList* list, const char* path, int viewMode) override;
    // A move of the mouse over a list reports the entry under it
    // (ShowHoverText at the list's client point); a drag's moves are the
    // list's drag of its items.
    bool OnListMouseMove(CZQExplorerZqtlcFileList* list, POINT* point, bool dragging) override;
    // The variant's report of the entry at the client point; nothing here.
    virtual bool ShowHoverText(CZQExplorerZqtlcFileList*, POINT) { return false; }
    // A list going to the large icons makes its large images.
    void OnListViewModeChanging(CZQExplorerZqtlcFileList* list, int mode) override;
    // A list becomes the active one unless it is the folder tree.
    bool OnListActivated(CZQExplorerZqtlcFileList* list) override;
    // Sets or clears the used mark of every entry of the lists and redraws them.
    void UpdateUsedFileMarks();
    // The same while the main screen is the edit screen; another screen's
    // mode is answered and nothing marked. 0 after marking.
    int UpdateUsedFileMarksInEditMode();

    // Tells the user, one file after the other, why the files of the
    // entries cannot be had (their volume is missing); the user may stop
    // before the last. True.
    bool ReportUnavailableFiles(const std::vector<CZQExplorerFileEntry*>& entries);

    // Links, previews and small queries.
    // "Cartella".
    void GetFolderTypeText(CString* text) override;
    // In a sort by name, type or file name a link to a folder comes after the
    // folders and before the files.
    int CompareFileEntries(CZQExplorerZqtlcFileEntry* a, CZQExplorerZqtlcFileEntry* b, int column, int direction,
                           int nameMode) override;
    // A link to a folder has no key: the sort compares its entries then.
    bool AppendFileEntrySortKey(CZQExplorerZqtlcFileEntry* entry, int column, int nameMode,
                                std::string& bytes) override;
    // The entry is a shell link (".lnk") whose target is an existing folder;
    // the target goes into `target` when given.
    static bool GetFolderLinkTarget(const CZQExplorerFileEntry* entry, std::string* target);
    // The file `name` in `folder` is a shell link whose target is an existing
    // file, not a folder. Symbolic links are ordinary entries here.
    static bool IsFileLink(const std::string& folder, const std::string& name);
    // An existing file that is no project (a ".CTF" counts as none).
    static bool IsNonProjectFile(const char* path);
    // Starts or toggles the preview of the file (an effect of the program's
    // video effects without an object to show it on previews its picture);
    // unless `skipTypeCheck`, a media file other than the entry previewed
    // last is armed first while nothing plays. False when nothing acted.
    bool PreviewFile(std::string path, bool skipTypeCheck, const CZQExplorerZqtlcFileEntry* entry);
    // A file too long for the template movie's slot it was dropped on plays
    // in the video monitor, whose ranges the user takes then go into the
    // movie from the position on (the transport's insert run). S_OK when
    // the preview acted; E_FAIL without a monitor, for a movie that is no
    // template, or a path of no file.
    HRESULT PreviewEffectOnObject(ProjektInfo* project, int32_t position, int32_t length, const std::string& path);
    // The look registered for the folder the active list shows; -1 without
    // a list or a location.
    int GetCurrentFolderViewMode();
    // Each sets its switch and answers whether it was on before.
    bool EnableViewStateStore(bool on) { return SetStateSwitch(kViewStateStoreOff, on); }
    bool EnableButtonMenus(bool on) { return SetStateSwitch(kButtonMenusOff, on); }
    bool IsViewStateStoreOn() const { return !(m_stateFlags & kViewStateStoreOff); }
    bool AreButtonMenusOn() const { return !(m_stateFlags & kButtonMenusOff); }

    // ---- the explorer's commands, by their menu command ids ----
    // The looks (33288 list, 33286 details, 33285 large icons, and 33292,
    // 33291, 33290), copy 33293, paste 33408, delete 33621, rename 33622,
    // properties 33623, new folder 33421, select all 35192, the focused
    // entry's folder 34996 and the recent locations 32790..32805 on the list
    // given or the active one; any other id does nothing.
    void DispatchFileCommand(UINT command, CZQExplorerZqtlcFileList* list);
    // The state word of the command in a menu: 1 sets the enable state to
    // bit 2, 4 the check state to bit 8; 0 leaves the item as it is.
    int GetMenuItemState(UINT command);
    // The active list shows a location whose files are not to be changed.
    bool IsCurrentLocationProtected();
    // Whether the location shown by the entry takes new entries, or lets
    // its entries be deleted; false without an entry.
    static bool CanAddToLocation(const CZQExplorerFileEntry* location);
    static bool CanDeleteInLocation(const CZQExplorerFileEntry* location);
    // Every list of this configuration that shows the folder reads it again;
    // the folder tree its node of the folder.
    void RefreshListsShowing(const std::string& folder);
    // The active list reads its location again.
    void RefreshActiveList();
    // The selected entries' files on the clipboard, to be copied.
    void CopySelection();
    // The clipboard's files copied, or moved as its mark says, into the
    // folder the active list shows.
    void PasteFiles();
    // The selected entries into the trash (for good while Shift is held),
    // after the files open arrangements use are taken out and the companions
    // asked about.
    void DeleteSelection(bool permanent);
    // The focused file or folder's name can be typed over.
    void BeginRename();
    // A name typed over an entry of a folder on disk renames its file (the
    // details look keeps the hidden extension) with its companions; a name
    // with a character no file name may hold, a separator, or one an entry
    // of the list bears in any case, is refused with a message, and an
    // existing file is never replaced.
    void OnListLabelEdit(CZQ_ZQTLCViewItem* item, const char* text) override;
    // The properties of the list's focused entry, or of the folder it shows.
    void ShowSelectionProperties(CZQExplorerZqtlcFileList* list);
    // A new folder in the folder the active list shows; the lists read it.
    void CreateFolderHere();
    // The active list shows the folder of the list's focused file.
    void GoToEntryFolder(CZQExplorerZqtlcFileList* list);
    // The active list browses to the recent location of the index.
    void OpenRecentLocation(int index);
    // The selected files go to the burning program, to the online album or
    // into a batch conversion.
    void BurnSelection();
    void UploadSelectionToAlbum();
    void StartBatchConversion();
    // The selected files as "a","b",...: only whole paths that keep the
    // length below `size`; answers the length the whole list needs, 0 for
    // no selection, -1 without a list or a buffer.
    int GetSelectedFilesQuoted(char* buffer, int size);
    // The path of the active list's focused entry and whether it is a file.
    bool GetFocusedEntryPath(std::string* path);
    // Locks or unlocks the pane's controls (a recording runs); answers
    // whether they were locked.
    bool SetLocked(bool lock);
    bool IsLocked() const { return m_stateFlags & kLocked; }

    // A link button of the user's: with a location, to it (a plain path is
    // of the file system) under the caption, or its last component for none;
    // without either, to the active list's folder, or to the folder selected
    // in it. It takes the first "IDC_USER_BUTTON_" and five digits the tool
    // bar does not know. False when no button was made.
    bool AddLinkButton(const std::string& location, const std::string& caption);

    // ---- entries dragged out of the lists ----
    // Sent with every drop; 2 (the default) names a file's desktop shortcut
    // after the file itself.
    int GetDropMode() const { return m_dropMode; }
    void SetDropMode(int mode) { m_dropMode = mode; }
    // The files of dragged entries released over a window that is no
    // arrangement view, at a point of its client area: over the desktop a
    // shortcut of the focused entry is made; otherwise the window, or the
    // nearest window it lies in that takes files, is posted
    // kExplorerDropMessage, then WM_DROPFILES with the files.
    void DropEntriesOnWindow(HWND target, int x, int y, const std::vector<std::string>& files);
    // A shortcut of the active list's focused file or folder on the desktop,
    // never over a file there: a link file "name.desktop" (its first free
    // "name (n).desktop"), or for a file with `noLinkExtension` a symbolic
    // link bearing the file's own name (first free likewise). False when
    // none was made.
    bool CreateDesktopShortcut(bool noLinkExtension);

    // ---- the online album ----
    // Logs the album in when it is not yet, at the address "SyncURL" of the
    // settings' "WEB" section (read once); a failed login shows the pane's
    // folder again. Whether the album is logged in afterwards.
    bool ConnectAlbum();
    // A new scanner of the album's top level, owned by the caller; null
    // while the album cannot be logged in. The lists browse "oa::" with it.
    IScanner* GetAlbumScanner();
    IScanner* CreateOnlineAlbumRootScanner() override { return GetAlbumScanner(); }
    // Logs out; false when the pane never made its album access.
    bool CloseOnlineAlbum();
    // The folder is laid out as a video disc or a camera's folder; never
    // while `honourFileView` asks for the disc-file view and it is on.
    static bool IsDiscFolder(const std::string& folder, bool honourFileView);
    // The program-wide disc-file view, which the look menu switches.
    static bool IsDiscFileViewOn();
    void ToggleDiscFileView();
    // A press of a tool-bar button and the album: the album's own button logs
    // in first (false while the album cannot be had), any other logs it out.
    bool PassAlbumLogin(const std::string& buttonName);
    // The active list shows a location of the album, which is logged in.
    bool IsAlbumShown();
    // The album element behind the entry (the active list's selected one
    // for none); null outside the album.
    COAScannerElement* GetAlbumElement(CZQExplorerFileEntry* entry);
    // A new album "Nuova cartella" in the selected folder of the album; the
    // name it got, or empty when none was made.
    std::string CreateOnlineAlbumFolder();
    // Asks, then deletes the selected elements of the album; whether the
    // last deletion went through.
    bool DeleteOnlineAlbumSelection();
    // The files go into the selected album, else into the album shown;
    // whether they were handed to the service.
    bool UploadToOnlineAlbum(const std::vector<std::string>& files);
    // The file of an album entry: its path when a file lies there, else the
    // element's local copy (fetched when needed). Unchanged outside the
    // album and for an entry that is no file or cannot be had.
    void GetEntryFilePath(CZQExplorerFileEntry* entry, std::string* path);

protected:
    static constexpr uint32_t kLocked = 1;
    // The entry images are stretched to the item's height (the recorder's look).
    static constexpr uint32_t kStretchedImages = 2;
    static constexpr uint32_t kViewStateStoreOff = 4;
    static constexpr uint32_t kButtonMenusOff = 8;
    bool SetStateSwitch(uint32_t offFlag, bool on);
    // The main filter: every file and folder when the record says so (true),
    // else folders and the importable files with the content kinds.
    bool ShowAllFiles(CZQFolderScannerFilter* main);
    // IDC_ZQTLC1 as the folder tree and IDC_ZQTLC2 as the file list follow
    // each other's folder; other lists stay apart.
    void LinkTreeAndFileList(const std::string* name, CZQExplorerZqtlcFileList* list);
    // The tool bar's buttons take the captions of the button table.
    void ApplyButtonCaptions(CZQ_ToolBar& toolBar);
    CComboBox* GetPathBox();
    void StepActiveHistory(bool forward);
    void OnVolumeChanged(char letter);
    uint32_t m_stateFlags = 0;

    // The tool bar whose order the record keeps; none here.
    virtual CZQ_ToolBar* GetPaneToolBar() { return nullptr; }
    // The tool bar link buttons go onto, and a tool bar's control name in
    // the explorer's layout; none here.
    virtual CZQ_ToolBar* GetLinkToolBar() { return nullptr; }
    virtual std::string GetToolBarName(CZQ_ToolBar*) const { return std::string(); }

    CZQExplorerImageListManager m_imageLists;
    // The thumbnail pass: its timer, whether it runs, the entries waiting
    // and the next of them.
    int m_thumbTimerId = -1;
    bool m_thumbLoading = false;
    std::vector<CZQExplorerZqtlcFileEntry*> m_thumbQueue;
    size_t m_thumbNext = 0;
    // The last word on every entry a folder filter lets through.
    CExplorerScannedEntryRule m_entryRule;
    // The content folders' locations (as the view handler keeps them) and
    // the record's keys of their looks.
    std::map<std::string, std::string> m_folderViewKeys;
    ExplorerViewState* m_viewState = nullptr;
    bool m_viewStatePending = true;
    // Every folder and user button of the pane by its control name.
    std::map<std::string, ExplorerUserButtonEntry> m_buttons;
    int m_userButtonCount = 0;
    std::string m_activeButton;
    // The location the pane shows, with its kind prefix.
    std::string m_currentFolder;
    // The drive menu's locations and their labels, in menu order; the
    // commands of the options box's items by their data.
    std::vector<std::string> m_menuEntries;
    std::vector<std::string> m_driveLabels;
    std::vector<UINT> m_optionCommands;
    // The browse controls' windows and the string ids of their tips.
    std::map<HWND, UINT> m_controlTips;
    bool m_treeShown = false;
    // 0 no drag shown, 1 over a view that shows nothing, 2 over a view that
    // shows the drop, 3 off the views.
    int m_dragState = 0;
    // The item last clicked for a preview; only compared, never followed.
    const CZQExplorerZqtlcFileEntry* m_lastPreviewed = nullptr;
    bool m_hoverTextShown = false;
    int m_hoverColumn = -1;
    int m_hoverRow = -1;
    // The entry the last key other than Enter concerned; likewise.
    const CZQExplorerZqtlcFileEntry* m_lastKeyEntry = nullptr;
    int m_dropMode = 2;
    // The database's category tree once opened, whether this pane logged
    // the thread in, and the last search, which presets the next.
    std::unique_ptr<CDBTSWholeTree> m_databaseTree;
    bool m_databaseLoggedIn = false;
    std::unique_ptr<CDBSearchResultScanner> m_lastSearch;
    // The album access, made at the first need; its address once read.
    std::unique_ptr<COAScanner> m_onlineAlbum;
    std::string m_onlineAlbumSyncUrl;
    // A failed login takes the active list back to where it was, once the
    // browse that asked for the album has ended.
    void ReturnFromAlbum();
    int m_albumReturnTimerId = -1;
    std::string m_albumReturnLocation;
};
