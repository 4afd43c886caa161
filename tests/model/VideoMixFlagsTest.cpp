/*
 * Checks video mix flags that are spread over three words: validating one flag for a word, writing
 * it into its word, and finding the name of the mode set. The validity table also checks the value
 * left in the caller's variable, which is 0 for a refused flag.
 */
#include "model/VideoMixFlags.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoMixFlagsTest, OneValidFlagPerWordReplacesTheModeOfEitherWord)
{
    const struct {
        int32_t word;
        uint32_t flag;
        bool valid;
        uint32_t reduced;
    } cases[] = {
        {0, GRAPHIC_BLUE_BOX, true, GRAPHIC_BLUE_BOX},
        {0, GRAPHIC_ADD_MIX | 0x1, true, GRAPHIC_ADD_MIX}, // bits outside the mask fall away
        {0, GRAPHIC_BLUE_BOX | GRAPHIC_COLOR_KEYING, false, 0},
        {2, GRAPHIC2_WATER, true, GRAPHIC2_WATER},
        {2, GRAPHIC2_GHOST | GRAPHIC2_WATER, false, 0},
        {1, GRAPHIC_BLUE_BOX, false, 0},
        {0, 0, false, 0},
    };
    for (const auto& c : cases) {
        uint32_t flag = c.flag;
        EXPECT_EQ(CheckVideoMixFlag(c.word, &flag), c.valid) << c.word << " " << c.flag;
        EXPECT_EQ(flag, c.reduced) << c.word << " " << c.flag;
    }
    // Words 0 and 2 hold one mode between them: blue box set in word 0 takes GHOST out of word 2,
    // while the low bits and all of word 1 stay.
    uint32_t w0 = 0x1, w1 = 0x7, w2 = GRAPHIC2_GHOST | 0x1;
    EXPECT_TRUE(SetVideoMixFlag(&w0, &w1, &w2, 0, GRAPHIC_BLUE_BOX));
    EXPECT_EQ(w0, 0x1u | GRAPHIC_BLUE_BOX);
    EXPECT_EQ(w2, 0x1u);
    EXPECT_EQ(w1, 0x7u);
    EXPECT_FALSE(SetVideoMixFlag(&w0, &w1, &w2, 1, GRAPHIC_BLUE_BOX));
    EXPECT_EQ(w0, 0x1u | GRAPHIC_BLUE_BOX);
}

TEST(VideoMixFlagsTest, NamesFollowTheLookupOrder)
{
    // Several modes at once still give one id: 3350 with alpha keying present, 3342 without it.
    EXPECT_EQ(GetVideoMixFlagStringId(GRAPHIC_ALPHA_KEYING | GRAPHIC_BLUE_BOX, GRAPHIC2_GHOST), 3350);
    EXPECT_EQ(GetVideoMixFlagStringId(GRAPHIC_BLUE_BOX, GRAPHIC2_GHOST), 3342);
    EXPECT_EQ(GetVideoMixFlagName(GRAPHIC_SOLID, 0), "Timbro");
    EXPECT_EQ(GetVideoMixFlagName(0, 0), "");
    EXPECT_EQ(GetVideoMixFlagStringId(0, 0), -1);
}

} // namespace
