/*
 * Fills a tree list from the channel store's current device and turns clicks, keys and menu
 * choices on its lines back into store and device calls. ChannelListRows flattens the device's
 * entries into rows, RebuildTree makes a line of each, and the layout callbacks create and release
 * the tree around that. A selection change runs through OnSelectionChanged to ActivateSelection,
 * which tunes unless m_noActivation or m_navigating holds it back. Lines keep raw pointers to
 * entries that belong to the store, so a line must go before its entry does. The window deletes
 * itself once destroyed, unless its destructor is already running.
 */
#include "tvrecorder/VCRChannelList.h"

#include "audio/ShellServices.h"
#include "core/Logger.h"
#include "core/ResourceString.h"
#include "core/ServiceCall.h"
#include "gui/composite/TreeListBase.h"
#include "gui/composite/TreeListEvents.h"
#include "gui/composite/TreeListView.h"
#include "gui/core/ControlTemplate.h"
#include "gui/core/SkinIni.h"
#include "pictures/DIB.h"
#include "import/ImportInterfaces.h"
#include "listeners/TvRecorderServices.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Menu.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/CaptureControllerInterface.h"
#include "tvcapture/DirectShowController.h"
#include "tvrecorder/EPGDlg.h"

#include <cstring>
#include <strings.h>

namespace {

// The layout callbacks compare control names with this one and ignore others, so it has to match
// the name used in the layout file.
constexpr const char* kTreeName = "IDC_VCR_CHANNELLIST_ZQTLC";
constexpr const char* kLayoutFile = "vcr/CVCRChannelList.ini";
constexpr DWORD kHelpContext = 0x20000 + IDD_VCR_CHANNEL_LIST;
// Where the channel page goes when the layout has no placeholder for it.
constexpr RECT kDefaultPageRect{260, 30, 550, 620};
// Selection changes of this cause come from the list itself and are always taken.
constexpr int kSelectionCauseInternal = 4;
constexpr const char* kSkinSection = "initialization";
// Where a line's notes stand: "Favorito" this far below its top, "EPG" above it when both show.
constexpr int kNoteTop = 30, kNoteRise = 20, kNoteRightInset = 10;
constexpr UINT kFavouriteText = 5394, kGuideText = 6075;

// A null entry counts as not pinned, which lets the line for an empty list be compared like an
// ordinary one.
bool IsPinned(const CHANNEL_LIST_ENTRY* entry)
{
    return entry && ((entry->flags & CHANNEL_FLAG_INPUT) || entry->type == CHANNEL_ENTRY_FAVOURITES);
}

// Appends the chain in preorder: a child's row directly after its parent's, before the next
// sibling. A parent therefore has a lower index than its children, which RebuildTree relies on
// when it looks the parent line up by index.
void AddSubtree(std::vector<ChannelListRow>& rows, CHANNEL_LIST_ENTRY* first, int parentRow, int depth)
{
    // A damaged chain may loop: no entry is listed deeper than the tree can be.
    if (depth > 8)
        return;
    for (CHANNEL_LIST_ENTRY* child = first; child; child = child->next) {
        rows.push_back({child, parentRow});
        // The child was just pushed, so size() - 1 is its own row and becomes the parent index of
        // everything below it.
        AddSubtree(rows, child->firstChild, int(rows.size()) - 1, depth + 1);
        // The depth limit does not stop a loop among siblings; this row limit does. It is tested
        // after each child, so every level of the recursion returns once the limit is passed.
        if (rows.size() > 100000)
            return;
    }
}

} // namespace

// Example in sibling order: a device has channel "Uno", input "AV" and a favourites bouquet
// holding one copy. The pinned pass gives row 0 AV, row 1 the bouquet and row 2 the copy with
// parentRow 1; the second pass adds row 3 Uno. Top-level rows carry parentRow -1.
std::vector<ChannelListRow> ChannelListRows(const CChannelListStore& store)
{
    std::vector<ChannelListRow> rows;
    CHANNEL_LIST_ENTRY* device = store.GetCurrentDevice();
    if (!device)
        return rows;
    // The row without an entry is what RebuildTree turns into the text line for an empty list.
    // Code that reads a line's entry must therefore expect null.
    if (!device->firstChild) {
        rows.push_back({nullptr, -1});
        return rows;
    }
    if (!(device->flags & CHANNEL_FLAG_ALPHABETICAL)) {
        // Inputs and the favourites bouquet head the list; the rest keeps its order.
        for (const bool pinned : {true, false}) {
            int listed = 0;
            // The counter also counts skipped children, so a sibling chain that loops ends the
            // walk even when none of its entries is listed in this pass.
            for (CHANNEL_LIST_ENTRY* child = device->firstChild; child && listed++ < 100000; child = child->next) {
                if (IsPinned(child) != pinned)
                    continue;
                rows.push_back({child, -1});
                AddSubtree(rows, child->firstChild, int(rows.size()) - 1, 1);
            }
        }
        return rows;
    }
    // This mode walks the store's flat entry list instead of the child chains, so channels nested
    // under a bouquet are found too and every row is top level. Inputs get no special place here.
    for (int i = 0; i < store.EntryCount(); ++i) {
        CHANNEL_LIST_ENTRY* entry = store.EntryAt(i);
        if (entry->type != CHANNEL_ENTRY_CHANNEL || (entry->flags & CHANNEL_FLAG_FAVOURITE) ||
            store.GetDeviceOf(entry) != device)
            continue;
        auto before = rows.begin();
        // Passing over equal names keeps the insertion stable. With "alpha", "Beta", "ALPHA" in
        // the store, the third stops before "Beta" and the result is alpha, ALPHA, Beta.
        while (before != rows.end() && strcasecmp(before->entry->name, entry->name) <= 0)
            ++before;
        rows.insert(before, {entry, -1});
    }
    return rows;
}

// Returns a negative value when a goes first. The text order decides only between two pinned or
// two unpinned entries, so a pinned entry stays ahead whichever direction the text order was
// computed for.
int CompareChannelListEntries(const CHANNEL_LIST_ENTRY* a, const CHANNEL_LIST_ENTRY* b, int textOrder)
{
    const bool pinnedA = IsPinned(a), pinnedB = IsPinned(b);
    if (pinnedA != pinnedB)
        return pinnedA ? -1 : 1;
    return textOrder;
}

// The flags of the device decide what is offered, the flags of the entry and its copies decide
// what is checked. A choice left at its defaults has shown false, and BuildContextMenu then opens
// no menu.
ChannelMenuChoice ChannelMenuFor(const CChannelListStore& store, const CHANNEL_LIST_ENTRY* entry)
{
    ChannelMenuChoice choice;
    CHANNEL_LIST_ENTRY* device = store.GetCurrentDevice();
    if (!entry || !device || entry->type != CHANNEL_ENTRY_CHANNEL ||
        store.GetDeviceOf(const_cast<CHANNEL_LIST_ENTRY*>(entry)) != device)
        return choice;
    choice.favourite = (device->flags & CHANNEL_FLAG_OFFERS_FAVOURITES) != 0;
    if (choice.favourite) {
        choice.favouriteChecked = (entry->flags & CHANNEL_FLAG_FAVOURITE) != 0;
        // An entry without the favourite flag can still be a favourite through a copy. The loop
        // takes the first favourite child of the device and compares numbers: entry number 12 is
        // checked if that child holds a copy numbered 12. The break ends the search there, even
        // when no copy matched.
        for (const CHANNEL_LIST_ENTRY* child = device->firstChild; child && !choice.favouriteChecked;
             child = child->next) {
            if (!(child->flags & CHANNEL_FLAG_FAVOURITE) ||
                (child->type != CHANNEL_ENTRY_CHANNEL && child->type != CHANNEL_ENTRY_FAVOURITES))
                continue;
            for (const CHANNEL_LIST_ENTRY* copy = child->firstChild; copy; copy = copy->next)
                if (copy->number == entry->number)
                    choice.favouriteChecked = true;
            break;
        }
    }
    choice.guide = (device->flags & CHANNEL_FLAG_OFFERS_GUIDE) != 0;
    choice.guideChecked = choice.guide && (entry->flags & CHANNEL_FLAG_MARKED);
    choice.shown = choice.favourite || choice.guide;
    return choice;
}

// Copies of a channel are matched by number, so the original and its favourite copy show the same
// notes even when only one of them carries the flag. It scans the whole store, and OnDrawItem
// calls it for each channel line it paints.
ChannelNotes ChannelNotesFor(const CChannelListStore& store, const CHANNEL_LIST_ENTRY* entry)
{
    ChannelNotes notes;
    CHANNEL_LIST_ENTRY* device = store.GetCurrentDevice();
    if (!entry || !device || entry->type != CHANNEL_ENTRY_CHANNEL)
        return notes;
    for (int i = 0; i < store.EntryCount(); ++i) {
        CHANNEL_LIST_ENTRY* channel = store.EntryAt(i);
        if (channel->type != CHANNEL_ENTRY_CHANNEL || channel->number != entry->number ||
            store.GetDeviceOf(channel) != device)
            continue;
        notes.favourite = notes.favourite || (channel->flags & CHANNEL_FLAG_FAVOURITE);
        notes.guide = notes.guide || (channel->flags & CHANNEL_FLAG_MARKED);
    }
    return notes;
}

// A missing device and a failed query both count as not scanning, so neither keeps the window from
// closing.
bool IsDeviceScanning(IZQTuner* device)
{
    if (!device)
        return false;
    // The state asked in mode 2: a scan that runs answers a state other than 0.
    CDirectShowController::TuningState record{sizeof(CDirectShowController::TuningState), 0, 0, {2, 0}};
    return SUCCEEDED(device->GetTuningState(&record, 0)) && record.state != 0;
}

// ---- the tree list ------------------------------------------------------------------------------

int CChannelListZQTLC::CompareItems(CZQ_ZQTLCViewItem* a, CZQ_ZQTLCViewItem* b, int key, bool descending)
{
    const int textOrder = CZQ_ZQTLCBaseListbox::CompareItems(a, b, key, descending);
    auto* lineA = dynamic_cast<CChannelListItem*>(a);
    auto* lineB = dynamic_cast<CChannelListItem*>(b);
    TracePrintf("src = %s dest = %s (%d)\n", a ? a->GetText().GetString() : "", b ? b->GetText().GetString() : "",
                textOrder);
    return CompareChannelListEntries(lineA ? lineA->Entry() : nullptr, lineB ? lineB->Entry() : nullptr, textOrder);
}

// The base handling is passed on as a callable so that the owner can set its navigating mark
// before the selection moves and restore it afterwards. The lambda refers to this call's
// parameters, so it must not be kept beyond the call.
bool CChannelListZQTLC::HandleKey(UINT key, int repeat, int flags, bool selectableOnly)
{
    return m_owner->OnTreeKey(key, [&] { return CZQ_ZQTLCBaseListbox::HandleKey(key, repeat, flags, selectableOnly); });
}

// ---- the window ---------------------------------------------------------------------------------

CVCRChannelList::CVCRChannelList(CWnd* parent)
    : CRemoteControlDialog<CZQPako_BeautyDialog>(IDD_VCR_CHANNEL_LIST, parent)
{
}

CVCRChannelList::~CVCRChannelList()
{
    // Must be set before DestroyWindow: that call leads to PostNcDestroy, which would otherwise
    // delete the object a second time.
    m_deleting = true;
    if (m_hWnd)
        DestroyWindow();
    CZQ_Sender none;
    // Drops the tree while the other members still exist. If the layout has released it already,
    // m_tree is null and the call does nothing.
    OnReleaseUnknownControl(&none, kTreeName, RECT{}, false);
}

// The window does not own the store. A null store is taken over as well and only reported through
// the result; the other methods test m_store before they use it.
HRESULT CVCRChannelList::SetStore(CChannelListStore* store)
{
    m_store = store;
    return store ? S_OK : E_FAIL;
}

// Returns null if the window can't be created. On success the caller gets a pointer it does not
// own: the window deletes itself in PostNcDestroy when it is closed.
CVCRChannelList* CVCRChannelList::Open(CChannelListStore* store, HWND parent)
{
    auto window = std::make_unique<CVCRChannelList>(CWnd::FromHandle(parent));
    window->SetStore(store);
    if (!window->Create(IDD_VCR_CHANNEL_LIST, CWnd::FromHandle(parent)))
        return nullptr;
    RECT rect{};
    window->GetWindowRect(&rect);
    // The vertical place comes from the window's height. With YPos 100, Height 900 and a window
    // 600 high, y is 100 + (900 - 100 - 600) * 0.5 = 200; a window 1000 high gives 100 - 100 = 0.
    const int height = rect.bottom - rect.top;
    const int x = SaveSampleBase.VidRecVideoMonitorXPos;
    const int y = SaveSampleBase.VidRecVideoMonitorYPos +
                  int((SaveSampleBase.VidRecVideoMonitorHeight - SaveSampleBase.VidRecVideoMonitorYPos - height) * 0.5);
    window->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE);
    window->ShowWindow(SW_SHOW);
    return window.release();
}

BOOL CVCRChannelList::OnInitDialog()
{
    CRemoteControlDialog<CZQPako_BeautyDialog>::OnInitDialog();
    // The name and the listener are registered before the layout is loaded, because m_tree is made
    // only in OnCreateUnknownControl. Registered later, the load would find nobody to create the
    // list.
    RegisterControlName(kTreeName, IDC_CHANNEL_LIST_TREE, nullptr, nullptr);
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    // Without a layout the dialog still opens, but m_tree may be null; this is why the methods
    // below test it.
    if (!LoadDialogLayout(kLayoutFile, false))
        return TRUE;
    RebuildTree();
    // Runs after RebuildTree since it needs a line to select. Without a current channel
    // SelectChannel falls back to the device, which has no line of its own, so nothing is
    // selected.
    SelectChannel(m_store ? m_store->GetCurrentChannel() : nullptr, false);
    return TRUE;
}

// Creates the list object only; its window follows in OnSetupUnknownControl. m_tree keeps
// ownership of what is handed out through object, and a further call while the list exists is
// ignored.
void CVCRChannelList::OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object)
{
    if (!object || name != kTreeName || m_tree)
        return;
    m_tree = std::make_unique<CChannelListZQTLC>(this);
    m_tree->CZQ_ZQTLCBaseListboxListenerAccu::AddListener(static_cast<CZQ_ZQTLCBaseListboxListener*>(this), 0);
    *object = m_tree.get();
}

void CVCRChannelList::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                            const RECT& rect, bool, HWND* window, int* id,
                                            CZQControlTemplateCacheEntry* templateFile)
{
    if (name != kTreeName || !m_tree || !window || !id)
        return;
    // The list takes the place of its placeholder in the dialog template.
    RECT place = rect;
    if (HWND placeholder = ::GetDlgItem(m_hWnd, IDC_CHANNEL_LIST_TREE)) {
        ::GetWindowRect(placeholder, &place);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    }
    // Create answers 0 on success. After a failure window and id stay untouched, and the list is
    // not entered in m_RemoteTreeLists.
    if (m_tree->Create(this, IDC_CHANNEL_LIST_TREE, place) != 0)
        return;
    m_tree->SetNotifyWindow(this);
    tagsZQTLCViewTemplate settings;
    // The owner flags added here are what make the list ask OnMeasureItem and OnDrawItem. They are
    // applied together with the template's settings, so not when the template can't be loaded.
    if (templateFile && LoadTreeListViewTemplate(templateFile, templateName.c_str(), &settings)) {
        // The window draws its lines, cut to what the list shows, and gives each the height of its picture.
        settings.treeFlagsToAdd |= TLS_OWNER_ITEMS | TLS_OWNER_MEASURE;
        settings.extendedFlagsToAdd |= TLXS_CLIP_OWNER_DRAW;
        m_tree->ApplyViewSettings(&settings);
    }
    LoadItemSkin(templateFile);
    if (CZQ_ZQTLCView* view = m_tree->GetView())
        view->SetViewMode(1);
    // A raw pointer is stored here; OnReleaseUnknownControl takes it out again before the list is
    // deleted.
    m_RemoteTreeLists.push_back(m_tree.get());
    *id = IDC_CHANNEL_LIST_TREE;
    *window = m_tree->GetSafeHwnd();
}

// Also called by the destructor. The order matters: first the pointer leaves m_RemoteTreeLists,
// then the lines and the window go, and the object last, so nothing keeps a pointer to a deleted
// list.
void CVCRChannelList::OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool)
{
    if (name != kTreeName || !m_tree)
        return;
    std::erase(m_RemoteTreeLists, static_cast<CWnd*>(m_tree.get()));
    m_tree->DeleteAllItems();
    if (m_tree->GetSafeHwnd())
        m_tree->DestroyWindow();
    m_tree.reset();
}

// ---- drawing the lines ----

void CVCRChannelList::LoadItemSkin(CZQControlTemplateCacheEntry* templateFile)
{
    CZQIniFileReader* reader = templateFile ? templateFile->GetIniReader() : nullptr;
    if (!reader)
        return;
    // Each key is paired with the first index of its two pictures in m_itemImages. The standard
    // picture goes to that index and the pressed one, used for selected lines, to the next:
    // collapsed and selected is 2 + 1 = 3.
    const std::pair<const char*, int> placements[] = {{"placementVCRChannelListItem.expanded", kExpanded},
                                                      {"placementVCRChannelListItem.collapsed", kCollapsed},
                                                      {"placementVCRChannelListItem", kLeaf}};
    for (const auto& [key, first] : placements) {
        RECT part{};
        // A missing key leaves both pictures empty. Such lines are then drawn without a
        // background, and OnMeasureItem gives no size for them.
        if (!ReadIniRect(reader, kSkinSection, key, &part, nullptr))
            continue;
        for (const int state : {0, 1})
            if (CZQ_DIB* source = templateFile->GetStateDib(state == 0 ? ZQ_STATE_STANDARD : ZQ_STATE_PRESSED))
                m_itemImages[first + state].CopyFrom(*source, &part);
    }
    ReadIniRect(reader, kSkinSection, "bordersVCRChannelListItem", &m_itemBorders, nullptr);
    ReadIniRect(reader, kSkinSection, "bordersVCRChannelListLogo", &m_logoBorders, nullptr);
    ReadTextFormat(&m_groupFormat, reader, kSkinSection, "textformatVCRChannelList");
    ReadTextFormat(&m_channelFormat, reader, kSkinSection, "textformatVCRChannelListChannel");
    ReadTextFormat(&m_noteFormat, reader, kSkinSection, "textformatVCRChannelListAdditionalInfo");
}

// A leaf never asks the view. An expandable line counts as collapsed when there is no view to ask.
// The reference is to a member and may name an empty picture, which callers test with IsEmpty.
const CZQ_DIB& CVCRChannelList::ItemBackground(CChannelListItem* item, bool selected) const
{
    int first = kLeaf;
    if (item->CanExpand())
        first = m_tree && m_tree->GetView() && m_tree->GetView()->IsExpanded(item) ? kExpanded : kCollapsed;
    return m_itemImages[first + (selected ? 1 : 0)];
}

bool CVCRChannelList::OnMeasureItem(const CZQ_Sender&, TLCMeasureInfo* info)
{
    CZQ_ZQTLCView* view = m_tree ? m_tree->GetView() : nullptr;
    auto* item = info && view ? dynamic_cast<CChannelListItem*>(view->ItemOf(info->item)) : nullptr;
    if (!item)
        return false;
    // Measured with the unselected picture, so a line keeps its height when the selection reaches
    // or leaves it.
    const CZQ_DIB& picture = ItemBackground(item, false);
    if (picture.IsEmpty())
        return false;
    info->width = picture.GetWidth();
    info->height = picture.GetHeight();
    return true;
}

// Returns true when the line has been dealt with, which includes a line wholly outside the client
// area; false means nothing was drawn because the device context, the item or the view is missing.
bool CVCRChannelList::OnDrawItem(const CZQ_Sender&, CDC* dc, const RECT& rect, DWORD state, CZQ_ZQTLCViewItem* drawn)
{
    auto* item = dynamic_cast<CChannelListItem*>(drawn);
    if (!dc || !item || !m_tree || !m_tree->GetView() || !m_tree->GetView()->GetControl())
        return false;
    // Only what the list shows of the line.
    RECT r = rect, client{};
    ::GetClientRect(m_tree->GetView()->GetControl()->GetSafeHwnd(), &client);
    // r holds only the visible part and serves for clipping. Everything below is placed by the
    // full rect, so a line cut off at the edge keeps its picture and text where they belong.
    if (!IntersectRect(&r, &r, &client))
        return true;
    // Undone by RestoreDC at the end. A return added in between would leave the clip region set
    // for the lines drawn next.
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&r);
    const HDC hdc = dc->GetSafeHdc();

    const CZQ_DIB& background = ItemBackground(item, (state & TLDI_SELECTED) != 0);
    if (!background.IsEmpty()) {
        const RECT source{0, 0, background.GetWidth(), background.GetHeight()};
        background.DrawBordered(hdc, &rect, &source, &m_itemBorders, 1, nullptr, nullptr, 0xFFFFFFFF);
    }
    CHANNEL_LIST_ENTRY* entry = item->Entry();
    // The conditions before the question mark form one test, so the store is asked only for an
    // entry that has a logo. The picture is borrowed from the store and not freed here.
    if (const CDIB* logo = entry && m_store && entry->logoId != CHANNEL_LOGO_NONE ? m_store->GetChannelLogo(entry)
                                                                                  : nullptr) {
        const int x = rect.left + m_logoBorders.left, y = rect.top + m_logoBorders.top;
        logo->Draw(hdc, x, y, logo->GetWidth(), logo->GetHeight(), 0, 0, TRUE);
    }
    // The line of a device without channels has neither logo nor notes: its text takes the group's place.
    RECT text = rect;
    (item->CanExpand() || !entry ? m_groupFormat : m_channelFormat).Draw(dc, item->GetText(), &text);

    if (entry && m_store && entry->type == CHANNEL_ENTRY_CHANNEL) {
        const ChannelNotes notes = ChannelNotesFor(*m_store, entry);
        // For a line with top 100, a single note stands at 130. With both, "Favorito" stays at 130
        // and "EPG" moves up to 110. The favourite note is drawn through a copy of the rectangle,
        // so place is still intact for the second one.
        RECT place{rect.left, rect.top + kNoteTop, rect.right - kNoteRightInset, rect.bottom};
        if (notes.favourite) {
            RECT favourite = place;
            m_noteFormat.Draw(dc, LoadStringChecked(kFavouriteText).c_str(), &favourite);
            place.top -= kNoteRise;
        }
        if (notes.guide)
            m_noteFormat.Draw(dc, LoadStringChecked(kGuideText).c_str(), &place);
    }
    dc->RestoreDC(saved);
    return true;
}

// ---- the lines ----

void CVCRChannelList::RebuildTree()
{
    if (!m_hWnd || !m_store || !m_tree)
        return;
    m_tree->DeleteAllItems();
    const std::vector<ChannelListRow> rows = ChannelListRows(*m_store);
    // Runs parallel to rows: items[n] is the line of rows[n], which turns parentRow into a parent
    // line.
    std::vector<CChannelListItem*> items;
    items.reserve(rows.size());
    for (const ChannelListRow& row : rows) {
        const std::string text = row.entry ? row.entry->name : LoadStringChecked(6777);
        auto item = std::make_unique<CChannelListItem>(text.c_str(), row.entry);
        item->SetExpandable(row.entry && row.entry->firstChild);
        CChannelListItem* parent = row.parentRow >= 0 ? items[size_t(row.parentRow)] : nullptr;
        if (!m_tree->InsertItem(item.get(), parent, nullptr)) {
            // The empty place keeps the indexes in step. Without it, every later parentRow would
            // point at the wrong line. The item itself is freed by its unique_ptr.
            items.push_back(nullptr);
            continue;
        }
        items.push_back(item.release()); // the list owns its lines
    }
}

// Compares pointers, so a favourite copy and its original are different lines. For null it finds
// the line of the empty list, if that is shown.
CChannelListItem* CVCRChannelList::ItemOf(const CHANNEL_LIST_ENTRY* entry)
{
    if (!m_tree)
        return nullptr;
    for (CZQ_ZQTLCViewItem* i = m_tree->GetItemAt(0); i; i = m_tree->GetNextItem(i))
        if (auto* line = dynamic_cast<CChannelListItem*>(i); line && line->Entry() == entry)
            return line;
    return nullptr;
}

CChannelListItem* CVCRChannelList::SelectedItem() const
{
    return m_tree ? dynamic_cast<CChannelListItem*>(m_tree->GetFirstSelectedItem()) : nullptr;
}

CHANNEL_LIST_ENTRY* CVCRChannelList::SelectedEntry() const
{
    CChannelListItem* item = SelectedItem();
    return item ? item->Entry() : nullptr;
}

std::vector<CHANNEL_LIST_ENTRY*> CVCRChannelList::DisplayedEntries() const
{
    std::vector<CHANNEL_LIST_ENTRY*> entries;
    if (!m_tree)
        return entries;
    // The static_cast relies on the tree holding nothing but CChannelListItem lines, as
    // RebuildTree inserts them. The line for an empty list has no entry and is left out.
    for (CZQ_ZQTLCViewItem* item = m_tree->GetItemAt(0); item; item = m_tree->GetNextItem(item))
        if (CHANNEL_LIST_ENTRY* entry = static_cast<CChannelListItem*>(item)->Entry())
            entries.push_back(entry);
    return entries;
}

// The pointer may be null if only the answer is wanted; otherwise it is written in either case,
// with null when no entry is selected.
bool CVCRChannelList::GetSelectedEntry(CHANNEL_LIST_ENTRY** entry)
{
    CHANNEL_LIST_ENTRY* selected = SelectedEntry();
    if (entry)
        *entry = selected;
    return selected != nullptr;
}

void CVCRChannelList::SelectItem(CChannelListItem* item, bool noActivation)
{
    if (!item || !m_tree)
        return;
    // The earlier value is restored instead of false because calls can nest: OnSelectionChanged
    // itself calls SelectItem. The mark covers only notifications that arrive during
    // SelectItemNotify.
    const bool kept = m_noActivation;
    m_noActivation = noActivation;
    m_tree->SelectItemNotify(item, true, false);
    m_noActivation = kept;
    if (CZQ_ZQTLCView* view = m_tree->GetView())
        view->EnsureItemVisible(item);
}

// S_OK means that a line for the entry was found, not that the channel was tuned; tuning is up to
// OnSelectionChanged.
HRESULT CVCRChannelList::SelectChannel(CHANNEL_LIST_ENTRY* entry, bool noActivation)
{
    if (!m_store || !m_tree)
        return E_FAIL;
    if (!entry)
        entry = m_store->GetCurrentDevice();
    CHANNEL_LIST_ENTRY* device = m_store->GetCurrentDevice();
    if (entry && device && (device->flags & CHANNEL_FLAG_ALPHABETICAL) && entry->type == CHANNEL_ENTRY_CHANNEL &&
        (entry->flags & CHANNEL_FLAG_FAVOURITE)) {
        // Favourite copies are not listed in alphabetical order: the last line of the same channel stands for it.
        CChannelListItem* last = nullptr;
        for (CZQ_ZQTLCViewItem* i = m_tree->GetItemAt(0); i; i = m_tree->GetNextItem(i))
            if (auto* line = dynamic_cast<CChannelListItem*>(i);
                line && line->Entry() && line->Entry()->number == entry->number)
                last = line;
        SelectItem(last, false);
        return last ? S_OK : E_FAIL;
    }
    CChannelListItem* item = ItemOf(entry);
    SelectItem(item, noActivation);
    return item ? S_OK : E_FAIL;
}

// Removes only the line and leaves the store's entry alone. ItemOf returns null without a tree, so
// m_tree needs no test of its own.
void CVCRChannelList::TakeOutEntry(CHANNEL_LIST_ENTRY* entry)
{
    if (CChannelListItem* item = ItemOf(entry))
        m_tree->DeleteItem(item);
}

void CVCRChannelList::RemoveSelectedItem()
{
    if (CChannelListItem* item = SelectedItem())
        m_tree->DeleteItem(item);
}

// Brings logo and text up to date before the redraw, then selects in the store directly. That
// skips the checks of ActivateSelection, so it also happens while m_navigating is set.
void CVCRChannelList::RefreshSelectedItem()
{
    CChannelListItem* item = SelectedItem();
    if (!item || !item->Entry() || !m_store)
        return;
    m_store->AssignChannelLogo(item->Entry());
    item->SetText(item->Entry()->name);
    m_tree->RedrawItem(item);
    m_store->SelectChannel(item->Entry(), false);
}

HRESULT CVCRChannelList::MoveSelected(bool up)
{
    // The entry is the handle that survives: RebuildTree deletes its line, and ItemOf finds the
    // new one. If the swap fails, the tree is left as it was.
    CHANNEL_LIST_ENTRY* entry = SelectedEntry();
    if (!m_store || !entry || FAILED(m_store->SwapWithSibling(entry, up)))
        return E_FAIL;
    RebuildTree();
    SelectItem(ItemOf(entry), false);
    return S_OK;
}

// ---- selection and tuning ----

bool CVCRChannelList::IsGuideUpdating() const
{
    // Only an update that runs holds the channel: an open guide alone does not.
    const CEPGDlg* guide = GetProgrammeGuideDialog();
    return GetTvRecorderServices().IsEpgDialogWindowOpen() && guide && guide->IsUpdating();
}

// While the guide updates, a new selection is not tuned; the line of the store's current channel
// is selected again instead. The mark set around this makes the resulting notification end at the
// first test, unless its cause is the internal one.
bool CVCRChannelList::OnSelectionChanged(const CZQ_Sender&, int cause)
{
    if (cause != kSelectionCauseInternal && m_noActivation)
        return true;
    if (IsGuideUpdating() && m_store) {
        const bool kept = m_noActivation;
        m_noActivation = true;
        SelectItem(ItemOf(m_store->CurrentChannel()), true);
        m_noActivation = kept;
        return true;
    }
    ActivateSelection();
    return true;
}

// Tunes the selected line only if it is a channel of the current device. Lines of other types and
// the line of an empty list do nothing. During arrow-key moves m_navigating ends it at once.
void CVCRChannelList::ActivateSelection()
{
    CHANNEL_LIST_ENTRY* entry = SelectedEntry();
    if (m_navigating || !m_store || !entry || entry->type != CHANNEL_ENTRY_CHANNEL ||
        m_store->GetDeviceOf(entry) != m_store->GetCurrentDevice())
        return;
    m_store->SelectChannel(entry, false);
}

// The mark is set only while move runs, so the selection changes it causes reach ActivateSelection
// and stop there. Enter clears the mark for its own call, since it has to tune, and is not passed
// on to the list. Other keys leave the mark as it is.
bool CVCRChannelList::OnTreeKey(UINT key, const std::function<bool()>& move)
{
    switch (key) {
    case VK_RETURN: {
        const bool kept = m_navigating;
        m_navigating = false;
        ActivateSelection();
        m_navigating = kept;
        return true;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_END: {
        const bool kept = m_navigating;
        m_navigating = true;
        const bool taken = move();
        m_navigating = kept;
        return taken;
    }
    default: return move();
    }
}

// ---- the context menu ----

HMENU CVCRChannelList::BuildContextMenu(CHANNEL_LIST_ENTRY* entry)
{
    if (!m_store)
        return nullptr;
    const ChannelMenuChoice choice = ChannelMenuFor(*m_store, entry);
    if (!choice.shown)
        return nullptr;
    HMENU menu = ::LoadFirstPopup(MAKEINTRESOURCE(IDM_CHANNEL_LIST_CONTEXT));
    if (!menu)
        return nullptr;
    // The resource holds more commands than a channel line offers; these go in any case, and the
    // two that remain depend on the choice below.
    for (UINT id :
         {ID_CHANNEL_REMOVE, ID_CHANNEL_ADD, ID_CHANNEL_UPDATE_SOURCE, ID_CHANNEL_UPDATE_TARGET,
          ID_CHANNEL_UPDATE_CREATE, ID_CHANNEL_UPDATE_CLOSE, ID_CHANNEL_ACTIVATE_DEVICE, ID_CHANNEL_DEVICE_SETTINGS})
        ::DeleteMenu(menu, id, MF_BYCOMMAND);
    if (!choice.favourite)
        ::DeleteMenu(menu, ID_CHANNEL_FAVOURITE, MF_BYCOMMAND);
    else if (choice.favouriteChecked)
        ::CheckMenuItem(menu, ID_CHANNEL_FAVOURITE, MF_BYCOMMAND | MF_CHECKED);
    if (!choice.guide)
        ::DeleteMenu(menu, ID_CHANNEL_GUIDE_REQUEST, MF_BYCOMMAND);
    else if (choice.guideChecked)
        ::CheckMenuItem(menu, ID_CHANNEL_GUIDE_REQUEST, MF_BYCOMMAND | MF_CHECKED);
    return menu;
}

bool CVCRChannelList::OnRButtonDown(const CZQ_Sender&, POINT point, CZQ_ZQTLCViewItem* item)
{
    auto* line = dynamic_cast<CChannelListItem*>(item);
    HMENU menu = line ? BuildContextMenu(line->Entry()) : nullptr;
    if (!menu)
        return true;
    if (::GetMenuItemCount(menu) > 0) {
        // Kept in a member because the choice is not returned by TrackPopupMenu: it arrives later
        // as WM_COMMAND, when this method may already have returned. OnMenuCommand picks it up
        // there.
        m_menuEntry = line->Entry();
        if (m_tree)
            m_tree->ClientToScreen(&point);
        ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, point.x + 5, point.y, 0, m_hWnd, nullptr);
    }
    ::DestroyMenu(menu);
    return true;
}

// The pointer is borrowed: callers must not release it and must not keep it beyond the device
// entry. Null stands for no current device, no device object or a refused query.
IZQCaptureController* CVCRChannelList::ControllerOfCurrentDevice() const
{
    CHANNEL_LIST_ENTRY* device = m_store ? m_store->GetCurrentDevice() : nullptr;
    if (!device || !device->device)
        return nullptr;
    void* object = nullptr;
    if (FAILED(device->device->QueryInterface(IID_IZQStatus, &object)) || !object)
        return nullptr;
    // The void pointer is an IZQStatus and has to be cast to that first; only then can the second
    // cast adjust it to the controller. This requires that the object behind the status interface
    // is a capture controller.
    auto* controller = static_cast<IZQCaptureController*>(static_cast<IZQStatus*>(object));
    controller->Release(); // the device entry keeps it
    return controller;
}

void CVCRChannelList::OnMenuCommand(UINT command)
{
    CHANNEL_LIST_ENTRY* entry = m_menuEntry;
    // Cleared before anything else, so one opening of the menu serves one command, and a command
    // that comes without a menu does nothing.
    m_menuEntry = nullptr;
    if (!entry || !m_store)
        return;
    CHANNEL_LIST_ENTRY* owner = entry->type == CHANNEL_ENTRY_DEVICE ? entry : m_store->GetDeviceOf(entry);
    if (!owner || !owner->device)
        return;
    if (command == ID_CHANNEL_ACTIVATE_DEVICE) {
        // The page belongs to the device: it goes with the old one and comes with the new one.
        const bool pageWasOpen = m_pageOpen;
        // Has to precede the switch, because CloseChannelPage asks the store's current device to
        // take its page away. It also clears m_pageOpen, so the later toggle opens the page; hence
        // the state was saved before.
        CloseChannelPage(true);
        m_store->SwitchToDevice(owner);
        if (pageWasOpen)
            ToggleChannelPage();
        return;
    }
    if (command == ID_CHANNEL_DEVICE_SETTINGS) {
        if (IsScanRunning())
            return;
        // Posted, not sent, so the parent acts on it after this handler. OnOK then destroys the
        // window and with it this object, so no member may be used after that call.
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_RECORDER_DEVICE_SETTINGS, 0, 0);
        OnOK();
        return;
    }
    IZQCaptureController* controller = ControllerOfCurrentDevice();
    if (!controller)
        return;
    CHANNEL_LIST_ENTRY* device = m_store->GetCurrentDevice();
    switch (command) {
    case ID_CHANNEL_FAVOURITE: {
        SelectChannel(m_store->CurrentChannel(), true);
        // Number and state are read before the toggle, since entry may be invalid afterwards and
        // must not be touched again in this case.
        const int32_t number = entry->number;
        const bool wasFavourite = ChannelMenuFor(*m_store, entry).favouriteChecked;
        controller->ToggleFavouriteChannel(entry);
        // The entry may be gone: a removed favourite copy is deleted by the controller.
        CHANNEL_LIST_ENTRY* first = nullptr;
        // Taking a favourite away also clears the guide mark on every entry of that number on the
        // device. The first one found becomes the new selection in place of the entry that may be
        // gone.
        if (wasFavourite)
            for (int i = 0; i < m_store->EntryCount(); ++i) {
                CHANNEL_LIST_ENTRY* channel = m_store->EntryAt(i);
                if (channel->type != CHANNEL_ENTRY_CHANNEL || channel->number != number ||
                    m_store->GetDeviceOf(channel) != device)
                    continue;
                channel->flags &= ~CHANNEL_FLAG_MARKED;
                if (!first)
                    first = channel;
            }
        // The selection follows the refresh, because a refresh that rebuilds the lines would drop
        // one made earlier.
        m_store->RefreshDialog();
        if (first)
            SelectChannel(first, true);
        break;
    }
    case ID_CHANNEL_GUIDE_REQUEST:
        SelectChannel(m_store->CurrentChannel(), true);
        controller->ToggleChannelMark(entry);
        SelectChannel(entry, true);
        break;
    default: break;
    }
}

// ---- the channel page ----

void CVCRChannelList::CloseChannelPage(bool shrink)
{
    if (!m_pageOpen)
        return;
    CHANNEL_LIST_ENTRY* device = m_store ? m_store->GetCurrentDevice() : nullptr;
    if (device && device->device) {
        // The third value tells the device what to do: 1 here takes the page away, 0 in
        // ToggleChannelPage shows it.
        ChannelPageRequest request{sizeof(ChannelPageRequest), m_hWnd, 1, RECT{}, nullptr};
        device->device->ShowChannelPage(&request);
    }
    if (shrink) {
        RECT rect{};
        GetWindowRect(&rect);
        SetWindowPos(nullptr, 0, 0, rect.right - rect.left - kChannelPageWidth, rect.bottom - rect.top,
                     SWP_NOMOVE | SWP_NOZORDER);
    }
    m_pageOpen = false;
}

// Opening needs a selected entry that belongs to the current device and a device object; otherwise
// the window stays as it is. While the guide updates, the page is neither opened nor closed.
void CVCRChannelList::ToggleChannelPage()
{
    if (IsGuideUpdating())
        return;
    if (m_pageOpen) {
        CloseChannelPage(true);
    } else {
        CHANNEL_LIST_ENTRY* device = m_store ? m_store->GetCurrentDevice() : nullptr;
        // Without a line chosen (a device without channels yet) the page is the current device's.
        CHANNEL_LIST_ENTRY* selected = SelectedEntry() ? SelectedEntry() : device;
        if (selected && device && device->device && m_store->GetDeviceOf(selected) == device) {
            RECT rect{};
            GetWindowRect(&rect);
            // The window is widened before the page is requested, so the room is there when the
            // device shows it: 560 becomes 860. rect keeps the old size for the case that the
            // device refuses.
            SetWindowPos(nullptr, 0, 0, rect.right - rect.left + kChannelPageWidth, rect.bottom - rect.top,
                         SWP_NOMOVE | SWP_NOZORDER);
            m_pageOpen = true;
            // The page's place is in client coordinates. The default is 290 wide and 590 high; a
            // placeholder's screen rectangle is converted to match.
            RECT page = kDefaultPageRect;
            if (HWND placeholder = ::GetDlgItem(m_hWnd, IDC_CHANNEL_LIST_PAGE)) {
                ::GetWindowRect(placeholder, &page);
                ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&page), 2);
            }
            ChannelPageRequest request{sizeof(ChannelPageRequest), m_hWnd, 0, page, nullptr};
            if (FAILED(device->device->ShowChannelPage(&request))) {
                // A device without a page: the window goes back to its width.
                SetWindowPos(nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
                m_pageOpen = false;
            }
        }
    }
    // The box is set from m_pageOpen and not from the click, so it ends up unchecked when the page
    // could not be opened.
    CheckDlgButton(IDC_CHANNEL_LIST_ADVANCED, m_pageOpen ? BST_CHECKED : BST_UNCHECKED);
    // The controls within reach have changed with the page, so the navigation items held so far
    // are dropped and marked as not built.
    FreeNavItems();
    m_bNavBuilt = false;
}

// ---- closing ----

bool CVCRChannelList::IsScanRunning() const
{
    CHANNEL_LIST_ENTRY* device = m_store ? m_store->GetCurrentDevice() : nullptr;
    return device && IsDeviceScanning(device->device);
}

bool CVCRChannelList::IsVisible() const { return m_hWnd && IsWindowVisible(); }

// SetWindowPos takes the null handle as HWND_TOP. Adding SWP_NOZORDER here would leave the window
// behind others.
void CVCRChannelList::BringToTop()
{
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

// The dialog is modeless, so it is closed with DestroyWindow; the base handler would call
// EndDialog, which only hides such a window. While a scan runs the request is dropped. After
// DestroyWindow the object may be deleted.
void CVCRChannelList::OnOK()
{
    if (!IsScanRunning())
        DestroyWindow();
}

void CVCRChannelList::OnCancel()
{
    if (!IsScanRunning())
        DestroyWindow();
}

// MFC calls this last for a window, after all its messages, so the object can be deleted here.
// Nothing may follow the delete.
void CVCRChannelList::PostNcDestroy()
{
    // Closed by the user the window goes; the store's CloseDialog deletes it itself.
    if (!m_deleting)
        delete this;
}

LRESULT CVCRChannelList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Goes through OnCancel, so the title bar's close button is also held back by a running scan.
    case WM_CLOSE: OnCancel(); return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CHANNEL_LIST_CLOSE: OnOK(); return 0;
        case IDC_CHANNEL_LIST_HELP: GetShellServices().ShowHelpTopic(kHelpContext); return 0;
        case IDC_CHANNEL_LIST_ADVANCED: ToggleChannelPage(); return 0;
        case ID_CHANNEL_FAVOURITE:
        case ID_CHANNEL_GUIDE_REQUEST:
        case ID_CHANNEL_ACTIVATE_DEVICE:
        case ID_CHANNEL_DEVICE_SETTINGS: OnMenuCommand(LOWORD(wParam)); return 0;
        default: break;
        }
        break;
    case WM_DESTROY:
        // The page is closed first, while the store still names the device it belongs to; only
        // then does the store learn that the window is gone. The message continues to the base
        // class for its own clean-up.
        CloseChannelPage(false);
        if (m_store)
            m_store->OnDialogDestroyed();
        break;
    default: break;
    }
    return CRemoteControlDialog<CZQPako_BeautyDialog>::WindowProc(message, wParam, lParam);
}
