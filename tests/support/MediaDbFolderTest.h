// Tests that register folders and files of a temporary folder standing for
// the removable drive V:; the rows of its volume are removed afterwards.
#pragma once

#include "MediaDbInstance.h"
#include "StatSerial.h"
#include "TestSupport.h"
#include "mediadb/DBAccess.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBDirectory.h"
#include "mediadb/DBException.h"
#include "mediadb/VolumeManager.h"
#include "mediadb/Write.h"
#include "platform/mmio/FileSystem.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tev::test {

using zqdba::CDBDirectory;
using zqdba::CReference;
using zqdba::GetDBAccessMap;

// Gives database tests a temporary folder that stands as drive V:, with helpers that write media
// files, hold rows from a second connection and read the tables back. SetUp() maps the folder,
// takes its serial and clears leftover rows; TearDown() clears them again before it unmaps the
// drive. WriteMediaFile() and Committed() work through the library, while Isql() runs a script on
// a connection of its own and so sees only committed rows. Forget() and Tree() both find the
// volume by m_serial.
struct Written {
    int32_t result = 0;
    int32_t id = -1;
};

// One write of the path with the given setters, committed.
template <typename Setters>
Written WriteMediaFile(const std::string& path, Setters set)
{
    zqdba::IZQDBWrite* write = nullptr;
    EXPECT_EQ(zqdba::CreateWrite(&write), 0);
    write->SetPath(path.c_str());
    set(*write);
    Written done;
    done.result = write->Execute();
    write->GetFileID(done.id);
    // After a failed Execute() nothing is committed: the write is just released and the caller
    // reads the code in result.
    if (done.result == 0) {
        EXPECT_EQ(write->Commit(), 0);
    }
    write->Release();
    return done;
}

// Another client's write transaction, which holds the rows its update
// touches until it commits: after the given time or at Release().
class OtherClientLock {
public:
    OtherClientLock(const std::string& update, std::chrono::milliseconds holdFor = {})
    {
        std::promise<void> locked;
        std::future<void> released = m_release.get_future();
        // Capturing locked by reference works because the constructor waits below until the thread
        // has set it; released and update belong to the thread, which runs on after the
        // constructor returns.
        m_thread = std::thread([&locked, released = std::move(released), update, holdFor]() mutable {
            // A thread id can come again: a connection an ended thread left goes first.
            zqdba::Logout();
            try {
                if (zqdba::Login(0, nullptr, 0) != 0)
                    throw zqdba::CIBPPExtensionException(zqdba::kResultFailed, "no login", "other client");
                IBPP::Database database = GetDBAccessMap().GetDBAccessPtr()->GetDatabase();
                IBPP::Transaction transaction = zqdba::StartTransaction(database, IBPP::amWrite, IBPP::ilConcurrency);
                IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
                statement->Execute(update);
                locked.set_value();
                // Zero, the default, holds the rows until Release(); with 300 ms the thread
                // commits by itself after that time, and Release() does not shorten it.
                if (holdFor.count())
                    std::this_thread::sleep_for(holdFor);
                else
                    released.wait();
                statement.reset();
                transaction->Commit();
            } catch (const IBPP::Exception& exception) {
                ADD_FAILURE() << "other client: " << exception.ErrorMessage();
                // Lets the constructor go on when the login or the update fails; otherwise the
                // test would hang instead of reporting the failure.
                locked.set_value();
            }
            zqdba::Logout();
        });
        locked.get_future().wait();
    }
    ~OtherClientLock() { Release(); }
    void Release()
    {
        // Once joined, a later call such as the destructor's ends here; setting the promise a
        // second time would throw.
        if (!m_thread.joinable())
            return;
        m_release.set_value();
        m_thread.join();
    }

private:
    std::promise<void> m_release;
    std::thread m_thread;
};

// No other drive of that kind shares the folder's volume.
class MediaDbFolderTest : public MediaDbConnectedTest {
protected:
    void SetUp() override
    {
        MediaDbConnectedTest::SetUp();
        // A skip or fatal failure leaves only the base SetUp(), so it is checked again before the
        // drive is mapped.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetDriveRoot('V', m_folder.Path().c_str(), DRIVE_REMOVABLE);
        zqdba::InvalidateDrive("V:");
        m_serial = static_cast<int32_t>(SerialByStat(m_folder.Path().string()));
        Forget();
    }
    void TearDown() override
    {
        if (!IsSkipped())
            Forget();
        SetDriveRoot('V', nullptr);
        zqdba::InvalidateDrive("V:");
        MediaDbConnectedTest::TearDown();
    }
    void Forget()
    {
        const std::string volumes = "(SELECT C_VolumeID FROM T_Volume WHERE (C_VolumeSerial=" +
                                    std::to_string(m_serial) + " AND C_Location=2) OR C_Drive='//srv/share/')";
        const std::string directories = "(SELECT C_DirectoryID FROM T_Directory WHERE C_RefVolumeID IN " + volumes +
                                        ")";
        // Files go first, then directories, then volumes: each subselect looks through the rows of
        // the next level, so deleting the volumes first would leave it nothing to find.
        Isql("DELETE FROM T_Files WHERE C_RefDirectoryID IN " + directories + ";\nDELETE FROM T_Directory WHERE " +
             "C_RefVolumeID IN " + volumes + ";\nDELETE FROM T_Volume WHERE C_VolumeID IN " + volumes +
             ";\nDELETE FROM T_User WHERE C_User='someone else';\nDELETE FROM T_Filename WHERE C_FilenameID IN "
             "(7301,7311);\n");
    }
    // Other suites insert rows under small ids of their own: new rows take
    // ids from 1000 on.
    void MoveGeneratorsPastOtherSuites() const
    {
        // GEN_ID with step 0 reads the value without changing it. A generator at 12 steps by 1000
        // to 1012; one at 1500 steps by 0 and stays.
        for (const char* generator : {"G_PrimFileID", "G_FilenameID", "G_DirectoryID", "G_VolumeID", "G_ExtensionID",
                                      "G_AlbumID", "G_ArtistID"})
            Isql(std::string("SELECT GEN_ID(") + generator + ",IIF(GEN_ID(" + generator +
                 ",0)<1000,1000,0)) FROM RDB$DATABASE;\n");
    }
    std::string Isql(const std::string& sql) const
    {
        // The SQL must end its last statement with a semicolon, as COMMIT is appended directly;
        // without headings the output can be read as plain rows.
        return gInstance->Isql(GetDBAccessMap().DatabaseFile(), "SET HEADING OFF;\n" + sql + "COMMIT;\n");
    }
    // The rows the server gives, one trimmed line each.
    std::vector<std::string> Rows(const std::string& select) const
    {
        std::vector<std::string> rows;
        std::istringstream lines(Isql(select));
        for (std::string line; std::getline(lines, line);) {
            // On a line of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole
            // line is erased and then dropped below.
            line.erase(line.find_last_not_of(' ') + 1);
            line.erase(0, line.find_first_not_of(' '));
            if (!line.empty())
                rows.push_back(line);
        }
        return rows;
    }
    // Directory texts of the volume V: with their parents' texts.
    std::vector<std::string> Tree() const
    {
        // The left join and COALESCE keep a directory without a parent, shown as "x < none flags
        // 0"; a NULL would blank the whole joined text.
        return Rows(
            "SELECT D.C_Directory||' < '||COALESCE(P.C_Directory,'none')||' flags '||D.C_DirectoryFlags FROM "
            "T_Directory D LEFT JOIN T_Directory P ON P.C_DirectoryID=D.C_RefParentDirID JOIN T_Volume V ON "
            "V.C_VolumeID=D.C_RefVolumeID WHERE V.C_VolumeSerial=" +
            std::to_string(m_serial) + " AND V.C_Location=2 ORDER BY D.C_DirectoryID;\n");
    }
    // A file row of the directory, with a name of its own.
    void InsertFile(int id, int32_t directory, const char* user)
    {
        // One id serves both the file and its name: 7301 gives 'file7301.avi'. Forget() deletes
        // the names 7301 and 7311 only, so another id needs adding there. The user is pasted in as
        // SQL text, a number or NULL.
        const std::string key = std::to_string(id);
        Isql("INSERT INTO T_Filename (C_FilenameID,C_Filename) VALUES (" + key + ",'file" + key + ".avi');\n" +
             "INSERT INTO T_Files (C_FileID,C_RefFilenameID,C_RefDirectoryID,C_LastWriteTime,C_FileFlags,C_RefUserID) "
             "VALUES (" +
             key + "," + key + "," + std::to_string(directory) + ",1,0," + user + ");\n");
        // Isql() returns just output, so reading the row back is what proves the insert.
        ASSERT_EQ(Rows("SELECT C_FileID FROM T_Files WHERE C_FileID=" + key + ";\n"), std::vector<std::string>{key});
    }
    std::string Folder(const std::string& below) const
    {
        std::filesystem::create_directories(m_folder.Path() / below);
        return (m_folder.Path() / below).string();
    }
    CReference<CDBDirectory> Committed(const std::string& path)
    {
        CReference<CDBDirectory> directory(new CDBDirectory(path));
        EXPECT_EQ(directory->Commit(), 0) << path;
        return directory;
    }

    tev::test::TempDir m_folder;
    int32_t m_serial = 0;
};

} // namespace tev::test
