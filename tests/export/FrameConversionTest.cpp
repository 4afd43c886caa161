// The readers' frame converter (YUY2 into RGB, resizing, fields), image
// sizes of the raw formats and the source tests of the export host.
#include "ArrangementBuilder.h"
#include "ExportFixture.h"
#include "PackedPictures.h"

#include "export/FrameConversion.h"
#include "pictures/DibToolkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class FrameConversionTest : public ExportFixture {};

// A packed DIB of the format with its pixels set to one byte value.
std::vector<BYTE> Packed(int32_t width, int32_t height, WORD bits, DWORD compression, BYTE fill)
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = compression;
    h.biSizeImage = static_cast<DWORD>(GetImageSizeForFormat(compression, width, height, true));
    std::vector<BYTE> dib(sizeof h + h.biSizeImage, fill);
    std::memcpy(dib.data(), &h, sizeof h);
    return dib;
}

TEST_F(FrameConversionTest, PreparationRules)
{
    struct Case {
        int32_t sw, sh;
        DWORD from;
        int32_t tw, th;
        DWORD to;
        uint32_t flags;
        HRESULT result;
    };
    const Case cases[] = {
        {64, 48, FOURCC_YUY2, 64, 48, BI_RGB, 0, S_OK},      // YUY2 into RGB of its size
        {64, 48, FOURCC_YUY2, 32, 24, BI_RGB, 0, E_FAIL},    // ... not of another size
        {64, 48, BI_RGB, 32, 24, BI_RGB, 0, S_OK},           // RGB resized
        {64, 48, BI_RGB, 64, 48, FOURCC_YV12, 0x11, E_FAIL}, // field operation into YV12
        {64, 48, FOURCC_YV12, 64, 48, FOURCC_YV12, 0, S_OK}, // the same format passes
    };
    for (const Case& c : cases) {
        const auto source = Packed(c.sw, c.sh, c.from == BI_RGB ? 24 : 16, c.from, 0);
        const auto target = Packed(c.tw, c.th, c.to == BI_RGB ? 24 : 12, c.to, 0);
        VideoStreamFrameConverter converter;
        EXPECT_EQ(converter.Prepare(Header(source), Header(target), c.flags), c.result) << c.sw << " " << c.from;
        EXPECT_EQ(converter.IsPassthrough(), c.result != S_OK);
    }
    VideoStreamFrameConverter converter;
    EXPECT_EQ(converter.Prepare(nullptr, nullptr, 0), E_POINTER);
}

TEST_F(FrameConversionTest, ConvertsYuy2AndResizesRgb)
{
    // Top half white (Y 235), bottom half black (Y 16), no colour.
    auto yuy2 = Packed(4, 4, 16, FOURCC_YUY2, 128);
    BYTE* pixels = yuy2.data() + sizeof(BITMAPINFOHEADER);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[y * 8 + 2 * x] = y < 2 ? 235 : 16;
    const auto rgb = Packed(4, 4, 24, BI_RGB, 0);
    VideoStreamFrameConverter converter;
    const BITMAPINFOHEADER* out = nullptr;
    ASSERT_EQ(converter.Convert(Header(yuy2), Header(rgb), &out, 0), S_OK);
    ASSERT_NE(out, nullptr);
    const BYTE* bits = reinterpret_cast<const BYTE*>(out) + sizeof(BITMAPINFOHEADER);
    EXPECT_EQ(DibRowAddress(out, bits, 0)[0], 255); // the first row in the picture is white
    EXPECT_EQ(DibRowAddress(out, bits, 3)[2], 0);

    // RGB halved: the converter resizes.
    auto big = Packed(8, 8, 24, BI_RGB, 77);
    const auto small = Packed(4, 4, 24, BI_RGB, 0);
    ASSERT_EQ(converter.Convert(Header(big), Header(small), &out, 0), S_OK);
    EXPECT_EQ(out->biWidth, 4);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(out)[sizeof(BITMAPINFOHEADER) + 5], 77);

    // RGB32 into RGB24 of the same size: each pixel converted, not the bytes
    // copied under the other depth.
    auto deep = Packed(3, 2, 32, BI_RGB, 0);
    for (int i = 0; i < 6; ++i) {
        BYTE* px = deep.data() + sizeof(BITMAPINFOHEADER) + 4 * i;
        px[0] = BYTE(10 + i), px[1] = BYTE(100 + i), px[2] = BYTE(200 + i);
    }
    const auto flat = Packed(3, 2, 24, BI_RGB, 0);
    ASSERT_EQ(converter.Convert(Header(deep), Header(flat), &out, 0), S_OK);
    EXPECT_EQ(out->biBitCount, 24);
    const BYTE* converted = reinterpret_cast<const BYTE*>(out) + sizeof(BITMAPINFOHEADER);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const BYTE* px = DibRowAddress(out, converted, y) + 3 * x;
            const int i = (1 - y) * 3 + x; // picture row y is memory row 1 - y
            EXPECT_EQ(px[0], 10 + i) << x << "," << y;
            EXPECT_EQ(px[1], 100 + i);
            EXPECT_EQ(px[2], 200 + i);
        }

    // Fields count from the top picture row, the last row in memory.
    // Keeping field 0 copies its lines over field 1's below them;
    // rebuilding field 1 takes the mean of the lines around.
    auto fields = Packed(2, 4, 24, BI_RGB, 0);
    BYTE* f = fields.data() + sizeof(BITMAPINFOHEADER);
    auto fill = [&] {
        for (int y = 0; y < 4; ++y)
            std::memset(f + y * 8, y * 10, 8); // memory rows 0, 10, 20, 30: the top row is 30
    };
    fill();
    ApplyFieldOperation(Header(fields), f, FIELD_KEEP_0);
    EXPECT_EQ(f[16], 30); // the second picture row takes the top row
    EXPECT_EQ(f[0], 10);  // the bottom row the third
    EXPECT_EQ(f[24], 30);
    fill();
    ApplyFieldOperation(Header(fields), f, FIELD_DOUBLE_1);
    EXPECT_EQ(f[24], 20); // the top row takes the second
    EXPECT_EQ(f[8], 20);
    fill();
    ApplyFieldOperation(Header(fields), f, FIELD_REBUILD_0);
    EXPECT_EQ(f[24], 20); // the top row has only the second beside it
    EXPECT_EQ(f[8], 10);  // the mean of 20 and 0
}

TEST_F(FrameConversionTest, ImageSizesAndSourceTests)
{
    EXPECT_EQ(GetImageSizeForFormat(FOURCC_YV12, 7, 3, true), 40);
    EXPECT_EQ(GetImageSizeForFormat(FOURCC_YV12, 7, 3, false), 31);
    EXPECT_EQ(GetImageSizeForFormat(BI_RGB, 5, 2, true), 32);
    EXPECT_EQ(GetImageSizeForFormat(FOURCC_YUY2, 3, 3, true), 24);
    EXPECT_EQ(GetImageSizeForFormat(FOURCC_YUY2, 0, 3, true), 0);

    ArrangementBuilder b(5);
    PlayListEntry* clean = b.Add(0, 1000, 5000, MF_VIDEO);
    clean->ple_Volume = 0xFFFF;
    b.Add(1, 0, 100, MF_VIDEO);
    b.Add(4, 0, 100, MF_VIDEO);
    EXPECT_FALSE(ObjectNeedsRendering(b.vip, clean, 3000));
    EXPECT_TRUE(ObjectNeedsRendering(b.vip, clean, 999)); // before the object
    clean->ple_Volume = 0x8000;
    EXPECT_TRUE(ObjectNeedsRendering(b.vip, clean, 3000));
    EXPECT_FALSE(ObjectNeedsRendering(b.vip, nullptr, 3000));

    int32_t index = -1;
    EXPECT_EQ(FindEmptyTrackPair(b.vip, &index), S_OK);
    EXPECT_EQ(index, 2);
    b.Add(2, 0, 100, MF_VIDEO);
    EXPECT_EQ(FindEmptyTrackPair(b.vip, &index), S_FALSE); // one empty track is not a pair
    EXPECT_EQ(FindEmptyTrackPair(nullptr, &index), E_INVALIDARG);
}

} // namespace
