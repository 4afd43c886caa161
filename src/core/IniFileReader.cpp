#include "core/IniFileReader.h"

#include "platform/profile/IniSyntax.h"
#include "platform/registry/FileStore.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

using tev::platform::ClassifyIniLine;
using tev::platform::IniDialect;
using tev::platform::IniLineKind;
using tev::platform::kIniMaxLine;

namespace {

constexpr int kMaxIncludeLevel = 5;
constexpr size_t kWorkBuffer = 10240;

// ASCII capitals folded to small letters, then unsigned byte order.
int CompareNoCase(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The name a section argument gives, read like a header line: "[Video]" and
// "Video" both name "Video".
std::string HeaderName(std::string_view text)
{
    if (!text.empty() && text[0] == '[') {
        text.remove_prefix(1);
        text = text.substr(0, text.find(']'));
    }
    std::string name;
    for (char c : text)
        if (c != '[')
            name += c;
    return name;
}

std::string_view Unquoted(const std::string& value) { return tev::platform::StripIniQuotes(value, IniDialect::Reader); }

// Copies at most size - 1 characters and a zero; returns the count copied.
int CopyOut(std::string_view text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    if (n)
        std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

std::string FolderOfPath(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Slashed(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Splits file text the way reading it line by line with a work buffer of
// 10,240 bytes does: CR LF reads as LF, and a longer physical line comes in
// pieces of 10,239 characters, each of which counts as a line.
std::vector<std::string> SplitFileText(const std::string& raw)
{
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            text += raw[i];
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        size_t end = (lf == std::string::npos) ? text.size() : lf + 1; // the piece keeps its LF
        end = std::min(end, pos + kIniMaxLine);
        std::string piece = text.substr(pos, end - pos);
        if (!piece.empty() && piece.back() == '\n')
            piece.pop_back();
        lines.push_back(std::move(piece));
        pos = end;
    }
    return lines;
}

// What the include lines of one opened file may reach: files inside the
// opened file's folder (symbolic links resolved, so no include leaves it),
// at most kMaxIncludedFiles of them and kMaxWholeFileBytes of text in all,
// however the includes fan out.
struct IncludeScope {
    std::filesystem::path folder; // canonical
    int files = 0;
    size_t bytes = 0;

    static constexpr int kMaxIncludedFiles = 64;

    bool Admits(const std::filesystem::path& file) const
    {
        if (folder.empty() || files >= kMaxIncludedFiles)
            return false;
        auto [end, rest] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
        return end == folder.end() && rest != file.end();
    }
};

// Reads a file's lines with its include lines replaced. `level` is the
// file's own include depth (0 for the opened file).
void ReadExpanded(const std::string& path, int level, IncludeScope& scope, std::vector<std::string>& out)
{
    std::string raw;
    if (!tev::platform::ReadWholeFile(path, raw) || scope.bytes + raw.size() > tev::platform::kMaxWholeFileBytes)
        return;
    scope.bytes += raw.size();
    for (auto& line : SplitFileText(raw)) {
        std::string include;
        if (tev::platform::ParseIniInclude(line, include)) {
            std::error_code ec;
            const auto file = std::filesystem::weakly_canonical(scope.folder / Slashed(include), ec);
            if (level < kMaxIncludeLevel && !ec && scope.Admits(file)) {
                ++scope.files;
                ReadExpanded(file.string(), level + 1, scope, out);
            }
            continue; // followed or dropped, the include line itself goes
        }
        out.push_back(std::move(line));
    }
}

} // namespace

CZQIniFileReader::CZQIniFileReader() : Model(new IniModel) { Model->Sections.reserve(20); }

CZQIniFileReader::~CZQIniFileReader()
{
    if (OwnsModel)
        delete Model;
}

void CZQIniFileReader::Unload()
{
    if (Loaded) {
        Model->Sections.clear();
        Model->CurrentSectionName.reset();
        Model->Path.clear();
        Loaded = false;
    }
    CurrentSection = 0;
    Model->CurrentSectionName.reset();
}

bool CZQIniFileReader::Open(const char* path)
{
    Unload();
    m_changes.clear();
    if (!path)
        return false;
    Model->Path = Slashed(path);
    std::string probe;
    if (!tev::platform::ReadWholeFile(Model->Path, probe)) {
        Model->Path.clear();
        return false;
    }
    std::vector<std::string> lines;
    if (!probe.empty()) {
        std::error_code ec;
        IncludeScope scope;
        scope.folder = std::filesystem::weakly_canonical(std::filesystem::absolute(FolderOfPath(Model->Path) + "."),
                                                         ec);
        ReadExpanded(Model->Path, 0, scope, lines);
    }
    if (Model->DumpExpanded) {
        std::string dump;
        for (const auto& l : lines)
            dump += l + "\n";
        tev::platform::WriteFileAtomically(Model->Path + "_unrolled.ini", dump);
    }
    Build(lines);
    return true;
}

bool CZQIniFileReader::ParseText(const char* text, int lastOffset)
{
    Unload();
    m_changes.clear();
    Model->Path.clear();
    if (!text)
        return false;
    std::vector<std::string> lines;
    std::string current;
    bool open = false;
    for (int i = 0; i <= lastOffset && text[i] != '\0'; ++i) {
        const char c = text[i];
        open = true;
        if (c == '\r') {
            lines.push_back(std::move(current)); // the CR ends the line and is dropped
            current.clear();
            open = false;
        } else if (c == '\n') {
            lines.push_back(std::move(current)); // the LF ends the line (and is no part of it)
            current.clear();
            open = false;
        } else {
            current += c;
            if (current.size() == kIniMaxLine) {
                lines.push_back(std::move(current));
                current.clear();
                open = false;
            }
        }
    }
    if (open)
        lines.push_back(std::move(current));
    Build(lines);
    return true;
}

void CZQIniFileReader::Build(const std::vector<std::string>& lines)
{
    Model->Sections.clear();
    std::map<std::string, size_t> byName; // exact names, for reopened sections
    IniSection* current = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t number = static_cast<int32_t>(i + 1);
        auto line = ClassifyIniLine(lines[i], IniDialect::Reader);
        if (line.kind == IniLineKind::Section) {
            auto found = byName.find(line.name);
            if (found == byName.end()) {
                IniSection section;
                section.Name = line.name;
                section.Line = number;
                section.Entries.reserve(20);
                byName.emplace(line.name, Model->Sections.size());
                Model->Sections.push_back(std::move(section));
                current = &Model->Sections.back();
            } else {
                current = &Model->Sections[found->second];
            }
        } else if (line.kind == IniLineKind::Entry && current) {
            current->Entries.push_back(IniEntry{std::move(line.name), std::move(line.value), number});
        }
    }
    auto bySection = [](const IniSection& a, const IniSection& b) { return CompareNoCase(a.Name, b.Name) < 0; };
    auto byKey = [](const IniEntry& a, const IniEntry& b) { return CompareNoCase(a.Key, b.Key) < 0; };
    std::stable_sort(Model->Sections.begin(), Model->Sections.end(), bySection);
    for (auto& s : Model->Sections)
        std::stable_sort(s.Entries.begin(), s.Entries.end(), byKey);
    CurrentSection = 0;
    Model->CurrentSectionName.reset();
    Loaded = true;
}

int CZQIniFileReader::FindSectionIndex(const char* section) const
{
    if (!section)
        return -1;
    const auto& sections = Model->Sections;
    auto it = std::lower_bound(sections.begin(), sections.end(), section,
                               [](const IniSection& s, const char* name) { return CompareNoCase(s.Name, name) < 0; });
    if (it == sections.end() || CompareNoCase(it->Name, section) != 0)
        return -1;
    return static_cast<int>(it - sections.begin());
}

namespace {

IniEntry* FindEntry(IniSection& section, const char* key)
{
    auto it = std::lower_bound(section.Entries.begin(), section.Entries.end(), key,
                               [](const IniEntry& e, const char* k) { return CompareNoCase(e.Key, k) < 0; });
    return (it != section.Entries.end() && CompareNoCase(it->Key, key) == 0) ? &*it : nullptr;
}

} // namespace

bool CZQIniFileReader::IsLoaded() { return Loaded; }

const char* CZQIniFileReader::GetFileName() { return Loaded ? Model->Path.c_str() : nullptr; }

int CZQIniFileReader::GetString(const char* section, const char* key, const char* defaultText, char* buffer, int size,
                                const char*)
{
    const std::string_view fallback = defaultText ? defaultText : "";
    if (!Loaded || !section || !key)
        return CopyOut(fallback, buffer, size);
    int index;
    if (Model->CurrentSectionName && *Model->CurrentSectionName == section &&
        CurrentSection < static_cast<int32_t>(Model->Sections.size())) {
        index = CurrentSection;
    } else {
        index = FindSectionIndex(section);
        if (index < 0)
            return CopyOut(fallback, buffer, size);
        CurrentSection = index;
        Model->CurrentSectionName = Model->Sections[index].Name;
    }
    const IniEntry* entry = FindEntry(Model->Sections[index], key);
    if (!entry)
        return CopyOut(fallback, buffer, size);
    return CopyOut(Unquoted(entry->Value), buffer, size);
}

int CZQIniFileReader::GetInt(const char* section, const char* key, int defaultValue, const char*)
{
    if (!Loaded)
        return defaultValue;
    std::vector<char> work(kWorkBuffer);
    if (CZQIniFileReader::GetString(section, key, "", work.data(), static_cast<int>(work.size())) == 0)
        return defaultValue;
    errno = 0;
    long long v = std::strtoll(work.data(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

int CZQIniFileReader::WriteString(const char* section, const char* key, const char* value, const char*)
{
    if (!section)
        return 0;
    auto& sections = Model->Sections;
    const int index = FindSectionIndex(section);
    auto shift = [&](auto&& sectionPred, auto&& entryPred, int32_t by) {
        for (auto& s : sections) {
            if (sectionPred(s.Line))
                s.Line += by;
            for (auto& e : s.Entries)
                if (entryPred(e.Line))
                    e.Line += by;
        }
    };
    int result = 0;
    if (index < 0) {
        if (!key || !value)
            return 0;
        int32_t last = -1;
        for (const auto& s : sections)
            for (const auto& e : s.Entries)
                last = std::max(last, e.Line);
        IniSection fresh;
        fresh.Name = HeaderName(section);
        fresh.Line = last + 2;
        fresh.Entries.reserve(20);
        fresh.Entries.push_back(IniEntry{key, value, last + 3});
        sections.push_back(std::move(fresh));
        std::stable_sort(sections.begin(), sections.end(),
                         [](const IniSection& a, const IniSection& b) { return CompareNoCase(a.Name, b.Name) < 0; });
        CurrentSection = 0;
        Model->CurrentSectionName.reset();
        result = 1;
    } else if (!key) {
        const int32_t start = sections[index].Line;
        int32_t end = start;
        for (const auto& e : sections[index].Entries)
            end = std::max(end, e.Line);
        sections.erase(sections.begin() + index);
        const int32_t removed = end - start + 1;
        shift([&](int32_t l) { return l > end; }, [&](int32_t l) { return l > end; }, -removed);
        Model->CurrentSectionName.reset();
        result = 1;
    } else {
        IniSection& target = sections[index];
        IniEntry* entry = FindEntry(target, key);
        if (entry && value) {
            entry->Value = value;
            result = 1;
        } else if (entry) {
            const int32_t line = entry->Line;
            target.Entries.erase(target.Entries.begin() + (entry - target.Entries.data()));
            shift([&](int32_t l) { return l > line; }, [&](int32_t l) { return l > line; }, -1);
            result = 1;
        } else if (value) {
            int32_t k = target.Line;
            for (const auto& e : target.Entries)
                k = std::max(k, e.Line);
            k += 1;
            shift([&](int32_t l) { return l >= k; }, [&](int32_t l) { return l > k; }, 1);
            target.Entries.push_back(IniEntry{key, value, k});
            std::stable_sort(target.Entries.begin(), target.Entries.end(),
                             [](const IniEntry& a, const IniEntry& b) { return CompareNoCase(a.Key, b.Key) < 0; });
            result = 1;
        }
    }
    if (result == 1) {
        Modified = true;
        if (m_recording)
            m_changes.push_back(IniChange{section, key ? std::optional<std::string>(key) : std::nullopt,
                                          value ? std::optional<std::string>(value) : std::nullopt});
    }
    return result;
}

int CZQIniFileReader::GetSectionNames(char* buffer, int size, const char*)
{
    if (!buffer || size <= 0)
        return 0;
    std::memset(buffer, 0, static_cast<size_t>(size));
    std::vector<const IniSection*> ordered;
    for (const auto& s : Model->Sections)
        ordered.push_back(&s);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const IniSection* a, const IniSection* b) { return a->Line < b->Line; });
    int offset = 0;
    for (const auto* s : ordered) {
        const int length = static_cast<int>(s->Name.size());
        if (offset + length >= size)
            return size - 2;
        std::memcpy(buffer + offset, s->Name.data(), static_cast<size_t>(length));
        offset += length + 1;
    }
    return offset;
}

int CZQIniFileReader::GetSection(const char* section, char* buffer, int size, const char*)
{
    const int index = FindSectionIndex(section);
    if (index < 0 || !buffer)
        return 0;
    const auto& entries = Model->Sections[index].Entries;
    int total = 0;
    for (const auto& e : entries)
        total += static_cast<int>(e.Key.size() + e.Value.size() + 2);
    if (total + 1 > size)
        return size - 2;
    char* at = buffer;
    for (const auto& e : entries) {
        std::memcpy(at, e.Key.data(), e.Key.size());
        at += e.Key.size();
        *at++ = '=';
        auto v = Unquoted(e.Value);
        if (!v.empty())
            std::memcpy(at, v.data(), v.size());
        at += v.size();
        *at++ = '\0';
    }
    *at = '\0';
    return total;
}

bool CZQIniFileReader::WriteSection(const char* section, const char* list, const char*)
{
    if (!list)
        return false;
    for (const char* item = list; *item; item += std::strlen(item) + 1) {
        std::string_view text(item);
        size_t eq = text.find('=');
        // A text without '=' reads like such a line of a file: key and value alike.
        std::string key(eq == std::string_view::npos ? text : text.substr(0, eq));
        std::string value(eq == std::string_view::npos ? text : text.substr(eq + 1));
        if (CZQIniFileReader::WriteString(section, key.c_str(), value.c_str()) == 0)
            return false;
    }
    return true;
}

bool CZQIniFileReader::CopyFrom(CZQIniFileReader* other)
{
    if (!other || other == this)
        return true;
    // A copy of the other's sections: writing may reorder ours, not theirs.
    const std::vector<IniSection> sections = other->Model->Sections;
    for (const auto& s : sections)
        for (const auto& e : s.Entries)
            CZQIniFileReader::WriteString(s.Name.c_str(), e.Key.c_str(), e.Value.c_str());
    return true;
}

bool CZQIniFileReader::Save()
{
    if (!Loaded || !Modified || Model->Path.empty())
        return false;
    struct Placed {
        int32_t line;
        std::string text;
    };
    // Sections in file order, each header followed by its entries in file
    // order: a section reopened further down the file keeps its entries
    // under its own header.
    std::vector<const IniSection*> ordered;
    for (const auto& s : Model->Sections)
        if (!s.Name.empty())
            ordered.push_back(&s);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const IniSection* a, const IniSection* b) { return a->Line < b->Line; });
    std::vector<Placed> placed;
    for (const auto* s : ordered) {
        std::vector<const IniEntry*> entries;
        for (const auto& e : s->Entries)
            if (!e.Key.empty())
                entries.push_back(&e);
        if (entries.empty())
            continue;
        std::stable_sort(entries.begin(), entries.end(),
                         [](const IniEntry* a, const IniEntry* b) { return a->Line < b->Line; });
        placed.push_back({s->Line, "[" + s->Name + "]\r\n"});
        for (const auto* e : entries)
            placed.push_back({e->Line, e->Key + "=" + e->Value + "\r\n"});
    }
    std::string out;
    for (size_t i = 0; i < placed.size(); ++i) {
        // One blank line stands for any run of lines not written here.
        if (i > 0 && placed[i].line > placed[i - 1].line + 1)
            out += "\r\n";
        out += placed[i].text;
    }
    // Changes written back as they were (a layout cleared and set again)
    // leave the file as it is: no rewrite and no sync for the same bytes.
    if (std::string held; !tev::platform::ReadWholeFile(Model->Path, held) || held != out)
        if (tev::platform::WriteFileAtomically(Model->Path, out) != 0)
            return false;
    Modified = false;
    return true;
}

bool CZQIniFileReader::ReloadKeepingChanges()
{
    if (!Loaded || Model->Path.empty())
        return false;
    CZQIniFileReader fresh;
    fresh.Model->DumpExpanded = Model->DumpExpanded;
    if (!fresh.Open(Model->Path.c_str()))
        return false;
    std::swap(Model, fresh.Model);
    std::swap(OwnsModel, fresh.OwnsModel);
    CurrentSection = 0;
    Model->CurrentSectionName.reset();
    const bool recording = m_recording;
    m_recording = false;
    for (const auto& c : m_changes)
        CZQIniFileReader::WriteString(c.Section.c_str(), c.Key ? c.Key->c_str() : nullptr,
                                      c.Value ? c.Value->c_str() : nullptr);
    m_recording = recording;
    Modified = true;
    return true;
}

bool CZQIniFileReader::CopyEntry(const char* section, int index, char* keyBuffer, char* valueBuffer, int size)
{
    const std::string name = HeaderName(section ? section : "");
    for (const auto& s : Model->Sections) {
        if (s.Name != name)
            continue;
        if (index < 0 || index >= static_cast<int>(s.Entries.size()))
            return false;
        CopyOut(s.Entries[index].Key, keyBuffer, size);
        CopyOut(s.Entries[index].Value, valueBuffer, size);
        return true;
    }
    return false;
}

bool CZQIniFileReader::FindFirstWrittenKey(const char* section, char* keyBuffer, char* valueBuffer, int size)
{
    const std::string name = HeaderName(section ? section : "");
    for (const auto& s : Model->Sections) {
        if (s.Name != name || s.Entries.empty())
            continue;
        const auto first = std::min_element(s.Entries.begin(), s.Entries.end(),
                                            [](const IniEntry& a, const IniEntry& b) { return a.Line < b.Line; });
        CopyOut(first->Key, keyBuffer, size);
        CopyOut(first->Value, valueBuffer, size);
        return true;
    }
    return false;
}

bool CZQIniFileReader::FindFirstKey(const char* section, char* keyBuffer, char* valueBuffer, int size)
{
    if (!CopyEntry(section, 0, keyBuffer, valueBuffer, size))
        return false;
    KeyCursor = 0;
    return true;
}

bool CZQIniFileReader::FindNextKey(const char* section, char* keyBuffer, char* valueBuffer, int size)
{
    if (!CopyEntry(section, KeyCursor + 1, keyBuffer, valueBuffer, size))
        return false;
    ++KeyCursor;
    return true;
}

bool CZQIniFileReader::HasSection(const char* section) { return FindSectionIndex(section) >= 0; }

int CZQIniFileReader::GetMemorySize()
{
    int size = 32;
    for (const auto& s : Model->Sections) {
        size += 16;
        if (!s.Entries.empty())
            size += static_cast<int>(s.Entries.capacity() *
                                     (4 + s.Entries[0].Key.capacity() + s.Entries[0].Value.capacity()));
    }
    return size;
}
