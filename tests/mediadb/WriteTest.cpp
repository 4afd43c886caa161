/*
 * Writes media files through IZQDBWrite and checks with SQL what reached the tables. Files on disk
 * go through WriteMediaFile, which takes a path and a lambda of setters and returns a result and
 * the file id. Files named by their parts use CreateWrite, the setters, Execute, Commit and
 * Release directly, while MediaDbWriteInformation adds helpers that write by path or by known id.
 * Rows reads values back as text, which is why the queries join columns with || and turn NULL into
 * a word with COALESCE. Several tests end by deleting what they put into side tables.
 */
#include "MediaDbFolderTest.h"
#include "PrivateMounts.h"
#include "mediadb/Conditions.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/Write.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

namespace {

using namespace zqdba;
using MediaDbWrite = tev::test::MediaDbFolderTest;
using tev::test::WriteMediaFile;
using tev::test::Written;

// Writes the same path three times: new, unchanged on disk, and with another write time. The file
// id must stay the same throughout, while C_FACFlags grows in the second write and starts over in
// the third.
TEST_F(MediaDbWrite, AFileIsRegisteredOnceAndItsCapturedColumnsFollowItsChanges)
{
    Folder("clips");
    // Quotes and a percent sign in the name would break SQL or a format string built from it
    // without care.
    const std::string path = (m_folder.Path() / "clips" / "it's \"q\" 100%.avi").string();
    tev::test::WriteFileText(path, "clip");
    const Written first = WriteMediaFile(path, [](IZQDBWrite& w) {
        w.SetTitle("t'1");
        w.SetFilesize(4);
        // The flags add up: 1 and 4 make 5, and clearing 8, which was never set, leaves 5.
        w.SetFileFlags(1);
        w.SetFileFlags(4);
        w.ClearFileFlags(8);
        w.AddUsageCount(1);
    });
    ASSERT_EQ(first.result, 0);
    const std::string id = std::to_string(first.id);
    const std::string row =
        "SELECT C_Title||'|'||C_Filesize||'|'||C_FileFlags||'|'||C_UsageCounter||'|'||C_FACFlags||'|'"
        "||C_Directory||C_Filename FROM T_Files JOIN T_Directory ON C_DirectoryID=C_RefDirectoryID "
        "JOIN T_Filename ON C_FilenameID=C_RefFilenameID WHERE C_FileID=" +
        id + ";\n";
    EXPECT_EQ(Rows(row), std::vector<std::string>{"t'1|4|5|1|32769|/clips/it's \"q\" 100%.avi"});
    // The stored time is the file's, in 100 ns since 1601.
    tev::test::CommandResult mtime = tev::test::RunCommand({"stat", "-c", "%.7Y", path});
    // The %.7Y format prints seconds with seven decimals, so removing the point gives units of 100
    // ns: 12.3456789 becomes 123456789. Exactly seven digits are taken, which also leaves out the
    // line end.
    std::string ticks = mtime.output.substr(0, mtime.output.find('.')) +
                        mtime.output.substr(mtime.output.find('.') + 1, 7);
    EXPECT_EQ(Rows("SELECT C_LastWriteTime-116444736000000000 FROM T_Files WHERE C_FileID=" + id + ";\n"),
              std::vector<std::string>{std::to_string(std::stoll(ticks))});
    // Unchanged on disk: the captured columns add up.
    const Written second = WriteMediaFile(path, [](IZQDBWrite& w) {
        w.SetArtist("Art");
        w.AddUsageCount(1);
    });
    EXPECT_EQ(second.result, 0);
    EXPECT_EQ(second.id, first.id);
    // The usage count goes from 1 to 2, and setting the artist adds 4 to the captured columns:
    // 32769 becomes 32773.
    EXPECT_EQ(Rows("SELECT C_UsageCounter||' '||C_FACFlags FROM T_Files WHERE C_FileID=" + id + ";\n"),
              std::vector<std::string>{"2 32773"});
    // Changed on disk: they start again from this write's.
    FILETIME later{1, 1};
    const Written third = WriteMediaFile(path, [&](IZQDBWrite& w) {
        // Both halves of the FILETIME are 1, so the stored number is 1 * 2^32 + 1 = 4294967297. It
        // differs from the stored time, which makes the file count as changed.
        w.SetLastWriteTime(&later);
        w.SetGenre("Gen");
    });
    EXPECT_EQ(third.id, first.id);
    // Only the genre's 2 is left; the bits for title, artist and usage count from the earlier
    // writes are gone.
    EXPECT_EQ(Rows("SELECT C_FACFlags||' '||C_LastWriteTime FROM T_Files WHERE C_FileID=" + id + ";\n"),
              std::vector<std::string>{"2 4294967297"});
    // Three writes of one path must leave one row in its directory.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T_Files WHERE C_RefDirectoryID=(SELECT C_RefDirectoryID FROM T_Files WHERE "
                   "C_FileID=" +
                   id + ");\n"),
              std::vector<std::string>{"1"});
}

TEST_F(MediaDbWrite, AFileGoneFromDiskIsMarkedMissingAndTheWriteRefused)
{
    Folder("gone");
    const std::string path = (m_folder.Path() / "gone" / "clip.mpg").string();
    tev::test::WriteFileText(path, "clip");
    const Written first = WriteMediaFile(path, [](IZQDBWrite&) {});
    ASSERT_EQ(first.result, 0);
    std::filesystem::remove(path);
    // The refused write still has an effect: the existing row gets flag 8, while the title that
    // came with the write is not stored.
    EXPECT_EQ(WriteMediaFile(path, [](IZQDBWrite& w) { w.SetTitle("late"); }).result, kResultBadArgument);
    EXPECT_EQ(Rows("SELECT bin_and(C_FileFlags,8)||' '||COALESCE(C_Title,'none') FROM T_Files WHERE C_FileID=" +
                   std::to_string(first.id) + ";\n"),
              std::vector<std::string>{"8 none"});
    EXPECT_EQ(WriteMediaFile((m_folder.Path() / "gone" / "noextension").string(), [](IZQDBWrite&) {}).result,
              kResultBadArgument);
    // A directory text longer than its column is refused, never cut.
    std::string deep = "gone";
    // Each level adds a slash and 60 letters, so the directory text passes 300 characters although
    // each single name stays short enough for the file system to create it.
    for (int level = 0; level < 5; ++level)
        deep += "/" + std::string(60, static_cast<char>('a' + level));
    const std::string deepFile = Folder(deep) + "/clip.avi";
    tev::test::WriteFileText(deepFile, "clip");
    EXPECT_EQ(WriteMediaFile(deepFile, [](IZQDBWrite&) {}).result, kResultBadArgument);
    // The refusal must come before a directory row is made; a shortened text would show up here as
    // well.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T_Directory WHERE C_Directory STARTING '/gone/a';\n"),
              std::vector<std::string>{"0"});
}

TEST_F(MediaDbWrite, AWriteMeetingAnotherClientsLockIsRepeatedWholeOnceTheLockIsGone)
{
    Folder("locked");
    const std::string path = (m_folder.Path() / "locked" / "clip.avi").string();
    tev::test::WriteFileText(path, "clip");
    const Written first = WriteMediaFile(path, [](IZQDBWrite& w) { w.AddUsageCount(1); });
    ASSERT_EQ(first.result, 0);
    // The other client changes the very row that the second write has to update, so the two meet
    // on it.
    tev::test::OtherClientLock lock("UPDATE T_Files SET C_Title='other' WHERE C_FileID=" + std::to_string(first.id),
                                    std::chrono::milliseconds(1500));
    // The count tells how the repeat went: 1 from the first write and 1 from this one make 2. A
    // first attempt that was kept would give 3, and a write that gave up would leave 1.
    const Written second = WriteMediaFile(path, [](IZQDBWrite& w) {
        w.SetDirectoryFlags(0x04); // written before the locked row, and again with the repeat
        w.AddUsageCount(1);
    });
    lock.Release();
    EXPECT_EQ(second.result, 0);
    // The title 'other' must survive too, since the repeated write sets no title and may not put
    // back an older value.
    EXPECT_EQ(
        Rows("SELECT C_UsageCounter||' '||C_Title FROM T_Files WHERE C_FileID=" + std::to_string(first.id) + ";\n"),
        std::vector<std::string>{"2 other"});
}

// ExecuteToAllMatchingFiles gives one set of values to the files a condition selects, so it
// refuses values that belong to a single file. The test mixes refused and accepted calls on one
// write object to show what carries over between them.
TEST_F(MediaDbWrite, SharedWritesTakeOnlyTheValuesFilesShare)
{
    Folder("shared");
    std::vector<int32_t> ids;
    for (const char* name : {"a.avi", "b.avi"}) {
        const std::string path = (m_folder.Path() / "shared" / name).string();
        tev::test::WriteFileText(path, "clip");
        ids.push_back(WriteMediaFile(path, [](IZQDBWrite&) {}).id);
    }
    // Both files lie in the same new directory, so its id selects exactly these two.
    const std::string directory =
        Rows("SELECT C_RefDirectoryID FROM T_Files WHERE C_FileID=" + std::to_string(ids[0]) + ";\n").at(0);
    CReference<CBaseCondition> condition(new CBaseCondition("C_RefDirectoryID=" + directory));
    IZQDBWrite* write = nullptr;
    ASSERT_EQ(CreateWrite(&write), 0);
    // With nothing executed yet, Commit reports 3, which is neither success nor one of the error
    // results used below.
    EXPECT_EQ(write->Commit(), 3);
    // A title belongs to one file, so the call is refused, and the usage count set with it is
    // dropped too. That is why the 5 is added again further down and the rows end at 5, not 10.
    write->SetTitle("one file's");
    write->AddUsageCount(5);
    EXPECT_EQ(write->ExecuteToAllMatchingFiles(condition.get()), kResultBadArgument);
    write->SetFACFlags(1);
    EXPECT_EQ(write->ExecuteToAllMatchingFiles(condition.get()), kResultBadArgument);
    write->AddUsageCount(5);
    // The fields are year, month, day of week, day, hour, minute, second and milliseconds: Monday,
    // 14 March 2005, 13:45:30.250. The column holds them as digits with the day of week last:
    // 20050314, 134530, 250 and 1 give 200503141345302501.
    SYSTEMTIME monday{2005, 3, 1, 14, 13, 45, 30, 250};
    write->SetMediaCreationTime(&monday);
    // 5 + 1100 = 1105 characters, of which the first 1023 are kept, the quote counting as one.
    const std::string comment = "it's " + std::string(1100, 'x');
    write->SetComment(comment.c_str());
    EXPECT_EQ(write->ExecuteToAllMatchingFiles(condition.get()), 0);
    // A null condition is refused rather than taken as one that matches every file. The accepted
    // call before it stays pending and is committed by the next line.
    EXPECT_EQ(write->ExecuteToAllMatchingFiles(nullptr), kResultBadArgument);
    EXPECT_EQ(write->Commit(), 0);
    int32_t id = 0;
    EXPECT_EQ(write->Reset(), 0);
    // After Reset the object no longer stands for a file, so there is no id to hand out.
    EXPECT_EQ(write->GetFileID(id), kResultFailed);
    // The day of week runs from 0 to 6, so 7 is refused although the date itself is valid.
    SYSTEMTIME badDay{2005, 3, 7, 14, 13, 45, 30, 250};
    EXPECT_EQ(write->SetMediaCreationTime(&badDay), kResultBadArgument);
    EXPECT_EQ(write->SetLocation(5), kResultBadArgument);
    write->Release();
    // One line per file, both alike: the count and comment reached both, and the refused title
    // reached neither.
    EXPECT_EQ(Rows("SELECT C_UsageCounter||' '||CHAR_LENGTH(C_Comment)||' '||COALESCE(C_Title,'none')||' '||"
                   "C_MediaCreationTm FROM T_Files WHERE C_RefDirectoryID=" +
                   directory + ";\n"),
              (std::vector<std::string>{"5 1023 none 200503141345302501", "5 1023 none 200503141345302501"}));
}

TEST(MediaDbWriteValues, MediaCreationTimesOutOfRangeAreRefused)
{
    IZQDBWrite* write = nullptr;
    ASSERT_EQ(CreateWrite(&write), 0);
    // Each entry breaks one field and keeps the others valid: month 0, day 32, hour 24, minute 60,
    // second 60, millisecond 1000 and year 10000. The stored form gives each field a fixed number
    // of digits, so a fifth digit in the year would shift the rest.
    for (SYSTEMTIME bad : {SYSTEMTIME{2005, 0, 1, 14, 13, 45, 30, 250}, SYSTEMTIME{2005, 3, 1, 32, 13, 45, 30, 250},
                           SYSTEMTIME{2005, 3, 1, 14, 24, 45, 30, 250}, SYSTEMTIME{2005, 3, 1, 14, 13, 60, 30, 250},
                           SYSTEMTIME{2005, 3, 1, 14, 13, 45, 60, 250}, SYSTEMTIME{2005, 3, 1, 14, 13, 45, 30, 1000},
                           SYSTEMTIME{10000, 3, 1, 14, 13, 45, 30, 250}})
        EXPECT_EQ(write->SetMediaCreationTime(&bad), kResultBadArgument) << bad.wYear << "-" << bad.wMonth;
    write->Release();
}

// No file is created here and V: is given no root, so the write has to rely on the parts alone.
// Volume, directory, name, size and write time all come from the setters.
TEST_F(MediaDbWrite, FilesNamedByTheirPartsAreRegisteredWithoutAskingTheDisk)
{
    IZQDBWrite* write = nullptr;
    ASSERT_EQ(CreateWrite(&write), 0);
    const FILETIME written{1, 0};
    for (const char* directory : {"/parts0/", "/parts1/"})
        for (const char* name : {"clip0.avi", "clip1.avi"}) {
            // One write object serves the four files. The parts are set anew before each Execute,
            // and a single Commit after the loops covers them all.
            write->SetDrive("V:");
            write->SetDirectory(directory);
            write->SetFilename(name);
            write->SetVolumeName("Parts");
            write->SetFileSystemName("EXT4");
            write->SetLocation(zqdbvlLocalRemoveable);
            write->SetVolumeSerial(m_serial);
            write->SetDirectoryType(0);
            write->SetLastWriteTime(&written);
            write->SetFilesize(7);
            EXPECT_EQ(write->Execute(), 0) << directory << name;
        }
    EXPECT_EQ(write->Commit(), 0);
    write->Release();
    // The same two names in two directories must give four separate rows, so a file is identified
    // by directory and name together.
    EXPECT_EQ(Rows("SELECT C_Directory||C_Filename||' '||C_Filesize FROM T_Files JOIN T_Directory ON "
                   "C_DirectoryID=C_RefDirectoryID JOIN T_Filename ON C_FilenameID=C_RefFilenameID WHERE "
                   "C_Directory STARTING '/parts' ORDER BY 1;\n"),
              (std::vector<std::string>{"/parts0/clip0.avi 7", "/parts0/clip1.avi 7", "/parts1/clip0.avi 7",
                                        "/parts1/clip1.avi 7"}));
}

TEST_F(MediaDbWrite, FilesOnAMountedVolumeAndOnAShareAreRegisteredUnderTheirVolumes)
{
    const std::string fixed = (m_folder.Path() / "fixed").string(), share = (m_folder.Path() / "share").string();
    const std::string serialFile = (m_folder.Path() / "serial").string();
    // Written by the thread and read only after join, so it needs no lock.
    std::string failure;
    // The child of a thread without a connection makes its own one.
    std::thread([&] {
        Logout();
        failure = tev::test::InPrivateMounts([&]() -> std::string {
            // If a call in here hangs, SIGALRM ends this process after 120 seconds instead of
            // blocking the test run.
            alarm(120);
            if (std::string failed = tev::test::MountTmpfs(fixed) + tev::test::MountTmpfs(share, "//srv/share");
                !failed.empty())
                return failed;
            SetDriveRoot('F', fixed.c_str(), DRIVE_FIXED);
            SetDriveRoot('N', share.c_str(), DRIVE_REMOTE);
            // Comes after the letters are assigned and before the login and writes, so that volume
            // information read earlier is not used for them.
            InvalidateDrive(nullptr);
            if (Login(0, nullptr, 0) != 0)
                return "no login";
            std::string failures;
            // A path and where its file lies: a share's path lies where the share is mounted.
            for (const auto& [path, onDisk] : std::initializer_list<std::pair<const char*, const char*>>{
                     {"F:/films/it's 100%.avi", "F:/films/it's 100%.avi"},
                     {"N:/clips/\xC3\xA9t\xC3\xA9.avi", "N:/clips/\xC3\xA9t\xC3\xA9.avi"},
                     {"\\\\srv\\share\\unc\\u.avi", "N:/unc/u.avi"}}) {
                // Directories and files are created through the native path, since the C++ file
                // functions know no drive letters. The database still gets the path in its
                // original spelling.
                const std::string native = ToNativePath(onDisk);
                std::filesystem::create_directories(std::filesystem::path(native).parent_path());
                tev::test::WriteFileText(native, "clip");
                if (WriteMediaFile(path, [](IZQDBWrite& w) { w.SetTitle("mounted"); }).result != 0)
                    failures += std::string("no write of ") + path + "\n";
            }
            // The original of a backup is found on disk by its share's path too.
            tev::test::WriteFileText(ToNativePath("F:/films/copy.avi"), "clip");
            // This write sets no title. The copy is still expected among the rows titled 'mounted'
            // below, because a backup takes over the entry of its original.
            if (WriteMediaFile("F:/films/copy.avi", [](IZQDBWrite& w) {
                    w.SetBackupOf("//srv/share/unc/u.avi", 1);
                }).result != 0)
                failures += "no backup of the share's file\n";
            // Named by its parts, the file of a mapped drive is still kept under the share;
            // a letter mapped to none has no share to be kept under.
            auto byParts = [](const char* drive, const char* name) {
                // Execute and Commit are separate steps here: Commit runs only after a successful
                // Execute, and Release follows in both cases.
                IZQDBWrite* parts = nullptr;
                CreateWrite(&parts);
                const FILETIME written{1, 0};
                parts->SetDrive(drive);
                parts->SetDirectory("/parts/");
                parts->SetFilename(name);
                parts->SetVolumeName("");
                parts->SetFileSystemName("TMPFS");
                parts->SetLocation(zqdbvlNetworkDrive);
                parts->SetVolumeSerial(7);
                parts->SetDirectoryType(0);
                parts->SetTitle("mounted");
                parts->SetLastWriteTime(&written);
                int32_t result = parts->Execute();
                if (result == 0)
                    result = parts->Commit();
                parts->Release();
                return result;
            };
            if (byParts("N:", "p.avi") != 0)
                failures += "no write of the parts\n";
            // Q: was never given a root, so there is no share to look up and the write is refused.
            if (byParts("Q:", "q.avi") != kResultBadArgument)
                failures += "a write on an unmapped letter\n";
            // Only the returned text reaches the test, so the serial travels through a file. It
            // lies in the folder itself, not below one of the two mounts, and so outlives them.
            // The cast gives the signed form used for the comparison with the column: 0xFFFFFFFF
            // would be written as -1.
            std::ofstream(serialFile) << static_cast<int32_t>(tev::test::SerialByStat(fixed));
            return failures;
        });
    }).join();
    // Must hold before the serial is read, since an early return above leaves no file to read it
    // from.
    ASSERT_EQ(failure, "");
    // In the rows below, the drive text of a share already ends in a slash and the directory
    // starts with one, hence //srv/share//clips/. The serial is replaced by '-' for shares, which
    // are kept by name.
    std::string serial;
    std::ifstream(serialFile) >> serial;
    // The local volume by its serial below its letter, the share by its name.
    EXPECT_EQ(Rows("SELECT C_Location||' '||IIF(C_Location=1,C_VolumeSerial,'-')||' '||C_Drive||C_Directory||"
                   "C_Filename FROM T_Files JOIN T_Filename ON C_FilenameID=C_RefFilenameID JOIN T_Directory ON "
                   "C_DirectoryID=C_RefDirectoryID JOIN T_Volume ON C_VolumeID=C_RefVolumeID WHERE "
                   "C_Title='mounted' ORDER BY 1;\n"),
              (std::vector<std::string>{"1 " + serial + " F:/films/copy.avi", "1 " + serial + " F:/films/it's 100%.avi",
                                        "4 - //srv/share//clips/\xC3\xA9t\xC3\xA9.avi", "4 - //srv/share//parts/p.avi",
                                        "4 - //srv/share//unc/u.avi"}));
    // The backup relation must name u.avi, which was registered by its share path and given to
    // SetBackupOf with forward slashes.
    EXPECT_EQ(Rows("SELECT C_Filename FROM T_BackupInfo B JOIN T_Filename N ON N.C_FilenameID=B.C_FilenameID WHERE "
                   "C_BackupFile IN (SELECT C_FileID FROM T_Files WHERE C_Title='mounted');\n"),
              std::vector<std::string>{"u.avi"});
    // Selected by location and serial together, so that only the volume made for this test is
    // removed. The rows go in the order of their references: files, then directories, then the
    // volume.
    const std::string volume = "(SELECT C_VolumeID FROM T_Volume WHERE C_Location=1 AND C_VolumeSerial=" + serial + ")";
    Isql("DELETE FROM T_Files WHERE C_Title='mounted';\nDELETE FROM T_Directory WHERE C_RefVolumeID=" + volume +
         ";\nDELETE FROM T_Volume WHERE C_VolumeID=" + volume + ";\n");
}

TEST_F(MediaDbWrite, TextsFromOutsideAreStoredAsTheyAreOrRefusedWhole)
{
    const std::string e = "\xC3\xA9"; // é, two bytes
    // A new file named by its parts on V:, with the setters; the write's result.
    auto write = [&](const std::string& name, const std::function<void(IZQDBWrite&)>& set) {
        // The same directory, volume and serial are used for each name, so the tests below differ
        // only in the file name and in what the set function adds.
        IZQDBWrite* w = nullptr;
        CreateWrite(&w);
        const FILETIME written{1, 0};
        w->SetDrive("V:");
        w->SetDirectory("/outside/");
        w->SetFilename(name.c_str());
        w->SetVolumeName("Outside");
        w->SetFileSystemName("EXT4");
        w->SetLocation(zqdbvlLocalRemoveable);
        w->SetVolumeSerial(m_serial);
        w->SetDirectoryType(0);
        w->SetLastWriteTime(&written);
        set(*w);
        int32_t result = w->Execute();
        if (result == 0)
            result = w->Commit();
        w->Release();
        return result;
    };
    // The name goes into the SQL literal as it is, so it must not contain a single quote.
    auto stored = [&](const std::string& name, const std::string& column) {
        return Rows("SELECT " + column +
                    " FROM T_Files JOIN T_Filename ON C_FilenameID=C_RefFilenameID WHERE C_Filename='" + name + "';\n");
    };
    const std::string title = "it's \"q\" 100%\n" + e;
    EXPECT_EQ(write("title.avi", [&](IZQDBWrite& w) { w.SetTitle(title.c_str()); }), 0);
    // Compared inside the database, so the line feed in the title does not have to pass through
    // the text output. The quote is doubled only because it stands in an SQL literal here.
    EXPECT_EQ(stored("title.avi", "IIF(C_Title='it''s \"q\" 100%'||ASCII_CHAR(10)||'" + e + "','same','other')"),
              std::vector<std::string>{"same"});
    // Comments keep their first 1023 characters, whole ones.
    std::string accents, quotes(1100, '\'');
    // 1100 characters of two bytes each make 2200 bytes. Keeping 1023 characters must leave 2046
    // bytes; a limit counted in bytes would keep about half and could split the last character.
    for (int i = 0; i < 1100; ++i)
        accents += e;
    EXPECT_EQ(write("accents.avi", [&](IZQDBWrite& w) { w.SetComment(accents.c_str()); }), 0);
    EXPECT_EQ(stored("accents.avi", "CHAR_LENGTH(C_Comment)||' '||OCTET_LENGTH(C_Comment)"),
              std::vector<std::string>{"1023 2046"});
    EXPECT_EQ(write("quotes.avi", [&](IZQDBWrite& w) { w.SetComment(quotes.c_str()); }), 0);
    // The 2046 quotes in the literal stand for 1023 stored ones. Cutting the text after doubling
    // its quotes would store only about half as many.
    EXPECT_EQ(stored("quotes.avi", "IIF(C_Comment='" + std::string(2046, '\'') + "','same','other')"),
              std::vector<std::string>{"same"});
    // A name longer than its column is refused, never cut into another file's.
    std::string longest;
    // 248 accented letters and ".avi" are 252 characters in 500 bytes and are accepted. The extra
    // x makes 253 and is refused, so characters are counted, not bytes.
    for (int i = 0; i < 248; ++i)
        longest += e;
    EXPECT_EQ(write(longest + ".avi", [](IZQDBWrite&) {}), 0);
    EXPECT_EQ(write(longest + "x.avi", [](IZQDBWrite&) {}), kResultBadArgument);
    // A tag longer than its column fails the write, which leaves no row.
    EXPECT_LT(write("long.avi", [](IZQDBWrite& w) { w.SetTitle(std::string(4000, 't').c_str()); }), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T_Files JOIN T_Filename ON C_FilenameID=C_RefFilenameID WHERE C_Filename "
                   "IN ('long.avi','" +
                   longest + "x.avi');\n"),
              std::vector<std::string>{"0"});
}

// A file of the folder registered with the given setters.
class MediaDbWriteInformation : public MediaDbWrite {
protected:
    // Registers a file of the info folder by its path. Calling it again with the same name writes
    // to the same row.
    template <typename Setters>
    Written Registered(const std::string& name, Setters set)
    {
        Folder("info");
        const std::string path = (m_folder.Path() / "info" / name).string();
        // An existing file is left alone: writing it again would change its time on disk, and a
        // changed file starts its captured columns from scratch.
        if (!std::filesystem::exists(path))
            tev::test::WriteFileText(path, "clip");
        return WriteMediaFile(path, set);
    }
    // Only builds the path. The file need not exist, which the test for a backup of an absent
    // original relies on.
    std::string Path(const std::string& name) const { return (m_folder.Path() / "info" / name).string(); }
    // One write of the known file id.
    template <typename Setters>
    int32_t ById(int32_t id, Setters set)
    {
        // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        IZQDBWrite* write = nullptr;
        EXPECT_EQ(CreateWrite(&write), 0);
        // The id replaces path and parts, so the file has to be registered before. The caller gets
        // the result of Execute, which some tests expect to be a failure.
        write->SetFileID(id);
        set(*write);
        const int32_t result = write->Execute();
        write->Release();
        return result;
    }
};

TEST_F(MediaDbWriteInformation, LoopInstrumentsAndStylesAreFoundOrMadeWithTheirGroups)
{
    IZQDBWrite* write = nullptr;
    ASSERT_EQ(CreateWrite(&write), 0);
    // A group without an instrument is refused, and so is a style without a name; the group alone
    // may be null, as the writes below show.
    EXPECT_EQ(write->SetLoopInstrument(nullptr, "Keys"), kResultFailed);
    EXPECT_EQ(write->SetLoopStyle(nullptr, nullptr), kResultFailed);
    write->Release();
    const Written first = Registered("loop.wav", [](IZQDBWrite& w) {
        w.SetLoopInstrument("Pi'ano", "Keys");
        w.SetLoopStyle("Jazz", nullptr);
    });
    ASSERT_EQ(first.result, 0);
    // Names the instrument without its group. The existing Pi'ano has to be found and reused, so
    // this file is expected to show the group Keys as well.
    const Written second = Registered("loop2.wav", [](IZQDBWrite& w) { w.SetLoopInstrument("Pi'ano", nullptr); });
    ASSERT_EQ(second.result, 0);
    // Ids are printed relative to the first file, so the expected rows do not depend on the
    // numbers given out. The captured columns add one bit for each kind: 4194304 for the
    // instrument, and 8388608 more for the style give 12582912.
    EXPECT_EQ(Rows("SELECT (C_FileID-" + std::to_string(first.id) +
                   ")||' '||C_FACFlags||' '||C_SPInstr||' '||COALESCE(C_SPInstrGroup,'none')||' '||"
                   "COALESCE(C_SPStyle,'none')||' '||COALESCE(C_SPStyleGroup,'none') FROM T_Files "
                   "JOIN T_SPInstr ON C_SPInstrID=C_RefSPInstrID LEFT JOIN T_SPInstrGroup ON "
                   "C_SPInstrGroupID=C_RefSPInstrGroupID LEFT JOIN T_SPStyle ON C_SPStyleID=C_RefSPStyleID "
                   "LEFT JOIN T_SPStyleGroup ON C_SPStyleGroupID=C_RefSPStyleGroupID WHERE C_FileID IN (" +
                   std::to_string(first.id) + "," + std::to_string(second.id) + ") ORDER BY C_FileID;\n"),
              (std::vector<std::string>{"0 12582912 Pi'ano Keys Jazz none",
                                        std::to_string(second.id - first.id) + " 4194304 Pi'ano Keys none none"}));
    // The references in T_Files are set to NULL before the rows they point to are deleted. The
    // update has no condition and so touches the whole table.
    Isql(
        "UPDATE T_Files SET C_RefSPInstrID=NULL,C_RefSPStyleID=NULL;\nDELETE FROM T_SPInstr;\nDELETE FROM "
        "T_SPInstrGroup;\nDELETE FROM T_SPStyle;\n");
}

// Resolution and aspect ratio share one row in T_VisualInfo; length, bitrate, tempo and markers
// share one in T_StreamInfo. Later writes must fill in further columns of these rows without
// losing the earlier ones.
TEST_F(MediaDbWriteInformation, PictureAndStreamRowsAreInsertedOnceThenUpdated)
{
    const Written file = Registered("pic.avi", [](IZQDBWrite& w) {
        w.SetResolution(720, 576);
        w.SetStreamLength(100);
        w.SetBitrate(1.5f);
    });
    ASSERT_EQ(file.result, 0);
    // Sets only values that the first write left out, so the rows read next must combine both
    // writes.
    EXPECT_EQ(ById(file.id,
                   [](IZQDBWrite& w) {
                       w.SetAspectRatio(1.75f);
                       w.SetTempo(120);
                       w.SetInMarker(10);
                   }),
              0);
    const std::string id = std::to_string(file.id);
    // The out marker was never set and prints as -1. Six setters were called over the two writes,
    // and the expected flags hold six bits, so a write by id adds to the captured columns. The
    // fractions 1.5 and 1.75 are exact in binary, which keeps their printed digits exact.
    EXPECT_EQ(Rows("SELECT C_HRes||' '||C_VRes||' '||C_AspectRatio FROM T_VisualInfo WHERE C_RefFileID=" + id +
                   ";\nSELECT C_Streamlen||' '||C_Bitrate||' '||C_Tempo||' '||C_InMarker||' '||COALESCE(C_OutMarker,"
                   "-1) FROM T_StreamInfo WHERE C_RefFileID=" +
                   id + ";\nSELECT C_FACFlags FROM T_Files WHERE C_FileID=" + id + ";\n"),
              (std::vector<std::string>{"720 576 1.7500000", "100 1.5000000 120.00000 10 -1",
                                        std::to_string(0x40 | 0x80 | 0x200 | 0x1000 | 0x2000 | 0x4000)}));
    // Written again by its path, the file's rows are found and updated.
    const Written again = Registered("pic.avi", [](IZQDBWrite& w) {
        w.SetAspectRatio(1.25f);
        w.SetTempo(90);
    });
    ASSERT_EQ(again.result, 0);
    EXPECT_EQ(again.id, file.id);
    // A count of 1 in each table shows that the write by path updated the rows and inserted none.
    EXPECT_EQ(Rows("SELECT COUNT(*)||' '||MAX(C_AspectRatio) FROM T_VisualInfo WHERE C_RefFileID=" + id +
                   ";\nSELECT COUNT(*)||' '||MAX(C_Tempo) FROM T_StreamInfo WHERE C_RefFileID=" + id + ";\n"),
              (std::vector<std::string>{"1 1.2500000", "1 90.000000"}));
}

TEST_F(MediaDbWriteInformation, StreamMarkersMustFollowEachOtherWithinTheLength)
{
    const Written file = Registered("markers.wav", [](IZQDBWrite&) {});
    ASSERT_EQ(file.result, 0);
    struct Case {
        // An empty optional means that the setter is not called at all, which is different from
        // passing 0.
        std::optional<int64_t> length, start, in, out, end;
        bool passes;
    };
    // The values are length, start, in, out and end. The ones given must satisfy 0 <= start <= in
    // <= out <= end <= length, with missing ones skipped: in 150 fails against length 100 even
    // with no out or end. Equal neighbours pass, as in 5 and out 5 do; end 101 with length 100
    // does not.
    const Case cases[] = {
        {{}, {}, {}, 0, {}, true},     {{}, {}, -1, {}, {}, false},   {{}, 10, 5, {}, {}, false},
        {{}, {}, 5, 3, {}, false},     {{}, {}, 5, 5, {}, true},      {{}, -1, {}, {}, {}, false},
        {100, {}, {}, {}, 101, false}, {100, {}, 150, {}, {}, false}, {100, {}, 20, 90, 50, false},
        {100, 10, 20, 90, 100, true},
    };
    for (const Case& c : cases) {
        const int32_t result = ById(file.id, [&](IZQDBWrite& w) {
            // Pairs each value with its setter, so one loop can call the five of them through
            // member pointers.
            for (auto [value, setter] : {std::pair{c.length, &IZQDBWrite::SetStreamLength},
                                         {c.start, &IZQDBWrite::SetStreamStart},
                                         {c.in, &IZQDBWrite::SetInMarker},
                                         {c.out, &IZQDBWrite::SetOutMarker},
                                         {c.end, &IZQDBWrite::SetStreamEnd}})
                if (value)
                    (w.*setter)(*value);
        });
        // Unset values print as -9, which no case uses, so they cannot be confused with the real
        // -1.
        EXPECT_EQ(result == 0, c.passes) << c.length.value_or(-9) << " " << c.start.value_or(-9) << " "
                                         << c.in.value_or(-9) << " " << c.out.value_or(-9) << " " << c.end.value_or(-9);
    }
    // The cases all write to one file. The last one is accepted and sets all five values, so the
    // row must show exactly these, whatever the earlier cases left.
    EXPECT_EQ(Rows("SELECT C_Streamlen||' '||C_StreamStart||' '||C_InMarker||' '||C_OutMarker||' '||C_StreamEnd FROM "
                   "T_StreamInfo WHERE C_RefFileID=" +
                   std::to_string(file.id) + ";\n"),
              std::vector<std::string>{"100 10 20 90 100"});
}

TEST_F(MediaDbWriteInformation, ABackupTakesTheOriginalsEntryAndRecordsTheRelation)
{
    // The quote in the name tests the lookup of the original by path as well as its registration.
    const Written original = Registered("orig'inal.avi", [](IZQDBWrite& w) {
        w.SetTitle("first");
        w.SetResolution(640, 480);
    });
    ASSERT_EQ(original.result, 0);
    // The write sets no title, so 'first' can only come from the original's entry. Its own
    // resolution must win over the copied 640 by 480, which is why 1920 is expected.
    const Written backup = Registered("backup.avi", [&](IZQDBWrite& w) {
        w.SetBackupOf(Path("orig'inal.avi").c_str(), 1);
        w.SetResolution(1920, 1080); // the copied row is updated, not inserted twice
    });
    ASSERT_EQ(backup.result, 0);
    const std::string id = std::to_string(backup.id);
    // 262144 is the flag bit that marks the file as a backup. The relation keeps the original by
    // its name and starts with a backup time of 0.
    EXPECT_EQ(Rows("SELECT bin_and(C_FileFlags,262144)||' '||C_Title FROM T_Files WHERE C_FileID=" + id +
                   ";\nSELECT C_HRes FROM T_VisualInfo WHERE C_RefFileID=" + id +
                   ";\nSELECT C_BackupTime||' '||C_Filename FROM T_BackupInfo B JOIN T_Filename N ON "
                   "N.C_FilenameID=B.C_FilenameID WHERE C_BackupFile=" +
                   id + ";\n"),
              (std::vector<std::string>{"262144 first", "1920", "0 orig'inal.avi"}));
    // The original neither exists on disk nor has an entry, so there is nothing to copy and the
    // write is refused.
    EXPECT_EQ(Registered("backup2.avi", [&](IZQDBWrite& w) { w.SetBackupOf(Path("absent.avi").c_str(), 0); }).result,
              kResultBadArgument);
    Isql("DELETE FROM T_BackupInfo;\n");
}

TEST_F(MediaDbWriteInformation, ABackupTimeStampsTheFilesOwnRow)
{
    const Written file = Registered("stamped.avi", [](IZQDBWrite&) {});
    ASSERT_EQ(file.result, 0);
    const std::string id = std::to_string(file.id);
    // Subtracting the ids of the file's own name and directory must give 0, which shows that the
    // stamped row names the file itself and not some original.
    const std::string stamp =
        "SELECT COUNT(*)||' '||MIN(B.C_BackupTime)||' '||MIN(B.C_FilenameID-F.C_RefFilenameID)||"
        "' '||MIN(B.C_DirectoryID-F.C_RefDirectoryID) FROM T_BackupInfo B JOIN T_Files F ON "
        "F.C_FileID=B.C_RefFileID WHERE B.C_RefFileID=" +
        id + ";\n";
    FILETIME before{};
    GetSystemTimeAsFileTime(&before);
    // Joins the two halves of the FILETIME into one number of 100 ns units, the form the column is
    // compared in.
    const int64_t earliest = (static_cast<int64_t>(before.dwHighDateTime) << 32) | before.dwLowDateTime;
    // The second round must find the row of the first and update it, so the count stays 1. The
    // lower bound was taken before both rounds and holds for each.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ById(file.id, [](IZQDBWrite& w) { w.UpdateBackupTime(); }), 0);
        const std::vector<std::string> row = Rows(stamp);
        ASSERT_EQ(row.size(), 1u);
        std::istringstream fields(row[0]);
        int count = 0;
        // The differences start at -1, so a field that could not be read does not pass for the
        // expected 0.
        int64_t time = 0, nameDifference = -1, directoryDifference = -1;
        fields >> count >> time >> nameDifference >> directoryDifference;
        EXPECT_EQ(count, 1);
        EXPECT_GE(time, earliest);
        EXPECT_EQ(nameDifference, 0);
        EXPECT_EQ(directoryDifference, 0);
    }
    Isql("DELETE FROM T_BackupInfo;\n");
}

TEST_F(MediaDbWriteInformation, AHardLinkNeedsItsBaseRegisteredOnTheSameVolume)
{
    const Written base = Registered("base.avi", [](IZQDBWrite&) {});
    ASSERT_EQ(base.result, 0);
    // link.avi is an ordinary file of its own here, not a hard link on disk; the relation comes
    // from the setter alone.
    const Written link = Registered("link.avi", [&](IZQDBWrite& w) { w.SetHardLinkBase(Path("base.avi").c_str()); });
    ASSERT_EQ(link.result, 0);
    EXPECT_EQ(Rows("SELECT C_RefedFileID FROM T_HardReference WHERE C_RefFileID=" + std::to_string(link.id) + ";\n"),
              std::vector<std::string>{std::to_string(base.id)});
    // The file exists on disk but has no entry, so the failure below comes from the missing
    // registration and not from a missing file.
    tev::test::WriteFileText(Path("unregistered.avi"), "clip");
    const Written orphan = Registered("orphan.avi",
                                      [&](IZQDBWrite& w) { w.SetHardLinkBase(Path("unregistered.avi").c_str()); });
    EXPECT_LT(orphan.result, 0);
    // The new file's own row must be gone too: a write that fails on its link may not leave the
    // file registered without it.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T_Files JOIN T_Filename ON C_FilenameID=C_RefFilenameID WHERE "
                   "C_Filename='orphan.avi';\n"),
              std::vector<std::string>{"0"});
    Isql("DELETE FROM T_HardReference;\n");
}

} // namespace
