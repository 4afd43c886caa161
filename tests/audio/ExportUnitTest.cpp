// Preparing a play unit for export rendering: the range and play-once mode
// are set, the buffer lengths follow the export frame rate only while the
// unit is prepared, and the effects start only when that succeeded.
#include "ModelFixture.h"

#include "audio/MixHooks.h"
#include "tests/support/MixServices.h"
#include "audio/PlayUnit.h"
#include "audio/PlayUnitBuffers.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ExportServices.h"
#include "audio/EffectServices.h"

#include <gtest/gtest.h>

namespace {

// Records what PrepareUnitForExport does to its surroundings, through hooks that stand in for the
// engine, export and effect services. SetUp installs the hooks; during a call they write what they
// are given, and the buffer lengths in force, into one shared record. The tests set the inputs in
// that record, make the call and read the counters back. The hooks take their answers from the
// same record, so assigning a fresh one also returns them to success at 25 frames a second.
struct ExportCalls {
    bool hasSettings = true;
    double frameRate = 25.0;
    bool prepareSucceeds = true;
    int closeAll = 0, prepared = 0, effectsStarted = 0, preparedMode = -1;
    // -1 is no valid length, so a hook that did not run cannot be mistaken for one that saw a
    // length of 0.
    int32_t studioBufferSeen = -1, waveBufferSeen = -1;
    ProjektInfo* playing = nullptr;
};
ExportCalls g_calls;

class ExportUnitTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        g_calls = ExportCalls{};
        ClearMixServices();
        GetAudioEngineServices().CloseAllPlayUnits = [] { ++g_calls.closeAll; };
        GetAudioEngineServices().SetPlayingProject = [](ProjektInfo* p) { g_calls.playing = p; };
        // The rate is written even when the answer is false, so only the return value tells the
        // caller that there are no settings.
        GetExportServices().GetExportFrameRate = [](ProjektInfo*, double* rate) {
            *rate = g_calls.frameRate;
            return g_calls.hasSettings;
        };
        GetAudioEngineServices().PrepareUnitForProject = [](PlayUnit*, ProjektInfo*, int mode) {
            ++g_calls.prepared;
            g_calls.preparedMode = mode;
            // The new lengths hold only during this call, so they are copied here; afterwards the
            // old ones are back.
            g_calls.studioBufferSeen = SampleBase->sb_StudioBuffer;
            g_calls.waveBufferSeen = SampleBase->sb_WaveBuffer;
            return g_calls.prepareSucceeds;
        };
        GetEffectServices().StartUnitEffects = [](PlayUnit*) { ++g_calls.effectsStarted; };
        NewList(&project.pi_SampleInfoList, &project.pi_SampleInfoCount);
        project.pi_Kind = PROJEKT_KIND_VIP;
        project.pi_Periods = 48000;
        // A bit other than 0x8, so that assigning the mode instead of adding the play-once bit
        // would show.
        project.pi_PlayMode = 0x10;
    }
    void TearDown() override
    {
        ClearMixServices();
        ModelFixture::TearDown();
    }
    ProjektInfo project{};
    PlayUnit unit{};
};

TEST_F(ExportUnitTest, BufferOfTwoVideoFramesWhilePreparing)
{
    struct Case {
        double frameRate;
        int32_t expectedBuffer;
    };
    // The length is 2 x 48000 / rate with the fraction cut off: 96000 / 29.97 = 3203.2 gives 3203.
    const Case cases[] = {
        {25.0, 3840},             // 2 x 48000 / 25
        {0.0, 3840},              // no rate in the settings: 25
        {30000.0 / 1001.0, 3203}, // truncated
        {60.0, 1600},
    };
    const int32_t studio = SampleBase->sb_StudioBuffer, wave = SampleBase->sb_WaveBuffer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameRate);
        g_calls = ExportCalls{};
        g_calls.frameRate = c.frameRate;
        EXPECT_EQ(PrepareUnitForExport(&project, 1000, 97000, &unit, 3), 1);
        EXPECT_EQ(g_calls.studioBufferSeen, c.expectedBuffer);
        EXPECT_EQ(g_calls.waveBufferSeen, c.expectedBuffer);
        EXPECT_EQ(g_calls.preparedMode, 3);
        EXPECT_EQ(g_calls.effectsStarted, 1);
        EXPECT_EQ(g_calls.closeAll, 1);
        EXPECT_EQ(g_calls.playing, &project);
        EXPECT_EQ(SampleBase->sb_StudioBuffer, studio); // restored
        EXPECT_EQ(SampleBase->sb_WaveBuffer, wave);
    }
    EXPECT_EQ(project.RangeInfo.ri_Left, 1000);
    EXPECT_EQ(project.RangeInfo.ri_Right, 97000);
    // The project is shared by the four cases, so setting the bit again must change nothing.
    EXPECT_EQ(project.pi_PlayMode, 0x10u | 0x8u); // plays once, other bits kept
}

// The call can stop at three points: before any service is used, before the unit is prepared, or
// after the unit refused.
TEST_F(ExportUnitTest, FailuresStartNoEffectsAndRestoreTheBuffers)
{
    const int32_t studio = SampleBase->sb_StudioBuffer, wave = SampleBase->sb_WaveBuffer;

    // Without export settings the unit is not prepared, but the range and
    // the playing project are already set.
    g_calls.hasSettings = false;
    EXPECT_EQ(PrepareUnitForExport(&project, 10, 20, &unit, 1), 0);
    EXPECT_EQ(g_calls.prepared, 0);
    EXPECT_EQ(g_calls.effectsStarted, 0);
    EXPECT_EQ(g_calls.closeAll, 1);
    EXPECT_EQ(g_calls.playing, &project);
    EXPECT_EQ(project.RangeInfo.ri_Left, 10);
    EXPECT_EQ(project.RangeInfo.ri_Right, 20);

    // The unit refuses the project.
    g_calls = ExportCalls{};
    g_calls.prepareSucceeds = false;
    EXPECT_EQ(PrepareUnitForExport(&project, 10, 20, &unit, 1), 0);
    EXPECT_EQ(g_calls.prepared, 1);
    EXPECT_EQ(g_calls.effectsStarted, 0);
    // The refusal comes while the export lengths are in force, so the failing path has to put the
    // old ones back too.
    EXPECT_EQ(SampleBase->sb_StudioBuffer, studio);
    EXPECT_EQ(SampleBase->sb_WaveBuffer, wave);

    // No project or no unit: nothing is touched.
    g_calls = ExportCalls{};
    EXPECT_EQ(PrepareUnitForExport(nullptr, 0, 1, &unit, 1), 0);
    EXPECT_EQ(PrepareUnitForExport(&project, 0, 1, nullptr, 1), 0);
    EXPECT_EQ(g_calls.closeAll, 0);
}

} // namespace
