/*
 * Writes pictures to a temporary directory and reads them back through LoadPictureFile, checking
 * both the pixels and the kind of refusal. A successful read hands over separate bitmaps for
 * colour and alpha, which the test releases with FreeDib like the ones it allocated itself.
 */
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

using tev::test::FuzzRegressionInput;
using tev::test::TempDir;

TEST(PictureFiles, PngWithTransparencyComesBackPixelForPixel)
{
    TempDir dir;
    const int w = 5, h = 3;
    BITMAPINFOHEADER* picture = AllocDib(w, h, 24);
    BITMAPINFOHEADER* alpha = AllocDib(w, h, 8);
    ASSERT_TRUE(picture && alpha);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = DibRowAddress(picture, DibBits(picture), y) + 3 * x;
            // Each channel follows its own pattern, so swapped channels, or rows in the wrong
            // order, would show in the comparison.
            p[0] = BYTE(10 * x), p[1] = BYTE(50 * y), p[2] = BYTE(x + y);
            DibRowAddress(alpha, DibBits(alpha), y)[x] = BYTE(40 * x + y);
        }
    const std::string path = dir / "p.png";
    ASSERT_TRUE(WritePngFile(path, picture, DibBits(picture), alpha, DibBits(alpha)));

    DecodedPicture read;
    ASSERT_EQ(LoadPictureFile(path, &read), PictureRead::Decoded);
    ASSERT_TRUE(read.picture && read.alpha);
    EXPECT_EQ(read.picture->biWidth, w);
    EXPECT_EQ(DibHeight(read.picture), h);
    for (int y = 0; y < h; ++y) {
        // Only the 3 * 5 = 15 pixel bytes are compared, not the sixteenth, which pads the row to a
        // multiple of four and carries no picture data.
        EXPECT_EQ(0, std::memcmp(DibRowAddress(read.picture, DibBits(read.picture), y),
                                 DibRowAddress(picture, DibBits(picture), y), 3 * w))
            << "row " << y;
        EXPECT_EQ(0, std::memcmp(DibRowAddress(read.alpha, DibBits(read.alpha), y),
                                 DibRowAddress(alpha, DibBits(alpha), y), w))
            << "row " << y;
    }
    FreeDib(read.picture);
    FreeDib(read.alpha);
    FreeDib(picture);
    FreeDib(alpha);
}

// Headers that ask for more pixels than any picture may hold are refused
// before anything is allocated; other damage is told apart from "not a picture".
TEST(PictureFiles, HostileAndDamagedFilesAreRefused)
{
    TempDir dir;
    const std::string text = dir / "notes.txt", shortBmp = dir / "short.bmp";
    std::ofstream(text) << "just words";
    // Streaming the literal stops at its zero byte, so the file holds three bytes: the BMP
    // signature and 0x10. The signature makes it a damaged picture, while the text file, which has
    // none, is not a picture at all. Both temporary streams close at the end of their statements,
    // so the files are complete before they are loaded.
    std::ofstream(shortBmp, std::ios::binary) << "BM\x10\x00";
    const struct {
        std::string path;
        PictureRead expected;
    } cases[] = {
        {FuzzRegressionInput("picturefile/jpeg-frame-52256-by-61696.jpg"), PictureRead::Damaged},
        {FuzzRegressionInput("png/million-by-million.png"), PictureRead::Damaged},
        {FuzzRegressionInput("picturefile/png-text-chunk-claims-2gb.png"), PictureRead::Damaged},
        {FuzzRegressionInput("picturefile/bmp-height-of-most-negative-int.bmp"), PictureRead::Damaged},
        {shortBmp, PictureRead::Damaged},
        {text, PictureRead::NotAPicture},
    };
    for (const auto& c : cases) {
        DecodedPicture read;
        EXPECT_EQ(LoadPictureFile(c.path, &read), c.expected) << c.path;
        // A refused file leaves no colour bitmap behind, so there is none to free here.
        EXPECT_EQ(read.picture, nullptr) << c.path;
    }
}

} // namespace
