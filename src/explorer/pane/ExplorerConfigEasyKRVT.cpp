#include "explorer/pane/ExplorerConfigEasyKRVT.h"
#include "explorer/pane/ExplorerLocationBar.h"

#include "explorer/library/FileList.h"
#include "effectpages/EffectAreaHost.h"
#include "gui/composite/TreeListView.h"

#include "editing/ExplorerFiles.h"

#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/DropFiles.h"
#include "platform/user/Input.h"
#include "platform/mmio/FileSystem.h"
#include "shell/OnlineServices.h"
#include "shell/SaveSampleBase.h"

#include <utility>

namespace {

// A file opened from the list (double click or Enter).
constexpr uint32_t kOpenedFileFlags = 0x1008;
// Column titles: name, type, size, date of last change.
constexpr UINT IDS_COLUMN_TITLES[] = {1770, 1771, 1772, 1773};

} // namespace

void CExplorerConfigEasyKRVT::SetupListColumns(CZQExplorerZqtlcFileList* list)
{
    CZQ_ZQTLCView* view = list ? list->GetView() : nullptr;
    if (!view)
        return;
    // The first column is the hidden sort key and has no title.
    std::string titles = "\"\"";
    for (UINT id : IDS_COLUMN_TITLES) {
        const char* title = FindStringTableText(id);
        if (!title) {
            SetDefaultColumns(*view);
            return;
        }
        titles += std::string(",\"") + title + "\"";
    }
    SetDefaultColumns(*view, titles.c_str());
}

void CExplorerConfigEasyKRVT::OnListItemDoubleClicked(CZQ_ZQTLCViewItem* item, CString) { OnItemActivated(item); }

void CExplorerConfigEasyKRVT::OnItemActivated(CZQ_ZQTLCViewItem* item)
{
    auto* shown = dynamic_cast<CZQExplorerZqtlcFileEntry*>(item);
    auto* list = shown ? dynamic_cast<CZQExplorerZqtlcFileList*>(shown->GetList()) : nullptr;
    CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(item);
    std::string target;
    if (list && GetFolderLinkTarget(entry, &target)) {
        list->Navigate(("fs::" + WithTrailingSlash(target)).c_str());
        return;
    }
    if (!entry || !entry->IsFile())
        return;
    std::string path = entry->GetFullPath().GetString();
    // A package runs only through the package runner, which asks the user first.
    if (GetOnlineServices().IsContentPackageFile(path.c_str())) {
        (void)GetOnlineServices().InstallContentPackage(path.c_str());
        return;
    }
    if (IsAlbumShown())
        GetEntryFilePath(entry, &path);
    if (!IsEntryAvailable(entry, false)) {
        (void)ReportUnavailableFiles({entry});
        return;
    }
    // The settings that keep previews for double clicks preview a media file here.
    if ((SaveSampleBase.BasicsettingFlags & kPreviewOnDoubleClick) && IsNonProjectFile(path.c_str())) {
        (void)PreviewFile(path, false, nullptr);
        return;
    }
    (void)UpdateLocationBarForItem(item);
    HandleExplorerFileAction(path.c_str(), kOpenedFileFlags | WithoutVideoSoundFlag(), -1);
}

bool CExplorerConfigEasyKRVT::OnKey(const CZQ_Sender& sender, TLCKeyInfo* record)
{
    if (!record)
        return false;
    // The sender is the list box part of one of the lists.
    const auto* box = static_cast<const CZQ_ZQTLCBaseListbox*>(sender.m_pSender);
    CZQExplorerZqtlcFileList* list = nullptr;
    for (int i = 0; CZQExplorerZqtlcFileList* each = GetFileListAt(i); ++i)
        if (static_cast<const CZQ_ZQTLCBaseListbox*>(each) == box)
            list = each;
    if (!list)
        return false;
    if (record->flags & TLKI_DOWN) {
        const bool system = record->flags & TLKI_SYSTEM;
        // While the movie plays with a preview in it, the preview takes its
        // keys first: Backspace ends it rather than leaving the folder. Then
        // Space stops or plays.
        if (!system && TakeKeyForPlayback(record->key))
            return false;
        if (record->key == VK_RETURN && list->GetViewMode() != TreeMode)
            OnItemActivated(list->GetFocusItem());
        else if ((record->key == VK_BACK && !system) || (record->key == VK_UP && system))
            GoUpOneLevel(IsFileListAtHome());
        return false;
    }
    // The list moves its focus after it reported the key going down, so the
    // entry a key led to is known when the key comes up.
    if (record->key != VK_RETURN)
        HandleListKey(list, record->key);
    return false;
}

void CExplorerConfigEasyKRVT::OpenFiles(const std::vector<CZQExplorerFileEntry*>& entries)
{
    for (CZQExplorerFileEntry* entry : entries)
        if (entry && !entry->IsDirectory() && !entry->IsDrive() && !entry->IsComputer())
            HandleExplorerFileAction(entry->GetFullPath(), 0, -1);
}

void CExplorerConfigEasyKRVT::GoUpOneLevel(bool filesTabShown)
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    CZQExplorerFileEntry* shown = filesTabShown ? GetCurrentHistoryEntry(active) : nullptr;
    CString parent;
    if (shown && shown->GetParentPath(&parent))
        active->Navigate(parent);
}

void CExplorerConfigEasyKRVT::OpenFocusedEntries()
{
    for (int i = 0; CZQExplorerZqtlcFileList* list = GetFileListAt(i); ++i)
        OpenFiles({CZQExplorerZqtlcFileList::GetItemFileEntry(list->GetFocusItem())});
}

void CExplorerConfigEasyKRVT::OpenSelectedEntries()
{
    for (int i = 0; CZQExplorerZqtlcFileList* list = GetFileListAt(i); ++i) {
        std::vector<CZQExplorerFileEntry*> entries;
        for (CZQ_ZQTLCViewItem* item = list->GetFirstSelectedItem(); item; item = list->GetNextSelectedItem(item))
            entries.push_back(CZQExplorerZqtlcFileList::GetItemFileEntry(item));
        OpenFiles(entries);
    }
}

void CExplorerConfigEasyKRVT::OnListBrowsed(CZQExplorerZqtlcFileList* list, const char* path, int viewMode)
{
    CExplorerConfigEasy::OnListBrowsed(list, path, viewMode);
    if (!list || list != GetActiveExplorerFileList())
        return;
    m_currentFolder = list->GetCurrentPath().GetString();
    OnPathChanged(m_currentFolder);
    AddRecentExplorerLocation(ConvertLocationDisplay(m_currentFolder, false));
    StoreViewState(false);
}

int CExplorerConfigEasyKRVT::OnListButtonUp(CZQ_Sender* sender, POINT* point, CZQExplorerZqtlcFileEntry* target,
                                            CZQExplorerZqtlcFileEntry*)
{
    // The list's items dropped went before: a drag ends here, without a preview.
    const bool dragged = !std::exchange(m_dragged, {}).empty();
    m_dragFeedback.End();
    m_dragState = 0;
    if (!dragged)
        PreviewClickedFile(sender ? static_cast<CZQExplorerZqtlcFileList*>(sender->m_pSender) : nullptr, point, target);
    return 0;
}

void CExplorerConfigEasyKRVT::PreviewClickedFile(CZQExplorerZqtlcFileList* list, POINT* point,
                                                 CZQExplorerZqtlcFileEntry* item)
{
    CZQ_ZQTLCView* view = list ? list->GetView() : nullptr;
    CWnd* control = view ? view->GetControl() : nullptr;
    CZQExplorerFileEntry* entry = item ? item->GetEntry() : nullptr;
    if (!control || !point || !entry || list->GetViewMode() == TreeMode || !entry->IsFile() ||
        (SaveSampleBase.BasicsettingFlags & kPreviewOnDoubleClick))
        return;
    RECT client{};
    control->GetClientRect(&client);
    // A file on a disc that is not inserted has nothing to show; an album
    // file shows its local copy.
    if (!PtInRect(&client, *point) || !IsEntryAvailable(entry, true))
        return;
    std::string path = entry->GetFullPath().GetString();
    GetEntryFilePath(entry, &path);
    if (IsNonProjectFile(path.c_str()) && PreviewFile(path, false, item))
        m_lastPreviewed = item;
}

std::vector<std::string> CExplorerConfigEasyKRVT::GetSelectedFiles()
{
    std::vector<std::string> files;
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    if (!list)
        return files;
    std::vector<CString> paths;
    list->GetSelectedPaths(paths);
    for (const CString& path : paths)
        files.emplace_back(static_cast<const char*>(path));
    return files;
}
