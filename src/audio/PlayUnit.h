// The fields of a play unit and of the play state that buffer production,
// device buffer preparation and the mixer use. The unit's device side (open,
// queue, callbacks) builds on this record.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/media/WaveOut.h"

#include <cstdint>

constexpr int PLAY_UNIT_COUNT = 4;
constexpr int PLAY_UNIT_MAX_BUFFERS = 10;

// pu_State
constexpr int32_t PU_STATE_CLOSED = 0;
constexpr int32_t PU_STATE_OPEN = 0x100;
constexpr int32_t PU_STATE_PRELOADED = 0x200;
constexpr int32_t PU_STATE_PLAYING = 0x300;
constexpr int32_t PU_STATE_STOPPED = 0x400;

// pu_SourceKind: what fills the buffers.
constexpr int32_t PU_SOURCE_PROJECT = 1;
constexpr int32_t PU_SOURCE_PREVIEW_FILES = 8;
constexpr int32_t PU_SOURCE_GATER_PREVIEW = 13;   // pu_PreviewUserPtr is the gater preview's state
constexpr int32_t PU_SOURCE_LIVE_TEMPO = 39;      // live tempo analysis: the tempo library fills the buffers
constexpr int32_t PU_SOURCE_COMPRESSED_FILE = 41; // pu_PreviewUserPtr is the file's reader
constexpr int32_t PU_SOURCE_STREAM_PLAYER = 42;   // pu_PreviewUserPtr is the stream player's decoder
constexpr int32_t PU_SOURCE_CD_PREVIEW = 104;     // pu_PreviewUserPtr is the CD preview's reading state

// pu_Warnings
constexpr uint32_t PU_WARNING_OUTPUT_FROZE = 0x10;

struct WaveInstance;
struct DirectSoundUnit;

struct PlayUnit {
    ProjektInfo* pu_Project;
    int32_t pu_Position; // arrangement frame of the next buffer
    void** pu_Buffers;   // device buffers
    int32_t pu_BufferCount;
    int32_t pu_CurrentBuffer;
    float* pu_MixBuffer; // float stereo, pu_BufferFrames long
    float* pu_TrackBuffers[1];
    float* pu_ObjectBuffers[1];
    int16_t** pu_WorkBuffers; // per played track (wave projects), 16-bit interleaved
    int32_t pu_BufferFrames;
    int32_t pu_FramesToDo;
    int32_t pu_BufferBytes;
    int32_t pu_Channels;
    int32_t pu_BytesPerSample;
    int32_t pu_OutputFormat; // 0 16-bit, 4 packed 24-bit
    int32_t pu_DeviceId;
    int32_t pu_FirstTrack;
    int32_t pu_EndTrack;
    uint32_t pu_Flags;     // 0x200 relocation asked, 0x2 master block silent
    uint32_t pu_PlayFlags; // copy of the project's play-mode word
    int32_t pu_EndState;   // 1 stop after this buffer, 4 stop when the master tempo ran out
    bool pu_IsMainUnit;
    int32_t pu_RangeStart;
    int32_t pu_RangeEnd;
    int32_t pu_LoopStartCopy;
    int32_t pu_LoopCounter;
    int32_t pu_WriteOffset; // frames inside the current buffer
    bool pu_RecordsPositions;
    int32_t pu_MeterPosition; // output position of the buffer being made
    int32_t pu_MidiLevel;     // for the level display: the largest note-on velocity × 256 MIDI playback sent last

    // The device side: buffers queued on wave-out (or copied into the ring
    // of the DirectSound output) and the state of one playback.
    WaveInstance* pu_WaveInstances[PLAY_UNIT_MAX_BUFFERS];
    WAVEHDR* pu_WaveHeaders[PLAY_UNIT_MAX_BUFFERS];
    void** pu_AltBuffers;
    int32_t pu_AltBufferBytes;
    int32_t pu_State;
    int32_t pu_Bits;
    int32_t pu_SampleRate;
    int32_t pu_TrackCount;
    uint32_t pu_MediaFlags;
    HWAVEOUT pu_WaveOut;
    int32_t pu_SourceKind;
    int32_t pu_QueuedBuffers;
    int64_t pu_FramesQueued;
    int64_t pu_FramesProduced;
    int32_t pu_PlayPosition;      // shown as playing; -1 none
    int32_t pu_DisplayedPosition; // where the play cursor was last drawn
    uint32_t pu_Warnings;
    HMMIO pu_PreviewFiles[2];
    int32_t pu_PreviewFileCount;
    int64_t pu_PreviewBytesLeft;
    void* pu_PreviewUserPtr;
    int32_t pu_WorkBufferCount;
    bool pu_DirectSound;
    DirectSoundUnit* pu_DS;
};

// The play state of one device buffer, handed down to the mixer.
struct PlayState {
    int32_t position;
    ProjektInfo* project;
    int32_t loopStart;
    int32_t loopEnd;
    int32_t rangeLeft;
    int32_t rangeRight;
    double speed;
    int32_t firstTrack;
    int32_t endTrack;
    int32_t format;
    int32_t deviceId;
};

// Engine-wide play values.
extern double g_PlaySpeed;     // negative plays backwards
extern int32_t g_OneShotStart; // -1 when unset
extern bool g_RelocationRequest;
extern bool g_PlayWholeProject;
// The largest sample, in bytes, that a load keeps in memory.
extern int32_t g_nInMemoryLoadLimit;
extern int32_t g_MidiSyncPosition;

// Buffers of a unit for `frames` frames a buffer and `count` device buffers
// (bytesPerSample 2 or 3, two channels). Freed by FreePlayUnitBuffers.
bool AllocatePlayUnitBuffers(PlayUnit* unit, int32_t frames, int32_t count, int32_t bytesPerSample);
void FreePlayUnitBuffers(PlayUnit* unit);
