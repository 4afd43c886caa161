/*
 * Serves the version block compiled into the program and looks up its strings by the key names of
 * a version resource.
 */
#include "platform/win32/VersionInfo.h"

#include "Version.h"

#include <strings.h>

const VersionBlock& GetProgramVersionBlock()
{
    // Each packed DWORD holds its first part in the high 16 bits, so major 4 and minor 2 give
    // 0x00040002.
    static const VersionBlock block{
        TEV_COMPANY_NAME,
        TEV_INTERNAL_NAME,
        TEV_PRODUCT_NAME,
        TEV_PRODUCT_VERSION,
        TEV_FILE_VERSION,
        TEV_FILE_DESCRIPTION,
        TEV_LEGAL_COPYRIGHT,
        TEV_ORIGINAL_FILENAME,
        TEV_LANGUAGE,
        TEV_CODE_PAGE,
        (TEV_VERSION_MAJOR << 16) | TEV_VERSION_MINOR,
        (TEV_VERSION_PATCH << 16) | TEV_VERSION_TWEAK,
    };
    return block;
}

const char* GetVersionBlockValue(const VersionBlock& block, const char* name)
{
    if (!name)
        return nullptr;
    struct Entry {
        const char* key;
        const char* value;
    };
    const Entry entries[] = {
        {"CompanyName", block.companyName},       {"InternalName", block.internalName},
        {"ProductName", block.productName},       {"ProductVersion", block.productVersion},
        {"FileVersion", block.fileVersion},       {"FileDescription", block.fileDescription},
        {"LegalCopyright", block.legalCopyright}, {"OriginalFilename", block.originalFilename},
    };
    // Keys match without regard to case, so "companyname" finds CompanyName. The pointer returned
    // is the block's own, not a copy to free.
    for (const Entry& e : entries)
        if (strcasecmp(e.key, name) == 0)
            return e.value;
    return nullptr;
}
