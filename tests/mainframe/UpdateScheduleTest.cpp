// The update schedule against a program ini in a temporary folder.
#include "mainframe/UpdateSchedule.h"

#include "core/StringTable.h"
#include "shell/ProgramIni.h"
#include "tests/support/RequesterFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks when the program asks about an update: the day count alone, then the schedule with its
// dates in a temporary ini, and last the program's own check with its requester. Callbacks count
// questions and updates, which tells a refused question from one that was not put.
TEST(UpdateSchedule, DaysCountThirtyOneDayMonthsAndWholeYears)
{
    // The count is 365 * years + 31 * months + days. From 10.12.2026 to 10.1.2027 that is 365 - 11
    // * 31 + 0 = 24.
    struct Case {
        CalendarDay today, last;
        int days;
    } cases[] = {
        {{1, 3, 2026}, {28, 2, 2026}, 4},                                      // really 1 day
        {{1, 5, 2026}, {30, 4, 2026}, 2}, {{10, 1, 2027}, {10, 12, 2026}, 24}, // really 31 days
        {{5, 6, 2026}, {6, 6, 2026}, -1}, {{1, 1, 2026}, {1, 1, 2025}, 365},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DaysSinceCheck(c.today, c.last), c.days) << c.today.day << "." << c.today.month;
}

class UpdateScheduleTest : public ::testing::Test {
protected:
    void SetUp() override { ini.SetProgramIniPath((dir.Path() / "tev4.ini").c_str()); }
    bool Check(const CalendarDay& today, bool answer = true)
    {
        // The comma counts the question first and then hands back the answer.
        return CheckForUpdateDue(
            ini, today, [&] { return ++asked, answer; }, [&] { ++updates; });
    }

    tev::test::TempDir dir;
    CProgramIni ini;
    int asked = 0, updates = 0;
};

TEST_F(UpdateScheduleTest, AFirstStartStoresTodayAndAsksNothing)
{
    EXPECT_FALSE(Check({20, 12, 2026}));
    EXPECT_EQ(ini.GetIniIntText("Update", "LastCheckYear", 0), 2026);
    EXPECT_EQ(ini.GetIniIntText("Update", "LastCheckMonth", 0), 12);
    EXPECT_EQ(ini.GetIniIntText("Update", "LastCheckDay", 0), 20);
    EXPECT_EQ(ini.GetIniInt("Update", "UpdateInterval", 0), 30);
    EXPECT_EQ(asked, 0);
}

TEST_F(UpdateScheduleTest, TheQuestionComesOnceTheIntervalHasPassed)
{
    Check({1, 1, 2026});
    EXPECT_FALSE(Check({30, 1, 2026}));
    // 30 days after the first start the interval is reached. Refusing runs no update, but the date
    // is stored all the same, so the next day asks nothing.
    EXPECT_TRUE(Check({31, 1, 2026}, false));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(ini.GetIniIntText("Update", "LastCheckDay", 0), 31);
    EXPECT_FALSE(Check({1, 2, 2026}));
    EXPECT_FALSE(Check({1, 1, 2026})); // before the stored date
    ini.WriteIniInt("Update", "UpdateInterval", 7, nullptr);
    // From 31.1. to 7.2. the count is 31 - 24 = 7, just the new interval.
    EXPECT_TRUE(Check({7, 2, 2026}));
    EXPECT_EQ(updates, 1);
}

// The program's own check asks its question in a requester before it
// runs the update; "Cancel" runs nothing.
using ProgramUpdateCheck = tev::test::Requester;

TEST_F(ProgramUpdateCheck, ADueCheckAsksBeforeItRunsTheUpdate)
{
    int updates = 0;
    for (int button : {2, 1}) {
        // The old year makes the check due again in each round.
        app.WriteIniText("Update", "LastCheckYear", "2000", nullptr);
        script.Queue({tev::test::Press(button)});
        CheckForUpdateDue([&] { ++updates; });
    }
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].message, StringTableText(2879));
    EXPECT_EQ(updates, 1);
}

} // namespace
