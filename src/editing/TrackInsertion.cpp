/*
 * Adds, copies, deletes and clears tracks of an arrangement around the block held in RangeInfo.
 * New tracks are modelled on the first track, so a project without tracks gets none. Insertion and
 * deletion share one course: refresh the mixer, change the list, renumber where positions moved,
 * rebuild pairs and solo state, load the mixer settings, then mark and redraw the project. The
 * track count and block limits are read before the list changes, because the later steps compare
 * against the old state.
 */
#include "editing/TrackInsertion.h"

#include "editing/BlockEdit.h"
#include "editing/BlockEditFollow.h"
#include "editing/ObjectClipboard.h"

#include "core/List.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"
#include "listeners/ViewServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MixerServices.h"

#include <algorithm>
#include <cstring>

namespace {

// Also copies the view settings, which NewTrackLike leaves out. Returns null for a project without
// tracks.
SampleInfo* TrackLikeFirst(ProjektInfo* p)
{
    SampleInfo* first = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    SampleInfo* t = NewTrackLike(p, first);
    if (t && first)
        std::memcpy(t->si_Views, first->si_Views, sizeof t->si_Views);
    return t;
}

void RenumberTracks(ProjektInfo* p)
{
    int32_t i = 0;
    for (SampleInfo* t : TracksOf(p))
        SetTrackNumber(t, i++, false);
}

// Widens each shown band that holds the insert index by the tracks added,
// keeping it inside the track count.
void WidenShownBands(ProjektInfo* p, int32_t at, int32_t added)
{
    // In storyboard mode the bands stay as they are.
    if (GetViewServices().IsStoryboardDrawMode(p->pi_DrawMode))
        return;
    for (auto& band : p->pi_ShownTracks) {
        int32_t& first = band[0];
        int32_t& end = band[1];
        // An index equal to the band's end still counts as inside, so tracks added at its edge
        // become visible.
        if (at < first || at > end)
            continue;
        end += added;
        // A band that already reached past the old count is slid back. With 5 tracks, band 2 to 6
        // and 2 tracks added, the end becomes 8, one more than 7, so the band ends up as 1 to 7.
        if (end > p->pi_SampleInfoCount) {
            first = std::max(0, first - (end - p->pi_SampleInfoCount));
            end = p->pi_SampleInfoCount;
        }
    }
}

} // namespace

SampleInfo* NewTrackLike(ProjektInfo* p, SampleInfo* model)
{
    if (!p || !model)
        return nullptr;
    NewSampleParams r;
    r.Init();
    r.nsp_Length = int32_t(model->si_Size);
    r.nsp_Bits = model->si_Bits;
    r.nsp_MediaFlags = model->si_MediaFlags;
    SampleInfo* t = CreateSample(p, &r, nullptr, false);
    if (!t)
        return nullptr;
    t->si_Overview = nullptr;
    // The rate comes from the project, the channel count from the model.
    t->si_Rate = p->pi_Periods;
    t->si_Channels = model->si_Channels;
    GetAudioEngineServices().ResetProjectAudioSettings(p, t);
    std::memcpy(t->si_Name, model->si_Name, sizeof t->si_Name);
    return t;
}

void UpdateTrackPairsAndSolo(ProjektInfo* p)
{
    if (!p)
        return;
    SampleInfo* first = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    if (first && first->si_Channels == 1) {
        // An odd number of mono tracks gets one more at the end, so that the last left track has a
        // right one. With 3 tracks the new one gets number 3, and the flags run L, R, L, R.
        if (p->pi_SampleInfoCount % 2 == 1)
            if (SampleInfo* t = TrackLikeFirst(p)) {
                // Read before the node is added, since AddTailNode is handed the same counter.
                const int32_t number = p->pi_SampleInfoCount;
                AddTailNode(&p->pi_SampleInfoList, t, &p->pi_SampleInfoCount, 0);
                t->si_TrackNumber = number;
            }
        int32_t i = 0;
        for (SampleInfo* t : TracksOf(p)) {
            // Both side flags are cleared first, because inserting or deleting tracks can move a
            // track to the other side.
            t->si_MediaFlags &= ~(MF_TRACK_L | MF_TRACK_R);
            t->si_MediaFlags |= i++ % 2 == 0 ? MF_TRACK_L : MF_TRACK_R;
        }
    }
    // Two passes are needed: a solo track further down also silences the tracks above it.
    bool anySolo = false;
    for (SampleInfo* t : TracksOf(p))
        anySolo |= (t->si_Flags & SI_SOLO) != 0;
    for (SampleInfo* t : TracksOf(p))
        if (anySolo && !(t->si_Flags & SI_SOLO))
            t->si_Flags |= SI_SOLO_SILENCED;
        else
            t->si_Flags &= ~SI_SOLO_SILENCED;
}

// Count applies to appending alone. At the top the channel layout decides the number of tracks,
// behind the block its height does.
SampleInfo* InsertTracks(ProjektInfo* p, uint32_t flags, int32_t count)
{
    if (!p)
        return nullptr;
    MixerServices& mixer = GetMixerServices();
    mixer.MixerRefreshTracks(p);
    const int32_t oldCount = p->pi_SampleInfoCount;
    const int32_t oldSize = p->pi_Size;
    // The block is clamped to existing tracks. An empty project gives 0 to 0 and then fails on the
    // missing model track before the insert position is used.
    const int32_t firstBlock = std::clamp(p->RangeInfo.ri_FirstTrack, 0, std::max(0, oldCount - 1));
    const int32_t lastBlock = std::clamp(p->RangeInfo.ri_LastTrack, firstBlock, std::max(0, oldCount - 1));
    // Has to be asked before the insertion, while oldCount is still the real count.
    const bool showedAll = p->pi_ShownTracks[std::clamp(p->pi_ActiveView, 0, 2)][1] >= oldCount;
    SampleInfo* result = nullptr;
    int32_t at = 0;
    if (flags & INSERT_TRACKS_APPEND) {
        // The last old index is the one WidenShownBands looks for, so a band reaching the end of
        // the list grows with it.
        at = std::max(0, oldCount - 1);
        for (int32_t i = 0; i < count; ++i) {
            SampleInfo* t = TrackLikeFirst(p);
            if (!t)
                return nullptr;
            AddTailNode(&p->pi_SampleInfoList, t, &p->pi_SampleInfoCount, 0);
            t->si_TrackNumber = oldCount + i;
            if (!result)
                result = t;
        }
    } else if (flags & INSERT_TRACKS_AT_TOP) {
        SampleInfo* first = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        // One stereo track or two mono tracks, so the pairs below keep their sides.
        const int32_t n = first && first->si_Channels == 2 ? 1 : 2;
        for (int32_t i = 0; i < n; ++i) {
            SampleInfo* t = TrackLikeFirst(p);
            if (!t)
                return nullptr;
            AddHeadNode(&p->pi_SampleInfoList, t, &p->pi_SampleInfoCount, 0);
            // Each track goes in front of the one before, so the last one made is the top one.
            result = t;
        }
    } else {
        at = firstBlock;
        // A block of tracks 1 to 2 gets two new tracks at 3 and 4. Moving "after" along keeps them
        // in order.
        SampleInfo* after = GetProjektTrackAt(p, lastBlock);
        for (int32_t i = 0; i <= lastBlock - firstBlock; ++i) {
            SampleInfo* t = TrackLikeFirst(p);
            if (!t)
                return nullptr;
            InsertNode(&p->pi_SampleInfoList, t, after, &p->pi_SampleInfoCount);
            after = t;
            if (!result)
                result = t;
        }
    }
    // Appended tracks got their numbers above, and nothing before them moved.
    if (!(flags & INSERT_TRACKS_APPEND))
        RenumberTracks(p);
    if (flags & INSERT_TRACKS_WIDEN_BANDS)
        WidenShownBands(p, at, p->pi_SampleInfoCount - oldCount);
    if (flags & INSERT_TRACKS_COPY_OBJECTS) {
        SampleInfo* target = result;
        // Block track i goes to the i-th new track, counted from the first one, over the whole old
        // length.
        for (int32_t i = firstBlock; i <= lastBlock && target; ++i, target = NextEntry(target))
            CopyTrackRange(GetProjektTrackAt(p, i), target, 0, oldSize, OBJECT_COPY_WHOLE);
        if (showedAll)
            for (auto& band : p->pi_ShownTracks)
                band[1] = p->pi_SampleInfoCount;
    }
    mixer.MixerLoadProjectSettings(p);
    UpdateTrackPairsAndSolo(p);
    mixer.PrepareMixerTracks(p);
    MarkProjektChanged(p, __FILE__, __LINE__);
    RefreshProjektViews(p);
    (void)SaveWaveProjektHeader(p);
    if (flags & INSERT_TRACKS_UNDO)
        CreateUndoProjekt(p);
    return result;
}

int DeleteTracks(ProjektInfo* p, bool remove, bool closeGap, bool undo)
{
    if (!p)
        return 1;
    const int32_t oldSize = p->pi_Size;
    // The snapped limits are taken before tracks are removed, and serve both the clearing and the
    // closing of the gap.
    const int32_t a = SnapInCurrentView(p, p->RangeInfo.ri_Left);
    const int32_t b = SnapInCurrentView(p, p->RangeInfo.ri_Right);
    GetMixerServices().MixerRefreshTracks(p);
    const int32_t lastIndex = p->pi_SampleInfoCount - 1;
    const int32_t first = std::max(0, p->RangeInfo.ri_FirstTrack);
    const int32_t last = std::min(p->RangeInfo.ri_LastTrack, lastIndex);
    if (remove) {
        // Runs backwards so that the indexes still to come stay valid. Deleting 2 to 3 forwards
        // would turn track 3 into track 2 after the first step.
        for (int32_t i = last; i >= first; --i)
            if (SampleInfo* t = GetProjektTrackAt(p, i)) {
                // Unlinked first, so the list no longer holds the track when its buffers and
                // record go.
                RemoveNode(t, &p->pi_SampleInfoCount, 0);
                GetAudioEngineServices().FreeProjectAudioBuffers(t);
                DeleteOneSample(p, t);
            }
        RenumberTracks(p);
        for (auto& band : p->pi_ShownTracks) {
            band[0] = 0;
            band[1] = p->pi_SampleInfoCount;
        }
    } else {
        for (int32_t i = first; i <= last; ++i)
            RemoveTrackRange(GetProjektTrackAt(p, i), a, b, closeGap);
    }
    UpdateTrackPairsAndSolo(p);
    GetMixerServices().MixerLoadProjectSettings(p);
    if (undo)
        CreateUndoProjekt(p);
    if (closeGap) {
        p->RangeInfo.ri_Right = p->RangeInfo.ri_Left;
        // The arrangement gets shorter only if the block covers the whole track list. With one
        // track left out, that track's material still needs the old length.
        if (first == 0 && last == lastIndex) {
            p->pi_Size -= b - a;
            AdjustAfterBlockEdit(p, oldSize, a, b, BlockEditKind::Delete);
        }
    }
    p->RangeInfo.ri_FirstTrack = p->RangeInfo.ri_LastTrack = 0;
    MarkProjektChanged(p, __FILE__, __LINE__);
    RefreshProjektViews(p);
    (void)SaveWaveProjektHeader(p);
    if (remove)
        GetMixerServices().PrepareMixerTracks(p);
    return 1;
}
