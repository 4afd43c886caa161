// The arithmetic of a running recording that the capture dialog shows and
// acts on: the largest time limit a preset's data rate allows, the free
// space watch, the elapsed-time text, the lost and inserted frame warnings,
// the processor and disk load gathered for the log, and the daily time of a
// timed start.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

// The time limit in minutes lies in 1..999.
constexpr int kMaxTimeLimitMinutes = 999;

// The most minutes a recording at that data rate may take before its byte
// count passes 2^31 - 1 (truncated); 999 when the rate is unknown (0 or
// below).
int MaxTimeLimitMinutes(int32_t bytesPerSecond);

// Free space below this is measured on the drive instead of estimated, and
// stops a recording on the system drive.
constexpr uint64_t kFreeSpaceRemeasureBytes = 0x6400000; // 100 MiB
// Free space below this stops a recording on any other drive.
constexpr uint64_t kFreeSpaceStopBytes = 0x1900000; // 25 MiB

// The free space a recording keeps: what is left of the space at its start
// after the bytes written, measured again once that estimate comes near the
// stop threshold.
struct FreeSpaceWatch {
    uint64_t baseline = 0;    // free bytes at the start
    bool systemDrive = false; // the record folder lies on the system drive

    // The baseline less the written bytes (0 when more was written).
    uint64_t Estimate(uint64_t audioBytes, uint64_t videoBytes) const;
    // The estimate less the frame table still to be written is close to full.
    static bool NeedsMeasuring(uint64_t estimate, uint64_t frameTableBytes);
    // The recording must stop to keep the drive usable.
    bool MustStop(uint64_t freeBytes, uint64_t frameTableBytes) const;
    // The free bytes to show: the estimate, or the folder's drive measured when it comes near full.
    uint64_t Current(const std::string& folder, uint64_t audioBytes, uint64_t videoBytes,
                     uint64_t frameTableBytes) const;
};

// Elapsed recording seconds from the stream positions (100-ns units): the
// video's, else the audio's; both 0 means the graph reports no time, and
// the dialog's own tick start counts instead.
struct RecordClock {
    bool started = false;
    DWORD startTick = 0; // milliseconds of timeGetTime at the first tick without stream time

    int64_t Seconds(int64_t videoPosition, int64_t audioPosition, DWORD now);
    void Reset() { started = false, startTick = 0; }
};

// Hours, minutes and seconds of the recording as the dialog shows them.
std::string FormatRecordTime(int64_t seconds);

// What a finished recording warns of: more than one lost frame in 25, and
// inserted frames above one in a hundred of the delivered ones.
struct FrameLossReport {
    int64_t delivered = 0;
    int64_t lost = 0; // limited to the inserted ones
    int64_t inserted = 0;

    bool TooManyLost() const { return lost > delivered / 25; }
    bool TooManyInserted() const { return double(inserted) > double(delivered) * 0.01; }
};
// The lost frames a recording reports: the writer's count, else the
// dropped ones, never more than were inserted for synchronisation.
int64_t LimitLostFrames(int64_t lost, int64_t inserted);

// Processor and disk use sampled while the dialog is open.
struct CaptureLoadStatistics {
    int64_t cpuSum = 0;
    double cpuMaximum = 0;
    int64_t cpuCount = 0;
    int64_t diskSum = 0;
    double diskMaximum = 0;
    int64_t diskCount = 0;

    void AddCpu(double percent);
    // The writer's current use and its own maximum.
    void AddDisk(int32_t percent, double maximum);
    // "record ends\n\tCPU\tavg = %d, max = %d\n\tHDDUtil\tavg = %d, max = %d".
    std::string EndOfRecordingText() const;
};

// A timed start fires when the clock shows the chosen time of day; the
// date of the picker does not count.
bool IsTimedStartDue(const SYSTEMTIME& chosen, const SYSTEMTIME& now);
