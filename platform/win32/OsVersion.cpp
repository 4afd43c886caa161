#include "platform/win32/OsVersion.h"

#include "platform/win32/Errors.h"

#include <cstdio>
#include <cstring>

namespace {

// The one place that says which Windows this program reports.
constexpr DWORD kMajor = 6, kMinor = 1, kBuild = 7601, kPlatform = VER_PLATFORM_WIN32_NT;
constexpr const char* kServicePackText = "Service Pack 1";
constexpr WORD kServicePackMajor = 1;
constexpr BYTE kProductTypeWorkstation = 1;

} // namespace

BOOL GetVersionEx(OSVERSIONINFOA* info)
{
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    info->dwMajorVersion = kMajor;
    info->dwMinorVersion = kMinor;
    info->dwBuildNumber = kBuild;
    info->dwPlatformId = kPlatform;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    std::snprintf(info->szCSDVersion, sizeof info->szCSDVersion, "%s", kServicePackText);
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
        auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
        ex->wServicePackMajor = kServicePackMajor;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = 0;
        ex->wProductType = kProductTypeWorkstation;
        ex->wReserved = 0;
    }
    return TRUE;
}
