/*
 * Takes device-independent pictures from loading through conversion, copying and scaling to
 * drawing. The file tests share one folder of generated pictures, whose raw colour dumps serve as
 * expected values, and the others build small pictures in memory. Results are read back from the
 * pixels or from a canvas drawn on. Pixel coordinates count from the top row however the rows are
 * stored, and rows are padded to a multiple of 4 bytes.
 */
#include "PictureTestUtil.h"
#include "gui/core/DIBLoaders.h"
#include "platform/user/Resources.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using tev::test::FillPicture;
using tev::test::PictureCanvas;
using tev::test::TempDir;

namespace {

// A file that cannot be opened gives an empty vector and no error, which is why the depth test
// checks the size before it indexes.
std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(f), {});
}

// A Python script generates the pictures once for the whole suite, so the tests share the folder
// and any file written into it. New files therefore need names that the generated ones do not use.
class PictureFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        auto r = tev::test::RunPythonScript("gui/core/make_pictures.py", {s_dir->Path().string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // Only joins the path, so it serves for files still to be written as well as for generated
    // ones.
    static std::string File(const std::string& name) { return (*s_dir) / name; }
    static TempDir* s_dir;
};
TempDir* PictureFiles::s_dir = nullptr;

TEST_F(PictureFiles, BmpOfEveryDepthLoadsToTheExpectedColours)
{
    struct Case {
        const char* name;
        int bits;
    };
    // At 7 pixels wide, the 24-bit rows need padding (21 bytes become 24) and the 1-bit and 4-bit
    // rows end inside a byte.
    const Case cases[] = {{"rgb24", 24}, {"rgb24_topdown", 24}, {"rgb32", 32},  {"pal1", 1},   {"pal4", 4},
                          {"pal8", 8},   {"core8", 8},          {"rgb555", 16}, {"rgb565", 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZQ_DIB dib;
        ASSERT_EQ(dib.LoadFile(File(std::string(c.name) + ".bmp").c_str()), 1);
        EXPECT_EQ(dib.GetBitCount(), c.bits);
        EXPECT_EQ(dib.GetWidth(), 7);
        EXPECT_EQ(dib.GetHeight(), 5);
        // The other depths become 24 bits first, so this also checks how palettes and bit fields
        // are expanded.
        if (c.bits != 24 && c.bits != 32) {
            ASSERT_EQ(dib.ConvertTo(24), 1);
        }
        auto expected = ReadBytes(File(std::string(c.name) + ".rgb"));
        ASSERT_EQ(expected.size(), 7u * 5 * 3);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                // The dump has no padding and starts with the top row: pixel (2, 1) lies at (7 +
                // 2) * 3 = 27.
                const BYTE* e = &expected[(size_t(y) * 7 + x) * 3];
                ASSERT_EQ(dib.GetPixelColorAt(x, y), RGB(e[0], e[1], e[2])) << x << "," << y;
            }
    }
}

TEST_F(PictureFiles, BmpHeadersAreKeptAndBrokenFilesFail)
{
    CZQ_DIB core;
    ASSERT_EQ(core.LoadBMP(File("core8.bmp").c_str()), 1);
    // The old core header has only 12 bytes and three-byte palette entries. Loading widens it to
    // the 40-byte form, writes out the colour count and sets each entry's added fourth byte to 0.
    EXPECT_EQ(core.GetHeader()->bmiHeader.biSize, 40u);
    EXPECT_EQ(core.GetHeader()->bmiHeader.biClrUsed, 256u);
    EXPECT_EQ(core.GetHeader()->bmiColors[1].rgbReserved, 0);

    CZQ_DIB topDown;
    ASSERT_EQ(topDown.LoadBMP(File("rgb24_topdown.bmp").c_str()), 1);
    // The negative height marks top-down rows and stays in the header, while GetHeight reports 5.
    EXPECT_EQ(topDown.GetHeader()->bmiHeader.biHeight, -5);

    // A size field smaller than the pixel offset, a wrong magic and a cut file.
    auto bytes = ReadBytes(File("rgb24.bmp"));
    auto write = [&](const std::string& name, std::vector<BYTE> b) {
        std::ofstream(File(name), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
        return File(name);
    };
    auto small = bytes;
    // Bytes 2 to 5 of a BMP hold the file size, low byte first. A size of 10 would end the file
    // before its own pixels begin.
    small[2] = 10;
    small[3] = small[4] = small[5] = 0;
    auto magic = bytes;
    magic[0] = 'X';
    auto cut = bytes;
    // A row takes 24 bytes, so losing 10 leaves the last stored row incomplete.
    cut.resize(cut.size() - 10);
    CZQ_DIB dib;
    // Starts from a 32-bit picture because the damaged files are 24-bit, so a replaced picture
    // would show in the bit count.
    ASSERT_EQ(dib.LoadBMP(File("rgb32.bmp").c_str()), 1);
    for (const auto& path : {write("small.bmp", small), write("magic.bmp", magic), write("cut.bmp", cut)}) {
        EXPECT_EQ(dib.LoadBMP(path.c_str()), 0) << path;
        EXPECT_EQ(dib.GetBitCount(), 32) << "a failed load keeps the previous picture";
    }
}

// Each of these once made a loader allocate gigabytes before reading a pixel
// or keep a pixel buffer shorter than its header says.
TEST_F(PictureFiles, HeadersAskingMoreThanTheFileOrTheLimitHoldsAreRefused)
{
    const char* damaged[] = {"bmp/claims-4gb-of-rle-pixels.bmp", "bmp/unknown-compression-short-pixels.bmp",
                             "bmp/stride-overflows.bmp",         "bmp/image-size-overflows.bmp",
                             "png/million-by-million.png",       "png/text-chunk-claims-2gb.png",
                             "jpeg/frame-65500-square.jpg",      "jpeg/ends-before-its-rows.jpg"};
    for (const char* name : damaged) {
        CZQ_DIB dib;
        EXPECT_EQ(dib.LoadFile(tev::test::FuzzRegressionInput(name).c_str()), 0) << name;
        EXPECT_TRUE(dib.IsEmpty()) << name;
    }
    struct Size {
        int64_t width, height;
        int bits;
        uint64_t bytes;
    };
    // The result is the padded row size times the height, and 0 means refused. 13000 square needs
    // 507,000,000 bytes and passes, 14000 square needs 588,000,000 and does not. A width of
    // 0x40000001 at 4 bytes per pixel would wrap to 4 in 32 bits, so the product must be formed in
    // a wider type.
    const Size sizes[] = {{7, 5, 24, 24 * 5},    {7, 5, 1, 4 * 5},       {13000, 13000, 24, 39000ull * 13000},
                          {14000, 14000, 24, 0}, {0x40000001, 2, 32, 0}, {0, 5, 24, 0},
                          {5, -1, 24, 0},        {5, 5, 12, 0}};
    for (const Size& z : sizes)
        EXPECT_EQ(CheckedDibImageBytes(z.width, z.height, z.bits), z.bytes) << z.width << " x " << z.height;
}

TEST_F(PictureFiles, PngWithAlphaLoadsPremultipliedAndDrawsBlended)
{
    CZQ_DIB png;
    ASSERT_EQ(png.LoadFile(File("alpha.PNG").c_str()), 0) << "no such file (case matters on disk)";
    ASSERT_EQ(png.LoadFile(File("alpha.png").c_str()), 1);
    EXPECT_EQ(png.GetBitCount(), 32);
    EXPECT_TRUE(png.HasAlpha());
    auto expected = ReadBytes(File("alpha.rgba"));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            // The dump holds red, green, blue, alpha, while the picture stores blue, green, red,
            // alpha, so index 0 is compared with index 2.
            const BYTE* e = &expected[(size_t(y) * 7 + x) * 4];
            const BYTE* p = png.GetRowAddress(y) + x * 4;
            ASSERT_EQ(p[3], e[3]);
            // The division cuts the fraction: a red of 200 with alpha 15 is stored as 3000 / 255 =
            // 11.
            ASSERT_EQ(p[2], e[0] * e[3] / 255) << "red premultiplied at " << x << "," << y;
            ASSERT_EQ(p[0], e[2] * e[3] / 255);
        }
    // Draw blends over the white canvas with per-pixel alpha.
    PictureCanvas canvas(7, 5);
    png.Draw(canvas.dc, 0, 0, SRCCOPY);
    // With alpha 15 the white canvas contributes 255 - 15 = 240, and the stored red is added
    // without being multiplied again.
    const BYTE* e = &expected[(size_t(2) * 7 + 6) * 4]; // alpha 15
    COLORREF c = canvas.At(6, 2);
    EXPECT_NEAR(GetRValue(c), e[0] * e[3] / 255 + (255 - e[3]), 2);

    // Calling this loader directly with 0 gives a 24-bit picture without alpha, while LoadFile on
    // the same file keeps the alpha.
    zqlibs::graphics::CZQ_DIBLoaderFromGDIPlus plain(File("alpha.png"), 0);
    CZQ_DIB opaque;
    ASSERT_EQ(opaque.Load(plain), 1);
    EXPECT_EQ(opaque.GetBitCount(), 24);
    EXPECT_FALSE(opaque.HasAlpha());
}

TEST_F(PictureFiles, JpegLoadsBottomUpWithPaddedRowsAndSavedJpegReadsBack)
{
    CZQ_DIB jpg;
    ASSERT_EQ(jpg.LoadFile(File("blocks.JPG").c_str()), 0);
    ASSERT_EQ(jpg.LoadFile(File("blocks.jpg").c_str()), 1);
    EXPECT_EQ(jpg.GetBitCount(), 24);
    EXPECT_FALSE(jpg.HasAlpha());
    EXPECT_EQ(jpg.GetWidth(), 641);
    EXPECT_EQ(jpg.GetHeader()->bmiHeader.biHeight, 48);
    // 641 pixels take 1923 bytes, and one byte of padding brings that to 1924, a multiple of 4.
    EXPECT_EQ(jpg.GetStride(), 641 * 3 + 1);
    // JPEG does not keep exact colours, so each channel may differ by up to 11.
    auto near = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) < 12 && std::abs(GetGValue(a) - GetGValue(b)) < 12 &&
               std::abs(GetBValue(a) - GetBValue(b)) < 12;
    };
    EXPECT_TRUE(near(jpg.GetPixelColorAt(10, 5), RGB(200, 30, 30)));
    EXPECT_TRUE(near(jpg.GetPixelColorAt(600, 5), RGB(30, 30, 200)));
    EXPECT_TRUE(near(jpg.GetPixelColorAt(300, 40), RGB(30, 200, 30)));

    std::string out = File("saved.jpg");
    ASSERT_EQ(jpg.SaveJPG(out.c_str(), 0.9f), 1);
    // A separate script reads the saved file, so an error shared by this writer and loader could
    // not cancel itself out.
    auto r = tev::test::RunPythonScript("gui/core/check_jpeg.py",
                                        {out, "641", "48", "10,5,200,30,30", "600,5,30,30,200", "300,40,30,200,30"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(DIBBase, JpegQualityIsClampedAndRounded)
{
    EXPECT_EQ(CZQ_DIBWriterToJPG::CodecQuality(1.7f), 100);
    EXPECT_EQ(CZQ_DIBWriterToJPG::CodecQuality(-0.2f), 0);
    // 85.6 is rounded to 86; cutting the fraction would give 85.
    EXPECT_EQ(CZQ_DIBWriterToJPG::CodecQuality(0.856f), 86);
}

TEST(DIBBase, LoadFilePicksByExtensionAndAlwaysRecordsTheName)
{
    CZQ_DIB dib;
    EXPECT_EQ(dib.LoadFile(nullptr), 0);
    EXPECT_EQ(dib.LoadFile("/no/such/picture.gif"), 0);
    // The name is kept although the load failed, so it does not show that a picture is present.
    EXPECT_EQ(dib.GetName(), "/no/such/picture.gif");
    EXPECT_EQ(dib.GetRect().right, -1);
    // An empty picture reports a width of -1, not 0, so a test for zero would miss it.
    EXPECT_EQ(dib.GetWidth(), -1);
    EXPECT_EQ(dib.GetBitCount(), 24);
}

TEST(DIBBase, PixelQueriesAndHelpers)
{
    CZQ_DIB dib;
    FillPicture(dib, 4, 3, 24, [](int x, int y) { return RGB(x * 10, y * 20, 5); });
    EXPECT_EQ(dib.GetPixelColorAt(3, 2), RGB(30, 40, 5));
    // Positions outside the picture answer with magenta. That is also a valid pixel colour, so the
    // result alone does not show that a position was out of range.
    EXPECT_EQ(dib.GetPixelColorAt(4, 0), 0xFF00FFu);
    EXPECT_EQ(dib.GetPixelColorAt(-1, 0), 0xFF00FFu);
    dib.Fill24(RGB(1, 2, 3));
    EXPECT_EQ(dib.GetPixelColorAt(2, 1), RGB(1, 2, 3));
    RECT c = dib.ClampRect(RECT{-5, -2, 10, 9});
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.right, 4);
    EXPECT_EQ(c.bottom, 3);

    CZQ_DIB rgba;
    FillPicture(
        rgba, 2, 1, 32, [](int x, int) { return x ? RGB(255, 0, 255) : RGB(200, 100, 50); }, 128);
    // Pixels of the key colour get alpha 0 and the others 255, and both replace the 128 set above.
    // It must run before Premultiply, which changes the colours the key is compared with.
    SetAlphaFromKey(&rgba.GetHeader()->bmiHeader, rgba.GetBits(), 0, 0xFF00FF, 255);
    EXPECT_EQ(rgba.GetRowAddress(0)[3], 255);
    EXPECT_EQ(rgba.GetRowAddress(0)[7], 0);
    EXPECT_TRUE(rgba.Premultiply());
    // Multiplying twice would darken the picture, so the second call refuses.
    EXPECT_FALSE(rgba.Premultiply()) << "already premultiplied";
    // With alpha 0 the magenta pixel's blue drops from 255 to 0.
    EXPECT_EQ(rgba.GetRowAddress(0)[4], 0);
}

TEST(DIBBase, ConvertToGreyAndRefusals)
{
    CZQ_DIB dib;
    FillPicture(dib, 3, 2, 24, [](int, int) { return RGB(30, 60, 90); });
    ASSERT_EQ(dib.ConvertTo(8), 1);
    EXPECT_EQ(dib.GetBitCount(), 8);
    // Grey is the plain average of the channels: (30 + 60 + 90) / 3 = 60. The table is a ramp in
    // which entry n is grey n.
    EXPECT_EQ(dib.GetRowAddress(1)[2], 60);
    EXPECT_EQ(dib.GetHeader()->bmiColors[77].rgbGreen, 77);
    EXPECT_EQ(dib.ConvertTo(16), 0);

    CZQ_DIB borrowed;
    // This picture uses the buffers of the other one, which is declared first and so outlives it.
    borrowed.AttachNotOwned(dib.GetHeader(), dib.GetBits());
    EXPECT_EQ(borrowed.ConvertTo(24), 0) << "only owned pictures convert";
}

// An owned bottom-up picture of any depth with a colour table (or the three
// bit-field masks red, green, blue) and its rows given top first, each as
// the bytes of one stored row.
struct RawPicture {
    int width, bitCount;
    DWORD compression;
    std::vector<DWORD> table;
    std::vector<std::vector<BYTE>> rows;
};

// Builds header, table and pixels by hand, so depths that FillPicture is not used for here can be
// tested. Both buffers come from calloc and pass to the picture with Attach, so nothing is
// released here.
void AttachRaw(CZQ_DIBBase& dib, const RawPicture& raw)
{
    size_t headerSize = sizeof(BITMAPINFOHEADER) + raw.table.size() * sizeof(DWORD);
    auto* header = static_cast<BITMAPINFO*>(std::calloc(1, headerSize));
    BITMAPINFOHEADER& h = header->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = raw.width;
    // A positive height means bottom-up storage. The rows are given top first, and
    // GetDibRowAddress finds each one's place in memory.
    h.biHeight = static_cast<LONG>(raw.rows.size());
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(raw.bitCount);
    h.biCompression = raw.compression;
    // Bit-field masks occupy the space of the colour table but are not colours, so the count stays
    // 0 for them.
    h.biClrUsed = raw.compression == BI_BITFIELDS ? 0 : static_cast<DWORD>(raw.table.size());
    if (!raw.table.empty())
        std::memcpy(header->bmiColors, raw.table.data(), raw.table.size() * sizeof(DWORD));
    // The size is computed from the header, so all its fields must be set first. Zeroed memory
    // supplies the padding for rows given shorter than the stride.
    auto* bits = static_cast<BYTE*>(std::calloc(1, size_t(GetDibImageSize(&h))));
    for (size_t r = 0; r < raw.rows.size(); ++r)
        std::memcpy(GetDibRowAddress(&h, bits, int(r)), raw.rows[r].data(), raw.rows[r].size());
    dib.Attach(header, bits, true, false);
}

TEST(DIBBase, ConvertTo24ExpandsEveryDepth)
{
    const COLORREF white = RGB(255, 255, 255);
    // Expected values follow from the stored bits. A full 5-bit channel becomes 31 * 8 = 248 and a
    // full 6-bit one 63 * 4 = 252, since the low bits stay 0. Samples are low byte first, so 0x00,
    // 0x7C is 0x7C00, pure red. In the 1-bit case 0x02 sets the seventh pixel, and the 0xFF in the
    // second byte is padding that must not show.
    struct Case {
        const char* what;
        RawPicture raw;
        std::vector<std::vector<COLORREF>> expected; // top row first
    } cases[] = {
        {"16 bits, 5-5-5 without masks",
         {3, 16, BI_RGB, {}, {{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}}},
         {{RGB(248, 0, 0), RGB(0, 248, 0), RGB(0, 0, 248)}}},
        {"16 bits, 5-6-5 bit fields",
         {2, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {{0xE0, 0x07, 0x00, 0xF8}}},
         {{RGB(0, 252, 0), RGB(248, 0, 0)}}},
        {"32 bits without masks", {1, 32, BI_RGB, {}, {{10, 20, 30, 99}}}, {{RGB(30, 20, 10)}}},
        {"32 bits, swapped bit fields",
         {1, 32, BI_BITFIELDS, {0x0000FF, 0x00FF00, 0xFF0000}, {{10, 20, 30, 0}}},
         {{RGB(10, 20, 30)}}},
        {"4 bits, the high nibble is the left pixel",
         {3, 4, BI_RGB, {0x000000, 0xFF0000, 0x00FF00}, {{0x12, 0x00}}},
         {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 0)}}},
        {"8 bits through the table",
         {2, 8, BI_RGB, {0x102030, 0x405060}, {{1, 0}}},
         {{RGB(0x40, 0x50, 0x60), RGB(0x10, 0x20, 0x30)}}},
        {"1 bit of width 7: rows advance by 4 bytes and the table is not used",
         {7, 1, BI_RGB, {0x0000FF, 0x00FF00}, {{0x80, 0xFF}, {0x02, 0x00}}},
         {{white, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, white}}},
    };
    for (const Case& c : cases) {
        CZQ_DIB dib;
        AttachRaw(dib, c.raw);
        ASSERT_EQ(dib.ConvertTo(24), 1) << c.what;
        EXPECT_EQ(dib.GetBitCount(), 24) << c.what;
        for (size_t y = 0; y < c.expected.size(); ++y)
            for (size_t x = 0; x < c.expected[y].size(); ++x)
                EXPECT_EQ(dib.GetPixelColorAt(int(x), int(y)), c.expected[y][x]) << c.what << " at " << x << "," << y;
    }

    // To 8 bits a 4-bit picture goes through 24 bits and ends with 256 greys.
    CZQ_DIB nibbles;
    // The byte 0x10 holds index 1 on the left and index 0 on the right, so the left grey is (48 +
    // 96 + 144) / 3 = 96.
    AttachRaw(nibbles, {2, 4, BI_RGB, {0x000000, 0x306090}, {{0x10}}});
    ASSERT_EQ(nibbles.ConvertTo(8), 1);
    EXPECT_EQ(nibbles.GetRowAddress(0)[0], (0x30 + 0x60 + 0x90) / 3);
    EXPECT_EQ(nibbles.GetRowAddress(0)[1], 0);
    EXPECT_EQ(GetColorTableSize(&nibbles.GetHeader()->bmiHeader), 256);
    EXPECT_EQ(nibbles.GetHeader()->bmiColors[200].rgbBlue, 200);

    // Luminance becomes the alpha and the colour is replaced; 24 bits are refused.
    CZQ_DIB glyph;
    FillPicture(
        glyph, 2, 1, 32, [](int x, int) { return x ? RGB(30, 60, 90) : RGB(0, 0, 0); }, 7);
    EXPECT_TRUE(MakeAlphaFromLuminance(&glyph.GetHeader()->bmiHeader, glyph.GetBits(), RGB(1, 2, 3)));
    const BYTE* p = glyph.GetRowAddress(0);
    // Bytes run blue, green, red, alpha. The second pixel's alpha is (30 + 60 + 90) / 3 = 60, the
    // black one's is 0, and the earlier alpha of 7 is gone.
    EXPECT_EQ(std::vector<BYTE>(p, p + 8), (std::vector<BYTE>{3, 2, 1, 0, 3, 2, 1, 60}));
    CZQ_DIB flat;
    FillPicture(flat, 1, 1, 24, [](int, int) { return RGB(9, 9, 9); });
    EXPECT_FALSE(MakeAlphaFromLuminance(&flat.GetHeader()->bmiHeader, flat.GetBits(), 0));
}

TEST(DIBBase, CopyIntoWrapsClipsAndConvertsDepth)
{
    CZQ_DIB target;
    FillPicture(
        target, 10, 6, 32, [](int, int) { return RGB(0, 0, 0); }, 0);
    CZQ_DIB small;
    FillPicture(small, 4, 4, 24, [](int x, int y) { return RGB(100 + x, 50 + y, 7); });
    // The position 18 wraps to 18 - 10 = 8 on the 10-pixel target. Only columns 8 and 9 and rows 3
    // to 5 remain for a 4 x 4 picture, so (9, 5) shows its pixel (1, 2).
    small.CopyInto(target, 10 + 8, 3);
    EXPECT_EQ(target.GetPixelColorAt(8, 3), RGB(100, 50, 7));
    EXPECT_EQ(target.GetPixelColorAt(9, 5), RGB(101, 52, 7));
    EXPECT_EQ(target.GetPixelColorAt(7, 3), RGB(0, 0, 0));
    EXPECT_EQ(target.GetPixelColorAt(0, 3), RGB(0, 0, 0)) << "clipped, not wrapped, at the right edge";
}

TEST(DIBBase, CropScaleTileAndNineGridCopies)
{
    CZQ_DIB sheet;
    // Each 10 x 10 cell has its own colour, so a single pixel tells which cell a copy took it
    // from.
    FillPicture(sheet, 30, 30, 24, [](int x, int y) { return tev::test::NineColour(x / 10, y / 10); });
    CZQ_DIB crop;
    RECT r{10, 10, 20, 30};
    ASSERT_EQ(crop.CopyFrom(sheet, &r), 1);
    EXPECT_EQ(crop.GetWidth(), 10);
    EXPECT_EQ(crop.GetPixelColorAt(0, 0), tev::test::NineColour(1, 1));
    EXPECT_EQ(crop.GetPixelColorAt(5, 15), tev::test::NineColour(1, 2));
    // The copy remembers the rectangle it was cut from, so its top is 10 and not 0.
    EXPECT_EQ(crop.GetRect().top, 10);
    // The right edge of 31 is one past the sheet. The copy fails as a whole and is not trimmed to
    // fit.
    RECT outside{20, 0, 31, 5};
    EXPECT_EQ(crop.CopyFrom(sheet, &outside), 0);

    CZQ_DIB tiled;
    RECT strip{0, 0, 30, 10};
    // The 30-pixel strip repeats, so column 85 shows strip column 25 in the third cell, and column
    // 99 shows column 9 in the first.
    ASSERT_EQ(tiled.CopyFromScaled(sheet, &strip, 100, 10, ZQDIB_IMG_TILEX, 1), 1);
    EXPECT_EQ(tiled.GetPixelColorAt(35, 5), tev::test::NineColour(0, 0));
    EXPECT_EQ(tiled.GetPixelColorAt(99, 5), tev::test::NineColour(0, 0)) << "the tile at 90 is cropped at 100";
    EXPECT_EQ(tiled.GetPixelColorAt(85, 5), tev::test::NineColour(2, 0));

    CZQ_DIB stretched;
    // The sheet grows three times across and twice down, so (80, 55) comes from about (26, 27) in
    // the last cell.
    ASSERT_EQ(stretched.CopyFromScaled(sheet, nullptr, 90, 60, ZQDIB_IMG_STRETCH, 0), 1);
    EXPECT_EQ(stretched.GetPixelColorAt(45, 30), tev::test::NineColour(1, 1));
    EXPECT_EQ(stretched.GetPixelColorAt(80, 55), tev::test::NineColour(2, 2));

    CZQ_DIB nine;
    RECT borders{10, 10, 10, 10};
    RECT whole{0, 0, 30, 30};
    // The borders keep their 10 pixels, while the centre grows from 10 x 10 to 60 x 30. Each
    // sample point therefore lies well inside one of the nine areas.
    ASSERT_EQ(nine.CopyFromEx(sheet, &whole, &borders, 80, 50, ZQDIB_IMG_STRETCH, nullptr, 0), 1);
    const POINT samples[3][3] = {
        {{2, 2}, {40, 3}, {77, 2}}, {{3, 25}, {40, 25}, {76, 25}}, {{2, 47}, {40, 46}, {77, 47}}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(nine.GetPixelColorAt(samples[row][col].x, samples[row][col].y), tev::test::NineColour(col, row))
                << col << "," << row;
}

TEST(DIBBase, ToBitmapCoversWithAspectKept)
{
    CZQ_DIB dib;
    FillPicture(dib, 100, 50, 24, [](int x, int) { return x < 50 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
    HBITMAP bmp = nullptr;
    // The larger of the two scales is used so that no background shows: 40 / 50 = 0.8 gives 80 x
    // 40, drawn from the left edge.
    ASSERT_EQ(dib.ToBitmap(&bmp, 40, 40, RGB(0, 255, 0)), 1);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    // 80 x 40 drawn: the left half (red) fills 0..39, blue is cropped off.
    EXPECT_EQ(GetPixel(dc, 39, 20), RGB(255, 0, 0));
    // The bitmap leaves the DC before the next call, which receives the same handle variable; GDI
    // does not delete a bitmap that is still selected.
    SelectObject(dc, old);
    ASSERT_EQ(dib.ToBitmap(&bmp, 100, 100, RGB(0, 255, 0)), 1);
    SelectObject(dc, bmp);
    EXPECT_EQ(GetPixel(dc, 60, 90), RGB(255, 0, 0)) << "200 x 100 drawn: the red half covers 0..99";
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
}

TEST(DIBBase, DrawOpaque24LeavesOnlyExactMagenta)
{
    CZQ_DIB dib;
    FillPicture(dib, 3, 1, 24, [](int x, int) {
        return x == 0 ? RGB(255, 0, 255) : x == 1 ? RGB(254, 0, 255) : RGB(1, 2, 3);
    });
    PictureCanvas canvas(3, 1, RGB(9, 9, 9));
    dib.DrawOpaque24(canvas.dc, 0, 0);
    EXPECT_EQ(canvas.At(0, 0), RGB(9, 9, 9));
    EXPECT_EQ(canvas.At(1, 0), RGB(254, 0, 255));
    EXPECT_EQ(canvas.At(2, 0), RGB(1, 2, 3));
}

// Per-pixel drawing of a bottom-up 24-bit picture (rows red, green, blue from
// the top, one magenta key pixel): the transparent draw puts it upright at
// its place and takes source rows from the bottom of the buffer; the
// alpha-keyed draw lands one row lower and mixes with the screen.
TEST(DIBBase, TransparentAndAlphaKeyedDrawsPlaceTheirRows)
{
    const COLORREF key = RGB(255, 0, 255), white = RGB(255, 255, 255);
    const COLORREF rows[3] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
    CZQ_DIB dib;
    FillPicture(dib, 2, 3, 24, [&](int x, int y) { return x == 1 && y == 1 ? key : rows[y]; });
    ASSERT_GT(dib.GetHeader()->bmiHeader.biHeight, 0) << "a bottom-up picture";
    // The division is by 256 although the weights add up to 255. Half alpha over white turns 200
    // into (128 * 200 + 127 * 255) / 256 = 226. At alpha 255 the formula would give 199, so that
    // case is expected as stored.
    auto mix = [](BYTE picture, BYTE screen, int alpha) {
        return BYTE((alpha * picture + (255 - alpha) * screen) / 256);
    };
    auto mixed = [&](COLORREF c, int alpha) {
        return RGB(mix(GetRValue(c), 255, alpha), mix(GetGValue(c), 255, alpha), mix(GetBValue(c), 255, alpha));
    };
    struct Case {
        const char* name;
        std::function<void(HDC)> draw;
        int firstRow, rowCount, firstSourceRow;
        int alpha; // 255: painted as stored
    };
    // A size of -1 means the whole picture. In the second case the source starts at 1 counted from
    // the bottom, so its two rows are the picture's upper two and the first source row from the
    // top is still 0.
    const Case cases[] = {
        {"transparent", [&](HDC dc) { dib.DrawTransparent(dc, 1, 1, 0, 0, -1, -1, key); }, 1, 3, 0, 255},
        {"transparent, top two rows", [&](HDC dc) { dib.DrawTransparent(dc, 1, 1, 0, 1, 2, 2, key); }, 1, 2, 0, 255},
        {"alpha-keyed", [&](HDC dc) { dib.DrawAlphaKeyed(dc, 1, 1, key, 255); }, 2, 3, 0, 255},
        {"alpha-keyed, half", [&](HDC dc) { dib.DrawAlphaKeyed(dc, 1, 1, key, 128); }, 2, 3, 0, 128},
    };
    for (const Case& c : cases) {
        PictureCanvas canvas(4, 6, white);
        c.draw(canvas.dc);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 4; ++x) {
                const int row = y - c.firstRow + c.firstSourceRow;
                const bool inside = x >= 1 && x <= 2 && y >= c.firstRow && y < c.firstRow + c.rowCount;
                COLORREF want = white;
                // Picture column 1 is drawn at canvas column 2, so this is the key pixel, which
                // must leave the canvas white in each case.
                if (inside && !(x == 2 && row == 1))
                    want = c.alpha == 255 ? rows[row] : mixed(rows[row], c.alpha);
                EXPECT_EQ(canvas.At(x, y), want) << c.name << " at " << x << "," << y;
            }
    }
    PictureCanvas untouched(4, 6, white);
    // Starting at column 1 with a width of 2 passes the picture's edge, and the draw is dropped as
    // a whole.
    dib.DrawTransparent(untouched.dc, 0, 0, 1, 0, 2, 3, key); // the source rectangle does not fit
    dib.DrawAlphaKeyed(untouched.dc, 0, 0, key, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(untouched.At(x, y), white);
}

TEST(DIBBase, DrawDesaturatedAndMasked)
{
    CZQ_DIB dib;
    FillPicture(dib, 1, 1, 24, [](int, int) { return RGB(90, 30, 0); }); // grey 40
    PictureCanvas canvas(3, 1);
    // The last argument picks the strength: 0 leaves the colours, 1 goes halfway to grey, as in
    // (90 + 40) / 2 = 65, and -1 goes all the way.
    dib.DrawDesaturated(canvas.dc, 0, 0, 0);
    dib.DrawDesaturated(canvas.dc, 1, 0, 1);
    dib.DrawDesaturated(canvas.dc, 2, 0, -1);
    EXPECT_EQ(canvas.At(0, 0), RGB(90, 30, 0));
    EXPECT_EQ(canvas.At(1, 0), RGB(65, 35, 20));
    EXPECT_EQ(canvas.At(2, 0), RGB(40, 40, 40));

    CZQ_AlphaDIB sprite;
    FillPicture(sprite, 2, 1, 24, [](int x, int) { return x ? RGB(0, 0, 0) : RGB(10, 200, 10); });
    // In the mask black means paint and white means keep what is behind, so only the left pixel is
    // drawn.
    FillPicture(sprite.Mask(), 2, 1, 24, [](int x, int) { return x ? RGB(255, 255, 255) : RGB(0, 0, 0); });
    PictureCanvas back(2, 1, RGB(50, 60, 70));
    sprite.DrawMasked(back.dc, 0, 0);
    EXPECT_EQ(back.At(0, 0), RGB(10, 200, 10));
    EXPECT_EQ(back.At(1, 0), RGB(50, 60, 70));

    // As a bitmap at its own size the mask lets the background through; at
    // another size the picture is stretched without its mask.
    HBITMAP bmp = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    // -1 asks for the picture's own width, and 2 is that same width, so both keep the mask.
    for (int asked : {-1, 2}) {
        ASSERT_EQ(sprite.ToBitmapMasked(&bmp, asked, 1, RGB(50, 60, 70)), 1);
        HGDIOBJ old = SelectObject(dc, bmp);
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(10, 200, 10)) << asked;
        EXPECT_EQ(GetPixel(dc, 1, 0), RGB(50, 60, 70)) << asked;
        SelectObject(dc, old);
    }
    ASSERT_EQ(sprite.ToBitmapMasked(&bmp, 4, 2, RGB(50, 60, 70)), 1);
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(0, 0, 0)) << "unmasked: the picture's black column";
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
}

TEST(DIBBase, ResizeFiltersAndRotation)
{
    // Columns alternate black and white: halving the width averages them
    // (super-sample), keeps one of them (nearest), or blends (linear, cubic).
    CZQ_DIB stripes;
    FillPicture(stripes, 8, 4, 24, [](int x, int) { return x % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0); });
    struct Case {
        int interpolation;
        int low, high;
    };
    const Case cases[] = {{3, 120, 135}, {1, 100, 155}, {2, 90, 165}};
    for (const Case& c : cases) {
        CZQ_DIB half;
        // The target is created first because its size decides the scale.
        half.Create(4, 2, 24, 0);
        stripes.ResizeInto(half, c.interpolation);
        int g = GetGValue(half.GetPixelColorAt(1, 1));
        EXPECT_GE(g, c.low) << "interpolation " << c.interpolation;
        EXPECT_LE(g, c.high) << "interpolation " << c.interpolation;
    }
    CZQ_DIB nearest;
    nearest.Create(4, 2, 24, 0);
    stripes.ResizeInto(nearest, 0);
    int g = GetGValue(nearest.GetPixelColorAt(1, 1));
    // Nearest keeps one source pixel, so any grey in between would mean that pixels were mixed.
    EXPECT_TRUE(g == 0 || g == 255) << g;

    // A bright top-left quadrant rotated by 90 degrees about the centre lands
    // in another quadrant; bottom-up and top-down storage agree.
    CZQ_DIB quad;
    FillPicture(quad, 20, 20, 32, [](int x, int y) { return x < 10 && y < 10 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
    CZQ_DIB turned;
    turned.Create(20, 20, 32, 0);
    turned.Rotate(quad, 10, 10, 90);
    int reds = 0;
    for (POINT p : {POINT{5, 5}, POINT{15, 5}, POINT{5, 15}, POINT{15, 15}})
        reds += turned.GetPixelColorAt(p.x, p.y) == RGB(255, 0, 0);
    // Exactly one red quadrant, and not the original one, proves a turn without fixing its
    // direction.
    EXPECT_EQ(reds, 1);
    EXPECT_NE(turned.GetPixelColorAt(5, 5), RGB(255, 0, 0));
}

TEST_F(PictureFiles, BitmapResourcesLoadByNumberAndNameFromTheResourceFolder)
{
    TempDir resources;
    std::filesystem::create_directories(resources.Path() / "bitmaps");
    // The number itself is the file name inside the bitmaps folder; the lookup by name uses the
    // same folder.
    std::filesystem::copy_file(File("rgb24.bmp"), resources.Path() / "bitmaps" / "4711.bmp");
    std::filesystem::copy_file(File("pal8.bmp"), resources.Path() / "bitmaps" / "IDB_SKIN.bmp");
    SetResourceFolder(resources.Path().c_str());

    CZQ_DIB fromId;
    ASSERT_EQ(fromId.LoadFromResource(4711), 1);
    CZQ_DIB fromFile;
    ASSERT_EQ(fromFile.LoadFile(File("rgb24.bmp").c_str()), 1);
    ASSERT_EQ(fromId.GetWidth(), 7);
    ASSERT_EQ(fromId.GetHeight(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(fromId.GetPixelColorAt(x, y), fromFile.GetPixelColorAt(x, y)) << x << "," << y;

    HBITMAP named = LoadBitmap(nullptr, "IDB_SKIN");
    ASSERT_NE(named, nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObject(named, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 7);
    // Loading by name keeps the palette depth and does not convert to 24 bits.
    EXPECT_EQ(bm.bmBitsPixel, 8);
    DeleteObject(named);

    CZQ_DIB missing;
    EXPECT_EQ(missing.LoadFromResource(4712), 0);
    // Followed as a path this would reach an existing file, so the null result shows that the name
    // itself is refused.
    EXPECT_EQ(LoadBitmap(nullptr, "../bitmaps/IDB_SKIN"), nullptr) << "names are file names, never paths";
    // A file cut short in its pixel data is refused, not read past its end.
    auto bytes = ReadBytes(File("rgb24.bmp"));
    std::ofstream(resources.Path() / "bitmaps" / "13.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size() - 10));
    EXPECT_EQ(missing.LoadFromResource(13), 0);
    // The folder is a setting for the whole process and this one is about to be deleted, so it is
    // cleared for later tests.
    SetResourceFolder(nullptr);
}

} // namespace
