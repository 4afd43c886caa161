// The registry calls the program makes, backed by hive files on disk:
// HKEY_CURRENT_USER lives in $XDG_CONFIG_HOME/tev4/user.reg (or
// $HOME/.config/tev4/user.reg), HKEY_LOCAL_MACHINE in
// $TEV4_MACHINE_ROOT/machine.reg (default /var/lib/tev4), and
// HKEY_CLASSES_ROOT is a view of HKEY_LOCAL_MACHINE\Software\Classes.
// Changes are made in memory and a hive is written once per flush: at
// RegFlushKey, at RegCloseKey of its root key, at exit and after a second
// without changes; other processes see them on their next call after that.
// Changes for this run only (RegistryChangesForThisRun) are left out of the
// flush after a quiet second.
// Names are UTF-8, compared case-insensitively, stored as given.
#pragma once

#include "platform/win32/Errors.h"
#include "platform/win32/SecurityTypes.h"
#include "platform/win32/Types.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using LSTATUS = LONG;
using REGSAM = DWORD;
using PFILETIME = FILETIME*;

// Root keys.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)0x80000005u)

// Access masks. A handle opened without KEY_SET_VALUE / KEY_CREATE_SUB_KEY
// refuses writes with ERROR_ACCESS_DENIED; the WOW64 bits are accepted.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// RegCreateKeyEx options and dispositions.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Results beyond the common ones in Errors.h.
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_BADDB = 1009;
constexpr DWORD ERROR_BADKEY = 1010;
constexpr DWORD ERROR_CANTOPEN = 1011;
constexpr DWORD ERROR_CANTREAD = 1012;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_KEY_DELETED = 1018;
constexpr DWORD ERROR_KEY_HAS_CHILDREN = 1020;

LSTATUS RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LSTATUS RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                       LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
// Closing a root key (HKEY_CURRENT_USER ...) flushes its hive.
LSTATUS RegCloseKey(HKEY hKey);
// Writes the key's hive now when it holds changes not yet written.
LSTATUS RegFlushKey(HKEY hKey);

// lpData == nullptr asks only for the size; a buffer too small gives
// ERROR_MORE_DATA with *lpcbData set to the size needed. String sizes count
// their terminating NUL (REG_MULTI_SZ: both NULs).
LSTATUS RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                        LPDWORD lpcbData);
LSTATUS RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
LSTATUS RegDeleteValue(HKEY hKey, LPCSTR lpValueName);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some).
LSTATUS RegDeleteKey(HKEY hKey, LPCSTR lpSubKey);
// Deletes a key with all its subkeys (the shell's SHDeleteKey).
LSTATUS SHDeleteKey(HKEY hKey, LPCSTR lpSubKey);

// *lpcchName is the buffer size in characters on entry and the name length
// without NUL on return; ERROR_MORE_DATA when the name does not fit.
LSTATUS RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                     LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
LSTATUS RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                     LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LSTATUS RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                        LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                        LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                        PFILETIME lpftLastWriteTime);

// Changes made on this thread while an active object of this class lives
// are for this run only: the program takes them back before its end. The
// quiet second's flush leaves them out, so that a program killed before its
// end does not leave them in the file; a flush asked for and the one at
// exit write them with the rest.
class RegistryChangesForThisRun {
public:
    explicit RegistryChangesForThisRun(bool active = true);
    ~RegistryChangesForThisRun();
    RegistryChangesForThisRun(const RegistryChangesForThisRun&) = delete;
    RegistryChangesForThisRun& operator=(const RegistryChangesForThisRun&) = delete;

private:
    bool m_active;
};
