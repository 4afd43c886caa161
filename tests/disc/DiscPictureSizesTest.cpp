// The frame sizes of the disc types under both video standards.
#include "disc/DiscPictureSizes.h"

#include "core/SettingsServices.h"

#include <gtest/gtest.h>

namespace {

// Asks for the picture size of each disc command, first with the PAL bit set and then with the
// NTSC flag alone. The settings hook is a lambda without captures, so it reads the flags from this
// global, which the test changes between two calls.
uint32_t g_pictureSizeFlags = 0;

struct PictureSizeCase {
    UINT command;
    int width, palHeight, ntscHeight;
};

TEST(DiscPictureSizesTest, EachDiscTypeHasItsSizeAndOnlyTheHeightFollowsTheStandard)
{
    GetSettingsServices().GetWord = [](SettingWord word) {
        return word == SettingWord::FactorsFlags ? g_pictureSizeFlags : 0u;
    };
    // 9999 and 0 are not among the disc types and get the same size as 2884. Sizes such as 1280 x
    // 720 are equal under both standards.
    const PictureSizeCase cases[] = {
        {2884, 720, 576, 480},    {2885, 480, 576, 480}, {2886, 352, 288, 240},
        {5225, 1536, 1152, 960},  {5226, 1, 1, 1},       {5227, 1280, 720, 720},
        {5228, 1920, 1080, 1080}, {9999, 720, 576, 480}, {0, 720, 576, 480},
    };
    for (const PictureSizeCase& c : cases) {
        DiscPictureSize size;
        g_pictureSizeFlags = PROGRAM_FLAG_PAL | 0x1;
        EXPECT_EQ(&GetDiscPictureSize(size, c.command), &size);
        EXPECT_EQ(size.width, c.width) << c.command;
        EXPECT_EQ(size.height, c.palHeight) << c.command;
        // The standard is read again: NTSC once the PAL bit is gone.
        g_pictureSizeFlags = PROGRAM_FLAG_NTSC;
        GetDiscPictureSize(size, c.command);
        EXPECT_EQ(size.width, c.width) << c.command;
        EXPECT_EQ(size.height, c.ntscHeight) << c.command;
    }
    // The hook is global, so it is taken out again for later tests.
    GetSettingsServices().GetWord = nullptr;
}

} // namespace
