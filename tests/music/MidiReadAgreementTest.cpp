// Random MIDI files read the quick way (whole tracks, the import's merge)
// against the plain way: record by record through SmfReadEvents, merged by
// the smallest tick as the import describes it.
#include "ModelFixture.h"
#include "TestSupport.h"

#include "core/List.h"
#include "model/Projekt.h"
#include "music/MidiFileImport.h"
#include "music/MidiProjects.h"
#include "music/SmfFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes a number as groups of seven bits, highest group first, with the top bit set on each byte
// but the last: 300 becomes 0x82 0x2C. The groups are collected lowest first and pushed out
// backwards. atLeast pads with leading zero groups, so 5 with atLeast 2 becomes 0x80 0x05; it must
// not exceed 5, the size of the array, which is also what the largest 32-bit value needs.
void PutNumber(Bytes& out, uint32_t value, int atLeast = 1)
{
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value || n < atLeast);
    while (n--)
        out.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

// One track of every kind of record: channel messages with and without
// their status, system statuses that run on, system-exclusive messages of
// both forms, meta events (tempos, names, time signatures), long and
// huge delta times; sometimes damaged near its end.
Bytes RandomTrack(std::mt19937& random, bool tempoTrack)
{
    // Every choice draws from the one generator the caller passes in, so a draw added or removed
    // here changes the rest of the song for that seed. n must not be 0.
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    Bytes t;
    uint8_t running = 0;
    // A quarter of the tracks hold 0 to 4 records, so empty ones occur; the others hold 50 to 449.
    const uint32_t records = pick(4) == 0 ? pick(5) : 50 + pick(400);
    for (uint32_t r = 0; r < records; ++r) {
        // Two thirds of the deltas stay below 100. The rarest kind, one in 120, starts at
        // 0x78000000, where Plain stops adding a delta to the tick, and takes five bytes to write.
        uint32_t delta = pick(3)   ? pick(100)
                         : pick(5) ? pick(20000)
                         : pick(8) ? pick(1u << 27)
                                   : 0x78000000 + pick(1000);
        PutNumber(t, delta, pick(20) ? 1 : 2);
        const uint32_t kind = pick(100);
        // In the tempo track kinds 60 to 69 are channel messages too, which leaves only 70 and 71
        // to the meta events there.
        if (kind < 60 || (tempoTrack && kind < 70)) {
            const uint8_t statuses[] = {0x80, 0x90, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
            const auto status = static_cast<uint8_t>(statuses[pick(8)] | pick(16));
            // A repeated status is usually left out and the data bytes follow the delta directly;
            // one time in eight it is written all the same.
            if (status != running || pick(8) == 0)
                t.push_back(status);
            running = status;
            t.push_back(static_cast<uint8_t>(pick(128)));
            // One second data byte in four is forced to 0, so that note-ons with velocity 0, which
            // Plain does not count as notes, turn up often.
            if (SmfDataBytes(status) == 2)
                t.push_back(static_cast<uint8_t>(pick(4) ? pick(128) : 0));
        } else if (kind < 72) {
            const uint8_t type = std::array<uint8_t, 6>{0x51, 0x51, 0x58, 0x03, 0x01, 0x7F}[pick(6)];
            // A time signature is sometimes one byte short: Plain's loop over the time signatures
            // ends at a length other than 4.
            Bytes data(type == 0x51 ? 3 : type == 0x58 ? (pick(6) ? 4 : 3) : pick(30));
            for (auto& b : data)
                b = static_cast<uint8_t>(pick(256));
            if (type == 0x51 && pick(10) == 0)
                data = {0, 0, 0};
            if (type == 0x03 && !data.empty())
                for (auto& b : data)
                    b = static_cast<uint8_t>('a' + pick(26));
            // The running status stays as it was, unlike after a system-exclusive message, so a
            // record behind a meta event may still leave its status out.
            t.push_back(0xFF);
            t.push_back(type);
            PutNumber(t, static_cast<uint32_t>(data.size()));
            t.insert(t.end(), data.begin(), data.end());
        } else if (kind < 78) {
            const bool escape = pick(3) == 0;
            const uint32_t length = 1 + pick(12);
            t.push_back(escape ? 0xF7 : 0xF0);
            PutNumber(t, length);
            // The length counts the closing 0xF7, so one byte fewer is written here; a length of 1
            // leaves the 0xF7 alone.
            for (uint32_t i = 0; i + 1 < length; ++i)
                t.push_back(static_cast<uint8_t>(pick(128)));
            t.push_back(0xF7);
            running = 0;
        } else if (kind < 80) {
            const uint8_t status = std::array<uint8_t, 3>{0xF1, 0xF2, 0xF3}[pick(3)];
            t.push_back(status);
            for (int i = 0; i < SmfDataBytes(status); ++i)
                t.push_back(static_cast<uint8_t>(pick(128)));
            // A system status becomes the running one, so a later record of bare data bytes can
            // belong to it.
            running = status;
        } else if (running) {
            t.push_back(static_cast<uint8_t>(pick(128)));
            if (SmfDataBytes(running) == 2)
                t.push_back(static_cast<uint8_t>(pick(128)));
        } else {
            // Without a running status bare data would have nothing to belong to, so a complete
            // note-on is written and its status runs on.
            t.push_back(0x90);
            t.push_back(60);
            t.push_back(64);
            running = 0x90;
        }
    }
    // Nine of the twelve draws end the track normally. A bare data byte is added only when no
    // status is running, since otherwise it would be an ordinary record.
    switch (pick(12)) {
    case 0: // a number of five bytes
        t.insert(t.end(), {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1});
        break;
    case 1: // a data byte before any status
        if (running == 0)
            t.insert(t.end(), {0, 0x40, 0x40});
        break;
    case 2: // no end of track
        return t;
    default: break;
    }
    t.insert(t.end(), {0, 0xFF, 0x2F, 0});
    // These bytes count in the chunk's length, which RandomSong takes from the size of the
    // returned track.
    if (pick(6) == 0)
        t.insert(t.end(), {0, 0x90, 1, 2}); // bytes behind the end of track
    return t;
}

// The seed decides the whole song, so the seed named in a failure message is enough to build the
// same file again.
Bytes RandomSong(uint32_t seed)
{
    std::mt19937 random(seed);
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    // Mostly 1 to 5 tracks, but one time in six up to 140.
    const uint32_t trackCount = 1 + pick(pick(6) ? 5 : 140);
    const uint32_t division = pick(8) ? 24 + pick(1000) : 0xE728; // sometimes -25 frames of 40 ticks
    Bytes file = {'M',
                  'T',
                  'h',
                  'd',
                  0,
                  0,
                  0,
                  6,
                  0,
                  uint8_t(trackCount > 1),
                  uint8_t(trackCount >> 8),
                  uint8_t(trackCount),
                  uint8_t(division >> 8),
                  uint8_t(division)};
    for (uint32_t i = 0; i < trackCount; ++i) {
        const Bytes track = RandomTrack(random, i == 0);
        // One time in eight the last chunk claims 100 bytes more than the file holds. The draw is
        // made for the last track only.
        const auto size = static_cast<uint32_t>(track.size()) + (i + 1 == trackCount && pick(8) == 0 ? 100 : 0);
        file.insert(file.end(),
                    {'M', 'T', 'r', 'k', uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)});
        file.insert(file.end(), track.begin(), track.end());
    }
    return file;
}

void Write(const std::string& path, const Bytes& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a reader opens it. Truncating matters because the tests write song after song to the same
    // path.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Asks for one record at a time until a call gives none. This moves the track's read position, so
// a caller that reads on from the start has to rewind.
std::vector<SmfEvent> OneByOne(SmfFile* file, int track)
{
    std::vector<SmfEvent> events;
    for (SmfEvent e{}; SmfReadEvents(file, track, &e, 1) == 1;)
        events.push_back(e);
    return events;
}

// Compares the raw bytes of the records, so every byte of SmfEvent counts. The sizes are compared
// first, which keeps memcmp inside the shorter list.
bool SameEvents(std::span<const SmfEvent> a, std::span<const SmfEvent> b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(SmfEvent)) == 0;
}

constexpr uint32_t kSeeds = 300;

TEST(MidiReadAgreement, AWholeTrackReadsAsItsRecordsOneByOne)
{
    tev::test::TempDir dir;
    for (uint32_t seed = 0; seed < kSeeds; ++seed) {
        const std::string path = dir / "song.mid";
        Write(path, RandomSong(seed));
        // Two handles on the same file, so that reading a track through one does not move the
        // position of the other.
        SmfFile *quick = nullptr, *plain = nullptr;
        int format = 0;
        const int tracks = SmfOpen(&quick, path.c_str(), &format, 'r');
        ASSERT_EQ(SmfOpen(&plain, path.c_str(), &format, 'r'), tracks);
        for (int t = 0; t < tracks; ++t) {
            // Both handles have read the track to its end here, before they are asked whether it
            // is damaged.
            ASSERT_TRUE(SameEvents(SmfReadTrack(quick, t), OneByOne(plain, t))) << "seed " << seed << " track " << t;
            EXPECT_EQ(SmfTrackDamaged(quick, t), SmfTrackDamaged(plain, t)) << "seed " << seed << " track " << t;
        }
        SmfClose(&quick);
        SmfClose(&plain);
    }
}

class MidiImportAgreement : public ModelFixture {
protected:
    // The project's events as the import describes them, from records read
    // one by one and merged by the smallest tick (ties: the lowest track).
    struct Expected {
        std::vector<MidiEventEntry> events;
        // lastTrack is the track's index in the file, 0 when no track has records, while the
        // events carry an index counted from the first track merged. length is in samples at 48000
        // a second.
        int32_t notes = 0, lastTrack = 0, length = 0;
        double bpm = 0;
    };
    static Expected Plain(const std::string& path)
    {
        Expected x;
        SmfFile* file = nullptr;
        int format = 0;
        const int tracks = std::min(SmfOpen(&file, path.c_str(), &format, 'r'), kMidiImportTracks);
        // With several tracks, track 0 gives no events and serves the tempos and time signatures;
        // a single track serves as both.
        const int first = tracks > 1 ? 1 : 0;
        int32_t division = 0;
        MidiTempoSegment initial{};
        // Goes in as the room in tempos; whatever the map builder leaves in it is the count handed
        // to each conversion.
        int count = kMidiTempoMapEntries;
        std::vector<MidiTempoSegment> tempos(static_cast<size_t>(count));
        BuildMidiTempoMap(file, &division, &initial, &x.bpm, &count, tempos.data());
        SmfRewind(file);
        std::vector<std::vector<SmfEvent>> records(static_cast<size_t>(tracks));
        double end = 0;
        for (int t = first; t < tracks; ++t) {
            records[t] = OneByOne(file, t);
            // This sum is 64 bits wide and takes in every delta, while the merge below counts in
            // 32 bits and leaves out the huge ones.
            uint64_t tick = 0;
            for (const SmfEvent& e : records[t]) {
                tick += e.time;
                x.notes += (e.status & 0xF0) == 0x90 && e.data2;
            }
            // Each track with records overwrites the end, so the last such track decides it, not
            // the longest.
            if (!records[t].empty()) {
                x.lastTrack = t;
                end = static_cast<double>(tick) / division;
            }
        }
        SmfRewind(file);
        const char* data = nullptr;
        int length = 0;
        // The last time signature read replaces the end found above, even with an earlier one. The
        // loop stops at a negative tick or at the first signature that is not four bytes long.
        for (int32_t tick; (tick = SmfReadMeta(file, 0, 0x58, &data, &length)) >= 0 && length == 4;)
            end = static_cast<double>(tick) / division;
        SmfClose(&file);

        // Scales the times to a project of 120 BPM: at 60 BPM the factor is 0.5 and one second
        // becomes half a second.
        const double factor = x.bpm / 120.0;
        std::vector<size_t> next(static_cast<size_t>(tracks), 0);
        // The largest value marks a track that has no record left.
        std::vector<uint32_t> ticks(static_cast<size_t>(tracks), std::numeric_limits<uint32_t>::max());
        // The first delta is taken whole, without the limit that applies to later ones.
        for (int t = first; t < tracks; ++t)
            if (!records[t].empty())
                ticks[t] = records[t][0].time;
        // Carried from one conversion to the next throughout the merge; the conversion of the end
        // starts from a zero of its own.
        int search = 0;
        int64_t largestSecond = 0;
        double largestBeat = end;
        for (;;) {
            int t = -1;
            // The strict comparison in rising order gives ties to the lower track: with tracks 1
            // and 2 both at tick 480, track 1 goes first.
            for (int i = first; i < tracks; ++i)
                if (ticks[i] != std::numeric_limits<uint32_t>::max() && (t < 0 || ticks[i] < ticks[t]))
                    t = i;
            if (t < 0)
                break;
            const SmfEvent& r = records[t][next[t]];
            const double seconds = MidiTicksToSeconds(ticks[t], initial, tempos.data(), count, &search) * factor;
            MidiEventEntry e;
            // The entries are compared byte by byte later, so whatever is not set below has to be
            // zero, padding included.
            std::memset(&e, 0, sizeof e);
            const auto whole = static_cast<int64_t>(seconds);
            // The low 16 bits of the whole seconds, then the milliseconds cut off: 70000.75
            // seconds gives 4464 and 750.
            e.me_Words[0] = static_cast<int32_t>(whole & 0xFFFF);
            e.me_Words[1] = static_cast<int32_t>((seconds - static_cast<double>(whole)) * 1000.0);
            SetMidiEventMessage(&e, static_cast<uint8_t>(t - first), r.status, r.data1, r.data2, r.data3);
            e.me_Time = seconds;
            // The position in quarter notes, not seconds: tick 720 at a division of 480 is 1.5.
            e.me_SecondTime = static_cast<double>(ticks[t]) / division;
            x.events.push_back(e);
            largestSecond = std::max(largestSecond, whole);
            largestBeat = std::max(largestBeat, e.me_SecondTime);
            // A delta of 0x78000000 or more is not added, so that record keeps the tick of the one
            // before it. The 32-bit sum may wrap round to a small tick, which puts the track ahead
            // of the others again.
            if (++next[t] == records[t].size())
                ticks[t] = std::numeric_limits<uint32_t>::max();
            else if (records[t][next[t]].time < 0x78000000)
                ticks[t] += records[t][next[t]].time;
        }
        int zero = 0;
        // The ticks are rounded up, so a fraction lost in the division does not shorten the
        // project.
        const double endSeconds = MidiTicksToSeconds(static_cast<int64_t>(std::ceil(largestBeat * division)), initial,
                                                     tempos.data(), count, &zero) *
                                  factor;
        // The project lasts at least to the end of the second its latest event falls in: an event
        // at 2.3 seconds gives 3 * 48000 = 144000 samples, and an end at 3.5 seconds gives 168000.
        const double samples = std::max(static_cast<double>(largestSecond + 1) * 48000, endSeconds * 48000);
        x.length = static_cast<int32_t>(std::min(samples, static_cast<double>(std::numeric_limits<int32_t>::max())));
        return x;
    }

    // The import of the file against Plain's, entry by entry.
    static void ExpectSameImport(const std::string& path, const std::string& label)
    {
        const Expected x = Plain(path);
        ProjektInfo* created = nullptr;
        uint32_t flags = 0;
        ProjektInfo* p = ImportMidiFile(path.c_str(), nullptr, nullptr, &created, &flags);
        ASSERT_NE(p, nullptr) << label;
        // The counts have to match before the loop indexes both lists.
        ASSERT_EQ(MidiEventCount(p), x.events.size()) << label;
        // A comparison of bytes: the times must agree to the last bit, so Plain has to calculate
        // in the same order as the import.
        for (size_t i = 0; i < x.events.size(); ++i)
            ASSERT_EQ(std::memcmp(&MidiEvents(p)[i], &x.events[i], sizeof(MidiEventEntry)), 0)
                << label << " event " << i;
        EXPECT_EQ(p->pi_MidiNoteCount, x.notes) << label;
        EXPECT_EQ(p->pi_MidiUsedTracks, x.lastTrack) << label;
        EXPECT_EQ(p->pi_Size, x.length) << label;
        EXPECT_EQ(p->pi_BPM, x.bpm) << label;
        DeleteProjekt(p);
    }
};

TEST_F(MidiImportAgreement, TheImportedEventsAreTheMergedRecordsOfEveryTrack)
{
    for (uint32_t seed = 0; seed < kSeeds; ++seed) {
        const std::string path = temp / "song.mid";
        Write(path, RandomSong(seed));
        ExpectSameImport(path, "seed " + std::to_string(seed));
    }
}

// Tracks of one long run of notes in running status, where the largest
// track is read block by block while the merge places it: the edges of
// those blocks and of the runs the other tracks cut.
struct TrackBuilder {
    Bytes bytes;
    // Writes a full note-on after the delta `first`, then count - 1 records without a status.
    // Their deltas run delta + 1, delta + 2, delta, so they average delta + 1; every second
    // velocity is 0. Notes(4, 5) has the deltas 0, 6, 7, 5 and the velocities 100, 0, 90, 0.
    TrackBuilder& Notes(int count, uint32_t delta, uint32_t first = 0, uint8_t key = 40)
    {
        PutNumber(bytes, first);
        bytes.insert(bytes.end(), {0x90, key, 100});
        for (int i = 1; i < count; ++i) {
            PutNumber(bytes, delta + static_cast<uint32_t>(i % 3));
            bytes.insert(bytes.end(), {static_cast<uint8_t>(key + i % 30), static_cast<uint8_t>(i % 2 ? 0 : 90)});
        }
        return *this;
    }
    TrackBuilder& Raw(std::initializer_list<uint8_t> raw)
    {
        bytes.insert(bytes.end(), raw);
        return *this;
    }
    TrackBuilder& End() { return Raw({0, 0xFF, 0x2F, 0}); }
};

// Builds a file of 480 ticks per quarter note, in format 1 when it has more than one track. The
// track count must fit in one byte. padLast lengthens only what the last chunk claims, not its
// bytes.
Bytes SongOf(const std::vector<Bytes>& tracks, uint32_t padLast = 0)
{
    const auto count = static_cast<uint8_t>(tracks.size());
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, uint8_t(count > 1), 0, count, 0x01, 0xE0};
    for (size_t i = 0; i < tracks.size(); ++i) {
        const auto size = static_cast<uint32_t>(tracks[i].size()) + (i + 1 == tracks.size() ? padLast : 0);
        file.insert(file.end(),
                    {'M', 'T', 'r', 'k', uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)});
        file.insert(file.end(), tracks[i].begin(), tracks[i].end());
    }
    return file;
}

TEST_F(MidiImportAgreement, TheLargestTrackReadInBlocksAgreesAtEveryEdge)
{
    // The record counts, given for blocks of 256 records, grow with the
    // blocks read.
    constexpr int B = kMidiStreamBlock;
    // Multiplies before it divides, so the counts scale with the block size: n(300) is 300 for
    // blocks of 256 and 1200 for blocks of 1024.
    const auto n = [](int records) { return records * B / 256; };
    const Bytes tempoAtZero = TrackBuilder().Raw({0, 0xFF, 0x51, 3, 7, 0xA1, 0x20}).End().bytes;
    // Inside the run: a system-exclusive message and a name around the
    // first block's edge (record B), a tempo, and a time past the largest
    // delta counted on the first record of the third block (record 2B).
    TrackBuilder mixed;
    mixed.Notes(B - 2, 5);
    mixed.Raw({3, 0xF0, 4, 1, 2, 3, 0xF7, 0, 0xFF, 0x03, 2, 'a', 'b', 0, 0x90, 50, 60});
    mixed.Notes(B - 4, 4, 2).Raw({0, 0xFF, 0x51, 3, 3, 0xD0, 0x90});
    // Each empty text has a delta of 268435455. Eight of them make 2147483640, past the limit of
    // 0x78000000 (2013265920); seven would make 1879048185 and stay below it.
    for (int i = 0; i < 8; ++i) // their delta times carried on add up past the largest one counted
        mixed.Raw({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0});
    // Delta 0 and two data bytes under the note-on status that still runs from before the metas.
    mixed.Raw({0, 0x41, 0});
    mixed.Notes(n(300), 3, 1).End();
    // The longest delta a number holds, 20 times over: the ticks climb past
    // 2^31 and wrap round to small ones, next to a note track long enough
    // to be read in blocks of records that hold the wrap.
    TrackBuilder wrapping;
    wrapping.Raw({0, 0x90, 60, 100});
    // Each single delta is below the limit and is added. The ninth carries the tick past 2^31, and
    // the seventeenth past 2^32, to 268435439.
    for (int i = 0; i < 20; ++i)
        wrapping.Raw({0xFF, 0xFF, 0xFF, 0x7F, static_cast<uint8_t>(61 + i), 90});
    wrapping.Notes(n(600), 1).End();
    // A tempo change the climbing ticks pass before they wrap back below it
    // (at three of those deltas, behind two texts that carry them on).
    const Bytes tempoChanges = TrackBuilder()
                                   .Raw({0, 0xFF, 0x51, 3, 7, 0xA1, 0x20})
                                   .Raw({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0})
                                   .Raw({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x51, 3, 3, 0xD0, 0x90})
                                   .End()
                                   .bytes;
    // The name labels a failure. The short track inside the long one's run starts at n(2600), well
    // within the long track, whose n(900) notes advance 11 ticks on average and reach about
    // n(9900).
    struct Case {
        const char* name;
        std::vector<Bytes> tracks;
        uint32_t padLast = 0;
    } cases[] = {
        {"a tempo track at tick 0 and one run", {tempoAtZero, TrackBuilder().Notes(n(1000), 10).End().bytes}},
        {"format 0, one track", {TrackBuilder().Raw({0, 0xFF, 0x51, 3, 7, 0xA1, 0x20}).Notes(n(700), 7).End().bytes}},
        {"two tracks interleaving",
         {tempoAtZero, TrackBuilder().Notes(n(600), 2).End().bytes,
          TrackBuilder().Notes(n(500), 2, 1, 70).End().bytes}},
        {"ties with a shorter track",
         {tempoAtZero, TrackBuilder().Notes(n(300), 3, 0, 70).End().bytes,
          TrackBuilder().Notes(n(800), 3).End().bytes}},
        {"a short track inside the long one's run",
         {tempoAtZero, TrackBuilder().Notes(n(900), 10).End().bytes,
          TrackBuilder().Notes(40, 1, static_cast<uint32_t>(n(2600)), 70).End().bytes}},
        {"system-exclusive and metas inside the run", {tempoAtZero, mixed.bytes}},
        {"a five-byte number ends it",
         {tempoAtZero, TrackBuilder().Notes(n(600), 4).Raw({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1}).End().bytes}},
        {"no end of track", {tempoAtZero, TrackBuilder().Notes(2 * B + 1, 4).bytes}},
        {"a chunk past the file's end", {tempoAtZero, TrackBuilder().Notes(n(600), 4).End().bytes}, 100},
        {"a tempo track and empty tracks", {tempoAtZero, TrackBuilder().End().bytes, TrackBuilder().End().bytes}},
        {"ticks that pass 2^31 and wrap past 2^32", {tempoAtZero, wrapping.bytes}},
        {"ticks that wrap round a tempo change", {tempoChanges, wrapping.bytes}},
        // Entries for as many records as bytes would pass the largest block
        // kept: this one is read whole first.
        {"a track too long to stream", {tempoAtZero, TrackBuilder().Notes(480000, 10).End().bytes}},
    };
    for (const Case& c : cases) {
        const std::string path = temp / "edges.mid";
        Write(path, SongOf(c.tracks, c.padLast));
        ExpectSameImport(path, c.name);
    }
}

// A tempo far faster than the one that follows it stretches the later
// times past 2^31 seconds: those entries keep the low bits of the whole
// seconds as every other entry does.
TEST_F(MidiImportAgreement, TimesPastTwoToTheThirtyOneSecondsAgreeToo)
{
    // One microsecond per quarter note at tick 0, then 16777215 from tick 10 on. The first tempo
    // makes 60 million BPM and so a factor of 500000.
    Bytes tempo = {0, 0xFF, 0x51, 3, 0, 0, 1, 10, 0xFF, 0x51, 3, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0x2F, 0};
    Bytes notes = {0, 0x90, 0x3C, 0x40};
    // With the note before the loop this makes the 42 events expected below, 100 ticks apart, the
    // last at tick 4100.
    for (int i = 0; i < 41; ++i)
        notes.insert(notes.end(), {0x64, static_cast<uint8_t>(0x3C + i % 8), 0x40});
    notes.insert(notes.end(), {0, 0xFF, 0x2F, 0});
    // The division is one tick per quarter note, so 4090 of the 4100 ticks last about 16.8 seconds
    // each before the factor.
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 1};
    for (const Bytes* track : {&tempo, &notes}) {
        // One byte holds the size: the tracks are 18 and 131 bytes long.
        const auto size = static_cast<uint8_t>(track->size());
        file.insert(file.end(), {'M', 'T', 'r', 'k', 0, 0, 0, size});
        file.insert(file.end(), track->begin(), track->end());
    }
    const std::string path = temp / "slow.mid";
    Write(path, file);
    const Expected x = Plain(path);
    ASSERT_EQ(x.events.size(), 42u);
    // Makes sure the file does reach the range the test is about, as the comparison alone would
    // also pass with small times.
    EXPECT_GT(x.events.back().me_Time, 2147483648.0);
    ProjektInfo* created = nullptr;
    uint32_t flags = 0;
    ProjektInfo* p = ImportMidiFile(path.c_str(), nullptr, nullptr, &created, &flags);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(MidiEventCount(p), x.events.size());
    for (size_t i = 0; i < x.events.size(); ++i)
        EXPECT_EQ(std::memcmp(&MidiEvents(p)[i], &x.events[i], sizeof(MidiEventEntry)), 0) << "event " << i;
    // At these times the sample count is far beyond 32 bits, so Plain expects the largest int32_t
    // here.
    EXPECT_EQ(p->pi_Size, x.length);
    DeleteProjekt(p);
}

} // namespace
