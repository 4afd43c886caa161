// The main frame's own commands sent to its window: the screen modes and
// their layouts, the mouse modes and their redraws, the disc types with the
// fill level of the info bar, and the online services' web addresses.
#include "ArrangementBuilder.h"
#include "ConfigTestFixture.h"
#include "ModelFixture.h"
#include "ResourceIds.h"

#include "mainframe/DiscFillLevel.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/MainFrameInstall.h"
#include "mainframe/MainFrameMenus.h"
#include "mainframe/MenuTree.h"
#include "mainframe/MainFrameCommands.h"

#include "audio/MouseModes.h"
#include "audio/ShellServices.h"
#include "core/HeadlessUiSink.h"
#include "core/InstallationFiles.h"
#include "core/MainFrameServices.h"
#include "core/SpecialFolders.h"
#include "core/UsageCounterServices.h"
#include "editing/MaintenanceServices.h"
#include "gui/dialogs/BeautyDialog.h"
#include "listeners/MonitorServices.h"
#include "listeners/TransportServices.h"
#include "listeners/TvRecorderServices.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Messages.h"
#include "video/SettingsDialogServices.h"
#include "video/VideoEngine.h"
#include "video/VideoOutput.h"
#include "listeners/VideoServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/ViewServices.h"
#include "model/ExplorerServices.h"
#include "audio/RequesterServices.h"
#include "model/Sample.h"
#include "platform/user/Window.h"
#include "shell/ExternalProgramLinks.h"
#include "shell/OnlineServices.h"
#include "shell/PakoToolTip.h"
#include "shell/MonitorDisplaySettings.h"
#include "shell/SaveSampleBase.h"
#include "shell/Tev4App.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/OpenPopupMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// What the fakes of the services below the frame saw.
struct Seen {
    // Layout numbers in the order they were chosen. They equal the screen modes: 0 record, 1 edit,
    // 2 burn.
    std::vector<int> layouts;
    std::vector<UINT> discTypes;
    std::vector<std::string> counted;
    int discMakerShown = 0;
    int redraws = 0;
    // While false, the disc maker counts as not visible however often it was shown; this is how a
    // test makes the burn screen fail.
    bool discMakerComesUp = true;
    int burnEntered = 1; // what entering the burn screen answers
    UINT discType = 2884;
    // A negative size makes GetDiscProjectSize report failure, so by default the fill level has no
    // size to work with.
    int64_t discSize = -1;
    std::vector<int> explorerViews;
    std::vector<int> discMakerStarts;
    // The effect pages told to let go of (0) or take (1) the selection.
    std::vector<int> effectPageQueries;
    uint32_t settingsPage = 0;
};
// Global so that the lambdas in the service tables can reach it without a capture. SetUp assigns a
// fresh value for each test.
Seen g_seen;

// Replaces the usage counter. The name comes before the group in the parameters, but the entry
// reads group first, as in "MOUSE_MODE/Context".
void CountInto(const char* name, const char* group, uint32_t, int32_t, int32_t)
{
    g_seen.counted.push_back(std::string(group) + "/" + name);
}

// Gives each test a created frame over faked services. SetUp fills the tables before it creates
// the window, so that whatever the frame asks during its creation already meets the fakes.
struct FrameCommands : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        g_seen = {};
        DiscServices& disc = GetDiscServices();
        disc.ShowDiscMaker = [](ProjektInfo*, int start) {
            ++g_seen.discMakerShown;
            g_seen.discMakerStarts.push_back(start);
        };
        // Entering the burn screen adds its own answer to the show count: 1 makes the disc maker
        // visible, 0 leaves the count alone and reports that the user stopped.
        disc.EnterBurnMode = [](int noWindow) {
            EXPECT_EQ(noWindow, 0);
            g_seen.discMakerShown += g_seen.burnEntered;
            return g_seen.burnEntered;
        };
        GetSettingsDialogServices().ShowSystemPropertyDialog = [](ProjektInfo*, uint32_t selector) {
            g_seen.settingsPage = selector;
            return false;
        };
        // Visible takes both the switch and at least one show, so the disc maker is not up at the
        // start of a test.
        disc.IsDiscMakerVisible = [] { return g_seen.discMakerComesUp && g_seen.discMakerShown > 0; };
        disc.GetCurrentDiscType = [] { return g_seen.discType; };
        disc.SetCurrentDiscType = [](UINT type) {
            g_seen.discTypes.push_back(type);
            g_seen.discType = type;
        };
        disc.GetDiscProjectSize = [](int64_t* size) {
            *size = g_seen.discSize;
            return g_seen.discSize >= 0;
        };
        GetViewServices().RefreshProjectViews = [](ProjektInfo*, int) { ++g_seen.redraws; };
        GetUsageCounterServices().CountUse = &CountInto;
        GetExplorerServices().ExecuteExplorerCommand = [](int view) {
            g_seen.explorerViews.push_back(view);
            return 0;
        };
        GetExplorerServices().QueryExplorerEffectConfig = [](bool activate) {
            g_seen.effectPageQueries.push_back(activate);
            return 1;
        };
        // This has to come before the layout entry is replaced below, since installing puts the
        // program's own functions into the same table.
        InstallMainFrameServices();
        // The layouts chosen are seen here, in place of the layout manager.
        GetMainFrameServices().SetCurrentLayout = [](int n) { g_seen.layouts.push_back(n); };
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Create(nullptr, "tev4"));
        // The mouse mode is program-wide, so it is set here and does not depend on the test that
        // ran before.
        SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_OBJECT));
    }
    void TearDown() override
    {
        // A test may close the frame itself, as command 33209 does; then there is no window left
        // to destroy.
        if (GetMainFrame())
            frame->DestroyWindow();
        RemoveMainFrameServices();
        ModelFixture::TearDown();
    }
    // Sent and not posted: when it returns, the handler has run and its effects can be checked.
    void Command(UINT id) { ::SendMessage(frame->m_hWnd, WM_COMMAND, id, 0); }
    // The check mark the frame gives a command.
    int CheckOf(UINT id)
    {
        // Catches the check value during a command update. If no handler sets a check, checked
        // keeps its -1, which differs from an explicit 0.
        struct Probe : CCmdUI {
            void SetCheck(int check) override { checked = check; }
            int checked = -1;
        } probe;
        probe.m_nID = id;
        probe.DoUpdate(frame, FALSE);
        return probe.checked;
    }

    // Whether the frame enables a command; -1 when it says nothing.
    int EnabledOf(UINT id)
    {
        struct Probe : CCmdUI {
            void Enable(BOOL on) override { enabled = on; }
            int enabled = -1;
        } probe;
        probe.m_nID = id;
        // FALSE tells DoUpdate not to disable a command without a handler. With TRUE such a
        // command would come back as 0 and the -1 would be lost.
        probe.DoUpdate(frame, FALSE);
        return probe.enabled;
    }

    KeptServiceTables kept;
    CMainFrame* frame = nullptr;
};

TEST_F(FrameCommands, ScreenModesSelectTheirLayoutsAndAFailedBurnScreenGoesBack)
{
    ArrangementBuilder movie(1);
    // -1 says that no screen has been shown yet, which is why even the first switch to a screen
    // counts as a change.
    EXPECT_EQ(frame->GetMainScreenMode(), -1);
    // The layers below see the edit screen until the first switch.
    EXPECT_EQ(GetMainFrameServices().GetMainScreenMode(), 1);
    EXPECT_TRUE(GetMainFrameServices().IsMainScreenInEditMode());
    Command(1074);
    EXPECT_EQ(GetMainScreenMode(), 0);
    EXPECT_FALSE(GetMainFrameServices().IsMainScreenInEditMode());
    // Bit 0x8 of the current project's flags is set on the record screen and cleared again on the
    // edit screen.
    EXPECT_NE(movie.vip->pi_Flags & 0x8, 0u);
    Command(1074); // the active mode: nothing happens
    // 8051 selects the same screen as 1075: after it, the check mark sits on 1075.
    Command(8051);
    EXPECT_EQ(GetMainScreenMode(), 1);
    EXPECT_EQ(movie.vip->pi_Flags & 0x8, 0u);
    EXPECT_TRUE(GetMainFrameServices().IsMainScreenInEditMode());
    EXPECT_EQ(CheckOf(1075), 1);
    EXPECT_EQ(CheckOf(8050), 0);
    Command(1076);
    EXPECT_EQ(GetMainScreenMode(), 2);
    EXPECT_EQ(g_seen.discMakerShown, 1);
    // One entry for each real change; the repeated 1074 added no second 0.
    EXPECT_EQ(g_seen.layouts, (std::vector<int>{0, 1, 2}));

    // The burn layout is chosen before it turns out that the disc maker is not visible, so the
    // failed attempt leaves a 2 followed by a 1.
    g_seen.discMakerComesUp = false;
    Command(1075);
    Command(1076);
    EXPECT_EQ(GetMainScreenMode(), 1);
    EXPECT_EQ(g_seen.layouts, (std::vector<int>{0, 1, 2, 1, 2, 1}));
    // The user stops on the way in (a working copy he keeps): back again.
    g_seen.discMakerComesUp = true;
    // The disc maker was shown before and could count as visible, so here it is the answer of
    // EnterBurnMode alone that sends the frame back.
    g_seen.burnEntered = 0;
    Command(1076);
    EXPECT_EQ(GetMainScreenMode(), 1);
    g_seen.burnEntered = 1;

    // The burn commands start the disc maker for the current project.
    EXPECT_EQ(frame->GetCommands().GoToBurnScreen(true), 0);
    EXPECT_EQ(GetMainScreenMode(), 2);
    EXPECT_EQ(frame->GetCommands().GoToBurnScreen(false), 0);
    // True starts the disc maker with 536, false with 8192. The second call starts it again
    // although the burn screen is already shown.
    EXPECT_EQ(g_seen.discMakerStarts, (std::vector<int>{536, 8192}));
    Command(1075);
    // A recording handed to the disc: from the edit screen to the burn
    // screen, with the disc maker started as from the menu.
    GetMainFrameServices().SwitchToDiscMaker(777);
    EXPECT_EQ(GetMainScreenMode(), 2);
    EXPECT_EQ(g_seen.discMakerStarts, (std::vector<int>{536, 8192, 8192}));
    Command(1075);

    // 3 is not a screen: the call answers 0 and changes nothing.
    EXPECT_EQ(SetMainScreenMode(3, 1), 0);
    EXPECT_EQ(SetMainScreenMode(0, 0), 1); // only stored
    EXPECT_EQ(GetMainScreenMode(), 0);
    // Six entries up to the first failure, 2 and 1 for the stopped attempt, then 2, 1, 2, 1 for
    // the burn and edit screens in turn make twelve. Going to the burn screen while on it, the
    // refused mode 3 and the stored-only 0 add none.
    EXPECT_EQ(g_seen.layouts.size(), 12u);
}

TEST_F(FrameCommands, TheEffectPagesFollowTheSelectionOnlyOnTheEditScreen)
{
    ArrangementBuilder movie(1);
    // Clears the record, sends the commands and returns what the effect pages were told. It
    // captures nothing, so it looks the frame up on each use.
    const auto queriesAfter = [](std::initializer_list<UINT> commands) {
        g_seen.effectPageQueries.clear();
        for (UINT command : commands)
            ::SendMessage(GetMainFrame()->m_hWnd, WM_COMMAND, command, 0);
        return g_seen.effectPageQueries;
    };
    // The second 1075 finds the edit screen already shown and asks nothing more.
    EXPECT_EQ(queriesAfter({1075, 1075}), (std::vector<int>{1}));
    EXPECT_EQ(queriesAfter({1074}), (std::vector<int>{0}));
    // Between the burn and record screens the selection has been let go already, so there is
    // nothing to tell.
    EXPECT_EQ(queriesAfter({1076, 1074}), (std::vector<int>{}));
    EXPECT_EQ(queriesAfter({1075, 1076}), (std::vector<int>{1, 0}));
    // A burn screen that does not come up gives the edit screen back.
    g_seen.discMakerComesUp = false;
    // Take on entry, let go on leaving, and take again when the burn screen fails and the edit
    // screen returns.
    EXPECT_EQ(queriesAfter({1075, 1076}), (std::vector<int>{1, 0, 1}));
}

// Entering the edit screen draws the monitor's picture at the play cursor
// and fits the monitor to the movie, and the explorer's tool bars are set
// again when the layout shows the explorer.
TEST_F(FrameCommands, TheEditScreenFitsTheMonitorToTheMovieAndSetsTheExplorersToolBarsAgain)
{
    ArrangementBuilder movie(1);
    static std::vector<std::string> calls;
    static bool explorerShown = false;
    static ProjektInfo* current = nullptr;
    current = movie.vip;
    calls.clear();
    GetMonitorServices().RefreshVideoMonitorPicture = [] { calls.push_back("picture"); };
    GetMonitorServices().FitVideoMonitorToProject = [](ProjektInfo* project, uint32_t flags) {
        // The suffix is there only if the project passed is the movie, so one string checks both
        // the flags and the project.
        calls.push_back("fit " + std::to_string(flags) + (project == current ? " current" : ""));
        return true;
    };
    GetExplorerServices().RefreshExplorerToolBars = [] { calls.push_back("tool bars"); };
    // Window 0x4 is the explorer's; for other windows the answer is no, whatever explorerShown
    // says.
    GetMainFrameServices().IsLayoutWindowVisible = [](int window) { return explorerShown && window == 0x4; };
    Command(1074);
    EXPECT_TRUE(calls.empty()) << "the record screen";
    Command(1075);
    // The order counts too: the picture is drawn first and the monitor fitted after it.
    EXPECT_EQ(calls, (std::vector<std::string>{"picture", "fit 7 current"}));
    Command(1074);
    explorerShown = true;
    calls.clear();
    Command(1075);
    // The same two calls as before, now followed by the tool bars, as the layout shows the
    // explorer.
    EXPECT_EQ(calls, (std::vector<std::string>{"picture", "fit 7 current", "tool bars"}));
    explorerShown = false;
}

// Leaving the record or edit screen leaves the monitor's picture to be
// drawn again; the burn screen keeps the frame from darkening, and leaving
// it darkens again as far as the program's option asks.
TEST_F(FrameCommands, LeavingAScreenRedrawsTheMonitorAndTheBurnScreenHoldsTheDarkeningOff)
{
    static HWND picture = nullptr;
    CWnd pictureWindow;
    // A real visible child window, because the test reads its update region, and a hidden window
    // gathers none.
    ASSERT_TRUE(pictureWindow.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 30), frame, 1));
    picture = pictureWindow.m_hWnd;
    GetMonitorServices().GetVideoMonitorWindow = [](ProjektInfo*) { return picture; };
    // The settings are program-wide, so the value is put back at the end.
    const int32_t savedFlags3 = SaveSampleBase.Flags3;
    // Whether the monitor's picture waits for a repaint after the commands.
    auto invalidAfter = [&](std::initializer_list<UINT> commands) {
        ::ValidateRect(picture, nullptr);
        for (UINT command : commands)
            Command(command);
        // The rectangle was validated just before the commands, so an update region found here
        // comes from them. FALSE leaves the region as it is and does not erase the background.
        return ::GetUpdateRect(picture, nullptr, FALSE) != FALSE;
    };
    Command(1074);
    EXPECT_TRUE(invalidAfter({1075})) << "from the record screen";
    EXPECT_TRUE(invalidAfter({1074})) << "from the edit screen";
    EXPECT_FALSE(invalidAfter({1074})) << "the screen shown";
    Command(1076);
    EXPECT_FALSE(invalidAfter({1075})) << "from the burn screen";

    // Bit 0x800 of Flags3 is the option. In both rows the burn screen switches the darkening off;
    // it returns on the edit screen with 0x800 and stays off with 0.
    const struct {
        int32_t flags3;
        bool darkeningAfter;
    } cases[] = {{0x800, true}, {0, false}};
    for (const auto& c : cases) {
        SaveSampleBase.Flags3 = c.flags3;
        // Switched on by hand for each row, since the row before may have left it off.
        frame->EnableDarkening(true);
        Command(1076);
        EXPECT_FALSE(frame->IsDarkeningEnabled()) << "on the burn screen";
        Command(1075);
        EXPECT_EQ(frame->IsDarkeningEnabled(), c.darkeningAfter) << c.flags3;
    }
    // A burn screen that does not come up darkens again as it goes back.
    SaveSampleBase.Flags3 = 0x800;
    g_seen.discMakerComesUp = false;
    Command(1076);
    EXPECT_EQ(GetMainScreenMode(), 1);
    EXPECT_TRUE(frame->IsDarkeningEnabled());
    SaveSampleBase.Flags3 = savedFlags3;
    pictureWindow.DestroyWindow();
}

// The start goes to the screen the program ini stores: the import screen
// while it stores none, with its layout and its project flag.
// The recorder menu's capture size: offered while the window for it fits
// the recorder, checked while the monitor shows it; the standard size goes
// to the recorder only in recorder mode.
TEST_F(FrameCommands, TheCaptureSizeFollowsTheRecorderAndTheStandardSizeResetsItsWindow)
{
    static bool fitting = false, atSize = false, recorderMode = false;
    static int resized = 0, resets = 0;
    TvRecorderServices& tv = GetTvRecorderServices();
    tv.IsRecorderVideoSizeFitting = [] { return fitting; };
    tv.IsRecorderAtVideoSize = [] { return atSize; };
    tv.ResizeRecorderToVideo = [] { ++resized; };
    tv.IsRecorderMode = [] { return recorderMode; };
    tv.ResetRecorderWindowPlacement = [] { ++resets; };
    const struct {
        // Fitting alone decides whether the entry is enabled. The check mark needs both values: at
        // the right size but not fitting, the entry is off and unchecked.
        bool fitting, atSize;
        int enabled, checked;
    } cases[] = {{false, false, 0, 0}, {false, true, 0, 0}, {true, false, 1, 0}, {true, true, 1, 1}};
    for (const auto& c : cases) {
        fitting = c.fitting, atSize = c.atSize;
        EXPECT_EQ(EnabledOf(34418), c.enabled) << c.fitting << c.atSize;
        EXPECT_EQ(CheckOf(34418), c.checked) << c.fitting << c.atSize;
    }
    Command(34418);
    EXPECT_EQ(resized, 1);
    Command(33208);
    // Outside recorder mode 33208 is not the recorder's command, and its placement must stay as it
    // is.
    EXPECT_EQ(resets, 0) << "outside recorder mode";
    recorderMode = true;
    Command(33208);
    EXPECT_EQ(resets, 1);
    tv.IsRecorderVideoSizeFitting = nullptr;
    tv.IsRecorderAtVideoSize = nullptr;
    tv.ResizeRecorderToVideo = nullptr;
    tv.IsRecorderMode = nullptr;
    tv.ResetRecorderWindowPlacement = nullptr;
}

TEST_F(FrameCommands, TheStartShowsTheStoredScreen)
{
    ArrangementBuilder movie(1);
    // Puts the frame on the burn screen without choosing a layout, so the single 0 in the record
    // below comes from the start alone.
    SetMainScreenMode(2, 0); // another screen, only stored
    GetMainFrameServices().ApplyStartScreenMode();
    EXPECT_EQ(GetMainScreenMode(), 0);
    EXPECT_EQ(g_seen.layouts, std::vector<int>{0});
    EXPECT_NE(movie.vip->pi_Flags & 0x8, 0u);
}

// Each screen shown is the one the settings keep for the next start; a burn
// screen whose disc maker does not come up goes back, and so does the kept one.
TEST_F(FrameCommands, TheScreenShownIsKeptForTheNextStart)
{
    ArrangementBuilder movie(1);
    // -1 is no screen, so the first value read below must have been written by the switch.
    SaveSampleBase.initialTab = -1;
    SetMainScreenMode(2, 1);
    EXPECT_EQ(SaveSampleBase.initialTab, 2);
    SetMainScreenMode(1, 1);
    EXPECT_EQ(SaveSampleBase.initialTab, 1);
    g_seen.discMakerComesUp = false;
    SetMainScreenMode(2, 1);
    EXPECT_EQ(GetMainScreenMode(), 1);
    // The attempt on screen 2 must not remain stored, or the next start would go to a burn screen
    // that did not come up.
    EXPECT_EQ(SaveSampleBase.initialTab, 1);
    SetMainScreenMode(0, 1);
    EXPECT_EQ(SaveSampleBase.initialTab, 0);
}

TEST_F(FrameCommands, SomeEntriesAreAlwaysOffAndOthersNeverDisabledByTheFrame)
{
    // No project is open in this test, so the four enabled commands do not depend on one.
    const struct {
        UINT id;
        bool enabled;
    } cases[] = {{34659, false}, {33257, false}, {5820, true}, {5826, true}, {34408, true}, {52000, true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsCommandEnabled(frame, c.id), c.enabled) << c.id;
}

// The run mode can outweigh the state: 1 gives 0 with run mode 0 but 2 with run mode 2, and
// 0x120001 goes from -1 to 2 in the same way.
TEST(TransportState, ThePlayButtonShowsTheStateAndBlinksForAWhile)
{
    const struct {
        uint32_t state;
        int runMode;
        int check;
    } states[] = {{1, 0, 0},         {2, 0, 0},         {0x40001, 0, 2},  {0x110001, 0, 2}, {0x110003, 0, 2},
                  {0x120001, 0, -1}, {0x110004, 0, -1}, {0x120001, 2, 2}, {1, 2, 2}};
    for (const auto& c : states)
        EXPECT_EQ(PlayCheckForState(c.state, c.runMode), c.check) << std::hex << c.state;

    // On for the first 500 ms of every second, for 1750 ms; then off until
    // another state ends the period.
    CPlayBlink blink;
    // The period starts at the first blinking step, 10000. At 11600 it is 1600 ms old, in the off
    // half of its second second; at 11750 it reaches 1750 ms and kick turns false. At 13000 the
    // state still asks to blink but the button stays off. The non-blinking step at 13100 ends the
    // period, so 13200 starts a new one with the button on.
    const struct {
        bool blinking;
        DWORD now;
        int check;
        bool kick;
    } steps[] = {{true, 10000, 1, true},  {true, 10499, 1, true},   {true, 10500, 0, true},
                 {true, 11000, 1, true},  {true, 11600, 0, true},   {true, 11750, 0, false},
                 {true, 13000, 0, false}, {false, 13100, 0, false}, {true, 13200, 1, true}};
    for (const auto& step : steps) {
        // Starts as the opposite of the expected value, so a Step that did not write it would fail
        // the check.
        bool kick = !step.kick;
        EXPECT_EQ(blink.Step(step.blinking, step.now, &kick), step.check) << step.now;
        EXPECT_EQ(kick, step.kick) << step.now;
    }
}

TEST_F(FrameCommands, TheTransportButtonsFollowTheTransportsState)
{
    static uint32_t state;
    GetTransportServices().GetPreviewState = [] { return state; };
    // Of the menu commands only 52380 is reported as available. That separates it from 52381,
    // which is off in the same state 0x110004.
    GetTransportServices().IsMenuCommandAvailable = [](UINT id) { return id == 52380; };
    // 52380 is off in state 0x10001 although the transport calls it available, so the state is
    // looked at as well as the availability.
    const struct {
        uint32_t state;
        UINT id;
        bool enabled;
    } cases[] = {{0x10001, 52373, false},  {0x10001, 52380, false}, {0x110001, 52372, false}, {0x120001, 52372, false},
                 {0x110004, 52372, true},  {0x110004, 52373, true}, {0x110004, 33394, true},  {0x110004, 52380, true},
                 {0x110004, 52381, false}, {0x110004, 1012, false}};
    for (const auto& c : cases) {
        state = c.state;
        EXPECT_EQ(IsCommandEnabled(frame, c.id), c.enabled) << std::hex << c.state << " " << std::dec << c.id;
    }
    // The two states differ in bit 0x100000 alone, and only with it does the button show its check
    // value of 2.
    state = 0x110002;
    EXPECT_EQ(CheckOf(52373), 2);
    state = 0x10002;
    EXPECT_EQ(CheckOf(52373), 0) << "without the transport's flag";
}

// The skinned buttons of the main screen take the state of their commands
// at every idle update of the frame: the object cut with no project to cut
// in is off.
TEST_F(FrameCommands, TheIdleUpdateGivesTheMainScreenButtonsTheirCommandsState)
{
    CTev4App app;
    app.m_pMainWnd = frame;
    CWnd cut;
    // The control id 33485 is the command whose state the button is to take.
    ASSERT_TRUE(cut.CreateEx(0, "Button", "Taglia", WS_CHILD | WS_VISIBLE, RECT{0, 0, 70, 20}, frame, 33485));
    // Registers the button with the application; the idle update reaches the buttons through this
    // list, and the button is taken off it before it goes out of scope.
    app.AddPlayPositionWindow(cut.m_hWnd);
    // The button has to start enabled, otherwise the check after the update would prove nothing.
    ASSERT_TRUE(cut.IsWindowEnabled());
    ::SendMessage(frame->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(cut.IsWindowEnabled());
    app.RemovePlayPositionWindow(cut.m_hWnd);
    app.m_pMainWnd = nullptr;
}

TEST_F(FrameCommands, TheHelpCommandsAreCountedAndOpenTheirTopics)
{
    static std::vector<uint32_t> topics;
    topics.clear();
    GetShellServices().ShowHelpTopic = [](uint32_t topic) { topics.push_back(topic); };
    // The first three commands open topic 0 and the last one topic 100063, yet all four are
    // counted under the same name.
    for (UINT id : {57666u, 57670u, 57671u, 34527u})
        Command(id);
    EXPECT_EQ(topics, (std::vector<uint32_t>{0, 0, 0, 100063}));
    EXPECT_EQ(g_seen.counted, std::vector<std::string>(4, "MODULES/RunWindowsHelp"));
}

TEST_F(FrameCommands, TheToolTipSwitchReachesTheSkinnedDialogs)
{
    const int32_t saved = SaveSampleBase.Flags2;
    // Cleared first, so the command below has to switch the tips on and not off.
    SaveSampleBase.Flags2 &= ~kTooltipsOnFlag;
    CZQ_BeautyDialog dialog;
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 60;
    t.cy = 30;
    // The dialog is open before the switch, which shows that the command reaches existing dialogs
    // and not just those made later.
    ASSERT_TRUE(dialog.CreateIndirect(t));
    EXPECT_EQ(CheckOf(33261), 0);
    Command(33261);
    EXPECT_EQ(CheckOf(33261), 1);
    EXPECT_NE(dialog.GetToolTips(), nullptr) << "the dialog's tips are on";
    dialog.DestroyWindow();
    SaveSampleBase.Flags2 = saved;
}

// A message box takes the keyboard from the main window, so the window
// must hold it when the box opens: then it gets it back when the box closes.
TEST_F(FrameCommands, AMessageBoxFirstGivesTheKeyboardToTheMainWindow)
{
    // Notes which window holds the keyboard at the moment a box is asked for, then answers at
    // once, so nothing waits for a user.
    struct FocusAtBox : ProgressPassingUiSink {
        FocusAtBox() : ProgressPassingUiSink(GetUiSink()) {}
        int ShowBox(const UiMessageBox&) override
        {
            focus.push_back(::GetFocus());
            return IDOK;
        }
        int AskTwoButtons(const UiTwoButtonQuestion&) override { return 0; }
        std::vector<HWND> focus;
    } sink;
    // Makes this sink the one in use until the end of the test; after that the fixture's own is
    // back.
    UiSinkScope scope(sink);
    CWnd field;
    ASSERT_TRUE(field.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, {0, 0, 50, 20}, frame, 77));
    ::SetFocus(field.m_hWnd);
    // The two ways to a box, by text and by number, each start with the focus on the field, so
    // each has to move it away on its own.
    ShowMessageText("Nome non valido", MB_ICONERROR);
    ::SetFocus(field.m_hWnd);
    ShowMessageId(4000000000u, MB_OK); // no such text: the box with its number
    ASSERT_EQ(sink.focus.size(), 2u);
    for (HWND focus : sink.focus) {
        // The frame hands the keyboard on to its client area.
        EXPECT_NE(focus, field.m_hWnd);
        // Either the frame itself or one of its descendants may hold the keyboard.
        EXPECT_TRUE(focus == frame->m_hWnd || ::IsChild(frame->m_hWnd, focus));
    }
}

TEST_F(FrameCommands, TheStatusTextReachesTheRecorderWhileItsWindowExists)
{
    static std::vector<std::string> recorder;
    recorder.clear();
    static HWND window;
    window = nullptr;
    GetTvRecorderServices().SetRecorderStatusText = [](const char* text) { recorder.emplace_back(text); };
    GetTvRecorderServices().GetRecorderWindow = [] { return window; };
    // The recorder reports no window here, so the text must not be passed on.
    frame->SetStatusTextEverywhere("uno", false);
    EXPECT_TRUE(recorder.empty());
    // The frame's own handle serves as the recorder's window.
    window = frame->m_hWnd;
    frame->SetStatusTextEverywhere("due", false);
    EXPECT_EQ(recorder, std::vector<std::string>{"due"});
}

TEST_F(FrameCommands, ATutorialAsksForTheInstallationDiscUntilItIsThereOrTheUserGivesUp)
{
    static int searches;
    static std::vector<std::string> played;
    searches = 0;
    played.clear();
    // The path is filled in on a failed search too; only the result says whether the video is
    // there. The third search is the first to succeed.
    GetMaintenanceServices().FindTutorialVideo = [](int number, std::string* path) {
        *path = "/media/disc/tutorial" + std::to_string(number) + ".mp4";
        return ++searches >= 3;
    };
    GetMaintenanceServices().PlayVideoFile = [](const char* path) { played.emplace_back(path); };
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    // Answer 1 means search again. Two failed searches take the two answers and the third finds
    // the video, so the third search brings no question.
    sink.QueueAnswer(1);
    sink.QueueAnswer(1);
    Command(33340);
    EXPECT_EQ(searches, 3);
    EXPECT_EQ(played, std::vector<std::string>{"/media/disc/tutorial3.mp4"});
    const auto asked = sink.Events(UiEventKind::TwoButtons);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text.rfind("Inserisci il CD-ROM di installazione ", 0), 0u) << asked[0].text;

    // Far enough below 3 that the search cannot succeed in this part. Answer 0 gives up after one
    // question, which makes three questions in the whole test.
    searches = -100;
    sink.QueueAnswer(0);
    Command(33338);
    EXPECT_EQ(played.size(), 1u) << "cancelled: nothing plays";
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 3u);
}

TEST_F(FrameCommands, CommercialVideosRecorderEntriesAndOnlineLinksReachTheirServices)
{
    static std::vector<std::string> seen;
    seen.clear();
    static HWND recorder;
    recorder = nullptr;
    // Only video 2 exists. The state of the menu entries follows this answer, so 34202 is off and
    // 34203 on.
    GetMaintenanceServices().GetCommercialVideoPath = [](int number, std::string* path) {
        *path = "ad" + std::to_string(number);
        return number == 2;
    };
    GetMaintenanceServices().PlayVideoFile = [](const char* path) { seen.push_back(std::string("play ") + path); };
    GetTvRecorderServices().GetRecorderWindow = [] { return recorder; };
    GetTvRecorderServices().SetRecorderOption = [](int option) { seen.push_back("option " + std::to_string(option)); };
    GetTvRecorderServices().GetRecorderOption = [] { return 2; };
    GetTvRecorderServices().ShowRecorderNowInfo = [] { seen.emplace_back("now"); };
    GetOnlineServices().OpenOnlineServiceLink = [](int kind) { seen.push_back("link " + std::to_string(kind)); };
    GetOnlineServices().ShowKnowledgeBase = [](int page) { seen.push_back("page " + std::to_string(page)); };
    GetShellServices().ShowHelpTopic = [](uint32_t topic) { seen.push_back("help " + std::to_string(topic)); };
    // Notes whether the movie handed over is the current project, as the test opens none of its
    // own to compare with.
    GetOnlineServices().UploadToCommunity = [](ProjektInfo* movie) {
        seen.emplace_back(movie == GetCurrentProject() ? "community movie" : "community other");
    };
    // The portal asks whether the movie goes as a video, in the services' mode.
    static bool movieHasVideo;
    GetOnlineServices().UpdateAlbumMovieCommand = [](ProjektInfo*, int mode, int video, CCmdUI* state) {
        state->Enable(movieHasVideo && mode == 2 && video == 1);
    };

    EXPECT_FALSE(IsCommandEnabled(frame, 34202));
    EXPECT_TRUE(IsCommandEnabled(frame, 34203));
    movieHasVideo = false;
    EXPECT_FALSE(IsCommandEnabled(frame, 52345));
    movieHasVideo = true;
    EXPECT_TRUE(IsCommandEnabled(frame, 52345));
    // In this round there is no recorder window, so 35001 and 34516 have no effect; "play ad2"
    // from 34203 is the only entry it leaves.
    for (UINT id : {34202u, 34203u, 35001u, 34516u})
        Command(id);
    // From here the recorder has a window and the same two commands reach it.
    recorder = frame->m_hWnd;
    for (UINT id : {35001u, 35002u, 34516u, 52009u, 52010u, 52018u, 52020u, 52343u, 52340u, 52344u, 52002u, 52345u})
        Command(id);
    const std::vector<std::string> expected = {"play ad2", "option 1", "option 2",    "now",
                                               "link 8",   "link 6",   "page 4",      "page 6",
                                               "link 11",  "link 13",  "help 117880", "community movie"};
    EXPECT_EQ(seen, expected);
    // The check mark follows GetRecorderOption, which answers 2 throughout, and not the option
    // sent last.
    EXPECT_EQ(CheckOf(35001), 0);
    EXPECT_EQ(CheckOf(35002), 1);
}

TEST_F(FrameCommands, TheSaveCommandsSaveTheCurrentDiscProject)
{
    static ProjektInfo disc{};
    static std::vector<ProjektInfo*> saved;
    saved.clear();
    GetDiscServices().GetCurrentDiscProject = [] { return &disc; };
    GetDiscServices().SaveProject = [](ProjektInfo* project) {
        saved.push_back(project);
        return true;
    };
    // 1000 bytes are far less than a megabyte but appear as "1 MB", because a size above zero is
    // not shown as nothing.
    g_seen.discSize = 1000;
    g_seen.discTypes.clear();
    Command(36792);
    EXPECT_EQ(saved, std::vector<ProjektInfo*>{&disc});
    // 36792 saves without refreshing the info bar, while 33471 below saves and refreshes. Both
    // save the same disc project.
    EXPECT_NE(frame->GetCommands().GetInfoBarTexts().size, "1 MB");
    Command(33471);
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_EQ(frame->GetCommands().GetInfoBarTexts().size, "1 MB") << "the fill level follows the save";
}

TEST_F(FrameCommands, TheModuleDiscProjectCommandsReachTheDiscAuthoringAndRefreshTheFillLevel)
{
    static std::vector<UINT> received;
    received.clear();
    GetDiscServices().ModuleDiscProjectCommand = [](UINT command) { received.push_back(command); };
    // Exactly three megabytes of 1,048,576 bytes.
    g_seen.discSize = 3 * 1'048'576;
    Command(33478);
    EXPECT_EQ(frame->GetCommands().GetInfoBarTexts().size, "3 MB") << "the fill level follows the command";
    for (UINT id : {33470u, 33479u, 33496u})
        Command(id);
    // Each of the four commands is passed on under its own number, so the disc authoring can tell
    // them apart.
    EXPECT_EQ(received, (std::vector<UINT>{33478, 33470, 33479, 33496}));
    GetDiscServices().ModuleDiscProjectCommand = nullptr;
}

TEST_F(FrameCommands, ExplorerCommandsMinimisingAndClosingReachTheirReceivers)
{
    for (UINT id : {33288u, 33286u, 33285u, 33287u, 33391u, 33293u, 33408u, 33621u, 33622u, 33415u, 33421u, 34523u,
                    34524u, 33623u, 34974u, 34975u})
        Command(id);
    // View 3 is absent: it belongs to 33391, which was sent while no file was selected.
    EXPECT_EQ(g_seen.explorerViews, (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 21, 22}));
    // The burn of the selection waits for a selected file.
    EXPECT_EQ(EnabledOf(33391), FALSE);
    // One selected file is enough to enable the burn and to let the same command through to view
    // 3.
    GetExplorerServices().GetExplorerSelectedFiles = [](std::vector<std::string>* files) { *files = {"/a.avi"}; };
    EXPECT_EQ(EnabledOf(33391), TRUE);
    g_seen.explorerViews.clear();
    Command(33391);
    EXPECT_EQ(g_seen.explorerViews, std::vector<int>{3});
    Command(34268);
    EXPECT_EQ(g_seen.settingsPage, 0x4000000u);
    // The frame is made visible first, so that minimising starts from a normal window.
    frame->ShowWindow(SW_SHOW);
    Command(33281);
    EXPECT_TRUE(::IsIconic(frame->m_hWnd));
    // This closes the frame for good; TearDown finds no main frame and skips the destruction.
    Command(33209);
    EXPECT_EQ(GetMainFrame(), nullptr);
}

// A control that takes "select all".
class SelectingEdit : public CWnd {
public:
    int selected = 0;

protected:
    // Counts the calls, so a test can tell a command that arrived once from one that did not
    // arrive.
    void OnSelectAll() { ++selected; }
    DECLARE_MESSAGE_MAP()
};
// The handler sits in the control's own map: the frame does not select anything itself but has to
// route 33058 here.
BEGIN_MESSAGE_MAP(SelectingEdit, CWnd)
    ON_COMMAND(33058, OnSelectAll)
END_MESSAGE_MAP()

TEST_F(FrameCommands, TheTabsTakeTheProjectNamesAndSelectAllGoesToTheFocus)
{
    static ProjektInfo* disc = nullptr;
    ArrangementBuilder movie(1), discProject(1, false);
    std::strcpy(movie.vip->pi_FileName, "vacanze.mvm");
    std::strcpy(discProject.vip->pi_FileName, "disco.dvp");
    disc = discProject.vip;
    GetDiscServices().GetCurrentDiscProject = [] { return disc; };
    CWnd caption, editTab, burnTab;
    // The frame finds these three windows by their control ids: 1214 for the caption, 8051 and
    // 8052 for the tabs.
    ASSERT_TRUE(caption.CreateEx(0, "STATIC", "", WS_CHILD, {0, 0, 10, 10}, frame, 1214));
    ASSERT_TRUE(editTab.CreateEx(0, "STATIC", "", WS_CHILD, {0, 0, 10, 10}, frame, 8051));
    ASSERT_TRUE(burnTab.CreateEx(0, "STATIC", "", WS_CHILD, {0, 0, 10, 10}, frame, 8052));
    // Entering the edit screen writes the names. The movie's tab keeps the extension,
    // "vacanze.mvm", while the disc project loses it and becomes "disco".
    Command(1075);
    char text[64];
    ::GetWindowText(caption.m_hWnd, text, sizeof text);
    EXPECT_STREQ(text, "Progetto: disco");
    ::GetWindowText(editTab.m_hWnd, text, sizeof text);
    EXPECT_STREQ(text, "vacanze.mvm");
    ::GetWindowText(burnTab.m_hWnd, text, sizeof text);
    EXPECT_STREQ(text, "disco");

    SelectingEdit edit;
    CWnd inner;
    ASSERT_TRUE(edit.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, {0, 0, 50, 20}, frame, 77));
    // The inner window has no handler for the command. With the focus there, the command has to
    // reach the parent that has one.
    ASSERT_TRUE(inner.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, &edit, 78));
    ::SetFocus(inner.m_hWnd);
    Command(33058);
    EXPECT_EQ(edit.selected, 1);
    ::SetFocus(frame->m_hWnd);
    Command(33058);
    // With the focus on the frame no control takes the command, so the count stays at 1.
    EXPECT_EQ(edit.selected, 1);
}

TEST_F(FrameCommands, OnlyLeavingOrEnteringStretchRedrawsAndContextHelpKeepsTheMode)
{
    ArrangementBuilder movie(1);
    // The redraws add up over the steps: entering stretch brings them to 1, leaving it to 2, and
    // the six changes after that add none. The context step leaves the mode at object. The toggle
    // goes from intelli to object and back to intelli.
    const struct {
        UINT command;
        int redraws;
        UINT modeAfter;
    } steps[] = {{MOUSE_MODE_RUBBER, 0, MOUSE_MODE_RUBBER},     {MOUSE_MODE_STRETCH, 1, MOUSE_MODE_STRETCH},
                 {MOUSE_MODE_OBJECT, 2, MOUSE_MODE_OBJECT},     {MOUSE_MODE_RUBBER, 2, MOUSE_MODE_RUBBER},
                 {MOUSE_MODE_OBJECT, 2, MOUSE_MODE_OBJECT},     {MOUSE_MODE_CONTEXT, 2, MOUSE_MODE_OBJECT},
                 {MOUSE_MODE_INTELLI, 2, MOUSE_MODE_INTELLI},   {ID_TOGGLE_OBJECT_MODE, 2, MOUSE_MODE_OBJECT},
                 {ID_TOGGLE_OBJECT_MODE, 2, MOUSE_MODE_INTELLI}};
    for (const auto& s : steps) {
        Command(s.command);
        EXPECT_EQ(g_seen.redraws, s.redraws) << s.command;
        EXPECT_EQ(CommandForMouseMode(GetMouseModeWord()), s.modeAfter) << s.command;
        // The check mark is looked for on the resulting mode, which differs from the command sent
        // for context help and for the toggle.
        EXPECT_EQ(CheckOf(s.modeAfter), 1) << s.command;
    }
    EXPECT_EQ(GetBasicMouseMode(), 1026);
    EXPECT_EQ(CheckOf(ID_TOGGLE_OBJECT_MODE), 0);
    // Index 5 is the sixth step, the context help: it is counted even though the mode does not
    // change.
    EXPECT_EQ(g_seen.counted[5], "MOUSE_MODE/Context");
    // SetMouseMode returns the mode that was in force before the call, here the intelli mode of
    // the last step.
    EXPECT_EQ(frame->GetCommands().SetMouseMode(MOUSE_MODE_PREVIEW), MOUSE_MODE_INTELLI);
}

// The menu bar's edit menu offers every mouse mode, and each sets its mode.
TEST_F(FrameCommands, TheEditMenusMouseModesSetTheirModes)
{
    HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME));
    HMENU edit = GetSubMenu(bar, 1);
    HMENU modes = nullptr;
    // Keeps the last sub-menu of the edit menu. If the menu could not be loaded the loop does not
    // run, and the assertion below reports it.
    for (int i = 0; edit && i < GetMenuItemCount(edit); ++i)
        if (HMENU sub = GetSubMenu(edit, i))
            modes = sub;
    ASSERT_NE(modes, nullptr);
    std::vector<UINT> offered;
    for (int i = 0; i < GetMenuItemCount(modes); ++i) {
        const UINT id = GetMenuItemID(modes, i);
        offered.push_back(id);
        // The menu's own ids are sent, so an entry without a working command fails here.
        Command(id);
        EXPECT_EQ(CommandForMouseMode(GetMouseModeWord()), id);
        EXPECT_EQ(CheckOf(id), 1) << id;
    }
    EXPECT_EQ(offered, (std::vector<UINT>{MOUSE_MODE_INTELLI, MOUSE_MODE_OBJECT, MOUSE_MODE_RUBBER, MOUSE_MODE_STRETCH,
                                          MOUSE_MODE_PREVIEW, MOUSE_MODE_SCRUBB}));
    // Destroying the bar also destroys its sub-menus, so edit and modes need no call of their own.
    DestroyMenu(bar);
}

TEST_F(FrameCommands, TheDiscTypeCommandsSetTheTypeAndTheInfoBarShowsTheFill)
{
    // A reference, so the checks after later commands read the current texts without fetching them
    // again.
    const InfoBarTexts& bar = frame->GetCommands().GetInfoBarTexts();
    // 700 times 1,048,576 bytes. Against a capacity of 1,073,741,824 that is 683.6 thousandths,
    // shown as level 683 because the fraction is dropped.
    g_seen.discSize = 734'003'200;
    Command(34605);
    EXPECT_EQ(g_seen.discTypes, std::vector<UINT>{2886});
    EXPECT_EQ(bar.discType, "VCD");
    EXPECT_EQ(bar.capacity, "1 GB");
    EXPECT_EQ(bar.level, 683);
    EXPECT_EQ(bar.size, "700 MB");
    EXPECT_FALSE(bar.sizeWarning);
    EXPECT_EQ(CheckOf(34605), 1);
    EXPECT_EQ(CheckOf(34603), 0);
    // The bottom bar shows them below the project windows, beside the status line.
    CToolDialogBar* bottom = frame->GetBottomBar();
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(bottom->GetFieldText(33127), nullptr);
    EXPECT_EQ(*bottom->GetFieldText(33127), "700 MB");
    EXPECT_EQ(*bottom->GetFieldText(33125), "VCD");
    frame->SetStatusText("Pronto");
    EXPECT_EQ(bottom->GetStatusText(), "Pronto");
    RECT client{}, barRect{}, mdi{};
    ::GetClientRect(frame->m_hWnd, &client);
    ::GetWindowRect(bottom->m_hWnd, &barRect);
    ::GetWindowRect(frame->m_hWndMDIClient, &mdi);
    // The project windows end exactly where the bottom bar begins, so neither covers the other.
    EXPECT_EQ(mdi.bottom, barRect.top);
    EXPECT_GT(barRect.bottom - barRect.top, 0);
    // Against 4,928,307,200 bytes this is a level of 1014. The level is not cut at 1000, and the
    // warning goes on.
    g_seen.discSize = 5'000'000'000;
    Command(34603);
    EXPECT_EQ(bar.capacity, "5 GB");
    EXPECT_EQ(bar.level, 1014);
    EXPECT_TRUE(bar.sizeWarning);

    // Three open movies of one hour, half an hour and 45 seconds.
    ArrangementBuilder hour(1), half(1), seconds(1), hidden(1, false);
    const int32_t rate = GetProjectSampleRate();
    hour.Add(0, 0, rate * 3600);
    // The picture and the sound last 10 samples each, too short to change the seconds of the
    // total.
    hour.Add(0, rate * 3600, rate * 3600 + 10, MF_PICTURE);
    hour.Add(0, rate * 3600 + 10, rate * 3600 + 20, MF_WAVEFILE);
    half.Add(0, 0, rate * 1800);
    seconds.Add(0, 0, rate * 45);
    hidden.Add(0, 0, rate * 60);
    g_seen.discSize = 26'000'000'000;
    Command(34614);
    EXPECT_EQ(bar.capacity, "25 GB");
    // 26,000,000,000 of 26,214,400,000 bytes are 991.8 thousandths, so the disc is nearly full but
    // below the warning.
    EXPECT_EQ(bar.level, 991);
    // The three shown movies are added up: 3600, 1800 and 45 seconds.
    EXPECT_EQ(bar.time, "1h:30m:45s");
    // A transition's mask video between the clips counts as no scene.
    hour.Add(0, rate * 3600 - 5, rate * 3600 + 5)->ple_Flags2 |= PLE2_PARKED;
    GetMainFrameServices().UpdateSceneCountDisplay(hour.vip);
    // Of the four entries two count as scenes; the sound is left out as well as the parked one.
    EXPECT_EQ(bar.scenes, "Scene: 2");
    EXPECT_EQ(*frame->GetBottomBar()->GetFieldText(33128), "Scene: 2");
    GetMainFrameServices().UpdateSceneCountDisplay(nullptr);
    EXPECT_EQ(bar.scenes, "") << "no movie, no scenes";
    EXPECT_EQ(*frame->GetBottomBar()->GetFieldText(33128), "");
}

// Levels are thousandths of the capacity, with the fraction dropped: 1,048,576 bytes of type 2886
// are 0.98 and give 0. A single byte already shows as 1 MB, but one byte beyond 1,073,741,824
// stays at 1024 MB. That byte does set overfull while the level is still 1000, so the warning is
// decided on bytes. A negative size counts as empty.
TEST(DiscFill, SizesBecomeMegabytesAndLevelsPerClass)
{
    const struct {
        UINT type;
        int64_t size;
        int level;
        int64_t megabytes;
        bool overfull;
    } cases[] = {{2886, 1, 0, 1, false},
                 {2886, 1'048'575, 0, 1, false},
                 {2886, 1'048'576, 0, 1, false},
                 {2886, 0, 0, 0, false},
                 {2886, -5, 0, 0, false},
                 {2886, 1'073'741'824, 1000, 1024, false},
                 {2886, 1'073'741'825, 1000, 1024, true},
                 {5228, 4'928'307'200, 1000, 4700, false},
                 {7467, 26'214'400'001, 1000, 25000, true},
                 {7467, 13'107'200'000, 500, 12500, false}};
    for (const auto& c : cases) {
        const DiscFill fill = ComputeDiscFill(c.type, c.size);
        EXPECT_EQ(fill.level, c.level) << c.size;
        EXPECT_EQ(fill.megabytes, c.megabytes) << c.size;
        EXPECT_EQ(fill.overfull, c.overfull) << c.size;
    }
    // 34602 stands for no disc type and yields 0.
    EXPECT_EQ(DiscTypeOfCommand(34602), 0u);
    EXPECT_EQ(DiscTypeOfCommand(34611), 5842u);
    // 25 hours and 61,999 milliseconds: the hours run past 24 without becoming days, the remaining
    // 999 ms are dropped, and single digits get no leading zero.
    EXPECT_EQ(FormatDiscTime(3'600'000 * 25 + 61'999), "25h:1m:1s");
}

// The online commands that open an installation setting's address, with a
// desktop opener on the path that writes down what it was given.
struct OnlineAddresses : InstalledProgramTest {
    // Puts a folder with its own xdg-open in front of the search path, so an address opened by the
    // program ends in a text file and no browser starts.
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        g_seen = {};
        GetUsageCounterServices().CountUse = &CountInto;
        bin = (m_dir.Path() / "bin").string();
        opened = (m_dir.Path() / "opened.txt").string();
        std::filesystem::create_directories(bin);
        // The script writes each argument followed by a bar. An address split into several
        // arguments would therefore show extra bars.
        tev::test::WriteFileText(bin + "/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + opened + "'\n");
        std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
        // The old value is kept for TearDown and also stays behind the new folder, because the
        // script still needs the system's programs.
        path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin + ":" + path).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", path.c_str(), 1);
        InstalledProgramTest::TearDown();
    }
    // Goes straight to the command object, since this fixture's frame is constructed but never
    // created as a window.
    void Run(UINT id) { frame.GetCommands().OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
    // The opener runs as a process of its own, so this waits up to 50 times 20 ms for the file to
    // appear and another 50 ms for the writing to finish. When nothing was opened the full second
    // passes and the result is empty.
    std::string Opened()
    {
        for (int i = 0; i < 50 && !std::filesystem::exists(opened); ++i)
            usleep(20000);
        usleep(50000);
        return std::filesystem::exists(opened) ? tev::test::ReadFileText(opened) : "";
    }

    KeptServiceTables kept;
    CMainFrame frame;
    std::string bin, opened, path;
};

TEST_F(OnlineAddresses, OnlyWebAddressesOpenAndOnlyOpenedOnesAreCounted)
{
    // A path to a program: it is a valid setting but no web address, so 52004 must not start it.
    // The next setting has a scheme, but not one of the web.
    ASSERT_TRUE(WriteInstallationString(0x3000B, "WEB", "URLShopDevicesBluetooth", "/usr/bin/xterm"));
    ASSERT_TRUE(WriteInstallationString(0x3000B, "WEB", "CommunityLink", "file:///etc/passwd"));
    Run(52004);
    Run(52008);
    Run(52003); // no address set
    EXPECT_EQ(Opened(), "");
    // Refused and unset addresses leave no count either, so counting has to come after the
    // decision to open.
    EXPECT_TRUE(g_seen.counted.empty());
    ASSERT_TRUE(WriteInstallationString(0x3000B, "WEB", "URLMoviesDownloadPortal", "https://film.example/?a=1&b=2"));
    Run(52003);
    // The address arrives as one argument with its & intact, followed by a single bar.
    EXPECT_EQ(Opened(), "https://film.example/?a=1&b=2|");
    EXPECT_EQ(g_seen.counted, std::vector<std::string>{"ONLINE_SERVICES/OpenOnlineMoviesPortal"});
}

// "Panoramica online" runs the album component's services page, which lives
// on the installation's service; without one the user is told.
TEST_F(OnlineAddresses, TheOnlineOverviewRunsOnlyWithAService)
{
    static int runs;
    runs = 0;
    // An album component that is always loaded. Only Run matters here; the other methods are there
    // because the interface requires them.
    class OverviewBridge final : public IAlbumBridge {
    public:
        bool IsComponentLoaded() override { return true; }
        bool IsAcceptedMediaFile(const char*, int*) override { return false; }
        void ShowUnsupportedMediaMessage() override {}
        void AddFile(const char*, int, int) override {}
        void Run(uint32_t) override { ++runs; }
    };
    GetOnlineServices().CreateAlbumBridge = [](int mode) -> std::unique_ptr<IAlbumBridge> {
        EXPECT_EQ(mode, 2);
        return std::make_unique<OverviewBridge>();
    };
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    // The component could run, but no service address is set yet, so the user gets the message and
    // Run is not called.
    Run(52000);
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_EQ(sink.Events(UiEventKind::Box)[0].text, "Questa funzione non è ancora disponibile.");
    ASSERT_TRUE(WriteInstallationString(0x3000B, "WEB", "ServiceBaseURL", "https://services.example"));
    Run(52000);
    EXPECT_EQ(runs, 1);
    // Still the one box from the first attempt: the successful run shows no message.
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
}

TEST_F(OnlineAddresses, TheDemoProjectOpensWhenItsFileIsThereElseTheMessageShows)
{
    static std::vector<std::string> openedProjects;
    openedProjects.clear();
    // Notes the path and opens nothing, so the demo file needs no valid project contents.
    GetViewServices().OpenProjectFromFile = [](const char* path, bool) { openedProjects.push_back(path); };
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    // The demo settings come with the skin's default surface.
    std::filesystem::create_directories(m_dir / "prog/bitmaps/default");
    // The ini gives the demo project as a relative path, which the program looks up among the
    // user's data files.
    tev::test::WriteFileText(m_dir / "prog/bitmaps/default/surface.ini",
                             "[DEMO_PROJECTS]\nDemoDefault=Demo/vacanze.mvm\n");
    Run(35156); // no file
    ASSERT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_EQ(sink.Events(UiEventKind::Box)[0].text, "Il progetto dimostrativo non è disponibile.");
    // The same lookup that the command is expected to use, so the file is put exactly where it
    // will be searched.
    const std::string path = GetUserDataFilePath("Demo/vacanze.mvm", 0);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    tev::test::WriteFileText(path, "RIFF");
    Run(35156);
    EXPECT_EQ(openedProjects, std::vector<std::string>{path});
    // No second message once the file is there.
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
}

} // namespace

// The Effects menus of the menu bar and of the top bar's button reach the
// audio tools, which only the document runs, and the chroma key page, which
// the frame opens on the media pool's effects tab through the page's own
// button.
TEST_F(FrameCommands, TheEffectsMenusReachTheAudioToolsAndTheChromaKeyAndDecorationPages)
{
    // The effects menu sits at index 3 in the menu bar but at index 0 in the menu of the button
    // 5821; the checks on its contents are the same for both.
    const struct {
        UINT menu;
        int position;
    } menus[] = {{IDR_MAINFRAME, 3}, {MenuOfButton(5821, false), 0}};
    for (const auto& m : menus) {
        HMENU loaded = ::LoadMenu(nullptr, MAKEINTRESOURCE(m.menu));
        ASSERT_NE(loaded, nullptr) << m.menu;
        HMENU effects = ::GetSubMenu(loaded, m.position);
        // Taken from the end, because the number of entries in front of it may differ between the
        // two menus.
        HMENU audio = ::GetSubMenu(effects, ::GetMenuItemCount(effects) - 1);
        ASSERT_NE(audio, nullptr) << m.menu << ": the Audio sub-menu comes last";
        EXPECT_EQ(::GetMenuItemID(audio, 0), 33147u) << m.menu;
        EXPECT_EQ(::GetMenuItemID(audio, 1), 33427u) << m.menu;
        EXPECT_TRUE(MenuHoldsEntry(effects, ID_SHOW_CHROMA_KEY_PAGE)) << m.menu;
        EXPECT_TRUE(MenuHoldsEntry(effects, ID_SHOW_DECORATION_PAGE)) << m.menu;
        ::DestroyMenu(loaded);
    }

    static std::vector<std::string> steps;
    steps.clear();
    GetExplorerServices().ActivateExplorerTab = [](int tab) {
        steps.push_back("tab " + std::to_string(tab));
        return 0;
    };
    GetExplorerServices().ClickExplorerButton = [](const char* name) {
        steps.emplace_back(name);
        return true;
    };
    // Each command first activates the tab and then clicks the page's button. The order is needed
    // because the button belongs to that tab.
    Command(ID_SHOW_CHROMA_KEY_PAGE);
    Command(ID_SHOW_DECORATION_PAGE);
    EXPECT_EQ(steps, (std::vector<std::string>{"tab 1394", "IDC_BUTTON_SM_CHROMAKEY_SUB_PAGE", "tab 1394",
                                               "IDC_BUTTON_SM_DECORATE_SUB_PAGE"}));
}

// The media database command brings the edit screen and hands the media
// pool's window the database's location, in a string the window frees.
TEST_F(FrameCommands, TheMediaDatabaseCommandSendsTheMediaPoolTheDatabasesLocation)
{
    static std::vector<std::string> locations;
    static HWND pool = nullptr;
    locations.clear();
    WNDCLASS wc{};
    // The window procedure captures nothing, as Windows expects a plain function here; pool and
    // locations are static for the same reason.
    wc.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != kExplorerBrowseToMessage)
            return DefWindowProc(window, message, wParam, lParam);
        // The string arrives as a pointer in wParam and belongs to the receiver, so the smart
        // pointer takes it over and frees it when the message is done.
        std::unique_ptr<CString> location(reinterpret_cast<CString*>(wParam));
        locations.emplace_back(static_cast<const char*>(*location));
        return lParam;
    };
    wc.lpszClassName = "MediaPoolProbe";
    RegisterClass(&wc);
    pool = CreateWindowEx(0, "MediaPoolProbe", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(pool);
    // Only window 4, the media pool, has a handle; a request for another window gets null.
    GetMainFrameServices().GetLayoutWindowHandle = [](int window) { return window == 4 ? pool : HWND(nullptr); };
    // Starts from the record screen, so that the change to the edit screen can be seen below.
    Command(1074);
    ASSERT_EQ(GetMainScreenMode(), 0);
    Command(ID_SHOW_MEDIA_DATABASE);
    EXPECT_EQ(GetMainScreenMode(), 1);
    EXPECT_EQ(locations, std::vector<std::string>{"db::"});
    // No media pool made: nothing is sent, nothing is left behind.
    GetMainFrameServices().GetLayoutWindowHandle = nullptr;
    Command(ID_SHOW_MEDIA_DATABASE);
    EXPECT_EQ(locations.size(), 1u);
    DestroyWindow(pool);
}

// A top-bar button's command opens its menu under the button, with the
// entries of the menu's resource.
TEST_F(FrameCommands, AMenuButtonsCommandOpensItsMenu)
{
    // Two buttons with different menus, so a command that opened a fixed menu would fail for one
    // of them.
    for (const UINT button : {5820u, 5823u}) {
        SCOPED_TRACE(button);
        HMENU loaded = ::LoadMenu(nullptr, MAKEINTRESOURCE(MenuOfButton(button, false)));
        ASSERT_NE(loaded, nullptr);
        HMENU first = ::GetSubMenu(loaded, 0);
        // The expected entries are read from the resource: the command id for an ordinary entry
        // and -1 for one that leads to a sub-menu, the same form in which the probe lists the open
        // menu.
        std::vector<int> entries;
        for (int i = 0; first && i < ::GetMenuItemCount(first); ++i)
            entries.push_back(::GetSubMenu(first, i) ? -1 : static_cast<int>(::GetMenuItemID(first, i)));
        ::DestroyMenu(loaded);
        tev::test::OpenPopupMenu menu;
        // The command is sent from inside Open, because tracking a popup menu does not return
        // until the menu is closed.
        menu.Open([&] { Command(button); });
        EXPECT_FALSE(menu.commands.empty()) << "a menu opened";
        EXPECT_EQ(menu.commands, entries);
    }
}

TEST_F(FrameCommands, TheOnlineUpdateIsCountedAndAMissingUpdateModuleIsTold)
{
    Command(ID_ONLINE_UPDATE);
    EXPECT_EQ(g_seen.counted, std::vector<std::string>{"MODULES/RunSoftupdate"});
    // Searches all boxes for the text, so another message beside it does not upset the test.
    bool told = false;
    for (const UiEvent& e : sink.Events(UiEventKind::Box))
        told |= e.text.find("Could not locate ZqAutoUpdate") != std::string::npos;
    EXPECT_TRUE(told);
}

// Six commands and one service call each hand a fixed address to xdg-open, which a script at the
// front of the search path replaces. The last two entries show that 5817 and the photo editor's
// download page lead to the same address.
TEST_F(FrameCommands, TheFixedHomePagesGoToTheDesktopsOpener)
{
    // The desktop's opener stands in as a script that notes each address.
    tev::test::TempDir bin;
    const std::filesystem::path opened = bin.Path() / "opened.txt";
    tev::test::WriteFileText(bin.Path() / "xdg-open", "#!/bin/sh\necho \"$1\" >> " + opened.string() + "\n");
    std::filesystem::permissions(bin.Path() / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH");
    setenv("PATH", (bin.Path().string() + ":" + path).c_str(), 1);
    // The script writes one line for each address, so the number of line breaks is the number of
    // pages opened so far.
    const auto lines = [&] {
        const std::string text = tev::test::ReadFileText(opened);
        return std::count(text.begin(), text.end(), '\n');
    };
    long count = 0;
    for (UINT id : {33409u, 33410u, 33411u, 33589u, 34502u, 5817u, 0u}) {
        // 0: the photo editor's download page, which the help wizard's
        // scanning topic and the document's commands ask for.
        if (id)
            Command(id);
        else
            GetMainFrameServices().OpenPhotoEditorDownloadPage();
        // One at a time, so that the file keeps the order.
        ++count;
        // The opener runs beside the test. Waiting for the line count to reach the number of
        // requests makes the order in the file the order of the loop.
        EXPECT_TRUE(tev::test::WaitUntil([&] { return lines() == count; })) << id;
    }
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(tev::test::ReadFileText(opened),
              "https://www.orvex.example/\nhttps://www.pellmorn.example/\nhttps://www.qvarnet.example/\n"
              "https://www.qvarnet.example/galerie/login\nhttps://www.orvex.example/workshop/\n"
              "https://www.orvex.example/lumedic/\nhttps://www.orvex.example/lumedic/\n");
}

TEST_F(FrameCommands, TheNewProjectCommandAsksForTheDefaultsAndLetsTheDiscProjectTakeTheName)
{
    static std::vector<NewProjectRequest> asked;
    asked.clear();
    // The request is copied, since the pointer is only known to be good during the call. The
    // answer 1 lets the command go on as after OK.
    GetSettingsDialogServices().ShowNewProjectDefaultsDialog = [](NewProjectRequest* request) {
        EXPECT_NE(request, nullptr);
        if (request)
            asked.push_back(*request);
        return 1;
    };
    Command(35283);
    GetSettingsDialogServices().ShowNewProjectDefaultsDialog = nullptr;
    ASSERT_EQ(asked.size(), 1u);
    // Nothing is filled in beforehand: the name is not kept, there is no date and the path is
    // empty.
    EXPECT_EQ(asked[0].keepName, 0);
    EXPECT_TRUE(asked[0].date.HasNoDate());
    EXPECT_STREQ(asked[0].path, "");
}

// "Impostazioni video del film..." opens the current project's settings in
// the disc project's mode, and is off while there is no project.
TEST_F(FrameCommands, TheMoviesVideoSettingsOpenForTheCurrentProject)
{
    static ProjektInfo current{};
    static std::vector<std::pair<ProjektInfo*, int>> opened;
    static bool hasProject = false;
    opened.clear();
    GetMainFrameServices().GetCurrentProject = [] { return hasProject ? &current : nullptr; };
    GetSettingsDialogServices().ApplyProjectVideoSettings = [](ProjektInfo* project, int tab, int mode) {
        // Packs tab and mode into one number: tab 0 and mode 2 give 2, while tab 1 with the same
        // mode would give 12.
        opened.emplace_back(project, tab * 10 + mode);
    };
    // Asked before and after a project is there, so the state is seen to follow the project and
    // not the first answer.
    EXPECT_FALSE(IsCommandEnabled(frame, 35291));
    hasProject = true;
    EXPECT_TRUE(IsCommandEnabled(frame, 35291));
    Command(35291);
    GetSettingsDialogServices().ApplyProjectVideoSettings = nullptr;
    GetMainFrameServices().GetCurrentProject = nullptr;
    hasProject = false;
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, &current);
    EXPECT_EQ(opened[0].second, 2) << "the first tab, in the disc project's mode";
}

// "Effetti video..." switches the principal arranger mode of the current
// project; its check mark shows the mode choice.
TEST_F(FrameCommands, TheArrangerViewOptionSwitchesTheCurrentProject)
{
    static ProjektInfo current{};
    static std::vector<ProjektInfo*> toggled;
    toggled.clear();
    GetMainFrameServices().GetCurrentProject = [] { return &current; };
    GetViewServices().ToggleViewModeOption = [](ProjektInfo* project) { toggled.push_back(project); };
    // The options are program-wide; the test changes bit 0 only and puts the kept value back.
    const uint32_t kept = GetArrangerDrawModeOptions();
    SetArrangerDrawModeOptions(kept & ~1u);
    // Bit 0 of the options is what the check mark shows.
    EXPECT_EQ(CheckOf(34309), 0);
    SetArrangerDrawModeOptions(kept | 1u);
    EXPECT_EQ(CheckOf(34309), 1);
    SetArrangerDrawModeOptions(kept);
    // The command only passes the current project on; with the toggle faked, the options do not
    // change here.
    Command(34309);
    GetViewServices().ToggleViewModeOption = nullptr;
    GetMainFrameServices().GetCurrentProject = nullptr;
    EXPECT_EQ(toggled, std::vector<ProjektInfo*>{&current});
}

// "Aggiornamento in background" switches bit 0 of the threaded-handling
// setting and of the drawing's copy; an open movie with a 3D transition that
// cannot draw on the worker keeps it off, with the transitions' message.
TEST_F(FrameCommands, TheBackgroundRefreshTogglesAndStaysOffForA3DTransition)
{
    static int messages = 0;
    messages = 0;
    // A reference to the setting itself, so the checks below read the value that the command has
    // just written.
    int32_t& flags = SaveSampleBase.ThreadedArrangerHandlingFlags;
    const int32_t kept = flags;
    // All five low bits are set, so 0x1E after the command shows that bit 0 alone was switched and
    // the other four were left as they were.
    flags = 0x1F;
    EXPECT_EQ(CheckOf(35006), 1);
    Command(35006);
    EXPECT_EQ(flags, 0x1E);
    EXPECT_EQ(GetVideoEngineSettings().threadedArrangerHandlingFlags, 0x1Eu);
    EXPECT_EQ(CheckOf(35006), 0);
    {
        // The movie lives only in this block, so the last switch below finds no 3D transition
        // open.
        ArrangementBuilder movie(1);
        movie.Add(0, 0, 1000);
        GetVideoServices().Is3DTransitionObject = [](PlayListEntry*) { return true; };
        GetRequesterServices().AskMessage = [](int32_t id, const int32_t*, int, const char*) {
            // The expected message adds 1 and any other 100, so a total of 1 means exactly this
            // message, once.
            messages += id == 6555 ? 1 : 100;
            return 0;
        };
        Command(35006);
        GetVideoServices().Is3DTransitionObject = nullptr;
        GetRequesterServices().AskMessage = nullptr;
    }
    EXPECT_EQ(flags, 0x1E) << "refused while a 3D transition cannot draw on the worker";
    EXPECT_EQ(messages, 1);
    // With the movie gone the same command succeeds and brings bit 0 back.
    Command(35006);
    EXPECT_EQ(flags, 0x1F);
    EXPECT_EQ(GetVideoEngineSettings().threadedArrangerHandlingFlags, 0x1Fu);
    // Both the saved setting and the drawing's copy are put back, as the command writes to the two
    // together.
    flags = kept;
    GetVideoEngineSettings().threadedArrangerHandlingFlags = static_cast<uint32_t>(kept);
}

TEST_F(FrameCommands, WorkshopEntriesWithoutTheirTutorialAreOffAndRunNothing)
{
    // The shipped surface.ini names no workshop sections.
    static int stops = 0;
    stops = 0;
    // The transport's stop is what shows a workshop command at work. The messages are sent
    // although the entries are off, so the handlers themselves have to do nothing.
    GetTransportServices().TransportStop = [](ProjektInfo*) { ++stops; };
    for (UINT id : {52570u, 52589u}) {
        EXPECT_FALSE(IsCommandEnabled(frame, id)) << id;
        ::SendMessage(frame->m_hWnd, WM_COMMAND, id, 0);
    }
    EXPECT_EQ(stops, 0);
}

// The video monitor's commands as the monitor sees them.
struct MonitorSeen {
    // The size the faked monitor reports, against which the check marks of the size entries are
    // decided.
    SIZE picture{640, 480};
    std::vector<std::pair<ProjektInfo*, SIZE>> resized;
    // fitFlags starts at -1, which no call passes here, so a fit that never took place can be told
    // from one with flags 0.
    int asked = 0, toLayout = 0, queried = 0, rearranged = 0, fitFlags = -1;
    bool exists = true, topmost = false, fullScreen = false;
};
MonitorSeen g_monitor;

// Adds a faked video monitor to the frame fixture. The base SetUp runs first, so the frame exists
// before the monitor entries are replaced, and TearDown puts the settings back before the base
// takes the frame down.
struct MonitorCommands : FrameCommands {
    void SetUp() override
    {
        FrameCommands::SetUp();
        g_monitor = {};
        MonitorServices& monitor = GetMonitorServices();
        // The size table's rows as the monitor has them.
        monitor.LookupFormatSize = [](UINT command, SIZE* size) {
            const std::map<UINT, SIZE> rows{{34983, {640, 480}}, {34990, {720, 480}}, {34984, {720, 576}}};
            const auto row = rows.find(command);
            if (row == rows.end())
                return false;
            *size = row->second;
            return true;
        };
        monitor.ResizeVideoMonitorTo = [](ProjektInfo* project, int width, int height) {
            g_monitor.resized.emplace_back(project, SIZE{width, height});
        };
        monitor.GetVideoMonitorWidth = [] { return int(g_monitor.picture.cx); };
        monitor.GetVideoMonitorHeight = [] { return int(g_monitor.picture.cy); };
        monitor.AskVideoMonitorSize = [](ProjektInfo*) { ++g_monitor.asked; };
        monitor.ResizeVideoMonitorToLayout = [] { ++g_monitor.toLayout; };
        monitor.FitVideoMonitorToProject = [](ProjektInfo*, uint32_t flags) {
            g_monitor.fitFlags = int(flags);
            return true;
        };
        monitor.HasVideoMonitor = [] { return g_monitor.exists; };
        monitor.IsVideoMonitorTopmost = [] { return g_monitor.topmost; };
        monitor.SetVideoMonitorTopmost = [](bool on) { g_monitor.topmost = on; };
        monitor.IsVideoMonitorLayoutFlagSet = [] { return g_monitor.fullScreen; };
        monitor.QueryActiveVideoMode = [] { ++g_monitor.queried; };
        monitor.RearrangeVideoMonitor = [] { ++g_monitor.rearranged; };
        // The commands write to the program's settings and to the video engine's copy of them.
        // Both are kept here, because the tests would otherwise pass their values on to one
        // another.
        keptFlags = SaveSampleBase.TimeWindowFlags;
        keptText = SaveSampleBase.TimeWindowFont;
        keptBand = SaveSampleBase.TimeWindowBack;
        keptOptions = {SaveSampleBase.KeepAspRatioForVideoMonitor, SaveSampleBase.DDrawShowControlsForMaximized,
                       SaveSampleBase.DDrawStretchForMaximized};
        keptDrawing = GetVideoEngineSettings();
    }
    void TearDown() override
    {
        SaveSampleBase.TimeWindowFlags = keptFlags;
        SaveSampleBase.TimeWindowFont = keptText;
        SaveSampleBase.TimeWindowBack = keptBand;
        SaveSampleBase.KeepAspRatioForVideoMonitor = keptOptions[0];
        SaveSampleBase.DDrawShowControlsForMaximized = keptOptions[1];
        SaveSampleBase.DDrawStretchForMaximized = keptOptions[2];
        GetVideoEngineSettings() = keptDrawing;
        FrameCommands::TearDown();
    }
    int32_t keptFlags = 0, keptText = 0, keptBand = 0;
    std::array<int32_t, 3> keptOptions{};
    VideoEngineSettings keptDrawing;
};

TEST_F(MonitorCommands, ASizeOfTheTableResizesTheMonitorForTheMovieAndIsCheckedAtExactlyThatSize)
{
    ArrangementBuilder movie(1);
    Command(34990);
    // Sent right after a valid size: the list still has one entry, so an unknown row does not
    // repeat the last size.
    Command(34981); // a command without a row of the table
    ASSERT_EQ(g_monitor.resized.size(), 1u);
    EXPECT_EQ(g_monitor.resized[0].first, movie.vip);
    EXPECT_EQ(g_monitor.resized[0].second.cx, 720);
    EXPECT_EQ(g_monitor.resized[0].second.cy, 480);
    // 640 x 480 shown: only its own row is checked, not the one of the same height.
    EXPECT_EQ(CheckOf(34983), 1);
    EXPECT_EQ(CheckOf(34990), 0);
    EXPECT_EQ(CheckOf(34984), 0);
    // Now 720 x 480 is shown and the check moves to 34990. Both rows are 480 high, so the width
    // has to be compared too.
    g_monitor.picture = SIZE{720, 480};
    EXPECT_EQ(CheckOf(34983), 0);
    EXPECT_EQ(CheckOf(34990), 1);
}

// The size comes from the selected entry's source, adapted by what the entry is: a video is
// widened to the movie's aspect ratio, a turned picture has its sides exchanged.
TEST_F(MonitorCommands, TheOriginalSizeIsThatOfTheFirstSelectedVideoOrPicture)
{
    ArrangementBuilder movie(2);
    movie.vip->pi_AspectRatio = 16.0 / 9.0;
    ProjektInfo source{};
    // Both entries share this source of 720 x 576, so the different results come from the entries
    // themselves.
    source.pi_Res[0] = 720, source.pi_Res[1] = 576;
    PlayListEntry* sound = movie.Add(0, 0, 100, MF_WAVEFILE);
    PlayListEntry* video = movie.Add(1, 0, 100, MF_VIDEO);
    PlayListEntry* picture = movie.Add(1, 200, 300, MF_PICTURE);
    video->ple_PI = picture->ple_PI = &source;
    picture->ple_PictureFlags = 1; // a quarter turn

    // Nothing selected, or a sound only: the message, no new size.
    Command(ID_MONITOR_OBJECT_SIZE);
    sound->ple_Flags |= PLE_SELECTED;
    Command(ID_MONITOR_OBJECT_SIZE);
    EXPECT_TRUE(g_monitor.resized.empty());
    const auto boxes = sink.Events(UiEventKind::Box);
    // One box for the empty selection and one for the sound, which has no picture size to offer.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.find("video o una foto"), std::string::npos) << boxes[1].text;
    sound->ple_Flags &= ~PLE_SELECTED;

    // The video's 720 x 576 widened to the movie's 16:9; the turned picture stands upright.
    video->ple_Flags |= PLE_SELECTED;
    Command(ID_MONITOR_OBJECT_SIZE);
    video->ple_Flags &= ~PLE_SELECTED;
    picture->ple_Flags |= PLE_SELECTED;
    Command(ID_MONITOR_OBJECT_SIZE);
    ASSERT_EQ(g_monitor.resized.size(), 2u);
    // 576 lines at 16:9 are 576 * 16 / 9 = 1024 wide.
    EXPECT_EQ(g_monitor.resized[0].second.cx, 1024);
    EXPECT_EQ(g_monitor.resized[0].second.cy, 576);
    // The quarter turn makes 576 x 720 out of 720 x 576, without the widening that the video got.
    EXPECT_EQ(g_monitor.resized[1].second.cx, 576);
    EXPECT_EQ(g_monitor.resized[1].second.cy, 720);
    EXPECT_EQ(g_monitor.resized[1].first, movie.vip);
    // source is destroyed before movie, because it was declared later. The entries must let go of
    // it first, or they would point to a project that is gone while the movie is taken down.
    video->ple_PI = picture->ple_PI = nullptr;
}

TEST_F(MonitorCommands, TheTypedTheStandardAndTheMoviesSizeReachTheMonitor)
{
    static bool recorderMode = false;
    static int resets = 0;
    GetTvRecorderServices().IsRecorderMode = [] { return recorderMode; };
    GetTvRecorderServices().ResetRecorderWindowPlacement = [] { ++resets; };
    Command(ID_MONITOR_TYPED_SIZE);
    // 33208 has two receivers: the monitor goes to its layout size outside recorder mode, and in
    // recorder mode the recorder's window is reset instead.
    Command(33208);
    Command(ID_MONITOR_FIT_TO_PROJECT);
    EXPECT_EQ(g_monitor.asked, 1);
    EXPECT_EQ(g_monitor.toLayout, 1);
    EXPECT_EQ(g_monitor.fitFlags, 2) << "the movie's own size, asking about one beyond the screen";
    recorderMode = true;
    Command(33208);
    EXPECT_EQ(g_monitor.toLayout, 1) << "the recorder takes its own standard size";
    EXPECT_EQ(resets, 1);
    recorderMode = false;
}

TEST_F(MonitorCommands, TheTimeDisplaySwitchesReachTheDrawingAtOnce)
{
    // Both copies start equal. The display command flips bit 0, from 0x12 to 0x13; the band
    // command then flips bit 1, to 0x11. The remaining 0x10 is not touched.
    SaveSampleBase.TimeWindowFlags = 0x12;
    GetVideoEngineSettings().timeWindowFlags = 0x12;
    Command(ID_MONITOR_TIME_DISPLAY); // no movie window: the frame takes it
    EXPECT_EQ(SaveSampleBase.TimeWindowFlags, 0x13);
    EXPECT_EQ(GetVideoEngineSettings().timeWindowFlags, 0x13u);
    // The entry is named for having no band, and it is checked while bit 1 is set.
    EXPECT_EQ(CheckOf(ID_MONITOR_TIME_WITHOUT_BAND), 1);
    Command(ID_MONITOR_TIME_WITHOUT_BAND);
    EXPECT_EQ(SaveSampleBase.TimeWindowFlags, 0x11);
    EXPECT_EQ(GetVideoEngineSettings().timeWindowFlags, 0x11u);
    EXPECT_EQ(CheckOf(ID_MONITOR_TIME_WITHOUT_BAND), 0);
}

TEST_F(MonitorCommands, EachColourCommandChangesItsOwnColourOnlyOnOk)
{
    static COLORREF offered = 0, answer = 0;
    static bool ok = false;
    // The answer is written even when the dialog is cancelled, so a command that ignored the
    // result would store the colour and fail the check.
    GetRequesterServices().ChooseColor = [](COLORREF initial, COLORREF* out) {
        offered = initial;
        *out = answer;
        return ok;
    };
    SaveSampleBase.TimeWindowFont = 0xFFFFFF;
    SaveSampleBase.TimeWindowBack = 0x000000;
    answer = 0x0000FF;
    Command(ID_MONITOR_TEXT_COLOUR); // cancelled
    // The dialog opens with the colour in use, not with a fixed one.
    EXPECT_EQ(offered, 0xFFFFFFu);
    EXPECT_EQ(SaveSampleBase.TimeWindowFont, 0xFFFFFF);
    ok = true;
    Command(ID_MONITOR_TEXT_COLOUR);
    EXPECT_EQ(SaveSampleBase.TimeWindowFont, 0x0000FF);
    EXPECT_EQ(GetVideoEngineSettings().timeWindowFont, 0x0000FFu);
    // The other colour must stay as it was, in this step and again at the end with the roles
    // exchanged.
    EXPECT_EQ(SaveSampleBase.TimeWindowBack, 0);
    answer = 0x00FF00;
    Command(ID_MONITOR_BAND_COLOUR);
    EXPECT_EQ(offered, 0u) << "the band's own colour is offered";
    EXPECT_EQ(SaveSampleBase.TimeWindowBack, 0x00FF00);
    EXPECT_EQ(GetVideoEngineSettings().timeWindowBack, 0x00FF00u);
    EXPECT_EQ(SaveSampleBase.TimeWindowFont, 0x0000FF);
}

TEST_F(MonitorCommands, TopmostAndFullScreenAreCheckedOnlyWhileTheMonitorExists)
{
    Command(ID_MONITOR_TOPMOST);
    EXPECT_TRUE(g_monitor.topmost);
    EXPECT_EQ(CheckOf(ID_MONITOR_TOPMOST), 1);
    g_monitor.fullScreen = true;
    EXPECT_EQ(CheckOf(ID_MONITOR_FULL_SCREEN), 1);
    // topmost and fullScreen both stay true; only the monitor is gone. The check marks must fall
    // to 0 for that reason alone.
    g_monitor.exists = false;
    EXPECT_EQ(CheckOf(ID_MONITOR_TOPMOST), 0);
    EXPECT_EQ(CheckOf(ID_MONITOR_FULL_SCREEN), 0);
    g_monitor.exists = true;
    // The second use of the command switches topmost off again, so it is a toggle and not a
    // setter.
    Command(ID_MONITOR_TOPMOST);
    EXPECT_FALSE(g_monitor.topmost);
}

TEST_F(MonitorCommands, TheMonitorOptionsSwitchTheirSettingsAndRefreshTheMonitor)
{
    SaveSampleBase.KeepAspRatioForVideoMonitor = 1;
    SaveSampleBase.DDrawShowControlsForMaximized = 1;
    SaveSampleBase.DDrawStretchForMaximized = 0;
    GetVideoOutputSettings().keepAspectForMonitor = 1;
    Command(ID_MONITOR_KEEP_ASPECT);
    EXPECT_EQ(SaveSampleBase.KeepAspRatioForVideoMonitor, 0);
    EXPECT_EQ(GetVideoOutputSettings().keepAspectForMonitor, 0) << "the drawing fits without the aspect at once";
    // Keeping the aspect asks for the video mode, while the other two options rearrange the
    // monitor, which gives the 2 below.
    EXPECT_EQ(g_monitor.queried, 1);
    EXPECT_EQ(CheckOf(ID_MONITOR_KEEP_ASPECT), 0);
    Command(ID_MONITOR_STRETCH);
    EXPECT_EQ(SaveSampleBase.DDrawStretchForMaximized, 1);
    EXPECT_EQ(CheckOf(ID_MONITOR_STRETCH), 1);
    EXPECT_EQ(CheckOf(ID_MONITOR_SHOW_CONTROLS), 1);
    Command(ID_MONITOR_SHOW_CONTROLS);
    EXPECT_EQ(SaveSampleBase.DDrawShowControlsForMaximized, 0);
    EXPECT_EQ(g_monitor.rearranged, 2);
    g_monitor.exists = false;
    Command(ID_MONITOR_KEEP_ASPECT);
    // Without a monitor the setting still switches, from 0 back to 1, and only the query is left
    // out.
    EXPECT_EQ(SaveSampleBase.KeepAspRatioForVideoMonitor, 1);
    EXPECT_EQ(g_monitor.queried, 1) << "no monitor: no video mode to ask";
    GetVideoOutputSettings().keepAspectForMonitor = 1;
}

// In the recorder's full-screen view "Mostra comandi" is its control window.
TEST_F(MonitorCommands, ShowControlsSwitchesTheRecordersControlWindowInItsFullScreen)
{
    // -1 means that the recorder is not in its full-screen view; 0 and 1 are the control window
    // hidden and shown.
    static int shown = -1, toggles = 0;
    TvRecorderServices& tv = GetTvRecorderServices();
    tv.IsRecorderMode = [] { return true; };
    tv.GetRecorderControlsShown = [] { return shown; };
    // The result false says that the recorder did not take the command, and the frame then
    // switches the monitor's option in its place.
    tv.ToggleRecorderControls = [] {
        if (shown < 0)
            return false;
        ++toggles;
        return true;
    };
    SaveSampleBase.DDrawShowControlsForMaximized = 1;
    SaveSampleBase.DDrawStretchForMaximized = 1;
    shown = 0;
    // The option itself is 1, so the 0 can only come from the recorder's control window.
    EXPECT_EQ(CheckOf(ID_MONITOR_SHOW_CONTROLS), 0) << "the hidden control window, not the option";
    EXPECT_EQ(CheckOf(ID_MONITOR_STRETCH), 1) << "the other options stay the monitor's";
    Command(ID_MONITOR_SHOW_CONTROLS);
    EXPECT_EQ(toggles, 1);
    // While the recorder takes the command, the option stays at 1 and the monitor is not
    // rearranged.
    EXPECT_EQ(SaveSampleBase.DDrawShowControlsForMaximized, 1);
    EXPECT_EQ(g_monitor.rearranged, 0);
    // Outside its full-screen view the option switches.
    shown = -1;
    EXPECT_EQ(CheckOf(ID_MONITOR_SHOW_CONTROLS), 1);
    Command(ID_MONITOR_SHOW_CONTROLS);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(SaveSampleBase.DDrawShowControlsForMaximized, 0);
    EXPECT_EQ(g_monitor.rearranged, 1);
}

// "Nuovo film" closes the open movies' windows before the new one opens.
TEST_F(FrameCommands, ANewMovieClosesTheWindowsOfTheOpenMovies)
{
    // Counts WM_CLOSE and swallows it. The window therefore survives the close, and the test can
    // read the counter and destroy it itself.
    struct ClosingWindow : CWnd {
        int closes = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_CLOSE) {
                ++closes;
                return 0;
            }
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } window;
    ASSERT_TRUE(window.CreateEx(0, "STATIC", "movie", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    ArrangementBuilder movie(1);
    // The close goes to the project's frame window, so the movie is tied to the counting window
    // here.
    movie.vip->pi_FrameWindow = &window;
    static ProjektInfo* open = nullptr;
    GetDiscServices().GetOpenMovieProject = [](int) { return open; };
    // The arrangement and its window exist already, but GetOpenMovieProject still answers null,
    // and it is that answer which decides.
    Command(33114);
    EXPECT_EQ(window.closes, 0) << "no movie open";
    open = movie.vip;
    Command(33114);
    EXPECT_EQ(window.closes, 1);
    open = nullptr;
    // The movie lets go of the window before the window is destroyed and must not keep a pointer
    // to it.
    movie.vip->pi_FrameWindow = nullptr;
    window.DestroyWindow();
}

// The window button's menu leads to the monitor's commands and to the
// layout's preset; their update handlers run on it as on any menu.
TEST_F(MonitorCommands, TheWindowMenuHoldsTheMonitorEntriesAndTheLayoutPreset)
{
    // The frame's menu, as the application loads it.
    frame->m_hMenuDefault = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME));
    ASSERT_NE(frame->m_hMenuDefault, nullptr);
    // Collected while the menu is open. The monitor's entries lie one level down in a sub-menu,
    // which menu.commands shows only as a single entry.
    std::vector<int> monitorEntries;
    tev::test::OpenPopupMenu menu;
    menu.whileOpen = [&] {
        HMENU open = ::GetTrackedPopupMenu();
        for (int i = 0; i < ::GetMenuItemCount(open); ++i)
            if (HMENU sub = ::GetSubMenu(open, i))
                for (int j = 0; j < ::GetMenuItemCount(sub); ++j)
                    monitorEntries.push_back(static_cast<int>(::GetMenuItemID(sub, j)));
    };
    // The checks follow after the menu has closed, so they work on the two lists and not on the
    // menu itself.
    menu.Open([&] { Command(ID_WINDOW_MENU_BUTTON); });
    EXPECT_NE(std::find(menu.commands.begin(), menu.commands.end(), int(ID_LAYOUT_PRESET_VARIANT)),
              menu.commands.end());
    for (UINT command : {34983u, 34990u, ID_MONITOR_OBJECT_SIZE, ID_MONITOR_TYPED_SIZE, 33208u,
                         ID_MONITOR_FIT_TO_PROJECT, ID_MONITOR_TIME_DISPLAY, ID_MONITOR_TIME_WITHOUT_BAND,
                         ID_MONITOR_TEXT_COLOUR, ID_MONITOR_BAND_COLOUR, ID_MONITOR_TOPMOST, ID_MONITOR_KEEP_ASPECT,
                         ID_MONITOR_SHOW_CONTROLS, ID_MONITOR_STRETCH, ID_MONITOR_FULL_SCREEN})
        EXPECT_NE(std::find(monitorEntries.begin(), monitorEntries.end(), int(command)), monitorEntries.end())
            << command;
}

// The edit screen brings the monitor's pane back; the burn commands put it away.
TEST_F(MonitorCommands, TheEditScreenShowsTheMonitorAndTheBurnCommandsHideIt)
{
    static std::vector<bool> panes;
    panes.clear();
    GetMonitorServices().ShowVideoMonitorPane = [](bool show) { panes.push_back(show); };
    ArrangementBuilder movie(1);
    Command(1074);
    EXPECT_TRUE(panes.empty()) << "the record screen leaves it to its layout";
    Command(1075);
    EXPECT_EQ(panes, std::vector<bool>{true});
    // Going to the burn screen by this command hides the pane, which adds one false after the true
    // of the edit screen.
    EXPECT_EQ(frame->GetCommands().GoToBurnScreen(false), 0);
    EXPECT_EQ(panes, (std::vector<bool>{true, false}));
}
