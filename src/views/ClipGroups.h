// Clip groups of the storyboard: a clip never moves alone. The audio under
// it, the overlay or title above it, the objects sharing its video effect
// and the objects of its group move with it, and the transitions at both of
// its ends survive the move. On these groups stand the storyboard's delete,
// cut, copy, paste, insert-at-slot, join and length changes, and a
// program-wide clipboard of clip groups.
#pragma once

#include "model/records/ModelRecords.h"
#include "video/TransitionInfo.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

// The linked-object marks (ple_LinkSlot): a title or picture clip with a
// partner, and that partner.
constexpr int32_t LINK_MARK_NONE = 0;
constexpr int32_t LINK_MARK_CLIP = 1;
constexpr int32_t LINK_MARK_PARTNER = 4;

struct ClipGroupEntry {
    PlayListEntry* object = nullptr;
    // Of the group's first entry: the clip's own transition, the object
    // before it with the transition saved from it (or, with none before,
    // the clip's incoming transition) and the object after it.
    std::optional<CTransitionInfo> ownTransition;
    PlayListEntry* before = nullptr;
    std::optional<CTransitionInfo> beforeTransition;
    bool incomingSaved = false;
    PlayListEntry* after = nullptr;
    SampleInfo* track = nullptr;
    int32_t trackIndex = 0;
    ProjektInfo* project = nullptr;
    // Of a copy: the object it was copied from; the entry owns its copy.
    PlayListEntry* copiedFrom = nullptr;
};
// The first entry is the clip the group was built for.
using ClipGroup = std::vector<ClipGroupEntry>;
using ClipGroupList = std::vector<ClipGroup>;

bool AddObjectToGroup(ClipGroup* group, PlayListEntry* object, SampleInfo* track, ProjektInfo* project, bool copy);
// Null when an entry could not be added.
std::optional<ClipGroup> BuildClipGroup(PlayListEntry* object, SampleInfo* track, ProjektInfo* project, bool copy);
// The other groups give up the objects this group holds; then it is appended.
void AddClipGroup(ClipGroupList* list, ClipGroup group);
bool BuildAndAddClipGroup(ClipGroupList* list, PlayListEntry* object, SampleInfo* track, ProjektInfo* project,
                          bool copy);
// One group for every selected object of the first track.
bool BuildMoveGroupsForSelection(ClipGroupList* list, ProjektInfo* project, bool copy);
void RemoveMoveGroupsFromTracks(ClipGroupList* list);
// The groups inserted at the slot of the track (as copies of their objects
// with copy); the slot advances past each inserted clip.
void InsertMoveGroupsAt(ClipGroupList* list, ProjektInfo* project, SampleInfo* track, int32_t* slot, bool copy,
                        bool clearSelection);
// Every object of the project outside `renumbered` whose group number the
// map holds takes the new number.
void RemapGroupNumbers(ProjektInfo* project, const std::map<int32_t, int32_t>& numbers,
                       const std::set<const PlayListEntry*>& renumbered);
// With deleteObjects the objects the entries own (or hold, once taken out
// of their tracks) are deleted.
void FreeMoveGroups(ClipGroupList* list, bool deleteObjects);
ClipGroupEntry* FindGroupEntry(ClipGroup* group, const PlayListEntry* object);
PlayListEntry* GetFirstGroupObject(const ClipGroup& group);

void MarkLinkedObjects(ProjektInfo* project, bool reset);
PlayListEntry* FindLinkedPartner(ProjektInfo* project, PlayListEntry* object);
void ShiftClipGroup(ClipGroup* group, ProjektInfo* project, int32_t delta);
// Every object of the project that starts at or after `from` moves by delta.
void ShiftObjectsAfter(ProjektInfo* project, int32_t from, int32_t delta, const ClipGroup* except);
void CountSelectedBefore(SampleInfo* track, PlayListEntry* object, int32_t* slot);
// The slot (object index, placeholders counted) of the object on its track; -1 when not on it.
int32_t GetSlotIndexOfObject(SampleInfo* track, const PlayListEntry* object);

// The storyboard's editing of its selection.
void DeleteSelectedClips(ProjektInfo* project, bool undo);
void CutSelectedClips(ProjektInfo* project, bool undo, bool redraw);
void CopySelectedClips(ProjektInfo* project);
void PasteClips(ProjektInfo* project, bool redraw);
bool HasClipboardClips();
// Frees the clipboard and the copies it owns.
void ClearClipboardClips();
bool InsertClipAtSlot(PlayListEntry* object, PlayListEntry* follower, ProjektInfo* project, SampleInfo* track,
                      int32_t slot, uint32_t flags);

// The transitions of the group's clip fitted into the length: scaled, then
// shrunk 10 samples at a time by turns; the larger of the length and the
// transitions' sum, -1 without a clip.
int32_t FitTransitionsToLength(ClipGroup* group, int32_t length, ProjektInfo* project);
// The new length of the group's clip (0 when the project end would pass
// 0x7FFFFFFE).
int32_t SetClipGroupLength(ClipGroup* group, int32_t length, ProjektInfo* project);
int32_t SetClipLength(PlayListEntry* object, int32_t length);

bool CanJoinWithNext(ProjektInfo* project);
bool JoinWithNext(ProjektInfo* project);

// The storyboard's clipboard, cut, copy, paste, delete and join for the layers below.
struct ViewServices;
void InstallClipGroupServices(ViewServices& services);
void RemoveClipGroupServices(ViewServices& services);
