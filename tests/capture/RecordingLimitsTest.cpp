/*
 * Checks the arithmetic that bounds a recording: the longest time limit, the elapsed seconds, the
 * frame warnings, the load averages, the timed start and the free disk space. Most tests feed
 * numbers to small functions and compare the results at the edges of their ranges. The disk test
 * instead mounts a small volume of its own and fills it step by step, because there the measured
 * free space decides. An estimate from the bytes written stands in for that measurement while the
 * drive is far from full.
 */
#include "capture/RecordingLimits.h"

#include "core/File.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

TEST(RecordingLimits, TheLargestTimeLimitKeepsTheRecordUnderTwoGigabytes)
{
    // The limit is 2147483647 divided by the rate, in whole seconds, then in whole minutes, both
    // rounded down. For 35,791 that is 60,000 s or 1000 minutes; for 35,792 it is 59,998 s, which
    // falls to 999. A rate of zero or less gives 999 without a division.
    const struct {
        int32_t rate;
        int minutes;
    } cases[] = {
        {5'000'000, 7},                 // 2147483647 / 5e6 = 429 s
        {1'000'000, 35},                // 2147 s
        {35'791, 1000},                 // the byte count alone sets the bound
        {35'792, 999},   {1, 35791394}, // no cap beyond the byte count
        {0, 999},                       // the preset could not be read
        {-5, 999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaxTimeLimitMinutes(c.rate), c.minutes) << c.rate;
}

TEST(RecordingLimits, TheElapsedTimeFollowsTheVideoThenTheAudioThenTheDialogsOwnTicks)
{
    RecordClock clock;
    // Stream positions count ten million to the second, ticks a thousand: 25,000,000 gives 2 s.
    EXPECT_EQ(clock.Seconds(25'000'000, 90'000'000, 0), 2) << "the video's position first";
    EXPECT_EQ(clock.Seconds(9'000'000, 31'000'000, 0), 3) << "under a second of video: the audio's";
    // Answers taken from a stream leave the tick count unstarted.
    EXPECT_FALSE(clock.started);
    EXPECT_EQ(clock.Seconds(0, 0, 5000), 0) << "no stream time: the first tick starts the count";
    EXPECT_EQ(clock.Seconds(0, 0, 5999), 0);
    // Counted from the first tick seen: 65,000 - 5000 = 60,000 ms.
    EXPECT_EQ(clock.Seconds(0, 0, 65'000), 60);
    clock.Reset();
    EXPECT_EQ(clock.Seconds(0, 0, 0), 0) << "a start at tick 0 still counts as started";
    // If a start tick of 0 meant "not started", this call would begin the count anew and give 0.
    EXPECT_EQ(clock.Seconds(0, 0, 2000), 2);
}

TEST(RecordingLimits, FrameWarningsComeAboveOneLostInTwentyFiveAndOneInsertedInAHundred)
{
    // The limits themselves pass: of 200 frames 8 may be lost and 2 inserted, while 9 and 3 give
    // the warnings. The two are judged apart, as 1000 with 41 and 10 shows, and nothing delivered
    // gives no warning.
    const struct {
        int64_t delivered, lost, inserted;
        bool manyLost, manyInserted;
    } cases[] = {
        {200, 10, 10, true, true}, {200, 8, 2, false, false},   {200, 9, 3, true, true},
        {0, 0, 0, false, false},   {1000, 41, 10, true, false},
    };
    for (const auto& c : cases) {
        const FrameLossReport report{c.delivered, c.lost, c.inserted};
        EXPECT_EQ(report.TooManyLost(), c.manyLost) << c.delivered << " " << c.lost;
        EXPECT_EQ(report.TooManyInserted(), c.manyInserted) << c.delivered << " " << c.inserted;
    }
    EXPECT_EQ(LimitLostFrames(12, 10), 10);
    EXPECT_EQ(LimitLostFrames(3, 10), 3);
}

TEST(RecordingLimits, TheLoadStatisticsAverageRoundedSamplesAndKeepTheMaxima)
{
    CaptureLoadStatistics statistics;
    // Without samples the averages are 0, so the text can be asked for at any time.
    EXPECT_EQ(statistics.EndOfRecordingText(), "record ends\n\tCPU\tavg = 0, max = 0\n\tHDDUtil\tavg = 0, max = 0");
    // The sum takes rounded samples, 10 + 31 + 20 = 61, and the average is 61 / 3 = 20 in whole
    // numbers. The maximum drops the fraction instead: 30.6 is shown as 30.
    statistics.AddCpu(10.4);
    statistics.AddCpu(30.6);
    statistics.AddCpu(20.2);
    // The first value goes into the average, (40 + 20) / 2 = 30, and the second into the maximum,
    // where 61.9 is shown as 61.
    statistics.AddDisk(40, 55.0);
    statistics.AddDisk(20, 61.9);
    EXPECT_EQ(statistics.cpuSum, 61);
    EXPECT_EQ(statistics.EndOfRecordingText(), "record ends\n\tCPU\tavg = 20, max = 30\n\tHDDUtil\tavg = 30, max = 61");
}

TEST(RecordingLimits, ATimedStartComparesTheTimeOfDayOnly)
{
    SYSTEMTIME chosen{};
    chosen.wYear = 2020, chosen.wMonth = 1, chosen.wDay = 1;
    chosen.wHour = 20, chosen.wMinute = 15, chosen.wSecond = 0;
    SYSTEMTIME now = chosen;
    // Date and milliseconds differ on purpose: only hour, minute and second have to agree.
    now.wYear = 2031, now.wMonth = 7, now.wDay = 19, now.wMilliseconds = 870;
    EXPECT_TRUE(IsTimedStartDue(chosen, now));
    // One second past the chosen time is no longer due, so the comparison has to be made during
    // the very second.
    now.wSecond = 1;
    EXPECT_FALSE(IsTimedStartDue(chosen, now));
    now.wSecond = 0, now.wMinute = 16;
    EXPECT_FALSE(IsTimedStartDue(chosen, now));
}

// Fills the folder's volume until that many bytes are free.
std::string LeaveFree(const std::string& folder, uint64_t bytes)
{
    const uint64_t free = GetDiskFreeBytes(folder.c_str());
    // Filling can only lower the free space, so calls on the same volume need falling targets; the
    // check also keeps the unsigned subtraction below from wrapping.
    if (free < bytes)
        return "less free than asked already";
    // Appending keeps the filler of an earlier call, which a second call then extends.
    const int fd = open((folder + "/filler").c_str(), O_CREAT | O_WRONLY | O_APPEND, 0600);
    const std::vector<char> block(kMiB, 'x');
    for (uint64_t left = free - bytes; left > 0;) {
        // The last block is shortened to meet the byte count exactly.
        const size_t n = size_t(std::min<uint64_t>(left, block.size()));
        if (write(fd, block.data(), n) != ssize_t(n))
            return "could not fill";
        left -= n;
    }
    close(fd);
    // An empty text means success. The free space is read again because a volume need not shrink
    // by just the bytes written.
    return GetDiskFreeBytes(folder.c_str()) == bytes ? std::string() : "the volume did not fill as asked";
}

TEST(RecordingLimits, AFullingDriveIsMeasuredAndStopsTheRecordingBelowItsThreshold)
{
    tev::test::TempDir dir;
    const std::string point = dir / "volume";
    std::filesystem::create_directory(point);
    // The steps report a failure as text, and the one expectation after the call compares it with
    // the empty string.
    const std::string failure = tev::test::InPrivateMounts([&] {
        if (mount("none", point.c_str(), "tmpfs", 0, "size=64m") != 0)
            return std::string("no tmpfs");
        // The baseline is taken while the volume is still empty, and even then it is below 100
        // MiB.
        FreeSpaceWatch watch{GetDiskFreeBytes(point.c_str()), IsOnSystemDrive(point.c_str())};
        if (watch.systemDrive)
            return std::string("a tmpfs is not the system drive");
        // Nothing written by the recording: the estimate is the baseline, under
        // 100 MiB, so the drive is measured.
        if (std::string why = LeaveFree(point, 30 * kMiB); !why.empty())
            return why;
        if (watch.Current(point, 0, 0, 0) != 30 * kMiB)
            return std::string("30 MiB measured");
        if (watch.MustStop(watch.Current(point, 0, 0, 0), 0))
            return std::string("30 MiB goes on");
        // The 6 MiB yet to be written come off the 30 MiB free, which leaves 24 MiB and ends the
        // recording.
        if (!watch.MustStop(watch.Current(point, 0, 0, 6 * kMiB), 6 * kMiB))
            return std::string("the frame table still to be written counts");
        if (std::string why = LeaveFree(point, 24 * kMiB); !why.empty())
            return why;
        if (!watch.MustStop(watch.Current(point, 0, 0, 0), 0))
            return std::string("24 MiB stops");
        FreeSpaceWatch system{watch.baseline, true};
        // On the system drive 100 MiB is still enough and 99 MiB is not.
        if (!system.MustStop(99 * kMiB, 0) || system.MustStop(100 * kMiB, 0))
            return std::string("the system drive keeps 100 MiB");
        return std::string();
    });
    EXPECT_EQ(failure, "");
}

TEST(RecordingLimits, TheEstimateIsTheBaselineLessTheWrittenBytesUntilItComesNearFull)
{
    const FreeSpaceWatch watch{10'000 * kMiB, false};
    EXPECT_EQ(watch.Estimate(100 * kMiB, 900 * kMiB), 9000 * kMiB);
    // The estimate ends at 0, where an unsigned subtraction would wrap to a huge amount.
    EXPECT_EQ(watch.Estimate(10'000 * kMiB, 1), 0u) << "more written than was free";
    EXPECT_FALSE(FreeSpaceWatch::NeedsMeasuring(101 * kMiB, 0));
    // The table still to be written counts here too: 101 - 2 = 99 MiB is under the 100 MiB at
    // which measuring begins.
    EXPECT_TRUE(FreeSpaceWatch::NeedsMeasuring(101 * kMiB, 2 * kMiB));
    // The folder does not exist, so the unchanged baseline shows that the drive was not asked.
    EXPECT_EQ(watch.Current("/nowhere", 0, 0, 0), 10'000 * kMiB) << "far from full: not measured";
}

} // namespace
