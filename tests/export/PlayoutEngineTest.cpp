// Transfer targets through a recording launcher: the mail client and the
// media player's registered command get the file as one argument, never
// through a shell; the full-screen playout's checks; DV recording times.
#include "TestSupport.h"

#include "export/PlayoutEngine.h"
#include "platform/registry/Registry.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "platform/win32/Sync.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

namespace {

// Exercises the transfer paths without starting a program: SetUp installs RecordLaunch as the
// launcher, PlayOut calls it, and the tests compare the recorded argument lists. User folders and
// the machine root are moved into a temporary folder first, so the registered player command is
// the test's own. The link and DV tests call plain functions on titles and on a frame built in
// memory. The key test stands apart from the fixture: it opens a window, injects keys from a
// second thread and checks what WaitForPlayoutKey answers.
std::vector<std::vector<std::string>> g_launched;
bool g_launchWorks = true;

// The call is recorded even when g_launchWorks makes it report a failure, so a test can look at
// the arguments in either case.
bool RecordLaunch(const std::vector<std::string>& argv)
{
    g_launched.push_back(argv);
    return g_launchWorks;
}

class PlayoutEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tev::test::IsolateUserFolders(dir.Path());
        // The 1 overwrites the value a previous test has set, which named that test's own folder.
        setenv("TEV4_MACHINE_ROOT", (dir / "machine").c_str(), 1);
        g_launched.clear();
        // A test may leave this false, so it is set again for each one.
        g_launchWorks = true;
        SetTransferLauncher(&RecordLaunch);
    }
    void TearDown() override { SetTransferLauncher(nullptr); }

    static void RegisterPlayer(const char* command)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE,
                                 "SOFTWARE\\Classes\\Applications\\iTunes.exe\\Shell\\open\\command", 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // A null name writes the key's default value. The length counts the terminating zero, as
        // REG_SZ data does.
        RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                      static_cast<DWORD>(std::strlen(command) + 1));
        RegCloseKey(key);
    }
    static ExportJob JobFor(int32_t target)
    {
        ExportJob job;
        // Clear comes before the target is set, so that it cannot wipe it.
        job.Clear();
        job.ep_lTransferTarget = target;
        return job;
    }

    tev::test::TempDir dir;
};

TEST_F(PlayoutEngineTest, TheMediaPlayerGetsTheFileAsOneArgumentWithoutExpansion)
{
    RegisterPlayer("\"/opt/player/player\" /play \"%L\"");
    std::string program, parameters;
    // The split keeps the quotes around the program and leaves %L in the parameters. Only PlayOut
    // drops the quotes and puts the file in place of %L.
    ASSERT_TRUE(SplitPlayerCommand("\"/opt/player/player\" /play \"%L\"", &program, &parameters));
    EXPECT_EQ(program, "\"/opt/player/player\"");
    EXPECT_EQ(parameters, "/play \"%L\"");
    EXPECT_FALSE(SplitPlayerCommand("player.exe", &program, &parameters));
    // The name holds a dollar sign, a semicolon and spaces, which a shell would expand or split
    // at. It has to arrive unchanged as the third element of the argument list.
    const std::vector<std::string> files{"/tmp/$HOME; rm -rf x.mpg"};
    const ExportJob job = JobFor(TRANSFER_MEDIA_PLAYER);
    ASSERT_EQ(CPlayOutEngine::PlayOut(&job, &files), S_OK);
    ASSERT_EQ(g_launched.size(), 1u);
    EXPECT_EQ(g_launched[0], (std::vector<std::string>{"/opt/player/player", "/play", "/tmp/$HOME; rm -rf x.mpg"}));
    g_launchWorks = false;
    EXPECT_EQ(CPlayOutEngine::PlayOut(&job, &files), E_FAIL) << "a failed launch is reported";
}

TEST_F(PlayoutEngineTest, MailAndTheOtherTargets)
{
    const std::vector<std::string> files{"/videos/clip.wmv"};
    ExportJob job = JobFor(TRANSFER_MAIL);
    ASSERT_EQ(CPlayOutEngine::PlayOut(&job, &files), S_OK);
    EXPECT_EQ(g_launched.back(), (std::vector<std::string>{"xdg-email", "--attach", "/videos/clip.wmv"}));
    const std::vector<std::string> none;
    EXPECT_EQ(CPlayOutEngine::PlayOut(&job, &none), E_FAIL);
    job = JobFor(TRANSFER_DV_DEVICE);
    EXPECT_EQ(CPlayOutEngine::PlayOut(&job, &files), E_FAIL) << "the engine's hand-over reaches the device";
    job = JobFor(TRANSFER_FULL_SCREEN);
    const std::vector<std::string> two{"/a.avi", "/b.avi"};
    EXPECT_EQ(CPlayOutEngine::PlayOut(&job, &two), E_FAIL);
    EXPECT_EQ(CPlayOutEngine::PlayOut(&job, &files), E_FAIL) << "the file does not exist";
    // The refused full-screen calls must leave the playout state at 0.
    EXPECT_EQ(GetPlayoutState(), 0);
    EXPECT_TRUE(IsTextTargetKind(32));
    EXPECT_FALSE(IsTextTargetKind(8));
}

TEST_F(PlayoutEngineTest, WirelessLinksAreRecognisedByTheirTitles)
{
    // Title and extension both count: the wizard's title passes with .lnk but not with .txt, and
    // Printer.lnk has the extension but not the title. The extension matches in upper case too.
    EXPECT_TRUE(IsBluetoothLink("Bluetooth File Transfer Wizard.lnk", false));
    EXPECT_TRUE(IsBluetoothLink("Other.LNK", false));
    EXPECT_FALSE(IsBluetoothLink("Bluetooth File Transfer Wizard.txt", false));
    EXPECT_FALSE(IsBluetoothLink("Printer.lnk", false));
    EXPECT_TRUE(IsInfraredLink("Infrared Recipient.lnk"));
    EXPECT_FALSE(IsInfraredLink("Infrared.lnk"));
}

TEST_F(PlayoutEngineTest, TheRecordingTimeComesFromTheVauxPacks)
{
    // 144000 bytes are one PAL DV frame. Filled with 0xFF it holds no pack that starts with 0x62,
    // so the first search for a recording time has to fail.
    std::vector<uint8_t> frame(144000, 0xFF);
    const uint8_t* date = nullptr;
    const uint8_t* clock = nullptr;
    ASSERT_TRUE(GetDvVauxPack(frame.data(), 41, &date));
    ASSERT_TRUE(GetDvVauxPack(frame.data(), 42, &clock));
    // A frame's first sequence has 15 packs of 5 bytes in each of three 80-byte VAUX blocks. Those
    // begin at byte 240, with 3 ID bytes ahead of the packs, hence 243. Pack 41 is number 11 of
    // the third block: 243 + 160 + 55 = 458. Valid numbers run from 0 to 44, so 45 is refused
    // below.
    EXPECT_EQ(date - frame.data(), 243 + 80 * 2 + 5 * 11);
    EXPECT_FALSE(GetDvVauxPack(frame.data(), 45, &date));
    std::tm time{};
    EXPECT_FALSE(GetDvRecordingTime(frame.data(), &time)) << "no date pack";
    // The digits are binary-coded decimal, one per half byte: 0x24 is day 24, 0x01 January and
    // 0x07 the year. The time pack holds seconds, minutes and hours in that order, so 0x59, 0x30,
    // 0x13 is 13:30:59.
    const uint8_t datePack[5] = {0x62, 0xFF, 0x24, 0x01, 0x07};
    const uint8_t timePack[5] = {0x63, 0xFF, 0x59, 0x30, 0x13};
    // The pack pointers are const, so the offset is applied to the frame's own writable data.
    std::memcpy(frame.data() + (date - frame.data()), datePack, 5);
    std::memcpy(frame.data() + (clock - frame.data()), timePack, 5);
    ASSERT_TRUE(GetDvRecordingTime(frame.data(), &time));
    EXPECT_EQ(time.tm_mday, 24);
    EXPECT_EQ(time.tm_mon, 0);
    EXPECT_EQ(time.tm_year, 107);
    EXPECT_EQ(time.tm_hour, 13);
    EXPECT_EQ(time.tm_min, 30);
    EXPECT_EQ(time.tm_sec, 59);
    EXPECT_EQ(time.tm_isdst, -1);
    // Two-digit years fall in two centuries: 07 became 107, that is 2007, while 99 stays 99, that
    // is 1999.
    frame[(date - frame.data()) + 4] = 0x99;
    ASSERT_TRUE(GetDvRecordingTime(frame.data(), &time));
    EXPECT_EQ(time.tm_year, 99);
}

// The key wait of the full-screen playout, with the keys pressed from
// another thread as the user would while the program polls.
struct KeyStep {
    // Counted from the step before, not from the start of the case. A 0 in the first step means
    // that the key is already down when the wait begins.
    DWORD afterMs;
    UINT vk;
    bool down;
};

int g_paints = 0;

LRESULT CALLBACK CountPaints(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        ++g_paints;
        PAINTSTRUCT ps;
        // BeginPaint marks the window as painted; without it WM_PAINT would keep coming back.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The keys are held a quarter of a second, as a person holds them: a loaded
// machine may sleep the 40 ms poll far longer than a tap of 100 ms.
TEST(PlayoutKeys, SpacePlaysEscapeCancelsAndKeysHeldBeforeDoNotDecide)
{
    struct Case {
        const char* name;
        std::vector<KeyStep> keys;
        int expected;
    } cases[] = {
        {"space", {{250, VK_SPACE, true}, {250, VK_SPACE, false}}, 1},
        {"escape", {{250, VK_ESCAPE, true}, {250, VK_ESCAPE, false}}, 0},
        {"space held from the requester, then escape",
         {{0, VK_SPACE, true}, {300, VK_SPACE, false}, {250, VK_ESCAPE, true}, {250, VK_ESCAPE, false}},
         0},
        {"escape held from the requester, then space",
         {{0, VK_ESCAPE, true}, {300, VK_ESCAPE, false}, {250, VK_SPACE, true}, {250, VK_SPACE, false}},
         1},
        // Space goes down first: a poll between the two presses sees space
        // alone, one after them both, and neither may answer 0.
        {"both at once: space wins",
         {{250, VK_SPACE, true}, {0, VK_ESCAPE, true}, {250, VK_ESCAPE, false}, {0, VK_SPACE, false}},
         1},
    };
    WNDCLASS wc{};
    wc.lpfnWndProc = &CountPaints;
    wc.lpszClassName = "TevPlayoutMonitor";
    RegisterClass(&wc);
    HWND monitor = CreateWindowEx(0, "TevPlayoutMonitor", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(monitor, nullptr);
    for (const Case& c : cases) {
        // A key held from before is pressed here, on the waiting thread, so that it is surely down
        // before the first poll. The user thread then starts with step 1.
        if (c.keys.front().afterMs == 0)
            InjectKey(c.keys.front().vk, c.keys.front().down);
        g_paints = 0;
        // This leaves a paint pending before the wait starts, so the count can only rise if the
        // wait dispatches messages.
        InvalidateRect(monitor, nullptr, TRUE);
        std::thread user([&] {
            for (size_t i = c.keys.front().afterMs == 0 ? 1 : 0; i < c.keys.size(); ++i) {
                Sleep(c.keys[i].afterMs);
                InjectKey(c.keys[i].vk, c.keys[i].down);
            }
        });
        EXPECT_EQ(WaitForPlayoutKey(), c.expected) << c.name;
        // The wait may return on the press, while the release is still to come. Joining first lets
        // the remaining steps run, so no key stays down into the next case.
        user.join();
        EXPECT_GE(g_paints, 1) << c.name << ": the monitor paints while the program waits";
        MSG msg;
        // Messages left over from this case are thrown away undispatched, so the next one starts
        // with an empty queue.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            continue;
    }
    DestroyWindow(monitor);
}

} // namespace
