// The skinned static: set-up from a record, its background and text on the
// composed screen, shortened and scrolling texts on the manual clock, fonts
// and colours by mask, and sizing to the text.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/Static.h"
#include "gui/core/ControlRC.h"
#include "platform/mfc/DC.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// The parent's screen position. A static's rectangle is relative to the parent, so a pixel is read
// at the sum of the two, such as 300 + 12 for column 12.
constexpr int kStaticX = 300, kStaticY = 100;
constexpr COLORREF kStaticBack = RGB(20, 60, 20), kInk = RGB(250, 250, 250);

struct TextSpy : CZQ_StaticListener {
    std::string drawn;
    // Receives the text as it goes to the drawing, after any shortening, so "W..." arrives here
    // with its dots. Answering false leaves the drawing to the static; the tests with this
    // listener still find ink on the screen.
    bool OnStaticDrawText(const CZQ_Sender&, StaticDrawTextInfo* info) override
    {
        drawn = info->text;
        return false;
    }
};

struct StaticFixture : ::testing::Test {
    void SetUp() override { UseManualUserClock(300000); }
    void TearDown() override
    {
        // The windows must go here, not with the members: spy is declared last and so is destroyed
        // before the statics that were given its address.
        for (auto& s : statics)
            if (s->GetSafeHwnd())
                s->DestroyWindow();
        PumpMessages();
        UseRealUserClock();
    }
    // Creates a visible child static on the background colour and returns it already pumped, so
    // its first drawing is on the screen and in spy.drawn. The fixture keeps ownership.
    CZQ_Static* Make(const char* text, RECT rect, unsigned flags, DWORD extraOptions = 0, DWORD style = 0)
    {
        tagsZQSDescription d;
        d.options = ZQS_OPT_CREATE | ZQS_OPT_INIT | ZQS_OPT_BKGCOLOR | extraOptions;
        d.style = WS_CHILD | WS_VISIBLE | style;
        d.windowRect = rect;
        d.flags = flags | ZQS_USER_BACKGRND;
        std::snprintf(d.text, sizeof(d.text), "%s", text);
        d.textHeight = 14;
        d.textColor = kInk;
        d.backgroundColor = kStaticBack;
        auto& s = statics.emplace_back(std::make_unique<CZQ_Static>());
        // Added before Setup so that the very first drawing is heard. All statics share the one
        // spy, so drawn holds the text of whichever drew last and has to be read right after its
        // Make.
        s->CZQ_StaticListenerAccu::AddListener(&spy, 0);
        // The vector has already grown here, so the first static gets the id 601.
        EXPECT_TRUE(s->Setup(&parent, 600 + static_cast<UINT>(statics.size()), &d));
        PumpMessages();
        return s.get();
    }
    // Columns of the static at which ink shows.
    std::pair<int, int> InkColumns(RECT r)
    {
        // Starts inverted, so a rectangle without ink answers {10000, -1}; callers assert left <=
        // right before they use the numbers. Every pixel that is not exactly the background
        // counts, blended glyph edges included, so the rectangle must not reach beyond the static.
        int left = 10000, right = -1;
        for (int x = r.left; x < r.right; ++x)
            for (int y = r.top; y < r.bottom; ++y)
                if (PixelAt(kStaticX + x, kStaticY + y) != kStaticBack) {
                    left = std::min(left, x - static_cast<int>(r.left));
                    right = std::max(right, x - static_cast<int>(r.left));
                }
        return {left, right};
    }
    // Declared before statics so that it outlives them.
    RecordingParent parent{kStaticX, kStaticY, 300, 150};
    std::vector<std::unique_ptr<CZQ_Static>> statics;
    TextSpy spy;
};

TEST_F(StaticFixture, DrawsItsBackgroundAndCentredText)
{
    CZQ_Static* s = Make("Label", {10, 10, 150, 40}, 0);
    EXPECT_EQ(PixelAt(kStaticX + 12, kStaticY + 12), kStaticBack);
    auto [left, right] = InkColumns({10, 10, 150, 40});
    ASSERT_LE(left, right);
    // The static is 150 - 10 = 140 pixels wide, which puts its middle at column 70. No alignment
    // flag was given, so centring is the default.
    EXPECT_NEAR((left + right) / 2, 70, 3) << "centred horizontally";
    EXPECT_EQ(s->GetTextValue(), "Label");
    EXPECT_EQ(spy.drawn, "Label");
}

TEST_F(StaticFixture, LeftAlignmentWinsOverRightButCentreWinsOverBoth)
{
    // The second value names the expected place: 0 at the left edge, 1 in the middle, 2 at the
    // right edge.
    const std::pair<unsigned, int> cases[] = {{ZQS_TEXTALIGN_LEFT | ZQS_TEXTALIGN_RIGHT, 0},
                                              {ZQS_TEXTALIGN_RIGHT, 2},
                                              {ZQS_TEXTALIGN_CENTER | ZQS_TEXTALIGN_LEFT, 1}};
    int top = 10;
    for (auto [flags, where] : cases) {
        RECT r{10, top, 210, top + 24};
        Make("Wide", r, flags);
        auto [left, right] = InkColumns(r);
        ASSERT_LE(left, right) << flags;
        if (where == 0)
            EXPECT_LT(left, 5) << flags;
        else if (where == 2)
            EXPECT_GT(right, 190) << flags;
        else
            EXPECT_NEAR((left + right) / 2, 100, 4) << flags;
        // Each static is 24 high and stays on the screen, so a step of 30 keeps the next one clear
        // of it.
        top += 30;
    }
}

TEST_F(StaticFixture, TruncatesWithDotsButNeverBelowOneCharacter)
{
    Make("A long caption that does not fit", {10, 10, 70, 30}, ZQS_TRUNCATE_STRING);
    // Four characters are the shortest shortened text: one letter and the three dots.
    ASSERT_GE(spy.drawn.size(), 4u);
    EXPECT_EQ(spy.drawn.substr(spy.drawn.size() - 3), "...");
    // The caption has 32 characters, so the result must be shorter than the original even with its
    // dots.
    EXPECT_LT(spy.drawn.size(), 32u);
    // Only 2 pixels wide: not even the first letter fits, yet it is kept and the dots follow it.
    Make("WWWWWW", {10, 40, 12, 60}, ZQS_TRUNCATE_STRING);
    EXPECT_EQ(spy.drawn, "W...");
    Make("WWW", {10, 70, 12, 90}, ZQS_TRUNCATE_STRING);
    EXPECT_EQ(spy.drawn, "WWW") << "three characters stay whole";
}

TEST_F(StaticFixture, WideTextScrollsAfterItsPauseAndWrapsWithoutWaiting)
{
    // The client area is 60 - 10 = 50 pixels wide; the offset after a wrap depends on this number.
    CZQ_Static* s = Make("A text much wider than the little static", {10, 10, 60, 30}, ZQS_SCROLL_STRING);
    ASSERT_TRUE(s->IsScrolling());
    AdvanceClock(1990, 10);
    EXPECT_EQ(s->GetRenderer()->GetScrollOffset(), 0) << "the first 2000 ms do not move";
    // 1990 + 300 = 2290 ms, which is 290 ms beyond the pause.
    AdvanceClock(300, 10);
    const long moved = s->GetRenderer()->GetScrollOffset();
    EXPECT_GT(moved, 3);
    // Past the text's width the text re-enters from the right edge.
    bool wrapped = false;
    // Steps of 30 ms let the loop stop at the first negative offset; with longer steps the text
    // could already have moved on from -50. The limit of 2000 steps, one minute of clock time,
    // ends the loop if the text never wraps.
    for (int i = 0; i < 2000 && !wrapped; ++i) {
        AdvanceClock(30, 30);
        wrapped = s->GetRenderer()->GetScrollOffset() < 0;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(s->GetRenderer()->GetScrollOffset(), -50) << "-(client width)";
    AdvanceClock(30, 30);
    EXPECT_EQ(s->GetRenderer()->GetScrollOffset(), -49) << "no new pause after a wrap";
    // A text that fits ends the scrolling without the static being set up again.
    s->SetStaticText("fits", true);
    EXPECT_FALSE(s->IsScrolling());
}

TEST_F(StaticFixture, FontsAndColoursByMask)
{
    CZQ_Static* s = Make("x", {10, 10, 60, 30}, 0);
    LOGFONT before{}, font{};
    s->GetLogFont(&before, 1);
    font.lfHeight = 33;
    // These are the masks with two bits set. Even 3 and 5, which contain the bit of the normal
    // font, must leave that font's height as it was.
    for (int mask : {3, 5, 6}) {
        s->SetLogFont(&font, mask);
        LOGFONT now{};
        s->GetLogFont(&now, 1);
        EXPECT_EQ(now.lfHeight, before.lfHeight) << mask;
    }
    // A single bit does set its font; 2 is the active one.
    s->SetLogFont(&font, 2);
    LOGFONT active{};
    s->GetLogFont(&active, 2);
    EXPECT_EQ(active.lfHeight, 33);
    // Gives the active colour a value of its own, so the next call shows which of the two it
    // answers. It answers the normal one, still the ink from the record, while it overwrites the
    // active one too.
    s->SetColor(RGB(1, 2, 3), 2);
    EXPECT_EQ(s->SetColor(RGB(9, 9, 9), 3), kInk) << "mask 3 answers the previous normal colour";
    EXPECT_EQ(s->GetColor(2), RGB(9, 9, 9));
}

TEST_F(StaticFixture, DisabledStyleComesOutDisabledAndSizingFollowsTheText)
{
    CZQ_Static* off = Make("off", {10, 10, 60, 30}, 0, 0, WS_DISABLED);
    // Bit 0 of the state is set for an enabled static and clear for one created with WS_DISABLED.
    EXPECT_EQ(off->GetState() & 1u, 0u);
    CZQ_Static* on = Make("on", {10, 40, 60, 60}, 0);
    EXPECT_EQ(on->GetState() & 1u, 1u);

    CZQ_Static* kept = Make("Sized", {10, 70, 110, 110}, 0, ZQS_OPT_CENTERTOMINEXT);
    CZQ_Static* centred = Make("Sized", {120, 70, 220, 110}, 0, ZQS_OPT_SIZETOMINEXT);
    // Both statics have the same text and font height, so one extent serves for both.
    const SIZE extent = kept->GetTextExtent();
    EXPECT_EQ(kept->GetPosition(), (CZQPoint<int>{10, 70}));
    EXPECT_EQ(kept->GetSize(), (CZQSize<int>{extent.cx, extent.cy}));
    // Half of the room left over goes before the text in each direction. An extent of 40 x 16, for
    // example, gives 120 + 60 / 2 = 150 and 70 + 24 / 2 = 82.
    EXPECT_EQ(centred->GetPosition(), (CZQPoint<int>{120 + (100 - extent.cx) / 2, 70 + (40 - extent.cy) / 2}));
}

// A parent that raises the skinned dialog's text and activation events.
class CaptionDialog : public RecordingParent, public CZQ_BeautyDialogDesigner {
public:
    using RecordingParent::RecordingParent;
};

TEST_F(StaticFixture, CaptionStaticFollowsItsSkinnedDialog)
{
    // Placed below the fixture's parent, which ends at kStaticY + 150. It is declared before the
    // caption and so outlives it.
    CaptionDialog dialog{kStaticX, kStaticY + 200, 200, 60};
    dialog.SetWindowText("First");
    tagsZQSDescription d;
    d.options = ZQS_OPT_CREATE | ZQS_OPT_INIT;
    d.style = WS_CHILD | WS_VISIBLE;
    d.windowRect = {0, 0, 150, 20};
    d.flags = ZQS_CAPTIONSTATIC;
    CZQ_Static caption;
    ASSERT_TRUE(caption.Setup(&dialog, 5, &d));
    // The record carries no text; the caption took the dialog's own during Setup.
    EXPECT_EQ(caption.GetTextValue(), "First");
    EXPECT_TRUE(caption.GetState() & ZQS_STATE_ACTIVE);
    dialog.SetWindowText("Second");
    // The test raises the event itself, after the window text has changed, because the static is
    // expected to show the new text once it is told.
    dialog.DispatchDialogTextSet(&dialog);
    EXPECT_EQ(caption.GetTextValue(), "Second");
    dialog.DispatchDialogActivate(&dialog, WA_INACTIVE, nullptr, FALSE);
    EXPECT_FALSE(caption.GetState() & ZQS_STATE_ACTIVE);
    dialog.DispatchDialogActivate(&dialog, WA_CLICKACTIVE, nullptr, FALSE);
    EXPECT_TRUE(caption.GetState() & ZQS_STATE_ACTIVE);
    // The caption is not in statics, so TearDown does not reach it.
    caption.DestroyWindow();
    dialog.DispatchDialogTextSet(&dialog); // detached: nothing reaches the gone static
}

// A static drawn into a transparent picture starts from a cleared picture,
// so nothing of what the picture held before shows through its text.
TEST_F(StaticFixture, ATransparentPictureIsClearedBeforeTheStaticDrawsIntoIt)
{
    // Text only: no background colour or picture covers the picture.
    tagsZQSDescription d;
    d.options = ZQS_OPT_CREATE | ZQS_OPT_INIT;
    d.style = WS_CHILD | WS_VISIBLE;
    d.windowRect = {10, 10, 110, 40};
    d.flags = ZQS_NO_BACKGRND;
    d.textHeight = 14;
    d.textColor = kInk;
    auto& s = statics.emplace_back(std::make_unique<CZQ_Static>());
    ASSERT_TRUE(s->Setup(&parent, 650, &d));
    CZQControlRC rc;
    rc.SetSize(CZQSize<int>(100, 30));
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        rc.SetFlags(transparent ? ZQMRC_TRANSPARENT : 0);
        CClientDC screen(&parent);
        rc.BeginPaint(&screen);
        ASSERT_NE(rc.GetDC(), nullptr);
        // Stands for old content. The pixel at (1, 1), in the corner away from the text, later
        // tells whether it was cleared to black or left white.
        rc.GetDC()->FillSolidRect(0, 0, 100, 30, RGB(255, 255, 255));
        s->SetWindowText(transparent ? "Ho" : "Ha"); // out of date: drawn again
        s->GetRenderer()->Paint(&rc, s.get());
        EXPECT_EQ(::GetPixel(rc.GetDC()->GetSafeHdc(), 1, 1), transparent ? RGB(0, 0, 0) : RGB(255, 255, 255));
        rc.EndPaint();
    }
}

TEST_F(StaticFixture, StateColoursAndFontsOneByOne)
{
    CZQ_Static* s = Make("Active", {10, 10, 110, 40}, 0);
    const RGBAColor<short> green(0, 255, 0, 255), blue(0, 0, 255, 255);
    s->SetActiveTextColor(green);
    s->SetDisabledTextColor(blue);
    EXPECT_EQ(s->GetActiveTextColor(), green);
    EXPECT_EQ(s->GetDisabledTextColor(), blue);
    EXPECT_EQ(s->GetColor(2), RGB(0, 255, 0)) << "the same value as the masked accessors";
    s->SetActive(true);
    EXPECT_GT(CountColor(RECT{kStaticX + 10, kStaticY + 10, kStaticX + 110, kStaticY + 40}, RGB(0, 255, 0)), 0)
        << "active text is green";
    SmartPointer<LOGFONT> font(new LOGFONT{});
    // The pointer itself is kept, so a later change to this LOGFONT would also change the one the
    // static holds.
    font->lfHeight = 20;
    s->SetNormalLogFont(font);
    EXPECT_EQ(s->GetNormalLogFont().Get(), font.Get()) << "shared, not copied";
}

} // namespace
