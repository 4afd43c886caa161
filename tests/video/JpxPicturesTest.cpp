/*
 * JPEG-2000 decoding and the use of a .jpx companion beside a picture are checked against the
 * command-line tools opj_compress and opj_decompress. Small pictures are computed from formulas,
 * encoded by the first tool and decoded by the second, and the reference is read back as 8-bit
 * samples to compare with the program's own decoding. The companion tests put an encoded file next
 * to a bitmap of another size, so the size of the prepared frame tells which one was used. Program
 * options, service hooks and the project's open handle outlive a single call, so the fixture and
 * the tests have to put them back.
 */
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "core/ProgramOptions.h"
#include "model/EffectValues.h"
#include "pictures/DibToolkit.h"
#include "pictures/Jpeg2000.h"
#include "pictures/VideoFrame.h"
#include "platform/gdi/Rect.h"
#include "video/JpxPictures.h"
#include "video/ObjectGeometry.h"
#include "video/SourceFrames.h"
#include "video/SourcePreparation.h"
#include "pictures/FrameCache.h"
#include "video/VideoAllocator.h"
#include "core/SettingsServices.h"
#include "model/TitleServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using tev::test::RunCommand;
using tev::test::TempDir;

// A picture read from a netpbm file as the reference decoder writes them
// (P5 grey, P6 colour, P7 with TUPLTYPE and DEPTH), samples scaled to 8 bits.
struct Netpbm {
    // A file that cannot be read leaves the width at 0 and the samples empty; the caller has to
    // check this before it compares anything.
    int width = 0, height = 0, depth = 0;
    std::vector<int> samples; // depth per pixel, top row first
};

Netpbm ReadNetpbm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic;
    Netpbm p;
    int maxval = 0;
    // Netpbm allows comment lines between the header values, so this runs before each of them. It
    // also swallows white space, which is why it must not run after the last value.
    auto skipComments = [&] {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string line;
            std::getline(in, line);
            in >> std::ws;
        }
    };
    if (magic == "P7") {
        std::string key;
        // The comma expression skips comments before each keyword and ends the loop at ENDHDR or
        // at the end of the file. For a keyword without use here, such as TUPLTYPE, the rest of
        // the line is read into key and overwritten by the next round.
        while (skipComments(), in >> key && key != "ENDHDR") {
            if (key == "WIDTH")
                in >> p.width;
            else if (key == "HEIGHT")
                in >> p.height;
            else if (key == "DEPTH")
                in >> p.depth;
            else if (key == "MAXVAL")
                in >> maxval;
            else
                std::getline(in, key);
        }
    } else {
        p.depth = magic == "P6" ? 3 : 1;
        skipComments();
        in >> p.width;
        skipComments();
        in >> p.height;
        skipComments();
        in >> maxval;
    }
    // Exactly one byte is taken. Skipping white space in general could swallow the first samples,
    // whose values may equal those of a blank or a line break.
    in.get(); // the one white-space byte before the samples
    // The cast comes first so that the product is formed in size_t and not in int.
    const size_t count = static_cast<size_t>(p.width) * p.height * p.depth;
    const int bytes = maxval > 255 ? 2 : 1;
    std::vector<unsigned char> raw(count * bytes);
    in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    // A short read puts the stream into a failed state, and the loop then stores nothing, so a
    // truncated file yields no samples rather than zeros. Samples of two bytes come high byte
    // first and keep that byte: 0x12 0x34 becomes 0x12.
    for (size_t i = 0; i < count && in; ++i)
        p.samples.push_back(bytes == 2 ? (raw[2 * i] << 8 | raw[2 * i + 1]) >> 8 : raw[i]);
    return p;
}

void WriteNetpbm(const std::string& path, int w, int h, int depth, int maxval)
{
    std::ofstream out(path, std::ios::binary);
    out << (depth == 3 ? "P6" : "P5") << "\n" << w << " " << h << "\n" << maxval << "\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < depth; ++c) {
                // The steps for x, y and channel differ, so exchanged rows, columns or colours
                // change the values. For 16 bits the factor 65535 / 255 is 257: the sample 37 at x
                // = 1 becomes 9509, or 0x2525, and its high byte is again the 8-bit value.
                const int v = (x * 37 + y * 11 + c * 71) * (maxval / 255) % (maxval + 1);
                if (maxval > 255)
                    out.put(static_cast<char>(v >> 8));
                // With 16 bits this is the second, low byte, as the format wants the high one
                // first.
                out.put(static_cast<char>(v & 0xFF));
            }
}

// RGBA through PNG: an independent writer of a four-component input.
void WriteRgbaPng(const std::string& path, int w, int h)
{
    auto* picture = AllocDib(w, h, 24);
    auto* alpha = AllocDib(w, h, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are filled in memory order. Whether that is top or bottom first does not
            // matter, since both decoders start from the same encoded file.
            BYTE* p = DibBits(picture) + y * DibRowBytes(picture) + 3 * x;
            p[0] = static_cast<BYTE>(x * 40), p[1] = static_cast<BYTE>(y * 30), p[2] = static_cast<BYTE>(x * y * 7);
            // The largest alpha here is 5 * 16 + 4 * 8 = 112 for the 6 x 5 picture, so a lost
            // alpha plane, counted as 255 in the comparison, differs at every pixel.
            DibBits(alpha)[y * DibRowBytes(alpha) + x] = static_cast<BYTE>(x * 16 + y * 8);
        }
    // A fatal assertion can only stand in a function without a return value, and it leaves this
    // helper, not the test that called it.
    ASSERT_TRUE(WritePngFile(path, picture, DibBits(picture), alpha, DibBits(alpha)));
    FreeDib(picture);
    FreeDib(alpha);
}

std::vector<BYTE> ReadBytes(const std::string& path)
{
    // Binary mode keeps the bytes as they are. A missing file gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Our decoding against the reference decoder's netpbm output, pixel by
// pixel; the number of differing samples.
int CountDifferences(const DecodedPicture& ours, const Netpbm& reference)
{
    // The loops run over the reference's size, so the decoded picture must be at least as large;
    // the caller compares both sizes first.
    int differences = 0;
    const int h = reference.height, w = reference.width;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int* s = &reference.samples[(static_cast<size_t>(y) * w + x) * reference.depth];
            // The decoded bitmap is stored bottom row first and blue byte first, the reference top
            // row first and red first. Hence the row h - 1 - y, and p[2] compared with the first
            // sample.
            const BYTE* p = DibBits(ours.picture) + (h - 1 - y) * DibRowBytes(ours.picture) + 3 * x;
            // One or two components mean grey, with the second being alpha. The grey value is
            // expected in all three colour bytes.
            const bool grey = reference.depth <= 2;
            const int rgb[3] = {s[0], grey ? s[0] : s[1], grey ? s[0] : s[2]};
            differences += (p[2] != rgb[0]) + (p[1] != rgb[1]) + (p[0] != rgb[2]);
            if (reference.depth == 2 || reference.depth == 4) {
                // A picture decoded without an alpha plane counts as opaque, so an alpha missing
                // on our side shows up as differences and not as a crash.
                const BYTE a = ours.alpha ? DibBits(ours.alpha)[(h - 1 - y) * DibRowBytes(ours.alpha) + x] : 255;
                differences += a != s[reference.depth - 1];
            }
        }
    return differences;
}

struct EncodeCase {
    const char* name;
    const char* input; // rgb.ppm, grey.pgm, grey16.pgm or rgba.png
    const char* output;
    std::vector<std::string> options;
    int left, top; // the picture's offset on the grid
};

} // namespace

TEST(Jpeg2000Decoding, MatchesTheReferenceDecoderPixelForPixel)
{
    TempDir dir;
    WriteNetpbm(dir / "rgb.ppm", 13, 9, 3, 255);
    WriteNetpbm(dir / "grey.pgm", 8, 6, 1, 255);
    WriteNetpbm(dir / "grey16.pgm", 7, 5, 1, 65535);
    WriteRgbaPng(dir / "rgba.png", 6, 5);
    // The rows cover both containers, the JP2 file and the bare code stream, as well as grey,
    // 16-bit, alpha, lossy tiled and shifted pictures. Lossy data must match exactly too, because
    // both decoders read the same encoded file.
    const EncodeCase cases[] = {
        {"lossless colour JP2", "rgb.ppm", "rgb.jp2", {}, 0, 0},
        {"grey code stream", "grey.pgm", "grey.j2k", {}, 0, 0},
        {"16-bit grey", "grey16.pgm", "grey16.j2k", {}, 0, 0},
        {"colour with alpha", "rgba.png", "rgba.jp2", {}, 0, 0},
        {"lossy tiles", "rgb.ppm", "tiles.jp2", {"-t", "8,8", "-r", "20"}, 0, 0},
        {"picture offset on the grid", "rgb.ppm", "offset.j2k", {"-d", "3,2"}, 3, 2},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Two resolutions are few enough for pictures of this size and for the 8 x 8 tiles; the
        // encoder refuses more than a tile can be halved for.
        std::vector<std::string> encode = {"opj_compress", "-i", dir / c.input, "-o", dir / c.output, "-n", "2"};
        encode.insert(encode.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(RunCommand(encode).exitCode, 0);
        const std::string reference = dir / (std::string(c.output) + ".pnm");
        ASSERT_EQ(RunCommand({"opj_decompress", "-i", dir / c.output, "-o", reference}).exitCode, 0);
        const Netpbm expected = ReadNetpbm(reference);
        // Guards the comparison: an unreadable reference would otherwise have no pixels and so
        // count no differences.
        ASSERT_GT(expected.width, 0);

        Jpeg2000Info info;
        // The header is read on its own before decoding, so size, offset and alpha must be known
        // without the pixels. For the shifted picture the width stays 13, as the offset of 3 is
        // not part of it.
        ASSERT_EQ(ReadJpeg2000FileInfo(dir / c.output, &info), PictureRead::Decoded);
        EXPECT_EQ(info.Width(), expected.width);
        EXPECT_EQ(info.Height(), expected.height);
        EXPECT_EQ(info.left, c.left);
        EXPECT_EQ(info.top, c.top);
        EXPECT_EQ(info.alpha, expected.depth == 4);
        DecodedPicture ours;
        ASSERT_EQ(LoadJpeg2000File(dir / c.output, &ours), PictureRead::Decoded);
        EXPECT_EQ(ours.picture->biWidth, expected.width);
        EXPECT_EQ(DibHeight(ours.picture), expected.height);
        EXPECT_EQ(CountDifferences(ours, expected), 0);
        // The caller owns both bitmaps of a decoded picture and frees them in each round.
        FreeDib(ours.picture);
        FreeDib(ours.alpha);
    }
}

// A box of a JP2 file: its length, type and body.
std::vector<BYTE> Box(const char* type, const std::vector<BYTE>& body)
{
    // The length counts its own four bytes and the four of the type, and is stored high byte
    // first. The 19 characters of the XML text below therefore make a box of 27.
    const uint32_t length = uint32_t(8 + body.size());
    std::vector<BYTE> box = {BYTE(length >> 24), BYTE(length >> 16), BYTE(length >> 8), BYTE(length)};
    // Exactly four characters are copied, which is why short types are padded with a blank, as in
    // "xml ".
    box.insert(box.end(), type, type + 4);
    box.insert(box.end(), body.begin(), body.end());
    return box;
}

TEST(Jpeg2000Decoding, TheLayoutTextsAndResolutionsOfAFileAreRead)
{
    TempDir dir;
    WriteNetpbm(dir / "rgb.ppm", 16, 12, 3, 255);
    // Each option leaves its own mark in the layout: three resolutions, 8 x 8 tiles, three rates
    // for three quality layers, and a comment in the code stream.
    ASSERT_EQ(RunCommand({"opj_compress", "-i", dir / "rgb.ppm", "-o", dir / "rgb.jp2", "-n", "3", "-t", "8,8", "-r",
                          "20,10,1", "-C", "Vacanze 2026"})
                  .exitCode,
              0);
    const std::vector<BYTE> original = ReadBytes(dir / "rgb.jp2");
    // Rebuilt with a resolution box inside the header box and an XML box
    // before the code stream.
    const std::vector<BYTE> resolutions = Box("res ", [] {
        // Each pair of bytes is a number with the high byte first: numerator and denominator for
        // the vertical, then for the horizontal direction, followed by one exponent for each.
        // 0x0B13 is 2835, and the display values are 100 / 1 * 10^1 = 1000 and 50 / 1 * 10^2 =
        // 5000.
        std::vector<BYTE> capture = Box("resc", {0x0B, 0x13, 0, 1, 0x0E, 0xC4, 0, 1, 0, 0}); // 2835 and 3780 per metre
        const std::vector<BYTE> display = Box("resd", {0, 100, 0, 1, 0, 50, 0, 1, 1, 2});    // 100e1, 50e2
        capture.insert(capture.end(), display.begin(), display.end());
        return capture;
    }());
    const std::string xml = "<title>Mare</title>";
    std::vector<BYTE> file;
    // The file is walked box by box at the top level and copied, with the two additions made on
    // the way.
    for (size_t at = 0; at + 8 <= original.size();) {
        const size_t length = size_t(original[at]) << 24 | size_t(original[at + 1]) << 16 |
                              size_t(original[at + 2]) << 8 | original[at + 3];
        // In this format the lengths 0 and 1 have special meanings, which this walk does not
        // handle. A 0 would also keep the loop on the same box for ever.
        ASSERT_GE(length, 8u);
        const std::string type(original.begin() + long(at + 4), original.begin() + long(at + 8));
        std::vector<BYTE> body(original.begin() + long(at + 8), original.begin() + long(at + length));
        if (type == "jp2h")
            body.insert(body.end(), resolutions.begin(), resolutions.end());
        if (type == "jp2c") {
            const std::vector<BYTE> box = Box("xml ", std::vector<BYTE>(xml.begin(), xml.end()));
            file.insert(file.end(), box.begin(), box.end());
        }
        // Every box is written anew, so the length of the enlarged header box includes the
        // resolutions put into it.
        const std::vector<BYTE> box = Box(type.c_str(), body);
        file.insert(file.end(), box.begin(), box.end());
        at += length;
    }
    Jpeg2000Details details;
    ASSERT_EQ(ReadJpeg2000Details(file.data(), file.size(), &details), PictureRead::Decoded);
    const Jpeg2000Layout& l = details.layout;
    // Two values are checked in one number: 16 * 100 + 12 = 1612. The tile counts below round up,
    // as 12 rows in tiles of 8 need two.
    EXPECT_EQ(l.right * 100 + l.bottom, 1612);
    EXPECT_EQ(l.components, 3);
    EXPECT_EQ(l.tileWidth * 100 + l.tileHeight, 808);
    EXPECT_EQ(l.tilesAcross * 10 + l.tilesDown, 22);
    EXPECT_EQ(l.resolutionLevels, 3);
    EXPECT_EQ(l.qualityLayers, 3);
    EXPECT_EQ(l.precision[0], 8);
    EXPECT_EQ(l.jp2File, 1);
    // The text of the XML box comes first and the encoder's comment after it, joined by a line
    // break.
    EXPECT_EQ(details.text, "<title>Mare</title>\nVacanze 2026");
    const Jpeg2000Resolution& r = details.resolution;
    // Both kinds of resolution are present and give 3; a plain file without the box gives 0, as
    // the companion test checks.
    EXPECT_EQ(r.flags, 3u);
    EXPECT_EQ(r.captureY, 2835.0);
    EXPECT_EQ(r.captureX, 3780.0);
    EXPECT_EQ(r.displayY, 1000.0);
    EXPECT_EQ(r.displayX, 5000.0);
}

TEST(Jpeg2000Decoding, DamagedAndForeignBytesAreRefused)
{
    TempDir dir;
    WriteNetpbm(dir / "rgb.ppm", 16, 16, 3, 255);
    ASSERT_EQ(RunCommand({"opj_compress", "-i", dir / "rgb.ppm", "-o", dir / "rgb.jp2", "-n", "2"}).exitCode, 0);
    std::vector<BYTE> bytes = ReadBytes(dir / "rgb.jp2");
    DecodedPicture picture;
    // Cut inside the code stream: the header reads, the picture does not.
    Jpeg2000Info info;
    const std::vector<BYTE> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * 2 / 3));
    EXPECT_EQ(ReadJpeg2000Info(cut.data(), cut.size(), &info), PictureRead::Decoded);
    const PictureRead read = DecodeJpeg2000(cut.data(), cut.size(), &picture);
    // Either outcome is accepted, but each has its duty: a decoded picture must be freed, and a
    // refused one must leave no bitmap behind.
    if (read == PictureRead::Decoded) { // the decoder may fill what is missing
        FreeDib(picture.picture);
        FreeDib(picture.alpha);
    } else {
        EXPECT_EQ(read, PictureRead::Damaged);
        EXPECT_EQ(picture.picture, nullptr);
    }
    // The first 40 bytes still carry the signature, so the format is recognised, but no complete
    // header follows. The answer must be damaged and not foreign, unlike for the PNG bytes below.
    const std::vector<BYTE> head(bytes.begin(), bytes.begin() + 40);
    EXPECT_EQ(DecodeJpeg2000(head.data(), head.size(), &picture), PictureRead::Damaged);
    const BYTE png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(DecodeJpeg2000(png, sizeof png, &picture), PictureRead::NotAPicture);
    EXPECT_EQ(LoadJpeg2000File(dir / "missing.jp2", &picture), PictureRead::NotAPicture);
    EXPECT_EQ(picture.picture, nullptr);
}

// What the title editor heard of a changed companion.
struct CompanionUpdate {
    // The members are static because the hook is a static function and has no object to store its
    // findings in.
    static inline std::string file;
    static inline int width = 0;
    static void Update(PlayListEntry*, const char* name, const Jpeg2000Info* info)
    {
        file = name;
        width = info->Width();
    }
};

class JpxCompanionTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        InstallVideoSourceServices();
        // The function provided before is kept as a pointer so that TearDown can put it back. The
        // replacement is a lambda without captures, which is why the options live in a static
        // member.
        m_savedOptions = GetSettingsServices().GetProgramOptionFlags.Provided();
        GetSettingsServices().GetProgramOptionFlags = [] { return s_options; };
        // The static member keeps its value from one test to the next, so each test has to start
        // with the switch off.
        s_options = 0;
        WriteNetpbm(folder / "companion.ppm", 10, 6, 3, 255);
        ASSERT_EQ(
            RunCommand({"opj_compress", "-i", folder / "companion.ppm", "-o", folder / "pic.jp2", "-n", "2"}).exitCode,
            0);
        // The encoder chooses the format by the file's extension, so the file is written as .jp2
        // and then renamed to the extension the companion search expects.
        std::filesystem::rename(folder / "pic.jp2", folder / "pic.jpx");
        // The bitmap is 8 x 8 and the companion 10 x 6, so the size alone tells which of the two a
        // frame came from.
        tev::test::WriteBmp(folder / "pic.bmp", 8, 8, [](int, int) { return 0x202020u; });
        std::strcpy(source.pi_DirName, folder.Path().c_str());
        std::strcpy(source.pi_FileName, "pic.bmp");
    }
    void TearDown() override
    {
        // The handle belongs to the source record and has to be closed while the services are
        // still installed and the folder still exists. The base class is torn down last, in
        // reverse of the set-up.
        ReleaseProjectJpxHandle(&source);
        RemoveVideoSourceServices();
        GetSettingsServices().GetProgramOptionFlags = m_savedOptions;
        ModelFixture::TearDown();
    }
    PlayListEntry* Picture(ArrangementBuilder& b)
    {
        PlayListEntry* o = b.Add(0, 0, 10000, MF_PICTURE);
        o->ple_PI = &source;
        return o;
    }
    // The source frame the picture path made: 8 x 8, dark grey.
    static IZQVideoFrame* PictureFrame()
    {
        VideoFrameInfo info;
        info.Set(MEDIASUBTYPE_RGB24, SIZE{8, 8}, 1.0, 0);
        IZQVideoFrame* frame = CreateVideoFrame(info, VFA_BLACK, 52, __FILE__, __LINE__);
        FillVideoFrame(frame, 0x202020);
        return frame;
    }
    static IZQVideoFrame* Prepare(IZQVideoFrame* frame, PlayListEntry* o)
    {
        IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
        // The frame's reference passes to the preparation, which returns either the same frame or
        // another in its place. Callers release the returned frame and nothing else.
        IZQVideoFrame* out = PrepareSourceFrame({frame, o->ple_FXActive, 0, 0, o, 0, allocator});
        allocator->Release();
        return out;
    }

    static inline uint32_t s_options = 0;
    uint32_t (*m_savedOptions)() = nullptr;
    TempDir folder;
    ProjektInfo source{};
};

TEST_F(JpxCompanionTest, TheCompanionReplacesThePictureWhileTheSwitchIsOn)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = Picture(b);
    EXPECT_EQ(MakeProjectJpxFileName(&source), folder / "pic.jpx");
    EXPECT_FALSE(IsJpxDecodingAvailable(o, 0));
    IZQVideoFrame* frame = PictureFrame();
    frame = Prepare(frame, o);
    EXPECT_EQ(frame->GetFrameSize().cx, 8); // switched off: the picture stays
    frame->Release();

    s_options = PROGRAM_OPTION_JPEG2000;
    ASSERT_TRUE(IsJpxDecodingAvailable(o, 0));
    // The source size must follow the companion as well, 10 x 6 instead of 8 x 8, or the placement
    // would be computed for the wrong picture.
    const SIZE size = GetSourceVideoSize(o);
    EXPECT_EQ(size.cx, 10);
    EXPECT_EQ(size.cy, 6);
    frame = Prepare(PictureFrame(), o);
    ASSERT_EQ(frame->GetFrameSize().cx, 10);
    ASSERT_EQ(frame->GetFrameSize().cy, 6);
    // The comparison goes straight to the picture before encoding. That works because the encoder
    // was given no rate and so stores the samples without loss.
    const Netpbm expected = ReadNetpbm(folder / "companion.ppm");
    int differences = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const BYTE* p = DibRowAddress(frame->GetFormat(), frame->GetBits(), y) + 3 * x;
            const int* s = &expected.samples[(y * 10 + x) * 3];
            differences += (p[2] != s[0]) + (p[1] != s[1]) + (p[0] != s[2]);
        }
    EXPECT_EQ(differences, 0);
    frame->Release();

    // Plain files are upright and wholly visible; their time is the file's.
    double angle = 1;
    RECT r{0, 0, 10, 6};
    EXPECT_EQ(GetObjectJpxInfo(o, &angle, &r), S_OK);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(r.right, 10);
    // An empty rectangle means that no crop is stored. The result is assigned to r first because
    // the test for emptiness needs an address.
    EXPECT_TRUE(IsRectEmpty(&(r = GetObjectJpxCropRect(o, 0))));
    EXPECT_EQ(GetJpxFileQuarterTurns(folder / "pic.jpx"), 0);
    int64_t objectTime = 0, fileTime = 0;
    EXPECT_EQ(GetObjectJpxTime(o, &objectTime), S_OK);
    EXPECT_EQ(GetJpxFileTime(folder / "pic.jpx", &fileTime), S_OK);
    EXPECT_EQ(objectTime, fileTime);
    EXPECT_GT(fileTime, 116444736000000000LL); // after 1970
    // The title editor's records of a plain file: its layout, the
    // encoder's comment, no resolutions.
    Jpeg2000Layout layout;
    char text[64] = {};
    ASSERT_EQ(ReadObjectJpxProperties(o, &layout, text, sizeof text), S_OK);
    EXPECT_EQ(layout.size, 96u);
    EXPECT_EQ(layout.right * 100 + layout.bottom, 1006);
    EXPECT_EQ(layout.components, 3);
    // The text is the encoder's own comment and may change with the tool, so only its presence is
    // checked.
    EXPECT_NE(text[0], '\0');
    Jpeg2000Resolution resolution;
    // The flags start out set, so the 0 expected below proves that the reader clears the record
    // instead of leaving it alone.
    resolution.flags = 7;
    ASSERT_EQ(ReadObjectJpxPropertyC(o, &resolution), S_OK);
    EXPECT_EQ(resolution.flags, 0u);

    // A changed companion: the session reopens and the title editor hears
    // of the file with its header.
    GetTitleServices().UpdateObjectFromCompanionFile = CompanionUpdate::Update;
    RefreshObjectJpxInfo(o);
    GetTitleServices().UpdateObjectFromCompanionFile = nullptr;
    EXPECT_EQ(CompanionUpdate::file, folder / "pic.jpx");
    EXPECT_EQ(CompanionUpdate::width, 10);
    EXPECT_EQ(o->ple_FrameSize[0], 0) << "the cached size is computed again";

    // An object that does its JPEG-2000 decoding elsewhere (an export that
    // honours suppression) keeps its own picture.
    o->ple_FXSuppressedMask = SFX_SUPPRESS_JPEG2000;
    EXPECT_FALSE(IsJpxDecodingAvailable(o, SFX_HONOUR_SUPPRESSION));
    EXPECT_TRUE(IsJpxDecodingAvailable(o, 0));
}

TEST_F(JpxCompanionTest, ObjectsWithoutACompanionOrOptedOutKeepThePicture)
{
    s_options = PROGRAM_OPTION_JPEG2000;
    ArrangementBuilder b(1);
    PlayListEntry* o = Picture(b);
    // The object can opt out by itself although the option is on and the companion lies in the
    // folder.
    o->ple_VideoFXFlags[1] |= MIX1_NO_JPEG2000;
    EXPECT_FALSE(IsJpxDecodingAvailable(o, 0));
    o->ple_VideoFXFlags[1] = 0;
    PlayListEntry* video = b.Add(0, 20000, 30000, MF_VIDEO);
    video->ple_PI = &source;
    // A video is refused by its kind, even though its source record has the same companion beside
    // it.
    EXPECT_FALSE(IsJpxCandidate(video));

    std::filesystem::remove(folder / "pic.jpx");
    // The companion may still be open from the checks above, so the handle is dropped after the
    // file is deleted; the next question then has to look at the folder again.
    ReleaseProjectJpxHandle(&source);
    EXPECT_FALSE(IsJpxDecodingAvailable(o, 0));
    EXPECT_EQ(GetObjectJpxInfo(o, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(GetJpxFileInfo(folder / "pic.jpx", nullptr, nullptr), E_FAIL);
    // A companion that is not JPEG-2000 has no data to decode.
    tev::test::WriteFileText(folder / "pic.jpx", "not a picture");
    EXPECT_FALSE(IsJpxDecodingAvailable(o, 0));
    // The bytes exist but are no picture, so the preparation must hand back the 8 x 8 frame it was
    // given and not fail.
    IZQVideoFrame* frame = Prepare(PictureFrame(), o);
    EXPECT_EQ(frame->GetFrameSize().cx, 8);
    frame->Release();
}
