// Names and sizes of picture objects saved as JPEG files.
#include "tests/support/TestSupport.h"

#include "mainframe/PictureExport.h"

#include <gtest/gtest.h>

// These tests pin two pure rules of picture export: how a free file name is numbered beside the
// source picture, and what pixel size a picture gets once turned by an angle.
TEST(PictureExport, TheFirstNumberWithoutAJpgOrJpxFileIsProposed)
{
    tev::test::TempDir dir;
    const std::string source = dir / "Foto.png";
    EXPECT_EQ(ProposePictureFileName(source), dir / "Foto_1.jpg");
    tev::test::WriteFileText(dir / "Foto_1.jpg", "x");
    EXPECT_EQ(ProposePictureFileName(source), dir / "Foto_2.jpg");
    // Foto_1.jpg still exists from the step above, so number 2 is next in turn and only a .jpx
    // holds it.
    tev::test::WriteFileText(dir / "Foto_2.jpx", "x");
    EXPECT_EQ(ProposePictureFileName(source), dir / "Foto_3.jpg") << "a .jpx twin takes the number too";
}

TEST(PictureExport, ATurnedPictureKeepsItsLongerSideAndAWidthOfFours)
{
    struct Case {
        double degrees;
        SIZE expected;
    };
    const Case cases[] = {
        {0, {640, 480}},   {0.0000005, {640, 480}}, {90, {480, 640}},
        {180, {640, 480}}, {270, {480, 640}},       {45, {640, 640}}, // a square
        {30, {640, 593}}, // box 794.3 x 735.7 scaled by 640 / 794.3: 640 x 592.8
    };
    for (const Case& c : cases) {
        const SIZE got = RotatedPictureSize(640, 480, c.degrees);
        EXPECT_EQ(got.cx % 4, 0) << c.degrees;
        EXPECT_EQ(got.cx, c.expected.cx) << c.degrees;
        EXPECT_EQ(got.cy, c.expected.cy) << c.degrees;
    }
    // The box is (301 + 200) x 0.7071 = 354.3 on both sides and is scaled back to 301; only the
    // width is then rounded up, so the result is no longer square.
    const SIZE odd = RotatedPictureSize(301, 200, 45);
    EXPECT_EQ(odd.cx, 304) << "301 x 301 raised to a width of fours";
    EXPECT_EQ(odd.cy, 301);
}
