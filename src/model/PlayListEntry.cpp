/*
 * Creates, copies, splits and frees the objects that lie on an arrangement's tracks, together with
 * the records each object owns. A copy starts as a raw copy of the whole structure, after which
 * shared pointers are replaced by clones, cleared or reference-counted, so that freeing one object
 * leaves the other intact. Splitting and duplicating build on that copy, then give the new object
 * its own number and a lock on its sample, which deletion releases. Object numbers and place
 * holder ids come from file-wide counters that are checked against the open arrangements. The rest
 * parks and restores selections, remembers the current object, and reads place holder descriptions
 * and relative source paths.
 */
#include "model/PlayListEntry.h"

#include "model/EffectValues.h"

#include "model/Curves.h"

#include "audio/ElementPool.h"
#include "audio/LinkRecords.h"
#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "core/IniFileReader.h"
#include "core/TextFormat.h"
#include "model/ModelServices.h"
#include "model/ObjectExtras.h"
#include "model/ObjectNumbers.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/SmallRecords.h"
#include "model/StretchPositions.h"
#include "model/TrackObjects.h"
#include "platform/win32/Sync.h"
#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "audio/EffectServices.h"
#include "listeners/VideoServices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>

namespace {

constexpr const char* INTERN_PLE = "Intern_PLE";
// AllocMem and FreeMem take a category, and FreeMem also takes the size. Both must match the
// allocation, so each record keeps one constant for its allocating and freeing function.
constexpr int CAT_SMALL = 1;
constexpr int CAT_COLOR_TABLE = 38;
constexpr int32_t EFFECT_DEFAULTS[18] = {255, 0, 255, 0, 255, 0, 30, 15, 90, 80, 100, 70, 30, 0, 0, 100, 18, 15};

// Default colour set copied into every new object.
const uint32_t g_DefaultColorSet[4] = {0x6E0000, 0xFFFFFF, 0, 0};

// Where the next search for a free number starts. It moves on past each number handed out, so a
// number freed by a deletion does not come back from NextObjectNumber until the counter wraps.
int32_t g_NextObjectNumber = 1;
int32_t g_NextPlaceHolderId = 1;
// The highest object number handed out or met by a walk over every object.
// An object's number comes from NextObjectNumber or FindUnusedObjectId, or
// is copied from another object, so no object carries a number above it: a
// new number above it needs no walk over every open object (which made
// loading a movie quadratic in its objects). Chapter markers keep numbers
// read from files and are still looked at.
int32_t g_HighestObjectNumber = 0;

// Visits the objects of both project lists, on the tracks as well as in each track's parked list.
// The callback must not unlink or free a parked object, because the next entry is read from it
// after the call.
template <class F>
void ForEachOpenObject(F&& f)
{
    if (!SampleBase)
        return;
    ListHeader* lists[2] = {&SampleBase->sb_PLProjektList, &SampleBase->sb_ProjektList};
    for (ListHeader* l : lists)
        for (auto* pi = FirstEntry<ProjektInfo>(l); pi; pi = NextEntry(pi))
            for (auto* t = FirstEntry<SampleInfo>(&pi->pi_SampleInfoList); t; t = NextEntry(t)) {
                for (PlayListEntry* o : ObjectsOf(t))
                    f(o);
                for (auto* o = FirstEntry<PlayListEntry>(&t->si_ParkedList); o; o = NextEntry(o))
                    f(o);
            }
}

// Objects and chapter markers of the open arrangements carry numbers.
bool ObjectNumberInUse(int32_t number)
{
    if (!SampleBase)
        return false;
    // Above the highest known number only markers can collide, so the cheaper marker test is
    // enough. With a highest number of 50, asking for 51 looks at markers alone, while asking for
    // 50 takes the full test.
    const bool objectsMayCarry = number <= g_HighestObjectNumber;
    for (auto* pi = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); pi; pi = NextEntry(pi))
        if (objectsMayCarry ? IsObjectNumberUsed(pi, number) : IsMarkerObjectNumber(pi, number))
            return true;
    return false;
}

// The copy comes from malloc and must be released with std::free. The text must not be null; the
// answer is null when memory runs out.
char* HeapCopy(const char* text)
{
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// A missing source or a size of zero or less gives null, so an object without a buffer gets a copy
// without one.
void* CloneBuffer(const void* source, int32_t size)
{
    if (!source || size <= 0)
        return nullptr;
    void* copy = std::malloc(static_cast<size_t>(size));
    if (copy)
        std::memcpy(copy, source, static_cast<size_t>(size));
    return copy;
}

// Makes a new object usable: both lists become valid and empty, the tempo and rate factors
// neutral, and the object gets a number. A raw object skips all of this, so its creator has to
// fill these fields itself.
void ApplyObjectDefaults(PlayListEntry* o)
{
    o->ple_FGColor = 0x6E0000;
    o->ple_BGColor = 0xFFFFFF;
    o->ple_Flags = PLE_REDRAW;
    o->ple_Volume = 0xFFFF;
    o->ple_LowerBound = -30000;
    o->ple_UpperBound = 30000;
    o->ple_BPM = 120.0f;
    std::memcpy(o->ple_EffectDefaults, EFFECT_DEFAULTS, sizeof EFFECT_DEFAULTS);
    o->ple_Tsps.ts_TempoFactor = 1.0f;
    o->ple_Tsps.ts_RateFactor = 1.0f;
    o->ple_Tsps.ts_Mode = 0;
    o->ple_Tsps.ts_Quality = 512;
    std::memcpy(o->ple_DefaultColors, g_DefaultColorSet, sizeof g_DefaultColorSet);
    std::memcpy(o->ple_DefaultColors2, g_DefaultColorSet, sizeof g_DefaultColorSet);
    NewList(&o->ple_RubberList, &o->ple_RubberCount);
    NewList(&o->ple_LinkList, &o->ple_LinkCount);
    GetEffectServices().InitObjectEffectDefaults(o);
    // This walks the open arrangements for a free number, and the new object is not on any track
    // yet, so it cannot collide with itself.
    o->ple_ObjectNumber = NextObjectNumber();
    o->ple_StateWords[0] = -1;
    o->ple_StateWords[1] = -1;
    o->ple_StateWords[2] = 0;
    o->ple_FurtherIndex = -1;
}

} // namespace

// Searches upwards from the counter and wraps from 2147483647 to 1, so numbers stay positive. The
// highest number is raised before returning, because ObjectNumberInUse skips objects for anything
// above it and would otherwise miss this one.
int32_t NextObjectNumber()
{
    int32_t n = g_NextObjectNumber == 2147483647 ? 1 : g_NextObjectNumber;
    while (ObjectNumberInUse(n))
        n = n == 2147483647 ? 1 : n + 1;
    g_NextObjectNumber = n == 2147483647 ? 1 : n + 1;
    g_HighestObjectNumber = std::max(g_HighestObjectNumber, n);
    return n;
}

// Gives the smallest free number, unlike NextObjectNumber, which goes on from the last one. With
// 1, 2 and 4 in use the answer is 3. It collects every number first, so its cost grows with all
// open objects and markers.
int32_t FindUnusedObjectId()
{
    std::set<int32_t> used;
    ForEachOpenObject([&](PlayListEntry* o) { used.insert(o->ple_ObjectNumber); });
    if (SampleBase)
        for (auto* pi = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); pi; pi = NextEntry(pi))
            for (auto* m = FirstEntry<MarkerListEntry>(&pi->pi_CursorList); m; m = NextEntry(m))
                used.insert(m->mle_ObjectNumber);
    int32_t n = 1;
    while (used.count(n))
        ++n;
    // The full walk also shows the largest number in use, so the mark catches up with it here: in
    // the case of 1, 2 and 4 it becomes at least 4, although 3 is returned.
    g_HighestObjectNumber = std::max({g_HighestObjectNumber, n, used.empty() ? 0 : *used.rbegin()});
    return n;
}

// An installed effect service decides the factor alone; the calculation below it is the fallback.
// A null object counts as unstretched, with factor 1.
float GetPlayListEntryTimeFactor(PlayListEntry* o, uint32_t flags)
{
    if (!o)
        return 1.0f;
    if (GetEffectServices().GetPlayListEntryTimeFactor)
        return GetEffectServices().GetPlayListEntryTimeFactor(o, flags);
    // The user's tempo (play speed) and the sample-rate adaption; the total
    // is both together.
    const float tempo = o->ple_Tsps.ts_TempoFactor > 0 ? o->ple_Tsps.ts_TempoFactor : 1.0f;
    // A factor of zero or less counts as 1, so the result stays positive for later stretching. A
    // tempo of 2 with a rate of 0.5 gives a total of 1. The total flag wins over the others, and
    // no known flag also means the total.
    const float rate = o->ple_Tsps.ts_RateFactor > 0 ? o->ple_Tsps.ts_RateFactor : 1.0f;
    if (flags & TIME_FACTOR_TOTAL)
        return tempo * rate;
    if (flags & TIME_FACTOR_USER)
        return tempo;
    if (flags & TIME_FACTOR_RATE_ADAPTION)
        return rate;
    return tempo * rate;
}

PlayListEntry* CreatePlayListEntry(const char* file, long line, bool raw)
{
    auto* o = static_cast<PlayListEntry*>(AllocElement(POOL_PLAYLISTENTRY, sizeof(PlayListEntry), file, line));
    if (!o) {
        ShowInternalError("List error in CreatePlayListEntry", file, line);
        return nullptr;
    }
    // The ID comes from a counter in SampleBase and is separate from the object number.
    // CopyPlayListEntry keeps the target's ID unless told otherwise, but does overwrite its
    // number.
    if (SampleBase)
        o->ple_ID = SampleBase->sb_ObjectCounter++;
    if (!raw)
        ApplyObjectDefaults(o);
    return o;
}

// Releases what the object owns and then the element itself. It neither takes the object off its
// track nor unlocks its sample: DeletePlayListEntry does the unlocking, and the caller has to see
// to the list.
void FreePlayListEntry(PlayListEntry* o, bool unlinked)
{
    if (!o) {
        ShowInternalError("No PLE in FreePlayListEntry", INTERN_PLE, 485);
        return;
    }
    FreeObjectTempDC(o);
    FreeObjectMidiChannels(o);
    for (int i = 0; i < 3; ++i) {
        std::free(o->ple_Buffers[i]);
        o->ple_Buffers[i] = nullptr;
    }
    FreeObjectColorTable(o);
    GetVideoServices().ReleaseObjectVfxPlugin(o);
    GetVideoServices().ReleaseObjectVideoEffect(o);
    GetEffectServices().FreeObjectAudioChain(o);
    FreeAllRubberCurves(o);
    FreeLinkRecords(&o->ple_LinkList, &o->ple_LinkCount);
    std::free(o->ple_WorkRecord);
    o->ple_WorkRecord = nullptr;
    // The record may be shared with copies of the object, so this only gives up one reference; the
    // last holder frees it.
    ReleasePlaceHolder(o->ple_PlaceHolder);
    o->ple_PlaceHolder = nullptr;
    FreeObjectComment(o);
    FreeObjectExtras(o); // text notes, special position, title, effect data, stored chain
    // Listeners are told before FreeElement, while the object's memory is still valid. Its
    // buffers, curves, comment and extras are already gone by then.
    if (unlinked)
        NotifyUnlinkedObjectRemoved(o);
    else
        NotifyObjectEvent(nullptr, o, ObjectEvent::Removed); // finds the arrangement itself when someone listens
    FreeElement(o, POOL_PLAYLISTENTRY);
}

// Counterpart of the LockSample calls in DuplicatePlayListEntry and SplitPlayListEntry. The unlock
// has to come first, since the sample pointer is read from the object that is about to be freed.
void DeletePlayListEntry(PlayListEntry* o)
{
    if (o)
        UnLockSample(o->ple_SI);
    FreePlayListEntry(o);
}

// The target should own nothing beyond its defaults, since its pointers are overwritten without
// being freed. The caller must afterwards reset the list links, settle the object number and lock
// the sample, because the raw copy brings the source's links and number along and takes no lock.
void CopyPlayListEntry(PlayListEntry* target, const PlayListEntry* source, uint32_t mode)
{
    if (!target || !source || target == source)
        return;
    const int64_t ownId = target->ple_ID;
    std::memcpy(static_cast<void*>(target), static_cast<const void*>(source), sizeof(PlayListEntry));
    if (!(mode & OBJECT_COPY_SOURCE_ID))
        target->ple_ID = ownId;
    target->ple_Flags3 &= ~PLE3_CURRENT;
    // A page hides the geometry of the object it edits, not of its copies
    // (undo steps, the clipboard).
    target->ple_FXSuppressedMask &= ~SFX_SUPPRESS_GEOMETRY_IN_PREVIEW;
    // The raw copy left both objects pointing at the same buffers. Without clones, freeing one
    // object would leave the other with dangling pointers and free the memory twice.
    for (int i = 0; i < 3; ++i)
        target->ple_Buffers[i] = static_cast<uint8_t*>(CloneBuffer(source->ple_Buffers[i], source->ple_BufferSizes[i]));
    // Cleared first because GetObjectMidiChannels returns an existing record, which here would be
    // the source's. If the allocation fails, the copy simply has no channel record.
    target->ple_MidiChannels = nullptr;
    if (source->ple_MidiChannels)
        if (MidiChannelRecord* m = GetObjectMidiChannels(target, true))
            *m = *source->ple_MidiChannels;
    if (source->ple_PI && target->ple_PI) {
        ProjektInfo* from = source->ple_PI;
        ProjektInfo* to = target->ple_PI;
        if (from->pi_BPMMultipleToVIP > -1e-6 && from->pi_BPMMultipleToVIP < 1e-6)
            from->pi_BPMMultipleToVIP = 1.0;
        if (to != from) {
            to->pi_BPM = from->pi_BPM;
            to->pi_BPMInitial = from->pi_BPMInitial;
            to->pi_BPMAdaptRealtime = from->pi_BPMAdaptRealtime;
            to->pi_BPMMultipleToVIP = from->pi_BPMMultipleToVIP;
            to->pi_SourceFileRecord.sf_Setting = from->pi_SourceFileRecord.sf_Setting;
        }
    }
    // The device context, bitmap and picture cache still belong to the source, so the copy forgets
    // them without freeing them.
    ResetObjectDrawState(target);
    // The copied list heads still refer to the source's entries. They are made empty before the
    // curves are copied in, so that the new points do not end up among the source's.
    NewList(&target->ple_RubberList, &target->ple_RubberCount);
    NewList(&target->ple_LinkList, &target->ple_LinkCount);
    CopyRubberCurves(target, const_cast<PlayListEntry*>(source), false);
    target->ple_pEffectData = nullptr;
    target->ple_EffectInstance = nullptr;
    target->ple_AudioFX = nullptr;
    target->ple_AudioFXCount = 0;
    target->ple_DxChain = nullptr;
    target->ple_AudioRecord = nullptr;
    target->ple_LinkRecords[0] = target->ple_LinkRecords[1] = nullptr;
    GetEffectServices().CloneAudioEffectArray(target, source);
    GetVideoServices().CloneObjectVideoEffect(target, const_cast<PlayListEntry*>(source), mode);
    target->ple_Interface = nullptr;
    target->ple_VfxPlugin = nullptr;
    target->ple_FxHostRecord = nullptr;
    GetVideoServices().CopyObjectVfxPlugin(target, source);
    // AllocObjectColorTable reuses a table that is already there. Without this line it would
    // return the source's own table, and both objects would later free it.
    target->ple_ColorTable = nullptr;
    CopyObjectColorTable(target, source);
    target->ple_WorkRecord = nullptr;
    if (source->ple_WorkRecord)
        if (int32_t* w = GetObjectWorkRecord(target, true))
            std::memcpy(w, source->ple_WorkRecord, 8 * sizeof(int32_t));
    if (mode & OBJECT_COPY_CLEAR_LINK) {
        target->ple_LinkId = 0;
        target->ple_StateWords[0] = 0;
        target->ple_StateWords[1] = 0;
    }
    // The place holder is shared rather than cloned, so the pointer taken over by the raw copy has
    // to be counted. ReleasePlaceHolder in FreePlayListEntry takes this reference back.
    if (target->ple_PlaceHolder)
        InterlockedIncrement(&target->ple_PlaceHolder->ph_RefCount);
    target->ple_Comment = nullptr;
    CopyObjectComment(source, target);
    CopyObjectExtras(target, source);
}

// The copy belongs to no track and holds its own sample lock. The caller inserts it, or gives it
// up with DeletePlayListEntry so that the lock is released too.
PlayListEntry* DuplicatePlayListEntry(PlayListEntry* o)
{
    if (!o)
        return nullptr;
    PlayListEntry* copy = CreatePlayListEntry(INTERN_PLE, __LINE__);
    if (!copy)
        return nullptr;
    // The fresh number is saved because the copy overwrites it with the original's, and two
    // objects would then share one number.
    const int32_t number = copy->ple_ObjectNumber;
    CopyPlayListEntry(copy, o, OBJECT_COPY_DUPLICATE);
    copy->ple_ObjectNumber = number;
    copy->succ = copy->pred = nullptr;
    LockSample(copy->ple_SI);
    std::memcpy(copy->ple_SourceFileName, o->ple_SourceFileName, sizeof copy->ple_SourceFileName);
    copy->ple_Flags |= PLE_REDRAW;
    return copy;
}

namespace {

// The factor is recomputed first, since the repair takes the total factor as its input.
void RecomputeFactorAndRepair(ProjektInfo* arrangement, PlayListEntry* o)
{
    GetEffectServices().RecomputeTimeFactor(o);
    RepairStretchConsistency(arrangement, o, GetPlayListEntryTimeFactor(o, TIME_FACTOR_TOTAL));
}

} // namespace

// The object keeps the part before t and the returned one gets the part after it. The position is
// not checked here, so the caller must pass a time strictly inside the object. Null means that
// nothing was changed.
PlayListEntry* SplitPlayListEntry(SampleInfo* track, PlayListEntry* o, int32_t t)
{
    if (!track || !o)
        return nullptr;
    PlayListEntry* r = CreatePlayListEntry(INTERN_PLE, __LINE__);
    if (!r)
        return nullptr;
    CopyPlayListEntry(r, o, OBJECT_COPY_WHOLE);
    r->succ = r->pred = nullptr;
    ProjektInfo* arrangement = FindVIPOfTrack(track);
    // The old bounds are saved because the left half is changed first, while the right half is
    // still worked out from the old end.
    const int32_t s = o->ple_StartZeit, e = o->ple_EndZeit, a = o->ple_StartSample, b = o->ple_EndSample;
    const bool reverse = IsObjectReversed(o);
    const int32_t oldEndOffset = o->ple_EndOffset;

    o->ple_EndZeit = t;
    // A reversed object plays from its end sample downwards, so the left half keeps the upper part
    // of the sample. With times 100 to 200, samples 0 to 100 and t at 130, the start sample
    // becomes 100 + 100 - 130 = 70.
    if (reverse)
        o->ple_StartSample = s + b - t;
    else
        o->ple_EndSample = t + a - s;
    // An offset cannot be longer than the half it belongs to: a start offset of 50 in a left half
    // of length 30 becomes 30. At the cut itself both halves get an offset of 0.
    o->ple_StartOffset = std::min(o->ple_StartOffset, t - s);
    o->ple_EndOffset = 0;
    RecomputeFactorAndRepair(arrangement, o);
    o->ple_Flags |= PLE_REDRAW;

    // The cut sample is read back from the left half after its repair, so the right half starts
    // from the value the left one really has. In the example above a reversed right half gets
    // samples 0 to 70; a forward one has its cut at 30 and gets 30 to 100.
    if (reverse) {
        const int32_t x = o->ple_StartSample;
        r->ple_EndSample = x;
        r->ple_StartSample = x + t - e;
    } else {
        const int32_t y = o->ple_EndSample;
        r->ple_StartSample = y;
        r->ple_EndSample = e + y - t;
    }
    r->ple_StartZeit = t;
    r->ple_EndZeit = e;
    RecomputeFactorAndRepair(arrangement, r);

    // The right half takes the flags before the left one loses its selection, so a selected object
    // leaves only its right half selected.
    r->ple_Flags = o->ple_Flags | PLE_GROUP_MOVED;
    o->ple_Flags &= ~(PLE_SELECTED | PLE_GROUP_MOVED);
    r->ple_StartOffset = 0;
    r->ple_EndOffset = std::min(oldEndOffset, e - t);
    // The copy carried the left half's number. FindUnusedObjectId does not see the right half yet,
    // as it is not on the track until InsertObjectSorted.
    r->ple_ObjectNumber = FindUnusedObjectId();
    LockSample(r->ple_SI);
    std::memcpy(r->ple_Name, o->ple_Name, sizeof r->ple_Name);
    InsertObjectSorted(r, track, true);
    // Later members of the same group on this track are marked along with the right half. This
    // needs the sorted insertion first, because the walk starts at the new object's successor.
    if (r->ple_Group != 0)
        for (auto* n = NextEntry(r); n; n = NextEntry(n))
            if (n->ple_Group == r->ple_Group)
                n->ple_Flags |= PLE_GROUP_MOVED;
    return r;
}

// Sets the loop to exactly the part the object plays now, replacing an earlier range. The flag
// then keeps InitObjectLoopRange from putting the whole sample back. The object must not be null.
void LoopObjectRange(PlayListEntry* o)
{
    o->ple_Flags |= PLE_LOOP_INIT;
    o->ple_LoopStart = o->ple_StartSample;
    o->ple_LoopEnd = o->ple_EndSample;
    o->ple_OrigLoopStart = o->ple_OrigStartSample;
    o->ple_OrigLoopEnd = o->ple_OrigEndSample;
}

PlayListEntry* SplitObjectAt(PlayListEntry* o, int32_t position)
{
    SampleInfo* track = FindTrackOfObject(o);
    return track ? SplitPlayListEntry(track, o, position) : nullptr;
}

// Gives the object a loop over its whole sample, once only. A range that has already been set is
// kept, even if the time factor changes later.
void InitObjectLoopRange(PlayListEntry* o)
{
    if (!o || (o->ple_Flags & PLE_LOOP_INIT))
        return;
    o->ple_Flags |= PLE_LOOP_INIT;
    const int32_t channels = o->ple_SI && o->ple_SI->si_Channels > 0 ? o->ple_SI->si_Channels : 1;
    // The size counts all channels together: 96000 on 2 channels is a length of 48000. Without a
    // sample the length is 0, and a channel count of 0 is treated as 1 to avoid dividing by zero.
    const auto length = o->ple_SI ? static_cast<int32_t>(o->ple_SI->si_Size / channels) : 0;
    o->ple_OrigLoopStart = 0;
    o->ple_OrigLoopEnd = length;
    o->ple_LoopStart = 0;
    o->ple_LoopEnd = StretchedFromOriginal(length, GetPlayListEntryTimeFactor(o, TIME_FACTOR_TOTAL));
}

void FreeObjectTempDC(PlayListEntry* o)
{
    if (!o)
        return;
    if ((o->ple_TempDC || o->ple_TempBitmap))
        GetViewServices().DeleteTempDC(o->ple_TempDC, o->ple_TempBitmap);
    o->ple_TempDC = nullptr;
    o->ple_TempBitmap = nullptr;
    if (o->ple_PictureCache.pc_Bits)
        FreeMem(o->ple_PictureCache.pc_Bits, o->ple_PictureCache.pc_Size, PICTURE_CACHE_CATEGORY);
    o->ple_PictureCache = {};
}

// Drawing resources of the other open arrangements are given back. With a null argument no
// arrangement is spared.
void FreeObjectTempDCsExcept(ProjektInfo* arrangement)
{
    if (!SampleBase)
        return;
    for (auto* pi = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); pi; pi = NextEntry(pi)) {
        if (pi == arrangement)
            continue;
        for (SampleInfo* t : TracksOf(pi))
            for (PlayListEntry* o : ObjectsOf(t))
                FreeObjectTempDC(o);
    }
}

// Only forgets the drawing resources, whereas FreeObjectTempDC releases them. It is meant for an
// object whose pointers belong to another one, as after a raw copy; on their owner it would leak
// them.
void ResetObjectDrawState(PlayListEntry* o)
{
    if (!o)
        return;
    o->ple_TempDC = nullptr;
    o->ple_TempBitmap = nullptr;
    o->ple_PictureCache = {};
    o->ple_AudioRecord = nullptr;
    o->ple_DrawIndexes[0] = -1;
    o->ple_DrawIndexes[1] = -1;
}

// Made only on demand, so without create the answer may be null. A new record maps each of the 16
// channels to itself and takes over the object's transposition, so creating it does not change how
// notes are shifted.
MidiChannelRecord* GetObjectMidiChannels(PlayListEntry* o, bool create)
{
    if (!o)
        return nullptr;
    if (o->ple_MidiChannels || !create)
        return o->ple_MidiChannels;
    auto* m = static_cast<MidiChannelRecord*>(AllocMem(sizeof(MidiChannelRecord), CAT_SMALL));
    if (!m)
        return nullptr;
    std::memset(m, 0, sizeof *m);
    for (int c = 0; c < 16; ++c) {
        m->mc_Channels[c].mc_Transpose = static_cast<int8_t>(o->ple_Transpose);
        m->mc_Channels[c].mc_Map = static_cast<uint8_t>(c);
        m->mc_Channels[c].mc_Byte = 255;
        m->mc_Channels[c].mc_Pair[0] = m->mc_Channels[c].mc_Pair[1] = 255;
        m->mc_Channels[c].mc_More[0] = m->mc_Channels[c].mc_More[1] = 255;
    }
    m->mc_Words[0] = m->mc_Words[1] = -1;
    o->ple_MidiChannels = m;
    return m;
}

void FreeObjectMidiChannels(PlayListEntry* o)
{
    if (o && o->ple_MidiChannels) {
        FreeMem(o->ple_MidiChannels, sizeof(MidiChannelRecord), CAT_SMALL);
        o->ple_MidiChannels = nullptr;
    }
}

void SetObjectTranspose(PlayListEntry* o, int32_t value)
{
    if (!o)
        return;
    o->ple_Transpose = value;
    // Every channel gets the new value, which replaces any separate transpositions set per
    // channel. Otherwise an existing record would hide the change from TransposeMidiNote.
    if (o->ple_MidiChannels)
        for (auto& c : o->ple_MidiChannels->mc_Channels)
            c.mc_Transpose = static_cast<int8_t>(value & 0xFF);
}

// Changes the note in place. Note-on (0x90) and note-off (0x80) are shifted alike, or a shifted
// note would never receive its matching note-off; other events pass unchanged.
void TransposeMidiNote(uint8_t* event, PlayListEntry* o, int channel)
{
    if (!event || !o)
        return;
    const uint8_t status = event[0] & 0xF0;
    if (status != 0x90 && status != 0x80)
        return;
    // The channel's value takes the place of the object's and is not added to it. The result stays
    // in the MIDI range: note 120 shifted by 12 gives 127, not 132.
    int shift = o->ple_Transpose;
    if (o->ple_MidiChannels && channel >= 0 && channel < 16)
        shift = o->ple_MidiChannels->mc_Channels[channel].mc_Transpose;
    event[1] = static_cast<uint8_t>(std::clamp(event[1] + shift, 0, 127));
}

// A record of eight integers, zero but for the first, which starts at -1. CopyPlayListEntry copies
// the same eight, so the two sizes have to change together.
int32_t* GetObjectWorkRecord(PlayListEntry* o, bool create)
{
    if (!o)
        return nullptr;
    if (!o->ple_WorkRecord && create) {
        o->ple_WorkRecord = static_cast<int32_t*>(std::calloc(8, sizeof(int32_t)));
        if (o->ple_WorkRecord)
            o->ple_WorkRecord[0] = -1;
    }
    return o->ple_WorkRecord;
}

uint8_t* AllocObjectColorTable(PlayListEntry* o, bool clear)
{
    if (!o)
        return nullptr;
    if (!o->ple_ColorTable)
        o->ple_ColorTable = static_cast<uint8_t*>(AllocMem(COLOR_TABLE_SIZE, CAT_COLOR_TABLE));
    // Without clear, a newly allocated table has no defined content yet, so the caller must fill
    // it completely, as CopyObjectColorTable does.
    if (o->ple_ColorTable && clear)
        std::memset(o->ple_ColorTable, 0, COLOR_TABLE_SIZE);
    return o->ple_ColorTable;
}

bool CopyObjectColorTable(PlayListEntry* target, const PlayListEntry* source)
{
    if (!target || !source || !source->ple_ColorTable)
        return false;
    uint8_t* table = AllocObjectColorTable(target, false);
    if (!table)
        return false;
    std::memcpy(table, source->ple_ColorTable, COLOR_TABLE_SIZE);
    return true;
}

void FreeObjectColorTable(PlayListEntry* o)
{
    if (o && o->ple_ColorTable) {
        FreeMem(o->ple_ColorTable, COLOR_TABLE_SIZE, CAT_COLOR_TABLE);
        o->ple_ColorTable = nullptr;
    }
}

int32_t SetObjectComment(PlayListEntry* o, const char* text)
{
    if (!o || !text)
        return 0;
    // Copied before the old comment is freed, so the text may be the object's own comment, and a
    // failed allocation keeps the old one. The answer counts the terminator: "abc" gives 4, and 0
    // means nothing was set.
    char* copy = HeapCopy(text);
    if (!copy)
        return 0;
    FreeObjectComment(o);
    o->ple_Comment = copy;
    return static_cast<int32_t>(std::strlen(copy) + 1);
}

void CopyObjectComment(const PlayListEntry* source, PlayListEntry* target)
{
    if (!source || !target)
        return;
    char* copy = source->ple_Comment ? HeapCopy(source->ple_Comment) : nullptr;
    // After a raw copy both objects may hold the same pointer. Freeing it would destroy the
    // source's comment, so it is freed only when the two differ.
    if (target->ple_Comment != source->ple_Comment)
        FreeObjectComment(target);
    target->ple_Comment = copy;
}

void FreeObjectComment(PlayListEntry* o)
{
    if (o) {
        std::free(o->ple_Comment);
        o->ple_Comment = nullptr;
    }
}

// Moves the selection into a second flag until RestoreSelection brings it back. An object parked
// twice is only traced; parking is not counted, so a single restore ends it.
void ParkSelection(ProjektInfo* arrangement)
{
    if (!arrangement)
        return;
    for (SampleInfo* t : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(t)) {
            if (!(o->ple_Flags & PLE_SELECTED))
                continue;
            if (o->ple_Flags & PLE_WAS_SELECTED)
                TracePrintf("Hey! PLE_WAS_SELECTED is already selected\n");
            o->ple_Flags = (o->ple_Flags | PLE_WAS_SELECTED) & ~PLE_SELECTED;
        }
}

void RestoreSelection(ProjektInfo* arrangement)
{
    if (!arrangement)
        return;
    for (SampleInfo* t : TracksOf(arrangement)) {
        // Whatever was selected since parking is dropped first, so that exactly the parked
        // selection comes back.
        for (PlayListEntry* o : ObjectsOf(t))
            o->ple_Flags &= ~PLE_SELECTED;
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Flags & PLE_WAS_SELECTED)
                o->ple_Flags = (o->ple_Flags | PLE_SELECTED) & ~PLE_WAS_SELECTED;
    }
}

int GetPlaceHolderKind(const char* text)
{
    if (!text)
        return 0;
    if (std::strcmp(text, "MATERIAL_TO_PLACE_HOLDER") == 0)
        return 1;
    // Matching is exact, including case. Any other text gives 0, which makes
    // ReadPlaceHolderDescription reject the section.
    if (std::strcmp(text, "PLACE_HOLDER_TO_MATERIAL") == 0)
        return 2;
    return 0;
}

int32_t NextPlaceHolderId()
{
    for (;;) {
        const int32_t id = g_NextPlaceHolderId++;
        // -1 is never handed out as an id. An id is also skipped while an open object, parked ones
        // included, carries it as its link id.
        if (id == -1)
            continue;
        bool used = false;
        ForEachOpenObject([&](PlayListEntry* o) { used = used || o->ple_LinkId == id; });
        if (!used)
            return id;
    }
}

PlaceHolderRecord* NewPlaceHolderRecord()
{
    auto* r = static_cast<PlaceHolderRecord*>(std::calloc(1, sizeof(PlaceHolderRecord)));
    if (!r)
        return nullptr;
    // The first reference belongs to the caller. The zeroed memory leaves both texts null, so
    // ReplaceText can free them before they are ever set, and an aspect ratio of 0:1 stays until
    // one is read.
    r->ph_RefCount = 1;
    r->ph_Id = NextPlaceHolderId();
    r->ph_Words[0] = r->ph_Words[1] = -1;
    r->ph_AspectRatio[0] = 0;
    r->ph_AspectRatio[1] = 1;
    return r;
}

void ReleasePlaceHolder(PlaceHolderRecord* r)
{
    if (!r || InterlockedDecrement(&r->ph_RefCount) > 0)
        return;
    std::free(r->ph_Description);
    std::free(r->ph_Audio);
    std::free(r);
}

namespace {
HRESULT ReplaceText(char*& field, const char* text)
{
    if (!text)
        return static_cast<HRESULT>(0x80070057); // E_INVALIDARG
    // The old text is freed only once the copy exists, so the field keeps its value after an error
    // and the new text may point into the old one.
    char* copy = HeapCopy(text);
    if (!copy)
        return static_cast<HRESULT>(0x8007000E); // E_OUTOFMEMORY
    std::free(field);
    field = copy;
    return 0;
}
} // namespace

HRESULT SetPlaceHolderDescription(PlaceHolderRecord* r, const char* text)
{
    return r ? ReplaceText(r->ph_Description, text) : static_cast<HRESULT>(0x80070057);
}

HRESULT SetPlaceHolderAudio(PlaceHolderRecord* r, const char* text)
{
    return r ? ReplaceText(r->ph_Audio, text) : static_cast<HRESULT>(0x80070057);
}

MouseClickSave::MouseClickSave() : m_name{}, m_start(0), m_end(0), m_trackNumber(-1) {}

MouseClickSave::~MouseClickSave()
{
    std::memset(m_name, 0, sizeof m_name);
    m_start = m_end = 0;
    m_trackNumber = -1;
}

void MouseClickSave::Save(ProjektInfo* project)
{
    SampleInfo* track = nullptr;
    PlayListEntry* o = GetCurrentOrFirstSelectedObject(project, &track);
    if (!o || !track)
        return;
    // The object is remembered by name, times and track number instead of by pointer, so it can be
    // found again even if it has been rebuilt in between. Without a current or selected object the
    // earlier values stay.
    std::memcpy(m_name, o->ple_Name, sizeof m_name);
    m_start = o->ple_StartZeit;
    m_end = o->ple_EndZeit;
    m_trackNumber = track->si_TrackNumber;
}

void MouseClickSave::Restore(ProjektInfo* project)
{
    if (!project || m_trackNumber < 0)
        return;
    for (SampleInfo* t : TracksOf(project)) {
        if (t->si_TrackNumber != m_trackNumber)
            continue;
        // Name and both times must all match, and the first such object on the track wins. If it
        // was moved or renamed since, the current object stays as it is.
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_StartZeit == m_start && o->ple_EndZeit == m_end &&
                std::strncmp(o->ple_Name, m_name, sizeof m_name) == 0) {
                // At most one object of the project may be current, so the flag is cleared on all
                // tracks before it is set.
                for (SampleInfo* t2 : TracksOf(project))
                    for (PlayListEntry* x : ObjectsOf(t2))
                        x->ple_Flags3 &= ~PLE3_CURRENT;
                o->ple_Flags3 |= PLE3_CURRENT;
                return;
            }
    }
}

PlaceHolderRecord* ReadPlaceHolderDescription(CZQIniFileReader* ini, const char* section)
{
    if (!ini || !section)
        return nullptr;
    char description[1025] = "";
    char fit[257] = "";
    ini->GetString(section, "Description", "", description, sizeof description);
    ini->GetString(section, "Fit", "", fit, sizeof fit);
    const int kind = GetPlaceHolderKind(fit);
    // Description and a known fit are both required. This is checked before the record is made, so
    // an incomplete section uses up no id.
    if (!description[0] || !fit[0] || kind == 0)
        return nullptr;
    PlaceHolderRecord* r = NewPlaceHolderRecord();
    if (!r)
        return nullptr;
    SetPlaceHolderDescription(r, description);
    r->ph_Kind = kind;
    char aspect[257] = "";
    ini->GetString(section, "AspectRatio", "", aspect, sizeof aspect);
    if (aspect[0]) {
        const double ratio = ParseAspectRatio(aspect);
        // An unusable ratio is only traced: the place holder is still returned and keeps its 0:1.
        if (ratio < 0.1 || ratio > 10.0)
            TracePrintf("%s(%ld) ERROR reading aspect ratio for place holder \"%s\" from %s\n", INTERN_PLE,
                        static_cast<long>(__LINE__), section, ini->GetFileName() ? ini->GetFileName() : "");
        else {
            int a = 0, b = 0;
            // Two whole numbers are kept exactly, so "16:9" stays 16 and 9. Anything else falls
            // back to thousandths, where a ratio of 1.778 becomes 1778:1000.
            if (std::sscanf(aspect, "%d:%d", &a, &b) == 2 && a > 0 && b > 0) {
                r->ph_AspectRatio[0] = a;
                r->ph_AspectRatio[1] = b;
            } else {
                r->ph_AspectRatio[0] = static_cast<int32_t>(ratio * 1000.0 + 0.5);
                r->ph_AspectRatio[1] = 1000;
            }
        }
    }
    char audio[1025] = "";
    ini->GetString(section, "AUDIO", "", audio, sizeof audio);
    if (audio[0])
        SetPlaceHolderAudio(r, audio);
    return r;
}

// Stores the arrangement's source path relative to the border directory. It answers false and
// stores nothing when the path does not lie below that directory.
bool BuildRelativeSourceRecord(PlayListEntry* o)
{
    if (!o || !o->ple_PI || !SampleBase || !SampleBase->ssb_BorderDirectory[0])
        return false;
    std::string folder = SampleBase->ssb_BorderDirectory;
    std::string path = o->ple_PI->pi_SourceFileName;
    for (std::string* s : {&folder, &path})
        for (char& c : *s)
            if (c == '\\')
                c = '/';
    // The closing slash makes the comparison end at a folder boundary; otherwise "D:/Show" would
    // also match "D:/Shows/a". Separators were unified before and case is ignored, so different
    // spellings of one folder still match.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (path.size() <= folder.size() || strncasecmp(path.c_str(), folder.c_str(), folder.size()) != 0)
        return false;
    RelativeSourceRecord record{};
    record.rs_Size = sizeof record;
    record.rs_Version = 2;
    // The folder length includes the slash, so the stored path begins with a name: "D:/Show/" and
    // "D:/Show/day/a" give "day/a". A path too long for the field is cut off.
    std::snprintf(record.rs_Path, sizeof record.rs_Path, "%s", path.c_str() + folder.size());
    GetVideoServices().SetRelativeSourceRecord(o, &record, sizeof record);
    return true;
}
