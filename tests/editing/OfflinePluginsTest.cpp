// The offline plug-in chain applied to a wave project: the installed
// amplifier against sox's own volume change of the same wave, with values
// beyond 16 bits saturated as sox clips them, and a range that leaves the
// rest of the project as it was.
#include "EditingFixture.h"

#include "editing/OfflinePlugins.h"

#include "audio/FilterGraph.h"
#include "audio/MixHooks.h"
#include "audio/PluginHost.h"
#include "platform/plugins/AudioPlugins.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace editing {
namespace {

class OfflinePluginsTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        GetDxPluginHost().Reset();
        EnsureDxPluginHost();
    }
    void TearDown() override
    {
        CloseOfflineChain();
        GetDxPluginHost().Reset();
        EditingTest::TearDown();
    }
    // A chain of the stereo amplifier at `gain` for the project.
    void AmplifierChain(ProjektInfo* p, float gain)
    {
        FilterGraph* chain = CreateOfflineChain(p);
        ASSERT_NE(chain, nullptr);
        const int32_t index = GetDxPluginHost().IndexOfName("Mono Amplifier");
        ASSERT_GE(index, 0) << "the ladspa-sdk package is not installed";
        ASSERT_EQ(chain->InsertPlugin(-1, index, nullptr, false), 0);
        chain->Plugin(0)->plugin->SetControl(0, gain);
    }
    std::string SoxVolume(const std::string& in, const char* name, const char* gain)
    {
        const std::string out = work + "/" + name;
        EXPECT_TRUE(loader::Run({"sox", "-D", in, out, "vol", gain}));
        return out;
    }
};

TEST_F(OfflinePluginsTest, TheAmplifierMatchesSoxAndSaturatesWhereSoxClips)
{
    for (const auto& [gain, text] : {std::pair{0.5f, "0.5"}, std::pair{4.0f, "4"}}) {
        ProjektInfo* p = FilledWaveProjekt(gain < 1 ? "half.wav" : "loud.wav", 20000, 2);
        ASSERT_NE(p, nullptr);
        const std::string original = work + "/original-" + text + ".wav";
        std::filesystem::copy_file(WrittenWave(p), original);
        AmplifierChain(p, gain);
        EXPECT_EQ(ProcessOfflineRange(p, 0, p->pi_Size), 3); // 8192-frame blocks
        const auto r = tev::test::RunPythonScript(
            "editing/compare_waves.py",
            {SoxVolume(original, (std::string("sox-") + text + ".wav").c_str(), text), WrittenWave(p), "1"});
        EXPECT_EQ(r.exitCode, 0) << "gain " << text << ": " << r.output;
    }
}

TEST_F(OfflinePluginsTest, ARangeShorterThanABlockChangesOnlyItsFramesAndAnEmptyChainNone)
{
    ProjektInfo* p = FilledWaveProjekt("range.wav", 3000, 2);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    const std::vector<int32_t> before = Values(s);
    CreateOfflineChain(p);
    EXPECT_EQ(ProcessOfflineRange(p, 0, 3000), 1);
    EXPECT_EQ(Values(s), before);

    AmplifierChain(p, 0.0f);
    EXPECT_EQ(ProcessOfflineRange(p, 1000, 500), 1);
    const std::vector<int32_t> after = Values(s);
    for (size_t i = 0; i < after.size(); ++i) {
        const bool inside = i >= 2000 && i < 3000;
        ASSERT_EQ(after[i], inside ? 0 : before[i]) << i;
    }
}

TEST_F(OfflinePluginsTest, ThePreviewIsHeardWithoutChangingTheProject)
{
    ProjektInfo* p = FilledWaveProjekt("preview.wav", 3000, 2);
    ProjektInfo* other = FilledWaveProjekt("other.wav", 3000, 2);
    ASSERT_NE(p, nullptr);
    AmplifierChain(p, 0.5f);
    std::vector<int16_t> played = {1000, -2000, 300, 32767};
    const std::vector<int16_t> original = played;
    const std::vector<int16_t> halved = {500, -1000, 150, 16384};

    PreviewOfflineBuffer(p, played.data(), 2, 2); // the editor does not preview yet
    EXPECT_EQ(played, original);
    SetOfflinePreview(true);
    PreviewOfflineBuffer(other, played.data(), 2, 2); // another project plays
    EXPECT_EQ(played, original);
    Call(GetMixEffectServices().PreviewOfflineBuffer, p, played.data(), 2, 2);
    EXPECT_EQ(played, halved);
    EXPECT_EQ(ProcessOfflineRange(p, 0, 0), 0); // nothing applied to the project
    CloseOfflineChain();
    EXPECT_FALSE(IsOfflinePreviewOn());
}

} // namespace
} // namespace editing
