// Commands that reach outside the program: the photo editor started on a
// picture (its arguments read back by a script that records them), the
// download page, the web links of the installation and the online album.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/LoaderFixture.h"
#include "TestSupport.h"
#include "tests/support/RecordingScript.h"
#include "core/ServiceCall.h"
#include "platform/mfc/WinApp.h"
#include "shell/CompanionToolPrompt.h"
#include "shell/DocumentHostServices.h"
#include "shell/ExternalProgramLinks.h"
#include "shell/OnlineCommands.h"
#include "shell/PhotoEditorCommand.h"
#include "shell/SaveSampleBase.h"
#include "core/MainFrameServices.h"
#include "model/ExplorerServices.h"
#include "audio/RequesterServices.h"
#include "audio/ShellServices.h"
#include "listeners/PictureServices.h"
#include "core/UsageCounterServices.h"
#include "editing/MaintenanceServices.h"
#include "video/SettingsDialogServices.h"
#include "shell/OnlineServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// The hooks that fill these are lambdas without captures, hence globals; SetUp clears them for
// each test.
int g_settingsOffers = 0;
std::vector<std::string> g_startErrors;

// One selected picture object whose file name holds blanks, both kinds of quotes and a dollar
// sign, which a shell would split or replace. Failed starts and offers to open the settings are
// counted instead of shown.
struct PhotoEditorTest : loader::LoaderTest {
    void SetUp() override
    {
        loader::LoaderTest::SetUp();
        fs::create_directories(dir.Path() / "my pictures");
        picture = (dir.Path() / "my pictures" / "it's a \"best\" shot $HOME.jpg").string();
        WriteFileText(picture, "jpeg");
        // The folder ends in a slash, so folder and file name together give exactly `picture`, the
        // path that the editor must receive.
        std::strcpy(material.pi_DirName, (dir.Path() / "my pictures/").c_str());
        std::strcpy(material.pi_FileName, "it's a \"best\" shot $HOME.jpg");
        arrangement = std::make_unique<ArrangementBuilder>(1);
        object = arrangement->Add(0, 0, 48000, MF_PICTURE);
        object->ple_PI = &material;
        object->ple_Flags |= PLE_SELECTED;
        g_settingsOffers = 0;
        g_startErrors.clear();
        GetMainFrameServices().ReportProgramStartError = [](const char* p, int) { g_startErrors.push_back(p); };
        // Accepts the first offer (1 < 2) and declines the second (2 < 2 is false), so a start
        // that keeps failing is tried twice and the loop ends.
        GetSettingsDialogServices().AskThenOpenSystemSettingsPage = [] { return ++g_settingsOffers < 2; };
    }
    void TearDown() override
    {
        // `material` is a member of this fixture and does not belong to the arrangement, so the
        // object lets go of it before the arrangement is destroyed.
        object->ple_PI = nullptr;
        arrangement.reset();
        GetOnlineServices().CreateAlbumBridge = nullptr;
        GetExplorerServices().GetExplorerSelectedFiles = nullptr;
        GetOnlineServices().QueryRedirectValue = nullptr;
        GetOnlineServices().ExportToOnlineAlbum = nullptr;
        GetOnlineServices().UpdateAlbumMovieCommand = nullptr;
        GetOnlineServices().UpdateAlbumRangeCommand = nullptr;
        GetMaintenanceServices().FindPhotoEditorProgram = nullptr;
        GetMaintenanceServices().RunLumedicStartDialog = nullptr;
        GetMainFrameServices().OpenPhotoEditorDownloadPage = nullptr;
        GetPictureServices().IsProtectedPicture = nullptr;
        GetMainFrameServices().ReportProgramStartError = nullptr;
        GetSettingsDialogServices().AskThenOpenSystemSettingsPage = nullptr;
        loader::LoaderTest::TearDown();
    }
    std::unique_ptr<ArrangementBuilder> arrangement;
    ProjektInfo material{};
    PlayListEntry* object = nullptr;
    std::string picture;
};

} // namespace

TEST(PhotoEditorArguments, AssistantStandsBetweenProgramAndPicture)
{
    // The program itself is the first entry. Without an assistant the picture follows directly;
    // with one, "-assi" and the number as text come between them.
    EXPECT_EQ(PhotoEditorArguments("/opt/ed/editor", "/p/a b.jpg", kNoAssistant),
              (std::vector<std::string>{"/opt/ed/editor", "/p/a b.jpg"}));
    EXPECT_EQ(PhotoEditorArguments("/opt/ed/editor", "/p/a b.jpg", 3),
              (std::vector<std::string>{"/opt/ed/editor", "-assi", "3", "/p/a b.jpg"}));
}

TEST_F(PhotoEditorTest, NamesWithBlanksQuotesAndDollarsReachTheEditorUnchanged)
{
    const fs::path record = dir.Path() / "argv.txt";
    // The editor's own folder has blanks and quotes too, so the program path is put to the same
    // test as the picture's.
    const std::string editor = WriteRecordingScript(dir.Path() / "photo editor \"pro\"", record);
    EditObjectInExternalEditor(arrangement->vip, editor, 2);
    // The record starts after the program name, so it has one entry fewer than the list
    // PhotoEditorArguments builds.
    EXPECT_EQ(RecordedArguments(record), (std::vector<std::string>{"-assi", "2", picture}));
    EXPECT_TRUE(material.pi_Flags & 1) << "the material is marked so the edited picture is read again";
    EXPECT_TRUE(g_startErrors.empty());
}

TEST_F(PhotoEditorTest, FailedStartIsReportedAndRetriedWhileTheUserSetsItUp)
{
    // The first start fails and is reported, the offer is accepted, the second start fails and is
    // reported, the offer is declined. That gives two errors and two offers, and the material
    // stays unmarked because no editor ran.
    EditObjectInExternalEditor(arrangement->vip, (dir.Path() / "no such editor").string(), kNoAssistant);
    EXPECT_EQ(g_startErrors.size(), 2u);
    EXPECT_EQ(g_settingsOffers, 2);
    EXPECT_FALSE(material.pi_Flags & 1);
}

TEST_F(PhotoEditorTest, WithoutASelectedPictureTheUserIsTold)
{
    // The editor given here exists, so the message can come only from the missing selection and
    // not from a failed start.
    object->ple_Flags &= ~PLE_SELECTED;
    EditObjectInExternalEditor(arrangement->vip, "/bin/true", kNoAssistant);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Foto"), std::string::npos);
    EXPECT_TRUE(g_startErrors.empty());
}

TEST_F(PhotoEditorTest, CancelledStartDialogNeitherCountsNorStarts)
{
    static int uses = 0;
    GetUsageCounterServices().CountUse = [](const char*, const char*, uint32_t, int32_t, int32_t) { ++uses; };
    GetMaintenanceServices().GetPhotoDesignerVersion = [] { return CompanionToolInfo{1, 0, 0}; };
    GetMaintenanceServices().FindPhotoEditorProgram = [](std::string* p) {
        *p = "/bin/true";
        return true;
    };
    // A result of -1 is the user's cancel and 0 lets the start go on. The use is counted after the
    // dialog, so the count stays 0 after the first run and is 1 after the second.
    GetMaintenanceServices().RunLumedicStartDialog = [] { return -1; };
    RunExternalPhotoEditor(arrangement->vip);
    EXPECT_EQ(uses, 0);
    GetMaintenanceServices().RunLumedicStartDialog = [] { return 0; };
    RunExternalPhotoEditor(arrangement->vip);
    EXPECT_EQ(uses, 1);
    GetRequesterServices().AskNumberValue = nullptr;
    GetUsageCounterServices().CountUse = nullptr;
    GetMaintenanceServices().GetPhotoDesignerVersion = nullptr;
}

namespace {

// xdg-open and xdg-email replaced by the recording script for the test.
struct DesktopOpenerTest : ::testing::Test {
    void SetUp() override
    {
        IsolateUserFolders(dir.Path());
        fs::create_directories(dir.Path() / "bin");
        // The script takes the name of the real tool, and its folder goes to the front of PATH, so
        // a lookup by name finds it first. The old folders stay behind it for other programs.
        WriteRecordingScript(dir.Path() / "bin/xdg-open", record);
        // Kept as a copy, because the setenv that follows may invalidate the pointer getenv
        // returned.
        oldPath = std::getenv("PATH");
        setenv("PATH", ((dir.Path() / "bin").string() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so later tests would otherwise still find
        // the script.
        setenv("PATH", oldPath.c_str(), 1);
        GetOnlineServices().CreateAlbumBridge = nullptr;
        GetExplorerServices().GetExplorerSelectedFiles = nullptr;
        GetOnlineServices().QueryRedirectValue = nullptr;
        GetOnlineServices().ExportToOnlineAlbum = nullptr;
        GetOnlineServices().UpdateAlbumMovieCommand = nullptr;
        GetOnlineServices().UpdateAlbumRangeCommand = nullptr;
        GetMaintenanceServices().FindPhotoEditorProgram = nullptr;
        GetMaintenanceServices().RunLumedicStartDialog = nullptr;
        GetMainFrameServices().OpenPhotoEditorDownloadPage = nullptr;
        GetPictureServices().IsProtectedPicture = nullptr;
        GetMainFrameServices().ReportProgramStartError = nullptr;
        GetSettingsDialogServices().AskThenOpenSystemSettingsPage = nullptr;
    }
    // `dir` has to be declared before `record`, whose initialiser uses it: members are initialised
    // in the order of their declaration.
    TempDir dir;
    fs::path record = dir.Path() / "opened.txt";
    std::string oldPath;
};

} // namespace

TEST_F(DesktopOpenerTest, DownloadPageOpensOnlyWebAddresses)
{
    // With no redirect hook installed the built-in home page is opened.
    EXPECT_TRUE(OpenDownloadPage());
    EXPECT_EQ(RecordedArguments(record), std::vector<std::string>{kMakerHomePage});

    // The old record goes, so the arguments read further down must come from a new start.
    fs::remove(record);
    // Answers the "DownloadPage" key with a file address, which is refused, and other keys with an
    // empty text.
    GetOnlineServices().QueryRedirectValue = [](const char*, const char* key, const char*) {
        return std::string(std::strcmp(key, "DownloadPage") == 0 ? "file:///etc/passwd" : "");
    };
    EXPECT_FALSE(OpenDownloadPage());
    // The `&` and `?` mean something to a shell, so the address must arrive whole, as a single
    // argument.
    GetOnlineServices().QueryRedirectValue = [](const char*, const char*, const char*) {
        return std::string("https://download.example/free?a=1&b=2");
    };
    EXPECT_TRUE(OpenDownloadPage());
    EXPECT_EQ(RecordedArguments(record), std::vector<std::string>{"https://download.example/free?a=1&b=2"});
}

namespace {

// An album component that takes files by extension; type codes by name.
class FakeAlbum : public IAlbumBridge {
public:
    bool IsComponentLoaded() override { return loaded; }
    // The extension decides whether a file is taken, the name which type code it gets. "type5.jpg"
    // is therefore accepted and still has code 5, the case the upload has to leave out.
    bool IsAcceptedMediaFile(const char* path, int* typeCode) override
    {
        const std::string p = path;
        *typeCode = p.find("type5") != std::string::npos ? 5 : 1;
        return p.ends_with(".jpg") || p.ends_with(".wmv");
    }
    void ShowUnsupportedMediaMessage() override { calls.push_back("unsupported"); }
    void AddFile(const char* path, int, int) override { calls.push_back(std::string("add ") + path); }
    void Run(uint32_t flags) override { calls.push_back("run " + std::to_string(flags)); }
    // The state is static because a new bridge is created through the hook and belongs to its
    // caller, so the test has no object of its own to ask.
    static inline bool loaded = true;
    static inline std::vector<std::string> calls;
    static inline std::vector<std::string> selection;
    static inline bool waiting = false;
};

} // namespace

TEST(OnlineAlbum, UploadTakesAcceptedFilesExceptTypesFiveAndSix)
{
    GetOnlineServices().CreateAlbumBridge = [](int) -> std::unique_ptr<IAlbumBridge> {
        return std::make_unique<FakeAlbum>();
    };
    // The wait cursor stands while the selection is read and asked about.
    GetShellServices().SetWaitCursor = [](bool on) { FakeAlbum::waiting = on; };
    // The selection is handed out only while the wait cursor is on. Code that read it before
    // setting the cursor would get an empty list and fail the first case.
    GetExplorerServices().GetExplorerSelectedFiles = [](std::vector<std::string>* files) {
        *files = FakeAlbum::waiting ? FakeAlbum::selection : std::vector<std::string>{};
    };
    struct Case {
        std::vector<std::string> selection;
        bool loaded;
        std::vector<std::string> calls;
    } cases[] = {
        {{"/m/a.jpg", "/m/b.mp3", "/m/c.wmv"}, true, {"add /m/a.jpg", "add /m/c.wmv", "run 3145729"}},
        {{"/m/type5.jpg"}, true, {"unsupported"}},
        {{"/m/a.jpg"}, false, {}},
    };
    // The first case drops b.mp3 for its extension and runs the album with the other two. The
    // second adds nothing, as its one file has type 5, and shows the message. The third stays
    // silent because the component is not loaded.
    for (const Case& c : cases) {
        FakeAlbum::selection = c.selection;
        FakeAlbum::loaded = c.loaded;
        FakeAlbum::calls.clear();
        UploadExplorerSelectionToAlbum(0, 1);
        EXPECT_EQ(FakeAlbum::calls, c.calls);
        // More than one call means that files were added and the album was run, which is true of
        // the first case alone; the lone message of the second does not count as a possible
        // upload.
        EXPECT_EQ(CanUploadExplorerSelectionToAlbum(0, nullptr), c.calls.size() > 1);
        EXPECT_FALSE(FakeAlbum::waiting);
    }
    // This is a plain TEST without a fixture to clean up, and the hooks are global, so they are
    // reset by hand.
    GetShellServices().SetWaitCursor = nullptr;
    GetOnlineServices().CreateAlbumBridge = nullptr;
    GetExplorerServices().GetExplorerSelectedFiles = nullptr;
    GetOnlineServices().QueryRedirectValue = nullptr;
    GetOnlineServices().ExportToOnlineAlbum = nullptr;
    GetOnlineServices().UpdateAlbumMovieCommand = nullptr;
    GetOnlineServices().UpdateAlbumRangeCommand = nullptr;
    GetMaintenanceServices().FindPhotoEditorProgram = nullptr;
    GetMaintenanceServices().RunLumedicStartDialog = nullptr;
    GetMainFrameServices().OpenPhotoEditorDownloadPage = nullptr;
    GetPictureServices().IsProtectedPicture = nullptr;
    GetMainFrameServices().ReportProgramStartError = nullptr;
    GetSettingsDialogServices().AskThenOpenSystemSettingsPage = nullptr;
    // Without a hook that creates the bridge the command is simply not available.
    EXPECT_FALSE(CanUploadExplorerSelectionToAlbum(0, nullptr));
}
