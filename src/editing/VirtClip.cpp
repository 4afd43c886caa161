/*
 * Keeps material in a hidden arrangement, the clip, and brings it into a target by pasting,
 * inserting, overwriting or replacing. The clip is made on first use and counted by references:
 * imports take one, and the Release that drops the last closes the clip with its objects. Pasting
 * copies the objects and leaves the clip filled, whereas replacing moves them out of it, so
 * repeated replacement needs copies made beforehand. Operations with a target first settle the
 * place, then make or clear room there, and put the material in last.
 */
#include "editing/VirtClip.h"

#include "editing/AddFile.h"
#include "editing/BlockEdit.h"
#include "editing/InsertModes.h"
#include "editing/MakeRoom.h"
#include "editing/ObjectClipboard.h"
#include "editing/SystemHelpers.h"
#include "editing/WaveProjektObjects.h"

#include "import/FileKinds.h"

#include "audio/SampleBase.h"
#include "core/LogChannels.h"
#include "core/PathNames.h"
#include "model/Groups.h"
#include "model/ObjectCopy.h"
#include "model/ModelServices.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <vector>

CLoggerRegistryItem& InsertModeLogChannel()
{
    // Built on the first call and shared by all later ones.
    static CLoggerRegistryItem channel("Arranger Insert Mode", 1);
    return channel;
}

namespace {

// Passes file and line ahead of the other arguments, so a format has to begin with %s(%ld).
#define CLIP_TRACE(format, ...)                                                                                        \
    LogPrintfEx(InsertModeLogChannel().GetLevel(), 0, format, __FILE__, long(__LINE__), ##__VA_ARGS__)

std::atomic<unsigned long> g_clipCounter{0};

// "viñt_clöp_{GUID}_#counter.prv": a preview arrangement no user file has.
std::string NewClipName()
{
    GUID guid{};
    // Without a fresh GUID the fixed text is used; the counter still keeps the names of one
    // process apart.
    const std::string text = SUCCEEDED(CoCreateGuid(&guid)) ? FormatGuid(guid)
                                                            : std::string("34192519-BBC7-4aec-AEAD-76BA5ED783C1");
    char name[MODEL_NAME_LEN];
    std::snprintf(name, sizeof name, "vi\xC3\xB1t_cl\xC3\xB6p_{%s}_#%08lX.prv", text.c_str(), g_clipCounter++);
    return name;
}

bool IsVisual(const PlayListEntry* o) { return o && o->ple_SI && (o->ple_SI->si_MediaFlags & MF_VISUAL_MASK); }
bool IsAudio(const PlayListEntry* o) { return o && o->ple_SI && (o->ple_SI->si_MediaFlags & MF_AUDIO_MASK); }

// The audio partner below a visual object, aligned with it.
PlayListEntry* AudioPartnerOf(PlayListEntry* o, SampleInfo* track)
{
    return IsVisual(o) ? FindObjectOnNextTrack(o, track, 7, -1) : nullptr;
}

void MoveIntoTrack(SampleInfo* from, SampleInfo* to, PlayListEntry* o)
{
    // An object belongs to one list at a time, so it is unlinked before the sorted insertion.
    RemoveNode(o, &from->si_PlayListEntryCount, 0);
    InsertObjectSorted(o, to, true);
}

void TakeFades(PlayListEntry* o, int32_t in, int32_t out)
{
    o->ple_StartOffset = in;
    o->ple_EndOffset = out;
}

// Half a snap step at the current track, rounded up.
int32_t HalfSnapStep(ProjektInfo* target)
{
    const int32_t step = GetViewServices().SnapPosition(target, 1, 1);
    // At least 1, also for a step of 0. A step of 5 gives 3.
    return (std::max(1, step) + 1) / 2;
}

// Object number n of a track (parked objects not counted); null past the
// end.
PlayListEntry* ObjectNumberOnTrack(SampleInfo* track, int32_t n)
{
    for (PlayListEntry* o : ObjectsOf(track))
        if (!IsParkedObject(o) && n-- == 0)
            return o;
    return nullptr;
}

} // namespace

// Takes no reference; a caller that needs the clip to last uses Acquire.
ProjektInfo* CVirtClip::GetProjekt()
{
    if (!m_Clip) {
        m_Clip = CreateProjektForFile(NewClipName().c_str(), m_Model);
        if (m_Clip)
            m_Clip->pi_DrawMode = 0;
    }
    return m_Clip;
}

bool CVirtClip::Acquire()
{
    // The clip is made before counting, so a failure leaves the count unchanged.
    if (!GetProjekt())
        return false;
    InterlockedIncrement(&m_RefCount);
    return true;
}

void CVirtClip::Release()
{
    // Below zero counts as the last reference too; Close sets the count back to 0.
    if (InterlockedDecrement(&m_RefCount) <= 0)
        Close();
}

void CVirtClip::Close()
{
    if (m_Clip) {
        // The name is copied because the record is gone after closing, yet is still needed to
        // check that the project has left the list.
        const std::string name = m_Clip->pi_FileName;
        ProjektInfo* clip = m_Clip;
        // Cleared before closing, so the member does not point to a project being taken down.
        m_Clip = nullptr;
        CloseProjekt(clip);
        if (FindSampleOrProjectByName(name.c_str(), FIND_ARRANGEMENTS))
            CLIP_TRACE("%s(%ld) CVirtClip::Close:  ERROR unable to close clip VIP\n");
    }
    m_RefCount = 0;
}

// Measured from the first object, not from time 0: one object from 1000 to 3000 gives 2000.
int32_t CVirtClip::Length() { return m_Clip ? GetProjektEnd(m_Clip, false) - GetFirstObjectStart(m_Clip) : 0; }

// The reference taken here stays with the caller, who gives it back with Release after using the
// material.
PlayListEntry* CVirtClip::ImportFile(const char* path, int32_t position, int32_t track, uint32_t importFlags)
{
    if (!Acquire())
        return nullptr;
    return AddFileToArrangement(path, path, track, position, m_Clip, INSERT_OPTION_UPDATE_END, 1, 0,
                                importFlags | GetStyleFileInsertFlags(path) | 0x45, -1);
}

HRESULT CVirtClip::AddFile(const AddFileInfo& info, int32_t position, int32_t track, uint32_t importFlags)
{
    // A limit of -1 is open, so the order is checked only when both are given.
    if (info.Start != -1 && info.End != -1 && info.Start >= info.End)
        return E_INVALIDARG;
    PlayListEntry* o = ImportFile(info.FileName.c_str(), position, track, importFlags);
    if (!o)
        return E_FAIL;
    if (info.End > 0 && info.End < o->ple_EndSample) {
        // Limits are source samples. For a source of 1000 with range 200 to 700, the end first
        // moves by -300 and the start then by 200, leaving 500 samples.
        ShiftObjectEnd(o, info.End - o->ple_EndSample, m_Clip);
        o->ple_TempEndZeit = o->ple_EndZeit; // the clip's length is measured by it
    }
    if (info.Start > o->ple_StartSample && info.Start < o->ple_EndSample) {
        // Trimmed at its head, the object still starts the clip.
        const int32_t cut = info.Start - o->ple_StartSample;
        ShiftObjectStart(o, cut, m_Clip);
        // Trimming the head moved the start later by the cut; taking it back keeps the object at
        // the asked position.
        o->ple_StartZeit -= cut;
        o->ple_EndZeit -= cut;
        o->ple_TempEndZeit = o->ple_EndZeit;
    }
    UpdateProjektEndAndRange(m_Clip, true, false, false);
    return S_OK;
}

HRESULT CVirtClip::AddFiles(const std::vector<std::string>& files)
{
    if (files.empty())
        return E_INVALIDARG;
    if (!GetProjekt())
        return E_FAIL;
    if (CountObjects(m_Clip) > 0)
        CLIP_TRACE("%s(%ld) CVirtClip::AddFiles:  WARNING clipboard VIP is not empty\n");
    size_t added = 0;
    for (const std::string& file : files) {
        // ENDLESS as position asks for the end of the track, so the files line up one behind the
        // other.
        PlayListEntry* o = ImportFile(file.c_str(), ENDLESS, 0, 0);
        if (!o)
            continue;
        // The reference of each import but the first goes back at once.
        if (added++ > 0)
            InterlockedDecrement(&m_RefCount);
        CLIP_TRACE("%s(%ld) CVirtClip::AddFiles:  INFO added file %s to clip at pos %ld on track %ld\n", file.c_str(),
                   long(o->ple_StartZeit), long(GetTrackIndexOfObject(m_Clip, o)));
    }
    if (added == 0)
        return E_FAIL;
    // Files that did not import are passed over: two out of three give S_FALSE.
    return added == files.size() ? S_OK : S_FALSE;
}

HRESULT CVirtClip::AddProjects(const std::vector<ProjektInfo*>& arrangements)
{
    if (arrangements.empty())
        return E_INVALIDARG;
    if (!Acquire())
        return E_FAIL;
    // Unlike AddFiles, this needs an empty clip.
    if (CountObjects(m_Clip) > 0)
        return E_FAIL;
    bool arrived = false;
    for (ProjektInfo* a : arrangements) {
        // An arrangement that is no longer open, or whose block cannot be copied, is left out; one
        // that arrives is enough for success.
        if (!IsVIPInList(a) || !CopyBlockToClipboard(a))
            continue;
        // Each block is pasted behind the ones before.
        m_Clip->RangeInfo.ri_Left = GetProjektEnd(m_Clip, false);
        if (PasteBlock(m_Clip, PASTE_BLOCK_COMMAND, 0)) {
            DeselectObjectsInRange(m_Clip, 0, ENDLESS);
            arrived = true;
        }
    }
    return arrived ? S_OK : E_FAIL;
}

int32_t CVirtClip::GetUsedTrackCount()
{
    int32_t first = 0, last = 0;
    // Empty tracks in between count as well: objects on tracks 1 and 3 give 3.
    return GetProjekt() && GetUsedTrackRange(m_Clip, &first, &last) == S_OK ? last - first + 1 : 0;
}

HRESULT CVirtClip::Paste(ProjektInfo* target, int32_t position, int32_t firstTrack)
{
    // The clip keeps its objects: the copies start the clip at the position.
    const int32_t shift = position - std::max(0, GetFirstObjectStart(m_Clip));
    // Position 5000 with the first object at 1000 gives a shift of 4000 for the whole clip, so
    // distances inside it stay.
    PasteClipboardTracks(target, shift, firstTrack, m_Clip);
    return S_OK;
}

// Hands the clip's own objects over instead of copies.
HRESULT CVirtClip::PasteMoving(ProjektInfo* target, int32_t position, int32_t firstTrack)
{
    MoveClipTracksInto(target, position, firstTrack, m_Clip);
    return S_OK;
}

HRESULT CVirtClip::PasteAtFreePlace(ProjektInfo* target, int32_t position, int32_t track, uint32_t flags)
{
    if (!target || track < 0 || track >= target->pi_SampleInfoCount)
        return E_INVALIDARG;
    if (!Acquire())
        return E_FAIL;
    const int32_t used = GetUsedTrackCount();
    // A one-track clip resolves an append the same way as a wider one.
    int32_t at = track;
    // Position goes in by pointer, so an append mark is turned into a real time before the paste.
    GetAppendPosition(target, &position, &at, m_Clip, std::max(1, used), nullptr, flags & ADDF_INDEX ? 0 : 0);
    const HRESULT r = Paste(target, position, track);
    // Without another reference this closes the clip, so the paste has to be done by now.
    Release();
    return r;
}

HRESULT CVirtClip::InsertRange(ProjektInfo* target, int32_t position, int32_t track)
{
    // Room is made before pasting; the other way round the new objects would be pushed along with
    // the old ones. If it fails, nothing is pasted.
    const HRESULT r = MakeRoom(target, position, Length(), ALL_TRACKS, false);
    if (FAILED(r))
        return r;
    return Paste(target, position, track);
}

HRESULT CVirtClip::PlaceRange(ProjektInfo* target, int32_t track, int32_t* first, int32_t* last)
{
    int32_t clipFirst = 0, clipLast = 0;
    if (GetUsedTrackRange(m_Clip, &clipFirst, &clipLast) != S_OK)
        return S_FALSE;
    // The clip's used tracks are laid from the asked track on and pushed up if they do not fit.
    // Two tracks asked for at 3 in a target of 4 land on 2 to 3.
    return FitTrackRange(target, track, track + clipLast - clipFirst, first, last);
}

HRESULT CVirtClip::InsertTracks(ProjektInfo* target, int32_t position, int32_t track, bool linked)
{
    if (!Acquire())
        return E_FAIL;
    int32_t first = 0, last = 0;
    HRESULT r = PlaceRange(target, track, &first, &last);
    if (r == S_FALSE)
        CLIP_TRACE("%s(%ld) CVirtClip::InsertTracks:  WARNING nothing in clip VIP to insert\n");
    else if (r == S_OK) {
        // Room is made just on the tracks that receive material, whereas InsertRange opens it on
        // the whole arrangement.
        r = MakeRoom(target, position, Length(), TrackRange{first, last}, linked);
        if (SUCCEEDED(r))
            r = Paste(target, position, first);
    }
    Release();
    return r;
}

HRESULT CVirtClip::Overwrite(ProjektInfo* target, int32_t position, int32_t track)
{
    if (!target || track < 0 || track >= target->pi_SampleInfoCount)
        return E_INVALIDARG;
    if (!Acquire())
        return E_FAIL;
    int32_t first = 0, last = 0;
    HRESULT r = PlaceRange(target, track, &first, &last);
    if (r == S_FALSE)
        CLIP_TRACE("%s(%ld) CVirtClip::Overwrite:  WARNING nothing in clip VIP to insert\n");
    else if (r == S_OK) {
        // The span is cleared rather than moved, so material behind it keeps its time.
        r = ClearTracksRange(target, position, Length(), TrackRange{first, last});
        if (SUCCEEDED(r))
            r = Paste(target, position, first);
    }
    Release();
    return r;
}

// Picks the object by one of three rules: its number on the track, the nearest start, or the
// largest overlap with the clip laid at the position. S_FALSE means that the track exists but
// holds no match.
HRESULT CVirtClip::FindObjectToReplace(PlayListEntry** object, SampleInfo** track, ProjektInfo* target,
                                       int32_t position, int32_t trackIndex, uint32_t flags)
{
    if (track)
        *track = nullptr;
    if (!object || position < 0)
        return E_INVALIDARG;
    *object = nullptr;
    SampleInfo* t = GetProjektTrackAt(target, trackIndex);
    if (!t)
        return E_FAIL;
    if (track)
        *track = t;
    PlayListEntry* found = nullptr;
    if (flags & ADDF_INDEX) {
        // With this flag the position is an object number, not a time.
        found = ObjectNumberOnTrack(t, position);
    } else {
        const int32_t length = Length();
        if (!m_Clip || length <= 0)
            return E_FAIL;
        int64_t best = -1;
        for (PlayListEntry* o : ObjectsOf(t)) {
            // Hidden objects are candidates for the nearest start but not for the overlap.
            if (IsParkedObject(o) || ((flags & ADDF_NEAREST_START) == 0 && IsHiddenObject(o)))
                continue;
            if (flags & ADDF_NEAREST_START) {
                const int64_t d = std::llabs(int64_t(o->ple_StartZeit) - position);
                // Of two equally near starts the later one in the list wins.
                if (best < 0 || d <= best) {
                    best = d;
                    found = o;
                }
            } else {
                // A clip of 500 at 1000 covers 1000 to 1500. An object from 800 to 1200 overlaps
                // by 200, one from 1200 to 2000 by 300 and is taken. The sums are 64 bits wide so
                // that a late position cannot overflow.
                const int64_t overlap = std::min<int64_t>(o->ple_EndZeit, int64_t(position) + length) -
                                        std::max<int64_t>(o->ple_StartZeit, position);
                // Objects that merely touch the span do not count, and on equal overlap the first
                // one stays.
                if (overlap > 0 && overlap > best) {
                    best = overlap;
                    found = o;
                }
            }
        }
    }
    *object = found;
    return found ? S_OK : S_FALSE;
}

HRESULT CVirtClip::ReplaceAt(ProjektInfo* target, int32_t position, int32_t track, uint32_t flags)
{
    if (!target || track < 0 || track >= target->pi_SampleInfoCount)
        return E_INVALIDARG;
    PlayListEntry* old = nullptr;
    SampleInfo* oldTrack = nullptr;
    const HRESULT found = FindObjectToReplace(&old, &oldTrack, target, position, track, flags);
    if (FAILED(found))
        return E_FAIL;
    if (old)
        return Replace(old, oldTrack, target, flags);
    // Nothing to replace, so a number past the last object becomes the track's end time and the
    // material is pasted there.
    ResolveObjectIndexPosition(target, &position, track, flags);
    return PasteAtFreePlace(target, position, track, flags);
}

// Runs while the new object is still in the clip, because the loop finds its group partners on the
// clip's tracks, and because moving the target's material must not move the new object too.
void CVirtClip::FitReplacement(PlayListEntry* n, SampleInfo* clipTrack, ProjektInfo* target, int32_t start, int32_t end,
                               uint32_t flags)
{
    const int32_t shift = start - n->ple_StartZeit;
    for (SampleInfo* t : TracksOf(m_Clip))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o == n || (n->ple_Group != 0 && o->ple_Group == n->ple_Group)) {
                // Group members move by the same amount, so picture and sound stay aligned. Group
                // 0 means no group.
                o->ple_StartZeit += shift;
                o->ple_EndZeit += shift;
                o->ple_TempEndZeit = o->ple_EndZeit;
            }
    if (n->ple_EndZeit == end)
        return;
    if (IsFreeLengthObject(n) && !AudioPartnerOf(n, clipTrack)) {
        // An object of free length simply takes the old end, unless an audio partner would then no
        // longer match it.
        n->ple_EndZeit = n->ple_TempEndZeit = end;
        return;
    }
    // Positive when the new object is longer. In a place from 1000 to 3000, an object of 2500 ends
    // at 3500, so the material behind moves 500 later.
    const int32_t d = n->ple_EndZeit - end;
    // The material behind the old place moves by the difference, so the new
    // object keeps its length.
    if (!(flags & ADDF_SHIFT) && SUCCEEDED(MoveObjectsFrom(target, end - HalfSnapStep(target), d, true, ALL_TRACKS)))
        return;
    // Reached when nothing may or could be moved: a longer object is cut to the old end, a shorter
    // one leaves a gap.
    if (d > 0)
        ShiftObjectEnd(n, -d, m_Clip);
}

// Replaces an object, and where it fits its picture or sound partner, by the first object of the
// clip and its audio partner. Everything is looked up and checked before the first removal, so a
// failure leaves the target as it was.
HRESULT CVirtClip::Replace(PlayListEntry* old, SampleInfo* oldTrack, ProjektInfo* target, uint32_t flags)
{
    if (!old || !oldTrack || !target)
        return E_INVALIDARG;
    // Kept as values, since the old object is removed before they are used.
    const int32_t start = old->ple_StartZeit, end = old->ple_EndZeit;
    const int32_t fadeIn = old->ple_StartOffset, fadeOut = old->ple_EndOffset;
    PlayListEntry* oldVideo = nullptr;
    PlayListEntry* oldAudio = nullptr;
    SampleInfo* videoTrack = nullptr;
    SampleInfo* audioTrack = nullptr;
    if (IsVisual(old)) {
        oldVideo = old;
        videoTrack = oldTrack;
        oldAudio = FindObjectOnNextTrack(old, oldTrack, 7, -1);
        audioTrack = oldAudio ? FindTrackOfObjectInProjekt(target, oldAudio) : nullptr;
    } else if (IsAudio(old)) {
        oldAudio = old;
        audioTrack = oldTrack;
        oldVideo = FindObjectOnPrevTrack(old, oldTrack, 7, -1);
        videoTrack = oldVideo ? FindTrackOfObjectInProjekt(target, oldVideo) : nullptr;
    }
    // A partner whose track is not in the target would leave half a pair behind.
    if ((oldVideo && !videoTrack) || (oldAudio && !audioTrack))
        return E_INVALIDARG;
    if (!Acquire())
        return E_FAIL;
    SampleInfo* clipTrack = nullptr;
    PlayListEntry* n = GetFirstObjectAnyTrack(m_Clip, &clipTrack);
    if (!n) {
        CLIP_TRACE("%s(%ld) CVirtClip::Replace:  WARNING nothing in clip VIP to insert\n");
        Release();
        return E_FAIL;
    }
    PlayListEntry* m = AudioPartnerOf(n, clipTrack);
    SampleInfo* mTrack = m ? NextEntry(clipTrack) : nullptr;
    const bool oldPair = oldVideo && oldAudio;
    const int32_t audioIn = oldAudio ? oldAudio->ple_StartOffset : 0, audioOut = oldAudio ? oldAudio->ple_EndOffset : 0;
    auto remove = [&](SampleInfo* t, PlayListEntry* o) {
        if (o)
            RemovePlayListEntry(t, o);
    };
    SampleInfo* nTarget = oldTrack;
    // Null when the old object is on the last track; a new audio partner then has no place and
    // stays in the clip.
    SampleInfo* mTarget = NextEntry(oldTrack);
    if (!oldPair) {
        remove(oldTrack, old);
    } else if (m) {
        // Pair for pair: each new object goes to the track of its counterpart, whichever of the
        // two old ones was named.
        remove(videoTrack, oldVideo);
        remove(audioTrack, oldAudio);
        nTarget = videoTrack;
        mTarget = audioTrack;
    } else if (n->ple_SI && (n->ple_SI->si_MediaFlags & (MF_AUDIO_MASK | MF_MIDI))) {
        // Sound alone replaces the old sound, and the old picture stays.
        remove(audioTrack, oldAudio);
        nTarget = audioTrack;
    } else if (old == oldVideo) {
        // A picture without sound, put on the old picture, takes the old sound away as well.
        remove(videoTrack, oldVideo);
        remove(audioTrack, oldAudio);
    } else {
        remove(oldTrack, old);
    }
    // Comes after the removal, so the old object is not among the material that gets moved.
    FitReplacement(n, clipTrack, target, start, end, flags);
    // Sound that takes the place of a pair's sound inherits the fades of that sound, not those of
    // the object named.
    const bool toAudio = oldPair && nTarget == audioTrack;
    TakeFades(n, toAudio ? audioIn : fadeIn, toAudio ? audioOut : fadeOut);
    MoveIntoTrack(clipTrack, nTarget, n);
    if (m && mTarget) {
        // Without an old pair there are no fades to inherit, and the new partner keeps its own.
        if (oldPair)
            TakeFades(m, audioIn, audioOut);
        MoveIntoTrack(mTrack, mTarget, m);
    }
    // Waits until both objects are in place, as their neighbours have changed.
    UpdateCrossfadeFlags(target, false);
    Release();
    return S_OK;
}

HRESULT CVirtClip::ReplaceSelectedObjects(IAddFileToArrangement*, PlayListEntry* first, SampleInfo* track,
                                          ProjektInfo* target, uint32_t flags)
{
    if (!first || !target || !track)
        return E_INVALIDARG;
    // With ADDF_CTRL the objects sharing the first one's source file are replaced, otherwise the
    // selected ones. An empty path would match each object without a source, so it is refused.
    const std::string path = GetObjectSourcePath(first);
    if ((flags & ADDF_CTRL) && path.empty())
        return E_FAIL;
    // The objects to replace, by their serials: a replacement removes
    // partners that may stand later in the list.
    std::vector<int64_t> ids{first->ple_ID};
    for (SampleInfo* t : TracksOf(target))
        for (PlayListEntry* o : ObjectsOf(t)) {
            const bool matches = (flags & ADDF_CTRL) ? strcasecmp(GetObjectSourcePath(o).c_str(), path.c_str()) == 0
                                                     : (o->ple_Flags & PLE_SELECTED) != 0;
            // The first object is in the list already and must not be entered twice.
            if (matches && o != first)
                ids.push_back(o->ple_ID);
        }
    HRESULT result = E_FAIL;
    for (size_t i = 0; i < ids.size(); ++i) {
        SampleInfo* t = nullptr;
        PlayListEntry* o = FindObjectById(target, ids[i]);
        // An object may have gone as the partner of an earlier one; it is then passed over.
        if (!o || !(t = FindTrackOfObjectInProjekt(target, o)))
            continue;
        // Every replacement but the last leaves a copy of the material.
        if (i + 1 < ids.size())
            KeepCopyOfMaterial();
        if (Replace(o, t, target, flags | ADDF_NO_UNDO) != S_OK)
            break;
        // One success decides the result: a later failure ends the loop but does not turn it into
        // an error.
        result = S_OK;
    }
    return result;
}

void CVirtClip::KeepCopyOfMaterial()
{
    SampleInfo* clipTrack = nullptr;
    PlayListEntry* n = m_Clip ? GetFirstObjectAnyTrack(m_Clip, &clipTrack) : nullptr;
    if (!n)
        return;
    PlayListEntry* m = AudioPartnerOf(n, clipTrack);
    // The copies get a group number of their own. With the original's number, FitReplacement would
    // shift them together with the object being placed.
    const int32_t group = n->ple_Group ? FindFreeGroupNumber() : 0;
    if (PlayListEntry* copy = CopyObjectIntoTrack(clipTrack, n, n, OBJECT_COPY_WHOLE))
        copy->ple_Group = group;
    if (m)
        if (PlayListEntry* copy = CopyObjectIntoTrack(NextEntry(clipTrack), m, m, OBJECT_COPY_WHOLE))
            copy->ple_Group = group;
}

// Adds the part of an object between two arrangement times to the end of the clip's first track.
// It takes no reference.
HRESULT CVirtClip::AppendObjectSection(PlayListEntry* object, int32_t from, int32_t to)
{
    if (!object)
        return E_INVALIDARG;
    if (!GetProjekt())
        return E_FAIL;
    SampleInfo* track = FirstEntry<SampleInfo>(&m_Clip->pi_SampleInfoList);
    PlayListEntry* last = track ? LastEntry<PlayListEntry>(&track->si_PlayListEntryList) : nullptr;
    const int32_t at = last ? last->ple_EndZeit : 0;
    // The copy is shifted so that its start meets the end of the last object, or 0 on an empty
    // track.
    PlayListEntry* copy = InsertObjectCopy(track, object, last, at - object->ple_StartZeit);
    if (!copy)
        return E_FAIL;
    if (!IsFreeLengthObject(copy)) {
        // For an object from 1000 to 5000 and a section from 2000 to 3000 the cut is 1000 and the
        // length 1000. A section starting before the object cuts nothing.
        const int32_t cut = from - object->ple_StartZeit;
        if (cut > 0) {
            ShiftObjectStart(copy, cut, m_Clip);
            copy->ple_StartZeit -= cut;
            copy->ple_EndZeit -= cut;
        }
    }
    const int32_t length = to - from;
    if (copy->ple_EndZeit - copy->ple_StartZeit < length && !IsFreeLengthObject(copy) &&
        !(copy->ple_Flags & PLE_LOOP_INIT)) {
        // A section longer than the material is filled by looping it whole, so the loop range is
        // set from the sample range. A loop already set up is kept.
        copy->ple_LoopStart = copy->ple_StartSample;
        copy->ple_LoopEnd = copy->ple_EndSample;
        copy->ple_OrigLoopStart = copy->ple_OrigStartSample;
        copy->ple_OrigLoopEnd = copy->ple_OrigEndSample;
        copy->ple_Flags |= PLE_LOOP_INIT;
    }
    // Sets the final length in both directions, which is why the loop has to be ready before.
    copy->ple_EndZeit = copy->ple_StartZeit + length;
    copy->ple_TempEndZeit = copy->ple_EndZeit;
    return S_OK;
}

HRESULT AddFilesToClip(CVirtClip* clip, const SourceRangeInfo& range)
{
    if (!clip || !range.SourceProjekt)
        return E_INVALIDARG;
    ProjektInfo* project = clip->GetProjekt();
    if (!project)
        return E_FAIL;
    // This reference is left to the caller, as with the other ways of filling the clip.
    clip->Acquire();
    if (CountObjects(project) > 0)
        CLIP_TRACE("%s(%ld) CInsertFileIntoArrangementAsRange::AddFilesToClip:  WARNING clipboard VIP is not empty\n");
    PlayListEntry* o = AddFileToProjekt(range.SourceProjekt, 0, ENDLESS, project, 2, 0, 0x8025);
    if (!o)
        return E_FAIL;
    PlayListEntry* partner = nullptr;
    if (range.PartnerProjekt) {
        // Laid on the second track at the first object's start, so both begin together.
        partner = AddFileToProjekt(range.PartnerProjekt, 1, o->ple_StartZeit, project, 2, 0, 0x8025);
        if (partner) {
            // The old group numbers are saved before the common one overwrites them.
            o->ple_PrevGroup = o->ple_Group;
            partner->ple_PrevGroup = partner->ple_Group;
            o->ple_Group = partner->ple_Group = FindFreeGroupNumber();
            PlayListEntry* list[1] = {o};
            LinkPartnerObjects(project, list, 1, partner, nullptr, true);
        }
    }
    // The end is set first, while the sample limits are still those of the import; the head then
    // follows and the object goes back to its place.
    if (range.End != o->ple_EndSample)
        ShiftObjectEnd(o, range.End - o->ple_EndSample, project);
    if (range.Start != o->ple_StartSample) {
        const int32_t cut = range.Start - o->ple_StartSample;
        ShiftObjectStart(o, cut, project);
        o->ple_StartZeit -= cut;
        o->ple_EndZeit -= cut;
        o->ple_TempEndZeit = o->ple_EndZeit;
    }
    // A partner that was asked for but did not import makes the whole call fail, though the first
    // object stays in the clip.
    return range.PartnerProjekt && !partner ? E_FAIL : S_OK;
}

// Objects on tracks 1 and 3 give 1 to 3. Without objects both limits are -1 and the result is
// S_FALSE.
HRESULT GetUsedTrackRange(ProjektInfo* project, int32_t* first, int32_t* last)
{
    if (!project || !first || !last)
        return E_INVALIDARG;
    *first = *last = -1;
    int32_t i = 0;
    for (SampleInfo* t : TracksOf(project)) {
        if (t->si_PlayListEntryCount > 0) {
            if (*first < 0)
                *first = i;
            *last = i;
        }
        ++i;
    }
    return *first < 0 ? S_FALSE : S_OK;
}

HRESULT FitTrackRange(ProjektInfo* target, int32_t first, int32_t last, int32_t* outFirst, int32_t* outLast)
{
    const int32_t n = target ? target->pi_SampleInfoCount : 0;
    // More tracks than the target has cannot be fitted; a null target counts as 0 tracks. The
    // outputs are then left untouched.
    if (last - first >= n)
        return E_FAIL;
    if (last > n - 1) {
        // Slides the range up without changing its height: 3 to 5 in a target of 4 tracks becomes
        // 1 to 3.
        first -= last - (n - 1);
        last = n - 1;
    }
    *outFirst = first;
    *outLast = last;
    return S_OK;
}

HRESULT ReplaceObjectWithFile(IAddFileToArrangement* adder, PlayListEntry* object, SampleInfo* track,
                              ProjektInfo* target, const AddFileInfo& info, uint32_t flags)
{
    if (!adder || !object || !track || !target || info.FileName.empty() || !adder->Clip())
        return E_INVALIDARG;
    CVirtClip* clip = adder->Clip();
    if (FAILED(clip->AddFile(info, object->ple_StartZeit, 0, 0)))
        return E_FAIL;
    const HRESULT r = clip->Replace(object, track, target, flags);
    // End, undo and redraw follow only a replacement that worked.
    if (r == S_OK)
        FinishAddToArrangement(target, flags);
    // Gives back the reference that AddFile took.
    clip->Release();
    return r;
}

std::string GetObjectSourcePath(const PlayListEntry* object)
{
    // An object without a source project gives an empty string, which the searches treat as no
    // match.
    return object && object->ple_PI ? JoinPathString(object->ple_PI->pi_DirName, object->ple_PI->pi_FileName)
                                    : std::string();
}

PlayListEntry* FindObjectBySourcePath(ProjektInfo* project, const std::string& path, SampleInfo** track)
{
    if (!project)
        return nullptr;
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t)) {
            const std::string source = GetObjectSourcePath(o);
            // Upper and lower case are not told apart. The first hit from the top track down is
            // returned, and the track output is written only then.
            if (!source.empty() && strcasecmp(source.c_str(), path.c_str()) == 0) {
                if (track)
                    *track = t;
                return o;
            }
        }
    return nullptr;
}

// Turns an object number into a time. On a track with 3 objects, number 1 gives the start of the
// second and number 5 the track's end; a missing track gives 0. Without ADDF_INDEX the position is
// a time already and stays.
void ResolveObjectIndexPosition(ProjektInfo* project, int32_t* position, int32_t track, uint32_t flags)
{
    if (!position || !(flags & ADDF_INDEX))
        return;
    SampleInfo* t = GetProjektTrackAt(project, track);
    if (!t) {
        *position = 0;
        return;
    }
    if (PlayListEntry* o = ObjectNumberOnTrack(t, *position)) {
        *position = o->ple_StartZeit;
        return;
    }
    *position = GetTrackEndTime(t);
}

int32_t GetTrackEndTime(SampleInfo* track)
{
    // Searches from the tail and passes over parked objects, so a transition object at the end
    // does not count.
    for (PlayListEntry* o = track ? LastEntry<PlayListEntry>(&track->si_PlayListEntryList) : nullptr; o;
         o = PrevEntry(o))
        if (!IsParkedObject(o))
            return o->ple_EndZeit;
    return 0;
}

void FinishAddToArrangement(ProjektInfo* project, uint32_t flags)
{
    if (!project)
        return;
    // The end is updated before the undo step is made, so that step already holds the new length;
    // the redraw comes last and shows the finished state.
    if (!(flags & ADDF_KEEP_END))
        UpdateProjektEndAndRange(project, true, true, true);
    if (!(flags & ADDF_NO_UNDO))
        CreateUndoProjekt(project);
    if (!(flags & ADDF_NO_REDRAW))
        GetViewServices().RedrawArrangement(project, 0);
}
