/*
 * Reduces runs of sample values to peaks and writes them into the linked overview sample, which
 * can be reduced the same way into an overview of its own. BuildOverviewRange does the work for
 * one level; the project, chain and rebuild functions pick the levels and ranges that go through
 * it. Its positions and lengths count single values, so a stereo frame takes two. A lower level
 * has to be built before the one above it, because the next pass reads what the previous pass
 * wrote.
 */
#include "import/Overviews.h"

#include "audio/VPointer.h"
#include "core/Logger.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "model/Sample.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <cstring>

namespace {

// The block's value: the larger of its maximum and its negated minimum
// (both start at 0), the negated minimum held to limit when one applies.
float PeakOf(float maximum, float minimum, bool limited, float limit)
{
    float negated = -minimum;
    // Only the negated minimum needs the limit: a 16-bit -32768 negates to 32768, one more than
    // int16_t holds, and becomes 32767.
    if (limited && negated > limit)
        negated = limit;
    return std::max(maximum, negated);
}

} // namespace

// Works in 32 bits so that -32768 can be negated before it is held to 32767. The cursor moves on
// by count values; a count of 0 gives 0.
int32_t ComputePeak16(VPointer* cursor, int count)
{
    int32_t maximum = 0, minimum = 0;
    for (int i = 0; i < count; ++i) {
        int32_t v = int32_t(ReadSampleAsFloat(cursor));
        maximum = std::max(maximum, v);
        minimum = std::min(minimum, v);
    }
    return std::max(maximum, std::min(-minimum, 32767));
}

int BuildOverviewRange(SampleInfo* sample, int64_t start, int64_t length, bool showProgress)
{
    if (!sample || (GetArrangerDrawModeOptions() & DRAW_MODE_NO_OVERVIEWS) ||
        (sample->si_OverviewState & SI_OVERVIEW_TO_BUILD))
        return 1;
    const int width = sample->si_BytesPerSample;
    if (width != 1 && width != 2 && width != 4)
        return 1;
    SampleInfo* overview = sample->si_Overview;
    if (!overview || sample->si_Size == 0 || start < 0)
        return 1;
    // Cuts the range at the sample's end: size 1000, start 900 and length 500 leave 100. A start
    // at or past the end leaves zero or less and returns below.
    if (start + length > sample->si_Size)
        length = sample->si_Size - start;
    if (length <= 0)
        return 1;
    const bool stereo = sample->si_Channels == 2;
    int64_t position = start / OVERVIEW_BLOCK;
    // Left and right alternate in the sample and in its overview, so both positions must be even,
    // or the channels would swap.
    if (stereo) {
        start &= ~int64_t(1);
        position &= ~int64_t(1);
    }
    VPointer* source = CreateVPointer(sample, start, VP_READ, width, __FILE__, __LINE__);
    if (!source)
        return 1;
    // Opened for reading too, since the mono 16-bit path compares the old peak with the new one.
    // The width is the sample's, so the overview must store values of the same width.
    VPointer* target = CreateVPointer(overview, position, VP_READ | VP_WRITE, width, __FILE__, __LINE__);
    if (!target) {
        FreeVPointer(source, __FILE__, __LINE__);
        return 1;
    }
    if (showProgress) {
        UiProgress p;
        p.title = LoadStringChecked(1551);
        p.cancellable = false;
        GetUiSink().ProgressBegin(p);
    }
    // Kept for the percentage, because length counts down. It is above zero here, so it can be
    // divided by.
    const int64_t total = length;
    int lastPercent = -1;
    // Floats in mono have no limit; everything else is held to the sample's.
    const bool limited = !(width == 4 && !stereo);
    const float limit = width == 2 && !stereo ? 32767.0f : float(sample->si_MaxValue);
    int32_t differences = 0;
    // The partial block at the end of a sample has no place in an overview
    // sized size / 128: it is not written past the overview's end.
    const int64_t room = overview->si_Size;
    int64_t written = position;
    // Stereo needs two free places, as a pair is written at once. In mono a length of 300 runs
    // 300, 172, 44, -84, the last block reading only 44 values.
    while (length > 0 && written + (stereo ? 2 : 1) <= room) {
        if (!stereo) {
            int n = int(std::min<int64_t>(length, OVERVIEW_BLOCK));
            float maximum = 0, minimum = 0;
            for (int i = 0; i < n; ++i) {
                float v = ReadSampleAsFloat(source);
                maximum = std::max(maximum, v);
                minimum = std::min(minimum, v);
            }
            float value = PeakOf(maximum, minimum, limited, limit);
            if (width == 2) {
                // The old value has to be fetched before the write below replaces it.
                int16_t old;
                std::memcpy(&old, target->vp_Current, 2);
                if (old != int16_t(value))
                    ++differences;
            }
            WriteSampleFromFloat(target, value);
            ++written;
            length -= OVERVIEW_BLOCK;
        } else {
            // Here length counts values and n frames, so a full block uses up 256 values. A single
            // value left over gives n = 0 and must end the loop, as length would no longer shrink.
            int n = int(std::min<int64_t>(length / 2, OVERVIEW_BLOCK));
            if (n == 0)
                break;
            float maxL = 0, minL = 0, maxR = 0, minR = 0;
            for (int i = 0; i < n; ++i) {
                float l = ReadSampleAsFloat(source);
                float r = ReadSampleAsFloat(source);
                maxL = std::max(maxL, l);
                minL = std::min(minL, l);
                maxR = std::max(maxR, r);
                minR = std::min(minR, r);
            }
            WriteSampleFromFloat(target, PeakOf(maxL, minL, true, limit));
            WriteSampleFromFloat(target, PeakOf(maxR, minR, true, limit));
            written += 2;
            length -= 2 * int64_t(n);
        }
        if (showProgress) {
            // A negative length counts as zero, so the last mono block reports 100. With a total
            // of 300 the steps are 42, 85 and 100.
            int percent = int((total - std::max<int64_t>(length, 0)) * 100 / total);
            if (percent != lastPercent)
                GetUiSink().ProgressSetPercent(lastPercent = percent);
        }
    }
    if (showProgress)
        GetUiSink().ProgressEnd();
    if (differences > 0)
        TracePrintf("%ld Unterschiede bei SubType %ld\n", long(differences), long(sample->si_Flags));
    FreeVPointer(target, __FILE__, __LINE__);
    FreeVPointer(source, __FILE__, __LINE__);
    return 1;
}

int BuildOverviewsForProject(ProjektInfo* project, int64_t start, int64_t length)
{
    if (!project)
        return 0;
    // The first sample's stereo flag decides for the whole list whether the range is doubled from
    // frames to values.
    SampleInfo* first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    if (first && (first->si_MediaFlags & MF_STEREO)) {
        start *= 2;
        length *= 2;
    }
    for (SampleInfo* s = first; s; s = NextEntry(s)) {
        BuildOverviewRange(s, start, length, true);
        // Second level, after the first because it reads those peaks. A length of 12800 becomes
        // 100 here; one below 128 becomes 0 and builds nothing.
        if (s->si_Overview)
            BuildOverviewRange(s->si_Overview, start / OVERVIEW_BLOCK, length / OVERVIEW_BLOCK, true);
    }
    return 1;
}

// Climbs from level to level until 128 or fewer values remain after the position or a level has no
// overview. With 1000000 values from 0 and overviews of 7812 and 61 values, two levels are built.
void UpdateOverviewChainFrom(SampleInfo* sample, int64_t position)
{
    while (sample && sample->si_Size - position > OVERVIEW_BLOCK) {
        BuildOverviewRange(sample, position, sample->si_Size - position, true);
        if (!sample->si_Overview)
            break;
        position /= OVERVIEW_BLOCK;
        sample = sample->si_Overview;
    }
}

// Refreshes the overview's own overview from the peaks already stored; the sample's own values are
// not read.
int RebuildOverview(SampleInfo* sample, bool showProgress)
{
    if (sample && sample->si_Overview)
        BuildOverviewRange(sample->si_Overview, 0, sample->si_Overview->si_Size, showProgress);
    return 1;
}

// Samples without an overview are counted as well.
int RebuildAllOverviews(ProjektInfo* project, bool showProgress)
{
    int count = 0;
    if (!project)
        return 0;
    for (SampleInfo* s : TracksOf(project)) {
        RebuildOverview(s, showProgress);
        ++count;
    }
    return count;
}
