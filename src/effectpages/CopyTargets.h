// The objects an effect page's "apply to all" reaches: every video or
// picture object of the arrangement other than the page's own, only the
// selected ones when asked. Each target is marked for redraw and its cached
// frames are dropped after the copy, at the page's frame-cache level.
#pragma once

#include "listeners/PictureServices.h"
#include "model/records/ModelRecords.h"
#include "video/VideoObjects.h"

constexpr uint32_t APPLY_TO_ALL_KINDS = MF_VIDEO | MF_PICTURE;
// The cached frames dropped after a change of the object's effects.
constexpr int FRAME_CACHE_EFFECTS_CHANGED = 2;

template <class Copy>
void CopyToEachTarget(ProjektInfo* project, PlayListEntry* source, bool onlySelected, int32_t cacheLevel, Copy&& copy)
{
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* target : ObjectsOf(track)) {
            if (target == source || !(ObjectMediaFlags(target) & APPLY_TO_ALL_KINDS))
                continue;
            if (onlySelected && !(target->ple_Flags & PLE_SELECTED))
                continue;
            copy(target);
            target->ple_Flags |= PLE_REDRAW;
            GetPictureServices().InvalidateObjectFrameCache(target, cacheLevel);
        }
}
