/*
 * Builds the ini key of a message and reads, writes or deletes the answers in the hidden-dialog
 * section. Reading and writing derive the key in the same function, so an answer is found again
 * only with the same key, prefix and text; a reworded message is shown anew.
 */
#include "shell/HiddenDialogs.h"

#include "core/Md5.h"
#include "shell/ProgramIni.h"

#include <cstdio>

std::string HiddenDialogKeyText(const HiddenDialogKey& key, const char* prefix, const char* text)
{
    MD5Context context;
    MD5Init(&context);
    const std::string joined = std::string(prefix ? prefix : "") + (text ? text : "");
    MD5Update(&context, joined.data(), joined.size());
    BYTE digest[16];
    MD5Final(digest, &context);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", digest[0], digest[1], digest[2], digest[3]);

    std::string keyText;
    if (key.IsId()) {
        char id[16];
        // Small ids are padded: 18 becomes "0x0012".
        std::snprintf(id, sizeof id, "0x%04x", key.Id());
        keyText = id;
    } else {
        keyText = key.Text();
    }
    return keyText + "*" + hex;
}

bool GetHiddenDialogAnswer(const HiddenDialogKey& key, const char* prefix, const char* text, int* answer)
{
    const std::string keyText = HiddenDialogKeyText(key, prefix, text);
    CProgramIni* ini = GetAppIni();
    // 0 is the default for a missing entry, so a stored answer of 0 reads as none.
    const int value = ini ? ini->GetIniInt(kHiddenDialogsSection, keyText.c_str(), 0) : 0;
    if (answer)
        *answer = value ? value : 2;
    return value != 0;
}

void SetHiddenDialogAnswer(const HiddenDialogKey& key, const char* prefix, const char* text, int answer)
{
    const std::string keyText = HiddenDialogKeyText(key, prefix, text);
    if (CProgramIni* ini = GetAppIni())
        ini->WriteIniInt(kHiddenDialogsSection, keyText.c_str(), answer, nullptr);
}

void ForgetHiddenDialogs()
{
    if (CProgramIni* ini = GetAppIni())
        ini->DeleteIniSection(kHiddenDialogsSection);
}
