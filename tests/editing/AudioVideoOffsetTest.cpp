// The sound of an object shifted against its picture by whole frames: the
// material slides inside the object by the samples of the frames (1920 at
// 25 frames and 48000 samples a second), and a reset takes back exactly the
// dialog's total.
#include "EditingFixture.h"

#include "editing/AudioVideoOffset.h"
#include "editing/WaveProjektObjects.h"

#include "audio/SampleBase.h"
#include "model/Undo.h"

#include <gtest/gtest.h>

namespace editing {
namespace {

class AudioVideoOffsetTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        built = std::make_unique<ArrangementBuilder>(2);
        vip = built->vip;
        vip->pi_Periods = 48000;
        vip->pi_FrameRate = 25.0;
        SampleBase->sb_CurrentWaveProjekt = FilledWaveProjekt("voice.wav", 480000, 2);
        object = CreateObjectsFromWaveProjekt(vip, 0, 0, WaveObjectStyle{});
        ASSERT_NE(object, nullptr);
        // The object starts inside its material, so it can slide both ways.
        ShiftAudioByFrames(vip, object, 50, false, false);
        object->ple_AVOffset = 0;
        start = object->ple_StartSample;
        CreateUndoProjekt(vip);
    }
    void TearDown() override
    {
        built.reset();
        EditingTest::TearDown();
    }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* vip = nullptr;
    PlayListEntry* object = nullptr;
    int64_t start = 0;
};

TEST_F(AudioVideoOffsetTest, FramesSlideTheMaterialAndAResetTakesBackTheTotal)
{
    ASSERT_EQ(start, 96000);
    const int32_t snapshots = vip->pi_UndoPICount;
    ShiftAudioByFrames(vip, object, 1, false, false);
    EXPECT_EQ(object->ple_StartSample, start + 1920);
    EXPECT_EQ(object->ple_AVOffset, 1920);
    EXPECT_EQ(vip->pi_UndoPICount, snapshots + 1);
    ShiftAudioByFrames(vip, object, 5, false, false);
    ShiftAudioByFrames(vip, object, -1, false, false);
    EXPECT_EQ(object->ple_StartSample, start + 5 * 1920);
    ShiftAudioByFrames(vip, object, 0, true, false);
    EXPECT_EQ(object->ple_StartSample, start);
    EXPECT_EQ(object->ple_AVOffset, 0);
    // Reset first: the new shift counts alone.
    ShiftAudioByFrames(vip, object, 2, false, false);
    ShiftAudioByFrames(vip, object, -3, false, true);
    EXPECT_EQ(object->ple_StartSample, start - 3 * 1920);
    EXPECT_EQ(object->ple_AVOffset, -3 * 1920);
}

} // namespace
} // namespace editing
