// The news feed served by python's http.server on 127.0.0.1: its items and
// categories, what an update counts and says, refused links and documents.
#include "mainframe/NewsFeed.h"

#include "LoopbackServer.h"
#include "NewsFeedItems.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

// These tests drive the news feed from served XML to the actions it causes. A python server hands
// out files from a temporary folder, the feed fetches and parses them, and reports and clicks end
// in this host, which writes down what it is asked to do. The tests then compare that log as a
// whole, so both order and repeats count. Parsing alone is tested on strings, without the server.
class CountingHost : public ILinkActionHost {
public:
    std::vector<std::string> calls;
    bool IsDiscMakerVisible() override { return false; }
    void RefreshDiscMaker() override {}
    void PostCommand(int command) override { calls.push_back("command " + std::to_string(command)); }
    // push_back returns nothing, so the comma operator supplies the true that tells the caller the
    // address was opened.
    bool OpenWebAddress(const std::string& address) override { return calls.push_back("web " + address), true; }
    bool OpenProgramFile(const std::string& path) override { return calls.push_back("file " + path), true; }
    std::string ProgramFolder() override { return "/nonexistent/"; }
    void ShowHelpContext(int) override {}
    bool ProjectHasPictures() override { return false; }
    void ShowMessage(int) override {}
    void StartCompanion(int) override {}
    void RunOnlineLink(int) override {}
    void RunOnlineUpdate() override { calls.push_back("update"); }
    void CountUse(const char* group, const std::string& name) override
    {
        calls.push_back(std::string(group) + " " + name);
    }
    int PreviewState() override { return 0; }
    void StopPreview() override {}
    bool PlayInMonitor(const std::string&) override { return false; }
};

class NewsFeedTest : public ::testing::Test {
protected:
    NewsFeedTest()
        : server({"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", dir.Path().string()})
    {
    }
    // Writing a name again replaces the document, which is how a test changes the feed between
    // refreshes.
    void Serve(const std::string& name, const std::string& text)
    {
        std::ofstream(dir.Path() / name, std::ios::binary) << text;
    }

    // Declared before the server, because members are built in this order and the server's
    // arguments use the folder's path. On teardown the server goes first.
    tev::test::TempDir dir;
    tev::test::LoopbackServer server;
    CountingHost host;
};

TEST(NewsFeedParse, ItemsTakeTheirCategoryAndTheirLinkOrCommand)
{
    // Five items go in and three come out: "gossip" is no known category, and the last item has
    // neither link nor command. The link loses its surrounding spaces, and "Update" matches
    // despite its capital.
    const auto entries = ParseNewsFeed(Feed(Item("Tip", "workshop", "link", " https://example.org/tip ") +
                                            Item("New version", "Update", "command", "CMD_AUTOUPDATE") +
                                            Item("Sale", "sale", "link", "https://example.org/sale") +
                                            Item("Other", "gossip", "link", "https://example.org/o") +
                                            "<item><title>Empty</title><category>sale</category></item>"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].title, "Tip");
    EXPECT_EQ(entries[0].item.category, NEWS_WORKSHOP);
    EXPECT_EQ(entries[0].item.actionKind, NEWS_OPEN_LINK);
    EXPECT_EQ(entries[0].item.text, "https://example.org/tip");
    EXPECT_EQ(entries[1].item.category, NEWS_UPDATE);
    EXPECT_EQ(entries[1].item.actionKind, NEWS_RUN_COMMAND);
    EXPECT_EQ(entries[1].item.text, "CMD_AUTOUPDATE");
    EXPECT_EQ(entries[2].item.category, NEWS_SALE);

    EXPECT_TRUE(ParseNewsFeed("<rss><channel><item>").empty());
    // A link given through a declared entity must not be expanded into an address; the document
    // yields no entries.
    EXPECT_TRUE(ParseNewsFeed("<!DOCTYPE rss [<!ENTITY x \"https://example.org\">]><rss><channel>" +
                              Item("T", "sale", "link", "&x;") + "</channel></rss>")
                    .empty());
}

TEST_F(NewsFeedTest, ARefreshCountsNewItemsAndSaysWhetherThereAreAny)
{
    ASSERT_GT(server.Port(), 0);
    Serve("feed.xml",
          Feed(Item("A", "sale", "link", "https://example.org/a") + Item("B", "sale", "link", "https://example.org/b") +
               Item("C", "workshop", "command", "CMD_OPEN_JVQ")));
    CNewsFeed feed;
    ASSERT_TRUE(feed.Refresh(server.Url("/feed.xml")));
    EXPECT_EQ(feed.Items().size(), 3u);
    // One count is logged per new item, not per category, so two sales and one workshop give three
    // calls.
    EXPECT_EQ(ReportNewsUpdate(feed, 4 | 3, host), kNewsUpdatedMessage);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"NEWSFEED NFCSaleReceived", "NEWSFEED NFCSaleReceived",
                                                    "NEWSFEED NFCWorkshopReceived"}));
    // Emptied so that any item counted a second time by the next two reports would show. Mask 3
    // returns 0 and mask 5 returns the no-news message.
    host.calls.clear();
    EXPECT_EQ(ReportNewsUpdate(feed, 3, host), 0);
    EXPECT_EQ(ReportNewsUpdate(feed, 4 | 1, host), kNoNewsMessage);
    EXPECT_TRUE(host.calls.empty());

    // The same feed again brings nothing new.
    ASSERT_TRUE(feed.Refresh(server.Url("/feed.xml")));
    // Refresh returned true although nothing was new: its result speaks of the fetch, not of news.
    EXPECT_FALSE(feed.HasNewItems());
    EXPECT_EQ(ReportNewsUpdate(feed, 4 | 3, host), kNoNewsMessage);
    Serve("feed.xml", Feed(Item("D", "update", "link", "https://example.org/d")));
    ASSERT_TRUE(feed.Refresh(server.Url("/feed.xml")));
    // Received counts belong to the latest refresh, so the two earlier sales no longer appear.
    EXPECT_EQ(feed.ReceivedCount(NEWS_UPDATE), 1);
    EXPECT_EQ(feed.ReceivedCount(NEWS_SALE), 0);
}

TEST_F(NewsFeedTest, ItemsWithOtherSchemesOpenNothing)
{
    Serve("feed.xml",
          Feed(Item("F", "sale", "link", "file:///etc/passwd") + Item("J", "sale", "link", "javascript:alert(1)") +
               Item("H", "sale", "link", "https://example.org/h")));
    CNewsFeed feed;
    ASSERT_TRUE(feed.Refresh(server.Url("/feed.xml")));
    CLinkActions links(host);
    // All three items stay in the feed; the scheme is judged when an item is run. Each click is
    // counted, but only the https item goes on to open an address.
    for (const NewsFeedEntry& entry : feed.Items())
        links.RunNewsItem(entry.item);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"NEWSFEED NFCSaleClicked", "NEWSFEED NFCSaleClicked",
                                                    "NEWSFEED NFCSaleClicked", "web https://example.org/h"}));
}

TEST_F(NewsFeedTest, AMissingTooLongOrNonWebFeedLeavesTheItems)
{
    Serve("feed.xml", Feed(Item("A", "sale", "link", "https://example.org/a")));
    // About two megabytes of spaces (2 << 20 = 2097152) in an otherwise well-formed feed, so its
    // length is what gets it refused.
    Serve("big.xml", Feed(std::string(2u << 20, ' ')));
    CNewsFeed feed;
    ASSERT_TRUE(feed.Refresh(server.Url("/feed.xml")));
    EXPECT_FALSE(feed.Refresh(server.Url("/missing.xml")));
    EXPECT_FALSE(feed.Refresh(server.Url("/big.xml")));
    // The same document that loaded over http, so only the scheme differs.
    EXPECT_FALSE(feed.Refresh("file://" + (dir.Path() / "feed.xml").string()));
    EXPECT_EQ(feed.Items().size(), 1u);
}

} // namespace
