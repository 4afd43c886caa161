/*
 * Tells whether the current project is one of the demo projects named in the installation
 * settings, by comparing full paths without regard to case. The list is built on the first call
 * and kept.
 */
#include "projectfiles/DemoProjects.h"

#include "core/InstallationFiles.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "model/ModelServices.h"
#include "model/records/ModelRecords.h"
#include "core/MainFrameServices.h"

#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr DWORD INSTALLATION_DEMO_KIND = 0x70009;
constexpr int MAX_DEMO_PROJECTS = 32;

const std::vector<std::string>& DemoProjects()
{
    // A local static is initialised once, even with several threads; settings changed later are
    // not seen.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> entries;
        for (int n = 1; n <= MAX_DEMO_PROJECTS; ++n) {
            char key[16];
            std::snprintf(key, sizeof key, "Demo_%02d", n);
            char value[MAX_PATH] = {};
            ReadInstallationStringBuf(value, sizeof value, INSTALLATION_DEMO_KIND, "Demo Projects", key, "");
            // An empty entry is skipped and does not end the list: Demo_01 and Demo_03 count
            // without Demo_02.
            if (value[0])
                entries.emplace_back(value);
        }
        return entries;
    }();
    return list;
}

} // namespace

int IsDemoProject()
{
    const std::vector<std::string>& demos = DemoProjects();
    const ProjektInfo* current = GetMainFrameServices().GetCurrentProject();
    if (!current)
        return 0;
    const std::string path = JoinPathString(current->pi_DirName, current->pi_FileName);
    const std::string userData = GetUserDataFilePath("", 0);
    // Entries are relative, so each is joined to the user data folder before comparing.
    for (const std::string& demo : demos)
        if (strcasecmp(JoinPathString(userData.c_str(), demo.c_str()).c_str(), path.c_str()) == 0)
            return 1;
    return 0;
}
