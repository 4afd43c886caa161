#include "shell/HiddenDialogs.h"

#include "core/Md5.h"
#include "platform/profile/Profile.h"

#include <cstdio>
#include <mutex>

namespace {

// The program ini's lock for the hidden answers: any thread may ask.
std::mutex& IniLock()
{
    static std::mutex lock;
    return lock;
}

std::string& IniPath()
{
    static std::string path;
    return path;
}

} // namespace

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
    int value = 0;
    {
        std::lock_guard lock(IniLock());
        if (!IniPath().empty())
            value = int(GetPrivateProfileInt(kHiddenDialogsSection, keyText.c_str(), 0, IniPath().c_str()));
    }
    if (answer)
        *answer = value ? value : 2;
    return value != 0;
}

void SetHiddenDialogAnswer(const HiddenDialogKey& key, const char* prefix, const char* text, int answer)
{
    const std::string keyText = HiddenDialogKeyText(key, prefix, text);
    std::lock_guard lock(IniLock());
    if (IniPath().empty())
        return;
    WritePrivateProfileString(kHiddenDialogsSection, keyText.c_str(), std::to_string(answer).c_str(),
                              IniPath().c_str());
}

void ForgetHiddenDialogs()
{
    std::lock_guard lock(IniLock());
    if (!IniPath().empty())
        WritePrivateProfileString(kHiddenDialogsSection, nullptr, nullptr, IniPath().c_str());
}

void SetHiddenDialogIniPath(const char* path)
{
    std::lock_guard lock(IniLock());
    IniPath() = path ? path : "";
}
