/*
 * Reads a small, known media library through conditions, reads and data sets and compares the
 * results with the rows the suite inserted. A condition selects files, CreateRead ties it to a
 * read, AddColumnOfInterest chooses the columns, and after Execute each Fetch hands out one row.
 * These objects are reference counted, and whoever receives one has to release it. The tests share
 * one database, so a test that changes rows puts them back before it ends.
 */
#include "NoDriveResult.h"
#include "MediaDbInstance.h"
#include "TestSupport.h"
#include "mediadb/ColumnCondition.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DataSet.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/Read.h"
#include "mediadb/VolumeManager.h"
#include "platform/mmio/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

namespace {

using namespace zqdba;
using tev::test::gInstance;

// Answered when a value cannot be had from the selected columns, and by ExecuteAndFetch for a kind
// of aggregate it does not know.
constexpr int32_t kUnknownColumn = static_cast<int32_t>(0x8000000B);

// Five files on four volumes (fixed, removable, optical, network); names
// with a quote, double quotes, a percent sign, a line break and an accent.
class MediaDbRead : public tev::test::MediaDbTest {
protected:
    static void SetUpTestSuite()
    {
        // With no server or no login nothing is inserted.
        if (!tev::test::HasDatabaseServer() || zqdba::Login(0, nullptr, 0) != 0)
            return;
        // Many expected values below come from these rows. Files 1 and 5 lie on the fixed disk, 2
        // on the stick, 3 on the disc and 4 on the share. File 2 carries flag 2 and file 4 flag 1,
        // which the visibility conditions tell apart. Only file 1 has a creation time, a user and
        // FAC flags, and file 5 has no size, which gives the tests their null values. Volumes,
        // folders, extensions and names come before the files that refer to them.
        gInstance->Isql(GetDBAccessMap().DatabaseFile(),
                        "INSERT INTO T_Volume VALUES (1,'Disk',111,'EXT4',1,'C:','FIX:111');\n"
                        "INSERT INTO T_Volume VALUES (2,'Stick',222,'VFAT',2,'E:','REM:222');\n"
                        "INSERT INTO T_Volume VALUES (3,'Disc',333,'UDF',3,'F:','CDR:333');\n"
                        "INSERT INTO T_Volume VALUES (4,NULL,NULL,NULL,4,'//srv/share/','UNC://srv/share/');\n"
                        "INSERT INTO T_Directory (C_DirectoryID,C_Directory,C_RefVolumeID,C_DirectoryType) VALUES "
                        "(1,'/media/',1,0);\n"
                        "INSERT INTO T_Directory (C_DirectoryID,C_Directory,C_RefVolumeID,C_DirectoryType) VALUES "
                        "(2,'/stick/',2,0);\n"
                        "INSERT INTO T_Directory (C_DirectoryID,C_Directory,C_RefVolumeID,C_DirectoryType) VALUES "
                        "(3,'/disc/',3,0);\n"
                        "INSERT INTO T_Directory (C_DirectoryID,C_Directory,C_RefVolumeID,C_DirectoryType) VALUES "
                        "(4,'/net/',4,0);\n"
                        "INSERT INTO T_Extension VALUES (1,'avi',0,1);\n"
                        "INSERT INTO T_Extension VALUES (2,'mpg',0,1);\n"
                        "INSERT INTO T_Extension VALUES (3,'jpg',0,2);\n"
                        "INSERT INTO T_Filename VALUES (1,'it''s.avi');\n"
                        "INSERT INTO T_Filename VALUES (2,'say \"hi\".mpg');\n"
                        "INSERT INTO T_Filename VALUES (3,'100%.jpg');\n"
                        "INSERT INTO T_Filename VALUES (4,'line\nbreak.avi');\n"
                        "INSERT INTO T_Filename VALUES (5,'fa\xc3\xa7"
                        "ade.avi');\n"
                        "INSERT INTO T_User VALUES (1," +
                            IBPP::SqlLiteral(CurrentUserName()) +
                            ");\n"
                            "INSERT INTO T_Files (C_FileID,C_RefFilenameID,C_RefDirectoryID,C_LastWriteTime,"
                            "C_RefExtensionID,C_FileFlags,C_Title,C_Filesize,C_MediaCreationTm,C_RefUserID,"
                            "C_FACFlags) VALUES (1,1,1,10,1,0,'one',100,200607151430251230,1,-7);\n"
                            "INSERT INTO T_Files (C_FileID,C_RefFilenameID,C_RefDirectoryID,C_LastWriteTime,"
                            "C_RefExtensionID,C_FileFlags,C_Title,C_Filesize) VALUES (2,2,2,20,2,2,'two',200);\n"
                            "INSERT INTO T_Files (C_FileID,C_RefFilenameID,C_RefDirectoryID,C_LastWriteTime,"
                            "C_RefExtensionID,C_FileFlags,C_Title,C_Filesize) VALUES (3,3,3,30,3,0,'three',300);\n"
                            "INSERT INTO T_Files (C_FileID,C_RefFilenameID,C_RefDirectoryID,C_LastWriteTime,"
                            "C_RefExtensionID,C_FileFlags,C_Title,C_Filesize) VALUES (4,4,4,40,1,1,'four',400);\n"
                            "INSERT INTO T_Files (C_FileID,C_RefFilenameID,C_RefDirectoryID,C_LastWriteTime,"
                            "C_RefExtensionID,C_FileFlags,C_Title) VALUES (5,5,1,50,1,0,'five');\n"
                            // The server draws the ids of categories: 1 and 2.
                            "SET GENERATOR G_CategoryID TO 0;\n"
                            "INSERT INTO T_Category VALUES (1,'Holidays',NULL,'ICON',0);\n"
                            "INSERT INTO T_Category VALUES (2,'Work',NULL,NULL,0);\n"
                            "INSERT INTO T_CatAssignDesc VALUES (1,0.25,0.5,0.75,1.0,90,3);\n"
                            "INSERT INTO T_CatAssign VALUES (1,3,1);\n"
                            "INSERT INTO T_CatAssign VALUES (2,3,1);\n"
                            "COMMIT;\n");
    }

    // Runs a read of the columns (distinct when asked) and hands each row on.
    static void EachRow(IZQDBCondition* condition, const CZQDBCol& columns,
                        const std::function<void(IZQDBDataSet&)>& visit, int32_t distinct = 0)
    {
        IZQDBRead* read = nullptr;
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(CreateRead(condition, &read), 0);
        EXPECT_EQ(read->AddColumnOfInterest(columns, distinct), 0);
        EXPECT_EQ(read->Execute(-1), 0);
        IZQDBDataSet* row = nullptr;
        // The row is released as soon as the visitor returns, so a visitor has to copy what it
        // wants to keep.
        while (read->Fetch(&row) == 0) {
            visit(*row);
            row->Release();
        }
        read->Release();
    }

    // The file ids a condition selects.
    static std::set<int32_t> FileIds(IZQDBCondition* condition)
    {
        // Being a set, it makes the order of the rows irrelevant and counts a file once even if a
        // join delivers it twice.
        std::set<int32_t> ids;
        EachRow(condition, zqdbcolFileID, [&](IZQDBDataSet& row) {
            int32_t id = 0;
            EXPECT_EQ(row.GetFileID(id), 0);
            ids.insert(id);
        });
        return ids;
    }

    // Takes the factory's reference into a holder.
    static CReference<IZQDBCondition> Held(IZQDBCondition* condition)
    {
        // The holder takes its own reference before the factory's is given up. In the opposite
        // order the count could reach zero and the condition would be gone.
        CReference<IZQDBCondition> held(condition);
        condition->Release();
        return held;
    }
};

TEST_F(MediaDbRead, LocationSelectorsPickTheVolumeClasses)
{
    struct Case {
        int32_t selector;
        std::set<int32_t> files;
    };
    // Selector 1 takes the fixed disk only, 2 adds the removable and the optical volume, 3 adds
    // the share as well, and 4 takes the fixed disk and the share. With 0 the location does not
    // restrict anything.
    for (const Case& c : {Case{0, {1, 2, 3, 4, 5}}, Case{1, {1, 5}}, Case{2, {1, 2, 3, 5}}, Case{3, {1, 2, 3, 4, 5}},
                          Case{4, {1, 4, 5}}}) {
        IZQDBCondition* condition = nullptr;
        ASSERT_EQ(CreateLocationCondition(&condition, 0, c.selector), 0);
        // The temporary holder lives until the end of the whole expression, so the bare pointer
        // stays valid while the read runs.
        EXPECT_EQ(FileIds(Held(condition).get()), c.files) << "selector " << c.selector;
    }
}

TEST_F(MediaDbRead, CombinedExtensionsShareOneViewThatTheLastReleaseDrops)
{
    IZQDBCondition* avi = nullptr;
    IZQDBCondition* mpg = nullptr;
    IZQDBCondition* both = nullptr;
    ASSERT_EQ(CreateExtensionCondition(&avi, "avi"), 0);
    ASSERT_EQ(CreateExtensionCondition(&mpg, "mpg"), 0);
    ASSERT_EQ(CombineConditions(&both, avi, mpg, 0), 0);
    // Two extension conditions are not wrapped in a new object: the first one takes in the second
    // and is handed out again with a reference of its own. That is why avi and both are each
    // released although they are the same object.
    EXPECT_EQ(both, avi);
    mpg->Release();
    avi->Release();
    IZQDBRead* read = nullptr;
    ASSERT_EQ(CreateRead(both, &read), 0);
    EXPECT_FALSE(static_cast<CExtensionCnd*>(both)->ViewName().empty()); // made with the read
    read->Release();
    // Extensions combine as alternatives: files 1, 4 and 5 are avi and file 2 is mpg.
    EXPECT_EQ(FileIds(both), (std::set<int32_t>{1, 2, 4, 5}));
    std::string view = static_cast<CExtensionCnd*>(both)->ViewName();
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    EXPECT_EQ(view.rfind("DYN_VIEW_", 0), 0u) << view;
    std::string views = "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING 'DYN_VIEW_';\n";
    // Both extensions share a single view, so the count is 1. The tool pads the number with
    // blanks, hence the blank in the search text.
    EXPECT_NE(gInstance->Isql(GetDBAccessMap().DatabaseFile(), views).find(" 1"), std::string::npos);
    // This is the last reference, and giving it up has to drop the view from the database.
    both->Release();
    EXPECT_NE(gInstance->Isql(GetDBAccessMap().DatabaseFile(), views).find(" 0"), std::string::npos);
}

// A read that holds the last reference of its condition lets go of its own
// statement and transaction first, so the condition's view can be dropped.
TEST_F(MediaDbRead, AReadThatHoldsTheLastReferenceDropsTheViewWithItself)
{
    IZQDBCondition* avi = nullptr;
    IZQDBCondition* mpg = nullptr;
    IZQDBCondition* both = nullptr;
    ASSERT_EQ(CreateExtensionCondition(&avi, "avi"), 0);
    ASSERT_EQ(CreateExtensionCondition(&mpg, "mpg"), 0);
    ASSERT_EQ(CombineConditions(&both, avi, mpg, 0), 0);
    mpg->Release();
    avi->Release();
    IZQDBRead* read = nullptr;
    ASSERT_EQ(CreateRead(both, &read), 0);
    both->Release(); // the read holds the condition now
    EXPECT_EQ(read->AddColumnOfInterest(zqdbcolFileID, 0), 0);
    EXPECT_EQ(read->Execute(-1), 0);
    IZQDBDataSet* row = nullptr;
    // Only one of four matching rows is fetched, so the statement is still in the middle of its
    // result when the read is released.
    ASSERT_EQ(read->Fetch(&row), 0);
    row->Release();
    const std::string views = "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING 'DYN_VIEW_';\n";
    EXPECT_NE(gInstance->Isql(GetDBAccessMap().DatabaseFile(), views).find(" 1"), std::string::npos);
    read->Release();
    EXPECT_NE(gInstance->Isql(GetDBAccessMap().DatabaseFile(), views).find(" 0"), std::string::npos)
        << "the view went with the read";
}

TEST_F(MediaDbRead, ConditionsSelectTheirFiles)
{
    struct Case {
        const char* what;
        std::function<int32_t(IZQDBCondition**)> make;
        std::set<int32_t> files;
    };
    // The extension with a quote has to select nothing and not break the SQL text. With both hide
    // flags, files 2 and 4 drop out and 1, 3 and 5 remain. Neither category has a parent, so
    // including the levels below category 1 changes nothing.
    std::vector<Case> cases{
        {"one extension", [](IZQDBCondition** c) { return CreateExtensionCondition(c, "jpg"); }, {3}},
        {"a quote in an extension", [](IZQDBCondition** c) { return CreateExtensionCondition(c, "a'vi"); }, {}},
        {"media type", [](IZQDBCondition** c) { return CreateMediatypeCondition(c, 2); }, {3}},
        {"visibility", [](IZQDBCondition** c) { return CreateVisibilityCondition(c, 1, 1, 0); }, {1, 3, 5}},
        // The first hide flag hides files flagged 2, the second those flagged 1.
        {"visibility, first flag",
         [](IZQDBCondition** c) { return CreateVisibilityCondition(c, 1, 0, 0); },
         {1, 3, 4, 5}},
        {"visibility, second flag",
         [](IZQDBCondition** c) { return CreateVisibilityCondition(c, 0, 1, 0); },
         {1, 2, 3, 5}},
        {"visibility, all", [](IZQDBCondition** c) { return CreateVisibilityCondition(c, 0, 0, 1); }, {1, 2, 3, 4, 5}},
        {"category", [](IZQDBCondition** c) { return CreateCategoryCondition(c, 1, 0); }, {3}},
        {"category and below", [](IZQDBCondition** c) { return CreateCategoryCondition(c, 1, 1); }, {3}},
    };
    // Paths on local volumes (by serial) and on a share (by its root).
    struct FileCase {
        const char* path;
        // Identifies a local volume. For the file on the share it is 0 and not used, as that
        // condition is built from the root of the share.
        int32_t serial;
        int32_t location;
        int32_t file;
    };
    // The first path has no drive letter, so the serial alone has to lead to the volume. The
    // literal with the accent is split after its last escape, because the letters a, d and e are
    // hex digits and would otherwise be read as part of it.
    for (const FileCase& f : {FileCase{"\\media\\it's.avi", 111, zqdbvlLocalFixedHD, 1},
                              FileCase{"C:\\media\\fa\xc3\xa7"
                                       "ade.avi",
                                       111, zqdbvlLocalFixedHD, 5},
                              FileCase{"E:\\stick\\say \"hi\".mpg", 222, zqdbvlLocalRemoveable, 2},
                              FileCase{"F:\\disc\\100%.jpg", 333, zqdbvlLocalCDROM, 3},
                              FileCase{"\\\\srv\\share\\net\\line\nbreak.avi", 0, zqdbvlNetworkDrive, 4}})
        cases.push_back({f.path,
                         [f](IZQDBCondition** c) {
                             *c = f.location == zqdbvlNetworkDrive ? new CFileCnd(f.path, "\\\\srv\\share", f.location)
                                                                   : new CFileCnd(f.path, f.serial, f.location);
                             // The condition is made with new and not by a factory, so it needs a
                             // reference here for Held to release later.
                             return (*c)->AddRef() > 0 ? 0 : -1;
                         },
                         {f.file}});
    for (const Case& c : cases) {
        IZQDBCondition* condition = nullptr;
        // The factories run only now, after the loop over the file cases has ended, which is why
        // those lambdas hold a copy of their case and not a reference.
        ASSERT_EQ(c.make(&condition), 0) << c.what;
        EXPECT_EQ(FileIds(Held(condition).get()), c.files) << c.what;
    }
}

TEST_F(MediaDbRead, LocationAndExtensionCombineWithAnd)
{
    IZQDBCondition* location = nullptr;
    IZQDBCondition* extension = nullptr;
    IZQDBCondition* both = nullptr;
    ASSERT_EQ(CreateLocationCondition(&location, 0, 1), 0);
    ASSERT_EQ(CreateExtensionCondition(&extension, "avi"), 0);
    // Conditions of different kinds narrow each other: the fixed disk holds files 1 and 5, avi
    // matches 1, 4 and 5, and both together leave 1 and 5.
    ASSERT_EQ(CombineConditions(&both, location, extension, 0), 0);
    location->Release();
    extension->Release();
    EXPECT_EQ(FileIds(Held(both).get()), (std::set<int32_t>{1, 5}));
}

TEST_F(MediaDbRead, DataSetsReadTheRowThenTheirOwnFileAfterTheNextFetch)
{
    IZQDBRead* read = nullptr;
    // A read without a condition covers all files.
    ASSERT_EQ(CreateRead(nullptr, &read), 0);
    ASSERT_EQ(read->AddColumnOfInterest(zqdbcolFileID | zqdbcolTitle | zqdbcolFilesize, 0), 0);
    ASSERT_EQ(read->Execute(-1), 0);
    IZQDBDataSet* first = nullptr;
    ASSERT_EQ(read->Fetch(&first), 0);
    int32_t firstId = 0;
    // No order is asked for, so the test notes which file came first and derives its expectations
    // from that id.
    first->GetFileID(firstId);
    IZQDBDataSet* second = nullptr;
    // Moves the read on to the next row. From here the first data set can no longer take values
    // from the read and has only its file id to go by.
    ASSERT_EQ(read->Fetch(&second), 0);
    std::string title;
    EXPECT_EQ(first->GetTitle(title), 0); // detached: asks for its own file
    // Indexed by file id. The ids start at 1, so the first entry is only a filler.
    const char* titles[] = {"", "one", "two", "three", "four", "five"};
    EXPECT_EQ(title, titles[firstId]);
    int64_t packed = 0;
    // This column was not selected, so it too is fetched through the file id. Only file 1 has a
    // value; for the others the null is reported by the code.
    EXPECT_EQ(first->GetMediaCreationTm(packed), firstId == 1 ? 0 : static_cast<int32_t>(0x80000000));
    // A file gone from the database answers nothing.
    gInstance->Isql(GetDBAccessMap().DatabaseFile(),
                    "UPDATE T_Files SET C_FileID=99 WHERE C_FileID=" + std::to_string(firstId) + ";\nCOMMIT;\n");
    std::string gone = "unchanged";
    // The query for the old id finds no row, and the output has to keep its earlier content. The
    // file was renumbered and not deleted, so it can be restored with all its columns.
    EXPECT_EQ(first->GetTitle(gone), static_cast<int32_t>(0x80000000));
    EXPECT_EQ(gone, "unchanged");
    gInstance->Isql(GetDBAccessMap().DatabaseFile(),
                    "UPDATE T_Files SET C_FileID=" + std::to_string(firstId) + " WHERE C_FileID=99;\nCOMMIT;\n");
    first->Release();
    second->Release();
    read->Release();
}

// Volume columns come with the folder's join before the volume's: in a read
// that selects no folder text, and in the query of a data set that asks its
// own file for a value of another table or a computed one.
TEST_F(MediaDbRead, VolumeAndComputedValuesComeWithoutTheFoldersText)
{
    std::map<int32_t, int32_t> locations;
    EachRow(nullptr, zqdbcolFileID | zqdbcolLocation | zqdbcolDrive, [&](IZQDBDataSet& row) {
        int32_t id = 0, location = 0;
        row.GetFileID(id);
        EXPECT_EQ(row.GetLocation(location), 0);
        locations[id] = location;
    });
    // The location is the type stored with the volume. Files 1 and 5 share volume 1 and so both
    // give 1.
    EXPECT_EQ(locations, (std::map<int32_t, int32_t>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 1}}));
    int rows = 0;
    // Only the file id is selected, so each getter below has to run a query for its own file.
    EachRow(nullptr, zqdbcolFileID, [&](IZQDBDataSet& row) {
        int32_t id = 0;
        row.GetFileID(id);
        int32_t location = 0, serial = 0, year = 0;
        std::string share;
        switch (id) {
        case 1:
            ++rows;
            // The year is computed from the stored creation time: 200607151430251230 begins with
            // 2006.
            EXPECT_EQ(row.GetYear(year), 0);
            EXPECT_EQ(year, 2006);
            EXPECT_EQ(row.GetVolumeSerial(serial), 0);
            EXPECT_EQ(serial, 111);
            break;
        case 4:
            ++rows;
            EXPECT_EQ(row.GetLocation(location), 0);
            EXPECT_EQ(location, 4);
            EXPECT_EQ(row.GetNetworkShare(share), 0);
            EXPECT_EQ(share, "//srv/share/");
            EXPECT_EQ(row.GetYear(year), static_cast<int32_t>(0x80000000)); // no media time
            break;
        }
    });
    // Shows that both cases were really reached; otherwise the checks inside them could be skipped
    // unnoticed.
    EXPECT_EQ(rows, 2);
}

// A group condition brings the group's member table in its own FROM part,
// so a read that shows the member's name does not join that table again.
TEST_F(MediaDbRead, AGroupConditionRunsBesideTheNameOfItsMembers)
{
    // The columns are passed as pointers, so the pairs refer to the constants instead of copying
    // them.
    for (const auto& [group, member] :
         {std::pair{&zqdbcolSPStyleGroup, &zqdbcolSPStyle}, std::pair{&zqdbcolSPInstrGroup, &zqdbcolSPInstr}}) {
        IZQDBCondition* made = nullptr;
        ASSERT_EQ(CreateColumnCondition(&made, *group, "Jazz", zqdbcmpEqual, 1), 0);
        // Keeps the condition alive through the whole round, while the read below uses it.
        CReference<IZQDBCondition> condition = Held(made);
        IZQDBRead* read = nullptr;
        ASSERT_EQ(CreateRead(condition.get(), &read), 0);
        EXPECT_EQ(read->AddColumnOfInterest(zqdbcolFileID | *member | *group, 0), 0);
        // No matching rows are needed. The server already refuses a statement whose FROM part
        // brings in the same table twice under one name, so a successful execution is the proof.
        EXPECT_EQ(read->Execute(-1), 0) << *group;
        read->Release();
    }
}

TEST_F(MediaDbRead, NullValuesAndUnselectedColumnsLeaveTheOutputAlone)
{
    IZQDBCondition* condition = nullptr;
    ASSERT_EQ(CreateExtensionCondition(&condition, "avi"), 0);
    std::map<std::string, int64_t> sizes;
    // The file id is left out on purpose. Without it a data set cannot ask its own file and has to
    // make do with the columns of the row.
    EachRow(Held(condition).get(), zqdbcolTitle | zqdbcolFilesize | zqdbcolMediaCreationTm, [&](IZQDBDataSet& set) {
        IZQDBDataSet* row = &set;
        std::string title;
        ASSERT_EQ(row->GetTitle(title), 0);
        // The size of file 5 is null, so its -1 survives and turns up in the map at the end.
        int64_t size = -1;
        row->GetFilesize(size);
        sizes[title] = size;
        int32_t year = -1;
        // The creation time is selected, but the year counts as a column of its own and is not
        // derived from it here.
        EXPECT_EQ(row->GetYear(year), kUnknownColumn); // not selected, no file id
        SYSTEMTIME time{};
        if (title == "one") {
            // 200607151430251230 reads as 2006-07-15 14:30:25 followed by 1230, a fraction in
            // tenths of a millisecond, which gives 123 ms. The day of the week is not worked out
            // and is left at 0.
            ASSERT_EQ(row->GetMediaCreationTime(time), 0);
            EXPECT_EQ(time.wYear, 2006);
            EXPECT_EQ(time.wMonth, 7);
            EXPECT_EQ(time.wDay, 15);
            EXPECT_EQ(time.wHour, 14);
            EXPECT_EQ(time.wMinute, 30);
            EXPECT_EQ(time.wSecond, 25);
            EXPECT_EQ(time.wMilliseconds, 123);
            EXPECT_EQ(time.wDayOfWeek, 0);
        }
    });
    EXPECT_EQ(sizes, (std::map<std::string, int64_t>{{"one", 100}, {"four", 400}, {"five", -1}}));
}

TEST_F(MediaDbRead, OwnFilesAndDatabaseWriteTimes)
{
    // The server stamps every file it writes.
    std::string stamps = gInstance->Isql(GetDBAccessMap().DatabaseFile(),
                                         "SELECT 'stamp '||C_FileID||' '||SUBSTRING(CAST(C_LastDBWriteTime AS "
                                         "VARCHAR(24)) FROM 1 FOR 19) FROM T_Files;\n");
    // The server has printed its own stamps as text above, cut to 19 characters, which ends at the
    // full seconds.
    EachRow(nullptr, zqdbcolFileID | zqdbcolRefUserID | zqdbcolLastDBWriteTime, [&stamps](IZQDBDataSet& row) {
        int32_t id = 0;
        row.GetFileID(id);
        int32_t own = -1;
        SYSTEMTIME written{};
        // Starts at 1, a value no file has stored, so an untouched output can be told from the -7
        // of file 1.
        int32_t flags = 1;
        // The column was not selected, so the value comes from a query by file id.
        EXPECT_EQ(row.GetFACFlags(flags), id == 1 ? 0 : static_cast<int32_t>(0x80000000)) << id;
        EXPECT_EQ(flags, id == 1 ? -7 : 1);
        if (id == 1) {
            // File 1 refers to user 1, who was inserted under the name of the current user. The
            // other files have no user, which is reported by the code and leaves the output at -1.
            EXPECT_EQ(row.IsOwnFile(own), 0);
            EXPECT_EQ(own, 1);
        } else {
            EXPECT_EQ(row.IsOwnFile(own), static_cast<int32_t>(0x80000000));
            EXPECT_EQ(own, -1);
        }
        ASSERT_EQ(row.GetLastDBWriteTime(written), 0);
        char stamp[64];
        // Built exactly like a line of the server's output, including the file id, so that a time
        // of another file cannot match by accident.
        std::snprintf(stamp, sizeof stamp, "stamp %d %04d-%02d-%02d %02d:%02d:%02d", id, written.wYear, written.wMonth,
                      written.wDay, written.wHour, written.wMinute, written.wSecond);
        EXPECT_NE(stamps.find(stamp), std::string::npos) << stamp << " in\n" << stamps;
    });
}

TEST_F(MediaDbRead, AFilesCategoriesComeWithTheirFaceRegions)
{
    std::map<int32_t, std::vector<std::string>> categories;
    EachRow(nullptr, zqdbcolFileID, [&](IZQDBDataSet& row) {
        int32_t id = 0;
        row.GetFileID(id);
        IZQDBCategoryList* list = nullptr;
        // A file without categories also gets a list, which is simply empty. Only file 3 puts
        // entries in the map.
        ASSERT_EQ(row.GetCategories(&list), 0);
        IZQDBCategory* category = nullptr;
        while (list->GetNext(&category) == 0) {
            categories[id].push_back(category->GetName());
            ZQDBROI region;
            // The region belongs to the pair of category and file, so the file id has to be passed
            // in. Both assignments point to the same description, hence the same numbers for
            // either category.
            ASSERT_EQ(category->GetAssignROI(id, &region), 0);
            EXPECT_EQ(std::vector<float>({region.X1, region.Y1, region.X2, region.Y2, region.Angle}),
                      std::vector<float>({0.25f, 0.5f, 0.75f, 1.0f, 90}));
            EXPECT_EQ(region.AssignFlags, 3);
            // The icon is a copy of the blob's bytes; a category without one has none.
            IZQDBBuffer* icon = nullptr;
            if (category->GetID() == 1) {
                ASSERT_EQ(category->GetIcon(&icon), 0);
                // The bytes of a blob have no terminating null, so the text is built with the size
                // of the buffer.
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(icon->Data()), icon->Size()), "ICON");
                // Release returns the references that remain, here the one of the category.
                EXPECT_EQ(icon->Release(), 1); // the category keeps its own
            } else {
                EXPECT_EQ(category->GetIcon(&icon), static_cast<int32_t>(0x80000000));
                EXPECT_EQ(icon, nullptr);
            }
            category->Release();
        }
        // The list of a file supports neither the lookup by id nor watching for events, and both
        // calls answer with the same code although category 1 exists.
        EXPECT_EQ(list->GetCategory(1, &category), static_cast<int32_t>(0x80000004));
        EXPECT_EQ(list->WatchEvent(1, nullptr, 0), static_cast<int32_t>(0x80000004));
        list->Release();
    });
    EXPECT_EQ(categories, (std::map<int32_t, std::vector<std::string>>{{3, {"Holidays", "Work"}}}));
    // Without the file id there is no file to ask for.
    EachRow(nullptr, zqdbcolTitle, [](IZQDBDataSet& row) {
        IZQDBCategoryList* list = nullptr;
        EXPECT_EQ(row.GetCategories(&list), kUnknownColumn);
        EXPECT_EQ(list, nullptr);
    });
}

TEST_F(MediaDbRead, TheDriveOfAnUnmountedVolumeIsTheStoredOne)
{
    EachRow(nullptr, zqdbcolFileID | zqdbcolFullPath, [](IZQDBDataSet& row) {
        int32_t id = 0;
        row.GetFileID(id);
        // The outputs start with a recognisable text, so the test can tell whether a call that
        // reports a failure has written to them.
        std::string drive = "unchanged";
        std::string share = "unchanged";
        CSplitPath path("X:\\kept\\name.avi");
        CSplitPath full;
        CSplitPath sharePath("unchanged");
        std::string fullText = "unchanged";
        // The code tells that no drive holds the volume now, but the text may be filled all the
        // same, as the check of the stored drive letters below shows. A caller therefore has to
        // look at the code.
        EXPECT_EQ(row.GetDrive(drive), kNoDrive) << id;
        // Unlike the drive, the full path as text is not filled when the volume has no drive. That
        // holds for the share too, whose path only the CSplitPath form delivers.
        EXPECT_EQ(row.GetFullPath(fullText), kNoDrive) << id;
        EXPECT_EQ(fullText, "unchanged") << id;
        if (id == 4) {
            EXPECT_EQ(row.GetNetworkShare(share), 0);
            EXPECT_EQ(share, "//srv/share/");
            EXPECT_EQ(row.GetNetworkShare(sharePath), 0);
            EXPECT_EQ(sharePath.GetFullPath(), share);
            // An unmapped share stands in for the drive of a path.
            EXPECT_EQ(row.GetDrive(path), 0);
            // Only the drive is exchanged: "X:" gives way to the root of the share, while folder
            // and name stay. The path comes back with forward slashes.
            EXPECT_EQ(path.GetFullPath(), "//srv/share/kept/name.avi");
            EXPECT_EQ(row.GetFullPath(full), 0);
            EXPECT_EQ(full.GetFullPath(), "//srv/share/net/line\nbreak.avi");
        } else {
            EXPECT_EQ(drive, id == 2 ? "E:" : id == 3 ? "F:" : "C:") << id;
            // A volume that is no share has a code of its own, different from the one for a
            // missing drive.
            EXPECT_EQ(row.GetNetworkShare(share), static_cast<int32_t>(0x80000015));
            EXPECT_EQ(row.GetNetworkShare(sharePath), static_cast<int32_t>(0x80000015));
            EXPECT_EQ(sharePath.GetFullPath(), "unchanged");
            EXPECT_EQ(row.GetDrive(path), kNoDrive) << id;
            // The path keeps its drive when there is nothing to replace it with. The slashes
            // differ only because CSplitPath writes them this way.
            EXPECT_EQ(path.GetFullPath(), "X:/kept/name.avi") << id;
            EXPECT_EQ(row.GetFullPath(full), kNoDrive) << id;
        }
    });
}

TEST_F(MediaDbRead, ALostViewIsMadeAgainOnceAndTheReadRepeated)
{
    const std::string file = GetDBAccessMap().DatabaseFile();
    const std::string views =
        "SELECT 'views '||COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='VT_CATASSIGNCOUNT';\n";
    // Dropped behind the back of the library, and the count confirms it. The word in front of the
    // number makes the search independent of the padding.
    EXPECT_NE(gInstance->Isql(file, "DROP VIEW VT_CatAssignCount;\nCOMMIT;\n" + views).find("views 0"),
              std::string::npos);
    int32_t rows = 0;
    // The last argument asks for distinct rows, so the four files without an assignment collapse
    // into one row and file 3 gives the other.
    EachRow(
        nullptr, zqdbcolCatAssignCount, [&](IZQDBDataSet&) { ++rows; }, 1);
    EXPECT_EQ(rows, 2); // one file has an assignment, the others none
    // The read succeeded only because the error handling had created the view again in between.
    EXPECT_NE(gInstance->Isql(file, views).find("views 1"), std::string::npos);

    CHandleExceptionState state;
    IBPP::SQLException unknown("Statement::Prepare", "Table unknown", -204, 335544580);
    // Takes the access that the map already holds connected, because making the view again needs a
    // database. The new state allows the repair once; the second call finds it used up.
    CDBAccess* access = GetDBAccessMap().GetDBAccessPtr();
    EXPECT_EQ(access->HandleException(unknown, state), 1);
    EXPECT_EQ(access->HandleException(unknown, state), 0);
}

TEST_F(MediaDbRead, CountsAndAggregates)
{
    IZQDBRead* read = nullptr;
    ASSERT_EQ(CreateRead(nullptr, &read), 0);
    int32_t count = 0;
    // Counting needs neither selected columns nor an execution beforehand.
    EXPECT_EQ(read->GetCount(&count), 0);
    EXPECT_EQ(count, 5);
    ASSERT_EQ(read->AddColumnOfInterest(zqdbcolFilesize, 0), 0);
    IZQDBDataSet* row = nullptr;
    // The sum is 100 + 200 + 300 + 400 = 1000. File 5 has no size, and SQL leaves nulls out of a
    // sum.
    ASSERT_EQ(read->ExecuteAndFetch(&row, kStatSum), 0);
    int64_t total = 0;
    // The aggregate is read with the getter of the column it was formed from.
    EXPECT_EQ(row->GetFilesize(total), 0);
    EXPECT_EQ(total, 1000);
    row->Release();
    // No aggregate has the number 7. The call hands out no row, so there is nothing to release
    // after it.
    EXPECT_EQ(read->ExecuteAndFetch(&row, 7), kUnknownColumn);
    read->Release();
}

// A distinct count counts the combinations of the columns, not the files;
// a refused set still asks for distinct rows. Fetching is refused before
// the first execution and once the rows are through.
TEST_F(MediaDbRead, ADistinctCountCountsCombinationsAndFetchingEndsWithTheRows)
{
    IZQDBRead* read = nullptr;
    ASSERT_EQ(CreateRead(nullptr, &read), 0);
    ASSERT_EQ(read->AddColumnOfInterest(zqdbcolRefExtensionID, 0), 0);
    IZQDBDataSet* row = nullptr;
    EXPECT_EQ(read->Fetch(&row), static_cast<int32_t>(0x80000000));
    // The refused column is not added, but the request for distinct rows in the same call takes
    // effect. Without it the count below would be 5, one for each file.
    EXPECT_EQ(read->AddColumnOfInterest(zqdbcolCategoryName, 1), static_cast<int32_t>(0x80000000));
    int32_t count = 0;
    EXPECT_EQ(read->GetCount(&count), 0);
    EXPECT_EQ(count, 3); // avi, mpg, jpg among five files
    ASSERT_EQ(read->Execute(-1), 0);
    int rows = 0;
    // The failing Fetch that ends the loop hands out no row, so there is one release for each row
    // counted.
    for (; read->Fetch(&row) == 0; ++rows)
        row->Release();
    EXPECT_EQ(rows, 3);
    // Asking again after the end gives the refusal once more and does not start over.
    EXPECT_EQ(read->Fetch(&row), static_cast<int32_t>(0x80000000));
    read->Release();
}

// A volume mounted below the root: the full path keeps the mount point,
// in both forms.
TEST_F(MediaDbRead, TheFullPathOfAMountedVolumeBeginsAtItsMountPoint)
{
    const char* mount = "/dev/shm";
    SetDriveRoot('S', "/dev", DRIVE_FIXED); // the mounts below count as fixed disks
    // Makes the manager forget what it knew about the mount, so that it is looked up with the
    // drive root just set.
    CVolumeManager::Get().InvalidateDrive(mount);
    std::string label, fileSystem, root;
    uint32_t serial = 0, length = 0;
    // Success is 1 here, unlike the calls around it, which answer 0.
    ASSERT_EQ(CVolumeManager::Get().GetVolumeInfo(mount, label, &serial, &length, nullptr, fileSystem), 1);
    ASSERT_EQ(CVolumeManager::Get().GetRootBySerial(serial, 1, root), 0);
    // With "/" as root, a path that lost its mount point could not be told from a correct one.
    ASSERT_NE(root, "/");
    const std::string file = GetDBAccessMap().DatabaseFile();
    // The manager delivers the serial unsigned, while it is stored as a signed number: 0xFFFFFFFF
    // would be written as -1. The row has to hold this form to be found again.
    gInstance->Isql(file, "UPDATE T_Volume SET C_VolumeSerial=" + std::to_string(static_cast<int32_t>(serial)) +
                              " WHERE C_VolumeID=1;\nCOMMIT;\n");
    int rows = 0;
    EachRow(nullptr, zqdbcolFileID | zqdbcolFullPath, [&](IZQDBDataSet& row) {
        int32_t id = 0;
        row.GetFileID(id);
        if (id != 1)
            return;
        ++rows;
        std::string text;
        CSplitPath path;
        EXPECT_EQ(row.GetFullPath(text), 0);
        EXPECT_EQ(row.GetFullPath(path), 0);
        // Joined from the mount point, the stored folder "/media/" and the name.
        EXPECT_EQ(text, root + "/media/it's.avi");
        EXPECT_EQ(path.GetFullPath(), text);
    });
    // Makes sure that file 1 was delivered and its checks have run.
    EXPECT_EQ(rows, 1);
    gInstance->Isql(file, "UPDATE T_Volume SET C_VolumeSerial=111 WHERE C_VolumeID=1;\nCOMMIT;\n");
    SetDriveRoot('S', nullptr);
    // The drive root is gone again, so the entry remembered with it has to go too.
    CVolumeManager::Get().InvalidateDrive(mount);
}

// The tempo is whichever of its two columns the read selected; a data set
// asks its own file only for a column of one bit, so without either the
// tempo is unknown even with the file id.
TEST_F(MediaDbRead, TheTempoComesFromWhicheverTempoColumnTheReadSelected)
{
    const std::string file = GetDBAccessMap().DatabaseFile();
    gInstance->Isql(file, "INSERT INTO T_StreamInfo (C_RefFileID,C_Tempo) VALUES (1,120.25);\nCOMMIT;\n");
    const std::filesystem::path trace = gInstance->Root() / "trace.log";
    OpenDBTrace(4, trace.c_str(), true);
    const std::string before = tev::test::ReadFileText(trace);
    struct Case {
        CZQDBCol columns;
        int32_t result;
        float tempo;
    };
    // With the first column the stored 120.25 comes back as it is, with the second only the whole
    // number 120. In the last case the output keeps its -1.
    for (const Case& c : {Case{zqdbcolFileID | zqdbcolTempo, 0, 120.25f}, Case{zqdbcolFileID | zqdbcolTempoInt, 0, 120},
                          Case{zqdbcolFileID, kUnknownColumn, -1}}) {
        IZQDBCondition* first = nullptr;
        // Restricts the read to file 1, the only one with a row in T_StreamInfo.
        ASSERT_EQ(CreateColumnCondition(&first, zqdbcolFileID, 1, zqdbcmpEqual), 0);
        EachRow(Held(first).get(), c.columns, [&](IZQDBDataSet& row) {
            float tempo = -1;
            EXPECT_EQ(row.GetTempo(tempo), c.result) << c.columns;
            EXPECT_EQ(tempo, c.tempo) << c.columns;
            int64_t size = 0;
            // The size is not selected either, but it is a single column and can be fetched
            // through the file id. This extra query is what causes the warning looked for below.
            EXPECT_EQ(row.GetFilesize(size), 0);
            EXPECT_EQ(size, 100);
        });
    }
    const std::string added = tev::test::ReadFileText(trace).substr(before.size());
    OpenDBTrace(0, nullptr, false);
    // The other tests share this database and expect no stream data in it.
    gInstance->Isql(file, "DELETE FROM T_StreamInfo WHERE C_RefFileID=1;\nCOMMIT;\n");
    EXPECT_NE(added.find("WARNING reduced performance - better use  IZQDBRead::AddColumnOfInterest to add column: "
                         "C_Filesize\n"),
              std::string::npos)
        << added;
}

TEST_F(MediaDbRead, NullOutputsAreRefused)
{
    IZQDBRead* read = nullptr;
    ASSERT_EQ(CreateRead(nullptr, &read), 0);
    ASSERT_EQ(read->AddColumnOfInterest(zqdbcolFileID, 0), 0);
    ASSERT_EQ(read->Execute(-1), 0);
    // The missing output is refused before the read moves on, so no row is lost.
    EXPECT_EQ(read->Fetch(nullptr), static_cast<int32_t>(0x80000000));
    EXPECT_EQ(read->GetCount(nullptr), static_cast<int32_t>(0x80000000));
    IZQDBDataSet* row = nullptr;
    EXPECT_EQ(read->Fetch(&row), 0) << "the refused call fetched no row";
    int32_t id = 0;
    EXPECT_EQ(row->GetFileID(id), 0);
    // The first row is still file 1, which confirms that the refused calls did not advance the
    // read.
    EXPECT_EQ(id, 1);
    row->Release();
    read->Release();
    IZQDBCondition* avi = nullptr;
    ASSERT_EQ(CreateExtensionCondition(&avi, "avi"), 0);
    EXPECT_EQ(CombineConditions(nullptr, avi, avi, 0), static_cast<int32_t>(0x80000000));
    EXPECT_EQ(CreateExtensionCondition(nullptr, "avi"), static_cast<int32_t>(0x80000000));
    // The refused calls created nothing, so the reference from the one successful factory call is
    // all there is to release.
    avi->Release();
}

} // namespace
