/*
 * Reads and writes the settings file through one in-memory reader that is loaded at the first
 * access. The public calls take the recursive lock, fetch the reader through Loaded and let it
 * look up or change the model; number and buffer variants are built on the text calls. Values pass
 * through the escape functions on their way in and out, so a line break never splits an entry.
 * SaveProgramIni, also run by the destructor, writes the model if it was changed. Replacing the
 * reader is how a new path or a dropped change takes effect.
 */
#include "shell/ProgramIni.h"

#include "core/IniFileReader.h"
#include "platform/mfc/WinApp.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>

// The reader of the program ini. A missing file is an empty model at the
// path, so the first start's settings are written at exit; a file that is
// there but cannot be read stays unloaded and is tried again.
class CProgramIniReader : public CZQIniFileReader {
public:
    bool Load(const std::string& path)
    {
        if (path.empty())
            return false;
        if (Open(path.c_str()))
            return true;
        std::error_code ec;
        // An error of the check itself counts like an existing file: an empty model made here
        // could otherwise later be saved over a file that was merely out of reach.
        if (std::filesystem::exists(path, ec) || ec)
            return false;
        // An empty text gives a model without entries; the path is filled in by hand because no
        // file was opened.
        ParseText("", -1);
        Model->Path = path;
        return true;
    }
    bool NeedsSaving() const { return Loaded && IsModified(); }
    // The keys of a section as they stand in the file (the model keeps
    // them sorted for lookups).
    void KeysInFileOrder(const char* section, std::vector<std::string>& keys) const
    {
        // The search does not stop at the first match, so sections that share a name add their
        // keys one after the other.
        for (const IniSection& s : Model->Sections) {
            if (strcasecmp(s.Name.c_str(), section) != 0)
                continue;
            // Pointers are sorted rather than the entries, which leaves the model's own order,
            // needed for its lookups, untouched.
            std::vector<const IniEntry*> entries;
            for (const IniEntry& e : s.Entries)
                entries.push_back(&e);
            std::stable_sort(entries.begin(), entries.end(),
                             [](const IniEntry* a, const IniEntry* b) { return a->Line < b->Line; });
            for (const IniEntry* e : entries)
                keys.push_back(e->Key);
        }
    }
};

namespace {

constexpr char kEscape[] = "\\\\n";
// The literal stands for two backslashes and an n; without the terminator that is 3.
constexpr size_t kEscapeLength = sizeof kEscape - 1;

// Every line break becomes the escape, so no value can end its line in the
// file: the CR LF pair of the program's texts, and a lone LF or CR as well.
std::string EscapeLineBreaks(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        // Looking at p[1] stays inside the text, since at the last character it is the terminator.
        // A CR LF pair gives one escape and therefore reads back as a single LF.
        if (*p == '\r' && p[1] == '\n') {
            out += kEscape;
            ++p;
        } else if (*p == '\r' || *p == '\n') {
            out += kEscape;
        } else {
            out += *p;
        }
    }
    return out;
}

std::string UnescapeLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        // Near the end compare sees fewer than three characters and reports a difference, so no
        // separate length check is needed.
        if (text.compare(at, kEscapeLength, kEscape) == 0) {
            out += '\n';
            // Two are added here and the loop adds the third.
            at += kEscapeLength - 1;
        } else {
            out += text[at];
        }
    }
    return out;
}

} // namespace

void CopyTextCut(char* out, size_t size, std::string_view text)
{
    if (!out || size == 0)
        return;
    // One byte stays free for the terminator. Four bytes "ab" plus a two-byte character into a
    // field of 4: n starts at 3, text[3] continues the character, so n drops to 2 and "ab" is
    // stored.
    size_t n = std::min(text.size(), size - 1);
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

CProgramIni::CProgramIni() : m_reader(std::make_unique<CProgramIniReader>()) {}

CProgramIni::~CProgramIni() { SaveProgramIni(); }

void CProgramIni::SetProgramIniPath(const char* path)
{
    std::lock_guard hold(m_lock);
    std::string cut(path ? path : "");
    if (cut.size() >= MAX_PATH)
        cut.resize(MAX_PATH - 1);
    // Setting the same path again keeps the model. A different one replaces the reader, and
    // changes not yet saved go with the old one.
    if (cut != m_path)
        m_reader = std::make_unique<CProgramIniReader>();
    m_path = std::move(cut);
}

std::string CProgramIni::GetProgramIniPath()
{
    std::lock_guard hold(m_lock);
    return m_path;
}

CProgramIniReader& CProgramIni::Loaded()
{
    // A load that failed leaves the reader unloaded, so the next access tries again; callers get
    // the reader in either case.
    if (!m_reader->IsLoaded())
        m_reader->Load(m_path);
    return *m_reader;
}

int32_t CProgramIni::GetIniInt(const char* section, const char* key, int32_t defaultValue)
{
    std::lock_guard hold(m_lock);
    return Loaded().GetInt(section, key, defaultValue);
}

int CProgramIni::GetIniString(const char* section, const char* key, const char* defaultText, char* buffer, int size)
{
    std::lock_guard hold(m_lock);
    return Loaded().GetString(section, key, defaultText, buffer, size);
}

std::string CProgramIni::GetIniText(const char* section, const char* key, const char* defaultText)
{
    std::lock_guard hold(m_lock);
    char buffer[kMaxIniText + 1] = {};
    // The limit applies to the stored form: a line break takes three of the 2047 characters before
    // it shrinks to one. The default passes through the same unescaping.
    Loaded().GetString(section, key, defaultText, buffer, sizeof buffer);
    return UnescapeLineBreaks(buffer);
}

int CProgramIni::WriteIniInt(const char* section, const char* key, int32_t value, const int32_t* oldValue)
{
    if (oldValue && *oldValue == value)
        return 0;
    // The longest value, -2147483648, needs 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%" PRId32, value);
    return WriteIniText(section, key, text, nullptr);
}

int CProgramIni::WriteIniText(const char* section, const char* key, const char* text, const char* oldText)
{
    if (oldText && text && std::strcmp(oldText, text) == 0)
        return 0;
    std::lock_guard hold(m_lock);
    CProgramIniReader& reader = Loaded();
    // Null must go through as null, which deletes the key, and not as an empty text.
    if (!text)
        return reader.WriteString(section, key, nullptr);
    return reader.WriteString(section, key, EscapeLineBreaks(text).c_str());
}

void CProgramIni::GetIniSection(const char* section, std::vector<std::string>& keys)
{
    keys.clear();
    if (!section)
        return;
    std::lock_guard hold(m_lock);
    Loaded().KeysInFileOrder(section, keys);
}

bool CProgramIni::HasIniKey(const char* section, const char* key)
{
    if (!key)
        return false;
    std::vector<std::string> keys;
    GetIniSection(section, keys);
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return strcasecmp(k.c_str(), key) == 0; });
}

void CProgramIni::DeleteIniSection(const char* section) { WriteIniSection(section, nullptr); }

int32_t CProgramIni::GetIniIntText(const char* section, const char* key, int32_t defaultValue)
{
    // The default travels as text, so a missing key comes back as the default's own digits and
    // takes the same parsing path.
    char fallback[16];
    std::snprintf(fallback, sizeof fallback, "%" PRId32, defaultValue);
    const std::string text = GetIniText(section, key, fallback);
    long value = 0;
    // Parsing stops at the first character that is no digit: "12 px" gives 12.
    if (std::sscanf(text.c_str(), "%ld", &value) != 1)
        return defaultValue;
    return static_cast<int32_t>(value);
}

double CProgramIni::GetIniDouble(const char* section, const char* key, double defaultValue)
{
    const std::string text = GetIniText(section, key, "");
    double value = defaultValue;
    // sscanf leaves value alone when it finds no number, so the default survives.
    if (!text.empty())
        std::sscanf(text.c_str(), "%lf", &value);
    return value;
}

int CProgramIni::WriteIniDouble(const char* section, const char* key, double value, const double* oldValue)
{
    if (oldValue && *oldValue == value)
        return 0;
    // Room for the largest double: 309 digits before the point, 16 after it, sign, point and
    // terminator make 328.
    char text[400];
    std::snprintf(text, sizeof text, "%.16lf", value);
    return WriteIniText(section, key, text, nullptr);
}

bool CProgramIni::WriteIniSection(const char* section, const char* entries)
{
    std::lock_guard hold(m_lock);
    CProgramIniReader& reader = Loaded();
    // A null key together with a null value makes the reader delete the whole section.
    if (!entries)
        return reader.WriteString(section, nullptr, nullptr) != 0;
    return reader.WriteSection(section, entries);
}

int CProgramIni::GetIniSectionRaw(const char* section, char* buffer, int size)
{
    std::lock_guard hold(m_lock);
    return Loaded().GetSection(section, buffer, size);
}

void CProgramIni::GetIniStringToBuffer(char* buffer, size_t size, const char* section, const char* key,
                                       const char* defaultText)
{
    CopyTextCut(buffer, size, GetIniText(section, key, defaultText));
}

bool CProgramIni::SaveProgramIni()
{
    std::lock_guard hold(m_lock);
    // Asks the reader directly instead of going through Loaded, so saving never loads a file
    // first.
    return m_reader->NeedsSaving() && m_reader->Save();
}

void CProgramIni::ForgetProgramIniChanges()
{
    std::lock_guard hold(m_lock);
    m_reader = std::make_unique<CProgramIniReader>();
}

void CProgramIni::ReadIniText(const char* section, const char* key, const char* defaultText, char* buffer, int size)
{
    if (size > 0)
        GetIniStringToBuffer(buffer, static_cast<size_t>(size), section, key, defaultText);
}

bool CProgramIni::WriteIniText(const char* section, const char* key, const char* value)
{
    return WriteIniText(section, key, value, nullptr) != 0;
}

// Null both without an application and when the application object is not derived from
// CProgramIni.
CProgramIni* GetAppIni() { return dynamic_cast<CProgramIni*>(AfxGetApp()); }

int32_t GetAppIniInt(const char* section, const char* key, int32_t defaultValue)
{
    CProgramIni* ini = GetAppIni();
    return ini ? ini->GetIniInt(section, key, defaultValue) : defaultValue;
}

std::string MakePathBeside(const char* name, const char* extension, const char* referencePath)
{
    std::string folder(referencePath ? referencePath : "");
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    // With name "song", extension "wav" and reference C:\Mix\a.txt the result is C:/Mix/song.wav.
    // A reference without any slash gives an empty folder, so the result is just the file name.
    const size_t slash = folder.rfind('/');
    folder.resize(slash == std::string::npos ? 0 : slash + 1);
    std::string path = folder + (name ? name : "");
    if (extension && *extension) {
        if (*extension != '.')
            path += '.';
        path += extension;
    }
    return path;
}
