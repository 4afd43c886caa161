#include "import/InfoZip.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <zip.h>

namespace fs = std::filesystem;

namespace {

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

} // namespace

bool CInfoZip::IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const bool lastOfFolder = slash != std::string::npos && slash + 1 == name.size();
        if (part == "." || part == ".." || (part.empty() && !lastOfFolder))
            return false;
        if (slash == std::string::npos || lastOfFolder)
            return true;
        start = slash + 1;
    }
}

bool CInfoZip::Zip(const std::string& archive, const std::string& folder)
{
    std::error_code ec;
    fs::remove(archive, ec);
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!z)
        return false;
    Archive guard(z);
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        const std::string name = fs::relative(it->path(), folder).generic_string();
        zip_source_t* source = zip_source_file(z, it->path().c_str(), 0, -1);
        if (!source || zip_file_add(z, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            return false;
        }
    }
    if (ec)
        return false;
    return zip_close(guard.release()) == 0;
}

bool CInfoZip::Unzip(const std::string& archive, const std::string& folder, std::vector<std::string>* entries)
{
    int error = 0;
    Archive z(zip_open(archive.c_str(), ZIP_RDONLY, &error));
    if (!z)
        return false;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name || !IsSafeEntryName(name))
            return false;
        names.emplace_back(name);
    }
    const fs::path target = fs::path(folder);
    std::vector<char> buffer(1 << 16);
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string& name = names[size_t(i)];
        const fs::path out = target / fs::path(name);
        std::error_code ec;
        if (name.back() == '/') {
            fs::create_directories(out, ec);
            continue;
        }
        fs::create_directories(out.parent_path(), ec);
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> in(zip_fopen_index(z.get(), zip_uint64_t(i), 0), zip_fclose);
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        if (!in || !file)
            return false;
        for (zip_int64_t n; (n = zip_fread(in.get(), buffer.data(), buffer.size())) > 0;)
            file.write(buffer.data(), n);
        if (!file)
            return false;
    }
    if (entries)
        *entries = std::move(names);
    return true;
}
