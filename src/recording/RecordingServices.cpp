/*
 * Enters this folder's freeze warning and output recording question in the audio engine's table
 * and sets both entries back to null on removal, so nothing may call them afterwards.
 */
#include "recording/RecordingServices.h"

#include "listeners/AudioEngineServices.h"
#include "recording/FreezeWarning.h"
#include "recording/OutputRecordingChoice.h"

void InstallRecordingServices()
{
    AudioEngineServices& engine = GetAudioEngineServices();
    engine.ShowFreezeWarning = &ShowFreezeWarning;
    engine.KeepOutputRecording = &KeepOutputRecording;
}

void RemoveRecordingServices()
{
    AudioEngineServices& engine = GetAudioEngineServices();
    engine.ShowFreezeWarning = nullptr;
    engine.KeepOutputRecording = nullptr;
}
