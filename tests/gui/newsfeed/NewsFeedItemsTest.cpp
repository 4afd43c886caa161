// The news feed's items and their collection: the shared cursor, look-ups,
// the three sort orders and the state words kept across deliveries.
#include "gui/newsfeed/NewsFeedItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Makes an item for a collection to take. The defaults leave out whatever a test does not compare.
INewsFeedItem* Item(int32_t id, const std::string& title = "", NewsTime start = 0, int32_t category = 0)
{
    auto* item = new CZQ_NewsFeedItem;
    item->SetId(id);
    item->SetTitle(title);
    item->SetStart(start);
    item->SetCategory(category);
    return item;
}

// Goes by index and not by GetFirst and GetNext, so a test's own walk is not mixed with this one.
std::vector<int32_t> Ids(const INewsFeedItemsCollection& c)
{
    std::vector<int32_t> ids;
    for (uint32_t i = 0; i < c.GetCount(); ++i)
        ids.push_back(c.GetAt(i)->GetId());
    return ids;
}

std::vector<std::string> Titles(const INewsFeedItemsCollection& c)
{
    std::vector<std::string> titles;
    for (uint32_t i = 0; i < c.GetCount(); ++i)
        titles.push_back(c.GetAt(i)->GetTitle());
    return titles;
}

} // namespace

// A copy of a collection is a second handle to the same items and the same position, not a
// snapshot.
TEST(NewsFeedItemsTest, TheCursorIsSharedByCopiesAndStopsAtTheEnds)
{
    CZQ_NewsFeedItemsCollection c;
    INewsFeedItem* out = nullptr;
    EXPECT_FALSE(c.GetFirst(&out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(c.Add(nullptr));
    ASSERT_TRUE(c.Add(Item(7)));
    ASSERT_TRUE(c.GetFirst(&out));
    EXPECT_EQ(out->GetId(), 7);
    EXPECT_FALSE(c.GetNext(&out)) << "one item: no next";
    c.Add(Item(8));
    c.Add(Item(9));
    CZQ_NewsFeedItemsCollection copy = c;
    // GetFirst puts the common position on 7, the copy steps it to 8, the original to 9, and the
    // copy then finds no next item.
    ASSERT_TRUE(c.GetFirst(&out));
    ASSERT_TRUE(copy.GetNext(&out));
    EXPECT_EQ(out->GetId(), 8);
    ASSERT_TRUE(c.GetNext(&out));
    EXPECT_EQ(out->GetId(), 9) << "the copy moved the same cursor";
    EXPECT_FALSE(copy.GetNext(&out));
    // An index equal to the count is answered with null, so a caller may test the pointer instead
    // of the range.
    EXPECT_EQ(c.GetAt(c.GetCount()), nullptr);
    EXPECT_EQ(c.FindById(8), c.GetAt(1));
    EXPECT_EQ(c.FindById(99), nullptr);
    copy.Clear();
    EXPECT_EQ(c.GetCount(), 0u) << "copies share the items";
}

TEST(NewsFeedItemsTest, SortsByTitleBytesByStartAndByStartThenCategory)
{
    CZQ_NewsFeedItemsCollection byTitle;
    // Titles are compared as unsigned bytes: "B" is 66, "a" is 97, and the two-byte letter begins
    // with 0xC3, 195, so it comes last. Signed bytes would put it first, and ignoring case would
    // mix "B" with "b".
    for (const char* title : {"b", "Abc", "B", "Ab", "\xC3\xA8", "a"})
        byTitle.Add(Item(0, title));
    byTitle.Sort(NEWS_SORT_BY_TITLE);
    EXPECT_EQ(Titles(byTitle), (std::vector<std::string>{"Ab", "Abc", "B", "a", "b", "\xC3\xA8"}));

    CZQ_NewsFeedItemsCollection byStart;
    byStart.Add(Item(1, "", 100, NEWS_CATEGORY_WORKSHOP));
    byStart.Add(Item(2, "", 300, NEWS_CATEGORY_WORKSHOP));
    byStart.Add(Item(3, "", 100, NEWS_CATEGORY_SALE));
    byStart.Add(Item(4, "", 100, NEWS_CATEGORY_UPDATE));
    byStart.Add(Item(5, "", 200, NEWS_CATEGORY_SALE));
    byStart.Sort(NEWS_SORT_BY_START_AND_CATEGORY);
    // Starts fall from 300 to 200 to 100. The three items at 100 are then ordered sale, update,
    // workshop, giving 3, 4, 1.
    EXPECT_EQ(Ids(byStart), (std::vector<int32_t>{2, 5, 3, 4, 1}));
    // These modes sort by start alone. The order among the three equal starts is left open, so
    // only their start is checked.
    for (int32_t mode : {0, 1, 7}) {
        byStart.Sort(mode);
        const std::vector<int32_t> ids = Ids(byStart);
        EXPECT_EQ(ids[0], 2) << mode;
        EXPECT_EQ(ids[1], 5) << mode;
        for (int i = 2; i < 5; ++i)
            EXPECT_EQ(byStart.GetAt(i)->GetStart(nullptr), 100) << mode;
    }
}

TEST(NewsFeedItemsTest, StatesGoBackByIdAndKeepTheirOtherBits)
{
    CZQ_NewsFeedItemsCollection c;
    c.Add(Item(10, "", 0, NEWS_CATEGORY_SALE));
    c.Add(Item(20, "", 0, NEWS_CATEGORY_SALE));
    c.Add(Item(30, "", 0, NEWS_CATEGORY_UPDATE));
    // Id 99 has no item and is passed over. Id 20 is listed twice, and its second word replaces
    // the first instead of being combined with it.
    RestoreNewsItemStates({{20, 1}, {99, 3}, {30, 0x104}, {20, 0x202}}, c);
    EXPECT_EQ(c.FindById(10)->GetState(), 0u);
    EXPECT_EQ(c.FindById(20)->GetState(), 0x202u) << "the later pair wins";
    EXPECT_TRUE(c.FindById(20)->IsDeleted());
    EXPECT_FALSE(c.FindById(20)->IsRead());
    // Read is bit 1 and deleted is bit 2, so 0x104 becomes 0x107, and clearing deleted leaves
    // 0x105. The bits 0x100 and 4 are carried along untouched.
    c.FindById(30)->SetRead(true);
    c.FindById(30)->SetDeleted(true);
    EXPECT_EQ(c.FindById(30)->GetState(), 0x107u);
    c.FindById(30)->SetDeleted(false);
    EXPECT_EQ(c.FindById(30)->GetState(), 0x105u);
    // The list starts with an old pair to show that taking the states replaces the contents and
    // does not append.
    NewsFeedItemStates states{{1, 1}};
    TakeNewsItemStates(c, &states);
    EXPECT_EQ(states, (NewsFeedItemStates{{10, 0}, {20, 0x202}, {30, 0x105}}));

    EXPECT_EQ(c.FindFirstUnread(NEWS_CATEGORY_SALE), c.FindById(10));
    EXPECT_TRUE(c.MarkFirstUnreadRead(0, NEWS_CATEGORY_SALE));
    // Item 20 is deleted, 0x202, but its read bit is clear, so it still counts as unread. Marking
    // it gives 0x203.
    EXPECT_EQ(c.FindFirstUnread(NEWS_CATEGORY_SALE), c.FindById(20));
    EXPECT_TRUE(c.MarkFirstUnreadRead(0, NEWS_CATEGORY_SALE));
    EXPECT_FALSE(c.MarkFirstUnreadRead(0, NEWS_CATEGORY_SALE));
    EXPECT_FALSE(c.MarkFirstUnreadRead(0, NEWS_CATEGORY_UPDATE)) << "item 30 is read already";
    EXPECT_EQ(c.FindById(20)->GetState(), 0x203u);
}
