/*
 * Stores the result of a frame analysis in scene markers on a project's marker list and reads it
 * back to tell strong cuts from weak ones. A record built by MakeSceneCutRecord goes as raw bytes
 * into a marker's parameter block through AddCallbackMarker. IsStrongSceneCut copies it out again,
 * and CountSceneCuts applies that test to the markers SceneCutMarkersFrom gathers.
 */
#include "video/SceneCutMarkers.h"

#include "core/List.h"
#include "model/Markers.h"
#include "pictures/ImageInfo.h"

#include <cstring>

namespace {

SceneCutRecord RecordOf(const MarkerListEntry* marker)
{
    SceneCutRecord record;
    std::memcpy(&record, marker->mle_Parameters, sizeof record);
    return record;
}

} // namespace

SceneCutRecord MakeSceneCutRecord(const CImageInfo& analysis, int64_t frame)
{
    SceneCutRecord record{};
    // Channel c fills slots 2c and 2c + 1, so slots 1, 3 and 5 all hold the same change;
    // IsStrongSceneCut reads slot 1.
    for (int c = 0; c < CImageInfo::kChannels; ++c) {
        record.scr_Values[2 * c] = static_cast<float>(analysis.Difference(c));
        record.scr_Values[2 * c + 1] = static_cast<float>(analysis.Change());
    }
    record.scr_Level = SCENE_CUT_LEVEL;
    record.scr_Frame = frame;
    record.scr_Kind = SCENE_CUT_ANALYSED;
    return record;
}

MarkerListEntry* AddCallbackMarker(ProjektInfo* project, int32_t position, const SceneCutRecord& record)
{
    if (!project)
        return nullptr;
    MarkerListEntry* marker = nullptr;
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m && !marker; m = NextEntry(m))
        if (m->mle_Type == MARKER_SCENE && m->mle_StartSample == position)
            marker = m;
    // Only an equal start position counts as the same cut; a marker found there stays in place and
    // just its record is overwritten.
    if (!marker) {
        MarkerPlacement at;
        at.mp_Position = at.mp_Position2 = position;
        marker = NewCursorEntry(project, MARKER_SCENE, &at, nullptr);
    }
    if (marker)
        std::memcpy(marker->mle_Parameters, &record, sizeof record);
    return marker;
}

bool IsStrongSceneCut(const MarkerListEntry* marker)
{
    if (!marker || marker->mle_Type != MARKER_SCENE)
        return false;
    const SceneCutRecord record = RecordOf(marker);
    // A record of another kind, such as 0 from the capture, passes without a look at its values.
    return record.scr_Kind != SCENE_CUT_ANALYSED || record.scr_Values[1] >= IMAGE_STRONG_CHANGE_SHARE;
}

int32_t CountSceneCuts(ProjektInfo* project, int32_t from, int32_t to)
{
    int32_t count = 0;
    // Both ends of the range count; a null project gives an empty list and so 0.
    for (const MarkerListEntry* m : SceneCutMarkersFrom(project, from))
        if (m->mle_StartSample <= to && IsStrongSceneCut(m))
            ++count;
    return count;
}

std::vector<const MarkerListEntry*> SceneCutMarkersFrom(ProjektInfo* project, int32_t from)
{
    std::vector<const MarkerListEntry*> markers;
    if (project)
        for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
            if (m->mle_Type == MARKER_SCENE && m->mle_StartSample >= from)
                markers.push_back(m);
    return markers;
}
