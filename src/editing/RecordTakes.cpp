/*
 * Readies the targets of a recording and afterwards turns what was recorded into numbered takes.
 * PrepareRecordTargets chooses or creates the take projects, notes their sizes in the record unit
 * and sets a state flag without which FinishTake does nothing. FinishTake then either puts the
 * noted sizes back or marks the new stretch in each target, cuts room for it in the arrangement
 * and places it there as objects. The other functions name take files, read and set the recording
 * choices of armed tracks, and set markers while a recording runs. The take settings, the set of
 * projects made for recording and the last marker set are shared by the whole file.
 */
#include "editing/RecordTakes.h"

#include "editing/FreeTrackSpace.h"
#include "editing/ProjectLookups.h"
#include "editing/WaveProjektObjects.h"
#include "import/FileKinds.h"
#include "import/Overviews.h"

#include "audio/RecordUnit.h"
#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/ProjectAccessors.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Ranges.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <strings.h>

namespace {

// The mode bits an existing target must share with the unit. The mono-track
// bit may differ; so may the wave-file bit, which every hard-disk target
// carries whatever the option.
constexpr uint32_t kRecordModeBits = RECORD_MODE_RAM | RECORD_MODE_DISK | RECORD_MODE_MONO | RECORD_MODE_STEREO;

RecordTakeSettings g_settings;
// Holds bare addresses that are compared and not followed. ForgetRecordProject has to take a
// project out when it goes away, or a later project at the same address would count as made for
// recording.
std::set<ProjektInfo*> g_madeForRecording;
// The marker the record window's marker text renames: the last one
// SetRecordingMarker made, found again in its project before it is touched
// (the project may be gone or its markers replaced by an undo since).
struct RememberedMarker {
    ProjektInfo* project = nullptr;
    MarkerListEntry* marker = nullptr;
} g_lastRecordingMarker;

bool OptionPlaying() { return (RecordOptions() & OPTIONS_PLAYING_WHILE_RECORDING) != 0; }

// With option 0x4 and units of mode 1 or 4 the takes are neither marked nor
// punched in: the MIDI recording marks them.
bool TakesUnmarked(RecordUnit* unit)
{
    return (RecordOptions() & OPTION_PLAY_MIDI_WHILE_RECORDING) && (unit->flags == 1 || unit->flags == 4);
}

int32_t PlayCursorOf(ProjektInfo* project) { return GetViewServices().GetPlayCursorPos(project); }

int32_t RecordRate(RecordUnit* unit) { return (RecordOptions() & OPTION_RECORD_AT_44100) ? 44100 : unit->rate; }

MarkerListEntry* AddMarker(ProjektInfo* project, int32_t position, const char* name)
{
    MarkerPlacement placement;
    placement.mp_Position = position;
    placement.mp_Name = name;
    MarkerListEntry* m = NewCursorEntry(project, 0, &placement, nullptr);
    if (m)
        std::snprintf(m->mle_Name, sizeof m->mle_Name, "%s", name);
    return m;
}

RangeListEntry* AddNamedRange(ProjektInfo* project, int32_t start, int32_t end, const char* name)
{
    RangeDescription d{start, end, name, ""};
    return AddRangeEntry(project, &d);
}

int32_t SampleCrossfade(ProjektInfo* arrangement)
{
    if (!arrangement || !g_settings.autoCrossfade)
        return 0;
    // Milliseconds become samples at the arrangement's rate: 10 ms at 44100 gives 441. Callers
    // halve this with integer division, so an odd length loses one sample there (441 / 2 = 220).
    return static_cast<int32_t>(arrangement->pi_Periods * g_settings.crossfadeMs * 0.001);
}

void SetFadeShapes(PlayListEntry* o)
{
    // Both bits are set or cleared, so an object that had another fade shape before takes on the
    // current settings completely.
    o->ple_Flags = g_settings.cosineFadeIn ? o->ple_Flags | PLE_COSINE_FADE_IN : o->ple_Flags & ~PLE_COSINE_FADE_IN;
    o->ple_Flags = g_settings.cosineFadeOut ? o->ple_Flags | PLE_COSINE_FADE_OUT : o->ple_Flags & ~PLE_COSINE_FADE_OUT;
}

// A new take project in the capture folder, written as a wave file for
// hard-disk recording.
ProjektInfo* CreateTakeProject(RecordUnit* unit)
{
    const char* folder = SampleBase ? SampleBase->ssb_CaptureDirectory : "";
    // Only hard-disk recording is refused here; a take recorded to memory may still name a folder
    // on a CD-ROM.
    if ((unit->flags & RECORD_MODE_DISK) && IsCdromPath(folder)) {
        char text[1024];
        std::snprintf(text, sizeof text, LoadResStringDefault(1036, "%s"), folder);
        ShowMessage(text);
        return nullptr;
    }
    // The overload with an error code does not throw when the folder can't be made; the result is
    // not looked at here.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_TrackCount = 1;
    params.nsp_Bits = unit->bits;
    params.nsp_MediaFlags = unit->flags | ((unit->flags & RECORD_MODE_DISK) ? MF_WAVEFILE : 0);
    params.npp_Name = g_settings.ppiRecordName;
    params.npp_Folder = folder;
    params.npp_SampleRate = RecordRate(unit);
    params.npp_Tempo = 120.0;
    params.npp_TicksPerQuarter = 384;
    ProjektInfo* p = CreateProjekt(&params, 0);
    if (!p)
        return nullptr;
    // Both file names get the project's own folder and name with the extension ".WAV", for a take
    // kept in memory as well.
    const std::string wave = SetFileExtensionString(JoinPathString(p->pi_DirName, p->pi_FileName).c_str(), ".WAV");
    std::snprintf(p->pi_SourceFileName, sizeof p->pi_SourceFileName, "%s", wave.c_str());
    std::snprintf(p->pi_OriginalFileNameForHDP, sizeof p->pi_OriginalFileNameForHDP, "%s", wave.c_str());
    if (RecordWindowLink* w = GetRecordWindow(); w && w->project)
        p->pi_TimeUnit = w->project->pi_TimeUnit;
    SetProjectNamed(p, 0);
    // Marks the project as taken by a recording: AcceptExistingTarget refuses one that carries the
    // flag, so a project can't be the target of two sides at once. ClearRecordTargetFlags removes
    // it from all loaded projects.
    p->pi_Flags |= PI_FLAG_RECORD_TARGET;
    MarkMadeForRecording(p);
    return p;
}

// Runs through the reasons to refuse an existing project: not editable, already a recording
// target, samples of 24 or 32 bits, or another recording mode. The target flag is set only when
// none of them applies.
bool AcceptExistingTarget(RecordUnit* unit, ProjektInfo* p)
{
    if (!CheckProjektEditable(p))
        return false;
    if (p->pi_Flags & PI_FLAG_RECORD_TARGET) {
        ShowMessage(LoadResString(416));
        return false;
    }
    SampleInfo* s = FirstSample(p);
    if (s && (s->si_Bits == 32 || s->si_Bits == 24))
        return false;
    // The exclusive or leaves the bits in which project and unit differ, and the mask drops those
    // that may differ. A stereo project for a mono unit leaves the stereo and mono bits and is
    // refused.
    if ((p->pi_MediaFlags ^ unit->flags) & kRecordModeBits) {
        if (RecordWindowLink* w = GetRecordWindow())
            (void)w->ReportRecordModeChange(p, unit->flags);
        return false;
    }
    p->pi_Flags |= PI_FLAG_RECORD_TARGET;
    return true;
}

ProjektInfo* CreateRecordArrangement(RecordUnit* unit)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_VIP;
    // A single target without the stereo bit still gets an arrangement of two tracks; otherwise
    // there are as many tracks as targets.
    params.npp_TrackCount = unit->targetCount == 1 && !(unit->flags & RECORD_MODE_STEREO) ? 2 : unit->targetCount;
    params.npp_Name = g_settings.vpiRecordName;
    params.npp_Folder = SampleBase ? SampleBase->ssb_PlayListDirectory : "";
    params.nsp_Bits = 16;
    params.nsp_MediaFlags = 1;
    params.npp_SampleRate = RecordRate(unit);
    params.npp_Tempo = 120.0;
    params.npp_TicksPerQuarter = 384;
    ProjektInfo* a = CreateProjekt(&params, 0);
    if (!a) {
        ShowMessage(LoadResString(1499));
        return nullptr;
    }
    a->pi_Periods = RecordRate(unit);
    SetProjectNamed(a, 0);
    MarkMadeForRecording(a);
    return a;
}

// Trims an object that starts under the take so that it begins behind it.
void TrimAtTakeEnd(ProjektInfo* arrangement, PlayListEntry* o, int32_t end, int32_t xf)
{
    if (xf > 0) {
        const int32_t half = xf / 2;
        // Start in the sample and start in time move by the same amount, so the sound that remains
        // keeps its place. With end 10000, xf 400 and an object at 8000, the sample start grows by
        // 1800 and the object begins at 9800, half a crossfade before the end. The sample start
        // must be changed first, since it is worked out from the old ple_StartZeit.
        o->ple_StartSample += (end - o->ple_StartZeit) - half;
        o->ple_StartZeit = end - half;
        o->ple_StartOffset = xf;
        o->ple_Flags |= PLE_CROSSFADE;
        SetFadeShapes(o);
    } else {
        ShiftObjectStart(o, end - o->ple_StartZeit, arrangement);
    }
}

void FinishTarget(RecordUnit* unit, int side, int32_t offset)
{
    ProjektInfo* p = unit->targetProject[side];
    SampleInfo* s = unit->targetSample[side];
    TakeRecord& r = unit->takeRecords[side];
    const bool disk = (unit->flags & RECORD_MODE_DISK) != 0;
    // References into the unit, so that shortening the take below also changes the unit's own
    // counts for this side.
    int64_t& bytes = side == 0 ? unit->bytesLeft : unit->bytesRight;
    int32_t& size = side == 0 ? unit->sizeLeft : unit->sizeRight;
    const int32_t savedSize = side == 0 ? unit->savedSizeLeft : unit->savedSizeRight;

    // pi_Size still is the length before this recording, as it is replaced only further down; the
    // take therefore starts behind the earlier material, moved by the offset.
    r.start = r.end = offset + p->pi_Size;
    std::snprintf(r.name, sizeof r.name, "Take%ld", static_cast<long>(unit->takeNumber));
    if (!TakesUnmarked(unit))
        AddMarker(p, r.start, r.name);

    RecordWindowLink* w = GetRecordWindow();
    // When playback reached its end and so stopped the recording, whatever was recorded beyond the
    // arrangement's end is cut off. The end is first converted to the target's rate: 88200 samples
    // at 44100 become 96000 at 48000.
    if (w && w->stopReason == STOP_REASON_PLAYBACK_END && unit->arrangement && unit->arrangement->pi_Periods > 0) {
        const double end = GetProjektEnd(unit->arrangement, true) * static_cast<double>(p->pi_Periods) /
                           unit->arrangement->pi_Periods;
        const int32_t recorded = size - savedSize;
        if (end < recorded && recorded > 0) {
            // The bytes of the earlier material stay whole and only the new part is scaled. With
            // 1000 old samples, 101000 in all, 202000 bytes and an end of 96000, before is 2000
            // and bytes becomes 2000 + 200000 * 0.96 = 194000, which fits the new size of 97000 at
            // 2 bytes each.
            const int64_t before = static_cast<int64_t>(savedSize) * (bytes / std::max(size, 1));
            bytes = before + static_cast<int64_t>((bytes - before) * (end / recorded));
            size = savedSize + static_cast<int32_t>(end);
        }
    }
    r.end = size;
    if (s) {
        r.minValue = s->si_MinValue;
        r.maxValue = s->si_MaxValue;
    }
    if (!TakesUnmarked(unit))
        AddNamedRange(p, r.start, r.end, r.name);
    GetViewServices().RedrawAllMarkers(p);
    if (s) {
        // Turns bytes into single values, where a stereo sample counts both channels: 1000 stereo
        // samples of 2 bytes are 4000 bytes and 2000 values. The divisor is kept at 1 or more.
        const int64_t values = bytes / std::max(s->si_FileBytesPerSample, 1);
        if (disk)
            SetSampleSizeAdd(p, s, values);
        SetSampleSize(p, s, values);
    }
    p->pi_Size = size;
    const bool hasData = size > savedSize;
    // A hard-disk take has its overview built anew over the whole sample, which has to wait until
    // the size is set because it reads si_Size. A take in memory only needs the part behind
    // savedSize.
    if (disk && hasData && s && s->si_Overview)
        BuildOverviewRange(s, 0, s->si_Size, false);
    else if (!disk && hasData) {
        BuildOverviewsForProject(p, savedSize, size - savedSize);
        MarkProjektChanged(p, __FILE__, __LINE__);
    }
}

// Places the takes as objects in the arrangement over what lies beneath.
void PlaceTakes(RecordUnit* unit, int32_t xf)
{
    ProjektInfo* a = unit->arrangement;
    ProjektInfo* left = unit->targetProject[0];
    const int32_t projectEnd = GetProjektEnd(a, true);
    const int32_t takeSamples = left ? left->pi_SampleInfoCount : 1;
    // Objects are placed when playing while recording is on, when there is no left target, or when
    // the arrangement has more tracks than the take needs. Otherwise the arrangement only gets a
    // marker and a range named after the take.
    const bool place = OptionPlaying() || !left || a->pi_SampleInfoCount > takeSamples;
    RecordUnit* owner = RecordUnitOfProject(a);
    // The start comes from the unit that belongs to the arrangement, or else from this one. A
    // position above 0 in the record window replaces both when playback runs along with the
    // recording.
    int32_t start = owner ? owner->recordStart : unit->recordStart;
    RecordWindowLink* w = GetRecordWindow();
    if (w && w->playWhileRecord && w->recordStartPos > 0)
        start = w->recordStartPos;
    ProjektInfo* take = GetUnitTargetProject(unit);
    int32_t length = 0;
    if (take) {
        const TakeRecord& r = unit->takeRecords[unit->targetEnabled[0] ? 0 : 1];
        length = r.end - r.start;
        // The take's length is counted at its own rate and must be converted before it is used on
        // the arrangement's time line: 96000 samples at 48000 become 88200 at 44100. The product
        // is formed in 64 bits because it soon exceeds 32 (1000000 * 44100).
        if (take->pi_Periods > 0 && a->pi_Periods > 0 && take->pi_Periods != a->pi_Periods)
            length = static_cast<int32_t>(static_cast<int64_t>(length) * a->pi_Periods / take->pi_Periods);
    }
    if (place) {
        int32_t track = 0;
        // The order matters: the search for free tracks may change start and track, the file's
        // default track then replaces the track found if there is a take, and the last call
        // settles the start for that track.
        FindFreeTracks(a, &start, &track, length, takeSamples, take ? take->pi_MediaFlags : MF_FILE);
        track = take ? GetDefaultTrackForFile(a, take->pi_SourceFileName) : track;
        FindRecordPosition(a, &start, track, length);
        // Room is cut for both sides before any object is created. They share one track, so
        // cutting for the second side after placing the first would remove the object just placed.
        for (int side = 0; side < 2; ++side) {
            if (!unit->targetEnabled[side] || !unit->targetProject[side])
                continue;
            const TakeRecord& r = unit->takeRecords[side];
            // The cut is narrower than the take by half a crossfade at each end, so that the
            // neighbours overlap it. With start 1000, a take of 10000 and xf 400, the cut runs
            // from 1200 to 10800; PunchInTake then lets the left part end at 1400 and the right
            // one begin at 10600, 400 samples inside the take each.
            if (!TakesUnmarked(unit))
                PunchInTake(a, track, takeSamples, start + xf / 2, r.start + xf / 2, r.end - xf / 2);
            unit->trackIndex[side] = track;
        }
        for (int side = 0; side < 2; ++side) {
            ProjektInfo* p = unit->targetProject[side];
            if (!unit->targetEnabled[side] || !p)
                continue;
            // The call that creates the objects is not told which take to use, so the take has to
            // be made the current wave project first.
            SampleBase->sb_CurrentWaveProjekt = p;
            if (TakesUnmarked(unit)) {
                GetViewServices().DrawTrackInViews(a, unit->trackIndex[side]);
                continue;
            }
            WaveObjectStyle style;
            PlayListEntry* o = CreateObjectsFromWaveProjekt(a, start, unit->trackIndex[side], style);
            if (!o)
                continue;
            // With two sides the record window keeps the object created last, that of the second
            // side.
            if (w)
                w->takeObject = o;
            p->pi_Flags |= PI_FLAG_KEEP_FILES;
        }
    }
    unit->takeEnd = start + length;
    if (!place) {
        char name[MARKER_NAME_LEN];
        std::snprintf(name, sizeof name, "Take%ld", static_cast<long>(unit->takeNumber));
        AddMarker(a, start, name);
        AddNamedRange(a, start, projectEnd, name);
        GetViewServices().RedrawAllMarkers(a);
    }
}

// A take name is taken while its file exists or a loaded take has it under
// any take extension: the names made here end in ".HDP" or ".WAV", but a
// take recorded to memory is loaded as ".RAP".
bool FileOrSampleExists(const std::string& name)
{
    const char* folder = SampleBase ? SampleBase->ssb_CaptureDirectory : "";
    // The file is looked for as ".WAV" even when the name ends in ".HDP", since a hard-disk take's
    // sound is written into a wave file of the same name.
    const std::string path = SetFileExtensionString(JoinPathString(folder, name.c_str()).c_str(), ".WAV");
    if (std::filesystem::exists(path))
        return true;
    for (const char* extension : {".HDP", ".RAP", ".WAV"})
        if (FindSampleOrProjectByName(SetFileExtensionString(name.c_str(), extension).c_str(), FIND_WAVE_PROJECTS))
            return true;
    return false;
}

} // namespace

RecordTakeSettings& GetRecordTakeSettings() { return g_settings; }

bool IsMadeForRecording(ProjektInfo* project) { return project && g_madeForRecording.count(project) > 0; }
void MarkMadeForRecording(ProjektInfo* project)
{
    if (project)
        g_madeForRecording.insert(project);
}
void ForgetRecordProject(ProjektInfo* project) { g_madeForRecording.erase(project); }

// Gives 1 when recording can begin and 0 when a target or the arrangement could not be had. A wave
// project becomes its own target if none is set; an arrangement receives the takes of the targets.
int PrepareRecordTargets(RecordUnit* unit, ProjektInfo* project)
{
    if (!unit || !project)
        return 0;
    unit->recordStart = PlayCursorOf(project);
    const bool inArrangement = project->pi_Kind == PROJEKT_KIND_VIP;
    if (!inArrangement && !unit->targetProject[0] && project->pi_Kind == PROJEKT_KIND_WAVE) {
        unit->targetProject[0] = project;
        unit->targetEnabled[0] = true;
    }
    for (int side = 0; side < std::min(unit->targetCount, 2); ++side) {
        if (!unit->targetEnabled[side])
            continue;
        // No take has been finished on this side yet; FinishTarget fills in the real start.
        unit->takeRecords[side].start = -1;
        // A reference to the unit's entry, so a newly created take project is stored in the unit
        // right away.
        ProjektInfo*& target = unit->targetProject[side];
        if (!target) {
            target = CreateTakeProject(unit);
            if (!target)
                return 0;
        } else if (!AcceptExistingTarget(unit, target)) {
            return 0;
        }
    }
    // FinishTake returns at once without this flag and clears it, so one preparation is finished
    // at most once.
    unit->stateFlags |= RECORD_TARGETS_PREPARED;
    if (inArrangement) {
        unit->arrangement = project;
        unit->recordStart = PlayCursorOf(project);
    } else if (!unit->arrangement && (RecordOptions() & OPTION_RECORD_INTO_ARRANGEMENT)) {
        unit->arrangement = CreateRecordArrangement(unit);
        if (!unit->arrangement)
            return 0;
    }
    bool disk = false;
    for (int side = 0; side < 2; ++side) {
        ProjektInfo* p = unit->targetProject[side];
        if (!unit->targetEnabled[side] || !p)
            continue;
        SampleInfo* s = FirstSample(p);
        unit->targetSample[side] = s;
        unit->overviewSample[side] = s ? s->si_Overview : nullptr;
        int32_t perValue = s ? s->si_FileBytesPerSample : 2;
        // A 24-bit sample takes four bytes per value in memory, unlike in its file.
        if (s && (unit->flags & RECORD_MODE_RAM) && s->si_Bits == 24)
            perValue = 4;
        // The sizes are noted twice: one set moves on with the recording, the saved set lets
        // FinishTake go back or tell old from new. For 1000 stereo samples of 2 bytes, bytes is
        // 4000 and the overview position is 4000 / 128 = 31, rounded down to the even 30.
        const int64_t bytes = static_cast<int64_t>(p->pi_Size) * perValue * (s && s->si_Channels == 2 ? 2 : 1);
        (side == 0 ? unit->bytesLeft : unit->bytesRight) = bytes;
        (side == 0 ? unit->overviewPosLeft : unit->overviewPosRight) = bytes / 128 / 2 * 2;
        (side == 0 ? unit->sizeLeft : unit->sizeRight) = p->pi_Size;
        (side == 0 ? unit->savedSizeLeft : unit->savedSizeRight) = p->pi_Size;
        (side == 0 ? unit->lengthLeft : unit->lengthRight) = s ? s->si_Size : 0;
        (side == 0 ? unit->savedLengthLeft : unit->savedLengthRight) = s ? s->si_Size : 0;
        disk = (p->pi_MediaFlags & MF_FILE) != 0;
    }
    unit->overviewFileLeft = unit->overviewFileRight = nullptr;
    if (disk) {
        for (int side = 0; side < 2; ++side) {
            SampleInfo* s = unit->targetSample[side];
            SampleInfo* o = unit->overviewSample[side];
            if (!unit->targetEnabled[side] || !s || !o || !s->si_Extension || !o->si_Extension)
                continue;
            (side == 0 ? unit->overviewFileLeft : unit->overviewFileRight) = o->si_Extension->fsi_File;
            // Both files are set to the end of their present data, so that new sound and its
            // overview are added behind what is there instead of overwriting it.
            SeekFile(s->si_Extension->fsi_File, s->si_Extension->fsi_DataOffset + s->si_Size * s->si_FileBytesPerSample,
                     0);
            SeekFile(o->si_Extension->fsi_File, o->si_Extension->fsi_DataOffset + o->si_Size * o->si_FileBytesPerSample,
                     0);
        }
    }
    return 1;
}

void FinishTake(RecordUnit* unit, bool keep, bool withUndo)
{
    if (!unit || !GetUnitTargetProject(unit) || !(unit->stateFlags & RECORD_TARGETS_PREPARED))
        return;
    unit->stateFlags &= ~RECORD_TARGETS_PREPARED;
    ProjektInfo* a = unit->arrangement;
    const int32_t xf = SampleCrossfade(a);
    if (!keep) {
        for (int side = 0; side < 2; ++side) {
            ProjektInfo* p = unit->targetProject[side];
            if (!unit->targetEnabled[side] || !p)
                continue;
            // Dropping a take means returning to the lengths noted by PrepareRecordTargets; the
            // earlier material in front of them remains part of the project.
            if (unit->targetSample[side])
                SetSampleSize(p, unit->targetSample[side], side == 0 ? unit->savedLengthLeft : unit->savedLengthRight);
            p->pi_Size = side == 0 ? unit->savedSizeLeft : unit->savedSizeRight;
        }
        if (a)
            GetDocumentServices().ActivateMdiWindow(a);
        return;
    }
    int32_t largest = a ? MaxTakeNumber(a) : 0;
    for (int side = 0; side < 2; ++side)
        if (unit->targetEnabled[side] && unit->targetProject[side])
            largest = std::max(largest, MaxTakeNumber(unit->targetProject[side]));
    // The number must be new in the arrangement and in each enabled target, as all of them get the
    // same take name. If the arrangement goes up to Take3 and a target up to Take5, this take is
    // Take6.
    unit->takeNumber = largest + 1;
    const int32_t offset = OptionPlaying() ? g_settings.recordOffset : 0;
    for (int side = 0; side < 2; ++side)
        if (unit->targetEnabled[side] && unit->targetProject[side])
            FinishTarget(unit, side, offset);
    if (a) {
        PlaceTakes(unit, xf);
        if (withUndo)
            CreateUndoProjekt(a);
        GetDocumentServices().ActivateMdiWindow(a);
        GetViewServices().RedrawArrangement(a, 0);
    }
    // Targets kept in files are saved last, after the takes were marked and placed. Takes in
    // memory were only marked as changed in FinishTarget.
    for (int side = 0; side < 2; ++side) {
        ProjektInfo* p = unit->targetProject[side];
        if (unit->targetEnabled[side] && p && (p->pi_MediaFlags & MF_FILE))
            SaveProjekt(p);
    }
}

void PunchInTake(ProjektInfo* arrangement, int32_t firstTrack, int32_t trackCount, int32_t start, int32_t takeStart,
                 int32_t takeEnd)
{
    if (!arrangement)
        return;
    const int32_t xf = SampleCrossfade(arrangement);
    const int32_t half = xf / 2;
    // takeStart and takeEnd serve only to give the length of the cut; all comparisons below are
    // made on the arrangement's time line.
    const int32_t end = start + (takeEnd - takeStart);
    for (int32_t t = firstTrack; t < firstTrack + trackCount; ++t) {
        SampleInfo* track = GetProjektTrackAt(arrangement, t);
        if (!track)
            break;
        for (PlayListEntry* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); o;) {
            // Fetched before the entry can be removed, because o can't be followed afterwards.
            PlayListEntry* next = NextEntry(o);
            // An object that begins within a crossfade of the cut is removed if it also ends
            // within it, else it loses its front. With start 1200, end 10800 and xf 400 this
            // covers beginnings from 800 up to, but not including, 11200.
            if (o->ple_StartZeit >= start - xf && o->ple_StartZeit < end + xf) {
                if (o->ple_EndZeit <= end + xf)
                    RemovePlayListEntry(track, o);
                else
                    TrimAtTakeEnd(arrangement, o, end, xf);
            } else if (o->ple_StartZeit < start - xf && o->ple_EndZeit > end) {
                // The object reaches over the whole cut, so it is split. The front part is drawn
                // out by half a crossfade beyond the cut's start, and the rear part is trimmed to
                // begin behind the cut.
                PlayListEntry* second = SplitPlayListEntry(track, o, start);
                if (xf > 0) {
                    o->ple_EndSample += half;
                    o->ple_EndZeit += half;
                    o->ple_EndOffset = xf;
                }
                if (second)
                    TrimAtTakeEnd(arrangement, second, end, xf);
                // Goes on behind the new rear part. Visited again, it would fall into the first
                // case, and one that ends within a crossfade of the cut's end would be removed.
                next = second ? NextEntry(second) : next;
            }
            o = next;
        }
    }
}

int32_t TakeNumberOfName(const char* name)
{
    if (!name || strncasecmp(name, "Take", 4) != 0)
        return 0;
    // Reads the digits behind the word in any letter case: "Take12" gives 12, "take 7b" gives 7
    // and "Takeover" gives 0. So 0 means that a name holds no take number.
    return static_cast<int32_t>(std::atol(name + 4));
}

int32_t TakeNumberOfRange(const RangeListEntry* range) { return range ? TakeNumberOfName(range->rle_LongName) : 0; }
int32_t TakeNumberOfMarker(const MarkerListEntry* marker) { return marker ? TakeNumberOfName(marker->mle_Name) : 0; }
int32_t TakeNumberOfObject(const PlayListEntry* object) { return object ? TakeNumberOfName(object->ple_Name) : 0; }

// Looks at ranges, markers and object names alike, so a number stays in use as long as one of them
// still bears it. A project without takes gives 0, and its first take becomes number 1.
int32_t MaxTakeNumber(ProjektInfo* project)
{
    if (!project)
        return 0;
    int32_t largest = 0;
    for (auto* r = FirstEntry<RangeListEntry>(&project->pi_RangeList); r; r = NextEntry(r))
        largest = std::max(largest, TakeNumberOfRange(r));
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
        largest = std::max(largest, TakeNumberOfMarker(m));
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t))
            largest = std::max(largest, TakeNumberOfObject(o));
    return largest;
}

// name is both input and output: if filled, it gives the base, and if empty, the base is made from
// the project's title and the track. When no free name is found the result is false and name stays
// as it was.
bool MakeTakeFileName(ProjektInfo* project, char* name, int size, int32_t trackNumber, uint32_t storage)
{
    if (!name || size <= 0)
        return false;
    std::string base;
    if (*name) {
        base = NameWithoutExtension(GetFileNameString(name));
    } else {
        // The track's number as the user counts them: a mono pair is one.
        int32_t count = 0, index = 0;
        // Counts the tracks in front of index trackNumber and leaves out the right ones of pairs.
        // With left, right and a single track, trackNumber 3 gives 2, and the title "Song" becomes
        // "Song2".
        for (SampleInfo* t : TracksOf(project)) {
            if (index++ >= trackNumber)
                break;
            if (!(t->si_MediaFlags & MF_TRACK_R))
                ++count;
        }
        const std::string title = project ? NameWithoutExtension(project->pi_FileName) : "";
        // A title that ends in a number ("Disco 2026-12-31") keeps it apart
        // from the track's.
        const bool endsInDigit = !title.empty() && std::isdigit(static_cast<unsigned char>(title.back()));
        char text[MODEL_NAME_LEN];
        // The number is written in hexadecimal, so the tenth track appears as "a".
        std::snprintf(text, sizeof text, "%s%s%lx", title.c_str(), endsInDigit ? " - " : "",
                      static_cast<unsigned long>(count));
        base = text;
    }
    const char* extension = (storage & 0x2) ? ".HDP" : ".WAV";
    std::string candidate = base + extension;
    if (!FileOrSampleExists(candidate)) {
        std::snprintf(name, static_cast<size_t>(size), "%s", candidate.c_str());
        return true;
    }
    // The trailing number of the base: below 1000 only its first digit
    // stays and the counter starts at 0; from 1000 on the thousands stay and
    // the counter goes on behind the rest.
    size_t digits = base.size();
    // Finds the first place from which only digits follow: 4 for "Song12". If there is none,
    // digits stays at the length of the base, which stands for no number.
    for (size_t i = 0; i < base.size(); ++i) {
        if (base[i] == '-' || base[i] == ' ')
            continue;
        if (std::all_of(base.begin() + static_cast<std::ptrdiff_t>(i), base.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            digits = i;
            break;
        }
    }
    long counter = 0;
    if (digits < base.size()) {
        const std::string number = base.substr(digits);
        const long value = std::atol(number.c_str());
        // If "Song2" is taken, the search runs from "Song2000" to "Song2999". If "Song2001" is
        // taken, the thousands leave "Song2", and the counter starts at 2, so "Song2002" is tried
        // first.
        if (value < 1000) {
            base = base.substr(0, digits) + number.substr(0, 1);
        } else {
            base = base.substr(0, digits) + std::to_string(value / 1000);
            counter = value % 1000 + 1;
        }
    } else {
        // Without a number a 1 is added, so that "Song" goes on with "Song1000".
        base += "1";
    }
    for (; counter <= 999; ++counter) {
        char text[MODEL_NAME_LEN];
        std::snprintf(text, sizeof text, "%s%03ld%s", base.c_str(), counter, extension);
        if (!FileOrSampleExists(text)) {
            std::snprintf(name, static_cast<size_t>(size), "%s", text);
            return true;
        }
    }
    return false;
}

bool ResetAndMakeTakeFileName(ProjektInfo* project, char* name, int size, int32_t trackNumber, uint32_t storage)
{
    // An emptied name makes MakeTakeFileName build the base from title and track instead of
    // keeping the name passed in.
    if (name && size > 0)
        *name = 0;
    return MakeTakeFileName(project, name, size, trackNumber, storage);
}

int32_t FirstRecordTrack(ProjektInfo* arrangement)
{
    int32_t index = 0;
    for (SampleInfo* t : TracksOf(arrangement)) {
        // An armed track counts only while its record state is 0. Without such a track the result
        // is 0 as well, so callers that must tell this from the first track check the armed flag
        // again.
        if ((t->si_Flags & SI_TRACK_ARMED) && t->si_RecordState == 0)
            return index;
        ++index;
    }
    return 0;
}

namespace {

SampleInfo* FirstRecordTrackRecord(ProjektInfo* arrangement)
{
    SampleInfo* track = GetProjektTrackAt(arrangement, FirstRecordTrack(arrangement));
    return track && (track->si_Flags & SI_TRACK_ARMED) ? track : nullptr;
}

template <class Visit>
void ForEachRecordTrack(ProjektInfo* project, Visit visit)
{
    if (project && project->pi_Kind == PROJEKT_KIND_VIP)
        for (SampleInfo* t : TracksOf(project))
            if (t->si_Flags & SI_TRACK_ARMED)
                visit(t);
}

} // namespace

// Gives 0 for mono and 2 for stereo. A wave project answers by its first sample, an arrangement by
// its first record track.
int32_t RecordTrackChannelMode(ProjektInfo* project)
{
    if (!project)
        return 0;
    if (project->pi_Kind == PROJEKT_KIND_WAVE) {
        SampleInfo* s = FirstSample(project);
        return s && (s->si_MediaFlags & MF_STEREO) ? 2 : 0;
    }
    SampleInfo* track = FirstRecordTrackRecord(project);
    if (track && track->si_RecordChannelMode == SI_RECORD_MONO)
        return 0;
    if (track && track->si_RecordChannelMode == SI_RECORD_STEREO)
        return 2;
    // No mode chosen yet: as the track's channels.
    track = GetProjektTrackAt(project, FirstRecordTrack(project));
    // A missing track counts as stereo.
    return track && track->si_Channels == 1 ? 0 : 2;
}

// Gives 1 for recording to memory and 0 for the hard disk; without a project or an armed track it
// is 0.
int32_t RecordTrackStorage(ProjektInfo* project)
{
    if (project && project->pi_Kind == PROJEKT_KIND_WAVE) {
        SampleInfo* s = FirstSample(project);
        return s && (s->si_MediaFlags & MF_MEMORY) ? 1 : 0;
    }
    SampleInfo* track = project ? FirstRecordTrackRecord(project) : nullptr;
    return track && (track->si_Flags & SI_TRACK_RECORD_RAM) ? 1 : 0;
}

void SetRecordTrackChannels(ProjektInfo* project, bool mono)
{
    ForEachRecordTrack(project, [&](SampleInfo* t) {
        // Tracks that don't have two channels keep their mode whatever is asked for.
        if (t->si_Channels == 2)
            t->si_RecordChannelMode = mono ? SI_RECORD_MONO : SI_RECORD_STEREO;
    });
}

void SetRecordTrackStorage(ProjektInfo* project, bool ram)
{
    ForEachRecordTrack(project, [&](SampleInfo* t) {
        t->si_Flags = ram ? t->si_Flags | SI_TRACK_RECORD_RAM : t->si_Flags & ~SI_TRACK_RECORD_RAM;
    });
}

void SetRecordTrackFileName(ProjektInfo* project, const char* name)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP || !name)
        return;
    // Only the first track that is armed or shows its input gets the name; later ones keep theirs.
    for (SampleInfo* t : TracksOf(project))
        if (t->si_Flags & (SI_TRACK_ARMED | SI_TRACK_SHOWS_INPUT)) {
            std::snprintf(t->si_TakeFileName, sizeof t->si_TakeFileName, "%s", name);
            return;
        }
}

// Builds the name under which a track's take project is loaded. "Song2.WAV" gives "Song2M.HDP" for
// mono on the hard disk and "Song2.RAP" for stereo in memory; the result is empty without a track
// or a take name.
std::string TakeProjectNameForTrack(ProjektInfo* arrangement, int32_t trackIndex, uint32_t storage, bool stereo)
{
    SampleInfo* track = GetProjektTrackAt(arrangement, trackIndex);
    if (!track || !*track->si_TakeFileName)
        return "";
    std::string title = NameWithoutExtension(GetFileNameString(track->si_TakeFileName));
    if (!stereo)
        title += "M";
    return title + ((storage & 0x2) ? ".HDP" : ".RAP");
}

ProjektInfo* FindTakeProjectForTrack(ProjektInfo* arrangement, int32_t trackIndex, uint32_t storage, bool stereo)
{
    const std::string name = TakeProjectNameForTrack(arrangement, trackIndex, storage, stereo);
    return name.empty() ? nullptr : FindSampleOrProjectByName(name.c_str(), FIND_WAVE_PROJECTS);
}

void UpdateTakeProjectForStorage(ProjektInfo* project, bool ram)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        return;
    // Sets the target of the first unit's left side, to null when no loaded project fits.
    // PrepareRecordTargets then creates a new take project there if the side is enabled.
    GetRecordUnit(0)->targetProject[0] = FindTakeProjectForTrack(project, FirstRecordTrack(project), ram ? 0u : 0x2u,
                                                                 RecordTrackChannelMode(project) == 2);
}

RecordUnit* RecordUnitOfProject(ProjektInfo* project)
{
    if (!project)
        return nullptr;
    // Wave projects and those made for recording belong to the first unit whether it is active or
    // not. Other arrangements are found only through an active unit that records into them.
    if (project->pi_Kind == PROJEKT_KIND_WAVE || IsMadeForRecording(project))
        return GetRecordUnit(0);
    for (int i = 0; i < RECORD_UNIT_COUNT; ++i)
        if (RecordUnit* u = GetRecordUnit(i); u->active && u->arrangement == project)
            return u;
    return nullptr;
}

void ClearRecordTargetFlags()
{
    if (!SampleBase)
        return;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
        p->pi_Flags &= ~PI_FLAG_RECORD_TARGET;
}

bool RemoveObjectFromProject(ProjektInfo* project, PlayListEntry* object)
{
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o == object) {
                // The loops are left right after the removal, since the entry they stand on is no
                // longer in the list.
                RemovePlayListEntry(t, o);
                return true;
            }
    return false;
}

void SetRecordingMarker(RecordUnit* unit, const char* text)
{
    if (!unit || !GetRecordingState().recording)
        return;
    char name[MARKER_NAME_LEN];
    // The running number leads, followed by at most 25 characters of the text: number 3 and
    // "Chorus" give "3 Chorus".
    std::snprintf(name, sizeof name, "%ld %.25s", static_cast<long>(unit->markerNumber), text ? text : "");
    const auto remember = [](ProjektInfo* project, MarkerListEntry* marker) {
        // A marker that could not be made leaves the one remembered before. As the arrangement
        // comes last below, its marker is the one RenameRecordingMarker changes when there is an
        // arrangement.
        if (marker)
            g_lastRecordingMarker = {project, marker};
    };
    for (int side = 0; side < 2; ++side)
        if (unit->targetEnabled[side] && unit->targetProject[side])
            remember(unit->targetProject[side],
                     AddMarker(unit->targetProject[side], side == 0 ? unit->sizeLeft : unit->sizeRight, name));
    if (unit->arrangement) {
        remember(unit->arrangement, AddMarker(unit->arrangement, unit->recordStart + unit->framesShown, name));
        GetViewServices().RedrawAllMarkers(unit->arrangement);
    }
    ++unit->markerNumber;
}

void RenameRecordingMarker(const char* text)
{
    const RememberedMarker r = g_lastRecordingMarker;
    if (!text || !r.marker || !IsValidProjekt(r.project))
        return;
    // The remembered marker is only compared with the entries of the list and not read, so one
    // that has been deleted is simply not found. The new text replaces the whole name, including
    // the number in front.
    for (auto* m = FirstEntry<MarkerListEntry>(&r.project->pi_CursorList); m; m = NextEntry(m))
        if (m == r.marker) {
            std::snprintf(m->mle_Name, sizeof m->mle_Name, "%.29s", text);
            GetViewServices().RedrawAllMarkers(r.project);
            return;
        }
}
