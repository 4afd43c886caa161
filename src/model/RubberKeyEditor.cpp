/*
 * Merges the points of several curves of one object into a single list of keys and edits the
 * curves through it. The constructor builds the list, the query methods answer from it, and the
 * methods that move or delete points go back to the curves by id and then rebuild it. Callers deal
 * in arrangement positions while the curves hold stored positions, so moving a key converts before
 * it writes. Selection is kept on the points as well as on the keys, which lets it survive a
 * rebuild.
 */
#include "model/RubberKeyEditor.h"

#include "listeners/ViewServices.h"
#include "model/Queries.h"

#include <algorithm>
#include <climits>

const int32_t kMotionCurveIds[12] = {6, 7, 9, 10, 8, 11, 101, 102, 103, 104, 105, 106};

RubberCurve* CollectCurveKeyPositions(PlayListEntry* object, void*, int32_t count, const int32_t* ids)
{
    if (count <= 0 || !ids)
        return nullptr;
    RubberCurve* keys = AllocRubberCurve(-1);
    if (!keys)
        return nullptr;
    if (object) {
        const double f = GetCurveTimeFactor(object);
        // The first point in an area founds the key and later ones join it without shifting it.
        // With points at 1000 on the first curve and 1030 on the second, one key at 1000 results.
        for (int32_t i = 0; i < count; ++i)
            for (RubberPoint* p = FirstPoint(GetRubberCurve(object, ids[i], false)); p; p = NextPoint(p)) {
                const int32_t at = GetPointArrangementPos(object, p, f);
                if (RubberPoint* key = FindOrCreatePointNear(keys, at, false)) {
                    if (p->rp_Flags & RPF_SELECTED)
                        key->rp_Flags |= RPF_SELECTED;
                } else {
                    // The new key copies the point's flags, so a selected point gives a selected
                    // key without a further step.
                    InsertCurvePoint(keys, at, p->rp_Value, p->rp_Flags, -1.0);
                }
            }
    }
    // The pointer goes in by address and comes back null, which is the result for curves without
    // points.
    if (!FirstPoint(keys))
        FreeRubberCurve(&keys);
    return keys;
}

RubberKeyEditor::RubberKeyEditor(PlayListEntry* object, void* reference, std::vector<int32_t> ids)
    : m_object(object), m_reference(reference), m_ids(std::move(ids))
{
    RebuildKeys();
}

RubberKeyEditor::~RubberKeyEditor() { FreeRubberCurve(&m_keys); }

void RubberKeyEditor::RebuildKeys()
{
    FreeRubberCurve(&m_keys);
    m_keys = CollectCurveKeyPositions(m_object, m_reference, static_cast<int32_t>(m_ids.size()), m_ids.data());
}

void RubberKeyEditor::SetCurvesActive(bool on)
{
    for (int32_t id : m_ids) {
        // Switching off reaches every id, but switching on passes over curves with nothing but
        // default points, so untouched curves of the group stay as they are.
        if (!on)
            RubberSetPassive(m_object, id);
        else if (RubberHasNonDefaultPoint(m_object, id))
            RubberSetActive(m_object, id);
    }
}

void RubberKeyEditor::SetCurveFlags(uint32_t bits)
{
    if (bits == 0)
        return;
    for (int32_t id : m_ids)
        SetRubberCurveFlags(m_object, id, bits);
}

void RubberKeyEditor::ClearCurveFlags(uint32_t bits)
{
    for (int32_t id : m_ids)
        ClearRubberCurveFlags(m_object, id, bits);
}

uint32_t RubberKeyEditor::GetCurveFlags()
{
    if (m_ids.empty())
        return 0;
    // The first curve answers for the whole group, in keeping with SetCurveFlags and
    // ClearCurveFlags, which treat all ids alike.
    const RubberCurve* c = Curve(m_ids.front());
    return c ? c->rb_Flags : 0;
}

int32_t RubberKeyEditor::KeyOf(const RubberPoint* key, uint32_t* flags) const
{
    if (!key)
        return -1;
    // The flags are written only when a key was found; with a result of -1 the caller's variable
    // keeps its old content.
    if (flags)
        *flags = key->rp_Flags;
    return key->rp_Position;
}

int32_t RubberKeyEditor::NextKey(int32_t position, uint32_t* flags)
{
    return KeyOf(NextPointOrLast(m_keys, position), flags);
}

int32_t RubberKeyEditor::PrevKey(int32_t position, uint32_t* flags)
{
    return KeyOf(PrevPointOrFirst(m_keys, position), flags);
}

int32_t RubberKeyEditor::FirstKey(uint32_t* flags) { return KeyOf(FirstPoint(m_keys), flags); }

int32_t RubberKeyEditor::LastKey(uint32_t* flags) { return KeyOf(LastPoint(m_keys), flags); }

int32_t RubberKeyEditor::HitKey(const TrackViewRect* keyBar, int32_t x, uint32_t* flags)
{
    if (!m_keys)
        return -1;
    return KeyOf(GetViewServices().HitTestKeyX(FindVIPOfObject(m_object), keyBar, m_object, x, m_keys, true), flags);
}

bool RubberKeyEditor::MoveKey(int32_t from, int32_t to)
{
    if (!m_object)
        return false;
    // Keys are arrangement positions; the points are stored positions,
    // which differ from local positions by the object's time factor.
    const double f = GetCurveTimeFactor(m_object);
    bool moved = false;
    for (int32_t id : m_ids) {
        RubberCurve* c = Curve(id);
        RubberPoint* r = FindPointAtArrangementPos(m_object, c, from, false);
        if (!r)
            continue;
        int32_t target = ArrangementToStored(m_object, to, f);
        // The limits are compared in stored positions, like the target. For a point at 1000 with
        // neighbours at 400 and 1500, a target of 2000 becomes 1499 and one of 100 becomes 401. At
        // the end of a curve the search can return the point itself, hence the test against r.
        if (to > from) {
            if (RubberPoint* n = NextPointOrLast(c, r->rp_Position); n && n != r)
                target = std::min(target, n->rp_Position - 1);
        } else if (to < from) {
            if (RubberPoint* n = PrevPointOrFirst(c, r->rp_Position); n && n != r)
                target = std::max(target, n->rp_Position + 1);
        }
        SetPointPositionAndValue(m_object, c, r, target, r->rp_Value);
        moved = true;
    }
    // One rebuild after the loop is enough, because the loop reads the curves and not m_keys.
    if (moved)
        RebuildKeys();
    return moved;
}

void RubberKeyEditor::DeleteKey(int32_t position)
{
    for (int32_t id : m_ids) {
        RubberCurve* c = Curve(id);
        RemoveCurvePoint(FindPointAtArrangementPos(m_object, c, position, false), c);
    }
    RebuildKeys();
}

void RubberKeyEditor::DeleteAllCurves()
{
    for (int32_t id : m_ids) {
        RubberDeleteCurve(m_object, id);
        RubberSetPassive(m_object, id);
    }
    RebuildKeys();
}

void RubberKeyEditor::UpdateRelativePositions()
{
    for (int32_t id : m_ids)
        UpdateCurveRelPositions(m_object, Curve(id));
}

void RubberKeyEditor::ClearSelection()
{
    for (int32_t id : m_ids)
        ClearPointSelection(Curve(id));
    ClearPointSelection(m_keys);
}

void RubberKeyEditor::SelectKey(int32_t position)
{
    // The key and the points are marked separately, so the list shows the selection without being
    // rebuilt.
    if (RubberPoint* key = FindOrCreatePointNear(m_keys, position, false))
        key->rp_Flags |= RPF_SELECTED;
    for (int32_t id : m_ids)
        if (RubberPoint* p = FindPointAtArrangementPos(m_object, Curve(id), position, false))
            p->rp_Flags |= RPF_SELECTED;
}

bool RubberKeyEditor::FirstSelectedKey(int32_t* position) { return NextSelectedKey(INT_MIN, position); }

bool RubberKeyEditor::NextSelectedKey(int32_t after, int32_t* position)
{
    if (!m_object)
        return false;
    const double f = GetCurveTimeFactor(m_object);
    // Reads the curves themselves, so the result does not depend on the state of m_keys.
    for (int32_t id : m_ids)
        for (RubberPoint* p = FirstPoint(Curve(id)); p; p = NextPoint(p)) {
            if (!(p->rp_Flags & RPF_SELECTED))
                continue;
            const int32_t at = GetPointArrangementPos(m_object, p, f);
            if (at > after) {
                if (position)
                    *position = at;
                return true;
            }
        }
    return false;
}
