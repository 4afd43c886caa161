// The program file's version block, compiled in: the values the
// program-file queries read (company and internal name name the registry
// key of the logging settings, product version and language go into files).
#pragma once

#include "platform/win32/Types.h"

struct VersionBlock {
    const char* companyName;
    const char* internalName;
    const char* productName;
    const char* productVersion; // "4, 0, 0, 1" style, as in a version resource
    const char* fileVersion;
    const char* fileDescription;
    const char* legalCopyright;
    const char* originalFilename;
    LANGID language;
    WORD codePage;
    DWORD fileVersionMS;
    DWORD fileVersionLS;
};

// The running program's block.
const VersionBlock& GetProgramVersionBlock();

// The string value `name` of the block (CompanyName, InternalName,
// ProductName, ProductVersion, FileVersion, FileDescription, LegalCopyright,
// OriginalFilename);
// null for other names.
const char* GetVersionBlockValue(const VersionBlock& block, const char* name);
