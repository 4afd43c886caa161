// The SQL that column sets, conditions and reads write, without a database.
#include "mediadb/ColCollection.h"
#include "mediadb/Conditions.h"
#include "mediadb/DBException.h"
#include "mediadb/Read.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace zqdba;

// The blanks at both ends belong to the expected text, as the tests compare whole strings and
// simply append one join to the next.
constexpr const char* kDirectoryJoin = " LEFT JOIN T_Directory ON T_Directory.C_DirectoryID=C_RefDirectoryID ";
constexpr const char* kVolumeJoin = " LEFT JOIN T_Volume ON T_Volume.C_VolumeID=C_RefVolumeID ";
constexpr const char* kExtensionJoin = " LEFT JOIN T_Extension ON T_Extension.C_ExtensionID=C_RefExtensionID ";
constexpr const char* kAviTest = "(C_RefExtensionID=(SELECT C_ExtensionID FROM T_Extension WHERE C_Extension='avi'))";

std::string Columns(const CZQDBCol& set, int32_t type)
{
    std::ostringstream out;
    CColCollection(set).GetColumnString(out, type);
    return out.str();
}

// Given a WrittenJoins, the call skips joins recorded there by earlier calls and records its own.
// With null, nothing is carried from one call to the next.
std::string Joins(const CZQDBCol& set, WrittenJoins* written = nullptr)
{
    std::ostringstream out;
    CColCollection(set).GetJoinString(out, written);
    return out.str();
}

// Takes over the caller's reference and releases it after writing, so a condition passed here must
// not be used again. A null columns asks for the bare test, a column set for the form that starts
// with the tables to read from.
std::string Sql(IZQDBCondition* condition, const CColCollection* columns)
{
    std::ostringstream out;
    static_cast<CBaseCondition*>(condition)->WriteSQL(out, columns);
    condition->Release();
    return out.str();
}

// The condition a factory made, with the factory's reference.
template <typename Factory>
IZQDBCondition* Made(Factory factory)
{
    IZQDBCondition* condition = nullptr;
    EXPECT_EQ(factory(&condition), 0);
    return condition;
}

IZQDBCondition* Extension(const char* text)
{
    return Made([text](IZQDBCondition** out) { return CreateExtensionCondition(out, text); });
}

// The fixed 3 comes out as the '3' in the bin_and test of C_DirectoryType, and the selector as the
// value of C_Location. Selector 0 writes nothing, and 5 writes the tables without a test of
// C_Location.
IZQDBCondition* Location(int32_t selector)
{
    return Made([selector](IZQDBCondition** out) { return CreateLocationCondition(out, 3, selector); });
}

// Releases both operands once they are combined, so the combination lives on its own references
// and callers can nest the factories. An op of 0 writes AND, 1 writes OR.
IZQDBCondition* Combined(IZQDBCondition* first, IZQDBCondition* second, int32_t op)
{
    IZQDBCondition* condition = Made([&](IZQDBCondition** out) { return CombineConditions(out, first, second, op); });
    if (first)
        first->Release();
    if (second)
        second->Release();
    return condition;
}

TEST(MediaDbSqlText, SelectListsWrapEachColumnInBitOrder)
{
    EXPECT_EQ(Columns(zqdbcolFullPath, kStatNone), "C_Filename,C_Directory,C_Drive,C_VolumeSerial,C_Location");
    EXPECT_EQ(Columns(zqdbcolFilesize | zqdbcolStreamlen, kStatSum), "SUM(C_Filesize),SUM(C_Streamlen)");
    EXPECT_EQ(Columns(zqdbcolTempoInt, kStatMax), "MAX(CAST(C_Tempo AS INT))");
    // Type 5 is no valid wrapper, yet an empty set has no column to wrap and so gives empty text
    // instead of the exception expected below.
    EXPECT_EQ(Columns(zqdbcolNone, 5), "");
    for (const auto& [set, type, result] :
         {std::tuple{zqdbcolTitle, 5, 0x8000000B}, {zqdbcolCategoryName, 0, 0x80000000}}) {
        try {
            Columns(set, type);
            ADD_FAILURE() << set << " type " << type;
        } catch (const CIBPPExtensionException& exception) {
            // The expected codes are unsigned literals, so the result is cast to compare the same
            // 32 bits.
            EXPECT_EQ(static_cast<uint32_t>(exception.Result()), result);
        }
    }
}

// The volume join names a column of the folder table, so the folder's
// join always comes first.
TEST(MediaDbSqlText, JoinsComeOnceWithTheDirectoryBeforeTheVolume)
{
    EXPECT_EQ(Joins(zqdbcolDrive), std::string(kDirectoryJoin) + kVolumeJoin);
    EXPECT_EQ(Joins(zqdbcolFileID | zqdbcolLocation | zqdbcolExtension),
              std::string(kExtensionJoin) + kDirectoryJoin + kVolumeJoin);
    EXPECT_EQ(Joins(zqdbcolDirectory | zqdbcolDrive | zqdbcolVolumeName), std::string(kDirectoryJoin) + kVolumeJoin);
    EXPECT_EQ(Joins(zqdbcolFileID | zqdbcolTitle | zqdbcolYear), "");
    WrittenJoins written;
    // The first call records the tempo join. The second then writes nothing, which shows that all
    // three columns need no join beyond that one.
    EXPECT_NE(Joins(zqdbcolTempo, &written), "");
    EXPECT_EQ(Joins(zqdbcolTempo | zqdbcolTempoInt | zqdbcolBitrate, &written), "");
}

TEST(MediaDbSqlText, ConditionsWriteTheirBareAndTheirFromForms)
{
    // Neither column needs a join, so the tables in the expected text come from the conditions
    // alone.
    CColCollection title(zqdbcolFileID | zqdbcolTitle);
    IZQDBCondition* category = nullptr;
    ASSERT_EQ(CreateCategoryCondition(&category, 7, 0), 0);
    struct Case {
        const char* what;
        IZQDBCondition* condition;
        const CColCollection* columns;
        std::string sql;
    };
    // Building the table creates the conditions and Sql releases them, so each row needs a
    // condition of its own.
    for (const Case& c : {
             Case{"selector 0", Location(0), nullptr, ""},
             Case{"selector 5", Location(5), &title,
                  " T_Volume JOIN T_Directory ON (C_RefVolumeID=C_VolumeID AND bin_and(C_DirectoryType,'3')="
                  "C_DirectoryType) JOIN T_Files ON C_RefDirectoryID=C_DirectoryID "},
             Case{"category", category, nullptr,
                  " (EXISTS (SELECT C_RefFileID FROM T_CatAssign WHERE T_CatAssign.C_RefFileID=T_Files.C_FileID AND "
                  "C_RefCategoryID=7))"},
             Case{"a quote", Extension("a'b"), nullptr,
                  "(C_RefExtensionID=(SELECT C_ExtensionID FROM T_Extension WHERE C_Extension='a''b'))"},
             Case{"and, bare", Combined(Location(1), Extension("avi"), 0), nullptr,
                  std::string("( (C_RefDirectoryID IN ( SELECT C_DirectoryID FROM T_Directory WHERE "
                              "bin_and(C_DirectoryType,'3')=C_DirectoryType AND C_RefVolumeID IN (SELECT C_VolumeID "
                              "FROM T_Volume WHERE C_Location=1))) AND ") +
                      kAviTest + ")"},
             Case{"one operand", Combined(nullptr, Extension("avi"), 1), nullptr, std::string("(") + kAviTest + ")"},
             Case{"one operand leads", Combined(nullptr, Extension("avi"), 0), &title,
                  std::string(" T_Files  WHERE ") + kAviTest},
         }) {
        EXPECT_EQ(Sql(c.condition, c.columns), c.sql) << c.what;
    }
}

TEST(MediaDbSqlText, AndOfLocationAndExtensionStartsWithTheLocationsFrom)
{
    CColCollection title(zqdbcolFileID | zqdbcolTitle);
    // The location leads the AND: its tables replace T_Files and its test shrinks to C_Location=1,
    // with the extension test added behind.
    std::string sql = Sql(Combined(Location(1), Extension("avi"), 0), &title);
    EXPECT_TRUE(sql.starts_with(" T_Volume JOIN T_Directory ON")) << sql;
    EXPECT_TRUE(sql.ends_with(std::string(" WHERE C_Location=1 AND  ") + kAviTest)) << sql;
    // An OR writes the joins of the read's columns itself.
    CColCollection names(zqdbcolFilename);
    // With OR the read starts from T_Files and both operands follow in their bare form, so a file
    // matching just one of them is still found.
    sql = Sql(Combined(Location(1), Extension("avi"), 1), &names);
    EXPECT_TRUE(sql.starts_with(" T_Files  LEFT JOIN T_Filename ON T_Filename.C_FilenameID=C_RefFilenameID  WHERE ( ("))
        << sql;
    // A combination in front gives the lead to the other operand.
    sql = Sql(Combined(Combined(Location(1), Location(2), 1), Extension("avi"), 0), &title);
    EXPECT_TRUE(sql.starts_with(std::string(" T_Files  WHERE ") + kAviTest + " AND  ( (C_RefDirectoryID")) << sql;
}

TEST(MediaDbSqlText, AReadWritesItsSelect)
{
    auto* condition = new CBaseCondition("X");
    condition->AddRef();
    IZQDBRead* read = nullptr;
    ASSERT_EQ(CreateRead(condition, &read), 0);
    // The read still writes (X) below, so it keeps a reference of its own.
    condition->Release();
    auto* self = static_cast<CRead*>(read);
    ASSERT_EQ(read->AddColumnOfInterest(zqdbcolFileID | zqdbcolTitle, 0), 0);
    std::ostringstream plain;
    self->BuildSelect(plain, kStatNone);
    EXPECT_EQ(plain.str(), "SELECT C_FileID,C_Title FROM  T_Files  WHERE (X);");
    // The column joins the two added before. The volume name brings C_Directory and both joins
    // with it, and the 1 makes the select DISTINCT.
    ASSERT_EQ(read->AddColumnOfInterest(zqdbcolVolumeName, 1), 0);
    std::ostringstream distinct;
    self->BuildSelect(distinct, kStatNone);
    EXPECT_EQ(distinct.str(), std::string("SELECT  DISTINCT C_FileID,C_Directory,C_VolumeName,C_Title FROM  T_Files ") +
                                  kDirectoryJoin + kVolumeJoin + " WHERE (X);");
    read->Release();
}

} // namespace
