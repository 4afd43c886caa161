#include "recording/RecordingServices.h"

#include "listeners/AudioEngineServices.h"
#include "recording/FreezeWarning.h"

void InstallRecordingServices() { GetAudioEngineServices().ShowFreezeWarning = &ShowFreezeWarning; }

void RemoveRecordingServices() { GetAudioEngineServices().ShowFreezeWarning = nullptr; }
