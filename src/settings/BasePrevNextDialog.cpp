/*
 * Carries the parts of the stepping dialogs that need no template: choosing candidates, enabling
 * buttons, asking about a multiple selection and bringing the reached object into view. The dialog
 * template holds the PrevNextState and passes it in; AskLeaveMultiSelection is the one function
 * here that changes it. The prevnext functions at the end forward to the model and the views, so
 * that the template can call them without further headers.
 */
#include "settings/BasePrevNextDialog.h"

#include "core/StringTable.h"
#include "editing/Questions.h"
#include "listeners/ProgramNotify.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/ProjectAccessors.h"
#include "model/Groups.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"

#include <climits>

namespace {

constexpr UINT kLeaveSelectionText = 4264;
constexpr UINT kLeaveSelectionYes = 4265;
constexpr UINT kLeaveSelectionNo = 1583;
constexpr UINT kApplyToSelectionText = 4268;
constexpr UINT kEditSelected = 4266;
constexpr UINT kEditCurrent = 4267;
// ScrollViewToPosition centred; DrawObjectVideoFrame at a position.
constexpr int kPrevNextScrollCentred = 1;
constexpr int kPrevNextFrameAtPosition = 1;

void Enable(CWnd& dialog, UINT id, bool on)
{
    if (CWnd* item = dialog.GetDlgItem(id))
        item->EnableWindow(on);
}

} // namespace

bool IsPrevNextCandidate(const PrevNextState& state, PlayListEntry* object)
{
    // A mask of 0 matches no object, and an object without a sample is refused before its media
    // flags are read.
    return object && object != state.current && !IsGroupLeaderObject(object) && (object->ple_Flags & PLE_SELECTED) &&
           object->ple_SI && (object->ple_SI->si_MediaFlags & state.mediaMask);
}

void EnablePrevNextButtons(CWnd& dialog, const PrevNextState& state)
{
    // Without a track the buttons keep their present state; they are not disabled.
    if (!state.track)
        return;
    const bool shown = state.current && state.project;
    // GetNext serves here only as a probe: a button is enabled when a step in its direction would
    // find an object.
    Enable(dialog, IDC_PREVNEXT_NEXT, shown && prevnext::GetNext(state.current, state.mediaMask, false));
    Enable(dialog, IDC_PREVNEXT_PREVIOUS, shown && prevnext::GetNext(state.current, state.mediaMask, true));
    Enable(dialog, IDC_PREVNEXT_OBJECT_NAME, shown);
    Enable(dialog, IDC_PREVNEXT_OBJECT_INFO, shown);
    Enable(dialog, IDC_PREVNEXT_FROM_PREVIOUS, shown && state.previous);
}

bool AskLeaveMultiSelection(PrevNextState& state)
{
    if (!state.multiSelection || state.selected.empty())
        return true;
    if (AskYesNoRemembered("HandleMultiselectionNextObject", StringTableText(kLeaveSelectionText), kLeaveSelectionYes,
                           kLeaveSelectionNo, false) != 1)
        return false;
    // With the list empty, later steps no longer ask, and OK skips its multiple-selection part
    // although multiSelection stays true.
    state.selected.clear();
    return true;
}

bool AskApplyToSelection() { return AskEditSelected(kApplyToSelectionText, kEditCurrent); }

bool AskEditSelected(UINT textId, UINT secondButton)
{
    std::string question = StringTableText(textId);
    // Each pass replaces the first "%s" still left, so the first takes kEditSelected and the
    // second the other button. A text with fewer placeholders is used as it is.
    for (UINT button : {kEditSelected, secondButton})
        if (const size_t at = question.find("%s"); at != std::string::npos)
            question.replace(at, 2, StringTableText(button));
    return AskYesNoRemembered("HandleMultiselectionDialog", question, kEditSelected, secondButton, false) == 1;
}

// The old selection is cleared before the new group is marked, or the new marks would be lost with
// it. Redrawing comes last, after flags, notification and scrolling.
void SelectSteppedObject(const PrevNextState& state)
{
    if (!state.project || !state.current)
        return;
    (void)ClearSelectionGetLastSelected(state.project, nullptr);
    (void)SetGroupFlags(state.project, state.current, PLE_SELECTED);
    state.current->ple_Flags |= PLE_REDRAW;
    NotifyObjectEvent(state.project, state.current, ObjectEvent::CurrentChanged);
    GetViewServices().ResetTrackObjectStates(state.project);
    ScrollViewToObject(state.project, state.current);
    GetViewServices().RedrawDirtyTracks(state.project);
}

void ShowObjectStartFrame(PlayListEntry* object)
{
    if (object)
        GetVideoServices().DrawObjectVideoFrame(object, object->ple_StartZeit, kPrevNextFrameAtPosition);
}

void ScrollViewToObject(ProjektInfo* project, PlayListEntry* object)
{
    if (project && object)
        GetViewServices().ScrollViewToPosition(project, object->ple_StartZeit, kPrevNextScrollCentred);
}

namespace prevnext {

SampleInfo* FindTrackOf(ProjektInfo* project, PlayListEntry* object)
{
    // A null result makes StepToObject refuse and EnablePrevNextButtons do nothing.
    return project && object ? FindTrackOfObjectInProjekt(project, object) : nullptr;
}

PlayListEntry* GetNext(PlayListEntry* object, uint32_t mask, bool backward)
{
    return GetNextObjectWithFlags(object, mask, backward);
}

void RedrawDirtyTracks(ProjektInfo* project) { GetViewServices().RedrawDirtyTracks(project); }

// The template takes the copy when the dialog opens, then commits it at OK or reverts to it at
// Cancel.
ProjektInfo* TakeUndoCopy(ProjektInfo* project) { return MarkCurrentUndoProjekt(project); }
void CommitUndo(ProjektInfo* project, ProjektInfo* copy) { CommitUndoProjekt(project, copy); }
void RevertUndo(ProjektInfo* project, ProjektInfo* copy) { RevertToUndoProjekt(project, copy); }

} // namespace prevnext
