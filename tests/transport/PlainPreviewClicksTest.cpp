// Files played one after another as the explorer plays them, through the
// preview state machine into the plain file preview on the virtual device:
// a second file takes over from the first, the same file again stops it.
#include "LoaderFixture.h"

#include "audio/PlayUnit.h"
#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "core/MainFrameServices.h"
#include "mainframe/MediaPreview.h"
#include "platform/media/AudioOutput.h"
#include "transport/PreviewStates.h"

#include <gtest/gtest.h>

namespace {

class PlainPreviewClicks : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        UseVirtualAudioDevice(&device);
        ResetPreviewEnvironment();
        ResetPreviewContext();
        GetMainFrameServices().PlayWave = [](const char* path) { return BOOL(PlayWave(path)); };
    }
    void TearDown() override
    {
        StopPlaying();
        CloseAllPlayUnits();
        DispatchWaveOutDoneMessages(0);
        GetMainFrameServices().PlayWave = nullptr;
        ResetPreviewContext();
        UseVirtualAudioDevice(nullptr);
        LoaderTest::TearDown();
    }
    CVirtualAudioDevice device;
};

TEST_F(PlainPreviewClicks, ASecondFileTakesOverAndTheSameFileAgainStops)
{
    const std::string first = Tone("first.wav", 44100, 2, 2.0);
    const std::string second = Encode(Tone("second.wav", 32000, 2, 2.0), "second.mp3", "libmp3lame");
    ASSERT_TRUE(DoPreviewAction(2, first.c_str()));
    ASSERT_TRUE(IsPlaying(nullptr, 0));
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_PLAYWAVE_AUDIO_PREVIEW_RUNNING);
    EXPECT_EQ(PlayUnits[0].pu_SourceKind, PU_SOURCE_PREVIEW_FILES);
    ASSERT_TRUE(DoPreviewAction(2, second.c_str()));
    EXPECT_TRUE(IsPlaying(nullptr, 0));
    EXPECT_EQ(PlayUnits[0].pu_SourceKind, PU_SOURCE_STREAM_PLAYER) << "the second file plays";
    EXPECT_EQ(PlayUnits[0].pu_SampleRate, 32000);
    ASSERT_TRUE(DoPreviewAction(2, second.c_str()));
    EXPECT_FALSE(IsPlaying(nullptr, 0)) << "the same file again stops it";
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_NONE);
}

} // namespace
