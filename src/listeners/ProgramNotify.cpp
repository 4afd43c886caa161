/*
 * Passes program events on in two stages: the registered listeners hear them first, through the
 * registry when there is one, and then a fixed set of follow-ups runs in other subsystems through
 * their service tables. Object events meet in one shared dispatcher, which gets the project
 * already looked up or null. Project and play-state events are first checked against the model's
 * project lists and dropped whole when they fail. Value and application-state events go to
 * listeners alone.
 */
#include "listeners/ProgramNotify.h"

#include "model/records/ModelRecords.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ExportServices.h"
#include "listeners/TransportServices.h"
#include "listeners/MixerServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ModelServices.h"
#include "listeners/PictureServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/DiscServices.h"
#include "listeners/EffectPageServices.h"
#include "listeners/TvRecorderServices.h"
#include "core/DiagnosticsServices.h"

namespace {

constexpr uint32_t WM_APP_PLAYSTATE_DONE = 0x493; // WM_USER + 147

} // namespace

CGeneralProgramListenerAccu* GetProgramListenerAccu() { return GetAudioEngineServices().GetRegistry(); }

// Judges the pointer by membership in the list of arrangements or the list of wave projects. Null
// is turned away before either lookup.
bool IsValidProjektForNotify(ProjektInfo* project)
{
    if (!project)
        return false;
    return GetModelServices().IsVIPInList(project) || GetModelServices().IsWaveProjektInList(project);
}

namespace {
// Listeners run before the switch, so on Removed they hear of the object while its effect dialog
// and frame-cache entries have not yet been dropped by the steps below. Without a registry the
// follow-ups still run.
void DispatchObjectEvent(ProjektInfo* project, PlayListEntry* object, ObjectEvent event)
{
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchObjectEvent(event, object, project);
    switch (event) {
    case ObjectEvent::Removed:
        GetEffectPageServices().CloseDynamicFxDialogFor(project, object);
        GetAudioEngineServices().ForgetRecordingObject(object);
        if (GetPictureServices().DropObjectFromFrameCache) {
            GetPictureServices().DropObjectFromFrameCache(0, object);
            GetPictureServices().DropObjectFromFrameCache(1, object);
        }
        break;
    case ObjectEvent::MidiDataDuplicated: {
        // The entry itself is tested too: with no provider for the duplication, the object keeps
        // its present MIDI project.
        if (object && object->ple_SI && object->ple_SI->si_MediaFlags & MF_MIDI &&
            GetMusicServices().DuplicateMidiProject) {
            ProjektInfo* current = GetMainFrameServices().GetCurrentProject();
            if (ProjektInfo* copy = GetMusicServices().DuplicateMidiProject(object->ple_PI, current, 0xFFFF, 0xFFFF,
                                                                            1)) {
                // Project and sample must change together, because the sample record is taken from
                // the copy's own list. The lock comes last so that it applies to the new sample.
                // When no copy was made, all three steps are skipped.
                object->ple_PI = copy;
                object->ple_SI = FirstEntry<SampleInfo>(&copy->pi_SampleInfoList);
                GetModelServices().LockSample(object->ple_SI);
            }
        }
        // Runs for each MidiDataDuplicated event, even when nothing was copied, and works on the
        // current project, not on the one passed in.
        GetModelServices().CreateUndoProjekt(GetMainFrameServices().GetCurrentProject());
        break;
    }
    case ObjectEvent::CurrentChanged:
        GetEffectPageServices().ReopenDynamicFxDialogFor(object);
        if (GetDiagnosticsServices().IsObjectsListWindowOpen())
            GetDiagnosticsServices().RefreshObjectsListObject(object);
        break;
    default: break;
    }
}
} // namespace

// The search runs only with an object, no project and a registry. Without a registry the
// follow-ups receive the null project as it is.
void NotifyObjectEvent(ProjektInfo* project, PlayListEntry* object, ObjectEvent event)
{
    if (object && !project && GetProgramListenerAccu())
        project = GetModelServices().FindVIPOfObject(object);
    DispatchObjectEvent(project, object, event);
}

// Goes straight to the dispatcher, since NotifyObjectEvent would take the null project as a
// request to search. The Removed follow-ups still run.
void NotifyUnlinkedObjectRemoved(PlayListEntry* object) { DispatchObjectEvent(nullptr, object, ObjectEvent::Removed); }

// Without a registry nothing happens here, not even the search for the project.
void NotifyObjectValueEvent(ProjektInfo* project, PlayListEntry* object, ObjectEvent event, int32_t value)
{
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu()) {
        if (object && !project)
            project = GetModelServices().FindVIPOfObject(object);
        accu->DispatchObjectValueEvent(event, object, project, value);
    }
}

void NotifyProjectEvent(ProjektInfo* project, ProjektInfo* other, ProjectEvent event, int32_t value)
{
    // These two events skip the validity check, so their project may be null or not yet listed.
    // For every other event a null or unlisted project ends the call before listeners hear of it;
    // Deleted must therefore be sent while the project is still in a list.
    const bool sentWithoutProject = event == ProjectEvent::DocumentCreated || event == ProjectEvent::OpeningFromFile;
    if (!sentWithoutProject && !IsValidProjektForNotify(project))
        return;
    // The second project is optional, but when given it must be an arrangement: a wave project
    // fails here although it would pass as the first one. Listeners are not told about it.
    if (other && !GetModelServices().IsVIPInList(other))
        return;
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchProjectEvent(event, value, project);
    switch (event) {
    case ProjectEvent::Deleted:
        if (GetModelServices().HasProjektView(project))
            GetDiscServices().MarkCurrentDiscProjektChanged();
        break;
    case ProjectEvent::CopiedToClipboard:
    case ProjectEvent::CutToClipboard:
    case ProjectEvent::ObjectsInserted: GetMusicServices().CopyMidiProjectsForRange(project, other); break;
    case ProjectEvent::VideoFormatChanged: GetMonitorServices().ApplyOutputFormatToVideoMode(project); break;
    case ProjectEvent::Opened:
    case ProjectEvent::Created:
        GetViewServices().RefreshProjectViews(project, 0);
        if (project && project->pi_Kind == PROJEKT_KIND_VIP)
            GetViewServices().NotifyVipSelectors(project);
        break;
    case ProjectEvent::AudioSettingsChanged:
        GetMusicServices().SyncSmartPreviewProject(project);
        // The value tells which setting changed. A master-volume change leaves the faders alone;
        // any other value updates them.
        if (value != AUDIO_SETTINGS_MASTER_VOLUME)
            GetMixerServices().MixerUpdateMasterFaders(project);
        break;
    case ProjectEvent::WindowActivated:
        if (project && project->pi_Kind == PROJEKT_KIND_VIP)
            GetViewServices().NotifyVipSelectors(project);
        break;
    default: break;
    }
}

void NotifyPlayStateEvent(ProjektInfo* project, PlayStateEvent event)
{
    // Unlike most project events, a play-state event may come with a null project, which is passed
    // on as null. Only a non-null project found in neither list stops the call, and then the
    // closing message is not posted either.
    if (project && !IsValidProjektForNotify(project))
        return;
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchPlayStateEvent(event, project);
    GetMonitorServices().NotifyVideoOutputPlayState(project, event);
    GetViewServices().ViewPlayState(project, event, 0);

    bool discStep = true;
    switch (event) {
    case PlayStateEvent::Started:
        GetTvRecorderServices().NotifyRecorderBarPlayStart(project);
        GetTransportServices().UpdateTransportShuttleState();
        GetMusicServices().SongWizardShowPlaying();
        GetMusicServices().SetSmartPreviewActive(1);
        GetPictureServices().SetFrameCachePlayMode(0, 1);
        break;
    case PlayStateEvent::Stopped:
        GetTvRecorderServices().NotifyRecorderBarPlayStop(project);
        GetAudioEngineServices().RefreshPlayCursorAndMixer(project, 0, 0);
        GetMusicServices().SongWizardShowStopped();
        GetModelServices().EndTemporaryPlayback();
        GetTransportServices().UpdateTransportShuttleState();
        GetVideoServices().EndVideoEffectPreview(project);
        GetExportServices().NotifyExportSwitch(event, project);
        if (GetViewServices().RedrawArrangementAfterStop())
            GetViewServices().RedrawArrangement(project, 1);
        // Undoes the play mode set on Started before the caches are refreshed and their flags
        // reset.
        GetPictureServices().SetFrameCachePlayMode(0, 0);
        GetPictureServices().RefreshAllFrameCaches(1);
        GetPictureServices().ResetPictureCacheFlags();
        GetMusicServices().SetSmartPreviewActive(0);
        // While the engine reports that it is still stopping playback, the disc maker is not told
        // of this stop. Other events leave the flag true.
        discStep = !GetAudioEngineServices().IsStoppingPlayback();
        break;
    case PlayStateEvent::MainWindowMessage: GetExportServices().NotifyExportSwitch(event, project); break;
    default: break;
    }
    if (discStep)
        GetDiscServices().NotifyDiscMakerExport(project, event);
    GetMainFrameServices().PostToMainFrame(WM_APP_PLAYSTATE_DONE, 0, 0);
}

void NotifyMarkerEvent(ProjektInfo* project, MarkerListEntry* marker, MarkerEvent event)
{
    const DiagnosticsServices& s = GetDiagnosticsServices();
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchMarkerEvent(event, project, marker);
    if (event == MarkerEvent::Picked && s.IsObjectsListWindowOpen())
        s.RefreshObjectsListMarker(marker);
}

void NotifyApplicationStateEvent(ApplicationStateEvent event)
{
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
        accu->DispatchApplicationStateEvent(event);
}

// Sends one event per selected object over all tracks: with objects A, B and C on a track and A
// and C selected, two events go out. A null project is ignored.
void NotifyMidiObjectsDuplicated(ProjektInfo* project)
{
    if (!project)
        return;
    SampleInfo* track = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    while (track) {
        SampleInfo* nextTrack = NextEntry(track);
        PlayListEntry* object = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList);
        while (object) {
            // The successor is read before the event goes out, so the walk does not depend on the
            // object's own link afterwards.
            PlayListEntry* next = NextEntry(object);
            if (object->ple_Flags & PLE_SELECTED)
                NotifyObjectEvent(project, object, ObjectEvent::MidiDataDuplicated);
            object = next;
        }
        track = nextTrack;
    }
}
