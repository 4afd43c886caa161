/*
 * Builds the lists of decorations for the eight tabs and resolves the name, file and icon of each
 * entry. LoadContentLists fills the tabs in three passes: ScanContentFolder takes the files of the
 * configured folders, LoadDecorationList adds the entries of further folders, and the link entry
 * closes each tab. Both kinds of entry get their names and lengths from a translation.ini and are
 * dropped when a length is out of range. The tabs stay in memory until Clear, while the content
 * folders are read once, on first need, and then kept.
 */
#include "effectpages/DecorationCatalogue.h"

#include "core/IniFileReader.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* EASYFX_SECTION = "easyfx";

// Values and section lists are read whole: a cut path would name another file.
std::string ReadWhole(CZQIniFileReader& ini, const char* section, const char* key)
{
    // A cut value fills the buffer up to size - 1, so only a shorter result is known to be whole.
    // A value of exactly 259 characters is therefore read again with 520.
    for (int size = 260;; size *= 2) {
        std::string buffer(size_t(size), '\0');
        const int length = ini.GetString(section, key, "", buffer.data(), size);
        if (length < size - 1) {
            buffer.resize(size_t(length));
            return buffer;
        }
    }
}

std::vector<std::string> SectionNames(CZQIniFileReader& ini)
{
    for (int size = 2048;; size *= 2) {
        std::string buffer(size_t(size), '\0');
        const int length = ini.GetSectionNames(buffer.data(), size);
        // For a list of names the sign of a cut is size - 2, because the list ends with two null
        // characters.
        if (length == size - 2)
            continue;
        std::vector<std::string> names;
        // The names stand one after another, each closed by a null, so the next one starts its
        // length plus one further on. An empty name ends the list.
        for (size_t at = 0; at < size_t(length) && buffer[at]; at += names.back().size() + 1)
            names.emplace_back(buffer.c_str() + at);
        return names;
    }
}

// Gives at least one part: an empty text yields one empty part and "a||b" yields three, so the
// callers have to deal with empty parts themselves.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A drive letter counts as well as a leading separator, whatever the platform, since the settings
// may hold paths of either style.
bool IsFullPath(const std::string& path)
{
    return (!path.empty() && IsSeparator(path[0])) || (path.size() > 1 && path[1] == ':');
}

// The name after the last separator, and its part before the last dot.
std::string FileNameOf(const std::string& path)
{
    const size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// Without a dot rfind gives npos and the whole name stays; "a.b.cfx" becomes "a.b".
std::string StemOf(const std::string& name) { return name.substr(0, name.rfind('.')); }

bool IsDecorationFileName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot != std::string::npos &&
           (strcasecmp(name.c_str() + dot, ".CFX") == 0 || strcasecmp(name.c_str() + dot, ".TFX") == 0);
}

std::string NativePath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The section's lengths, each kept where given; false, with a line in the
// log, when one is out of its range: the entry is then not offered.
bool ReadLengths(CZQIniFileReader& ini, const std::string& file, const std::string& section, int32_t* objectLength,
                 int32_t* decorationLength)
{
    // Both lengths are checked before either is written, so a damaged entry leaves the caller's
    // values untouched. A missing key reads as 0, which passes the check and keeps the default. At
    // 384 kHz the limits are 5592 seconds and 5592000 milliseconds.
    const int seconds = ini.GetInt(section.c_str(), "min_length", 0);
    const int ms = ini.GetInt(section.c_str(), "min_length_dec", 0);
    const char* damaged = seconds < 0 || seconds > kMaximumDecorationObjectSeconds ? "min_length"
                          : ms < 0 || ms > kMaximumDecorationMilliseconds          ? "min_length_dec"
                                                                                   : nullptr;
    if (damaged) {
        TracePrintf("%s [%s]: %s is out of range, the entry is not offered\n", file.c_str(), section.c_str(), damaged);
        return false;
    }
    if (seconds != 0 && objectLength)
        *objectLength = seconds;
    if (ms != 0 && decorationLength)
        *decorationLength = ms;
    return true;
}

} // namespace

std::string ResolveContentPath(const std::string& value)
{
    // An empty value stays empty instead of turning into the content folder itself; the callers
    // take it as not configured.
    if (value.empty())
        return value;
    if (strncasecmp(value.c_str(), "Bitmaps", 7) == 0) {
        char program[4096] = {};
        GetProgramFolderPath(program, nullptr, nullptr, false);
        return JoinPathString(program, value.c_str());
    }
    if (IsFullPath(value))
        return value;
    return GetContentFilePath(value.c_str(), 0);
}

// The text is checked before the disk is touched, then the real location. The result is joined
// from the folder as given, not from the canonical path, so entries keep the configured spelling.
std::string ContainedDecorationPath(const std::string& folder, const std::string& path)
{
    const std::string relative = NativePath(path);
    if (relative.empty() || IsFullPath(relative))
        return {};
    for (const std::string& part : Split(relative, '/'))
        if (part == "..")
            return {};
    std::error_code error;
    const fs::path root = fs::canonical(NativePath(folder), error);
    if (error)
        return {};
    // canonical follows links and fails for a file that does not exist, so a missing file also
    // ends as an empty result.
    const fs::path file = fs::canonical(root / relative, error);
    if (error || !fs::is_regular_file(file, error))
        return {};
    // A link inside the folder may still point out of it.
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    // The comparison goes by path components, not characters: for the root "/a/b" the file
    // "/a/bc/x" stops at "b" and is refused, while "/a/b/c/x" uses up the whole root.
    if (rootEnd != root.end())
        return {};
    return JoinPathString(folder.c_str(), relative.c_str());
}

// For "x/Fun/" the section "Fun" is looked up in "x/translation.ini". Without that file or a name
// in it the section itself is the name, so an empty result for such a path tells the caller to
// drop the entry.
std::string GetTranslatedName(const std::string& path, int32_t* minimumObjectLength, int32_t* minimumDecorationLength)
{
    std::string copy = path;
    if (!copy.empty() && IsSeparator(copy.back()))
        copy.pop_back();
    const size_t at = copy.find_last_of("\\/");
    if (at == std::string::npos)
        return path;
    const std::string parent = copy.substr(0, at);
    const std::string section = StemOf(copy.substr(at + 1));
    CZQIniFileReader ini;
    const std::string translations = JoinPathString(parent.c_str(), "translation.ini");
    if (!ini.Open(translations.c_str()))
        return section;
    const std::string name = ReadWhole(ini, section.c_str(), "name");
    if (name.empty())
        return section;
    return ReadLengths(ini, translations, section, minimumObjectLength, minimumDecorationLength) ? name : std::string();
}

DecorationCatalogue::DecorationCatalogue(std::string easyfxIni, int singleTab)
    : easyfxIni(std::move(easyfxIni)), singleTab(singleTab)
{
}

void DecorationCatalogue::ScanContentFolder(const std::string& folder, std::vector<DecorationContentItem>& tab)
{
    CZQIniFileReader translations;
    const std::string translationFile = JoinPathString(folder.c_str(), "translation.ini");
    translations.Open(translationFile.c_str());
    std::error_code error;
    // The error code keeps a missing or unreadable folder from throwing: the loop ends and the
    // entries found so far stay. The entries come in the order the file system gives them.
    for (fs::directory_iterator it(NativePath(folder), error), end; !error && it != end; it.increment(error)) {
        const std::string fileName = it->path().filename().string();
        if (!IsDecorationFileName(fileName))
            continue;
        DecorationContentItem item;
        item.path = JoinPathString(folder.c_str(), fileName.c_str());
        const std::string section = StemOf(fileName);
        item.name = ReadWhole(translations, section.c_str(), "name");
        if (item.name.empty())
            item.name = section;
        if (ReadLengths(translations, translationFile, section, &item.minimumObjectLength,
                        &item.minimumDecorationLength))
            tab.push_back(std::move(item));
    }
}

// The tabs are appended to those already there, so building again needs Clear first. When the
// settings file does not open, no tabs are made, not even for the link entries.
void DecorationCatalogue::LoadContentLists(std::vector<std::string>& tabCaptions, const std::string& linkCaption)
{
    CZQIniFileReader ini;
    if (!ini.Open(easyfxIni.c_str()))
        return;
    tabCaptions.resize(DECORATION_TAB_COUNT);
    for (int n = 0; n < DECORATION_TAB_COUNT; ++n) {
        std::vector<DecorationContentItem> tab;
        if (singleTab < 0 || n == singleTab) {
            const std::string key = "fun_content_dir_" + std::to_string(n + 1);
            for (const std::string& part : Split(ReadWhole(ini, EASYFX_SECTION, key.c_str()), '|')) {
                const std::string folder = ResolveContentPath(part);
                if (folder.empty())
                    continue;
                if (tabCaptions[size_t(n)].empty())
                    tabCaptions[size_t(n)] = GetTranslatedName(folder);
                ScanContentFolder(folder, tab);
            }
        }
        // A tab left out by singleTab is still added, empty, so that an index into the tabs
        // remains the tab number.
        tabs.push_back(std::move(tab));
    }
    for (const std::string& part : Split(ResolveContentPath(ReadWhole(ini, EASYFX_SECTION, "fun_content_add")), ',')) {
        if (part.empty())
            break;
        LoadDecorationList(ResolveContentPath(Trimmed(part)));
    }
    // This comes after the listed entries, which would otherwise follow the link.
    for (auto& tab : tabs)
        tab.push_back({linkCaption, DECORATION_LINK_PATH, 500, -1, false});
}

bool DecorationCatalogue::LoadDecorationList(const std::string& folder)
{
    CZQIniFileReader ini;
    if (!ini.Open(JoinPathString(folder.c_str(), "decoration.ini").c_str()))
        return false;
    for (const std::string& section : SectionNames(ini)) {
        const std::string path = ReadWhole(ini, section.c_str(), "path");
        const std::string file = path.empty() ? std::string() : ContainedDecorationPath(folder, path);
        if (file.empty())
            continue;
        const int number = ini.GetInt(section.c_str(), "decorate_section", 0);
        // The number in the file counts from 1: 3 goes to index 2. A missing number or one outside
        // 1 to 8, such as 0 or 9, goes to index 1, the second tab.
        const size_t index = number >= 1 && number <= DECORATION_TAB_COUNT ? size_t(number - 1) : 1;
        // Needed when the list is loaded before LoadContentLists has made the tabs.
        if (index >= tabs.size())
            tabs.resize(index + 1);
        DecorationContentItem item;
        item.path = file;
        item.listed = true;
        // The name and lengths come from the translation.ini in the tab's content folder, not from
        // the folder that holds the file. GetContentIconPath looks for the icon of a listed entry
        // there too.
        item.name = GetTranslatedName(JoinPathString(GetContentFolder(int(index)).c_str(), FileNameOf(path).c_str()),
                                      &item.minimumObjectLength, &item.minimumDecorationLength);
        if (!item.name.empty())
            tabs[index].push_back(std::move(item));
    }
    return true;
}

std::string DecorationCatalogue::GetContentFolder(int tab)
{
    if (!contentFoldersBuilt) {
        // Set before the file is opened, so a settings file that fails to open is not tried again
        // on later calls.
        contentFoldersBuilt = true;
        CZQIniFileReader ini;
        if (ini.Open(easyfxIni.c_str()))
            for (int n = 1; n <= DECORATION_TAB_COUNT; ++n) {
                const std::string key = "fun_content_dir_" + std::to_string(n);
                if (std::string folder = ResolveContentPath(ReadWhole(ini, EASYFX_SECTION, key.c_str()));
                    !folder.empty())
                    contentFolders.push_back(std::move(folder));
            }
    }
    return tab >= 0 && size_t(tab) < contentFolders.size() ? contentFolders[size_t(tab)] : std::string();
}

std::string DecorationCatalogue::GetContentIconPath(const DecorationContentItem& item, int tab)
{
    if (item.path.empty())
        return {};
    if (item.path == DECORATION_LINK_PATH) {
        CZQIniFileReader ini;
        ini.Open(easyfxIni.c_str());
        char bitmaps[4096] = {};
        GetProgramFolderPath(bitmaps, "Bitmaps", nullptr, false);
        return JoinPathString(bitmaps, ReadWhole(ini, EASYFX_SECTION, "fun_content.jvq_icon").c_str());
    }
    // The icon of "x/Hat.CFX" is "x/icons/Hat.jpg"; for a listed entry the tab's content folder
    // takes the place of "x".
    const std::string icon = "icons/" + StemOf(FileNameOf(item.path)) + ".jpg";
    if (item.listed)
        return JoinPathString(GetContentFolder(tab).c_str(), icon.c_str());
    const size_t at = item.path.find_last_of("\\/");
    return JoinPathString(at == std::string::npos ? "" : item.path.substr(0, at).c_str(), icon.c_str());
}
