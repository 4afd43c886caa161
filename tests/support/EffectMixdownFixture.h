// A running model with the audio effects installed and no DSP modules,
// mixing without dither: the fixture of the tests that mix objects through
// their effect chains.
#pragma once

#include "ModelFixture.h"
#include "TestSupport.h"
#include "audio/MixKernels.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/EffectFactory.h"

class EffectMixdownFixture : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        SetDspModuleFolder((tev::test::BinaryDir() + "/no-modules").c_str());
        FreeDspModules();
        BuildDitherTable(1, 0.0);
        InstallAudioEffectServices();
    }
    void TearDown() override
    {
        RemoveAudioEffectServices();
        SetDspModuleFolder(nullptr);
        ModelFixture::TearDown();
    }
    tev::test::TempDir temp;
};
