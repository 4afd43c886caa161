// The readable names of the files that come with the program: a
// "translation.ini" beside them names each file by its title.
#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "core/ConfigurationManager.h"
#include "core/SpecialFolders.h"
#include "gui/core/SkinIni.h"

#include <cstdint>
#include <filesystem>
#include <strings.h>

namespace {

// A translation file lists a folder's names; one larger than this is no
// translation file and is not read.
constexpr std::uintmax_t kMaxTranslationFile = 1 << 20;

// Whether the path lies in the folder (both compared without regard to case).
bool LiesInProgramFolder(const std::string& path, std::string folder)
{
    if (folder.empty())
        return false;
    if (folder.back() != '/')
        folder += '/';
    return path.size() >= folder.size() && strncasecmp(path.c_str(), folder.c_str(), folder.size()) == 0;
}

} // namespace

CExplorerConfigEasyKRVT::CExplorerConfigEasyKRVT() { m_translationHandler = CreateTranslationHandler(1); }

bool CExplorerConfigEasyKRVT::TranslateSubPath(const char* path, std::string* displayName)
{
    if (!path || !*path || !displayName)
        return false;
    const std::string file = path;
    CConfigurationManager* configuration = GetConfigurationManager();
    const std::string folders[] = {configuration ? configuration->GetProgramFolder() : std::string(),
                                   GetContentFilePath("", 0), GetUserDataFilePath("", 0)};
    bool shipped = false;
    for (const std::string& folder : folders)
        shipped = shipped || LiesInProgramFolder(file, folder);
    if (!shipped)
        return false;
    const std::filesystem::path entry(file);
    const std::filesystem::path translations = entry.parent_path() / "translation.ini";
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(translations, error);
    if (error || size > kMaxTranslationFile)
        return false;
    CZQIniFileReader* names = GetCachedIniFile(translations.string().c_str(), false);
    if (!names || !names->IsLoaded())
        return false;
    char name[256] = {};
    if (names->GetString(entry.stem().string().c_str(), "name", "", name, sizeof name) > 0) {
        *displayName = name;
        return true;
    }
    displayName->clear();
    return false;
}
