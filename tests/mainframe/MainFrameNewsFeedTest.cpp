// The frame's news feed from python's http.server on 127.0.0.1: the top
// bar's opener and the news centre it opens, an update that fills the
// centre, counts and tells, paging, running and clearing the messages, and
// the control's events as the frame answers them.
#include "KeptServiceTables.h"
#include "NewsFeedItems.h"
#include "LoopbackServer.h"
#include "ModelFixture.h"
#include "RequesterFixture.h"
#include "TestSupport.h"
#include "WindowScreenshot.h"

#include "mainframe/LinkActions.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/NewsFeedControl.h"

#include "core/UsageCounterServices.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/dialogs/BeautyDialog.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/win32/Errors.h"
#include "shell/ReqZQGUI.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int IDC_NEWS_CATEGORY = 100, IDC_NEWS_TEXT = 101, IDC_NEWS_LINK = 102, IDC_NEWS_NEXT = 104,
              IDC_NEWS_CLEAR = 105, IDC_NEWS_REFRESH = 106;

std::vector<std::string> g_posted, g_counted;

struct MainFrameNewsFeed : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        RegisterSkinnedControlClasses();
        g_posted.clear();
        g_counted.clear();
        InstallProgramLinkActions();
        GetMainFrameServices().PostToMainFrame = [](uint32_t m, uintptr_t w, intptr_t) {
            g_posted.push_back(std::to_string(m) + " " + std::to_string(w));
        };
        GetUsageCounterServices().CountUse = [](const char* name, const char* group, uint32_t, int32_t, int32_t) {
            g_counted.push_back(std::string(group) + " " + name);
        };
        GetMainFrameServices().GetMainFrameHwnd = [] { return GetMainFrameHwnd(); };
        SetRequesterAnswers(&answers);
        app.SetProgramIniPath((dir.Path() / "tev4.ini").c_str());
        ASSERT_GT(server.Port(), 0);
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        if (GetMainFrame())
            frame->DestroyWindow();
        SetRequesterAnswers(nullptr);
        RemoveProgramLinkActions();
        SaveSampleBase.NewsFeedSettings = savedSettings;
        ModelFixture::TearDown();
    }
    void MakeFrame()
    {
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Create(nullptr, "tev4"));
        app.m_pMainWnd = frame; // the messages show on its thread
        frame->MoveWindow(0, 0, 1000, 600);
        frame->ShowWindow(SW_SHOW);
        news = frame->GetNewsFeed();
        ASSERT_NE(news, nullptr);
        news->SetFeedAddress(server.Url("/feed.xml"));
    }
    void Serve(const std::string& text) { std::ofstream(dir.Path() / "feed.xml", std::ios::binary) << text; }
    // Fetched and answered: the message box the update showed, if any.
    std::string Update()
    {
        const size_t before = answers.seen.size();
        EXPECT_TRUE(news->Synchronise(true));
        for (int i = 0; i < 1000 && answers.seen.size() == before; ++i) {
            PumpWindowMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return answers.seen.size() > before ? Unwrapped(answers.seen.back().message) : std::string();
    }
    // The box's text without the breaks of its wrapped lines.
    static std::string Unwrapped(std::string text)
    {
        for (size_t at; (at = text.find("\r\n")) != std::string::npos;)
            text.erase(at, 2);
        return text;
    }
    std::string CentreText(int id)
    {
        char text[512] = {};
        ::GetWindowText(::GetDlgItem(news->GetNewsCentre()->GetSafeHwnd(), id), text, sizeof text);
        return text;
    }
    bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(news->GetNewsCentre()->GetSafeHwnd(), id)) != FALSE; }
    void Click(int id)
    {
        const HWND centre = news->GetNewsCentre()->GetSafeHwnd();
        ::SendMessage(centre, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(centre, id)));
        PumpWindowMessages();
    }

    KeptServiceTables kept;
    tev::test::TempDir dir;
    tev::test::LoopbackServer server{
        {"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", dir.Path().string()}};
    tev::test::TestApp app;
    tev::test::ScriptedAnswers answers;
    int32_t savedSettings = SaveSampleBase.NewsFeedSettings;
    CMainFrame* frame = nullptr;
    CTopBarNewsFeedControl* news = nullptr;
};

} // namespace

TEST_F(MainFrameNewsFeed, TheOpenerOpensTheNewsCentreWhichSaysThereIsNoNewsYet)
{
    MakeFrame();
    CWnd* opener = GetMainFrameDescendantWindow(int(ID_MAIN_LED));
    ASSERT_NE(opener, nullptr);
    EXPECT_TRUE(opener->IsWindowVisible());
    EXPECT_EQ(frame->GetNewsFeedToolText(), "Non è disponibile nessun messaggio.");
    EXPECT_FALSE(news->IsOpen()) << "closed after its start";

    frame->SendMessage(kOpenNewsCentreMessage);
    EXPECT_TRUE(news->IsOpen());
    EXPECT_EQ(CentreText(IDC_NEWS_CATEGORY), "News");
    EXPECT_EQ(CentreText(IDC_NEWS_TEXT), "Aggiorna News per riceverne nuove o cerca nell'Aiuto altre informazione.");
    EXPECT_EQ(CentreText(IDC_NEWS_LINK), "Avanti");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(news->GetNewsCentre()->GetSafeHwnd(), IDC_NEWS_LINK)));

    // The opener's command is enabled while the opener is.
    EXPECT_TRUE(IsCommandEnabled(frame, ID_MAIN_LED));
    opener->EnableWindow(FALSE);
    EXPECT_FALSE(IsCommandEnabled(frame, ID_MAIN_LED));

    // Asked for news without a feed to ask: nothing new.
    news->SetFeedAddress("");
    Click(IDC_NEWS_REFRESH);
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(Unwrapped(answers.seen[0].message), "Non ci sono nuove notizie. Si prega di provare più tardi.");
}

TEST_F(MainFrameNewsFeed, SettingsBitZeroHidesTheOpener)
{
    SaveSampleBase.NewsFeedSettings = 1;
    MakeFrame();
    CWnd* opener = GetMainFrameDescendantWindow(int(ID_MAIN_LED));
    ASSERT_NE(opener, nullptr);
    EXPECT_FALSE(opener->IsWindowVisible());
    EXPECT_FALSE(news->IsOpenerShown());
}

TEST_F(MainFrameNewsFeed, OnABarTooNarrowForItTheOpenerStaysOffTheTabs)
{
    MakeFrame();
    CWnd* opener = GetMainFrameDescendantWindow(int(ID_MAIN_LED));
    ASSERT_NE(opener, nullptr);
    for (const auto& [width, shown] : {std::pair{800, false}, std::pair{1000, true}, std::pair{780, false}}) {
        frame->MoveWindow(0, 0, width, 600);
        PumpWindowMessages();
        EXPECT_EQ(opener->IsWindowVisible() != FALSE, shown) << width;
        EXPECT_EQ(news->IsOpenerShown(), shown) << width;
    }
}

TEST_F(MainFrameNewsFeed, AnUpdateFillsTheCentreAndItsMessagesArePagedRunAndCleared)
{
    Serve(Feed(Item("Sconto sui modelli", "sale", "link", "https://example.org/sale") +
               Item("Nuova versione", "update", "command", "CMD_AUTOUPDATE")));
    MakeFrame();
    EXPECT_EQ(Update(), "Il tuo news center è stato aggiornato, clicca adesso su news per leggere le notizie.");
    EXPECT_EQ(g_counted, (std::vector<std::string>{"NEWSFEED NFCSaleReceived", "NEWSFEED NFCUpdateReceived"}));
    EXPECT_EQ(frame->GetNewsFeedToolText(), "Sconto sui modelli");
    EXPECT_EQ(Update(), "Non ci sono nuove notizie. Si prega di provare più tardi.") << "nothing new the second time";

    frame->SendMessage(kOpenNewsCentreMessage);
    EXPECT_EQ(CentreText(IDC_NEWS_CATEGORY), "Offerte");
    EXPECT_EQ(CentreText(IDC_NEWS_TEXT), "Sconto sui modelli");
    EXPECT_TRUE(Enabled(IDC_NEWS_NEXT));
    Click(IDC_NEWS_NEXT);
    EXPECT_EQ(CentreText(IDC_NEWS_CATEGORY), "Support");
    EXPECT_EQ(CentreText(IDC_NEWS_TEXT), "Nuova versione");
    EXPECT_FALSE(Enabled(IDC_NEWS_NEXT)) << "the last message";
    EXPECT_EQ(frame->GetNewsFeedToolText(), "Nuova versione");

    g_counted.clear();
    Click(IDC_NEWS_LINK);
    EXPECT_EQ(g_counted, std::vector<std::string>{"NEWSFEED NFCUpdateClicked"});
    EXPECT_EQ(g_posted, std::vector<std::string>{"273 34181"}) << "the item's command runs the online update";

    // Both were shown: clearing leaves none, and the next update leaves them out.
    EXPECT_TRUE(Enabled(IDC_NEWS_CLEAR));
    Click(IDC_NEWS_CLEAR);
    EXPECT_FALSE(news->HasMessages());
    EXPECT_FALSE(Enabled(IDC_NEWS_CLEAR)) << "nothing left to clear";
    EXPECT_EQ(frame->GetNewsFeedToolText(), "Non è disponibile nessun messaggio.");
    EXPECT_EQ(Update(), "Non ci sono nuove notizie. Si prega di provare più tardi.");
    EXPECT_FALSE(news->HasMessages());
}

// What was shown counts for the feed it was shown in: a message fetched
// later, at the place of one shown before, is not cleared unseen.
TEST_F(MainFrameNewsFeed, AMessageFetchedLaterIsNotClearedBeforeItIsShown)
{
    Serve(Feed(Item("Sconto sui modelli", "sale", "link", "https://example.org/sale")));
    MakeFrame();
    Update();
    frame->SendMessage(kOpenNewsCentreMessage);
    ASSERT_EQ(CentreText(IDC_NEWS_TEXT), "Sconto sui modelli");
    Serve(Feed(Item("Nuova versione", "update", "command", "CMD_AUTOUPDATE") +
               Item("Sconto sui modelli", "sale", "link", "https://example.org/sale")));
    Update();
    Click(IDC_NEWS_CLEAR);
    ASSERT_TRUE(news->HasMessages());
    EXPECT_EQ(frame->GetNewsFeedToolText(), "Nuova versione");
}

TEST_F(MainFrameNewsFeed, TheFirstNewsTimerFetchesTheFeedQuietlyOnce)
{
    Serve(Feed(Item("Consiglio", "workshop", "link", "https://example.org/tip")));
    MakeFrame();
    frame->SendMessage(WM_TIMER, CMainFrame::kNewsTimer);
    for (int i = 0; i < 1000 && !news->HasMessages(); ++i) {
        PumpWindowMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(news->HasMessages());
    EXPECT_EQ(frame->GetNewsFeedToolText(), "Consiglio");
    EXPECT_TRUE(answers.seen.empty()) << "nobody asked: nothing is said";
    EXPECT_TRUE(g_counted.empty());
    // The timer has ended.
    EXPECT_FALSE(::KillTimer(frame->GetSafeHwnd(), CMainFrame::kNewsTimer));
}

TEST_F(MainFrameNewsFeed, TheControlsEventsAsTheFrameAnswersThem)
{
    MakeFrame();
    const NewsItem file{NEWS_SALE, NEWS_OPEN_LINK, "file:///etc/passwd"};
    const NewsItem other{NEWS_WORKSHOP, 3, "https://example.org/"};
    const NewsItem command{NEWS_WORKSHOP, NEWS_RUN_COMMAND, "cmd_open_cadrel"};
    struct Case {
        WPARAM event;
        const NewsItem* item;
        LRESULT answer;
        std::vector<std::string> counted, posted;
    } cases[] = {
        {NEWS_EVENT_ITEM_CLICKED, nullptr, E_FAIL, {}, {}},
        {NEWS_EVENT_ITEM_CLICKED, &file, 0, {"NEWSFEED NFCSaleClicked"}, {}},
        {NEWS_EVENT_ITEM_CLICKED, &other, 0, {"NEWSFEED NFCWorkshopClicked"}, {}},
        {NEWS_EVENT_ITEM_CLICKED, &command, 0, {"NEWSFEED NFCWorkshopClicked"}, {"273 34178"}},
        {2, &command, 0, {}, {}},
    };
    for (const Case& c : cases) {
        g_counted.clear();
        g_posted.clear();
        EXPECT_EQ(frame->SendMessage(kNewsFeedEventMessage, c.event, LPARAM(c.item)), c.answer) << c.event;
        EXPECT_EQ(g_counted, c.counted) << (c.item ? c.item->text : "no item");
        EXPECT_EQ(g_posted, c.posted) << (c.item ? c.item->text : "no item");
    }
    g_counted.clear();
    frame->SendMessage(kNewsFeedEventMessage, NEWS_EVENT_HELP, 5);
    EXPECT_EQ(g_counted, std::vector<std::string>{"HELP " + std::to_string(0x20005)});
    frame->SendMessage(kNewsFeedEventMessage, NEWS_EVENT_OPEN, 0);
    EXPECT_TRUE(news->IsOpen());
    // An update that did not reach the server, asked by the user: nothing new.
    frame->SendMessage(kNewsFeedEventMessage, NEWS_EVENT_UPDATE_DONE, NEWS_UPDATE_BY_USER);
    ASSERT_FALSE(answers.seen.empty());
    EXPECT_EQ(Unwrapped(answers.seen.back().message), "Non ci sono nuove notizie. Si prega di provare più tardi.");
    const size_t shown = answers.seen.size();
    frame->SendMessage(kNewsFeedEventMessage, NEWS_EVENT_UPDATE_DONE, NEWS_UPDATE_FETCHED | NEWS_UPDATE_READ);
    EXPECT_EQ(answers.seen.size(), shown) << "an update the user did not ask for says nothing";
}
