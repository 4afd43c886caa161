// The companion programs of the maker found through the keys of a test
// machine hive: the photo editor by its newest Version, the managers and
// the media scanner started as programs with their arguments (stand-in
// programs record them), and the messages when none is installed.
#include "ConfigTestFixture.h"
#include "TestSupport.h"

#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"
#include "maintenance/CompanionPrograms.h"
#include "platform/registry/Registry.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// Parts are compared as numbers from left to right, not as characters: 10 is above 9, and 5.1 is
// below 5.10 because 1 is less than 10. A text with a further part ranks above its own prefix, so
// 5.2.1 beats 5.2, and an empty text ranks below 1.
TEST(CompanionVersionTest, VersionTextsCompareByTheirNumberedParts)
{
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    const Case cases[] = {
        {"4.5", "5", -1}, {"5", "4.5", 1}, {"5.0", "5.0", 0}, {"5.1", "5.10", -1}, {"10", "9", 1},
        {"", "", 0},      {"1", "", -1},   {"", "1", 1},      {"5.2.1", "5.2", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersionStrings(c.a, c.b), c.result) << c.a << " against " << c.b;
    // The expected codes fit ten times the first part plus the second, where a missing second part
    // counts as ten: 4.5 gives 45, 5.0 gives 50, but a bare 5 gives 60 and so ranks above 5.0. A
    // third part changes nothing, and an empty text gives 10.
    for (const auto& [text, code] :
         {std::pair{"4.5", 45}, std::pair{"5", 60}, std::pair{"5.0", 50}, std::pair{"4.5.2", 45}, std::pair{"", 10}})
        EXPECT_EQ(PhotoEditorVersionCode(text), code) << text;
}

struct CompanionTest : InstalledProgramTest {
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        // These fields outlive a single test, so a path found by an earlier one would otherwise
        // still be there. A zero first byte makes each an empty string.
        for (char* field :
             {SaveSampleBase.PhotoEditorPath, SaveSampleBase.PhotoManagerPath, SaveSampleBase.MusicOrganizerPath,
              SaveSampleBase.CompanionPlayerPath, SaveSampleBase.RegKey})
            field[0] = '\0';
        fs::create_directories(Root("bin"));
    }
    void TearDown() override
    {
        // The tests write keys under both spellings, so both trees go; a key left behind would
        // count as an installed program in the next test.
        SHDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Orvex");
        SHDeleteKey(HKEY_LOCAL_MACHINE, "Software\\ORVEX");
        InstalledProgramTest::TearDown();
    }
    // A key of the machine hive with text values.
    static void MachineKey(const std::string& path, const std::vector<std::pair<const char*, std::string>>& values)
    {
        HKEY key = nullptr;
        // An existing key is opened, not emptied, so a second call changes just the values it
        // lists. A failed assertion leaves this helper only; the calling test runs on.
        ASSERT_EQ(
            RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        // The size of a REG_SZ value includes its terminating zero, hence the added one.
        for (const auto& [name, value] : values)
            RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
        RegCloseKey(key);
    }
    // A program that writes its arguments into <name>.args.
    std::string Program(const std::string& name)
    {
        const std::string path = Root("bin/" + name), seen = path + ".args";
        // The arguments go to a .tmp file that is then renamed, so once the .args file exists it
        // is complete. Without arguments, printf still writes one empty line.
        WriteFileText(path,
                      "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + seen + ".tmp'\nmv '" + seen + ".tmp' '" + seen + "'\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    std::string Arguments(const std::string& program)
    {
        // The started program runs on its own and may write its file after the launch call
        // returns. The file is not removed here, so a second launch of the same program could be
        // answered with the first one's arguments.
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(program + ".args"); })) << program;
        return ReadFileText(program + ".args");
    }
};

TEST_F(CompanionTest, ThePhotoEditorOfTheNewestVersionIsChosen)
{
    Program("lumedic4");
    Program("lumedic5");
    MachineKey("Software\\Orvex\\lumedic4",
               {{"Version", "4.5"}, {"ProgramPath", Root("bin")}, {"ProgramExe", "lumedic4"}});
    // The trailing slash is deliberate: the path found must have a single separator, as it does
    // for a folder given without one.
    MachineKey("Software\\Orvex\\Lumedic Pro",
               {{"Version", "5"}, {"ProgramPath", Root("bin") + "/"}, {"ProgramExe", "lumedic5"}});
    MachineKey("Software\\Orvex\\lumedic9", {{"Version", "9"}, {"ProgramPath", Root("bin")}}); // no ProgramExe
    // The highest version of all, but under a key name that is not an editor's, so the result
    // stays 60 from version 5.
    MachineKey("Software\\Orvex\\Other", {{"Version", "99"}, {"ProgramPath", Root("bin")}, {"ProgramExe", "x"}});
    EXPECT_EQ(FindPhotoEditor(nullptr, nullptr), 60);
    EXPECT_EQ(std::string(SaveSampleBase.PhotoEditorPath), Root("bin/lumedic5"));

    SHDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Orvex\\Lumedic Pro");
    SaveSampleBase.PhotoEditorPath[0] = '\0';
    EXPECT_EQ(FindPhotoEditor(nullptr, nullptr), 45);
    // Only Version is replaced; ProgramPath and ProgramExe remain from the first call, so the same
    // program now gives 50 instead of 45.
    MachineKey("Software\\Orvex\\lumedic4", {{"Version", "5.0"}});
    EXPECT_EQ(FindPhotoEditor(nullptr, nullptr), 50);
    EXPECT_EQ(GetPhotoEditorPath(), Root("bin/lumedic4"));
    Program("designer");
    MachineKey("Software\\Orvex\\My ZENTRA_FOTO_DESIGNER",
               {{"Version", "7"}, {"ProgramPath", Root("bin")}, {"ProgramExe", "designer"}});
    EXPECT_EQ(FindPhotoEditor(nullptr, nullptr), 80) << "the designer's key counts as an editor's";
}

TEST_F(CompanionTest, AnEditorKeyWithoutVersionCountsWhenItsProgramIsThere)
{
    EXPECT_EQ(FindPhotoEditor(nullptr, nullptr), 0);
    Program("old");
    MachineKey("Software\\Orvex\\lumedic5", {{"ProgramPath", Root("bin")}, {"ProgramExe", "missing"}});
    MachineKey("Software\\Orvex\\lumedic45", {{"ProgramPath", Root("bin")}, {"ProgramExe", "old"}});
    // The key whose program file is missing is passed over. The other has no Version and gets 10,
    // the code of an empty version text, which keeps it apart from 0 for no editor.
    EXPECT_EQ(FindPhotoEditor(nullptr, nullptr), 10);
    EXPECT_EQ(std::string(SaveSampleBase.PhotoEditorPath), Root("bin/old"));
}

TEST_F(CompanionTest, TheDesignerWinsOnlyWhenNewerSoTheEditorStays)
{
    Program("editor");
    fs::create_directories(Root("designer/ZentraFoto"));
    WriteFileText(Root("designer/ZentraFoto/ZentraFoto.exe"), "");
    MachineKey("Software\\Orvex\\ZentraGrafik4", {{"ProgramPath", Root("designer")}});
    MachineKey("Software\\Orvex\\lumedic6", {{"Version", "6"}, {"ProgramPath", Root("bin")}, {"ProgramExe", "editor"}});
    EXPECT_EQ(GetPhotoDesignerPath(), Root("designer") + "/ZentraFoto/ZentraFoto.exe");
    // Neither the empty file nor the shell script carries version information, so they compare as
    // equal and the designer is not newer.
    EXPECT_EQ(CompareFileVersions(Root("designer/ZentraFoto/ZentraFoto.exe").c_str(), Root("bin/editor").c_str()), 0);
    EXPECT_EQ(LaunchPhotoDesigner(), 1);
    EXPECT_EQ(std::string(SaveSampleBase.PhotoEditorPath), Root("bin/editor"));
    EXPECT_EQ(CompareFileVersions(Root("bin/editor").c_str(), nullptr), 1);
    EXPECT_EQ(CompareFileVersions(nullptr, Root("bin/editor").c_str()), -1);
    // A null path and a path without a file rank the same, while an existing file ranks above null
    // even without a version.
    EXPECT_EQ(CompareFileVersions(nullptr, Root("bin/none").c_str()), 0);
}

TEST_F(CompanionTest, ManagersAndScannersStartWithTheirArguments)
{
    const std::string manager = Program("lorquen"), scanner = Program("scanner"), catalog = Program("vandrel");
    MachineKey("Software\\Orvex\\Lorquen 3", {{"ProgramPath", Root("bin")}, {"ProgramExe", "lorquen"}});
    MachineKey("Software\\Orvex\\Common\\Database\\AudioScanner", {{"Name", "Audio"}, {"Path", scanner}});
    EXPECT_EQ(SelectPhotoManager(), 1);
    EXPECT_EQ(std::string(SaveSampleBase.PhotoManagerPath), manager);
    EXPECT_EQ(LaunchCompanionPhotoProgram(), 1);
    EXPECT_EQ(Arguments(manager), "\n") << "started without arguments";
    EXPECT_EQ(LaunchCompanionMediaProgram(), 1) << "no music program: the audio scanner";
    EXPECT_EQ(Arguments(scanner), "/mediascan\n");

    MachineKey("Software\\ORVEX\\Vandrel_gold", {{"ProgramPath", Root("bin")}, {"ProgramEXE", "vandrel"}});
    std::string found;
    EXPECT_EQ(FindMediaCatalogPath(&found), 0);
    EXPECT_EQ(found, catalog);
    EXPECT_EQ(FindMediaCatalogPath(nullptr), 1);
    MachineKey("Software\\ORVEX\\Vandrel_2004_silver", {{"ProgramPath", Root("bin")}}); // comes first, no file
    // The gold key and its program are still there, yet the search fails: the silver key decides
    // and there is no fallback to the next. The path found earlier is cleared as well.
    EXPECT_NE(FindMediaCatalogPath(&found), 0);
    EXPECT_EQ(found, "");
}

TEST_F(CompanionTest, NothingInstalledIsToldOnce)
{
    HeadlessUiSink sink;
    // The scope has to be in place before the launches so that their messages reach this sink. It
    // is declared after the sink and therefore ends before it.
    UiSinkScope scope{sink};
    std::string found = "x";
    EXPECT_NE(FindMediaCatalogPath(&found), 0);
    EXPECT_EQ(found, "");
    EXPECT_EQ(LaunchCompanionPhotoProgram(), 0);
    EXPECT_EQ(LaunchCompanionMediaProgram(), 0);
    // The failed catalog search shows no box; the two launches add one each, in call order, so the
    // photo message comes first.
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("foto"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[1].text.find("musica"), std::string::npos) << boxes[1].text;
    MachineKey("Software\\Orvex\\Common\\Database\\ImageScanner", {{"Path", Program("images")}}); // no Name
    // Path names a program that exists, so a path alone does not make a scanner startable.
    EXPECT_FALSE(LaunchMediaScanner(false));
}

} // namespace
