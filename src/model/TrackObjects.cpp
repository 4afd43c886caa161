/*
 * Edits the objects on a project's tracks: sorted insertion, edge and content moves, the limits
 * for such moves, crossfade marks, transitions and lookups. An object carries a timeline span, a
 * span of samples in its source and an orig span without the tempo factor, and most edits change
 * one and bring the others into line. The clamp functions only rewrite a requested delta; the
 * shift functions apply it, then normalise the object and correct it to the frame grid. Crossfade
 * passes walk a track in list order, so they rely on entries being sorted by start. Edge groups
 * are filled before an edit and checked after it.
 */
#include "model/TrackObjects.h"

#include "audio/MouseModes.h"
#include "audio/SampleBase.h"

#include "core/Logger.h"
#include "core/Rounding.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/StretchPositions.h"
#include "model/TimeFormats.h"
#include "model/TrackOperations.h"
#include "listeners/ViewServices.h"
#include "core/SettingsServices.h"
#include "audio/EffectServices.h"
#include "model/TitleServices.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

namespace {

const char* const kPlayl = "PLAYL";

uint32_t Media(const PlayListEntry* o) { return GetObjectSourceMediaFlags(o); }
bool IsLooped(const PlayListEntry* o) { return (o->ple_Flags & PLE_LOOP_INIT) != 0; }
int32_t LoopLength(const PlayListEntry* o) { return o->ple_LoopEnd - o->ple_LoopStart; }
double TempoFactor(PlayListEntry* o) { return GetPlayListEntryTimeFactor(o, TIME_FACTOR_TOTAL); }

PlayListEntry* NodeAfter(PlayListEntry* o) { return o ? NextEntry(o) : nullptr; }
PlayListEntry* NodeBefore(PlayListEntry* o) { return o ? PrevEntry(o) : nullptr; }

SampleInfo* FirstTrackOf(ProjektInfo* p) { return p ? FirstEntry<SampleInfo>(&p->pi_SampleInfoList) : nullptr; }

// Visits track by track, in list order. The visitor has no way to stop the walk, so searches built
// on it must ignore later matches themselves. A null project visits nothing.
template <class Visit>
void ForEachObjectOfProject(ProjektInfo* p, Visit visit)
{
    for (SampleInfo* t = FirstTrackOf(p); t; t = NextEntry(t))
        for (PlayListEntry* o : ObjectsOf(t))
            visit(o);
}

// Saturates instead of wrapping, so a 64-bit sum that leaves the 32-bit range ends at the nearest
// limit and keeps its sign.
int32_t Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v)); }

void SetTempoFactor(PlayListEntry* o, double factor)
{
    // The effect service is an optional function pointer. Without it the factor is only stored in
    // the object, rounded to float.
    if (GetEffectServices().SetPlayListEntryTSPSResParams) {
        GetEffectServices().SetPlayListEntryTSPSResParams(o, factor, 0x205);
        return;
    }
    o->ple_Tsps.ts_TempoFactor = static_cast<float>(factor);
}

// With a factor of one, both sample spans are the same and a plain copy avoids rounding. Otherwise
// the orig start is computed from the stretched one. UpdateOrigEnd does the same for the other
// side.
void UpdateOrigStart(ProjektInfo* project, PlayListEntry* o)
{
    const double f = GetPlayListEntryTimeFactor(o, TIME_FACTOR_TOTAL);
    if (IsUnitFactor(f))
        o->ple_OrigStartSample = o->ple_StartSample;
    else
        ComputeOrigStartSample(project, o, f);
}

void UpdateOrigEnd(ProjektInfo* project, PlayListEntry* o)
{
    const double f = GetPlayListEntryTimeFactor(o, TIME_FACTOR_TOTAL);
    if (IsUnitFactor(f))
        o->ple_OrigEndSample = o->ple_EndSample;
    else
        ComputeOrigEndSample(project, o, f);
}

void MarkChanged(PlayListEntry* o)
{
    if (o)
        o->ple_Flags |= PLE_REDRAW;
}

// Removes a transition object from its track like any other object (the
// listeners are told, the audio lock is held, its plug-in is released).
void DropTransition(PlayListEntry* h)
{
    // An object that is on no track has no list to be taken out of, so it is deleted directly.
    if (SampleInfo* track = FindTrackOfObject(h))
        RemovePlayListEntry(track, h);
    else
        DeletePlayListEntry(h);
}

// FitTransitionObject that tells whether the transition was dropped.
bool FitTransition(PlayListEntry* h, PlayListEntry* r, PlayListEntry* q)
{
    // Here r is the object before the transition and q the one after it; either may be null at the
    // ends of a track. When the result is true, h has been dropped and the caller must not touch
    // it again.
    if (!h)
        return false;
    const int32_t length = h->ple_EndZeit - h->ple_StartZeit;
    int64_t s, e;
    // Between two objects the transition covers just their overlap. With r ending at 1200 and q
    // running from 1000 to 3000 it gets 1000 to 1200; taking the smaller end matters when q lies
    // wholly inside r.
    if (q && r) {
        s = q->ple_StartZeit;
        e = std::min(r->ple_EndZeit, q->ple_EndZeit);
    } else if (q) {
        // With no object in front, the transition keeps its length and starts with q, but is cut
        // where the entry after q begins.
        s = q->ple_StartZeit;
        e = s + length;
        if (PlayListEntry* after = NodeAfter(q); after && e > after->ple_StartZeit)
            e = after->ple_StartZeit;
    } else if (r) {
        // With no object behind, it keeps its length and ends with r, but may not reach back into
        // the entry before r.
        e = r->ple_EndZeit;
        s = e - length;
        if (PlayListEntry* before = NodeBefore(r); before && s < before->ple_EndZeit)
            s = before->ple_EndZeit;
    } else {
        // With no neighbour at all the span is made empty, which leads to the drop below.
        s = e = h->ple_StartZeit;
    }
    // Nothing is left to cover, for instance when r ends at 1000 and q starts at 1200.
    if (s >= e) {
        GetTitleServices().RefreshTransitionCompanion(r);
        DropTransition(h);
        return true;
    }
    ProjektInfo* project = FindVIPOfObject(h);
    const int32_t ns = Clamp32(s), ne = Clamp32(e);
    // An unchanged length means a pure move, so the transition is shifted as a whole and its
    // sample span is not trimmed.
    if (ne - ns == length) {
        // The edge that makes room moves first, so the span never turns negative in between. Going
        // from 100..200 to 250..400 start first would pass through 250..200; end first gives
        // 100..400 and then 250..400.
        if (ns != h->ple_StartZeit)
            ShiftObjectInTime(h, ns - h->ple_StartZeit, project);
    } else if (ns >= h->ple_StartZeit && ne > h->ple_EndZeit) {
        ShiftObjectEnd(h, ne - h->ple_EndZeit, project);
        if (ns != h->ple_StartZeit)
            ShiftObjectStart(h, ns - h->ple_StartZeit, project);
    } else {
        if (ns != h->ple_StartZeit)
            ShiftObjectStart(h, ns - h->ple_StartZeit, project);
        if (ne != h->ple_EndZeit)
            ShiftObjectEnd(h, ne - h->ple_EndZeit, project);
    }
    if (q)
        StretchRubberCurves(q, STRETCH_STYLE_LENGTH);
    return false;
}

} // namespace

bool IsTransitionObject(const PlayListEntry* o) { return o && (o->ple_Flags2 & PLE2_PARKED); }
bool IsObjectReversed(const PlayListEntry* o) { return SFXIsActive(o, FX_REVERSE, 0); }
bool IsVideoObject(const PlayListEntry* o) { return (Media(o) & 0x16000) != 0; }

void MarkVideoObjectsForRerender(ProjektInfo* arrangement)
{
    if (!arrangement)
        return;
    for (SampleInfo* track : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(track))
            if (HasVideoMedia(o))
                o->ple_Flags |= PLE_REDRAW;
    GetViewServices().RefreshProjectViews(arrangement, 0);
}

// Keeps the track sorted by start. The direction decides the place among equal starts: with 0,
// 100, 100, 200 in the list and a new start of 100, walking from the end puts the object after
// both equals, walking from the front puts it before them. Returns 0 if the object or track is
// null.
int InsertObjectSorted(PlayListEntry* o, SampleInfo* track, bool fromEnd)
{
    if (!o || !track)
        return 0;
    ListHeader* list = &track->si_PlayListEntryList;
    const int32_t key = o->ple_StartZeit;
    if (fromEnd) {
        PlayListEntry* walk = LastEntry<PlayListEntry>(list);
        while (walk && walk->ple_StartZeit > key)
            walk = PrevEntry(walk);
        InsertNode(list, o, walk, &track->si_PlayListEntryCount);
    } else {
        PlayListEntry* walk = FirstEntry<PlayListEntry>(list);
        // The entry count also bounds the walk, so it ends even if the links never reach a null.
        for (int32_t steps = 0; walk && walk->ple_StartZeit < key && steps < track->si_PlayListEntryCount; ++steps)
            walk = NextEntry(walk);
        InsertNodeBefore(list, o, walk, &track->si_PlayListEntryCount);
    }
    return 1;
}

// ---- source queries ---------------------------------------------------------

bool IsObjectTimeStretched(const PlayListEntry* o)
{
    if (!o)
        return false;
    // The answer comes from the current mouse mode or the object's resizing flag, not from its
    // stored tempo factor. It can therefore change between two calls for the same object, and an
    // edit should take it once, before it starts.
    const bool stretchMode = IsMouseModeFlagSet(0x4000);
    return (stretchMode || (o->ple_Flags & PLE_RESIZING)) && (Media(o) & 0x3B);
}

int32_t GetObjectSourceLength(PlayListEntry* o)
{
    if (!o || !o->ple_SI)
        return 0;
    const SampleInfo* s = o->ple_SI;
    // The size counts the values of all channels, so 192000 values in two channels are 96000
    // frames. A channel count of zero is treated as one to keep the division valid.
    const int64_t frames = s->si_Size / (s->si_Channels > 0 ? s->si_Channels : 1);
    const double f = GetPlayListEntryTimeFactor(o, TIME_FACTOR_RATE_ADAPTION);
    if (IsUnitFactor(f) || f <= 0)
        return Clamp32(frames);
    return RoundToLong(frames / f, ROUND_NEAREST);
}

// The source end in the object's own samples, including the user's time factor. A length of 48000
// with a factor of 0.5 ends at 96000, as a factor below one stretches. MIDI objects get a fixed
// end instead of a measured one.
int32_t GetObjectSourceEnd(PlayListEntry* o)
{
    if (!o)
        return 0;
    if (Media(o) & MF_MIDI)
        return MIDI_SOURCE_END;
    const int32_t length = GetObjectSourceLength(o);
    const double f = GetPlayListEntryTimeFactor(o, TIME_FACTOR_USER);
    if (IsUnitFactor(f) || f <= 0)
        return length;
    return RoundToLong(length / f, ROUND_NEAREST);
}

// Maps the source end to the timeline. With the source ending at 48000 and an object at 10000 that
// begins at sample 8000, the material runs out at 50000. The sum is taken in 64 bits and then
// limited.
int32_t GetObjectSourceEndTime(PlayListEntry* o)
{
    if (!o)
        return 0;
    return Clamp32(static_cast<int64_t>(GetObjectSourceEnd(o)) + o->ple_StartZeit - o->ple_StartSample);
}

bool IsSourceEndOnFrame(ProjektInfo* project, PlayListEntry* o)
{
    if (!o)
        return false;
    const int32_t end = GetObjectSourceEnd(o);
    return SnapToVideoFrame(project, end, 0.5) == end;
}

// Passes a mark on to every selected object with exactly the same start and end, on all tracks, so
// that objects edited together carry the same mark.
void MarkSameSpanSelected(ProjektInfo* project, PlayListEntry* o, uint32_t bits)
{
    if (!o)
        return;
    ForEachObjectOfProject(project, [&](PlayListEntry* x) {
        if ((x->ple_Flags & PLE_SELECTED) && x->ple_StartZeit == o->ple_StartZeit && x->ple_EndZeit == o->ple_EndZeit)
            x->ple_Flags3 |= bits;
    });
}

void MarkObjectSourceEnd(PlayListEntry* o, ProjektInfo* project)
{
    if (!o)
        return;
    // Looped objects repeat their material and stretched ones adapt to it, so neither is marked as
    // ending with its material.
    if (!IsLooped(o) && !IsObjectTimeStretched(o) &&
        SnapToVideoFrame(project, o->ple_EndZeit, 1.0) >= GetObjectSourceEndTime(o)) {
        o->ple_Flags3 |= PLE3_ENDS_AT_MATERIAL_END;
        MarkSameSpanSelected(project, o, PLE3_ENDS_AT_MATERIAL_END);
    }
    if (IsSourceEndOnFrame(project, o))
        o->ple_Flags3 |= PLE3_SOURCE_END_ON_FRAME;
}

void ClearSourceEndMarks(ProjektInfo* project)
{
    ForEachObjectOfProject(project, [](PlayListEntry* o) {
        o->ple_Flags3 &= ~PLE3_ENDS_AT_MATERIAL_END;
        o->ple_Flags4 &= ~(PLE4_JOINED_PREV | PLE4_JOINED_NEXT);
    });
}

// ---- start and end correction ----------------------------------------------

void CorrectStartAndEndSample(ProjektInfo* project, PlayListEntry* o)
{
    // Only projects that count in SMPTE frames are corrected; for others this does nothing.
    // Afterwards the timeline length equals the sample length again, whichever of them had to give
    // way.
    if (!project || !o || project->pi_TimeUnit != TIMEUNIT_SMPTE)
        return;
    const bool reversed = IsObjectReversed(o);
    const int32_t oldStart = o->ple_StartSample;
    // What is snapped is the timeline position where source sample 0 would lie, not the offset
    // itself. With a start of 10000 and an offset of 8000 that position is 2000; if it snaps to
    // 1920, the offset becomes 8080. In a reversed object sample 0 lies behind the end, hence the
    // sum with the end there. An offset of 0 is left alone.
    if (o->ple_StartSample != 0 && (!(Media(o) & MF_VIDEO) || IsUnitFactor(TempoFactor(o)))) {
        // Put the source offset on the project's frame grid.
        if (!reversed)
            o->ple_StartSample = o->ple_StartZeit -
                                 SnapToVideoFrame(project, o->ple_StartZeit - o->ple_StartSample, 0.5);
        else
            o->ple_StartSample = SnapToVideoFrame(project, o->ple_StartSample + o->ple_EndZeit, 0.5) - o->ple_EndZeit;
    }
    // A difference of one sample passes as rounding; only larger jumps are traced.
    if (std::llabs(static_cast<int64_t>(o->ple_StartSample) - oldStart) > 1)
        TracePrintf("%s(%ld) CorrectStartAndEndSample: We have done more than just correct StartSample\n", kPlayl,
                    668L);
    // The end sample is derived anew from the timeline length, so whatever value it had before the
    // call is lost.
    const int32_t e = o->ple_EndZeit - o->ple_StartZeit + o->ple_StartSample;
    o->ple_EndSample = e;
    // Plain sound may not play past its material. Loops, video and objects being stretched may,
    // and keep the computed end.
    if (!IsLooped(o) && !IsVideoObject(o) && !IsObjectTimeStretched(o)) {
        const int32_t sourceEnd = GetObjectSourceEnd(o);
        if (o->ple_EndSample > sourceEnd) {
            TracePrintf("%s(%ld) CorrectStartAndEndSample: %4ld samples beyond the end of physical object\n", kPlayl,
                        685L, static_cast<long>(o->ple_EndSample - sourceEnd));
            o->ple_EndSample = sourceEnd;
        }
    }
    if (std::llabs(static_cast<int64_t>(o->ple_EndSample) - e) > 1)
        TracePrintf("%s(%ld) CorrectStartAndEndSample: We have done more than just correct EndSample\n", kPlayl, 691L);
    // If the end sample was cut, the timeline has to follow. An object from 0 to 1200 with only
    // 1000 samples of material now ends at 1000. A reversed object plays the source end first, so
    // it gives way at its start instead.
    if (!reversed)
        o->ple_EndZeit = o->ple_StartZeit + o->ple_EndSample - o->ple_StartSample;
    else
        o->ple_StartZeit = o->ple_EndZeit + o->ple_StartSample - o->ple_EndSample;
}

// ---- sample and edge moves -------------------------------------------------

void MoveObjectStartBy(PlayListEntry* o, int32_t d, ProjektInfo* project, bool noOrigUpdate)
{
    if (!o)
        return;
    o->ple_StartSample += d;
    // Callers that stretch pass true for noOrigUpdate: the orig span must then stay as it is,
    // because the new tempo factor is worked out from it.
    if (!noOrigUpdate)
        UpdateOrigStart(project, o);
}

void MoveObjectEndBy(PlayListEntry* o, int32_t d, ProjektInfo* project, bool noOrigUpdate)
{
    if (!o)
        return;
    o->ple_EndSample += d;
    if (!noOrigUpdate)
        UpdateOrigEnd(project, o);
}

// Head means the edge at the timeline start. A reversed object begins with its end sample and runs
// backwards, so moving the head 100 to the right lowers the end sample by 100.
// MoveObjectTailSample mirrors this for the other edge.
void MoveObjectHeadSample(PlayListEntry* o, int32_t d, ProjektInfo* project, bool noOrigUpdate)
{
    if (IsObjectReversed(o))
        MoveObjectEndBy(o, -d, project, noOrigUpdate);
    else
        MoveObjectStartBy(o, d, project, noOrigUpdate);
}

void MoveObjectTailSample(PlayListEntry* o, int32_t d, ProjektInfo* project, bool noOrigUpdate)
{
    if (IsObjectReversed(o))
        MoveObjectStartBy(o, -d, project, noOrigUpdate);
    else
        MoveObjectEndBy(o, d, project, noOrigUpdate);
}

// Repairs the factor, loop position and orig span after the sample span was changed. In which, bit
// 1 stands for a moved start and bit 2 for a moved end.
void NormaliseObjectAfterEdit(PlayListEntry* o, ProjektInfo* project, int which)
{
    if (!o)
        return;
    if (IsObjectTimeStretched(o)) {
        // While stretching, the edit changes the tempo and not the material: 48000 original
        // samples spread over 96000 give a factor of 0.5. An empty or negative span gives no
        // usable factor, so the old one stays.
        const double original = GetConvertedOrigLength(o, 0x200);
        const int32_t stretched = o->ple_EndSample - o->ple_StartSample;
        if (stretched > 0) {
            SetTempoFactor(o, original / stretched);
            ApplyObjectTimeFactor(project, o, false);
        }
        return;
    }
    if (IsVideoObject(o) && o->ple_StartSample < 0) {
        // Moved before the start of a picture: it starts at its source start.
        o->ple_StartSample = 0;
        o->ple_EndSample = o->ple_EndZeit - o->ple_StartZeit;
        o->ple_OrigStartSample = 0;
        o->ple_OrigEndSample = o->ple_EndSample;
        SetTempoFactor(o, 1.0);
        return;
    }
    const int32_t loop = LoopLength(o);
    if (IsLooped(o) && loop > 0 && o->ple_StartSample < o->ple_LoopStart) {
        // Moves the whole span forward by full loop turns, rounded up, until it starts inside the
        // loop; the sound stays the same. With a loop start of 1000, a loop of 400 and a start of
        // 100 this is (900 + 399) / 400 = 3 turns, giving a start of 1300.
        const int64_t turns = (static_cast<int64_t>(o->ple_LoopStart) - o->ple_StartSample + loop - 1) / loop;
        // The orig span turns by the orig loop length, as both loops differ in length once a tempo
        // factor applies.
        const int64_t origLoop = static_cast<int64_t>(o->ple_OrigLoopEnd) - o->ple_OrigLoopStart;
        o->ple_StartSample = Clamp32(o->ple_StartSample + turns * loop);
        o->ple_EndSample = Clamp32(o->ple_EndSample + turns * loop);
        o->ple_OrigStartSample = Clamp32(o->ple_OrigStartSample + turns * origLoop);
        o->ple_OrigEndSample = Clamp32(o->ple_OrigEndSample + turns * origLoop);
    }
    if (IsUnitFactor(TempoFactor(o))) {
        o->ple_OrigStartSample = o->ple_StartSample;
        o->ple_OrigEndSample = o->ple_EndSample;
    } else {
        // Only the side that was moved is computed again, so the untouched side does not drift
        // through repeated rounding.
        if (which & 1)
            UpdateOrigStart(project, o);
        if (which & 2)
            UpdateOrigEnd(project, o);
    }
}

namespace {
// The common frame for both edge moves: change the span, normalise, correct to the grid, pass the
// range to the source, then adapt the fades. The state before the move is taken first because the
// move overwrites it.
template <class Move>
void EdgeMove(PlayListEntry* o, ProjektInfo* project, int which, Move move)
{
    const bool stretched = IsObjectTimeStretched(o);
    const int32_t before = o->ple_EndSample - o->ple_StartSample;
    move(stretched);
    NormaliseObjectAfterEdit(o, project, which);
    CorrectStartAndEndSample(project, o);
    SetSourceRangeFromObject(o->ple_PI, o);
    // Fades of a stretched object grow with it: from 1000 to 1500 samples they are scaled by 1.5.
    // The ratio uses the length after correction, not the requested one. An empty span before the
    // move would mean a division by zero.
    if (stretched && before > 0)
        ScaleObjectFades(o, static_cast<double>(o->ple_EndSample - o->ple_StartSample) / before);
}
} // namespace

// A positive delta moves the start to the right and shortens the object; the head sample moves
// along, so the material keeps its place on the timeline. No limits are applied here, so callers
// run the clamp functions first.
void ShiftObjectStart(PlayListEntry* o, int32_t d, ProjektInfo* project)
{
    if (!o || d == 0)
        return;
    EdgeMove(o, project, 1, [&](bool stretched) {
        o->ple_StartZeit += d;
        MoveObjectHeadSample(o, d, project, stretched);
    });
}

void ShiftObjectEnd(PlayListEntry* o, int32_t d, ProjektInfo* project)
{
    if (!o || d == 0)
        return;
    EdgeMove(o, project, 2, [&](bool stretched) {
        o->ple_EndZeit += d;
        MoveObjectTailSample(o, d, project, stretched);
    });
}

// Moves the end time, head and tail by separate amounts, so the content can slide under the edges.
// Unlike EdgeMove it corrects before it normalises, so the orig span is taken from the corrected
// samples, and it does not scale fades.
void AdjustObjectEndAndSamples(PlayListEntry* o, int32_t endDelta, int32_t headDelta, int32_t tailDelta,
                               ProjektInfo* project)
{
    if (!o)
        return;
    o->ple_EndZeit += endDelta;
    MoveObjectHeadSample(o, headDelta, project, false);
    MoveObjectTailSample(o, tailDelta, project, false);
    CorrectStartAndEndSample(project, o);
    NormaliseObjectAfterEdit(o, project, 3);
    SetSourceRangeFromObject(o->ple_PI, o);
}

// Moves the object without trimming it. In a SMPTE project the sample offset may still change
// slightly, because the new position is put on the frame grid.
void ShiftObjectInTime(PlayListEntry* o, int32_t d, ProjektInfo* project)
{
    if (!o || d == 0)
        return;
    o->ple_StartZeit += d;
    o->ple_EndZeit += d;
    CorrectStartAndEndSample(project, o);
}

// ---- clamps ------------------------------------------------------------------

bool CheckDeltaStretchEndSample(int32_t origLength, int64_t* newLength, int32_t origEnd)
{
    // Keeps the stretched source end within the position range. The result tells whether the
    // length had to be changed.
    if (!newLength)
        return false;
    const int64_t before = *newLength;
    auto endFor = [&](int64_t n) {
        // A length of zero or less gets a huge ratio, which puts the end near 0 and so never
        // counts as an overflow.
        const double r = n <= 0 ? FLT_MAX : static_cast<double>(origLength) / static_cast<double>(n);
        return RoundToInt64(origEnd / r, ROUND_NEAREST);
    };
    // An original length of 1000000 ending at 10000000, stretched to 500000000, would end at
    // 5000000000. The length is then solved from the largest allowed end and becomes 214748339. It
    // is rounded down so that the end does not pass the limit again.
    if (endFor(*newLength) > MAX_POSITION) {
        *newLength = RoundToLong(origLength / (origEnd / 2147483392.0), ROUND_DOWN);
        if (endFor(*newLength) > MAX_POSITION)
            TracePrintf("%s(%ld) CheckDeltaStretchEndSample:  ERROR overflow prevention failed\n", kPlayl, 997L);
    }
    return *newLength != before;
}

// Holds the new length between half and twice the original. For an original of 1001, a wish for
// 300 becomes 501 (half, rounded up) and 5000 becomes 2002. Zero or negative lengths are raised to
// the half.
bool LimitStretchRatio(int32_t origLength, int64_t* newLength)
{
    if (!newLength)
        return false;
    const int64_t before = *newLength;
    const double r = *newLength <= 0 ? FLT_MAX : static_cast<double>(origLength) / static_cast<double>(*newLength);
    if (r >= 2.0 || *newLength <= 0)
        *newLength = (static_cast<int64_t>(origLength) + 1) / 2;
    else if (r <= 0.5)
        *newLength = 2 * static_cast<int64_t>(origLength);
    return *newLength != before;
}

namespace {
// For a stretched object a start or end delta changes its stretched length;
// the limits act on that length and the delta is rewritten from it.
void CheckDeltaStretch(PlayListEntry* o, int32_t* d, bool startSide)
{
    const int64_t length = static_cast<int64_t>(o->ple_EndSample) - o->ple_StartSample;
    // Moving the start right shortens the object and moving the end right lengthens it, hence the
    // two signs. With 1000 samples, original and current, a start delta of 800 asks for 200; the
    // ratio limit makes it 500, so the delta comes back as 500.
    int64_t n = startSide ? length - *d : length + *d;
    const int32_t origLength = GetConvertedOrigLength(o, 0x200);
    const int32_t origEnd = GetConvertedOrigEnd(o, 0x200);
    bool changed = CheckDeltaStretchEndSample(origLength, &n, origEnd);
    // LimitStretchRatio stands before the || so that it also runs when the overflow check has
    // already changed the length.
    if ((Media(o) & 0x2B) && !(Media(o) & MF_VIDEO)) // sound keeps within half and twice its length
        changed = LimitStretchRatio(origLength, &n) || changed;
    if (changed)
        *d = Clamp32(startSide ? length - n : n - length);
}
} // namespace

// The limits are tried from general to special. Video is held only by the position range,
// stretched objects by their resulting length, and looped ones may start anywhere since the loop
// wraps.
void ClampStartSampleDelta(PlayListEntry* o, int32_t* d, bool stretched)
{
    if (!o || !d)
        return;
    if (*d > 0 && o->ple_StartSample > MAX_POSITION - *d)
        *d = MAX_POSITION - o->ple_StartSample;
    if (IsVideoObject(o))
        return;
    if (stretched) {
        CheckDeltaStretch(o, d, true);
        return;
    }
    if (IsLooped(o))
        return;
    if (static_cast<int64_t>(o->ple_StartSample) + *d < 0)
        *d = -o->ple_StartSample;
    // This point is reached only with looping off, yet a loop range that is set still bounds the
    // start. ClampEndSampleDelta treats the loop end likewise.
    if (LoopLength(o) > 0 && static_cast<int64_t>(o->ple_StartSample) + *d < o->ple_LoopStart)
        *d = o->ple_LoopStart - o->ple_StartSample;
}

void ClampEndSampleDelta(PlayListEntry* o, int32_t* d, bool stretched)
{
    if (!o || !d)
        return;
    if (*d > 0 && o->ple_EndSample > MAX_POSITION - *d)
        *d = MAX_POSITION - o->ple_EndSample;
    if (IsVideoObject(o))
        return;
    if (stretched) {
        CheckDeltaStretch(o, d, false);
        return;
    }
    if (IsLooped(o))
        return;
    // Unlike the start, the end is bounded by the material, which depends on the user's time
    // factor through GetObjectSourceEnd.
    const int32_t sourceEnd = GetObjectSourceEnd(o);
    if (static_cast<int64_t>(o->ple_EndSample) + *d > sourceEnd)
        *d = sourceEnd - o->ple_EndSample;
    if (LoopLength(o) > 0 && static_cast<int64_t>(o->ple_EndSample) + *d > o->ple_LoopEnd)
        *d = o->ple_LoopEnd - o->ple_EndSample;
}

void ClampStartSampleShift(PlayListEntry* o, int32_t* d, bool stretched)
{
    if (!o || !d)
        return;
    // In a reversed object the left edge is the end sample, running the other way. With an end
    // sample of 4000 and a source end of 5000, a delta of -3000 is tested as +3000, cut to +1000
    // and handed back as -1000.
    if (IsObjectReversed(o)) {
        *d = -*d;
        ClampEndSampleDelta(o, d, stretched);
        *d = -*d;
    } else {
        ClampStartSampleDelta(o, d, stretched);
    }
}

void ClampEndSampleShift(PlayListEntry* o, int32_t* d, bool stretched)
{
    if (!o || !d)
        return;
    if (IsObjectReversed(o)) {
        *d = -*d;
        ClampStartSampleDelta(o, d, stretched);
        *d = -*d;
    } else {
        ClampEndSampleDelta(o, d, stretched);
    }
}

namespace {
// The fades an edge must keep clear of; crossfades and stretched objects
// have none of their own.
void FadeLengths(const PlayListEntry* o, int64_t* fi, int64_t* fo)
{
    const bool stretched = IsObjectTimeStretched(o);
    *fi = (stretched || (o->ple_Flags & PLE_CROSSFADE_PREV)) ? 0 : o->ple_StartOffset;
    *fo = (stretched || (o->ple_Flags & PLE_CROSSFADE_NEXT)) ? 0 : o->ple_EndOffset;
}
} // namespace

void ClampStartTimeDelta(PlayListEntry* o, int32_t* d)
{
    if (!o || !d)
        return;
    if (*d > 0 && o->ple_StartZeit > MAX_POSITION - *d)
        *d = MAX_POSITION - o->ple_StartZeit;
    if (static_cast<int64_t>(o->ple_StartZeit) + *d < 0)
        *d = -o->ple_StartZeit;
    int64_t fi, fo;
    FadeLengths(o, &fi, &fo);
    // The start may come no closer to the end than both fades together. An object from 0 to 1000
    // with fades of 200 and 300 allows a start delta of at most 500.
    if (o->ple_EndZeit - fo < o->ple_StartZeit + fi + *d)
        *d = Clamp32(o->ple_EndZeit - fo - o->ple_StartZeit - fi);
}

void ClampEndTimeDelta(PlayListEntry* o, int32_t* d)
{
    if (!o || !d)
        return;
    if (*d > 0 && o->ple_EndZeit > MAX_POSITION - *d)
        *d = MAX_POSITION - o->ple_EndZeit;
    int64_t fi, fo;
    FadeLengths(o, &fi, &fo);
    // The same rule seen from the end: with those fades the end can move left by at most 500.
    if (o->ple_EndZeit - fo + *d < o->ple_StartZeit + fi)
        *d = Clamp32(o->ple_StartZeit + fi + fo - o->ple_EndZeit);
}

// The source limits act first and the timeline limits then work on what is left of the delta.
// ShiftObjectStart expects a delta that has passed both; ClampEndEdgeDelta serves ShiftObjectEnd.
void ClampStartEdgeDelta(PlayListEntry* o, int32_t* d)
{
    if (!o || !d)
        return;
    ClampStartSampleShift(o, d, IsObjectTimeStretched(o));
    ClampStartTimeDelta(o, d);
}

void ClampEndEdgeDelta(PlayListEntry* o, int32_t* d)
{
    if (!o || !d)
        return;
    ClampEndSampleShift(o, d, IsObjectTimeStretched(o));
    ClampEndTimeDelta(o, d);
}

void ClampContentShiftDelta(PlayListEntry* o, int32_t* d)
{
    if (!o || !d)
        return;
    // Sliding the content right means starting earlier in the source, so the delta changes sign
    // for the sample test. With a start sample of 300, a wish for 500 is tested as -500, cut to
    // -300 and returned as 300. The object keeps its length, so it is never tested as stretched.
    int32_t e = -*d;
    ClampStartSampleShift(o, &e, false);
    *d = -e;
    // A slide that would bring the start sample up to the end sample is refused altogether.
    if (static_cast<int64_t>(o->ple_StartSample) + e >= o->ple_EndSample)
        *d = 0;
    ClampEndTimeDelta(o, d);
}

void ClampMoveDelta(PlayListEntry* o, int32_t* d)
{
    if (!o || !d)
        return;
    if (static_cast<int64_t>(o->ple_StartZeit) + *d < 0)
        *d = -o->ple_StartZeit;
    PlayListEntry* p = GetPrevTrackObject(o);
    // The join mark may sit on either of the two neighbours. A joined object may not be moved over
    // its partner; the next object is looked at only when there is no join to the previous one.
    if (p && ((o->ple_Flags4 & PLE4_JOINED_PREV) || (p->ple_Flags4 & PLE4_JOINED_NEXT))) {
        if (static_cast<int64_t>(o->ple_StartZeit) + *d < p->ple_EndZeit)
            *d = p->ple_EndZeit - o->ple_StartZeit;
    } else if (PlayListEntry* n = GetNextTrackObject(o);
               n && ((o->ple_Flags4 & PLE4_JOINED_NEXT) || (n->ple_Flags4 & PLE4_JOINED_PREV))) {
        if (static_cast<int64_t>(o->ple_EndZeit) + *d > n->ple_StartZeit)
            *d = n->ple_StartZeit - o->ple_EndZeit;
    }
    PlayListEntry* h = NodeBefore(o);
    if ((o->ple_Flags & PLE_RIPPLE_MARK) && (Media(o) & MF_VISUAL_MASK) && (o->ple_Flags5 & PLE5_TRANSITION_VIDEO) &&
        IsTransitionObject(h)) {
        // When o moves right, its overlap with the object before the transition shrinks by the
        // same amount, so the transition's end is tested with the negated delta.
        PlayListEntry* beforeH = NodeBefore(h);
        if (beforeH && beforeH->ple_EndZeit > o->ple_StartZeit) {
            // The transition in front moves along: its end limits the move.
            int32_t e = -*d;
            ClampEndEdgeDelta(h, &e);
            *d = -e;
        }
    }
}

void ClampTrackDelta(ProjektInfo* project, PlayListEntry* o, int32_t index, int32_t* t)
{
    if (!project || !o || !t)
        return;
    // With this mouse mode set, an object without the ripple mark keeps its track delta unchanged.
    if (IsMouseModeFlagSet(0x400, project) && !(o->ple_Flags & PLE_RIPPLE_MARK))
        return;
    if (IsTrackLayoutType(GetSettingsServices().GetTrackLayoutType())) {
        if (Media(o) & MF_VISUAL_MASK) {
            *t = 0;
        } else {
            // In this layout visual objects stay on their track, and others may not land on index
            // 0 or 3. From index 2, a delta of -2 would reach 0 and becomes -1; from index 1, a
            // delta of 2 would reach 3 and becomes 1.
            if (index + *t == 0)
                *t = 1 - index;
            if (index + *t == 3)
                *t = 2 - index;
        }
    }
    // The lower bound is tested last and so wins: with no tracks at all the target becomes 0, not
    // -1.
    const int32_t last = project->pi_SampleInfoCount - 1;
    if (index + *t > last)
        *t = last - index;
    if (index + *t < 0)
        *t = -index;
}

// ---- edge groups -----------------------------------------------------------

namespace {
// Refers to an object without owning it. An object deleted while it is in a group must not be
// checked afterwards.
struct EdgeMember : ListNode {
    PlayListEntry* object;
};
// Objects that shared an edge position when they were added. The key is that old position and does
// not follow later edits, which is what lets the check notice a difference.
struct EdgeGroup : ListNode {
    int32_t key;
    LONG memberCount;
    ListHeader members;
};

// Finds the group by linear search and creates it on first use. Transitions are left out because
// FitTransition sets their edges from their neighbours. Adding an object twice makes two members.
void AddToGroup(EdgeGroupList* groups, PlayListEntry* o, int32_t key)
{
    if (!groups || !o || IsTransitionObject(o))
        return;
    EdgeGroup* g = FirstEntry<EdgeGroup>(&groups->groups);
    while (g && g->key != key)
        g = NextEntry(g);
    if (!g) {
        g = new EdgeGroup{};
        g->key = key;
        NewList(&g->members, &g->memberCount);
        AddTailNode(&groups->groups, g, &groups->count, -2);
    }
    auto* m = new EdgeMember{};
    m->object = o;
    AddTailNode(&g->members, m, &g->memberCount, -2);
}

template <class Visit>
void ForEachMember(EdgeGroup* g, Visit visit)
{
    for (auto* m = FirstEntry<EdgeMember>(&g->members); m; m = NextEntry(m))
        visit(m->object);
}
} // namespace

EdgeGroupList::EdgeGroupList() { NewList(&groups, &count); }
EdgeGroupList::~EdgeGroupList() { FreeEdgeGroups(this); }

void AddToStartGroup(EdgeGroupList* groups, PlayListEntry* o)
{
    if (o)
        AddToGroup(groups, o, o->ple_StartZeit);
}

void AddToEndGroup(EdgeGroupList* groups, PlayListEntry* o)
{
    if (o)
        AddToGroup(groups, o, o->ple_EndZeit);
}

void AddToEdgeGroups(EdgeGroupList* startGroups, EdgeGroupList* endGroups, PlayListEntry* o)
{
    AddToStartGroup(startGroups, o);
    AddToEndGroup(endGroups, o);
}

// Run after an edit: objects that started together must still do so. If they do not, all move to
// the latest start found, so 1000 and 1040 both become 1040. A group with one member can never
// differ.
void CheckForStartChanges(EdgeGroupList* groups)
{
    if (!groups)
        return;
    for (auto* g = FirstEntry<EdgeGroup>(&groups->groups); g; g = NextEntry(g)) {
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        ForEachMember(g, [&](PlayListEntry* o) {
            lo = std::min(lo, o->ple_StartZeit);
            hi = std::max(hi, o->ple_StartZeit);
        });
        if (lo == hi || g->memberCount == 0)
            continue;
        TracePrintf("Playl::CheckForStartChanges: Help! StartZeiten are no longer the same!\n");
        ForEachMember(g, [&](PlayListEntry* o) {
            // An object that ends before the common start is not turned inside out but becomes
            // empty at its own end. The end sample is set from the new length, so sample and
            // timeline lengths stay equal.
            const int32_t start = std::min(o->ple_EndZeit, hi);
            o->ple_EndSample = o->ple_StartSample + o->ple_EndZeit - start;
            o->ple_StartZeit = start;
        });
    }
}

// The counterpart for ends takes the earliest one, so objects are again only shortened and never
// run past their material. An object that starts later than that end becomes empty.
void CheckForEndChanges(EdgeGroupList* groups)
{
    if (!groups)
        return;
    for (auto* g = FirstEntry<EdgeGroup>(&groups->groups); g; g = NextEntry(g)) {
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        ForEachMember(g, [&](PlayListEntry* o) {
            lo = std::min(lo, o->ple_EndZeit);
            hi = std::max(hi, o->ple_EndZeit);
        });
        if (lo == hi || g->memberCount == 0)
            continue;
        ForEachMember(g, [&](PlayListEntry* o) {
            const int32_t end = std::max(o->ple_StartZeit, lo);
            o->ple_EndSample = o->ple_StartSample + end - o->ple_StartZeit;
            o->ple_EndZeit = end;
        });
    }
}

void CheckForEdgeChanges(EdgeGroupList* startGroups, EdgeGroupList* endGroups)
{
    CheckForStartChanges(startGroups);
    CheckForEndChanges(endGroups);
}

void FreeEdgeGroups(EdgeGroupList* groups)
{
    if (!groups)
        return;
    // Frees groups and members but not the objects. The list is empty afterwards, so calling this
    // by hand before the destructor runs does no harm.
    while (ListNode* n = RemoveHeadNode(&groups->groups, &groups->count, -2)) {
        auto* g = static_cast<EdgeGroup*>(n);
        while (ListNode* m = RemoveHeadNode(&g->members, &g->memberCount, -2))
            delete static_cast<EdgeMember*>(m);
        delete g;
    }
}

// ---- crossfades and transitions -----------------------------------------

void ClearCrossfadePair(PlayListEntry* r, PlayListEntry* q, PlayListEntry* h)
{
    const bool rMarked = r && (r->ple_Flags & PLE_CROSSFADE_NEXT);
    const bool qMarked = q && (q->ple_Flags & PLE_CROSSFADE_PREV);
    // If neither side is marked there is nothing to undo, and the transition is not fitted either.
    if (!rMarked && !qMarked)
        return;
    if (r) {
        r->ple_Flags = (r->ple_Flags & ~PLE_CROSSFADE_NEXT) | PLE_REDRAW;
        // Only a fade that came from the overlap is reset; a fade without that flag survives the
        // end of the crossfade.
        if (r->ple_Flags3 & PLE3_OVERLAP_NEXT)
            r->ple_EndOffset = 0;
    }
    if (q) {
        q->ple_Flags = (q->ple_Flags & ~PLE_CROSSFADE_PREV) | PLE_REDRAW;
        if (q->ple_Flags3 & PLE3_OVERLAP_PREV)
            q->ple_StartOffset = 0;
    }
    // If the two objects no longer overlap, this drops the transition between them.
    FitTransition(h, r, q);
}

void SetCrossfadePair(PlayListEntry* r, PlayListEntry* q, PlayListEntry* h, bool force)
{
    if (r && q) {
        // Pictures do not crossfade into other kinds, nor sound into pictures.
        const bool rVisual = Media(r) & MF_VIDEO_PICTURE_TITLE_MASK, qVisual = Media(q) & MF_VIDEO_PICTURE_TITLE_MASK;
        const bool rAudio = Media(r) & 0x2B, qAudio = Media(q) & 0x2B;
        if ((rVisual && !qVisual) || (rAudio && !qAudio)) {
            ClearCrossfadePair(r, q, h);
            return;
        }
    }
    bool changed = false;
    // Both sides are marked together even if only one mark was missing, so a pair never stays half
    // marked.
    if ((r && !(r->ple_Flags & PLE_CROSSFADE_NEXT)) || (q && !(q->ple_Flags & PLE_CROSSFADE_PREV))) {
        if (r)
            r->ple_Flags |= PLE_CROSSFADE_NEXT;
        if (q)
            q->ple_Flags |= PLE_CROSSFADE_PREV;
        changed = true;
    }
    // Fitted even when the marks were already set, because the overlap may have changed its size.
    // It may drop h.
    FitTransition(h, r, q);
    if (changed || force) {
        MarkChanged(r);
        MarkChanged(q);
    } else if (r && q) {
        // With unchanged marks, a side is redrawn only if the overlap differs from the length it
        // has noted.
        const int32_t overlap = r->ple_EndZeit - q->ple_StartZeit;
        if (overlap != r->ple_TempEndOffset)
            MarkChanged(r);
        if (overlap != q->ple_TempStartOffset)
            MarkChanged(q);
    }
}

void FitTransitionObject(PlayListEntry* h, PlayListEntry* r, PlayListEntry* q) { FitTransition(h, r, q); }

void UpdateCrossfadeFlags(ProjektInfo* project, bool force)
{
    for (SampleInfo* t = FirstTrackOf(project); t; t = NextEntry(t))
        UpdateCrossfadeFlagsOnTrack(t, force);
}

// One pass in list order: r is the last object that is not a transition, and h a transition seen
// since then. Each object is paired with r, so with A at 0..1000, a transition and B at 800..2000,
// reaching B marks A and B and fits the transition to 800..1000. The track must not be null.
void UpdateCrossfadeFlagsOnTrack(SampleInfo* t, bool force)
{
    PlayListEntry* r = nullptr;
    PlayListEntry* h = nullptr;
    PlayListEntry* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList);
    while (o) {
        // Fitting may drop a transition: take the successor first.
        PlayListEntry* next = NextEntry(o);
        if (IsTransitionObject(o)) {
            h = o;
        } else {
            if (r && o->ple_StartZeit < r->ple_EndZeit)
                SetCrossfadePair(r, o, h, force);
            else if (r)
                ClearCrossfadePair(r, o, h);
            else if (h)
                SetCrossfadePair(nullptr, o, h, force);
            else
                ClearCrossfadePair(nullptr, o, nullptr);
            r = o;
            h = nullptr;
        }
        o = next;
    }
    // The last object has no partner behind it. A transition left over at the end of the track
    // belongs to it alone and is fitted to its end.
    if (r) {
        if (h)
            SetCrossfadePair(r, nullptr, h, force);
        else
            ClearCrossfadePair(r, nullptr, nullptr);
    }
}

// Tells which entries take a transition's place in the list order. It is wider than
// IsTransitionObject: effects and visual objects with the transition flag count too, though only
// real transitions are fitted to their neighbours.
bool LiesLikeTransition(const PlayListEntry* s)
{
    const uint32_t sm = Media(s);
    return IsTransitionObject(s) || (sm & MF_EFFECT) ||
           ((sm & MF_VISUAL_MASK) && (s->ple_Flags5 & PLE5_TRANSITION_VIDEO));
}

namespace {

// One step of UpdateCrossfadeFlagsOnTrack on a track without transitions.
void UpdateCrossfadePair(PlayListEntry* r, PlayListEntry* o)
{
    if (r && o && o->ple_StartZeit < r->ple_EndZeit)
        SetCrossfadePair(r, o, nullptr, false);
    else if (r || o)
        ClearCrossfadePair(r, o, nullptr);
}

} // namespace

void UpdateCrossfadesOfMovedObject(PlayListEntry* object, PlayListEntry* oldPrev, PlayListEntry* oldNext)
{
    PlayListEntry* prev = PrevEntry(object);
    PlayListEntry* next = NextEntry(object);
    // If the object left its old place, the neighbours it stood between now touch each other and
    // need their own check. With the same neighbours on both sides this pair still has the object
    // between them.
    if (prev != oldPrev || next != oldNext)
        UpdateCrossfadePair(oldPrev, oldNext);
    UpdateCrossfadePair(prev, object);
    UpdateCrossfadePair(object, next);
}

void ReorderTransitionObjects(ProjektInfo* project)
{
    for (SampleInfo* t = FirstTrackOf(project); t; t = NextEntry(t))
        ReorderTransitionObjectsOnTrack(t);
}

void ReorderTransitionObjectsOnTrack(SampleInfo* t)
{
    PlayListEntry* r = nullptr;
    PlayListEntry* q = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList);
    while (q) {
        PlayListEntry* s = NextEntry(q);
        if (!s)
            break;
        // The walk holds three entries in a row: r, q and s. An s that belongs in front of q is
        // one that starts with q and ends sooner, or a transition inside the overlap of r and q.
        // With r at 0..1000, q at 800..2000 and a transition at 800..1000 listed after q, the
        // transition moves between them.
        const bool sLikeTransition = LiesLikeTransition(s);
        const bool insideQ = sLikeTransition && s->ple_StartZeit == q->ple_StartZeit && s->ple_EndZeit < q->ple_EndZeit;
        const bool insideR = IsTransitionObject(s) && r && q->ple_StartZeit <= s->ple_StartZeit &&
                             s->ple_EndZeit <= r->ple_EndZeit;
        if (!insideQ && !insideR) {
            r = q;
            q = s;
            continue;
        }
        PlayListEntry* after = nullptr;
        {
            // Held to the end of this block, so that fitting, unlinking and relinking count as one
            // change to the list.
            CListAccess lock;
            bool dropped = false;
            if (IsTransitionObject(s) && r)
                dropped = FitTransition(s, r, q);
            // The successor is taken only after fitting. If s was dropped it may not be read any
            // more, so the walk goes on from q.
            after = dropped ? NextEntry(q) : NextEntry(s);
            if (!dropped && after && PrevEntry(after) == s) {
                RemoveNode(s, &t->si_PlayListEntryCount, -2);
                InsertNodeBefore(&t->si_PlayListEntryList, s, q, &t->si_PlayListEntryCount);
            }
        }
        r = q;
        q = after;
    }
}

// ---- current object ------------------------------------------------------

void ClearObjectFlagsInVIP(ProjektInfo* project, uint32_t bits, bool markChanged)
{
    ForEachObjectOfProject(project, [&](PlayListEntry* o) {
        // Objects that did not carry the bits are left alone, so only those whose look changes are
        // redrawn.
        if (o->ple_Flags3 & bits) {
            o->ple_Flags3 &= ~bits;
            if (markChanged)
                o->ple_Flags |= PLE_REDRAW;
        }
    });
}

PlayListEntry* SetCurrentObject(ProjektInfo* project, PlayListEntry* o, bool markChanged)
{
    // Clearing first keeps at most one current object in the project. Passing null for the object
    // just removes the mark.
    ClearObjectFlagsInVIP(project, PLE3_CURRENT, markChanged);
    if (!o)
        return nullptr;
    o->ple_Flags3 |= PLE3_CURRENT;
    if (markChanged)
        o->ple_Flags |= PLE_REDRAW;
    return o;
}

// ---- iteration ---------------------------------------------------------------

namespace {
// Steps over at most two transitions in a row, in the direction given by step. It stops by itself
// at the end of the list, as a null is not a transition.
template <class Step>
PlayListEntry* SkipTransitions(PlayListEntry* o, Step step)
{
    for (int i = 0; i < 2 && IsTransitionObject(o); ++i)
        o = step(o);
    return o;
}
PlayListEntry* Next(PlayListEntry* o) { return NextEntry(o); }
PlayListEntry* Prev(PlayListEntry* o) { return PrevEntry(o); }
} // namespace

PlayListEntry* GetFirstTrackObject(SampleInfo* track)
{
    return track ? SkipTransitions(FirstEntry<PlayListEntry>(&track->si_PlayListEntryList), Next) : nullptr;
}

PlayListEntry* GetLastTrackObject(SampleInfo* track)
{
    return track ? SkipTransitions(LastEntry<PlayListEntry>(&track->si_PlayListEntryList), Prev) : nullptr;
}

PlayListEntry* GetNextTrackObject(PlayListEntry* o) { return o ? SkipTransitions(NextEntry(o), Next) : nullptr; }
PlayListEntry* GetPrevTrackObject(PlayListEntry* o) { return o ? SkipTransitions(PrevEntry(o), Prev) : nullptr; }

// Counts only objects that are not transitions. With three objects and an index of 7 it returns
// the third and sets the index to 2. An empty track gives null and leaves the index alone; a null
// index gives the first object.
PlayListEntry* GetTrackObjectAt(SampleInfo* track, int32_t* index)
{
    PlayListEntry* o = GetFirstTrackObject(track);
    if (!o || !index)
        return o;
    int32_t steps = 0;
    while (steps < *index) {
        PlayListEntry* n = GetNextTrackObject(o);
        if (!n) {
            *index = steps; // past the end: the last object and its number
            return o;
        }
        o = n;
        ++steps;
    }
    return o;
}

// Searches the first track only, using the extents the views report. Where objects overlap the
// later one wins: at 900, with 0..1000 and 800..2000, the second is found. The end is exclusive,
// and index is written only on a hit.
PlayListEntry* FindTrackObjectAtX(ProjektInfo* project, int32_t position, int32_t* index)
{
    PlayListEntry* found = nullptr;
    int32_t number = 0;
    for (PlayListEntry* o = GetFirstTrackObject(FirstTrackOf(project)); o; o = GetNextTrackObject(o), ++number) {
        int32_t from = o->ple_StartZeit, to = o->ple_EndZeit;
        GetViewServices().GetObjectDisplayExtent(project, o, &from, &to);
        if (from > position)
            break;
        if (position < to) {
            found = o;
            if (index)
                *index = number;
        }
    }
    return found;
}

PlayListEntry* GetPrecedingTransition(PlayListEntry* o)
{
    PlayListEntry* p = o ? PrevEntry(o) : nullptr;
    return IsTransitionObject(p) ? p : nullptr;
}

PlayListEntry* GetFollowingTransition(PlayListEntry* o)
{
    PlayListEntry* n = o ? NextEntry(o) : nullptr;
    return IsTransitionObject(n) ? n : nullptr;
}

// ---- others ------------------------------------------------------------------

PlayListEntry* FindSelectedChannelPartner(ProjektInfo* project, PlayListEntry* o)
{
    // Only a source with exactly two sample lists can have a partner object for the other channel.
    if (!project || !o || !o->ple_PI || o->ple_PI->pi_SampleInfoCount != 2)
        return nullptr;
    PlayListEntry* partner = nullptr;
    ForEachObjectOfProject(project, [&](PlayListEntry* x) {
        // The partner plays the same sample span from the other sample list of the same source.
        // The first match is kept, as the walk itself cannot stop.
        if (!partner && x != o && (x->ple_Flags & PLE_SELECTED) && x->ple_PI == o->ple_PI && x->ple_SI != o->ple_SI &&
            x->ple_StartSample == o->ple_StartSample && x->ple_EndSample == o->ple_EndSample)
            partner = x;
    });
    return partner;
}

// Mirrors the object's sample span into the range of its source project, so the source shows what
// the object plays.
void SetSourceRangeFromObject(ProjektInfo* source, PlayListEntry* o)
{
    if (!source || !o)
        return;
    int64_t a = o->ple_StartSample, b = o->ple_EndSample;
    const int64_t loop = LoopLength(o);
    if (IsLooped(o) && loop != 0) {
        // Brings a position back into the first loop turn. With a loop start of 1000 and a loop of
        // 400, 1900 is two full turns in and becomes 1100. Positions before the loop stay as they
        // are.
        auto fold = [&](int64_t p) {
            if (p > o->ple_LoopStart)
                p -= ((p - o->ple_LoopStart) / loop) * loop;
            return p;
        };
        a = fold(a);
        b = fold(b);
    }
    // Folding can swap the order of the two: 1300 and 1500 become 1300 and 1100, so the smaller
    // one is taken as the left side.
    source->RangeInfo.ri_Left = Clamp32(std::min(a, b));
    source->RangeInfo.ri_Right = Clamp32(std::max(a, b));
    // The level pair follows the range; an object made from the range takes
    // the third word as its upper and the fourth as its lower bound. (In an
    // arrangement those words mark the block's tracks instead.)
    if (source->pi_Kind == PROJEKT_KIND_VIP)
        return;
    const SampleInfo* first = FirstEntry<SampleInfo>(&source->pi_SampleInfoList);
    // The level pair comes from the object's own bounds or, for other level sources, from the
    // extremes of the first sample list. Without such a list the old pair stays.
    if (source->pi_LevelSource == 0) {
        source->RangeInfo.ri_FirstTrack = o->ple_UpperBound;
        source->RangeInfo.ri_LastTrack = o->ple_LowerBound;
    } else if (first) {
        source->RangeInfo.ri_FirstTrack = first->si_MaxValue;
        source->RangeInfo.ri_LastTrack = first->si_MinValue;
    }
    if (SampleBase)
        SampleBase->sb_CurrentWaveProjekt = source;
}

void ClearTrackRedrawFlags(ProjektInfo* project)
{
    for (SampleInfo* t = FirstTrackOf(project); t; t = NextEntry(t)) {
        t->si_RedrawTrack = 0;
        t->si_RedrawAll = 0;
    }
}

void RedrawTwoTracks(ProjektInfo* project, int32_t a, int32_t b)
{
    // The drawing function is optional, so it is tested before use. If both indices name the same
    // track it is drawn once.
    if (!project || !GetViewServices().DrawTrackInViews)
        return;
    GetViewServices().DrawTrackInViews(project, a);
    if (b != a)
        GetViewServices().DrawTrackInViews(project, b);
}
