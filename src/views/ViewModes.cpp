#include "views/ViewModes.h"

namespace {

ViewModeEntry g_viewModes[kViewModeCount];

} // namespace

ViewModeEntry* GetViewModeEntry(int32_t drawMode)
{
    return drawMode >= 0 && drawMode < kViewModeCount ? &g_viewModes[drawMode] : nullptr;
}

void SetDefaultViewModes()
{
    for (ViewModeEntry& entry : g_viewModes)
        entry.flags = VM_CONTENTS | VM_OBJECT_BACKGROUND | VM_CAPTION_NAME;
}

uint32_t GetViewModeFlags(const ProjektInfo* project)
{
    const ViewModeEntry* entry = project ? GetViewModeEntry(project->pi_DrawMode) : nullptr;
    return entry ? entry->flags : 0;
}

bool IsProjectInSlideLayout(const ProjektInfo* project) { return (GetViewModeFlags(project) & VM_SLIDES) != 0; }

bool IsStoryboardViewMode(int32_t trackNumber, const ProjektInfo* project)
{
    return IsProjectInSlideLayout(project) && trackNumber == 0;
}

bool IsObjectInStoryboardMode(const SampleInfo* track, const ProjektInfo* project)
{
    return track && IsStoryboardViewMode(track->si_TrackNumber, project);
}

bool IsObjectSelected(const PlayListEntry* object)
{
    return object &&
           ((object->ple_Flags & PLE_SELECTED) || (object->ple_Flags3 & PLE3_OVERLAP_PREV) /* read as selected */);
}
