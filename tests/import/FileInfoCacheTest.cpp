// The per-file information records: a file rewritten since its record was
// stored (a new recording over an old one) is examined again; a record
// stored before its file existed stays.
#include "TestSupport.h"

#include "import/FileInfoCache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class FileInfoRecords : public ::testing::Test {
protected:
    void TearDown() override { ClearIFICache(); }
    void Tone(const std::string& path, const char* seconds)
    {
        const auto made = tev::test::RunCommand(
            {"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", seconds, "sine", "440"});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    tev::test::TempDir temp;
};

TEST_F(FileInfoRecords, ARewrittenFileIsExaminedAgain)
{
    const std::string path = temp / "take.wav";
    Tone(path, "1");
    MediaFileInfo ifi{};
    ASSERT_TRUE(GetFileInfo(path.c_str(), &ifi));
    EXPECT_EQ(GetIFILenSamples(ifi), 44100);
    Tone(path, "2.5");
    ASSERT_TRUE(GetFileInfo(path.c_str(), &ifi));
    EXPECT_EQ(GetIFILenSamples(ifi), 110250);
    EXPECT_EQ(ifi.ifi_Mode, 2);
    // Unchanged, the stored record answers.
    MediaFileInfo stored{};
    ASSERT_TRUE(GetIFI(path.c_str(), &stored));
    EXPECT_EQ(stored.ifi_Length, ifi.ifi_Length);
}

TEST_F(FileInfoRecords, ARecordStoredBeforeItsFileExistedStays)
{
    const std::string path = temp / "later.mp3";
    MediaFileInfo ifi{};
    ifi.ifi_FormatCode = 53;
    ifi.ifi_Length = 1234;
    SetIFI(path.c_str(), &ifi);
    std::ofstream(path) << "written afterwards";
    MediaFileInfo stored{};
    ASSERT_TRUE(GetIFI(path.c_str(), &stored));
    EXPECT_EQ(stored.ifi_Length, 1234);
}

TEST(FileInfoLength, PcmRecordsCountFramesOfTheirBytesAndChannels)
{
    struct Case {
        int32_t code, bits, bytes, mode, length, samples;
    };
    for (const Case c :
         {Case{27, 24, 0, 2, 6000000, 1000000}, Case{10, 24, 2, 2, 6000000, 1000000}, Case{10, 16, 2, 2, 400, 100},
          Case{11, 16, 0, 0, 400, 100}, Case{40, 20, 4, 1, 300, 100}, Case{53, 16, 2, 2, 777, 777}}) {
        MediaFileInfo ifi{c.code, c.bits, c.bytes, c.mode, c.length, 44100, 0};
        EXPECT_EQ(GetIFILenSamples(ifi), c.samples) << c.code << " " << c.bits;
    }
}

} // namespace
