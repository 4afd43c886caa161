// The explorer's file commands on the entries of its lists: copy, paste,
// delete, rename, a new folder, the looks, the folder of an entry, the
// recent locations, burning, the album upload and the batch conversion, with
// the state each one shows in a menu.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/pane/ExplorerFileOperations.h"
#include "explorer/pane/ExplorerLocationBar.h"

#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "model/ExplorerServices.h"
#include "model/Projekt.h"
#include "mediadb/Filesys.h"
#include "export/BatchExporter.h"
#include "listeners/DiscServices.h"
#include "shell/OnlineCommands.h"
#include "core/PathNames.h"
#include "core/UiSink.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Input.h"

#include <cstring>
#include <strings.h>

namespace {

// Message shown when a rename would give an entry the name of another one in the list.
constexpr UINT IDS_NAME_TAKEN = 1779;
constexpr const char* kIllegalNameText = "Illegal character(s) used.\n(Characters /\\:=?<>| are not allowed)";

// Two bits of a menu state. The first says the command's state is known, the second that it is
// enabled, so 1 greys a command, 3 enables it, and 0 makes no statement about it.
constexpr int kSetEnabled = 1, kEnabled = 2;

// The folder of a file-system location ("fs::" or none), without its
// prefix; empty for the other locations.
std::string FileCommandsDiskFolder(const std::string& location)
{
    // `rfind` with position 0 tests the prefix alone: "fs::/home/a" gives "/home/a".
    if (location.rfind("fs::", 0) == 0)
        return location.substr(4);
    // A "::" at index 2 marks some other two-letter scheme, so "ab::x" gives an empty string while
    // the plain path "/home/a" comes back unchanged. Callers take the empty result as "not on
    // disk" and do nothing.
    return location.find("::") == 2 ? std::string() : location;
}

// Gives 3 when enabled and 1 when not. A plain 0 is returned by GetMenuItemState itself where
// there is no list or entry to judge by.
int EnabledWhen(bool enabled) { return kSetEnabled | (enabled ? kEnabled : 0); }

// Whether an entry of the list bears the name, whatever its case.
bool ListHasName(CZQExplorerZqtlcFileList& list, const std::string& name)
{
    // Walks the entries the list holds, not the folder on disk. "Clip.avi" counts as taken when
    // "clip.avi" is listed; a file the list does not show is left for RenameExplorerFile to find.
    for (CZQ_ZQTLCViewItem* item = list.GetItemAt(0); item; item = list.GetNextItem(item))
        if (CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(item))
            if (strcasecmp(entry->GetFileName().GetString(), name.c_str()) == 0)
                return true;
    return false;
}

bool IsFileOrFolder(const CZQExplorerFileEntry* entry) { return entry && (entry->IsFile() || entry->IsDirectory()); }

} // namespace

// Locks the pane while a file operation runs and disables the main window, so that no further
// command starts from it meanwhile. The earlier state is returned for the caller to put back
// afterwards; that way a nested lock does not unlock the pane too early.
bool CExplorerConfigEasy::SetLocked(bool lock)
{
    const bool was = IsLocked();
    m_stateFlags = lock ? m_stateFlags | kLocked : m_stateFlags & ~kLocked;
    if (CZQExplorerMainWindow* window = GetMainWindow(); window && window->GetSafeHwnd())
        window->EnableWindow(!lock);
    return was;
}

// Commands on looks, properties and the entry's folder work on the list handed in, or on the
// active one when there is none. The other commands look up the active list themselves and ignore
// `list`.
void CExplorerConfigEasy::DispatchFileCommand(UINT command, CZQExplorerZqtlcFileList* list)
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    switch (command) {
    case 33288:
    case 33292: SetListViewMode(list ? list : active, ListMode); break;
    case 33286:
    case 33291: SetListViewMode(list ? list : active, DetailsMode); break;
    case 33285:
    case 33290: SetListViewMode(list ? list : active, IconsMode); break;
    case 33293: CopySelection(); break;
    case 33408: PasteFiles(); break;
    // GetKeyState is negative while the key is down, so holding Shift deletes for good and a plain
    // delete goes to the trash.
    case 33621: DeleteSelection(GetKeyState(VK_SHIFT) < 0); break;
    case 33622: BeginRename(); break;
    case 33623: ShowSelectionProperties(list ? list : active); break;
    case 33421: CreateFolderHere(); break;
    case 33415: (void)AddLinkButton(std::string(), std::string()); break;
    case 35192:
        if (active)
            active->SelectAll(true);
        break;
    case 34996: GoToEntryFolder(list ? list : active); break;
    case 33391: BurnSelection(); break;
    case 34280: UploadSelectionToAlbum(); break;
    case 36798: StartBatchConversion(); break;
    case 36843: ToggleDiscFileView(); break;
    default:
        // The recent locations take one consecutive run of command numbers; the distance from the
        // first is the index. OpenRecentLocation checks it again, because fewer locations may be
        // stored than there are numbers.
        if (command >= kFirstRecentLocationCommand && command < kFirstRecentLocationCommand + kRecentLocationCount)
            OpenRecentLocation(int(command - kFirstRecentLocationCommand));
        break;
    }
}

bool CExplorerConfigEasy::IsCurrentLocationProtected()
{
    // The folder scanner marks the locations on another machine's drive.
    CZQExplorerFileEntry* shown = GetCurrentHistoryEntry(GetActiveExplorerFileList());
    // Without an active list's history entry the location counts as unprotected; the callers test
    // for the list or entry on their own.
    return shown && shown->IsOnNetworkDrive();
}

bool CExplorerConfigEasy::CanAddToLocation(const CZQExplorerFileEntry* location)
{
    return location && location->CanAddEntries();
}

bool CExplorerConfigEasy::CanDeleteInLocation(const CZQExplorerFileEntry* location)
{
    return location && location->CanDeleteEntries();
}

void CExplorerConfigEasy::RefreshActiveList()
{
    if (CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList())
        (void)active->Refresh();
}

// Answers in two stages: while the album is shown its own rules come first, and commands they
// don't mention fall through to the general ones. Commands known to neither give 0.
int CExplorerConfigEasy::GetMenuItemState(UINT command)
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    const CZQExplorerFileEntry* entry = active ? CZQExplorerZqtlcFileList::GetItemFileEntry(active->GetFocusItem())
                                               : nullptr;
    if (active && IsAlbumShown()) {
        const bool file = entry && entry->IsFile();
        switch (command) {
        case 33293:
        case 33408:
        case 33621:
        // These need a focused file: a focused folder of the album gives 1 (greyed), no focused
        // entry at all gives 0.
        case 33623: return entry ? EnabledWhen(file) : 0;
        case 33622:
        case 33421:
        case 33415:
        case 34283:
        case 36819:
        case 33391:
        case 34280: return EnabledWhen(false);
        // The looks and the batch conversion, for example, are judged by the general rules below
        // even in the album.
        default: break;
        }
    }
    switch (command) {
    case 33285:
    case 33286:
    // The folder tree keeps its look, so the three view commands are greyed for it.
    case 33288: return active ? EnabledWhen(active->GetViewMode() != TreeMode) : 0;
    case 33293:
    // The state follows the focused entry, while the commands themselves work on the whole
    // selection.
    case 33621: return entry ? EnabledWhen(IsFileOrFolder(entry) && !IsCurrentLocationProtected()) : 0;
    // Only an entry a scan found has facts to show.
    case 33623:
        // The cast gives null both for an entry without a scanner item and for an item of another
        // type; either way the command is greyed.
        return entry
                   ? EnabledWhen(dynamic_cast<IFileResultBase*>(entry->ScannerItem()) && !IsCurrentLocationProtected())
                   : 0;
    case 33622: return entry ? EnabledWhen(IsFileOrFolder(entry)) : 0;
    // Asking for the format does not need the clipboard to be opened, so this can be called
    // whenever a menu is built.
    case 33408: return active ? EnabledWhen(IsClipboardFormatAvailable(CF_HDROP) && !IsCurrentLocationProtected()) : 0;
    case 33421: return EnabledWhen(true);
    case 34283:
    case 36819: return EnabledWhen(false);
    // A link button needs a location that PathKindOf recognises as a special kind; plain folders
    // and a missing list grey the command.
    case 33415: return EnabledWhen(active && PathKindOf(active->GetCurrentPath()) != NoPathKind);
    case 33391: return EnabledWhen(GetDiscServices().IsBurnerInstalled());
    case 34280: return EnabledWhen(CanUploadExplorerSelectionToAlbum(0, nullptr));
    case 36798: return EnabledWhen(IsBatchConversionAvailable());
    case 34996: {
        // Only a focused file qualifies, and its path must still exist when the menu is shown. A
        // folder gives null here and so a greyed command.
        CZQExplorerFileEntry* focused = entry && entry->IsFile() ? const_cast<CZQExplorerFileEntry*>(entry) : nullptr;
        return EnabledWhen(focused && ExplorerPathExists(focused->GetFullPath()));
    }
    default: return 0;
    }
}

// Puts the selection on the clipboard as files to be copied, without the move mark, so PasteFiles
// later reads it as a copy.
void CExplorerConfigEasy::CopySelection()
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    if (!active)
        return;
    std::vector<std::string> files;
    if (IsAlbumShown()) {
        // The album's files are had where they lie here.
        for (CZQ_ZQTLCViewItem* item = active->GetFirstSelectedItem(); item; item = active->GetNextSelectedItem(item)) {
            CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(item);
            // One selected item without a file entry ends the whole copy, and the clipboard keeps
            // what it held.
            if (!entry)
                return;
            // The entry's own path is the starting value; GetEntryFilePath gets the chance to put
            // the local file's path in its place.
            std::string path = entry->GetFullPath().GetString();
            GetEntryFilePath(entry, &path);
            files.push_back(path);
        }
    } else {
        std::vector<CString> paths;
        active->GetSelectedPaths(paths);
        for (const CString& path : paths)
            files.emplace_back(path.GetString());
    }
    // An empty selection leaves the clipboard's present content alone.
    if (!files.empty())
        PutFilesOnClipboard(files, false);
}

// Pastes into the folder shown, or uploads when the album is shown. The location's right to take
// entries is checked first for both; for folders the work and its questions are left to
// RunFileOperation.
void CExplorerConfigEasy::PasteFiles()
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    if (!active || !CanAddToLocation(GetCurrentHistoryEntry(active)))
        return;
    // Empty for locations that are not on disk. The album branch does not need it, so the test for
    // an empty target comes after that branch.
    const std::string target = FileCommandsDiskFolder(active->GetCurrentPath().GetString());
    std::vector<std::string> files;
    bool move = false;
    if (IsAlbumShown()) {
        if (ReadClipboardFiles(&files, &move) && !files.empty()) {
            (void)UploadToOnlineAlbum(files);
            GetExplorerServices().RefreshExplorerViews();
        }
        return;
    }
    if (target.empty() || !ReadClipboardFiles(&files, &move) || files.empty())
        return;
    ExplorerFileOperation operation;
    operation.files = files;
    std::string source = files.front();
    // The separator has to go first, or a folder would be taken for its own parent: "/a/b/dir/"
    // becomes "/a/b/dir", and the next line makes "/a/b/" of it.
    StripTrailingBackslash(source);
    // The first file's folder stands for the whole batch; RunFileOperation reads it again after a
    // move. A name without a slash gives an empty folder, since npos + 1 is 0.
    operation.sourceFolder = source.substr(0, source.find_last_of('/') + 1);
    operation.targetFolder = target;
    operation.kind = move ? ExplorerFileOperationKind::Move : ExplorerFileOperationKind::Copy;
    operation.confirm = true;
    // Files moved are gone from where the clipboard named them.
    if (move && OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    // Lists that show a moved folder, or one inside it, step out to its parent before it
    // disappears under them. A copy leaves its source in place and needs none of this.
    if (move)
        ReturnViewsToFolders(files);
    // The former state is kept and restored below, so a pane that was already locked stays locked.
    const bool wasLocked = SetLocked(true);
    (void)RunFileOperation(operation);
    SetLocked(wasLocked);
}

// Deletes the selection in a fixed order: files in use are dropped first, then companions are
// offered for those that remain, and only then do lists and media let go of the files. Companions
// of a file that stays are therefore not offered.
void CExplorerConfigEasy::DeleteSelection(bool permanent)
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    if (active && IsAlbumShown()) {
        (void)DeleteOnlineAlbumSelection();
        GetExplorerServices().RefreshExplorerViews();
        return;
    }
    std::vector<CString> paths;
    // GetSelectedPaths stands last because it fills `paths` as it counts; it runs only once the
    // list and the location have passed.
    if (!active || !CanDeleteInLocation(GetCurrentHistoryEntry(active)) ||
        FileCommandsDiskFolder(active->GetCurrentPath().GetString()).empty() || active->GetSelectedPaths(paths) == 0)
        return;
    std::vector<std::string> files;
    for (const CString& path : paths)
        files.emplace_back(path.GetString());
    RemoveFilesInUse(files);
    // False from AddCompanionFiles means the user cancelled, which calls off the deletion of the
    // selected files as well.
    if (files.empty() || !AddCompanionFiles(files))
        return;
    ExplorerFileOperation operation;
    operation.files = files;
    // The location may still carry its "fs::" prefix; RunFileOperation strips it when it compares
    // and refreshes. The target folder stays empty for a deletion.
    operation.sourceFolder = active->GetCurrentPath().GetString();
    operation.kind = ExplorerFileOperationKind::Delete;
    operation.confirm = true;
    operation.permanent = permanent;
    // Both steps come after the last chance to leave through the companion question, so cancelling
    // there does not move any list. The confirmation of the deletion itself follows later, in
    // RunFileOperation.
    ReturnViewsToFolders(files);
    ReleaseUnusedMedia();
    const bool wasLocked = SetLocked(true);
    (void)RunFileOperation(operation);
    SetLocked(wasLocked);
}

// Opens the label editor on the focused entry. The renaming itself is done in OnListLabelEdit with
// the text that comes out of the editor.
void CExplorerConfigEasy::BeginRename()
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    CZQ_ZQTLCViewItem* item = active ? active->GetFocusItem() : nullptr;
    const CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(item);
    if (!IsFileOrFolder(entry))
        return;
    // A file the arrangement let go of may be renamed.
    if (entry->IsFile())
        ReleaseUnusedMedia();
    (void)active->EditLabel(item, 1);
}

// Renames the entry to the edited text. The checks run from cheap to costly: unchanged name,
// illegal characters, name in the list, then the disk. Only after the file has its new name do its
// companions, the media database and the list follow.
void CExplorerConfigEasy::OnListLabelEdit(CZQ_ZQTLCViewItem* item, const char* text)
{
    auto* shown = dynamic_cast<CZQExplorerZqtlcFileEntry*>(item);
    auto* list = shown ? dynamic_cast<CZQExplorerZqtlcFileList*>(shown->GetList()) : nullptr;
    CZQExplorerFileEntry* entry = shown ? shown->GetEntry() : nullptr;
    const std::string folder = list ? FileCommandsDiskFolder(list->GetCurrentPath().GetString()) : std::string();
    // The folder is also empty when there is no list, so past this line `list` can be used without
    // another test.
    if (!entry || !text || folder.empty())
        return;
    // The details look shows files without their extension, which stays.
    const std::string kept = list->GetViewMode() == DetailsMode && entry->IsFile() ? entry->GetExtension().GetString()
                                                                                   : std::string();
    // In the details look "clip.avi" is edited as "clip"; the text "take" with the kept extension
    // gives "take.avi". In the other looks the text is the whole name.
    const std::string name = text + kept;
    const std::string oldPath = entry->GetFullPath().GetString();
    const std::string newPath = WithTrailingSlash(folder) + name;
    // Has to come before the search of the list, which would find the entry itself and report its
    // own name as taken.
    if (newPath == oldPath)
        return;
    if (!IsValidFileName(name)) {
        ShowMessageText(kIllegalNameText, MB_ICONERROR);
        return;
    }
    if (ListHasName(*list, name)) {
        ShowMessageId(IDS_NAME_TAKEN, MB_ICONERROR);
        return;
    }
    // A failed rename ends here without a message; companions, database and list stay as they
    // were.
    if (!RenameExplorerFile(oldPath, newPath))
        return;
    RenameWithCompanions(oldPath, newPath);
    // The media database keeps the file's entry, under its new name.
    (void)zqdba::RenameOrMoveFileEntry(oldPath.c_str(), newPath.c_str(), zqdba::kFileEntryMoved);
    list->Refresh();
}

void CExplorerConfigEasy::ShowSelectionProperties(CZQExplorerZqtlcFileList* list)
{
    if (!list)
        return;
    // The folder shown stands in for an entry when none is focused.
    CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(list->GetFocusItem());
    if (IsAlbumShown()) {
        // A folder of the album starts with an empty path, so nothing is shown unless
        // GetEntryFilePath supplies a file.
        std::string file = entry && entry->IsFile() ? entry->GetFullPath().GetString() : std::string();
        GetEntryFilePath(entry, &file);
        if (!file.empty())
            ShowItemProperties(file);
        return;
    }
    const std::string path = entry ? entry->GetFullPath().GetString()
                                   : FileCommandsDiskFolder(list->GetCurrentPath().GetString());
    // Special locations are passed over; only a plain path on disk has properties to show.
    if (!path.empty() && PathKindOf(path.c_str()) == NoPathKind)
        ShowItemProperties(path);
}

// Makes the folder in the album or on disk, whichever is shown. An empty name from the album means
// nothing was made, so its views are not read again.
void CExplorerConfigEasy::CreateFolderHere()
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    if (!active || !CanAddToLocation(GetCurrentHistoryEntry(active)))
        return;
    if (IsAlbumShown()) {
        if (!CreateOnlineAlbumFolder().empty())
            GetExplorerServices().RefreshExplorerViews();
        return;
    }
    const std::string folder = FileCommandsDiskFolder(active->GetCurrentPath().GetString());
    // The new folder reads again every list that shows where it was made.
    if (!folder.empty())
        (void)CreateNewFolder(folder);
}

// The entry comes from the list the command was given for, but it is the active list that goes to
// its folder; the two can differ.
void CExplorerConfigEasy::GoToEntryFolder(CZQExplorerZqtlcFileList* list)
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    const CZQExplorerFileEntry* entry = list ? CZQExplorerZqtlcFileList::GetItemFileEntry(list->GetFocusItem())
                                             : nullptr;
    if (!active || !entry)
        return;
    std::string path = AddFileSystemScheme(entry->GetFullPath().GetString());
    // A lone backslash is opened as it stands; any other location is replaced by its parent.
    if (path != "\\")
        path = LocationParent(path);
    active->Navigate(path.c_str());
}

void CExplorerConfigEasy::OpenRecentLocation(int index)
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    const std::vector<std::string>& recent = RecentExplorerLocations();
    // The sign is tested before the cast, because a negative index would turn into a huge size_t.
    if (active && index >= 0 && size_t(index) < recent.size())
        active->Navigate(ConvertLocationDisplay(recent[size_t(index)], true).c_str());
}

void CExplorerConfigEasy::BurnSelection() { GetDiscServices().BurnExplorerSelection(); }

void CExplorerConfigEasy::UploadSelectionToAlbum() { UploadExplorerSelectionToAlbum(0, 0); }

// The batch takes the explorer's selected files itself.
void CExplorerConfigEasy::StartBatchConversion() { RunBatchConversion(false, nullptr); }

// Writes the selected paths quoted and separated by commas, and returns the length the full text
// needs. Paths "/a" and "/bc" give 4 + 6 = 10 characters. A result of `size` or more tells the
// caller that the buffer holds only the leading part; no selection gives 0, and a missing list or
// buffer gives -1.
int CExplorerConfigEasy::GetSelectedFilesQuoted(char* buffer, int size)
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    if (!active || !buffer || size < 1)
        return -1;
    // Zeroing the whole buffer also supplies the terminator, since the text copied below stays
    // shorter than `size`.
    memset(buffer, 0, size_t(size));
    int length = 0;
    std::string text;
    // The album's files are named by their local copies.
    for (CZQ_ZQTLCViewItem* item = active->GetFirstSelectedItem(); item; item = active->GetNextSelectedItem(item)) {
        CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(item);
        if (!entry)
            continue;
        std::string path = entry->GetFullPath().GetString();
        GetEntryFilePath(entry, &path);
        // Two quotes for the first path, two quotes and a comma for a later one.
        length += int(path.size()) + (length == 0 ? 2 : 3);
        // The count goes on after the buffer is full but nothing more is added. As `length` only
        // grows, no shorter path slips in after one that was left out.
        if (length >= size)
            continue;
        if (!text.empty())
            text += ',';
        text += '"' + path + '"';
    }
    memcpy(buffer, text.data(), text.size());
    return length;
}

// Gives the focused entry's path and returns whether it is a file. A folder fills the path yet
// returns false; without a focused entry the path is left empty. `path` must not be null.
bool CExplorerConfigEasy::GetFocusedEntryPath(std::string* path)
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    CZQExplorerFileEntry* entry = active ? CZQExplorerZqtlcFileList::GetItemFileEntry(active->GetFocusItem()) : nullptr;
    path->clear();
    if (!entry)
        return false;
    *path = entry->GetFullPath().GetString();
    GetEntryFilePath(entry, path);
    return entry->IsFile();
}
