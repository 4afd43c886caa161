/*
 * Moves a movie's objects, and then its markers and track view, to a new master tempo.
 * SetProjektMasterTempo checks the request, lets AdaptObjectsToMasterTempo handle the objects, and
 * afterwards changes the movie's tempo and scales the markers and view. The objects must come
 * first, because their arithmetic reads the old tempo from pi_BPM. New starts are derived from the
 * reference in each object's seventh word instead of from the previous start, so rounding does not
 * add up over several changes.
 */
#include "model/MasterTempo.h"

#include "audio/EffectServices.h"
#include "audio/SampleBase.h"
#include "audio/VPointer.h"
#include "core/Messages.h"
#include "core/Rounding.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/StretchPositions.h"
#include "platform/win32/Errors.h"

#include <cmath>

namespace {

constexpr int kTempoStretchOperation = 0x205;
constexpr uint32_t kStretchedMedia = 0x18;
constexpr UINT kAdaptingText = 1649;

// The tempo reference lives in the object's seventh word (saved with it).
int32_t& TempoReferenceOf(PlayListEntry* o) { return o->ple_Words[6]; }

int32_t Nearest(double value) { return static_cast<int32_t>(RoundToLong(value, 0.5)); }

// False as well for a pi_BPMInitial below 1, so the callers that divide by it take their unscaled
// branch instead.
bool TempoMoved(const ProjektInfo* movie)
{
    return movie->pi_BPM != movie->pi_BPMInitial && movie->pi_BPMInitial >= 1.0;
}

// An object without a source yields 0 and so falls into AdaptObject's last branch.
uint32_t MediaFlagsOf(const PlayListEntry* o) { return o->ple_SI ? o->ple_SI->si_MediaFlags : 0; }

// Expects movie->pi_BPM to hold the old tempo still, since the reference is checked against it.
void AdaptObject(ProjektInfo* movie, PlayListEntry* o, double tempo, double reference, double change)
{
    (void)EnsureObjectTempoReference(movie, o);
    // With a first tempo of 120 and a current one of 100, a start at 12000 has the reference
    // 10000; at 150 it moves to 10000 * 120 / 150 = 8000.
    const int32_t start = Nearest(TempoReferenceOf(o) * reference / tempo);
    // Both ends shift by the distance to the old start, so ple_StartZeit may be overwritten only
    // after them.
    o->ple_EndZeit += start - o->ple_StartZeit;
    o->ple_TempEndZeit += start - o->ple_StartZeit;
    o->ple_StartZeit = start;
    // The present user factor is multiplied, not replaced: 1.25 with a change of 1.2 gives 1.5.
    const auto factor = static_cast<float>(change * GetPlayListEntryTimeFactor(o, TIME_FACTOR_USER));
    const uint32_t media = MediaFlagsOf(o);
    if (media & MF_AUDIO_MASK) {
        if (GetEffectServices().BackupObjectEffects)
            GetEffectServices().BackupObjectEffects(o);
        SetTempoFactor(o, factor, kTempoStretchOperation);
        if (GetEffectServices().GetObjectBeatMarkerInfo)
            GetEffectServices().GetObjectBeatMarkerInfo(o);
        ApplyObjectTimeFactor(movie, o, false);
    } else if (media & kStretchedMedia) {
        SetTempoFactor(o, factor, kTempoStretchOperation);
        ApplyObjectTimeFactor(movie, o, false);
    } else {
        // Pictures and video play as much longer as the bars grow.
        o->ple_EndSample = o->ple_StartSample + static_cast<int32_t>((o->ple_EndSample - o->ple_StartSample) / change);
        // The end follows from the new sample length: 30000 samples at a change of 1.5 become
        // 20000, and the object ends 20000 after its start.
        o->ple_EndZeit = o->ple_StartZeit + o->ple_EndSample - o->ple_StartSample;
        o->ple_TempEndZeit = o->ple_EndZeit;
    }
}

// The marks of sources adapted to the new tempo, on every wave project, on
// the movie's MIDI projects and on the sources of its objects.
void ClearAdaptedMarks(ProjektInfo* movie)
{
    for (SampleInfo* track : TracksOf(movie))
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_PI)
                o->ple_PI->pi_StateFlags &= ~PI_STATE_MIDI_KEEP_TIMES;
    if (SampleBase)
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
            p->pi_StateFlags &= ~PI_STATE_MIDI_KEEP_TIMES;
    for (auto* p = FirstEntry<ProjektInfo>(&movie->pi_MidiProjects); p; p = NextEntry(p))
        p->pi_StateFlags &= ~PI_STATE_MIDI_KEEP_TIMES;
}

} // namespace

bool ComputeObjectTempoReference(ProjektInfo* movie, PlayListEntry* o)
{
    if (!movie || !o)
        return false;
    TempoReferenceOf(o) = TempoMoved(movie) ? Nearest(o->ple_StartZeit * movie->pi_BPM / movie->pi_BPMInitial)
                                            : o->ple_StartZeit;
    return true;
}

bool EnsureObjectTempoReference(ProjektInfo* movie, PlayListEntry* o)
{
    if (!movie || !o)
        return false;
    const int32_t stored = TempoReferenceOf(o);
    bool fits = false;
    if (stored >= 0 && TempoMoved(movie)) {
        const double ratio = movie->pi_BPM / movie->pi_BPMInitial;
        // Several references round to the same start, so one that lies within half a unit is kept.
        // At 360 over a first tempo of 120, a stored 10001 gives the start 3334; recomputing from
        // 3334 would turn it into 10002. A moved object falls outside the range and gets a new
        // reference, as does a negative one.
        fits = stored >= Nearest((o->ple_StartZeit - 0.5) * ratio) &&
               stored <= Nearest((o->ple_StartZeit + 0.5) * ratio);
    } else if (stored >= 0) {
        fits = stored == o->ple_StartZeit;
    }
    return fits || ComputeObjectTempoReference(movie, o);
}

bool AdaptObjectsToMasterTempo(ProjektInfo* movie, double tempo, PlayListEntry* except)
{
    if (!movie)
        return false;
    // Below a first tempo of 1 the references equal the current starts, so the current tempo takes
    // its place.
    const double reference = movie->pi_BPMInitial > 1.0 ? movie->pi_BPMInitial : movie->pi_BPM;
    // Both tempos must be above 0, which SetProjektMasterTempo checks before it calls.
    const double change = tempo / movie->pi_BPM;
    int64_t count = 0;
    for (SampleInfo* track : TracksOf(movie))
        for ([[maybe_unused]] PlayListEntry* o : ObjectsOf(track))
            ++count;
    StartGlobalProgress(0, count, LoadResStringDefault(kAdaptingText, "ADAPTING OBJECTS TO NEW MASTER TEMPO"), 0, 0, 0);
    ClearAdaptedMarks(movie);
    int64_t done = 0;
    for (SampleInfo* track : TracksOf(movie))
        for (PlayListEntry* o : ObjectsOf(track)) {
            (void)UpdateProgress(++done, false);
            if (o == except)
                continue;
            AdaptObject(movie, o, tempo, reference, change);
            // A source shared by later objects (a MIDI project) is adapted once.
            if (o->ple_PI)
                o->ple_PI->pi_StateFlags |= PI_STATE_MIDI_KEEP_TIMES;
        }
    // Cleared again so that the marks last for this run alone; a leftover one would make a later
    // run treat its source as already adapted.
    ClearAdaptedMarks(movie);
    EndProgress();
    return true;
}

int32_t SetProjektMasterTempo(ProjektInfo* movie, double tempo, double factor, PlayListEntry* except)
{
    if (!movie)
        return static_cast<int32_t>(E_FAIL);
    if (std::fabs(factor) < 1e-6)
        factor = GetEffectServices().GetMasterTempoFactor(movie);
    // A tempo of 0 (or a movie without one) has no bars to keep.
    if (!(tempo > 0) || !(movie->pi_BPM > 0) || !(factor > 0))
        return static_cast<int32_t>(E_FAIL);
    // With pi_BPM 120 and a factor of 1.25, a request for 150 gives 1 and leaves everything as it
    // is. The negated comparisons above also reject NaN.
    const double ratio = tempo / (factor * movie->pi_BPM);
    if (std::fabs(ratio - 1.0) < 1e-6)
        return 1;
    if (!AdaptObjectsToMasterTempo(movie, tempo, except))
        return static_cast<int32_t>(E_FAIL);
    (void)SetProjektTempo(movie, tempo, false, false);
    GetEffectServices().ResetMasterTempoFactor(movie);
    ScaleProjektMarkersByFactor(movie, ratio);
    ScaleTrackViewByFactor(movie, ratio);
    return 0;
}
