// The program's option word ([Factors] Flags of the live settings record):
// one entry, filled by the shell's settings, read by every layer that
// steers by one of its bits.
#pragma once

#include "core/ServiceCall.h"
#include "core/SettingsServices.h"

#include <cstdint>

// The word as it stands now; 0 while no settings are loaded.
inline uint32_t ProgramOptionFlags() { return GetSettingsServices().GetProgramOptionFlags(); }

// The program's video standard: NTSC when bit 0x1000 of the option word is set, else PAL.
inline bool ProgramUsesNtsc() { return (ProgramOptionFlags() & 0x1000u) != 0; }
// An audio CD track is played by the drive itself rather than read into the program's playback.
constexpr uint32_t OPTION_CD_ANALOGUE_PLAYBACK = 0x10u;
// PAL pictures 768 pixels wide (square pixels) instead of 720.
constexpr uint32_t kProgramOption768Pal = 0x2000u;

// The program's tool-tip switch: bit 3 of the second flag word ([Factors]
// Flags2). Bit 3 of the option word is a recording state the settings
// reader clears, so it never says whether tips show.
inline bool ProgramToolTipsOn() { return (GetSettingsServices().GetProgramFlagWord(1) & 0x8u) != 0; }
