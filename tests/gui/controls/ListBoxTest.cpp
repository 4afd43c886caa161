// The skinned list box: a taken-over dialog item that draws its items in
// its own colours, the skinned bars beside it that follow the top index and
// the widest text, the selection change kept from the parent on request,
// and new colours taking effect at the next colour request.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/ListBox.h"
#include "gui/controls/ScrollBar.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>
#include "TestSupport.h"

using namespace tev::test;

namespace {

constexpr int kListBoxX = 120, kListBoxY = 200;
constexpr UINT kListBoxId = 410;
constexpr COLORREF kItemText = RGB(250, 250, 0), kItemBack = RGB(20, 30, 70), kSelectedText = RGB(0, 0, 0),
                   kSelectedBack = RGB(200, 120, 40);

// A parent that counts the selection changes its own command handling sees
// (a notification the list box handled itself never gets there).
class SelectionParent : public RecordingParent {
public:
    using RecordingParent::RecordingParent;
    int changes = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (RecordingParent::OnCommand(wParam, lParam))
            return TRUE;
        changes += HIWORD(static_cast<DWORD>(wParam)) == LBN_SELCHANGE;
        return FALSE;
    }
};

struct ListBoxFixture : ::testing::Test {
    void SetUp() override { UseManualUserClock(800000); }
    void TearDown() override
    {
        list.reset();
        PumpMessages();
        UseRealUserClock();
    }
    tagsZQLDescription Record(DWORD options, DWORD flags)
    {
        tagsZQLDescription d;
        d.options = options | ZQL_OPT_INIT | ZQL_OPT_SETCOLOR | ZQL_OPT_SETITEMHEIGHT;
        d.style = WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
        d.windowRect = {10, 10, 130, 70};
        d.flags = flags;
        d.textColor = kItemText;
        d.backgroundColor = kItemBack;
        d.selectedTextColor = kSelectedText;
        d.backgroundSelectedColor = kSelectedBack;
        d.itemHeight = 20;
        d.verticalScrollBar = &verticalBar;
        d.horizontalScrollBar = &horizontalBar;
        verticalBar.style = WS_CHILD | WS_VISIBLE | SBS_VERT;
        return d;
    }
    CZQ_ListBox* Make(const tagsZQLDescription& d, int items)
    {
        list = std::make_unique<CZQ_ListBox>();
        EXPECT_EQ(list->Setup(&parent, static_cast<int>(kListBoxId), &d), 1);
        for (int i = 0; i < items; ++i)
            list->AddString(("item " + std::to_string(i)).c_str());
        PumpMessages();
        return list.get();
    }
    SCROLLINFO BarInfo(bool vertical)
    {
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        CZQ_ScrollBar* bar = list->GetScrollBar(vertical);
        EXPECT_NE(bar, nullptr);
        if (bar)
            bar->GetScrollInfo(&si);
        return si;
    }
    int SelectionChanges()
    {
        PumpMessages();
        const int n = parent.changes;
        parent.changes = 0;
        return n;
    }

    SelectionParent parent{kListBoxX, kListBoxY, 300, 160};
    tagsZQSBDescription verticalBar, horizontalBar;
    std::unique_ptr<CZQ_ListBox> list;
};

TEST_F(ListBoxFixture, TakenOverItemDrawsItsItemsInItsColours)
{
    // A dialog's item: a plain list box without an object of its own.
    const HWND item = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 10, 10, 120, 60,
                                     parent.GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<intptr_t>(kListBoxId)),
                                     nullptr, nullptr);
    ASSERT_TRUE(item);
    CZQ_ListBox* l = Make(Record(ZQL_OPT_SUBCLASS, 0), 2);
    ASSERT_EQ(l->GetSafeHwnd(), item);
    EXPECT_EQ(l->GetStyle() & (LBS_OWNERDRAWFIXED | LBS_HASSTRINGS), LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
    l->SetCurSel(1);
    PumpMessages();
    RECT rows[2];
    l->GetItemRect(0, &rows[0]);
    l->GetItemRect(1, &rows[1]);
    EXPECT_EQ(rows[0].bottom - rows[0].top, 20);
    const auto screen = [&](const RECT& r) {
        POINT p{r.left, r.top};
        l->ClientToScreen(&p);
        return RECT{p.x, p.y, p.x + r.right - r.left, p.y + r.bottom - r.top};
    };
    const RECT normal = screen(rows[0]), selected = screen(rows[1]);
    EXPECT_EQ(PixelAt(normal.right - 3, normal.top + 1), kItemBack);
    EXPECT_EQ(PixelAt(selected.right - 3, selected.top + 1), kSelectedBack);
    EXPECT_GT(CountColor(normal, kItemText), 10);
    EXPECT_GT(CountColor(selected, kSelectedText), 10);
    EXPECT_EQ(CountColor(selected, kItemText), 0);
    // Left-aligned and vertically centred: the text's first column lies at
    // the left edge and its ink is balanced about the middle line.
    int firstColumn = -1, above = 0, below = 0;
    const int middle = (normal.top + normal.bottom) / 2;
    for (int x = normal.left; x < normal.right && firstColumn < 0; ++x)
        for (int y = normal.top; y < normal.bottom; ++y)
            if (PixelAt(x, y) == kItemText) {
                firstColumn = x - normal.left;
                break;
            }
    for (int y = normal.top; y < normal.bottom; ++y) {
        const int ink = CountColor({normal.left, y, normal.right, y + 1}, kItemText);
        (y < middle ? above : below) += ink ? 1 : 0;
    }
    EXPECT_GE(firstColumn, 0);
    EXPECT_LE(firstColumn, 5); // the first glyph's own margin
    EXPECT_LE(std::abs(above - below), 2) << above << " rows above, " << below << " below";
    // The empty area below the items has the list's background.
    EXPECT_EQ(PixelAt(normal.left + 5, selected.bottom + 5), kItemBack);
    WriteScreenPng(tev::test::BinaryDir() + "/list-box.png", {kListBoxX, kListBoxY, kListBoxX + 300, kListBoxY + 160});
}

TEST_F(ListBoxFixture, SkinnedBarsFollowTopIndexAndWidestText)
{
    CZQ_ListBox* l = Make(Record(ZQL_OPT_CREATE | ZQL_OPT_ZQSCROLLBARS | ZQL_OPT_HIDE_SCROLLBARS,
                                 ZQL_FLG_ZQ_VSCROLLBAR | ZQL_FLG_ZQ_HSCROLLBAR),
                          10);
    RECT client{}, window{};
    l->GetClientRect(&client);
    l->GetWindowRect(&window);
    EXPECT_EQ(client.right, window.right - window.left) << "no room kept for system bars";
    // The bars lie beside and below the list in the parent.
    RECT bar{};
    l->GetScrollBar(true)->GetWindowRect(&bar);
    EXPECT_EQ(bar.left, window.right);
    EXPECT_EQ(bar.top, window.top);
    l->GetScrollBar(false)->GetWindowRect(&bar);
    EXPECT_EQ(bar.top, window.bottom);
    EXPECT_EQ(bar.bottom - bar.top, 15);

    l->SetFocus();
    l->SetCurSel(0);
    InjectKey(VK_END, true);
    InjectKey(VK_END, false);
    PumpMessages();
    ASSERT_EQ(l->GetCurSel(), 9);
    SCROLLINFO v = BarInfo(true);
    EXPECT_EQ(v.nMin, 0);
    EXPECT_EQ(v.nMax, 9);
    EXPECT_EQ(v.nPage, 3u);
    EXPECT_EQ(v.nPos, l->GetTopIndex());
    EXPECT_EQ(v.nPos, 7);

    const int narrow = l->GetMaxTextWidth();
    EXPECT_GT(narrow, 0);
    l->AddString("a much longer item than all the others");
    l->UpdateScrollBars();
    const SCROLLINFO h = BarInfo(false);
    EXPECT_GT(l->GetMaxTextWidth(), narrow);
    EXPECT_EQ(h.nMax, l->GetMaxTextWidth());
    EXPECT_EQ(h.nPage, static_cast<UINT>(client.right));
    WriteScreenPng(tev::test::BinaryDir() + "/list-box-bars.png",
                   {kListBoxX, kListBoxY, kListBoxX + 300, kListBoxY + 160});
}

TEST_F(ListBoxFixture, SelectionChangeReachesParentUnlessKept)
{
    for (const bool keep : {false, true}) {
        CZQ_ListBox* l = Make(Record(ZQL_OPT_CREATE, keep ? ZQL_FLG_REFLECT_TO_PARENT : ZQL_FLG_NONE), 3);
        RECT row{};
        l->GetItemRect(1, &row);
        POINT p{row.left + 5, row.top + 5};
        l->ClientToScreen(&p);
        InjectMouseButton(MouseButton::Left, true, p.x, p.y);
        InjectMouseButton(MouseButton::Left, false, p.x, p.y);
        PumpMessages();
        AdvanceUserClock(1000);
        EXPECT_EQ(l->GetCurSel(), 1);
        EXPECT_EQ(SelectionChanges(), keep ? 0 : 1) << keep;
        list.reset();
        PumpMessages();
    }
}

TEST_F(ListBoxFixture, NewColoursTakeEffectAtTheNextColourRequest)
{
    CZQ_ListBox* l = Make(Record(ZQL_OPT_CREATE, 0), 1);
    constexpr COLORREF kNewBack = RGB(90, 160, 90), kNewText = RGB(255, 255, 255);
    LRESULT brush = parent.SendMessage(WM_CTLCOLORLISTBOX, 0, reinterpret_cast<LPARAM>(l->GetSafeHwnd()));
    ASSERT_NE(brush, 0);
    l->SetColors(kNewText, kNewBack, kSelectedText, kSelectedBack);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    brush = parent.SendMessage(WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                               reinterpret_cast<LPARAM>(l->GetSafeHwnd()));
    LOGBRUSH made{};
    ASSERT_TRUE(GetObject(reinterpret_cast<HBRUSH>(brush), sizeof made, &made));
    EXPECT_EQ(made.lbColor, kNewBack);
    EXPECT_EQ(dc.GetTextColor(), kNewText);
    l->Invalidate(TRUE);
    PumpMessages();
    RECT row{};
    l->GetItemRect(0, &row);
    POINT p{row.left + 5, row.bottom + 10};
    l->ClientToScreen(&p);
    EXPECT_EQ(PixelAt(p.x, p.y), kNewBack);
}

} // namespace
