// The program setting Flags2, whose bits keep among others whether each
// cleaning dialog shows its hints panel.
#pragma once

#include "core/SettingsServices.h"

#include <cstdint>

inline uint32_t ProgramFlags2() { return GetSettingsServices().GetWord(SettingWord::FactorsFlags2); }
