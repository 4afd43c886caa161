// The device-change state and the AutoPlay handlers against a host that
// records what they asked of the program.
#include "mainframe/DeviceEvents.h"

#include "ModelFixture.h"
#include "TestSupport.h"

#include "audio/SampleBase.h"
#include "audio/ShellServices.h"
#include "core/MainFrameServices.h"
#include "model/ExplorerServices.h"
#include "platform/mmio/FileSystem.h"
#include "shell/AutoPlayServer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Checks how device messages and AutoPlay actions turn into requests to the program. Most tests
// build a CDeviceEvents on a RecordingHost, preset the host's answers, feed in OnDeviceChange,
// HandleAutoPlayEvent or HandleCdBurning, and compare the recorded requests and State(). The state
// and drive mask left by one device message feed the next AutoPlay call, so the order of calls
// within a test matters. The last tests install the program's own device events instead and reach
// them through the global service tables, which they fill with recording lambdas and empty again
// at the end.
class RecordingHost : public IDeviceEventHost {
public:
    // Answers given back when the handlers ask. The defaults describe a program in front, no disc
    // maker on screen and a video disc in the drive, so a test sets just what it varies.
    bool foreground = true;
    int screenMode = 0;
    std::string explorerFolder;
    bool discMakerVisible = false;
    bool videoDisc = true;
    bool askAnswer = false;
    int discType = 0;
    bool canRecord = true;

    // Requests are kept in call order, so a test can tell what was asked last as well as that
    // nothing was asked.
    std::vector<int> commands;
    std::vector<int> modes;
    // Each pair holds the device state first and the drive mask second.
    std::vector<std::pair<int, DWORD>> burnChecks;
    std::vector<std::string> browsed, videoDiscs;
    std::vector<int> discMakerFlags;
    int questions = 0;

    bool IsForeground() override { return foreground; }
    int MainScreenMode() override { return screenMode; }
    // The request is only noted. MainScreenMode() goes on answering with screenMode, so a switch
    // asked for here doesn't change what the handlers see next.
    void SetMainScreenMode(int mode) override { modes.push_back(mode); }
    void SendCommand(int command) override { commands.push_back(command); }
    void PostBurnCheck(int state, DWORD mask) override { burnChecks.emplace_back(state, mask); }
    std::string ExplorerFolder() override { return explorerFolder; }
    void BrowseExplorerTo(const std::string& folder) override { browsed.push_back(folder); }
    std::string ExportDirectory() override { return "C:\\Export\\"; }
    bool IsDiscMakerVisible() override { return discMakerVisible; }
    bool HasProject() override { return true; }
    int CurrentDiscType() override { return discType; }
    void OpenDiscMaker(int flags) override { discMakerFlags.push_back(flags); }
    // The comma counts the question before the answer is given, so a refused question is counted
    // too.
    bool AskBurnInsertedDisc() override { return ++questions, askAnswer; }
    bool HoldsVideoDisc(const std::string&) override { return videoDisc; }
    void ShowVideoDisc(const std::string& root) override { videoDiscs.push_back(root); }
    bool CanRecordFromCamera() override { return canRecord; }
};

TEST(DriveMasks, LettersAndRoots)
{
    // Bit 0 is drive A and each further letter moves one bit up: 'd' is three letters on, so 1 <<
    // 3 = 8. Case doesn't matter, and neither does what follows the letter.
    EXPECT_EQ(DriveLetterToMask("A:\\"), 1u);
    EXPECT_EQ(DriveLetterToMask("d:\\x"), 8u);
    EXPECT_EQ(DriveLetterToMask("E"), 16u);
    // Without a leading letter there is no drive, and the mask is 0. That holds for the empty
    // string and for a path that begins with a slash.
    EXPECT_EQ(DriveLetterToMask(""), 0u);
    EXPECT_EQ(DriveLetterToMask("/media"), 0u);
    EXPECT_EQ(MaskToDriveRoot(1), "A:\\");
    EXPECT_EQ(MaskToDriveRoot(16), "E:\\");
    // With several bits set the highest drive is named: 16 | 2 holds E and B, and E comes back.
    EXPECT_EQ(MaskToDriveRoot(16 | 2), "E:\\");
}

// (action, foreground, burning) -> the answer, the edit-screen switch, a
// posted burn check and the camera's record command.
TEST(AutoPlayEvents, EachActionRunsItsHandler)
{
    // handled is the return value; the three flags after it say which request must reach the host.
    // The answer and the request are independent: the music row switches to the edit screen and
    // still returns false, while pictures in the background return true without any switch.
    struct Case {
        int action;
        bool foreground;
        bool burning;
        bool handled;
        bool switched;
        bool burnCheck;
        bool camera;
    } cases[] = {
        {HANDLE_CD_BURNING, true, false, true, false, true, false},
        {HANDLE_CD_BURNING, false, false, true, false, false, false},
        {SHOW_PICTURES, true, false, true, true, false, false},
        {SHOW_PICTURES, false, false, true, false, false, false},
        {PLAY_MUSIC_FILES, true, false, false, true, false, false},
        {PLAY_VIDEO_FILES, true, false, false, false, false, false},
        {PLAY_CD_AUDIO, true, false, true, true, false, false},
        {PLAY_DVD_MOVIE, true, false, true, true, false, false},
        {CAMERA_ARRIVAL, true, false, true, false, false, true},
        {CAMERA_ARRIVAL, false, false, false, false, false, false},
        {GENERIC_VOLUME, true, false, true, true, false, false},
        {MIXED_CONTENT, true, false, true, true, false, false},
        {9, true, false, false, true, false, false},
        {SHOW_PICTURES, true, true, false, false, false, false},
        {CAMERA_ARRIVAL, true, true, false, false, false, false},
    };
    // Host and state are built anew for each row, so a block or a recorded command can't carry
    // over to the next one.
    for (const Case& c : cases) {
        RecordingHost host;
        host.foreground = c.foreground;
        CDeviceEvents events(host);
        // The block stands for a burn in progress. Both actions tried under it are refused and ask
        // nothing of the host.
        if (c.burning)
            events.BlockDeviceEvents();
        const std::string where = std::to_string(c.action) + (c.foreground ? " fg" : " bg") + (c.burning ? " b" : "");
        EXPECT_EQ(events.HandleAutoPlayEvent(&c.action, "F:\\"), c.handled) << where;
        // The size is compared first, so that commands[0] isn't read in the rows where no command
        // was sent.
        EXPECT_EQ(host.commands.size() == 1 && host.commands[0] == ID_SCREEN_EDIT, c.switched) << where;
        EXPECT_EQ(host.burnChecks.size(), c.burnCheck ? 1u : 0u) << where;
        EXPECT_EQ(host.commands.size() == 1 && host.commands[0] == ID_RECORD_DV_CAMCORDER, c.camera) << where;
        // Handling an AutoPlay action doesn't move the state. It stays at DEVICE_NONE, or at the
        // block that was set before the call.
        EXPECT_EQ(events.State(), c.burning ? DEVICE_EVENTS_BLOCKED : DEVICE_NONE) << where;
    }
}

TEST(AutoPlayEvents, TheUnitMaskComesFromTheDeviceMessageOrElseFromThePath)
{
    RecordingHost host;
    CDeviceEvents events(host);
    // No device message has come yet, so the mask is taken from the path: F is five letters after
    // A, and 1 << 5 = 32. The burn check then carries DEVICE_MEDIUM_ARRIVED as its state.
    const int action = HANDLE_CD_BURNING;
    events.HandleAutoPlayEvent(&action, "F:\\");
    ASSERT_EQ(host.burnChecks.size(), 1u);
    EXPECT_EQ(host.burnChecks[0], std::make_pair(int(DEVICE_MEDIUM_ARRIVED), DWORD(32)));

    // Mask 4 is drive C while the path goes on naming F, so the 4 expected below can come only
    // from the device message.
    const DeviceVolumeHeader volume{DBT_DEVTYP_VOLUME, 4};
    events.OnDeviceChange(DBT_DEVICEARRIVAL, &volume);
    EXPECT_EQ(events.State(), DEVICE_MEDIUM_ARRIVED);
    events.HandleAutoPlayEvent(&action, "F:\\");
    EXPECT_EQ(host.burnChecks[1].second, 4u);

    // A change of device nodes names no volume, hence the null header. The new state is handed on
    // as the first value of the next burn check.
    events.OnDeviceChange(DBT_DEVNODES_CHANGED, nullptr);
    EXPECT_EQ(events.State(), DEVICE_NODE_CHANGED);
    events.HandleAutoPlayEvent(&action, "F:\\");
    EXPECT_EQ(host.burnChecks[2].first, DEVICE_NODE_CHANGED);
}

TEST(DeviceChanges, RemovingTheExplorersDriveBrowsesToTheExportFolder)
{
    RecordingHost host;
    host.explorerFolder = "E:\\DCIM";
    CDeviceEvents events(host);
    // The explorer stands on E, whose bit is 1 << 4 = 16; 32 is drive F.
    const DeviceVolumeHeader other{DBT_DEVTYP_VOLUME, 32}, same{DBT_DEVTYP_VOLUME, 16};
    events.OnDeviceChange(DBT_DEVICEARRIVAL, &same);
    // F going away ends the arrived state although it was E that had arrived, but it leaves the
    // explorer where it is.
    events.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, &other);
    EXPECT_TRUE(host.browsed.empty());
    EXPECT_EQ(events.State(), DEVICE_NONE);
    events.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, &same);
    EXPECT_EQ(host.browsed, std::vector<std::string>{"C:\\Export\\"});

    // While blocked, neither the arrival nor the removal has an effect: the state stays blocked,
    // and the one browse recorded is the earlier one. Unblocking goes back to DEVICE_NONE.
    events.BlockDeviceEvents();
    events.OnDeviceChange(DBT_DEVICEARRIVAL, &same);
    events.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, &same);
    EXPECT_EQ(events.State(), DEVICE_EVENTS_BLOCKED);
    EXPECT_EQ(host.browsed.size(), 1u);
    events.UnblockDeviceEvents();
    EXPECT_EQ(events.State(), DEVICE_NONE);
}

TEST(CdBurning, TheBurnScreenOpensTheDiscMakerAndOtherScreensAsk)
{
    // The expected flags share the 8 and add one bit per disc type: 128 + 8 for SVCD, 64 + 8 for
    // VCD, 32 + 8 for mini DVD and 16 + 8 for type 0.
    struct Case {
        int discType;
        int flags;
    } cases[] = {{DISC_TYPE_SVCD, 136}, {DISC_TYPE_VCD, 72}, {DISC_TYPE_MINI_DVD, 40}, {0, 24}};
    for (const Case& c : cases) {
        RecordingHost host;
        host.screenMode = MAIN_SCREEN_BURN;
        host.discType = c.discType;
        CDeviceEvents events(host);
        // On the burn screen the disc maker opens at once: the call returns true and the user
        // isn't asked.
        EXPECT_TRUE(events.HandleCdBurning(DEVICE_MEDIUM_ARRIVED, 8));
        EXPECT_EQ(host.discMakerFlags, std::vector<int>{c.flags});
        EXPECT_EQ(host.questions, 0);
    }
    // On screen 1 the user is asked once, and the call returns false for either answer. A yes
    // sends the command for the burn screen; the disc maker isn't opened from here.
    for (bool answer : {false, true}) {
        RecordingHost host;
        host.screenMode = 1;
        host.askAnswer = answer;
        CDeviceEvents events(host);
        EXPECT_FALSE(events.HandleCdBurning(DEVICE_NODE_CHANGED, 8));
        EXPECT_EQ(host.questions, 1);
        EXPECT_TRUE(host.discMakerFlags.empty());
        EXPECT_EQ(host.commands, answer ? std::vector<int>{ID_SCREEN_BURN} : std::vector<int>{});
    }
}

TEST(DvdEvents, AVideoDiscOpensInTheExplorerUnlessTheDiscMakerShows)
{
    const int action = PLAY_DVD_MOVIE;
    RecordingHost host;
    host.screenMode = 1;
    CDeviceEvents events(host);
    // The folder in the path is cut back to the drive's root, so G:\VIDEO_TS is shown as G:\.
    EXPECT_TRUE(events.HandleAutoPlayEvent(&action, "G:\\VIDEO_TS"));
    EXPECT_EQ(host.videoDiscs, std::vector<std::string>{"G:\\"});
    // Mode 1 is requested even though the host already reports screen 1.
    EXPECT_EQ(host.modes, std::vector<int>{1});

    // Each refusal is tried by itself: first a visible disc maker with a video disc present, then
    // no disc maker but a disc without video. Neither adds to videoDiscs.
    host.discMakerVisible = true;
    EXPECT_FALSE(events.HandleAutoPlayEvent(&action, "G:\\"));
    host.discMakerVisible = false;
    host.videoDisc = false;
    EXPECT_FALSE(events.HandleAutoPlayEvent(&action, "G:\\"));
    EXPECT_EQ(host.videoDiscs.size(), 1u);

    // Dropped data opens a video disc too, but never counts as taken.
    host.videoDisc = true;
    EXPECT_FALSE(events.HandleAutoPlayEvent(nullptr, "H:\\"));
    EXPECT_EQ(host.videoDiscs.back(), "H:\\");
}

TEST(CameraEvents, ACameraRecordsOnlyWhenNothingElseUsesIt)
{
    const int action = CAMERA_ARRIVAL;
    // Of the four combinations, only a hidden disc maker together with a camera that can be
    // recorded sends the command. The event counts as handled in all four, unlike a camera
    // arriving while the program is in the background.
    for (bool discMaker : {false, true})
        for (bool canRecord : {false, true}) {
            RecordingHost host;
            host.discMakerVisible = discMaker;
            host.canRecord = canRecord;
            CDeviceEvents events(host);
            // A camera has no drive, so the path may be null for this action.
            EXPECT_TRUE(events.HandleAutoPlayEvent(&action, nullptr));
            EXPECT_EQ(host.commands.size(), !discMaker && canRecord ? 1u : 0u);
        }
}

// AutoPlay's call reaches the program's handlers: a blank disc posts the
// burn check to the frame with the drive of the path.
TEST(ProgramDeviceEvents, AutoPlayPostsTheBurnCheckToTheFrame)
{
    // The list is static because the lambda placed in the service table captures nothing. It
    // outlives the test body, hence the clear before use.
    static std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> posted;
    posted.clear();
    InstallProgramDeviceEvents();
    GetShellServices().IsProgramInForeground = [] { return true; };
    GetMainFrameServices().PostToMainFrame = [](uint32_t m, uintptr_t w, intptr_t l) { posted.emplace_back(m, w, l); };
    EXPECT_EQ(GetMainFrameServices().HandleAutoplayAndAPDlg(FindAutoPlayEvent(HANDLE_CD_BURNING), "F:\\"), 1);
    ASSERT_EQ(posted.size(), 1u);
    // The state travels in the first message parameter and the drive mask in the second. F gives 1
    // << 5 = 32.
    EXPECT_EQ(posted[0], std::make_tuple(WM_DEVICE_BURN_CHECK, uintptr_t(DEVICE_MEDIUM_ARRIVED), intptr_t(32)));
    EXPECT_EQ(GetProgramDeviceEvents()->State(), DEVICE_NONE);
    // Once the program's device events are removed there is no object to ask, and the same
    // AutoPlay call answers 0 instead of 1.
    RemoveProgramDeviceEvents();
    EXPECT_EQ(GetProgramDeviceEvents(), nullptr);
    EXPECT_EQ(GetMainFrameServices().HandleAutoplayAndAPDlg(FindAutoPlayEvent(HANDLE_CD_BURNING), "F:\\"), 0);
    // The service tables are global, so the lambdas are taken out again for the tests that follow.
    GetShellServices().IsProgramInForeground = nullptr;
    GetMainFrameServices().PostToMainFrame = nullptr;
}

// In the program the explorer's folder is the pane's, under its drive's
// letter: a volume that holds it going away sends the pane to the export
// folder; another volume leaves it where it is.
class ProgramDeviceHost : public ModelFixture {};

TEST_F(ProgramDeviceHost, TheExplorerLeavesTheDriveThatGoesForTheExportFolder)
{
    static std::vector<std::string> browsed;
    static std::string shown;
    browsed.clear();
    // This ties the folder to E, whose bit is 16. Only through it can the pane's plain path be
    // matched with the mask of a removed volume.
    SetDriveRoot('E', "/media/card", DRIVE_REMOVABLE);
    std::snprintf(SampleBase->ssb_ExportDirectory, sizeof SampleBase->ssb_ExportDirectory, "/home/u/Export/");
    GetExplorerServices().GetExplorerCurrentFolderPlain = [] { return shown; };
    GetExplorerServices().ExplorerBrowseTo = [](const char* location) { browsed.emplace_back(location); };
    InstallProgramDeviceEvents();
    const DeviceVolumeHeader card{DBT_DEVTYP_VOLUME, 16}, other{DBT_DEVTYP_VOLUME, 8};
    // The third row shares its first letters with /media/card but lies outside it, so a bare
    // comparison of prefixes would browse wrongly. In the last row the explorer has no folder and
    // therefore stands on no drive.
    for (const auto& [folder, removed, browses] :
         {std::tuple("/media/card/DCIM/", &card, true), std::tuple("/media/card/DCIM/", &other, false),
          std::tuple("/media/cardigan/", &card, false), std::tuple("", &card, false)}) {
        // The folder is read back through the lambda while the removal is handled, so it has to be
        // set before the message.
        shown = folder;
        browsed.clear();
        GetProgramDeviceEvents()->OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, removed);
        EXPECT_EQ(browsed, browses ? std::vector<std::string>{"/home/u/Export/"} : std::vector<std::string>{})
            << folder;
    }
    RemoveProgramDeviceEvents();
    SetDriveRoot('E', nullptr);
    GetExplorerServices().GetExplorerCurrentFolderPlain = nullptr;
    GetExplorerServices().ExplorerBrowseTo = nullptr;
}

// A DVD put into a drive switches to the edit screen through its command and
// opens in the explorer's video-disc view; a data disc does neither.
TEST_F(ProgramDeviceHost, AVideoDiscInADriveOpensOnTheEditScreensExplorer)
{
    // Both hooks write to one list, so the comparison below checks their order too: first the
    // screen, then the explorer.
    static std::vector<std::string> calls;
    calls.clear();
    tev::test::TempDir video, data;
    std::filesystem::create_directories(video.Path() / "VIDEO_TS");
    std::ofstream(video.Path() / "VIDEO_TS" / "VTS_01_1.VOB") << "x";
    std::ofstream(data.Path() / "notes.txt") << "x";
    GetShellServices().IsProgramInForeground = [] { return true; };
    GetMainFrameServices().SetMainScreenMode = [](int mode, int flags) {
        calls.push_back("screen " + std::to_string(mode) + " " + std::to_string(flags));
        return 1;
    };
    GetExplorerServices().ExplorerBrowseTo = [](const char* location) { calls.emplace_back(location); };
    InstallProgramDeviceEvents();
    for (const auto& [root, opens] : {std::pair(video.Path().string(), true), std::pair(data.Path().string(), false)}) {
        calls.clear();
        // F is mapped anew for each row, first onto the video folder and then onto the data
        // folder, so one AutoPlay path serves both.
        SetDriveRoot('F', root.c_str(), DRIVE_CDROM);
        const bool handled = GetMainFrameServices().HandleAutoplayAndAPDlg(FindAutoPlayEvent(PLAY_DVD_MOVIE), "F:\\");
        EXPECT_EQ(handled, opens) << root;
        // The explorer's location is "vb::", a line break and the VIDEO_TS folder with its closing
        // slash, not the disc's root.
        const std::vector<std::string> expected{"screen 1 1", "vb::\n" + (video.Path() / "VIDEO_TS/").string()};
        EXPECT_EQ(calls, opens ? expected : std::vector<std::string>{}) << root;
    }
    RemoveProgramDeviceEvents();
    SetDriveRoot('F', nullptr);
    GetShellServices().IsProgramInForeground = nullptr;
    GetMainFrameServices().SetMainScreenMode = nullptr;
    GetExplorerServices().ExplorerBrowseTo = nullptr;
}

} // namespace
