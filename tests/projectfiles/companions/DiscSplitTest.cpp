/*
 * Checks how a project is divided over several discs, how the resulting split files are counted,
 * and how file names within a DVD title set are derived. The plan is a calculation from size,
 * length, disc type and capacity. The count looks at files in a folder and answers through a byte
 * record with fixed offsets, whose first field must hold the record size before the call. The
 * title set functions rewrite a path in place and leave it untouched when they refuse it.
 */
#include "projectfiles/DiscSplit.h"
#include "projectfiles/DvdTitleSets.h"

#include "core/RecordFields.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

constexpr int64_t kMb = 1048576;

TEST(DiscSplit, PartsAndFirstCutByCapacity)
{
    struct Case {
        int64_t megabytes;
        int32_t discType;
        int32_t capacity;
        int32_t parts;
        int32_t percent;
    };
    // 1500 MB on 650 MB discs is 2.3 discs, hence three parts, and the first cut at 38 percent
    // puts 570 MB on the first one. A capacity of 0 still gives a plan for the disc type: 8000 MB
    // needs two parts of type 27, 8661 MB already three.
    for (const Case& c : {Case{1500, 28, 650, 3, 38}, Case{580, 28, 650, 1, 0}, Case{500, 28, 0, 1, 0},
                          Case{8000, 27, 0, 2, 54}, Case{8661, 27, 0, 3, 49}}) {
        const DiscSplitPlan plan = PlanDiscSplit(c.megabytes * kMb, 1000000, c.discType, c.capacity);
        EXPECT_EQ(plan.parts, c.parts) << c.megabytes;
        EXPECT_EQ(plan.percent, c.percent) << c.megabytes;
        if (c.parts > 1) {
            // The cut is in the unit of the length passed in: 38 percent of 1000000 is 380000.
            EXPECT_EQ(plan.cut, 10000 * c.percent) << c.megabytes;
        }
    }
    // An empty project gives no parts at all, not one.
    EXPECT_EQ(PlanDiscSplit(0, 1000, 28, 650).parts, 0);
}

TEST(DiscSplit, CountRecordCountsConsecutiveSplitFiles)
{
    tev::test::TempDir dir;
    // Number 3 is missing, so the count must stop at 2 although a fourth file exists.
    for (const char* name : {"Holiday_disc1.MFI", "Holiday_disc2.MFI", "Holiday_disc4.MFI"})
        std::ofstream(dir / name) << "x";
    // The 0xee filling makes sure that the values and text ends read back below were written by
    // the call.
    std::vector<uint8_t> record(SPLIT_COUNT_RECORD_SIZE, 0xee);
    PutI32(record.data(), 0, SPLIT_COUNT_RECORD_SIZE);
    ASSERT_TRUE(CountSplitDiscProjects(record.data(), dir.Path().string(), "Holiday.MFI"));
    // The fields follow one another: the count at 4, the base name at 8 with 1024 bytes, a number
    // at 1032, the folder at 1036 with 260 bytes, and the extension at 1296.
    EXPECT_EQ(GetI32(record.data(), 4), 2);
    EXPECT_EQ(GetText(record.data(), 8, 1024), "Holiday_disc");
    EXPECT_EQ(GetI32(record.data(), 1032), 256);
    EXPECT_EQ(GetText(record.data(), 1036, 260), dir.Path().string() + "/");
    EXPECT_EQ(GetText(record.data(), 1296, 256), ".MFI");
    EXPECT_EQ(SplitPartName(SplitBaseName("/x/Holiday.MFI"), 3), "Holiday_disc3");

    std::vector<uint8_t> small(SPLIT_COUNT_RECORD_SIZE, 0);
    // A size one byte short is refused, and the count field stays as it was.
    PutI32(small.data(), 0, SPLIT_COUNT_RECORD_SIZE - 1);
    EXPECT_FALSE(CountSplitDiscProjects(small.data(), dir.Path().string(), "Holiday.MFI"));
    EXPECT_EQ(GetI32(small.data(), 4), 0);
    EXPECT_FALSE(CountSplitDiscProjects(record.data(), dir.Path().string(), "Other.MFI"));
}

TEST(DvdTitleSets, DerivedNamesAndRefusedForms)
{
    struct Case {
        bool next, first, info;
        const char* expected;
    };
    // The first part wins over the next one when both flags are set, and with no flag the path
    // stays as it is.
    for (const Case& c :
         {Case{true, false, false, "/d/VIDEO_TS/VTS_01_4.VOB"}, Case{true, true, false, "/d/VIDEO_TS/VTS_01_1.VOB"},
          Case{false, true, true, "/d/VIDEO_TS/VTS_01_0.IFO"}, Case{false, false, false, "/d/VIDEO_TS/VTS_01_3.VOB"}}) {
        std::string path = "/d/VIDEO_TS/VTS_01_3.VOB";
        EXPECT_EQ(DvdTitleSetFileName(&path, c.next, c.first, c.info), S_OK);
        EXPECT_EQ(path, c.expected);
    }
    // In order: a one-digit title set with a two-digit part, a wrong extension, a name without
    // title set numbers, and a part that is not a digit.
    for (const char* refused : {"/d/VTS_1_23.VOB", "/d/VTS_01_1.MPG", "/d/VIDEO_TS.VOB", "/d/VTS_01_X.VOB"}) {
        std::string path = refused;
        EXPECT_EQ(DvdTitleSetFileName(&path, true, false, false), E_FAIL) << refused;
        EXPECT_EQ(path, refused);
    }
    EXPECT_EQ(DvdTitleSetFileName(nullptr, false, false, false), E_POINTER);
    EXPECT_EQ(GetDvdVobPart("/d/vts_03_2.vob"), 2);
    // Part 0 also stands for a file that is not a title set's video, so 0 cannot be told apart
    // from a refusal.
    EXPECT_EQ(GetDvdVobPart("/d/VTS_03_0.IFO"), 0);
    EXPECT_EQ(GetDvdVobPart("/d/clip.vob"), 0);
}

} // namespace
