/*
 * Renders a time range of a project into a new wave project and then either puts the result into
 * the arrangement or deletes its files. MixdownArrangement settles the range and the path, from a
 * preset or by asking, and MixdownToSample creates, renders, saves and places the mix. State kept
 * between calls is the preset path with its track, used up by one mixdown, and the folder of the
 * last success. Once the export-running flag is set, each way out of MixdownToSample has to clear
 * it again.
 */
#include "editing/ArrangementMixdown.h"

#include "editing/WaveProjektObjects.h"
#include "export/ExportUtilities.h"
#include "export/FrameConversion.h"

#include "audio/DeviceBuffer.h"
#include "audio/Mixdown.h"
#include "audio/PlayUnits.h"
#include "audio/SampleBase.h"
#include "audio/SamplePages.h"
#include "audio/VPointer.h"
#include "audio/WaveFile.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/TempoSettings.h"
#include "core/File.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "listeners/MusicServices.h"
#include "listeners/ViewServices.h"
#include "audio/EditingServices.h"
#include "audio/RequesterServices.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Path and track belong together: an empty path means no preset and goes with track -1.
std::string g_presetPath;
int32_t g_presetTrack = -1;
// Proposed as the folder for the next mix. It changes after a successful mixdown only, and starts
// as the sample base's directory.
std::string g_lastMixdownFolder;

bool HoldsObjectOfMedia(ProjektInfo* project, uint32_t media)
{
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_SI && (o->ple_SI->si_MediaFlags & media))
                return true;
    return false;
}

// Whether the range holds the whole arrangement: every object inside it and
// no track with objects muted. Only then is the mix all there is.
bool RangeHoldsEverything(ProjektInfo* project, int32_t start, int32_t end)
{
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_StartZeit < start || o->ple_EndZeit > end || (t->si_Flags & SI_MUTED))
                return false;
    return true;
}

// The tracks the mix holds: the soloed ones when any is, else the unmuted.
std::vector<SampleInfo*> HeardTracks(ProjektInfo* project)
{
    // When any track is soloed the mute flags are not looked at, so a track both soloed and muted
    // is heard.
    bool solo = false;
    for (SampleInfo* t : TracksOf(project))
        solo = solo || (t->si_Flags & SI_TRACK_SOLO);
    std::vector<SampleInfo*> heard;
    for (SampleInfo* t : TracksOf(project))
        if (solo ? (t->si_Flags & SI_TRACK_SOLO) != 0 : !(t->si_Flags & SI_MUTED))
            heard.push_back(t);
    return heard;
}

// The objects of the heard tracks inside [start, end) go; with `cut` the
// objects reaching over an end are cut there first.
void RemoveMixedObjects(ProjektInfo* project, int32_t start, int32_t end, bool cut)
{
    for (SampleInfo* t : HeardTracks(project)) {
        // Without the cut, an object reaching over an end is not inside the range, so it stays
        // whole beside the mix.
        if (cut)
            for (PlayListEntry* o : ObjectsOf(t))
                for (int32_t at : {start, end})
                    if (o->ple_StartZeit < at && o->ple_EndZeit > at)
                        SplitPlayListEntry(t, o, at);
        // Collected first and removed afterwards, since removing an object during the walk would
        // pull the list from under it.
        std::vector<PlayListEntry*> inside;
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_StartZeit >= start && o->ple_EndZeit <= end)
                inside.push_back(o);
        for (PlayListEntry* o : inside)
            RemovePlayListEntry(t, o);
        t->si_RedrawTrack = 1;
    }
}

ProjektInfo* CreateMixProject(ProjektInfo* project, const char* path, int32_t length, double tempoFactor)
{
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    SplitPath(path, folder, name);
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_TrackCount = 1;
    params.nsp_Bits = 16;
    params.nsp_MediaFlags = MF_STEREO | 0x22;
    params.npp_SampleRate = project->pi_Periods;
    params.npp_Tempo = project->pi_BPM;
    params.nsp_Length = length;
    params.npp_Folder = folder;
    params.npp_Name = name;
    // A faster master tempo makes the mix shorter: at factor 1.25 a range of 100000 samples needs
    // 80000, and a tempo of 120 becomes 150. A factor outside the open interval 0 to 2 leaves both
    // as they are.
    if (tempoFactor > 0.0 && tempoFactor < 2.0) {
        params.npp_Tempo *= tempoFactor;
        params.nsp_Length = static_cast<int32_t>(length / tempoFactor);
    }
    // Checked with the final length and before a project exists, so a refusal leaves nothing to
    // clean up.
    if (!GetEditingServices().CheckDiskSpaceForNewSample(project, &params))
        return nullptr;
    ProjektInfo* mix = CreateProjekt(&params, 0);
    if (mix && (mix->pi_MediaFlags & MF_FILE)) {
        std::snprintf(mix->pi_SourceFileName, sizeof mix->pi_SourceFileName, "%s", path);
        std::snprintf(mix->pi_OriginalFileNameForHDP, sizeof mix->pi_OriginalFileNameForHDP, "%s", path);
    }
    return mix;
}

// The rendered frames written into the new sample.
bool RenderIntoSample(ProjektInfo* project, SampleInfo* target, int32_t start, int32_t length)
{
    VPointer* w = CreateShortPointer(target, 0, VP_WRITE | VP_OVERVIEW, __FILE__, __LINE__);
    if (!w)
        return false;
    // Counts single values, two for each stereo frame. With room for 1000, a block of 300 frames
    // writes 600 and the next one only 400. After that frames are dropped, but the callback still
    // returns true, so the rendering runs to its end.
    int64_t room = target->si_Size;
    const bool rendered = RenderProjectRange(project, start, length, ChoosePlayBufferFrames(project, false),
                                             [&](const int16_t* frames, int32_t count) {
                                                 const int64_t n = std::min<int64_t>(room, 2 * int64_t(count));
                                                 for (int64_t i = 0; i < n; ++i)
                                                     WriteSampleFromFloat(w, frames[i]);
                                                 room -= n;
                                                 return true;
                                             });
    FreeVPointer(w, __FILE__, __LINE__);
    return rendered;
}

} // namespace

void SetMixdownPresetTarget(const char* path, int32_t track)
{
    // A null path clears the preset just as an empty one does.
    g_presetPath = path ? path : "";
    g_presetTrack = g_presetPath.empty() ? -1 : track;
}

bool HasMixdownPresetTarget() { return !g_presetPath.empty(); }

int MixdownToSample(ProjektInfo* project, const char* path, int mode, int32_t start, int32_t end, int32_t track)
{
    // The overwrite question comes last, so the user is asked only when the other arguments allow
    // a mixdown.
    if (!project || !path || !*path || end <= start || !GetRequesterServices().ConfirmOverwrite(path))
        return 0;
    // Whether the mix holds everything must be decided before RemoveMixedObjects changes the
    // project. A given track is enough to keep the master effects.
    const bool places = mode == MIXDOWN_REPLACE || mode == MIXDOWN_CUT;
    // Unless the mix holds everything, the master effects stay: the rest
    // still plays through them.
    const bool replace = places && (track >= 0 || !RangeHoldsEverything(project, start, end));
    // Read once up front: the new project's length and the later change of the project's tempo
    // both depend on it, and placing the mix resets the master tempo.
    const double tempo = GetMasterTempoFactor(project, TSPS_RES_FLAG_TOTAL_FACTORS);
    ProjektInfo* mix = CreateMixProject(project, path, end - start, tempo);
    SampleInfo* sample = mix ? FirstEntry<SampleInfo>(&mix->pi_SampleInfoList) : nullptr;
    // A project that came without a sample is deleted at once.
    if (!sample) {
        if (mix)
            DeleteProjekt(mix);
        return 0;
    }
    SetExportRunning(true);
    // Held until the pages and the header are written, and released before the project can be
    // deleted.
    LockSample(sample);
    const bool rendered = RenderIntoSample(project, sample, start, end - start);
    mix->pi_BPM = project->pi_BPM;
    SetupMixdownInfo(project, HoldsObjectOfMedia(project, MF_VIDEO_PICTURE_TITLE_MASK));
    MarkProjektChanged(mix, __FILE__, __LINE__);
    WriteAllPagesForProject(mix);
    SaveWaveProjektHeader(mix);
    UnLockSample(sample);
    // A failed rendering and a discarded one share this clean-up; the result tells them apart, as
    // a good rendering in discard mode still returns 1.
    if (!rendered || mode == MIXDOWN_DISCARD) {
        // The sample's wave file goes with the project.
        const std::string wave = JoinPathString(mix->pi_DirName,
                                                (NameWithoutExtension(mix->pi_FileName) + ".WAV").c_str());
        // The wave name above is built from the mix's own fields, so it has to be ready before the
        // project goes.
        DeleteProjekt(mix);
        std::error_code ignored;
        // With an error code, remove does not throw, and a file that is not there does not matter.
        for (const std::string& file : {wave, std::string(path)})
            std::filesystem::remove(file, ignored);
        SetExportRunning(false);
        return rendered ? 1 : 0;
    }
    if (places) {
        RemoveMixedObjects(project, start, end, mode == MIXDOWN_CUT);
        int32_t target = track;
        // The mixed objects are gone by now, so tracks they emptied count as free too.
        if (target < 0 && FindEmptyTrackPair(project, &target) != S_OK)
            target = 0;
        // CreateObjectsFromWaveProjekt is not handed the mix, so it is made the current wave
        // project first. Unused wave projects are closed only after objects refer to it.
        SampleBase->sb_CurrentWaveProjekt = mix;
        WaveObjectStyle style;
        CreateObjectsFromWaveProjekt(project, start, target, style);
        CloseUnusedWaveProjekte();
        if (!replace) {
            // The mix already went through the master effects.
            FreeMasterAudioFX(project);
            InitMasterAudioFX(project);
        }
        // The rendered mix already runs at the master tempo, so the factor moves into the
        // project's tempo and the master goes back to 1; otherwise it would act twice. With 1.25,
        // a tempo of 120 becomes 150. Differences up to 1e-6 count as no change.
        if (tempo > 0.0001 && std::fabs(tempo - 1.0) > 1e-6) {
            project->pi_BPM *= tempo;
            SetMasterTempoPitch(project, 1.0, 0.0, TSPS_RES_FLAG_KEEP_PITCH);
        }
        GetViewServices().RedrawArrangement(project, 0);
    }
    CreateUndoProjekt(project);
    SetExportRunning(false);
    return 1;
}

int MixdownArrangement(ProjektInfo* project, bool whole, int mode, bool askWave)
{
    if (!project)
        return 0;
    // MIDI objects are not mixed: the user is told before the wave objects are.
    if (GetMusicServices().HasMidiObjects(project, false) &&
        GetRequesterServices().AskTwoButtons(LoadResString(382), 1633u, 1583u) != 1)
        return 0;
    const int32_t start = GetFirstObjectStart(project);
    const int32_t end = GetProjektEnd(project, true);
    if (end == 0)
        return 0;
    // A reference, so the range settled here stays in the project. An empty range at 5000 in a
    // project ending at 20000 becomes 5000 to 20000; one at 30000 lies behind the end and starts
    // at the first object instead.
    RangeInfoRecord& range = project->RangeInfo;
    if (whole) {
        range.ri_Left = start;
        range.ri_Right = end;
    } else if (range.ri_Left == range.ri_Right) {
        range.ri_Right = end;
        if (range.ri_Left >= end)
            range.ri_Left = start;
    }
    // Playback is told to stop and its units are closed before the same project is rendered.
    RequestStopIfPlaying(project);
    CloseAllPlayUnits();
    // Taken and cleared before the mixdown starts, so a preset serves one attempt even if that
    // fails. The returns further up leave it in place.
    std::string path = g_presetPath;
    const int32_t track = g_presetTrack;
    g_presetPath.clear();
    g_presetTrack = -1;
    if (path.empty()) {
        if (g_lastMixdownFolder.empty())
            g_lastMixdownFolder = SampleBase ? SampleBase->ssb_HDDirectory : "";
        char name[MAX_PATH];
        // A project without a file name proposes MIXDOWN.HDP.
        std::snprintf(name, sizeof name, "%s", *project->pi_FileName ? project->pi_FileName : "MIXDOWN.HDP");
        MakeUniqueMixName(name, sizeof name, g_lastMixdownFolder.c_str());
        const std::string proposal = JoinPathString(g_lastMixdownFolder.c_str(),
                                                    askWave ? SetFileExtensionString(name, ".WAV").c_str() : name);
        char chosen[MAX_PATH] = {};
        bool changed = false;
        if (!GetRequesterServices().AskFileName(askWave ? 402u : 1524u, askWave ? 1518u : 1515u, proposal.c_str(),
                                                chosen, int(sizeof chosen), &changed))
            return 0;
        path = chosen;
    }
    // The project file always gets this extension: a chosen "song.WAV" becomes "song.HDP".
    path = SetFileExtensionString(path.c_str(), ".HDP");
    const int result = MixdownToSample(project, path.c_str(), mode, range.ri_Left, range.ri_Right, track);
    // A failed mixdown does not change the folder proposed next time.
    if (result) {
        char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
        SplitPath(path.c_str(), folder, name);
        g_lastMixdownFolder = folder;
    }
    return result;
}
