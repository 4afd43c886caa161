// Which Windows the program runs on, asked of the stored version record
// (refreshed through GetVersionEx on each question).
#pragma once

#include "platform/win32/OsVersion.h"
#include "platform/win32/Types.h"

// The stored copy the version tests read (a field of the program's root
// record once that exists). Null: the tests answer false.
OSVERSIONINFOA* GetStoredVersionRecord();
void SetStoredVersionRecord(OSVERSIONINFOA* record);

// Service-pack number from a service-pack text containing "Service": its
// last character as a decimal digit; 0 otherwise.
WORD GetServicePackNumber(const char* csdVersion);

bool IsWindowsVista(WORD* zero = nullptr, DWORD* productType = nullptr);
bool IsWindowsXPServicePack(WORD* servicePack = nullptr);
bool IsWindowsXPNoServicePack(WORD* servicePack = nullptr);
bool IsWindows2000OrLater();
bool IsWindows2000(WORD* servicePack = nullptr);
bool IsWindowsNT4(WORD* servicePack = nullptr);
bool IsWindowsNT351(WORD* servicePack = nullptr);
bool IsWindowsMe();
bool IsWindows98SE();
bool IsWindows98();
bool IsWindows95(char* serviceLetter = nullptr);
bool IsWindowsNT();

DWORD GetWindowsProductType();
bool IsWow64();
bool IsDesktopCompositionEnabled();
