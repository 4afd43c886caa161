// The preset combo of the audio cleaning pages and of the advanced denoiser
// dialog: a skinned combo whose entries stand for the presets of one effect,
// entry i for the i-th preset the fill took (after a skipped first preset
// where the effect's list starts with one the user never picks).
#pragma once

#include "gui/controls/ComboBox.h"

#include <cstdint>
#include <vector>

class CAudioEffect;

// "Nessuno": the text of a combo that shows no preset.
constexpr unsigned kNoPresetText = 2946;

struct TDspComboBoxEntry {
    int32_t nItem = -1;
    bool bNoItem = false;
};

class CDsp_ComboBox : public CZQ_ComboBox {
public:
    ~CDsp_ComboBox() override;

    int FindStringExact(int startItem, const char* text) const
    {
        return CZQ_ComboBox::FindStringExact(startItem, text);
    }
    // -1 outside the entries or for an entry without item.
    int GetItemOfEntry(int entry) const;
    // The first entry with that item and an item at all; -1 when none.
    int GetEntryOfItem(int item) const;
    // The entry of the selected item, -1 when none.
    int GetSelectedEntry() const { return GetEntryOfItem(GetCurSel()); }
    int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }

    std::vector<TDspComboBoxEntry> m_Entries;
    bool m_bHasItems = false;
    int32_t m_nItemCount = 0;
};

// Fills the combo from the effect's preset list, selects the preset the
// effect's values match (or shows "Nessuno"); the number of entries.
int FillDspPresetCombo(CDsp_ComboBox* combo, CAudioEffect* effect);
