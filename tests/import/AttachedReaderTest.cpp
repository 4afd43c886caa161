/*
 * Tests how a reader for compressed audio is attached to a project's sample, saved with the
 * project and restored from it. The fixture starts the audio engine and makes an MP3; NewSampleOf
 * creates a project whose sample names that file, and Restore attaches a reader from a saved mp3t
 * chunk. CMP3Reader::TableScans is a running count that shows whether the frame table was built
 * again or taken from the chunk. The remaining tests cover the detection of sound, the choice of
 * reader and the format record handed to the import.
 */
#include "MediaFiles.h"
#include "OpenDescriptors.h"

#include "import/CompressedAudio.h"
#include "import/MP3Reader.h"
#include "import/WaveProjects.h"

#include "audio/SampleBase.h"
#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"
#include "audio/ImportServices.h"

#include <gtest/gtest.h>

#include <fstream>

using tev::test::TempDir;

namespace {

class AttachedReader : public ::testing::Test {
protected:
    // The order matters: user folders are redirected first, and the links are installed before the
    // engine starts. If an assertion fails here, googletest skips the test body but still calls
    // TearDown.
    void SetUp() override
    {
        tev::test::IsolateUserFolders(dir.Path());
        InstallAudioEngineLinks();
        ASSERT_EQ(InitAudioEngine(), 1);
        std::string tone = media::MakeTone(dir, "tone.wav", 44100, 2, 1.0);
        mp3 = dir / "song.mp3";
        ASSERT_TRUE(media::Run({"ffmpeg", "-v", "error", "-y", "-i", tone, "-c:a", "libmp3lame", mp3}));
    }
    void TearDown() override
    {
        // Readers go before their projects, and the engine stops only when no project is left. One
        // test has already released its first sample's reader, so releasing must accept a sample
        // without one.
        for (ProjektInfo* p : projects) {
            ReleaseCompressedAudioReader(FirstEntry<SampleInfo>(&p->pi_SampleInfoList));
            DeleteProjekt(p);
        }
        ExitAudioEngine();
        RemoveAudioEngineLinks();
    }
    SampleInfo* NewSampleOf(const char* name)
    {
        // Kept in a member because the parameters hold only a pointer to its characters, which
        // must stay valid until CreateProjekt has run.
        folder = dir.Path().string() + "/";
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_FILE;
        params.nsp_Length = 1000;
        params.npp_Name = name;
        params.npp_Folder = folder.c_str();
        ProjektInfo* p = CreateProjekt(&params, CP_NO_OVERVIEWS);
        EXPECT_NE(p, nullptr);
        projects.push_back(p);
        SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        EXPECT_NE(s->si_Extension, nullptr);
        // Names the shared MP3 as the sample's file; snprintf cuts a path that is too long and
        // still ends it with a zero.
        std::snprintf(s->si_Extension->fsi_Name, sizeof s->si_Extension->fsi_Name, "%s", mp3.c_str());
        return s;
    }
    // Restores the reader of a new project from the mp3t chunk of file.
    bool Restore(const std::string& file, const char* name)
    {
        SampleInfo* s = NewSampleOf(name);
        HMMIO f = mmioOpen(file.c_str(), nullptr, MMIO_READ);
        MMCKINFO riff{}, ck{};
        riff.fccType = mmioFOURCC('T', 'E', 'S', 'T');
        ck.ckid = mmioFOURCC('m', 'p', '3', 't');
        // The search goes down level by level: first into the RIFF form of type TEST, then to the
        // chunk inside it. Afterwards the file stands at the chunk's first data byte, where
        // RestoreAttachedReader begins to read cksize bytes.
        EXPECT_EQ(mmioDescend(f, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
        EXPECT_EQ(mmioDescend(f, &ck, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
        bool ok = RestoreAttachedReader(projects.back(), f, ck.cksize, file.c_str());
        mmioClose(f, 0);
        // Checked whatever RestoreAttachedReader returned, so every restore in these tests must
        // end with a reader attached.
        EXPECT_NE(s->si_Extension->fsi_Reader, nullptr);
        return ok;
    }

    // Members are destroyed in reverse order: the scope goes before the sink it refers to, and the
    // folder goes last.
    TempDir dir;
    std::string folder, mp3;
    std::vector<ProjektInfo*> projects;
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
};

TEST_F(AttachedReader, FrameTableTravelsInTheMp3tChunk)
{
    SampleInfo* s = NewSampleOf("song.hdp");
    // The count runs on across tests, so only its difference from a saved value means anything.
    int scans = CMP3Reader::TableScans();
    ASSERT_TRUE(AttachCompressedAudioReader(nullptr, s, mp3.c_str(), nullptr));
    EXPECT_EQ(CMP3Reader::TableScans(), scans + 1);
    EXPECT_TRUE(HasAttachedReader(projects[0]));
    EXPECT_EQ(GetAttachedReaderKind(s), AUDIO_READER_MP3);
    IZQBasicAudioReader* reader = GetSampleReader(projects[0]);
    ASSERT_NE(reader, nullptr);
    std::vector<int16_t> first(2000);
    // 4000 bytes of 16-bit stereo are 1000 frames, which fill the 2000 samples of the buffer
    // exactly.
    EXPECT_TRUE(ReadCompressedAudio(reader, first.data(), 1000, 4000));
    EXPECT_FALSE(ReadCompressedAudio(nullptr, first.data(), 0, 4000));
    EXPECT_FALSE(sink.Events(UiEventKind::ProgressBegin).empty()) << "the frame scan shows progress";

    std::string file = dir / "state.riff";
    HMMIO f = mmioOpen(file.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('T', 'E', 'S', 'T');
    ASSERT_EQ(mmioCreateChunk(f, &riff, MMIO_CREATERIFF), MMSYSERR_NOERROR);
    ASSERT_EQ(WriteReaderStateChunk(projects[0], f, file.c_str()), MMSYSERR_NOERROR);
    // Ascending from the RIFF chunk writes its final size into the header, so it has to come
    // before the close.
    mmioAscend(f, &riff, 0);
    mmioClose(f, 0);

    scans = CMP3Reader::TableScans();
    ASSERT_TRUE(Restore(file, "again.hdp"));
    EXPECT_EQ(CMP3Reader::TableScans(), scans) << "the stored table was used";
    std::vector<int16_t> again(2000);
    // projects[1] is the project Restore has just made. Reading the same place as before must give
    // the same samples, which shows that the stored table leads to the right frames.
    EXPECT_TRUE(ReadCompressedAudio(GetSampleReader(projects[1]), again.data(), 1000, 4000));
    EXPECT_EQ(again, first);

    // The media file changed size: the stored table is not trusted.
    std::ofstream(mp3, std::ios::binary | std::ios::app) << "x";
    // One appended byte is enough to change the size. Restoring still succeeds, but the table is
    // built by a new scan.
    ASSERT_TRUE(Restore(file, "changed.hdp"));
    EXPECT_EQ(CMP3Reader::TableScans(), scans + 1);

    // A damaged chunk whose block claims more than the chunk holds.
    std::string bytes = tev::test::ReadFileText(file);
    size_t at = bytes.find("mp3t");
    // Skipping the id and size (8 bytes) and the first four data bytes reaches the second field,
    // which now claims 0x7FFFFFFF bytes.
    bytes.replace(at + 8 + 4, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    std::string damaged = dir / "damaged.riff";
    std::ofstream(damaged, std::ios::binary) << bytes;
    ASSERT_TRUE(Restore(damaged, "damaged.hdp"));
    // scans was last saved before the first restore, so the two counted here are the changed
    // file's and this one's.
    EXPECT_EQ(CMP3Reader::TableScans(), scans + 2);

    ReleaseCompressedAudioReader(s);
    EXPECT_EQ(s->si_Extension->fsi_Reader, nullptr);
    EXPECT_FALSE(HasAttachedReader(projects[0]));
    InstallImportServices();
    EXPECT_EQ(GetImportServices().ReleaseCompressedAudioReader, &ReleaseCompressedAudioReader);
    // Takes the services out again so that later tests in the same process don't find them
    // installed.
    RemoveImportServices();
}

// A file has sound when a reader opened on it tells its format.
TEST_F(AttachedReader, ASoundFileHasAnAudioTrackAndAnythingElseNone)
{
    // The reader it opened is let go with the file.
    const int open = OpenDescriptors();
    // The number of open descriptors was taken just before, so a reader left open would show in
    // the next comparison.
    EXPECT_TRUE(HasAudioTrack(mp3.c_str()));
    EXPECT_EQ(OpenDescriptors(), open);
    const std::string noise = dir / "noise.mp3", notes = dir / "notes.txt";
    // The name ends in .mp3 but the content holds no audio frame, so the extension alone must not
    // count as sound.
    std::ofstream(noise, std::ios::binary) << std::string(4096, 'x');
    std::ofstream(notes) << "no sound";
    // Noise, a missing file, and a file no reader takes.
    for (const std::string& path : {noise, dir / "missing.mp3", notes})
        EXPECT_FALSE(HasAudioTrack(path.c_str())) << path;
}

TEST_F(AttachedReader, ReaderChoiceAndFormatRecords)
{
    // A start value the test doesn't expect back shows that the call really writes the kind.
    DWORD kind = 99;
    IZQBasicAudioReader* r = CreateAudioReaderForFile(mp3.c_str(), &kind, 0, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(kind, AUDIO_READER_MP3);
    r->Release();
    // The choice is a set of bits that stays in force for later calls. With none set, no reader is
    // made and the result is null.
    SetAudioReaderChoice(0);
    EXPECT_EQ(CreateAudioReaderForFile(mp3.c_str(), &kind, 0, nullptr), nullptr);
    SetAudioReaderChoice(0x8);
    r = CreateAudioReaderForFile(mp3.c_str(), &kind, 0, nullptr);
    ASSERT_NE(r, nullptr);
    r->Release();
    SetAudioReaderChoice(0x1 | 0x2); // every path is taken for an Ogg file
    r = CreateAudioReaderForFile(mp3.c_str(), &kind, 0, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(kind, AUDIO_READER_OGG);
    r->Release();
    // Brings the MP3 reader back, which the import below depends on.
    SetAudioReaderChoice(0x2);

    // Static, so the lambda can reach it without a capture.
    static std::vector<MediaFileInfo> stored;
    SetIFIStore([](const char*, const MediaFileInfo* ifi) { stored.push_back(*ifi); });
    IZQBasicAudioReader* open = nullptr;
    DWORD moduleInfo = 99;
    ASSERT_TRUE(PrepareCompressedAudioImport(mp3.c_str(), &open, &moduleInfo, nullptr, 0));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(moduleInfo, AUDIO_READER_MP3);
    CloseAudioReader(open);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].ifi_FormatCode, IFK_MULTI_AUDIO);
    EXPECT_EQ(stored[0].ifi_MediaFlags, 0x200000A2u);
    EXPECT_EQ(stored[0].ifi_Mode, 2);
    EXPECT_EQ(stored[0].ifi_Bytes, 2);
    EXPECT_EQ(stored[0].ifi_Rate, 44100);
    // Takes the store away, so the failing import that follows can't add a record.
    SetIFIStore(nullptr);
    EXPECT_FALSE(PrepareCompressedAudioImport((dir / "missing.mp3").c_str(), &open, nullptr, nullptr, 0));
    // A failed import hands back a null reader, so the caller has nothing to close.
    EXPECT_EQ(open, nullptr);

    AudioStreamInfo info{};
    info.asi_Format.nChannels = 1;
    info.asi_Format.nBlockAlign = 2;
    info.asi_Length = 3000000000LL;
    MediaFileInfo ifi{};
    ASSERT_TRUE(MakeIFIFromReaderInfo(info, &ifi));
    // 3000000000 frames don't fit a signed 32-bit length, so the record is capped at 0x78000000,
    // which is 2013265920.
    EXPECT_EQ(ifi.ifi_Length, 0x78000000);
    EXPECT_EQ(ifi.ifi_MediaFlags, 0x20000062u);
    info.asi_Format.nChannels = 0;
    // Without channels no record can be made, and the caller learns it from the return value.
    EXPECT_FALSE(MakeIFIFromReaderInfo(info, &ifi));
}

} // namespace
