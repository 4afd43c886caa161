/*
 * Reads the entry names of a zip archive with libzip, closes it, and then has CInfoZip extract the
 * plainly named entries one by one into a folder.
 */
#include "mainframe/UsageArchive.h"

#include "import/InfoZip.h"

#include <zip.h>

#include <vector>

namespace {

// The entry names of the archive; false when it cannot be opened.
bool ListEntries(const std::string& archive, std::vector<std::string>* names)
{
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        return false;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    // The names are copied because libzip's pointers end with zip_close; an entry without a
    // readable name is skipped.
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(zip, zip_uint64_t(i), 0))
            names->push_back(name);
    zip_close(zip);
    return true;
}

bool IsPlainName(const std::string& name)
{
    // Either kind of slash would mean a subfolder, so such entries are left out.
    return IsSafeArchiveEntryName(name) && name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

} // namespace

// True means the archive could be listed and the unpacker loaded; skipped entries do not change
// it.
bool UnpackUsageArchive(const std::string& archive, const std::string& folder)
{
    std::vector<std::string> names;
    if (!ListEntries(archive, &names))
        return false;
    CInfoZip zip;
    if (!zip.LoadUnzipDll())
        return false;
    for (const std::string& name : names)
        if (IsPlainName(name))
            zip.UnzipFile(archive.c_str(), name.c_str(), folder.c_str());
    zip.UnloadUnzipDll();
    return true;
}
