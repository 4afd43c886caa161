// The compound effect of the effects framework with the restoration
// library installed: it computes through its engine and reports the
// engine's delay; without the library it passes its audio on.
#include "KeptServiceTables.h"
#include "OwnedEngines.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/VirtualAudioEffect.h"
#include "restoration/FFTEngine.h"
#include "restoration/RestorationEngines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A compound switched on with its members (or only the denoiser), started
// for synchronous float stereo processing.
EffectPtr StartedCompound(bool allMembers)
{
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(44100);
    EffectPtr compound(CreateAudioEffect(353, &playSpec, 0, nullptr));
    compound->SwitchOn(true, !allMembers);
    compound->FindFirstEff(350, AFX_FIND_NO_CREATE)->SwitchOn(true);
    compound->SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
    compound->SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
    playSpec.words[0] = PLAY_MODE_SYNCHRON;
    EXPECT_EQ(compound->GlobalPlayStart(&playSpec), 0);
    return compound;
}

std::vector<float> Tone(int32_t frames)
{
    std::vector<float> v(2 * static_cast<size_t>(frames));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 0.4f * std::sin(0.01f * static_cast<float>(i / 2));
    return v;
}

void ProcessAll(CAudioEffect& e, std::vector<float>& frames)
{
    for (size_t at = 0; at < frames.size(); at += 8192)
        ASSERT_GE(
            e.DoEffect(frames.data() + at, static_cast<int32_t>(std::min<size_t>(8192, frames.size() - at) * 4), -1),
            0);
}

} // namespace

TEST(CompoundEffect, ComputesThroughItsEngineAndReportsItsDelay)
{
    KeptServiceTables kept;
    InstallRestorationServices();
    // With an empty print the denoiser takes nothing away; the dehisser only
    // trims the faint sidelobes of the tone and the filter has no curve yet
    // (flat): the tone comes through, delayed.
    for (bool allMembers : {false, true}) {
        EffectPtr compound = StartedCompound(allMembers);
        EXPECT_EQ(compound->GetLatencySamples(true, false), 8144);
        const std::vector<float> input = Tone(30000);
        std::vector<float> output = input;
        ProcessAll(*compound, output);
        EXPECT_EQ(output[0], 0.0f);
        for (size_t i = 2 * 8144; i < output.size(); i += 97)
            ASSERT_NEAR(output[i], input[i - 2 * 8144], allMembers ? 1e-2 : 1e-4)
                << i << (allMembers ? ", every member on" : "");
    }
}

TEST(CompoundEffect, WithoutTheRestorationLibraryItPassesAudioOn)
{
    KeptServiceTables kept;
    RemoveRestorationServices();
    EffectPtr compound = StartedCompound(true);
    EXPECT_EQ(compound->GetLatencySamples(true, false), 0);
    const std::vector<float> input = Tone(10000);
    std::vector<float> output = input;
    ProcessAll(*compound, output);
    EXPECT_EQ(output, input);
}
