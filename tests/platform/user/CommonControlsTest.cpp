// The scroll bar, up-down, status bar, tab, header, list view, date
// picker and month calendar controls driven by their messages and through the input path.
#include "ControlFixture.h"

#include "platform/user/DateTimePicker.h"
#include "platform/user/Edit.h"
#include "platform/user/ListView.h"
#include "platform/user/MonthCalendar.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/StatusBar.h"
#include "platform/user/TabControl.h"
#include "platform/user/UpDown.h"
#include "platform/win32/Time.h"
#include "TestSupport.h"

using namespace tev::test;

namespace {

class CommonControlsTest : public ControlFixture {
protected:
    // The scroll requests the dialog received from `control`, as (request, position).
    std::vector<std::pair<WORD, WORD>> ScrollRequests(HWND control)
    {
        // A bar control names itself in lParam, which tells its requests from those of other bars
        // in the dialog. wParam holds the request in its low word and the position in its high
        // word. The log reaches back to its last Clear(), so the tests clear it just before the
        // action they check.
        std::vector<std::pair<WORD, WORD>> out;
        for (auto& e : Log().All())
            if (e.hwnd == m_dialog && (e.msg == WM_VSCROLL || e.msg == WM_HSCROLL) &&
                reinterpret_cast<HWND>(e.lParam) == control)
                out.emplace_back(LOWORD(static_cast<DWORD>(e.wParam)), HIWORD(static_cast<DWORD>(e.wParam)));
        return out;
    }
};

TEST_F(CommonControlsTest, ScrollBarReportsClicksAndDragsToItsParent)
{
    HWND bar = Control("ScrollBar", "", SBS_VERT, 10, 10, 16, 116, 21);
    // Range 0 to 99 with a page of 10: the highest position is 99 - 10 + 1 = 90, so the 30 set
    // below is within reach.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SendMessage(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
    // SBM_SETPOS answers with the position before the change, which is still 0.
    EXPECT_EQ(SendMessage(bar, SBM_SETPOS, 30, TRUE), 0);
    EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 30);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 30); // one state for both ways in
    int lo = 0, hi = 0;
    SendMessage(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(hi, 99);
    // What the setup left in the queue is delivered before the log is cleared, so that the log
    // holds only what the clicks cause.
    PumpPendingMessages();
    Log().Clear();
    ClickAt(bar, 8, 4);   // the up arrow
    ClickAt(bar, 8, 110); // the down arrow
    ClickAt(bar, 8, 90);  // below the thumb: a page
    // Each click ends with SB_ENDSCROLL. Line and page requests carry 0 for the position; only the
    // thumb requests further down are checked for one.
    EXPECT_EQ(ScrollRequests(bar), (std::vector<std::pair<WORD, WORD>>{{SB_LINEUP, 0},
                                                                       {SB_ENDSCROLL, 0},
                                                                       {SB_LINEDOWN, 0},
                                                                       {SB_ENDSCROLL, 0},
                                                                       {SB_PAGEDOWN, 0},
                                                                       {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 30); // the parent moves it, not the bar
    // Holding an arrow repeats on the clock.
    Log().Clear();
    POINT p{8, 4};
    ClientToScreen(bar, &p);
    InjectMouseButton(MouseButton::Left, true, p.x, p.y);
    PumpPendingMessages();
    // The press itself gives the first request, 400 ms on the clock bring the first repeat and 50
    // ms more the second. Pumping after each step delivers one repeat before the clock moves on.
    AdvanceUserClock(400);
    PumpPendingMessages();
    AdvanceUserClock(50);
    PumpPendingMessages();
    InjectMouseButton(MouseButton::Left, false, p.x, p.y);
    PumpPendingMessages();
    EXPECT_EQ(ScrollRequests(bar).size(), 4u); // press, two repeats, end
    // Dragging the thumb tracks and then sets the position.
    AdvanceUserClock(1000);
    Log().Clear();
    // Position 0 puts the thumb right under the upper arrow, where the press at y 20 takes hold of
    // it. SIF_POS alone leaves range and page as they were.
    si = SCROLLINFO{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    POINT thumb{8, 20}, to{8, 70};
    ClientToScreen(bar, &thumb);
    ClientToScreen(bar, &to);
    InjectMouseButton(MouseButton::Left, true, thumb.x, thumb.y);
    InjectMouseMove(to.x, to.y);
    InjectMouseButton(MouseButton::Left, false, to.x, to.y);
    PumpPendingMessages();
    auto requests = ScrollRequests(bar);
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[0].first, SB_THUMBTRACK);
    // The drop comes just before the closing SB_ENDSCROLL, hence size() - 2; how many
    // SB_THUMBTRACK requests precede it is left open.
    EXPECT_EQ(requests[requests.size() - 2].first, SB_THUMBPOSITION);
    // With arrows 16 pixels high the track is 116 - 2 * 16 = 84 long. A drag of 50 pixels
    // therefore covers somewhat more than half of the 90 steps, and the wide bounds leave the
    // thumb's exact length open.
    EXPECT_GT(requests[requests.size() - 2].second, 30);
    EXPECT_LT(requests[requests.size() - 2].second, 70);
    EXPECT_EQ(requests.back().first, SB_ENDSCROLL);
}

TEST_F(CommonControlsTest, WindowsScrollBarsLieInTheirFrameAndAreClickedThere)
{
    // Handed to the window by address, so the test can fill it and clear it again while the window
    // lives.
    Handler requests;
    int repeats = 0;
    HWND view = MakeWindow(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 50, 20, 200, 150, m_dialog, 40,
                           &requests);
    const WindowGuard viewGuard{view}; // gone before `requests`, which its messages reach
    RECT client;
    GetClientRect(view, &client);
    // The 2 is the border, one pixel on either side. With bars 16 pixels thick the client area is
    // 182 by 132.
    EXPECT_EQ(client.right, 200 - 2 - GetSystemMetrics(SM_CXVSCROLL)) << "the bars take room from the client";
    EXPECT_EQ(client.bottom, 150 - 2 - GetSystemMetrics(SM_CYHSCROLL));
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(view, SB_VERT, &si, TRUE);
    SetScrollInfo(view, SB_HORZ, &si, TRUE);
    RECT window;
    GetWindowRect(view, &window);
    // The window's right and bottom lie one past its last pixel; 1 steps over the border and 8 is
    // half of a 16 pixel bar.
    const int right = window.right - 1 - 8, bottom = window.bottom - 1 - 8; // the middle of each bar
    // WM_NCHITTEST takes screen coordinates, so the points are built from the window rectangle and
    // not from the client one.
    auto hit = [&](int x, int y) { return SendMessage(view, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
    EXPECT_EQ(hit(right, window.top + 40), HTVSCROLL);
    EXPECT_EQ(hit(window.left + 40, bottom), HTHSCROLL);
    // In the corner where the two bars would cross, neither of them answers.
    EXPECT_EQ(hit(right, bottom), HTGROWBOX);
    PumpPendingMessages();
    const ScreenImage& screen = ComposeScreen();
    // The saved picture is for looking at; the checks below read the composed screen itself.
    SaveBitmap(screen, (tev::test::BinaryDir() + "/scrollbars.bmp").c_str());
    EXPECT_EQ(screen.ColorAt(right, window.top + 3), GetSysColor(COLOR_BTNFACE)) << "the up arrow";
    // The offsets add up from the top: 1 for the border, 16 for the arrow, then 4 into the thumb,
    // 21 in all.
    EXPECT_EQ(screen.ColorAt(right, window.top + 1 + 16 + 4), GetSysColor(COLOR_BTNFACE)) << "the thumb at the top";
    EXPECT_EQ(screen.ColorAt(right, window.top + 80), GetSysColor(COLOR_SCROLLBAR)) << "the page below it";

    // A window's own bars send 0 in lParam where a bar control names itself, so this is the
    // counterpart of ScrollRequests() for bars in the frame.
    auto requestsOf = [&](UINT message) {
        std::vector<std::pair<WORD, WORD>> out;
        for (auto& e : Log().All())
            if (e.hwnd == view && e.msg == message && e.lParam == 0)
                out.emplace_back(LOWORD(static_cast<DWORD>(e.wParam)), HIWORD(static_cast<DWORD>(e.wParam)));
        return out;
    };
    auto click = [](int x, int y) {
        InjectMouseButton(MouseButton::Left, true, x, y);
        InjectMouseButton(MouseButton::Left, false, x, y);
        PumpPendingMessages();
        AdvanceUserClock(1000); // no double clicks
    };
    Log().Clear();
    click(right, window.bottom - 1 - 16 - 4); // the down arrow
    click(right, window.top + 80);            // the page below the thumb
    click(window.left + 4, bottom);           // the left arrow of the other bar
    using Requests = std::vector<std::pair<WORD, WORD>>;
    EXPECT_EQ(requestsOf(WM_VSCROLL),
              (Requests{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}, {SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));
    // The left arrow shows up as SB_LINEUP because SB_LINELEFT has the same value, 0.
    EXPECT_EQ(requestsOf(WM_HSCROLL), (Requests{{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}));

    // Disabled flat bars ignore clicks until enabled again.
    EXPECT_TRUE(InitializeFlatSB(view));
    // The bars are disabled through the flat call and enabled again through the plain
    // EnableScrollBar(), so both must work on the same state.
    EXPECT_TRUE(FlatSB_EnableScrollBar(view, SB_BOTH, ESB_DISABLE_BOTH));
    Log().Clear();
    click(right, window.top + 80);
    click(window.left + 4, bottom);
    EXPECT_TRUE(requestsOf(WM_VSCROLL).empty());
    EXPECT_TRUE(requestsOf(WM_HSCROLL).empty());
    EXPECT_TRUE(EnableScrollBar(view, SB_VERT, ESB_ENABLE_BOTH));
    click(right, window.top + 80);
    EXPECT_EQ(requestsOf(WM_VSCROLL), (Requests{{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_TRUE(requestsOf(WM_HSCROLL).empty());
    EXPECT_TRUE(EnableScrollBar(view, SB_HORZ, ESB_ENABLE_BOTH));

    // Held, an arrow repeats on the clock until released.
    Log().Clear();
    // The handler drives the hold from inside the scroll messages. The press counts as 1 and moves
    // the clock 400 ms, which makes the first repeat due; that counts as 2 and adds 50 ms for the
    // second; the third request releases the button. `repeats` grows only for SB_LINEDOWN, since
    // && stops before it otherwise. Returning nullopt gives the handler no answer of its own.
    requests = [&](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_VSCROLL && LOWORD(static_cast<DWORD>(wParam)) == SB_LINEDOWN && ++repeats < 3)
            AdvanceUserClock(repeats == 1 ? 400 : 50);
        else if (msg == WM_VSCROLL && LOWORD(static_cast<DWORD>(wParam)) == SB_LINEDOWN)
            InjectMouseButton(MouseButton::Left, false, right, window.bottom - 1 - 16 - 4);
        return std::nullopt;
    };
    InjectMouseButton(MouseButton::Left, true, right, window.bottom - 1 - 16 - 4);
    PumpPendingMessages();
    EXPECT_EQ(requestsOf(WM_VSCROLL),
              (Requests{{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
    requests = nullptr;
    AdvanceUserClock(1000);

    // The thumb dragged down tracks, then drops.
    Log().Clear();
    InjectMouseButton(MouseButton::Left, true, right, window.top + 1 + 16 + 4);
    InjectMouseMove(right, window.top + 1 + 16 + 4 + 45);
    InjectMouseButton(MouseButton::Left, false, right, window.top + 1 + 16 + 4 + 45);
    PumpPendingMessages();
    Requests dragged = requestsOf(WM_VSCROLL);
    ASSERT_EQ(dragged.size(), 3u);
    EXPECT_EQ(dragged[0].first, SB_THUMBTRACK);
    // Without the border and the other bar this bar is 132 high, its track 100 without the arrows
    // and its thumb about 10. The drag of 45 pixels is half of the 90 that remain, so the position
    // comes to about 45.
    EXPECT_GT(dragged[0].second, 30);
    // The drop must repeat the position last tracked, or a parent that follows the thumb would see
    // it jump on release.
    EXPECT_EQ(dragged[1], (std::pair<WORD, WORD>{SB_THUMBPOSITION, dragged[0].second}));
    EXPECT_EQ(dragged[2].first, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(view, SB_VERT), 0) << "the window moves the position, not the bar";

    ShowScrollBar(view, SB_BOTH, FALSE);
    GetClientRect(view, &client);
    EXPECT_EQ(client.right, 200 - 2) << "hidden bars give the room back";
    EXPECT_EQ(hit(right, window.top + 40), HTCLIENT);
}

TEST_F(CommonControlsTest, UpDownStepsItsBuddyWithinTheRange)
{
    // The edit must be made before the up-down: UDS_AUTOBUDDY takes the window that comes just
    // before the control as its buddy.
    HWND edit = Control("Edit", "", ES_AUTOHSCROLL, 10, 10, 80, 22, 30);
    HWND spin = Control(UPDOWN_CLASS, "", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 16,
                        22, 31);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(spin, UDM_GETBUDDY, 0, 0)), edit);
    RECT er, sr;
    GetWindowRect(edit, &er);
    GetWindowRect(spin, &sr);
    EXPECT_EQ(sr.left, er.right); // beside the buddy, which gave up the room
    // wParam is the lower end and lParam the upper one. Since the upper end is the larger, the
    // upper arrow adds.
    SendMessage(spin, UDM_SETRANGE32, 0, 1500);
    SendMessage(spin, UDM_SETPOS32, 0, 999);
    char text[32];
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "999");
    bool refuse = false;
    // UDN_DELTAPOS comes before the position changes, and a non-zero answer refuses the step.
    // `refuse` is captured by reference, so the test can switch it between key presses.
    m_handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == UDN_DELTAPOS)
            return refuse ? 1 : 0;
        return std::nullopt;
    };
    Log().Clear();
    ClickAt(spin, 8, 3); // the upper arrow
    GetWindowText(edit, text, sizeof text);
    // 999 + 1 crosses into four digits; the separator appears because UDS_NOTHOUSANDS isn't set.
    EXPECT_STREQ(text, "1,000");
    // Unlike the scroll bar, the up-down has already moved when it reports, and both requests
    // carry the new position.
    EXPECT_EQ(ScrollRequests(spin),
              (std::vector<std::pair<WORD, WORD>>{{SB_THUMBPOSITION, 1000}, {SB_ENDSCROLL, 1000}}));
    SetFocus(edit);
    Press(VK_DOWN); // the buddy's arrow keys step too
    Press(VK_DOWN);
    // Two steps down from 1000; the refused VK_UP after this must leave 998 in place.
    EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 998);
    refuse = true;
    Press(VK_UP);
    EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 998);
    refuse = false;
    SetWindowText(edit, "1,200"); // typed into the buddy: read back on the next step
    // An output of UDM_GETPOS32, set when the buddy's text can't be read as a number. It starts as
    // TRUE so that the first call has to clear it.
    BOOL error = TRUE;
    EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 1200);
    EXPECT_FALSE(error);
    SetWindowText(edit, "lots");
    SendMessage(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
    EXPECT_TRUE(error);
    SendMessage(spin, UDM_SETPOS32, 0, 1500);
    ClickAt(spin, 8, 3); // at the top of the range without UDS_WRAP
    EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 1500);
}

TEST_F(CommonControlsTest, StatusBarDocksAtTheBottomInParts)
{
    // Position and size are all 0 because the bar places itself: it takes the parent's width and
    // lies against its lower edge.
    HWND bar = Control(STATUSCLASSNAME, "Ready", SBARS_SIZEGRIP, 0, 0, 0, 0, 40);
    RECT br, dr;
    GetWindowRect(bar, &br);
    GetClientRect(m_dialog, &dr);
    POINT origin{br.left, br.top};
    ScreenToClient(m_dialog, &origin);
    EXPECT_EQ(origin.y + (br.bottom - br.top), dr.bottom);
    EXPECT_EQ(br.right - br.left, dr.right);
    char text[64];
    SendMessage(bar, SB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Ready"); // the window's text is the first part's
    // These are right edges in client coordinates, and -1 stretches the last part to the end of
    // the bar. The parts run from 0 to 100, from 100 to 200, and from 200 on.
    int edges[] = {100, 200, -1};
    EXPECT_TRUE(SendMessage(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
    SendMessage(bar, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("Position"));
    // The low byte of wParam is the part and the bits above it the drawing style. Tabs split the
    // text into a left, a centred and a right piece.
    SendMessage(bar, SB_SETTEXT, 2 | SBT_NOBORDERS, reinterpret_cast<LPARAM>("left\tmiddle\tright"));
    // The answer holds the text length in its low word, 8 for "Position", and the drawing style in
    // its high word, 0 here and SBT_NOBORDERS for part 2 below.
    EXPECT_EQ(SendMessage(bar, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), MAKELRESULT(8, 0));
    EXPECT_STREQ(text, "Position");
    EXPECT_EQ(HIWORD(static_cast<DWORD>(SendMessage(bar, SB_GETTEXTLENGTH, 2, 0))), SBT_NOBORDERS);
    RECT part{};
    SendMessage(bar, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&part));
    EXPECT_EQ(part.left, 200);
    EXPECT_EQ(part.right, dr.right);
    SetWindowPos(m_dialog, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    // The message carries no size: the bar measures its parent anew and so becomes 400 wide.
    SendMessage(bar, WM_SIZE, 0, 0); // passed on by the parent
    GetWindowRect(bar, &br);
    EXPECT_EQ(br.right - br.left, 400);
    // A point 3 pixels inside the lower right corner. Answering HTBOTTOMRIGHT there lets a drag on
    // the grip resize like a drag on a window's corner.
    POINT grip{br.right - 3, br.bottom - 3};
    EXPECT_EQ(SendMessage(bar, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTBOTTOMRIGHT);
}

TEST_F(CommonControlsTest, TabsChangeWithClicksAndKeysAndCanBeRefused)
{
    HWND tabs = Control(WC_TABCONTROL, "", 0, 10, 10, 260, 150, 50);
    for (const char* name : {"General", "Audio", "Video"}) {
        TCITEM item{TCIF_TEXT | TCIF_PARAM, 0, 0, const_cast<LPSTR>(name), 0, -1, reinterpret_cast<LPARAM>(name)};
        // Index 99 lies past the end, so each tab is appended and the names keep their order. The
        // first tab becomes the selected one without being asked for.
        SendMessage(tabs, TCM_INSERTITEM, 99, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
    RECT second{};
    SendMessage(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    bool refuse = false;
    // A non-zero answer to TCN_SELCHANGING keeps the old tab selected.
    m_handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TCN_SELCHANGING)
            return refuse ? 1 : 0;
        return std::nullopt;
    };
    ClickAt(tabs, second.left + 5, second.top + 5);
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 1);
    // TCN_SELCHANGING is sent while the old tab is still selected, TCN_SELCHANGE once the new one
    // is.
    EXPECT_EQ(NotifyCodes(), (std::vector<UINT>{NM_CLICK, TCN_SELCHANGING, TCN_SELCHANGE}));
    Log().Clear();
    Press(VK_RIGHT);
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 2);
    refuse = true;
    Press(VK_LEFT);
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 2);
    // The refused step ends with TCN_SELCHANGING: no TCN_SELCHANGE may follow a change that didn't
    // happen.
    EXPECT_EQ(NotifyCodes(),
              (std::vector<UINT>{TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE, TCN_KEYDOWN, TCN_SELCHANGING}));
    char text[16] = {};
    TCITEM item{TCIF_TEXT | TCIF_PARAM, 0, 0, text, sizeof text, 0, 0};
    SendMessage(tabs, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "Audio");
    // Removing a tab in front of the selected one takes the selected index from 2 down to 1, so
    // the selection stays with its tab and not with its number.
    SendMessage(tabs, TCM_DELETEITEM, 0, 0);
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 1); // still "Video"
    RECT page{0, 0, 260, 150};
    // FALSE turns the control's rectangle into the page area inside it; TRUE would go the other
    // way. The page has to start below the row of tabs.
    SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    EXPECT_GT(page.top, second.bottom - 1);
    // `second` was measured before the deletion. "Audio" has since moved to the front, so the
    // point where it used to start now falls on "Video", index 1.
    TCHITTESTINFO hit{{second.left + 5, second.top + 5}, 0};
    EXPECT_EQ(SendMessage(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, TCHT_ONITEM);
}

// Rows with check boxes start unchecked; a click on the box (not beside it)
// and Space toggle the check, each change reported as LVN_ITEMCHANGED.
TEST_F(CommonControlsTest, ListViewCheckBoxesToggleByClickAndSpace)
{
    std::vector<std::pair<int, UINT>> changes; // item, new state image
    m_handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == LVN_ITEMCHANGED) {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(l);
            // XOR leaves the bits that differ between the old and the new state. Selection and
            // focus changes arrive as LVN_ITEMCHANGED too, and this test keeps them out of the
            // list.
            if ((nm->uNewState ^ nm->uOldState) & LVIS_STATEIMAGEMASK)
                changes.emplace_back(nm->iItem, nm->uNewState & LVIS_STATEIMAGEMASK);
        }
        return std::nullopt;
    };
    HWND list = Control(WC_LISTVIEW, "", LVS_REPORT | LVS_NOCOLUMNHEADER, 10, 10, 200, 100, 61);
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    LVCOLUMN col{LVCF_WIDTH, LVCFMT_LEFT, 180, nullptr, 0, 0, 0, 0};
    SendMessage(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
    for (const char* name : {"Holiday", "Wedding"}) {
        // Index 9 lies past the end, so "Holiday" becomes row 0 and "Wedding" row 1.
        LVITEM item{LVIF_TEXT, 9, 0, 0, 0, const_cast<LPSTR>(name), 0, 0, 0, 0};
        SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    // The state image number sits in bits 12 to 15: INDEXTOSTATEIMAGEMASK(1), an empty box, is
    // 0x1000, and image 2, a checked one, is 0x2000.
    const auto image = [&](int i) {
        return static_cast<UINT>(SendMessage(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK));
    };
    EXPECT_EQ(image(0), INDEXTOSTATEIMAGEMASK(1));
    RECT row{};
    // LVM_GETITEMRECT reads from `left` which rectangle is wanted and then overwrites it with the
    // result, so the field has to be set again before each call.
    row.left = LVIR_BOUNDS;
    SendMessage(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    const auto hit = [&](int x) {
        LVHITTESTINFO info{{x, (row.top + row.bottom) / 2}, 0, -1, 0};
        SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
        return std::make_pair(info.iItem, info.flags);
    };
    EXPECT_EQ(hit(row.left + 8), std::make_pair(1, LVHT_ONITEMSTATEICON));
    EXPECT_EQ(hit(row.left + 100), std::make_pair(1, LVHT_ONITEMLABEL));
    // Setting up the rows may already have reported state images; only what the clicks and Space
    // do should count.
    changes.clear();
    ClickAt(list, row.left + 8, (row.top + row.bottom) / 2); // on the box
    EXPECT_EQ(image(1), INDEXTOSTATEIMAGEMASK(2));
    ClickAt(list, row.left + 100, (row.top + row.bottom) / 2); // on the text: selects only
    EXPECT_EQ(image(1), INDEXTOSTATEIMAGEMASK(2));
    SetFocus(list);
    Press(VK_SPACE); // the focused row, 1
    EXPECT_EQ(image(1), INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(image(0), INDEXTOSTATEIMAGEMASK(1));
    // The click on the text leaves no entry, as it changes selection and focus bits but not the
    // state image.
    EXPECT_EQ(changes,
              (std::vector<std::pair<int, UINT>>{{1, INDEXTOSTATEIMAGEMASK(2)}, {1, INDEXTOSTATEIMAGEMASK(1)}}));
}

TEST_F(CommonControlsTest, ListViewRowsColumnsSelectionAndSorting)
{
    std::vector<std::pair<UINT, int>> notes; // code, item
    m_handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_NOTIFY)
            return std::nullopt;
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        // The list asks for the text of a cell that was set to LPSTR_TEXTCALLBACK. The answer goes
        // into the buffer the list provides, and cchTextMax keeps snprintf within it.
        if (hdr->code == LVN_GETDISPINFO) {
            auto* info = reinterpret_cast<NMLVDISPINFO*>(l);
            snprintf(info->item.pszText, static_cast<size_t>(info->item.cchTextMax), "asked %d", info->item.iItem);
            return 0;
        }
        if (hdr->code == LVN_ITEMCHANGED || hdr->code == LVN_COLUMNCLICK || hdr->code == NM_CLICK ||
            hdr->code == LVN_DELETEITEM || hdr->code == LVN_INSERTITEM)
            notes.emplace_back(hdr->code, reinterpret_cast<NMLISTVIEW*>(l)->iItem);
        return 0;
    };
    HWND list = Control(WC_LISTVIEW, "", LVS_REPORT | LVS_SHOWSELALWAYS, 10, 10, 260, 150, 60);
    const char* titles[] = {"Name", "Length"};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMN col{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT,
                     c ? LVCFMT_RIGHT : LVCFMT_LEFT,
                     100,
                     const_cast<LPSTR>(titles[c]),
                     0,
                     0,
                     0,
                     0};
        EXPECT_EQ(SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col)), c);
    }
    const char* names[] = {"intro.wav", "theme.wav", "outro.wav"};
    for (int i = 0; i < 3; ++i) {
        // The lParam values fall as the rows rise, 30, 20 and 10, so that sorting by them further
        // down turns the order round.
        LVITEM item{LVIF_TEXT | LVIF_PARAM, i, 0, 0, 0, const_cast<LPSTR>(names[i]), 0, 0, 30 - i * 10, 0};
        SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        // Inserting makes a row with its first column only; the text of column 1 is set on the row
        // once it exists.
        LVITEM sub{LVIF_TEXT, i, 1, 0, 0, LPSTR_TEXTCALLBACK, 0, 0, 0, 0};
        SendMessage(list, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&sub));
    }
    EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 3);
    char text[32] = {};
    LVITEM get{0, 0, 1, 0, 0, text, sizeof text, 0, 0, 0};
    // The row, 2, comes from wParam and the column, 1, from iSubItem in the struct.
    SendMessage(list, LVM_GETITEMTEXT, 2, reinterpret_cast<LPARAM>(&get));
    EXPECT_STREQ(text, "asked 2"); // asked of the parent
    HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
    ASSERT_TRUE(header);
    EXPECT_EQ(SendMessage(header, HDM_GETITEMCOUNT, 0, 0), 2);

    // Clicks select; shift extends from the mark; keys move the focus.
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    int rowHeight = row.bottom - row.top;
    notes.clear();
    ClickAt(list, 20, row.top + 2);
    // With Shift the selection runs from the mark at row 0 to the clicked row 2: three rows
    // selected, and the focus on the last.
    ClickAt(list, 20, row.top + 2 * rowHeight + 2, true);
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
    EXPECT_EQ(notes.front(), std::make_pair(LVN_ITEMCHANGED, 0));
    SetFocus(list);
    // Without Shift the key drops the range and selects just the row the focus moves to, from 2 up
    // to 1.
    Press(VK_UP);
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    // Both columns are 100 wide, so x 150 lies in the second, and the point is one row height
    // below row 0.
    LVHITTESTINFO hit{{150, row.top + rowHeight + 2}, 0, 0, 0};
    EXPECT_EQ(SendMessage(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.iSubItem, 1);

    // A header click is a column click; sorting goes by the callback.
    notes.clear();
    RECT col{};
    SendMessage(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&col));
    ClickAt(header, col.left + 20, 5);
    // A column click belongs to no row, hence -1 for the item.
    EXPECT_EQ(notes, (std::vector<std::pair<UINT, int>>{{LVN_COLUMNCLICK, -1}}));
    // The callback receives the lParam values of two rows, not their indexes: 30, 20 and 10 sort
    // to 10, 20 and 30, which brings "outro.wav" to the front. The unary plus turns the lambda
    // into a plain function pointer, which the cast needs.
    SendMessage(list, LVM_SORTITEMS, 0,
                reinterpret_cast<LPARAM>(+[](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a - b); }));
    LVITEM first{LVIF_TEXT, 0, 0, 0, 0, text, sizeof text, 0, 0, 0};
    SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&first));
    EXPECT_STREQ(text, "outro.wav");
    // LVFI_PARTIAL accepts a match at the start of the text, and case is ignored. The search
    // begins at the top with -1 and finds "theme.wav", which the sort left in the middle.
    LVFINDINFO find{LVFI_STRING | LVFI_PARTIAL, "THE", 0, {}, 0};
    EXPECT_EQ(SendMessage(list, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 1);

    // Dragging a header divider resizes the column.
    POINT from{col.left - 1, 5}, to{col.left + 39, 5};
    ClientToScreen(header, &from);
    ClientToScreen(header, &to);
    InjectMouseButton(MouseButton::Left, true, from.x, from.y);
    InjectMouseMove(to.x, to.y);
    InjectMouseButton(MouseButton::Left, false, to.x, to.y);
    PumpPendingMessages();
    // The press is on the last pixel of the first header item and the release 40 pixels further
    // right, so 100 becomes 140.
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0), 140);
    notes.clear();
    SendMessage(list, LVM_DELETEITEM, 1, 0);
    EXPECT_EQ(notes, (std::vector<std::pair<UINT, int>>{{LVN_DELETEITEM, 1}}));
    EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 2);

    // Scrolled sideways the columns and the header move left, no further
    // than the columns reach; rows scroll whole.
    SendMessage(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(200, 0));
    // The columns now take 140 + 200 = 340 pixels in a list 260 wide, which leaves room to scroll
    // sideways.
    RECT before{}, after{};
    before.left = LVIR_BOUNDS;
    SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&before));
    EXPECT_TRUE(SendMessage(list, LVM_SCROLL, 30, 0));
    after.left = LVIR_BOUNDS;
    SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&after));
    EXPECT_EQ(after.left, before.left - 30);
    RECT headerRect{};
    // The header is a window of its own, so it has to be moved along with the rows, or the titles
    // would no longer stand above their columns.
    GetWindowRect(header, &headerRect);
    POINT headerAt{headerRect.left, headerRect.top};
    ScreenToClient(list, &headerAt);
    EXPECT_EQ(headerAt.x, -30);
    // 1000 is far more than there is to scroll in either direction, so this call and the one back
    // must stop at the ends.
    SendMessage(list, LVM_SCROLL, 1000, 0);
    after.left = LVIR_BOUNDS;
    SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&after));
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_EQ(after.right, client.right) << "the last column ends at the right edge";
    SendMessage(list, LVM_SCROLL, -1000, 0);
    after.left = LVIR_BOUNDS;
    SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&after));
    EXPECT_EQ(after.left, before.left);
}

TEST_F(CommonControlsTest, DatePickerEditsItsPartsWithinTheRange)
{
    std::vector<SYSTEMTIME> changes;
    m_handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        // The date is copied out of the notification, whose struct belongs to the sender.
        if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == DTN_DATETIMECHANGE)
            changes.push_back(reinterpret_cast<NMDATETIMECHANGE*>(l)->st);
        return std::nullopt;
    };
    HWND picker = Control(DATETIMEPICK_CLASS, "", DTS_SHORTDATEFORMAT, 10, 10, 150, 24, 70);
    // The fields run year, month, weekday, day, so this is 31 January 2024 at 10:00, with the
    // weekday left at 0.
    SYSTEMTIME st{2024, 1, 0, 31, 10, 0, 0, 0};
    EXPECT_TRUE(SendMessage(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
    // 30 February exists in no year: the call must fail, and the keys below go on from the date
    // set before it.
    SYSTEMTIME bad{2023, 2, 0, 30, 0, 0, 0, 0};
    EXPECT_FALSE(SendMessage(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
    SetFocus(picker);
    // The date begins with its day here, so one step right reaches the month and the next one the
    // year.
    Press(VK_RIGHT); // to the month
    Press(VK_UP);    // February has no 31st: the day comes down to the 29th of a leap year
    SYSTEMTIME now{};
    EXPECT_EQ(SendMessage(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&now)), GDT_VALID);
    EXPECT_EQ(now.wMonth, 2);
    EXPECT_EQ(now.wDay, 29);
    EXPECT_EQ(now.wDayOfWeek, 4); // a Thursday
    Press(VK_RIGHT);
    // Typing replaces the whole year. 2031 is no leap year, so the 29th comes down to the 28th.
    Type("2031");
    SendMessage(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&now));
    EXPECT_EQ(now.wYear, 2031);
    EXPECT_EQ(now.wDay, 28);
    SYSTEMTIME range[2] = {{2020, 1, 0, 1, 0, 0, 0, 0}, {2030, 12, 0, 31, 23, 59, 59, 0}};
    SendMessage(picker, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
    Press(VK_UP); // beyond the range: kept at its end
    SendMessage(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&now));
    EXPECT_EQ(now.wYear, 2030);
    // Three changes: the month step, the typed year and the move back to 2030. Setting a date by
    // message isn't reported.
    EXPECT_EQ(changes.size(), 3u);
    // The quoted colon is literal text between the two parts. Two digits complete a part and
    // typing runs on into the next, so "0745" fills the hour and then the minute.
    SendMessage(picker, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>("HH':'mm"));
    Type("0745");
    SendMessage(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&now));
    EXPECT_EQ(now.wHour, 7);
    EXPECT_EQ(now.wMinute, 45);
}

// The calendar painted: the pixel colours, and where its selected day's highlight lies.
struct CalendarPicture {
    // The outer index is y and the inner one x, both from the top left corner. At() doesn't check
    // its range.
    std::vector<std::vector<COLORREF>> rows;
    COLORREF At(int x, int y) const { return rows[size_t(y)][size_t(x)]; }
    RECT SelectedDay() const
    {
        // Starts inside out, with left and top at the far edges and right and bottom at 0, so the
        // first highlighted pixel sets all four sides. Without such a pixel it stays that way and
        // its width is negative. Any other use of the highlight colour in the picture would
        // stretch the box.
        RECT box{LONG(rows[0].size()), LONG(rows.size()), 0, 0};
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < int(rows[0].size()); ++x)
                if (At(x, y) == GetSysColor(COLOR_HIGHLIGHT)) {
                    box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1), box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }
};

// Has the calendar draw itself into a bitmap through WM_PRINTCLIENT and reads back each pixel, so
// the result doesn't depend on what covers the window on the screen.
CalendarPicture PaintedCalendar(HWND calendar)
{
    RECT rc{};
    GetClientRect(calendar, &rc);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    // The negative height makes the bitmap top-down, with its first row at the top.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), rc.right, -rc.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, target);
    SendMessage(calendar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    CalendarPicture picture;
    for (int y = 0; y < rc.bottom; ++y) {
        picture.rows.emplace_back();
        for (int x = 0; x < rc.right; ++x)
            picture.rows.back().push_back(GetPixel(dc, x, y));
    }
    // The bitmap has to leave the device context before it is deleted, as an object still selected
    // can't be.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    return picture;
}

// Paints afresh on each call, so the box shows the selection as it is at that moment.
RECT SelectedDayBox(HWND calendar) { return PaintedCalendar(calendar).SelectedDay(); }

TEST_F(CommonControlsTest, MonthCalendarPicksClickedDaysAndMovesByKeys)
{
    std::vector<std::pair<UINT, std::string>> heard;
    m_handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        // The cast is made for any message, but `nm` is read only after the test for WM_NOTIFY,
        // since && stops there otherwise.
        const auto* nm = reinterpret_cast<NMSELCHANGE*>(l);
        if (m == WM_NOTIFY && (nm->nmhdr.code == MCN_SELCHANGE || nm->nmhdr.code == MCN_SELECT)) {
            char date[40];
            // Gives text such as "2026-03-18/3": the date, then the weekday counted from Sunday as
            // 0.
            snprintf(date, sizeof date, "%04d-%02d-%02d/%d", nm->stSelStart.wYear, nm->stSelStart.wMonth,
                     nm->stSelStart.wDay, nm->stSelStart.wDayOfWeek);
            heard.emplace_back(nm->nmhdr.code, date);
        }
        return std::nullopt;
    };
    SYSTEMTIME before{}, opened{}, after{};
    // The time is taken on both sides of the creation, because midnight may fall in between and
    // either day is then right.
    GetLocalTime(&before);
    HWND calendar = Control(MONTHCAL_CLASS, "", 0, 10, 10, 231, 200, 71);
    GetLocalTime(&after);
    ASSERT_TRUE(SendMessage(calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&opened)));
    const auto sameDay = [](const SYSTEMTIME& a, const SYSTEMTIME& b) {
        return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
    };
    EXPECT_TRUE(sameDay(opened, before) || sameDay(opened, after)) << "a new calendar shows today";
    SYSTEMTIME st{2026, 3, 0, 5, 0, 0, 0, 0}; // a Thursday; 1 March 2026 is a Sunday
    ASSERT_TRUE(SendMessage(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st)));
    SYSTEMTIME bad{2026, 2, 0, 29, 0, 0, 0, 0};
    EXPECT_FALSE(SendMessage(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&bad)));
    SetFocus(calendar);
    // The weeks start on Monday: the 5th lies in the second row, fourth column.
    const RECT day5 = SelectedDayBox(calendar);
    // The highlight fills its cell, so its size is the size of a cell.
    const int w = day5.right - day5.left, h = day5.bottom - day5.top;
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 10);
    // Counted from 0, the 5th is in row 1 and column 3. Going back three widths and one height
    // gives the corner of the grid, from which the other cells are reckoned.
    const int left = day5.left - 3 * w, top = day5.top - h;
    const auto clickCell = [&](int row, int column) {
        ClickAt(calendar, left + column * w + w / 2, top + row * h + h / 2);
    };
    EXPECT_TRUE(heard.empty()) << "setting the selection tells nobody";
    // The weekday names above the first week are greyed: no ink darker than grey text.
    const CalendarPicture start = PaintedCalendar(calendar);
    int ink = 0, darkest = 255;
    // Scans the strip one cell high above the grid, across all seven columns, with a few pixels
    // left out at its top and bottom.
    for (int y = top - h + 3; y < top - 2; ++y)
        for (int x = left; x < left + 7 * w; ++x)
            if (const COLORREF c = start.At(x, y); c != GetSysColor(COLOR_WINDOW))
                ++ink, darkest = std::min<int>(darkest, GetRValue(c));
    // Without this an empty strip, with no names drawn at all, would pass the check on darkness.
    EXPECT_GT(ink, 40);
    // In a grey all channels are equal, so red alone tells how dark it is.
    EXPECT_GE(darkest, GetRValue(GetSysColor(COLOR_GRAYTEXT)) - 2);

    // Row 0 starts on Monday 23 February, so row 3 starts on 16 March and its column 2 is the
    // 18th.
    clickCell(3, 2); // Wednesday the 18th
    clickCell(0, 0); // Monday 23 February, shown greyed before the 1st
    using Heard = std::vector<std::pair<UINT, std::string>>;
    EXPECT_EQ(heard, (Heard{{MCN_SELCHANGE, "2026-03-18/3"},
                            {MCN_SELECT, "2026-03-18/3"},
                            {MCN_SELCHANGE, "2026-02-23/1"},
                            {MCN_SELECT, "2026-02-23/1"}}));
    // February is shown now: its grid starts on 26 January, so the 23rd is in the fifth row.
    const RECT day23 = SelectedDayBox(calendar);
    // The weeks start on 26 January and on 2, 9, 16 and 23 February: the fifth is row 4, and a
    // Monday is in column 0.
    EXPECT_EQ(day23.left, left);
    EXPECT_EQ(day23.top, top + 4 * h);

    heard.clear();
    SendMessage(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
    ClickAt(calendar, 4, 4); // "<": February again, where 5 March ends the last row
    const RECT turned = SelectedDayBox(calendar);
    // The six rows now run from 26 January to 8 March. Row 5 starts on 2 March, which puts
    // Thursday the 5th in column 3.
    EXPECT_EQ(turned.left, left + 3 * w);
    EXPECT_EQ(turned.top, top + 5 * h);
    EXPECT_TRUE(heard.empty()) << "turning the month keeps the selection";

    SYSTEMTIME last{2026, 3, 0, 31, 0, 0, 0, 0};
    SendMessage(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&last));
    Press(VK_NEXT);  // April has no 31st
    Press(VK_RIGHT); // into May
    Press(VK_UP);    // a week back
    Press(VK_RETURN);
    // From 31 March a month on is cut to 30 April, a day more is 1 May and a week less 24 April.
    // The moving keys send MCN_SELCHANGE alone; Enter adds MCN_SELECT for the day reached.
    EXPECT_EQ(heard, (Heard{{MCN_SELCHANGE, "2026-04-30/4"},
                            {MCN_SELCHANGE, "2026-05-01/5"},
                            {MCN_SELCHANGE, "2026-04-24/5"},
                            {MCN_SELECT, "2026-04-24/5"}}));
    SYSTEMTIME now{};
    EXPECT_TRUE(SendMessage(calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&now)));
    EXPECT_EQ(now.wMonth, 4);
    EXPECT_EQ(now.wDay, 24);

    // The last day there is: shown, and neither ">" nor a key goes past it.
    SYSTEMTIME end{9999, 12, 0, 31, 0, 0, 0, 0};
    ASSERT_TRUE(SendMessage(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&end)));
    const RECT lastDay = SelectedDayBox(calendar);
    EXPECT_EQ(lastDay.left, left + 4 * w) << "a Friday";
    // The calendar is 231 wide, so this lies 4 pixels from its right edge, on ">", as x 4 lies on
    // "<".
    ClickAt(calendar, 231 - 4, 4);
    Press(VK_RIGHT);
    // Painting again here also makes the calendar draw its last month after both attempts to go
    // past it.
    EXPECT_EQ(SelectedDayBox(calendar).top, lastDay.top);
    const CalendarPicture painted = PaintedCalendar(calendar);
    EXPECT_EQ(painted.At(231 / 2 - 70, 2), GetSysColor(COLOR_BTNFACE)) << "the month's band";
    // One pixel to the left of the selected cell: the highlight must not spill over its edge.
    EXPECT_EQ(painted.At(lastDay.left - 1, lastDay.top + 1), GetSysColor(COLOR_WINDOW)) << "between the days";
}

} // namespace
