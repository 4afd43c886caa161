/*
 * Reads audio files into wave projects through ReadSampleDataByFormat, saves them again and
 * compares the sample bytes with the source. sox makes inputs and reference data, and a Python
 * script checks the saved header on its own. The round trips take the same steps: make a source,
 * create a project of matching width, length and storage, read, close the source, save, compare,
 * delete the project. The audio engine runs from SetUp to TearDown, and the UI sink stands in for
 * the user, cancelling progress and recording message boxes.
 */
#include "MediaFiles.h"

#include "import/SampleData.h"

#include "audio/SampleBase.h"
#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"

#include <gtest/gtest.h>

#include <fstream>

using tev::test::TempDir;

namespace {

class SampleData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user folders are set before the engine starts. TearDown undoes the engine steps in
        // reverse order, and gtest runs it even when the ASSERT here fails.
        tev::test::IsolateUserFolders(dir.Path());
        InstallAudioEngineLinks();
        ASSERT_EQ(InitAudioEngine(), 1);
    }
    void TearDown() override
    {
        ExitAudioEngine();
        RemoveAudioEngineLinks();
    }

    // The length counts frames, not bytes, and samples becomes the track count: stereo is either
    // one sample with MF_STEREO or two samples without it.
    ProjektInfo* WaveProject(const char* name, int32_t frames, int32_t bits, uint32_t flags, int samples, int rate)
    {
        // A member, so that the pointer in params outlives this call.
        folder = dir.Path().string() + "/";
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = flags;
        params.nsp_Bits = bits;
        params.nsp_Length = frames;
        params.npp_TrackCount = samples;
        params.npp_SampleRate = rate;
        params.npp_Name = name;
        params.npp_Folder = folder.c_str();
        return CreateProjekt(&params, CP_NO_OVERVIEWS);
    }

    // The open file positioned at the contents of its data chunk.
    HMMIO OpenAtData(const std::string& path, DWORD* size)
    {
        // The caller closes the returned file. The checks are EXPECT because ASSERT needs a
        // function that returns void.
        HMMIO f = mmioOpen(path.c_str(), nullptr, MMIO_READ);
        MMCKINFO riff{}, data{};
        riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
        data.ckid = mmioFOURCC('d', 'a', 't', 'a');
        EXPECT_EQ(mmioDescend(f, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
        EXPECT_EQ(mmioDescend(f, &data, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
        *size = data.cksize;
        return f;
    }

    static std::string DataOf(const std::string& path)
    {
        std::string bytes = tev::test::ReadFileText(path);
        // The first "data" in the bytes is taken for the chunk id, so no earlier chunk may contain
        // that text. The 4-byte size follows the id, and the samples start 8 bytes behind the id's
        // start.
        size_t at = bytes.find("data");
        DWORD size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        return bytes.substr(at + 8, size);
    }

    TempDir dir;
    std::string folder;
    HeadlessUiSink sink;
    // Refers to sink and so must be declared after it, which also makes it go first on
    // destruction.
    UiSinkScope scope{sink};
};

TEST_F(SampleData, SixteenBitStereoInOneSampleRoundTrips)
{
    std::string source = media::MakeTone(dir, "stereo.wav", 22050, 2, 1.2);
    DWORD size = 0;
    HMMIO f = OpenAtData(source, &size);
    // A frame takes 4 bytes, two channels of 16 bits: 22050 * 1.2 = 26460 frames, or 52920 single
    // samples in the comparison below.
    ProjektInfo* p = WaveProject("stereo.hdp", int32_t(size / 4), 16, MF_MEMORY | MF_STEREO, 1, 22050);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(ReadSampleDataByFormat(p, f, SDF_STEREO16, source.c_str()), SampleRead::Read);
    mmioClose(f, 0);
    std::string out = dir / "out.wav";
    ASSERT_EQ(SaveProjectAsWave(out.c_str(), p), MMSYSERR_NOERROR);
    media::SoxDecode(source);
    tev::test::CommandResult r = tev::test::RunPythonScript("import/check_wave_info.py", {out, source + ".sox.raw"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("channels=2 rate=22050 width=2 frames=26460"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("maxdiff=0 compared=52920"), std::string::npos) << r.output;
    EXPECT_EQ(DataOf(out), DataOf(source));
    EXPECT_EQ(ExportWaveProjectAsWav(p, nullptr, 0, false), 1) << "no name: nothing written";
    DeleteProjekt(p);
}

TEST_F(SampleData, EightBitMonoAndTwoSampleStereoRoundTripOnDiskAndInMemory)
{
    std::string tone = media::MakeTone(dir, "tone.wav", 8000, 2, 1.5);
    std::string mono8 = dir / "mono8.wav";
    // The result is compared with mono8, not with the tone, so rounding in sox's conversion has no
    // effect on the test.
    ASSERT_TRUE(media::Run({"sox", tone, "-b", "8", "-e", "unsigned-integer", "-c", "1", mono8}));
    for (uint32_t storage : {MF_MEMORY, MF_FILE}) {
        DWORD size = 0;
        HMMIO f = OpenAtData(mono8, &size);
        ProjektInfo* p = WaveProject(storage == MF_FILE ? "m8disk.hdp" : "m8.hdp", int32_t(size), 8, storage, 1, 8000);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(ReadSampleDataByFormat(p, f, SDF_MONO8_UNSIGNED, mono8.c_str()), SampleRead::Read);
        mmioClose(f, 0);
        std::string out = dir / (storage == MF_FILE ? "m8disk.wav" : "m8.wav");
        ASSERT_EQ(SaveProjectAsWave(out.c_str(), p), MMSYSERR_NOERROR);
        EXPECT_EQ(DataOf(out), DataOf(mono8)) << "storage " << storage;
        DeleteProjekt(p);
    }

    // Code 14: big-endian stereo split into two samples, written back
    // interleaved as code 10.
    std::string big = dir / "big.raw";
    ASSERT_TRUE(media::Run({"sox", tone, "-t", "raw", "-e", "signed-integer", "-b", "16", "-B", big}));
    std::string little = dir / "little.raw";
    ASSERT_TRUE(media::Run({"sox", tone, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", little}));
    for (uint32_t storage : {MF_MEMORY, MF_FILE}) {
        HMMIO f = mmioOpen(big.c_str(), nullptr, MMIO_READ);
        ASSERT_NE(f, nullptr);
        // The raw file has no header to tell its length: 8000 * 1.5 = 12000 frames, 48000 bytes.
        // Its samples start at offset 0, so no data chunk is searched for.
        ProjektInfo* p = WaveProject(storage == MF_FILE ? "splitdisk.hdp" : "split.hdp", 12000, 16, storage, 2, 8000);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(ReadSampleDataByFormat(p, f, SDF_STEREO16_BE, big.c_str()), SampleRead::Read);
        mmioClose(f, 0);
        std::string out = dir / (storage == MF_FILE ? "splitdisk.wav" : "split.wav");
        ASSERT_EQ(SaveProjectAsWave(out.c_str(), p), MMSYSERR_NOERROR);
        EXPECT_EQ(DataOf(out), tev::test::ReadFileText(little)) << "storage " << storage;
        tev::test::CommandResult r = tev::test::RunPythonScript("import/check_wave_info.py", {out, little});
        EXPECT_NE(r.output.find("channels=2 rate=8000 width=2 frames=12000"), std::string::npos) << r.output;
        DeleteProjekt(p);
    }
}

TEST_F(SampleData, StoppingASplitReadAndFormatsItDoesNotRead)
{
    std::string raw = dir / "s8.raw";
    std::ofstream(raw, std::ios::binary) << std::string(200000, '\x10');
    ProjektInfo* p = WaveProject("s8.hdp", 100000, 8, MF_MEMORY, 2, 8000);
    ASSERT_NE(p, nullptr);
    HMMIO f = mmioOpen(raw.c_str(), nullptr, MMIO_READ);
    sink.CancelProgressAfter(0);
    // 200000 bytes are 100000 frames of two 8-bit channels. A cancelled read gives Stopped, so a
    // caller can tell it from Failed, which the formats below give.
    EXPECT_EQ(ReadSampleDataByFormat(p, f, SDF_STEREO8_SIGNED, raw.c_str()), SampleRead::Stopped);
    sink.CancelProgressAfter(-1);
    EXPECT_EQ(ReadSampleDataByFormat(p, f, SDF_STEREO_FLOAT, raw.c_str()), SampleRead::Failed);
    EXPECT_EQ(ReadSampleDataByFormat(p, f, 99, raw.c_str()), SampleRead::Failed);
    mmioClose(f, 0);
    DeleteProjekt(p);

    // Low byte first, divided by 2^23: 0x800000 is -8388608 and gives -1, 0x7FFFFF gives 8388607 /
    // 8388608, and 0x080000 gives 524288 / 8388608 = 1/16, hence the factor 16.
    const BYTE values[][3] = {{0x00, 0x00, 0x80}, {0xFF, 0xFF, 0x7F}, {0x00, 0x00, 0x08}, {0x00, 0x00, 0x00}};
    EXPECT_FLOAT_EQ(Sample24ToFloat(values[0]), -1.0f);
    EXPECT_FLOAT_EQ(Sample24ToFloat(values[1]), 0.99999988f);
    EXPECT_FLOAT_EQ(Sample24ToFloat(values[2]) * 16, 1.0f) << "20 bits in a 24-bit container";
    EXPECT_FLOAT_EQ(Sample24ToFloat(values[3]), 0.0f);
}

TEST_F(SampleData, ExportRefusesOtherWidths)
{
    ProjektInfo* p = WaveProject("f.hdp", 1000, 32, MF_MEMORY, 1, 8000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ExportWaveProjectAsWav(p, (dir / "f.wav").c_str(), 0, true), 0);
    std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    // Calling back() on an empty vector is undefined, so the test has to end here when no box
    // came.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Si possono esportare come file wave solo campioni a 8 o 16 bit.");
    DeleteProjekt(p);
}

} // namespace
