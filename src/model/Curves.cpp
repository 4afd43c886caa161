/*
 * Stores, edits and evaluates the value curves of timeline objects. An object owns a list of
 * curves looked up by effect id, and each curve owns a list of points that lookups and evaluation
 * expect in ascending position. Point positions are in stored units, which are local samples
 * scaled by the object's time factor, so callers convert before they search or insert. Whether a
 * curve applies is a separate flag in ple_RubberActive, and the on and off functions keep that
 * flag, the curve record and the listeners in step. Evaluation works in arrangement positions and
 * falls back to the effect's default value when there are no points.
 */
#include "model/Curves.h"

#include "audio/ElementPool.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "core/Rounding.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/StretchPositions.h"
#include "model/Undo.h"

#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "audio/EffectServices.h"
#include "listeners/PictureServices.h"
#include "model/TitleServices.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// AllocRubberCurve and FreeRubberCurve must pass the same category, so both take it from here.
constexpr int CURVE_MEMORY_CATEGORY = 24;
// Points share the record pool's kind 27 with the model's other curve
// records, so every element of that kind has the larger size.
static_assert(sizeof(RubberPoint) <= sizeof(RubberListEntry));
constexpr int32_t POINT_ELEMENT_SIZE = sizeof(RubberListEntry);

} // namespace

RubberPoint* FirstPoint(const RubberCurve* c)
{
    return c ? static_cast<RubberPoint*>(GetFirstNode(&c->rb_Points)) : nullptr;
}
RubberPoint* NextPoint(const RubberPoint* p) { return static_cast<RubberPoint*>(GetNextNode(p)); }
RubberPoint* PrevPoint(const RubberPoint* p) { return static_cast<RubberPoint*>(GetPrevNode(p)); }
RubberPoint* LastPoint(const RubberCurve* c)
{
    // The node before the tail sentinel is the last point, which saves walking the whole list.
    return c ? static_cast<RubberPoint*>(GetPrevNode(ListTailSentinel(const_cast<ListHeader*>(&c->rb_Points))))
             : nullptr;
}
namespace {

RubberCurve* FirstCurve(ListHeader* list) { return static_cast<RubberCurve*>(GetFirstNode(list)); }
RubberCurve* NextCurve(RubberCurve* c) { return static_cast<RubberCurve*>(GetNextNode(c)); }

bool HasCurves(const PlayListEntry* o) { return o && o->ple_RubberCount > 0; }

// Widened to 64 bits first, because the difference of two int32_t positions can overflow 32 bits.
int64_t Distance(int32_t a, int32_t b) { return std::llabs(static_cast<int64_t>(a) - b); }

// 50 stored units either side of a point count as "at" it.
bool IsNear(const RubberPoint* p, int32_t position)
{
    // Both ends are exclusive: a point at 1000 is near 951 to 1049 but not 950 or 1050. The sums
    // are 64-bit so that points at the ends of the int32_t range do not wrap.
    return static_cast<int64_t>(p->rp_Position) - 50 < position && position < static_cast<int64_t>(p->rp_Position) + 50;
}

} // namespace

RubberPoint* CreateRubberPointEntry(const char* file, long line)
{
    auto* p = static_cast<RubberPoint*>(AllocElement(POOL_RUBBER, POINT_ELEMENT_SIZE, file, line));
    if (!p) {
        ShowInternalError("List error in CreateRubberListEntry", file, line);
        return nullptr;
    }
    p->rp_Position = 0;
    p->rp_Value = 30000;
    p->rp_Flags = 0;
    // A negative relative position marks a point that has not been placed relative to its object;
    // StretchRubberCurves leaves such points where they are.
    p->rp_RelPosition = -1.0;
    return p;
}

// The point must already be unlinked from its curve, since this only hands the element back to the
// pool it was allocated from.
void FreeRubberPointEntry(RubberPoint* point) { FreeElement(point, POOL_RUBBER); }

void FreeRubberPoints(RubberCurve* curve)
{
    if (!curve)
        return;
    CListAccess lock;
    while (ListNode* n = RemoveHeadNode(&curve->rb_Points, &curve->rb_PointCount, -2))
        FreeRubberPointEntry(static_cast<RubberPoint*>(n));
}

// ---- position spaces ----------------------------------------------------

double GetCurveTimeFactor(PlayListEntry* object) { return GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER); }

// Scales local samples to stored units and truncates toward zero, so a round trip can lose a
// sample: 1001 at factor 0.5 is stored as 500, which StoredToLocal turns back into 1000.
int32_t LocalToStored(int32_t local, double f)
{
    if (IsUnitFactor(f))
        return local;
    return static_cast<int32_t>(local * f);
}

int32_t StoredToLocal(int32_t stored, double f)
{
    // A zero factor would divide by zero, so the position is passed through unscaled, as it is for
    // a unit factor.
    if (IsUnitFactor(f) || f == 0.0)
        return stored;
    return static_cast<int32_t>(stored / f);
}

// Local positions count in the object's source, whose sample ple_StartSample sounds at
// ple_StartZeit. With a start time of 10000 and a start sample of 2000, local 2500 lies at 10500
// in the arrangement.
int32_t GetArrangementPosFromLocal(const PlayListEntry* object, int32_t local)
{
    return object->ple_StartZeit - object->ple_StartSample + local;
}

int32_t GetPointArrangementPos(const PlayListEntry* object, const RubberPoint* point, double f)
{
    return GetArrangementPosFromLocal(object, StoredToLocal(point->rp_Position, f));
}

// Inverse of GetPointArrangementPos apart from truncation: the offset into the source is worked
// out first and scaled last, because start time and start sample are both unscaled.
int32_t ArrangementToStored(const PlayListEntry* object, int32_t position, double f)
{
    return LocalToStored(position - object->ple_StartZeit + object->ple_StartSample, f);
}

// ---- curve records and lists ---------------------------------------------

RubberCurve* AllocRubberCurve(int32_t id)
{
    // The record comes back unlinked and owned by the caller until it is added to a list. The id
    // is stored unchecked, so callers that need a valid id test it first.
    auto* c = static_cast<RubberCurve*>(AllocMem(sizeof(RubberCurve), CURVE_MEMORY_CATEGORY));
    if (!c)
        return nullptr;
    c->succ = c->pred = nullptr;
    NewList(&c->rb_Points, &c->rb_PointCount);
    c->rb_EffectId = id;
    // The 16-bit range is also what UpdateCurveValueRange starts from, so a new curve and one with
    // ordinary values report the same limits.
    c->rb_Minimum = -32768;
    c->rb_Maximum = 32767;
    c->rb_Flags = 0;
    return c;
}

// Takes the address of the caller's pointer and nulls it before freeing, so that pointer cannot be
// used afterwards. It does not unlink the curve: remove it from its list first, or the list keeps
// a dead node.
void FreeRubberCurve(RubberCurve** holder)
{
    if (!holder || !*holder)
        return;
    RubberCurve* c = *holder;
    *holder = nullptr;
    // The points go first, because their list header lies inside the curve record.
    FreeRubberPoints(c);
    FreeMem(c, sizeof(RubberCurve), CURVE_MEMORY_CATEGORY);
}

// Returns the first curve with the id. A null count is allowed and means the list is walked
// without the quick test for empty; a count of zero ends the search at once, so the count must be
// kept in step with the list.
RubberCurve* FindCurveInList(ListHeader* list, int32_t* count, int32_t id)
{
    if (!list || !IsValidEffectId(id) || (count && *count <= 0))
        return nullptr;
    for (RubberCurve* c = FirstCurve(list); c; c = NextCurve(c))
        if (c->rb_EffectId == id)
            return c;
    return nullptr;
}

// A new curve belongs to the list, not to the caller. Null comes back when the id is invalid, when
// memory runs out, or when nothing was found and create is false.
RubberCurve* FindOrAddCurveInList(ListHeader* list, int32_t* count, int32_t id, bool create)
{
    RubberCurve* c = FindCurveInList(list, count, id);
    if (c || !create || !list || !IsValidEffectId(id))
        return c;
    c = AllocRubberCurve(id);
    if (c)
        AddTailNode(list, c, count, 0);
    return c;
}

// Removes one curve at most. Should the list hold the id twice, the later curve stays and becomes
// the one that lookups find.
void DeleteCurveById(ListHeader* list, int32_t* count, int32_t id)
{
    if (!list || (count && *count <= 0))
        return;
    RubberCurve* c = FindCurveInList(list, count, id);
    if (!c)
        return;
    RemoveNode(c, count, 0);
    FreeRubberCurve(&c);
}

// The list takes ownership of the curve and any earlier curve with its id is freed. The curve must
// not be in this list already, because the delete would then free the record that is about to be
// added.
void AddCurveReplacing(ListHeader* list, int32_t* count, RubberCurve* curve)
{
    if (!list || !curve)
        return;
    DeleteCurveById(list, count, curve->rb_EffectId);
    AddTailNode(list, curve, count, 0);
}

// Takes curves from the head until none is left, so each one is unlinked before its memory goes.
void FreeCurveList(ListHeader* list, int32_t* count)
{
    if (!list)
        return;
    while (ListNode* n = RemoveHeadNode(list, count, 0)) {
        auto* c = static_cast<RubberCurve*>(n);
        FreeRubberCurve(&c);
    }
}

// Appends to whatever points the destination has, so it should start out empty. The effect id is
// not copied. When an allocation fails the points copied so far remain, and the caller decides
// what to do with the partial curve.
bool CopyCurveContent(RubberCurve* destination, const RubberCurve* source)
{
    if (!destination || !source)
        return false;
    destination->rb_Minimum = source->rb_Minimum;
    destination->rb_Maximum = source->rb_Maximum;
    destination->rb_Flags = source->rb_Flags;
    for (RubberPoint* p = FirstPoint(source); p; p = NextPoint(p))
        if (!AppendCurvePoint(destination, p->rp_Position, p->rp_Value, p->rp_Flags, p->rp_RelPosition))
            return false;
    return true;
}

// The source must not be a member of this list, since the delete frees the curve that has its id.
// After a failure the list holds neither the old curve nor a partial copy.
bool ReplaceRubberCurve(ListHeader* list, int32_t* count, const RubberCurve* source)
{
    if (!list || !source)
        return false;
    DeleteCurveById(list, count, source->rb_EffectId);
    RubberCurve* c = AllocRubberCurve(source->rb_EffectId);
    if (!c)
        return false;
    AddTailNode(list, c, count, 0);
    if (!CopyCurveContent(c, source)) {
        // The copy was linked before it was filled, so it has to come out of the list again before
        // it is freed.
        RemoveNode(c, count, 0);
        FreeRubberCurve(&c);
        return false;
    }
    return true;
}

bool CopyCurveById(ListHeader* list, int32_t* count, ListHeader* sourceList, int32_t* sourceCount, int32_t id)
{
    DeleteCurveById(list, count, id);
    const RubberCurve* source = FindCurveInList(sourceList, sourceCount, id);
    // No source curve is a success as well: the old one has been deleted, so both sides now agree
    // that the id has no curve.
    return source ? ReplaceRubberCurve(list, count, source) : true;
}

// Makes the list match the source, dropping its own curves even when the source is empty. A
// failure part of the way leaves the curves copied up to then. If the source holds an id twice,
// the later curve replaces the earlier copy.
bool CopyCurveList(ListHeader* list, int32_t* count, ListHeader* sourceList, int32_t* sourceCount)
{
    FreeCurveList(list, count);
    if (!sourceList || (sourceCount && *sourceCount <= 0))
        return true;
    for (RubberCurve* c = FirstCurve(sourceList); c; c = NextCurve(c))
        if (!ReplaceRubberCurve(list, count, c))
            return false;
    return true;
}

// ---- curves of an object ----------------------------------------------

RubberCurve* GetRubberCurve(PlayListEntry* object, int32_t id, bool create)
{
    if (!object || !IsValidEffectId(id))
        return nullptr;
    return FindOrAddCurveInList(&object->ple_RubberList, &object->ple_RubberCount, id, create);
}

RubberCurve* GetRubberCurveFor(PlayListEntry* object, int32_t id, const GUID*, const GUID*, bool create)
{
    // This id has no single curve of its own in the object's list, so it yields null even when
    // create is set. Callers must expect that.
    if (id == FX_GENERAL_VFX_PLUGIN_EFFECT)
        return nullptr;
    return GetRubberCurve(object, id, create);
}

// Appends without looking for an existing curve of the same id. If there is one, lookups keep
// finding the older curve, so callers delete it first or start from an empty list.
RubberCurve* AppendNewCurveToObject(PlayListEntry* object, int32_t id)
{
    if (!object)
        return nullptr;
    RubberCurve* c = AllocRubberCurve(id);
    if (c)
        AddTailNode(&object->ple_RubberList, c, &object->ple_RubberCount, 0);
    return c;
}

void AddCurveToObjectReplacing(PlayListEntry* object, RubberCurve* curve)
{
    if (object)
        AddCurveReplacing(&object->ple_RubberList, &object->ple_RubberCount, curve);
}

// The event is sent whenever the object has some curve, even if none had this id. The active flag
// stays as it was; use RubberDeleteAndSetPassive to clear it too.
void RubberDeleteCurve(PlayListEntry* object, int32_t id)
{
    if (!HasCurves(object))
        return;
    DeleteCurveById(&object->ple_RubberList, &object->ple_RubberCount, id);
    NotifyObjectEffectEvent(object, ObjectEvent::CurveChanged, id);
}

void RubberDeleteAndSetPassive(PlayListEntry* object, int32_t id)
{
    RubberDeleteCurve(object, id);
    RubberSetPassive(object, id);
}

void FreeAllRubberCurves(PlayListEntry* object)
{
    if (!object || object->ple_RubberCount <= 0)
        return;
    FreeCurveList(&object->ple_RubberList, &object->ple_RubberCount);
}

// Gives the effect an empty curve in place of its old one. The change event goes out after the
// delete but before the new curve is linked, and the active flag is not touched.
RubberCurve* RecreateRubberCurve(PlayListEntry* object, int32_t id)
{
    if (!object || id == -1)
        return nullptr;
    RubberDeleteCurve(object, id);
    return AppendNewCurveToObject(object, id);
}

void DeleteInactiveCurves(PlayListEntry* object)
{
    if (!HasCurves(object))
        return;
    // Goes through the ids rather than the list, so deleting a curve cannot break the walk. A
    // suppressed effect counts as inactive here, so its curve is deleted even if its flag is set.
    // The lookup avoids an event for ids that have no curve.
    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id)
        if (id != FX_GENERAL_VFX_PLUGIN_EFFECT && !RubberIsActive(object, id, 0) &&
            FindCurveInList(&object->ple_RubberList, &object->ple_RubberCount, id))
            RubberDeleteCurve(object, id);
}

// Clears the flags through RubberSetPassive, so listeners and frame caches learn of each effect
// that goes off, and only then frees the curves.
void RemoveAllRubberCurves(PlayListEntry* object)
{
    if (!object)
        return;
    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id)
        RubberSetPassive(object, id);
    FreeAllRubberCurves(object);
}

// Replaces the destination's curves with copies. The two objects must differ, because the
// destination is emptied first. Active flags change only for ids the source has a curve for, apart
// from the corner ids that switching on a rotation clears.
bool CopyRubberCurves(PlayListEntry* destination, PlayListEntry* source, bool onlyActive)
{
    if (!destination || !source)
        return false;
    FreeAllRubberCurves(destination);
    // FreeAllRubberCurves returns early on a count of zero, so the header is set up again here to
    // make sure it is an empty list before anything is appended.
    NewList(&destination->ple_RubberList, &destination->ple_RubberCount);
    bool ok = true;
    if (source->ple_RubberCount <= 0)
        return true;
    for (RubberCurve* c = FirstCurve(&source->ple_RubberList); c; c = NextCurve(c)) {
        const int32_t id = c->rb_EffectId;
        const bool on = RubberIsActive(source, id, 0);
        if (onlyActive && !on) {
            RubberSetPassive(destination, id);
            continue;
        }
        RubberCurve* copy = AppendNewCurveToObject(destination, id);
        const bool copied = copy && CopyCurveContent(copy, c);
        // The flag is set only after the curve is in the list: RubberSetActive creates a missing
        // curve, and called earlier it would leave a second one beside the copy. A curve that
        // could not be copied in full is switched off.
        if (on && copied)
            RubberSetActive(destination, id);
        else
            RubberSetPassive(destination, id);
        // One failed curve does not stop the rest; it only turns the result to false.
        ok = ok && copied;
    }
    return ok;
}

uint32_t GetRubberCurveFlags(PlayListEntry* object, int32_t id)
{
    RubberCurve* c = GetRubberCurve(object, id, false);
    return c ? c->rb_Flags : 0;
}

// Only adds bits, and creates the curve if it is missing so that the flags have somewhere to live.
// ClearRubberCurveFlags creates nothing, as an absent curve has no bits to clear.
void SetRubberCurveFlags(PlayListEntry* object, int32_t id, uint32_t bits)
{
    if (RubberCurve* c = GetRubberCurve(object, id, true))
        c->rb_Flags |= bits;
}

void ClearRubberCurveFlags(PlayListEntry* object, int32_t id, uint32_t bits)
{
    if (RubberCurve* c = GetRubberCurve(object, id, false))
        c->rb_Flags &= ~bits;
}

RubberCurve* FindCurveWithFlags(PlayListEntry* object, uint32_t mask)
{
    if (!HasCurves(object))
        return nullptr;
    // Every bit of the mask must be set and the curve must be active, so a curve flagged for
    // editing is passed over while its effect is off or suppressed.
    for (RubberCurve* c = FirstCurve(&object->ple_RubberList); c; c = NextCurve(c))
        if ((c->rb_Flags & mask) == mask && RubberIsActive(object, c->rb_EffectId, 0))
            return c;
    return nullptr;
}

RubberCurve* GetEditedCurve(PlayListEntry* object) { return FindCurveWithFlags(object, RBF_SHOWN | RBF_EDITED); }

int32_t GetCurrentRubberId(PlayListEntry* object)
{
    const RubberCurve* curve = GetEditedCurve(object);
    return curve ? curve->rb_EffectId : -1;
}

// Makes this the one curve of the object being edited. Other curves lose RBF_EDITED but keep
// RBF_SHOWN, so they stay marked as shown. GetEditedCurve finds the curve only once it is active
// as well.
void ShowCurveForEditing(PlayListEntry* object, int32_t id)
{
    RubberCurve* shown = GetRubberCurve(object, id, true);
    if (!shown)
        return;
    for (RubberCurve* c = FirstCurve(&object->ple_RubberList); c; c = NextCurve(c))
        c->rb_Flags &= ~RBF_EDITED;
    shown->rb_Flags |= RBF_SHOWN | RBF_EDITED;
}

// Works on the edited curve of each selected object. The result says whether a point was removed;
// no undo step or change event is made here, so that is left to the caller.
bool DeleteSelectedCurvePoints(ProjektInfo* project)
{
    if (!project)
        return false;
    bool removed = false;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track)) {
            if (!(object->ple_Flags & PLE_SELECTED))
                continue;
            object->ple_Flags |= PLE_REDRAW;
            RubberCurve* curve = GetEditedCurve(object);
            // Each removal frees the point, so the search begins again from the head instead of
            // stepping on from it. Without an edited curve the first search gives null and the
            // loop does not run.
            while (RubberPoint* point = FirstSelectedPoint(curve)) {
                RemoveCurvePoint(point, curve);
                removed = true;
            }
        }
    return removed;
}

// The range is in local samples and its direction decides which end is included. From 100 to 200
// removes 100 up to 199, while from 200 to 100 removes 101 up to 200. Equal ends remove nothing. A
// missing curve is created and left empty.
void DeleteCurvePointsInRange(PlayListEntry* object, int32_t id, int32_t a, int32_t b)
{
    RubberCurve* curve = GetRubberCurve(object, id, true);
    if (!curve)
        return;
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    const double f = GetCurveTimeFactor(object);
    for (RubberPoint* p = FirstPoint(curve); p;) {
        // Fetched before the point may be freed.
        RubberPoint* next = NextPoint(p);
        const int32_t local = StoredToLocal(p->rp_Position, f);
        if (a < b ? (lo <= local && local < hi) : (lo < local && local <= hi))
            RemoveCurvePoint(p, curve);
        p = next;
    }
}

bool ShowCurveOnSelectedAudioObjects(ProjektInfo* project, int32_t id)
{
    if (!project)
        return false;
    bool touched = false;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track)) {
            if (!(object->ple_Flags & PLE_SELECTED) || !(ObjectMediaFlags(object) & (MF_AUDIO_MASK | MF_MIDI)))
                continue;
            // The event goes out only where the effect was off, so showing an already active curve
            // does not report a change of its values.
            if (!RubberIsActive(object, id, 0)) {
                RubberSetActive(object, id);
                NotifyObjectValueEvent(project, object, ObjectEvent::CurveChanged, id);
            }
            ShowCurveForEditing(object, id);
            object->ple_Flags |= PLE_REDRAW;
            GetViewServices().MarkTrackForRedraw(track, -1);
            touched = true;
        }
    if (touched) {
        // One undo step covers all the objects changed, and none is made when no object qualified.
        CreateUndoProjekt(project);
        SetProjektChangeCount(project, 1);
    }
    return touched;
}

// ---- on and off -------------------------------------------------------

bool RubberIsActive(const PlayListEntry* object, int32_t id, uint32_t options, const GUID*, const GUID*)
{
    // An object without curves is inactive for every id, whatever its flags say. This is why
    // RubberSetActive also creates the curve.
    if (!HasCurves(object) || !IsValidEffectId(id) || id == FX_GENERAL_VFX_PLUGIN_EFFECT)
        return false;
    if (IsEffectSuppressed(object, id, options))
        return false;
    return object->ple_RubberActive.IsSet(id);
}

namespace {
void InvalidateFramesForCurve(PlayListEntry* object, int32_t id)
{
    if (!(GetObjectSourceMediaFlags(object) & 0x12000))
        return;
    // The cache hook is optional; while none is installed there is nothing to invalidate.
    if (!GetPictureServices().InvalidateObjectFrameCache)
        return;
    if (IsImageEffect(id))
        GetPictureServices().InvalidateObjectFrameCache(object, 5);
    else if (IsGeometryEffect(id))
        GetPictureServices().InvalidateObjectFrameCache(object, 4);
}

bool Is3dPositionId(int32_t id) { return id >= FX_3D_XPOSITION && id <= FX_3D_ZPOSITION; }
} // namespace

// Does nothing when the flag is already set, so repeated calls send no further events.
void RubberSetActive(PlayListEntry* object, int32_t id, const GUID* pluginClass, const GUID* parameter)
{
    if (!object || object->ple_RubberActive.IsSet(id))
        return;
    // Rotation about X or Y and the corner curves exclude each other in this direction: switching
    // on a rotation switches off every id from FX_3D_VIDEO_LEFT to FX_3D_VIDEO_BOT.
    if (id == FX_ROTATION_X || id == FX_ROTATION_Y)
        for (int32_t corner = FX_3D_VIDEO_LEFT; corner <= FX_3D_VIDEO_BOT; ++corner)
            RubberSetPassive(object, corner);
    InvalidateFramesForCurve(object, id);
    if ((GetObjectSourceMediaFlags(object) & 0x2B) && Is3dPositionId(id)) {
        GetEffectServices().Switch3dAudioModule(object, true);
    }
    if (id != FX_GENERAL_VFX_PLUGIN_EFFECT)
        object->ple_RubberActive.Set(id);
    // Called for its side effect, the creation of a missing curve. The event follows last, so
    // listeners find both the flag and the curve in place.
    GetRubberCurveFor(object, id, pluginClass, parameter, true);
    NotifyObjectEffectEvent(object, ObjectEvent::CurveActivated, id);
}

void RubberSetPassive(PlayListEntry* object, int32_t id, const GUID*, const GUID*)
{
    if (!object)
        return;
    // This id has no flag of its own, so there is nothing to test or clear and each call goes on
    // to notify. For other ids a flag that is already clear ends the call.
    if (id != FX_GENERAL_VFX_PLUGIN_EFFECT) {
        if (!object->ple_RubberActive.IsSet(id))
            return;
        object->ple_RubberActive.Clear(id);
    }
    if ((GetObjectSourceMediaFlags(object) & 0x2B) && Is3dPositionId(id)) {
        const CEffFlags& a = object->ple_RubberActive;
        // The three position curves share one module, so it goes off only with the last of them.
        // The flag has to be cleared before this test, or the curve being switched off would still
        // count.
        if (!a.IsSet(FX_3D_XPOSITION) && !a.IsSet(FX_3D_YPOSITION) && !a.IsSet(FX_3D_ZPOSITION)) {
            GetEffectServices().Switch3dAudioModule(object, false);
        }
    }
    InvalidateFramesForCurve(object, id);
    NotifyObjectEffectEvent(object, ObjectEvent::CurveDeactivated, id);
}

// An effect that is off, has no curve or has no points counts as being at its default. A single
// point with another value is enough to make the answer false.
bool RubberIsAtDefault(PlayListEntry* object, int32_t id, uint32_t options, const GUID* pluginClass,
                       const GUID* parameter)
{
    if (!RubberIsActive(object, id, options, pluginClass, parameter))
        return true;
    RubberCurve* c = GetRubberCurveFor(object, id, pluginClass, parameter, false);
    if (!c)
        return true;
    const int32_t d = GetEffectDefaultValue(id, EFFECT_NO_DEFAULT, pluginClass, parameter);
    for (RubberPoint* p = FirstPoint(c); p; p = NextPoint(p))
        if (p->rp_Value != d)
            return false;
    return true;
}

// Looks at the points alone and ignores the active flag, so it also finds values kept in a curve
// that is switched off.
bool RubberHasNonDefaultPoint(PlayListEntry* object, int32_t id)
{
    if (!HasCurves(object) || !IsValidEffectId(id))
        return false;
    RubberCurve* c = GetRubberCurve(object, id, false);
    if (!c)
        return false;
    const int32_t d = GetEffectDefaultValue(id, 0);
    for (RubberPoint* p = FirstPoint(c); p; p = NextPoint(p))
        if (p->rp_Value != d)
            return true;
    return false;
}

// ---- points -----------------------------------------------------------

RubberPoint* InsertCurvePoint(RubberCurve* curve, int32_t position, int32_t value, uint32_t flags, double relPosition)
{
    if (!curve)
        return nullptr;
    RubberPoint* point = nullptr;
    RubberPoint* first = FirstPoint(curve);
    if (!first) {
        point = CreateRubberPointEntry(__FILE__, __LINE__);
        if (!point)
            return nullptr;
        AddHeadNode(&curve->rb_Points, point, &curve->rb_PointCount, 0);
    } else {
        int equal = 0;
        RubberPoint* stop = first;
        // Ends at the first point beyond the position, or at null if there is none. A new point
        // goes in front of it, so it lands behind one that has the same position and the two form
        // a vertical step in the curve.
        for (; stop && stop->rp_Position <= position; stop = NextPoint(stop))
            if (stop->rp_Position == position)
                ++equal;
        if (equal >= 2) {
            // At most two points share a position: the second is reused.
            if (!stop)
                return nullptr;
            point = PrevPoint(stop);
        } else {
            point = CreateRubberPointEntry(__FILE__, __LINE__);
            if (!point)
                return nullptr;
            InsertNodeBefore(&curve->rb_Points, point, stop, &curve->rb_PointCount);
        }
    }
    // Runs for new and reused points alike, so reusing a point overwrites its old value, flags and
    // relative position.
    point->rp_Position = position;
    point->rp_Value = value;
    point->rp_Flags = flags;
    point->rp_RelPosition = relPosition;
    return point;
}

// Skips the search for the right place, so the caller must supply positions in ascending order, as
// CopyCurveContent does by following an ordered source.
RubberPoint* AppendCurvePoint(RubberCurve* curve, int32_t position, int32_t value, uint32_t flags, double relPosition)
{
    if (!curve)
        return nullptr;
    RubberPoint* p = CreateRubberPointEntry(__FILE__, __LINE__);
    if (!p)
        return nullptr;
    p->rp_Position = position;
    p->rp_Value = value;
    p->rp_Flags = flags;
    p->rp_RelPosition = relPosition;
    AddTailNode(&curve->rb_Points, p, &curve->rb_PointCount, 0);
    return p;
}

// With convert set the position is in local samples and is scaled here; without it the position is
// already in stored units. Listeners are told only when a point was really placed.
RubberPoint* AddCurvePoint(PlayListEntry* object, RubberCurve* curve, int32_t position, int32_t value, uint32_t flags,
                           double relPosition, bool convert)
{
    if (!object || !curve)
        return nullptr;
    const double f = GetCurveTimeFactor(object);
    const int32_t stored = convert ? LocalToStored(position, f) : position;
    const int32_t S = object->ple_StartSample, E = object->ple_EndSample;
    if (relPosition < 0 && S < E)
        relPosition = (static_cast<double>(StoredToLocal(position, f)) - S) / (static_cast<double>(E) - S);
    RubberPoint* p = InsertCurvePoint(curve, stored, value, flags, relPosition);
    if (p)
        NotifyObjectEffectEvent(object, ObjectEvent::CurveChanged, curve->rb_EffectId);
    return p;
}

// Creates the curve if needed, and it stays in the object even if the point cannot be added. A
// null curve is caught by AddCurvePoint.
RubberPoint* AddCurvePointById(PlayListEntry* object, int32_t id, int32_t position, int32_t value, uint32_t flags,
                               double relPosition, bool convert)
{
    return AddCurvePoint(object, GetRubberCurve(object, id, true), position, value, flags, relPosition, convert);
}

// Frees the point, so the caller must have read its successor beforehand. No event is sent.
void RemoveCurvePoint(RubberPoint* point, RubberCurve* curve)
{
    if (!point || !curve)
        return;
    RemoveNode(point, &curve->rb_PointCount, 0);
    FreeRubberPointEntry(point);
}

// Moves a point without letting it pass its neighbours, which keeps the list sorted. With an
// object range of 0 to 1000 and neighbours at 200 and 600, a request for 700 ends at 600 with a
// relative position of 0.6. EFFECT_NO_DEFAULT is not a value to store, so it leaves the point
// unchanged. No event is sent.
void SetPointPositionAndValue(PlayListEntry* object, RubberCurve* curve, RubberPoint* point, int32_t position,
                              int32_t value)
{
    if (!object || !point || object->ple_StartSample >= object->ple_EndSample || value == EFFECT_NO_DEFAULT)
        return;
    const double f = GetCurveTimeFactor(object);
    const int32_t lo = LocalToStored(object->ple_StartSample, f);
    const int32_t hi = LocalToStored(object->ple_EndSample, f);
    if (lo >= hi)
        return;
    int32_t lower = lo, upper = hi;
    if (RubberPoint* prev = PrevPoint(point); prev && prev->rp_Position > lower)
        lower = prev->rp_Position;
    if (RubberPoint* next = NextPoint(point); next && next->rp_Position < upper)
        upper = next->rp_Position;
    if (position < lower)
        position = lower;
    if (position > upper)
        position = upper;
    // The value limits come from the effect and not from the curve's own minimum and maximum;
    // without a curve the value is stored unclamped.
    if (curve) {
        const int32_t mn = GetEffectMinimum(curve->rb_EffectId), mx = GetEffectMaximum(curve->rb_EffectId);
        if (value < mn)
            value = mn;
        if (value > mx)
            value = mx;
    }
    point->rp_Position = position;
    point->rp_Value = value;
    // Position and both ends are all in stored units, so the time factor cancels out of the ratio.
    point->rp_RelPosition = (static_cast<double>(position) - lo) / (static_cast<double>(hi) - lo);
}

void ResetPointValue(PlayListEntry* object, RubberCurve* curve, RubberPoint* point)
{
    if (!point)
        return;
    // Passing the point's own position still runs it through the clamping, so a point outside the
    // object's range is pulled inside. If the effect yields EFFECT_NO_DEFAULT, nothing changes.
    SetPointPositionAndValue(object, curve, point, point->rp_Position,
                             GetEffectDefaultValue(curve ? curve->rb_EffectId : -1, 0));
}

bool UpdatePointRelPosition(RubberPoint* point, const PlayListEntry* object, double f)
{
    if (!point || !object)
        return false;
    // Subtracted as double so that times far apart cannot overflow.
    const double span = static_cast<double>(object->ple_EndZeit) - object->ple_StartZeit;
    if (span == 0)
        return false;
    // Measured along the object in the arrangement: from 10000 to 14000, a point at 11000 gets
    // 0.25. Points outside the object get values below 0 or above 1.
    point->rp_RelPosition = (GetPointArrangementPos(object, point, f) - static_cast<double>(object->ple_StartZeit)) /
                            span;
    return true;
}

void UpdateCurveRelPositions(PlayListEntry* object, RubberCurve* curve)
{
    if (!object || !curve || object->ple_StartZeit >= object->ple_EndZeit)
        return;
    const double f = GetCurveTimeFactor(object);
    for (RubberPoint* p = FirstPoint(curve); p; p = NextPoint(p))
        UpdatePointRelPosition(p, object, f);
}

// Relies on ascending order. Of two equally near points the earlier wins: with points at 100 and
// 200, position 150 gives the one at 100.
RubberPoint* FindNearestPoint(RubberCurve* curve, int32_t position)
{
    RubberPoint* best = FirstPoint(curve);
    if (!best)
        return nullptr;
    int64_t bestDistance = Distance(best->rp_Position, position);
    for (RubberPoint* p = NextPoint(best); p; p = NextPoint(p)) {
        const int64_t d = Distance(p->rp_Position, position);
        // Once the distance grows, later points can only be farther away. Equal distances do not
        // stop the walk, since the two points may share a position.
        if (d > bestDistance)
            break;
        if (d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

// Position is in stored units. A point less than 50 units away is returned instead of a new one,
// so repeated edits at nearly the same place do not pile up points.
RubberPoint* FindOrCreatePointNear(RubberCurve* curve, int32_t position, bool create)
{
    if (!curve)
        return nullptr;
    RubberPoint* n = FindNearestPoint(curve, position);
    if (n && IsNear(n, position))
        return n;
    if (!create)
        return nullptr;
    // The new point starts at the effect's default value, and its relative position of -1.0 keeps
    // StretchRubberCurves from moving it until a real one is set.
    return InsertCurvePoint(curve, position, GetEffectDefaultValue(curve->rb_EffectId, 0), 0, -1.0);
}

RubberPoint* FindPointAtArrangementPos(PlayListEntry* object, RubberCurve* curve, int32_t position, bool create)
{
    if (!object || !curve)
        return nullptr;
    return FindOrCreatePointNear(curve, ArrangementToStored(object, position, GetCurveTimeFactor(object)), create);
}

// The create flag covers both the curve and the point. When it is false, nothing is added to the
// object.
RubberPoint* FindPointAtArrangementPosById(PlayListEntry* object, int32_t id, int32_t position, bool create)
{
    return FindPointAtArrangementPos(object, GetRubberCurve(object, id, create), position, create);
}

RubberPoint* FindNextPointAfter(RubberCurve* curve, int32_t position)
{
    RubberPoint* n = FindNearestPoint(curve, position);
    if (!n)
        return nullptr;
    if (!IsNear(n, position)) {
        if (n->rp_Position > position)
            return n;
        RubberPoint* next = NextPoint(n);
        return next && next->rp_Position > position ? next : nullptr;
    }
    // When the position is at a point, stepping starts from that point and skips a partner at the
    // same position. With points at 1000, 1000 and 2000, position 1010 gives 2000, and so does
    // 960, because it counts as being at 1000.
    for (RubberPoint* p = NextPoint(n); p; p = NextPoint(p))
        if (p->rp_Position != n->rp_Position)
            return p;
    return nullptr;
}

RubberPoint* FindPrevPointBefore(RubberCurve* curve, int32_t position)
{
    RubberPoint* n = FindNearestPoint(curve, position);
    if (!n)
        return nullptr;
    if (!IsNear(n, position)) {
        if (n->rp_Position < position)
            return n;
        RubberPoint* prev = PrevPoint(n);
        return prev && prev->rp_Position < position ? prev : nullptr;
    }
    // The mirror of FindNextPointAfter: with points at 1000 and 2000, position 2030 counts as
    // being at 2000 and gives 1000.
    for (RubberPoint* p = PrevPoint(n); p; p = PrevPoint(p))
        if (p->rp_Position != n->rp_Position)
            return p;
    return nullptr;
}

// Stepping past the end stays on the last point, so null means that the curve is missing or empty.
RubberPoint* NextPointOrLast(RubberCurve* curve, int32_t position)
{
    RubberPoint* p = FindNextPointAfter(curve, position);
    return p ? p : LastPoint(curve);
}

RubberPoint* PrevPointOrFirst(RubberCurve* curve, int32_t position)
{
    RubberPoint* p = FindPrevPointBefore(curve, position);
    return p ? p : FirstPoint(curve);
}

// An exact hit returns the first point at that position. Otherwise the last point before it is
// used, and a position ahead of all points gives the first one. With points at 100 and 200, both
// 150 and 50 give 100, while a negative position gives null.
RubberPoint* FindPointAtOrBefore(RubberCurve* curve, int32_t position)
{
    RubberPoint* first = FirstPoint(curve);
    if (!first || position < 0)
        return nullptr;
    RubberPoint* before = nullptr;
    for (RubberPoint* p = first; p; p = NextPoint(p)) {
        if (p->rp_Position == position)
            return p;
        if (p->rp_Position > position)
            break;
        before = p;
    }
    return before ? before : first;
}

// Returns the first point in list order that is close enough, not the nearest. The limit is
// exclusive, so a tolerance of 0 matches nothing. The position is in stored units, and a missing
// curve is created by the lookup.
RubberPoint* FindPointWithin(PlayListEntry* object, int32_t id, int32_t position, int32_t tolerance)
{
    RubberCurve* c = GetRubberCurve(object, id, true);
    for (RubberPoint* p = FirstPoint(c); p; p = NextPoint(p))
        if (Distance(position, p->rp_Position) < tolerance)
            return p;
    return nullptr;
}

RubberPoint* FirstSelectedPoint(RubberCurve* curve)
{
    for (RubberPoint* p = FirstPoint(curve); p; p = NextPoint(p))
        if (p->rp_Flags & RPF_SELECTED)
            return p;
    return nullptr;
}

RubberPoint* NextSelectedPoint(RubberCurve* curve, RubberPoint* point)
{
    if (!point)
        return nullptr;
    // Goes by position and not by list order, so a selected partner at the same position as the
    // given point is skipped.
    for (RubberPoint* p = FirstPoint(curve); p; p = NextPoint(p))
        if ((p->rp_Flags & RPF_SELECTED) && p->rp_Position > point->rp_Position)
            return p;
    return nullptr;
}

RubberPoint* FirstSelectedPointOfCurve(PlayListEntry* object, int32_t id)
{
    return FirstSelectedPoint(GetRubberCurve(object, id, false));
}

void ClearPointSelection(RubberCurve* curve)
{
    for (RubberPoint* p = FirstPoint(curve); p; p = NextPoint(p))
        p->rp_Flags &= ~RPF_SELECTED;
}

void ClearCurveSelection(PlayListEntry* object, int32_t id) { ClearPointSelection(GetRubberCurve(object, id, false)); }
void ClearEditedCurveSelection(PlayListEntry* object) { ClearPointSelection(GetEditedCurve(object)); }

void InvertCurveValues(PlayListEntry* object, int32_t id)
{
    if (id == -1)
        return;
    // Negating INT32_MIN would overflow, so it becomes INT32_MAX. The curve's minimum and maximum
    // are not recalculated, and no event is sent.
    for (RubberPoint* p = FirstPoint(GetRubberCurve(object, id, false)); p; p = NextPoint(p))
        p->rp_Value = p->rp_Value == INT32_MIN ? INT32_MAX : -p->rp_Value;
}

void NudgePointValue(PlayListEntry*, RubberPoint* point, int32_t delta)
{
    if (!point)
        return;
    // Added in 64 bits and then held within -32767 to 32767: 32000 plus 1000 gives 33000 and ends
    // at 32767. The limits are symmetric and independent of the effect's own range.
    int64_t v = static_cast<int64_t>(point->rp_Value) + delta;
    if (v > 32766)
        v = 32767;
    if (v < -32766)
        v = -32767;
    point->rp_Value = static_cast<int32_t>(v);
}

void UpdateCurveValueRange(RubberCurve* curve)
{
    if (!curve)
        return;
    // The range only widens from the 16-bit limits. A curve with a highest value of 40000 gets
    // that as its maximum, while one with values from 0 to 100 keeps -32768 to 32767.
    int32_t mn = -32768, mx = 32767;
    for (RubberPoint* p = FirstPoint(curve); p; p = NextPoint(p)) {
        if (p->rp_Value < mn)
            mn = p->rp_Value;
        if (p->rp_Value > mx)
            mx = p->rp_Value;
    }
    curve->rb_Minimum = mn;
    curve->rb_Maximum = mx;
}

// ---- values -----------------------------------------------------------

int32_t GetObjectCurveValueAt(PlayListEntry* object, int32_t position, int32_t id, const GUID* pluginClass,
                              const GUID* parameter)
{
    // The active flag is not consulted, so a curve that is switched off still delivers its values;
    // callers that care must ask RubberIsActive.
    RubberCurve* c = HasCurves(object) ? GetRubberCurveFor(object, id, pluginClass, parameter, false) : nullptr;
    if (c && c->rb_PointCount > 0)
        return EvaluateCurve(object, c, position, GetCurveTimeFactor(object));
    return GetEffectDefaultValue(id, 0, pluginClass, parameter);
}

// Interpolates in a straight line between the points around an arrangement position. With 0 at
// 1000 and 100 at 2000, position 1250 gives 25. The value is flat before the first point and after
// the last, and a single point makes the whole curve constant.
int32_t EvaluateCurve(const PlayListEntry* object, const RubberCurve* curve, int32_t position, double f)
{
    RubberPoint* first = FirstPoint(curve);
    if (!first || !object)
        return GetEffectDefaultValue(curve ? curve->rb_EffectId : -1, 0);
    if (!NextPoint(first))
        return first->rp_Value;
    if (curve->rb_Flags & RBF_SPLINE)
        return EvaluateSplineCurve(object, curve, position, f);
    const double P = position;
    // Start with a left end that carries the first point's value. If the position lies before the
    // first point, both ends have that value and the result is flat.
    double x0 = std::min<double>(object->ple_StartZeit, P), y0 = first->rp_Value;
    RubberPoint* walk = first;
    const int32_t p1 = GetPointArrangementPos(object, first, f);
    if (p1 <= position) {
        x0 = p1;
        walk = NextPoint(first);
    }
    double x1 = 0, y1 = 0;
    bool haveRight = false;
    for (RubberPoint* p = walk; p; p = NextPoint(p)) {
        const int32_t px = GetPointArrangementPos(object, p, f);
        // Stopping at the first point at or beyond the position settles vertical steps: exactly on
        // the step the first point's value counts, and just after it the second's.
        if (px >= position) {
            x1 = px;
            y1 = p->rp_Value;
            haveRight = true;
            break;
        }
        x0 = px;
        y0 = p->rp_Value;
    }
    if (!haveRight) { // flat after the last point
        x1 = std::max<double>(P, object->ple_EndZeit);
        y1 = y0;
    }
    double y;
    // The exact ends are taken as they are, and the equal-ends case keeps the division below from
    // dividing by zero.
    if (P == x0)
        y = y0;
    else if (P == x1)
        y = y1;
    else if (x1 == x0)
        y = y0;
    else
        y = y0 + (P - x0) * (y1 - y0) / (x1 - x0);
    return RoundToLong(y, ROUND_NEAREST);
}

// Evaluates segment seg, from xs[seg] to xs[seg + 1], of a natural cubic spline through n knots.
// An unusable segment number gives the first value, or 0 without knots.
double EvaluateNaturalSpline(const double* xs, const double* ys, int n, int seg, double x)
{
    if (n < 2 || seg < 0 || seg >= n - 1)
        return n > 0 ? ys[0] : 0.0;
    auto width = [&](int i) {
        double h = xs[i + 1] - xs[i];
        // Two knots at the same place get a tiny width in place of zero, which would otherwise be
        // a divisor below.
        return h == 0 ? 1e-6 : h;
    };
    // Second derivatives: zero at both ends, tridiagonal elimination inside.
    std::vector<double> y2(n, 0.0), u(n, 0.0);
    // Forward pass over the inner knots only. With two knots it does not run, the second
    // derivatives stay zero and the result is a straight line.
    for (int i = 1; i < n - 1; ++i) {
        const double hl = width(i - 1), hr = width(i);
        const double sig = hl / (hl + hr);
        const double p = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / p;
        const double d = (ys[i + 1] - ys[i]) / hr - (ys[i] - ys[i - 1]) / hl;
        u[i] = (6.0 * d / (hl + hr) - sig * u[i - 1]) / p;
    }
    y2[n - 1] = 0.0;
    // The backward pass needs y2[k + 1] in its final form, so it must run from the end to the
    // start.
    for (int k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];
    const double h = width(seg);
    // The weights a and b sum to 1, and the cubic terms vanish at the knots, so the curve passes
    // through every point. For knots 0, 10, 20 with values 0, 100, 0 the middle second derivative
    // is -3, and x = 5 gives 50 + 18.75 = 68.75.
    const double a = (xs[seg] + h - x) / h, b = (x - xs[seg]) / h;
    return a * ys[seg] + b * ys[seg + 1] + ((a * a * a - a) * y2[seg] + (b * b * b - b) * y2[seg + 1]) * h * h / 6.0;
}

// Outside the span of the points the value is held flat, since the cubic would swing away there.
// Inside it, positions are converted to arrangement positions first, so the spline is shaped in
// the same space as the query.
int32_t EvaluateSplineCurve(const PlayListEntry* object, const RubberCurve* curve, int32_t position, double f)
{
    RubberPoint* first = FirstPoint(curve);
    RubberPoint* last = LastPoint(curve);
    if (!first || !object)
        return GetEffectDefaultValue(curve ? curve->rb_EffectId : -1, 0);
    if (position <= GetPointArrangementPos(object, first, f))
        return first->rp_Value;
    if (position >= GetPointArrangementPos(object, last, f))
        return last->rp_Value;
    std::vector<double> xs, ys;
    // Both vectors get their room up front; if it cannot be had, the effect's default value is
    // returned instead of the exception leaving this block.
    try {
        xs.reserve(curve->rb_PointCount > 0 ? curve->rb_PointCount : 2);
        ys.reserve(xs.capacity());
    } catch (const std::bad_alloc&) {
        return GetEffectDefaultValue(curve->rb_EffectId, 0);
    }
    int seg = -1;
    for (RubberPoint* p = first; p; p = NextPoint(p)) {
        const int32_t px = GetPointArrangementPos(object, p, f);
        if (px == position)
            return p->rp_Value;
        xs.push_back(px);
        ys.push_back(p->rp_Value);
        const size_t k = xs.size();
        // Picks the first segment that ends at or beyond the position and skips those of zero
        // width at a vertical step. The loop still runs on afterwards, because the spline's shape
        // depends on all the points.
        if (seg < 0 && k >= 2 && xs[k - 2] != xs[k - 1] && xs[k - 1] >= position)
            seg = static_cast<int>(k - 2);
    }
    if (seg < 0)
        return last->rp_Value;
    const double y = EvaluateNaturalSpline(xs.data(), ys.data(), static_cast<int>(xs.size()), seg, position);
    return RoundToLong(y, ROUND_NEAREST);
}

// Holds the value of the last point at or before the position, without interpolation. The position
// is compared with stored units directly. Before the first point its value is used; a negative
// position or an empty curve gives the default.
int32_t GetCurveStepValue(PlayListEntry* object, int32_t id, int32_t position)
{
    RubberCurve* c = GetRubberCurve(object, id, false);
    RubberPoint* p = position >= 0 ? FindPointAtOrBefore(c, position) : nullptr;
    return p ? p->rp_Value : GetEffectDefaultValue(id, 0);
}

int32_t GetCurveValueAtOrAfter(PlayListEntry* object, int32_t id, int32_t position)
{
    RubberCurve* c = GetRubberCurve(object, id, false);
    RubberPoint* last = LastPoint(c);
    if (!last)
        return GetEffectDefaultValue(id, 0);
    // Zero and negative positions take the last point's value, not the first's.
    if (position <= 0)
        return last->rp_Value;
    int32_t result = last->rp_Value;
    // Walks back from the end and remembers the earliest point still beyond the position. With
    // points at 100, 200 and 300, position 150 gives the value at 200, and 400 gives the value at
    // 300 that the result started with.
    for (RubberPoint* p = last; p; p = PrevPoint(p)) {
        if (p->rp_Position == position)
            return p->rp_Value;
        if (p->rp_Position < position)
            break;
        result = p->rp_Value;
    }
    return result;
}

// Sets the curve's value at an arrangement position, creating curve and point as needed.
bool RubberSetPointValue(PlayListEntry* object, int32_t id, int32_t position, int32_t value, const GUID* pluginClass,
                         const GUID* parameter)
{
    if (!object || object->ple_StartSample >= object->ple_EndSample || value == EFFECT_NO_DEFAULT)
        return false;
    RubberCurve* c = GetRubberCurveFor(object, id, pluginClass, parameter, true);
    if (!c)
        return false;
    RubberPoint* p = FindPointAtArrangementPos(object, c, position, true);
    if (!p)
        return false;
    // The point's own position is passed because the lookup may have returned one up to 49 units
    // away, which should change its value and not be dragged along.
    SetPointPositionAndValue(object, c, p, p->rp_Position, value);
    // Writing the default value does not switch on an inactive effect, although the point is kept
    // in its curve.
    if (!RubberIsActive(object, id, 0) && value != GetEffectDefaultValue(id, EFFECT_NO_DEFAULT))
        RubberSetActive(object, id, pluginClass, parameter);
    NotifyObjectEffectEvent(object, ObjectEvent::CurveChanged, id);
    return true;
}

// ---- remapping ----------------------------------------------------------

void StretchRubberCurves(PlayListEntry* object, int mode)
{
    if (!object || mode == 0)
        return;
    const int32_t S = object->ple_StartSample;
    const int64_t n = static_cast<int64_t>(object->ple_EndSample) - S;
    if (n <= 0 || !HasCurves(object))
        return;
    int32_t c = 0;
    if (mode & STRETCH_STYLE_LENGTH) {
        c = GetTitleServices().GetPrecedingTransitionLength(object);
    }
    const double f = GetCurveTimeFactor(object);
    for (RubberCurve* curve = FirstCurve(&object->ple_RubberList); curve; curve = NextCurve(curve)) {
        double m;
        if (mode & STRETCH_SOURCE_LENGTH) {
            if (!(curve->rb_Flags & RBF_REL_SOURCE_LENGTH))
                continue;
            m = static_cast<double>(n);
        } else if (mode & STRETCH_STYLE_LENGTH) {
            // Without a preceding transition there is no length to scale to, so the points stay
            // where they are.
            if (!(curve->rb_Flags & RBF_REL_STYLE_LENGTH) || c <= 0)
                continue;
            m = c;
        } else {
            continue;
        }
        for (RubberPoint* p = FirstPoint(curve); p; p = NextPoint(p)) {
            if (p->rp_RelPosition < 0) // never placed relative to the object
                continue;
            // The result is a local position and must be scaled before storing. With a start
            // sample of 2000, a length of 4000 and a relative position of 0.25 the point goes to
            // local 3000, which is stored as 1500 at factor 0.5.
            p->rp_Position = LocalToStored(RoundToLong(m * p->rp_RelPosition + S, ROUND_NEAREST), f);
        }
    }
}

void ScaleCurvePositions(RubberCurve* curve, double factor)
{
    // Curves tied to a source or style length are left out, because StretchRubberCurves sets their
    // positions from the relative ones.
    if (!curve || IsUnitFactor(factor) || (curve->rb_Flags & (RBF_REL_SOURCE_LENGTH | RBF_REL_STYLE_LENGTH)))
        return;
    for (RubberPoint* p = FirstPoint(curve); p; p = NextPoint(p))
        p->rp_Position = RoundToLong(p->rp_Position * factor, ROUND_NEAREST);
}

void ScaleObjectCurvePositions(PlayListEntry* object, double factor)
{
    if (!HasCurves(object) || IsUnitFactor(factor))
        return;
    for (RubberCurve* c = FirstCurve(&object->ple_RubberList); c; c = NextCurve(c))
        ScaleCurvePositions(c, factor);
}

// Fits points to a new local range, converting with the old factor before and the new factor
// after. Null or empty curves and empty ranges are left alone.
void RemapCurveToRange(RubberCurve* curve, int32_t oldStart, int32_t oldEnd, double oldFactor, int32_t newStart,
                       int32_t newEnd, double newFactor)
{
    if (!FirstPoint(curve) || oldStart >= oldEnd || newStart >= newEnd)
        return;
    const int32_t half = static_cast<int32_t>((static_cast<int64_t>(oldEnd) - oldStart) / 2);
    for (RubberPoint* p = FirstPoint(curve); p; p = NextPoint(p)) {
        const int32_t h = StoredToLocal(p->rp_Position, oldFactor);
        if (h > half) { // near the end: keep the distance to the end
            // With a range that grows from 0..1000 to 0..1500 at unit factors, a point at 900
            // moves to 1400, still 100 from the end, while one at 100 stays at 100. Fades at both
            // ends keep their length this way, and the stretch between them takes up the
            // difference.
            const int32_t l = static_cast<int32_t>(static_cast<int64_t>(h) - oldEnd + newEnd);
            p->rp_Position = LocalToStored(l, newFactor);
            p->rp_RelPosition = (static_cast<double>(l) - newStart) / (static_cast<double>(newEnd) - newStart);
        } else {
            p->rp_Position = LocalToStored(static_cast<int32_t>(static_cast<int64_t>(h) - oldStart + newStart),
                                           newFactor);
        }
    }
}

void RemapCurveListToRange(ListHeader* list, int32_t* count, int32_t oldStart, int32_t oldEnd, double oldFactor,
                           int32_t newStart, int32_t newEnd, double newFactor)
{
    if (!list || (count && *count <= 0))
        return;
    for (RubberCurve* c = FirstCurve(list); c; c = NextCurve(c))
        RemapCurveToRange(c, oldStart, oldEnd, oldFactor, newStart, newEnd, newFactor);
}

// Moves the points by the change of start without regard to an end. The shift happens in local
// samples, so the factors go around it: stored 100 at factor 1, moved from start 0 to 500 and
// stored at factor 2, becomes 1200. Relative positions are left as they were.
void ShiftCurve(RubberCurve* curve, int32_t oldStart, double oldFactor, int32_t newStart, double newFactor)
{
    for (RubberPoint* p = FirstPoint(curve); p; p = NextPoint(p))
        p->rp_Position = LocalToStored(
            static_cast<int32_t>(static_cast<int64_t>(StoredToLocal(p->rp_Position, oldFactor)) + newStart - oldStart),
            newFactor);
}

void ShiftCurveList(ListHeader* list, int32_t* count, int32_t oldStart, double oldFactor, int32_t newStart,
                    double newFactor)
{
    if (!list || (count && *count <= 0))
        return;
    for (RubberCurve* c = FirstCurve(list); c; c = NextCurve(c))
        ShiftCurve(c, oldStart, oldFactor, newStart, newFactor);
}
