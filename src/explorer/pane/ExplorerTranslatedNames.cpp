// The readable names of the files that come with the program: a
// "translation.ini" beside them names each file by its title.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/library/FileList.h"

#include "core/ConfigurationManager.h"
#include "core/PathNames.h"
#include "model/TitleServices.h"
#include "shell/SaveSampleBase.h"
#include "core/SpecialFolders.h"
#include "gui/core/SkinIni.h"

#include <cstdint>
#include <filesystem>
#include <strings.h>

namespace {

// A translation file lists a folder's names; one larger than this is no
// translation file and is not read.
constexpr std::uintmax_t kMaxTranslationFile = 1 << 20;
// The sort modes of a list's names.
constexpr int kSortByFileName = 0;
constexpr int kSortByTranslatedName = 1;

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

bool CExplorerConfigEasy::TranslateSubPath(const char* path, std::string* displayName)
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
    if (error) {
        // The styles name the files of their folders.
        return LiesInProgramFolder(file, ForwardSlashes(SaveSampleBase.StyleDirectory)) &&
               GetTitleServices().GetStyleElementName(path, displayName);
    }
    if (size > kMaxTranslationFile)
        return false;
    CZQIniFileReader* names = GetCachedIniFile(translations.string().c_str(), false);
    if (!names || !names->IsLoaded())
        return false;
    char text[256] = {};
    (void)names->GetString("sorting", "sortingStrategy", "", text, sizeof text);
    if (CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList()) {
        if (!*text || strcasecmp(text, "sortByTranslatedName") == 0)
            (void)list->SetSortFlags(kSortByTranslatedName);
        else if (strcasecmp(text, "sortByFilename") == 0)
            (void)list->SetSortFlags(kSortByFileName);
    }
    if (names->GetString(entry.stem().string().c_str(), "name", "", text, sizeof text) > 0) {
        *displayName = text;
        return true;
    }
    displayName->clear();
    return false;
}
