// The owner-drawn push buttons drawn by the window layer's button control:
// the flat button's frame in its three modes and its centred icon, the bitmap
// button's icon placement, toggling and focus rectangle, and the info text.
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/support/WindowScreenshot.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Controls.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "transport/controls/OwnerDrawnButtons.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tev::test;

namespace {

constexpr COLORREF kIcon = RGB(250, 120, 0);
constexpr int kOwnerDrawnParentX = 100, kOwnerDrawnParentY = 100;

// A 16 x 16 icon of one opaque colour.
HICON MakeIcon(COLORREF colour)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = -16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int i = 0; i < 256; ++i)
        pixels[i] = 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    return CreateIconFromPremultiplied(bitmap);
}

struct OwnerDrawnFixture : ::testing::Test {
    POINT Screen(int x, int y) const { return {kOwnerDrawnParentX + 10 + x, kOwnerDrawnParentY + 10 + y}; }
    COLORREF At(int x, int y) { return PixelAt(Screen(x, y).x, Screen(x, y).y); }
    RecordingParent parent{kOwnerDrawnParentX, kOwnerDrawnParentY, 200, 100};
};

TEST_F(OwnerDrawnFixture, TheFlatButtonsFrameFollowsItsMode)
{
    COwnerDrawnButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 50, 40), &parent, 5));
    button.m_style = kOwnerDrawnFrame;
    const COLORREF face = button.m_faceColor, shadow = button.m_shadowColor, light = button.m_highlightColor;
    const struct {
        int mode;
        bool pushed;
        COLORREF top, bottom, right;
    } cases[] = {
        {COwnerDrawnButton::FollowPressed, false, light, shadow, shadow},
        {COwnerDrawnButton::FollowPressed, true, shadow, face, face}, // only the top-left lines
        {COwnerDrawnButton::AlwaysSunken, false, shadow, face, face},
        {COwnerDrawnButton::AlwaysRaised, true, light, shadow, shadow},
    };
    for (const auto& c : cases) {
        button.m_frameMode = c.mode;
        button.SendMessage(BM_SETSTATE, c.pushed);
        button.Invalidate();
        EXPECT_EQ(At(20, 0), c.top) << c.mode << c.pushed;
        EXPECT_EQ(At(0, 15), c.top) << c.mode << c.pushed;
        EXPECT_EQ(At(20, 29), c.bottom) << c.mode << c.pushed;
        EXPECT_EQ(At(39, 15), c.right) << c.mode << c.pushed;
        EXPECT_EQ(At(20, 15), face);
    }
    button.DestroyWindow();
}

TEST_F(OwnerDrawnFixture, TheFlatButtonCentresAndOwnsItsIcon)
{
    COwnerDrawnButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 50, 40), &parent, 5));
    HICON refused = MakeIcon(kIcon);
    button.SetIcon(refused); // without the icon style the button keeps no icon
    EXPECT_EQ(button.m_icon, nullptr);
    DestroyIcon(refused);
    button.m_style = kOwnerDrawnFrame | kOwnerDrawnIcon;
    button.SetIcon(MakeIcon(RGB(1, 2, 3)));
    button.SetIcon(MakeIcon(kIcon)); // the first one is destroyed here
    button.Invalidate();
    // (40 - 16 + 1) / 2 = 12 and (30 - 16 + 1) / 2 = 7.
    EXPECT_EQ(At(12, 7), kIcon);
    EXPECT_EQ(At(27, 22), kIcon);
    EXPECT_EQ(At(11, 7), button.m_faceColor);
    EXPECT_EQ(At(28, 22), button.m_faceColor);
    SaveWindowScreenshot(parent.GetSafeHwnd(), "owner-drawn-button");
    button.DestroyWindow();
}

// A plain push button taken over by a CBitButton, as a dialog does.
struct BitButtonFixture : OwnerDrawnFixture {
    void Make(int width, int height, const char* caption = "") { Make(button, width, height, caption); }
    void Make(CBitButton& button, int width, int height, const char* caption = "")
    {
        HWND plain = CreateWindowEx(0, "Button", caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, width, height,
                                    parent.GetSafeHwnd(), reinterpret_cast<HMENU>(9), nullptr, nullptr);
        ASSERT_TRUE(plain);
        ASSERT_TRUE(button.SubclassDlgItem(9, &parent));
        EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    }
    void TearDown() override
    {
        if (button.GetSafeHwnd())
            button.DestroyWindow();
    }
    CBitButton button;
};

TEST_F(BitButtonFixture, ACentredIconMovesOnePixelWhenPressed)
{
    Make(40, 30);
    button.m_icon = MakeIcon(kIcon);
    button.m_imageWidth = button.m_imageHeight = 16;
    button.Invalidate();
    // Centred: (40 - 16) / 2 = 12, (30 - 16) / 2 = 7.
    EXPECT_EQ(At(12, 7), kIcon);
    EXPECT_NE(At(11, 7), kIcon);
    button.SendMessage(BM_SETSTATE, TRUE);
    EXPECT_EQ(At(28, 22), kIcon);
    EXPECT_NE(At(12, 7), kIcon);
    button.SendMessage(BM_SETSTATE, FALSE);
}

TEST_F(BitButtonFixture, ADisabledButtonEmbossesItsImage)
{
    Make(40, 30);
    const COLORREF dark = RGB(20, 20, 120);
    button.m_icon = MakeIcon(dark);
    button.m_imageWidth = button.m_imageHeight = 16;
    button.EnableWindow(FALSE);
    const RECT image{Screen(12, 7).x, Screen(12, 7).y, Screen(29, 24).x, Screen(29, 24).y};
    EXPECT_EQ(CountColor(image, dark), 0);
    EXPECT_EQ(At(20, 15), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(At(28, 23), GetSysColor(COLOR_BTNHIGHLIGHT)); // the edge one pixel right and down
}

TEST_F(BitButtonFixture, ClicksToggleTheCheckedLookUnlessToggleIsOff)
{
    Make(40, 30);
    const COLORREF plain = At(20, 15);
    // Clicks a second apart, so that no two make a double click.
    UseManualUserClock(1000000);
    const auto click = [&] {
        AdvanceClock(1000, 500);
        LeftMouse(Screen(20, 15).x, Screen(20, 15).y, 1);
        LeftMouse(Screen(20, 15).x, Screen(20, 15).y, -1);
    };
    click();
    EXPECT_TRUE(button.m_checked);
    // The checked face is dotted in white.
    EXPECT_TRUE(At(20, 15) == RGB(255, 255, 255) || At(21, 15) == RGB(255, 255, 255));
    click();
    EXPECT_FALSE(button.m_checked);
    EXPECT_EQ(At(20, 15), plain);
    button.m_noToggle = 1;
    click();
    EXPECT_FALSE(button.m_checked);
    button.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_FALSE(button.m_checked);
    button.m_noToggle = 0;
    button.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(button.m_checked);
    UseRealUserClock();
}

TEST_F(BitButtonFixture, TheFocusRectangleIsInsetByTheButtonsSize)
{
    const struct {
        int width, height, inset;
    } cases[] = {{40, 20, 3}, {14, 14, 3}, {11, 30, 2}};
    for (const auto& c : cases) {
        CBitButton button; // a fresh one: the button remembers the focus of its last draw
        Make(button, c.width, c.height);
        // Drawn into a bitmap of white so the XOR frame shows black.
        CClientDC screen(&button);
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, c.width, c.height));
        HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(bitmap.GetSafeHandle()));
        DRAWITEMSTRUCT item{};
        item.hDC = dc;
        item.rcItem = {0, 0, c.width, c.height};
        item.itemAction = ODA_FOCUS;
        item.itemState = ODS_FOCUS;
        dc.FillSolidRect(&item.rcItem, RGB(255, 255, 255));
        // Dotted pixels in a row of the frame; none above it.
        const auto dotsInRow = [&](int y) {
            int dots = 0;
            for (int x = 0; x < c.width; ++x)
                dots += dc.GetPixel(x, y) != RGB(255, 255, 255);
            return dots;
        };
        button.DrawItem(&item);
        EXPECT_GT(dotsInRow(c.inset), 0) << c.width << "x" << c.height;
        EXPECT_EQ(dotsInRow(c.inset - 1), 0) << c.width << "x" << c.height;
        // The focus did not change since: the frame is not drawn (and so not removed) again.
        button.DrawItem(&item);
        EXPECT_GT(dotsInRow(c.inset), 0) << c.width << "x" << c.height;
        dc.SelectObject(old);
        button.DestroyWindow();
    }
}

TEST(ControlInfoText, ShowsItsTextOnlyInAnExistingWindow)
{
    RecordingParent target(0, 0, 10, 10);
    CControlInfoText info;
    info.m_text = "Zoom";
    info.Show(); // no target: nothing happens
    info.m_target = target.GetSafeHwnd();
    info.Show();
    char text[16] = {};
    target.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "Zoom");
    target.DestroyWindow();
    info.Show();
}

} // namespace
