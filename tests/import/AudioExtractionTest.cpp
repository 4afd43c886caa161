#include "MediaClips.h"
#include "ModelFixture.h"
#include "TwoToneAac.h"
#include "VirtualAudio.h"
#include "ZQVFiles.h"

#include "audio/SampleBase.h"

#include "import/AudioExtraction.h"
#include "import/DrmProtection.h"
#include "import/FileKinds.h"
#include "import/ID3Tags.h"
#include "import/MP3Reader.h"
#include "import/ZQVReader.h"
#include "import/ImportController.h"
#include "import/MediaFileReader.h"
#include "import/StreamPlayer.h"
#include "import/WaveProjects.h"
#include "core/MainFrameServices.h"
#include "model/ExplorerServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "platform/user/Input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <memory>
#include <utility>
#include <vector>
#include <cstdio>

namespace {

class AudioExtraction : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        CreateImportController();
    }
    void TearDown() override
    {
        DestroyImportController();
        ModelFixture::TearDown();
    }
    // ffmpeg's own decode of the clip's sound as raw 16-bit PCM.
    std::string Reference(const std::string& clip)
    {
        const std::string raw = temp / "reference.raw";
        EXPECT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-i", clip, "-map", "0:a", "-f", "s16le", raw})
                      .exitCode,
                  0);
        return raw;
    }
    std::string Compare(const std::string& wave, const std::string& raw, int channels, int first)
    {
        return tev::test::RunPythonScript("import/compare_wave_pcm.py",
                                          {wave, raw, std::to_string(channels), std::to_string(first)})
            .output;
    }
};

TEST_F(AudioExtraction, AVideosSoundEqualsTheDecodersOwnAndTheVideoProjectNamesIt)
{
    const std::string clip = MakeClip(temp.Path().string(), ContainerClips()[3]); // MPEG-2 with MPEG audio
    ASSERT_FALSE(clip.empty());
    IZQVideoImportPlugIn* reader = CreateMpeg2ReaderModule();
    auto video = std::make_unique<ProjektInfo>();
    video->pi_VideoReader = static_cast<IUnknown*>(reader);
    ProjektInfo* wave = nullptr;
    const std::string target = temp / "sound.mpg";
    ASSERT_EQ(ExtractProjectAudio(clip.c_str(), video.get(), &wave, 0, target.c_str()), 1);
    ASSERT_NE(wave, nullptr);
    EXPECT_STREQ(video->pi_RecordedAudioFilePath, (temp / "sound.WAV").c_str());
    EXPECT_TRUE(video->pi_Flags & PI_FLAG_RECORDED_AUDIO);
    const std::string result = Compare(temp / "sound.WAV", Reference(clip), 2, 0);
    EXPECT_NE(result.find("channels=2 rate=48000"), std::string::npos) << result;
    EXPECT_NE(result.find("equal=1"), std::string::npos) << result;
    reader->Release();
}

TEST_F(AudioExtraction, SixChannelSoundGivesThreeStereoWaveProjects)
{
    const std::string clip = MakeClip(temp.Path().string(), ContainerClips()[0], 6); // AVI, 6-channel PCM
    ASSERT_FALSE(clip.empty());
    IZQVideoImportPlugIn* reader = CreateAviReaderModule();
    auto video = std::make_unique<ProjektInfo>();
    video->pi_VideoReader = static_cast<IUnknown*>(reader);
    ProjektInfo* first = nullptr;
    ASSERT_EQ(ExtractProjectAudio(clip.c_str(), video.get(), &first, 0, (temp / "six.avi").c_str()), 3);
    EXPECT_NE(first, nullptr);
    const std::string raw = Reference(clip);
    for (int i = 0; i < 3; ++i) {
        const std::string name = temp / ("six_0" + std::to_string(i + 1) + ".WAV");
        const std::string result = Compare(name, raw, 6, 2 * i);
        EXPECT_NE(result.find("channels=2"), std::string::npos) << name << ": " << result;
        EXPECT_NE(result.find("equal=1"), std::string::npos) << name << ": " << result;
    }
    ProjektInfo* three[3] = {};
    ASSERT_TRUE(
        DecodeAudioToWaveProjects(reader, nullptr, clip.c_str(), three, 3, 0, (temp / "again.wav").c_str(), nullptr));
    for (ProjektInfo* p : three) {
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->pi_SourceFileName, clip.c_str()) << "each names the video it came from";
    }
    // One output of many channels is stereo: the first two.
    ProjektInfo* one = nullptr;
    ASSERT_TRUE(
        DecodeAudioToWaveProjects(reader, nullptr, clip.c_str(), &one, 1, 0, (temp / "front.wav").c_str(), nullptr));
    const std::string front = Compare(temp / "front.WAV", raw, 6, 0);
    EXPECT_NE(front.find("channels=2"), std::string::npos) << front;
    EXPECT_NE(front.find("equal=1"), std::string::npos) << front;
    ProjektInfo* none[3] = {};
    EXPECT_FALSE(DecodeAudioToWaveProjects(reader, nullptr, clip.c_str(), none, 2, 0, "x.wav", nullptr))
        << "one or three outputs only";
    reader->Release();
}

// An audio reader that claims more sound than any disk holds.
struct EndlessAudio : IZQBasicAudioReader {
    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CheckFile(const char*) override { return S_OK; }
    HRESULT InitAudioStream(const char*, const AudioOpenData*, DWORD, IUnknown*) override { return S_OK; }
    HRESULT ExitAudioStream() override { return S_OK; }
    HRESULT GetAudioInfo(AudioStreamInfo* info, DWORD) override
    {
        info->asi_Length = LONGLONG(1) << 50;
        info->asi_Format = {WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
        return S_OK;
    }
    HRESULT BeginAudioRead(DWORD, DWORD) override { return S_OK; }
    HRESULT EndAudioRead() override { return S_OK; }
    HRESULT GetAudioBuffer(LONGLONG, void*, DWORD, DWORD* got) override
    {
        *got = 0;
        return S_OK;
    }
    HRESULT GetAudioFileInfo(void*) override { return E_NOTIMPL; }
};

TEST_F(AudioExtraction, TooLittleDiskSpaceIsShownAndNothingIsMade)
{
    EndlessAudio audio;
    ProjektInfo* out = nullptr;
    const std::string target = temp / "huge.wav";
    EXPECT_FALSE(DecodeAudioToWaveProjects(nullptr, &audio, "source.mpg", &out, 1, 0, target.c_str(), nullptr));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(std::filesystem::exists(target));
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "FEHLER");
    EXPECT_NE(boxes[0].text.find(temp.Path().string()), std::string::npos) << boxes[0].text;
    sink.Clear();
}

} // namespace

namespace {

class AudioExtracter : public AudioExtraction {
protected:
    // Three seconds of a two-tone AAC stereo sound in the container of the name.
    std::string MakeAac(const std::string& name)
    {
        const std::string path = temp / name;
        EXPECT_TRUE(tev::test::MakeTwoToneAac(path));
        return path;
    }
    // Two seconds of a 500 Hz MP3 tone with both tags titled "Notte stellata".
    std::string MakeMp3(const std::string& name)
    {
        const std::string mp3 = temp / name;
        // clang-format off
        EXPECT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                         "sine=frequency=500:sample_rate=44100:duration=2", "-ac", "2",
                                         "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-write_id3v1", "1",
                                         "-metadata", "title=Notte stellata", mp3}).exitCode, 0);
        // clang-format on
        return mp3;
    }
    static void PressEscape()
    {
        InjectKey(VK_ESCAPE, true);
        InjectKey(VK_ESCAPE, false);
    }
    size_t Questions() const { return sink.Events(UiEventKind::TwoButtons).size(); }
};

TEST_F(AudioExtracter, AacInMp4AndM4aEqualsTheDecodersOwnWave)
{
    for (const char* name : {"tone.mp4", "tone.m4a"}) {
        SCOPED_TRACE(name);
        const std::string clip = MakeAac(name);
        char wave[MAX_PATH] = "";
        std::snprintf(wave, sizeof wave, "%s", (temp / "out.mp4").c_str());
        CAudioExtracter extracter;
        ASSERT_EQ(extracter.BuildAudioFile(clip.c_str(), wave, true), S_OK);
        EXPECT_STREQ(wave, (temp / "out.WAV").c_str());
        EXPECT_EQ(tev::test::DifferenceFromDecodersOwn(wave, clip, temp / "reference.raw"), "");
        EXPECT_FALSE(std::filesystem::exists(std::string(wave) + ".part"));
    }
}

TEST_F(AudioExtracter, EscapeAsksAndAvantiGoesOnWhileAnnullaLeavesNoWave)
{
    const std::string clip = MakeAac("tone.m4a");
    const std::string wave = temp / "tone.WAV";
    sink.QueueAnswer(1); // "Avanti"
    PressEscape();
    {
        CAudioExtracter extracter;
        EXPECT_EQ(extracter.BuildAudioFile(clip.c_str(), nullptr, true), S_OK);
    }
    EXPECT_EQ(Questions(), 1u);
    EXPECT_TRUE(std::filesystem::exists(wave));
    std::filesystem::remove(wave);

    sink.QueueAnswer(0); // "Annulla"
    PressEscape();
    {
        CAudioExtracter extracter;
        EXPECT_EQ(extracter.BuildAudioFile(clip.c_str(), nullptr, true), E_ABORT);
        // The worker is gone with the call: nothing is written after it.
        EXPECT_FALSE(std::filesystem::exists(wave));
        EXPECT_FALSE(std::filesystem::exists(wave + ".part"));
    }
    EXPECT_EQ(Questions(), 2u);

    // Without asking, Escape stops at once.
    PressEscape();
    CAudioExtracter extracter;
    EXPECT_EQ(extracter.BuildAudioFile(clip.c_str(), nullptr, false), E_ABORT);
    EXPECT_EQ(Questions(), 2u);
    EXPECT_FALSE(std::filesystem::exists(wave));
}

// The explorer's controls are locked while the wave is written and given
// back as they were, so that a lock of a running recording stays.
TEST_F(AudioExtracter, TheExplorerIsLockedWhileTheWaveIsWrittenAndGivenBackAsItWas)
{
    static std::vector<bool> calls;
    static bool locked = false;
    auto& lock = GetExplorerServices().SetExplorerCaptureLock;
    const auto kept = lock.Provided();
    lock = [](bool lockIt) {
        calls.push_back(lockIt);
        return std::exchange(locked, lockIt);
    };
    const std::string clip = MakeAac("tone.m4a");
    for (bool before : {false, true}) {
        SCOPED_TRACE(before);
        calls.clear();
        locked = before;
        CAudioExtracter extracter;
        ASSERT_EQ(extracter.BuildAudioFile(clip.c_str(), nullptr, true), S_OK);
        EXPECT_EQ(calls, (std::vector<bool>{true, before}));
        EXPECT_EQ(locked, before);
    }
    lock = kept;
}

// The status line tells of the import while the wave is written, and a
// finished wave taken as it is tells nothing.
TEST_F(AudioExtracter, TheStatusLineTellsOfTheImportWhileTheWaveIsWritten)
{
    static std::vector<std::string> texts;
    auto& status = GetMainFrameServices().SetStatusText;
    const auto kept = status.Provided();
    status = [](const char* text) { texts.emplace_back(text ? text : ""); };
    const std::string clip = MakeAac("tone.m4a");
    {
        CAudioExtracter extracter;
        ASSERT_EQ(extracter.BuildAudioFile(clip.c_str(), nullptr, true), S_OK);
    }
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Importazione in corso...");
    texts.clear();
    CAudioExtracter again;
    ASSERT_EQ(again.BuildAudioFile(clip.c_str(), nullptr, false), S_OK);
    EXPECT_TRUE(texts.empty());
    status = kept;
}

TEST_F(AudioExtracter, AFinishedWaveIsTakenWithoutAskingAndDecodedAgainWhenAsking)
{
    const std::string clip = MakeAac("tone.m4a");
    const std::string wave = temp / "tone.WAV";
    CAudioExtracter extracter;
    ASSERT_EQ(extracter.BuildAudioFile(clip.c_str(), nullptr, false), S_OK);
    const auto size = std::filesystem::file_size(wave);
    std::filesystem::resize_file(wave, 100);
    EXPECT_EQ(extracter.BuildAudioFile(clip.c_str(), nullptr, false), S_OK);
    EXPECT_EQ(std::filesystem::file_size(wave), 100u);
    EXPECT_EQ(extracter.BuildAudioFile(clip.c_str(), nullptr, true), S_OK);
    EXPECT_EQ(std::filesystem::file_size(wave), size);
}

TEST_F(AudioExtracter, AFileWithoutSoundIsAnErrorAndTheImportFailsAtOnce)
{
    const std::string clip = temp / "silent.mp4";
    ASSERT_EQ(tev::test::RunCommand(
                  {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", clip})
                  .exitCode,
              0);
    CAudioExtracter extracter;
    EXPECT_EQ(extracter.BuildAudioFile(clip.c_str(), nullptr, true), E_FAIL);
    EXPECT_EQ(extracter.BuildAudioFile(nullptr, nullptr, true), E_POINTER);
    EXPECT_FALSE(std::filesystem::exists(temp / "silent.WAV"));
    ProjektInfo* made = nullptr;
    EXPECT_EQ(ExtractAudioToWaveProjekt(clip.c_str(), (temp / "silent.HDP").c_str(), nullptr, 120, &made), 0);
    EXPECT_EQ(made, nullptr);
}

// A recording made without sound announces a sound stream that holds
// nothing: its import fails and leaves no empty wave in the wave folder.
TEST_F(AudioExtracter, ASoundStreamWithoutSamplesLeavesNoWave)
{
    const std::string clip = temp / "empty.wav";
    ASSERT_EQ(tev::test::RunCommand({"python3", "-c",
                                     "import wave,sys\nw=wave.open(sys.argv[1],'wb')\nw.setnchannels(2)\n"
                                     "w.setsampwidth(2)\nw.setframerate(48000)\nw.close()",
                                     clip})
                  .exitCode,
              0);
    const std::filesystem::path folder = temp / "AudioTemp", target = folder / "Registra_zqv.HDP";
    std::filesystem::create_directories(target.parent_path());
    ProjektInfo* made = nullptr;
    EXPECT_EQ(ExtractAudioToWaveProjekt(clip.c_str(), target.c_str(), nullptr, 120, &made), 0);
    EXPECT_EQ(made, nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder / "Registra_zqv.WAV"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Registra_zqv.WAV.part"));
}

} // namespace

namespace {

// Without a target the wave goes to the program's wave folder under the
// file's base name, cleaned of characters no file name may hold; the wave
// project names its project file and the file its sound came from, and
// counts as named. The stream player lets go of the file it plays first.
TEST_F(AudioExtracter, AnImportWithoutTargetGoesToTheWaveFolderUnderTheFilesName)
{
    const std::filesystem::path waves = temp.Path() / "waves";
    std::filesystem::create_directories(waves);
    std::snprintf(SampleBase->ssb_HDDirectory, sizeof SampleBase->ssb_HDDirectory, "%s/", waves.c_str());
    const std::string clip = MakeAac("to*ne.m4a");
    VirtualAudio audio;
    ASSERT_TRUE(OpenVideoStreamPlayer(clip.c_str()));
    int32_t length = -1, tracks = -1;
    ProjektInfo* made = ImportMediaFile(clip.c_str(), &length, &tracks, nullptr, nullptr);
    EXPECT_FALSE(IsVideoStreamPlayerOpen());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(std::filesystem::exists(waves / "tone.WAV"));
    EXPECT_STREQ(made->pi_FileName, "tone.HDP");
    EXPECT_STREQ(made->pi_SourceFileName, clip.c_str());
    EXPECT_TRUE(IsProjectNamed(made));
    // The program's own editable hard-disk audio, kept in the wave's folder.
    EXPECT_EQ(made->pi_MediaFlags & (MF_FILE | MF_WAVEFILE), MF_FILE | MF_WAVEFILE);
    EXPECT_EQ(made->pi_Flags & 0x1030u, 0u) << std::hex << made->pi_Flags;
    EXPECT_STREQ(made->pi_DirName, SampleBase->ssb_HDDirectory);
    EXPECT_EQ(length, made->pi_Size);
    EXPECT_NEAR(double(length) / made->pi_Periods, 3.0, 0.1);
    EXPECT_EQ(tracks, 1);
    // A target given receives the wave's path.
    char target[MAX_PATH];
    std::snprintf(target, sizeof target, "%s", (temp / "named.HDP").c_str());
    ProjektInfo* named = ImportAudioAsProject(clip.c_str(), nullptr, nullptr, target, nullptr);
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(target, (temp / "named.WAV").c_str());
    EXPECT_STREQ(named->pi_FileName, "named.HDP");
    EXPECT_EQ(std::filesystem::path(named->pi_DirName), temp.Path() / "") << "the wave's folder";
    EXPECT_EQ(ImportAudioAsProject(nullptr, &length, &tracks, nullptr, nullptr), nullptr);
}

} // namespace

namespace {

// The frames of a wave file as python's wave module reads them.
long WaveFrames(const std::string& wave)
{
    const auto read = tev::test::RunCommand(
        {"python3", "-c", "import sys,wave; w=wave.open(sys.argv[1]); print(w.getnframes(), w.getnchannels())", wave});
    return read.exitCode == 0 ? std::stol(read.output) : -1;
}

// An MP3 file is decoded by the program's own MP3 reader, every frame of
// it, and its tag's texts go to the wave project.
TEST_F(AudioExtracter, AnMp3IsDecodedByItsOwnReaderAndNamedByItsTag)
{
    const std::string mp3 = MakeMp3("song.mp3");
    // The tag's texts reach the project through the import's own services.
    InstallImportServices();
    struct Remove {
        ~Remove() { RemoveImportServices(); }
    } remove;
    char target[MAX_PATH];
    std::snprintf(target, sizeof target, "%s", (temp / "song.HDP").c_str());
    int32_t length = 0, tracks = 0;
    ProjektInfo* made = ImportAudioAsProject(mp3.c_str(), &length, &tracks, target, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(target, (temp / "song.WAV").c_str());
    EXPECT_STREQ(made->pi_FileName, "song.HDP");
    EXPECT_STREQ(made->pi_SourceFileName, mp3.c_str());
    EXPECT_TRUE(IsProjectNamed(made));
    EXPECT_STREQ(made->pi_MediaTitle, "Notte stellata");
    EXPECT_STREQ(made->pi_MediaArtist, "") << "the tag names no artist";
    CMP3Reader* reader = CreateMP3Reader();
    ASSERT_EQ(reader->InitAudioStream(mp3.c_str(), nullptr, 0, nullptr), S_OK);
    AudioStreamInfo info{};
    info.asi_Size = AUDIO_STREAM_INFO_SIZE;
    ASSERT_EQ(reader->GetAudioInfo(&info, 0), S_OK);
    reader->ExitAudioStream();
    reader->Release();
    EXPECT_EQ(WaveFrames(target), long(info.asi_Length)) << "every frame the reader decodes";
    EXPECT_EQ(length, made->pi_Size);
    EXPECT_EQ(tracks, 1);
    EXPECT_EQ(LoadMp3AsProject((temp / "tone.m4a").c_str(), target, nullptr), nullptr) << "MP3 files only";
}

// An MP3 whose tag claims more bytes than the file holds reads with neither
// decoder; once the user lets the import cut the file's start back to its
// first audio frame, it decodes. Refused, nothing is touched.
TEST_F(AudioExtracter, AnMp3WithADamagedTagDecodesOnceItsStartIsRepaired)
{
    const std::string song = MakeMp3("song.mp3");
    const std::string whole = tev::test::ReadFileText(song);
    const size_t tagEnd = 10 + ((size_t(whole[6]) & 0x7F) << 21 | (size_t(whole[7]) & 0x7F) << 14 |
                                (size_t(whole[8]) & 0x7F) << 7 | (size_t(whole[9]) & 0x7F));
    ASSERT_EQ(uint8_t(whole[tagEnd]), 0xFF) << "the sound follows the tag";
    const std::string damaged = temp / "damaged.mp3";
    // clang-format off
    ASSERT_EQ(tev::test::RunCommand({"python3", "-c",
        "import sys\n"
        "d=bytearray(open(sys.argv[1],'rb').read())\n"
        "d[6:10]=b'\\x7f\\x7f\\x7f\\x7f'\n"
        "open(sys.argv[2],'wb').write(d)", song, damaged}).exitCode, 0);
    // clang-format on
    const std::string before = tev::test::ReadFileText(damaged);
    ASSERT_EQ(before.size(), whole.size());
    CMP3Reader* reader = CreateMP3Reader();
    ASSERT_EQ(reader->InitAudioStream(song.c_str(), nullptr, 0, nullptr), S_OK);
    AudioStreamInfo info{};
    info.asi_Size = AUDIO_STREAM_INFO_SIZE;
    ASSERT_EQ(reader->GetAudioInfo(&info, 0), S_OK);
    reader->ExitAudioStream();
    reader->Release();

    char target[MAX_PATH];
    std::snprintf(target, sizeof target, "%s", (temp / "damaged.HDP").c_str());
    sink.QueueAnswer(0);
    EXPECT_EQ(ImportAudioAsProject(damaged.c_str(), nullptr, nullptr, target, nullptr), nullptr);
    ASSERT_EQ(Questions(), 1u);
    EXPECT_NE(sink.Events(UiEventKind::TwoButtons)[0].text.find(damaged), std::string::npos);
    EXPECT_TRUE(tev::test::ReadFileText(damaged) == before) << "a refused repair changed the file";
    EXPECT_FALSE(std::filesystem::exists(temp / "damaged.WAV"));

    sink.QueueAnswer(1);
    std::snprintf(target, sizeof target, "%s", (temp / "damaged.HDP").c_str());
    int32_t length = 0;
    ProjektInfo* made = ImportAudioAsProject(damaged.c_str(), &length, nullptr, target, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Questions(), 2u);
    EXPECT_TRUE(tev::test::ReadFileText(damaged) == whole.substr(tagEnd)) << "the file starts at its sound";
    EXPECT_EQ(WaveFrames(target), long(info.asi_Length)) << "every frame of the sound";
    EXPECT_EQ(length, made->pi_Size);
}

// A wave an open project reads is not written again under it: the same MP3
// imported once more gives that project, its samples (here changed since) as
// they stand, and another file meant for that wave gets a fresh one.
TEST_F(AudioExtracter, AWaveAnOpenProjectReadsIsNeverRewritten)
{
    const std::string mp3 = MakeMp3("song.mp3");
    char target[MAX_PATH];
    std::snprintf(target, sizeof target, "%s", (temp / "song.HDP").c_str());
    ProjektInfo* open = ImportAudioAsProject(mp3.c_str(), nullptr, nullptr, target, nullptr);
    ASSERT_NE(open, nullptr);
    const std::string wave = target;
    std::string samples = tev::test::ReadFileText(wave);
    const size_t data = samples.find("data");
    ASSERT_NE(data, std::string::npos);
    // The open project's samples as an edit left them.
    samples.replace(data + 8, 4000, 4000, char(0x5A));
    tev::test::WriteFileText(wave, samples);

    std::snprintf(target, sizeof target, "%s", (temp / "song.HDP").c_str());
    int32_t length = 0;
    ProjektInfo* again = ImportAudioAsProject(mp3.c_str(), &length, nullptr, target, nullptr);
    EXPECT_EQ(again, open);
    EXPECT_EQ(std::string(target), wave);
    EXPECT_TRUE(tev::test::ReadFileText(wave) == samples) << "the open project's wave was written again";
    EXPECT_EQ(length, open->pi_Size);

    // A file already under the first fresh name is no one's to overwrite either.
    tev::test::WriteFileText(temp / "song_2.WAV", "kept");
    const std::string other = MakeAac("song.m4a");
    std::snprintf(target, sizeof target, "%s", (temp / "song.HDP").c_str());
    ASSERT_NE(ImportAudioAsProject(other.c_str(), nullptr, nullptr, target, nullptr), nullptr);
    EXPECT_EQ(std::string(target), std::string(temp / "song_3.WAV"));
    EXPECT_EQ(tev::test::ReadFileText(temp / "song_2.WAV"), "kept");
    EXPECT_TRUE(tev::test::ReadFileText(wave) == samples);
    EXPECT_GT(WaveFrames(target), 0);
}

// A Windows Media file whose header says its streams are encrypted is not
// decoded: the user is told it is protected and nothing is written. The
// same file without that object imports, and ffprobe still reads the
// protected one, so it is the protection that refuses it.
TEST_F(AudioExtracter, AProtectedWindowsMediaFileIsToldAndNothingIsWritten)
{
    const std::string wma = temp / "song.wma", locked = temp / "locked.wma";
    // clang-format off
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "sine=frequency=500:sample_rate=44100:duration=1", "-c:a", "wmav2", wma}).exitCode, 0);
    // clang-format on
    // An empty content-encryption object (secret data, protection type
    // "DRM", key id, licence address), or an extended one of no data, put
    // among the header's objects after the first.
    const auto lock = [&](const std::string& object, const std::string& body, const std::string& out) {
        // clang-format off
        return tev::test::RunCommand({"python3", "-c",
            "import struct,sys,uuid\n"
            "d=open(sys.argv[1],'rb').read()\n"
            "obj=uuid.UUID(sys.argv[2]).bytes_le+struct.pack('<Q',24+len(bytes.fromhex(sys.argv[3])))+bytes.fromhex(sys.argv[3])\n"
            "size,count=struct.unpack_from('<QI',d,16)\n"
            "first=30+struct.unpack_from('<Q',d,46)[0]\n"
            "head=d[:16]+struct.pack('<QI',size+len(obj),count+1)+d[28:first]\n"
            "open(sys.argv[4],'wb').write(head+obj+d[first:])", wma, object, body, out}).exitCode == 0;
        // clang-format on
    };
    const std::string extended = temp / "extended.wma";
    ASSERT_TRUE(lock("2211B3FB-BD23-11D2-B4B7-00A0C955FC6E",
                     "00000000"
                     "04000000"
                     "44524d00"
                     "00000000"
                     "00000000",
                     locked));
    ASSERT_TRUE(lock("298AE614-2622-4C17-B935-DAE07EE9289C", "00000000", extended));
    for (const std::string& file : {locked, extended}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(tev::test::RunCommand({"ffprobe", "-v", "error", "-show_streams", file}).exitCode, 0);
        EXPECT_TRUE(IsDrmProtectedWindowsMediaFile(file.c_str()));
    }
    EXPECT_FALSE(IsDrmProtectedWindowsMediaFile(wma.c_str()));
    EXPECT_FALSE(IsDrmProtectedWindowsMediaFile((temp / "none.wma").c_str()));
    // The rights-management codes, at the edges of their ranges.
    for (const auto& [code, drm] : std::vector<std::pair<uint32_t, bool>>{{0xC00D1B8F, true},
                                                                          {0xC00D1B8E, false},
                                                                          {0xC00D1B90, false},
                                                                          {0xC00D2711, true},
                                                                          {0xC00D2710, false},
                                                                          {0xC00D2719, true},
                                                                          {0xC00D271A, false},
                                                                          {0xC00D2846, true},
                                                                          {0xC00D2847, false},
                                                                          {0x80004005, false}})
        EXPECT_EQ(IsWmDrmError(int32_t(code)), drm) << std::hex << code;
    EXPECT_TRUE(IsWmDrmError(kWmLicenceNotAcquired));

    char target[MAX_PATH];
    std::snprintf(target, sizeof target, "%s", (temp / "locked.HDP").c_str());
    EXPECT_EQ(ImportAudioAsProject(locked.c_str(), nullptr, nullptr, target, nullptr), nullptr);
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Questo file contiene materiale protetto DRM. Il file non può essere aperto.");
    EXPECT_FALSE(std::filesystem::exists(temp / "locked.WAV"));
    EXPECT_FALSE(std::filesystem::exists(temp / "locked.WAV.part"));

    std::snprintf(target, sizeof target, "%s", (temp / "song.HDP").c_str());
    EXPECT_NE(ImportAudioAsProject(wma.c_str(), nullptr, nullptr, target, nullptr), nullptr);
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
}

// A file of the capture's own format is its own reader's: nothing is decoded.
TEST_F(AudioExtracter, ACaptureFileIsRefused)
{
    const std::string zqv = temp / "clip.zqv";
    CloseHandle(BeginZqvFile(zqv));
    GUID reader = GUID_NULL;
    ASSERT_EQ(QueryImportFileInfo(zqv.c_str(), &reader), IFK_ACCEPTED);
    ASSERT_TRUE(IsEqualGUID(reader, CLSID_InternalZqvImport));
    char target[MAX_PATH];
    std::snprintf(target, sizeof target, "%s", (temp / "clip.WAV").c_str());
    EXPECT_EQ(ImportAudioAsProject(zqv.c_str(), nullptr, nullptr, target, nullptr), nullptr);
    EXPECT_FALSE(std::filesystem::exists(temp / "clip.WAV"));
}

// A video's sound is read from its AVI file by the internal AVI reader,
// without a wave being written; a video without one is decoded as sound.
TEST_F(AudioExtracter, AVideosSoundIsReadFromItsAviFile)
{
    InstallImportServices();
    struct Remove {
        ~Remove() { RemoveImportServices(); }
    } remove;
    const std::string clip = MakeClip(temp.Path().string(), ContainerClips()[0]); // AVI with PCM sound
    ASSERT_FALSE(clip.empty());
    char target[MAX_PATH];
    std::snprintf(target, sizeof target, "%s", (temp / "sound.WAV").c_str());
    ProjektInfo* made = ImportMediaFile(clip.c_str(), nullptr, nullptr, nullptr, target);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->pi_Flags & 0x40000000u, 0u);
    EXPECT_STREQ(made->pi_SourceFileName, clip.c_str());
    EXPECT_FALSE(std::filesystem::exists(temp / "sound.WAV"));
    const std::string mpg = MakeClip(temp.Path().string(), ContainerClips()[3]); // MPEG-2, no AVI beside it
    ASSERT_FALSE(mpg.empty());
    std::snprintf(target, sizeof target, "%s", (temp / "mpeg.WAV").c_str());
    made = ImportMediaFile(mpg.c_str(), nullptr, nullptr, nullptr, target);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->pi_Flags & 0x40000000u, 0u);
    EXPECT_TRUE(std::filesystem::exists(temp / "mpeg.WAV"));
}

} // namespace
