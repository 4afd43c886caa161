// Skin pictures found by base name in two folders, written as real BMP and
// JPEG files, and the copies between the skin's CDIB and the GUI library's
// CZQ_DIB.
#include "tests/support/TestSupport.h"
#include "tests/transport/controls/SkinPictures.h"

#include "transport/controls/SkinPictures.h"

#include "core/HeadlessUiSink.h"
#include "gui/core/DIB.h"
#include "gui/dialogs/SkinFiles.h"
#include "pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tev::test;

namespace {

// Writes plain-coloured pictures into two temporary folders, loads them back by name and tells
// from the colour which file was chosen. Write picks the format from the extension, and Loaded
// reduces a load to one colour or -1, so most cases are a single comparison. BMP colours are
// compared exactly, JPEG ones through Near because the format is lossy. The last test needs no
// files and copies between the two bitmap classes in memory.
struct SkinPictureFiles : ::testing::Test {
    void SetUp() override
    {
        std::filesystem::create_directories(first);
        std::filesystem::create_directories(second);
    }
    // The active skin number is set through a free function and so outlives the fixture; left at
    // 2, it would steer the lookups of later tests.
    void TearDown() override { SetActiveSkinNumber(0); }
    void Write(const std::filesystem::path& path, COLORREF colour)
    {
        auto picture = MakeSkinPicture(8, 6, {colour});
        const bool jpeg = path.extension() == ".jpg" || path.extension() == ".JPG";
        ASSERT_TRUE(jpeg ? SaveDibAsJpeg(path, picture->GetHeader(), picture->GetBits(), 95)
                         : SaveDibAsBmp(path, picture->GetHeader(), picture->GetBits()));
    }
    // The colour of the picture loaded for the name, -1 when none was.
    long Loaded(const char* name, const char* secondFolder)
    {
        // A bogus non-null pointer: only a loader that clears it on failure passes the check below
        // and avoids its being used as a picture.
        CDIB* picture = reinterpret_cast<CDIB*>(1);
        const int result = LoadSkinPicture(name, first.c_str(), &picture, false, secondFolder);
        EXPECT_EQ(result != 0, picture != nullptr);
        if (!picture)
            return -1;
        const COLORREF colour = PicturePixel(*picture, 3, 3);
        // A loaded picture belongs to the caller.
        delete picture;
        return static_cast<long>(colour);
    }
    TempDir temp;
    // Both paths are built from temp, so temp must stay declared before them.
    const std::string first = temp / "first", second = temp / "second";
};

// JPEG colours stay within a few steps of what was written.
bool Near(long got, COLORREF want)
{
    // Without this test -1 would turn into a COLORREF with all bytes 255 and pass for white.
    if (got < 0)
        return false;
    const auto c = static_cast<COLORREF>(got);
    return std::abs(GetRValue(c) - GetRValue(want)) < 8 && std::abs(GetGValue(c) - GetGValue(want)) < 8 &&
           std::abs(GetBValue(c) - GetBValue(want)) < 8;
}

TEST_F(SkinPictureFiles, AJpegWinsAndTheFirstFolderThatHasOne)
{
    Write(std::filesystem::path(first) / "Thumb.bmp", RGB(0, 0, 255));
    // Same base name and folder, but another colour, so red proves that the JPEG was taken. The
    // capital extension checks that its case does not matter.
    Write(std::filesystem::path(first) / "Thumb.JPG", RGB(255, 0, 0));
    EXPECT_TRUE(Near(Loaded("Thumb", second.c_str()), RGB(255, 0, 0)));

    // The folder order outranks the format: the blue BMP in the first folder beats the red JPEG in
    // the second.
    Write(std::filesystem::path(first) / "Knob.bmp", RGB(0, 0, 255));
    Write(std::filesystem::path(second) / "Knob.jpg", RGB(255, 0, 0));
    EXPECT_EQ(Loaded("Knob", second.c_str()), static_cast<long>(RGB(0, 0, 255)))
        << "the second folder is not searched once the first has a picture";

    Write(std::filesystem::path(second) / "Band.jpg", RGB(0, 200, 0));
    EXPECT_TRUE(Near(Loaded("Band", second.c_str()), RGB(0, 200, 0)));
    // The same picture is out of reach once no second folder is given.
    EXPECT_EQ(Loaded("Band", nullptr), -1);

    // The base name ends at the first dot, while the format comes from the text after the last
    // one, so this file answers to "Edge".
    Write(std::filesystem::path(first) / "Edge.backup.bmp", RGB(9, 9, 9));
    EXPECT_EQ(Loaded("Edge", nullptr), static_cast<long>(RGB(9, 9, 9))) << "the text after the last dot counts";
    Write(std::filesystem::path(first) / "Edgeless.bmp", RGB(1, 2, 3));
    EXPECT_EQ(Loaded("Edge", nullptr), static_cast<long>(RGB(9, 9, 9))) << "\"Edgeless\" is another name";
}

TEST_F(SkinPictureFiles, AMissingPictureIsReportedOnlyOnRequest)
{
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    CDIB* picture = reinterpret_cast<CDIB*>(1);
    EXPECT_EQ(LoadSkinPicture("Nothing", first.c_str(), &picture, false, second.c_str()), 0);
    EXPECT_EQ(picture, nullptr);
    EXPECT_TRUE(sink.Events().empty());
    // The fourth argument asks for the report. Both folders are searched, but the message names
    // the BMP path in the first.
    EXPECT_EQ(LoadSkinPicture("Nothing", first.c_str(), &picture, true, second.c_str()), 0);
    ASSERT_EQ(sink.Events().size(), 1u);
    EXPECT_NE(sink.Events()[0].text.find(first + "/Nothing.bmp"), std::string::npos) << sink.Events()[0].text;
}

TEST_F(SkinPictureFiles, ADamagedFileLeavesNoPictureBehind)
{
    // Both files begin with their format's signature, so looking at the first bytes alone would
    // let them through. The temporary streams close at the end of their statements, which puts the
    // text on disk before the loaders run.
    std::ofstream(std::filesystem::path(first) / "Broken.jpg") << "\xFF\xD8\xFF\xE0 not a whole JPEG";
    std::ofstream(std::filesystem::path(first) / "Broken.bmp") << "BM damaged";
    // The two loaders share one signature, so the loop can run both and choose the file name by
    // comparing the pointer.
    for (auto load : {&LoadDibFromJpegFile, &LoadDibFromBmpFile}) {
        CDIB* picture = reinterpret_cast<CDIB*>(1);
        EXPECT_EQ(load(load == &LoadDibFromJpegFile ? "Broken.jpg" : "Broken.bmp", first.c_str(), &picture), 0);
        EXPECT_EQ(picture, nullptr);
    }
    CDIB* picture = nullptr;
    EXPECT_EQ(LoadDibFromBmpFile("Absent.bmp", first.c_str(), &picture), 0);
    EXPECT_EQ(LoadDibFromBmpFile("Absent.bmp", nullptr, &picture), 0);
}

TEST_F(SkinPictureFiles, ABmpIsTakenFromTheActiveSkin)
{
    Write(std::filesystem::path(first) / "Face.bmp", RGB(10, 20, 30));
    // Both files exist, so the colour shows that skin 2 turns "Face.bmp" into "Face_skin02.bmp"
    // rather than falling back to the plain name.
    Write(std::filesystem::path(first) / "Face_skin02.bmp", RGB(40, 50, 60));
    SetActiveSkinNumber(2);
    CDIB* picture = nullptr;
    ASSERT_EQ(LoadDibFromBmpFile("Face.bmp", first.c_str(), &picture), 1);
    EXPECT_EQ(PicturePixel(*picture, 0, 0), RGB(40, 50, 60));
    delete picture;
}

TEST(SkinPictureCopies, ARectangleGoesIntoTheGuiBitmapAndBack)
{
    auto picture = MakeSkinPicture(10, 8, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
    CZQ_DIB gui;
    // Columns 5 to 24 give 5 red, 10 green and 5 blue ones in the GUI bitmap.
    ASSERT_EQ(CopyDibSectionToZqDib(&gui, picture.get(), 5, 2, 25, 6), 1);
    EXPECT_EQ(gui.GetWidth(), 20);
    EXPECT_EQ(gui.GetHeight(), 4);
    EXPECT_EQ(gui.GetPixelColorAt(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(gui.GetPixelColorAt(19, 3), RGB(0, 0, 255));
    CDIB back;
    // Columns 4 to 15 of that bitmap take its last red column, all ten green ones and the first
    // blue one. Hence red at 0, green up to 10 and blue at 11.
    ASSERT_EQ(CopyZqDibSectionToDib(&back, &gui, 4, 1, 16, 3), 1);
    EXPECT_EQ(back.GetWidth(), 12);
    EXPECT_EQ(PicturePixel(back, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(PicturePixel(back, 10, 1), RGB(0, 255, 0));
    EXPECT_EQ(PicturePixel(back, 11, 1), RGB(0, 0, 255));
    // The picture is 30 wide, so a right edge of 31 is refused.
    EXPECT_EQ(CopyDibSectionToZqDib(&gui, picture.get(), 0, 0, 31, 8), 0);
    EXPECT_EQ(CopyZqDibSectionToDib(&back, nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(CopyZqDibSectionToDib(nullptr, &gui, 0, 0, 1, 1), 0);
}

} // namespace
