// The demo projects of the installation settings are recognised by their
// path below the per-user data folder, whatever the case of its letters.
#include "projectfiles/DemoProjects.h"

#include "core/ConfigurationManager.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "model/ModelServices.h"
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"
#include "core/MainFrameServices.h"

#include <cstdio>

namespace {

// The callback set in the test captures nothing and reads this pointer at each call, so assigning
// the pointer changes the current project without installing the callback again.
ProjektInfo* g_current = nullptr;

using DemoProjects = ModelFixture;

TEST_F(DemoProjects, TheCurrentProjectIsADemoWhenTheSettingsListIt)
{
    CConfigurationManager* manager = GetConfigurationManager();
    ASSERT_NE(manager, nullptr);
    // Demo_02 is left empty between two filled entries. City.MVM, listed after it, must still be
    // found, so an empty entry may not end the search.
    tev::test::WriteFileText(manager->GetInstallCfgPath(),
                             "[Demo Projects]\nDemo_01=Demos/Trip.MVM\nDemo_02=\nDemo_03=Demos/City.MVM\n");
    GetMainFrameServices().GetCurrentProject = [] { return g_current; };
    EXPECT_EQ(IsDemoProject(), 0); // no current project

    ArrangementBuilder movie(1);
    g_current = movie.vip;
    const std::string folder = JoinPathString(GetUserDataFilePath("", 0).c_str(), "Demos/");
    std::snprintf(movie.vip->pi_DirName, sizeof movie.vip->pi_DirName, "%s", folder.c_str());
    // Trip.MVM is listed and trip.mvm is asked for, so the second case depends on letter case
    // being ignored; the third lies in the right folder but is not listed.
    const struct {
        const char* name;
        int demo;
    } cases[] = {{"City.MVM", 1}, {"trip.mvm", 1}, {"Other.MVM", 0}};
    for (const auto& c : cases) {
        std::snprintf(movie.vip->pi_FileName, sizeof movie.vip->pi_FileName, "%s", c.name);
        EXPECT_EQ(IsDemoProject(), c.demo) << c.name;
    }
    // The pointer refers to a project of the local builder and would dangle once the test returns.
    g_current = nullptr;
    GetMainFrameServices().GetCurrentProject = nullptr;
}

} // namespace
