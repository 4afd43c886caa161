// Restoration engines on threads of their own, as playback, a mixdown and
// noise-print learning run them at once: two compounds mixing while a third
// engine learns give what each gives alone. Built with ThreadSanitizer, this
// is the run that shows a race between the engines.
#include "CompoundStage.h"
#include "KeptServiceTables.h"
#include "ModelFixture.h"
#include "OwnedEngines.h"
#include "WaveProject.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/VirtualAudioEffect.h"
#include "restoration/DspDynamicsOld.h"
#include "restoration/RestorationEngines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

// A tone in noise through a compound with every member on, in float stereo
// blocks of 8192 values; each seed gives its own signal.
std::vector<float> MixThroughCompound(unsigned seed)
{
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(44100);
    EffectPtr compound(CreateAudioEffect(353, &playSpec, 0, nullptr));
    compound->SwitchOn(true, false);
    compound->SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
    compound->SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
    playSpec.words[0] = PLAY_MODE_SYNCHRON;
    if (compound->GlobalPlayStart(&playSpec) != 0)
        return {};
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    std::vector<float> frames(2 * 40000);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = 0.4f * std::sin(0.01f * static_cast<float>(seed) * static_cast<float>(i / 2)) + noise(random);
    for (size_t at = 0; at < frames.size(); at += 8192)
        if (compound->DoEffect(frames.data() + at, static_cast<int32_t>(std::min<size_t>(8192, frames.size() - at) * 4),
                               -1) < 0)
            return {};
    return frames;
}

std::vector<int16_t> Noise(int32_t values)
{
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 2000.0f);
    std::vector<int16_t> v(static_cast<size_t>(values));
    for (int16_t& s : v)
        s = static_cast<int16_t>(noise(random));
    return v;
}

// The print a denoiser's analysis engine learns from the wave project.
std::vector<float> LearnedPrint(WaveProject& wave)
{
    CompoundStage stage;
    {
        CDspDynamicsOld analysis(stage.Denoiser());
        analysis.StartAnalysis();
        analysis.AnalyseSample(&wave.project, 0, 2048);
    }
    const float* print = stage.Parameters().GetDenoiserBuffer("NBQKanal1");
    return std::vector<float>(print, print + 1024);
}

struct ConcurrentEngines : ModelFixture {
    KeptServiceTables kept;
};

} // namespace

TEST_F(ConcurrentEngines, TwoCompoundsMixWhileAThirdEngineLearnsAsEachDoesAlone)
{
    InstallRestorationServices();
    WaveProject wave(Noise(3 * 44100));
    const std::vector<float> first = MixThroughCompound(1), second = MixThroughCompound(2);
    const std::vector<float> print = LearnedPrint(wave);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_GT(print[500], 0.0f);

    std::vector<float> firstAtOnce, secondAtOnce, printAtOnce;
    {
        std::jthread a([&] { firstAtOnce = MixThroughCompound(1); });
        std::jthread b([&] { secondAtOnce = MixThroughCompound(2); });
        std::jthread c([&] { printAtOnce = LearnedPrint(wave); });
    }
    EXPECT_EQ(firstAtOnce, first);
    EXPECT_EQ(secondAtOnce, second);
    EXPECT_EQ(printAtOnce, print);
}
