// The model's own start-up: InstallModelServices fills the model's entries of
// the service tables (its curves, time factors, markers and lookups for the
// engine, the listener registry and the readers), and the current project
// and its rates as the model answers them.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"

// The current project and its rates. Without a provider: no project; the
// current project's rates, else the country's frame rate (25 or 29.97 fps)
// and 48000 Hz.
ProjektInfo* HookCurrentProject();
double HookProjectFrameRate();
int32_t HookProjectSampleRate();

// The model's own entries: the listener registry's model lookups, the
// engine's sample header writes and the curves and time factors the mixer
// applies. Start-up calls them (and fixtures that start the model).
void InstallModelServices();
void RemoveModelServices();
