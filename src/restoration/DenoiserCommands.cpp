// The denoiser's noise sample commands, answered by the panel of the engine
// its compound's FX object runs.
#include "restoration/DenoiserPanel.h"

#include "restoration/DspFXObject.h"
#include "restoration/FFTEngine.h"

#include "audio/Playback.h"
#include "audiofx/VirtualAudioEffect.h"

#include <cstring>

namespace {

// Plays the noise sample in use: the selected print's file, or the
// temporary sample of the learned print; stops a running playback instead.
void PlayNoiseSample(CDSP1& panel)
{
    if (IsPlaying(nullptr, 0)) {
        StopPlaying();
        return;
    }
    const int index = panel.m_NoisePrintList.GetCurSel(kNoisePrintListId);
    const char* entry = index >= 0 ? panel.m_NoisePrintList.GetAt(index) : "";
    const bool learned = !std::strcmp(entry, kLearnedPrint) || !std::strcmp(entry, kLearnedPrintOther);
    if (ProjektInfo* sample = learned ? panel.m_pTempNoiseSample : panel.LoadNoisePrintFile())
        TogglePlayback(sample, 1);
}

} // namespace

int DenoiserPanelCommand(CDspFXObject& fx, int32_t code, void* data)
{
    CDSP1& panel = *fx.GetDenoiserDialog();
    switch (code) {
    case kDenoiserGetFXObject:
        if (!data)
            return -1;
        *static_cast<CDspFXObject**>(data) = &fx;
        return 0;
    case kDenoiserPlaySample: PlayNoiseSample(panel); return 0;
    case kDenoiserHasTempSample:
        if (!data)
            return -1;
        *static_cast<int32_t*>(data) = panel.HasTempNoiseSample() ? 1 : 0;
        return 0;
    case kDenoiserSavePrivateSample: panel.SavePrivateNoisePrint(); return 0;
    case kDenoiserSaveDefaultSample: return panel.SaveDefaultNoisePrint(fx.Engine()->m_pDenoiserEffect) == 1 ? 0 : -2;
    case kDenoiserDefaultIndex: {
        const int index = panel.m_NoisePrintList.FindStringExact(kNoisePrintListId, -1, "Default");
        if (data)
            *static_cast<int32_t*>(data) = index;
        return index < 0 ? -2 : 0;
    }
    default: return 0; // the other commands of the denoiser change nothing here
    }
}
