// The program's option word ([Factors] Flags of the live settings record):
// one entry, filled by the shell's settings, read by every layer that
// steers by one of its bits.
#pragma once

#include "core/ServiceCall.h"
#include "core/SettingsServices.h"

#include <cstdint>

// The word as it stands now; 0 while no settings are loaded.
inline uint32_t ProgramOptionFlags() { return GetSettingsServices().GetProgramOptionFlags(); }
