// The online service pages against the service on 127.0.0.1: the user's web
// page dialog, the knowledge search and its dialog, the service links with
// the account's parameters, the media organiser, the registration and
// plug-in pages, and a file sent through the component. The browser is a
// stand-in opener that writes down what it was given.
#include "ChildPrograms.h"
#include "ConfigTestFixture.h"
#include "DialogSteps.h"
#include "InstalledSkin.h"
#include "LoopbackServer.h"
#include "RequesterFixture.h"
#include "ResourceIds.h"
#include "TestSupport.h"
#include "WindowScreenshot.h"
#include "core/HeadlessUiSink.h"
#include "core/ProgramLaunch.h"
#include "core/StringTable.h"
#include "online/KnowledgeDialog.h"
#include "online/MyWebpageDialog.h"
#include "online/OrvexKeb.h"
#include "online/ServicePages.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"
#include "platform/user/Window.h"
#include "shell/GlobalUserInterface.h"
#include "shell/HiddenDialogs.h"
#include "shell/ProgressDisplay.h"
#include "shell/ProgramIni.h"
#include "shell/UsageCounters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

struct PagesTestApp : CWinApp, CProgramIni {};

constexpr const char* kSentinel = "https://sentinel.example/";

class ServicePagesTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        ASSERT_GT(server.Port(), 0);
        fs::create_directories(Root("bin"));
        WriteFileText(Root("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + Root("opened.txt") + "'\n");
        fs::permissions(Root("bin/xdg-open"), fs::perms::owner_all);
        oldPath = std::getenv("PATH");
        setenv("PATH", (Root("bin") + ":" + oldPath).c_str(), 1);
        WriteFileText(Root("prog/Install.cfg"),
                      "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\nServiceBaseURL=" +
                          server.Url("") + "\nSyncURL=" + server.Url("") +
                          "\nmyPELTALink=https://pelta.example/p\nKEBRegisterURL=https://register.example/new\n"
                          "QIVURL=https://plugins.example/q\n");
        app.SetProgramIniPath(Root("prog/tev4.ini").c_str());
        InstalledSkin::LinkSkin(SourceDir() + "/resources/skin", Root("prog/Bitmaps"));
        RegisterSkinnedControlClasses();
        SetKebProgramFolder(BinaryDir() + "/app");
        CCRMSession::Reset();
    }
    void TearDown() override
    {
        SetKebProgramFolder("");
        setenv("PATH", oldPath.c_str(), 1);
        InstalledProgramTest::TearDown();
    }
    // Keeps the service's login with a nickname.
    void StoreLogin(int service, const char* email, const char* password, const char* nickname)
    {
        COrvexKeb bridge(0);
        ASSERT_TRUE(bridge.IsComponentLoaded()) << bridge.ErrorText();
        auto* accounts = bridge.QueryComponent<zqkeb::IZqKEBAccounts>(zqkeb::IID_IZqKEBAccounts);
        ASSERT_NE(accounts, nullptr);
        uint8_t key[128] = {};
        accounts->GetServiceKey(service, key, sizeof key);
        zqkeb::KebCredentials login{};
        login.size = sizeof login;
        std::strcpy(login.email, email);
        std::strcpy(login.password, password);
        std::strcpy(login.nickname, nickname);
        EXPECT_EQ(accounts->StoreLogin(&bridge, &login, key), S_OK);
        accounts->Release();
    }
    // What the opener was given, sorted, once the sentinel opened after
    // the calls under test came too.
    std::vector<std::string> Opened()
    {
        EXPECT_TRUE(OpenWebAddress(kSentinel));
        // The openers run side by side: the sentinel may be written before
        // an earlier address, so every opener must have ended too.
        EXPECT_TRUE(WaitUntil([&] {
            return fs::exists(Root("opened.txt")) &&
                   ReadFileText(Root("opened.txt")).find(kSentinel) != std::string::npos &&
                   LiveChildrenNamed("xdg-open") == 0;
        }));
        std::istringstream text(ReadFileText(Root("opened.txt")));
        std::vector<std::string> opened;
        for (std::string line; std::getline(text, line);)
            if (line != kSentinel)
                opened.push_back(line);
        std::sort(opened.begin(), opened.end());
        fs::remove(Root("opened.txt"));
        return opened;
    }
    std::string Log() { return fs::exists(received / "uploads.log") ? ReadFileText(received / "uploads.log") : ""; }
    static int Uses(const std::string& name)
    {
        int count = 0;
        for (const auto& [key, counter] : CCRMSession::Counters())
            if (key.rfind(name, 0) == 0 && counter.group == "ONLINE_SERVICES")
                count += counter.count;
        return count;
    }

    fs::path received = [this] {
        fs::create_directories(m_dir.Path() / "received");
        return m_dir.Path() / "received";
    }();
    LoopbackServer server{{PythonInterpreter(), SourceDir() + "/tests/support/online_server.py", received.string()}};
    PagesTestApp app;
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    std::string oldPath;
};

std::string EditText(HWND dialog, int id)
{
    char text[1024] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Ends the dialog as the buttons do.
void Press(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

struct WebpageProbe : CZqKEBMyWebpageDlg {
    using CZqKEBMyWebpageDlg::CZqKEBMyWebpageDlg;
    bool Ended() const { return m_nModalResult != -1; }
};

} // namespace

TEST_F(ServicePagesTest, TheWebPageComesFromTheAlbumWhenNoneIsKeptAndOpensOnOk)
{
    StoreLogin(zqkeb::KEB_ALBUM_SERVICE, "me@example.org", "right", "me");
    DialogSteps steps("Il mio Orvex Webseite Online", {[](HWND dialog) {
                          EXPECT_EQ(EditText(dialog, IDC_MY_WEBPAGE_URL), "https://pages.example/me");
                          EXPECT_NE(EditText(dialog, IDC_MY_WEBPAGE_PROMPT).find("Website Online"), std::string::npos);
                          PumpWindowMessages();
                          SaveWindowScreenshot(dialog, "my-webpage");
                          Press(dialog, IDOK);
                      }});
    OpenMyWebPage();
    EXPECT_EQ(steps.opened, 1);
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://pages.example/me"});
    EXPECT_EQ(app.GetIniText("kebz", "my_webpage", ""), "https://pages.example/me");
    EXPECT_NE(Log().find("login me@example.org ok"), std::string::npos) << Log();
    EXPECT_EQ(Uses("OpenMyWebPage"), 1);
}

TEST_F(ServicePagesTest, AKeptAddressShowsWithoutTheComponentAndOnlyAWebAddressEndsTheDialog)
{
    app.WriteIniText("kebz", "my_webpage", "https://kept.example/", nullptr);
    WebpageProbe dialog(nullptr);
    DialogSteps steps("Il mio Orvex Webseite Online", {[&](HWND window) {
                          EXPECT_EQ(EditText(window, IDC_MY_WEBPAGE_URL), "https://kept.example/");
                          for (const char* refused : {"   ", "", "file:///etc/passwd", "javascript:alert(1)"}) {
                              SetDlgItemText(window, IDC_MY_WEBPAGE_URL, refused);
                              Press(window, IDOK);
                              EXPECT_FALSE(dialog.Ended()) << "\"" << refused << "\"";
                          }
                          SetDlgItemText(window, IDC_MY_WEBPAGE_URL, "  https://typed.example/page \t");
                          Press(window, 34961);
                      }});
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(Log().find("login"), std::string::npos) << "the component was asked: " << Log();
    EXPECT_EQ(app.GetIniText("kebz", "my_webpage", ""), "https://typed.example/page");
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://typed.example/page"});

    WebpageProbe cancelled(nullptr);
    DialogSteps cancel("Il mio Orvex Webseite Online", {[](HWND window) { Press(window, IDCANCEL); }});
    EXPECT_EQ(cancelled.DoModal(), 1);
}

TEST_F(ServicePagesTest, ARefusedLoginLeavesTheWebPageToBeTyped)
{
    StoreLogin(zqkeb::KEB_ALBUM_SERVICE, "me@example.org", "wrong", "me");
    WebpageProbe dialog(nullptr);
    DialogSteps steps("Il mio Orvex Webseite Online", {[](HWND window) {
                          EXPECT_EQ(EditText(window, IDC_MY_WEBPAGE_URL), "");
                          Press(window, IDCANCEL);
                      }});
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(steps.opened, 1);
    EXPECT_NE(Log().find("login me@example.org refused"), std::string::npos) << Log();
    EXPECT_EQ(app.GetIniText("kebz", "my_webpage", ""), "");
}

TEST_F(ServicePagesTest, TheKnowledgeSearchTakesATermOnlyFromTheEditTheUserWentInto)
{
    struct Case {
        const char* name;
        bool enter;
        const char* typed;
        const char* expected;
    } cases[] = {
        {"never entered", false, "ignored", ""},
        {"entered and typed", true, "transizioni", "transizioni"},
        {"entered, nothing typed", true, nullptr, ""},
    };
    for (const Case& c : cases) {
        CZqKnowledgeDialog dialog(nullptr);
        DialogSteps steps("Cerca notizie e workshop...", {[&](HWND window) {
                              EXPECT_EQ(EditText(window, IDC_KNOWLEDGE_TERM), "Inserisci quà l'oggetto della ricerca:");
                              if (c.enter) {
                                  SetFocus(GetDlgItem(window, IDC_KNOWLEDGE_TERM));
                                  EXPECT_EQ(EditText(window, IDC_KNOWLEDGE_TERM), "") << c.name;
                              }
                              if (c.typed)
                                  SetDlgItemText(window, IDC_KNOWLEDGE_TERM, c.typed);
                              if (c.enter) { // a later visit keeps what was typed
                                  SetFocus(GetDlgItem(window, IDOK));
                                  SetFocus(GetDlgItem(window, IDC_KNOWLEDGE_TERM));
                                  EXPECT_EQ(EditText(window, IDC_KNOWLEDGE_TERM), c.typed ? c.typed : "") << c.name;
                              }
                              if (c.enter && c.typed) {
                                  PumpWindowMessages();
                                  SaveWindowScreenshot(window, "knowledge-search");
                              }
                              Press(window, IDOK);
                          }});
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.name;
        EXPECT_EQ(dialog.SearchTerm(), c.expected) << c.name;
    }
}

TEST_F(ServicePagesTest, TheKnowledgeBaseSearchesATypedWordAndOpensThePagesOfTheOtherKinds)
{
    {
        DialogSteps steps("Cerca notizie e workshop...",
                          {[](HWND window) { Press(window, IDCANCEL); }, [](HWND window) { Press(window, IDOK); }});
        OpenKnowledgeBase(1); // cancelled
        OpenKnowledgeBase(1); // OK without a term
        EXPECT_EQ(steps.opened, 2);
    }
    EXPECT_EQ(Log().find("knowledge"), std::string::npos) << Log();
    EXPECT_EQ(Uses("OpenKnowledgeBase"), 0);
    {
        DialogSteps steps("Cerca notizie e workshop...", {[](HWND window) {
                              SetFocus(GetDlgItem(window, IDC_KNOWLEDGE_TERM));
                              SetDlgItemText(window, IDC_KNOWLEDGE_TERM, "dissolvenza & musica");
                              Press(window, IDOK);
                          }});
        OpenKnowledgeBase(1);
    }
    OpenKnowledgeBase(3);
    EXPECT_NE(Log().find("knowledge 1 dissolvenza & musica\n"), std::string::npos) << Log();
    EXPECT_NE(Log().find("knowledge 3 \n"), std::string::npos) << Log();
    EXPECT_EQ(Opened(), (std::vector<std::string>{"https://knowledge.example/1?q=dissolvenza%20%26%20musica",
                                                  "https://knowledge.example/3?q="}));
    EXPECT_EQ(Uses("OpenKnowledgeBase"), 2);
}

TEST_F(ServicePagesTest, ServiceLinksCarryTheAccountsParametersOnlyToSealedAddresses)
{
    StoreLogin(kServiceLinkWebsite, "anna@example.org", "pw", "anna");
    struct Case {
        int kind;
        const char* counter;
        const char* opened; // null: nothing opens
    } cases[] = {
        {6, "OpenWebsiteServiceLink", "https://site.example/6?client=tev4%20album&user=anna&service=6"},
        // Plain http to another machine: the address opens bare.
        {8, "OpenBlogServiceLink", "http://plain.example/blog"},
        // The service names no address: the installation's link.
        {10, "OpenMyPELTALink", "https://pelta.example/p?client=tev4%20album&user=&service=10"},
        // Neither names one: nothing opens and the user is told; the use still counts.
        {12, "OpenPhotoBookLink", nullptr},
        {14, "OpenMusicShopLink", "https://shop.example/14?client=tev4%20album&user=&service=14"},
    };
    for (const Case& c : cases) {
        HeadlessUiSink sink;
        UiSinkScope scope(sink);
        OpenServiceLink(c.kind);
        EXPECT_EQ(Opened(), c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{}) << c.kind;
        EXPECT_EQ(sink.Events(UiEventKind::Box).size(), c.opened ? 0u : 1u) << c.kind;
        EXPECT_EQ(Uses(c.counter), 1) << c.kind;
        EXPECT_NE(Log().find("connection " + std::to_string(c.kind) + " "), std::string::npos) << c.kind;
    }
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    OpenServiceLink(7); // no link of that kind
    EXPECT_EQ(Opened(), std::vector<std::string>{});
    ASSERT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_EQ(sink.Events(UiEventKind::Box)[0].text, "Questa funzione non è ancora disponibile.");
}

TEST_F(ServicePagesTest, TheMediaOrganiserRegistrationAndPlugInPagesOpen)
{
    StoreLogin(zqkeb::KEB_ALBUM_SERVICE, "me@example.org", "right", "me");
    OpenOnlineVandrel();
    EXPECT_NE(Log().find("login me@example.org ok\nvandrel\n"), std::string::npos) << Log();
    EXPECT_EQ(Uses("OnOpenOnlineVandrel"), 1);
    OpenRegisterPage(nullptr);
    OpenRegisterPage("https://other.example/register");
    OpenRegisterPage("file:///etc/passwd");
    OpenVideoPluginsPage();
    const std::vector<std::string> opened = Opened();
    ASSERT_EQ(opened.size(), 4u) << ::testing::PrintToString(opened);
    EXPECT_EQ(opened[0], "https://other.example/register");
    EXPECT_TRUE(std::regex_match(
        opened[1],
        std::regex(R"(https://plugins\.example/q\?prodid=%2fvideo%2fcinavo%2fstd&version=\d+\.\d+\.\d+\.\d+)")))
        << opened[1];
    EXPECT_EQ(opened[2], "https://register.example/new");
    EXPECT_EQ(opened[3], "https://vandrel.example/organiser");
    EXPECT_EQ(Uses("OpenVirtualDubPlugins"), 1);
}

// What the bridge answers the component while it works for the media
// organiser: the link table's mandant, the program's progress callback, and
// always to go on.
TEST_F(ServicePagesTest, TheBridgeGivesTheComponentItsMandantAndLetsItGoOn)
{
    WriteFileText(Root("prog/Install.cfg"),
                  "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n"
                  "keb_mandant=m1\n");
    COrvexKeb bridge(0);
    void* found = nullptr;
    ASSERT_EQ(bridge.QueryInterface(zqkeb::IID_IZqKEBCB_SyncInfo, &found), S_OK);
    auto* sync = static_cast<zqkeb::IZqKEBCB_SyncInfo*>(found);
    char mandant[8] = {};
    EXPECT_EQ(sync->GetMandant(mandant, sizeof mandant), S_OK);
    EXPECT_STREQ(mandant, "m1");
    EXPECT_EQ(sync->GetMandant(mandant, 2), TYPE_E_BUFFERTOOSMALL);
    EXPECT_EQ(sync->GetMandant(mandant, 3), S_OK) << "the text and its end just fit";
    EXPECT_EQ(sync->GetMandant(nullptr, 8), E_INVALIDARG);
    EXPECT_EQ(sync->CheckContinue(0, 0), S_OK);
    EXPECT_EQ(sync->CheckContinuePaint(5, 10), S_OK);
    EXPECT_EQ(sync->GetProgressCallback(nullptr), E_FAIL);
    void* progress = nullptr;
    EXPECT_EQ(sync->GetProgressCallback(&progress), S_OK);
    EXPECT_EQ(progress, static_cast<IZQUserInterfaceCallback*>(&GetGlobalUserInterface()));
    WriteFileText(Root("prog/Install.cfg"), "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n");
    EXPECT_EQ(sync->GetMandant(mandant, sizeof mandant), E_FAIL) << "none in the link table";
}

TEST_F(ServicePagesTest, AZippedFileSentThroughTheComponentArrivesWhole)
{
    const fs::path log = m_dir.Path() / "crash/CrashLog.zip";
    fs::create_directories(log.parent_path());
    ASSERT_EQ(
        RunCommand({PythonInterpreter(), "-c",
                    "import sys, zipfile\n"
                    "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr('tev4.log', 'crash at 0x1234\\n' * 50)",
                    log.string()})
            .exitCode,
        0);
    EXPECT_TRUE(SendFileThroughComponent(log.c_str(), server.Url("/sendfile").c_str(), "", "Non inviato."));
    const std::string digest = RunCommand({"sha256sum", log.string()}).output.substr(0, 64);
    EXPECT_NE(Log().find("sendfile CrashLog.zip " + digest), std::string::npos) << Log();
    // Plain http to another machine is refused; the failure is told.
    EXPECT_FALSE(SendFileThroughComponent(log.c_str(), "http://example.org/sendfile", "Inviato.", "Non inviato."));
    EXPECT_FALSE(SendFileThroughComponent("", server.Url("/sendfile").c_str(), "Inviato.", "Non inviato."));
    std::vector<std::string> boxes;
    for (const UiEvent& event : sink.Events(UiEventKind::Box))
        boxes.push_back(event.text);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Non inviato."), 1) << ::testing::PrintToString(boxes);
}

// Once sent, the success message is told on the main window's requester with
// its OK button and a box to hide it; ticked, it stays away the next time,
// while a failure is still told.
TEST_F(ServicePagesTest, ASentFilesSuccessIsToldUntilTheUserHidesIt)
{
    const fs::path log = m_dir.Path() / "CrashLog.zip";
    WriteFileText(log, "PK\x05\x06" + std::string(18, '\0'));
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, "STATIC", "tev4", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100}, nullptr, 0));
    app.m_pMainWnd = &main;
    ScriptedAnswers script;
    IRequesterAnswers* before = SetRequesterAnswers(&script);
    script.Queue({Press(1, 1)});
    EXPECT_TRUE(SendFileThroughComponent(log.c_str(), server.Url("/sendfile").c_str(), "Inviato.", "Non inviato."));
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].message, "Inviato.");
    EXPECT_EQ(script.seen[0].captions[0], FindStringTableText(2719));
    EXPECT_FALSE(script.seen[0].shown[1]) << "one button";
    EXPECT_TRUE(script.seen[0].style & ReqStyle::Check);
    EXPECT_EQ(script.seen[0].icon, 32516u) << "the information icon";

    EXPECT_TRUE(SendFileThroughComponent(log.c_str(), server.Url("/sendfile").c_str(), "Inviato.", "Non inviato."));
    EXPECT_EQ(script.seen.size(), 1u) << "hidden by the user";
    // Kept under a key of fixed text: a build from any folder finds it.
    const std::string key = RunCommand({PythonInterpreter(), "-c",
                                        "import hashlib; print(hashlib.md5(b'ServicePages3929').hexdigest(), end='')"})
                                .output;
    EXPECT_EQ(app.GetIniInt(kHiddenDialogsSection, key.c_str(), -9), 9);
    const std::string sent = Log();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\n'), 2) << sent << "both sent";
    EXPECT_FALSE(SendFileThroughComponent(log.c_str(), "http://example.org/sendfile", "Inviato.", "Non inviato."));
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Non inviato.");
    SetRequesterAnswers(before);
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

namespace {

// Notes the component's progress calls; its steps fail from the given one on.
struct ProgressNotes : zqkeb::IZqKEBCB_ActionStatusInfo {
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid != zqkeb::IID_IZqKEBCB_ActionStatusInfo)
            return *object = nullptr, E_NOINTERFACE;
        *object = static_cast<zqkeb::IZqKEBCB_ActionStatusInfo*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 0; }
    HRESULT Reserved3(void*) override { return E_NOTIMPL; }
    HRESULT BeginProgress(int32_t total, int32_t) override
    {
        return calls.push_back("begin " + std::to_string(total)), S_OK;
    }
    HRESULT StepProgress(int32_t step, int32_t) override
    {
        moved += step;
        return ++steps >= failFrom ? E_FAIL : S_OK;
    }
    HRESULT EndProgress() override { return calls.push_back("end"), S_OK; }
    HRESULT SetStatusText(const char*) override { return S_OK; }
    std::vector<std::string> calls;
    int steps = 0, moved = 0, failFrom = 1 << 30;
};

} // namespace

// The component tells how far a file it sends has gone; a failing step
// stops the transfer and the send fails.
TEST_F(ServicePagesTest, TheComponentTellsASendsProgressAndStopsWhenAStepFails)
{
    const fs::path file = m_dir.Path() / "CrashLog.zip";
    WriteFileText(file, std::string(3 << 20, 'x'));
    COrvexKeb bridge(0);
    KebPart<zqkeb::IZqKEBWebAccess> web(bridge.QueryComponent<zqkeb::IZqKEBWebAccess>(zqkeb::IID_IZqKEBWebAccess));
    ASSERT_TRUE(web);
    ProgressNotes notes;
    EXPECT_EQ(web->SendFile(server.Url("/sendfile").c_str(), file.c_str(), &notes, 0, 3), S_OK);
    EXPECT_EQ(notes.calls, (std::vector<std::string>{"begin 100", "end"}));
    EXPECT_EQ(notes.moved, 100);
    EXPECT_NE(Log().find("sendfile CrashLog.zip"), std::string::npos) << Log();

    fs::remove(received / "uploads.log");
    ProgressNotes stopping;
    stopping.failFrom = 1;
    EXPECT_EQ(web->SendFile(server.Url("/sendfile").c_str(), file.c_str(), &stopping, 0, 3), E_ABORT);
    EXPECT_EQ(stopping.steps, 1);
    EXPECT_EQ(stopping.calls, (std::vector<std::string>{"begin 100", "end"}));
    EXPECT_EQ(Log(), "") << "nothing arrived";

    // Without a progress interface the file goes all the same, and a
    // refusal of the service is still a failure.
    EXPECT_EQ(web->SendFile(server.Url("/sendfile").c_str(), file.c_str(), nullptr, 0, 3), S_OK);
    EXPECT_NE(Log().find("sendfile CrashLog.zip"), std::string::npos) << Log();
    EXPECT_EQ(web->SendFile(server.Url("/nowhere").c_str(), file.c_str(), nullptr, 0, 3), E_FAIL);
    EXPECT_EQ(web->SendFile(server.Url("/nowhere").c_str(), file.c_str(), &notes, 0, 3), E_FAIL);
}

// The bridge puts the component's progress on the program's display: steps
// add up, and Escape held down fails the step.
TEST_F(ServicePagesTest, TheBridgeShowsTheComponentsProgressAndFailsAStepOnEscape)
{
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, "STATIC", "tev4", WS_POPUP | WS_VISIBLE, {0, 0, 400, 300}, nullptr, 0));
    InstallProgressDisplay(&main);
    COrvexKeb bridge(0);
    void* found = nullptr;
    ASSERT_EQ(bridge.QueryInterface(zqkeb::IID_IZqKEBCB_ActionStatusInfo, &found), S_OK);
    auto* status = static_cast<zqkeb::IZqKEBCB_ActionStatusInfo*>(found);
    EXPECT_EQ(status->BeginProgress(10, 0), S_OK);
    EXPECT_EQ(status->StepProgress(4, 0), S_OK);
    EXPECT_EQ(status->StepProgress(4, 0), S_OK);
    PumpWindowMessages();
    EXPECT_TRUE(GetProgressDisplayState().open);
    EXPECT_EQ(GetProgressDisplayState().percent, 80);
    InjectKey(VK_ESCAPE, true);
    EXPECT_EQ(status->StepProgress(1, 0), E_FAIL);
    InjectKey(VK_ESCAPE, false);
    GetAsyncKeyState(VK_ESCAPE); // the press is seen once more, then no longer
    EXPECT_EQ(status->StepProgress(1, 0), S_OK);
    PumpWindowMessages();
    EXPECT_EQ(GetProgressDisplayState().percent, 90);
    EXPECT_EQ(status->EndProgress(), S_OK);
    EXPECT_EQ(status->Reserved3(nullptr), E_NOTIMPL);
    RemoveProgressDisplay();
    main.DestroyWindow();
}
