/*
 * Checks how a wave file of several channels becomes stereo pairs, with a mono file for an odd
 * last channel, and how such files are sized, copied and loaded. Sox writes sources with a
 * different pitch in each channel, SplitMultichannelWave makes the projects, and a script compares
 * the written parts with the source. Malformed, padded and RF64 headers go through the same split.
 * The last test takes the road through LoadProjectEx, which recognises the pairs by the source
 * name kept in their projects, so it has to load, load again and close in that order.
 */
#include "EditingFixture.h"

#include "editing/MultichannelSplit.h"
#include "editing/WaveProjektSize.h"

#include "core/File.h"
#include "import/CompressedAudio.h"
#include "import/WaveProjects.h"
#include "projectfiles/ProjectLoader.h"

#include <filesystem>

#include <cstring>

namespace editing {
namespace {

class MultichannelSplitTest : public EditingTest {
protected:
    // A file of sines at different pitches, one per channel, made by sox.
    std::string Channels(const std::string& name, int channels)
    {
        std::string path = dir / ("media/" + name);
        std::vector<std::string> argv = {"sox", "-n", "-r", "44100", "-c", std::to_string(channels),
                                         "-b",  "16", path, "synth", "0.3"};
        // Channel 0 sounds at 300 Hz, channel 1 at 470, channel 5 at 1150, so swapped or doubled
        // channels cannot pass as the right ones.
        for (int c = 0; c < channels; ++c)
            argv.insert(argv.end(), {"sine", std::to_string(300 + 170 * c)});
        loader::Run(argv);
        return path;
    }
    // Splits a source into the work folder and returns the paths of the written waves in project
    // order. The parts are named after the source, not the target, and each project must remember
    // the source it came from.
    std::vector<std::string> Split(const std::string& source, size_t expected)
    {
        std::vector<ProjektInfo*> projects;
        EXPECT_EQ(SplitMultichannelWave(projects, source.c_str(), (work + "/target.wav").c_str()), 0);
        EXPECT_EQ(projects.size(), expected);
        std::vector<std::string> files;
        for (ProjektInfo* p : projects) {
            EXPECT_STREQ(p->pi_SourceFileName, source.c_str());
            // The project's name with its extension exchanged: six_01.HDP stands for six_01.WAV in
            // the work folder.
            files.push_back(work + "/" + NameWithoutExtension(p->pi_FileName) + ".WAV");
        }
        return files;
    }
    // The parts have to be given in channel order, since the script sets them side by side against
    // the reference.
    void ExpectParts(const std::string& reference, const std::vector<std::string>& parts)
    {
        std::vector<std::string> args{reference};
        args.insert(args.end(), parts.begin(), parts.end());
        const auto r = tev::test::RunPythonScript("editing/check_split.py", args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }
};

TEST_F(MultichannelSplitTest, SixChannelsGiveThreeStereoFilesSampleForSample)
{
    const std::string six = Channels("six.wav", 6);
    const std::vector<std::string> parts = Split(six, 3);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_NE(parts[0].find("six_01.WAV"), std::string::npos);
    EXPECT_NE(parts[2].find("six_03.WAV"), std::string::npos);
    ExpectParts(six, parts);
}

TEST_F(MultichannelSplitTest, RF64FileIsReadWithTheSizesOfItsDs64Chunk)
{
    const std::string six = Channels("surround.wav", 6);
    const std::string rf64 = dir / "media/big.wav";
    // The option forces the RF64 form even for this small file. Such a header holds 0xFFFFFFFF in
    // its 32-bit size fields and the true sizes in the ds64 chunk, so a reader that trusts the
    // usual fields gets the wrong length.
    loader::Run({"ffmpeg", "-v", "error", "-y", "-i", six, "-c:a", "pcm_s16le", "-rf64", "always", rf64});
    const std::vector<std::string> parts = Split(rf64, 3);
    // Compared with the plain wave the file was made from, since both hold the same samples.
    ExpectParts(six, parts);
}

// 140 bytes that claimed 4 GB of data once built 4 GB of overviews over
// nothing; the pairs hold what the file holds.
TEST_F(MultichannelSplitTest, ADataChunkClaimingMoreThanTheFileHoldsGivesWhatItHolds)
{
    const std::string six = Channels("claims.wav", 6);
    std::string bytes = tev::test::ReadFileText(six);
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    // What follows the chunk's eight-byte header of name and size, up to the end of the file.
    const uint32_t held = uint32_t(bytes.size() - data - 8);
    const uint32_t claimed = 0xFFFFFFF0u;
    std::memcpy(&bytes[data + 4], &claimed, 4);
    tev::test::WriteFileText(six, bytes);

    std::vector<ProjektInfo*> projects;
    EXPECT_EQ(SplitMultichannelWave(projects, six.c_str(), (work + "/target.wav").c_str()), 0);
    ASSERT_EQ(projects.size(), 3u);
    // A frame of six 16-bit channels takes 12 bytes. 0.3 s at 44100 Hz is 13230 frames or 158760
    // bytes, and each pair then counts 2 * 13230 = 26460 values.
    for (ProjektInfo* p : projects) // a stereo sample counts both values of each frame
        EXPECT_EQ(FirstEntry<SampleInfo>(&p->pi_SampleInfoList)->si_Size, int32_t(2 * (held / 12)));
}

TEST_F(MultichannelSplitTest, FiveChannelsGiveTwoPairsAndAMonoFile)
{
    const std::string five = Channels("five.wav", 5);
    const std::vector<std::string> parts = Split(five, 3);
    ExpectParts(five, parts);
}

TEST_F(MultichannelSplitTest, MonoGivesNothingAndStereoBesideItselfGetsImport)
{
    // One channel leaves nothing to split: the call still returns 0, with no projects.
    EXPECT_TRUE(Split(Channels("mono.wav", 1), 0).empty());
    // The same path as the target Split passes on. The part would land on its own source, so it
    // gets "_import" in its name, and a single pair carries no number.
    const std::string stereo = work + "/target.wav";
    loader::Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", stereo, "synth", "0.1", "sine", "440"});
    const std::vector<std::string> parts = Split(stereo, 1);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_NE(parts[0].find("target_import.WAV"), std::string::npos);
    ExpectParts(stereo, parts);
}

TEST_F(MultichannelSplitTest, OddSizedChunkBeforeTheFormatIsSkippedWithItsPadByte)
{
    const std::string four = Channels("four.wav", 4);
    // A three-byte chunk (padded to four) in front of "fmt ".
    std::string bytes = tev::test::ReadFileText(four);
    // The length is given because the text contains zero bytes, at the first of which the string
    // would otherwise end. It is made up of 4 bytes of name, 4 of size (3), 3 of data and 1 of
    // padding.
    const std::string junk = std::string("junk\x03\x00\x00\x00xyz\x00", 12);
    // Offset 12 lies right behind "RIFF", the size and "WAVE", where the first chunk starts.
    bytes.insert(12, junk);
    // The RIFF size counts everything after its own first eight bytes, so it is taken anew once
    // the chunk is in.
    const uint32_t riff = uint32_t(bytes.size() - 8);
    std::memcpy(&bytes[4], &riff, 4);
    const std::string padded = dir / "media/padded.wav";
    tev::test::WriteFileText(padded, bytes);
    ExpectParts(four, Split(padded, 2));
}

TEST_F(MultichannelSplitTest, DiskSpaceIsCheckedOnTheVolumeOfTheFolder)
{
    NewProjektParams params;
    params.Init();
    params.nsp_Bits = 16;
    params.nsp_MediaFlags = MF_FILE | MF_WAVEFILE | MF_STEREO;
    params.npp_TrackCount = 1;
    params.npp_Folder = "/dev/shm";
    params.nsp_Length = 1000;
    EXPECT_EQ(CheckDiskSpaceForSample(nullptr, &params), 1);
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());
    // 64 tracks of 2147483647 samples make about 137 thousand million, far beyond 32 bits, so the
    // sum must not be formed in an int32_t.
    params.npp_TrackCount = 64;
    params.nsp_Length = 2147483647; // far more than a RAM disk holds
    // Queued before the call, because the question is answered while the check is running; the
    // answer 0 makes the check return 0.
    sink.QueueAnswer(0);            // "Annulla"
    EXPECT_EQ(CheckDiskSpaceForSample(nullptr, &params), 0);
    ASSERT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    EXPECT_NE(sink.Events(UiEventKind::TwoButtons)[0].text.find("Lo spazio libero su disco"), std::string::npos);
    // A folder that does not exist is refused with a plain message box, not with the two-button
    // question used for lack of space.
    params.npp_Folder = "/no/such/folder";
    EXPECT_EQ(CheckDiskSpaceForSample(nullptr, &params), 0);
    bool shown = false;
    for (const UiEvent& e : sink.Events(UiEventKind::Box))
        shown |= e.text.find("Path non valido") != std::string::npos;
    EXPECT_TRUE(shown);
}

TEST_F(MultichannelSplitTest, FileSizeOfATenSecondStereoWaveProject)
{
    ProjektInfo* p = FilledWaveProjekt("ten.wav", 441000);
    ASSERT_NE(p, nullptr);
    // Both values are set by hand, so the expected size does not hang on what the fixture filled
    // in.
    p->pi_Size = 441000;
    p->pi_BytesPerSample = 2;
    EXPECT_EQ(GetWaveProjektFileSize(p), 1777857);
}

TEST_F(MultichannelSplitTest, AProjectOfACompressedFileSavedElsewhereTakesTheFileAlong)
{
    const std::string mp3 = dir / "media/tone.mp3";
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", "-c:a",
                 "libmp3lame", mp3});
    HMMIO file = mmioOpen(mp3.c_str(), nullptr, MMIO_READ);
    ProjektInfo* p = LoadHDProjektBody(file, nullptr, HDP_LOAD_SAMPLE, mp3.c_str(), nullptr, 0);
    // The handle was opened here and is closed here; the loaded project goes on without it.
    mmioClose(file, 0);
    ASSERT_NE(p, nullptr);
    // The condition this test is about: the project plays the mp3 itself and has no sample file of
    // its own.
    ASSERT_TRUE(p->pi_MediaFlags & MF_NO_OWN_FILE) << std::hex << p->pi_MediaFlags;
    const std::string elsewhere = work + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    ProjektInfo* copy = nullptr;
    ASSERT_EQ(SaveWaveProjektCopyAs(p, (elsewhere + "/moved.HDP").c_str(), &copy), 1);
    ASSERT_NE(copy, nullptr);
    SampleInfo* s = FirstEntry<SampleInfo>(&copy->pi_SampleInfoList);
    // The copy's sample must name the file in the new folder, not the old one, and the last check
    // shows that a reader can be had for it.
    EXPECT_STREQ(s->si_Extension->fsi_Name, (elsewhere + "/tone.mp3").c_str());
    EXPECT_TRUE(std::filesystem::exists(elsewhere + "/tone.mp3"));
    EXPECT_NE(GetSampleReader(copy), nullptr);
}

TEST_F(MultichannelSplitTest, SurroundWaveLoadsAsItsPairsAndIsFoundAgainByItsSampleProjects)
{
    const std::string six = Channels("six.wav", 6);
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_VIP;
    ProjektInfo* movie = CreateProjekt(&params, 0);
    ASSERT_NE(movie, nullptr);

    ProjektInfo* first = nullptr;
    // The caller receives one project, the first pair, although three are made; the files of all
    // three are checked below.
    ASSERT_EQ(LoadProjectEx(&first, six.c_str(), LOAD_MODE_EDIT, movie, 0, 0, -1, 120.0f, nullptr), S_OK);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->pi_FileName, "six_01.HDP");
    EXPECT_STREQ(first->pi_SourceFileName, six.c_str());
    ExpectParts(six, {work + "/six_01.WAV", work + "/six_02.WAV", work + "/six_03.WAV"});

    // Loaded: the first pair answers for the file.
    ProjektInfo* again = nullptr;
    // The same pointer comes back, so a second request for a loaded file makes no new projects.
    ASSERT_EQ(LoadProjectEx(&again, six.c_str(), LOAD_MODE_EDIT, movie, 0, 0, -1, 120.0f, nullptr), S_OK);
    EXPECT_EQ(again, first);

    // Closed: the three sample projects are found by their source and loaded.
    for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p;
         p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList))
        DeleteProjekt(p);
    ProjektInfo* reloaded = nullptr;
    ASSERT_EQ(LoadProjectEx(&reloaded, six.c_str(), LOAD_MODE_EDIT, movie, 0, 0, -1, 120.0f, nullptr), S_OK);
    ASSERT_NE(reloaded, nullptr);
    // After reloading from the sample projects the answer is the third pair, unlike the first
    // load, which gave the first.
    EXPECT_STREQ(reloaded->pi_FileName, "six_03.HDP");
    EXPECT_STREQ(reloaded->pi_SourceFileName, six.c_str());
    // Counts the loaded projects by their common prefix: exactly three shows that all the pairs
    // came back and none twice.
    int pairs = 0;
    for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
        pairs += std::strncmp(p->pi_FileName, "six_0", 5) == 0;
    EXPECT_EQ(pairs, 3);
}

} // namespace
} // namespace editing
