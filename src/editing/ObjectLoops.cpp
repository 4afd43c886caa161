/*
 * Edits the loops of objects and maintains bar and beat markers. Loop edits are made on the
 * original, unstretched sample fields, from which StretchFromOriginals then derives the stretched
 * ones. ApplyLoopCommandToSelection runs an edit over the selection and takes one undo snapshot at
 * the end; the marker functions take none themselves. Bar markers come either from the DSP marks
 * of a project or from the marker lists of the objects' sources.
 */
#include "editing/ObjectLoops.h"

#include "model/Curves.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/SmallRecords.h"
#include "model/StretchPositions.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Shorter loops are left whole: the cut would make a stutter, not a loop.
constexpr int32_t kMinimumLoop = 11025;
constexpr uint32_t kDspBar = 0x01;
constexpr uint32_t kDspBeat = 0x02;

// Has to follow every change of the original fields, or the stretched start, end and loop would
// still describe the old state.
void StretchFromOriginals(PlayListEntry* o)
{
    const double f = GetPlayListEntryTimeFactor(o, TIME_FACTOR_TOTAL);
    o->ple_StartSample = StretchedFromOriginal(o->ple_OrigStartSample, f);
    o->ple_EndSample = StretchedFromOriginal(o->ple_OrigEndSample, f);
    o->ple_LoopStart = StretchedFromOriginal(o->ple_OrigLoopStart, f);
    o->ple_LoopEnd = StretchedFromOriginal(o->ple_OrigLoopEnd, f);
    o->ple_Flags |= PLE_REDRAW;
}

int32_t SourceSize(const PlayListEntry* o) { return o->ple_PI ? o->ple_PI->pi_Size : 0; }

void AddMarker(ProjektInfo* p, int32_t type, int32_t position)
{
    MarkerPlacement at;
    at.mp_Position = position;
    NewCursorEntry(p, type, &at, nullptr);
}

} // namespace

// Accepts only a loop that spans the whole source. With size 100000, start 120000 and end 150000,
// the start folds back to b = 20000 and the end to c = 50000, so the loop becomes 20000 to 50000.
// The object's length, c - b, stays the same.
int ShrinkLoopToUsedPart(ProjektInfo*, PlayListEntry* o)
{
    const int32_t size = o ? SourceSize(o) : 0;
    // The size test also keeps the modulo below from dividing by zero.
    if (!o || !(o->ple_Flags & PLE_LOOP_INIT) || size <= 0 || o->ple_OrigLoopStart != 0 || o->ple_OrigLoopEnd != size)
        return 0;
    const int32_t b = o->ple_OrigStartSample % size;
    const int32_t c = o->ple_OrigEndSample + b - o->ple_OrigStartSample;
    // An object that runs past the end of the source has c above size; the loop end stops at the
    // source's end.
    const int32_t a = std::min(size, c);
    if (a - b <= kMinimumLoop)
        return 0;
    o->ple_OrigStartSample = b;
    o->ple_OrigEndSample = c;
    o->ple_OrigLoopStart = b;
    o->ple_OrigLoopEnd = a;
    StretchFromOriginals(o);
    return 1;
}

int ExpandLoopToSource(ProjektInfo*, PlayListEntry* o)
{
    const int32_t size = o ? SourceSize(o) : 0;
    if (!o || !(o->ple_Flags & PLE_LOOP_INIT) || (o->ple_OrigLoopStart == 0 && o->ple_OrigLoopEnd == size))
        return 0;
    const int32_t loop = o->ple_OrigLoopEnd - o->ple_OrigLoopStart;
    if (loop <= 0)
        return 0;
    // Whole passes are taken off the start so that it lies in the first pass before the loop is
    // widened. With loop 20000 to 50000, start 90000 and end 130000, two passes of 30000 go and
    // the object covers 30000 to 70000.
    const int32_t passes = (o->ple_OrigStartSample - o->ple_OrigLoopStart) / loop;
    const int32_t length = o->ple_OrigEndSample - o->ple_OrigStartSample;
    o->ple_OrigStartSample -= passes * loop;
    o->ple_OrigEndSample = o->ple_OrigStartSample + length;
    o->ple_OrigLoopStart = 0;
    o->ple_OrigLoopEnd = size;
    StretchFromOriginals(o);
    return 1;
}

void ApplyLoopCommandToSelection(ProjektInfo* p, bool shrink)
{
    if (!p)
        return;
    bool changed = false;
    // The |= operator runs the command on each selected object; a short-circuiting || would stop
    // after the first change.
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Flags & PLE_SELECTED)
                changed |= (shrink ? ShrinkLoopToUsedPart(p, o) : ExpandLoopToSource(p, o)) != 0;
    if (!changed)
        return;
    GetViewServices().RedrawArrangement(p, 0);
    CreateUndoProjekt(p);
    MarkProjektChanged(p, __FILE__, __LINE__);
}

void AddTempoMarkersFromDspMarks(ProjektInfo* p)
{
    if (!p)
        return;
    // A mark with both bits set becomes a bar marker, not a quarter.
    for (auto* m = FirstEntry<DspMarkerEntry>(&p->pi_DspMarkerList); m; m = NextEntry(m))
        if (m->dm_Status & (kDspBar | kDspBeat))
            AddMarker(p, (m->dm_Status & kDspBar) ? MARKER_BPM_BAR : MARKER_BPM_QUARTER, int32_t(m->dm_Position));
}

void DeleteTempoMarkers(ProjektInfo* p)
{
    if (!p)
        return;
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m;) {
        // The successor is fetched first because m must not be read after its deletion.
        auto* next = NextEntry(m);
        if (m->mle_Type == MARKER_BPM_BAR || m->mle_Type == MARKER_BPM_QUARTER)
            DeleteCursorEntry(p, m);
        m = next;
    }
}

void CopySourceBarMarkers(ProjektInfo* p, PlayListEntry* o)
{
    if (!p || !o || !o->ple_PI || !(o->ple_Flags & PLE_SELECTED))
        return;
    const double f = GetPlayListEntryTimeFactor(o, TIME_FACTOR_USER);
    std::vector<int32_t> positions;
    for (auto* m = FirstEntry<MarkerListEntry>(&o->ple_PI->pi_CursorList); m; m = NextEntry(m)) {
        if (m->mle_Type != MARKER_BPM_BAR)
            continue;
        // Source positions are divided by the user time factor: at factor 2.0, sample 44100
        // becomes 22050. A factor of 0 or less counts as 1.
        const int32_t local = int32_t(std::lround(m->mle_StartSample / (f > 0 ? f : 1.0)));
        const int32_t at = GetArrangementPosFromLocal(o, local);
        if (o->ple_StartZeit <= at && at <= o->ple_EndZeit)
            positions.push_back(at);
    }
    // Collected first: the source may be the arrangement's own marker list.
    for (int32_t at : positions)
        AddMarker(p, MARKER_BPM_BAR, at);
}

// Deletes quarter markers as well as bar markers but copies back only bars, and only from selected
// objects. With nothing selected, the project ends up with neither.
void RebuildBarMarkers(ProjektInfo* p)
{
    if (!p)
        return;
    DeleteTempoMarkers(p);
    for (SampleInfo* t : TracksOf(p))
        for (PlayListEntry* o : ObjectsOf(t))
            CopySourceBarMarkers(p, o);
}

bool HasBarMarker(ProjektInfo* p)
{
    if (!p)
        return false;
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == MARKER_BPM_BAR)
            return true;
    return false;
}
