// The audio engine's dialogs that the engine's lower layers reach through
// their tables.
#pragma once

void InstallRecordingServices();
void RemoveRecordingServices();
