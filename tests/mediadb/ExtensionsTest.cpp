// The extension list on the real server, read back with isql-fb.
#include "MediaDbInstance.h"
#include "mediadb/DBException.h"
#include "mediadb/Extensions.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace zqdba;
using tev::test::gInstance;

class MediaDbExtensions : public tev::test::MediaDbConnectedTest {
protected:
    void TearDown() override
    {
        // Covers both texts the test stores: 'tstnull' by its prefix, and o'k, whose quote is
        // doubled in SQL.
        Isql("DELETE FROM T_Extension WHERE C_Extension STARTING 'tst' OR C_Extension='o''k';\nCOMMIT;\n");
        MediaDbConnectedTest::TearDown();
    }

    static std::string Isql(const std::string& sql) { return gInstance->Isql(GetDBAccessMap().DatabaseFile(), sql); }

    // The extensions of the list by text.
    static std::map<std::string, CReference<IZQDBExtension>> Listed(IZQDBExtensions& list)
    {
        std::map<std::string, CReference<IZQDBExtension>> listed;
        EXPECT_EQ(list.Execute(), 0);
        IZQDBExtension* extension = nullptr;
        while (list.Fetch(&extension) == 0) {
            std::string text;
            extension->GetExtension(text);
            // The map takes a reference of its own, and the one that Fetch handed out is released
            // right after. The entries thus outlive the loop and a later run of the list.
            listed[text] = CReference<IZQDBExtension>(extension);
            extension->Release();
        }
        return listed;
    }

    // The text goes into the statement as it is, so a caller has to double quotes itself, as in
    // Row("o''k"). COALESCE keeps NULL apart from 0: a row reads "row null 0".
    static std::string Row(const char* extension)
    {
        return Isql(std::string("SELECT 'row '||COALESCE(C_ExtensionFlags,'null')||' '||COALESCE(C_MediatypeFlags,"
                                "'null') FROM T_Extension WHERE C_Extension='") +
                    extension + "';\n");
    }
};

TEST_F(MediaDbExtensions, FlagsAreReadAndWrittenBackAndANewTextIsInserted)
{
    Isql("INSERT INTO T_Extension (C_ExtensionID,C_Extension) VALUES (9201,'tstnull');\nCOMMIT;\n");
    CReference<IZQDBExtensions> list;
    {
        IZQDBExtensions* made = nullptr;
        ASSERT_EQ(CreateExtensions(&made), 0);
        list = CReference<IZQDBExtensions>(made);
        made->Release();
    }
    IZQDBExtension* none = nullptr;
    EXPECT_EQ(list->Fetch(&none), kResultFailed); // not executed
    auto listed = Listed(*list.get());
    ASSERT_TRUE(listed.contains("tstnull"));
    IZQDBExtension& stored = *listed["tstnull"].get();
    // Starts at -1, so that the 0 read below must have come from the call and not from the
    // variable.
    int32_t value = -1;
    EXPECT_EQ(stored.GetExtensionFlags(value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(stored.GetMediatypeFlags(value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(stored.GetExtensionID(value), 0);
    EXPECT_EQ(value, 9201);
    // Flags never set stay NULL; the media-type flags are written.
    ASSERT_EQ(stored.Commit(), 0);
    EXPECT_NE(Row("tstnull").find("row null 0"), std::string::npos) << Row("tstnull");
    // Setting 0 is not the same as never setting: the column changes from NULL to 0 with the next
    // Commit.
    stored.SetExtensionFlags(0);
    stored.SetMediatypeFlags(6);
    ASSERT_EQ(stored.Commit(), 0);
    EXPECT_NE(Row("tstnull").find("row 0 6"), std::string::npos) << Row("tstnull");

    // The row written below shows the order of the arguments: the extension flags are absent and
    // stay NULL, and 3 becomes the media-type flags.
    CReference<IZQDBExtension> fresh(new CExtension("o'k", std::nullopt, std::nullopt, 3));
    EXPECT_EQ(fresh->GetExtensionID(value), kResultFailed);
    // The failed call leaves the variable alone, so it still holds the id of the stored extension.
    EXPECT_EQ(value, 9201);
    ASSERT_EQ(fresh->Commit(), 0);
    EXPECT_NE(Row("o''k").find("row null 3"), std::string::npos) << Row("o''k");
    // The first Commit inserted the row and gave the object its id.
    EXPECT_EQ(fresh->GetExtensionID(value), 0);
    EXPECT_NE(value, 9201);
    // A second run of the list reads the table anew.
    EXPECT_EQ(Listed(*list.get()).size(), listed.size() + 1);

    CReference<IZQDBExtension> empty(new CExtension("", std::nullopt, 1, 1));
    // An empty text is refused even though flags are given.
    EXPECT_EQ(empty->Commit(), kResultBadArgument);
}

} // namespace
