// Lines, shapes, fills and regions.
#include "GdiTestUtil.h"

#include <algorithm>
#include <vector>

using tev::test::Canvas;
using tev::test::kWhite;

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
} // namespace

TEST(GdiShapes, LineToLeavesOutTheEndPointAndMovesThePosition)
{
    Canvas c(8, 8);
    MoveToEx(c.dc, 1, 1, nullptr);
    LineTo(c.dc, 6, 1);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(c.At(x, 1), (x >= 1 && x < 6) ? kBlack : kWhite) << x;
    POINT p;
    GetCurrentPositionEx(c.dc, &p);
    EXPECT_EQ(p.x, 6);
    // A diagonal: one pixel per row, from the start up to (not including) the end.
    LineTo(c.dc, 2, 5);
    EXPECT_EQ(c.CountNot(kWhite, RECT{0, 2, 8, 5}), 3);
    EXPECT_EQ(c.At(2, 5), kWhite);
    // R2_XORPEN applied twice restores the pixels.
    Canvas x(8, 2, RGB(10, 20, 30));
    SetROP2(x.dc, R2_XORPEN);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(x.dc, pen);
    for (int i = 0; i < 2; ++i) {
        MoveToEx(x.dc, 0, 0, nullptr);
        LineTo(x.dc, 8, 0);
        if (i == 0) {
            EXPECT_EQ(x.At(3, 0), RGB(245, 235, 225));
        }
    }
    EXPECT_EQ(x.At(3, 0), RGB(10, 20, 30));
    SelectObject(x.dc, old);
    DeleteObject(pen);
}

// Each segment of a polyline covers the pixels from its start up to its end,
// both ways along each axis, at the DC's origin; R2_NOT shows each pixel
// was painted once, and a copying pen covers the same pixels.
TEST(GdiShapes, AxisLinesCoverTheirRunsAndEachPixelOnce)
{
    struct Case {
        const char* name;
        std::vector<POINT> points;
        std::vector<POINT> pixels;
    };
    const Case cases[] = {
        {"down", {{2, 1}, {2, 5}}, {{2, 1}, {2, 2}, {2, 3}, {2, 4}}},
        {"up", {{3, 6}, {3, 3}}, {{3, 6}, {3, 5}, {3, 4}}},
        {"up then right", {{3, 6}, {3, 3}, {6, 3}}, {{3, 6}, {3, 5}, {3, 4}, {3, 3}, {4, 3}, {5, 3}}},
        {"right then down", {{1, 1}, {4, 1}, {4, 4}}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}},
        {"down then left", {{5, 2}, {5, 4}, {2, 4}}, {{5, 2}, {5, 3}, {5, 4}, {4, 4}, {3, 4}}},
        {"back over itself", {{6, 1}, {6, 4}, {6, 2}}, {{6, 1}, {6, 2}, {6, 3}, {6, 4}}},
    };
    for (const Case& t : cases)
        for (const int rop : {R2_NOT, R2_COPYPEN})
            for (const POINT origin : {POINT{0, 0}, POINT{-1, 2}}) {
                SCOPED_TRACE(testing::Message() << t.name << " rop " << rop << " origin " << origin.y);
                Canvas c(8, 8);
                SetROP2(c.dc, rop);
                SetViewportOrgEx(c.dc, origin.x, origin.y, nullptr);
                Polyline(c.dc, t.points.data(), int(t.points.size()));
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) {
                        bool on = false;
                        for (POINT p : t.pixels)
                            on = on || (p.x + origin.x == x && p.y + origin.y == y);
                        EXPECT_EQ(c.At(x, y), on ? kBlack : kWhite) << x << "," << y;
                    }
            }
}

TEST(GdiShapes, RectangleDrawsPenOutlineAndBrushInterior)
{
    Canvas c(8, 8);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(c.dc, red);
    Rectangle(c.dc, 1, 1, 6, 5);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            COLORREF want = kWhite;
            if (x >= 1 && x < 6 && y >= 1 && y < 5)
                want = (x == 1 || x == 5 || y == 1 || y == 4) ? kBlack : kRed;
            EXPECT_EQ(c.At(x, y), want) << x << "," << y;
        }
    // Without a pen the interior loses one pixel on the right and bottom.
    Canvas n(8, 8);
    SelectObject(n.dc, GetStockObject(NULL_PEN));
    SelectObject(n.dc, red);
    Rectangle(n.dc, 1, 1, 6, 5);
    EXPECT_EQ(n.InkBox(kWhite).right, 5);
    EXPECT_EQ(n.InkBox(kWhite).bottom, 4);
    SelectObject(n.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(c.dc, old);
    DeleteObject(red);
}

TEST(GdiShapes, EllipseAndRoundRectStayInsideAndAreSymmetric)
{
    Canvas c(21, 15);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(c.dc, red);
    Ellipse(c.dc, 0, 0, 21, 15);
    RECT ink = c.InkBox(kWhite);
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.top, 0);
    EXPECT_EQ(ink.right, 21);
    EXPECT_EQ(ink.bottom, 15);
    EXPECT_EQ(c.At(0, 0), kWhite); // corners stay out
    EXPECT_EQ(c.At(10, 7), kRed);
    EXPECT_EQ(c.At(10, 0), kBlack);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 21; ++x) {
            EXPECT_EQ(c.At(x, y), c.At(20 - x, y)) << x << "," << y;
            EXPECT_EQ(c.At(x, y), c.At(x, 14 - y)) << x << "," << y;
        }
    // The outline is closed: walking right from the centre meets the pen before leaving the ink.
    for (int y = 1; y < 14; ++y) {
        int x = 10;
        while (x < 21 && c.At(x, y) == kRed)
            ++x;
        ASSERT_LT(x, 21);
        EXPECT_EQ(c.At(x, y), kBlack) << y;
    }

    Canvas r(20, 20);
    SelectObject(r.dc, red);
    RoundRect(r.dc, 0, 0, 20, 20, 8, 8);
    EXPECT_EQ(r.At(0, 0), kWhite);
    EXPECT_EQ(r.At(10, 0), kBlack);
    EXPECT_EQ(r.At(0, 10), kBlack);
    EXPECT_EQ(r.At(10, 10), kRed);
    SelectObject(r.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiShapes, PolygonFillModesAndWidePens)
{
    // A five-point star: ALTERNATE leaves the centre empty, WINDING fills it.
    const POINT star[5] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas c(41, 40);
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(c.dc, mode);
        Polygon(c.dc, star, 5);
        EXPECT_EQ(c.At(20, 20), mode == WINDING ? kBlack : kWhite) << mode;
        EXPECT_EQ(c.At(20, 5), kBlack);
        SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    }
    Canvas w(20, 20);
    HPEN thick = CreatePen(PS_SOLID, 5, kRed);
    HGDIOBJ old = SelectObject(w.dc, thick);
    MoveToEx(w.dc, 3, 10, nullptr);
    LineTo(w.dc, 16, 10);
    RECT ink = w.InkBox(kWhite);
    EXPECT_EQ(ink.bottom - ink.top, 5);
    EXPECT_EQ(ink.top, 8);
    EXPECT_EQ(w.At(10, 8), kRed);
    EXPECT_EQ(w.At(10, 12), kRed);
    SelectObject(w.dc, old);
    DeleteObject(thick);
    // A dashed pen leaves gaps (transparent background mode).
    Canvas d(40, 1);
    HPEN dash = CreatePen(PS_DASH, 1, kBlack);
    SelectObject(d.dc, dash);
    SetBkMode(d.dc, TRANSPARENT);
    MoveToEx(d.dc, 0, 0, nullptr);
    LineTo(d.dc, 40, 0);
    EXPECT_EQ(d.CountNot(kWhite, RECT{0, 0, 40, 1}), 18 + 16); // 18 on, 6 off, 16 on
    SelectObject(d.dc, GetStockObject(BLACK_PEN));
    DeleteObject(dash);
}

namespace {

// Where a point of the pixel grid lies against a simple polygon, in exact
// integer arithmetic: -1 outside, 0 on its outline, 1 inside.
int SideOfPolygon(const std::vector<POINT>& polygon, POINT at)
{
    int winding = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const POINT a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        const long long cross = (long long)(b.x - a.x) * (at.y - a.y) - (long long)(at.x - a.x) * (b.y - a.y);
        if (cross == 0 && std::min(a.x, b.x) <= at.x && at.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= at.y &&
            at.y <= std::max(a.y, b.y))
            return 0;
        if (a.y <= at.y && b.y > at.y && cross > 0)
            ++winding;
        else if (a.y > at.y && b.y <= at.y && cross < 0)
            --winding;
    }
    return winding != 0 ? 1 : -1;
}

} // namespace

// A filled polygon paints the grid points inside it, never one outside, and
// with a one-pixel outline of the same colour it leaves no point of its
// area or outline unpainted.
TEST(GdiShapes, APolygonCoversTheGridPointsItEncloses)
{
    const std::vector<POINT> polygons[] = {
        {{4, 4}, {12, 4}, {8, 8}},          // the downward arrow of a drop-down button
        {{2, 1}, {17, 6}, {6, 13}},         // steep and shallow slopes
        {{1, 1}, {15, 3}, {7, 7}, {3, 14}}, // concave
        {{3, 12}, {9, 2}, {15, 12}},        // an upward arrow
    };
    for (const std::vector<POINT>& polygon : polygons) {
        SCOPED_TRACE(testing::Message() << polygon[1].x << "," << polygon[1].y);
        Canvas bare(20, 16), outlined(20, 16);
        SelectObject(bare.dc, GetStockObject(NULL_PEN));
        for (Canvas* c : {&bare, &outlined}) {
            SelectObject(c->dc, GetStockObject(BLACK_BRUSH));
            Polygon(c->dc, polygon.data(), int(polygon.size()));
            SelectObject(c->dc, GetStockObject(WHITE_BRUSH));
        }
        SelectObject(bare.dc, GetStockObject(BLACK_PEN));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x) {
                const int side = SideOfPolygon(polygon, POINT{x, y});
                if (side < 0) {
                    EXPECT_EQ(bare.At(x, y), kWhite) << "outside at " << x << "," << y;
                }
                if (side > 0) {
                    EXPECT_EQ(bare.At(x, y), kBlack) << "inside at " << x << "," << y;
                }
                if (side >= 0) {
                    EXPECT_EQ(outlined.At(x, y), kBlack) << "outlined at " << x << "," << y;
                }
            }
    }
}

// With a pen and a brush of one colour a polygon shows what its fill
// without a pen and its closed outline show together, also where a clip
// rectangle cuts it.
TEST(GdiShapes, APolygonOfOneColourIsItsFillAndItsOutline)
{
    const std::vector<POINT> polygons[] = {
        {{4, 4}, {12, 4}, {8, 8}},
        {{2, 1}, {17, 6}, {6, 13}},
        {{1, 1}, {15, 3}, {7, 7}, {3, 14}},
        {{3, 12}, {9, 2}, {15, 12}},
    };
    for (const bool clipped : {false, true})
        for (const std::vector<POINT>& polygon : polygons) {
            SCOPED_TRACE(testing::Message() << polygon[1].x << "," << polygon[1].y << (clipped ? " clipped" : ""));
            Canvas whole(20, 16), parts(20, 16);
            HPEN pen = CreatePen(PS_SOLID, 1, kRed);
            HBRUSH brush = CreateSolidBrush(kRed);
            for (Canvas* c : {&whole, &parts}) {
                if (clipped)
                    IntersectClipRect(c->dc, 3, 2, 11, 9);
                SelectObject(c->dc, brush);
            }
            SelectObject(whole.dc, pen);
            Polygon(whole.dc, polygon.data(), int(polygon.size()));
            SelectObject(parts.dc, GetStockObject(NULL_PEN));
            Polygon(parts.dc, polygon.data(), int(polygon.size()));
            SelectObject(parts.dc, pen);
            std::vector<POINT> closed = polygon;
            closed.push_back(polygon[0]);
            Polyline(parts.dc, closed.data(), int(closed.size()));
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 20; ++x)
                    EXPECT_EQ(whole.At(x, y), parts.At(x, y)) << x << "," << y;
            for (Canvas* c : {&whole, &parts}) {
                SelectObject(c->dc, GetStockObject(BLACK_PEN));
                SelectObject(c->dc, GetStockObject(WHITE_BRUSH));
            }
            DeleteObject(pen);
            DeleteObject(brush);
        }
}

TEST(GdiShapes, BrushesFillRectsPatternsAndGradients)
{
    Canvas c(8, 8);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, kRed);
    RECT r{0, 0, 8, 8};
    SetBkMode(c.dc, TRANSPARENT);
    FillRect(c.dc, &r, hatch);
    EXPECT_EQ(c.CountNot(kWhite, r), 15); // one row and one column of the 8 x 8 cell
    DeleteObject(hatch);

    // A mono pattern brush takes the text and background colours.
    BYTE bits[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH checker = CreatePatternBrush(pattern);
    SetTextColor(c.dc, RGB(0, 0, 255));
    SetBkColor(c.dc, RGB(0, 255, 0));
    FillRect(c.dc, &r, checker);
    EXPECT_EQ(c.At(0, 0), RGB(0, 255, 0)); // bit 1
    EXPECT_EQ(c.At(1, 0), RGB(0, 0, 255)); // bit 0
    EXPECT_EQ(c.At(0, 1), RGB(0, 0, 255));
    DeleteObject(checker);
    DeleteObject(pattern);

    TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {8, 1, 0xFF00, 0, 0, 0}};
    GRADIENT_RECT g{0, 1};
    EXPECT_TRUE(GradientFill(c.dc, v, 2, &g, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(GetRValue(c.At(0, 0)), 0);
    EXPECT_EQ(GetRValue(c.At(4, 0)), 127);
    EXPECT_GT(GetRValue(c.At(7, 0)), 200);

    RECT edge{0, 2, 8, 8};
    EXPECT_TRUE(DrawEdge(c.dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
    EXPECT_EQ(edge.left, 2);
    EXPECT_EQ(edge.bottom, 6);
    InvertRect(c.dc, &edge);
    EXPECT_EQ(c.At(2, 4), RGB(255, 0, 255)); // inverted green
}

TEST(GdiRegions, CombineQueryAndRoundTrip)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int kind;
        POINT in, out;
    };
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}},    {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
        {RGN_XOR, COMPLEXREGION, {2, 2}, {7, 7}},   {RGN_DIFF, COMPLEXREGION, {2, 2}, {7, 7}},
        {RGN_COPY, SIMPLEREGION, {9, 9}, {10, 10}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        EXPECT_EQ(CombineRgn(d, a, b, k.mode), k.kind);
        EXPECT_TRUE(PtInRegion(d, k.in.x, k.in.y));
        EXPECT_FALSE(PtInRegion(d, k.out.x, k.out.y));
    }
    RECT box;
    CombineRgn(d, a, b, RGN_OR);
    EXPECT_EQ(GetRgnBox(d, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 15);
    EXPECT_EQ(OffsetRgn(d, 100, 0), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(d, 102, 2));

    // Rectangle lists survive a round trip.
    DWORD size = GetRegionData(d, 0, nullptr);
    std::vector<BYTE> buf(size);
    ASSERT_EQ(GetRegionData(d, size, reinterpret_cast<RGNDATA*>(buf.data())), size);
    HRGN copy = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(buf.data()));
    EXPECT_TRUE(EqualRgn(copy, d));
    EXPECT_EQ(CombineRgn(d, a, b, 99), ERROR);
    EXPECT_EQ(CombineRgn(d, nullptr, b, RGN_OR), ERROR);

    HRGN round = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
    EXPECT_FALSE(PtInRegion(round, 0, 0));
    EXPECT_TRUE(PtInRegion(round, 10, 0));
    EXPECT_TRUE(PtInRegion(round, 19, 10));
    EXPECT_FALSE(PtInRegion(round, 20, 10));
    // A shape taller than any screen (a skin may give any size) keeps its
    // straight middle as one band: its corners are round, its middle whole.
    HRGN tall = CreateRoundRectRgn(0, 0, 20, 500000000, 10, 10);
    EXPECT_LT(GetRegionData(tall, 0, nullptr), 4096u);
    EXPECT_FALSE(PtInRegion(tall, 0, 0));
    EXPECT_TRUE(PtInRegion(tall, 0, 250000000));
    EXPECT_FALSE(PtInRegion(tall, 0, 499999999));
    EXPECT_TRUE(PtInRegion(tall, 10, 499999999));
    DeleteObject(tall);
    HRGN ell = CreateEllipticRgn(0, 0, 9, 9);
    GetRgnBox(ell, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 9);
    EXPECT_TRUE(PtInRegion(ell, 4, 4));
    EXPECT_FALSE(PtInRegion(ell, 0, 0));

    // Painting a region goes through the DC's clip.
    Canvas c(20, 20);
    FillRgn(c.dc, round, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.At(10, 10), kBlack);
    EXPECT_EQ(c.At(0, 0), kWhite);
    HBRUSH red = CreateSolidBrush(kRed);
    FrameRgn(c.dc, a, red, 1, 1); // a: 0..9
    DeleteObject(red);
    EXPECT_EQ(c.At(9, 5), kRed);
    EXPECT_EQ(c.At(5, 0), kRed);
    EXPECT_EQ(c.At(5, 5), kBlack);
    for (HRGN h : {a, b, d, copy, round, ell})
        DeleteObject(h);
}

TEST(GdiShapes, FramesFocusRectsOpaqueFillsAndWindowOrigin)
{
    Canvas c(10, 10);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{1, 1, 6, 5};
    FrameRect(c.dc, &r, red);
    EXPECT_EQ(c.CountNot(kWhite, RECT{0, 0, 10, 10}), 2 * 5 + 2 * 2);
    EXPECT_EQ(c.At(5, 4), kRed);
    EXPECT_EQ(c.At(3, 3), kWhite);

    // The focus rectangle is an XOR pattern: twice leaves nothing.
    Canvas f(10, 10);
    RECT fr{0, 0, 10, 10};
    DrawFocusRect(f.dc, &fr);
    int dots = f.CountNot(kWhite, fr);
    EXPECT_EQ(dots, 18);
    EXPECT_EQ(f.At(0, 0), kBlack);
    EXPECT_EQ(f.At(1, 0), kWhite);
    DrawFocusRect(f.dc, &fr);
    EXPECT_EQ(f.CountNot(kWhite, fr), 0);

    // FillSolidRect's way: an opaque ExtTextOut without text.
    SetBkColor(c.dc, RGB(0, 0, 255));
    RECT solid{7, 7, 9, 9};
    EXPECT_TRUE(ExtTextOut(c.dc, 0, 0, ETO_OPAQUE, &solid, nullptr, 0, nullptr));
    EXPECT_EQ(c.CountNot(kWhite, RECT{6, 6, 10, 10}), 4);
    EXPECT_EQ(c.At(8, 8), RGB(0, 0, 255));
    // The same fill in one call keeps the background colour.
    RECT other{1, 7, 3, 9};
    EXPECT_TRUE(GdiFillSolidRect(c.dc, &other, RGB(0, 255, 0)));
    EXPECT_EQ(c.CountNot(kWhite, RECT{0, 6, 4, 10}), 4);
    EXPECT_EQ(c.At(2, 8), RGB(0, 255, 0));
    EXPECT_EQ(GetBkColor(c.dc), RGB(0, 0, 255));

    // The window origin moves the other way than the viewport origin.
    Canvas o(10, 10);
    SetWindowOrgEx(o.dc, 2, 3, nullptr);
    SetPixel(o.dc, 5, 5, kBlack);
    EXPECT_EQ(o.At(3, 2), kBlack);
    RECT moved{5, 5, 6, 6};
    GdiFillSolidRect(o.dc, &moved, kRed);
    EXPECT_EQ(o.At(3, 2), kRed) << "a fill goes through the origins too";
    POINT pt{5, 5};
    LPtoDP(o.dc, &pt, 1);
    EXPECT_EQ(pt.x, 3);
    EXPECT_EQ(pt.y, 2);
    DeleteObject(red);
}
