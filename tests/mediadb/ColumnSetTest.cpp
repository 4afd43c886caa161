/*
 * Checks the bit sets that name columns, and the map that leads from a bit to its column and
 * table, without a server. The first test covers the place of a flag within a set; the others read
 * the shared CPredefinedTabs object, whose list of items also gives the order of creation.
 */
#include "mediadb/ColumnSet.h"
#include "mediadb/PredefinedTabs.h"

#include <gtest/gtest.h>

namespace {

using namespace zqdba;

// Positions start at 1 and count the flag itself: the file id lies below LocAudioID, so the latter
// is at 2. A flag that is not in the set, or is empty, gives -1.
TEST(MediaDbColumnSet, PositionCountsTheSetBitsFromBitZero)
{
    struct Case {
        CZQDBCol set;
        CZQDBCol flag;
        int position;
    };
    for (const Case& c :
         {Case{zqdbcolFullPath, zqdbcolFilename, 1}, Case{zqdbcolFullPath, zqdbcolLocation, 5},
          Case{zqdbcolFullPath, zqdbcolTitle, -1}, Case{zqdbcolNone, zqdbcolFilename, -1},
          Case{zqdbcolFullPath, zqdbcolNone, -1}, Case{zqdbcolLocAudioID | zqdbcolFileID, zqdbcolLocAudioID, 2}})
        EXPECT_EQ(c.set.PositionOf(c.flag), c.position) << c.set << " " << c.flag;
}

TEST(MediaDbColumnSet, TheMapKnowsEveryBitButEightAndFortySix)
{
    const CPredefinedTabs& tables = CPredefinedTabs::Get();
    int mapped = 0;
    for (size_t bit = 0; bit < kColumnBits; ++bit)
        mapped += tables.GetColumn(CZQDBCol::Bit(bit)) != nullptr;
    EXPECT_EQ(mapped, 66);
    EXPECT_EQ(tables.GetColumn(CZQDBCol::Bit(8)), nullptr);
    EXPECT_EQ(tables.GetColumn(zqdbcolCategoryName), nullptr);
    // Null here although HasColumns accepts the same value below, so a null from GetColumn does
    // not mean that a set is unknown. One unknown column makes HasColumns refuse the whole set.
    EXPECT_EQ(tables.GetColumn(zqdbcolResolution), nullptr);
    EXPECT_EQ(tables.GetColumn(zqdbcolNone), nullptr);
    EXPECT_STREQ(tables.GetColumn(zqdbcolYear)->Name(), "C_Year");
    EXPECT_STREQ(tables.GetColumn(zqdbcolTempoInt)->Name(), "CAST(C_Tempo AS INT)");
    // The first table that holds a shared column's bit keeps it.
    EXPECT_STREQ(tables.GetColumn(zqdbcolFilename)->Join(),
                 " LEFT JOIN T_Filename ON T_Filename.C_FilenameID=C_RefFilenameID ");
    EXPECT_TRUE(tables.HasColumns(zqdbcolFullPath));
    EXPECT_TRUE(tables.HasColumns(zqdbcolResolution));
    EXPECT_TRUE(tables.HasColumns(zqdbcolNone));
    EXPECT_FALSE(tables.HasColumns(zqdbcolFullPath | zqdbcolCategoryName));
}

TEST(MediaDbColumnSet, TablesAreCreatedInOrderWithTheViewAfterTheUsers)
{
    std::vector<std::string> names;
    for (const CNamedObject* item : CPredefinedTabs::Get().Items())
        names.push_back(item->Name());
    // Asserted first, because the fixed indexes below would read past the end of a shorter list.
    ASSERT_EQ(names.size(), 22u);
    EXPECT_EQ(names.front(), "T_Files");
    EXPECT_EQ(names[15], "T_User");
    EXPECT_EQ(names[16], "VT_CatAssignCount");
    EXPECT_EQ(names.back(), "T_CatAssignDesc");
}

} // namespace
