// A movie's thumbnail is its first frame that is not black: a clip whose
// first frame is black shows its second.
#include "editing/ProjectPictures.h"

#include "IndexClipMovie.h"
#include "ModelFixture.h"

#include "platform/gdi/GdiTypes.h"

#include <gtest/gtest.h>

namespace {

using ProjectThumbnailTest = IndexClipFixture;

// The packed picture's pixel, top row first, as RGB.
COLORREF PixelAt(const std::vector<uint8_t>& picture, int x, int y)
{
    // The pixels are taken to follow the header directly, three bytes each, with no colour table
    // between.
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    // Rows are padded to a multiple of four bytes: a width of 50 needs 150 bytes and takes 152.
    const int height = std::abs(header->biHeight), stride = (header->biWidth * 3 + 3) / 4 * 4;
    // A positive height means the bottom row is stored first: of 120 rows, y = 0 is then stored
    // row 119.
    const int row = header->biHeight > 0 ? height - 1 - y : y;
    const uint8_t* p = picture.data() + sizeof(BITMAPINFOHEADER) + size_t(row) * size_t(stride) + size_t(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

TEST_F(ProjectThumbnailTest, TheFirstFrameThatIsNotBlackShowsTheMovie)
{
    IndexClipMovie movie;
    ASSERT_TRUE(movie.Make(temp.Path().string(), 50, 25, 44100));
    const std::vector<uint8_t> picture = RenderProjectThumbnail(movie.Project(), 4.0 / 3.0);
    ASSERT_GT(picture.size(), sizeof(BITMAPINFOHEADER));
    EXPECT_FALSE(IsBlackPicture(picture)) << "frame 0 of the clip is black: all its bits are clear";
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
    const int width = header->biWidth, height = std::abs(header->biHeight);
    const int column = width / IndexClipMovie::kBits;
    int index = 0;
    // Reads the frame's number from its bars, the leftmost being the highest bit. Each bar is
    // sampled at its middle, away from edges blurred by scaling, and counts as white when green is
    // above 60. With just the last bar white the result is 1.
    for (int bit = 0; bit < IndexClipMovie::kBits; ++bit)
        index = 2 * index + (GetGValue(PixelAt(picture, bit * column + column / 2, height / 2)) > 60 ? 1 : 0);
    EXPECT_EQ(index, 1) << "the clip's second frame, the first with a white bar";
}

TEST_F(ProjectThumbnailTest, AMovieWithoutPictureIsShownByItsBlackFirstFrame)
{
    IndexClipMovie movie;
    ASSERT_TRUE(movie.Make(temp.Path().string(), 50, 25, 44100));
    // Without its clip the video track has nothing to show at any position, so the search for a
    // frame that is not black finds none.
    RemoveNode(&movie.clip.object, &movie.videoTrack.si_PlayListEntryCount, 0);
    const std::vector<uint8_t> picture = RenderProjectThumbnail(movie.Project(), 4.0 / 3.0);
    // The clip goes back before the checks, since a failing ASSERT leaves the test at once and
    // would skip it.
    AddTailNode(&movie.videoTrack.si_PlayListEntryList, &movie.clip.object, &movie.videoTrack.si_PlayListEntryCount, 0);
    ASSERT_GT(picture.size(), sizeof(BITMAPINFOHEADER));
    EXPECT_TRUE(IsBlackPicture(picture));
    // A row of 160 pixels takes 480 bytes, already a multiple of four, so no padding enters the
    // sum.
    EXPECT_EQ(picture.size(), sizeof(BITMAPINFOHEADER) + 160 * 3 * 120) << "the header and the picture's rows alone";
}

TEST(BlackPicture, OnlyBytesUpToBlacksNoiseAreBlack)
{
    std::vector<uint8_t> picture(sizeof(BITMAPINFOHEADER) + 12, 0);
    EXPECT_TRUE(IsBlackPicture(picture));
    // The last byte alone is changed, so the check has to reach the picture's end; 24 is the
    // highest value still black.
    picture.back() = 24;
    EXPECT_TRUE(IsBlackPicture(picture));
    picture.back() = 25;
    EXPECT_FALSE(IsBlackPicture(picture));
    EXPECT_TRUE(IsBlackPicture({}));
}

} // namespace
