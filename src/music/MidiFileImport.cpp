#include "music/MidiFileImport.h"

#include "audio/VPointer.h"
#include "core/List.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/UiSink.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ViewServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "music/MidiProjects.h"
#include "audio/RequesterServices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kMetaTimeSignature = 0x58;
constexpr uint8_t kMetaSequencer = 0x7F;
constexpr uint32_t kNoTick = std::numeric_limits<uint32_t>::max();
constexpr uint32_t kLargestDelta = 0x78000000;
constexpr int kProgressSteps = 20;
constexpr UINT IDS_MIDI_IMPORT = 4000;
constexpr UINT IDS_MIDI_EXPORT = 445;
constexpr UINT IDS_MIDI_FILTER = 440;
constexpr UINT IDS_MIDI_EXPORT_TITLE = 402;
constexpr UINT IDS_MIDI_WRITE_FAILED = 3998;
constexpr UINT IDS_OVERWRITE = 1642;
constexpr UINT IDS_OVERWRITE_YES = 1643;
constexpr UINT IDS_CANCEL = 1583;
constexpr const char* kSequencerText = "Tonvera";

double SecondsPerTick(int32_t division, double bpm) { return 60.0 / (division * bpm); }

// The tempo of a tempo meta event's data; `previous` for a value of 0.
double TempoOf(const char* data, int length, double previous)
{
    if (!data || length < 3)
        return previous;
    const auto* b = reinterpret_cast<const uint8_t*>(data);
    const uint32_t value = static_cast<uint32_t>(b[0]) << 16 | static_cast<uint32_t>(b[1]) << 8 | b[2];
    return value ? 60000000.0 / value : previous;
}

// The end position in quarter notes the time signatures of the first track
// give, or `end` when it has none.
double EndOfSignatures(SmfFile* file, int32_t division, double end)
{
    const char* data = nullptr;
    int length = 0;
    for (int32_t tick; (tick = SmfReadMeta(file, 0, kMetaTimeSignature, &data, &length)) >= 0 && length == 4;)
        end = static_cast<double>(tick) / division;
    SmfRewind(file);
    return end;
}

using TrackEvents = SmfEvents;

// Where the merge stands in one track.
struct TrackCursor {
    const SmfEvent* next = nullptr;
    const SmfEvent* end = nullptr;
    uint32_t tick = kNoTick;
    uint64_t ticks = 0; // every delta time summed, the huge ones too
};

void TraceTrackNames(const std::vector<std::vector<std::string>>& names)
{
    for (const auto& track : names)
        for (const std::string& name : track)
            TracePrintf("MIDI Name: %s\n", name.c_str());
}

inline void FillEvent(MidiEventEntry* e, double seconds, double beat, int track, const SmfEvent& record)
{
    // Every field is written (the array is not cleared beforehand), each
    // straight into the entry: an entry put together on the stack and
    // copied was read back before its stores had landed.
    const auto whole = static_cast<int64_t>(seconds);
    e->me_Words[0] = static_cast<int32_t>(whole & 0xFFFF);
    e->me_Words[1] = static_cast<int32_t>((seconds - static_cast<double>(whole)) * 1000.0);
    SetMidiEventMessage(e, static_cast<uint8_t>(track), record.status, record.data1, record.data2, record.data3);
    e->me_Words[3] = 0;
    e->me_Time = seconds;
    e->me_SecondTime = beat;
    std::memset(e->me_More, 0, sizeof e->me_More);
}

std::string LocalTimeText()
{
    const std::time_t now = std::time(nullptr);
    char text[32] = {};
    std::tm parts{};
    localtime_r(&now, &parts);
    std::strftime(text, sizeof text, "%H:%M:%S", &parts);
    return text;
}

bool AskForPath(ProjektInfo* project, char* path, size_t size)
{
    char proposal[MODEL_NAME_LEN] = {};
    std::snprintf(proposal, sizeof proposal, "%s", project->pi_FileName);
    SetFileExtension(proposal, ".MID", true);
    bool changed = false;
    return GetRequesterServices().AskFileName(IDS_MIDI_EXPORT_TITLE, IDS_MIDI_FILTER, proposal, path,
                                              static_cast<int>(size), &changed);
}

bool MayOverwrite(const char* path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return true;
    char text[MODEL_NAME_LEN + 128] = {};
    std::snprintf(text, sizeof text, LoadResString(IDS_OVERWRITE), path);
    return AskTwoButtons(text, IDS_OVERWRITE_YES, IDS_CANCEL, MB_ICONQUESTION) == 1;
}

void WriteTempoAndSignature(SmfFile* file, double tempo)
{
    const auto micros = static_cast<uint32_t>(60000000.0 / tempo);
    const uint8_t value[3] = {static_cast<uint8_t>(micros >> 16), static_cast<uint8_t>(micros >> 8),
                              static_cast<uint8_t>(micros)};
    SmfWriteMeta(file, 0, kSmfMetaTempo, value, 0);
    SmfWriteMeta(file, 0, kMetaSequencer, kSequencerText, 0);
}

void WriteEvents(SmfFile* file, const MidiEventEntry* events, size_t count, double ticksPerMillisecond)
{
    StartGlobalProgressRes(0, static_cast<int64_t>(count), IDS_MIDI_EXPORT, 0, 0, 0);
    const size_t step = std::max<size_t>(1, count / kProgressSteps);
    int64_t previous = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i % step == 0)
            UpdateProgress(static_cast<int64_t>(i), true);
        const MidiEventEntry& e = events[i];
        if (MidiEventStatus(e) == 0xFF)
            continue;
        const auto tick = static_cast<int64_t>(e.me_Time * 1000.0 * ticksPerMillisecond);
        if (tick < previous) {
            const std::string now = LocalTimeText();
            const char* format = "%s: ExportMidi: exported array not sorted, event %x at %d ticks / %d ms";
            TracePrintf(format, now.c_str(), static_cast<unsigned>(e.me_Words[2]), static_cast<int>(tick),
                        static_cast<int>(MidiEventMilliseconds(e)));
            LogPrintf(5, format, now.c_str(), static_cast<unsigned>(e.me_Words[2]), static_cast<int>(tick),
                      static_cast<int>(MidiEventMilliseconds(e)));
            continue;
        }
        const SmfEvent record{static_cast<uint32_t>(tick - previous), MidiEventStatus(e), MidiEventData(e, 1),
                              MidiEventData(e, 2), MidiEventData(e, 3)};
        SmfWriteEvents(file, 0, &record, 1);
        previous = tick;
    }
    EndProgress();
}

} // namespace

void BuildMidiTempoMap(SmfFile* file, int32_t* division, MidiTempoSegment* initial, double* initialBpm, int* count,
                       MidiTempoSegment* entries)
{
    const int maximum = std::min(*count, kMidiTempoMapEntries);
    *count = 0;
    *division = SmfGetDivision(file);
    if (*division <= 0)
        *division = kMidiDefaultDivision;
    *initialBpm = 120.0;
    *initial = {0, 120.0, SecondsPerTick(*division, 120.0), 0.0};
    const char* data = nullptr;
    int length = 0;
    if (SmfReadMeta(file, 0, kSmfMetaTempo, &data, &length) < 0)
        return;
    // The first tempo counts from tick 0 wherever it stands.
    *initialBpm = TempoOf(data, length, 120.0);
    *initial = {0, *initialBpm, SecondsPerTick(*division, *initialBpm), 0.0};
    for (int32_t tick; *count < maximum && (tick = SmfReadMeta(file, 0, kSmfMetaTempo, &data, &length)) >= 0;) {
        const MidiTempoSegment& previous = *count ? entries[*count - 1] : *initial;
        const double bpm = TempoOf(data, length, previous.bpm);
        entries[*count] = {tick, bpm, SecondsPerTick(*division, bpm),
                           previous.seconds + (tick - previous.tick) * previous.secondsPerTick};
        ++*count;
    }
}

ProjektInfo* ImportMidiFile(const char* path, ProjektInfo* movie, ProjektInfo* refill, ProjektInfo** created,
                            uint32_t* flags)
{
    if (created)
        *created = nullptr;
    GetAudioEngineServices().StopPlaying();
    if (refill && refill->pi_MidiArray) {
        FreeMem(refill->pi_MidiArray, static_cast<LONG>(refill->pi_MidiArraySize), 16);
        refill->pi_MidiArray = nullptr;
        refill->pi_MidiArraySize = 0;
    }
    SmfFile* file = nullptr;
    int format = 0;
    const int opened = SmfOpen(&file, path, &format, 'r');
    if (opened < 0)
        return nullptr;
    const int tracks = std::min(opened, kMidiImportTracks);
    const int first = tracks > 1 ? 1 : 0;

    int32_t division = 0;
    MidiTempoSegment initial{};
    double initialBpm = 120.0;
    int tempoCount = kMidiTempoMapEntries;
    std::vector<MidiTempoSegment> tempos(kMidiTempoMapEntries);
    BuildMidiTempoMap(file, &division, &initial, &initialBpm, &tempoCount, tempos.data());
    SmfRewind(file);

    // Each track is read once: a second read of a large file cost as much again.
    std::vector<TrackEvents> read(static_cast<size_t>(tracks));
    std::vector<std::vector<std::string>> names(static_cast<size_t>(tracks));
    int lastTrack = 0;
    size_t count = 0;
    for (int t = first; t < tracks; ++t) {
        read[t] = SmfReadTrack(file, t, tracks > 1 ? &names[t] : nullptr);
        count += read[t].size();
        if (!read[t].empty())
            lastTrack = t;
    }
    SmfRewind(file);

    MidiEventEntry* events = nullptr;
    if (count) {
        events = static_cast<MidiEventEntry*>(AllocMemUncleared(static_cast<LONG>(count * sizeof(MidiEventEntry)), 16));
        if (!events) {
            SmfClose(&file);
            return nullptr;
        }
        PreferLargePages(events, count * sizeof(MidiEventEntry));
    }
    std::vector<TrackCursor> cursors(static_cast<size_t>(tracks));
    for (int t = first; t < tracks; ++t) {
        TrackCursor& c = cursors[t];
        c.next = read[t].data();
        c.end = c.next + read[t].size();
        if (c.next != c.end)
            c.tick = c.next->time;
        c.ticks = c.tick == kNoTick ? 0 : c.tick;
    }

    const bool shown = !movie || HasProjektView(movie);
    const double factor = shown ? initialBpm / 120.0 : 1.0;
    if (movie && shown && !FindFirstVisualObject(movie))
        SetProjektMasterTempo(movie, initialBpm, 1.0, nullptr);

    StartGlobalProgressRes(0, static_cast<int64_t>(count), IDS_MIDI_IMPORT, 0, 0, 0);
    const size_t step = std::max<size_t>(1, count / kProgressSteps);
    size_t nextUpdate = 0;
    int search = 0;
    int64_t largestSecond = 0;
    double largestBeat = 0;
    int32_t notes = 0;
    size_t placed = 0;
    while (placed < count) {
        // The track with the smallest next tick (ties: the lowest index) and
        // the next tick of the others: its records up to there go in a run.
        int t = -1, boundTrack = tracks;
        uint32_t bound = kNoTick;
        for (int i = first; i < tracks; ++i) {
            const uint32_t tick = cursors[i].tick;
            if (tick == kNoTick)
                continue;
            if (t < 0 || tick < cursors[t].tick) {
                if (t >= 0) {
                    bound = cursors[t].tick;
                    boundTrack = t;
                }
                t = i;
            } else if (tick < bound) {
                bound = tick;
                boundTrack = i;
            }
        }
        if (t < 0)
            break;
        // The run works on copies: the entries' stores could otherwise
        // reach the cursor, which would be read back after each.
        TrackCursor& c = cursors[t];
        const SmfEvent* next = c.next;
        const SmfEvent* const end = c.end;
        uint32_t tick = c.tick;
        uint64_t ticks = c.ticks;
        int at = search;
        for (;;) {
            if (placed == nextUpdate) {
                UpdateProgress(static_cast<int64_t>(placed), true);
                nextUpdate += step;
            }
            const double seconds = MidiTicksToSeconds(tick, initial, tempos.data(), tempoCount, &at) * factor;
            const double beat = static_cast<double>(tick) / division;
            const SmfEvent record = *next;
            FillEvent(&events[placed++], seconds, beat, t - first, record);
            notes += (record.status & 0xF0) == 0x90 && record.data2;
            largestSecond = std::max(largestSecond, static_cast<int64_t>(seconds));
            largestBeat = std::max(largestBeat, beat);
            if (++next == end) {
                tick = kNoTick;
                break;
            }
            const uint32_t delta = next->time;
            ticks += delta;
            if (delta < kLargestDelta)
                tick += delta;
            if (tick > bound || (tick == bound && t > boundTrack))
                break;
        }
        c.next = next;
        c.tick = tick;
        c.ticks = ticks;
        search = at;
    }
    // A track whose tick ran up to the end mark leaves records unplaced.
    if (placed < count)
        std::memset(events + placed, 0, (count - placed) * sizeof(MidiEventEntry));
    EndProgress();
    // The end of the last track with records, or where the time signatures
    // of the first track put it.
    double end = 0;
    for (int t = first; t < tracks; ++t)
        if (!read[t].empty())
            end = static_cast<double>(cursors[t].ticks) / division;
    largestBeat = std::max(largestBeat, EndOfSignatures(file, division, end));

    const int32_t rate = movie && movie->pi_Periods > 0 ? movie->pi_Periods : 48000;
    int zero = 0;
    const double endSeconds = MidiTicksToSeconds(static_cast<int64_t>(std::ceil(largestBeat * division)), initial,
                                                 tempos.data(), tempoCount, &zero) *
                              factor;
    // A file spanning more samples than a project's length counts (about 12
    // hours at 48 kHz) ends at the longest length instead of wrapping.
    const double samples = std::max(static_cast<double>(largestSecond + 1) * rate, endSeconds * rate);
    const auto length = static_cast<int32_t>(
        std::min(samples, static_cast<double>(std::numeric_limits<int32_t>::max())));

    ProjektInfo* project = refill;
    if (refill) {
        refill->pi_Size = length;
    } else {
        const std::filesystem::path p(path);
        const std::string name = p.filename().string(), folder = p.parent_path().string();
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.npp_TrackCount = 1;
        params.nsp_Bits = 16;
        params.nsp_MediaFlags = MF_MIDI;
        params.nsp_Length = length;
        params.npp_Name = name.c_str();
        params.npp_Folder = folder.c_str();
        params.npp_SampleRate = rate;
        params.npp_Tempo = movie ? movie->pi_BPM : 120.0;
        params.npp_TicksPerQuarter = movie ? movie->pi_TicksPerBeat : kMidiDefaultDivision;
        if (movie)
            params.npp_CreationFlags = 0x10; // held by the movie, not in the list of wave projects
        project = CreateProjekt(&params, 0);
        if (!project) {
            if (events)
                FreeMem(events, static_cast<LONG>(count * sizeof(MidiEventEntry)), 16);
            SmfClose(&file);
            return nullptr;
        }
        project->pi_Size = length;
        project->pi_TimeUnit = 6;
        if (created)
            *created = project;
    }
    if (movie && !refill) {
        SetMidiProjectFlag(project);
        AddTailNode(&movie->pi_MidiProjects, project, &movie->pi_MidiProjectCount, 0);
    }
    project->pi_MidiArray = events;
    project->pi_MidiArraySize = static_cast<uint32_t>(count * sizeof(MidiEventEntry));
    project->pi_MidiTrackCount = tracks;
    project->pi_MidiUsedTracks = lastTrack;
    project->pi_MidiNoteCount = notes;
    project->pi_BPM = initialBpm;
    project->pi_UserNamed = 1;
    TraceTrackNames(names);

    ProjektInfo* result = project;
    if (movie && !refill && flags) {
        if (!(*flags & kMidiImportDecided))
            *flags = static_cast<uint32_t>(MidiProjectKeepDecision(project, movie));
        if (*flags & kMidiImportDrop) {
            RemoveNode(project, &movie->pi_MidiProjectCount, 0);
            CloseProjekt(project);
            project = result = nullptr;
        }
        if (*flags & kMidiImportNoResult)
            result = nullptr;
        if (created)
            *created = project;
    }
    SmfClose(&file);
    return result;
}

int ExportMidi(const char* path, ProjektInfo* project, double tempo, bool askOverwrite)
{
    if (!project)
        return 0;
    char chosen[MODEL_NAME_LEN] = {};
    if (path)
        std::snprintf(chosen, sizeof chosen, "%s", path);
    else if (!AskForPath(project, chosen, sizeof chosen))
        return 0;
    SetFileExtension(chosen, ".MID", false);
    if (askOverwrite && !MayOverwrite(chosen))
        return 0;
    project->pi_UserNamed = 1;
    SmfFile* file = nullptr;
    int format = 0;
    if (SmfOpen(&file, chosen, &format, 'w') < 0) {
        char text[MODEL_NAME_LEN + 128] = {};
        std::snprintf(text, sizeof text, LoadResString(IDS_MIDI_WRITE_FAILED), chosen);
        ShowMessageText(text, MB_ICONERROR);
        return 0;
    }
    if (tempo == 0)
        tempo = 120.0;
    WriteTempoAndSignature(file, tempo);
    const int32_t division = project->pi_TicksPerBeat > 0 ? project->pi_TicksPerBeat : kMidiDefaultDivision;
    SmfSetDivision(file, division);
    const double ticksPerMillisecond = tempo * division / 60000.0;
    if (!project->pi_MidiArray) {
        SmfClose(&file);
        return 0;
    }
    WriteEvents(file, MidiEvents(project), MidiEventCount(project), ticksPerMillisecond);
    SmfClose(&file);
    char folder[MODEL_NAME_LEN] = {}, name[MODEL_NAME_LEN] = {};
    SplitPathParts(chosen, folder, name);
    std::snprintf(project->pi_DirName, sizeof project->pi_DirName, "%s", folder);
    std::snprintf(project->pi_FileName, sizeof project->pi_FileName, "%s", name);
    project->pi_Flags |= PI_FLAG_UNCHANGED;
    GetViewServices().RefreshProjectInfoTexts(project);
    return 1;
}
