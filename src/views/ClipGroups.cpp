/*
 * Moves, copies, deletes and resizes storyboard clips together with the objects that belong to
 * them. A group's first entry is the clip itself; the others are objects found by overlap, effect
 * or group number. An edit builds groups, takes their objects out of the tracks, and then either
 * frees them, keeps them in the clipboard or inserts them at a slot. The entries carry the
 * neighbours and transitions needed to close the gap and to restore the transitions at the new
 * place. MarkLinkedObjects runs before the selection is grouped, as it renews the link numbers.
 * Who owns an object follows from its entry: one with a track belongs to that track, a copy or an
 * object without a track to the list.
 */
#include "views/ClipGroups.h"
#include "views/ViewWindows.h"
#include "views/TrackViewGeometry.h"
#include "shell/ProjectViewLayout.h"
#include "views/ViewZoom.h"

#include "views/ClipTrims.h"
#include "views/Snapping.h"
#include "views/ViewModes.h"

#include "audio/EmptyObjects.h"
#include "core/List.h"
#include "editing/RecordTakes.h"
#include "listeners/ViewServices.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/ProjectFileServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace {

constexpr uint32_t kVideoOrPicture = 0x2010;
constexpr uint32_t kVisualMask = 0x2B;
constexpr uint32_t kOverlayMask = 0x10000;
// The union of kVisualMask and kOverlayMask, so one search finds either kind of partner.
constexpr uint32_t kLinkedVisualMask = 0x1002B;
constexpr uint32_t kSnapExclusion = 6;
constexpr int32_t kLastProjectPosition = 0x7FFFFFFE;
constexpr uint32_t kSelectOnly = 2049;
constexpr int32_t kMaxEffectPartners = 256;
// An entry with this track index keeps its place on the target track: the
// inserted group is left as laid out.
constexpr int32_t kKeptTrackIndex = 2;
// The marker move that fits markers to the project end: no redraw, no video frame.
constexpr uint32_t kFitMarkerMove = MCE_NO_REDRAW | MCE_NO_VIDEO_FRAME;

// The clipboard of clip groups; its entries own their objects.
ClipGroupList g_clipboard;

// Compares with the objects in the entries only. In a copied group these are the duplicates, so an
// original is not found here; AddIfFound therefore looks at copiedFrom as well.
bool HoldsObject(const ClipGroup& group, const PlayListEntry* object)
{
    return std::any_of(group.begin(), group.end(), [&](const ClipGroupEntry& e) { return e.object == object; });
}

// Walks past parked objects, the placeholders that sit between clips on a track. Null goes in and
// comes out without harm, which lets callers chain the result.
PlayListEntry* RealNeighbour(PlayListEntry* object, bool forward)
{
    PlayListEntry* next = object ? (forward ? NextEntry(object) : PrevEntry(object)) : nullptr;
    while (next && IsParkedObject(next))
        next = forward ? NextEntry(next) : PrevEntry(next);
    return next;
}

// ReadFromObject is steered by PLE_TRANSITION_INTO on the object: with the flag set it reads the
// transition into the object, otherwise the one the object carries towards its successor. The flag
// is set only for the call, and the old flags come back whether or not a transition was found.
std::optional<CTransitionInfo> SavedTransition(PlayListEntry* object, bool incoming)
{
    if (!object)
        return std::nullopt;
    const uint32_t kept = object->ple_TransitionFlags;
    if (incoming)
        object->ple_TransitionFlags |= PLE_TRANSITION_INTO;
    CTransitionInfo info;
    const bool found = info.ReadFromObject(object);
    object->ple_TransitionFlags = kept;
    return found ? std::optional<CTransitionInfo>(info) : std::nullopt;
}

// The counterpart of SavedTransition, with the same temporary flag. It works on a copy, so the
// saved transition can be applied again elsewhere. Without a saved transition or an object it does
// nothing.
void ApplyTransition(const std::optional<CTransitionInfo>& info, PlayListEntry* object, bool incoming,
                     int32_t length = -1)
{
    if (!info || !object)
        return;
    const uint32_t kept = object->ple_TransitionFlags;
    if (incoming)
        object->ple_TransitionFlags |= PLE_TRANSITION_INTO;
    CTransitionInfo copy = *info;
    copy.ApplyToObject(object, length);
    object->ple_TransitionFlags = kept;
}

// No transition counts as length 0, and one without a length of its own as the project's default
// length.
int32_t TransitionLength(const std::optional<CTransitionInfo>& info, ProjektInfo* project)
{
    if (!info)
        return 0;
    return info->length == CTransitionInfo::kUnsetLength ? CTransitionInfo::GetDefaultLength(project) : info->length;
}

// Once a step has failed, ok stays false and the later calls do nothing, so BuildClipGroup can run
// through all its searches and test the result once at the end.
void AddIfFound(ClipGroup* group, PlayListEntry* object, ProjektInfo* project, bool copy, bool* ok)
{
    if (*ok && object && !HoldsObject(*group, object) &&
        !std::any_of(group->begin(), group->end(), [&](const ClipGroupEntry& e) { return e.copiedFrom == object; }))
        *ok = AddObjectToGroup(group, object, nullptr, project, copy);
}

// Where the project has no track that many steps on, the starting track itself is returned, so an
// object always gets a home.
SampleInfo* TrackAfter(ProjektInfo* project, SampleInfo* track, int32_t steps)
{
    int32_t index = GetProjektTrackIndex(project, track) + steps;
    SampleInfo* target = GetProjektTrackAt(project, index);
    return target ? target : track;
}

// Unlinks the object from its track without freeing it (the model's
// removal frees); it keeps no links into the track.
void TakeOutOfTrack(SampleInfo* track, PlayListEntry* object)
{
    {
        CListAccess lock;
        RemoveNode(object, &track->si_PlayListEntryCount, -2);
    }
    object->succ = object->pred = nullptr;
    GetViewServices().MarkTrackForRedraw(track, -1);
}

// The object at the slot of the track (placeholders counted), null past the end.
PlayListEntry* ObjectAtSlot(SampleInfo* track, int32_t slot)
{
    for (PlayListEntry* object : ObjectsOf(track))
        if (slot-- == 0)
            return object;
    return nullptr;
}

void InsertAtSlot(SampleInfo* track, PlayListEntry* object, int32_t slot)
{
    CListAccess lock;
    InsertNodeAt(&track->si_PlayListEntryList, &track->si_PlayListEntryCount, object, slot);
}

// In the multi-line storyboard the project length follows the last
// object, and a marker beyond it comes back: the start to 0, the end to it.
void FitMarkersToProjectEnd(ProjektInfo* project)
{
    if (!(GetViewServices().GetDrawModeFlags(project->pi_DrawMode) & VM_WND_MLSTORYBOARD))
        return;
    const int32_t end = GetProjektEnd(project, false);
    project->pi_Size = end;
    if (MarkerListEntry* start = FindStartMarker(project); start && start->mle_StartSample > end)
        MoveCursorEntry(project, start, 0, -1, kFitMarkerMove, nullptr);
    if (MarkerListEntry* last = FindEndMarker(project); last && last->mle_StartSample > end)
        MoveCursorEntry(project, last, end, -1, kFitMarkerMove, nullptr);
}

// The next unselected clip after the first selected one, else the one before it.
PlayListEntry* ClipToSelectAfter(PlayListEntry* first)
{
    for (PlayListEntry* next = RealNeighbour(first, true); next; next = RealNeighbour(next, true))
        if (!(next->ple_Flags & PLE_SELECTED))
            return next;
    return RealNeighbour(first, false);
}

// Takes the selection out of the storyboard into `taken`; the clip after
// it becomes the selection.
bool TakeSelectionOut(ProjektInfo* project, ClipGroupList* taken)
{
    SampleInfo* first = GetProjektTrackAt(project, 0);
    PlayListEntry* selected = first ? FindFirstSelectedObjectOnTrack(first) : nullptr;
    if (!selected)
        return false;
    // The replacement has to be found first, because objects taken out lose their links to their
    // neighbours.
    PlayListEntry* replacement = ClipToSelectAfter(selected);
    MarkLinkedObjects(project, false);
    BuildMoveGroupsForSelection(taken, project, false);
    RemoveMoveGroupsFromTracks(taken);
    if (replacement)
        SetGroupFlags(project, replacement, kSelectOnly);
    GetViewServices().UpdateTrackLayoutHeights(project, 1);
    // Runs before the callers store their undo step, so that step already holds the corrected
    // markers.
    FitMarkersToProjectEnd(project);
    MarkProjektChanged(project, __FILE__, __LINE__);
    return true;
}

// The clips that lay beside an object taken out now lie beside what lay
// beside it, and one that followed a clip taken out takes over what that
// clip saved of its predecessor: neighbouring clips taken out together
// leave one gap.
void ReleaseFromNeighbours(ClipGroupList* list, const ClipGroupEntry& taken, bool isClip)
{
    for (ClipGroup& group : *list) {
        ClipGroupEntry& clip = group.front();
        if (&clip == &taken)
            continue;
        if (clip.before == taken.object) {
            clip.before = isClip ? taken.before : RealNeighbour(taken.object, false);
            if (isClip) {
                clip.beforeTransition = taken.beforeTransition;
                clip.incomingSaved = taken.incomingSaved;
            }
        }
        if (clip.after == taken.object)
            clip.after = isClip ? taken.after : RealNeighbour(taken.object, true);
    }
}

void FinishEdit(ProjektInfo* project, bool redraw, bool undo)
{
    if (redraw)
        GetViewServices().RedrawArrangement(project, 0);
    if (undo)
        CreateUndoProjekt(project);
}

} // namespace

// Asking for an object that the group already holds succeeds without a second entry. In copy mode
// the entry gets copiedFrom but neither track nor project, which later marks the duplicate as
// owned by the list.
bool AddObjectToGroup(ClipGroup* group, PlayListEntry* object, SampleInfo* track, ProjektInfo* project, bool copy)
{
    if (!group || !object)
        return false;
    if (!track && project)
        track = FindTrackOfObjectInProjekt(project, object);
    if (HoldsObject(*group, object))
        return true;
    // Members share the clip's link number. It is written to the object passed in, so in copy mode
    // the original is renumbered too.
    if (!group->empty())
        object->ple_LinkId = group->front().object->ple_LinkId;
    ClipGroupEntry entry;
    if (copy) {
        entry.object = DuplicatePlayListEntry(object);
        if (!entry.object)
            return false;
        entry.copiedFrom = object;
    } else {
        entry.object = object;
        entry.track = track;
        entry.project = project;
    }
    entry.trackIndex = project && track ? GetProjektTrackIndex(project, track) : 0;
    // Only the clip, as first entry, records its surroundings. A clip with a predecessor saves the
    // transition kept on that predecessor; the first clip on a track has none, so the transition
    // into the clip itself is saved and incomingSaved says so.
    if (group->empty()) {
        entry.before = RealNeighbour(object, false);
        entry.beforeTransition = SavedTransition(entry.before ? entry.before : object, entry.before == nullptr);
        entry.incomingSaved = entry.before == nullptr;
        entry.after = RealNeighbour(object, true);
        entry.ownTransition = SavedTransition(object, false);
    }
    group->push_back(entry);
    return true;
}

// The object must not be null. The clip is added first because the rest of the code takes front()
// to be the clip; the searches after it may find the same object more than once, and AddIfFound
// drops the repeats.
std::optional<ClipGroup> BuildClipGroup(PlayListEntry* object, SampleInfo* track, ProjektInfo* project, bool copy)
{
    ClipGroup group;
    if (!track && project)
        track = FindTrackOfObjectInProjekt(project, object);
    bool ok = AddObjectToGroup(&group, object, track, project, copy);
    AddIfFound(&group, FindNextOverlappingObjectOnTrack(object, track), project, copy, &ok);
    AddIfFound(&group, FindOverlayPictureForObject(object, track), project, copy, &ok);
    AddIfFound(&group, FindOverlappingVisualObject(object, track, kVisualMask, 0), project, copy, &ok);
    PlayListEntry* partners[kMaxEffectPartners];
    // An overlay brings in the objects that FindObjectsWithEffect reports for it; only when there
    // are none is the overlay itself added.
    if (PlayListEntry* overlay = FindOverlappingVisualObject(object, track, kOverlayMask, 0)) {
        const int32_t n = GetProjectFileServices().FindObjectsWithEffect(project, overlay, partners,
                                                                         kMaxEffectPartners);
        if (n == 0)
            AddIfFound(&group, overlay, project, copy, &ok);
        for (int32_t i = 0; i < n; ++i)
            AddIfFound(&group, partners[i], project, copy, &ok);
    }
    const int32_t own = GetProjectFileServices().FindObjectsWithEffect(project, object, partners, kMaxEffectPartners);
    for (int32_t i = 0; i < own; ++i)
        AddIfFound(&group, partners[i], project, copy, &ok);
    // Number 0 means that the object is in no group; without this test every ungrouped object of
    // the project would be drawn in.
    if (object->ple_Group != 0 && project)
        for (SampleInfo* t : TracksOf(project))
            for (PlayListEntry* o : ObjectsOf(t))
                if (o->ple_Group == object->ple_Group)
                    AddIfFound(&group, o, project, copy, &ok);
    // With copy set, the duplicates made so far are deleted. Otherwise only the temporary list is
    // emptied, and the objects stay on their tracks.
    if (!ok) {
        ClipGroupList failed{group};
        FreeMoveGroups(&failed, copy);
        return std::nullopt;
    }
    return group;
}

// An object that two groups claim goes to the one added last: if clips 1 and 2 both pull in the
// same title, it stays with clip 2. The first entry of an older group is never removed, as that
// group would lose its clip.
void AddClipGroup(ClipGroupList* list, ClipGroup group)
{
    for (ClipGroup& other : *list)
        std::erase_if(other,
                      [&](const ClipGroupEntry& e) { return &e != &other.front() && HoldsObject(group, e.object); });
    list->push_back(std::move(group));
}

bool BuildAndAddClipGroup(ClipGroupList* list, PlayListEntry* object, SampleInfo* track, ProjektInfo* project,
                          bool copy)
{
    if (!list)
        return false;
    // Renews the link numbers before the group is built, because AddObjectToGroup passes the
    // clip's number on to the members.
    MarkLinkedObjects(project, false);
    std::optional<ClipGroup> group = BuildClipGroup(object, track, project, copy);
    if (!group)
        return false;
    AddClipGroup(list, std::move(*group));
    return true;
}

// Only the first track is searched, and placeholders are passed over. Without a selection the
// result is true and the list is unchanged; after a failure the groups built so far stay in the
// list for the caller to free.
bool BuildMoveGroupsForSelection(ClipGroupList* list, ProjektInfo* project, bool copy)
{
    SampleInfo* first = project ? GetProjektTrackAt(project, 0) : nullptr;
    if (!list || !first)
        return false;
    for (PlayListEntry* object : ObjectsOf(first))
        if ((object->ple_Flags & PLE_SELECTED) && !IsParkedObject(object)) {
            std::optional<ClipGroup> group = BuildClipGroup(object, first, project, copy);
            if (!group)
                return false;
            AddClipGroup(list, std::move(*group));
        }
    return true;
}

// Works in three passes: unlink all objects, repair the places they left, then cut the entries
// loose from the project. Every group must have at least one entry. Afterwards the list is the
// sole owner of the objects.
void RemoveMoveGroupsFromTracks(ClipGroupList* list)
{
    if (!list || list->empty())
        return;
    // The start of the first clip, the project's end and whether the end marker stood there must
    // be noted now, since the removal changes all of them.
    ProjektInfo* project = list->front().front().project;
    const int32_t firstStart = list->front().front().object->ple_StartZeit;
    const int32_t oldEnd = project ? GetProjektEnd(project, false) : 0;
    const bool endMarkerAtEnd = project && GetEndMarkerPosition(project) == oldEnd;
    for (ClipGroup& group : *list)
        for (ClipGroupEntry& e : group) {
            if (!e.track)
                continue;
            // The placeholder behind an object goes with it, or it would be left without the clip
            // it follows. It is removed first, while the object's link to it still exists.
            if (PlayListEntry* next = NextEntry(e.object); next && IsParkedObject(next))
                RemovePlayListEntry(e.track, next);
            ReleaseFromNeighbours(list, e, &e == &group.front());
            TakeOutOfTrack(e.track, e.object);
        }
    bool incomingApplied = false;
    for (ClipGroup& group : *list) {
        ClipGroupEntry& clip = group.front();
        if (clip.trackIndex == kKeptTrackIndex || !clip.track)
            continue;
        // With a predecessor left, the transition saved from it is put back on it. Otherwise the
        // clips taken stood at the front: the next clip inherits the transition into the first
        // one, and everything from it onwards moves up. If the removed clip began at 0 and the
        // next one begins at 500, the shift is -500.
        if (clip.before) {
            ApplyTransition(clip.beforeTransition, clip.before, false);
        } else if (clip.after && RealNeighbour(clip.after, false) == nullptr) {
            const ClipGroupEntry& head = list->front().front();
            ApplyTransition(head.beforeTransition, clip.after, true);
            incomingApplied = true;
            ShiftObjectsAfter(project, clip.after->ple_StartZeit, firstStart - clip.after->ple_StartZeit, nullptr);
        }
    }
    if (project) {
        UpdateCrossfadeFlags(project, false);
        RemoveEmptyObjects(project);
        // An end marker that stood at the old end follows to the new one; a marker placed
        // elsewhere is not moved here. The new end is measured only after the empty objects are
        // gone.
        if (endMarkerAtEnd)
            MoveCursorEntry(project, FindEndMarker(project), GetProjektEnd(project, false), -1, 4, nullptr);
    }
    for (ClipGroup& group : *list)
        for (ClipGroupEntry& e : group) {
            // The list may outlive these neighbours and the project, so the pointers are dropped.
            // A null track also tells FreeMoveGroups that the object may be deleted. Only the very
            // first entry keeps its transition from before, and only if that was not handed to the
            // clip that moved up.
            e.before = e.after = nullptr;
            e.track = nullptr;
            e.project = nullptr;
            if (&e != &list->front().front() || incomingApplied)
                e.beforeTransition.reset();
        }
}

// Moves objects on all tracks that start at or after the given position; one that starts earlier
// stays, even if it reaches beyond it. With from 1000 and delta -200, an object at 1000 to 1500
// goes to 800 to 1300, while one at 900 to 1400 keeps its place. Nothing is snapped here.
void ShiftObjectsAfter(ProjektInfo* project, int32_t from, int32_t delta, const ClipGroup* except)
{
    if (!project || delta == 0)
        return;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_StartZeit >= from && !(except && HoldsObject(*except, o))) {
                o->ple_StartZeit += delta;
                o->ple_EndZeit += delta;
                o->ple_TempEndZeit = o->ple_EndZeit;
                o->ple_Flags |= PLE_REDRAW;
            }
}

void ShiftClipGroup(ClipGroup* group, ProjektInfo* project, int32_t delta)
{
    if (!group || delta == 0)
        return;
    // An object that ends at the end of its material keeps that end: a
    // snapped end could lie past it.
    for (ClipGroupEntry& e : *group)
        MarkObjectSourceEnd(e.object, project);
    for (ClipGroupEntry& e : *group) {
        PlayListEntry* o = e.object;
        o->ple_StartZeit = SnapPositionInCurrentView(project, o->ple_StartZeit + delta, 0.5, kSnapExclusion);
        // The length is taken from the sample range, not from the old end, so snapping errors do
        // not add up over several moves. An object with samples 0 to 1000 whose start comes to
        // 1500 ends at 2500 before its end is snapped.
        o->ple_EndZeit = o->ple_StartZeit + (o->ple_EndSample - o->ple_StartSample);
        if (!(o->ple_Flags3 & PLE3_ENDS_AT_MATERIAL_END))
            o->ple_EndZeit = SnapPositionInCurrentView(project, o->ple_EndZeit, 0.5, kSnapExclusion);
        o->ple_TempEndZeit = o->ple_EndZeit;
        CorrectStartAndEndSample(project, o);
    }
    // The marks reach the selected objects of the same span too.
    for (ClipGroupEntry& e : *group)
        e.object->ple_Flags3 &= ~PLE3_ENDS_AT_MATERIAL_END;
    if (project)
        for (SampleInfo* track : TracksOf(project))
            for (PlayListEntry* o : ObjectsOf(track))
                o->ple_Flags3 &= ~PLE3_ENDS_AT_MATERIAL_END;
}

// The slot is both input and output: it moves on past each inserted clip, so the next group lands
// behind it. With copy set the list keeps its own objects and can be inserted again; otherwise its
// objects become part of the tracks, and the caller must then free the list without deleting them.
void InsertMoveGroupsAt(ClipGroupList* list, ProjektInfo* project, SampleInfo* track, int32_t* slot, bool copy,
                        bool clearSelection)
{
    if (!list || !project || !track || !slot)
        return;
    PlayListEntry* before = *slot > 0 ? ObjectAtSlot(track, *slot - 1) : nullptr;
    // A placeholder right before the slot would separate the new clip from its predecessor. The
    // predecessor is read before the removal, and the slot drops by one because one entry fewer
    // lies in front.
    if (before && IsParkedObject(before)) {
        PlayListEntry* parked = before;
        before = PrevEntry(parked);
        RemovePlayListEntry(track, parked);
        --*slot;
    }
    // The transition at this point is saved before the insertion changes the neighbours. At the
    // start of the track there is no predecessor, so the one into the object at the slot is read.
    const std::optional<CTransitionInfo> insertionPoint = before ? SavedTransition(before, false)
                                                                 : SavedTransition(ObjectAtSlot(track, *slot), true);
    std::map<int32_t, int32_t> groupNumbers;
    std::set<const PlayListEntry*> inserted;
    SampleInfo* target = track;
    for (ClipGroup& group : *list) {
        if (group.empty())
            continue;
        // Each inserted group gets a link number of its own, so pasted copies are not taken for
        // partners of their originals.
        const int32_t linkId = FindUnusedObjectId();
        const int32_t span = group.back().trackIndex - group.front().trackIndex;
        const int32_t targetIndex = GetProjektTrackIndex(project, target);
        // A group that spans several tracks starts higher up if too few lie below the target. With
        // 5 tracks, target index 3 and a span of 2, one track is missing and the target becomes
        // index 2. If there is no room above either, the target stays and TrackAfter supplies the
        // fallback.
        const int32_t shortfall = targetIndex + span - (project->pi_SampleInfoCount - 1);
        if (shortfall > 0 && targetIndex - shortfall >= 0)
            target = GetProjektTrackAt(project, targetIndex - shortfall);
        *slot = std::clamp(*slot, 0, target->si_PlayListEntryCount);
        PlayListEntry* next = ObjectAtSlot(target, *slot);
        while (next && IsParkedObject(next))
            next = NextEntry(next);
        PlayListEntry* prev = *slot > 0 ? ObjectAtSlot(target, *slot - 1) : nullptr;
        while (prev && IsParkedObject(prev))
            prev = PrevEntry(prev);
        ClipGroup placed;
        for (ClipGroupEntry& e : group) {
            ClipGroupEntry p = e;
            p.object = copy ? DuplicatePlayListEntry(e.object) : e.object;
            if (!p.object)
                continue;
            placed.push_back(p);
        }
        PlayListEntry* clip = placed.empty() ? nullptr : placed.front().object;
        if (!clip)
            continue;
        // The clip takes over the start of the one it pushes back. With the next clip at 2000 and
        // a length of 500, the new one lies at 2000 to 2500 and everything from 2000 onwards moves
        // by 500. At the end of the track it starts at the snapped end of the last clip, and on an
        // empty track it keeps its time.
        const int32_t length = clip->ple_EndZeit - clip->ple_StartZeit;
        int32_t start = clip->ple_StartZeit;
        if (next)
            start = next->ple_StartZeit;
        else if (prev)
            start = SnapPositionInCurrentView(project, prev->ple_EndZeit, 1.0, kSnapExclusion);
        ShiftClipGroup(&placed, project, start - clip->ple_StartZeit);
        if (next)
            ShiftObjectsAfter(project, next->ple_StartZeit, length, &placed);
        for (ClipGroupEntry& e : placed) {
            PlayListEntry* o = e.object;
            if (clearSelection)
                o->ple_Flags &= ~PLE_SELECTED;
            o->ple_Flags |= PLE_REDRAW;
            if (o->ple_Group != 0) {
                // The map covers the whole list, so objects that share a group number across
                // several clips still share one after the insertion, though a new one.
                auto [it, fresh] = groupNumbers.try_emplace(o->ple_Group, 0);
                if (fresh)
                    it->second = FindFreeGroupNumber();
                o->ple_Group = it->second;
            }
            o->ple_LinkId = linkId;
            inserted.insert(o);
            const int32_t d = e.trackIndex - group.front().trackIndex;
            SampleInfo* home = d <= 0 ? target : TrackAfter(project, target, d);
            // Only the clip itself goes to the exact slot. The other members are sorted in by
            // InsertObjectSorted, on the track that lies as far below the target as theirs lay
            // below the clip's.
            if (e.trackIndex == 0 && &e == &placed.front())
                InsertAtSlot(home, o, *slot);
            else
                InsertObjectSorted(o, home, false);
        }
        // The transition saved at the insertion point goes to the object before the clip, and the
        // clip's own goes back on the clip. With no object before, the first call does nothing.
        ApplyTransition(insertionPoint, prev, false);
        ApplyTransition(group.front().ownTransition, clip, false);
        ++*slot;
        // A placeholder behind the clip takes a slot too and has to be stepped over.
        if (PlayListEntry* after = NextEntry(clip); after && IsParkedObject(after))
            ++*slot;
    }
    // Moved objects keep the groups they had with objects left in place;
    // copies start groups of their own.
    if (!copy)
        RemapGroupNumbers(project, groupNumbers, inserted);
    UpdateCrossfadeFlags(project, false);
}

// With 3 mapped to 7, an object left in place with number 3 gets 7. Objects already renumbered are
// excluded, because their new number could equal an old one in the map and would then be changed
// twice.
void RemapGroupNumbers(ProjektInfo* project, const std::map<int32_t, int32_t>& numbers,
                       const std::set<const PlayListEntry*>& renumbered)
{
    if (!project || numbers.empty())
        return;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (auto it = numbers.find(o->ple_Group); it != numbers.end() && !renumbered.count(o))
                o->ple_Group = it->second;
}

// Objects that are still on a track are never deleted, even with deleteObjects set, because the
// track owns them. Only copies and objects whose track was cleared go. The list is empty
// afterwards in either case.
void FreeMoveGroups(ClipGroupList* list, bool deleteObjects)
{
    if (!list)
        return;
    if (deleteObjects)
        for (ClipGroup& group : *list)
            for (ClipGroupEntry& e : group)
                if (e.object && (e.copiedFrom || !e.track))
                    DeletePlayListEntry(e.object);
    list->clear();
}

ClipGroupEntry* FindGroupEntry(ClipGroup* group, const PlayListEntry* object)
{
    if (!group || !object)
        return nullptr;
    // In a copied group a duplicate can also be found by the original it was made from.
    for (ClipGroupEntry& e : *group)
        if (e.object == object || e.copiedFrom == object)
            return &e;
    return nullptr;
}

PlayListEntry* GetFirstGroupObject(const ClipGroup& group) { return group.empty() ? nullptr : group.front().object; }

// Old marks are wiped on all tracks first, so a partner that no longer overlaps its clip does not
// keep its mark. With reset set it stops there. Otherwise each video or picture on the first track
// is marked as a clip, and the partner found for it takes over its link number.
void MarkLinkedObjects(ProjektInfo* project, bool reset)
{
    if (!project)
        return;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            o->ple_LinkSlot = LINK_MARK_NONE;
    SampleInfo* first = GetProjektTrackAt(project, 0);
    if (reset || !first)
        return;
    for (PlayListEntry* o : ObjectsOf(first))
        if (o->ple_SI && (o->ple_SI->si_MediaFlags & kVideoOrPicture)) {
            o->ple_LinkSlot = LINK_MARK_CLIP;
            if (PlayListEntry* partner = FindOverlappingVisualObject(o, first, kLinkedVisualMask, 0)) {
                partner->ple_LinkSlot = LINK_MARK_PARTNER;
                partner->ple_LinkId = o->ple_LinkId;
            }
        }
}

// Relies on the marks that MarkLinkedObjects set last. The object's own track is left out, and the
// first match in track order is returned.
PlayListEntry* FindLinkedPartner(ProjektInfo* project, PlayListEntry* object)
{
    if (!project || !object || !object->ple_SI || !(object->ple_SI->si_MediaFlags & kVideoOrPicture))
        return nullptr;
    SampleInfo* own = FindTrackOfObjectInProjekt(project, object);
    for (SampleInfo* track : TracksOf(project))
        if (track != own)
            for (PlayListEntry* o : ObjectsOf(track))
                if (o->ple_LinkSlot == LINK_MARK_PARTNER && o->ple_LinkId == object->ple_LinkId)
                    return o;
    return nullptr;
}

// Corrects a slot for selected clips that lie before the object and are to be taken out. With slot
// 5 and two selected clips in front, one of them followed by a placeholder, the slot becomes 2. If
// the object is null or not on this track, the selected clips of the whole track are counted.
void CountSelectedBefore(SampleInfo* track, PlayListEntry* object, int32_t* slot)
{
    if (!track || !slot)
        return;
    for (PlayListEntry* o : ObjectsOf(track)) {
        if (o == object)
            break;
        if (IsParkedObject(o) || !(o->ple_Flags & PLE_SELECTED))
            continue;
        --*slot;
        if (PlayListEntry* next = NextEntry(o); next && IsParkedObject(next))
            --*slot;
    }
}

// Placeholders are counted, and -1 means that there is no track or that the object is not on it.
int32_t GetSlotIndexOfObject(SampleInfo* track, const PlayListEntry* object)
{
    int32_t slot = 0;
    if (track)
        for (PlayListEntry* o : ObjectsOf(track)) {
            if (o == object)
                return slot;
            ++slot;
        }
    return -1;
}

void DeleteSelectedClips(ProjektInfo* project, bool undo)
{
    ClipGroupList taken;
    if (!project || !TakeSelectionOut(project, &taken))
        return;
    // The objects have no track any more at this point, so they really are deleted here.
    FreeMoveGroups(&taken, true);
    FinishEdit(project, undo, undo);
}

void CutSelectedClips(ProjektInfo* project, bool undo, bool redraw)
{
    ClipGroupList taken;
    if (!project || !TakeSelectionOut(project, &taken))
        return;
    // The old clipboard is emptied only once the selection has been taken out, so a cut with
    // nothing selected keeps its contents.
    ClearClipboardClips();
    g_clipboard = std::move(taken);
    FinishEdit(project, redraw || undo, undo);
}

void CopySelectedClips(ProjektInfo* project)
{
    if (!project)
        return;
    ClearClipboardClips();
    MarkLinkedObjects(project, false);
    BuildMoveGroupsForSelection(&g_clipboard, project, true);
    for (ClipGroup& group : g_clipboard)
        for (ClipGroupEntry& e : group) {
            // The copies must not point into the project, which may change or close before they
            // are pasted. Their saved transitions stay.
            e.before = e.after = nullptr;
            e.track = nullptr;
            e.project = nullptr;
        }
}

void PasteClips(ProjektInfo* project, bool redraw)
{
    SampleInfo* first = project ? GetProjektTrackAt(project, 0) : nullptr;
    if (!first || g_clipboard.empty())
        return;
    PlayListEntry* selected = FindFirstSelectedObjectOnTrack(first);
    // Pastes in front of the first selected clip, or at the end of the track without a selection.
    // The entry count includes placeholders, just as the slots do.
    int32_t slot = selected ? GetSlotIndexOfObject(first, selected) : first->si_PlayListEntryCount;
    if (slot < 0)
        return;
    MarkLinkedObjects(project, false);
    // The clipboard keeps its objects because duplicates are inserted, so the same clips can be
    // pasted repeatedly. The duplicates lose their selected flag, which leaves the present
    // selection alone.
    InsertMoveGroupsAt(&g_clipboard, project, first, &slot, true, true);
    // The view takes in the longer movie: its last slides get their pictures.
    if (const TrackViewRect* view = FirstTrackView(project, 0);
        view && view->tv_LastPos < GetProjektEnd(project, false))
        SetViewRange(project, view->tv_FirstPos, ShownProjectEnd(project));
    GetViewServices().UpdateTrackLayoutHeights(project, 1);
    if (redraw)
        GetViewServices().RedrawArrangement(project, 0);
    FitMarkersToProjectEnd(project);
    CreateUndoProjekt(project);
    MarkProjektChanged(project, __FILE__, __LINE__);
}

bool HasClipboardClips() { return !g_clipboard.empty(); }

void ClearClipboardClips() { FreeMoveGroups(&g_clipboard, true); }

// Moves an object, or brings in one that is on no track yet, together with its group. A follower
// that is not already in the group is given track index 1 and so lands one track below the clip.
// Bit 0 of the flags suppresses the redraw.
bool InsertClipAtSlot(PlayListEntry* object, PlayListEntry* follower, ProjektInfo* project, SampleInfo* track,
                      int32_t slot, uint32_t flags)
{
    if (!object || !project || !track)
        return false;
    std::optional<ClipGroup> group = BuildClipGroup(object, nullptr, project, false);
    if (!group)
        return false;
    SampleInfo* own = group->front().track;
    // Index 0 makes InsertMoveGroupsAt place the clip at the exact slot, whichever track it came
    // from.
    group->front().trackIndex = 0;
    if (follower && !HoldsObject(*group, follower) && AddObjectToGroup(&*group, follower, nullptr, project, false))
        group->back().trackIndex = 1;
    // The group's objects leave their places; the clip comes back at the slot.
    for (ClipGroupEntry& e : *group)
        if (e.track)
            TakeOutOfTrack(e.track, e.object);
    // The clip has just left this track, so a slot counted before may now lie past its end.
    if (own == track)
        slot = std::min(slot, track->si_PlayListEntryCount);
    ClipGroupList list{std::move(*group)};
    InsertMoveGroupsAt(&list, project, track, &slot, false, false);
    // The objects are on the tracks now, so only the list is given up.
    FreeMoveGroups(&list, false);
    GetViewServices().UpdateTrackLayoutHeights(project, 1);
    if (!(flags & 1))
        GetViewServices().RedrawArrangement(project, 0);
    return true;
}

// Returns the requested length if both transitions fit into it, if need be after shortening them.
// A larger result is the space they still need, and -1 means that there is no clip. Uses the
// clip's recorded predecessor, so the group must still have its neighbours.
int32_t FitTransitionsToLength(ClipGroup* group, int32_t length, ProjektInfo* project)
{
    if (!group || group->empty() || !group->front().object)
        return -1;
    ClipGroupEntry& clip = group->front();
    const int32_t whole = clip.object->ple_EndZeit - clip.object->ple_StartZeit;
    int32_t in = TransitionLength(clip.beforeTransition, project);
    int32_t out = TransitionLength(clip.ownTransition, project);
    if (length >= std::max(in, 0) + std::max(out, 0))
        return length;
    // Shortens in the same proportion as the clip: with a clip of 1000 cut to 500, a transition of
    // 300 becomes 150 before snapping.
    auto scaled = [&](int32_t t) {
        if (t <= 0 || whole <= 0)
            return t;
        const auto s = static_cast<int32_t>(std::floor(double(t) * length / whole + 0.5));
        return SnapPositionInCurrentView(project, s, 1.0, kSnapExclusion);
    };
    in = scaled(in);
    out = scaled(out);
    bool inTurn = in > out;
    bool inStuck = in <= 0;
    bool outStuck = out <= 0;
    // Proportional scaling is not enough if the transitions were longer than the clip or snapping
    // rounded them up. They then shrink in turns, the longer first. Snapping aside, a clip of 100
    // with transitions of 80 and 60 cut to 50 scales them to 40 and 30, and the turns bring them
    // to 30 and 20. One that snapping holds in place is stuck, and the loop ends when both are.
    while (std::max(in, 0) + std::max(out, 0) > length && !(inStuck && outStuck)) {
        int32_t& t = inTurn ? in : out;
        bool& stuck = inTurn ? inStuck : outStuck;
        if (!stuck) {
            const int32_t shrunk = std::max(0, SnapPositionInCurrentView(project, t - 10, 0.0, kSnapExclusion));
            stuck = shrunk == t;
            t = shrunk;
        }
        inTurn = !inTurn;
    }
    // The transition into the clip is kept on the predecessor; only the first clip on the track
    // carries it itself.
    if (in > 0 && clip.before)
        ApplyTransition(clip.beforeTransition, clip.before, false, in);
    else if (in > 0)
        ApplyTransition(clip.beforeTransition, clip.object, true, in);
    if (out > 0)
        ApplyTransition(clip.ownTransition, clip.object, false, out);
    return std::max(length, std::max(in, 0) + std::max(out, 0));
}

// Returns the length reached, which can differ from the one asked for. The old length means that
// nothing was trimmed, 0 that the project would grow past the last position, and -1 that there is
// no group.
int32_t SetClipGroupLength(ClipGroup* group, int32_t length, ProjektInfo* project)
{
    if (!group || group->empty())
        return -1;
    PlayListEntry* clip = group->front().object;
    const int32_t old = clip->ple_EndZeit - clip->ple_StartZeit;
    if (length == old)
        return old;
    // The sum is formed in 64 bits, as an end close to the limit plus a large growth would
    // overflow a 32-bit integer.
    if (project && int64_t(GetProjektEnd(project, false)) + length - old > kLastProjectPosition)
        return 0;
    if (length < old && FitTransitionsToLength(group, length, project) > length)
        return old;
    const int32_t oldEnd = clip->ple_EndZeit;
    // The change is held to what every object that follows it whole allows.
    int32_t change = length - old;
    // Objects whose change ClampLeftExtension already reduces do not limit the others. If 500 is
    // asked for and one object allows only 300, all go on with 300; an allowed change in the
    // opposite direction counts as none.
    for (ClipGroupEntry& e : *group)
        if (ClampLeftExtension(e.object, oldEnd, change) == change) {
            const int32_t allowed = ComputeTrimBounds(e.object, change).change;
            if (std::abs(allowed) < std::abs(change))
                change = (allowed > 0) == (change > 0) ? allowed : 0;
        }
    if (change == 0)
        return old;
    for (ClipGroupEntry& e : *group)
        ApplyTrim(e.object, ComputeTrimBounds(e.object, ClampLeftExtension(e.object, oldEnd, change)), project);
    // The clip is measured again because the trim decides its real end. Whatever started at or
    // after the old end follows by the difference, except the group's own objects, which have just
    // been trimmed.
    const int32_t now = clip->ple_EndZeit - clip->ple_StartZeit;
    if (now != old)
        ShiftObjectsAfter(project, oldEnd, now - old, group);
    UpdateCrossfadeFlags(project, false);
    return now;
}

// Gives -1 if the object is in no project or its group cannot be built.
int32_t SetClipLength(PlayListEntry* object, int32_t length)
{
    SampleInfo* track = nullptr;
    ProjektInfo* project = FindVIPAndTrackOfObject(object, &track);
    std::optional<ClipGroup> group = project ? BuildClipGroup(object, track, project, false) : std::nullopt;
    if (!group)
        return -1;
    return SetClipGroupLength(&*group, length, project);
}

namespace {

// Two clips can be joined if they come from the same source and the second starts at the very
// sample where the first ends, as the halves of a split clip do: samples 0 to 48000 followed by
// 48000 to 96000. The selected clip is handed out through the pointer even if there is no match.
PlayListEntry* FindContinuation(ProjektInfo* project, PlayListEntry** clip)
{
    SampleInfo* first = project ? GetProjektTrackAt(project, 0) : nullptr;
    *clip = first ? FindFirstSelectedObjectOnTrack(first) : nullptr;
    PlayListEntry* next = RealNeighbour(*clip, true);
    if (!next || next->ple_PI != (*clip)->ple_PI || next->ple_SI != (*clip)->ple_SI ||
        next->ple_StartSample != (*clip)->ple_EndSample)
        return nullptr;
    return next;
}

} // namespace

bool CanJoinWithNext(ProjektInfo* project)
{
    PlayListEntry* clip = nullptr;
    return FindContinuation(project, &clip) != nullptr;
}

bool JoinWithNext(ProjektInfo* project)
{
    PlayListEntry* clip = nullptr;
    PlayListEntry* next = FindContinuation(project, &clip);
    if (!next)
        return false;
    // The first clip takes over the end of the second, in samples as well as in project time. All
    // of it must be read before the second is removed from the project.
    clip->ple_EndSample = next->ple_EndSample;
    clip->ple_EndZeit = next->ple_EndZeit;
    clip->ple_TempEndZeit = clip->ple_EndZeit;
    clip->ple_EndOffset = next->ple_EndOffset;
    clip->ple_Flags |= PLE_REDRAW;
    RemoveObjectFromProject(project, next);
    MarkProjektChanged(project, __FILE__, __LINE__);
    CreateUndoProjekt(project);
    return true;
}

// Fills in the storyboard's editing commands, with undo and redraw switched on where the functions
// leave a choice.
void InstallClipGroupServices(ViewServices& services)
{
    services.StoryboardClipboardHasObjects = &HasClipboardClips;
    services.StoryboardCut = [](ProjektInfo* project) { CutSelectedClips(project, true, true); };
    services.StoryboardCopy = &CopySelectedClips;
    services.StoryboardPaste = [](ProjektInfo* project) { PasteClips(project, true); };
    services.StoryboardDeleteSelection = [](ProjektInfo* project) { DeleteSelectedClips(project, true); };
    services.StoryboardJoinWithNext = [](ProjektInfo* project) { JoinWithNext(project); };
}

void RemoveClipGroupServices(ViewServices& services)
{
    services.StoryboardClipboardHasObjects = nullptr;
    services.StoryboardCut = nullptr;
    services.StoryboardCopy = nullptr;
    services.StoryboardPaste = nullptr;
    services.StoryboardDeleteSelection = nullptr;
    services.StoryboardJoinWithNext = nullptr;
    // The clipboard owns its objects, so they are freed here, once the commands that could use
    // them are gone.
    ClearClipboardClips();
}
