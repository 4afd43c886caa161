// The skinned report list: rows and column titles drawn into the layer it
// hands its owner (sampled there), the selection's inverse colours moving
// from row to row, a row cut by the bottom edge left out, the vertical bar
// that appears with the row that no longer fits, and sideways scrolling
// that stops once the columns fit.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/ListCtrl.h"
#include "gui/controls/ScrollBar.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>
#include "TestSupport.h"

using namespace tev::test;

namespace {

// This is the parent window's corner on the screen. The list sits at (10, 10) inside the parent,
// so a point of the list is sampled on the screen at this position plus 10 plus the point.
constexpr int kListCtrlX = 100, kListCtrlY = 150;
constexpr UINT kListCtrlId = 420;
// The colours all differ, so one sampled pixel tells which source painted it. kBody and kHead come
// from the skin pictures, kFore and kCellBack are set on the list, and kCellText is never set
// here: it is the text colour the list uses by itself until a row has been selected and released.
constexpr COLORREF kBody = RGB(30, 35, 50), kHead = RGB(80, 20, 20), kFore = RGB(240, 240, 240),
                   kCellBack = RGB(10, 10, 10), kCellText = RGB(113, 125, 139);

// Keeps a copy of each painted layer and, as an owning dialog does, puts
// it on the screen over the list.
struct LayerWatcher : CZQ_ListCtrlListener {
    int paints = 0;
    DWORD id = 0;
    CZQ_DIB picture;
    HWND screen = nullptr;
    void OnListPainted(const CZQ_Sender& sender, CZQDCLayer* layer) override
    {
        ++paints;
        id = sender.m_nID;
        // The pixels are copied during the callback, so a test can sample them after painting has
        // ended and without touching the layer again.
        layer->ToDIB(picture, 24);
        // Only a test that sets `screen` gets the layer on the window; the others sample `picture`
        // alone.
        if (!screen)
            return;
        HDC dc = ::GetDC(screen);
        BitBlt(dc, 0, 0, 200, 120, layer->GetDC(), 0, 0, SRCCOPY);
        ::ReleaseDC(screen, dc);
    }
};

struct ListCtrlFixture : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(950000);
        body = MakeStrip(40, 40, {kBody});
        head = MakeStrip(40, 20, {kHead});
    }
    void TearDown() override
    {
        // The list goes first because it was handed raw pointers to both bars, the pictures and
        // the watcher. Leaving it to the member destructors would be too late, as `watcher` is
        // declared after `list` and would be destroyed before it.
        list.reset();
        vertical.reset();
        horizontal.reset();
        PumpMessages();
        UseRealUserClock();
    }
    // 200 x 120 with two columns of `width` and `rows` rows.
    CZQ_ListCtrl* Make(int rows, int width = 100, bool ownBars = false)
    {
        list = std::make_unique<CZQ_ListCtrl>();
        EXPECT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, {10, 10, 210, 130}, &parent, kListCtrlId));
        list->InsertColumn(0, "Scene", LVCFMT_LEFT, width);
        list->InsertColumn(1, "Start", LVCFMT_LEFT, width);
        if (ownBars) {
            // Plain bars of the dialog's own, handed to the list.
            for (auto [bar, style] : {std::pair{&vertical, SBS_VERT}, std::pair{&horizontal, SBS_HORZ}}) {
                *bar = std::make_unique<CZQ_ScrollBar>();
                EXPECT_TRUE((*bar)->Create(WS_CHILD | WS_VISIBLE | style, {0, 0, 15, 15}, &parent, 0));
            }
        }
        // Without ownBars both bar pointers are still null here and neither own-bar flag is
        // passed.
        EXPECT_TRUE(
            list->InitSkin(ZQLC_SKIN_OWNERDRAWN | (ownBars ? ZQLC_SKIN_OWN_VSCROLLBAR | ZQLC_SKIN_OWN_HSCROLLBAR : 0),
                           vertical.get(), horizontal.get()));
        const RECT placement{0, 0, 40, 40}, headPlacement{0, 0, 40, 20}, margins{0, 0, 0, 0};
        EXPECT_TRUE(list->SetSkinDib(0, body.get(), &placement, &margins));
        EXPECT_TRUE(list->SetSkinDib(1, head.get(), &headPlacement, &margins));
        // Index 0 takes the body picture and index 1 the header picture; the next index must be
        // refused.
        EXPECT_FALSE(list->SetSkinDib(2, body.get(), &placement, &margins));
        list->SetForegroundColor(kFore);
        list->SetBackgroundColor(kCellBack);
        // The watcher is registered before any row is inserted, so it can also count paints that
        // the insertions cause.
        list->CZQ_ListCtrlListenerAccu::AddListener(&watcher, 0);
        for (int i = 0; i < rows; ++i) {
            list->InsertItem(i, ("scene " + std::to_string(i + 1)).c_str());
            list->SetItemText(i, 1, "00:00");
        }
        PumpMessages();
        return list.get();
    }
    // The rectangle is in the list's client coordinates, which the tests also use to sample the
    // copied layer.
    RECT Row(int i)
    {
        RECT r{};
        list->GetItemRect(i, &r, LVIR_BOUNDS);
        return r;
    }
    // Counts exact matches only, with right and bottom excluded. Blended edge pixels of the text
    // do not count, so callers ask for more than a handful of pixels and not for a fixed number.
    int Count(RECT area, COLORREF colour)
    {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += watcher.picture.GetPixelColorAt(x, y) == colour;
        return n;
    }
    void Redraw()
    {
        list->RedrawVisibleItems();
        PumpMessages();
    }

    RecordingParent parent{kListCtrlX, kListCtrlY, 260, 170};
    std::unique_ptr<CZQ_DIB> body, head;
    std::unique_ptr<CZQ_ScrollBar> vertical, horizontal;
    std::unique_ptr<CZQ_ListCtrl> list;
    LayerWatcher watcher;
};

TEST_F(ListCtrlFixture, RowsAndTitlesAreDrawnIntoTheLayer)
{
    CZQ_ListCtrl* l = Make(3);
    Redraw();
    ASSERT_GT(watcher.paints, 0);
    EXPECT_EQ(watcher.id, kListCtrlId);
    const RECT r0 = Row(0);
    EXPECT_GT(Count(r0, kCellText), 10) << "row text";
    // A point 3 pixels from the right edge and 1 below the top lies clear of the short text in the
    // second column, so it shows the row's background.
    EXPECT_EQ(watcher.picture.GetPixelColorAt(r0.right - 3, r0.top + 1), kBody);
    // The header's picture and its white titles and separators.
    EXPECT_EQ(watcher.picture.GetPixelColorAt(60, 2), kHead);
    EXPECT_GT(Count({0, 0, 100, r0.top}, RGB(255, 255, 255)), 10);
    EXPECT_EQ(watcher.picture.GetPixelColorAt(101, r0.top - 2), RGB(255, 255, 255)) << "the separator";
    EXPECT_EQ(l->GetSkinnedHeader().GetTotalWidth(), 200);

    // A selected row is inverted; selecting another turns the first back.
    l->SetItemSelected(0, true);
    Redraw();
    // Inversion swaps the roles: the background takes the foreground colour and the text takes the
    // cell background colour.
    EXPECT_EQ(watcher.picture.GetPixelColorAt(r0.right - 3, r0.top + 1), kFore);
    EXPECT_GT(Count(r0, kCellBack), 10);
    EXPECT_EQ(l->GetHighlightedRow(), 0);
    l->SetItemSelected(0, false);
    l->SetItemSelected(2, true);
    // Only row 2 is named and no messages are pumped afterwards, yet row 0 must be back to normal
    // too. The list therefore has to remember which row it highlighted and restore that one
    // itself.
    l->RedrawItems(2, 2);
    const RECT r2 = Row(2);
    EXPECT_EQ(watcher.picture.GetPixelColorAt(r2.right - 3, r2.top + 1), kFore);
    EXPECT_EQ(watcher.picture.GetPixelColorAt(r0.right - 3, r0.top + 1), kBody) << "restored from the body";
    EXPECT_GT(Count(r0, kFore), 10) << "its text in the foreground colour";
    EXPECT_EQ(l->GetHighlightedRow(), 2);

    watcher.screen = l->GetSafeHwnd();
    l->Invalidate(TRUE);
    EXPECT_EQ(PixelAt(kListCtrlX + 10 + r2.right - 3, kListCtrlY + 10 + r2.top + 1), kFore);
    WriteScreenPng(tev::test::BinaryDir() + "/report-list.png",
                   {kListCtrlX, kListCtrlY, kListCtrlX + 260, kListCtrlY + 170});
}

TEST_F(ListCtrlFixture, RowCutByTheBottomEdgeIsLeftOut)
{
    Make(12);
    Redraw();
    RECT client{};
    list->GetClientRect(&client);
    int cut = -1;
    // Looks for the first row that starts inside the client area and reaches its bottom edge. A
    // row ending exactly on the edge counts as cut.
    for (int i = 0; i < 12 && cut < 0; ++i)
        if (Row(i).bottom >= client.bottom && Row(i).top < client.bottom)
            cut = i;
    ASSERT_GE(cut, 0);
    RECT visible = Row(cut);
    // The area is clipped to the client height, so only pixels of the visible part are counted.
    visible.bottom = client.bottom;
    EXPECT_EQ(Count(visible, kCellText), 0);
    EXPECT_GT(Count(Row(cut - 1), kCellText), 10);
}

TEST_F(ListCtrlFixture, VerticalBarComesWithTheFirstRowThatDoesNotFit)
{
    CZQ_ListCtrl* l = Make(1, 100, true);
    // Converts to the parent's client coordinates, so the results compare directly with the 210
    // the list was created with.
    const auto windowRect = [&](CWnd* w) {
        RECT r{};
        w->GetWindowRect(&r);
        ::MapWindowPoints(nullptr, parent.GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    ASSERT_EQ(l->GetScrollBar(false), vertical.get());
    ASSERT_EQ(l->GetScrollBar(true), horizontal.get());
    int rows = 1;
    // The space for rows is what the header leaves of the 120 pixels. Were rows 17 high and the
    // first at 20, five would take 85 of 100 and a sixth 102, so the loop would end with rows = 6,
    // one more than fits.
    while (rows * (Row(0).bottom - Row(0).top) <= 120 - Row(0).top) {
        EXPECT_EQ(windowRect(l).right, 210) << rows << " rows fit: full width";
        EXPECT_FALSE(vertical->IsWindowVisible());
        l->InsertItem(rows, "more");
        ++rows;
    }
    const RECT bar = windowRect(vertical.get());
    EXPECT_TRUE(vertical->IsWindowVisible());
    // The list gives up exactly the width of the bar, which then ends where the list used to end.
    EXPECT_EQ(windowRect(l).right, 210 - (bar.right - bar.left));
    EXPECT_EQ(bar.right, 210);
    EXPECT_FALSE(horizontal->IsWindowVisible()) << "hidden while both bars exist";
    // The deletion is announced before the row goes: the next update of
    // the bars gives the list its width back.
    l->DeleteItem(rows - 1);
    l->UpdateScrollBars(false);
    EXPECT_EQ(windowRect(l).right, 210);
    EXPECT_FALSE(vertical->IsWindowVisible());
}

TEST_F(ListCtrlFixture, SidewaysScrollingStopsOnceTheColumnsFit)
{
    CZQ_ListCtrl* l = Make(3, 150); // 300 pixels of columns in 200
    Redraw();
    const int left = Row(0).left;
    // One scroll position stands for 10 pixels, so position 5 moves the row and the header by 50.
    // The columns overhang by 300 - 200 = 100 pixels, which position 10 uses up; position 15 would
    // ask for 150 and changes nothing.
    l->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5), 0);
    EXPECT_EQ(Row(0).left, left - 50);
    EXPECT_EQ(l->GetSkinnedHeader().GetScrollOffset(), -50);
    l->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), 0);
    EXPECT_EQ(Row(0).left, left - 100);
    l->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 15), 0);
    EXPECT_EQ(Row(0).left, left - 100) << "the columns fit already";
    EXPECT_EQ(l->GetSkinnedHeader().GetScrollOffset(), -100);
    // The position is absolute, not a step: from -100 the columns go back to -20.
    l->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), 0);
    EXPECT_EQ(Row(0).left, left - 20);
    EXPECT_EQ(l->GetSkinnedHeader().GetScrollOffset(), -20);
}

} // namespace
