// The mixdown of an arrangement into a new sample: the same sound as the
// wave-file mixdown of the range, placed where the mixed objects were, cut
// at the range's ends, or thrown away.
#include "EditingFixture.h"

#include "editing/ArrangementMixdown.h"
#include "editing/ObjectVolume.h"
#include "editing/WaveProjektObjects.h"

#include "audio/MixKernels.h"
#include "audio/Mixdown.h"
#include "audio/SampleBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace editing {
namespace {

class ArrangementMixdownTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        BuildDitherTable(1, 0.0);
        built = std::make_unique<ArrangementBuilder>(3);
        vip = built->vip;
        vip->pi_Periods = waveRate = 44100;
        vip->pi_FrameRate = 25.0;
        voice = FilledWaveProjekt("voice.wav", 6000, 2);
        drums = FilledWaveProjekt("drums.wav", 4000, 2);
        Place(voice, 0, 0);
        Place(drums, 1000, 1);
        vip->pi_Size = 6000;
    }
    void TearDown() override
    {
        built.reset();
        EditingTest::TearDown();
    }
    void Place(ProjektInfo* source, int32_t position, int32_t track)
    {
        SampleBase->sb_CurrentWaveProjekt = source;
        ASSERT_NE(CreateObjectsFromWaveProjekt(vip, position, track, WaveObjectStyle{}), nullptr);
    }
    // What the mix must sound like, made by sox from the sources' wave
    // files: both at the master's -6 dB, the drums 1000 frames later. The
    // sources' values play unchanged at the arrangement's rate.
    std::string SoxMix()
    {
        const std::string late = work + "/drums-late.wav", mix = work + "/sox-mix.wav";
        EXPECT_TRUE(loader::Run({"sox", "-D", "-r", "44100", WrittenWave(drums), late, "pad", "1000s"}));
        EXPECT_TRUE(
            loader::Run({"sox", "-D", "-m", "-v", "0.5", "-r", "44100", WrittenWave(voice), "-v", "0.5", late, mix}));
        return mix;
    }
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* vip = nullptr;
    ProjektInfo* voice = nullptr;
    ProjektInfo* drums = nullptr;
};

TEST_F(ArrangementMixdownTest, TheMixSoundsAsTheWaveMixdownAndTakesTheObjectsPlace)
{
    // The sources' values are still in memory pages: the mixdown writes
    // them to the files it plays from.
    const std::string reference = work + "/reference.wav";
    ASSERT_EQ(MixdownToWaveFile(vip, reference.c_str(), 6000, false, 0), 1);
    auto r = tev::test::RunPythonScript("editing/compare_waves.py", {SoxMix(), reference, "1"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string path = work + "/mix.HDP";
    ASSERT_EQ(MixdownToSample(vip, path.c_str(), MIXDOWN_REPLACE, 0, 6000, -1), 1);
    const std::vector<ObjectRow> rows = Rows(vip);
    ASSERT_EQ(rows, (std::vector<ObjectRow>{{0, 0, 6000, 0, 6000}}));
    ProjektInfo* mix = FirstEntry<PlayListEntry>(&built->Track(0)->si_PlayListEntryList)->ple_PI;
    ASSERT_NE(mix, nullptr);
    EXPECT_STREQ(mix->pi_FileName, "mix.HDP");
    EXPECT_TRUE(mix->pi_Flags & PI_FLAG_KEEP_FILES) << "a movie saved now refers to its files";
    r = tev::test::RunPythonScript("editing/compare_waves.py", {reference, WrittenWave(mix)});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// The arrangement renders through the float mix, which leaves the headroom
// shift aside; so the placed mix plays at unity and sounds as it was heard,
// whatever the shift.
TEST_F(ArrangementMixdownTest, ThePlacedMixSoundsAsHeardWhateverTheHeadroomShift)
{
    const std::string reference = work + "/reference.wav";
    ASSERT_EQ(MixdownToWaveFile(vip, reference.c_str(), 6000, false, 0), 1);
    vip->pi_ShiftBits = 2;
    const std::string path = work + "/shifted.HDP";
    ASSERT_EQ(MixdownToSample(vip, path.c_str(), MIXDOWN_REPLACE, 0, 6000, -1), 1);
    PlayListEntry* placed = FirstEntry<PlayListEntry>(&built->Track(0)->si_PlayListEntryList);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->ple_Volume, OBJECT_VOLUME_UNITY);
    const auto r = tev::test::RunPythonScript("editing/compare_waves.py", {reference, WrittenWave(placed->ple_PI)});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(ArrangementMixdownTest, ACutMixdownKeepsTheOutsideAndADiscardedOneLeavesNothing)
{
    const std::vector<ObjectRow> before = Rows(vip);
    const std::string discarded = work + "/gone.HDP";
    ASSERT_EQ(MixdownToSample(vip, discarded.c_str(), MIXDOWN_DISCARD, 0, 6000, -1), 1);
    EXPECT_EQ(Rows(vip), before);
    EXPECT_FALSE(std::filesystem::exists(discarded));
    EXPECT_FALSE(std::filesystem::exists(work + "/gone.WAV"));

    const std::string path = work + "/middle.HDP";
    ASSERT_EQ(MixdownToSample(vip, path.c_str(), MIXDOWN_CUT, 2000, 3000, 2), 1);
    EXPECT_EQ(Rows(vip), (std::vector<ObjectRow>{{0, 0, 2000, 0, 2000},
                                                 {0, 3000, 6000, 3000, 6000},
                                                 {1, 1000, 2000, 0, 1000},
                                                 {1, 3000, 5000, 2000, 4000},
                                                 {2, 2000, 3000, 0, 1000}}));
    EXPECT_EQ(MixdownToSample(vip, path.c_str(), MIXDOWN_CUT, 3000, 3000, 2), 0); // an empty range
}

} // namespace
} // namespace editing
