/*
 * Lets the user build a plug-in chain and set each plug-in's controls, working on the live chain
 * rather than on a copy. The chain dialog holds the address of the caller's chain pointer, so a
 * first insert or paste can create the chain; after an edit the list is rebuilt from the chain
 * itself. Cancel puts a real-time chain back from the stream taken at opening and closes an
 * offline one. Property windows show the controls in pages and write typed values back on a page
 * turn or OK. Window places are kept in byte blocks of the chain and its nodes.
 */
#include "plugineditor/PluginEditor.h"

#include "plugineditor/PluginMenu.h"

#include "editing/OfflinePlugins.h"

#include "audio/FilterGraph.h"
#include "audio/PluginHost.h"
#include "platform/mfc/StandardControls.h"
#include "platform/plugins/AudioPlugins.h"
#include "platform/user/ComboBox.h"
#include "platform/user/ListBox.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kPlacementRectAt = 28; // behind length, flags, show command and two points
constexpr size_t kMaxPresets = 128;

// Lowest byte first, whatever the processor's own order: 300 (0x12C) is stored as 2C 01 00 00. The
// unsigned copy lets negative coordinates shift as plain bits.
void PutWord(uint8_t* at, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The top byte is made unsigned before its shift, since a value of 0x80 or more moved up by 24
// does not fit a signed int.
int32_t GetWord(const uint8_t* at)
{
    return static_cast<int32_t>(at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24);
}

} // namespace

// The length in the first word doubles as the mark of a written block: KeptPlacement takes a zero
// there as nothing kept.
void KeepPlacement(uint8_t* placement, const RECT& rect, int showCommand)
{
    std::fill(placement, placement + PLUGIN_PLACEMENT_BYTES, uint8_t{0});
    PutWord(placement, PLUGIN_PLACEMENT_BYTES);
    PutWord(placement + 8, showCommand);
    const int32_t corners[4] = {rect.left, rect.top, rect.right, rect.bottom};
    for (int i = 0; i < 4; ++i)
        PutWord(placement + kPlacementRectAt + 4 * i, corners[i]);
}

// False for an unwritten block and for an empty or reversed rectangle. In the second case *rect
// has already been overwritten, so use it only after true.
bool KeptPlacement(const uint8_t* placement, RECT* rect)
{
    if (GetWord(placement) == 0)
        return false;
    const uint8_t* r = placement + kPlacementRectAt;
    *rect = RECT{GetWord(r), GetWord(r + 4), GetWord(r + 8), GetWord(r + 12)};
    return rect->right > rect->left && rect->bottom > rect->top;
}

// A kept place wins. Without one, a defaultTop of 0 or more moves the window to the left screen
// edge at that height, and a negative one leaves it where it is.
void PlaceAtKeptPlacement(CWnd* window, const uint8_t* placement, int defaultTop)
{
    RECT place;
    window->GetWindowRect(&place);
    RECT kept;
    if (KeptPlacement(placement, &kept))
        place = kept;
    else if (defaultTop >= 0)
        ::OffsetRect(&place, -place.left, defaultTop - place.top);
    // A window reaching past the right or bottom edge moves to the top left corner with its size
    // unchanged: on a screen 1920 wide, 1500 to 2100 becomes 0 to 600. The metrics are those of
    // the primary screen, so a place on a screen to its right is moved too.
    if (place.right > ::GetSystemMetrics(SM_CXSCREEN) || place.bottom > ::GetSystemMetrics(SM_CYSCREEN))
        ::OffsetRect(&place, -place.left, -place.top);
    window->SetWindowPos(nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                         SWP_NOZORDER);
}

// The node may be null: the dialog then still edits the plug-in, but keeps neither its place nor
// the chosen preset.
CAMProperties::CAMProperties(CAudioPluginInstance* plugin, CWnd* parent, PInNode* node)
    : CDialog(IDD_PLUGIN_PROPERTIES, parent), plugin_(plugin), node_(node)
{
}

void CAMProperties::KeepPlace(int showCommand)
{
    if (!node_ || !GetSafeHwnd())
        return;
    RECT rect;
    GetWindowRect(&rect);
    KeepPlacement(node_->placement, rect, showCommand);
}

// A hidden window is skipped, so the SW_HIDE kept when it was closed is not replaced by
// SW_SHOWNORMAL.
void CAMProperties::RefreshPlacement()
{
    if (GetSafeHwnd() && IsWindowVisible())
        KeepPlace(SW_SHOWNORMAL);
}

void CAMProperties::FillPresets()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PROPERTY_PRESETS));
    if (!combo || !plugin_)
        return;
    combo->ResetContent();
    const std::vector<std::string> names = plugin_->PresetNames();
    // More than kMaxPresets names leave the list empty, just as no names do.
    if (names.empty() || names.size() > kMaxPresets)
        return;
    for (const std::string& name : names)
        combo->AddString(name.c_str());
    // The stored choice may not fit this plug-in's list: 5 with three presets selects the first
    // one.
    const int32_t chosen = node_ ? node_->presetSelection : 0;
    combo->SetCurSel(chosen >= 0 && static_cast<size_t>(chosen) < names.size() ? chosen : 0);
}

// The choice is recorded in the node only after the plug-in has accepted it. The page is then
// shown again, as a preset can change the values on it.
void CAMProperties::OnPresetChosen()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PROPERTY_PRESETS));
    const int chosen = combo ? combo->GetCurSel() : -1;
    if (!plugin_ || !plugin_->ApplyPreset(chosen))
        return;
    if (node_)
        node_->presetSelection = chosen;
    ShowPage();
}

// Values typed on the current page are dropped, but those stored by an earlier page turn and an
// applied preset stay in the plug-in.
void CAMProperties::OnCancel()
{
    KeepPlace(SW_HIDE);
    CDialog::OnCancel();
}

BEGIN_MESSAGE_MAP(CAMProperties, CDialog)
    ON_BN_CLICKED(IDC_PROPERTY_NEXT, OnNext)
    ON_BN_CLICKED(IDC_PROPERTY_PREVIOUS, OnPrevious)
    ON_CONTROL(CBN_SELENDOK, IDC_PROPERTY_PRESETS, OnPresetChosen)
END_MESSAGE_MAP()

BOOL CAMProperties::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (plugin_)
        SetWindowText(plugin_->Info().name.c_str());
    FillPresets();
    ShowPage();
    return TRUE;
}

// Rounds up: were 8 controls shown at a time, 17 would give (17 + 7) / 8 = 3 pages. No controls
// still count as one page, so page 0 is valid for each plug-in.
int CAMProperties::PageCount() const
{
    const int controls = plugin_ ? plugin_->ControlCount() : 0;
    return std::max(1, (controls + kShownControls - 1) / kShownControls);
}

void CAMProperties::ShowPage()
{
    for (int i = 0; i < kShownControls; ++i) {
        const int control = page_ * kShownControls + i;
        const bool used = plugin_ && control < plugin_->ControlCount();
        // Row i is reached by adding i to each base, so the resource ids of the names, values and
        // ranges must each run without gaps.
        for (int base : {IDC_PROPERTY_FIRST_NAME, IDC_PROPERTY_FIRST_VALUE, IDC_PROPERTY_FIRST_RANGE})
            if (CWnd* w = GetDlgItem(base + i))
                w->ShowWindow(used ? SW_SHOW : SW_HIDE);
        if (!used)
            continue;
        const AudioPluginControl& c = plugin_->Info().controls[static_cast<size_t>(control)];
        char text[64];
        SetDlgItemText(IDC_PROPERTY_FIRST_NAME + i, c.name.c_str());
        std::snprintf(text, sizeof text, "%g", plugin_->GetControl(control));
        SetDlgItemText(IDC_PROPERTY_FIRST_VALUE + i, text);
        std::snprintf(text, sizeof text, "%g .. %g", plugin_->Minimum(control), plugin_->Maximum(control));
        SetDlgItemText(IDC_PROPERTY_FIRST_RANGE + i, text);
    }
    if (CWnd* previous = GetDlgItem(IDC_PROPERTY_PREVIOUS))
        previous->EnableWindow(page_ > 0);
    if (CWnd* next = GetDlgItem(IDC_PROPERTY_NEXT))
        next->EnableWindow(page_ + 1 < PageCount());
}

void CAMProperties::StorePage()
{
    for (int i = 0; i < kShownControls; ++i) {
        const int control = page_ * kShownControls + i;
        // Control numbers rise with i, so the first one past the end finishes the page.
        if (!plugin_ || control >= plugin_->ControlCount())
            break;
        CString text;
        GetDlgItemText(IDC_PROPERTY_FIRST_VALUE + i, text);
        char* end = nullptr;
        const float value = std::strtof(text.GetString(), &end);
        // strtof leaves end at the start of the text when it finds no number, so an empty field
        // keeps the control's old value.
        if (end != text.GetString())
            plugin_->SetControl(control, value); // clamped to the control's range
    }
}

void CAMProperties::TurnPage(int delta)
{
    const int page = page_ + delta;
    if (page < 0 || page >= PageCount())
        return;
    // Must come before page_ changes: StorePage works out the control numbers from page_, and
    // would otherwise write these values to the controls of the new page.
    StorePage();
    page_ = page;
    ShowPage();
}

// Reads the values afresh first, since they may have changed while the window was hidden.
void CAMProperties::ShowAgain()
{
    ShowPage();
    ShowWindow(SW_SHOW);
    BringWindowToTop();
}

void CAMProperties::OnOK()
{
    StorePage();
    KeepPlace(SW_HIDE);
    CDialog::OnOK();
}

BEGIN_MESSAGE_MAP(CDirectEdDlg, CDialog)
    ON_BN_CLICKED(IDC_PLUGIN_INSERT, OnInsert)
    ON_BN_CLICKED(IDC_PLUGIN_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_PLUGIN_UP, OnUp)
    ON_BN_CLICKED(IDC_PLUGIN_DOWN, OnDown)
    ON_BN_CLICKED(IDC_PLUGIN_MUTE, OnMute)
    ON_BN_CLICKED(IDC_PLUGIN_SOLO, OnSolo)
    ON_BN_CLICKED(IDC_PLUGIN_COPY, OnCopy)
    ON_BN_CLICKED(IDC_PLUGIN_PASTE, OnPaste)
    ON_BN_CLICKED(IDC_PLUGIN_MONO, OnMono)
    ON_BN_CLICKED(IDC_PLUGIN_PROPERTIES, OnProperties)
    ON_CONTROL(LBN_DBLCLK, IDC_PLUGIN_INSTALLED, OnInsert)
    ON_CONTROL(LBN_DBLCLK, IDC_PLUGIN_CHAIN, OnProperties)
END_MESSAGE_MAP()

CDirectEdDlg::CDirectEdDlg(FilterGraph** chain, CWnd* parent)
    : CDialog(IDD_PLUGIN_EDITOR, parent), chain_(chain), mode_(chain && *chain ? (*chain)->Mode() : GRAF_MODE_REALTIME)
{
}

void CDirectEdDlg::ShowItem(UINT id, bool show)
{
    if (CWnd* item = GetDlgItem(id))
        item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CDirectEdDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    EnsureDxPluginHost();
    DxPluginHost& host = GetDxPluginHost();
    // Preview and copy belong to offline processing, mono processing to
    // the real-time chains.
    ShowItem(IDC_PLUGIN_PREVIEW, IsOffline());
    ShowItem(IDC_PLUGIN_MAKE_COPY, IsOffline());
    ShowItem(IDC_PLUGIN_MONO, !IsOffline());
    CheckDlgButton(IDC_PLUGIN_MAKE_COPY, 1);
    // The last offline chain is restored only into an empty chain, so plug-ins already present are
    // left alone.
    if (IsOffline() && chain_ && *chain_) {
        if ((*chain_)->PluginCount() == 0 && host.LastOfflineChain())
            host.RestoreChain(host.LastOfflineChain(), GRAF_MODE_OFFLINE, *chain_);
        SetOfflinePreview(true);
    }
    if (auto* installed = static_cast<CListBox*>(GetDlgItem(IDC_PLUGIN_INSTALLED))) {
        // Counting starts at 1, so entry 0 of the host is not offered for insertion.
        for (int32_t n = 1; n < host.GetEntryCount(); ++n) {
            std::string name;
            host.GetName(n, &name);
            installed->AddString(name.c_str());
        }
        installed->SetCurSel(0);
    }
    // Taken after the offline restore and before the user can edit. Without a chain it is empty,
    // and Cancel then only removes the plug-ins inserted since.
    original_ = chain_ && *chain_ ? (*chain_)->WriteStream() : std::vector<uint8_t>{};
    CheckDlgButton(IDC_PLUGIN_MONO, chain_ && *chain_ && ((*chain_)->GetFlags() & GRAF_MONO) ? 1 : 0);
    if (chain_ && *chain_)
        PlaceAtKeptPlacement(this, (*chain_)->editorPlacement, -1);
    RefreshChain(0);
    return TRUE;
}

// Row i describes the plug-in at position i, and the other methods use the selected row as a chain
// position.
std::vector<std::string> CDirectEdDlg::ChainRows() const
{
    std::vector<std::string> rows;
    FilterGraph* chain = chain_ ? *chain_ : nullptr;
    for (int32_t i = 0; chain && i < chain->PluginCount(); ++i) {
        const PInNode* n = chain->Plugin(i);
        rows.push_back(n->name + (n->state == PLUGIN_MUTED ? " (mute)" : n->state == PLUGIN_SOLO ? " (solo)" : ""));
    }
    return rows;
}

void CDirectEdDlg::RefreshChain(int32_t select)
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_PLUGIN_CHAIN));
    if (!list)
        return;
    list->ResetContent();
    for (const std::string& row : ChainRows())
        list->AddString(row.c_str());
    // Callers may ask for a row that is gone: 3 in a list of two selects row 1, and -1 selects row
    // 0. The count is tested first because clamp needs an upper bound not below the lower one.
    if (list->GetCount() > 0)
        list->SetCurSel(std::clamp(select, 0, list->GetCount() - 1));
    if (CWnd* paste = GetDlgItem(IDC_PLUGIN_PASTE))
        paste->EnableWindow(!GetDxPluginHost().IsCopySlotEmpty(1));
}

// -1 when nothing is selected, as when the list is missing.
int32_t CDirectEdDlg::Selection() const
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_PLUGIN_CHAIN));
    return list ? list->GetCurSel() : -1;
}

void CDirectEdDlg::Select(int32_t position)
{
    if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_PLUGIN_CHAIN)))
        list->SetCurSel(position);
}

void CDirectEdDlg::InsertSelected()
{
    auto* installed = static_cast<CListBox*>(GetDlgItem(IDC_PLUGIN_INSTALLED));
    if (!installed || installed->GetCurSel() < 0 || !chain_)
        return;
    // The slot may still be null; the chain created here is a real-time one, whatever mode_ holds.
    if (!*chain_ && !InitializeGraf(chain_, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false))
        return;
    // The new plug-in goes behind this position: with row 1 selected it lands at 2, and -1 puts it
    // first.
    const int32_t after = (*chain_)->PluginCount() == 0 ? -1 : Selection();
    DxPluginHost& host = GetDxPluginHost();
    host.WriteLogInfo("\nBEGIN FILTER INSERT VIA DIALOG",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(*chain_)));
    const bool inserted = (*chain_)->InsertPlugin(after, installed->GetCurSel(), nullptr, true) == 0;
    host.WriteLog("END FILTER INSERT VIA DIALOG\n");
    if (inserted)
        RefreshChain(after + 1);
}

void CDirectEdDlg::DeleteSelected()
{
    if (!chain_ || !*chain_)
        return;
    DxPluginHost& host = GetDxPluginHost();
    host.WriteLog("\nBEGIN FILTER DELETION VIA DIALOG");
    const int32_t at = Selection();
    const bool deleted = (*chain_)->DeletePlugin(at) == S_OK;
    host.WriteLog("END FILTER DELETION VIA DIALOG\n");
    // Selects the plug-in before the deleted one; after deleting position 0 the new first one is
    // selected.
    if (deleted)
        RefreshChain(std::max(at - 1, 0));
}

void CDirectEdDlg::Move(int direction)
{
    FilterGraph* chain = chain_ ? *chain_ : nullptr;
    const int32_t at = Selection();
    const int32_t to = at + direction;
    // Both positions must hold a plug-in, and this is checked before anything is taken out.
    if (!chain || !chain->Plugin(at) || !chain->Plugin(to))
        return;
    // Through the chain's own stream: the plug-in goes out with its settings
    // and state and comes back at its new place.
    std::vector<uint8_t> stream = chain->WriteStream();
    // Settings, state and number are read now, because the node they come from goes away with the
    // deletion.
    const std::vector<uint8_t> settings = chain->Plugin(at)->plugin->SaveSettings();
    const int32_t state = chain->Plugin(at)->state;
    int32_t number = 0;
    GetDxPluginHost().FindByClsid(chain->Plugin(at)->clsid, &number);
    chain->DeletePlugin(at);
    // Counted after the deletion: moving 2 up gives to = 1, behind position 0. Moving 1 down gives
    // to = 2; the old 2 has slid to 1, and the plug-in goes behind it.
    if (chain->InsertPlugin(to - 1, number - 2, nullptr, false) == 0) {
        chain->Plugin(to)->plugin->LoadSettings(settings.data(), settings.size());
        chain->ApplyStoredState(to, state);
    }
    RefreshChain(to);
}

void CDirectEdDlg::ToggleMute()
{
    if (chain_ && *chain_) {
        // Read before the refresh, which empties the list and loses its selection.
        const int32_t at = Selection();
        (*chain_)->ToggleMute(at);
        RefreshChain(at);
    }
}

void CDirectEdDlg::Solo()
{
    if (chain_ && *chain_) {
        const int32_t at = Selection();
        (*chain_)->SetSolo(at);
        RefreshChain(at);
    }
}

void CDirectEdDlg::Copy()
{
    if (chain_ && *chain_)
        GetDxPluginHost().CopyChainToSlot(*chain_, 1);
    // Also enables the Paste button once the slot is filled.
    RefreshChain(Selection());
}

void CDirectEdDlg::Paste()
{
    if (!chain_ || GetDxPluginHost().IsCopySlotEmpty(1))
        return;
    // The chain keeps its place and mode; only its plug-ins are replaced.
    if (!*chain_ && !InitializeGraf(chain_, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false))
        return;
    // The remaining plug-ins move down after each deletion, so position 0 is deleted until none is
    // left.
    while ((*chain_)->PluginCount() > 0)
        (*chain_)->DeletePlugin(0);
    GetDxPluginHost().PasteChainFromSlot(*chain_, 1);
    RefreshChain(0);
}

void CDirectEdDlg::ToggleMono()
{
    // Sets what the box shows instead of flipping the chain's flag, so the two agree after a
    // click.
    if (chain_ && *chain_)
        (*chain_)->SetMono(IsDlgButtonChecked(IDC_PLUGIN_MONO) != 0);
}

void CDirectEdDlg::ShowProperties()
{
    if (chain_ && *chain_)
        OpenPluginProperties(*chain_, Selection());
}

// Only the windows go; the plug-ins stay in the chain, which the caller still has to apply after
// the dialog.
void CDirectEdDlg::CloseOfflinePropertyWindows()
{
    for (int32_t i = 0; chain_ && *chain_ && i < (*chain_)->PluginCount(); ++i)
        (*chain_)->Plugin(i)->window.reset();
}

void CDirectEdDlg::KeepEditorPlace()
{
    if (!chain_ || !*chain_ || !GetSafeHwnd())
        return;
    RECT rect;
    GetWindowRect(&rect);
    KeepPlacement((*chain_)->editorPlacement, rect, SW_SHOWNORMAL);
}

// Edits went into the chain as they were made, so OK has nothing to copy back; in real-time mode
// it only keeps the window's place.
void CDirectEdDlg::OnOK()
{
    if (IsOffline()) {
        // Kept for the next offline editor; applied by the caller.
        GetDxPluginHost().KeepLastOfflineChain(chain_ ? *chain_ : nullptr);
        CloseOfflinePropertyWindows();
        SetOfflinePreview(false);
    }
    KeepEditorPlace();
    CDialog::OnOK();
}

void CDirectEdDlg::OnCancel()
{
    if (IsOffline()) {
        // Has to come before CloseGraf, while there is still a chain to keep.
        GetDxPluginHost().KeepLastOfflineChain(chain_ ? *chain_ : nullptr);
        SetOfflinePreview(false);
        CloseGraf(chain_);
    } else if (chain_ && *chain_) {
        // The chain goes back to what it was when the editor opened.
        while ((*chain_)->PluginCount() > 0)
            (*chain_)->DeletePlugin(0);
        if (!original_.empty())
            (*chain_)->ReadStream(original_.data(), original_.size(), GRAF_MODE_REALTIME);
    }
    // Before the base class ends the dialog, while the window's rectangle can still be read.
    KeepEditorPlace();
    CDialog::OnCancel();
}
