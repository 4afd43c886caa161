/*
 * Checks how sample data is kept in a list of blocks, how wave files are opened or refused, and
 * how still lengths and file names are derived. The memory tests create a sample, resize it and
 * compare the block lengths as well as the values read back through a VPointer. Error paths are
 * observed through the texts of the message boxes that the fixture collects. Pointers are freed
 * before their sample is deleted, and files are compared byte for byte with their state before the
 * call.
 */
#include "ModelFixture.h"

#include "audio/VPointer.h"
#include "core/File.h"
#include "core/SettingsServices.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/SmallRecords.h"

#include <fstream>
#include <vector>

namespace {

using SampleMemoryTest = ModelFixture;

// Gives the lengths in list order and in bytes, while sample sizes elsewhere in these tests count
// values.
std::vector<int32_t> BlockBytes(SampleInfo* s)
{
    std::vector<int32_t> bytes;
    for (auto* b = FirstEntry<BlockEntry>(&s->si_Blocks); b; b = NextEntry(b))
        bytes.push_back(b->be_Length);
    return bytes;
}

// Makes a sample without project or file. A value takes two bytes, as 40000 values fill 80000
// bytes of blocks. The caller has to delete the sample.
SampleInfo* MemorySample(int32_t values)
{
    NewSampleParams r;
    r.Init();
    r.nsp_Length = values;
    return CreateSample(nullptr, &r, nullptr, true);
}

TEST_F(SampleMemoryTest, BlocksGrowAndShrink)
{
    struct Case {
        const char* name;
        // newSize counts values, blocks counts bytes: 41000 values are 82000 bytes, two full
        // blocks of 32768 and 16464. With 16385 values just one value, 2 bytes, is left for the
        // second block.
        int64_t newSize;
        std::vector<int32_t> blocks;
    };
    const Case cases[] = {
        {"grow by 1000 fills the last block", 41000, {32768, 32768, 16464}},
        {"grow by 10000 appends one block", 50000, {32768, 32768, 32768, 1696}},
        {"shrink to the third block's first value", 32768, {32768, 32768}},
        {"shrink inside the second block", 16385, {32768, 2}},
        {"same size", 40000, {32768, 32768, 14464}},
    };
    for (const Case& c : cases) {
        // Each case starts from a new sample, so no case depends on the size the one before left
        // behind.
        SampleInfo* s = MemorySample(40000);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(BlockBytes(s), (std::vector<int32_t>{32768, 32768, 14464}));
        // Mark the values so that growing and shrinking visibly keeps them.
        VPointer* w = CreateShortPointer(s, 0, VP_WRITE, __FILE__, __LINE__);
        // The remainder keeps the marks below 32768, so they fit into 16 bits and read back
        // unchanged.
        for (int i = 0; i < 40000; ++i)
            WriteSampleFromFloat(w, static_cast<float>(i % 30000));
        FreeVPointer(w, __FILE__, __LINE__);
        ASSERT_TRUE(SetSampleSize(nullptr, s, c.newSize)) << c.name;
        EXPECT_EQ(BlockBytes(s), c.blocks) << c.name;
        EXPECT_EQ(s->si_Size, c.newSize) << c.name;
        // The stored count must follow the list when blocks are appended or cut off.
        EXPECT_EQ(s->si_BlockCount, static_cast<int32_t>(c.blocks.size())) << c.name;
        VPointer* r = CreateShortPointer(s, 0, VP_READ, __FILE__, __LINE__);
        int bad = 0;
        // Compares only the part common to the old and the new size; values added by growing are
        // not looked at. Mismatches are counted, so a broken resize gives one failure instead of
        // thousands.
        for (int64_t i = 0; i < std::min<int64_t>(c.newSize, 40000); ++i)
            bad += ReadSampleAsShort(r) != i % 30000;
        FreeVPointer(r, __FILE__, __LINE__);
        EXPECT_EQ(bad, 0) << c.name;
        DeleteSample(nullptr, s);
    }
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(SampleMemoryTest, SplitIntoBlocksOfAPage)
{
    // This sample lives on the stack and was not made by CreateSample, so its list has to be set
    // up before the split, and only the blocks are freed at the end.
    SampleInfo s{};
    NewList(&s.si_Blocks, &s.si_BlockCount);
    // With one byte per value the 70000 values are also 70000 bytes: two full blocks and a rest of
    // 4464.
    ASSERT_TRUE(SplitSampleDataIntoBlocks(&s, 1, 70000));
    EXPECT_EQ(BlockBytes(&s), (std::vector<int32_t>{32768, 32768, 4464}));
    EXPECT_EQ(s.si_Size, 70000);
    FreeBlockList(&s.si_Blocks, &s.si_BlockCount);
}

TEST_F(SampleMemoryTest, UserCountsAndBitResolutions)
{
    // Null is accepted by both calls without a message.
    LockSample(nullptr);
    UnLockSample(nullptr);
    EXPECT_TRUE(BoxTexts().empty());
    SampleInfo* s = MemorySample(10);
    // The sample was never locked, so this release takes the count below zero and must be
    // reported.
    UnLockSample(s);
    EXPECT_TRUE(ShowedBoxContaining("Negative SI->si_Users in UnLockSample"));
    DeleteSample(nullptr, s);
    // 24 bits take four bytes in memory but three when packed. A resolution outside the supported
    // range gives 0 and a message box, so callers have to expect 0.
    EXPECT_EQ(BytesPerSampleFromBits(24), 4);
    EXPECT_EQ(BytesPerSampleFromBitsPacked(24), 3);
    EXPECT_EQ(BytesPerSampleFromBits(8), 1);
    EXPECT_EQ(BytesPerSampleFromBits(33), 0);
    EXPECT_EQ(BytesPerSampleFromBitsPacked(-1), 0);
    EXPECT_TRUE(ShowedBoxContaining("Bad bit resolution"));
}

TEST_F(SampleMemoryTest, OpeningANonPcmWaveFileIsRefused)
{
    const std::string path = temp / "adpcm.wav";
    {
        // The stream closes at the end of this block, so the file is complete on disk before it is
        // read or opened.
        std::ofstream f(path, std::ios::binary);
        const unsigned char header[] = {
            'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 2, 0, 1, 0,
            0x44, 0xAC, 0,   0,   0x88, 0x58, 1, 0, 2,   0,   16,  0,   'd', 'a', 't', 'a', 4,  0, 0, 0, 1, 2, 3, 4};
        f.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    const std::string before = tev::test::ReadFileText(path);
    NewSampleParams r;
    r.Init();
    r.nsp_MediaFlags = MF_FILE | MF_EXISTS | MF_WAVEFILE;
    r.nsp_Bits = 0;
    // With a project the sample would finish its file with the project's chunks.
    ProjektInfo project{};
    project.pi_Kind = PROJEKT_KIND_WAVE;
    project.pi_Periods = 44100;
    // Refusal means a null result together with a message, and no sample is left to delete.
    EXPECT_EQ(CreateSample(&project, &r, path.c_str(), false), nullptr);
    EXPECT_TRUE(ShowedBoxContaining("Il file non è un file PCM!"));
    EXPECT_EQ(tev::test::ReadFileText(path), before) << "the refused file is the user's as it was";
}

TEST(DefaultStillLength, TheUsersPhotoTimeAtTheProjectsRateOrTheNewProjectRate)
{
    ProjektInfo project{};
    project.pi_Periods = 48000;
    project.pi_FrameRate = 25;
    // Without settings five seconds.
    EXPECT_EQ(GetDefaultStillLength(&project), 5 * 48000);
    // Follows the same order as the function: the rate of the new-project settings if it is set,
    // else 44100. It applies to a project without a rate and to no project at all.
    const int32_t fallback = 5 * (GlobalNewProjekt.npp_SampleRate > 0 ? GlobalNewProjekt.npp_SampleRate : 44100);
    project.pi_Periods = 0;
    EXPECT_EQ(GetDefaultStillLength(&project), fallback);
    EXPECT_EQ(GetDefaultStillLength(nullptr), fallback);
    project.pi_Periods = 48000;
    // The photo display time of the new-project dialog: seconds, frames when negative.
    const struct {
        // At 25 fps, -50 means 50 frames or two seconds, 96000 samples, and -1 a single frame of
        // 1920. Zero counts as not set and gives the five seconds again.
        int32_t shown, samples;
    } cases[] = {{7, 7 * 48000}, {1, 48000}, {-50, 2 * 48000}, {-1, 48000 / 25}, {0, 5 * 48000}};
    // Static, because the hook captures nothing and can still read it while the loop changes the
    // value.
    static int32_t shown = 0;
    GetSettingsServices().GetPhotoDisplayTime = [] { return shown; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        shown = c.shown;
        EXPECT_EQ(GetDefaultStillLength(&project), c.samples);
    }
    // The services are shared by the whole program, so the hook must not stay behind for other
    // tests.
    GetSettingsServices().GetPhotoDisplayTime = nullptr;
}

TEST_F(SampleMemoryTest, AnExistingWaveFileOpensWithItsFormat)
{
    const std::string path = temp / "pcm.wav";
    {
        std::ofstream f(path, std::ios::binary);
        const unsigned char header[] = {
            'R', 'I', 'F',  'F',  56, 0, 0,    0,    'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16,  0,   0,   0,  1, 0,
            2,   0,   0x44, 0xAC, 0,  0, 0x10, 0xB1, 2,   0,   4,   0,   16,  0,   'd', 'a', 't', 'a', 8,   0,  0, 0,
            1,   0,   2,    0,    3,  0, 0xFF, 0xFF, 'L', 'I', 'S', 'T', 4,   0,   0,   0,   'I', 'N', 'F', 'O'};
        f.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    const std::string before = tev::test::ReadFileText(path);
    NewSampleParams r;
    r.Init();
    r.nsp_MediaFlags = MF_FILE | MF_EXISTS | MF_WAVEFILE;
    r.nsp_Bits = 0;
    SampleInfo* s = CreateSample(nullptr, &r, path.c_str(), false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->si_Channels, 2);
    EXPECT_EQ(s->si_Rate, 44100);
    // The size counts single values over both channels: the four values read below make two stereo
    // pairs.
    EXPECT_EQ(s->si_Size, 4);
    VPointer* p = CreateShortPointer(s, 0, VP_READ, __FILE__, __LINE__);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ReadSampleAsShort(p), 1);
    EXPECT_EQ(ReadSampleAsShort(p), 2);
    EXPECT_EQ(ReadSampleAsShort(p), 3);
    EXPECT_EQ(ReadSampleAsShort(p), -1);
    EXPECT_EQ(ReadSampleAsShort(p), -1); // past the end: the last value again
    FreeVPointer(p, __FILE__, __LINE__);
    // Deleted before the file is compared, so that anything written while closing the sample would
    // show up too.
    DeleteSample(nullptr, s);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(tev::test::ReadFileText(path), before); // the chunk behind the data survives
}

TEST_F(SampleMemoryTest, FileNames)
{
    char out[MODEL_NAME_LEN];
    // The extension of the given name is replaced, not extended. Indices above 9 continue with
    // letters, so 10 ends in a and, for the header below, 11 in b.
    BuildSampleFileName("/media/take.hdp", 0, out, MF_FILE | MF_WAVEFILE, 1);
    EXPECT_STREQ(out, "/media/take.WAV");
    BuildSampleFileName("/media/take.hdp", 10, out, MF_FILE | MF_WAVEFILE, 12);
    EXPECT_STREQ(out, "/media/take.WAa");
    BuildSampleFileName("/media/take.hdp", 1, out, MF_FILE, 2);
    EXPECT_STREQ(out, "/media/take.S1\xC2\xB0");
    // A separator is added only where the folder lacks one, and a name without an extension works
    // as well. The last argument appends the two extra bytes.
    BuildHeaderFilePath("/media", "take.hdp", 0, out, false);
    EXPECT_STREQ(out, "/media/take.H0");
    BuildHeaderFilePath("/media/", "take", 11, out, true);
    EXPECT_STREQ(out, "/media/take.Hb\xC2\xB0");
}

} // namespace
