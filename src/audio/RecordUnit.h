// The wave-in record unit: a device keeps a fixed set of buffers filled;
// every returned buffer is converted (and resampled when asked), written
// into the target sample of the take (its file for hard-disk recording, its
// memory pages for RAM recording), with overview entries and input levels.
// The same unit serves the input monitor, which only measures levels.
//
// Everything runs on the thread that drives recording: the device reports
// full buffers from its own thread into a queue and posts that thread a
// WIM_DATA thread message; DispatchRecordBuffers hands them to OnWimData there.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/media/WaveIn.h"

#include <cstdint>

struct RecordUnit;

constexpr int RECORD_UNIT_COUNT = 32;
constexpr int RECORD_MAX_BUFFERS = 10;

// Record mode bits (RecordUnit::flags, and the record-mode word of every
// project a recording creates).
constexpr uint32_t RECORD_MODE_RAM = 0x1;
constexpr uint32_t RECORD_MODE_DISK = 0x2;
constexpr uint32_t RECORD_MODE_OPTION_800 = 0x20;
constexpr uint32_t RECORD_MODE_MONO = 0x40;
constexpr uint32_t RECORD_MODE_STEREO = 0x80;
constexpr uint32_t RECORD_MODE_MONO_TRACK = 0x200;

// RecordUnit::state.
constexpr int32_t RECORD_UNIT_OPENED = 256;
constexpr int32_t RECORD_UNIT_PRELOADED = 512;
constexpr int32_t RECORD_UNIT_STARTED = 768;
constexpr int32_t RECORD_UNIT_STOPPED = 1024;

// Buffer kinds.
constexpr int32_t RECORD_BUFFER_MONITOR = 1;
constexpr int32_t RECORD_BUFFER_RECORD = 2;

// RecordUnit::stateFlags.
constexpr uint32_t RECORD_DRIVER_RATE_SENT = 0x1;
constexpr uint32_t RECORD_TARGETS_PREPARED = 0x2;

// si_FurtherFlags of a sample while a recording writes into it.
constexpr uint32_t SI_FURTHER_RECORDING = 0x8;

// Bytes a target may hold: a wave file must stay below 2 GB.
constexpr int64_t RECORD_SIZE_LIMIT = 2140000000;

// Program option bits that steer recording (ProgramOptionFlags).
constexpr uint32_t OPTION_PLAY_MIDI_WHILE_RECORDING = 0x4;
constexpr uint32_t OPTION_PLAY_TRACKS_WHILE_RECORDING = 0x8;
constexpr uint32_t OPTION_PLAY_DURING_RECORD = 0x200;
constexpr uint32_t OPTION_RECORD_INTO_ARRANGEMENT = 0x400;
constexpr uint32_t OPTION_RECORD_800 = 0x800;
constexpr uint32_t OPTION_DRIVER_RATE_MESSAGE = 0x4000; // of the audio-device options
constexpr uint32_t OPTION_KEEP_SPEED_FACTOR = 0x400000;
constexpr uint32_t OPTION_RECORD_AT_44100 = 0x800000;
constexpr uint32_t OPTION_ESCAPE_DOES_NOT_STOP = 0x20000000;
constexpr uint32_t OPTIONS_PLAYING_WHILE_RECORDING = OPTION_PLAY_MIDI_WHILE_RECORDING |
                                                     OPTION_PLAY_TRACKS_WHILE_RECORDING | OPTION_PLAY_DURING_RECORD;

// The record window's stop reasons.
constexpr int32_t STOP_REASON_NONE = 0;
constexpr int32_t STOP_REASON_COMMAND = 1;
constexpr int32_t STOP_REASON_PLAYBACK_END = 2;
constexpr int32_t STOP_REASON_ESCAPE = 6;

struct RecordWaveInstance {
    WAVEHDR* header;
    int32_t kind;
    HWAVEIN device;
    char* data;
    RecordUnit* unit;
    int16_t block;
};

// One take of one target: frames of the target project, the sample's value
// range and the take's name.
struct TakeRecord {
    int32_t start = 0;
    int32_t end = 0;
    int32_t minValue = 32767;
    int32_t maxValue = -32768;
    char name[MARKER_NAME_LEN] = {};
};

struct RecordUnit {
    RecordWaveInstance* instances[RECORD_MAX_BUFFERS];
    WAVEHDR* headers[RECORD_MAX_BUFFERS];
    char* data[RECORD_MAX_BUFFERS];
    int32_t bufferLength;
    int16_t* splitLeft;
    int16_t* splitRight;
    int32_t halfLength;
    int16_t* peaksLeft;
    int16_t* peaksRight;
    int32_t peakCount;
    int16_t* resampleOut;
    int16_t* resampleIn;
    int32_t carryCount;
    int16_t carry[6];
    void* convertA;
    void* convertB;
    int32_t convertLength;
    HMMIO overviewFileLeft;
    HMMIO overviewFileRight;
    int32_t bufferCount;
    int32_t active;
    int32_t state;
    int32_t bits;
    int32_t bytesPerValue;
    int32_t channels;
    int32_t rate;
    int32_t targetCount;
    uint32_t flags;
    int64_t savedLengthLeft, savedLengthRight;
    int64_t lengthLeft, lengthRight;
    int32_t savedSizeLeft, savedSizeRight;
    int32_t sizeLeft, sizeRight;
    HWAVEIN device;
    int32_t deviceId;
    void* callbackWindow;
    SampleInfo* targetSample[2];
    SampleInfo* overviewSample[2];
    ProjektInfo* targetProject[2];
    bool targetEnabled[2];
    int32_t trackIndex[2];
    ProjektInfo* arrangement;
    int32_t takeNumber;
    int32_t markerNumber;
    int32_t outstanding;
    int32_t recordStart;
    int64_t bytesLeft, bytesRight;
    int64_t overviewPosLeft, overviewPosRight;
    int32_t overruns;
    int32_t takeEnd;
    int32_t peakHold, levelLeft, levelRight, levelWord3, levelWord4;
    int32_t overviewCarry;
    int32_t framesShown;
    uint32_t stateFlags;
    TakeRecord takeRecords[2];
    // Bytes a target may hold before the recording stops (RECORD_SIZE_LIMIT).
    int64_t sizeLimit;
};

// The record window as the engine sees it: the dialog that drives the
// recording derives from it. One exists at a time (GetRecordWindow).
class RecordWindowLink {
public:
    virtual ~RecordWindowLink() = default;
    virtual void StopRecording() = 0;
    virtual void ShowLevels(RecordUnit*) {}
    virtual void UpdateTimeDisplay() {}
    // Tells the user that the target records in another mode than `flags`;
    // 1 when the recording may go on.
    virtual int ReportRecordModeChange(ProjektInfo* /*target*/, uint32_t /*flags*/) { return 0; }

    int32_t stopReason = STOP_REASON_NONE;
    int64_t elapsedMs = 0;
    bool waitingForSync = false;
    // The arrangement position the recording started at while playback went on.
    int32_t recordStartPos = 0;
    bool playWhileRecord = false;
    ProjektInfo* project = nullptr;
    PlayListEntry* takeObject = nullptr;
};

RecordWindowLink* GetRecordWindow();
void SetRecordWindow(RecordWindowLink* window);

// Whether a recording or the input monitor runs (never both), and whether
// the monitor should come back after a recording.
struct RecordingState {
    bool recording = false;
    bool monitor = false;
    bool monitorWanted = false;
    // [Special] "UseWaveFormatQuery": ask the device for the format first.
    bool useWaveFormatQuery = false;
};
RecordingState& GetRecordingState();

// The program option word as recording reads it: the settings' word
// (ProgramOptionFlags) with the record dialog's changes over it.
uint32_t RecordOptions();
void SetRecordOption(uint32_t bits, bool on);

// The 32 units, one per wave-in device number; the record dialog uses the first.
RecordUnit* GetRecordUnit(int index);
// The unit's rate converter step: (1 / speed factor) x rate factor.
double GetRecordResampleRatio();
void SetEngineSpeedFactor(double factor);

int OpenRecordUnit(RecordUnit* unit, int32_t rate, int32_t bits, uint32_t flags, int32_t targetCount, int32_t deviceId,
                   void* window, int32_t framesPerBuffer, int32_t bufferCount, bool showErrors);
int PreloadRecordUnit(RecordUnit* unit, int32_t kind);
int StartAIU(RecordUnit* unit);
void StopRecordUnit(RecordUnit* unit);
void CloseRecordUnit(RecordUnit* unit);
int OnWimData(HWAVEIN device, WAVEHDR* header);
// Hands the buffers the devices returned to OnWimData, waiting up to waitMs
// for the first; the number handled.
int DispatchRecordBuffers(uint32_t waitMs);
bool AllRecordBuffersReturned();
ProjektInfo* GetUnitTargetProject(RecordUnit* unit);

int RecordBufferData(RecordUnit* unit, RecordWaveInstance* instance);
// Appends `count` bytes of 16-bit values (or floats for 4-byte samples) at
// byte `offset` of a memory sample, growing it.
bool AppendToSampleMemory(ProjektInfo* project, SampleInfo* sample, const void* data, int32_t count, int64_t offset);

// Peaks per block of 128 frames (the largest absolute value, -32768 counted
// as 32767); the level is the largest entry (per channel).
void BlockPeaksMono16(const int16_t* values, int32_t count, int16_t* peaks, int32_t* level);
void BlockPeaksStereo16(const int16_t* values, int32_t frames, int16_t* peaks, int32_t* left, int32_t* right);
void MonitorPeaks(const int16_t* values, int32_t frames, int32_t* left, int32_t* right);
void SplitStereo16(const int16_t* values, int32_t frames, int16_t* left, int16_t* right);
// Converts `bytes` of input (the carried frames first) at the unit's ratio
// into resampleOut; the output bytes. The frames not consumed are carried.
int32_t ResampleMono16(RecordUnit* unit, const int16_t* input, int32_t bytes, double ratio);
int32_t ResampleStereo16(RecordUnit* unit, const int16_t* input, int32_t bytes, double ratio);
