/*
 * Keeps objects together by a shared number in ple_Group, where 0 means ungrouped, while
 * ple_PrevGroup holds the number before it. New numbers come from a scan of the open arrangements,
 * either as the lowest free one or through a cursor that the renumbering passes reset first. Those
 * passes give pasted or placed objects numbers of their own, and other functions join objects or
 * spread flag changes over a group. Companion objects are tied differently, by a common ple_Link.
 */
#include "model/Groups.h"

#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"

#include <unordered_map>
#include <vector>

namespace {

// The next number to try. It keeps a pass from handing out one number twice, even while no object
// carries it yet.
int32_t g_GroupCursor = 1;

template <class F>
void ForEachObject(ProjektInfo* p, F&& f)
{
    if (!p)
        return;
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t))
        for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o;) {
            // Read before the call, so that f may remove the object it is given; it must not
            // remove the next one.
            PlayListEntry* next = NextEntry(o);
            f(t, o);
            o = next;
        }
}

// The numbers used in the open arrangements, as a bitmap over 1..59999.
std::vector<bool> UsedNumbers()
{
    std::vector<bool> used(MAX_GROUP_NUMBER + 1, false);
    if (!SampleBase)
        return used;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
            // A number that survives only as a previous group counts as used too. The range test
            // keeps 0 out and the index inside the bitmap.
            for (int32_t g : {o->ple_Group, o->ple_PrevGroup})
                if (g > 0 && g <= MAX_GROUP_NUMBER)
                    used[static_cast<size_t>(g)] = true;
        });
    return used;
}

// No list entry equals nullptr, so no arrangement is skipped.
bool UsedAnywhere(int32_t n) { return IsGroupUsedElsewhere(nullptr, n); }

void RedrawArrangement(ProjektInfo* p) { GetViewServices().RedrawArrangement(p, 0); }

} // namespace

// Reserves nothing: the same number comes back until an object carries it. 0 means that all are
// taken.
int32_t FindFreeGroupNumber()
{
    const std::vector<bool> used = UsedNumbers();
    for (int32_t n = 1; n <= MAX_GROUP_NUMBER; ++n)
        if (!used[static_cast<size_t>(n)])
            return n;
    return 0;
}

void ResetGroupNumberCursor() { g_GroupCursor = 1; }

int32_t NextFreeGroupNumber()
{
    if (g_GroupCursor > MAX_GROUP_NUMBER)
        return 0;
    const std::vector<bool> used = UsedNumbers();
    // With 1, 2 and 4 in use, the calls after a reset give 3 and then 5, whether or not 3 has been
    // assigned by then.
    for (int32_t n = g_GroupCursor; n <= MAX_GROUP_NUMBER; ++n)
        if (!used[static_cast<size_t>(n)]) {
            g_GroupCursor = n + 1;
            return n;
        }
    // Parks the cursor behind the range, so further calls give 0 without a scan until the next
    // reset.
    g_GroupCursor = MAX_GROUP_NUMBER + 1;
    return 0;
}

bool ProjektUsesGroup(ProjektInfo* p, int32_t n)
{
    bool used = false;
    ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) { used = used || o->ple_Group == n || o->ple_PrevGroup == n; });
    return used;
}

bool IsGroupUsedElsewhere(ProjektInfo* skip, int32_t n)
{
    if (!SampleBase)
        return false;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (p != skip && ProjektUsesGroup(p, n))
            return true;
    return false;
}

// The numbers must be passed by value: callers hand in the field of an object that this walk
// overwrites.
void ReplaceGroupNumber(ProjektInfo* p, int32_t oldNumber, int32_t newNumber)
{
    ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
        if (o->ple_Group == oldNumber)
            o->ple_Group = newNumber;
        if (o->ple_PrevGroup == oldNumber)
            o->ple_PrevGroup = newNumber;
    });
}

int ReplaceGroupOfPlacedObjects(ProjektInfo* p, int32_t oldNumber, int32_t newNumber)
{
    ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
        if (!(o->ple_Flags & PLE_GROUP_MOVED))
            return;
        if (o->ple_Group == oldNumber)
            o->ple_Group = newNumber;
        if (o->ple_PrevGroup == oldNumber)
            o->ple_PrevGroup = newNumber;
    });
    return 1;
}

void RenumberGroupsOfPastedProjekt(ProjektInfo* p)
{
    if (!p)
        return;
    ResetGroupNumberCursor();
    ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
        // The first member found renumbers the whole group, so later members already carry the new
        // number and pass the test. When no number is left the group gets 0 and is dissolved.
        if (o->ple_Group != 0 && IsGroupUsedElsewhere(p, o->ple_Group))
            ReplaceGroupNumber(p, o->ple_Group, NextFreeGroupNumber());
        // Read after the replacement above, which has already changed this field if both held the
        // same number.
        if (o->ple_PrevGroup != 0 && IsGroupUsedElsewhere(p, o->ple_PrevGroup))
            ReplaceGroupNumber(p, o->ple_PrevGroup, NextFreeGroupNumber());
    });
}

int RenumberCollidingGroups(ProjektInfo* p)
{
    if (!p)
        return 0;
    ResetGroupNumberCursor();
    ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
        if (!(o->ple_Flags & PLE_GROUP_MOVED))
            return;
        // Only marked objects take the new number; an unmarked object with the same number keeps
        // its own.
        if (o->ple_Group != 0 && UsedAnywhere(o->ple_Group))
            ReplaceGroupOfPlacedObjects(p, o->ple_Group, NextFreeGroupNumber());
        if (o->ple_PrevGroup != 0 && UsedAnywhere(o->ple_PrevGroup))
            ReplaceGroupOfPlacedObjects(p, o->ple_PrevGroup, NextFreeGroupNumber());
    });
    // The marks go in a second walk because the replacement finds its objects by them. An object
    // unmarked earlier would miss a later change of its number and fall out of its group.
    ForEachObject(p, [](SampleInfo*, PlayListEntry* o) { o->ple_Flags &= ~PLE_GROUP_MOVED; });
    return 0;
}

void RenumberPlacedGroupsByMap(ProjektInfo* p)
{
    if (!p)
        return;
    ResetGroupNumberCursor();
    // Old number to new, so members of one group stay together: with 1 to 9 in use, placed objects
    // of groups 5, 5 and 9 get 10, 10 and 11. Each object is converted once, so its mark can go in
    // the same walk.
    std::unordered_map<int32_t, int32_t> map;
    auto mapped = [&](int32_t old) {
        if (old == 0)
            return 0;
        auto it = map.find(old);
        if (it != map.end())
            return it->second;
        const int32_t n = NextFreeGroupNumber();
        map.emplace(old, n);
        return n;
    };
    ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
        if (!(o->ple_Flags & PLE_GROUP_MOVED))
            return;
        o->ple_Group = mapped(o->ple_Group);
        o->ple_PrevGroup = mapped(o->ple_PrevGroup);
        o->ple_Flags &= ~PLE_GROUP_MOVED;
    });
}

PlayListEntry* SetObjectGroup(PlayListEntry* o, int32_t n)
{
    if (o) {
        // Only one step is remembered; the previous number held until now is lost.
        o->ple_PrevGroup = o->ple_Group;
        o->ple_Group = n;
    }
    return o;
}

void SetGroupOfGroup(ProjektInfo* p, int32_t oldNumber, int32_t n)
{
    ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
        if (o->ple_Group == oldNumber)
            SetObjectGroup(o, n);
    });
}

// A grouped object takes its whole group along. It changes alone when it is ungrouped or its
// arrangement is not found.
void RegroupObject(PlayListEntry* o, int32_t n)
{
    if (!o)
        return;
    if (o->ple_Group != 0) {
        if (ProjektInfo* p = FindVIPOfObject(o)) {
            SetGroupOfGroup(p, o->ple_Group, n);
            return;
        }
    }
    SetObjectGroup(o, n);
}

void JoinObjectsInNewGroup(int32_t count, PlayListEntry** objects)
{
    if (!objects)
        return;
    // Fetched once for all objects. If a shares group 1 with c and b is ungrouped, joining a and b
    // under 3 puts all three into 3; a and c keep 1 as previous group, b keeps 0.
    const int32_t n = FindFreeGroupNumber();
    for (int32_t i = 0; i < count; ++i)
        RegroupObject(objects[i], n);
}

void JoinTwoObjects(PlayListEntry* a, PlayListEntry* b)
{
    if (!a || !b)
        return;
    PlayListEntry* objects[2] = {a, b};
    JoinObjectsInNewGroup(2, objects);
}

ProjektInfo* BuildGroup(ProjektInfo* p)
{
    // Without a selection nothing is marked as changed and no undo entry is made.
    if (!p || !FindFirstSelectedObject(p))
        return nullptr;
    const int32_t n = FindFreeGroupNumber();
    TracePrintf("In BuildGroup NewGroupNumber= %ld\n", static_cast<long>(n));
    for (SampleInfo* t : TracksOf(p))
        if (!(t->si_Flags & SI_LOCKED))
            TrackObjectOp(p, t, n, 0, TOP_GROUP_SELECTED);
    MarkProjektChanged(p, __FILE__, __LINE__);
    RedrawArrangement(p);
    return CreateUndoProjekt(p);
}

void SelectObjectsOfGroup(ProjektInfo* p, int32_t n)
{
    if (!p)
        return;
    for (SampleInfo* t : TracksOf(p))
        TrackObjectOp(p, t, n, 0, TOP_SELECT_GROUP);
}

// The result has two meanings: the bits when only the object itself was changed or there is none,
// the group number when the group was walked.
uint32_t SetGroupFlags(ProjektInfo* p, PlayListEntry* o, uint32_t bits)
{
    if (!o)
        return bits;
    if (o->ple_Group == 0 || !p || p->pi_Kind != PROJEKT_KIND_VIP) {
        o->ple_Flags |= bits;
        return bits;
    }
    const int32_t group = o->ple_Group;
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t))
        for (auto* x = LastEntry<PlayListEntry>(&t->si_PlayListEntryList); x; x = PrevEntry(x))
            if (x->ple_Group == group)
                x->ple_Flags |= bits;
    return static_cast<uint32_t>(group);
}

void ClearGroupFlags(ProjektInfo* p, PlayListEntry* o, uint32_t bits, bool mark)
{
    if (!o)
        return;
    auto clear = [&](PlayListEntry* x, bool member) {
        // Cleared before the marks are set, so a mark survives even if bits contains it.
        x->ple_Flags &= ~bits;
        if (!mark)
            return;
        if (member) {
            // For bits equal to PLE_SELECTED a group member gets both marks, a single object only
            // PLE_DESELECTED. With further bits beside it the member gets only PLE_REDRAW, the
            // single object still PLE_DESELECTED.
            x->ple_Flags |= PLE_REDRAW;
            if (bits == PLE_SELECTED)
                x->ple_Flags |= PLE_DESELECTED;
        } else {
            x->ple_Flags |= (bits & PLE_SELECTED) ? PLE_DESELECTED : PLE_REDRAW;
        }
    };
    if (o->ple_Group == 0 || !p) {
        clear(o, false);
        return;
    }
    const int32_t group = o->ple_Group;
    ForEachObject(p, [&](SampleInfo*, PlayListEntry* x) {
        if (x->ple_Group == group)
            clear(x, true);
    });
}

namespace {
void RemoveCompanions(ProjektInfo* p, PlayListEntry* owner, bool wizardOnly)
{
    // The owner must have a non-zero ple_LinkMaster, companions have 0. Called with a companion,
    // this removes nothing.
    if (!p || !owner || !owner->ple_Link || owner->ple_LinkMaster == 0)
        return;
    void* link = owner->ple_Link;
    ForEachObject(p, [&](SampleInfo* t, PlayListEntry* o) {
        if (o != owner && o->ple_Link == link && o->ple_LinkMaster == 0 &&
            (!wizardOnly || (o->ple_Flags2 & PLE2_STYLE_WIZARD)))
            RemovePlayListEntry(t, o);
    });
}
} // namespace

void RemoveLinkedCompanions(ProjektInfo* p, PlayListEntry* owner) { RemoveCompanions(p, owner, false); }

void RemoveStyleWizardCompanions(ProjektInfo* p, PlayListEntry* owner) { RemoveCompanions(p, owner, true); }

// Does not test the owner's ple_LinkMaster, so true does not promise that
// RemoveStyleWizardCompanions would remove something.
bool HasStyleWizardCompanions(ProjektInfo* p, PlayListEntry* owner)
{
    if (!p || !owner || !owner->ple_Link)
        return false;
    bool found = false;
    ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
        found = found || (o != owner && o->ple_Link == owner->ple_Link && o->ple_LinkMaster == 0 &&
                          (o->ple_Flags2 & PLE2_STYLE_WIZARD));
    });
    return found;
}

bool IsStyleWizardCompanion(const PlayListEntry* o)
{
    return o && o->ple_Group > 0 && o->ple_Link && o->ple_LinkMaster == 0 && (o->ple_Flags2 & PLE2_STYLE_WIZARD);
}

bool IsGroupLeaderObject(const PlayListEntry* o)
{
    // The leader shows a nested arrangement of the VIP kind; IsStyleWizardCompanion tests the same
    // flag but goes by the link instead.
    return o && o->ple_Group != 0 && o->ple_PI && o->ple_PI->pi_Kind == PROJEKT_KIND_VIP &&
           (o->ple_Flags2 & PLE2_STYLE_WIZARD);
}
