// The arranger's mouse modes: the flag word and the commands that choose
// a mode.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The mouse mode flag word (program setting MouseMode, section
// DrawModeOptions; 0x402 by default).
extern uint32_t g_MouseModeFlags;

uint32_t MouseModeForCommand(int command);
int CommandForMouseMode(uint32_t flags);
bool IsMouseModeFlagSet(uint32_t flag, ProjektInfo* project);
bool IsCurrentMouseModeCommand(int command, ProjektInfo* project);
