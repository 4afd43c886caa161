/*
 * Fills, empties and searches the slots of template arrangements. A slot is a run of neighbouring
 * objects on one track whose place-holder records carry the same id; parked objects in between are
 * stepped over. The untouched template object of a slot is kept in the project's
 * pi_PlaceHolderList and supplies effects, picture aspect, outer fades and the object for an
 * emptied slot. Inserting by position, inserting at the selection and removing a filled object all
 * end in CVirtClip::ReplaceSlot, which prepares the clip, clears the old members, makes room,
 * pastes and then restores the slot's ends.
 */
#include "editing/TemplateSlots.h"
#include "pictures/BitmapCache.h"

#include "editing/EditingServices.h"
#include "editing/InsertModes.h"
#include "editing/MakeRoom.h"
#include "editing/ObjectClipboard.h"
#include "editing/VirtClip.h"

#include "projectfiles/VideoEffects.h"
#include "video/ObjectGeometry.h"

#include "audio/SampleBase.h"
#include "core/List.h"
#include "core/UiSink.h"
#include "model/ModelServices.h"
#include "model/ObjectCopy.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"
#include "audio/ShellServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>

namespace {

// Gives -1 for a null object and for one without a record, so callers can compare ids without
// testing pointers first.
int32_t IdOf(const PlayListEntry* o) { return o && o->ple_PlaceHolder ? o->ple_PlaceHolder->ph_Id : -1; }
// The flag sits in the record, so all objects sharing a record are filled or unfilled together.
bool IsFilled(const PlayListEntry* o)
{
    return o && o->ple_PlaceHolder && (o->ple_PlaceHolder->ph_Word & PLACE_HOLDER_FILLED);
}

// The neighbour of a member in one direction, stepping over parked objects.
PlayListEntry* Neighbour(PlayListEntry* o, bool forward)
{
    const int32_t id = IdOf(o);
    if (id < 0)
        return nullptr;
    for (PlayListEntry* n = forward ? NextEntry(o) : PrevEntry(o); n; n = forward ? NextEntry(n) : PrevEntry(n)) {
        if (IsParkedObject(n))
            continue;
        // The first object that is not parked decides. A foreign one ends the slot, even if the
        // same id appears again farther along the track.
        return IdOf(n) == id ? n : nullptr;
    }
    return nullptr;
}

char* CopyText(const char* text) { return text ? strdup(text) : nullptr; }

// Only takes the object out of the track's list; it stays alive, to be linked again or deleted
// later.
void Unlink(SampleInfo* track, PlayListEntry* o) { RemoveNode(o, &track->si_PlayListEntryCount, 0); }

// The template member of a slot and the parked objects right beside it,
// taken off the track while the slot is filled. What is not linked back
// is freed with the audio partner the member had.
struct ParkedAside {
    // A pointer that is set here means the object is off the track and owned by this struct. The
    // partner is the exception: it stays linked on partnerTrack.
    PlayListEntry* member = nullptr;
    PlayListEntry* partner = nullptr;
    SampleInfo* partnerTrack = nullptr;
    PlayListEntry* parked[2] = {nullptr, nullptr}; // before, behind

    void TakeOff(SampleInfo* track, PlayListEntry* m)
    {
        // Partner and neighbours are looked up while the member is still linked, since both
        // searches start from its place on the track.
        partner = FindObjectOnNextTrack(m, track, 7, -1);
        partnerTrack = partner ? NextEntry(track) : nullptr;
        PlayListEntry* p = PrevEntry(m);
        PlayListEntry* n = NextEntry(m);
        parked[0] = IsParkedObject(p) ? p : nullptr;
        parked[1] = IsParkedObject(n) ? n : nullptr;
        for (PlayListEntry* o : {parked[0], m, parked[1]})
            if (o)
                Unlink(track, o);
        member = m;
    }

    // The member goes behind `after` (the track's start without one) and
    // ends at `end`, unless the material left it no room there.
    void PutBack(SampleInfo* track, ProjektInfo* templ, PlayListEntry* after, int32_t end)
    {
        if (!member)
            return;
        // With `after` ending at 500, a member at 300 to 400 and an end of 650, the member first
        // moves to 500 to 600 and is then lengthened by 50 to 500 to 650.
        const int32_t at = after ? after->ple_EndZeit : 0;
        PlayListEntry* next = after ? NextEntry(after) : GetFirstTrackObject(track);
        // When the next object already begins before that point, or the material reaches the end,
        // the member stays set and Drop deletes it.
        if ((next && next->ple_StartZeit < at) || at >= end)
            return;
        // Both fades are kept aside and written back at the end, so neither the insertion nor the
        // change of length can alter them.
        const int32_t fadeIn = member->ple_StartOffset, fadeOut = member->ple_EndOffset;
        // The end must move first, because the shift is computed from the old start.
        member->ple_EndZeit += at - member->ple_StartZeit;
        member->ple_TempEndZeit = member->ple_EndZeit;
        member->ple_StartZeit = at;
        InsertObjectSorted(member, track, true);
        ShiftObjectEnd(member, std::max(end, at) - member->ple_EndZeit, templ);
        member->ple_StartOffset = fadeIn;
        member->ple_EndOffset = fadeOut;
        // The track owns the member again. Clearing both pointers keeps Drop from deleting it and
        // from removing its partner.
        member = nullptr;
        partner = nullptr;
    }

    // Links the parked object so that it touches the edge and keeps its length: in front of an
    // edge at 100, a length of 30 gives 70 to 100. Near the track's start it is held at 0, so an
    // edge at 20 gives 0 to 30. False means there was none on that side, and the caller then sets
    // the fade itself.
    bool LinkParked(SampleInfo* track, int side, int32_t edge)
    {
        PlayListEntry* p = parked[side];
        if (!p)
            return false;
        const int32_t length = p->ple_EndZeit - p->ple_StartZeit;
        p->ple_StartZeit = side == 0 ? std::max(0, edge - length) : edge;
        p->ple_EndZeit = p->ple_TempEndZeit = p->ple_StartZeit + length;
        InsertObjectSorted(p, track, side == 1);
        parked[side] = nullptr;
        return true;
    }
    bool LinkInFront(SampleInfo* track, PlayListEntry* first) { return LinkParked(track, 0, first->ple_StartZeit); }
    bool LinkBehind(SampleInfo* track, PlayListEntry* last) { return LinkParked(track, 1, last->ple_EndZeit); }

    // Deletes whatever was not linked back. The pointers are cleared as they are used, so the
    // destructor's second call finds nothing to do. The partner goes only together with its
    // member.
    void Drop()
    {
        for (PlayListEntry*& p : parked)
            if (p)
                DeletePlayListEntry(std::exchange(p, nullptr));
        if (member) {
            DeletePlayListEntry(std::exchange(member, nullptr));
            if (partner && partnerTrack)
                RemovePlayListEntry(partnerTrack, partner);
        }
    }
    ~ParkedAside() { Drop(); }
};

} // namespace

bool IsTemplateArrangement(const ProjektInfo* p) { return p && (p->pi_VideoFlags & TEMPLATE_ARRANGEMENT); }
PlayListEntry* NextSlotMember(PlayListEntry* o) { return Neighbour(o, true); }
PlayListEntry* PrevSlotMember(PlayListEntry* o) { return Neighbour(o, false); }

// Null for an object outside any slot; a sole member is its own first and last.
PlayListEntry* FirstSlotMember(PlayListEntry* o)
{
    if (IdOf(o) < 0)
        return nullptr;
    while (PlayListEntry* p = PrevSlotMember(o))
        o = p;
    return o;
}

PlayListEntry* LastSlotMember(PlayListEntry* o)
{
    if (IdOf(o) < 0)
        return nullptr;
    while (PlayListEntry* n = NextSlotMember(o))
        o = n;
    return o;
}

// The search starts behind the given object, whose own selection is not looked at;
// FirstSelectedSlotMember therefore tests the first member separately.
PlayListEntry* NextSelectedSlotMember(PlayListEntry* o)
{
    for (PlayListEntry* n = NextSlotMember(o); n; n = NextSlotMember(n))
        if (n->ple_Flags & PLE_SELECTED)
            return n;
    return nullptr;
}

PlayListEntry* FirstSelectedSlotMember(PlayListEntry* o)
{
    PlayListEntry* first = FirstSlotMember(o);
    if (!first)
        return nullptr;
    return (first->ple_Flags & PLE_SELECTED) ? first : NextSelectedSlotMember(first);
}

// Searches track by track, so the first track holding the slot wins. The id must be a real one: -1
// would match an object without a record.
PlayListEntry* FindFirstObjectOfSlot(ProjektInfo* p, int32_t id)
{
    if (!p)
        return nullptr;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (IdOf(o) == id)
                return o;
    return nullptr;
}

// Walks to the end of the track where the first object was found. Unlike LastSlotMember it does
// not stop at foreign objects in between.
PlayListEntry* FindLastObjectOfSlot(ProjektInfo* p, int32_t id)
{
    PlayListEntry* first = FindFirstObjectOfSlot(p, id);
    if (!first)
        return nullptr;
    PlayListEntry* last = first;
    for (PlayListEntry* o = first; o; o = NextEntry(o))
        if (IdOf(o) == id)
            last = o;
    return last;
}

// Looks in the list of kept template objects, not on the tracks. The id -1 is refused because
// objects without a record report it too.
PlayListEntry* FindSlotTemplateObject(ProjektInfo* p, int32_t id)
{
    if (!p || id == -1)
        return nullptr;
    for (auto* o = FirstEntry<PlayListEntry>(&p->pi_PlaceHolderList); o; o = NextEntry(o))
        if (IdOf(o) == id)
            return o;
    return nullptr;
}

PlayListEntry* FindSlotTemplateObjectInAllVIPs(int32_t id)
{
    if (!SampleBase)
        return nullptr;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (PlayListEntry* o = FindSlotTemplateObject(p, id))
            return o;
    return nullptr;
}

PlayListEntry* FindLastSlotObjectOfTrack(ProjektInfo* templ, int32_t trackIndex)
{
    if (!IsTemplateArrangement(templ))
        return nullptr;
    SampleInfo* track = nullptr;
    // The index 0x10000 selects the track of the current object; other values are plain track
    // indexes. Without a track the result is null.
    if (trackIndex == 0x10000)
        FindCurrentObject(templ, &track);
    else
        track = GetProjektTrackAt(templ, trackIndex);
    for (PlayListEntry* o = track ? LastEntry<PlayListEntry>(&track->si_PlayListEntryList) : nullptr; o;
         o = PrevEntry(o))
        if (o->ple_PlaceHolder)
            return o;
    return nullptr;
}

PlayListEntry* FindFirstSelectedSlot(ProjektInfo* templ)
{
    if (!IsTemplateArrangement(templ))
        return nullptr;
    for (SampleInfo* t : TracksOf(templ))
        for (PlayListEntry* o : ObjectsOf(t))
            if (PlayListEntry* m = FirstSelectedSlotMember(o))
                return m;
    return nullptr;
}

// The record's ph_Audio is the name of another object. It is compared with the object names
// without regard to case, and the first match in track order wins. Without a project the one
// containing the object is searched.
PlayListEntry* FindSlotAudioObject(PlayListEntry* object, ProjektInfo* p)
{
    if (!object || !object->ple_PlaceHolder || !object->ple_PlaceHolder->ph_Audio ||
        !*object->ple_PlaceHolder->ph_Audio)
        return nullptr;
    if (!p)
        p = FindVIPOfObject(object);
    if (!p)
        return nullptr;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (strcasecmp(o->ple_Name, object->ple_PlaceHolder->ph_Audio) == 0)
                return o;
    return nullptr;
}

int InsertFilesIntoTemplate(ProjektInfo* templ, const std::vector<std::string>& files, bool undo)
{
    if (!IsTemplateArrangement(templ))
        return 0;
    PlayListEntry* member = FindFirstSelectedSlot(templ);
    // With nothing selected, the last slot object of the first track gives the position.
    if (!member)
        member = FindLastSlotObjectOfTrack(templ, 0);
    if (!member)
        return 0;
    IAddFileToArrangement* adder = nullptr;
    if (FAILED(CreateAddFileToArrangement(CLSID_AddFileTemplate, &adder)))
        return 0;
    const uint32_t keys = GetShellServices().GetKeyState();
    const HRESULT r = adder->Add(files, templ, member->ple_StartZeit, 0, keys | (undo ? 0x600u : 0x608u));
    adder->Release();
    // Only S_OK counts as inserted; other success codes give 0 as well.
    return r == S_OK ? 1 : 0;
}

// The copy gets its own duplicates of both texts, so either record can be released without
// touching the other. The reference count is not taken over.
PlaceHolderRecord* CopyPlaceHolder(const PlaceHolderRecord* r)
{
    if (!r)
        return nullptr;
    PlaceHolderRecord* c = NewPlaceHolderRecord();
    if (!c)
        return nullptr;
    c->ph_Id = r->ph_Id;
    c->ph_Kind = r->ph_Kind;
    c->ph_Words[0] = r->ph_Words[0];
    c->ph_Words[1] = r->ph_Words[1];
    c->ph_AspectRatio[0] = r->ph_AspectRatio[0];
    c->ph_AspectRatio[1] = r->ph_AspectRatio[1];
    c->ph_Word = r->ph_Word;
    c->ph_Description = CopyText(r->ph_Description);
    c->ph_Audio = CopyText(r->ph_Audio);
    return c;
}

// Gives every object of the clip one common filled record, the object's own if it is already
// filled, otherwise a copy. The copy keeps the unfilled template record from being marked as
// filled.
HRESULT ShareFilledPlaceHolder(ProjektInfo* clip, PlayListEntry* object)
{
    if (!object || !object->ple_PlaceHolder)
        return S_FALSE;
    PlaceHolderRecord* filled = object->ple_PlaceHolder;
    if (IsFilled(object)) {
        // This reference belongs to the function itself and keeps the record alive while the
        // clip's objects release theirs. It is given back at the end: with two clip objects not
        // yet holding the record, the count rises by 1 + 2 - 1 = 2.
        InterlockedIncrement(&filled->ph_RefCount);
    } else {
        filled = CopyPlaceHolder(filled);
        if (!filled)
            return E_FAIL;
        filled->ph_Word |= PLACE_HOLDER_FILLED;
    }
    for (SampleInfo* t : TracksOf(clip))
        for (PlayListEntry* o : ObjectsOf(t)) {
            ReleasePlaceHolder(o->ple_PlaceHolder);
            InterlockedIncrement(&filled->ph_RefCount);
            o->ple_PlaceHolder = filled;
        }
    ReleasePlaceHolder(filled);
    return S_OK;
}

// Asks only when the clip's first object is video and longer than the slot: 1500 against a slot of
// 1000 asks, 1000 against 1000 does not. Objects behind the first are not considered. Only the
// answer 1 gives E_SELECT_PARTS.
HRESULT CheckSlotLength(ProjektInfo* clip, int32_t slotLength)
{
    SampleInfo* track = nullptr;
    PlayListEntry* first = clip ? GetFirstObjectAnyTrack(clip, &track) : nullptr;
    if (!first)
        return S_OK;
    if (first->ple_SI && (first->ple_SI->si_MediaFlags & MF_VIDEO) &&
        slotLength < first->ple_EndZeit - first->ple_StartZeit)
        return AskTwoButtonsId(7333, 2719, 1633) == 1 ? E_SELECT_PARTS : S_OK;
    return S_OK;
}

HRESULT CopySlotEffectsToClip(ProjektInfo* clip, PlayListEntry* slotTemplate)
{
    if (!clip || !slotTemplate)
        return S_OK;
    CVideoEffects effects;
    effects.ReadFromPLE(slotTemplate, 0);
    effects.fadeIn = effects.fadeOut = -1; // the material keeps its own fades
    for (SampleInfo* t : TracksOf(clip))
        for (PlayListEntry* o : ObjectsOf(t))
            effects.AddToPLEVideoEffects(o);
    return S_OK;
}

HRESULT ApplySlotAspectToClip(ProjektInfo* clip, PlayListEntry* object)
{
    if (!object || !object->ple_PlaceHolder)
        return E_INVALIDARG;
    // A ratio with a part of zero or less means there is nothing to fit and counts as success.
    const int32_t* ratio = object->ple_PlaceHolder->ph_AspectRatio;
    if (!clip || ratio[0] <= 0 || ratio[1] <= 0)
        return S_OK;
    for (SampleInfo* t : TracksOf(clip))
        for (PlayListEntry* o : ObjectsOf(t))
            FitObjectCropToAspect(o, double(ratio[0]) / ratio[1]);
    return S_OK;
}

HRESULT MakeRoomForSlot(ProjektInfo* templ, PlayListEntry* audio, int32_t slotEnd, int32_t nextStart, int32_t growth)
{
    // Starting at the smaller position includes a following object that overlaps the slot's end:
    // with the slot ending at 1000 and the next object starting at 950, everything from 950 on
    // moves. A negative growth closes up instead. The slot's audio object changes its length only
    // after the move succeeded.
    const HRESULT r = MoveObjectsFrom(templ, std::min(slotEnd, nextStart), growth, true, ALL_TRACKS);
    if (SUCCEEDED(r) && audio)
        ShiftObjectEnd(audio, growth, templ);
    return r;
}

void RemoveObjectAndPartner(SampleInfo* track, PlayListEntry* object)
{
    if (!track || !object)
        return;
    // The partner must be found before the object leaves the track, since the search starts from
    // the object.
    PlayListEntry* partner = FindObjectOnNextTrack(object, track, 7, -1);
    SampleInfo* partnerTrack = partner ? NextEntry(track) : nullptr;
    RemovePlayListEntry(track, object);
    if (partner && partnerTrack)
        RemovePlayListEntry(partnerTrack, partner);
}

void MoveObjectAndPartnerToTrack(SampleInfo* target, int32_t shift, SampleInfo* source, PlayListEntry* object)
{
    if (!target || !source || !object)
        return;
    PlayListEntry* partner = FindObjectOnNextTrack(object, source, 7, -1);
    SampleInfo* partnerSource = partner ? NextEntry(source) : nullptr;
    MoveObjectToTrackSorted(source, target, object, shift);
    // The partner keeps its place one track below the object; if the target has no track below it,
    // the partner stays where it is.
    if (partner && partnerSource && NextEntry(target))
        MoveObjectToTrackSorted(partnerSource, NextEntry(target), partner, shift);
}

void RemoveObjectWithPlaceHolder(SampleInfo* track, PlayListEntry* object, ProjektInfo* templ)
{
    if (!track || !object)
        return;
    // An unfilled object is simply removed. A filled one is replaced by a scratch clip that gets
    // no material, so the slot closes up or gets its template object back by the same steps as an
    // insertion.
    if (!IsFilled(object)) {
        RemovePlayListEntry(track, object);
        return;
    }
    CVirtClip scratch;
    scratch.SetModelProjekt(templ);
    if (scratch.Acquire()) {
        // ReplaceSlot removes only selected members, so the object has to be selected first.
        // Selected members directly behind it go with it.
        object->ple_Flags |= PLE_SELECTED;
        scratch.ReplaceSlot(object, track, templ, ADDF_NO_LENGTH_QUESTION);
    }
    scratch.Close();
}

void RemoveObjectFromTemplate(PlayListEntry* object)
{
    SampleInfo* track = nullptr;
    if (ProjektInfo* p = FindVIPAndTrackOfObject(object, &track))
        RemoveObjectWithPlaceHolder(track, object, p);
}

HRESULT AddSlotTemplateObject(ProjektInfo* p, PlayListEntry* object)
{
    if (!p || !object)
        return E_INVALIDARG;
    // The list gets a duplicate of its own; the caller's object stays where it is.
    PlayListEntry* copy = DuplicatePlayListEntry(object);
    if (!copy)
        return E_FAIL;
    DropCachedPictures(copy);
    AddTailNode(&p->pi_PlaceHolderList, copy, &p->pi_PlaceHolderCount, 0);
    return S_OK;
}

void FreePlaceHolderList(ProjektInfo* p)
{
    if (p)
        FreeObjectList(&p->pi_PlaceHolderList, &p->pi_PlaceHolderCount);
}

HRESULT CVirtClip::ReplaceSlotAt(ProjektInfo* templ, int32_t position, int32_t track, uint32_t flags)
{
    if (!templ || track < 0 || track >= templ->pi_SampleInfoCount)
        return E_INVALIDARG;
    PlayListEntry* member = nullptr;
    SampleInfo* memberTrack = nullptr;
    const HRESULT found = FindObjectToReplace(&member, &memberTrack, templ, position, track,
                                              flags | ADDF_NEAREST_START);
    if (FAILED(found))
        return found;
    // The object found belongs to no slot, so the nearer slot on the same track takes over. With a
    // slot ending at 100, the object at 150 to 200 and the next slot starting at 220, the gaps are
    // 50 and 20 and the later slot is chosen. On equal gaps the earlier one wins, and the material
    // goes behind it. With no slot on either side, ReplaceSlot returns E_NO_PLACE_HOLDER.
    if (member && !member->ple_PlaceHolder) {
        PlayListEntry* before = nullptr;
        PlayListEntry* after = nullptr;
        for (PlayListEntry* o = PrevEntry(member); o && !before; o = PrevEntry(o))
            if (o->ple_PlaceHolder)
                before = o;
        for (PlayListEntry* o = NextEntry(member); o && !after; o = NextEntry(o))
            if (o->ple_PlaceHolder)
                after = o;
        if (after &&
            (!before || after->ple_StartZeit - member->ple_EndZeit < member->ple_StartZeit - before->ple_EndZeit))
            member = after;
        else if (before) {
            member = before;
            flags |= ADDF_BEHIND_SLOT;
        }
    }
    return ReplaceSlot(member, memberTrack, templ, flags);
}

HRESULT CVirtClip::ReplaceFirstSelectedSlot(ProjektInfo* templ, uint32_t flags)
{
    SampleInfo* track = nullptr;
    PlayListEntry* first = FindFirstSelectedObjectAndTrack(templ, &track);
    return first ? ReplaceSlot(first, track, templ, flags) : E_FAIL;
}

// Puts this clip's material into the slot of `member`, in front of it or behind the slot's last
// member. All refusals come before the first change to the model; from the fades on, it runs
// through to S_OK. The clip itself is changed on the way: its objects get the slot's record,
// effects and crop, and it may take in older fillings.
HRESULT CVirtClip::ReplaceSlot(PlayListEntry* member, SampleInfo* track, ProjektInfo* templ, uint32_t flags)
{
    if (!member || !member->ple_PlaceHolder)
        return E_NO_PLACE_HOLDER;
    if (!track || !templ)
        return E_INVALIDARG;
    PlaceHolderRecord* record = member->ple_PlaceHolder;
    // The members removed below may hold the last references to the record, while its id and kind
    // are still needed afterwards.
    InterlockedIncrement(&record->ph_RefCount);
    struct Hold {
        PlaceHolderRecord* r;
        ~Hold() { ReleasePlaceHolder(r); }
    } hold{record};

    PlayListEntry* first = FirstSlotMember(member);
    PlayListEntry* last = LastSlotMember(member);
    // The nearest real object in front of the slot is the anchor for putting the template member
    // back if the slot has no object left after pasting.
    PlayListEntry* before = PrevEntry(first);
    while (before && IsParkedObject(before))
        before = PrevEntry(before);
    PlayListEntry* audio = FindSlotAudioObject(member, templ);
    bool behind = (flags & ADDF_BEHIND_SLOT) != 0;
    // With this flag a selected member is the insertion point. Without a selection, material goes
    // behind a filled slot but takes the place of an unfilled one.
    if (flags & ADDF_SELECTED_SLOT_MEMBER) {
        if (PlayListEntry* selected = FirstSelectedSlotMember(member)) {
            member = selected;
            behind = false;
        } else {
            behind = IsFilled(member);
        }
    }
    const int32_t insertAt = behind ? last->ple_EndZeit : member->ple_StartZeit;
    PlayListEntry* slotTemplate = FindSlotTemplateObject(templ, record->ph_Id);
    if (!slotTemplate)
        return E_UNEXPECTED;
    // These old bounds are read before anything is moved or removed, because the growth is
    // measured against them later.
    const int32_t slotStart = first->ple_StartZeit, slotEnd = last->ple_EndZeit;
    PlayListEntry* behindSlot = NextEntry(last);
    // Without a following object ENDLESS makes the slot's end the smaller value in
    // MakeRoomForSlot.
    const int32_t nextStart = behindSlot ? behindSlot->ple_StartZeit : ENDLESS;
    ProjektInfo* clip = GetProjekt();
    if (!clip)
        return E_FAIL;
    if (!(flags & ADDF_NO_LENGTH_QUESTION) && CheckSlotLength(clip, slotEnd - slotStart) == E_SELECT_PARTS)
        return E_SELECT_PARTS;

    // The slot's inner fades give way to the material; the template's own
    // fades come back at the slot's new ends.
    if (IsFilled(first))
        first->ple_StartOffset = 0;
    if (IsFilled(last))
        last->ple_EndOffset = 0;
    else if (PlayListEntry* beforeLast = PrevSlotMember(last))
        beforeLast->ple_EndOffset = 0;

    // The new material becomes a member of the same slot with the slot's
    // effects and picture aspect.
    ShareFilledPlaceHolder(clip, first);
    CopySlotEffectsToClip(clip, slotTemplate);
    ApplySlotAspectToClip(clip, slotTemplate);

    // Both answers must be taken now, since removing members changes the slot's neighbours.
    const bool lastFollowsMember = NextSlotMember(member) != nullptr;
    const bool manyMembers = first != last;
    // `end` is the position where the slot will end. It is corrected below as older fillings join
    // or the template object returns.
    int32_t length = Length();
    int32_t end = insertAt + length;
    if (IsFilled(last) && !behind && length > 0 && !lastFollowsMember && (member->ple_Flags & PLE_SELECTED) &&
        (flags & ADDF_KEEP_SELECTED_MEMBERS))
        end -= slotTemplate->ple_EndOffset;
    if (!lastFollowsMember && manyMembers && length == 0)
        end = member->ple_StartZeit;

    // The template's own member leaves the track with the parked objects
    // beside it; it comes back behind the material when room is left.
    ParkedAside aside;
    if (!IsFilled(last) && IdOf(last) == record->ph_Id)
        aside.TakeOff(track, last);
    // Removes the run of selected members that starts at `member` and stops at the first
    // unselected one. Nothing is removed when inserting behind the slot or when the member has
    // already been taken aside.
    if (!(flags & ADDF_KEEP_SELECTED_MEMBERS))
        for (PlayListEntry* m = behind || member == aside.member ? nullptr : member;
             m && (m->ple_Flags & PLE_SELECTED);) {
            // The successor is fetched first, because the member is gone after the removal.
            PlayListEntry* next = NextSlotMember(m);
            RemoveObjectAndPartner(track, m);
            m = next;
        }
    if (!behind) {
        // Earlier fillings behind the insert point follow the new material.
        SampleInfo* clipTrack = FirstEntry<SampleInfo>(&clip->pi_SampleInfoList);
        for (PlayListEntry* m = FindFirstObjectOfSlot(templ, record->ph_Id); m;) {
            PlayListEntry* next = NextSlotMember(m);
            if (m->ple_StartZeit >= insertAt && IsFilled(m)) {
                const int32_t mLength = m->ple_EndZeit - m->ple_StartZeit;
                MoveObjectAndPartnerToTrack(clipTrack, m->ple_StartZeit - (insertAt + length), track, m);
                length += mLength;
                end += mLength;
            }
            m = next;
        }
    }
    // Nothing would be left in the slot. A copy of the template object is put at the clip's start
    // with its full length: a template at 400 to 900 becomes 0 to 500, and a slot starting at 2000
    // then ends at 2500 if the clip is that long.
    if (end == slotStart) {
        // An emptied slot gets its template place-holder object back.
        SampleInfo* clipTrack = FirstEntry<SampleInfo>(&clip->pi_SampleInfoList);
        PlayListEntry* copy = CopyObjectIntoTrack(clipTrack, slotTemplate, nullptr, OBJECT_COPY_WHOLE);
        if (copy) {
            const int32_t templateLength = slotTemplate->ple_EndZeit - slotTemplate->ple_StartZeit;
            copy->ple_StartZeit = 0;
            copy->ple_EndZeit = copy->ple_TempEndZeit = templateLength;
        }
        end = slotStart + Length();
    }
    const int32_t growth = end - slotEnd;
    // One kind always holds the slot's length, another moves the following objects to suit the
    // material. If that move fails, the material is cut to the slot after all.
    bool cut = record->ph_Kind == PLACE_HOLDER_MATERIAL_TO_SLOT;
    if (record->ph_Kind == PLACE_HOLDER_SLOT_TO_MATERIAL && growth != 0)
        cut = FAILED(MakeRoomForSlot(templ, audio, slotEnd, nextStart, growth));
    if (cut) {
        // What remains of the clip is the stretch from the insertion point to the old slot end: a
        // slot from 400 to 1000 filled from 400 keeps 600. Shorter material of 300 ends at 700,
        // and a template member taken aside can then come back over 700 to 1000.
        ClearTracksRange(clip, GetFirstObjectStart(clip) + (slotEnd - insertAt), ENDLESS, ALL_TRACKS);
        end = slotEnd;
    }
    // The following objects have already moved by now, so the material lands in the room made for
    // it.
    PasteMoving(templ, insertAt, GetProjektTrackIndex(templ, track));

    PlayListEntry* firstNow = nullptr;
    PlayListEntry* lastNow = nullptr;
    // The old first and last pointers may belong to removed objects, so the slot's bounds are
    // searched again by id.
    for (PlayListEntry* o : ObjectsOf(track))
        if (IdOf(o) == record->ph_Id) {
            firstNow = firstNow ? firstNow : o;
            lastNow = o;
        }
    aside.PutBack(track, templ, lastNow ? lastNow : before, end);
    if (firstNow) {
        // The member just put back may now be the last one, so the end is determined again.
        lastNow = LastSlotMember(firstNow);
        // An edge gets either its parked object back or, if there was none, the template's outer
        // fade.
        if (!aside.LinkInFront(track, firstNow))
            firstNow->ple_StartOffset = slotTemplate->ple_StartOffset;
        if (!aside.LinkBehind(track, lastNow))
            lastNow->ple_EndOffset = slotTemplate->ple_EndOffset;
    }
    // Leftovers and their audio partner leave before the crossfades are updated, so the update
    // sees the final tracks.
    aside.Drop();
    UpdateCrossfadeFlags(templ, false);
    return S_OK;
}
