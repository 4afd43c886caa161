// The restoration engine of the denoiser, dehisser and FFT filter, as the
// shipped prints and presets are used with it.
#pragma once

#include "audiofx/VirtualAudioEffect.h"
#include "restoration/DspFXObject.h"

// The compound of denoiser, dehisser and FFT filter with its FX object, all
// members off.
struct RestorationStage {
    static constexpr int32_t kQuality = 2;

    RestorationStage() : playSpec(MakeDefaultPlaySpec(44100)), compound(new CCompoundDenoisDehiss(353, &playSpec))
    {
        AttachCompound(fx, compound, kQuality);
    }
    ~RestorationStage() { compound->Release(); }
    RestorationStage(const RestorationStage&) = delete;
    RestorationStage& operator=(const RestorationStage&) = delete;
    CAudioEffect* Denoiser() const { return compound->FindFirstEff(350, AFX_FIND_NO_CREATE); }
    CAudioEffect* Filter() const { return compound->FindFirstEff(352, AFX_FIND_NO_CREATE); }
    CFFTMBFX& Engine() const { return *fx.Engine(); }

    AFXPlaySpec playSpec;
    CCompoundDenoisDehiss* compound;
    CDspFXObject fx{2048};
};
