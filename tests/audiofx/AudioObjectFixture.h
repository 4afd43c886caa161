// An arrangement of one track holding two audio objects, with the DSP
// modules out of reach: the suites that give objects effects start here.
#pragma once

#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/EffectFactory.h"

#include <memory>
#include "TestSupport.h"

class AudioObjectFixture : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        SetDspModuleFolder((tev::test::BinaryDir() + "/no-modules").c_str());
        FreeDspModules();
        made = std::make_unique<ArrangementBuilder>(1, false);
        vip = made->vip;
        vip->pi_Periods = 48000;
        object = made->Add(0, 0, 1000, MF_MEMORY);
        other = made->Add(0, 2000, 1000, MF_MEMORY);
    }
    void TearDown() override
    {
        for (PlayListEntry* o : {object, other})
            FreeObjectAudioChain(o);
        FreeMasterAudioFX(vip);
        made.reset();
        SetDspModuleFolder(nullptr);
        ModelFixture::TearDown();
    }
    std::unique_ptr<ArrangementBuilder> made; // made once the model is up
    ProjektInfo* vip = nullptr;
    PlayListEntry* object = nullptr;
    PlayListEntry* other = nullptr;
};
