// The recorder's status bar: sticky, timed and kept main texts on the
// four-second timer, the side fields, clearing, and texts shortened to
// their field on whole characters.
#include "tvrecorder/VCRStatusBar.h"

#include "tests/support/TestSupport.h"

#include "ResourceIds.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/Compositor.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class VCRStatusBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogTemplate t;
        t.style = WS_POPUP | WS_VISIBLE;
        t.cx = 700;
        t.cy = 60;
        ASSERT_TRUE(owner.CreateIndirect(t));
        ASSERT_TRUE(bar.Create(IDD_VCR_STATUS_BAR, &owner));
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        owner.DestroyWindow();
    }
    std::string Field(int id)
    {
        char text[256] = {};
        ::GetWindowText(::GetDlgItem(bar.GetSafeHwnd(), id), text, int(sizeof text));
        return text;
    }
    void TimerFires() { bar.SendMessage(WM_TIMER, kStatusTimedTextTimer, 0); }

    CDialog owner;
    CVCRStatusBarCtrl bar{nullptr};
};

TEST_F(VCRStatusBar, MainTextsFollowStickyTimedAndKeptFlags)
{
    struct Step {
        const char* text;
        int flags;
        bool timerFires; // after the text
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* shown;
    };
    const Case cases[] = {
        {"a sticky text stays under kept texts", {{"S", VCR_STATUS_STICKY, false}, {"K", VCR_STATUS_KEEP, false}}, "S"},
        {"a plain text replaces a sticky one", {{"S", VCR_STATUS_STICKY, false}, {"P", 0, false}}, "P"},
        {"a timed text goes after 4 s", {{"A", VCR_STATUS_TIMED, true}}, " "},
        {"a newer text outlives the timed one", {{"A", VCR_STATUS_TIMED, false}, {"B", 0, true}}, "B"},
        {"a kept text waits for the timed one", {{"A", VCR_STATUS_TIMED, false}, {"K", VCR_STATUS_KEEP, false}}, "A"},
        {"an empty sticky text over a plain one changes nothing",
         {{"M", 0, false}, {"", VCR_STATUS_STICKY, false}},
         "M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar.SetStatusText(nullptr, VCR_STATUS_CLEAR, 0);
        for (const Step& s : c.steps) {
            bar.SetStatusText(s.text, VCR_STATUS_MAIN, s.flags);
            if (s.timerFires)
                TimerFires();
        }
        EXPECT_EQ(Field(IDC_VCR_STATUS_MAIN), c.shown);
    }
    bar.SetStatusText("", VCR_STATUS_MAIN, 0);
    bar.SetStatusText("", VCR_STATUS_STICKY, VCR_STATUS_STICKY);
    EXPECT_TRUE(bar.StickyText().empty());
}

TEST_F(VCRStatusBar, SideFieldsAndClearingAll)
{
    bar.SetStatusText("Canale 5", VCR_STATUS_LEFT, 0);
    bar.SetStatusText("Volume 80", VCR_STATUS_RIGHT, 0);
    bar.SetStatusText("Registrato", VCR_STATUS_MAIN, VCR_STATUS_TIMED);
    EXPECT_EQ(Field(IDC_VCR_STATUS_LEFT), "Canale 5");
    EXPECT_EQ(Field(IDC_VCR_STATUS_RIGHT), "Volume 80");
    EXPECT_EQ(Field(IDC_VCR_STATUS_MAIN), "Registrato");
    bar.SetStatusText("", VCR_STATUS_LEFT, 0);
    EXPECT_EQ(Field(IDC_VCR_STATUS_LEFT), " ") << "an empty text shows as one space";
    bar.SetStatusText(nullptr, VCR_STATUS_CLEAR, 0);
    for (int id : {IDC_VCR_STATUS_LEFT, IDC_VCR_STATUS_MAIN, IDC_VCR_STATUS_RIGHT})
        EXPECT_EQ(Field(id), " ");
    EXPECT_TRUE(bar.MainText().empty());
    EXPECT_TRUE(bar.TimedText().empty());
    TimerFires();
    EXPECT_EQ(Field(IDC_VCR_STATUS_MAIN), " ");
}

bool IsWholeUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = text[i];
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!length || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

TEST_F(VCRStatusBar, LongTextsAreCutOnWholeCharactersWithTwoDots)
{
    std::string longText;
    for (int i = 0; i < 80; ++i)
        longText += "è";
    std::string fitted = longText;
    bar.FitText(IDC_VCR_STATUS_LEFT, fitted, 0);
    ASSERT_LT(fitted.size(), longText.size());
    EXPECT_EQ(fitted.substr(fitted.size() - 2), "..");
    EXPECT_TRUE(IsWholeUtf8(fitted)) << fitted;
    std::string shortText = "Live";
    bar.FitText(IDC_VCR_STATUS_LEFT, shortText, 0);
    EXPECT_EQ(shortText, "Live") << "a text that fits stays";
    std::string one = longText.substr(0, 2);
    bar.FitText(4711, one, 0);
    EXPECT_EQ(one, "è") << "no such field: nothing happens";
}

} // namespace

namespace {

// Dark pixels of the composed screen inside a control of the bar.
int DarkPixelsOf(HWND control)
{
    PumpPendingMessages();
    const ScreenImage& screen = ComposeScreen();
    RECT r{};
    ::GetWindowRect(control, &r);
    int dark = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(screen.height, int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(screen.width, int(r.right)); ++x) {
            const uint32_t p = screen.At(x, y);
            dark += ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) < 3 * 100;
        }
    return dark;
}

TEST_F(VCRStatusBar, TheFieldsDrawTheirTexts)
{
    bar.ShowWindow(SW_SHOW);
    const HWND main = ::GetDlgItem(bar.GetSafeHwnd(), IDC_VCR_STATUS_MAIN);
    bar.SetStatusText(nullptr, VCR_STATUS_CLEAR, 0);
    const int blank = DarkPixelsOf(main);
    bar.SetStatusText("Registrato", VCR_STATUS_MAIN, 0);
    EXPECT_GT(DarkPixelsOf(main), blank + 20) << "the text is drawn";
}

} // namespace
