#include "MediaDbFolderTest.h"
#include "mediadb/Conditions.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/Write.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace zqdba;
using MediaDbWrite = tev::test::MediaDbFolderTest;

struct Written {
    int32_t result = 0;
    int32_t id = -1;
};

// One write of the path with the given setters, committed.
template <typename Setters>
Written WriteFile(const std::string& path, Setters set)
{
    IZQDBWrite* write = nullptr;
    EXPECT_EQ(CreateWrite(&write), 0);
    write->SetPath(path.c_str());
    set(*write);
    Written done;
    done.result = write->Execute();
    write->GetFileID(done.id);
    if (done.result == 0) {
        EXPECT_EQ(write->Commit(), 0);
    }
    write->Release();
    return done;
}

TEST_F(MediaDbWrite, AFileIsRegisteredOnceAndItsCapturedColumnsFollowItsChanges)
{
    Folder("clips");
    const std::string path = (m_folder.Path() / "clips" / "it's \"q\" 100%.avi").string();
    tev::test::WriteFileText(path, "clip");
    const Written first = WriteFile(path, [](IZQDBWrite& w) {
        w.SetTitle("t'1");
        w.SetFilesize(4);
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
    std::string ticks = mtime.output.substr(0, mtime.output.find('.')) +
                        mtime.output.substr(mtime.output.find('.') + 1, 7);
    EXPECT_EQ(Rows("SELECT C_LastWriteTime-116444736000000000 FROM T_Files WHERE C_FileID=" + id + ";\n"),
              std::vector<std::string>{std::to_string(std::stoll(ticks))});
    // Unchanged on disk: the captured columns add up.
    const Written second = WriteFile(path, [](IZQDBWrite& w) {
        w.SetArtist("Art");
        w.AddUsageCount(1);
    });
    EXPECT_EQ(second.result, 0);
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(Rows("SELECT C_UsageCounter||' '||C_FACFlags FROM T_Files WHERE C_FileID=" + id + ";\n"),
              std::vector<std::string>{"2 32773"});
    // Changed on disk: they start again from this write's.
    FILETIME later{1, 1};
    const Written third = WriteFile(path, [&](IZQDBWrite& w) {
        w.SetLastWriteTime(&later);
        w.SetGenre("Gen");
    });
    EXPECT_EQ(third.id, first.id);
    EXPECT_EQ(Rows("SELECT C_FACFlags||' '||C_LastWriteTime FROM T_Files WHERE C_FileID=" + id + ";\n"),
              std::vector<std::string>{"2 4294967297"});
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
    const Written first = WriteFile(path, [](IZQDBWrite&) {});
    ASSERT_EQ(first.result, 0);
    std::filesystem::remove(path);
    EXPECT_EQ(WriteFile(path, [](IZQDBWrite& w) { w.SetTitle("late"); }).result, kResultBadArgument);
    EXPECT_EQ(Rows("SELECT bin_and(C_FileFlags,8)||' '||COALESCE(C_Title,'none') FROM T_Files WHERE C_FileID=" +
                   std::to_string(first.id) + ";\n"),
              std::vector<std::string>{"8 none"});
    EXPECT_EQ(WriteFile((m_folder.Path() / "gone" / "noextension").string(), [](IZQDBWrite&) {}).result,
              kResultBadArgument);
    // A directory text longer than its column is refused, never cut.
    std::string deep = "gone";
    for (int level = 0; level < 5; ++level)
        deep += "/" + std::string(60, static_cast<char>('a' + level));
    const std::string deepFile = Folder(deep) + "/clip.avi";
    tev::test::WriteFileText(deepFile, "clip");
    EXPECT_EQ(WriteFile(deepFile, [](IZQDBWrite&) {}).result, kResultBadArgument);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T_Directory WHERE C_Directory STARTING '/gone/a';\n"),
              std::vector<std::string>{"0"});
}

TEST_F(MediaDbWrite, AWriteMeetingAnotherClientsLockIsRepeatedWholeOnceTheLockIsGone)
{
    Folder("locked");
    const std::string path = (m_folder.Path() / "locked" / "clip.avi").string();
    tev::test::WriteFileText(path, "clip");
    const Written first = WriteFile(path, [](IZQDBWrite& w) { w.AddUsageCount(1); });
    ASSERT_EQ(first.result, 0);
    std::promise<void> locked;
    std::string otherFailure;
    std::thread other([&] {
        // A thread id can come again: a connection an ended thread left goes first.
        Logout();
        try {
            if (Login(0, nullptr, 0) != 0)
                throw CIBPPExtensionException(kResultFailed, "no login", "other client");
            IBPP::Database database = GetDBAccessMap().GetDBAccessPtr()->GetDatabase();
            IBPP::Transaction transaction = StartTransaction(database, IBPP::amWrite, IBPP::ilConcurrency);
            IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
            statement->Execute("UPDATE T_Files SET C_Title='other' WHERE C_FileID=" + std::to_string(first.id));
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            statement.reset();
            transaction->Commit();
        } catch (const IBPP::Exception& exception) {
            otherFailure = exception.ErrorMessage();
            locked.set_value();
        }
        Logout();
    });
    locked.get_future().wait();
    const Written second = WriteFile(path, [](IZQDBWrite& w) {
        w.SetDirectoryFlags(0x04); // written before the locked row, and again with the repeat
        w.AddUsageCount(1);
    });
    other.join();
    ASSERT_EQ(otherFailure, "");
    EXPECT_EQ(second.result, 0);
    EXPECT_EQ(
        Rows("SELECT C_UsageCounter||' '||C_Title FROM T_Files WHERE C_FileID=" + std::to_string(first.id) + ";\n"),
        std::vector<std::string>{"2 other"});
}

TEST_F(MediaDbWrite, SharedWritesTakeOnlyTheValuesFilesShare)
{
    Folder("shared");
    std::vector<int32_t> ids;
    for (const char* name : {"a.avi", "b.avi"}) {
        const std::string path = (m_folder.Path() / "shared" / name).string();
        tev::test::WriteFileText(path, "clip");
        ids.push_back(WriteFile(path, [](IZQDBWrite&) {}).id);
    }
    const std::string directory =
        Rows("SELECT C_RefDirectoryID FROM T_Files WHERE C_FileID=" + std::to_string(ids[0]) + ";\n").at(0);
    CReference<CBaseCondition> condition(new CBaseCondition("C_RefDirectoryID=" + directory));
    IZQDBWrite* write = nullptr;
    ASSERT_EQ(CreateWrite(&write), 0);
    EXPECT_EQ(write->Commit(), 3);
    write->SetTitle("one file's");
    write->AddUsageCount(5);
    EXPECT_EQ(write->ExecuteToAllMatchingFiles(condition.get()), kResultBadArgument);
    write->SetFACFlags(1);
    EXPECT_EQ(write->ExecuteToAllMatchingFiles(condition.get()), kResultBadArgument);
    write->AddUsageCount(5);
    SYSTEMTIME monday{2005, 3, 1, 14, 13, 45, 30, 250};
    write->SetMediaCreationTime(&monday);
    const std::string comment = "it's " + std::string(1100, 'x');
    write->SetComment(comment.c_str());
    EXPECT_EQ(write->ExecuteToAllMatchingFiles(condition.get()), 0);
    EXPECT_EQ(write->ExecuteToAllMatchingFiles(nullptr), kResultBadArgument);
    EXPECT_EQ(write->Commit(), 0);
    int32_t id = 0;
    EXPECT_EQ(write->Reset(), 0);
    EXPECT_EQ(write->GetFileID(id), kResultFailed);
    SYSTEMTIME badDay{2005, 3, 7, 14, 13, 45, 30, 250};
    EXPECT_EQ(write->SetMediaCreationTime(&badDay), kResultBadArgument);
    EXPECT_EQ(write->SetLocation(5), kResultBadArgument);
    write->Release();
    EXPECT_EQ(Rows("SELECT C_UsageCounter||' '||CHAR_LENGTH(C_Comment)||' '||COALESCE(C_Title,'none')||' '||"
                   "C_MediaCreationTm FROM T_Files WHERE C_RefDirectoryID=" +
                   directory + ";\n"),
              (std::vector<std::string>{"5 1023 none 200503141345302501", "5 1023 none 200503141345302501"}));
}

TEST(MediaDbWriteValues, MediaCreationTimesOutOfRangeAreRefused)
{
    IZQDBWrite* write = nullptr;
    ASSERT_EQ(CreateWrite(&write), 0);
    for (SYSTEMTIME bad : {SYSTEMTIME{2005, 0, 1, 14, 13, 45, 30, 250}, SYSTEMTIME{2005, 3, 1, 32, 13, 45, 30, 250},
                           SYSTEMTIME{2005, 3, 1, 14, 24, 45, 30, 250}, SYSTEMTIME{2005, 3, 1, 14, 13, 60, 30, 250},
                           SYSTEMTIME{2005, 3, 1, 14, 13, 45, 60, 250}, SYSTEMTIME{2005, 3, 1, 14, 13, 45, 30, 1000},
                           SYSTEMTIME{10000, 3, 1, 14, 13, 45, 30, 250}})
        EXPECT_EQ(write->SetMediaCreationTime(&bad), kResultBadArgument) << bad.wYear << "-" << bad.wMonth;
    write->Release();
}

TEST_F(MediaDbWrite, FilesNamedByTheirPartsAreRegisteredWithoutAskingTheDisk)
{
    IZQDBWrite* write = nullptr;
    ASSERT_EQ(CreateWrite(&write), 0);
    const FILETIME written{1, 0};
    for (const char* directory : {"/parts0/", "/parts1/"})
        for (const char* name : {"clip0.avi", "clip1.avi"}) {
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
    EXPECT_EQ(Rows("SELECT C_Directory||C_Filename||' '||C_Filesize FROM T_Files JOIN T_Directory ON "
                   "C_DirectoryID=C_RefDirectoryID JOIN T_Filename ON C_FilenameID=C_RefFilenameID WHERE "
                   "C_Directory STARTING '/parts' ORDER BY 1;\n"),
              (std::vector<std::string>{"/parts0/clip0.avi 7", "/parts0/clip1.avi 7", "/parts1/clip0.avi 7",
                                        "/parts1/clip1.avi 7"}));
}

} // namespace
