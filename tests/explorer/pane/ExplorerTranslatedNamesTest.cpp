// The names a "translation.ini" gives the files of the program's folders,
// read as outside input: a file too large or damaged names nothing.
#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "ConfigTestFixture.h"

#include "gui/core/SkinIni.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using ExplorerTranslatedNames = InstalledProgramTest;

TEST_F(ExplorerTranslatedNames, FilesOfTheProgramsFoldersShowTheNamesTheirFolderGives)
{
    CExplorerConfigEasyKRVT config;
    const std::filesystem::path shipped = Root("prog/Effects");
    std::filesystem::create_directories(shipped);
    std::ofstream(shipped / "clip.avi") << "x";
    struct Case {
        const char* what;
        std::string translations;
        bool translated;
        std::string name;
    };
    const std::vector<Case> cases{
        {"a name for the title", "[clip]\nname=Il mio clip\n", true, "Il mio clip"},
        {"no name for the title", "[other]\nname=Altro\n", false, ""},
        {"too large to be a translation file", "[clip]\nname=Il mio clip\n;" + std::string(2 << 20, ' '), false,
         "unchanged"},
        {"damaged", std::string("[clip\0\xff\xfe]]name=\n=\n[", 22), false, ""},
    };
    for (const Case& c : cases) {
        tev::test::WriteFileText(shipped / "translation.ini", c.translations);
        // Each case reads its own file, not the one cached before.
        (void)GetCachedIniFile((shipped / "translation.ini").string().c_str(), true);
        std::string name = "unchanged";
        EXPECT_EQ(config.TranslateSubPath((shipped / "clip.avi").c_str(), &name), c.translated) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
    }
    // A folder of the user's keeps its names, a translation file or not.
    const std::filesystem::path own = Root("home/videos");
    std::filesystem::create_directories(own);
    tev::test::WriteFileText(own / "translation.ini", "[clip]\nname=Tradotto\n");
    std::string name = "unchanged";
    EXPECT_FALSE(config.TranslateSubPath((own / "clip.avi").c_str(), &name));
    EXPECT_EQ(name, "unchanged");
}

} // namespace
