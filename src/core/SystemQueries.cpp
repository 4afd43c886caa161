#include "core/SystemQueries.h"

#include "platform/win32/Errors.h"
#include "platform/win32/VersionInfo.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The one place that says which Windows this program reports.
constexpr DWORD kMajor = 6, kMinor = 1, kBuild = 7601, kPlatform = VER_PLATFORM_WIN32_NT;
constexpr const char* kServicePackText = "Service Pack 1";
constexpr WORD kServicePackMajor = 1;
constexpr BYTE kProductTypeWorkstation = 1;

OSVERSIONINFOA g_coreVersionRecord{};
std::atomic<OSVERSIONINFOA*> g_storedVersion{&g_coreVersionRecord};

std::atomic<bool (*)()> g_foregroundQuery{nullptr};

std::mutex g_restartMutex;
std::string g_restartCommandLine;
DWORD g_restartFlags = 0;

// Reads the system version into the stored copy; null without one.
const OSVERSIONINFOA* RefreshStoredVersion()
{
    OSVERSIONINFOA* record = g_storedVersion.load();
    if (!record)
        return nullptr;
    record->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    GetVersionEx(record);
    return record;
}

bool Is(const OSVERSIONINFOA* v, DWORD major, DWORD minor)
{
    return v && v->dwMajorVersion == major && v->dwMinorVersion == minor;
}

WORD Build(const OSVERSIONINFOA* v)
{
    return static_cast<WORD>(v->dwBuildNumber & 0xFFFF);
}

bool WithServicePack(bool result, const OSVERSIONINFOA* v, WORD* servicePack)
{
    if (result && servicePack)
        *servicePack = GetServicePackNumber(v->szCSDVersion);
    return result;
}

struct ProcessMutex {
    HANDLE handle = CreateMutex(nullptr, FALSE, nullptr);
    ~ProcessMutex() { CloseHandle(handle); }
};

ProcessMutex& TheProcessMutex()
{
    static ProcessMutex mutex;
    return mutex;
}

// Made during static initialisation, as the plug-in host expects.
[[maybe_unused]] const HANDLE g_processMutexAtStart = TheProcessMutex().handle;

// %NAME% replaced by the environment's value; unknown names stay.
std::string ExpandEnvironment(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t end = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
        if (end != std::string::npos && end > i + 1) {
            if (const char* value = std::getenv(text.substr(i + 1, end - i - 1).c_str())) {
                out += value;
                i = end + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A program name found on PATH (never through a shell); a name with a
// separator must name an executable itself.
bool SearchProgramPath(const std::string& name, std::string& found)
{
    if (name.empty())
        return false;
    if (name.find_first_of("/\\") != std::string::npos) {
        std::string native = name;
        for (char& c : native)
            if (c == '\\')
                c = '/';
        if (!IsExecutableFile(native))
            return false;
        found = native;
        return true;
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && IsExecutableFile(dir + "/" + name)) {
            found = dir + "/" + name;
            return true;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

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

OSVERSIONINFOA* GetStoredVersionRecord()
{
    return g_storedVersion.load();
}

void SetStoredVersionRecord(OSVERSIONINFOA* record)
{
    g_storedVersion = record;
}

WORD GetServicePackNumber(const char* csdVersion)
{
    if (!csdVersion || !std::strstr(csdVersion, "Service"))
        return 0;
    size_t len = std::strlen(csdVersion);
    char last = csdVersion[len - 1];
    return std::isdigit(static_cast<unsigned char>(last)) ? static_cast<WORD>(last - '0') : 0;
}

bool IsWindowsVista(WORD* zero, DWORD* productType)
{
    OSVERSIONINFOA local{};
    const OSVERSIONINFOA* v = RefreshStoredVersion();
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
    const OSVERSIONINFOA* v = GetStoredVersionRecord();
    return v && v->dwPlatformId == VER_PLATFORM_WIN32_NT;
}

DWORD GetWindowsProductType()
{
    return 0; // the product-information query does not exist here
}

bool IsWow64()
{
    return false;
}

bool IsDesktopCompositionEnabled()
{
    const OSVERSIONINFOA* v = RefreshStoredVersion();
    if (!v || v->dwMajorVersion != 6)
        return false;
    return false; // no desktop compositor to ask
}

bool IsAppInForeground()
{
    bool (*query)() = g_foregroundQuery.load();
    return query && query();
}

void SetForegroundQuery(bool (*query)())
{
    g_foregroundQuery = query;
}

bool IsHiddenFilesShown(int kind)
{
    static const char* const key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\";
    switch (kind) {
    case 1:
        return ReadRegistryDword(HKEY_CURRENT_USER, key, "ShowSuperHidden") != 0;
    case 2:
        return ReadRegistryDword(HKEY_CURRENT_USER, key, "Hidden") == 1;
    default:
        return false;
    }
}

HRESULT RegisterForRestart(const std::string& commandLine, DWORD flags)
{
    if (commandLine.size() > 2048)
        return E_INVALIDARG;
    std::lock_guard lock(g_restartMutex);
    g_restartCommandLine = commandLine;
    g_restartFlags = flags;
    return S_OK;
}

std::string GetRestartCommandLine(DWORD* flags)
{
    std::lock_guard lock(g_restartMutex);
    if (flags)
        *flags = g_restartFlags;
    return g_restartCommandLine;
}

DWORD ReadRegistryString(HKEY root, const char* subKey, const char* valueName, char* buffer, DWORD sizeBytes)
{
    if (!buffer || sizeBytes == 0)
        return 0;
    buffer[0] = '\0';
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD type = REG_NONE;
    DWORD size = sizeBytes;
    LSTATUS rc = RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        buffer[0] = '\0';
        return 0;
    }
    // Stored strings need not carry their terminator.
    buffer[size < sizeBytes ? size : sizeBytes - 1] = '\0';
    return static_cast<DWORD>(std::strlen(buffer));
}

DWORD ReadRegistryDword(HKEY root, const char* subKey, const char* valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD type = REG_NONE, value = 0, size = sizeof value;
    LSTATUS rc = RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? value : 0;
}

bool GetAssociatedProgram(char* command, int commandSize, char* programPath, const char* type)
{
    if (!type || !*type)
        return false;
    char fileClass[MAX_PATH] = "";
    if (ReadRegistryString(HKEY_CLASSES_ROOT, type, "", fileClass, sizeof fileClass) == 0)
        return false;
    std::string commandKey = std::string(fileClass) + "\\shell\\open\\command";
    char commandText[4096] = "";
    DWORD length = ReadRegistryString(HKEY_CLASSES_ROOT, commandKey.c_str(), "", commandText, sizeof commandText);
    if (length == 0)
        return false;
    if (!command || commandSize <= static_cast<int>(length))
        return false;
    std::memcpy(command, commandText, length + 1);

    std::string program = commandText;
    if (program[0] == '"') {
        size_t close = program.find('"', 1);
        if (close != std::string::npos)
            program.erase(close, 1);
        program.erase(0, 1);
    }
    size_t placeholder = program.find("\"%1\"");
    if (placeholder == std::string::npos)
        placeholder = program.find("%1");
    if (placeholder != std::string::npos) {
        program.erase(placeholder);
        if (placeholder > 1)
            program.erase(placeholder - 1);
    }
    std::string expanded = ExpandEnvironment(program);
    if (!expanded.empty())
        program = expanded;
    std::string found;
    if (SearchProgramPath(program, found))
        program = found;
    if (programPath)
        std::snprintf(programPath, MAX_PATH, "%s", program.c_str());
    return true;
}

std::string GetProgramFilePath()
{
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string GetFileVersionValue(const char* filePath, const char* valueName)
{
    if (!filePath || !valueName)
        return {};
    std::error_code ec;
    if (!std::filesystem::equivalent(filePath, GetProgramFilePath(), ec) || ec)
        return {}; // only the program file carries a version block here
    const char* value = GetVersionBlockValue(GetProgramVersionBlock(), valueName);
    return value ? value : "";
}

std::string GetVersionString(const char* valueName)
{
    return GetFileVersionValue(GetProgramFilePath().c_str(), valueName);
}

std::string GetProductVersion()
{
    std::string out;
    for (char c : GetVersionString("ProductVersion"))
        if (c != ' ')
            out += c == ',' ? '.' : c;
    return out;
}

std::string GetProductName()
{
    return GetVersionString("ProductName");
}

LANGID GetVersionLanguage()
{
    return GetProgramVersionBlock().language;
}

std::string GetVersionLanguageCode()
{
    static const struct {
        LANGID id;
        const char* code;
    } codes[] = {
        {0x407, "D"}, {0x409, "US"}, {0x809, "UK"}, {0x40C, "F"}, {0x413, "NL"},
        {0x410, "I"}, {0x411, "JP"}, {0x415, "PL"}, {0xC0A, "ES"}, {0x41D, "SKAN"},
    };
    LANGID language = GetVersionLanguage();
    for (const auto& c : codes)
        if (c.id == language)
            return c.code;
    return {};
}

bool ParseVersionNumbers(int* major, int* minor, int* release, int* build, const char* text)
{
    int v[4];
    if (!text || std::sscanf(text, "%d.%d.%d.%d", &v[0], &v[1], &v[2], &v[3]) != 4)
        return false;
    int* outs[4] = {major, minor, release, build};
    for (int i = 0; i < 4; ++i)
        if (outs[i])
            *outs[i] = v[i];
    return true;
}

HANDLE GetProcessMutex()
{
    return TheProcessMutex().handle;
}

void EnterSection(CRITICAL_SECTION* section, const char*, int, LONG)
{
    EnterCriticalSection(section);
}

void LeaveSection(CRITICAL_SECTION* section, const char*, int, LONG)
{
    LeaveCriticalSection(section);
}

CSectionScope::CSectionScope(CRITICAL_SECTION* section, const char* sourceFile, int line, LONG value)
    : m_section(section), m_sourceFile(sourceFile), m_line(line), m_value(value)
{
    EnterSection(m_section, m_sourceFile, m_line, m_value);
    m_held = true;
}

CSectionScope::~CSectionScope()
{
    Leave();
}

void CSectionScope::Leave()
{
    if (!m_held)
        return;
    m_held = false;
    LeaveSection(m_section, m_sourceFile, m_line, m_value);
    if (m_delete)
        DeleteCriticalSection(m_section);
}
