// The about box, the companion-tool prompt and the installation's web
// links, on the offscreen screen.
#include "DialogScripts.h"
#include "ResourceIds.h"
#include "RequesterFixture.h"
#include "TestSupport.h"
#include "WindowPicture.h"
#include "core/HeadlessUiSink.h"
#include "core/ServiceCall.h"
#include "core/UiSink.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Compositor.h"
#include "shell/AboutBundle.h"
#include "shell/CompanionToolPrompt.h"
#include "shell/InstallationWebLink.h"
#include "shell/ProgramIni.h"
#include "shell/SaveSampleBase.h"
#include "transport/controls/HyperlinkStatic.h"
#include "tests/support/ConfigTestFixture.h"
#include "editing/MaintenanceServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <chrono>
#include <sys/stat.h>
#include <thread>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// What the replaced version query reports; each test sets it before it asks for the prompt.
CompanionToolInfo g_tool;

// Runs the prompt against a tool version chosen by the test, with settings kept in a temporary
// folder and message boxes caught by the sink. The version query is a program-wide hook, so
// TearDown clears it.
struct CompanionPromptTest : ::testing::Test {
    void SetUp() override
    {
        IsolateUserFolders(dir.Path());
        SetVirtualScreenSize(1024, 768);
        app.SetProgramIniPath((dir / "tev4.ini").c_str());
        GetMaintenanceServices().GetPhotoDesignerVersion = [] { return g_tool; };
    }
    void TearDown() override { GetMaintenanceServices().GetPhotoDesignerVersion = nullptr; }
    TempDir dir;
    TestApp app;
    HeadlessUiSink sink;
    // Declared after the sink it refers to: members are destroyed in reverse order, so the scope
    // ends while the sink still exists.
    UiSinkScope scope{sink};
};

} // namespace

TEST_F(CompanionPromptTest, RecentToolNeedsNoPrompt)
{
    // Each version number packs two 16-bit parts: 0x60000 is 6.0, and 0xE0000 is 14.0. 0xDFFFF is
    // the highest value below 14.0 and is still asked about. A first field of 1 needs no prompt
    // whatever the version, while 0 does.
    struct Case {
        CompanionToolInfo tool;
        int result;
    } cases[] = {
        {{2, 0x60000, 0xE0000}, 1}, // 6.0.14
        {{2, 0x70000, 0}, 1},
        {{1, 0, 0}, 1},
        {{2, 0x60000, 0xD0000}, IDCANCEL}, // 6.0.13 is asked about
        {{2, 0x60000, 0xDFFFF}, IDCANCEL},
        {{0, 0, 0}, IDCANCEL},
    };
    for (const Case& c : cases) {
        g_tool = c.tool;
        Scripted<CLumedicUpdateDlg> prompt;
        // The script runs when the prompt opens and cancels it, so IDCANCEL in the table means
        // "was asked" and 1 means "was not".
        prompt.script = [](auto& dialog) { dialog.EndDialog(IDCANCEL); };
        EXPECT_EQ(ShowLumedicUpdatePrompt(prompt), c.result) << std::hex << c.tool.versionLow;
    }
    // Cancelling brings no message box, not even in the last row with its tool of all zeros.
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

TEST_F(CompanionPromptTest, HiddenPromptClosesAtOnceAndAMissingToolIsStillReported)
{
    g_tool = {0, 0, 0};
    // The entry that a ticked box leaves behind, written by hand to start with the prompt already
    // hidden.
    app.WriteIniInt("Hidden Dialogs", "0x15c7", 1, nullptr);
    Scripted<CLumedicUpdateDlg> prompt;
    bool shown = false;
    prompt.script = [&](auto& dialog) {
        shown = true;
        dialog.EndDialog(IDCANCEL);
    };
    // 2 is IDCANCEL, the same answer as a cancelled prompt, but here the script never ran.
    EXPECT_EQ(ShowLumedicUpdatePrompt(prompt), 2);
    EXPECT_FALSE(shown);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("non è installato"), std::string::npos);
}

TEST_F(CompanionPromptTest, TickedBoxIsRememberedWhenConfirmed)
{
    // 5.0 is older than 6.0.14, so the prompt opens.
    g_tool = {2, 0x50000, 0};
    EXPECT_EQ(CLumedicUpdateDlg::HiddenKey(), "0x15c7");
    Scripted<CLumedicUpdateDlg> prompt;
    prompt.script = [&](auto& dialog) {
        std::vector<uint32_t> pixels;
        SIZE size{};
        EXPECT_TRUE(WriteWindowPng(dialog.m_hWnd, dir / "prompt.png", &pixels, &size));
        dialog.CheckDlgButton(IDC_COMPANION_DONT_SHOW, BST_CHECKED);
        // Goes through the dialog's own OK command, since that is where the tick is saved;
        // EndDialog(IDOK) would pass it by.
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(ShowLumedicUpdatePrompt(prompt), IDOK);
    EXPECT_EQ(app.GetIniInt("Hidden Dialogs", "0x15c7", 0), 1);
    // Set TEV_SCREENSHOTS to an existing folder to keep the picture. Without the variable nothing
    // is copied, and a folder that does not exist makes copy_file throw.
    if (const char* keep = std::getenv("TEV_SCREENSHOTS"))
        fs::copy_file(dir / "prompt.png", fs::path(keep) / "companion-prompt.png",
                      fs::copy_options::overwrite_existing);
}

std::vector<std::string> g_openedLinks;

TEST_F(CompanionPromptTest, AboutBoxShowsNameVersionAndLinks)
{
    g_openedLinks.clear();
    // Stands in for the real opener, so clicks are recorded and no browser or mail program starts.
    // It is reset after the dialog because it is shared by all links.
    CStaticUrl::SetAddressOpener([](const char* address) {
        g_openedLinks.push_back(address);
        return true;
    });
    // The dialog takes both its title and its product line from this shared name, which is emptied
    // again below for the tests that follow.
    std::strcpy(SaveSampleBase.ProgName, "Cinavo 4");
    Scripted<CAboutBundle> about;
    std::string title, product, version, mail;
    about.script = [&](auto& dialog) {
        CString text;
        dialog.GetWindowText(text);
        title = text.GetString();
        dialog.GetDlgItem(IDC_BUNDLE_PRODUCT)->GetWindowText(text);
        product = text.GetString();
        dialog.GetDlgItem(IDC_BUNDLE_VERSION)->GetWindowText(text);
        version = text.GetString();
        std::vector<uint32_t> pixels;
        SIZE size{};
        EXPECT_TRUE(WriteWindowPng(dialog.m_hWnd, dir / "about.png", &pixels, &size));
        EXPECT_EQ(dialog.LinkOf(IDC_BUNDLE_MAKER), kMakerSite);
        // The link carries "mailto:", while the text shown on the dialog is the bare address.
        EXPECT_EQ(dialog.LinkOf(IDC_BUNDLE_INFO_MAIL), std::string("mailto:") + kMakerInfoMail);
        EXPECT_EQ(dialog.LinkOf(IDC_BUNDLE_SUPPORT_SITE), "https://support.orvex.example/");
        // A click on a link opens its address; the shown text stays.
        for (int id : {IDC_BUNDLE_INFO_MAIL, IDC_BUNDLE_SUPPLIER_SITE, IDC_BUNDLE_SUPPORT_SITE})
            dialog.GetDlgItem(id)->SendMessage(WM_LBUTTONUP, 0, 0);
        dialog.GetDlgItem(IDC_BUNDLE_INFO_MAIL)->GetWindowText(text);
        mail = text.GetString();
        dialog.EndDialog(IDOK);
    };
    EXPECT_EQ(about.DoModal(), IDOK);
    CStaticUrl::SetAddressOpener(nullptr);
    // The order is that of the clicks; the maker's link is checked above but not clicked.
    EXPECT_EQ(g_openedLinks, (std::vector<std::string>{std::string("mailto:") + kMakerInfoMail, kBurnerSupplierSite,
                                                       "https://support.orvex.example/"}));
    SaveSampleBase.ProgName[0] = 0;
    EXPECT_EQ(title, "Informazioni su Cinavo 4");
    EXPECT_EQ(product, "Cinavo 4");
    EXPECT_EQ(version.rfind("Versione ", 0), 0u) << version;
    EXPECT_EQ(mail, kMakerInfoMail);
    if (const char* keep = std::getenv("TEV_SCREENSHOTS"))
        fs::copy_file(dir / "about.png", fs::path(keep) / "about-box.png", fs::copy_options::overwrite_existing);
}

namespace {

struct WebLinkTest : InstalledProgramTest {
    void SetUp() override
    {
        // The base comes first here and last in TearDown, because everything between uses the
        // folders it provides.
        InstalledProgramTest::SetUp();
        WriteFileText(Root("prog/Install.cfg"),
                      "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n"
                      "Tutorial=https://help.example/tutorial?x=1\nManual=missing.htm\n");
        fs::create_directories(Root("bin"));
        // The script writes its arguments, one to a line, to a temporary name and then renames the
        // file. Opened() waits for the final name, so it cannot read a half-written list.
        WriteFileText(Root("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + Root("opened.tmp") + "'\nmv '" +
                                                Root("opened.tmp") + "' '" + Root("opened.txt") + "'\n");
        chmod(Root("bin/xdg-open").c_str(), 0755);
        oldPath = std::getenv("PATH");
        // Put in front of the old value, so this xdg-open is found before an installed one and the
        // shell's other tools still work.
        setenv("PATH", (Root("bin") + ":" + oldPath).c_str(), 1);
        app = std::make_unique<CWinApp>("tev4");
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->LoadFrame(0));
        app->m_pMainWnd = frame;
    }
    void TearDown() override
    {
        // There is no delete: as in MFC, a frame window made with new frees itself when its window
        // is destroyed.
        frame->DestroyWindow();
        app->m_pMainWnd = nullptr;
        app.reset();
        setenv("PATH", oldPath.c_str(), 1);
        InstalledProgramTest::TearDown();
    }
    // The opener runs as a process of its own, so its file may come late. This looks up to 500
    // times, 10 ms apart, about 5 seconds, and returns an empty text if nothing came.
    std::string Opened()
    {
        for (int i = 0; i < 500 && !fs::exists(Root("opened.txt")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(Root("opened.txt")) ? ReadFileText(Root("opened.txt")) : "";
    }
    std::unique_ptr<CWinApp> app;
    CFrameWnd* frame = nullptr;
    std::string oldPath;
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
};

} // namespace

TEST_F(WebLinkTest, LinksOpenWhenTheyCanAndOtherwiseSayWhy)
{
    EXPECT_EQ(OpenInstallationWebLink("Nothing", 7362), 0) << "a key the configuration lacks stays silent";
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
    // missing.htm does not exist yet. A message number of 0 turns the failure into a silent 0,
    // while 7362 shows a box; the single box counted below belongs to the second call.
    EXPECT_EQ(OpenInstallationWebLink("Manual", 0), 0);
    EXPECT_EQ(OpenInstallationWebLink("Manual", 7362), IDOK);
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_EQ(OpenInstallationWebLink("Tutorial", 7362), kPageOpened);
    EXPECT_EQ(Opened(), "https://help.example/tutorial?x=1\n");
}

TEST_F(WebLinkTest, PageFilesOfTheConfigurationOpenAsFiles)
{
    // Asks for the place where the program itself will look, so the page is created exactly there.
    const std::string page = GetSharedConfigFilePath("missing.htm", 0);
    fs::create_directories(fs::path(page).parent_path());
    WriteFileText(page, "<html></html>");
    EXPECT_EQ(OpenInstallationWebLink("Manual", 7362), kPageOpened);
    // A page file is handed over as its full path, not as a web address.
    EXPECT_EQ(Opened(), page + "\n");
}
