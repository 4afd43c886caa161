// The news feed control as this program's host runs it: notifications as
// messages to the host window, deliveries from the component reading the
// loopback service's feed, the states kept across deliveries, links each
// with their own record, and deletions the host allows or refuses.
#include "LoopbackServer.h"
#include "NewsCentreSettings.h"
#include "PlainWindowClass.h"
#include "TestSupport.h"

#include "gui/controls/DropDownContainerOpener.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/newsfeed/NewsFeedControl.h"
#include "platform/user/MessageQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// The control is given this number in the settings and HostProc compares against it, so both must
// use the same constant.
constexpr UINT kNewsMessage = 2068;

// What reached the host window: (code, value); a delete request is answered.
struct HostLog {
    std::vector<std::pair<WPARAM, LPARAM>> received;
    // Written back to the control for each delete request: 1 allows the deletion, 0 refuses it.
    uint8_t deleteAnswer = 1;
};
// A window procedure is a plain function with no object to reach, so the current test's log is
// passed through this pointer. It is null between tests, and HostProc then leaves the message to
// DefWindowProc.
HostLog* g_log = nullptr;

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kNewsMessage && g_log) {
        g_log->received.emplace_back(wParam, lParam);
        // For a delete request lParam is the address of a byte owned by the sender. The answer has
        // to be stored before returning, since the sender reads it right afterwards.
        if (wParam == NEWS_NOTIFY_DELETE)
            *reinterpret_cast<uint8_t*>(lParam) = g_log->deleteAnswer;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Runs the real control between two real ends: a loopback server that provides the feed and a
// window that collects the notifications. SetUp only prepares the settings, so a test can still
// change them before Start.
class NewsFeedControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSkinnedControlClasses();
        g_log = &log;
        WNDCLASS wc{};
        wc.lpfnWndProc = &HostProc;
        wc.lpszClassName = "NewsHostTestWindow";
        RegisterClass(&wc);
        host = CreateWindowEx(0, "NewsHostTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                              nullptr, nullptr);
        settings = NewsCentreSettings();
        settings.opener = &opener;
        settings.hostWindow = host;
        settings.message = kNewsMessage;
        settings.states = &states;
        settings.feedAddress = server.Url("/news");
        settings.referenceDate = "12/1/2026";
        settings.flags = 0x3064;
        // Item 1 is a sale with a web address, item 2 an update with a command. Neither has a
        // start or an end, and both get listed.
        WriteFileText(dir.Path() / "news.xml",
                      "<rss><channel><item><id>1</id><kind>1</kind><title>Offerta</title>"
                      "<link>https://shop.example/1</link><linkkind>1</linkkind></item>"
                      "<item><id>2</id><kind>3</kind><title>Aggiornamento</title>"
                      "<command>CMD_AUTOUPDATE</command></item></channel></rss>");
        // The settings already hold the address of this list, so filling it now is early enough:
        // Init runs later, in Start. Item 1 thus begins as read.
        states = {{1, NEWS_STATE_READ}};
    }
    void TearDown() override
    {
        // The control goes while its host window still exists, and the log is detached only after
        // the window is destroyed.
        control.reset();
        DestroyWindow(host);
        g_log = nullptr;
    }
    // The messages the host has by now, posted ones included.
    std::vector<std::pair<WPARAM, LPARAM>> Received()
    {
        MSG msg{};
        // Messages sent directly are in the log already. Posted ones wait in the queue until this
        // loop dispatches them to HostProc.
        while (::PeekMessage(&msg, host, 0, 0, PM_REMOVE))
            ::DispatchMessage(&msg);
        // The log is emptied as it is returned, so each call gives only what came since the last
        // one. Tests also call it just to drop earlier messages.
        return std::exchange(log.received, {});
    }
    // The server's log has one line per request, so counting line ends counts requests. Before the
    // first request there may be no file, which counts as 0.
    int Requests() const
    {
        const std::string text = fs::exists(dir.Path() / "uploads.log") ? ReadFileText(dir.Path() / "uploads.log") : "";
        return int(std::count(text.begin(), text.end(), '\n'));
    }
    void Start()
    {
        control = std::make_unique<CZQ_NewsFeedControl>(BinaryDir() + "/app/orvexkeb.so");
        ASSERT_TRUE(control->Init(settings));
    }

    TempDir dir;
    // Declared after dir because its start needs the folder's path, and members are built in order
    // of declaration. Being destroyed in reverse order, the server also ends before the folder
    // goes.
    LoopbackServer server{{PythonInterpreter(), SourceDir() + "/tests/support/online_server.py", dir.Path().string()}};
    HostLog log;
    HWND host = nullptr;
    CZQ_DropDownContainerOpener opener;
    NewsFeedItemStates states;
    NewsFeedControlSettings settings;
    std::unique_ptr<CZQ_NewsFeedControl> control;
};

} // namespace

// Follows one control through several deliveries of the same feed. Only the flags in the
// notification tell them apart.
TEST_F(NewsFeedControlTest, DeliveriesFillTheCentreWithTheKeptStatesAndTellTheHost)
{
    Start();
    EXPECT_EQ(control->GetCenterItemCount(), 0) << "before any delivery: the hint row";
    ASSERT_TRUE(control->Update(false));
    EXPECT_EQ(Received(), (std::vector<std::pair<WPARAM, LPARAM>>{
                              {NEWS_NOTIFY_DELIVERY, NEWS_RESULT_RECEIVED | NEWS_RESULT_NEW_ITEM}}));
    EXPECT_EQ(control->GetCenterItemCount(), 2);
    EXPECT_EQ(control->GetUnreadCount(), 1) << "item 1 came back read";
    EXPECT_EQ(control->GetReceivedCount(zqkeb::news::NEWS_KIND_SALE), 1);
    EXPECT_EQ(control->GetReceivedCount(zqkeb::news::NEWS_KIND_UPDATE), 1);

    // The user asks in the centre: the next delivery says so, the one after not.
    NewsViewEvent update;
    update.type = NEWS_VIEW_UPDATE;
    // Asking in the centre only notifies the host and is remembered. The fetch comes from the
    // Update call that follows.
    control->OnViewEvent(nullptr, &update);
    EXPECT_EQ(Received(), (std::vector<std::pair<WPARAM, LPARAM>>{{NEWS_NOTIFY_UPDATE, 0}}));
    // Both this call and the next pass true, yet only this one reports BY_USER. The flag therefore
    // comes from the request made in the centre and is used up by one delivery. NEW_ITEM is gone
    // because ids 1 and 2 are known.
    ASSERT_TRUE(control->Update(true));
    EXPECT_EQ(Received(), (std::vector<std::pair<WPARAM, LPARAM>>{
                              {NEWS_NOTIFY_DELIVERY, NEWS_RESULT_RECEIVED | NEWS_RESULT_BY_USER}}));
    ASSERT_TRUE(control->Update(true));
    EXPECT_EQ(Received(), (std::vector<std::pair<WPARAM, LPARAM>>{{NEWS_NOTIFY_DELIVERY, NEWS_RESULT_RECEIVED}}));

    // Read in the centre between deliveries: still read after the next one.
    control->GetCollection()->FindById(2)->SetRead(true);
    ASSERT_TRUE(control->Update(false));
    Received();
    EXPECT_TRUE(control->GetCollection()->FindById(2)->IsRead());
    EXPECT_EQ(control->GetUnreadCount(), 0);

    // Switched off: nothing is asked.
    const int asked = Requests();
    // The request count is taken before this, so that even a forced Update can be shown to send
    // nothing to the server.
    control->SetEnabled(false);
    EXPECT_FALSE(control->Update(true));
    EXPECT_EQ(Requests(), asked);

    NewsFeedItemStates kept;
    // Item 1 is read because of the state list given at Init, item 2 because of SetRead above.
    // Both end up in the one list.
    control->GetItemStates(&kept);
    EXPECT_EQ(kept, (NewsFeedItemStates{{1, NEWS_STATE_READ}, {2, NEWS_STATE_READ}}))
        << "in the centre's order: the sale first";
}

// Two links are sent before the host looks at either, so a record shared between notifications
// would show the second link twice.
TEST_F(NewsFeedControlTest, EachLinkReachesTheHostWithItsOwnRecord)
{
    Start();
    ASSERT_TRUE(control->Update(false));
    Received();
    INewsFeedItemsCollection* items = control->GetCollection();
    for (int32_t id : {2, 1}) {
        NewsViewEvent link;
        link.type = NEWS_VIEW_LINK;
        link.items = {items->FindById(id)};
        link.link = items->FindById(id)->GetLink();
        control->OnViewEvent(nullptr, &link);
    }
    const auto received = Received();
    ASSERT_EQ(received.size(), 2u);
    // lParam is the address of a record made for this one notification, and the receiver has to
    // free it. The size is asserted first because both elements are then used.
    std::unique_ptr<NewsFeedEventRecord> first(reinterpret_cast<NewsFeedEventRecord*>(received[0].second));
    std::unique_ptr<NewsFeedEventRecord> second(reinterpret_cast<NewsFeedEventRecord*>(received[1].second));
    EXPECT_EQ(received[0].first, NEWS_NOTIFY_LINK);
    EXPECT_STREQ(first->link, "CMD_AUTOUPDATE") << "the second link did not overwrite the first";
    EXPECT_EQ(first->kind, NEWS_LINK_COMMAND);
    EXPECT_EQ(first->category, NEWS_CATEGORY_UPDATE);
    EXPECT_STREQ(second->link, "https://shop.example/1");
    EXPECT_EQ(second->kind, NEWS_LINK_WEB_ADDRESS);
    EXPECT_TRUE(items->FindById(2)->IsRead()) << "a used link reads its item";
    // Item 1 was read from the start and item 2 became read by its link, so nothing is left to
    // count.
    EXPECT_EQ(control->GetUnreadCount(), 0);

    NewsViewEvent help;
    help.type = NEWS_VIEW_HELP;
    control->OnViewEvent(nullptr, &help);
    // Here lParam is a plain number, the template id, and must not be taken for a record to free.
    EXPECT_EQ(Received(), (std::vector<std::pair<WPARAM, LPARAM>>{{NEWS_NOTIFY_HELP, kNewsCentreTemplateId}}));
}

// The same event is sent twice with different answers from the host, and the item changes only
// when the host agrees.
TEST_F(NewsFeedControlTest, TheHostAllowsOrRefusesADeletion)
{
    Start();
    ASSERT_TRUE(control->Update(false));
    Received();
    INewsFeedItemsCollection* items = control->GetCollection();
    NewsViewEvent remove;
    remove.type = NEWS_VIEW_DELETE;
    remove.items = {items->FindById(2)};
    log.deleteAnswer = 0;
    control->OnViewEvent(nullptr, &remove);
    EXPECT_EQ(remove.result, 0);
    EXPECT_FALSE(items->FindById(2)->IsDeleted());
    log.deleteAnswer = 1;
    // The event is reused, so result must be written again: it goes from 0 to 1.
    control->OnViewEvent(nullptr, &remove);
    EXPECT_EQ(remove.result, 1);
    EXPECT_TRUE(items->FindById(2)->IsDeleted());
    EXPECT_EQ(control->GetUnreadCount(), 1) << "a deleted unread item still counts";
    EXPECT_EQ(Received().size(), 2u);
    // The deletion outlives the next delivery.
    ASSERT_TRUE(control->Update(true));
    // The item is looked up again after the delivery instead of through an earlier pointer. Its
    // deleted state has been carried over by id.
    EXPECT_TRUE(control->GetCollection()->FindById(2)->IsDeleted());
    // Two items were received, and the deleted one is not listed.
    EXPECT_EQ(control->GetCenterItemCount(), 1);
}

// After a failed Init the control must still answer calls: no states, a count of 0, and an Update
// that does nothing.
TEST_F(NewsFeedControlTest, WithoutOpenerOrHostWindowNothingIsBuilt)
{
    control = std::make_unique<CZQ_NewsFeedControl>(BinaryDir() + "/app/orvexkeb.so");
    NewsFeedControlSettings missing = settings;
    missing.opener = nullptr;
    EXPECT_FALSE(control->Init(missing));
    NewsFeedItemStates none;
    control->GetItemStates(&none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(control->GetUnreadCount(), 0);
    EXPECT_FALSE(control->Update(false));
    missing = settings;
    missing.states = nullptr;
    // A second control, so that the failed Init above has no part in this result.
    CZQ_NewsFeedControl stateless(BinaryDir() + "/app/orvexkeb.so");
    EXPECT_FALSE(stateless.Init(missing)) << "no state list to keep";
}
