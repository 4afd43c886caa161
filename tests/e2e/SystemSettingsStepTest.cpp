// The program settings in the real program on a private display: File >
// "Impostazioni programma..." opens them on the folders page; a changed
// export folder and audio buffer reach the ini written at exit after OK,
// and a second run that changes them again and cancels leaves the ini as
// the first run wrote it.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

using namespace tev::test;

namespace {

// The settings on a 1280x800 display: two points of the folders page's
// face over the empty movie's black monitor, the tabs' row, the export
// folder's edit, the audio buffer's "+" on the first page, OK and Annulla.
constexpr int kSettingsFaceX = 850, kSettingsFaceY = 380, kSettingsFaceX2 = 870, kSettingsFaceY2 = 300;
constexpr int kSettingsTabsY = 184, kPlaybackTabX = 445;
constexpr int kExportEditX = 680, kExportEditY = 266;
constexpr int kBufferMoreX = 681, kBufferMoreY = 292;
constexpr int kSettingsOkX = 669, kSettingsCancelX = 756, kSettingsButtonsY = 634;
constexpr int kSettingsEntryX = 112;

bool SettingsShown(const Screenshot& s)
{
    return IsDialogFace(s.At(kSettingsFaceX, kSettingsFaceY)) && IsDialogFace(s.At(kSettingsFaceX2, kSettingsFaceY2));
}
bool MonitorBack(const Screenshot& s) { return s.At(kSettingsFaceX, kSettingsFaceY) == Rgb(0, 0, 0); }

// The lines of the dialog's sections in a dump of the ini.
std::string SettingsSections(const std::string& dump)
{
    std::istringstream lines(dump);
    std::string kept, line;
    for (const char* section : {"Factors.", "Paths.", "Video.", "Video Settings.", "Special.", "system.",
                                "VideoCapture.", "NewsFeedControl."})
        for (lines.clear(), lines.seekg(0); std::getline(lines, line);)
            if (line.rfind(section, 0) == 0)
                kept += line + "\n";
    return kept;
}

class SystemSettingsStep : public ProgramOnDisplayTest {
protected:
    // One run: the settings opened from the File menu, the export folder
    // and the buffer changed, ended with the button at endX; the ini's dump.
    std::string RunChanging(const std::string& folder, int endX, bool screenshot)
    {
        RunningProgram program(m_dir.Path() / "out.txt", {}, {"LSAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"},
                               true);
        EXPECT_FALSE(WaitForMainScreen(m_dir.Path()).empty()) << Output();
        // The first click may come while the window still settles.
        bool menu = false;
        for (int attempt = 0; attempt < 3 && !menu; ++attempt)
            menu = Click(kFileMenuX, kFileMenuY) &&
                   WaitForScreen(m_dir.Path() / "screen.rgb", FileMenuOpen, std::chrono::seconds(10));
        EXPECT_TRUE(menu) << "the File menu";
        EXPECT_TRUE(Click(kSettingsEntryX, kFileMenuSettingsY));
        EXPECT_TRUE(WaitFor(SettingsShown)) << "the settings";
        if (screenshot)
            SaveScreenPng("system-settings", "540x560+370+120");
        EXPECT_TRUE(Click(kExportEditX, kExportEditY));
        EXPECT_EQ(RunCommand({"xdotool", "key", "--delay", "50", "End", "shift+Home", "BackSpace"}).exitCode, 0);
        EXPECT_EQ(RunCommand({"xdotool", "type", "--delay", "20", folder}).exitCode, 0);
        EXPECT_TRUE(Click(kPlaybackTabX, kSettingsTabsY));
        EXPECT_TRUE(Click(kBufferMoreX, kBufferMoreY));
        EXPECT_TRUE(Click(endX, kSettingsButtonsY));
        if (!WaitFor(MonitorBack)) {
            ADD_FAILURE() << "the settings stay";
            SaveScreenPng("settings-stay");
        }
        EXPECT_EQ(program.Terminate(), 0) << Output();
        return RunPythonScript("shell/dump_ini.py", {ProgramIni(m_dir.Path()).string()}).output;
    }
};

} // namespace

TEST_F(SystemSettingsStep, OkKeepsTheChangedFoldersAndBufferAndCancelKeepsNothing)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
        GTEST_SKIP() << "Xvfb, xdotool and import are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path exports = m_dir.Path() / "home/Exports";
    std::filesystem::create_directories(exports);
    const std::string afterOk = RunChanging(exports.string(), kSettingsOkX, true);
    EXPECT_NE(afterOk.find("Paths.ExportDirectory=" + exports.string() + "/\n"), std::string::npos) << afterOk;
    EXPECT_NE(afterOk.find("Factors.StudioBuffer=65536\n"), std::string::npos) << afterOk;

    const std::filesystem::path other = m_dir.Path() / "home/Other";
    std::filesystem::create_directories(other);
    const std::string afterCancel = RunChanging(other.string(), kSettingsCancelX, false);
    EXPECT_EQ(SettingsSections(afterCancel), SettingsSections(afterOk));
}
