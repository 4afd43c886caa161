// Video off optical and removable drives copied to the hard disk before it
// is loaded for editing: a single file, or the title set of a DVD (or the
// whole disc) into a folder named after the disc, its parts joined into
// one file when the explorer shows the DVD; the module that plays a 3D
// transition file, and the import statistics of loaded files.
#pragma once

#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

#include "core/ServiceCall.h"

#include <string>

// The title set (or the whole disc) of a DVD title file copied to the hard
// disk. 0: the source is no complete title set or the user declined (the
// caller goes on as for any file); 1: handled, with *copied true and
// *target naming the file to load when the copy is there.
int ImportDvdFolder(const char* source, std::string* target, bool* copied);
// A file of a CD-ROM copied into the export folder (a DVD title set as
// above): S_OK with the copy's path, E_FAIL, or E_ABORT when cancelled.
HRESULT CopyFromCdrom(const char* source, std::string* copy);
// A file of a removable drive copied into a folder (the remembered one,
// the export folder for an unattended load, else one the user picks).
HRESULT CopyFromRemovableDrive(const char* source, std::string* copy, DWORD loadOptions);
// The module of a 3D transition file kind (206 morph, 207 tiles) below the
// program's "RegModule" folder; empty for other kinds.
std::string GetTransitionModulePath(int32_t fileKind);
// One use of the file's kind in the import statistics ("IMPORT_TYPES").
void CountImportType(const char* path);
// The key CountImportType counts: the extension, with "_Surround" for more
// than two channels, "-jpx" for a picture with its ".jpx", "_Demo" for a
// demo movie.
std::string ImportTypeKey(const char* path);

// The loader's entries for the copies, the transition modules and the
// statistics.
void InstallDvdCopies();
void RemoveDvdCopies();
