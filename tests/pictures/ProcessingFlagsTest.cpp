/*
 * Checks how a flag query combines a callback's flag word with a recorder mode callback, and which
 * switch lets the frame cache take a project. The fixture points two process-wide service
 * callbacks at globals, so a test changes the answer by assigning a global. TearDown clears the
 * callbacks again for the tests that follow.
 */
#include "pictures/FrameCache.h"
#include "pictures/ProcessingFlags.h"
#include "listeners/VideoServices.h"
#include "listeners/TvRecorderServices.h"

#include <gtest/gtest.h>

namespace {

// Not reset by TearDown, so a test assigns it before it asks for a flag.
uint32_t g_word = 0;
bool g_recorder = false;

struct DebugFlagsTest : testing::Test {
    void SetUp() override
    {
        GetVideoServices().ThreadedArrangerHandlingFlags = [] { return g_word; };
        GetTvRecorderServices().IsRecorderMode = [] { return g_recorder; };
    }
    void TearDown() override
    {
        GetVideoServices().ThreadedArrangerHandlingFlags = nullptr;
        GetTvRecorderServices().IsRecorderMode = nullptr;
        g_recorder = false;
    }
};

TEST_F(DebugFlagsTest, LowBitsNeedBitZeroAndEachOfThemHighBitsAnyOfThem)
{
    struct Case {
        uint32_t word, bits;
        bool set;
    } cases[] = {
        {0x03, 0x02, true}, {0x02, 0x02, false}, // bit 1 alone is not enough
        {0x09, 0x08, true}, {0x0B, 0x0A, true},  {0x09, 0x0A, false}, {0x01, 0x01, true},
        {0x10, 0x10, true}, {0x00, 0x10, false}, {0x20, 0x30, true}, // any of the high bits
        {0x1F, 0x12, true}, {0x12, 0x12, false},                     // with a low bit the value needs bit 0 as well
    };
    for (const Case& c : cases) {
        g_word = c.word;
        EXPECT_EQ(IsDebugFlagSet(c.bits), c.set) << std::hex << c.word << " " << c.bits;
    }
}

TEST_F(DebugFlagsTest, TheRecorderModeHidesEveryFlagAndTheDefaultWordHoldsAllFive)
{
    g_word = 0x1F;
    g_recorder = true;
    EXPECT_FALSE(IsDebugFlagSet(0x10));
    EXPECT_FALSE(IsDebugFlagSet(0x02));
    // Without callbacks a built-in word answers: it holds 0x1F but not 0x20.
    GetVideoServices().ThreadedArrangerHandlingFlags = nullptr;
    GetTvRecorderServices().IsRecorderMode = nullptr;
    EXPECT_TRUE(IsDebugFlagSet(0x10));
    EXPECT_TRUE(IsDebugFlagSet(0x0F));
    EXPECT_FALSE(IsDebugFlagSet(0x20));
}

TEST(FrameCacheDisplayTest, OnlyTheCacheEverythingSwitchTakesProjectsAndNothingIsQueued)
{
    ProjektInfo project{};
    EXPECT_FALSE(FrameCacheTakesProject(&project));
    // The accessor returns a reference to shared state, so the test must switch it off again at
    // its end.
    DynamicFrameCacheSwitch() = true;
    EXPECT_TRUE(FrameCacheTakesProject(&project));
    // No display thread: the caller paints the frame itself.
    EXPECT_EQ(QueueFrameForCacheDisplay(&project, nullptr, nullptr), 0);
    DynamicFrameCacheSwitch() = false;
}

} // namespace
