// The engine's four play units: opening one for a project or a preview,
// preloading its ring of device buffers, starting, refilling each buffer the
// device gives back, stopping and closing. Unit 0 is the global play unit.
// The device reports finished buffers on its own thread; they are queued and
// handled on the thread that opened the device, which a thread message
// WOM_DONE wakes for them (DispatchWaveOutDoneMessages).
#pragma once

#include "audio/PlayUnit.h"

#include <cstdint>

// One per device buffer: handed to wave-out as the header's user data.
struct WaveInstance {
    WAVEHDR* wi_Header;
    HWAVEOUT wi_WaveOut;
    void* wi_Data;
    PlayUnit* wi_Unit;
    bool wi_LastBuffer;
    uint16_t wi_Released; // the unit gave the buffer up: the done handler frees it
    uint16_t wi_Index;
};

extern PlayUnit PlayUnits[PLAY_UNIT_COUNT];

int OpenPlayUnit(PlayUnit* unit, ProjektInfo* project, int32_t device);
int OpenWaveOut(PlayUnit* unit);
int AllocPlayBuffers(PlayUnit* unit);
void CloseWaveOutUnit(PlayUnit* unit);
// A unit for a preview of one or two open files (kind 8) or another source.
int SetupPreviewUnit(PlayUnit* unit, int32_t device, int32_t channels, int32_t bufferCount, int32_t frames,
                     int32_t sampleRate, int32_t kind, ProjektInfo* project, int32_t bits, const HMMIO* files,
                     int32_t fileCount, int64_t byteCount);
// Kind 8: `bytes` of one file, or of a left and a right file interleaved;
// silence and the stop request once the files are used up.
void FillFromPreviewFiles(PlayUnit* unit, uint8_t* buffer, int32_t bytes);
// Kind 39: the live tempo analysis fills `bytes` of 16-bit frames while the
// played range lasts; then silence and the stop request.
void FillLiveTempoBuffer(PlayUnit* unit, uint8_t* buffer, int32_t bytes);
// Kinds 41 and 42: `bytes` decoded from the unit's reader by the import
// layer; silence and the stop request at the file's end.
void FillFromPreviewReader(PlayUnit* unit, uint8_t* buffer, int32_t bytes);
int PreloadPlayUnit(PlayUnit* unit, int32_t startPosition);
int StartPlayUnit(PlayUnit* unit, bool setPlaying);
int SendOneBuffer(WAVEHDR* header);
void OnWaveOutDone(HWAVEOUT device, WAVEHDR* header);
void StopPlayUnit(PlayUnit* unit);
void CloseAllPlayUnits();
void CloseIdlePlayUnits();
PlayUnit* GetPlayUnitFor(ProjektInfo* project);
float* GetTrackBuffer(PlayUnit* unit, int index);
// Frames per buffer for a unit playing the project (settings of the engine).
int32_t ChoosePlayBufferFrames(ProjektInfo* project, bool directSound);

// Handles the finished buffers the devices reported, waiting up to waitMs
// for the first one, then lets the play cursor follow the sound while
// playing; returns how many were handled.
int DispatchWaveOutDoneMessages(uint32_t waitMs);
