/*
 * A set of effect numbers held as four 32-bit words is built, combined and compared, and a map
 * keyed by a pair of GUIDs is written and read back.
 */
#include "model/records/ModelRecords.h"
#include "video/PluginCurveMap.h"

#include <gtest/gtest.h>

namespace {

TEST(EffectIdSetTest, FlagNumbersMapToTheirWordAndBit)
{
    EXPECT_EQ(CEffFlags::FromFlagNumber(0).words[0], 1u);
    // 118 = 3 x 32 + 22, so it is bit 22 of the last word; 128 is the first number past the four
    // words.
    const CEffFlags last = CEffFlags::FromFlagNumber(118);
    EXPECT_EQ(last.words[3], 1u << 22);
    EXPECT_FALSE(CEffFlags::FromFlagNumber(128).Any());
    EXPECT_FALSE(CEffFlags::FromFlagNumber(-1).Any());
    CEffFlags set = CEffFlags::FromWords(1, 2, 3, 4);
    // SetWord clears the other words: index 4 is past the end and leaves nothing, index 2 leaves
    // the 7 alone.
    set.SetWord(7, 4);
    EXPECT_FALSE(set.Any());
    set.SetWord(7, 2);
    EXPECT_EQ(set, CEffFlags::FromWords(0, 0, 7, 0));
}

TEST(EffectIdSetTest, SetOperationsWorkWordWise)
{
    const CEffFlags a = CEffFlags::FromWords(0x3, 0, 0x10, 0), b = CEffFlags::FromWords(0x6, 0, 0, 1);
    EXPECT_EQ(a.Intersect(b), CEffFlags::FromWords(0x2, 0, 0, 0));
    EXPECT_EQ(a.Union(b), CEffFlags::FromWords(0x7, 0, 0x10, 1));
    EXPECT_TRUE(a.Intersects(b));
    EXPECT_FALSE(a.Intersects(CEffFlags::FromWords(0, 1, 0, 0)));
    CEffFlags c = a;
    c.Remove(a);
    EXPECT_FALSE(c.Any());
    EXPECT_EQ(a.Complement().words[1], 0xFFFFFFFFu);
}

TEST(PluginCurveMapTest, SetReportsWhetherThePairExistedAndGetDefaultsToZero)
{
    CPluginCurveMap map;
    const GUID plugin = {1, 2, 3, {4}}, parameter = {5, 6, 7, {8}};
    EXPECT_EQ(map.Get(plugin, parameter), 0);
    EXPECT_FALSE(map.Set(plugin, parameter, 1));
    EXPECT_TRUE(map.Set(plugin, parameter, 2));
    EXPECT_EQ(map.Get(plugin, parameter), 2);
    // The pair is ordered: the same two GUIDs swapped are another key.
    EXPECT_EQ(map.Get(parameter, plugin), 0);
}

} // namespace
