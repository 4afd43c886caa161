// Small queries about the running system and the program file: the Windows
// version the program reports, registry reads, the program that opens a
// file type, the shell's hidden-file setting, restart registration, the
// program's version block, and critical sections entered with caller
// information.
#pragma once

#include "platform/registry/Registry.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Types.h"

#include <string>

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

// Whether the foreground window belongs to this process. The window layer
// installs the query; without windows the answer is false.
bool IsAppInForeground();
void SetForegroundQuery(bool (*query)());

// kind 1: "ShowSuperHidden" is not 0; kind 2: "Hidden" is 1; else false.
bool IsHiddenFilesShown(int kind);

// Keeps the command line a restarted program gets; E_INVALIDARG beyond
// 2048 characters.
HRESULT RegisterForRestart(const std::string& commandLine, DWORD flags);
// The registered command line and flags (empty before any registration).
std::string GetRestartCommandLine(DWORD* flags = nullptr);

// The string length of a non-empty REG_SZ/REG_EXPAND_SZ value; otherwise 0
// and an empty buffer. 0 without touching a null or zero-sized buffer.
DWORD ReadRegistryString(HKEY root, const char* subKey, const char* valueName, char* buffer, DWORD sizeBytes);
DWORD ReadRegistryDword(HKEY root, const char* subKey, const char* valueName);

// The command that opens a file type (HKEY_CLASSES_ROOT\<type> names the
// class, <class>\shell\open\command the command) into `command` (room for
// commandSize bytes), and the program itself, found on PATH, into
// programPath (MAX_PATH) when given.
bool GetAssociatedProgram(char* command, int commandSize, char* programPath, const char* type);

// Version block values of a file: the running program's block for the
// program file, nothing for other files.
std::string GetFileVersionValue(const char* filePath, const char* valueName);
std::string GetVersionString(const char* valueName);
std::string GetProductVersion(); // "4.0.0.1"
std::string GetProductName();
LANGID GetVersionLanguage();
std::string GetVersionLanguageCode(); // "I" for Italian...
bool ParseVersionNumbers(int* major, int* minor, int* release, int* build, const char* text);
// The running program file.
std::string GetProgramFilePath();

// A process-wide mutex (not owned) that lives from static initialisation
// to exit; the video plug-in host serialises on it.
HANDLE GetProcessMutex();

// Critical sections entered with the caller's source position; file, line
// and value are for diagnostics only.
void EnterSection(CRITICAL_SECTION* section, const char* sourceFile, int line, LONG value);
void LeaveSection(CRITICAL_SECTION* section, const char* sourceFile, int line, LONG value);

class CSectionScope {
public:
    CSectionScope(CRITICAL_SECTION* section, const char* sourceFile, int line, LONG value);
    ~CSectionScope();
    CSectionScope(const CSectionScope&) = delete;
    CSectionScope& operator=(const CSectionScope&) = delete;

    // Leaves the section (once; the destructor leaves it otherwise) and
    // deletes it when the delete flag is set.
    void Leave();
    void SetDeleteFlag(bool deleteSection) { m_delete = deleteSection; }

private:
    CRITICAL_SECTION* m_section;
    const char* m_sourceFile;
    int m_line;
    LONG m_value;
    bool m_delete = false;
    bool m_held = false;
};
