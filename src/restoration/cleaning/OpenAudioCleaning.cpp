/*
 * Runs the audio cleaning dialog on the current project's audio object, reached through a function
 * pointer that InstallAudioCleaning puts into the restoration services. Project and object are
 * settled first, and a missing one is reported before playback is touched. Both marker positions
 * are noted before the modal dialog and restored after it, followed by the redraw of tracks and
 * video.
 */
#include "restoration/cleaning/OpenAudioCleaning.h"

#include "restoration/cleaning/AudioCleaningDialog.h"

#include "audio/Playback.h"
#include "core/MainFrameServices.h"
#include "core/UiSink.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "shell/RestorationServices.h"
#include "platform/mfc/WinApp.h"

namespace {

// "The movie cannot be found", "Select an object."
constexpr UINT kNoMovie = 2073, kNoObject = 2069;
// The record and import screen.
constexpr int kFirstScreenMode = 0;
// Samples flagged exactly so carry no audio to clean.
constexpr uint32_t kNoAudioSampleFlags = 0x4000;
constexpr uint32_t kObjectSelected = 1;

// The first track's first object, selected, when it has a sample with audio.
void SelectFirstObject(ProjektInfo* project)
{
    // No later object is tried when the first does not qualify. The flags are compared as a whole:
    // 0x4000 alone is refused, 0x4001 passes.
    SampleInfo* track = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    PlayListEntry* object = track ? FirstEntry<PlayListEntry>(&track->si_PlayListEntryList) : nullptr;
    if (object && object->ple_SI && object->ple_SI->si_Flags != kNoAudioSampleFlags)
        object->ple_Flags |= kObjectSelected;
}

void MoveMarkerBack(ProjektInfo* project, MarkerListEntry* marker, int32_t position)
{
    if (marker && position >= 0)
        MoveCursorEntry(project, marker, position, 0, 0, nullptr);
}

} // namespace

void OpenAudioCleaningDialog(ProjektInfo* caller)
{
    GetViewServices().RemoveViewToolTip(caller);
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    if (!project) {
        ShowMessageId(kNoMovie, MB_ICONEXCLAMATION);
        return;
    }
    const int32_t start = GetStartMarkerPosition(project), end = GetEndMarkerPosition(project);
    PlayListEntry* object = GetCurrentAudioObject(project);
    // On other screens nothing gets selected for the user, and the missing object is reported
    // below.
    if (!object && GetMainFrameServices().GetMainScreenMode() == kFirstScreenMode) {
        SelectFirstObject(project);
        object = GetCurrentAudioObject(project);
    }
    if (!object) {
        ShowMessageId(kNoObject, MB_ICONEXCLAMATION);
        return;
    }
    StopPlaying();
    {
        // The fields are filled before InitSelection and DoModal, so both find project, object and
        // track in place.
        CDlgAudioCleaning dialog(AfxGetMainWnd());
        dialog.m_pProject = project;
        dialog.m_pObject = object;
        dialog.m_nNoiseSampleMark = start;
        dialog.m_pTrack = FindTrackOfObjectInProjekt(project, object);
        dialog.m_bMultiSelection = true;
        dialog.InitSelection();
        dialog.DoModal();
        // DoModal's result is ignored, so the markers go back after OK and Cancel alike. They are
        // looked up anew instead of being held as pointers across the dialog.
        MoveMarkerBack(project, FindStartMarker(project), start);
        MoveMarkerBack(project, FindEndMarker(project), end);
        GetViewServices().RedrawDirtyTracks(project);
        GetVideoServices().DrawVideoAtPlayCursor(project);
    }
}

void InstallAudioCleaning() { GetRestorationServices().OpenAudioCleaningDialog = &OpenAudioCleaningDialog; }

void RemoveAudioCleaning() { GetRestorationServices().OpenAudioCleaningDialog = nullptr; }
