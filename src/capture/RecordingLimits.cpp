#include "capture/RecordingLimits.h"

#include "core/File.h"
#include "core/Messages.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr unsigned kStringRecordTime = 3248;

// The free bytes less the frame table, signed: a table larger than the space counts as short.
int64_t RecordingLimitsSpaceLeft(uint64_t freeBytes, uint64_t frameTableBytes)
{
    return int64_t(freeBytes) - int64_t(frameTableBytes);
}
} // namespace

int MaxTimeLimitMinutes(int32_t bytesPerSecond)
{
    if (bytesPerSecond <= 0)
        return kMaxTimeLimitMinutes;
    return int(int64_t(2147483647) * 1000 / bytesPerSecond / 60000);
}

uint64_t FreeSpaceWatch::Estimate(uint64_t audioBytes, uint64_t videoBytes) const
{
    const uint64_t written = audioBytes + videoBytes;
    return written < baseline ? baseline - written : 0;
}

bool FreeSpaceWatch::NeedsMeasuring(uint64_t estimate, uint64_t frameTableBytes)
{
    return RecordingLimitsSpaceLeft(estimate, frameTableBytes) < int64_t(kFreeSpaceRemeasureBytes);
}

bool FreeSpaceWatch::MustStop(uint64_t freeBytes, uint64_t frameTableBytes) const
{
    const uint64_t threshold = systemDrive ? kFreeSpaceRemeasureBytes : kFreeSpaceStopBytes;
    return RecordingLimitsSpaceLeft(freeBytes, frameTableBytes) < int64_t(threshold);
}

uint64_t FreeSpaceWatch::Current(const std::string& folder, uint64_t audioBytes, uint64_t videoBytes,
                                 uint64_t frameTableBytes) const
{
    const uint64_t estimate = Estimate(audioBytes, videoBytes);
    return NeedsMeasuring(estimate, frameTableBytes) ? GetDiskFreeBytes(folder.c_str()) : estimate;
}

int64_t RecordClock::Seconds(int64_t videoPosition, int64_t audioPosition, DWORD now)
{
    if (videoPosition / 10'000'000)
        return videoPosition / 10'000'000;
    if (audioPosition / 10'000'000)
        return audioPosition / 10'000'000;
    if (!started) {
        started = true;
        startTick = now;
        return 0;
    }
    return int64_t(DWORD(now - startTick) / 1000);
}

std::string FormatRecordTime(int64_t seconds)
{
    char text[96];
    std::snprintf(text, sizeof text, LoadResString(kStringRecordTime), static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

int64_t LimitLostFrames(int64_t lost, int64_t inserted) { return std::min(lost, inserted); }

void CaptureLoadStatistics::AddCpu(double percent)
{
    cpuSum = int64_t(double(cpuSum) + percent + 0.5);
    cpuMaximum = std::max(cpuMaximum, percent);
    ++cpuCount;
}

void CaptureLoadStatistics::AddDisk(int32_t percent, double maximum)
{
    diskSum += percent;
    diskMaximum = maximum;
    ++diskCount;
}

std::string CaptureLoadStatistics::EndOfRecordingText() const
{
    char text[160];
    std::snprintf(text, sizeof text, "record ends\n\tCPU\tavg = %d, max = %d\n\tHDDUtil\tavg = %d, max = %d",
                  cpuCount ? int(cpuSum / cpuCount) : 0, int(cpuMaximum), diskCount ? int(diskSum / diskCount) : 0,
                  int(diskMaximum));
    return text;
}

bool IsTimedStartDue(const SYSTEMTIME& chosen, const SYSTEMTIME& now)
{
    return chosen.wHour == now.wHour && chosen.wMinute == now.wMinute && chosen.wSecond == now.wSecond;
}
