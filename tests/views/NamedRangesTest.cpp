// Named ranges copied between projects with a shift, names kept unique, a
// range made from the cursor range, and beat-marker status texts.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include "views/NamedRanges.h"

#include "model/Ranges.h"
#include "model/SmallRecords.h"

#include "core/List.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Checks how named ranges are copied, named, made and found in a project, and how a beat marker's
// text becomes status bits. The fixture builds two small arrangements, source and target. A test
// puts ranges in with Add, runs the call in question and reads the result back from the project,
// mostly by short name. The arrangements are new for every test, so expected counts and taken
// names come from that test's own calls.
class NamedRanges : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        source = std::make_unique<ArrangementBuilder>(1, false);
        target = std::make_unique<ArrangementBuilder>(1, false);
    }
    void TearDown() override
    {
        source.reset();
        target.reset();
        ModelFixture::TearDown();
    }
    static void Add(ProjektInfo* p, int32_t start, int32_t end, const char* name)
    {
        const RangeDescription d{start, end, "long", name};
        // A fatal assertion in a helper ends only the helper: the calling test runs on after a
        // failed Add.
        ASSERT_NE(AddRangeEntry(p, &d), nullptr);
    }
    std::unique_ptr<ArrangementBuilder> source, target;
};

TEST_F(NamedRanges, OnlyRangesInsideTheBoundsAreCopiedWithTheShift)
{
    Add(source->vip, 1000, 2000, "A");
    Add(source->vip, 1500, 2600, "B"); // ends after the bound
    Add(source->vip, 500, 1200, "C");  // starts before it
    Add(source->vip, 1000, 2500, "D"); // exactly the bounds
    // The lower bound is subtracted: A goes from 1000..2000 to 0..1000 and D from 1000..2500 to
    // 0..1500.
    CopyRangesToProject(source->vip, target->vip, 1000, 2500);
    ASSERT_NE(FindRangeByShortName(target->vip, "A"), nullptr);
    EXPECT_EQ(FindRangeByShortName(target->vip, "A")->rle_Start, 0);
    EXPECT_EQ(FindRangeByShortName(target->vip, "D")->rle_End, 1500);
    EXPECT_EQ(FindRangeByShortName(target->vip, "B"), nullptr);
    EXPECT_EQ(FindRangeByShortName(target->vip, "C"), nullptr);

    // This copy adds 1000 where the one above took it away, so A lands at 2000..3000. It goes into
    // a project that already holds an A, hence the number.
    CopyRangesIntoProject(source->vip, target->vip, 1000, 2500);
    RangeListEntry* again = FindRangeByShortName(target->vip, "A 2");
    ASSERT_NE(again, nullptr) << "the name is taken: a numbered one";
    EXPECT_EQ(again->rle_Start, 2000);
    EXPECT_EQ(again->rle_End, 3000);
    EXPECT_STREQ(again->rle_LongName, "long");
}

TEST_F(NamedRanges, AMissingProjectOnEitherSideCopiesNothing)
{
    Add(source->vip, 0, 100, "A");
    CopyRangesIntoProject(nullptr, target->vip, 0, 1000);
    CopyRangesIntoProject(source->vip, nullptr, 0, 1000);
    CopyRangesToProject(nullptr, target->vip, 0, 1000);
    CopyRangesToProject(source->vip, nullptr, 0, 1000);
    EXPECT_EQ(target->vip->pi_RangeCount, 0);
    EXPECT_EQ(source->vip->pi_RangeCount, 1);
}

TEST_F(NamedRanges, UniqueNamesCutTheNameBeforeItsFirstNonLetter)
{
    Add(target->vip, 0, 10, "Verse1");
    Add(target->vip, 0, 10, "Verse 2");
    Add(target->vip, 0, 10, "Intro");
    EXPECT_EQ(MakeUniqueRangeName(target->vip, "Chorus"), "Chorus");
    // The root is "Verse"; "Verse 2" is taken, so counting goes on to 3.
    EXPECT_EQ(MakeUniqueRangeName(target->vip, "Verse1"), "Verse 3");
    EXPECT_EQ(MakeUniqueRangeName(target->vip, "Verse 2"), "Verse 3");
    EXPECT_EQ(MakeUniqueRangeName(target->vip, "Intro"), "Intro 2");
    // Names are the same in any case: "verse 3" is free, "VERSE 3" then not.
    EXPECT_EQ(MakeUniqueRangeName(target->vip, "INTRO"), "INTRO 2");
    EXPECT_EQ(MakeUniqueRangeName(target->vip, "verse 2"), "verse 3");
    Add(target->vip, 0, 10, "VERSE 3");
    EXPECT_EQ(MakeUniqueRangeName(target->vip, "Verse1"), "Verse 4");
    EXPECT_TRUE(RangeNameExists(target->vip, "intro"));
    // Whole names are compared, a mere beginning does not count.
    EXPECT_FALSE(RangeNameExists(target->vip, "Intr"));
    EXPECT_FALSE(RangeNameExists(nullptr, "Intro"));
    EXPECT_FALSE(RangeNameExists(target->vip, nullptr));
}

// With every number taken the last one tried stands (more ranges than a
// project makes itself, put straight into its list).
TEST_F(NamedRanges, AUniqueNameWithEveryNumberTakenEndsAtTheLast)
{
    // The vector owns the entries, the project's list only links them.
    std::vector<std::unique_ptr<RangeListEntry>> taken;
    for (int n = 1; n <= 99; ++n) {
        auto range = std::make_unique<RangeListEntry>();
        std::snprintf(range->rle_ShortName, sizeof range->rle_ShortName, n == 1 ? "A" : "A %d", n);
        AddTailNode(&target->vip->pi_RangeList, range.get(), &target->vip->pi_RangeCount, 0);
        taken.push_back(std::move(range));
    }
    // The result is therefore not certain to be unique: "A 99" is in the list already.
    EXPECT_EQ(MakeUniqueRangeName(target->vip, "A"), "A 99");
    // Unlinked before the vector frees them, or the project would be torn down with a list of dead
    // entries.
    for (auto& range : taken)
        RemoveNode(range.get(), &target->vip->pi_RangeCount, 0);
}

TEST_F(NamedRanges, ARangeFromTheCursorRangeIsNamedUpToIndexTen)
{
    ProjektInfo* p = target->vip;
    p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 100;
    EXPECT_EQ(CreateRangeFromCursor(p, 3), nullptr) << "an empty cursor range";
    p->RangeInfo.ri_Right = 900;
    RangeListEntry* named = CreateRangeFromCursor(p, 3);
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->rle_ShortName, "F3");
    EXPECT_EQ(named->rle_Start, 100);
    EXPECT_EQ(named->rle_End, 900);
    // Above ten the range is still made, but with an empty short name.
    RangeListEntry* unnamed = CreateRangeFromCursor(p, 11);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(unnamed->rle_ShortName, "");
    // Two ranges were made; the refused call is not counted.
    EXPECT_EQ(p->pi_UndoPICount, 2);
}

TEST_F(NamedRanges, BeatMarkerStatusKeepsItsOtherBits)
{
    DspMarkerEntry marker{};
    marker.dm_Status = 0xFFFFFFFFu;
    ParseBeatMarkerStatus(&marker, "PT $0010");
    // Bits 0 to 4 and 12 to 27 are written anew, the others survive. "$0010" is read as
    // hexadecimal and stored from bit 12 up, which gives 0xF0010FE9 in all.
    EXPECT_EQ(marker.dm_Status, 0xF0000FE0u | 0x8u | 0x1u | (0x10u << 12));
    marker.dm_Status = 0x7;
    ParseBeatMarkerStatus(&marker, std::string(10000, 'Q').c_str());
    EXPECT_EQ(marker.dm_Status, 0x2u) << "a 10,000-character word";
    // A null text leaves the marker as it was.
    ParseBeatMarkerStatus(&marker, nullptr);
    EXPECT_EQ(marker.dm_Status, 0x2u);
}

} // namespace
