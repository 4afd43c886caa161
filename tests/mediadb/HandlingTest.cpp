/*
 * Feeds hand-made database exceptions to CDBAccess::HandleException and checks its answer, the
 * result code and the collected text. An answer of 1 tells the caller to repeat the operation, 0
 * that handling has given up. The CHandleExceptionState passed along remembers which repairs were
 * tried, so calls sharing a state form one handling and a new state starts afresh. Tests on the
 * MediaDbHandlingOnServer fixture log in to a real server first. Others work on an access that has
 * no connection, on file locks or on folder rights.
 */
#include "MediaDbInstance.h"
#include "mediadb/DBAccess.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBConfig.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using MediaDbHandlingOnServer = tev::test::MediaDbTest;
using tev::test::gInstance;

TEST(MediaDbHandling, OwnExceptionsAreNeverRepeatedAndGiveTheirCode)
{
    zqdba::CDBAccess access;
    zqdba::CHandleExceptionState state;
    zqdba::CIBPPExtensionException own(zqdba::kResultCodePageDiffers, "differs", "here");
    EXPECT_EQ(access.HandleException(own, state), 0);
    EXPECT_EQ(state.result, zqdba::kResultCodePageDiffers);
    EXPECT_NE(state.message.str().find("here :\ndiffers"), std::string::npos);
}

// Failures no repair can mend end the handling at once with their code;
// a code the handling does not know is traced as such.
TEST(MediaDbHandling, FailuresWithoutARepairGiveUpAtOnceWithTheirCode)
{
    // The trace file belongs to the shared instance and may already hold text, so the checks below
    // look only at what this test adds.
    const std::filesystem::path trace = gInstance->Root() / "trace.log";
    zqdba::OpenDBTrace(4, trace.c_str(), true);
    // Read after the trace is opened, so whatever opening does to the file is already counted in
    // this length.
    const std::string before = tev::test::ReadFileText(trace);
    struct Case {
        int engineCode;
        const char* message;
        int32_t result;
    };
    // The engine code picks the result: two of these have a result of their own, the rest end in
    // the general failure. The last row gives the same result as a known failure and differs only
    // in what is traced.
    const Case cases[] = {
        {335544321, "arithmetic exception", zqdba::kResultFailed},
        {335544517, "exception E_NOT_ALLOWED", zqdba::kResultFailed},
        {335544430, "unable to allocate memory", zqdba::kResultOutOfMemory},
        {336330797, "engine failure", zqdba::kResultEngine336330797},
        {335544349, "violation of UK_TCATASSIG", zqdba::kResultFailed},
        {335544999, "nothing known", zqdba::kResultFailed},
    };
    for (const Case& c : cases) {
        zqdba::CDBAccess access;
        zqdba::CHandleExceptionState state;
        // The SQL code is -901 in every row, so it cannot be what makes the results differ.
        IBPP::SQLException failure("Statement::Execute", c.message, -901, c.engineCode);
        EXPECT_EQ(access.HandleException(failure, state), 0) << c.engineCode;
        EXPECT_EQ(state.result, c.result) << c.engineCode;
        EXPECT_NE(state.message.str().find(std::string("Statement::Execute :\n") + c.message), std::string::npos)
            << c.engineCode;
    }
    // A code set before is kept.
    zqdba::CDBAccess access;
    zqdba::CHandleExceptionState state;
    // On a new state, engine code 335544321 gives kResultFailed, as the first row of the table
    // shows. Here the earlier time-out has to survive it.
    state.result = zqdba::kResultTimedOut;
    EXPECT_EQ(access.HandleException(IBPP::SQLException("here", "later", -901, 335544321), state), 0);
    EXPECT_EQ(state.result, zqdba::kResultTimedOut);
    // A plain SQLException with the codes -99999 and 0 is not a CIBPPExtensionException, which
    // leads to the trace line about the failed cast checked below.
    EXPECT_EQ(access.HandleException(IBPP::SQLException("there", "own kind", -99999, 0), state), 0);
    const std::string added = tev::test::ReadFileText(trace).substr(before.size());
    EXPECT_NE(added.find("CDBAccess::Could not handle exception :\n\nStatement::Execute :\nnothing known\n"),
              std::string::npos)
        << added;
    // A failure that the handling knows must not be traced as unhandled, even though it is given
    // up as well.
    EXPECT_EQ(added.find("Could not handle exception :\n\nStatement::Execute :\narithmetic"), std::string::npos);
    EXPECT_NE(added.find("couldn't be casted to CIBPPExtensionExceptionthere :\nown kind\n"), std::string::npos)
        << added;
    // The trace setting outlives the test, so it is switched off here to keep later tests from
    // writing to this file.
    zqdba::OpenDBTrace(0, nullptr, false);
}

TEST(MediaDbHandling, ALockConflictWaitsDoublingUntilTwoSecondsThenGivesUp)
{
    zqdba::CDBAccess access;
    zqdba::CHandleExceptionState state;
    IBPP::SQLException conflict("Statement::Execute", "lock conflict", -913, 335544345);
    auto start = std::chrono::steady_clock::now();
    int waits = 0;
    // The waiting happens inside HandleException, so the loop only counts. Ten waits add up to
    // 1023 ms and eleven to 2047 ms, the first sum past two seconds.
    while (access.HandleException(conflict, state) == 1)
        ++waits;
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(state.result, zqdba::kResultLockWaitGivenUp);
    EXPECT_GE(elapsed, std::chrono::milliseconds(2000));
    // Even a twelfth wait of 2048 ms brings the sum only to 4095 ms, which leaves room for a slow
    // machine.
    EXPECT_LT(elapsed, std::chrono::milliseconds(6000));
    EXPECT_GE(waits, 11); // 1 + 2 + ... + 1024 ms
    EXPECT_LE(waits, 12);
}

TEST(MediaDbHandling, EachRepairRunsOncePerHandling)
{
    zqdba::CDBAccess access;
    zqdba::CHandleExceptionState state;
    IBPP::SQLException lost("Statement::Execute", "connection lost", -902, 335544741);
    // Both calls share one state. The first marks the repair as used, so the second finds nothing
    // left to try and sets the failure code.
    EXPECT_EQ(access.HandleException(lost, state), 1);
    EXPECT_EQ(access.HandleException(lost, state), 0);
    EXPECT_EQ(state.result, zqdba::kResultFailed);
}

TEST(MediaDbHandling, AnUnreadableSecurityDatabaseIsReportedWhenTheRightsCannotBeMended)
{
    // Plays the server's installation folder, which the handling finds through the DefaultInstance
    // value set below.
    tev::test::TempDir instance;
    std::string folder = instance.Path().string();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, zqdba::kDatabaseKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size includes the terminating null, which belongs to the data of a REG_SZ value.
    RegSetValueEx(key, "DefaultInstance", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                  static_cast<DWORD>(folder.size() + 1));
    IBPP::SQLException refused("Database::Connect", "cannot attach to password database", -902, 335544653);
    // The missing file has to come first, because the file stays in the folder once it is written.
    for (bool present : {false, true}) {
        if (present)
            tev::test::WriteFileText(instance / "security3.fdb", std::string(3000, 's'));
        zqdba::CDBAccess access;
        zqdba::CHandleExceptionState state;
        // Access and state are new in each round, so the first answer is the switch to TCP/IP both
        // times. The second call tries the rights on the database folder, cannot mend them and
        // adds its look at the security database to the message.
        EXPECT_EQ(access.HandleException(refused, state), 1) << "the switch to TCP/IP";
        EXPECT_EQ(access.HandleException(refused, state), 0);
        EXPECT_EQ(state.result, zqdba::kResultFailed);
        std::string text = state.message.str();
        EXPECT_NE(text.find("- Still on TCP/IP: Going to check rights on DB dir"), std::string::npos) << text;
        EXPECT_NE(text.find("Security database: \"" + instance / "security3.fdb" + "\" " +
                            (present ? "can be accessed.\nWIN32_FIND_DATA: for cFileName: security3.fdb\n"
                                     : "CANNOT be accessed. Last error: 2\n")),
                  std::string::npos)
            << text;
        // The size line has to appear exactly when the file exists. The 3000 bytes written above
        // fit in the low half, so the high half is 0.
        EXPECT_EQ(text.find("nFileSizeHigh: 0 nFileSizeLow: 3000\n") != std::string::npos, present) << text;
    }
    // The registry key outlives the test, and its value would go on naming a folder that is
    // deleted with the TempDir.
    RegDeleteValue(key, "DefaultInstance");
    RegCloseKey(key);
}

TEST_F(MediaDbHandlingOnServer, AConversionErrorReportsTheCollationOfPaths)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    zqdba::CDBAccess access;
    zqdba::CHandleExceptionState state;
    IBPP::SQLException conversion("Statement::Execute", "conversion error from string", -413, 335544334);
    // Nothing is repaired here, so the answer is 0. What the handling contributes is the
    // collation, appended to the message.
    EXPECT_EQ(access.HandleException(conversion, state), 0);
    EXPECT_NE(state.message.str().find("-----------------\nCollation used for paths:  COLLATE UCS_BASIC "
                                       "-----------------\n"),
              std::string::npos)
        << state.message.str();
}

TEST(MediaDbHandling, TheInitLockIsTakenOnceItsHolderLetsGoAndRefusedAfterTheWait)
{
    tev::test::TempDir folder;
    std::string path = (folder.Path() / "init.lock").string();
    int holder = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0660);
    // A second open, not a duplicate of the first descriptor: flock locks belong to the open file
    // description, so these two compete even within one process.
    int waiter = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    EXPECT_FALSE(zqdba::LockWithin(waiter, 120));
    // Lets go from another thread while this one is waiting. The 150 ms lie well inside the 10
    // seconds allowed below, so the lock has to be granted during the wait.
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        flock(holder, LOCK_UN);
    });
    EXPECT_TRUE(zqdba::LockWithin(waiter, 10000));
    release.join();
    // LOCK_NB makes the former holder fail at once instead of blocking the test for good.
    EXPECT_NE(flock(holder, LOCK_EX | LOCK_NB), 0) << "the waiter holds the lock";
    // A shared lock waits as long for an exclusive holder, and no longer.
    int reader = open(path.c_str(), O_RDWR | O_CLOEXEC);
    // The waiter still holds its exclusive lock, so even a shared request runs into the time
    // limit.
    EXPECT_FALSE(zqdba::LockWithin(reader, 120, LOCK_SH));
    // Turns the waiter's exclusive lock into a shared one, after which a reader gets its lock with
    // no waiting time at all.
    flock(waiter, LOCK_SH);
    EXPECT_TRUE(zqdba::LockWithin(reader, 0, LOCK_SH)) << "readers share";
    close(reader);
    close(waiter);
    close(holder);
}

// The folder the server opens the database in: rights already right count
// as mended, missing ones are given; each handling checks once.
TEST(MediaDbHandling, TheRightsOnTheDatabaseFolderAreFoundRightOrMended)
{
    tev::test::TempDir instance;
    const std::filesystem::path folder = instance.Path() / "db";
    std::filesystem::create_directories(folder);
    // 0700 gives the owner read, write and search rights, which is the state that needs no repair.
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    zqdba::CDBAccess access;
    // Connecting is expected to throw. CheckRightsOnDBDir later works on the folder of the path
    // that the failed attempt leaves in the access.
    try {
        access.Connect((folder / "media.fdb").string(), "127.0.0.1/1", "unused"); // no server: only the file is kept
    } catch (const IBPP::Exception&) {
    }
    zqdba::CHandleExceptionState fine;
    EXPECT_EQ(access.CheckRightsOnDBDir(fine), 1);
    EXPECT_EQ(access.CheckRightsOnDBDir(fine), 0) << "once per handling";
    // Takes the search right from the owner, who can still change the mode and so is able to mend
    // it.
    ASSERT_EQ(chmod(folder.c_str(), 0600), 0);
    zqdba::CHandleExceptionState lacking;
    EXPECT_EQ(access.CheckRightsOnDBDir(lacking), 1);
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // Compares the owner's three bits only; what the repair does to group and others is left open.
    EXPECT_EQ(info.st_mode & S_IRWXU, static_cast<mode_t>(S_IRWXU));
}

// A unique volume procedure that fails with the very error it mends is
// run once and given up, not run again from within its own handling.
TEST_F(MediaDbHandlingOnServer, AUniqueVolumeProcedureThatFailsItselfIsGivenUp)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    tev::test::TempDir folder;
    const std::string file = folder / "volumes.fdb";
    // The procedure inserts NULL into a NOT NULL column and so raises the validation error it is
    // meant to mend. SET TERM keeps the semicolon inside its body from ending the statement. The
    // procedure needs its own INSERT right, since otherwise it would fail for lack of permission
    // and not with the validation error.
    const std::string made = tev::test::gInstance->Isql(
        "", "CREATE DATABASE '" + fbinstance::ServerAddress(tev::test::gInstance->Port()) + ":" + file +
                "';\nCREATE TABLE T_Volume (C_UniqueVolume VARCHAR(250) NOT NULL);\nSET TERM ^;\n"
                "CREATE PROCEDURE SP_FILL_UNIQUE_VOLUME_COLUMN AS BEGIN INSERT INTO T_Volume VALUES (NULL); END^\n"
                "SET TERM ;^\nGRANT INSERT ON T_Volume TO PROCEDURE SP_FILL_UNIQUE_VOLUME_COLUMN;\n"
                "GRANT EXECUTE ON PROCEDURE SP_FILL_UNIQUE_VOLUME_COLUMN TO orvex;\nCOMMIT;\n");
    ASSERT_TRUE(std::filesystem::exists(file)) << made;
    zqdba::CDBAccess access;
    access.Connect(file, zqdba::ServerHost(), zqdba::StoredUserPassword());
    zqdba::CHandleExceptionState state;
    IBPP::SQLException invalid("Statement::Execute", "validation error for column \"T_VOLUME\".\"C_UNIQUEVOLUME\"",
                               -625, 335544347);
    EXPECT_EQ(access.HandleException(invalid, state), 0);
    EXPECT_EQ(state.result, zqdba::kResultFailed);
    EXPECT_NE(state.message.str().find("C_UNIQUEVOLUME"), std::string::npos) << state.message.str();
    // A later failure of the same operation may run it again.
    EXPECT_EQ(access.CallUniqueVolumeProc(state), 0);
    // The flag stands only while the procedure runs. If it stayed set after a failure, the next
    // call would be taken for one from within the handling and refused.
    EXPECT_EQ(state.flags & zqdba::kFlagUniqueVolumeRunning, 0);
    // Lets go of the database file before its folder is removed at the end of the test.
    access.ReleaseDatabase();
}

// An I/O error on a database file that exists: one plain repeat, the
// switch to TCP/IP, the repair of the folder's rights, then the failure.
TEST(MediaDbHandling, AnIoErrorOnAnExistingFileRepeatsSwitchesMendsTheRightsThenGivesUp)
{
    tev::test::TempDir folder;
    const std::string file = folder / "media.fdb";
    // The content does not matter, since the exceptions are made by hand and the file only has to
    // exist.
    tev::test::WriteFileText(file, "not a database");
    zqdba::CDBAccess access;
    try {
        access.Connect(file, "127.0.0.1/1", "unused"); // no server: only the file is kept
    } catch (const IBPP::Exception&) {
    }
    zqdba::CHandleExceptionState state;
    state.flags = zqdba::kFlagCreateDB; // the switch lets the file be created once more
    IBPP::SQLException io("Database::Connect", "I/O error during open", -902, 335544344);
    std::vector<int> answers;
    for (int call = 0; call < 4; ++call)
        answers.push_back(access.HandleException(io, state));
    EXPECT_EQ(answers, (std::vector<int>{1, 1, 1, 0}));
    // The comparison covers the whole flag word, so it also shows that kFlagCreateDB, set above,
    // has been cleared on the way.
    EXPECT_EQ(state.flags, zqdba::kFlagRepeatedIO | zqdba::kFlagSwitchedToTcp | zqdba::kFlagRightsOnDir);
    const std::string text = state.message.str();
    EXPECT_LT(text.find("- Creating DB failed: going to switch to TCP/IP connect"),
              text.find("- till on TCP/IP : going to check rights on DB dir"))
        << text;
}

} // namespace
