// The nine mix modes of an object and the bits beside them.
#include "EffectPagesFixture.h"

#include "effectpages/ObjectMixMode.h"
#include "listeners/PictureServices.h"

#include <gtest/gtest.h>

namespace {

// Checks that setting an object's mix mode swaps the mode bit in its first video flag word, leaves
// the other bits alone and is refused when nothing would change. The fixture puts a counting
// callback into the picture service table, so a test can tell whether a call dropped the object's
// cached frames.
class ObjectMixModeTest : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        Dropped() = 0;
        // The lambda captures nothing, so its counter is a static and SetUp has to zero it for
        // every test.
        GetPictureServices().InvalidateObjectFrameCache = [](PlayListEntry*, int) { ++Dropped(); };
    }
    void TearDown() override
    {
        GetPictureServices().InvalidateObjectFrameCache = nullptr;
        EffectPagesFixture::TearDown();
    }
    static int& Dropped()
    {
        static int dropped = 0;
        return dropped;
    }
};

TEST_F(ObjectMixModeTest, AModeReplacesTheLastAndKeepsTheOtherBits)
{
    constexpr uint32_t kStamp = 0x400, kOtherBit = 0x1;
    // Starts with an old mode and an unrelated bit: the alpha bit must go and 0x400 | 0x1 = 0x401
    // remain.
    object->ple_VideoFXFlags[0] = MIX_MODE_ALPHA | kOtherBit;
    ASSERT_TRUE(SetObjectMixMode(object, kStamp));
    EXPECT_EQ(object->ple_VideoFXFlags[0], kStamp | kOtherBit);
    EXPECT_EQ(GetObjectMixMode(object), kStamp);
    EXPECT_TRUE(object->ple_Flags & PLE_REDRAW);
    EXPECT_EQ(Dropped(), 1);
    // The same mode again, or none: refused, nothing dropped.
    EXPECT_FALSE(SetObjectMixMode(object, kStamp));
    EXPECT_FALSE(SetObjectMixMode(object, 0));
    EXPECT_EQ(Dropped(), 1);
    // Two bits at once: the earlier one in the table counts.
    object->ple_VideoFXFlags[0] = 0x2000 | 0x400;
    EXPECT_EQ(GetObjectMixMode(object), 0x400u);
    EXPECT_EQ(GetObjectMixMode(nullptr), 0u);
}

TEST_F(ObjectMixModeTest, OnlyVideoAndPictureObjectsTakeAMode)
{
    PlayListEntry* title = builder->Add(1, 0, 48000, MF_TITLE);
    // The flag word is compared as a whole, so a refused call may not touch even an unrelated bit.
    const uint32_t before = title->ple_VideoFXFlags[0];
    EXPECT_FALSE(SetObjectMixMode(title, 0x20000000));
    EXPECT_EQ(title->ple_VideoFXFlags[0], before);
    PlayListEntry* picture = builder->Add(1, 50000, 90000, MF_PICTURE);
    EXPECT_TRUE(SetObjectMixMode(picture, 0x20000000));
}

} // namespace
