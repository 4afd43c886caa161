// The frame's news feed: the control on the top bar's opener, fed by the
// component from the loopback service's news, the control's messages as
// the frame answers them, and the item states handed to the settings when
// the frame closes; the online album's partners the frame lists when it is
// made.
#include "ConfigTestFixture.h"
#include "KeptServiceTables.h"
#include "LoopbackServer.h"
#include "ModelFixture.h"
#include "RequesterFixture.h"
#include "TestSupport.h"
#include "WindowScreenshot.h"

#include "mainframe/LinkActions.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/MainFrameMenus.h"

#include "core/InstallationFiles.h"
#include "core/UsageCounterServices.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/controls/UniButton.h"
#include "gui/composite/DropDownContainer.h"
#include "gui/composite/DropDownDialog.h"
#include "gui/newsfeed/NewsFeedControl.h"
#include "online/OrvexKeb.h"
#include "online/UploadCommands.h"
#include "platform/mfc/CmdTarget.h"
#include "shell/OnlineServices.h"
#include "shell/ReqZQGUI.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace tev::test;

namespace {

// Runs a real CMainFrame against a temporary installation and a local news server, and reads the
// results from the control, the settings and recorded side effects. SetUp replaces the frame's
// service hooks and writes the feed, but makes no frame: each test first writes its own
// installation strings and switches and then calls MakeFrame, because the first news request goes
// out while the frame is created. Posted commands and usage counts land in these two global lists
// and message boxes in the scripted answers, which the tests compare as text. TearDown closes a
// frame that is still open and then puts the settings back.
std::vector<std::string> g_feedPosted, g_feedCounted;

struct MainFrameNewsFeed : ModelFixture {
    // The base fixture comes first, then the hooks, then the temporary installation, and last the
    // feed and the item states a frame will read. If the port check fails, gtest skips the test
    // body but still runs TearDown, which therefore has to cope with no frame.
    void SetUp() override
    {
        ModelFixture::SetUp();
        RegisterSkinnedControlClasses();
        g_feedPosted.clear();
        g_feedCounted.clear();
        InstallProgramLinkActions();
        // Keeps the message number and wParam as decimal text and drops lParam. Nothing is really
        // posted, so a command such as WM_COMMAND with 34178 is seen as "273 34178" and never
        // carried out.
        GetMainFrameServices().PostToMainFrame = [](uint32_t m, uintptr_t w, intptr_t) {
            g_feedPosted.push_back(std::to_string(m) + " " + std::to_string(w));
        };
        // The group goes before the name, which gives entries such as "NEWSFEED NFCSaleClicked";
        // the three numbers of the call are not recorded.
        GetUsageCounterServices().CountUse = [](const char* name, const char* group, uint32_t, int32_t, int32_t) {
            g_feedCounted.push_back(std::string(group) + " " + name);
        };
        GetMainFrameServices().GetMainFrameHwnd = [] { return GetMainFrameHwnd(); };
        GetOnlineServices().GetAlbumComponentPath = [] { return BinaryDir() + "/app/orvexkeb.so"; };
        SetRequesterAnswers(&answers);
        // An installed program whose skin is the test's: the service's
        // address goes into its installation.
        namespace fs = std::filesystem;
        fs::create_directories(temp.Path() / "prog");
        // The skin is found beside the running test binary through /proc/self/exe, so the link
        // holds whatever the working directory is.
        fs::create_directory_symlink(fs::read_symlink("/proc/self/exe").parent_path() / "Bitmaps",
                                     temp.Path() / "prog/Bitmaps");
        WriteFileText(temp.Path() / "prog/tev4", "");
        WriteFileText(temp.Path() / "prog/Install.cfg",
                      "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n");
        fs::create_directories(temp.Path() / "machine/shared/ORVEX/TestProg");
        manager = std::make_unique<CConfigurationManager>((temp.Path() / "prog/tev4").c_str());
        factory = std::make_unique<FixedConfigManFactory>(manager.get());
        SetConfigManFactory(factory.get());
        ini = std::make_unique<CProfileProgramIni>(temp.Path() / "prog/tev4.ini");
        SetProgramIniAccess(ini.get());
        app.SetProgramIniPath((dir.Path() / "tev4.ini").c_str());
        ASSERT_GT(server.Port(), 0);
        Serve(kSale + kUpdate);
        // Item 9 counts as read before any frame exists. The extra bit 0x100 is there to show that
        // a state bit besides the read flag survives the trip through the collection and back.
        SaveSampleBase.NewsFeedItems = {{9, NEWS_STATE_READ | 0x100}};
    }
    // The frame goes before the hooks and the configuration it uses. A test may already have
    // closed it, hence the look at GetMainFrame. The saved item states are put back only
    // afterwards, since closing the frame writes its own states into SaveSampleBase and would
    // overwrite them.
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        if (GetMainFrame())
            frame->DestroyWindow();
        SetRequesterAnswers(nullptr);
        SetProgramIniAccess(nullptr);
        SetConfigManFactory(nullptr);
        RemoveProgramLinkActions();
        SetKebProgramFolder("");
        SaveSampleBase.NewsFeedSettings = savedSettings;
        SaveSampleBase.NewsFeedItems = savedItems;
        ModelFixture::TearDown();
    }
    // Call it after the installation strings and the news switch are set, for they are used while
    // the frame is made. A test may call it again after DestroyWindow; frame and news then point
    // to the new objects.
    void MakeFrame()
    {
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Create(nullptr, "tev4"));
        app.m_pMainWnd = frame; // the messages show on its thread
        // The width matters: at 1000 the top bar has room for the opener, at 800 it is hidden.
        frame->MoveWindow(0, 0, 1000, 600);
        frame->ShowWindow(SW_SHOW);
        news = frame->GetNewsFeed();
        ASSERT_NE(news, nullptr);
        PumpWindowMessages();
    }
    // Replaces the whole feed, so items left out of the new text are gone from the next answer. A
    // frame that is already open sees the change only when it asks again.
    void Serve(const std::string& items)
    {
        WriteFileText(dir.Path() / "news.xml", "<rss><channel>" + items + "</channel></rss>");
    }
    static constexpr const char* kSale =
        "<item><id>7</id><kind>3</kind><title>Sconto sui modelli</title>"
        "<link>https://shop.example/7</link></item>";
    static constexpr const char* kWorkshop =
        "<item><id>11</id><kind>1</kind><title>Consiglio</title>"
        "<link>https://example.org/tip</link></item>";
    // A std::string, unlike the two character pointers above, so that kSale + kUpdate is a string
    // concatenation; two pointers could not be added.
    static inline const std::string kUpdate =
        "<item><id>9</id><kind>2</kind><title>Nuova versione</title>"
        "<command>CMD_AUTOUPDATE</command></item>";
    // The box the frame showed since `before`, without its line breaks.
    std::string Shown(size_t before)
    {
        // `before` is the number of boxes seen earlier. No growth since then gives an empty
        // string, which a test can tell from a real message.
        if (answers.seen.size() <= before)
            return {};
        // If several boxes came up since then, only the last one is returned.
        std::string text = answers.seen.back().message;
        // Each break is cut out with nothing put in its place, so words on both sides stay apart
        // only if the message has a space there too: "a \r\nb" becomes "a b".
        for (size_t at; (at = text.find("\r\n")) != std::string::npos;)
            text.erase(at, 2);
        return text;
    }

    // First of the members, so it is constructed before SetUp touches the service tables and
    // destroyed after the other members.
    KeptServiceTables kept;
    TempDir dir;
    // Must stay below `dir`: members are initialised in the order of declaration and the server's
    // command line takes the folder's path. On destruction the server goes first, then the folder.
    LoopbackServer server{{PythonInterpreter(), SourceDir() + "/tests/support/online_server.py", dir.Path().string()}};
    TestApp app;
    std::unique_ptr<CConfigurationManager> manager;
    std::unique_ptr<FixedConfigManFactory> factory;
    std::unique_ptr<CProfileProgramIni> ini;
    ScriptedAnswers answers;
    // Both saved values are read while the fixture is constructed, before SetUp overwrites the
    // item states.
    int32_t savedSettings = SaveSampleBase.NewsFeedSettings;
    NewsFeedItemStates savedItems = SaveSampleBase.NewsFeedItems;
    CMainFrame* frame = nullptr;
    // Taken from the frame by MakeFrame and null until then; do not use it after the frame's
    // window is destroyed.
    CZQ_NewsFeedControl* news = nullptr;
};

} // namespace

TEST_F(MainFrameNewsFeed, TheServicesNewsFillTheCentreAndTheStatesGoBackAtClose)
{
    // Has to be written before MakeFrame, as the items expected below come from the request made
    // at creation.
    ASSERT_TRUE(WriteInstallationString(0x3000B, "WEB", "ServiceBaseURL", server.Url("").c_str()));
    Serve(kSale + kUpdate);
    MakeFrame();
    CWnd* opener = GetMainFrameDescendantWindow(int(ID_MAIN_LED));
    ASSERT_NE(opener, nullptr);
    EXPECT_TRUE(opener->IsWindowVisible());
    EXPECT_EQ(news->GetCenterItemCount(), 2) << "the first request went out at creation";
    EXPECT_EQ(news->GetUnreadCount(), 1) << "item 9 was read in an earlier run";
    EXPECT_TRUE(answers.seen.empty()) << "nobody asked: nothing is said";
    EXPECT_EQ(frame->GetNewsFeedToolText(), "Sconto sui modelli");

    // The user asks for news in the centre: the new item is told and counted.
    Serve(kSale + kUpdate + kWorkshop);
    // Stands for the user's own request, which is why a box appears this time while the delivery
    // at creation stayed silent.
    NewsViewEvent update;
    update.type = NEWS_VIEW_UPDATE;
    news->OnViewEvent(nullptr, &update);
    PumpWindowMessages();
    EXPECT_EQ(Shown(0), "Il tuo news center è stato aggiornato, clicca adesso su news per leggere le notizie.");
    // The list is not cleared between the two deliveries: items 7 and 9 come in both and are still
    // counted once each, and only item 11 adds an entry.
    EXPECT_EQ(g_feedCounted, (std::vector<std::string>{"NEWSFEED NFCSaleReceived", "NEWSFEED NFCUpdateReceived",
                                                       "NEWSFEED NFCWorkshopReceived"}));
    EXPECT_EQ(news->GetCenterItemCount(), 3);
    // Items 7 and 11 are unread; item 9 keeps its read state through the second delivery.
    EXPECT_EQ(news->GetUnreadCount(), 2);

    news->GetCollection()->FindById(7)->SetDeleted(true);
    // Closed here and not left to TearDown, because the states reach SaveSampleBase only at the
    // close.
    frame->DestroyWindow();
    EXPECT_EQ(SaveSampleBase.NewsFeedItems,
              (NewsFeedItemStates{{11, 0}, {7, NEWS_STATE_DELETED}, {9, NEWS_STATE_READ | 0x100}}))
        << "in the collection's order, the other bits kept";
}

// The partners come from the component's list on the loopback service, the
// name from the record's text; only when the installation asks for them.
TEST_F(MainFrameNewsFeed, TheAlbumsPartnersAreListedFromTheServiceWhenTheInstallationAsks)
{
    GetOnlineServices().CreateAlbumBridge = &CreateKebAlbumBridge;
    SetKebProgramFolder(BinaryDir() + "/app");
    ASSERT_TRUE(WriteInstallationString(0x3000B, "WEB", "ServiceBaseURL", server.Url("").c_str()));
    MakeFrame();
    EXPECT_TRUE(frame->GetCommands().GetPartners().empty()) << "not asked for";
    frame->DestroyWindow();

    // The list is made together with the frame, so the switch is written between two frames; an
    // open frame would not show the change.
    ASSERT_TRUE(WriteInstallationString(0x3000B, "WEB", "ShowImpersonatedKEBEntries", "1"));
    MakeFrame();
    std::vector<std::string> names, texts;
    for (const PartnerAccount& partner : frame->GetCommands().GetPartners()) {
        names.push_back(partner.name);
        texts.push_back(partner.entryText);
    }
    const std::vector<std::string> listed{"Carica su Vandrel", "Vandrel nel browser", "Media su Vandrel",
                                          "File & foto scelti"};
    EXPECT_EQ(names, listed);
    EXPECT_EQ(texts, listed);
    HMENU menu = ::CreatePopupMenu();
    // The name is given in lower case and still marks "Media su Vandrel", the third partner: the
    // match ignores case, and index 2 in the list is the command ID_FIRST_PARTNER + 2.
    AppendPartnerEntries(menu, frame->GetCommands().GetPartners(), "media su vandrel");
    EXPECT_EQ(::GetMenuState(menu, ID_FIRST_PARTNER + 2, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    ::DestroyMenu(menu);
    frame->DestroyWindow();

    // A service that cannot be reached lists none.
    ASSERT_TRUE(WriteInstallationString(0x3000B, "WEB", "ServiceBaseURL", "http://127.0.0.1:1"));
    // The switch for the partners is still on from the step before, so the empty list here is the
    // result of the failed connection alone.
    MakeFrame();
    EXPECT_TRUE(frame->GetCommands().GetPartners().empty());
}

TEST_F(MainFrameNewsFeed, WithTheNewsSwitchedOffTheOpenerIsHiddenAndNothingIsAsked)
{
    // Set before the frame is made. Switching the news off hides the button and refuses later
    // updates, but the request at creation still fills the centre with two items.
    SaveSampleBase.NewsFeedSettings = 1;
    ASSERT_TRUE(WriteInstallationString(0x3000B, "WEB", "NewsFeedURL", server.Url("/news").c_str()));
    MakeFrame();
    CWnd* opener = GetMainFrameDescendantWindow(int(ID_MAIN_LED));
    ASSERT_NE(opener, nullptr);
    EXPECT_FALSE(opener->IsWindowVisible());
    EXPECT_FALSE(news->Update(true)) << "switched off";
    EXPECT_EQ(news->GetCenterItemCount(), 2) << "the first request is made all the same";

    // The next screen's bar brings its own button: it stays hidden too, and
    // the centre hangs below it.
    frame->ShowTopBarOfMode(1);
    PumpWindowMessages();
    // Looked up again under the same identifier, since the old pointer belongs to the button of
    // the bar that was replaced.
    CWnd* next = GetMainFrameDescendantWindow(int(ID_MAIN_LED));
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->IsWindowVisible());
    // GetOpener gives the button's opener base, so the window is first cast to the button and then
    // to that base; comparing other base addresses of the same object could fail.
    EXPECT_EQ(news->GetOpener(), static_cast<CZQ_DropDownContainerOpener*>(dynamic_cast<CZQ_UniButton*>(next)));
}

TEST_F(MainFrameNewsFeed, OnABarTooNarrowForItTheOpenerStaysOffTheTabs)
{
    MakeFrame();
    CWnd* opener = GetMainFrameDescendantWindow(int(ID_MAIN_LED));
    ASSERT_NE(opener, nullptr);
    // Goes from narrow to wide and back, so the opener has to reappear and hide again on the same
    // window, not just start out right.
    for (const auto& [width, shown] : {std::pair{800, false}, std::pair{1000, true}, std::pair{780, false}}) {
        frame->MoveWindow(0, 0, width, 600);
        PumpWindowMessages();
        EXPECT_EQ(opener->IsWindowVisible() != FALSE, shown) << width;
    }
    // At the last width, 780, the button is hidden and yet the command is enabled: it follows the
    // button's enabled state, not its visibility.
    EXPECT_TRUE(IsCommandEnabled(frame, ID_MAIN_LED));
    opener->EnableWindow(FALSE);
    EXPECT_FALSE(IsCommandEnabled(frame, ID_MAIN_LED));
}

TEST_F(MainFrameNewsFeed, TheControlsMessagesAsTheFrameAnswersThem)
{
    // No feed address is written in this test, so the centre stays empty; the answers further down
    // depend on that.
    MakeFrame();
    struct Case {
        int32_t category, kind;
        const char* link;
        std::vector<std::string> counted, posted;
    } cases[] = {
        {NEWS_CATEGORY_SALE, NEWS_LINK_WEB_ADDRESS, "file:///etc/passwd", {"NEWSFEED NFCSaleClicked"}, {}},
        {NEWS_CATEGORY_WORKSHOP, 3, "https://example.org/", {"NEWSFEED NFCWorkshopClicked"}, {}},
        {NEWS_CATEGORY_WORKSHOP, NEWS_LINK_COMMAND, "cmd_open_cadrel", {"NEWSFEED NFCWorkshopClicked"}, {"273 34178"}},
        {NEWS_CATEGORY_UPDATE, NEWS_LINK_COMMAND, "CMD_UNKNOWN", {"NEWSFEED NFCUpdateClicked"}, {}},
    };
    // A click is counted by its category even when the link leads to no command. Only the third
    // row posts something: "cmd_open_cadrel" is recognised in lower case and becomes WM_COMMAND
    // (273) with 34178. The file address, the kind 3 link and the unknown command post nothing.
    for (const Case& c : cases) {
        g_feedCounted.clear();
        g_feedPosted.clear();
        // The frame frees the record it is handed (checked under the sanitizers).
        auto* record = new NewsFeedEventRecord{};
        record->category = c.category;
        record->kind = c.kind;
        std::snprintf(record->link, sizeof record->link, "%s", c.link);
        EXPECT_EQ(frame->SendMessage(kNewsFeedMessage, NEWS_NOTIFY_LINK, LPARAM(record)), 0);
        EXPECT_EQ(g_feedCounted, c.counted) << c.link;
        EXPECT_EQ(g_feedPosted, c.posted) << c.link;
    }
    g_feedCounted.clear();
    EXPECT_EQ(frame->SendMessage(kNewsFeedMessage, NEWS_NOTIFY_LINK, 0), E_FAIL) << "a click without its item";
    EXPECT_TRUE(g_feedCounted.empty());
    frame->SendMessage(kNewsFeedMessage, NEWS_NOTIFY_HELP, 5);
    // The 5 sent along comes back in 0x20005, which to_string writes in decimal as "HELP 131077".
    EXPECT_EQ(g_feedCounted, std::vector<std::string>{"HELP " + std::to_string(0x20005)});

    // No feed to ask: a delivery the user asked for brought nothing; one
    // nobody asked for says nothing.
    size_t before = answers.seen.size();
    frame->SendMessage(kNewsFeedMessage, NEWS_NOTIFY_DELIVERY,
                       NEWS_RESULT_RECEIVED | NEWS_RESULT_NEW_ITEM | NEWS_RESULT_BY_USER);
    EXPECT_EQ(Shown(before), "Non ci sono nuove notizie. Si prega di provare più tardi.") << "the centre is empty";
    // Taken anew, because the delivery above added a box and the next one must add none.
    before = answers.seen.size();
    frame->SendMessage(kNewsFeedMessage, NEWS_NOTIFY_DELIVERY, NEWS_RESULT_RECEIVED | NEWS_RESULT_NEW_ITEM);
    EXPECT_EQ(answers.seen.size(), before);
    EXPECT_EQ(frame->GetNewsFeedToolText(), "Non è disponibile nessun messaggio.");
    // The bar's button keeps its name, not a blank box, and the user's
    // request for news, which cannot go out, is answered.
    CWnd* opener = GetMainFrameDescendantWindow(int(ID_MAIN_LED));
    ASSERT_NE(opener, nullptr);
    CString caption;
    opener->GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "News");
    before = answers.seen.size();
    frame->SendMessage(kNewsFeedMessage, NEWS_NOTIFY_UPDATE, 0);
    EXPECT_EQ(Shown(before), "Non ci sono nuove notizie. Si prega di provare più tardi.") << "nothing to ask";

    // A delete is allowed: the answer byte stays 1.
    uint8_t answer = 1;
    // lParam carries the address of the caller's byte, so SendMessage is needed: the answer is
    // read right after the call.
    frame->SendMessage(kNewsFeedMessage, NEWS_NOTIFY_DELETE, LPARAM(&answer));
    EXPECT_EQ(answer, 1);
}

// A user's press on the top bar's button: the centre shows, below it.
TEST_F(MainFrameNewsFeed, PressingTheOpenerShowsTheCentreBelowIt)
{
    MakeFrame();
    auto* opener = dynamic_cast<CZQ_UniButton*>(GetMainFrameDescendantWindow(int(ID_MAIN_LED)));
    ASSERT_NE(opener, nullptr);
    CZQ_DropDownDialog* popup = news->GetView()->GetContainer()->GetPopupWindow();
    ASSERT_TRUE(popup && popup->GetSafeHwnd());
    // The popup window already exists once the frame is made; pressing only shows it.
    EXPECT_FALSE(::IsWindowVisible(popup->GetSafeHwnd()));
    // Reports the press to the opener base directly, without mouse messages.
    static_cast<CZQ_DropDownContainerOpener*>(opener)->NotifyPressed(int(ID_MAIN_LED));
    PumpWindowMessages();
    EXPECT_TRUE(::IsWindowVisible(popup->GetSafeHwnd()));
    EXPECT_TRUE(::IsWindowVisible(news->GetView()->GetDialog()->GetSafeHwnd())) << "the centre inside it too";
    RECT place{}, button{};
    ::GetWindowRect(popup->GetSafeHwnd(), &place);
    ::GetWindowRect(opener->GetSafeHwnd(), &button);
    EXPECT_EQ(place.top, button.bottom);
}
