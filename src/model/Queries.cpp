/*
 * Finds, counts and measures the objects of arrangements by walking linked lists: arrangements
 * from SampleBase, their tracks, and the objects on each track. Many searches share
 * FirstInTrackOrder, so "first" there means the upper track before the lower one, not the earliest
 * time. Partner searches start from an object and its track and look at neighbouring tracks; snap
 * and edge searches reduce the object times to one distance. Pointers handed back are list
 * members, not copies. Several loops stop early and so need the objects of a track in ascending
 * start order. Interval tests differ between functions, some counting the end position and some
 * not, so one must not be swapped for another unchecked.
 */
#include "model/Queries.h"

#include "audio/SampleBase.h"
#include "core/Rounding.h"
#include "model/ModelServices.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>
#include <cstdlib>
#include <strings.h>

namespace {

// Null goes in and null comes out here and in FirstObject, so a loop over a missing project or
// track just runs zero times.
SampleInfo* FirstTrack(ProjektInfo* p) { return p ? FirstEntry<SampleInfo>(&p->pi_SampleInfoList) : nullptr; }
PlayListEntry* FirstObject(SampleInfo* t) { return t ? FirstEntry<PlayListEntry>(&t->si_PlayListEntryList) : nullptr; }

// An object without a sample record has media flags 0 and fails any mask. A mask of 0 matches
// nothing, which is why GetNextObjectWithFlags tests for 0 itself.
bool HasMedia(const PlayListEntry* o, uint32_t mask) { return (ObjectMediaFlags(o) & mask) != 0; }
bool IsAudio(const PlayListEntry* o) { return HasMedia(o, MF_AUDIO_MASK); }
bool IsVisual(const PlayListEntry* o) { return HasMedia(o, MF_VISUAL_MASK); }
// Both ends count. Where one object ends at 100 and the next starts at 100, both cover position
// 100.
bool Covers(const PlayListEntry* o, int32_t t) { return o->ple_StartZeit <= t && t <= o->ple_TempEndZeit; }
// Group 0 means no group: without the first test, two ungrouped objects would pass as members of
// one group.
bool InGroupOf(const PlayListEntry* c, const PlayListEntry* o)
{
    return o->ple_Group != 0 && c->ple_Group == o->ple_Group;
}

// Stops at the first object for which pred returns true. The counting functions use it as a plain
// walk: their pred adds to a counter and returns false, so the walk reaches the last object.
// *track is written on a hit and otherwise left as it was, so callers initialise it.
template <class F>
PlayListEntry* FirstInTrackOrder(ProjektInfo* p, SampleInfo** track, F&& pred)
{
    for (SampleInfo* t = FirstTrack(p); t; t = NextEntry(t))
        for (PlayListEntry* o = FirstObject(t); o; o = NextEntry(o))
            if (pred(o)) {
                if (track)
                    *track = t;
                return o;
            }
    return nullptr;
}

ProjektInfo* FirstVIP() { return SampleBase ? FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList) : nullptr; }

// Compares addresses and does not read o, so a pointer to an object that has left the lists is
// simply not found, unless its memory holds a new entry.
bool ListHolds(ListHeader* list, const PlayListEntry* o)
{
    for (auto* x = FirstEntry<PlayListEntry>(list); x; x = NextEntry(x))
        if (x == o)
            return true;
    return false;
}

// The service slot may be empty; the callers then work with the ple_TempEndZeit values as they
// stand.
void UpdateOverlaps(ProjektInfo* p)
{
    if (!GetViewServices().UpdateTrackOverlaps)
        return;
    for (SampleInfo* t = FirstTrack(p); t; t = NextEntry(t))
        GetViewServices().UpdateTrackOverlaps(p, t);
}

int32_t Length(const PlayListEntry* o) { return o->ple_EndZeit - o->ple_StartZeit; }
// Zero for objects that just touch, negative for a gap. For 0..100 and 80..200 it is min(100, 200)
// - max(0, 80) = 20.
int32_t Overlap(const PlayListEntry* a, const PlayListEntry* b)
{
    return std::min(a->ple_EndZeit, b->ple_EndZeit) - std::max(a->ple_StartZeit, b->ple_StartZeit);
}

// The partner search of both directions; `below` walks the next track with
// audio candidates, otherwise the previous track with visual candidates.
PlayListEntry* FindPartner(PlayListEntry* o, SampleInfo* track, uint32_t flags, int32_t t, bool below)
{
    if (!o || !track)
        return nullptr;
    // With PARTNER_VISUAL the starting object must be of the opposite kind to the candidates:
    // visual when looking below for audio, audio when looking above for visuals.
    if ((flags & PARTNER_VISUAL) && !(below ? IsVisual(o) : IsAudio(o)))
        return nullptr;
    // An ungrouped object is turned away here because the group test in the loop would otherwise
    // match 0 with 0 and accept ungrouped candidates.
    if ((flags & PARTNER_SAME_GROUP) && o->ple_Group == 0)
        return nullptr;
    SampleInfo* other = below ? NextEntry(track) : PrevEntry(track);
    if (!other)
        return nullptr;
    PlayListEntry* best = nullptr;
    bool bestInGroup = false;
    int32_t bestOverlap = 0;
    for (PlayListEntry* c = FirstObject(other); c; c = NextEntry(c)) {
        // Later candidates start later still, so none of them can reach o. This needs the list in
        // ascending start order.
        if (c->ple_StartZeit > o->ple_EndZeit)
            break;
        if (!(below ? IsAudio(c) : IsVisual(c)))
            continue;
        if ((flags & PARTNER_SAME_GROUP) && c->ple_Group != o->ple_Group)
            continue;
        // A candidate whose two edges both lie within 10 samples of o's edges is returned at once,
        // even when an earlier candidate was already noted as best. It is the one match that needs
        // neither the overlap nor the position flag.
        if (std::abs(c->ple_StartZeit - o->ple_StartZeit) <= 10 && std::abs(c->ple_EndZeit - o->ple_EndZeit) <= 10)
            return c;
        // Overlap takes precedence: with PARTNER_OVERLAP set, the position test further down is
        // not reached, whatever t is.
        if (flags & PARTNER_OVERLAP) {
            const int32_t e = Overlap(c, o);
            if (e <= 0)
                continue;
            const bool inGroup = InGroupOf(c, o);
            // Below, the candidate's length is the measure; above, it is o's. A search down from a
            // visual object and one up from an audio object thus both measure the audio side.
            const int32_t half = below ? Length(c) : Length(o);
            // The first group member with any overlap displaces a best from outside the group,
            // however large that one's overlap. From then on outsiders are ignored, and another
            // group member must overlap more and by over half. An outsider with no rival needs
            // over half too: of a length of 100, an overlap of 51 passes (102 > 100) and 50 does
            // not. 2LL keeps the doubling from overflowing 32 bits.
            if (inGroup && (!best || !bestInGroup)) {
                best = c;
                bestInGroup = true;
                bestOverlap = e;
            } else if ((!best || inGroup == bestInGroup) && e > bestOverlap && 2LL * e > half) {
                best = c;
                bestInGroup = inGroup;
                bestOverlap = e;
            }
        } else if ((flags & PARTNER_POSITION) && t >= 0 && c->ple_StartZeit <= t && t < c->ple_EndZeit)
            return c;
    }
    // Still null when neither overlap nor position was asked for and no candidate had matching
    // edges.
    return best;
}

} // namespace

bool IsHiddenObject(const PlayListEntry* o) { return o && (o->ple_Flags & PLE_HIDDEN); }
bool IsParkedObject(const PlayListEntry* o) { return o && (o->ple_Flags2 & PLE2_PARKED); }
uint32_t ObjectMediaFlags(const PlayListEntry* o) { return o && o->ple_SI ? o->ple_SI->si_MediaFlags : 0; }

// The master track hangs in a list of its own, so walks over pi_SampleInfoList do not meet its
// objects.
PlayListEntry* GetFirstMasterObject(ProjektInfo* p)
{
    SampleInfo* master = p ? FirstEntry<SampleInfo>(&p->pi_MasterTrackList) : nullptr;
    return master ? FirstEntry<PlayListEntry>(&master->si_PlayListEntryList) : nullptr;
}

int32_t GetFirstObjectStart(ProjektInfo* p)
{
    if (!p || p->pi_Kind != PROJEKT_KIND_VIP)
        return 0;
    // The flag marks the first object seen. Starting from 0 without it, an arrangement whose first
    // object starts at 500 would report 0. An empty arrangement does report 0, so the result alone
    // does not tell the two cases apart.
    bool any = false;
    int32_t first = 0;
    for (SampleInfo* t = FirstTrack(p); t; t = NextEntry(t))
        for (PlayListEntry* o = FirstObject(t); o; o = NextEntry(o))
            if (!any || o->ple_StartZeit < first) {
                first = o->ple_StartZeit;
                any = true;
            }
    return first;
}

// For a wave project the end comes from its sample, for other kinds from the largest
// ple_TempEndZeit. withSize matters just for a project without objects, which then reports pi_Size
// instead of 0.
int32_t GetProjektEnd(ProjektInfo* p, bool withSize)
{
    if (!p)
        return 0;
    if (p->pi_Kind == PROJEKT_KIND_WAVE) {
        SampleInfo* s = FirstTrack(p);
        if (!s)
            return p->pi_Size;
        // si_Size counts the samples of all channels together: 88200 in two channels give a length
        // of 44100. A channel count of 0 or less is taken as 1, which avoids dividing by zero.
        return static_cast<int32_t>(s->si_Size / (s->si_Channels > 0 ? s->si_Channels : 1));
    }
    // Must run before the loop, which reads the temporary ends.
    UpdateOverlaps(p);
    bool any = false;
    int32_t end = 0;
    for (SampleInfo* t = FirstTrack(p); t; t = NextEntry(t))
        for (PlayListEntry* o = FirstObject(t); o; o = NextEntry(o)) {
            end = any ? std::max(end, o->ple_TempEndZeit) : o->ple_TempEndZeit;
            any = true;
        }
    if (!any)
        return withSize ? p->pi_Size : 0;
    return end;
}

// Searches the track lists but not the parked lists; FindVIPOfObjectEx covers those as well.
// *track is left untouched when nothing is found.
ProjektInfo* FindVIPAndTrackOfObject(PlayListEntry* o, SampleInfo** track)
{
    if (!o)
        return nullptr;
    for (ProjektInfo* p = FirstVIP(); p; p = NextEntry(p))
        for (SampleInfo* t = FirstTrack(p); t; t = NextEntry(t))
            if (ListHolds(&t->si_PlayListEntryList, o)) {
                if (track)
                    *track = t;
                return p;
            }
    return nullptr;
}

ProjektInfo* FindVIPOfObject(PlayListEntry* o) { return FindVIPAndTrackOfObject(o, nullptr); }

ProjektInfo* FindVIPOfObjectEx(PlayListEntry* o, SampleInfo** track)
{
    if (ProjektInfo* p = FindVIPAndTrackOfObject(o, track))
        return p;
    if (!o)
        return nullptr;
    // The parked lists come second, after the track lists of all arrangements have failed, so a
    // place on a track wins over a parked one.
    for (ProjektInfo* p = FirstVIP(); p; p = NextEntry(p))
        for (SampleInfo* t = FirstTrack(p); t; t = NextEntry(t))
            if (ListHolds(&t->si_ParkedList, o)) {
                if (track)
                    *track = t;
                return p;
            }
    return nullptr;
}

// Goes through pi_SampleInfoList and compares addresses, so a track that hangs in a master track
// list gives null.
ProjektInfo* FindVIPOfTrack(SampleInfo* track)
{
    if (!track)
        return nullptr;
    for (ProjektInfo* p = FirstVIP(); p; p = NextEntry(p))
        for (SampleInfo* t = FirstTrack(p); t; t = NextEntry(t))
            if (t == track)
                return p;
    return nullptr;
}

// Matches on the project an object plays, ple_PI. A null project therefore matches objects that
// have none.
ProjektInfo* FindVIPUsingProjekt(ProjektInfo* project)
{
    for (ProjektInfo* p = FirstVIP(); p; p = NextEntry(p))
        if (FirstInTrackOrder(p, nullptr, [&](PlayListEntry* o) { return o->ple_PI == project; }))
            return p;
    return nullptr;
}

// Reports in *place where the use was found: 0 on a track, 1 parked, 2 in an undo state. One
// arrangement is searched in all three places before the next one, so a use in the first
// arrangement's undo list gives 2 even if the second has the project on a track.
ProjektInfo* FindVIPUsingProjektAnywhere(ProjektInfo* project, int* place)
{
    auto uses = [&](ListHeader* list) {
        for (auto* o = FirstEntry<PlayListEntry>(list); o; o = NextEntry(o))
            if (o->ple_PI == project)
                return true;
        return false;
    };
    for (ProjektInfo* p = FirstVIP(); p; p = NextEntry(p)) {
        for (SampleInfo* t = FirstTrack(p); t; t = NextEntry(t))
            if (uses(&t->si_PlayListEntryList)) {
                if (place)
                    *place = 0;
                return p;
            }
        for (SampleInfo* t = FirstTrack(p); t; t = NextEntry(t))
            if (uses(&t->si_ParkedList)) {
                if (place)
                    *place = 1;
                return p;
            }
        for (auto* u = FirstEntry<ProjektInfo>(&p->pi_UndoPIList); u; u = NextEntry(u))
            for (SampleInfo* t = FirstTrack(u); t; t = NextEntry(t))
                if (uses(&t->si_PlayListEntryList)) {
                    if (place)
                        *place = 2;
                    return p;
                }
    }
    return nullptr;
}

// Steps through the uses of a project: pass null first, then the object returned last. The walk
// starts from the front each time and waits until it has passed `after`, so that object must still
// be on a track at the next call; if it has been removed, the result is null. Its ple_PI may have
// changed in between, as it is recognised by address.
PlayListEntry* FindNextObjectUsingProjekt(ProjektInfo* project, PlayListEntry* after)
{
    bool passed = after == nullptr;
    for (ProjektInfo* p = FirstVIP(); p; p = NextEntry(p))
        for (SampleInfo* t = FirstTrack(p); t; t = NextEntry(t))
            for (PlayListEntry* o = FirstObject(t); o; o = NextEntry(o)) {
                if (!passed) {
                    passed = o == after;
                    continue;
                }
                if (o->ple_PI == project)
                    return o;
            }
    return nullptr;
}

SampleInfo* FindTrackOfObject(PlayListEntry* o)
{
    SampleInfo* track = nullptr;
    FindVIPAndTrackOfObject(o, &track);
    return track;
}

// Without a project the search widens to all arrangements.
SampleInfo* FindTrackOfObjectInProjekt(ProjektInfo* project, PlayListEntry* o)
{
    if (!project)
        return FindTrackOfObject(o);
    for (SampleInfo* t = FirstTrack(project); t; t = NextEntry(t))
        if (ListHolds(&t->si_PlayListEntryList, o))
            return t;
    return nullptr;
}

// The range check comes before GetNodeAt, so a negative or too large index gives null, which
// FirstObject accepts in turn.
SampleInfo* GetProjektTrackAt(ProjektInfo* project, int32_t n)
{
    if (!project || n < 0 || n >= project->pi_SampleInfoCount)
        return nullptr;
    return static_cast<SampleInfo*>(GetNodeAt(&project->pi_SampleInfoList, project->pi_SampleInfoCount, n));
}

// The inverse of GetProjektTrackAt, counting from 0. -1 stands for a null project or a track that
// is not in its list.
int32_t GetProjektTrackIndex(ProjektInfo* project, const SampleInfo* track)
{
    int32_t i = 0;
    for (SampleInfo* t = project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr; t;
         t = NextEntry(t), ++i)
        if (t == track)
            return i;
    return -1;
}

// When several objects carry the same id, as after CopyObjectIds, the one on the upper track, or
// the earlier one on the same track, is returned.
PlayListEntry* FindObjectById(ProjektInfo* project, int64_t id)
{
    return FirstInTrackOrder(project, nullptr, [&](PlayListEntry* o) { return o->ple_ID == id; });
}

void CopyObjectIds(PlayListEntry* target, const PlayListEntry* source)
{
    if (target && source)
        target->ple_ID = source->ple_ID;
}

PlayListEntry* FindObjectAtTimeWithFlags(ProjektInfo* arrangement, int32_t t, uint32_t mask)
{
    if (!arrangement || arrangement->pi_Kind == PROJEKT_KIND_WAVE)
        return nullptr;
    // Covers reads the temporary ends, so the overlaps are brought up to date first. Its end
    // counts as inside: at a joint on one track the earlier object is found.
    UpdateOverlaps(arrangement);
    return FirstInTrackOrder(arrangement, nullptr, [&](PlayListEntry* o) { return Covers(o, t) && HasMedia(o, mask); });
}

// The end does not count here: with objects 0..100 and 100..200, position 100 finds the second
// one. An invalid track index gives null.
PlayListEntry* FindObjectAtTimeOnTrack(ProjektInfo* project, int32_t t, int32_t n)
{
    for (PlayListEntry* o = FirstObject(GetProjektTrackAt(project, n)); o; o = NextEntry(o))
        if (o->ple_StartZeit <= t && t < o->ple_TempEndZeit)
            return o;
    return nullptr;
}

// A mask of -1 switches the media filter off. The parameter is 64 bits wide so that -1 stays
// distinct from a 32-bit mask with all bits set.
PlayListEntry* FindObjectNearestStart(SampleInfo* track, int32_t t, bool skipParked, int64_t mask)
{
    PlayListEntry* best = nullptr;
    int64_t bestDistance = 0;
    for (PlayListEntry* o = FirstObject(track); o; o = NextEntry(o)) {
        if ((skipParked && IsParkedObject(o)) || (mask != -1 && !HasMedia(o, static_cast<uint32_t>(mask))))
            continue;
        const int64_t d = std::llabs(static_cast<int64_t>(o->ple_StartZeit) - t);
        // With ascending starts the distance falls and then rises, so the first larger one ends
        // the search. An equal one replaces the best: for starts 100 and 200 and t = 150 the
        // object at 200 is returned.
        if (best && d > bestDistance)
            break;
        best = o;
        bestDistance = d;
    }
    return best;
}

// An object that merely touches a or b is not in the range. The range is tested against
// ple_EndZeit, not the temporary end.
PlayListEntry* FindFirstVisibleObjectIn(SampleInfo* track, int32_t a, int32_t b)
{
    for (PlayListEntry* o = FirstObject(track); o; o = NextEntry(o))
        if (!IsHiddenObject(o) && !IsParkedObject(o) && o->ple_StartZeit < b && o->ple_EndZeit > a)
            return o;
    return nullptr;
}

PlayListEntry* FindObjectWithLargestOverlap(SampleInfo* track, int32_t a, int32_t b, uint32_t mask)
{
    PlayListEntry* best = nullptr;
    int32_t bestOverlap = 0;
    for (PlayListEntry* o = FirstObject(track); o; o = NextEntry(o)) {
        if (o->ple_StartZeit > b)
            break;
        if (!HasMedia(o, mask) || IsHiddenObject(o) || IsParkedObject(o))
            continue;
        const int32_t e = std::min(b, o->ple_EndZeit) - std::max(a, o->ple_StartZeit);
        // Starting from 0, this passes over objects that only touch the range. On equal overlap
        // the earlier object stays.
        if (e > bestOverlap) {
            best = o;
            bestOverlap = e;
        }
    }
    return best;
}

// Returns the first such object in list order, which may contain t or lie wholly behind it.
PlayListEntry* FindFirstObjectEndingAfter(ProjektInfo*, SampleInfo* track, int32_t t)
{
    for (PlayListEntry* o = FirstObject(track); o; o = NextEntry(o))
        if (o->ple_EndZeit > t)
            return o;
    return nullptr;
}

PlayListEntry* FindAudioObjectOverlapping(SampleInfo* track, int32_t a, int32_t b)
{
    for (PlayListEntry* o = FirstObject(track); o; o = NextEntry(o))
        if (IsAudio(o) && o->ple_EndZeit > a && o->ple_StartZeit < b)
            return o;
    return nullptr;
}

// The same overlap test as FindAudioObjectOverlapping but for any kind of media; unlike in
// FindFirstVisibleObjectIn, hidden and parked objects count as well.
PlayListEntry* FindObjectInTimeRange(ProjektInfo*, SampleInfo* track, int32_t start, int32_t end)
{
    for (PlayListEntry* o = FirstObject(track); o; o = NextEntry(o))
        if (o->ple_StartZeit < end && start < o->ple_EndZeit)
            return o;
    return nullptr;
}

PlayListEntry* FindObjectByName(SampleInfo* track, const char* name)
{
    // An empty name is refused, as it would otherwise match the first unnamed object. The
    // comparison ignores case.
    if (!name || !*name)
        return nullptr;
    for (PlayListEntry* o = FirstObject(track); o; o = NextEntry(o))
        if (strcasecmp(o->ple_Name, name) == 0)
            return o;
    return nullptr;
}

PlayListEntry* FindObjectByNameInProjekt(ProjektInfo* project, const char* name)
{
    for (SampleInfo* t = FirstTrack(project); t; t = NextEntry(t))
        if (PlayListEntry* o = FindObjectByName(t, name))
            return o;
    return nullptr;
}

PlayListEntry* GetFirstObjectAnyTrack(ProjektInfo* project, SampleInfo** track)
{
    return FirstInTrackOrder(project, track, [](PlayListEntry*) { return true; });
}

PlayListEntry* FindFirstSelectedObjectOnTrack(SampleInfo* track)
{
    for (PlayListEntry* o = FirstObject(track); o; o = NextEntry(o))
        if (o->ple_Flags & PLE_SELECTED)
            return o;
    return nullptr;
}

PlayListEntry* FindFirstSelectedObjectAndTrack(ProjektInfo* project, SampleInfo** track)
{
    return FirstInTrackOrder(project, track, [](PlayListEntry* o) { return (o->ple_Flags & PLE_SELECTED) != 0; });
}

PlayListEntry* FindCurrentObject(ProjektInfo* project, SampleInfo** track)
{
    return FirstInTrackOrder(project, track, [](PlayListEntry* o) { return (o->ple_Flags3 & PLE3_CURRENT) != 0; });
}

// The current object wins over the selection. A failed first search leaves *track alone, so it
// ends up as the track of the object returned.
PlayListEntry* GetCurrentOrFirstSelectedObject(ProjektInfo* project, SampleInfo** track)
{
    if (PlayListEntry* o = FindCurrentObject(project, track))
        return o;
    return FindFirstSelectedObjectAndTrack(project, track);
}

PlayListEntry* FindFirstAudioObject(ProjektInfo* p)
{
    return FirstInTrackOrder(p, nullptr, [](PlayListEntry* o) { return HasMedia(o, MF_AUDIO_MASK); });
}
PlayListEntry* FindFirstVideoObject(ProjektInfo* p)
{
    return FirstInTrackOrder(p, nullptr, [](PlayListEntry* o) { return HasMedia(o, MF_VIDEO); });
}
// Tests MF_VISUAL_MASK, the mask of IsVisual, not MF_PICTURE.
PlayListEntry* FindFirstPictureObject(ProjektInfo* p)
{
    return FirstInTrackOrder(p, nullptr, [](PlayListEntry* o) { return HasMedia(o, MF_VISUAL_MASK); });
}
PlayListEntry* FindFirstVisualObject(ProjektInfo* p)
{
    return FirstInTrackOrder(p, nullptr, [](PlayListEntry* o) { return HasMedia(o, MF_VIDEO_PICTURE_TITLE_MASK); });
}
PlayListEntry* FindFirstSelectedAudioObject(ProjektInfo* p)
{
    return FirstInTrackOrder(p, nullptr, [](PlayListEntry* o) { return (o->ple_Flags & PLE_SELECTED) && IsAudio(o); });
}
PlayListEntry* FindFirstMidiObject(ProjektInfo* p)
{
    return FirstInTrackOrder(p, nullptr, [](PlayListEntry* o) { return HasMedia(o, MF_MIDI); });
}
PlayListEntry* FindFirstSelectedMidiObject(ProjektInfo* p)
{
    return FirstInTrackOrder(p, nullptr,
                             [](PlayListEntry* o) { return (o->ple_Flags & PLE_SELECTED) && HasMedia(o, MF_MIDI); });
}

PlayListEntry* FindAudioObjectBeforeFirstSelected(ProjektInfo* p)
{
    SampleInfo* track = nullptr;
    PlayListEntry* selected = FirstInTrackOrder(
        p, &track, [](PlayListEntry* o) { return (o->ple_Flags & PLE_SELECTED) && IsAudio(o); });
    if (!selected)
        return nullptr;
    // Stays on the track of the selected object; when no audio object precedes it there, the
    // result is null even if upper tracks have some.
    for (PlayListEntry* o = PrevEntry(selected); o; o = PrevEntry(o))
        if (IsAudio(o))
            return o;
    return nullptr;
}

// A selected audio object decides alone; the MIDI object is asked just when no audio is selected.
// If the first selected audio object has none of the three media flags, the answer is false even
// with a MIDI object selected.
bool CanProcessSelectedAudio(ProjektInfo* p)
{
    PlayListEntry* o = FindFirstSelectedAudioObject(p);
    if (!o)
        o = FindFirstSelectedMidiObject(p);
    return o && HasMedia(o, MF_MEMORY | MF_FILE | MF_MIDI);
}

bool IsObjectInMarkedRange(ProjektInfo* project, PlayListEntry* o)
{
    if (!project || !o)
        return false;
    const int32_t l = project->RangeInfo.ri_Left, r = project->RangeInfo.ri_Right;
    const bool startIn = o->ple_StartZeit >= l && o->ple_StartZeit <= r;
    const bool endIn = o->ple_TempEndZeit >= l && o->ple_TempEndZeit <= r;
    // Catches the object that reaches over the whole range, with neither edge inside. For the
    // range 100..200, an object 50..300 passes by this test alone, while 50..100 passes by its
    // end, since the borders count.
    const bool covers = o->ple_StartZeit <= l && o->ple_TempEndZeit >= r;
    return startIn || endIn || covers;
}

bool IsObjectMuted(PlayListEntry* o) { return o && (o->ple_Flags & PLE_MUTED); }

// The track must be the one that holds o, because the neighbour is taken from it. The same goes
// for FindObjectOnPrevTrack.
PlayListEntry* FindObjectOnNextTrack(PlayListEntry* o, SampleInfo* track, uint32_t flags, int32_t t)
{
    return FindPartner(o, track, flags, t, true);
}

PlayListEntry* FindObjectOnPrevTrack(PlayListEntry* o, SampleInfo* track, uint32_t flags, int32_t t)
{
    return FindPartner(o, track, flags, t, false);
}

// An object that is not on a track of the project gives a null track and so a null result. The
// position -1 keeps the position test from matching.
PlayListEntry* FindAudioPartnerBelow(ProjektInfo* project, PlayListEntry* o)
{
    return FindObjectOnNextTrack(o, FindTrackOfObjectInProjekt(project, o), 7, -1);
}

PlayListEntry* FindVisualPartnerAbove(ProjektInfo* project, PlayListEntry* o)
{
    return FindObjectOnPrevTrack(o, FindTrackOfObjectInProjekt(project, o), 7, -1);
}

PlayListEntry* FindNextObjectOnTrackBySample(PlayListEntry* o, SampleInfo* track)
{
    return FindObjectOnNextTrack(o, track, 7, -1);
}
PlayListEntry* FindOffsetObject(ProjektInfo* project)
{
    SampleInfo* track = nullptr;
    PlayListEntry* object = GetCurrentOrFirstSelectedObject(project, &track);
    // The selected object may be a visual one. Its audio is then looked for on the next track,
    // starting from the track that the first search filled in.
    if (object && !(ObjectMediaFlags(object) & MF_AUDIO_MASK))
        object = FindNextObjectOnTrackBySample(object, track);
    return object;
}
// With no flags set, just the edge match remains: both edges of the partner must lie within 10
// samples of o's.
PlayListEntry* FindObjectOnNextTrackAny(PlayListEntry* o, SampleInfo* track)
{
    return FindObjectOnNextTrack(o, track, 0, -1);
}
PlayListEntry* FindObjectOnPrevTrackAny(PlayListEntry* o, SampleInfo* track)
{
    return FindObjectOnPrevTrack(o, track, 0, -1);
}
PlayListEntry* FindNextOverlappingObjectOnTrack(PlayListEntry* o, SampleInfo* track)
{
    return FindObjectOnNextTrack(o, track, PARTNER_OVERLAP, -1);
}
PlayListEntry* FindPrevOverlappingObjectOnTrack(PlayListEntry* o, SampleInfo* track)
{
    return FindObjectOnPrevTrack(o, track, PARTNER_OVERLAP, -1);
}

// Not symmetric: the overlap must exceed half of a's length, not b's. With a = 0..10 and b =
// 0..100 the overlap is 10, so a is a partner of b, but b is not one of a.
bool IsPartnerObject(PlayListEntry* a, PlayListEntry* b)
{
    if (!a || !b || a == b || a->ple_Group != b->ple_Group)
        return false;
    const int32_t e = Overlap(a, b);
    if (e <= 0 || 2LL * e <= Length(a))
        return false;
    // When a neighbour of a on its track, in the same group, overlaps b at least as much, a is not
    // the partner. With b = 0..160 and the pieces 0..100 and 100..200, the first overlaps by 100
    // and the second by 60, so the first qualifies.
    for (PlayListEntry* n : {PrevEntry(a), NextEntry(a)})
        if (n && n->ple_Group == a->ple_Group && Overlap(n, b) >= e)
            return false;
    return true;
}

int32_t CountObjects(ProjektInfo* p)
{
    int32_t n = 0;
    FirstInTrackOrder(p, nullptr, [&](PlayListEntry* o) {
        n += IsHiddenObject(o) ? 0 : 1;
        return false;
    });
    return n;
}

int32_t CountVisualObjects(ProjektInfo* p)
{
    int32_t n = 0;
    FirstInTrackOrder(p, nullptr, [&](PlayListEntry* o) {
        n += !IsHiddenObject(o) && HasMedia(o, MF_VIDEO_PICTURE_TITLE_MASK) ? 1 : 0;
        return false;
    });
    return n;
}

bool HasUnhiddenObjects(ProjektInfo* p)
{
    return FirstInTrackOrder(p, nullptr, [](PlayListEntry* o) { return !IsHiddenObject(o); }) != nullptr;
}

// The media flags must equal MF_VIDEO exactly; an object with any further media flag is not
// counted. Parked objects, those with the alpha flag and those with a link id are left out too.
int32_t CountPlainVideoObjects(ProjektInfo* p)
{
    int32_t n = 0;
    FirstInTrackOrder(p, nullptr, [&](PlayListEntry* o) {
        n += ObjectMediaFlags(o) == MF_VIDEO && !IsParkedObject(o) && !(o->ple_VideoFXFlags[0] & PLE_VFX0_ALPHA) &&
                     o->ple_LinkId == 0
                 ? 1
                 : 0;
        return false;
    });
    return n;
}

// The end does not count, so at a joint of two video objects on one track one is counted.
// CountObjectsAt counts both there.
int32_t CountVideoObjectsAt(ProjektInfo* p, int32_t t)
{
    int32_t n = 0;
    FirstInTrackOrder(p, nullptr, [&](PlayListEntry* o) {
        n += HasMedia(o, MF_VIDEO) && o->ple_StartZeit <= t && t < o->ple_TempEndZeit ? 1 : 0;
        return false;
    });
    return n;
}

int32_t CountObjectsAt(ProjektInfo* p, int32_t t)
{
    int32_t n = 0;
    FirstInTrackOrder(p, nullptr, [&](PlayListEntry* o) {
        n += Covers(o, t) ? 1 : 0;
        return false;
    });
    return n;
}

int32_t CountSelectedObjectsAt(ProjektInfo* p, int32_t t, bool strict)
{
    int32_t n = 0;
    FirstInTrackOrder(p, nullptr, [&](PlayListEntry* o) {
        // With strict both ends are outside: at the joint of selected objects 0..100 and 100..200,
        // position 100 counts 0 of them, without strict 2.
        const bool in = strict ? (o->ple_StartZeit < t && t < o->ple_TempEndZeit) : Covers(o, t);
        n += (o->ple_Flags & PLE_SELECTED) && in ? 1 : 0;
        return false;
    });
    return n;
}

namespace {
// The nearest object edge so far, as a distance from the position, and the
// index of its track. Of edges at the same distance the one on the upper
// track wins, and on one track the earlier object and the earlier edge: the
// edge a search of one track after the other would keep.
struct NearestEdge {
    // Signed: negative for an edge before the position, positive for one after it. Comparisons use
    // the absolute value.
    int64_t distance;
    int32_t track;
    bool BeatenBy(int64_t d, int32_t onTrack) const
    {
        const int64_t a = std::llabs(d), b = std::llabs(distance);
        return a < b || (a == b && onTrack < track);
    }
    void Consider(int64_t d, int32_t onTrack)
    {
        if (BeatenBy(d, onTrack)) {
            distance = d;
            track = onTrack;
        }
    }
};

// Offers the object's start, end and hot spot to `best`, after a cheap test that drops most of the
// distant objects.
[[gnu::always_inline]] inline void ConsiderObjectEdges(const PlayListEntry* o, int64_t t, uint32_t exclusion,
                                                       int32_t track, NearestEdge& best)
{
    // The times lie on the record's first cache line, beside the list link;
    // the flags, the work record and the dragged end lie lines further on.
    // An object none of whose edges could win is passed by on that first
    // line alone: a snapped mouse move walks every object of the arrangement.
    //
    // An edge wins at a distance of at most `reach`: below the best's, or
    // equal to it on a track above the best's. Each edge's test is one
    // unsigned comparison.
    const int64_t reach = std::llabs(best.distance) - (track < best.track ? 0 : 1);
    // The best is already at distance 0 on this track or one above. Going on with -1 would turn
    // the limit 2 * reach into a huge unsigned number and let almost any edge through the test.
    if (reach < 0)
        return;
    // Shifting by reach makes a too early edge negative, which wraps to a huge unsigned value.
    // With t = 100 and reach = 5, edge 97 gives 2 and passes (limit 10), 106 gives 11 and fails,
    // and 94 gives -1, which wraps and fails.
    const auto within = [&](int64_t edge) {
        return static_cast<uint64_t>(edge - t + reach) <= static_cast<uint64_t>(2 * reach);
    };
    const int64_t start = o->ple_StartZeit, hotSpot = start + o->ple_HotSpot;
    // The single | evaluates all three tests and leaves one branch instead of three.
    if (!(within(start) | within(o->ple_EndZeit) | within(hotSpot)))
        return;
    if ((o->ple_Flags & exclusion) || (o->ple_WorkRecord && (o->ple_WorkRecord[1] & 2)))
        return;
    best.Consider(start - t, track);
    // While the temporary end differs from the real one, the end is no snap target; start and hot
    // spot still are.
    if (o->ple_EndZeit == o->ple_TempEndZeit)
        best.Consider(o->ple_EndZeit - t, track);
    // With a hot spot of 0 this repeats the start, and the tie on the same track changes nothing.
    best.Consider(hotSpot - t, track);
}
} // namespace

// Returns the signed way to the nearest edge: for t = 1000, bound = 50 and an object starting at
// 980 it is -20, and t - 20 is the edge. If no edge is nearer than the bound, the bound itself
// comes back. Position 0 counts as an edge as well.
int32_t GetSnapDistanceOnTrack(ProjektInfo*, SampleInfo* track, int32_t t, int32_t bound, uint32_t exclusion)
{
    // The bound's track index comes before every track's: only a nearer edge beats it.
    NearestEdge best{bound, -1};
    for (PlayListEntry* o = FirstObject(track); o; o = NextEntry(o))
        ConsiderObjectEdges(o, t, exclusion, 0, best);
    best.Consider(-static_cast<int64_t>(t), 0);
    return static_cast<int32_t>(best.distance);
}

int32_t GetSnapDistance(ProjektInfo* p, int32_t t, uint32_t exclusion)
{
    if (!p)
        return 0;
    // The tracks' object lists are walked side by side, one object of each
    // in turn: the records lie far apart, and the walks of several lists
    // wait for their next records at the same time where one list alone
    // waits for each in turn. NearestEdge keeps the edge that a search of
    // one track after the other would find.
    constexpr int32_t kLanes = 8;
    // The project size serves as the bound and is the result when no edge lies nearer.
    NearestEdge best{p->pi_Size, -1};
    // Counts on across the batches of lanes, so that a lower index means an upper track when two
    // edges tie.
    int32_t index = 0;
    for (SampleInfo* tr = FirstTrack(p); tr;) {
        PlayListEntry* at[kLanes];
        int32_t trackOf[kLanes], lanes = 0;
        for (; tr && lanes < kLanes; tr = NextEntry(tr), ++lanes) {
            at[lanes] = FirstObject(tr);
            trackOf[lanes] = index++;
        }
        // A track at its end gives its lane to the last one still walking.
        while (lanes > 0)
            for (int32_t l = 0; l < lanes;) {
                if (PlayListEntry* o = at[l]) {
                    ConsiderObjectEdges(o, t, exclusion, trackOf[l], best);
                    at[l++] = NextEntry(o);
                    continue;
                }
                // l is not advanced, so the lane moved here gets its turn in the same round. Its
                // track index moves with it, because lanes and tracks no longer correspond after
                // the first such move.
                --lanes;
                at[l] = at[lanes];
                trackOf[l] = trackOf[lanes];
            }
    }
    // Position 0 counts as an edge after the first track's objects.
    best.Consider(-static_cast<int64_t>(t), 0);
    return static_cast<int32_t>(best.distance);
}

// Takes the nearest of an object's three edges behind t; the first object that has one decides.
// Edges at t itself do not count, so a real distance is at least 1 and 0 can mean that there is
// none.
int32_t DistanceToNextObjectEdge(SampleInfo* track, int32_t t)
{
    for (PlayListEntry* o = FirstObject(track); o; o = NextEntry(o)) {
        // Start plus hot spot is added in 64 bits, where the sum of two 32-bit values cannot
        // overflow.
        const int64_t edges[3] = {o->ple_StartZeit, static_cast<int64_t>(o->ple_StartZeit) + o->ple_HotSpot,
                                  o->ple_EndZeit};
        int64_t next = -1;
        for (int64_t e : edges)
            if (e > t && (next < 0 || e < next))
                next = e;
        if (next >= 0)
            return static_cast<int32_t>(next - t);
    }
    return 0;
}

namespace {
// The smallest non-zero distance of any track; 0 when none has one.
template <class F>
int32_t SmallestOverTracks(ProjektInfo* p, F&& distance)
{
    int32_t best = 0;
    for (SampleInfo* tr = FirstTrack(p); tr; tr = NextEntry(tr)) {
        const int32_t d = distance(tr);
        if (d != 0 && (best == 0 || d < best))
            best = d;
    }
    return best;
}
} // namespace

int32_t DistanceToNextObjectEdge(ProjektInfo* p, int32_t t)
{
    return SmallestOverTracks(p, [&](SampleInfo* tr) { return DistanceToNextObjectEdge(tr, t); });
}

int32_t DistanceToPrevObjectEdge(SampleInfo* track, int32_t t)
{
    // Needed here because the list address is taken from the track directly, without FirstObject's
    // null check.
    if (!track)
        return 0;
    for (auto* o = LastEntry<PlayListEntry>(&track->si_PlayListEntryList, track->si_PlayListEntryCount); o;
         o = PrevEntry(o)) {
        const int64_t edges[3] = {o->ple_EndZeit, static_cast<int64_t>(o->ple_StartZeit) + o->ple_HotSpot,
                                  o->ple_StartZeit};
        int64_t prev = -1;
        // A separate flag marks a hit, since an edge may itself lie at -1, the starting value of
        // prev.
        bool found = false;
        for (int64_t e : edges)
            if (e < t && (!found || e > prev)) {
                prev = e;
                found = true;
            }
        if (found)
            return static_cast<int32_t>(t - prev);
    }
    return 0;
}

int32_t DistanceToPrevObjectEdge(ProjektInfo* p, int32_t t)
{
    return SmallestOverTracks(p, [&](SampleInfo* tr) { return DistanceToPrevObjectEdge(tr, t); });
}

// MIDI objects count without a tempo, audio objects just when their project has a valid one.
// Hidden objects are skipped before the audio engine is asked.
int32_t CountTempoObjects(ProjektInfo* p)
{
    int32_t n = 0;
    FirstInTrackOrder(p, nullptr, [&](PlayListEntry* o) {
        if (IsHiddenObject(o))
            return false;
        // An object without a project gets -1.0, so the engine is not called with null.
        const double tempo = o->ple_PI ? GetAudioEngineServices().GetSampleTempo(o->ple_PI) : -1.0;
        if ((IsAudio(o) && IsValidTempo(tempo)) || HasMedia(o, MF_MIDI))
            ++n;
        return false;
    });
    return n;
}

int32_t CountFirstTrackPictureObjects(ProjektInfo* p)
{
    if (!p || !p->pi_View)
        return 0;
    int32_t n = 0;
    for (PlayListEntry* o = FirstObject(FirstTrack(p)); o; o = NextEntry(o)) {
        if (!HasMedia(o, MF_VISUAL_MASK) || IsParkedObject(o) || HasMedia(o, MF_EFFECT) ||
            (o->ple_VideoFXFlags[0] & PLE_VFX0_ALPHA))
            continue;
        std::string path = o->ple_SourceFileName;
        // Brings the path to one form before the folder test: "C:/Media/Borders/a.png" becomes
        // "c:\media\borders\a.png" and is not counted. The cast to unsigned char is needed because
        // std::tolower is undefined for negative values other than EOF.
        for (char& c : path)
            c = static_cast<char>(c == '/' ? '\\' : std::tolower(static_cast<unsigned char>(c)));
        if (path.find("\\borders\\") == std::string::npos)
            ++n;
    }
    return n;
}

PlayListEntry* FindFirstSelectedObjectOfCurrentProjekt()
{
    return FindFirstSelectedObjectAndTrack(GetMainFrameServices().GetCurrentProject(), nullptr);
}

// Looks at the first selected object alone: if that one is not visual, the result is null even
// when a later selected object is. A project without a view gives null too.
PlayListEntry* GetFirstVisualObjectIfShown(ProjektInfo* p)
{
    if (!p || !p->pi_View)
        return nullptr;
    PlayListEntry* o = FindFirstSelectedObjectAndTrack(p, nullptr);
    return o && HasMedia(o, MF_VIDEO_PICTURE_TITLE_MASK) ? o : nullptr;
}

PlayListEntry* FindOverlappingVisualObject(PlayListEntry* o, SampleInfo* track, uint32_t mask, uint32_t flags)
{
    if (!o || !track || !IsVisual(o))
        return nullptr;
    // This mask is searched in two steps: a call with MF_TITLE first, so that a title wins, and
    // then the search below with 0x2B.
    if (mask == 0x1002B) {
        if (PlayListEntry* title = FindOverlappingVisualObject(o, track, MF_TITLE, flags))
            return title;
        mask = 0x2B;
    }
    int32_t limit = o->ple_TempEndZeit;
    // With this flag, the next object on the track cuts the span short. For o = 0..100 and a next
    // start at 80, a candidate starting at 85 is no longer taken as o's.
    if (flags & 0x01)
        if (PlayListEntry* next = NextEntry(o); next && next->ple_StartZeit < limit)
            limit = next->ple_StartZeit;
    SampleInfo* t = NextEntry(track);
    int count = 6;
    // A mask with any of these bits looks at a single track, the second one below o's. Other masks
    // look at up to six tracks, beginning with the next.
    if (mask & 0x2B) {
        t = t ? NextEntry(t) : nullptr;
        count = 1;
    }
    for (; t && count > 0; t = NextEntry(t), --count)
        for (PlayListEntry* c = FirstObject(t); c; c = NextEntry(c))
            if (HasMedia(c, mask) && c->ple_StartZeit >= o->ple_StartZeit && c->ple_StartZeit < limit)
                return c;
    return nullptr;
}

PlayListEntry* FindFirstTitleObject(ProjektInfo* p)
{
    SampleInfo* first = FirstTrack(p);
    PlayListEntry* head = FirstObject(first);
    // When the top track begins at position 0, its first object decides: the title must start
    // during it, and without one the result is null. Otherwise the title with the earliest start
    // is taken, and on equal starts the one on the upper track.
    if (head && head->ple_StartZeit == 0)
        return FindOverlappingVisualObject(head, first, MF_TITLE, 0);
    PlayListEntry* best = nullptr;
    FirstInTrackOrder(p, nullptr, [&](PlayListEntry* o) {
        if (HasMedia(o, MF_TITLE) && (!best || o->ple_StartZeit < best->ple_StartZeit))
            best = o;
        return false;
    });
    return best;
}

PlayListEntry* FindTitleOfGroup(ProjektInfo* p, int32_t group)
{
    if (!p || !p->pi_View)
        return nullptr;
    return FirstInTrackOrder(p, nullptr,
                             [&](PlayListEntry* o) { return HasMedia(o, MF_TITLE) && o->ple_Group == group; });
}

// Moves on from o in track order, or against it, and crosses from track to track until an object
// fits the mask; a mask of 0 accepts the very next one. An object that is on no arrangement's
// track gives null.
PlayListEntry* GetNextObjectWithFlags(PlayListEntry* o, uint32_t mask, bool backward)
{
    SampleInfo* track = nullptr;
    if (!FindVIPAndTrackOfObject(o, &track))
        return nullptr;
    PlayListEntry* c = o;
    for (;;) {
        c = backward ? PrevEntry(c) : NextEntry(c);
        // A loop rather than a single test, because the neighbouring tracks may be empty. Going
        // backward, a track is entered at its last object.
        while (!c) {
            track = backward ? PrevEntry(track) : NextEntry(track);
            if (!track)
                return nullptr;
            c = backward ? LastEntry<PlayListEntry>(&track->si_PlayListEntryList) : FirstObject(track);
        }
        if (mask == 0 || HasMedia(c, mask))
            return c;
    }
}

PlayListEntry* GetCurrentAudioObject(ProjektInfo* p)
{
    SampleInfo* track = nullptr;
    PlayListEntry* o = GetCurrentOrFirstSelectedObject(p, &track);
    if (!o)
        return nullptr;
    if (IsAudio(o))
        return o;
    // A visual object leads to the audio that overlaps it on the next track. An object that is
    // neither audio nor visual has no audio object to offer.
    if (IsVisual(o))
        return FindObjectOnNextTrack(o, track, PARTNER_OVERLAP, -1);
    return nullptr;
}

PlayListEntry* FindOverlayPictureForObject(PlayListEntry* o, SampleInfo* track)
{
    if (!o || !track)
        return nullptr;
    PlayListEntry* best = nullptr;
    // The share is the part of the picture's own length that lies under o, and it must exceed one
    // half: of a length of 200, an overlap of 150 gives 0.75 and qualifies, 100 gives 0.5 and does
    // not. At most three tracks below are searched.
    double bestShare = 0.5;
    SampleInfo* t = NextEntry(track);
    for (int n = 0; t && n < 3; t = NextEntry(t), ++n)
        for (PlayListEntry* c = FirstObject(t); c; c = NextEntry(c)) {
            if (c->ple_StartZeit > o->ple_EndZeit)
                break;
            if (!HasMedia(c, MF_PICTURE) || !(c->ple_VideoFXFlags[0] & PLE_VFX0_PICTURE_KEYS))
                continue;
            const int32_t length = Length(c);
            // Keeps an empty or reversed object out of the division.
            if (length <= 0)
                continue;
            const double share = std::max(0, Overlap(c, o)) / static_cast<double>(length);
            // A picture that lies wholly within o cannot be bettered, so the search ends.
            if (std::fabs(share - 1.0) < 1e-6)
                return c;
            if (share > bestShare) {
                best = c;
                bestShare = share;
            }
        }
    return best;
}

// Gathers the audio objects that belong to o together with partner, which comes first in the
// result, so a successful call returns at least 1. The array in *out is allocated with new[] and
// passes to the caller, who frees it with delete[]. With a null out the objects are just counted.
int32_t CollectAudioCompanions(ProjektInfo* p, PlayListEntry* o, PlayListEntry* partner, PlayListEntry*** out)
{
    // Cleared before the checks, so that a caller finds null rather than an old pointer when the
    // result is 0.
    if (out)
        *out = nullptr;
    if (!p || !o || !partner || !partner->ple_SI || !partner->ple_PI || partner->ple_Group != o->ple_Group)
        return 0;
    std::vector<PlayListEntry*> found{partner};
    const bool linked = (partner->ple_Flags2 & PLE2_LINKED_KINDS) != 0;
    for (SampleInfo* t = FirstTrack(p); t; t = NextEntry(t))
        for (PlayListEntry* c = FirstObject(t); c; c = NextEntry(c)) {
            // The partner is already in the list and is skipped to avoid a duplicate. The overlap
            // is measured against o, not against the partner.
            if (c == partner || !IsAudio(c) || !c->ple_PI || c->ple_Group != o->ple_Group || Overlap(c, o) <= 0)
                continue;
            // A linked partner's companions share its sample record and lie on tracks marked as
            // linked. Otherwise the same source file name, ignoring case, makes a companion.
            const bool same = linked
                                  ? (c->ple_SI == partner->ple_SI && (t->si_FurtherFlags & SI_FURTHER_LINKED))
                                  : strcasecmp(c->ple_PI->pi_SourceFileName, partner->ple_PI->pi_SourceFileName) == 0;
            if (same)
                found.push_back(c);
        }
    if (out) {
        *out = new PlayListEntry*[found.size()];
        std::copy(found.begin(), found.end(), *out);
    }
    return static_cast<int32_t>(found.size());
}
