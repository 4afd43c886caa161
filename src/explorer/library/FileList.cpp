/*
 * Shows explorer locations as items of a tree-list control, either flat or as a tree of folders,
 * and turns mouse, keyboard and history events into browsing. Navigate asks the configuration to
 * browse and records the path; Fill does the listing, through FillTree or FillFlat by view mode,
 * and both turn scanner results into items with AddScannerItems and AddEntry. The tree loads
 * folders on demand in ExpandPath, steered by m_autoExpand, while RefreshFolder updates shown
 * items without rebuilding them. Matching in the tree relies on display paths that carry a kind
 * prefix such as fs:: and close with their separator. BeforeSort numbers each sort, and items
 * reuse their text and sort key while that number stands.
 */
#include "explorer/library/FileList.h"

#include "explorer/library/DirectoryScanner.h"
#include "explorer/library/ScannerFactory.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListEvents.h"
#include "gui/composite/TreeListView.h"
#include "gui/core/ControlTemplate.h"
#include "gui/core/DialogMenuTemplates.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <string_view>
#include <strings.h>

namespace {

// A path without a known kind prefix is taken as a file-system path: "C:\Films" becomes
// "fs::C:\Films", while "fs::C:\Films" stays as it is. An empty path stays empty, so callers that
// need a location must still test for that.
std::string WithPrefix(const std::string& path)
{
    return path.empty() || PathKindOf(path.c_str()) != NoPathKind ? path : "fs::" + path;
}

char SeparatorOf(const std::string& path) { return PathKindSeparator(PathKindOf(path.c_str())); }

// An empty path gets a separator too and then no longer reads as "no location"; callers to whom
// that matters test for empty first.
void EnsureSeparator(std::string& path, char separator)
{
    if (path.empty() || path.back() != separator)
        path += separator;
}

// A bare kind prefix, or a line kind's root: nothing to list in place.
bool IsKindRoot(const std::string& path)
{
    const ExplorerPathKind kind = PathKindOf(path.c_str());
    if (kind == NoPathKind || path.size() > 5)
        return false;
    // A prefix is four characters, so a size of 4 is the bare prefix and a size of 5 adds one
    // character, which must be a backslash or the newline of a line kind. "fs::" and "fs::\" are
    // roots, "fs::C" is not. The size test comes first because path[4] needs a fifth character.
    return path.size() == 4 || path[4] == '\\' || (PathKindSeparator(kind) == '\n' && path[4] == '\n');
}

// Where an item listed below `listingPath` opens: a file's is its folder; a
// file-system folder or drive goes by its own path (a drive's is its mount
// point), the nodes of other kinds by the listing path and their name, so
// that the levels below a kind's root keep the separator after the prefix.
std::string DisplayPathOf(const std::string& listingPath, IFileResultBase* file, const char* name)
{
    const char separator = SeparatorOf(listingPath);
    std::string path = listingPath;
    // A null `file` means a result that is no file-system thing; it goes to the other branch and
    // is named like a folder node.
    if (file && !file->IsFile() && PathKindOf(listingPath.c_str()) == FileSystemPath) {
        path = "fs::" + file->GetPath();
    } else {
        EnsureSeparator(path, separator);
        if (!file || !file->IsFile())
            path += name;
    }
    // Folder paths close with the separator, which ExpandPath needs: it finds a node by testing
    // whether the node's path begins the wanted one, and the closing separator keeps "films" from
    // matching "films2".
    if (!file || !file->IsFile())
        EnsureSeparator(path, separator);
    return path;
}

// The flags of a folder filter and the folder scanner's filter, restored
// when the scope ends; meanwhile the filter takes folders alone.
class FoldersOnlyScope {
public:
    // With `install` false the scanner's filter stays in place, but the flags of `filter` are
    // still cleared, and others may hold that same filter object. A null filter is allowed;
    // installing it leaves the scanner without one.
    FoldersOnlyScope(CZQExplorerConfig& config, CZQFolderScannerFilter* filter, bool install)
        : m_scanner(config.GetFolderScanner()), m_filter(filter)
    {
        m_savedFilter = m_scanner ? m_scanner->GetFilter() : nullptr;
        if (m_filter) {
            m_flags = m_filter->GetFlags();
            m_filter->SetFlags(m_flags &
                               ~(CZQFolderScannerFilter::AcceptFiles | CZQFolderScannerFilter::AcceptByExtension));
        }
        if (install && m_scanner)
            m_scanner->SetFilter(m_filter);
    }
    // The saved filter goes back even when none was installed, so a filter set on the scanner
    // during the scope is lost. Scopes over the same filter must end in reverse order, as each one
    // restores the flags it found.
    ~FoldersOnlyScope()
    {
        if (m_scanner)
            m_scanner->SetFilter(m_savedFilter);
        if (m_filter)
            m_filter->SetFlags(m_flags);
    }
    // A copy would restore the same flags and filter a second time, later than intended.
    FoldersOnlyScope(const FoldersOnlyScope&) = delete;
    FoldersOnlyScope& operator=(const FoldersOnlyScope&) = delete;

private:
    CZQWin32FolderScanner* m_scanner;
    CZQFolderScannerFilter* m_filter;
    CZQFolderScannerFilter* m_savedFilter;
    int32_t m_flags = 0;
};

} // namespace

// ---- the view item ----

CZQExplorerZqtlcFileEntry::CZQExplorerZqtlcFileEntry(CZQExplorerConfig* config, CZQ_ZQTLCBaseListbox* list)
    : m_list(list), m_explorerList(dynamic_cast<CZQExplorerZqtlcFileList*>(list))
{
    m_pConfig = config;
}

// The configuration gets the pointer while the item is being destroyed, so it must not keep it
// afterwards.
CZQExplorerZqtlcFileEntry::~CZQExplorerZqtlcFileEntry()
{
    if (m_pConfig)
        m_pConfig->OnFileEntryDestroyed(this);
}

CString CZQExplorerZqtlcFileEntry::GetText()
{
    // A sort asks for each text many times; it is made once per sort.
    const unsigned run = m_explorerList ? m_explorerList->GetSortRun() : 0;
    // Run 0 means no sort is going on; the text is then made afresh, so a changed name or view
    // mode shows at once.
    if (run == 0)
        return ComputeText();
    if (m_sortTextRun != run) {
        m_sortText = ComputeText();
        m_sortTextRun = run;
    }
    return m_sortText;
}

// The key is built from GetText, so within a sort it rests on the text cached for the same run. It
// is rebuilt for a new run or another name mode, but not for another collation, which therefore
// has to stay the same throughout a sort. The reference is to a member that a later call may
// overwrite.
const NameSortKey& CZQExplorerZqtlcFileEntry::GetNameSortKey(const CFileNameCollation& collation, int nameMode)
{
    const unsigned run = m_explorerList ? m_explorerList->GetSortRun() : 0;
    if (run == 0 || m_sortKeyRun != run || m_sortKeyMode != nameMode) {
        m_sortKey = m_entry ? MakeNameSortKey(*m_entry, GetText(), nameMode, collation) : NameSortKey{};
        m_sortKeyRun = run;
        m_sortKeyMode = nameMode;
    }
    return m_sortKey;
}

// The sources are tried in a fixed order: the configuration's display name, the root's name, a
// translation, a drive's location text, and last the entry's columns. The first that applies wins,
// so a translation never replaces a name given by the configuration.
CString CZQExplorerZqtlcFileEntry::ComputeText()
{
    CString text = CZQ_ZQTLCViewItem::GetText();
    if (m_pConfig && m_pConfig->GetFileEntryDisplayName(this, &text))
        return text;
    if (!m_entry)
        return text;
    if (m_entry->IsComputer()) {
        std::string name;
        text = ExplorerList() && m_pConfig && m_pConfig->GetRootName(&name) ? CString(name.c_str()) : "root";
        SetText(text);
        return text;
    }
    // TranslateText stores the translated name as the item's own text, so it is read back from the
    // base class and not from `text`, which was fetched before.
    if ((m_entry->IsFile() || m_entry->IsDirectory()) && TranslateText())
        return CZQ_ZQTLCViewItem::GetText();
    if (m_entry->IsDrive()) {
        // The location may ask the volume once; the item keeps it.
        if (text.IsEmpty()) {
            text = m_entry->GetLocationText();
            SetText(text);
        }
        return text;
    }
    CZQExplorerZqtlcFileList* list = ExplorerList();
    const int mode = list ? list->GetViewMode() : NoViewMode;
    // Without an explorer list the mode is NoViewMode, and a file then shows column 4 alone, as it
    // does in the other modes.
    if (m_entry->IsFile() && (mode == ListMode || mode == IconsMode))
        return m_entry->GetColumnText(4) + m_entry->GetColumnText(2);
    return m_entry->GetColumnText(4);
}

// The buffer is cleared and at most size - 1 bytes are copied, so the result is always terminated:
// with size 4, "abcdef" gives "abc". A size of 1 or less has no room for text and is refused,
// leaving the buffer untouched.
bool CZQExplorerZqtlcFileEntry::GetColumnText(int key, char* buffer, int size)
{
    if (!m_entry || !buffer || size <= 1)
        return false;
    const CString text = m_entry->GetColumnText(key);
    std::memset(buffer, 0, size);
    std::strncpy(buffer, text.GetString(), size - 1);
    return true;
}

UINT CZQExplorerZqtlcFileEntry::GetColumnFormat(int key)
{
    return DT_SINGLELINE | DT_VCENTER | (key == 5 ? DT_RIGHT : DT_LEFT);
}

// Expand buttons belong to tree nodes alone; in the flat modes the entry is not even asked about
// subfolders.
bool CZQExplorerZqtlcFileEntry::CanExpand()
{
    CZQExplorerZqtlcFileList* list = ExplorerList();
    return list && list->GetViewMode() == TreeMode && m_entry && m_entry->HasSubfolders(false);
}

// The configuration draws into a copy of the rectangle and may change it. The caller's `out`
// receives that copy only on success, so on false it still holds what it held before.
bool CZQExplorerZqtlcFileEntry::DrawImage(CDC* dc, RECT* rect, int state, RECT* out)
{
    RECT drawn = rect ? *rect : RECT{};
    if (!m_pConfig || !m_pConfig->DrawFileEntryImage(this, dc, &drawn, state))
        return false;
    if (out)
        *out = drawn;
    return true;
}

bool CZQExplorerZqtlcFileEntry::DrawIcon(CDC* dc, int left, int top, int right, int bottom, UINT flags, RECT* drawn)
{
    RECT area{left, top, right, bottom};
    return DrawImage(dc, &area, static_cast<int>(flags), drawn);
}

bool CZQExplorerZqtlcFileEntry::DrawExtra(CDC* dc, RECT* rect, int state)
{
    return m_pConfig && m_pConfig->DrawFileEntryExtra(this, dc, rect, state);
}

void CZQExplorerZqtlcFileEntry::OnDrawn(CDC* dc, int left, int top, int right, int bottom, int viewMode)
{
    RECT rect{left, top, right, bottom};
    (void)DrawExtra(dc, &rect, viewMode);
}

// The index is written only when the answer is true; -1 stands for an item without an image.
bool CZQExplorerZqtlcFileEntry::GetImage(int* index, bool flag)
{
    if (m_imageIndex == -1 || flag)
        return false;
    *index = m_imageIndex;
    return true;
}

// On success the item's own text is replaced for good, not just for this call. The handler works
// on local copies, so a failed translation leaves the item as it was.
bool CZQExplorerZqtlcFileEntry::TranslateText()
{
    CZQExplorerAbstractTranslationHandler* handler = m_pConfig ? m_pConfig->GetTranslationHandler() : nullptr;
    if (!handler || !m_entry)
        return false;
    const std::string path = m_entry->GetFullPath().GetString();
    std::string name;
    if (!handler->Translate(&path, &name))
        return false;
    SetText(name.c_str());
    return true;
}

// ---- the list ----

CZQExplorerZqtlcFileList::CZQExplorerZqtlcFileList(CZQExplorerConfig* config, bool deleteOnFinalMessage)
    : m_history(std::make_unique<CZQExplorerPathHistory>(config))
{
    m_pConfig = config;
    m_deleteOnFinalMessage = deleteOnFinalMessage;
    // The history keeps a plain pointer to the list, which the list outlives only because it owns
    // the history. From here on a move in the history reaches OnHistoryPositionChanged.
    m_history->AddListener(static_cast<CZQExplorerPathHistoryListener*>(this), 0);
}

CZQExplorerZqtlcFileList::~CZQExplorerZqtlcFileList()
{
    // The items tell the configuration as they go, while the list still is one.
    DeleteAllItems();
}

bool CZQExplorerZqtlcFileList::Create(const RECT& rect, CWnd* parent, UINT id)
{
    if (CZQ_ZQTLCBaseListbox::Create(parent, id, rect) != 0)
        return false;
    // The columns need the control, so they are set up only after the base class has created it
    // with success.
    if (m_pConfig)
        m_pConfig->SetupListColumns(this);
    return true;
}

void CZQExplorerZqtlcFileList::PostNcDestroy()
{
    CZQExplorerWindowHelpers<CZQ_ZQTLCBaseListbox>::PostNcDestroy();
    // This has to be the last step, since no member may be touched after it. A list made with this
    // flag must come from new and must not be deleted by its owner as well.
    if (m_deleteOnFinalMessage)
        delete this;
}

// A missing control, template file or section leaves the view as it is and still counts as
// success.
bool CZQExplorerZqtlcFileList::LoadViewTemplate(CZQControlTemplateCacheEntry* file, const char* section)
{
    CZQ_ZQTLCView* view = GetView();
    CZQTreeListBaseV1_16* control = view ? view->GetControl() : nullptr;
    if (!control || !file || !file->GetIniReader() || !section || !*section)
        return true;
    tagsZQTLCViewTemplate settings;
    (void)LoadTreeListViewTemplate(file, section, &settings);
    view->ApplyViewTemplate(&settings);
    control->SetHoverNotify(1, 1000);
    return true;
}

// Asks the configuration to browse, with a junction resolved to its target first. `test` is used
// only to look for a junction; when there is none, the path goes on exactly as given, with no
// prefix added.
void CZQExplorerZqtlcFileList::Navigate(const char* path)
{
    if (!m_pConfig)
        return;
    const std::string given = path ? path : "";
    std::string test = WithPrefix(given);
    while (!test.empty() && (test.back() == '/' || test.back() == '\\'))
        test.pop_back();
    // The junction lookup wants a plain path: "C:\Films\" has become "fs::C:\Films" by now and
    // ends as "C:\Films". A root such as "/" loses everything, and the empty test below then skips
    // the lookup.
    if (PathKindOf(test.c_str()) == FileSystemPath)
        test.erase(0, 4);
    std::string open = given;
    char target[260];
    if (!test.empty() && GetJunctionTarget(test.c_str(), target, sizeof target) > 0 &&
        std::strlen(target) < sizeof target) {
        // The target may carry the NT prefix, which is taken off before the separator and the kind
        // prefix are added, so that what is browsed has the same form as other folder paths.
        std::string text = target;
        StripNtPathPrefix(text);
        EnsureSeparator(text, SeparatorOf(text));
        open = WithPrefix(text);
    }
    if (open.empty())
        return;
    // The list is not filled here: its contents change through Fill, when the new path or a
    // history position is reported back. The list goes along so the configuration knows where the
    // request came from.
    m_pConfig->BrowseTo(open.c_str(), this);
    m_history->AddPath(open.c_str(), m_pConfig->GetScannerFactory());
}

bool CZQExplorerZqtlcFileList::Refresh()
{
    // Fill may delete the pressed item, so the pointer is dropped before it can dangle.
    m_pressedItem = nullptr;
    // Fill assigns m_currentPath while it works, so it is given a copy and not the member itself.
    const CString path = m_currentPath;
    return Fill(path, nullptr);
}

// The result may be null when no default filter is set; the code using it takes null as no
// filtering.
CZQFolderScannerFilter* CZQExplorerZqtlcFileList::FolderFilterFor(const std::string& path)
{
    CZQFolderScannerFilter* filter = m_pConfig->FindFolderFilter(path);
    return filter ? filter : m_pConfig->GetDefaultFolderFilter();
}

// Lists `path` in the current view mode. A scanner passed in supplies the items of a flat listing,
// as for search results; the tree ignores it. The steps build on each other: the hook may change
// the path, the path gives the kind, and the kind decides whether a tree has to be rebuilt.
bool CZQExplorerZqtlcFileList::Fill(const char* path, IScanner* scanner)
{
    if (!m_pConfig)
        return false;
    const std::string asGiven = path ? path : "";
    std::string working = asGiven;
    m_pConfig->OnBeforeBrowse(&working);
    // This keeps the path as the hook left it, before any rewriting for a video disc, so a refresh
    // starts from the plain folder and tests it again.
    m_currentPath = working.c_str();
    std::string kindText = WithPrefix(working);
    // Search results come under an empty location.
    const std::string bare = kindText.size() >= 4 && kindText.compare(2, 2, "::") == 0 ? kindText.substr(4) : kindText;
    // A folder holding a video disc is listed as the disc: "fs::D:\Disc" becomes "vb::" followed
    // by a newline and "D:\Disc". Both texts change together, as one gives the kind and the other
    // is listed.
    if (m_pConfig->IsVideoDiscPath(bare.c_str(), true))
        working = kindText = "vb::\n" + bare;

    bool kindChanged = false;
    const ExplorerPathKind kind = PathKindOf(kindText.c_str());
    // The range tests rely on the order of the enum: FileSystemPath first, VideoDiscPath last,
    // DatabasePath between them. A new kind has to be placed with that in mind.
    if (kind >= FileSystemPath && kind <= VideoDiscPath) {
        kindChanged = kind != m_contentKind;
        m_pConfig->SetCurrentPathKind(kind);
        m_contentKind = kind;
        if (kind <= DatabasePath)
            m_pConfig->OnLocalPathBrowsed();
    } else {
        // m_contentKind keeps its old value here, so going from a file-system folder to an
        // unprefixed empty location and back does not count as a change of kind.
        m_pConfig->SetCurrentPathKind(NoPathKind);
    }

    if (m_viewMode == TreeMode)
        FillTree(working, kindChanged);
    else
        FillFlat(working, scanner);
    Sort(nullptr);
    // The mode is read after the fill because FillFlat may have switched it. The path reported is
    // the one given by the caller, not the rewritten one.
    m_pConfig->OnListBrowsed(this, asGiven.c_str(), m_viewMode);
    return true;
}

// Replaces all items with those of one location. A scanner given by the caller is borrowed and
// leaves the view mode alone; otherwise the path picks the scanner, the view mode and the filter.
void CZQExplorerZqtlcFileList::FillFlat(const std::string& workingText, IScanner* scanner)
{
    DeleteAllItems();
    CZQExplorerScannerFactory* factory = m_pConfig->GetScannerFactory();
    if (!factory)
        return;
    const std::string listing = WithPrefix(workingText);
    CZQFolderScannerFilter* filter = nullptr;
    if (!scanner) {
        // The drive list shows every drive.
        std::string key = listing.substr(std::min<size_t>(4, listing.size()));
        if (key != kDriveListPath) {
            // Folder filters are looked up by the path without its prefix and with its separator
            // at the end. The drive list was compared before the separator was added, as
            // kDriveListPath is matched exactly.
            EnsureSeparator(key, SeparatorOf(listing));
            filter = FolderFilterFor(key);
        }
        scanner = factory->GetScanner(listing);
        SetViewMode(m_pConfig->SelectViewForPath(listing));
        // Only plain folder listings are filtered.
        if (!dynamic_cast<Win32DirectoryScanner*>(scanner))
            filter = nullptr;
    }
    if (scanner)
        AddScannerItems(scanner, listing, nullptr, filter, false);
}

// An existing tree of the same kind is kept, with the nodes already loaded, and only the way to
// the new path is opened. It is built anew when the kind changes or there is no root yet.
void CZQExplorerZqtlcFileList::FillTree(const std::string& workingText, bool kindChanged)
{
    if (kindChanged || !GetItemAt(0)) {
        DeleteAllItems();
        auto* computer = new CZQExplorerFileEntry;
        computer->m_pConfig = m_pConfig;
        computer->Set(kDriveListPath, WIN32_FIND_DATA{}, Computer);
        CZQ_ZQTLCViewItem* root = AddEntry(computer, nullptr, computer->GetFullPath());
        // These root scanners are made for this one listing and die with the function, unlike the
        // factory's, which this class never deletes.
        std::unique_ptr<IScanner> first;
        switch (m_pConfig->GetCurrentPathKind()) {
        case FileSystemPath: first = std::make_unique<Win32DirectoryScanner>(kDriveListPath); break;
        case DatabasePath: first.reset(m_pConfig->CreateDatabaseRootScanner()); break;
        case AlbumPath: first.reset(m_pConfig->CreateOnlineAlbumRootScanner()); break;
        case VideoDiscPath: first.reset(m_pConfig->CreateVideoDiscScanner("")); break;
        case VideoImagePath: first.reset(m_pConfig->CreateViScanner()); break;
        default: break;
        }
        // The bare prefix serves as listing path, so top-level nodes get display paths that
        // ExpandPath can compare with a prefixed path.
        if (first && root)
            AddScannerItems(first.get(), PathKindPrefix(static_cast<ExplorerPathKind>(m_pConfig->GetCurrentPathKind())),
                            root, nullptr, false);
    }
    // ExpandPath compares whole node paths, which end in a separator, so the wanted path must end
    // in one too or its last folder would not be found.
    std::string reveal = workingText;
    EnsureSeparator(reveal, SeparatorOf(WithPrefix(reveal)));
    FoldersOnlyScope foldersOnly(*m_pConfig, FolderFilterFor(reveal.substr(std::min<size_t>(4, reveal.size()))), false);
    ExpandPath(GetItemAt(0), WithPrefix(reveal));
}

// Makes one item for each scanner result. Results belong to this method: each is either deleted
// here or handed to FillFromResult, after which it is not touched again.
void CZQExplorerZqtlcFileList::AddScannerItems(IScanner* scanner, const std::string& listingPath,
                                               CZQ_ZQTLCViewItem* parent, CZQFolderScannerFilter* filter,
                                               bool foldersOnly)
{
    for (IScannerResult* item = scanner->GetFirst(); item; item = scanner->GetNext()) {
        auto* file = dynamic_cast<IFileResultBase*>(item);
        if (file && foldersOnly && file->IsFile()) {
            delete item;
            continue;
        }
        auto* entry = new CZQExplorerFileEntry;
        entry->m_pConfig = m_pConfig;
        // The display path needs the result's name and type, so it is made before the result is
        // handed over or deleted.
        const std::string display = DisplayPathOf(listingPath, file, item->GetName());
        if (file) {
            entry->FillFromResult(file, display.c_str());
            // The filter judges a filled entry, not the raw result, so the entry has to be filled
            // before it can be refused.
            if (filter && !filter->Accept(*entry)) {
                delete entry;
                continue;
            }
        } else {
            // A node that is no file-system thing shows as a folder of its name.
            WIN32_FIND_DATA record{};
            record.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
            // One byte less than the array is copied into a zeroed record, so a name that is too
            // long is cut and still terminated.
            std::strncpy(record.cFileName, item->GetName(), sizeof record.cFileName - 1);
            entry->Set("", record, Folder);
            entry->SetDisplayPath(display.c_str());
            delete item;
        }
        AddEntry(entry, parent, entry->GetFullPath());
    }
}

// Takes the entry over in every case, and null means it is gone. Until CreateFileEntry succeeds
// the entry is deleted here; after that it belongs to the item, and deleting the item is enough.
CZQExplorerZqtlcFileEntry* CZQExplorerZqtlcFileList::AddEntry(CZQExplorerFileEntry* entry, CZQ_ZQTLCViewItem* parent,
                                                              const CString& key)
{
    CZQExplorerZqtlcFileEntry* item = m_pConfig->CreateFileEntry(key, entry, this);
    if (!item) {
        delete entry;
        return nullptr;
    }
    if (!InsertItem(item, parent, nullptr)) {
        delete item;
        return nullptr;
    }
    return item;
}

namespace {

// The display path of a node, ending in its separator.
std::string NodePath(CZQExplorerFileEntry* entry)
{
    // A missing entry or empty display path gives an empty text and not a lone separator;
    // ExpandPath passes over such nodes because their path is not longer than their parent's.
    std::string path = entry ? entry->GetDisplayPath().GetString() : "";
    if (!path.empty())
        EnsureSeparator(path, SeparatorOf(path));
    return path;
}

} // namespace

// Goes down one level per call, loading a node's children when it has none, until no child lies on
// the way to `path`; that deepest node is then selected. The path must carry its prefix and
// closing separator.
bool CZQExplorerZqtlcFileList::ExpandPath(CZQ_ZQTLCViewItem* node, const std::string& path)
{
    CZQExplorerFileEntry* entry = GetItemFileEntry(node);
    // The computer node is left out because FillTree gives it its children; it has no folder that
    // could be listed here.
    if (node && !HasChildren(node) && entry && !entry->IsComputer())
        MakeChildren(node, NodePath(entry));
    // The child whose path begins the rest of the path, the longest one (a
    // drive may lie inside another); a child matching only without regard
    // to case is taken when none matches exactly.
    CZQ_ZQTLCViewItem* exact = nullptr;
    CZQ_ZQTLCViewItem* blind = nullptr;
    size_t exactLength = 0, blindLength = 0;
    const size_t own = NodePath(entry).size();
    for (CZQ_ZQTLCViewItem* child = FirstChild(node); child; child = GetNextSibling(child)) {
        const std::string childPath = NodePath(GetItemFileEntry(child));
        // A child must have a longer path than its parent, so each call gets closer to the end and
        // the recursion stops even if a node shows its parent's path again.
        if (childPath.size() <= own || childPath.size() > path.size())
            continue;
        // For "fs::/media/disc/a/" the children "fs::/" and "fs::/media/disc/" both match, and the
        // second wins by its greater length, whichever comes first.
        if (path.compare(0, childPath.size(), childPath) == 0 && childPath.size() > exactLength) {
            exact = child;
            exactLength = childPath.size();
        } else if (strncasecmp(path.c_str(), childPath.c_str(), childPath.size()) == 0 &&
                   childPath.size() > blindLength) {
            blind = child;
            blindLength = childPath.size();
        }
    }
    if (CZQ_ZQTLCViewItem* next = exact ? exact : blind) {
        // The way below is opened first and the parents expand as the calls return, innermost
        // first. With m_autoExpand off nothing is expanded here, though children are still loaded
        // and the node is still selected.
        const bool answer = ExpandPath(next, path);
        if (m_autoExpand && node)
            GetView()->Expand(node, true, false);
        return answer;
    }
    // The deepest node on the way: reached, or the path goes on where no node is.
    if (node && NodePath(entry) == path && m_autoExpand && HasChildren(node))
        GetView()->Expand(node, true, false);
    Reveal(node);
    return false;
}

// No filter is passed; files are dropped by their type. A filter that FoldersOnlyScope has
// installed on the folder scanner is a separate matter and is set by the caller.
void CZQExplorerZqtlcFileList::MakeChildren(CZQ_ZQTLCViewItem* node, const std::string& listingPath)
{
    CZQExplorerScannerFactory* factory = m_pConfig->GetScannerFactory();
    if (IScanner* scanner = factory ? factory->GetScanner(WithPrefix(listingPath)) : nullptr)
        AddScannerItems(scanner, WithPrefix(listingPath), node, nullptr, true);
}

void CZQExplorerZqtlcFileList::Reveal(CZQ_ZQTLCViewItem* node)
{
    if (!node)
        return;
    SelectItem(node, true, false);
    if (CZQTreeListBaseV1_16* control = GetView() ? GetView()->GetControl() : nullptr)
        control->EnsureVisible(node->m_handle);
}

// Loads a node's folders the first time it is opened; a node that has children goes straight to
// the base class.
void CZQExplorerZqtlcFileList::HandleItemExpanded(CZQ_ZQTLCViewItem* item)
{
    CZQExplorerFileEntry* entry = GetItemFileEntry(item);
    if (m_pConfig && m_viewMode == TreeMode && entry && !HasChildren(item)) {
        const std::string path = WithPrefix(entry->GetDisplayPath().GetString());
        {
            // The scope closes before OnListBrowsed, so the configuration is called with the usual
            // filter and flags back in place.
            FoldersOnlyScope foldersOnly(*m_pConfig, FolderFilterFor(path), true);
            m_autoExpand = true;
            // The walk starts at the root and not at the item, so it finds the item by its path,
            // loads its children and expands its parents in one go.
            ExpandPath(GetItemAt(0), path);
        }
        m_pConfig->OnListBrowsed(this, entry->GetFullPath(), m_viewMode);
        // The folder has now really been listed, so whether it has children replaces any earlier
        // assumption about subfolders.
        entry->m_subfoldersKnown = HasChildren(item);
    }
    CZQ_ZQTLCBaseListbox::HandleItemExpanded(item);
}

namespace {

// Whether a listed item still tells the facts the entry shows.
bool SameFacts(CZQExplorerFileEntry& entry, IFileResultBase& file)
{
    // Sizes count for files only, and the write time is compared in both halves. A file rewritten
    // with the same size and time therefore passes as unchanged.
    uint64_t size = 0;
    FILETIME time{};
    file.GetSize(size);
    file.GetTime(&time);
    const FILETIME shown = entry.GetLastWriteTime();
    return entry.IsDirectory() == file.IsDirectory() && entry.IsFile() == file.IsFile() &&
           (file.IsDirectory() || size == entry.GetFileSize()) && time.dwLowDateTime == shown.dwLowDateTime &&
           time.dwHighDateTime == shown.dwHighDateTime;
}

} // namespace

// Compares the children of `node`, or the top level for null, with the disk, and removes, updates
// or adds only what differs. The answer tells whether something changed here or below. Without
// `changes`, each name counts as possibly changed and its facts are read.
bool CZQExplorerZqtlcFileList::RefreshFolder(CZQ_ZQTLCViewItem* node, const char* path, const FolderChanges* changes)
{
    std::string text = path ? path : "";
    if (!m_pConfig || IsKindRoot(text))
        return false;
    bool changed = false;
    // The children by their full paths, each a view of one text that holds
    // them all. Keys are matched byte for byte: on a file system that tells
    // case apart, a.avi renamed to A.avi is another file.
    struct Shown {
        CZQExplorerZqtlcFileEntry* item;
        size_t index; // in `children`
        bool listed;
    };
    std::vector<CZQ_ZQTLCViewItem*> children;
    std::vector<size_t> keyEnds;
    std::string keys;
    for (CZQ_ZQTLCViewItem* child = FirstChild(node); child; child = GetNextSibling(child)) {
        auto* item = dynamic_cast<CZQExplorerZqtlcFileEntry*>(child);
        if (!item)
            continue;
        // Remembers where this child's text begins. At the recursive call below it is still the
        // last text in `keys`, so the pointer from `start` on reads as this path alone.
        const size_t start = keys.size();
        if (item->GetEntry())
            item->GetEntry()->AppendFullPath(keys);
        children.push_back(child);
        keyEnds.push_back(keys.size());
        // Only children that have been opened are refreshed in turn; the others are listed when
        // they are first expanded. The call is made before the filter scope below, so scopes of
        // parent and child do not overlap.
        if (HasChildren(child) && RefreshFolder(child, keys.c_str() + start, changes))
            changed = true;
    }
    // The views point into `keys`, so the map is built only now that the text is complete:
    // appending to it could move the buffer and leave them dangling.
    std::unordered_map<std::string_view, Shown> old;
    old.reserve(children.size());
    // Each view runs from the previous end to its own: "/a/x" and "/a/yy" give the ends 4 and 9,
    // so the second is 5 bytes from position 4. Of two equal keys emplace keeps the first, and the
    // second child stays as it is.
    for (size_t i = 0, start = 0; i < children.size(); start = keyEnds[i++])
        old.emplace(std::string_view(keys).substr(start, keyEnds[i] - start),
                    Shown{static_cast<CZQExplorerZqtlcFileEntry*>(children[i]), i, false});
    if (!text.empty())
        EnsureSeparator(text, SeparatorOf(WithPrefix(text)));

    // A name shown before and unchanged on disk keeps its item without its
    // facts being read again; the others are read, and an entry is kept
    // for each that is new or shows other facts now.
    std::vector<std::unique_ptr<CZQExplorerFileEntry>> added;
    std::vector<CZQExplorerZqtlcFileEntry*> updated;
    {
        const bool tree = m_viewMode == TreeMode;
        CZQFolderScannerFilter* filter = FolderFilterFor(PathKindOf(text.c_str()) != NoPathKind ? text.substr(4)
                                                                                                : text);
        // In the flat modes the scope gets no filter, so the flags stay and files are accepted as
        // usual.
        FoldersOnlyScope foldersOnly(*m_pConfig, tree ? filter : nullptr, false);
        CZQExplorerScannerFactory* factory = m_pConfig->GetScannerFactory();
        if (factory) {
            const std::string listing = WithPrefix(text);
            auto* scanner = dynamic_cast<Win32DirectoryScanner*>(factory->GetScanner(listing));
            // Only plain folder listings can be compared name by name. For others the answer is
            // true, as if something had changed, and the items of this level are left alone.
            if (!scanner)
                return true;
            // One entry serves as a trial for result after result, and a new one is made only when
            // a filled one is kept.
            auto probe = std::make_unique<CZQExplorerFileEntry>();
            // Takes over one scanner result and sorts it into unchanged, updated or new. What is
            // not marked as listed by the end is removed further down.
            auto take = [&](IScannerResult* item) {
                auto* file = dynamic_cast<IFileResultBase*>(item);
                if (!file || (tree && file->IsFile())) {
                    delete item;
                    return;
                }
                const std::string display = DisplayPathOf(listing, file, item->GetName());
                auto shown = old.find(file->GetPath());
                CZQExplorerFileEntry* entry = shown != old.end() ? shown->second.item->GetEntry() : nullptr;
                if (entry && SameFacts(*entry, *file)) {
                    shown->second.listed = true;
                    delete item;
                    return;
                }
                // A file replaced by a folder of the same name fails this test: it is added as a
                // new entry, and the old item, never marked, is deleted.
                if (entry && entry->IsDirectory() == file->IsDirectory()) {
                    // Written or touched: the item stays, its entry tells the new facts.
                    entry->FillFromResult(file, display.c_str());
                    // If the new facts no longer pass the filter, the item stays unmarked and goes
                    // with the vanished ones.
                    if (!filter || filter->Accept(*entry)) {
                        shown->second.listed = true;
                        updated.push_back(shown->second.item);
                    }
                    return;
                }
                probe->m_pConfig = m_pConfig;
                probe->FillFromResult(file, display.c_str());
                if (!filter || filter->Accept(*probe))
                    added.push_back(std::exchange(probe, std::make_unique<CZQExplorerFileEntry>()));
            };
            std::vector<ListedName> names;
            // Listing names alone is the short way, as facts are read only where needed; if it
            // fails, the full scan reads them for everything.
            if (scanner->ListNames(names)) {
                const std::string folder = scanner->GetPath();
                std::string key;
                for (const ListedName& name : names) {
                    // The name is appended as it is, so the match relies on the scanner's path
                    // ending in its separator.
                    key.assign(folder).append(name.name);
                    const auto shown = old.find(key);
                    // What a link points to changes unseen.
                    if (shown != old.end() && name.kind != ListedName::Link &&
                        !(changes ? changes->MayHaveChanged(key) : true)) {
                        shown->second.listed = true;
                        continue;
                    }
                    // The tree shows no files, so a new one is skipped without reading its facts.
                    // A link goes on, since its name does not tell whether it leads to a folder.
                    if (shown == old.end() && tree && name.kind == ListedName::File)
                        continue;
                    // When no result comes back, a shown item stays unmarked and is removed below.
                    if (IScannerResult* item = scanner->ResultFor(name.name))
                        take(item);
                }
            } else {
                for (IScannerResult* item = scanner->GetFirst(); item; item = scanner->GetNext())
                    take(item);
            }
        }
    }
    for (auto& [key, shown] : old)
        if (!shown.listed) {
            // The slot is emptied before the item is deleted, so no later comparison meets a dead
            // pointer. The slots are closed up only after the loop, because the stored indexes
            // must hold until then.
            children[shown.index] = nullptr;
            DeleteItem(shown.item);
            changed = true;
        }
    std::erase(children, nullptr);
    // A few items find their places among the sorted others; many are sorted with them.
    const bool placeEach = added.size() + updated.size() <= kPlacedAtMost;
    for (CZQExplorerZqtlcFileEntry* item : updated) {
        // The image is declared stale before the redraw, so the item is not painted with the
        // picture of its old state.
        m_pConfig->OnEntryImageStale(item);
        if (placeEach)
            PlaceInOrder(item, node, children);
        RedrawItem(item);
        changed = true;
    }
    for (std::unique_ptr<CZQExplorerFileEntry>& entry : added) {
        // The key is read before release() empties the pointer. From then on AddEntry owns the
        // entry, even if it fails.
        const CString itemKey = entry->IsDrive() ? entry->GetLocationText() : entry->GetFullPath();
        CZQ_ZQTLCViewItem* item = AddEntry(entry.release(), node, itemKey);
        if (item && placeEach) {
            children.push_back(item);
            PlaceInOrder(item, node, children);
        }
        changed = true;
    }
    // Too many items to place singly were left where they are, so this sort is what puts them in
    // order.
    if (!placeEach)
        Sort(node);
    return changed;
}

// `children` must hold the siblings in the order they are shown, as the place is found by binary
// search. The item is taken out, searched for and put back, so the vector is ready for the next
// call.
void CZQExplorerZqtlcFileList::PlaceInOrder(CZQ_ZQTLCViewItem* item, CZQ_ZQTLCViewItem* parent,
                                            std::vector<CZQ_ZQTLCViewItem*>& children)
{
    // The others stand in the list's order; the item goes after the last
    // one that does not sort after it.
    std::erase(children, item);
    const int key = GetSortKey();
    const bool descending = IsSortDescending();
    // Among a, c and e a new d lands before e, and an item equal to c lands after it. CompareItems
    // already turns the sign for descending order, so the same test serves both directions.
    const auto after = std::upper_bound(children.begin(), children.end(), item,
                                        [&](auto* a, auto* b) { return CompareItems(a, b, key, descending) < 0; });
    CZQ_ZQTLCViewItem* before = after == children.end() ? nullptr : *after;
    children.insert(after, item);
    // An item already in its place is not touched; null on both sides means it is the last one.
    if (GetNextSibling(item) == before)
        return;
    // A detached item keeps its state: a selected one stays selected.
    RemoveItemQuiet(item, true);
    InsertItem(item, parent, before);
}

// The tree is a final state: once in it, the list ignores other modes, so FillFlat's choice of
// view cannot turn a tree into a flat list.
void CZQExplorerZqtlcFileList::SetViewMode(int mode)
{
    if (m_viewMode == TreeMode || mode == m_viewMode || !m_pConfig)
        return;
    // The configuration hears of the change while m_viewMode still holds the old mode.
    m_pConfig->OnListViewModeChanging(this, mode);
    CZQ_ZQTLCView* view = GetView();
    // Indexed by mode - 1, so ListMode must be 1 and TreeMode 4, which here picks the last value,
    // 0. A mode added between them needs its own place in the table.
    static constexpr int kViewModes[] = {5, 2, 4, 0};
    if (mode < ListMode || mode > TreeMode)
        return;
    if (view) {
        // Only the tree shows expand buttons (when its view has their pictures).
        view->SetExpandIcons(mode == TreeMode, nullptr);
        view->SetViewMode(kViewModes[mode - 1]);
        if (mode == TreeMode) {
            // A tree opens one folder at a time: no multiple or rubber-band
            // choice, and its chosen node needs no dotted focus frame.
            if (CZQTreeListBaseV1_16* control = view->GetControl())
                control->SetStyle(control->GetStyle() & ~(TLS_MULTISELECT | TLS_RUBBER_BAND));
            view->SetColors(ZQTLCV_DOT_FRAME, static_cast<COLORREF>(-1));
        }
    }
    // The mode is kept even when there is no view yet to apply it to.
    m_viewMode = mode;
}

int CZQExplorerZqtlcFileList::SelectedPaths(std::vector<CString>& paths, bool foldersOnly)
{
    paths.clear();
    for (CZQ_ZQTLCViewItem* item = GetFirstSelectedItem(); item; item = GetNextSelectedItem(item))
        if (CZQExplorerFileEntry* entry = GetItemFileEntry(item); entry && (!foldersOnly || entry->IsDirectory()))
            paths.push_back(entry->GetFullPath());
    return static_cast<int>(paths.size());
}

// Compares full paths byte for byte, not display paths, so a path with a kind prefix is not what
// to pass for a file-system item.
CZQ_ZQTLCViewItem* CZQExplorerZqtlcFileList::FindItemByPath(const char* path)
{
    for (CZQ_ZQTLCViewItem* item = GetItemAt(0); item; item = GetNextItem(item))
        if (CZQExplorerFileEntry* entry = GetItemFileEntry(item); entry && path && entry->GetFullPath() == path)
            return item;
    return nullptr;
}

// Finds the deepest shown node that holds `folder`, which needs its prefix and closing separator.
// With the nodes "fs::/" and "fs::/films/", "fs::/films/new/" gives the second.
CZQ_ZQTLCViewItem* CZQExplorerZqtlcFileList::FindFolderNode(const std::string& folder)
{
    CZQ_ZQTLCViewItem* found = nullptr;
    size_t length = 0;
    for (CZQ_ZQTLCViewItem* item = GetItemAt(0); item; item = GetNextItem(item)) {
        const std::string path = NodePath(GetItemFileEntry(item));
        // Paths of four characters or fewer are no more than a prefix and would match each folder
        // of that kind.
        if (path.size() > 4 && path.size() > length && folder.compare(0, path.size(), path) == 0) {
            found = item;
            length = path.size();
        }
    }
    return found;
}

// Null and items of other classes give null, so callers can pass the result of a search or
// selection straight in.
CZQExplorerFileEntry* CZQExplorerZqtlcFileList::GetItemFileEntry(CZQ_ZQTLCViewItem* item)
{
    auto* explorerItem = dynamic_cast<CZQExplorerZqtlcFileEntry*>(item);
    return explorerItem ? explorerItem->GetEntry() : nullptr;
}

CString CZQExplorerZqtlcFileList::JoinPaths(const std::vector<CString>& paths)
{
    std::string joined;
    for (const CString& path : paths) {
        joined += path.GetString();
        joined += '\0';
    }
    // Each path ends with its own zero byte, so "a" and "b" make four bytes. The length has to be
    // given, or the text would stop at the first zero; the string's own terminator then closes the
    // list with a second one.
    return CString(joined.data(), static_cast<int>(joined.size()));
}

int CZQExplorerZqtlcFileList::CompareItems(CZQ_ZQTLCViewItem* a, CZQ_ZQTLCViewItem* b, int key, bool descending)
{
    auto* first = dynamic_cast<CZQExplorerZqtlcFileEntry*>(a);
    auto* second = dynamic_cast<CZQExplorerZqtlcFileEntry*>(b);
    if (!first || !second || !m_pConfig)
        return -1;
    // The configuration is told the direction although the sign is turned afterwards, which lets
    // it return an order already turned for whatever must keep its place in both directions.
    const int order = m_pConfig->CompareFileEntries(first, second, key, descending, m_sortFlags);
    return descending ? -order : order;
}

// The same sort flags go in as in CompareItems, so both ways of ordering follow the same settings.
// False means no key was made, as for an item of another class.
bool CZQExplorerZqtlcFileList::AppendSortKey(CZQ_ZQTLCViewItem* item, int key, std::string& bytes)
{
    auto* entry = dynamic_cast<CZQExplorerZqtlcFileEntry*>(item);
    return entry && m_pConfig && m_pConfig->AppendFileEntrySortKey(entry, key, m_sortFlags, bytes);
}

void CZQExplorerZqtlcFileList::HandleItemCollapsed(CZQ_ZQTLCViewItem* item)
{
    CZQExplorerFileEntry* entry = GetItemFileEntry(item);
    // The entry is used below without a test of its own, so Opens has to answer false for null.
    if (!m_pConfig || !Opens(entry))
        return;
    const std::string path = WithPrefix(entry->GetDisplayPath().GetString());
    // Browsing to the folder just closed would otherwise let a linked tree expand it again. The
    // switch goes back on afterwards whatever it was before.
    m_pConfig->SetLinkedTreesAutoExpand(this, false);
    Navigate(path.c_str());
    m_pConfig->SetLinkedTreesAutoExpand(this, true);
}

void CZQExplorerZqtlcFileList::HandleLButtonDown(POINT client, CZQ_ZQTLCViewItem* item)
{
    CZQ_ZQTLCBaseListbox::HandleLButtonDown(client, item);
    if (!m_pConfig)
        return;
    if (m_viewMode == TreeMode) {
        if (CZQExplorerFileEntry* entry = GetItemFileEntry(item); Opens(entry) || (entry && entry->IsComputer())) {
            // A click on a node is meant to browse to it, not to open it, so ExpandPath must only
            // select while this browse runs.
            m_autoExpand = false;
            Navigate(entry->GetDisplayPath());
            m_autoExpand = true;
        }
    } else {
        // Only the flat modes remember the pressed item, and OnMouseMove starts a drag only from
        // such an item.
        m_pressedItem = item;
        CZQ_Sender sender(this);
        m_pConfig->OnListButtonDown(&sender, &client, dynamic_cast<CZQExplorerZqtlcFileEntry*>(item));
    }
    m_buttonDown = true;
    m_buttonDownPoint = client;
    // Mouse moves arrive in screen coordinates, so the point is converted for the distance test
    // there.
    if (CZQTreeListBaseV1_16* control = GetView() ? GetView()->GetControl() : nullptr)
        control->ClientToScreen(&m_buttonDownPoint);
}

void CZQExplorerZqtlcFileList::OnMouseMove(POINT* screen)
{
    CZQ_ZQTLCBaseListbox::OnMouseMove(screen);
    if (!m_pConfig || !screen)
        return;
    // A drag needs more than 5 pixels on one axis: from (100, 100), a move to (105, 105) is still
    // a click, while (106, 100) starts one.
    const bool far = std::abs(screen->x - m_buttonDownPoint.x) > 5 || std::abs(screen->y - m_buttonDownPoint.y) > 5;
    if (m_buttonDown && !m_dragging && far)
        if (auto* pressed = dynamic_cast<CZQExplorerZqtlcFileEntry*>(m_pressedItem)) {
            m_pConfig->OnListBeginDrag(pressed);
            // Set after the callback, so the drag begins once per press and the report below
            // already tells of it.
            m_dragging = true;
        }
    m_pConfig->OnListMouseMove(this, screen, m_dragging);
}

void CZQExplorerZqtlcFileList::OnItemClick(POINT client, CZQ_ZQTLCViewItem* item)
{
    CZQ_ZQTLCBaseListbox::OnItemClick(client, item);
    if (m_pConfig) {
        CZQ_Sender sender(this);
        m_pConfig->OnListButtonUp(&sender, &client, dynamic_cast<CZQExplorerZqtlcFileEntry*>(item),
                                  dynamic_cast<CZQExplorerZqtlcFileEntry*>(m_pressedItem));
    }
    // The state is cleared only after the callback, which needs to know the item the button went
    // down on.
    m_buttonDown = m_dragging = false;
    m_pressedItem = nullptr;
}

void CZQExplorerZqtlcFileList::HandleDoubleClick(CZQ_ZQTLCViewItem* item, POINT screen)
{
    CZQ_ZQTLCBaseListbox::HandleDoubleClick(item, screen);
    CZQExplorerFileEntry* entry = GetItemFileEntry(item);
    if (!m_pConfig || !entry || entry->IsComputer())
        return;
    // The entry is used again after this call, so the handler must not delete the item.
    m_pConfig->OnListItemDoubleClicked(item, item->GetText());
    if (Opens(entry) && m_viewMode != TreeMode)
        Navigate(entry->GetDisplayPath());
}

void CZQExplorerZqtlcFileList::FireKey(TLCKeyInfo* record)
{
    CZQ_ZQTLCBaseListbox::FireKey(record);
    if (!record || !(record->flags & TLKI_DOWN) || !m_pConfig)
        return;
    // The base class has handled the key by now, so this reads the selection as it stands after
    // the key.
    CZQExplorerFileEntry* entry = GetItemFileEntry(GetFirstSelectedItem());
    if (!Opens(entry))
        return;
    if (record->key == VK_RETURN && m_viewMode != TreeMode) {
        Navigate(entry->GetDisplayPath());
    } else if ((record->key == VK_UP || record->key == VK_DOWN) && m_viewMode == TreeMode) {
        // Moving through the tree with the arrows browses to each node but must not expand each
        // one it passes.
        m_autoExpand = false;
        Navigate(entry->GetFullPath());
        m_autoExpand = true;
    }
}

void CZQExplorerZqtlcFileList::HandleLabelEdited(CZQ_ZQTLCViewItem* item, const char* text)
{
    // The configuration is told before the base class deals with the new text.
    if (m_pConfig)
        m_pConfig->OnListLabelEdit(item, text);
    CZQ_ZQTLCBaseListbox::HandleLabelEdited(item, text);
}

bool CZQExplorerZqtlcFileList::FireHoverItem(CZQ_ZQTLCViewItem* item)
{
    return m_pConfig && m_pConfig->OnListItemHover(dynamic_cast<CZQExplorerZqtlcFileEntry*>(item)) != 0;
}

bool CZQExplorerZqtlcFileList::HandleRButtonUp(POINT screen)
{
    const bool handled = CZQ_ZQTLCBaseListbox::HandleRButtonUp(screen);
    if (m_pConfig)
        m_pConfig->OnListContextMenu(this, &screen);
    return handled;
}

void CZQExplorerZqtlcFileList::HandleFocusChanged(bool gotFocus)
{
    CZQ_ZQTLCBaseListbox::HandleFocusChanged(gotFocus);
    if (gotFocus && m_pConfig)
        m_pConfig->OnListActivated(this);
}

void CZQExplorerZqtlcFileList::BeforeSort()
{
    CZQ_ZQTLCBaseListbox::BeforeSort();
    m_sorting = true;
    // A new number makes the cached texts and keys of the items stale at once, without visiting
    // them.
    ++m_sortRun;
    // Zero means no sort, so the counter skips it when it wraps round from its highest value to 0
    // and goes on with 1.
    if (m_sortRun == 0)
        ++m_sortRun;
}

int CZQExplorerZqtlcFileList::AfterSort()
{
    m_sorting = false;
    return CZQ_ZQTLCBaseListbox::AfterSort();
}

UINT CZQExplorerZqtlcFileList::GetDropCursor(CZQ_ZQTLCDropContainer* dragged)
{
    UINT cursor = 0;
    if (m_pConfig)
        m_pConfig->StartOleDrag(dragged, &cursor);
    return cursor;
}

void CZQExplorerZqtlcFileList::HandleDropOutside(CZQ_ZQTLCDropContainer* dropped)
{
    if (m_pConfig)
        m_pConfig->OnListItemOpen(dropped);
}

void CZQExplorerZqtlcFileList::OnHistoryPositionChanged(CZQ_Sender* sender, int position)
{
    // Only the list's own history counts; moves in another history are ignored.
    if (!sender || sender->m_pSender != m_history.get())
        return;
    // Fill is called and not Navigate, which would add the path to the history again while it is
    // being walked. A position without an entry leaves the list as it is.
    if (CZQExplorerFileEntry* entry = m_history->GetEntryAt(position))
        Fill(entry->GetFullPath(), nullptr);
}

// The path has already been browsed, so it is only listed; Navigate would send it round once more
// and record it again.
void CZQExplorerZqtlcFileList::OnExplorerPathChanged(CZQ_Sender*, std::string path) { Fill(path.c_str(), nullptr); }
