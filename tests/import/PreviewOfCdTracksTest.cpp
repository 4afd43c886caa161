// After the CD copy tests: their progress window reads the screen, which
// the playback before it leaves changed.
#include "CdImageFixture.h"

namespace {

class CdTrackPreview : public CdAudioTracks {};

TEST_F(CdTrackPreview, ThePreviewPlaysTheTracksSamplesAtHalfVolumeWithoutAProject)
{
    VirtualAudio audio;
    ASSERT_TRUE(StartCdPreview("D:\\Track02.cda", nullptr));
    for (int i = 0; i < 500 && audio.device.Played().size() < two.size(); ++i) {
        audio.device.Step(4410);
        DispatchWaveOutDoneMessages(0);
    }
    StopPlaybackNow();
    const std::vector<uint8_t>& played = audio.device.Played();
    ASSERT_GE(played.size(), two.size());
    size_t wrong = 0;
    for (size_t i = 0; i < two.size() / 2; ++i) {
        const int16_t source = int16_t(uint8_t(two[2 * i]) | uint8_t(two[2 * i + 1]) << 8);
        const int16_t heard = int16_t(played[2 * i] | played[2 * i + 1] << 8);
        wrong += heard != int16_t(float(source) * 0.5f);
    }
    EXPECT_EQ(wrong, 0u);
    // The CD entries' removal at exit lets go of the drive the preview read.
    ASSERT_TRUE(StartCdPreview("D:\\Track02.cda", nullptr));
    StopPlaybackNow();
    RemoveCdAudioServices();
    std::vector<uint8_t> after(4096, 1);
    EXPECT_EQ(FillCdPreviewBuffer(after.data(), int32_t(after.size())), 0);
    InstallCdAudioServices();
    EXPECT_FALSE(StartCdPreview("D:\\Track09.cda", nullptr));
    EXPECT_FALSE(StartCdPreview((temp / "waves").c_str(), nullptr));
}

} // namespace
