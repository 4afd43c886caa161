/*
 * Registers small files in the database, moves, copies or removes them on disk, reports the same
 * step to RenameOrMoveFileEntry and compares the rows before and after. Drive V: is the test's
 * folder and appears as removable media with location 2. One test adds W: as a fixed disk with
 * location 1. Both carry the serial m_serial, by which the queries find their rows. The last
 * argument of the call is 1 for a move or a removal and 0 for a copy, and a path that ends in a
 * slash means a folder.
 */
#include "MediaDbFolderTest.h"
#include "mediadb/Conditions.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/Filesys.h"

#include <gtest/gtest.h>

namespace {

using namespace zqdba;
using tev::test::WriteMediaFile;

// Files() and Directories() give the state as sorted lines with the ids in front, so one
// comparison shows whether a row moved, kept its id, or was replaced by a new one.
class MediaDbFilesys : public tev::test::MediaDbFolderTest {
protected:
    void TearDown() override
    {
        // A skipped test has registered nothing, so no SQL is run for it. The drive mapping is
        // taken back in either case.
        if (!IsSkipped()) {
            // Picks the volume row of W:. Files are found through their directories and
            // directories through the volume, so the deletion has to run in that order. A name
            // goes last, and only if neither a file nor a backup record uses it.
            const std::string fixed = "(SELECT C_VolumeID FROM T_Volume WHERE C_Location=1 AND C_VolumeSerial=" +
                                      std::to_string(m_serial) + ")";
            Forget();
            // The names the files took too, which later suites give ids of their own.
            Isql(
                "DELETE FROM T_Files WHERE C_RefDirectoryID IN (SELECT C_DirectoryID FROM T_Directory WHERE "
                "C_RefVolumeID IN " +
                fixed + ");\nDELETE FROM T_Directory WHERE C_RefVolumeID IN " + fixed +
                ";\nDELETE FROM T_Volume WHERE C_VolumeID IN " + fixed +
                ";\nDELETE FROM T_Filename F WHERE NOT EXISTS (SELECT 1 FROM T_Files WHERE C_RefFilenameID="
                "F.C_FilenameID) AND NOT EXISTS (SELECT 1 FROM T_BackupInfo B WHERE B.C_FilenameID=F.C_FilenameID);\n");
        }
        // Taking the root away is followed by InvalidateDrive, just as setting it is, so that
        // nothing learned about the drive under its old root is used for the next test.
        SetDriveRoot('W', nullptr);
        zqdba::InvalidateDrive("W:");
        MediaDbFolderTest::TearDown();
    }
    // A file on disk registered with a title, its id.
    int32_t Registered(const std::string& below, const char* title = "kept")
    {
        // The path given to the write is the one on disk, without a drive letter. The rows
        // nevertheless appear under the volume of V:, with "/" standing for the test's folder.
        const std::string path = (m_folder.Path() / below).string();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        tev::test::WriteFileText(path, "clip");
        const tev::test::Written written = WriteMediaFile(path, [&](IZQDBWrite& w) { w.SetTitle(title); });
        EXPECT_EQ(written.result, 0) << below;
        return written.id;
    }
    // Changes the disk only. The rows keep the old path until the test calls
    // RenameOrMoveFileEntry.
    void Rename(const std::string& from, const std::string& to)
    {
        std::filesystem::create_directories((m_folder.Path() / to).parent_path());
        std::filesystem::rename(m_folder.Path() / from, m_folder.Path() / to);
    }
    int32_t DirectoryId(const std::string& path)
    {
        // An unregistered directory leaves the variable untouched, so -1 is this helper's answer
        // for "no such row".
        int32_t id = -1;
        CReference<CDBDirectory>(new CDBDirectory(path))->GetDirectoryID(id);
        return id;
    }
    // Each file row of V: and W: as "id location:directory+name title flags".
    std::vector<std::string> Files() const
    {
        // A line reads "12 2:/f/b.avi a 1" for file 12 on location 2 with title "a" and flags 1.
        // The title needs COALESCE because one NULL operand would make the whole joined line NULL.
        return Rows(
            "SELECT C_FileID||' '||C_Location||':'||C_Directory||C_Filename||' '||COALESCE(C_Title,'-')||' '"
            "||C_FileFlags FROM T_Files JOIN T_Directory ON C_DirectoryID=C_RefDirectoryID JOIN T_Filename "
            "ON C_FilenameID=C_RefFilenameID JOIN T_Volume ON C_VolumeID=C_RefVolumeID WHERE "
            "C_VolumeSerial=" +
            std::to_string(m_serial) + " ORDER BY C_Location,C_Directory,C_Filename;\n");
    }
    std::vector<std::string> Directories() const
    {
        // The root has a line here too, so the tests that count directories have to include it.
        return Rows(
            "SELECT C_DirectoryID||' '||C_Location||':'||C_Directory||' flags '||C_DirectoryFlags FROM "
            "T_Directory JOIN T_Volume ON C_VolumeID=C_RefVolumeID WHERE C_VolumeSerial=" +
            std::to_string(m_serial) + " ORDER BY C_Location,C_Directory;\n");
    }
    static std::string Id(int32_t id) { return std::to_string(id); }
};

TEST_F(MediaDbFilesys, AMovedFolderKeepsTheIdsOfItsTreeItsFilesAndTheirCategories)
{
    // The tree tries the paths that are easy to get wrong: a quote, a letter outside ASCII, and
    // two neighbours that must not move, "Older", which begins alike, and "old", which differs
    // only in case.
    const int32_t clip = Registered("Videos/Old/clip.avi");
    const int32_t deep = Registered("Videos/Old/Sub/Deep/d'1.avi");
    const int32_t accent = Registered("Videos/Old/é/e.avi");
    const int32_t older = Registered("Videos/Older/o.avi");
    const int32_t lower = Registered("Videos/old/l.avi");
    // The category's id comes from its generator.
    Isql(
        "INSERT INTO T_Category (C_Category) VALUES ('moved holiday');\nINSERT INTO T_CatAssign "
        "(C_RefCategoryID,C_RefFileID) SELECT C_CategoryID," +
        Id(clip) + " FROM T_Category WHERE C_Category='moved holiday';\n");
    // The ids are read before the move, because afterwards the old paths no longer find them.
    const int32_t old = DirectoryId("V:/Videos/Old/"), sub = DirectoryId("V:/Videos/Old/Sub/");
    const int32_t videos = DirectoryId("V:/Videos/");
    Rename("Videos/Old", "Videos/New");
    EXPECT_EQ(RenameOrMoveFileEntry("V:/Videos/Old/", "V:/Videos/New/", 1), 0);
    EXPECT_EQ(DirectoryId("V:/Videos/New/"), old);
    EXPECT_EQ(DirectoryId("V:/Videos/New/Sub/"), sub);
    EXPECT_EQ(DirectoryId("V:/Videos/Old/"), -1);
    // Parents are linked by id, so the sub-folder shows its parent's new path without a new link
    // of its own.
    EXPECT_EQ(Rows("SELECT C_Directory||' < '||(SELECT P.C_Directory FROM T_Directory P WHERE "
                   "P.C_DirectoryID=D.C_RefParentDirID) FROM T_Directory D WHERE C_DirectoryID IN (" +
                   Id(old) + "," + Id(sub) + ") ORDER BY C_DirectoryID;\n"),
              (std::vector<std::string>{"/Videos/New/ < /Videos/", "/Videos/New/Sub/ < /Videos/New/"}));
    // The folder was renamed within /Videos/, so its own parent must still be the same row.
    EXPECT_EQ(Rows("SELECT C_RefParentDirID FROM T_Directory WHERE C_DirectoryID=" + Id(old) + ";\n"),
              std::vector<std::string>{Id(videos)});
    EXPECT_EQ(Files(), (std::vector<std::string>{
                           Id(clip) + " 2:/Videos/New/clip.avi kept 1",
                           Id(deep) + " 2:/Videos/New/Sub/Deep/d'1.avi kept 1",
                           Id(accent) + " 2:/Videos/New/é/e.avi kept 1",
                           Id(older) + " 2:/Videos/Older/o.avi kept 1",
                           Id(lower) + " 2:/Videos/old/l.avi kept 1",
                       }));
    // The assignment refers to the file by id and survives because the file row was kept and not
    // made anew.
    EXPECT_EQ(Rows("SELECT C_RefFileID FROM T_CatAssign JOIN T_Category ON C_CategoryID=C_RefCategoryID WHERE "
                   "C_Category='moved holiday';\n"),
              std::vector<std::string>{Id(clip)});
    // The category belongs to no volume, so the clean-up by volume in TearDown would not find it.
    Isql("DELETE FROM T_Category WHERE C_Category='moved holiday';\n");
}

TEST_F(MediaDbFilesys, AFolderMovedOntoARegisteredOneTakesItsFilesAndReplacesItsRow)
{
    const int32_t moving = Registered("S/same.avi", "moving");
    const int32_t twin = Registered("T/same.avi", "twin");
    const int32_t other = Registered("T/other.avi", "other");
    const int32_t source = DirectoryId("V:/S/");
    // Empties the place on disk, as a rename onto a folder that still has files in it would fail.
    // The rows of T stay registered, and that is the collision the call has to resolve.
    std::filesystem::remove_all(m_folder.Path() / "T");
    Rename("S", "T");
    EXPECT_EQ(RenameOrMoveFileEntry("V:/S/", "V:/T/", 1), 0);
    // The path now leads to the row of S: the moved folder's row wins, and the row that T had
    // before is gone.
    EXPECT_EQ(DirectoryId("V:/T/"), source);
    // Where both folders have the name, the moved file stays and its twin goes. A file known only
    // in T keeps its id and now hangs on the moved folder's row.
    EXPECT_EQ(Files(), (std::vector<std::string>{Id(other) + " 2:/T/other.avi other 1",
                                                 Id(moving) + " 2:/T/same.avi moving 1"}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T_Files WHERE C_FileID=" + Id(twin) + ";\n"), std::vector<std::string>{"0"});
    EXPECT_EQ(Directories().size(), 2u); // the root and the moved row
}

TEST_F(MediaDbFilesys, FromRemovableMediaToAFixedDiskFoldersAndFilesBecomeVisible)
{
    const int32_t clip = Registered("R/Sub/clip.avi");
    // The fixed disk lies inside the test's folder, so the rename on disk is a plain one, while
    // for the database the files change from volume V: to volume W:.
    std::filesystem::create_directories(m_folder.Path() / "fixed");
    SetDriveRoot('W', (m_folder.Path() / "fixed").c_str(), DRIVE_FIXED);
    zqdba::InvalidateDrive("W:");
    Rename("R", "fixed/R");
    EXPECT_EQ(RenameOrMoveFileEntry("V:/R/", "W:/R/", 1), 0);
    // The id stays, the location goes from 2 to 1, and the flags go from 1 to 0.
    EXPECT_EQ(Files(), std::vector<std::string>{Id(clip) + " 1:/R/Sub/clip.avi kept 0"});
    std::vector<std::string> directories = Directories();
    // Removes the id, which the test does not know for the new root of W:, so "15 1:/R/ flags 0"
    // becomes "1:/R/ flags 0".
    for (std::string& directory : directories)
        directory.erase(0, directory.find(' ') + 1);
    // The root of V: remains with its flag set, and the root of W: is registered in the course of
    // the move.
    EXPECT_EQ(directories,
              (std::vector<std::string>{"1:/ flags 0", "1:/R/ flags 0", "1:/R/Sub/ flags 0", "2:/ flags 1"}));
    // Between two fixed disks nothing is cleared.
    Isql("UPDATE T_Files SET C_FileFlags=1 WHERE C_FileID=" + Id(clip) + ";\n");
    Rename("fixed/R", "fixed/Q");
    EXPECT_EQ(RenameOrMoveFileEntry("W:/R/", "W:/Q/", 1), 0);
    EXPECT_EQ(Files(), std::vector<std::string>{Id(clip) + " 1:/Q/Sub/clip.avi kept 1"});
}

TEST_F(MediaDbFilesys, ACopiedFolderGetsNewRowsForItsOrdinaryFoldersAndFiles)
{
    const int32_t clip = Registered("C/clip.avi");
    const int32_t deep = Registered("C/Sub/deep.avi");
    const int32_t sub = DirectoryId("V:/C/Sub/");
    // Row 7301 is a directory of type 2 below Sub, not an ordinary folder, so the copy must leave
    // it out. The creation time 1234 is set to show that a copied folder row carries it along.
    Isql(
        "INSERT INTO T_Directory (C_DirectoryID,C_Directory,C_RefVolumeID,C_DirectoryType,C_DirectoryFlags,"
        "C_RefParentDirID,C_FolderCreationTm) SELECT 7301,'/C/Sub/f.zip/',C_RefVolumeID,2,0,C_DirectoryID,NULL "
        "FROM T_Directory WHERE C_DirectoryID=" +
        Id(sub) + ";\nUPDATE T_Directory SET C_FolderCreationTm=1234 WHERE C_DirectoryID=" + Id(sub) + ";\n");
    std::filesystem::copy(m_folder.Path() / "C", m_folder.Path() / "D", std::filesystem::copy_options::recursive);
    EXPECT_EQ(RenameOrMoveFileEntry("V:/C/", "V:/D/", 0), 0);
    std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0], Id(clip) + " 2:/C/clip.avi kept 1");
    EXPECT_EQ(files[1], Id(deep) + " 2:/C/Sub/deep.avi kept 1");
    // The copies get ids the test cannot foresee, so the text is compared from the first blank on.
    EXPECT_EQ(files[2].substr(files[2].find(' ')), " 2:/D/clip.avi kept 1");
    EXPECT_EQ(files[3].substr(files[3].find(' ')), " 2:/D/Sub/deep.avi kept 1");
    EXPECT_NE(DirectoryId("V:/D/Sub/"), sub);
    // /D/Sub/f.zip/ would be a third line here if it had been copied. The 0 behind /D/ stands for
    // a creation time that is NULL.
    EXPECT_EQ(Rows("SELECT C_Directory||' '||COALESCE(C_FolderCreationTm,0) FROM T_Directory WHERE C_Directory "
                   "STARTING WITH '/D/' ORDER BY C_Directory;\n"),
              (std::vector<std::string>{"/D/ 0", "/D/Sub/ 1234"}));
}

TEST_F(MediaDbFilesys, ARemovedFolderTakesItsSubFoldersAndFilesButNotAFolderThatOnlyBeginsAlike)
{
    Registered("Videos/Old/a.avi");
    Registered("Videos/Old/Sub/b.avi");
    const int32_t older = Registered("Videos/Older/c.avi");
    std::filesystem::remove_all(m_folder.Path() / "Videos/Old");
    // A null destination means that the folder is gone, so its rows are deleted together with
    // everything below it.
    EXPECT_EQ(RenameOrMoveFileEntry("V:/Videos/Old/", nullptr, 1), 0);
    EXPECT_EQ(Files(), std::vector<std::string>{Id(older) + " 2:/Videos/Older/c.avi kept 1"});
    std::vector<std::string> directories = Directories();
    // The root, /Videos/ and /Videos/Older/ are left. The rows are sorted by path, which puts
    // Older at index 2.
    ASSERT_EQ(directories.size(), 3u);
    EXPECT_EQ(directories[2].substr(directories[2].find(' ') + 1), "2:/Videos/Older/ flags 1");
}

TEST_F(MediaDbFilesys, FileOperationsKeepMoveCopyOrDropTheRow)
{
    const int32_t a = Registered("f/a.avi", "a");
    const int32_t b = Registered("f/b.avi", "b");
    // Renamed onto a registered name: that row gives way, the moved one keeps its id.
    Rename("f/a.avi", "f/b.avi");
    EXPECT_EQ(RenameOrMoveFileEntry("V:/f/a.avi", "V:/f/b.avi", 1), 0);
    EXPECT_EQ(Files(), std::vector<std::string>{Id(a) + " 2:/f/b.avi a 1"});
    // Names differing in case are two files here.
    EXPECT_EQ(RenameOrMoveFileEntry("V:/f/b.avi", "V:/f/B.avi", 1), 0);
    // Only the call was made and the file on disk kept its name, so the new spelling comes from
    // the argument.
    EXPECT_EQ(Files(), std::vector<std::string>{Id(a) + " 2:/f/B.avi a 1"});
    // The same file under two spellings of its path stays.
    EXPECT_EQ(RenameOrMoveFileEntry("V:/f/B.avi", (m_folder.Path() / "f/B.avi").c_str(), 1), 0);
    EXPECT_EQ(Files(), std::vector<std::string>{Id(a) + " 2:/f/B.avi a 1"});
    // Into a folder: the name goes along; a new folder is registered.
    EXPECT_EQ(RenameOrMoveFileEntry("V:/f/B.avi", "V:/g/h/", 0), 0);
    std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], Id(a) + " 2:/f/B.avi a 1");
    // With mode 0 the original row stays, and the file in the new folder gets an id of its own.
    EXPECT_NE(files[1].substr(0, files[1].find(' ')), Id(a));
    EXPECT_EQ(files[1].substr(files[1].find(' ')), " 2:/g/h/B.avi a 1");
    // An empty destination removes the row just as a null one does. Only the copy in /g/h/ is
    // left.
    EXPECT_EQ(RenameOrMoveFileEntry("V:/f/B.avi", "", 1), 0);
    EXPECT_EQ(Files().size(), 1u);
    // Row b gave way to the rename at the start and row a went with the removal, so neither id may
    // still exist.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T_Files WHERE C_FileID IN (" + Id(a) + "," + Id(b) + ");\n"),
              std::vector<std::string>{"0"});
}

TEST_F(MediaDbFilesys, CallsThatChangeNothingAnswerAtOnce)
{
    const int32_t a = Registered("n/a.avi", "a");
    const std::vector<std::string> before = Files();
    struct Case {
        const char* source;
        const char* destination;
        int32_t mode;
        int32_t result;
    };
    // No source, equal paths and an unregistered source all answer 0 without touching a row. A
    // folder sent to a path without a closing slash would become a file, and that is refused for a
    // move and for a copy.
    for (const Case& c : std::initializer_list<Case>{
             {nullptr, "V:/n/b.avi", 1, 0},
             {"", "V:/n/b.avi", 1, 0},
             {"V:/n/a.avi", "V:/n/a.avi", 1, 0},
             {"V:/n/", "V:/n/", 1, 0},
             {"V:/n/unknown.avi", "V:/n/c.avi", 0, 0},
             {"V:/n/unknown.avi", nullptr, 0, 0},
             {"V:/n/", "V:/m/a.avi", 1, kResultBadArgument},
             {"V:/n/", "V:/m/a.avi", 0, kResultBadArgument},
         }) {
        EXPECT_EQ(RenameOrMoveFileEntry(c.source, c.destination, c.mode), c.result)
            << (c.source ? c.source : "null") << " " << (c.destination ? c.destination : "null");
        // Compared after each case, so that a change is reported with the call that made it.
        EXPECT_EQ(Files(), before);
    }
    // Shows that the list held a row from the start, as two empty lists would have been equal as
    // well.
    EXPECT_EQ(before, std::vector<std::string>{Id(a) + " 2:/n/a.avi a 1"});
}

TEST_F(MediaDbFilesys, AFolderOfAnUnknownVolumeOrADestinationNowhereIsRefused)
{
    Registered("u/a.avi");
    const std::vector<std::string> before = Files();
    // Q: names no volume. As the destination of a file it gives kResultFailed, while as the source
    // of a folder it gives kResultBadArgument.
    EXPECT_EQ(RenameOrMoveFileEntry("V:/u/a.avi", "Q:/u/a.avi", 1), kResultFailed);
    EXPECT_EQ(RenameOrMoveFileEntry("Q:/u/", "V:/w/", 1), kResultBadArgument);
    EXPECT_EQ(Files(), before);
}

TEST_F(MediaDbFilesys, AMoveMeetingALockLeavesTheDatabaseAsItWasAndTheRepeatCompletes)
{
    Registered("L/first.avi");
    const int32_t held = Registered("L/Sub/held.avi");
    const int32_t sub = DirectoryId("V:/L/Sub/");
    const std::vector<std::string> files = Files();
    const std::vector<std::string> directories = Directories();
    // The other client holds an update of the sub-folder's row without committing it. Readers
    // still see the old flags, so the comparison with the earlier rows is not disturbed by the 5.
    tev::test::OtherClientLock lock("UPDATE T_Directory SET C_DirectoryFlags=5 WHERE C_DirectoryID=" + Id(sub));
    Rename("L", "M");
    // The folder's own row moves before the locked sub-folder's.
    EXPECT_EQ(RenameOrMoveFileEntry("V:/L/", "V:/M/", 1), kResultLockWaitGivenUp);
    // The folder's own row had already been changed when the lock was met, so equal lists show
    // that this step was undone together with the rest.
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(Directories(), directories);
    lock.Release();
    // The files on disk were moved before the first attempt and are not touched again. The repeat
    // succeeds because the rows still carry the old paths.
    EXPECT_EQ(RenameOrMoveFileEntry("V:/L/", "V:/M/", 1), 0);
    EXPECT_EQ(Rows("SELECT C_Directory||C_Filename FROM T_Files JOIN T_Directory ON C_DirectoryID=C_RefDirectoryID "
                   "JOIN T_Filename ON C_FilenameID=C_RefFilenameID WHERE C_FileID=" +
                   Id(held) + ";\n"),
              std::vector<std::string>{"/M/Sub/held.avi"});
}

TEST_F(MediaDbFilesys, ALocalFileConditionFindsAFileOnAMountNoLetterNames)
{
    const int32_t a = Registered("mount/it's.avi");
    // This is the path on disk with no drive letter in it. The condition has to find the volume
    // and the path below its root by itself.
    CReference<CLocalFileCnd> byMount(new CLocalFileCnd((m_folder.Path() / "mount/it's.avi").string()));
    CReference<CLocalFileCnd> byLetter(new CLocalFileCnd("V:/mount/it's.avi"));
    std::string mountText, letterText;
    byMount->GetText(mountText);
    byLetter->GetText(letterText);
    // Equal texts mean that both spellings led to the same volume, directory and name.
    EXPECT_EQ(mountText, letterText);
    // The text is put behind WHERE as it is, so it must be complete SQL with the quote in the name
    // already doubled.
    EXPECT_EQ(Rows("SELECT C_FileID FROM T_Files WHERE " + letterText + ";\n"), std::vector<std::string>{Id(a)});
    EXPECT_NE(letterText.find("C_Directory='/mount/'"), std::string::npos) << letterText;
    EXPECT_NE(letterText.find("C_Filename='it''s.avi'"), std::string::npos) << letterText;
    // A drive without a volume is reported by the constructor itself, so no condition object comes
    // into being.
    EXPECT_THROW(CLocalFileCnd("Q:/a.avi"), CIBPPExtensionException);
}

} // namespace
