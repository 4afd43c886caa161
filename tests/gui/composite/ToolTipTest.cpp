// The rich tooltip: its markup as a table of texts, word wrap, rows from a
// description ini, link clicks posting the action flag with a kept copy of
// the action text (or its number), the web-address check of the opener,
// and a rendered tip.
#include "core/ProgramLaunch.h"
#include "gui/composite/ToolTip.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// The converter reports what it finds through the sink's callbacks, so plain lambdas can record
// the calls and no window is needed. Both vectors collect over the whole table, so the checks
// after the loop cover every row together.
TEST(ToolTipMarkup, ConvertsTextsAndLinks)
{
    std::vector<std::string> styles, links;
    ToolTipMarkupSink sink;
    sink.applyStyle = [&](const std::string& s) { styles.push_back(s); };
    // The return value decides what stays in the text. True leaves one placeholder character, \x01
    // for a picture link and \x02 for a text link. False drops the tag with its inner text, so
    // "gone" vanishes and just the full stop remains.
    sink.addLink = [&](bool picture, const std::string& section, const std::string& inner) {
        links.push_back((picture ? "GL:" : "TL:") + section + ":" + inner);
        return section != "MISSING";
    };
    // Entities are not decoded: the ampersand and its semicolon go and the name stays, so "&b;old"
    // gives "bold". In the row where '&' stands before "<TL" with no semicolon anywhere, the '<'
    // is kept as text. The opening tag then reads as plain characters, and the closing tag left
    // over is removed.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain text", "plain text"},
        {"a &amp; b", "a amp b"},
        {"Tom & Jerry", "Tom & Jerry"}, // no semicolon later: stays
        {"see <TL INI=\"L1\">here</TL>!", "see \x02!"},
        {"<GL INI=\"P1\">pic</GL>", "\x01"},
        {"<TL>no section</TL>", "no section"},
        {"<TL INI=\"MISSING\">gone</TL>.", "."},
        {"<B INI=\"X\">dropped</B>ok", "ok"},
        {"x<A>text<B>y</B>z", "xyz"}, // an unclosed tag before another tag goes with its text
        {"end <A>open", "end <A>open"},
        {"</TT_STYLE INI=\"S1\">styled", "styled"},
        {"</OTHER>gone tag", "gone tag"},
        // The semicolon of an entity is looked for in the whole text, tags
        // included; an ampersand without one keeps the next character,
        // even a tag's '<'.
        {"a &x <TL INI=\"L1\">y</TL>; z", "a x <TL INI=\"L1\">y</TL> z"},
        {"x &<TL INI=\"L1\">y</TL>", "x &<TL INI=\"L1\">y"},
        {"<TL>&b;old</TL>", "bold"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertToolTipMarkup(c.in, sink), c.out) << c.in;
    // Equality with a one-element list also proves that no other row applied a style, the unknown
    // </OTHER> tag included.
    EXPECT_EQ(styles, std::vector<std::string>{"S1"});
    // This depends on the table's order: the row with "here" must stay the first one that holds a
    // link with a section.
    EXPECT_EQ(links.front(), "TL:L1:here");
}

TEST(ToolTipMarkup, WrapsAtBlanksAndKeepsLongWordsWhole)
{
    // Every character 10 wide, a link placeholder as wide as its link.
    auto wrap = [](const std::string& line, int available, int linkWidth = 0) {
        std::vector<int> widths;
        for (char c : line)
            widths.push_back(c == kTextLinkMark ? linkWidth : 10);
        // The measured width is passed beside the single widths because it alone decides whether
        // to wrap. In the last check the widths add up to 350, but the measured 40 fits into 60
        // and the line stays whole.
        int measured = 0;
        for (int w : widths)
            measured += w;
        return WrapToolTipLine(line, widths, measured, available);
    };
    EXPECT_EQ(wrap("short", 100), "short");
    // "one two" takes 70 of the 90, and with " three" it would take 130, so the blank before
    // "three" becomes the line break. "three four" needs 100 and breaks again. The blank is
    // replaced, not kept at a line's end.
    EXPECT_EQ(wrap("one two three four", 90), "one two\nthree\nfour");
    // The long word needs 210 where 60 are available. It gets a line of its own and runs over the
    // width instead of being split.
    EXPECT_EQ(wrap("a incomprehensibilities b", 60), "a\nincomprehensibilities\nb");
    EXPECT_EQ(wrap("a \x02 b", 60, 100), "a\n\x02\nb") << "a link counts with its width";
    EXPECT_EQ(wrap("a  b", 0), "a  b") << "no room at all: no wrapping";
    // A line whose measured width fits is left alone.
    EXPECT_EQ(WrapToolTipLine("abc def", std::vector<int>(7, 50), 40, 60), "abc def");
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHostAndNoBlanks)
{
    // The scheme is matched without regard to case and must be the very first text, so a leading
    // '-' fails. Something has to follow the slashes, and a line feed counts as a blank just as a
    // space does. Null is a valid question with the answer no.
    const struct {
        const char* text;
        bool web;
    } cases[] = {
        {"http://example.org/", true},
        {"HTTPS://example.org/a?b=c", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://a b", false},
        {"-https://example.org", false},
        {"https://x\nrm", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(c.text), c.web) << (c.text ? c.text : "null");
    // The opener applies the same check itself and reports the refusal. Just a refused address is
    // used here, so the test starts no program.
    EXPECT_FALSE(OpenWebAddress("file:///etc/passwd"));
}

// Each test gets its own description ini, a parent that records the messages it receives, and a
// tip created on that parent with the default style. Tests show text, drive the mouse or the
// clock, and then read the tool's data, the parent's messages or the screen's pixels. The
// description file is set on the class and not on the tip, so further tips made in a test read it
// too.
class ToolTipWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini = dir / "tooltip-test.ini";
        std::ofstream out(ini);
        // The tests below repeat these values as numbers, so change both together. The row colours
        // come back as pixel checks, the action flags as message parameters, and the placements
        // and stretch caps as link widths. [NOPLACE] lacks a placement on purpose.
        out << "[TT_DEFAULT_STYLE]\nTT_BORDERSIZE=1\nTT_HR_NUMOFLINES=1\nTT_HR_BGCOLOR=200,220,255\n"
               "TT_FR_NUMOFLINES=1\nTT_FR_BGCOLOR=230,230,230\nTT_BR_BGCOLOR=255,255,225\n"
               "[WEB]\nLNK_ACTIONFLAG=3\nLNK_ACTION=https://example.org/help\n"
               "[NUMBER]\nLNK_ACTIONFLAG=4\nLNK_ACTION=123abc\nLNK_TEXT=Number\n"
               "[PLAINLINK]\nLNK_ACTIONFLAG=0\n[BIGLINK]\nLNK_ACTIONFLAG=0\nLNK_FONT=BIG\n"
               "[BIG]\nHEIGHT=-28\nWEIGHT=700\n"
               "[BALLOON]\nTT_DWSTYLE=2\n[ROUNDED]\nTT_DWSTYLE=1\nTT_ROUNDED=20,20\n"
               // The shared link sheet: a 48 x 20 button at the left, a 16 x 16 badge at (48, 2).
               "[PIC]\nLNK_PLACEMENT=0,0,48,20\nLNK_ACTIONFLAG=2\nLNK_ACTION=picture\n"
               "[PICBUTTON]\nLNK_PLACEMENT=0,0,48,20\nLNK_ACTIONFLAG=0\nLNK_STRETCH=6,6\nLNK_TEXT=Open the manual\n"
               "[OWNPIC]\nLNK_PLACEMENT=0,0,48,20\nLNK_ACTIONFLAG=0\nLNK_DIBPlain="
            << tev::test::SourceDir() << "/resources/skin/LnkD.bmp\n"
            << "[NOPLACE]\nLNK_ACTIONFLAG=0\n"
               "[BADGE]\nTT_STATIC_RECT=48,2,64,18\nTT_STATIC_RGN=2\n"
               "[OUTSIDE]\nTT_STATIC_RECT=200,200,300,300\n"
               "[PLACED]\nBOX=10,20,30,40\nABOVE=0,-20,10,-5\nSectionOffset=5,7\n";
        // Closing flushes the stream, so the file is complete before the tooltip is told to read
        // it.
        out.close();
        CZQ_ToolTip::SetDescriptionFile(ini.c_str());
        parent = std::make_unique<RecordingParent>(40, 40, 200, 100);
        // The tests compare the exact number of recorded messages, so just the link message is
        // logged.
        parent->logged = {kToolTipLinkMessage};
        ASSERT_TRUE(tip.Create(parent.get(), 0, "TT_DEFAULT_STYLE"));
    }
    void TearDown() override
    {
        // The tip's window goes before its parent. The description file is reset last because the
        // setting belongs to the class and would otherwise outlast this test and its directory.
        tip.DestroyWindow();
        parent.reset();
        CZQ_ToolTip::SetDescriptionFile(nullptr);
    }
    void ClickLink(size_t index)
    {
        // The rectangle is copied, so the click may change the links without harm. The index is
        // not checked here; callers make sure first that the link exists.
        const RECT r = tip.CurrentTool()->links[index].rect;
        const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // The press and release are sent, so both are handled when this returns. The link message
        // they cause is posted, and the parent sees it after the caller pumps messages.
        tip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        tip.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }

    TempDir dir; // one per test: the tests run side by side
    std::string ini;
    std::unique_ptr<RecordingParent> parent;
    // Declared after the parent and therefore destroyed before it.
    CZQ_ToolTip tip;
};

// The tips' shared font: 11 points at the screen's resolution, 4 pixels less.
TEST(ToolTipFont, TheSharedFontIsElevenPointsLessFourPixels)
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    LOGFONT font{};
    ASSERT_NE(CZQ_ToolTip::SharedFont(), nullptr);
    CZQ_ToolTip::SharedFont()->GetLogFont(&font);
    // At 96 dpi, 11 points are 14.67 pixels, rounded to 15, and 4 - 15 gives -11. A negative
    // height asks GDI for the character height instead of the cell height.
    EXPECT_EQ(font.lfHeight, 4 - static_cast<int>(std::lround(11.0 * dpi / 72.0)));
    EXPECT_EQ(font.lfQuality, DEFAULT_QUALITY);
}

TEST_F(ToolTipWindow, LinkClicksPostACopyOfTheActionOrItsNumber)
{
    const POINT at{300, 300};
    ASSERT_TRUE(
        tip.ShowText("Help\nOpen <TL INI=\"WEB\">the manual</TL> or <TL INI=\"NUMBER\">x</TL>\nfooter", &at, 0));
    PumpMessages();
    // An assertion and not an expectation, since ClickLink indexes the list without a check.
    ASSERT_EQ(tip.CurrentTool()->links.size(), 2u);
    ClickLink(0);
    ClickLink(1);
    // A link's rectangle includes its right and bottom edges.
    const RECT r = tip.CurrentTool()->links[0].rect;
    // PtInRect would leave out the right and bottom edges, so the corner at right, bottom tells
    // the two rules apart. The points one pixel further on show where the link ends.
    const struct {
        LONG x, y;
        bool on;
    } points[] = {
        {r.right, r.bottom, true}, {r.left, r.top, true}, {r.left, r.bottom + 1, false}, {r.right + 1, r.top, false}};
    for (const auto& c : points) {
        POINT screen{c.x, c.y};
        tip.ClientToScreen(&screen);
        InjectMouseMove(screen.x, screen.y);
        PumpMessages();
        EXPECT_EQ(tip.IsCursorOnLink(), c.on) << c.x << "," << c.y;
    }
    // The clicks are still in the queue when their links are freed. The text read below can
    // therefore not come from the link itself; it has to be the copy kept at the click.
    tip.SetToolText("another text", 0, nullptr); // frees the links of the old text
    PumpMessages();
    ASSERT_EQ(parent->messages.size(), 2u);
    EXPECT_EQ(parent->messages[0].wParam, 3u);
    // For the text action lParam is a key that the tip looks up, not the text itself.
    EXPECT_EQ(tip.GetClickedAction(parent->messages[0].lParam), "https://example.org/help");
    EXPECT_EQ(parent->messages[1].wParam, 4u);
    // The action "123abc" is read as a number up to the first character that is no digit, so
    // lParam carries 123 directly and needs no lookup.
    EXPECT_EQ(parent->messages[1].lParam, 123);
    // An unknown key gives an empty text instead of failing.
    EXPECT_EQ(tip.GetClickedAction(999), "");
}

TEST_F(ToolTipWindow, RowsComeFromTheStyleSection)
{
    const POINT at{300, 300};
    ASSERT_TRUE(tip.ShowText("Head line\nBody text of the tip\nFooter", &at, 0));
    EXPECT_TRUE(tip.GetState() & TTF_MULTI_LINE);
    // Paints at once, so that the screen holds the finished tip before its pixels are read.
    tip.UpdateWindow();
    RECT window{};
    tip.GetWindowRect(&window);
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/tooltip.png", window));
    // The style gives one line each to head and footer, so of three lines the middle one is the
    // body. Five pixels in from the corner is past the one-pixel border and still beside the text.
    EXPECT_EQ(PixelAt(window.left + 5, window.top + 5), RGB(200, 220, 255));    // head band
    EXPECT_EQ(PixelAt(window.left + 5, window.bottom - 5), RGB(230, 230, 230)); // footer band
    EXPECT_EQ(PixelAt(window.left, window.top), RGB(0, 0, 0));                  // border
    EXPECT_GT(CountColor(window, RGB(255, 255, 225)), 50);                      // body
    // The same tip is used again to show that the flag is cleared for a single line and not just
    // set for several.
    tip.ShowText("one line", &at, 0);
    EXPECT_FALSE(tip.GetState() & TTF_MULTI_LINE);
}

// A tooltip that reads the shared link pictures from the source tree.
struct SkinTip : CZQ_ToolTip {
    std::string AdjustBitmapPath(const std::string& path) override
    {
        // Keeps what follows the last slash. Without a slash find_last_of returns npos, and npos +
        // 1 wraps to 0, so the whole name is kept.
        return std::string(tev::test::SourceDir() + "/resources/skin/") + path.substr(path.find_last_of('/') + 1);
    }
};

// The shared sheets' button colour at row 10 (plain, mouse over, pressed).
constexpr COLORREF kPlainButton = RGB(185, 202, 225), kHotButton = RGB(208, 220, 235),
                   kPressedButton = RGB(140, 165, 205), kBadge = RGB(50, 110, 200), kKey = RGB(255, 0, 255);

TEST_F(ToolTipWindow, PictureLinksShowTheirStatePictureAndMeasureByIt)
{
    SkinTip skin;
    ASSERT_TRUE(skin.Create(parent.get(), 0, "TT_DEFAULT_STYLE"));
    const POINT at{300, 200};
    ASSERT_TRUE(skin.ShowText("Go <GL INI=\"PIC\">x</GL> now", &at, 0));
    skin.UpdateWindow();
    ASSERT_EQ(skin.CurrentTool()->links.size(), 1u);
    // This reference is good while the present text stays. The later ShowText calls replace the
    // links, so the code after them looks the link up again.
    const tagsZQTTLink& link = skin.CurrentTool()->links[0];
    EXPECT_TRUE(link.picture);
    EXPECT_EQ(link.rect.right - link.rect.left, 48) << "the picture is wider than its caption";
    EXPECT_GE(skin.CurrentTool()->lines[0].cy, 20) << "the picture raises the line";
    RECT window{};
    skin.GetWindowRect(&window);
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/tooltip-picture-link.png", window));
    // The button is 48 wide. Asking for 40 pixels leaves room for some of a row to have another
    // colour.
    EXPECT_GE(CountColor(window, kPlainButton), 40) << "a row of the plain button";
    EXPECT_EQ(CountColor(window, kKey), 0) << "the key colour is left out";

    const POINT middle{(link.rect.left + link.rect.right) / 2, (link.rect.top + link.rect.bottom) / 2};
    // Mouse messages are sent straight to the window in its client coordinates; the pointer itself
    // is not moved. State 2 is the mouse-over state, and the press and release then take the link
    // through the rest of a click.
    skin.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(middle.x, middle.y));
    skin.UpdateWindow();
    EXPECT_EQ(skin.CurrentTool()->links[0].state, 2);
    EXPECT_GE(CountColor(window, kHotButton), 40) << "the mouse-over picture";
    skin.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
    skin.UpdateWindow();
    EXPECT_GE(CountColor(window, kPressedButton), 40) << "the pressed picture";
    skin.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(middle.x, middle.y));
    // The link message is posted, so it reaches the parent here and not during the button release.
    PumpMessages();
    ASSERT_EQ(parent->messages.size(), 1u);
    EXPECT_EQ(skin.GetClickedAction(parent->messages[0].lParam), "picture");

    // A stretched button takes its caption between the caps; a link whose
    // own plain picture loads uses it for every state not named.
    ASSERT_TRUE(skin.ShowText("<GL INI=\"PICBUTTON\">x</GL>", &at, 0));
    skin.UpdateWindow();
    CClientDC dc(&skin);
    // Measured in the font the caption is drawn with. The old font goes back before the DC is
    // released, as GDI requires of selected objects.
    CFont* old = dc.SelectObject(CZQ_ToolTip::SharedFont());
    const int caption = dc.GetTextExtent("Open the manual", 15).cx;
    dc.SelectObject(old);
    const RECT button = skin.CurrentTool()->links.at(0).rect;
    // The caps come from LNK_STRETCH=6,6 and the caption from LNK_TEXT, which takes the place of
    // the inner "x". The placement's width of 48 plays no part in the result.
    EXPECT_EQ(button.right - button.left, 6 + caption + 6);
    skin.GetWindowRect(&window);
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/tooltip-picture-button.png", window));
    EXPECT_GE(CountColor(window, RGB(203, 220, 243)), caption) << "its top row stretched over the caption";
    ASSERT_TRUE(skin.ShowText("<GL INI=\"OWNPIC\">x</GL>", &at, 0));
    skin.UpdateWindow();
    skin.GetWindowRect(&window);
    // The section names the pressed sheet as its plain picture. Seeing the pressed colour on a
    // link that is not pressed proves that its own file was used and not the shared plain one.
    EXPECT_GE(CountColor(window, kPressedButton), 40) << "the link's own plain picture";

    // Without its placement no link is added and the inner text goes.
    ASSERT_TRUE(skin.ShowText("a<GL INI=\"NOPLACE\">gone</GL>b", &at, 0));
    EXPECT_TRUE(skin.CurrentTool()->links.empty());
    EXPECT_EQ(skin.CurrentTool()->text, "ab");
    skin.Hide();
    // This tip is local to the test, so its window is destroyed here, before TearDown removes the
    // parent.
    skin.DestroyWindow();
}

TEST_F(ToolTipWindow, StaticPicturesAreCutFromTheSharedSheetAndPlacedInTheirRow)
{
    SkinTip skin;
    ASSERT_TRUE(skin.Create(parent.get(), 0, "TT_DEFAULT_STYLE"));
    const POINT at{300, 200};
    // The static tags stand behind the footer's text and add no line, so the tip still has a head,
    // a body and a footer. BADGE cuts 16 x 16 pixels out of the sheet; OUTSIDE lies wholly beyond
    // the sheet's edge.
    ASSERT_TRUE(
        skin.ShowText("Head line\nBody text of the tip\nFooter</TT_STATIC INI=\"BADGE\">"
                      "</TT_STATIC INI=\"OUTSIDE\">",
                      &at, 0));
    skin.UpdateWindow();
    ASSERT_EQ(skin.CurrentTool()->statics.size(), 1u) << "an empty cut-out adds nothing";
    RECT window{};
    skin.GetWindowRect(&window);
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/tooltip-static-picture.png", window));
    const ScreenImage& screen = ComposeScreen();
    // The badge starts inside out, with left at the window's right edge and so on, so the first
    // matching pixel sets all four sides. If none matches, left stays right of right and the
    // assertion below catches it. For the body just top and bottom are used, taken from one column
    // that runs beside the text.
    RECT badge{window.right, window.bottom, window.left, window.top}, body{0, window.bottom, 0, window.top};
    for (int y = window.top; y < window.bottom; ++y)
        for (int x = window.left; x < window.right; ++x) {
            const COLORREF c = screen.ColorAt(x, y);
            if (c == kBadge)
                badge = RECT{std::min(badge.left, LONG(x)), std::min(badge.top, LONG(y)),
                             std::max(badge.right, LONG(x + 1)), std::max(badge.bottom, LONG(y + 1))};
            if (c == RGB(255, 255, 225) && x == window.left + 5)
                body = RECT{0, std::min(body.top, LONG(y)), 0, std::max(body.bottom, LONG(y + 1))};
        }
    ASSERT_LT(badge.left, badge.right) << "the badge is drawn";
    EXPECT_NEAR((badge.left + badge.right) / 2, (window.left + window.right) / 2, 2) << "centred (alignment 4)";
    // The section's TT_STATIC_RGN=2 puts the badge in the body row although its tag stands in the
    // footer line.
    EXPECT_NEAR((badge.top + badge.bottom) / 2, (body.top + body.bottom) / 2, 5) << "in the body row";
    skin.Hide();
    skin.DestroyWindow();
}

// The pointer at a client point of the parent (which sits at 40, 40).
void PointAt(int x, int y)
{
    // The 40s are the position SetUp gives the parent and must change with it.
    InjectMouseMove(40 + x, 40 + y);
    PumpMessages();
}

TEST_F(ToolTipWindow, HotTrackingShowsTheToolUnderARestingCursor)
{
    // With the manual clock time moves just through AdvanceClock, so the waits are exact and cost
    // no real time. The real clock is put back at the end because the setting is not tied to this
    // test's objects.
    UseManualUserClock(70000);
    const RECT tool{10, 10, 60, 40};
    ASSERT_EQ(tip.SetToolText("Tracked", 0, &tool), 1);
    tip.Activate();
    // While tracking is on the call still returns 1 but changes nothing, so the tool's right edge
    // stays 60.
    EXPECT_EQ(tip.SetToolText("ignored", 0, nullptr), 1);
    EXPECT_EQ(tip.CurrentTool()->rect.right, 60) << "tracking leaves the tools alone";

    PointAt(100, 80); // beside the tool
    tip.TrackMouse();
    AdvanceClock(600);
    EXPECT_FALSE(tip.GetState() & TTF_VISIBLE);
    PointAt(60, 40); // the tool's edges belong to it
    tip.TrackMouse();
    tip.TrackMouse(); // moved since the last rest: forget it
    tip.TrackMouse(); // and rest again here
    AdvanceClock(400);
    EXPECT_FALSE(tip.GetState() & TTF_VISIBLE) << "not before the cursor rested 500 ms";
    // 400 + 200 makes 600 ms since the last TrackMouse call, which is past the 500 ms of rest.
    AdvanceClock(200);
    EXPECT_TRUE(tip.GetState() & TTF_VISIBLE);

    // The result tells whether tracking was on, so the second call returns false.
    EXPECT_TRUE(tip.Deactivate());
    EXPECT_FALSE(tip.Deactivate());
    tip.Activate();
    // The rectangle must equal that of a tool; this one matches none and tracking goes on.
    tip.DeactivateForRect(RECT{0, 0, 1, 1});
    EXPECT_TRUE(tip.IsTracking()) << "no tool has that rectangle";
    tip.DeactivateForRect(tool);
    EXPECT_FALSE(tip.IsTracking());
    tip.Hide();
    UseRealUserClock();
}

TEST_F(ToolTipWindow, RelayedMovesShowAfterARestAndADismissedTipStaysAway)
{
    UseManualUserClock(90000);
    const RECT tool{10, 10, 60, 40};
    tip.SetToolText("Relayed", 0, &tool);
    PointAt(20, 20);
    tip.RelayEvent(20, 20, 0);
    AdvanceClock(400);
    PointAt(30, 20);
    tip.RelayEvent(30, 20, 0); // a move starts the wait again
    AdvanceClock(400);
    // 800 ms have passed since the first move but just 400 since the second. After 300 more it is
    // 700 since the last move, and the tip shows.
    EXPECT_FALSE(tip.GetState() & TTF_VISIBLE);
    AdvanceClock(300);
    EXPECT_TRUE(tip.GetState() & TTF_VISIBLE);

    tip.HideAndDismiss();
    PointAt(35, 25);
    tip.RelayEvent(35, 25, 0);
    AdvanceClock(800);
    EXPECT_FALSE(tip.GetState() & TTF_VISIBLE) << "dismissed while the pointer stays on the tool";
    PointAt(100, 80);
    tip.RelayEvent(100, 80, 0);
    // The dismissal ends with the relayed move outside the tool, without any time passing.
    // Hovering over the tool then works as it did at first.
    EXPECT_FALSE(tip.IsDismissed()) << "leaving the tool ends the dismissal";
    PointAt(20, 20);
    tip.RelayEvent(20, 20, 0);
    AdvanceClock(700);
    EXPECT_TRUE(tip.GetState() & TTF_VISIBLE);
    PointAt(150, 90);
    tip.RelayEvent(150, 90, 0);
    // The clock has not moved since the relay: leaving hides the tip at once.
    EXPECT_FALSE(tip.GetState() & TTF_VISIBLE) << "the pointer left the tool";
    UseRealUserClock();
}

TEST_F(ToolTipWindow, ATextShownAfterADelayWaitsForItAndAHideCancelsIt)
{
    UseManualUserClock(100000);
    PointAt(20, 20);
    // Far from the pointer, which is at 60, 60 on the screen, so the position checks can tell the
    // two anchors apart. The tip is expected at 300 + 2 and 260 + 18, that is at 302, 278.
    const RECT below{300, 200, 400, 260};
    tip.ShowToolTextAfter("Later", below, 1000);
    AdvanceClock(900);
    EXPECT_FALSE(tip.GetState() & TTF_VISIBLE) << "not before the delay passed";
    AdvanceClock(200);
    ASSERT_TRUE(tip.GetState() & TTF_VISIBLE);
    RECT shown{};
    tip.GetWindowRect(&shown);
    EXPECT_EQ(shown.left, below.left + 2) << "at the rectangle's foot, not at the cursor";
    EXPECT_EQ(shown.top, below.bottom + 18);

    tip.ShowToolTextAfter("Never", below, 1000);
    EXPECT_FALSE(tip.GetState() & TTF_VISIBLE) << "a new wait hides the tip shown";
    AdvanceClock(500);
    // Hidden half way through the wait. The clock then runs 500 ms past the time the text was due,
    // and nothing may appear.
    tip.HideAndSuspend();
    AdvanceClock(1000);
    EXPECT_FALSE(tip.GetState() & TTF_VISIBLE);
    UseRealUserClock();
}

TEST_F(ToolTipWindow, ADelayedTipLastsSevenPollsInItsToolThenOnlyNearItsCorners)
{
    UseManualUserClock(110000);
    const RECT tool{10, 10, 60, 40};
    tip.SetToolText("Polled", 0, &tool);
    // Sets the time between two polls, so each step of 100 ms below is one poll.
    tip.SetDelayTime(100);
    PointAt(20, 20);
    // Shown away from the cursor, so that no corner of the tip is near it.
    const POINT away{300, 300};
    ASSERT_TRUE(tip.ShowTip(0, &away, TTF_DELAY));
    AdvanceClock(500);
    // Five polls have gone by. If the count went on from there, the tip would be gone after two
    // more, yet it has to last the full seven again.
    ASSERT_TRUE(tip.ShowTip(0, &away, TTF_DELAY)) << "showing again counts the polls afresh";
    for (int poll = 1; poll <= 7; ++poll) {
        AdvanceClock(100);
        EXPECT_TRUE(tip.GetState() & TTF_VISIBLE) << "poll " << poll;
    }
    AdvanceClock(100);
    EXPECT_FALSE(tip.GetState() & TTF_VISIBLE) << "the eighth poll";

    // Shown at the cursor, the tip's top left corner is within 20 pixels of it.
    ASSERT_TRUE(tip.ShowTip(0, nullptr, TTF_DELAY));
    // Ten polls pass, more than the seven allowed above, and the tip stays because its corner is
    // near the pointer.
    AdvanceClock(1000);
    EXPECT_TRUE(tip.GetState() & TTF_VISIBLE);
    PointAt(150, 90); // out of the tool and away from the tip
    AdvanceClock(100);
    EXPECT_FALSE(tip.GetState() & TTF_VISIBLE);
    UseRealUserClock();
}

TEST_F(ToolTipWindow, BalloonAndRoundedOutlinesShapeTheWindow)
{
    const POINT at{300, 200};
    ASSERT_EQ(tip.SetToolText("Head line\nBody of a balloon tip\nFooter", 0, nullptr), 1);
    // The text is set first, then the style for tool 0, and ShowTip lays both out. The null file
    // name makes the section come from the fixture's description file.
    ASSERT_EQ(tip.ApplyStyleSection("BALLOON", 0, nullptr), 1);
    ASSERT_TRUE(tip.ShowTip(0, &at, 0));
    tip.UpdateWindow();
    RECT window{};
    tip.GetWindowRect(&window);
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/tooltip-balloon.png",
                               RECT{window.left - 4, window.top - 4, window.right + 4, window.bottom + 4}));
    // The tip opens 18 pixels below the show point, so its top is at 218.
    EXPECT_EQ(window.top, at.y + 18) << "the pointer sits on top, at the show point";
    EXPECT_EQ(PixelAt(window.left + 13, window.top + 10), RGB(255, 255, 225)) << "inside the pointer";
    EXPECT_EQ(PixelAt(window.left + 10, window.top + 10), RGB(0, 0, 0)) << "the pointer's framed edge";
    const COLORREF besidePointer = PixelAt(window.right - 3, window.top + 3);
    EXPECT_NE(besidePointer, RGB(255, 255, 225));
    // The pointer takes the top 14 rows, so the head band begins below them and is read 5 pixels
    // further in.
    EXPECT_EQ(PixelAt(window.left + 5, window.top + 14 + 5), RGB(200, 220, 255)) << "the head below the pointer";
    // Read now and compared later, because the next ShowTip replaces the balloon on the screen.
    const COLORREF balloonBottom = PixelAt(window.left + 5, window.bottom - 5);

    tip.SetToolText("Head line\nBody of a rounded tip\nFooter", 0, nullptr);
    tip.ApplyStyleSection("ROUNDED", 0, nullptr);
    ASSERT_TRUE(tip.ShowTip(0, &at, 0));
    tip.UpdateWindow();
    tip.GetWindowRect(&window);
    const COLORREF corner = PixelAt(window.left, window.top);
    // TT_ROUNDED=20,20 moves the content in by 10 on each side, half the ellipse, to keep it clear
    // of the round corners.
    EXPECT_EQ(PixelAt(window.left + 10 + 5, window.top + 10 + 5), RGB(200, 220, 255)) << "the content moved in";
    EXPECT_EQ(balloonBottom, RGB(230, 230, 230)) << "the balloon's footer";
    tip.Hide();
    EXPECT_EQ(corner, PixelAt(window.left, window.top)) << "the corner is cut round: what lies below shows";
    // Compares with a point in the same row far to the right of the tip, so it counts on the same
    // background lying under both.
    EXPECT_EQ(besidePointer, PixelAt(window.left + 300, window.top)) << "beside the pointer the screen shows";
}

TEST_F(ToolTipWindow, OneLineAndRoundedTipsAreFramedAlongTheirRegion)
{
    const POINT at{300, 200};
    ASSERT_TRUE(tip.ShowText("one line", &at, 0));
    tip.UpdateWindow();
    RECT window{};
    tip.GetWindowRect(&window);
    const int middle = (window.top + window.bottom) / 2;
    EXPECT_EQ(PixelAt(window.left, middle), RGB(0, 0, 0)) << "the frame";
    EXPECT_EQ(PixelAt(window.left + 1, middle), RGB(255, 255, 225)) << "the body inside it";

    // A rounded tip: the frame follows the round outline at the window's
    // edge, outside the content.
    tip.SetToolText("Head line\nBody of a rounded tip\nFooter", 0, nullptr);
    tip.ApplyStyleSection("ROUNDED", 0, nullptr);
    ASSERT_TRUE(tip.ShowTip(0, &at, 0));
    tip.UpdateWindow();
    tip.GetWindowRect(&window);
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/tooltip-rounded.png", window));
    EXPECT_EQ(PixelAt(window.left, (window.top + window.bottom) / 2), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt((window.left + window.right) / 2, window.top), RGB(0, 0, 0));
    // Three pixels in is past the frame but still within the 10 pixels the content moved, so that
    // margin is filled in the body colour.
    EXPECT_EQ(PixelAt(window.left + 3, (window.top + window.bottom) / 2), RGB(255, 255, 225));
}

TEST_F(ToolTipWindow, WrappingTakesEachLinesOwnRowIntoAccount)
{
    int width = 0;
    {
        CClientDC dc(&tip);
        CFont* old = dc.SelectObject(CZQ_ToolTip::SharedFont());
        // Measured at run time because the text's width depends on the font and the screen's
        // resolution.
        width = dc.GetTextExtent("aaa bbb", 7).cx;
        dc.SelectObject(old);
    }
    // The head's spacing leaves less room than the line needs; the body's
    // and the footer's leave enough.
    const std::string style = dir / "wrap.ini";
    // The head's spacing takes 20 + 20 of the 22 extra pixels' worth, which leaves width - 18, too
    // little for the line. The stream is a temporary that closes at the end of this statement, so
    // the file is complete when the style is read.
    std::ofstream(style) << "[WRAP]\nTT_HR_SPACING=20,3,20,3\nTT_FORCEDWIDTH=" << width + 22 << "\n";
    ASSERT_EQ(tip.SetToolText("aaa bbb\naaa bbb\nend", 0, nullptr), 1);
    ASSERT_EQ(tip.ApplyStyleSection("WRAP", 0, style.c_str()), 1);
    const POINT at{300, 200};
    ASSERT_TRUE(tip.ShowTip(0, &at, 0));
    // The line breaks are written into the tool's stored text. The same words break in the head
    // and stay together in the body.
    EXPECT_EQ(tip.CurrentTool()->text, "aaa\nbbb\naaa bbb\nend");
}

TEST_F(ToolTipWindow, LinkFontsComeFromTheirSections)
{
    const POINT at{300, 200};
    const auto linkWidth = [&](const char* text) {
        // An expectation, because ASSERT_TRUE returns without a value and cannot be used in a
        // lambda that returns one.
        EXPECT_TRUE(tip.ShowText(text, &at, 0));
        tip.UpdateWindow();
        RECT window{};
        tip.GetWindowRect(&window);
        const RECT r = tip.CurrentTool()->links.at(0).rect;
        return std::pair{r.right - r.left, window.right - window.left};
    };
    const auto plain = linkWidth("See <TL INI=\"PLAINLINK\">Manual</TL>");
    const auto big = linkWidth("See <TL INI=\"BIGLINK\">Manual</TL>");
    EXPECT_GT(big.first, plain.first * 3 / 2) << "the caption in the section's larger, bolder font";
    // Both texts are alike except for the link's section, so the window has to grow by exactly
    // what the link grows.
    EXPECT_EQ(big.second - plain.second, big.first - plain.first) << "the layout measures the link in its font";
    tip.Hide();
}

TEST_F(ToolTipWindow, EnabledFadingBlendsTheTipInOverAboutASecondAndAHalf)
{
    UseManualUserClock(120000);
    const POINT at{300, 200};
    ASSERT_TRUE(tip.ShowText("Fading tip", &at, 0));
    RECT window{};
    tip.GetWindowRect(&window);
    const POINT inside{window.left + 6, window.top + 6};
    // The first showing runs with fading off and gives the end colour, and the hidden tip gives
    // the start colour. The two must differ, or the blend between them would prove nothing.
    const COLORREF shown = PixelAt(inside.x, inside.y);
    tip.Hide();
    const COLORREF below = PixelAt(inside.x, inside.y);
    ASSERT_NE(shown, below);

    tip.m_fadeEnabled = true;
    ASSERT_TRUE(tip.ShowText("Fading tip", &at, 0));
    EXPECT_TRUE(tip.IsFading());
    EXPECT_EQ(PixelAt(inside.x, inside.y), below) << "it starts transparent";
    // 800 ms in steps of 40 make 20 steps, and a full blend takes 40 steps or 1600 ms. The
    // tolerance of 4 below leaves room for rounding in each colour part.
    AdvanceClock(800, 40); // 20 steps: half way
    const COLORREF half = PixelAt(inside.x, inside.y);
    EXPECT_NEAR(GetRValue(half), (GetRValue(shown) + GetRValue(below)) / 2, 4);
    EXPECT_NEAR(GetBValue(half), (GetBValue(shown) + GetBValue(below)) / 2, 4);
    AdvanceClock(800, 40);
    EXPECT_FALSE(tip.IsFading());
    EXPECT_EQ(PixelAt(inside.x, inside.y), shown);
    tip.Hide();
    UseRealUserClock();
}

// A tooltip whose owner has hot spots: context 7 answers yes.
struct HotSpotTip : CZQ_ToolTip {
    bool known = true;
    LPARAM under = 7;
    bool QueryHotSpot(bool* textAvailable, int, int, LPARAM context) override
    {
        // The hot spot supplies its text by setting the window text, which the test later finds as
        // the current tool's text. The return value says whether this context is a hot spot.
        SetWindowText("Hot spot");
        *textAvailable = true;
        return context == 7;
    }
    bool GetHotSpotContext(LPARAM* context, HWND) override
    {
        *context = under;
        return known;
    }
};

TEST_F(ToolTipWindow, OwnerHotSpotsShowTheirTextAndKeepTheTipWhileTheirContextLasts)
{
    UseManualUserClock(150000);
    HotSpotTip hot;
    ASSERT_TRUE(hot.Create(parent.get(), 0, "TT_DEFAULT_STYLE"));
    // With nothing remembered there is nothing to lose, so the answer is yes.
    EXPECT_TRUE(hot.UpdateHotSpotContext()) << "no context remembered yet";
    PointAt(120, 60); // outside every tool: only the hot spot answers
    // The last argument is the context. It is handed on to QueryHotSpot, which accepts 7, so the
    // tip shows after the rest although no tool was set.
    hot.RelayEvent(120, 60, 7);
    AdvanceClock(700);
    ASSERT_TRUE(hot.GetState() & TTF_VISIBLE);
    EXPECT_EQ(hot.CurrentTool()->text, "Hot spot") << "the text the hot spot set";
    struct Case {
        bool known;
        LPARAM under;
        bool stays;
    } cases[] = {{false, 0, true}, {true, 9, true}, {true, 0, false}};
    // An unknown context keeps the tip, and so does another one that is not zero. A known context
    // of 0 ends it, and that row comes last so that the others run while the tip is still wanted.
    for (const Case& c : cases) {
        hot.known = c.known;
        hot.under = c.under;
        EXPECT_EQ(hot.UpdateHotSpotContext(), c.stays) << c.known << " " << c.under;
    }
    hot.Hide();
    hot.DestroyWindow();
    UseRealUserClock();
}

TEST_F(ToolTipWindow, RectanglesMoveByTheirSectionsOffsetWhenAsked)
{
    struct Case {
        const char* key;
        bool offset;
        bool found;
        RECT expected;
    } cases[] = {
        {"BOX", false, true, {10, 20, 30, 40}},
        {"BOX", true, true, {15, 27, 35, 47}},
        {"ABOVE", true, true, {0, -20, 10, -5}}, // its bottom is not above 0: not moved
        {"MISSING", true, false, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Starts as all zeros, so the 1 x 1 rectangle expected for the missing key must have been
        // written by ReadRect although it returns false.
        RECT r{};
        // With SectionOffset=5,7 the box 10,20,30,40 becomes 15,27,35,47. The offset is read from
        // the same section and applied when the last argument asks for it.
        EXPECT_EQ(tip.ReadRect("PLACED", c.key, &r, c.offset), c.found);
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

} // namespace
