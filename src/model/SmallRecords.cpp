/*
 * Takes list records from a shared element pool, gives them back, and builds on that the clearing
 * of whole lists, the splitting of a sample into blocks and the upkeep of an arrangement's length.
 * New records come back unlinked; whoever links them also passes the node count that belongs to
 * the list, so list and count change together. A record has to go back to the pool kind it was
 * taken from. The length update runs from the project's content end through pi_Size to the start
 * and end markers, and UpdateProjektEnd adds the redraws when the size has changed.
 */
#include "model/SmallRecords.h"

#include "audio/ElementPool.h"
#include "audio/SampleBase.h"
#include "audio/SamplePages.h"
#include "core/Messages.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "listeners/ViewServices.h"

#include <cstring>

namespace {
constexpr const char* THIS_FILE = "Intern_Small";
}

// Rounds a resolution up to a storage size of 1, 2 or 4 bytes, so 12 bits take 2 bytes and 24 bits
// take 4. A value outside 0 to 32 is reported and gives 0, so a caller that divides by the result
// has to test it first.
int32_t BytesPerSampleFromBits(int32_t bits)
{
    if (bits >= 0 && bits <= 8)
        return 1;
    if (bits >= 9 && bits <= 16)
        return 2;
    if (bits >= 17 && bits <= 32)
        return 4;
    ShowInternalError("Bad bit resolution", THIS_FILE, __LINE__);
    return 0;
}

// Differs from BytesPerSampleFromBits only for 17 to 24 bits, which take 3 bytes here instead of
// 4.
int32_t BytesPerSampleFromBitsPacked(int32_t bits)
{
    if (bits >= 17 && bits <= 24)
        return 3;
    if (bits >= 25 && bits <= 32)
        return 4;
    if (bits < 0 || bits > 32) {
        ShowInternalError("Bad bit resolution", THIS_FILE, __LINE__);
        return 0;
    }
    // Just 0 to 16 bits get this far, so the shared function answers 1 or 2.
    return BytesPerSampleFromBits(bits);
}

// The file and line are the caller's, so an allocation error points at the place that asked for
// the entry. rb_Position is not set here and must be filled in before the entry is used.
RubberListEntry* CreateRubberListEntry(const char* file, long line)
{
    auto* e = static_cast<RubberListEntry*>(AllocElement(POOL_RUBBER, sizeof(RubberListEntry), file, line));
    if (!e) {
        ShowInternalError("List error in CreateRubberListEntry", file, line);
        return nullptr;
    }
    e->rb_Value = 30000;
    e->rb_Next = 0;
    e->rb_Closing = -1.0;
    return e;
}

void FreeRubberListEntry(RubberListEntry* entry) { FreeElement(entry, POOL_RUBBER); }

void FreeRubberList(ListHeader* list, int32_t* count)
{
    // RemoveHeadNode hands out nodes until the list is empty and keeps the count in step. The cast
    // relies on the list holding no other record type.
    while (ListNode* n = RemoveHeadNode(list, count, 0))
        FreeRubberListEntry(static_cast<RubberListEntry*>(n));
}

PeakPositionListEntry* CreatePeakPositionListEntry(const char* file, long line)
{
    // Taken from POOL_TIMELINE, not from a pool of its own; FreePeakPositionListEntry has to name
    // the same one.
    auto* e = static_cast<PeakPositionListEntry*>(
        AllocElement(POOL_TIMELINE, sizeof(PeakPositionListEntry), file, line));
    if (!e) {
        ShowInternalError("List error in PeakPositionListEntry", file, line);
        return nullptr;
    }
    e->pp_Position = 30000;
    return e;
}

void FreePeakPositionListEntry(PeakPositionListEntry* entry) { FreeElement(entry, POOL_TIMELINE); }

// Returns null on failure without a message of its own; SplitSampleDataIntoBlocks reports it.
BlockEntry* CreateBlockEntry()
{
    return static_cast<BlockEntry*>(AllocElement(POOL_BLOCKENTRY, sizeof(BlockEntry), THIS_FILE, __LINE__));
}

void FreeBlockEntry(BlockEntry* entry) { FreeElement(entry, POOL_BLOCKENTRY); }

void FreeBlockList(ListHeader* list, int32_t* count)
{
    while (ListNode* n = RemoveHeadNode(list, count, 0))
        FreeBlockEntry(static_cast<BlockEntry*>(n));
}

DspMarkerEntry* CreateDspMarkerEntry(const char* file, long line)
{
    auto* e = static_cast<DspMarkerEntry*>(AllocElement(POOL_DSPMARKER, sizeof(DspMarkerEntry), file, line));
    if (!e)
        ShowInternalError("List error in CreateRubberListEntry", file, line);
    return e;
}

void FreeDspMarkerEntry(DspMarkerEntry* entry) { FreeElement(entry, POOL_DSPMARKER); }

void FreeDspMarkerList(ListHeader* list, int32_t* count)
{
    while (ListNode* n = RemoveHeadNode(list, count, 0))
        FreeDspMarkerEntry(static_cast<DspMarkerEntry*>(n));
}

void CopyDspMarkerList(ProjektInfo* target, ProjektInfo* source)
{
    if (!target || !source)
        return;
    // The target is emptied before the source is read, so the two must be different projects. If
    // an entry can't be created later, the target keeps the copies made so far.
    FreeDspMarkerList(&target->pi_DspMarkerList, &target->pi_DspMarkerCount);
    for (auto* m = FirstEntry<DspMarkerEntry>(&source->pi_DspMarkerList); m; m = NextEntry(m)) {
        DspMarkerEntry* copy = CreateDspMarkerEntry(__FILE__, __LINE__);
        if (!copy)
            return;
        copy->dm_Status = m->dm_Status;
        copy->dm_Position = m->dm_Position;
        AddTailNode(&target->pi_DspMarkerList, copy, &target->pi_DspMarkerCount, 0);
    }
}

// Links the entry itself, not a copy, so the list owns it afterwards. Positions stay ascending:
// with markers at 100, 200 and 200, a new one at 200 goes directly behind 100, in front of its
// equals.
int InsertDspMarkerSorted(ProjektInfo* project, DspMarkerEntry* entry)
{
    if (!project || !entry)
        return 0;
    // Held until the function returns, so the search and the linking happen under one list access.
    CListAccess lock;
    auto* p = LastEntry<DspMarkerEntry>(&project->pi_DspMarkerList, project->pi_DspMarkerCount);
    while (p && p->dm_Position >= entry->dm_Position)
        p = PrevEntry(p);
    if (p)
        InsertNode(&project->pi_DspMarkerList, entry, p, &project->pi_DspMarkerCount);
    else
        AddHeadNode(&project->pi_DspMarkerList, entry, &project->pi_DspMarkerCount, 0);
    return 1;
}

void FreeObjectList(ListHeader* list, int32_t* count)
{
    while (ListNode* n = RemoveHeadNode(list, count, 0)) {
        auto* o = static_cast<PlayListEntry*>(n);
        // A long arrangement lies far beyond the caches; freeing an object
        // reads and clears fields all over it, and each removal writes the
        // link of the object after the removed one: fetch two ahead. (The
        // last fetch may land in the track's list header: harmless.)
        if (const ListNode* next = tev::list_detail::Succ(n))
            if (const auto* after = reinterpret_cast<const char*>(tev::list_detail::Succ(next)))
                for (size_t at = 0; at < sizeof(PlayListEntry); at += 64)
                    __builtin_prefetch(after + at, 1);
        // The sample is released first, because the pointer to it lies in the object that the next
        // line frees.
        UnLockSample(o->ple_SI);
        FreePlayListEntry(o, true);
    }
}

bool HasSampleUsers(ProjektInfo* project)
{
    if (!project)
        return false;
    for (SampleInfo* s : TracksOf(project))
        if (s->si_Users > 0)
            return true;
    return false;
}

void TrimPagePool()
{
    // The pool shrinks only when neither project count is above 0.
    if (!SampleBase || SampleBase->sb_ProjektCount > 0 || SampleBase->sb_PLProjektCount > 0)
        return;
    ShrinkPagePool(2);
}

// Appends blocks of MEM_BLOCK_SIZE bytes and a shorter last one. If that size were 1000, 600
// frames of 4 bytes would give blocks of 1000, 1000 and 400 bytes with frames 0-250, 250-500 and
// 500-600, the end being exclusive. The block size must be a multiple of bytesPerFrame for the
// ranges to join up.
bool SplitSampleDataIntoBlocks(SampleInfo* sample, int32_t bytesPerFrame, int64_t frames)
{
    if (!sample || bytesPerFrame <= 0)
        return false;
    int64_t remaining = bytesPerFrame * frames;
    if (remaining <= 0)
        return true;
    int64_t running = 0;
    while (remaining > 0) {
        BlockEntry* b = CreateBlockEntry();
        // The blocks linked so far stay in the list and in si_Size; the caller has to clean them
        // up.
        if (!b) {
            ShowMessage("No BlockEntry in AllocSampleMem");
            return false;
        }
        AddTailNode(&sample->si_Blocks, b, &sample->si_BlockCount, 0);
        const auto bytes = static_cast<int32_t>(remaining < MEM_BLOCK_SIZE ? remaining : MEM_BLOCK_SIZE);
        const int32_t blockFrames = bytes / bytesPerFrame;
        b->be_Length = bytes;
        b->be_FirstSample = static_cast<int32_t>(running);
        b->be_EndSample = static_cast<int32_t>(running + blockFrames);
        b->be_PhysStart = running * bytesPerFrame;
        b->be_PhysEnd = (running + blockFrames) * bytesPerFrame;
        running += blockFrames;
        // Added up, not assigned, so si_Size must hold the right starting value before the call.
        sample->si_Size += blockFrames;
        remaining -= bytes;
    }
    return true;
}

BlockEntry* FindLastBlockEntry(SampleInfo* sample)
{
    if (!sample)
        return nullptr;
    if (sample->si_BlockCount < 0) {
        ShowInternalError("Negativ SI->si_Blocks FindLastBlockEntry", THIS_FILE, __LINE__);
        return nullptr;
    }
    // In an empty list tailPred need not point at a block, so it is given out only after both the
    // count and the first node show that there is one.
    auto* last = static_cast<BlockEntry*>(sample->si_Blocks.tailPred);
    return sample->si_BlockCount > 0 && GetFirstNode(&sample->si_Blocks) ? last : nullptr;
}

PageEntry* FindPageOfBlock(SampleInfo* sample, BlockEntry* block)
{
    if (!SampleBase || !sample || !block)
        return nullptr;
    // Searches the page list shared by the samples; a page matches only with the same sample and
    // both block bounds equal.
    for (auto* p = FirstEntry<PageEntry>(&SampleBase->sb_PageList); p; p = NextEntry(p))
        if (p->pe_SampleInfo == sample && p->pe_FirstSample == block->be_FirstSample &&
            p->pe_EndSample == block->be_EndSample)
            return p;
    return nullptr;
}

namespace {

MarkerListEntry* FindMarkerOfType(ProjektInfo* project, int32_t type)
{
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == type)
            return m;
    return nullptr;
}

// Writes the position directly, then resorts the entry so that the cursor list stays in order.
void PlaceMarker(ProjektInfo* project, MarkerListEntry* m, int32_t position)
{
    m->mle_StartSample = position;
    ResortCursorEntry(project, m);
}

} // namespace

// Without force, pi_Size can only grow: at a size of 100000, a content end of 80000 changes
// nothing until force is set. Returns 0 when neither marker moved, otherwise the result of the
// marker redraw.
int UpdateProjektEndAndRange(ProjektInfo* project, bool force, bool markers, bool defaultLength)
{
    if (!project)
        return 0;
    MarkerListEntry* start = FindMarkerOfType(project, 1);
    MarkerListEntry* end = FindMarkerOfType(project, 2);
    const int32_t startPos = start ? start->mle_StartSample : 0;
    const int32_t endPos = end ? end->mle_StartSample : 0;
    int32_t e = GetProjektEnd(project, false);
    // Needed even without defaultLength, as the end marker of an empty project goes here. A raster
    // division of 4 with 5000 samples per unit gives 80000.
    const auto minimum = static_cast<int32_t>(4.0 * project->pi_RasterDivision * project->pi_SamplesPerUnit);
    if (defaultLength && e < minimum)
        e = minimum;
    const int32_t oldSize = project->pi_Size;
    if (e > project->pi_Size || force)
        project->pi_Size = e;
    if (project->pi_Size != oldSize) {
        if (GetViewServices().IsStoryboardViewMode(project)) {
            GetViewServices().RefreshStoryboard(project);
        } else if (GetViewServices().ProjektViewSizeChanged) {
            // The smaller size is passed first in both cases; the last argument tells growth (2)
            // from shrinking (1).
            if (project->pi_Size > oldSize)
                GetViewServices().ProjektViewSizeChanged(project, oldSize, project->pi_Size, 2);
            else
                GetViewServices().ProjektViewSizeChanged(project, project->pi_Size, oldSize, 1);
        }
    }
    if (markers) {
        // Only markers flagged MLE_AT_PROJECT_BOUND follow the project's bounds; the others stay
        // where they were set.
        if (start && (start->mle_Flags & MLE_AT_PROJECT_BOUND) && start->mle_StartSample != 0)
            PlaceMarker(project, start, 0);
        if (end && (end->mle_Flags & MLE_AT_PROJECT_BOUND)) {
            const int32_t target = e > 0 ? e : minimum;
            if (end->mle_StartSample != target)
                PlaceMarker(project, end, target);
        }
        // An end left in front of the start sends the start to 0, flagged or not, before the range
        // is taken from both.
        if (start && end && end->mle_StartSample < start->mle_StartSample)
            PlaceMarker(project, start, 0);
        project->RangeInfo.ri_Left = start ? start->mle_StartSample : 0;
        project->RangeInfo.ri_Right = end ? end->mle_StartSample : 0;
    } else {
        // Without the markers option both must end up where they stood on entry, so a marker moved
        // during the view calls above is put back.
        if (start && start->mle_StartSample != startPos) {
            MoveCursorEntry(project, start, startPos, -1, 0, nullptr);
        }
        if (end && end->mle_StartSample != endPos) {
            MoveCursorEntry(project, end, endPos, -1, 0, nullptr);
        }
    }
    const bool moved = (start && start->mle_StartSample != startPos) || (end && end->mle_StartSample != endPos);
    if (!moved)
        return 0;
    return GetViewServices().RedrawAllMarkers(project);
}

int UpdateProjektEnd(ProjektInfo* project, bool force)
{
    if (!project)
        return 0;
    const int32_t old = project->pi_Size;
    const int result = UpdateProjektEndAndRange(project, force, true, true);
    if (project->pi_Size != old) {
        // The tracks are marked before the arrangement redraw is requested.
        if (GetViewServices().MarkTrackForRedraw)
            for (SampleInfo* t : TracksOf(project))
                GetViewServices().MarkTrackForRedraw(t, -1);
        GetViewServices().RedrawArrangement(project, 0);
    }
    return result;
}

bool ReduceToSingleView(ProjektInfo* project)
{
    if (!project || project->pi_ViewCount == 1)
        return false;
    for (SampleInfo* t : TracksOf(project))
        if (t->si_TempBitmap[1]) {
            GetViewServices().DeleteTempDC(nullptr, t->si_TempBitmap[1]);
            // Cleared so that a later pass doesn't delete the same bitmap again.
            t->si_TempBitmap[1] = nullptr;
        }
    if (project->pi_ViewCount == 2)
        project->pi_ViewCount = 1;
    return false;
}
