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
