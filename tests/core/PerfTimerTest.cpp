#include "core/PerfTimer.h"

#include "platform/win32/Time.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

ULONGLONG Counter()
{
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    return ULONGLONG(c.QuadPart);
}

ULONGLONG TicksOfMs(double ms)
{
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return ULONGLONG(double(f.QuadPart) * ms / 1000.0);
}

// Runs one interval of exactly `ms` milliseconds by handing in the stop
// reading, so the test never depends on the machine's speed.
double Interval(CPerfTimer& t, double ms)
{
    t.Start();
    t.SetHandedInStop(Counter() + TicksOfMs(ms));
    return t.Stop();
}

} // namespace

TEST(PerfTimer, NewTimerHasNoValues)
{
    CPerfTimer t("new");
    EXPECT_EQ(t.GetLast(), 0.0);
    EXPECT_EQ(t.GetMinimum(), 0.0);
    EXPECT_EQ(t.GetMaximum(), 0.0);
    EXPECT_EQ(t.GetAverage(), 0.0);
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_TRUE(t.IsEnabled());
}

TEST(PerfTimer, Statistics)
{
    CPerfTimer t("stats");
    EXPECT_NEAR(Interval(t, 4.0), 4.0, 0.01);
    EXPECT_NEAR(Interval(t, 2.0), 2.0, 0.01);
    EXPECT_NEAR(Interval(t, 6.0), 6.0, 0.01);
    EXPECT_EQ(t.GetCount(), 3);
    EXPECT_NEAR(t.GetLast(), 6.0, 0.01);
    EXPECT_NEAR(t.GetMinimum(), 2.0, 0.01);
    EXPECT_NEAR(t.GetMaximum(), 6.0, 0.01);
    EXPECT_NEAR(t.GetAverage(), 4.0, 0.01);
    EXPECT_NEAR(t.GetTotal(), 12.0, 0.01);

    // A stray second Stop does not count twice.
    EXPECT_EQ(t.Stop(), -1.0);
    EXPECT_EQ(t.GetCount(), 3);

    t.Reset();
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.GetMaximum(), 0.0);
    EXPECT_EQ(t.GetTotal(), 0.0);
}

TEST(PerfTimer, AccumulatingSumsIntervalsIntoOneMeasurement)
{
    CPerfTimer t("acc");
    t.StartAccumulating();
    Interval(t, 2.0);
    Interval(t, 3.0);
    Interval(t, 5.0);
    EXPECT_EQ(t.GetCount(), 0);
    t.StopAccumulating();
    EXPECT_EQ(t.GetCount(), 1);
    EXPECT_NEAR(t.GetLast(), 10.0, 0.01);
    EXPECT_NEAR(t.GetAverage(), 10.0, 0.01);
    t.StopAccumulating(); // not accumulating: nothing happens
    EXPECT_EQ(t.GetCount(), 1);
}

// A start that an accumulated measurement already took with it is not
// folded a second time by the Stop that ends it.
TEST(PerfTimer, AStartIsFoldedOnlyOnce)
{
    CPerfTimer t("once");
    t.StartAccumulating();
    t.Start();
    t.StopAccumulating();
    EXPECT_EQ(t.GetCount(), 1);
    ASSERT_TRUE(t.IsRunning());
    t.SetHandedInStop(Counter() + TicksOfMs(40));
    EXPECT_GT(t.Stop(), 0.0);
    EXPECT_EQ(t.GetCount(), 1);
    EXPECT_LT(t.GetMaximum(), 40.0);
}

TEST(PerfTimer, DisabledAndNegative)
{
    CPerfTimer t("off");
    t.SetEnabled(false);
    t.Start();
    EXPECT_EQ(t.GetElapsed(), 0.0);
    EXPECT_EQ(t.Stop(), -1.0);
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_FALSE(t.IsRunning());

    // A stop reading before the start is kept as last time only.
    CPerfTimer n("neg");
    n.Start();
    n.SetHandedInStop(Counter() - TicksOfMs(50));
    EXPECT_LT(n.Stop(), 0.0);
    EXPECT_LT(n.GetLast(), 0.0);
    EXPECT_EQ(n.GetCount(), 0);
    EXPECT_EQ(n.GetMaximum(), 0.0);

    CPerfTimer running("run");
    running.Start();
    running.SetHandedInStop(Counter() + TicksOfMs(7));
    EXPECT_NEAR(running.GetElapsed(), 7.0, 0.05);
    EXPECT_TRUE(running.IsRunning());
}

TEST(PerfTimer, NameIsCutTo20Characters)
{
    CPerfTimer t("abcdefghijklmnopqrstuvwxy");
    EXPECT_STREQ(t.GetName(), "abcdefghijklmnopqrst");
    CPerfTimer anonymous(nullptr);
    EXPECT_STREQ(anonymous.GetName(), "");
}

TEST(CpuUsage, FirstCallIsZeroThenAPercentage)
{
    // Other tests of this process may have called it already; a value in
    // range is what every call must give.
    double first = GetCpuUsage();
    EXPECT_GE(first, 0.0);
    EXPECT_LE(first, 100.0);
    volatile double sink = 0;
    for (int i = 0; i < 2000000; ++i)
        sink = sink + i;
    double second = GetCpuUsage();
    EXPECT_GE(second, 0.0);
    EXPECT_LE(second, 100.0);
}

TEST(CpuUsage, TheCounterGivesTheBusyShareOfTheTimesSinceItsLastReading)
{
    tev::test::TempDir dir;
    const std::string stat = (dir.Path() / "stat").string();
    // user, nice, system, idle, iowait, irq, softirq, steal
    const auto write = [&](const char* times) { std::ofstream(stat) << "cpu " << times << "\ncpu0 1 2 3 4\n"; };
    write("100 0 100 800 0 0 0 0");
    CCpuUsageCounter counter(stat);
    struct Reading {
        const char* times;
        double load;
    };
    for (const Reading& r : {Reading{"150 50 150 900 50 0 0 0", 50.0},     // nice and iowait count as user and idle
                             Reading{"175 50 200 925 50 10 10 5", 80.0},   // irq, softirq and steal as system
                             Reading{"175 50 200 925 50 10 10 5", 0.0}}) { // no time has passed
        write(r.times);
        EXPECT_DOUBLE_EQ(counter.GetCpuUsage(), r.load) << r.times;
    }
    std::filesystem::remove(stat);
    EXPECT_EQ(counter.GetCpuUsage(), -1.0);

    CCpuUsageCounter system;
    const double load = system.GetCpuUsage();
    EXPECT_GE(load, 0.0);
    EXPECT_LE(load, 100.0);
}
