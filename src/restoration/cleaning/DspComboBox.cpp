/*
 * Fills a preset combo from an effect and translates between combo items and entries.
 * FillDspPresetCombo rebuilds m_Entries, m_nItemCount and m_bHasItems together with the list, so
 * item numbers and entries stay in step, and the two lookups read that table. Callers work with
 * entry numbers and must add the skipped first preset themselves.
 */
#include "restoration/cleaning/DspComboBox.h"

#include "restoration/cleaning/DenoiserPresets.h"

#include "audiofx/AudioEffect.h"
#include "platform/mfc/DC.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr size_t kPresetNameLimit = 62;

// Lists whose first preset is the effect's off state, never offered.
bool SkipsFirstPreset(int32_t type) { return type == 201 || type == 351 || type == 84 || type == 193; }

// The drop-down as wide as the widest item.
void FitComboDropWidth(CZQ_ComboBox* combo)
{
    CClientDC dc(combo);
    CFont* font = combo->GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    int widest = 0;
    for (int i = 0; i < combo->CComboBox::GetCount(); ++i) {
        CString text;
        combo->GetLBText(i, text);
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(text).cx));
    }
    if (old)
        dc.SelectObject(old);
    CRect rect;
    combo->GetWindowRect(&rect);
    // Eight pixels are added to the longest text, and the list is at least as wide as the combo: a
    // text of 150 in a combo of 120 gives 158, a text of 60 gives 120.
    combo->SetDroppedWidth(static_cast<UINT>(std::max(widest + 8, rect.Width())));
}

} // namespace

CDsp_ComboBox::~CDsp_ComboBox() = default;

int CDsp_ComboBox::GetItemOfEntry(int entry) const
{
    if (entry < 0 || entry >= GetEntryCount() || m_Entries[static_cast<size_t>(entry)].bNoItem)
        return -1;
    return m_Entries[static_cast<size_t>(entry)].nItem;
}

int CDsp_ComboBox::GetEntryOfItem(int item) const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].nItem == item && !m_Entries[i].bNoItem)
            return static_cast<int>(i);
    return -1;
}

int FillDspPresetCombo(CDsp_ComboBox* combo, CAudioEffect* effect)
{
    combo->m_Entries.clear();
    if (combo->m_bHasItems)
        combo->ResetContent();
    combo->m_bHasItems = false;
    combo->m_nItemCount = 0;
    if (!effect)
        return 0;
    const int32_t type = effect->GetEffectType();
    const std::string current = DspCurrentPresetName(effect).substr(0, kPresetNameLimit);
    bool skip = SkipsFirstPreset(type);
    for (const std::string& name : DspPresetNames(effect)) {
        // exchange clears the flag as it reads it, so at most the first name is dropped; for type
        // 201 the second preset becomes entry 0.
        if (std::exchange(skip, false))
            continue;
        combo->AddString(name.c_str());
        combo->m_Entries.push_back({combo->m_nItemCount, false});
        combo->m_bHasItems = true;
        ++combo->m_nItemCount;
    }
    // A name missing from the list comes back as -1, which matches no entry because the stored
    // items count up from 0.
    const int entry = combo->GetEntryOfItem(combo->FindStringExact(-1, current.c_str()));
    if (entry >= 0)
        combo->SetCurSel(combo->GetItemOfEntry(entry));
    else if (type == 350 && combo->GetEntryCount() > 0)
        combo->SetCurSel(combo->GetItemOfEntry(0));
    else {
        combo->SetCurSel(-1);
        combo->SetTextFromResource(kNoPresetText);
    }
    FitComboDropWidth(combo);
    return combo->GetEntryCount();
}
