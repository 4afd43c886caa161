// The composed screen against a painter that works out every pixel on its
// own, window by window from the bottom: overlapping opaque, regioned,
// constant-alpha, colour-keyed and per-pixel alpha windows, composed whole
// and again after windows move and change order.
#include "UserTestSupport.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tev::test;

namespace {

constexpr int kScreenW = 320, kScreenH = 240;
constexpr COLORREF kKey = RGB(255, 0, 255);

int Div255(int v) { return (v + 127) / 255; }

// Window content in cells of 5 x 3 pixels, different for every window and
// cell, so that a pixel taken from the wrong place shows.
COLORREF Cell(int id, int x, int y)
{
    int cx = x / 5, cy = y / 3;
    return RGB((id * 37 + cx * 23) & 255, (cy * 41 + id * 11) & 255, (cx * cy * 7 + id * 5) & 255);
}

void PaintCells(HWND hwnd, int id, bool withKeyHoles)
{
    HDC dc = GetDC(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    for (int y = 0; y < client.bottom; y += 3)
        for (int x = 0; x < client.right; x += 5) {
            bool hole = withKeyHoles && (x / 5 + y / 3) % 3 == 0;
            HBRUSH brush = CreateSolidBrush(hole ? kKey : Cell(id, x, y));
            RECT cell{x, y, x + 5, y + 3};
            FillRect(dc, &cell, brush);
            DeleteObject(brush);
        }
    ReleaseDC(hwnd, dc);
}

// Premultiplied B, G, R, A words: alpha and colour vary along both axes.
uint32_t PremultipliedAt(int x, int y)
{
    int a = (x * 7 + y * 3) % 256;
    return uint32_t(a) << 24 | uint32_t(a * x / 90) << 16 | uint32_t(a * y / 70) << 8 | uint32_t(a / 2);
}

// Feeds a layered window from a bitmap made by `pixel`.
void UpdateLayered(HWND hwnd, POINT at, SIZE size, const std::function<uint32_t(int, int)>& pixel, BLENDFUNCTION blend,
                   DWORD flags)
{
    GdiPixelBuffer pb;
    HBITMAP bitmap = GdiCreateBitmap32(size.cx, size.cy, &pb);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            reinterpret_cast<uint32_t*>(pb.rows + y * pb.pitch)[x] = pixel(x, y);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, bitmap);
    POINT origin{0, 0};
    ASSERT_TRUE(UpdateLayeredWindow(hwnd, nullptr, &at, &size, src, &origin, 0, &blend, flags));
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(bitmap);
}

// One window as the reference painter sees it: where it is and what each
// of its pixels does to the colour beneath.
struct Painted {
    HWND hwnd;
    HRGN region; // window coordinates; null = the whole rectangle
    std::function<COLORREF(int x, int y, COLORREF below)> blend;
};

COLORREF Lerp(COLORREF src, COLORREF dst, int a)
{
    auto mix = [a](int s, int d) { return (s * a + d * (255 - a) + 127) / 255; };
    return RGB(mix(GetRValue(src), GetRValue(dst)), mix(GetGValue(src), GetGValue(dst)),
               mix(GetBValue(src), GetBValue(dst)));
}

COLORREF OverPremultiplied(uint32_t src, COLORREF dst, int constant)
{
    int sa = Div255(int(src >> 24) * constant);
    auto over = [&](int s, int d) { return std::min(255, Div255(s * constant) + Div255(d * (255 - sa))); };
    return RGB(over(int(src >> 16) & 255, GetRValue(dst)), over(int(src >> 8) & 255, GetGValue(dst)),
               over(int(src) & 255, GetBValue(dst)));
}

// Counts the screen pixels that differ from the reference, bottom window first.
int PixelsDifferingFromThePainter(const std::vector<Painted>& bottomToTop)
{
    const ScreenImage& screen = ComposeScreen();
    int differing = 0;
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x) {
            COLORREF expected = kDesktop;
            for (const Painted& p : bottomToTop) {
                RECT wr;
                GetWindowRect(p.hwnd, &wr);
                POINT at{x - wr.left, y - wr.top};
                if (IsWindowVisible(p.hwnd) && PtInRect(&wr, POINT{x, y}) &&
                    (!p.region || PtInRegion(p.region, at.x, at.y)))
                    expected = p.blend(at.x, at.y, expected);
            }
            if (screen.ColorAt(x, y) != expected && differing++ == 0)
                ADD_FAILURE() << "first difference at " << x << "," << y << ": " << std::hex << screen.ColorAt(x, y)
                              << " instead of " << expected;
        }
    return differing;
}

class CompositorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestClass();
        SetVirtualScreenSize(kScreenW, kScreenH);
        SetDesktopColor(kDesktop);
        PumpPendingMessages();
    }
    void TearDown() override { PumpPendingMessages(); }
};

TEST_F(CompositorTest, EveryPixelIsWhatPaintingTheWindowsBottomToTopGives)
{
    constexpr DWORD kPopup = WS_POPUP | WS_VISIBLE;
    HWND opaque = MakeWindow(kPopup, -20, -10, 200, 150);
    HWND faded = MakeWindow(kPopup, 40, 30, 150, 120, nullptr, 0, nullptr, WS_EX_LAYERED);
    HWND round = MakeWindow(kPopup, 100, 60, 120, 100);
    HWND perPixel = MakeWindow(kPopup, 0, 0, 1, 1, nullptr, 0, nullptr, WS_EX_LAYERED);
    HWND keyed = MakeWindow(kPopup, 150, 10, 80, 80, nullptr, 0, nullptr, WS_EX_LAYERED);
    HWND edge = MakeWindow(kPopup, 0, 0, 1, 1, nullptr, 0, nullptr, WS_EX_LAYERED);
    WindowGuard guard{opaque, faded, round, perPixel, keyed, edge};
    SetWindowRgn(round, CreateEllipticRgn(0, 0, 120, 100), TRUE);
    HRGN roundShape = CreateEllipticRgn(0, 0, 120, 100);
    ASSERT_TRUE(SetLayeredWindowAttributes(faded, 0, 100, LWA_ALPHA));
    ASSERT_TRUE(SetLayeredWindowAttributes(keyed, kKey, 255, LWA_COLORKEY));
    UpdateLayered(perPixel, POINT{20, 100}, SIZE{90, 70}, PremultipliedAt,
                  BLENDFUNCTION{AC_SRC_OVER, 0, 200, AC_SRC_ALPHA}, ULW_ALPHA);
    UpdateLayered(
        edge, POINT{280, 200}, SIZE{80, 80}, [](int x, int y) { return uint32_t(x * 3) << 16 | uint32_t(y * 3); },
        BLENDFUNCTION{AC_SRC_OVER, 0, 255, 0}, ULW_OPAQUE);
    PumpPendingMessages();
    PaintCells(opaque, 1, false);
    PaintCells(faded, 2, false);
    PaintCells(round, 3, false);
    PaintCells(keyed, 5, true);

    auto cells = [](int id) { return [id](int x, int y, COLORREF) { return Cell(id, x, y); }; };
    std::vector<Painted> scene{
        {opaque, nullptr, cells(1)},
        {faded, nullptr, [](int x, int y, COLORREF below) { return Lerp(Cell(2, x, y), below, 100); }},
        {round, roundShape, cells(3)},
        {perPixel, nullptr,
         [](int x, int y, COLORREF below) { return OverPremultiplied(PremultipliedAt(x, y), below, 200); }},
        {keyed, nullptr, [](int x, int y, COLORREF below) { return (x / 5 + y / 3) % 3 == 0 ? below : Cell(5, x, y); }},
        {edge, nullptr, [](int x, int y, COLORREF) { return RGB(x * 3, 0, y * 3); }},
    };
    EXPECT_EQ(PixelsDifferingFromThePainter(scene), 0);

    // Composed again only where something changed: a window moves under
    // the others, the faded one comes to the top and the keyed one hides.
    SetWindowPos(round, nullptr, 60, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpPendingMessages();
    PaintCells(round, 3, false);
    SetWindowPos(faded, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(keyed, SW_HIDE);
    PumpPendingMessages();
    std::rotate(scene.begin() + 1, scene.begin() + 2, scene.end());
    EXPECT_EQ(PixelsDifferingFromThePainter(scene), 0);
    DeleteObject(roundShape);
}

// The screen DC reads what was composed last, whether it was taken before
// the compositions or after them, and what is drawn on it stays until the
// window under it changes.
TEST_F(CompositorTest, TheScreenDcShowsTheComposedScreen)
{
    HWND window = MakeWindow(WS_POPUP | WS_VISIBLE, 20, 20, 100, 80);
    const auto paint = [&](COLORREF colour) {
        HDC dc = GetDC(window);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, 100, 80};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(window, dc);
        ComposeScreen();
    };
    paint(RGB(200, 0, 0));
    paint(RGB(0, 0, 200)); // composed with no screen DC in use
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 50, 50), RGB(0, 0, 200));
    EXPECT_EQ(GetPixel(screen, 5, 5), kDesktop);
    SetPixel(screen, 5, 5, RGB(1, 2, 3));
    paint(RGB(0, 150, 0)); // composed while the DC is held
    EXPECT_EQ(GetPixel(screen, 50, 50), RGB(0, 150, 0));
    EXPECT_EQ(GetPixel(screen, 5, 5), RGB(1, 2, 3));
    ReleaseDC(nullptr, screen);
    SetWindowPos(window, nullptr, 0, 0, 100, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    paint(RGB(90, 90, 90));
    screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 5, 5), RGB(90, 90, 90));
    EXPECT_EQ(GetPixel(screen, 110, 90), kDesktop);
    ReleaseDC(nullptr, screen);
    DestroyWindow(window);
}

} // namespace
