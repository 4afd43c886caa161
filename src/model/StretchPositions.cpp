/*
 * Keeps two sets of object positions in step: originals, counted in the sample's material, and
 * stretched ones, where stretched = original / factor. As both are whole samples, a factor above 1
 * lets several originals fall on one stretched value, so consistency is tested against a range and
 * the way back picks one value from it. ApplyTimeFactorToObject derives the stretched positions
 * from the originals; RepairStretchConsistency goes the other way and changes only originals that
 * no longer fit. The tempo functions set a new factor first and then have the positions derived
 * again. At the end, project markers and the track view are scaled by the same rule.
 */
#include "model/StretchPositions.h"

#include "core/Logger.h"
#include "core/Rounding.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/SmallRecords.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "listeners/MusicServices.h"
#include "listeners/AudioEngineServices.h"
#include "core/SettingsServices.h"
#include "audio/EffectServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ModelServices.h"

#include <algorithm>
#include <cstdlib>

#include <cmath>

namespace {

// si_Size counts the values of all channels together, so 88200 in stereo are 44100 frames. A
// channel count of 0 or less is taken as 1 to keep the division valid.
int32_t SampleFrames(const PlayListEntry* o)
{
    if (!o || !o->ple_SI)
        return 0;
    const int32_t channels = o->ple_SI->si_Channels > 0 ? o->ple_SI->si_Channels : 1;
    return static_cast<int32_t>(o->ple_SI->si_Size / channels);
}

// Snaps a position to a whole video frame at the given rates (up or down).
int32_t SnapToFrame(int32_t position, double frameRate, int32_t sampleRate, bool up)
{
    if (frameRate <= 0 || sampleRate <= 0)
        return position;
    const double frame = sampleRate / frameRate;
    const double frames = position / frame;
    // The small tolerance keeps a position that is already on a frame from slipping to the next
    // one through rounding errors. At 44100 Hz and 25 frames per second a frame is 1764 samples,
    // so 4000 goes up to 5292 or down to 3528.
    const double whole = up ? std::ceil(frames - 1e-9) : std::floor(frames + 1e-9);
    return RoundToLong(whole * frame, 0.5);
}

// The frame rate of a video object's material, as its reader reports it.
double FrameRateOf(PlayListEntry* o)
{
    // 0.0 stands for "no frame grid" and switches the frame search in PickOriginalForStretched
    // off.
    if (!o->ple_SI || !(o->ple_SI->si_MediaFlags & MF_VIDEO) || !o->ple_PI)
        return 0.0;
    return GetVideoServices().GetSourceFrameRate(o->ple_PI);
}

} // namespace

// Factors this close to 1 count as unstretched throughout, so positions are copied without
// rounding.
bool IsUnitFactor(double f) { return std::fabs(f - 1.0) < 1e-6; }

// A factor of 2 turns 1000 into 500. ENDLESS is a mark and not a length, so it passes unscaled; a
// factor of 0 leaves the value alone instead of dividing by it.
int32_t StretchedFromOriginal(int32_t original, double f)
{
    if (original == ENDLESS)
        return ENDLESS;
    if (IsUnitFactor(f) || f == 0.0)
        return original;
    return RoundToLong(original / f, 0.5);
}

// Finds the originals that round to s. For s = 4 and f = 2.5 the borders 8.75 and 11.25 give 9 to
// 11, and 9 / 2.5 = 3.6 and 11 / 2.5 = 4.4 both round back to 4. A stretched 0 belongs to the
// original 0 alone.
OriginalRange OriginalRangeOfStretched(int32_t s, double f)
{
    if (s == 0 || IsUnitFactor(f) || f == 0.0)
        return {s, s};
    int32_t lo = RoundToLong((s - 0.5) * f, 0.5);
    int32_t hi = RoundToLong((s + 0.5) * f, 0.5);
    // Trims ends that don't round back to s, but keeps at least one value. With f = 0.5 no
    // original gives 3, since 1 gives 2 and 2 gives 4; the range 1 to 2 then shrinks to 2 alone,
    // which counts as the match.
    while (StretchedFromOriginal(lo, f) != s && lo < hi)
        ++lo;
    while (StretchedFromOriginal(hi, f) != s && lo < hi)
        --hi;
    return {lo, hi};
}

// ENDLESS fits only ENDLESS. With a factor of 2.5, a stretched 4 accepts 9, 10 and 11, so an exact
// original isn't replaced just because it differs from the plain product.
bool IsOriginalConsistent(int32_t stretched, int32_t original, double f)
{
    if (stretched == ENDLESS)
        return original == ENDLESS;
    const OriginalRange r = OriginalRangeOfStretched(stretched, f);
    return original >= r.lo && original <= r.hi;
}

// Chooses one original for s. The limits count only for a factor above 1; a unit factor or an s of
// 0 or less returns s, and a smaller factor returns the rounded product, all unclipped.
int32_t PickOriginalForStretched(int32_t s, double f, int32_t minimum, int32_t maximum, double frameRate,
                                 int32_t sampleRate, bool earliest)
{
    if (IsUnitFactor(f) || s <= 0)
        return s;
    if (f < 1.0)
        return RoundToLong(s * f, 0.5);
    OriginalRange r = OriginalRangeOfStretched(s, f);
    if (r.lo > maximum)
        return maximum;
    if (r.hi < minimum)
        return minimum;
    if (r.lo < minimum)
        r.lo = minimum;
    if (r.hi > maximum)
        r.hi = maximum;
    if (r.lo == r.hi)
        return r.lo;
    // The middle lies furthest from both ends of the range, where rounding could tip over to a
    // neighbouring stretched value.
    const int32_t middle = r.lo + (r.hi - r.lo) / 2;
    if (frameRate <= 0)
        return middle;
    // For video, an original on a whole frame is preferred. At 1764 samples per frame the range
    // 1762 to 1766 yields 1764 from both sides; for 1765 to 1769 the upper search gives 3528 and
    // the lower 1764, so no frame lies inside and the middle 1767 is used.
    const int32_t d = SnapToFrame(r.lo, frameRate, sampleRate, true);
    const int32_t e = SnapToFrame(r.hi, frameRate, sampleRate, false);
    if (d <= e) {
        const int32_t pick = earliest ? d : e;
        if (pick != -1)
            return pick;
    }
    return middle;
}

int32_t ComputeOriginalPosition(int32_t stretched, double f, int32_t minimum, int32_t maximum, PlayListEntry* o,
                                ProjektInfo* arrangement, bool earliest)
{
    if (!o)
        return -1;
    const double frameRate = FrameRateOf(o);
    // Without an arrangement the rate is 0 and SnapToFrame returns its input, so a video object
    // gets one end of the range instead of a frame or the middle.
    const int32_t rate = arrangement ? arrangement->pi_Periods : 0;
    return PickOriginalForStretched(stretched, f, minimum, maximum, frameRate, rate, earliest);
}

// Starts with the whole material, an open end for PLE_LOOP_INIT, or the original loop if it has a
// length. The object must not be null.
void GetOriginalBounds(PlayListEntry* o, double f, int32_t* minimum, int32_t* maximum)
{
    int32_t lo = 0, hi = SampleFrames(o);
    if (o->ple_Flags & PLE_LOOP_INIT)
        hi = ENDLESS;
    else if (o->ple_OrigLoopEnd > o->ple_OrigLoopStart) {
        lo = o->ple_OrigLoopStart;
        hi = o->ple_OrigLoopEnd;
    }
    // An original that still fits its stretched partner is relied on and becomes the bound, so a
    // start computed anew can't pass a valid end, nor an end a valid start.
    if (IsOriginalConsistent(o->ple_StartSample, o->ple_OrigStartSample, f))
        lo = o->ple_OrigStartSample;
    if (IsOriginalConsistent(o->ple_EndSample, o->ple_OrigEndSample, f))
        hi = o->ple_OrigEndSample;
    *minimum = lo;
    *maximum = hi;
}

void ComputeOrigStartSample(ProjektInfo* arrangement, PlayListEntry* o, double f)
{
    int32_t lo, hi;
    GetOriginalBounds(o, f, &lo, &hi);
    // A stretched length above 0 needs at least one original sample, so the start has to stay
    // below the upper bound. ComputeOrigEndSample raises the lower bound for the same reason.
    if (o->ple_EndSample > o->ple_StartSample)
        --hi;
    o->ple_OrigStartSample = ComputeOriginalPosition(o->ple_StartSample, f, lo, hi, o, arrangement, false);
}

void ComputeOrigEndSample(ProjektInfo* arrangement, PlayListEntry* o, double f)
{
    int32_t lo, hi;
    GetOriginalBounds(o, f, &lo, &hi);
    if (o->ple_EndSample > o->ple_StartSample)
        ++lo;
    o->ple_OrigEndSample = ComputeOriginalPosition(o->ple_EndSample, f, lo, hi, o, arrangement, true);
}

// Takes the stretched positions as correct and recomputes the originals that don't fit. The order
// matters: the loop comes first because GetOriginalBounds reads it, and the end comes after the
// start because the repaired start then bounds it.
void RepairStretchConsistency(ProjektInfo* arrangement, PlayListEntry* o, double f)
{
    if (!o)
        return;
    const int32_t frames = SampleFrames(o);
    if (!IsOriginalConsistent(o->ple_LoopStart, o->ple_OrigLoopStart, f))
        o->ple_OrigLoopStart = ComputeOriginalPosition(o->ple_LoopStart, f, 0, frames, o, arrangement, false);
    if (!IsOriginalConsistent(o->ple_LoopEnd, o->ple_OrigLoopEnd, f)) {
        if (o->ple_LoopEnd == ENDLESS)
            o->ple_OrigLoopEnd = ENDLESS;
        else
            o->ple_OrigLoopEnd = ComputeOriginalPosition(o->ple_LoopEnd, f, 0, frames, o, arrangement, true);
    }
    if (!IsOriginalConsistent(o->ple_StartSample, o->ple_OrigStartSample, f))
        ComputeOrigStartSample(arrangement, o, f);
    if (!IsOriginalConsistent(o->ple_EndSample, o->ple_OrigEndSample, f))
        ComputeOrigEndSample(arrangement, o, f);
}

// The ratio is new length over old length: an object cut from 1000 to 500 samples halves a fade of
// 200 to 100. Offsets of 0 or less are left as they are.
void ScaleObjectFades(PlayListEntry* o, double r)
{
    if (!o || IsUnitFactor(r))
        return;
    if (o->ple_StartOffset > 0)
        o->ple_StartOffset = RoundToLong(o->ple_StartOffset * r, 0.5);
    if (o->ple_EndOffset > 0)
        o->ple_EndOffset = RoundToLong(o->ple_EndOffset * r, 0.5);
}

void ApplyTimeFactorToObject(ProjektInfo* arrangement, PlayListEntry* o, double f, bool frameFlag)
{
    if (!o)
        return;
    // Read before the positions change, as the fades are scaled by new length over old. A length
    // of 0 skips the scaling, which would divide by it.
    const int32_t oldLength = o->ple_EndSample - o->ple_StartSample;
    const bool videoFrames = !arrangement || arrangement->pi_TimeUnit == 3;
    // Deriving from the originals keeps rounding from piling up over repeated factor changes. The
    // start on the time line stays fixed and the end follows: with factor 2, originals 1000 to
    // 5000 and a StartZeit of 10000, the stretched range is 500 to 2500 and EndZeit becomes 12000.
    auto copyOriginals = [&] {
        o->ple_StartSample = StretchedFromOriginal(o->ple_OrigStartSample, f);
        o->ple_EndSample = StretchedFromOriginal(o->ple_OrigEndSample, f);
        o->ple_LoopStart = StretchedFromOriginal(o->ple_OrigLoopStart, f);
        o->ple_LoopEnd = StretchedFromOriginal(o->ple_OrigLoopEnd, f);
        o->ple_EndZeit = o->ple_StartZeit + o->ple_EndSample - o->ple_StartSample;
    };
    if (!(frameFlag && videoFrames)) {
        copyOriginals();
        // An arrangement in another time unit is finished here; the frame corrections below are
        // for time unit 3 or a missing arrangement.
        if (arrangement && arrangement->pi_TimeUnit != 3) {
            if (oldLength > 0)
                ScaleObjectFades(o, static_cast<double>(o->ple_EndSample - o->ple_StartSample) / oldLength);
            return;
        }
    }
    if (IsUnitFactor(f)) {
        copyOriginals();
        // Marks an object without PLE_LOOP_INIT that ends exactly with its material. The flag is
        // set only for the CorrectStartAndEndSample call and is cleared after it in any case.
        const bool markEnd = !(o->ple_Flags & PLE_LOOP_INIT) && o->ple_EndSample == SampleFrames(o);
        if (markEnd)
            o->ple_Flags3 |= PLE3_ENDS_AT_MATERIAL_END;
        // An end one sample off the frame grid is a rounding left-over.
        const int32_t snapped = SnapToVideoFrame(arrangement, o->ple_EndZeit, 0.5);
        if (std::abs(static_cast<int64_t>(snapped) - o->ple_EndZeit) == 1)
            o->ple_EndZeit = snapped;
        CorrectStartAndEndSample(arrangement, o);
        o->ple_Flags3 &= ~PLE3_ENDS_AT_MATERIAL_END;
    }
    if (oldLength > 0)
        ScaleObjectFades(o, static_cast<double>(o->ple_EndSample - o->ple_StartSample) / oldLength);
}

// Reads the factor from the object as it is now, so a new tempo must be set before this call.
void ApplyObjectTimeFactor(ProjektInfo* arrangement, PlayListEntry* o, bool frameFlag)
{
    ApplyTimeFactorToObject(arrangement, o, GetPlayListEntryTimeFactor(o, TIME_FACTOR_TOTAL), frameFlag);
}

// If both flags are set, TIME_FACTOR_USER wins; with neither the value comes back unchanged.
int32_t ConvertByObjectFactor(PlayListEntry* o, int32_t value, uint32_t flags)
{
    // Each flag takes away the other factor: 0x200 converts material samples
    // into project samples (leaving the user's tempo), 0x400 takes the
    // user's tempo off (leaving the sample-rate adaption).
    if (flags & TIME_FACTOR_USER)
        return StretchedFromOriginal(value, GetPlayListEntryTimeFactor(o, TIME_FACTOR_RATE_ADAPTION));
    if (flags & TIME_FACTOR_RATE_ADAPTION)
        return StretchedFromOriginal(value, GetPlayListEntryTimeFactor(o, TIME_FACTOR_USER));
    return value;
}

int32_t GetConvertedOrigStart(PlayListEntry* o, uint32_t flags)
{
    return o ? ConvertByObjectFactor(o, o->ple_OrigStartSample, flags) : 0;
}
int32_t GetConvertedOrigEnd(PlayListEntry* o, uint32_t flags)
{
    return o ? ConvertByObjectFactor(o, o->ple_OrigEndSample, flags) : 0;
}
int32_t GetConvertedOrigLength(PlayListEntry* o, uint32_t flags)
{
    // Subtracts the converted ends instead of converting the difference, so the length agrees with
    // the ends. With a factor of 2.5, 3 and 9 become 1 and 4, a length of 3, while 6 / 2.5 alone
    // would round to 2.
    return GetConvertedOrigEnd(o, flags) - GetConvertedOrigStart(o, flags);
}

// Only reports and repairs nothing: true when all four pairs fit, otherwise the mismatches go to
// the trace.
bool CheckStretchConsistency(PlayListEntry* o, double f, const char* file, long line, const char* text)
{
    if (!o)
        return false;
    const bool loopStart = IsOriginalConsistent(o->ple_LoopStart, o->ple_OrigLoopStart, f);
    const bool loopEnd = IsOriginalConsistent(o->ple_LoopEnd, o->ple_OrigLoopEnd, f);
    const bool start = IsOriginalConsistent(o->ple_StartSample, o->ple_OrigStartSample, f);
    const bool end = IsOriginalConsistent(o->ple_EndSample, o->ple_OrigEndSample, f);
    if (loopStart && loopEnd && start && end)
        return true;
    TracePrintf("%s(%ld) %s - ERROR original variables not consistent with stretched variables for PLE %s:\n",
                file ? file : "", line, text ? text : "", o->ple_Name);
    const bool scaled = !IsUnitFactor(f) && f != 0.0;
    struct Pair {
        bool ok;
        const char* name;
        const char* stretchedName;
        int32_t original;
        int32_t stretched;
    } pairs[4] = {{loopStart, "OriginalLoopStart", "LoopStart", o->ple_OrigLoopStart, o->ple_LoopStart},
                  {loopEnd, "OriginalLoopEnd", "LoopEnd", o->ple_OrigLoopEnd, o->ple_LoopEnd},
                  {start, "OriginalStartSample", "StartSample", o->ple_OrigStartSample, o->ple_StartSample},
                  {end, "OriginalEndSample", "EndSample", o->ple_OrigEndSample, o->ple_EndSample}};
    for (const Pair& p : pairs) {
        if (p.ok)
            continue;
        if (scaled)
            TracePrintf("\t%s = %ld should equal TimeFactor * %s = %g\n", p.name, static_cast<long>(p.original),
                        p.stretchedName, p.stretched * f);
        else
            TracePrintf("\t%s = %ld should equal TimeFactor * %s = %ld\n", p.name, static_cast<long>(p.original),
                        p.stretchedName, static_cast<long>(p.stretched));
    }
    // The comparison of lengths below concerns start and end; a mismatch in the loop alone ends
    // the report here.
    if (start && end)
        return false;
    const int32_t arrangementLength = o->ple_EndZeit - o->ple_StartZeit;
    const int32_t stretchedLength = o->ple_EndSample - o->ple_StartSample;
    const int32_t originalLength = o->ple_OrigEndSample - o->ple_OrigStartSample;
    if (scaled)
        TracePrintf(
            "\t\tEndZeit - StartZeit = %ld, EndSample - StartSample = %ld, (OriginalEndSample - "
            "OriginalStartSample) / TimeFactor = %g",
            static_cast<long>(arrangementLength), static_cast<long>(stretchedLength), originalLength / f);
    else
        TracePrintf(
            "\t\tEndZeit - StartZeit = %ld, EndSample - StartSample = %ld, (OriginalEndSample - "
            "OriginalStartSample) / TimeFactor = %ld",
            static_cast<long>(arrangementLength), static_cast<long>(stretchedLength),
            static_cast<long>(originalLength));
    // Tells a shift from a wrong length. With factor 2, lengths of 500 and 500 and an original
    // length of 1000 all agree, so the originals are merely offset.
    const bool lengthsAgree = arrangementLength == stretchedLength;
    const bool originalOk = IsOriginalConsistent(arrangementLength, originalLength, f);
    if (lengthsAgree && originalOk)
        TracePrintf(" -> originals offset from stretched variables\n");
    else if (lengthsAgree)
        TracePrintf(" -> originals not set correctly\n");
    else if (originalOk)
        TracePrintf(" -> stretched variables not set correctly\n");
    else
        TracePrintf(" -> totally inconsistent\n");
    return false;
}

// -1.0 means that no tempo is known. Audio multiplies the material's tempo by the user factor, so
// 120 at a factor of 1.5 gives 180; MIDI returns the stored value.
double GetObjectTempo(PlayListEntry* o)
{
    if (!o || !o->ple_SI)
        return -1.0;
    if ((o->ple_SI->si_MediaFlags & MF_AUDIO_MASK) && o->ple_PI) {
        const double tempo = GetAudioEngineServices().GetSampleTempo(o->ple_PI);
        return tempo < 0 ? -1.0 : tempo * GetPlayListEntryTimeFactor(o, TIME_FACTOR_USER);
    }
    if (o->ple_SI->si_MediaFlags & MF_MIDI)
        return o->ple_BPM;
    return -1.0;
}

// Looks for a factor that reaches the wanted tempo, or that tempo halved or doubled until the
// factor fits the limits. From 60 to 180 at factor 1 the result 3 exceeds a limit of 2, so current
// becomes 120 and the factor 1.5: the object runs at 90, half the wanted tempo.
double ComputeStretchFactorInLimits(double lowest, double highest, double current, double wanted, double currentFactor)
{
    double result = 0.0;
    if (lowest < highest && current >= 2 && wanted >= 2)
        result = currentFactor * wanted / current;
    if (result > highest && currentFactor < highest) {
        for (int i = 0; i < 100 && result > highest; ++i) {
            current *= 2;
            result = currentFactor * wanted / current;
        }
    } else if (result < lowest && currentFactor > lowest) {
        for (int i = 0; i < 100 && result < lowest; ++i) {
            current /= 2;
            result = currentFactor * wanted / current;
        }
    }
    if (result >= lowest && result <= highest)
        return result;
    // No doubling or halving may fit when the limits lie close together. With 0.9 to 1.1, a result
    // of 1.4 drops to 0.7, so the current factor is kept, or 1.0 if that is outside too.
    if (currentFactor >= lowest && currentFactor <= highest)
        return currentFactor;
    return 1.0;
}

namespace {

// The values of S_OK, S_FALSE, E_INVALIDARG and E_FAIL.
constexpr HRESULT RESULT_OK = 0;
constexpr HRESULT RESULT_FALSE = 1;
constexpr HRESULT RESULT_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT RESULT_FAIL = static_cast<HRESULT>(0x80004005);

} // namespace

void SetTempoFactor(PlayListEntry* o, double f, int operation)
{
    // Without the effect service the factor goes straight into the object and the operation number
    // is not used.
    if (GetEffectServices().SetPlayListEntryTSPSResParams)
        GetEffectServices().SetPlayListEntryTSPSResParams(o, f, operation);
    else
        o->ple_Tsps.ts_TempoFactor = static_cast<float>(f);
}

HRESULT SetObjectTempo(PlayListEntry* o, double wanted, ProjektInfo* arrangement, bool reapply)
{
    if (!o || !IsValidTempo(wanted))
        return RESULT_INVALIDARG;
    const double current = GetObjectTempo(o);
    // GetObjectTempo gives -1.0 for an object without a sample; the later reads of ple_SI rely on
    // that being refused here.
    if (!IsValidTempo(current))
        return RESULT_FAIL;
    if (std::fabs(current - wanted) < 1e-4)
        return RESULT_FALSE;
    bool changed = false;
    if (o->ple_SI->si_MediaFlags & MF_AUDIO_MASK) {
        const double factor = GetPlayListEntryTimeFactor(o, TIME_FACTOR_USER);
        const double next = ComputeStretchFactorInLimits(0.5, 2.0, current, wanted, factor);
        if (std::fabs(next - factor) > 1e-6) {
            // The backup has to come before the new factor to hold the old state, and the beat
            // marker information is fetched after it.
            GetEffectServices().BackupObjectEffects(o);
            SetTempoFactor(o, next, 533);
            GetEffectServices().GetObjectBeatMarkerInfo(o);
            changed = true;
        }
    } else if (o->ple_SI->si_MediaFlags & MF_MIDI)
        changed = GetMusicServices().SetMidiObjectTempo(o, wanted);
    // Without reapply the stretched positions still belong to the old factor until the caller
    // applies the new one.
    if (changed && reapply)
        ApplyObjectTimeFactor(arrangement, o, false);
    return changed ? RESULT_OK : RESULT_FALSE;
}

// True only when the object was really changed; matching switched off, an unusable tempo and a
// tempo that already agrees all give false.
bool MatchObjectTempoToProjekt(ProjektInfo* arrangement, PlayListEntry* o, bool reapply)
{
    if ((GetSettingsServices().IsTempoMatchingOff()) || !arrangement || !o)
        return false;
    const double tempo = GetObjectTempo(o);
    if (!IsValidTempo(arrangement->pi_BPM) || !IsValidTempo(tempo) || std::fabs(arrangement->pi_BPM - tempo) <= 1e-6)
        return false;
    return SetObjectTempo(o, arrangement->pi_BPM, arrangement, reapply) == RESULT_OK;
}

void SnapObjectTempoFactor(PlayListEntry* o, double f)
{
    if (!o || f <= 1.0)
        return;
    const double original = o->ple_OrigEndSample - o->ple_OrigStartSample;
    const double stretched = o->ple_EndSample - o->ple_StartSample;
    if (stretched <= 0)
        return;
    // Sets f exactly when the whole-sample lengths can't be told apart from it. An original length
    // of 1000 and a stretched one of 333 allow factors between about 2.994 and 3.003, so a wanted
    // 3 is taken.
    if (f > original / (stretched + 1) && f < original / stretched)
        SetTempoFactor(o, f, 517);
}

// Turns the factor into a length change of the first object and applies that same change to both.
// The second object may be null.
void SetObjectPairTimeFactor(PlayListEntry* first, PlayListEntry* second, double f, ProjektInfo* arrangement)
{
    if (!first || !arrangement || std::fabs(GetPlayListEntryTimeFactor(first, TIME_FACTOR_USER) - f) < 1e-9)
        return;
    PlayListEntry* pair[2] = {first, second};
    bool marked[2] = {false, false};
    // Only flags set here are remembered and removed later, so an object that was already being
    // resized keeps its mark.
    for (int i = 0; i < 2; ++i)
        if (pair[i] && !(pair[i]->ple_Flags & PLE_RESIZING)) {
            pair[i]->ple_Flags |= PLE_RESIZING;
            marked[i] = true;
        }
    constexpr int32_t LIMIT = 1073741824;
    const double quotient = f == 0.0 ? LIMIT : (first->ple_OrigEndSample - first->ple_OrigStartSample) / f;
    const int32_t length = quotient >= LIMIT ? LIMIT : RoundToLong(quotient, f > 1.0 ? 0.0 : 0.5);
    // Added in 64 bits and capped before the subtraction. An original length of 1000 at factor 3
    // gives 333; with StartZeit 5000 and EndZeit 5500 the delta is -167.
    int32_t delta = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(first->ple_StartZeit) + length, LIMIT) -
                                         first->ple_EndZeit);
    // Both objects limit the delta before either one is moved, so they move by the same amount.
    for (PlayListEntry* o : pair)
        if (o && GetModelServices().LimitObjectDelta)
            delta = GetModelServices().LimitObjectDelta(o, delta);
    for (PlayListEntry* o : pair)
        if (o)
            GetModelServices().MoveObjectContent(o, delta);
    // Has to follow the moves, because it compares f with the new lengths.
    for (PlayListEntry* o : pair)
        if (o)
            SnapObjectTempoFactor(o, f);
    for (int i = 0; i < 2; ++i)
        if (marked[i])
            pair[i]->ple_Flags &= ~PLE_RESIZING;
    UpdateCrossfadeFlags(arrangement, false);
    for (PlayListEntry* o : pair)
        if (o)
            o->ple_Flags |= PLE_REDRAW;
    UpdateProjektEnd(arrangement, false);
    // Sent last, when flags, crossfades and project length are up to date.
    NotifyObjectEvent(arrangement, first, ObjectEvent::Changed);
}

// Divides the positions of the first start and the first end marker by the factor, so 88200 at
// factor 2 goes to 44100. Markers at 0 stay there.
void ScaleProjektMarkersByFactor(ProjektInfo* project, double factor)
{
    if (!project || factor == 0.0 || IsUnitFactor(factor))
        return;
    MarkerListEntry* start = nullptr;
    MarkerListEntry* end = nullptr;
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m)) {
        if (m->mle_Type == 1 && !start)
            start = m;
        if (m->mle_Type == 2 && !end)
            end = m;
    }
    const int32_t oldEnd = end ? end->mle_StartSample : 0;
    // The snapped position is taken when it lies within 10 samples and the
    // block stays longer than 4410 samples (a tenth of a second at 44.1 kHz).
    auto snappedNear = [&](int32_t v, int32_t blockEnd, int32_t blockStart) {
        if (!GetViewServices().SnapPositionInCurrentView || blockEnd - static_cast<int64_t>(blockStart) <= 4410)
            return v;
        const int32_t snapped = GetViewServices().SnapPositionInCurrentView(project, v, 0.5, 6);
        return std::abs(static_cast<int64_t>(snapped) - v) <= 10 ? snapped : v;
    };
    auto move = [&](MarkerListEntry* m, int32_t position) { MoveCursorEntry(project, m, position, -1, 98, nullptr); };
    int32_t newStart = start ? start->mle_StartSample : 0;
    if (start && start->mle_StartSample > 0) {
        const int32_t v = RoundToLong(start->mle_StartSample / factor, 0.5);
        newStart = snappedNear(v, oldEnd, v);
        move(start, newStart);
    }
    // The end follows the start because the length test for its snapping uses the start's new
    // position.
    if (end && end->mle_StartSample > 0) {
        const int32_t v = RoundToLong(end->mle_StartSample / factor, 0.5);
        move(end, snappedNear(v, v, newStart));
    }
}

void ScaleTrackViewByFactor(ProjektInfo* project, double factor)
{
    if (!project || factor == 0.0 || IsUnitFactor(factor))
        return;
    // Only a factor that changes something reaches the view.
    GetViewServices().ScaleCurrentTrackView(project, factor);
}
