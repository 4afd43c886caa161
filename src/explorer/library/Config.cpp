/*
 * Ties the explorer's parts together: it builds the main window from a layout, creates the file
 * lists and the rider tool bar the layout names, and carries path changes between them. Control
 * events come in with a sender, are matched to a control name and go to one handler each. Lists in
 * the same link group follow each other's path and history. A timer collects changes from the
 * watched folders and refreshes the lists. m_fileLists holds plain pointers for lookup, while
 * m_ownLists owns the lists made here, so both must change together.
 */
#include "explorer/library/Config.h"

#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/UniButton.h"
#include "explorer/library/ViewHandler.h"
#include "platform/mmio/FileSystem.h"
#include "gui/composite/SortKeys.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListView.h"

bool CZQExplorerSubPathTranslationHandler::Translate(const std::string* path, std::string* displayName)
{
    // A null path is passed on as an empty one; without a configuration nothing is translated.
    return m_config && m_config->TranslateSubPath(path ? path->c_str() : "", displayName);
}

CZQExplorerConfig::CZQExplorerConfig()
    : m_folderScanner(CreateFolderScanner()), m_scannerFactory(std::make_unique<CZQExplorerScannerFactory>(this))
{
    m_viewHandler = new CZQExplorerViewHandler;
}

namespace {

constexpr const char* kRiderToolBar = "IDC_TOOLBAR_RIDER";
// The id the designer is told for the rider tool bar.
constexpr int kRiderToolBarId = -666;

} // namespace

CZQExplorerConfig::~CZQExplorerConfig()
{
    // The main window goes first, while the lists, the tool bar and this object, which it was
    // given as a listener, still exist.
    if (m_mainWindow && m_mainWindow->GetSafeHwnd())
        m_mainWindow->DestroyWindow();
    m_mainWindow.reset();
    m_riderToolBar.reset();
    StopWatchingFolders();
    delete m_viewHandler;
    delete m_translationHandler;
}

CZQExplorerZqtlcFileEntry* CZQExplorerConfig::CreateFileEntry(const char*, CZQExplorerFileEntry* entry,
                                                              CZQExplorerZqtlcFileList* list)
{
    // The new item keeps a pointer to this configuration, so it must not outlive it.
    auto* item = new CZQExplorerZqtlcFileEntry(this, list);
    // Tree folders show their expand button without being listed first.
    if (entry && entry->IsDirectory() && list && list->GetViewMode() == TreeMode)
        entry->m_subfoldersKnown = 1;
    item->SetEntry(entry);
    return item;
}

int CZQExplorerConfig::SelectViewForPath(std::string path)
{
    return m_viewHandler ? m_viewHandler->GetViewForPath(path) : 0;
}

bool CZQExplorerConfig::GetRootName(std::string* name)
{
    *name = "Root";
    return true;
}

bool CZQExplorerConfig::SuspendFolderWatch(bool suspend)
{
    // The previous state is returned so that a caller can put it back: suspending twice and
    // restoring each result in turn leaves the watch as it was.
    const bool was = IsFolderWatchSuspended();
    m_flags = suspend ? m_flags | kWatchSuspended : m_flags & ~kWatchSuspended;
    return was;
}

CZQExplorerAbstractTranslationHandler* CZQExplorerConfig::CreateTranslationHandler(int kind)
{
    // Kind 1 is the one translation handler made here; other kinds give null. The object is new
    // and passes to the caller.
    return kind == 1 ? new CZQExplorerSubPathTranslationHandler(this) : nullptr;
}

void CZQExplorerConfig::SetLayoutFile(const char* folder, const char* fileName)
{
    m_layoutFolder = folder ? folder : "";
    m_layoutFileName = fileName ? fileName : "";
}

void CZQExplorerConfig::AddFileList(const std::string& name, CZQExplorerZqtlcFileList* list)
{
    // emplace does not replace, so a name already in use keeps its first list. The list is not
    // owned through this map.
    m_fileLists.emplace(name, list);
    if (!list)
        return;
    // This is how OnHistoryPathAdded and OnHistoryPositionChanged hear of a list's moves and can
    // copy them to the linked lists.
    list->GetPathHistory()->AddListener(static_cast<CZQExplorerPathHistoryListener*>(this));
    // The list's own events reach the configuration too; the variants react.
    list->CZQ_ZQTLCBaseListboxListenerAccu::AddListener(static_cast<CZQ_ZQTLCBaseListboxListener*>(this), 0);
}

int CZQExplorerConfig::BrowseFileList(CZQExplorerZqtlcFileList* list, const char* path)
{
    return list ? list->Fill(path, nullptr) : 0;
}

// Fills the list only if the window is one of the known file lists; the path change is announced
// in either case.
void CZQExplorerConfig::BrowseTo(const char* path, CWnd* listWindow)
{
    for (auto& [name, list] : m_fileLists)
        if (list && list == listWindow) {
            BrowseFileList(list, path);
            list->SetCurrentPath(path);
            break;
        }
    CZQ_Sender sender(listWindow);
    NotifyPathChanged(&sender, path ? path : "");
}

// Listeners hear of the change first, then the lists linked with the sender.
void CZQExplorerConfig::NotifyPathChanged(CZQ_Sender* sender, std::string path)
{
    Dispatch<CZQ_ExplorerConfigListener>(m_notifying, ~DWORD{0}, 1, EListenerRule::None,
                                         [&](CZQ_ExplorerConfigListener* listener) {
                                             listener->OnExplorerPathChanged(sender, path);
                                             return true;
                                         });
    auto* source = sender ? static_cast<CWnd*>(sender->m_pSender) : nullptr;
    // In each group that contains the sender, the other members are told and the sender is left
    // out, as it is already there. The path is kept in the group for ResyncLinkedFileLists.
    for (FileListLinkGroup& group : m_linkGroups)
        for (CZQExplorerZqtlcFileList* member : group.lists) {
            if (member != source)
                continue;
            for (CZQExplorerZqtlcFileList* other : group.lists)
                if (other != member)
                    other->OnExplorerPathChanged(sender, path);
            group.path = path;
        }
}

// Returns false when the list is already active, so activating it again announces nothing. A
// window that is no file list becomes active too, but without a path to announce.
bool CZQExplorerConfig::SetActiveFileList(CWnd* list)
{
    if (list == m_activeList)
        return false;
    m_activeList = list;
    if (auto* fileList = dynamic_cast<CZQExplorerZqtlcFileList*>(list))
        if (CZQExplorerFileEntry* current = fileList->GetPathHistory()->GetCurrentEntry()) {
            CZQ_Sender sender(this);
            NotifyPathChanged(&sender, current->GetDisplayPath().GetString());
        }
    return true;
}

bool CZQExplorerConfig::OnListActivated(CZQExplorerZqtlcFileList* list) { return SetActiveFileList(list); }

CZQExplorerZqtlcFileList* CZQExplorerConfig::GetActiveExplorerFileList()
{
    // Null when nothing is active or the active window is not a file list.
    return dynamic_cast<CZQExplorerZqtlcFileList*>(m_activeList);
}

// Acts on the first group containing the list and changes only the members in tree mode. True
// means the list is linked, even if the group has no tree.
bool CZQExplorerConfig::SetLinkedTreesAutoExpand(CZQExplorerZqtlcFileList* list, bool on)
{
    if (!list)
        return false;
    for (FileListLinkGroup& group : m_linkGroups) {
        if (std::find(group.lists.begin(), group.lists.end(), list) == group.lists.end())
            continue;
        for (CZQExplorerZqtlcFileList* member : group.lists)
            if (member->GetViewMode() == TreeMode)
                member->SetAutoExpand(on);
        return true;
    }
    return false;
}

// Brings the lists of a group back to one place, the path NotifyPathChanged stores there. Groups
// without lists are skipped.
void CZQExplorerConfig::ResyncLinkedFileLists()
{
    for (const FileListLinkGroup& group : m_linkGroups)
        if (!group.lists.empty())
            for (CZQExplorerZqtlcFileList* list : group.lists)
                list->Navigate(group.path.c_str());
}

int CZQExplorerConfig::CompareFileEntries(CZQExplorerZqtlcFileEntry* a, CZQExplorerZqtlcFileEntry* b, int column, int,
                                          int nameMode)
{
    // A missing item gives -1 in either position, so callers should pass two real items when the
    // order matters.
    if (!a || !b)
        return -1;
    // For the name columns the items supply their own sort keys. The other columns, and items
    // without an entry, go through the general comparison.
    if ((column == 0 || column == 4) && (nameMode == 0 || nameMode == 1) && a->GetEntry() && b->GetEntry())
        return CompareNameSortKeys(a->GetNameSortKey(m_collation, nameMode), b->GetNameSortKey(m_collation, nameMode));
    return CompareExplorerEntries(a->GetEntry(), a->GetText(), b->GetEntry(), b->GetText(), column, nameMode,
                                  m_collation);
}

bool CZQExplorerConfig::AppendFileEntrySortKey(CZQExplorerZqtlcFileEntry* entry, int column, int nameMode,
                                               std::string& bytes)
{
    // Accepts the same columns and name modes for which CompareFileEntries uses name sort keys;
    // change the two conditions together. On false, bytes is left untouched.
    if (!entry || !entry->GetEntry() || (column != 0 && column != 4) || (nameMode != 0 && nameMode != 1))
        return false;
    const NameSortKey& key = entry->GetNameSortKey(m_collation, nameMode);
    // The rank goes in ahead of the characters, so it decides before the name does when the bytes
    // are compared from the front.
    AppendSortKeyValue(bytes, key.rank);
    for (const wchar_t c : key.key)
        AppendSortKeyValue(bytes, static_cast<int32_t>(c));
    return true;
}

// Applies one history change to the other histories in each link group that contains the sender's
// history.
template <class Copy>
void CZQExplorerConfig::CopyToLinkedHistories(CZQ_Sender* sender, Copy&& copy)
{
    // Changing a linked history can raise that history's own event, which arrives here again. The
    // flag stops this, as two linked lists would otherwise keep copying to each other.
    if (m_historySyncRunning || !sender)
        return;
    m_historySyncRunning = true;
    for (const FileListLinkGroup& group : m_linkGroups)
        for (CZQExplorerZqtlcFileList* member : group.lists) {
            // For these events the sender is the history object, not the list window as in
            // NotifyPathChanged.
            if (member->GetPathHistory() != sender->m_pSender)
                continue;
            for (CZQExplorerZqtlcFileList* other : group.lists)
                if (other->GetPathHistory() != member->GetPathHistory())
                    copy(*other->GetPathHistory());
        }
    m_historySyncRunning = false;
}

void CZQExplorerConfig::OnHistoryPathAdded(CZQ_Sender* sender, const char* path)
{
    CopyToLinkedHistories(sender, [&](CZQExplorerPathHistory& history) { history.AddPath(path, GetScannerFactory()); });
}

void CZQExplorerConfig::OnHistoryPositionChanged(CZQ_Sender* sender, int position)
{
    // Moves the linked histories to the same index, which fits because OnHistoryPathAdded gives
    // them the same paths.
    CopyToLinkedHistories(sender, [&](CZQExplorerPathHistory& history) { history.GoToPosition(position); });
}

CZQExplorerFileEntry* CZQExplorerConfig::GetCurrentHistoryEntry(CZQExplorerZqtlcFileList* list)
{
    return list && list->GetPathHistory() ? list->GetPathHistory()->GetCurrentEntry() : nullptr;
}

CZQExplorerZqtlcFileList* CZQExplorerConfig::GetFileListAt(int index)
{
    // std::next must not run past the end, so the index is checked first.
    if (index < 0 || index >= static_cast<int>(m_fileLists.size()))
        return nullptr;
    return std::next(m_fileLists.begin(), index)->second;
}

void CZQExplorerConfig::RefreshFileLists()
{
    // A list that has shown nothing yet has no location to read again.
    for (const auto& entry : m_fileLists)
        if (!entry.second->GetCurrentPath().IsEmpty())
            (void)entry.second->Refresh();
}

bool CZQExplorerConfig::StopWatchingFolders()
{
    bool allClosed = true;
    // Close stands on the left of && so that it runs for each folder; the other way round, the
    // first failure would leave the rest open.
    for (WatchedFolder& folder : m_watches)
        allClosed = folder.watch->Close() && allClosed;
    m_watches.clear();
    // An id of 0 means that no timer is running. Setting it back to 0 lets WatchFolder start one
    // again.
    if (CZQTimerObject* timers = CZQTimerObject::GetInstance(); timers && m_watchTimerId)
        timers->RemoveTimer(m_watchTimerId);
    m_watchTimerId = 0;
    return allClosed;
}

// Starts watching a folder, in addition to the others or in place of them. The caller's path is
// changed: it gets its closing separator if that is missing.
bool CZQExplorerConfig::WatchFolder(std::string* path, bool keepOthers)
{
    if (!keepOthers) {
        for (WatchedFolder& folder : m_watches)
            folder.watch->Close();
        m_watches.clear();
    }
    const char separator = PathKindSeparator(PathKindOf(path->c_str()));
    if (path->empty() || path->back() != separator)
        *path += separator;
    // Only file-system folders can be watched; other kinds are refused.
    const ExplorerPathKind kind = PathKindOf(path->c_str());
    if (kind == FileSystemPath || kind == NoPathKind) {
        auto watch = std::make_unique<CFolderWatch>();
        // A path with a kind prefix loses its first four characters for the watch, so
        // "fs::/home/a/" is opened as "/home/a/". The entry keeps the full form, which RefreshList
        // later uses to find the tree node.
        if (watch->Open(kind == NoPathKind ? *path : path->substr(4)))
            m_watches.push_back({std::move(watch), *path});
    }
    CZQTimerObject* timers = CZQTimerObject::GetInstance();
    if (!timers)
        return false;
    // One timer serves all watches and the mount watch, so it is added only when none is running.
    if (!m_watchTimerId) {
        m_watchTimerId = timers->AddTimer(1000, this);
        m_mountWatch = std::make_unique<CMountWatch>();
    }
    return true;
}

// Takes the changes from the watches, refreshes the lists for each folder that changed, then
// handles mount points that have gone.
void CZQExplorerConfig::OnTimerElapsed(UINT, double)
{
    // Nothing is taken from the watches while suspended.
    if (IsFolderWatchSuspended())
        return;
    // Every watch is read first: a list re-reads only the names some watch
    // saw change, whichever watch it is refreshed for.
    FolderChanges changes;
    std::vector<std::string> signalled;
    for (WatchedFolder& folder : m_watches)
        if (folder.watch->TakeChange(&changes))
            signalled.push_back(folder.path);
    // Points to a local variable and is valid only during the refresh loop, so it must be null
    // again before this method returns. RefreshList passes it on to the lists.
    m_diskChanges = &changes;
    // Each changed folder is offered to each list: two folders and three lists make six calls to
    // RefreshList.
    for (const std::string& changed : signalled)
        for (auto& [name, list] : m_fileLists)
            RefreshList(list, &changed);
    m_diskChanges = nullptr;
    if (m_mountWatch)
        for (const std::string& point : m_mountWatch->TakeRemovedMountPoints()) {
            DEV_BROADCAST_VOLUME volume;
            volume.dbch_devicetype = DBT_DEVTYP_VOLUME;
            volume.mountPoint = point;
            // Bit 0 stands for A, so the root of drive D sets 1 << 3 = 8. OnDeviceChange below
            // goes by mountPoint and does not read the mask.
            for (char letter = 'A'; letter <= 'Z'; ++letter)
                if (GetDriveRoot(letter) == point)
                    volume.dbcv_unitmask |= DWORD(1) << (letter - 'A');
            OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, &volume);
        }
}

// A tree re-reads just the node of the changed folder; any other list re-reads the folder it
// currently shows. True does not mean that something changed: a skipped refresh returns it too.
bool CZQExplorerConfig::RefreshList(CZQExplorerZqtlcFileList* list, const std::string* changedFolder)
{
    if (!list)
        return false;
    if (list->GetViewMode() == TreeMode) {
        // A folder with no node in the tree needs no refresh there.
        CZQ_ZQTLCViewItem* node = list->FindFolderNode(changedFolder ? *changedFolder : "");
        CZQFolderScannerFilter* filter = GetDefaultFolderFilter();
        if (!node || !filter)
            return false;
        // The default filter is shared with the other lists. It is narrowed to folders for this
        // one scan and gets its old flags back afterwards; otherwise plain lists would lose their
        // files.
        const int32_t flags = filter->GetFlags();
        filter->SetFlags(CZQFolderScannerFilter::AcceptFolders);
        m_folderScanner->SetFilter(filter);
        const bool changed = list->RefreshFolder(
            node, CZQExplorerZqtlcFileList::GetItemFileEntry(node)->GetDisplayPath(), m_diskChanges);
        // The scanner is shared as well, so the filter is taken out again after each scan.
        m_folderScanner->SetFilter(nullptr);
        filter->SetFlags(flags);
        if (changed)
            OnListBrowsed(list, nullptr, list->GetViewMode());
        return true;
    }
    // A slow refresh skips the calls that follow, one per second it took;
    // a list that skipped one reads all its names the next time.
    if (m_lastRefreshTime >= 0.5) {
        // After a refresh of 2.3 seconds the next two calls are skipped, leaving 1.3 and then 0.3,
        // which is below 0.5, so the third one runs. The time is shared, so a slow list also
        // delays the others.
        m_lastRefreshTime -= 1.0;
        m_listsBehind.insert(list);
        return true;
    }
    // A list that missed a refresh may have missed names as well, so it is given null instead of
    // the change set further down.
    const bool behind = m_listsBehind.erase(list) > 0;
    // Only refreshes of plain lists are timed; the tree branch has already returned.
    m_refreshTimer.Restart();
    // The folder comes from the list's own history. changedFolder is not consulted here;
    // m_diskChanges tells the list which names to read again.
    CZQExplorerFileEntry* current = GetCurrentHistoryEntry(list);
    std::string folder = current ? current->GetFullPath().GetString() : "";
    const char separator = PathKindSeparator(PathKindOf(folder.c_str()));
    if (!folder.empty() && folder.back() != separator)
        folder += separator;
    // A folder without a filter of its own uses the default one. The lookup takes the unresolved
    // path, so it has to come before the camera path is replaced.
    CZQFolderScannerFilter* filter = FindFolderFilter(folder);
    m_folderScanner->SetFilter(filter ? filter : GetDefaultFolderFilter());
    if (PathKindOf(folder.c_str()) == CameraPath) {
        std::string resolved;
        folder = *ResolveClPath(&resolved, folder.c_str());
    }
    const bool changed = list->RefreshFolder(nullptr, folder.c_str(), behind ? nullptr : m_diskChanges);
    m_folderScanner->SetFilter(nullptr);
    if (changed)
        OnListBrowsed(list, nullptr, list->GetViewMode());
    m_lastRefreshTime = m_refreshTimer.Lap();
    return true;
}

// When a volume is gone, empties the branch of its drive in the folder tree. Other events, and a
// configuration without a tree, are ignored.
void CZQExplorerConfig::OnDeviceChange(UINT event, DEV_BROADCAST_HDR* data)
{
    CZQExplorerZqtlcFileList* tree = nullptr;
    for (auto& [name, list] : m_fileLists)
        if (list && list->GetViewMode() == TreeMode)
            tree = list;
    if (!tree || event != DBT_DEVICEREMOVECOMPLETE || !data || data->dbch_devicetype != DBT_DEVTYP_VOLUME)
        return;
    // The cast is valid only because the device type was checked above.
    const std::string& point = static_cast<DEV_BROADCAST_VOLUME*>(data)->mountPoint;
    // Builds the form in which tree entries show their path: "/media/usb" becomes
    // "fs::/media/usb/". An existing final slash is not doubled.
    const std::string drive = "fs::" + point + (point.empty() || point.back() != '/' ? "/" : "");
    // The first item is the root and the drives are its children. Only what lies below a drive is
    // deleted, so the drive item stays and the walk to its next sibling can go on.
    CZQ_ZQTLCViewItem* computer = tree->GetItemAt(0);
    for (CZQ_ZQTLCViewItem* item = computer ? tree->GetChildItem(computer) : nullptr; item;
         item = tree->GetNextSibling(item))
        if (CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(item);
            entry && entry->GetDisplayPath() == drive.c_str())
            tree->DeleteChildren(item);
}

bool CZQExplorerConfig::CreateMainWindow(CWnd* parent, UINT id, bool visible)
{
    OnBeforeCreateMainWindow();
    // The window is stored before Create runs because callbacks such as OnCreateUnknownControl
    // test m_mainWindow. OnMainWindowCreated is called only if Create succeeds.
    m_mainWindow = std::make_unique<CZQExplorerMainWindow>(this, false);
    return m_mainWindow->Create(parent, id, visible) && OnMainWindowCreated();
}

bool CZQExplorerConfig::InitMainWindow(CWnd* window)
{
    auto* main = dynamic_cast<CZQExplorerMainWindow*>(window);
    if (!main)
        return false;
    // Must come before LoadLayout: the layout's unknown controls are reported to this listener,
    // and without it no file list or rider tool bar would be made.
    main->CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    if (!main->LoadLayout(m_layoutFolder, m_layoutFileName, main))
        return false;
    // The controls exist only once the layout is loaded. A layout may leave some of them out;
    // those are skipped.
    for (const char* name : {"IDC_BTN_EXPBROWSEUP", "IDC_BTN_EXPBROWSEPREV", "IDC_BTN_EXPBROWSENEXT"})
        if (auto* button = dynamic_cast<CZQ_UniButton*>(main->GetControlWindow(name)))
            button->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
    for (const char* name : {"IDC_CBB_EXPDRIVE", "IDC_CBB_EXPPATH", "IDC_CBB_EXPOPTIONS"})
        if (auto* combo = dynamic_cast<CZQ_ComboBox*>(main->GetControlWindow(name)))
            combo->CZQ_ComboBoxListenerAccu::AddListener(static_cast<CZQ_ComboBoxListener*>(this), 0);
    return true;
}

// First of two stages: it makes the objects for controls the designer does not know, and
// OnSetupUnknownControl gives them their windows.
void CZQExplorerConfig::OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object)
{
    CZQExplorerZqtlcFileList* list = nullptr;
    // Any name containing IDC_ZQTLC becomes a file list, but only once; a name already registered
    // gets no second object.
    if (object && name.find("IDC_ZQTLC") != std::string::npos && !m_fileLists.count(name) && m_mainWindow) {
        if (CreateFileList(&name, &list))
            *object = list;
    } else if (object && name == kRiderToolBar) {
        CZQ_ToolBar* bar = nullptr;
        CreateToolBar(&bar, object, static_cast<CZQ_BeautyDialogDesignerListener*>(this));
        m_riderToolBar.reset(bar);
        // Tells OnReleaseUnknownControl that there is a tool bar to take down.
        m_riderToolBarMade = true;
    }
}

// The new tool bar belongs to the caller; *member and *object point to the same object.
bool CZQExplorerConfig::CreateToolBar(CZQ_ToolBar** member, CWnd** object, CZQ_BeautyDialogDesignerListener* listener)
{
    *member = new CZQ_ToolBar;
    *object = *member;
    // The tool bar's own layout reaches the listener's control hooks too.
    if (listener)
        (*member)->CZQ_BeautyDialogDesigner::AddListener(listener, 0);
    return true;
}

void CZQExplorerConfig::CreateToolBarWindow(CZQ_ToolBar* bar, HWND* window, int* id, const char* folder,
                                            const std::string* layoutFile, CWnd* parent, CZQ_ToolBarListener* listener)
{
    // If the window cannot be made, id and window keep the values the caller gave them.
    if (!bar || !bar->Create(folder, layoutFile->c_str(), parent))
        return;
    *id = kRiderToolBarId;
    *window = bar->GetSafeHwnd();
    bar->SetStyleFlags(ZQTB_STYLE_SHEET);
    bar->SetFixedControls({"IDC_SCROLLBAR_BACK_FORWARD"});
    if (listener)
        bar->CZQ_ToolBarListenerAccu::AddListener(listener, 0);
}

void CZQExplorerConfig::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                              const RECT& rect, bool, HWND* window, int* id,
                                              CZQControlTemplateCacheEntry* templateFile)
{
    if (!window || !id)
        return;
    // Only lists made by CreateFileList get a window here; one added through AddFileList alone is
    // not in m_ownLists.
    if (m_ownLists.count(name))
        CreateFileListWindow(&name, window, id, rect, templateName, templateFile);
    else if (name == kRiderToolBar && m_mainWindow)
        CreateToolBarWindow(m_riderToolBar.get(), window, id, m_layoutFolder, &m_riderToolBarLayout, m_mainWindow.get(),
                            static_cast<CZQ_ToolBarListener*>(this));
}

void CZQExplorerConfig::OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool)
{
    // DestroyFileList returns true when the name was one of the lists made here, and then the work
    // is done. Otherwise only the rider tool bar is left to handle.
    if (DestroyFileList(&name) || name != kRiderToolBar || !m_riderToolBarMade)
        return;
    // The window is destroyed before the object that stands for it.
    if (m_riderToolBar && m_riderToolBar->GetSafeHwnd())
        m_riderToolBar->DestroyWindow();
    m_riderToolBar.reset();
    m_riderToolBarMade = false;
}

bool CZQExplorerConfig::CreateFileList(const std::string* name, CZQExplorerZqtlcFileList** object)
{
    auto list = std::make_unique<CZQExplorerZqtlcFileList>(this, false);
    *object = list.get();
    // Registered by plain pointer for lookup and then moved into m_ownLists. Moving the unique_ptr
    // does not move the list, so both pointers stay good.
    AddFileList(*name, list.get());
    m_ownLists[*name] = std::move(list);
    return true;
}

bool CZQExplorerConfig::CreateFileListWindow(const std::string* name, HWND* window, int* id, const RECT& rect,
                                             const std::string& templateName,
                                             CZQControlTemplateCacheEntry* templateFile)
{
    // count comes first because operator[] would add an empty entry for an unknown name.
    CZQExplorerZqtlcFileList* list = m_ownLists.count(*name) ? m_ownLists[*name].get() : nullptr;
    if (!list || !m_mainWindow)
        return false;
    // The first free child id from 101.
    int free = 101;
    // With 101 and 102 taken the list gets 103. The search stops at 0xE000.
    while (free < 0xE000 && m_mainWindow->GetDlgItem(free))
        ++free;
    if (!list->Create(rect, m_mainWindow.get(), UINT(free)) ||
        !list->LoadViewTemplate(templateFile, templateName.c_str()))
        return false;
    *id = free;
    *window = list->GetSafeHwnd();
    // The two link groups are made with the first list window, so they exist when
    // OnFileListCreated runs.
    if (m_linkGroups.empty())
        m_linkGroups.resize(2);
    OnFileListCreated(name, list);
    return true;
}

// Returns false for a name that is not among the lists made here, and then changes nothing.
bool CZQExplorerConfig::DestroyFileList(const std::string* name)
{
    auto own = m_ownLists.find(*name);
    if (own == m_ownLists.end())
        return false;
    // The plain pointers to the list in the active list, the link groups, the lists behind and the
    // name map are removed before it is destroyed. One left over would dangle.
    if (m_activeList == own->second.get())
        m_activeList = nullptr;
    for (FileListLinkGroup& group : m_linkGroups)
        std::erase(group.lists, own->second.get());
    m_listsBehind.erase(own->second.get());
    m_fileLists.erase(*name);
    if (own->second->GetSafeHwnd())
        own->second->DestroyWindow();
    // This destroys the list object, so it has to come last.
    m_ownLists.erase(own);
    return true;
}

CZQExplorerZqtlcFileList* CZQExplorerConfig::GetFileList(const std::string& name) const
{
    const auto it = m_fileLists.find(name);
    return it == m_fileLists.end() ? nullptr : it->second;
}

// Turns the sender's control id into its layout name. An unknown id, or no main window, gives an
// empty string, which matches none of the names the handlers test.
std::string CZQExplorerConfig::ControlName(const CZQ_Sender& sender) const
{
    const char* name = m_mainWindow ? m_mainWindow->GetControlName(int(sender.m_nID)) : nullptr;
    return name ? name : "";
}

// The buttons share this one listener, so the control name decides which browse action runs. A
// button with another name is ignored.
void CZQExplorerConfig::OnButtonUp(const CZQ_Sender& sender, UINT flags, POINT* point)
{
    const std::string name = ControlName(sender);
    if (name == "IDC_BTN_EXPBROWSEUP")
        OnBrowseUp(flags, point);
    else if (name == "IDC_BTN_EXPBROWSEPREV")
        OnBrowsePrev(flags, point);
    else if (name == "IDC_BTN_EXPBROWSENEXT")
        OnBrowseNext(flags, point);
}

void CZQExplorerConfig::OnSelectionChanged(const CZQ_Sender& sender)
{
    const std::string name = ControlName(sender);
    if (name == "IDC_CBB_EXPDRIVE")
        OnDriveSelected();
    else if (name == "IDC_CBB_EXPPATH")
        OnPathSelected();
    else if (name == "IDC_CBB_EXPOPTIONS")
        OnOptionSelected();
}

// Uses the same three names as OnSelectionChanged; a combo added to one usually needs its branch
// in the other.
void CZQExplorerConfig::OnMenuCommand(const CZQ_Sender& sender, UINT command)
{
    const std::string name = ControlName(sender);
    if (name == "IDC_CBB_EXPDRIVE")
        OnDriveCommand(int(command));
    else if (name == "IDC_CBB_EXPPATH")
        OnPathCommand(int(command));
    else if (name == "IDC_CBB_EXPOPTIONS")
        OnOptionCommand(int(command));
}

bool CZQExplorerConfig::OnQueryItemText(const CZQ_Sender& sender, int, CString& text)
{
    // The combo names itself by its object: its caption texts carry no control id.
    auto* pathBox = m_mainWindow ? dynamic_cast<CZQ_ComboBox*>(m_mainWindow->GetControlWindow("IDC_CBB_EXPPATH"))
                                 : nullptr;
    // Texts of other combos are left unchanged and reported as not rewritten.
    if (!pathBox || sender.m_pSender != static_cast<void*>(pathBox))
        return false;
    std::string path = text.GetString();
    const bool rewritten = FormatPathForDisplay(&path);
    text = path.c_str();
    return rewritten;
}

// Only the first registered list sees the message, and only once its view has a control with a
// window. The order of the tests matters, as each one guards the next.
bool CZQExplorerConfig::PreTranslateMessage(MSG* message)
{
    CZQExplorerZqtlcFileList* first = GetFileListAt(0);
    CZQ_ZQTLCView* view = first ? first->GetView() : nullptr;
    return view && view->GetControl() && view->GetControl()->GetSafeHwnd() && first->PreTranslateMessage(message);
}

bool CZQExplorerConfig::IsFileListControl(CWnd* window)
{
    const HWND handle = window ? window->GetSafeHwnd() : nullptr;
    for (auto& [name, list] : m_fileLists) {
        CZQ_ZQTLCView* view = list ? list->GetView() : nullptr;
        // The match is on the control inside a list's view. Handles are compared, so another CWnd
        // object for the same window counts as well.
        if (view && view->GetControl() && view->GetControl()->GetSafeHwnd() == handle)
            return true;
    }
    return false;
}

CZQExplorerPathHistory* CZQExplorerConfig::GetPathHistory(CZQExplorerZqtlcFileList* list)
{
    return list ? list->GetPathHistory() : nullptr;
}

// Writes an empty path when the list is null or has no current entry, and returns the pointer it
// was given so that the call can be used in an expression.
CString* CZQExplorerConfig::GetListPath(CString* path, CZQExplorerZqtlcFileList* list)
{
    CZQExplorerFileEntry* current = GetCurrentHistoryEntry(list);
    *path = current ? current->GetFullPath() : CString();
    return path;
}

CZQExplorerFileEntry* CZQExplorerConfig::GetFileEntryOfItem(CZQExplorerZqtlcFileList* list, CZQ_ZQTLCViewItem* item)
{
    // The list only decides whether there is an answer; the entry itself comes from the item.
    return list ? CZQExplorerZqtlcFileList::GetItemFileEntry(item) : nullptr;
}

CZQExplorerFileEntry* CZQExplorerConfig::GetCurrentFileEntry(CZQExplorerZqtlcFileList* list)
{
    // Works on the focused item, which need not be the folder the list shows;
    // GetCurrentHistoryEntry gives that one.
    return list ? CZQExplorerZqtlcFileList::GetItemFileEntry(list->GetFocusItem()) : nullptr;
}

CZQExplorerZqtlcFileEntry* CZQExplorerConfig::GetCurrentListItem(CZQExplorerZqtlcFileList* list)
{
    // Null also when the focused item is of another type than the file entries made by
    // CreateFileEntry.
    return list ? dynamic_cast<CZQExplorerZqtlcFileEntry*>(list->GetFocusItem()) : nullptr;
}

int CZQExplorerConfig::GetCurrentItemIndex(CZQExplorerZqtlcFileList* list)
{
    // The view is checked before the focus is asked for. Without a list, a view or a focused item
    // the index is -1.
    CZQ_ZQTLCViewItem* focus = list && list->GetView() ? list->GetFocusItem() : nullptr;
    return focus ? list->GetItemIndex(focus) : -1;
}

CZQExplorerZqtlcFileEntry* CZQExplorerConfig::GetListItemAt(CZQExplorerZqtlcFileList* list, int index)
{
    return list ? dynamic_cast<CZQExplorerZqtlcFileEntry*>(list->GetItemAt(index)) : nullptr;
}

// A missing list gives -1, which keeps it apart from an empty one with 0.
int CZQExplorerConfig::GetListItemCount(CZQExplorerZqtlcFileList* list) { return list ? list->GetCount() : -1; }
