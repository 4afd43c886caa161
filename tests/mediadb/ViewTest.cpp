// Grouped views on the real server: files of a temporary folder grouped by
// folder, album and year, checked against the same GROUP BY in isql-fb;
// the view's life in the database and the messages of a watched view.
#include "MediaDbFolderTest.h"
#include "MediaDbMessages.h"
#include "mediadb/ColumnCondition.h"
#include "mediadb/DBView.h"
#include "mediadb/DataSet.h"
#include "mediadb/DynamicViews.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace zqdba;
using tev::test::WriteMediaFile;

// Lets each test register the same six files and compare a view's rows with those of a direct
// query, or with sums worked out by hand.
class MediaDbViews : public tev::test::MediaDbFolderTest {
protected:
    void SetUp() override
    {
        MediaDbFolderTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        MoveGeneratorsPastOtherSuites();
    }
    void TearDown() override
    {
        MediaDbFolderTest::TearDown();
        // Instruments are deleted before their groups because they refer to them through
        // C_RefSPInstrGroupID. Filename 7901 is the row that the watch test inserts by hand.
        if (!IsSkipped())
            Isql(
                "DELETE FROM T_Extension WHERE C_Extension='mkv';\nDELETE FROM T_Filename WHERE C_FilenameID=7901;\n"
                "DELETE FROM T_SPInstr WHERE C_SPInstr STARTING 'View ';\nDELETE FROM T_SPInstrGroup WHERE "
                "C_SPInstrGroup STARTING 'View ';\n");
    }

    // Six files in three folders, titled "grouped n", of 1 to 6 bytes,
    // on two albums and in the years 2001 and 2002.
    void RegisterFiles()
    {
        // One file goes to a, two to b and three to c, so the folder sizes add up to 1, 2+3=5 and
        // 4+5+6=15.
        const char* folders[] = {"a", "b", "b", "c", "c", "c"};
        // Piano and organ share the group View keys, so grouping by instrument would give three
        // rows and grouping by group gives two. The prefix "View " is what TearDown deletes by.
        static constexpr const char* kInstruments[][2] = {{"View piano", "View keys"}, {"View piano", "View keys"},
                                                          {"View piano", "View keys"}, {"View organ", "View keys"},
                                                          {"View drum", "View beats"}, {"View drum", "View beats"}};
        for (int i = 0; i < 6; ++i) {
            const std::string path = Folder(folders[i]) + "/file" + std::to_string(i) + ".mkv";
            tev::test::WriteFileText(path, std::string(static_cast<size_t>(i + 1), 'x'));
            const FILETIME written{static_cast<DWORD>(1000 + i), 0};
            // Creation times fall while write times rise, so the latest of each comes from
            // different files. In folder c, file 3 has the latest creation and file 5 the latest
            // write, and a view that took both from one row would be caught.
            const FILETIME created{static_cast<DWORD>(2000 - i), 0};
            SYSTEMTIME media{};
            // Even files fall in 2001 and odd ones in 2002, which cuts across the folders and
            // albums.
            media.wYear = static_cast<WORD>(2001 + i % 2);
            media.wMonth = 5;
            media.wDay = 3;
            const tev::test::Written done = WriteMediaFile(path, [&](IZQDBWrite& w) {
                w.SetTitle(("grouped " + std::to_string(i)).c_str());
                w.SetFilesize(i + 1);
                w.SetLastWriteTime(&written);
                w.SetCreationTime(&created);
                w.SetAlbum(i < 2 ? "First album" : "Second album");
                w.SetMediaCreationTime(&media);
                w.SetLoopInstrument(kInstruments[i][0], kInstruments[i][1]);
            });
            ASSERT_EQ(done.result, 0) << path;
        }
    }

    // Limits the tests to the registered files by their title. The row "grouped new" that the
    // watch test inserts matches as well.
    static CReference<IZQDBCondition> Titled()
    {
        IZQDBCondition* condition = nullptr;
        EXPECT_EQ(CreateColumnCondition(&condition, zqdbcolTitle, "grouped", zqdbcmpContaining, 1), 0);
        // The holder takes a reference of its own, so the one from the factory has to be released
        // here or the condition would never be freed.
        CReference<IZQDBCondition> held(condition);
        condition->Release();
        return held;
    }
    static CReference<IZQDBRead> View(const CZQDBCol& columns)
    {
        IZQDBRead* view = nullptr;
        // The temporary condition is gone after this line, so the view lives on the reference it
        // took itself.
        EXPECT_EQ(CreateGroupedView(Titled().get(), &view), 0);
        CReference<IZQDBRead> held(view);
        view->Release();
        EXPECT_EQ(held->AddColumnOfInterest(columns, 1), 0);
        return held;
    }
    // Each row of the executed view as the line the visitor makes of it, sorted.
    template <typename Line>
    static std::vector<std::string> Lines(IZQDBRead& view, Line line)
    {
        std::vector<std::string> lines;
        IZQDBDataSet* row = nullptr;
        // Each fetched row carries a reference that must be given back. Any result other than 0
        // ends the loop, so a failed fetch shows up as missing rows in the caller's comparison.
        while (view.Fetch(&row) == 0) {
            lines.push_back(line(*row));
            row->Release();
        }
        // The rows are compared with queries that end in ORDER BY 1, and the view itself is asked
        // for no order.
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // Lists views and triggers together, so that one comparison shows whether either kind was left
    // behind. TRIM takes off the blanks that pad the system tables' names.
    std::vector<std::string> DynamicObjects() const
    {
        return Rows(
            "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING 'DYN_VIEW_' "
            "UNION ALL SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING "
            "'DYN_VIEW_' ORDER BY 1;\n");
    }
    // Makes one text of the rows, so that a search also works when a view's source is spread over
    // several of them.
    std::string Joined(const std::vector<std::string>& rows) const
    {
        std::string text;
        for (const std::string& row : rows)
            text += row + "\n";
        return text;
    }
};

TEST_F(MediaDbViews, FoldersAreCountedWithTheirSizesAndLatestTimesAsAGroupByGivesThem)
{
    RegisterFiles();
    CReference<IZQDBRead> view = View(zqdbcolDirectory | zqdbcolCount | zqdbcolFilesize | zqdbcolLastWriteTime |
                                      zqdbcolCreationTime);
    ASSERT_EQ(view->Execute(-1), 0);
    // The line is built in the order of the query below: folder, count, latest creation, latest
    // write, sum of sizes. Changing one side means changing the other.
    const std::vector<std::string> grouped = Lines(*view.get(), [](IZQDBDataSet& row) {
        std::string directory, volume;
        int32_t count = 0, location = 0;
        int64_t size = 0, written = 0, created = 0;
        EXPECT_EQ(row.GetDirectory(directory), 0);
        EXPECT_EQ(row.GetCountValue(count), 0);
        EXPECT_EQ(row.GetFilesize(size), 0);
        EXPECT_EQ(row.GetLastWriteTime(written), 0);
        EXPECT_EQ(row.GetCreationTime(created), 0);
        // The folder's volume comes with it.
        EXPECT_EQ(row.GetLocation(location), 0);
        EXPECT_EQ(location, zqdbvlLocalRemoveable);
        return directory + " " + std::to_string(count) + " " + std::to_string(created) + " " + std::to_string(written) +
               " " + std::to_string(size);
    });
    EXPECT_EQ(grouped, Rows("SELECT C_Directory||' '||COUNT(*)||' '||MAX(C_CreationTime)||' '||MAX(C_LastWriteTime)||"
                            "' '||SUM(C_Filesize) FROM T_Files JOIN T_Directory ON C_DirectoryID=C_RefDirectoryID "
                            "WHERE C_Title CONTAINING 'grouped' GROUP BY C_Directory ORDER BY 1;\n"));
    EXPECT_EQ(grouped.size(), 3u);
    int32_t count = 0;
    // Counts the groups, not the files in them: three folders, though six files are registered.
    EXPECT_EQ(view->GetCount(&count), 0);
    EXPECT_EQ(count, 3);
}

TEST_F(MediaDbViews, AlbumsAndYearsAreGroupedByTheirReferenceAndValue)
{
    RegisterFiles();
    // The reference alone brings its label.
    CReference<IZQDBRead> albums = View(zqdbcolRefAlbumID | zqdbcolCount);
    ASSERT_EQ(albums->Execute(-1), 0);
    // The first album holds files 0 and 1 and the second the other four, so the lines end in 2 and
    // 4.
    EXPECT_EQ(Lines(*albums.get(),
                    [](IZQDBDataSet& row) {
                        std::string album;
                        int32_t count = 0;
                        EXPECT_EQ(row.GetAlbum(album), 0);
                        row.GetCountValue(count);
                        return album + " " + std::to_string(count);
                    }),
              Rows("SELECT C_Album||' '||COUNT(*) FROM T_Files JOIN T_Album ON C_AlbumID=C_RefAlbumID WHERE C_Title "
                   "CONTAINING 'grouped' GROUP BY C_Album ORDER BY 1;\n"));
    CReference<IZQDBRead> years = View(zqdbcolYear | zqdbcolCount | zqdbcolFilesize);
    ASSERT_EQ(years->Execute(-1), 0);
    // The expected lines are worked out by hand: 2001 has files 0, 2 and 4 with 1+3+5=9 bytes,
    // 2002 has files 1, 3 and 5 with 2+4+6=12.
    EXPECT_EQ(Lines(*years.get(),
                    [](IZQDBDataSet& row) {
                        int32_t year = 0, count = 0;
                        int64_t size = 0;
                        EXPECT_EQ(row.GetYear(year), 0);
                        row.GetCountValue(count);
                        row.GetFilesize(size);
                        return std::to_string(year) + " " + std::to_string(count) + " " + std::to_string(size);
                    }),
              (std::vector<std::string>{"2001 3 9", "2002 3 12"}));
    // Made from T_Files alone, grouped by the year.
    const std::string name = static_cast<CDBView*>(years.get())->Name();
    const std::string source = Joined(
        Rows("SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='" + name + "';\n"));
    EXPECT_NE(source.find(" FROM T_Files "), std::string::npos) << source;
    EXPECT_NE(source.find("GROUP BY C_Year"), std::string::npos) << source;
}

TEST_F(MediaDbViews, LoopInstrumentGroupsAreCountedFromTheInstrumentTable)
{
    RegisterFiles();
    // The group is two steps from the file, through the instrument. View keys collects files 0 to
    // 3 with 10 bytes, View beats files 4 and 5 with 11.
    CReference<IZQDBRead> groups = View(zqdbcolSPInstrGroup | zqdbcolCount | zqdbcolFilesize);
    ASSERT_EQ(groups->Execute(-1), 0);
    EXPECT_EQ(Lines(*groups.get(),
                    [](IZQDBDataSet& row) {
                        std::string group;
                        int32_t count = 0;
                        int64_t size = 0;
                        EXPECT_EQ(row.GetSPInstrGroup(group), 0);
                        row.GetCountValue(count);
                        row.GetFilesize(size);
                        return group + " " + std::to_string(count) + " " + std::to_string(size);
                    }),
              Rows("SELECT C_SPInstrGroup||' '||COUNT(*)||' '||SUM(C_Filesize) FROM T_Files JOIN T_SPInstr ON "
                   "C_SPInstrID=C_RefSPInstrID JOIN T_SPInstrGroup ON C_SPInstrGroupID=C_RefSPInstrGroupID WHERE "
                   "C_Title CONTAINING 'grouped' GROUP BY C_SPInstrGroup ORDER BY 1;\n"));
    int32_t count = 0;
    ASSERT_EQ(groups->GetCount(&count), 0);
    EXPECT_EQ(count, 2);
}

TEST_F(MediaDbViews, APlainViewSelectsTheRowsOfItsReadByTheirColumnNames)
{
    RegisterFiles();
    // Made directly and not through CreateGroupedView, so the rows are not grouped. The holder's
    // reference frees the view at the end of the test.
    CReference<CDBView> view(new CDBView(Titled().get()));
    ASSERT_EQ(view->AddColumnOfInterest(zqdbcolTitle | zqdbcolFilesize, 0), 0);
    ASSERT_EQ(view->Execute(-1), 0);
    EXPECT_EQ(Lines(*view.get(),
                    [](IZQDBDataSet& row) {
                        std::string title;
                        int64_t size = 0;
                        EXPECT_EQ(row.GetTitle(title), 0);
                        EXPECT_EQ(row.GetFilesize(size), 0);
                        return title + " " + std::to_string(size);
                    }),
              Rows("SELECT C_Title||' '||C_Filesize FROM T_Files WHERE C_Title CONTAINING 'grouped' ORDER BY 1;\n"));
    const std::string source = Joined(
        Rows("SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='" + view->Name() + "';\n"));
    EXPECT_NE(source.find("C_Title"), std::string::npos) << source;
    int32_t count = 0;
    ASSERT_EQ(view->GetCount(&count), 0);
    // One row for each registered file, as nothing is grouped.
    EXPECT_EQ(count, 6);
}

TEST_F(MediaDbViews, AViewTheServerRefusesGivesUpWithoutTryingTwentyNames)
{
    // The first number is drawn from rand, and asking for it uses up that draw. Seeding again with
    // the same value makes the view start its tries at the number just read.
    std::srand(37);
    const int32_t first = FirstDynamicViewNumber();
    std::srand(37);
    IZQDBRead* view = nullptr;
    ASSERT_EQ(CreateGroupedView(nullptr, &view), 0);
    // Without a group column the server rejects the view.
    ASSERT_EQ(view->AddColumnOfInterest(zqdbcolCount, 0), 0);
    EXPECT_LT(view->Execute(-1), 0);
    // Watching needs the view in the database too, so it tries to create it again and fails for
    // the same reason.
    EXPECT_EQ(view->WatchEvent(zqdbevInsert, nullptr, 0), kResultFailed);
    // The failed runs leave the object usable: with the year as group column the same view can be
    // created.
    ASSERT_EQ(view->AddColumnOfInterest(zqdbcolYear, 0), 0);
    ASSERT_EQ(view->Execute(-1), 0);
    const std::string name = static_cast<CDBView*>(view)->Name();
    // Has to hold before the number is read: the prefix is nine characters long, and the substr(9)
    // below takes what follows it.
    ASSERT_EQ(name.rfind("DYN_VIEW_", 0), 0u) << name;
    // Two failed runs moved on by a few numbers, never by the twenty tries of taken names.
    EXPECT_LT(std::stoi(name.substr(9)) - first, 20) << name;
    view->Release();
}

TEST_F(MediaDbViews, AViewIsCreatedOnceUnderAFreeNameAndDroppedWithItsTriggersByTheLastRelease)
{
    RegisterFiles();
    // The end is compared with this list and not with an empty one, as objects made elsewhere may
    // already be there.
    const std::vector<std::string> before = DynamicObjects();
    // The first numbers are taken by views another process left.
    std::srand(73);
    const int32_t first = FirstDynamicViewNumber();
    std::srand(73);
    char taken[2][32];
    for (int i = 0; i < 2; ++i) {
        // Must give the same four-digit form as the view's own names, or the names would not
        // collide.
        std::snprintf(taken[i], sizeof taken[i], "DYN_VIEW_%04i", first + i);
        Isql(std::string("CREATE VIEW ") + taken[i] + " AS SELECT C_FileID FROM T_Files;\n");
    }
    char expected[32];
    // The view finds first and first + 1 taken and settles on the next number. With 120 as the
    // first, it would be DYN_VIEW_0122.
    std::snprintf(expected, sizeof expected, "DYN_VIEW_%04i", first + 2);
    {
        // The block ends the view's life before the final comparison, since its last release is
        // what drops the view and its triggers.
        CReference<IZQDBRead> view = View(zqdbcolDirectory | zqdbcolCount);
        // Never executed: nothing to drop.
        CReference<IZQDBRead> unused = View(zqdbcolYear);
        unused = CReference<IZQDBRead>();
        ASSERT_EQ(view->Execute(-1), 0);
        EXPECT_EQ(static_cast<CDBView*>(view.get())->Name(), expected);
        // Taken after the first Execute and compared after the second, to show that running again
        // reuses the view instead of creating another.
        const std::vector<std::string> made = DynamicObjects();
        ASSERT_EQ(view->Execute(-1), 0);
        EXPECT_EQ(DynamicObjects(), made);
        EXPECT_EQ(Lines(*view.get(), [](IZQDBDataSet&) { return std::string("row"); }).size(), 3u);
        // The triggers are created even though no window is given to notify.
        ASSERT_EQ(view->WatchEvent(zqdbevInsert | zqdbevUpdate | zqdbevDelete, nullptr, 0), 0);
        const std::string triggers = Joined(DynamicObjects());
        for (const char* kind : {"_INS_TRIGGER", "_UPD_TRIGGER", "_DEL_TRIGGER"})
            EXPECT_NE(triggers.find(std::string(expected) + kind), std::string::npos) << triggers;
        // A kind watched already is refused, and its trigger kept for the drop.
        EXPECT_EQ(view->WatchEvent(zqdbevUpdate, nullptr, 0), kResultFailed);
        EXPECT_EQ(Joined(DynamicObjects()), triggers);
    }
    // These two were created through isql, so no view object drops them.
    for (const char* name : taken)
        Isql(std::string("DROP VIEW ") + name + ";\n");
    EXPECT_EQ(DynamicObjects(), before);
}

TEST_F(MediaDbViews, AWatchedViewHearsInsertsUpdatesAndDeletesOfFilesButNotAStampOfTimeAndFlags)
{
    RegisterFiles();
    tev::test::MediaDbMessageWindows messages;
    HWND window = messages.windows[0];
    CReference<IZQDBRead> view = View(zqdbcolDirectory | zqdbcolCount);
    // The view was not executed before, so watching creates it along with its triggers.
    ASSERT_EQ(view->WatchEvent(zqdbevInsert | zqdbevUpdate | zqdbevDelete, window, messages.kChanged), 0);
    // One of the registered folders will do. Using an existing one keeps the number of groups at
    // three.
    const std::string directory = Rows(
                                      "SELECT MIN(C_RefDirectoryID) FROM T_Files WHERE C_Title CONTAINING "
                                      "'grouped';\n")
                                      .at(0);
    // The rows are written through isql, not through this process's own write calls, so the
    // message has to come by way of the database. The filename goes in first because the file row
    // refers to it.
    Isql(
        "INSERT INTO T_Filename (C_FilenameID,C_Filename) VALUES (7901,'inserted.mkv');\n"
        "INSERT INTO T_Files (C_FileID,C_RefFilenameID,C_RefDirectoryID,C_LastWriteTime,C_FileFlags,C_Title,"
        "C_MediaCreationTm) VALUES (7901,7901," +
        directory + ",1,0,'grouped new',200105030000000000);\n");
    std::vector<LPARAM> views;
    EXPECT_EQ(messages.Heard(window, 1, &views), std::vector<WPARAM>{zqdbevInsert});
    ASSERT_EQ(views.size(), 1u);
    // The message carries the kind of change in WPARAM and the address of the view in LPARAM,
    // which lets one window tell several views apart.
    EXPECT_EQ(views[0], reinterpret_cast<LPARAM>(view.get()));
    // A change of the flags alone is still announced. Only together with a new media creation
    // time, as in the next update, does it stay silent.
    Isql("UPDATE T_Files SET C_FileFlags=1 WHERE C_FileID=7901;\n");
    EXPECT_EQ(messages.Heard(window, 1), std::vector<WPARAM>{zqdbevUpdate});
    Isql("UPDATE T_Files SET C_FileFlags=2,C_MediaCreationTm=200205030000000000 WHERE C_FileID=7901;\n");
    EXPECT_TRUE(messages.Heard(window, 0).empty());
    Isql("DELETE FROM T_Files WHERE C_FileID=7901;\n");
    EXPECT_EQ(messages.Heard(window, 1), std::vector<WPARAM>{zqdbevDelete});
    // The view sees the other client's change once executed again.
    int32_t count = 0;
    // The inserted file is deleted again by now and lay in a folder that already had a group, so
    // three rows remain.
    ASSERT_EQ(view->Execute(-1), 0);
    EXPECT_EQ(view->GetCount(&count), 0);
    EXPECT_EQ(count, 3);
}

// The first process's clean-up drops the dynamic objects whatever the case
// of their names.
TEST_F(MediaDbViews, DynamicViewsOfEitherCaseAreDroppedByTheCleanUp)
{
    // The quoted name keeps its lower case, while the unquoted one is stored in upper case.
    // RDB$DATABASE has a single row and is present in every database, so the views depend on no
    // media table.
    Isql(
        "CREATE VIEW \"dyn_view_0001\" (C) AS SELECT 1 FROM RDB$DATABASE;\n"
        "CREATE VIEW DYN_VIEW_9998 (C) AS SELECT 1 FROM RDB$DATABASE;\n");
    const std::string count =
        "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('dyn_view_0001', 'DYN_VIEW_9998');\n";
    // Makes sure both views exist first, otherwise the zero below would prove nothing about the
    // clean-up.
    ASSERT_EQ(Rows(count), std::vector<std::string>{"2"});
    ASSERT_NO_THROW(GetDBAccessMap().GetDBAccessPtr()->CleanupDynamicObjects());
    EXPECT_EQ(Rows(count), std::vector<std::string>{"0"});
}

} // namespace
