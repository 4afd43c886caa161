/*
 * Opens a key, reads one text value into a temporary buffer and closes the key before looking at
 * the outcome, so no path leaks the handle.
 */
#include "core/RegistryText.h"

#include <cstring>
#include <vector>

LSTATUS ReadRegistryText(HKEY root, const char* subKey, const char* valueName, size_t capacity, std::string& out)
{
    out.clear();
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyEx(root, subKey, 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS)
        return status;
    std::vector<char> value(capacity + 1, '\0');
    DWORD size = static_cast<DWORD>(capacity);
    DWORD type = 0;
    status = RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return status;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_FILE_NOT_FOUND;
    // Stops at the first zero or after size bytes, whether or not the stored text carries a
    // terminator.
    out.assign(value.data(), strnlen(value.data(), size));
    return ERROR_SUCCESS;
}
