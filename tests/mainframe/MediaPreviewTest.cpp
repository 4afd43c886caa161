// Previewing media files: sox wave files through the virtual device at their
// snapped rates, the toggle of a second call, refused formats, and the timed
// preview of compressed audio.
#include "mainframe/MediaPreview.h"

#include "tests/support/LoaderFixture.h"

#include "audio/PlayUnit.h"
#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "platform/media/AudioOutput.h"
#include "platform/user/Timer.h"
#include "projectfiles/TakeFiles.h"

#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "listeners/VideoServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "music/MidiPlayback.h"
#include "music/MusicInstall.h"
#include "import/WebStream.h"
#include "platform/media/MidiEngine.h"
#include "tests/support/ArrangementBuilder.h"

#include <cstdio>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

namespace {

class MediaPreviewTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        UseVirtualAudioDevice(&device);
        UseManualUserClock(5000);
    }
    void TearDown() override
    {
        StopPlaying();
        CloseAllPlayUnits();
        DispatchWaveOutDoneMessages(0);
        UseVirtualAudioDevice(nullptr);
        UseRealUserClock();
        LoaderTest::TearDown();
    }
    std::string Wave(const std::string& name, int rate, int bits)
    {
        std::string path = dir / ("media/" + name);
        loader::Run({"sox", "-R", "-n", "-r", std::to_string(rate), "-c", "2", "-b", std::to_string(bits), path,
                     "synth", "1", "sine", "440", "vol", "0.5"});
        return path;
    }

    // A second of sound placed on the movie's first track.
    void PlaceSound(ArrangementBuilder& movie)
    {
        const std::string wav = Tone("song.wav", 44100, 2, 1.0);
        ProjektInfo* song = LoadProjectDefault(wav.c_str(), nullptr, 0, 0);
        ASSERT_NE(song, nullptr);
        PlayListEntry* object = CreatePlayListEntry(__FILE__, __LINE__);
        object->ple_PI = song;
        object->ple_SI = FirstEntry<SampleInfo>(&song->pi_SampleInfoList);
        LockSample(object->ple_SI);
        object->ple_EndZeit = object->ple_TempEndZeit = object->ple_EndSample = object->ple_OrigEndSample = 44100;
        object->ple_Flags |= PLE_SELECTED;
        InsertObjectSorted(object, movie.Track(0), true);
    }

    static void MakeCurrent(ProjektInfo* project)
    {
        static ProjektInfo* s_current;
        s_current = project;
        GetMainFrameServices().GetCurrentProject = [] { return s_current; };
    }

    // The movie's selected sound saved as a take file; empty when none was.
    std::string SaveTake(ArrangementBuilder& movie)
    {
        const std::filesystem::path takes = dir / "takes";
        std::filesystem::create_directories(takes);
        if (SaveSelectedObjectsAsTakes(movie.vip, takes.c_str(), false, false) != 1)
            return {};
        for (const auto& entry : std::filesystem::directory_iterator(takes))
            if (entry.path().extension() == ".tak")
                return entry.path().string();
        return {};
    }

    // The device plays until the engine stops at the sound's end.
    void PlayOut()
    {
        for (int i = 0; i < 200 && IsPlaying(nullptr, 0); ++i) {
            device.Step(8192);
            DispatchWaveOutDoneMessages(0);
        }
        EXPECT_FALSE(IsPlaying(nullptr, 0));
    }

    CVirtualAudioDevice device;
};

TEST_F(MediaPreviewTest, WaveFilesPlayAtTheirSnappedRate)
{
    struct Case {
        int fileRate;
        int playRate;
    } cases[] = {{44097, 44100}, {32000, 32000}, {48010, 48000}, {22039, 22039}};
    for (const Case& c : cases) {
        const std::string path = Wave("tone" + std::to_string(c.fileRate) + ".wav", c.fileRate, 16);
        ASSERT_TRUE(PlayWave(path.c_str())) << c.fileRate;
        EXPECT_TRUE(IsPlaying(nullptr, 0)) << c.fileRate;
        EXPECT_EQ(PlayUnits[0].pu_SampleRate, c.playRate) << c.fileRate;
        EXPECT_EQ(PlayUnits[0].pu_SourceKind, PU_SOURCE_PREVIEW_FILES);
    }
}

// What the device plays first is the file's data chunk, byte for byte.
TEST_F(MediaPreviewTest, TheDevicePlaysTheFilesSamples)
{
    const std::string path = Wave("tone.wav", 44100, 16);
    ASSERT_TRUE(PlayWave(path.c_str()));
    device.Step(1024);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(device.Played().size(), size_t(4096));
    const std::string file(bytes.begin(), bytes.end());
    const size_t data = file.find("data") + 8;
    EXPECT_EQ(std::memcmp(device.Played().data(), bytes.data() + data, 4096), 0);
}

TEST_F(MediaPreviewTest, ASecondCallStopsAndAThirdPlaysAgain)
{
    const std::string path = Wave("tone.wav", 44100, 16);
    ASSERT_TRUE(PlayWave(path.c_str()));
    ASSERT_TRUE(IsPlaying(nullptr, 0));
    EXPECT_TRUE(PlayWave(path.c_str()));
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    EXPECT_TRUE(PlayWave(path.c_str()));
    EXPECT_TRUE(IsPlaying(nullptr, 0));
}

TEST_F(MediaPreviewTest, FilesNoEngineCanPreviewAreRefused)
{
    const std::string deep = Wave("deep.wav", 44100, 24);
    EXPECT_FALSE(PlayWave(deep.c_str()));
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    const std::string text = dir / "media/notes.txt";
    std::ofstream(text) << "no media";
    EXPECT_FALSE(PlayWave(text.c_str()));
    EXPECT_FALSE(PlayWave(""));
    // MIDI has no engine to play it.
    const std::string midi = dir / "media/song.mid";
    const char bytes[] = "MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0";
    std::ofstream(midi, std::ios::binary).write(bytes, sizeof bytes - 1);
    ASSERT_EQ(GetImportFileInfoAt(midi.c_str(), "TEST", __LINE__, nullptr), IFK_MIDI);
    EXPECT_FALSE(PlayWave(midi.c_str()));
    EXPECT_FALSE(IsPlaying(nullptr, 0));
}

// A MIDI recording device of the engine, on the engine's stepped clock.
class HeardNotes : public MidiOutputDevice {
public:
    explicit HeardNotes(std::string* log) : m_log(log) {}
    std::string Name() const override { return "notes"; }
    bool Open() override { return true; }
    void Send(const MidiEngineJob& job, uint32_t engineMs) override
    {
        char line[32];
        std::snprintf(line, sizeof line, "%u:%02x %u\n", engineMs, job.status, job.data1);
        *m_log += line;
    }

private:
    std::string* m_log;
};

// The music services on a recording MIDI device. Each test ends its last
// MIDI preview with a second call, which lets the preview's project go.
class MidiPreviewTest : public MediaPreviewTest {
protected:
    void SetUp() override
    {
        MediaPreviewTest::SetUp();
        InstallMusicServices();
        ClearMidiEngineDevices();
        UseSteppedMidiClock(true);
        AddMidiEngineDevice(std::make_unique<HeardNotes>(&heard));
        InitMidi();
        SetMidiOutDevice(0);
    }
    void TearDown() override
    {
        GetMusicServices().MidiStop();
        ClearMidiEngineDevices();
        UseSteppedMidiClock(false);
        RemoveMusicServices();
        MediaPreviewTest::TearDown();
    }
    // One note from tick 96 to 192 at 96 ticks a quarter and 120 bpm: from
    // 500 to 1000 ms.
    std::string MidiFile(const std::string& name)
    {
        const std::string path = dir / ("media/" + name);
        const char bytes[] = "MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x0c\x60\x90\x3c\x50\x60\x80\x3c\0\0\xFF\x2F\0";
        std::ofstream(path, std::ios::binary).write(bytes, sizeof bytes - 1);
        return path;
    }
    static int LoadedMidiProjects()
    {
        CloseUnusedWaveProjekte();
        int loaded = 0;
        for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
            loaded += (FirstEntry<SampleInfo>(&p->pi_SampleInfoList)->si_MediaFlags & MF_MIDI) != 0;
        return loaded;
    }
    std::string heard;
};

// A MIDI file is loaded as a project and its notes go to the MIDI engine's
// device from its start; a second call ends the preview, a third plays it
// again, and only the project that plays stays loaded.
TEST_F(MidiPreviewTest, AMidiFilesNotesReachTheMidiDeviceAndASecondCallEndsThem)
{
    const std::string midi = MidiFile("note.mid");
    ASSERT_TRUE(PlayWave(midi.c_str()));
    EXPECT_TRUE(GetMusicServices().MidiPreviewRunning());
    StepMidiClock(1200);
    EXPECT_NE(heard.find("500:90 60"), std::string::npos) << heard;
    EXPECT_NE(heard.find("1000:80 60"), std::string::npos) << heard;
    EXPECT_TRUE(PlayWave(midi.c_str())) << "the toggle-off";
    EXPECT_FALSE(GetMusicServices().MidiPreviewRunning());
    EXPECT_TRUE(PlayWave(midi.c_str()));
    EXPECT_TRUE(GetMusicServices().MidiPreviewRunning());
    EXPECT_EQ(LoadedMidiProjects(), 1);
    EXPECT_TRUE(PlayWave(midi.c_str()));
    EXPECT_EQ(LoadedMidiProjects(), 0);
}

// Loading a MIDI file stops playback; a movie started again before the next
// MIDI preview keeps that preview from stopping the first one's, which
// lets the first project go itself.
TEST_F(MidiPreviewTest, TheMidiPreviewBeforeIsLetGoAlsoBesideAMovieStartedAgain)
{
    ArrangementBuilder movie(2);
    PlaceSound(movie);
    movie.vip->pi_Size = movie.vip->RangeInfo.ri_Right = 44100;
    const std::string first = MidiFile("first.mid"), second = MidiFile("second.mid");
    ASSERT_TRUE(PlayWave(first.c_str()));
    ASSERT_NE(StartPlayback(movie.vip, 0, 0, 0), 0);
    ASSERT_TRUE(PlayWave(second.c_str()));
    EXPECT_FALSE(IsPlaying(nullptr, 0)) << "the file's load stops the movie";
    EXPECT_EQ(LoadedMidiProjects(), 1);
    EXPECT_TRUE(PlayWave(second.c_str()));
    EXPECT_FALSE(GetMusicServices().MidiPreviewRunning());
}

// A compressed file is previewed for its length; once that has passed the
// same file starts again instead of being toggled off.
TEST_F(MediaPreviewTest, ATimedPreviewRunsForTheFilesLength)
{
    const std::string mp3 = Encode(Tone("two.wav", 44100, 2, 2.0), "two.mp3", "libmp3lame");
    EXPECT_NEAR(double(GetMediaFileDuration(mp3.c_str())), 2000.0, 80.0);
    EXPECT_EQ(GetMediaFileDuration((dir.Path() / "media/none.mp3").c_str()), -1);
    ASSERT_TRUE(PlayWave(mp3.c_str()));
    EXPECT_TRUE(IsPreviewRunningFor(mp3.c_str()));
    AdvanceUserClock(1000);
    EXPECT_TRUE(IsPreviewRunningFor(mp3.c_str()));
    EXPECT_TRUE(PlayWave(mp3.c_str())); // toggled off
    EXPECT_FALSE(IsPreviewRunningFor(mp3.c_str()));
    ASSERT_TRUE(PlayWave(mp3.c_str()));
    AdvanceUserClock(2100);
    PlayOut();
    EXPECT_FALSE(IsPreviewRunningFor(mp3.c_str()));
    ASSERT_TRUE(PlayWave(mp3.c_str())); // ended, so it starts again
    EXPECT_TRUE(IsPreviewRunningFor(mp3.c_str()));
}

// Decoded bytes of a file as ffmpeg's own decoders give them: 16-bit stereo.
std::vector<int16_t> DecodeWithFfmpeg(const std::string& path)
{
    const tev::test::CommandResult r = tev::test::RunCommand(
        {"sh", "-c", "ffmpeg -v error -i '" + path + "' -f s16le -ac 2 - | od -An -v -td2"});
    std::vector<int16_t> out;
    std::istringstream in(r.output);
    for (int v; in >> v;)
        out.push_back(int16_t(v));
    return out;
}

// Compressed and streamed sound is decoded by the import's readers into the
// preview unit: what the device plays is the file's sound.
TEST_F(MediaPreviewTest, CompressedSoundReachesTheDevice)
{
    const std::string wav = Tone("tone2.wav", 44100, 2, 1.0);
    struct Case {
        const char* name;
        const char* codec;
        int kind;
        int tolerance; // of a sample against ffmpeg's decode
    } cases[] = {{"tone.aiff", "pcm_s16be", 105, 0},
                 {"tone.wma", "wmav2", 105, 0},
                 {"tone.mp3", "libmp3lame", 53, 0},
                 {"tone.ogg", "libvorbis", 124, 1}};
    for (const Case& c : cases) {
        const std::string file = Encode(wav, c.name, c.codec);
        ASSERT_EQ(GetImportFileInfoAt(file.c_str(), "TEST", __LINE__, nullptr), c.kind) << c.name;
        ASSERT_TRUE(PlayWave(file.c_str())) << c.name;
        EXPECT_TRUE(IsPlaying(nullptr, 0)) << c.name;
        EXPECT_EQ(PlayUnits[0].pu_SampleRate, 44100) << c.name;
        for (int i = 0; i < 4; ++i) { // past the preloaded buffers
            device.Step(8192);
            DispatchWaveOutDoneMessages(0);
        }
        const std::vector<int16_t> expected = DecodeWithFfmpeg(file);
        const auto* played = reinterpret_cast<const int16_t*>(device.Played().data());
        const size_t count = std::min(expected.size(), device.Played().size() / 2);
        ASSERT_GE(count, size_t(60000)) << c.name;
        int worst = 0;
        size_t loud = 0;
        for (size_t i = 0; i < count; ++i) {
            worst = std::max(worst, std::abs(int(played[i]) - int(expected[i])));
            loud += std::abs(played[i]) > 1000;
        }
        EXPECT_LE(worst, c.tolerance) << c.name;
        EXPECT_GT(loud, count / 2) << c.name << ": the tone is heard";
        EXPECT_TRUE(PlayWave(file.c_str())) << c.name; // a second call stops it
        EXPECT_FALSE(IsPlaying(nullptr, 0)) << c.name;
        device.ClearPlayed();
    }
}

// A take of a sound is loaded as the preview project and played; a second
// call stops it.
TEST_F(MediaPreviewTest, AProjectFileIsLoadedAndPlayed)
{
    ArrangementBuilder movie(2);
    PlaceSound(movie);
    const std::string take = SaveTake(movie);
    ASSERT_FALSE(take.empty());
    ASSERT_EQ(GetImportFileInfoAt(take.c_str(), "TEST", __LINE__, nullptr), IFK_OBJECT_FILE);

    EXPECT_FALSE(PlayWave(take.c_str())) << "without a current project nothing is loaded";
    MakeCurrent(movie.vip);
    ASSERT_TRUE(PlayWave(take.c_str()));
    ProjektInfo* preview = GetPlayingProject();
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(preview, movie.vip);
    EXPECT_EQ(preview->RangeInfo.ri_Right, 44100);
    for (int i = 0; i < 3; ++i) {
        device.Step(8192);
        DispatchWaveOutDoneMessages(0);
    }
    const auto* played = reinterpret_cast<const int16_t*>(device.Played().data());
    size_t loud = 0;
    for (size_t i = 0; i < device.Played().size() / 2; ++i)
        loud += std::abs(played[i]) > 1000;
    EXPECT_GT(loud, size_t(20000)) << "the take's sound is heard";
    EXPECT_TRUE(PlayWave(take.c_str()));
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    GetMainFrameServices().GetCurrentProject = nullptr;
}

// The preview project of a project file, closed elsewhere since, is gone
// for the preview: a movie made afterwards in its memory is no preview of
// it, goes on playing and stays open when the next project file previews.
TEST_F(MediaPreviewTest, AClosedPreviewProjectIsNotTakenForAMovieInItsPlace)
{
    ArrangementBuilder movie(2);
    PlaceSound(movie);
    const std::string take = SaveTake(movie);
    ASSERT_FALSE(take.empty());
    MakeCurrent(movie.vip);
    ASSERT_TRUE(PlayWave(take.c_str()));
    ProjektInfo* preview = GetPlayingProject();
    ASSERT_NE(preview, nullptr);
    StopPlaybackNow();
    CloseProjekt(preview);
    ArrangementBuilder later(2);
    PlaceSound(later);
    if (later.vip != preview)
        GTEST_SKIP() << "the allocator gave the movie other memory";
    later.vip->pi_Size = later.vip->RangeInfo.ri_Right = 44100;
    ASSERT_NE(StartPlayback(later.vip, 0, 0, 0), 0);
    const std::string wave = Wave("tone.wav", 44100, 16);
    EXPECT_FALSE(PlayWave(wave.c_str())); // no unit beside the playing movie
    EXPECT_EQ(GetPlayingProject(), later.vip);
    EXPECT_TRUE(IsPlaying(nullptr, 0));
    StopPlaybackNow();
    (void)PlayWave(take.c_str());
    EXPECT_TRUE(IsVIPInList(later.vip));
    GetMainFrameServices().GetCurrentProject = nullptr;
}

// A movie that plays goes on playing: a wave file has no unit to play on
// then, and a second call only forgets the file. Once the movie stops the
// file plays.
TEST_F(MediaPreviewTest, AMovieThatPlaysGoesOnAndNoWaveFileStarts)
{
    ArrangementBuilder movie(2);
    PlaceSound(movie);
    movie.vip->pi_Size = movie.vip->RangeInfo.ri_Right = 44100;
    const std::string wave = Wave("tone.wav", 44100, 16);
    ASSERT_NE(StartPlayback(movie.vip, 0, 0, 0), 0);
    ASSERT_EQ(GetPlayingProject(), movie.vip);
    for (bool toggled : {false, true}) {
        SCOPED_TRACE(toggled);
        EXPECT_EQ(PlayWave(wave.c_str()), toggled);
        EXPECT_TRUE(IsPlaying(nullptr, 0));
        EXPECT_EQ(GetPlayingProject(), movie.vip);
        EXPECT_EQ(PlayUnits[0].pu_SourceKind, PU_SOURCE_PROJECT);
    }
    StopPlaybackNow();
    ASSERT_TRUE(PlayWave(wave.c_str()));
    EXPECT_EQ(PlayUnits[0].pu_SourceKind, PU_SOURCE_PREVIEW_FILES);
    EXPECT_TRUE(PlayWave(wave.c_str())); // a second call stops it
    EXPECT_FALSE(IsPlaying(nullptr, 0));
}

// A stopped file forgotten: the next call while a movie plays is a new
// preview (refused beside the movie), not the end of the one before.
TEST_F(MediaPreviewTest, AForgottenFileIsNotEndedByTheNextCall)
{
    ArrangementBuilder movie(2);
    PlaceSound(movie);
    movie.vip->pi_Size = movie.vip->RangeInfo.ri_Right = 44100;
    const std::string wave = Wave("tone.wav", 44100, 16);
    for (bool forget : {false, true}) {
        SCOPED_TRACE(forget);
        ASSERT_TRUE(PlayWave(wave.c_str()));
        StopPlaybackNow();
        if (forget)
            ForgetPlayWaveFile();
        ASSERT_NE(StartPlayback(movie.vip, 0, 0, 0), 0);
        EXPECT_EQ(PlayWave(wave.c_str()), !forget);
        EXPECT_EQ(GetPlayingProject(), movie.vip);
        StopPlaybackNow();
        ForgetPlayWaveFile();
    }
}

// A video effect file goes to the smart preview, which plays it; the preview
// fails when the smart preview cannot take it. The preview is busy meanwhile.
TEST_F(MediaPreviewTest, AVideoEffectFileGoesToTheSmartPreview)
{
    static std::vector<std::pair<std::string, bool>> runs;
    static bool takes;
    runs.clear();
    GetVideoServices().IsVfxPluginFile = [](const char* path) { return std::string(path).ends_with(".vfx"); };
    GetMusicServices().RunSmartPreview = [](const char* path, bool play) {
        runs.emplace_back(path, play);
        EXPECT_TRUE(IsPlayWaveBusy());
        return takes;
    };
    const std::string effect = dir / "media/wave.vfx";
    std::ofstream(effect) << "effect";
    ASSERT_EQ(GetImportFileInfoAt(effect.c_str(), "TEST", __LINE__, nullptr), IFK_VIDEO_EFFECT);
    takes = true;
    EXPECT_TRUE(PlayWave(effect.c_str()));
    takes = false;
    EXPECT_FALSE(PlayWave(effect.c_str()));
    EXPECT_EQ(runs, (std::vector<std::pair<std::string, bool>>{{effect, true}, {effect, true}}));
    EXPECT_FALSE(IsPlayWaveBusy());
    GetVideoServices().IsVfxPluginFile = nullptr;
    GetMusicServices().RunSmartPreview = nullptr;
}

// A stream address reaches the readers through a playlist that names it.
TEST_F(MediaPreviewTest, AStreamAddressIsReadThroughAPlaylistNamingIt)
{
    const std::filesystem::path temp = dir / "temp";
    std::filesystem::create_directories(temp);
    const char* saved = std::getenv("TMPDIR");
    const std::string before = saved ? saved : "";
    setenv("TMPDIR", temp.c_str(), 1);
    const char* address = "mms://127.0.0.1:1/clip.wma";
    (void)PlayWave(address); // nothing answers there
    std::string named;
    for (const auto& entry : std::filesystem::directory_iterator(temp))
        named += tev::test::ReadFileText((entry.path() / "stream.xml").string());
    DeleteStreamPlaylistFile();
    saved ? setenv("TMPDIR", before.c_str(), 1) : unsetenv("TMPDIR");
    EXPECT_NE(named.find("href=\"mms://127.0.0.1:1/clip.wma\""), std::string::npos) << named;
}

TEST(PreviewRate, RatesWithinTenHertzOfAStandardRateSnap)
{
    struct Case {
        int32_t in, out;
    } cases[] = {{44089, 44089}, {44090, 44100}, {44110, 44100}, {44111, 44111}, {47990, 48000},
                 {22060, 22050}, {23990, 24000}, {24011, 24011}, {8000, 8000}};
    for (const Case& c : cases)
        EXPECT_EQ(SnapPreviewRate(c.in), c.out) << c.in;
}

} // namespace
