/*
 * Finds the places in a sample where the level jumps after a calm stretch, and maps arrangement
 * positions to source frames. Both searches take a threshold from OnsetThreshold, step through the
 * sample in 50-frame windows comparing neighbouring peaks, and let IsQuietBefore confirm a
 * candidate. The mapping half is independent of that: ObjectSourceStart and ObjectSourceEnd send
 * the object's first and last position through ObjectToSourcePosition and widen the result for
 * loops.
 */
#include "tempo/SoundOnsets.h"

#include "tempo/LastChannel.h"
#include "model/PlayListEntry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kOnsetWindow = 50;
constexpr int32_t kQuietWindows = 40;
constexpr int32_t kQuietSpan = kQuietWindows * kOnsetWindow +
                               kOnsetWindow; // 2050: the quiet stretch and the rising window

bool HasData(const SampleInfo* sample) { return sample && sample->si_Size > 0 && sample->si_BlockCount > 0; }

// A project without a positive rate counts as 44100, so the one-second span is never empty.
int32_t RateOf(const ProjektInfo* project) { return project->pi_Periods > 0 ? project->pi_Periods : 44100; }

} // namespace

// Integer division rounds down: a peak of 9001 gives 3000.
int32_t OnsetThreshold(ProjektInfo* project, SampleInfo* sample, int32_t position)
{
    if (!project || !HasData(sample))
        return -1;
    LastChannel values(sample, 0);
    if (!values.Open())
        return -1;
    const int32_t second = RateOf(project);
    int32_t from = position;
    // With 100000 frames at 44100, position 80000 has less than a second left, so the span starts
    // at 55900; a sample of 30000 frames is measured from 0.
    if (values.Frames() - position < second)
        from = std::max(0, values.Frames() - second);
    return values.Peak(from, second) / 3;
}

// Looks forward from the position, so callers pass the start of the stretch that lies ahead of
// their candidate. Only the step from one window to the next counts: falling levels, steady loud
// sound and a slow climb all pass. A sample that can't be opened counts as quiet.
bool IsQuietBefore(ProjektInfo* project, SampleInfo* sample, int32_t position)
{
    const int32_t threshold = OnsetThreshold(project, sample, position);
    LastChannel values(sample, position);
    if (!values.Open())
        return true;
    int32_t previous = values.Peak(position, kOnsetWindow);
    for (int32_t k = 1; k < kQuietWindows; ++k) {
        const int32_t value = values.Peak(position + k * kOnsetWindow, kOnsetWindow);
        if (value - previous > threshold)
            return false;
        previous = value;
    }
    return true;
}

int32_t FindNextSoundOnset(PlayListEntry* object, int32_t position)
{
    if (!object || !object->ple_PI || !HasData(object->ple_SI))
        return -1;
    ProjektInfo* project = object->ple_PI;
    SampleInfo* sample = object->ple_SI;
    const int32_t threshold = OnsetThreshold(project, sample, position);
    LastChannel values(sample, position);
    if (!values.Open())
        return 0;
    const int32_t length = values.Frames();
    // The window at position + 50 serves as the first reference, so with a threshold above 0 the
    // earliest rise that can be found starts at position + 100.
    int32_t i = position + 2 * kOnsetWindow;
    if (i >= length)
        return length;
    int32_t previous = values.Peak(position + kOnsetWindow, kOnsetWindow), current = previous;
    for (bool quiet = true; current - previous < threshold || !quiet;) {
        previous = current;
        const int32_t next = values.Peak(i, kOnsetWindow);
        i += kOnsetWindow;
        if (i >= length)
            return length;
        // After the increment, i is the end of the rising window. With i = 12050 the check covers
        // frames 10000 to 12000 and the rise lies in 12000 to 12050. Within the first 2050 frames
        // there is no room for a full stretch, so a rise there is accepted without the check.
        quiet = !(next - current > threshold && i > kQuietSpan) || IsQuietBefore(project, sample, i - kQuietSpan);
        current = next;
    }
    // Steps back from the end of the rising window to its start.
    return i - kOnsetWindow;
}

int32_t FindPreviousSoundOnset(PlayListEntry* object, int32_t position)
{
    if (!object || !object->ple_PI || !HasData(object->ple_SI))
        return -1;
    if (position < kOnsetWindow)
        return 0;
    ProjektInfo* project = object->ple_PI;
    SampleInfo* sample = object->ple_SI;
    const int32_t threshold = OnsetThreshold(project, sample, position);
    LastChannel values(sample, position);
    if (!values.Open())
        return 0;
    // The windows are aligned to this end, not to multiples of 50, so another start position can
    // shift the result by less than a window.
    const int32_t end = std::min(position, values.Frames() - 1);
    int32_t later = values.Peak(end - kOnsetWindow, kOnsetWindow);
    for (int32_t start = end - 2 * kOnsetWindow; start >= 0; start -= kOnsetWindow) {
        const int32_t earlier = values.Peak(start, kOnsetWindow);
        // The rising window starts at start + 50, the one compared with it at start.
        const int32_t rise = later - earlier;
        // A rise of just the threshold needs no quiet before it; silence
        // (a threshold of 0) holds no rise at all.
        if (rise == threshold && threshold > 0)
            return start - kOnsetWindow;
        if (rise > threshold) {
            if (start < kQuietSpan + 1)
                return 0;
            // With start = 14950 the quiet stretch is 12900 to 14900, and 14900 is returned. If
            // the stretch is not quiet, the search goes on towards the start.
            if (IsQuietBefore(project, sample, start - kQuietSpan))
                return start - kOnsetWindow;
        }
        later = earlier;
    }
    return -1;
}

int32_t ObjectToSourcePosition(int32_t position, const PlayListEntry* object, double factor)
{
    // An empty or reversed loop is treated as no loop, which also keeps the modulo below from
    // dividing by zero. Only the offset is clamped at 0, so positions ahead of the object give its
    // StartSample.
    if (!(object->ple_Flags & PLE_LOOP_INIT) || object->ple_LoopEnd <= object->ple_LoopStart)
        return std::max(0, static_cast<int32_t>(std::floor((position - object->ple_StartZeit) * factor + 0.5))) +
               object->ple_StartSample;
    const auto p = static_cast<int64_t>(
        std::floor((object->ple_Loop + position - object->ple_StartZeit) * factor + 0.5));
    const int64_t loop = object->ple_LoopEnd - object->ple_LoopStart;
    // The remainder keeps the sign of the dividend, so frames ahead of the loop need one loop
    // length added: with a loop from 1000 to 1400, p = 900 gives -100, then 300, and the result is
    // 1300.
    int64_t into = (p - object->ple_LoopStart) % loop;
    if (into < 0)
        into += loop;
    return static_cast<int32_t>(object->ple_LoopStart + into);
}

int32_t ObjectSourceStart(PlayListEntry* object)
{
    if (!object || !object->ple_PI)
        return 0;
    int32_t start = ObjectToSourcePosition(object->ple_StartZeit, object,
                                           GetPlayListEntryTimeFactor(object, TIME_FACTOR_TOTAL));
    // A looping object may enter in the middle of its loop but later returns to the loop start, so
    // the range has to reach back to it.
    if (object->ple_Flags & PLE_LOOP_INIT)
        start = std::min(start, object->ple_LoopStart);
    return std::max(start, 0);
}

int32_t ObjectSourceEnd(PlayListEntry* object)
{
    if (!object || !object->ple_PI)
        return 0;
    // The position of the last frame is mapped, not the one behind it, which could already have
    // folded back to the start of a loop.
    int32_t end = ObjectToSourcePosition(object->ple_EndZeit - 1, object,
                                         GetPlayListEntryTimeFactor(object, TIME_FACTOR_TOTAL));
    if (object->ple_Flags & PLE_LOOP_INIT)
        end = std::max(end, object->ple_LoopEnd);
    return std::min(end, object->ple_PI->pi_Size);
}
