/*
 * Turns a project, an index or a view slot into the track, view record or object it stands for,
 * and answers a few questions by walking a project's tracks and their objects. Lookups by index go
 * through TrackAt, which answers null for a missing project or an index out of range, so lookups
 * can be chained and tested once at the end. View records are handed out as pointers into the
 * track itself and are good only as long as the track is. ClearSelectionGetLastSelected is the one
 * function here that changes objects.
 */
#include "model/ProjectAccessors.h"

#include "audio/SampleBase.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "model/ObjectMoves.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"

#include <strings.h>

namespace {

// The smart preview's temporary objects carry the auxiliary bit.
constexpr uint32_t kPreviewObject = PLE_HIDDEN;
// Bounds each slot number before it indexes pi_FirstVisibleTrack or si_Views, so it must not
// exceed the length of either array.
constexpr int32_t kViewSlots = 3;
constexpr double kDefaultSampleRate = 48000.0;

// A negative pi_ActiveView counts as slot 0. There is no upper limit here: a value of 3 passes
// through and is refused by the slot checks of the lookups it is given to.
int32_t ActiveSlot(const ProjektInfo* p) { return p->pi_ActiveView < 0 ? 0 : p->pi_ActiveView; }

SampleInfo* TrackAt(ProjektInfo* p, int32_t index)
{
    return p && index >= 0 && index < p->pi_SampleInfoCount ? GetProjektTrackAt(p, index) : nullptr;
}

// A null track means every track of the project. Counting and collecting share this walk, so both
// see the same objects in the same order.
template <class Visit>
void ForLinkSlotObjects(int32_t slot, ProjektInfo* p, SampleInfo* track, Visit visit)
{
    if (!p)
        return;
    for (SampleInfo* t : TracksOf(p))
        if (!track || t == track)
            for (PlayListEntry* o : ObjectsOf(t))
                if (o->ple_LinkSlot == slot)
                    visit(o);
}

} // namespace

SampleInfo* GetFirstShownTrack(ProjektInfo* p, int32_t slot)
{
    return p && slot >= 0 && slot < kViewSlots ? TrackAt(p, p->pi_FirstVisibleTrack[slot]) : nullptr;
}

TrackViewRect* GetTrackViewData(ProjektInfo* p, int32_t slot)
{
    SampleInfo* t = GetFirstShownTrack(p, slot);
    return t ? &t->si_Views[slot] : nullptr;
}

TrackViewRect* GetCurrentTrackViewData(ProjektInfo* p) { return p ? GetTrackViewData(p, ActiveSlot(p)) : nullptr; }

TrackViewRect* GetViewRecordOfTrack(SampleInfo* t, int32_t slot)
{
    if (!t || !t->succ || !t->pred || slot < 0 || slot >= kViewSlots)
        return nullptr;
    return &t->si_Views[slot];
}

TrackViewRect* GetActiveViewRecordOfTrack(ProjektInfo* p, SampleInfo* t)
{
    return p ? GetViewRecordOfTrack(t, ActiveSlot(p)) : nullptr;
}

// The start of the track's record array, to be indexed by slot, and not the record of one slot.
TrackViewRect* GetTrackViewRecordsAt(ProjektInfo* p, int32_t index)
{
    SampleInfo* t = TrackAt(p, index);
    return t ? t->si_Views : nullptr;
}

// With heights 40, 0 and 60 in the slot, the first track is number 0, the second has none (-1) and
// the third is number 1.
int32_t GetShownTrackNumber(ProjektInfo* p, SampleInfo* track, int32_t slot)
{
    if (!p || !track || slot < 0 || slot >= kViewSlots)
        return -1;
    int32_t shown = 0;
    for (SampleInfo* t : TracksOf(p)) {
        if (t == track)
            return t->si_Views[slot].tv_Height > 0 ? shown : -1;
        if (t->si_Views[slot].tv_Height > 0)
            ++shown;
    }
    return -1;
}

// The index belongs to the first open arrangement that holds the object; the answer does not tell
// which one that is.
int32_t FindTrackIndexInAllVIPs(PlayListEntry* o)
{
    for (auto* p = SampleBase ? FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList) : nullptr; p; p = NextEntry(p))
        if (const int32_t index = GetTrackIndexOfObject(p, o); index >= 0)
            return index;
    return -1;
}

int32_t GetTrackEndBeforePreview(SampleInfo* t)
{
    PlayListEntry* last = t ? LastEntry<PlayListEntry>(&t->si_PlayListEntryList) : nullptr;
    // Just one trailing preview object is skipped. If it is the only object, there is none before
    // it and the end is 0.
    if (last && (last->ple_Flags & kPreviewObject))
        last = PrevEntry(last);
    return last ? last->ple_EndZeit : 0;
}

int32_t GetTrackEndTimeAt(ProjektInfo* p, int32_t index) { return GetTrackEndBeforePreview(TrackAt(p, index)); }

PlayListEntry* GetLastObjectOnTrack(ProjektInfo* p, int32_t index)
{
    SampleInfo* t = TrackAt(p, index);
    return t ? LastEntry<PlayListEntry>(&t->si_PlayListEntryList) : nullptr;
}

int32_t CountObjectsWithLinkSlot(int32_t slot, ProjektInfo* p, SampleInfo* track)
{
    int32_t count = 0;
    ForLinkSlotObjects(slot, p, track, [&](PlayListEntry*) { ++count; });
    return count;
}

PlayListEntry** CollectObjectsWithLinkSlot(int32_t* count, int32_t slot, ProjektInfo* p, SampleInfo* track)
{
    // The array is sized by a first walk and filled by a second, so nothing may change the link
    // slots in between.
    const int32_t n = CountObjectsWithLinkSlot(slot, p, track);
    if (n == 0)
        return nullptr;
    auto* objects = new PlayListEntry*[size_t(n)];
    int32_t i = 0;
    ForLinkSlotObjects(slot, p, track, [&](PlayListEntry* o) { objects[i++] = o; });
    if (count)
        *count = n;
    return objects;
}

bool TrackHasVisualOrPartneredAudio(SampleInfo* t)
{
    if (!t)
        return false;
    for (PlayListEntry* o : ObjectsOf(t)) {
        const uint32_t media = ObjectMediaFlags(o);
        if ((media & (MF_VIDEO_PICTURE_TITLE_MASK | MF_EFFECT)) ||
            ((media & MF_AUDIO_MASK) && FindObjectOnPrevTrack(o, t, 7, -1)))
            return true;
    }
    return false;
}

// For anything but an arrangement it returns null and leaves the given object unselected too.
PlayListEntry* ClearSelectionGetLastSelected(ProjektInfo* p, PlayListEntry* object)
{
    if (!p || p->pi_Kind != PROJEKT_KIND_VIP)
        return nullptr;
    PlayListEntry* last = nullptr;
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t)) {
            if (o->ple_Flags & PLE_SELECTED)
                last = o;
            o->ple_Flags3 &= ~PLE3_CURRENT;
            o->ple_Flags &= ~PLE_SELECTED;
        }
    // Set after the loop, which would otherwise clear the mark again when the object is on one of
    // these tracks.
    if (object)
        object->ple_Flags |= PLE_SELECTED;
    return last;
}

int32_t GetStylePreviewLength(const char* path)
{
    // With four beats a bar at 120 BPM, 4 bars last 8 seconds or 384000 samples at 48000 Hz, and
    // 16 bars last 32 seconds or 1536000.
    int bars = 4;
    if (path) {
        const std::string title = NameWithoutExtension(GetFileNameString(path));
        for (const char* longStyle : {"masterguitar", "concertpiano", "kerun"})
            if (strcasecmp(title.c_str(), longStyle) == 0)
                bars = 16;
    }
    return int32_t(BarsToSamples(bars, 120.0, kDefaultSampleRate, 4));
}

bool IsProjektLocked(const ProjektInfo* project) { return project && (project->pi_Flags & PI_FLAG_LOCKED); }

bool CheckProjektEditable(ProjektInfo* project)
{
    if (!project)
        return false;
    if (IsProjektLocked(project)) {
        ShowMessage(LoadResString(1584));
        return false;
    }
    return true;
}
