/*
 * Converts positions, lengths, resampling factors and curves when objects or a whole arrangement
 * change from one sample rate to another. An object first gets the resampling that matches its old
 * rate, is then shifted by its scaled distance from the group start, and finally has its length
 * adapted according to its media kind. The target rate is read from the arrangement's pi_Periods,
 * so that field must hold the new rate before an object is adapted, while the old rate travels as
 * a parameter. Moves pass through the view's snapping and the model's clamping, so a result can
 * differ from the plain ratio.
 */
#include "projectfiles/SampleRateAdaptation.h"

#include "projectfiles/ProjectLoader.h"

#include "audiofx/TempoSettings.h"
#include "core/List.h"
#include "core/Logger.h"
#include "model/Curves.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/ObjectMoves.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/SmallRecords.h"
#include "model/StretchPositions.h"
#include "model/TrackObjects.h"
#include "model/records/ModelRecords.h"
#include "listeners/ViewServices.h"

#include <algorithm>

namespace {

constexpr uint32_t kPictureTitleGenerated = MF_PICTURE | MF_EFFECT | MF_TITLE;

// The product is formed in 64 bits before the division, which truncates toward zero; `from` must
// not be zero. From 44100 to 48000, a value of 1000 becomes 1088.
int32_t Rescale(int64_t value, int32_t to, int32_t from) { return static_cast<int32_t>(value * to / from); }

// Zero stands for an unknown rate, and the audio paths test for it before they resample.
int32_t MediaRate(const PlayListEntry* o) { return o->ple_PI ? o->ple_PI->pi_Periods : 0; }

// The resampling that plays the audio object's media at `factor`, and its
// unstretched range recomputed with its present time factor.
void SetResampleFactor(PlayListEntry* o, double factor, ProjektInfo* arrangement)
{
    constexpr uint32_t kAdaptionFlags = TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION | TSPS_RES_FLAG_KEEP_PITCH |
                                        TSPS_RES_FLAG_UPDATE;
    (void)SetPlayListEntryTSPSResParams(o, float(factor), 0.0, kAdaptionFlags, arrangement);
    // Read only after the new resampling is set, since the total factor is meant to include it.
    const double timeFactor = GetPlayListEntryTimeFactor(o, TSPS_RES_FLAG_TOTAL_FACTORS, arrangement);
    ComputeOrigStartSample(arrangement, o, timeFactor);
    ComputeOrigEndSample(arrangement, o, timeFactor);
}

// Moves the object onto the sample of `media` at the place its old sample
// had in its own project; false when `media` has no such sample.
bool ReplaceObjectSource(PlayListEntry* o, ProjektInfo* media)
{
    // Counts the samples ahead of the object's current one, so an object on the third sample
    // (index 2) lands on the third sample of `media`. Without an old project the first sample is
    // used.
    int32_t index = 0;
    if (o->ple_PI)
        for (SampleInfo* s = FirstEntry<SampleInfo>(&o->ple_PI->pi_SampleInfoList); s && s != o->ple_SI;
             s = NextEntry(s))
            ++index;
    SampleInfo* sample = FirstEntry<SampleInfo>(&media->pi_SampleInfoList);
    for (; sample && index > 0; --index)
        sample = NextEntry(sample);
    if (!sample)
        return false;
    // The new sample is locked before the old one is released, so the object holds a lock
    // throughout, even if both are the same sample.
    LockSample(sample);
    if (o->ple_SI)
        UnLockSample(o->ple_SI);
    o->ple_SI = sample;
    o->ple_PI = media;
    return true;
}

// A position snapped to the raster of the arrangement's view.
int32_t SnapArrangementPosition(ProjektInfo* arrangement, int32_t position)
{
    return GetViewServices().SnapPositionInCurrentView(arrangement, position, 0.5, 6);
}

// The time delta of a move snapped as a drag of the object's reference
// (its start, or its end when it plays backwards) would be.
int32_t SnapMoveDelta(ProjektInfo* arrangement, const PlayListEntry* o, int32_t delta)
{
    const int32_t reference = IsObjectReversed(o) ? o->ple_EndZeit : o->ple_StartZeit;
    // The sum is formed in 64 bits and limited to the int32_t range from zero up, so it can
    // neither wrap nor go before the start. A reference of 1000 with a delta of -3000 aims at 0,
    // which gives -1000 if snapping leaves 0 alone.
    const int64_t target = std::clamp<int64_t>(int64_t(reference) + delta, 0, INT32_MAX);
    const int32_t snapped = GetViewServices().SnapPosition(arrangement, int32_t(target), 0);
    return snapped - reference;
}

// The markers, beat markers, named ranges, marked block, length and raster
// counted anew at `rate`; rescaled as the objects' starts are, so a marker
// on an object's edge stays on it.
void RescaleProjektPositions(ProjektInfo* p, int32_t rate, int32_t previous)
{
    const auto rescale = [&](int32_t& position) { position = Rescale(position, rate, previous); };
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m)) {
        rescale(m->mle_StartSample);
        rescale(m->mle_PrevPosition);
        rescale(m->mle_OriginalPosition);
    }
    // Beat marker positions are unsigned, so they are scaled here in 64 bits instead of through
    // the signed helper.
    for (auto* d = FirstEntry<DspMarkerEntry>(&p->pi_DspMarkerList); d; d = NextEntry(d))
        d->dm_Position = static_cast<uint32_t>(int64_t{d->dm_Position} * rate / previous);
    for (auto* r = FirstEntry<RangeListEntry>(&p->pi_RangeList); r; r = NextEntry(r)) {
        rescale(r->rle_Start);
        rescale(r->rle_End);
    }
    rescale(p->RangeInfo.ri_Left);
    rescale(p->RangeInfo.ri_Right);
    rescale(p->pi_Size);
    // The raster keeps its times too.
    rescale(p->pi_GridOrigin);
    p->pi_GridLength = p->pi_GridLength * rate / previous;
    p->pi_SamplesPerUnit = p->pi_SamplesPerUnit * rate / previous;
}

} // namespace

void ChangeProjektSampleRate(ProjektInfo* arrangement, int32_t rate)
{
    if (!arrangement)
        return;
    const int32_t previous = arrangement->pi_Periods;
    // Stored before any object is adapted, because the functions below read their target rate from
    // this field. It is also stored when the check that follows ends the call, for instance when
    // the arrangement had no valid rate before.
    arrangement->pi_Periods = rate;
    if (previous <= 0 || rate <= 0 || previous == rate)
        return;
    // A group start of 0 scales each start from the movie's beginning: going from 44100 to 48000,
    // a start at 44100 aims for 48000 before snapping.
    for (SampleInfo* track : TracksOf(arrangement))
        for (PlayListEntry* object : ObjectsOf(track))
            AdaptObjectToSampleRate(object, previous, 0, arrangement);
    RescaleProjektPositions(arrangement, rate, previous);
    UpdateProjektEndAndRange(arrangement, false, false, true);
}

int32_t GetEarliestStart(const std::vector<PlayListEntry*>& objects)
{
    // Minus one doubles as "nothing found yet", which relies on starts being zero or greater.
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
    // Taken once before the loop, since the starts change while the objects are adapted. The
    // earliest object keeps its start and the others move relative to it.
    const int32_t groupStart = GetEarliestStart(objects);
    for (PlayListEntry* o : objects)
        AdaptObjectToSampleRate(o, fileRate, groupStart, arrangement);
}

void AdaptObjectToSampleRate(PlayListEntry* object, int32_t fileRate, int32_t groupStart, ProjektInfo* arrangement)
{
    if (!object || !arrangement || fileRate == 0 || arrangement->pi_Periods == 0)
        return;
    // Sets the factor the audio had at its old rate: 48000 media in a 44100 file gives about
    // 1.088. If both rates agree, AdaptObjectPosition returns at once and this factor remains;
    // otherwise AdaptObjectLength replaces it with one for the arrangement's rate.
    if (object->ple_SI && (object->ple_SI->si_MediaFlags & MF_AUDIO_MASK) && MediaRate(object) != 0)
        SetResampleFactor(object, double(MediaRate(object)) / double(fileRate), arrangement);
    AdaptObjectPosition(object, fileRate, groupStart, arrangement);
}

void AdaptObjectPosition(PlayListEntry* object, int32_t fileRate, int32_t groupStart, ProjektInfo* arrangement)
{
    const int32_t rate = arrangement ? arrangement->pi_Periods : 0;
    // Equal rates end the call here, so the length is not touched either. A null arrangement
    // counts as rate 0 and ends it too.
    if (!object || rate == fileRate || rate == 0 || fileRate == 0)
        return;
    const int32_t start = object->ple_StartZeit;
    if (start != groupStart) {
        // Only the distance from the group start is scaled. With a group start of 10000, a start
        // of 54100 and 44100 to 48000, the distance 44100 becomes 48000 and the delta is 48000 +
        // 10000 - 54100 = 3900.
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
    // Video is tested first, so an object that carries other media bits as well is still treated
    // as video.
    if (kind & MF_VIDEO) {
        if (!object->ple_PI)
            return;
        if (MediaRate(object) == rate) {
            AdaptSampleRate(object, fileRate, arrangement);
            return;
        }
        // Video of another rate is read again for this arrangement.
        const double factor = double(fileRate) / double(rate);
        // The time factor and the curve scale below are reciprocals: a 44100 file in a 48000
        // arrangement gives 0.91875 here and about 1.088 for the curves.
        ApplyTimeFactorToObject(arrangement, object, factor, false);
        ProjektInfo* reloaded = LoadProject(object->ple_PI->pi_SourceFileName, 1, arrangement, 0, 0, 0, 0.0f, nullptr);
        if (reloaded && ReplaceObjectSource(object, reloaded)) {
            RepairStretchConsistency(arrangement, object, factor);
            ScaleObjectCurvePositions(object, double(rate) / double(fileRate));
        }
    } else if (kind & kPictureTitleGenerated) {
        AdaptSampleRate(object, fileRate, arrangement);
    } else if (kind & (MF_AUDIO_MASK | MF_MIDI)) {
        // Audio of unknown rate is left as it is, because no resampling factor can be formed. MIDI
        // has no such condition and skips the resampling step.
        if (rate == fileRate || ((kind & MF_AUDIO_MASK) && MediaRate(object) == 0))
            return;
        // The divisor is now the arrangement's rate: 48000 media in a 48000 arrangement gets 1.0.
        // This has to precede ApplyObjectTimeFactor, which works on the object's factors as they
        // then stand.
        if (kind & MF_AUDIO_MASK)
            SetResampleFactor(object, double(MediaRate(object)) / double(rate), arrangement);
        ApplyObjectTimeFactor(arrangement, object, false);
        ScaleObjectCurvePositions(object, double(rate) / double(fileRate));
    }
}

void AdaptSampleRate(PlayListEntry* object, int32_t fileRate, ProjektInfo* arrangement)
{
    const int32_t rate = arrangement ? arrangement->pi_Periods : 0;
    if (!object || rate == 0 || fileRate == 0 || rate == fileRate)
        return;
    // Video whose media runs at another rate is refused here as well, so a direct caller cannot
    // scale its range; AdaptObjectLength reloads such media instead.
    if (object->ple_SI && (object->ple_SI->si_MediaFlags & MF_VIDEO) && MediaRate(object) != rate)
        return;
    const int32_t s = object->ple_StartSample, e = object->ple_EndSample;
    const int32_t newStart = Rescale(s, rate, fileRate);
    const int32_t newLength = Rescale(int64_t(e) - s, rate, fileRate);
    const bool stretched = IsObjectTimeStretched(object);
    // Both deltas are measured from the old edges. For a range of 1000 to 45100 going from 44100
    // to 48000, the new start is 1088 and the new end 49088, so the deltas are 88 and 3988 before
    // snapping and clamping.
    int32_t startDelta = SnapArrangementPosition(arrangement, newStart) - s;
    ClampStartSampleDelta(object, &startDelta, stretched);
    int32_t endDelta = SnapArrangementPosition(arrangement, newStart + newLength) - e;
    ClampEndSampleDelta(object, &endDelta, stretched);
    const int32_t sampleLength = e + endDelta - (s + startDelta);
    // Makes the length in time follow the new sample length: 48000 samples on an object lasting
    // 44100 need 3900 more.
    int32_t endTimeDelta = sampleLength + object->ple_StartZeit - object->ple_EndZeit;
    ClampEndTimeDelta(object, &endTimeDelta);
    const int32_t timeLength = object->ple_EndZeit - object->ple_StartZeit + endTimeDelta;
    // When the time clamp allows less than the sample range needs, the sample end gives way. If
    // only 2900 of those 3900 are granted, the time length is 47000 and endDelta drops by 1000,
    // from 3988 to 2988.
    if (timeLength < sampleLength)
        endDelta -= sampleLength - timeLength;
    else if (timeLength > sampleLength)
        LogPrintf(2,
                  "%s(%ld) AdaptSampleRate ERROR - CheckDeltaChangeEndZeit incompatible with "
                  "CheckDeltaChangeEndSample\n",
                  __FILE__, long(__LINE__));
    MoveObjectStartBy(object, startDelta, arrangement, false);
    MoveObjectEndBy(object, endDelta, arrangement, false);
    // The end time is changed only after both sample edges have moved, since the deltas were
    // worked out from the old values.
    object->ple_EndZeit += endTimeDelta;
    ScaleObjectCurvePositions(object, double(rate) / double(fileRate));
}

void AdaptCopiedObject(PlayListEntry* source, PlayListEntry* copy)
{
    if (!source || !copy)
        return;
    // The copy must already sit in its destination, because its arrangement is looked up from the
    // object itself. Only its length is adapted; its start stays where the copy was placed.
    ProjektInfo* from = FindVIPOfObject(source);
    ProjektInfo* to = FindVIPOfObject(copy);
    if (from && to && from->pi_Periods != to->pi_Periods)
        AdaptObjectLength(copy, from->pi_Periods, to);
}

void ShiftObjectInTrack(PlayListEntry* object, SampleInfo* track, ProjektInfo* arrangement, int32_t delta)
{
    if (!object || !track || !arrangement)
        return;
    ClearMoveState();
    // Snapping comes before clamping so that the move limits have the last word. A delta that ends
    // up as zero leaves the track list untouched.
    delta = SnapMoveDelta(arrangement, object, delta);
    ClampMoveDelta(object, &delta);
    if (delta == 0)
        return;
    // The object leaves the list before its time changes and is inserted again by its new start;
    // changing it in place could break the track's order.
    RemoveNode(object, &track->si_PlayListEntryCount, 0);
    ShiftObjectInTime(object, delta, arrangement);
    InsertObjectSorted(object, track, false);
    GetViewServices().MarkTrackForRedraw(track, -1);
    object->ple_Flags |= PLE_REDRAW;
}
