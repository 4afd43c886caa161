// Where the layer keeps its configuration and its secrets: values of the
// configuration key of the registry, and the owner-only files of the
// program's server instance (the passwords never live in a hive that every
// user reads).
#pragma once

#include "platform/registry/Registry.h"

#include <cstdint>
#include <string>

namespace zqdba {

inline constexpr const char* kConfigKey = "Software\\Orvex\\Common\\Database\\Config";
inline constexpr const char* kDatabaseKey = "Software\\Orvex\\Common\\Database";
inline constexpr int kDefaultServerPort = 3053;

// Registry helpers of the configuration key; results 0, 0x80000009 for a
// refused access, 0x80000000 for any other failure.
int32_t RegQueryValueDB(const char* name, void* buffer, DWORD* size, const char* keyPath, HKEY root);
int32_t RegSetValueDB(const char* name, DWORD type, const void* data, DWORD size, HKEY root);
int32_t RegDeleteValueDB(const char* name, HKEY root);

uint32_t ReadConfigDword(const char* name, uint32_t fallback, HKEY root = HKEY_LOCAL_MACHINE);
// Empty when the value is missing.
std::string ReadConfigString(const char* name, HKEY root = HKEY_LOCAL_MACHINE, const char* keyPath = nullptr);

// The login name of the process's user ("" when unknown).
std::string CurrentUserName();

// The folder of the server instance ("DefaultInstance"), with a final '/'.
std::string InstanceFolder();
int ServerPort();
// "127.0.0.1/port": the only address the layer ever connects to.
std::string ServerHost();
bool RunAsService();

// The stored password of the database user "orvex" ("" when none).
std::string StoredUserPassword();
bool StoreUserPassword(const std::string& password);
// The instance administrator's password, made with the instance.
std::string AdministratorPassword();

} // namespace zqdba
