// A compound denoiser and dehisser (353) with its FX object at a quality
// setting: the members registered with the engine, all of them off.
#pragma once

#include "audiofx/VirtualAudioEffect.h"
#include "restoration/DspFXObject.h"
#include "restoration/DspParameterSet.h"

struct CompoundStage {
    explicit CompoundStage(int32_t quality = 2)
        : playSpec(MakeDefaultPlaySpec(44100)), compound(new CCompoundDenoisDehiss(353, &playSpec)), fx(2048)
    {
        AttachCompound(fx, compound, quality);
    }
    ~CompoundStage() { compound->Release(); }
    CompoundStage(const CompoundStage&) = delete;
    CompoundStage& operator=(const CompoundStage&) = delete;

    CAudioEffect* Member(int32_t type) const { return compound->FindFirstEff(type, AFX_FIND_NO_CREATE); }
    CAudioEffect* Denoiser() const { return Member(350); }
    CAudioEffect* Dehisser() const { return Member(351); }
    CAudioEffect* Filter() const { return Member(352); }
    CFFTMBFX& Engine() const { return *fx.Engine(); }
    CDspParameterSet& Parameters() const { return *fx.Engine()->m_pParamSet; }
    // Runs a buffer of frames (format 4 to 7) through the FX object.
    template <typename Sample>
    void Process(Sample* buffer, int32_t values, int format)
    {
        fx.ProcessBuffer(buffer, values * static_cast<int32_t>(sizeof(Sample)), compound,
                         static_cast<uint32_t>(format));
    }

    AFXPlaySpec playSpec;
    CCompoundDenoisDehiss* compound;
    CDspFXObject fx;
};
