// The real program as a user runs it: started in the background with its
// output in a file, in a fresh home and machine root, optionally on a
// private X display (the test runs itself again on an X server of its own), driven by
// xdotool and looked at through screenshots of the display.
#pragma once

#include "ScreenCapture.h"
#include "TestSupport.h"
#include "TimeLineOnScreen.h"
#include "core/CompanyName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace tev::test {

inline const std::string kProgram = tev::test::BinaryDir() + "/app/tev4";

// Points this process's home, XDG folders and machine root into `root` (the
// program started later inherits them), as an installed program finds them:
// its shared content folder exists.
// The program ini of a home PrepareProgramHome made.
inline std::filesystem::path ProgramIni(const std::filesystem::path& root)
{
    return root / "home/.config" / kCompanyFolder / "_app/tev4.ini";
}

// The user's choice not to see the new-project dialog again, as the ini
// keeps it: a start without a file then goes straight to the main window.
inline const std::string kNewProjectDialogHidden = "[Hidden Dialogs]\n0x0b17=1\n";

inline void PrepareProgramHome(const std::filesystem::path& root)
{
    IsolateUserFolders(root);
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    const auto content = root / "machine/shared" / kCompanyFolder / "_app";
    std::filesystem::create_directories(content);
    chmod(content.c_str(), 0755);
    std::filesystem::create_directories(ProgramIni(root).parent_path());
    WriteFileText(ProgramIni(root), kNewProjectDialogHidden);
}

// A wait's limit as given, stretched for a loaded machine: a step that is
// reached returns at once, so only a step that never comes costs the longer
// wait, while a CI machine running tests side by side may take several times
// as long to paint or log what a quiet one shows at once.
inline std::chrono::milliseconds Patient(std::chrono::milliseconds limit) { return limit * 3; }

// The program's log in a home PrepareProgramHome made.
inline std::filesystem::path ProgramLog(const std::filesystem::path& root)
{
    return root / "home/.config/tev4/tev4.log";
}

// Waits until the log holds `line` `count` times (true) or the time is up.
inline bool WaitForLogLine(const std::filesystem::path& log, const std::string& line, int count = 1,
                           std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + Patient(limit);
    while (std::chrono::steady_clock::now() < end) {
        const std::string text = ReadFileText(log);
        int found = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++found;
        if (found >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The program started in the background with its output in a file.
class RunningProgram {
public:
    // `wrapper` is a tool that starts the program (strace and its options).
    RunningProgram(const std::filesystem::path& output, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& extraEnvironment = {}, bool onDisplay = false,
                   const std::vector<std::string>& wrapper = {})
    {
        std::vector<std::string> argv = wrapper;
        argv.push_back(kProgram);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        std::vector<std::string> environment = extraEnvironment;
        // The program's video defaults follow the locale's territory (PAL or
        // NTSC): the tests expect PAL whatever the machine's locale.
        environment.push_back("LC_TIME=C.UTF-8");
        if (!onDisplay) {
            environment.push_back("DISPLAY=");
            environment.push_back("WAYLAND_DISPLAY=");
        }
        for (char** e = environ; *e; ++e)
            if (onDisplay ||
                (std::string(*e).rfind("DISPLAY=", 0) != 0 && std::string(*e).rfind("WAYLAND_DISPLAY=", 0) != 0))
                environment.push_back(*e);
        std::vector<char*> env;
        for (auto& e : environment)
            env.push_back(e.data());
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&m_pid, argv[0].c_str(), &actions, nullptr, args.data(), env.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningProgram()
    {
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The exit code, or -1 when it has not ended within the time.
    int WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + Patient(limit);
        while (!m_ended && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return m_ended ? m_code : -1;
    }
    pid_t Pid() const { return m_pid; }
    int Terminate()
    {
        kill(m_pid, SIGTERM);
        return WaitForExit();
    }
    bool Running()
    {
        WaitForExit(std::chrono::milliseconds(0));
        return !m_ended;
    }

private:
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_code = -1;
};

// Whether process `pid` has `file` open.
inline bool HoldsOpen(pid_t pid, const std::filesystem::path& file)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        if (std::filesystem::read_symlink(entry.path(), error) == file)
            return true;
    return false;
}

// The program running from this test's home that the test did not start
// itself: the one the restart program started.
inline pid_t RestartedProgram(const std::filesystem::path& home, pid_t first)
{
    const std::string wanted = "HOME=" + home.string();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const pid_t pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0 || pid == first ||
            std::filesystem::read_symlink(entry.path() / "exe", error) != std::filesystem::path(kProgram))
            continue;
        std::ifstream environment(entry.path() / "environ");
        for (std::string variable; std::getline(environment, variable, '\0');)
            if (variable == wanted)
                return pid;
    }
    return -1;
}

// Gives a program the test did not start the exit command and waits for
// its end; true when it ended.
inline bool EndProgram(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int tries = 0; tries < 200 && ::kill(pid, 0) == 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return ::kill(pid, 0) != 0;
}

// Runs the current test again inside a virtual X display; true in that run,
// false in the outer one, which checks that the inner run passed.
inline bool InsideDisplay(const char* screen)
{
    if (std::getenv("TEV_ON_DISPLAY_CHILD"))
        return true;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    setenv("TEV_ON_DISPLAY_CHILD", "1", 1);
    const CommandResult run = RunOnPrivateDisplay(
        screen, {std::filesystem::read_symlink("/proc/self/exe").string(),
                 std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
    unsetenv("TEV_ON_DISPLAY_CHILD");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    return false;
}

// The visible X window of a process, waited for; empty when none came.
inline std::string WindowOf(pid_t pid)
{
    const CommandResult found = RunCommand(
        {"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid)});
    return found.exitCode == 0 ? found.output.substr(0, found.output.find('\n')) : std::string();
}

// The visible X window whose title holds `title`, waited for up to `limit`;
// empty when none came.
inline std::string WaitForWindowTitled(const std::string& title,
                                       std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + Patient(limit);
    while (std::chrono::steady_clock::now() < end) {
        const CommandResult found = RunCommand({"xdotool", "search", "--onlyvisible", "--name", title});
        if (found.exitCode == 0 && !found.output.empty())
            return found.output.substr(0, found.output.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

inline bool SendKeys(const std::string& window, const std::vector<std::string>& keys)
{
    std::vector<std::string> command{"xdotool", "key", "--window", window, "--delay", "50"};
    command.insert(command.end(), keys.begin(), keys.end());
    return RunCommand(command).exitCode == 0;
}

inline bool Click(int x, int y)
{
    return RunCommand({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}).exitCode == 0;
}

// A drag with the left button held, in steps a program's mouse handling sees.
inline bool Drag(int fromX, int fromY, int toX, int toY)
{
    std::vector<std::string> command{"xdotool", "mousemove", std::to_string(fromX), std::to_string(fromY),
                                     "sleep",   "0.1",       "mousedown",           "1"};
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
        command.insert(command.end(), {"sleep", "0.05", "mousemove", std::to_string(fromX + (toX - fromX) * i / kSteps),
                                       std::to_string(fromY + (toY - fromY) * i / kSteps)});
    }
    command.insert(command.end(), {"sleep", "0.1", "mouseup", "1"});
    return RunCommand(command).exitCode == 0;
}

// Drops the files on the top-level `window` at the screen point (x, y) as a
// desktop file manager does; the drop has ended when this returns.
inline CommandResult DropFiles(const std::string& window, int x, int y, const std::vector<std::filesystem::path>& files)
{
    std::vector<std::string> arguments{window, std::to_string(x), std::to_string(y)};
    for (const auto& file : files)
        arguments.push_back(file.string());
    return RunPythonScript("support/drop_files.py", arguments);
}

constexpr uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
constexpr int Red(uint32_t c) { return int(c >> 16 & 0xFF); }
constexpr int Green(uint32_t c) { return int(c >> 8 & 0xFF); }
constexpr int Blue(uint32_t c) { return int(c & 0xFF); }

// The face colour of the program's dialogs.
constexpr bool IsDialogFace(uint32_t c) { return c == Rgb(240, 240, 240); }

// The display the program's screens are laid out for.
constexpr const char* kScreen = "1280x800x24";

// The screen as the X server shows it: RGB bytes, row by row.
struct Screenshot {
    int width = 0;
    std::vector<unsigned char> rgb;
    uint32_t At(int x, int y) const
    {
        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return at + 2 < rgb.size() ? Rgb(rgb[at], rgb[at + 1], rgb[at + 2]) : 0xFFFFFFFFu;
    }
};

// The screen now; its bytes are also left in `file`, so that the last look
// of a failing test can be seen afterwards.
inline Screenshot TakeScreenshot(const std::filesystem::path& file)
{
    Screenshot shot;
    if (tev::test::CaptureScreen(shot.width, shot.rgb))
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(shot.rgb.data()), std::streamsize(shot.rgb.size()));
    return shot;
}

// Waits until the screen shows what `shows` looks for (true) or the time is up.
inline bool WaitForScreen(const std::filesystem::path& file, const std::function<bool(const Screenshot&)>& shows,
                          std::chrono::milliseconds limit = std::chrono::seconds(15))
{
    const auto end = std::chrono::steady_clock::now() + Patient(limit);
    while (std::chrono::steady_clock::now() < end) {
        if (shows(TakeScreenshot(file)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A popup menu over the screen point (x, y): its frame, a grey line with
// the menu's light face inside it, runs down both its sides there.
inline bool MenuShownAt(const Screenshot& s, int x, int y)
{
    constexpr uint32_t kFrame = Rgb(160, 160, 160), kFace = Rgb(240, 240, 240);
    const auto edge = [&](int at, int inside) {
        for (int dy : {-4, 0, 4})
            if (s.At(at, y + dy) != kFrame || s.At(inside, y + dy) != kFace)
                return false;
        return true;
    };
    bool left = false, right = false;
    for (int at = x; at > 0 && !left; --at)
        left = edge(at, at + 1);
    for (int at = x; at + 1 < s.width && !right; ++at)
        right = edge(at, at - 1);
    return left && right;
}

// Waits until a popup menu shows over (x, y), up to `limit`.
inline bool WaitForMenuAt(const std::filesystem::path& scratch, int x, int y,
                          std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    return WaitForScreen(
        scratch, [x, y](const Screenshot& s) { return MenuShownAt(s, x, y); }, limit);
}

// The menu button at (menuX, menuY) clicked, and once its menu shows over
// the entry at (entryX, entryY), the entry; `scratch` holds the screenshots.
inline testing::AssertionResult ChooseMenuEntry(const std::filesystem::path& scratch, int menuX, int menuY, int entryX,
                                                int entryY)
{
    if (!Click(menuX, menuY) || !WaitForMenuAt(scratch, entryX, entryY))
        return testing::AssertionFailure() << "no menu at " << menuX << "," << menuY;
    if (!Click(entryX, entryY))
        return testing::AssertionFailure() << "xdotool";
    return testing::AssertionSuccess();
}

// The same through a submenu: the pointer rests on the menu's entry at
// (parentX, parentY) until the submenu shows over (entryX, entryY), then
// moves along the entry's row into it and clicks there.
inline testing::AssertionResult ChooseSubmenuEntry(const std::filesystem::path& scratch, int menuX, int menuY,
                                                   int parentX, int parentY, int entryX, int entryY)
{
    if (!Click(menuX, menuY) || !WaitForMenuAt(scratch, parentX, parentY))
        return testing::AssertionFailure() << "no menu at " << menuX << "," << menuY;
    if (RunCommand({"xdotool", "mousemove", std::to_string(parentX), std::to_string(parentY)}).exitCode != 0 ||
        !WaitForMenuAt(scratch, entryX, entryY))
        return testing::AssertionFailure() << "no submenu at " << parentX << "," << parentY;
    if (RunCommand({"xdotool", "mousemove", std::to_string(entryX), std::to_string(parentY)}).exitCode != 0 ||
        !Click(entryX, entryY))
        return testing::AssertionFailure() << "xdotool";
    return testing::AssertionSuccess();
}

// The program's file requester, by its face low in the middle.
inline bool FileRequesterShown(const Screenshot& s) { return s.At(640, 560) == Rgb(240, 240, 240); }

// The display, or the part `geometry` names ("WxH+X+Y", empty for all), as a
// PNG at half size in the build folder's screenshots/ for people to look at.
inline bool SaveScreenPng(const std::string& name, const std::string& geometry = {})
{
    const std::filesystem::path folder = std::filesystem::path(tev::test::BinaryDir()) / "screenshots";
    std::filesystem::create_directories(folder);
    std::vector<std::string> command{"import", "-window", "root"};
    if (!geometry.empty())
        command.insert(command.end(), {"-crop", geometry, "+repage"});
    command.insert(command.end(), {"-resize", "50%", "-colors", "256", (folder / (name + ".png")).string()});
    return RunCommand(command).exitCode == 0;
}

// The opening of a road on the main screen: the program's window, once its
// start-up is complete; empty when it did not come.
inline std::string WaitForMainScreen(const std::filesystem::path& root)
{
    const std::string window = WaitForWindowTitled("^tev4$");
    return !window.empty() && WaitForLogLine(ProgramLog(root), "start-up complete") ? window : std::string();
}

// A 320 x 240 photo: blue with an orange box in its middle.
inline bool MakeBlueAndOrangePhoto(const std::filesystem::path& photo)
{
    return RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                       "color=0x3060c0:s=320x240,drawbox=x=80:y=60:w=160:h=120:color=0xe0a020:t=fill", "-frames:v", "1",
                       photo.string()})
               .exitCode == 0;
}

// A message box's sign in the 60 x 60 square from (x, y): the blue of a
// question or a note, the yellow of a warning or the red of a stop.
enum class Sign { Question, Information, Warning, Stop };
inline bool ShowsSign(const Screenshot& s, int x, int y, Sign sign)
{
    int count = 0;
    for (int dy = 0; dy < 60; ++dy)
        for (int dx = 0; dx < 60; ++dx) {
            const uint32_t c = s.At(x + dx, y + dy);
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            count += sign == Sign::Question || sign == Sign::Information ? b > 180 && r < 100
                     : sign == Sign::Warning                             ? r > 200 && g > 150 && b < 80
                                                                         : r > 180 && g < 80 && b < 80;
        }
    return count > 50;
}

// How often the log holds `line` now.
inline int LogLineCount(const std::filesystem::path& log, const std::string& line)
{
    const std::string text = ReadFileText(log);
    int found = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++found;
    return found;
}

// `files` dropped from the desktop on the time line's `row`, `intoRow`
// pixels right of its start, where the pointer moves first.
inline CommandResult DropOnTimeLine(const std::string& window, const TimeLineOnScreen& timeLine, int row,
                                    const std::vector<std::filesystem::path>& files, int intoRow = 6)
{
    const int x = timeLine.left + intoRow, y = timeLine.RowMiddle(row);
    if (RunCommand({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}).exitCode != 0)
        return {1, "the pointer did not move"};
    return DropFiles(window, x, y, files);
}

// The top bar's screen tabs at 1280x800: the program starts on the screen
// stored in its ini (the import screen at first); the chosen tab shows in
// the light design's accent colour.
constexpr int kTopBarTabY = 40, kImportTabX = 1000, kEditTabX = 1100, kBurnTabX = 1208;
inline bool EditScreenShown(const Screenshot& s) { return s.At(kEditTabX - 38, kTopBarTabY - 8) == Rgb(38, 99, 204); }

// Montaggio chosen on the top bar, and the edit screen shown.
inline testing::AssertionResult ShowEditScreen(const std::filesystem::path& scratch)
{
    for (int attempt = 0; attempt < 3; ++attempt)
        if (Click(kEditTabX, kTopBarTabY) && WaitForScreen(scratch, EditScreenShown, std::chrono::seconds(10)))
            return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the edit screen did not come";
}

// A new movie (Ctrl+N) on the edit screen of the program's `window` holding
// `files` dropped from the desktop at the start of the time line's `row`,
// each placed as its log says.
inline testing::AssertionResult NewMovieWithDroppedFiles(const std::string& window, const std::filesystem::path& log,
                                                         int row, const std::vector<std::filesystem::path>& files)
{
    if (testing::AssertionResult shown = ShowEditScreen(log.parent_path() / "edit-screen.rgb"); !shown)
        return shown;
    const int movies = LogLineCount(log, "new movie \"");
    if (!SendKeys(window, {"ctrl+n"}) || !WaitForLogLine(log, "new movie \"", movies + 1))
        return testing::AssertionFailure() << "no new movie: " << ReadFileText(log);
    const TimeLineOnScreen timeLine = WaitForNewMovieTimeLine(log);
    if (!timeLine.Known() || row >= timeLine.RowCount())
        return testing::AssertionFailure()
               << "the new movie's time line has no row " << row << ": " << ReadFileText(log);
    const CommandResult drop = DropOnTimeLine(window, timeLine, row, files);
    if (drop.exitCode != 0)
        return testing::AssertionFailure() << "the drop failed: " << drop.output;
    for (const auto& file : files)
        if (!WaitForLogLine(log, file.string() + " placed in"))
            return testing::AssertionFailure() << file << " was not placed: " << ReadFileText(log);
    return testing::AssertionSuccess();
}

// The top bar's File button at 1280x800 shows pressed (in the light design)
// while its menu is open; the menu's rows below it.
inline bool FileMenuOpen(const Screenshot& s) { return s.At(15, 46) == Rgb(196, 211, 236); }
constexpr int kFileMenuX = 21, kFileMenuY = 33;
// The Media Pool's files tab at 1280x800: its tool bar's second button,
// the home folder's, lists the home folder (the tab opens on the projects'
// folder, four folders and a link). The home folder's list shows its four
// folders in details, below the columns' titles: the fourth icon in the
// fourth row, and no fifth entry.
constexpr int kHomeFolderButtonX = 649, kHomeFolderButtonY = 157;
inline bool HomeFolderListed(const Screenshot& s)
{
    constexpr int kIconX = 16, kFourthRowY = 166, kFifthRowY = 183;
    return s.At(kIconX, kFourthRowY) == Rgb(240, 200, 80) && s.At(kIconX, kFifthRowY) == Rgb(255, 255, 255);
}

// The home folder listed in the Media Pool; a click the busy program has not
// taken yet is given again, so that a later click meets the home folder's list.
inline testing::AssertionResult ShowHomeFolderInMediaPool(const std::filesystem::path& scratch)
{
    for (int attempt = 0; attempt < 3; ++attempt)
        if (Click(kHomeFolderButtonX, kHomeFolderButtonY) &&
            WaitForScreen(scratch, HomeFolderListed, std::chrono::seconds(20)))
            return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the home folder was not listed";
}

// The menu bar's row and its Effects menu.
constexpr int kMenuBarY = 40, kEffectsMenuX = 166;
// The movie's track clips are dropped on, and how far right of the movie's
// start they are dropped.
constexpr int kDropRow = 2, kDropIntoRow = 26;
// The monitor's picture of a 4:3 movie.
constexpr int kPictureLeft = 747, kPictureTop = 68, kPictureWidth = 440, kPictureHeight = 330;
// The draw-mode buttons above the arranger.
constexpr int kModeButtonsY = 508, kTimelineButtonX = 574, kStoryboardButtonX = 660;
// Rows of the File menu; full-screen playback is the row below the export submenu.
constexpr int kFileMenuSaveAsY = 105, kFileMenuExportY = 131, kFileMenuDarkDesignY = 306, kFileMenuQuitY = 330;
// File > "Assistente all'eliminazione", the row below "Film...".
constexpr int kFileMenuCleaningY = 266;
// File > "Impostazioni programma..." (the settings open on their folders page)
// and "Proprietà progetto...".
constexpr int kFileMenuSettingsY = 218, kFileMenuProjectPropertiesY = 234;
// The export submenu's rows, right of the File menu.
constexpr int kExportSubmenuX = 400, kExportMpeg4Y = 130, kExportDvY = 160, kExportPictureY = 205;

// File > Salva con nome... on a 1280x800 display, `name` typed into the
// requester and confirmed; `scratch` holds the screenshots waited on.
inline testing::AssertionResult SaveMovieAs(const std::filesystem::path& scratch, const std::string& name)
{
    const auto face = [](int x, int y) {
        return [x, y](const Screenshot& s) { return s.At(x, y) == Rgb(240, 240, 240); };
    };
    if (!Click(21, 33) || !WaitForScreen(scratch, FileMenuOpen, std::chrono::seconds(30)))
        return testing::AssertionFailure() << "no File menu";
    if (!Click(74, kFileMenuSaveAsY) || !WaitForScreen(scratch, face(640, 560), std::chrono::seconds(30)))
        return testing::AssertionFailure() << "no file requester";
    if (RunCommand({"xdotool", "type", "--delay", "20", name}).exitCode != 0 ||
        RunCommand({"xdotool", "key", "Return"}).exitCode != 0)
        return testing::AssertionFailure() << "the name was not typed";
    return testing::AssertionSuccess();
}

// The peak signal-to-noise ratio in dB of the screen's `width` x `height`
// pixels at (left, top) against `reference`, the same picture's RGB bytes
// row by row; 0 when the reference has another size.
inline double ScreenPsnr(const Screenshot& shot, int left, int top, int width, int height, const std::string& reference)
{
    if (reference.size() != size_t(width) * size_t(height) * 3)
        return 0;
    double squares = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = shot.At(left + x, top + y);
            const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
            for (int i = 0; i < 3; ++i) {
                const double d = double(c >> (16 - 8 * i) & 0xFF) -
                                 double(static_cast<unsigned char>(reference[at + i]));
                squares += d * d;
            }
        }
    const double mse = squares / (double(width) * height * 3);
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

// The editor's monitor picture, coarsely.
inline std::vector<uint32_t> EditorMonitorPicture(const Screenshot& s)
{
    constexpr int kLeft = 745, kRight = 1185, kTop = 70, kBottom = 395;
    std::vector<uint32_t> picture;
    for (int y = kTop; y < kBottom; y += 6)
        for (int x = kLeft; x < kRight; x += 6)
            picture.push_back(s.At(x, y));
    return picture;
}

// A step of the program on a private display: a fresh home, the program's
// log and output, and a wait for what the screen shows.
class ProgramOnDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { PrepareProgramHome(m_dir.Path()); }

    std::filesystem::path Log() const { return ProgramLog(m_dir.Path()); }
    std::string Output() const { return ReadFileText(m_dir.Path() / "out.txt"); }
    bool WaitFor(const std::function<bool(const Screenshot&)>& shows) const
    {
        return WaitForScreen(m_dir.Path() / "screen.rgb", shows, std::chrono::seconds(30));
    }
    // The program started on the display and, once its start-up is complete,
    // a new movie with `files` dropped on the time line's `row`: the
    // program's window, empty when a step failed. `audio` chooses the sound
    // devices (SDL's variables).
    std::string StartWithNewMovie(int row, const std::vector<std::filesystem::path>& files,
                                  const std::vector<std::string>& audio = {"SDL_AUDIODRIVER=dummy"})
    {
        std::vector<std::string> environment{"LSAN_OPTIONS=detect_leaks=0"};
        environment.insert(environment.end(), audio.begin(), audio.end());
        m_program = std::make_unique<RunningProgram>(m_dir.Path() / "out.txt", std::vector<std::string>{}, environment,
                                                     true);
        const std::string window = WaitForWindowTitled("^tev4$");
        if (window.empty() || !WaitForLogLine(Log(), "start-up complete") ||
            !NewMovieWithDroppedFiles(window, Log(), row, files))
            return {};
        return window;
    }
    // The program ended as a user ends it with a changed movie: the question
    // whether to save it answered "No". The exit code, -1 when it did not end.
    int EndWithoutSaving()
    {
        // A close while the movie plays only stops it, as the program's
        // close does: the exit command comes again until the question shows
        // (one that comes while the question is up is taken by the program
        // as the same exit).
        const auto questionShown = [](const Screenshot& s) { return IsDialogFace(s.At(800, 350)); };
        bool asked = false;
        for (int tries = 0; tries < 3 && !asked; ++tries) {
            kill(m_program->Pid(), SIGTERM);
            asked = WaitForScreen(m_dir.Path() / "screen.rgb", questionShown, std::chrono::seconds(10));
        }
        if (!asked || !Click(728, 464))
            return -1;
        return m_program->WaitForExit();
    }
    TempDir m_dir;
    // Declared after the folder it runs in, so it ends first.
    std::unique_ptr<RunningProgram> m_program;
};

} // namespace tev::test
