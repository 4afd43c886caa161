/*
 * Answers questions about one object of the arranger: how strongly it shows at a position, and
 * which kinds of effect or curve act on it. Fade arithmetic runs from a range test through a
 * factor to a level of 0..256, which the weight and level queries build on. Effect queries
 * intersect an id set with the object's switches for static values and for curves, then drop
 * suppressed ids if the options ask for that. The closing functions turn such sets into display
 * names. Nothing is cached, so each answer follows the object's current fields.
 */
#include "model/EffectQueries.h"

#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"

#include "core/Logger.h"
#include "core/Rounding.h"
#include "listeners/ExportServices.h"
#include "listeners/VideoServices.h"

#include <algorithm>

namespace {

constexpr uint32_t MEDIA_EFFECT_SOURCE = MF_EFFECT; // plug-in sources carry no effects of their own
// Full volume on a scale of 0..65535. Tests against it skip the multiplication, so an untouched
// object keeps a weight of exactly 1.
constexpr int32_t NEUTRAL_VOLUME = 0xFFFF;
constexpr int32_t NEUTRAL_LEVEL = 32767;

bool IsEffectSource(const PlayListEntry* o) { return (GetObjectSourceMediaFlags(o) & MEDIA_EFFECT_SOURCE) != 0; }

// Whether every id of the set is suppressed on the object.
bool WhollySuppressed(const PlayListEntry* o, const CEffFlags& set)
{
    // True when nothing of the set is left outside the suppressed ids. An empty set also gives
    // true, so callers test Any() first.
    return !set.Intersect(GetSuppressedEffectSet(o).Complement()).Any();
}

// A level of -32768..32767 as a factor (32767 exactly 1).
double LevelFactor(int32_t level) { return level == NEUTRAL_LEVEL ? 1.0 : (level + 32768.0) / 65535.0; }

} // namespace

// The start itself counts as fading in, while both ends of the fade-out are excluded. With start
// 1000 and a fade-in of 200, positions 1000 to 1199 match. A fade length of zero matches no
// position, which keeps the divisions in GetFadeFactor from dividing by zero.
bool IsInFadeRange(const PlayListEntry* o, int32_t position)
{
    if (!o)
        return false;
    if (o->ple_StartZeit <= position && position < o->ple_StartZeit + o->ple_TempStartOffset)
        return true;
    return o->ple_TempEndZeit - o->ple_TempEndOffset < position && position < o->ple_TempEndZeit;
}

// Linear ramp without a curve shape: 50 samples into a fade-in of 200 gives 0.25, and 50 samples
// before the end of a fade-out of 200 gives 0.25 too. Outside the fades the factor is 1. fadingIn
// may be null; it is preset to 1 and becomes 0 only in the fade-out.
double GetFadeFactor(const PlayListEntry* o, int32_t position, uint32_t flags, int* fadingIn)
{
    if (fadingIn)
        *fadingIn = 1;
    if ((flags & FADE_QUERY_IGNORE_FADES) || !IsInFadeRange(o, position))
        return 1.0;
    // The fade-in is tested first, so where both fades overlap in a short object it wins and the
    // fade-out is ignored.
    if (o->ple_StartZeit <= position && position < o->ple_StartZeit + o->ple_TempStartOffset)
        return double(position - o->ple_StartZeit) / o->ple_TempStartOffset;
    if (fadingIn)
        *fadingIn = 0;
    return double(o->ple_TempEndZeit - position) / o->ple_TempEndOffset;
}

// Maps a factor of 0..1 to 0..256, where 256 means unchanged: 0.5 becomes 128. A factor moderately
// above 1 is held at 256.
int32_t FactorToLevel(double factor)
{
    const LONG r = RoundToLong(factor * 256.0, 0.5);
    return (uint32_t(r) & 0xFFFF) <= 256 ? int32_t(r) : 256;
}

int32_t GetObjectFadeLevel(const PlayListEntry* o, int32_t position, uint32_t flags, int* fadingIn)
{
    return FactorToLevel(GetFadeFactor(o, position, flags, fadingIn));
}

// Decided on the rounded level, not on the range alone: a position inside a fade whose factor
// already rounds to 256 does not count as fading.
bool IsObjectFadingAt(const PlayListEntry* o, int32_t position, uint32_t flags)
{
    return (uint32_t(GetObjectFadeLevel(o, position, flags, nullptr)) & 0xFFFF) < 256;
}

// Multiplies object volume, track level, the static video level, its curve at the position and the
// fade, and rounds once at the end so that the steps add no rounding errors. With volume 32768 and
// a fade factor of 0.5 the result is 64. Suppressed fades switch off the whole product, not just
// the fade.
int32_t GetObjectFadeWeight(PlayListEntry* o, const SampleInfo* track, int32_t position, uint32_t flags,
                            uint32_t options, int* fadingIn)
{
    if (fadingIn)
        *fadingIn = 1;
    if ((flags & FADE_QUERY_NO_WEIGHT) || HasSuppressedFeatures(o, SFX_SUPPRESS_FADES, options))
        return 256;
    double w = 1.0;
    if (o && o->ple_Volume != NEUTRAL_VOLUME)
        w = o->ple_Volume / 65535.0;
    if (track && track->si_TrackLevel != NEUTRAL_LEVEL)
        w = w * (track->si_TrackLevel + 32768.0) / 65535.0;
    if (o) {
        if (SFXIsActive(o, RFX_VIDEO_LEVEL, options))
            w *= LevelFactor(o->ple_FXValues[RFX_VIDEO_LEVEL]);
        if (RubberIsActive(o, RFX_VIDEO_LEVEL, options))
            w *= LevelFactor(GetObjectCurveValueAt(o, position, RFX_VIDEO_LEVEL));
    }
    // fadingIn is passed on only here, so it stays 1 when no fade applies.
    if (IsObjectFadingAt(o, position, flags))
        w *= GetFadeFactor(o, position, flags, fadingIn);
    return FactorToLevel(w);
}

// Tells whether GetObjectFadeWeight has something to multiply, without computing the weight.
// Volume and track level count as soon as they differ from neutral, even if the product would
// round to 256. A new factor in the weight needs a matching test here.
bool HasLevelChange(PlayListEntry* o, const SampleInfo* track, int32_t position, uint32_t flags, uint32_t options)
{
    if (!o || HasSuppressedFeatures(o, SFX_SUPPRESS_FADES, options))
        return false;
    return o->ple_Volume != NEUTRAL_VOLUME || (track && track->si_TrackLevel != NEUTRAL_LEVEL) ||
           IsObjectFadingAt(o, position, flags) || HasActiveEffect(o, track, RFX_VIDEO_LEVEL, options);
}

// Gate for the level queries below: titles, effect sources and null objects answer false, as does
// a query that asks for no weight.
bool IsMovingFrameObject(const PlayListEntry* o, uint32_t flags)
{
    if (!o || (flags & FADE_QUERY_NO_WEIGHT) || (GetObjectSourceMediaFlags(o) & MF_TITLE))
        return false;
    return !IsEffectSource(o);
}

bool NeedsFadeWeighting(PlayListEntry* o, const SampleInfo* track, int32_t position, uint32_t flags, uint32_t options)
{
    return IsMovingFrameObject(o, flags) && HasLevelChange(o, track, position, flags, options);
}

// Narrower than NeedsFadeWeighting: only a level that changes along the object counts, so a
// reduced but constant volume gives false.
bool HasVaryingLevel(PlayListEntry* o, const SampleInfo* track, int32_t position, uint32_t flags, uint32_t options)
{
    return IsMovingFrameObject(o, flags) &&
           (HasActiveCurve(o, track, RFX_VIDEO_LEVEL, options) || IsObjectFadingAt(o, position, flags));
}

bool HasActiveCurveIn(const PlayListEntry* o, const SampleInfo*, const CEffFlags& set, uint32_t options)
{
    if (!o || IsEffectSource(o))
        return false;
    const CEffFlags t = set.Intersect(o->ple_RubberActive);
    if (!t.Any())
        return false;
    // One unsuppressed curve is enough. If curves A and B are switched on and only A is
    // suppressed, the answer is still true.
    return !((options & SFX_HONOUR_SUPPRESSION) && WhollySuppressed(o, t));
}

// Static values are looked at first, then the curves. When the static ones are all suppressed the
// search still goes on, since a curve of another id in the set may be free.
bool HasActiveEffectIn(const PlayListEntry* o, const SampleInfo* track, const CEffFlags& set, uint32_t options)
{
    if (IsEffectSource(o))
        return false;
    if (o) {
        const CEffFlags t = set.Intersect(o->ple_FXActive);
        if (t.Any() && !((options & SFX_HONOUR_SUPPRESSION) && WhollySuppressed(o, t)))
            return true;
    }
    return HasActiveCurveIn(o, track, set, options);
}

bool HasActiveCurve(const PlayListEntry* o, const SampleInfo* track, int32_t id, uint32_t options)
{
    if (IsEffectSuppressed(o, id, options))
        return false;
    // Suppression of this single id is settled above, so the flag is removed and the set test does
    // not repeat it.
    return HasActiveCurveIn(o, track, CEffFlags::FromFlagNumber(id), options & ~SFX_HONOUR_SUPPRESSION);
}

bool HasActiveEffect(const PlayListEntry* o, const SampleInfo* track, int32_t id, uint32_t options)
{
    if (IsEffectSuppressed(o, id, options))
        return false;
    return HasActiveEffectIn(o, track, CEffFlags::FromFlagNumber(id), options & ~SFX_HONOUR_SUPPRESSION);
}

namespace {

// The reverse of the active queries: true when an effect of the group is switched on, by value or
// curve, but held back by suppression. Without the honour flag nothing is held back, so the answer
// is false.
bool HasSuppressedInUse(const PlayListEntry* o, const CEffFlags& group, uint32_t options)
{
    if (!(options & SFX_HONOUR_SUPPRESSION) || !o)
        return false;
    const CEffFlags suppressed = group.Intersect(GetSuppressedEffectSet(o));
    return suppressed.Any() && (suppressed.Intersects(group.Intersect(o->ple_FXActive)) ||
                                suppressed.Intersects(group.Intersect(o->ple_RubberActive)));
}

} // namespace

bool HasSuppressedGeometryInUse(const PlayListEntry* o, const SampleInfo*, uint32_t options)
{
    return HasSuppressedInUse(o, GeometryEffects(), options);
}

bool HasSuppressedImageEffectInUse(const PlayListEntry* o, const SampleInfo*, uint32_t options)
{
    return HasSuppressedInUse(o, ImageEffects(), options);
}

// Covers two ways of losing a level: the suppressed fades and the suppressed video level effect.
// The inner queries run without the honour flag, because HasLevelChange would otherwise return
// false for the very suppression being asked about.
bool HasSuppressedLevelInUse(PlayListEntry* o, const SampleInfo* track, int32_t position, uint32_t flags,
                             uint32_t options)
{
    return (HasSuppressedFeatures(o, SFX_SUPPRESS_FADES, options) &&
            HasLevelChange(o, track, position, flags, options & ~SFX_HONOUR_SUPPRESSION)) ||
           (IsEffectSuppressed(o, RFX_VIDEO_LEVEL, options) && HasActiveEffect(o, track, RFX_VIDEO_LEVEL, 0));
}

// Any one of three reasons suffices. The source processing reason needs its query flag, and the
// red-eye reason needs the filter to be in the set. The video service is asked last, only when the
// JPEG-2000 suppression is present.
bool IsSourceProcessingSuppressed(const PlayListEntry* o, const CEffFlags& set, uint32_t flags, uint32_t options)
{
    if (!(options & SFX_HONOUR_SUPPRESSION))
        return false;
    // The JPEG-2000 suppression counts only where the engine would decode;
    // it is asked without suppression, which is what it is asked about.
    return ((flags & FADE_QUERY_SOURCE_PROCESSING) &&
            HasSuppressedFeatures(o, SFX_SUPPRESS_SOURCE_PROCESSING, options)) ||
           (set.IsSet(FX_RED_EYE_FILTER) && IsEffectSuppressed(o, FX_RED_EYE_FILTER, options)) ||
           (HasSuppressedFeatures(o, SFX_SUPPRESS_JPEG2000, options) &&
            GetVideoServices().IsJpxDecodingAvailable(o, 0));
}

bool HasRotationZ(const PlayListEntry* o, const SampleInfo* track, uint32_t options)
{
    return HasActiveEffect(o, track, RFX_ROTATION_Z, options);
}

bool HasRotationXY(const PlayListEntry* o, const SampleInfo* track, uint32_t options)
{
    return HasActiveEffect(o, track, FX_ROTATION_X, options) || HasActiveEffect(o, track, FX_ROTATION_Y, options);
}

bool Has3DEffect(const PlayListEntry* o, const SampleInfo* track, uint32_t options)
{
    if (SFXIsActive(o, FX_3D_VIDEO_LEFT, options))
        return true;
    // Walks the ids by number, so the 3D video ids must stay contiguous from LEFT to BOT.
    for (int32_t id = FX_3D_VIDEO_LEFT; id <= FX_3D_VIDEO_BOT; ++id)
        if (RubberIsActive(o, id, options))
            return true;
    return HasRotationXY(o, track, options);
}

bool HasSizeCurve(const PlayListEntry* o, const SampleInfo* track, uint32_t options)
{
    return HasActiveCurveIn(o, track, SizeEffects(), options);
}

// Looks for the spline flag on the curves themselves; a missing curve is passed over, and one
// spline among the listed ids is enough.
bool HasSplineSizeCurve(PlayListEntry* o)
{
    if (!o)
        return false;
    for (int32_t id :
         {RFX_WIDTH, RFX_HEIGHT, RFX_Z_POSITION, RFX_NO_WAGGLE_WIDTH, RFX_NO_WAGGLE_HEIGHT, RFX_ANTI_CROPPING})
        if (const RubberCurve* c = GetRubberCurve(o, id, false); c && (c->rb_Flags & RBF_SPLINE))
            return true;
    return false;
}

// Position and size curves count for every object, static placement only for titles. Each axis has
// its own flag and its own suppression, so a title placed in X alone still counts if only Y is
// suppressed.
bool HasMotion(const PlayListEntry* o, const SampleInfo* track, uint32_t options)
{
    if (HasActiveCurveIn(o, track, PositionSizeEffects(), options))
        return true;
    if (!(GetObjectSourceMediaFlags(o) & MF_TITLE))
        return false;
    // A still picture placed by its position effects instead of centred.
    return ((o->ple_FXFlags2 & 0x10) && !IsEffectSuppressed(o, RFX_X_POSITION, options)) ||
           ((o->ple_FXFlags2 & 0x20) && !IsEffectSuppressed(o, RFX_Y_POSITION, options));
}

// Adds curves of the wider geometry set to the motion test. A static geometry value does not count
// here, apart from the title placement that HasMotion accepts.
bool HasGeometryChange(const PlayListEntry* o, const SampleInfo* track, uint32_t options)
{
    return HasMotion(o, track, options) || HasActiveCurveIn(o, track, GeometryEffects(), options);
}

bool HasNeighbourEffect(const PlayListEntry* o, const SampleInfo* track, uint32_t options)
{
    return HasActiveEffectIn(o, track, NeighbourEffects(), options);
}

bool HasPointEffect(const PlayListEntry* o, const SampleInfo* track, uint32_t)
{
    return HasActiveEffectIn(o, track, PointEffects(), 0);
}

// Works on a copy of the image effects, so the caller can go on removing ids from the result.
CEffFlags GetRemainingImageEffects(const CEffFlags& excluded, uint32_t flags)
{
    CEffFlags r = ImageEffects();
    r.Remove(excluded);
    // The anti-flicker filter only runs while exporting.
    if ((flags & FADE_QUERY_NO_ANTIFLICKER) || !GetExportServices().IsExportRunning())
        r.Clear(FX_ANTIFLIMMER);
    return r;
}

bool NeedsPixelProcessing(PlayListEntry* o, const SampleInfo* track, int32_t position, const CEffFlags& excluded,
                          uint32_t flags, uint32_t options)
{
    CEffFlags r = GetRemainingImageEffects(excluded, flags);
    // Blend is taken out before the test, so an object with nothing but a blend needs no pixel
    // processing by this answer. A level change is covered separately by the weighting test.
    r.Clear(RFX_BLEND);
    if (IsEffectSource(o))
        return false;
    return HasActiveEffectIn(o, track, r, options) || NeedsFadeWeighting(o, track, position, flags, options);
}

bool HasVaryingPixelProcessing(PlayListEntry* o, const SampleInfo* track, int32_t position, const CEffFlags& excluded,
                               uint32_t flags, uint32_t options)
{
    if (IsEffectSource(o))
        return false;
    return HasActiveCurveIn(o, track, GetRemainingImageEffects(excluded, flags), 0) ||
           HasVaryingLevel(o, track, position, flags, options);
}

bool HasFitFlag(const PlayListEntry* o) { return o && (o->ple_FitFlags & 0x40000000); }

// The lowest bit of ple_FXFlags exchanges width and height before the comparison: 1080 x 1920 with
// the bit set is landscape. A square picture is not.
bool IsObjectOutputLandscape(PlayListEntry* o)
{
    if (!o)
        return false;
    SIZE size = GetVideoServices().GetSourceVideoSize(o);
    if (o->ple_FXFlags & 0x1)
        std::swap(size.cx, size.cy);
    return size.cy < size.cx;
}

// Builds the entries in ascending id order, each with a display name and the ids it stands for.
// Ids without a name are left out.
std::vector<EffectSetEntry> ListEffectSetEntries(const CEffFlags& set, int32_t gammaType, uint32_t colourFlags,
                                                 bool antiCroppingAllowed)
{
    std::vector<EffectSetEntry> entries;
    EffectSetEntry* gamma = nullptr;
    bool autoExposureHidden = false;
    // SIZE_MAX means that no auto colour entry was listed.
    size_t autoColour = SIZE_MAX;
    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id) {
        if (!set.IsSet(id))
            continue;
        std::string name = GetEffectDisplayName(id);
        if ((id == RFX_BLUR || id == RFX_SHARPEN) && set.IsSet(FX_SEL_BLUR))
            name = LoadStringOrEmpty(5488) + " " + name;
        if ((id == RFX_RED || id == RFX_GREEN || id == RFX_BLUE) && (colourFlags & 0x2000))
            name += "_bright";
        if (id == FX_GAMMA_TYPE || id == FX_BRIGHT_GAMMA) {
            if (gamma) {
                gamma->ids.push_back(id);
                continue;
            }
            // Only bits 4 to 6 choose the gamma name; other values of these bits, zero included,
            // take the default text.
            switch (gammaType & 0x70) {
            case 0x10: name = LoadStringOrEmpty(3275); break;
            case 0x20: name = LoadStringOrEmpty(3274); break;
            case 0x30: name = LoadStringOrEmpty(3273); break;
            default: name = LoadStringOrEmpty(3272);
            }
        }
        if (id == RFX_ANTI_CROPPING && !antiCroppingAllowed) {
            std::string inactive = LoadStringOrEmpty(5423);
            if (inactive.empty()) {
                TracePrintf("%s(%ld) FAILED to LoadString IDS_INACTIVE_MOVIE_SETTING\n", __FILE__, long(__LINE__));
                inactive = "inactive for current movie effect settings";
            }
            name += " (" + inactive + ")";
        }
        // Auto exposure gets no entry of its own beside auto colour. It is only noted here and
        // attached after the loop, so the result does not depend on which of the two ids comes
        // first.
        if (id == FX_COLOR_RED_AUTO_EXPOSURE && set.IsSet(FX_COLOR_GREEN_AUTO_COLOR)) {
            autoExposureHidden = true;
            continue;
        }
        if (name.empty())
            continue;
        entries.push_back({name, {id}});
        if (id == FX_GAMMA_TYPE || id == FX_BRIGHT_GAMMA)
            gamma = &entries.back();
        if (id == FX_COLOR_GREEN_AUTO_COLOR)
            autoColour = entries.size() - 1;
    }
    if (autoExposureHidden && autoColour != SIZE_MAX)
        entries[autoColour].ids.push_back(FX_COLOR_RED_AUTO_EXPOSURE);
    return entries;
}

// Joins the names without a separator of its own; spacing or line breaks must come from prefix and
// suffix. An empty set gives an empty text.
std::string DescribeEffectSet(const CEffFlags& set, int32_t gammaType, uint32_t colourFlags, bool antiCroppingAllowed,
                              const std::string& prefix, const std::string& suffix)
{
    std::string result;
    for (const EffectSetEntry& entry : ListEffectSetEntries(set, gammaType, colourFlags, antiCroppingAllowed))
        result += prefix + entry.name + suffix;
    return result;
}

std::string DescribeObjectEffects(const PlayListEntry* o, std::span<const int32_t> staticOnly)
{
    std::string result;
    // Without an effect or a curve switched on there is nothing to list
    // (the caption of every object drawn asks).
    const auto none = [](const CEffFlags& set) {
        return std::all_of(std::begin(set.words), std::end(set.words), [](uint32_t w) { return w == 0; });
    };
    if (!o || (none(o->ple_FXActive) && none(o->ple_RubberActive)))
        return result;
    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id) {
        if (id == FX_GENERAL_VFX_PLUGIN_EFFECT)
            continue;
        // An id in staticOnly is not listed for its static value, but a running curve on it still
        // brings it into the text.
        const bool on = SFXIsActive(o, id, 0) &&
                        std::find(staticOnly.begin(), staticOnly.end(), id) == staticOnly.end();
        // With a listed static value, only auto exposure beside active auto colour is skipped;
        // otherwise the id needs an active curve.
        if (on ? id == FX_COLOR_RED_AUTO_EXPOSURE && SFXIsActive(o, FX_COLOR_GREEN_AUTO_COLOR, 0)
               : !RubberIsActive(o, id, 0))
            continue;
        const int32_t s = GetEffectNameStringId(id);
        // Each name is preceded by two spaces, the first one included, so a non-empty result
        // starts with a gap.
        if (s >= 1 && IsEffectListed(id))
            result += "  " + LoadStringOrEmpty(s);
    }
    return result;
}
