// The chunk walk that keeps libpng from allocating what a damaged length
// field claims: whole files pass, files whose chunks run past their end not.
#include "core/PngChunks.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using tev::test::ReadFileText;
using tev::test::TempDir;
using tev::test::WriteFileText;

TEST(PngChunks, OnlyFilesWhoseChunksFitInThemPass)
{
    const std::string png = ReadFileText(tev::test::SourceDir() + "/fuzz/corpus/png/rgba.png");
    ASSERT_GT(png.size(), 45u);
    ASSERT_EQ(png.substr(png.size() - 8, 4), "IEND");
    std::string longIhdr = png;
    longIhdr[9] = 1; // IHDR's length: 13 + 65536 bytes
    std::string wrongSignature = png;
    wrongSignature[1] = 'Q';
    const struct {
        const char* name;
        std::string bytes;
        bool fits;
    } cases[] = {
        {"whole", png, true},
        {"bytes after IEND", png + "trailing", true},
        {"cut before IEND", png.substr(0, png.size() - 12), true}, // libpng itself refuses it
        {"cut inside IEND", png.substr(0, png.size() - 3), false},
        {"cut inside a chunk", png.substr(0, 40), false},
        {"a length past the end", longIhdr, false},
        {"no signature", wrongSignature, false},
        {"signature only", png.substr(0, 8), true},
        {"empty", "", false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir / "picture.png";
        WriteFileText(path, c.bytes);
        EXPECT_EQ(PngChunksFitFile(path.c_str()), c.fits) << c.name;
    }
    EXPECT_FALSE(PngChunksFitFile(tev::test::FuzzRegressionInput("png/text-chunk-claims-2gb.png").c_str()));
    EXPECT_FALSE(PngChunksFitFile((dir / "missing.png").c_str()));
}
