#include "music/MusicInstall.h"

#include "music/CDTarniskInfo.h"
#include "music/EmotionDialog.h"
#include "music/EmotionMarkers.h"
#include "music/ExplorerLoopCollection.h"
#include "music/FileInfo.h"
#include "music/MidiDrawing.h"
#include "music/MidiFileImport.h"
#include "music/MidiPlayback.h"
#include "music/MidiProjects.h"
#include "music/ObjectFileProjekt.h"
#include "music/SmartPreview.h"
#include "music/SmartPreviewRange.h"
#include "music/SongWizard.h"

#include "audio/PlayUnits.h"
#include "core/List.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MusicServices.h"
#include "model/ExplorerServices.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ProjectReader.h"

#include <cmath>

namespace {

ProjektInfo* PlayingProject() { return GetAudioEngineServices().GetPlayingProject(); }

// The MIDI projects a movie file holds, each made the movie's MIDI project
// with its counts taken from its events (a file holds none of them).
MediaLoad ReadMidiProjects(ProjektInfo* movie, std::vector<MidiProjectRead>& projects)
{
    for (const MidiProjectRead& read : projects) {
        if (!LoadMidiProject(movie, read))
            return MediaLoad::Failed;
        ProjektInfo* midi = LastEntry<ProjektInfo>(&movie->pi_MidiProjects);
        RecountMidiProject(midi);
        SetMidiProjectFlag(midi);
    }
    return MediaLoad::Loaded;
}

void InstallMidiPlaybackServices()
{
    MusicServices& s = GetMusicServices();
    s.InitMidi = &InitMidi;
    s.HasMidiObjects = &HasMidiObjects;
    s.MidiActive = &IsMidiRunning;
    s.MidiPrepare = [](bool noDevice) { PrepareMidiPlayback(PlayingProject(), noDevice); };
    s.StartMidiClock = &StartMidiClock;
    s.MidiStop = [] { StopMidiPlayback(PlayingProject()); };
    s.MidiLocate = [](int32_t position) { LocateMidi(PlayingProject(), position); };
    s.ScheduleMidiObject = [](SampleInfo* track, PlayListEntry* object, int32_t, int32_t frames, int32_t) {
        ProjektInfo* project = PlayingProject();
        return ScheduleMidiObject(project, GetPlayUnitFor(project), track, object, frames);
    };
    s.MidiSyncEnd = [](int32_t running) { AdvanceMidiClock(PlayingProject(), running); };
    s.ResetTrackMidiState = [](SampleInfo* track, int32_t channel) { MarkTrackChannel(track, channel); };
    s.PlayMidiPreview = [](ProjektInfo* midi) { return PlayMidiProject(midi, 0, -1); };
    s.MidiPreviewRunning = &IsMidiPreviewRunning;
}

void InstallSmartPreviewServices()
{
    MusicServices& s = GetMusicServices();
    s.EndSmartPreview = [] { EndSmartPreview(); };
    s.DeleteSmartPreview = &DeleteSmartPreviewObject;
    s.GetSmartPreviewProject = &FindSmartPreviewProject;
    s.RefreshSmartPreviewObject = &RefreshSmartPreviewObject;
    s.SyncSmartPreviewProject = [](ProjektInfo* project) { SyncSmartPreviewProject(project); };
    s.GetSmartPreviewRunState = &GetSmartPreviewRunState;
    s.LoadPreviewProjectFile = &LoadPreviewProjectFile;
    // Sound pool files the explorer adds while the movie plays go in through
    // the preview, at the place it finds beside the playing material.
    s.IsSmartPreviewOn = &IsInMoviePreviewMode;
    s.PreviewFileAsObject = [](const char* path) { return GetSmartPreviewObject()->InsertFile(path, false); };
    s.SetSmartPreviewActive = [](int32_t active) { SetSmartPreviewPlaying(active != 0); };
    s.HandleSmartPreviewKey = &HandleSmartPreviewKey;
    s.RunSmartPreview = [](const char* path, bool play) {
        CSmartPreviewObject* preview = GetSmartPreviewObject();
        return preview->PrepareFile(path, GetExplorerServices().GetExplorerPreviewSyncFlag(), true) &&
               preview->Run(true, play) != nullptr;
    };
}

void RemoveSmartPreviewServices()
{
    MusicServices& s = GetMusicServices();
    s.EndSmartPreview = nullptr;
    s.DeleteSmartPreview = nullptr;
    s.GetSmartPreviewProject = nullptr;
    s.RefreshSmartPreviewObject = nullptr;
    s.SyncSmartPreviewProject = nullptr;
    s.GetSmartPreviewRunState = nullptr;
    s.LoadPreviewProjectFile = nullptr;
    s.IsSmartPreviewOn = nullptr;
    s.PreviewFileAsObject = nullptr;
    s.SetSmartPreviewActive = nullptr;
    s.RunSmartPreview = nullptr;
    s.HandleSmartPreviewKey = nullptr;
}

void RemoveMidiPlaybackServices()
{
    MusicServices& s = GetMusicServices();
    s.InitMidi = nullptr;
    s.HasMidiObjects = nullptr;
    s.MidiActive = nullptr;
    s.MidiPrepare = nullptr;
    s.StartMidiClock = nullptr;
    s.MidiStop = nullptr;
    s.MidiLocate = nullptr;
    s.ScheduleMidiObject = nullptr;
    s.MidiSyncEnd = nullptr;
    s.ResetTrackMidiState = nullptr;
    s.PlayMidiPreview = nullptr;
    s.MidiPreviewRunning = nullptr;
}

} // namespace

void InstallMusicServices()
{
    FollowProgramCollectionPlaces();
    GetMusicServices().OpenBarcadonDialog = [](ProjektInfo* project) { OpenEmotionGenerator(project); };
    GetMusicServices().CreateSmartPreviewRange = &CreateSmartPreviewRange;
    GetMusicServices().HandleSmartPreviewRangeKey = &HandleSmartPreviewRangeKey;
    GetMusicServices().UpdateSmartPreviewRange = &UpdateSmartPreviewRange;
    GetMusicServices().SetMidiObjectTempo = &SetMidiObjectTempo;
    GetMusicServices().ProcessMidiObject = [](ProjektInfo* arrangement, PlayListEntry* object, int32_t command,
                                              double value) {
        ApplyBlockCommandToMidiObject(arrangement, object,
                                      {command, static_cast<int32_t>(std::lround(value)), arrangement});
    };
    GetMusicServices().GetFileLengthInProject = &GetFileLengthInProject;
    GetMusicServices().AgeMidiProjects = [](ProjektInfo* movie) { PurgeUnusedMidiProjects(movie); };
    GetMusicServices().CopyMidiProjectsForRange = &AdoptMidiProjects;
    GetMusicServices().DuplicateMidiProject = [](ProjektInfo* source, ProjektInfo* movie, int32_t track,
                                                 int32_t channels, int32_t flags) {
        // Callers pass the track as a 16-bit value: 0xFFFF is every track.
        const int wanted = static_cast<int16_t>(track) < 0 ? kMidiAllTracks : track;
        return DuplicateMidiProject(movie, source, wanted, static_cast<uint16_t>(channels),
                                    static_cast<uint32_t>(flags));
    };
    GetMusicServices().LoadMidiProjekt = [](const char* path, ProjektInfo* parent) {
        ProjektInfo* movie = parent && parent->pi_Kind == PROJEKT_KIND_VIP ? parent : nullptr;
        ProjektInfo* created = nullptr;
        uint32_t flags = 0;
        return ImportMidiFile(path, movie, nullptr, &created, &flags);
    };
    GetMusicServices().LoadObjectFileProjekt = &LoadObjectFileProjekt;
    GetMusicServices().ReadMidiProjects = &ReadMidiProjects;
    GetMusicServices().ExportMidi = [](const char* path, ProjektInfo* project, double bpm, int ask) {
        return ExportMidi(path, project, bpm, ask != 0) == 1;
    };
    // The play state reaches an open song wizard's play and stop buttons.
    GetMusicServices().SongWizardShowPlaying = [] {
        if (CSongWizard* wizard = GetSongWizard())
            wizard->ShowPlayState(true);
    };
    GetMusicServices().SongWizardShowStopped = [] {
        if (CSongWizard* wizard = GetSongWizard())
            wizard->ShowPlayState(false);
    };
    // The timeline colours and labels its EMOTION markers from the emotion tables.
    GetMusicServices().GetEmotionMarkerColour = [](const MarkerListEntry* marker, ProjektInfo* project,
                                                   COLORREF* colour) {
        return GetEmotionMarkerColour(marker, project, colour);
    };
    GetMusicServices().GetEmotionMarkerLabel = &GetEmotionMarkerLabel;
    // While the generator is open, chapter marks among the emotions give way.
    GetMusicServices().IsInsideEmotionRange = &IsInEmotionRange;
    InstallMidiPlaybackServices();
    InstallMidiObjectPainter();
    InstallSmartPreviewServices();
    InstallExplorerLoopServices();
}

void RemoveMusicServices()
{
    SetCollectionPlaces({});
    EmotionDialogClose();
    GetMusicServices().OpenBarcadonDialog = nullptr;
    GetMusicServices().CreateSmartPreviewRange = nullptr;
    GetMusicServices().HandleSmartPreviewRangeKey = nullptr;
    GetMusicServices().UpdateSmartPreviewRange = nullptr;
    GetMusicServices().SetMidiObjectTempo = nullptr;
    GetMusicServices().ProcessMidiObject = nullptr;
    GetMusicServices().GetFileLengthInProject = nullptr;
    GetMusicServices().AgeMidiProjects = nullptr;
    GetMusicServices().CopyMidiProjectsForRange = nullptr;
    GetMusicServices().DuplicateMidiProject = nullptr;
    GetMusicServices().LoadMidiProjekt = nullptr;
    GetMusicServices().LoadObjectFileProjekt = nullptr;
    GetMusicServices().ReadMidiProjects = nullptr;
    GetMusicServices().ExportMidi = nullptr;
    GetMusicServices().SongWizardShowPlaying = nullptr;
    GetMusicServices().GetEmotionMarkerColour = nullptr;
    GetMusicServices().GetEmotionMarkerLabel = nullptr;
    GetMusicServices().IsInsideEmotionRange = nullptr;
    GetMusicServices().SongWizardShowStopped = nullptr;
    RemoveMidiPlaybackServices();
    RemoveMidiObjectPainter();
    RemoveSmartPreviewServices();
    RemoveExplorerLoopServices();
    DeleteSmartPreviewObject();
    DeleteSmartPreviewRange();
}
