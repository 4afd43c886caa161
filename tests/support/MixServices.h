// Empties every table the mixer calls up through, as a test that filled
// entries of several providers leaves them.
#pragma once

#include "audio/MixHooks.h"
#include "listeners/ViewServices.h"
#include "listeners/MusicServices.h"
#include "audio/ShellServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ExportServices.h"
#include "listeners/TransportServices.h"
#include "core/SettingsServices.h"
#include "listeners/MixerServices.h"
#include "audio/EffectServices.h"
#include "listeners/ModelServices.h"
#include "audio/TempoServices.h"

// Resets the listed callbacks in the shared service tables to null, so that what one test
// installed does not carry over into the next. Each getter gives access to a table that outlives
// the call, and the assignments change that table in place. Earlier values are not saved, so a
// test that needs a callback installs it after this call. Calling it twice does no harm, and the
// order of the lines does not matter.
inline void ClearMixServices()
{
    GetModelServices().GetActiveCurve = nullptr;
    GetModelServices().GetTimeFactor = nullptr;
    GetModelServices().NewMarker = nullptr;
    GetModelServices().GetDspMarkers = nullptr;
    GetModelServices().SetDspMarkers = nullptr;
    GetModelServices().SyncLinkedObjects = nullptr;
    GetModelServices().RemovePlayListEntry = nullptr;
    GetModelServices().SetSampleSize = nullptr;
    // Entries of one table are not kept together: this view entry stands among model ones, and
    // GetPlayCursorPos of the same table follows further down.
    GetViewServices().UpdateTrackOverlaps = nullptr;
    GetModelServices().FindCurrentObject = nullptr;
    GetAudioEngineServices().GetPlayingProject = nullptr;
    GetExportServices().IsExportRunning = nullptr;
    GetAudioEngineServices().AddPlayPositionEntry = nullptr;
    GetAudioEngineServices().PositionHistoryWanted = nullptr;
    GetViewServices().GetPlayCursorPos = nullptr;
    GetShellServices().NotifyPlayStateEvent = nullptr;
    GetAudioEngineServices().RequestPlayStop = nullptr;
    GetExportServices().GetExportFrameRate = nullptr;
    GetAudioEngineServices().CloseAllPlayUnits = nullptr;
    GetAudioEngineServices().PrepareUnitForProject = nullptr;
    // Just the entries named in this function are reset. A callback newly added to a table keeps
    // its value from test to test until it gets a line of its own here.
    GetEffectServices().StartUnitEffects = nullptr;
    GetAudioEngineServices().SetPlayingProject = nullptr;
    GetAudioEngineServices().TrackShowsInput = nullptr;
    GetAudioEngineServices().AdvanceTrackInputRing = nullptr;
    GetEffectServices().ReadThroughSourceChain = nullptr;
    GetEffectServices().RunObjectOutputChain = nullptr;
    GetEffectServices().StopObjectChains = nullptr;
    GetEffectServices().HasActiveTailEffect = nullptr;
    GetEditingServices().ProcessDxChain = nullptr;
    GetEditingServices().ReleaseDxChain = nullptr;
    GetEffectServices().RunMasterSourceChain = nullptr;
    GetEffectServices().RunMasterOutputChain = nullptr;
    GetEffectServices().StopProjectChains = nullptr;
    GetEffectServices().GetMasterTempoFactor = nullptr;
    GetTempoServices().CopySourceBeatMarkers = nullptr;
    GetEffectServices().GetMasterTempoState = nullptr;
    GetEffectServices().ObjectConverterOn = nullptr;
    GetEffectServices().StartAudioEffectsForPlayback = nullptr;
    GetEffectServices().StopAudioEffectsForPlayback = nullptr;
    // These are plain assignments that wait for nothing, so call this when no other thread is
    // using the tables.
    GetEditingServices().StartAM = nullptr;
    GetEditingServices().PreviewOfflineBuffer = nullptr;
    GetEditingServices().StopAM = nullptr;
    GetMixerServices().MixerShowsTrack = nullptr;
    GetMixerServices().AddMixerMeterValues = nullptr;
    GetMixerServices().MixerSetProject = nullptr;
    GetTransportServices().PreviewControlAction = nullptr;
    GetMixerServices().GetMixerTrack = nullptr;
    GetMixerServices().SetMixerConsoleMeters = nullptr;
    GetMusicServices().MidiActive = nullptr;
    GetMusicServices().MidiLocate = nullptr;
    GetMusicServices().ScheduleMidiObject = nullptr;
    GetMusicServices().MidiSyncEnd = nullptr;
    // The model table comes up again here, far from its other entries, so search the whole body
    // before adding or removing a line.
    GetModelServices().GetArrangementModeSetting = nullptr;
}
