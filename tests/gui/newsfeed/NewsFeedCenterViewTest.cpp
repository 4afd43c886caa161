// The news centre view: what the list takes from the collection, the
// popup's commands as view events, and the opener's text per category.
#include "NewsCentreSettings.h"
#include "PlainWindowClass.h"
#include "TestSupport.h"

#include "gui/controls/SkinnedControlClasses.h"
#include "gui/newsfeed/NewsFeedCenterView.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// Plays the part of the view's owner: it records what the view reports and answers deletions the
// way the owner would. Events and opener texts go into separate lists in order of arrival, so a
// test reads back() for the latest one.
class RecordingViewListener : public CZQ_NewsFeedViewListener {
public:
    void OnViewEvent(INewsFeedView*, NewsViewEvent* event) override
    {
        // The copy is taken before the answer is written, so a recorded event shows what the view
        // sent, not the result given back. Its item pointers are borrowed from the collection.
        seen.push_back(*event);
        // Accepting takes two steps: the items are marked deleted and the result becomes 1. With
        // accept false neither happens, which the view must read as a refusal.
        if (event->type == NEWS_VIEW_DELETE && accept) {
            for (INewsFeedItem* item : event->items)
                item->SetDeleted(true);
            event->result = 1;
        }
    }
    bool OnTooltipText(INewsFeedView*, UINT, void*, LRESULT*) override { return false; }
    bool OnOpenerText(CZQ_DropDownContainerOpener*, int32_t category, const std::string& text) override
    {
        opener.emplace_back(category, text);
        return false;
    }
    bool accept = true;
    std::vector<NewsViewEvent> seen;
    std::vector<std::pair<int32_t, std::string>> opener;
};

// Holds one collection of four items for every test. A test calls Make first, because the flags go
// into the settings that Create reads, and then fills the view itself.
class NewsFeedCenterViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSkinnedControlClasses();
        settings = NewsCentreSettings();
        settings.generalText = "News";
        settings.saleText = "Offerte";
        settings.updateText = "Aggiornamenti";
        settings.workshopText = "Consigli";
        host = CreateWindowEx(0, PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                              nullptr, nullptr);
        // The ids are deliberately not in time order. By falling start they run 4, 2, 3, 1, and
        // since item 4 is deleted the list should show 2, 3, 1.
        const struct {
            int32_t id, category;
            NewsTime start;
            uint32_t state;
            const char* caption;
        } rows[] = {{1, NEWS_CATEGORY_WORKSHOP, 100, 0, "Trucco"},
                    {2, NEWS_CATEGORY_UPDATE, 300, 0, ""},
                    {3, NEWS_CATEGORY_SALE, 200, NEWS_STATE_READ, "Sconto"},
                    {4, NEWS_CATEGORY_SALE, 400, NEWS_STATE_DELETED, ""}};
        for (const auto& r : rows) {
            auto* item = new CZQ_NewsFeedItem;
            item->SetId(r.id);
            item->SetCategory(r.category);
            item->SetStart(r.start);
            item->SetState(r.state);
            item->SetCaption(r.caption);
            item->SetTitle("Notizia " + std::to_string(r.id));
            items.Add(item);
        }
    }
    void TearDown() override
    {
        // The view has to go first. It was created with the host window as parent, and the
        // listener and the items are declared after it, so they would otherwise be destroyed
        // before it.
        view.reset();
        DestroyWindow(host);
    }
    // A failed ASSERT in here leaves only this helper; the calling test would carry on with its
    // next line.
    void Make(uint32_t flags = 0)
    {
        settings.flags = flags;
        view = std::make_unique<CZQ_NewsFeedCenterDlgView>();
        // Added before Create, so nothing sent during creation is missed. Mask 0 still lets view
        // events and opener texts through, as the tests below rely on both.
        view->AddListener(&listener, 0);
        ASSERT_TRUE(view->Create(settings, CWnd::FromHandle(host)));
        ASSERT_NE(view->GetDialog(), nullptr);
    }
    // Reads the ids from the rows, top to bottom, and not from the collection. A row that carries
    // no news item adds no id, so an empty result means that no news is listed.
    std::vector<int32_t> ListedIds()
    {
        std::vector<int32_t> ids;
        CZQ_ZQTLCBaseListbox* list = view->GetDialog()->GetList();
        // The cast is unchecked: it holds only as long as each row of this list is a
        // CZQ_NFC_ZQTLCViewItem.
        for (CZQ_ZQTLCViewItem* i = list->GetItemAt(0); i; i = list->GetNextItem(i))
            if (INewsFeedItem* item = static_cast<CZQ_NFC_ZQTLCViewItem*>(i)->GetItem())
                ids.push_back(item->GetId());
        return ids;
    }

    NewsFeedControlSettings settings;
    HWND host = nullptr;
    std::unique_ptr<CZQ_NewsFeedCenterDlgView> view;
    RecordingViewListener listener;
    CZQ_NewsFeedItemsCollection items;
};

} // namespace

// Item 4 has the latest start, 400, so it would be on top if deleted items were not filtered out.
TEST_F(NewsFeedCenterViewTest, TheListTakesTheNewestFirstAndNeverADeletedItem)
{
    Make();
    ASSERT_TRUE(view->Fill(&items));
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(view->RefreshState(), NEWS_CATEGORY_UPDATE) << "the selected first row's category";
    EXPECT_EQ(view->GetItemCount(), 3);
    std::string title;
    ASSERT_TRUE(view->GetCurrentItemTitle(&title));
    EXPECT_EQ(title, "Notizia 2");
    EXPECT_FALSE(view->Fill(nullptr));
}

// The flag hides rows without touching the collection, which still has its four items while the
// view counts 0.
TEST_F(NewsFeedCenterViewTest, WithReadItemsLeftOutOnlyReadNewsShowsTheHint)
{
    Make(NEWS_FLAG_HIDE_READ);
    // Marked before Fill, because that is when the rows are chosen.
    for (uint32_t i = 0; i < items.GetCount(); ++i)
        items.GetAt(i)->SetRead(true);
    ASSERT_TRUE(view->Fill(&items));
    EXPECT_TRUE(ListedIds().empty());
    EXPECT_EQ(view->RefreshState(), 0);
    EXPECT_EQ(view->GetItemCount(), 0);
    EXPECT_EQ(view->GetDialog()->GetListState(), NEWS_LIST_HINT);
    std::string title;
    EXPECT_FALSE(view->GetCurrentItemTitle(&title));
}

// One deletion is accepted, one refused, and then the list is emptied, with the return value of
// OnCommand telling whether the popup closes.
TEST_F(NewsFeedCenterViewTest, AnAcceptedDeletionKeepsThePopupOpenAndRemovesTheSelectedRows)
{
    Make();
    view->Fill(&items);
    view->RefreshState();
    EXPECT_FALSE(view->OnCommand(CZQ_Sender(), NEWS_VIEW_DELETE)) << "the popup stays open";
    ASSERT_EQ(listener.seen.size(), 1u);
    // The pointer can still be compared: deleting only marks the item, and the collection goes on
    // finding it by id.
    EXPECT_EQ(listener.seen[0].items, std::vector<INewsFeedItem*>{items.FindById(2)});
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{3, 1}));

    listener.accept = false;
    EXPECT_TRUE(view->OnCommand(CZQ_Sender(), NEWS_VIEW_DELETE)) << "refused: the popup closes";
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{3, 1}));

    // The last rows deleted: the opener goes back to its plain look.
    listener.accept = true;
    // Each command takes one row, and the selection passes to a remaining one. Two commands
    // therefore remove items 3 and 1.
    view->OnCommand(CZQ_Sender(), NEWS_VIEW_DELETE);
    view->OnCommand(CZQ_Sender(), NEWS_VIEW_DELETE);
    EXPECT_TRUE(ListedIds().empty());
    EXPECT_FALSE(view->HasItems());
    // With no rows left even the text is empty, unlike the plain look with rows present, which
    // shows the general text "News".
    EXPECT_EQ(listener.opener.back(), (std::pair<int32_t, std::string>{0, ""}));
    EXPECT_EQ(view->GetDialog()->GetListState(), NEWS_LIST_HINT);

    // Both commands reach the listener although the list is empty by now, and both close the
    // popup.
    for (int type : {NEWS_VIEW_HELP, NEWS_VIEW_UPDATE})
        EXPECT_TRUE(view->OnCommand(CZQ_Sender(), type));
    EXPECT_EQ(listener.seen.back().type, NEWS_VIEW_UPDATE);
    EXPECT_TRUE(listener.seen.back().items.empty());
}

TEST_F(NewsFeedCenterViewTest, ALinkEventCarriesTheCurrentItemAndItsLink)
{
    Make();
    view->Fill(&items);
    view->RefreshState();
    // The action supplies the link and the command below sends it, so the two together make a
    // single event. The link cannot come from item 2, which was given none.
    view->GetDialog()->OnAction(EntityActionEvent{1, "CMD_AUTOUPDATE"});
    EXPECT_TRUE(view->OnCommand(CZQ_Sender(), NEWS_VIEW_LINK));
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0].items, std::vector<INewsFeedItem*>{items.FindById(2)});
    EXPECT_EQ(listener.seen[0].link, "CMD_AUTOUPDATE");
}

// Three things decide the text: the highlight, the argument of UpdateOpener and the selected item.
// The highlight must be on and the argument false before the item matters.
TEST_F(NewsFeedCenterViewTest, TheOpenerShowsTheSelectedItemsCaptionOrItsCategorysText)
{
    Make();
    view->Fill(&items);
    view->RefreshState();
    view->UpdateOpener(false);
    EXPECT_EQ(listener.opener.back(), (std::pair<int32_t, std::string>{0, "News"})) << "no highlight: plain";
    view->SetHighlight(true);
    view->UpdateOpener(false);
    EXPECT_EQ(listener.opener.back(), (std::pair<int32_t, std::string>{NEWS_CATEGORY_UPDATE, "Aggiornamenti"}))
        << "an empty caption: the category's text";
    // Moves from item 2 to item 3, whose own caption "Sconto" wins over the sale category's text
    // "Offerte".
    view->GetDialog()->StepSelection(true);
    view->UpdateOpener(false);
    EXPECT_EQ(listener.opener.back(), (std::pair<int32_t, std::string>{NEWS_CATEGORY_SALE, "Sconto"}));
    view->UpdateOpener(true);
    EXPECT_EQ(listener.opener.back(), (std::pair<int32_t, std::string>{0, "News"}));
    // Each known category has its own pair of consecutive numbers: 4 and 5 for category 1, 2 and 3
    // for category 2, 0 and 1 for category 3. An unknown one such as 7 gets 0 twice and the
    // general text.
    const struct {
        int32_t category;
        int first, second;
        const char* text;
    } looks[] = {{1, 4, 5, "Consigli"}, {2, 2, 3, "Aggiornamenti"}, {3, 0, 1, "Offerte"}, {7, 0, 0, "News"}};
    for (const auto& l : looks) {
        const NewsOpenerLook look = view->OpenerLook(l.category, "");
        EXPECT_EQ(look.first, l.first) << l.category;
        EXPECT_EQ(look.second, l.second) << l.category;
        EXPECT_EQ(look.text, l.text) << l.category;
    }
}
