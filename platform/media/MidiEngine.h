// The MIDI engine: timed MIDI messages (jobs) queued for an output device
// and handed to it when the engine's own clock reaches their time. The
// clock runs in real time on a thread of its own, or, for tests, only when
// stepped. Devices are the engine's list; a device is anything that takes
// a message (the software synthesizer, a sequencer port, a recorder).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct MidiEngineTime {
    uint16_t seconds;
    uint16_t reserved;
    uint16_t milliseconds;
    uint16_t more;
};

struct MidiEngineJob {
    uint16_t seconds;
    uint16_t reserved;
    uint16_t milliseconds;
    uint16_t track; // 0 for generated messages
    uint8_t status, data1, data2, data3;
    uint32_t value;
};
static_assert(sizeof(MidiEngineJob) == 16);

struct MidiTimerRecord {
    uint32_t period;
    uint16_t resolution;
    uint16_t mode;
};

class MidiOutputDevice {
public:
    virtual ~MidiOutputDevice() = default;
    virtual std::string Name() const = 0;
    virtual bool Open() = 0;
    // A message due now; `engineMs` is the engine time it was due at.
    virtual void Send(const MidiEngineJob& job, uint32_t engineMs) = 0;
    virtual void Close() {}
};

// The engine's calls.
int InitMidiEngine(int siblings);
int initMidiDevice(int device, int reserved);
// Queues the jobs; the number queued, or -1 when the queue is full.
int startMidiJob(int count, int reserved, const MidiEngineJob* jobs, int device);
int startMidiTimer(const MidiTimerRecord* timer);
void resetMidiSynch();
void stopMidi();
void getMidiTime(MidiEngineTime* time);
// Hands on the jobs that are due and, of those ahead, the ones that end
// sounds (note-offs, controllers); drops the rest.
void flushAllJobs();

// The device list.
int MidiEngineDeviceCount();
std::string MidiEngineDeviceName(int device);
int AddMidiEngineDevice(std::unique_ptr<MidiOutputDevice> device);
void ClearMidiEngineDevices();
// A clock that moves only by StepMidiClock, which also hands on the jobs
// that became due.
void UseSteppedMidiClock(bool stepped);
void StepMidiClock(uint32_t milliseconds);
inline uint32_t MidiJobMilliseconds(const MidiEngineJob& job) { return job.seconds * 1000u + job.milliseconds; }
constexpr int kMidiEngineQueueLimit = 65536;
