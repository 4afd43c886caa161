#include "mediadb/DBConfig.h"

#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/SplitPath.h"
#include "platform/ibpp/ServerInstance.h"
#include "platform/shell/Shell.h"

#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace zqdba {

namespace {

int32_t RegistryResult(LSTATUS status)
{
    if (status == ERROR_SUCCESS)
        return 0;
    return status == ERROR_ACCESS_DENIED ? static_cast<int32_t>(0x80000009) : kResultFailed;
}

std::string UserPasswordFile() { return InstanceFolder() + "orvex.password"; }

} // namespace

int32_t RegQueryValueDB(const char* name, void* buffer, DWORD* size, const char* keyPath, HKEY root)
{
    DBTrace(3, std::string("CDBAccess::RegQueryValueDB : ") + name + (keyPath ? keyPath : ""));
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyEx(root, keyPath ? keyPath : kConfigKey, 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS)
        return RegistryResult(status);
    status = RegQueryValueEx(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), size);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS)
        DBTrace(3, "CDBAccess::RegQueryValueDB : successful");
    return RegistryResult(status);
}

int32_t RegSetValueDB(const char* name, DWORD type, const void* data, DWORD size, HKEY root)
{
    // The key is made only when it is missing, never where access is refused.
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyEx(root, kConfigKey, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key);
    if (status == ERROR_ACCESS_DENIED)
        return RegistryResult(status);
    if (status != ERROR_SUCCESS) {
        status = RegCreateKeyEx(root, kConfigKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr);
        if (status != ERROR_SUCCESS)
            return RegistryResult(status);
    }
    // Every change of the hive is written through: nothing is left to flush.
    status = RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return RegistryResult(status);
}

int32_t RegDeleteValueDB(const char* name, HKEY root)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, kConfigKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return kResultFailed;
    LSTATUS status = RegDeleteValue(key, name);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS)
        return 0;
    DBTrace(1, std::string("Could not remove value: ") + name + " last error " + std::to_string(status));
    return kResultFailed;
}

uint32_t ReadConfigDword(const char* name, uint32_t fallback, HKEY root)
{
    uint32_t value = 0;
    DWORD size = sizeof value;
    return RegQueryValueDB(name, &value, &size, nullptr, root) == 0 && size == sizeof value ? value : fallback;
}

std::string ReadConfigString(const char* name, HKEY root, const char* keyPath)
{
    char text[261] = {};
    DWORD size = sizeof text - 1;
    if (RegQueryValueDB(name, text, &size, keyPath, root) != 0)
        return {};
    return std::string(text, strnlen(text, size));
}

std::string CurrentUserName()
{
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(4096);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return found->pw_name;
}

std::string InstanceFolder()
{
    std::string folder = ReadConfigString("DefaultInstance", HKEY_LOCAL_MACHINE, kDatabaseKey);
    if (!folder.empty())
        return FolderWithSlash(folder);
    char common[MAX_PATH] = {};
    SHGetFolderPath(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, common);
    return FolderWithSlash(common) + "ORVEX/Common/Database/Server/";
}

int ServerPort() { return static_cast<int>(ReadConfigDword("ServerPort", kDefaultServerPort)); }

std::string ServerHost() { return fbinstance::ServerAddress(ServerPort()); }

bool RunAsService() { return ReadConfigDword("RunAsService", 0) != 0; }

std::string StoredUserPassword() { return fbinstance::ReadSecret(UserPasswordFile()); }

bool StoreUserPassword(const std::string& password)
{
    return fbinstance::WriteSecret(UserPasswordFile(), password, true);
}

std::string AdministratorPassword() { return fbinstance::ReadSecret(InstanceFolder() + "sysdba.password"); }

} // namespace zqdba
