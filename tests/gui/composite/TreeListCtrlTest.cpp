// The tree-list control: its defaults and error history, the layout of the
// three view modes, scrolling (snapping, smooth steps, the wheel), events to
// the notification window and to masked listeners, selection by mouse, keys
// and rubber band, drag reorder, label editing, and a rendered picture.
#include "CompositeFixture.h"

#include "tests/gui/fixture/ControlFixture.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/controls/Fader.h"
#include "gui/composite/TreeListHeader.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/StandardControls.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/win32/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "TestSupport.h"

using namespace tev::test;

namespace {

// Apart from one test of the listener accumulator alone, each case drives a real control window
// inside a parent at a fixed screen position. Results are read in three ways: from the control's
// own getters, from the codes a listener logged, and from pixels on the screen. The fixture builds
// parent and control before a test and destroys them after it; its helpers turn an item into a
// client point and inject real mouse and key input there. Expected numbers hang on the sizes below
// and on the fixture's font, which gives rows of 19 pixels, so changing either shifts many of
// them. Tests that depend on the time between inputs switch to a manual clock and restore the real
// one at their end.
constexpr int kTreeX = 40, kTreeY = 40, kW = 300, kH = 200;

// The handlers log their code in order of arrival and answer 0. The cursor question is the
// exception: it answers `cursor` and leaves no entry. The plain members are switches a test may
// change between two steps.
struct TreeListRecorder : CZQTreeListCtrlListener {
    std::vector<int> events;
    // Holds one entry per selection event. Tests that clear `events` leave this list alone, so the
    // two can differ in length; `back()` is the cause of the latest change.
    std::vector<int> causes;
    LRESULT cursor = 0;
    bool refuseDelete = false;
    std::string edited;
    LRESULT OnLButtonDown(const CZQ_Sender&, TLCNotifyInfo*) override { return Log(TLN_LBUTTONDOWN); }
    LRESULT OnLButtonUp(const CZQ_Sender&, TLCNotifyInfo*) override { return Log(TLN_LBUTTONUP); }
    LRESULT OnSelectionChanged(const CZQ_Sender&, int cause) override
    {
        causes.push_back(cause);
        return Log(TLN_SELECTION_CHANGED);
    }
    LRESULT OnViewModeChanged(const CZQ_Sender&) override { return Log(TLN_VIEWMODE_CHANGED); }
    LRESULT OnCheckChanged(const CZQ_Sender&, TreeElement*) override { return Log(TLN_CHECK_CHANGED); }
    LRESULT OnCheckClick(const CZQ_Sender&) override { return Log(TLN_CHECK_CLICK); }
    LRESULT OnKey(const CZQ_Sender&, TLCKeyInfo*) override { return Log(TLN_KEY); }
    LRESULT OnQueryCursor(const CZQ_Sender&, POINT*) override { return cursor; }
    LRESULT OnDeleteRequest(const CZQ_Sender&, TLCDragInfo* info) override
    {
        // The refusal travels back in the flags of the record, not in the return value, which is 0
        // either way.
        if (refuseDelete)
            info->flags |= TLCDI_REFUSE_DELETE;
        return Log(TLN_DELETE_REQUEST);
    }
    LRESULT OnItemsMoved(const CZQ_Sender&, void*) override { return Log(TLN_ITEMS_MOVED); }
    LRESULT OnItemMoving(const CZQ_Sender&, TLCNotifyInfo*) override { return Log(TLN_ITEM_MOVING); }
    LRESULT OnLabelEdited(const CZQ_Sender&, TLCNotifyInfo* info) override
    {
        // The text arrives as an address inside the record. Copying it into a string lets a test
        // compare it after the event without relying on that pointer.
        edited = reinterpret_cast<const char*>(info->extra2);
        return Log(TLN_LABEL_EDITED);
    }
    LRESULT OnHoverItem(const CZQ_Sender&, TreeElement*) override { return Log(TLN_HOVER_ITEM); }
    // Unlike the control's default white, so a pixel of this colour shows that the listener
    // painted it.
    COLORREF backdrop = RGB(90, 20, 120);
    bool paintBackdrop = true;
    LRESULT OnEraseBackground(const CZQ_Sender&, TLCDrawInfo* info) override
    {
        ::SetBkColor(info->dc, backdrop);
        // An opaque ExtTextOut without text fills the rectangle with the background colour set
        // just above. With the switch off the pixels are left as they were, but the event is still
        // logged.
        if (paintBackdrop)
            ::ExtTextOut(info->dc, 0, 0, ETO_OPAQUE, &info->paint, nullptr, 0, nullptr);
        return Log(TLN_ERASE_BACKGROUND);
    }
    LRESULT Log(int code)
    {
        events.push_back(code);
        return 0;
    }
    int Count(int code) const { return static_cast<int>(std::count(events.begin(), events.end(), code)); }
};

class TreeList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parent is 20 pixels larger each way and the control sits at (10, 10) in it, so the
        // control's corner is at screen point (kTreeX + 10, kTreeY + 10). The pixel checks further
        // down add up exactly that.
        parent = std::make_unique<RecordingParent>(kTreeX, kTreeY, kW + 20, kH + 20);
        // The same number is given to SetNotifyTarget below, so the parent's log shows whether
        // notifications were posted to it.
        parent->logged = {WM_USER};
        base = CreateZQTreeListCtrl(parent.get(), RECT{10, 10, 10 + kW, 10 + kH}, nullptr, nullptr, 77, 0, 0, 0);
        ASSERT_NE(base, nullptr);
        // A failed ASSERT in SetUp skips the test body, so the tests use `list` without checking
        // it again.
        list = dynamic_cast<CZQTreeListCtrl*>(base);
        ASSERT_NE(list, nullptr);
        list->SetNotifyTarget(WM_USER, parent.get());
        // The call replaces the whole set of extended flags. Tests that set other flags therefore
        // repeat TLXS_LISTENERS, or `seen` would go deaf.
        list->SetExStyle(TLXS_LISTENERS);
        // A mask of 0 subscribes to every event.
        list->AddListener(&seen, 0);
        LOGFONT lf{};
        // A negative height asks for the height of the characters rather than of the whole cell.
        // Pinning size and face keeps the row height independent of the font the control would
        // otherwise start with.
        lf.lfHeight = -16;
        std::strcpy(lf.lfFaceName, "Arial");
        list->SetFontIndirect(&lf); // rows of 19 pixels
        PumpMessages();
    }
    void TearDown() override
    {
        // The control goes first, while the listener whose address it holds and its parent window
        // both still exist.
        DestroyZQTreeListCtrl(base);
        parent.reset();
    }
    // Items "A".."E" at the top level, each shown and movable.
    std::vector<HTLITEM> Flat(int count = 5)
    {
        std::vector<HTLITEM> items;
        for (int i = 0; i < count; ++i) {
            // Letters run on past 'Z' for more than 26 items: the thirtieth is '^'. A second call
            // starts again at 'A' and appends, so Flat(3) followed by Flat(12) leaves fifteen
            // rows, some with equal names and data.
            const std::string text(1, static_cast<char>('A' + i));
            items.push_back(list->InsertItemWithState(text.c_str(), static_cast<DWORD_PTR>(i + 1),
                                                      TLIS_SHOWN | TLIS_MOVABLE, TLI_ROOT, TLI_LAST));
        }
        return items;
    }
    // The frame at (10, 10) with items, a vertical bar at the right and a
    // horizontal one at the bottom, 16 pixels each; answers the frame.
    RECT SetBarAreas()
    {
        const RECT frame{10, 10, 10 + kW, 10 + kH};
        list->SetArea(TLA_FRAME, &frame);
        // In numbers: items 10..294 by 10..194, the vertical bar 294..310 and the horizontal one
        // 194..210. The 16-pixel square in the bottom right corner belongs to none of them.
        const RECT items{10, 10, 10 + kW - 16, 10 + kH - 16}, vbar{10 + kW - 16, 10, 10 + kW, 10 + kH - 16},
            hbar{10, 10 + kH - 16, 10 + kW - 16, 10 + kH};
        list->SetArea(TLA_ITEMS, &items);
        list->SetArea(TLA_VSCROLL, &vbar);
        // TLA_APPLY comes with the last rectangle, when the set is complete.
        list->SetArea(TLA_HSCROLL | TLA_APPLY, &hbar);
        return frame;
    }
    // The client point in the middle of an item's row (first 40 pixels).
    POINT At(HTLITEM item)
    {
        RECT r{};
        // The rectangle is relative to the item area, so the area's corner is added to reach
        // client coordinates. For the third row of 19 pixels the middle is (38 + 57) / 2 = 47
        // below the area's top.
        list->GetItemRect(item, &r, 0);
        const RECT area = list->ItemArea();
        return POINT{area.left + r.left + 40, area.top + (r.top + r.bottom) / 2};
    }
    // Real input at a client point of the control: the button goes down
    // (1), up (-1) or the mouse moves there (0), with Ctrl and Shift held
    // as the flags say.
    void Mouse(POINT client, int button, UINT flags = 0)
    {
        list->ClientToScreen(&client);
        // The keys must be down before the button event is injected and up again right after it,
        // otherwise a held Ctrl or Shift would change the meaning of the next step's click.
        Modifiers(flags, true);
        LeftMouse(client.x, client.y, button);
        Modifiers(flags, false);
    }
    static void Modifiers(UINT flags, bool down)
    {
        if (flags & MK_CONTROL)
            InjectKey(VK_CONTROL, down);
        if (flags & MK_SHIFT)
            InjectKey(VK_SHIFT, down);
    }
    void Click(HTLITEM item, UINT flags = 0) { Click(At(item), flags); }
    void Click(POINT p, UINT flags = 0)
    {
        Mouse(p, 1, flags);
        Mouse(p, -1, flags);
    }
    // Letters come out in row order, whatever the order of the clicks: selecting D and then B also
    // gives "BD". An empty string means nothing is selected.
    std::string Selected()
    {
        std::string s;
        for (HTLITEM i = list->GetRootItem(); i; i = list->GetNextVisibleItem(i))
            if (list->GetItemState(i) & TLIS_SELECTED)
                s += i->text;
        return s;
    }
    // Follows the siblings of the first top-level item, so children do not appear in the result.
    std::string Order()
    {
        std::string s;
        for (HTLITEM i = list->GetRootItem(); i; i = list->GetNextSiblingItem(i))
            s += i->text;
        return s;
    }

    std::unique_ptr<RecordingParent> parent;
    // What the factory returned and what must go back to DestroyZQTreeListCtrl. `list` is the same
    // object seen as its full class, not a second one to free.
    CZQTreeListBase* base = nullptr;
    CZQTreeListCtrl* list = nullptr;
    TreeListRecorder seen;
};

TEST_F(TreeList, StartsWithTheDefaultStyleHeaderAndColours)
{
    EXPECT_NE(dynamic_cast<CZQTreeListBaseV1_16*>(base), nullptr);
    EXPECT_EQ(list->GetStyle(), TLS_DEFAULT);
    EXPECT_EQ(list->GetBkColor(), 0xFFFFFFu);
    EXPECT_EQ(list->GetTextColor(), 0u);
    CHeaderCtrl* header = list->GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->GetItemCount(), 1);
    char text[32] = {};
    HDITEM item{};
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.pszText = text;
    // The header copies the caption into the buffer supplied here, up to this many characters;
    // "Hierarchie" needs 11 with its terminator.
    item.cchTextMax = sizeof(text);
    header->GetItem(0, &item);
    EXPECT_STREQ(text, "Hierarchie");
    EXPECT_EQ(item.cxy, 200);
}

TEST_F(TreeList, TheLibrarysEntryWithAnIdMakesTheSameControl)
{
    CZQTreeListBase* other = CreateZQTreeListCtrl_ID(parent.get(), RECT{0, 0, 50, 50}, 88);
    ASSERT_NE(dynamic_cast<CZQTreeListBaseV1_16*>(other), nullptr);
    auto* window = dynamic_cast<CWnd*>(other);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetDlgCtrlID(), 88);
    EXPECT_EQ(window->GetParent(), parent.get());
    EXPECT_EQ(dynamic_cast<CZQTreeListCtrl*>(other)->GetStyle(), TLS_DEFAULT);
    // The fixture destroys `base` alone, so this second control has to go here, before its parent
    // window does.
    EXPECT_EQ(DestroyZQTreeListCtrl(other), 1);
}

TEST_F(TreeList, RefusesBadRecordsAndKeepsTheTenNewestErrors)
{
    TLCModuleInfo info;
    // A size the control does not expect is refused with 0 and the record is left unfilled, which
    // the version still being 0 shows. With the expected size the same record succeeds.
    info.size = 271;
    EXPECT_EQ(list->GetInfo(&info), 0);
    EXPECT_EQ(info.version, 0u);
    info.size = kTLCModuleInfoSize;
    EXPECT_EQ(list->GetInfo(&info), 1);
    EXPECT_EQ(info.version, 2u);
    EXPECT_NE(std::strlen(info.path), 0u);

    TLCLook look;
    look.size = 100;
    EXPECT_EQ(list->SetLook(&look), 0);

    CImageList four;
    four.Create(16, 16, ILC_COLOR24, 4, 0);
    CBitmap strip;
    CClientDC dc(list);
    // 64 pixels by 16 make four images of 16, so Add brings the list to exactly four, a number the
    // control does not accept for its buttons.
    strip.CreateCompatibleBitmap(&dc, 64, 16);
    four.Add(&strip, RGB(255, 0, 255));
    ASSERT_EQ(four.GetImageCount(), 4);
    list->SetImageList(&four, TLIL_BUTTONS);
    EXPECT_EQ(list->GetImageList(TLIL_BUTTONS), nullptr); // the built-in buttons stay

    // Failing calls push their code onto the history; index 0 is the newest, and larger indexes
    // are older. The bad list number below pushes E_INVALIDARG to the front and moves this
    // E_POINTER to index 1.
    EXPECT_EQ(list->GetItemData(nullptr), static_cast<DWORD_PTR>(-1));
    EXPECT_EQ(list->GetLastError(0), E_POINTER);
    EXPECT_EQ(list->GetImageList(7), nullptr);
    EXPECT_EQ(list->GetLastError(0), E_INVALIDARG);
    EXPECT_EQ(list->GetLastError(1), E_POINTER);
    // Ten more failures fill the indexes 0 to 9. Index 10 lies beyond what is kept and answers
    // E_FAIL, whatever was recorded before.
    for (int i = 0; i < 10; ++i)
        list->GetItemData(nullptr);
    EXPECT_EQ(list->GetLastError(9), E_POINTER); // the E_INVALIDARG fell out
    EXPECT_EQ(list->GetLastError(10), E_FAIL);
}

TEST_F(TreeList, RowsCellsAndMixedLayouts)
{
    list->SetStyle(TLS_DEFAULT & ~TLS_HEADER);
    const auto items = Flat(4);
    HTLITEM child = list->InsertTextItemWithState("a1", TLIS_SHOWN, items[0], TLI_LAST);
    list->Expand(items[0], TLE_EXPAND);
    // The change bit says that the shown state is to be set; since TLIS_SHOWN is not given with
    // it, the state becomes hidden.
    list->SetItemState(items[1], TLIS_CHANGE_SHOWN); // hidden: no row
    RECT r{};
    EXPECT_EQ(list->GetItemHeight(), 19);
    list->GetItemBounds(child, &r);
    EXPECT_EQ(r.top, 19);
    EXPECT_EQ(r.left, 10); // one indent
    list->GetItemBounds(items[2], &r);
    EXPECT_EQ(r.top, 38); // B took no row
    // Four rows count: A, a1, C and D. The child adds one and the hidden B takes one away.
    EXPECT_EQ(list->GetContentSize().cy, 19 * 4);

    // Icons, rows first, in a 200-pixel wide area: three cells per row.
    RECT area{0, 0, 200, 150};
    list->SetArea(TLA_ITEMS, &area);
    list->SetViewModeEx(TLVM_ICONS, 0);
    for (int i = 0; i < 3; ++i)
        list->InsertTextItemWithState("x", TLIS_SHOWN, TLI_ROOT, TLI_LAST);
    // Cell i stands in column i % 3 and row i / 3, both times 64: index 6 gives (0, 128). Hidden B
    // is counted here, unlike in the row layout; without its cell, C at index 2 would move from
    // 128 to 64.
    const struct {
        int index;
        LONG left, top;
    } cells[] = {{0, 0, 0}, {2, 128, 0}, {3, 0, 64}, {6, 0, 128}};
    std::vector<HTLITEM> top;
    // Walking siblings gives the seven top-level items A, B, C, D and three x. The child a1 is
    // left out, as it takes no cell among them.
    for (HTLITEM i = list->GetRootItem(); i; i = list->GetNextSiblingItem(i))
        top.push_back(i);
    for (const auto& c : cells) {
        list->GetItemBounds(top[static_cast<size_t>(c.index)], &r);
        EXPECT_EQ(r.left, c.left) << c.index;
        EXPECT_EQ(r.top, c.top) << c.index;
    }

    // Mixed: rows for the top level, a grid of cells under an expanded row.
    list->SetViewModeEx(TLVM_MIXED, 0);
    // A keeps its row of 19 because it has children, and its child fills one cell below it, from
    // 19 to 83. B then starts at 83 and, being 64 high, puts C at 147.
    list->GetItemBounds(child, &r);
    EXPECT_EQ(r.top, 19);
    EXPECT_EQ(r.bottom, 19 + 64);
    list->GetItemBounds(items[1], &r);
    EXPECT_EQ(r.top, 19 + 64); // hidden or not, every top-level item is a row
    list->GetItemBounds(items[2], &r);
    EXPECT_EQ(r.top, 19 + 64 + 64); // rows without children are a cell high
    // In a low area the cell under the expanded row is the lowest shown.
    area = RECT{0, 0, 200, 60};
    list->SetArea(TLA_ITEMS, &area);
    // The area ends at 60: the child's cell from 19 to 83 still meets it, while B at 83 lies
    // below.
    EXPECT_EQ(list->GetLastVisibleItem(), child);
}

TEST_F(TreeList, TheLastVisibleIconCellIsTheLastOfTheRowsMeetingTheArea)
{
    // Three cells of 64 a row, ten rows, a 150-pixel high area: the last
    // row it meets may show only its top.
    RECT area{0, 0, 200, 150};
    list->SetArea(TLA_ITEMS, &area);
    list->SetViewModeEx(TLVM_ICONS, 0);
    const std::vector<HTLITEM> items = Flat(30);
    // The control may move the wished position, and 1000 lies beyond the ten rows' 640 pixels. The
    // expectation is therefore worked out from the position read back, not from y.
    for (const LONG y : {0, 64, 100, 192, 1000}) {
        list->SetScrollPosition(POINT{0, y}, 1);
        list->UpdateWindow();
        const LONG at = list->GetScrollPosition().y;
        SCOPED_TRACE(testing::Message() << "scrolled to " << at);
        // at + 149 is the last pixel line inside the area, and dividing by 64 gives its row. At
        // position 0 that is 149 / 64 = 2, whose last cell is item 3 * 2 + 2 = 8. The minimum
        // holds the result on the tenth row.
        const int lastRow = std::min(9, static_cast<int>((at + 149) / 64));
        EXPECT_EQ(list->GetLastVisibleItem(), items[static_cast<size_t>(3 * lastRow + 2)]);
        RECT r{};
        list->GetItemRect(list->GetLastVisibleItem(), &r, 0);
        EXPECT_LT(r.top, area.bottom);
    }
}

TEST_F(TreeList, LargeRowsTakeTheCellHeight)
{
    list->SetStyle(TLS_DEFAULT | TLS_LARGE_ROWS);
    EXPECT_EQ(list->GetItemHeight(), 64);
}

TEST_F(TreeList, ViewModeEventOnlyWhenChangedOrForced)
{
    list->SetViewModeEx(TLVM_ICONS, 0);
    list->SetViewModeEx(TLVM_ICONS, 0);
    EXPECT_EQ(seen.Count(TLN_VIEWMODE_CHANGED), 1);
    // The mode is the same as before; the 1 as second argument is what raises the event again.
    list->SetViewModeEx(TLVM_ICONS, 1);
    EXPECT_EQ(seen.Count(TLN_VIEWMODE_CHANGED), 2);
}

TEST_F(TreeList, VerticalPositionSnapsToRowTopsUnlessFree)
{
    list->SetItemHeight(17);
    Flat(30);
    list->SetScrollPosition(POINT{0, 5}, 0);
    // 5 lies nearer to 0 than to 17, yet the position goes forward: snapping rounds up to the next
    // row top rather than to the nearest one.
    EXPECT_EQ(list->GetScrollPosition().y, 17);
    list->SetExStyle(TLXS_LISTENERS | TLXS_FREE_VSCROLL);
    list->SetScrollPosition(POINT{0, 5}, 0);
    EXPECT_EQ(list->GetScrollPosition().y, 5);
    list->SetScrollPosition(POINT{0, 100000}, 0);
    // With free scrolling the end is exactly content minus area height, 510 less the height of the
    // item area. With snapping, the end can lie past this, at the next row top.
    EXPECT_EQ(list->GetScrollPosition().y, 17 * 30 - (list->ItemArea().bottom - list->ItemArea().top));
}

TEST_F(TreeList, SmoothScrollingClosesAnExponentialFractionPerTick)
{
    list->SetStyle(TLS_DEFAULT | TLS_SMOOTH_SCROLL);
    list->SetExStyle(TLXS_LISTENERS | TLXS_FREE_VSCROLL);
    Flat(40);
    list->SetScrollPosition(POINT{0, 100}, 0);
    // Setting the position only moves the goal. The offset the rows are drawn at stays behind
    // until SmoothScrollStep brings it nearer.
    EXPECT_EQ(list->GetAppliedOffset().y, 0);
    std::vector<int> offsets;
    // The limit of 40 ticks ends the loop if the offset never arrives, so a broken approach fails
    // the test instead of hanging it.
    for (int i = 0; i < 40 && list->GetAppliedOffset().y != 100; ++i) {
        list->SmoothScrollStep(0.030);
        offsets.push_back(list->GetAppliedOffset().y);
    }
    // An ASSERT, because the lines below index the first two and the last two entries.
    ASSERT_GE(offsets.size(), 4u);
    // The first tick covers 52 of 100 pixels, the second 25 of the remaining 48: about the same
    // share of the distance that is left, not a fixed number of pixels.
    EXPECT_EQ(offsets[0], 52);
    EXPECT_EQ(offsets[1], 77);
    EXPECT_EQ(offsets.back(), 100);
    EXPECT_EQ(offsets[offsets.size() - 2], 99); // the last pixels one at a time
    list->SetScrollPosition(POINT{0, 0}, 0);
    list->SmoothScrollStep(0.030);
    // Going back is not the mirror image of going forward: the first tick takes 53 pixels here,
    // from 100 to 47, against 52 on the way out.
    EXPECT_EQ(list->GetAppliedOffset().y, 47);
}

TEST_F(TreeList, WheelStepsGrowWhenTheWheelTurnsFast)
{
    list->SetItemHeight(20);
    Flat(60);
    list->SetScrollPosition(POINT{0, 400}, 0);
    const POINT centre{100, 100};
    // A wheel message carries its delta in the high word of wParam and its point in screen
    // coordinates, hence the conversion from the client point.
    auto wheel = [&](int delta) {
        POINT screen = centre;
        list->ClientToScreen(&screen);
        list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(screen.x, screen.y));
    };
    // The step size depends on the time between two turns, so the clock stands still unless the
    // test advances it.
    UseManualUserClock(5000);
    wheel(60);
    EXPECT_EQ(list->GetScrollPosition().y, 400); // below one notch nothing moves
    AdvanceClock(30);
    // The 60 from before was kept: together they make the 120 of a full notch. This turn comes 30
    // ms after the last one, and the division drops its remainder.
    wheel(60);
    EXPECT_EQ(list->GetScrollPosition().y, 380); // (30+40)/(30+6) = 1 line up
    AdvanceClock(2);
    // Just 2 ms later, so the same notch of 120 now counts for five rows of 20 pixels, from 380 to
    // 280.
    wheel(120);
    EXPECT_EQ(list->GetScrollPosition().y, 280); // 42/8 = 5 lines up
    // The steps above use EXPECT, which does not leave the function on failure, so the real clock
    // comes back for later tests even then.
    UseRealUserClock();
}

TEST_F(TreeList, ListenersGetTheirMaskedEventsAndTheLastCursorAnswer)
{
    TreeListRecorder selectionOnly, second;
    // A mask is made of event bits; this listener hears selection changes and nothing else.
    list->AddListener(&selectionOnly, CZQTreeListCtrlListenerAccu::EventBit(TLN_SELECTION_CHANGED));
    const auto items = Flat(3);
    list->SelectItem(items[1]);
    EXPECT_EQ(selectionOnly.events, std::vector<int>{TLN_SELECTION_CHANGED});
    EXPECT_EQ(seen.Count(TLN_SELECTION_CHANGED), 1);

    seen.cursor = 11;
    second.cursor = 22;
    list->AddListener(&second, 0);
    POINT p{1, 1};
    // Both `seen` with 11 and `second` with 22 are asked, and the answer of the one added last is
    // what Notify returns.
    EXPECT_EQ(list->Notify(TLN_QUERY_CURSOR, reinterpret_cast<LPARAM>(&p)), 22);

    // Messages off: the listeners still hear; without a target no item event.
    list->SetExStyle(TLXS_NO_MESSAGES | TLXS_LISTENERS);
    // Selecting B above may already have notified the parent, so its log is emptied before the
    // check that nothing more arrives.
    parent->messages.clear();
    list->SelectItem(items[0]);
    EXPECT_TRUE(parent->messages.empty());
    EXPECT_EQ(seen.Count(TLN_SELECTION_CHANGED), 2);
    list->SetNotifyTarget(0, nullptr);
    // Without a target the click still selects, and that event reaches the listeners, but the
    // button event on the item is not raised for them either.
    Click(items[2]);
    EXPECT_EQ(seen.Count(TLN_LBUTTONDOWN), 0);
    EXPECT_GT(seen.Count(TLN_SELECTION_CHANGED), 2);
    // Both listeners live on this function's stack, while the control lives until TearDown. They
    // must be taken off before they go out of scope.
    list->RemoveListener(&selectionOnly);
    list->RemoveListener(&second);
}

// Records the codes it hears; during a focus event it raises a label
// event of its own, which the guard of the focus event must drop.
struct Heard : CZQTreeListCtrlListener {
    // Used by the focus handler without a check, so it has to be set before a focus event is sent.
    CZQTreeListCtrlListenerAccu* accu = nullptr;
    std::vector<int> codes;
    LRESULT OnSelectionChanged(const CZQ_Sender&, int) override { return Log(TLN_SELECTION_CHANGED); }
    LRESULT OnFocusChanged(const CZQ_Sender& s, int) override
    {
        accu->DispatchEvent(s, TLN_LABEL_EDITED, 0);
        return Log(TLN_FOCUS_CHANGED);
    }
    LRESULT OnLabelEdited(const CZQ_Sender&, TLCNotifyInfo*) override { return Log(TLN_LABEL_EDITED); }
    LRESULT OnHeaderItemClick(const CZQ_Sender&, void*) override { return Log(TLN_HEADER_ITEM_CLICK); }
    LRESULT OnHoverItem(const CZQ_Sender&, TreeElement*) override { return Log(TLN_HOVER_ITEM); }
    LRESULT OnPaintOverlay(const CZQ_Sender&, TLCDrawInfo*) override { return Log(TLN_PAINT_OVERLAY); }
    // Answers a number that no other handler here returns and logs nothing, so the test can
    // recognise it in the result of DispatchEvent.
    LRESULT OnQueryHasChildren(const CZQ_Sender&, TreeElement*) override { return 7; }
    LRESULT Log(int code)
    {
        codes.push_back(code);
        return 0;
    }
};

TEST(TreeListListeners, UnmaskedEventsReachOnlyListenersOfEveryEvent)
{
    CZQTreeListCtrlListenerAccu accu;
    Heard all, selection;
    all.accu = selection.accu = &accu;
    accu.AddListener(&all, 0);
    accu.AddListener(&selection, CZQTreeListCtrlListenerAccu::EventBit(TLN_SELECTION_CHANGED));
    // The handlers ignore the sender or pass it on, so it needs no window behind it.
    const CZQ_Sender sender(nullptr, 5);
    // The last four codes reach no handler that logs. They are missing from the expected list
    // below and still have to answer 0.
    for (int code : std::vector<int>{TLN_SELECTION_CHANGED, TLN_LABEL_EDITED, TLN_HEADER_ITEM_CLICK, TLN_HOVER_ITEM,
                                     TLN_PAINT_OVERLAY, TLN_PAINT_BEGIN, TLN_QUERY_HIT, 14, 44})
        EXPECT_EQ(accu.DispatchEvent(sender, code, 0), 0) << code;
    EXPECT_EQ(all.codes, (std::vector<int>{TLN_SELECTION_CHANGED, TLN_LABEL_EDITED, TLN_HEADER_ITEM_CLICK,
                                           TLN_HOVER_ITEM, TLN_PAINT_OVERLAY}));
    EXPECT_EQ(selection.codes, std::vector<int>{TLN_SELECTION_CHANGED});

    // A question answers what its last listener said; a listener masked
    // out of it is not asked.
    EXPECT_EQ(accu.DispatchEvent(sender, TLN_QUERY_HAS_CHILDREN, 0), 7);
    all.codes.clear();
    // The handler raises the label event before it logs the focus code, so a label event that got
    // through would stand first in `codes`.
    accu.DispatchEvent(sender, TLN_FOCUS_CHANGED, 1);
    EXPECT_EQ(all.codes, std::vector<int>{TLN_FOCUS_CHANGED}) << "the label event inside it is dropped";
    accu.DispatchEvent(sender, TLN_LABEL_EDITED, 0);
    EXPECT_EQ(all.codes.back(), TLN_LABEL_EDITED) << "and heard again afterwards";
}

TEST_F(TreeList, WithoutATargetOnlyEventsSentDirectlyReachTheListeners)
{
    list->SetStyle((TLS_DEFAULT | TLS_BUTTONS | TLS_CHECKBOXES | TLS_KEYBOARD | TLS_KEY_EVENTS) & ~TLS_HEADER);
    const auto items = Flat(2);
    // Setting the unchecked state is what gives B a check box to click.
    list->ModifyItemState(items[1], TLIS_UNCHECKED, 0);
    list->EnableCheckToggle(1);
    list->SetNotifyTarget(0, nullptr);
    seen.events.clear();
    const RECT area = list->ItemArea();
    RECT r{};
    list->GetItemRect(items[1], &r, 0);
    // 25 pixels into the row lies the check box, to the right of the expand button at 5. The same
    // offsets serve in the test of buttons and check boxes.
    Click(POINT{area.left + r.left + 25, area.top + r.top + 5});
    // Sent straight to the window, so the key does not depend on which window has the focus.
    list->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(seen.Count(TLN_LBUTTONDOWN), 0) << "an item event needs a target";
    EXPECT_EQ(seen.Count(TLN_LBUTTONUP), 0);
    EXPECT_EQ(seen.Count(TLN_CHECK_CHANGED), 1);
    EXPECT_EQ(seen.Count(TLN_KEY), 1);
}

TEST_F(TreeList, AnEventRaisedDuringItsOwnDeliveryIsDropped)
{
    struct Reselect : CZQTreeListCtrlListener {
        CZQTreeListCtrl* list = nullptr;
        HTLITEM item = nullptr;
        int calls = 0;
        LRESULT OnSelectionChanged(const CZQ_Sender&, int) override
        {
            // The nested SelectItem does select B, but its event is dropped while the first one is
            // still being delivered. Without that guard the count would go to 2 or more.
            ++calls;
            list->SelectItem(item);
            return 0;
        }
    } reselect;
    const auto items = Flat(2);
    reselect.list = list;
    reselect.item = items[1];
    list->AddListener(&reselect, 0);
    list->SelectItem(items[0]);
    EXPECT_EQ(reselect.calls, 1);
    EXPECT_EQ(Selected(), "B");
    list->RemoveListener(&reselect);
}

TEST_F(TreeList, MouseSelectionRules)
{
    const auto items = Flat(5);
    // Each step starts from the selection the previous one left, so their order matters. The
    // second Shift-click shows that a range replaces: the first selected item is D, the new range
    // runs from A to D, and E drops out.
    struct Step {
        int item;
        UINT flags;
        const char* selected;
    } steps[] = {
        {1, 0, "B"},           {3, MK_CONTROL, "BD"},
        {1, MK_CONTROL, "D"},  // Ctrl-click on a selected item deselects it
        {4, MK_SHIFT, "DE"},   // Shift-click selects the range from the first selected
        {0, MK_SHIFT, "ABCD"}, // the anchor is the first selected item
        {2, 0, "C"},
    };
    for (const Step& s : steps) {
        Click(items[static_cast<size_t>(s.item)], s.flags);
        EXPECT_EQ(Selected(), s.selected) << s.item << " " << s.flags;
    }
}

TEST_F(TreeList, PressingOnAGroupKeepsItAndReleasingReducesIt)
{
    const auto items = Flat(4);
    Click(items[0]);
    Click(items[2], MK_SHIFT);
    ASSERT_EQ(Selected(), "ABC");
    // The two clicks that built the group raised events too; from here on just the press and
    // release on B are counted.
    seen.events.clear();
    Mouse(At(items[1]), 1);
    EXPECT_EQ(Selected(), "ABC");
    Mouse(At(items[1]), -1);
    EXPECT_EQ(Selected(), "B");
    // Press and release together raise two events, although the set of selected items changes
    // once, from ABC to B.
    EXPECT_EQ(seen.Count(TLN_SELECTION_CHANGED), 2);
}

TEST_F(TreeList, NoClickSelectStillReportsTheButtons)
{
    list->SetStyle(TLS_DEFAULT | TLS_NO_CLICK_SELECT);
    const auto items = Flat(2);
    Click(items[1]);
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(seen.Count(TLN_LBUTTONDOWN), 1);
    EXPECT_EQ(seen.Count(TLN_LBUTTONUP), 1);
}

TEST_F(TreeList, ButtonAndCheckBoxClicks)
{
    // Two clicks on the same check box follow below, and whether they count as a double click
    // depends on the time between them. A manual clock decides that instead of the speed of the
    // machine.
    UseManualUserClock(1000);
    list->SetStyle((TLS_DEFAULT | TLS_BUTTONS | TLS_CHECKBOXES) & ~TLS_HEADER);
    const auto items = Flat(2);
    // The child gives A an expand button, which the first click needs.
    list->InsertTextItemWithState("child", TLIS_SHOWN, items[0], TLI_LAST);
    list->ModifyItemState(items[1], TLIS_UNCHECKED, 0);
    const RECT area = list->ItemArea();
    RECT r{};
    list->GetItemRect(items[0], &r, 0);
    const POINT button{area.left + r.left + 5, area.top + r.top + 5};
    Click(button);
    EXPECT_TRUE(list->GetItemState(items[0]) & TLIS_EXPANDED);
    // The button takes the click for itself: the branch opens, but nothing is selected and no item
    // event goes out.
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(seen.Count(TLN_LBUTTONDOWN), 0);

    // Opening A put the child's row above B, so B's rectangle has to be read after that click.
    list->GetItemRect(items[1], &r, 0);
    const POINT check{area.left + r.left + 25, area.top + r.top + 5};
    // With toggling off the click is reported, but the box keeps its state and there is no change
    // event.
    list->EnableCheckToggle(0);
    Click(check);
    EXPECT_EQ(seen.Count(TLN_CHECK_CLICK), 1);
    EXPECT_EQ(seen.Count(TLN_CHECK_CHANGED), 0);
    EXPECT_TRUE(list->GetItemState(items[1]) & TLIS_UNCHECKED);
    list->EnableCheckToggle(1);
    AdvanceClock(1000); // not a double click
    Click(check);
    EXPECT_EQ(seen.Count(TLN_CHECK_CHANGED), 1);
    EXPECT_TRUE(list->GetItemState(items[1]) & TLIS_CHECKED);
    UseRealUserClock();
}

TEST_F(TreeList, KeysMoveTheSelectionAndDeleteOnlyWhenAllowed)
{
    list->SetStyle(TLS_DEFAULT | TLS_KEYBOARD | TLS_KEY_EVENTS);
    const auto items = Flat(4);
    auto key = [&](UINT vk) {
        list->SendMessage(WM_KEYDOWN, vk, 1);
        list->SendMessage(WM_KEYUP, vk, 1);
    };
    list->SelectItem(items[1]);
    key(VK_DOWN);
    EXPECT_EQ(Selected(), "C");
    key(VK_UP);
    key(VK_UP);
    key(VK_UP); // stays on the first
    EXPECT_EQ(Selected(), "A");
    list->SelectItem(items[2]);
    key(VK_RIGHT); // in rows Left and Right select the first top-level item
    EXPECT_EQ(Selected(), "A");
    // Five keys went in, Down, three times Up and Right, and each counts twice, once pressed and
    // once released.
    EXPECT_EQ(seen.Count(TLN_KEY), 10);

    list->SetExStyle(TLXS_LISTENERS | TLXS_NO_DELETE_KEY);
    // With this flag the key must not even ask: the count of delete requests further down is 1,
    // and that one comes from the next press.
    key(VK_DELETE);
    EXPECT_EQ(list->GetCount(), 4);
    list->SetExStyle(TLXS_LISTENERS);
    seen.refuseDelete = true;
    // This time the listener is asked and refuses, so A stays selected and in the list.
    key(VK_DELETE);
    EXPECT_EQ(seen.Count(TLN_DELETE_REQUEST), 1);
    EXPECT_EQ(list->GetCount(), 4);
    seen.refuseDelete = false;
    list->SelectItem(items[1]);
    key(VK_DELETE);
    EXPECT_EQ(Order(), "ACD");
}

TEST_F(TreeList, RubberBandSelectsWhatItMeets)
{
    list->SetStyle(TLS_DEFAULT | TLS_RUBBER_BAND);
    const auto items = Flat(3);
    const RECT area = list->ItemArea();
    const POINT start{area.left + 250, area.top + 150}; // empty space below the rows
    Mouse(start, 1);
    // The band now spans 150 up to 25. Rows of 19 put B at 19..38 and C at 38..57, so both are
    // met, while A ends at 19, above the band.
    Mouse(POINT{area.left + 100, area.top + 25}, 0); // back into the second row
    EXPECT_EQ(Selected(), "BC");
    EXPECT_EQ(seen.causes.back(), TLSC_RUBBER_BAND);
    // At 45 the band's top edge lies inside C, so B is let go during the move, before the button
    // is released.
    Mouse(POINT{area.left + 100, area.top + 45}, 0);
    EXPECT_EQ(Selected(), "C");
    Mouse(POINT{area.left + 100, area.top + 45}, -1);
    EXPECT_EQ(Selected(), "C");
}

TEST_F(TreeList, DraggingAMovableItemReordersIt)
{
    // Dragging is off by default; clearing this bit allows it.
    list->SetStyle(TLS_DEFAULT & ~TLS_NO_DRAGDROP);
    const auto items = Flat(4);
    // Drag D up to the top half of A: it goes before A.
    auto upperHalf = [&](HTLITEM item) {
        POINT p = At(item);
        // `At` gives the middle of the row. Five pixels higher is inside the top half, for the
        // first row 9 - 5 = 4, and the top half means before the item rather than after it.
        p.y -= 5;
        return p;
    };
    Mouse(At(items[3]), 1);
    Mouse(upperHalf(items[0]), 0);
    // Read while the button is still held, since the target matters during the drag.
    EXPECT_EQ(list->Snapshot().dropTarget, items[0]);
    Mouse(upperHalf(items[0]), -1);
    EXPECT_EQ(Order(), "DABC");
    EXPECT_EQ(seen.Count(TLN_ITEM_MOVING), 1);
    EXPECT_EQ(seen.Count(TLN_ITEMS_MOVED), 1);

    // Onto itself: only the moving event.
    seen.events.clear();
    Mouse(upperHalf(items[1]), 1);
    Mouse(upperHalf(items[1]), 0);
    Mouse(upperHalf(items[1]), -1);
    EXPECT_EQ(Order(), "DABC");
    EXPECT_EQ(seen.Count(TLN_ITEM_MOVING), 1);
    EXPECT_EQ(seen.Count(TLN_ITEMS_MOVED), 0);

    // Into A's children, before y: A is the new parent, and stays the
    // notification data after the move.
    HTLITEM x = list->InsertItemWithState("x", 10, TLIS_SHOWN | TLIS_MOVABLE, items[0], TLI_LAST);
    HTLITEM y = list->InsertItemWithState("y", 11, TLIS_SHOWN | TLIS_MOVABLE, items[0], TLI_LAST);
    // y needs a row of its own to be hit by the mouse, so A must be open first.
    list->Expand(items[0], TLE_EXPAND);
    Mouse(At(items[3]), 1);
    Mouse(upperHalf(y), 0);
    Mouse(upperHalf(y), -1);
    EXPECT_EQ(list->GetChildItem(items[0]), x);
    EXPECT_EQ(list->GetNextSiblingItem(x), items[3]);
    EXPECT_EQ(list->GetNextSiblingItem(items[3]), y);
    // The target the mouse was over is y, but the record holds its parent A, the item under which
    // D now stands.
    EXPECT_EQ(list->GetNotifyData()->value, reinterpret_cast<DWORD_PTR>(items[0]));
}

TEST_F(TreeList, LabelEditReportsTheNewTextOnEnterOnly)
{
    const auto items = Flat(2);
    list->SetFocus();
    CZQ_LabelDlg* editor = list->EditLabel(items[1], nullptr, nullptr);
    ASSERT_NE(editor, nullptr);
    // Lets the editor settle before its text is replaced and keys are injected.
    PumpMessages();
    // Selecting from 0 to -1 marks the whole text, so ReplaceSel overwrites the old name instead
    // of adding to it.
    editor->GetEdit()->SetSel(0, -1);
    editor->GetEdit()->ReplaceSel("Renamed");
    InjectKey(VK_RETURN, true);
    InjectKey(VK_RETURN, false);
    Pump();
    EXPECT_EQ(seen.Count(TLN_LABEL_EDITED), 1);
    EXPECT_EQ(seen.edited, "Renamed");
    EXPECT_STREQ(items[1]->text, "B"); // the owner renames, not the control

    editor = list->EditLabel(items[0], "x", nullptr);
    ASSERT_NE(editor, nullptr);
    PumpMessages();
    // Escape closes the second editor without an event, so the count stays at the 1 from Enter.
    InjectKey(VK_ESCAPE, true);
    InjectKey(VK_ESCAPE, false);
    Pump();
    EXPECT_EQ(seen.Count(TLN_LABEL_EDITED), 1);
}

// Gives every cell a text from the column's string and the item's data, with 42 as the number for
// the item named child. snprintf cuts it to the buffer and terminates it.
void ColumnText(DWORD_PTR data, char* buffer, int size, const char* column, UINT*)
{
    std::snprintf(buffer, static_cast<size_t>(size), "%s:%d", column, static_cast<int>(data));
}

TEST_F(TreeList, CachedBackgroundIsDrawnOnceUntilReleased)
{
    list->SetStyle(TLS_DEFAULT | TLS_OWNER_BACKGROUND | TLS_CACHED_BACKGROUND);
    Flat(2);
    // UpdateWindow paints before it returns, so counts and pixels can be read right after a call.
    const auto repaint = [&] {
        list->Invalidate(FALSE);
        list->UpdateWindow();
    };
    repaint();
    repaint();
    EXPECT_EQ(seen.Count(TLN_ERASE_BACKGROUND), 1);
    // Well below two rows and away from the right edge, so it shows pure background, also after
    // the window has become 20 pixels narrower.
    const POINT below{kTreeX + 10 + 150, kTreeY + 10 + kH - 30};
    EXPECT_EQ(PixelAt(below.x, below.y), seen.backdrop) << "copied from the layer";
    seen.backdrop = RGB(200, 120, 20);
    // A new colour in the listener has no effect by itself while the layer is kept. This call
    // drops the layer, and the next paint asks the owner again.
    list->RefreshBackgroundLayer();
    repaint();
    EXPECT_EQ(seen.Count(TLN_ERASE_BACKGROUND), 2);
    EXPECT_EQ(PixelAt(below.x, below.y), seen.backdrop);
    list->SetWindowPos(nullptr, 0, 0, kW - 20, kH, SWP_NOMOVE | SWP_NOZORDER);
    repaint();
    EXPECT_EQ(seen.Count(TLN_ERASE_BACKGROUND), 3) << "a new size releases the layer";
}

TEST_F(TreeList, UnneededBarsArePushedOutOfSightByEnlargingTheWindow)
{
    list->SetStyle(TLS_DEFAULT | TLS_VSCROLL | TLS_HSCROLL | TLS_STANDARD_SCROLLBARS);
    list->SetExStyle(TLXS_LISTENERS | TLXS_HIDE_SCROLLBARS | TLXS_KEEP_HSCROLLBAR);
    const RECT frame = SetBarAreas();
    // Paints before it measures, so a change of size made while painting is included.
    const auto size = [&] {
        list->Invalidate(FALSE);
        list->UpdateWindow();
        RECT r{};
        list->GetWindowRect(&r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    Flat(3);
    // Three rows take 57 pixels. The window grows by the width of the bar, 16, which puts the bar
    // beyond the frame.
    EXPECT_EQ(size().cx, kW + 16) << "three rows fit: the vertical bar goes";
    EXPECT_EQ(size().cy, kH) << "the horizontal bar is kept";
    // Fifteen rows of 19 make 285 pixels, more than the 184 the item area has.
    Flat(12);
    EXPECT_EQ(size().cx, kW) << "fifteen rows need the bar again";

    // A right margin of 5 takes the place of the bar's own 16 as the distance by which the window
    // grows.
    const RECT margins{0, 0, 5, 0};
    list->SetArea(TLA_HIDE_MARGINS, &margins);
    list->DeleteAllItems();
    EXPECT_EQ(size().cx, kW + 5) << "the hide margins give the distance";
    list->SetArea(TLA_FRAME | TLA_APPLY, &frame);
    EXPECT_EQ(size().cx, kW + 5) << "a new frame layout keeps the bar hidden";
}

// Bars that hide themselves also do so on areas the owner set: the items
// take the bar's place and give it back when the content outgrows them.
TEST_F(TreeList, SelfHidingBarsLendTheirPlaceOnTheOwnersAreas)
{
    list->SetStyle((TLS_DEFAULT & ~TLS_HEADER) | TLS_STANDARD_SCROLLBARS | TLS_AUTOHIDE_SCROLLBARS);
    SetBarAreas();
    struct Seen {
        bool vertical, horizontal;
        RECT area;
    };
    const auto look = [&] {
        list->Invalidate(FALSE);
        list->UpdateWindow();
        RECT area{};
        // The areas were given in the parent's coordinates but come back in the control's own: the
        // full width reads as kW, not 10 + kW.
        list->GetArea(TLA_ITEMS, &area);
        return Seen{list->GetScrollBar(1)->IsWindowVisible() != FALSE,
                    list->GetScrollBar(0)->IsWindowVisible() != FALSE, area};
    };
    Flat(3);
    // This local name hides the fixture's recorder for the rest of the test, which looks at bars
    // and areas and not at events.
    Seen seen = look();
    EXPECT_FALSE(seen.vertical);
    EXPECT_FALSE(seen.horizontal);
    EXPECT_EQ(seen.area.right, kW) << "the items reach over the vertical bar's place";
    EXPECT_EQ(seen.area.bottom, kH) << "and over the horizontal one's";
    // Plain background from below the rows serves as reference. The two points compared with it
    // lie 6 pixels from the edge, inside the 16 that a bar would cover.
    const COLORREF inside = PixelAt(kTreeX + 10 + 100, kTreeY + 10 + kH - 30);
    EXPECT_EQ(PixelAt(kTreeX + 10 + kW - 6, kTreeY + 10 + kH / 2), inside) << "no bar drawn at the right";
    EXPECT_EQ(PixelAt(kTreeX + 10 + 100, kTreeY + 10 + kH - 6), inside) << "none at the bottom";

    Flat(12); // fifteen rows of 19 pixels in 200
    seen = look();
    EXPECT_TRUE(seen.vertical);
    EXPECT_EQ(seen.area.right, kW - 16) << "the vertical bar takes its place back";
    EXPECT_FALSE(seen.horizontal);
    EXPECT_EQ(seen.area.bottom, kH);

    list->DeleteAllItems();
    // Eighty wide letters exceed 300 pixels, while a single row fits easily in the height, so this
    // turns the case round: horizontal bar shown, vertical one hidden.
    list->InsertItemWithState(std::string(80, 'W').c_str(), 1, TLIS_SHOWN, TLI_ROOT, TLI_LAST);
    seen = look();
    EXPECT_FALSE(seen.vertical);
    EXPECT_TRUE(seen.horizontal) << "a row wider than the list needs the horizontal bar";
    EXPECT_EQ(seen.area.bottom, kH - 16);
    EXPECT_EQ(seen.area.right, kW);
}

TEST_F(TreeList, SkinnedScrollersFollowTheContentAndScrollIt)
{
    constexpr COLORREF kTrack = RGB(30, 120, 60), kThumb = RGB(230, 200, 30);
    // The picture of the normal state supplies the track and the pressed one the thumb. Two plain
    // colours make them easy to tell apart in single pixels.
    auto normal = MakeStrip(kW, kH, {kTrack});
    auto pressed = MakeStrip(kW, kH, {kThumb});
    list->SetStyle(TLS_DEFAULT & ~TLS_HEADER);
    list->SetBackgroundPicture(&normal->GetHeader()->bmiHeader, normal->GetBits(), 0);
    // Areas in the parent's coordinates, like the frame at (10, 10).
    const RECT items{10, 10, 10 + kW - 16, 10 + kH}, bar{10 + kW - 16, 10, 10 + kW, 10 + kH};
    list->SetArea(TLA_ITEMS, &items);
    list->SetArea(TLA_VSCROLL, &bar);
    list->SetBackgroundPicture(&pressed->GetHeader()->bmiHeader, pressed->GetBits(), 1);
    Flat(20); // 380 pixels of rows in 200
    list->Invalidate(FALSE);
    list->UpdateWindow();
    auto* scroller = dynamic_cast<CZQ_Fader*>(list->GetDlgItem(kTreeListVScrollerId));
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->GetMaxValue(), 380 - kH);
    // The scroller counts the other way round: its value is 180 minus the scroll position.
    // Scrolled down by 95, it therefore reads 85 below.
    EXPECT_EQ(scroller->GetPos(), 380 - kH) << "the top of the list is the scroller's maximum";
    const int left = kTreeX + 10 + kW - 16;
    EXPECT_EQ(PixelAt(left + 8, kTreeY + 10 + 3), kThumb) << "the thumb at the top";
    EXPECT_EQ(PixelAt(left + 8, kTreeY + 10 + kH - 5), kTrack);
    // The picture is there to be looked at; the test checks no more than that it could be written.
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/tree-list-scroller.png",
                               RECT{kTreeX + 10, kTreeY + 10, kTreeX + 10 + kW, kTreeY + 10 + kH}));

    list->SetScrollPosition(POINT{0, 95}, TRUE);
    list->UpdateWindow();
    EXPECT_EQ(scroller->GetPos(), 380 - kH - 95);

    // Dragging the thumb to the bottom scrolls the list to its end.
    LeftMouse(left + 8, kTreeY + 10 + 100, 0); // on the thumb, which now lies at 50..155
    // The thumb is 200 * 200 / 380 = 105 pixels long and starts at 95 * 200 / 380 = 50, so 100
    // lies on it. Dragging to 40 pixels below the control asks for more than the end.
    LeftMouse(left + 8, kTreeY + 10 + 100, 1);
    LeftMouse(left + 8, kTreeY + 10 + kH + 40, 0);
    LeftMouse(left + 8, kTreeY + 10 + kH + 40, -1);
    EXPECT_EQ(list->GetScrollPosition().y, 10 * 19) << "the end (180), snapped forward to a row top";
    EXPECT_EQ(::GetFocus(), list->GetSafeHwnd()) << "a click on the scroller focuses the list";

    // The scroller window is gone after this, so `scroller` must not be used any more.
    list->SetStyle(TLS_DEFAULT | TLS_STANDARD_SCROLLBARS);
    EXPECT_EQ(list->GetDlgItem(kTreeListVScrollerId), nullptr) << "standard bars replace the scrollers";
}

TEST_F(TreeList, PaintsRowsSelectionLinesAndColumns)
{
    list->SetStyle(TLS_DEFAULT | TLS_BUTTONS | TLS_TREE_LINES | TLS_CHECKBOXES | TLS_FULL_ROW_SELECT);
    list->SetSelectionColor(RGB(40, 90, 200));
    list->SetTextColor(RGB(20, 20, 20));
    list->SetTextCallback(&ColumnText);
    list->InsertColumn(1, 7);
    list->InsertColumn(2, 9);
    list->InsertColumn(3, 11);
    CHeaderCtrl* header = list->GetHeaderCtrl();
    for (int column = 0; column < 4; ++column) {
        HDITEM width{};
        width.mask = HDI_WIDTH;
        width.cxy = column == 0 ? 100 : 60;
        header->SetItem(column, &width);
    }
    // The mask names the fields that count; the others in the record stay without effect. The size
    // is left as the record sets it, since a wrong one is refused.
    TLCLook look;
    look.mask = TLLK_LINE | TLLK_HEADER_TEXT | TLLK_HEADER_LINE;
    look.line = RGB(128, 128, 128);
    look.headerText = RGB(0, 0, 0);
    look.headerLine = RGB(160, 160, 160);
    list->SetLook(&look);
    const auto items = Flat(3);
    HTLITEM child = list->InsertItemWithState("child", 42, TLIS_SHOWN | TLIS_CHECKED, items[0], TLI_LAST);
    list->InsertItemWithState("other", 43, TLIS_SHOWN | TLIS_UNCHECKED, items[0], TLI_LAST);
    list->Expand(items[0], TLE_EXPAND);
    list->SelectItem(child);
    list->UpdateWindow();
    const RECT screen{kTreeX + 10, kTreeY + 10, kTreeX + 10 + kW, kTreeY + 10 + kH};
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/tree-list.png", screen));

    RECT r{};
    list->GetItemRect(child, &r, 0);
    const RECT area = list->ItemArea();
    // Far to the right of the label, so it shows that the selection colour covers the full row and
    // not just the text. The same x in the unselected row of C must still be white.
    POINT inRow{kTreeX + 10 + area.left + 250, kTreeY + 10 + area.top + r.top + 2};
    EXPECT_EQ(PixelAt(inRow.x, inRow.y), RGB(40, 90, 200)); // the whole selected row
    list->GetItemRect(items[2], &r, 0);
    EXPECT_EQ(PixelAt(inRow.x, kTreeY + 10 + area.top + r.top + 2), 0xFFFFFFu);
    // Some grey tree-line dots and the column texts in dark text.
    EXPECT_GT(CountColor(RECT{screen.left + area.left, screen.top + area.top, screen.left + area.left + 40,
                              screen.top + area.top + 19 * 5},
                         RGB(128, 128, 128)),
              5);
    // This is the row of "other", third after A and "child". It is not selected, so its text is
    // drawn in the normal colour, and x from 160 on leaves out the first two columns, 100 and 60
    // wide.
    EXPECT_GT(CountColor(
                  RECT{screen.left + 160, screen.top + area.top + 19 * 2, screen.right, screen.top + area.top + 19 * 3},
                  RGB(20, 20, 20)),
              10);
}

TEST_F(TreeList, OwnerPaintedScrollersTakeTheOwnersLooksAndTheWheelPagesOverThem)
{
    constexpr COLORREF kTrack = RGB(30, 120, 60), kThumb = RGB(230, 200, 30);
    // The owner paints the normal look (kind 1) green, the pressed one yellow.
    struct Looks : CZQTreeListCtrlListener {
        std::vector<DWORD> kinds;
        // One handler serves both looks and decides by a bit in `kind`. It also keeps the kinds,
        // so the test can see which looks were asked for.
        LRESULT OnEraseBackground(const CZQ_Sender&, TLCDrawInfo* info) override
        {
            ::SetBkColor(info->dc, (info->kind & TLDI_ARROW_PRESSED) ? kThumb : kTrack);
            ::ExtTextOut(info->dc, 0, 0, ETO_OPAQUE, &info->paint, nullptr, 0, nullptr);
            kinds.push_back(info->kind);
            return 0;
        }
    } looks;
    list->RemoveListener(&seen); // it paints a backdrop of its own
    list->AddListener(&looks, 0);
    list->SetStyle(TLS_OWNER_BACKGROUND); // no bars: the scrollers go
    ASSERT_EQ(list->GetDlgItem(kTreeListVScrollerId), nullptr);
    const RECT items{10, 10, 10 + kW - 16, 10 + kH}, bar{10 + kW - 16, 10, 10 + kW, 10 + kH};
    list->SetArea(TLA_ITEMS, &items);
    list->SetArea(TLA_VSCROLL, &bar);
    // The areas are in place by now, so the style brings a new scroller to life, and it fetches
    // both looks from the owner.
    list->SetStyle((TLS_DEFAULT & ~TLS_HEADER) | TLS_OWNER_BACKGROUND);
    EXPECT_NE(std::find(looks.kinds.begin(), looks.kinds.end(), TLDI_ARROW_PRESSED), looks.kinds.end())
        << "a new scroller asks the owner for its pressed look";
    list->SetArea(TLA_VSCROLL | TLA_APPLY, &bar);
    Flat(20); // 380 pixels of rows in 200
    list->Invalidate(FALSE);
    list->UpdateWindow();
    auto* scroller = dynamic_cast<CZQ_Fader*>(list->GetDlgItem(kTreeListVScrollerId));
    ASSERT_NE(scroller, nullptr);
    const int left = kTreeX + 10 + kW - 16;
    EXPECT_EQ(PixelAt(left + 8, kTreeY + 10 + 3), kThumb) << "the thumb in the owner's pressed look";
    EXPECT_EQ(PixelAt(left + 8, kTreeY + 10 + kH - 5), kTrack) << "the track in its normal look";
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/tree-list-owner-scroller.png",
                               RECT{kTreeX + 10, kTreeY + 10, kTreeX + 10 + kW, kTreeY + 10 + kH}));

    // A wheel turn forwarded to the vertical scroller pages the list (a
    // line would be one row of 19).
    scroller->SendMessage(ZQ_MSG_FORWARDED_WHEEL, static_cast<WPARAM>(static_cast<WORD>(-120)), 0);
    const int paged = list->GetScrollPosition().y;
    // A page is at least nine rows, 171 of the 200 visible pixels. Since the list ends at about
    // 180, one page up is enough to get back to 0.
    EXPECT_GE(paged, 19 * 9) << "a page down";
    list->UpdateWindow();
    EXPECT_LT(scroller->GetPos(), scroller->GetMaxValue()) << "the thumb follows";
    POINT over{left + 8, kTreeY + 10 + 100};
    scroller->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(over.x, over.y));
    EXPECT_EQ(list->GetScrollPosition().y, 0) << "a page up";
    // The listener is a local object and must be off the control before it goes out of scope.
    list->RemoveListener(&looks);
}

TEST_F(TreeList, HeaderColumnsMoveByDraggingExceptTheFirstTwo)
{
    list->InsertColumn(1, 7);
    list->InsertColumn(2, 9);
    list->InsertColumn(3, 11);
    CHeaderCtrl* header = list->GetHeaderCtrl();
    // All widths differ, so a change in the total width tells which column has moved.
    const int widths[] = {100, 40, 50, 80};
    for (int column = 0; column < 4; ++column) {
        HDITEM width{};
        width.mask = HDI_WIDTH;
        width.cxy = widths[column];
        header->SetItem(column, &width);
    }
    list->UpdateWindow();
    RECT bar{};
    header->GetWindowRect(&bar);
    const int y = (bar.top + bar.bottom) / 2;
    const auto order = [&] {
        int o[4] = {};
        header->GetOrderArray(o, 4);
        return std::to_string(o[0]) + std::to_string(o[1]) + std::to_string(o[2]) + std::to_string(o[3]);
    };
    // Takes a place on screen, not a column number: the order array names the column standing
    // there, and its rectangle gives the middle in screen coordinates.
    const auto middle = [&](int position) {
        int o[4] = {};
        header->GetOrderArray(o, 4);
        RECT r{};
        header->GetItemRect(o[position], &r);
        return bar.left + (r.left + r.right) / 2;
    };
    const auto drag = [&](int from, int to) {
        const int x = middle(from), target = middle(to);
        LeftMouse(x, y, 1);
        // A first short move of 8 pixels towards the target starts the drag; the second goes to
        // the middle of the target column.
        LeftMouse(x + (target > x ? 8 : -8), y, 0);
        LeftMouse(target, y, 0);
        LeftMouse(target, y, -1);
        return order();
    };
    const int before = list->GetColumnsWidth(3);
    EXPECT_EQ(drag(2, 3), "0132") << "the third column goes to the fourth place";
    // The first three places held columns of 100, 40 and 50 pixels. With the last column in third
    // place they hold 100, 40 and 80, which is 30 more.
    EXPECT_EQ(list->GetColumnsWidth(3) - before, 80 - 50) << "the list lays out the new order";
    EXPECT_EQ(drag(3, 0), "0132") << "nothing is dropped on the first two places";
    EXPECT_EQ(drag(3, 1), "0132");
    EXPECT_EQ(drag(1, 3), "0132") << "the second column stays where it is";
    // The fourth place holds the column numbered 2 by now, so this drag restores the original
    // order.
    EXPECT_EQ(drag(3, 2), "0123");
}

// A 24-bit header skin of three stacked state bands, 10 rows each: red on
// top (state 0), then green and blue.
std::vector<BYTE> ThreeStateHeaderSkin(BITMAPINFOHEADER& header)
{
    header = BITMAPINFOHEADER{};
    header.biSize = sizeof header;
    header.biWidth = 20;
    header.biHeight = 30;
    header.biPlanes = 1;
    header.biBitCount = 24;
    // Rows of a DIB must fill whole groups of 4 bytes. 20 pixels of 3 bytes make 60, so no padding
    // is needed here; another width may need some.
    std::vector<BYTE> bits(20 * 3 * 30);
    for (int row = 0; row < 30; ++row) // rows from the bottom: blue, green, red
        for (int x = 0; x < 20; ++x) {
            BYTE* p = &bits[static_cast<size_t>((row * 20 + x) * 3)];
            // The bytes of a pixel run blue, green, red. With a positive height the first row in
            // memory is the bottom one, so the blue band ends up lowest.
            p[0] = row < 10 ? 255 : 0;
            p[1] = row >= 10 && row < 20 ? 255 : 0;
            p[2] = row >= 20 ? 255 : 0;
        }
    return bits;
}

TEST_F(TreeList, ADraggedColumnsPictureFollowsTheMouseUntilItIsDropped)
{
    for (int column = 1; column <= 3; ++column)
        list->InsertColumn(column, 5 + column);
    auto* header = dynamic_cast<CHeadCtrlEx*>(list->GetHeaderCtrl());
    ASSERT_NE(header, nullptr);
    const int widths[] = {100, 40, 50, 80};
    for (int column = 0; column < 4; ++column) {
        HDITEM width{};
        width.mask = HDI_WIDTH;
        width.cxy = widths[column];
        header->SetItem(column, &width);
    }
    BITMAPINFOHEADER skinHeader;
    const std::vector<BYTE> skin = ThreeStateHeaderSkin(skinHeader);
    ASSERT_TRUE(header->SetSkin(&skinHeader, skin.data(), 2, 2, 3));
    header->SetColumnState(3, 2, 0); // the last column blue, the third green, the others red
    header->SetColumnState(2, 1, -1);
    list->UpdateWindow();
    RECT bar{};
    header->GetWindowRect(&bar);
    const int y = (bar.top + bar.bottom) / 2;
    const auto at = [&](int x) { return PixelAt(bar.left + x, y); };
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
    // The widths put the column edges at 0, 100, 140, 190 and 270: 125 is in the second column,
    // 165 in the third and 230 in the last.
    ASSERT_EQ(at(125), red);
    ASSERT_EQ(at(165), green);
    ASSERT_EQ(at(230), blue);
    // Blue seen through at 160 of 255, each channel within one step.
    const auto isBlueOver = [](COLORREF c, COLORREF under) {
        // The weights 160 and 95 add up to 255. Blue over green should give about (0, 95, 160),
        // and blue over red (95, 0, 160).
        const auto mix = [](int top, int bottom) { return (top * 160 + bottom * 95) / 255; };
        return std::abs(GetRValue(c) - mix(0, GetRValue(under))) <= 1 &&
               std::abs(GetGValue(c) - mix(0, GetGValue(under))) <= 1 &&
               std::abs(GetBValue(c) - mix(255, GetBValue(under))) <= 1;
    };

    LeftMouse(bar.left + 230, y, 1); // 40 pixels into the last column
    EXPECT_EQ(at(230), blue) << "a held column without a pressed state keeps its own";
    EXPECT_EQ(at(165), green) << "and the others keep theirs";
    // Eight pixels to the left put the picture at 182..262, so 185, still in the green column, is
    // now covered by it.
    LeftMouse(bar.left + 222, y, 0);
    EXPECT_TRUE(isBlueOver(at(185), green)) << "the picture starts where the column stands";
    // The mouse holds the picture 40 pixels from its left edge, so it now spans 120..200. 125 and
    // 165 lie under it, and 205 shows the column itself, which has not moved yet.
    LeftMouse(bar.left + 160, y, 0);
    EXPECT_TRUE(isBlueOver(at(125), red)) << "and moves with the mouse";
    EXPECT_TRUE(isBlueOver(at(165), green));
    EXPECT_EQ(at(205), blue);
    EXPECT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/tree-list-column-drag.png", bar));
    LeftMouse(bar.left + 160, y, -1);

    int order[4] = {};
    header->GetOrderArray(order, 4);
    EXPECT_EQ(order[2], 3) << "dropped in the third place";
    // After the drop the last column takes 140..220 and the green one 220..270, so 165 is solid
    // blue, 240 green, and the red at 125 has no picture over it.
    EXPECT_EQ(at(125), red) << "the picture goes with the drop";
    EXPECT_EQ(at(165), blue);
    EXPECT_EQ(at(240), green);
}

// Goes row by row and leaves out the right and bottom edges, so two results for the same rectangle
// can be compared pixel by pixel.
std::vector<COLORREF> ScreenPixels(CWnd* window, const RECT& client)
{
    RECT r = client;
    window->ClientToScreen(&r);
    std::vector<COLORREF> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out.push_back(PixelAt(x, y));
    return out;
}

// A scroll by rows moves the pixels on screen and leaves only the rows it
// uncovers to paint, where the background holds still: the control's own
// colour, or an owner's background that says it covers; after the paint the
// items look as a full paint draws them.
TEST_F(TreeList, AScrollMovesThePixelsWhereTheBackgroundHoldsStill)
{
    // `moves` says whether the pixels should be shifted on screen under these styles; where it is
    // false, the whole area has to be painted again.
    struct Case {
        DWORD style, exStyle;
        bool moves;
    } const cases[] = {{TLS_DEFAULT, 0, true},
                       {TLS_DEFAULT | TLS_OWNER_BACKGROUND, 0, false},
                       {TLS_DEFAULT | TLS_OWNER_BACKGROUND, TLXS_OWNER_BACKGROUND_COVERS, true},
                       {TLS_DEFAULT, TLXS_ROUND_CLIP, false}};
    list->SetItemHeight(17);
    const auto items = Flat(30);
    // A selected row among the plain ones gives the moved pixels a mark that would show a wrong
    // shift.
    list->SelectItem(items[3]);
    const RECT area = list->ItemArea();
    const POINT middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << " " << c.exStyle);
        list->SetStyle(c.style);
        list->SetExStyle(TLXS_LISTENERS | c.exStyle);
        list->SetScrollPosition(POINT{0, 0}, TRUE);
        // Paints what the new style and position left open. Otherwise the update region read below
        // could contain more than the scroll itself caused.
        list->UpdateWindow();
        for (const int rows : {2, -1, 1}) {
            // Whole multiples of the row height, so snapping changes nothing: the positions are
            // 34, 17 and 34.
            list->SetScrollPosition(POINT{0, list->GetScrollPosition().y + rows * 17}, FALSE);
            HRGN left = ::CreateRectRgn(0, 0, 0, 0);
            ::GetUpdateRgn(list->GetSafeHwnd(), left, FALSE);
            // The middle is far from the one or two rows uncovered at an edge. If it still waits
            // to be painted, the pixels were not moved, so the two values must be opposites.
            EXPECT_NE(::PtInRegion(left, middle.x, middle.y), c.moves) << rows << " rows";
            ::DeleteObject(left);
            list->UpdateWindow();
            // Taken after the partial paint and compared with a full repaint at the same position;
            // a difference means that moved pixels or uncovered rows came out wrong.
            const auto scrolled = ScreenPixels(list, area);
            list->Invalidate(FALSE);
            list->UpdateWindow();
            EXPECT_TRUE(scrolled == ScreenPixels(list, area)) << rows << " rows";
        }
    }
}

// A kept back buffer is cleared where an owner's background leaves pixels
// alone, as a new one starts black.
TEST_F(TreeList, WhatTheOwnersBackgroundLeavesIsBlackOnEveryPaint)
{
    list->SetStyle(TLS_DEFAULT | TLS_OWNER_BACKGROUND);
    Flat(3);
    list->UpdateWindow();
    const RECT area = list->ItemArea();
    POINT below{area.left + 5, area.bottom - 5};
    list->ClientToScreen(&below);
    // Proves first that the owner's colour was in the picture at this point. A buffer kept without
    // clearing would go on showing it once the owner stops painting.
    ASSERT_EQ(PixelAt(below.x, below.y), seen.backdrop);
    seen.paintBackdrop = false;
    list->Invalidate(FALSE);
    list->UpdateWindow();
    EXPECT_EQ(PixelAt(below.x, below.y), RGB(0, 0, 0));
}

} // namespace
