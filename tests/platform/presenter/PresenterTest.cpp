// The presenter on a real X display (Xvfb): the window shows the composed
// screen, and X input reaches the layer's windows as Windows messages.
#include "platform/gdi/Gdi.h"
#include "platform/presenter/DesktopClipboard.h"
#include "platform/presenter/Presenter.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Compositor.h"
#include "platform/user/DropFiles.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/ProgramWindows.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <future>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kTitle = "tev4 presenter check";
std::vector<MSG> g_clicks;
std::vector<MSG> g_keys;
struct Drop {
    HWND window;
    POINT point;
    std::vector<std::string> paths;
};
std::vector<Drop> g_drops;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A click focuses the window clicked, as a control does.
    if (msg == WM_LBUTTONDOWN) {
        g_clicks.push_back(MSG{hwnd, msg, wParam, lParam, 0, {}});
        SetFocus(hwnd);
    }
    if (msg == WM_KEYDOWN || msg == WM_CHAR)
        g_keys.push_back(MSG{hwnd, msg, wParam, lParam, 0, {}});
    if (msg == WM_DROPFILES) {
        auto drop = reinterpret_cast<HDROP>(wParam);
        Drop seen{hwnd, {}, DroppedFilePaths(drop)};
        DragQueryPoint(drop, &seen.point);
        DragFinish(drop);
        g_drops.push_back(seen);
        return 0;
    }
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(hwnd, GWLP_USERDATA)));
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Runs the layer until `done` holds or the attempts run out.
template <typename Done>
bool PumpUntil(Done done, int attempts = 300)
{
    for (int i = 0; i < attempts && !done(); ++i) {
        tev::presenter::PresentNow();
        PumpPendingMessages();
        SDL_Delay(10);
    }
    return done();
}

// Reads a binary PPM (P6) as 0xRRGGBB values.
bool ReadPpm(const std::string& path, int& w, int& h, std::vector<uint32_t>& rgb)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval;
    if (!(in >> magic >> w >> h >> maxval) || magic != "P6" || maxval != 255)
        return false;
    in.get();
    std::vector<unsigned char> bytes(size_t(w) * h * 3);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return false;
    rgb.resize(size_t(w) * h);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = (uint32_t(bytes[i * 3]) << 16) | (uint32_t(bytes[i * 3 + 1]) << 8) | bytes[i * 3 + 2];
    return true;
}

bool RegisterCheckClass()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "PresenterCheck";
    return RegisterClass(&wc) != 0;
}

// The X window of the presenter and its place on the X screen.
struct ShownWindow {
    std::string id;
    int x = 0, y = 0;
};

ShownWindow FindShownWindow()
{
    ShownWindow shown;
    auto search = tev::test::RunCommand({"xdotool", "search", "--sync", "--name", kTitle});
    if (search.exitCode != 0)
        return shown;
    shown.id = search.output.substr(0, search.output.find('\n'));
    auto geometry = tev::test::RunCommand({"xdotool", "getwindowgeometry", "--shell", shown.id});
    std::istringstream lines(geometry.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("X=", 0) == 0)
            shown.x = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0)
            shown.y = std::stoi(line.substr(2));
    }
    return shown;
}

void CheckOnDisplay()
{
    tev::test::TempDir dir;
    SetVirtualScreenSize(320, 240);
    SetDesktopColor(RGB(0, 0, 128));
    ASSERT_TRUE(RegisterCheckClass());
    HWND red = CreateWindowEx(0, "PresenterCheck", "red", WS_POPUP | WS_VISIBLE, 40, 30, 100, 80, nullptr, nullptr,
                              nullptr, nullptr);
    SetWindowLongPtr(red, GWLP_USERDATA, RGB(255, 0, 0));
    HWND veil = CreateWindowEx(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "PresenterCheck",
                               "veil", WS_POPUP | WS_VISIBLE, 100, 60, 120, 100, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(veil, GWLP_USERDATA, RGB(0, 255, 0));
    SetLayeredWindowAttributes(veil, 0, 128, LWA_ALPHA);
    SetActiveWindow(red);

    ASSERT_TRUE(tev::presenter::StartPresenter({.title = kTitle, .scale = 1})) << SDL_GetError();
    PumpPendingMessages();
    tev::presenter::PresentNow();
    const ScreenImage& screen = ComposeScreen();
    ASSERT_EQ(screen.ColorAt(50, 40), RGB(255, 0, 0));
    ASSERT_EQ(screen.ColorAt(120, 70), RGB(127, 128, 0)); // green at alpha 128 over red

    // The window's own surface shows exactly the composed screen.
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(tev::presenter::ReadPresentedPixels(shown, w, h));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    int differing = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        differing += (shown[i] & 0xFFFFFF) != (screen.pixels[i] & 0xFFFFFF);
    EXPECT_EQ(differing, 0);

    // And so does the X server: a screenshot of the window by an outside tool.
    const std::string id = FindShownWindow().id;
    ASSERT_FALSE(id.empty());
    std::string shot = dir / "shot.ppm";
    std::vector<uint32_t> rgb;
    int sw = 0, sh = 0;
    // The server maps and draws the window in its own time (a loaded
    // machine takes a while): grab until the shot is the window's size and
    // its first point is drawn.
    const auto grabbed = [&] {
        return tev::test::RunCommand({"import", "-window", id, "-depth", "8", "ppm:" + shot}).exitCode == 0 &&
               ReadPpm(shot, sw, sh, rgb) && sw == 320 && sh == 240 &&
               rgb[size_t(5) * sw + 5] == (screen.At(5, 5) & 0xFFFFFF);
    };
    ASSERT_TRUE(PumpUntil(grabbed, 100)) << sw << "x" << sh;
    for (auto [x, y] : {std::pair{5, 5}, {50, 40}, {120, 70}, {200, 150}, {139, 109}})
        EXPECT_EQ(rgb[size_t(y) * sw + x], screen.At(x, y) & 0xFFFFFF) << "at " << x << "," << y;

    // X input becomes layer input: a click through the click-through veil
    // lands on the red window in its client coordinates.
    auto click = tev::test::RunCommand({"xdotool", "mousemove", "--window", id, "110", "75", "click", "1"});
    ASSERT_EQ(click.exitCode, 0) << click.output;
    ASSERT_TRUE(PumpUntil([] { return !g_clicks.empty(); }));
    EXPECT_EQ(g_clicks[0].hwnd, red);
    EXPECT_EQ(g_clicks[0].lParam, MAKELPARAM(70, 45));

    SetFocus(red);
    auto key = tev::test::RunCommand({"xdotool", "key", "--window", id, "b"});
    ASSERT_EQ(key.exitCode, 0) << key.output;
    ASSERT_TRUE(PumpUntil([] { return g_keys.size() >= 2; }));
    EXPECT_EQ(g_keys[0].message, WM_KEYDOWN);
    EXPECT_EQ(g_keys[0].wParam, WPARAM('B'));
    EXPECT_EQ(g_keys[1].message, WM_CHAR);
    EXPECT_EQ(g_keys[1].wParam, WPARAM('b'));

    // A key typed right after a click on a control, both given before the
    // program looks, goes to the control the click focused.
    HWND field = CreateWindowEx(0, "PresenterCheck", "field", WS_CHILD | WS_VISIBLE, 5, 5, 40, 20, red, nullptr,
                                nullptr, nullptr);
    SetWindowLongPtr(field, GWLP_USERDATA, RGB(0, 0, 255));
    SetFocus(red);
    g_keys.clear();
    ASSERT_EQ(tev::test::RunCommand({"xdotool", "mousemove", "--window", id, "60", "45", "click", "1"}).exitCode, 0);
    ASSERT_EQ(tev::test::RunCommand({"xdotool", "key", "--window", id, "c"}).exitCode, 0);
    ASSERT_TRUE(PumpUntil([] { return !g_keys.empty(); }));
    EXPECT_EQ(g_keys[0].hwnd, field);
    DestroyWindow(field);

    // The window can be resized: the X hints hold no maximum size, and a new
    // size becomes the screen's, which a maximised window fills.
    auto hints = tev::test::RunCommand({"xprop", "-id", id, "WM_NORMAL_HINTS"});
    ASSERT_EQ(hints.exitCode, 0) << hints.output;
    EXPECT_EQ(hints.output.find("maximum size"), std::string::npos) << hints.output;
    HWND big = CreateWindowEx(0, "PresenterCheck", "big", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
    ShowWindow(big, SW_MAXIMIZE);
    auto resize = tev::test::RunCommand({"xdotool", "windowsize", "--sync", id, "400", "300"});
    ASSERT_EQ(resize.exitCode, 0) << resize.output;
    ASSERT_TRUE(PumpUntil([] { return GetVirtualScreenSize().cx == 400 && GetVirtualScreenSize().cy == 300; }));
    RECT client;
    GetClientRect(big, &client);
    MapWindowPoints(big, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    ASSERT_TRUE(tev::presenter::ReadPresentedPixels(shown, w, h));
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    tev::presenter::StopPresenter();
    DestroyWindow(big);
    DestroyWindow(veil);
    DestroyWindow(red);
}

// Files dropped from the desktop land at the point the drag names, in the
// window there that takes files, wherever the pointer is and wherever the
// presenter's window lies on the X screen.
void CheckDropOnDisplay()
{
    tev::test::TempDir dir;
    SetVirtualScreenSize(320, 240);
    ASSERT_TRUE(RegisterCheckClass());
    HWND plain = CreateWindowEx(0, "PresenterCheck", "plain", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                                nullptr, nullptr);
    HWND target = CreateWindowEx(0, "PresenterCheck", "target", WS_POPUP | WS_VISIBLE, 160, 120, 100, 80, nullptr,
                                 nullptr, nullptr, nullptr);
    DragAcceptFiles(target, TRUE);
    const std::string file = dir / "clip one.avi";
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        g_drops.clear();
        ASSERT_TRUE(tev::presenter::StartPresenter({.title = kTitle, .scale = scale})) << SDL_GetError();
        const ShownWindow shown = FindShownWindow();
        ASSERT_FALSE(shown.id.empty());
        // Centred on the X screen: the drag's root coordinates are not the window's.
        EXPECT_EQ(shown.x, (800 - 320 * scale) / 2);
        EXPECT_EQ(shown.y, (600 - 240 * scale) / 2);
        PumpUntil([] { return false; }, 20);
        // The pointer stays over the window that takes no files.
        ASSERT_EQ(tev::test::RunCommand({"xdotool", "mousemove", "--window", shown.id, "10", "10"}).exitCode, 0);
        PumpUntil([] { return false; }, 20);

        // Screen point (200, 150): (40, 30) in the target.
        const std::string x = std::to_string(shown.x + 200 * scale), y = std::to_string(shown.y + 150 * scale);
        auto drop = std::async(std::launch::async, [&] {
            return tev::test::RunPythonScript("support/drop_files.py", {shown.id, x, y, file});
        });
        const bool dropped = PumpUntil([] { return !g_drops.empty(); }, 600);
        const tev::test::CommandResult script = drop.get();
        EXPECT_EQ(script.exitCode, 0) << script.output;
        tev::presenter::StopPresenter();
        ASSERT_TRUE(dropped);
        EXPECT_EQ(g_drops[0].window, target);
        EXPECT_EQ(g_drops[0].point.x, 40);
        EXPECT_EQ(g_drops[0].point.y, 30);
        EXPECT_EQ(g_drops[0].paths, std::vector<std::string>{file});
    }
    DestroyWindow(target);
    DestroyWindow(plain);
}

// Files on the X clipboard both ways: a drop list set here reaches another
// program (xclip) in both forms with its cut, read back by python; a copy
// list another program holds becomes a drop list of its file URIs alone.
void CheckClipboardFilesOnDisplay()
{
    tev::test::TempDir dir;
    SetVirtualScreenSize(320, 240);
    ASSERT_TRUE(tev::presenter::StartPresenter({.title = kTitle, .scale = 1})) << SDL_GetError();
    const std::string one = dir / "clip one.avi", two = dir / "è 100%.wav";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_HDROP, MakeDropListBlock({one, two}, kDropListMoveMark));
    CloseClipboard();
    const auto xclipOut = [](const char* target) {
        return tev::test::RunCommand({"xclip", "-selection", "clipboard", "-t", target, "-o"});
    };
    const tev::test::CommandResult gnome = xclipOut("x-special/gnome-copied-files");
    ASSERT_EQ(gnome.exitCode, 0) << gnome.output;
    EXPECT_EQ(gnome.output.substr(0, 4), "cut\n") << gnome.output;
    const tev::test::CommandResult decoded = tev::test::RunCommand(
        {"sh", "-c",
         "xclip -selection clipboard -t text/uri-list -o | python3 -c 'import sys, urllib.parse; "
         "[print(urllib.parse.unquote(urllib.parse.urlparse(u).path)) for u in sys.stdin.read().split()]'"});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.output;
    EXPECT_EQ(decoded.output, one + "\n" + two + "\n");

    // xclip serves from a child it forks: the offer stands once it answers.
    const auto offers = [&](const char* target, const std::string& uri) {
        for (int tries = 0; tries < 200; ++tries)
            if (xclipOut(target).output.find(uri) != std::string::npos)
                return true;
        return false;
    };
    const std::string offered = "copy\n" + FileUriOf(two) + "\nhttp://example.com/x.avi";
    const tev::test::CommandResult set = tev::test::RunCommand(
        {"sh", "-c",
         "printf '%s' \"$0\" | xclip -selection clipboard -t x-special/gnome-copied-files -i >/dev/null 2>&1",
         offered});
    ASSERT_EQ(set.exitCode, 0) << set.output;
    ASSERT_TRUE(offers("x-special/gnome-copied-files", FileUriOf(two)));
    std::vector<std::string> paths;
    long mark = 0;
    const auto readDropList = [&] {
        EXPECT_TRUE(OpenClipboard(nullptr));
        const bool read = ReadDropListBlock(static_cast<HGLOBAL>(GetClipboardData(CF_HDROP)), &paths, &mark);
        CloseClipboard();
        return read;
    };
    ASSERT_TRUE(readDropList());
    EXPECT_EQ(paths, std::vector<std::string>{two});
    EXPECT_EQ(mark, kDropListCopyMark);
    // A program that offers a plain URI list alone: its files are copied.
    ASSERT_EQ(tev::test::RunCommand({"sh", "-c",
                                     "printf '%s\\r\\n' \"$0\" | xclip -selection clipboard -t text/uri-list -i "
                                     ">/dev/null 2>&1",
                                     FileUriOf(one)})
                  .exitCode,
              0);
    ASSERT_TRUE(offers("text/uri-list", FileUriOf(one)));
    ASSERT_TRUE(readDropList());
    EXPECT_EQ(paths, std::vector<std::string>{one});
    EXPECT_EQ(mark, kDropListCopyMark);
    tev::presenter::StopPresenter();
}

// Files dragged out of the screen while the button is held go to another
// program's window under the pointer (a python-xlib XDND target), which
// reads their URIs; a release over a window that takes no drops drops
// nothing.
void CheckDragToDesktopOnDisplay()
{
    tev::test::TempDir dir;
    SetVirtualScreenSize(320, 240);
    ASSERT_TRUE(tev::presenter::StartPresenter({.title = kTitle, .scale = 1})) << SDL_GetError();
    const std::string file = dir / "clip è 1%.avi", seen = dir / "seen.txt";
    auto target = std::async(std::launch::async, [&] {
        return tev::test::RunPythonScript("support/xdnd_target.py", {"600", "40", seen});
    });
    const auto xdotool = [](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return tev::test::RunCommand(args).exitCode == 0;
    };
    const auto seenText = [&] {
        std::ifstream in(seen);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Nothing runs without the button held. (The clipboard's thread ends
    // the drag at its next step; a loaded machine may hold that thread and
    // the server back for seconds.)
    const auto dragEnded = [] { return !tev::presenter::IsDesktopDragRunning(); };
    ASSERT_TRUE(xdotool({"mousemove", "300", "300"}));
    ASSERT_TRUE(DragFilesToDesktop({file}));
    ASSERT_TRUE(PumpUntil(dragEnded, 1500));

    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(DragFilesToDesktop({file}));
    EXPECT_FALSE(DragFilesToDesktop({file})) << "one drag at a time";
    ASSERT_TRUE(xdotool({"mousemove", "660", "100"}));
    ASSERT_TRUE(PumpUntil([&] { return !seenText().empty(); }, 1500)) << "the target heard of the drag";
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    const tev::test::CommandResult dropped = target.get();
    EXPECT_EQ(dropped.exitCode, 0) << dropped.output;
    EXPECT_EQ(seenText(), "over\n" + file + "\n");
    ASSERT_TRUE(PumpUntil(dragEnded, 1500));
    tev::presenter::StopPresenter();
}

// Another program's window, named by its process, gets the keyboard focus;
// a process without a window is not found.
void CheckFocusOfAnotherProgramsWindow()
{
    tev::test::TempDir dir;
    SetVirtualScreenSize(320, 240);
    ASSERT_TRUE(tev::presenter::StartPresenter({.title = kTitle, .scale = 1})) << SDL_GetError();
    const std::string shown = dir / "shown.txt";
    auto other = std::async(std::launch::async,
                            [&] { return tev::test::RunPythonScript("support/x_pid_window.py", {shown}); });
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(shown); }, 1000));
    std::ifstream in(shown);
    int64_t processId = 0;
    in >> processId;
    EXPECT_FALSE(FocusProgramWindow(processId + 100000)) << "no such process shows a window";
    EXPECT_TRUE(FocusProgramWindow(processId));
    const tev::test::CommandResult focused = other.get();
    EXPECT_EQ(focused.exitCode, 0) << "the window did not get the focus: " << focused.output;
    tev::presenter::StopPresenter();
    EXPECT_FALSE(FocusProgramWindow(processId)) << "without the presenter no desktop is reached";
}

// A screen larger than the display: the window's top left corner, with
// the menu, stays on the display.
void CheckLargeWindowOnDisplay()
{
    SetVirtualScreenSize(1000, 700);
    ASSERT_TRUE(tev::presenter::StartPresenter({.title = kTitle, .scale = 1})) << SDL_GetError();
    const ShownWindow shown = FindShownWindow();
    ASSERT_FALSE(shown.id.empty());
    EXPECT_EQ(shown.x, 0);
    EXPECT_EQ(shown.y, 0);
    tev::presenter::StopPresenter();
}

// A screen told to fit the display takes its size, smaller or larger than
// the one it had, and the window covers the display from its corner.
void CheckScreenFitsTheDisplay()
{
    SetVirtualScreenSize(1280, 800);
    ASSERT_TRUE(tev::presenter::StartPresenter({.title = kTitle, .scale = 1, .fitDisplay = true})) << SDL_GetError();
    const SIZE screen = GetVirtualScreenSize();
    EXPECT_EQ(screen.cx, 800);
    EXPECT_EQ(screen.cy, 600);
    const std::vector<DisplayMonitor> monitors = GetDisplayMonitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].monitor.right, 800);
    EXPECT_EQ(monitors[0].monitor.bottom, 600);
    const ShownWindow shown = FindShownWindow();
    EXPECT_EQ(shown.x, 0);
    EXPECT_EQ(shown.y, 0);
    tev::presenter::StopPresenter();
}

// Runs one test of this program in a child on a private X server.
tev::test::CommandResult RunChildOnPrivateDisplay(const char* testName, const char* screen)
{
    setenv("TEV_PRESENTER_CHILD", "1", 1);
    // Under the sanitizers the X, SDL and session-bus libraries keep
    // allocations until the process ends, with stacks the leak checker
    // cannot name; the window layer's own leaks are checked in process
    // by the headless tests.
    const char* oldLsan = std::getenv("LSAN_OPTIONS");
    std::string keptLsan = oldLsan ? oldLsan : "";
    setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
    auto run = tev::test::RunOnPrivateDisplay(screen, {std::filesystem::read_symlink("/proc/self/exe").string(),
                                                       std::string("--gtest_filter=PresenterTest.") + testName});
    unsetenv("TEV_PRESENTER_CHILD");
    if (oldLsan)
        setenv("LSAN_OPTIONS", keptLsan.c_str(), 1);
    else
        unsetenv("LSAN_OPTIONS");
    return run;
}

// Runs the check in a child on a private X server (so nothing shows on the
// developer's screen), or on the display of this run when there is none.
void RunOnDisplay(const char* testName, void (*check)(), const char* screen)
{
    if (std::getenv("TEV_PRESENTER_CHILD")) {
        check();
        return;
    }
    if (!tev::test::OnPath("xdotool") || !tev::test::OnPath("import"))
        GTEST_SKIP() << "xdotool and imagemagick are needed";
    if (tev::test::OnPath("Xvfb")) {
        auto run = RunChildOnPrivateDisplay(testName, screen);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
        return;
    }
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display and no Xvfb";
    check();
}

// The display goes away while a window keeps painting (the server shut
// down at a logout): the program ends at once, through its own note, not
// through X's exit() tearing its objects down under the painting threads.
void CheckDisplayGoneWhilePainting()
{
    SetVirtualScreenSize(320, 240);
    ASSERT_TRUE(RegisterCheckClass());
    ASSERT_TRUE(tev::presenter::StartPresenter({.title = kTitle, .scale = 1})) << SDL_GetError();
    HWND painted = CreateWindowEx(0, "PresenterCheck", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(painted, nullptr);
    const ShownWindow shown = FindShownWindow();
    ASSERT_FALSE(shown.id.empty());
    ASSERT_EQ(tev::test::RunCommand({"xdotool", "windowkill", shown.id}).exitCode, 0);
    for (int i = 0; i < 300; ++i) {
        SetWindowLongPtr(painted, GWLP_USERDATA, i * 0x010101);
        InvalidateRect(painted, nullptr, FALSE);
        tev::presenter::PresentNow();
        PumpPendingMessages();
        SDL_Delay(10);
    }
    ADD_FAILURE() << "the program outlived its display";
}

} // namespace

TEST(PresenterTest, ShowsTheScreenAndTakesInputOnAnXDisplay)
{
    RunOnDisplay("ShowsTheScreenAndTakesInputOnAnXDisplay", &CheckOnDisplay, "800x600x24");
}

TEST(PresenterTest, PutsFilesDroppedFromTheDesktopWhereTheDragPoints)
{
    RunOnDisplay("PutsFilesDroppedFromTheDesktopWhereTheDragPoints", &CheckDropOnDisplay, "800x600x24");
}

TEST(PresenterTest, SharesFilesWithOtherProgramsThroughTheXClipboard)
{
    if (!tev::test::OnPath("xclip"))
        GTEST_SKIP() << "xclip is needed";
    RunOnDisplay("SharesFilesWithOtherProgramsThroughTheXClipboard", &CheckClipboardFilesOnDisplay, "800x600x24");
}

TEST(PresenterTest, DragsFilesOnToOtherProgramsWindows)
{
    if (tev::test::RunCommand({tev::test::PythonInterpreter(), "-c", "import Xlib"}).exitCode != 0)
        GTEST_SKIP() << "python3-xlib is needed";
    RunOnDisplay("DragsFilesOnToOtherProgramsWindows", &CheckDragToDesktopOnDisplay, "800x600x24");
}

TEST(PresenterTest, GivesTheFocusToAnotherProgramsWindow)
{
    if (tev::test::RunCommand({tev::test::PythonInterpreter(), "-c", "import Xlib"}).exitCode != 0)
        GTEST_SKIP() << "python3-xlib is needed";
    RunOnDisplay("GivesTheFocusToAnotherProgramsWindow", &CheckFocusOfAnotherProgramsWindow, "800x600x24");
}

TEST(PresenterTest, AScreenThatFitsTheDisplayTakesItsSize)
{
    RunOnDisplay("AScreenThatFitsTheDisplayTakesItsSize", &CheckScreenFitsTheDisplay, "800x600x24");
}

TEST(PresenterTest, KeepsTheTopLeftOfAWindowLargerThanTheDisplayOnIt)
{
    RunOnDisplay("KeepsTheTopLeftOfAWindowLargerThanTheDisplayOnIt", &CheckLargeWindowOnDisplay, "800x600x24");
}

TEST(PresenterTest, EndsAtOnceWhenItsDisplayGoesAwayWhilePainting)
{
    if (std::getenv("TEV_PRESENTER_CHILD")) {
        CheckDisplayGoneWhilePainting();
        return;
    }
    if (!tev::test::OnPath("xdotool") || !tev::test::OnPath("Xvfb"))
        GTEST_SKIP() << "xdotool and Xvfb are needed";
    auto run = RunChildOnPrivateDisplay("EndsAtOnceWhenItsDisplayGoesAwayWhilePainting", "800x600x24");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("the program ends: its display went away\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\0'), std::string::npos) << "the note is text alone";
}
