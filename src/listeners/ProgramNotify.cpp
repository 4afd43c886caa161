#include "listeners/ProgramNotify.h"

#include "model/records/ModelRecords.h"
#include "listeners/GeneralProgramListenerAccu.h"

namespace {

constexpr uint32_t WM_APP_PLAYSTATE_DONE = 0x493; // WM_USER + 147

const ProgramListenerServices& Services() { return GetProgramListenerServices(); }
const ListenerModelServices& Model() { return GetListenerModelServices(); }

} // namespace

CGeneralProgramListenerAccu* GetProgramListenerAccu() { return Call(GetListenerEngineServices().GetRegistry, nullptr); }

bool IsValidProjektForNotify(ProjektInfo* project)
{
    if (!project)
        return false;
    return Call(Model().IsVIPInList, false, project) || Call(Model().IsWaveProjektInList, false, project);
}

namespace {
void DispatchObjectEvent(ProjektInfo* project, PlayListEntry* object, ObjectEvent event)
{
    const ProgramListenerServices& s = Services();
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchObjectEvent(event, object, project);
    switch (event) {
    case ObjectEvent::Removed:
        Call(s.CloseDynamicFxDialogFor, project, object);
        Call(s.ForgetRecordingObject, object);
        if (s.DropObjectFromFrameCache) {
            s.DropObjectFromFrameCache(0, object);
            s.DropObjectFromFrameCache(1, object);
        }
        break;
    case ObjectEvent::MidiDataDuplicated: {
        if (object && object->ple_SI && object->ple_SI->si_MediaFlags & MF_MIDI && s.DuplicateMidiProject) {
            ProjektInfo* current = Call(s.GetCurrentProject, nullptr);
            if (ProjektInfo* copy = s.DuplicateMidiProject(object->ple_PI, current, 0xFFFF, 0xFFFF, 1)) {
                object->ple_PI = copy;
                object->ple_SI = FirstEntry<SampleInfo>(&copy->pi_SampleInfoList);
                Call(Model().LockSample, object->ple_SI);
            }
        }
        Call(Model().CreateUndoProjekt, Call(s.GetCurrentProject, nullptr));
        break;
    }
    case ObjectEvent::CurrentChanged:
        Call(s.ReopenDynamicFxDialogFor, object);
        if (Call(s.IsObjectsListWindowOpen, false))
            Call(s.RefreshObjectsListObject, object);
        break;
    default: break;
    }
}
} // namespace

void NotifyObjectEvent(ProjektInfo* project, PlayListEntry* object, ObjectEvent event)
{
    if (object && !project && GetProgramListenerAccu())
        project = Call(Model().FindVIPOfObject, nullptr, object);
    DispatchObjectEvent(project, object, event);
}

void NotifyUnlinkedObjectRemoved(PlayListEntry* object) { DispatchObjectEvent(nullptr, object, ObjectEvent::Removed); }

void NotifyObjectValueEvent(ProjektInfo* project, PlayListEntry* object, ObjectEvent event, int32_t value)
{
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu()) {
        if (object && !project)
            project = Call(Model().FindVIPOfObject, nullptr, object);
        accu->DispatchObjectValueEvent(event, object, project, value);
    }
}

void NotifyProjectEvent(ProjektInfo* project, ProjektInfo* other, ProjectEvent event, int32_t value)
{
    const ProgramListenerServices& s = Services();
    const bool sentWithoutProject = event == ProjectEvent::DocumentCreated || event == ProjectEvent::OpeningFromFile;
    if (!sentWithoutProject && !IsValidProjektForNotify(project))
        return;
    if (other && !Call(Model().IsVIPInList, false, other))
        return;
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchProjectEvent(event, value, project);
    switch (event) {
    case ProjectEvent::Deleted:
        if (Call(Model().HasProjektView, false, project))
            Call(s.MarkCurrentDiscProjektChanged);
        break;
    case ProjectEvent::CopiedToClipboard:
    case ProjectEvent::CutToClipboard:
    case ProjectEvent::ObjectsInserted: Call(s.CopyMidiProjectsForRange, project, other); break;
    case ProjectEvent::VideoFormatChanged: Call(s.ApplyOutputFormatToVideoMode, project); break;
    case ProjectEvent::Opened:
    case ProjectEvent::Created:
        Call(s.RefreshProjectViews, project, 0);
        if (project && project->pi_Kind == PROJEKT_KIND_VIP)
            Call(s.NotifyVipSelectors);
        break;
    case ProjectEvent::AudioSettingsChanged:
        Call(s.SyncSmartPreviewProject, project);
        if (value != AUDIO_SETTINGS_MASTER_VOLUME)
            Call(s.MixerUpdateMasterFaders, project);
        break;
    case ProjectEvent::WindowActivated:
        if (project && project->pi_Kind == PROJEKT_KIND_VIP)
            Call(s.NotifyVipSelectors);
        break;
    default: break;
    }
}

void NotifyPlayStateEvent(ProjektInfo* project, PlayStateEvent event)
{
    const ProgramListenerServices& s = Services();
    if (project && !IsValidProjektForNotify(project))
        return;
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchPlayStateEvent(event, project);
    Call(s.NotifyVideoOutputPlayState, project, event);
    Call(s.ViewPlayState, project, event, 0);

    bool discStep = true;
    switch (event) {
    case PlayStateEvent::Started:
        Call(s.NotifyRecorderBarPlayStart, project);
        Call(s.UpdateTransportShuttleState);
        Call(s.SongWizardShowPlaying);
        Call(s.SetSmartPreviewActive, 1);
        Call(s.SetFrameCachePlayMode, 0, 1);
        break;
    case PlayStateEvent::Stopped:
        Call(s.NotifyRecorderBarPlayStop, project);
        Call(s.RefreshPlayCursorAndMixer, project, 0, 0);
        Call(s.SongWizardShowStopped);
        Call(s.EndTemporaryPlayback);
        Call(s.UpdateTransportShuttleState);
        Call(s.EndVideoEffectPreview, project);
        Call(s.NotifyExportSwitch, event, project);
        if (Call(s.RedrawArrangementAfterStop, false))
            Call(s.RedrawArrangement, project, 1);
        Call(s.SetFrameCachePlayMode, 0, 0);
        Call(s.RefreshAllFrameCaches, 1);
        Call(s.ResetPictureCacheFlags);
        Call(s.SetSmartPreviewActive, 0);
        discStep = !Call(s.IsStoppingPlayback, false);
        break;
    case PlayStateEvent::MainWindowMessage: Call(s.NotifyExportSwitch, event, project); break;
    default: break;
    }
    if (discStep)
        Call(s.NotifyDiscMakerExport, project, event);
    Call(s.PostToMainWindow, WM_APP_PLAYSTATE_DONE, 0, 0);
}

void NotifyMarkerEvent(ProjektInfo* project, MarkerListEntry* marker, MarkerEvent event)
{
    const ProgramListenerServices& s = Services();
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchMarkerEvent(event, project, marker);
    if (event == MarkerEvent::Picked && Call(s.IsObjectsListWindowOpen, false))
        Call(s.RefreshObjectsListMarker, marker);
}

void NotifyApplicationStateEvent(ApplicationStateEvent event)
{
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchApplicationStateEvent(event);
}

void NotifyMidiObjectsDuplicated(ProjektInfo* project)
{
    if (!project)
        return;
    SampleInfo* track = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    while (track) {
        SampleInfo* nextTrack = NextEntry(track);
        PlayListEntry* object = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList);
        while (object) {
            PlayListEntry* next = NextEntry(object);
            if (object->ple_Flags & PLE_SELECTED)
                NotifyObjectEvent(project, object, ObjectEvent::MidiDataDuplicated);
            object = next;
        }
        track = nextTrack;
    }
}
