#include "core/StringPath.h"

#include "core/ConfigurationManager.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/ProgramVersion.h"
#include "platform/profile/Profile.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>

namespace {

void CopyPart(char* part, size_t size, const std::string& text)
{
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(part, text.data(), n);
    part[n] = '\0';
}

// Process-wide support of the localized names, used on the UI thread.
struct LocalizedNames {
    std::mutex lock;
    int instances = 0;
    int lookups = 0;
    std::map<std::string, std::string> cache;
};

LocalizedNames& Names()
{
    static LocalizedNames names;
    return names;
}

std::string Trim(std::string s)
{
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The freedesktop ".directory" file: [Desktop Entry] Name[ll_CC], Name[ll],
// then Name.
std::string DirectoryEntryName(const std::string& folder)
{
    std::ifstream in(folder + ".directory");
    if (!in)
        return {};
    std::string language;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = getenv(var);
        if (v && *v) {
            language = v;
            break;
        }
    }
    language = language.substr(0, language.find_first_of(".@"));
    std::string shortLanguage = language.substr(0, language.find('_'));
    std::map<std::string, std::string> values;
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty() && line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        size_t eq = line.find('=');
        if (inEntry && eq != std::string::npos)
            values.emplace(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    }
    for (const std::string& key : {"Name[" + language + "]", "Name[" + shortLanguage + "]", std::string("Name")}) {
        auto it = values.find(key);
        if (it != values.end() && !it->second.empty())
            return it->second;
    }
    return {};
}

// desktop.ini [.ShellClassInfo] LocalizedResourceName: "@module,-id". Only
// texts of this program's own string table can be loaded here.
std::string DesktopIniName(const std::string& folder)
{
    std::string ini = folder + "desktop.ini";
    struct stat st {};
    if (stat(ini.c_str(), &st) != 0)
        return {};
    char value[513] = {};
    GetPrivateProfileString(".ShellClassInfo", "LocalizedResourceName", "", value, sizeof value, ini.c_str());
    std::string text;
    for (const char* p = value; *p; ++p)
        if (*p != '@')
            text += *p;
    size_t comma = text.find(',');
    if (comma == std::string::npos)
        return {};
    std::string module = text.substr(0, comma);
    int id = std::abs(std::atoi(text.c_str() + comma + 1));
    size_t first = module.find('%'), last = module.rfind('%');
    if (first != std::string::npos && last != first) {
        const char* env = getenv(module.substr(first + 1, last - first - 1).c_str());
        module = module.substr(0, first) + (env ? env : "") + module.substr(last + 1);
    }
    std::string moduleTitle = GetFileNameString(module.c_str());
    std::string programTitle = GetFileNameString(GetProgramFilePath().c_str());
    if (!moduleTitle.empty() && strcasecmp(moduleTitle.c_str(), programTitle.c_str()) != 0)
        return {};
    const char* name = FindStringTableText(UINT(id));
    return name ? std::string(name).substr(0, 260) : std::string();
}

} // namespace

void CStringPath::ClearParts() { m_drive[0] = m_directory[0] = m_title[0] = m_extension[0] = '\0'; }

void CStringPath::Split()
{
    SplitPathComponents(c_str(), m_drive, m_directory, m_title, m_extension);
    if (m_title[0] && !m_extension[0]) {
        append(1, '/');
        SplitPathComponents(c_str(), m_drive, m_directory, m_title, m_extension);
    }
}

void CStringPath::Rebuild()
{
    std::string made = MakePathFromComponents(m_drive, m_directory, m_title, m_extension);
    std::string::operator=(made);
    CStringPath parts(made);
    std::memcpy(m_drive, parts.m_drive, sizeof m_drive);
    std::memcpy(m_directory, parts.m_directory, sizeof m_directory);
    std::memcpy(m_title, parts.m_title, sizeof m_title);
    std::memcpy(m_extension, parts.m_extension, sizeof m_extension);
}

bool CStringPath::SetDrive(const char* drive)
{
    if (!drive || std::strlen(drive) > 2)
        return false;
    CopyPart(m_drive, sizeof m_drive, drive);
    Rebuild();
    return true;
}

bool CStringPath::SetDirectory(const char* path)
{
    if (!path || std::strlen(path) > 259)
        return false;
    SplitPathComponents(path, m_drive, m_directory, nullptr, nullptr);
    Rebuild();
    return true;
}

bool CStringPath::SetFileName(const char* name)
{
    if (!name || std::strlen(name) >= 512)
        return false;
    SplitPathComponents(name, nullptr, nullptr, m_title, m_extension);
    Rebuild();
    return true;
}

bool CStringPath::SetFileTitle(const char* title)
{
    if (!title || std::strlen(title) > 255)
        return false;
    CopyPart(m_title, sizeof m_title, title);
    Rebuild();
    return true;
}

std::string CStringPath::GetLastFolderName(bool trim) const
{
    std::string path = GetPath();
    while (!path.empty() && IsPathSeparator(path.back()))
        path.pop_back();
    size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos)
        return {};
    std::string name = path.substr(sep + 1);
    return trim ? Trim(name) : name;
}

CZqLocalizedPath::CZqLocalizedPath() { LoadLocalizedNameSupport(); }

CZqLocalizedPath::CZqLocalizedPath(const char* path) : CStringPath(path) { LoadLocalizedNameSupport(); }

CZqLocalizedPath::CZqLocalizedPath(const CZqLocalizedPath& other) : CStringPath(other) { LoadLocalizedNameSupport(); }

CZqLocalizedPath::~CZqLocalizedPath()
{
    LocalizedNames& names = Names();
    std::lock_guard<std::mutex> guard(names.lock);
    if (names.instances > 0 && --names.instances == 0)
        names.cache.clear();
}

void CZqLocalizedPath::LoadLocalizedNameSupport()
{
    LocalizedNames& names = Names();
    std::lock_guard<std::mutex> guard(names.lock);
    ++names.instances;
}

int CZqLocalizedPath::GetLookupCount()
{
    LocalizedNames& names = Names();
    std::lock_guard<std::mutex> guard(names.lock);
    return names.lookups;
}

std::string CZqLocalizedPath::ResolveLocalizedName()
{
    std::string folder = GetPath();
    LocalizedNames& names = Names();
    {
        std::lock_guard<std::mutex> guard(names.lock);
        auto it = names.cache.find(folder);
        if (it != names.cache.end())
            return it->second;
    }
    std::string result;
    std::string trimmed = folder;
    while (!trimmed.empty() && IsPathSeparator(trimmed.back()))
        trimmed.pop_back();
    size_t sep = trimmed.find_last_of("\\/");
    if (sep == std::string::npos)
        return {};
    std::string native = WithTrailingSlash(folder);
    std::string name = DirectoryEntryName(native);
    if (name.empty())
        name = DesktopIniName(native);
    if (!name.empty())
        result = WithTrailingSlash(trimmed.substr(0, sep + 1) + name);
    std::lock_guard<std::mutex> guard(names.lock);
    ++names.lookups;
    names.cache[folder] = result;
    return result;
}

std::string CZqLocalizedPath::GetDisplayName()
{
    std::string resolved = ResolveLocalizedName();
    if (resolved.empty())
        return {};
    resolved.pop_back();
    size_t sep = resolved.find_last_of("\\/");
    return sep == std::string::npos ? resolved : resolved.substr(sep + 1);
}
