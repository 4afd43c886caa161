// X10 remote controls: the bridge module loaded from the program folder
// (the shipped one knows no receiver, the tests' one replays events), the
// duplicate filter, the button-up fallback, and events of the simulated
// receiver.
#include "ConfigTestFixture.h"
#include "TestSupport.h"

#include "maintenance/RemoteControlManager.h"
#include "maintenance/SimulatedRemote.h"
#include "maintenance/X10RemoteControl.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <utility>
#include <vector>

using namespace tev::test;

namespace {

using Heard = std::vector<std::pair<int, int>>;

// Keeps every command in the order it arrives, repeats included, so a comparison with the whole
// list also shows what was filtered out.
struct X10Listener : CRemoteControlConsumer {
    void OnRemoteControlCommand(int command, int value) override { heard.emplace_back(command, value); }
    Heard heard;
};

class X10RemoteControlTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        std::filesystem::create_directories(GetRemoteControlFolder());
        // Maps two codes to commands. The tests send them as "UP", "up" and "OK" too, so the match
        // has to ignore case. The mouse button codes are left out on purpose of the fallback: they
        // must work without an entry.
        WriteFileText(GetRemoteControlFolder() + "x10.ini",
                      "[Main]\nType=REMOTE_TYPE_X10\n[CursorUp]\nx10code=Up\n[Enter]\nx10code=ok\n");
    }
    // Has to run before the manager is built, as the tests ask for its source right after
    // construction. copy_file refuses an existing target, so a test can install one bridge.
    void InstallBridge(const std::string& module) { std::filesystem::copy_file(module, m_dir / "prog/x10bridge.so"); }
    static std::string ReplayModule() { return BinaryDir() + "/tests/maintenance/x10_replay/x10bridge.so"; }

    X10Listener consumer;
};

TEST_F(X10RemoteControlTest, TheShippedBridgeKnowsNoReceiverAndNoBridgeIsNoSource)
{
    {
        // The inner block ends this manager before a bridge is installed, so the next one starts
        // its search afresh.
        CRemoteControlManager manager;
        EXPECT_EQ(manager.X10Source(), nullptr) << "no module in the program folder";
    }
    InstallBridge(BinaryDir() + "/app/x10bridge.so");
    CRemoteControlManager manager;
    // Same answer as without a module: a bridge that loads but reports no receiver gives no
    // source.
    EXPECT_EQ(manager.X10Source(), nullptr);
}

TEST_F(X10RemoteControlTest, ReplayedEventsReachTheConsumersOnceWithTheirState)
{
    InstallBridge(ReplayModule());
    CRemoteControlManager manager;
    ASSERT_NE(manager.X10Source(), nullptr);
    EXPECT_TRUE(manager.X10Source()->IsAvailable());
    ASSERT_TRUE(manager.LoadKeyMapByName("x10.ini"));
    manager.AddConsumer(&consumer);
    WriteFileText(m_dir / "events.txt",
                  "recvrf||UP|0|12.3.2006 14:05:07\n"
                  "recvrf||UP|0|12.3.2006 14:05:08\n" // the receiver's repeat
                  "recvrf||UP|1|12.3.2006 14:05:08\n" // another state
                  "recvrf||UP|1|12.3.2006 14:05:10\n" // over a second later
                  "recvrf||UP|1|garbled\n"            // no time: never a repeat
                  "recvrf||UP|1|garbled\n"
                  "recvmouse||ok|0|12.3.2006 14:06:00\n"
                  "recvrf||ok||12.3.2006 14:06:00\n" // no state
                  "recvrf||lbuttonup|-1|12.3.2006 14:07:00\n"
                  "recvrf||RBUTTONUP|-1|12.3.2006 14:07:00\n"
                  "recvrf||lbuttonup|0|12.3.2006 14:07:01\n"
                  "recvrf||unknown|-1|12.3.2006 14:07:02\n"
                  "RECVRF||ok|5|12.3.2006 14:08:00\n");
    // The module is loaded once: the same handle as the source's.
    void* module = dlopen((m_dir / "prog/x10bridge.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD yields a handle just for a module already in the process, so null would mean the
    // manager hadn't loaded it. Sharing that instance matters: the replay calls the callback the
    // source stored in the module's globals.
    ASSERT_NE(module, nullptr);
    auto replay = reinterpret_cast<int (*)(const char*)>(dlsym(module, "X10ReplayFile"));
    ASSERT_NE(replay, nullptr);
    // Counts the lines passed to the callback, not those that reached the consumer; with no
    // callback set it would be 0.
    EXPECT_EQ(replay((m_dir / "events.txt").c_str()), 13);
    // Gives back the reference taken by dlopen above; the source still holds its own.
    dlclose(module);
    // Of 13 events 8 arrive. UP with state 0 comes once, its repeat a second later being dropped.
    // State 1 comes four times: at 14:05:08, at 14:05:10 after two seconds, and twice without a
    // readable time. The mouse event, the one without state, the button with state 0 and the
    // unknown code give nothing. Both buttons with -1 and "RECVRF" pass.
    EXPECT_EQ(consumer.heard, (Heard{{REMOTE_CURSOR_UP, 0},
                                     {REMOTE_CURSOR_UP, 1},
                                     {REMOTE_CURSOR_UP, 1},
                                     {REMOTE_CURSOR_UP, 1},
                                     {REMOTE_CURSOR_UP, 1},
                                     {REMOTE_LBUTTON, -1},
                                     {REMOTE_RBUTTON, -1},
                                     {REMOTE_ENTER, 5}}));
}

TEST_F(X10RemoteControlTest, TimeStampsAreDayMonthYearThenTheTime)
{
    time_t seconds = 0;
    ASSERT_TRUE(CX10RemoteControl::ParseTimeStamp("12.3.2006 14:05:07", &seconds));
    std::tm parts{};
    // Read back with gmtime_r, so the stamp has to be taken as UTC whatever the machine's time
    // zone.
    gmtime_r(&seconds, &parts);
    EXPECT_EQ(parts.tm_mday, 12);
    // tm_mon counts from 0 and tm_year from 1900, so March 2006 is 2 and 106.
    EXPECT_EQ(parts.tm_mon, 2);
    EXPECT_EQ(parts.tm_year, 106);
    EXPECT_EQ(parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec, 14 * 3600 + 5 * 60 + 7);
    // A stamp without seconds is refused, as is a null one.
    EXPECT_FALSE(CX10RemoteControl::ParseTimeStamp("12.3.2006 14:05", &seconds));
    EXPECT_FALSE(CX10RemoteControl::ParseTimeStamp(nullptr, &seconds));
}

TEST_F(X10RemoteControlTest, TheSimulatedReceiverIsABridgeInsideTheProgram)
{
    CRemoteControlManager manager;
    ASSERT_TRUE(manager.LoadKeyMapByName("x10.ini"));
    manager.AddConsumer(&consumer);
    CSimulatedRemote remote;
    // Takes the same two functions a bridge module exports, here from the simulated receiver, so
    // no module has to be installed.
    CX10RemoteControl source(&manager, CSimulatedRemote::BridgeSetEventCallback(),
                             CSimulatedRemote::BridgeReceiverPresent());
    EXPECT_TRUE(source.IsAvailable());
    EXPECT_TRUE(remote.PlayLine("x10 ok 0 1.1.2024 10:00:00"));
    // The same event again: PlayLine still reports success, since the line was understood, but the
    // filter drops it and the consumer hears one REMOTE_ENTER.
    EXPECT_TRUE(remote.PlayLine("x10 ok 0 1.1.2024 10:00:00"));
    remote.SendX10Event("recvrf", "up", "2", "1.1.2024 10:00:01");
    EXPECT_EQ(consumer.heard, (Heard{{REMOTE_ENTER, 0}, {REMOTE_CURSOR_UP, 2}}));
    // Three events were sent; the dropped repeat isn't counted.
    EXPECT_EQ(manager.X10InputCount(), 2) << "the inputs handed on";
    manager.ClearX10InputCount();
    remote.SendX10Event("recvrf", "nokey", "0", "1.1.2024 10:00:03");
    EXPECT_EQ(manager.X10InputCount(), 0) << "a code without command";
}

// The program's one manager answers which command an X10 code gives, from
// the key map it has loaded; without a manager no code gives one.
TEST_F(X10RemoteControlTest, AnX10CodesCommandComesFromTheProgramsManager)
{
    // The test needs a process without a manager. This lookup doesn't create one, while
    // GetRemoteControlManager below does.
    ASSERT_EQ(FindRemoteControlManager(), nullptr);
    EXPECT_EQ(RemoteControlFindX10Command("ok"), REMOTE_NONE);
    CRemoteControlManager* manager = GetRemoteControlManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(RemoteControlFindX10Command("ok"), REMOTE_NONE) << "no key map loaded yet";
    ASSERT_TRUE(manager->LoadKeyMapByName("x10.ini"));
    struct Case {
        const char* code;
        int command;
    } cases[] = {
        {"ok", REMOTE_ENTER}, {"OK", REMOTE_ENTER}, {"Up", REMOTE_CURSOR_UP}, {"down", REMOTE_NONE}, {"", REMOTE_NONE}};
    for (const Case& c : cases)
        EXPECT_EQ(RemoteControlFindX10Command(c.code), c.command) << c.code;
    // Ends the shared manager, so the lookup gives nothing again and a later test finds the state
    // this one started from.
    DestroyRemoteControlManager();
    EXPECT_EQ(RemoteControlFindX10Command("ok"), REMOTE_NONE);
}

} // namespace
