// The media explorer's insert run with a real file: each previewed range
// lands in the mixer's project at the run's position and the position moves
// on by the range.
#include "ArrangementBuilder.h"
#include "LoaderFixture.h"

#include "transport/PreviewTakes.h"

#include "editing/VirtClip.h"
#include "listeners/MixerServices.h"
#include "model/Queries.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Read by the mixer hook, which captures nothing. It points into a builder local to the test, so
// TearDown clears it.
ProjektInfo* g_mix = nullptr;

class PreviewInsertRun : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        GetMixerServices().GetMixerProject = [] { return g_mix; };
    }
    void TearDown() override
    {
        // The run is global and still names the test's project as its target, so it is emptied
        // before the next test.
        GetPreviewInsertRun() = {};
        GetMixerServices().GetMixerProject = nullptr;
        g_mix = nullptr;
        LoaderTest::TearDown();
    }
    // Lists the start and end of each object on the project's first track, in list order.
    static std::vector<std::pair<int32_t, int32_t>> Objects(ProjektInfo* project)
    {
        std::vector<std::pair<int32_t, int32_t>> spans;
        for (PlayListEntry* o : ObjectsOf(FirstEntry<SampleInfo>(&project->pi_SampleInfoList)))
            spans.emplace_back(o->ple_StartZeit, o->ple_EndZeit);
        return spans;
    }
};

TEST_F(PreviewInsertRun, RangesLandOneAfterTheOther)
{
    const std::string wav = Tone("take.wav", 44100, 2, 1.0);
    ArrangementBuilder mix(1, false);
    // The project runs at the rate of the tone, so a range of 8000 samples in the file also takes
    // 8000 in the project.
    mix.vip->pi_Periods = 44100;
    mix.vip->pi_Flags |= 0x200;
    mix.Add(0, 20000, 30000, MF_STEREO);
    g_mix = mix.vip;
    GetPreviewInsertRun() = {mix.vip, 1000, 0};

    AddFileInfo range;
    range.FileName = wav;
    range.Start = 0;
    range.End = 8000;
    ASSERT_TRUE(InsertPreviewRangeIntoMix(range));
    EXPECT_EQ(GetPreviewInsertRun().target, mix.vip) << "the run goes on";
    // The start 1000 plus the range's 8000; the second insert adds 8000 again and gives 17000.
    EXPECT_EQ(GetPreviewInsertRun().position, 9000);
    ASSERT_TRUE(InsertPreviewRangeIntoMix(range));
    EXPECT_EQ(GetPreviewInsertRun().position, 17000);
    const auto objects = Objects(mix.vip);
    ASSERT_GE(objects.size(), 3u);
    EXPECT_EQ(objects[0], std::make_pair(1000, 9000));
    EXPECT_EQ(objects[1], std::make_pair(9000, 17000));
    // 20000 + 2 x 8000 = 36000 and 30000 + 16000 = 46000, so the object keeps its length.
    EXPECT_EQ(objects[2], std::make_pair(36000, 46000)) << "the next object moved by the two ranges";
}

} // namespace
