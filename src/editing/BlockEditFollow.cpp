/*
 * Moves what a project displays and marks to the positions its content has after an edit. One
 * entry point first offers the edit to the active view mode, then either refreshes a storyboard or
 * runs three passes over the track view windows, the named ranges and the cursor list. The passes
 * turn old positions into new ones from the block a..b, the old length and pi_Size, so pi_Size
 * must be updated before the call. Running the passes twice for one edit would shift everything
 * twice.
 */
#include "editing/BlockEditFollow.h"

#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/records/ModelRecords.h"
#include "listeners/ViewServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A position after a halve, double or scale; false for the other kinds.
bool Rescaled(BlockEditKind kind, double factor, int32_t* value)
{
    // Results are cut towards zero: halving 7 gives 3, and scaling 10 by 0.75 gives 7.
    switch (kind) {
    case BlockEditKind::Halve: *value /= 2; return true;
    case BlockEditKind::Double: *value *= 2; return true;
    case BlockEditKind::Scale: *value = int32_t(std::trunc(double(*value) * factor)); return true;
    default: return false;
    }
}

// Works on the copies w and e and writes them back only at the end, so a rejected result leaves
// the window and its flags untouched.
void AdjustWindow(TrackViewRect& v, int32_t oldLength, int32_t a, int32_t b, BlockEditKind kind, double factor,
                  int32_t newLength)
{
    int32_t w = v.tv_FirstPos, e = v.tv_LastPos;
    const int32_t d = b - a;
    if (kind == BlockEditKind::Delete) {
        // With no old length there is no position worth keeping, so the window opens on the whole
        // new length.
        if (oldLength == 0) {
            w = 0;
            e = newLength;
        } else {
            // Both edges move by the full block length. Deleting 100..300 takes a window 400..600
            // to 200..400; a window 50..250 becomes 50..50, which the test below turns into the
            // whole project.
            if (e > a)
                e = std::max(e - d, 0);
            if (w > a)
                w = std::max(w - d, 0);
            if (e <= w) {
                w = 0;
                e = newLength;
            }
        }
    } else if (kind == BlockEditKind::Insert) {
        // Only a window that showed the whole old length grows with an insertion; a zoomed-in one
        // keeps its place.
        if (e - w == oldLength)
            e = newLength;
    } else if (kind == BlockEditKind::Extract) {
        w = 0;
        e = newLength;
    } else {
        Rescaled(kind, factor, &w);
        Rescaled(kind, factor, &e);
    }
    // An emptied movie would leave a window of no width, and everything
    // added later would stay out of sight: the view keeps what it showed.
    if (e <= w)
        return;
    if ((kind == BlockEditKind::Delete || kind == BlockEditKind::Insert) && (w != v.tv_FirstPos || e != v.tv_LastPos))
        v.tv_Flags |= TV_STATE_REDRAW;
    v.tv_FirstPos = w;
    v.tv_LastPos = e;
}

void AdjustRange(RangeListEntry* r, int32_t oldLength, int32_t a, int32_t b, BlockEditKind kind, double factor,
                 int32_t newLength)
{
    int32_t& s = r->rle_Start;
    int32_t& e = r->rle_End;
    const int32_t d = b - a;
    auto whole = [&] {
        s = 0;
        e = newLength;
    };
    // Unlike a view window, a range edge inside a deleted block stops at the block's start.
    // Deleting 100..300 turns a range 200..400 into 100..200.
    switch (kind) {
    case BlockEditKind::Delete:
        if (oldLength == 0) {
            whole();
            break;
        }
        for (int32_t* p : {&e, &s}) {
            if (*p > b)
                *p -= d;
            else if (*p > a)
                *p = a;
        }
        // A range that lay wholly inside the block has both edges at a now, and is widened to the
        // whole project instead of staying empty.
        if (e <= s)
            whole();
        break;
    case BlockEditKind::Insert:
        if (e - s == oldLength) {
            whole();
            break;
        }
        // The start moves when it lies on the insertion point, the end only when it lies beyond
        // it. Inserting 100..150 leaves 50..100 alone, makes 100..200 into 150..250 and stretches
        // 50..200 to 50..250.
        if (s >= a)
            s += d;
        if (e > a)
            e += d;
        break;
    case BlockEditKind::Extract:
        // Positions now count from a. Extracting 100..300 makes 150..250 into 50..150, 50..200
        // into 0..100, and lets 200..400 run from 100 to the new end; a range around or outside
        // the block becomes the whole project.
        if (s >= a && e <= b) {
            s -= a;
            e -= a;
        } else if (s < a && e > a && e < b) {
            s = 0;
            e -= a;
        } else if (s >= a && s <= b && e > b) {
            s -= a;
            e = newLength;
        } else {
            whole();
        }
        break;
    default: Rescaled(kind, factor, &s); Rescaled(kind, factor, &e);
    }
}

void AdjustMarkers(ProjektInfo* p, int32_t a, int32_t b, BlockEditKind kind)
{
    // Entries are collected here and deleted after the walk, because NextEntry needs the current
    // entry to be still in the list.
    std::vector<MarkerListEntry*> doomed;
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m)) {
        // The start and end markers are skipped here because they are set anew from RangeInfo at
        // the end.
        if (m->mle_Type == MARKER_START || m->mle_Type == MARKER_END)
            continue;
        int32_t& pos = m->mle_StartSample;
        if (kind == BlockEditKind::Delete) {
            // The block is half open: a marker at b survives and lands on a, one at a is deleted.
            if (pos >= b) {
                pos -= b - a;
                m->mle_OriginalPosition -= b - a;
            } else if (pos >= a) {
                doomed.push_back(m);
            }
        } else if (kind == BlockEditKind::Insert) {
            if (pos >= a)
                pos += b - a;
        } else if (pos < a || pos >= b) {
            doomed.push_back(m);
        } else {
            pos -= a;
            m->mle_OriginalPosition -= a;
        }
    }
    for (MarkerListEntry* m : doomed)
        DeleteCursorEntry(p, m);
    if (kind == BlockEditKind::Delete) {
        p->RangeInfo.ri_Left = a;
        p->RangeInfo.ri_Right = std::min(b, p->pi_Size);
    } else if (kind == BlockEditKind::Extract) {
        p->RangeInfo.ri_Left = 0;
        p->RangeInfo.ri_Right = p->pi_Size;
    }
    SetCursorEntry(p, nullptr, MARKER_END, p->RangeInfo.ri_Right, 0);
    SetCursorEntry(p, nullptr, MARKER_START, p->RangeInfo.ri_Left, 0);
}

} // namespace

void AdjustAfterBlockEdit(ProjektInfo* p, int32_t oldLength, int32_t a, int32_t b, BlockEditKind kind, double factor)
{
    if (!p)
        return;
    ViewServices& views = GetViewServices();
    if (views.ViewModeHandlesBlockEdit(p, oldLength, a, b, int(kind), factor))
        return;
    if (views.IsStoryboardDrawMode(p->pi_DrawMode)) {
        views.RefreshStoryboard(p);
    } else {
        // The count is held to 1..3 because it indexes si_Views.
        const int viewCount = std::clamp(p->pi_ViewCount, 1, 3);
        for (SampleInfo* t : TracksOf(p))
            for (int v = 0; v < viewCount; ++v)
                AdjustWindow(t->si_Views[v], oldLength, a, b, kind, factor, p->pi_Size);
        for (auto* r = FirstEntry<RangeListEntry>(&p->pi_RangeList); r; r = NextEntry(r))
            AdjustRange(r, oldLength, a, b, kind, factor, p->pi_Size);
        // Halve, Double and Scale leave the markers as they are.
        if (kind == BlockEditKind::Delete || kind == BlockEditKind::Insert || kind == BlockEditKind::Extract)
            AdjustMarkers(p, a, b, kind);
    }
    views.RefreshProjectInfoTexts(p);
}
