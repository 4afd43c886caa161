// The settings' Flags2 word, which holds the cleaning dialogs' hint bits,
// kept in memory; every other word reads 0.
#pragma once

#include "core/SettingsServices.h"

#include <cstdint>

inline uint32_t g_flags2 = 0;

// Routes the Flags2 word of the settings to g_flags2, which starts at 0.
inline void KeepFlags2InMemory()
{
    GetSettingsServices().GetWord = [](SettingWord w) { return w == SettingWord::FactorsFlags2 ? g_flags2 : 0u; };
    GetSettingsServices().SetWord = [](SettingWord w, uint32_t v) {
        if (w == SettingWord::FactorsFlags2)
            g_flags2 = v;
    };
    g_flags2 = 0;
}
