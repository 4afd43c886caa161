/*
 * Packs files into zip archives and takes entries out of them again, to disk or to memory, through
 * libzip. Both packing calls build a list of (path, entry name) pairs and hand it to Pack. The
 * calls that unpack to disk meet in Extract, which parses the central directory itself to compare
 * byte ranges, picks and checks entries, writes numbered part files and then renames them.
 * ReadEntry goes its own way and fills a string. The load and unload calls only keep process-wide
 * use counters and flags; packed and unpacked names gather in one shared list.
 */
#include "import/InfoZip.h"

#include "core/Logger.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Shared by every object in the process. Packing and unpacking count apart, so one object may hold
// one side while another holds the other.
std::atomic<int> g_zipUsers{0}, g_unzipUsers{0};

// Raises the side's use counter; false (counter left raised until the
// unload) when another object already holds it.
bool Claim(std::atomic<int>& users, bool& counted)
{
    // An object is counted once however often it loads. The first object raises 0 to 1 and gets
    // true; a second raises 1 to 2 and gets false.
    if (!counted) {
        counted = true;
        if (++users >= 2)
            return false;
    }
    return true;
}

void Unclaim(std::atomic<int>& users, bool& counted)
{
    // The flag lets an object give back only what it counted itself, so a repeated unload, such as
    // the one in the destructor, does not lower another object's count.
    if (counted && users > 0)
        --users;
    counted = false;
}

unsigned LibraryVersion()
{
    unsigned major = 0, minor = 0;
    // Only the first two numbers are read: "1.10.1" gives 110. Text that does not match leaves
    // zeros.
    std::sscanf(zip_libzip_version(), "%u.%u", &major, &minor);
    return major * 100 + minor;
}

// Lets the early returns of Extract and ReadEntry close the archive; zip_discard drops it without
// writing anything back.
struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Deflate gives at most about 1032 bytes per byte; an archive that claims
// more than this in all is not a backup of ours.
constexpr uint64_t kMaxExpansion = 1100;

// Reads a little-endian number of up to 8 bytes, highest byte first: 34 12 gives 0x1234. The
// caller makes sure that the bytes exist.
uint64_t Le(const unsigned char* p, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Where each entry's local header and data lie, from the central directory
// (zip64 included); nothing when the directory cannot be read whole.
std::optional<std::vector<std::pair<uint64_t, uint64_t>>> EntrySpans(const char* archive)
{
    std::ifstream in(archive, std::ios::binary);
    // Gives exactly n bytes or an empty vector. The clear comes first because a stream that has
    // failed once would refuse later seeks.
    const auto read = [&](uint64_t at, size_t n) {
        std::vector<unsigned char> bytes(n);
        in.clear();
        in.seekg(std::streamoff(at));
        return in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(n)) ? bytes
                                                                                  : std::vector<unsigned char>();
    };
    in.seekg(0, std::ios::end);
    const uint64_t size = uint64_t(in.tellg());
    if (!in || size < 22)
        return std::nullopt;
    // The end record is 22 bytes plus a comment of at most 65535, so it must start within the last
    // 65557 bytes.
    const uint64_t tailStart = size > 65557 ? size - 65557 : 0;
    const std::vector<unsigned char> tail = read(tailStart, size_t(size - tailStart));
    uint64_t eocd = UINT64_MAX;
    // Searches backwards from the last place where 22 bytes still fit: a tail of 100 bytes is
    // tried from index 78 down. The fixed fields read below therefore lie inside the tail.
    for (size_t i = tail.size() - 22 + 1; i-- > 0;)
        if (Le(&tail[i], 4) == 0x06054b50) {
            eocd = i;
            break;
        }
    if (eocd == UINT64_MAX)
        return std::nullopt;
    uint64_t count = Le(&tail[eocd + 10], 2), cdSize = Le(&tail[eocd + 12], 4), cdAt = Le(&tail[eocd + 16], 4);
    // A field filled with ones means that the real value is in the zip64 record. Its 20-byte
    // locator stands right before the end record and gives that record's position.
    if ((count == 0xFFFF || cdSize == 0xFFFFFFFF || cdAt == 0xFFFFFFFF) && eocd >= 20 &&
        Le(&tail[eocd - 20], 4) == 0x07064b50) {
        const std::vector<unsigned char> z64 = read(Le(&tail[eocd - 20 + 8], 8), 56);
        if (z64.empty() || Le(z64.data(), 4) != 0x06064b50)
            return std::nullopt;
        count = Le(&z64[32], 8), cdSize = Le(&z64[40], 8), cdAt = Le(&z64[48], 8);
    }
    // Compared by subtraction, since cdAt + cdSize could wrap round with 64-bit values.
    if (cdAt > size || cdSize > size - cdAt)
        return std::nullopt;
    const std::vector<unsigned char> cd = read(cdAt, size_t(cdSize));
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    size_t at = 0;
    for (uint64_t n = 0; n < count; ++n) {
        // A false count does no harm to the loop: it ends at the first record that does not fit or
        // lacks its signature.
        if (at + 46 > cd.size() || Le(&cd[at], 4) != 0x02014b50)
            return std::nullopt;
        uint64_t packed = Le(&cd[at + 20], 4), unpacked = Le(&cd[at + 24], 4), local = Le(&cd[at + 42], 4);
        const size_t nameLength = Le(&cd[at + 28], 2), extraLength = Le(&cd[at + 30], 2),
                     commentLength = Le(&cd[at + 32], 2);
        const size_t next = at + 46 + nameLength + extraLength + commentLength;
        if (next > cd.size())
            return std::nullopt;
        // The zip64 field holds, in order, those of the three that did not fit.
        const size_t extraEnd = at + 46 + nameLength + extraLength;
        // Walks the extra fields, each with a 4-byte head. If only the local offset overflowed,
        // the zip64 field holds just that one value, so v moves on only for values really taken
        // from it.
        for (size_t e = at + 46 + nameLength; e + 4 <= extraEnd;) {
            const size_t id = Le(&cd[e], 2), length = Le(&cd[e + 2], 2);
            // A field may claim more than the extra area holds.
            const size_t fieldEnd = std::min(e + 4 + length, extraEnd);
            size_t v = e + 4;
            if (id == 1)
                for (uint64_t* field : {&unpacked, &packed, &local})
                    if (*field == 0xFFFFFFFF && v + 8 <= fieldEnd)
                        *field = Le(&cd[v], 8), v += 8;
            e += 4 + length;
        }
        const std::vector<unsigned char> header = read(local, 30);
        if (header.empty() || Le(header.data(), 4) != 0x04034b50)
            return std::nullopt;
        // The name and extra lengths are taken from the local header, as they may differ from the
        // directory's. With local 0, a name of 8 and no extra, data starts at 38; 100 packed bytes
        // give the span 0 to 138.
        const uint64_t data = local + 30 + Le(&header[26], 2) + Le(&header[28], 2);
        if (data > cdAt || packed > cdAt - data)
            return std::nullopt;
        spans.emplace_back(local, data + packed);
        at = next;
    }
    return spans;
}

// True when two entries share bytes: one stream unpacked under many names.
bool EntriesOverlap(std::vector<std::pair<uint64_t, uint64_t>> spans)
{
    // Once sorted by start, comparing neighbours is enough: if any two spans overlap, some
    // neighbouring pair does too. Spans 0-138 and 138-200 only touch and pass; 0-138 and 100-200
    // overlap.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second)
            return true;
    return false;
}

// Free bytes of the file system the folder (or its nearest existing parent)
// lies on.
uint64_t FreeBytesBelow(std::filesystem::path folder)
{
    std::error_code ec;
    // A relative path with no existing part ends up empty and is then measured at the current
    // folder.
    while (!folder.empty() && !std::filesystem::exists(folder, ec))
        folder = folder.parent_path();
    const std::filesystem::space_info space = std::filesystem::space(folder.empty() ? "." : folder, ec);
    // An error counts as no space, so Extract refuses any archive that claims at least one byte.
    return ec ? 0 : uint64_t(space.available);
}

} // namespace

bool IsSafeArchiveEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos)
        return false;
    // Compares whole components: "a..b/c" passes, while "a/../b" is refused even though it would
    // stay inside.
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
    // Only GetZipVersion asks for this flag; packing does not depend on it.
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
    // Packed names are in this list too and go with it, as do the pointers GetReportedFile gave
    // out.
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
    // The pointer belongs to the list and holds only until the list next changes. Names add up
    // over calls: after packing two files, the next call's first name is at index 2.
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
    // An error in the walk ends the loop and is kept in ec, so a half-listed tree is never packed.
    // Only regular files are listed; an empty folder leaves no entry.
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
        // Overwriting means that a later file with the same entry name replaces the earlier one,
        // as when Zip gets a/x.txt and b/x.txt.
        ok = source && zip_file_add(z, entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0;
        if (!ok) {
            // The archive takes over the source only when the add succeeds; until then it must be
            // freed here.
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
    // The archive is written only now, so the source files must last until this call. A failed
    // close leaves the handle open, hence the discard.
    return zip_close(z) == 0 ? 1 : (zip_discard(z), 0);
}

// Extracts every entry (or the one named) below the folder. Everything is
// checked before anything is written: each entry's name, that no two
// entries share their bytes, and that what the archive claims fits the
// expansion deflate can give and the free disk. Entries are written beside
// their targets and put in place only when all of them were read whole, so
// a stopped unpack leaves nothing behind.
int CInfoZip::Extract(const char* archive, const std::unordered_set<std::string>* only, const char* folder)
{
    if (!archive || !folder)
        return 0;
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> z(zip_open(archive, ZIP_RDONLY, &error));
    if (!z)
        return 0;
    // Covers the whole archive even when few entries are wanted, so an overlap among the others
    // refuses it as well.
    const auto spans = EntrySpans(archive);
    if (!spans || EntriesOverlap(*spans)) {
        TracePrintf("CInfoZip: %s has entries that share their data or no readable directory\n", archive);
        return 0;
    }
    const zip_int64_t entries = zip_get_num_entries(z.get(), 0);
    std::vector<std::pair<zip_uint64_t, uint64_t>> chosen; // entry and its claimed size
    uint64_t claimed = 0;
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(z.get(), zip_uint64_t(i), 0);
        zip_stat_t stat;
        if (!name || zip_stat_index(z.get(), zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return 0;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(z.get(), zip_uint64_t(i), 0, &system, &attributes);
        // Unix keeps the file mode in the upper 16 bits: 0120777 masks to 0120000, a link, and
        // 0100644 to 0100000, a regular file.
        const bool link = system == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0170000) == 0120000;
        // Comes before the name check, so a refused name stops the call only if that entry was
        // asked for.
        if (only && !only->count(name))
            continue;
        if (!IsSafeArchiveEntryName(name) || link) {
            TracePrintf("CInfoZip: refused entry %s of %s\n", name, archive);
            return 0;
        }
        chosen.emplace_back(zip_uint64_t(i), stat.size);
        // Stops at the largest value instead of wrapping to a small sum that would pass the limits
        // below.
        claimed += std::min<uint64_t>(stat.size, UINT64_MAX - claimed);
    }
    // A missing name gives too few entries and a name stored twice gives too many; both are
    // refused.
    if (only && chosen.size() != only->size())
        return 0;
    std::error_code ec;
    const uint64_t archiveSize = std::filesystem::file_size(archive, ec);
    // Dividing avoids an overflow. An archive of 1000 bytes may claim up to 1101099 bytes; at
    // 1101100 the quotient is 1001 and it is refused.
    if (ec || claimed / kMaxExpansion > archiveSize || claimed > FreeBytesBelow(folder)) {
        TracePrintf("CInfoZip: %s claims %llu bytes, more than it can hold or the disk takes\n", archive,
                    static_cast<unsigned long long>(claimed));
        return 0;
    }
    // Runs after the checks, so a refused archive calls neither hook.
    PrepareUnpack();
    const std::filesystem::path base(folder);
    struct Written {
        std::filesystem::path part, target;
        std::string name;
    };
    std::vector<Written> written;
    const auto fail = [&](const std::string& name) {
        OnEntryUnpacked(name, true);
        for (const Written& w : written)
            std::filesystem::remove(w.part, ec);
        return 0;
    };
    for (const auto& [i, size] : chosen) {
        const std::string name = zip_get_name(z.get(), i, 0);
        // back() needs a name that is not empty, which IsSafeArchiveEntryName has ensured.
        const bool isFolder = name.back() == '/';
        if (isFolder && !m_useFolderNames)
            continue;
        const std::filesystem::path target = base / (m_useFolderNames ? std::filesystem::path(name)
                                                                      : std::filesystem::path(name).filename());
        if (isFolder) {
            std::filesystem::create_directories(target, ec);
            continue;
        }
        // The result is not tested here: without the folder the part cannot be opened, and the
        // entry fails below.
        std::filesystem::create_directories(target.parent_path(), ec);
        zip_file_t* file = zip_fopen_index(z.get(), i, 0);
        if (!file)
            return fail(name);
        // Numbered, so that entries with one target do not share a part.
        std::filesystem::path part = target;
        part += "." + std::to_string(written.size()) + ".unpacking";
        // Listed before it is opened, so that fail also removes a part that was only half written.
        written.push_back({part, target, name});
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        char buffer[65536];
        zip_int64_t n = 0;
        uint64_t total = 0;
        // Stops once the data passes its claim. With 10 bytes claimed and 100000 present, at most
        // one buffer of 65536 is written before the totals differ.
        while (out && total <= size && (n = zip_fread(file, buffer, sizeof buffer)) > 0) {
            out.write(buffer, n);
            total += uint64_t(n);
        }
        zip_fclose(file);
        // Closed before the test, because a failed flush shows in the stream state only then.
        out.close();
        if (n < 0 || !out || total != size)
            return fail(name);
    }
    // Renames in archive order, so of two entries with one target the later stays. A name is
    // reported once its file is in place.
    for (const Written& w : written) {
        std::filesystem::rename(w.part, w.target, ec);
        if (ec)
            return fail(w.name);
        m_reported.push_back(w.name);
        OnEntryUnpacked(w.name, false);
    }
    return 1;
}

int CInfoZip::Unzip(const char* archive, const char* folder) { return Extract(archive, nullptr, folder); }

bool CInfoZip::UnzipFile(const char* archive, const char* entry, const char* folder)
{
    if (!entry)
        return false;
    const std::unordered_set<std::string> only{entry};
    return Extract(archive, &only, folder) == 1;
}

bool CInfoZip::ReadEntry(const char* archive, const char* entry, uint64_t limit, std::string* data)
{
    if (!data)
        return false;
    // Cleared first, so each later failure leaves the caller with an empty string.
    data->clear();
    if (!archive || !entry || !IsSafeArchiveEntryName(entry))
        return false;
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> z(zip_open(archive, ZIP_RDONLY, &error));
    if (!z)
        return false;
    const zip_int64_t index = zip_name_locate(z.get(), entry, 0);
    zip_stat_t stat;
    // The limit is tested before the string is sized, so a huge claim cannot cause a huge
    // allocation. A negative index ends the test before stat is read.
    if (index < 0 || zip_stat_index(z.get(), zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        stat.size > limit) {
        m_lastError = index < 0 ? kEntryMissing : 0;
        return false;
    }
    zip_file_t* file = zip_fopen_index(z.get(), zip_uint64_t(index), 0);
    if (!file)
        return false;
    data->assign(size_t(stat.size), '\0');
    // One byte beyond the claim shows data longer than its entry says.
    std::string extra(1, '\0');
    const zip_int64_t read = stat.size ? zip_fread(file, data->data(), stat.size) : 0;
    const zip_int64_t more = zip_fread(file, extra.data(), 1);
    zip_fclose(file);
    // For a claim of 5 bytes, data of 3 fails on the first read, and data of 7 fails because one
    // more byte arrives.
    if (read != zip_int64_t(stat.size) || more != 0) {
        data->clear();
        return false;
    }
    return true;
}

int CInfoZip::UnzipFiles(const char* archive, const std::vector<std::string>& entries, const char* folder)
{
    // The set drops repeated names, which would otherwise upset the count check in Extract. An
    // empty list is answered here, since Extract would choose nothing and report success.
    const std::unordered_set<std::string> only(entries.begin(), entries.end());
    return only.empty() ? 0 : Extract(archive, &only, folder);
}
