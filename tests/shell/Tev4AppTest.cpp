// The application object in this process: the start-up's order and its
// early exits, what reaches the program ini and when, the exit's order,
// the idle gating and the message loop's guard and key order. Subsystems
// above the shell are fakes that record their calls.
#include "shell/SaveSampleBase.h"
#include "shell/Tev4App.h"

#include "ConfigTestFixture.h"
#include "RequesterFixture.h"
#include "ResourceIds.h"
#include "TestSupport.h"
#include "core/ConfigurationManager.h"
#include "core/HeadlessUiSink.h"
#include "core/DateTime.h"
#include "core/LogChannels.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "core/Security.h"
#include "core/SpecialFolders.h"
#include "core/WinApiErrException.h"
#include "audio/Playback.h"
#include "audio/PlayUnits.h"
#include "audio/RecordUnit.h"
#include "core/Memory.h"
#include "platform/media/AudioInput.h"
#include "platform/media/AudioOutput.h"
#include "diagnostics/PerformanceDialog.h"
#include "diagnostics/VIPObjectsListDialog.h"
#include "editing/PluginSlots.h"
#include "export/ExportUtilities.h"
#include "gui/controls/Edit.h"
#include "gui/controls/Menu.h"
#include "gui/dialogs/DesignerControls.h"
#include "import/ImportFileFilters.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "pictures/FrameCache.h"
#include "platform/mfc/Frame.h"
#include "platform/user/Compositor.h"
#include "platform/user/DropFiles.h"
#include "platform/user/FileDialogs.h"
#include "platform/user/Input.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "recording/RecordDialog.h"
#include "video/FxHostRecord.h"
#include "shell/AboutBundle.h"
#include "shell/AutoPlayServer.h"
#include "shell/CommonSkin.h"
#include "shell/DocTemplate.h"
#include "shell/ExitSignals.h"
#include "shell/IdleGate.h"
#include "shell/NewProjectDocument.h"
#include "shell/Tev4Doc.h"
#include "video/VideoEngine.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "platform/mfc/FrameworkIds.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "audio/RequesterServices.h"
#include "listeners/MixerServices.h"
#include "listeners/VideoServices.h"
#include "listeners/DiscServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/TvRecorderServices.h"
#include "editing/MaintenanceServices.h"
#include "audio/TvCaptureServices.h"
#include "video/SettingsDialogServices.h"

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

bool g_transportKeysUsed = false;

#define RECORD(table, entry) table.entry = [](auto...) { Calls().push_back(#entry); }
#define RECORD_ANSWER(table, entry, answer)                                                                            \
    table.entry = [](auto...) {                                                                                        \
        Calls().push_back(#entry);                                                                                     \
        return answer;                                                                                                 \
    }

void FillRecordingLinks()
{
    MainFrameServices& frame = GetMainFrameServices();
    RECORD(frame, InitLayoutManager);
    RECORD(frame, DeleteLayoutManager);
    frame.SetLayoutBusy = [](bool busy) { Calls().push_back(busy ? "LayoutBusy" : "LayoutFree"); };
    RECORD(frame, ApplyActiveLayout);
    RECORD(frame, FocusCurrentLayout);
    RECORD(frame, CheckDisplayScale);
    RECORD(frame, ApplyStartScreenMode);
    RECORD(frame, CheckRecordFolderSpace);
    RECORD(frame, UpdateDiscFillLevel);
    RECORD(frame, RunUpdateCheck);
    RECORD(frame, DoMainFrameIdleWork);
    RECORD(GetTvRecorderServices(), CreateProgrammeGuide);
    RECORD(GetTvRecorderServices(), DeleteProgrammeGuide);
    RECORD(GetTvRecorderServices(), SwitchToRecorderMode);
    RECORD(GetTvRecorderServices(), CloseRecorderTrayServer);
    RECORD(GetTvRecorderServices(), RegisterRecorderTrayServer);
    RECORD(GetTvRecorderServices(), UnregisterRecorderTrayServer);
    RECORD(GetTvCaptureServices(), DeleteCaptureRegistrySettings);
    RECORD(GetDiscServices(), InitBurnerMessages);
    RECORD(GetDiscServices(), BroadcastBurnerClose);
    RECORD(GetDiscServices(), InitDiscMaker);
    RECORD(GetDiscServices(), CloseDiscMakerModule);
    RECORD(GetDiscServices(), ApplyNewProjectDefaults);
    RECORD(GetMixerServices(), MixerInit);
    RECORD(GetMixerServices(), MixerExit);
    RECORD(GetMusicServices(), InitMidi);
    RECORD(GetMusicServices(), CreateSmartPreviewRange);
    RECORD(GetMusicServices(), DeleteSmartPreview);
    RECORD(GetMaintenanceServices(), DestroyRemoteControlManager);
    RECORD_ANSWER(GetSettingsDialogServices(), ShowNewProjectDefaultsDialog, 1);
    RECORD_ANSWER(GetShellServices(), RescueCrashProject, 0);
    RECORD(GetUsageCounterServices(), CountUse);
    RECORD_ANSWER(GetShellServices(), HandleException, true);
    TransportServices& keys = GetTransportServices();
    keys.HandleTransportKeys = [](MSG* m) {
        Calls().push_back("TransportKeys");
        return g_transportKeysUsed && m->message == WM_KEYDOWN;
    };
    RECORD_ANSWER(GetAudioEngineServices(), HandleRecordDialogKeys, false);
}

void ClearLinks()
{
    GetMainFrameServices().CreateMainFrame = nullptr;
    GetMainFrameServices().InitLayoutManager = nullptr;
    GetMainFrameServices().DeleteLayoutManager = nullptr;
    GetMainFrameServices().SetLayoutBusy = nullptr;
    GetMainFrameServices().ApplyActiveLayout = nullptr;
    GetMainFrameServices().FocusCurrentLayout = nullptr;
    GetMainFrameServices().NotifyFocus = nullptr;
    GetMainFrameServices().CheckDisplayScale = nullptr;
    GetMainFrameServices().ApplyStartScreenMode = nullptr;
    GetMainFrameServices().SetStatusText = nullptr;
    GetMainFrameServices().CheckRecordFolderSpace = nullptr;
    GetMainFrameServices().UpdateDiscFillLevel = nullptr;
    GetMainFrameServices().RunUpdateCheck = nullptr;
    GetMainFrameServices().DoMainFrameIdleWork = nullptr;
    GetTransportServices().GetMinimumScreenRect = nullptr;
    GetTvRecorderServices().IsRecorderMode = nullptr;
    GetTvRecorderServices().GetRecorderWindow = nullptr;
    GetTvRecorderServices().CountKeyPress = nullptr;
    GetTvRecorderServices().CountLeftClick = nullptr;
    GetTvRecorderServices().CreateProgrammeGuide = nullptr;
    GetTvRecorderServices().DeleteProgrammeGuide = nullptr;
    GetTvRecorderServices().SwitchToRecorderMode = nullptr;
    GetTvRecorderServices().CloseRecorderTrayServer = nullptr;
    GetTvRecorderServices().RegisterRecorderTrayServer = nullptr;
    GetTvRecorderServices().UnregisterRecorderTrayServer = nullptr;
    GetTvCaptureServices().DeleteCaptureRegistrySettings = nullptr;
    GetDiscServices().InitBurnerMessages = nullptr;
    GetDiscServices().BroadcastBurnerClose = nullptr;
    GetDiscServices().InitDiscMaker = nullptr;
    GetDiscServices().CloseDiscMakerModule = nullptr;
    GetDiscServices().IsDiscMakerBusy = nullptr;
    GetDiscServices().ApplyNewProjectDefaults = nullptr;
    GetMixerServices().MixerInit = nullptr;
    GetMixerServices().MixerExit = nullptr;
    GetMusicServices().InitMidi = nullptr;
    GetMusicServices().CreateSmartPreviewRange = nullptr;
    GetMusicServices().DeleteSmartPreview = nullptr;
    GetVideoServices().StartHardwareAcceleration = nullptr;
    GetVideoServices().StopHardwareAcceleration = nullptr;
    GetMaintenanceServices().DestroyRemoteControlManager = nullptr;
    GetSettingsDialogServices().ShowNewProjectDefaultsDialog = nullptr;
    GetSettingsDialogServices().OpenProjectByFileType = nullptr;
    GetSettingsDialogServices().ShowSystemPropertyDialog = nullptr;
    GetShellServices().HandleException = nullptr;
    GetShellServices().RescueCrashProject = nullptr;
    GetUsageCounterServices().CountUse = nullptr;
    GetUsageCounterServices().StartUsageSession = nullptr;
    GetUsageCounterServices().EndUsageSession = nullptr;
    GetShellServices().RefreshCrashGuard = nullptr;
    GetTransportServices().HandleTransportKeys = nullptr;
    GetAudioEngineServices().HandleRecordDialogKeys = nullptr;
    GetAudioEngineServices().IsAudioRecordingRunning = nullptr;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tev::test::IsolateUserFolders(m_dir.Path());
        std::filesystem::permissions(m_dir.Path() / "run", std::filesystem::perms::owner_all);
        // The program installed in the temporary folder, its settings in the temporary home.
        std::filesystem::create_directories(m_dir.Path() / "prog");
        tev::test::WriteFileText(m_dir / "prog/tev4", "");
        tev::test::WriteFileText(m_dir / "prog/Install.cfg", "[install]\nUserShareConfigAndData=0\n");
        m_manager = std::make_unique<CConfigurationManager>((m_dir / "prog/tev4").c_str());
        m_factory = FixedConfigManFactory(m_manager.get());
        SetConfigManFactory(&m_factory);
        SetVirtualScreenSize(1280, 800);
        Calls().clear();
        g_transportKeysUsed = false;
        FillRecordingLinks();
    }
    void TearDown() override
    {
        SetConfigManFactory(nullptr);
        ClearLinks();
        SetVirtualScreenSize(1280, 800);
    }

    std::filesystem::path IniPath() const { return GetConfigurationManager()->GetUserIniPath(); }

    // Runs the start-up and the exit as the framework does; the start-up's result.
    bool StartAndExit(CTev4App& app)
    {
        const BOOL started = app.InitInstance();
        m_stageAtExit = app.GetStartStage();
        if (!started)
            if (CWnd* main = app.m_pMainWnd; main && main->m_hWnd)
                main->DestroyWindow();
        app.ExitInstance();
        return started;
    }

    size_t IndexOf(const std::string& call) const
    {
        return std::find(Calls().begin(), Calls().end(), call) - Calls().begin();
    }

    tev::test::TempDir m_dir;
    std::unique_ptr<CConfigurationManager> m_manager;
    FixedConfigManFactory m_factory{nullptr};
    HeadlessUiSink m_sink;
    UiSinkScope m_scope{m_sink};
    int m_stageAtExit = 0;
};

} // namespace

TEST_F(AppTest, CompleteStartUpRunsItsStepsInOrderAndWritesTheIniAtExit)
{
    static std::string status = "-";
    GetMainFrameServices().SetStatusText = [](const char* text) { status = text ? text : ""; };
    ASSERT_TRUE(SetThousandsFormat(3, "%ld,%03ld,%03ld"));
    CTev4App app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(status, "") << "the status line is not left on a start-up step";
    // Numbers group their digits as the string table's forms say.
    char number[32];
    FormatThousands(1234567, number);
    EXPECT_STREQ(number, "1.234.567");
    EXPECT_EQ(app.GetStartStage(), START_STAGE_COMPLETE);
    EXPECT_TRUE(app.IsFirstStart());
    ASSERT_NE(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(::IsWindowVisible(app.m_pMainWnd->m_hWnd));
    EXPECT_TRUE(::GetWindowLongPtr(app.m_pMainWnd->m_hWnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // Layout files make skinned controls; menus take the skin's colours;
    // dates name their months from the string table.
    EXPECT_NE(FindDesignerControlClass("CZQ_UniButton", true), nullptr);
    {
        CZQ_Menu menu(nullptr, ZQM_DEFAULT_FLAGS);
        const tagsZQMenuDescription& look = menu.GetDescription();
        EXPECT_EQ(look.textColor, GetCommonSkinColor(SKIN_COLOR_MENU_TEXT_NORMAL));
        EXPECT_EQ(look.selTextColor, GetCommonSkinColor(SKIN_COLOR_MENU_TEXT_SELECTED));
        EXPECT_EQ(look.bkgColor, GetCommonSkinColor(SKIN_COLOR_MENU_BKG_NORMAL));
        EXPECT_EQ(look.selBkgColor, GetCommonSkinColor(SKIN_COLOR_MENU_BKG_SELECTED));
        EXPECT_EQ(look.headColor, COLORREF(0x3000));
        EXPECT_EQ(look.grayColor, COLORREF(0x808080));
    }
    // The mixer's plug-in slots open their property windows.
    EXPECT_NE(GetAudioEngineServices().OpenProperties, nullptr);
    char month[96] = {};
    ASSERT_NE(GetDateNameProvider(), nullptr);
    EXPECT_EQ(GetDateNameProvider()(0, month), 1);
    EXPECT_STREQ(month, "gennaio");
    // Nothing reaches the disk while the program runs (the configuration
    // manager may have made the file, empty).
    EXPECT_TRUE(tev::test::ReadFileText(IniPath()).empty());
    // The system registrations run for administrators only.
    const bool admin = IsUserInBuiltinGroup(544);
    std::vector<std::string> firstStart = {"DeleteCaptureRegistrySettings"};
    if (admin)
        firstStart = {"UnregisterRecorderTrayServer", "DeleteCaptureRegistrySettings", "RegisterRecorderTrayServer"};
    std::vector<std::string> startOrder = {
        "CreateSmartPreviewRange",
        "MixerInit",
        "CreateProgrammeGuide",
        "CheckDisplayScale",
        "InitLayoutManager",
        "LayoutBusy",
        "InitBurnerMessages",
        // (the video engine starts its 3D manager here)
        "ApplyStartScreenMode",
        "ApplyActiveLayout",
        "InitDiscMaker",
        "RescueCrashProject",
        "ShowNewProjectDefaultsDialog",
        "CheckRecordFolderSpace",
        "ApplyNewProjectDefaults",
        "UpdateDiscFillLevel",
        "InitMidi",
        // (the usage session starts here: the start-up's own usage counters)
        "CloseRecorderTrayServer",
        "RunUpdateCheck",
        "FocusCurrentLayout",
        "LayoutFree",
    };
    // Only a first start registers the recorder's tray server.
    startOrder.insert(startOrder.begin(), firstStart.begin(), firstStart.end());
    EXPECT_EQ(Calls(), startOrder);

    Calls().clear();
    app.m_pMainWnd->DestroyWindow();
    app.ExitInstance();
    const std::vector<std::string> exitOrder = {
        "DeleteProgrammeGuide",
        "DestroyRemoteControlManager",
        "CloseDiscMakerModule",
        "BroadcastBurnerClose",
        "MixerExit",
        // (the video engine stops its 3D manager here)
        "DeleteSmartPreview",
        "DeleteLayoutManager",
    };
    EXPECT_EQ(Calls(), exitOrder);
    EXPECT_EQ(GetAudioEngineServices().OpenProperties, nullptr);
    const std::string ini = tev::test::ReadFileText(IniPath());
    const size_t special = ini.find("[Special]\r\n");
    ASSERT_NE(special, std::string::npos) << ini;
    EXPECT_LT(ini.find("\r\nNormalAbort=1\r\n", special), ini.find("\r\n[", special)) << ini;
}

// A first start clears what the recorder left in the program folder: the
// programme guide's temporary and channel files and the media-centre files.
TEST_F(AppTest, AFirstStartClearsTheRecordersLeftovers)
{
    char epg[MAX_PATH] = {}, media[MAX_PATH] = {};
    GetProgramFolderPath(epg, "EPG", nullptr, true);
    GetProgramFolderPath(media, "Mediacenter", nullptr, true);
    const std::filesystem::path files[] = {
        std::filesystem::path(epg) / "EPGtemp1.ini", std::filesystem::path(epg) / "week.epg",
        std::filesystem::path(epg) / "EPGChannelTable.ini", std::filesystem::path(media) / "last.dat",
        std::filesystem::path(media) / "list"};
    const std::filesystem::path kept = std::filesystem::path(epg) / "Stations.ini";
    for (const auto& file : files)
        tev::test::WriteFileText(file, "x");
    tev::test::WriteFileText(kept, "x");
    CTev4App app;
    ASSERT_TRUE(StartAndExit(app));
    ASSERT_TRUE(app.IsFirstStart());
    for (const auto& file : files)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(std::filesystem::exists(kept)) << "the guide's own settings stay";
}

TEST_F(AppTest, ASecondStartIsNoFirstStart)
{
    // A first start resets the stored log channel levels; a second keeps them.
    char loggingKey[512];
    ASSERT_TRUE(GetLoggingKey(loggingKey, sizeof loggingKey));
    auto storedLevel = [] { return CLoggerRegistryItem("VideoEngine", 1).GetLevel(); };
    {
        CLoggerRegistryItem channel("VideoEngine", 1);
        channel.SetLevel(4);
        channel.SaveLevel();
    }
    tev::test::WriteFileText(IniPath(), "[Special]\r\nNormalAbort=1\r\n");
    {
        CTev4App app;
        ASSERT_TRUE(StartAndExit(app));
        EXPECT_FALSE(app.IsFirstStart());
    }
    EXPECT_EQ(storedLevel(), 4);
    // A program ini of length 0 is a first start again.
    tev::test::WriteFileText(IniPath(), "");
    CTev4App again;
    ASSERT_TRUE(StartAndExit(again));
    EXPECT_TRUE(again.IsFirstStart());
    EXPECT_EQ(storedLevel(), 1) << "the default level again";
}

// The recorder's page stored by the last session is read and then set back
// to the TV page: the recorder opens there at every start.
TEST_F(AppTest, TheRecordersStoredPageGivesWayToTheTvPageAtEveryStart)
{
    tev::test::WriteFileText(IniPath(), "[Video Settings]\r\nVidRecMCStartMode=3\r\n[Special]\r\nNormalAbort=1\r\n");
    SaveSampleBase.VidRecMCStartMode = 0;
    CTev4App app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(SaveSampleBase.VidRecMCStartMode, 1);
    app.ExitInstance();
}

TEST_F(AppTest, AStartThatEndsEarlyLeavesTheIniAlone)
{
    const std::string before = "[Update]\r\nUpdateInterval=7\r\n";
    struct EarlyEnd {
        const char* commandLine;
        int width, height;
        std::vector<RequesterAction> answers;
        int stage; // where the start-up got to
    };
    const EarlyEnd cases[] = {
        // Screen too small and the user picks the second button.
        {"", 1018, 768, {{RequesterAction::Kind::Button, 2}}, START_STAGE_GUARDED},
        {"-register", 1280, 800, {}, START_STAGE_GUARDED},
        {"/unregister", 1280, 800, {}, START_STAGE_GUARDED},
    };
    tev::test::ScriptedAnswers script;
    IRequesterAnswers* answersBefore = SetRequesterAnswers(&script);
    for (const EarlyEnd& c : cases) {
        SCOPED_TRACE(c.commandLine);
        tev::test::WriteFileText(IniPath(), before);
        SetVirtualScreenSize(c.width, c.height);
        script.seen.clear();
        script.actions.assign(c.answers.begin(), c.answers.end());
        CTev4App app;
        app.m_commandLine = c.commandLine;
        EXPECT_FALSE(StartAndExit(app));
        EXPECT_EQ(m_stageAtExit, c.stage);
        EXPECT_EQ(tev::test::ReadFileText(IniPath()), before);
        EXPECT_TRUE(script.actions.empty());
        EXPECT_EQ(script.seen.size(), c.answers.size());
    }
    // Going on with the box ticked: the next start on that screen asks nothing.
    SetVirtualScreenSize(1018, 768);
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "asked" : "remembered");
        script.seen.clear();
        script.actions = {{RequesterAction::Kind::Button, 1, 1}};
        CTev4App app;
        EXPECT_TRUE(StartAndExit(app));
        ASSERT_EQ(script.seen.size(), asked ? 1u : 0u);
        if (asked) {
            EXPECT_NE(script.seen[0].message.find("1024 x 768"), std::string::npos) << script.seen[0].message;
        }
    }
    SetRequesterAnswers(answersBefore);
    // The smallest screen that passes.
    SetVirtualScreenSize(1019, 763);
    CTev4App app;
    EXPECT_TRUE(StartAndExit(app));
}

static bool g_dialogTimedOut = false;

// A signal asks the program to end while a start-up dialog waits for the
// user: the dialog's own loop ends and so does the start-up, leaving the
// program ini alone.
TEST_F(AppTest, AnExitRequestWhileAStartUpDialogWaitsEndsTheStartUp)
{
    g_dialogTimedOut = false;
    GetSettingsDialogServices().ShowNewProjectDefaultsDialog = [](NewProjectRequest*) {
        ::PostThreadMessage(GetCurrentThreadId(), WM_EXIT_REQUEST, SIGTERM, 0);
        // Only a person (or the safety timer) would end this box.
        const UINT_PTR safety = ::SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) {
            g_dialogTimedOut = true;
            ::PostQuitMessage(1);
        });
        ::MessageBox(nullptr, "Nuovo progetto", "tev4", MB_OK);
        ::KillTimer(nullptr, safety);
        return 1;
    };
    const std::string before = "[Update]\r\nUpdateInterval=7\r\n";
    tev::test::WriteFileText(IniPath(), before);
    CTev4App app;
    EXPECT_FALSE(StartAndExit(app));
    EXPECT_FALSE(g_dialogTimedOut);
    EXPECT_EQ(m_stageAtExit, START_STAGE_GUARDED);
    EXPECT_EQ(tev::test::ReadFileText(IniPath()), before);
    // The loop's end is left in the queue for a loop still to come.
    MSG quit;
    EXPECT_TRUE(::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(AppTest, ForgettingHiddenMessagesDeletesOnlyThatSectionAndEnds)
{
    tev::test::WriteFileText(IniPath(), "[Hidden Dialogs]\r\nq1=6\r\n[Special]\r\nNormalAbort=1\r\n");
    CTev4App app;
    app.m_commandLine = "/SUITE_NO_HIDDEN_DIALOGS";
    EXPECT_FALSE(StartAndExit(app));
    EXPECT_EQ(m_stageAtExit, START_STAGE_CONSTRUCTED);
    EXPECT_EQ(tev::test::ReadFileText(IniPath()), "[Special]\r\nNormalAbort=1\r\n");
    EXPECT_TRUE(Calls().empty());
}

TEST_F(AppTest, ResetSettingsMovesTheIniAsideAtExit)
{
    tev::test::WriteFileText(IniPath(), "[Special]\r\nNormalAbort=1\r\n");
    const std::filesystem::path backup = std::filesystem::path(IniPath()).replace_extension(".bak");
    tev::test::WriteFileText(backup, "old backup");
    CTev4App app;
    ASSERT_TRUE(app.InitInstance());
    app.RequestSettingsReset();
    app.m_pMainWnd->DestroyWindow();
    app.ExitInstance();
    EXPECT_FALSE(std::filesystem::exists(IniPath()));
    EXPECT_NE(tev::test::ReadFileText(backup).find("NormalAbort=1"), std::string::npos);
}

TEST_F(AppTest, ExitEndsTheFrameCacheReader)
{
    CTev4App app;
    ASSERT_TRUE(app.InitInstance());
    SetVideoFrameCache(new CDynamicFrameCache(
        [](ProjektInfo*, int64_t, const VideoFrameInfo&, PlayListEntry*) -> IZQVideoFrame* { return nullptr; },
        FrameCacheSettings{}));
    app.m_pMainWnd->DestroyWindow();
    app.ExitInstance();
    EXPECT_EQ(GetVideoFrameCache(), nullptr);
}

TEST_F(AppTest, ExitFreesTheVideoPluginGlobals)
{
    CTev4App app;
    ASSERT_TRUE(app.InitInstance());
    FxHostRecord* record = CreateFxPluginHostRecord();
    ASSERT_NE(record, nullptr);
    const LONG before = g_AllocCategoryBytes[VFX_MEMORY_CATEGORY];
    ASSERT_NE(record->standard->memory->newHandle(64), nullptr); // left to the exit
    FreeFxPluginHostRecord(record);
    EXPECT_GT(g_AllocCategoryBytes[VFX_MEMORY_CATEGORY], before);
    app.m_pMainWnd->DestroyWindow();
    app.ExitInstance();
    EXPECT_EQ(g_AllocCategoryBytes[VFX_MEMORY_CATEGORY], before);
}

TEST(IdleGate, MainFrameIdleWorkRunsOnlyWhenTheProgramIsQuiet)
{
    struct Case {
        IdleState state;
        bool due;
    };
    const Case cases[] = {
        {{}, true},
        {{.playing = true}, false},
        {{.recording = true}, false},
        {{.exporting = true}, false},
        {{.discBusy = true}, false},
        {{.arrowKeyHeld = true}, false},
        {{.recorderMode = true}, false},
        {{.idleCount = 1}, false},
        {{.idleCount = 5}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(MainFrameIdleWorkDue(cases[i].state), cases[i].due);
    }
}

TEST_F(AppTest, IdleWorkRunsOnTheFirstIdleCallOnly)
{
    CTev4App app;
    app.OnIdle(0);
    app.OnIdle(1);
    app.OnIdle(0);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "DoMainFrameIdleWork"), 2);
}

// Each kind of busy work, raised where it lives, holds the idle step back
// while it runs; it runs again once all is quiet. Preloading before playback
// is not playing yet.
TEST_F(AppTest, IdleWorkWaitsWhileTheProgramIsBusy)
{
    static bool recording = false, discBusy = false, recorderMode = false;
    GetAudioEngineServices().IsAudioRecordingRunning = [] { return recording; };
    GetDiscServices().IsDiscMakerBusy = [] { return discBusy; };
    GetTvRecorderServices().IsRecorderMode = [] { return recorderMode; };
    struct Busy {
        const char* what;
        void (*set)(bool);
        bool holdsBack;
    };
    const Busy kinds[] = {
        {"playing", SetPlayingFlag, true},
        {"preloading", SetPreloadingFlag, false},
        {"recording", [](bool on) { recording = on; }, true},
        {"exporting", SetExportRunning, true},
        {"disc", [](bool on) { discBusy = on; }, true},
        {"left arrow", [](bool on) { InjectKey(VK_LEFT, on); }, true},
        {"right arrow", [](bool on) { InjectKey(VK_RIGHT, on); }, true},
        {"recorder", [](bool on) { recorderMode = on; }, true},
    };
    CTev4App app;
    const auto idleWorks = [] { return std::count(Calls().begin(), Calls().end(), "DoMainFrameIdleWork"); };
    for (const Busy& busy : kinds) {
        SCOPED_TRACE(busy.what);
        Calls().clear();
        busy.set(true);
        app.OnIdle(0);
        EXPECT_EQ(idleWorks(), busy.holdsBack ? 0 : 1);
        busy.set(false);
        app.OnIdle(0);
        EXPECT_EQ(idleWorks(), busy.holdsBack ? 1 : 2);
    }
}

// Timer, set-cursor and hit-test messages arrive all the time without news
// for the idle step; any other message restarts idle processing.
TEST_F(AppTest, OnlyMessagesWithNewsRestartIdleProcessing)
{
    CTev4App app;
    for (const auto& [message, restarts] : {std::pair<UINT, BOOL>{WM_TIMER, FALSE},
                                            {0x0020, FALSE},
                                            {0x0084, FALSE},
                                            {WM_KEYDOWN, TRUE},
                                            {WM_COMMAND, TRUE}}) {
        MSG msg{};
        msg.message = message;
        EXPECT_EQ(app.IsIdleMessage(&msg), restarts) << message;
    }
}

TEST_F(AppTest, KeysGoToTheTransportFirstAndMixerEditsKeepTheirs)
{
    CTev4App app;
    CWnd edit;
    ASSERT_TRUE(edit.CreateEx(0, "Edit", "", WS_POPUP, RECT{0, 0, 50, 20}, nullptr, 0));
    MSG key{};
    key.hwnd = edit.m_hWnd;
    key.message = WM_KEYDOWN;
    g_transportKeysUsed = true;
    EXPECT_TRUE(app.PreTranslateMessage(&key));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"TransportKeys"}));

    g_transportKeysUsed = false;
    Calls().clear();
    WNDCLASS mixerEdit{};
    mixerEdit.lpfnWndProc = ::DefWindowProc;
    mixerEdit.lpszClassName = "MixerEdit";
    ::RegisterClass(&mixerEdit);
    HWND field = ::CreateWindowEx(0, "MixerEdit", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    MSG mixerKey{};
    mixerKey.hwnd = field;
    mixerKey.message = WM_KEYDOWN;
    EXPECT_FALSE(app.PreTranslateMessage(&mixerKey));
    // The record dialog's keys are never asked.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"TransportKeys"}));
    ::DestroyWindow(field);

    // A spin edit over a mixer field steps its value on Up and Down.
    WNDCLASS editClass{};
    ASSERT_TRUE(::GetClassInfo(nullptr, "EDIT", &editClass));
    editClass.lpszClassName = "MixerEdit";
    ::UnregisterClass("MixerEdit", nullptr);
    ASSERT_TRUE(::RegisterClass(&editClass));
    field = ::CreateWindowEx(0, "MixerEdit", "1.0", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    CZQ_Edit spin;
    ASSERT_TRUE(spin.SubclassWindow(field));
    spin.Configure(0.5f, ZQE_NO_LIMIT, ZQE_NO_LIMIT, ZQE_FLOAT_EDIT, nullptr, 0);
    spin.SetFormatString("%.1f");
    for (const auto& [key, text] : std::vector<std::pair<UINT, std::string>>{{VK_UP, "1.5"}, {VK_DOWN, "1.0"}}) {
        MSG step{};
        step.hwnd = field;
        step.message = WM_KEYDOWN;
        step.wParam = key;
        EXPECT_TRUE(app.PreTranslateMessage(&step)) << key;
        char shown[16] = {};
        ::GetWindowText(field, shown, sizeof shown);
        EXPECT_EQ(std::string(shown), text) << key;
    }
    spin.UnsubclassWindow();
    ::DestroyWindow(field);
    edit.DestroyWindow();
}

TEST_F(AppTest, TheMessageLoopHandsTheSoundDevicesReportsToThePlayUnits)
{
    CVirtualAudioDevice device;
    UseVirtualAudioDevice(&device);
    PlayUnit unit{};
    unit.pu_Channels = 2;
    unit.pu_SampleRate = 44100;
    unit.pu_Bits = 16;
    unit.pu_BytesPerSample = 2;
    ASSERT_EQ(OpenWaveOut(&unit), 1);
    // A buffer the unit gave up: its report only frees it and counts it back.
    constexpr int kCategory = 14;
    auto* header = static_cast<WAVEHDR*>(AllocMem(sizeof(WAVEHDR), kCategory));
    auto* instance = static_cast<WaveInstance*>(AllocMem(sizeof(WaveInstance), kCategory));
    std::vector<int16_t> samples(2 * 256);
    *header = WAVEHDR{};
    *instance = WaveInstance{header, unit.pu_WaveOut, samples.data(), &unit, false, 1, 0};
    header->lpData = reinterpret_cast<LPSTR>(samples.data());
    header->dwBufferLength = static_cast<DWORD>(samples.size() * 2);
    header->dwUser = reinterpret_cast<DWORD_PTR>(instance);
    ASSERT_EQ(waveOutPrepareHeader(unit.pu_WaveOut, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(unit.pu_WaveOut, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    device.Step(256);
    MSG report{};
    ASSERT_TRUE(::PeekMessage(&report, reinterpret_cast<HWND>(-1), WOM_DONE, WOM_DONE, PM_REMOVE));
    CTev4App app;
    EXPECT_TRUE(app.PreTranslateMessage(&report));
    EXPECT_EQ(unit.pu_QueuedBuffers, -1);
    waveOutClose(unit.pu_WaveOut);
    UseVirtualAudioDevice(nullptr);
}

// The record side: a full buffer wakes the loop, which hands it to the unit
// (here the input monitor, which measures its level).
TEST_F(AppTest, TheMessageLoopHandsTheRecordedBuffersToTheRecordUnit)
{
    CVirtualAudioInput input;
    std::vector<uint8_t> source(4 * 1024);
    for (int i = 0; i < 1024; ++i) {
        const int16_t frame[2] = {1500, -700};
        std::memcpy(&source[4 * i], frame, 4);
    }
    input.SetSource(source, true);
    UseVirtualAudioInput(&input);
    RecordUnit* unit = GetRecordUnit(0);
    ASSERT_EQ(OpenRecordUnit(unit, 44100, 16, 1, 2, 0, nullptr, 1024, 2, false), 1);
    ASSERT_EQ(PreloadRecordUnit(unit, RECORD_BUFFER_MONITOR), 1);
    GetRecordingState().monitor = true;
    ASSERT_EQ(StartAIU(unit), 1);
    input.Step(1024);
    MSG report{};
    ASSERT_TRUE(::PeekMessage(&report, reinterpret_cast<HWND>(-1), WIM_DATA, WIM_DATA, PM_REMOVE));
    CTev4App app;
    EXPECT_TRUE(app.PreTranslateMessage(&report));
    EXPECT_EQ(unit->levelLeft, 1500);
    StopRecordUnit(unit);
    input.Step(1024);
    CloseRecordUnit(unit);
    GetRecordingState() = RecordingState{};
    UseVirtualAudioInput(nullptr);
}

TEST_F(AppTest, AFailingHandlerDoesNotEndTheLoop)
{
    // The failure is raised while the message is translated, before the
    // window layer dispatches it.
    class CFailingApp : public CTev4App {
    public:
        BOOL PreTranslateMessage(MSG* msg) override
        {
            if (msg->message == WM_USER + 5)
                throw std::runtime_error("handler failed");
            return CTev4App::PreTranslateMessage(msg);
        }
    };
    CFailingApp app;
    ::PumpPendingMessages();
    Calls().clear();
    ::PostThreadMessage(::GetCurrentThreadId(), WM_USER + 5, 0, 0);
    EXPECT_TRUE(app.PumpMessage());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"HandleException"}));
    // Without a guard that handles it the failure goes on up.
    GetShellServices().HandleException = [](const char*) { return false; };
    ::PostThreadMessage(::GetCurrentThreadId(), WM_USER + 5, 0, 0);
    EXPECT_THROW(app.PumpMessage(), std::runtime_error);
}

// An error report names the failures of its own message only.
TEST_F(AppTest, EveryMessageStartsWithAnEmptyErrorHistory)
{
    CTev4App app;
    ::PumpPendingMessages();
    const CWinApiErrException earlier(5, "an earlier message failed", "/src/Earlier.cpp", 3);
    ASSERT_NE(GetWinApiErrorHistory().find("earlier.cpp"), std::string::npos);
    ::PostThreadMessage(::GetCurrentThreadId(), WM_USER + 6, 0, 0);
    EXPECT_TRUE(app.PumpMessage());
    EXPECT_EQ(GetWinApiErrorHistory(), "");
}

// A window that gets the focus sets the arrangement's focus area first,
// then the layout manager hears of it.
TEST_F(AppTest, TheFocusGoesToTheArrangementsFocusAreaThenToTheLayoutManager)
{
    static std::vector<std::pair<std::string, HWND>> told;
    told.clear();
    GetMainFrameServices().UpdateFocusArea = [](HWND window) { told.emplace_back("area", window); };
    GetMainFrameServices().NotifyFocus = [](HWND window) { told.emplace_back("layout", window); };
    CTev4App app;
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10}, nullptr, 0));
    const HWND handle = window.m_hWnd;
    ::SetFocus(handle);
    ::PumpPendingMessages();
    GetMainFrameServices().UpdateFocusArea = nullptr;
    window.DestroyWindow();
    const std::vector<std::pair<std::string, HWND>> expected = {{"area", handle}, {"layout", handle}};
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(std::vector(told.begin(), told.begin() + 2), expected);
}

TEST_F(AppTest, ADestroyedWindowLeavesThePlayPositionMap)
{
    CTev4App app;
    CWnd control;
    ASSERT_TRUE(control.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    const HWND handle = control.m_hWnd;
    app.AddPlayPositionWindow(handle);
    EXPECT_TRUE(app.HasPlayPositionWindow(handle));
    control.DestroyWindow();
    EXPECT_FALSE(app.HasPlayPositionWindow(handle));
}

// A help topic is counted under its id's symbol name; an id without one
// goes by its number alone.
TEST_F(AppTest, HelpIsCountedUnderTheSymbolNameOfItsId)
{
    static std::vector<std::string> counted;
    counted.clear();
    GetUsageCounterServices().CountUse = [](const char* name, const char* group, uint32_t, int32_t, int32_t) {
        counted.push_back(std::string(group) + ":" + name);
    };
    CTev4App app;
    // The main window's caption asks for the main frame's topic (101, named
    // by the layout windows' icon); the main window's own help (232) is
    // named as such.
    for (const DWORD id : {DWORD(0x20000 + IDC_ABOUT_VERSION), DWORD(0x10000 + 33190), DWORD(0x20000), DWORD(0x40002),
                           DWORD(0x10000 + 232)}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // apart, so each one counts
        app.WinHelp(id, 0);
    }
    EXPECT_EQ(counted, (std::vector<std::string>{"HELP:DLG01000_IDC_ABOUT_VERSION", "HELP:CMD33190", "HELP:DLG00000",
                                                 "HELP:DLG00101_IDI_LAYOUT_WINDOW", "HELP:CMD00232_MAINFRAME_HELP"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // the next request counts again
}

TEST_F(AppTest, HelpOnACommandMarksTheRequestAndABurstCountsOnce)
{
    CTev4App app;
    app.WinHelp(0x10000 + 33190, 0);
    EXPECT_TRUE(app.ConsumeHelpRequest());
    EXPECT_FALSE(app.ConsumeHelpRequest());
    app.WinHelp(0x40002, 0); // the main window's caption: a dialog topic, no command
    EXPECT_FALSE(app.ConsumeHelpRequest());
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "CountUse"), 1);
}

static int g_consoleRuns = 0;

// The developer commands: the monitor and the model inspector from a
// project window, the logging console from the main window's keys.
TEST_F(AppTest, DeveloperCommandsOpenTheirWindows)
{
    CTev4App app;
    ASSERT_TRUE(app.InitInstance());
    CWnd* main = app.m_pMainWnd;
    ASSERT_FALSE(IsPerformanceDialogOpen());
    main->SendMessage(WM_COMMAND, 33303);
    EXPECT_TRUE(IsPerformanceDialogOpen());
    main->SendMessage(WM_COMMAND, 33303);
    PumpPendingMessages();
    EXPECT_FALSE(IsPerformanceDialogOpen());

    EXPECT_EQ(GetVIPObjectsListDialog(), nullptr);
    main->SendMessage(WM_COMMAND, 33500);
    ASSERT_NE(GetVIPObjectsListDialog(), nullptr);
    // The program-wide debug command opens it too, once closed.
    GetVIPObjectsListDialog()->SendMessage(WM_COMMAND, IDCANCEL);
    PumpPendingMessages();
    ASSERT_EQ(GetVIPObjectsListDialog(), nullptr);
    main->SendMessage(WM_COMMAND, 33073);
    EXPECT_NE(GetVIPObjectsListDialog(), nullptr);

    g_consoleRuns = 0;
    SetLoggingConsoleDialog([](LoggerConsoleRecord&) {
        ++g_consoleRuns;
        return false;
    });
    MSG keys{main->m_hWnd, WM_KEYDOWN, 'L', 0, 0, {}};
    for (UINT key : {VK_CONTROL, VK_SHIFT, VK_MENU})
        InjectKey(key, true);
    PumpPendingMessages();
    EXPECT_TRUE(app.PreTranslateMessage(&keys));
    for (UINT key : {VK_CONTROL, VK_SHIFT, VK_MENU})
        InjectKey(key, false);
    PumpPendingMessages();
    EXPECT_EQ(g_consoleRuns, 1);

    main->DestroyWindow();
    app.ExitInstance();
    EXPECT_EQ(GetVIPObjectsListDialog(), nullptr) << "closed at exit";
}

// "Carica film..." of the frame's file menu (ID_FILE_OPEN) runs the views'
// open command, which asks for the movie.
TEST_F(AppTest, TheLoadMovieCommandRunsTheViewsOpenCommand)
{
    CTev4App app;
    ASSERT_TRUE(app.InitInstance());
    static std::vector<uint32_t> opens;
    opens.clear();
    GetViewServices().OpenProjectCommand = [](uint32_t flags) -> ProjektInfo* {
        opens.push_back(flags);
        return nullptr;
    };
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_OPEN);
    EXPECT_EQ(opens, std::vector<uint32_t>{0});
    GetViewServices().OpenProjectCommand = nullptr;
    app.m_pMainWnd->DestroyWindow();
    app.ExitInstance();
}

namespace {

int DocumentCount()
{
    int count = 0;
    const CDocTemplate* documents = GetProjectDocTemplate();
    for (POSITION at = documents ? documents->GetFirstDocPosition() : nullptr; at; ++count)
        documents->GetNextDoc(at);
    return count;
}

} // namespace

// The application's own commands and its share of the program's events: the
// system settings on their first page, a new window in the movie draw mode
// (none for a wave project made ready to stay unlisted), and the request to
// see the hidden notes again, which forgets only them.
TEST_F(AppTest, TheApplicationsCommandsAndTheHiddenNotesEvent)
{
    CTev4App app;
    ASSERT_TRUE(app.InitInstance());
    static std::vector<std::string> settings;
    settings.clear();
    GetSettingsDialogServices().ShowSystemPropertyDialog = [](ProjektInfo* project, uint32_t flags) {
        settings.push_back((project ? "project " : "none ") + std::to_string(flags));
        return false;
    };
    app.m_pMainWnd->SendMessage(WM_COMMAND, 32980);
    EXPECT_EQ(settings, std::vector<std::string>{"none 16777216"});

    const NewProjektParams saved = GlobalNewProjekt;
    struct Case {
        bool pending;
        int32_t kind;
        bool window;
    };
    for (const Case& c : {Case{true, PROJEKT_KIND_WAVE, false}, Case{false, PROJEKT_KIND_WAVE, true},
                          Case{true, PROJEKT_KIND_VIP, true}}) {
        SCOPED_TRACE(std::to_string(c.pending) + " " + std::to_string(c.kind));
        GlobalNewProjekt.npp_Kind = c.kind;
        GlobalNewProjekt.npp_CreationFlags = 0x10;
        GetPendingNewDocument().parametersPending = c.pending;
        SaveSampleBase.DrawMode = 3;
        const int before = DocumentCount();
        app.m_pMainWnd->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
        EXPECT_EQ(SaveSampleBase.DrawMode, 1);
        EXPECT_EQ(DocumentCount(), before + c.window);
        GetPendingNewDocument().parametersPending = false;
        GlobalNewProjekt = saved;
    }

    app.WriteIniInt("Hidden Dialogs", "Sovrascrivi", 9, nullptr);
    app.WriteIniInt("Settings", "Kept", 4, nullptr);
    NotifyApplicationStateEvent(ApplicationStateEvent::ShowAllMessagesAgain);
    EXPECT_FALSE(app.HasIniKey("Hidden Dialogs", "Sovrascrivi"));
    EXPECT_EQ(app.GetIniInt("Settings", "Kept", 0), 4);

    app.m_pMainWnd->DestroyWindow();
    app.ExitInstance();
}

// From the start-up on, the lower layers ask through the shell's
// requesters, read the stored video settings and get the links to the
// content folders; AutoPlay events reach the program while it runs. The
// exit takes it all back.
TEST_F(AppTest, TheStartUpWiresTheShellIntoTheLayersBelow)
{
    tev::test::WriteFileText(IniPath(),
                             "[Video Settings]\r\nMaxBitmapRestriction=1\r\nMaxBitmapPixels=123456\r\n"
                             "[Special]\r\nNormalAbort=1\r\n");
    std::filesystem::create_directories(std::filesystem::path(m_manager->GetContentPath()) / "_Vorlagen");
    std::filesystem::create_directories(m_manager->GetUserDataPath());
    tev::test::ScriptedAnswers script;
    IRequesterAnswers* before = SetRequesterAnswers(&script);
    std::vector<FileDialogRequest> asked;
    SetFileDialogAnswer([&asked](const FileDialogRequest& request, std::vector<std::string>* paths) {
        asked.push_back(request);
        *paths = {"/media/clips/Ferien.mpg"};
        return true;
    });

    CTev4App app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(GetVideoEngineSettings().maxBitmapPixels, 123456);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(m_manager->GetUserDataPath()) / "_Vorlagen.LNK"));
    EXPECT_TRUE(AutoPlayEventSource::IsListening());

    // The model's question goes to the program's message sink.
    m_sink.QueueAnswer(2);
    EXPECT_EQ(
        (GetRequesterServices().AskTwoButtons ? GetRequesterServices().AskTwoButtons("Weiter?", 1638u, 1940u) : 0), 2);
    EXPECT_EQ(m_sink.PendingAnswers(), 0);
    // The import's file requester: the title as given, the group's file type first.
    char path[MAX_PATH] = "stale";
    EXPECT_EQ(AskImportFileName(path, "Importa", "/media", "", FILTER_AUDIO, 0, nullptr), 1);
    EXPECT_STREQ(path, "/media/clips/Ferien.mpg");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Importa");
    EXPECT_EQ(asked[0].kind, FileDialogRequest::Kind::Open);
    EXPECT_FALSE(asked[0].filters.empty());
    EXPECT_EQ(asked[0].filterIndex, 0);
    // The record window's keep question: apply, repeat, cancel and Escape.
    const struct {
        RequesterAction action;
        int answer;
    } keeps[] = {{tev::test::Press(1), 1},
                 {tev::test::Press(2), 3},
                 {tev::test::Press(3), 2},
                 {tev::test::Do(tev::test::Kind::Cancel), 2}};
    for (const auto& keep : keeps) {
        script.Queue({keep.action});
        EXPECT_EQ((GetRequesterServices().AskThreeButtons
                       ? GetRequesterServices().AskThreeButtons("Usare la registrazione?", 1579u, 1580u, 2717u)
                       : 0),
                  keep.answer);
    }
    ASSERT_EQ(script.seen.size(), 4u);
    EXPECT_EQ(script.seen[0].captions[1], FindStringTableText(2717)) << "repeat in the middle";
    EXPECT_EQ(script.seen[0].icon, 32515u) << "a question warns";
    // A finished job's offer reports a success: the information icon, the
    // same buttons and answers, and Return, like Escape, only closes it.
    const struct {
        RequesterAction action;
        int answer;
    } offers[] = {{tev::test::Press(1), 1},
                  {tev::test::Press(2), 3},
                  {tev::test::Press(3), 2},
                  {tev::test::Do(tev::test::Kind::Ok), 2},
                  {tev::test::Do(tev::test::Kind::Cancel), 2}};
    for (const auto& offer : offers) {
        script.Queue({offer.action});
        EXPECT_EQ((GetRequesterServices().AskThreeButtonsAfterSuccess
                       ? GetRequesterServices().AskThreeButtonsAfterSuccess("Fatto.", 62315u, 2719u, 62316u)
                       : 0),
                  offer.answer);
    }
    ASSERT_EQ(script.seen.size(), 9u);
    EXPECT_EQ(script.seen[4].icon, 32516u);
    EXPECT_EQ(script.seen[4].captions[1], FindStringTableText(62316));

    app.m_pMainWnd->DestroyWindow();
    app.ExitInstance();
    SetFileDialogAnswer(nullptr);
    SetRequesterAnswers(before);
    EXPECT_FALSE(AutoPlayEventSource::IsListening());
    EXPECT_EQ(GetRequesterServices().AskTwoButtons, nullptr);
    EXPECT_EQ(GetRequesterServices().AskFileNameEx, nullptr);
    EXPECT_EQ(GetRequesterServices().AskThreeButtons, nullptr);
    EXPECT_EQ(GetRequesterServices().AskThreeButtonsAfterSuccess, nullptr);
}

// The register switches register the AutoPlay handling and take it away
// again (for administrators only; elsewhere they touch nothing).
TEST_F(AppTest, TheRegisterSwitchesRegisterAndRemoveAutoPlay)
{
    const bool admin = IsUserInBuiltinGroup(544);
    for (const auto& [line, registered] : {std::pair{"-register", admin}, std::pair{"/unregister", false}}) {
        SCOPED_TRACE(line);
        CTev4App app;
        app.m_commandLine = line;
        EXPECT_FALSE(StartAndExit(app));
        EXPECT_EQ(IsAutoPlayServerRegistered(), registered);
    }
}

namespace {

bool g_aboutSeen = false;
bool g_loopTimedOut = false;
// How the program is asked to end while the about box waits.
void (*g_askToEnd)() = nullptr;
HeadlessUiSink* g_appSink = nullptr;

BOOL CALLBACK FindAboutBox(HWND window, LPARAM found)
{
    if (dynamic_cast<CAboutBundle*>(CWnd::FromHandlePermanent(window)) && ::IsWindowVisible(window))
        *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

// Runs the program's loop; should nothing else end it, a safety timer does,
// with code 1 and g_loopTimedOut set.
int RunWithSafetyTimer(CTev4App& app)
{
    g_loopTimedOut = false;
    const UINT_PTR safety = ::SetTimer(nullptr, 0, 8000, [](HWND, UINT, UINT_PTR, DWORD) {
        g_loopTimedOut = true;
        ::PostQuitMessage(1);
    });
    const int code = app.Run();
    ::KillTimer(nullptr, safety);
    return code;
}

// What an ended loop may leave to the next one: the main window, a quit.
void ClearAfterRun(CTev4App& app)
{
    if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
        app.m_pMainWnd->DestroyWindow();
    MSG quit;
    while (::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
}

} // namespace

// The About command opens the about box; a signal or a close of the main
// frame that comes while it (or any requester) waits ends the program
// with exit code 0, rather than being taken by the box's own loop.
TEST_F(AppTest, TheAboutBoxOpensAndAnExitRequestWhileItWaitsEndsTheProgram)
{
    void (*const requests[])() = {
        [] { ::PostThreadMessage(GetCurrentThreadId(), WM_EXIT_REQUEST, SIGTERM, 0); },
        [] { AfxGetMainWnd()->PostMessage(WM_CLOSE); },
    };
    for (auto request : requests) {
        g_aboutSeen = false;
        g_askToEnd = request;
        CTev4App app;
        ASSERT_TRUE(app.InitInstance());
        app.m_pMainWnd->PostMessage(WM_COMMAND, ID_APP_ABOUT);
        ::SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR timer, DWORD) {
            ::KillTimer(nullptr, timer);
            ::EnumWindows(FindAboutBox, reinterpret_cast<LPARAM>(&g_aboutSeen));
            g_askToEnd();
        });
        // Only a person (or the safety timer) would end the box otherwise.
        EXPECT_EQ(RunWithSafetyTimer(app), 0);
        EXPECT_TRUE(g_aboutSeen);
        EXPECT_FALSE(g_loopTimedOut);
        EXPECT_EQ(app.GetStartStage(), START_STAGE_COMPLETE);
        ClearAfterRun(app);
    }
}

// An exit request that the about box's loop takes still asks about a
// changed movie once the box is gone: Cancel keeps the program running,
// No (to a later request) ends it.
TEST_F(AppTest, AnExitRequestTakenByADialogStillAsksAboutAChangedMovie)
{
    g_aboutSeen = false;
    g_askToEnd = [] { ::PostThreadMessage(GetCurrentThreadId(), WM_EXIT_REQUEST, SIGTERM, 0); };
    CTev4App app;
    ASSERT_TRUE(app.InitInstance());
    CDocTemplate* projects = GetProjectDocTemplate();
    POSITION first = projects->GetFirstDocPosition();
    ASSERT_NE(first, nullptr) << "the start-up's movie";
    ProjektInfo* movie = static_cast<CTev4Doc*>(projects->GetNextDoc(first))->GetProject();
    MarkProjektChanged(movie, __FILE__, __LINE__);
    g_appSink = &m_sink;
    app.m_pMainWnd->PostMessage(WM_COMMAND, ID_APP_ABOUT);
    ::SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR timer, DWORD) {
        ::KillTimer(nullptr, timer);
        ::EnumWindows(FindAboutBox, reinterpret_cast<LPARAM>(&g_aboutSeen));
        g_appSink->QueueAnswer(IDCANCEL);
        g_appSink->QueueAnswer(IDNO);
        g_askToEnd();
    });
    // The second request, once the first question was answered.
    const UINT_PTR again = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR timer, DWORD) {
        if (g_appSink->PendingAnswers() == 1) {
            ::KillTimer(nullptr, timer);
            g_askToEnd();
        }
    });
    EXPECT_EQ(RunWithSafetyTimer(app), 0);
    ::KillTimer(nullptr, again);
    EXPECT_TRUE(g_aboutSeen);
    EXPECT_FALSE(g_loopTimedOut);
    EXPECT_EQ(m_sink.PendingAnswers(), 0) << "asked twice";
    size_t questions = 0;
    for (const UiEvent& e : m_sink.Events(UiEventKind::Box))
        questions += e.text.find("Salvare le modifiche") != std::string::npos;
    EXPECT_EQ(questions, 2u);
    ClearAfterRun(app);
}

// The program's main frame that cannot be made ends the start-up: no stand-in
// takes its place.
TEST_F(AppTest, AMainFrameThatFailsToLoadEndsTheStartUp)
{
    GetMainFrameServices().CreateMainFrame = []() -> CFrameWnd* { return nullptr; };
    CTev4App app;
    EXPECT_FALSE(StartAndExit(app));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(std::find(Calls().begin(), Calls().end(), "ApplyActiveLayout"), Calls().end());
}

// A main frame with its top tool bar draws its menus: a new movie's frame
// puts its menu bar on the main frame and the creation takes it off again.
// A frame without the bar, and the stand-in frame, keep their menus.
TEST_F(AppTest, NewMoviesLeaveNoPlatformMenuOnAFrameThatDrawsItsOwn)
{
    static CMDIFrameWnd* made = nullptr;
    static bool withBar = true;
    GetMainFrameServices().CreateMainFrame = []() -> CFrameWnd* {
        made = new CMDIFrameWnd;
        if (!made->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW))
            return nullptr;
        if (withBar)
            ::CreateWindowEx(0, "Static", "", WS_CHILD, 0, 0, 100, 20, made->m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_TOP_TOOLBAR)), nullptr, nullptr);
        return made;
    };
    CTev4App app;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(app.m_pMainWnd, made);
    EXPECT_EQ(::GetMenu(made->m_hWnd), nullptr) << "the first movie's menu stays off";
    ASSERT_NE(CreateNewProjektDocument(nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(::GetMenu(made->m_hWnd), nullptr);
    app.m_pMainWnd->DestroyWindow();
    app.ExitInstance();

    withBar = false;
    CTev4App bare;
    ASSERT_TRUE(bare.InitInstance());
    ASSERT_EQ(bare.m_pMainWnd, made);
    EXPECT_NE(::GetMenu(made->m_hWnd), nullptr) << "no bar draws the menus";
    bare.m_pMainWnd->DestroyWindow();
    bare.ExitInstance();

    GetMainFrameServices().CreateMainFrame = nullptr;
    CTev4App plain;
    ASSERT_TRUE(plain.InitInstance());
    EXPECT_NE(::GetMenu(plain.m_pMainWnd->m_hWnd), nullptr);
    plain.m_pMainWnd->DestroyWindow();
    plain.ExitInstance();
}
