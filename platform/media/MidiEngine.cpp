/*
 * Keeps timed MIDI jobs in one queue sorted by due time and sends them to their devices when a
 * millisecond clock reaches them. startMidiJob fills the queue; a thread started by startMidiTimer
 * empties it in real time, or StepMidiClock does so by hand. One engine with one lock serves the
 * whole process, and jobs are sent with that lock held, so a device's Send must not call back into
 * these functions. A device has to be added and then opened with initMidiDevice before jobs reach
 * it.
 */
#include "platform/media/MidiEngine.h"

#include "platform/media/MidiSynth.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Queued {
    uint32_t due;
    int device;
    MidiEngineJob job;
};

struct Engine {
    // The queue's room is taken and touched once, before the first jobs
    // are queued or a device is opened to play: queueing a buffer's jobs
    // while playing never waits for fresh pages, and a run that plays no
    // MIDI never takes the room. The caller holds the lock.
    void TakeQueueRoom()
    {
        if (queue.capacity() >= kMidiEngineQueueLimit)
            return;
        const size_t queued = queue.size();
        queue.resize(kMidiEngineQueueLimit);
        queue.resize(queued);
    }

    std::mutex lock;
    std::vector<std::unique_ptr<MidiOutputDevice>> devices;
    // Runs parallel to `devices`, with the same index in both, so the two must grow and empty
    // together.
    std::vector<bool> opened;
    // By due time, then queue order; the jobs before `head` are handed on.
    std::vector<Queued> queue;
    size_t head = 0;
    bool stepped = false;
    bool running = false;
    uint32_t steppedNow = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::thread clock;
    std::atomic<bool> stopClock{false};
    std::condition_variable wake;
};

Engine& TheEngine()
{
    static Engine engine;
    return engine;
}

uint32_t Now(Engine& e)
{
    if (e.stepped)
        return e.steppedNow;
    if (!e.running)
        return 0;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - e.start).count());
}

// Hands on the jobs due at `now`; the caller holds the lock.
void SendQueued(Engine& e, const Queued& q)
{
    if (q.device >= 0 && q.device < static_cast<int>(e.devices.size()) && e.opened[q.device])
        e.devices[q.device]->Send(q.job, q.due);
}

void ClearQueue(Engine& e)
{
    e.queue.clear();
    e.head = 0;
}

void Deliver(Engine& e, uint32_t now)
{
    // The queue is sorted, so the first job still ahead ends the search: with 10, 20 and 30
    // waiting, a `now` of 20 sends two.
    while (e.head < e.queue.size() && e.queue[e.head].due <= now)
        SendQueued(e, e.queue[e.head++]);
    if (e.head == e.queue.size())
        ClearQueue(e);
}

// The caller must not hold the lock: the thread needs it to return from its wait, and the join
// would never end.
void StopClockThread(Engine& e)
{
    if (!e.clock.joinable())
        return;
    e.stopClock = true;
    e.wake.notify_all();
    e.clock.join();
    e.stopClock = false;
}

void RunClock(Engine& e)
{
    std::unique_lock<std::mutex> hold(e.lock);
    while (!e.stopClock) {
        Deliver(e, Now(e));
        // The wait gives up the lock, which lets other threads queue jobs. A notification that
        // comes just before it costs about a millisecond, as the flag is tested again after the
        // timeout.
        e.wake.wait_for(hold, std::chrono::milliseconds(1));
    }
}

} // namespace

int InitMidiEngine(int)
{
    // Device 0 is the software synthesizer when no devices were set up.
    if (MidiEngineDeviceCount() == 0) {
        const std::string font = ChooseSoundFont(std::string());
        if (!font.empty())
            AddMidiEngineDevice(std::make_unique<SoftSynthDevice>(font, false));
    }
    return 0;
}

int initMidiDevice(int device, int)
{
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> hold(e.lock);
    if (device < 0 || device >= static_cast<int>(e.devices.size()))
        return -1;
    e.TakeQueueRoom();
    if (!e.opened[device])
        e.opened[device] = e.devices[device]->Open();
    return e.opened[device] ? 0 : -1;
}

int startMidiJob(int count, int, const MidiEngineJob* jobs, int device)
{
    if (count <= 0)
        return count;
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> hold(e.lock);
    // Counts only the jobs still waiting, and refuses the batch as a whole.
    if (static_cast<int>(e.queue.size() - e.head) + count > kMidiEngineQueueLimit)
        return -1;
    e.TakeQueueRoom();
    // Jobs already handed on are removed only when they fill more than half: with 6 of 10 sent, 4
    // move to the front. This spares most calls from moving the waiting jobs.
    if (e.head > e.queue.size() / 2) {
        e.queue.erase(e.queue.begin(), e.queue.begin() + static_cast<std::ptrdiff_t>(e.head));
        e.head = 0;
    }
    const size_t from = e.queue.size();
    // Grown once for the batch (the queue keeps its room between plays).
    e.queue.resize(from + static_cast<size_t>(count));
    Queued* to = e.queue.data() + from;
    // Jobs mostly come in time order: the order is checked as they are queued.
    bool inOrder = true;
    uint32_t before = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t due = MidiJobMilliseconds(jobs[i]);
        inOrder = inOrder && due >= before;
        before = due;
        to[i] = {due, device, jobs[i]};
    }
    const auto earlier = [](const Queued& a, const Queued& b) { return a.due < b.due; };
    const auto begin = e.queue.begin() + static_cast<std::ptrdiff_t>(e.head);
    const auto middle = e.queue.begin() + static_cast<std::ptrdiff_t>(from);
    if (!inOrder)
        std::stable_sort(middle, e.queue.end(), earlier);
    // Both parts are sorted, so a merge is needed only if the batch starts before the last waiting
    // job: 25 and 40 after 10 and 30 become 10, 25, 30, 40. At equal times the job queued first
    // stays first. The first test avoids reading before an empty waiting part.
    if (middle != begin && earlier(*middle, *(middle - 1)))
        std::inplace_merge(begin, middle, e.queue.end(), earlier);
    return count;
}

int startMidiTimer(const MidiTimerRecord*)
{
    Engine& e = TheEngine();
    {
        std::lock_guard<std::mutex> hold(e.lock);
        e.running = true;
        e.start = std::chrono::steady_clock::now();
        e.steppedNow = 0;
        if (e.stepped)
            return 0;
    }
    // Done outside the lock, which the old thread needs to finish. Assigning to a thread that is
    // still joinable would end the program.
    StopClockThread(e);
    e.clock = std::thread(RunClock, std::ref(e));
    return 0;
}

void resetMidiSynch()
{
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> hold(e.lock);
    // Only the clock goes back to 0: waiting jobs stay, and their times now count from here.
    e.start = std::chrono::steady_clock::now();
    e.steppedNow = 0;
}

void stopMidi()
{
    Engine& e = TheEngine();
    StopClockThread(e);
    std::lock_guard<std::mutex> hold(e.lock);
    e.running = false;
    // Waiting jobs are dropped unsent, note-offs included; flushAllJobs sends those before it
    // clears.
    ClearQueue(e);
}

void getMidiTime(MidiEngineTime* time)
{
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> hold(e.lock);
    const uint32_t now = Now(e);
    *time = MidiEngineTime{static_cast<uint16_t>(now / 1000), 0, static_cast<uint16_t>(now % 1000), 0};
}

void flushAllJobs()
{
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> hold(e.lock);
    Deliver(e, Now(e));
    // Of what is still ahead only what ends sounds goes out: note-offs and
    // controllers (the sustain pedal's release among them).
    for (size_t i = e.head; i < e.queue.size(); ++i) {
        // The mask removes the channel, so 0x93 counts as 0x90, a note-on, which ends its note
        // when data2 is 0.
        const uint8_t kind = e.queue[i].job.status & 0xF0;
        if (kind == 0x80 || (kind == 0x90 && e.queue[i].job.data2 == 0) || kind == 0xB0)
            SendQueued(e, e.queue[i]);
    }
    ClearQueue(e);
}

int MidiEngineDeviceCount()
{
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> hold(e.lock);
    return static_cast<int>(e.devices.size());
}

std::string MidiEngineDeviceName(int device)
{
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> hold(e.lock);
    return device >= 0 && device < static_cast<int>(e.devices.size()) ? e.devices[device]->Name() : std::string();
}

int AddMidiEngineDevice(std::unique_ptr<MidiOutputDevice> device)
{
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> hold(e.lock);
    e.devices.push_back(std::move(device));
    e.opened.push_back(false);
    return static_cast<int>(e.devices.size()) - 1;
}

void ClearMidiEngineDevices()
{
    Engine& e = TheEngine();
    StopClockThread(e);
    std::lock_guard<std::mutex> hold(e.lock);
    for (size_t i = 0; i < e.devices.size(); ++i)
        if (e.opened[i])
            e.devices[i]->Close();
    e.devices.clear();
    e.opened.clear();
    ClearQueue(e);
    e.running = false;
}

void UseSteppedMidiClock(bool stepped)
{
    Engine& e = TheEngine();
    StopClockThread(e);
    std::lock_guard<std::mutex> hold(e.lock);
    // The queue stays as it is. Back in real time, no thread delivers it until startMidiTimer is
    // called again.
    e.stepped = stepped;
    e.steppedNow = 0;
}

void StepMidiClock(uint32_t milliseconds)
{
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> hold(e.lock);
    e.steppedNow += milliseconds;
    Deliver(e, e.steppedNow);
}
