// The monitor size table's chooser and the project-size rules of the monitor.
#include "monitor/MonitorSizes.h"

#include <gtest/gtest.h>

namespace {

// Checks the monitor's size rules as plain calculations: no window is made. The chooser keeps the
// row it found last, and that row steers the next search towards the same aspect. This state
// outlives a test, so the fixture clears it before and after each one, and a test clears it again
// where two searches must not affect each other. The project-size rules at the end take all their
// input as arguments and are run from tables of worked cases.
class MonitorSizesTest : public ::testing::Test {
protected:
    void SetUp() override { ForgetChosenMonitorSize(); }
    void TearDown() override { ForgetChosenMonitorSize(); }
};

// One search and its expected answer; the expected size is compared only where a row should be
// found.
struct Choice {
    SIZE size;
    double aspect;
    uint32_t flags;
    bool found;
    SIZE chosen;
};

TEST_F(MonitorSizesTest, TheChooserStepsThroughTheRowsOfOneAspect)
{
    constexpr double k43 = 4.0 / 3.0, k169 = 16.0 / 9.0;
    const Choice cases[] = {
        {{640, 480}, k43, MONITOR_SIZE_SMALLER, true, {440, 330}},                       // the largest smaller 4:3 row
        {{640, 480}, k43, MONITOR_SIZE_LARGER, true, {768, 576}},                        // 720 x 576 is 1.25
        {{640, 480}, k43, MONITOR_SIZE_SMALLER | MONITOR_SIZE_LARGER, true, {640, 480}}, // its own width wins
        {{700, 500}, k43, MONITOR_SIZE_SMALLER | MONITOR_SIZE_LARGER, true, {640, 480}}, // the nearest area
        {{320, 240}, k43, MONITOR_SIZE_LARGEST, true, {768, 576}},
        {{960, 540}, k169, MONITOR_SIZE_LARGER, false, {}},         // nothing larger
        {{320, 240}, k43, MONITOR_SIZE_SMALLER, true, {384, 165}},  // the row whose aspect field says 4:3
        {{640, 360}, -1.0, MONITOR_SIZE_SMALLER, true, {512, 288}}, // the aspect of the size
        {{640, 480}, k43, 0, false, {}},
    };
    for (const Choice& c : cases) {
        // Without this the row found by one case would pull the next case into its aspect, and the
        // result would depend on the order of the table.
        ForgetChosenMonitorSize();
        // No expected size is negative, so a search that reports success without writing a size
        // fails here.
        SIZE chosen{-1, -1};
        EXPECT_EQ(SelectMonitorSize(c.size, &chosen, c.aspect, c.flags), c.found)
            << c.size.cx << "x" << c.size.cy << " flags " << c.flags;
        if (c.found) {
            EXPECT_TRUE(chosen.cx == c.chosen.cx && chosen.cy == c.chosen.cy)
                << c.size.cx << "x" << c.size.cy << " flags " << c.flags << " gave " << chosen.cx << "x" << chosen.cy;
        }
    }
}

TEST_F(MonitorSizesTest, TheLastChoiceKeepsItsAspectAndAFailedSearchForgetsIt)
{
    SIZE chosen{};
    ASSERT_TRUE(SelectMonitorSize({960, 540}, &chosen, 16.0 / 9.0, MONITOR_SIZE_SMALLER));
    EXPECT_EQ(chosen.cx, 768);
    EXPECT_EQ(MonitorSizeTable()[LastChosenMonitorSizeRow()].commandId, 35173u);
    // A 4:3 request now steps on among the 16:9 rows.
    ASSERT_TRUE(SelectMonitorSize({768, 432}, &chosen, 4.0 / 3.0, MONITOR_SIZE_SMALLER));
    // The width alone would not tell the aspects apart, since 640 x 480 is a row too; the 360
    // lines show that 16:9 was kept.
    EXPECT_EQ(chosen.cx, 640);
    EXPECT_EQ(chosen.cy, 360);
    // With no direction flag nothing can be found, and the failure also drops the remembered row,
    // which -1 reports.
    EXPECT_FALSE(SelectMonitorSize({640, 480}, &chosen, 4.0 / 3.0, 0));
    EXPECT_EQ(LastChosenMonitorSizeRow(), -1);
}

TEST_F(MonitorSizesTest, FormatSizesAndSizesOutsideTheTable)
{
    SIZE size{};
    EXPECT_TRUE(LookupFormatSize(34995, &size));
    EXPECT_EQ(size.cx, 960);
    EXPECT_EQ(size.cy, 540);
    EXPECT_FALSE(LookupFormatSize(0, &size)); // the rows without a command
    EXPECT_FALSE(LookupFormatSize(12345, &size));

    EXPECT_FALSE(IsOutsideMonitorSizeTable({640, 480}));
    EXPECT_FALSE(IsOutsideMonitorSizeTable({1280, 720})); // smaller 16:9 rows exist
    // The 16:9 choice would carry over to the next search.
    ForgetChosenMonitorSize();
    EXPECT_TRUE(IsOutsideMonitorSizeTable({300, 300}));
}

TEST_F(MonitorSizesTest, AProjectPictureIsDividedToTheNearestPowerOfTwo)
{
    struct Case {
        int32_t height;
        double aspect;
        int32_t current;
        SIZE expected;
    } cases[] = {
        {1080, 16.0 / 9.0, 270, {480, 270}}, {576, 4.0 / 3.0, 300, {384, 288}},
        {576, 4.0 / 3.0, 600, {768, 576}},   {1080, 16.0 / 9.0, 10, {119, 67}}, // stops at the first under 120 lines
        {100, 1.5, 40, {150, 100}},                                             // small pictures are not divided
    };
    for (const Case& c : cases) {
        // 1080 lines halve to 540, 270, 135 and 67. For a current height of 270 the third is taken
        // and 270 * 16 / 9 gives 480 wide; for 10 the halving ends at 67, and 119.1 is cut to 119.
        const SIZE size = DividedProjectSize(c.height, c.aspect, c.current);
        EXPECT_TRUE(size.cx == c.expected.cx && size.cy == c.expected.cy)
            << c.height << " at " << c.current << " gave " << size.cx << "x" << size.cy;
    }
}

TEST_F(MonitorSizesTest, TheMonitorIsNeverSmallerThan160By120)
{
    struct Case {
        SIZE size;
        double aspect;
        SIZE expected;
    } cases[] = {
        {{119, 67}, 16.0 / 9.0, {213, 120}}, {{90, 90}, 1.0, {160, 160}},  {{150, 100}, 1.5, {180, 120}},
        {{160, 120}, 4.0 / 3.0, {160, 120}}, {{100, 50}, 0.0, {160, 120}}, // no aspect: the floor itself
    };
    for (const Case& c : cases) {
        // The aspect is kept while the size grows to meet both limits: 119 x 67 becomes 120 lines
        // and 213 wide, but a square needs 160 lines, because 120 x 120 would be too narrow.
        const SIZE size = ApplyMonitorSizeFloor(c.size, c.aspect);
        EXPECT_TRUE(size.cx == c.expected.cx && size.cy == c.expected.cy)
            << c.size.cx << "x" << c.size.cy << " gave " << size.cx << "x" << size.cy;
        EXPECT_GE(size.cx, 160);
        EXPECT_GE(size.cy, 120);
    }
}

} // namespace
