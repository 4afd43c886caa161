/*
 * Turns the marker commands into searches, moves and insertions in the project's marker list,
 * followed by a redraw of the markers in the views. A numbered marker is identified by its type
 * and by its number written as text, which is how the set and move commands meet on the same
 * entry.
 */
#include "shell/MarkerCommands.h"

#include "shell/CommandStateRules.h"
#include "shell/DocumentHostServices.h"
#include "shell/RenameDlg.h"

#include "editing/ObjectClipboard.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/WinApp.h"
#include "listeners/ViewServices.h"

#include <string>

namespace {

constexpr int32_t kNumberedMarkerType = 5;

void RedrawMarkers(ProjektInfo* project) { GetViewServices().DrawMarkersInViews(project); }

} // namespace

void SetNumberedMarker(ProjektInfo* project, int32_t number, bool atPlayCursor)
{
    if (!project)
        return;
    const std::string name = number == kNamedMarker ? AskNewName(AfxGetMainWnd(), 0, nullptr) : std::to_string(number);
    // An empty name from the dialog ends the command with the project untouched.
    if (name.empty())
        return;
    const int32_t position = atPlayCursor ? GetSnappedPlayCursor(project) : project->RangeInfo.ri_Left;
    // A name is used once: setting marker 3 again moves the entry named "3" instead of adding a
    // second one.
    if (MarkerListEntry* marker = FindCursorEntry(project, kNumberedMarkerType, name.c_str())) {
        MoveCursorEntry(project, marker, position, 0, 0, nullptr);
    } else {
        MarkerPlacement placement;
        placement.mp_Position = placement.mp_Position2 = position;
        placement.mp_Name = name.c_str();
        (void)NewCursorEntry(project, kNumberedMarkerType, &placement, nullptr);
    }
    RedrawMarkers(project);
}

void MoveStartMarkerToNumberedMarker(ProjektInfo* project, int32_t number)
{
    MarkerListEntry* marker = project ? FindCursorEntry(project, kNumberedMarkerType, std::to_string(number).c_str())
                                      : nullptr;
    // The start marker is looked up only when the numbered one exists, so one test of start covers
    // a null project and either missing marker.
    MarkerListEntry* start = marker ? FindStartMarker(project) : nullptr;
    if (!start)
        return;
    MoveCursorEntry(project, start, marker->mle_StartSample, 0, 0, nullptr);
    RedrawMarkers(project);
}

void MarkRangeWithMarkers(ProjektInfo* project)
{
    // Equal ends mean that no range is marked.
    if (!project || project->RangeInfo.ri_Left == project->RangeInfo.ri_Right)
        return;
    (void)SetStartEndMarkers(project, project->RangeInfo.ri_Left, project->RangeInfo.ri_Right);
    RedrawMarkers(project);
}

void UpdateMarkerCommand(ProjektInfo* project, CCmdUI* state) { state->Enable(!IsStoryboardDrawMode(project)); }
