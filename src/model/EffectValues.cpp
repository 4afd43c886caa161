/*
 * Keeps the on/off state, values and suppression of an object's effects, and tells the frame cache
 * and the listeners about changes. The state is a bit in the object's flag sets, and some ids
 * share the bit of a group leader; the value is stored separately and survives switching off.
 * SFXSetValue stores a value and, on request, lets its comparison with the table's default choose
 * between SFXSetActive and SFXSetPassive. The static id sets decide which cache level is dropped.
 * Suppression leaves the active bits alone and counts only in queries that ask for it.
 */
#include "model/EffectValues.h"

#include "core/Logger.h"
#include "model/ModelServices.h"
#include "model/Queries.h"
#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "listeners/ExportServices.h"
#include "listeners/PictureServices.h"

#include <initializer_list>

namespace {

// `base` is copied, so building a larger set leaves the shared smaller one unchanged.
CEffFlags MakeSet(std::initializer_list<int> ids, const CEffFlags* base = nullptr)
{
    CEffFlags set{};
    if (base)
        set = *base;
    for (int id : ids)
        set.Set(id);
    return set;
}

bool InRange(int32_t id) { return IsValidEffectId(id); }

// The caller passes its own __LINE__, since the macro used here would name this function instead.
void TraceInvalidId(const char* operation, long line)
{
    TracePrintf("%s(%ld) %s error: invalid effect ID (ListNumber)\n", "PointList", line, operation);
}

} // namespace

uint32_t GetObjectSourceMediaFlags(const PlayListEntry* object)
{
    return object && object->ple_SI ? object->ple_SI->si_MediaFlags : 0;
}

void NotifyObjectEffectEvent(PlayListEntry* object, ObjectEvent event, int32_t id)
{
    if (object)
        NotifyObjectValueEvent(nullptr, object, event, id); // the registry finds the arrangement
}

// Group members share the leader's active bit but keep values of their own. Ids 86 to 89 all lead
// to 86, so SFXIsActive for 88 reads bit 86.
int32_t GetEffectGroupLeader(int32_t id)
{
    switch (id) {
    case FX_GAMMA_TYPE: return FX_BRIGHT_GAMMA;
    case RFX_CLRCORR_ANGLE: return RFX_CLRCORR_LEVEL;
    case FX_CROP:
    case FX_CROP_TOP:
    case FX_CROP_RIGHT:
    case FX_CROP_BOTTOM: return FX_CROP;
    case FX_COLOR_BLUE_AUTO_COLOR: return FX_COLOR_GREEN_AUTO_COLOR;
    default: return id;
    }
}

const CEffFlags& RedEyeEffects()
{
    static const CEffFlags set = MakeSet({90});
    return set;
}
const CEffFlags& SizeEffects()
{
    static const CEffFlags set = MakeSet({9, 10, 8, 82, 83, 84});
    return set;
}
// These sets are function-local statics, built on first use, so the base set is ready whichever of
// them is asked for first.
const CEffFlags& PositionSizeEffects()
{
    static const CEffFlags set = MakeSet({6, 7, 80, 81}, &SizeEffects());
    return set;
}
const CEffFlags& GeometryEffects()
{
    static const CEffFlags set = MakeSet({86, 84, 11, 101, 102, 103, 104, 105, 106, 107}, &PositionSizeEffects());
    return set;
}
const CEffFlags& ImageEffects()
{
    static const CEffFlags set = MakeSet({78, 79, 12, 13, 14, 15, 65, 66, 67, 75, 76, 92, 93, 94, 95, 16, 17,
                                          18, 19, 20, 21, 22, 59, 74, 77, 23, 24, 25, 26, 27, 64, 28, 29, 36,
                                          31, 32, 33, 34, 35, 62, 42, 43, 44, 45, 46, 48, 49, 50, 51, 85, 108});
    return set;
}
const CEffFlags& NeighbourEffects()
{
    static const CEffFlags set = MakeSet({22, 21, 20, 18, 17, 16, 91, 59, 42, 43, 44, 45, 46, 24, 26, 19});
    return set;
}
const CEffFlags& PointEffects()
{
    // Starts from a copy of the image effects and takes out the neighbour effects and id 77:
    // brightness (12) stays, blur (19) goes.
    static const CEffFlags set = [] {
        CEffFlags s = ImageEffects();
        for (int i = 0; i < 4; ++i)
            s.words[i] &= ~NeighbourEffects().words[i];
        s.Clear(FX_ANTIFLIMMER);
        return s;
    }();
    return set;
}
bool IsRedEyeEffect(int32_t id) { return RedEyeEffects().IsSet(id); }
bool IsGeometryEffect(int32_t id) { return GeometryEffects().IsSet(id); }
bool IsImageEffect(int32_t id) { return ImageEffects().IsSet(id); }

bool IsEffectSuppressed(const PlayListEntry* object, int32_t id, uint32_t options)
{
    if (!(options & SFX_HONOUR_SUPPRESSION))
        return false;
    // With the option set, a null object counts as suppressed; without it, the answer above is
    // already false.
    if (!object)
        return true;
    return GetSuppressedEffectSet(object).IsSet(GetEffectGroupLeader(id));
}

bool SFXIsActive(const PlayListEntry* object, int32_t id, uint32_t options)
{
    if (!object || !InRange(id))
        return false;
    if (IsEffectSuppressed(object, id, options))
        return false;
    return object->ple_FXActive.IsSet(GetEffectGroupLeader(id));
}

namespace {
bool ExportRunning() { return GetExportServices().IsExportRunning(); }
} // namespace

bool SFXIsEffective(const PlayListEntry* object, int32_t id)
{
    if (id == FX_ANTIFLIMMER && !ExportRunning())
        return false;
    return SFXIsActive(object, id, 0);
}

// Unlike SFXIsActive, this does no leader lookup, so test the result with the leader's id, for
// example 86 and not 88.
CEffFlags GetEffectiveEffectSet(const PlayListEntry* object, uint32_t options)
{
    CEffFlags set{};
    if (!object)
        return set;
    set = object->ple_FXActive;
    if (options & SFX_HONOUR_SUPPRESSION)
        set.Remove(GetSuppressedEffectSet(object));
    if (!ExportRunning())
        set.Clear(FX_ANTIFLIMMER);
    return set;
}

void InvalidateFramesForEffect(PlayListEntry* object, int32_t id)
{
    if (!object)
        return;
    auto invalidate = [&](int level) { GetPictureServices().InvalidateObjectFrameCache(object, level); };
    const uint32_t m = GetObjectSourceMediaFlags(object);
    // Must come before the geometry test: id 84 is also in GeometryEffects and would otherwise
    // drop level 4 instead of level 1.
    if ((m & 0x10000) && id == RFX_ANTI_CROPPING) {
        invalidate(1);
        return;
    }
    if (!(m & 0x12000))
        return;
    // The three sets share no id, so their order does not matter. An id in none of them, such as
    // volume, drops nothing.
    if (IsRedEyeEffect(id))
        invalidate(2);
    else if (IsGeometryEffect(id))
        invalidate(4);
    else if (IsImageEffect(id))
        invalidate(5);
}

namespace {
int32_t SnapInCurrentView(PlayListEntry* object, int32_t position, double rounding)
{
    return GetViewServices().SnapPositionInCurrentView(FindVIPOfObject(object), position, rounding, 6);
}
} // namespace

void SFXSetActive(PlayListEntry* object, int32_t id)
{
    if (!object)
        return;
    if (!InRange(id)) {
        TraceInvalidId("SFXSetActive", __LINE__);
        return;
    }
    // Keeps a repeated call from sending a second event or moving the object again.
    if (object->ple_FXActive.IsSet(id))
        return;
    InvalidateFramesForEffect(object, id);
    if (id == FX_REVERSE && !SFXIsActive(object, FX_REVERSE, 0)) {
        // A reversed object plays from its end: put the end on the grid.
        int32_t e = SnapInCurrentView(object, object->ple_EndZeit, 1.0);
        // Taken in 64 bits so the difference cannot overflow. The object only moves later, both
        // ends by the same amount, so its length stays: an end of 1000 snapped to 1024 moves a
        // start of 200 to 224.
        int64_t d = static_cast<int64_t>(e) - object->ple_EndZeit;
        if (d > 0) {
            object->ple_StartZeit += static_cast<int32_t>(d);
            object->ple_EndZeit += static_cast<int32_t>(d);
        }
    }
    // For pictures this flag follows the crop bit; SFXSetPassive clears it again.
    if (id == FX_CROP && (GetObjectSourceMediaFlags(object) & MF_PICTURE))
        object->ple_FXFlags |= 0x1000;
    object->ple_FXActive.Set(id);
    object->ple_Flags &= ~0x200u;
    // Sent last, so listeners already find the new bit and the new position.
    NotifyObjectEffectEvent(object, ObjectEvent::EffectActivated, id);
}

void SFXSetPassive(PlayListEntry* object, int32_t id)
{
    if (!object)
        return;
    if (!InRange(id)) {
        TraceInvalidId("SFXSetPassive", __LINE__);
        return;
    }
    if (!object->ple_FXActive.IsSet(id))
        return;
    // Has to run before the bit is cleared, because the condition asks SFXIsActive. Here the start
    // is snapped and the object only moves earlier: 1000 snapped to 960 shifts both ends by 40.
    if (id == FX_REVERSE && SFXIsActive(object, FX_REVERSE, 0)) {
        int32_t s = SnapInCurrentView(object, object->ple_StartZeit, 0.0);
        int64_t d = static_cast<int64_t>(object->ple_StartZeit) - s;
        if (d > 0) {
            object->ple_StartZeit -= static_cast<int32_t>(d);
            object->ple_EndZeit -= static_cast<int32_t>(d);
        }
    }
    if (id == FX_CROP && (GetObjectSourceMediaFlags(object) & MF_PICTURE))
        object->ple_FXFlags &= ~0x1000u;
    object->ple_FXActive.Clear(id);
    InvalidateFramesForEffect(object, id);
    NotifyObjectEffectEvent(object, ObjectEvent::EffectDeactivated, id);
}

int32_t SFXGetValue(const PlayListEntry* object, int32_t id, int* changed)
{
    if (changed)
        *changed = 0;
    const int32_t d = GetEffectDefaultValue(id, EFFECT_NO_DEFAULT);
    // An inactive effect reads as its default whatever is stored: id 12 with 500 stored but
    // switched off gives 0 and leaves `changed` at 0.
    if (!object || !InRange(id) || !SFXIsActive(object, id, 0))
        return d == EFFECT_NO_DEFAULT ? 0 : d;
    const int32_t v = object->ple_FXValues[id];
    if (changed && d != EFFECT_NO_DEFAULT && d != v)
        *changed = 1;
    return v;
}

void SFXUpdateActiveFromValue(PlayListEntry* object, int32_t id)
{
    if (!object || !InRange(id))
        return;
    const int32_t d = GetEffectDefaultValue(id, EFFECT_NO_DEFAULT);
    // Without a known default there is nothing to compare with, so the state stays as it is.
    if (d == EFFECT_NO_DEFAULT)
        return;
    if (object->ple_FXValues[id] == d)
        SFXSetPassive(object, id);
    else
        SFXSetActive(object, id);
}

void ResetObjectEffects(PlayListEntry* object)
{
    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id)
        if (id != FX_GENERAL_VFX_PLUGIN_EFFECT)
            InvalidateFramesForEffect(object, id);
}

void SFXSetValue(PlayListEntry* object, int32_t id, int32_t value, bool adjustActivity)
{
    if (!object || !InRange(id)) {
        TracePrintf(
            "%s(%ld) SFXSetValue ERROR: invalid effect ID (ListNumber) %s = %ld, no effect parameter for "
            "this effect ID\n",
            "PointList", static_cast<long>(__LINE__), GetEffectIdName(id), static_cast<long>(id));
        return;
    }
    // Writing the same value again sends no value event, but the activity is still checked below.
    if (object->ple_FXValues[id] != value) {
        object->ple_FXValues[id] = value;
        NotifyObjectEffectEvent(object, ObjectEvent::EffectValueSet, id);
        InvalidateFramesForEffect(object, id);
    }
    if (adjustActivity)
        SFXUpdateActiveFromValue(object, id);
}

bool SFXIsAtDefault(const PlayListEntry* object, int32_t id, uint32_t options)
{
    if (!SFXIsActive(object, id, options))
        return true;
    return object->ple_FXValues[id] == GetEffectDefaultValue(id, EFFECT_NO_DEFAULT);
}

// Clears the effect and curve bits directly; stored values stay and no events are sent.
void RemoveEffectIds(PlayListEntry* object, const CEffFlags& set)
{
    if (!object)
        return;
    for (int i = 0; i < 4; ++i) {
        object->ple_FXActive.words[i] &= ~set.words[i];
        object->ple_RubberActive.words[i] &= ~set.words[i];
    }
    if (GetObjectSourceMediaFlags(object) & 0x12000) {
        GetPictureServices().InvalidateObjectFrameCache(object, 2);
    }
}

bool HasSuppressedFeatures(const PlayListEntry* object, uint32_t mask, uint32_t options)
{
    if (!(options & SFX_HONOUR_SUPPRESSION))
        return false;
    // All bits of `mask` must be set: mask 3 against a stored 1 gives false.
    return !object || (object->ple_FXSuppressedMask & mask) == mask;
}

void SetGeometrySuppressedInPreview(PlayListEntry* object, bool on)
{
    if (!object)
        return;
    if (on)
        object->ple_FXSuppressedMask |= SFX_SUPPRESS_GEOMETRY_IN_PREVIEW;
    else
        object->ple_FXSuppressedMask &= ~SFX_SUPPRESS_GEOMETRY_IN_PREVIEW;
}

CEffFlags GetSuppressedEffectSet(const PlayListEntry* object)
{
    if (!object)
        return CEffFlags{};
    CEffFlags set = object->ple_FXSuppressed;
    // The preview switch adds the geometry effects only while no export runs; effects in
    // ple_FXSuppressed stay suppressed either way.
    if ((object->ple_FXSuppressedMask & SFX_SUPPRESS_GEOMETRY_IN_PREVIEW) && !ExportRunning())
        set.Add(GeometryEffects());
    return set;
}

// Changes only the object's own list. Taking geometry ids out here does not lift the preview
// switch, which GetSuppressedEffectSet adds on top.
void SetEffectsSuppressed(PlayListEntry* object, const CEffFlags& set, bool on)
{
    if (!object)
        return;
    for (int i = 0; i < 4; ++i) {
        if (on)
            object->ple_FXSuppressed.words[i] |= set.words[i];
        else
            object->ple_FXSuppressed.words[i] &= ~set.words[i];
    }
}
