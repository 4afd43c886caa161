/*
 * Carries out the arrangement's commands on objects and tracks: removing, selecting, muting,
 * colouring, grouping and duplicating objects, plus setting and clearing state bits in bulk. Most
 * commands first check that some object would be affected, then run TrackObjectOp on the unlocked
 * tracks, and finish with redraw, change mark and undo snapshot as the command needs.
 * TrackObjectOp holds one walk for all modes; its removals go through RemoveObjectWithFollower,
 * which corrects the walk's own position when more than one object disappears. The helpers at the
 * end only alter flag words and take no snapshot, so their callers decide on undo.
 */
#include "model/TrackOperations.h"

#include "audio/SampleBase.h"
#include "core/List.h"
#include "model/AudioLock.h"
#include "model/DragModes.h"
#include "model/ModelServices.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ObjectCopy.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "model/Undo.h"
#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "listeners/MusicServices.h"
#include "audio/EditingServices.h"
#include "audio/RequesterServices.h"
#include "listeners/VideoServices.h"

#include <unordered_map>

namespace {

const char* const CUTOBJCT = "Cutobjct";
constexpr uint32_t DRAW_MODE_WHOLE_REDRAW = 0x2000;
constexpr uint32_t kOverlapMarks = PLE3_OVERLAP_NEXT | PLE3_OVERLAP_PREV;

// Locked tracks are left out here, whereas ForProjektObjects below visits them too; picking the
// wrong one lets a command change a locked track.
template <class F>
void ForUnlockedTracks(ProjektInfo* p, F&& f)
{
    if (!p)
        return;
    for (SampleInfo* t : TracksOf(p))
        if (!(t->si_Flags & SI_LOCKED))
            f(t);
}

// The callbacks passed here only read or change flags. Work that unlinks objects belongs in
// TrackObjectOp, which fetches the successor before it acts.
template <class F>
void ForTrackObjects(SampleInfo* t, F&& f)
{
    if (!t)
        return;
    for (PlayListEntry* o : ObjectsOf(t))
        f(o);
}

template <class F>
void ForProjektObjects(ProjektInfo* p, F&& f)
{
    if (!p)
        return;
    for (SampleInfo* t : TracksOf(p))
        ForTrackObjects(t, f);
}

// Some draw modes are redrawn wholly after an object is removed.
bool WantsWholeRedraw(const ProjektInfo* p)
{
    // The range test comes first so that the flags are looked up for modes 0 to 3 only.
    return p->pi_DrawMode >= 0 && p->pi_DrawMode <= 3 &&
           (GetViewServices().GetDrawModeFlags(p->pi_DrawMode) & DRAW_MODE_WHOLE_REDRAW);
}

void ResetStates(ProjektInfo* p) { GetViewServices().ResetTrackObjectStates(p); }

void RedrawWholeArrangement(ProjektInfo* p) { GetViewServices().RedrawArrangement(p, 0); }

int32_t SnappedPosition(ProjektInfo* p, int32_t position) { return GetViewServices().SnapPosition(p, position, 0); }

// True when an object of an unlocked track carries any of the bits (any
// object for 0): commands that would find nothing change nothing and take
// no snapshot.
bool AnyObjectOnUnlocked(ProjektInfo* p, uint32_t bits)
{
    bool found = false;
    ForUnlockedTracks(p, [&](SampleInfo* t) {
        ForTrackObjects(t, [&](PlayListEntry* o) { found = found || bits == 0 || (o->ple_Flags & bits); });
    });
    return found;
}

// The objects a per-track mode acts on, as flag bits (0: any object).
uint32_t ActedOnBits(int mode)
{
    // RemoveObjectsBySelection does not use this table: "not selected" cannot be expressed as a
    // set bit, so it makes its own check.
    switch (mode) {
    case TOP_DUPLICATE_MARKED: return PLE_RIPPLE_MARK;
    case TOP_SELECT_OVERLAPPING:
    case TOP_TOGGLE_SELECTION:
    case TOP_SELECT_GROUP: return 0;
    default: return PLE_SELECTED;
    }
}

// Both comparisons are strict, so touching is not overlapping: an object from 100 to 200 misses
// the range 200 to 300, because 200 < 200 fails. An empty range still hits an object it lies
// strictly inside: 150 to 150 matches, 100 to 100 does not.
bool Overlaps(const PlayListEntry* o, int32_t value, int32_t position)
{
    return o->ple_StartZeit < position && value < o->ple_EndZeit;
}

} // namespace

// ---- removal ----------------------------------------------------------------

void RemovePlayListEntry(SampleInfo* track, PlayListEntry* o)
{
    if (!track || !o)
        return;
    // The project is looked up and listeners are told while the object is still linked, so they
    // can still see its place on the track.
    ProjektInfo* vip = FindVIPOfTrack(track);
    NotifyObjectEvent(vip, o, ObjectEvent::BeforeUnlink);
    // This scope lasts to the end of the function and so covers the freeing as well, while the
    // list lock below is held for the unlinking alone.
    AudioLockScope audio(CUTOBJCT, __LINE__);
    {
        CListAccess lock;
        RemoveNode(o, &track->si_PlayListEntryCount, -2);
    }
    GetViewServices().MarkTrackForRedraw(track, -1);
    if (o->ple_SI && (o->ple_SI->si_MediaFlags & MF_EFFECT))
        GetVideoServices().ReleaseTrackVideoPlugin(track);
    if (o->ple_MidiChannels && (o->ple_MidiChannels->mc_Bytes[0] & 0x10))
        GetMusicServices().ResetTrackMidiState(track, 255);
    // The sample has to be released before the entry is freed, since the pointer to it is read
    // from the entry.
    UnLockSample(o->ple_SI);
    FreePlayListEntry(o);
}

void RemoveObjectWithFollower(SampleInfo* track, PlayListEntry* o, PlayListEntry** next, int32_t* remaining)
{
    // next and remaining are the caller's loop state and are corrected in place; either may be
    // null. The caller must already have counted o itself off remaining.
    if (!track || !o)
        return;
    // The service is optional. Without it, or when nothing else shares the placeholder, the object
    // takes the ordinary path below.
    if (o->ple_PlaceHolder && o->ple_PlaceHolder->ph_RefCount > 1 && GetEditingServices().RemoveObjectWithPlaceHolder) {
        PlayListEntry* before = PrevEntry(o);
        const int32_t countBefore = track->si_PlayListEntryCount;
        GetEditingServices().RemoveObjectWithPlaceHolder(FindVIPOfTrack(track), track, o);
        // The service may remove several objects at once. If the count falls from 10 to 7,
        // remaining changes by 7 - 10 + 1 = -2: the two others, as o was already counted.
        if (remaining)
            *remaining += track->si_PlayListEntryCount - countBefore + 1;
        // The successor saved by the caller may be among the removed objects, so it is found
        // afresh from the predecessor, or from the list head if o was first. If o is still linked,
        // the walk goes on behind it instead of handling it again.
        if (next) {
            PlayListEntry* n = before ? NextEntry(before) : FirstEntry<PlayListEntry>(&track->si_PlayListEntryList);
            if (n == o)
                n = NextEntry(n);
            *next = n;
        }
        return;
    }
    // A transition behind the object belongs to it and goes with it.
    PlayListEntry* follower = NextEntry(o);
    if (IsTransitionObject(follower)) {
        // The caller's saved successor is about to be freed, so it is moved on while the
        // follower's link can still be read.
        if (next && *next == follower)
            *next = NextEntry(follower);
        if (remaining)
            --*remaining;
        RemovePlayListEntry(track, follower);
    }
    RemovePlayListEntry(track, o);
}

// ---- the per-track operation ---------------------------------------------------

int TrackObjectOp(ProjektInfo*, SampleInfo* track, int32_t value, int32_t position, int mode)
{
    // The meaning of value depends on the mode: start of a range, hotspot position, group number
    // or colour. position is read only by the two overlap modes, as the end of the range.
    if (!track)
        return 0;
    int result = 0;
    // The count taken here caps the number of steps, so objects added by the duplicate modes
    // cannot prolong the walk.
    int32_t remaining = track->si_PlayListEntryCount;
    PlayListEntry* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList);
    while (o && remaining-- > 0) {
        // Fetched before the switch because a removal frees o; RemoveObjectWithFollower gets its
        // address and may move it on.
        PlayListEntry* next = NextEntry(o);
        const bool selected = (o->ple_Flags & PLE_SELECTED) != 0;
        switch (mode) {
        case TOP_REMOVE_SELECTED:
        case TOP_REMOVE_UNSELECTED:
            // One test serves both modes: when removing unselected objects the right side is
            // false, so exactly the objects without the flag match.
            if (selected == (mode == TOP_REMOVE_SELECTED)) {
                RemoveObjectWithFollower(track, o, &next, &remaining);
                track->si_RedrawTrack = 1;
            }
            break;
        case TOP_SELECT_OVERLAPPING:
            if (Overlaps(o, value, position))
                o->ple_Flags |= PLE_SELECTED;
            break;
        case TOP_DESELECT_OVERLAPPING:
            // Only an object that really was selected gets PLE_DESELECTED and turns the result to
            // 1. No other mode sets the result.
            if (Overlaps(o, value, position)) {
                if (selected) {
                    result = 1;
                    o->ple_Flags |= PLE_DESELECTED;
                }
                o->ple_Flags &= ~PLE_SELECTED;
            }
            break;
        case TOP_TOGGLE_SELECTION: o->ple_Flags ^= PLE_SELECTED; break;
        case TOP_SET_AUDIO_MARK:
            if (selected)
                o->ple_Flags |= PLE_AUDIO_MARK;
            break;
        case TOP_CLEAR_AUDIO_MARK:
            if (selected)
                o->ple_Flags &= ~PLE_AUDIO_MARK;
            break;
        case TOP_SET_HOTSPOT:
            if (selected)
                o->ple_HotSpot = value - o->ple_StartZeit;
            break;
        case TOP_DUPLICATE_SELECTED:
            if (selected)
                DuplicateObjectInPlace(track, o);
            break;
        case TOP_GROUP_SELECTED:
            if (selected) {
                SetObjectGroup(o, value);
                NotifyObjectEvent(nullptr, o, ObjectEvent::Grouped);
            }
            break;
        case TOP_RESTORE_GROUP_SELECTED:
            // Only one earlier group is remembered. With group 9 and previous group 5 the object
            // returns to 5 and the previous one becomes 0, so a second restore would leave it at
            // 0.
            if (selected) {
                o->ple_Group = o->ple_PrevGroup;
                o->ple_PrevGroup = 0;
                o->ple_Flags &= ~PLE_SELECTED;
                NotifyObjectEvent(nullptr, o, ObjectEvent::GroupRestored);
            }
            break;
        case TOP_SELECT_GROUP:
            // Hidden members of the group become visible as they are selected.
            if (o->ple_Group == value)
                o->ple_Flags = (o->ple_Flags | PLE_SELECTED) & ~PLE_HIDDEN;
            break;
        case TOP_SET_BG_COLOR:
        case TOP_SET_FG_COLOR:
            if (selected) {
                if (mode == TOP_SET_BG_COLOR)
                    o->ple_BGColor = static_cast<COLORREF>(value);
                else
                    o->ple_FGColor = static_cast<COLORREF>(value);
            }
            break;
        case TOP_DUPLICATE_MARKED:
            if (o->ple_Flags & PLE_RIPPLE_MARK)
                DuplicateObjectInPlace(track, o);
            break;
        // An unknown mode ends at the first object, before anything is changed.
        default: return 0;
        }
        o = next;
    }
    // All objects of the track are marked, including those whose colour stayed the same.
    if (mode == TOP_SET_BG_COLOR || mode == TOP_SET_FG_COLOR)
        ForTrackObjects(track, [](PlayListEntry* x) { x->ple_Flags |= PLE_REDRAW | PLE_COLOR_CHANGED; });
    return result;
}

// ---- commands -----------------------------------------------------------------

int RemoveObjectsBySelection(ProjektInfo* p, int which)
{
    // which = 0 removes the unselected objects, any other value the selected ones. Above 1 the
    // value itself is returned and both redraw and snapshot are left out.
    if (!p)
        return 0;
    bool any = false;
    ForUnlockedTracks(p, [&](SampleInfo* t) {
        ForTrackObjects(t,
                        [&](PlayListEntry* o) { any = any || ((o->ple_Flags & PLE_SELECTED) != 0) == (which != 0); });
    });
    if (!any)
        return which > 1 ? which : 0;
    // A crossfade's fades are its overlap's: with the overlap marked as a
    // press marks it, a pair that loses its partner loses those fades too.
    std::unordered_map<const PlayListEntry*, uint32_t> overlapMarks;
    // Taken from locked tracks too, because the marking that follows is done for the whole
    // project.
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            overlapMarks[o] = o->ple_Flags3 & kOverlapMarks;
    MarkCrossfadeOffsets(p);
    ForUnlockedTracks(
        p, [&](SampleInfo* t) { TrackObjectOp(p, t, 0, 0, which != 0 ? TOP_REMOVE_SELECTED : TOP_REMOVE_UNSELECTED); });
    UpdateCrossfadeFlags(p, false);
    // Only the two overlap bits go back to their saved state; whatever UpdateCrossfadeFlags did to
    // the other bits stays. This must come after that update, which needs the temporary marks.
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            o->ple_Flags3 = (o->ple_Flags3 & ~kOverlapMarks) | overlapMarks[o];
    MarkProjektChanged(p, __FILE__, __LINE__);
    if (which > 1)
        return which;
    if (WantsWholeRedraw(p))
        RedrawWholeArrangement(p);
    else
        MarkChangedTracksForRedraw(p);
    // For which = 0 or 1, the result 1 means that a snapshot was really taken, not merely that
    // objects were removed.
    return CreateUndoProjekt(p) ? 1 : 0;
}

int DeselectObjectsInRange(ProjektInfo* p, int32_t from, int32_t to)
{
    int result = 0;
    if (!p || p->pi_Kind != PROJEKT_KIND_VIP)
        return 0;
    for (SampleInfo* t : TracksOf(p))
        result = TrackObjectOp(p, t, from, to, TOP_DESELECT_OVERLAPPING);
    return result;
}

void SelectAllObjects(ProjektInfo* p)
{
    if (!p || !AnyObjectOnUnlocked(p, 0))
        return;
    // Clears the old selection first, on locked tracks as well, so that only objects of unlocked
    // tracks end up selected.
    DeselectObjectsInRange(p, 0, p->pi_Size);
    ForUnlockedTracks(p, [&](SampleInfo* t) { TrackObjectOp(p, t, 0, p->pi_Size, TOP_SELECT_OVERLAPPING); });
    ResetStates(p);
    GetViewServices().RedrawAllMarkers(p);
    CreateUndoProjekt(p);
}

namespace {
// A selection command: the mode on the unlocked tracks, the views' object
// states reset, then one snapshot.
void SelectionCommand(ProjektInfo* p, int mode, bool markChanged)
{
    // Both range values are passed as 0, so this suits only modes that read neither.
    if (!p || !AnyObjectOnUnlocked(p, ActedOnBits(mode)))
        return;
    ForUnlockedTracks(p, [&](SampleInfo* t) { TrackObjectOp(p, t, 0, 0, mode); });
    ResetStates(p);
    if (markChanged)
        MarkProjektChanged(p, __FILE__, __LINE__);
    CreateUndoProjekt(p);
}
} // namespace

void InvertSelection(ProjektInfo* p) { SelectionCommand(p, TOP_TOGGLE_SELECTION, false); }
void SetAudioMarkOnSelection(ProjektInfo* p) { SelectionCommand(p, TOP_SET_AUDIO_MARK, true); }
void ClearAudioMarkOnSelection(ProjektInfo* p) { SelectionCommand(p, TOP_CLEAR_AUDIO_MARK, false); }

void ApplyTrackObjectOp(ProjektInfo* p, int mode, bool takeUndo)
{
    if (!p || !AnyObjectOnUnlocked(p, ActedOnBits(mode)))
        return;
    // The snapped range edges are passed for every mode. When grouping, the left edge therefore
    // serves as the group number: two groupings at left edge 48000 both hand 48000 to
    // SetObjectGroup, which is why colliding groups are renumbered afterwards.
    const int32_t left = SnappedPosition(p, p->RangeInfo.ri_Left);
    const int32_t right = SnappedPosition(p, p->RangeInfo.ri_Right);
    ForUnlockedTracks(p, [&](SampleInfo* t) { TrackObjectOp(p, t, left, right, mode); });
    RenumberCollidingGroups(p);
    ResetStates(p);
    MarkProjektChanged(p, __FILE__, __LINE__);
    if (takeUndo)
        CreateUndoProjekt(p);
}

void ToggleSelectedAudioObjectFlag(ProjektInfo* p)
{
    if (!p)
        return;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if ((o->ple_Flags & PLE_SELECTED) && (ObjectMediaFlags(o) & (MF_AUDIO_MASK | MF_MIDI))) {
                // Flipped per object, so in a mixed selection the muted objects become audible and
                // the others muted.
                o->ple_Flags ^= PLE_MUTED;
                o->ple_Flags |= PLE_REDRAW;
            }
    MarkProjektChanged(p, __FILE__, __LINE__);
    RedrawWholeArrangement(p);
}

void SetObjectAttributeOnSelection(ProjektInfo* p, int32_t value, int mode)
{
    if (!p || p->pi_Kind != PROJEKT_KIND_VIP || !AnyObjectOnUnlocked(p, ActedOnBits(mode)))
        return;
    ForUnlockedTracks(p, [&](SampleInfo* t) { TrackObjectOp(p, t, value, 0, mode); });
    RedrawWholeArrangement(p);
    MarkProjektChanged(p, __FILE__, __LINE__);
    CreateUndoProjekt(p);
}

namespace {
int ChooseObjectColor(ProjektInfo* p, int mode)
{
    // The colour dialog is an optional service; without it the command reports 0, just as on
    // cancel.
    if (!p || p->pi_Kind != PROJEKT_KIND_VIP || !GetRequesterServices().ChooseColor)
        return 0;
    PlayListEntry* first = FindFirstSelectedObject(p);
    // The dialog opens with the colour of the first selected object, or 0 if nothing is selected.
    const COLORREF initial = first ? (mode == TOP_SET_BG_COLOR ? first->ple_BGColor : first->ple_FGColor) : 0;
    COLORREF chosen = 0;
    if (!GetRequesterServices().ChooseColor(initial, &chosen))
        return 0;
    SetObjectAttributeOnSelection(p, static_cast<int32_t>(chosen), mode);
    return 1;
}
} // namespace

int ChooseObjectBGColor(ProjektInfo* p) { return ChooseObjectColor(p, TOP_SET_BG_COLOR); }
int ChooseObjectFGColor(ProjektInfo* p) { return ChooseObjectColor(p, TOP_SET_FG_COLOR); }

void SetHotSpotAtCursor(ProjektInfo* p)
{
    if (!p || !AnyObjectOnUnlocked(p, PLE_SELECTED))
        return;
    const int32_t left = SnappedPosition(p, p->RangeInfo.ri_Left);
    // A hotspot needs a cursor, not a range. The edges are compared after snapping, so a short
    // range whose edges both snap to 1000 still counts as a cursor.
    if (left != SnappedPosition(p, p->RangeInfo.ri_Right))
        return;
    ForUnlockedTracks(p, [&](SampleInfo* t) { TrackObjectOp(p, t, left, 0, TOP_SET_HOTSPOT); });
    RedrawWholeArrangement(p);
    MarkProjektChanged(p, __FILE__, __LINE__);
    CreateUndoProjekt(p);
}

// "First" means track order, then list order within the track, not the earliest start time. Locked
// tracks are searched too.
PlayListEntry* FindFirstSelectedObject(ProjektInfo* p)
{
    if (!p)
        return nullptr;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Flags & PLE_SELECTED)
                return o;
    return nullptr;
}

PlayListEntry* FindObjectBySourceFlags(ProjektInfo* p, uint32_t flags)
{
    if (!p)
        return nullptr;
    // The flags must match exactly; this is no mask test. Searching for 0x1 does not find a source
    // with 0x3.
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_PI && o->ple_PI->pi_MediaFlags == flags)
                return o;
    return nullptr;
}

namespace {
// The old state is kept in one bit per track, so each save needs its restore before the next save.
// A second save in a row would find all tracks muted and record that as the state to return to.
void MuteSavingOf(ProjektInfo* p)
{
    for (SampleInfo* t : TracksOf(p)) {
        if (t->si_Flags & SI_MUTED)
            t->si_OverviewState |= SI_SAVED_MUTE;
        else
            t->si_OverviewState &= static_cast<uint8_t>(~SI_SAVED_MUTE);
        t->si_Flags |= SI_MUTED;
    }
}

// The saved bit is left standing, so restoring twice gives the same result.
void RestoreMutesOf(ProjektInfo* p)
{
    for (SampleInfo* t : TracksOf(p)) {
        if (t->si_OverviewState & SI_SAVED_MUTE)
            t->si_Flags |= SI_MUTED;
        else
            t->si_Flags &= ~SI_MUTED;
    }
}

// The project, or without one every arrangement.
void ForProjektOrAll(ProjektInfo* p, void (*f)(ProjektInfo*))
{
    if (p) {
        f(p);
        return;
    }
    if (!SampleBase)
        return;
    for (auto* a = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); a; a = NextEntry(a))
        f(a);
}
} // namespace

void MuteAllTracksSaving(ProjektInfo* p) { ForProjektOrAll(p, MuteSavingOf); }
void RestoreTrackMutes(ProjektInfo* p) { ForProjektOrAll(p, RestoreMutesOf); }

// ---- state helpers ------------------------------------------------------------

void SetTrackObjectFlags(SampleInfo* t, uint32_t bits)
{
    ForTrackObjects(t, [&](PlayListEntry* o) { o->ple_Flags |= bits; });
}

void SetProjektObjectFlags(ProjektInfo* p, uint32_t bits)
{
    ForProjektObjects(p, [&](PlayListEntry* o) { o->ple_Flags |= bits; });
}

void ClearTrackObjectFlags(SampleInfo* t, uint32_t bits)
{
    ForTrackObjects(t, [&](PlayListEntry* o) { o->ple_Flags &= ~bits; });
}

void ClearObjectFlagsInProjekt(ProjektInfo* p, uint32_t bits)
{
    ForProjektObjects(p, [&](PlayListEntry* o) { o->ple_Flags &= ~bits; });
}

void SetTrackObjectFlagsWhere(SampleInfo* t, uint32_t bits, uint32_t mask)
{
    // A mask of 0 means no condition. Otherwise one matching bit is enough.
    ForTrackObjects(t, [&](PlayListEntry* o) {
        if (mask == 0 || (o->ple_Flags & mask))
            o->ple_Flags |= bits;
    });
}

void SetObjectFlagsWhere(ProjektInfo* p, uint32_t bits, uint32_t mask)
{
    if (!p)
        return;
    for (SampleInfo* t : TracksOf(p))
        SetTrackObjectFlagsWhere(t, bits, mask);
}

namespace {
// word selects which flag word is cleared, so one helper serves them all.
void ClearWord(PlayListEntry* o, uint32_t PlayListEntry::*word, uint32_t bits, bool mark)
{
    // Tested before clearing, so only objects that actually lose a bit are redrawn. If bits
    // includes PLE_REDRAW and word is ple_Flags, the clearing below wins and no redraw mark
    // remains.
    if (mark && (o->*word & bits))
        o->ple_Flags |= PLE_REDRAW;
    o->*word &= ~bits;
}
} // namespace

void ClearTrackObjectBits(SampleInfo* track, uint32_t PlayListEntry::*word, uint32_t bits, bool mark)
{
    ForTrackObjects(track, [&](PlayListEntry* o) { ClearWord(o, word, bits, mark); });
}

void ClearProjektObjectBits(ProjektInfo* project, uint32_t PlayListEntry::*word, uint32_t bits, bool mark)
{
    ForProjektObjects(project, [&](PlayListEntry* o) { ClearWord(o, word, bits, mark); });
}

void ClearObjectFlagsInAllVIPs(uint32_t bits, bool mark)
{
    if (!SampleBase)
        return;
    // Acts on ple_Flags3 only; bits of the other flag words must be cleared through the functions
    // above.
    for (auto* a = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); a; a = NextEntry(a))
        ClearProjektObjectBits(a, &PlayListEntry::ple_Flags3, bits, mark);
}

void SetAllProjektStateFlags(uint32_t bits)
{
    if (!SampleBase)
        return;
    for (auto* a = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); a; a = NextEntry(a))
        a->pi_StateFlags |= bits;
}

void ClearAllProjektStateFlags(uint32_t bits)
{
    if (!SampleBase)
        return;
    for (auto* a = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); a; a = NextEntry(a))
        a->pi_StateFlags &= ~bits;
}

void ClearWaveProjektStateFlags(ProjektInfo* arrangement, uint32_t bits)
{
    if (!SampleBase)
        return;
    for (auto* w = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); w; w = NextEntry(w))
        w->pi_StateFlags &= ~bits;
    // MIDI projects hang on their arrangement, not on the global list, so only those of the
    // arrangement passed in are reached; null skips them.
    if (arrangement)
        for (auto* m = FirstEntry<ProjektInfo>(&arrangement->pi_MidiProjects); m; m = NextEntry(m))
            m->pi_StateFlags &= ~bits;
}
