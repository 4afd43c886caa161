/*
 * Works out how long a still picture lasts in samples, fills the list of lengths, scales the
 * quality fader and counts interval ticks.
 */
#include "capture/StillPictures.h"

#include "core/Messages.h"
#include "tvcapture/CountryLookup.h"

namespace {
constexpr double kStillNtscFrameTime = 333667, kStillPalFrameTime = 400000;
constexpr int kStillFrameLengthCount = 5;
constexpr unsigned kStillStringFrame = 1962, kStillStringInterval = 3655;
} // namespace

double PictureFrameTime(uint32_t programFlags, double projectFrameRate)
{
    // NTSC is tested first and wins if both flags are set.
    if (programFlags & PROGRAM_FLAG_NTSC)
        return kStillNtscFrameTime;
    if (programFlags & PROGRAM_FLAG_PAL)
        return kStillPalFrameTime;
    return projectFrameRate > 0 ? 1e7 / projectFrameRate : kStillPalFrameTime;
}

uint32_t PictureLengthSamples(int32_t sampleRate, double frameTime, int framesPerPicture)
{
    // Truncation comes last: at 48000 Hz two NTSC frames give 3203 samples, not twice 1601.
    // kIntervalPicture must not be passed, as a negative result has no defined conversion to
    // uint32_t.
    return uint32_t(double(sampleRate) * frameTime * 1e-7 * framesPerPicture);
}

uint32_t IntervalLengthSamples(int32_t sampleRate, int intervalSeconds)
{
    return uint32_t(int64_t(sampleRate) * intervalSeconds);
}

std::vector<FrameLengthEntry> FrameLengthEntries()
{
    std::vector<FrameLengthEntry> entries;
    const std::string frame = LoadResString(kStillStringFrame);
    // The entries are 1, 2, 4, 8 and 16; kDefaultFrameLengthIndex depends on this order.
    for (int i = 0; i < kStillFrameLengthCount; ++i)
        entries.push_back({std::to_string(1 << i) + " " + frame, 1 << i});
    entries.push_back({LoadResString(kStillStringInterval), kIntervalPicture});
    return entries;
}

// Multiplying before the integer division keeps the fine steps: 55 gives 49 + 10 = 59.
int StoredStillQuality(int faderPosition) { return faderPosition * 9 / 10 + 10; }
int PictureQuality(int faderPosition) { return faderPosition * 6 / 10 + 40; }

bool IntervalTickTakesPicture(uint16_t& ticks, int intervalSeconds)
{
    if (ticks == intervalSeconds) {
        ticks = 0;
        return true;
    }
    ++ticks;
    return false;
}
