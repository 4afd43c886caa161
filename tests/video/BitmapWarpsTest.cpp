// Moves, stretches, turns and warps of pictures, checked against plain
// rotations and perspective maps that numpy computes independently.
#include "ModelFixture.h"
#include "TestSupport.h"
#include "pictures/DibToolkit.h"
#include "video/BitmapWarps.h"
#include "video/Quadrangles.h"
#include "video/SmoothMove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace {

using Dib = std::unique_ptr<BITMAPINFOHEADER, void (*)(BITMAPINFOHEADER*)>;

Dib MakeDib(int w, int h, int bits, const std::function<COLORREF(int x, int y)>& pixel = nullptr)
{
    Dib dib(AllocDib(w, h, bits), &FreeDib);
    FillDibBytes(dib.get(), DibBits(dib.get()), 0, nullptr);
    if (pixel)
        for (int y = 0; y < h; ++y) {
            BYTE* row = DibRowAddress(dib.get(), DibBits(dib.get()), y);
            for (int x = 0; x < w; ++x) {
                const COLORREF c = pixel(x, y);
                if (bits == 8) {
                    row[x] = static_cast<BYTE>(c);
                } else {
                    row[3 * x] = static_cast<BYTE>(c >> 16);
                    row[3 * x + 1] = static_cast<BYTE>(c >> 8);
                    row[3 * x + 2] = static_cast<BYTE>(c);
                }
            }
        }
    return dib;
}

PictureBuffers Buffers(const Dib& colour, const Dib* alpha = nullptr)
{
    return PictureBuffers{colour.get(), DibBits(colour.get()), alpha ? alpha->get() : nullptr,
                          alpha ? DibBits(alpha->get()) : nullptr};
}

const BYTE* At(const Dib& dib, int x, int y)
{
    return DibRowAddress(dib.get(), DibBits(dib.get()), y) + x * (dib->biBitCount / 8);
}

// The picture as rows from the top, blue, green, red, without padding.
std::string TopDown(const Dib& dib)
{
    std::string out;
    const int n = dib->biBitCount / 8;
    for (int y = 0; y < DibHeight(dib.get()); ++y)
        out.append(reinterpret_cast<const char*>(At(dib, 0, y)), static_cast<size_t>(dib->biWidth) * n);
    return out;
}

class BitmapWarpsTest : public ModelFixture {
protected:
    // Runs a numpy script (Debian's python3, which python3-numpy serves) over a picture written as raw bytes; the
    // script writes its answer to `out`.
    std::string Numpy(const std::string& script, const std::string& input)
    {
        const std::string in = temp / "in.raw", out = temp / "out.raw", code = temp / "reference.py";
        std::ofstream(in, std::ios::binary) << input;
        std::ofstream(code) << "import sys\nimport numpy as np\nsrc = open(sys.argv[1], 'rb').read()\n"
                            << script << "\nopen(sys.argv[2], 'wb').write(out.astype(np.uint8).tobytes())\n";
        const auto result = tev::test::RunCommand({"/usr/bin/python3", code, in, out});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::ifstream file(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
};

TEST_F(BitmapWarpsTest, AQuarterTurnIsLosslessAgainstAPlainRotation)
{
    const int w = 37, h = 22;
    const Dib source = MakeDib(w, h, 24, [](int x, int y) { return (x * 37 + y * 11) * 0x010307u & 0xFFFFFF; });
    const Dib destination = MakeDib(h, w, 24);
    // The destination rectangle is the unturned picture's, centred on the output.
    const double cx = h / 2.0, cy = w / 2.0;
    const DoubleRect rect{cx - w / 2.0, cy - h / 2.0, cx + w / 2.0, cy + h / 2.0};
    ASSERT_EQ(MoveStretchRotateBuffers_HQ(Buffers(destination), Buffers(source), -1.0, rect, RECT{0, 0, w, h},
                                          MSF_HIGH_QUALITY, Pi() / 2, -1),
              S_OK);
    const std::string expected = Numpy("img = np.frombuffer(src, np.uint8).reshape(" + std::to_string(h) + ", " +
                                           std::to_string(w) + ", 3)\nout = np.rot90(img, k=-1)",
                                       TopDown(source));
    EXPECT_EQ(TopDown(destination), expected);
}

TEST_F(BitmapWarpsTest, TheLibraryRotationSmoothsTheEdgesInTheAlphaOrElseInTheColour)
{
    // A white square turned by 30 degrees: a pixel the edge crosses is partly covered.
    const Dib source = MakeDib(20, 20, 24, [](int, int) { return 0xFFFFFF; });
    const Dib sourceAlpha = MakeDib(20, 20, 8, [](int, int) { return 255; });
    const DoubleRect rect{10, 10, 30, 30};
    for (const bool withAlpha : {false, true}) {
        const Dib destination = MakeDib(40, 40, 24);
        const Dib destinationAlpha = MakeDib(40, 40, 8);
        MoveStretchRotateBuffersIpl(withAlpha ? Buffers(destination, &destinationAlpha) : Buffers(destination),
                                    withAlpha ? Buffers(source, &sourceAlpha) : Buffers(source), -1.0, Pi() / 6, rect,
                                    RECT{0, 0, 20, 20});
        int partial = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const int shown = withAlpha ? At(destinationAlpha, x, y)[0] : At(destination, x, y)[1];
                partial += shown > 0 && shown < 255;
                if (withAlpha) {
                    EXPECT_TRUE(At(destination, x, y)[1] == 0 || At(destination, x, y)[1] == 255) << x << " " << y;
                }
            }
        // About one partly covered pixel per unit of the 80-pixel outline.
        EXPECT_GT(partial, 40) << withAlpha;
        EXPECT_EQ(At(withAlpha ? destinationAlpha : destination, 20, 20)[0], 255) << withAlpha;
        EXPECT_EQ(At(withAlpha ? destinationAlpha : destination, 1, 1)[0], 0) << withAlpha;
    }
}

TEST_F(BitmapWarpsTest, APerspectiveWarpOfACheckerboardMatchesAnIndependentHomography)
{
    const int w = 64, h = 48, ow = 96, oh = 80;
    const Dib source = MakeDib(w, h, 24, [](int x, int y) { return ((x / 8 + y / 8) & 1) ? 0xFFFFFF : 0x202020; });
    const Dib destination = MakeDib(ow, oh, 24);
    const Quad quad{{{12.0, 6.0}, {85.0, 14.0}, {70.0, 73.0}, {20.0, 66.0}}};
    RECT bounds{};
    ASSERT_EQ(WarpPerspective(Buffers(destination), quad, &bounds, Buffers(source), RECT{0, 0, w, h}), S_OK);
    EXPECT_EQ(bounds.left, 12);
    EXPECT_EQ(bounds.bottom, 73);
    // The reference maps each output pixel centre back through the inverse of
    // the homography that takes the source corners onto the quad, and samples
    // bilinearly (edges repeated); pixels from outside stay black.
    const std::string script = R"(
img = np.frombuffer(src, np.uint8).reshape(48, 64, 3).astype(float)
s = [(0, 0), (64, 0), (64, 48), (0, 48)]
d = [(12, 6), (85, 14), (70, 73), (20, 66)]
A = []; b = []
for (x, y), (u, v) in zip(s, d):
    A.append([x, y, 1, 0, 0, 0, -u * x, -u * y]); b.append(u)
    A.append([0, 0, 0, x, y, 1, -v * x, -v * y]); b.append(v)
H = np.append(np.linalg.solve(np.array(A), np.array(b)), 1).reshape(3, 3)
Hi = np.linalg.inv(H)
out = np.zeros((80, 96, 3))
for y in range(80):
    for x in range(96):
        p = Hi @ np.array([x + 0.5, y + 0.5, 1])
        u, v = p[0] / p[2] - 0.5, p[1] / p[2] - 0.5
        if u < -0.5 or v < -0.5 or u > 63.5 or v > 47.5:
            continue
        u = min(max(u, 0), 63); v = min(max(v, 0), 47)
        x0, y0 = int(u), int(v); x1, y1 = min(x0 + 1, 63), min(y0 + 1, 47)
        fx, fy = u - x0, v - y0
        out[y, x] = (img[y0, x0] * (1 - fx) + img[y0, x1] * fx) * (1 - fy) + (img[y1, x0] * (1 - fx) + img[y1, x1] * fx) * fy
out = np.rint(out)
)";
    const std::string expected = Numpy(script, TopDown(source));
    const std::string actual = TopDown(destination);
    ASSERT_EQ(actual.size(), expected.size());
    size_t far = 0;
    double total = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        const int d = std::abs(static_cast<BYTE>(actual[i]) - static_cast<BYTE>(expected[i]));
        total += d;
        far += d > 8;
    }
    // Fixed-point weights against doubles: tiny differences, and only along
    // the quad's edges a few pixels may fall on the other side.
    EXPECT_LT(total / actual.size(), 1.0);
    EXPECT_LT(far, actual.size() / 100);
}

TEST_F(BitmapWarpsTest, AConcaveQuadIsRefused)
{
    const Dib source = MakeDib(8, 8, 24), destination = MakeDib(16, 16, 24);
    const Quad concave{{{0, 0}, {10, 0}, {3, 3}, {0, 10}}};
    EXPECT_EQ(WarpPerspective(Buffers(destination), concave, nullptr, Buffers(source), RECT{0, 0, 8, 8}), E_FAIL);
}

TEST_F(BitmapWarpsTest, APictureLandsAtItsPlaceWithCoverageAlphaAtItsEdges)
{
    // 2 x 2 colours, each a 4 x 4 block.
    const COLORREF colours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    const Dib source = MakeDib(8, 8, 24, [&](int x, int y) { return colours[(y / 4) * 2 + x / 4]; });
    struct Case {
        DoubleRect rect;
        int left, top, right, bottom; // fully covered pixels
        int edgeAlpha;                // of the partly covered column left of them
    };
    const Case cases[] = {
        {{10, 20, 18, 28}, 10, 20, 17, 27, -1},
        {{10.5, 20, 26.5, 36}, 11, 20, 25, 35, 128},
        {{3.25, 2, 19.25, 18}, 4, 2, 18, 17, 191},
    };
    for (const Case& c : cases) {
        const Dib colour = MakeDib(40, 40, 24), alpha = MakeDib(40, 40, 8);
        uint32_t flags = MSF_HIGH_QUALITY | MSF_NO_SUBPIXEL;
        const RECT rounded{static_cast<LONG>(std::lround(c.rect.left)), static_cast<LONG>(std::lround(c.rect.top)),
                           static_cast<LONG>(std::lround(c.rect.right)), static_cast<LONG>(std::lround(c.rect.bottom))};
        MoveStretchBuffers(Buffers(colour, &alpha), rounded, c.rect, Buffers(source), RECT{0, 0, 8, 8}, &flags);
        SCOPED_TRACE(c.left);
        // Corners show the four colours, the inside is opaque, outside stays empty.
        EXPECT_EQ(At(colour, c.left, c.top)[2], 0xFF);
        EXPECT_EQ(At(colour, c.right, c.top)[1], 0xFF);
        EXPECT_EQ(At(colour, c.left, c.bottom)[0], 0xFF);
        EXPECT_EQ(At(colour, c.right, c.bottom)[0] + At(colour, c.right, c.bottom)[1], 0x1FE);
        EXPECT_EQ(*At(alpha, c.left, c.top), 255);
        EXPECT_EQ(*At(alpha, c.right, c.bottom), 255);
        EXPECT_EQ(*At(alpha, c.left, c.bottom + 2), 0);
        if (c.edgeAlpha >= 0) {
            EXPECT_NEAR(*At(alpha, c.left - 1, c.top + 3), c.edgeAlpha, 1);
        }
    }
}

TEST_F(BitmapWarpsTest, AHalfPixelMoveAveragesNeighbouringColumns)
{
    const Dib source = MakeDib(6, 3, 24, [](int x, int) { return static_cast<COLORREF>(x * 40) * 0x010101u; });
    const Dib destination = MakeDib(12, 3, 24, [](int, int) { return 0x646464u; });
    const RECT all{0, 0, 6, 3};
    EXPECT_EQ(SmoothMoveColorsHoriz(destination.get(), DibBits(destination.get()), 2.0, 0, source.get(),
                                    DibBits(source.get()), all),
              SMOOTH_MOVE_WHOLE_PIXELS);
    EXPECT_EQ(SmoothMoveColorsHoriz(destination.get(), DibBits(destination.get()), 2.5, 0, source.get(),
                                    DibBits(source.get()), all),
              S_OK);
    // The left end blends over what was there, the middle averages two source columns.
    EXPECT_EQ(At(destination, 2, 1)[0], (128 * 0 + 128 * 100) >> 8);
    for (int k = 1; k < 6; ++k) {
        EXPECT_EQ(At(destination, 2 + k, 1)[0], (40 * k + 40 * (k - 1)) / 2);
    }
    EXPECT_EQ(At(destination, 8, 1)[0], (128 * 100 + 128 * 200) >> 8);
    EXPECT_EQ(At(destination, 9, 1)[0], 100);
    // A source left of the destination touches nothing.
    EXPECT_EQ(SmoothMoveColorsHoriz(destination.get(), DibBits(destination.get()), -7.5, 0, source.get(),
                                    DibBits(source.get()), all),
              S_OK);
}

TEST_F(BitmapWarpsTest, AStraightMoveWithAlphaWritesPremultipliedColours)
{
    const Dib source = MakeDib(4, 1, 24, [](int, int) { return 0xC8C8C8u; });
    const Dib sourceAlpha = MakeDib(4, 1, 8, [](int, int) { return 128u; });
    const Dib destination = MakeDib(8, 1, 24), destinationAlpha = MakeDib(8, 1, 8);
    uint32_t flags = MSF_SUBPIXEL_SAME_SIZE | MSF_HORIZONTAL;
    MoveStretchBuffers(Buffers(destination, &destinationAlpha), RECT{2, 0, 6, 1}, DoubleRect{1.5, 0, 5.5, 1},
                       Buffers(source, &sourceAlpha), RECT{0, 0, 4, 1}, &flags);
    EXPECT_TRUE(flags & MSF_PREMULTIPLIED);
    EXPECT_NEAR(At(destination, 3, 0)[0], 200 * 128 / 255, 1);
    EXPECT_EQ(*At(destinationAlpha, 3, 0), 128);
    EXPECT_EQ(*At(destinationAlpha, 1, 0), 64); // half a pixel of half alpha
}

TEST_F(BitmapWarpsTest, AWholeTurnUsesNoScratchAndAQuarterTurnWithoutTheShortcutInterpolates)
{
    const Dib source = MakeDib(10, 10, 24, [](int x, int y) { return (x + 10 * y) * 0x020202u; });
    const Dib a = MakeDib(10, 10, 24), b = MakeDib(10, 10, 24);
    const DoubleRect rect{0, 0, 10, 10};
    ASSERT_EQ(MoveStretchRotateBuffers_HQ(Buffers(a), Buffers(source), -1.0, rect, RECT{0, 0, 10, 10}, MSF_HIGH_QUALITY,
                                          2 * Pi(), -1),
              S_OK);
    EXPECT_EQ(TopDown(a), TopDown(source));
    ASSERT_EQ(MoveStretchRotateBuffers_HQ(Buffers(b), Buffers(source), -1.0, rect, RECT{0, 0, 10, 10},
                                          MSF_HIGH_QUALITY | MSF_NO_LOSSLESS_QUARTER, Pi() / 2, -1),
              S_OK);
    // Clockwise: the source's left column becomes the top row, reversed.
    EXPECT_NEAR(At(b, 5, 0)[0], At(source, 0, 4)[0], 12);
}

TEST_F(BitmapWarpsTest, ARotatedRectangleBoundsAndFrameCover)
{
    bool covers = true;
    const RECT bounds = GetWarpedDestRect(SIZE{100, 100}, Pi() / 4, -1.0, DoubleRect{40, 40, 60, 60}, &covers);
    EXPECT_FALSE(covers);
    EXPECT_EQ(bounds.left, 35);
    EXPECT_EQ(bounds.right, 65);
    GetWarpedDestRect(SIZE{100, 100}, Pi() / 4, -1.0, DoubleRect{-100, -100, 200, 200}, &covers);
    EXPECT_TRUE(covers);
}

} // namespace
