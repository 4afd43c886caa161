// Small queries about the running system: whether the program is in front,
// the shell's hidden-file setting, restart registration, registry reads and
// the program that opens a file type.
#pragma once

#include "platform/registry/Registry.h"
#include "platform/win32/Types.h"

#include <string>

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
