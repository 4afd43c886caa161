/*
 * Exercises CDBDirectory and CDBDirIterator against a real database, with drive V: mapped onto the
 * fixture's folder. A test typically builds a directory object from a path, changes it in memory,
 * calls Commit, then checks the outcome through a second object built from the same path or
 * through raw rows from Tree() and Rows(). Reading back through a new object matters because it
 * shows what was stored, not what the first object still holds. Methods return a result code, with
 * 0 for success, and deliver values through out parameters.
 */
#include "NoDriveResult.h"
#include "MediaDbFolderTest.h"
#include "MediaDbInstance.h"
#include "StatSerial.h"
#include "TestSupport.h"
#include "mediadb/Conditions.h"
#include "mediadb/DBConfig.h"
#include "mediadb/DBDirectory.h"
#include "mediadb/DBException.h"
#include "mediadb/VolumeManager.h"
#include "platform/mmio/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

using namespace zqdba;
using tev::test::gInstance;
using MediaDbDirectory = tev::test::MediaDbFolderTest;
using tev::test::SerialByStat;

TEST_F(MediaDbDirectory, APathGivesTheTextBelowItsDriveAndTheDrivesVolume)
{
    // The folder is reachable both as V: and by its native path, so three spellings must normalize
    // to one text with forward slashes and a trailing slash.
    Folder("Video/2009");
    for (const std::string& path :
         {std::string("V:\\Video\\2009"), std::string("V:/Video/2009/"), (m_folder.Path() / "Video/2009").string()}) {
        CReference<CDBDirectory> directory(new CDBDirectory(path));
        std::string text, name = "unchanged";
        int32_t location = 0, serial = 0;
        EXPECT_EQ(directory->GetDirectory(text), 0) << path;
        EXPECT_EQ(text, "/Video/2009/") << path;
        EXPECT_EQ(directory->GetLocation(location), 0);
        EXPECT_EQ(location, zqdbvlLocalRemoveable);
        EXPECT_EQ(directory->GetVolumeSerial(serial), 0);
        EXPECT_EQ(serial, m_serial);
        // The literal exceeds the int32_t range, so it is cast to match the signed result. The
        // preset name shows that a failing getter leaves its output alone.
        EXPECT_EQ(directory->GetUNCName(name), static_cast<int32_t>(0x80000015));
        EXPECT_EQ(name, "unchanged");
        EXPECT_FALSE(directory->InDatabase());
    }
    std::string root;
    // The temporary reference lives until the end of the full expression, so the object still
    // exists during the call.
    CReference<CDBDirectory>(new CDBDirectory("V:\\"))->GetDirectory(root);
    EXPECT_EQ(root, "/");
    // For a share, server and share name form the volume part and only the rest is directory text:
    // //srv/share/ plus /dir/.
    CReference<CDBDirectory> share(new CDBDirectory("\\\\srv\\share\\dir"));
    std::string text, drive;
    share->GetDirectory(text);
    EXPECT_EQ(text, "/dir/");
    EXPECT_EQ(share->GetUNCName(drive), 0);
    EXPECT_EQ(drive, "//srv/share/");
}

TEST_F(MediaDbDirectory, ADeepDirectoryIsInsertedWithItsMissingParentsFromTheRootDown)
{
    // The apostrophe would end an SQL string literal and the percent sign is a LIKE wildcard, so
    // this name catches text that reaches a statement unescaped.
    const std::string path = Folder("a/it's \"q\" 100%/c");
    CReference<CDBDirectory> deep = Committed(path);
    // Removable media are invisible from the root down.
    EXPECT_EQ(Tree(),
              (std::vector<std::string>{"/ < none flags 1", "/a/ < / flags 1", "/a/it's \"q\" 100%/ < /a/ flags 1",
                                        "/a/it's \"q\" 100%/c/ < /a/it's \"q\" 100%/ flags 1"}));
    // The differing start values keep two failed reads from comparing equal.
    int32_t id = -1, again = -2, flags = 0;
    EXPECT_EQ(deep->GetDirectoryID(id), 0);
    CReference<CDBDirectory> found(new CDBDirectory(path));
    EXPECT_TRUE(found->InDatabase());
    found->GetDirectoryID(again);
    EXPECT_EQ(again, id);
    found->GetDirectoryFlags(flags);
    EXPECT_EQ(flags, zqdbdfInvisible);
    EXPECT_EQ(found->Commit(), 0); // nothing pending: no second row
    EXPECT_EQ(Tree().size(), 4u);
}

TEST_F(MediaDbDirectory, NothingIsInsertedBelowAnExcludedDirectory)
{
    CReference<CDBDirectory> excluded = Committed(Folder("x"));
    EXPECT_EQ(excluded->SetFlags(zqdbdfExcluded), 0);
    EXPECT_EQ(excluded->Commit(), 0);
    // The excluded directory is two levels up, so the check must look beyond the direct parent.
    // The intermediate /x/y/ must not be inserted either.
    CReference<CDBDirectory> below(new CDBDirectory(Folder("x/y/z")));
    EXPECT_EQ(below->Commit(), kResultParentExcluded);
    // SetFlags adds bits to the stored ones: 1 from the insert plus 32 gives 33.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"/ < none flags 1", "/x/ < / flags 33"}));
}

TEST_F(MediaDbDirectory, PendingChangesAreWrittenAndTheOwnerIsReadBack)
{
    CReference<CDBDirectory> directory = Committed(Folder("owned"));
    // The row starts with flags 1; adding 4 gives 5, and clearing the invisible bit leaves 4.
    directory->SetFlags(0x04);
    directory->ClearFlags(zqdbdfInvisible);
    // An odd value this large has no exact double representation, so a detour through floating
    // point would fail the comparison below.
    directory->SetFolderCreationTime(132000000000000001);
    directory->SetUser(true, false);
    EXPECT_EQ(directory->Commit(), 0);
    CReference<CDBDirectory> read(new CDBDirectory(Folder("owned")));
    int32_t flags = 0, owned = 0;
    int64_t time = 0;
    std::string owner;
    read->GetDirectoryFlags(flags);
    EXPECT_EQ(flags, 0x04);
    EXPECT_EQ(read->GetFolderCreationTime(time), 0);
    EXPECT_EQ(time, 132000000000000001);
    EXPECT_EQ(read->IsOwnedByCurrentUser(owned), 0);
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(read->GetOwnerName(owner), 0);
    EXPECT_EQ(owner, CurrentUserName());
    int32_t only = 0;
    std::string names;
    EXPECT_EQ(read->GetOtherUsers(only, &names), 0);
    EXPECT_EQ(only, 1);
    EXPECT_EQ(names, "");
    // Another user's file below makes the content shared.
    CReference<CDBDirectory> sub = Committed(Folder("owned/sub"));
    int32_t subId = 0;
    sub->GetDirectoryID(subId);
    Isql("INSERT INTO T_User (C_UserID,C_User) VALUES (7301,'someone else');\n");
    // The third argument is SQL text, here a subselect that yields the other user's id.
    InsertFile(7301, subId, "(SELECT C_UserID FROM T_User WHERE C_User='someone else')");
    // The same object now answers differently, so the user list must be queried on each call
    // instead of being remembered.
    EXPECT_EQ(read->GetOtherUsers(only, &names), 0);
    EXPECT_EQ(only, 0);
    EXPECT_EQ(names, "someone else");
    // With the second argument true, clearing the owner also reaches the subdirectory and the file
    // below; COALESCE shows the resulting NULLs as none.
    read->SetUser(false, true);
    EXPECT_EQ(read->Commit(), 0);
    EXPECT_EQ(Rows("SELECT 'owner '||COALESCE(C_RefDirUserID,'none') FROM T_Directory WHERE C_Directory STARTING "
                   "'/owned/' ORDER BY C_DirectoryID;\nSELECT 'file '||COALESCE(C_RefUserID,'none') FROM T_Files "
                   "WHERE C_FileID=7301;\n"),
              (std::vector<std::string>{"owner none", "owner none", "file none"}));
}

TEST_F(MediaDbDirectory, TheIteratorListsTheDirectoryAndEverythingBelowItButNoSibling)
{
    // The names probe the edges of a prefix search. The character 0 directly follows the slash in
    // ASCII, so /p0/ sorts just past the subtree, while ~ and the UTF-8 bytes sort after the
    // letters and must still be included.
    for (const char* below : {"p/q", "p/\xc3\xa9t\xc3\xa9", "p/~z", "p0", "pq"})
        Committed(Folder(below));
    CReference<CDBDirectory> top(new CDBDirectory(Folder("p")));
    CReference<CDBDirIterator> rows(new CDBDirIterator(*top.get()));
    ASSERT_EQ(rows->Execute(), 0);
    std::vector<std::string> listed;
    IZQDBDirectory* row = nullptr;
    while (rows->Fetch(&row) == 0) {
        std::string text;
        row->GetDirectory(text);
        listed.push_back(text);
        // A successful Fetch hands over a reference, which the caller has to release.
        row->Release();
    }
    // Sorting makes the check independent of fetch order. Strings compare as unsigned bytes, so q
    // (0x71) precedes ~ (0x7e), and 0xc3 comes last.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"/p/", "/p/q/", "/p/~z/", "/p/\xc3\xa9t\xc3\xa9/"}));
}

TEST_F(MediaDbDirectory, DeletingRemovesTheRowAndItsFilesButNotTheDirectoriesBelow)
{
    CReference<CDBDirectory> sub = Committed(Folder("d/e"));
    // Committing d/e also inserted /d/ as its missing parent, so this object finds an existing
    // row.
    CReference<CDBDirectory> top(new CDBDirectory(Folder("d")));
    int32_t topId = 0;
    top->GetDirectoryID(topId);
    InsertFile(7311, topId, "NULL");
    EXPECT_EQ(top->Delete(), 0);
    // The child keeps its row but loses its parent link; it is not attached to the root instead.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"/ < none flags 1", "/d/e/ < none flags 1"}));
    EXPECT_TRUE(Rows("SELECT C_FileID FROM T_Files WHERE C_FileID=7311;\n").empty());
}

TEST_F(MediaDbDirectory, RefusedPathsLeaveNoRow)
{
    std::filesystem::create_directories(m_folder.Path() / "f");
    tev::test::WriteFileText((m_folder.Path() / "f" / "file").string(), "x");
    CReference<CDBDirectory> file(new CDBDirectory((m_folder.Path() / "f" / "file").string()));
    EXPECT_EQ(file->GetResult(), kResultFailed);
    // A text longer than its column is refused, never cut.
    const std::string longName(300, 'l');
    CReference<CDBDirectory> tooLong(new CDBDirectory("V:/" + longName));
    EXPECT_EQ(tooLong->GetResult(), kResultBadArgument);
    // The constructor's error sticks: Commit returns it again and writes nothing, not even the
    // root row.
    EXPECT_EQ(tooLong->Commit(), kResultBadArgument);
    EXPECT_TRUE(Tree().empty());
}

TEST_F(MediaDbDirectory, AStoredDirectoryIsFoundWhereItsVolumeIsMountedNow)
{
    CReference<CDBDirectory> directory = Committed(Folder("m/n"));
    std::string path;
    EXPECT_EQ(directory->GetPath(path), 0);
    EXPECT_EQ(path, "V:/m/n/");
    EXPECT_EQ(ToNativePath(path.c_str()), (m_folder.Path() / "m/n/").string());
    // Unmounting takes both steps: the mapping is removed, then what is remembered about the drive
    // is discarded.
    SetDriveRoot('V', nullptr);
    InvalidateDrive("V:");
    path = "unchanged";
    // The path is resolved against the current mounts on each call, so an object that succeeded
    // before now fails.
    EXPECT_EQ(directory->GetPath(path), kNoDrive);
    EXPECT_EQ(path, "unchanged");
    CReference<CDBDirectory> share(new CDBDirectory("//srv/share/net/"));
    EXPECT_EQ(share->Commit(), 0);
    EXPECT_EQ(Rows("SELECT C_Drive||' '||C_Location FROM T_Volume WHERE C_Drive='//srv/share/';\n"),
              std::vector<std::string>{"//srv/share/ 4"});
    // A share can be stored without being reachable; Commit succeeds, yet there is no mounted
    // drive to build a path from.
    EXPECT_EQ(share->GetPath(path), kNoDrive);
}

} // namespace
