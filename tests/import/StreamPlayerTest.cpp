/*
 * Plays generated media through the stream player into a virtual wave device and checks the tone,
 * its length and the start and stop events. ffmpeg makes the MPEG files; the tests step the device
 * by hand and dispatch its done messages to move playback on. Further tests cover the extension
 * checks without playing, and MultimediaStream, which is used in the order Open, CreateAudioSample
 * with the stream's own format, then ReadSample until it returns nonzero.
 */
#include "ModelFixture.h"
#include "VirtualAudio.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "import/ImportController.h"
#include "import/StreamPlayer.h"
#include "import/WaveProjects.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ListenerInterfaces.h"
#include "listeners/ProgramNotify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Keeps the order as well as the number of events: "56" is one start followed by its stop.
struct PlayStateLog : IPlayStateListener {
    std::string events;
    void PlaybackStarted(ProjektInfo*) override { events += "5"; }
    void PlaybackStopped(ProjektInfo*) override { events += "6"; }
};

class StreamPlayer : public ModelFixture {
protected:
    void SetUp() override
    {
        // The listener goes in last, once the accu is known to exist. TearDown closes the player
        // first, while log and the import services are still there to take its stop.
        ModelFixture::SetUp();
        CreateImportController();
        InstallImportServices();
        ASSERT_NE(GetProgramListenerAccu(), nullptr);
        GetProgramListenerAccu()->AddPlayStateListener(&log);
    }
    void TearDown() override
    {
        CloseVideoStreamPlayer();
        GetProgramListenerAccu()->RemovePlayStateListener(&log);
        RemoveImportServices();
        DestroyImportController();
        ModelFixture::TearDown();
    }
    // Two seconds of a 1 kHz tone in an MPEG file, with moving pictures or without.
    std::string MakeMpeg(const std::string& name, bool withVideo)
    {
        const std::string path = temp / name;
        std::vector<std::string> argv = {
            "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=44100:duration=2"};
        // In ffmpeg's command line the options behind the last -i belong to the output, so the
        // picture source has to come in before the sound codec and the container are named.
        if (withVideo)
            argv.insert(argv.end(),
                        {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-c:v", "mpeg1video"});
        argv.insert(argv.end(), {"-c:a", "mp2", "-ac", "2", "-f", "mpeg", path});
        EXPECT_EQ(tev::test::RunCommand(argv).exitCode, 0);
        return path;
    }
    // Pulls the output until the player's sound has run out (with a ceiling).
    void PlayToTheEnd()
    {
        // Player and sound are both waited for, as one may end before the other. At the ceiling
        // the loop just ends, and the caller's check that the player is closed fails.
        for (int i = 0; i < 2000 && (IsVideoStreamPlayerOpen() || IsPlaying(nullptr, 0)); ++i) {
            audio.device.Step(4410);
            DispatchWaveOutDoneMessages(0);
        }
    }
    double PlayedFrequency() { return PlayedToneFrequency(audio.device, temp.Path(), "0.2", "1.5"); }

    VirtualAudio audio;
    PlayStateLog log;
};

TEST_F(StreamPlayer, AnMpegsToneReachesTheOutputAndItsEndEndsThePlayer)
{
    for (const bool withVideo : {true, false}) { // an ".mpg" without pictures plays as sound
        SCOPED_TRACE(withVideo);
        audio.device.ClearPlayed();
        log.events.clear();
        const std::string path = MakeMpeg(withVideo ? "clip.mpg" : "sound.mpg", withVideo);
        ASSERT_TRUE(OpenVideoStreamPlayer(path.c_str()));
        EXPECT_EQ(GetVideoStreamPlayerPath(), path);
        EXPECT_EQ(log.events, "5");
        PlayToTheEnd();
        EXPECT_FALSE(IsVideoStreamPlayerOpen());
        EXPECT_NEAR(PlayedFrequency(), 1000.0, 2.0);
        // About the two seconds of the file, at its rate.
        EXPECT_NEAR(double(audio.device.Played().size()) / 4 / PlayUnits[0].pu_SampleRate, 2.0, 0.2);
        EXPECT_EQ(log.events, "56");
        // Its sound ran out: opening the same file again plays it.
        CloseVideoStreamPlayer();
        // The close before this finds no player and logs nothing; this open and the next close add
        // the second "56".
        ASSERT_TRUE(OpenVideoStreamPlayer(path.c_str()));
        CloseVideoStreamPlayer();
        EXPECT_EQ(log.events, "5656");
    }
}

TEST_F(StreamPlayer, OpeningThePlayingFileStopsItAndOpensNothing)
{
    const std::string path = MakeMpeg("clip.mpg", true);
    ASSERT_TRUE(OpenVideoStreamPlayer(path.c_str()));
    audio.device.Step(4410);
    ASSERT_TRUE(IsPlaying(nullptr, 0));
    // The same path acts as a switch while it plays: the call stops it and returns false, which
    // here does not mean an error.
    EXPECT_FALSE(OpenVideoStreamPlayer(path.c_str()));
    EXPECT_FALSE(IsVideoStreamPlayerOpen());
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    EXPECT_FALSE(audio.device.IsOpen()) << "its output is closed";
    EXPECT_EQ(log.events, "56");
    // Another file while one plays takes its place.
    const std::string other = MakeMpeg("other.mpg", false);
    ASSERT_TRUE(OpenVideoStreamPlayer(path.c_str()));
    ASSERT_TRUE(OpenVideoStreamPlayer(other.c_str()));
    EXPECT_EQ(GetVideoStreamPlayerPath(), other);
    // After the first "56" come 5 for path, 6 as it gives way, and 5 for other, which TearDown
    // closes.
    EXPECT_EQ(log.events, "56565");
}

TEST_F(StreamPlayer, AFileNoReaderDecodesLeavesNoPlayer)
{
    const std::string path = temp / "noise.mp3";
    tev::test::WriteFileText(path, "not a sound at all");
    EXPECT_FALSE(OpenVideoStreamPlayer(path.c_str()));
    EXPECT_FALSE(IsVideoStreamPlayerOpen());
    EXPECT_EQ(log.events, "");
}

TEST(StreamPlayerFileTests, TheExtensionsAreWholeEntriesWithoutCase)
{
    struct Case {
        const char* path;
        // The expected results. In this table a video entry also counts as audio, while the MP4
        // family is in neither. "G|A" would be found across two entries if the extensions were
        // searched in one string joined with "|".
        bool video, audio, mp3, mp4Family;
    };
    for (const Case& c : {
             Case{"a.mpg", true, true, false, false},     Case{"a.WMV", true, true, false, false},
             Case{"a.avi", true, true, false, false},     Case{"a.asf", true, true, false, false},
             Case{"a.mp3", false, true, true, false},     Case{"a.Mpa", false, true, false, false},
             Case{"a.ac3", false, true, false, false},    Case{"a.wav", false, true, false, false},
             Case{"a.MP", false, false, false, false}, // a part of "MP3" or "MPG" is no entry
             Case{"a.P3", false, false, false, false},    Case{"a.G|A", false, false, false, false},
             Case{"a.mpeg", false, false, false, false},  Case{"a.mp4", false, false, false, true},
             Case{"a.MPEG-4", false, false, false, true}, Case{"a.3g2", false, false, false, true},
             Case{"a.mts", false, false, false, true},    Case{"a.m4a", false, false, false, true},
             Case{"a.aac", false, false, false, true},    Case{"a.m4", false, false, false, false},
             Case{"mpg", false, false, false, false},     Case{"dir.mpg/file", false, false, false, false},
         }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsDirectShowVideoFile(c.path), c.video);
        EXPECT_EQ(IsDirectShowAudioFile(c.path), c.audio);
        EXPECT_EQ(IsMp3File(c.path), c.mp3);
        EXPECT_EQ(IsMp4FamilyFile(c.path), c.mp4Family);
    }
}

TEST(StreamPlayerFileTests, AWmaFileCountsWhenTheDecodersHaveItsCodec)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    // The libraries here decode Windows Media Audio: no message.
    EXPECT_TRUE(IsDirectShowAudioFile("song.wma"));
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

TEST(StreamPlayerFileTests, AMediaFileMustOpen)
{
    tev::test::TempDir temp;
    const std::string there = temp / "x.mpg";
    tev::test::WriteFileText(there, "x");
    // A file holding just "x" passes: the name and a successful open count, not the contents.
    EXPECT_TRUE(IsDirectShowMediaFile(there.c_str()));
    EXPECT_FALSE(IsDirectShowMediaFile((temp / "missing.mpg").c_str()));
    EXPECT_FALSE(IsDirectShowMediaFile(nullptr));
}

} // namespace

namespace {

// A wave file of `frames` 16-bit stereo frames at 44100 Hz whose samples
// tell their place; its sample bytes in *data.
std::string WriteCountingWave(const std::filesystem::path& path, int frames, std::string* data)
{
    data->clear();
    for (int i = 0; i < frames * 2; ++i) {
        // Runs from -32768 up to 32767 and wraps: sample 1 is -32731, sample 1999 is 73963 - 65536
        // - 32768 = -24341. As 37 is odd, no value comes twice within 65536 samples, so a lost or
        // doubled piece shows.
        const int16_t value = int16_t(i * 37 % 65536 - 32768);
        data->push_back(char(value & 0xFF));
        data->push_back(char(value >> 8 & 0xFF));
    }
    // Gives the n low bytes of v, lowest first: le(4036, 4) is C4 0F 00 00.
    auto le = [](uint32_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out.push_back(char(v >> (8 * i) & 0xFF));
        return out;
    };
    // 36 is what follows the size field besides the samples: 4 for WAVE, 24 for the fmt chunk and
    // 8 for the data header. The temporary stream closes at the end of the statement, so the file
    // is written out before its path is returned.
    std::ofstream(path, std::ios::binary) << "RIFF" << le(uint32_t(36 + data->size()), 4) << "WAVEfmt " << le(16, 4)
                                          << le(1, 2) << le(2, 2) << le(44100, 4) << le(44100 * 4, 4) << le(4, 2)
                                          << le(16, 2) << "data" << le(uint32_t(data->size()), 4) << *data;
    return path.string();
}

class MultimediaStreamTest : public StreamPlayer {};

TEST_F(MultimediaStreamTest, ReadsTheWholeSoundBufferByBufferWithTheRestOfTheLastZeroed)
{
    std::string data;
    const std::string wave = WriteCountingWave(temp.Path() / "counting.wav", 1000, &data);
    MultimediaStream stream;
    EXPECT_EQ(stream.BuildAudioStream(nullptr), E_POINTER);
    DWORD bytes = 7;
    EXPECT_EQ(stream.ReadSample(&bytes), 1) << "nothing open";
    EXPECT_EQ(bytes, 0u);
    ASSERT_EQ(stream.Open(wave.c_str()), S_OK);
    StreamInformation info;
    ASSERT_TRUE(stream.GetStreamInfo(&info));
    EXPECT_EQ(info.format.nChannels, 2);
    EXPECT_EQ(info.format.nSamplesPerSec, 44100u);
    EXPECT_EQ(info.format.wBitsPerSample, 16);
    EXPECT_TRUE(info.seekable);
    // 1000 frames last 22.7 ms; taken as 23 ms they become 1014, which the margin of 20 admits.
    EXPECT_NEAR(double(info.duration), 1000, 20) << "the container's estimate, to the millisecond";
    EXPECT_EQ(stream.SetTimeFormat(TIME_FORMAT_SAMPLE_FRAMES), 0);
    const GUID other = {0x7B785570, 0x8C82, 0x11CF, {0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6}};
    EXPECT_EQ(stream.SetTimeFormat(other), 1);

    std::vector<uint8_t> buffer(1026); // 256 frames and a part of one
    WAVEFORMATEX mono = info.format;
    mono.nChannels = 1;
    // A format other than the stream's is refused and sets up no sample, so the next read still
    // fails.
    EXPECT_EQ(stream.CreateAudioSample(DWORD(buffer.size()), buffer.data(), mono), 1);
    EXPECT_EQ(stream.ReadSample(&bytes), 1) << "no sample yet";
    ASSERT_EQ(stream.CreateAudioSample(DWORD(buffer.size()), buffer.data(), info.format), 0);
    std::string read;
    std::vector<DWORD> sizes;
    for (int i = 0; i < 10; ++i) {
        // The filler makes the zeroed rest visible, 2 bytes behind a read of 1024 and 98 behind
        // the last one of 928.
        std::fill(buffer.begin(), buffer.end(), 0xAA);
        if (stream.ReadSample(&bytes) != 0)
            break;
        sizes.push_back(bytes);
        read.append(reinterpret_cast<const char*>(buffer.data()), bytes);
        EXPECT_TRUE(std::all_of(buffer.begin() + bytes, buffer.end(), [](uint8_t b) { return b == 0; })) << i;
    }
    // 1000 frames are 4000 bytes: three reads of 256 whole frames, then 4000 - 3072 = 928. The
    // fifth read returns nonzero, sets bytes to 0 and ends the loop.
    EXPECT_EQ(sizes, (std::vector<DWORD>{1024, 1024, 1024, 928}));
    EXPECT_EQ(bytes, 0u);
    EXPECT_TRUE(read == data) << "the sound as it is in the file";
    EXPECT_EQ(stream.Position(), 1000);

    // A file without sound opens nothing.
    const std::string text = (temp.Path() / "notes.wav").string();
    std::ofstream(text) << "no sound here";
    // The failed open also drops the wave that was open before, so its format can no longer be
    // asked for.
    EXPECT_EQ(stream.Open(text.c_str()), E_FAIL);
    EXPECT_FALSE(stream.GetStreamInfo(&info));
}

} // namespace
