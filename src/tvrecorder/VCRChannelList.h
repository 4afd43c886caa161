// The TV recorder's channel-list window: the current device's entries of
// the channel-list store in a skinned tree list, each line drawn with the
// skin's picture for its kind and state, the channel's logo and its
// favourite and guide notes. Selecting a channel tunes
// it, the arrow keys only move the selection, Enter tunes; a context menu
// marks favourites and guide requests; the entries can be reordered; the
// device's channel page opens in a widened part of the window ("Avanzate").
#pragma once

#include "ResourceIds.h"
#include "shell/RemoteControlDialog.h"
#include "gui/composite/TreeListListBox.h"
#include "gui/core/DIB.h"
#include "gui/core/ZQTextFormat.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "tvcapture/ChannelListStore.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Posted to the recorder: open its device settings.
constexpr UINT WM_RECORDER_DEVICE_SETTINGS = 2066;
// The channel page takes this much more width.
constexpr int kChannelPageWidth = 300;

// One line of the window: the entry it shows (none for the empty-list line) under its parent line.
struct ChannelListRow {
    CHANNEL_LIST_ENTRY* entry = nullptr;
    int parentRow = -1;
};

// The lines of the store's current device: "Nessun canale definito" for a
// device without children; a device in alphabetical order lists its
// channels (no favourite copies) sorted by name without regard to case,
// equal names in store order; otherwise the children in sibling order,
// each with its own children below it, the inputs and the favourites
// bouquet before the others. No current device: no lines.
std::vector<ChannelListRow> ChannelListRows(const CChannelListStore& store);

// The tree list's order of two entries, from the order of their texts:
// input entries and the favourites bouquet come first.
int CompareChannelListEntries(const CHANNEL_LIST_ENTRY* a, const CHANNEL_LIST_ENTRY* b, int textOrder);

// What the context menu on an entry offers; nothing for an entry that is no channel of the current device.
struct ChannelMenuChoice {
    bool shown = false;
    bool favourite = false, favouriteChecked = false;
    bool guide = false, guideChecked = false;
};
ChannelMenuChoice ChannelMenuFor(const CChannelListStore& store, const CHANNEL_LIST_ENTRY* entry);

// The notes a channel's line carries: one of the current device's channels
// of its number is a favourite, or is marked for the programme guide.
struct ChannelNotes {
    bool favourite = false, guide = false;
};
ChannelNotes ChannelNotesFor(const CChannelListStore& store, const CHANNEL_LIST_ENTRY* entry);

// The scan state of the device: true while its channel scan runs.
bool IsDeviceScanning(IZQTuner* device);

class CVCRChannelList;
class IZQCaptureController;

class CChannelListZQTLC : public CZQ_ZQTLCBaseListbox {
public:
    explicit CChannelListZQTLC(CVCRChannelList* owner) : m_owner(owner) {}
    int CompareItems(CZQ_ZQTLCViewItem* a, CZQ_ZQTLCViewItem* b, int key, bool descending) override;
    bool HandleKey(UINT key, int repeat, int flags, bool selectableOnly) override;

private:
    CVCRChannelList* m_owner;
};

// A line of the tree: the entry it shows.
class CChannelListItem : public CZQ_ZQTLCViewItem {
public:
    CChannelListItem(const char* text, CHANNEL_LIST_ENTRY* entry) : CZQ_ZQTLCViewItem(text), m_entry(entry) {}
    CHANNEL_LIST_ENTRY* Entry() const { return m_entry; }
    bool WantsCheckBox() override { return false; }
    bool CanExpand() override { return m_expandable; }
    void SetExpandable(bool on) { m_expandable = on; }

private:
    CHANNEL_LIST_ENTRY* m_entry;
    bool m_expandable = false;
};

class CVCRChannelList : public CRemoteControlDialog<CZQPako_BeautyDialog>,
                        public CZQ_BeautyDialogDesignerListener,
                        public CZQ_ZQTLCBaseListboxListener,
                        public IChannelListWindow {
public:
    explicit CVCRChannelList(CWnd* parent);
    ~CVCRChannelList() override;

    HRESULT SetStore(CChannelListStore* store);
    // Made modeless over the parent, placed below the recorder's monitor and shown.
    static CVCRChannelList* Open(CChannelListStore* store, HWND parent);

    void RebuildTree() override;
    HRESULT SelectChannel(CHANNEL_LIST_ENTRY* entry, bool noActivation);
    bool GetSelectedEntry(CHANNEL_LIST_ENTRY** entry);
    void RemoveSelectedItem();
    void RefreshSelectedItem() override;
    HRESULT MoveSelectedUp() override { return MoveSelected(true); }
    HRESULT MoveSelectedDown() override { return MoveSelected(false); }
    bool IsScanRunning() const;
    void CloseChannelPage(bool shrink);
    bool IsChannelPageOpen() const { return m_pageOpen; }
    CChannelListZQTLC* Tree() const { return m_tree.get(); }

    // The store's view of the window.
    bool IsVisible() const override;
    void BringToTop() override;
    void MarkEntry(CHANNEL_LIST_ENTRY* entry) override { SelectChannel(entry, true); }
    CHANNEL_LIST_ENTRY* SelectedEntry() const override;
    void TakeOutEntry(CHANNEL_LIST_ENTRY* entry) override;
    HWND__* WindowHandle() const override { return m_hWnd; }
    std::vector<CHANNEL_LIST_ENTRY*> DisplayedEntries() const override;

    // The tree list's keys: moves set the navigating mark, Enter tunes.
    bool OnTreeKey(UINT key, const std::function<bool()>& move);
    // The context menu's choice for the line the menu was opened on: the
    // marks; the device's activation (its channel page closed and opened
    // again around it) and its settings (the recorder is asked, the window
    // closes). Nothing without such a line or without its device's object.
    void OnMenuCommand(UINT command);
    // The menu that would open on the entry (its items and checks), or null.
    HMENU BuildContextMenu(CHANNEL_LIST_ENTRY* entry);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object) override;
    void OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName, const RECT& rect,
                               bool, HWND* window, int* id, CZQControlTemplateCacheEntry* templateFile) override;
    void OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool) override;

    bool OnMeasureItem(const CZQ_Sender&, TLCMeasureInfo* info) override;
    bool OnDrawItem(const CZQ_Sender&, CDC* dc, const RECT& rect, DWORD state, CZQ_ZQTLCViewItem* item) override;
    bool OnSelectionChanged(const CZQ_Sender&, int cause) override;
    bool OnRButtonDown(const CZQ_Sender&, POINT point, CZQ_ZQTLCViewItem* item) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    HRESULT MoveSelected(bool up);
    void ActivateSelection();
    void ToggleChannelPage();
    CChannelListItem* ItemOf(const CHANNEL_LIST_ENTRY* entry);
    CChannelListItem* SelectedItem() const;
    void SelectItem(CChannelListItem* item, bool noActivation);
    IZQCaptureController* ControllerOfCurrentDevice() const;
    // The item pictures, borders and text formats of the list's skin file.
    void LoadItemSkin(CZQControlTemplateCacheEntry* templateFile);
    // The background of a line: expanded, collapsed or leaf, normal or selected.
    const CZQ_DIB& ItemBackground(CChannelListItem* item, bool selected) const;
    bool IsGuideUpdating() const;

    CChannelListStore* m_store = nullptr;
    std::unique_ptr<CChannelListZQTLC> m_tree;
    bool m_pageOpen = false;
    bool m_navigating = false;
    bool m_noActivation = false;
    bool m_deleting = false;
    CHANNEL_LIST_ENTRY* m_menuEntry = nullptr;
    // Expanded, collapsed and leaf lines, each normal then selected.
    enum { kExpanded = 0, kCollapsed = 2, kLeaf = 4 };
    CZQ_DIB m_itemImages[6];
    RECT m_itemBorders{}, m_logoBorders{};
    CZQTextFormat m_groupFormat, m_channelFormat, m_noteFormat;
};
