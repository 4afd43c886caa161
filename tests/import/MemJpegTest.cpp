/*
 * Tests the in-memory JPEG codec by encoding small computed pictures, decoding them and comparing
 * pixels by signal-to-noise ratio, since JPEG does not give back exact bytes. Some tests route the
 * stream through the external cjpeg and djpeg commands, so that encoder and decoder cannot merely
 * agree with each other; both commands must be installed. RGB pictures are brought to top-down
 * byte order before they are compared, while YUV data is compared plane by plane or row by row.
 * The fixture makes one codec per test, and the tests never free the buffers and pictures it hands
 * out.
 */
#include "import/MemJpeg.h"

#include "TestSupport.h"
#include "pictures/DibToolkit.h"
#include "platform/mmio/Mmio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// A packed DIB in a byte vector: header, then pixels.
struct Picture {
    // Header() and Bits() point into this vector, so resizing it invalidates them. Bits() also
    // relies on the pixels following the header directly, without palette or colour masks.
    std::vector<BYTE> bytes;
    BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
    BYTE* Bits() { return bytes.data() + sizeof(BITMAPINFOHEADER); }
};

// Smooth colours (JPEG-friendly) with a bright corner block that shows
// orientation: top-left of the picture is (x, y) = (0, 0).
void ColourAt(int x, int y, BYTE rgb[3])
{
    // The block is 8 by 8 so that it still fills one whole pixel when the picture is decoded at an
    // eighth of its size.
    const bool corner = x < 8 && y < 8;
    // The ramps stay below 256 for the small pictures: at x = 69 red is 247. In the 320 by 240
    // picture they wrap around, which does no harm because its pixels are not compared.
    rgb[0] = corner ? 250 : BYTE(40 + x * 3);
    rgb[1] = corner ? 250 : BYTE(30 + y * 3);
    rgb[2] = corner ? 20 : BYTE(90 + (x + y));
}

Picture RgbPicture(int w, int h)
{
    Picture p;
    // Rows are padded to four bytes: 70 pixels take 210 bytes and a stride of 212.
    const int stride = DibRowBytes(w, 24);
    p.bytes.assign(sizeof(BITMAPINFOHEADER) + size_t(stride) * size_t(h), 0);
    InitDibHeader(p.Header(), w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE rgb[3];
            ColourAt(x, y, rgb);
            // A positive height means bottom-up rows, so picture row 0 is the last one in memory.
            // The bytes of a pixel are stored blue, green, red.
            BYTE* px = p.Bits() + size_t(h - 1 - y) * size_t(stride) + size_t(x) * 3;
            px[0] = rgb[2];
            px[1] = rgb[1];
            px[2] = rgb[0];
        }
    return p;
}

// Planar 4:2:0 bytes with distinct chroma planes.
Picture PlanarPicture(int w, int h, DWORD fourcc)
{
    Picture p;
    // Twelve bits a pixel: 48 by 32 gives 1536 bytes of luma and two planes of 384. Width and
    // height must be even for the planes to fill this size.
    p.bytes.assign(sizeof(BITMAPINFOHEADER) + size_t(w) * size_t(h) * 3 / 2, 0);
    FillBitmapInfoHeader(p.Header(), w, h, 12, fourcc, 0, 0, 0, 0, 0);
    BYTE* y = p.Bits();
    for (int i = 0; i < w * h; ++i)
        y[i] = BYTE(16 + (i % w) * 2 + (i / w));
    BYTE* a = y + w * h;
    BYTE* b = a + (w / 2) * (h / 2);
    for (int i = 0; i < (w / 2) * (h / 2); ++i) {
        // The first plane runs from 60 to 83 and the second from 200 down to 185 in a 48 by 32
        // picture. The ranges never meet, so swapped planes cannot pass for the right ones.
        a[i] = BYTE(60 + (i % (w / 2)));
        b[i] = BYTE(200 - (i / (w / 2)));
    }
    return p;
}

// Returns decibels; higher is closer. 34 dB is a typical error of about 5 levels out of 255, 45 dB
// about 1.4. Equal inputs would divide by zero and get 99 instead.
double Psnr(const BYTE* a, const BYTE* b, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(n) / sum);
}

// A binary PPM as top-down RGB bytes.
std::vector<BYTE> ReadPpm(const std::string& path, int* w, int* h)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> *w >> *h >> max;
    // Exactly one whitespace byte separates the header from the pixels. Left in the stream, it
    // would shift every colour by one byte.
    in.get();
    std::vector<BYTE> rgb(size_t(*w) * size_t(*h) * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    return rgb;
}

// The picture's pixels as top-down RGB bytes.
std::vector<BYTE> TopDownRgb(const BITMAPINFOHEADER* dib, int w, int h)
{
    // The stride comes from the picture's own width, not from w. The picture must be 24-bit and
    // bottom-up.
    const int stride = DibRowBytes(dib->biWidth, 24);
    const BYTE* bits = reinterpret_cast<const BYTE*>(dib) + sizeof *dib;
    std::vector<BYTE> rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const BYTE* px = bits + size_t(h - 1 - y) * size_t(stride) + size_t(x) * 3;
            rgb.insert(rgb.end(), {px[2], px[1], px[0]});
        }
    return rgb;
}

void WriteBytes(const std::string& path, const void* data, size_t n)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a command reads it.
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(n));
}

std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators take the bytes raw; formatted reading would skip those that look
    // like white space.
    return {std::istreambuf_iterator<char>(in), {}};
}

class MemJpeg : public ::testing::Test {
protected:
    MemJpegCodec* codec = nullptr;
    tev::test::TempDir dir;
    // A fatal failure here skips the test body, so the tests may use the codec without checking
    // it.
    void SetUp() override { ASSERT_TRUE(CreateJpegCodec(&codec)); }
    void TearDown() override
    {
        DeleteJpegCodec(&codec);
        EXPECT_EQ(codec, nullptr);
    }
};

TEST_F(MemJpeg, RgbStreamIsStandardJpegAndDecodesLikeTheReferenceDecoder)
{
    // Neither 70 nor 45 is a multiple of the block size, so the partly filled blocks at the right
    // and bottom edges are tested too.
    Picture pic = RgbPicture(70, 45);
    void* out = nullptr;
    // The size goes both ways: on entry the bytes to keep free in front of the stream, on return
    // the total including them. The stream itself is therefore size - 16 bytes long.
    int size = 16;
    ASSERT_EQ(CopyDibToJpegBuff(codec, &out, &size, pic.Header(), pic.Bits(), 90), 1);
    auto* bytes = static_cast<BYTE*>(out);
    ASSERT_GT(size, 16 + 100);
    EXPECT_EQ(bytes[16], 0xFF);
    EXPECT_EQ(bytes[17], 0xD8) << "the stream starts behind the 16 reserved bytes";
    std::memset(bytes, 0xAB, 16); // the reserve is the caller's

    const std::string jpg = dir / "ours.jpg", ppm = dir / "ours.ppm";
    WriteBytes(jpg, bytes + 16, size_t(size - 16));
    ASSERT_EQ(tev::test::RunCommand({"djpeg", "-outfile", ppm, jpg}).exitCode, 0);
    int w = 0, h = 0;
    const std::vector<BYTE> reference = ReadPpm(ppm, &w, &h);
    ASSERT_EQ(w, 70);
    ASSERT_EQ(h, 45);
    const std::vector<BYTE> original = TopDownRgb(pic.Header(), 70, 45);
    EXPECT_GT(Psnr(reference.data(), original.data(), original.size()), 34.0);

    BITMAPINFOHEADER* dib = nullptr;
    ASSERT_EQ(CopyJpegBuffToDib(codec, bytes + 16, size - 16, &dib, 0, 0, 0), 1);
    EXPECT_EQ(dib->biWidth, 70);
    EXPECT_EQ(dib->biHeight, 45);
    EXPECT_EQ(dib->biBitCount, 24);
    // Tells how the stream stores its colours, not the format of the result: the RGB picture was
    // written as 4:2:0 and comes back as 24-bit.
    EXPECT_EQ(codec->sourceColorFormat, int32_t(FOURCC_YV12));
    // The limit is far stricter than the 34 above because both sides decoded the same stream; the
    // compression loss cancels out and only decoder rounding remains.
    EXPECT_GT(Psnr(TopDownRgb(dib, 70, 45).data(), reference.data(), reference.size()), 45.0);
}

TEST_F(MemJpeg, ReferenceFilesDecodeAtScalesAndIntoLargerPictures)
{
    Picture pic = RgbPicture(64, 40);
    const std::string bmp = dir / "in.bmp", jpg = dir / "in.jpg";
    tev::test::WriteBmp(bmp, 64, 40, [](int x, int y) {
        BYTE rgb[3];
        ColourAt(x, y, rgb);
        return uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
    });
    ASSERT_EQ(tev::test::RunCommand({"cjpeg", "-quality", "92", "-outfile", jpg, bmp}).exitCode, 0);
    const std::vector<BYTE> stream = ReadBytes(jpg);
    const std::vector<BYTE> original = TopDownRgb(pic.Header(), 64, 40);

    BITMAPINFOHEADER* dib = nullptr;
    ASSERT_EQ(CopyJpegBuffToDib_IJL(codec, stream.data(), int(stream.size()), 1, &dib, 0, 80, 50), 1);
    EXPECT_EQ(dib->biWidth, 80);
    EXPECT_EQ(dib->biHeight, 50);
    // The picture lands in the first 40 rows of memory, bottom-up, and the
    // first 64 columns.
    const int stride = DibRowBytes(80, 24);
    std::vector<BYTE> inPlace;
    const BYTE* bits = DibBits(dib);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            // The row is 39 - y, not 49 - y: the picture is not stretched to 80 by 50 but starts
            // at the beginning of memory, which is the lower left of the larger picture.
            const BYTE* px = bits + size_t(39 - y) * size_t(stride) + size_t(x) * 3;
            inPlace.insert(inPlace.end(), {px[2], px[1], px[0]});
        }
    EXPECT_GT(Psnr(inPlace.data(), original.data(), original.size()), 34.0);

    for (int scale : {2, 4, 8}) {
        ASSERT_EQ(CopyJpegBuffToDib_IJL(codec, stream.data(), int(stream.size()), scale, &dib, 0, 0, 0), 1) << scale;
        EXPECT_EQ(dib->biWidth, 64 / scale);
        EXPECT_EQ(dib->biHeight, 40 / scale);
        // The top-left pixel is the first one of the last row in memory. Its green is about 250
        // inside the block, while the ramp reaches at most 147 in this picture.
        const BYTE* topLeft = DibBits(dib) + size_t(dib->biHeight - 1) * size_t(DibRowBytes(dib->biWidth, 24));
        EXPECT_GT(topLeft[1], 200) << "the bright block stays top-left at scale " << scale;
    }
    EXPECT_EQ(CopyJpegBuffToDib_IJL(codec, stream.data(), int(stream.size()), 3, &dib, 0, 0, 0), 0);

    // Cut short, the stream still decodes; garbage does not, and no call
    // leaves the codec unusable.
    EXPECT_EQ(CopyJpegBuffToDib(codec, stream.data(), int(stream.size()) * 2 / 3, &dib, 0, 0, 0), 1);
    // A run of 0x5A holds no 0xFF byte and so no JPEG marker at all.
    const std::vector<BYTE> garbage(300, 0x5A);
    EXPECT_EQ(CopyJpegBuffToDib(codec, garbage.data(), int(garbage.size()), &dib, 0, 0, 0), 0);
    EXPECT_EQ(CopyJpegBuffToDib(codec, stream.data(), int(stream.size()), &dib, 0, 0, 0), 1);
}

TEST_F(MemJpeg, YuvLayoutsRoundTripAndTellTheirPlaneOrder)
{
    const DWORD yv12 = mmioFOURCC('Y', 'V', '1', '2'), i420 = mmioFOURCC('I', '4', '2', '0');
    Picture pic = PlanarPicture(48, 32, yv12);
    void* out = nullptr;
    int size = 0;
    ASSERT_EQ(CopyDibToJpegBuff(codec, &out, &size, pic.Header(), pic.Bits(), 95), 1);
    // The copy makes the later decodes independent of the buffer the codec returned.
    const std::vector<BYTE> stream(static_cast<BYTE*>(out), static_cast<BYTE*>(out) + size);

    BITMAPINFOHEADER* dib = nullptr;
    ASSERT_EQ(CopyJpegBuffToDib(codec, stream.data(), size, &dib, yv12, 0, 0), 1);
    EXPECT_EQ(dib->biCompression, yv12);
    EXPECT_EQ(dib->biBitCount, 12);
    const size_t luma = 48 * 32, chroma = 24 * 16;
    EXPECT_GT(Psnr(DibBits(dib), pic.Bits(), luma + 2 * chroma), 38.0);

    // Read as I420 the same stream gives the chroma planes the other way.
    ASSERT_EQ(CopyJpegBuffToDib(codec, stream.data(), size, &dib, i420, 0, 0), 1);
    // YV12 stores V before U and I420 the reverse, so the first chroma plane now has to match the
    // second plane of the source.
    EXPECT_GT(Psnr(DibBits(dib) + luma, pic.Bits() + luma + chroma, chroma), 38.0);
    // Source planes differ by at least 102 levels, which gives about 8 dB at most, well under the
    // limit.
    EXPECT_LT(Psnr(DibBits(dib) + luma, pic.Bits() + luma, chroma), 20.0);

    // A 4:2:0 stream cannot become packed 4:2:2.
    EXPECT_EQ(CopyJpegBuffToDib(codec, stream.data(), size, &dib, mmioFOURCC('Y', 'U', 'Y', '2'), 0, 0), 0);
    // A refused conversion also nulls the caller's pointer, which held the I420 picture until
    // then.
    EXPECT_EQ(dib, nullptr);
}

TEST_F(MemJpeg, PackedYuvRoundTripsAtOddSizes)
{
    const DWORD yuy2 = mmioFOURCC('Y', 'U', 'Y', '2');
    // The width is even, as 4:2:2 pairs need, but 38 and 21 both end inside a block. A row is 76
    // bytes, already a multiple of four, so there is no padding to leave out of the comparison.
    const int w = 38, h = 21, stride = DibRowBytes(w, 16);
    Picture pic;
    pic.bytes.assign(sizeof(BITMAPINFOHEADER) + size_t(stride) * h, 0);
    FillBitmapInfoHeader(pic.Header(), w, h, 16, yuy2, 0, 0, 0, 0, 0);
    // Bytes lie as Y U Y V: even offsets are luma, offset 1 of each four is U and offset 3 is V,
    // with U from 100 up and V from 150 down.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 2; ++x)
            pic.Bits()[y * stride + x] = BYTE(x % 2 == 0 ? 30 + x + y : (x % 4 == 1 ? 100 + y : 150 - y));
    void* out = nullptr;
    int size = 0;
    ASSERT_EQ(CopyDibToJpegBuff(codec, &out, &size, pic.Header(), pic.Bits(), 95), 1);
    const std::vector<BYTE> stream(static_cast<BYTE*>(out), static_cast<BYTE*>(out) + size);
    BITMAPINFOHEADER* dib = nullptr;
    ASSERT_EQ(CopyJpegBuffToDib(codec, stream.data(), size, &dib, yuy2, 0, 0), 1);
    EXPECT_EQ(codec->sourceColorFormat, int32_t(FOURCC_YUY2));
    ASSERT_EQ(dib->biWidth, w);
    ASSERT_EQ(dib->biHeight, h);
    // The worst row is judged, not the average, so a single damaged row such as the last one
    // cannot hide among good ones.
    double worst = 99;
    for (int y = 0; y < h; ++y)
        worst = std::min(worst, Psnr(DibBits(dib) + y * stride, pic.Bits() + y * stride, size_t(w) * 2));
    EXPECT_GT(worst, 34.0);
}

TEST_F(MemJpeg, ASecondFieldBehindTheFirstKeepsItWhenTheBufferGrows)
{
    Picture small = RgbPicture(16, 8), large = RgbPicture(320, 240);
    void* out = nullptr;
    int first = 24;
    ASSERT_EQ(CopyDibToJpegBuff(codec, &out, &first, small.Header(), small.Bits(), 75), 1);
    std::memset(out, 0x11, 24);
    // Taken before the second call, which may move the buffer and change out. It includes the 24
    // reserved bytes as well as the first stream.
    const std::vector<BYTE> kept(static_cast<BYTE*>(out), static_cast<BYTE*>(out) + first);
    // Everything written so far plus a gap of 8 is declared as reserve, so the second stream
    // begins at first + 8.
    int both = first + 8;
    ASSERT_EQ(CopyDibToJpegBuff(codec, &out, &both, large.Header(), large.Bits(), 75), 1);
    ASSERT_GT(both, first + 8);
    EXPECT_EQ(std::memcmp(out, kept.data(), kept.size()), 0);
    const BYTE* second = static_cast<BYTE*>(out) + first + 8;
    EXPECT_EQ(second[0], 0xFF);
    EXPECT_EQ(second[1], 0xD8);
}

TEST_F(MemJpeg, SnapshotFileIsReadByTheReferenceDecoder)
{
    Picture pic = RgbPicture(40, 30);
    const std::string jpg = dir / "snap.jpg", ppm = dir / "snap.ppm";
    // With a null pixel pointer the pixels are taken from directly behind the header, so the
    // picture has to be packed.
    ASSERT_EQ(WriteDibToJpegFile(pic.Header(), nullptr, jpg.c_str(), 85), 1);
    ASSERT_EQ(tev::test::RunCommand({"djpeg", "-outfile", ppm, jpg}).exitCode, 0);
    int w = 0, h = 0;
    const std::vector<BYTE> decoded = ReadPpm(ppm, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_GT(Psnr(decoded.data(), TopDownRgb(pic.Header(), 40, 30).data(), decoded.size()), 32.0);
    EXPECT_EQ(WriteDibToJpegFile(pic.Header(), nullptr, (dir / "no/such/folder.jpg").c_str(), 85), 0);
}

} // namespace
