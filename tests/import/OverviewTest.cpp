/*
 * Checks how peak overviews are computed from sample data: a block of 128 frames becomes one value
 * per channel, the largest absolute value found in it. The fixture creates a project in a
 * temporary folder, Fill writes raw values into its sample, BuildOverviewRange computes the peaks,
 * and Read fetches them back from the sample's si_Overview. The audio engine is started before a
 * project is created, and the projects are deleted before it is shut down. The draw mode options
 * outlive a test, so teardown sets them back to 0.
 */
#include "import/Overviews.h"

#include "audio/SampleBase.h"
#include "audio/VPointer.h"
#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/records/ModelRecords.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Overview : public ::testing::Test {
protected:
    void SetUp() override
    {
        tev::test::IsolateUserFolders(dir.Path());
        InstallAudioEngineLinks();
        ASSERT_EQ(InitAudioEngine(), 1);
    }
    void TearDown() override
    {
        for (ProjektInfo* p : projects)
            DeleteProjekt(p);
        SetArrangerDrawModeOptions(0);
        ExitAudioEngine();
        RemoveAudioEngineLinks();
    }
    SampleInfo* NewSample(int32_t frames, int32_t bits, uint32_t flags)
    {
        // Kept in a member so that the pointer passed in params outlives this call.
        folder = dir.Path().string() + "/";
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = flags;
        params.nsp_Bits = bits;
        params.nsp_Length = frames;
        params.npp_Name = "ov.hdp";
        params.npp_Folder = folder.c_str();
        ProjektInfo* p = CreateProjekt(&params, 0);
        EXPECT_NE(p, nullptr);
        projects.push_back(p);
        SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        EXPECT_NE(s->si_Overview, nullptr);
        return s;
    }
    // Values are in the sample's own units, not scaled to 1.0; for stereo they alternate between
    // the two channels.
    static void Fill(SampleInfo* s, const std::vector<float>& values)
    {
        VPointer* w = CreateVPointer(s, 0, VP_WRITE, s->si_BytesPerSample, __FILE__, __LINE__);
        for (float v : values)
            WriteSampleFromFloat(w, v);
        FreeVPointer(w, __FILE__, __LINE__);
    }
    static std::vector<float> Read(SampleInfo* s, int count)
    {
        std::vector<float> out;
        VPointer* r = CreateVPointer(s, 0, VP_READ, s->si_BytesPerSample, __FILE__, __LINE__);
        for (int i = 0; i < count; ++i)
            out.push_back(ReadSampleAsFloat(r));
        FreeVPointer(r, __FILE__, __LINE__);
        return out;
    }

    tev::test::TempDir dir;
    std::string folder;
    std::vector<ProjektInfo*> projects;
    // Must stand before scope, which is built from it and is destroyed first.
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
};

TEST_F(Overview, PeaksOfMonoBlocksAndTheLimits)
{
    SampleInfo* s16 = NewSample(1024, 16, MF_MEMORY);
    std::vector<float> values(1024, 0.0f);
    for (int i = 0; i < 128; ++i)
        values[i] = -32768.0f; // block 0: only the most negative value
    values[200] = 1000.0f;     // block 1: positive peak
    values[300] = -2000.0f;    // block 2: negative peak
    Fill(s16, values);
    // The filler is not 0, so the zeros expected for silent blocks prove that those blocks were
    // written.
    Fill(s16->si_Overview, std::vector<float>(8, 555.0f));
    ASSERT_EQ(BuildOverviewRange(s16, 0, 1024, true), 1);
    // Index 200 falls in block 1 (128 to 255) and index 300 in block 2 (256 to 383). The absolute
    // value of -32768 does not fit in 16 bits, so block 0 is cut to 32767.
    std::vector<float> expected = {32767, 1000, 2000, 0, 0, 0, 0, 0};
    EXPECT_EQ(Read(s16->si_Overview, 8), expected);
    EXPECT_FALSE(sink.Events(UiEventKind::ProgressBegin).empty());

    SampleInfo* s8 = NewSample(384, 8, MF_MEMORY);
    s8->si_MaxValue = 127;
    std::vector<float> bytes(384, 0.0f);
    bytes[0] = -128, bytes[1] = 5;   // {-128, 5}: 127
    bytes[128] = -3, bytes[129] = 5; // {-3, 5}: 5
    bytes[256] = -7, bytes[257] = 5; // {-7, 5}: 7
    Fill(s8, bytes);
    ASSERT_EQ(BuildOverviewRange(s8, 0, 10000, false), 1) << "a range past the end is cut";
    expected = {127, 5, 7};
    EXPECT_EQ(Read(s8->si_Overview, 3), expected);

    SampleInfo* f = NewSample(256, 32, MF_MEMORY);
    // Checked only when asking for 32 bits gave samples of four bytes.
    if (f->si_BytesPerSample == 4) {
        std::vector<float> floats(256, 0.0f);
        floats[0] = -1.5f, floats[1] = 0.25f;
        Fill(f, floats);
        BuildOverviewRange(f, 0, 256, false);
        EXPECT_FLOAT_EQ(Read(f->si_Overview, 1)[0], 1.5f) << "no limit for float mono";
    }
}

TEST_F(Overview, StereoBlocksSwitchAndChains)
{
    SampleInfo* s = NewSample(1000, 16, MF_MEMORY | MF_STEREO);
    ASSERT_EQ(s->si_Channels, 2);
    s->si_MaxValue = 32767;
    std::vector<float> values(2000, 0.0f);
    values[2 * 160] = 7777;                          // outside the range asked for
    values[2 * 10] = 100, values[2 * 10 + 1] = -300; // first block (128 frames)
    values[2 * 140] = -50, values[2 * 140 + 1] = 60; // second block (22 frames)
    Fill(s, values);
    Fill(s->si_Overview, std::vector<float>(4, 9.0f));
    // With 0x4 set the call still returns 1, but the filler values in the overview stay.
    SetArrangerDrawModeOptions(0x4);
    EXPECT_EQ(BuildOverviewRange(s, 0, 300, false), 1);
    EXPECT_EQ(Read(s->si_Overview, 4), std::vector<float>(4, 9.0f)) << "switched off: nothing computed";
    SetArrangerDrawModeOptions(0);
    // The range counts single values, not frames: 300 values are 150 stereo frames, so block 1
    // covers only frames 128 to 149 and the 7777 at frame 160 stays out.
    ASSERT_EQ(BuildOverviewRange(s, 0, 300, false), 1);
    std::vector<float> expected = {100, 300, 50, 60};
    EXPECT_EQ(Read(s->si_Overview, 4), expected);

    // A sample whose last block is partial: its overview is not overrun.
    SampleInfo* short1 = NewSample(150, 16, MF_MEMORY);
    Fill(short1, std::vector<float>(150, -20.0f));
    ASSERT_EQ(BuildOverviewRange(short1, 0, 150, false), 1);
    // 150 / 128 gives one whole block; the remaining 22 frames get no entry.
    EXPECT_EQ(short1->si_Overview->si_Size, 1);
    EXPECT_EQ(Read(short1->si_Overview, 1), std::vector<float>{20});

    EXPECT_EQ(BuildOverviewsForProject(nullptr, 0, 10), 0);
    EXPECT_EQ(BuildOverviewsForProject(projects[0], 0, 1000), 1);
    EXPECT_EQ(RebuildAllOverviews(projects[0], false), 1);
    UpdateOverviewChainFrom(s, 0);
    // Frame 160 now counts, so the first channel's peak in block 1 rises from 50 to 7777, while
    // the second channel keeps 60.
    expected = {100, 300, 7777, 60};
    EXPECT_EQ(Read(s->si_Overview, 4), expected) << "the whole sample";
}

} // namespace
