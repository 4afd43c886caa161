#include "platform/profile/Profile.h"

#include "platform/profile/IniSyntax.h"
#include "platform/registry/CaseFold.h"
#include "platform/registry/FileStore.h"
#include "platform/win32/Errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

using namespace tev::platform;

namespace {

// An ini file as its lines, so that a write changes only the lines it must.
struct ProfileFile {
    std::vector<std::string> lines; // without line ends
    std::string eol = "\r\n";
    bool exists = false;
    int readError = 0; // errno when the file exists but could not be read
    // The lines classified once, for files only read (empty: classify each time).
    std::vector<IniLine> classified;

    // Lines of one section: the header at `header`, its body up to `end`.
    struct Span {
        size_t header;
        size_t end;
    };

    // Line i classified: the kept one, else made in `scratch`.
    const IniLine& Line(size_t i, IniLine& scratch) const
    {
        if (!classified.empty())
            return classified[i];
        scratch = ClassifyIniLine(lines[i], IniDialect::Profile);
        return scratch;
    }
    IniLine Line(size_t i) const
    {
        IniLine scratch;
        return Line(i, scratch);
    }

    // Of a file only read: each section's span by its folded name, the
    // first section of a name (empty: search the lines).
    std::unordered_map<std::string, Span> sections;

    void IndexSections()
    {
        for (size_t i = 0; i < classified.size();) {
            if (classified[i].kind != IniLineKind::Section) {
                ++i;
                continue;
            }
            size_t end = i + 1;
            while (end < classified.size() && classified[end].kind != IniLineKind::Section)
                ++end;
            sections.try_emplace(FoldCase(classified[i].name), Span{i, end});
            i = end;
        }
    }

    std::optional<Span> Find(std::string_view section) const
    {
        if (!classified.empty()) {
            const auto found = sections.find(FoldCase(section));
            return found == sections.end() ? std::nullopt : std::optional<Span>(found->second);
        }
        IniLine scratch;
        for (size_t i = 0; i < lines.size(); ++i) {
            const IniLine& l = Line(i, scratch);
            if (l.kind == IniLineKind::Section && EqualsNoCase(l.name, section)) {
                size_t end = i + 1;
                while (end < lines.size() && Line(end, scratch).kind != IniLineKind::Section)
                    ++end;
                return Span{i, end};
            }
        }
        return std::nullopt;
    }

    // The entry lines of a span, first of each key only.
    std::vector<std::pair<size_t, IniLine>> Entries(const Span& span) const
    {
        std::vector<std::pair<size_t, IniLine>> out;
        std::set<std::string> seen; // folded keys
        for (size_t i = span.header + 1; i < span.end; ++i) {
            IniLine l = Line(i);
            if (l.kind == IniLineKind::Entry && seen.insert(FoldCase(l.name)).second)
                out.emplace_back(i, std::move(l));
        }
        return out;
    }

    // Where a new line of the section goes: after its last entry (comments
    // and blank lines before the next section stay with that section).
    size_t InsertPoint(const Span& span) const
    {
        size_t at = span.header + 1;
        for (size_t i = span.header + 1; i < span.end; ++i)
            if (Line(i).kind == IniLineKind::Entry)
                at = i + 1;
        return at;
    }

    void AppendSection(std::string_view section)
    {
        if (!lines.empty() && !TrimIniBlanks(lines.back()).empty() && lines.back() != "\r")
            lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
    }

    std::string Text() const
    {
        std::string out;
        for (const auto& l : lines)
            out += l + eol;
        return out;
    }
};

std::string ProfilePath(LPCSTR fileName)
{
    std::string path = fileName ? fileName : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path.find('/') == std::string::npos) {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        std::string folder = (config && *config == '/')
                                 ? std::string(config)
                                 : std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.config";
        path = folder + "/tev4/" + path;
    }
    return path;
}

ProfileFile Load(const std::string& path)
{
    ProfileFile file;
    std::string text;
    if (path.empty())
        return file;
    if (!ReadWholeFile(path, text, &file.readError)) {
        if (file.readError == ENOENT)
            file.readError = 0;
        return file;
    }
    file.exists = true;
    size_t firstLf = text.find('\n');
    if (firstLf != std::string::npos && (firstLf == 0 || text[firstLf - 1] != '\r'))
        file.eol = "\n";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        file.lines.push_back(std::move(line));
        pos = end + 1;
    }
    return file;
}

// Files as last read, classified, while their stamps stay the same: the
// program reads its settings many times a start, each a handful of lines
// of a long file. Within a batch of reads a file whose stamp was checked
// in the batch is not checked again.
struct ReadCache {
    struct Cached {
        FileStamp stamp;
        std::shared_ptr<const ProfileFile> file;
        uint64_t checkedInBatch = 0;
    };
    std::mutex mutex;
    std::map<std::string, Cached> files;
    std::atomic<uint64_t> batches{0};
};
ReadCache& Reads()
{
    static ReadCache cache;
    return cache;
}
thread_local int t_batchDepth = 0;
thread_local uint64_t t_batch = 0;

std::shared_ptr<const ProfileFile> LoadForReading(const std::string& path)
{
    ReadCache& cache = Reads();
    if (t_batchDepth > 0) {
        std::lock_guard guard(cache.mutex);
        if (auto found = cache.files.find(path); found != cache.files.end() && found->second.checkedInBatch == t_batch)
            return found->second.file;
    }
    const FileStamp stamp = StampOf(path);
    {
        std::lock_guard guard(cache.mutex);
        if (auto found = cache.files.find(path);
            found != cache.files.end() && found->second.stamp == stamp && stamp.exists) {
            found->second.checkedInBatch = t_batchDepth > 0 ? t_batch : 0;
            return found->second.file;
        }
    }
    auto file = std::make_shared<ProfileFile>(Load(path));
    for (const std::string& line : file->lines)
        file->classified.push_back(ClassifyIniLine(line, IniDialect::Profile));
    file->IndexSections();
    // A file that changed while it was read is read again next time.
    if (file->exists && StampOf(path) == stamp) {
        std::lock_guard guard(cache.mutex);
        cache.files[path] = ReadCache::Cached{stamp, file, t_batchDepth > 0 ? t_batch : 0};
    }
    return file;
}

void ForgetRead(const std::string& path)
{
    ReadCache& cache = Reads();
    std::lock_guard guard(cache.mutex);
    cache.files.erase(path);
}

// A change of a file's lines: false when it left the file alone.
using Change = std::function<bool(ProfileFile&)>;

// Read-modify-write of one file under the lock of its path: the changes in
// order, one write when any of them changed the file.
BOOL Apply(const std::string& path, const std::vector<Change>& changes)
{
    FileLock lock(LockPathFor(path));
    ProfileFile file = Load(path);
    if (file.readError != 0) {
        // Writing now would replace the file with these changes alone.
        SetLastError(Win32ErrorFromErrno(file.readError));
        return FALSE;
    }
    const std::string before = file.Text();
    bool changed = false;
    for (const Change& change : changes)
        changed = change(file) || changed;
    // Writes that give the file back its own lines (a list emptied and
    // written again as it was) leave it in place: no rewrite, no sync.
    if (!changed || (file.exists && file.Text() == before))
        return TRUE;
    const int err = WriteFileAtomically(path, file.Text());
    ForgetRead(path);
    if (err != 0) {
        SetLastError(Win32ErrorFromErrno(err));
        return FALSE;
    }
    return TRUE;
}

// This thread's writes kept while a ProfileWriteBatch lives, by file in the
// order first written.
struct WriteBatch {
    int depth = 0;
    std::vector<std::pair<std::string, std::vector<Change>>> files;
};
thread_local WriteBatch t_writes;

BOOL Modify(LPCSTR fileName, Change change)
{
    const std::string path = ProfilePath(fileName);
    if (path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (t_writes.depth == 0)
        return Apply(path, {std::move(change)});
    auto held = std::find_if(t_writes.files.begin(), t_writes.files.end(),
                             [&](const auto& f) { return f.first == path; });
    if (held == t_writes.files.end())
        held = t_writes.files.insert(held, {path, {}});
    held->second.push_back(std::move(change));
    return TRUE;
}

// Copies a NUL list into the caller's buffer with the Windows cut rules.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    DWORD at = 0;
    for (const auto& item : items) {
        // Each text needs its NUL and the list one more.
        if (at + item.size() + 2 > size) {
            // The list may already fill the buffer to one byte before its end.
            const DWORD room = at + 2 <= size ? size - 2 - at : 0;
            std::memcpy(buffer + at, item.data(), room);
            buffer[size - 2] = '\0';
            buffer[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + at, item.data(), item.size());
        at += static_cast<DWORD>(item.size());
        buffer[at++] = '\0';
    }
    buffer[at] = '\0';
    if (at == 0 && size > 1)
        buffer[1] = '\0';
    return at;
}

DWORD CopyText(std::string_view text, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    DWORD n = static_cast<DWORD>(std::min<size_t>(text.size(), size - 1));
    if (n)
        std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

} // namespace

std::string GetProfileFilePath(LPCSTR fileName) { return ProfilePath(fileName); }

DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize,
                              LPCSTR lpFileName)
{
    const std::shared_ptr<const ProfileFile> loaded = LoadForReading(ProfilePath(lpFileName));
    const ProfileFile& file = *loaded;
    if (!lpAppName) {
        std::vector<std::string> names;
        for (size_t i = 0; i < file.lines.size(); ++i) {
            IniLine l = file.Line(i);
            if (l.kind == IniLineKind::Section &&
                std::none_of(names.begin(), names.end(), [&](const auto& n) { return EqualsNoCase(n, l.name); }))
                names.push_back(l.name);
        }
        return CopyList(names, lpReturnedString, nSize);
    }
    auto span = file.Find(lpAppName);
    if (!lpKeyName) {
        std::vector<std::string> keys;
        if (span)
            for (auto& [line, entry] : file.Entries(*span))
                keys.push_back(entry.name);
        return CopyList(keys, lpReturnedString, nSize);
    }
    if (span) {
        // The first entry of the key is its value (later ones are ignored).
        const std::string_view key = TrimIniBlanks(lpKeyName);
        IniLine scratch;
        for (size_t i = span->header + 1; i < span->end; ++i)
            if (const IniLine& entry = file.Line(i, scratch);
                entry.kind == IniLineKind::Entry && EqualsNoCase(entry.name, key))
                return CopyText(StripIniQuotes(entry.value, IniDialect::Profile), lpReturnedString, nSize);
    }
    // The default loses its trailing blanks, as on Windows.
    std::string_view fallback = lpDefault ? lpDefault : "";
    while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t'))
        fallback.remove_suffix(1);
    return CopyText(fallback, lpReturnedString, nSize);
}

UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
    char buffer[1024];
    if (GetPrivateProfileString(lpAppName, lpKeyName, "", buffer, sizeof buffer, lpFileName) == 0)
        return static_cast<UINT>(nDefault);
    errno = 0;
    long long v = std::strtoll(buffer, nullptr, 10);
    v = std::clamp<long long>(v, INT_MIN, INT_MAX);
    return static_cast<UINT>(static_cast<INT>(v));
}

DWORD GetPrivateProfileSection(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName)
{
    std::vector<std::string> items;
    if (lpAppName) {
        const std::shared_ptr<const ProfileFile> loaded = LoadForReading(ProfilePath(lpFileName));
        const ProfileFile& file = *loaded;
        if (auto span = file.Find(lpAppName)) {
            for (size_t i = span->header + 1; i < span->end; ++i) {
                IniLine l = file.Line(i);
                if (l.kind != IniLineKind::Entry)
                    continue;
                // key=value as stored: quotes kept, blanks around both gone.
                std::string_view raw = file.lines[i];
                items.push_back(raw.find('=') == std::string_view::npos ? l.name : l.name + "=" + l.value);
            }
        }
    }
    return CopyList(items, lpReturnedString, nSize);
}

DWORD GetPrivateProfileSectionNames(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName)
{
    return GetPrivateProfileString(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName)
{
    if (!lpAppName) {
        if (!lpKeyName && !lpString)
            return TRUE; // "flush the cache": there is none
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The change may run after the call (in a write batch): it owns its texts.
    const std::optional<std::string> key = lpKeyName ? std::optional<std::string>(lpKeyName) : std::nullopt;
    const std::optional<std::string> value = lpString ? std::optional<std::string>(lpString) : std::nullopt;
    return Modify(lpFileName, [section = std::string(lpAppName), key, value](ProfileFile& file) {
        auto span = file.Find(section);
        if (!key) {
            if (!span)
                return false;
            file.lines.erase(file.lines.begin() + static_cast<long>(span->header),
                             file.lines.begin() + static_cast<long>(span->end));
            return true;
        }
        if (span) {
            for (const auto& [line, entry] : file.Entries(*span)) {
                if (!EqualsNoCase(entry.name, *key))
                    continue;
                if (value)
                    file.lines[line] = entry.name + "=" + *value;
                else
                    file.lines.erase(file.lines.begin() + static_cast<long>(line));
                return true;
            }
        }
        if (!value)
            return false;
        const std::string entry = *key + "=" + *value;
        if (span) {
            file.lines.insert(file.lines.begin() + static_cast<long>(file.InsertPoint(*span)), entry);
        } else {
            file.AppendSection(section);
            file.lines.push_back(entry);
        }
        return true;
    });
}

BOOL WritePrivateProfileSection(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName)
{
    if (!lpAppName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!lpString)
        return WritePrivateProfileString(lpAppName, nullptr, nullptr, lpFileName);
    std::vector<std::string> items;
    for (LPCSTR p = lpString; *p; p += std::strlen(p) + 1)
        items.emplace_back(p);
    return Modify(lpFileName, [section = std::string(lpAppName), items](ProfileFile& file) {
        auto span = file.Find(section);
        if (!span) {
            file.AppendSection(section);
            file.lines.insert(file.lines.end(), items.begin(), items.end());
            return true;
        }
        // The old body up to its last entry goes; blank lines and comments
        // that lead to the next section stay.
        const size_t last = file.InsertPoint(*span);
        file.lines.erase(file.lines.begin() + static_cast<long>(span->header + 1),
                         file.lines.begin() + static_cast<long>(last));
        file.lines.insert(file.lines.begin() + static_cast<long>(span->header + 1), items.begin(), items.end());
        return true;
    });
}

BOOL EmptyPrivateProfile(LPCSTR lpFileName)
{
    return Modify(lpFileName, [](ProfileFile& file) {
        const bool had = !file.lines.empty();
        file.lines.clear();
        file.eol = ProfileFile().eol;
        return had || !file.exists;
    });
}

ProfileReadBatch::ProfileReadBatch()
{
    if (t_batchDepth++ == 0)
        t_batch = ++Reads().batches;
}

ProfileReadBatch::~ProfileReadBatch() { --t_batchDepth; }

ProfileWriteBatch::ProfileWriteBatch() { ++t_writes.depth; }

ProfileWriteBatch::~ProfileWriteBatch() { Commit(); }

BOOL ProfileWriteBatch::Commit()
{
    if (m_ended)
        return TRUE;
    m_ended = true;
    if (--t_writes.depth > 0)
        return TRUE;
    const auto files = std::move(t_writes.files);
    t_writes.files.clear();
    BOOL written = TRUE;
    for (const auto& [path, changes] : files)
        if (!Apply(path, changes))
            written = FALSE;
    return written;
}
