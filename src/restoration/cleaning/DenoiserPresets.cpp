/*
 * Sends preset requests either to the noise print list of a denoiser's panel or to the effect's
 * own presets. DenoiserPanelOf decides which: a null result means the effect's own list is used.
 */
#include "restoration/cleaning/DenoiserPresets.h"

#include "restoration/DenoiserPanel.h"
#include "restoration/DspFXObject.h"

#include "audiofx/VirtualAudioEffect.h"

CDSP1* DenoiserPanelOf(CAudioEffect* effect)
{
    auto* denoiser = dynamic_cast<CVirtualDenoiser*>(effect);
    CDspFXObject* fx = nullptr;
    // Three conditions must hold: the effect is a denoiser, the command returns 0 and it delivers
    // an object.
    if (!denoiser || denoiser->SpecialCommand(kDenoiserGetFXObject, &fx) != 0 || !fx)
        return nullptr;
    return fx->GetDenoiserDialog();
}

std::vector<std::string> DspPresetNames(CAudioEffect* effect)
{
    std::vector<std::string> names;
    if (CDSP1* panel = DenoiserPanelOf(effect)) {
        for (int i = 0; i < panel->m_NoisePrintList.GetCount(); ++i)
            names.emplace_back(panel->m_NoisePrintList.GetAt(i));
        return names;
    }
    // An empty name ends the enumeration.
    for (std::string name = effect->GetFirstPresetDisplayName(nullptr, 0); !name.empty();
         name = effect->GetNextPresetDisplayName(nullptr, nullptr, 0))
        names.push_back(name);
    return names;
}

std::string DspCurrentPresetName(CAudioEffect* effect)
{
    if (CDSP1* panel = DenoiserPanelOf(effect)) {
        const char* name = panel->m_NoisePrintList.GetAt(panel->m_NoisePrintList.GetCurSel(kNoisePrintListId));
        return name ? name : "";
    }
    return effect->GetMatchingPresetDisplayName(nullptr, 0);
}

void SelectDspPreset(CAudioEffect* effect, int index)
{
    if (CDSP1* panel = DenoiserPanelOf(effect)) {
        // SetCurSel returns the index when the selection took place; only then is the panel told
        // to act on it.
        if (panel->m_NoisePrintList.SetCurSel(kNoisePrintListId, index) == index)
            panel->OnNoisePrintSelected();
        return;
    }
    effect->ApplyPreset(index, nullptr, 0);
}
