/*
 * Builds media subtype GUIDs from FOURCC codes, and fills and frees the task-memory texts of
 * plug-in information records.
 */
#include "import/ImportInterfaces.h"

#include <cstring>

GUID MediaSubtypeFromFourcc(DWORD fourcc)
{
    return GUID{fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

int FillImportPlugInInfo(ImportPlugInInfo* info, const char* handled, const char* excluded, const char* name)
{
    if (!info)
        return 0;
    // Earlier text pointers are overwritten without being freed, so a record that still holds
    // texts must go through FreeImportPlugInInfoStrings first.
    std::memset(info, 0, sizeof *info);
    info->ipi_Size = sizeof(ImportPlugInInfo);
    info->ipi_HandledExtensions = CoTaskStrDup(handled);
    info->ipi_ExcludedExtensions = CoTaskStrDup(excluded);
    info->ipi_ModuleName = CoTaskStrDup(name);
    return 1;
}

void FreeImportPlugInInfoStrings(ImportPlugInInfo* info)
{
    if (!info)
        return;
    CoTaskMemFree(info->ipi_HandledExtensions);
    CoTaskMemFree(info->ipi_ExcludedExtensions);
    CoTaskMemFree(info->ipi_ModuleName);
    // Nulled so that a second call frees nothing twice.
    info->ipi_HandledExtensions = info->ipi_ExcludedExtensions = info->ipi_ModuleName = nullptr;
}
