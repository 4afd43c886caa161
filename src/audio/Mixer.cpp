/*
 * Mixes one block of a project, from single objects up to the master buffer, in interleaved stereo
 * floats. MixAllTracks goes through the tracks: it settles whether a track's block is overwritten
 * or cleared and added to, lets MixObject read, shape and add the objects, then passes the result
 * through the track stage, the buses, the meters and into the master. The store decision has to
 * come first, since it also refreshes the effective object times and effect tail bits that
 * MixObject reads. A pair of mono tracks shares one track buffer, left in channel 0 and right in
 * channel 1, and enters the master when the right track is reached. Positions and counts are in
 * frames, while the gain, fade and add routines count elements, two to a frame.
 */
#include "audio/Mixer.h"

#include "audio/FusedRegion.h"
#include "audio/MixHooks.h"
#include "audio/MixKernels.h"
#include "audio/MixerChannel.h"
#include "audio/ObjectCurves.h"
#include "audio/ObjectReader.h"
#include "audio/PlayUnit.h"
#include "audio/ShapeKernels.h"
#include "platform/win32/Vectorise.h"
#include "core/Logger.h"
#include "listeners/ViewServices.h"
#include "listeners/MusicServices.h"
#include "audio/EffectServices.h"
#include "listeners/ModelServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(TEV_AVX2_DISPATCH)
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kNoAudioKinds = MF_MIDI | MF_VIDEO | MF_PICTURE | MF_EFFECT | MF_TITLE;

// An entry without a sample record counts as having no audio, which also spares later steps the
// null check.
bool HasNoAudio(const PlayListEntry* object)
{
    return !object->ple_SI || (object->ple_SI->si_MediaFlags & kNoAudioKinds);
}

// The project's solo state, looked up once for a whole mixed block rather
// than for every track and object in it.
struct SoloView {
    bool objectMode = false; // only the two solo objects play
    const PlayListEntry* objects[2] = {nullptr, nullptr};

    // An empty slot matches no object: with one slot filled only that object plays, and with both
    // empty nothing does.
    bool Excludes(const PlayListEntry* object) const
    {
        return objectMode && objects[0] != object && objects[1] != object;
    }
};

// Object solo can be switched on by the mix state or by bit 0x80 of the play mode. Without a mix
// state the default view excludes nothing, whatever the play mode says.
SoloView SoloOf(ProjektInfo* project)
{
    SoloView view;
    if (ProjectMixState* s = GetProjectMixState(project)) {
        view.objectMode = s->soloObjectMode || (project->pi_PlayMode & 0x80);
        view.objects[0] = s->soloObjects[0];
        view.objects[1] = s->soloObjects[1];
    }
    return view;
}

// Solo of objects overrides the track flags altogether. Otherwise SI_TRACK_SOLO_MUTED silences in
// any combination, while SI_MUTED gives way to the track's own solo: muted and solo plays, muted
// alone does not.
bool Silenced(const SoloView& solo, const SampleInfo* track)
{
    if (solo.objectMode)
        return false;
    const uint32_t f = track->si_Flags;
    return (f & SI_TRACK_SOLO_MUTED) || ((f & SI_MUTED) && !(f & SI_TRACK_SOLO));
}

// The end of an object for the mixer: its effective end, or the start of a next
// object that starts earlier without crossfading.
int64_t MixEnd(const PlayListEntry* object)
{
    // An object ending at 1000 whose next one starts at 800 without the crossfade flag is mixed up
    // to 800. Only the direct neighbour in the list is looked at.
    int64_t e = object->ple_TempEndZeit;
    auto* next = NextEntry(const_cast<PlayListEntry*>(object));
    if (next && !(next->ple_Flags & PLE_CROSSFADE_PREV) && next->ple_StartZeit < object->ple_TempEndZeit)
        e = next->ple_StartZeit;
    return e;
}

bool HasObjects(SampleInfo* track)
{
    return track && FirstEntry<PlayListEntry>(&track->si_PlayListEntryList) != nullptr;
}

// The service is an optional hook; without one there is nothing to stop.
void StopChains(PlayListEntry* object)
{
    if (const auto& stop = GetEffectServices().StopObjectChains)
        stop(object);
}

// The stored byte reaches from -128 to 127, but the fade laws work with a percentage.
int ClampShape(int8_t s) { return std::clamp<int>(s, -100, 100); }

void FadeQuadratic(float* p, int32_t elements, float a, float b, int shape, int32_t fadeElements, int32_t e)
{
    ScaleByQuadraticFade(p, elements, MakeQuadraticFadeLaw(a, b, shape, fadeElements, e));
}

void FadeCosine(float* p, int32_t elements, float volume, int shape, int32_t fadeElements, int32_t e, bool in)
{
    const double k = shape / 100.0;
    const double F = fadeElements;
    // Brings a volume on the 0..65535 scale to 0..1.
    const float v = volume * 1.5259022e-05f;
    for (int32_t i = 0; i < elements; ++i) {
        const double n = e + i;
        const double c = std::cos(3.1415925 * n / F);
        const double g = in ? k * (1.0 - c) / 2.0 + (1.0 - k) * n / F : k * (1.0 + c) / 2.0 + (1.0 - k) * (F - n) / F;
        p[i] *= static_cast<float>(v * g);
    }
}

} // namespace

// Sets the effective end and fade lengths that the mix works with. Without the view service the
// stored values are taken over as they are, so overlaps of neighbours do not shorten anything.
void UpdateTrackOverlapsForMix(ProjektInfo* project, SampleInfo* track)
{
    if (const auto& update = GetViewServices().UpdateTrackOverlaps) {
        update(project, track);
        return;
    }
    for (PlayListEntry* o : ObjectsOf(track)) {
        o->ple_TempEndZeit = o->ple_EndZeit;
        o->ple_TempStartOffset = o->ple_StartOffset;
        o->ple_TempEndOffset = o->ple_EndOffset;
    }
}

// Looks up the solo state on each call; the mix itself uses Silenced with one view for the whole
// block.
bool IsTrackSilenced(ProjektInfo* project, SampleInfo* track) { return Silenced(SoloOf(project), track); }

namespace {
// A mono track also answers for its partner, the previous track for a right one and otherwise the
// next. The pair is added to the master at its right track, so that track has to pass even when
// only the left one can be heard.
bool FeedsMaster(const SoloView& solo, SampleInfo* track)
{
    auto audible = [&](SampleInfo* t) { return t && !Silenced(solo, t) && HasObjects(t); };
    if (track->si_Channels != 1)
        return audible(track);
    if (audible(track))
        return true;
    if (track->si_MediaFlags & MF_TRACK_R)
        return audible(PrevEntry(track));
    return audible(NextEntry(track));
}
} // namespace

// The factor is on a scale where 65535 means unity, and that value returns without touching the
// buffer. 32768 comes to about one half.
TEV_VECTOR_CLONES
void ApplyGain(float* buffer, int32_t elementIndex, int32_t elementCount, float factor)
{
    if (factor == 65535.0f)
        return;
    const float g = factor * 1.5259022e-05f;
    float* p = buffer + elementIndex;
    for (int32_t i = 0; i < elementCount; ++i)
        p[i] *= g;
}

namespace {
// One fade over its region: the cosine or quadratic curve by the object's flag.
void ApplyFade(float* buffer, int32_t elementIndex, PlayListEntry* object, int32_t fadeElements, int32_t startElement,
               int32_t elementCount, bool in)
{
    // The fade laws carry the object's volume as well, so when this returns early the volume is
    // not applied either.
    if (fadeElements <= 0 || elementCount <= 0)
        return;
    const int shape = ClampShape(in ? object->ple_FadeInShape : object->ple_FadeOutShape);
    const float v = static_cast<float>(object->ple_Volume);
    // Bit 0x2000000 selects the cosine for the fade-in and 0x4000000 for the fade-out. fadeLaw in
    // MixObject tests the same bits and has to agree with this.
    if (object->ple_Flags & (in ? 0x2000000u : 0x4000000u))
        FadeCosine(buffer + elementIndex, elementCount, v, shape, fadeElements, startElement, in);
    else
        FadeQuadratic(buffer + elementIndex, elementCount, in ? 0.0f : v, in ? v : 0.0f, shape, fadeElements,
                      startElement);
}
} // namespace

void ApplyFadeIn(float* buffer, int32_t elementIndex, PlayListEntry* object, SampleInfo*, int32_t fadeElements,
                 int32_t startElement, int32_t elementCount)
{
    ApplyFade(buffer, elementIndex, object, fadeElements, startElement, elementCount, true);
}

void ApplyFadeOut(float* buffer, int32_t elementIndex, PlayListEntry* object, SampleInfo*, int32_t fadeElements,
                  int32_t startElement, int32_t elementCount)
{
    ApplyFade(buffer, elementIndex, object, fadeElements, startElement, elementCount, false);
}

void AddStereoToTrack(const float* source, int32_t sourceElement, float* target, int32_t targetElement,
                      int32_t elementCount, int32_t balance, int32_t, bool store)
{
    AddStereoFloat(source + sourceElement, target + targetElement, elementCount, balance, store);
}

// Writes one channel of the target and leaves the other alone, because it may already hold the
// partner track. The source is read at its even elements for either side, so a right track also
// takes channel 0 of the object's sound.
TEV_VECTOR_CLONES
void AddMonoToTrack(const float* source, int32_t sourceIndex, float* target, int32_t targetElement,
                    int32_t elementCount, int32_t side, int32_t, bool store)
{
    // A stored block skipped the clearing of this channel: store, never add to stale data.
    const int channel = side == -32768 ? 0 : 1;
    const int32_t frames = elementCount / 2;
    float* t = target + targetElement + channel;
    const float* x = source + sourceIndex;
    if (store)
        for (int32_t i = 0; i < frames; ++i)
            t[2 * i] = x[2 * i];
    else
        for (int32_t i = 0; i < frames; ++i)
            t[2 * i] += x[2 * i];
}

namespace {
#if defined(TEV_AVX2_DISPATCH)
// Four frames a step with the per-frame gains (l0 + lStep k, r0 + rStep k)
// worked out exactly as the scalar loop does. Returns the frames done.
template <bool Store>
__attribute__((target("avx2"))) int32_t PanRampAddAvx2(const float* x, float* t, int32_t n, float l0, float lStep,
                                                       float r0, float rStep)
{
    // The gains lie in left, right pairs, so one register serves four frames.
    const __m256 g0 = _mm256_setr_ps(l0, r0, l0, r0, l0, r0, l0, r0);
    const __m256 step = _mm256_setr_ps(lStep, rStep, lStep, rStep, lStep, rStep, lStep, rStep);
    const __m256 four = _mm256_set1_ps(4.0f);
    __m256 k = _mm256_setr_ps(0, 0, 1, 1, 2, 2, 3, 3); // frame indices stay exact below 2^24
    int32_t i = 0;
    // Stops at the last full group of four; the caller's scalar loop goes on from the returned
    // index. With 10 frames, 8 are done here and 2 there.
    for (; i + 4 <= n; i += 4) {
        const __m256 y = _mm256_mul_ps(_mm256_loadu_ps(x + 2 * i), _mm256_add_ps(g0, _mm256_mul_ps(step, k)));
        if constexpr (Store)
            _mm256_storeu_ps(t + 2 * i, y);
        else
            _mm256_storeu_ps(t + 2 * i, _mm256_add_ps(_mm256_loadu_ps(t + 2 * i), y));
        k = _mm256_add_ps(k, four);
    }
    return i;
}
#endif

// Adds n frames with the scaled channel's gain ramping from g0 to g1; the
// other channel's gain stays 1, so one loop serves both sides.
void PanRampAdd(const float* x, float* t, int32_t n, int channel, float g0, float g1, bool store)
{
    // Also keeps the division below from meeting zero; a pan ramp split at its very start or end
    // arrives here with no frames.
    if (n <= 0)
        return;
    // g1 itself is not reached, as it belongs to the first frame of the next ramp. From 1 to 0
    // over 4 frames the gains are 1, 0.75, 0.5 and 0.25.
    const float step = (g1 - g0) / static_cast<float>(n);
    const float l0 = channel == 0 ? g0 : 1.0f, lStep = channel == 0 ? step : 0.0f;
    const float r0 = channel == 1 ? g0 : 1.0f, rStep = channel == 1 ? step : 0.0f;
    int32_t i = 0;
#if defined(TEV_AVX2_DISPATCH)
    // Asked once per process, then remembered.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // Four frames are read before they are written: the same block or apart.
    const bool apart = x == t || x + 2 * static_cast<int64_t>(n) <= t || t + 2 * static_cast<int64_t>(n) <= x;
    if (avx2 && apart)
        i = store ? PanRampAddAvx2<true>(x, t, n, l0, lStep, r0, rStep)
                  : PanRampAddAvx2<false>(x, t, n, l0, lStep, r0, rStep);
#endif
    if (store) { // stale data below: overwrite, never scale it
        for (; i < n; ++i) {
            const float k = static_cast<float>(i);
            t[2 * i] = x[2 * i] * (l0 + lStep * k);
            t[2 * i + 1] = x[2 * i + 1] * (r0 + rStep * k);
        }
        return;
    }
    for (; i < n; ++i) {
        const float k = static_cast<float>(i);
        t[2 * i] += x[2 * i] * (l0 + lStep * k);
        t[2 * i + 1] += x[2 * i + 1] * (r0 + rStep * k);
    }
}
} // namespace

// Breaks the pan curve into ramps in which one channel changes and the other stays at full level.
// first counts from the start of the asked range, not from the start of the curve.
void ForEachPanRamp(PlayListEntry* object, SampleInfo* track, int32_t from, int32_t to,
                    FunctionRef<void(int32_t first, int32_t frames, int channel, float g0, float g1)> ramp)
{
    constexpr float q = 1.0f / 32768.0f;
    WalkCurveSegments(object, track, CURVE_PAN, from, to, [&](int32_t start, int32_t end, int32_t vs, int32_t ve) {
        const int32_t first = start - from;
        const int32_t frames = end - start;
        // v >= 0 attenuates the right channel, v < 0 the left one.
        auto gainOf = [&](int32_t v) { return v >= 0 ? (32767 - v) * q : (32767 + v) * q; };
        auto sideOf = [](int32_t v) { return v >= 0 ? 1 : 0; };
        // Both ends on the same side of the centre: the same channel is attenuated throughout, so
        // one ramp is enough.
        if ((vs >= 0) == (ve >= 0)) {
            ramp(first, frames, sideOf(vs), gainOf(vs), gainOf(ve));
            return;
        }
        // The curve crosses the centre, where both channels are at full level, and the attenuated
        // channel changes there. From 16384 to -8192 over 300 frames the crossing is at 16384 *
        // 300 / 24576 = 200. The divisor cannot be zero since the signs differ, and the 64-bit
        // product keeps long segments from overflowing.
        const int32_t split = static_cast<int32_t>(static_cast<int64_t>(vs) * frames / (vs - ve));
        ramp(first, split, sideOf(vs), gainOf(vs), 32767 * q);
        ramp(first + split, frames - split, sideOf(ve), 32767 * q, gainOf(ve));
    });
}

// Source and target move on together by the ramp's first frame, doubled because they are indexed
// by element.
void ApplyPanCurveAndAdd(const float* source, int32_t sourceElement, float* target, int32_t targetElement,
                         int32_t curveFrom, int32_t curveTo, SampleInfo* track, PlayListEntry* object, int32_t, int,
                         bool store)
{
    ForEachPanRamp(object, track, curveFrom, curveTo, [&](int32_t first, int32_t n, int channel, float g0, float g1) {
        PanRampAdd(source + sourceElement + 2 * first, target + targetElement + 2 * first, n, channel, g0, g1, store);
    });
}

TEV_VECTOR_CLONES
void AddTrackToMaster(float* master, const float* track, int32_t offset, int32_t count)
{
    float* m = master + 2 * static_cast<int64_t>(offset);
    const float* t = track + 2 * static_cast<int64_t>(offset);
    for (int32_t i = 0; i < 2 * count; ++i)
        m[i] += t[i];
}

namespace {
// Tells whether this object alone fills the block, which allows the track buffer to be overwritten
// without clearing. Take an object from 0 to 10000 with a fade-in of 100 and a fade-out of 500:
// the block 512..1024 lies in its body and gives 1, while 9800..10312 runs past its end, gives 0
// and takes bit 0 of word back.
int CoversBlock(const SoloView& solo, PlayListEntry* object, int32_t count, int32_t blockStart, uint32_t* word)
{
    const int64_t blockEnd = static_cast<int64_t>(blockStart) + count;
    // Bit 1 marks a fresh block. Only then are the effects asked whether they ring on; the answer
    // stays in bit 0 of ple_EffectTail for the following blocks and for MixObject.
    if (*word & 0x2) {
        const bool tail = GetEffectServices().HasActiveTailEffect(object) || object->ple_DxChain;
        object->ple_EffectTail = (object->ple_EffectTail & ~1u) | (tail ? 1u : 0u);
    }
    const bool tail = object->ple_EffectTail & 1u;
    const int64_t objectStart = object->ple_StartZeit;
    const int64_t objectEnd = object->ple_TempEndZeit;
    int64_t mixEnd = MixEnd(object);
    if (tail)
        mixEnd += EFFECT_TAIL_LENGTH;
    // Most objects of a track lie outside the block: that answer first, before
    // the look-ups of the solo state and the sample.
    if (objectStart > blockEnd || mixEnd < blockStart)
        return 0;
    if (solo.Excludes(object))
        return 0;
    if (!object->ple_SI || (object->ple_SI->si_MediaFlags & (MF_MIDI | MF_VIDEO | MF_FREE_LENGTH_MASK)))
        return 0;
    const int64_t fadeInEnd = objectStart + object->ple_TempStartOffset;
    const int64_t fadeOutStart = objectEnd - object->ple_TempEndOffset;
    // A block touched by the fade-in may begin before the object does, and in a crossfade the
    // previous object still sounds. It therefore has to be cleared and added to.
    if (objectStart <= blockEnd && blockStart <= std::min(mixEnd, fadeInEnd)) {
        *word &= ~1u;
        return 0;
    }
    // The block must lie wholly in the body or wholly in the fade-out.
    if ((fadeInEnd <= blockStart && blockEnd <= std::min(mixEnd, fadeOutStart)) ||
        (fadeOutStart <= blockStart && blockEnd <= std::min(mixEnd, objectEnd)))
        return 1;
    if (blockEnd < objectEnd || std::min(mixEnd, objectEnd + EFFECT_TAIL_LENGTH) < blockStart)
        return 0;
    *word &= ~1u;
    return 0;
}

void DecideStoreMode(const SoloView& solo, ProjektInfo* project, SampleInfo* track, int32_t blockStart, int32_t count,
                     uint32_t* word)
{
    *word &= ~1u;
    // The effective times are not refreshed on this path. That suffices because MixAllTracks does
    // not mix the objects of a silenced track.
    if (Silenced(solo, track))
        return;
    // Has to run before CoversBlock, which reads the effective end and fade lengths, and before
    // the track's objects are mixed for this block.
    UpdateTrackOverlapsForMix(project, track);
    // Objects are asked in list order. A later one can withdraw the bit that an earlier one has
    // earned.
    for (PlayListEntry* o : ObjectsOf(track))
        if (CoversBlock(solo, o, count, blockStart, word))
            *word |= 1u;
}
} // namespace

void DecideTrackStoreMode(PlayUnit*, ProjektInfo* project, SampleInfo* track, int32_t blockStart, int32_t count,
                          uint32_t* word)
{
    // Callers outside the block mix have no shared solo view, so one is looked up here.
    DecideStoreMode(SoloOf(project), project, track, blockStart, count, word);
}

namespace {
// One object into its track; ts is the track's mix state (null: looked up
// when the object reaches the block). `reached` is set when the object may
// have written to the track buffer.
int MixObject(const SoloView& solo, TrackMixState* ts, PlayUnit* unit, PlayState* playState, PlayListEntry* object,
              SampleInfo* track, float* objectBuffer, float* trackBuffer, int32_t count, int32_t offset,
              int32_t blockStart, bool store, bool& reached)
{
    // Returns 0 only when reading or the fused pass fails, which ends the whole mix. An object
    // that has nothing to add returns 1. What remains is split into fade-in, body, fade-out and
    // effect tail, each clipped to the block and handled in that order.
    ProjektInfo* project = playState->project;
    const int64_t blockEnd = static_cast<int64_t>(blockStart) + count;
    const int64_t objectStart = object->ple_StartZeit;
    if (objectStart > blockEnd) // later objects: decided on the record's first lines
        return 1;
    const int64_t objectEnd = object->ple_TempEndZeit;
    const int64_t fadeInEnd = objectStart + object->ple_TempStartOffset;
    const int64_t fadeOutStart = objectEnd - object->ple_TempEndOffset;
    // A tail is added only when playing forwards; in reverse the object's end comes first and
    // there is nothing to ring on after it.
    const int64_t tail = ((object->ple_EffectTail & 1u) && playState->speed >= 0.0) ? EFFECT_TAIL_LENGTH : 0;
    const int64_t mixEnd = MixEnd(object) + tail;
    // Outside the block first: the cheapest answer, and the usual one.
    if (!(objectStart <= blockEnd && blockStart <= mixEnd))
        return 1;
    if (HasNoAudio(object) || solo.Excludes(object))
        return 1;
    // With fades longer than the object, the fade-in would end after the fade-out begins and the
    // regions below would overlap. Such an object is left out and traced.
    if (objectEnd - objectStart < static_cast<int64_t>(object->ple_TempStartOffset) + object->ple_TempEndOffset) {
        TracePrintf(
            "***************************** PLE->ple_TempStartOffset+PLE->ple_TempEndOffset) > "
            "(PLE->ple_TempEndZeit-PLE->ple_StartZeit)***\n");
        return 1;
    }
    // Set before anything is written, so that a caller finding it false can rely on an untouched
    // track buffer.
    reached = true;
    MixTrack& mt = *(ts ? ts : GetTrackMixState(track))->mixTrack;
    // Moves mt_Volume onto the gain scale of ApplyGain: 32767 becomes 65535, which is unity, and
    // -32768 becomes 0.
    const float trackGain = static_cast<float>(mt.mt_Volume + 32768);
    // Track and object volume in one factor. For mt_Volume 0 and ple_Volume 32768 it is 32768 *
    // 32768 / 65535, about 16384 or a quarter of full level.
    const float bodyGain = static_cast<float>(mt.mt_Volume + 32768) * static_cast<float>(object->ple_Volume) *
                           1.5259022e-05f;
    const int32_t shift = project->pi_ShiftBits;
    const bool hasPanCurve = [&] {
        thread_local std::vector<MixCurvePoint> points; // reused: no allocation per block
        return GetModelServices().GetActiveCurve(object, CURVE_PAN, points) && !points.empty();
    }();

    // A stored region that is a plain copy (stereo, centred, no pan curve) is
    // worked on right in the track buffer: the copy the add would make falls
    // away (AddStereoFloat skips a block added to itself).
    const bool inPlace = store && track->si_Channels != 1 && !hasPanCurve && mt.mt_Pan == 0;
    float* work = inPlace ? trackBuffer : objectBuffer;

    // A region [from, to) clipped to the block: its start f, length n and frame index j.
    struct Region {
        int64_t f;
        int32_t n;
        int32_t j;
    };
    // For a block 1000..1512 at offset 0, the region 1200..2000 becomes f 1200, n 312 and j 200. A
    // region outside the block gets n 0, and its f and j must not be used then.
    auto clip = [&](int64_t from, int64_t to) {
        const int64_t f = std::max<int64_t>(from, blockStart);
        const int64_t e = std::min<int64_t>(to, blockEnd);
        return Region{f, static_cast<int32_t>(std::max<int64_t>(0, e - f)),
                      static_cast<int32_t>(f - blockStart + offset)};
    };
    // Turns a project position into one in the object's sample, the scale on which the curves are
    // read: ple_StartSample plus the distance from the object's start, never below 0.
    auto curvePos = [&](int64_t f) {
        return static_cast<int32_t>(std::max<int64_t>(0, object->ple_StartSample - objectStart + f));
    };
    // A pan curve takes the place of the track's balance: mt_Pan counts only on the last branch.
    // When work is the track buffer itself, that branch has nothing left to copy.
    auto addToTrack = [&](const Region& r, bool tailRegion) {
        const int32_t e = 2 * r.j;
        if (!tailRegion && track->si_Channels == 1)
            AddMonoToTrack(work, e, trackBuffer, e, 2 * r.n, (track->si_MediaFlags & MF_TRACK_L) ? -32768 : 32767,
                           shift, store);
        else if (!tailRegion && hasPanCurve)
            ApplyPanCurveAndAdd(work, e, trackBuffer, e, curvePos(r.f), curvePos(r.f) + r.n, track, object, shift,
                                track->si_Channels, store);
        else
            AddStereoToTrack(work, e, trackBuffer, e, 2 * r.n, mt.mt_Pan, shift, store);
    };

    // The fused pass: read, curve, fade, gain and add in one go where the
    // object allows it. A stereo track takes the result straight, weighed by
    // the pan curve or the track's balance; a mono track from the object buffer.
    const bool fusable = CanFuseObject(playState, object);
    const bool direct = track->si_Channels != 1;
    // Done means that the region has reached the track and the caller skips its own steps.
    // NotPlain sends the caller through the separate read, shape and add, and Failed ends the mix.
    auto fused = [&](const Region& r, bool curves, int32_t c0, float m, const QuadraticFadeLaw* fade, float fixedFactor,
                     bool effects) {
        RegionGainLaws laws;
        if (fade) {
            laws.fade = true;
            laws.fadeLaw = *fade;
        }
        laws.fixed = GainFactorActs(fixedFactor);
        laws.fixedGain = GainOfFactor(fixedFactor);
        float* target = (direct ? trackBuffer : work) + 2 * static_cast<int64_t>(r.j);
        // A mono track's result goes to the object buffer first, which holds leftovers of earlier
        // work, so it is always overwritten. Whether the track is stored or added to is then
        // decided in addToTrack.
        laws.store = direct ? store : true;
        // A balance of 16384 halves the left channel and leaves the right at 1; -16384 does the
        // reverse.
        if (direct && !hasPanCurve && mt.mt_Pan != 0) { // AddStereoFloat's balance
            const int32_t b = mt.mt_Pan;
            const float g = b < 0 ? static_cast<float>(b + 32768) * (1.0f / 32768.0f)
                                  : static_cast<float>(32768 - b) * (1.0f / 32768.0f);
            laws.weighed = true;
            laws.left = b > 0 ? g : 1.0f;
            laws.right = b < 0 ? g : 1.0f;
        }
        const FusedResult result = ShapeRegionFused(object, track, target, r.n, r.f, curves, direct && hasPanCurve, c0,
                                                    m, laws);
        if (result == FusedResult::Done) {
            if (effects) // neutral here (no balance, no chain) but for its bookkeeping
                ApplyObjectEffects(object, work, r.n, 2 * r.j);
            if (!direct)
                addToTrack(r, false);
        }
        return result;
    };
    // The fade a region gets: none, the quadratic law, or one the fused pass
    // does not take (cosine).
    auto fadeLaw = [&](QuadraticFadeLaw& law, int32_t fadeElements, int32_t startElement, int32_t elementCount,
                       bool in) {
        if (fadeElements <= 0 || elementCount <= 0)
            return 0;
        if (object->ple_Flags & (in ? 0x2000000u : 0x4000000u))
            return -1;
        const float v = static_cast<float>(object->ple_Volume);
        law = MakeQuadraticFadeLaw(in ? 0.0f : v, in ? v : 0.0f,
                                   ClampShape(in ? object->ple_FadeInShape : object->ple_FadeOutShape), fadeElements,
                                   startElement);
        return 1;
    };

    // Fade-in.
    Region r = clip(objectStart, std::min(mixEnd, fadeInEnd));
    if (r.n > 0) {
        const bool active = !(object->ple_PlayFlags & PLE_PLAY_NO_FADE_IN);
        const int32_t c0 = curvePos(r.f);
        const int32_t fadeElements = 2 * object->ple_TempStartOffset;
        // How far into the fade the block begins, in elements: an object starting at 1000 and a
        // block at 1256 give 512. A block that begins before the object gives 0.
        const auto startElement = static_cast<int32_t>(2 * std::max<int64_t>(0, blockStart - objectStart));
        QuadraticFadeLaw law;
        const int fade = active ? fadeLaw(law, fadeElements, startElement, 2 * r.n, true) : 0;
        FusedResult result = FusedResult::NotPlain;
        // 65535 is the neutral volume: an active fade already carries ple_Volume in its law, and
        // handing it over here as well would count it twice.
        if (fusable && fade >= 0)
            result = fused(r, true, c0, active ? 65535.0f : static_cast<float>(object->ple_Volume),
                           fade ? &law : nullptr, trackGain, true);
        if (result == FusedResult::Failed)
            return 0;
        if (result == FusedResult::NotPlain) {
            if (!ReadObjectAudio(unit, playState, object, track, work, r.n, static_cast<int32_t>(r.f), r.j, blockStart,
                                 true))
                return 0;
            // True means that the curves have already brought the volume in, so the fixed gain
            // below must be skipped.
            const bool volume = ApplyObjectCurves(work, 2 * r.j, r.n, c0, c0 + r.n, track, object, active);
            if (active)
                ApplyFadeIn(work, 2 * r.j, object, track, fadeElements, startElement, 2 * r.n);
            if (!volume)
                ApplyGain(work, 2 * r.j, 2 * r.n, trackGain);
            // The effects get the object's finished level, gain included, and run before the sound
            // is joined with the rest of the track.
            ApplyObjectEffects(object, work, r.n, 2 * r.j);
            addToTrack(r, false);
        }
    }
    // Body.
    r = clip(fadeInEnd, std::min(mixEnd, fadeOutStart));
    if (r.n > 0) {
        const int32_t c0 = curvePos(r.f);
        FusedResult result = FusedResult::NotPlain;
        if (fusable)
            result = fused(r, true, c0, static_cast<float>(object->ple_Volume), nullptr, bodyGain, true);
        if (result == FusedResult::Failed)
            return 0;
        if (result == FusedResult::NotPlain) {
            if (!ReadObjectAudio(unit, playState, object, track, work, r.n, static_cast<int32_t>(r.f), r.j, blockStart,
                                 true))
                return 0;
            if (!ApplyObjectCurves(work, 2 * r.j, r.n, c0, c0 + r.n, track, object, false))
                ApplyGain(work, 2 * r.j, 2 * r.n, bodyGain);
            ApplyObjectEffects(object, work, r.n, 2 * r.j);
            addToTrack(r, false);
        }
    }
    // Fade-out.
    r = clip(fadeOutStart, std::min(mixEnd, objectEnd));
    if (r.n > 0) {
        const bool fades = object->ple_TempEndOffset != 0 && (track->si_Flags & SI_TRACK_END_FADES);
        // Both regions begin at the same frame and differ only in length. With a fade-out from 900
        // to 1000, a next object cutting in at 950 and a block 800..1312, r has 50 frames and w
        // has 100.
        const Region w = clip(fadeOutStart, objectEnd); // not limited by the mix end
        const bool active = !(object->ple_PlayFlags & PLE_PLAY_NO_FADE_OUT);
        const int32_t c0 = curvePos(w.f);
        const int32_t fadeElements = 2 * object->ple_TempEndOffset;
        const auto startElement = static_cast<int32_t>(2 * std::max<int64_t>(0, blockStart - fadeOutStart));
        FusedResult result = FusedResult::NotPlain;
        // The fade works past the mix end when a next object cuts in: never in the track buffer then.
        if (fades && w.n != r.n) {
            // Shaping w in the track buffer would also scale frames beyond r, which are not this
            // object's to change.
            work = objectBuffer;
        } else if (fusable) {
            QuadraticFadeLaw law;
            const int fade = fades && active ? fadeLaw(law, fadeElements, startElement, 2 * w.n, false) : 0;
            if (fade >= 0)
                result = fused(r, fades, c0, active ? 65535.0f : static_cast<float>(object->ple_Volume),
                               fade ? &law : nullptr, fades ? trackGain : 65535.0f, fades);
        }
        if (result == FusedResult::Failed)
            return 0;
        if (result == FusedResult::NotPlain) {
            if (!ReadObjectAudio(unit, playState, object, track, work, r.n, static_cast<int32_t>(r.f), r.j, blockStart,
                                 true))
                return 0;
            if (fades) {
                const bool volume = ApplyObjectCurves(work, 2 * w.j, w.n, c0, c0 + w.n, track, object, active);
                if (active)
                    ApplyFadeOut(work, 2 * w.j, object, track, fadeElements, startElement, 2 * w.n);
                if (!volume)
                    ApplyGain(work, 2 * w.j, 2 * w.n, trackGain);
                ApplyObjectEffects(object, work, w.n, 2 * w.j);
            }
            // Only the frames up to the mix end are added; what was shaped beyond them stays in
            // the object buffer.
            addToTrack(r, false);
        }
    }
    // Effect tail: the output chain decays into silence.
    if (tail > 0) {
        // mixEnd already contains the tail. If a next object cut this one off 100 frames before
        // its end, the tail is 100 frames shorter as well.
        r = clip(objectEnd, std::min(mixEnd, objectEnd + tail));
        if (r.n > 0) {
            if (!ReadObjectAudio(unit, playState, object, track, work, r.n, static_cast<int32_t>(r.f), r.j, blockStart,
                                 false))
                return 0;
            ApplyGain(work, 2 * r.j, 2 * r.n, bodyGain);
            ApplyObjectEffects(object, work, r.n, 2 * r.j);
            addToTrack(r, true);
        }
    }
    // The object, tail included, ends within this block, so its chains are stopped, after the last
    // region has gone through them.
    if (mixEnd <= blockEnd)
        StopChains(object);
    return 1;
}

// The objects of a track whose effective times are up to date.
int MixObjectsOfTrack(const SoloView& solo, TrackMixState* ts, PlayUnit* unit, PlayState* playState, SampleInfo* track,
                      float* objectBuffer, float* trackBuffer, int32_t blockStart, int32_t count, int32_t offset,
                      bool store, bool& reached)
{
    // The first object that fails ends the track, and with it the whole block.
    for (PlayListEntry* o : ObjectsOf(track))
        if (!MixObject(solo, ts, unit, playState, o, track, objectBuffer, trackBuffer, count, offset, blockStart, store,
                       reached))
            return 0;
    return 1;
}
} // namespace

// Returns 0 without a mix state or when an object fails; in that case the master stage and the
// MIDI part do not run, so masterBuffer must not be taken for a finished block.
int MixAllTracks(PlayUnit* unit, PlayState* playState, float* masterBuffer, float* trackBuffer, float* objectBuffer,
                 int32_t blockStart, int32_t count, int32_t offset, int unitIndex)
{
    ProjektInfo* project = playState->project;
    ProjectMixState* ms = GetProjectMixState(project);
    if (!ms)
        return 0;
    const SoloView solo = SoloOf(project);
    // Sized before the track loop, because SendTrackToBuses writes into the buses from the first
    // track on.
    EnsureBusBuffers(offset + count);
    const int32_t freshStart = ms->freshStart;
    // Fresh when no start has been noted yet, when the position has not moved past the noted one,
    // or when 44100 frames have gone by since. With 1000 noted, a block at 1512 is not fresh and
    // one at 45100 is. A fresh block makes CoversBlock ask again about effect tails.
    const bool fresh = freshStart < 1 || blockStart <= freshStart ||
                       static_cast<int64_t>(blockStart) >= static_cast<int64_t>(freshStart) + 44100;
    if (fresh)
        ms->freshStart = blockStart;
    // Guards the meter arrays, which are indexed by unitIndex; mixing goes on without meters for
    // an index outside the slots.
    const bool meters = unitIndex >= 0 && unitIndex < MIX_UNIT_SLOTS;
    int32_t index = 0;
    SampleInfo* previous = nullptr;
    // previous and index move on in the loop header, so they stay right for tracks skipped with
    // continue as well.
    for (auto* track = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); track;
         previous = track, track = NextEntry(track), ++index) {
        g_ClipCountLeft = g_ClipCountRight = 0;
        // Unless the routing is 1, a unit mixes only the tracks assigned to its own device.
        if (ms->outputRouting != 1 && track->si_OutputDevice != playState->deviceId)
            continue;
        uint32_t word = fresh ? 2u : 0u;
        DecideStoreMode(solo, project, track, blockStart, count, &word);
        const bool store = word & 1u;
        float* block = trackBuffer + 2 * static_cast<int64_t>(offset);
        const bool stereo = track->si_Channels != 1;
        // A mono track clears just its own channel, since the other one may hold the partner mixed
        // a moment ago. A stored block needs no clearing because the object that fills it
        // overwrites it.
        if (!store) {
            if (stereo)
                std::memset(block, 0, static_cast<size_t>(count) * 8);
            else if (track->si_MediaFlags & (MF_TRACK_L | MF_TRACK_R))
                for (int32_t i = 0; i < count; ++i)
                    block[2 * i + ((track->si_MediaFlags & MF_TRACK_L) ? 0 : 1)] = 0.0f;
        }
        // These objects will not reach MixObject, which would otherwise stop their chains at the
        // end.
        if (Silenced(solo, track))
            for (PlayListEntry* o : ObjectsOf(track))
                StopChains(o);
        TrackMixState* ts = GetTrackMixState(track);
        // Moves the clip counts gathered so far into this unit's meters and resets them, with or
        // without meters, so that the next stage starts counting from zero.
        auto clipMarks = [&] {
            if (meters) {
                if (g_ClipCountLeft)
                    ts->meterLeft[unitIndex] = METER_CLIP_MARK;
                if (g_ClipCountRight)
                    ts->meterRight[unitIndex] = METER_CLIP_MARK;
            }
            g_ClipCountLeft = g_ClipCountRight = 0;
        };
        if (!Silenced(solo, track) && HasObjects(track)) {
            // DecideStoreMode has brought the effective times up to date for this block.
            bool reached = false;
            if (!MixObjectsOfTrack(solo, ts, unit, playState, track, objectBuffer, trackBuffer, blockStart, count,
                                   offset, store, reached))
                return 0;
            // A cleared stereo block that no object reached is silent: no need to look.
            const bool cleared = !store && stereo && !reached;
            // Bit 0x2 of si_OutputState means that the track is silent. It is dropped as soon as
            // the mixed block holds sound.
            if ((track->si_OutputState & 0x2) && !cleared && !IsBlockSilent(trackBuffer, count, offset))
                track->si_OutputState &= ~0x2u;
            clipMarks();
            // The stage is skipped only once its own output has been silent, so whatever it still
            // gives out after the objects have ended is kept.
            if (!(track->si_OutputState & 0x2)) {
                TrackStage(project, index, track->si_Channels, track, trackBuffer, count, offset);
                if (IsBlockSilent(trackBuffer, count, offset))
                    track->si_OutputState |= 0x2;
            }
            SendTrackToBuses(project, track, trackBuffer, count, offset);
            clipMarks();
            // A mono pair is measured once, at its right track, when both channels are in the
            // buffer.
            if ((stereo || (track->si_MediaFlags & MF_TRACK_R)) && meters) {
                if (g_ClipCountLeft)
                    PostPeakPosition(unit, unit ? unit->pu_MeterPosition : 0, METER_CLIP_MARK, 0, index);
                else if (g_ClipCountRight)
                    PostPeakPosition(unit, unit ? unit->pu_MeterPosition : 0, 0, METER_CLIP_MARK, index);
                MeasureBlockLevels(unit, trackBuffer, offset, count, &ts->meterLeft[unitIndex],
                                   &ts->meterRight[unitIndex], index, 0, track);
                clipMarks();
            }
        }
        if (FeedsMaster(solo, track) && !(track->si_OutputState & 0x2)) {
            if (stereo) {
                AddTrackToMaster(masterBuffer, trackBuffer, offset, count);
            } else if (track->si_MediaFlags & MF_TRACK_R) {
                // Bit 0x40 of each partner decides whether its channel goes to the master. Both
                // set passes the pair as it is, one set blanks the other channel, and none set
                // leaves the pair out.
                const bool a = previous && (GetTrackMixState(previous)->mixTrack->mt_Flags & 0x40);
                const bool b = ts->mixTrack->mt_Flags & 0x40;
                if (a || b) {
                    const int zeroChannel = a ? (b ? -1 : 1) : 0;
                    // Blanking works on the track buffer itself, which is why it comes after the
                    // bus sends and the meters.
                    if (zeroChannel >= 0)
                        for (int32_t i = 0; i < count; ++i)
                            block[2 * i + zeroChannel] = 0.0f;
                    AddTrackToMaster(masterBuffer, trackBuffer, offset, count);
                }
            }
        }
    }
    MasterStage(unit, playState, masterBuffer, count, offset, unitIndex, 0x2);

    // MIDI objects go to the MIDI engine, in step with the mixed block.
    if (unit && unit->pu_IsMainUnit && GetMusicServices().MidiActive()) {
        if (g_MidiSyncPosition < unit->pu_RangeStart || g_MidiSyncPosition >= unit->pu_RangeEnd) {
            GetMusicServices().MidiLocate(g_MidiSyncPosition);
            g_MidiSyncPosition = unit->pu_Position;
        }
        // Handed from object to object, each call returning the value for the next; the last one
        // closes the block in MidiSyncEnd.
        int32_t running = count;
        for (SampleInfo* track : TracksOf(project)) {
            if (Silenced(solo, track) || g_MidiSyncPosition >= unit->pu_RangeEnd)
                continue;
            for (PlayListEntry* o : ObjectsOf(track))
                if (o->ple_SI && (o->ple_SI->si_MediaFlags & MF_MIDI))
                    running = GetMusicServices().ScheduleMidiObject(track, o, blockStart, count, running);
        }
        GetMusicServices().MidiSyncEnd(running);
    }
    return 1;
}
