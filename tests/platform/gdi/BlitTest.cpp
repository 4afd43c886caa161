// Raster operations, stretching, colour keys, alpha blending, clipping and
// origins on tiny bitmaps with known pixels.
#include "GdiTestUtil.h"

#include <cstdlib>
#include <functional>

using tev::test::Canvas;

namespace {

constexpr uint32_t kS[4] = {0x80123456, 0x00FF00FF, 0x0000FFFF, 0xFFF0F0F0};
constexpr uint32_t kD[4] = {0x00ABCDEF, 0x000F0F0F, 0x00FFFFFF, 0x00000000};
constexpr COLORREF kBrush = RGB(0x11, 0x22, 0x33); // pixel word 0x112233

} // namespace

TEST(GdiBlit, EveryNamedRopCombinesPatternSourceAndDestination)
{
    struct Case {
        const char* name;
        DWORD rop;
        std::function<uint32_t(uint32_t, uint32_t, uint32_t)> f; // (p, s, d)
    };
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
        {"SRCPAINT", SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
        {"SRCAND", SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
        {"SRCINVERT", SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
        {"SRCERASE", SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
        {"NOTSRCERASE", NOTSRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
        {"MERGECOPY", MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
        {"MERGEPAINT", MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
        {"PATCOPY", PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
        {"PATPAINT", PATPAINT, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
        {"PATINVERT", PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
        {"DSTINVERT", DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
        {"BLACKNESS", BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
        {"WHITENESS", WHITENESS, [](uint32_t, uint32_t, uint32_t) { return 0xFFFFFFu; }},
        {"DPSxax (0xE20746)", 0x00E20746, [](uint32_t p, uint32_t s, uint32_t d) { return (s & p) | (~s & d); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas src(2, 2), dst(2, 2), dst24(2, 2, 0, 24);
        for (int i = 0; i < 4; ++i) {
            src.Put(i % 2, i / 2, kS[i]);
            dst.Put(i % 2, i / 2, kD[i]);
            SetPixel(dst24.dc, i % 2, i / 2, RGB(BYTE(kD[i] >> 16), BYTE(kD[i] >> 8), BYTE(kD[i])));
        }
        HBRUSH brush = CreateSolidBrush(kBrush);
        HGDIOBJ old = SelectObject(dst.dc, brush);
        HGDIOBJ old24 = SelectObject(dst24.dc, brush);
        EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, k.rop));
        EXPECT_TRUE(BitBlt(dst24.dc, 0, 0, 2, 2, src.dc, 0, 0, k.rop)); // the span-converting path
        for (int i = 0; i < 4; ++i) {
            uint32_t want = k.f(0x112233, kS[i], kD[i]) & 0xFFFFFF;
            COLORREF want24 = RGB(BYTE(want >> 16), BYTE(want >> 8), BYTE(want));
            if (k.rop == SRCCOPY)
                want = kS[i]; // a 32-bit source copies its alpha too
            EXPECT_EQ(dst.Word(i % 2, i / 2), want) << "pixel " << i;
            EXPECT_EQ(GetPixel(dst24.dc, i % 2, i / 2), want24) << "24-bit pixel " << i;
        }
        SelectObject(dst.dc, old);
        SelectObject(dst24.dc, old24);
        DeleteObject(brush);
    }
}

TEST(GdiBlit, EveryBinaryRopOfPensCombinesPenAndDestination)
{
    // R2 codes 1..16 in order, as functions of pen p and destination d.
    const std::function<uint32_t(uint32_t, uint32_t)> f[16] = {
        [](uint32_t, uint32_t) { return 0u; },         [](uint32_t p, uint32_t d) { return ~(p | d); },
        [](uint32_t p, uint32_t d) { return ~p & d; }, [](uint32_t p, uint32_t) { return ~p; },
        [](uint32_t p, uint32_t d) { return p & ~d; }, [](uint32_t, uint32_t d) { return ~d; },
        [](uint32_t p, uint32_t d) { return p ^ d; },  [](uint32_t p, uint32_t d) { return ~(p & d); },
        [](uint32_t p, uint32_t d) { return p & d; },  [](uint32_t p, uint32_t d) { return ~(p ^ d); },
        [](uint32_t, uint32_t d) { return d; },        [](uint32_t p, uint32_t d) { return ~p | d; },
        [](uint32_t p, uint32_t) { return p; },        [](uint32_t p, uint32_t d) { return p | ~d; },
        [](uint32_t p, uint32_t d) { return p | d; },  [](uint32_t, uint32_t) { return 0xFFFFFFu; },
    };
    const uint32_t pen = 0x0F3C5A, dest = 0x33CC71;
    HPEN h = CreatePen(PS_SOLID, 1, RGB(BYTE(pen >> 16), BYTE(pen >> 8), BYTE(pen)));
    for (int r2 = R2_BLACK; r2 <= R2_WHITE; ++r2) {
        Canvas c(3, 1);
        for (int x = 0; x < 3; ++x)
            c.Put(x, 0, dest);
        HGDIOBJ old = SelectObject(c.dc, h);
        SetROP2(c.dc, r2);
        MoveToEx(c.dc, 0, 0, nullptr);
        LineTo(c.dc, 2, 0);
        EXPECT_EQ(c.Word(0, 0), f[r2 - 1](pen, dest) & 0xFFFFFF) << "R2 " << r2;
        EXPECT_EQ(c.Word(2, 0), dest) << "R2 " << r2; // the end point stays
        SelectObject(c.dc, old);
    }
    DeleteObject(h);
}

TEST(GdiBlit, MonochromeConversionsFollowTheDcColours)
{
    // Colour to mono: pixels equal to the source DC's background colour become 1 (white).
    Canvas colour(3, 1);
    colour.Put(0, 0, 0xFF00FF);
    colour.Put(1, 0, 0x123456);
    colour.Put(2, 0, 0xFF00FF);
    SetBkColor(colour.dc, RGB(255, 0, 255));
    HDC monoDc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    BitBlt(monoDc, 0, 0, 3, 1, colour.dc, 0, 0, SRCCOPY);
    BYTE bits[2] = {};
    GetBitmapBits(mono, 2, bits);
    EXPECT_EQ(bits[0] & 0xE0, 0xA0); // 1 0 1

    // Mono to colour: 0 takes the destination's text colour, 1 its background colour.
    Canvas out(3, 1);
    SetTextColor(out.dc, RGB(10, 20, 30));
    SetBkColor(out.dc, RGB(200, 210, 220));
    BitBlt(out.dc, 0, 0, 3, 1, monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(out.At(0, 0), RGB(200, 210, 220));
    EXPECT_EQ(out.At(1, 0), RGB(10, 20, 30));
    EXPECT_EQ(out.At(2, 0), RGB(200, 210, 220));
    SelectObject(monoDc, old);
    DeleteObject(mono);
    DeleteDC(monoDc);
}

TEST(GdiBlit, MaskedCopyWithMonoMasksEqualsTransparentBlt)
{
    // The classic mask-and-paint sequence must give what TransparentBlt gives;
    // 43 columns take the eight- and sixteen-pixel steps (mixed ones, one
    // all of the key at columns 8-15 and one without it at 16-23) and the
    // rest, and the key is found whatever a pixel's alpha byte holds.
    constexpr COLORREF key = RGB(255, 0, 255);
    constexpr int kW = 43;
    Canvas sprite(kW, 2);
    uint32_t px[2 * kW];
    for (uint32_t i = 0; i < 2 * kW; ++i) {
        const uint32_t x = i % kW;
        const bool keyed = x >= 8 && x < 16 ? true : x >= 16 && x < 24 ? false : i % 3 == 0;
        px[i] = keyed ? 0xFF00FF | (i << 26) : i % 5 == 1 ? 0xFE00FF : 0x10000 * i + 0x203 * i;
    }
    for (int i = 0; i < 2 * kW; ++i)
        sprite.Put(i % kW, i / kW, px[i]);
    Canvas a(kW, 2, RGB(9, 99, 199)), b(kW, 2, RGB(9, 99, 199));

    EXPECT_TRUE(TransparentBlt(a.dc, 0, 0, kW, 2, sprite.dc, 0, 0, kW, 2, key));

    HDC maskDc = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(kW, 2, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    SetBkColor(sprite.dc, key);
    BitBlt(maskDc, 0, 0, kW, 2, sprite.dc, 0, 0, SRCCOPY); // key pixels -> 1
    SetTextColor(b.dc, RGB(0, 0, 0));
    SetBkColor(b.dc, RGB(255, 255, 255));
    BitBlt(b.dc, 0, 0, kW, 2, maskDc, 0, 0, SRCAND); // clear where the sprite shows
    SetTextColor(sprite.dc, RGB(255, 255, 255));
    SetBkColor(sprite.dc, RGB(0, 0, 0));
    BitBlt(sprite.dc, 0, 0, kW, 2, maskDc, 0, 0, SRCAND); // black out the key in the sprite
    BitBlt(b.dc, 0, 0, kW, 2, sprite.dc, 0, 0, SRCPAINT);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < kW; ++x) {
            EXPECT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
            const uint32_t p = px[y * kW + x] & 0xFFFFFF;
            COLORREF want = p == 0xFF00FF ? RGB(9, 99, 199) : RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
            EXPECT_EQ(a.At(x, y), want) << x << "," << y;
        }
    SelectObject(maskDc, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDc);
}

// The mask blits' own loops (a colour source keyed into a black and white
// bitmap; a monochrome bitmap combined into 32 bits) against the general
// ones: a 1-bit DIB of a near-white palette and a 24-bit destination take
// the general path. Rectangles start and end inside bytes of bits, and
// cover more pixels than the table of bit patterns is filled for.
TEST(GdiBlit, MaskBlitsGiveWhatTheGeneralPathGives)
{
    constexpr int kW = 100, kH = 60, kX = 3, kY = 2, kSrcX = 5, kSrcY = 4, kBlitW = 90, kBlitH = 52;
    constexpr COLORREF key = RGB(0, 255, 0);
    Canvas colour(kW, kH), colour24(kW, kH, 0, 24);
    uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t r = next() >> 8;
            // A third of the pixels have the key; some others differ from it in alpha only.
            const uint32_t word = (r % 3 == 0)   ? 0x0000FF00u
                                  : (r % 3 == 1) ? (0x5A000000u | (r & 0xFFFFFF))
                                                 : 0xFF00FF00u;
            colour.Put(x, y, word);
            SetPixel(colour24.dc, x, y, RGB(BYTE(word >> 16), BYTE(word >> 8), BYTE(word)));
        }
    struct MaskDc {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap;
        HGDIOBJ old;
        explicit MaskDc(HBITMAP b) : bitmap(b), old(SelectObject(dc, b)) {}
        ~MaskDc()
        {
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
        bool Set(int x, int y) const { return GetPixel(dc, x, y) != RGB(0, 0, 0); }
    };
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } nearWhite{{sizeof(BITMAPINFOHEADER), kW, kH, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 0, 0}, {254, 255, 255, 0}}};
    void* bits = nullptr;
    const MaskDc own(CreateBitmap(kW, kH, 1, 1, nullptr));
    const MaskDc general(
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&nearWhite), DIB_RGB_COLORS, &bits, nullptr, 0));
    for (HDC source : {colour.dc, colour24.dc}) {
        SetBkColor(source, key);
        // Bits beside the rectangle, in its first and last bytes, stay set.
        PatBlt(own.dc, 0, 0, kW, kH, WHITENESS);
        PatBlt(general.dc, 0, 0, kW, kH, WHITENESS);
        ASSERT_TRUE(BitBlt(own.dc, kX, kY, kBlitW, kBlitH, source, kSrcX, kSrcY, SRCCOPY));
        ASSERT_TRUE(BitBlt(general.dc, kX, kY, kBlitW, kBlitH, source, kSrcX, kSrcY, SRCCOPY));
        int keyed = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                ASSERT_EQ(own.Set(x, y), general.Set(x, y)) << x << "," << y;
                const bool inside = x >= kX && x < kX + kBlitW && y >= kY && y < kY + kBlitH;
                if (inside) {
                    ASSERT_EQ(own.Set(x, y), GetPixel(source, x - kX + kSrcX, y - kY + kSrcY) == key) << x << "," << y;
                }
                keyed += own.Set(x, y);
            }
        EXPECT_GT(keyed, kBlitW * kBlitH / 4);
    }

    const DWORD rops[] = {SRCAND, SRCPAINT, SRCINVERT, SRCERASE, NOTSRCCOPY, NOTSRCERASE, MERGEPAINT, 0x00220326};
    for (const DWORD rop : rops) {
        SCOPED_TRACE(rop);
        Canvas into(kW, kH), into24(kW, kH, 0, 24);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t word = next() >> 4;
                into.Put(x, y, word);
                SetPixel(into24.dc, x, y, RGB(BYTE(word >> 16), BYTE(word >> 8), BYTE(word)));
            }
        for (HDC dc : {into.dc, into24.dc}) {
            SetTextColor(dc, RGB(0x12, 0xF0, 0x5A));
            SetBkColor(dc, RGB(0xC3, 0x0F, 0x81));
            ASSERT_TRUE(BitBlt(dc, kX, kY, kBlitW, kBlitH, own.dc, kSrcX, kSrcY, rop));
        }
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(GetPixel(into.dc, x, y), GetPixel(into24.dc, x, y)) << x << "," << y;
    }
}

TEST(GdiBlit, StretchBltNearestMirrorsAndHalftoneAverages)
{
    Canvas src(2, 2);
    src.Put(0, 0, 0x00FF0000);
    src.Put(1, 0, 0x0000FF00);
    src.Put(0, 1, 0x000000FF);
    src.Put(1, 1, 0x00FFFFFF);
    Canvas big(4, 4);
    SetStretchBltMode(big.dc, COLORONCOLOR);
    EXPECT_TRUE(StretchBlt(big.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(big.At(x, y), src.At(x / 2, y / 2)) << x << "," << y;
    // A negative destination width mirrors.
    Canvas mirror(2, 2);
    StretchBlt(mirror.dc, 2, 0, -2, 2, src.dc, 0, 0, 2, 2, SRCCOPY); // covers x 0 and 1
    EXPECT_EQ(mirror.At(0, 0), src.At(1, 0));
    EXPECT_EQ(mirror.At(1, 1), src.At(0, 1));

    // HALFTONE shrinking averages: black/white stripes become grey.
    Canvas stripes(8, 1);
    for (int x = 0; x < 8; ++x)
        stripes.Put(x, 0, (x % 2) ? 0x00FFFFFF : 0);
    Canvas small(2, 1);
    SetStretchBltMode(small.dc, HALFTONE);
    StretchBlt(small.dc, 0, 0, 2, 1, stripes.dc, 0, 0, 8, 1, SRCCOPY);
    for (int x = 0; x < 2; ++x)
        EXPECT_NEAR(GetRValue(small.At(x, 0)), 128, 8) << x;
    // A huge stretched destination only costs its visible part.
    Canvas pair(2, 1);
    pair.Put(0, 0, 0x00FF0000);
    pair.Put(1, 0, 0x000000FF);
    Canvas view(4, 1);
    SetStretchBltMode(view.dc, COLORONCOLOR);
    EXPECT_TRUE(StretchBlt(view.dc, -2000000, 0, 4000000, 1, pair.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(view.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(view.At(3, 0), RGB(0, 0, 255));
    SetStretchBltMode(view.dc, HALFTONE); // mirrored and smooth
    EXPECT_TRUE(StretchBlt(view.dc, 4, 0, -4, 1, pair.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(view.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(view.At(3, 0), RGB(255, 0, 0));
    // Without halftone: COLORONCOLOR picks pixels, BLACKONWHITE keeps black
    // (AND of the covered pixels), WHITEONBLACK keeps white (OR).
    const std::pair<int, COLORREF> modes[] = {{BLACKONWHITE, RGB(0, 0, 0)}, {WHITEONBLACK, RGB(255, 255, 255)}};
    for (auto [mode, want] : modes) {
        SetStretchBltMode(small.dc, mode);
        StretchBlt(small.dc, 0, 0, 2, 1, stripes.dc, 0, 0, 8, 1, SRCCOPY);
        EXPECT_EQ(small.At(0, 0), want) << mode;
        EXPECT_EQ(small.At(1, 0), want) << mode;
    }
    SetStretchBltMode(small.dc, COLORONCOLOR);
    StretchBlt(small.dc, 0, 0, 2, 1, stripes.dc, 0, 0, 8, 1, SRCCOPY);
    EXPECT_TRUE(GetRValue(small.At(0, 0)) == 0 || GetRValue(small.At(0, 0)) == 255);
}

TEST(GdiBlit, TransparentBltStretchesAndKeepsKeyPixelsOut)
{
    Canvas src(2, 1);
    src.Put(0, 0, 0x00FF00FF); // magenta key
    src.Put(1, 0, 0x00102030);
    Canvas dst(4, 2, RGB(1, 1, 1));
    EXPECT_TRUE(TransparentBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, RGB(255, 0, 255)));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(dst.At(0, y), RGB(1, 1, 1));
        EXPECT_EQ(dst.At(1, y), RGB(1, 1, 1));
        EXPECT_EQ(dst.At(2, y), RGB(0x10, 0x20, 0x30));
        EXPECT_EQ(dst.At(3, y), RGB(0x10, 0x20, 0x30));
    }
    EXPECT_FALSE(TransparentBlt(dst.dc, 0, 0, 4, 2, src.dc, 1, 0, 2, 1, 0)); // source leaves its bitmap
}

// Unscaled between 32-bit bitmaps the copy runs eight pixels a step, a row
// with a rest ending on a step over its last eight, a short row one by one:
// key pixels in every part, and a key with another top byte, leave the
// destination, and nothing right of the copied width changes.
TEST(GdiBlit, AnUnscaledTransparentCopyLeavesEveryKeyPixelOut)
{
    constexpr int kW = 24;
    Canvas src(kW, 1);
    for (int x = 0; x < kW; ++x)
        src.Put(x, 0, x % 3 == 0 ? 0x00FF00FF : x == 7 ? 0xFFFF00FF : 0x00102030 + uint32_t(x));
    for (const int width : {1, 2, 5, 8, 13, 16, 21}) {
        Canvas dst(kW, 1, RGB(1, 1, 1));
        EXPECT_TRUE(TransparentBlt(dst.dc, 0, 0, width, 1, src.dc, 0, 0, width, 1, RGB(255, 0, 255)));
        for (int x = 0; x < kW; ++x) {
            const bool kept = x >= width || x % 3 == 0 || x == 7;
            EXPECT_EQ(dst.At(x, 0), kept ? RGB(1, 1, 1) : RGB(0x10, 0x20, 0x30 + x)) << x << " of " << width;
        }
    }
}

TEST(GdiBlit, AlphaBlendMatchesTheBlendFormula)
{
    struct Case {
        const char* name;
        uint32_t src;
        uint32_t dst;
        BYTE constant;
        bool perPixel;
    };
    const Case cases[] = {
        {"per-pixel half red over white", 0x80800000, 0xFFFFFFFF, 255, true},
        {"per-pixel opaque", 0xFF102030, 0xFF000000, 255, true},
        {"per-pixel transparent", 0x00000000, 0x00A0B0C0, 255, true},
        {"constant half, no per-pixel", 0x00FF0000, 0x000000FF, 128, false},
        {"constant and per-pixel", 0x80804020, 0xFF204060, 100, true},
        {"constant zero", 0xFFFFFFFF, 0x00123456, 0, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas src(1, 1), dst(1, 1);
        src.Put(0, 0, k.src);
        dst.Put(0, 0, k.dst);
        BLENDFUNCTION bf{AC_SRC_OVER, 0, k.constant, BYTE(k.perPixel ? AC_SRC_ALPHA : 0)};
        ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, bf));
        double ca = k.constant / 255.0;
        double sa = k.perPixel ? ((k.src >> 24) / 255.0) * ca : ca;
        uint32_t got = dst.Word(0, 0);
        for (int shift : {0, 8, 16}) {
            double s = (k.src >> shift) & 0xFF, d = (k.dst >> shift) & 0xFF;
            double want = s * ca + d * (1 - sa);
            EXPECT_NEAR(double((got >> shift) & 0xFF), want, 1.0) << "channel shift " << shift;
        }
        if (k.perPixel) {
            double want = (k.src >> 24) * ca + (k.dst >> 24) * (1 - sa);
            EXPECT_NEAR(double(got >> 24), want, 1.0) << "alpha";
        }
    }
}

TEST(GdiBlit, AlphaBlendStretchesAndRejectsSourcesOutsideTheBitmap)
{
    Canvas src(2, 1);
    src.Put(0, 0, 0xFF0000FF);
    src.Put(1, 0, 0xFFFF0000);
    Canvas dst(8, 1, 0);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, 2, 1, bf));
    EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 255)); // edges keep their own colour (no fading into outside pixels)
    EXPECT_EQ(dst.At(7, 0), RGB(255, 0, 0));
    EXPECT_GT(GetRValue(dst.At(5, 0)), GetRValue(dst.At(2, 0)));
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 1, 0, 2, 1, bf));
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, -2, 1, src.dc, 0, 0, 2, 1, bf));
}

TEST(GdiClip, RegionsOriginsAndSurfaceDcsLimitDrawing)
{
    Canvas c(10, 10, 0xFFFFFF);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT all{-100, -100, 100, 100};

    // A clip region in device units; the viewport origin moves drawing but not the clip.
    HRGN r = CreateRectRgn(2, 2, 5, 5);
    EXPECT_EQ(SelectClipRgn(c.dc, r), SIMPLEREGION);
    DeleteObject(r); // the DC keeps its own copy
    SetViewportOrgEx(c.dc, 3, 0, nullptr);
    RECT small{0, 0, 1, 10}; // logical x 0 lands on device x 3
    FillRect(c.dc, &small, black);
    EXPECT_EQ(c.CountNot(0xFFFFFF, RECT{0, 0, 10, 10}), 3);
    EXPECT_EQ(c.At(3, 2), RGB(0, 0, 0));
    EXPECT_EQ(c.At(3, 5), RGB(255, 255, 255));
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ExcludeClipRect(c.dc, 3, 3, 4, 4);
    FillRect(c.dc, &all, black);
    EXPECT_EQ(c.CountNot(0xFFFFFF, RECT{0, 0, 10, 10}), 8);
    EXPECT_EQ(c.At(3, 3), RGB(255, 255, 255));
    EXPECT_FALSE(PtVisible(c.dc, 3, 3));
    EXPECT_TRUE(PtVisible(c.dc, 2, 2));
    SelectClipRgn(c.dc, nullptr);

    // A surface DC: logical (0, 0) at the origin, limited to the visible region.
    HRGN vis = CreateRectRgn(4, 4, 8, 8);
    HDC s = GdiCreateSurfaceDC(c.bitmap, 4, 4, vis);
    ASSERT_NE(s, nullptr);
    HBITMAP stray = GdiCreateBitmap32(1, 1, nullptr);
    EXPECT_EQ(SelectObject(s, stray), nullptr); // stays bound
    DeleteObject(stray);
    RECT box;
    GetClipBox(s, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 4);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(s, &all, red);
    EXPECT_EQ(c.CountNot(0xFFFFFF, RECT{4, 4, 8, 8}), 16);
    EXPECT_EQ(c.At(4, 4), RGB(255, 0, 0));
    EXPECT_EQ(c.At(8, 8), RGB(255, 255, 255));
    // The application's clip stays relative to the DC origin.
    IntersectClipRect(s, 1, 1, 2, 2);
    FillRect(s, &all, black);
    EXPECT_EQ(c.At(5, 5), RGB(0, 0, 0));
    EXPECT_EQ(c.At(4, 4), RGB(255, 0, 0));
    DWORD gen = GdiGetBitmapGeneration(c.bitmap);
    GdiSetSurfaceOrigin(s, 0, 0);
    SetPixel(s, 1, 1, 0); // outside the visible region now: nothing happens
    EXPECT_EQ(c.At(1, 1), RGB(255, 255, 255));
    SelectClipRgn(s, nullptr);
    GdiSetSurfaceVisibleRgn(s, nullptr);
    SetPixel(s, 1, 1, 0);
    EXPECT_EQ(c.At(1, 1), RGB(0, 0, 0));
    EXPECT_GT(GdiGetBitmapGeneration(c.bitmap), gen);
    DeleteDC(s);
    DeleteObject(vis);
    DeleteObject(red);
}

// A plain copy between 32-bit bitmaps lands each source pixel at its place
// in every part of a clip region that leaves out rows and columns at the
// top left, and between those parts.
TEST(GdiBlit, APlainCopyKeepsEachPixelInPlaceUnderAClipOfSeveralParts)
{
    Canvas from(8, 6, 0, 32, false); // rows kept bottom up
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixel(from.dc, x, y, RGB(10 * x, 20 * y, 7));
    Canvas to(12, 10);
    HRGN clip = CreateRectRgn(3, 4, 9, 6);
    HRGN second = CreateRectRgn(5, 7, 11, 9);
    CombineRgn(clip, clip, second, RGN_OR);
    SelectClipRgn(to.dc, clip);
    EXPECT_TRUE(BitBlt(to.dc, 2, 3, 8, 6, from.dc, 0, 0, SRCCOPY));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = ((x >= 3 && x < 9 && y >= 4 && y < 6) || (x >= 5 && x < 11 && y >= 7 && y < 9)) &&
                                x - 2 < 8 && y - 3 < 6;
            EXPECT_EQ(to.At(x, y), inside ? RGB(10 * (x - 2), 20 * (y - 3), 7) : RGB(255, 255, 255)) << x << "," << y;
        }
    DeleteObject(second);
    DeleteObject(clip);
}

// Pixels written straight into a surface DC land at the DC's origin, only
// inside its visible region and clip, and each run is told its logical place;
// a bitmap of another depth takes none.
TEST(GdiBlit, WrittenPixelsKeepToTheDcsOriginVisibleRegionAndClip)
{
    Canvas c(12, 8, RGB(255, 255, 255));
    HRGN visible = CreateRectRgn(2, 1, 10, 7); // bitmap coordinates
    HRGN hole = CreateRectRgn(5, 1, 7, 7);
    CombineRgn(visible, visible, hole, RGN_DIFF); // two parts: columns 2-4 and 7-9
    HDC s = GdiCreateSurfaceDC(c.bitmap, 2, 1, visible);
    IntersectClipRect(s, 0, 0, 12, 5); // logical rows 0-4: bitmap rows 1-5
    const auto write = [](void*, uint32_t* pixels, int x, int y, int count) {
        for (int i = 0; i < count; ++i)
            pixels[i] = 0x01000000u | uint32_t((x + i) << 8) | uint32_t(y); // alpha 1, green x, blue y
    };
    const RECT area{-1, -1, 7, 9};
    GdiTakeBitmapChanges(c.bitmap);
    ASSERT_TRUE(GdiWritePixels(s, &area, write, nullptr));
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const int lx = x - 2, ly = y - 1;
            const bool drawn = (x < 5 || x >= 7) && x >= 2 && x < 10 && lx < 7 && ly >= 0 && ly < 5;
            EXPECT_EQ(c.Word(x, y), drawn ? 0x01000000u | uint32_t(lx << 8) | uint32_t(ly) : 0x00FFFFFFu)
                << x << "," << y;
        }
    const RECT changed = GdiTakeBitmapChanges(c.bitmap);
    EXPECT_TRUE(changed.left <= 2 && changed.top <= 1 && changed.right >= 9 && changed.bottom >= 6);
    DeleteDC(s);
    DeleteObject(hole);
    DeleteObject(visible);

    Canvas deep(4, 4, RGB(255, 255, 255), 24);
    EXPECT_FALSE(GdiWritePixels(deep.dc, &area, write, nullptr));
    EXPECT_EQ(deep.At(0, 0), RGB(255, 255, 255));
}
