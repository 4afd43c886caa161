// The news centre dialog with the skin's layout: the hint row and its
// counter, paging through the rows, the read timer's ticks, and rows that
// leave.
#include "NewsCentreSettings.h"
#include "PlainWindowClass.h"
#include "TestSupport.h"

#include "gui/controls/SkinnedControlClasses.h"
#include "gui/newsfeed/NewsFeedCenterDlg.h"
#include "platform/user/Compositor.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <string>

using namespace tev::test;

namespace {

class NewsFeedCenterDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSkinnedControlClasses();
        settings = NewsCentreSettings();
        settings.noNewsHint = "Nessuna notizia";
        host = CreateWindowEx(0, PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr,
                              nullptr, nullptr);
        dialog = std::make_unique<CZQ_NewsFeedCenterDlg>(settings);
        ASSERT_TRUE(dialog->Create(kNewsCentreTemplateId, CWnd::FromHandle(host)));
        dialog->ShowWindow(SW_SHOW);
        ASSERT_NE(dialog->GetList(), nullptr) << "the layout makes the item list";
        for (int i = 0; i < 3; ++i) {
            auto* item = new CZQ_NewsFeedItem;
            item->SetId(i + 1);
            item->SetTitle("Notizia " + std::to_string(i + 1));
            item->SetStart(1'700'000'000 + i * 86400);
            items.Add(item);
        }
    }
    void TearDown() override
    {
        dialog->DestroyWindow();
        dialog.reset();
        DestroyWindow(host);
    }
    std::string Counter() const
    {
        char text[64] = {};
        ::GetWindowText(::GetDlgItem(dialog->GetSafeHwnd(), 7128), text, sizeof text);
        return text;
    }
    bool Enabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(dialog->GetSafeHwnd(), id)) != FALSE; }

    NewsFeedControlSettings settings;
    HWND host = nullptr;
    std::unique_ptr<CZQ_NewsFeedCenterDlg> dialog;
    CZQ_NewsFeedItemsCollection items;
};

} // namespace

TEST_F(NewsFeedCenterDlgTest, WithoutNewsTheHintRowShowsAndNothingCanBeDeletedOrPaged)
{
    EXPECT_FALSE(dialog->RefreshState());
    EXPECT_EQ(dialog->GetListState(), NEWS_LIST_HINT);
    EXPECT_EQ(dialog->GetList()->GetCount(), 1);
    EXPECT_EQ(dialog->GetItemCount(), 0);
    EXPECT_EQ(dialog->GetCurrentItem(), nullptr);
    EXPECT_EQ(Counter(), "Notizie: 0/0");
    for (int id : {7528, 7527, 7526})
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(NewsFeedCenterDlgTest, RowsArePagedAndCounted)
{
    EXPECT_FALSE(dialog->RefreshState());
    // As the view fills it: emptied, the rows, the state.
    dialog->Clear();
    for (uint32_t i = 0; i < items.GetCount(); ++i)
        dialog->AddRow(items.GetAt(i));
    EXPECT_TRUE(dialog->RefreshState());
    EXPECT_EQ(dialog->GetList()->GetCount(), 3) << "the hint row left";
    EXPECT_EQ(dialog->GetItemCount(), 3);
    EXPECT_EQ(Counter(), "Notizie: 1/3");
    EXPECT_FALSE(Enabled(7526));
    EXPECT_TRUE(Enabled(7527));
    dialog->StepSelection(true);
    EXPECT_EQ(dialog->GetCurrentItem(), items.GetAt(1));
    EXPECT_EQ(Counter(), "Notizie: 2/3");
    EXPECT_TRUE(Enabled(7526));
    EXPECT_TRUE(Enabled(7527));
    EXPECT_TRUE(Enabled(7528));
    dialog->StepSelection(true);
    dialog->StepSelection(true); // nothing past the end
    EXPECT_EQ(dialog->GetCurrentItem(), items.GetAt(2));
    EXPECT_EQ(Counter(), "Notizie: 3/3");
    EXPECT_FALSE(Enabled(7527));
    EXPECT_EQ(dialog->GetFirstSelectedItem(), items.GetAt(2));
    EXPECT_EQ(dialog->GetNextSelectedItem(), nullptr);

    // The last row goes: the one before is selected; no hint row by itself.
    dialog->RemoveRow(items.GetAt(2));
    EXPECT_EQ(dialog->GetCurrentItem(), items.GetAt(1));
    EXPECT_EQ(Counter(), "Notizie: 2/2");
    dialog->RemoveRow(items.GetAt(0));
    EXPECT_EQ(Counter(), "Notizie: 1/1");
    EXPECT_FALSE(Enabled(7526));
    EXPECT_FALSE(Enabled(7527)) << "the only row: neither way";
    dialog->RemoveRow(items.GetAt(1));
    EXPECT_EQ(dialog->GetList()->GetCount(), 0);
    EXPECT_EQ(dialog->GetListState() & NEWS_LIST_ITEMS, 0u);
    EXPECT_FALSE(dialog->RefreshState());
    EXPECT_EQ(dialog->GetList()->GetCount(), 1) << "the refresh brings the hint row";
    EXPECT_EQ(NewsRowDate(1'700'000'000 - 1'700'000'000 % 86400 + 43200), "14.11.2023");
}

TEST_F(NewsFeedCenterDlgTest, ARowBecomesReadAtTheFourthTickWhileTheCentreIsShown)
{
    for (uint32_t i = 0; i < items.GetCount(); ++i)
        dialog->AddRow(items.GetAt(i));
    dialog->RefreshState();
    INewsFeedItem* first = items.GetAt(0);
    dialog->StepSelection(true);
    dialog->StepSelection(false); // a fresh selection restarts the count
    for (int tick = 1; tick <= 3; ++tick) {
        dialog->OnReadTimer();
        EXPECT_EQ(dialog->GetReadCounter(), tick);
        EXPECT_FALSE(first->IsRead()) << tick;
    }
    dialog->OnReadTimer();
    EXPECT_TRUE(first->IsRead());
    EXPECT_EQ(dialog->GetReadCounter(), 0);

    // Switching rows within three ticks leaves the row unread.
    dialog->StepSelection(true);
    dialog->OnReadTimer();
    dialog->OnReadTimer();
    dialog->StepSelection(true);
    EXPECT_EQ(dialog->GetReadCounter(), 0);
    EXPECT_FALSE(items.GetAt(1)->IsRead());
    // Hidden, the counter does not grow.
    dialog->ShowWindow(SW_HIDE);
    dialog->OnReadTimer();
    EXPECT_EQ(dialog->GetReadCounter(), 0);
    dialog->ShowWindow(SW_SHOW);
    // An item read already: the fourth tick changes nothing and the count stays.
    items.GetAt(2)->SetRead(true);
    for (int tick = 0; tick < 5; ++tick)
        dialog->OnReadTimer();
    EXPECT_EQ(dialog->GetReadCounter(), kNewsReadTicks);
    EXPECT_EQ(items.GetAt(2)->GetState(), NEWS_STATE_READ);
}

TEST_F(NewsFeedCenterDlgTest, TheListShowsTheRowsAsFormattedTextAndAReadTitleLosesItsBoldFace)
{
    dialog->Clear();
    items.GetAt(0)->SetText("Prova il nuovo programma");
    items.GetAt(0)->SetLink("https://x.example/");
    for (uint32_t i = 0; i < items.GetCount(); ++i)
        dialog->AddRow(items.GetAt(i));
    dialog->RefreshState();
    // The list's place in the layout, on the screen.
    POINT origin{0, 0};
    ::ClientToScreen(dialog->GetSafeHwnd(), &origin);
    RECT list{56, 70, 432, 192};
    OffsetRect(&list, origin.x, origin.y);
    // Dark pixels of the upper half of the list: the first row's title and text.
    const auto ink = [&] {
        ::UpdateWindow(host);
        PumpPendingMessages();
        const ScreenImage& screen = ComposeScreen();
        int dark = 0;
        for (int y = list.top; y < (list.top + list.bottom) / 2; ++y)
            for (int x = list.left; x < list.right; ++x) {
                const COLORREF c = screen.ColorAt(x, y);
                dark += GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 140;
            }
        return dark;
    };
    const int unread = ink();
    EXPECT_GT(unread, 200);
    for (int tick = 0; tick <= kNewsReadTicks; ++tick)
        dialog->OnReadTimer();
    ASSERT_TRUE(items.GetAt(0)->IsRead());
    const int read = ink();
    EXPECT_GT(read, 100);
    EXPECT_LT(read, unread) << "the title without bold";
}

// A used hyperlink and a delete request reach the view as the list's and
// the delete button's commands.
TEST_F(NewsFeedCenterDlgTest, LinksAndDeleteRequestsBecomeCommands)
{
    const auto posted = [&]() -> int {
        MSG msg{};
        return ::PeekMessage(&msg, dialog->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE) ? LOWORD(msg.wParam) : 0;
    };
    dialog->RefreshState();
    TLCDragInfo request;
    dialog->OnDeleteRequest(CZQ_Sender(), &request);
    EXPECT_EQ(request.flags, 0x2u);
    EXPECT_EQ(posted(), 0) << "the hint row is not deleted";

    dialog->Clear();
    items.GetAt(0)->SetLink("https://x.example/offerta");
    items.GetAt(0)->SetLinkKind(NEWS_LINK_WEB_ADDRESS);
    for (uint32_t i = 0; i < items.GetCount(); ++i)
        dialog->AddRow(items.GetAt(i));
    dialog->RefreshState();
    dialog->OnAction(EntityActionEvent{1, "https://x.example/offerta"});
    EXPECT_EQ(posted(), 7525);
    EXPECT_EQ(dialog->GetActivatedLink().kind, NEWS_LINK_WEB_ADDRESS);
    EXPECT_EQ(dialog->GetActivatedLink().text, "https://x.example/offerta");
    EXPECT_TRUE(items.GetAt(0)->IsRead()) << "a used link reads its item";
    dialog->OnDeleteRequest(CZQ_Sender(), &request);
    EXPECT_EQ(posted(), 7528);
}

// The pointer over a row's hyperlink shows the settings' link cursor and
// lights the link, over the rest of the row the arrow; off the rows the
// light goes; a click where the link cursor showed uses the link.
TEST_F(NewsFeedCenterDlgTest, APointerOverARowsLinkShowsTheLinkCursor)
{
    dialog->Clear();
    items.GetAt(0)->SetText("Prova");
    items.GetAt(0)->SetLink("https://x.example/");
    for (uint32_t i = 0; i < items.GetCount(); ++i)
        dialog->AddRow(items.GetAt(i));
    dialog->RefreshState();
    ::UpdateWindow(host);
    PumpPendingMessages();
    CWnd* control = dialog->GetList()->GetView()->GetControl();
    const HCURSOR link = ::LoadCursor(nullptr, MAKEINTRESOURCE(settings.linkCursor));
    const HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(link, arrow);
    const auto cursorAt = [&](int x, int y) {
        ::SetCursor(nullptr);
        POINT screen{x, y};
        control->ClientToScreen(&screen);
        dialog->OnMouseOver(CZQ_Sender(), &screen);
        return ::GetCursor();
    };
    // The first row: the title at its top left, the link somewhere after the text.
    POINT onLink{-1, -1};
    for (int y = 2; y < 60 && onLink.x < 0; y += 2)
        for (int x = 2; x < 360 && onLink.x < 0; x += 3)
            if (cursorAt(x, y) == link)
                onLink = {x, y};
    ASSERT_GE(onLink.x, 0) << "no link under the pointer anywhere in the first row";
    EXPECT_EQ(cursorAt(4, 4), arrow) << "the title is no link";
    EXPECT_EQ(cursorAt(onLink.x, onLink.y), link);
    // The link is lit while the pointer is on it, and lets go of the light
    // once the pointer left the row.
    const auto litPixels = [&] {
        ::UpdateWindow(host);
        PumpPendingMessages();
        const ScreenImage& screen = ComposeScreen();
        RECT area{};
        control->GetWindowRect(&area);
        int lit = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                lit += screen.ColorAt(x, y) == RGB(80, 120, 255);
        return lit;
    };
    EXPECT_GT(litPixels(), 0);
    ASSERT_EQ(dialog->GetList()->HitTestItem(-5, -5), nullptr);
    cursorAt(-5, -5);
    EXPECT_EQ(litPixels(), 0);
    // A click there uses the link.
    dialog->OnLButtonDown(CZQ_Sender(), onLink, dialog->GetList()->HitTestItem(onLink.x, onLink.y));
    EXPECT_EQ(dialog->GetActivatedLink().text, "https://x.example/");
}
