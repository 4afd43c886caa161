/*
 * Connects the mixer console to the layers below by storing its functions in the shared service
 * table, and takes them out again. Callers go through the table, so they need no mixer headers.
 * The install and remove functions mirror each other: an entry added to one belongs in the other
 * too, or it would still point at the mixer after removal.
 */
#include "mixer/MixerInstall.h"

#include "mixer/MixerMasterControls.h"
#include "mixer/MixerMeters.h"
#include "mixer/MixerProjects.h"
#include "mixer/MixerSkinFolder.h"
#include "mixer/MixerStartup.h"
#include "mixer/MixerStrips.h"
#include "mixer/MixerTrackControls.h"
#include "mixer/ProjectMixer.h"

#include "editing/EchoDialog.h"
#include "listeners/MixerServices.h"

void InstallMixerServices()
{
    // Taken by reference: the assignments must land in the shared table, not in a copy.
    MixerServices& services = GetMixerServices();
    services.MixerInit = &MixerInit;
    services.MixerExit = &MixerExit;
    services.MixerSkinExists = &MixerSkinExists;
    services.SetMixerProject = &SetMixerProject;
    services.GetMixerProject = &GetMixerProject;
    services.IsMixerOpen = &IsMixerOpen;
    services.AddMixerMeterValues = &QueueMeterLevels;
    services.MixerShowsTrack = &MixerShowsTrack;
    // The entry passes an int and ResetProjectMeters is given a bool, so any nonzero value counts
    // as a full reset.
    services.ResetMixerMeters = [](ProjektInfo* project, int full) { ResetProjectMeters(project, full != 0); };
    services.CreateProjectMixer = [](ProjektInfo* project) { CreateProjectMixer(project, kAnyMixerKey); };
    // The project goes: its meters too, which are kept by its address.
    services.DeleteProjectMixer = [](ProjektInfo* project) {
        // The meters need their own release: left behind, they could be found again by a new
        // project allocated at the same address.
        DeleteProjectMixer(project, true);
        ReleaseProjectMeters(project);
    };
    services.MixerRefreshTracks = &MixerRefreshTracks;
    services.MixerLoadProjectSettings = &MixerLoadProjectSettings;
    services.OpenMixerWindow = &OpenMixerWindow;
    services.MixerSetProject = &MakeProjectMixerCurrent;
    // Both entries run the same function, so a refresh costs as much as a rebuild.
    services.RebuildMixer = &RebuildProjectMixer;
    services.RefreshMixer = &RebuildProjectMixer;
    // The master faders, their link button and the aux returns from the
    // project; the smart preview plays at the project's master volumes.
    services.MixerUpdateMasterFaders = &MixerUpdateMasterFaders;
    // Copies the pointer stored just above, so it has to stay behind that assignment.
    services.SyncMixSwitch = services.MixerUpdateMasterFaders;
    services.OpenReverbSettings = &OpenBuiltInReverbSettings;
    services.GetMixerControlGroup = [](ProjektInfo* project, int32_t track, int32_t type) {
        return GetStripControlLink(project, track, type, false, nullptr);
    };
    services.SetTrackMixBit = &SetTrackMixBit;
}

void RemoveMixerServices()
{
    // From here on the entries are null, so a caller that may run after this has to test an entry
    // before it calls through it.
    MixerServices& services = GetMixerServices();
    services.MixerInit = nullptr;
    services.MixerExit = nullptr;
    services.MixerSkinExists = nullptr;
    services.SetMixerProject = nullptr;
    services.GetMixerProject = nullptr;
    services.IsMixerOpen = nullptr;
    services.AddMixerMeterValues = nullptr;
    services.MixerShowsTrack = nullptr;
    services.ResetMixerMeters = nullptr;
    services.CreateProjectMixer = nullptr;
    services.DeleteProjectMixer = nullptr;
    services.MixerRefreshTracks = nullptr;
    services.MixerLoadProjectSettings = nullptr;
    services.OpenMixerWindow = nullptr;
    services.MixerSetProject = nullptr;
    services.RebuildMixer = nullptr;
    services.RefreshMixer = nullptr;
    services.MixerUpdateMasterFaders = nullptr;
    services.SyncMixSwitch = nullptr;
    services.OpenReverbSettings = nullptr;
    services.GetMixerControlGroup = nullptr;
    services.SetTrackMixBit = nullptr;
}
