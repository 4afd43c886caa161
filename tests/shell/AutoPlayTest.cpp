// The program as an AutoPlay handler: what its registration leaves in the
// registry, what the exit removes, and how device and volume events reach
// the main frame's handling while the program runs.
#include "TestSupport.h"

#include "RequesterFixture.h"
#include "core/Logger.h"
#include "core/ProgramVersion.h"
#include "core/ServiceCall.h"
#include "platform/mfc/WinApp.h"
#include "platform/registry/HiveFile.h"
#include "platform/registry/Registry.h"
#include "shell/AutoPlayServer.h"
#include "shell/ProgramIni.h"
#include "core/MainFrameServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using namespace tev::test;

namespace {

constexpr const char* kHandlers = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\";

bool KeyExists(HKEY root, const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The value's text; "<none>" when the value is missing.
std::string Value(HKEY root, const std::string& path, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<none>";
    char text[512] = {};
    DWORD type = 0, size = sizeof text;
    const bool ok = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok ? text : "<none>";
}

std::string HandlerKey(const char* name) { return std::string(kHandlers) + "Handlers\\" + name; }
std::string EventKey(const char* name) { return std::string(kHandlers) + "EventHandlers\\" + name; }

struct Handled {
    int key;
    std::string path;
};
std::vector<Handled> g_handled;
int g_answer = 1;

int RecordHandling(const AutoPlayEventRecord* event, const char* path)
{
    g_handled.push_back({event ? event->key : -1, path ? path : "<none>"});
    return g_answer;
}

struct AutoPlayTest : ::testing::Test {
    void SetUp() override
    {
        IsolateUserFolders(dir.Path());
        app.SetProgramIniPath((dir / "tev4.ini").c_str());
        g_handled.clear();
        g_answer = 1;
        GetMainFrameServices().HandleAutoplayAndAPDlg = RecordHandling;
    }
    void TearDown() override
    {
        RevokeRunningExe();
        GetMainFrameServices().HandleAutoplayAndAPDlg = nullptr;
    }
    TempDir dir;
    TestApp app;
};

} // namespace

TEST_F(AutoPlayTest, PermanentRegistrationWritesOnlyTheCameraHandler)
{
    RegisterAutoPlayFromCommandLine();
    EXPECT_TRUE(IsAutoPlayServerRegistered());
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "CLSID\\{C2AC89E2-DC8C-4EF9-ADFF-6B455B26787A}", nullptr),
              "Cinavo Autoplay Class");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, HandlerKey("ZqCinavoVideoCameraArrival"), "ProgID"), "Orvex.Cinavo");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, HandlerKey("ZqCinavoVideoCameraArrival"), "Action"), "Registrazione");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, EventKey("VideoCameraArrival"), "ZqCinavoVideoCameraArrival"), "");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, HandlerKey("ZqCinavoBurningCDArrival")));
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(kHandlers) + "CancelAutoplay\\CLSID",
                    "3C499278-908F-4579-A325-49AEBEBFE5FD"),
              "");

    UnregisterAutoPlayFromCommandLine();
    EXPECT_FALSE(IsAutoPlayServerRegistered());
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, HandlerKey("ZqCinavoVideoCameraArrival")));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Orvex.Cinavo"));
}

TEST_F(AutoPlayTest, ExitRemovesTheTemporaryHandlersAndKeepsTheRest)
{
    StartAutoPlay();
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, HandlerKey("ZqCinavoPlayDVDMovieOnArrival"), "InvokeVerb"), "Import");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, HandlerKey("ZqCinavoPlayDVDMovieOnArrival"), "DefaultIcon"),
              GetProgramFilePath() + ",0");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, HandlerKey("ZqCinavoPlayDVDMovieOnArrival"), "Provider"), GetProductName());
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "Orvex.Cinavo\\Shell\\Import\\DropTarget", "CLSID"),
              "{C2AC89E2-DC8C-4EF9-ADFF-6B455B26787A}");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, EventKey("ShowPicturesOnArrival"), "ZqCinavoShowPicturesOnArrival"), "");
    ExitAutoPlay();
    for (const char* temporary :
         {"ZqCinavoBurningCDArrival", "ZqCinavoShowPicturesOnArrival", "ZqCinavoPlayDVDMovieOnArrival"})
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, HandlerKey(temporary))) << temporary;
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, EventKey("ShowPicturesOnArrival"), "ZqCinavoShowPicturesOnArrival"), "<none>");
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, HandlerKey("ZqCinavoVideoCameraArrival")));
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "Orvex.Cinavo", nullptr), "Orvex.Cinavo");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(kHandlers) + "CancelAutoplay\\CLSID",
                    "3C499278-908F-4579-A325-49AEBEBFE5FD"),
              "");
    EXPECT_TRUE(IsAutoPlayServerRegistered());
    EXPECT_EQ(app.GetIniInt("Autoplay", "UnregisterHandler", -1), 1);
    EXPECT_EQ(app.GetIniInt("Autoplay", "RegisterServer", -1), 1);
}

// A program killed after the hive's quiet second leaves the server, the
// camera handler and the classes in the file; the temporary handlers, which
// its end would have taken out, only when its end keeps them.
TEST_F(AutoPlayTest, AKilledProgramLeavesTheTemporaryHandlersOnlyWhenItsEndKeepsThem)
{
    const std::string hive = tev::platform::MachineHivePath();
    for (int unregisterHandler : {1, 0}) {
        SCOPED_TRACE(unregisterHandler);
        std::filesystem::remove(hive);
        app.WriteIniInt("Autoplay", "UnregisterHandler", unregisterHandler, nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            StartAutoPlay();
            for (;;)
                pause();
        }
        std::string text;
        for (int wait = 0; wait < 60 && text.find("ZqCinavoVideoCameraArrival") == std::string::npos; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            text = ReadFileText(hive);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        text = ReadFileText(hive);
        EXPECT_NE(text.find("[Software\\Classes\\CLSID\\{C2AC89E2-DC8C-4EF9-ADFF-6B455B26787A}\\LocalServer32]"),
                  std::string::npos);
        EXPECT_NE(text.find("Handlers\\ZqCinavoVideoCameraArrival]"), std::string::npos);
        EXPECT_NE(text.find("[Software\\Classes\\Orvex.Cinavo\\Shell\\Import\\DropTarget]"), std::string::npos);
        for (const char* temporary :
             {"ZqCinavoBurningCDArrival", "ZqCinavoShowPicturesOnArrival", "ZqCinavoPlayDVDMovieOnArrival"})
            EXPECT_EQ(text.find(temporary) != std::string::npos, unregisterHandler == 0) << temporary << "\n" << text;
    }
}

// An exit asked to unregister the server says in the log that AutoPlay
// may not work from now on.
TEST_F(AutoPlayTest, AnExitThatUnregistersTheServerSaysSoInTheLog)
{
    const std::string log = dir / "autoplay.log";
    GetGlobalLogger().SetLogFile(log.c_str());
    SetGlobalLogLevel(1);
    StartAutoPlay();
    app.WriteIniInt("Autoplay", "UnregisterServer", 1, nullptr);
    ExitAutoPlay();
    EXPECT_FALSE(IsAutoPlayServerRegistered());
    LogPrintfAlways("autoplay test done");
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadFileText(log).find("autoplay test done") == std::string::npos &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    SetGlobalLogLevel(5);
    EXPECT_NE(ReadFileText(log).find("WinXP autoplay: The autoplay server is not correctly registered in registry - "
                                     "autoplay may not work!"),
              std::string::npos)
        << ReadFileText(log);
}

TEST_F(AutoPlayTest, EventsReachTheMainFrameOnlyWhileResumed)
{
    StartAutoPlay();
    EXPECT_EQ(AutoPlayEventSource::VolumeArrived("/media/disc", ARCONTENT_BLANKDVD, "", 0), S_OK);
    EXPECT_TRUE(g_handled.empty()) << "registered suspended: nothing arrives before the resume";
    ResumeAutoPlay();

    struct Case {
        DWORD content;
        int answer;
        HRESULT result;
        int event;
    } cases[] = {
        {ARCONTENT_BLANKDVD, 1, S_FALSE, 0},                   // the burning handler takes the blank disc
        {ARCONTENT_BLANKDVD, 0, S_OK, 0},                      // the main frame left it: the desktop offers its own
        {ARCONTENT_PICTURES | ARCONTENT_MUSIC, 1, S_FALSE, 1}, // pictures come first in table order
        {ARCONTENT_MUSIC, 1, S_OK, -2},                        // no handler of the program
    };
    for (const Case& c : cases) {
        g_handled.clear();
        g_answer = c.answer;
        EXPECT_EQ(AutoPlayEventSource::VolumeArrived("/media/disc", c.content, "LABEL", 7), c.result) << c.content;
        if (c.event == -2) {
            EXPECT_TRUE(g_handled.empty());
        } else {
            ASSERT_EQ(g_handled.size(), 1u);
            EXPECT_EQ(g_handled[0].key, c.event);
            EXPECT_EQ(g_handled[0].path, "/media/disc");
        }
    }

    g_handled.clear();
    EXPECT_EQ(AutoPlayEventSource::DeviceArrived("usb:camera-1", "", "VideoCameraArrival"), S_OK);
    const std::vector<std::string> files = {"/media/stick", "/media/other"};
    EXPECT_EQ(AutoPlayEventSource::VolumeActionChosen("Show", &files), S_OK);
    EXPECT_EQ(AutoPlayEventSource::VolumeActionChosen("Show", nullptr), E_FAIL);
    ASSERT_EQ(g_handled.size(), 3u);
    EXPECT_EQ(g_handled[0].key, kCameraEventKey);
    EXPECT_EQ(g_handled[0].path, "usb:camera-1");
    EXPECT_EQ(g_handled[1].key, -1);
    EXPECT_EQ(g_handled[1].path, "/media/stick");
    EXPECT_EQ(g_handled[2].key, -1) << "a drop without a file list reaches the main frame with nothing";
    EXPECT_EQ(g_handled[2].path, "<none>");

    ExitAutoPlay();
    g_handled.clear();
    EXPECT_EQ(AutoPlayEventSource::DeviceArrived("usb:camera-1", "", ""), S_OK);
    EXPECT_TRUE(g_handled.empty());
}

TEST_F(AutoPlayTest, RegistryHelpersNameTheirRoots)
{
    EXPECT_TRUE(WriteRegValue("HKEY_CURRENT_USER", "Software\\Test", "Name", "value"));
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\Test", "Name"), "value");
    EXPECT_TRUE(WriteRegValue("HKEY_NOWHERE", "Software\\Test", "Name", "value")) << "unknown roots write nothing";
    EXPECT_TRUE(DeleteRegValue("HKEY_CURRENT_USER", "Software\\Test", "Name"));
    EXPECT_FALSE(DeleteRegValue("HKEY_CURRENT_USER", "Software\\Test", "Name"));
    EXPECT_TRUE(DeleteRegKey("HKEY_CURRENT_USER", "Software\\Test"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Test"));
    EXPECT_EQ(FindAutoPlayEvent(9), nullptr);
    EXPECT_STREQ(FindAutoPlayEvent(kCameraEventKey)->eventName, "VideoCameraArrival");
}
