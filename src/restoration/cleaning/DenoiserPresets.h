// The presets of a denoiser are the noise prints of its panel's list; every
// other effect has its own preset list. The preset combo and the dialogs
// reach both alike through these.
#pragma once

#include <string>
#include <vector>

class CAudioEffect;
class CDSP1;

// The panel of a denoiser inside its compound; null for any other effect.
CDSP1* DenoiserPanelOf(CAudioEffect* effect);
std::vector<std::string> DspPresetNames(CAudioEffect* effect);
// The name of the preset the effect is set to, empty when none.
std::string DspCurrentPresetName(CAudioEffect* effect);
void SelectDspPreset(CAudioEffect* effect, int index);
