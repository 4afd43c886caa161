// The link runner against a host that records its calls: each (type, text)
// to its call, refused schemes and paths, help-wizard links, news items.
#include "mainframe/LinkActions.h"

#include "core/StringTable.h"

#include "tests/support/TestSupport.h"

#include "core/MainFrameServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/TransportServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Runs CLinkActions against a fake host whose action methods each append one line of text to a
// list, so a test compares the whole ordered effect of a link with an expected vector. The fixture
// builds a real folder tree on disk, because document links are judged by the file they lead to.
// Run empties the list, performs one link and hands the list back. The last test leaves the fake
// out: it installs the program's own runner, whose calls go out through global service tables that
// the test fills with lambdas and sets back to null.
class RecordingLinkHost : public ILinkActionHost {
public:
    // The state queries answer from these fields and leave no entry in the list, so an expected
    // sequence holds effects and no questions.
    std::string folder;
    bool discMaker = false;
    bool pictures = true;
    int previewState = 0;
    bool playResult = true;
    std::vector<std::string> calls;

    bool IsDiscMakerVisible() override { return discMaker; }
    void RefreshDiscMaker() override { calls.push_back("refresh"); }
    void PostCommand(int command) override { calls.push_back("command " + std::to_string(command)); }
    // The comma expression records the call and then yields true, so opening a page or file
    // succeeds here in all tests. PlayInMonitor has the same form but yields playResult, which
    // lets a test make the playing fail.
    bool OpenWebAddress(const std::string& address) override { return calls.push_back("web " + address), true; }
    bool OpenProgramFile(const std::string& path) override { return calls.push_back("file " + path), true; }
    std::string ProgramFolder() override { return folder; }
    void ShowHelpContext(int context) override { calls.push_back("help " + std::to_string(context)); }
    bool ProjectHasPictures() override { return pictures; }
    void ShowMessage(int id) override { calls.push_back("message " + std::to_string(id)); }
    void StartCompanion(int command) override { calls.push_back("companion " + std::to_string(command)); }
    void RunOnlineLink(int link) override { calls.push_back("online " + std::to_string(link)); }
    void RunOnlineUpdate() override { calls.push_back("update"); }
    void CountUse(const char* group, const std::string& name) override
    {
        calls.push_back(std::string("count ") + group + " " + name);
    }
    int PreviewState() override { return previewState; }
    void StopPreview() override { calls.push_back("stop preview"); }
    void PrepareMonitor() override { calls.push_back("monitor"); }
    bool PlayInMonitor(const std::string& path) override { return calls.push_back("play " + path), playResult; }
};

class LinkActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash belongs to the value: paths are formed by plain concatenation, here
        // and in the expected "file" and "play" entries.
        host.folder = dir.Path().string() + "/program/";
        std::filesystem::create_directories(host.folder + "Docs");
        std::ofstream(host.folder + "Docs/manual.pdf") << "pdf";
        // A real file beside the program folder, and below a symbolic link inside Docs that leads
        // to it. The link's path looks as if it lay in the program folder, so a check on the text
        // alone would let it through.
        std::ofstream(dir.Path().string() + "/outside.pdf") << "pdf";
        std::filesystem::create_symlink(dir.Path() / "outside.pdf", host.folder + "Docs/link.pdf");
    }
    std::vector<std::string> Run(int type, const std::string& text)
    {
        // Without this the result would also hold the calls of earlier runs in the same test. The
        // host's state fields are left as they are.
        host.calls.clear();
        links.RunLinkAction(type, text);
        return host.calls;
    }

    tev::test::TempDir dir;
    RecordingLinkHost host;
    // Members are built in the order of declaration, so host must stay above links, which is
    // constructed with it.
    CLinkActions links{host};
};

using Calls = std::vector<std::string>;

// An empty expected list means that the link was refused without a trace, not even a message.
// "Docs/../../outside.pdf" names a file that exists, one level above the program folder, so it is
// refused for its place and not for being absent; missing.pdf covers the absent one. The command
// rows show the choice by number: 33192 is posted, 34633 starts the companion, 52000 runs an
// online link.
TEST_F(LinkActionsTest, EachTypeAndTextEndsInItsCall)
{
    const std::string manual = host.folder + "Docs/manual.pdf";
    struct Case {
        int type;
        std::string text;
        Calls calls;
    } cases[] = {
        {LINK_WEB_PAGE, "https://example.org/a", {"web https://example.org/a"}},
        {LINK_DOCUMENT, "http://example.org/b.pdf", {"web http://example.org/b.pdf"}},
        {LINK_DOCUMENT, manual, {"file " + manual}},
        {LINK_WEB_PAGE, "file:///etc/passwd", {}},
        {LINK_WEB_PAGE, "javascript:alert(1)", {}},
        {LINK_DOCUMENT, host.folder + "Docs/../../outside.pdf", {}},
        {LINK_DOCUMENT, host.folder + "Docs/link.pdf", {}},
        {LINK_DOCUMENT, host.folder + "Docs/missing.pdf", {}},
        {LINK_HELP_CONTEXT, "4711", {"help 4711"}},
        {LINK_COMMAND, "33192", {"command 33192"}},
        {LINK_COMMAND, "34282", {"command 34282"}},
        {LINK_COMMAND, "34633", {"companion 34633"}},
        {LINK_COMMAND, "52000", {"online 52000"}},
        {LINK_PLAY_TUTORIAL,
         "intro.mp4",
         {"count TUTORIALS intro.mp4", "stop preview", "monitor", "play " + host.folder + "Tutorials/intro.mp4"}},
        {LINK_PREPARE_TUTORIAL, "intro.mp4", {"count TUTORIALS intro.mp4", "stop preview"}},
        {LINK_PLAY_TUTORIAL, "../../bin/sh", {}},
        {0, "x", {}},
        {7, "x", {}},
    };
    // Type and text go into the failure output, because the rows share one assertion.
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.type, c.text), c.calls) << c.type << " " << c.text;
}

// With the disc maker visible, the help link is preceded by command 1074 and followed by a
// refresh. The tutorial link also ends with the refresh, but posts no 1074.
TEST_F(LinkActionsTest, UploadsNeedPicturesAndTheDiscMakerLeavesItsScreen)
{
    host.pictures = false;
    // The message takes the place of the command: 34285 itself is not posted.
    EXPECT_EQ(Run(LINK_COMMAND, "34285"), Calls{"message 328"});
    host.discMaker = true;
    EXPECT_EQ(Run(LINK_HELP_CONTEXT, "12"), (Calls{"command 1074", "help 12", "refresh"}));
    // Unlike the same link with the disc maker hidden, there is no "monitor" entry between
    // stopping the preview and playing.
    EXPECT_EQ(Run(LINK_PLAY_TUTORIAL, "a.mp4"),
              (Calls{"count TUTORIALS a.mp4", "stop preview", "play " + host.folder + "Tutorials/a.mp4", "refresh"}));
}

// TutorialStarted tells the outcome of the latest run and does not add up: it is true after the
// first play and falls back to false when the second play fails.
TEST_F(LinkActionsTest, ATutorialCountsAsStartedOnlyWhenItPlays)
{
    Run(LINK_PLAY_TUTORIAL, "a.mp4");
    EXPECT_TRUE(links.TutorialStarted());
    host.playResult = false;
    Run(LINK_PLAY_TUTORIAL, "a.mp4");
    EXPECT_FALSE(links.TutorialStarted());
    // With this preview state, preparing leaves no call behind, neither the count nor the stop,
    // and still turns the started flag from false to true.
    host.previewState = 1;
    EXPECT_EQ(Run(LINK_PREPARE_TUTORIAL, "a.mp4"), Calls{});
    EXPECT_TRUE(links.TutorialStarted());
}

// Flag 0 or 9 gives the link's fixed command, such as 602 to 33169. LINK_HELP_CONTEXT as the flag
// runs the action text instead, so 105 leads to help 77 and not to 33192. Link 0 does nothing even
// with an action text.
TEST_F(LinkActionsTest, HelpWizardLinksRunTheirSectionOrTheirFixedCommand)
{
    struct Case {
        int link, flag;
        std::string action;
        Calls calls;
    } cases[] = {
        {105, 0, "", {"command 33192"}},
        {110, 0, "", {}},
        {602, 9, "", {"command 33169"}},
        {105, LINK_HELP_CONTEXT, "77", {"help 77"}},
        {0, LINK_HELP_CONTEXT, "77", {}},
        // The album and print topics need pictures in the movie.
        {405, 0, "", {"message 328"}},
        {407, 0, "", {"message 328"}},
    };
    // Off for the whole table: 105 and 602 still post their commands, while 405 and 407 end in the
    // message.
    host.pictures = false;
    for (const Case& c : cases) {
        // RunHelpWizardLink is called directly and not through Run, so the list has to be emptied
        // by hand.
        host.calls.clear();
        links.RunHelpWizardLink(c.link, c.flag, c.action);
        EXPECT_EQ(host.calls, c.calls) << c.link << " " << c.flag;
    }
    // The message is sent by number alone, so its text must exist in the string table for the user
    // to read anything.
    EXPECT_NE(FindStringTableText(kNeedsPicturesMessage), nullptr);
    EXPECT_EQ(HelpWizardLinkCommand(504), 33438);
    EXPECT_EQ(HelpWizardLinkCommand(101), 0);
}

// The count comes first and does not depend on the rest: a refused address, an unknown command
// name or the action 3 still leaves the count entry. An item of kind 0 is the other way round, not
// counted, but its command runs. Command names occur in upper, lower and mixed case.
TEST_F(LinkActionsTest, NewsItemsAreCountedAndOpenOnlyWebPages)
{
    struct Case {
        NewsItem item;
        Calls calls;
    } cases[] = {
        {{NEWS_WORKSHOP, NEWS_OPEN_LINK, "https://example.org/w"},
         {"count NEWSFEED NFCWorkshopClicked", "web https://example.org/w"}},
        {{NEWS_UPDATE, NEWS_RUN_COMMAND, "cmd_autoupdate"}, {"count NEWSFEED NFCUpdateClicked", "update"}},
        {{NEWS_SALE, 3, "https://example.org/s"}, {"count NEWSFEED NFCSaleClicked"}},
        {{NEWS_SALE, NEWS_OPEN_LINK, "file:///etc/passwd"}, {"count NEWSFEED NFCSaleClicked"}},
        {{NEWS_SALE, NEWS_OPEN_LINK, "javascript:alert(1)"}, {"count NEWSFEED NFCSaleClicked"}},
        {{NEWS_WORKSHOP, NEWS_RUN_COMMAND, "CMD_OPEN_ULMOR"}, {"count NEWSFEED NFCWorkshopClicked", "online 52000"}},
        {{NEWS_WORKSHOP, NEWS_RUN_COMMAND, "CMD_OPEN_JVQ"}, {"count NEWSFEED NFCWorkshopClicked", "command 34408"}},
        {{NEWS_WORKSHOP, NEWS_RUN_COMMAND, "CMD_OPEN_CADREL"}, {"count NEWSFEED NFCWorkshopClicked", "command 34178"}},
        {{NEWS_WORKSHOP, NEWS_RUN_COMMAND, "Cmd_Play_MainTutorial"},
         {"count NEWSFEED NFCWorkshopClicked", "command 33338"}},
        {{NEWS_WORKSHOP, NEWS_RUN_COMMAND, "CMD_FORMAT_DISK"}, {"count NEWSFEED NFCWorkshopClicked"}},
        {{0, NEWS_RUN_COMMAND, "CMD_OPEN_JVQ"}, {"command 34408"}},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        links.RunNewsItem(c.item);
        EXPECT_EQ(host.calls, c.calls) << c.item.text;
    }
}

// On the program's services a command goes to the frame as WM_COMMAND, a
// help context is counted and a tutorial plays as video in the shown monitor.
TEST(ProgramLinkActions, CommandsArePostedHelpContextsCountedAndTutorialsPlayAsVideo)
{
    // The lambdas capture nothing and reach the list because it is static. A static keeps its
    // contents if the test runs again in the same process, hence the clear.
    static std::vector<std::string> seen;
    seen.clear();
    // GetProgramLinkActions gives the runner from here until RemoveProgramLinkActions, after which
    // it returns null.
    InstallProgramLinkActions();
    GetMainFrameServices().PostToMainFrame = [](uint32_t m, uintptr_t w, intptr_t) {
        seen.push_back(std::to_string(m) + " " + std::to_string(w));
    };
    GetUsageCounterServices().CountUse = [](const char* name, const char* group, uint32_t flags, int32_t, int32_t) {
        seen.push_back(std::string(group) + " " + name + " " + std::to_string(flags));
    };
    GetProgramLinkActions()->RunLinkAction(LINK_COMMAND, "33192");
    GetProgramLinkActions()->RunLinkAction(LINK_HELP_CONTEXT, "4711");
    // 273 is WM_COMMAND (0x111), and the command number travels in wParam.
    EXPECT_EQ(seen, (std::vector<std::string>{"273 33192", "HELP 4711 8"}));
    seen.clear();
    // Counting is switched off so that the tutorials below leave only the monitor and file entries
    // in the list.
    GetUsageCounterServices().CountUse = nullptr;
    GetProgramLinkActions()->RunLinkAction(LINK_PLAY_TUTORIAL, "good.mp4");
    EXPECT_FALSE(GetProgramLinkActions()->TutorialStarted()) << "no preview to play it";
    GetMonitorServices().OpenVideoMonitorWindow = [](bool show) {
        return seen.push_back(show ? "shown" : "hidden"), 1;
    };
    // Only the file name is recorded, as the folder in front of it depends on the installation.
    // The end of the path decides the result, so good.mp4 plays and bad.mp4 fails.
    GetTransportServices().PlayPreviewVideo = [](const char* path) {
        seen.push_back(std::filesystem::path(path).filename().string());
        return std::string(path).ends_with("good.mp4");
    };
    GetProgramLinkActions()->RunLinkAction(LINK_PLAY_TUTORIAL, "good.mp4");
    EXPECT_TRUE(GetProgramLinkActions()->TutorialStarted());
    GetProgramLinkActions()->RunLinkAction(LINK_PLAY_TUTORIAL, "bad.mp4");
    EXPECT_FALSE(GetProgramLinkActions()->TutorialStarted());
    EXPECT_EQ(seen, (std::vector<std::string>{"shown", "good.mp4", "shown", "bad.mp4"}));
    // The service tables are global; entries left set would be called by later tests in the same
    // process.
    GetMonitorServices().OpenVideoMonitorWindow = nullptr;
    GetTransportServices().PlayPreviewVideo = nullptr;
    RemoveProgramLinkActions();
    EXPECT_EQ(GetProgramLinkActions(), nullptr);
    GetMainFrameServices().PostToMainFrame = nullptr;
    GetUsageCounterServices().CountUse = nullptr;
}

} // namespace
