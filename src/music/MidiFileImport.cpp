#include "music/MidiFileImport.h"

#include "audio/VPointer.h"
#include "core/LargeBlocks.h"
#include "core/List.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/UiSink.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ViewServices.h"
#include "model/MasterTempo.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "music/MidiProjects.h"
#include "shell/WorkFolders.h"
#include "transport/PreviewStates.h"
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

#include <emmintrin.h>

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
    uint32_t lastTick = 0; // the tick of the last record, once `next` met `end`
    uint64_t ticks = 0;    // every delta time summed, the huge ones too
};

// The largest track is not read whole before the merge: it is read a block
// at a time into a buffer that stays in the cache, and the merge places
// each block straight into the entries.
constexpr int kStreamBlock = kMidiStreamBlock;
struct StreamedTrack {
    int track = -1;
    size_t records = 0; // read so far
    bool ended = false;
    std::array<SmfEvent, kStreamBlock> block;
};

// The next block of the streamed track behind its cursor, its first tick
// following the last one placed; the cursor stays at its end when the
// track has no more records.
void ReadNextBlock(SmfFile* file, StreamedTrack& s, TrackCursor& c, std::vector<std::string>* names)
{
    if (s.ended)
        return;
    const int n = SmfReadEvents(file, s.track, s.block.data(), kStreamBlock, names);
    if (n <= 0) {
        s.ended = true;
        return;
    }
    const bool first = s.records == 0;
    s.records += static_cast<size_t>(n);
    c.next = s.block.data();
    c.end = c.next + n;
    const uint32_t delta = c.next->time;
    if (first) {
        c.tick = delta;
        c.ticks = delta;
    } else {
        c.ticks += delta;
        c.tick = delta < kLargestDelta ? c.lastTick + delta : c.lastTick;
    }
}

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

// The conversion of ticks to time.
struct TimeBase {
    const MidiTempoSegment& initial;
    const MidiTempoSegment* tempos;
    int tempoCount;
    double factor;
    double division;
};

// What the merge counts over all entries.
struct MergeTotals {
    int32_t notes = 0;
    int64_t largestSecond = 0;
    double largestBeat = 0;
};

// A tempo segment's values and the rest a pair of entries is made from,
// held in registers; the first segment counts as one at tick 0 and 0 s,
// which gives the same bits.
struct PairTiming {
    __m128i from;
    __m128d perTick, start, factor, division;
    __m128i trackWord;
};

PairTiming TimingOf(const MidiTempoSegment* segment, const TimeBase& base, int track)
{
    const MidiTempoSegment s = segment ? *segment : MidiTempoSegment{0, 0, base.initial.secondsPerTick, 0};
    return {
        _mm_set1_epi32(s.tick),     _mm_set1_pd(s.secondsPerTick),
        _mm_set1_pd(s.seconds),     _mm_set1_pd(base.factor),
        _mm_set1_pd(base.division), _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(track & 0xFF) << 16))};
}

// The entries of two records in one tempo segment whose ticks (the low two
// lanes) are below 2^31, their times computed two at a time: the same
// operations on the same values as FillEvent's, so the same bits. False,
// with nothing written, when the seconds reach 2^31 (the whole seconds are
// taken as 32-bit values).
inline bool FillPair(MidiEventEntry* e, const SmfEvent* records, __m128i ticks, const PairTiming& t)
{
    const __m128d seconds = _mm_mul_pd(
        _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_sub_epi32(ticks, t.from)), t.perTick), t.start), t.factor);
    if (_mm_movemask_pd(_mm_cmpge_pd(seconds, _mm_set1_pd(2147483648.0))))
        return false;
    const __m128d beat = _mm_div_pd(_mm_cvtepi32_pd(ticks), t.division);
    const __m128i whole = _mm_cvttpd_epi32(seconds);
    const __m128i milliseconds = _mm_cvttpd_epi32(
        _mm_mul_pd(_mm_sub_pd(seconds, _mm_cvtepi32_pd(whole)), _mm_set1_pd(1000.0)));
    const __m128i low = _mm_set1_epi32(0xFFFF);
    const __m128i words01 = _mm_unpacklo_epi32(_mm_and_si128(whole, low),
                                               _mm_or_si128(_mm_and_si128(milliseconds, low), t.trackWord));
    // A record's last four bytes are the message as the entry holds it.
    const __m128i both = _mm_loadu_si128(reinterpret_cast<const __m128i*>(records));
    const __m128i messages = _mm_unpacklo_epi32(_mm_shuffle_epi32(both, _MM_SHUFFLE(3, 1, 3, 1)), _mm_setzero_si128());
    // The entries go straight to memory, past the cache: an array of a
    // large file is larger than the cache, and stores through it first
    // read every line they fill. The import fences them before it hands
    // the array on (entries are 16-byte aligned: the array is, and an
    // entry is 48 bytes).
    auto* at = reinterpret_cast<__m128i*>(e);
    _mm_stream_si128(at, _mm_unpacklo_epi64(words01, messages));
    _mm_stream_pd(&e[0].me_Time, _mm_unpacklo_pd(seconds, beat));
    _mm_stream_si128(at + 2, _mm_setzero_si128());
    _mm_stream_si128(at + 3, _mm_unpackhi_epi64(words01, messages));
    _mm_stream_pd(&e[1].me_Time, _mm_unpackhi_pd(seconds, beat));
    _mm_stream_si128(at + 5, _mm_setzero_si128());
    return true;
}

int32_t SumOfLanes(__m128i counts)
{
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), counts);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// The note-ons with a velocity among `n` records, four at a time: a
// record's last four bytes are its status and data bytes.
int32_t CountNotes(const SmfEvent* records, size_t n)
{
    __m128i counts = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(records + i));
        const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(records + i + 2));
        const __m128i messages = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128i noteOn = _mm_cmpeq_epi32(_mm_and_si128(messages, _mm_set1_epi32(0xF0)), _mm_set1_epi32(0x90));
        const __m128i silent = _mm_cmpeq_epi32(_mm_and_si128(messages, _mm_set1_epi32(0xFF0000)), _mm_setzero_si128());
        counts = _mm_sub_epi32(counts, _mm_andnot_si128(silent, noteOn));
    }
    int32_t notes = SumOfLanes(counts);
    for (; i < n; ++i)
        notes += (records[i].status & 0xF0) == 0x90 && records[i].data2;
    return notes;
}

// Whether every one of `n` ticks is below 2^31.
bool AllBelowTwoTo31(const uint32_t* ticks, size_t n)
{
    __m128i high = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        high = _mm_or_si128(high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(ticks + i)));
    uint32_t rest = 0;
    for (; i < n; ++i)
        rest |= ticks[i];
    return !_mm_movemask_ps(_mm_castsi128_ps(high)) && !(rest & 0x80000000u);
}

// The entries of `n` records of a track with the given ticks, the search
// in the tempo map moving on as it goes.
void FillBlock(MidiEventEntry* e, const SmfEvent* records, const uint32_t* ticks, size_t n, int track,
               const TimeBase& base, int& search, MergeTotals& totals)
{
    totals.notes += CountNotes(records, n);
    // Ticks below 2^31 never wrap (a delta that is counted is below 2^31
    // too), so when all are, they rise through the block: when its first
    // and last fall in one tempo segment, all do, and the last entry holds
    // the largest times. A block whose ticks wrap past 2^32 goes one by one.
    size_t done = 0;
    if (n >= 2 && AllBelowTwoTo31(ticks, n)) {
        int first = search;
        MidiTicksToSeconds(ticks[0], base.initial, base.tempos, base.tempoCount, &first);
        int last = first;
        MidiTicksToSeconds(ticks[n - 1], base.initial, base.tempos, base.tempoCount, &last);
        if (first == last) {
            const PairTiming timing = TimingOf(first ? &base.tempos[first - 1] : nullptr, base, track);
            while (done + 2 <= n && FillPair(e + done, records + done,
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ticks + done)), timing))
                done += 2;
            if (done) {
                search = first;
                const double seconds = e[done - 1].me_Time, beat = e[done - 1].me_SecondTime;
                totals.largestSecond = std::max(totals.largestSecond, static_cast<int64_t>(seconds));
                totals.largestBeat = std::max(totals.largestBeat, beat);
            }
        }
    }
    for (size_t i = done; i < n; ++i) {
        const double seconds = MidiTicksToSeconds(ticks[i], base.initial, base.tempos, base.tempoCount, &search) *
                               base.factor;
        const double beat = static_cast<double>(ticks[i]) / base.division;
        FillEvent(e + i, seconds, beat, track, records[i]);
        totals.largestSecond = std::max(totals.largestSecond, static_cast<int64_t>(seconds));
        totals.largestBeat = std::max(totals.largestBeat, beat);
    }
}

// Where PlaceRun stands in a track's records: the next one, its tick and
// every delta time summed up to it.
struct RunState {
    const SmfEvent* next;
    const SmfEvent* end;
    uint32_t tick;
    uint64_t sum;
    bool more = true; // false once the track's block ends or a tick passes the run's last
};

// The run of notes most files are made of, placed a pair of records at a
// time straight from the track's records: while both ticks stay below 2^31,
// at most `last` and in the tempo segment of the first, with no delta too
// large to count. Each pair's entries take FillPair's operations on the
// same values (the first segment as one at tick 0 and 0 s: the same bits),
// with the segment's values held in registers. How many were placed; the
// rest of the run goes the general way.
size_t PlacePairs(RunState& s, uint32_t& lastTick, int64_t last, MidiEventEntry* out, size_t room, int track,
                  const TimeBase& base, int& search, MergeTotals& totals)
{
    if (room < 2 || s.end - s.next < 2 || s.tick >= 0x80000000u)
        return 0;
    int at = search;
    MidiTicksToSeconds(s.tick, base.initial, base.tempos, base.tempoCount, &at);
    // A tick past the next tempo entry falls in a later segment.
    const int64_t segmentEnd = at < base.tempoCount ? base.tempos[at].tick : std::numeric_limits<int64_t>::max();
    const int64_t limit = std::min({segmentEnd, last, int64_t{0x7FFFFFFF}});
    const PairTiming timing = TimingOf(at ? &base.tempos[at - 1] : nullptr, base, track);
    const SmfEvent* const from = s.next;
    size_t placed = 0;
    uint32_t tick = s.tick;
    while (placed + 2 <= room && s.end - s.next >= 2) {
        // The first tick is at most `limit` (a later one stops the pairs
        // here): below 2^31, and with a counted delta no wrap.
        const uint32_t second = s.next[1].time;
        const uint32_t next = tick + second;
        if (second >= kLargestDelta || next > limit)
            break;
        const __m128i ticks = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int32_t>(tick)),
                                                 _mm_cvtsi32_si128(static_cast<int32_t>(next)));
        if (!FillPair(out + placed, s.next, ticks, timing))
            break;
        placed += 2;
        s.sum += second;
        s.next += 2;
        if (s.next == s.end) {
            lastTick = next;
            tick = kNoTick;
            s.more = false;
            break;
        }
        const uint32_t delta = s.next->time;
        s.sum += delta;
        tick = delta < kLargestDelta ? next + delta : next;
        if (static_cast<int64_t>(tick) > last) {
            s.more = false;
            break;
        }
    }
    s.tick = tick;
    if (placed) {
        search = at;
        // Counted over the records placed, four at a time.
        totals.notes += CountNotes(from, placed);
        totals.largestSecond = std::max(totals.largestSecond, static_cast<int64_t>(out[placed - 1].me_Time));
        totals.largestBeat = std::max(totals.largestBeat, out[placed - 1].me_SecondTime);
    }
    return placed;
}

// Places the track's records from its next one while their tick is at most
// `last`, and at most `room` of them, from `out` on; how many. The cursor
// moves on past them. Pairs go first; where they stop, the ticks of a
// block of records are summed first, then its entries filled.
size_t PlaceRun(TrackCursor& cursor, int64_t last, MidiEventEntry* out, size_t room, int track, const TimeBase& base,
                int& search, MergeTotals& totals)
{
    constexpr size_t kBlock = 256;
    uint32_t ticks[kBlock];
    RunState s{cursor.next, cursor.end, cursor.tick, cursor.ticks};
    size_t placed = 0;
    while (s.more && placed < room) {
        placed += PlacePairs(s, cursor.lastTick, last, out + placed, room - placed, track, base, search, totals);
        if (!s.more || placed == room)
            break;
        const SmfEvent* const from = s.next;
        const size_t most = std::min(kBlock, room - placed);
        size_t n = 0;
        while (n < most) {
            ticks[n++] = s.tick;
            if (++s.next == s.end) {
                cursor.lastTick = s.tick;
                s.tick = kNoTick;
                s.more = false;
                break;
            }
            const uint32_t delta = s.next->time;
            s.sum += delta;
            if (delta < kLargestDelta)
                s.tick += delta;
            if (static_cast<int64_t>(s.tick) > last) {
                s.more = false;
                break;
            }
        }
        FillBlock(out + placed, from, ticks, n, track, base, search, totals);
        placed += n;
    }
    cursor.next = s.next;
    cursor.tick = s.tick;
    cursor.ticks = s.sum;
    return placed;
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

// The project's name as a MIDI file in the current project folder.
bool AskForPath(ProjektInfo* project, char* path, size_t size)
{
    char name[MODEL_NAME_LEN] = {};
    std::snprintf(name, sizeof name, "%s", project->pi_FileName);
    SetFileExtension(name, ".MID", true);
    std::string folder;
    (void)GetPathSettingStr(kWorkFolderProjects, nullptr, &folder, 0);
    const std::string proposal = folder.empty() ? std::string(name) : JoinPathString(folder.c_str(), name);
    bool changed = false;
    return GetRequesterServices().AskFileName(IDS_MIDI_EXPORT_TITLE, IDS_MIDI_FILTER, proposal.c_str(), path,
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
    // Whatever plays stops: the file previews (a MIDI file's among them)
    // and the engine.
    (void)StopAllPlayback(false);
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

    // Each track is read once: a second read of a large file cost as much
    // again. The largest is streamed when entries for as many records as it
    // has bytes (each record takes one at the least) still make a block the
    // memory keeps once freed: larger arrays would land in fresh pages on
    // every import.
    StreamedTrack streamed;
    size_t streamedBytes = 0;
    for (int t = first; t < tracks; ++t)
        if (const size_t bytes = SmfTrackBytesLeft(file, t); bytes > streamedBytes) {
            streamed.track = t;
            streamedBytes = bytes;
        }
    std::vector<TrackEvents> read(static_cast<size_t>(tracks));
    std::vector<std::vector<std::string>> names(static_cast<size_t>(tracks));
    auto namesOf = [&](int t) { return tracks > 1 ? &names[t] : nullptr; };
    size_t readCount = 0;
    for (int t = first; t < tracks; ++t) {
        if (t == streamed.track)
            continue;
        read[t] = SmfReadTrack(file, t, namesOf(t));
        readCount += read[t].size();
    }
    constexpr size_t kLargestArray = kKeptLargeBytes / sizeof(MidiEventEntry);
    if (streamed.track >= 0 && (readCount > kLargestArray || streamedBytes > kLargestArray - readCount)) {
        read[streamed.track] = SmfReadTrack(file, streamed.track, namesOf(streamed.track));
        readCount += read[streamed.track].size();
        streamed.track = -1;
    }
    // The entries for every record at the most: cut to those there are
    // once the streamed track is read to its end.
    size_t count = readCount + (streamed.track >= 0 ? streamedBytes : 0);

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
        if (t == streamed.track) {
            ReadNextBlock(file, streamed, c, namesOf(t));
            continue;
        }
        c.next = read[t].data();
        c.end = c.next + read[t].size();
        if (c.next != c.end)
            c.tick = c.next->time;
        c.ticks = c.tick == kNoTick ? 0 : c.tick;
    }

    const bool shown = !movie || HasProjektView(movie);
    const double factor = shown ? initialBpm / 120.0 : 1.0;
    if (movie && shown && CountVisualObjects(movie) == 0)
        SetProjektMasterTempo(movie, initialBpm, 1.0, nullptr);

    // The progress counts a streamed track's records as its notes in
    // running status would be, three bytes each.
    const size_t expected = streamed.track >= 0 ? readCount + streamedBytes / 3 : count;
    StartGlobalProgressRes(0, static_cast<int64_t>(expected), IDS_MIDI_IMPORT, 0, 0, 0);
    const size_t step = std::max<size_t>(1, expected / kProgressSteps);
    size_t nextUpdate = 0;
    int search = 0;
    const TimeBase base{initial, tempos.data(), tempoCount, factor, static_cast<double>(division)};
    MergeTotals totals;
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
        if (placed == nextUpdate) {
            UpdateProgress(static_cast<int64_t>(std::min(placed, expected)), true);
            nextUpdate += step;
        }
        // A run ends before the bound, or at it for a track after the bound's.
        const int64_t last = static_cast<int64_t>(bound) - (t > boundTrack ? 1 : 0);
        TrackCursor& c = cursors[t];
        placed += PlaceRun(c, last, events + placed, std::min(nextUpdate, count) - placed, t - first, base, search,
                           totals);
        if (t == streamed.track && c.next == c.end)
            ReadNextBlock(file, streamed, c, namesOf(t));
    }
    // Each track ends at its end-of-track event, which may wait behind its
    // last record: taken before a rewind forgets it.
    std::vector<uint32_t> endDeltas(static_cast<size_t>(tracks));
    const auto takeEndDeltas = [&] {
        for (int t = first; t < tracks; ++t)
            endDeltas[static_cast<size_t>(t)] = SmfTrackEndDelta(file, t);
    };
    if (streamed.track >= 0) {
        // Records a tick run up to the end mark left unplaced still count.
        for (int n; !streamed.ended && (n = SmfReadEvents(file, streamed.track, streamed.block.data(), kStreamBlock,
                                                          namesOf(streamed.track))) > 0;)
            streamed.records += static_cast<size_t>(n);
        takeEndDeltas();
        SmfRewind(file);
        const size_t records = readCount + streamed.records;
        events = static_cast<MidiEventEntry*>(ShrinkMem(events, static_cast<LONG>(count * sizeof(MidiEventEntry)),
                                                        static_cast<LONG>(records * sizeof(MidiEventEntry)), 16));
        count = records;
    } else {
        takeEndDeltas();
    }
    _mm_sfence(); // the entries FillPair streamed are in memory
    const int32_t notes = totals.notes;
    const int64_t largestSecond = totals.largestSecond;
    double largestBeat = totals.largestBeat;
    // A track whose tick ran up to the end mark leaves records unplaced.
    if (placed < count)
        std::memset(events + placed, 0, (count - placed) * sizeof(MidiEventEntry));
    EndProgress();
    // The end of the last track with records, or where the time signatures
    // of the first track put it.
    double end = 0;
    int lastTrack = 0;
    for (int t = first; t < tracks; ++t)
        if (t == streamed.track ? streamed.records > 0 : !read[t].empty()) {
            end = static_cast<double>(cursors[t].ticks + endDeltas[static_cast<size_t>(t)]) / division;
            lastTrack = t;
        }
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
    if (movie && !refill) {
        uint32_t decision = flags ? *flags : 0;
        if (!(decision & kMidiImportDecided))
            decision = static_cast<uint32_t>(MidiProjectKeepDecision(project, movie));
        // A movie the program does not hold takes the project along, but
        // hands out none.
        if (!IsWaveProjektInList(project))
            result = nullptr;
        if (decision & kMidiImportDrop) {
            RemoveNode(project, &movie->pi_MidiProjectCount, 0);
            CloseProjekt(project);
            result = nullptr;
        }
        if (created)
            *created = result;
        if (decision & kMidiImportNoResult)
            result = nullptr;
        if (flags)
            *flags = decision;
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
    const auto writeFailed = [&chosen] {
        char text[MODEL_NAME_LEN + 128] = {};
        std::snprintf(text, sizeof text, LoadResString(IDS_MIDI_WRITE_FAILED), chosen);
        ShowMessageText(text, MB_ICONERROR);
        return 0;
    };
    if (SmfOpen(&file, chosen, &format, 'w') < 0)
        return writeFailed();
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
    if (SmfClose(&file) != 0)
        return writeFailed(); // the project stays changed
    char folder[MODEL_NAME_LEN] = {}, name[MODEL_NAME_LEN] = {};
    SplitPathParts(chosen, folder, name);
    std::snprintf(project->pi_DirName, sizeof project->pi_DirName, "%s", folder);
    std::snprintf(project->pi_FileName, sizeof project->pi_FileName, "%s", name);
    project->pi_Flags |= PI_FLAG_UNCHANGED;
    GetViewServices().RefreshProjectInfoTexts(project);
    return 1;
}
