#include "music/MidiProjects.h"

#include "core/List.h"
#include "core/Memory.h"
#include "core/Rounding.h"
#include "core/Logger.h"
#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/StretchPositions.h"
#include "music/MidiPlayback.h"
#include "music/ObjectWalk.h"
#include "views/NamedRanges.h"
#include "listeners/AudioEngineServices.h"

#include <bitset>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kMidiDeleteAfterPasses = 2;

bool IsChannelStatus(uint8_t status) { return status >= 0x80 && status < 0xF0; }

bool PassesFilter(const MidiEventEntry& e, int track, uint16_t channelMask, uint32_t flags)
{
    if (track != kMidiAllTracks && MidiEventTrack(e) != static_cast<uint8_t>(track))
        return false;
    const uint8_t status = MidiEventStatus(e);
    if (status == 0xF0 || status == 0xF7)
        return !(flags & kMidiDuplicateNoSysEx);
    if (status >= 0xF0)
        return !(flags & kMidiDuplicateNoSystem);
    return IsChannelStatus(status) && (channelMask & (1u << (status & 0x0F)));
}

ProjektInfo* CreateMidiProjectLike(ProjektInfo* movie, ProjektInfo* source)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_TrackCount = 1;
    params.nsp_Bits = 16;
    params.nsp_Length = source->pi_Size;
    params.nsp_MediaFlags = source->pi_MediaFlags;
    params.npp_SampleRate = source->pi_Periods;
    params.npp_Name = source->pi_FileName;
    params.npp_Folder = source->pi_DirName;
    params.npp_Tempo = source->pi_BPM;
    params.npp_TicksPerQuarter = source->pi_TicksPerBeat;
    if (movie)
        params.npp_CreationFlags = 0x10; // held by the movie, not in the list of wave projects
    return CreateProjekt(&params, 0);
}

bool InMovieList(ProjektInfo* movie, const ProjektInfo* project)
{
    for (ProjektInfo* m : ListWalk<ProjektInfo>(&movie->pi_MidiProjects))
        if (m == project)
            return true;
    return false;
}

void ClearUnusedMarksOf(ProjektInfo* project)
{
    ForEachObject(project, [](SampleInfo*, PlayListEntry* o) {
        if (o->ple_PI)
            o->ple_PI->pi_StateFlags &= ~PI_STATE_MIDI_UNUSED;
    });
}

bool AnyMarkedUnused(ProjektInfo* movie)
{
    for (ProjektInfo* m : ListWalk<ProjektInfo>(&movie->pi_MidiProjects))
        if (m->pi_StateFlags & PI_STATE_MIDI_UNUSED)
            return true;
    return false;
}

ProjektInfo* CopyFor(ProjektInfo* movie, ProjektInfo* source)
{
    ProjektInfo* copy = FindMovieMidiCopy(movie, source);
    return copy ? copy : DuplicateMidiProject(movie, source, kMidiAllTracks, kMidiAllChannels, 0);
}

void PointObjectsAt(ProjektInfo* movie, ProjektInfo* source, ProjektInfo* copy)
{
    ForEachObject(movie, [&](SampleInfo*, PlayListEntry* o) {
        if (o->ple_PI == source)
            SetMidiObjectSource(o, copy);
    });
}

} // namespace

void SetMidiEventMilliseconds(MidiEventEntry* e, int64_t total)
{
    if (total < 0)
        total = 0;
    e->me_Words[0] = static_cast<int32_t>((total / 1000) & 0xFFFF);
    e->me_Words[1] = (e->me_Words[1] & static_cast<int32_t>(0xFFFF0000u)) | static_cast<int32_t>(total % 1000);
}

double MidiGroove::Snap(double ms) const { return grid > 0 ? origin + std::round((ms - origin) / grid) * grid : ms; }

MidiGroove MakeMidiGroove(int beatsPerBar, double tempo, int steps, double origin)
{
    if (steps <= 0 || tempo <= 0)
        return {};
    return {(beatsPerBar < 1 ? 4 : beatsPerBar) * 60000.0 / (tempo * steps), origin};
}

MidiEventEntry* MidiEvents(ProjektInfo* project) { return static_cast<MidiEventEntry*>(project->pi_MidiArray); }

size_t MidiEventCount(const ProjektInfo* project)
{
    return project && project->pi_MidiArray ? project->pi_MidiArraySize / sizeof(MidiEventEntry) : 0;
}

ProjektInfo* DuplicateMidiProject(ProjektInfo* movie, ProjektInfo* source, int track, uint16_t channelMask,
                                  uint32_t flags)
{
    if (!source)
        return nullptr;
    const size_t sourceCount = MidiEventCount(source);
    const MidiEventEntry* events = MidiEvents(source);
    const bool filtered = track != kMidiAllTracks || channelMask != kMidiAllChannels;
    size_t count = sourceCount;
    if (filtered) {
        count = 0;
        for (size_t i = 0; i < sourceCount; ++i)
            count += PassesFilter(events[i], track, channelMask, flags);
    }
    if (!count && !(flags & kMidiDuplicateEvenEmpty))
        return nullptr;

    ProjektInfo* copy = CreateMidiProjectLike(movie, source);
    if (!copy)
        return nullptr;
    if (count) {
        const auto bytes = static_cast<LONG>(count * sizeof(MidiEventEntry));
        auto* target = static_cast<MidiEventEntry*>(AllocMem(bytes, 16));
        if (!target) {
            TracePrintf("!!! no memory in DuplicateMidiProject\n");
            DeleteProjekt(copy);
            return nullptr;
        }
        std::memset(target, 0, static_cast<size_t>(bytes));
        if (count == sourceCount)
            std::memcpy(target, events, static_cast<size_t>(bytes));
        else
            for (size_t i = 0, n = 0; i < sourceCount; ++i)
                if (PassesFilter(events[i], track, channelMask, flags))
                    target[n++] = events[i];
        copy->pi_MidiArray = target;
        copy->pi_MidiArraySize = static_cast<uint32_t>(bytes);
    }
    copy->pi_BPM = source->pi_BPM;
    copy->pi_BarMeasures[0] = source->pi_BarMeasures[0];
    copy->pi_BarMeasures[1] = source->pi_BarMeasures[1];
    copy->RangeInfo = source->RangeInfo;
    RecountMidiProject(copy);
    CopyRangesToProject(source, copy, 0, source->pi_Size);
    CopyMarkersInRange(source, copy, 0, source->pi_Size);
    copy->pi_MidiOrigin = source;
    copy->pi_Flags |= PI_FLAG_UNCHANGED;
    if (movie) {
        SetMidiProjectFlag(copy);
        AddTailNode(&movie->pi_MidiProjects, copy, &movie->pi_MidiProjectCount, 0);
    }
    return copy;
}

void RecountMidiProject(ProjektInfo* project)
{
    std::bitset<256> tracks;
    int32_t notes = 0;
    const MidiEventEntry* events = MidiEvents(project);
    for (size_t i = 0, n = MidiEventCount(project); i < n; ++i) {
        if ((MidiEventStatus(events[i]) & 0xF0) == 0x90 && MidiEventData(events[i], 2))
            ++notes;
        tracks.set(MidiEventTrack(events[i]));
    }
    int32_t highest = -1;
    for (int t = 0; t < 256; ++t)
        if (tracks[t])
            highest = t;
    project->pi_MidiNoteCount = notes;
    project->pi_MidiUsedTracks = static_cast<int32_t>(tracks.count());
    project->pi_MidiTrackCount = highest + 1;
}

int MarkUsedMidiProjects(ProjektInfo* movie, PlayListEntry* object, bool includeUndoCopies)
{
    for (ProjektInfo* m : ListWalk<ProjektInfo>(&movie->pi_MidiProjects))
        m->pi_StateFlags |= PI_STATE_MIDI_UNUSED;
    if (object) {
        if (object->ple_PI)
            object->ple_PI->pi_StateFlags &= ~PI_STATE_MIDI_UNUSED;
    } else {
        ClearUnusedMarksOf(movie);
        if (includeUndoCopies && AnyMarkedUnused(movie))
            for (ProjektInfo* copy : ListWalk<ProjektInfo>(&movie->pi_UndoPIList))
                ClearUnusedMarksOf(copy);
    }
    int used = 0;
    for (ProjektInfo* m : ListWalk<ProjektInfo>(&movie->pi_MidiProjects))
        used += !(m->pi_StateFlags & PI_STATE_MIDI_UNUSED);
    return used;
}

bool PurgeUnusedMidiProjects(ProjektInfo* movie)
{
    if (!movie || movie->pi_Kind != PROJEKT_KIND_VIP || (movie->pi_StateFlags & PI_STATE_MIDI_PURGE_LOCK))
        return false;
    MarkUsedMidiProjects(movie, nullptr, true);
    bool deleted = false;
    // The next project is taken before this one may be deleted.
    for (ProjektInfo *m = FirstEntry<ProjektInfo>(&movie->pi_MidiProjects), *next = nullptr; m; m = next) {
        next = NextEntry(m);
        if (!(m->pi_StateFlags & PI_STATE_MIDI_UNUSED)) {
            m->pi_MidiUnusedPasses = 0;
            continue;
        }
        if (++m->pi_MidiUnusedPasses > kMidiDeleteAfterPasses) {
            RemoveNode(m, &movie->pi_MidiProjectCount, 0);
            DeleteProjekt(m);
            deleted = true;
        }
    }
    return deleted;
}

int KeepLastMidiProject(ProjektInfo* movie)
{
    if (!movie)
        return 0;
    int deleted = 0;
    while (movie->pi_MidiProjectCount > 1) {
        auto* first = static_cast<ProjektInfo*>(
            RemoveHeadNode(&movie->pi_MidiProjects, &movie->pi_MidiProjectCount, 0));
        if (!first)
            break;
        DeleteProjekt(first);
        ++deleted;
    }
    return deleted;
}

bool MidiArraysDiffer(const ProjektInfo* a, const ProjektInfo* b)
{
    const bool hasA = a && a->pi_MidiArray, hasB = b && b->pi_MidiArray;
    if (!hasA && !hasB)
        return false;
    if (!hasA || !hasB || a->pi_MidiArraySize != b->pi_MidiArraySize || !a->pi_MidiArraySize)
        return true;
    return std::memcmp(a->pi_MidiArray, b->pi_MidiArray, a->pi_MidiArraySize) != 0;
}

ProjektInfo* FindMovieMidiCopy(ProjektInfo* movie, ProjektInfo* midiProject)
{
    if (!movie || !midiProject)
        return nullptr;
    if (InMovieList(movie, midiProject))
        return midiProject;
    ProjektInfo* origin = midiProject->pi_MidiOrigin;
    if (origin && InMovieList(movie, origin) && !MidiArraysDiffer(origin, midiProject))
        return origin;
    for (ProjektInfo* m : ListWalk<ProjektInfo>(&movie->pi_MidiProjects))
        if (m->pi_MidiOrigin == midiProject && !MidiArraysDiffer(m, midiProject))
            return m;
    return nullptr;
}

void AdoptMidiProjects(ProjektInfo* movie, ProjektInfo* other)
{
    if (!movie || !other || movie == other)
        return;
    ForEachObject(movie, [&](SampleInfo*, PlayListEntry* o) {
        if (PlaysMidi(o) && InMovieList(other, o->ple_PI))
            AdoptMidiProjectOfObject(movie, other, o);
    });
}

void AdoptMidiProjectOfObject(ProjektInfo* movie, ProjektInfo* other, PlayListEntry* object)
{
    if (!movie || !other || !object || !PlaysMidi(object) || !InMovieList(other, object->ple_PI))
        return;
    ProjektInfo* source = object->ple_PI;
    if (ProjektInfo* copy = CopyFor(movie, source))
        PointObjectsAt(movie, source, copy);
}

void SetMidiObjectSource(PlayListEntry* object, ProjektInfo* midiProject)
{
    if (!object)
        return;
    object->ple_PI = midiProject;
    SampleInfo* sample = midiProject ? FirstEntry<SampleInfo>(&midiProject->pi_SampleInfoList) : nullptr;
    if (sample == object->ple_SI)
        return;
    if (object->ple_SI)
        UnLockSample(object->ple_SI);
    object->ple_SI = sample;
    if (sample)
        LockSample(sample);
}

bool SetMidiObjectTempo(PlayListEntry* object, double tempo)
{
    ProjektInfo* midi = object ? object->ple_PI : nullptr;
    if (!midi || IsNearlyEqual(object->ple_BPM, tempo, 0.0001))
        return false;
    if (!(midi->pi_StateFlags & PI_STATE_MIDI_KEEP_TIMES))
        RescaleMidiTimes(MidiEvents(midi), MidiEventCount(midi), object->ple_BPM, tempo);
    object->ple_BPM = static_cast<float>(tempo);
    midi->pi_BPM = tempo;
    return true;
}

void AdaptMidiObjectToProject(PlayListEntry* object, ProjektInfo* project)
{
    if (!object || !project || project->pi_BPM <= 0)
        return;
    const auto d = static_cast<float>(object->ple_BPM / project->pi_BPM);
    SetMidiObjectTempo(object, project->pi_BPM);
    const auto scaled = [d](int32_t v) { return static_cast<int32_t>(static_cast<float>(v) * d); };
    object->ple_StartSample = scaled(object->ple_StartSample);
    object->ple_EndSample = scaled(object->ple_EndSample);
    object->ple_LoopStart = scaled(object->ple_LoopStart);
    object->ple_LoopEnd = scaled(object->ple_LoopEnd);
    object->ple_EndZeit = object->ple_StartZeit + scaled(object->ple_EndZeit - object->ple_StartZeit);
    RepairStretchConsistency(project, object, GetPlayListEntryTimeFactor(object, TIME_FACTOR_TOTAL));
}

void ApplyBlockCommandToMidiObject(ProjektInfo* movie, PlayListEntry* object, const MidiBlockCommand& command)
{
    if (command.command == kMidiTransposeCommand) {
        // Notes begun at the old pitch would never be ended.
        if (GetAudioEngineServices().IsPlaying())
            NotesOffAllTracks(movie);
        SetObjectTranspose(object, command.value);
    } else if (command.command == kMidiAdaptCommand)
        AdaptMidiObjectToProject(object, command.project);
}

void SetMidiProjectFlag(ProjektInfo* project) { project->pi_Flags2 |= PI_FLAG2_MIDI_PROJECT; }
bool IsMidiProjectFlagged(const ProjektInfo* project)
{
    return project && (project->pi_Flags2 & PI_FLAG2_MIDI_PROJECT);
}

int MidiProjectKeepDecision(const ProjektInfo*, const ProjektInfo* target)
{
    return target && target->pi_Kind == PROJEKT_KIND_VIP ? 1 : 2;
}

void RescaleMidiTimes(MidiEventEntry* events, size_t count, double oldTempo, double newTempo)
{
    if (!events || newTempo <= 0)
        return;
    const double factor = oldTempo / newTempo;
    for (size_t i = 0; i < count; ++i) {
        events[i].me_Time *= factor;
        events[i].me_SecondTime *= factor;
        SetMidiEventMilliseconds(&events[i], static_cast<int64_t>(MidiEventMilliseconds(events[i]) * factor));
    }
}
