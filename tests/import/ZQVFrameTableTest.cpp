#include "import/ZQVFrameTable.h"

#include "ZQVFiles.h"

#include "TestSupport.h"
#include "audio/ImportServices.h"
#include "import/Riff64.h"
#include "import/WaveProjects.h"
#include "platform/mmio/Files.h"
#include "platform/win32/Errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// The entries are packed: a position is read into a value before gtest
// takes it by reference.
uint64_t PositionOf(const vfte& e) { return e.ui64Pos; }

void ExpectSameEntries(const CZQVFrameTable& a, const CZQVFrameTable& b)
{
    ASSERT_EQ(a.NumVideoEntries(), b.NumVideoEntries());
    ASSERT_EQ(a.NumAudioEntries(), b.NumAudioEntries());
    for (uint64_t i = 0; i < a.NumVideoEntries(); ++i) {
        EXPECT_EQ(PositionOf(a.VideoEntry(i)), PositionOf(b.VideoEntry(i))) << i;
        EXPECT_EQ(a.VideoEntry(i).sztSize, b.VideoEntry(i).sztSize) << i;
    }
    for (uint64_t i = 0; i < a.NumAudioEntries(); ++i) {
        EXPECT_EQ(uint64_t{a.AudioEntry(i).ui64Pos}, uint64_t{b.AudioEntry(i).ui64Pos}) << i;
        EXPECT_EQ(uint64_t{a.AudioEntry(i).ui64StartSample}, uint64_t{b.AudioEntry(i).ui64StartSample}) << i;
    }
}

} // namespace

TEST(ZQVFrameTable, DroppedFramesStandForTheFrameBefore)
{
    CZQVFrameTable t;
    for (uint32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(t.AppendVideoEntry(1000 + 100 * i, 100));
    ASSERT_TRUE(t.AppendVideoEntry(1400, 0));   // dropped: size 0
    ASSERT_TRUE(t.AppendVideoEntry(1400, 100)); // a repeated entry
    ASSERT_TRUE(t.AppendVideoEntry(1400, 0));
    EXPECT_EQ(t.VideoFrameTableEntry(7).ui64Pos, 1400u);
    EXPECT_EQ(t.VideoFrameTableEntry(7).sztSize, 100u);
    EXPECT_EQ(t.VideoFrameTableEntry(5).ui64Pos, 1400u);
    EXPECT_EQ(t.VideoFrameTableEntry(3).ui64Pos, 1300u);
    EXPECT_EQ(t.VideoFrameTableEntry(8).ui64Pos, ~uint64_t(0)) << "beyond the table: the invalid entry";
    EXPECT_EQ(t.Check(), S_OK) << "dropped and repeated frames are no damage";

    EXPECT_FALSE(t.AppendVideoEntry(uint64_t(-5), 10));
    EXPECT_FALSE(t.AppendAudioEntry(100, 0, 0, 10)) << "an audio chunk has at least its headers";
    CZQVFrameTable behind;
    behind.AppendVideoEntry(2000, 10);
    behind.AppendVideoEntry(1000, 10);
    EXPECT_EQ(behind.Check(), E_FAIL);
}

TEST(ZQVFrameTable, AudioSamplesFindTheirFrame)
{
    CZQVFrameTable t;
    for (uint64_t i = 0; i < 6; ++i)
        t.AppendAudioEntry(100 * i, 48, 5000 + i * 1000 + (i >= 3 ? 7 : 0), 1000);
    EXPECT_EQ(t.AudioTotalLengthSamples(), 6007);
    const struct {
        int64_t sample, frame;
    } cases[] = {{0, 0},    {999, 0},   {1000, 1}, {3007, 3}, {3006, 3} /* in a gap: the next frame */,
                 {6006, 5}, {6007, -1}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(t.AudioFrameIndexForSample(c.sample), c.frame) << c.sample;
}

TEST(ZQVFrameTable, WrittenTablesReadBackInBothVersions)
{
    tev::test::TempDir dir;
    const std::string path = dir / "clip.zqv";
    const CZQVFrameTable kept = WriteUnindexed(path, kFrames);
    HANDLE f = OpenZqvFile(path);
    ASSERT_EQ(kept.AppendFrameTableToFile(f, 0), S_OK);
    CloseHandle(f);

    const tev::test::CommandResult tree = tev::test::RunPythonScript("import/riff64_walk.py", {path});
    ASSERT_EQ(tree.exitCode, 0) << tree.output;
    EXPECT_NE(tree.output.find("  ZQJVFT64 48\n  ZQLIST32 "), std::string::npos) << tree.output;
    EXPECT_NE(tree.output.find("    VFTE 12\n"), std::string::npos);
    EXPECT_NE(tree.output.find("    AFTE 24\n"), std::string::npos);

    f = OpenZqvFile(path, GENERIC_READ);
    std::unique_ptr<CZQVFrameTable> read(CZQVFrameTable::Read(f, 3, 5, 3));
    ASSERT_TRUE(read);
    ExpectSameEntries(*read, kept);
    EXPECT_FALSE(std::unique_ptr<CZQVFrameTable>(CZQVFrameTable::Read(f, 3, 6, 3))) << "a count the file lacks";

    // The version-0 table spans each frame to the next one, audio between
    // them included.
    std::unique_ptr<CZQVFrameTable> v0(CZQVFrameTable::ReadVersion0(f, 5));
    ASSERT_TRUE(v0);
    for (uint64_t i = 0; i + 1 < 5; ++i)
        EXPECT_EQ(v0->VideoEntry(i).sztSize, kept.VideoEntry(i + 1).ui64Pos - kept.VideoEntry(i).ui64Pos);
    EXPECT_EQ(v0->VideoEntry(4).sztSize, kept.VideoEntry(4).sztSize);
    EXPECT_EQ(kept.MaxVideoFrameSizeVersion0(), 333u + 16 + 416 + 16);
    CloseHandle(f);
}

TEST(ZQVFrameTable, TwoFramesMakeTheVersion0ValuesOfTheirEnds)
{
    tev::test::TempDir dir;
    const std::string path = dir / "v0.bin";
    CZQVFrameTable t;
    t.AppendVideoEntry(1000, 500);
    t.AppendVideoEntry(1500, 700);
    HANDLE f = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    uint32_t largest = 0;
    ASSERT_EQ(t.WriteVersion0(f, 0, &largest), S_OK);
    CloseHandle(f);
    EXPECT_EQ(largest, 700u);
    const std::string bytes = tev::test::ReadFileText(path);
    ASSERT_EQ(bytes.size(), 16u + 24u);
    uint64_t values[3];
    std::memcpy(values, bytes.data() + 16, 24);
    EXPECT_EQ(values[0], 1000u);
    EXPECT_EQ(values[1], 1500u);
    EXPECT_EQ(values[2], 2200u);
}

TEST(ZQVFrameTable, RebuildsWhatACutFileHolds)
{
    tev::test::TempDir dir;
    const std::string whole = dir / "whole.zqv";
    const CZQVFrameTable kept = WriteUnindexed(whole, kFrames);
    const uint64_t size = std::filesystem::file_size(whole);
    // Cut at the end of each chunk and inside it: only complete frames stay.
    for (uint64_t i = 0; i < kept.NumVideoEntries(); ++i) {
        const vfte& e = kept.VideoEntry(i);
        for (const uint64_t cut : {e.ui64Pos + e.sztSize, e.ui64Pos + e.sztSize / 2}) {
            const std::string path = dir / "cut.zqv";
            std::filesystem::copy_file(whole, path, std::filesystem::copy_options::overwrite_existing);
            std::filesystem::resize_file(path, std::min(cut, size));
            HANDLE f = OpenZqvFile(path);
            std::unique_ptr<CZQVFrameTable> built(CZQVFrameTable::Build(f, nullptr));
            const uint64_t whole = cut == e.ui64Pos + e.sztSize ? i + 1 : i;
            if (whole == 0) {
                EXPECT_FALSE(built) << "no complete video frame, no table";
                CloseHandle(f);
                continue;
            }
            ASSERT_TRUE(built) << cut;
            EXPECT_EQ(built->NumVideoEntries(), whole) << cut;
            for (uint64_t k = 0; k < built->NumVideoEntries(); ++k)
                EXPECT_EQ(PositionOf(built->VideoEntry(k)), PositionOf(kept.VideoEntry(k)));
            for (uint64_t k = 0; k < built->NumAudioEntries(); ++k)
                EXPECT_LE(built->AudioEntry(k).ui64Pos + built->AudioEntry(k).sztSize, cut);

            // Appended, the table makes the file whole again.
            ASSERT_EQ(built->AppendFrameTableToFile(f, 0), S_OK);
            CloseHandle(f);
            const tev::test::CommandResult tree = tev::test::RunPythonScript("import/riff64_walk.py", {path});
            EXPECT_EQ(tree.exitCode, 0) << tree.output;
            f = OpenZqvFile(path, GENERIC_READ);
            std::unique_ptr<CZQVFrameTable> read(
                CZQVFrameTable::Read(f, 3, built->NumVideoEntries(), built->NumAudioEntries()));
            CloseHandle(f);
            ASSERT_TRUE(read) << cut;
            ExpectSameEntries(*read, *built);
        }
    }
}

// A video object's file gets a new table from its frame chunks; a file that
// is no ZQV file stays as it was.
TEST(ZQVFrameTable, AVideoObjectsFileGetsANewTable)
{
    tev::test::TempDir dir;
    const std::string video = dir / "video.zqv";
    const CZQVFrameTable kept = WriteUnindexed(video, kFrames);
    const std::string other = dir / "other.avi";
    {
        std::ofstream(other) << "RIFF but not a ZQV file";
    }
    InstallImportServices();
    for (const std::string& path : {video, other}) {
        ProjektInfo source{};
        std::snprintf(source.pi_SourceFileName, sizeof source.pi_SourceFileName, "%s", path.c_str());
        PlayListEntry object{};
        object.ple_PI = &source;
        GetImportServices().CreateFrameTable(&object);
    }
    RemoveImportServices();
    HANDLE f = OpenZqvFile(video, GENERIC_READ);
    std::unique_ptr<CZQVFrameTable> read(CZQVFrameTable::Read(f, 3, kept.NumVideoEntries(), kept.NumAudioEntries()));
    CloseHandle(f);
    ASSERT_TRUE(read);
    ExpectSameEntries(*read, kept);
    const tev::test::CommandResult tree = tev::test::RunPythonScript("import/riff64_walk.py", {video});
    EXPECT_EQ(tree.exitCode, 0) << tree.output;
    std::ifstream in(other);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "RIFF but not a ZQV file");
    EXPECT_EQ(CreateFrameTableForFile(other.c_str(), nullptr), E_FAIL);
    EXPECT_EQ(CreateFrameTableForFile((dir / "missing.zqv").c_str(), nullptr), E_FAIL);
    WriteUnindexed(video, kFrames);
    EXPECT_EQ(CreateFrameTableForFile(video.c_str(), nullptr), S_OK);
}
