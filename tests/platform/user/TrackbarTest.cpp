// The trackbar driven through the input path: keys, page presses (held and
// repeated) and thumb drags against positions and the parent's scroll
// messages; the CSliderCtrl-style messages that set it up.
#include "ControlFixture.h"

#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/user/Trackbar.h"

using namespace tev::test;

namespace {

using Requests = std::vector<std::pair<WORD, WORD>>;

class TrackbarTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        // 110 pixels high: the 10-pixel thumb starts at pixel p for position p of 0..100.
        bar = Control(TRACKBAR_CLASS, "", TBS_VERT | WS_TABSTOP, 10, 10, 30, 110, 40);
        SendMessage(bar, TBM_SETRANGEMIN, FALSE, 0);
        SendMessage(bar, TBM_SETRANGEMAX, TRUE, 100);
        SendMessage(bar, TBM_SETLINESIZE, 0, 5);
        SendMessage(bar, TBM_SETPAGESIZE, 0, 20);
    }
    int Pos() const { return static_cast<int>(SendMessage(bar, TBM_GETPOS, 0, 0)); }
    // Hands out the bar's requests logged since the last clearing and empties the log, so
    // successive calls never report the same request twice. The low word of wParam is the request
    // code, the high word the position, which is 0 for requests other than the thumb ones.
    Requests Taken()
    {
        Requests out;
        for (auto& e : Log().All())
            if (e.hwnd == m_dialog && e.msg == WM_VSCROLL && reinterpret_cast<HWND>(e.lParam) == bar)
                out.emplace_back(LOWORD(static_cast<DWORD>(e.wParam)), HIWORD(static_cast<DWORD>(e.wParam)));
        Log().Clear();
        return out;
    }
    // `y` is a client pixel of the bar. Injection works in screen coordinates, hence the
    // conversion, and pumping lets the bar handle the input before the caller checks it.
    void Mouse(bool down, int y)
    {
        POINT p{15, y};
        ClientToScreen(bar, &p);
        InjectMouseButton(MouseButton::Left, down, p.x, p.y);
        PumpPendingMessages();
    }
    void MoveTo(int y)
    {
        POINT p{15, y};
        ClientToScreen(bar, &p);
        InjectMouseMove(p.x, p.y);
        PumpPendingMessages();
    }
    HWND bar = nullptr;
};

TEST_F(TrackbarTest, KeysStepByLinesPagesAndToTheEnds)
{
    SendMessage(bar, TBM_SETPOS, TRUE, 50);
    SetFocus(bar);
    Log().Clear();
    // The rows depend on their order: each starts from the position the row before left. From 50,
    // VK_NEXT gives 50 + 20 = 70. At an end the key changes nothing, so only TB_ENDTRACK is told.
    const struct {
        UINT key;
        int pos;
        Requests told;
    } steps[] = {
        {VK_DOWN, 55, {{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}}},
        {VK_UP, 50, {{TB_LINEUP, 0}, {TB_ENDTRACK, 0}}},
        {VK_RIGHT, 55, {{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}}},
        {VK_LEFT, 50, {{TB_LINEUP, 0}, {TB_ENDTRACK, 0}}},
        {VK_NEXT, 70, {{TB_PAGEDOWN, 0}, {TB_ENDTRACK, 0}}},
        {VK_PRIOR, 50, {{TB_PAGEUP, 0}, {TB_ENDTRACK, 0}}},
        {VK_END, 100, {{TB_BOTTOM, 0}, {TB_ENDTRACK, 0}}},
        {VK_DOWN, 100, {{TB_ENDTRACK, 0}}},
        {VK_NEXT, 100, {{TB_ENDTRACK, 0}}},
        {VK_HOME, 0, {{TB_TOP, 0}, {TB_ENDTRACK, 0}}},
        {VK_UP, 0, {{TB_ENDTRACK, 0}}},
    };
    for (const auto& s : steps) {
        Press(s.key);
        EXPECT_EQ(Pos(), s.pos) << s.key;
        EXPECT_EQ(Taken(), s.told) << s.key;
    }
}

TEST_F(TrackbarTest, APressBesideTheThumbPagesTowardsItWhileHeld)
{
    // With the manual clock the repeats of a held press come only when the test advances the time.
    UseManualUserClock(5000);
    Log().Clear();
    Mouse(true, 90); // below the thumb at the top
    EXPECT_EQ(Pos(), 20);
    // The first repeat needs 400 ms, the later ones 100 ms each. After 80 a full page would reach
    // 100 and pass the pointer; the bar stops at 85, where the thumb covers pixels 85..95 and is
    // centred on pixel 90. The last round moves nothing.
    for (int expected : {40, 60, 80, 85, 85}) {
        AdvanceUserClock(expected == 40 ? 400 : 100);
        PumpPendingMessages();
        EXPECT_EQ(Pos(), expected) << "the pages stop under the pointer";
    }
    Mouse(false, 90);
    // Five pages for the positions 20, 40, 60, 80 and 85; the round that stayed at 85 told the
    // parent nothing.
    EXPECT_EQ(Taken(), (Requests{{TB_PAGEDOWN, 0},
                                 {TB_PAGEDOWN, 0},
                                 {TB_PAGEDOWN, 0},
                                 {TB_PAGEDOWN, 0},
                                 {TB_PAGEDOWN, 0},
                                 {TB_ENDTRACK, 0}}));
    // Released without advancing the clock, so there is exactly one page: 85 - 20 = 65.
    Mouse(true, 30); // above the thumb at 85
    Mouse(false, 30);
    EXPECT_EQ(Pos(), 65);
    EXPECT_EQ(Taken(), (Requests{{TB_PAGEUP, 0}, {TB_ENDTRACK, 0}}));
}

TEST_F(TrackbarTest, DraggingTheThumbTracksAndEndsWithItsPosition)
{
    SendMessage(bar, TBM_SETPOS, TRUE, 40);
    RECT thumb{};
    SendMessage(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    EXPECT_EQ(thumb.top, 40);
    EXPECT_EQ(thumb.bottom, 50);
    Log().Clear();
    // The grab offset of 5 stays for the whole drag: pointer 75 gives 75 - 5 = 70, pointer 35
    // gives 30.
    Mouse(true, 45); // taken 5 pixels into the thumb
    MoveTo(75);
    EXPECT_EQ(Pos(), 70);
    MoveTo(500); // far below: held at the end
    EXPECT_EQ(Pos(), 100);
    MoveTo(35);
    Mouse(false, 35);
    EXPECT_EQ(Pos(), 30);
    // The release repeats the final position as TB_THUMBPOSITION, then ends the tracking. It adds
    // no further TB_THUMBTRACK.
    EXPECT_EQ(
        Taken(),
        (Requests{
            {TB_THUMBTRACK, 70}, {TB_THUMBTRACK, 100}, {TB_THUMBTRACK, 30}, {TB_THUMBPOSITION, 30}, {TB_ENDTRACK, 0}}));
    // Ten steps over the 100 pixels: the thumb lands on the nearest step.
    SendMessage(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 10));
    SendMessage(bar, TBM_SETPOS, TRUE, 0);
    Mouse(true, 5);
    MoveTo(21); // 16 pixels on: 1.6 steps
    EXPECT_EQ(Pos(), 2);
    // Measured from the grab point and not from the last move: 19 - 5 = 14 pixels.
    MoveTo(19); // 1.4 steps
    EXPECT_EQ(Pos(), 1);
    Mouse(false, 19);
}

TEST_F(TrackbarTest, TheRangeKeepsThePositionAndAnEmptyRangeStaysAtItsStart)
{
    SendMessage(bar, TBM_SETPOS, TRUE, 150);
    EXPECT_EQ(Pos(), 100);
    SendMessage(bar, TBM_SETRANGE, TRUE, MAKELONG(10, 60));
    EXPECT_EQ(SendMessage(bar, TBM_GETRANGEMIN, 0, 0), 10);
    EXPECT_EQ(SendMessage(bar, TBM_GETRANGEMAX, 0, 0), 60);
    EXPECT_EQ(Pos(), 60);
    // TBM_SETRANGE packs both ends into 16-bit words; this message carries the end in the whole
    // lParam. Read as a signed 16-bit value, 65535 would come back as -1.
    SendMessage(bar, TBM_SETRANGEMAX, TRUE, 65535);
    SendMessage(bar, TBM_SETPOS, TRUE, 65535);
    EXPECT_EQ(Pos(), 65535) << "a range beyond 16 bits";
    SendMessage(bar, TBM_SETRANGEMIN, FALSE, 7);
    // Start and end are now both 7, which pulls the position down from 65535. There are no steps
    // to spread over the track, so the thumb stays at pixel 0.
    SendMessage(bar, TBM_SETRANGEMAX, TRUE, 7);
    EXPECT_EQ(Pos(), 7);
    RECT thumb{};
    SendMessage(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    EXPECT_EQ(thumb.top, 0);
    Log().Clear();
    Mouse(true, 80);
    Mouse(false, 80);
    EXPECT_EQ(Pos(), 7);
    // Setting with notification tells the parent even though the position was 7 already. The press
    // before it could not page and left only TB_ENDTRACK.
    SendMessage(bar, TBM_SETPOSNOTIFY, 0, 7);
    EXPECT_EQ(Taken(), (Requests{{TB_ENDTRACK, 0}, {TB_THUMBPOSITION, 7}}));
}

} // namespace
