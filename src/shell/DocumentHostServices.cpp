/*
 * Flips settings bits by reading the word, XORing it and writing it back, and passes use counts
 * on.
 */
#include "shell/DocumentHostServices.h"
#include "core/SettingsServices.h"
#include "core/UsageCounterServices.h"

void ToggleSettingBit(SettingWord word, uint32_t bit)
{
    GetSettingsServices().SetWord(word, GetSettingWord(word) ^ bit);
}

void CountDocumentUse(const char* section, const char* key, int32_t value, uint32_t flags)
{
    GetUsageCounterServices().CountUse(key, section, flags, value, 1);
}
