#include "shell/DocumentHostServices.h"

void ToggleSettingBit(SettingWord word, uint32_t bit)
{
    Call(GetDocumentSettingsHost().SetWord, word, GetSettingWord(word) ^ bit);
}

void CountDocumentUse(const char* section, const char* key, int32_t value, uint32_t flags)
{
    Call(GetDocumentShellHost().CountUse, section, key, value, flags);
}
