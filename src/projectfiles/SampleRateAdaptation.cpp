#include "projectfiles/SampleRateAdaptation.h"

#include "core/List.h"
#include "core/Logger.h"
#include "model/Curves.h"
#include "model/Queries.h"
#include "model/StretchPositions.h"
#include "model/TrackObjects.h"
#include "model/records/ModelRecords.h"

#include <algorithm>

namespace {

constexpr uint32_t kPictureTitleGenerated = MF_PICTURE | MF_EFFECT | MF_TITLE;

int32_t Rescale(int64_t value, int32_t to, int32_t from) { return static_cast<int32_t>(value * to / from); }

int32_t MediaRate(const PlayListEntry* o) { return o->ple_PI ? o->ple_PI->pi_Periods : 0; }

} // namespace

int32_t GetEarliestStart(const std::vector<PlayListEntry*>& objects)
{
    int32_t earliest = -1;
    for (const PlayListEntry* o : objects)
        if (o && (earliest < 0 || o->ple_StartZeit < earliest))
            earliest = o->ple_StartZeit;
    return earliest;
}

void AdaptObjectsToSampleRate(const std::vector<PlayListEntry*>& objects, int32_t fileRate, ProjektInfo* arrangement)
{
    if (!arrangement)
        return;
    const int32_t groupStart = GetEarliestStart(objects);
    for (PlayListEntry* o : objects)
        AdaptObjectToSampleRate(o, fileRate, groupStart, arrangement);
}

void AdaptObjectToSampleRate(PlayListEntry* object, int32_t fileRate, int32_t groupStart, ProjektInfo* arrangement)
{
    if (!object || !arrangement || fileRate == 0 || arrangement->pi_Periods == 0)
        return;
    AdaptObjectPosition(object, fileRate, groupStart, arrangement);
}

void AdaptObjectPosition(PlayListEntry* object, int32_t fileRate, int32_t groupStart, ProjektInfo* arrangement)
{
    const int32_t rate = arrangement ? arrangement->pi_Periods : 0;
    if (!object || rate == fileRate || rate == 0 || fileRate == 0)
        return;
    const int32_t start = object->ple_StartZeit;
    if (start != groupStart) {
        const int32_t delta = Rescale(int64_t(start) - groupStart, rate, fileRate) + groupStart - start;
        ShiftObjectInTrack(object, FindTrackOfObjectInProjekt(arrangement, object), arrangement, delta);
    }
    AdaptObjectLength(object, fileRate, arrangement);
}

void AdaptObjectLength(PlayListEntry* object, int32_t fileRate, ProjektInfo* arrangement)
{
    if (!object || !object->ple_SI || !arrangement || fileRate == 0)
        return;
    const uint32_t kind = object->ple_SI->si_MediaFlags;
    const int32_t rate = arrangement->pi_Periods;
    if (kind & MF_VIDEO) {
        // Video of another rate than the arrangement's is reloaded for it
        // by the video readers; here only the sample range of video that
        // plays at the arrangement's rate is rescaled.
        if (object->ple_PI && MediaRate(object) == rate)
            AdaptSampleRate(object, fileRate, arrangement);
    } else if (kind & kPictureTitleGenerated) {
        AdaptSampleRate(object, fileRate, arrangement);
    } else if (kind & (MF_AUDIO_MASK | MF_MIDI)) {
        if (rate == fileRate || ((kind & MF_AUDIO_MASK) && MediaRate(object) == 0))
            return;
        ApplyObjectTimeFactor(arrangement, object, false);
        ScaleObjectCurvePositions(object, double(rate) / double(fileRate));
    }
}

void AdaptSampleRate(PlayListEntry* object, int32_t fileRate, ProjektInfo* arrangement)
{
    const int32_t rate = arrangement ? arrangement->pi_Periods : 0;
    if (!object || rate == 0 || fileRate == 0 || rate == fileRate)
        return;
    if (object->ple_SI && (object->ple_SI->si_MediaFlags & MF_VIDEO) && MediaRate(object) != rate)
        return;
    const int32_t s = object->ple_StartSample, e = object->ple_EndSample;
    const int32_t newStart = Rescale(s, rate, fileRate);
    const int32_t newLength = Rescale(int64_t(e) - s, rate, fileRate);
    const bool stretched = IsObjectTimeStretched(object);
    int32_t startDelta = newStart - s;
    ClampStartSampleDelta(object, &startDelta, stretched);
    int32_t endDelta = newStart + newLength - e;
    ClampEndSampleDelta(object, &endDelta, stretched);
    const int32_t sampleLength = e + endDelta - (s + startDelta);
    int32_t endTimeDelta = sampleLength + object->ple_StartZeit - object->ple_EndZeit;
    ClampEndTimeDelta(object, &endTimeDelta);
    const int32_t timeLength = object->ple_EndZeit - object->ple_StartZeit + endTimeDelta;
    if (timeLength < sampleLength)
        endDelta -= sampleLength - timeLength;
    else if (timeLength > sampleLength)
        LogPrintf(2,
                  "%s(%ld) AdaptSampleRate ERROR - CheckDeltaChangeEndZeit incompatible with "
                  "CheckDeltaChangeEndSample\n",
                  __FILE__, long(__LINE__));
    MoveObjectStartBy(object, startDelta, arrangement, false);
    MoveObjectEndBy(object, endDelta, arrangement, false);
    object->ple_EndZeit += endTimeDelta;
    ScaleObjectCurvePositions(object, double(rate) / double(fileRate));
}

void AdaptCopiedObject(PlayListEntry* source, PlayListEntry* copy)
{
    if (!source || !copy)
        return;
    ProjektInfo* from = FindVIPOfObject(source);
    ProjektInfo* to = FindVIPOfObject(copy);
    if (from && to && from->pi_Periods != to->pi_Periods)
        AdaptObjectLength(copy, from->pi_Periods, to);
}

void ShiftObjectInTrack(PlayListEntry* object, SampleInfo* track, ProjektInfo* arrangement, int32_t delta)
{
    if (!object || !track || !arrangement)
        return;
    ClampMoveDelta(object, &delta);
    if (delta == 0)
        return;
    RemoveNode(object, &track->si_PlayListEntryCount, 0);
    ShiftObjectInTime(object, delta, arrangement);
    InsertObjectSorted(object, track, false);
    object->ple_Flags |= PLE_REDRAW;
}
