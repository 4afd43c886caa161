// The explorer tabs' records in the program ini: what a fresh section
// gives, the numbered series of user buttons and tool-bar orders with
// their gaps, line feeds kept through tabs, and what a save clears or
// leaves alone, each read back from the ini file as the program wrote it.
#include "explorer/pane/ExplorerPaneInstall.h"
#include "explorer/pane/ExplorerViewState.h"

#include "TestSupport.h"

#include "model/ExplorerServices.h"
#include "platform/mfc/WinApp.h"
#include "shell/ProgramIni.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The load and save functions take only a record and a section name, so they reach the ini through
// the program object. One has to exist while they run.
struct IniApp : CWinApp, CProgramIni {
    IniApp() : CWinApp("tev4") {}
};

constexpr const char* kSection = "ExplorerV3_Tab2";

// Each test has its own ini file in a temporary folder. Write puts a text there for the program to
// read, and Saved gives what the program itself has written.
class ExplorerViewStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini = (dir.Path() / "tev4.ini").string();
        app.SetProgramIniPath(ini.c_str());
    }
    // The ini as the file on disk holds it, after the program wrote it.
    std::string Saved()
    {
        // Changes stay in memory until this call, so the file has to be written before it is read.
        app.SaveProgramIni();
        return tev::test::ReadFileText(ini);
    }
    void Write(const std::string& text)
    {
        std::ofstream(ini) << text;
        // The file was replaced behind the program's back. Without this call, values the program
        // still holds could hide the new text.
        app.ForgetProgramIniChanges();
    }

    // Declared before the program object, so the folder is removed only after that object is gone.
    tev::test::TempDir dir;
    std::string ini;
    IniApp app;
};

TEST_F(ExplorerViewStateTest, AFreshSectionGivesTheDefaults)
{
    ExplorerViewState record;
    // Set beforehand to a value that isn't a default, to show that a missing key leaves this field
    // alone while the others receive their defaults.
    record.databaseLogLevel = 4;
    ASSERT_TRUE(LoadExplorerViewState(record, kSection));
    EXPECT_EQ(record.defaultView, 1);
    EXPECT_EQ(record.effectViewSize, -1);
    EXPECT_TRUE(record.effectViewVisible);
    EXPECT_EQ(record.databaseLogLevel, 4) << "-1 leaves the level";
    EXPECT_TRUE(record.userButtons.empty());
    EXPECT_TRUE(record.lastActiveDirectory.empty());
    ASSERT_EQ(record.directoryViews.size(), 16u);
    for (const auto& [key, view] : record.directoryViews) {
        // Three of the sixteen folders start with view 1, the rest with 3.
        const bool list = key == "View for PlayList Directory" || key == "View for Capture Directory" ||
                          key == "View for Styles Directory";
        EXPECT_EQ(view, list ? 1 : 3) << key;
    }
    // No section: nothing read.
    ExplorerViewState untouched;
    EXPECT_TRUE(LoadExplorerViewState(untouched, nullptr));
    // 0 is what a new record holds, against the 1 that even an empty section gives. It shows that
    // a null section name succeeds without setting defaults.
    EXPECT_EQ(untouched.defaultView, 0);
}

TEST_F(ExplorerViewStateTest, NumberedSeriesAreReadAcrossTheirGaps)
{
    // An ini value is a single line, so the line feeds in a button's location are stored as tabs.
    // Button 00003 has a text but no path, and the numbers leave wide gaps on purpose.
    Write(std::string("[") + kSection +
          "]\n"
          "IDC_USER_BUTTON_00100_TEXT=Holidays\n"
          "IDC_USER_BUTTON_00100_PATH=db::\tYear\t2009\n"
          "IDC_USER_BUTTON_00100_TOOLBAR=IDC_TOOLBAR_IMPORT\n"
          "IDC_USER_BUTTON_00003_TEXT=No folder\n"
          "align012=IDC_BUTTON_TAKES\n"
          "secondalign101=IDC_BUTTON_LOST\n"
          "databaseLogLevel=2\n"
          "lastActiveTab=IDC_BUTTON_MYOWN\n"
          "lastActiveDirectory=fs::/home/\n"
          "Default View=2\n"
          "lastViewTree=1\n");
    ExplorerViewState record;
    LoadExplorerViewState(record, kSection);
    // Index 100 is the last tried: 0 to 99 miss 200 times, not more.
    ASSERT_EQ(record.userButtons.size(), 1u) << "a button without a location is skipped";
    const ExplorerUserButtonEntry& button = record.userButtons["IDC_USER_BUTTON_00100"];
    EXPECT_EQ(button.caption, "Holidays");
    // Both tabs have become line feeds again.
    EXPECT_EQ(button.location, "db::\nYear\n2009");
    EXPECT_EQ(button.toolbar, "IDC_TOOLBAR_IMPORT");
    // The section gives no id for the button, so it gets -1.
    EXPECT_EQ(button.id, -1);
    // The entry keeps the number of its key: "align012" is not moved up to the first free place.
    EXPECT_EQ(record.align, (std::map<std::string, std::string>{{"align012", "IDC_BUTTON_TAKES"}}));
    EXPECT_TRUE(record.secondalign.empty()) << "101 misses end the series";
    EXPECT_EQ(record.databaseLogLevel, 2);
    EXPECT_EQ(record.lastActiveTab, "IDC_BUTTON_MYOWN");
    EXPECT_EQ(record.lastActiveDirectory, "fs::/home/");
    EXPECT_EQ(record.defaultView, 2);
    EXPECT_TRUE(record.lastViewTree);
}

TEST_F(ExplorerViewStateTest, ARecordInUseIsWrittenBackOverItsOldKeys)
{
    Write(std::string("[") + kSection +
          "]\n"
          "IDC_USER_BUTTON_00007_TEXT=Gone\n"
          "IDC_USER_BUTTON_00007_PATH=fs::/gone/\n"
          "align005=IDC_BUTTON_GONE\n"
          "showAllFiles=1\n");
    ExplorerViewState record;
    LoadExplorerViewState(record, kSection);
    EXPECT_TRUE(record.showAllFiles);
    // Not bound by a tab: the section stays as it was.
    record.lastActiveDirectory = "fs::/changed/";
    // False here, where nothing is written, and false again below, where the record is. The result
    // doesn't tell the two apart, so the test looks into the file.
    EXPECT_FALSE(SaveExplorerViewState(record, kSection));
    EXPECT_EQ(Saved().find("changed"), std::string::npos);

    record.inUse = true;
    // The button and order that were loaded are taken out of the record. Their old keys have to
    // leave the file too, or the next load would bring them back.
    record.userButtons.clear();
    record.userButtons["IDC_USER_BUTTON_00100"] = {"Disc", "vb::\nTitle 1", "IDC_TOOLBAR_IMPORT", 17};
    record.align = {{"align000", "IDC_BUTTON_DRIVES"}};
    record.lastActiveDirectory = "fs::/media/";
    record.defaultView = 3;
    record.effectViewVisible = false;
    EXPECT_FALSE(SaveExplorerViewState(record, kSection));
    const std::string saved = Saved();
    EXPECT_EQ(saved.find("IDC_USER_BUTTON_00007"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("align005"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("showAllFiles"), saved.find("showAllFiles=1")) << "read, never written";
    // The forms in the file: a line feed as a tab, a bool as 0 or 1. The folder view was not set
    // here; it is the default received on loading, and it is written all the same.
    for (const char* line :
         {"IDC_USER_BUTTON_00100_PATH=vb::\tTitle 1", "align000=IDC_BUTTON_DRIVES", "lastActiveDirectory=fs::/media/",
          "Default View=3", "effectViewVisible=0", "View for PlayList Directory=1"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
    // Read back, the location has its line feed again.
    ExplorerViewState again;
    LoadExplorerViewState(again, kSection);
    EXPECT_EQ(again.userButtons["IDC_USER_BUTTON_00100"].location, "vb::\nTitle 1");
}

// A script reads the file as well, because a mistake shared by the program's own reader and writer
// would cancel out when only those two are compared.
TEST_F(ExplorerViewStateTest, AnIndependentReaderFindsWhatWasWritten)
{
    ExplorerViewState record;
    record.inUse = true;
    record.userButtons["IDC_USER_BUTTON_00042"] = {"Low", "fs::/low/", "IDC_TOOLBAR_TITLES", -1};
    record.userButtons["IDC_USER_BUTTON_00100"] = {"Holidays", "db::\nYear\n2009", "IDC_TOOLBAR_IMPORT", -1};
    record.align = {{"align012", "IDC_BUTTON_TAKES"}};
    record.lastActiveDirectory = "vb::\nTitle 1";
    // One character more than is kept: 128 are written and 127 come back. The directory below has
    // 5 + 507 = 512, of which 511 come back.
    record.lastActiveTab = std::string(128, 't');
    record.secondlastActiveDirectory = "fs::/" + std::string(507, 'd'); // 512 characters
    ASSERT_FALSE(SaveExplorerViewState(record, kSection));
    ExplorerViewState idle;
    idle.lastActiveDirectory = "fs::/idle/";
    SaveExplorerViewState(idle, "ExplorerV3_Tab3");
    (void)Saved();
    // Gives the script's output for one section. The exit code is checked as well, since an empty
    // output counts as a valid answer for a section without keys.
    const auto section = [&](const char* name) {
        const tev::test::CommandResult read = tev::test::RunPythonScript("explorer/pane/ini_section.py", {ini, name});
        EXPECT_EQ(read.exitCode, 0) << read.output;
        return read.output;
    };
    const std::string written = section(kSection);
    // The script shows a tab as a backslash and a "t". The button's line feeds were stored as
    // tabs, but the one in lastActiveDirectory as backslashes and an "n", so the two values are
    // kept in different ways.
    for (const char* line :
         {"IDC_USER_BUTTON_00042_TEXT\t'Low'\n", "IDC_USER_BUTTON_00042_TOOLBAR\t'IDC_TOOLBAR_TITLES'\n",
          "IDC_USER_BUTTON_00100_PATH\t'db::\\tYear\\t2009'\n", "align012\t'IDC_BUTTON_TAKES'\n",
          "lastActiveDirectory\t'vb::\\\\\\\\nTitle 1'\n", "lastViewTree\t'0'\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;
    EXPECT_EQ(written.find("showAllFiles"), std::string::npos) << written;
    EXPECT_EQ(section("ExplorerV3_Tab3"), "") << "a record not in use writes nothing";
    // Read back, every value is the one written.
    ExplorerViewState again;
    LoadExplorerViewState(again, kSection);
    // Both buttons return although 00000 to 00041 are missing before the first and 00043 to 00099
    // between them.
    EXPECT_EQ(again.userButtons.size(), 2u);
    EXPECT_EQ(again.userButtons["IDC_USER_BUTTON_00100"].location, "db::\nYear\n2009");
    EXPECT_EQ(again.userButtons["IDC_USER_BUTTON_00042"].toolbar, "IDC_TOOLBAR_TITLES");
    EXPECT_EQ(again.align, record.align);
    EXPECT_EQ(again.lastActiveDirectory, record.lastActiveDirectory) << "the ini's escape of line breaks";
    // Long texts are cut.
    EXPECT_EQ(again.lastActiveTab, std::string(127, 't'));
    EXPECT_EQ(again.secondlastActiveDirectory, record.secondlastActiveDirectory.substr(0, 511));
}

TEST_F(ExplorerViewStateTest, TheSettingsReachTheFiveRecordsThroughTheServices)
{
    // Puts the pane's functions into the service table, through which the settings are loaded and
    // saved below. RemoveExplorerPane takes them out again at the end.
    InstallExplorerPane();
    Write("[ExplorerV3_Tab4]\nlastActiveDirectory=fs::/srv/\n");
    // The records are shared by the whole process, so they are emptied before the test and again
    // after it.
    ExplorerViewStates().fill({});
    // The tabs run from 0 to 4. -1 and 5 lie just outside and have to be ignored without touching
    // a record.
    for (int tab : {-1, 0, 4, 5})
        GetExplorerServices().LoadExplorerTabSettings(tab, ("ExplorerV3_Tab" + std::to_string(tab)).c_str());
    EXPECT_EQ(ExplorerViewStates()[4].lastActiveDirectory, "fs::/srv/");
    // Tab 0 has no section in the file, yet it was asked for and so has the default 1. Tab 1 was
    // not and still has the 0 of an empty record.
    EXPECT_EQ(ExplorerViewStates()[0].defaultView, 1);
    EXPECT_EQ(ExplorerViewStates()[1].defaultView, 0) << "not asked for";
    // Without this the save would leave the section as it is.
    ExplorerViewStates()[4].inUse = true;
    ExplorerViewStates()[4].lastActiveDirectory = "fs::/home/";
    GetExplorerServices().SaveExplorerTabSettings(4, "ExplorerV3_Tab4");
    EXPECT_NE(Saved().find("lastActiveDirectory=fs::/home/"), std::string::npos);
    RemoveExplorerPane();
    ExplorerViewStates().fill({});
}

} // namespace
