// The plain file preview in the video monitor: a video's pictures from its
// start, moved on by the monitor's preview step until its end, and a still
// picture, read back from the screen.
#include "mainframe/MediaPreview.h"

#include "tests/monitor/MonitorWindow.h"
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/LoaderFixture.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/VirtualAudio.h"

#include "audio/PlayUnit.h"
#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "core/MainFrameServices.h"
#include "import/StreamPlayer.h"
#include "listeners/MonitorServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "platform/media/AudioOutput.h"
#include "shell/SaveSampleBase.h"
#include "transport/TransportCommands.h"
#include "monitor/VideoMonitorServices.h"
#include "platform/user/Timer.h"
#include "titles/TitlePreset.h"
#include "titles/TitlePreview.h"
#include "titles/TitlesInstall.h"
#include "transport/PreviewStates.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// Each test makes its media with ffmpeg, previews it in a monitor of 320 x 240 on a virtual screen
// and reads the pixels back. Time stands still unless a test moves the user clock, so what a
// preview shows depends on the steps the test takes and not on the speed of the machine.
class PlainFilePreview : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // The clock must be manual before any preview starts, since the previews measure their
        // progress by it.
        UseManualUserClock(10000);
        SetVirtualScreenSize(800, 600);
        parent = MakeScreenWindow();
        monitor = OpenMonitorIn(parent, 320, 240);
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(monitor, nullptr);
        InstallMonitorServices();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of set-up: the services that use the monitor, the
        // monitor, then its parent window. The messages left over from destroying them are pumped
        // before the real clock returns.
        RemoveMonitorServices();
        DestroyVideoMonitor();
        DestroyWindow(parent);
        PumpWindowMessages();
        UseRealUserClock();
        LoaderTest::TearDown();
    }
    // Runs ffmpeg with the given inputs and options and returns the path of the result. The path
    // is added last because ffmpeg takes the options before an output file as belonging to it; -y
    // lets it overwrite an existing file.
    std::string Make(const std::string& name, const std::vector<std::string>& input)
    {
        std::string path = dir / ("media/" + name);
        std::vector<std::string> argv{"ffmpeg", "-v", "error", "-y"};
        argv.insert(argv.end(), input.begin(), input.end());
        argv.push_back(path);
        loader::Run(argv);
        return path;
    }
    // The centre of the monitor's picture.
    static COLORREF Centre() { return ComposeScreen().ColorAt(6 + 160, 3 + 120); }

    HWND parent = nullptr;
    CTheNewTrakoGraphics* monitor = nullptr;
};

// Compares each channel with a tolerance, since lossy encoding shifts the colours. Against 255 a
// channel of 216 still passes and 215 does not.
bool IsNear(COLORREF c, int r, int g, int b)
{
    return std::abs(GetRValue(c) - r) < 40 && std::abs(GetGValue(c) - g) < 40 && std::abs(GetBValue(c) - b) < 40;
}

std::string Rgb(COLORREF c)
{
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// A clip red for its first second and green for its second.
TEST_F(PlainFilePreview, AVideoShowsFromItsStartAndMovesOnUntilItsEnd)
{
    // The filter joins two clips of 25 pictures each into one video of two seconds.
    const std::string clip = Make("two.mp4", {"-f", "lavfi", "-i", "color=c=red:s=64x48:r=25:d=1", "-f", "lavfi", "-i",
                                              "color=c=0x00FF00:s=64x48:r=25:d=1", "-filter_complex",
                                              "[0][1]concat=n=2:v=1", "-c:v", "mpeg4", "-q:v", "2"});
    MonitorServices& services = GetMonitorServices();
    ASSERT_TRUE(PlayWave(clip.c_str()));
    EXPECT_TRUE(IsPreviewRunningFor(clip.c_str()));
    EXPECT_TRUE(services.IsVideoMonitorPreviewActive());
    // The first picture is there right after the call, before any timer step.
    EXPECT_TRUE(IsNear(Centre(), 255, 0, 0)) << Rgb(Centre());
    // 1500 ms falls into the second half of the clip, which is green; the timer step then brings
    // the matching picture to the screen.
    AdvanceUserClock(1500);
    PreviewTimerTick();
    EXPECT_TRUE(IsNear(Centre(), 0, 255, 0)) << Rgb(Centre());
    EXPECT_TRUE(services.IsVideoMonitorPreviewActive());
    AdvanceUserClock(1000); // past its end: the step ends the preview
    PreviewTimerTick();
    EXPECT_FALSE(services.IsVideoMonitorPreviewActive());
    EXPECT_FALSE(IsPreviewRunningFor(clip.c_str()));

    // Started again, a second call while it runs stops it.
    ASSERT_TRUE(PlayWave(clip.c_str()));
    EXPECT_TRUE(IsPreviewRunningFor(clip.c_str()));
    // The call reports success although it stops the preview, so its result does not tell whether
    // something is running now.
    ASSERT_TRUE(PlayWave(clip.c_str()));
    EXPECT_FALSE(IsPreviewRunningFor(clip.c_str()));
    EXPECT_FALSE(services.IsVideoMonitorPreviewActive());
}

// An MPEG of pictures and a tone in the stream player: its pictures follow
// its sound in the monitor while the tone reaches the output; without sound
// they follow the clock until their end. Each picture read traces its times.
TEST_F(PlainFilePreview, TheStreamPlayersPicturesFollowItsSound)
{
    VirtualAudio audio;
    // The capture starts before the player opens so that the reads of both clips are in the log.
    tev::test::TraceCapture trace("stream-player-pictures.log");
    const std::vector<std::string> pictures = {"-f", "lavfi", "-i", "color=c=red:s=64x48:r=25:d=1",
                                               "-f", "lavfi", "-i", "color=c=0x00FF00:s=64x48:r=25:d=1"};
    std::vector<std::string> withSound = pictures;
    // The tone is the third input, hence 2:a. The joined pictures need the label [v] because, once
    // streams are mapped by hand, ffmpeg writes just the ones named.
    for (const char* argument : {"-f",
                                 "lavfi",
                                 "-i",
                                 "sine=frequency=1000:sample_rate=44100:duration=2",
                                 "-filter_complex",
                                 "[0][1]concat=n=2:v=1[v]",
                                 "-map",
                                 "[v]",
                                 "-map",
                                 "2:a",
                                 "-c:v",
                                 "mpeg1video",
                                 "-q:v",
                                 "2",
                                 "-c:a",
                                 "mp2",
                                 "-ac",
                                 "2",
                                 "-f",
                                 "mpeg"})
        withSound.push_back(argument);
    const std::string clip = Make("two.mpg", withSound);
    ASSERT_TRUE(OpenVideoStreamPlayer(clip.c_str()));
    VideoStreamTick();
    EXPECT_TRUE(IsNear(Centre(), 255, 0, 0)) << Rgb(Centre());
    for (int i = 0; i < 16; ++i) { // 1.6 s of sound
        // One step plays 4410 samples, a tenth of a second at 44100. The user clock is not moved
        // in this loop, so the green picture afterwards can only come from following the sound.
        audio.device.Step(4410);
        // Finished sound blocks are reported by messages. They are dispatched after each step so
        // that the player can go on supplying sound.
        DispatchWaveOutDoneMessages(0);
    }
    PreviewTimerTick(); // the transport's timer moves the player on
    EXPECT_TRUE(IsNear(Centre(), 0, 255, 0)) << Rgb(Centre());
    EXPECT_TRUE(IsVideoStreamPlayerOpen());

    // Checks what reached the output device, so the sound is known to have played and not just to
    // have driven the pictures.
    EXPECT_NEAR(PlayedToneFrequency(audio.device, dir.Path(), "0.2", "1.2"), 1000.0, 2.0);
    // The first player is closed before the silent clip opens, so the checks below concern the
    // second clip alone.
    CloseVideoStreamPlayer();

    std::vector<std::string> silent = pictures;
    silent.insert(silent.end(), {"-filter_complex", "[0][1]concat=n=2:v=1", "-c:v", "mpeg4", "-q:v", "2"});
    const std::string mute = Make("mute.avi", silent);
    ASSERT_TRUE(OpenVideoStreamPlayer(mute.c_str()));
    // With no sound to follow, the position comes from the user clock, which has to be moved by
    // hand.
    AdvanceUserClock(1600);
    VideoStreamTick();
    EXPECT_TRUE(IsNear(Centre(), 0, 255, 0)) << Rgb(Centre());
    // The times are in units of 100 ns: 1.6 s is 16000000, and one picture of 1/25 s lasts 400000.
    EXPECT_TRUE(trace.Contains("read ok: 16000000 16400000")); // frame 40 at 25 a second
    AdvanceUserClock(1000);                                    // past its last picture the player ends
    VideoStreamTick();
    EXPECT_FALSE(IsVideoStreamPlayerOpen());
}

// Beside a movie that plays, a video is shown for its length, and a second
// call ends its preview while the movie goes on.
TEST_F(PlainFilePreview, BesideAPlayingMovieASecondCallEndsTheVideosPreview)
{
    CVirtualAudioDevice device;
    // The device is a local object, so it must be taken out of use again before the test returns.
    UseVirtualAudioDevice(&device);
    ArrangementBuilder movie(1);
    const std::string wav = Tone("song.wav", 44100, 2, 1.0);
    ProjektInfo* song = LoadProjectDefault(wav.c_str(), nullptr, 0, 0);
    ASSERT_NE(song, nullptr);
    PlayListEntry* object = CreatePlayListEntry(__FILE__, __LINE__);
    // The object refers to the loaded sound both as a project and by its first sample entry. The
    // entry is locked because the object now uses it.
    object->ple_PI = song;
    object->ple_SI = FirstEntry<SampleInfo>(&song->pi_SampleInfoList);
    LockSample(object->ple_SI);
    // The ends are set together to 44100, the full length of the one-second tone.
    object->ple_EndZeit = object->ple_TempEndZeit = object->ple_EndSample = object->ple_OrigEndSample = 44100;
    InsertObjectSorted(object, movie.Track(0), true);
    // The object is inserted directly, so the movie's length and the right edge of its range are
    // set by hand to cover it.
    movie.vip->pi_Size = movie.vip->RangeInfo.ri_Right = 44100;
    const std::string clip = Make("red.mp4",
                                  {"-f", "lavfi", "-i", "color=c=red:s=64x48:r=25:d=2", "-c:v", "mpeg4", "-q:v", "2"});
    ASSERT_NE(StartPlayback(movie.vip, 0, 0, 0), 0);
    ASSERT_TRUE(PlayWave(clip.c_str()));
    EXPECT_TRUE(IsPreviewRunningFor(clip.c_str()));
    // The preview runs beside the movie and must not take its place as the playing project.
    EXPECT_EQ(GetPlayingProject(), movie.vip);
    ASSERT_TRUE(PlayWave(clip.c_str()));
    EXPECT_FALSE(IsPreviewRunningFor(clip.c_str()));
    EXPECT_EQ(GetPlayingProject(), movie.vip) << "the movie goes on";
    EXPECT_TRUE(IsPlaying(nullptr, 0));
    // Playback stops first, then the units close and their remaining messages are dispatched, all
    // while the virtual device is still there to serve them.
    StopPlaying();
    CloseAllPlayUnits();
    DispatchWaveOutDoneMessages(0);
    UseVirtualAudioDevice(nullptr);
}

TEST_F(PlainFilePreview, APictureFillsTheMonitorsPicture)
{
    // PNG is lossless, which allows the narrow tolerance of 3 below. At 64 x 48 the picture has
    // the same 4:3 shape as the monitor.
    const std::string picture = Make("blue.png", {"-f", "lavfi", "-i", "color=c=0x2080E0:s=64x48", "-frames:v", "1"});
    ASSERT_TRUE(PlayWave(picture.c_str()));
    const COLORREF c = Centre();
    EXPECT_NEAR(GetRValue(c), 0x20, 3);
    EXPECT_NEAR(GetGValue(c), 0x80, 3);
    EXPECT_NEAR(GetBValue(c), 0xE0, 3);
    EXPECT_FALSE(GetMonitorServices().IsVideoMonitorPreviewActive()) << "a still is no timed preview";
    const std::string broken = dir / "media/broken.png";
    // The temporary stream closes at the end of this statement, so the text is on disk when the
    // preview reads it.
    std::ofstream(broken) << "not a picture";
    EXPECT_FALSE(PlayWave(broken.c_str()));
}

// A title file, rich text (a title) or a title preset (a title file or
// project): its red words stand in the middle of the monitor's picture, on
// black.
TEST_F(PlainFilePreview, ATitleFileShowsItsWords)
{
    InstallTitleServices();
    const std::string words = "Hello";
    std::ostringstream rich;
    // The number after R is the length of the text that follows, so it is taken from the string
    // and stays right when the words change.
    rich << "TEVRICH 1\nF 0 0 0 0 0 " << 60 * 15 << " 255 DejaVu Sans\nP 3\nR 0 " << words.size() << '\n'
         << words << '\n';
    const std::string text = dir / "media/words.rtf";
    // Binary mode keeps the line ends exactly as they were written.
    std::ofstream(text, std::ios::binary) << rich.str();
    const std::string preset = dir / "media/words.tpt";
    {
        // The block closes the preset file before it is previewed. The archive is closed first,
        // while the file it writes to is still open.
        CTitlePreset stored;
        stored.SetText(rich.str().c_str(), 0);
        CFile file(preset.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive archive(&file, CArchive::store);
        stored.Serialize(archive);
        archive.Close();
    }
    // Both files hold the same words, so one set of checks serves for both; they differ in the
    // kind that the import recognises, which is checked before the preview.
    for (const auto& [file, kind] : {std::pair{text, IFK_TITLE}, std::pair{preset, IFK_TITLE_EFFECT}}) {
        ASSERT_EQ(GetImportFileInfoAt(file.c_str(), "TEST", __LINE__, nullptr), kind) << file;
        ASSERT_TRUE(PlayWave(file.c_str())) << file;
        const ScreenImage& screen = ComposeScreen();
        int red = 0, redAtTheEdge = 0;
        // The monitor's picture starts at (6, 3) on the screen and measures 320 x 240.
        for (int y = 3; y < 3 + 240; ++y)
            for (int x = 6; x < 6 + 320; ++x) {
                const COLORREF c = screen.ColorAt(x, y);
                // The limits are strict enough to leave out the blended pixels at the edges of the
                // letters.
                const bool isRed = GetRValue(c) > 160 && GetGValue(c) < 90 && GetBValue(c) < 90;
                red += isRed;
                // Counts red in the outer 40 columns on each side, x 6 to 45 and 286 to 325, where
                // centred words must not reach.
                redAtTheEdge += isRed && (x < 6 + 40 || x >= 6 + 280);
            }
        EXPECT_GT(red, 200) << file << ": the words are drawn";
        EXPECT_EQ(redAtTheEdge, 0) << file << ": in the middle";
        // A point two pixels in from the corner shows that the ground around the words is black.
        EXPECT_TRUE(IsNear(screen.ColorAt(6 + 2, 3 + 2), 0, 0, 0)) << file << " " << Rgb(screen.ColorAt(6 + 2, 3 + 2));
        // The next preview lets the title go.
        const std::string next = Make("next.png", {"-f", "lavfi", "-i", "color=c=white:s=64x48", "-frames:v", "1"});
        // The white picture also replaces the words on the screen, so the second file cannot pass
        // on pixels left by the first.
        ASSERT_TRUE(PlayWave(next.c_str()));
    }
    RemoveTitleServices();
}

// A moving title's file plays in the monitor through the title preview,
// which its second preview stops; the preview lets its title go each time.
TEST_F(PlainFilePreview, AMovingTitleFilePlaysUntilItIsPreviewedAgain)
{
    InstallTitleServices();
    const std::string preset = dir / "media/rolling.tpt";
    {
        CTitlePreset stored;
        // The 5 in the R line is the length of "Hello" and has to change along with the text.
        stored.SetText("TEVRICH 1\nF 0 0 0 0 0 600 255 DejaVu Sans\nP 3\nR 0 5\nHello\n", 0);
        // The motion is what sends this file to the title preview instead of showing it as a still
        // title.
        stored.SetMotion(PLE_ROLL_VERTICAL);
        CFile file(preset.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive archive(&file, CArchive::store);
        stored.Serialize(archive);
        archive.Close();
    }
    ASSERT_TRUE(PlayWave(preset.c_str()));
    EXPECT_TRUE(IsTitlePreviewRunning());
    // Moves the clock on and handles the waiting messages, so a preview that ended too early would
    // be noticed by the next check.
    AdvanceUserClock(200);
    PumpWindowMessages();
    EXPECT_TRUE(IsTitlePreviewRunning()) << "four seconds at least";
    ASSERT_TRUE(PlayWave(preset.c_str()));
    EXPECT_FALSE(IsTitlePreviewRunning()) << "the second preview stops it";
    ASSERT_TRUE(PlayWave(preset.c_str()));
    EXPECT_TRUE(IsTitlePreviewRunning()) << "and the third plays it again";
    // The third call left the preview running, so it is stopped before the title services go away.
    StopTitlePreview();
    RemoveTitleServices();
}

// Sound files clicked in the explorer while the movie being edited is still
// the engine's last project: a file clicked anew is asked for twice (armed,
// then played), clicked again once. A second click or the transport's stop
// ends the sound, another file takes over, and its end is the preview's end.
TEST_F(PlainFilePreview, AClickedSoundStopsOnTheNextClickOrTheStopAndGivesWayToAnother)
{
    CVirtualAudioDevice device;
    UseVirtualAudioDevice(&device);
    GetMainFrameServices().PlayWave = [](const char* path) { return BOOL(PlayWave(path)); };
    // Static because the lambda handed to the services below captures nothing and can still name
    // it.
    static ProjektInfo* movie = nullptr;
    NewProjektParams params;
    params.Init();
    params.npp_Name = "Film.MVM";
    movie = CreateProjekt(&params, 0);
    ASSERT_NE(movie, nullptr);
    GetMainFrameServices().GetCurrentProject = [] { return movie; };
    // Makes the movie the engine's last project without playing it, which is the situation these
    // clicks start from.
    SetPlayingProject(movie);
    SaveSampleBase.PreviewParameters[0] = 3; // the program's own: media files are armed first
    ResetPreviewEnvironment();
    ResetPreviewContext();
    // The two files differ in format and sample rate, so both the source kind and the rate of
    // 32000 tell which one is sounding.
    const std::string mp3 = Encode(Tone("tone.wav", 44100, 2, 2.0), "tone.mp3", "libmp3lame");
    const std::string wav = Tone("other.wav", 32000, 2, 2.0);
    // With nothing running, the first action arms the file and the second plays it. While another
    // preview runs, the single action at the end is enough to switch over. The result is that of
    // the last action.
    const auto clickAnew = [](const std::string& file) {
        const uint32_t state = GetPreviewState();
        if (state == PREVIEW_STATE_NONE || state == PREVIEW_STATE_PREVIEW_PENDING)
            DoPreviewAction(2, file.c_str());
        return DoPreviewAction(2, file.c_str());
    };
    // Gives 0 for silence, otherwise the source kind of the first play unit, which is looked at
    // only while the engine plays.
    const auto sounding = [] { return IsPlaying(nullptr, 0) ? PlayUnits[0].pu_SourceKind : 0; };

    ASSERT_TRUE(clickAnew(mp3));
    EXPECT_EQ(sounding(), PU_SOURCE_STREAM_PLAYER) << "the stream player plays it";
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_PLAYWAVE_VIDEO_PREVIEW_RUNNING) << PreviewStateName(GetPreviewState());
    PreviewTimerTick();
    EXPECT_EQ(sounding(), PU_SOURCE_STREAM_PLAYER) << "the monitor's step leaves the sound alone";
    // The same file while it sounds: one action stops it and leaves it armed, which is why the
    // next single action plays it again.
    ASSERT_TRUE(DoPreviewAction(2, mp3.c_str())); // clicked again
    EXPECT_EQ(sounding(), 0);
    EXPECT_FALSE(IsVideoStreamPlayerOpen());
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_PREVIEW_PENDING) << "armed again at its start";
    ASSERT_TRUE(DoPreviewAction(2, mp3.c_str()));
    EXPECT_EQ(sounding(), PU_SOURCE_STREAM_PLAYER) << "a further click plays it again";

    // The mp3 is still running here, so clickAnew sends just one action, and the stream player
    // must be closed by the change.
    ASSERT_TRUE(clickAnew(wav));
    EXPECT_EQ(sounding(), PU_SOURCE_PREVIEW_FILES) << "the other file takes over";
    EXPECT_EQ(PlayUnits[0].pu_SampleRate, 32000);
    EXPECT_FALSE(IsVideoStreamPlayerOpen());
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_PLAYWAVE_AUDIO_PREVIEW_RUNNING) << PreviewStateName(GetPreviewState());
    // The transport's stop leaves the same pending state as a second click.
    TransportStop(movie);
    EXPECT_EQ(sounding(), 0) << "the transport's stop ends it";
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_PREVIEW_PENDING);

    // The pending state belongs to the wave file, so the mp3 is armed and played with two actions.
    ASSERT_TRUE(clickAnew(mp3));
    EXPECT_EQ(sounding(), PU_SOURCE_STREAM_PLAYER);
    TransportStop(movie);
    EXPECT_EQ(sounding(), 0);
    ASSERT_TRUE(clickAnew(wav));
    // The opposite change to the one above: from a running wave file to the stream player, again
    // with one action.
    ASSERT_TRUE(clickAnew(mp3));
    EXPECT_EQ(sounding(), PU_SOURCE_STREAM_PLAYER) << "a sound takes over from a wave file";
    // The sound lasts 2000 ms. No timer step is made after moving the clock, so the state must
    // notice the end when it is asked for.
    AdvanceUserClock(2100);
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_NONE) << "past its length the preview is over";

    // Sound and player are shut down and their messages dispatched before the project is detached
    // and the device taken away.
    StopPlaying();
    CloseVideoStreamPlayer();
    CloseAllPlayUnits();
    DispatchWaveOutDoneMessages(0);
    DetachPlayingProject();
    // The hooks are global and would otherwise reach into this test's movie from later tests.
    GetMainFrameServices().GetCurrentProject = nullptr;
    GetMainFrameServices().PlayWave = nullptr;
    ResetPreviewContext();
    UseVirtualAudioDevice(nullptr);
}

} // namespace
