/*
 * Tests GUID parsing, printing, ordering and creation, and strings copied into task memory. Failed
 * parsing must leave the null GUID behind.
 */
#include "platform/com/Com.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

TEST(Com, GuidTextRoundTripsAndRejectsMalformedText)
{
    const char* text = "{AC7C68F2-FF31-42C0-8A59-C44A0DC68A09}";
    GUID g;
    ASSERT_TRUE(GuidFromString(text, &g));
    EXPECT_EQ(g.Data1, 0xAC7C68F2u);
    EXPECT_EQ(g.Data2, 0xFF31);
    EXPECT_EQ(g.Data3, 0x42C0);
    // The last two groups form Data4: 8A59 gives bytes 0 and 1, and the final twelve digits give
    // bytes 2 to 7.
    EXPECT_EQ(g.Data4[0], 0x8A);
    EXPECT_EQ(g.Data4[7], 0x09);
    EXPECT_EQ(GuidToString(g), text);
    ASSERT_TRUE(GuidFromString("ac7c68f2-ff31-42c0-8a59-c44a0dc68a09", &g)); // no braces, lower case
    EXPECT_EQ(GuidToString(g), text);

    // Among these are a missing digit, a plus sign in place of a dash, a letter beyond F and text
    // without dashes.
    for (const char* bad : {"", "{AC7C68F2-FF31-42C0-8A59-C44A0DC68A0}", "{AC7C68F2-FF31-42C0-8A59+C44A0DC68A09}",
                            "{AC7C68F2-FF31-42C0-8A59-C44A0DC68AZ9}", "AC7C68F2FF3142C08A59C44A0DC68A09"}) {
        EXPECT_FALSE(GuidFromString(bad, &g)) << bad;
        EXPECT_TRUE(IsEqualGUID(g, GUID_NULL)) << bad;
    }
    EXPECT_FALSE(GuidFromString(nullptr, &g));
}

TEST(Com, GuidsOrderAndCompareFieldByField)
{
    GUID a{1, 2, 3, {0, 0, 0, 0, 0, 0, 0, 1}};
    GUID b = a;
    EXPECT_TRUE(a == b);
    // A difference in the very last byte must still decide both equality and order, or the map
    // would merge the keys.
    b.Data4[7] = 2;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    std::map<GUID, int> m{{a, 1}, {b, 2}};
    EXPECT_EQ(m.at(b), 2);
}

TEST(Com, CreatedGuidsAreVersion4AndDistinct)
{
    GUID a, b;
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(CoCreateGuid(&b), S_OK);
    EXPECT_FALSE(a == b);
    // The top four bits of Data3 hold the version; the top two bits of Data4[0] hold the variant,
    // binary 10.
    EXPECT_EQ(a.Data3 >> 12, 4);
    EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
    EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER);
}

TEST(Com, TaskMemoryCopiesText)
{
    char* copy = CoTaskStrDup("VFX|VXX");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "VFX|VXX");
    CoTaskMemFree(copy);
    EXPECT_EQ(CoTaskStrDup(nullptr), nullptr);
    CoTaskMemFree(nullptr);
}
