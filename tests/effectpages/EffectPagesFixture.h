// An arrangement of two tracks with a video object on the first, the engine
// running (so SampleBase holds the listener registry and the page registry)
// and a headless sink that answers the questions.
#pragma once

#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "effectpages/EffectPageMessagingCenter.h"

#include <memory>

class EffectPagesFixture : public ModelFixture {
protected:
    void SetUp() override
    {
        InstallEffectPageHub();
        ModelFixture::SetUp();
        builder = std::make_unique<ArrangementBuilder>(2, false); // no view: nothing draws into one
        // 25 frames per second at 48000: one frame is 1920 samples.
        builder->vip->pi_Periods = 48000;
        object = builder->Add(0, 48000, 96000);
    }
    void TearDown() override
    {
        builder.reset();
        ModelFixture::TearDown();
        RemoveEffectPageHub();
    }

    std::unique_ptr<ArrangementBuilder> builder;
    PlayListEntry* object = nullptr;
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
};
