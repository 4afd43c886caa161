// The figures the DV recording dialog and its time dialog show and take:
// the recording time, the free-space limit and the time-code fields typed
// by the user, clamped as they are typed.
#pragma once

#include <cstdint>
#include <string>

// "%lldhr : %lldmin : %llds" of an elapsed time in 100-ns units (string 3248).
std::string FormatDvRecordingTime(uint64_t hundredNanoseconds);
// A recording stops below 125 MiB of free space.
constexpr int64_t kDvMinimumFreeBytes = 0x7D00000;
inline bool DvFreeSpaceStops(int64_t freeBytes) { return freeBytes < kDvMinimumFreeBytes; }

// The statistics timer stops a recording the device says is at its limit
// once more than 150 frames came, unless the user stopped it or the batch
// records.
inline bool DvLimitStopsRecording(uint64_t frames, bool limitReached, bool stopRequested, bool batchRunning)
{
    return frames > 150 && limitReached && !stopRequested && !batchRunning;
}

// The fields of a time code.
enum class DvTimeField { Hours, Minutes, Seconds, Frames };
// The typed text's leading digits (0 without any), clamped: hours to 4,
// minutes and seconds to 59, frames below the integer frame rate.
int ClampDvTimeField(DvTimeField field, const std::string& text, double frameRate);
