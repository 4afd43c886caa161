#include "views/ViewModes.h"

#include "views/ArrangerMouse.h"

namespace {

ViewModeEntry g_viewModes[kViewModeCount];

} // namespace

ViewModeEntry* GetViewModeEntry(int32_t drawMode)
{
    return drawMode >= 0 && drawMode < kViewModeCount ? &g_viewModes[drawMode] : nullptr;
}

void SetDefaultViewModes()
{
    constexpr uint32_t timeline = VM_CONTENTS | VM_OBJECT_BACKGROUND | VM_CAPTION_NAME;
    // Arranger, storyboard, the second arranger (left out of the cycle) and
    // the multi-line storyboard.
    constexpr uint64_t modes[kViewModeCount] = {
        timeline | VM_ARRANGER_DEFAULT, timeline | VM_SLIDES | VM_WND_STORYBOARD,
        timeline | VM_ARRANGER_ALT | VM_NO_CYCLE, timeline | VM_SLIDES | VM_WND_MLSTORYBOARD};
    for (int32_t mode = 0; mode < kViewModeCount; ++mode) {
        g_viewModes[mode].flags = static_cast<uint32_t>(modes[mode]);
        g_viewModes[mode].options = static_cast<uint32_t>(modes[mode] >> 32);
    }
}

uint64_t DrawModeBits(int32_t drawMode)
{
    const ViewModeEntry* entry = GetViewModeEntry(drawMode);
    return entry ? (static_cast<uint64_t>(entry->options) << 32) | entry->flags : 0;
}

bool DrawModeHas(int32_t drawMode, uint64_t bit) { return (DrawModeBits(drawMode) & bit) != 0; }

int32_t FirstDrawModeWith(uint64_t bit)
{
    for (int32_t mode = 0; mode < kViewModeCount; ++mode)
        if (DrawModeHas(mode, bit))
            return mode;
    return -1;
}

uint32_t GetViewModeFlags(const ProjektInfo* project)
{
    const ViewModeEntry* entry = project ? GetViewModeEntry(project->pi_DrawMode) : nullptr;
    return entry ? entry->flags : 0;
}

uint64_t GetViewDisplayOptions(const ProjektInfo* project)
{
    const ViewModeEntry* entry = project ? GetViewModeEntry(project->pi_DrawMode) : nullptr;
    return entry ? entry->displayOptions : 0;
}

void SetViewDisplayOptions(const ProjektInfo* project, uint64_t options)
{
    if (ViewModeEntry* entry = project ? GetViewModeEntry(project->pi_DrawMode) : nullptr)
        entry->displayOptions = options;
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
    // The mark of an overlap with the object before is read as selected
    // while a drag lasts, as it shows the cross-fade being made; a press
    // that moved nothing leaves the mark behind, and a cross-faded object
    // must not look selected after it.
    return object && ((object->ple_Flags & PLE_SELECTED) ||
                      ((object->ple_Flags3 & PLE3_OVERLAP_PREV) && GetGrabbedObject() != nullptr));
}
