// Settings that the installer or a device set-up writes and the program
// reads (and partly writes back): the set-up file of a component
// (Install.cfg, surface.ini, channelidentify.ini) and its installation file
// (installation.ini, devicemanager.dat, or the program ini). A kind code
// selects the files: bits 0-1 which files take part (1 set-up file,
// 2 installation file, 3 both, the installation file winning), bits 2-3
// equal to 4 make the program ini the installation file, bits 16-23 are the
// component number.
#pragma once

#include "platform/win32/Types.h"

#include <string>
#include <vector>

std::string GetEpgDataFolder(DWORD kind);
std::string GetInstallationIniPath(DWORD kind);
std::string GetDeviceIniPath(DWORD kind);

std::string ReadInstallationString(DWORD kind, const char* section, const char* key, const char* defaultText);
// The files a kind of installation setting is read from, found once for a
// run of reads.
struct InstallationSources {
    DWORD kind = 0;
    std::string installation, setup;
};
InstallationSources InstallationSourcesOf(DWORD kind);
std::string ReadInstallationString(const InstallationSources& from, const char* section, const char* key,
                                   const char* defaultText);
int ReadInstallationInt(DWORD kind, const char* section, const char* key, int defaultValue);
int ReadInstallationStringBuf(char* buffer, int size, DWORD kind, const char* section, const char* key,
                              const char* defaultText);
bool WriteInstallationString(DWORD kind, const char* section, const char* key, const char* value);

// Raw bytes as hexadecimal text (two lower-case digits a byte) in the
// installation file. With a null buffer *size receives the byte count.
bool ReadInstallationBinary(DWORD kind, const char* section, const char* key, void* buffer, DWORD* size);
bool WriteInstallationBinary(DWORD kind, const char* section, const char* key, const void* data, DWORD length);

// A program path (external editor, burner...): taken from a file only when
// that file can be trusted, that is owned by the superuser or the current
// user and writable by nobody else, and only when it names an absolute path
// of an executable file; otherwise the default.
std::string ReadInstallationProgramPath(DWORD kind, const char* section, const char* key, const char* defaultPath);
bool IsTrustedSettingsFile(const std::string& path);
// Starts a program directly (no shell is involved, so nothing in the path
// or the arguments is interpreted); false when it could not be started.
bool StartInstalledProgram(const std::string& program, const std::vector<std::string>& arguments);
