// MIDI objects played into a recording device of the engine on its stepped
// clock: job times against buffer positions, velocity scaling and fades,
// chase and the start state, notes ended at stop, looped events once each.
#include "ModelFixture.h"

#include "audio/MixerChannel.h"
#include "audio/PlayUnit.h"
#include "audio/Playback.h"
#include "audio/RequesterServices.h"
#include "editing/ArrangementMixdown.h"
#include "core/List.h"
#include "listeners/AudioEngineServices.h"
#include "core/HeadlessUiSink.h"
#include "core/Memory.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "music/MidiPlayback.h"
#include "music/MidiProjects.h"
#include "music/MusicInstall.h"
#include "platform/media/MidiSynth.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Feeds MIDI objects to the scheduler one buffer at a time and compares what a recording device
// receives, with its times, against expected lists. Play builds the project and puts object on the
// track; Run prepares playback, starts the clock and lets Continue schedule, advance the position
// and step the engine's clock. The recorder appends to heard, which Log turns into text. Devices,
// clock mode and playback belong to the process, so SetUp and TearDown put them into a known state
// around each test. A second run in one test needs StopMidiPlayback and an empty heard first.
struct Heard {
    uint32_t ms;
    uint8_t status, data1, data2;
};

// Writes into a list it does not own. The list has to outlive the device, which is why TearDown
// clears the devices while the fixture still holds heard.
class Recorder : public MidiOutputDevice {
public:
    explicit Recorder(std::vector<Heard>* log) : m_log(log) {}
    std::string Name() const override { return "recorder"; }
    bool Open() override { return true; }
    void Send(const MidiEngineJob& job, uint32_t engineMs) override
    {
        // Keeps the time the engine gives for the job, which need not be the end of the clock step
        // that delivered it.
        m_log->push_back({engineMs, job.status, job.data1, job.data2});
    }

private:
    std::vector<Heard>* m_log;
};

// A device that is there but does not open.
class Refuser : public MidiOutputDevice {
public:
    std::string Name() const override { return "refuser"; }
    bool Open() override { return false; }
    void Send(const MidiEngineJob&, uint32_t) override {}
};

// An event as it stands in the source, timed from the start of the MIDI project; Heard above is
// timed by the engine's clock.
struct Event {
    int32_t ms;
    uint8_t status, data1, data2;
};

constexpr int32_t kRate = 48000;
constexpr int32_t kBuffer = 4800; // 100 ms

class MidiPlayback : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        NewList(&movie.pi_SampleInfoList, &movie.pi_SampleInfoCount);
        movie.pi_Kind = PROJEKT_KIND_VIP;
        movie.pi_Periods = kRate;
        // 100 seconds, far longer than a run of these tests, so the end of the movie doesn't cut
        // into the expected events.
        movie.pi_Size = 100 * kRate;
        NewList(&track.si_PlayListEntryList, &track.si_PlayListEntryCount);
        AddTailNode(&movie.pi_SampleInfoList, &track, &movie.pi_SampleInfoCount, 0);
        midiSample.si_MediaFlags = MF_MIDI;
        // Empties the device list so that the recorder becomes device 0, the one selected below.
        ClearMidiEngineDevices();
        // The stepped clock moves by StepMidiClock and not by real time, which makes the times in
        // the logs exact.
        UseSteppedMidiClock(true);
        AddMidiEngineDevice(std::make_unique<Recorder>(&heard));
        InitMidi();
        SetMidiOutDevice(0);
    }
    void TearDown() override
    {
        // The playback is process-wide: the next test starts from a stopped one.
        StopMidiPlayback(&movie);
        // Follows the stop, since the flag suppresses MIDI output and the stop still has notes to
        // end.
        SetNoPlaybackOutput(false);
        ReleaseProjectMixing(&movie);
        ClearMidiEngineDevices();
        UseSteppedMidiClock(false);
        ClearMidiTrackStates();
        FreeObjectMidiChannels(&object);
        if (midi)
            DeleteProjekt(midi);
        ModelFixture::TearDown();
    }
    // Sounds nothing yet: it makes the MIDI project, lets object play it from the movie's start
    // for the given seconds at full volume and links object into the track. Settings a test
    // changes afterwards count from the next Run on.
    void Play(const std::vector<Event>& events, int32_t seconds)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.npp_CreationFlags = 0x10;
        params.nsp_MediaFlags = MF_MIDI;
        params.npp_Name = "play.mid";
        params.npp_Folder = "";
        midi = CreateProjekt(&params, 0);
        const auto bytes = static_cast<LONG>(events.size() * sizeof(MidiEventEntry));
        auto* array = static_cast<MidiEventEntry*>(AllocMem(bytes, 16));
        std::memset(array, 0, static_cast<size_t>(bytes));
        for (size_t i = 0; i < events.size(); ++i) {
            SetMidiEventMilliseconds(&array[i], events[i].ms);
            SetMidiEventMessage(&array[i], 0, events[i].status, events[i].data1, events[i].data2, 0);
            array[i].me_Time = events[i].ms / 1000.0;
        }
        midi->pi_MidiArray = array;
        // In bytes, not in entries.
        midi->pi_MidiArraySize = static_cast<uint32_t>(bytes);
        object.ple_SI = &midiSample;
        object.ple_PI = midi;
        object.ple_EndZeit = object.ple_EndSample = seconds * kRate;
        object.ple_Volume = 0xFFFF;
        AddTailNode(&track.si_PlayListEntryList, &object, &track.si_PlayListEntryCount, 0);
    }
    // Plays from the start marker for that many buffers.
    void Run(int buffers, int32_t samples = kBuffer)
    {
        // An assertion in a helper leaves the helper alone: if preparing fails, no buffer is
        // scheduled and the test goes on to its comparison with an empty log.
        ASSERT_EQ(PrepareMidiPlayback(&movie, false), 1);
        StartMidiClock();
        Continue(buffers, samples);
    }
    // Plays on, each buffer for every object of the track.
    void Continue(int buffers, int32_t samples = kBuffer)
    {
        for (int b = 0; b < buffers; ++b) {
            // All objects schedule the same stretch of time, so the position moves on after the
            // last of them. An object with nothing to play in the buffer still answers the full
            // count.
            for (PlayListEntry* o : ListWalk<PlayListEntry>(&track.si_PlayListEntryList))
                EXPECT_EQ(ScheduleMidiObject(&movie, &unit, &track, o, samples), samples);
            AdvanceMidiClock(&movie, samples);
            // Steps the engine by the length of the buffer, 4800 samples being 100 ms. The jobs of
            // the buffer are queued by then, so they go out at their own times within the step.
            StepMidiClock(static_cast<uint32_t>(samples * 1000 / kRate));
        }
    }
    std::string Log() const
    {
        std::ostringstream out;
        for (const Heard& h : heard)
            out << h.ms << ":" << std::hex << int(h.status) << " " << std::dec << int(h.data1) << " " << int(h.data2)
                << "\n";
        return out.str();
    }

    ProjektInfo movie{};
    PlayUnit unit{};
    SampleInfo track{};
    SampleInfo midiSample{};
    PlayListEntry object{};
    ProjektInfo* midi = nullptr;
    std::vector<Heard> heard;
};

TEST_F(MidiPlayback, JobsSoundAtTheirTimesWithTheVolumesOfObjectAndTrack)
{
    Play({{250, 0x90, 60, 100}, {550, 0x80, 60, 0}, {700, 0x91, 62, 127}, {900, 0x91, 62, 0}}, 2);
    // Half of full volume: velocity 100 becomes 50. Velocities of 0, the ends of the notes, stay
    // 0.
    object.ple_Volume = 0x8000;
    Run(10);
    EXPECT_EQ(Log(), "250:90 60 50\n550:80 60 0\n700:91 62 63\n900:91 62 0\n"); // 63.5 + 0.499 truncated
}

TEST_F(MidiPlayback, TheTracksVolumeScalesVelocitiesAndAMappedChannelCarriesTheNotes)
{
    Play({{100, 0x90, 60, 100}, {300, 0x80, 60, 0}}, 1);
    // 0 is the middle of the track's volume and halves velocities, 100 to 50.
    GetMidiTrackState(&track).volume = 0; // half way
    // Channel index 0 is sent as index 3: 90 becomes 93, and the note-off follows to 83, so it
    // ends the right note.
    GetObjectMidiChannels(&object, true)->mc_Channels[0].mc_Map = 3;
    Run(5);
    EXPECT_EQ(Log(), "100:93 60 50\n300:83 60 0\n");
}

TEST_F(MidiPlayback, TheEngineHandsOnQueuedJobsInTheOrderOfTheirTimes)
{
    // A job carries its time split into seconds and milliseconds: 1030 becomes 1 and 30.
    auto job = [](uint32_t ms, uint8_t key) {
        return MidiEngineJob{
            static_cast<uint16_t>(ms / 1000), 0, static_cast<uint16_t>(ms % 1000), 0, 0x90, key, 1, 0, 0};
    };
    initMidiDevice(0, 0);
    const MidiTimerRecord timer{1000, 1000, 1};
    startMidiTimer(&timer);
    const MidiEngineJob first[] = {job(1030, 1), job(10, 2), job(1020, 3), job(40, 4)};
    // Queued after the first batch, yet 25 ms has to go out between the 10 and 40 of that batch.
    const MidiEngineJob second[] = {job(25, 5), job(2000, 6)};
    ASSERT_EQ(startMidiJob(4, 0, first, 0), 4);
    ASSERT_EQ(startMidiJob(2, 0, second, 0), 2);
    // One step over everything: the jobs still come in the order of time with their own times, the
    // one at exactly 2000 included.
    StepMidiClock(2000);
    std::string keys;
    for (const Heard& h : heard)
        keys += std::to_string(h.data1) + "@" + std::to_string(h.ms) + " ";
    EXPECT_EQ(keys, "2@10 5@25 4@40 3@1020 1@1030 6@2000 ");
    stopMidi();
}

TEST_F(MidiPlayback, AFadeInScalesTheVelocityAndNeverDropsBelow1)
{
    Play({{0, 0x90, 60, 100}, {500, 0x90, 61, 100}, {1500, 0x90, 62, 100}}, 2);
    // The factor is 0 at the start, one half at 500 ms and 1 from one second on. Velocity 0 would
    // turn the first note-on into a note-off, so it is raised to 1.
    object.ple_TempStartOffset = kRate; // one second of fade-in, as the mixer plays it
    // 2100 ms, just past the object's end at 2000. No note-off stands in the source, so the ones
    // in the log come from that end.
    Run(21);                            // the object's end ends its notes
    EXPECT_EQ(Log(), "0:90 60 1\n500:90 61 50\n1500:90 62 100\n2001:80 60 0\n2001:80 61 0\n2001:80 62 0\n");
}

TEST_F(MidiPlayback, TheFadesOfALoopedObjectRunOverAllItsPasses)
{
    // A 500 ms loop in a 3-second object that fades in over its first
    // second and out over the last one before its extended end.
    Play({{100, 0x90, 60, 100}, {200, 0x80, 60, 0}}, 1);
    // The note-on at 100 ms repeats every 500 ms: 100, 600, 1100, 1600, 2100 and 2600. The fade-in
    // gives 10 and 60, the middle 100 twice, and the fade-out from 2000 on 90 and 40. A fade
    // counted within a pass would repeat the same value instead.
    object.ple_Flags |= PLE_LOOP_INIT;
    object.ple_LoopEnd = kRate / 2;
    object.ple_EndZeit = object.ple_TempEndZeit = 3 * kRate;
    object.ple_TempStartOffset = object.ple_TempEndOffset = kRate;
    Run(30);
    std::string onVelocities;
    for (const Heard& h : heard)
        if (h.status == 0x90)
            onVelocities += std::to_string(h.data2) + " ";
    EXPECT_EQ(onVelocities, "10 60 100 100 90 40 ");
}

TEST_F(MidiPlayback, AnObjectStartedBeforeThePlayPositionChasesItsProgramAndControllers)
{
    Play({{100, 0xB0, 0, 3}, {100, 0xB0, 32, 4}, {150, 0xC0, 9, 0}, {200, 0xB0, 10, 64}, {1200, 0x90, 60, 90}}, 3);
    // The events up to 200 ms lie before this position. They are sent at 0 in their order, so bank
    // select precedes the program, and the note at 1200 sounds 200 ms after the start.
    movie.RangeInfo.ri_Left = kRate; // playback starts at 1 s
    Run(3);
    EXPECT_EQ(Log(), "0:b0 0 3\n0:b0 32 4\n0:c0 9 0\n0:b0 10 64\n200:90 60 90\n");
}

TEST_F(MidiPlayback, AnObjectThatCutsItsSourceAfterAProgramChangeStartsWithThatProgram)
{
    // The object plays its source from 500 ms on, at 1 s into the movie;
    // playback starts before it, and again on it.
    Play({{100, 0xC0, 9, 0}, {200, 0xB0, 10, 64}, {700, 0x90, 60, 90}, {900, 0x80, 60, 0}}, 2);
    object.ple_StartZeit = kRate;
    // The source begins at 500 ms and that point lies at 1 s in the movie, so the note at source
    // time 700 sounds at 1000 + 200. The program and the controller are cut off and still have to
    // be sent at the object's start.
    object.ple_StartSample = kRate / 2;
    object.ple_EndZeit = 2 * kRate;
    const std::string expected = "1000:c0 9 0\n1000:b0 10 64\n1200:90 60 90\n1400:80 60 0\n";
    Run(15);
    EXPECT_EQ(Log(), expected);
    // Playback has to be stopped before it is prepared again. With the new start marker the same
    // list is expected, 1000 ms earlier.
    StopMidiPlayback(&movie);
    heard.clear();
    movie.RangeInfo.ri_Left = kRate;
    Run(5);
    EXPECT_EQ(Log(), "0:c0 9 0\n0:b0 10 64\n200:90 60 90\n400:80 60 0\n");
}

TEST_F(MidiPlayback, TheObjectsSettingsSendBankMsbAndLsbBeforeTheProgram)
{
    Play({{100, 0x90, 60, 90}}, 1);
    // The settings go out at 0, ahead of the first note: bank, program, then volume. The
    // transposition shows in the note, 60 + 12.
    MidiChannelRecord* s = GetObjectMidiChannels(&object, true);
    s->mc_Channels[0].mc_Byte = 5;
    s->mc_Channels[0].mc_Pair[0] = 2;  // LSB
    s->mc_Channels[0].mc_Pair[1] = 1;  // MSB
    s->mc_Channels[0].mc_More[0] = 77; // volume
    s->mc_Channels[0].mc_Transpose = 12;
    Run(2);
    EXPECT_EQ(Log(), "0:b0 0 1\n0:b0 32 2\n0:c0 5 0\n0:b0 7 77\n100:90 72 90\n");
}

TEST_F(MidiPlayback, TheGrooveMovesNoteStartsToItsGridAndTheirEndsAsFar)
{
    // Four steps of a 4/4 bar at 120 BPM: a line every 500 ms.
    movie.pi_BPM = 120;
    movie.pi_BarMeasures[0] = 4;
    Play({{380, 0x90, 60, 90}, {600, 0x80, 60, 0}, {1100, 0x90, 62, 90}, {1300, 0x80, 62, 0}}, 2);
    MidiChannelRecord* s = GetObjectMidiChannels(&object, true);
    // The number of steps in the bar. The note at 380 moves 120 ms on to 500 and its end from 600
    // to 720; the note at 1100 moves back to 1000 and its end from 1300 to 1200, so lengths are
    // kept.
    s->mc_Bytes[1] = 4;
    Run(25);
    EXPECT_EQ(Log(), "500:90 60 90\n720:80 60 0\n1000:90 62 90\n1200:80 62 0\n");
    // Lines counted from where the source starts: the object 100 ms into the movie.
    StopMidiPlayback(&movie);
    heard.clear();
    object.ple_StartZeit = kRate / 10;
    object.ple_EndZeit += kRate / 10;
    s->mc_Bytes[0] |= MIDI_SET_GROOVE_FROM_SOURCE;
    Run(25);
    EXPECT_EQ(Log(), "600:90 60 90\n820:80 60 0\n1100:90 62 90\n1300:80 62 0\n");
}

TEST_F(MidiPlayback, StoppingEndsEverySoundingNote)
{
    Play({{100, 0x90, 60, 90}, {100, 0x93, 64, 90}, {150, 0xB3, 64, 127}, {5000, 0x80, 60, 0}}, 10);
    // 300 ms: both notes and the pedal are on, and the note-off at 5000 is far away.
    Run(3);
    StopMidiPlayback(&movie);
    // The stop sends its events 8 ms after the 300 reached: a note-off for each sounding note on
    // its own channel, then the pedal of the fourth channel set back to 0.
    EXPECT_EQ(Log(), "100:90 60 90\n100:93 64 90\n150:b3 64 127\n308:80 60 0\n308:83 64 0\n308:b3 64 0\n");
    EXPECT_FALSE(IsMidiRunning());
}

TEST_F(MidiPlayback, NotesEndWhereThePlayUnitStops)
{
    // The unit plays the movie's first second and turns back: the long
    // note ends before the turn.
    Play({{100, 0x90, 60, 90}, {5000, 0x80, 60, 0}}, 10);
    // The ten buffers reach exactly this point. The note-off is expected at 1000, before the unit
    // continues elsewhere, and the one in the source at 5000 is not reached.
    unit.pu_RangeEnd = kRate;
    Run(10);
    EXPECT_EQ(Log(), "100:90 60 90\n1000:80 60 0\n");
}

TEST_F(MidiPlayback, TheStopWaitsForTheJobsOfTheLastBufferAndTheNotesItEnds)
{
    struct Case {
        const char* what;
        int objects, notes; // note-ons per object in the last buffer
        bool ended;         // their note-offs come in the same buffer
        int atLeastMs;
    };
    // 100 ms, 2 ms per job of the buffer above 50 and per note-off of the
    // stop above 20.
    const Case cases[] = {
        {"30 notes sounding", 1, 30, false, 160},
        {"two objects' 60 jobs in the buffer", 2, 15, true, 220},
    };
    for (const Case& c : cases) {
        std::vector<Event> events;
        for (int n = 0; n < c.notes; ++n) {
            events.push_back({10, 0x90, static_cast<uint8_t>(40 + n), 90});
            if (c.ended)
                events.push_back({20, 0x80, static_cast<uint8_t>(40 + n), 0});
        }
        Play(events, 1);
        // Further objects for the same MIDI project, none when the case has one. The track's list
        // links these elements themselves, so the vector must not grow while they are in it.
        std::vector<PlayListEntry> more(static_cast<size_t>(c.objects - 1), object);
        int32_t start = 0;
        for (PlayListEntry& o : more) {
            // Drops the pointer copied from object, so that two entries don't share one channel
            // record and free it twice.
            o.ple_MidiChannels = nullptr;
            // 4800 / 2 / 2 = 1200 samples, 25 ms: the second object's events at 35 and 45 ms still
            // fall into the one buffer.
            o.ple_StartZeit = start += kBuffer / 2 / c.objects; // all of them in the one buffer
            AddTailNode(&track.si_PlayListEntryList, &o, &track.si_PlayListEntryCount, 0);
        }
        Run(1);
        // The wait of the stop passes in real time, not on the stepped clock, so it is measured
        // with a real one. A lower bound alone is checked, and a slow machine can't fail it.
        const auto before = std::chrono::steady_clock::now();
        StopMidiPlayback(&movie);
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                  before);
        EXPECT_GE(waited.count(), c.atLeastMs) << c.what;
        for (PlayListEntry& o : more) {
            // The elements go out of the list before the vector dies. Object is unlinked and the
            // project deleted as well, because the next case calls Play again.
            RemoveNode(&o, &track.si_PlayListEntryCount, 0);
            FreeObjectMidiChannels(&o);
        }
        RemoveNode(&object, &track.si_PlayListEntryCount, 0);
        FreeObjectMidiChannels(&object);
        DeleteProjekt(midi);
        midi = nullptr;
    }
}

TEST_F(MidiPlayback, ASampleProjectWithMidiMaterialPlaysOnlyWhenTheDeviceOpens)
{
    ProjektInfo sample{};
    NewList(&sample.pi_SampleInfoList, &sample.pi_SampleInfoCount);
    sample.pi_Kind = PROJEKT_KIND_WAVE;
    sample.pi_Periods = kRate;
    // Without MIDI material preparing succeeds and starts nothing: 1 means that playback may go
    // on, not that MIDI runs.
    EXPECT_EQ(PrepareMidiPlayback(&sample, false), 1);
    EXPECT_FALSE(IsMidiRunning()); // no MIDI material
    sample.pi_MediaFlags = MF_MIDI;
    EXPECT_EQ(PrepareMidiPlayback(&sample, false), 1);
    EXPECT_TRUE(IsMidiRunning());
    // Ends the running MIDI before the device list is replaced below.
    StopMidiPlayback(&sample);

    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    ClearMidiEngineDevices();
    AddMidiEngineDevice(std::make_unique<Refuser>());
    InitMidi();
    SetMidiOutDevice(0);
    // MIDI is all this project has, so a device that refuses ends the attempt with 0.
    EXPECT_EQ(PrepareMidiPlayback(&sample, false), 0);
    EXPECT_FALSE(IsMidiRunning());
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("refuser"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(PrepareMidiPlayback(&sample, false), 0);
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u) << "told once a run";
    // No device wanted: nothing to open, nothing said.
    SetMidiOutDevice(kMidiNoDevice);
    // Having chosen no device is no failure: the answer is 1 again and the number of boxes stays
    // at one.
    EXPECT_EQ(PrepareMidiPlayback(&sample, false), 1);
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
}

// A movie whose MIDI music cannot sound plays its other material: the user
// is told once why the music is missing, and not at every play.
TEST_F(MidiPlayback, AMovieWhoseMidiDeviceWillNotOpenIsToldOnceAndPlaysOn)
{
    Play({{0, 0x90, 60, 100}}, 2);
    SampleInfo soundSample{};
    soundSample.si_MediaFlags = MF_WAVEFILE;
    PlayListEntry sound{};
    sound.ple_SI = &soundSample;
    sound.ple_EndZeit = 2 * kRate;
    // A sound object beside the MIDI object gives the movie something to play without the device.
    AddTailNode(&track.si_PlayListEntryList, &sound, &track.si_PlayListEntryCount, 0);
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    ClearMidiEngineDevices();
    AddMidiEngineDevice(std::make_unique<Refuser>());
    InitMidi();
    SetMidiOutDevice(0);
    // Both attempts answer 1 though the device refuses each time; a single box is expected for the
    // two.
    for (int play = 0; play < 2; ++play)
        EXPECT_EQ(PrepareMidiPlayback(&movie, false), 1) << "the sound plays on";
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("refuser"), std::string::npos) << boxes[0].text;
    // The entry is a local of this test and must leave the track's list before it goes out of
    // scope.
    RemoveNode(&sound, &track.si_PlayListEntryCount, 0);
}

// A device of a long name, that does not open.
class LongNamed : public Refuser {
public:
    // Longer than the 256 characters a message may have.
    std::string Name() const override { return std::string(300, 'n'); }
};

TEST_F(MidiPlayback, TheDeviceMessageNamesAnExistingDeviceInAtMost256Characters)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    ClearMidiEngineDevices();
    AddMidiEngineDevice(std::make_unique<LongNamed>());
    // One past the last device, a negative index and the smallest int: none of them names a
    // device, so no box appears.
    for (int device : {1, -1, static_cast<int>(0x80000000u)})
        ShowMidiDeviceMessage(device);
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
    ShowMidiDeviceMessage(0);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    // The name alone would overrun the limit. The text is cut to exactly 256 characters and still
    // shows part of the name.
    EXPECT_EQ(boxes[0].text.size(), 256u);
    EXPECT_NE(boxes[0].text.find("nnnnnnnn"), std::string::npos) << boxes[0].text;
}

// Counts the calls of the requester below, a lambda without captures.
int g_mixdownQuestions = 0;

// MIDI objects are not mixed down: the mixdown says so first, and a cancel
// there ends it.
TEST_F(MidiPlayback, AMixdownOfAMovieWithMidiObjectsAsksFirst)
{
    Play({{0, 0x90, 60, 100}}, 2);
    // The range runs from 3 to 4 s and the object ends at 2 s, so it is found in the movie but not
    // in the range. Moving the left edge to 1 s makes the two overlap.
    movie.RangeInfo.ri_Left = 3 * kRate;
    movie.RangeInfo.ri_Right = 4 * kRate;
    EXPECT_TRUE(HasMidiObjects(&movie, false));
    EXPECT_FALSE(HasMidiObjects(&movie, true)) << "the object ends before the range";
    movie.RangeInfo.ri_Left = kRate;
    EXPECT_TRUE(HasMidiObjects(&movie, true));
    // The whole movie counts, not its range.
    movie.RangeInfo.ri_Left = 3 * kRate;
    // Connects the music part to the mixdown; the services are removed again at the end of the
    // test.
    InstallMusicServices();
    // Answers with the second button, the cancel. The mixdown then returns 0 after one question.
    GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) {
        ++g_mixdownQuestions;
        return 2;
    };
    EXPECT_EQ(MixdownArrangement(&movie, true, 0, false), 0);
    GetRequesterServices().AskTwoButtons = nullptr;
    RemoveMusicServices();
    EXPECT_EQ(g_mixdownQuestions, 1);
}

TEST_F(MidiPlayback, BehindTheObjectThePedalItHoldsIsReleased)
{
    // The pedal of channel 2 holds no counted note; the note of channel 1
    // has ended when the object does.
    Play({{100, 0xB1, 64, 127}, {150, 0x90, 60, 90}, {300, 0x80, 60, 0}}, 1);
    // The object ends at 1000 ms and the pedal is released at 1100, so the run has to go on beyond
    // the object. Key 60 gets no second note-off, having ended at 300.
    Run(12);
    EXPECT_EQ(Log(), "100:b1 64 127\n150:90 60 90\n300:80 60 0\n1100:b1 64 0\n");
}

TEST_F(MidiPlayback, ALoopedObjectHandsOnEachEventOnce)
{
    Play({{100, 0x90, 60, 90}, {300, 0x80, 60, 0}}, 2);
    object.ple_Flags |= PLE_LOOP_INIT;
    object.ple_LoopStart = 0;
    // Passes of 500 ms in an object of 1.5 s: three, with the events at 100 and 300 shifted by 0,
    // 500 and 1000.
    object.ple_LoopEnd = kRate / 2;
    object.ple_EndZeit = 3 * kRate / 2;
    const std::string expected = "100:90 60 90\n300:80 60 0\n600:90 60 90\n800:80 60 0\n1100:90 60 90\n1300:80 60 0\n";
    Run(15);
    EXPECT_EQ(Log(), expected);
    // One buffer longer than the loop takes every pass at once.
    StopMidiPlayback(&movie);
    heard.clear();
    // One buffer of 72000 samples, 1500 ms, spans all three passes. The same list as with 100 ms
    // buffers shows that none is lost or doubled.
    Run(1, 3 * kRate / 2);
    EXPECT_EQ(Log(), expected);
}

TEST_F(MidiPlayback, TransposingWhilePlayingEndsTheNotesOfTheOldPitch)
{
    Play({{100, 0x90, 60, 90}, {900, 0x80, 60, 0}}, 2);
    Run(3);
    // Makes the engine look as if it were playing while the command is applied; the hook is taken
    // out right after it.
    GetAudioEngineServices().IsPlaying = [] { return true; };
    ApplyBlockCommandToMidiObject(&movie, &object, {kMidiTransposeCommand, 5, nullptr});
    GetAudioEngineServices().IsPlaying = nullptr;
    // One millisecond is enough to let the note-off queued at 300 go out. It names key 60, the
    // pitch that was started, and not the transposed 65.
    StepMidiClock(1);
    EXPECT_EQ(Log(), "100:90 60 90\n300:80 60 0\n");
    EXPECT_EQ(object.ple_Transpose, 5);
}

TEST_F(MidiPlayback, NoteOnVelocitiesReachTheLevelDisplayAtMost10TimesASecond)
{
    // 120 comes 50 ms after 90 was shown: it waits for the next update, at
    // the note 100 ms after the 90.
    Play({{100, 0x90, 60, 90}, {150, 0x90, 61, 120}, {200, 0x90, 62, 40}}, 1);
    Run(2);
    // Two buffers cover the time before 200 ms. The level is the velocity times 256 and still that
    // of the first note.
    EXPECT_EQ(unit.pu_MidiLevel, 90 * 256);
    Continue(1);
    // The third buffer brings the note of velocity 40, but the louder 120 that was held back is
    // shown.
    EXPECT_EQ(unit.pu_MidiLevel, 120 * 256);
}

TEST_F(MidiPlayback, WithoutOutputOrWithTheTracksMidiStoppedNothingIsSent)
{
    Play({{100, 0x90, 60, 90}, {300, 0x80, 60, 0}}, 1);
    SetNoPlaybackOutput(true);
    ASSERT_EQ(PrepareMidiPlayback(&movie, false), 1);
    // Without output the scheduler answers 0 and not the number of samples.
    EXPECT_EQ(ScheduleMidiObject(&movie, &unit, &track, &object, kBuffer), 0);
    SetNoPlaybackOutput(false);
    // A stopped track still takes its buffers, as Continue expects the full count, but sends
    // nothing.
    GetMidiTrackState(&track).midiStopped = true;
    Continue(5);
    EXPECT_EQ(Log(), "");
    // Preparing playback again lets the track play.
    StopMidiPlayback(&movie);
    // Set before Run, whose preparation clears it again: the notes sound as usual.
    GetMidiTrackState(&track).midiStopped = true;
    Run(5);
    EXPECT_EQ(Log(), "100:90 60 90\n300:80 60 0\n");
}

TEST_F(MidiPlayback, InTheSoloPlayModeOnlyTheProjectsTwoSoloObjectsPlay)
{
    Play({{100, 0x90, 60, 90}, {200, 0x80, 60, 0}}, 1);
    PlayListEntry later = object, last = object;
    // The copies must not share object's channel record, as each one's record is freed separately.
    later.ple_MidiChannels = last.ple_MidiChannels = nullptr;
    later.ple_StartZeit = kRate, later.ple_EndZeit = 2 * kRate;
    last.ple_StartZeit = 2 * kRate, last.ple_EndZeit = 3 * kRate;
    AddTailNode(&track.si_PlayListEntryList, &later, &track.si_PlayListEntryCount, 0);
    AddTailNode(&track.si_PlayListEntryList, &last, &track.si_PlayListEntryCount, 0);
    movie.pi_PlayMode = static_cast<int32_t>(0x80000000u);
    // The two slots are filled against the order of time, which makes no difference to the result.
    GetProjectMixState(&movie)->soloObjects[0] = &last;
    GetProjectMixState(&movie)->soloObjects[1] = &object;
    Run(30);
    // The object from 1 to 2 s is in neither slot and stays silent; the other two sound at their
    // own places.
    EXPECT_EQ(Log(), "100:90 60 90\n200:80 60 0\n2100:90 60 90\n2200:80 60 0\n");
    FreeObjectMidiChannels(&later);
    FreeObjectMidiChannels(&last);
}

TEST_F(MidiPlayback, ANotesOffRequestEndsTheObjectsNotesAtItsNextBuffer)
{
    Play({{100, 0x90, 60, 90}, {900, 0x80, 60, 0}}, 2);
    Run(3);
    MidiChannelRecord* s = GetObjectMidiChannels(&object, true);
    // A request set between buffers is served by the next one: the note-off comes at 301, and the
    // field is back at 0 afterwards. The source's own note-off at 900 is sent as well.
    s->mc_NotesOffRequest = 1;
    Continue(8);
    EXPECT_EQ(Log(), "100:90 60 90\n301:80 60 0\n900:80 60 0\n");
    EXPECT_EQ(s->mc_NotesOffRequest, 0);
}

TEST_F(MidiPlayback, APreviewPlaysTheProjectFromItsStartAfterTheStateBeforeIt)
{
    Play({{100, 0xB0, 7, 80},
          {150, 0xC0, 5, 0},
          {200, 0xB0, 7, 90},
          {600, 0x90, 60, 90},
          {700, 0x80, 60, 0},
          {1200, 0x90, 62, 90},
          {1400, 0x80, 62, 0}},
         2);
    // The start position below is in samples of this rate, so kRate / 2 is 500 ms.
    midi->pi_Periods = kRate;
    EXPECT_FALSE(PlayMidiProject(midi, 0, 3)); // no such device
    // Of the state before 500 ms the last value of each controller is sent, 90 and not 80, and
    // then the program. The note at 600 sounds at 100.
    ASSERT_TRUE(PlayMidiProject(midi, kRate / 2, -1));
    EXPECT_TRUE(IsMidiPreviewRunning());
    // Reaches source time 1300, between the start of the second note at 1200 and its end at 1400.
    StepMidiClock(800);
    // A preview has no movie, so the stop gets a null project.
    StopMidiPlayback(nullptr);
    // Every key the preview started gets a note-off at the stop; the queued
    // note-off still goes out.
    EXPECT_EQ(Log(),
              "0:b0 7 90\n0:c0 5 0\n100:90 60 90\n200:80 60 0\n700:90 62 90\n808:80 60 0\n808:80 62 0\n"
              "900:80 62 0\n");
    EXPECT_FALSE(IsMidiPreviewRunning());
    EXPECT_FALSE(IsMidiRunning());
}

TEST_F(MidiPlayback, TheSynthesizerSoundsTheNotesAtTheirTimes)
{
    const std::string font = ChooseSoundFont(std::string());
    ASSERT_FALSE(font.empty());
    ClearMidiEngineDevices();
    auto owned = std::make_unique<SoftSynthDevice>(font, true);
    // The engine takes over the device, and this pointer stays usable until the devices are
    // cleared in TearDown.
    SoftSynthDevice* synth = owned.get();
    AddMidiEngineDevice(std::move(owned));
    InitMidi();
    SetMidiOutDevice(0);
    Play({{200, 0x90, 60, 110}, {450, 0x80, 60, 0}, {900, 0x90, 67, 110}, {1150, 0x80, 67, 0}}, 2);
    Run(15);
    tev::test::TempDir temp;
    const std::string wav = temp / "notes.wav";
    ASSERT_TRUE(synth->WriteWav(wav, 1600));
    // The script finds where notes set in and prints the times as whole numbers parted by white
    // space.
    const auto found = tev::test::RunPythonScript("music/onsets.py", {wav});
    ASSERT_EQ(found.exitCode, 0) << found.output;
    std::istringstream times(found.output);
    std::vector<int> onsets{std::istream_iterator<int>(times), std::istream_iterator<int>()};
    ASSERT_EQ(onsets.size(), 2u) << found.output;
    // The onsets are measured in the sound itself, so 10 ms either way are allowed.
    EXPECT_NEAR(onsets[0], 200, 10);
    EXPECT_NEAR(onsets[1], 900, 10);
}

TEST_F(MidiPlayback, OnlyTheConfiguredAbsoluteOrThePackagedSoundFontIsLoaded)
{
    // A relative path is not used, and neither is an absolute one that names no file: both give
    // the packaged font.
    EXPECT_EQ(ChooseSoundFont("relative/font.sf2"), kPackagedSoundFont);
    EXPECT_EQ(ChooseSoundFont("/nonexistent/font.sf2"), kPackagedSoundFont);
    EXPECT_EQ(ChooseSoundFont("/usr/share/sounds/sf2/default-GM.sf2"), "/usr/share/sounds/sf2/default-GM.sf2");
    // A synthesizer without a font file does not open, so playback treats it like any device that
    // refuses.
    EXPECT_FALSE(SoftSynthDevice("", true).Open());
}

} // namespace
