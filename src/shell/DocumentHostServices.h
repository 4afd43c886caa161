// The project document's small helpers around the service tables its
// commands call: the settings record's flag words they read and switch, and
// counting a command's use.
#pragma once

#include "core/ServiceCall.h"
#include "listeners/ViewServices.h"
#include "core/SettingsServices.h"

#include <cstdint>

struct ProjektInfo;
class CFrameWnd;

// A settings word and one of its bits, read and switched.
inline uint32_t GetSettingWord(SettingWord word) { return GetSettingsServices().GetWord(word); }
inline bool IsSettingBitSet(SettingWord word, uint32_t bit) { return (GetSettingWord(word) & bit) != 0; }
void ToggleSettingBit(SettingWord word, uint32_t bit);
void CountDocumentUse(const char* section, const char* key, int32_t value = 1, uint32_t flags = 0);
