/*
 * Answers which Windows is running by comparing version, build and platform numbers. Most tests
 * first call RefreshStoredVersion, which has GetVersionEx rewrite one shared record, and then
 * compare its fields; IsWindowsVista and IsWindows2000OrLater can work on a local record instead.
 * Optional out-parameters are written only when the answer is true, so callers must not rely on
 * them otherwise.
 */
#include "core/WindowsVersion.h"

#include <atomic>
#include <cstring>

namespace {

OSVERSIONINFOA g_coreVersionRecord{};
std::atomic<OSVERSIONINFOA*> g_storedVersion{&g_coreVersionRecord};

// Reads the system version into the stored copy; null without one.
const OSVERSIONINFOA* RefreshStoredVersion()
{
    OSVERSIONINFOA* record = g_storedVersion.load();
    if (!record)
        return nullptr;
    // GetVersionEx reads this size to tell which record layout it was given, so it must be set
    // before the call.
    record->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    GetVersionEx(record);
    return record;
}

bool Is(const OSVERSIONINFOA* v, DWORD major, DWORD minor)
{
    return v && v->dwMajorVersion == major && v->dwMinorVersion == minor;
}

// Windows 9x puts its version into the high word of the build number, so only the low word is
// used: 0x040A08AE gives 2222. v must not be null; callers test Is first, which is false for null.
WORD Build(const OSVERSIONINFOA* v) { return static_cast<WORD>(v->dwBuildNumber & 0xFFFF); }

bool WithServicePack(bool result, const OSVERSIONINFOA* v, WORD* servicePack)
{
    if (result && servicePack)
        *servicePack = GetServicePackNumber(v->szCSDVersion);
    return result;
}

} // namespace

OSVERSIONINFOA* GetStoredVersionRecord() { return g_storedVersion.load(); }

// Keeps the pointer, not a copy: the record must stay alive while it is installed, and later tests
// write into it.
void SetStoredVersionRecord(OSVERSIONINFOA* record) { g_storedVersion = record; }

WORD GetServicePackNumber(const char* csdVersion)
{
    if (!csdVersion || !std::strstr(csdVersion, "Service"))
        return 0;
    // The match above guarantees at least seven characters, so len - 1 is a valid index. "Service
    // Pack 2" gives 2; a text ending in a letter gives 0.
    size_t len = std::strlen(csdVersion);
    char last = csdVersion[len - 1];
    return std::isdigit(static_cast<unsigned char>(last)) ? static_cast<WORD>(last - '0') : 0;
}

bool IsWindowsVista(WORD* zero, DWORD* productType)
{
    OSVERSIONINFOA local{};
    const OSVERSIONINFOA* v = RefreshStoredVersion();
    // Without a stored record this test asks the system into a local one, where the tests built on
    // Is answer false.
    if (!v) {
        local.dwOSVersionInfoSize = sizeof local;
        GetVersionEx(&local);
        v = &local;
    }
    bool result = v->dwMajorVersion == 6;
    if (result) {
        if (zero)
            *zero = 0;
        if (productType)
            *productType = GetWindowsProductType();
    }
    return result;
}

bool IsWindowsXPServicePack(WORD* servicePack)
{
    const OSVERSIONINFOA* v = RefreshStoredVersion();
    return WithServicePack(Is(v, 5, 1) && Build(v) != 2600, v, servicePack);
}

bool IsWindowsXPNoServicePack(WORD* servicePack)
{
    const OSVERSIONINFOA* v = RefreshStoredVersion();
    return WithServicePack(Is(v, 5, 1) && Build(v) == 2600, v, servicePack);
}

bool IsWindows2000OrLater()
{
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    OSVERSIONINFOA* v = reinterpret_cast<OSVERSIONINFOA*>(&ex);
    if (!GetVersionEx(v)) {
        // If the extended record is rejected, the call is repeated with the size of the plain one,
        // whose fields are the leading part of the same structure.
        v->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionEx(v))
            return false;
    }
    if (v->dwPlatformId != VER_PLATFORM_WIN32_NT)
        return false;
    return v->dwMajorVersion > 5 || (v->dwMajorVersion == 5 && v->dwMinorVersion > 0) ||
           (v->dwMajorVersion == 5 && v->dwMinorVersion == 0 && Build(v) > 2195);
}

bool IsWindows2000(WORD* servicePack)
{
    const OSVERSIONINFOA* v = RefreshStoredVersion();
    return WithServicePack(Is(v, 5, 0), v, servicePack);
}

bool IsWindowsNT4(WORD* servicePack)
{
    const OSVERSIONINFOA* v = RefreshStoredVersion();
    // Windows 95 also reports 4.0; the platform id separates the two.
    return WithServicePack(Is(v, 4, 0) && v->dwPlatformId == VER_PLATFORM_WIN32_NT, v, servicePack);
}

bool IsWindowsNT351(WORD* servicePack)
{
    const OSVERSIONINFOA* v = RefreshStoredVersion();
    return WithServicePack(Is(v, 3, 51), v, servicePack);
}

bool IsWindowsMe()
{
    const OSVERSIONINFOA* v = RefreshStoredVersion();
    return Is(v, 4, 90) && v->dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

bool IsWindows98SE()
{
    const OSVERSIONINFOA* v = RefreshStoredVersion();
    return Is(v, 4, 10) && Build(v) == 2222 && v->dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

bool IsWindows98()
{
    const OSVERSIONINFOA* v = RefreshStoredVersion();
    return Is(v, 4, 10) && Build(v) == 1998 && v->dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

bool IsWindows95(char* serviceLetter)
{
    const OSVERSIONINFOA* v = RefreshStoredVersion();
    bool result = Is(v, 4, 0) && v->dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    if (result && serviceLetter) {
        size_t len = std::strlen(v->szCSDVersion);
        *serviceLetter = len ? v->szCSDVersion[len - 1] : '\0';
    }
    return result;
}

bool IsWindowsNT()
{
    // Takes the stored record as it stands, without refreshing it, so the answer depends on what
    // was last written there; the zeroed start record gives false.
    const OSVERSIONINFOA* v = GetStoredVersionRecord();
    return v && v->dwPlatformId == VER_PLATFORM_WIN32_NT;
}

DWORD GetWindowsProductType()
{
    return 0; // the product-information query does not exist here
}

bool IsWow64() { return false; }

bool IsDesktopCompositionEnabled()
{
    const OSVERSIONINFOA* v = RefreshStoredVersion();
    if (!v || v->dwMajorVersion != 6)
        return false;
    return false; // no desktop compositor to ask
}
