#include "core/SystemQueries.h"

#include "core/PathNames.h"
#include "platform/win32/Errors.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool (*)()> g_foregroundQuery{nullptr};

std::mutex g_restartMutex;
std::string g_restartCommandLine;
DWORD g_restartFlags = 0;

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
        std::string native = ForwardSlashes(name);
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

bool IsAppInForeground()
{
    bool (*query)() = g_foregroundQuery.load();
    return query && query();
}

void SetForegroundQuery(bool (*query)()) { g_foregroundQuery = query; }

bool IsHiddenFilesShown(int kind)
{
    static const char* const key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\";
    switch (kind) {
    case 1: return ReadRegistryDword(HKEY_CURRENT_USER, key, "ShowSuperHidden") != 0;
    case 2: return ReadRegistryDword(HKEY_CURRENT_USER, key, "Hidden") == 1;
    default: return false;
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
