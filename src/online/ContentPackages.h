// Content packages (".MTP", ".MIS"): zip archives whose "task.ini" says
// how they install. The user sees the package's name and tasks and agrees
// before anything runs; the script is unpacked into a private folder of its
// own, removed afterwards.
#pragma once

#include "online/TaskIniParser.h"

#include <string>

// The interpreter of packages: one task kind more, which asks to close the
// companion program.
class CZIWTaskIniParser : public CTaskIniParser {
public:
    bool RunTask() override;
    virtual bool Task_CloseZIW(const std::string& section);
    bool CloseCompanion() const { return m_closeCompanion; }

private:
    bool m_closeCompanion = false;
};

int IsContentPackageFile(const char* fileName);
int IsContentPackageOrZip(const char* fileName);
// How a package install ended: its own script loaded and run (whatever it
// did), the user declined its tasks, or it was no package with a script
// (no such file, another kind of file, a damaged archive).
enum class PackageInstall { Installed, Declined, Unreadable };
PackageInstall RunContentPackage(const char* path, uint8_t* closeOrOpened);
// 1 when installed, else 0.
int InstallContentPackage(const char* path, uint8_t* closeOrOpened);
// A plain archive unpacked beside itself; false when it could not be.
bool ExtractArchiveInPlace(const std::string& path);
// The package's preview picture (the entry of its title with ".JPG", at
// most 8 MiB) written to a new file of the program's private cache folder
// (mode 0700), named by the program, never by the archive; `out` gets its
// path, or is emptied when the package has no such picture. The caller
// removes the file once read.
bool ExtractPackagePreview(std::string* out, const std::string& path);
// File > "Importa backup file multimediali".
void ImportMediaBackup();
