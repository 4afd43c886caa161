// The module's numbered requests: answers, traces, usage counts, the
// desktop link of the disc and the questions about movies and paths.
#include "tests/support/GlobalLogCapture.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/RequesterFixture.h"
#include "tests/support/TestSupport.h"

#include "disc/DiscFunctionRequests.h"
#include "disc/DiscProject.h"

#include "audio/RequesterServices.h"
#include "audio/ShellServices.h"
#include "core/MainFrameServices.h"
#include "core/UsageCounterServices.h"
#include "editing/MaintenanceServices.h"
#include "shell/CompanionToolPrompt.h"
#include "shell/OnlineServices.h"
#include "shell/ProgramIni.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sends numbered requests through CBCallFuncNr and checks both the number it answers and what it
// sets off. The program's services are tables of replaceable functions: a test puts in a lambda,
// sends the request and reads back what the lambda noted. These lambdas capture nothing, so what
// they share with a test lives in globals or function statics and has to be reset before use. The
// fixture installs and removes the usage counter, while hooks that a single test needs are set in
// that test.
std::vector<std::string> g_counted;

class DiscFunctionRequestsTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        g_counted.clear();
        // Notes a count as "group/name" and adds the flags only when they are not zero: name
        // "Rings.dmt" with flags 8 becomes "RARAZUVI_TEMPLATE_NAMES/Rings.dmt/8". The two last
        // arguments are dropped, so no expectation depends on them.
        GetUsageCounterServices().CountUse = [](const char* name, const char* group, uint32_t flags, int32_t, int32_t) {
            g_counted.push_back(std::string(group) + "/" + name + (flags ? "/" + std::to_string(flags) : ""));
        };
    }
    void TearDown() override
    {
        GetUsageCounterServices().CountUse = nullptr;
        // Set only by the desktop link test, but removed here because a failed ASSERT there
        // returns early and would leave the hook to later tests.
        GetRequesterServices().AskTwoButtons = nullptr;
        // Cleared before the record is released, so that the current project is not left pointing
        // at a released record.
        SetCurrentDiscProject(nullptr);
        ReleaseDiscProjectRecord();
        ModelFixture::TearDown();
    }
};

TEST_F(DiscFunctionRequestsTest, AnUnknownRequestIsTracedAndAnsweredTwo)
{
    tev::test::GlobalLogCapture log;
    // 17 is 0x11, which the trace writes with eight hex digits. The capture has to exist before
    // this call to see the line.
    EXPECT_EQ(CBCallFuncNr(17, nullptr), 2);
    EXPECT_TRUE(log.WaitFor("DiskMaker:  CBCallFuncNr(0x00000011) failed! ID not supported!"));
    // These numbers answer 0 even without a record, unlike the unknown number's 2.
    for (int quiet : {7, 14, 32})
        EXPECT_EQ(CBCallFuncNr(quiet, nullptr), 0) << quiet;
}

TEST_F(DiscFunctionRequestsTest, UsageReportsCountByKind)
{
    struct Case {
        TDMUsageInfo info;
        std::vector<std::string> counted;
    };
    // The cases start value-initialised, so each one below sets just the fields that matter to its
    // kind, and a case that leaves counted empty expects no count at all.
    std::vector<Case> cases(6);
    cases[0].info.kind = 0;
    std::strcpy(cases[0].info.recorder.version, "1.02");
    std::strcpy(cases[0].info.recorder.recorderName, "Plextor PX");
    // Three bits, 0x121 together, give three separate type counts, in rising order of the bits.
    // Name and version are joined into one count, and the module's own use is counted last.
    cases[0].info.recorder.recorderTypes = 0x1 | 0x20 | 0x100;
    cases[0].counted = {"RARAZUVI_RECORDER_NAMES/Plextor PX Version: 1.02", "RARAZUVI_RECORDER_TYPES/CDR",
                        "RARAZUVI_RECORDER_TYPES/DVDPLUSR", "RARAZUVI_RECORDER_TYPES/DVDPLUSRDL",
                        "MODULES/UseRARAzuviWUFFeature"};
    cases[1].info.kind = 1;
    // The first value is the disc type: 4 counts as DVD, after the actions.
    cases[1].info.disc = {4, 0, 1, 1, 0, 1};
    cases[1].counted = {"RARAZUVI_UTZ_ACTION/MainMenuChanged", "RARAZUVI_UTZ_ACTION/MovieAdded",
                        "RARAZUVI_DISC_TYPES/DVD"};
    cases[2].info.kind = 1;
    cases[2].info.disc = {7, 0, 0, 1, 1, 1}; // no actions present; type 7 counts nothing
    cases[3].info.kind = 2;
    // Only the last part of the path is counted, not the folders.
    std::strcpy(cases[3].info.templatePath, "/templates/Wedding/Rings.dmt");
    cases[3].counted = {"RARAZUVI_TEMPLATE_NAMES/Rings.dmt/8"};
    cases[4].info.kind = 4;
    cases[4].counted = {"RARAZUVI_UTZ_ACTION/IconMoved"};
    cases[5].info.kind = 5;
    cases[5].info.disc.doubleLayer = 1;
    cases[5].counted = {"RARAZUVI_DISC_TYPES/DLDVD"};
    for (size_t i = 0; i < cases.size(); ++i) {
        // The hook appends, so without this a case would also see the counts of the one before.
        // Comparing whole lists checks the order and rules out extra counts.
        g_counted.clear();
        EXPECT_EQ(CBCallFuncNr(discrequest::kCountUsage, &cases[i].info), 0);
        EXPECT_EQ(g_counted, cases[i].counted) << i;
    }
}

// Request 13: the companion photo editor when it is there and new enough,
// the placeholder beside the program when it is not installed (the user is
// told so); the path fits the caller's buffer or is refused.
TEST_F(DiscFunctionRequestsTest, ThePhotoEditorPathIsTheCompanionsOrThePlaceholder)
{
    TestApp app;
    app.SetProgramIniPath((temp.Path() / "tev4.ini").c_str());
    // The prompt about the missing editor was put away for good.
    app.WriteIniInt("Hidden Dialogs", CLumedicUpdateDlg::HiddenKey().c_str(), 1, nullptr);
    static CompanionToolInfo tool;
    static const char* found;
    GetMaintenanceServices().GetPhotoDesignerVersion = [] { return tool; };
    // A setting naming an editor that is no longer there still fills the path.
    GetMaintenanceServices().FindPhotoEditorProgram = [](std::string* path) {
        *path = found ? found : "/opt/removed/editor";
        // The return value, not the filled path, says whether an editor was found; the third case
        // expects answer 3 although a path was written.
        return found != nullptr;
    };
    struct Case {
        CompanionToolInfo tool;
        const char* found;
        int answer;
        // Compared with find, so the empty string of the refused case matches whatever the buffer
        // holds, and there only the answer counts.
        std::string path; // a part of it
    } cases[] = {
        {{1, 0, 0}, "/opt/photo/editor", 0, "/opt/photo/editor"},
        {{2, 0x60000, 0xE0000}, "/opt/photo/editor", 0, "/opt/photo/editor"}, // 6.0.14
        {{1, 0, 0}, nullptr, 3, ""},
        {{0, 0, 0}, "/opt/photo/editor", 0, "/Default/PhotoEditor"},
    };
    char buffer[512];
    for (const Case& c : cases) {
        tool = c.tool;
        found = c.found;
        // Emptied so that a path left by the previous case cannot satisfy the check.
        buffer[0] = 0;
        TProgramPathRequest request{sizeof(TProgramPathRequest), buffer, sizeof buffer};
        EXPECT_EQ(CBCallFuncNr(discrequest::kPhotoEditorPath, &request), c.answer) << c.path;
        EXPECT_NE(std::string(buffer).find(c.path), std::string::npos) << buffer;
    }
    EXPECT_TRUE(ShowedBoxContaining("non è installato"));
    // Four bytes cannot hold the path. The statics still hold the last case, so it is the
    // placeholder's path that is refused.
    TProgramPathRequest request{sizeof(TProgramPathRequest), buffer, 4};
    EXPECT_EQ(CBCallFuncNr(discrequest::kPhotoEditorPath, &request), 3);
    // The buffer has its full size again, so the refusal comes from the declared record size of
    // 12.
    request = {12, buffer, sizeof buffer};
    EXPECT_EQ(CBCallFuncNr(discrequest::kPhotoEditorPath, &request), 3);
    GetMaintenanceServices().GetPhotoDesignerVersion = nullptr;
    GetMaintenanceServices().FindPhotoEditorProgram = nullptr;
}

// Request 12 hands the content request of its kind to the online services
// (origin 1, the whole record's size, asking first); request 7 runs the
// program's automatic shutdown, whose count-down and setting decide.
TEST_F(DiscFunctionRequestsTest, OnlineContentAndShutdownGoToTheProgramsServices)
{
    static std::vector<std::vector<int>> asked;
    static bool handled = false;
    static int shutdowns = 0;
    asked.clear();
    GetOnlineServices().RunContentServiceDialog = [](CWnd*, int origin, int size, int kind, int askFirst) {
        asked.push_back({origin, size, kind, askFirst});
        return handled;
    };
    GetShellServices().RunAutoShutdown = [] { ++shutdowns; };
    const struct {
        uint32_t size;
        bool handled;
        int answer;
        // How often the dialog must have run: a record of the wrong size is refused before it,
        // even by one byte either way.
        size_t asks;
    } cases[] = {{308, true, 0, 1}, {308, false, 1, 1}, {307, true, 3, 0}, {309, true, 3, 0}};
    for (const auto& c : cases) {
        asked.clear();
        handled = c.handled;
        // 77 words of 4 bytes make the 308 that is accepted. The second word, 9, is the kind and
        // comes back as the third value noted.
        uint32_t record[77] = {c.size, 9};
        EXPECT_EQ(CBCallFuncNr(discrequest::kOnlineContent, record), c.answer) << c.size;
        // An ASSERT, because asked[0] is read next and must exist.
        ASSERT_EQ(asked.size(), c.asks) << c.size;
        if (c.asks) {
            EXPECT_EQ(asked[0], (std::vector<int>{1, 308, 9, 1}));
        }
    }
    EXPECT_EQ(CBCallFuncNr(discrequest::kOnlineContent, nullptr), 3);
    EXPECT_EQ(CBCallFuncNr(discrequest::kShutDownAfterBurn, nullptr), 0);
    EXPECT_EQ(shutdowns, 1);
    GetOnlineServices().RunContentServiceDialog = nullptr;
    GetShellServices().RunAutoShutdown = nullptr;
}

TEST_F(DiscFunctionRequestsTest, TheDesktopLinkIsAValidEntryThatNeverReplacesAFile)
{
    // Answer 1 agrees to the link; 2, further down, declines it.
    GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) { return 1; };
    EXPECT_EQ(CBCallFuncNr(discrequest::kPresentationShortcut, nullptr), 3);
    ProjektInfo* disc = DiscProjectRecord();
    ASSERT_EQ(SetCurrentDiscProject(disc), 1);
    // The link takes its name from the disc project: "Holidays.MFI" gives "Holidays.desktop".
    std::strcpy(disc->pi_FileName, "Holidays.MFI");
    const fs::path desktop = temp.Path() / "home/Desktop";
    fs::create_directories(desktop);
    // Occupies the first name, so the link has to move on to "Holidays (1).desktop" and leave this
    // text as it is.
    tev::test::WriteFileText(desktop / "Holidays.desktop", "mine");
    const std::string target = temp / "disc/VIDEO_TS";
    fs::create_directories(temp.Path() / "disc");
    // The icon lies beside the target under the target's name plus ".ico". The target itself is
    // not created, and the link is still made.
    tev::test::WriteFileText(target + ".ico", "icon");
    ASSERT_EQ(CBCallFuncNr(discrequest::kPresentationShortcut, const_cast<char*>(target.c_str())), 0);
    EXPECT_EQ(tev::test::ReadFileText(desktop / "Holidays.desktop"), "mine");
    const fs::path link = desktop / "Holidays (1).desktop";
    ASSERT_TRUE(fs::exists(link));
    EXPECT_TRUE(tev::test::FileContains(link, "URL=" + target));
    EXPECT_TRUE(tev::test::FileContains(link, "Icon=" + target + ".ico"));
    // The validator is an optional tool; where it is not installed, the text checks above have to
    // do.
    if (tev::test::OnPath("desktop-file-validate")) {
        const tev::test::CommandResult valid = tev::test::RunCommand({"desktop-file-validate", link.string()});
        EXPECT_EQ(valid.exitCode, 0) << valid.output;
    }
    // "Non creare link" writes nothing.
    GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) { return 2; };
    // Declining is not a failure: the answer is still 0. "Holidays (2)" would have been the next
    // free name.
    ASSERT_EQ(CBCallFuncNr(discrequest::kPresentationShortcut, const_cast<char*>(target.c_str())), 0);
    EXPECT_FALSE(fs::exists(desktop / "Holidays (2).desktop"));
}

TEST_F(DiscFunctionRequestsTest, OnlyMovieProjectsAreAskedAboutTheDisc)
{
    // A missing path is an error, 3, kept apart from the plain 1 that the paths below get.
    EXPECT_EQ(CBCallFuncNr(discrequest::kIsMovieOfDisc, nullptr), 3);
    EXPECT_EQ(CBCallFuncNr(discrequest::kIsMovieOfDisc, const_cast<char*>("/m/Film.avi")), 1);
    EXPECT_EQ(CBCallFuncNr(discrequest::kIsMovieOfDisc, const_cast<char*>("/m/Film.mvm")), 1); // no disc project
}

} // namespace
