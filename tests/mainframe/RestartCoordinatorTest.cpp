// The program's side of a restart against a stand-in restart program that
// records what it receives: the order of 614, 615/619 and 617 per file
// flags, the states, and a restart program that cannot start.
#include "mainframe/RestartCoordinator.h"

#include "tests/support/TestSupport.h"

#include "core/MainFrameServices.h"
#include "listeners/DiscServices.h"
#include "platform/user/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the program's side of a restart against a shell script that hands its two arguments to a
// Python recorder. A request starts that child, OnRestartProgramReady takes its announcement and
// sends the messages, and Received waits for the child to end before reading what it logged.
// Service hooks stand in for the main frame and the disc project, and a shared counter tells how
// often the frame was asked to close. Calls must keep this order, since the log is complete only
// once the child has exited.
class RestartCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder = dir.Path() / "OrvexRestart";
        log = dir.Path() / "received.txt";
        // With exec, Python takes over the shell's process id, so the child the coordinator
        // started and the process that answers it are one and the same. An answer naming another
        // process is turned down, as a later test shows.
        std::ofstream(recorder) << "#!/bin/sh\nexec python3 "
                                << tev::test::SourceDir() +
                                       "/tests/mainframe/restart_recorder.py \"$1\" "
                                       "\"$2\" "
                                << log.string() << "\n";
        fs::permissions(recorder, fs::perms::owner_all);
        closes = 0;
        GetMainFrameServices().PostToMainFrame = [](uint32_t m, uintptr_t, intptr_t) { closes += m == WM_CLOSE; };
    }
    // The hooks live in global service tables and outlast the fixture, so each one that a test
    // here may set is cleared again.
    void TearDown() override
    {
        GetMainFrameServices().PostToMainFrame = nullptr;
        GetMainFrameServices().GetMainFrameHwnd = nullptr;
        GetDiscServices().QueryCloseDiscProject = nullptr;
    }
    // Reaps children until none is left, which is why the log can be read without a race. A log
    // that was never created reads as an empty string.
    std::string Received()
    {
        while (waitpid(-1, nullptr, 0) > 0) {}
        std::ifstream in(log);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    tev::test::TempDir dir;
    fs::path recorder, log;
    // Static, so that the hook's lambda can count without capturing the fixture. SetUp therefore
    // has to reset it for each test.
    static inline int closes = 0;
};

TEST_F(RestartCoordinatorTest, TheFileFlagsDecideWhatTheRestartProgramReceives)
{
    // The coordinator runs inside the test process, so 617 must carry this process's own id.
    const std::string pid = std::to_string(getpid());
    // The flags change only the part between 614 and 617. With 0 a file gives one 615; with
    // install and delete it gives a 615 followed by a 619 whose text is "Delete", a tab and the
    // path; with plain entries it gives a 619 holding the bare path.
    struct Case {
        int flags;
        std::string received;
    } cases[] = {
        {0, "614 0 /opt/tev4\n615 0 /dl/a\n615 0 /dl/b\n617 " + pid + " \n"},
        {RESTART_INSTALL_AND_DELETE,
         "614 0 /opt/tev4\n615 0 /dl/a\n619 0 Delete\t/dl/a\n615 0 /dl/b\n619 0 Delete\t/dl/b\n617 " + pid + " \n"},
        {RESTART_PLAIN_ENTRIES, "614 0 /opt/tev4\n619 0 /dl/a\n619 0 /dl/b\n617 " + pid + " \n"},
    };
    for (const Case& c : cases) {
        closes = 0;
        CRestartCoordinator coordinator(recorder.string(), "/opt/tev4", "/dl");
        ASSERT_TRUE(coordinator.RestartWithFiles({"/dl/a"}, c.flags));
        EXPECT_EQ(coordinator.GetState(), CRestartCoordinator::STARTED);
        // A second request while the restart is under way only adds its files.
        EXPECT_FALSE(coordinator.RestartWithFiles({"/dl/b"}, c.flags));
        ASSERT_TRUE(coordinator.OnRestartProgramReady());
        EXPECT_EQ(coordinator.GetState(), CRestartCoordinator::CLOSE_REQUESTED);
        // The exact match also shows that /dl/b, added by the call that returned false, was sent
        // after /dl/a in the same conversation.
        EXPECT_EQ(Received(), c.received) << c.flags;
        EXPECT_EQ(closes, 1);
        // Once the close is requested the coordinator is used up: neither a second ready answer
        // nor further files are accepted.
        EXPECT_FALSE(coordinator.OnRestartProgramReady());
        EXPECT_FALSE(coordinator.RestartWithFiles({"/dl/c"}, c.flags));
    }
}

TEST_F(RestartCoordinatorTest, AMissingRestartProgramEndsTheCoordinatorsUse)
{
    CRestartCoordinator coordinator((dir.Path() / "none").string(), "/opt/tev4", "/dl");
    EXPECT_FALSE(coordinator.RestartWithFiles({}, 0));
    EXPECT_EQ(coordinator.GetState(), CRestartCoordinator::START_FAILED);
    // A working program now stands at the very path that failed. The request is still refused, so
    // the failure is remembered and the start is not tried again.
    fs::copy_file(recorder, dir.Path() / "none");
    EXPECT_FALSE(coordinator.RestartWithFiles({}, 0));
    EXPECT_FALSE(coordinator.OnRestartProgramReady());
    EXPECT_EQ(closes, 0);
}

// A ready answer that names another process than the child is not taken.
TEST_F(RestartCoordinatorTest, OnlyTheStartedChildIsHandedTheFiles)
{
    // Differs from the usual recorder only by the extra argument "other", which makes its
    // announcement name a foreign process.
    const fs::path liar = dir.Path() / "liar";
    std::ofstream(liar) << "#!/bin/sh\nexec python3 "
                        << tev::test::SourceDir() + "/tests/mainframe/restart_recorder.py \"$1\" \"$2\" "
                        << log.string() << " other\n";
    fs::permissions(liar, fs::perms::owner_all);
    CRestartCoordinator coordinator(liar.string(), "/opt/tev4", "/dl");
    ASSERT_TRUE(coordinator.RestartWithFiles({"/dl/a"}, 1));
    EXPECT_FALSE(coordinator.OnRestartProgramReady());
    // The child did start, but it got not even the 614, and the frame was not asked to close.
    EXPECT_EQ(Received(), "");
    EXPECT_EQ(closes, 0);
}

TEST_F(RestartCoordinatorTest, ADiscProjectThatStaysOpenStopsTheRestart)
{
    // An answer of 0 means the disc project was not closed. The request then ends in IDLE, not
    // START_FAILED, and the missing log shows that no recorder got to work.
    GetDiscServices().QueryCloseDiscProject = [] { return 0; };
    CRestartCoordinator coordinator(recorder.string(), "/opt/tev4", "/dl");
    EXPECT_FALSE(coordinator.RestartWithFiles({"/dl/a"}, 1));
    EXPECT_EQ(coordinator.GetState(), CRestartCoordinator::IDLE);
    EXPECT_FALSE(fs::exists(log));
}

// Without a main frame to close (at start-up) the user decides: go on and
// the restart program waits for the program's end, or cancel it.
TEST_F(RestartCoordinatorTest, WithoutAFrameTheUserGoesOnOrCancelsTheRestart)
{
    const std::string pid = std::to_string(getpid());
    const std::string handedOver = "614 0 /opt/tev4\n615 0 /dl/a\n";
    // In the last case goOn is false on purpose: with a frame present the question is not put at
    // all, so the restart goes ahead and asked stays 0.
    struct Case {
        bool frame, goOn;
        std::string received;
        CRestartCoordinator::State state;
        int asked;
    } cases[] = {
        {false, true, handedOver + "617 " + pid + " \n", CRestartCoordinator::CLOSE_REQUESTED, 1},
        {false, false, handedOver + "618 0 \n", CRestartCoordinator::IDLE, 1},
        {true, false, handedOver + "617 " + pid + " \n", CRestartCoordinator::CLOSE_REQUESTED, 0},
    };
    for (const Case& c : cases) {
        // Static because the hook's lambda captures nothing; it is set anew for each case before
        // the hook is installed.
        static bool frame;
        frame = c.frame;
        GetMainFrameServices().GetMainFrameHwnd = [] { return frame ? reinterpret_cast<HWND>(0x10) : nullptr; };
        int asked = 0;
        CRestartCoordinator coordinator(recorder.string(), "/opt/tev4", "/dl");
        // The comma expression counts the question first and then gives the case's answer. Both
        // captured variables are declared before the coordinator and so outlive it.
        coordinator.SetGoOnWithoutFrameQuestion([&] { return ++asked, c.goOn; });
        ASSERT_TRUE(coordinator.RestartWithFile("/dl/a", 0));
        // False only when there is no frame and the user declines. The child has its files by
        // then, so it is sent 618 instead of 617 and the state returns to IDLE.
        EXPECT_EQ(coordinator.OnRestartProgramReady(), c.goOn || c.frame);
        EXPECT_EQ(Received(), c.received);
        EXPECT_EQ(coordinator.GetState(), c.state);
        EXPECT_EQ(asked, c.asked);
    }
}

// Another companion started in its place (the updater) gets the same hand-over, without files.
TEST_F(RestartCoordinatorTest, TheUpdaterIsStartedInPlaceOfTheRestartProgram)
{
    // The coordinator's own restart program does not exist, so a successful start can only come
    // from the path given to StartInstead.
    CRestartCoordinator coordinator((dir.Path() / "none").string(), "/opt/tev4", "/dl");
    ASSERT_TRUE(coordinator.StartInstead(recorder.string()));
    ASSERT_TRUE(coordinator.OnRestartProgramReady());
    EXPECT_EQ(Received(), "614 0 /opt/tev4\n617 " + std::to_string(getpid()) + " \n");
    EXPECT_EQ(closes, 1);
}

} // namespace
