#include "listeners/ProgramNotify.h"

#include "model/records/ModelRecords.h"
#include "listeners/GeneralProgramListenerAccu.h"

namespace {

constexpr uint32_t WM_APP_PLAYSTATE_DONE = 0x493; // WM_USER + 147

ProgramListenerServices& Services()
{
    static ProgramListenerServices services;
    return services;
}

} // namespace

ProgramListenerServices& GetProgramListenerServices() { return Services(); }

CGeneralProgramListenerAccu* GetProgramListenerAccu()
{
    return Services().GetRegistry ? Services().GetRegistry() : nullptr;
}

bool IsValidProjektForNotify(ProjektInfo* project)
{
    const ProgramListenerServices& s = Services();
    if (!project)
        return false;
    return (s.IsVIPInList && s.IsVIPInList(project)) || (s.IsWaveProjektInList && s.IsWaveProjektInList(project));
}

void NotifyObjectEvent(ProjektInfo* project, PlayListEntry* object, ObjectEvent event)
{
    const ProgramListenerServices& s = Services();
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu()) {
        if (object && !project && s.FindVIPOfObject)
            project = s.FindVIPOfObject(object);
        accu->DispatchObjectEvent(event, object, project);
    }
    switch (event) {
    case ObjectEvent::Removed:
        if (s.CloseDynamicFxDialogFor)
            s.CloseDynamicFxDialogFor(project, object);
        if (s.ForgetRecordingObject)
            s.ForgetRecordingObject(object);
        if (s.DropObjectFromFrameCache) {
            s.DropObjectFromFrameCache(0, object);
            s.DropObjectFromFrameCache(1, object);
        }
        break;
    case ObjectEvent::MidiDataDuplicated: {
        if (object && object->ple_SI && object->ple_SI->si_MediaFlags & MF_MIDI && s.DuplicateMidiProject) {
            ProjektInfo* current = s.GetCurrentProject ? s.GetCurrentProject() : nullptr;
            if (ProjektInfo* copy = s.DuplicateMidiProject(object->ple_PI, current, 0xFFFF, 0xFFFF, 1)) {
                object->ple_PI = copy;
                object->ple_SI = FirstEntry<SampleInfo>(&copy->pi_SampleInfoList);
                if (s.LockSample)
                    s.LockSample(object->ple_SI);
            }
        }
        if (s.CreateUndoProjekt)
            s.CreateUndoProjekt(s.GetCurrentProject ? s.GetCurrentProject() : nullptr);
        break;
    }
    case ObjectEvent::CurrentChanged:
        if (s.ReopenDynamicFxDialogFor)
            s.ReopenDynamicFxDialogFor(object);
        if (s.IsObjectsListWindowOpen && s.IsObjectsListWindowOpen() && s.RefreshObjectsListObject)
            s.RefreshObjectsListObject(object);
        break;
    default:
        break;
    }
}

void NotifyObjectValueEvent(ProjektInfo* project, PlayListEntry* object, ObjectEvent event, int32_t value)
{
    const ProgramListenerServices& s = Services();
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu()) {
        if (object && !project && s.FindVIPOfObject)
            project = s.FindVIPOfObject(object);
        accu->DispatchObjectValueEvent(event, object, project, value);
    }
}

void NotifyProjectEvent(ProjektInfo* project, ProjektInfo* other, ProjectEvent event, int32_t value)
{
    const ProgramListenerServices& s = Services();
    const bool sentWithoutProject = event == ProjectEvent::DocumentCreated || event == ProjectEvent::OpeningFromFile;
    if (!sentWithoutProject && !IsValidProjektForNotify(project))
        return;
    if (other && !(s.IsVIPInList && s.IsVIPInList(other)))
        return;
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchProjectEvent(event, value, project);
    switch (event) {
    case ProjectEvent::Deleted:
        if (s.HasProjektView && s.HasProjektView(project) && s.MarkCurrentDiscProjektChanged)
            s.MarkCurrentDiscProjektChanged();
        break;
    case ProjectEvent::CopiedToClipboard:
    case ProjectEvent::CutToClipboard:
    case ProjectEvent::ObjectsInserted:
        if (s.CopyMidiProjectsForRange)
            s.CopyMidiProjectsForRange(project, other);
        break;
    case ProjectEvent::VideoFormatChanged:
        if (s.ApplyOutputFormatToVideoMode)
            s.ApplyOutputFormatToVideoMode(project);
        break;
    case ProjectEvent::Opened:
    case ProjectEvent::Created:
        if (s.RefreshProjectViews)
            s.RefreshProjectViews(project, 0);
        if (project && project->pi_Kind == PROJEKT_KIND_VIP && s.NotifyVipSelectors)
            s.NotifyVipSelectors();
        break;
    case ProjectEvent::AudioSettingsChanged:
        if (s.SyncSmartPreviewProject)
            s.SyncSmartPreviewProject(project);
        if (value != AUDIO_SETTINGS_MASTER_VOLUME && s.MixerUpdateMasterFaders)
            s.MixerUpdateMasterFaders(project);
        break;
    case ProjectEvent::WindowActivated:
        if (project && project->pi_Kind == PROJEKT_KIND_VIP && s.NotifyVipSelectors)
            s.NotifyVipSelectors();
        break;
    default:
        break;
    }
}

void NotifyPlayStateEvent(ProjektInfo* project, PlayStateEvent event)
{
    const ProgramListenerServices& s = Services();
    if (project && !IsValidProjektForNotify(project))
        return;
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchPlayStateEvent(event, project);
    if (s.NotifyVideoOutputPlayState)
        s.NotifyVideoOutputPlayState(project, event);
    if (s.ViewPlayState)
        s.ViewPlayState(project, event, 0);

    bool discStep = true;
    switch (event) {
    case PlayStateEvent::Started:
        if (s.NotifyRecorderBarPlayStart)
            s.NotifyRecorderBarPlayStart(project);
        if (s.UpdateTransportShuttleState)
            s.UpdateTransportShuttleState();
        if (s.SongWizardShowPlaying)
            s.SongWizardShowPlaying();
        if (s.SetSmartPreviewActive)
            s.SetSmartPreviewActive(1);
        if (s.SetFrameCachePlayMode)
            s.SetFrameCachePlayMode(0, 1);
        break;
    case PlayStateEvent::Stopped:
        if (s.NotifyRecorderBarPlayStop)
            s.NotifyRecorderBarPlayStop(project);
        if (s.RefreshPlayCursorAndMixer)
            s.RefreshPlayCursorAndMixer(project, 0, 0);
        if (s.SongWizardShowStopped)
            s.SongWizardShowStopped();
        if (s.EndTemporaryPlayback)
            s.EndTemporaryPlayback();
        if (s.UpdateTransportShuttleState)
            s.UpdateTransportShuttleState();
        if (s.EndVideoEffectPreview)
            s.EndVideoEffectPreview(project);
        if (s.NotifyExportSwitch)
            s.NotifyExportSwitch(event, project);
        if (s.RedrawArrangementAfterStop && s.RedrawArrangementAfterStop() && s.RedrawArrangement)
            s.RedrawArrangement(project, 1);
        if (s.SetFrameCachePlayMode)
            s.SetFrameCachePlayMode(0, 0);
        if (s.RefreshAllFrameCaches)
            s.RefreshAllFrameCaches(1);
        if (s.ResetPictureCacheFlags)
            s.ResetPictureCacheFlags();
        if (s.SetSmartPreviewActive)
            s.SetSmartPreviewActive(0);
        discStep = !(s.IsStoppingPlayback && s.IsStoppingPlayback());
        break;
    case PlayStateEvent::MainWindowMessage:
        if (s.NotifyExportSwitch)
            s.NotifyExportSwitch(event, project);
        break;
    default:
        break;
    }
    if (discStep && s.NotifyDiscMakerExport)
        s.NotifyDiscMakerExport(project, event);
    if (s.PostToMainWindow)
        s.PostToMainWindow(WM_APP_PLAYSTATE_DONE, 0, 0);
}

void NotifyMarkerEvent(ProjektInfo* project, MarkerListEntry* marker, MarkerEvent event)
{
    const ProgramListenerServices& s = Services();
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchMarkerEvent(event, project, marker);
    if (event == MarkerEvent::Picked && s.IsObjectsListWindowOpen && s.IsObjectsListWindowOpen() &&
        s.RefreshObjectsListMarker)
        s.RefreshObjectsListMarker(marker);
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
