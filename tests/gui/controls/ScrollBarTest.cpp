// The skinned scroll bar: its buttons and fader built from their records,
// scroll information handed to the fader, button presses and fader drags
// turned into scroll messages to the owner.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/ScrollBar.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// A bar is built from a description whose parts point at shared button and fader records, and the
// tests then reach those parts by number: 1 less, 2 more, 3 fader. Scroll information flows down
// from the bar to the fader, where a vertical bar is mirrored, because a scroll bar counts from
// the top and a fader from the bottom. Clicks and moves flow back up as scroll messages to the
// parent. The records, pictures and parent have to outlive the bar, so TearDown destroys the bar
// first. Most tests call Messages once before acting, to drop what the set-up has produced.
struct ScrollBarFixture : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(500000);
        parent.logged = {WM_VSCROLL, WM_HSCROLL};
        arrow = MakeStrip(16, 16, {RGB(100, 100, 100)});
        track = MakeStrip(16, 16, {RGB(30, 30, 30)});
        button.options = ZQB_OPT_INIT;
        button.standardDib = arrow.get();
        button.pressedDib = arrow.get();
        button.placement = {0, 0, 16, 16};
        fader.options = ZQF_OPT_INIT | ZQF_OPT_BKGDIB | ZQF_OPT_THUMBDIB;
        fader.flags = ZQF_GADGETFADER;
        fader.backgroundDib = track.get();
        fader.backgroundPlacement = {0, 0, 16, 16};
        fader.thumbDib = arrow.get();
        fader.thumbPlacement = {0, 0, 16, 16};
    }
    void TearDown() override
    {
        bar.reset();
        PumpMessages();
        UseRealUserClock();
    }
    // The fixture owns the bar, and a second call would destroy the first one. Both layouts are
    // 140 pixels long and 16 wide, which the position checks below rely on.
    CZQ_ScrollBar* Make(bool vertical, unsigned extraFlags = 0)
    {
        tagsZQSBDescription d;
        d.options = ZQSB_OPT_CREATE | ZQSB_OPT_INIT | ZQSB_OPT_CREATEZQCONTROLS | ZQSB_OPT_BUTTONLESS |
                    ZQSB_OPT_BUTTONMORE | ZQSB_OPT_FADERSCROLL;
        d.style = WS_CHILD | WS_VISIBLE | (vertical ? SBS_VERT : 0);
        d.windowRect = vertical ? RECT{10, 10, 26, 150} : RECT{10, 10, 150, 26};
        d.flags = ZQSB_FLAG_USEZQCONTROLS | (vertical ? ZQSB_FLAG_VERTICAL : ZQSB_FLAG_HORIZONTAL) | extraFlags;
        // The two buttons share one record, and the parts keep to the fixture's pictures, so these
        // must not change while a bar exists.
        for (tagsZQScrollBarPart* part : {&d.buttonLess, &d.buttonMore})
            part->templateRecord = &button;
        d.faderScroll.templateRecord = &fader;
        for (tagsZQScrollBarPart* part : {&d.buttonLess, &d.buttonMore, &d.faderScroll}) {
            part->style = WS_CHILD | WS_VISIBLE;
            part->windowRect = {0, 0, 16, 16};
        }
        bar = std::make_unique<CZQ_ScrollBar>();
        EXPECT_EQ(bar->Setup(&parent, 900, &d), 1);
        PumpMessages();
        return bar.get();
    }
    SCROLLINFO Info(int lo, int hi, UINT page, int pos)
    {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = lo;
        info.nMax = hi;
        info.nPage = page;
        info.nPos = pos;
        return info;
    }
    // Takes the messages out of the parent's list, so that a check sees just those that came since
    // the last call.
    std::vector<ParentMessage> Messages()
    {
        PumpMessages();
        auto m = parent.messages;
        parent.messages.clear();
        return m;
    }

    RecordingParent parent{600, 100, 200, 200};
    std::unique_ptr<CZQ_DIB> arrow, track;
    tagsZQBDescription button;
    tagsZQFDescription fader;
    std::unique_ptr<CZQ_ScrollBar> bar;
};

TEST_F(ScrollBarFixture, BuildsItsPartsAlongTheHiddenBar)
{
    CZQ_ScrollBar* b = Make(true);
    EXPECT_FALSE(b->IsWindowVisible()) << "the system bar hides";
    auto rect = [](CWnd* w) {
        RECT r;
        w->GetWindowRect(&r);
        return r;
    };
    const RECT less = rect(b->GetSubControl(1, false)), more = rect(b->GetSubControl(2, false)),
               track = rect(b->GetSubControl(3, false));
    // The parent stands at y = 100 and the bar runs from 10 to 150 in it. With buttons of 16 the
    // parts cover 110 to 126, 126 to 234 and 234 to 250, without a gap or an overlap.
    EXPECT_EQ(less.top, 100 + 10);
    EXPECT_EQ(more.bottom, 100 + 150);
    EXPECT_EQ(track.top, less.bottom);
    EXPECT_EQ(track.bottom, more.top);
    RECT effective;
    // The bar's own window is hidden, yet the space it takes up can still be asked for.
    b->GetEffectiveWindowRect(&effective);
    EXPECT_EQ(effective.right - effective.left, 16);
}

TEST_F(ScrollBarFixture, ScrollInformationShapesTheFader)
{
    CZQ_ScrollBar* b = Make(true);
    SCROLLINFO info = Info(0, 100, 10, 0);
    b->SetScrollInfo(&info, TRUE);
    CZQ_Fader* f = b->GetFader();
    EXPECT_EQ(f->GetMinValue(), 0);
    // The last reachable position is maximum - page + 1 = 100 - 10 + 1 = 91, as for a system bar.
    EXPECT_EQ(f->GetMaxValue(), 91);
    EXPECT_EQ(f->GetPos(), 91) << "a vertical bar's top is the fader's maximum";
    // Half of 91, rounded down.
    EXPECT_EQ(f->GetDefaultValue(), 45);
    // The range 0 to 100 holds 101 units, of which the page shows 10, so the thumb takes about 9.9
    // percent.
    EXPECT_FLOAT_EQ(static_cast<float>(f->GetThumbSizePercent()), 10 * 100.0f / 101);
    EXPECT_EQ(f->GetStep(), 10);
    info = Info(0, 100, 0, 30);
    b->SetScrollInfo(&info, TRUE);
    EXPECT_EQ(f->GetStep(), 10) << "a page of 0 leaves the step";
    SCROLLINFO read{};
    read.cbSize = sizeof(read);
    b->GetScrollInfo(&read, SIF_ALL);
    // The track position is the fader's position mirrored back, so it counts from the top again.
    EXPECT_EQ(read.nTrackPos, f->GetMaxValue() - f->GetPos());
    EXPECT_EQ(read.nPos, 30);
}

TEST_F(ScrollBarFixture, ButtonsAndTrackBecomeScrollMessages)
{
    // With this flag a click is only reported and the owner is expected to move the bar. That is
    // why the position is still 0 for the steps after it.
    CZQ_ScrollBar* b = Make(true, ZQSB_FLAG_NOINTERNALUPDATE);
    SCROLLINFO info = Info(0, 100, 10, 0);
    b->SetScrollInfo(&info, TRUE);
    Messages();
    auto* less = static_cast<CZQ_UniButton*>(b->GetSubControl(1, false));
    auto* more = static_cast<CZQ_UniButton*>(b->GetSubControl(2, false));
    less->Click();
    EXPECT_TRUE(Messages().empty()) << "at the top the up button sends nothing";
    more->Click();
    // One message for one click. The low word holds the scroll code, and lParam names the bar, not
    // the button that was clicked.
    std::vector<ParentMessage> m = Messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(LOWORD(m[0].wParam), SB_LINEDOWN);
    EXPECT_EQ(m[0].lParam, reinterpret_cast<LPARAM>(b->GetSafeHwnd()));
    // A track click below the thumb pages down instead of moving the fader.
    CZQ_Fader* f = b->GetFader();
    f->PageStepAt(8, 120);
    m = Messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(LOWORD(m[0].wParam), SB_PAGEDOWN);
    // Still at the top value: the page step was reported, not carried out.
    EXPECT_EQ(f->GetPos(), 91);
}

TEST_F(ScrollBarFixture, FaderMovesReportTheMirroredPosition)
{
    CZQ_ScrollBar* b = Make(true);
    SCROLLINFO info = Info(0, 100, 10, 0);
    b->SetScrollInfo(&info, TRUE);
    Messages();
    // Position 40 from the top is 91 - 40 = 51 on the fader. The message has to carry 40, not 51.
    b->SetScrollPos(40, TRUE);
    // The bar's own message (the fader also reports, with its own handle).
    std::vector<ParentMessage> fromBar;
    for (const ParentMessage& m : Messages())
        if (m.lParam == reinterpret_cast<LPARAM>(b->GetSafeHwnd()))
            fromBar.push_back(m);
    ASSERT_EQ(fromBar.size(), 1u);
    EXPECT_EQ(LOWORD(fromBar[0].wParam), SB_THUMBPOSITION);
    EXPECT_EQ(HIWORD(fromBar[0].wParam), 40);
    // The qualified call reads the position the underlying scroll bar holds, so the two are shown
    // to agree.
    EXPECT_EQ(b->CScrollBar::GetScrollPos(), 40);
    // Without the external update flag a button moves the fader one line.
    static_cast<CZQ_UniButton*>(b->GetSubControl(2, false))->Click();
    EXPECT_EQ(b->CScrollBar::GetScrollPos(), 41);
}

TEST_F(ScrollBarFixture, HorizontalLessButtonSendsEvenAtTheLeftEnd)
{
    CZQ_ScrollBar* b = Make(false, ZQSB_FLAG_NOINTERNALUPDATE);
    SCROLLINFO info = Info(0, 100, 10, 0);
    b->SetScrollInfo(&info, TRUE);
    Messages();
    // At position 0 a vertical bar's less button stays silent, but a horizontal one reports the
    // step. Code that relies on either must keep the two cases apart.
    static_cast<CZQ_UniButton*>(b->GetSubControl(1, false))->Click();
    std::vector<ParentMessage> m = Messages();
    ASSERT_EQ(m.size(), 1u);
    // The line codes for left and up have the same value, so it is the message number that shows
    // the direction.
    EXPECT_EQ(m[0].message, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(LOWORD(m[0].wParam), SB_LINELEFT);
}

// The parts follow the bar: a move carries them along, a wider horizontal
// bar stretches the fader and keeps the more button at the right end.
TEST_F(ScrollBarFixture, PartsMoveWithTheBarAndTheFaderStretchesWithIt)
{
    CZQ_ScrollBar* b = Make(false);
    const auto rect = [&](int n) {
        RECT r;
        b->GetSubControl(n, false)->GetWindowRect(&r);
        return r;
    };
    const RECT less = rect(1), more = rect(2), track = rect(3);
    // From (10, 10) to (30, 50): the parts must shift by 20 and 40. They are separate windows
    // beside the bar, so they move only if the bar moves them.
    b->SetWindowPos(nullptr, 30, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
    for (const auto& [n, before] : {std::pair{1, less}, std::pair{2, more}, std::pair{3, track}}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(rect(n).left, before.left + 20);
        EXPECT_EQ(rect(n).top, before.top + 40);
    }
    b->SetWindowPos(nullptr, 0, 0, 180, 16, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
    RECT bar;
    b->GetWindowRect(&bar);
    EXPECT_EQ(rect(2).right, bar.right) << "the more button stays at the right end";
    // The buttons keep their 16 pixels and the fader takes the rest: 148, where it had 108 before.
    EXPECT_EQ(rect(3).right - rect(3).left, 180 - 16 - 16);
}

// With dynamic hiding a page that covers the whole range hides the buttons
// and the fader; a smaller page shows them again.
TEST_F(ScrollBarFixture, APageOverTheWholeRangeHidesTheParts)
{
    CZQ_ScrollBar* b = Make(true, ZQSB_FLAG_DYNAMICHIDE);
    const auto shown = [&] {
        std::vector<bool> v;
        for (int n = 1; n <= 3; ++n)
            v.push_back(b->GetSubControl(n, false)->IsWindowVisible() != FALSE);
        return v;
    };
    // The maximum is inclusive, so 0 to 99 is 100 units and a page of 100 covers them all. With a
    // maximum of 100 one step would remain.
    SCROLLINFO info = Info(0, 99, 100, 0);
    b->SetScrollInfo(&info, TRUE);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    info = Info(0, 99, 20, 0);
    // The same bar is used again, so this shows that hidden parts come back and are not lost.
    b->SetScrollInfo(&info, TRUE);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
}

} // namespace
