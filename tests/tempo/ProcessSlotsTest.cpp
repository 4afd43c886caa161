/*
 * Checks the table of process slots: how slots are filled from a template, started, found free,
 * retired and given their ends. Most tests set a few fields directly, make one call on the table
 * and compare the slots, choosing values just on either side of a limit. The DiagnosticLog
 * collects the messages that starting a slot or searching for a free one produces.
 */
#include "tempo/ProcessSlots.h"

#include "DiagnosticLog.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kTooFew = "19 Prozesse reichen nicht";

ProcessSlot Template()
{
    ProcessSlot t;
    t.end = 5000;
    t.endOut = 7500;
    t.startIn = 100;
    t.grainLength = 1200;
    t.fadeIn = 300;
    t.fadeOut = 300;
    // Leftovers on purpose: Start has to reset this and the next field to 0 instead of copying
    // them.
    t.lastHop = 77;
    t.ended = 1;
    return t;
}

} // namespace

TEST(ProcessSlots, TemplatesFillEverySlotAndSetTheOverallEnd)
{
    ProcessSlotTable table;
    table.SetTemplates(Template());
    for (int32_t i = 0; i < ProcessSlotTable::kSlots; ++i) {
        // The limit comes from the template's end and inPos from its startIn, while the overall
        // end is taken from endOut.
        EXPECT_EQ(table[i].limit, 5000);
        EXPECT_EQ(table[i].inPos, 100);
        EXPECT_EQ(table[i].grainLength, 1200);
    }
    EXPECT_EQ(table.OverallEnd(), 7500);
}

TEST(ProcessSlots, StartCopiesTheTemplateAndNumbersTheSlots)
{
    DiagnosticLog log;
    ProcessSlotTable table;
    table.Start(3, Template());
    table.Start(7, Template());
    EXPECT_EQ(table[3].active, 1);
    EXPECT_EQ(table[3].index, 3);
    // Serials count starts, not slot numbers, so slot 7 directly follows slot 3.
    EXPECT_EQ(table[7].serial, table[3].serial + 1);
    EXPECT_EQ(table[7].end, 5000);
    EXPECT_EQ(table[7].fadeOut, 300);
    EXPECT_EQ(table[7].lastHop, 0);
    EXPECT_EQ(table[7].ended, 0);
    EXPECT_TRUE(log.texts.empty());

    // A start on a running slot overwrites it and says so; index 40 is refused.
    table[3].outPos = 999;
    table.Start(3, Template());
    EXPECT_EQ(table[3].outPos, 0);
    EXPECT_EQ(log.texts.size(), 1u);
    table.Start(40, Template());
    EXPECT_EQ(log.texts.size(), 2u);
}

TEST(ProcessSlots, FindFreeGivesTheFirstIdleSlotAndMinus999WhenAllRun)
{
    DiagnosticLog log;
    ProcessSlotTable table;
    EXPECT_EQ(table.FindFree(), 0);
    for (int32_t i = 0; i < 39; ++i)
        table.Start(i, Template());
    EXPECT_TRUE(log.texts.empty());
    // The last idle slot is still handed out, but this search already logs the shortage.
    EXPECT_EQ(table.FindFree(), 39);
    EXPECT_TRUE(log.Has(kTooFew));
    table.Start(39, Template());
    EXPECT_EQ(table.FindFree(), ProcessSlotTable::kNoFreeSlot);
}

TEST(ProcessSlots, FinishedFlagsAreSetOrClearedForAll)
{
    ProcessSlotTable table;
    EXPECT_FALSE(table.AnyFinished());
    table[5].ended = 1;
    table[5].endSplit = 1;
    // The argument is the new value of finished; ended and endSplit are cleared even when it is
    // true.
    table.ClearFinished(true);
    EXPECT_TRUE(table.AnyFinished());
    EXPECT_EQ(table[0].finished, 1);
    EXPECT_EQ(table[5].ended, 0);
    EXPECT_EQ(table[5].endSplit, 0);
    table.ClearFinished(false);
    EXPECT_FALSE(table.AnyFinished());
}

TEST(ProcessSlots, RetireStopsOnlyMixedSlotsAtTheirEnd)
{
    ProcessSlotTable table;
    ProcessSlot mixed = Template();
    mixed.kind = ProcessSlot::kMixedKind;
    for (int32_t i = 0; i < 4; ++i)
        table.Start(i, i == 3 ? Template() : mixed);
    // Reaching the end is enough to stop, and one short of it, 4999, is not. Slot 2 is far from
    // its end but stops because ended is set.
    table[0].inPos = 5000; // reached its end
    table[1].inPos = 4999;
    table[2].inPos = 10;
    table[2].ended = 1;
    table[3].inPos = 6000; // not of the mixed mode
    table.Retire();
    EXPECT_EQ(table[0].active, 0);
    EXPECT_EQ(table[1].active, 1);
    EXPECT_EQ(table[2].active, 0);
    EXPECT_EQ(table[3].active, 1);
}

TEST(ProcessSlots, ReadAndPullPositionsAreTheLargestOverTheSlots)
{
    ProcessSlotTable table;
    table[4].outPos = 300;
    table[9].outPos = 200;
    table[2].inPos = 800;
    // Excluded slots do not count for the pull position, so 800 is passed over for 500. None of
    // these slots was started: both maxima look at idle slots too.
    table[2].excluded = 1;
    table[6].inPos = 500;
    EXPECT_EQ(table.MaxReadPosition(), 300);
    EXPECT_EQ(table.MaxPullPosition(), 500);
}

TEST(ProcessSlots, SetRangeReachesOutsideRangesAndSnapsTheOutputEnd)
{
    ProcessSlotTable table;
    table[0].rangeType = ProcessSlot::kRangeFromOutside;
    table[1].rangeType = ProcessSlot::kRangeFromOutside;
    table[2].rangeType = ProcessSlot::kRangeEndsAtEnd;
    // 1000 * 1.5 gives 1500; the last argument, 1501, is only 1 away and is taken instead.
    table.SetRange(1000, 1200, 1.5, 1501);
    EXPECT_EQ(table[0].end, 1000);
    EXPECT_EQ(table[0].limit, 1200);
    EXPECT_EQ(table[0].endOut, 1501);
    EXPECT_EQ(table[2].end, kUnsetPosition);
    table.SetRange(1000, 1200, 1.5, 1502); // 2 away: no snap
    EXPECT_EQ(table[1].endOut, 1500);
    table.SetRange(1001, 1200, 1.5, 0); // 1501.5 rounds away from zero
    EXPECT_EQ(table[1].endOut, 1502);
}

TEST(ProcessSlots, DataEndReachesOnlyUnsetActiveSlotsAndTheOverallEndOnce)
{
    ProcessSlotTable table;
    table.Start(0, ProcessSlot{});
    table.Start(1, Template()); // end 5000 already set
    table.MarkDataEnd(3001, 2.0);
    // The slot's output end is 3001 / 2.0, while the overall end checked below is 3001 * 2.0 =
    // 6002.
    EXPECT_EQ(table[0].end, 3001);
    EXPECT_EQ(table[0].endOut, 1501); // 1500.5 rounded to nearest
    EXPECT_EQ(table[1].end, 5000);
    EXPECT_EQ(table[2].end, kUnsetPosition);
    EXPECT_EQ(table.OverallEnd(), 6002);
    // With false, idle slots are reached as well, so slot 2 gets 100. Ends already set, and the
    // overall end, stay as they were.
    table.MarkDataEnd(100, 2.0, false);
    EXPECT_EQ(table[2].end, 100);
    EXPECT_EQ(table[0].end, 3001);
    EXPECT_EQ(table.OverallEnd(), 6002);
    table.Clear();
    EXPECT_EQ(table[0].active, 0);
    EXPECT_EQ(table[0].end, kUnsetPosition);
}
