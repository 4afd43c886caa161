// A video file previewed through the transport as the user plays it: it
// goes into the smart-preview project, which plays and is the monitor's,
// and the transport's stop pauses it there.
#include "LoaderFixture.h"
#include "MediaClips.h"

#include "audio/MixKernels.h"
#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/EffectFactory.h"
#include "listeners/MusicServices.h"
#include "monitor/VideoMonitorServices.h"
#include "music/MusicInstall.h"
#include "music/SmartPreview.h"
#include "platform/media/AudioOutput.h"
#include "tempo/TempoPitchCall.h"
#include "transport/PreviewStates.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include "TestSupport.h"

namespace {

class SmartPreviewThroughTheTransport : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        UseVirtualAudioDevice(&device);
        InstallMusicServices();
        // The sound of a file of another rate than the preview project's is
        // adapted by the effect chain of its object, as in the program.
        SetDspModuleFolder((tev::test::BinaryDir() + "/no-modules").c_str());
        FreeDspModules();
        BuildDitherTable(1, 0.0);
        InstallAudioEffectServices();
        InstallTempoServices();
    }
    void TearDown() override
    {
        StopPlaybackNow();
        // The device goes with the test: no unit may stay open on it.
        CloseAllPlayUnits();
        RemoveTempoServices();
        RemoveAudioEffectServices();
        SetDspModuleFolder(nullptr);
        RemoveMusicServices();
        UseVirtualAudioDevice(nullptr);
        LoaderTest::TearDown();
    }
    // The frequency of what the device played, as numpy finds it in the
    // wave file sox makes of the device's bytes at the rate it was opened at.
    double PlayedFrequency(const std::string& name)
    {
        const std::string raw = dir / (name + ".raw"), wav = dir / (name + ".wav");
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(device.Played().data()), std::streamsize(device.Played().size()));
        if (!loader::Run({"sox", "-t", "raw", "-r", std::to_string(PlayUnits[0].pu_SampleRate), "-e", "signed", "-b",
                          "16", "-c", "2", raw, wav}))
            return 0;
        const auto tone = tev::test::RunPythonScript("support/tone_frequency.py", {wav, "0.2", "1.2"});
        EXPECT_EQ(tone.exitCode, 0) << tone.output;
        double frequency = 0;
        std::istringstream(tone.output) >> frequency;
        return frequency;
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

// An MP3 (which the multi-audio module reads) and a wave file previewed in
// the 48 kHz preview project sound at their pitch whatever their own rate.
TEST_F(SmartPreviewThroughTheTransport, AFileSoundsAtItsPitchInThePreviewProject)
{
    struct Case {
        const char* name;
        int rate;
        const char* codec;
        int type;
    };
    for (const Case& c :
         {Case{"tone44.mp3", 44100, "libmp3lame", IFK_MULTI_AUDIO},
          Case{"tone48.mp3", 48000, "libmp3lame", IFK_MULTI_AUDIO}, Case{"tone44.wav", 44100, "pcm_s16le", IFK_WAVE}}) {
        SCOPED_TRACE(c.name);
        const std::string file = dir / (std::string("media/") + c.name);
        ASSERT_TRUE(loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                                 "-ac", "2", "-ar", std::to_string(c.rate), "-c:a", c.codec, file}));
        ASSERT_EQ(GetImportFileType(file.c_str(), __FILE__, __LINE__), c.type);
        CSmartPreviewObject* preview = GetSmartPreviewObject();
        ASSERT_TRUE(preview->PrepareFile(file.c_str(), false, true)); // as the transport asks
        ASSERT_NE(preview->Run(true, true), nullptr);
        ASSERT_TRUE(IsPlaying(nullptr, 0));
        EXPECT_EQ(PlayUnits[0].pu_SampleRate, 48000) << "the preview project's rate";
        device.ClearPlayed();
        for (int i = 0; i < 12; ++i) {
            device.Step(8192);
            DispatchWaveOutDoneMessages(0);
        }
        EXPECT_NEAR(PlayedFrequency(c.name), 440.0, 2.0);
        StopPlaybackNow();
    }
}

} // namespace
