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

void NotifyObjectEvent(ProjektInfo* project, PlayListEntry* object, int32_t event)
{
    const ProgramListenerServices& s = Services();
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu()) {
        if (object && !project && s.FindVIPOfObject)
            project = s.FindVIPOfObject(object);
        accu->DispatchObjectEvent(event, object, project);
    }
    switch (event) {
    case 1:
        if (s.CloseDynamicFxDialogFor)
            s.CloseDynamicFxDialogFor(project, object);
        if (s.ForgetRecordingObject)
            s.ForgetRecordingObject(object);
        if (s.DropObjectFromFrameCache) {
            s.DropObjectFromFrameCache(0, object);
            s.DropObjectFromFrameCache(1, object);
        }
        break;
    case 10: {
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
    case 19:
        if (s.ReopenDynamicFxDialogFor)
            s.ReopenDynamicFxDialogFor(object);
        if (s.IsObjectsListWindowOpen && s.IsObjectsListWindowOpen() && s.RefreshObjectsListObject)
            s.RefreshObjectsListObject(object);
        break;
    default:
        break;
    }
}

void NotifyObjectValueEvent(ProjektInfo* project, PlayListEntry* object, int32_t event, int32_t value)
{
    const ProgramListenerServices& s = Services();
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu()) {
        if (object && !project && s.FindVIPOfObject)
            project = s.FindVIPOfObject(object);
        accu->DispatchObjectValueEvent(event, object, project, value);
    }
}

void NotifyProjectEvent(ProjektInfo* project, ProjektInfo* other, int32_t event, int32_t value)
{
    const ProgramListenerServices& s = Services();
    if (event != 37 && event != 38 && !IsValidProjektForNotify(project))
        return;
    if (other && !(s.IsVIPInList && s.IsVIPInList(other)))
        return;
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchProjectEvent(event, value, project);
    switch (event) {
    case 1:
        if (s.HasProjektView && s.HasProjektView(project) && s.MarkCurrentDiscProjektChanged)
            s.MarkCurrentDiscProjektChanged();
        break;
    case 20:
    case 21:
    case 22:
        if (s.CopyMidiProjectsForRange)
            s.CopyMidiProjectsForRange(project, other);
        break;
    case 23:
        if (s.ApplyOutputFormatToVideoMode)
            s.ApplyOutputFormatToVideoMode(project);
        break;
    case 24:
    case 25:
        if (s.RefreshProjectViews)
            s.RefreshProjectViews(project, 0);
        if (project && project->pi_Kind == PROJEKT_KIND_VIP && s.NotifyVipSelectors)
            s.NotifyVipSelectors();
        break;
    case 29:
        if (s.SyncSmartPreviewProject)
            s.SyncSmartPreviewProject(project);
        if (value != 2 && s.MixerUpdateMasterFaders)
            s.MixerUpdateMasterFaders(project);
        break;
    case 39:
        if (project && project->pi_Kind == PROJEKT_KIND_VIP && s.NotifyVipSelectors)
            s.NotifyVipSelectors();
        break;
    default:
        break;
    }
}

void NotifyPlayStateEvent(ProjektInfo* project, int32_t event)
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
    case 5:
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
    case 6:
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
            s.NotifyExportSwitch(6, project);
        if (s.IsGlobalViewFlag0Set && s.IsGlobalViewFlag0Set() && s.RedrawArrangement)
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
    case 28:
        if (s.NotifyExportSwitch)
            s.NotifyExportSwitch(28, project);
        break;
    default:
        break;
    }
    if (discStep && s.NotifyDiscMakerExport)
        s.NotifyDiscMakerExport(project, event);
    if (s.PostToMainWindow)
        s.PostToMainWindow(WM_APP_PLAYSTATE_DONE, 0, 0);
}

void NotifyMarkerEvent(ProjektInfo* project, MarkerListEntry* marker, int32_t event)
{
    const ProgramListenerServices& s = Services();
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchMarkerEvent(event, project, marker);
    if (event == 18 && s.IsObjectsListWindowOpen && s.IsObjectsListWindowOpen() && s.RefreshObjectsListMarker)
        s.RefreshObjectsListMarker(marker);
}

void NotifyApplicationStateEvent(int32_t event)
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
                NotifyObjectEvent(project, object, 10);
            object = next;
        }
        track = nextTrack;
    }
}
