#include "platform/win32/Environment.h"

#include <cstdlib>
#include <cstring>
#include <string>

DWORD ExpandEnvironmentStrings(const char* source, char* target, DWORD size)
{
    if (!source)
        return 0;
    std::string result;
    for (const char* p = source; *p;) {
        const char* end = *p == '%' ? std::strchr(p + 1, '%') : nullptr;
        const char* value = end && end > p + 1 ? std::getenv(std::string(p + 1, end).c_str()) : nullptr;
        if (value) {
            result += value;
            p = end + 1;
        } else {
            // Not a set variable: its first '%' stays, the rest is read on.
            result += *p++;
        }
    }
    const auto needed = static_cast<DWORD>(result.size() + 1);
    if (target && size > 0) {
        if (needed <= size)
            std::memcpy(target, result.c_str(), needed);
        else
            target[0] = '\0';
    }
    return needed;
}
