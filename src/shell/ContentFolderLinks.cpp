/*
 * Collects the matching folders at the top level of the content path and then writes a shortcut
 * for each one that has no correct link yet.
 */
#include "shell/ContentFolderLinks.h"

#include "core/ConfigurationManager.h"
#include "core/PathNames.h"
#include "core/Shortcut.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

void LinkContentFoldersIntoUserFolder()
{
    CConfigurationManager* manager = GetConfigurationManager();
    if (!manager)
        return;
    std::error_code error;
    const std::string content = manager->GetContentPath(), userData = manager->GetUserDataPath();
    std::vector<std::string> folders;
    // With the error code, a content folder that cannot be opened yields an empty loop instead of
    // an exception. The search from position 0 tests just the first character of the name.
    for (const auto& entry : fs::directory_iterator(content, error))
        if (entry.is_directory(error) && entry.path().filename().string().rfind('_', 0) == 0)
            folders.push_back(WithTrailingSlash(entry.path().string()));
    if (userData.empty() || !fs::is_directory(userData, error))
        return;
    for (const std::string& folder : folders) {
        // The folder was stored with a trailing slash, which must go before its last part can be
        // taken as the name.
        const std::string name = GetFileNameString(WithoutTrailingSeparators(folder).c_str());
        const std::string linkFile = JoinPathString(userData.c_str(), (name + ".LNK").c_str());
        // The folder stands for its own icon: the desktop shows it as a folder.
        if (fs::exists(linkFile, error)) {
            CShortcut link(linkFile.c_str(), true);
            // Both sides carry a trailing slash, so a target saved without one still matches and
            // the link is left alone.
            if (WithTrailingSlash(link.GetTarget()) == folder)
                continue;
        }
        ShortcutDesc desc;
        desc.linkFile = linkFile;
        desc.target = folder;
        desc.workingFolder = GetDirectoryString(WithoutTrailingSeparators(folder).c_str());
        desc.iconFile = folder;
        desc.iconIndex = 0;
        CShortcut link;
        link.Create(desc);
    }
}
