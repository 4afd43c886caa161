// The version records of the system and GetVersionEx, which answers the one
// Windows version this program reports everywhere.
#pragma once

#include "platform/win32/Types.h"

// The basic (148 bytes) and extended (156 bytes) version records.
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOA) == 148 && sizeof(OSVERSIONINFOEXA) == 156);

constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// Fills a basic or extended record (chosen by dwOSVersionInfoSize) with the
// version this program reports everywhere: Windows 6.1 build 7601,
// platform 2, "Service Pack 1". FALSE for another size.
BOOL GetVersionEx(OSVERSIONINFOA* info);
