// The skinned button driven through the window layer: mouse, keys, listener
// events and parent messages in order, auto-repeat on the manual clock, radio
// groups, and each state rendered from a synthetic skin and sampled on the
// composed screen.
#include "tests/gui/fixture/ControlFixture.h"
#include "platform/user/ColorDialog.h"

#include "gui/controls/UniButton.h"
#include "gui/core/ControlTemplate.h"
#include "gui/core/GuiLibrary.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include "TestSupport.h"

using namespace tev::test;

namespace {

// One colour for each picture, so a single pixel tells which state was drawn.
constexpr COLORREF kStandard = RGB(200, 30, 30), kPressed = RGB(30, 200, 30), kOver = RGB(30, 30, 200),
                   kDisabled = RGB(90, 90, 90), kButtonBack = RGB(5, 5, 5);

struct ButtonEventLog : CZQ_UniButtonListener {
    std::vector<std::string> events;
    bool refuse = false;
    // Answering false stops the press before it begins: no further event reaches the listener and
    // no message the parent.
    bool OnQueryButtonDown(const CZQ_Sender&, UINT, POINT*) override
    {
        events.push_back("query");
        return !refuse;
    }
    void OnButtonDown(const CZQ_Sender&, UINT, POINT*) override { events.push_back("down"); }
    void OnButtonUp(const CZQ_Sender&, UINT, POINT*) override { events.push_back("up"); }
    void OnClicked(const CZQ_Sender&, UINT, POINT*) override { events.push_back("clicked"); }
    void OnMouseEnter(const CZQ_Sender&, POINT*, UINT) override { events.push_back("enter"); }
    void OnMouseLeave(const CZQ_Sender&) override { events.push_back("leave"); }
};

struct ButtonFixture : ::testing::Test {
    static constexpr int kX = 100, kY = 100;
    void SetUp() override
    {
        UseManualUserClock(1000000);
        // The parent notes only these two messages, so a test can compare the whole list without
        // unrelated ones between them.
        parent.logged = {WM_COMMAND, ZQB_MSG_PRESSED};
        // The records hold plain pointers to these pictures. The fixture owns them and declares
        // them before the buttons, so they outlive them.
        standard = MakeStrip(60, 24, {kStandard});
        pressed = MakeStrip(60, 24, {kPressed});
        over = MakeStrip(60, 24, {kOver});
        disabled = MakeStrip(60, 24, {kDisabled});
    }
    void TearDown() override
    {
        // The windows go before the members do: log is declared last and is destroyed before the
        // buttons that report to it.
        for (auto& b : buttons)
            if (b->GetSafeHwnd())
                b->DestroyWindow();
        PumpMessages();
        UseRealUserClock();
    }
    // Describes a button with standard, pressed and mouse-over pictures. The disabled picture is
    // left out; a test that wants one sets it itself.
    tagsZQBDescription Record(RECT rect, unsigned flags = 0)
    {
        tagsZQBDescription d;
        d.options = ZQB_OPT_CREATE | ZQB_OPT_INIT | ZQB_OPT_MOUSEOVERSTATE;
        d.style = WS_CHILD | WS_VISIBLE;
        d.windowRect = rect;
        d.flags = flags;
        d.standardDib = standard.get();
        d.pressedDib = pressed.get();
        d.hiliteDib = over.get();
        d.placement = d.hilitePlacement = {0, 0, 60, 24};
        d.backgroundColor = kButtonBack;
        return d;
    }
    CZQ_UniButton* Make(UINT id, RECT rect = {10, 10, 70, 34}, unsigned flags = 0)
    {
        auto& b = buttons.emplace_back(std::make_unique<CZQ_UniButton>());
        tagsZQBDescription d = Record(rect, flags);
        EXPECT_TRUE(b->Setup(&parent, id, &d));
        // Added after Setup, so the log starts with what the test does and not with the creation.
        b->CZQ_UniButtonListenerAccu::AddListener(&log, 0);
        PumpMessages();
        return b.get();
    }
    // Takes coordinates in the parent, like the button rectangles, and pumps at once so that the
    // events have been handled on return.
    void Press(int x, int y, bool down)
    {
        InjectMouseButton(MouseButton::Left, down, kX + x, kY + y);
        PumpMessages();
    }
    // Answers a copy of everything noted since the test last cleared the list; reading does not
    // clear it.
    std::vector<ParentMessage> Commands()
    {
        PumpMessages();
        return parent.messages;
    }

    RecordingParent parent{kX, kY, 200, 120};
    std::unique_ptr<CZQ_DIB> standard, pressed, over, disabled;
    std::vector<std::unique_ptr<CZQ_UniButton>> buttons;
    ButtonEventLog log;
};

// The message a button is expected to send its parent: its type and the code in wParam, its window
// in lParam.
ParentMessage Command(const CZQ_UniButton* b, WORD code)
{
    return {WM_COMMAND, MAKEWPARAM(b->GetType(), code), reinterpret_cast<LPARAM>(b->GetSafeHwnd())};
}

TEST_F(ButtonFixture, ClickReportsToListenersAndParentInOrder)
{
    struct Case {
        const char* name;
        // In the parent's coordinates. The button covers (10, 10) to (70, 34), so (40, 20) is
        // inside and (150, 90) outside.
        POINT release;
        bool refuse;
        std::vector<std::string> events;
        std::vector<WORD> codes; // WM_COMMAND codes; 0x9029 comes first when pressed
    };
    // A release outside still gives the listener its "up", but the parent hears neither ZQB_CMD_UP
    // nor BN_CLICKED. A refused press gives the parent nothing at all.
    const Case cases[] = {
        {"inside", {40, 20}, false, {"query", "down", "up", "clicked"}, {ZQB_CMD_DOWN, ZQB_CMD_UP, BN_CLICKED}},
        {"released outside", {150, 90}, false, {"query", "down", "up"}, {ZQB_CMD_DOWN}},
        {"refused", {40, 20}, true, {"query"}, {}},
    };
    UINT id = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdvanceClock(1000, 250); // two presses at one time and place would be a double click
        CZQ_UniButton* b = Make(++id);
        // Each case starts with an empty log, since the fixture's log and message list are shared
        // by all three.
        log.events.clear();
        log.refuse = c.refuse;
        parent.messages.clear();
        Press(40, 20, true);
        EXPECT_EQ((b->GetState() & ZQB_STATE_PRESSED) != 0, !c.refuse);
        Press(c.release.x, c.release.y, false);
        EXPECT_EQ(log.events, c.events);
        std::vector<ParentMessage> expected;
        if (!c.refuse)
            expected.push_back({ZQB_MSG_PRESSED, 0, 0});
        for (WORD code : c.codes)
            expected.push_back(Command(b, code));
        EXPECT_EQ(Commands(), expected);
        // Holds after each of the three endings: neither a release outside nor a refusal may leave
        // the button pressed or tracking the mouse.
        EXPECT_EQ(b->GetState() & (ZQB_STATE_PRESSED | ZQB_STATE_TRACKING), 0u);
        // The next case puts its button at the same place. The object stays in the list, and
        // TearDown passes over it because its window is gone.
        b->DestroyWindow();
    }
}

TEST_F(ButtonFixture, ReturnAndPageKeysClickButSpaceDoesNotByDefault)
{
    CZQ_UniButton* b = Make(7);
    const std::pair<UINT, bool> keys[] = {{VK_RETURN, true}, {VK_PRIOR, true}, {VK_NEXT, true}, {VK_SPACE, false}};
    for (auto [key, clicks] : keys) {
        parent.messages.clear();
        // Only the key-down is sent, so the click must come from it without waiting for the key to
        // be released.
        b->SendMessage(WM_KEYDOWN, key, 1);
        bool clicked = false;
        for (const ParentMessage& m : Commands())
            clicked |= m == Command(b, BN_CLICKED);
        EXPECT_EQ(clicked, clicks) << key;
    }
}

TEST_F(ButtonFixture, StatusRadioButtonsStayCheckedAndUncheckTheirGroup)
{
    CZQ_UniButton* a = Make(1, {10, 10, 70, 34}, ZQB_STATUS | ZQB_RADIO);
    CZQ_UniButton* b = Make(2, {80, 10, 140, 34}, ZQB_STATUS | ZQB_RADIO);
    // A group runs from a button with WS_GROUP up to the next one that has it, in order of
    // creation. Here a stands before any group start, b begins one and c another.
    b->ModifyStyle(0, WS_GROUP);
    CZQ_UniButton* c = Make(3, {10, 50, 70, 74}, ZQB_STATUS | ZQB_RADIO);
    c->ModifyStyle(0, WS_GROUP); // a group of its own
    // Checked beforehand, so the click on b could uncheck it if the two were wrongly taken for one
    // group.
    a->SetCheck(1, false);
    c->SetCheck(1, false);
    b->Click();
    EXPECT_EQ(b->GetCheck(), 1);
    EXPECT_EQ(a->GetCheck(), 1) << "a is before b's WS_GROUP: another group";
    b->Click();
    EXPECT_EQ(b->GetCheck(), 1) << "a click never unchecks a radio button";
    // Checking the first of the group unchecks the others up to the next group.
    b->SetCheck(0, false);
    a->SetCheck(0, false);
    // Created after c and without WS_GROUP, so it belongs to c's group.
    CZQ_UniButton* d = Make(4, {80, 50, 140, 74}, ZQB_STATUS | ZQB_RADIO);
    d->SetCheck(1, false);
    // The value 2 reads back as 1 and also unchecks d, which was checked just before.
    c->SetCheck(2, false);
    EXPECT_EQ(c->GetCheck(), 1);
    EXPECT_EQ(d->GetCheck(), 0);
    EXPECT_EQ(b->SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON, DLGC_RADIOBUTTON);
}

TEST_F(ButtonFixture, HeldPressButtonRepeatsFasterAndFaster)
{
    // With this flag the button sends BN_CLICKED over and over for as long as it is held.
    CZQ_UniButton* b = Make(9, {10, 10, 70, 34}, ZQB_PRESS_BUTTON);
    Press(40, 20, true);
    // The messages of the press itself are dropped, so only repeats are counted.
    parent.messages.clear();
    // Time of each repeat from the press.
    std::vector<unsigned> at;
    unsigned now = 0;
    size_t seen = 0;
    // Ends after 70 repeats, or after 12 seconds of clock time if they stop coming.
    while (now < 12000 && at.size() < 70) {
        // One millisecond at a time, with the messages pumped after each, so every repeat is noted
        // at its own time.
        AdvanceClock(1, 1);
        ++now;
        std::vector<ParentMessage> m = Commands();
        // The list keeps growing and is returned whole each time, so seen marks where the new
        // messages begin.
        for (; seen < m.size(); ++seen)
            if (m[seen] == Command(b, BN_CLICKED))
                at.push_back(now);
    }
    ASSERT_GE(at.size(), 66u);
    EXPECT_NEAR(at[0], 160u, 1u);
    // The gaps shrink by a millisecond each: 160, then 159. The tenth after the first would be 160
    // - 10 = 150, and that is where the drop to 110 comes.
    EXPECT_NEAR(at[1] - at[0], 159u, 1u);
    EXPECT_NEAR(at[10] - at[9], 110u, 1u) << "150 jumps to 110";
    EXPECT_NEAR(at[46] - at[45], 20u, 1u) << "20 ms after 45 repeats";
    Press(40, 20, false);
    PumpMessages();
    // Taken after the release, whose own messages are therefore not mistaken for repeats.
    const size_t count = Commands().size();
    // Longer than the longest gap of 160 ms, so a repeat still running would show.
    AdvanceClock(400);
    EXPECT_EQ(Commands().size(), count) << "the release stops the repeat";
}

TEST_F(ButtonFixture, EachStateShowsItsPicture)
{
    CZQ_UniButton* b = Make(11);
    // The rectangle exists only until the end of this statement, so its address must not be used
    // later.
    b->SetStatePicture(ZQB_DIB_DISABLED, disabled.get(), std::make_unique<RECT>(RECT{0, 0, 60, 24}).get());
    const auto sample = [&] { return PixelAt(kX + 40, kY + 20); };
    EXPECT_EQ(sample(), kStandard);
    InjectMouseMove(kX + 40, kY + 20);
    EXPECT_EQ(sample(), kOver) << "hover shows the mouse-over picture";
    EXPECT_TRUE(b->GetState() & ZQB_STATE_HOVER);
    Press(40, 20, true);
    EXPECT_EQ(sample(), kPressed);
    Press(40, 20, false);
    InjectMouseMove(kX + 190, kY + 110);
    // Moving away does not end the hover by itself. A timer has to find the cursor outside, so the
    // clock must advance before the state is read.
    AdvanceClock(100);
    EXPECT_FALSE(b->GetState() & ZQB_STATE_HOVER) << "the leave timer saw the cursor outside";
    EXPECT_EQ(sample(), kStandard);
    EXPECT_EQ(log.events.front(), "enter");
    b->SetCheck(1, true);
    EXPECT_EQ(sample(), kPressed) << "checked draws pressed";
    b->SetCheck(0, true);
    b->EnableWindow(FALSE);
    EXPECT_EQ(sample(), kDisabled);
}

TEST_F(ButtonFixture, APressDraggedOutAndBackInIsShownAgain)
{
    Make(11);
    const auto sample = [&] { return PixelAt(kX + 40, kY + 20); };
    Press(40, 20, true);
    // Without a press that shows, the check for its absence below would prove nothing.
    ASSERT_EQ(sample(), kPressed);
    InjectMouseMove(kX + 190, kY + 110);
    PumpMessages();
    EXPECT_NE(sample(), kPressed) << "outside the button the press is not shown";
    InjectMouseMove(kX + 40, kY + 20);
    PumpMessages();
    EXPECT_EQ(sample(), kPressed);
    // Ends the injected press, so that no mouse button is left held when the test is over.
    Press(40, 20, false);
}

TEST_F(ButtonFixture, DisabledWithoutPictureShowsGreyStandard)
{
    CZQ_UniButton* b = Make(12);
    b->EnableWindow(FALSE);
    // The average of the three parts, rounded down: (200 + 30 + 30) / 3 = 86.
    const BYTE grey = (GetRValue(kStandard) + GetGValue(kStandard) + GetBValue(kStandard)) / 3;
    EXPECT_EQ(PixelAt(kX + 40, kY + 20), RGB(grey, grey, grey));
}

TEST_F(ButtonFixture, CaptionIsCentredAndMarkerCentredOnTheClientArea)
{
    CZQ_UniButton* b = Make(13, {10, 10, 110, 40});
    b->SetTextColors(RGB(255, 255, 0));
    b->SetCaption("Go");
    // Checked to be more than a few pixels, as the limits below are worked out from it.
    SIZE size = b->GetPreferredSize();
    EXPECT_GT(size.cx, 5);
    EXPECT_GT(size.cy, 5);
    // Yellow ink lies only around the centre of the 100 x 30 button.
    int left = 1000, right = -1;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 30; ++y)
            if (PixelAt(kX + 10 + x, kY + 10 + y) == RGB(255, 255, 0)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LE(left, right) << "the caption was drawn";
    // Placed by its measured extent: left = W / 2 - cx / 2.
    EXPECT_GE(left, 50 - size.cx / 2);
    // The ink must stay within the measured extent. With a width of 20, for example, it may lie in
    // columns 40 to 59.
    EXPECT_LT(right, 50 - size.cx / 2 + size.cx);
    EXPECT_LT(left, 50);
    // A centred marker of 10 x 6 in a 30 x 20 client area lies at (10, 7, 20, 13).
    CZQ_UniButton* m = Make(14, {120, 60, 150, 80});
    // Both positions are half of the room left over: (30 - 10) / 2 = 10 and (20 - 6) / 2 = 7.
    m->SetMarker(RGB(0, 255, 255), 0, 0, 10, 6, ZQB_MST_CENTERED);
    EXPECT_EQ(MarginsOf(m->GetRenderer()->GetMarkerRect()).left, 10);
    EXPECT_EQ(MarginsOf(m->GetRenderer()->GetMarkerRect()).top, 7);
    EXPECT_EQ(PixelAt(kX + 120 + 15, kY + 60 + 10), RGB(0, 255, 255));
    // Column 5 lies left of the marker, where the button's picture still shows.
    EXPECT_EQ(PixelAt(kX + 120 + 5, kY + 60 + 10), kStandard);
}

TEST_F(ButtonFixture, TextFormatFollowsTheFlagsUnlessSetBefore)
{
    struct Case {
        unsigned flags;
        bool setBefore;
        unsigned format;
    };
    // The last case has the same flags as the first, but its format was set beforehand and has to
    // survive InitTextAndFlags.
    const Case cases[] = {{ZQB_MULTILINE, false, 0x11},
                          {ZQB_MULTILINE | ZQB_TEXT_RIGHT, false, 0x12},
                          {ZQB_MULTIPLE_FONTS | ZQB_TEXT_LEFT, false, 0x8024},
                          {ZQB_MULTILINE, true, 0x5}};
    for (const Case& c : cases) {
        // No window is created; the format is worked out without one.
        CZQ_UniButton b;
        if (c.setBefore)
            b.SetButtonTextFormat(0x5);
        b.InitTextAndFlags(1, "x", c.flags, 0);
        EXPECT_EQ(b.GetRenderer()->GetTextFormat(), c.format) << c.flags;
    }
}

// The bounding box of the pixels of one colour in a rectangle of the screen,
// relative to its corner; empty when there are none.
RECT InkOf(COLORREF colour, RECT area)
{
    // Starts inverted, with each side at the opposite edge, so the first match sets all four. With
    // no match left stays greater than right, which is why callers test left < right first.
    RECT box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (PixelAt(x, y) == colour)
                box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                       std::max<LONG>(box.bottom, y + 1)};
    // Right and bottom lie one past the last match, as usual in a RECT. Only exact matches count,
    // so blended glyph edges are left out.
    return {box.left - area.left, box.top - area.top, box.right - area.left, box.bottom - area.top};
}

TEST_F(ButtonFixture, MarkupCaptionIsCentredLineByLineAndKeepsItsFirstLayout)
{
    constexpr COLORREF kYellow = RGB(255, 255, 0), kCyan = RGB(0, 255, 255);
    // As large as the button, so the caption lies on one even colour in whatever state is drawn.
    // It is declared before the button and outlives it.
    auto plate = MakeStrip(180, 70, {kStandard});
    tagsZQBDescription d = Record({10, 10, 190, 80});
    d.options |= ZQB_OPT_TEXTFORMAT | ZQB_OPT_SETFONT | ZQB_OPT_TEXTOFFSET;
    d.standardDib = d.pressedDib = d.hiliteDib = plate.get();
    d.placement = d.hilitePlacement = {0, 0, 180, 70};
    d.extendedFlags = ZQB_XFLG_MARKUPTEXTFORMAT;
    d.textFormat = DT_CENTER;
    // Left, top, right and bottom. Of the 180 pixels 180 - 4 - 4 = 172 remain for a line, from
    // column 4 to column 176.
    d.textOffset = {4, 6, 4, 4};
    d.font.lfHeight = -16;
    std::strcpy(d.font.lfFaceName, "DejaVu Sans");
    // Two blocks in two colours, so each line can be found by its ink alone. The bare ampersand
    // must not stop the second line from being drawn.
    std::strcpy(d.text,
                "<textblock foreground=\"#FFFF00\"><bold>Play</bold></textblock><linebreak/>"
                "<textblock foreground=\"#00FFFF\"><bold>Pause & stop</bold></textblock>");
    CZQ_UniButton button;
    ASSERT_TRUE(button.Setup(&parent, 20, &d));
    const RECT face{kX + 10, kY + 10, kX + 190, kY + 80};
    const RECT first = InkOf(kYellow, face), second = InkOf(kCyan, face);
    ASSERT_LT(first.left, first.right) << "the first line was drawn";
    ASSERT_LT(second.left, second.right) << "the second line was drawn";
    // Each line centred in the 172 pixels between the offsets, the second below the first.
    EXPECT_LE(std::abs((first.left - 4) - (176 - first.right)), 2);
    // Compares the free space on both sides. Ink from 40 to 140, for example, leaves 36 left and
    // 36 right; two pixels allow for rounding and glyph edges.
    EXPECT_LE(std::abs((second.left - 4) - (176 - second.right)), 2);
    EXPECT_GT(second.right - second.left, first.right - first.left);
    EXPECT_GE(first.top, 6);
    EXPECT_GT(second.top, first.bottom - 2);
    const std::string png = tev::test::BinaryDir() + "/markup-caption.png";
    EXPECT_TRUE(WriteScreenPng(png.c_str(), face));

    // A new caption and a narrower button change nothing of the first layout.
    button.SetCaption("Other");
    // The button is now 120 wide, while its lines stay centred for the first width. The right part
    // may be cut off, so only left and top are compared below.
    button.MoveWindow(10, 10, 120, 70);
    PumpMessages();
    const RECT narrow{kX + 10, kY + 10, kX + 130, kY + 80};
    const RECT moved = InkOf(kYellow, narrow);
    EXPECT_EQ(moved.left, first.left);
    EXPECT_EQ(moved.top, first.top);
    EXPECT_EQ(InkOf(kCyan, narrow).left, second.left) << "still one line, placed in the first width";
    EXPECT_EQ(InkOf(kCyan, narrow).top, second.top);
    // This button is not in the fixture's list, so the test removes its window itself.
    button.DestroyWindow();
}

// The program's plain dialogs take their buttons from one template: its
// framed face fits buttons of any size, wider or narrower than the picture,
// and each is a push button of its dialog.
TEST_F(ButtonFixture, ThePlainDialogsButtonFaceFitsEverySize)
{
    CZQControlTemplateCacheEntry* file = GetControlTemplate(
        (tev::test::SourceDir() + "/resources/skin/zqgui.4.0/").c_str(), "templates.ini");
    ASSERT_NE(file, nullptr);
    auto* plain = dynamic_cast<tagsZQBDescription*>(file->FindRecord("Button.Debug"));
    // Null if the record is missing or is of another kind than a button.
    ASSERT_NE(plain, nullptr);
    const COLORREF frame = RGB(120, 128, 140), face = RGB(225, 228, 234);
    struct Case {
        int width, height;
    } cases[] = {{185, 30}, {90, 24}, {160, 24}}; // the parent is 200 wide
    UINT id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // A copy, so the size and style set here do not change the record in the template.
        tagsZQBDescription d = *plain;
        d.options |= ZQB_OPT_CREATE;
        d.style = WS_CHILD | WS_VISIBLE;
        d.windowRect = RECT{10, 10, 10 + c.width, 10 + c.height};
        auto& b = buttons.emplace_back(std::make_unique<CZQ_UniButton>());
        ASSERT_TRUE(b->Setup(&parent, id++, &d));
        b->UpdateWindow();
        RECT r{};
        // Gives screen coordinates, as PixelAt needs them.
        b->GetWindowRect(&r);
        // The edges are read at their middle, away from the corners. Right and bottom are
        // exclusive, hence the - 1 below.
        const int midY = (r.top + r.bottom) / 2, midX = (r.left + r.right) / 2;
        EXPECT_EQ(PixelAt(r.left, midY), frame);
        EXPECT_EQ(PixelAt(r.right - 1, midY), frame) << "the right edge is framed";
        EXPECT_EQ(PixelAt(midX, r.top), frame);
        EXPECT_EQ(PixelAt(midX, r.bottom - 1), frame) << "and so is the bottom";
        // The stretched middle is smoothed: the face within a step or two.
        const COLORREF inside = PixelAt(r.right - 5, midY);
        EXPECT_LE(std::abs(GetRValue(inside) - GetRValue(face)) + std::abs(GetGValue(inside) - GetGValue(face)) +
                      std::abs(GetBValue(inside) - GetBValue(face)),
                  4);
        if (c.width == 185) {
            EXPECT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/plain-button-wide.png", r));
        }
        // A push button of its dialog, so the dialog's keys (Escape, Return,
        // Tab) are not handed to the button.
        EXPECT_EQ(b->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON, DLGC_BUTTON);
        b->DestroyWindow();
    }
    // Comes last, because plain was looked up in this entry and the buttons were set up from
    // copies of it.
    RemoveControlTemplate(file);
}

// A colour button opens the colour chooser on release; the colour picked
// there becomes its marker, a cancel keeps the marker it had.
TEST_F(ButtonFixture, ColourButtonTakesItsMarkerFromTheColourChooser)
{
    CZQ_UniButton* b = Make(15, {10, 10, 70, 34}, ZQB_COLORBUTTON);
    b->SetMarker(RGB(0, 255, 255), 0, 0, 20, 10, ZQB_MST_CENTERED);
    struct Case {
        UINT key;
        // Escape comes first, while the marker still has its first colour. After a Return it would
        // already be blue, and a cancel could not show that cyan was kept.
        COLORREF marker;
    } cases[] = {{VK_ESCAPE, RGB(0, 255, 255)}, {VK_RETURN, RGB(0, 0, 255)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        bool seen = false;
        // Runs while the chooser is open. It notes in seen that it got that far, since a failed
        // ASSERT in here leaves only the lambda.
        const auto action = [&] {
            HWND chooser = FindWindow("TevColorChooser", nullptr);
            ASSERT_TRUE(chooser);
            seen = true;
            // The swatch at column 5 and row 3, counted from 0, and 8 pixels into it; this is the
            // blue one the second case expects.
            POINT at{kColorGridLeft + 5 * kColorSwatchSize + 8, kColorGridTop + 3 * kColorSwatchSize + 8};
            ClientToScreen(chooser, &at);
            InjectMouseButton(MouseButton::Left, true, at.x, at.y);
            InjectMouseButton(MouseButton::Left, false, at.x, at.y);
            PumpMessages();
            // The picture is taken before the key closes the chooser.
            if (c.key == VK_RETURN) {
                RECT r;
                GetWindowRect(chooser, &r);
                EXPECT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/colour-chooser.png", r));
            }
            InjectKey(c.key, true);
            InjectKey(c.key, false);
        };
        Press(40, 20, true);
        // Has to be arranged before the release: that opens the chooser and does not return until
        // it is closed.
        RunWhenModal(action);
        Press(40, 20, false);
        EXPECT_TRUE(seen);
        // The marker of 20 x 10 is centred in 60 x 24 and covers (30, 17) to (50, 27) in the
        // parent, so this point lies inside it.
        EXPECT_EQ(PixelAt(kX + 40, kY + 22), c.marker);
    }
}

// The extra state pictures: a checked toggle under the mouse shows its
// hover-checked picture, a checked disabled one its disabled-checked
// picture, and an index out of range shows none.
TEST_F(ButtonFixture, CheckedStatesTakeTheirOwnPictures)
{
    constexpr COLORREF kThird = RGB(220, 220, 0), kFourth = RGB(0, 220, 220);
    auto third = MakeStrip(60, 24, {kThird}), fourth = MakeStrip(60, 24, {kFourth});
    CZQ_UniButton* b = Make(16, {10, 10, 70, 34}, ZQB_STATUS);
    const RECT whole{0, 0, 60, 24};
    ASSERT_TRUE(b->SetStatePicture(ZQB_DIB_THIRD, third.get(), &whole));
    ASSERT_TRUE(b->SetStatePicture(ZQB_DIB_FOURTH, fourth.get(), &whole));
    ASSERT_TRUE(b->SetHoverPictures(ZQB_DIB_MOUSEOVER, ZQB_DIB_THIRD));
    // -1 stands for no picture: an unchecked disabled button gets none of its own.
    ASSERT_TRUE(b->SetDisabledPictures(-1, ZQB_DIB_FOURTH));
    // The refused call must leave the earlier pair in place; the hover check below still expects
    // the third picture.
    EXPECT_FALSE(b->SetHoverPictures(ZQB_DIB_MOUSEOVER, ZQB_DIB_FIFTH)) << "no fifth picture to show";
    const auto sample = [&] { return PixelAt(kX + 40, kY + 20); };
    b->SetCheck(1, true);
    EXPECT_EQ(sample(), kPressed) << "checked, the mouse away: the pressed picture";
    InjectMouseMove(kX + 40, kY + 20);
    EXPECT_EQ(sample(), kThird) << "checked under the mouse: the hover-checked picture";
    InjectMouseMove(kX + 190, kY + 110);
    // The timer must notice that the mouse has left, so that the hover is over before the button
    // is disabled.
    AdvanceClock(100);
    b->EnableWindow(FALSE);
    EXPECT_EQ(sample(), kFourth) << "checked and disabled: the disabled-checked picture";
    b->SetCheck(0, true);
    // (0 + 220 + 220) / 3 = 146, rounded down. The fourth picture was shown last, so it is greyed
    // and not the standard one.
    const BYTE grey = (GetRValue(kFourth) + GetGValue(kFourth) + GetBValue(kFourth)) / 3;
    EXPECT_EQ(sample(), RGB(grey, grey, grey)) << "no disabled picture: the picture shown last, greyed";
    b->EnableWindow(TRUE);
    b->SetCurrentPicture(5);
    PumpMessages();
    EXPECT_EQ(b->GetCurrentPicture(), -1) << "an index beyond the pictures reads back as none";
}

} // namespace
