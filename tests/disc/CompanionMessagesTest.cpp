// The companion messages with partner processes: a python partner that
// speaks the socket protocol on its own, announcing itself, answering the
// ready question and logging what it hears.
#include "tests/support/TestSupport.h"

#include "disc/CompanionMessages.h"

#include "core/ProgramLaunch.h"
#include "platform/user/MessageQueue.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One line of a partner's log. The numbers are converted, while the text stays as the raw JSON
// value with its quotes and backslashes.
struct HeardMessage {
    std::string name;
    long long w = 0, l = 0;
    std::string text;
};

class CompanionMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_RUNTIME_DIR", temp.Path().c_str(), 1);
        // The runtime folder is set first, so registration already runs with the test's own
        // temporary folder.
        ASSERT_TRUE(RegisterCompanionMessages(nullptr));
    }
    void TearDown() override
    {
        // Partners stop while the program still handles messages. The runtime variable goes last,
        // after the closing broadcast.
        for (pid_t pid : partners)
            StopPartner(pid);
        BroadcastCompanionClose();
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::vector<std::string> PartnerArguments(const std::string& log, const std::vector<std::string>& extra)
    {
        std::vector<std::string> argv{tev::test::PythonInterpreter(),
                                      tev::test::SourceDir() + "/tests/disc/companion_partner.py", "--log", log};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return argv;
    }
    // Starts a partner and handles what it sends until it has announced itself.
    std::string StartPartner(const std::vector<std::string>& extra)
    {
        // The name comes from the number of partners so far (partner0.log, partner1.log), so
        // erasing an entry before a later start would reuse a log.
        const std::string log = temp / ("partner" + std::to_string(partners.size()) + ".log");
        const pid_t pid = StartProgramProcess(PartnerArguments(log, extra), nullptr);
        EXPECT_GT(pid, 0);
        partners.push_back(pid);
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot stand in a function
        // that returns a value.
        EXPECT_TRUE(PumpUntil([&] { return tev::test::FileContains(log, "announced"); }));
        return log;
    }
    void StopPartner(pid_t pid)
    {
        ::kill(pid, SIGTERM);
        int status = 0;
        // Polls without blocking, so messages are still handled while the partner shuts down, and
        // reaps the child. A pid already reaped can never satisfy this wait.
        PumpUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    }
    static bool PumpUntil(const std::function<bool()>& done)
    {
        // Pumps before each check, so the condition sees the effect of messages that have just
        // arrived.
        return tev::test::WaitUntil([&] {
            PumpPendingMessages();
            return done();
        });
    }
    static std::vector<HeardMessage> Heard(const std::string& log)
    {
        std::vector<HeardMessage> heard;
        std::istringstream lines(tev::test::ReadFileText(log));
        for (std::string line; std::getline(lines, line);) {
            if (line.find("\"name\"") == std::string::npos)
                continue;
            HeardMessage m;
            auto field = [&](const char* key) {
                // Skips the two quotes, the colon and the space around the key: for w the value
                // starts 1 + 4 = 5 characters after the match.
                const size_t at = line.find(std::string("\"") + key + "\": ") + std::strlen(key) + 4;
                // The value ends at the next comma or closing brace, so a text to be compared
                // whole must hold neither.
                return line.substr(at, line.find_first_of(",}", at) - at);
            };
            m.name = field("name");
            // Takes off the JSON quotes: 15 characters with them leave the 13 of CmOpenMessage.
            m.name = m.name.substr(1, m.name.size() - 2);
            m.w = std::stoll(field("w"));
            m.l = std::stoll(field("l"));
            m.text = field("text");
            heard.push_back(m);
        }
        return heard;
    }
    static std::vector<HeardMessage> HeardCommands(const std::string& log, long long command)
    {
        // For a CmSyncMessage, w carries the command number and l its parameter. The log is read
        // afresh on each call, so a later call can find more.
        std::vector<HeardMessage> found;
        for (const HeardMessage& m : Heard(log))
            if (m.name == "CmSyncMessage" && m.w == command)
                found.push_back(m);
        return found;
    }

    tev::test::TempDir temp;
    // Process ids in starting order. TearDown stops whatever is listed here, so a test that has
    // stopped a partner itself must take it out.
    std::vector<pid_t> partners;
};

TEST_F(CompanionMessagesTest, APartnerAnnouncedTwiceIsStoredOnceAndAnsweredOnce)
{
    const std::string log = StartPartner({"--announce", "2", "--value", "77"});
    ASSERT_EQ(GetPartnerCount(), 1);
    EXPECT_EQ(GetPartner(0), partners[0]);
    EXPECT_EQ(GetPartnerValue(0), 77);
    // Counts only open messages that carry this process's id. A second answer to the repeated
    // announcement would make it two.
    int answers = 0;
    for (const HeardMessage& m : Heard(log))
        answers += m.name == "CmOpenMessage" && m.l == ::getpid();
    EXPECT_EQ(answers, 1);
}

TEST_F(CompanionMessagesTest, APartnerRunningBeforeTheStartAnswersTheAnnouncement)
{
    // Undoes the registration from SetUp, so the partner starts while no program is registered.
    BroadcastCompanionClose();
    const std::string log = StartPartner({"--announce", "0"});
    ASSERT_TRUE(RegisterCompanionMessages(nullptr));
    // Nothing is pumped after registering, so the partner's answer must have been taken in before
    // the registration returned.
    ASSERT_EQ(GetPartnerCount(), 1);
    EXPECT_EQ(GetPartner(0), partners[0]);
    ASSERT_FALSE(Heard(log).empty());
    EXPECT_EQ(Heard(log)[0].name, "CmOpenMessage");
}

TEST_F(CompanionMessagesTest, TheFirstPositionNoticeAfterTheStartReachesAQuietPartner)
{
    const std::string log = StartPartner({});
    SendPositionNotice(40);
    // Read without waiting: the partner must have logged the notice by the time the send returns.
    ASSERT_EQ(HeardCommands(log, 100).size(), 1u);
    EXPECT_EQ(HeardCommands(log, 100)[0].l, 40);
}

TEST_F(CompanionMessagesTest, TheOwnAnnouncementNeverEntersTheTable)
{
    // The handler is called directly with this process's own id and then with zero. Neither may
    // take a place in the table.
    OnCompanionOpen(0, static_cast<LPARAM>(::getpid()));
    OnCompanionOpen(0, 0);
    EXPECT_EQ(GetPartnerCount(), 0);
}

TEST_F(CompanionMessagesTest, PartnersAnnouncedLaterFindTheProgramAndTheMiddleOneLeavesInOrder)
{
    const std::string first = StartPartner({"--value", "1"});
    StartPartner({"--value", "2"});
    const std::string third = StartPartner({"--value", "3"});
    ASSERT_EQ(GetPartnerCount(), 3);
    StopPartner(partners[1]);
    ASSERT_TRUE(PumpUntil([] { return GetPartnerCount() == 2; }));
    EXPECT_EQ(GetPartner(0), partners[0]);
    EXPECT_EQ(GetPartnerValue(0), 1);
    // The third partner moves up to index 1 and brings its value 3 along, so ids and values must
    // shift together.
    EXPECT_EQ(GetPartner(1), partners[2]);
    EXPECT_EQ(GetPartnerValue(1), 3);
    // This one is already reaped. Left in the list, TearDown would signal a pid that may belong to
    // another process by then, and wait for it in vain.
    partners.erase(partners.begin() + 1);
}

TEST_F(CompanionMessagesTest, AnEleventhPartnerIsRefused)
{
    // Eleven made-up ids for ten places: 1010 takes index 9 and 1011 is turned away.
    for (LPARAM id = 1001; id <= 1011; ++id)
        OnCompanionOpen(0, id);
    ASSERT_EQ(GetPartnerCount(), 10);
    EXPECT_EQ(GetPartner(9), 1010);
    // Empties the table again before TearDown broadcasts the close. The refused 1011 was never
    // stored and needs no removal.
    for (LPARAM id = 1001; id <= 1010; ++id)
        OnCompanionClose(0, id);
}

TEST_F(CompanionMessagesTest, PositionNoticesAreDividedAndTheOneAfterAPartnersCommandIsSwallowed)
{
    const std::string log = StartPartner({"--command", "308"});
    ASSERT_EQ(GetPartnerCount(), 1);
    SetCompanionPositionDivisor(2.0);
    SendPositionNotice(1001); // swallowed: the partner's command came last
    // 1001 / 2.0 is 500.5 and arrives as 500.
    SendPositionNotice(1001);
    // A divisor of zero means no division, so 7 arrives as 7.
    SetCompanionPositionDivisor(0.0);
    SendPositionNotice(7);
    const std::vector<HeardMessage> notices = HeardCommands(log, 100);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].l, 500);
    EXPECT_EQ(notices[1].l, 7);
}

// A view's range start goes out in milliseconds of its project's rate.
TEST_F(CompanionMessagesTest, AViewsRangeStartGoesOutInMilliseconds)
{
    const std::string log = StartPartner({});
    ProjektInfo project{};
    project.pi_Periods = 48000;
    // 72000 samples at 48000 per second are 1.5 s, hence 1500. The null project after it must send
    // nothing, which the count of one proves.
    project.RangeInfo.ri_Left = 72000;
    SendViewPositionNotice(&project);
    SendViewPositionNotice(nullptr);
    const std::vector<HeardMessage> notices = HeardCommands(log, 100);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].l, 1500);
}

TEST_F(CompanionMessagesTest, AReadyBurnerHasAnsweredBeforeTheQuestionReturns)
{
    StartPartner({"--ready"});
    // Cleared first, so that a true afterwards can only come from the partner's answer. Nothing is
    // pumped here after the question.
    SetBurnerReady(false);
    AskPartnersReady();
    EXPECT_TRUE(IsBurnerReady());
}

TEST_F(CompanionMessagesTest, TextsTravelWholeEvenPastTheAtomLimit)
{
    const std::string log = StartPartner({});
    // The 400 letters push the path past the 255 characters a Windows atom can hold, and the
    // quotes test the escaping.
    const std::string path = "/media/" + std::string(400, 'v') + "/it's \"quoted\".mpg";
    EXPECT_EQ(SendCommandLineToPartners(path), 1);
    SendTextToPartners("second");
    const std::vector<HeardMessage> lines = HeardCommands(log, 502);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find(std::string(400, 'v')), std::string::npos);
    // The log is compared as raw JSON, where each double quote carries a backslash.
    EXPECT_NE(lines[0].text.find("it's \\\"quoted\\\".mpg"), std::string::npos);
    ASSERT_EQ(HeardCommands(log, 308).size(), 1u);
    // The two texts must travel under different l values.
    EXPECT_NE(HeardCommands(log, 308)[0].l, lines[0].l);
}

TEST_F(CompanionMessagesTest, AProgramOfAnotherUserIsNotHeard)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run the partner as another user";
    // Open the door wide, so that only the peer check can refuse.
    ::chmod(CompanionFolder().c_str(), 0777);
    ::chmod((CompanionFolder() + "/" + std::to_string(::getpid())).c_str(), 0777);
    const std::string log = temp / "nobody.log";
    ::chmod(temp.Path().c_str(), 0777);
    const std::vector<std::string> argv = PartnerArguments(log, {"--once"});
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first, because after setuid has given up root the process may no longer
        // change it. Exit codes 90 and 91 tell a failed switch from a failed exec.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(90);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(91);
    }
    int status = 0;
    // Messages are pumped while the partner runs, so its announcement is really refused and not
    // just left unread. The child is reaped here and so never joins the partners list.
    ASSERT_TRUE(PumpUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }));
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(GetPartnerCount(), 0);
    EXPECT_TRUE(tev::test::FileContains(log, "\"announced\": [false]"));
}

} // namespace
