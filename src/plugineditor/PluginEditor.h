// The plug-in chain editor: the installed plug-ins beside the chain, with
// insert, delete, move, mute, solo, copy, paste and mono processing; and
// the property window of one plug-in, a generic dialog of its controls.
#pragma once

#include "audio/FilterGraph.h"
#include "platform/mfc/Dialog.h"

#include <cstdint>
#include <vector>

class FilterGraph;
class CAudioPluginInstance;

// A window placement as the chain stream keeps it (length, flags, show
// command, minimised and maximised positions, the normal rectangle); a
// placement never kept has length 0. A window kept while shown (SW_SHOWNORMAL)
// opens again when its chain is read back; one kept as it closes (SW_HIDE) not.
void KeepPlacement(uint8_t* placement, const RECT& rect, int showCommand);
bool KeptPlacement(const uint8_t* placement, RECT* rect);
// Puts the window where it was kept (else, with defaultTop of 0 or more, at
// the screen's left edge that far down); a window that does not fit the
// screen goes to its corner.
void PlaceAtKeptPlacement(CWnd* window, const uint8_t* placement, int defaultTop);

// The controls show a page of eight at a time; "Avanti" and "Indietro"
// turn the pages, keeping what was typed on the page left; the combo lists
// the plug-in's presets and applies the one chosen. A window that belongs
// to a plug-in's node keeps its place and the chosen preset there.
class CAMProperties : public CDialog, public CPluginWindow {
public:
    CAMProperties(CAudioPluginInstance* plugin, CWnd* parent, PInNode* node = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Shown again, with the plug-in's values as they are now.
    void ShowAgain();
    void RefreshPlacement() override;

    static constexpr int kShownControls = 8;
    int PageCount() const;
    int Page() const { return page_; }

protected:
    void OnNext() { TurnPage(1); }
    void OnPrevious() { TurnPage(-1); }
    void OnPresetChosen();
    DECLARE_MESSAGE_MAP()

private:
    void ShowPage();
    void StorePage();
    void TurnPage(int delta);

    void KeepPlace(int showCommand);
    void FillPresets();

    CAudioPluginInstance* plugin_;
    PInNode* node_;
    int page_ = 0;
};

// A real-time chain's editor gives the chain back on Cancel. The offline
// chain's editor starts from the chain it last left, previews the played
// project through the chain while it is open, and closes the chain on
// Cancel.
class CDirectEdDlg : public CDialog {
public:
    CDirectEdDlg(FilterGraph** chain, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    int32_t Selection() const;
    void Select(int32_t position);
    void InsertSelected();
    void DeleteSelected();
    void Move(int direction);
    void ToggleMute();
    void Solo();
    void Copy();
    void Paste();
    void ToggleMono();
    void ShowProperties();
    // The row texts of the chain list ("name", "name (muted)", "name (solo)").
    std::vector<std::string> ChainRows() const;

protected:
    void OnInsert() { InsertSelected(); }
    void OnDelete() { DeleteSelected(); }
    void OnUp() { Move(-1); }
    void OnDown() { Move(1); }
    void OnMute() { ToggleMute(); }
    void OnSolo() { Solo(); }
    void OnCopy() { Copy(); }
    void OnPaste() { Paste(); }
    void OnMono() { ToggleMono(); }
    void OnProperties() { ShowProperties(); }
    void RefreshChain(int32_t select);
    DECLARE_MESSAGE_MAP()

private:
    bool IsOffline() const { return mode_ == GRAF_MODE_OFFLINE; }
    void ShowItem(UINT id, bool show);
    // The editor's place goes with the chain it edits.
    void KeepEditorPlace();
    void CloseOfflinePropertyWindows();

    FilterGraph** chain_;
    int32_t mode_;
    std::vector<uint8_t> original_; // the chain as it was, for Cancel
};
