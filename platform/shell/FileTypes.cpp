#include "platform/shell/FileTypes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// A globs2 file is a few hundred kilobytes; a larger one is not read.
constexpr std::streamsize kMaxGlobsFile = 16 << 20;

std::string LowerText(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// $XDG_DATA_HOME first, then $XDG_DATA_DIRS, with their defaults.
std::vector<std::string> MimeDataFolders()
{
    std::vector<std::string> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    if (home && *home)
        folders.emplace_back(home);
    else if (user && *user)
        folders.push_back(std::string(user) + "/.local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
    for (std::string folder; std::getline(list, folder, ':');)
        if (!folder.empty())
            folders.push_back(folder);
    return folders;
}

const std::set<std::string>& RegisteredExtensions()
{
    static const std::set<std::string> known = [] {
        std::set<std::string> extensions;
        for (const std::string& folder : MimeDataFolders()) {
            std::ifstream file(folder + "/mime/globs2", std::ios::binary);
            std::string text(kMaxGlobsFile, '\0');
            file.read(text.data(), kMaxGlobsFile);
            if (file.gcount() <= 0 || file.gcount() == kMaxGlobsFile)
                continue;
            text.resize(static_cast<size_t>(file.gcount()));
            for (std::string& extension : ParseMimeGlobExtensions(text))
                extensions.insert(std::move(extension));
        }
        return extensions;
    }();
    return known;
}

} // namespace

std::vector<std::string> ParseMimeGlobExtensions(const std::string& text)
{
    std::vector<std::string> extensions;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // weight:type:glob[:flags]
        if (line.empty() || line[0] == '#')
            continue;
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        std::string glob = line.substr(second + 1);
        glob = glob.substr(0, glob.find(':'));
        if (glob.size() < 3 || glob.compare(0, 2, "*.") != 0)
            continue;
        const std::string extension = glob.substr(2);
        if (extension.find_first_of("*?[]") == std::string::npos)
            extensions.push_back(LowerText(extension));
    }
    return extensions;
}

bool IsRegisteredFileExtension(const std::string& extension)
{
    const std::string name = LowerText(!extension.empty() && extension[0] == '.' ? extension.substr(1) : extension);
    return !name.empty() && RegisteredExtensions().count(name) != 0;
}
