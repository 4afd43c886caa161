// The ring-buffer output of the global play unit (the DirectSound output):
// the unit's data are produced in quarters of a device buffer and copied
// into a looping ring ahead of the device's play cursor by a fill timer that
// ticks every 2 ms; the tick also advances the play clock from the cursor,
// notices an output that froze and stops playback when asked. Tests drive
// the ticks by hand (SetDirectSoundManualTicks) with a virtual device.
#pragma once

#include "audio/PlayUnit.h"
#include "platform/media/RingBufferOutput.h"

#include <cstdint>
#include <memory>

// The output choice: this bit of the engine's output flags (sb_Flags2).
constexpr uint32_t DS_OUTPUT_FLAG = 0x20;
// The view's stop command, posted to the main window when the tick stops playback.
constexpr uint32_t DS_STOP_COMMAND = 33191;

struct DirectSoundUnit {
    std::unique_ptr<CRingBufferOutput> ring;
    DWORD bufferSize = 0;          // pu_DSBufferSize
    int64_t lastWritePosition = 0; // where the next data goes in the ring
    DWORD lastPlayCursor = 0;
    int64_t framesWritten = 0;
    int32_t device = 0;
};

struct DirectSoundDevice {
    char name[64];
};

int LoadDirectSound();
void FreeDirectSound();
int EnumerateDirectSoundDevices();
int GetDirectSoundDeviceCount();
const DirectSoundDevice* GetDirectSoundDevice(int index);
void SwitchToDirectSoundOutput();
void SwitchToWaveOutOutput();

int CreateDirectSoundUnit(PlayUnit* unit);
int PrefillDirectSound(PlayUnit* unit);
int StartDirectSound(PlayUnit* unit);
int StopDirectSound(PlayUnit* unit);
void ReleaseDirectSoundUnit(PlayUnit* unit);
// Copies the next quarter of a device buffer into the ring when there is
// room; false when the writer fell behind by more than half a buffer.
bool WriteDirectSoundBuffer(PlayUnit* unit);
void FillDirectSoundChunk(void* target, PlayUnit* unit, int32_t bytes);
void UpdateDirectSoundClock(PlayUnit* unit);
// One tick of the fill timer.
void DirectSoundFillTick();
// With manual ticks no timer thread runs: the caller calls DirectSoundFillTick.
void SetDirectSoundManualTicks(bool manual);
void ReportDirectSoundError(uint32_t result);
