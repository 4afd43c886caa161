// The remote-control manager on the steppable clock: the repeat merge of
// held keys, digits, consumers leaving during a broadcast, raw HID reports
// through their selector bytes, and the services the program's dialogs use.
#include "ConfigTestFixture.h"
#include "PlainWindowClass.h"
#include "RequesterFixture.h"
#include "TestSupport.h"

#include "shell/RemoteControlDialog.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "maintenance/MaintenanceInstall.h"
#include "maintenance/RemoteControlManager.h"
#include "maintenance/RemoteControlServices.h"
#include "maintenance/SimulatedRemote.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/RawInput.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "shell/RequesterQuestions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

using namespace tev::test;

namespace {

using Heard = std::vector<std::pair<int, int>>;

// Writes down each command with its value, 0 for a press and -1 for a release. The callback runs
// after the entry is made, so a consumer that removes itself there has still recorded the command
// that made it leave.
struct RecordingConsumer : CRemoteControlConsumer {
    void OnRemoteControlCommand(int command, int value) override
    {
        heard.emplace_back(command, value);
        if (onCommand)
            onCommand();
    }
    Heard heard;
    std::function<void()> onCommand;
};

// Parameters are hexadecimal: 27 is the right arrow, 35 the key '5' and 0D Return. The two word
// values choose which bytes of a raw report form the code compared with Guide's 1234.
constexpr const char* kTestMap =
    "[Main]\nType=REMOTE_TYPE_INFRARED\nLowWordValue=3\nHighWordValue=1\n"
    "[VolumeUp]\nMessage=WM_APPCOMMAND\nMessageParam=0A\n"
    "[VolumeDown]\nMessage=WM_APPCOMMAND\nMessageParam=09\n"
    "[Rewind]\nMessage=WM_APPCOMMAND\nMessageParam=32\n"
    "[Play]\nMessage=WM_APPCOMMAND\nMessageParam=2E\n"
    "[Nr_5]\nMessage=WM_KEYDOWN\nMessageParam=35\n"
    "[CursorRight]\nMessage=WM_KEYDOWN\nMessageParam=27\n"
    "[Enter]\nMessage=WM_KEYDOWN\nMessageParam=0D\n"
    "[Guide]\nMessage=WM_INPUT\nMessageParam=1234\n";

class RemoteControlManagerTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        // The clock stands at 1000 and moves only when a test advances it, so the repeat timers
        // fire at exact, repeatable times.
        UseManualUserClock(1000);
        std::filesystem::create_directories(GetRemoteControlFolder());
        WriteFileText(GetRemoteControlFolder() + kDefaultKeyMapName, kTestMap);
        manager = GetRemoteControlManager();
        // A null name loads the default key map, which must have been written by now.
        ASSERT_TRUE(manager->LoadKeyMapByName(nullptr));
        manager->AddConsumer(&first);
    }
    void TearDown() override
    {
        // The manager goes first, while the consumers it still lists are alive: they are members
        // of the fixture and are destroyed only after TearDown. The base class comes last, as the
        // reverse of SetUp.
        DestroyRemoteControlManager();
        ClearRawInputRegistrations();
        UseRealUserClock();
        InstalledProgramTest::TearDown();
    }
    // Lets the clock run in steps of 10 ms, the timers firing as they fall due.
    void Run(DWORD ms)
    {
        // Small steps keep each timer within 10 ms of its due time. A time that is no multiple of
        // 10 is rounded up: Run(15) would advance 20.
        for (DWORD passed = 0; passed < ms; passed += 10) {
            AdvanceUserClock(10);
            Pump();
        }
    }
    static void Pump()
    {
        MSG msg;
        // PeekMessage returns at once on an empty queue. Waiting here would stall, because the
        // clock stands still in the meantime.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    // Sends an application command with digits not allowed, and tells whether it was taken as a
    // remote command.
    bool AppCommand(int command) { return manager->DispatchInput(WM_APPCOMMAND, command, false); }

    CRemoteControlManager* manager = nullptr;
    RecordingConsumer first, second;
};

TEST_F(RemoteControlManagerTest, AKeyHeldForTwoSecondsGivesOnePressAndOneRelease)
{
    // Twenty repeats 100 ms apart make the two seconds. Each is taken, yet they merge into a
    // single press.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(AppCommand(10));
        Run(100);
    }
    EXPECT_EQ(first.heard, (Heard{{REMOTE_VOLUME_UP, 0}})) << "the press at the first tick, while the key repeats";
    // Without further repeats the key counts as released within this time.
    Run(1100);
    EXPECT_EQ(first.heard, (Heard{{REMOTE_VOLUME_UP, 0}, {REMOTE_VOLUME_UP, -1}}));
    Run(2000);
    EXPECT_EQ(first.heard.size(), 2u) << "the timer ended";
}

TEST_F(RemoteControlManagerTest, AnotherKeyEndsTheHeldOneFirst)
{
    // A tap of volume-up, then volume-down: up's press was not sent yet, only its release is.
    AppCommand(10);
    // Too short for the press to go out. It is sent by a later tick, so a tap cut off this early
    // leaves only the release.
    Run(200);
    AppCommand(9);
    EXPECT_EQ(first.heard, (Heard{{REMOTE_VOLUME_UP, -1}}));
    // Volume-down is left alone, so its press and its release both arrive from the timer.
    Run(1200);
    EXPECT_EQ(first.heard, (Heard{{REMOTE_VOLUME_UP, -1}, {REMOTE_VOLUME_DOWN, 0}, {REMOTE_VOLUME_DOWN, -1}}));

    // Rewind held past the first tick, cut by Play, which is not merged.
    first.heard.clear();
    // Seven repeats cover 700 ms, enough for the tick that sends the press; the 200 ms above were
    // not.
    for (int i = 0; i < 7; ++i) {
        AppCommand(0x32);
        Run(100);
    }
    // Play first forces out Rewind's release, then sends its own press and release within the same
    // call.
    AppCommand(0x2E);
    EXPECT_EQ(first.heard, (Heard{{REMOTE_REWIND, 0}, {REMOTE_REWIND, -1}, {REMOTE_PLAY, 0}, {REMOTE_PLAY, -1}}));
    // Nothing more may come: Rewind's timer must not send a second release.
    Run(2000);
    EXPECT_EQ(first.heard.size(), 4u);
}

TEST_F(RemoteControlManagerTest, DigitsOnlyWhereAllowedAndUnmappedInputIsLeftToTheWindow)
{
    // '5' is mapped and refused only because the last argument forbids digits; '0' and '9' have no
    // section in this key map at all.
    for (UINT digit : {'0', '5', '9'})
        EXPECT_FALSE(manager->DispatchInput(WM_KEYDOWN, digit, false)) << char(digit);
    EXPECT_TRUE(first.heard.empty());
    EXPECT_TRUE(manager->DispatchInput(WM_KEYDOWN, '5', true));
    EXPECT_EQ(first.heard, (Heard{{REMOTE_DIGIT_0 + 5, 0}, {REMOTE_DIGIT_0 + 5, -1}}));
    EXPECT_FALSE(manager->DispatchInput(WM_KEYDOWN, 'A', true));
    EXPECT_FALSE(manager->DispatchInput(0xFF, 0, true)) << "raw input before its registration";

    const std::string invalid = GetRemoteControlFolder() + "broken.ini";
    WriteFileText(invalid, "[Main]\nType=none\n");
    // A failed load leaves the manager without a key map, so even the right arrow, mapped until
    // now, is no longer a command.
    EXPECT_FALSE(manager->LoadKeyMapByName("broken.ini"));
    EXPECT_FALSE(manager->DispatchInput(WM_KEYDOWN, VK_RIGHT, true)) << "no key map: nothing is a command";
}

TEST_F(RemoteControlManagerTest, AConsumerMayLeaveWhileItHearsACommand)
{
    RecordingConsumer third;
    manager->AddConsumer(&second);
    manager->AddConsumer(&third);
    EXPECT_FALSE(manager->AddConsumer(&second)) << "listed once";
    // The command is sent as a press and then a release. First leaves during the press and so
    // misses the release; second removes third before the press reaches it. Second's callback runs
    // again at the release, when third is already gone, so removing an absent consumer must do no
    // harm.
    first.onCommand = [&] { manager->RemoveConsumer(&first); };
    second.onCommand = [&] { manager->RemoveConsumer(&third); };
    manager->DispatchInput(WM_KEYDOWN, VK_RIGHT, false);
    EXPECT_EQ(first.heard, (Heard{{REMOTE_CURSOR_RIGHT, 0}}));
    EXPECT_EQ(second.heard, (Heard{{REMOTE_CURSOR_RIGHT, 0}, {REMOTE_CURSOR_RIGHT, -1}}));
    EXPECT_TRUE(third.heard.empty()) << "removed before its turn";
    // Second alone is left. Removing first again reports false.
    EXPECT_EQ(manager->ConsumerCount(), 1u);
    EXPECT_FALSE(manager->RemoveConsumer(&first));
}

TEST_F(RemoteControlManagerTest, AHidReportGivesTheCodeOfItsSelectedBytes)
{
    // Serves only as the target to which the raw input is delivered.
    const HWND window = CreateWindowEx(0, PlainWindowClass(), "recorder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       nullptr, nullptr);
    CSimulatedRemote remote; // its receiver is a HID device of the consumer-control page
    EXPECT_FALSE(remote.SendHidReport({1, 2, 3, 4})) << "no window registered for it";
    manager->RegisterRawInput(window);
    struct Case {
        std::vector<uint8_t> report;
        int command;
    };
    // LowWordValue 3, HighWordValue 1: code = report[1] << 8 | report[3].
    const Case cases[] = {
        {{0x00, 0x12, 0xFF, 0x34}, 33},
        {{0x00, 0x12, 0xFF, 0x35}, 0},
        {{0x00, 0x12, 0xFF}, 0}, // too short for the low byte: 0x1200
    };
    // The first report gives 0x12 << 8 | 0x34 = 0x1234, which is Guide, command 33. The second
    // differs in the low byte and gives 0x1235, which is not mapped. Clearing the record each time
    // leaves only the last report for the check after the loop.
    for (const Case& c : cases) {
        first.heard.clear();
        ASSERT_TRUE(remote.SendHidReport(c.report));
        MSG msg{};
        // The report arrives as a posted WM_INPUT whose lParam is the handle of its data, so it
        // has to be fetched from the queue before it can be translated.
        ASSERT_TRUE(PeekMessage(&msg, window, WM_INPUT, WM_INPUT, PM_REMOVE));
        EXPECT_EQ(msg.wParam, RIM_INPUT);
        EXPECT_EQ(manager->TranslateInput(0xFF, msg.lParam), c.command);
        EXPECT_EQ(manager->DispatchInput(0xFF, msg.lParam, false), c.command != 0);
    }
    EXPECT_EQ(first.heard, (Heard{})) << "the last report was no command";
    EXPECT_EQ(manager->TranslateInput(0xFF, 0), 0) << "an unknown handle";

    // A key map that names no report bytes reads no code, not even 0.
    WriteFileText(GetRemoteControlFolder() + "nobytes.ini",
                  "[Main]\nType=REMOTE_TYPE_INFRARED\n[Guide]\nMessage=WM_INPUT\nMessageParam=0\n");
    ASSERT_TRUE(manager->LoadKeyMapByName("nobytes.ini"));
    // Guide is mapped to code 0 here and all the bytes are 0. Falling back to 0 for the unnamed
    // bytes would therefore give 33 instead of no command.
    ASSERT_TRUE(remote.SendHidReport({0, 0, 0, 0}));
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, window, WM_INPUT, WM_INPUT, PM_REMOVE));
    EXPECT_EQ(manager->TranslateInput(0xFF, msg.lParam), 0);
    DestroyWindow(window);
}

// A dialog of the program that the remote control operates.
class CListeningDialog : public CRemoteControlDialog<CZQPako_BeautyDialog> {
public:
    // Creates the dialog without a modal loop, so the test pumps the messages itself. OK and
    // Cancel are added in one row, at 20 and 100, which makes Cancel the neighbour to the right.
    // For a child window the menu argument carries the control id. Returns false if the dialog
    // can't be created.
    bool Open()
    {
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        t.cx = 200;
        t.cy = 120;
        if (!CreateIndirect(t))
            return false;
        for (int id : {IDOK, IDCANCEL})
            CreateWindowEx(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, id == IDOK ? 20 : 100, 60, 60, 20,
                           m_hWnd, HMENU(UINT_PTR(id)), nullptr, nullptr);
        return true;
    }
};

// Runs the same setup but lets the installed services make the manager. The inherited manager
// pointer refers to the destroyed one, so tests here go through ProgramRemoteControl or the
// services instead.
class RemoteControlServicesTest : public RemoteControlManagerTest {
protected:
    void SetUp() override
    {
        RemoteControlManagerTest::SetUp();
        DestroyRemoteControlManager(); // the program sets up its own
        InstallMaintenanceServices();
    }
    void TearDown() override
    {
        // Has to come before the services are removed, since it is called through them. The
        // environment variable is cleared so that the script isn't played in a later test.
        GetMaintenanceServices().DestroyRemoteControlManager();
        RemoveMaintenanceServices();
        unsetenv("TEV4_SIMULATED_REMOTE");
        RemoteControlManagerTest::TearDown();
    }
};

TEST_F(RemoteControlServicesTest, KeysOfTheSimulatedRemoteMoveAmongTheButtonsOfTheNextDialog)
{
    // The line with # is a comment, "dialog" starts a block that waits for a dialog, and 27 is the
    // right arrow in hex. Both the file and the variable must be in place before the dialog opens.
    WriteFileText(m_dir / "remote.txt", "# the question\ndialog\nkey 27\n");
    setenv("TEV4_SIMULATED_REMOTE", (m_dir / "remote.txt").c_str(), 1);
    {
        CListeningDialog dialog;
        ASSERT_TRUE(dialog.Open());
        ASSERT_NE(ProgramRemoteControl(), nullptr);
        EXPECT_EQ(ProgramRemoteControl()->ConsumerCount(), 1u);
        // The cursor key moves on from the focused control, so the starting point is fixed here.
        SetFocus(dialog.GetDlgItem(IDOK)->GetSafeHwnd());
        ASSERT_NE(GetSimulatedRemote(), nullptr);
        EXPECT_EQ(GetSimulatedRemote()->PendingBlocks(), 1u);
        // The block is played once the dialog's loop is idle; the key passes the
        // dialog's pre-translation, as a key of the keyboard does.
        for (int i = 0; i < 20; ++i) {
            // Twenty steps of 10 ms give the script 200 ms to play its block.
            AdvanceUserClock(10);
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                if (!dialog.PreTranslateMessage(&msg))
                    DispatchMessage(&msg);
        }
        EXPECT_EQ(GetSimulatedRemote()->PendingBlocks(), 0u);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL) << "CursorRight from OK";
        // Sent through the services, the right arrow is taken and '5' refused, because digits are
        // not allowed. Translating alone doesn't look at that permission and still names the
        // digit.
        EXPECT_TRUE(GetMaintenanceServices().DispatchRemoteControlInput(WM_KEYDOWN, VK_RIGHT, false));
        EXPECT_FALSE(GetMaintenanceServices().DispatchRemoteControlInput(WM_KEYDOWN, '5', false));
        EXPECT_EQ(GetMaintenanceServices().TranslateRemoteControlInput(WM_KEYDOWN, '5'), REMOTE_DIGIT_0 + 5);
        dialog.DestroyWindow();
    }
    EXPECT_EQ(ProgramRemoteControl()->ConsumerCount(), 0u) << "the dialog left with its destruction";
}

// Presses the remote's keys on a question once it is shown, as a user would,
// and leaves the answer to them.
class RemoteKeyAnswers : public IRequesterAnswers {
public:
    explicit RemoteKeyAnswers(std::vector<UINT> keys) : m_keys(std::move(keys)) {}
    std::optional<RequesterAction> NextAction(const CReqZQGUI&, int round) override
    {
        // The keys are pressed in the first round alone; later rounds supply no action.
        if (round > 0)
            return std::nullopt;
        // Focus and listener count are noted before any key, because the keys may already end the
        // question.
        focusId = GetDlgCtrlID(GetFocus());
        listening = ProgramRemoteControl()->ConsumerCount();
        for (UINT key : m_keys) {
            // Each key is handled completely before the next is pressed. A message goes through
            // the windows' pre-translation first and is dispatched only if nobody took it there,
            // so Enter can reach the remote control.
            m_remote.PressKey(key);
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
        }
        return RequesterAction{RequesterAction::Kind::Button, 0, -1}; // no button of its own
    }
    int focusId = 0;
    size_t listening = 0;

private:
    CSimulatedRemote m_remote;
    std::vector<UINT> m_keys;
};

// A question of the program listens to the remote while it is open, and the
// remote's Enter answers it with its Enter button, as the keyboard's does.
TEST_F(RemoteControlServicesTest, TheRemoteAnswersAQuestion)
{
    RemoteKeyAnswers answers({VK_RETURN});
    IRequesterAnswers* before = SetRequesterAnswers(&answers);
    const int answer = ShowReqDialogSimple(0x2400, "Vuoi davvero eliminare i file 2 selezionati?", "S\xC3\xAC", "No",
                                           nullptr, nullptr, 48, nullptr);
    // The answers object is local, so the previous one is put back before anything else can ask
    // it.
    SetRequesterAnswers(before);
    EXPECT_EQ(answers.focusId, IDC_REQ_BUTTON1) << "the default button has the focus";
    EXPECT_EQ(answers.listening, 1u) << "the question listens while it is open";
    // Only the low three bits are compared: 1 is the first button, the one that had the focus.
    EXPECT_EQ(answer & 7, 1);
    EXPECT_EQ(ProgramRemoteControl()->ConsumerCount(), 0u) << "and stops with its end";
}

} // namespace
