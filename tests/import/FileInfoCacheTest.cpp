// The file information cache: the five newest files' records, made from the
// WAVE header on first need, read again once their file was rewritten; the
// traces of a record that cannot be had; SetIFI field by field; and the
// frames a PCM record counts.
#include "GlobalLogCapture.h"
#include "TestSupport.h"

#include "core/Logger.h"
#include "import/FileInfoCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The records sit in a cache that outlives a single test, so it is emptied after each one;
// otherwise entries left by one test would count towards the five of the next.
class FileInfoRecords : public ::testing::Test {
protected:
    void TearDown() override { ClearFileInfoCache(); }
    // Makes a sine tone at 44100 Hz with sox, so "0.1" seconds gives 4410 frames. Calling it again
    // with the same name overwrites the file, which is how the tests rewrite one. A failed run is
    // reported, but the path is still returned.
    std::string Tone(const std::string& name, const char* seconds, const char* channels = "2", const char* bits = "16")
    {
        const std::string path = temp / name;
        const auto made = tev::test::RunCommand(
            {"sox", "-n", "-r", "44100", "-c", channels, "-b", bits, path, "synth", seconds, "sine", "440"});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return path;
    }
    // Asks soxi for one number as an independent answer to compare with. Output that does not
    // begin with a number makes stoi throw, which fails the test.
    static int32_t Soxi(const char* option, const std::string& path)
    {
        return std::stoi(tev::test::RunCommand({"soxi", option, path}).output);
    }
    // Tells whether a record is stored for the file. The false asks without report, so a file not
    // yet known is not read in and the question leaves the cache as it was.
    static bool Known(const std::string& path)
    {
        MediaFileInfo ifi{};
        return GetIFI(path.c_str(), &ifi, false);
    }
    tev::test::TempDir temp;
};

TEST_F(FileInfoRecords, ARewrittenFileIsExaminedAgain)
{
    const std::string path = Tone("take.wav", "1");
    MediaFileInfo ifi{};
    ASSERT_TRUE(GetFileInfo(path.c_str(), &ifi));
    EXPECT_EQ(GetIFILenSamples(&ifi), 44100);
    // The same path now holds 2.5 seconds, 2.5 * 44100 = 110250 frames; a record kept by path
    // alone would still say 44100.
    Tone("take.wav", "2.5");
    ASSERT_TRUE(GetFileInfo(path.c_str(), &ifi));
    EXPECT_EQ(GetIFILenSamples(&ifi), 110250);
    EXPECT_EQ(ifi.ifi_Mode, 2);
    // Unchanged, the stored record answers.
    MediaFileInfo stored{};
    ASSERT_TRUE(GetIFI(path.c_str(), &stored, false));
    EXPECT_EQ(stored.ifi_Length, ifi.ifi_Length);
}

// The stale entry goes: the file read again does not push another out.
TEST_F(FileInfoRecords, ARewrittenFileTakesTheRoomOfItsOldEntry)
{
    // Five files fill the cache. If the rewritten f2 were added beside its stale entry, that would
    // make six, and f0 as the oldest would no longer be known in the last loop.
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(Tone("f" + std::to_string(i) + ".wav", "0.1"));
        MediaFileInfo ifi{};
        ASSERT_TRUE(GetFileInfo(files.back().c_str(), &ifi));
    }
    Tone("f2.wav", "0.3");
    MediaFileInfo ifi{};
    ASSERT_TRUE(GetFileInfo(files[2].c_str(), &ifi));
    EXPECT_EQ(GetIFILenSamples(&ifi), 13230);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(Known(files[i])) << i;
}

TEST_F(FileInfoRecords, TheFiveNewestFilesAreKeptAndAnOlderOneIsReadAnew)
{
    std::vector<std::string> files;
    // Odd files are 0.2 seconds in mono and even ones 0.1 in stereo, so a record handed out for a
    // neighbouring file shows in both the frames and the channels.
    for (int i = 0; i < 6; ++i) {
        files.push_back(Tone("f" + std::to_string(i) + ".wav", i % 2 ? "0.2" : "0.1", i % 2 ? "1" : "2"));
        MediaFileInfo ifi{};
        ASSERT_TRUE(GetFileInfo(files.back().c_str(), &ifi));
        EXPECT_EQ(GetIFILenSamples(&ifi), Soxi("-s", files.back())) << i;
        EXPECT_EQ(GetFileChannelCount(files.back().c_str(), true), Soxi("-c", files.back())) << i;
        EXPECT_EQ(ifi.ifi_Rate, Soxi("-r", files.back())) << i;
    }
    EXPECT_FALSE(Known(files[0])) << "the oldest went";
    for (size_t i = 1; i < 6; ++i)
        EXPECT_TRUE(Known(files[i])) << i;
    // Finding an entry does not move it: the first file read anew pushes out
    // the oldest one, however often that was found.
    EXPECT_TRUE(Known(files[1]));
    MediaFileInfo ifi{};
    // The cache holds files 1 to 5 here. Reading file 0 again pushes out file 1, although it was
    // found twice just before, so the order is that of reading in and not of last use.
    ASSERT_TRUE(GetFileInfo(files[0].c_str(), &ifi));
    EXPECT_EQ(GetIFILenSamples(&ifi), 4410);
    EXPECT_FALSE(Known(files[1]));
    EXPECT_TRUE(Known(files[2]));
    // Without report a file not yet known stays out of the cache.
    const std::string other = Tone("other.wav", "0.1");
    EXPECT_FALSE(Known(other));
    EXPECT_EQ(GetFileInfoEntry(other.c_str(), false), nullptr);
    // File 2 is the oldest entry by now and the first to go, so finding it shows that the two
    // refused lookups added nothing.
    EXPECT_TRUE(Known(files[2]));
    EXPECT_EQ(GetFileInfoEntry("", true), nullptr);
}

TEST_F(FileInfoRecords, ARecordThatCannotBeHadIsTracedWhenAskedTo)
{
    tev::test::GlobalLogCapture log;
    const std::string missing = temp / "missing.wav";
    // This file exists and has a WAVE name but no header, so it fails at reading where the missing
    // one fails at opening.
    const std::string text = temp / "notes.wav";
    std::ofstream(text) << "no RIFF header";
    MediaFileInfo ifi{};
    EXPECT_FALSE(GetIFI(missing.c_str(), &ifi, false));
    EXPECT_EQ(GetFileChannelCount(text.c_str(), false), 0);
    // The log is searched only after this later line has arrived, by which time an ERROR from the
    // quiet calls would be there to see.
    LogPrintfAlways("quiet so far\n");
    ASSERT_TRUE(log.WaitFor("quiet so far"));
    EXPECT_EQ(log.Text().find("ERROR"), std::string::npos) << log.Text();

    EXPECT_FALSE(GetFileInfo(missing.c_str(), &ifi));
    ASSERT_TRUE(
        log.WaitFor(" GetIFI ERROR: FileInfo for " + missing + " doesn't exist or unable to GetIFI for that file\n"));
    EXPECT_EQ(GetFileChannelCount(text.c_str(), true), 0);
    ASSERT_TRUE(log.WaitFor("GetIFI ERROR: FileInfo for " + text + " doesn't exist"));
    // With a file that is not there, SetIFI makes no zeroed record either; it traces the refusal
    // under its own name, and the last check finds nothing stored.
    EXPECT_FALSE(SetIFI(missing.c_str(), 16, 2, 100, 2, 44100, 10, 0xA0));
    ASSERT_TRUE(
        log.WaitFor(" SetIFI ERROR: FileInfo for " + missing + " doesn't exist or unable to SetIFI for that file\n"));
    EXPECT_FALSE(Known(missing));
}

// Each argument of SetIFI lands in its own field; -1 keeps the field. A file
// without a record yet gets a zeroed one.
TEST_F(FileInfoRecords, SetIFIStoresTheFieldsThatAreNotMinusOne)
{
    const std::string path = Tone("set.wav", "0.5", "1", "24");
    MediaFileInfo read{};
    ASSERT_TRUE(GetFileInfo(path.c_str(), &read));
    // Pairs the position of a SetIFI argument, counted after the path, with the record field it
    // must reach.
    struct Case {
        int field;
        int32_t MediaFileInfo::*member;
    };
    const Case cases[] = {{0, &MediaFileInfo::ifi_Bits},   {1, &MediaFileInfo::ifi_Bytes},
                          {2, &MediaFileInfo::ifi_Length}, {3, &MediaFileInfo::ifi_Mode},
                          {4, &MediaFileInfo::ifi_Rate},   {5, &MediaFileInfo::ifi_FormatCode}};
    for (const Case& c : cases) {
        // One argument differs from -1 in each round, and its value names its position: position 4
        // stores 1004 in ifi_Rate. A value that landed in a neighbouring field could not pass for
        // the right one.
        int32_t v[7] = {-1, -1, -1, -1, -1, -1, -1};
        v[c.field] = 1000 + c.field;
        ASSERT_TRUE(SetIFI(path.c_str(), v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
        MediaFileInfo expected = read;
        expected.*c.member = 1000 + c.field;
        MediaFileInfo stored{};
        ASSERT_TRUE(GetIFI(path.c_str(), &stored, false));
        // Comparing the whole record also catches a change to a field that was passed as -1. The
        // stored record then becomes the base of the next round, so the changes add up.
        EXPECT_EQ(std::memcmp(&stored, &expected, sizeof stored), 0) << c.field;
        read = stored;
    }
    ASSERT_TRUE(SetIFI(path.c_str(), -1, -1, -1, -1, -1, -1, 0x200000A2));
    MediaFileInfo stored{};
    ASSERT_TRUE(GetIFI(path.c_str(), &stored, false));
    EXPECT_EQ(stored.ifi_MediaFlags, 0x200000A2u);
    // Still the value from position 4 of the table, so setting the flags alone left the rate as it
    // was.
    EXPECT_EQ(stored.ifi_Rate, 1004);

    // With the record gone, SetIFI does not read the header first. The new record holds the rate
    // given and zeros, although the file has half a second of sound.
    ClearFileInfoCache();
    ASSERT_TRUE(SetIFI(path.c_str(), -1, -1, -1, -1, 48000, -1, -1));
    ASSERT_TRUE(GetIFI(path.c_str(), &stored, false));
    EXPECT_EQ(stored.ifi_Rate, 48000);
    EXPECT_EQ(stored.ifi_Length, 0) << "a zeroed record, not the file's";
    EXPECT_EQ(stored.ifi_FormatCode, 0);
}

// A record's frames, and what counting them fills into the record.
TEST(FileInfoLength, PcmRecordsCountFramesOfTheirBytesAndChannels)
{
    // The first five values go into the record; the last four are the frame count and what the
    // record holds after counting.
    struct Case {
        int32_t code, bits, bytes, mode, length;
        int32_t samples, codeAfter, bytesAfter, modeAfter;
    };
    // Frames are bytes divided by sample size and channels. 24 bits count as 3 bytes whatever the
    // record said: 6000000 / (3 * 2) = 1000000, and the code becomes 27 for stereo or 28 for mono.
    // Mode 0 is taken as stereo, 400 / (2 * 2) = 100, and missing bits and bytes as 2 bytes. 20
    // bits also count as 3 bytes, 300 / 3 = 100, but the record keeps its 4. Code 53 returns its
    // length unchanged.
    for (const Case c : {Case{10, 24, 0, 2, 6000000, 1000000, 27, 3, 2}, Case{10, 24, 2, 2, 6000000, 1000000, 27, 3, 2},
                         Case{40, 24, 4, 1, 300, 100, 28, 3, 1}, Case{10, 16, 2, 2, 400, 100, 10, 2, 2},
                         Case{11, 16, 0, 0, 400, 100, 11, 2, 2}, Case{11, 0, 0, 1, 400, 200, 11, 2, 1},
                         Case{40, 20, 4, 1, 300, 100, 40, 4, 1}, Case{53, 24, 0, 0, 777, 777, 53, 0, 0}}) {
        MediaFileInfo ifi{c.code, c.bits, c.bytes, c.mode, c.length, 44100, 0};
        EXPECT_EQ(GetIFILenSamples(&ifi), c.samples) << c.code << " " << c.bits;
        EXPECT_EQ(ifi.ifi_FormatCode, c.codeAfter) << c.code << " " << c.bits;
        EXPECT_EQ(ifi.ifi_Bytes, c.bytesAfter) << c.code << " " << c.bits;
        EXPECT_EQ(ifi.ifi_Mode, c.modeAfter) << c.code << " " << c.bits;
    }
    // No record gives -1, which differs from the 0 of an empty one.
    EXPECT_EQ(GetIFILenSamples(nullptr), -1);
}

TEST_F(FileInfoRecords, A24BitFileCountsItsFramesAsSoxiDoes)
{
    for (const char* channels : {"1", "2"}) {
        const std::string path = Tone(std::string("deep") + channels + ".wav", "0.3", channels, "24");
        MediaFileInfo ifi{};
        ASSERT_TRUE(GetFileInfo(path.c_str(), &ifi));
        // Counting comes before the checks of code and bytes, because it can rewrite both fields.
        EXPECT_EQ(GetIFILenSamples(&ifi), Soxi("-s", path)) << channels;
        EXPECT_EQ(ifi.ifi_FormatCode, *channels == '1' ? 28 : 27);
        EXPECT_EQ(ifi.ifi_Bytes, 3);
    }
}

TEST(FileInfoCodes, OnlyThePcmWaveCodesHaveRecordsOfTheirOwn)
{
    // The range starts below the first PCM code and ends above the last, so the codes just
    // outside, such as 9 and 41, are seen to be refused, as are gaps like 21 and 23.
    std::string pcm;
    for (int32_t code = 8; code <= 42; ++code)
        if (IsPcmWaveCode(code))
            pcm += std::to_string(code) + " ";
    EXPECT_EQ(pcm, "10 11 12 13 14 15 16 17 18 19 20 22 24 26 27 28 29 30 40 ");
}

} // namespace
