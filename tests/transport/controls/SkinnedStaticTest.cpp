// The skinned label and the hyperlink label driven through the window layer:
// line layout, shortening, the press message, the skin background and the
// text on the composed screen; the link's colour and cursor on hover, its
// actions, and that it opens nothing but web and mail addresses.
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/transport/controls/SkinPictures.h"

#include "audio/ShellServices.h"
#include "core/MainFrameServices.h"
#include "platform/mfc/DC.h"
#include "platform/user/Controls.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "transport/controls/HyperlinkStatic.h"
#include "transport/controls/SkinnedStatic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// Places a skinned label or a hyperlink label in a recording parent and checks line positions,
// logged messages, callbacks and pixels on the composed screen. StaticFixture owns the parent, the
// skin and both controls; its tests create the label through Make, some of them twice with
// different flags or styles. LinkFixture builds on it, creates the link instead, and swaps the
// address opener for one that records. The opener, the main-frame hook and the help hook are
// shared beyond one test, so they are cleared again after use. Callbacks write to globals or
// statics, which are reset before they are used.
constexpr int kStaticParentX = 100, kStaticParentY = 100, kStaticX = 10, kStaticY = 10, kStaticWidth = 120,
              kStaticHeight = 40;
constexpr UINT kStaticId = 52422;
constexpr COLORREF kSkin = RGB(20, 60, 110), kStaticText = RGB(250, 240, 10);

struct StaticFixture : ::testing::Test {
    void SetUp() override
    {
        // WM_COMMAND is listed so that an exact comparison also shows when a label click sends
        // none, and so that the link's command action can be counted.
        parent.logged = {ZJS_MSG_PRESSED, WM_COMMAND};
        skin = MakeSkinPicture(kStaticWidth, kStaticHeight, {kSkin});
    }
    void TearDown() override
    {
        // A test creates one of the two controls at most, and may stop before that, so both
        // handles are checked.
        if (label.GetSafeHwnd())
            label.DestroyWindow();
        if (link.GetSafeHwnd())
            link.DestroyWindow();
        PumpMessages();
    }
    // Can be called again after DestroyWindow to give the same label object other flags or another
    // window style. Members set on the object before the call are in place for the first paint.
    void Make(const char* text, DWORD flags = 0, DWORD style = 0)
    {
        ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY | style,
                                 CRect(kStaticX, kStaticY, kStaticX + kStaticWidth, kStaticY + kStaticHeight), &parent,
                                 kStaticId));
        // The label gets a raw pointer to the skin, which the fixture holds for the whole test.
        label.Setup(kStaticId, text, 12, kStaticText, flags, skin.get(), 0, 0, kStaticWidth, kStaticHeight, nullptr);
        PumpMessages();
    }
    // Runs the label's own line layout on its full client area without painting, so positions can
    // be compared as numbers.
    std::vector<ZJ_Static::Line> Layout()
    {
        CClientDC dc(&label);
        HGDIOBJ font = reinterpret_cast<HGDIOBJ>(label.SendMessage(WM_GETFONT));
        // A fresh DC holds a default font. The label's font must be selected first, or the lines
        // would be measured and shortened by the wrong widths.
        SelectObject(dc.GetSafeHdc(), font);
        return label.LayoutLines(dc.GetSafeHdc(), RECT{0, 0, kStaticWidth, kStaticHeight});
    }
    // Measures with the same font as Layout, so that widths and line origins can be compared.
    int TextWidth(const std::string& text)
    {
        CClientDC dc(&label);
        SelectObject(dc.GetSafeHdc(), reinterpret_cast<HGDIOBJ>(label.SendMessage(WM_GETFONT)));
        SIZE size{};
        GetTextExtentPoint32(dc.GetSafeHdc(), text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    // The label's rectangle on the screen, from (110, 110) to (230, 150), with right and bottom
    // exclusive.
    RECT Screen() const
    {
        return {kStaticParentX + kStaticX, kStaticParentY + kStaticY, kStaticParentX + kStaticX + kStaticWidth,
                kStaticParentY + kStaticY + kStaticHeight};
    }

    RecordingParent parent{kStaticParentX, kStaticParentY, 300, 100};
    std::unique_ptr<CDIB> skin;
    ZJ_Static label;
    CStaticUrl link;
};

TEST_F(StaticFixture, LinesAreSplitCentredAndALoneLongLineShortened)
{
    const std::string longLine = "A rather long status text that cannot fit";
    // A newline at the very end adds no empty line, while an empty line between two others is
    // kept.
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"00:00:01\nPlay", {"00:00:01", "Play"}},
        {"Paused\n", {"Paused"}},
        {"One\n\nThree", {"One", "", "Three"}},
        {longLine + "\n" + longLine, {longLine, longLine}}, // several lines are never shortened
    };
    Make("");
    for (const auto& c : cases) {
        label.SetText(c.text.c_str());
        const auto lines = Layout();
        // Fatal, because the loop below indexes both lists by the same count.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].text, c.lines[i]) << c.text;
    }

    label.SetText("00:00:01\nPlay");
    const auto two = Layout();
    // The distance between the two origins serves as the line height, so the test does not depend
    // on the font's metrics.
    const int lineHeight = two[1].origin.y - two[0].origin.y;
    ASSERT_GT(lineHeight, 0);
    for (const auto& line : two) // centred: the middle of each line is the client's middle
        EXPECT_NEAR(line.origin.x + TextWidth(line.text) / 2.0, kStaticWidth / 2.0 + 1, 1.0) << line.text;
    // The space above the first line is compared with the space left under the second; two pixels
    // of difference allow for rounding and the text offset.
    const int above = two[0].origin.y, below = kStaticHeight - (two[1].origin.y + lineHeight);
    EXPECT_NEAR(above, below, 2) << "the pair sits in the middle";

    label.SetText(longLine.c_str());
    const auto one = Layout();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].text.substr(one[0].text.size() - 3), "...");
    EXPECT_LT(TextWidth(one[0].text), kStaticWidth);
    // What stands before the dots must be an unchanged beginning of the text, so shortening cuts
    // at the end and nowhere else.
    EXPECT_EQ(one[0].text.substr(0, one[0].text.size() - 3), longLine.substr(0, one[0].text.size() - 3));
}

TEST_F(StaticFixture, StyleAlignmentAndTheAlignmentWordPlaceLines)
{
    Make("Right", ZJS_ALIGN_BY_STYLE, SS_RIGHT);
    auto lines = Layout();
    // The extra 1 is the text offset, which also puts the top line at y = 1. A text 30 wide would
    // start at 120 - 30 + 1 = 91.
    EXPECT_EQ(lines[0].origin.x, kStaticWidth - TextWidth("Right") + 1);
    EXPECT_EQ(lines[0].origin.y, 1);
    label.m_lineAlignment = ZJS_LINES_TOP; // the word wins over the style; left stays at the edge
    lines = Layout();
    EXPECT_EQ(lines[0].origin.x, 0);
    // The member belongs to the object and not to the window, so it is put back before the same
    // label is created again.
    label.m_lineAlignment = 0;
    label.DestroyWindow();
    Make("Left", ZJS_ALIGN_BY_STYLE);
    EXPECT_EQ(Layout()[0].origin.x, 1) << "left lines move by the text offset";
}

TEST_F(StaticFixture, EveryPressIsReportedAndTheTextDrawnOverTheSkin)
{
    Make("12:00");
    LeftMouse(kStaticParentX + kStaticX + 5, kStaticParentY + kStaticY + 5, 1);
    LeftMouse(kStaticParentX + kStaticX + 5, kStaticParentY + kStaticY + 5, -1);
    // The second press follows at once at the same point and may arrive as a double click; it has
    // to be reported like the first.
    LeftMouse(kStaticParentX + kStaticX + 5, kStaticParentY + kStaticY + 5, 1);
    LeftMouse(kStaticParentX + kStaticX + 5, kStaticParentY + kStaticY + 5, -1);
    PumpMessages();
    const ParentMessage press{ZJS_MSG_PRESSED, kStaticId, 0};
    // The exact list shows that releases report nothing and that no WM_COMMAND is sent, although
    // the window has SS_NOTIFY.
    EXPECT_EQ(parent.messages, std::vector<ParentMessage>({press, press}));
    // Two pixels in from the corner is clear of the short centred text, so the bare skin shows
    // there.
    EXPECT_EQ(PixelAt(kStaticParentX + kStaticX + 2, kStaticParentY + kStaticY + 2), kSkin);
    // A count above a low limit is used because the exact number of text pixels depends on the
    // font.
    EXPECT_GT(CountColor(Screen(), kStaticText), 10) << "the text in its colour";
}

TEST_F(StaticFixture, TheFrameFlagDrawsAFrameInTheOwnersColour)
{
    // Set before Make, since Make also pumps the first paint.
    label.m_frameColour = RGB(255, 0, 0);
    Make("", ZJS_FRAME);
    const RECT r = Screen();
    EXPECT_EQ(PixelAt(r.left, r.top + 5), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(r.right - 1, r.bottom - 1), RGB(255, 0, 0));
    // The frame is one pixel wide and lies inside the client area: the column next to it is skin
    // again.
    EXPECT_EQ(PixelAt(r.left + 1, r.top + 5), kSkin);
    label.DestroyWindow();
    // The frame colour is still set on the object, so the missing frame is due to the flag alone.
    Make("");
    EXPECT_EQ(PixelAt(r.left, r.top + 5), kSkin) << "no frame without the flag";
}

TEST_F(StaticFixture, TheHoverTextShowsOnlyWhileTheLabelIsUnderTheMouse)
{
    Make("12:00");
    CStatic status;
    ASSERT_TRUE(status.Create("", WS_CHILD, CRect(0, 80, 100, 95), &parent, 900));
    // The label writes its hover text into another window, here a static control that is never
    // shown; its window text can be read all the same.
    label.m_statusText.m_target = status.GetSafeHwnd();
    label.m_statusText.m_text = "Play time";
    const auto shown = [&] {
        char text[32] = {0};
        status.GetWindowText(text, sizeof text);
        return std::string(text);
    };
    // The message is sent straight to the label and the cursor is not moved, so the point in the
    // message is what counts.
    label.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(shown(), "Play time");
    // A window laid over the label takes the mouse.
    status.SetWindowText("");
    // Covers the label's client area from (0, 0) to (30, 30), so (5, 5) lies under it and (60, 5)
    // does not.
    CStatic cover;
    ASSERT_TRUE(cover.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                             CRect(kStaticX, kStaticY, kStaticX + 30, kStaticY + 30), &parent, 901));
    ::SetWindowPos(cover.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The label receives this move although another window lies on top at that point. It has to
    // check which window is there, and leaves the text alone when it is not itself.
    label.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(shown(), "");
    label.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(60, 5));
    EXPECT_EQ(shown(), "Play time");
    cover.DestroyWindow();
    status.DestroyWindow();
}

TEST_F(StaticFixture, DragsGoToTheCallbackWhileTheButtonIsDown)
{
    // A lambda without captures can reach a static but not a local. It outlives the test body,
    // hence the clear that follows.
    static std::vector<POINT> dragged;
    dragged.clear();
    Make("drag");
    label.SetDragCallback([](int x, int y, ZJ_Static*) { dragged.push_back({x, y}); });
    // Neither the press nor the move after the release calls back, which leaves the single move to
    // (30, 8) in client coordinates.
    LeftMouse(kStaticParentX + kStaticX + 5, kStaticParentY + kStaticY + 5, 1);
    LeftMouse(kStaticParentX + kStaticX + 30, kStaticParentY + kStaticY + 8, 0);
    LeftMouse(kStaticParentX + kStaticX + 30, kStaticParentY + kStaticY + 8, -1);
    LeftMouse(kStaticParentX + kStaticX + 40, kStaticParentY + kStaticY + 8, 0);
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0].x, 30);
    EXPECT_EQ(dragged[0].y, 8);
}

// ---- the hyperlink label ----

std::vector<std::string> g_openedLinks;
// Counts calls of the failure callback. It is global, like the list of links, because the lambdas
// that fill them capture nothing.
int g_failures = 0;

struct LinkFixture : StaticFixture {
    void SetUp() override
    {
        // The base must run first: the link's parent gets its list of logged messages there.
        StaticFixture::SetUp();
        g_openedLinks.clear();
        g_failures = 0;
        // Records the address in place of opening it, so no test starts a browser. Returning true
        // reports success, which keeps the failure callback quiet.
        CStaticUrl::SetAddressOpener([](const char* address) {
            g_openedLinks.emplace_back(address);
            return true;
        });
        ASSERT_TRUE(link.Create("Caption", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                                CRect(kStaticX, kStaticY, kStaticX + kStaticWidth, kStaticY + 20), &parent, 7));
        link.SetFailureCallback([] { return ++g_failures; });
        PumpMessages();
    }
    void TearDown() override
    {
        // The opener is set on the class, not on this link, so it would otherwise stay in place
        // for later tests.
        CStaticUrl::SetAddressOpener(nullptr);
        GetMainFrameServices().GetMainFrameHwnd = nullptr;
        StaticFixture::TearDown();
    }
    // A full press and release at (5, 5), inside the link; the comma operator keeps the two in
    // order.
    void Click()
    {
        LeftMouse(kStaticParentX + kStaticX + 5, kStaticParentY + kStaticY + 5, 1),
            LeftMouse(kStaticParentX + kStaticX + 5, kStaticParentY + kStaticY + 5, -1);
    }
};

TEST_F(LinkFixture, HoverShowsTheHandAndTheHoverColourUntilTheMouseLeaves)
{
    link.SetUrl("https://example.org/");
    LeftMouse(kStaticParentX + kStaticX + 5, kStaticParentY + kStaticY + 5, 0);
    EXPECT_TRUE(link.IsHovering());
    EXPECT_EQ(link.GetTextColour(), RGB(255, 0, 255));
    EXPECT_NE(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    EXPECT_GT(CountColor(RECT{kStaticParentX + kStaticX, kStaticParentY + kStaticY,
                              kStaticParentX + kStaticX + kStaticWidth, kStaticParentY + kStaticY + 20},
                         RGB(255, 0, 255)),
              5);
    // Screen point (310, 160) is outside the link, which ends at (230, 130), but still inside the
    // parent.
    LeftMouse(kStaticParentX + kStaticX + 200, kStaticParentY + kStaticY + 50, 0);
    EXPECT_FALSE(link.IsHovering());
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(link.GetTextColour(), RGB(0, 0, 255));
    // Finding no hover-coloured pixel shows that the link was repainted on leaving and did not
    // just change its state.
    EXPECT_EQ(CountColor(RECT{kStaticParentX + kStaticX, kStaticParentY + kStaticY,
                              kStaticParentX + kStaticX + kStaticWidth, kStaticParentY + kStaticY + 20},
                         RGB(255, 0, 255)),
              0);
}

TEST_F(LinkFixture, OpensOnlyWebAndMailAddresses)
{
    // The refused rows cover a bare path, a file address, a command line, a mail address with
    // nothing after the scheme, and a script address.
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://example.org/album", true},
        {"http://example.org", true},
        {"mailto:team@example.org", true},
        {"/usr/bin/xterm", false},
        {"file:///etc/passwd", false},
        {"xterm -e sh", false},
        {"mailto:", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        // Both records start afresh for each row, so the counts below belong to a single click.
        g_openedLinks.clear();
        g_failures = 0;
        link.SetUrl(c.address);
        Click();
        EXPECT_EQ(g_openedLinks.size(), c.opened ? 1u : 0u) << c.address;
        EXPECT_EQ(g_failures, c.opened ? 0 : 1) << "a refused open calls the failure callback: " << c.address;
    }
}

TEST_F(LinkFixture, AnEmptyAddressOpensTheWindowTextAndFlagZeroKeepsTheCaption)
{
    // No address has been set in this test, so the click falls back on the window text.
    link.SetWindowText("https://example.org/from-caption");
    Click();
    EXPECT_EQ(g_openedLinks, std::vector<std::string>({"https://example.org/from-caption"}));
    // With this flag SetUrl changes the address and leaves the caption alone. Without it, as
    // further down, SetUrl also writes the address into the window text, so the flags must be set
    // first.
    link.SetFlags(URL_KEEP_WINDOW_TEXT);
    link.SetUrl("https://example.org/other");
    char caption[64] = {0};
    link.GetWindowText(caption, sizeof caption);
    EXPECT_STREQ(caption, "https://example.org/from-caption");
    link.SetFlags(0);
    link.SetUrl("https://example.org/shown");
    link.GetWindowText(caption, sizeof caption);
    EXPECT_STREQ(caption, "https://example.org/shown");
}

TEST_F(LinkFixture, CommandAndHelpActionsReportToTheMainFrameAndCountTheHelp)
{
    // Static so that the lambda below can return it without a capture.
    static HWND frame;
    frame = parent.GetSafeHwnd();
    // Makes the recording parent play the main frame, so the command sent there ends up in its
    // log.
    GetMainFrameServices().GetMainFrameHwnd = [] { return frame; };
    link.SetAction(URL_ACTION_COMMAND, 34000);
    Click();
    PumpMessages();
    // The command id travels in wParam and lParam is 0, as in a menu command.
    const ParentMessage command{WM_COMMAND, 34000, 0};
    EXPECT_EQ(std::count(parent.messages.begin(), parent.messages.end(), command), 1);
    EXPECT_EQ(g_failures, 1) << "the owner hears of every command action";
    static std::vector<uint32_t> topics;
    topics.clear();
    GetShellServices().ShowHelpTopic = [](uint32_t topic) { topics.push_back(topic); };
    link.SetAction(URL_ACTION_HELP, 12);
    Click();
    // Cleared straight after the click, because the services object is shared and the hook writes
    // to this test's list.
    GetShellServices().ShowHelpTopic = nullptr;
    // A help id is offset by 0x10000, so 12 becomes topic 65548.
    EXPECT_EQ(topics, std::vector<uint32_t>({0x10000 + 12})) << "the help topic of the id";
    // One call for the command and one for the help action: here the failure callback also serves
    // as a general notice to the owner.
    EXPECT_EQ(g_failures, 2);
    EXPECT_TRUE(g_openedLinks.empty());
}

} // namespace
