/*
 * Answers the questions the video engine asks about one arrangement object at one position:
 * whether it is active, how it is mixed, how strongly it shows and whether its effects call for a
 * processing pass. The functions keep no changing state; they read flag words and times from the
 * object and, where given, its track. The level functions share FadeFactor, so the 0..1 factor,
 * the 0..256 fade level and the full video level agree on where a fade begins and ends.
 */
#include "video/VideoObjects.h"

#include "model/EffectTable.h"
#include "model/EffectValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ObjectKeySettings GetObjectKeySettings(const PlayListEntry* object)
{
    // The copy below is byte for byte, so the fields must stand in the order of the parameter
    // words. This check catches a changed size but not a swapped order. A null object yields all
    // zeros.
    static_assert(sizeof(ObjectKeySettings) == sizeof(PlayListEntry::ple_EffectDefaults));
    ObjectKeySettings keys{};
    if (object)
        std::memcpy(&keys, object->ple_EffectDefaults, sizeof keys);
    return keys;
}

bool IsAlphaTransitionSource(const PlayListEntry* o)
{
    return (ObjectMediaFlags(o) & (MF_VIDEO | MF_PICTURE)) && (ObjectMixFlags(o) & MIX_ALPHA_TRANSITION);
}

bool IsOverlayObject(const PlayListEntry* o)
{
    return IsTransitionObject(o) || IsGeneratedMedium(o) || IsAlphaTransitionSource(o);
}

bool IsStillFrameObject(const PlayListEntry* o) { return IsStillPicture(o); }

bool IsKeyedObject(const PlayListEntry* o)
{
    return !o || (ObjectMixFlags(o) & MIX_KEYED_OR_SHAPED) || (ObjectMixFlags2(o) & MIX2_REMAP);
}

int32_t GetObjectMixType(const PlayListEntry* o)
{
    if (IsGeneratedMedium(o) || IsAlphaTransitionSource(o))
        return 1;
    const uint32_t mix = ObjectMixFlags(o), mix2 = ObjectMixFlags2(o);
    int32_t type = 3;
    // The first match wins, so a remap bit hides relief, and relief hides the keys. With
    // MIX_RELIEF and MIX_BLUE_KEY both set the type is 6, not 2.
    if (mix2 & MIX2_REMAP_0)
        type = 4;
    else if (mix2 & MIX2_REMAP_1)
        type = 5;
    else if (mix & MIX_RELIEF)
        type = 6;
    else if (mix & MIX_KEYS)
        type = 2;
    else if (mix & MIX_PLAIN_ALPHA)
        type = 1;
    if (IsStillFrameObject(o) && type != 3)
        return 1;
    return type;
}

bool IsObjectActiveAt(const PlayListEntry* o, int32_t position)
{
    if (!o || o->ple_StartZeit > position)
        return false;
    if (position < o->ple_TempEndZeit)
        return true;
    if (!IsTransitionObject(o) && !(o->ple_Flags & PLE_CROSSFADE_NEXT))
        return false;
    // Past its temporary end the object lives on only to the nearer of the two ends: with
    // ple_EndZeit 5000 and a successor ending at 4000, position 3999 is active and 4000 is not.
    int32_t limit = o->ple_EndZeit;
    if (const PlayListEntry* next = NextEntry(const_cast<PlayListEntry*>(o)))
        limit = std::min(limit, next->ple_EndZeit);
    return position < limit;
}

int64_t LocalPositionToMediaTime(int32_t localPosition, int32_t sampleRate)
{
    if (sampleRate <= 0)
        return 1;
    // Widened before the multiplication, which would overflow 32 bits beyond a position of about
    // 2.1 million. Position 24000 at a rate of 48000 gives 501.
    return static_cast<int64_t>(localPosition) * 1000 / sampleRate + 1;
}

namespace {
bool HoldsItsLevel(const PlayListEntry* o)
{
    return HasSuppressedFeatures(o, SFX_SUPPRESS_FADES, SFX_HONOUR_SUPPRESSION);
}

// The fade factor 0..1 and its rounding: inside the fade-in (elapsed /
// length) or the fade-out (remaining / length).
double FadeFactor(const PlayListEntry* o, int32_t position, uint8_t* roundUp)
{
    const int32_t in = o->ple_TempStartOffset, out = o->ple_TempEndOffset;
    const int32_t elapsed = position - o->ple_StartZeit, remaining = o->ple_EndZeit - position;
    // The fade-in is tested first and wins where both fades overlap. With a length of 1000, 250
    // past the start gives 0.25; a position before the start is held at 0.
    if (in > 0 && elapsed < in) {
        *roundUp = 1;
        return std::max(0, elapsed) / static_cast<double>(in);
    }
    if (out > 0 && remaining < out) {
        *roundUp = 0;
        return std::max(0, remaining) / static_cast<double>(out);
    }
    return 1.0;
}
} // namespace

uint32_t GetObjectVideoLevel(const PlayListEntry* o, const SampleInfo* track, int32_t position, uint32_t requestFlags,
                             uint8_t* roundUp)
{
    uint8_t round = 1;
    if (roundUp)
        *roundUp = round;
    if (!o || (requestFlags & 1) || HoldsItsLevel(o))
        return 256;
    double level = 1.0;
    if (o->ple_Volume != 0xFFFF)
        level *= o->ple_Volume / 65535.0;
    // The signed level is shifted up to 0..65535, so 0x7FFF means exactly 1.0 and can be skipped,
    // while 0 gives about 0.5.
    if (track && track->si_TrackSettings.ts_Level != 0x7FFF)
        level *= (track->si_TrackSettings.ts_Level + 32768) / 65535.0;
    if (SFXIsActive(o, RFX_VIDEO_LEVEL))
        level *= (SFXGetValue(o, RFX_VIDEO_LEVEL) + 32768) / 65535.0;
    level *= FadeFactor(o, position, &round);
    if (roundUp)
        *roundUp = round;
    return static_cast<uint32_t>(std::clamp<long>(std::lround(level * 256.0), 0, 256));
}

double GetObjectFadeFactor(const PlayListEntry* o, int32_t position)
{
    uint8_t round = 1;
    return o ? FadeFactor(o, position, &round) : 1.0;
}

uint32_t GetObjectFadeLevel(const PlayListEntry* o, int32_t position)
{
    return static_cast<uint32_t>(std::lround(GetObjectFadeFactor(o, position) * 256.0));
}

bool NeedsVideoLevel(const PlayListEntry* o, const SampleInfo* track, int32_t position)
{
    if (!o || HoldsItsLevel(o))
        return false;
    return o->ple_Volume != 0xFFFF || (track && track->si_TrackSettings.ts_Level != 0x7FFF) ||
           GetObjectFadeLevel(o, position) < 256 || IsEffectActiveOn(o, track, RFX_VIDEO_LEVEL);
}

bool CanApplyVideoLevel(const PlayListEntry* o, uint32_t requestFlags)
{
    return !(requestFlags & 1) && !IsStillFrameObject(o) && !IsGeneratedMedium(o);
}

bool IsAnyEffectActive(const PlayListEntry* o, const SampleInfo* track, const CEffFlags& set)
{
    if (!o || IsGeneratedMedium(o))
        return false;
    if (GetEffectiveEffectSet(o, SFX_HONOUR_SUPPRESSION).Intersects(set))
        return true;
    return track && track->si_TrackFX.Intersects(set);
}

bool IsEffectActiveOn(const PlayListEntry* o, const SampleInfo* track, int32_t id)
{
    return IsAnyEffectActive(o, track, CEffFlags::FromFlagNumber(id));
}

bool NeedsVideoFxPass(const PlayListEntry* o, const SampleInfo* track, const CEffFlags& leftOut, uint32_t requestFlags)
{
    // Works on a copy, so taking ids out affects this call only.
    CEffFlags set = ImageEffects();
    set.Remove(leftOut);
    if (requestFlags & 4)
        set.Clear(FX_ANTIFLIMMER);
    set.Clear(RFX_BLEND);
    // An effect driven by its curve alone needs the pass too.
    return IsAnyEffectActive(o, track, set) || (o && !IsGeneratedMedium(o) && o->ple_RubberActive.Intersects(set));
}

const CEffFlags& PictureCorrectionEffects()
{
    static const CEffFlags set = [] {
        CEffFlags s = EMPTY_EFFECT_SET;
        for (int id : {12, 13, 15, 19, 26, 65, 66, 67, 74, 75, 76, 78, 79, 85})
            s.Set(id);
        return s;
    }();
    return set;
}
