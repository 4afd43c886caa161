/*
 * Fills and combines maps from object to track by comparing object pointers; the Build functions
 * start from an empty result, while CollectObjectTracks adds to what is there.
 */
#include "effectpages/ObjectTrackMaps.h"

namespace {
// The bucket count the maps start with.
constexpr size_t kBuckets = 9857;
} // namespace

void CollectObjectTracks(ObjectTrackMap& map, ProjektInfo* project)
{
    if (!project)
        return;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            map[object] = track;
}

void BuildObjectDifference(ObjectTrackMap& map, const ObjectTrackMap& a, const ObjectTrackMap& b)
{
    // The result is cleared before the inputs are read, so it must not be one of them.
    map.clear();
    map.reserve(kBuckets);
    for (const auto& [object, track] : a)
        if (!b.count(object))
            map.emplace(object, track);
}

void BuildOverlappingObjects(ObjectTrackMap& map, const ObjectTrackMap& a, const ObjectTrackMap& b)
{
    map.clear();
    map.reserve(kBuckets);
    // Touching is not overlapping: 0 to 100 and 100 to 200 do not match.
    for (const auto& [r, track] : a)
        for (const auto& [s, other] : b)
            if (s != r && other == track && s->ple_StartZeit < r->ple_EndZeit && r->ple_StartZeit < s->ple_EndZeit)
                map[s] = track;
}

void KeepCommonObjects(ObjectTrackMap& map, const ObjectTrackMap& a)
{
    std::erase_if(map, [&](const auto& entry) { return !a.count(entry.first); });
}
