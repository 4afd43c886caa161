// The program flag words the media placement reads (through the program
// settings' GetProgramFlagWord) and their bits.
#pragma once

#include "core/ServiceCall.h"
#include "platform/win32/Types.h"
#include "core/SettingsServices.h"

#include <cstdint>
#include <string>
#include <vector>

struct NewProjektParams;
struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;
class CVideoEffects;

// Words of the program flags the placement reads (GetProgramFlagWord):
// [Factors] Flags and Flags2.
constexpr int PROGRAM_FLAGS_FIRST = 0;
constexpr int PROGRAM_FLAGS_SECOND = 1;
constexpr uint32_t PF1_TEMPO_FROM_FOLDER = 0x200000; // first word

inline uint32_t ProgramFlagWord(int word) { return GetSettingsServices().GetProgramFlagWord(word); }
