/*
 * Turns the MIDI events of a project's objects into timed jobs for the MIDI engine, one buffer at
 * a time, and plays a single MIDI project as a preview by queueing it whole. PrepareMidiPlayback
 * opens the device and flags the objects, ScheduleMidiObject gathers the jobs of an object for the
 * current buffer, and AdvanceMidiClock then moves project position and engine time on together.
 * The state per track links these steps: scheduling counts the notes that sound, and AllNotesOff
 * ends what is still counted. StopMidiPlayback ends both kinds of play, so it belongs before
 * ClearMidiTrackStates, which forgets the counts.
 */
#include "music/MidiPlayback.h"

#include "audio/MixerChannel.h"
#include "audio/PlayUnit.h"
#include "audio/Playback.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "listeners/ViewServices.h"
#include "model/PlayListEntry.h"
#include "music/MidiProjects.h"
#include "platform/media/AudioOutput.h"
#include "platform/profile/Profile.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// Lies below any real position, so the first value offered to Remember for a slot is accepted.
constexpr double kNeverSet = -1e300;
constexpr UINT IDS_MIDI_DEVICE_MISSING = 3997;
constexpr UINT IDS_NO_MIDI_DEVICE = 3999;
constexpr UINT IDS_MIDI_DEVICE_WITHOUT_SOUND = 62312;
constexpr int kControllerBankMsb = 0, kControllerBankLsb = 32, kControllerVolume = 7, kControllerSustain = 64;
// Controllers use their own numbers 0 to 127 as slots; these three follow, so one array of times
// serves them all.
constexpr int kProgramSlot = 128, kPressureSlot = 129, kBendSlot = 130;
constexpr uint32_t kPlaySoloObjects = 0x80000000; // play mode: only the project's two solo objects play
constexpr double kLevelInterval = 100;            // ms between level display updates

struct Glue {
    int outputDevices = 0;
    bool noDevices = false;
    int device = 0;
    // True for a preview as well as for a movie, so that StopMidiPlayback takes its full path for
    // both.
    bool running = false;
    bool previewRunning = false;
    ProjektInfo* previewProject = nullptr; // the MIDI project PlayMidiProject plays
    int previewDevice = 0;
    bool timerRunning = false;
    // Forms a pair with clockOffset: the project sample startPosition is due at clockOffset
    // milliseconds of engine time. Both are moved together by AdvanceMidiClock.
    int64_t startPosition = 0;
    double clockOffset = 0;
    int32_t latency = 0;
    int lastBatch = 0;
    // StopMidiPlayback waits longer when this is large, to let the queued jobs go out.
    int jobsInBuffer = 0;
    bool bufferStarts = true; // the next object scheduled is the first of a buffer
    bool firstStart = true;
    bool outputMissingTold = false;
    // 1 in normal running, 100 while the message about a missing device is shown, 21 when no track
    // got a device; a stop sets it back to 1.
    int status = 1;
    // The batch being gathered: a fixed array, as a job is added for
    // nearly every event of every buffer.
    std::array<MidiEngineJob, kMidiJobBatch> jobs;
    // Stays below kMidiJobBatch between calls, as AddJob hands on a full batch at once; the next
    // write is therefore in range.
    int jobCount = 0;
    uint32_t lastJobMs = 0;  // the due time of the latest job gathered
    bool jobsInOrder = true; // no job is earlier than the one before it
    // References to the elements stay valid while further tracks are added, which the functions
    // below rely on when they hold a state across calls.
    std::unordered_map<SampleInfo*, MidiTrackState> tracks;
    // The level display: the largest velocity since the last update.
    PlayUnit* levelUnit = nullptr;
    uint8_t levelPeak = 0;
    // One interval in the past, so a note at 0 ms already passes the test: 0 - (-100) is not below
    // 100.
    double levelShownAt = -kLevelInterval;
};

// A plain global rather than a function's static: every job reaches it,
// and nothing reads it before main.
Glue g_glue;
Glue& G() { return g_glue; }

// Falls back to 48000 without a project or with a rate of zero or less, so the result can be used
// as a divisor.
int32_t RateOf(const ProjektInfo* project) { return project && project->pi_Periods > 0 ? project->pi_Periods : 48000; }

// Passes the gathered jobs to the engine and empties the batch. Sorting covers one batch at a time
// and is skipped when the jobs came in order. The sort is stable because jobs of the same
// millisecond depend on their sequence, such as a bank select before its program change.
void HandOn()
{
    Glue& g = G();
    if (g.jobCount == 0)
        return;
    const auto end = g.jobs.begin() + g.jobCount;
    if (!g.jobsInOrder)
        std::stable_sort(g.jobs.begin(), end, [](const MidiEngineJob& a, const MidiEngineJob& b) {
            return MidiJobMilliseconds(a) < MidiJobMilliseconds(b);
        });
    g.jobsInOrder = true;
    g.lastBatch = startMidiJob(g.jobCount, 0, g.jobs.data(), g.device);
    g.jobsInBuffer += g.jobCount;
    g.jobCount = 0;
    // A negative result is told to the user; the batch is already emptied, so its jobs are not
    // offered again.
    if (g.lastBatch < 0)
        ShowMessageBox("MidiEngine overload !\nToo much MidiJobs.", MB_OK, 0);
}

// Appends one job, its time cut to whole milliseconds and split: 12345.6 becomes 12 s and 345 ms.
// Times below zero count as 0. A job earlier than its predecessor, as a groove can produce, just
// clears the order flag and leaves the sorting to HandOn.
inline void AddJob(double ms, uint16_t track, uint8_t status, uint8_t data1, uint8_t data2)
{
    Glue& g = G();
    const auto at = static_cast<uint32_t>(std::max(0.0, ms));
    if (g.jobCount && at < g.lastJobMs)
        g.jobsInOrder = false;
    const auto seconds = static_cast<uint16_t>(at / 1000), milliseconds = static_cast<uint16_t>(at % 1000);
    g.jobs[static_cast<size_t>(g.jobCount++)] = {seconds, 0, milliseconds, track, status, data1, data2, 0, 0};
    g.lastJobMs = seconds * 1000u + milliseconds; // the job's time as the engine reads it
    if (g.jobCount == kMidiJobBatch)
        HandOn();
}

MidiChannelRecord* SettingsOf(PlayListEntry* o) { return GetObjectMidiChannels(o, true); }
// Returned by reference, so callers set and clear the MIDI_SET_ bits in place. Byte 1 of the same
// array selects the groove.
uint8_t& FlagsOf(MidiChannelRecord* s) { return s->mc_Bytes[0]; }

// The first rule that applies wins: the track's forced channel (255 means none), then the
// unchanged source channel when all channels pass, then the object's map. The map can send several
// source channels to one output.
uint8_t OutputChannel(const MidiTrackState& ts, const MidiChannelRecord* s, int channel)
{
    if (ts.forcedChannel != 255)
        return ts.forcedChannel & 0x0F;
    if (s->mc_Bytes[0] & MIDI_SET_ALL_CHANNELS)
        return static_cast<uint8_t>(channel);
    return s->mc_Channels[channel].mc_Map & 0x0F;
}

// An event's position in the project: its source samples through the
// object's time factor.
double ProjectPosition(const MidiEventEntry& e, const PlayListEntry* o, int32_t rate, double factor)
{
    // An event at 2 s with a rate of 48000 and a factor of 2 lies 48000 samples into the object;
    // with an object start of 100000 and a source start of 0 that gives 148000.
    return e.me_Time * rate / factor + o->ple_StartZeit - o->ple_StartSample;
}

// The factor is a divisor in ProjectPosition, so zero, negative and tiny values are replaced by 1.
double TimeFactor(PlayListEntry* o)
{
    const double f = GetPlayListEntryTimeFactor(o, TIME_FACTOR_TOTAL);
    return f <= 0.0001 ? 1.0 : f;
}

// Keeps the value with the latest time for each slot, whatever the order in which objects are
// chased. If one object set controller 7 at 5000, a value from another object at 3000 is ignored;
// at equal times the later call wins.
void Remember(MidiChannelStatus& c, int slot, int value, double time)
{
    if (time < c.times[slot])
        return;
    c.times[slot] = time;
    if (slot < 128)
        c.controllers[slot] = static_cast<uint8_t>(value);
    else if (slot == kProgramSlot)
        c.program = static_cast<uint8_t>(value);
    else if (slot == kPressureSlot)
        c.pressure = static_cast<uint8_t>(value);
    else
        c.bend = value;
}

// Writes the controller, program, pressure and bend values of the object's
// events before the position into the track's state.
void ChaseObject(ProjektInfo* project, SampleInfo* track, PlayListEntry* o, int64_t position)
{
    // The source range is not consulted here: events cut off at the object's start count as well,
    // since they set the state in which it begins.
    ProjektInfo* midi = o->ple_PI;
    if (!midi)
        return;
    MidiTrackState& ts = GetMidiTrackState(track);
    MidiChannelRecord* s = SettingsOf(o);
    const int32_t rate = RateOf(project);
    const double f = TimeFactor(o);
    const MidiEventEntry* events = MidiEvents(midi);
    for (size_t i = 0, n = MidiEventCount(midi); i < n; ++i) {
        const double pos = ProjectPosition(events[i], o, rate, f);
        // The events are in time order, so the first one at or past the position ends the walk.
        if (pos >= position)
            break;
        const uint8_t status = MidiEventStatus(events[i]);
        // Only channel messages carry a channel in the low four bits; everything else is skipped
        // before that is read.
        if (status < 0x80 || status >= 0xF0)
            continue;
        MidiChannelStatus& c = ts.status.channels[OutputChannel(ts, s, status & 0x0F)];
        const uint8_t d1 = MidiEventData(events[i], 1), d2 = MidiEventData(events[i], 2);
        switch (status & 0xF0) {
        case 0xB0: Remember(c, d1 & 0x7F, d2, pos); break;
        case 0xC0: Remember(c, kProgramSlot, d1, pos); break;
        case 0xD0: Remember(c, kPressureSlot, d1, pos); break;
        // The two data bytes hold seven bits each: 64 and 0 give 64 * 128 = 8192, the centre
        // position.
        case 0xE0: Remember(c, kBendSlot, (d2 << 7) | d1, pos); break;
        default: break;
        }
    }
    // Tells SendStartState that the status holds freshly chased values; it clears the mark after
    // use.
    ts.chaseDone = true;
}

// Rebuilds the track's state from nothing with all its MIDI objects that start before the
// position, so values from an earlier play position cannot survive a jump.
void ChaseTrack(ProjektInfo* project, SampleInfo* track, int64_t position)
{
    GetMidiTrackState(track).status.Reset();
    for (PlayListEntry* o : ListWalk<PlayListEntry>(&track->si_PlayListEntryList))
        if (PlaysMidi(o) && o->ple_StartZeit < position)
            ChaseObject(project, track, o, position);
}

// Expects a slot that has been set and an output channel of 0 to 15. Program changes do not come
// through here: they need their bank selects first and are sent by SendStartState itself. A bend
// of 8192 goes out as the data bytes 0 and 64.
void SendValue(double ms, uint8_t channel, int slot, const MidiChannelStatus& c)
{
    if (slot < 128)
        AddJob(ms, 0, static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(slot), c.controllers[slot]);
    else if (slot == kPressureSlot)
        AddJob(ms, 0, static_cast<uint8_t>(0xD0 | channel), c.pressure, 0);
    else
        AddJob(ms, 0, static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(c.bend & 0x7F),
               static_cast<uint8_t>((c.bend >> 7) & 0x7F));
}

// Sends what the chase found apart from bank and program; a bend of -1, a pressure of 255 and a
// controller value of 255 mean that nothing was found.
void SendChasedRest(double ms, uint8_t out, const MidiChannelStatus& c, bool allControllers)
{
    if (c.bend >= 0)
        SendValue(ms, out, kBendSlot, c);
    if (c.pressure != 255)
        SendValue(ms, out, kPressureSlot, c);
    // Starts at 1 and leaves out 32, because controllers 0 and 32 are the bank selects that go out
    // ahead of the program.
    for (int k = 1; k < 128; ++k) {
        // Data entry (6, 38) acts on the parameter chosen through 98 to 101. The chase keeps one
        // value per controller and loses that pairing, so these are sent only when all controllers
        // are asked for.
        const bool excluded = k == 32 || (!allControllers && (k == 6 || k == 38 || (k >= 98 && k <= 101)));
        if (!excluded && c.controllers[k] != 255)
            SendValue(ms, out, k, c);
    }
}

// The state an object starts in: banks and programs, volume, then the
// chased controllers.
void SendStartState(MidiTrackState& ts, MidiChannelRecord* s, uint16_t mask)
{
    // All start jobs are due at the buffer's start and share one millisecond; the order of the
    // AddJob calls is what keeps them in sequence.
    const double ms = G().clockOffset;
    const uint8_t flags = FlagsOf(s);
    const bool chased = !(flags & MIDI_SET_NO_CHASE);
    // With all channels passing, the object's own settings are left aside and only chased values
    // are sent.
    if (flags & MIDI_SET_ALL_CHANNELS) {
        for (int ch = 0; ch < 16; ++ch) {
            MidiChannelStatus& c = ts.status.channels[ch];
            const auto out = static_cast<uint8_t>(ts.forcedChannel != 255 ? ts.forcedChannel & 0x0F : ch);
            if (c.program != 255) {
                // A bank select takes effect with the next program change, so both parts go before
                // it.
                for (int bank : {kControllerBankMsb, kControllerBankLsb})
                    if (c.controllers[bank] != 255)
                        SendValue(ms, out, bank, c);
                AddJob(ms, 0, static_cast<uint8_t>(0xC0 | out), c.program, 0);
            }
            SendChasedRest(ms, out, c, true);
            // The values are forgotten once sent, times included, so that the next chase is not
            // measured against old ones.
            c.controllers.fill(255);
            c.program = c.pressure = 255;
            c.bend = -1;
            c.times.fill(kNeverSet);
        }
    } else {
        // Marks the output channels already served. If source channels 2 and 5 both map to output
        // 9, channel 2 sets it up and channel 5 is skipped, so they do not overwrite each other.
        uint16_t done = 0;
        for (int ch = 0; ch < 16; ++ch) {
            if (!(mask & (1u << ch)))
                continue;
            const uint8_t out = OutputChannel(ts, s, ch);
            if (done & (1u << out))
                continue;
            done |= static_cast<uint16_t>(1u << out);
            const MidiChannelStatus& c = ts.status.channels[out];
            const auto& set = s->mc_Channels[ch];
            // The program comes from the track if it forces channel and program, else from the
            // object's settings, else from the chase; -1 sends neither program nor bank.
            int program = -1;
            if (ts.forcedChannel != 255 && ts.forcedProgram >= 0)
                program = ts.forcedProgram;
            else if (set.mc_Byte != 255)
                program = set.mc_Byte;
            else if (chased && c.program != 255)
                program = c.program;
            if (program >= 0) {
                // Each half of the bank follows the same order of sources. A chased bank is not
                // combined with a forced program, as it belonged to another program.
                int msb = ts.forcedBankMsb, lsb = ts.forcedBankLsb;
                if (msb < 0)
                    msb = set.mc_Pair[1] != 255                                       ? set.mc_Pair[1]
                          : chased && ts.forcedProgram < 0 && c.controllers[0] != 255 ? c.controllers[0]
                                                                                      : -1;
                if (lsb < 0)
                    lsb = set.mc_Pair[0] != 255                                        ? set.mc_Pair[0]
                          : chased && ts.forcedProgram < 0 && c.controllers[32] != 255 ? c.controllers[32]
                                                                                       : -1;
                if (msb >= 0)
                    AddJob(ms, 0, static_cast<uint8_t>(0xB0 | out), kControllerBankMsb, static_cast<uint8_t>(msb));
                if (lsb >= 0)
                    AddJob(ms, 0, static_cast<uint8_t>(0xB0 | out), kControllerBankLsb, static_cast<uint8_t>(lsb));
                AddJob(ms, 0, static_cast<uint8_t>(0xC0 | out), static_cast<uint8_t>(program), 0);
            }
            if (set.mc_More[0] != 255)
                AddJob(ms, 0, static_cast<uint8_t>(0xB0 | out), kControllerVolume, set.mc_More[0]);
            if (chased && ts.chaseDone)
                SendChasedRest(ms, out, c, false);
            // A pedal found down (64 or more) is marked as held, so that AllNotesOff releases it.
            if (c.controllers[kControllerSustain] != 255 && c.controllers[kControllerSustain] >= 64)
                ts.sustain |= static_cast<uint16_t>(1u << out);
        }
    }
    // Both flags are used up here; with the start state flag left set, every further buffer would
    // send the state again.
    FlagsOf(s) &= static_cast<uint8_t>(~(MIDI_SET_NO_CHASE | MIDI_SET_START_STATE));
    ts.chaseDone = false;
}

// Note-on and note-off both pass through here, so they meet on the same key in the sounding
// counts. Results are held in the key range: 120 raised by 12 gives 127.
uint8_t Transposed(const MidiChannelRecord* s, int channel, uint8_t key)
{
    return static_cast<uint8_t>(std::clamp(key + s->mc_Channels[channel].mc_Transpose, 0, 127));
}

// The fades are those the mixer plays: from the object's start over its
// effective fade-in, before its extended end over its effective fade-out.
bool Fades(const PlayListEntry* o) { return o->ple_TempStartOffset > 0 || o->ple_TempEndOffset > 0; }

// Multiplies the velocity by object volume, track volume and fades. The volumes 0xFFFF and 0x7FFF
// stand for full level and are skipped. A velocity of 100 at object volume 32768 becomes 50.
uint8_t ScaledVelocity(uint8_t velocity, const PlayListEntry* o, const MidiTrackState& ts, uint8_t flags, double pos)
{
    double v = velocity;
    if (!(flags & MIDI_SET_ALL_CHANNELS) && o->ple_Volume != 0xFFFF)
        v = v * o->ple_Volume / 65535.0;
    if (ts.volume != 0x7FFF)
        v = v * (ts.volume + 32768) / 65535.0;
    const int32_t in = o->ple_TempStartOffset, out = o->ple_TempEndOffset;
    // Linear from the object's start: 250 samples into a fade-in of 1000, a velocity of 100
    // becomes 25.
    if (in > 0 && pos < o->ple_StartZeit + in)
        v = v * (pos - o->ple_StartZeit) / in;
    const int32_t end = o->ple_TempEndZeit > 0 ? o->ple_TempEndZeit : o->ple_EndZeit;
    if (out > 0 && pos > end - out)
        v = v * (end - pos) / out;
    // The lower limit of 1 matters: a note-on with velocity 0 would be read as a note-off. Adding
    // 0.499 rounds to the nearest value and still keeps 127 at 127.
    return static_cast<uint8_t>(std::clamp(v, 1.0, 127.0) + 0.499);
}

// The object's groove in milliseconds of the project, at its tempo: lines
// counted from the project's start, or from where the object's source
// starts.
MidiGroove PlaybackGroove(const ProjektInfo* project, const PlayListEntry* o, const MidiChannelRecord* s, int32_t rate)
{
    if (!project || (s->mc_Bytes[0] & MIDI_SET_ALL_CHANNELS))
        return {};
    // The origin is in milliseconds: an object that starts at sample 96000 with a rate of 48000
    // gives 2000.
    const double origin = s->mc_Bytes[0] & MIDI_SET_GROOVE_FROM_SOURCE ? o->ple_StartZeit * 1000.0 / rate : 0.0;
    return MakeMidiGroove(project->pi_BarMeasures[0], project->pi_BPM, s->mc_Bytes[1], origin);
}

void NotesOffIfObjectEnds(ProjektInfo* project, SampleInfo* track, MidiChannelRecord* s, double end, int64_t p,
                          int32_t samples);

// The play unit's level display: the largest note-on velocity since the
// last update, handed on at most every 100 ms. A copy of the glue's state
// works through a buffer's events and is kept afterwards.
struct LevelMeter {
    PlayUnit* unit;
    uint8_t peak;
    double shownAt;

    // Between updates the peak is kept, not shown. Velocities of 90 at 0 ms, 110 at 40 ms and 60
    // at 120 ms show 90 first and then 110.
    void Note(uint8_t velocity, double ms)
    {
        peak = std::max(peak, velocity);
        if (ms - shownAt < kLevelInterval)
            return;
        // Scales the velocity range of 0 to 127 up to at most 32512. Without a unit the peak is
        // still reset.
        if (unit)
            unit->pu_MidiLevel = peak * 256;
        peak = 0;
        shownAt = ms;
    }
};

// The events of one object (or loop chunk) that fall into the buffer.
// `whole` is the object itself, whose volume and fades scale the
// velocities, where `o` is a loop chunk's copy.
void ScheduleMidiObjectPart(ProjektInfo* project, SampleInfo* track, PlayListEntry* o, MidiChannelRecord* s, int64_t p,
                            int32_t samples, double soundingEnd, bool loopPass, const PlayListEntry* whole)
{
    ProjektInfo* midi = o->ple_PI;
    MidiTrackState& ts = GetMidiTrackState(track);
    // Leaving here keeps the start state flag set, so the state is sent in a later buffer in which
    // events are scheduled.
    if (!MidiEventCount(midi) || ts.midiStopped)
        return;
    const uint8_t flags = FlagsOf(s);
    // One bit per source channel; events on channels without their bit are dropped below.
    const uint16_t mask = flags & MIDI_SET_ALL_CHANNELS ? 0xFFFF : static_cast<uint16_t>(s->mc_Words[0]);
    const int32_t rate = RateOf(project);
    const double f = TimeFactor(o);
    const MidiGroove groove = PlaybackGroove(project, o, s, rate);
    // Comes before any event of the buffer, so that the first note already finds its program and
    // controllers.
    if (flags & MIDI_SET_START_STATE)
        SendStartState(ts, s, mask);
    // A requested end takes effect at the buffer's start; the request is used up even if no note
    // was sounding.
    if (s->mc_NotesOffRequest) {
        NotesOffIfObjectEnds(project, track, s, static_cast<double>(p), p, samples);
        s->mc_NotesOffRequest = 0;
    }

    // The earliest position accepted. Rounding can place an event at the object's start a little
    // before it, so the first buffer allows 2.5 samples and the object's start 1.1 more: with both
    // at 1000 the window opens at 996.4. Ordinary later buffers open exactly at their start, where
    // the previous one ended, so no event is sent twice. Further loop passes get no allowance at
    // the object's start.
    double window = static_cast<double>(p);
    if (flags & MIDI_SET_FIRST_BUFFER)
        window -= 2.5;
    if (p <= o->ple_StartZeit + 2 && !loopPass)
        window -= 1.1;
    const double bufferEnd = static_cast<double>(p + samples);
    // The range in source samples, opened 2 ms early (96 samples at 48000) and closed before the
    // end sample.
    const double sourceFrom = o->ple_StartSample - 0.002 * rate, sourceTo = o->ple_EndSample;
    // The events are in time order: the search starts at the first one that
    // can fall into the window (a sample earlier, against rounding).
    const MidiEventEntry* events = MidiEvents(midi);
    const size_t n = MidiEventCount(midi);
    // The second term is ProjectPosition solved for the source sample. The larger bound counts,
    // since an event has to meet both.
    const double firstSource = std::max(sourceFrom, (window - o->ple_StartZeit + o->ple_StartSample) * f) - 1.0;
    const size_t first = static_cast<size_t>(
        std::lower_bound(events, events + n, firstSource / rate,
                         [](const MidiEventEntry& e, double time) { return e.me_Time < time; }) -
        events);
    // The constant parts of ProjectPosition, worked out once for the loop.
    const double projectPerSecond = rate / f, projectOffset = o->ple_StartZeit - o->ple_StartSample;
    const double clockAtBuffer = G().clockOffset, msPerSample = 1000.0 / rate;
    // Nothing in the loop changes where a channel's messages go.
    std::array<uint8_t, 16> outputOf{};
    for (int channel = 0; channel < 16; ++channel)
        outputOf[static_cast<size_t>(channel)] = OutputChannel(ts, s, channel);
    const bool grooved = groove.grid > 0;
    // Velocities pass unscaled unless the object's or the track's volume or
    // a fade scales them.
    const bool scaled = (!(flags & MIDI_SET_ALL_CHANNELS) && whole->ple_Volume != 0xFFFF) || ts.volume != 0x7FFF ||
                        Fades(whole);
    bool noteStarted = false;
    LevelMeter level{G().levelUnit, G().levelPeak, G().levelShownAt};
    for (size_t i = first; i < n; ++i) {
        const MidiEventEntry& e = events[i];
        const double source = e.me_Time * rate;
        if (source < sourceFrom)
            continue;
        const double pos = e.me_Time * projectPerSecond + projectOffset;
        // Later events lie further on in both source and project, so the loop can end here. An
        // event exactly at the sounding end still passes, which lets a note-off there go out.
        if (source >= sourceTo || pos >= bufferEnd || pos > soundingEnd)
            break;
        if (pos < window)
            continue;
        uint8_t status = MidiEventStatus(e);
        // 0xFF marks a meta event of a MIDI file and values below 0x80 are no status bytes;
        // neither is sent to a device.
        if (status == 0xFF || status < 0x80)
            continue;
        uint8_t d1 = MidiEventData(e, 1), d2 = MidiEventData(e, 2);
        // With the buffer at 96000, its clock at 500 ms and a rate of 48000, an event at 96480 is
        // due at 510 ms.
        double ms = clockAtBuffer + (pos - static_cast<double>(p)) * msPerSample;
        // System messages have no channel and pass by mask, mapping and settings unchanged.
        if (status < 0xF0) {
            const int channel = status & 0x0F;
            if (!(mask & (1u << channel)))
                continue;
            const uint8_t out = outputOf[static_cast<size_t>(channel)];
            const uint8_t kind = status & 0xF0;
            const bool settingsApply = !(flags & MIDI_SET_ALL_CHANNELS);
            if (kind == 0xB0 && (flags & MIDI_SET_NO_CONTROLLERS) && settingsApply)
                continue;
            // A note-on with velocity 0 is a note-off by the MIDI standard and falls to the next
            // branch.
            if (kind == 0x90 && d2) {
                // A note that begins in the last millisecond would be ended as soon as it starts,
                // so it is dropped; note-offs in that stretch still pass.
                if (pos > soundingEnd - rate / 1000.0)
                    continue;
                d2 = scaled ? ScaledVelocity(d2, whole, ts, flags, pos) : std::min<uint8_t>(d2, 127);
                d1 = Transposed(s, channel, d1);
                // Counted by output channel and transposed key, as the device hears them.
                // AllNotesOff sends one note-off for each count, and the cap limits how many that
                // can be.
                uint8_t& count = ts.sounding[out][d1];
                count = static_cast<uint8_t>(std::min(count + 1, kMidiMaxNotesPerKey));
                // Without a groove a note moves by nothing.
                float shift = 0;
                if (grooved) {
                    const double at = pos * 1000.0 / rate;
                    shift = static_cast<float>(groove.Snap(at) - at);
                }
                // Remembered for the note-off, so that the note keeps its length: a note at 990 ms
                // snapped to 1000 stores 10, and its end at 1240 moves to 1250.
                ts.grooveShift[out][d1] = shift;
                ms += shift;
                ts.touched |= static_cast<uint16_t>(1u << out);
                noteStarted = true;
                level.Note(d2, ms);
            } else if (kind == 0x80 || kind == 0x90) {
                d1 = Transposed(s, channel, d1);
                uint8_t& count = ts.sounding[out][d1];
                // An unmatched note-off must not wrap the count from 0 to 255; the message itself
                // is still sent.
                if (count)
                    --count;
                ms += ts.grooveShift[out][d1];
            } else if (kind == 0xB0 && (d1 == kControllerBankMsb || d1 == kControllerBankLsb)) {
                // A bank held by the object's settings or forced by the track was sent with the
                // start state; letting the source's bank select through would undo it.
                const uint8_t held = s->mc_Channels[channel].mc_Pair[d1 == kControllerBankMsb ? 1 : 0];
                if (ts.forcedBankMsb >= 0 || (settingsApply && held != 255))
                    continue;
            } else if (kind == 0xB0 && d1 == kControllerSustain) {
                // Follows the pedal for each output channel, so that a stop can release one that
                // is still down.
                if (d2 >= 64)
                    ts.sustain |= static_cast<uint16_t>(1u << out);
                else
                    ts.sustain &= static_cast<uint16_t>(~(1u << out));
            } else if (kind == 0xC0 &&
                       (ts.forcedProgram >= 0 || (settingsApply && s->mc_Channels[channel].mc_Byte != 255))) {
                // The source's program change is dropped for the same reason as its bank select: a
                // forced or set program has to stay.
                continue;
            }
            status = static_cast<uint8_t>(kind | out);
        }
        AddJob(ms, MidiEventTrack(e), status, d1, d2);
    }
    // Written back for the next object and buffer, which continue the same display interval.
    G().levelPeak = level.peak;
    G().levelShownAt = level.shownAt;
    // NotesOffIfObjectEnds does nothing without this flag, so an object that started no note
    // causes no messages at its end.
    if (noteStarted)
        FlagsOf(s) |= MIDI_SET_NOTES_SOUNDING;
    // The jobs must be with the engine before any notes-off: AllNotesOff calls startMidiJob
    // directly and would overtake notes still waiting in the batch.
    HandOn();
    FlagsOf(s) &= static_cast<uint8_t>(~MIDI_SET_FIRST_BUFFER);
}

// Turns a project position into engine time through the startPosition and clockOffset pair. The
// added millisecond puts an ending after events computed for the same position: 96480 in a buffer
// at 96000 with its clock at 500 gives 511.
double EngineMsAt(ProjektInfo* project, double position)
{
    return G().clockOffset + (position - static_cast<double>(G().startPosition)) * 1000.0 / RateOf(project) + 1;
}

// Ends the object's notes when its end falls into this buffer.
void NotesOffIfObjectEnds(ProjektInfo* project, SampleInfo* track, MidiChannelRecord* s, double end, int64_t p,
                          int32_t samples)
{
    // The end must lie in the half-open span from p to p + samples, so of adjoining buffers just
    // one handles it.
    if (end < static_cast<double>(p) || end >= static_cast<double>(p + samples) ||
        !(FlagsOf(s) & MIDI_SET_NOTES_SOUNDING))
        return;
    // A mask of 0 limits this to the channels the track has touched. The flag is cleared when
    // messages were sent and otherwise stays.
    if (AllNotesOff(track, static_cast<uint32_t>(EngineMsAt(project, end)), G().device, 0))
        FlagsOf(s) &= static_cast<uint8_t>(~MIDI_SET_NOTES_SOUNDING);
}

// Takes the later of the object's end and its extended end, then the earliest limit after it. An
// end of 48000 extended to 50000 is cut to 49000 when the next object starts there.
double SoundingEndOf(ProjektInfo* project, const PlayUnit* unit, PlayListEntry* o)
{
    double end = o->ple_TempEndZeit > o->ple_EndZeit ? o->ple_TempEndZeit : o->ple_EndZeit;
    if (PlayListEntry* next = NextEntry(o))
        end = std::min<double>(end, next->ple_StartZeit);
    // Nothing sounds on beyond where the unit stops (or turns back to the
    // range's start).
    if (unit && unit->pu_RangeEnd > 0)
        end = std::min<double>(end, unit->pu_RangeEnd - 1);
    else if (project && project->pi_Size > 0)
        end = std::min<double>(end, project->pi_Size - 1);
    return end;
}

// A looping object in chunks, each a copy that plays one stretch of the
// source; the first chunk runs to the loop end, so each event is handed on
// once.
void ScheduleLoopChunks(ProjektInfo* project, SampleInfo* track, PlayListEntry* o, MidiChannelRecord* s, int64_t p,
                        int32_t samples, double soundingEnd)
{
    // The caller has checked that the loop end lies after the loop start; the length is a divisor
    // below and must not be zero.
    const int64_t loopStart = o->ple_LoopStart, loopLength = o->ple_LoopEnd - o->ple_LoopStart;
    const int64_t t = std::max<int64_t>(p, o->ple_StartZeit);
    int64_t remaining = std::min<int64_t>(o->ple_EndZeit, p + samples) - t;
    int64_t source = t + o->ple_StartSample - o->ple_StartZeit;
    // Folds a position past the loop start back into the loop: with a loop from 1000 to 5000,
    // source 11000 becomes 1000 + 10000 % 4000 = 3000.
    if (source >= loopStart)
        source = loopStart + (source - loopStart) % loopLength;
    PlayListEntry copy = *o;
    MidiChannelRecord settings = *s;
    // The copy gets its own settings, so flags changed by one chunk are seen by the next; they go
    // back to the object after the last.
    copy.ple_MidiChannels = &settings;
    int64_t at = t;
    // With that loop, source 4000 and 3000 samples left, the first chunk plays 4000 to 5000 and
    // the second 1000 to 3000.
    for (bool first = true; remaining > 0; first = false) {
        const int64_t from = first ? source : loopStart;
        const int64_t length = std::min<int64_t>(o->ple_LoopEnd - from, remaining);
        if (length <= 0)
            break;
        copy.ple_StartSample = static_cast<int32_t>(from);
        copy.ple_EndSample = static_cast<int32_t>(from + length);
        copy.ple_StartZeit = static_cast<int32_t>(at);
        copy.ple_EndZeit = copy.ple_TempEndZeit = static_cast<int32_t>(at + length);
        // Where the loop would end, even if the buffer stops earlier. Using the cut length instead
        // would drop notes in the last millisecond of each buffer.
        const double chunkEnd = std::min<double>(soundingEnd, static_cast<double>(at + o->ple_LoopEnd - from));
        ScheduleMidiObjectPart(project, track, &copy, &settings, p, samples, chunkEnd, !first || t != o->ple_StartZeit,
                               o);
        // The note-offs of notes cut by the loop may lie behind the loop end and would not be
        // reached, so sounding notes are ended where the source turns back.
        if (from + length == o->ple_LoopEnd)
            NotesOffIfObjectEnds(project, track, &settings, static_cast<double>(at + length), p, samples);
        at += length;
        remaining -= length;
    }
    FlagsOf(s) = FlagsOf(&settings);
    s->mc_NotesOffRequest = settings.mc_NotesOffRequest;
}

// The notes the MIDI preview sounds, ended at the engine time; the preview
// is over. The messages sent.
int EndPreviewNotes(uint32_t engineMs)
{
    // Uses the preview's own device, which may differ from the configured one. A second call finds
    // no preview and returns 0, so it can be repeated without effect.
    Glue& g = G();
    int messages = 0;
    if (g.previewRunning && g.previewProject)
        for (SampleInfo* track : TracksOf(g.previewProject))
            messages += AllNotesOff(track, engineMs, g.previewDevice, 0xFFFF);
    g.previewRunning = false;
    g.previewProject = nullptr;
    return messages;
}

// Jobs of the preview, handed on in batches.
struct PreviewJobs {
    int device;
    std::vector<MidiEngineJob> jobs;

    void Add(uint32_t ms, uint8_t status, uint8_t data1, uint8_t data2)
    {
        // Appended without sorting: the events come in time order, and the chased values at time 0
        // are added before them.
        jobs.push_back(
            {static_cast<uint16_t>(ms / 1000), 0, static_cast<uint16_t>(ms % 1000), 0, status, data1, data2, 0, 0});
        if (jobs.size() == kMidiJobBatch)
            Flush();
    }
    // Add flushes full batches only, so the caller has to flush once more at the end or the
    // remaining jobs are lost.
    void Flush()
    {
        if (!jobs.empty())
            G().lastBatch = startMidiJob(static_cast<int>(jobs.size()), 0, jobs.data(), device);
        jobs.clear();
    }
};

// The controllers and programs of the events before the start, into the
// state, sent at time 0.
void SendPreviewChase(ProjektInfo* midi, MidiTrackState& ts, double startSeconds, PreviewJobs& out)
{
    // Works from the sounding project's own events in seconds, with no object mapping. It stops at
    // the first event at or after the start, which is the one PlayMidiProject begins with, so none
    // is missed or sent twice.
    ts.status.Reset();
    const MidiEventEntry* events = MidiEvents(midi);
    for (size_t i = 0, n = MidiEventCount(midi); i < n && events[i].me_Time < startSeconds; ++i) {
        const uint8_t status = MidiEventStatus(events[i]);
        MidiChannelStatus& c = ts.status.channels[status & 0x0F];
        if ((status & 0xF0) == 0xB0)
            Remember(c, MidiEventData(events[i], 1) & 0x7F, MidiEventData(events[i], 2), events[i].me_Time);
        else if ((status & 0xF0) == 0xC0)
            Remember(c, kProgramSlot, MidiEventData(events[i], 1), events[i].me_Time);
    }
    for (int channel = 0; channel < 16; ++channel) {
        const MidiChannelStatus& c = ts.status.channels[static_cast<size_t>(channel)];
        // Counting up from 0 sends the bank selects 0 and 32 before the program change that needs
        // them.
        for (int k = 0; k < 128; ++k)
            if (c.controllers[static_cast<size_t>(k)] != 255)
                out.Add(0, static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(k),
                        c.controllers[static_cast<size_t>(k)]);
        if (c.program != 255)
            out.Add(0, static_cast<uint8_t>(0xC0 | channel), c.program, 0);
    }
}

} // namespace

// Values sent by MIDI have seven bits and bends lie between 0 and 16383, so 255 and -1 can stand
// for "not set".
void MidiDeviceStatus::Reset()
{
    for (MidiChannelStatus& c : channels) {
        c.controllers.fill(255);
        c.program = c.pressure = 255;
        c.bend = -1;
        c.times.fill(kNeverSet);
    }
}

// Makes the state at the first request; it is reset then, so that no unset slot is taken for a
// received value. The reference holds until ClearMidiTrackStates.
MidiTrackState& GetMidiTrackState(SampleInfo* track)
{
    auto [at, made] = G().tracks.try_emplace(track);
    if (made)
        at->second.status.Reset();
    return at->second;
}

void ClearMidiTrackStates() { G().tracks.clear(); }

int CountSiblingInstances()
{
    // Other programs' windows are not seen here.
    const int count = 0;
    TracePrintf("\n%d Tonvera Instances currently running !\n", count);
    return count;
}

// Reads devices and settings afresh. With firstStart set again, the next OpenMidiDevice goes
// through the whole first start, and a missing output may be told once more.
void InitMidi()
{
    Glue& g = G();
    InitMidiEngine(CountSiblingInstances() > 1 ? 1 : 0);
    g.outputDevices = MidiEngineDeviceCount();
    g.noDevices = g.outputDevices == 0;
    g.device = GetMidiOutDevice();
    g.firstStart = true;
    g.outputMissingTold = false;
}

// Device 0 is used when there is no profile path or no entry.
int GetMidiOutDevice()
{
    CProgramIniAccess* ini = GetProgramIniAccess();
    const std::string path = ini ? ini->GetProgramIniPath() : std::string();
    return path.empty() ? 0 : static_cast<int>(GetPrivateProfileInt("Special", "MidiPlayDevice", 0, path.c_str()));
}

void SetMidiOutDevice(int device) { G().device = device; }
bool IsMidiRunning() { return G().running; }

// Only projects of the VIP kind qualify. For the range test an object must overlap it: one from 0
// to 1000 does not count for a range from 1000 to 2000.
bool HasMidiObjects(ProjektInfo* movie, bool onlyInRange)
{
    if (!movie || movie->pi_Kind != PROJEKT_KIND_VIP)
        return false;
    for (SampleInfo* track : TracksOf(movie))
        for (PlayListEntry* o : ListWalk<PlayListEntry>(&track->si_PlayListEntryList))
            if (PlaysMidi(o) && (!onlyInRange || (o->ple_EndZeit > movie->RangeInfo.ri_Left &&
                                                  o->ple_StartZeit < movie->RangeInfo.ri_Right)))
                return true;
    return false;
}

// Told once a run: later plays go on without the MIDI output silently.
void TellMidiOutputMissing(int device)
{
    Glue& g = G();
    if (g.outputMissingTold)
        return;
    g.outputMissingTold = true;
    // Numbers outside the device list get the general message here, because ShowMidiDeviceMessage
    // returns silently for them.
    if (device < 0 || device >= MidiEngineDeviceCount()) {
        ShowMessageId(IDS_NO_MIDI_DEVICE, MB_ICONEXCLAMATION);
        return;
    }
    ShowMidiDeviceMessage(device);
}

void ShowMidiDeviceMessage(int device)
{
    // There are no MIDI input devices: a number with the high bit set (or
    // beyond the outputs) names none.
    if (device < 0 || device >= MidiEngineDeviceCount())
        return;
    // The synthesizer plays through the sound output: without one, that is the reason.
    const UINT textId = HasAudioOutputSystem() ? IDS_MIDI_DEVICE_MISSING : IDS_MIDI_DEVICE_WITHOUT_SOUND;
    // snprintf cuts a long text to the buffer and keeps its end mark. The resource text serves as
    // the format and receives the device name as its one argument.
    char text[kMidiDeviceMessageLength + 1] = {};
    std::snprintf(text, sizeof text, LoadResString(textId), MidiEngineDeviceName(device).c_str());
    ShowMessageText(text, MB_ICONEXCLAMATION);
}

// Returns 1 on success. A nonzero prepareOnly sets the position and returns without touching the
// device; the value 2 also leaves the engine time as it is.
int OpenMidiDevice(ProjektInfo* project, int device, bool first, int prepareOnly)
{
    Glue& g = G();
    if (first || prepareOnly) {
        g.startPosition = project ? GetViewServices().GetPlayCursorPos(project) : 0;
        // The latency is in samples: 480 at a rate of 48000 starts the clock at 10 ms.
        if (prepareOnly != 2)
            g.clockOffset = g.latency * 1000.0 / RateOf(project);
        if (prepareOnly)
            return 1;
    }
    // Once after InitMidi the device is opened, the timer started and the engine stopped again;
    // the call below then opens the device for use, and its result decides.
    if (g.firstStart) {
        g.firstStart = false;
        initMidiDevice(device, 0);
        resetMidiSynch();
        const MidiTimerRecord timer{1000, 1000, 1};
        startMidiTimer(&timer);
        stopMidi();
    }
    return initMidiDevice(device, 0) == 0 ? 1 : 0;
}

namespace {

// A sample project that holds MIDI material plays it on the configured
// device, which must open.
int PrepareMidiSampleProject(ProjektInfo* project, bool noDevice)
{
    Glue& g = G();
    // Nothing to do for MIDI is no failure: 1 lets the playback go on.
    if (noDevice || !(project->pi_MediaFlags & MF_MIDI) || g.device == kMidiNoDevice || g.outputDevices == 0)
        return 1;
    if (g.noDevices) {
        TellMidiOutputMissing(-1);
        return 0;
    }
    if (OpenMidiDevice(project, g.device, true, 0) != 1) {
        g.status = 100;
        TellMidiOutputMissing(g.device);
        g.status = 1;
        return 0;
    }
    g.running = true;
    return 1;
}

} // namespace

// Resets the tracks, flags the MIDI objects and opens the device. 0 tells the caller not to play,
// as when MIDI is all there is and no output can be had; with other material in the project the
// result stays 1.
int PrepareMidiPlayback(ProjektInfo* project, bool noDevice)
{
    Glue& g = G();
    if (!project)
        return 1;
    for (SampleInfo* track : TracksOf(project)) {
        MidiTrackState& ts = GetMidiTrackState(track);
        // Counts left from an earlier play would make the next AllNotesOff end notes that no
        // longer sound.
        for (auto& channel : ts.sounding)
            channel.fill(0);
        ts.touched = 0;
        ts.midiStopped = false;
    }
    g.levelPeak = 0;
    g.levelShownAt = -kLevelInterval;
    // MIDI that already runs keeps its clock, its object flags and its chase positions.
    if (g.running && !noDevice)
        return 1;
    g.outputDevices = MidiEngineDeviceCount();
    g.jobsInBuffer = 0;
    g.bufferStarts = true;
    if (project->pi_Kind != PROJEKT_KIND_VIP)
        return PrepareMidiSampleProject(project, noDevice);
    bool midi = false, other = false;
    for (SampleInfo* track : TracksOf(project)) {
        // A negative position makes ScheduleMidiObject chase the track before its first object.
        GetMidiTrackState(track).chasePosition = -1;
        for (PlayListEntry* o : ListWalk<PlayListEntry>(&track->si_PlayListEntryList)) {
            if (!PlaysMidi(o)) {
                other = true;
                continue;
            }
            midi = true;
            MidiChannelRecord* s = SettingsOf(o);
            // Each object is to send its start state in its first buffer; the mark of sounding
            // notes is dropped along with the cleared counts.
            FlagsOf(s) = static_cast<uint8_t>((FlagsOf(s) | MIDI_SET_FIRST_BUFFER | MIDI_SET_START_STATE) &
                                              ~MIDI_SET_NOTES_SOUNDING);
        }
    }
    if (noDevice || !midi)
        return 1;
    if (g.outputDevices == 0) {
        TellMidiOutputMissing(-1);
        return other ? 1 : 0;
    }
    bool any = false, first = true;
    for (SampleInfo* track : TracksOf(project)) {
        MidiTrackState& ts = GetMidiTrackState(track);
        // Only the first track sets the start position and the engine time; the others must not
        // set them again.
        ts.deviceOpened = OpenMidiDevice(project, g.device, first, 0) == 1;
        first = false;
        if (!ts.deviceOpened) {
            g.status = 100;
            TellMidiOutputMissing(g.device);
            g.status = 1;
            // Without other material there is nothing left to play, so the start is given up;
            // otherwise the remaining objects play without MIDI.
            if (!other) {
                stopMidi();
                return 0;
            }
        }
        any = any || ts.deviceOpened;
    }
    if (any) {
        g.running = true;
        return 1;
    }
    TracePrintf("Midi-Device not available !");
    g.status = 21;
    return 1;
}

void StartMidiClock()
{
    resetMidiSynch();
    const MidiTimerRecord timer{1000, 1000, 1};
    G().timerRunning = startMidiTimer(&timer) == 0;
}

// Moves the project position and leaves the engine time running on. The negative chase positions
// make each track collect its state anew for the new place.
void LocateMidi(ProjektInfo* project, int64_t position)
{
    G().startPosition = position;
    if (project)
        for (SampleInfo* track : TracksOf(project))
            GetMidiTrackState(track).chasePosition = -1;
}

// Call it after the last object of a buffer, as all objects of that buffer read the same position
// and clock. At 48000, 512 samples add 10.67 ms; the fraction is kept, so rounding does not add up
// over the buffers.
void AdvanceMidiClock(ProjektInfo* project, int32_t samples)
{
    G().bufferStarts = true;
    G().startPosition += samples;
    G().clockOffset += samples * 1000.0 / RateOf(project);
}

// Returns the samples handled, also when the object has nothing to play in this buffer, and 0 when
// there is no output, object or track.
int ScheduleMidiObject(ProjektInfo* project, PlayUnit* unit, SampleInfo* track, PlayListEntry* o, int32_t samples)
{
    if (HasNoPlaybackOutput()) {
        TracePrintf("No MidiOutput (AbortPlayback)!!!\n");
        return 0;
    }
    if (!o || !track)
        return 0;
    if (project && (static_cast<uint32_t>(project->pi_PlayMode) & kPlaySoloObjects)) {
        const ProjectMixState* mix = GetProjectMixState(project);
        if (!mix || (o != mix->soloObjects[0] && o != mix->soloObjects[1]))
            return samples;
    }
    Glue& g = G();
    g.levelUnit = unit;
    // Every object of the buffer counts towards the jobs a stop waits for.
    if (g.bufferStarts)
        g.jobsInBuffer = 0;
    g.bufferStarts = false;
    MidiChannelRecord* s = SettingsOf(o);
    MidiTrackState& ts = GetMidiTrackState(track);
    const int64_t p = g.startPosition;
    const bool chaseNeeded = ts.chasePosition < 0;
    if (chaseNeeded) {
        ChaseTrack(project, track, p);
        ts.chasePosition = p;
    }
    const double soundingEnd = SoundingEndOf(project, unit, o);
    // The object lies wholly after the buffer or has already ended. Notes it left sounding are
    // ended here, as no later step would do it.
    if (p + samples <= o->ple_StartZeit || static_cast<double>(p) > soundingEnd) {
        if (FlagsOf(s) & MIDI_SET_NOTES_SOUNDING) {
            // A preview that plays without running MIDI ends them at once.
            // Every channel the track plays on: a held pedal is released
            // too where no note was counted.
            const double at = !g.running && g.previewRunning ? 0 : g.clockOffset;
            const auto channels = static_cast<uint16_t>(ts.forcedChannel != 255 ? 1u << (ts.forcedChannel & 0x0F)
                                                                                : 0xFFFF);
            AllNotesOff(track, static_cast<uint32_t>(at), g.device, channels);
            FlagsOf(s) &= static_cast<uint8_t>(~MIDI_SET_NOTES_SOUNDING);
        }
        ts.chasePosition = p;
        return samples;
    }
    // An object that starts in this buffer begins in the state its source
    // has where the object cuts it: the events before its source start are
    // chased (they are never played).
    const int64_t start = o->ple_StartZeit;
    // A start or jump near the object's beginning takes the state from this object alone,
    // replacing what the track chase collected. With the buffer at 1000, 512 samples and an object
    // at 1200, events up to 1200 are chased; for an object at 600, events up to 1000.
    if (chaseNeeded && start + samples > p) {
        ts.status.Reset();
        ChaseObject(project, track, o, std::max<int64_t>(p, start));
        FlagsOf(s) |= MIDI_SET_FIRST_BUFFER | MIDI_SET_START_STATE;
    } else {
        // The position went backwards, as when a range repeats: the state collected so far belongs
        // to a later place and is rebuilt.
        if (p < ts.chasePosition) {
            ChaseTrack(project, track, p);
            FlagsOf(s) |= MIDI_SET_FIRST_BUFFER | MIDI_SET_START_STATE;
        }
        if (start >= p && (FlagsOf(s) & MIDI_SET_START_STATE)) {
            ts.status.Reset();
            ChaseObject(project, track, o, start);
        }
    }
    // An empty or reversed loop is played as a plain object, since ScheduleLoopChunks divides by
    // the loop length.
    if ((o->ple_Flags & PLE_LOOP_INIT) && o->ple_LoopEnd > o->ple_LoopStart)
        ScheduleLoopChunks(project, track, o, s, p, samples, soundingEnd);
    else
        ScheduleMidiObjectPart(project, track, o, s, p, samples, soundingEnd, false, o);
    // Follows the scheduling, so that notes started in this very buffer are counted and ended too.
    NotesOffIfObjectEnds(project, track, s, soundingEnd, p, samples);
    FlagsOf(s) &= static_cast<uint8_t>(~MIDI_SET_FIRST_BUFFER);
    ts.chasePosition = p;
    return samples;
}

// Sends a note-off for each counted note and releases held pedals on the channels of the mask, or
// on the touched ones if the mask is 0. Counts and pedal marks are cleared, so a repeated call
// sends nothing for them. The number of messages is returned; StopMidiPlayback bases its wait on
// it.
int AllNotesOff(SampleInfo* track, uint32_t engineMs, int device, uint16_t mask)
{
    MidiTrackState& ts = GetMidiTrackState(track);
    const uint16_t channels = mask ? mask : ts.touched;
    std::vector<MidiEngineJob> offs;
    const auto job = [&](uint8_t status, uint8_t d1) {
        offs.push_back({static_cast<uint16_t>(engineMs / 1000), 0, static_cast<uint16_t>(engineMs % 1000), 0, status,
                        d1, 0, 0, 0});
    };
    for (int ch = 0; ch < 16; ++ch) {
        if (!(channels & (1u << ch)))
            continue;
        for (int key = 0; key < 128; ++key)
            for (int n = 0; n < ts.sounding[ch][key]; ++n)
                job(static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(key));
        if (ts.sustain & (1u << ch))
            job(static_cast<uint8_t>(0xB0 | ch), kControllerSustain);
        ts.sounding[ch].fill(0);
        ts.sustain &= static_cast<uint16_t>(~(1u << ch));
    }
    // The engine takes at most one batch per call, so a long list is passed in slices, the last
    // one with what remains.
    for (size_t at = 0; at < offs.size(); at += kMidiJobBatch)
        startMidiJob(static_cast<int>(std::min<size_t>(kMidiJobBatch, offs.size() - at)), 0, &offs[at], device);
    if (!mask)
        ts.touched = 0;
    return static_cast<int>(offs.size());
}

// Ends notes first, waits for the messages to go out and then stops the engine; stopping at once
// could leave notes hanging on the device.
void StopMidiPlayback(ProjektInfo* project)
{
    Glue& g = G();
    if (!g.running) {
        if (g.previewRunning) {
            MidiEngineTime now{};
            getMidiTime(&now);
            EndPreviewNotes(now.seconds * 1000u + now.milliseconds);
        }
        stopMidi();
        return;
    }
    MidiEngineTime now{};
    getMidiTime(&now);
    // Set 8 ms ahead of the current engine time, so that the messages are not already late when
    // they are queued.
    const uint32_t at = now.seconds * 1000u + now.milliseconds + 8;
    int messages = 0, tracks = 0;
    // The preview's project is left to EndPreviewNotes, which knows the device it plays on.
    if (project && project != g.previewProject)
        for (SampleInfo* track : TracksOf(project))
            if (tracks++ < 128)
                messages += AllNotesOff(track, at, g.device, 0xFFFF);
    messages += EndPreviewNotes(at);
    flushAllJobs();
    // The wait grows with the queue: 80 jobs in the buffer and 30 messages give 100 + 160 + 60 =
    // 320 ms, during which the calling thread sleeps.
    int wait = 100;
    if (g.jobsInBuffer > 50)
        wait += 2 * g.jobsInBuffer;
    if (messages > 20)
        wait += 2 * messages;
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    stopMidi();
    g.running = g.timerRunning = false;
    if (g.status != 0 && g.status != 1)
        g.status = 1;
    if (project && project->pi_Kind == PROJEKT_KIND_VIP)
        for (SampleInfo* track : TracksOf(project))
            GetMidiTrackState(track).deviceOpened = false;
}

// Silences the touched channels at the current engine time while engine and clock run on.
void NotesOffAllTracks(ProjektInfo* movie)
{
    if (!movie)
        return;
    MidiEngineTime now{};
    getMidiTime(&now);
    for (SampleInfo* track : TracksOf(movie))
        AllNotesOff(track, now.seconds * 1000u + now.milliseconds, G().device, 0);
}

// Adds channels to those that AllNotesOff handles when it is called with a mask of 0.
void MarkTrackChannels(SampleInfo* track, uint16_t mask) { GetMidiTrackState(track).touched |= mask; }

void MarkTrackChannel(SampleInfo* track, int channel)
{
    // 255 stands for all channels; channel 9 gives the mask 0x0200.
    MarkTrackChannels(track, channel == 255 ? 0xFFFF : static_cast<uint16_t>(1u << (channel & 0x0F)));
}

// Queues all events from the start sample at once; a device of -1 means the configured one. A bad
// device number returns before anything is stopped, but when opening the device fails, the
// previous playback has already ended.
bool PlayMidiProject(ProjektInfo* midi, int64_t start, int device)
{
    Glue& g = G();
    if (device == -1)
        device = g.device;
    if (!midi || device < 0 || device >= MidiEngineDeviceCount())
        return false;
    StopMidiPlayback(GetPlayingProject()); // the notes a playing movie sounds end too
    if (initMidiDevice(device, 0) != 0)
        return false;
    // The jobs are queued at once, so which notes still sound at a stop is
    // not known here: every key the preview starts (and every sustain it
    // presses) is marked on the project's track, and a stop ends them all.
    SampleInfo* track = FirstEntry<SampleInfo>(&midi->pi_SampleInfoList);
    // A project without a track has no place to keep the marks: it plays with this temporary state
    // and does not count as a running preview.
    MidiTrackState scratch;
    MidiTrackState& ts = track ? GetMidiTrackState(track) : scratch;
    for (auto& channel : ts.sounding)
        channel.fill(0);
    ts.sustain = ts.touched = 0;
    PreviewJobs out{device, {}};
    const double startSeconds = static_cast<double>(start) / RateOf(midi);
    if (start > 0)
        SendPreviewChase(midi, ts, startSeconds, out);
    const MidiEventEntry* events = MidiEvents(midi);
    const size_t n = MidiEventCount(midi);
    size_t i = static_cast<size_t>(
        std::lower_bound(events, events + n, startSeconds,
                         [](const MidiEventEntry& e, double time) { return e.me_Time < time; }) -
        events);
    for (; i < n; ++i) {
        const MidiEventEntry& e = events[i];
        const uint8_t status = MidiEventStatus(e), d1 = MidiEventData(e, 1), d2 = MidiEventData(e, 2);
        if (status == 0xFF || status < 0x80)
            continue;
        const int channel = status & 0x0F;
        if ((status & 0xF0) == 0x90 && d2) {
            // One mark per key is enough, however often the key is played, as the stop then sends
            // one note-off for it.
            ts.sounding[channel][d1 & 0x7F] = 1;
            ts.touched |= static_cast<uint16_t>(1u << channel);
        } else if ((status & 0xF0) == 0xB0 && d1 == kControllerSustain && d2 >= 64) {
            ts.sustain |= static_cast<uint16_t>(1u << channel);
        }
        // Times count from the chosen start: an event at 12.5 s with a start at 10 s is due at
        // 2500 ms.
        out.Add(static_cast<uint32_t>(std::max<long long>(0, std::llround((e.me_Time - startSeconds) * 1000.0))),
                status, d1, d2);
    }
    out.Flush();
    g.running = true;
    g.previewRunning = track != nullptr;
    g.previewProject = track ? midi : nullptr;
    g.previewDevice = device;
    const MidiTimerRecord timer{1000, 1000, 1};
    g.timerRunning = startMidiTimer(&timer) == 0;
    return true;
}

bool IsMidiPreviewRunning() { return G().previewRunning; }
