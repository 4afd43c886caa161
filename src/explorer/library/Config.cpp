#include "explorer/library/Config.h"

#include "explorer/library/FileList.h"
#include "explorer/library/ViewHandler.h"

bool CZQExplorerSubPathTranslationHandler::Translate(const std::string* path, std::string* displayName)
{
    return m_config && m_config->TranslateSubPath(path ? path->c_str() : "", displayName);
}

CZQExplorerConfig::CZQExplorerConfig()
    : m_folderScanner(CreateFolderScanner()), m_scannerFactory(std::make_unique<CZQExplorerScannerFactory>(this))
{
    m_viewHandler = new CZQExplorerViewHandler;
}

CZQExplorerConfig::~CZQExplorerConfig()
{
    StopWatchingFolders();
    delete m_viewHandler;
    delete m_translationHandler;
}

CZQExplorerZqtlcFileEntry* CZQExplorerConfig::CreateFileEntry(const char*, CZQExplorerFileEntry* entry,
                                                              CZQExplorerZqtlcFileList* list)
{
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
    const bool was = IsFolderWatchSuspended();
    m_flags = suspend ? m_flags | kWatchSuspended : m_flags & ~kWatchSuspended;
    return was;
}

CZQExplorerAbstractTranslationHandler* CZQExplorerConfig::CreateTranslationHandler(int kind)
{
    return kind == 1 ? new CZQExplorerSubPathTranslationHandler(this) : nullptr;
}

void CZQExplorerConfig::SetLayoutFile(const char* folder, const char* fileName)
{
    m_layoutFolder = folder ? folder : "";
    m_layoutFileName = fileName ? fileName : "";
}

void CZQExplorerConfig::AddFileList(const std::string& name, CZQExplorerZqtlcFileList* list)
{
    m_fileLists.emplace(name, list);
    if (list)
        list->GetPathHistory()->AddListener(static_cast<CZQExplorerPathHistoryListener*>(this));
}

int CZQExplorerConfig::BrowseFileList(CZQExplorerZqtlcFileList* list, const char* path)
{
    return list ? list->Fill(path, nullptr) : 0;
}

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

void CZQExplorerConfig::NotifyPathChanged(CZQ_Sender* sender, std::string path)
{
    Dispatch<CZQ_ExplorerConfigListener>(m_notifying, ~DWORD{0}, 1, EListenerRule::None,
                                         [&](CZQ_ExplorerConfigListener* listener) {
                                             listener->OnExplorerPathChanged(sender, path);
                                             return true;
                                         });
    auto* source = sender ? static_cast<CWnd*>(sender->m_pSender) : nullptr;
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
    return dynamic_cast<CZQExplorerZqtlcFileList*>(m_activeList);
}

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
    if (!a || !b)
        return -1;
    return CompareExplorerEntries(a->GetEntry(), a->GetText(), b->GetEntry(), b->GetText(), column, nameMode,
                                  m_collation);
}

template <class Copy>
void CZQExplorerConfig::CopyToLinkedHistories(CZQ_Sender* sender, Copy&& copy)
{
    if (m_historySyncRunning || !sender)
        return;
    m_historySyncRunning = true;
    for (const FileListLinkGroup& group : m_linkGroups)
        for (CZQExplorerZqtlcFileList* member : group.lists) {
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
    CopyToLinkedHistories(sender, [&](CZQExplorerPathHistory& history) { history.GoToPosition(position); });
}

CZQExplorerFileEntry* CZQExplorerConfig::GetCurrentHistoryEntry(CZQExplorerZqtlcFileList* list)
{
    return list && list->GetPathHistory() ? list->GetPathHistory()->GetCurrentEntry() : nullptr;
}

CZQExplorerZqtlcFileList* CZQExplorerConfig::GetFileListAt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_fileLists.size()))
        return nullptr;
    return std::next(m_fileLists.begin(), index)->second;
}

bool CZQExplorerConfig::StopWatchingFolders()
{
    bool allClosed = true;
    for (WatchedFolder& folder : m_watches)
        allClosed = folder.watch->Close() && allClosed;
    m_watches.clear();
    if (CZQTimerObject* timers = CZQTimerObject::GetInstance(); timers && m_watchTimerId)
        timers->RemoveTimer(m_watchTimerId);
    m_watchTimerId = 0;
    return allClosed;
}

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
        if (watch->Open(kind == NoPathKind ? *path : path->substr(4)))
            m_watches.push_back({std::move(watch), *path});
    }
    CZQTimerObject* timers = CZQTimerObject::GetInstance();
    if (!timers)
        return false;
    if (!m_watchTimerId) {
        m_watchTimerId = timers->AddTimer(1000, this);
        m_mountWatch = std::make_unique<CMountWatch>();
    }
    return true;
}

void CZQExplorerConfig::OnTimerElapsed(UINT, double)
{
    if (IsFolderWatchSuspended())
        return;
    for (size_t i = 0; i < m_watches.size(); ++i) {
        if (!m_watches[i].watch->TakeChange())
            continue;
        const std::string changed = m_watches[i].path;
        for (auto& [name, list] : m_fileLists)
            RefreshList(list, &changed);
    }
    if (m_mountWatch)
        for (const std::string& point : m_mountWatch->TakeRemovedMountPoints()) {
            DEV_BROADCAST_VOLUME volume;
            volume.dbch_devicetype = DBT_DEVTYP_VOLUME;
            volume.mountPoint = point;
            OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, &volume);
        }
}

bool CZQExplorerConfig::RefreshList(CZQExplorerZqtlcFileList* list, const std::string* changedFolder)
{
    if (!list)
        return false;
    if (list->GetViewMode() == TreeMode) {
        CZQ_ZQTLCViewItem* node = list->FindFolderNode(changedFolder ? *changedFolder : "");
        CZQFolderScannerFilter* filter = GetDefaultFolderFilter();
        if (!node || !filter)
            return false;
        const int32_t flags = filter->GetFlags();
        filter->SetFlags(CZQFolderScannerFilter::AcceptFolders);
        m_folderScanner->SetFilter(filter);
        const bool changed = list->RefreshFolder(node,
                                                 CZQExplorerZqtlcFileList::GetItemFileEntry(node)->GetDisplayPath());
        m_folderScanner->SetFilter(nullptr);
        filter->SetFlags(flags);
        if (changed)
            OnListBrowsed(list, nullptr, list->GetViewMode());
        return true;
    }
    // A slow refresh skips the calls that follow, one per second it took.
    if (m_lastRefreshTime >= 0.5) {
        m_lastRefreshTime -= 1.0;
        return true;
    }
    m_refreshTimer.Restart();
    CZQExplorerFileEntry* current = GetCurrentHistoryEntry(list);
    std::string folder = current ? current->GetFullPath().GetString() : "";
    const char separator = PathKindSeparator(PathKindOf(folder.c_str()));
    if (!folder.empty() && folder.back() != separator)
        folder += separator;
    CZQFolderScannerFilter* filter = FindFolderFilter(folder);
    m_folderScanner->SetFilter(filter ? filter : GetDefaultFolderFilter());
    if (PathKindOf(folder.c_str()) == CameraPath) {
        std::string resolved;
        folder = *ResolveClPath(&resolved, folder.c_str());
    }
    const bool changed = list->RefreshFolder(nullptr, folder.c_str());
    m_folderScanner->SetFilter(nullptr);
    if (changed)
        OnListBrowsed(list, nullptr, list->GetViewMode());
    m_lastRefreshTime = m_refreshTimer.Lap();
    return true;
}

void CZQExplorerConfig::OnDeviceChange(UINT event, DEV_BROADCAST_HDR* data)
{
    CZQExplorerZqtlcFileList* tree = nullptr;
    for (auto& [name, list] : m_fileLists)
        if (list && list->GetViewMode() == TreeMode)
            tree = list;
    if (!tree || event != DBT_DEVICEREMOVECOMPLETE || !data || data->dbch_devicetype != DBT_DEVTYP_VOLUME)
        return;
    const std::string& point = static_cast<DEV_BROADCAST_VOLUME*>(data)->mountPoint;
    const std::string drive = "fs::" + point + (point.empty() || point.back() != '/' ? "/" : "");
    CZQ_ZQTLCViewItem* computer = tree->GetItemAt(0);
    for (CZQ_ZQTLCViewItem* item = computer ? tree->GetChildItem(computer) : nullptr; item;
         item = tree->GetNextSibling(item))
        if (CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(item);
            entry && entry->GetDisplayPath() == drive.c_str())
            tree->DeleteChildren(item);
}
