// A video file previewed through the transport as the user plays it: it
// goes into the smart-preview project, which plays and is the monitor's,
// and the transport's stop pauses it there.
#include "LoaderFixture.h"
#include "MediaClips.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "listeners/MusicServices.h"
#include "monitor/VideoMonitorServices.h"
#include "music/MusicInstall.h"
#include "music/SmartPreview.h"
#include "platform/media/AudioOutput.h"
#include "transport/PreviewStates.h"

#include <gtest/gtest.h>

namespace {

class SmartPreviewThroughTheTransport : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        UseVirtualAudioDevice(&device);
        InstallMusicServices();
    }
    void TearDown() override
    {
        StopPlaybackNow();
        // The device goes with the test: no unit may stay open on it.
        CloseAllPlayUnits();
        RemoveMusicServices();
        UseVirtualAudioDevice(nullptr);
        LoaderTest::TearDown();
    }
    CVirtualAudioDevice device;
};

TEST_F(SmartPreviewThroughTheTransport, AVideoPlaysInTheMonitorAndTheStopPausesIt)
{
    const std::string clip = MakeClip(dir / "media", ContainerClips()[0]);
    ASSERT_FALSE(clip.empty());
    ASSERT_TRUE(DoPreviewAction(6, clip.c_str())); // play the file as video
    ProjektInfo* preview = FindSmartPreviewProject();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(IsPlaying(nullptr, 0));
    EXPECT_EQ(GetPlayingProject(), preview);
    EXPECT_EQ(GetVideoMonitorProject(), preview);
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_SMARTPREVIEW_RUNNING);

    ASSERT_TRUE(DoPreviewAction(1, nullptr)); // stop
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_SMARTPREVIEW_PAUSED);
    EXPECT_EQ(GetVideoMonitorProject(), preview); // the paused file stays shown
}

// The user goes on to a file the preview cannot play: the last file's
// preview stops with it.
TEST_F(SmartPreviewThroughTheTransport, AFileThatCannotBePreviewedStopsThePreviewPlaying)
{
    const std::string clip = MakeClip(dir / "media", ContainerClips()[0]);
    ASSERT_FALSE(clip.empty());
    ASSERT_TRUE(DoPreviewAction(6, clip.c_str()));
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->StartedPlayback());
    ASSERT_TRUE(IsPlaying(nullptr, 0));
    const std::string notes = dir / "media/notes.txt";
    tev::test::WriteFileText(notes, "not a medium");
    EXPECT_FALSE(preview->PrepareFile(notes.c_str(), false, true));
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    EXPECT_FALSE(preview->StartedPlayback());
}

} // namespace
