// Invalidation and WM_PAINT, painting children into the top-level's
// backing store, and the compositor with its layered windows, checked on
// the pixels of the composed screen.
#include "UserTestSupport.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestClass();
        SetVirtualScreenSize(640, 480);
        SetDesktopColor(kDesktop);
        PumpPendingMessages();
        Log().Clear();
    }
    void TearDown() override { PumpPendingMessages(); }

    static COLORREF At(int x, int y) { return ComposeScreen().ColorAt(x, y); }
};

// A handler painting its whole client area in one colour.
Handler Painter(COLORREF color)
{
    return [color](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    };
}

// Expected channel of `src` at constant alpha `a` over `dst`.
int Mix(int src, int dst, int a) { return (src * a + dst * (255 - a) + 127) / 255; }

TEST_F(PaintTest, PaintComesWhenTheQueueIsEmptyAndValidates)
{
    RECT painted{};
    BOOL erasePending = -1;
    Handler h = [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ERASEBKGND)
            return 0; // leave erasing to the painter
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            painted = ps.rcPaint;
            erasePending = ps.fErase;
            EndPaint(hwnd, &ps);
            return 0;
        }
        return std::nullopt;
    };
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, &h);
    WindowGuard guard{w};
    PumpPendingMessages();
    RECT r{10, 20, 30, 40};
    InvalidateRect(w, &r, TRUE);
    PostMessage(w, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    EXPECT_EQ(msg.hwnd, w);
    DispatchMessage(&msg);
    EXPECT_TRUE(EqualRect(&painted, &r));
    EXPECT_TRUE(erasePending);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));

    // Invalidating without erasing; UpdateWindow paints at once.
    InvalidateRect(w, nullptr, FALSE);
    Log().Clear();
    UpdateWindow(w);
    EXPECT_EQ(Log().Count(w, WM_PAINT), 1);
    EXPECT_EQ(Log().Count(w, WM_ERASEBKGND), 0);
    EXPECT_FALSE(erasePending);
    EXPECT_EQ(painted.right, 100);

    // A hidden window keeps its update region and is not painted.
    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, TRUE);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    RECT pending;
    EXPECT_TRUE(GetUpdateRect(w, &pending, FALSE));
    ValidateRect(w, nullptr);
    EXPECT_FALSE(GetUpdateRect(w, &pending, FALSE));
}

TEST_F(PaintTest, DefaultErasingUsesTheClassBrushAndChildrenPaintIntoTheirTopLevel)
{
    Handler red = Painter(RGB(255, 0, 0));
    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 50, 200, 100);
    WindowGuard guard{top};
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 20, 10, 50, 40, top, 1, &red);
    PumpPendingMessages();
    EXPECT_EQ(At(105, 55), GetSysColor(COLOR_WINDOW)); // erased with the class brush
    EXPECT_EQ(At(125, 65), RGB(255, 0, 0));
    EXPECT_EQ(At(169, 89), RGB(255, 0, 0));
    EXPECT_EQ(At(170, 90), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(At(50, 50), kDesktop);

    // With WS_CLIPCHILDREN, the parent painting over everything leaves the child alone.
    FillClient(top, RGB(0, 0, 255));
    EXPECT_EQ(At(105, 55), RGB(0, 0, 255));
    EXPECT_EQ(At(125, 65), RGB(255, 0, 0));

    // Moving the child repaints where it was and where it is.
    MoveWindow(child, 120, 10, 50, 40, TRUE);
    PumpPendingMessages();
    EXPECT_EQ(At(125, 65), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(At(225, 65), RGB(255, 0, 0));

    // Siblings with WS_CLIPSIBLINGS keep out of each other's way.
    Handler green = Painter(RGB(0, 255, 0));
    HWND above = MakeWindow(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 140, 20, 20, 20, top, 2, &green);
    SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpPendingMessages();
    SetWindowLong(child, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(At(245, 75), RGB(0, 255, 0));
    EXPECT_EQ(At(222, 62), RGB(255, 0, 0));
}

TEST_F(PaintTest, ComposesInZOrderWithRegions)
{
    HWND back = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND front = MakeWindow(WS_POPUP | WS_VISIBLE, 50, 50, 100, 100);
    WindowGuard guard{back, front};
    PumpPendingMessages();
    FillClient(back, RGB(255, 0, 0));
    FillClient(front, RGB(0, 255, 0));
    EXPECT_EQ(At(25, 25), RGB(255, 0, 0));
    EXPECT_EQ(At(75, 75), RGB(0, 255, 0));
    SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(At(75, 75), RGB(255, 0, 0));

    // A region cuts the window: outside it, what is beneath shows.
    SetWindowRgn(back, CreateRectRgn(0, 0, 60, 60), TRUE);
    FillClient(back, RGB(255, 0, 0)); // the region's redraw erased it
    EXPECT_EQ(At(55, 55), RGB(255, 0, 0));
    EXPECT_EQ(At(75, 75), RGB(0, 255, 0));
    EXPECT_EQ(At(90, 10), kDesktop);
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(back, copy), SIMPLEREGION);
    DeleteObject(copy);

    // Hidden and minimized windows take no part.
    ShowWindow(back, SW_HIDE);
    EXPECT_EQ(At(25, 25), kDesktop);
    ShowWindow(front, SW_MINIMIZE);
    EXPECT_EQ(At(75, 75), kDesktop);
}

TEST_F(PaintTest, ComposingOnlyRedoesWhatChanged)
{
    HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, 10, 10, 40, 40);
    HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, 200, 200, 40, 40);
    WindowGuard guard{a, b};
    PumpPendingMessages();
    RECT changed;
    ComposeScreen(&changed);
    ComposeScreen(&changed);
    EXPECT_TRUE(IsRectEmpty(&changed));
    FillClient(b, RGB(1, 2, 3));
    ComposeScreen(&changed);
    RECT expected{200, 200, 240, 240};
    EXPECT_TRUE(EqualRect(&changed, &expected));
    EXPECT_EQ(At(220, 220), RGB(1, 2, 3));
}

// Drawing on part of a top-level window (a child, a narrower clip) redoes that
// part only, and two drawings their union; the rest keeps its pixels.
TEST_F(PaintTest, ComposingRedoesOnlyThePartOfAWindowDrawnOn)
{
    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 10, 10, 200, 200);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 20, 30, 40, 50, top);
    WindowGuard guard{top};
    PumpPendingMessages();
    FillClient(top, RGB(0, 0, 255));
    RECT changed;
    ComposeScreen(&changed);
    ComposeScreen(&changed);
    ASSERT_TRUE(IsRectEmpty(&changed));

    FillClient(child, RGB(0, 255, 0));
    ComposeScreen(&changed);
    const RECT onChild{30, 40, 70, 90};
    EXPECT_TRUE(EqualRect(&changed, &onChild));
    EXPECT_EQ(At(50, 60), RGB(0, 255, 0));
    EXPECT_EQ(At(100, 100), RGB(0, 0, 255));

    HDC dc = GetDC(top);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{0, 0, 200, 200};
    IntersectClipRect(dc, 150, 160, 170, 190);
    FillRect(dc, &all, red);
    SelectClipRgn(dc, nullptr);
    IntersectClipRect(dc, 100, 5, 110, 15);
    FillRect(dc, &all, red);
    DeleteObject(red);
    ReleaseDC(top, dc);
    ComposeScreen(&changed);
    const RECT both{110, 15, 180, 200};
    EXPECT_TRUE(EqualRect(&changed, &both));
    EXPECT_EQ(At(165, 180), RGB(255, 0, 0));
    EXPECT_EQ(At(115, 20), RGB(255, 0, 0));
    EXPECT_EQ(At(140, 100), RGB(0, 0, 255));
    EXPECT_EQ(At(50, 60), RGB(0, 255, 0));
}

// A resized window's store is black until the window paints, whether it
// takes over the old store's memory (a similar size) or not (much larger
// or smaller), and a DC still open on the old store draws nowhere on screen.
TEST_F(PaintTest, AResizedStoreIsBlackUntilPaintedAndTheOldOneShowsNoMore)
{
    const struct {
        SIZE size;
        bool dcHeldAcross;
    } cases[] = {{{60, 30}, false}, {{30, 60}, false}, {{50, 30}, true}, {{200, 150}, false}, {{8, 8}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.cx << "x" << c.size.cy << (c.dcHeldAcross ? " held" : ""));
        HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, 10, 10, 50, 40);
        WindowGuard guard{w};
        PumpPendingMessages();
        FillClient(w, RGB(200, 100, 50));
        ASSERT_EQ(At(20, 20), RGB(200, 100, 50));
        HDC held = c.dcHeldAcross ? GetDC(w) : nullptr;
        SetWindowPos(w, nullptr, 0, 0, c.size.cx, c.size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ComposeScreen(); // makes the new store
        if (held) {
            HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
            const RECT all{0, 0, 200, 200};
            FillRect(held, &all, white);
            DeleteObject(white);
            ReleaseDC(w, held);
        }
        SetDesktopColor(kDesktop); // composes every pixel again
        const ScreenImage& screen = ComposeScreen();
        int lit = 0;
        for (int y = 10; y < 10 + c.size.cy; ++y)
            for (int x = 10; x < 10 + c.size.cx; ++x)
                lit += screen.ColorAt(x, y) != RGB(0, 0, 0);
        EXPECT_EQ(lit, 0);
        PumpPendingMessages();
        EXPECT_EQ(At(10 + c.size.cx - 1, 10 + c.size.cy - 1), GetSysColor(COLOR_WINDOW));
    }
}

TEST_F(PaintTest, ConstantAlphaAndColourKey)
{
    HWND back = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    WindowGuard guard{back};
    PumpPendingMessages();
    FillClient(back, RGB(200, 100, 0));
    HWND layer = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr,
                            WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    guard.Add(layer);
    PumpPendingMessages();
    FillClient(layer, RGB(0, 0, 255));
    HDC dc = GetDC(layer);
    RECT keyed{0, 0, 10, 10};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &keyed, magenta);
    DeleteObject(magenta);
    ReleaseDC(layer, dc);
    EXPECT_EQ(At(50, 50), RGB(200, 100, 0)); // nothing shown before the first attributes

    ASSERT_TRUE(SetLayeredWindowAttributes(layer, 0, 128, LWA_ALPHA));
    EXPECT_EQ(At(50, 50), RGB(Mix(0, 200, 128), Mix(0, 100, 128), Mix(255, 0, 128)));
    EXPECT_EQ(At(5, 5), RGB(Mix(255, 200, 128), Mix(0, 100, 128), Mix(255, 0, 128)));

    ASSERT_TRUE(SetLayeredWindowAttributes(layer, RGB(255, 0, 255), 255, LWA_ALPHA | LWA_COLORKEY));
    EXPECT_EQ(At(50, 50), RGB(0, 0, 255));
    EXPECT_EQ(At(5, 5), RGB(200, 100, 0));         // the key colour is a hole
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), back); // and clicks go through it
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), layer);
    COLORREF key;
    BYTE alpha;
    DWORD flags;
    ASSERT_TRUE(GetLayeredWindowAttributes(layer, &key, &alpha, &flags));
    EXPECT_EQ(key, RGB(255, 0, 255));
    EXPECT_EQ(flags, LWA_ALPHA | LWA_COLORKEY);
}

TEST_F(PaintTest, PerPixelAlphaFromUpdateLayeredWindow)
{
    HWND back = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    WindowGuard guard{back};
    PumpPendingMessages();
    FillClient(back, RGB(0, 200, 100));
    HWND layer = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr, 0, nullptr, WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    guard.Add(layer);

    // Premultiplied content: left half red at alpha 128, right half empty.
    GdiPixelBuffer pb;
    HBITMAP bitmap = GdiCreateBitmap32(40, 20, &pb);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            BYTE* p = pb.rows + y * pb.pitch + x * 4;
            p[0] = 0;
            p[1] = 0;
            p[2] = x < 20 ? 128 : 0;
            p[3] = x < 20 ? 128 : 0;
        }
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, bitmap);
    POINT dst{100, 120}, origin{0, 0};
    SIZE size{40, 20};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    Log().Clear();
    ASSERT_TRUE(UpdateLayeredWindow(layer, nullptr, &dst, &size, src, &origin, 0, &blend, ULW_ALPHA));
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(bitmap);

    RECT wr;
    GetWindowRect(layer, &wr);
    EXPECT_EQ(wr.left, 100);
    EXPECT_EQ(wr.top, 120);
    EXPECT_EQ(wr.right, 140);
    EXPECT_EQ(Log().Count(layer, WM_WINDOWPOSCHANGED), 1);
    EXPECT_EQ(At(105, 125), RGB(128 + (0 * 127 + 127) / 255, (200 * 127 + 127) / 255, (100 * 127 + 127) / 255));
    EXPECT_EQ(At(130, 125), RGB(0, 200, 100));
    EXPECT_EQ(WindowFromPoint(POINT{105, 125}), layer);
    EXPECT_EQ(WindowFromPoint(POINT{130, 125}), back); // alpha 0 lets clicks through

    // Constant alpha on top of per-pixel alpha, without new content.
    blend.SourceConstantAlpha = 0;
    ASSERT_TRUE(UpdateLayeredWindow(layer, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(At(105, 125), RGB(0, 200, 100));
    // Such a window refuses SetLayeredWindowAttributes.
    EXPECT_FALSE(SetLayeredWindowAttributes(layer, 0, 255, LWA_ALPHA));
}

TEST_F(PaintTest, WindowsGiveBackEveryDrawingObject)
{
    // Warm the shared objects made on first use (system brushes, the screen).
    for (int i = 0; i <= COLOR_MENUBAR; ++i)
        GetSysColorBrush(i);
    ComposeScreen();
    DWORD before = GdiGetObjectCount();
    ASSERT_GT(before, 0u); // the warm-up objects are counted
    {
        Handler red = Painter(RGB(255, 0, 0));
        HWND top = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 200, 150);
        HWND child = MakeWindow(WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 50, 50, top, 1, &red);
        SetWindowRgn(child, CreateEllipticRgn(0, 0, 50, 50), TRUE);
        HWND layer = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, nullptr, 0, nullptr, WS_EX_LAYERED);
        SetLayeredWindowAttributes(layer, 0, 100, LWA_ALPHA);
        PumpPendingMessages();
        MoveWindow(child, 20, 20, 60, 60, TRUE);
        InvalidateRect(top, nullptr, TRUE);
        PumpPendingMessages();
        ComposeScreen();
        DestroyWindow(layer);
        DestroyWindow(top);
    }
    EXPECT_EQ(GdiGetObjectCount(), before);
}

TEST_F(PaintTest, TheLayerDrawsTheFrameOfFramedWindows)
{
    HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 120);
    HWND other = MakeWindow(WS_POPUP | WS_VISIBLE, 400, 300, 10, 10);
    WindowGuard guard{w, other};
    SetActiveWindow(w);
    PumpPendingMessages();
    int frame = GetSystemMetrics(SM_CXFRAME);
    int caption = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(At(100, 100), GetSysColor(COLOR_WINDOWFRAME));                  // outer line
    EXPECT_EQ(At(102, 150), GetSysColor(COLOR_ACTIVEBORDER));                 // sizing border
    EXPECT_EQ(At(250, 100 + frame + 2), GetSysColor(COLOR_ACTIVECAPTION));    // caption (right of the text)
    EXPECT_EQ(At(150, 100 + frame + caption + 5), GetSysColor(COLOR_WINDOW)); // client, erased
    // Losing activation repaints the caption in the inactive colour.
    SetActiveWindow(other);
    PumpPendingMessages();
    EXPECT_EQ(At(250, 100 + frame + 2), GetSysColor(COLOR_INACTIVECAPTION));
}

// A window given colours of its own keeps them through activation changes,
// its caption text included, until it is given the system's back.
TEST_F(PaintTest, AFrameInColoursOfItsOwn)
{
    HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 120);
    HWND other = MakeWindow(WS_POPUP | WS_VISIBLE, 400, 300, 10, 10);
    WindowGuard guard{w, other};
    SetWindowText(w, "MMMMMMMM");
    FrameColors own;
    own.activeCaption = RGB(44, 49, 57);
    own.inactiveCaption = RGB(36, 40, 47);
    own.activeText = RGB(228, 232, 238);
    own.inactiveText = RGB(160, 168, 182);
    own.border = RGB(62, 69, 80);
    SetWindowFrameColors(w, &own);
    SetActiveWindow(w);
    PumpPendingMessages();
    const int frame = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    const auto textShown = [&](COLORREF text) {
        for (int x = 100 + frame + 4; x < 180; ++x)
            for (int y = 100 + frame; y < 100 + frame + caption; ++y)
                if (At(x, y) == text)
                    return true;
        return false;
    };
    EXPECT_EQ(At(100, 100), own.border);
    EXPECT_EQ(At(102, 150), own.border);
    EXPECT_EQ(At(250, 100 + frame + 2), own.activeCaption);
    EXPECT_TRUE(textShown(own.activeText));
    SetActiveWindow(other);
    PumpPendingMessages();
    EXPECT_EQ(At(250, 100 + frame + 2), own.inactiveCaption);
    EXPECT_TRUE(textShown(own.inactiveText));
    SetWindowFrameColors(w, nullptr);
    PumpPendingMessages();
    EXPECT_EQ(At(250, 100 + frame + 2), GetSysColor(COLOR_INACTIVECAPTION));
    EXPECT_EQ(At(102, 150), GetSysColor(COLOR_INACTIVEBORDER));
}

// A title set on screen shows at once; one set while the window is hidden
// shows when it shows again.
TEST_F(PaintTest, ATitleShowsAtOnceOnScreenAndAHiddenWindowsWhenItShows)
{
    HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 120);
    WindowGuard guard{w};
    SetActiveWindow(w);
    PumpPendingMessages();
    const int frame = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    const auto textShown = [&] {
        for (int x = 100 + frame + 4; x < 180; ++x)
            for (int y = 100 + frame; y < 100 + frame + caption; ++y)
                if (At(x, y) == GetSysColor(COLOR_CAPTIONTEXT))
                    return true;
        return false;
    };
    SetWindowText(w, "");
    ASSERT_FALSE(textShown());
    SetWindowText(w, "MMMMMMMM");
    EXPECT_TRUE(textShown()) << "not painted on screen";
    ShowWindow(w, SW_HIDE);
    PumpPendingMessages();
    SetWindowText(w, "");
    ShowWindow(w, SW_SHOWNA);
    PumpPendingMessages();
    EXPECT_FALSE(textShown()) << "the frame showed the title of before it was hidden";
}

// All children means all descendants: a framed window inside a child that
// clips its children gets its frame painted afresh too.
TEST_F(PaintTest, RedrawingAllChildrenReachesFramesBelowAClippingChild)
{
    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 200);
    WindowGuard guard{top};
    HWND client = MakeWindow(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 200, top, 1);
    HWND framed = MakeWindow(WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME, 20, 20, 200, 120, client, 2);
    PumpPendingMessages();
    const int frame = GetSystemMetrics(SM_CXFRAME);
    const POINT caption{150, 20 + frame + 2};
    const COLORREF painted = At(caption.x, caption.y);
    ASSERT_NE(painted, RGB(0, 0, 0));
    // The framed window goes black, as a frame change above it without a
    // redraw leaves it.
    HDC dc = GetWindowDC(framed);
    RECT all{0, 0, 200, 120};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(framed, dc);
    ASSERT_EQ(At(caption.x, caption.y), RGB(0, 0, 0));
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(At(caption.x, caption.y), painted);
}

// Minimised, a window is a bar at the bottom left of the screen, whose
// children take no clicks; restored, it shows whole again, down to the
// child of a child that clips its children, as it grew past what its store
// kept.
TEST_F(PaintTest, AMinimisedWindowIsABarAndComesBackWholeToItsGrandchildren)
{
    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_CLIPCHILDREN, 100, 50, 300, 200);
    WindowGuard guard{top};
    HWND client = MakeWindow(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 200, top, 1);
    Handler blue = Painter(RGB(0, 0, 255));
    HWND inner = MakeWindow(WS_CHILD | WS_VISIBLE, 10, 10, 280, 150, client, 2, &blue);
    PumpPendingMessages();
    RECT innerRect{};
    GetWindowRect(inner, &innerRect);
    const POINT middle{(innerRect.left + innerRect.right) / 2, (innerRect.top + innerRect.bottom) / 2};
    ASSERT_EQ(At(middle.x, middle.y), RGB(0, 0, 255));

    ShowWindow(top, SW_MINIMIZE);
    PumpPendingMessages();
    RECT bar{};
    GetWindowRect(top, &bar);
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.bottom, 480);
    EXPECT_NE(At(bar.left + 4, bar.top + 4), kDesktop) << "the bar shows";
    EXPECT_EQ(At(middle.x, middle.y), kDesktop);
    const POINT onBar{bar.left + 20, bar.top + 10};
    EXPECT_EQ(WindowFromPoint(onBar), top) << "not the child it had there";

    ShowWindow(top, SW_RESTORE);
    PumpPendingMessages();
    EXPECT_EQ(At(middle.x, middle.y), RGB(0, 0, 255));
}

COLORREF Pattern(int x, int y) { return RGB(x * 2, y * 4, 77); }

void DrawPattern(HWND w, int width, int height)
{
    HDC dc = GetDC(w);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixelV(dc, x, y, Pattern(x, y));
    ReleaseDC(w, dc);
}

bool InRegion(HRGN r, int x, int y) { return PtInRegion(r, x, y) != FALSE; }

// A scroll moves the pixels in place either way, uncovers only the strip it
// leaves, carries a pending update along, and a source hidden under a
// clipped child counts as uncovered.
TEST_F(PaintTest, ScrollingMovesThePixelsAndUncoversOnlyTheStripLeft)
{
    struct Case {
        int dx, dy;
        RECT strip;
    } const cases[] = {{0, -10, {0, 50, 100, 60}}, {0, 10, {0, 0, 100, 10}}, {7, 0, {0, 0, 7, 60}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 60);
        WindowGuard guard{w};
        PumpPendingMessages();
        ValidateRect(w, nullptr);
        DrawPattern(w, 100, 60);
        RECT pending{0, 30, 100, 32};
        InvalidateRect(w, &pending, FALSE);
        RECT uncovered{};
        HRGN strip = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(ScrollWindowEx(w, c.dx, c.dy, nullptr, nullptr, strip, &uncovered, SW_INVALIDATE), SIMPLEREGION);
        EXPECT_TRUE(EqualRect(&uncovered, &c.strip));
        DeleteObject(strip);
        HRGN update = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(w, update, FALSE);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 100; ++x) {
                const POINT p{x, y};
                const bool inStrip = PtInRect(&c.strip, p);
                const bool wasPending = PtInRect(&pending, POINT{x - c.dx, y - c.dy});
                ASSERT_EQ(InRegion(update, x, y), inStrip || wasPending) << x << ", " << y;
                if (!inStrip) {
                    ASSERT_EQ(At(x, y), Pattern(x - c.dx, y - c.dy)) << x << ", " << y;
                }
            }
        }
        DeleteObject(update);
    }

    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 60);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 20, 100, 10, top);
    WindowGuard guard{top};
    PumpPendingMessages();
    (void)child;
    ValidateRect(top, nullptr);
    RECT uncovered{};
    HRGN strip = CreateRectRgn(0, 0, 0, 0);
    const DWORD objects = GdiGetObjectCount();
    ScrollWindowEx(top, 0, -10, nullptr, nullptr, strip, &uncovered, 0);
    EXPECT_EQ(GdiGetObjectCount(), objects) << "the scroll keeps no region of its own";
    EXPECT_TRUE(InRegion(strip, 5, 15)) << "the rows moved up from under the child";
    EXPECT_TRUE(InRegion(strip, 5, 55));
    EXPECT_FALSE(InRegion(strip, 5, 5));
    EXPECT_FALSE(InRegion(strip, 5, 40));
    DeleteObject(strip);
    EXPECT_FALSE(GetUpdateRect(top, nullptr, FALSE)) << "nothing invalidated without SW_INVALIDATE";
}

} // namespace
