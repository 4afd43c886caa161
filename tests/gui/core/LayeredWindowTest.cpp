// Layered, constant-alpha, decoration and per-pixel-alpha windows, checked
// on the composed in-memory screen.
#include "gui/core/LayeredWindow.h"
#include "tests/support/WindowScreenshot.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kDesktop = RGB(10, 60, 110);

struct Screen : ::testing::Test {
    void SetUp() override
    {
        SetDesktopColor(kDesktop);
        PumpWindowMessages();
    }
    COLORREF At(int x, int y)
    {
        PumpWindowMessages();
        return ComposeScreen().ColorAt(x, y);
    }
};

// Paints the left half black and the right half magenta.
struct HalfPainter : IZQ_LayeredWindowListener {
    int calls = 0;
    void OnLayeredWindowPaint(CDC* dc, const RECT* r) override
    {
        ++calls;
        int mid = (r->left + r->right) / 2;
        dc->FillSolidRect(r->left, r->top, mid - r->left, r->bottom - r->top, RGB(0, 0, 0));
        dc->FillSolidRect(mid, r->top, r->right - mid, r->bottom - r->top, RGB(255, 0, 255));
    }
};

TEST_F(Screen, LayeredWindowRecordsPlacementAndShowsNothingUntilAlpha)
{
    CZQ_ConstantAlphaWindow window(nullptr);
    ASSERT_NE(window.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(window.LayeredSupported.Get());
    EXPECT_EQ(window.GetPosition(), CZQPoint<int>(0, 0));
    HalfPainter painter;
    window.AddListener(&painter);
    window.Position = CZQPoint<int>(100, 50);
    window.Size = CZQSize<int>(40, 20);
    EXPECT_EQ(window.Position.Get(), CZQPoint<int>(100, 50));
    RECT r;
    window.GetWindowRect(&r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 140);
    window.UpdateWindow();
    EXPECT_EQ(At(105, 55), kDesktop) << "nothing shows before the first alpha";
    window.SetAlpha(300); // the low eight bits: 44
    EXPECT_EQ(window.GetAlpha(), 44);
    window.SetAlpha(255);
    window.Invalidate();
    window.UpdateWindow();
    EXPECT_GT(painter.calls, 0);
    EXPECT_EQ(At(105, 55), RGB(0, 0, 0)) << "black stays visible: no key was chosen";
    EXPECT_EQ(At(135, 55), RGB(255, 0, 255));
    EXPECT_EQ(WindowFromPoint(POINT{105, 55}), window.GetSafeHwnd()) << "and it takes clicks";

    // The skin's key: magenta becomes transparent, black stays.
    window.SetColorKey(RGB(255, 0, 255));
    EXPECT_EQ(window.GetColorKey(), RGB(255, 0, 255));
    EXPECT_EQ(At(135, 55), RGB(255, 0, 255)) << "the new key waits for the next alpha";
    EXPECT_TRUE(window.ApplyLayeredAttributes(255, RGB(255, 0, 255)));
    EXPECT_EQ(At(135, 55), kDesktop);
    EXPECT_EQ(At(105, 55), RGB(0, 0, 0));

    window.ApplyLayeredAttributes(128, RGB(255, 0, 255));
    COLORREF half = At(105, 55);
    EXPECT_NEAR(GetBValue(half), 110 / 2, 3);
    window.RemoveListener(&painter);
}

TEST_F(Screen, MissingLayeredFunctionsRefuseAlpha)
{
    CZQ_LayeredWindow::SetLayeredFunctionsMissingForTest(true, true);
    CZQ_DecorationWindow window(nullptr);
    CZQ_LayeredWindow::SetLayeredFunctionsMissingForTest(false, false);
    EXPECT_FALSE(window.LayeredSupported.Get());
    EXPECT_FALSE(window.ApplyLayeredAttributes(200, 0));
    EXPECT_EQ(window.GetAlpha(), 255) << "nothing recorded";
    EXPECT_FALSE(window.GetExStyle() & WS_EX_TRANSPARENT);
}

TEST_F(Screen, DecorationWindowFillsItsColourAndLetsClicksThrough)
{
    CZQ_DecorationWindow window(nullptr);
    EXPECT_TRUE(window.GetExStyle() & WS_EX_TRANSPARENT);
    EXPECT_EQ(window.GetColor(), RGBAColor<short>(20, 20, 20, 255));
    window.Position = CZQPoint<int>(200, 200);
    window.Size = CZQSize<int>(30, 30);
    window.Color = RGBAColor<short>(300, 20, 20, 0);
    window.Alpha = short(255);
    window.UpdateWindow();
    EXPECT_EQ(At(210, 210), RGB(44, 20, 20));
    EXPECT_NE(WindowFromPoint(POINT{210, 210}), window.GetSafeHwnd());
    // A black darkening (the shipped skin's colour) must show: black is no
    // colour key until one is chosen.
    window.Color = RGBAColor<short>(0, 0, 0, 255);
    window.Alpha = short(128);
    window.UpdateWindow();
    EXPECT_NEAR(GetBValue(At(210, 210)), 110 / 2, 3);
}

TEST_F(Screen, PerPixelWindowKeysItsContentAndPushesOnMove)
{
    struct Painter : IZQ_PerPixelAlphaWindowListener {
        bool key = true;
        int overlays = 0;
        void OnPaintContent(CDC* dc, const RECT* r, bool* applyColorKey) override
        {
            dc->FillSolidRect(r, RGB(255, 0, 255));
            dc->FillSolidRect(0, 0, 10, 10, RGB(200, 0, 0));
            *applyColorKey = key;
        }
        void OnPaintOverlay(CDC*, const RECT*) override { ++overlays; }
    } painter;
    CZQ_PerPixelAlphaWindow window(nullptr);
    window.AddListener(static_cast<IZQ_PerPixelAlphaWindowListener*>(&painter));
    window.ColorKey = 0xFF00FFul;
    window.Size = CZQSize<int>(20, 20);
    window.Position = CZQPoint<int>(300, 100); // a move redraws and pushes
    EXPECT_GT(painter.overlays, 0);
    EXPECT_EQ(At(305, 105), RGB(200, 0, 0));
    EXPECT_EQ(At(315, 115), kDesktop) << "magenta made fully transparent";

    int before = painter.overlays;
    window.ShowWindow(SW_HIDE);
    EXPECT_EQ(painter.overlays, before) << "hiding does not redraw";
    window.ShowWindow(SW_SHOW);
    window.RemoveListener(static_cast<IZQ_PerPixelAlphaWindowListener*>(&painter));
}

// Without the colour key the layer goes to the screen exactly as drawn,
// alpha bytes included: a half-covered pixel blends, an uncovered one is
// the desktop, and the window's own alpha scales the whole push.
TEST_F(Screen, PerPixelWindowWithoutKeyPushesTheLayersOwnAlpha)
{
    struct Painter : IZQ_PerPixelAlphaWindowListener {
        void OnPaintContent(CDC* dc, const RECT* r, bool*) override
        {
            DIBSECTION section{};
            ASSERT_TRUE(GetObject(GetCurrentObject(dc->GetSafeHdc(), OBJ_BITMAP), sizeof(section), &section));
            auto* pixels = static_cast<DWORD*>(section.dsBm.bmBits);
            const int width = r->right - r->left, height = r->bottom - r->top;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) // premultiplied red at half cover on the left, nothing on the right
                    pixels[y * width + x] = x < width / 2 ? 0x80800000u : 0u;
        }
        void OnPaintOverlay(CDC*, const RECT*) override {}
    } painter;
    CZQ_PerPixelAlphaWindow window(nullptr);
    window.AddListener(static_cast<IZQ_PerPixelAlphaWindowListener*>(&painter));
    window.Size = CZQSize<int>(20, 20);
    window.Position = CZQPoint<int>(400, 100);
    COLORREF blended = At(402, 110);
    EXPECT_NEAR(GetRValue(blended), 128 + 10 / 2, 2);
    EXPECT_NEAR(GetGValue(blended), 60 / 2, 2);
    EXPECT_NEAR(GetBValue(blended), 110 / 2, 2);
    EXPECT_EQ(At(415, 110), kDesktop);

    window.Alpha = short(0);
    window.Redraw();
    EXPECT_EQ(At(402, 110), kDesktop) << "the window's alpha weighs the whole layer";
    window.RemoveListener(static_cast<IZQ_PerPixelAlphaWindowListener*>(&painter));
}

TEST_F(Screen, CopyWindowRegionTakesTheSourceOutline)
{
    CZQ_ConstantAlphaWindow shaped(nullptr), copy(nullptr);
    shaped.SetWindowRgn(CreateRectRgn(0, 0, 5, 5), FALSE);
    copy.CopyWindowRegion(&shaped);
    RECT box;
    ASSERT_NE(GetWindowRgnBox(copy.GetSafeHwnd(), &box), ERROR);
    EXPECT_EQ(box.right, 5);
    CZQ_ConstantAlphaWindow plain(nullptr);
    copy.CopyWindowRegion(&plain);
    ASSERT_NE(GetWindowRgnBox(copy.GetSafeHwnd(), &box), ERROR) << "a source without region changes nothing";
    copy.CopyWindowRegion(nullptr);
}

} // namespace
