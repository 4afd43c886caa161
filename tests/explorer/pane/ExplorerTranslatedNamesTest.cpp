// The names a "translation.ini" gives the files of the program's folders,
// read as outside input: a file too large or damaged names nothing.
#include "explorer/pane/ExplorerConfigEasyKRVT.h"
#include "explorer/pane/ExplorerConfigRaduDER.h"

#include "ConfigTestFixture.h"

#include "explorer/library/FileList.h"
#include "gui/core/SkinIni.h"
#include "model/TitleServices.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using ExplorerTranslatedNames = InstalledProgramTest;

// The name is looked up in the "translation.ini" beside the file, in the section called after the
// file without its extension: "clip.avi" reads "name" from "[clip]".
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
        // Tells two failures apart. A file that is read but has no name for the title empties the
        // text; one refused for its size leaves the caller's text as it was.
        std::string name;
    };
    // The large file has the right name at its start, followed by 2 MiB of blanks in a comment
    // line. It would translate the title if it were read, so false shows that its size alone rules
    // it out.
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
        // Starts from a known text, so that "emptied" and "not touched" can be told apart
        // afterwards.
        std::string name = "unchanged";
        EXPECT_EQ(config.TranslateSubPath((shipped / "clip.avi").c_str(), &name), c.translated) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
    }
    // The recorder's explorer names them alike.
    tev::test::WriteFileText(shipped / "translation.ini", cases[0].translations);
    (void)GetCachedIniFile((shipped / "translation.ini").string().c_str(), true);
    CExplorerConfigRaduDER recorder;
    std::string recorded;
    EXPECT_TRUE(recorder.TranslateSubPath((shipped / "clip.avi").c_str(), &recorded));
    EXPECT_EQ(recorded, cases[0].name);
    // A folder of the user's keeps its names, a translation file or not.
    const std::filesystem::path own = Root("home/videos");
    std::filesystem::create_directories(own);
    tev::test::WriteFileText(own / "translation.ini", "[clip]\nname=Tradotto\n");
    std::string name = "unchanged";
    // The file holds a fitting name, so only the folder's place can be the reason for false. The
    // text is not emptied here, unlike in a program folder that lacks the name.
    EXPECT_FALSE(config.TranslateSubPath((own / "clip.avi").c_str(), &name));
    EXPECT_EQ(name, "unchanged");
}

// Looking up a name has a side effect: the folder's "sortingStrategy" sets the sort flag of the
// active list, 1 for translated names and 0 for file names.
TEST_F(ExplorerTranslatedNames, AFoldersTranslationFileSetsHowTheActiveListSorts)
{
    CExplorerConfigEasyKRVT config;
    // Declared after the configuration it is given, so it is destroyed first.
    CZQExplorerZqtlcFileList list(&config);
    config.AddFileList("IDC_ZQTLC1", &list);
    config.SetActiveFileList(&list);
    const std::filesystem::path shipped = Root("prog/Titles");
    std::filesystem::create_directories(shipped);
    struct Case {
        const char* translations;
        // The flag set before the lookup and the one found after it. A misspelt strategy appears
        // with both starting values, since one row alone couldn't tell "left as it was" from "set
        // to a fixed value".
        int before, after;
    };
    const Case cases[] = {
        {"[clip]\nname=Clip\n", 0, 1},                         // no sorting section
        {"[sorting]\nsortingStrategy=\n", 0, 1},               // an empty strategy
        {"[sorting]\nsortingStrategy=SORTBYFILENAME\n", 1, 0}, // any case
        {"[sorting]\nsortingStrategy=sortByTranslatedName\n", 0, 1},
        {"[sorting]\nsortingStrategy=sortByFileNames\n", 1, 1}, // misspelt: left as it was
        {"[sorting]\nsortingStrategy=sortByFileNames\n", 0, 0},
    };
    for (const Case& c : cases) {
        tev::test::WriteFileText(shipped / "translation.ini", c.translations);
        (void)GetCachedIniFile((shipped / "translation.ini").string().c_str(), true);
        (void)list.SetSortFlags(c.before);
        std::string name;
        (void)config.TranslateSubPath((shipped / "clip.avi").c_str(), &name);
        // SetSortFlags returns the flag it replaces, so setting it again is the way to read what
        // the lookup left behind.
        EXPECT_EQ(list.SetSortFlags(c.before), c.after) << c.translations << " from " << c.before;
    }
    // Without an active list nothing is sorted, and the names still come.
    tev::test::WriteFileText(shipped / "translation.ini", "[clip]\nname=Clip\n");
    (void)GetCachedIniFile((shipped / "translation.ini").string().c_str(), true);
    // A second configuration without any list: the lookup has to cope with the missing list and
    // still give the name.
    CExplorerConfigEasyKRVT alone;
    std::string name;
    EXPECT_TRUE(alone.TranslateSubPath((shipped / "clip.avi").c_str(), &name));
    EXPECT_EQ(name, "Clip");
}

// Names are sought in two steps: first the translation file beside the file, then, only below the
// style folder and only without such a file, the service for style elements.
TEST_F(ExplorerTranslatedNames, AStyleFolderWithoutTranslationFileNamesFilesByItsElements)
{
    CExplorerConfigEasyKRVT config;
    const std::filesystem::path styles = Root("prog/Styles"), style = styles / "Travel";
    std::filesystem::create_directories(style);
    // The folder is stored with a closing slash, and snprintf cuts a path too long for the array.
    std::snprintf(SaveSampleBase.StyleDirectory, sizeof SaveSampleBase.StyleDirectory, "%s/", styles.c_str());
    // Static for the lambda, which has to do without captures, and therefore emptied by hand at
    // the start of each run.
    static std::vector<std::string> asked;
    asked.clear();
    GetTitleServices().GetStyleElementName = [](const char* path, std::string* name) {
        asked.emplace_back(path);
        *name = "Viaggio";
        return true;
    };
    std::string name;
    EXPECT_TRUE(config.TranslateSubPath((style / "intro.tfx").c_str(), &name));
    EXPECT_EQ(name, "Viaggio");
    // A translation file beside the file has the last word.
    tev::test::WriteFileText(style / "translation.ini", "[other]\nname=Altro\n");
    // The translation file has no name for "intro", yet the service isn't asked in its place: that
    // the file exists is enough to end the search.
    EXPECT_FALSE(config.TranslateSubPath((style / "intro.tfx").c_str(), &name));
    // Outside the style folder the styles are not asked.
    const std::filesystem::path effects = Root("prog/Effects");
    std::filesystem::create_directories(effects);
    EXPECT_FALSE(config.TranslateSubPath((effects / "intro.tfx").c_str(), &name));
    // One entry for three lookups: neither the one with a translation file nor the one outside the
    // style folder reached the service.
    EXPECT_EQ(asked, (std::vector<std::string>{(style / "intro.tfx").string()}));
    // The service table and the style folder are global, so both are reset for the tests that
    // follow.
    GetTitleServices().GetStyleElementName = nullptr;
    SaveSampleBase.StyleDirectory[0] = 0;
}

} // namespace
