// Objects, handles and the DIB memory layout, checked byte by byte.
#include "GdiTestUtil.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using tev::test::Canvas;

namespace {

// BITMAPINFO itself declares a single palette entry, so this layout puts room for 256 directly
// behind the header, enough for an 8-bit table. Both members start zeroed, so entries a test
// leaves unset read as black.
struct DibInfo {
    BITMAPINFOHEADER h{};
    // Entries are in blue, green, red, reserved order. With BI_BITFIELDS the first 12 bytes hold
    // the three channel masks instead of colours.
    RGBQUAD colors[256]{};
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// A positive h describes bottom-up rows and a negative one top-down rows. biSizeImage and
// biClrUsed stay 0, and the caller must fill in the palette or masks before passing the header on.
DibInfo Header(int w, int h, int bpp, DWORD compression = BI_RGB)
{
    DibInfo i;
    i.h.biSize = sizeof(BITMAPINFOHEADER);
    i.h.biWidth = w;
    i.h.biHeight = h;
    i.h.biPlanes = 1;
    i.h.biBitCount = WORD(bpp);
    i.h.biCompression = compression;
    return i;
}

} // namespace

// Rows are rounded up to a multiple of 4 bytes, so 3 pixels of 3 bytes take 12 bytes and the two
// rows 24. Both row orders run through the same checks; only the offset of the top row differs.
TEST(GdiDib, TwentyFourBitRowsArePaddedAndBottomUpRowsAreReversed)
{
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        DibInfo info = Header(3, topDown ? -2 : 2, 24);
        void* bits = nullptr;
        HBITMAP bm = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bm, nullptr);
        ASSERT_NE(bits, nullptr);
        DIBSECTION ds{};
        // The returned size proves the handle is a DIB section, since a plain bitmap has only the
        // shorter BITMAP part to give.
        ASSERT_EQ(GetObject(bm, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmWidthBytes, 12); // 9 bytes of pixels + 3 of padding
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBmih.biHeight, topDown ? -2 : 2);
        // The header passed in left this field 0, so the value is computed: 2 rows of 12 bytes.
        EXPECT_EQ(ds.dsBmih.biSizeImage, 24u);

        auto* b = static_cast<BYTE*>(bits);
        std::memset(b, 0xEE, 24); // padding must stay as it is
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        SetPixel(dc, 0, 0, RGB(1, 2, 3)); // top-left
        SetPixel(dc, 2, 1, RGB(4, 5, 6)); // bottom-right
        // Bottom-up storage begins with the lowest row, which moves the top row to offset 12.
        int topRow = topDown ? 0 : 12, bottomRow = topDown ? 12 : 0;
        // Pixels are stored blue, green, red, so RGB(1, 2, 3) appears as 3, 2, 1.
        EXPECT_EQ(b[topRow + 0], 3);
        EXPECT_EQ(b[topRow + 1], 2);
        EXPECT_EQ(b[topRow + 2], 1);
        // Column 2 starts at byte 2 * 3 = 6 of its row.
        EXPECT_EQ(b[bottomRow + 6], 6);
        EXPECT_EQ(b[bottomRow + 7], 5);
        EXPECT_EQ(b[bottomRow + 8], 4);
        RECT all{0, 0, 3, 2};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // Black writes 0 over the 9 pixel bytes, while 0xEE in the last 3 shows that the fill
        // stopped at the row's end.
        for (int row = 0; row < 2; ++row) {
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(b[row * 12 + i], 0) << row << " " << i;
            for (int i = 9; i < 12; ++i)
                EXPECT_EQ(b[row * 12 + i], 0xEE) << "padding " << row << " " << i;
        }
        // Reading a pixel back goes through the same row mapping.
        b[topRow + 3] = 0x30; // blue of (1, 0)
        EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0x30));
        // A bitmap cannot be deleted while it is selected, so the old one goes back in first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
}

// Fills are compared pixel by pixel for each length that fits, so an error at either end of a
// span, or in the switch from one group of pixels to the next, is pinned to one start, length and
// column.
TEST(GdiDib, TwentyFourBitFillsCoverTheirSpanWhateverItsStartAndLength)
{
    constexpr int kWidth = 50;
    DibInfo info = Header(kWidth, -1, 24);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bm, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    auto* b = static_cast<BYTE*>(bits);
    // These starts put the first written byte at offsets 0, 3 and 9, which differ in their
    // distance from a 4-byte boundary.
    for (int left : {0, 1, 3}) {
        // Length 0 gives an empty rectangle, which must leave the whole row at 0xEE.
        for (int length = 0; left + length <= kWidth; ++length) {
            std::memset(b, 0xEE, kWidth * 3);
            RECT span{left, 0, left + length, 1};
            FillRect(dc, &span, brush);
            for (int x = 0; x < kWidth; ++x) {
                const bool inside = x >= left && x < left + length;
                // Expected bytes are in storage order, blue first. With left 1 and length 2,
                // columns 1 and 2 match the brush, which is bytes 3 to 8.
                const BYTE want[3] = {BYTE(inside ? 0x56 : 0xEE), BYTE(inside ? 0x34 : 0xEE),
                                      BYTE(inside ? 0x12 : 0xEE)};
                ASSERT_EQ(std::memcmp(b + 3 * x, want, 3), 0) << left << "+" << length << " at " << x;
            }
        }
    }
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

TEST(GdiDib, GetDIBitsWritesTheRequestedLayout)
{
    Canvas c(3, 2, RGB(0, 0, 0));
    SetPixel(c.dc, 0, 0, RGB(10, 20, 30));
    SetPixel(c.dc, 2, 1, RGB(40, 50, 60));
    SelectObject(c.dc, c.old); // GetDIBits works on bitmaps not selected anywhere too

    DibInfo info = Header(3, 2, 24);
    // Two rows of 9 pixel bytes, each padded to 12.
    std::vector<BYTE> out(24, 0xAB);
    ASSERT_EQ(GetDIBits(c.dc, c.bitmap, 0, 2, out.data(), info.get(), DIB_RGB_COLORS), 2);
    // Bottom-up: the first stored row is the bottom of the picture.
    EXPECT_EQ(out[6], 60);
    // Bytes 6 to 8 are column 2 of the first stored row, so they hold pixel (2, 1). Bytes 12 to 14
    // begin the second stored row and hold pixel (0, 0).
    EXPECT_EQ(out[7], 50);
    EXPECT_EQ(out[8], 40);
    EXPECT_EQ(out[12], 30);
    EXPECT_EQ(out[13], 20);
    EXPECT_EQ(out[14], 10);

    // A query with no buffer describes the bitmap.
    DibInfo q{};
    // Only the size is set. A zero bit count together with the null buffer asks for the header to
    // be filled in rather than for pixels.
    q.h.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_NE(GetDIBits(c.dc, c.bitmap, 0, 2, nullptr, q.get(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(q.h.biWidth, 3);
    EXPECT_EQ(q.h.biBitCount, 32);
    // Here 24 comes from 3 pixels * 4 bytes * 2 rows with no padding; that it equals the size of
    // the padded 24-bit buffer above is a coincidence.
    EXPECT_EQ(q.h.biSizeImage, 24u);
    c.old = SelectObject(c.dc, c.bitmap);
}

// Each case goes through two routes, StretchDIBits into a selected bitmap and SetDIBits into one
// that is not selected, and both must produce the same four colours.
TEST(GdiDib, SetDIBitsAndStretchDIBitsReadEveryDepth)
{
    // One row of four pixels per depth; expected colours left to right.
    struct Case {
        int bpp;
        DWORD compression;
        // Packed pixels start at the high bits: 0xA0 is 1010 and selects entries 1, 0, 1, 0, while
        // 0x12, 0x30 at 4 bits selects 1, 2, 3, 0.
        std::vector<BYTE> row;
        // Entries are blue first, so {0, 0, 255, 0} is red. Depths above 8 leave this empty.
        std::vector<RGBQUAD> table;
        std::vector<DWORD> masks;
        COLORREF expect[4];
    };
    // clang-format off
    std::vector<Case> cases = {
        {1, BI_RGB, {0xA0, 0, 0, 0}, {{0, 0, 255, 0}, {0, 255, 0, 0}}, {}, {RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 0, 0)}},
        {4, BI_RGB, {0x12, 0x30, 0, 0}, {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}}, {},
         {RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 0, 0)}},
        {8, BI_RGB, {2, 1, 0, 2}, {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}, {},
         {RGB(9, 8, 7), RGB(6, 5, 4), RGB(3, 2, 1), RGB(9, 8, 7)}},
        // 5-5-5: red 0x7C00, green 0x03E0, blue 0x001F.
        {16, BI_RGB, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}, {}, {},
         {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)}},
        // 5-6-5 through bit fields.
        {16, BI_BITFIELDS, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x00, 0x00}, {}, {0xF800, 0x07E0, 0x001F},
         {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 0)}},
        {24, BI_RGB, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {}, {RGB(3, 2, 1), RGB(6, 5, 4), RGB(9, 8, 7), RGB(12, 11, 10)}},
        {32, BI_RGB, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0}, {}, {},
         {RGB(3, 2, 1), RGB(6, 5, 4), RGB(9, 8, 7), RGB(12, 11, 10)}},
    };
    // clang-format on
    for (const auto& k : cases) {
        SCOPED_TRACE("bpp " + std::to_string(k.bpp));
        DibInfo info = Header(4, 1, k.bpp, k.compression);
        for (size_t i = 0; i < k.table.size(); ++i)
            info.colors[i] = k.table[i];
        // The count limits the palette to the entries given. For the depths without a table it is
        // 0.
        info.h.biClrUsed = DWORD(k.table.size());
        // The three masks sit directly behind the header, where a palette would otherwise be. The
        // case that has masks has no table, so nothing is overwritten.
        if (!k.masks.empty())
            std::memcpy(info.colors, k.masks.data(), 12);
        // 16 bytes hold four pixels at the deepest format, 32 bits, so one buffer size serves all
        // cases.
        std::vector<BYTE> bits = k.row;
        bits.resize(16, 0);

        // No case expects RGB(1, 1, 1), so a pixel that was never written cannot pass by chance.
        Canvas a(4, 1, RGB(1, 1, 1));
        EXPECT_EQ(StretchDIBits(a.dc, 0, 0, 4, 1, 0, 0, 4, 1, bits.data(), info.get(), DIB_RGB_COLORS, SRCCOPY), 1);
        Canvas b(4, 1, RGB(1, 1, 1));
        SelectObject(b.dc, b.old);
        // No DC is needed because DIB_RGB_COLORS takes its colours from the header's own table.
        // The result counts the rows set.
        EXPECT_EQ(SetDIBits(nullptr, b.bitmap, 0, 1, bits.data(), info.get(), DIB_RGB_COLORS), 1);
        b.old = SelectObject(b.dc, b.bitmap);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(a.At(x, 0), k.expect[x]) << "StretchDIBits x=" << x;
            EXPECT_EQ(b.At(x, 0), k.expect[x]) << "SetDIBits x=" << x;
        }
    }
}

// A 24-bit row copied into 32 bits: whole groups of sixteen and of four
// pixels and the rest, from a source column past the first, with no alpha
// left behind and nothing written past the copied columns.
TEST(GdiDib, TwentyFourBitPixelsCopyIntoThirtyTwoBitsWhateverTheirCount)
{
    // Two columns are left out, so the copied counts are 2, 7, 9, 10, 11, 16, 33, 34 and 51. That
    // covers less than a group of four, exactly sixteen, and sixteens with a remainder, such as 51
    // = 3 * 16 + 3.
    for (const int width : {4, 9, 11, 12, 13, 18, 35, 36, 53}) {
        SCOPED_TRACE(width);
        DibInfo info = Header(width, 1, 24);
        // The stride is rounded up to a multiple of 4: width 9 needs 27 bytes and gets 28.
        std::vector<BYTE> bits(size_t((3 * width + 3) & ~3), 0);
        // Each byte of the row gets a different value, so a shifted column or swapped channel
        // shows. The largest, 4 * 52 + 3 = 211, still fits in a byte.
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                bits[size_t(3 * x + k)] = BYTE(4 * x + k + 1);
        // The extra column on the right catches writes past the end, as columns 0 and 1 do on the
        // left.
        Canvas c(width + 1, 1, RGB(200, 200, 200));
        // Source columns 1..width-2 to destination columns 2..width-1.
        const int copied = width - 2;
        EXPECT_EQ(
            StretchDIBits(c.dc, 2, 0, copied, 1, 1, 0, copied, 1, bits.data(), info.get(), DIB_RGB_COLORS, SRCCOPY), 1);
        for (const int x : {0, 1, width})
            EXPECT_EQ(c.At(x, 0), RGB(200, 200, 200)) << x;
        for (int x = 2; x < width; ++x) {
            // Destination column 2 reads source column 1, whose bytes 5, 6, 7 become RGB(7, 6, 5).
            const int source = x - 1;
            EXPECT_EQ(c.At(x, 0), RGB(4 * source + 3, 4 * source + 2, 4 * source + 1)) << x;
            EXPECT_EQ(c.Word(x, 0) >> 24, 0u) << x;
        }
    }
}

TEST(GdiDib, StretchDIBitsCountsSourceRowsFromTheBottomOfABottomUpPicture)
{
    // 1 x 4 bottom-up: stored rows (first = bottom) 10, 20, 30, 40.
    DibInfo info = Header(1, 4, 32);
    // The small values land in the lowest byte of each 32-bit pixel, which is blue; the checks
    // mask with 0xFF to read just that.
    uint32_t px[4] = {10, 20, 30, 40};
    Canvas c(1, 2, 0);
    // Source y 1 from the bottom, 2 rows: the rows holding 20 (lower) and 30 (upper).
    StretchDIBits(c.dc, 0, 0, 1, 2, 0, 1, 1, 2, px, info.get(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(c.Word(0, 0) & 0xFF, 30u);
    EXPECT_EQ(c.Word(0, 1) & 0xFF, 20u);
    // Top-down pictures count from the top.
    info.h.biHeight = -4;
    // The same buffer and arguments now select the second and third rows from the top, so 20 comes
    // out above 30.
    StretchDIBits(c.dc, 0, 0, 1, 2, 0, 1, 1, 2, px, info.get(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(c.Word(0, 0) & 0xFF, 20u);
    EXPECT_EQ(c.Word(0, 1) & 0xFF, 30u);
}

// Device-dependent rows are padded to 2 bytes, not to 4 as DIB rows are, so the 3 bits of a row
// occupy 2 bytes.
TEST(GdiDib, BitmapBitsUseWordAlignedDeviceRows)
{
    // A 3 x 2 monochrome bitmap: rows of 2 bytes.
    BYTE bits[4] = {0xA0, 0x00, 0x40, 0x00};
    HBITMAP mono = CreateBitmap(3, 2, 1, 1, bits);
    BITMAP bm{};
    ASSERT_EQ(GetObject(mono, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidthBytes, 2);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // Unlike a DIB section, this bitmap exposes no pointer to its pixels; they are read by copying
    // through GetBitmapBits.
    EXPECT_EQ(bm.bmBits, nullptr);
    BYTE back[4] = {};
    EXPECT_EQ(GetBitmapBits(mono, sizeof back, back), 4);
    // Only the first byte of each row carries pixels: 0xA0 is set, clear, set and 0x40 is clear,
    // set, clear.
    EXPECT_EQ(back[0], 0xA0);
    EXPECT_EQ(back[2], 0x40);
    DeleteObject(mono);
}

// Threads making, reading and deleting objects at once each see their own
// objects whole, and the table counts every one back out.
TEST(GdiObjects, TheHandleTableServesSeveralThreadsAtOnce)
{
    // Other objects may already exist, so the final count is compared with this baseline and not
    // with zero.
    const DWORD before = GdiGetObjectCount();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int n = 0; n < 4; ++n)
        threads.emplace_back([n, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                // The colour is unique to the thread and iteration: n in red, i in green and blue,
                // where i = 1999 gives 207 and 7. A handle that reached another thread's brush
                // would therefore report the wrong colour.
                const COLORREF colour = RGB(n, i % 256, i / 256);
                HBRUSH brush = CreateSolidBrush(colour);
                LOGBRUSH lb{};
                if (GetObject(brush, sizeof lb, &lb) != int(sizeof lb) || lb.lbColor != colour)
                    ++wrong;
                // The handle must be dead at once, even if another thread has already created an
                // object in the freed slot.
                if (!DeleteObject(brush) || GetObjectType(brush) != 0)
                    ++wrong;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(GdiGetObjectCount(), before);
}

TEST(GdiObjects, HandlesDieWithTheirObjectAndAreNotReused)
{
    DWORD before = GdiGetObjectCount();
    HBRUSH a = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(GetObjectType(a), OBJ_BRUSH);
    LOGBRUSH lb{};
    EXPECT_EQ(GetObject(a, sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_EQ(GetObjectType(a), 0u);
    // A second delete must fail and must not touch whatever occupies the slot later.
    EXPECT_FALSE(DeleteObject(a));
    HBRUSH b = CreateSolidBrush(0);
    EXPECT_NE(b, a); // the slot is reused under a new generation
    // The stale handle stays dead although a new brush now exists.
    EXPECT_EQ(GetObjectType(a), 0u);
    DeleteObject(b);
    EXPECT_EQ(GdiGetObjectCount(), before);

    // Stock objects survive DeleteObject.
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    // The call reports success but leaves the shared object alone.
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetObjectType(white), OBJ_BRUSH);
}

TEST(GdiObjects, SelectionRulesOfBitmapsAndDrawingObjects)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
    // A fresh memory DC holds a monochrome bitmap, so compatible bitmaps are monochrome.
    HBITMAP monoCompat = CreateCompatibleBitmap(dc, 4, 4);
    BITMAP bm{};
    GetObject(monoCompat, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);

    HBITMAP colour = GdiCreateBitmap32(4, 4, nullptr);
    // The bitmap that was in the DC has to be kept, because selecting it back is how colour is
    // released further down.
    HGDIOBJ stockBitmap = SelectObject(dc, colour);
    EXPECT_NE(stockBitmap, nullptr);
    // The same call now gives 32 bits, since compatibility follows the bitmap currently selected,
    // not the DC itself.
    HBITMAP compat = CreateCompatibleBitmap(dc, 4, 4);
    GetObject(compat, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidthBytes, 16);

    // A selected bitmap cannot be deleted nor selected into a second DC.
    EXPECT_FALSE(DeleteObject(colour));
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, colour), nullptr);

    // Pens, brushes and fonts return the previous selection.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, oldPen), pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), colour);

    // This order matters: the same DeleteObject call failed above and succeeds once colour is out
    // of the DC.
    SelectObject(dc, stockBitmap);
    EXPECT_TRUE(DeleteObject(colour));
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(monoCompat), static_cast<HGDIOBJ>(compat), static_cast<HGDIOBJ>(pen)})
        EXPECT_TRUE(DeleteObject(o));
    DeleteDC(other);
    DeleteDC(dc);
}

TEST(GdiObjects, SaveAndRestoreBringBackSelectionsColoursAndClip)
{
    Canvas c(8, 8, 0xFFFFFF);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    int level = SaveDC(c.dc);
    EXPECT_EQ(level, 1);
    HGDIOBJ prev = SelectObject(c.dc, red);
    SetTextColor(c.dc, RGB(1, 2, 3));
    // Logical (0, 0) is now device (2, 2), so the clip set next covers the single device pixel (2,
    // 2).
    SetViewportOrgEx(c.dc, 2, 2, nullptr);
    IntersectClipRect(c.dc, 0, 0, 1, 1);
    SaveDC(c.dc);
    SetBkColor(c.dc, RGB(9, 9, 9));
    // -1 undoes just the latest save. The background colour reverts, while the text colour, set
    // before that save, stays.
    EXPECT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(GetBkColor(c.dc), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(c.dc), RGB(1, 2, 3));
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    // The box is reported in logical coordinates, hence 0 to 1 although the device pixel is at 2.
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 1);
    // A positive argument names a saved level, so this goes back to the state before the brush,
    // text colour, origin and clip changed.
    EXPECT_TRUE(RestoreDC(c.dc, level));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), prev);
    EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    // 8 shows that both the clip and the origin are back; with the origin still at 2 the right
    // edge would read 6.
    EXPECT_EQ(box.right, 8);
    EXPECT_FALSE(RestoreDC(c.dc, 1)); // nothing saved any more
    DeleteObject(red);
}

TEST(GdiDib, SetDIBitsToDeviceDrawsBottomUpRowsUpright)
{
    // 2 x 3 bottom-up 24-bit: stored rows bottom (1), middle (2), top (3); stride 8.
    DibInfo info = Header(2, 3, 24);
    BYTE bits[24] = {};
    // Each row of 6 pixel bytes is padded to 8. Only the third byte of a pixel, red, is set, to
    // the stored row's number plus one.
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 2; ++x)
            bits[row * 8 + x * 3 + 2] = BYTE(row + 1); // red channel
    Canvas c(2, 3, 0);
    EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 2, 3, 0, 0, 0, 3, bits, info.get(), DIB_RGB_COLORS), 3);
    EXPECT_EQ(c.At(0, 0), RGB(3, 0, 0));
    EXPECT_EQ(c.At(1, 1), RGB(2, 0, 0));
    EXPECT_EQ(c.At(0, 2), RGB(1, 0, 0));
    // One row at a time, as a per-row copy does: scan line 1 (the middle) to y = 0.
    Canvas one(2, 1, 0);
    // The source y of 1 counts from the bottom here, as the header is bottom-up.
    SetDIBitsToDevice(one.dc, 0, 0, 2, 1, 0, 1, 0, 3, bits, info.get(), DIB_RGB_COLORS);
    EXPECT_EQ(one.At(0, 0), RGB(2, 0, 0));
    // A header longer than any known version, its palette behind it.
    struct {
        BITMAPINFOHEADER h;
        BYTE more[1200];
        RGBQUAD colors[2];
    } longer{};
    longer.h = Header(2, 1, 1).h;
    // The palette is found by biSize, here 40 + 1200 bytes. Reading it right behind the basic
    // fields would find zeros, and pixel 1 would come out black.
    longer.h.biSize = sizeof longer.h + sizeof longer.more;
    longer.colors[1] = RGBQUAD{5, 6, 7, 0};
    // The top two bits are 0 and 1, so the pixels use entries 0 and 1; {5, 6, 7, 0} is blue first
    // and reads as RGB(7, 6, 5).
    const BYTE mono[4] = {0x40};
    Canvas two(2, 1, 0);
    EXPECT_EQ(
        SetDIBitsToDevice(two.dc, 0, 0, 2, 1, 0, 0, 0, 1, mono, reinterpret_cast<BITMAPINFO*>(&longer), DIB_RGB_COLORS),
        1);
    EXPECT_EQ(two.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(two.At(1, 0), RGB(7, 6, 5));
}

TEST(GdiObjects, PalettesAreKeptAndQueried)
{
    // LOGPALETTE declares one entry, so two more follow it to make room for the three that
    // palNumEntries announces.
    struct {
        LOGPALETTE lp;
        PALETTEENTRY more[2];
    } pal{};
    pal.lp.palVersion = 0x300;
    pal.lp.palNumEntries = 3;
    PALETTEENTRY* e = pal.lp.palPalEntry;
    e[0] = {0, 0, 0, 0};
    e[1] = {255, 0, 0, 0};
    e[2] = {0, 0, 255, 0};
    HPALETTE p = CreatePalette(&pal.lp);
    ASSERT_NE(p, nullptr);
    // Asking for no entries with a null buffer returns the size of the palette.
    EXPECT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 3u);
    // Squared distance decides: red is 55² + 10² + 10² = 3225 away, black 40200.
    EXPECT_EQ(GetNearestPaletteIndex(p, RGB(200, 10, 10)), 1u);
    Canvas c(1, 1);
    EXPECT_NE(SelectPalette(c.dc, p, FALSE), nullptr);
    EXPECT_EQ(RealizePalette(c.dc), 0u);
    DeleteObject(p);
}

TEST(GdiDib, DrawingIntoIndexedAndSixteenBitSections)
{
    // 8 bits with a three-colour table: colours map to the nearest entry.
    DibInfo i8 = Header(4, -1, 8);
    i8.colors[0] = {0, 0, 0, 0};
    i8.colors[1] = {0, 0, 255, 0};
    i8.colors[2] = {255, 255, 255, 0};
    i8.h.biClrUsed = 3;
    void* bits8 = nullptr;
    HBITMAP b8 = CreateDIBSection(nullptr, i8.get(), DIB_RGB_COLORS, &bits8, nullptr, 0);
    ASSERT_NE(b8, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b8);
    HBRUSH red = CreateSolidBrush(RGB(230, 20, 10));
    // Columns 1 and 2 are filled; 0 and 3 keep index 0, so both edges are checked.
    RECT r{1, 0, 3, 1};
    FillRect(dc, &r, red);
    auto* p8 = static_cast<BYTE*>(bits8);
    EXPECT_EQ(p8[0], 0);
    EXPECT_EQ(p8[1], 1);
    EXPECT_EQ(p8[2], 1);
    EXPECT_EQ(p8[3], 0);
    // Reading back gives the table's red, not the brush's RGB(230, 20, 10), because only the index
    // is stored.
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));

    // 4 bits: the left pixel is the high nibble.
    DibInfo i4 = Header(3, -1, 4);
    i4.colors[0] = {0, 0, 0, 0};
    // Entry 5 is the only white one and the rest are black, so both bright pixels below must store
    // index 5.
    i4.colors[5] = {255, 255, 255, 0};
    i4.h.biClrUsed = 16;
    void* bits4 = nullptr;
    HBITMAP b4 = CreateDIBSection(nullptr, i4.get(), DIB_RGB_COLORS, &bits4, nullptr, 0);
    SelectObject(dc, b4);
    SetPixel(dc, 0, 0, RGB(255, 255, 255));
    SetPixel(dc, 2, 0, RGB(250, 250, 250));
    // Pixel 0 fills the high nibble and pixel 1 stays 0. In the next byte pixel 2 is the high
    // nibble, and the low one lies outside the picture.
    EXPECT_EQ(static_cast<BYTE*>(bits4)[0], 0x50);
    EXPECT_EQ(static_cast<BYTE*>(bits4)[1], 0x50);

    // 16 bits 5-6-5: fills pack the colour; an alpha blend goes through pixman.
    DibInfo i16 = Header(2, -1, 16, BI_BITFIELDS);
    DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(i16.colors, masks, sizeof masks);
    void* bits16 = nullptr;
    HBITMAP b16 = CreateDIBSection(nullptr, i16.get(), DIB_RGB_COLORS, &bits16, nullptr, 0);
    SelectObject(dc, b16);
    RECT all{0, 0, 2, 1};
    FillRect(dc, &all, red);
    uint16_t px;
    std::memcpy(&px, bits16, 2);
    // Low bits are dropped to fit 5, 6 and 5 bits: 28, 5 and 1, which pack to 0xE0A1.
    EXPECT_EQ(px, uint16_t(((230 >> 3) << 11) | ((20 >> 2) << 5) | (10 >> 3)));
    Canvas white(2, 1, RGB(255, 255, 255));
    // The constant 128 is about half of 255, and the final 0 means the source's own alpha is not
    // used.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
    EXPECT_TRUE(AlphaBlend(dc, 0, 0, 2, 1, white.dc, 0, 0, 2, 1, bf));
    COLORREF mixed = GetPixel(dc, 0, 0);
    // The tolerance of 8 is one step of a 5-bit channel, which absorbs rounding in the blend and
    // in the packing.
    EXPECT_NEAR(GetRValue(mixed), (230 + 255) / 2, 8);
    EXPECT_NEAR(GetGValue(mixed), (20 + 255) / 2, 8);

    SelectObject(dc, old);
    DeleteDC(dc);
    for (HGDIOBJ o :
         {static_cast<HGDIOBJ>(b8), static_cast<HGDIOBJ>(b4), static_cast<HGDIOBJ>(b16), static_cast<HGDIOBJ>(red)})
        EXPECT_TRUE(DeleteObject(o));
}

TEST(GdiDib, FillsOfBottomUpThirtyTwoBitSectionsStartAtTheLastStoredRow)
{
    DibInfo info = Header(3, 3, 32);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    RECT top{0, 0, 3, 1};
    FillRect(dc, &top, b);
    const auto* p = static_cast<const uint32_t*>(bits);
    // The top row is stored last, at indices 6 to 8. Each pixel reads as 0x00RRGGBB, the reverse
    // byte order of the COLORREF that RGB builds.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(p[i], i >= 6 ? 0x010203u : 0u) << i;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
    DeleteObject(b);
}

TEST(GdiDib, AViewDrawsIntoTheCallersPixelsInPlaceAndLeavesThemWhenDeleted)
{
    DibInfo info = Header(5, 3, 24); // bottom-up rows of 16 bytes
    std::vector<BYTE> pixels(16 * 3, 0xAB);
    ASSERT_EQ(GdiCreateDibView(info.get(), nullptr), nullptr);
    HBITMAP view = GdiCreateDibView(info.get(), pixels.data());
    ASSERT_NE(view, nullptr);
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(view, sizeof ds, &ds), int(sizeof ds));
    // The same address means the bitmap works on the vector's memory, so the vector must outlive
    // the view.
    EXPECT_EQ(ds.dsBm.bmBits, pixels.data());
    EXPECT_EQ(ds.dsBmih.biHeight, 3);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, view);
    EXPECT_EQ(GetPixel(dc, 4, 2), RGB(0xAB, 0xAB, 0xAB)); // nothing cleared
    SetPixel(dc, 1, 0, RGB(10, 20, 30));
    RECT r{3, 2, 5, 3};
    GdiFillSolidRect(dc, &r, RGB(1, 2, 3));
    SelectObject(dc, old);
    DeleteDC(dc);
    // The vector is read after this delete, so the checks below also show that its memory was left
    // in place.
    EXPECT_TRUE(DeleteObject(view));
    // The top row is the last one stored.
    EXPECT_EQ((std::vector<BYTE>(pixels.begin() + 32 + 3, pixels.begin() + 32 + 6)), (std::vector<BYTE>{30, 20, 10}));
    // Picture row 2 is the first one stored, and columns 3 and 4 are its bytes 9 to 14.
    EXPECT_EQ((std::vector<BYTE>(pixels.begin() + 9, pixels.begin() + 15)), (std::vector<BYTE>{3, 2, 1, 3, 2, 1}));
    // Exactly 3 bytes from SetPixel and 6 from the fill may differ. Padding is counted too, so a
    // write into it would lower the total.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), BYTE{0xAB}), 48 - 9);
}

// Every new bitmap reads as zero: one in memory a deleted bitmap was drawn
// on, and one that takes over the drawn pixels of the bitmap it resizes.
TEST(GdiDib, ANewBitmapReadsAsZeroWhateverItsMemoryHeldBefore)
{
    // Only bytes that hold pixels are examined, row by row; padding up to the pitch is not part of
    // the promise.
    const auto allZero = [](const GdiPixelBuffer& px) {
        for (int y = 0; y < px.height; ++y) {
            const BYTE* row = px.rows + ptrdiff_t(y) * px.pitch;
            if (std::any_of(row, row + ptrdiff_t(px.width) * px.bitCount / 8, [](BYTE b) { return b != 0; }))
                return false;
        }
        return true;
    };
    // Filling with a nonzero pattern makes leftovers visible if the next bitmap is given the same
    // memory.
    const auto drawn = [](GdiPixelBuffer& px) {
        for (int y = 0; y < px.height; ++y)
            std::memset(px.rows + ptrdiff_t(y) * px.pitch, 0xA5, size_t(px.width) * px.bitCount / 8);
    };
    // Small ones come from the heap, large ones from fresh pages.
    for (int side : {16, 600}) {
        SCOPED_TRACE(side);
        GdiPixelBuffer px{};
        HBITMAP bitmap = GdiCreateBitmap32(side, side, &px);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_TRUE(allZero(px));
        drawn(px);
        // Smaller, but within the block: the drawn block is taken over.
        HBITMAP resized = GdiResizeBitmap32(bitmap, side - 2, side - 1, &px);
        ASSERT_NE(resized, nullptr);
        EXPECT_EQ(px.width, side - 2);
        EXPECT_TRUE(allZero(px));
        drawn(px);
        // Only the resized handle is deleted, as the first one's block has passed to it.
        ASSERT_TRUE(DeleteObject(resized));

        // Each round draws over its bitmap before deleting it, so the next allocation may well
        // receive dirty memory. Plain bitmaps and DIB sections are checked in turn at each depth.
        for (int bpp : {1, 8, 24, 32}) {
            SCOPED_TRACE(bpp);
            HBITMAP compatible = CreateBitmap(side, side, 1, UINT(bpp), nullptr);
            ASSERT_TRUE(GdiGetBitmapPixels(compatible, &px));
            EXPECT_TRUE(allZero(px));
            drawn(px);
            ASSERT_TRUE(DeleteObject(compatible));
            DibInfo info = Header(side, side, bpp);
            void* bits = nullptr;
            HBITMAP section = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
            ASSERT_TRUE(GdiGetBitmapPixels(section, &px));
            EXPECT_TRUE(allZero(px));
            drawn(px);
            ASSERT_TRUE(DeleteObject(section));
        }
    }
}
