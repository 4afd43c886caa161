// The recording of the play output: while a project with the output
// recording flag plays, every buffer sent to the device is also appended to
// "MixToFile.wv" in the HD folder; playback's end closes the file and hands
// it to whoever keeps, moves or deletes it.
#pragma once

#include <cstdint>

struct PlayUnit;
struct ProjektInfo;

constexpr const char* OUTPUT_RECORDING_NAME = "MixToFile.wv";
// Buffers are dropped while the folder's drive has no more than this
// beyond them free.
constexpr int64_t OUTPUT_RECORDING_RESERVE = 102400;

// Opens the file in the unit's format (16-bit with `force16`). 0, or -1 when
// the file cannot be created (the message is shown).
int StartOutputRecording(ProjektInfo* project, PlayUnit* unit, bool force16);
// Appends a device buffer while the unit's project asks for the recording.
void WriteOutputRecording(PlayUnit* unit, const void* data, int32_t bytes);
bool IsOutputRecording();
// Closes the file and offers it with the recorded project to the record
// dialogs (KeepOutputRecording), which keep, move, load or delete it;
// without them it stays as it is.
void FinishOutputRecording();
// The free bytes the recording sees for its folder (a stand-in for tests).
void SetOutputRecordingFreeSpace(int64_t (*freeBytes)(const char* folder));
// Fills the playback hooks (the main play unit, the output-format option).
void InstallOutputRecording();
void RemoveOutputRecording();
