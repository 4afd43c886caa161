#include "import/InfoZip.h"

#include "core/Logger.h"

#include <zip.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

std::atomic<int> g_zipUsers{0}, g_unzipUsers{0};

// Raises the side's use counter; false (counter left raised until the
// unload) when another object already holds it.
bool Claim(std::atomic<int>& users, bool& counted)
{
    if (!counted) {
        counted = true;
        if (++users >= 2)
            return false;
    }
    return true;
}

void Unclaim(std::atomic<int>& users, bool& counted)
{
    if (counted && users > 0)
        --users;
    counted = false;
}

unsigned LibraryVersion()
{
    unsigned major = 0, minor = 0;
    std::sscanf(zip_libzip_version(), "%u.%u", &major, &minor);
    return major * 100 + minor;
}

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

} // namespace

bool IsSafeArchiveEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos)
        return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == "..")
            return false;
    return true;
}

CInfoZip::~CInfoZip() { UnloadAll(); }

int CInfoZip::LoadZipDll()
{
    if (!Claim(g_zipUsers, m_zipCounted))
        return 0;
    m_zipLoaded = true;
    return 1;
}

int CInfoZip::LoadUnzipDll()
{
    if (!Claim(g_unzipUsers, m_unzipCounted))
        return 0;
    m_unzipLoaded = true;
    return 1;
}

int CInfoZip::UnloadZipDll()
{
    m_zipLoaded = false;
    Unclaim(g_zipUsers, m_zipCounted);
    return 1;
}

int CInfoZip::UnloadUnzipDll()
{
    m_unzipLoaded = false;
    Unclaim(g_unzipUsers, m_unzipCounted);
    m_reported.clear();
    return 1;
}

int CInfoZip::UnloadAll() { return UnloadZipDll() & UnloadUnzipDll(); }

unsigned CInfoZip::GetZipVersion()
{
    if (!m_zipLoaded) {
        m_lastError = kNotLoaded;
        return 0;
    }
    return LibraryVersion();
}

unsigned CInfoZip::GetUnzipVersion()
{
    if (!m_unzipLoaded) {
        m_lastError = kNotLoaded;
        return 0;
    }
    return LibraryVersion();
}

const char* CInfoZip::GetReportedFile(int index) const
{
    return index >= 0 && index < int(m_reported.size()) ? m_reported[size_t(index)].c_str() : nullptr;
}

int CInfoZip::Zip(const char* archive, const char* const* names, int count)
{
    if (!archive || (!names && count > 0))
        return 0;
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < count; ++i)
        files.emplace_back(names[i], std::filesystem::path(names[i]).filename().string());
    return Pack(archive, files);
}

int CInfoZip::ZipFolder(const char* archive, const char* folder)
{
    if (!archive || !folder)
        return 0;
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            files.emplace_back(it->path().string(), fs::relative(it->path(), folder).generic_string());
    return ec ? 0 : Pack(archive, files);
}

int CInfoZip::Pack(const char* archive, const std::vector<std::pair<std::string, std::string>>& files)
{
    int error = 0;
    zip_t* z = zip_open(archive, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return 0;
    bool ok = true;
    for (const auto& [path, entry] : files) {
        zip_source_t* source = zip_source_file(z, path.c_str(), 0, -1);
        ok = source && zip_file_add(z, entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0;
        if (!ok) {
            if (source)
                zip_source_free(source);
            break;
        }
        m_reported.push_back(entry);
    }
    if (!ok) {
        TracePrintf("CInfoZip::Zip: %s\n", zip_strerror(z));
        zip_discard(z);
        std::remove(archive);
        return 0;
    }
    return zip_close(z) == 0 ? 1 : (zip_discard(z), 0);
}

// Extracts every entry (or the one named) below the folder: each entry is
// checked first and nothing is written when any of them is unsafe.
int CInfoZip::Extract(const char* archive, const char* only, const char* folder)
{
    if (!archive || !folder)
        return 0;
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> z(zip_open(archive, ZIP_RDONLY, &error));
    if (!z)
        return 0;
    const zip_int64_t entries = zip_get_num_entries(z.get(), 0);
    std::vector<zip_uint64_t> chosen;
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(z.get(), zip_uint64_t(i), 0);
        if (!name)
            return 0;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(z.get(), zip_uint64_t(i), 0, &system, &attributes);
        const bool link = system == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0170000) == 0120000;
        if (only && std::string(name) != only)
            continue;
        if (!IsSafeArchiveEntryName(name) || link) {
            TracePrintf("CInfoZip: refused entry %s of %s\n", name, archive);
            return 0;
        }
        chosen.push_back(zip_uint64_t(i));
    }
    if (only && chosen.empty())
        return 0;
    const std::filesystem::path base(folder);
    for (zip_uint64_t i : chosen) {
        const std::string name = zip_get_name(z.get(), i, 0);
        const std::filesystem::path target = base / name;
        std::error_code ec;
        if (name.back() == '/') {
            std::filesystem::create_directories(target, ec);
            continue;
        }
        std::filesystem::create_directories(target.parent_path(), ec);
        zip_file_t* file = zip_fopen_index(z.get(), i, 0);
        if (!file)
            return 0;
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        char buffer[65536];
        zip_int64_t n = 0;
        while (out && (n = zip_fread(file, buffer, sizeof buffer)) > 0)
            out.write(buffer, n);
        zip_fclose(file);
        if (n < 0 || !out)
            return 0;
        m_reported.push_back(name);
    }
    return 1;
}

int CInfoZip::Unzip(const char* archive, const char* folder) { return Extract(archive, nullptr, folder); }

bool CInfoZip::UnzipFile(const char* archive, const char* entry, const char* folder)
{
    return entry && Extract(archive, entry, folder) == 1;
}
