// A 1 MB Standard MIDI File read into a MIDI project, next to a pass over
// the same bytes that only decodes the variable-length numbers; one buffer
// scheduling 10,000 events into the MIDI engine, next to copying them.
#include "TestSupport.h"

#include "audio/SampleBase.h"
#include "bench/BenchClock.h"
#include "core/List.h"
#include "core/Memory.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "music/MidiFileImport.h"
#include "music/MidiPlayback.h"
#include "music/MidiProjects.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Sets two MIDI jobs against the least work each could take: importing a large file against
// decoding its delta times, and scheduling 10,000 events against copying them. The song is built
// in memory with a fixed layout, which the decoding pass relies on to find its first number. Both
// benchmarks need the model and the audio engine, which are started once and shared. Each
// iteration times a job and its yardstick one after the other, and the counters report the ratio
// of the summed times.
void PutNumber(Bytes& out, uint32_t value)
{
    // Seven bits per group, so a 32-bit value needs at most five.
    uint8_t groups[5];
    int n = 0;
    // The test comes last so that zero still produces one byte.
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    // The highest group goes out first, and every byte but the last has the top bit set: 200
    // splits into 0x48 and 1 and is written as 0x81 0x48.
    while (n--)
        out.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

// Format 1: a tempo track, then one track of notes in running status.
Bytes SongOfAboutOneMegabyte()
{
    Bytes notes;
    notes.push_back(0);
    notes.push_back(0x90);
    notes.push_back(60);
    notes.push_back(100);
    // These events leave out the status byte and reuse the 0x90 above. Deltas run from 10 to 209;
    // those from 128 up take two bytes, so an event is three or four bytes long. A velocity of 0
    // under 0x90 counts as a note off.
    for (uint32_t i = 0; notes.size() < 1000000; ++i) {
        PutNumber(notes, 10 + i % 200);
        notes.push_back(static_cast<uint8_t>(40 + i % 40));
        notes.push_back(static_cast<uint8_t>(i % 2 ? 0 : 90));
    }
    const uint8_t end[] = {0, 0xFF, 0x2F, 0};
    notes.insert(notes.end(), end, end + 4);
    // Header chunk: six bytes of data, format 1, two tracks, 0x01E0 = 480 ticks per quarter note.
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0};
    // The length 11 covers the seven-byte tempo event and the four-byte end of track. The tempo
    // 0x07A120 is 500,000 microseconds per quarter note, or 120 beats per minute.
    const Bytes tempo = {'M', 'T', 'r', 'k', 0, 0, 0, 11, 0, 0xFF, 0x51, 3, 7, 0xA1, 0x20, 0, 0xFF, 0x2F, 0};
    file.insert(file.end(), tempo.begin(), tempo.end());
    // Taken after the end marker was added, since the chunk length must include it; it is written
    // high byte first.
    const auto size = static_cast<uint32_t>(notes.size());
    const Bytes head = {'M',          'T', 'r', 'k', uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8),
                        uint8_t(size)};
    file.insert(file.end(), head.begin(), head.end());
    file.insert(file.end(), notes.begin(), notes.end());
    return file;
}

// The least a reader must do: every delta time decoded, the rest skipped.
// A function of its own on a cache-line boundary: inlined into the bench,
// its loop moved with the size of any code linked before it, and the pass
// took from 0.24 to 0.32 ms with that alone.
[[gnu::noinline, gnu::aligned(64)]] uint64_t DecodeDeltas(const Bytes& file)
{
    uint64_t sum = 0;
    // Skips the header (14), the tempo track (19), the note track's chunk head (8) and its first
    // event, the only one with a status byte (4). A change to the song's layout must be matched
    // here.
    for (size_t at = 14 + 19 + 8 + 4; at + 2 < file.size();) {
        uint32_t value = 0;
        while (file[at] & 0x80)
            value = (value << 7) | (file[at++] & 0x7F);
        value = (value << 7) | file[at++];
        sum += value;
        // Steps over note and velocity. At the end marker it steps over 0xFF 0x2F instead, which
        // leaves one byte, and the loop condition ends the pass.
        at += 2;
    }
    return sum;
}

bool StartModel()
{
    static tev::test::TempDir home;
    // Runs once per process; a failed start is remembered, and both benchmarks are then skipped.
    static const bool started = [] {
        tev::test::IsolateUserFolders(home.Path());
        InstallModelServices();
        InstallAudioEngineLinks();
        return InitAudioEngine() == 1;
    }();
    return started;
}

void BM_MidiFileReadAgainstNumberPass(benchmark::State& state)
{
    if (!StartModel()) {
        state.SkipWithError("the model did not start");
        return;
    }
    static tev::test::TempDir dir;
    const Bytes song = SongOfAboutOneMegabyte();
    const std::string path = dir / "big.mid";
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the first import.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    double readSeconds = 0, passSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ProjektInfo* created = nullptr;
        uint32_t flags = 0;
        ProjektInfo* p = ImportMidiFile(path.c_str(), nullptr, nullptr, &created, &flags);
        readSeconds += SecondsSince(t0);
        // The song has about 293,000 note events, so this catches an import that stopped early.
        // Checking and deleting the project are outside the timed part.
        if (!p || MidiEventCount(p) < 200000)
            state.SkipWithError("the file was not read");
        if (p)
            DeleteProjekt(p);
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(DecodeDeltas(song));
        passSeconds += SecondsSince(t0);
    }
    state.counters["read_ms"] = readSeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["pass_ms"] = passSeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["vs_number_pass"] = readSeconds / passSeconds; // at most 5
}
BENCHMARK(BM_MidiFileReadAgainstNumberPass)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// Drops every message, so that the benchmark measures scheduling and not a device.
class NullDevice : public MidiOutputDevice {
public:
    std::string Name() const override { return "null"; }
    bool Open() override { return true; }
    void Send(const MidiEngineJob&, uint32_t) override {}
};

void BM_ScheduleBufferAgainstCopy(benchmark::State& state)
{
    if (!StartModel()) {
        state.SkipWithError("the model did not start");
        return;
    }
    constexpr int kEvents = 10000;
    constexpr int32_t kRate = 48000;
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_CreationFlags = 0x10;
    params.nsp_MediaFlags = MF_MIDI;
    params.npp_Name = "bench.mid";
    params.npp_Folder = "";
    ProjektInfo* midi = CreateProjekt(&params, 0);
    const auto bytes = static_cast<LONG>(kEvents * sizeof(MidiEventEntry));
    auto* events = static_cast<MidiEventEntry*>(AllocMem(bytes, 16));
    // Only the message and the time are set below; all other fields stay zero.
    std::memset(events, 0, static_cast<size_t>(bytes));
    for (int i = 0; i < kEvents; ++i) {
        // Even events are note ons and odd ones note offs of the same key, so each note is closed
        // by the next event.
        SetMidiEventMessage(&events[i], 0, static_cast<uint8_t>(i % 2 ? 0x80 : 0x90), 60, 90, 0);
        events[i].me_Time = i * 0.0001; // all within one second
    }
    midi->pi_MidiArray = events;
    midi->pi_MidiArraySize = static_cast<uint32_t>(bytes);
    // A minimal arrangement on the stack: one track holding one object that plays the MIDI
    // project. The lists link these variables by address, so they must all live until the last
    // call that uses the movie.
    ProjektInfo movie{};
    NewList(&movie.pi_SampleInfoList, &movie.pi_SampleInfoCount);
    movie.pi_Kind = PROJEKT_KIND_VIP;
    movie.pi_Periods = kRate;
    SampleInfo track{}, sample{};
    NewList(&track.si_PlayListEntryList, &track.si_PlayListEntryCount);
    AddTailNode(&movie.pi_SampleInfoList, &track, &movie.pi_SampleInfoCount, 0);
    sample.si_MediaFlags = MF_MIDI;
    PlayListEntry object{};
    object.ple_SI = &sample;
    object.ple_PI = midi;
    // Two seconds long, so the events, the last at 0.9999 seconds, all lie inside the object.
    object.ple_EndZeit = object.ple_EndSample = 2 * kRate;
    object.ple_Volume = 0xFFFF;
    AddTailNode(&track.si_PlayListEntryList, &object, &track.si_PlayListEntryCount, 0);
    ClearMidiEngineDevices();
    UseSteppedMidiClock(true);
    // The list was emptied before, so this device is number 0, the one selected below.
    AddMidiEngineDevice(std::make_unique<NullDevice>());
    InitMidi();
    SetMidiOutDevice(0);
    // Allocated before the timing, so that the copy is charged only for moving the events.
    std::vector<MidiEventEntry> copy(kEvents);
    double scheduleSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        PrepareMidiPlayback(&movie, false);
        auto t0 = std::chrono::steady_clock::now();
        ScheduleMidiObject(&movie, nullptr, &track, &object, kRate);
        scheduleSeconds += SecondsSince(t0);
        flushAllJobs(); // the engine forgets the buffer
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kEvents; ++i)
            copy[i] = events[i];
        benchmark::DoNotOptimize(copy.data());
        copySeconds += SecondsSince(t0);
    }
    state.counters["vs_copy"] = scheduleSeconds / copySeconds; // at most 10
    ClearMidiEngineDevices();
    // The object still points at the MIDI project, so its channels are given back before that
    // project is deleted.
    FreeObjectMidiChannels(&object);
    DeleteProjekt(midi);
}
BENCHMARK(BM_ScheduleBufferAgainstCopy)->Iterations(5)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
