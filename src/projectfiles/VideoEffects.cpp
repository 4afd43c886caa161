/*
 * Keeps a set of video effects apart from any object, so that it can be read from one object or
 * from file records, shown, edited and applied to another object. Static effects live in a bit set
 * with a value array, dynamic ones in a second bit set with a curve list, and older settings in
 * flag words. Applying goes one of two ways: replacing what the object has, or merging in what the
 * set holds, and a merge can be undone later from two sets. Curve positions make sense only with
 * the start, end and factor stored beside them, so these are read together and used whenever a
 * curve is moved to an object. The entry functions turn the same state into names and clear it
 * again by entry or by name.
 */
#include "projectfiles/VideoEffects.h"
#include "core/RecordFields.h"

#include "core/List.h"
#include "core/Logger.h"
#include "model/EffectQueries.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/Groups.h"
#include "listeners/PictureServices.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The slots belong to mix modes as listed in ADD_MIX_MODES: 0 to 5 for 0x1000, 6 and 7 for 0x800,
// 8 and 9 for 0x2000, 10 and 11 for 0x4000, 12 and 13 for 0x20000000, 14 and 15 for 0x40000000, 16
// and 17 for 0x2000000. Mode 0x800, for example, starts with 30 and 15.
constexpr int32_t CLEARED_MIX_PARAMETERS[VFX_MIX_PARAMETER_COUNT] = {255, 0,   255, 0,  255, 0, 30,  15, 90,
                                                                     80,  100, 70,  30, 0,   0, 100, 18, 15};
// As a dynamic effect this id is reported inactive, cannot be set passive and is not listed,
// although its bit is still copied with the whole set.
constexpr int32_t PLUGIN_EFFECT_ID = 109;
constexpr int32_t ROTATION_EFFECT_ID = 11;
// Two bits read as one number: 1, 2 and 3 stand for 90, 180 and 270 degrees, 0 for no rotation.
// They must be replaced together and never combined with OR.
constexpr uint32_t MIX_ROTATION_BITS = 0x3;
constexpr uint32_t MIX_DEINTERLACE = 0x10;
// Goes together with the values 86 to 89, which are copied and restored along with this bit.
constexpr uint32_t MIX_CROP = 0x1000;
constexpr uint32_t FLAG_GREY = 0x8000u;
constexpr uint32_t FLAG_FONT_SMOOTHING = 0x80000000u;
constexpr uint32_t FLAG2_RGB_MODE2 = 0x2000u;

// The caller passes its own line, so the trace points to the method that was given the bad id and
// not to this helper.
void TraceInvalidId(const char* operation, long line, int32_t id)
{
    TracePrintf("%s(%ld) CVideoEffects::%s error: invalid effect ID(ListNumber) = %ld\n", __FILE__, line, operation,
                static_cast<long>(id));
}

// Tolerates the rounding of a stored float: 1.0000005 counts as one, 1.001 does not. A factor that
// is not a number fails the comparison and so is shown as a change.
bool IsOne(float factor) { return std::fabs(static_cast<double>(factor) - 1.0) <= 1e-6; }

// The node that closes a list has no successor and is not a curve. In an empty list it is the
// head, so the test on succ gives null there instead of casting it to a curve.
RubberCurve* FirstCurveOf(const ListHeader& list)
{
    ListNode* n = list.head;
    return n && n->succ ? static_cast<RubberCurve*>(n) : nullptr;
}

// Reads the successor from the curve itself, so a loop that frees curves must call this before it
// frees the current one.
RubberCurve* NextCurveOf(const RubberCurve* curve)
{
    ListNode* n = curve->succ;
    return n && n->succ ? static_cast<RubberCurve*>(n) : nullptr;
}

RubberPoint* FirstPointOf(const RubberCurve* curve)
{
    ListNode* n = curve->rb_Points.head;
    return n && n->succ ? static_cast<RubberPoint*>(n) : nullptr;
}

RubberPoint* NextPointOf(const RubberPoint* point)
{
    ListNode* n = point->succ;
    return n && n->succ ? static_cast<RubberPoint*>(n) : nullptr;
}

// A string of the string table, or the fallback (traced) when it has none.
std::string LoadStringOr(int32_t stringId, const char* fallback, const char* idName)
{
    // An empty string counts as missing, so a caller always gets the fallback instead of an empty
    // name.
    std::string text = LoadStringOrEmpty(stringId);
    if (!text.empty())
        return text;
    TracePrintf("%s(%ld) FAILED to LoadString %s\n", __FILE__, static_cast<long>(__LINE__), idName);
    return fallback;
}

// These helpers serve both the listing of entries and ClearByNames, so a name that was shown
// compares equal when it is handed back in the same language.
std::string GreyScaleText() { return LoadStringOr(9260, "grey_scale", "IDS_GREYSCALE"); }
std::string FontSmoothingText() { return LoadStringOr(5422, "font_smoothing", "IDS_FONT_SMOOTHING"); }
std::string DeinterlaceText() { return LoadStringOr(5417, "deinterlace", "IDS_DEINTERLACE"); }
std::string FadeInText() { return LoadStringOr(5418, "fade_in", "IDS_FADE_IN"); }
std::string FadeOutText() { return LoadStringOr(5419, "fade_out", "IDS_FADE_OUT"); }
std::string DynamicPrefix() { return LoadStringOr(5420, "dynamic - ", "IDS_DYNAMIC"); }

// An entry "name=value" is recognised by its name alone, so the entries the
// description shows can be handed back to ClearByNames as they stand.
bool MatchesFactorEntry(const std::string& entry, const std::string& name)
{
    // The character after the name must be the equals sign: "resample" and "resample=1.5" match,
    // "resample2" does not.
    return entry == name ||
           (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=');
}

std::string FactorEntry(const std::string& name, float factor)
{
    char buffer[64];
    // %g keeps six significant digits, so 1.23456789 becomes "=1.23457". The text is good for
    // showing and for finding the entry by name, not for getting the exact factor back.
    std::snprintf(buffer, sizeof buffer, "=%g", static_cast<double>(factor));
    return name + buffer;
}

// The word has to be kept with the bit, because 0x1000 and 0x2000 occur in both flag words and
// name different modes there.
struct MixModeBit {
    uint32_t bit;
    bool inFlags3;
    const char* name;
};

// The order in which a set's mix mode is recognised.
constexpr MixModeBit MIX_MODE_ORDER[] = {
    {0x40000000u, false, "GRAPHIC_MIX_0x40000000"}, {0x1000u, true, "GRAPHIC3_MIX_0x1000"},
    {0x2000u, true, "GRAPHIC3_MIX_0x2000"},         {0x2000000u, false, "GRAPHIC_MIX_0x2000000"},
    {0x800u, false, "GRAPHIC_MIX_0x800"},           {0x20000000u, false, "GRAPHIC_MIX_0x20000000"},
    {0x4000u, false, "GRAPHIC_MIX_0x4000"},         {0x2000u, false, "GRAPHIC_MIX_0x2000"},
    {0x1000u, false, "GRAPHIC_MIX_0x1000"},         {0x400u, false, "GRAPHIC_MIX_0x400"},
    {0x4000000u, false, "GRAPHIC_MIX_0x4000000"},
};

} // namespace

std::string VideoEffectsPlaySpeedName() { return LoadStringOr(1883, "play_speed", "IDS_FX_PLAYSPEED"); }
std::string VideoEffectsResampleName() { return "resample"; }

CVideoEffects::CVideoEffects()
{
    // The list must be set up before Clear, which frees the curves in it.
    NewList(&curves, &curveCount);
    Clear();
}

CVideoEffects::CVideoEffects(const CVideoEffects& other)
{
    // As in the default constructor, the list must be valid first, because Assign begins by
    // clearing this set.
    NewList(&curves, &curveCount);
    Assign(other);
}

CVideoEffects& CVideoEffects::operator=(const CVideoEffects& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

CVideoEffects::~CVideoEffects() { FreeCurves(); }

void CVideoEffects::FreeCurves() { FreeCurveList(&curves, &curveCount); }

// Puts every field back to its start value and frees the curves. A field added to the class needs
// a line here and one in Assign, otherwise it keeps its old value when a set is reused.
void CVideoEffects::Clear()
{
    flags = flags2 = flags3 = 0;
    sfxSet = CEffFlags{};
    rfxSet = CEffFlags{};
    flagsF = 0;
    mixWord = 0;
    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id)
        values[id] = GetEffectDefaultValue(id, 0);
    // -1 means that no fade is given, which differs from 0: SetPLEVideoEffects leaves the object's
    // fade alone for -1 but writes a 0 and so removes it.
    fadeIn = fadeOut = -1;
    pendingCurveId = -1;
    FreeCurves();
    curveStart = 0;
    // With an end of -1 FitCurveToObject does not stretch; it only shifts the points by the start.
    curveEnd = -1;
    curveFactor = 1.0f;
    playSpeed = resample = 1.0f;
    std::memcpy(mixParameters, CLEARED_MIX_PARAMETERS, sizeof mixParameters);
    options = 0;
}

void CVideoEffects::Assign(const CVideoEffects& other)
{
    // Needed before Clear, which would otherwise wipe the very values and curves that are about to
    // be copied.
    if (this == &other)
        return;
    Clear();
    flags = other.flags;
    flags2 = other.flags2;
    flags3 = other.flags3;
    sfxSet = other.sfxSet;
    flagsF = other.flagsF;
    mixWord = other.mixWord;
    std::memcpy(values, other.values, sizeof values);
    fadeIn = other.fadeIn;
    fadeOut = other.fadeOut;
    rfxSet = other.rfxSet;
    pendingCurveId = other.pendingCurveId;
    // CopyCurveList gets the other set's list and count through non-const pointers, so the const
    // of `other` is not enforced across this call.
    auto* sourceList = const_cast<ListHeader*>(&other.curves);
    auto* sourceCount = const_cast<int32_t*>(&other.curveCount);
    CopyCurveList(&curves, &curveCount, sourceList, sourceCount);
    curveStart = other.curveStart;
    curveEnd = other.curveEnd;
    curveFactor = other.curveFactor;
    playSpeed = other.playSpeed;
    resample = other.resample;
    std::memcpy(mixParameters, other.mixParameters, sizeof mixParameters);
    options = other.options;
}

bool CVideoEffects::SFXCheckActive(int32_t id) const
{
    if (!IsValidEffectId(id)) {
        TraceInvalidId("SFXCheckActive", __LINE__, id);
        return false;
    }
    return sfxSet.IsSet(id);
}

void CVideoEffects::SFXSetActive(int32_t id)
{
    if (!IsValidEffectId(id)) {
        TraceInvalidId("SFXSetActive", __LINE__, id);
        return;
    }
    sfxSet.Set(id);
}

void CVideoEffects::SFXSetPassive(int32_t id)
{
    if (!IsValidEffectId(id)) {
        TraceInvalidId("SFXSetPassive", __LINE__, id);
        return;
    }
    sfxSet.Clear(id);
}

// A set bit alone is not enough here: the plug-in effect's bit may have come along from an object
// or a file and still reads as inactive.
bool CVideoEffects::RFXCheckActive(int32_t id) const
{
    if (!IsValidEffectId(id)) {
        TraceInvalidId("RFXCheckActive", __LINE__, id);
        return false;
    }
    return id != PLUGIN_EFFECT_ID && rfxSet.IsSet(id);
}

void CVideoEffects::RFXSetPassive(int32_t id)
{
    if (!IsValidEffectId(id)) {
        TraceInvalidId("RFXSetPassive", __LINE__, id);
        return;
    }
    if (id != PLUGIN_EFFECT_ID)
        rfxSet.Clear(id);
}

// True when one of the five effects is active in either way, as a static value or as a curve. Four
// of them, 6, 7, 9 and 10, are those that the older effect record's position and size are
// converted to.
bool CVideoEffects::HasGeometryEffect() const
{
    for (int32_t id : {6, 7, 9, 10, 8})
        if (sfxSet.IsSet(id) || RFXCheckActive(id))
            return true;
    return false;
}

// The mask holds exactly the nine bits of the first flag word that MIX_MODE_ORDER lists. That
// includes 0x4000000, the mark for "no mix mode", so a set that carries this mark counts as having
// a mix effect and will overwrite the object's mode.
bool CVideoEffects::HasNoMixEffect() const { return (flags & 0x66007C00u) == 0 && (flags3 & PLE_VFX2_MIX_MODES) == 0; }

// Several bits may be set at once; the first one in table order wins. For flags of 0x4000400 the
// result is 0x400, because 0x4000000 stands last. A result of 0 means that not even that mark is
// set. The bit is ambiguous without `inFlags3`, which may be null if the caller does not need it.
uint32_t CVideoEffects::GetMixMode(bool* inFlags3) const
{
    for (const MixModeBit& mode : MIX_MODE_ORDER) {
        if ((mode.inFlags3 ? flags3 : flags) & mode.bit) {
            if (inFlags3)
                *inFlags3 = mode.inFlags3;
            return mode.bit;
        }
    }
    if (inFlags3)
        *inFlags3 = false;
    return 0;
}

// Replaces the whole set, so nothing from an earlier read survives. A null object leaves a cleared
// set.
void CVideoEffects::ReadFromPLE(PlayListEntry* object, uint32_t readOptions)
{
    Clear();
    if (!object)
        return;
    flags = object->ple_VideoFXFlags[0];
    flags2 = object->ple_VideoFXFlags[1];
    flags3 = object->ple_VideoFXFlags[2];
    sfxSet = object->ple_FXActive;
    rfxSet = object->ple_RubberActive;
    mixWord = object->ple_FXFlags;
    std::memcpy(values, object->ple_FXValues, sizeof values);
    fadeIn = object->ple_TempStartOffset;
    fadeOut = object->ple_TempEndOffset;
    // The two factors are read for the listing and the trace. Neither SetPLEVideoEffects nor
    // AddToPLEVideoEffects writes them to an object.
    playSpeed = GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER);
    resample = GetPlayListEntryTimeFactor(object, TIME_FACTOR_RATE_ADAPTION);
    CopyCurveList(&curves, &curveCount, &object->ple_RubberList, &object->ple_RubberCount);
    // The curve points are positions relative to this object's place and time factor. Without
    // these three values they could not be converted for another object later.
    curveStart = object->ple_StartSample;
    curveEnd = object->ple_EndSample;
    curveFactor = static_cast<float>(GetCurveTimeFactor(object));
    std::memcpy(mixParameters, object->ple_EffectDefaults, sizeof mixParameters);
    if (readOptions & 0x10)
        options |= FLAG_CURVES_FOLLOW_START_END;
    // An object without any mix mode gets the explicit mark, so that applying this set elsewhere
    // removes the mode found there instead of leaving it. The option 0x10000000 suppresses this
    // for callers that want the flags as they stand, such as the trace.
    if (HasNoMixEffect() && !(readOptions & 0x10000000))
        flags |= 0x4000000u;
}

namespace {
// The dump of what the object holds now.
void TraceObjectEffects(PlayListEntry* object)
{
    CVideoEffects current;
    current.ReadFromPLE(object, 0x10000000);
    current.Trace();
}

// Moves the points of a curve made for [setStart, setEnd] at factor
// `setFactor` onto the object: by its start, or stretched over its length.
void FitCurveToObject(RubberCurve* curve, const CVideoEffects& set, PlayListEntry* object, bool followEnd)
{
    // Stored positions are multiplied by a time factor, so they are divided by the set's factor
    // first and multiplied by the object's at the end. A factor that is not positive counts as 1
    // on both sides, which also prevents a division by zero.
    double from = set.curveFactor > 0.0f ? set.curveFactor : 1.0;
    double to = GetCurveTimeFactor(object);
    if (to <= 0.0)
        to = 1.0;
    // The lengths are formed as doubles, so the difference of two 32-bit positions cannot
    // overflow.
    double setLength = static_cast<double>(set.curveEnd) - set.curveStart;
    double objectLength = static_cast<double>(object->ple_EndSample) - object->ple_StartSample;
    for (RubberPoint* p = FirstPointOf(curve); p; p = NextPointOf(p)) {
        double local = p->rp_Position / from;
        double fitted;
        // Take a set from 1000 to 3000, an object from 5000 to 9000 and both factors 1. A point at
        // 1500 lies 500 after the start: shifted it lands on 5500, stretched on 5000 + 500 * 4000
        // / 2000 = 6000. If either length is not positive there is no ratio to use, so the point
        // is shifted even when stretching was asked for.
        if (followEnd && set.curveEnd >= 0 && setLength > 0.0 && objectLength > 0.0)
            fitted = object->ple_StartSample + (local - set.curveStart) * objectLength / setLength;
        else
            fitted = local - set.curveStart + object->ple_StartSample;
        double stored = fitted * to;
        // Both limits keep the cast to a 32-bit position in range. Points shifted before zero
        // gather at 0, and the cast drops any fraction.
        if (stored < 0.0)
            stored = 0.0;
        if (stored > 2147483646.0)
            stored = 2147483646.0;
        p->rp_Position = static_cast<int32_t>(stored);
        // The former relative position does not belong to the new place, so it is reset.
        p->rp_RelPosition = -1.0;
    }
}
} // namespace

// Replaces the object's effects by this set, including activity, values and curves. The mix mode
// and the fades are the exceptions: they stay when the set has none to give.
void CVideoEffects::SetPLEVideoEffects(PlayListEntry* object, bool trace)
{
    if (!object)
        return;
    if (trace) {
        TracePrintf("%s(%ld) CVideoEffects::SetPLEVideoEffects info - effects set before:\n", __FILE__,
                    static_cast<long>(__LINE__));
        TraceObjectEffects(object);
    }
    // The first mask is the nine mix mode bits plus grey scale and font smoothing. Without a mix
    // mode in the set it shrinks to those last two, so an object with mode 0x1000 keeps it. If the
    // set carries the mark 0x4000000, the full mask applies and the 0x1000 is cleared.
    uint32_t maskA = 0xE600FC00u;
    uint32_t maskC = 0x3000u;
    if (HasNoMixEffect()) {
        maskA = 0x80008000u;
        maskC = 0;
    }
    object->ple_VideoFXFlags[0] = (object->ple_VideoFXFlags[0] & ~maskA) | (flags & maskA);
    object->ple_VideoFXFlags[1] = (object->ple_VideoFXFlags[1] & ~FLAG2_RGB_MODE2) | (flags2 & FLAG2_RGB_MODE2);
    object->ple_VideoFXFlags[2] = (object->ple_VideoFXFlags[2] & ~maskC) | (flags3 & maskC);

    object->ple_FXActive = sfxSet;
    object->ple_FXFlags = mixWord;
    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id)
        SFXSetValue(object, id, values[id], false);
    // Values were written without changing activity; the set's own holds.
    object->ple_FXActive = sfxSet;

    // 0 is written too and takes the object's fade away; only a negative value means that the set
    // has nothing to say about it.
    if (fadeIn >= 0)
        object->ple_TempStartOffset = fadeIn;
    if (fadeOut >= 0)
        object->ple_TempEndOffset = fadeOut;

    object->ple_RubberActive = rfxSet;
    auto* sourceList = &curves;
    // The points are fitted in the object's list afterwards, not in the set's, so the set keeps
    // its original positions and can be applied to the next object.
    CopyCurveList(&object->ple_RubberList, &object->ple_RubberCount, sourceList, &curveCount);
    bool followEnd = (options & FLAG_CURVES_FOLLOW_START_END) != 0;
    for (RubberCurve* c = FirstCurveOf(object->ple_RubberList); c; c = NextCurveOf(c))
        FitCurveToObject(c, *this, object, followEnd);

    std::memcpy(object->ple_EffectDefaults, mixParameters, sizeof mixParameters);
    // Must come after the changes above, so that frames rendered with the old effects are not
    // shown again.
    GetPictureServices().InvalidateObjectFrameCache(object, 5);
    object->ple_Flags |= PLE_REDRAW; // changed: redrawn and saved

    if (trace) {
        TracePrintf("%s(%ld) CVideoEffects::SetPLEVideoEffects info - effects set after:\n", __FILE__,
                    static_cast<long>(__LINE__));
        TraceObjectEffects(object);
    }
}

// Puts one curve on the object, replacing one of the same effect, and makes the effect active. The
// curve's positions must be in terms of this set's start, end and factor, because those are used
// to move it.
bool CVideoEffects::SetRubberBand(PlayListEntry* object, const RubberCurve* curve)
{
    if (!object || !curve)
        return false;
    if (!IsValidEffectId(curve->rb_EffectId)) {
        TraceInvalidId("SetRubberBand", __LINE__, curve->rb_EffectId);
        return false;
    }
    if (!ReplaceRubberCurve(&object->ple_RubberList, &object->ple_RubberCount, curve))
        return false;
    // Looked up again in the object's list, since the points to be moved are those of the object's
    // curve and not those of the constant one passed in.
    RubberCurve* copy = FindCurveInList(&object->ple_RubberList, &object->ple_RubberCount, curve->rb_EffectId);
    if (copy)
        FitCurveToObject(copy, *this, object, (options & FLAG_CURVES_FOLLOW_START_END) != 0);
    object->ple_RubberActive.Set(curve->rb_EffectId);
    return true;
}

namespace {
// Mix modes with their parameter slots (first index, count) in the order
// in which an added set's mode is chosen.
struct MixModeSlots {
    uint32_t bit;
    bool inFlags3;
    int first, count;
};
// The order is the same as in MIX_MODE_ORDER, so the mode that is added is the one GetMixMode
// reports; a change to one table needs the same change in the other. The slot ranges do not
// overlap, and modes with a count of 0 have no parameters.
constexpr MixModeSlots ADD_MIX_MODES[] = {
    {0x40000000u, false, 14, 2}, {0x1000u, true, 0, 0},       {0x2000u, true, 0, 0},     {0x2000000u, false, 16, 2},
    {0x800u, false, 6, 2},       {0x20000000u, false, 12, 2}, {0x4000u, false, 10, 2},   {0x2000u, false, 8, 2},
    {0x1000u, false, 0, 6},      {0x400u, false, 0, 0},       {0x4000000u, false, 0, 0},
};
} // namespace

// Merges the set into the object: what the set does not hold stays as it is on the object. With
// FLAG_APPLY_ALL it replaces everything instead.
void CVideoEffects::AddToPLEVideoEffects(PlayListEntry* object)
{
    if (!object)
        return;
    // Stands before the FLAG_APPLY_ALL branch, which returns early, so that the overlays are
    // removed in both ways of applying.
    if (options & FLAG_RESET_EXISTING_OVERLAYS) {
        TracePrintf(
            "%s(%ld) CVideoEffects::AddToPLEVideoEffects info - FLAG_RESET_EXISTING_OVERLAYS set -> calling "
            "RemoveAllSlavePLEs\n",
            __FILE__, static_cast<long>(__LINE__));
        RemoveAllSlavePLEs(nullptr, object);
    }
    if (options & FLAG_APPLY_ALL) {
        TracePrintf(
            "%s(%ld) CVideoEffects::AddToPLEVideoEffects info - FLAG_APPLY_ALL set -> calling "
            "CVideoEffects::SetPLEVideoEffects\n",
            __FILE__, static_cast<long>(__LINE__));
        SetPLEVideoEffects(object, true);
        return;
    }
    TracePrintf("%s(%ld) CVideoEffects::AddToPLEVideoEffects info - effects set before:\n", __FILE__,
                static_cast<long>(__LINE__));
    TraceObjectEffects(object);
    auto write = [this, object](int32_t id) {
        ::SFXSetActive(object, id);
        SFXSetValue(object, id, values[id], false);
    };
    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id) {
        // Anti-cropping belongs to the movie's settings, not to an effect file.
        if (id == 84 || !sfxSet.IsSet(id))
            continue;
        write(id);
        // Some effects bring further values with them. These are activated on the object as well,
        // even where the set itself holds them inactive.
        if (id == 76)
            write(75);
        else if (id == 79)
            write(78);
        else if (id == 86)
            for (int32_t other : {87, 88, 89})
                write(other);
        else if (id == 101)
            for (int32_t other : {102, 103, 104})
                write(other);
    }
    // Combined with OR, so grey scale, font smoothing and the RGB mode can be switched on by a
    // merge but not off.
    object->ple_VideoFXFlags[0] |= flags & 0x80008000u;
    object->ple_VideoFXFlags[1] |= flags2 & FLAG2_RGB_MODE2;
    // The rotation is a number and is replaced as a whole: 90 degrees (1) combined by OR with 180
    // degrees (2) would give 3, which is 270 degrees. A set without rotation leaves the object's
    // own.
    if (mixWord & MIX_ROTATION_BITS)
        object->ple_FXFlags = (object->ple_FXFlags & ~MIX_ROTATION_BITS) | (mixWord & MIX_ROTATION_BITS);
    object->ple_FXFlags |= mixWord & MIX_DEINTERLACE;
    // The four crop values are written directly, without making the effects 86 to 89 active; the
    // crop bit is what switches them on here.
    if (mixWord & MIX_CROP) {
        object->ple_FXFlags |= MIX_CROP;
        for (int32_t id = 86; id <= 89; ++id)
            object->ple_FXValues[id] = values[id];
    }
    // Here 0 counts as nothing to add, just like -1, so a merge never removes a fade, unlike
    // SetPLEVideoEffects.
    if (fadeIn > 0)
        object->ple_TempStartOffset = fadeIn;
    if (fadeOut > 0)
        object->ple_TempEndOffset = fadeOut;

    // A curve can stay in the list after its effect was set passive; such curves and the plug-in
    // effect's are passed over.
    for (RubberCurve* c = FirstCurveOf(curves); c; c = NextCurveOf(c))
        if (RFXCheckActive(c->rb_EffectId))
            SetRubberBand(object, c);

    // The first mode found replaces every mode of the object, in both flag words, because one mode
    // at a time is used. Only the slots of that mode are copied: for 0x800 these are 6 and 7, and
    // the other parameters stay. If the set has no mode, the loop ends without touching the
    // object.
    for (const MixModeSlots& mode : ADD_MIX_MODES) {
        if (!((mode.inFlags3 ? flags3 : flags) & mode.bit))
            continue;
        object->ple_VideoFXFlags[0] &= ~(PLE_VFX0_MIX_MODES | 0x4000000u);
        object->ple_VideoFXFlags[2] &= ~PLE_VFX2_MIX_MODES;
        object->ple_VideoFXFlags[mode.inFlags3 ? 2 : 0] |= mode.bit;
        for (int i = mode.first; i < mode.first + mode.count; ++i)
            object->ple_EffectDefaults[i] = mixParameters[i];
        break;
    }
    GetPictureServices().InvalidateObjectFrameCache(object, 5);
    object->ple_Flags |= PLE_REDRAW;
    TracePrintf("%s(%ld) CVideoEffects::AddToPLEVideoEffects info - effects set after:\n", __FILE__,
                static_cast<long>(__LINE__));
    TraceObjectEffects(object);
}

// Takes back a merge of `added`, with `previous` as the state read from the same object before it.
// Static values, fades, crop values and mix parameters are first compared with what was added, so
// that later edits by the user survive.
void CVideoEffects::UndoOnPLE(PlayListEntry* object, const CVideoEffects& added, const CVideoEffects& previous)
{
    if (!object)
        return;
    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id) {
        if (!added.sfxSet.IsSet(id) || !object->ple_FXActive.IsSet(id))
            continue;
        // These three are taken back whatever value the object has now; the comparison is skipped
        // for them.
        bool anyValue = id >= 92 && id <= 94;
        if (!anyValue && object->ple_FXValues[id] != added.values[id])
            continue; // changed since: the user's value stays
        // The effect is switched off only if it was off before. If it was already active with
        // another value, it stays active and just gets that value back.
        if (!previous.sfxSet.IsSet(id))
            ::SFXSetPassive(object, id);
        object->ple_FXValues[id] = previous.values[id];
    }
    // A bit is touched only if the merge could have set it. If grey scale was added to an object
    // that already had it, the bit comes from `previous` and stays on.
    auto restoreBit = [](uint32_t* word, uint32_t bit, uint32_t addedWord, uint32_t previousWord) {
        if (addedWord & bit)
            *word = (*word & ~bit) | (previousWord & bit);
    };
    restoreBit(&object->ple_VideoFXFlags[0], FLAG_GREY, added.flags, previous.flags);
    restoreBit(&object->ple_VideoFXFlags[0], FLAG_FONT_SMOOTHING, added.flags, previous.flags);
    restoreBit(&object->ple_VideoFXFlags[1], FLAG2_RGB_MODE2, added.flags2, previous.flags2);
    if (added.mixWord & MIX_ROTATION_BITS)
        object->ple_FXFlags = (object->ple_FXFlags & ~MIX_ROTATION_BITS) | (previous.mixWord & MIX_ROTATION_BITS);
    restoreBit(&object->ple_FXFlags, MIX_DEINTERLACE, added.mixWord, previous.mixWord);
    // The four values and the bit form one crop, so they are taken back together or not at all; a
    // single edited value keeps the whole crop.
    if (added.mixWord & MIX_CROP) {
        bool unchanged = true;
        for (int32_t id = 86; id <= 89; ++id)
            unchanged = unchanged && object->ple_FXValues[id] == added.values[id];
        if (unchanged) {
            restoreBit(&object->ple_FXFlags, MIX_CROP, added.mixWord, previous.mixWord);
            for (int32_t id = 86; id <= 89; ++id)
                object->ple_FXValues[id] = previous.values[id];
        }
    }
    // A fade that was not added, or that has another length by now, is left alone.
    if (added.fadeIn > 0 && object->ple_TempStartOffset == added.fadeIn)
        object->ple_TempStartOffset = previous.fadeIn;
    if (added.fadeOut > 0 && object->ple_TempEndOffset == added.fadeOut)
        object->ple_TempEndOffset = previous.fadeOut;

    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id) {
        if (!added.RFXCheckActive(id) || !object->ple_RubberActive.IsSet(id))
            continue;
        if (!previous.rfxSet.IsSet(id))
            object->ple_RubberActive.Clear(id);
        // Curves are not compared, so edits made to them since are lost. The old curve goes back
        // without fitting, which is right as long as `previous` was read from this object and its
        // positions are already the object's own.
        if (const RubberCurve* old = previous.FindCurve(id))
            ReplaceRubberCurve(&object->ple_RubberList, &object->ple_RubberCount, old);
        else
            DeleteCurveById(&object->ple_RubberList, &object->ple_RubberCount, id);
    }

    for (const MixModeSlots& mode : ADD_MIX_MODES) {
        uint32_t& word = object->ple_VideoFXFlags[mode.inFlags3 ? 2 : 0];
        uint32_t addedWord = mode.inFlags3 ? added.flags3 : added.flags;
        uint32_t previousWord = mode.inFlags3 ? previous.flags3 : previous.flags;
        if (!(addedWord & mode.bit) || !(word & mode.bit))
            continue;
        // For a mode without parameters this compares zero bytes, which counts as unchanged.
        bool unchanged = std::memcmp(object->ple_EffectDefaults + mode.first, added.mixParameters + mode.first,
                                     sizeof(int32_t) * mode.count) == 0;
        if (!unchanged)
            continue;
        word = (word & ~mode.bit) | (previousWord & mode.bit);
        std::memcpy(object->ple_EffectDefaults + mode.first, previous.mixParameters + mode.first,
                    sizeof(int32_t) * mode.count);
    }
    // 0x4000000 marks "no mix mode": it holds only while no other mode does.
    object->ple_VideoFXFlags[0] &= ~PLE_VFX0_ADD_MIX;
    if ((added.flags & 0x4000000u) && !(object->ple_VideoFXFlags[0] & PLE_VFX0_MIX_MODES) &&
        !(object->ple_VideoFXFlags[2] & PLE_VFX2_MIX_MODES))
        object->ple_VideoFXFlags[0] |= PLE_VFX0_ADD_MIX;
    object->ple_Flags |= PLE_REDRAW;
}

namespace {
// Little-endian fields of a record read from a file; a field that does not
// lie wholly inside the bytes read is left as it was.
bool ReadLe32(const uint8_t* bytes, int32_t size, int32_t offset, uint32_t* value)
{
    // A field must lie wholly inside: with 180 bytes the field at 180 is refused because it would
    // need 184. The target keeps its value then, so callers set their default first and may ignore
    // the result.
    if (!bytes || offset < 0 || size < offset + 4)
        return false;
    *value = GetU32(bytes, offset);
    return true;
}

// Reads eight bytes as a signed number and limits it to 32 bits. All bits set gives -1, which
// keeps its meaning of "no fade"; 4294967296 becomes 2147483647 instead of turning into 0.
bool ReadLe64Low(const uint8_t* bytes, int32_t size, int32_t offset, int32_t* value)
{
    uint32_t low = 0, high = 0;
    if (!ReadLe32(bytes, size, offset, &low) || !ReadLe32(bytes, size, offset + 4, &high))
        return false;
    int64_t wide = static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low);
    if (wide > INT32_MAX)
        wide = INT32_MAX;
    if (wide < INT32_MIN)
        wide = INT32_MIN;
    *value = static_cast<int32_t>(wide);
    return true;
}
} // namespace

// Fills in the object part of a record. Nothing is cleared first, so fields that a short record
// lacks keep what the set held before. It has to run before ReadRubberBand, which adds to the
// dynamic set that is loaded, or emptied, here.
void CVideoEffects::ReadFileObject(const uint8_t* bytes, int32_t size, const VideoEffectsVersionBlock* version)
{
    if (!bytes)
        return;
    ReadLe32(bytes, size, 180, &flagsF);
    ReadLe64Low(bytes, size, 72, &fadeIn);
    ReadLe64Low(bytes, size, 80, &fadeOut);
    for (int word = 0; word < 3; ++word)
        ReadLe32(bytes, size, 212 + 4 * word, &rfxSet.words[word]);
    ReadLe32(bytes, size, 224, &rfxSet.words[3]);
    uint32_t word = 0;
    if (ReadLe32(bytes, size, 8, &word))
        curveStart = static_cast<int32_t>(word);
    if (ReadLe32(bytes, size, 12, &word))
        curveEnd = static_cast<int32_t>(word);
    if (ReadLe32(bytes, size, 188, &word)) {
        float factor;
        std::memcpy(&factor, &word, sizeof factor);
        // A factor a file cannot mean (zero, negative, not a number) counts as none.
        curveFactor = std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
    }
    // Those versions kept old transition types in the dynamic set.
    if (version && (version->fileVersion == 2 || version->fileVersion == 3 || version->fileVersion == 11))
        rfxSet = CEffFlags{};
}

// Reads the separate block with the static set: four words and then a version. A block too short
// to have a version counts as version 0, so the effects 77 and 84 are dropped from it as from
// other blocks below version 2.
void CVideoEffects::ReadFileEffectFlags(const uint8_t* bytes, int32_t size)
{
    if (!bytes)
        return;
    for (int word = 0; word < 4; ++word)
        ReadLe32(bytes, size, 4 * word, &sfxSet.words[word]);
    uint32_t recordVersion = 0;
    ReadLe32(bytes, size, 16, &recordVersion);
    if (static_cast<int32_t>(recordVersion) < 2) {
        sfxSet.Clear(77);
        sfxSet.Clear(84);
    }
}

namespace {
// Needed for the converted positions below, which are computed in 64 bits and could leave the
// 32-bit range with odd input.
int32_t ClampToInt32(int64_t v)
{
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

struct VideoFlagEffect {
    int word; // 0 flags A, 2 flags C
    uint32_t bit;
    int32_t id;
    // If false, the effect is only switched on and its entry in the value array is left as it is.
    bool hasValue;
    int32_t value;
};

// Old records kept these effects as flag bits.
constexpr VideoFlagEffect FLAG_EFFECTS[] = {
    {2, 0x2, 22, true, 12},      {2, 0x1, 21, true, 12},      {2, 0x8, 20, true, 15},     {2, 0x800, 19, false, 0},
    {2, 0x400, 18, true, 0},     {2, 0x4, 17, true, 5},       {2, 0x10, 16, true, 14000}, {0, 0x2, 42, false, 0},
    {0, 0x4, 43, false, 0},      {0, 0x8, 44, false, 0},      {0, 0x10, 45, false, 0},    {0, 0x20, 46, false, 0},
    {2, 0x20, 48, false, 0},     {2, 0x40, 49, false, 0},     {0, 0x10000, 29, false, 0}, {0, 0x100000, 33, false, 0},
    {0, 0x200000, 34, false, 0}, {0, 0x400000, 35, false, 0}, {0, 0x20000, 36, false, 0}, {0, 0x40000, 31, false, 0},
    {0, 0x80000, 32, false, 0},  {0, 0x80, 56, false, 0},     {0, 0x100, 57, false, 0},   {0, 0x200, 58, false, 0},
    {2, 0x8000, 52, false, 0},   {2, 0x10000, 53, false, 0},  {2, 0x20000, 55, false, 0}, {2, 0x40000, 54, false, 0},
};
} // namespace

// Reads the larger effect record, in which flags, mix parameters, speed, options, position and
// crop lie at fixed offsets, and converts old forms to effects with values. Like the other readers
// it leaves alone what a short record does not contain.
void CVideoEffects::ReadFileEffectFlags(const uint8_t* bytes, int32_t size, const VideoEffectsVersionBlock* version,
                                        int32_t frameWidth, int32_t frameHeight)
{
    (void)version;
    if (!bytes) {
        TracePrintf(
            "%s(%ld) CVideoEffects::ReadFileEffectFlags error: FileEffects pointer is NULL -> can't set "
            "anything\n",
            __FILE__, static_cast<long>(__LINE__));
        return;
    }
    // Goes through an unsigned word so that a negative number keeps its bits, and leaves the
    // target untouched if the field is missing.
    auto i32 = [bytes, size](int32_t offset, int32_t* value) {
        uint32_t word;
        if (ReadLe32(bytes, size, offset, &word))
            *value = static_cast<int32_t>(word);
    };
    ReadLe32(bytes, size, 0, &flags);
    ReadLe32(bytes, size, 4, &flags2);
    ReadLe32(bytes, size, 8, &flags3);
    for (int word = 0; word < 4; ++word)
        ReadLe32(bytes, size, 184 + 4 * word, &sfxSet.words[word]);
    ReadLe32(bytes, size, 200, &mixWord);
    for (int i = 0; i < 6; ++i)
        i32(40 + 4 * i, &mixParameters[i]);
    i32(144, &mixParameters[6]);
    i32(148, &mixParameters[7]);
    // The two groups are stored the other way round in the record: slots 8 to 11 come from offset
    // 168 on, slots 12 to 15 from offset 152 on.
    for (int i = 0; i < 4; ++i) {
        i32(168 + 4 * i, &mixParameters[8 + i]);  // modes 0x2000, 0x4000
        i32(152 + 4 * i, &mixParameters[12 + i]); // modes 0x20000000, 0x40000000
    }
    i32(228, &mixParameters[16]);
    i32(232, &mixParameters[17]);
    uint32_t speedBits;
    if (ReadLe32(bytes, size, 64, &speedBits)) {
        float speed;
        std::memcpy(&speed, &speedBits, sizeof speed);
        // A speed of zero, below zero or not finite would be useless as a factor, so normal speed
        // takes its place.
        playSpeed = std::isfinite(speed) && speed > 0.0f ? speed : 1.0f;
    }
    // No field of the record is read for this factor, so it is set to its neutral value.
    resample = 1.0f;
    uint32_t optionWord = 0;
    ReadLe32(bytes, size, 224, &optionWord);
    // Options are only added here; one that was set before the read stays set.
    if (optionWord & 0x1)
        options |= FLAG_APPLY_ALL;
    if (optionWord & 0x2)
        options |= FLAG_RESET_EXISTING_OVERLAYS;

    // The default of 0 makes a record without this field count as the oldest kind. That also
    // empties the static set, so this step must come before the flag conversion below, whose
    // effects would otherwise be wiped again.
    int32_t recordVersion = 0;
    i32(220, &recordVersion);
    if (recordVersion < 2) {
        flags &= ~(0x4000000u | 0x400u);
        mixWord &= MIX_ROTATION_BITS;
        sfxSet.Clear(77);
        sfxSet.Clear(84);
        if (recordVersion == 0)
            sfxSet = CEffFlags{};
    }
    for (const VideoFlagEffect& f : FLAG_EFFECTS) {
        if (!((f.word == 0 ? flags : flags3) & f.bit))
            continue;
        sfxSet.Set(f.id);
        if (f.hasValue)
            values[f.id] = f.value;
    }
    // These start from zero whatever they held before. None of them is an effect that was just
    // given a value from the flag table.
    for (int32_t id : {11, 12, 13, 14, 15, 19, 23, 24, 25, 26, 27})
        values[id] = 0;

    // -1 stands for "not given"; other numbers are thousandths of the frame's width or height. A
    // field missing from a short record therefore counts as not given.
    int32_t x = -1, y = -1, w = -1, h = -1;
    i32(12, &x);
    i32(16, &y);
    i32(20, &w);
    i32(24, &h);
    // Without a frame size there is nothing to relate the numbers to, so position and size are
    // left unconverted.
    if (frameWidth > 0 && frameHeight > 0) {
        // Pixels times 65535 leaves the 32-bit range from 32769 pixels on, so the products are
        // formed in 64 bits.
        const int64_t W = frameWidth, H = frameHeight;
        const int64_t wPixels = w != -1 ? W * w / 1000 : W;
        const int64_t hPixels = h != -1 ? H * h / 1000 : H;
        if (w != -1) {
            sfxSet.Set(9);
            // Zero to full size is spread over -32768 to 32767. With a frame width of 720 and w =
            // 500 the picture is 360 wide: 360 * 65535 / 720 is 32767, which gives -1. With w =
            // 1000 the result is 32767.
            values[9] = ClampToInt32(wPixels * 65535 / W - 32768);
        }
        if (h != -1) {
            sfxSet.Set(10);
            values[10] = ClampToInt32(hPixels * 65535 / H - 32768);
        }
        // The position's range runs from just outside the left edge to just outside the right one,
        // hence the sum of both widths. For x = 0, w = 500 and a frame of 720 it is 360 * 65535 /
        // 1080 = 21845, stored as -10923. The sum is zero if w is -1000, which must not be divided
        // by.
        if (x != -1 && wPixels + W != 0) {
            sfxSet.Set(6);
            values[6] = ClampToInt32((W * x / 1000 + wPixels) * 65535 / (wPixels + W) - 32768);
        }
        if (y != -1 && hPixels + H != 0) {
            sfxSet.Set(7);
            // The vertical direction is reversed: a y of 0 gives a high value. With a height of
            // 576 and h = 500 it is 576 * 65535 / 864 = 43690, stored as 10922.
            values[7] = ClampToInt32((H - H * y / 1000) * 65535 / (hPixels + H) - 32768);
        }
    }
    for (int i = 0; i < 4; ++i)
        i32(204 + 4 * i, &values[86 + i]);
}

// Replaces the whole value array, including values the flag conversion has set. The static set
// must be loaded before, because the test for effect 76 relies on it. `fileValues` must point to
// as many numbers as the array has, since no length is passed.
void CVideoEffects::ReadFileEffectArray(const int32_t* fileValues, const VideoEffectsVersionBlock* version)
{
    if (!fileValues)
        return;
    std::memcpy(values, fileValues, sizeof values);
    // Old files kept the gamma curve of effect 76 in effect 12.
    if ((values[75] & 0x2) && !sfxSet.IsSet(76)) {
        values[76] = values[12];
        sfxSet.Set(76);
        sfxSet.Clear(12);
    }
    // The move from effect 12 to 76 above does not depend on the version and has been done by now;
    // only the rescaling is skipped.
    if (!version) {
        TracePrintf(
            "%s(%ld) CVideoEffects::ReadFileEffectArray error: no version info -> bwds compatibility "
            "conversions not possible\n",
            __FILE__, static_cast<long>(__LINE__));
        return;
    }
    // The zero point of the scale is -32768, so the offset is taken off before the division and
    // put back after it. 32767 becomes 65535 / 10 - 32768 = -26215, while -32768 stays as it is.
    switch (version->fileVersion) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 9:
        // Those versions stored the size and position values ten times too large.
        for (int32_t id : {8, 9, 10})
            values[id] = (values[id] + 32768) / 10 - 32768;
        break;
    default: break;
    }
}

// Adds a curve read from a file, in place of an earlier one for the same effect. Its points stay
// in the file's terms until the set is applied to an object.
bool CVideoEffects::ReadRubberBand(RubberCurve* curve, const VideoEffectsVersionBlock* version)
{
    if (!curve)
        return false;
    int32_t id = curve->rb_EffectId;
    // For these versions ReadFileObject has emptied the dynamic set, so the presence of a curve is
    // what makes these three effects active again.
    if (version && (version->fileVersion == 2 || version->fileVersion == 3 || version->fileVersion == 11) &&
        (id == 69 || id == 70 || id == 71))
        rfxSet.Set(id);
    // Works once: the pending id is dropped with the first match, so a later curve for the same
    // effect does not get the flags.
    if (pendingCurveId != -1 && id == pendingCurveId) {
        curve->rb_Flags |= 0x60;
        pendingCurveId = -1;
    }
    AddCurveReplacing(&curves, &curveCount, curve);
    return true;
}

// The effect's curve must have been added by ReadRubberBand before its points are read; otherwise
// there is nowhere to put the point and the result is null.
RubberPoint* CVideoEffects::ReadRubberPoint(int32_t effectId, int32_t position, int32_t value)
{
    RubberCurve* curve = FindCurve(effectId);
    if (!curve)
        return nullptr;
    return InsertCurvePoint(curve, position, value, 0, -1.0);
}

// Finds a curve whether or not its effect is active. It still belongs to the set, so the pointer
// must not be used after Clear, Assign or DropInactiveRubberBands has freed it.
RubberCurve* CVideoEffects::FindCurve(int32_t id) const
{
    for (RubberCurve* c = FirstCurveOf(curves); c; c = NextCurveOf(c))
        if (c->rb_EffectId == id)
            return c;
    return nullptr;
}

// Frees curves whose effect is not in the dynamic set. Call it only when that set is complete,
// since curves that are dropped cannot be brought back by setting the bit later.
void CVideoEffects::DropInactiveRubberBands()
{
    RubberCurve* c = FirstCurveOf(curves);
    while (c) {
        // Taken before the curve is freed, because the link to the next one is stored in the curve
        // itself.
        RubberCurve* next = NextCurveOf(c);
        if (!rfxSet.IsSet(c->rb_EffectId)) {
            RemoveNode(c, &curveCount, 0);
            FreeRubberCurve(&c);
        }
        c = next;
    }
}

std::vector<std::string> CVideoEffects::TraceLines() const
{
    std::vector<std::string> lines;
    char buffer[512];
    // Writes "none" if the section has added no line since its mark, so each section's mark must
    // be taken right after its heading.
    auto none = [&lines](size_t before) {
        if (lines.size() == before)
            lines.emplace_back("\t\tnone\n");
    };

    lines.emplace_back("\tstatic video fx:\n");
    size_t mark = lines.size();
    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id) {
        if (!sfxSet.IsSet(id))
            continue;
        std::snprintf(buffer, sizeof buffer, "\t\t%-32s %3ld with EffectValue = %5ld\n",
                      GetEffectDisplayName(id).c_str(), static_cast<long>(id), static_cast<long>(values[id]));
        lines.emplace_back(buffer);
    }
    none(mark);

    lines.emplace_back("\tmiscelleaneous video fx flags:\n");
    mark = lines.size();
    if (flags & FLAG_GREY)
        lines.emplace_back("\t\tGRAPHIC_GRAY\t\t(RGB to Gray Scale Effect)\n");
    if (flags & FLAG_FONT_SMOOTHING)
        lines.emplace_back("\t\tGRAPHIC_TTL_SMOOTH\n");
    if (flags2 & FLAG2_RGB_MODE2)
        lines.emplace_back(
            "\t\tGRAPHIC1_RGB_MODE2\t\t(outdated modifier for RGB shift (FX_RED, FX_GREEN, FX_BLUE) "
            "from video cleaning dialog, applied together with those values)\n");
    none(mark);

    lines.emplace_back(
        "\tpreprocessing video fx (not all - FX_RED_EYE_FILTER appears in static effects as all new fx should):\n");
    mark = lines.size();
    static const char* const rotations[] = {nullptr, "\t\tGRAPHIC_ROTATION_90_DEGREES\n",
                                            "\t\tGRAPHIC_ROTATION_180_DEGREES\n", "\t\tGRAPHIC_ROTATION_270_DEGREES\n"};
    // The test also keeps the null entry at index 0 from being turned into a string.
    if (mixWord & MIX_ROTATION_BITS)
        lines.emplace_back(rotations[mixWord & MIX_ROTATION_BITS]);
    if (mixWord & MIX_DEINTERLACE)
        lines.emplace_back("\t\tGRAPHIC_DEINTERLACE\n");
    if (mixWord & MIX_CROP)
        lines.emplace_back("\t\tGRAPHIC_CROP\n");
    none(mark);

    if (!IsOne(playSpeed)) {
        std::snprintf(buffer, sizeof buffer, "\ttime stretch - factor = %g\n", static_cast<double>(playSpeed));
        lines.emplace_back(buffer);
    }
    if (!IsOne(resample)) {
        std::snprintf(buffer, sizeof buffer, "\tresample - factor = %g\n", static_cast<double>(resample));
        lines.emplace_back(buffer);
    }
    if (fadeIn > 0) {
        std::snprintf(buffer, sizeof buffer, "\t fade in  length = %ld\n", static_cast<long>(fadeIn));
        lines.emplace_back(buffer);
    }
    if (fadeOut > 0) {
        std::snprintf(buffer, sizeof buffer, "\t fade out length = %ld\n", static_cast<long>(fadeOut));
        lines.emplace_back(buffer);
    }

    lines.emplace_back("\tdynamic video fx:\n");
    mark = lines.size();
    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id) {
        if (!RFXCheckActive(id))
            continue;
        // An effect can be active without a curve; it is then listed with 0 points instead of
        // being left out.
        RubberCurve* curve = FindCurve(id);
        std::snprintf(buffer, sizeof buffer, "\t\t%-32s %3ld with %3ld rubber points\n",
                      GetEffectDisplayName(id).c_str(), static_cast<long>(id),
                      static_cast<long>(curve ? curve->rb_PointCount : 0));
        lines.emplace_back(buffer);
        for (RubberPoint* p = curve ? FirstPointOf(curve) : nullptr; p; p = NextPointOf(p)) {
            std::snprintf(buffer, sizeof buffer, "\t\t\trle_StartZeit = %9ld; rle_Upper = %6ld\n",
                          static_cast<long>(p->rp_Position), static_cast<long>(p->rp_Value));
            lines.emplace_back(buffer);
        }
    }
    none(mark);

    bool inFlags3 = false;
    uint32_t mode = GetMixMode(&inFlags3);
    if (mode) {
        const char* name = "";
        // The bit and the word must both match, since 0x1000 and 0x2000 would otherwise find the
        // name of a mode from the other word.
        for (const MixModeBit& m : MIX_MODE_ORDER)
            if (m.bit == mode && m.inFlags3 == inFlags3)
                name = m.name;
        std::snprintf(buffer, sizeof buffer, "\tmix effect is %s\n", name);
        lines.emplace_back(buffer);
    } else {
        lines.emplace_back("\tno mix effect\n");
    }
    return lines;
}

void CVideoEffects::Trace() const
{
    // Passed through "%s" because the lines contain effect names, and a percent sign in one must
    // not be read as a format.
    for (const std::string& line : TraceLines())
        TracePrintf("%s", line.c_str());
}

// Lists what the set changes, in the order in which it is shown. One entry can stand for several
// effect ids, which are kept with it so that RemoveEntry can clear them without looking at the
// text.
std::vector<VideoEffectsEntry> CVideoEffects::GetEntries() const
{
    using Kind = VideoEffectsEntry::Kind;
    const int32_t gammaType = values[FX_GAMMA_TYPE];
    const bool antiCroppingAllowed = (options & FLAG_NO_ANTI_CROPPING) == 0;
    std::vector<VideoEffectsEntry> entries;
    const auto addSet = [&](const CEffFlags& set, Kind kind, const std::string& prefix) {
        for (EffectSetEntry& e : ListEffectSetEntries(set, gammaType, flags2, antiCroppingAllowed))
            entries.push_back({prefix + e.name, kind, std::move(e.ids)});
    };
    addSet(sfxSet, Kind::Static, "");
    if (flags & FLAG_GREY)
        entries.push_back({GreyScaleText(), Kind::GreyScale, {}});
    if (flags & FLAG_FONT_SMOOTHING)
        entries.push_back({FontSmoothingText(), Kind::FontSmoothing, {}});
    // The rotation can be held as static effect 11 or in the two bits. If the effect is active it
    // has already been listed, and it must not appear twice.
    if ((mixWord & MIX_ROTATION_BITS) && !sfxSet.IsSet(ROTATION_EFFECT_ID))
        entries.push_back({GetEffectDisplayName(ROTATION_EFFECT_ID), Kind::Rotation, {}});
    if (mixWord & MIX_DEINTERLACE)
        entries.push_back({DeinterlaceText(), Kind::Deinterlace, {}});
    if (!IsOne(playSpeed))
        entries.push_back({FactorEntry(VideoEffectsPlaySpeedName(), playSpeed), Kind::PlaySpeed, {}});
    if (!IsOne(resample))
        entries.push_back({FactorEntry(VideoEffectsResampleName(), resample), Kind::Resample, {}});
    if (fadeIn > 0)
        entries.push_back({FadeInText(), Kind::FadeIn, {}});
    if (fadeOut > 0)
        entries.push_back({FadeOutText(), Kind::FadeOut, {}});
    CEffFlags dynamic = rfxSet;
    // Cleared in a copy, so the plug-in effect is hidden from the list while the set itself keeps
    // its bit.
    dynamic.Clear(PLUGIN_EFFECT_ID);
    addSet(dynamic, Kind::Dynamic, DynamicPrefix());
    return entries;
}

void CVideoEffects::RemoveEntry(const VideoEffectsEntry& entry)
{
    using Kind = VideoEffectsEntry::Kind;
    switch (entry.kind) {
    case Kind::Static:
        for (int32_t id : entry.ids) {
            sfxSet.Clear(id);
            // Both forms of rotation have to go; if the bits stayed, the next GetEntries would
            // list the rotation again from them.
            if (id == ROTATION_EFFECT_ID)
                mixWord &= ~MIX_ROTATION_BITS;
        }
        break;
    case Kind::Dynamic:
        // Only the activity is cleared. The curve stays in the list until DropInactiveRubberBands
        // or Clear frees it.
        for (int32_t id : entry.ids)
            RFXSetPassive(id);
        break;
    case Kind::GreyScale: flags &= ~FLAG_GREY; break;
    case Kind::FontSmoothing: flags &= ~FLAG_FONT_SMOOTHING; break;
    case Kind::Rotation: mixWord &= ~MIX_ROTATION_BITS; break;
    case Kind::Deinterlace: mixWord &= ~MIX_DEINTERLACE; break;
    case Kind::PlaySpeed: playSpeed = 1.0f; break;
    case Kind::Resample: resample = 1.0f; break;
    // 0 and not -1, so that SetPLEVideoEffects writes it and takes the fade off the object as
    // well.
    case Kind::FadeIn: fadeIn = 0; break;
    case Kind::FadeOut: fadeOut = 0; break;
    }
}

std::string CVideoEffects::GetDescription(const char* separator) const
{
    const char* sep = separator ? separator : "";
    std::string text;
    for (const VideoEffectsEntry& entry : GetEntries()) {
        text += entry.text;
        text += sep;
    }
    // The separator follows every entry, so the last one is cut off, character by character: with
    // ", " the text "a, b, " ends as "a, b". An empty separator leaves nothing to cut.
    while (!text.empty() && *sep && std::strchr(sep, text.back()))
        text.pop_back();
    return text;
}

void CVideoEffects::ClearByNames(const std::vector<std::string>& names)
{
    // Loaded once before the loop, so a missing string is traced once per call and not for every
    // name.
    const std::string grey = GreyScaleText();
    const std::string smoothing = FontSmoothingText();
    const std::string deinterlace = DeinterlaceText();
    const std::string playSpeedName = VideoEffectsPlaySpeedName();
    const std::string resampleName = VideoEffectsResampleName();
    const std::string fadeInName = FadeInText();
    const std::string fadeOutName = FadeOutText();
    const std::string prefix = DynamicPrefix();
    // The fixed names are tried first, then the dynamic prefix, and what remains is taken as the
    // name of a static effect. Names that match nothing are passed over without an error.
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        if (name == grey) {
            flags &= ~FLAG_GREY;
        } else if (name == smoothing) {
            flags &= ~FLAG_FONT_SMOOTHING;
        } else if (name == deinterlace) {
            mixWord &= ~MIX_DEINTERLACE;
        } else if (MatchesFactorEntry(name, playSpeedName)) {
            playSpeed = 1.0f;
        } else if (MatchesFactorEntry(name, resampleName)) {
            resample = 1.0f;
        } else if (name == fadeInName) {
            fadeIn = 0;
        } else if (name == fadeOutName) {
            fadeOut = 0;
        } else if (!prefix.empty() && name.find(prefix) != std::string::npos) {
            if (name.size() <= prefix.size())
                continue;
            // What follows the prefix is the plain effect name: with the fallback prefix, "dynamic
            // - blur" is looked up as "blur". Only the dynamic use is switched off; a static
            // effect of that name stays active.
            std::string effectName = name.substr(prefix.size());
            int32_t id = effectName.empty() ? -1 : FindEffectIdByDisplayName(effectName.c_str());
            if (IsValidEffectId(id))
                RFXSetPassive(id);
        } else {
            int32_t id = FindEffectIdByDisplayName(name.c_str());
            if (!IsValidEffectId(id))
                continue;
            sfxSet.Clear(id);
            // As in RemoveEntry, the two rotation bits go with the static effect, since both are
            // shown under the same name.
            if (id == ROTATION_EFFECT_ID)
                mixWord &= ~MIX_ROTATION_BITS;
        }
    }
}

void RemoveAllSlavePLEs(ProjektInfo* movie, PlayListEntry* object)
{
    if (!object)
        return;
    // A caller that knows only the object may pass no movie; it is then looked up from the object,
    // as AddToPLEVideoEffects relies on.
    if (!movie)
        movie = FindVIPOfObject(object);
    RemoveLinkedCompanions(movie, object);
}
