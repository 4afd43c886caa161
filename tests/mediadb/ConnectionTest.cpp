/*
 * Runs the connection layer against a real server: first login, passwords, tracing, restarts,
 * events, schema upgrade and the choice of collation. Several tests log in, change one thing
 * behind the layer's back, such as the stored password, a configuration value, a table or the
 * server process, and then log in or call again to see what it makes of the change. Login and
 * Logout work on the connection map of the process, which gives each thread its own connection;
 * some tests use a map of their own to leave that one alone. Instance and configuration outlast a
 * single test, hence the restoring at the end of many.
 */
#include "MediaDbInstance.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/PredefinedTabs.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <map>
#include <sstream>
#include <thread>

namespace {

using tev::test::gInstance;

class MediaDbConnection : public tev::test::MediaDbTest {
protected:
    static std::string DatabaseFile()
    {
        // The path is settled by the login, so that comes first. A call made after Logout
        // therefore connects the thread again.
        zqdba::Login(0, nullptr, 0);
        return zqdba::GetDBAccessMap().DatabaseFile();
    }
    // A script run on the database as its administrator; its output.
    static std::string Isql(const std::string& sql)
    {
        // COMMIT is appended as it stands, so the script passed in must end its last statement
        // with a semicolon.
        return gInstance->Isql(DatabaseFile(), "SET HEADING OFF;\n" + sql + "COMMIT;\n");
    }
    // Whether the database user "orvex" is let in with the password.
    static bool AttachesAsUser(const std::string& password)
    {
        try {
            // Goes to the server directly with the given password, past the map and the stored
            // password. Every IBPP failure counts as "not let in", so the answer means something
            // only while the server runs.
            IBPP::DatabaseFactory(zqdba::ServerHost(), DatabaseFile(), "orvex", password)->Connect();
            return true;
        } catch (const IBPP::Exception&) {
            return false;
        }
    }
};

TEST_F(MediaDbConnection, FirstLoginMakesInstanceUserFileAndSchema)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    std::string file = zqdba::GetDBAccessMap().DatabaseFile();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_NE(fbinstance::RunningServerPid(zqdba::InstanceFolder()), 0);
    // Secrets are their owners' alone, never in the hive; the instance and
    // the database folder are shared through their group only, and the
    // folder is recorded for later processes.
    using std::filesystem::perms;
    auto mode = [](const std::string& path) { return std::filesystem::status(path).permissions(); };
    // The set-group-id bit makes new files in a folder take the folder's group, so that the other
    // accounts of the group can share them.
    const perms shared = perms::owner_all | perms::group_all | perms::set_gid;
    // The mask drops the special bits: 0600 is expected for the administrator's password and 0640
    // for the shared user's.
    EXPECT_EQ(mode(zqdba::InstanceFolder() + "sysdba.password") & perms::all, perms::owner_read | perms::owner_write);
    EXPECT_EQ(mode(zqdba::InstanceFolder() + "orvex.password") & perms::all,
              perms::owner_read | perms::owner_write | perms::group_read);
    EXPECT_EQ(mode(zqdba::InstanceFolder()) & (perms::all | perms::set_gid), shared);
    EXPECT_FALSE(std::filesystem::exists(zqdba::InstanceFolder() + "security.sql"));
    std::string folder = std::filesystem::path(file).parent_path().string() + "/";
    EXPECT_EQ(mode(folder) & (perms::all | perms::set_gid), shared);
    EXPECT_EQ(zqdba::ReadConfigString("DBLocation"), folder);
    // Gives one line per column, as in "T_FILES.C_YEAR 0 computed -". The COALESCE calls are
    // needed because a single null would make the whole joined line null. Collations are joined on
    // the character set as well, since a collation id is unique only within its set.
    std::string fields = gInstance->Isql(
        file,
        "SELECT TRIM(RF.RDB$RELATION_NAME)||'.'||TRIM(RF.RDB$FIELD_NAME)||' '||COALESCE(RF.RDB$NULL_FLAG,0)||' '||"
        "TRIM(IIF(F.RDB$COMPUTED_BLR IS NULL,'stored','computed'))||' '||COALESCE(TRIM(C.RDB$COLLATION_NAME),'-') "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME=RF.RDB$FIELD_SOURCE "
        "LEFT JOIN RDB$COLLATIONS C ON C.RDB$COLLATION_ID=RF.RDB$COLLATION_ID AND "
        "C.RDB$CHARACTER_SET_ID=F.RDB$CHARACTER_SET_ID WHERE RF.RDB$RELATION_NAME STARTING 'T_' "
        "OR RF.RDB$RELATION_NAME STARTING 'VT_';\n");
    for (const char* expected : {"T_FILES.C_YEAR 0 computed -", "T_FILENAME.C_FILENAME 1 stored UCS_BASIC",
                                 "T_VOLUME.C_UNIQUEVOLUME 1 stored UCS_BASIC", "T_FILES.C_LOCAUDIOID 0 stored -",
                                 "T_BACKUPINFO.C_FILENAMEID 1 stored -", "VT_CATASSIGNCOUNT.C_CATASSIGNCOUNT 0"})
        EXPECT_NE(fields.find(expected), std::string::npos) << expected << " in\n" << fields;
}

TEST_F(MediaDbConnection, FirstLoginMakesTheNamedObjects)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    // STARTING takes the underscore literally, where LIKE would read it as a wildcard. The keys
    // are counted together: primary, unique and foreign ones.
    std::string objects = gInstance->Isql(
        zqdba::GetDBAccessMap().DatabaseFile(),
        "SELECT 'generators '||COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME STARTING 'G_' UNION ALL "
        "SELECT 'exceptions '||COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME STARTING 'E_' UNION ALL "
        "SELECT 'functions '||COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$MODULE_NAME IS NOT NULL UNION ALL "
        "SELECT 'indexes '||COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME STARTING 'I_' UNION ALL "
        "SELECT 'keys '||COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME STARTING 'PK_' OR "
        "RDB$CONSTRAINT_NAME STARTING 'UK_' OR RDB$CONSTRAINT_NAME STARTING 'FK_';\n");
    for (const char* expected : {"generators 16", "exceptions 9", "functions 5", "indexes 6", "keys 60"})
        EXPECT_NE(objects.find(expected), std::string::npos) << expected << " in\n" << objects;
}

// The server lost the stored password: it gets the stored one back, so the
// other processes that share the database keep theirs.
TEST_F(MediaDbConnection, ARefusedLoginGivesTheServerTheStoredPasswordAndNoPasswordIsTraced)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    zqdba::Logout();
    std::string trace = (gInstance->Root() / "trace.log").string();
    // The random part keeps the search of the trace below from hitting on ordinary text.
    std::string stale = "stale" + fbinstance::RandomPassword(12);
    // Only the stored copy is changed; the server still has the old password and so refuses this
    // one.
    ASSERT_TRUE(zqdba::StoreUserPassword(stale));
    // Drops the password the map remembers, so that the login has to read the stored one.
    zqdba::GetDBAccessMap().ForgetPassword();
    ASSERT_EQ(zqdba::Login(5, trace.c_str(), 0), 0) << zqdba::GetDBAccessMap().GetForThread()->LastErrorText();
    // Both sides are checked: the stored password must be unchanged, and the server must now
    // accept it.
    EXPECT_EQ(zqdba::StoredUserPassword(), stale);
    EXPECT_TRUE(AttachesAsUser(stale));
    std::string traced = tev::test::ReadFileText(trace);
    EXPECT_NE(traced.find("CDBAccess::Login"), std::string::npos);
    for (const std::string& secret : {stale, zqdba::AdministratorPassword()})
        EXPECT_EQ(traced.find(secret), std::string::npos) << "a password in the trace";
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(trace).permissions() & perms::all, perms::owner_read | perms::owner_write);
}

// Another account's process made the password anew since this one read
// it: this one takes the new one and changes nothing on the server.
TEST_F(MediaDbConnection, APasswordRenewedByAnotherProcessIsTakenAndKept)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    zqdba::Logout();
    std::string renewed = "renewed" + fbinstance::RandomPassword(12);
    // The server is changed first and the stored password after it, both without the map being
    // told.
    gInstance->Isql(DatabaseFile(), "ALTER USER orvex PASSWORD '" + renewed + "';\nCOMMIT;\n");
    ASSERT_TRUE(zqdba::StoreUserPassword(renewed));
    // ForgetPassword is not called here, unlike in the test before: the login has to come to the
    // new password by itself.
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0) << zqdba::GetDBAccessMap().GetForThread()->LastErrorText();
    EXPECT_EQ(zqdba::StoredUserPassword(), renewed);
    EXPECT_TRUE(AttachesAsUser(renewed));
}

// The new password is kept before the server gets it: a store that fails
// leaves the server's password as it was.
TEST_F(MediaDbConnection, APasswordThatCannotBeStoredIsNeverGivenToTheServer)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    zqdba::Logout();
    const std::string before = zqdba::StoredUserPassword();
    const std::string file = zqdba::InstanceFolder() + "orvex.password";
    std::filesystem::remove(file);
    // A folder that is not empty now has the password file's name, so a file can be neither
    // written there nor moved over it.
    std::filesystem::create_directories(file + "/in-the-way");
    // Without this the login could go on with the password it remembers and would need no new one.
    zqdba::GetDBAccessMap().ForgetPassword();
    EXPECT_EQ(zqdba::Login(0, nullptr, 0), zqdba::kResultFailed);
    // The login's own handling keeps the start-up's text within its own.
    const std::string text = zqdba::GetDBAccessMap().GetForThread()->LastErrorText();
    EXPECT_NE(text.find("Unhandled on Construction :\nGetDBAccessPtr :\nThe one who returned was not the one who had "
                        "been gone"),
              std::string::npos)
        << text;
    // The old password still works, which shows that the server was not changed before the store
    // failed.
    EXPECT_TRUE(AttachesAsUser(before));
    // The folder has to go before the password can be stored again; the tests that follow need it.
    std::filesystem::remove_all(file);
    ASSERT_TRUE(zqdba::StoreUserPassword(before));
    EXPECT_EQ(zqdba::Login(0, nullptr, 0), 0);
}

// A failure of the system while the server is started ends the login with
// a code, never with an exception of its own.
TEST_F(MediaDbConnection, ASystemFailureWhileStartingTheServerIsAFailedLogin)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    zqdba::Logout();
    // With the server down the next login has to start it, and so gets to the administrator's
    // password file.
    ASSERT_TRUE(gInstance->StopServer());
    const std::string secret = zqdba::InstanceFolder() + "sysdba.password";
    std::filesystem::rename(secret, secret + ".kept");
    std::filesystem::create_symlink("sysdba.password", secret); // a loop: the file system cannot answer
    EXPECT_EQ(zqdba::Login(0, nullptr, 0), zqdba::kResultFailed);
    // Removes the link itself and not what it points to; the real file then gets its name back, so
    // that the last login can start the server.
    std::filesystem::remove(secret);
    std::filesystem::rename(secret + ".kept", secret);
    EXPECT_EQ(zqdba::Login(0, nullptr, 0), 0);
}

TEST_F(MediaDbConnection, AMapThatEndsWithConnectionsLeftNamesTheirThreads)
{
    std::string trace = (gInstance->Root() / "trace.log").string();
    // Opens the trace. The logout after it leaves the map of the process without this thread's
    // connection, so the lines looked for come from the local map.
    ASSERT_EQ(zqdba::Login(5, trace.c_str(), 1), 0);
    zqdba::Logout();
    std::ostringstream mine, other;
    {
        zqdba::CDBAccessMap map;
        ASSERT_TRUE(map.GetForThread());
        // The thread has ended by the time the map does, yet its connection stays in the map,
        // because the thread did not log out.
        std::thread([&] {
            ASSERT_TRUE(map.GetForThread());
            other << std::this_thread::get_id();
        }).join();
        // The map ends with this block and writes its lines then, so the trace can be read only
        // after it.
        mine << std::this_thread::get_id();
    }
    std::string traced = tev::test::ReadFileText(trace);
    for (const std::string& id : {mine.str(), other.str()})
        EXPECT_NE(traced.find("Thread with ID " + id + " not called ZQDBLogout!"), std::string::npos) << id;
}

// The trace belongs to the first login that names a file; later logins set
// only the level.
TEST_F(MediaDbConnection, ALaterLoginKeepsTheFirstTraceFileAtItsOwnLevel)
{
    const std::filesystem::path trace = gInstance->Root() / "trace.log";
    const std::filesystem::path other = gInstance->Root() / "other.log";
    ASSERT_EQ(zqdba::Login(5, trace.c_str(), 1), 0);
    // The length of this text marks where the lines of the later logins begin.
    const std::string before = tev::test::ReadFileText(trace);
    ASSERT_EQ(zqdba::Login(3, other.c_str(), 0), 0);
    // A message is written only if its number is below the trace level: at level 3 number 3 is
    // dropped and 2 is written, at level 2 number 2 is dropped and 1 is written.
    zqdba::DBTrace(3, "information at level 3");
    zqdba::DBTrace(2, "warning at level 3");
    ASSERT_EQ(zqdba::Login(2, other.c_str(), 0), 0);
    zqdba::DBTrace(2, "warning at level 2");
    zqdba::DBTrace(1, "failure at level 2");
    EXPECT_FALSE(std::filesystem::exists(other));
    const std::string added = tev::test::ReadFileText(trace).substr(before.size());
    // Two logins named another file, but the remark about it appears once, since it is dropped at
    // level 2.
    EXPECT_EQ(added, "CDBAccess::Login tracefile already exists\nwarning at level 3\nfailure at level 2\n");
    // Sets the level back to 0, so that later tests do not go on writing to the trace.
    zqdba::Login(0, nullptr, 0);
}

// The id is read once per connection; a user the table lacks is added once.
TEST_F(MediaDbConnection, TheUserIdIsReadOnceAndAMissingUserIsAddedOnce)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    zqdba::CDBAccess* access = zqdba::GetDBAccessMap().GetDBAccessPtr();
    const uint16_t id = access->GetUserID();
    const std::string file = DatabaseFile();
    const std::string user = zqdba::CurrentUserName();
    // Counts through isql, a connection of its own, and so sees only what has been committed.
    auto rowsOf = [&](const std::string& name) {
        return std::stoi(Isql("SELECT COUNT(*) FROM T_User WHERE C_User='" + name + "';\n"));
    };
    ASSERT_EQ(rowsOf(user), 1);
    // Takes the user's name off its row behind the connection's back; a second read of the table
    // would no longer find the id.
    Isql("UPDATE T_User SET C_User='moved away' WHERE C_UserID=" + std::to_string(id) + ";\n");
    EXPECT_EQ(access->GetUserID(), id) << "kept by the connection";
    // A new connection has no id remembered and must ask the table.
    zqdba::CDBAccess fresh;
    fresh.Connect(file, zqdba::ServerHost(), zqdba::StoredUserPassword());
    try {
        // With false a missing user must raise; the count of 0 below shows that nothing was added
        // on the way.
        fresh.GetUserID_local(false);
        ADD_FAILURE() << "a missing user found without insertion";
    } catch (const zqdba::CIBPPExtensionException& exception) {
        EXPECT_STREQ(exception.ErrorMessage(), "Could not insert user!");
    }
    EXPECT_EQ(rowsOf(user), 0);
    const uint16_t added = fresh.GetUserID();
    EXPECT_NE(added, id);
    // The second call must return the same id and leave a single row.
    EXPECT_EQ(fresh.GetUserID(), added);
    EXPECT_EQ(rowsOf(user), 1);
    // The added row is deleted before the old one gets its name back, so the name is never in two
    // rows at once.
    Isql("DELETE FROM T_User WHERE C_UserID=" + std::to_string(added) + ";\nUPDATE T_User SET C_User='" + user +
         "' WHERE C_UserID=" + std::to_string(id) + ";\n");
}

// A value longer than the buffer is a failure, not a cut value.
TEST_F(MediaDbConnection, AValueLongerThanTheBufferIsNotRead)
{
    const char value[] = "ZQ_WIN1252_NC";
    ASSERT_EQ(zqdba::RegSetValueDB("Collation 9", REG_SZ, value, sizeof value, HKEY_LOCAL_MACHINE), 0);
    char buffer[sizeof value] = {};
    // The size includes the final zero: 14 bytes are just enough for the 13 characters, and 13 are
    // one too few.
    for (DWORD capacity : {DWORD(sizeof value), DWORD(sizeof value - 1)}) {
        // Set anew on each round, because the call gets its address and may write to it.
        DWORD size = capacity;
        EXPECT_EQ(zqdba::RegQueryValueDB("Collation 9", buffer, &size, nullptr, HKEY_LOCAL_MACHINE),
                  capacity == sizeof value ? 0 : zqdba::kResultFailed)
            << capacity;
    }
    EXPECT_STREQ(buffer, value);
    EXPECT_EQ(zqdba::RegDeleteValueDB("Collation 9", HKEY_LOCAL_MACHINE), 0);
    // Deleting a value that is no longer there is reported as a failure.
    EXPECT_EQ(zqdba::RegDeleteValueDB("Collation 9", HKEY_LOCAL_MACHINE), zqdba::kResultFailed);
}

TEST_F(MediaDbConnection, TheServiceManagerAddsAUserOnceAndChangesItsPassword)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    std::string server = fbinstance::ServerAddress(gInstance->Port());
    // Like AttachesAsUser, but for the account this test makes, so that the password of the
    // program's own user is left alone.
    auto attaches = [&](const std::string& password) {
        try {
            IBPP::DatabaseFactory(server, DatabaseFile(), "SERVICE_CHECK", password)->Connect();
            return true;
        } catch (const IBPP::Exception&) {
            return false;
        }
    };
    IBPP::Service service = IBPP::ServiceFactory(server, "SYSDBA", zqdba::AdministratorPassword());
    service->Connect();
    service->AddUser("SERVICE_CHECK", "first");
    // A second addition is refused, and the first password must still hold after it.
    EXPECT_THROW(service->AddUser("SERVICE_CHECK", "again"), IBPP::Exception);
    EXPECT_TRUE(attaches("first"));
    // A refused request leaves the service free for the next one at once.
    for (int round = 0; round < 20; ++round) {
        EXPECT_THROW(service->AddUser("SERVICE_CHECK", "again"), IBPP::Exception);
        service->ModifyUser("SERVICE_CHECK", "second");
    }
    // The old password must have stopped working, not merely been joined by the new one.
    EXPECT_FALSE(attaches("first"));
    EXPECT_TRUE(attaches("second"));
    service->Disconnect();
    EXPECT_THROW(IBPP::ServiceFactory(server, "SYSDBA", "wrong")->Connect(), IBPP::Exception);
}

TEST_F(MediaDbConnection, PostedEventsReachTheirHandlersUntilTheHandlerIsRemoved)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    IBPP::Database database = zqdba::GetDBAccessMap().GetDBAccessPtr()->GetDatabase();
    struct Counter : IBPP::EventInterface {
        std::map<std::string, int> counts;
        // Adds up instead of counting calls, since the server may report several posts of one name
        // in a single call.
        void ibppEventHandler(IBPP::IEvents*, const std::string& name, int count) override { counts[name] += count; }
    } first, second;
    IBPP::Events events = IBPP::EventsFactory(database);
    // One handler listens to two names, so that its removal below can be shown to end both.
    events->Add("TEV_FIRST", &first);
    events->Add("TEV_OTHER", &first);
    events->Add("TEV_SECOND", &second);
    auto post = [&](const char* name, int times) {
        IBPP::Transaction transaction = zqdba::StartTransaction(database, IBPP::amWrite, IBPP::ilConcurrency);
        IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
        for (int i = 0; i < times; ++i)
            statement->Execute(std::string("EXECUTE BLOCK AS BEGIN POST_EVENT '") + name + "'; END");
        // The statement is let go before the commit ends the transaction it belongs to. The server
        // passes posted events on only once that commit is done.
        statement.reset();
        transaction->Commit();
    };
    // Dispatches until the handlers have heard the expected counts; a
    // loaded machine may take its time to pass the server's events on.
    auto dispatchUntil = [&](const std::map<std::string, int>& firstCounts, int secondCount) {
        // Waits 20 seconds at most, 400 rounds of 50 ms.
        for (int poll = 0; poll < 400; ++poll) {
            events->Dispatch();
            // The first handler's counts are compared as a whole, so a name that should not have
            // been heard also keeps the wait going. Reading the second handler's count creates an
            // entry of 0, which is why the check for emptiness comes before the first use of this
            // lambda.
            if (first.counts == firstCounts && second.counts["TEV_SECOND"] == secondCount)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    // Posts follow the changes of the watched names at once: the server's
    // first answer, its counts so far, must not take them in.
    events->Dispatch();
    EXPECT_TRUE(first.counts.empty() && second.counts.empty()) << "events before any post";
    post("TEV_FIRST", 2);
    post("TEV_SECOND", 1);
    EXPECT_TRUE(dispatchUntil({{"TEV_FIRST", 2}}, 1));
    // Takes away both names of the handler; the other handler stays on the same events object.
    events->RemoveEvent(&first);
    post("TEV_FIRST", 1);
    post("TEV_OTHER", 1);
    // Posted after the two names nobody listens to any more. Its count of 2 ends the wait, and the
    // first handler must by then have heard nothing new.
    post("TEV_SECOND", 1);
    EXPECT_TRUE(dispatchUntil({{"TEV_FIRST", 2}}, 2));
    EXPECT_EQ(first.counts, (std::map<std::string, int>{{"TEV_FIRST", 2}}));
}

TEST_F(MediaDbConnection, TwoStartsOnOneFolderMakeOneServer)
{
    // Each start opens the folder's lock anew, as another process would.
    std::string folder = (gInstance->Root() / "second instance").string();
    int port = tev::test::FreeLoopbackPort();
    // Each thread writes only its own element, and both are read after the joins, so no lock is
    // needed.
    bool started[2] = {};
    std::thread one([&] {
        std::string error;
        started[0] = fbinstance::StartServer(folder, port, error) == fbinstance::ServerStart::Ready;
    });
    std::thread two([&] {
        std::string error;
        started[1] = fbinstance::StartServer(folder, port, error) == fbinstance::ServerStart::Ready;
    });
    one.join();
    two.join();
    // The start that comes second must also report Ready, although it makes no server.
    EXPECT_TRUE(started[0] && started[1]);
    int pid = fbinstance::RunningServerPid(folder);
    EXPECT_NE(pid, 0);
    int servers = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code error;
        // The error code keeps the loop going for processes that have just ended or may not be
        // looked at: the call then returns an empty path, which does not match.
        if (std::filesystem::read_symlink(entry.path() / "exe", error) != fbinstance::ServerProgram())
            continue;
        std::string environment = tev::test::ReadFileText(entry.path() / "environ");
        // The environment tells this folder's server from others that run the same program, such
        // as the one the other tests use.
        servers += environment.find("FIREBIRD=" + folder) != std::string::npos;
    }
    EXPECT_EQ(servers, 1);
    // The server is a process of its own and would run on after the test if it were not stopped
    // here.
    EXPECT_TRUE(fbinstance::StopServer(folder));
    EXPECT_EQ(fbinstance::RunningServerPid(folder), 0);
}

TEST_F(MediaDbConnection, AnInstanceThatCannotBeReadiedStartsNoServer)
{
    // A plain file stands where a parent folder is needed, so the instance's folder cannot be
    // made.
    const std::filesystem::path file = gInstance->Root() / "plain file";
    tev::test::WriteFileText(file.string(), "not a folder");
    std::string error;
    EXPECT_EQ(fbinstance::StartServer((file / "instance").string(), tev::test::FreeLoopbackPort(), error),
              fbinstance::ServerStart::NotStarted);
    EXPECT_FALSE(error.empty());
}

// A handling starts the server four times at most, each start reconnecting.
TEST_F(MediaDbConnection, TheFourthStartOfAHandlingReconnectsAndTheFifthIsRefused)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    zqdba::CDBAccess* access = zqdba::GetDBAccessMap().GetDBAccessPtr();
    zqdba::CHandleExceptionState state;
    // Three starts are already counted, so the next call is the fourth. It raises the count to 4
    // and connects; the one after raises it to 5 and is refused with 0.
    state.restartCount = 3;
    access->ReleaseDatabase();
    EXPECT_EQ(access->RestartServer(state), 1);
    EXPECT_TRUE(access->IsConnected());
    EXPECT_EQ(state.result, 0);
    // The connection is dropped again so that IsConnected shows what the refused call did and not
    // what was left from the one before.
    access->ReleaseDatabase();
    EXPECT_EQ(access->RestartServer(state), 0);
    EXPECT_FALSE(access->IsConnected());
    EXPECT_EQ(state.restartCount, 5);
}

// Dynamic objects are known by their prefixes in any case; a name that
// only begins like one stays.
TEST_F(MediaDbConnection, TheCleanupDropsDynamicObjectsOfAnyCaseAndLeavesNearNames)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    // The quotes keep the dynamic names in small letters. The other two lack the underscore that
    // ends the prefix, DYN_VIEW_ or DYN_SP_, and must survive.
    Isql(
        "CREATE VIEW \"dyn_view_0001\" AS SELECT 1 AS X FROM RDB$DATABASE;\n"
        "CREATE VIEW DYN_VIEWS AS SELECT 1 AS X FROM RDB$DATABASE;\n"
        "SET TERM ^ ;\nCREATE PROCEDURE \"dyn_sp_a\" AS BEGIN END^\nCREATE PROCEDURE DYN_SPX AS BEGIN END^\n"
        "SET TERM ; ^\n");
    // LIST puts the names of each kind into one text, so what is left can be compared as one line.
    // With no name left of a kind, LIST would be null and so would the line.
    const std::string left =
        "SELECT 'left '||(SELECT LIST(TRIM(RDB$RELATION_NAME)) FROM RDB$RELATIONS WHERE "
        "UPPER(RDB$RELATION_NAME) STARTING 'DYN_VIEW')||' '||(SELECT "
        "LIST(TRIM(RDB$PROCEDURE_NAME)) FROM RDB$PROCEDURES WHERE UPPER(RDB$PROCEDURE_NAME) "
        "STARTING 'DYN_SP') FROM RDB$DATABASE;\n";
    // Without this check a view that had never been made would look like one that was cleaned up.
    ASSERT_NE(Isql(left).find("dyn_view_0001"), std::string::npos);
    zqdba::GetDBAccessMap().GetDBAccessPtr()->CleanupDynamicObjects();
    const std::string after = Isql(left);
    EXPECT_NE(after.find("left DYN_VIEWS DYN_SPX"), std::string::npos) << after;
    // The cleanup leaves these two, so the test has to remove them itself.
    Isql("DROP VIEW DYN_VIEWS;\nDROP PROCEDURE DYN_SPX;\n");
}

// Without the lock that orders the processes' first starts, the start goes
// on alone and says why.
TEST_F(MediaDbConnection, AFirstStartWithoutItsInitLockGoesOnAndTracesIt)
{
    // The new database takes the collation the process settled.
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    zqdba::GetDBAccessMap().GetCollation_intern(1);
    const std::string saved = zqdba::ReadConfigString("DBLocation");
    const std::filesystem::path folder = gInstance->Root() / "unlocked";
    // A folder has the lock file's name, so opening it as a file fails with EISDIR, the error
    // number expected in the trace.
    std::filesystem::create_directories(folder / "init.lock");
    const std::string location = folder.string() + "/";
    // The size passed for a text value includes the final zero, hence the + 1.
    zqdba::RegSetValueDB("DBLocation", REG_SZ, location.c_str(), static_cast<DWORD>(location.size() + 1),
                         HKEY_LOCAL_MACHINE);
    const std::filesystem::path trace = gInstance->Root() / "trace.log";
    zqdba::OpenDBTrace(2, trace.c_str(), true);
    const std::string before = tev::test::ReadFileText(trace);
    {
        // A map of its own reads the changed location, while the map of the process stays with its
        // database.
        zqdba::CDBAccessMap map;
        EXPECT_TRUE(map.GetDBAccessPtr()->IsConnected());
        // Without the logout the map would name this thread in the trace when it ends.
        map.Logout();
    }
    const std::string added = tev::test::ReadFileText(trace).substr(before.size());
    EXPECT_NE(added.find("CDBAccessMap::CheckForInit : Could not get global AccEvvent \"" + location +
                         "init.lock\" LastError: " + std::to_string(EISDIR)),
              std::string::npos)
        << added;
    // The lock could not be opened at all, so the start must go on at once and not first wait for
    // another process.
    EXPECT_EQ(added.find("locked for more than 20 sec"), std::string::npos) << added;
    zqdba::OpenDBTrace(0, nullptr, false);
    zqdba::RegSetValueDB("DBLocation", REG_SZ, saved.c_str(), static_cast<DWORD>(saved.size() + 1), HKEY_LOCAL_MACHINE);
}

TEST_F(MediaDbConnection, LogoutWithoutConnectionAnswersSix)
{
    // Relies on no connection being left for this thread by an earlier test.
    EXPECT_EQ(zqdba::Logout(), 6);
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    EXPECT_EQ(zqdba::Logout(), 0);
    // The first logout has taken the connection away, so the second finds none and gives 6 again.
    EXPECT_EQ(zqdba::Logout(), 6);
}

TEST_F(MediaDbConnection, TwoThreadsGetTwoConnections)
{
    zqdba::CDBAccess* connections[2] = {};
    auto connect = [&](int index) {
        try {
            connections[index] = zqdba::GetDBAccessMap().GetDBAccessPtr();
        } catch (const IBPP::Exception& exception) {
            ADD_FAILURE() << exception.ErrorMessage();
        }
    };
    std::thread one(connect, 0);
    std::thread two(connect, 1);
    one.join();
    two.join();
    EXPECT_NE(connections[0], nullptr);
    EXPECT_NE(connections[0], connections[1]);
}

TEST_F(MediaDbConnection, AKilledServerIsStartedAgainAndTheReadRepeated)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    int pid = fbinstance::RunningServerPid(zqdba::InstanceFolder());
    ASSERT_NE(pid, 0);
    kill(pid, SIGKILL);
    // Collects the killed child process; until then its pid would still exist and could be taken
    // for a running server.
    waitpid(pid, nullptr, 0);
    zqdba::CHandleExceptionState state;
    int16_t tables = 0;
    for (;;) {
        try {
            // Connection, transaction and statement are made anew on every round, as those of the
            // lost server are of no use after the restart.
            zqdba::CDBAccess* access = zqdba::GetDBAccessMap().GetDBAccessPtr();
            IBPP::Transaction transaction = zqdba::StartTransaction(access->GetDatabase(), IBPP::amRead,
                                                                    IBPP::ilConcurrency);
            IBPP::Statement statement = IBPP::StatementFactory(
                access->GetDatabase(), transaction,
                "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING 'T_'");
            statement->Execute();
            ASSERT_TRUE(statement->Fetch());
            statement->Get(1, tables);
            break;
        } catch (const IBPP::Exception& exception) {
            // The answer 1 means that the work may be repeated. CountRetry limits the rounds, and
            // a failed assertion leaves the test, so the loop cannot run for ever.
            ASSERT_EQ(zqdba::HandleDBException(exception, state), 1) << state.message.str();
            ASSERT_TRUE(state.CountRetry());
        }
    }
    // One less than the 22 predefined items, because the view's name starts with VT_ and not with
    // T_.
    EXPECT_EQ(tables, 21);
    // Another pid shows that a new server answered.
    EXPECT_NE(fbinstance::RunningServerPid(zqdba::InstanceFolder()), pid);
}

TEST_F(MediaDbConnection, UpgradeAddsWhatEachTableLacksAndKeepsTheRows)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0); // the instance runs
    std::string file = (gInstance->Root() / "older.fdb").string();
    // Some tables are missing altogether and the four that exist lack columns. The rows of
    // T_Volume were written before C_UniqueVolume existed, so the upgrade has to fill it in for
    // them.
    gInstance->Isql("", "CREATE DATABASE '" + fbinstance::ServerAddress(gInstance->Port()) + ":" + file +
                            "' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n"
                            "CREATE TABLE T_Files(C_FileID INT NOT NULL);\n"
                            "CREATE TABLE T_Filename(C_FilenameID INT NOT NULL, C_Filename VARCHAR(252) NOT NULL);\n"
                            "CREATE TABLE T_BackupInfo(C_RefFileID INT, C_BackupTime BIGINT);\n"
                            "CREATE TABLE T_Volume(C_VolumeID INT NOT NULL, C_VolumeSerial INT, "
                            "C_Location INT NOT NULL, C_Drive VARCHAR(250));\n"
                            "INSERT INTO T_Filename VALUES (7, 'kept');\n"
                            "INSERT INTO T_Volume VALUES (1, 1234, 1, 'C:');\n"
                            "INSERT INTO T_Volume VALUES (2, NULL, 4, '\\\\srv\\share');\nCOMMIT;\n");
    IBPP::Database database = IBPP::DatabaseFactory(fbinstance::ServerAddress(gInstance->Port()), file, "SYSDBA",
                                                    zqdba::AdministratorPassword(), "", "UTF8");
    database->Connect();
    // The first pass brings the old database up to date. The second meets a schema that is
    // complete but for the one column dropped in between, and must not fail on what is already
    // there.
    for (int pass = 0; pass < 2; ++pass) {
        IBPP::Transaction transaction = zqdba::StartTransaction(database, IBPP::amWrite, IBPP::ilConsistency);
        zqdba::VerifyPredefinedTables(database, transaction);
        transaction->Commit();
        if (pass == 0) {
            // A column lost after the first check is added by the next one.
            IBPP::Transaction drop = zqdba::StartTransaction(database, IBPP::amWrite, IBPP::ilConsistency);
            IBPP::StatementFactory(database, drop)->Execute("ALTER TABLE T_BackupInfo DROP C_FilenameID");
            drop->Commit();
        }
    }
    database->Disconnect();
    std::string columns = gInstance->Isql(
        file,
        "SELECT TRIM(RDB$RELATION_NAME)||'.'||TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
        "RDB$FIELD_NAME IN ('C_LOCAUDIOID','C_FILENAMEID');\nSELECT C_Filename FROM T_Filename;\n"
        "SELECT 'unique '||C_UniqueVolume FROM T_Volume;\n"
        "SELECT 'not null '||RDB$NULL_FLAG FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME='C_UNIQUEVOLUME';\n");
    // The volumes an older database holds get their unique form.
    for (const char* expected : {"T_FILES.C_LOCAUDIOID", "T_BACKUPINFO.C_FILENAMEID", "T_FILENAME.C_FILENAMEID", "kept",
                                 "unique FIX:1234", "unique UNC:\\\\srv\\share", "not null 1"})
        EXPECT_NE(columns.find(expected), std::string::npos) << expected << " in\n" << columns;
}

TEST_F(MediaDbConnection, ACollationOfAnotherCodePageFailsEveryCall)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    auto& map = zqdba::GetDBAccessMap();
    EXPECT_EQ(map.GetCollation_intern(1), " COLLATE UCS_BASIC ");
    // An argument of 0 gives no clause at all, so the result can be put into a statement either
    // way.
    EXPECT_EQ(map.GetCollation_intern(0), "");
    const char other[] = "ZQ_WIN1252_NC";
    zqdba::RegSetValueDB("Collation 1", REG_SZ, other, sizeof other, HKEY_LOCAL_MACHINE);
    // Called twice because the first refusal must not leave behind an answer that the second call
    // would accept.
    for (int call = 0; call < 2; ++call) {
        try {
            map.GetCollation_intern(1);
            ADD_FAILURE() << "call " << call << " accepted " << other;
        } catch (const zqdba::CIBPPExtensionException& exception) {
            EXPECT_EQ(exception.Result(), zqdba::kResultCodePageDiffers);
        }
    }
    zqdba::RegDeleteValueDB("Collation 1", HKEY_LOCAL_MACHINE);
    // With the entry gone the same map gives the right clause again, so the refused name was not
    // kept.
    EXPECT_EQ(map.GetCollation_intern(1), " COLLATE UCS_BASIC ");
}

// Without a recorded collation the database's T_Filename tells it; the old
// case-blind one of paths is never recorded.
TEST_F(MediaDbConnection, TheCollationOfFileNamesIsReadFromTheDatabaseWhenNoneIsRecorded)
{
    ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
    // The recorded text is what the configuration must hold after the call; it can be empty
    // although a clause was returned, as in the first case.
    struct Case {
        std::string table;
        std::string clause; // empty: refused
        std::string recorded;
    };
    const Case cases[] = {
        {"CHARACTER SET WIN1252 COLLATE ZQ_WIN1252_FS_NOCASE", " COLLATE ZQ_WIN1252_FS_NOCASE ", ""},
        {"CHARACTER SET UTF8 COLLATE UCS_BASIC", " COLLATE UCS_BASIC ", "UCS_BASIC"},
        {"CHARACTER SET WIN1251 COLLATE ZQ_WIN1251_NC", " COLLATE ZQ_WIN1251_NC ", "ZQ_WIN1251_NC"},
        {"", " COLLATE UCS_BASIC ", "UCS_BASIC"}, // no table yet
        {"CHARACTER SET UTF8", "", ""},
    };
    tev::test::TempDir folder;
    int number = 0;
    for (const Case& c : cases) {
        const std::string file = folder / ("names" + std::to_string(number++) + ".fdb");
        std::string script = "CREATE DATABASE '" + zqdba::ServerHost() + ":" + file + "';\n";
        // The character set is the part after the last blank: "ZQ_WIN1251_NC FOR WIN1251" is made
        // from 'WIN1251_UNICODE'. Both collations must exist before a table can name them.
        for (const char* collation : {"ZQ_WIN1252_FS_NOCASE FOR WIN1252", "ZQ_WIN1251_NC FOR WIN1251"})
            script += std::string("CREATE COLLATION ") + collation + " FROM EXTERNAL ('" +
                      std::string(collation).substr(std::string(collation).rfind(' ') + 1) +
                      "_UNICODE') CASE INSENSITIVE;\n";
        if (!c.table.empty())
            script += "CREATE TABLE T_Filename (C_Filename VARCHAR(252) " + c.table + ");\n";
        gInstance->Isql("", script + "COMMIT;\n");
        ASSERT_TRUE(std::filesystem::exists(file)) << c.table;
        // The case before may have recorded a name, and with one recorded the table would not be
        // asked.
        zqdba::RegDeleteValueDB("Collation 1", HKEY_LOCAL_MACHINE);
        zqdba::CDBAccessMap map;
        // Connects straight to the case's file; a login would go to the database at the configured
        // location.
        map.GetForThread()->Connect(file, zqdba::ServerHost(), zqdba::StoredUserPassword());
        try {
            EXPECT_EQ(map.GetCollation_intern(1), c.clause) << c.table;
        } catch (const zqdba::CIBPPExtensionException& exception) {
            // Reached only by a refusal, which is right just for the case whose clause is empty.
            EXPECT_EQ(c.clause, "") << c.table << ": " << exception.ErrorMessage();
            EXPECT_STREQ(exception.ErrorMessage(), "Unxpected: T_Filename.C_Filename without collation!");
        }
        EXPECT_EQ(zqdba::ReadConfigString("Collation 1"), c.recorded) << c.table;
        map.Logout();
    }
    zqdba::RegDeleteValueDB("Collation 1", HKEY_LOCAL_MACHINE);
    // With neither a recorded name nor a database there is nothing to read the collation from, and
    // the call must raise.
    zqdba::CDBAccessMap unconnected;
    try {
        unconnected.GetCollation_intern(1);
        ADD_FAILURE() << "a collation without a database";
    } catch (const zqdba::CIBPPExtensionException& exception) {
        EXPECT_STREQ(exception.ErrorMessage(), "unexpected! nodatabase handle!");
    }
    unconnected.Logout();
}

TEST_F(MediaDbConnection, DBLocationNamesTheFolderWithOrWithoutFinalSeparatorAndExpandsVariables)
{
    std::filesystem::path folder = gInstance->Root() / "media" / "db";
    std::filesystem::create_directories(folder);
    ::setenv("TEV_TEST_MEDIA", (gInstance->Root() / "media").c_str(), 1);
    // All three spellings must lead to the same file: the missing slash is added, one that is
    // there is not doubled, and the name between percent signs is replaced from the environment.
    for (std::string value : {folder.string(), folder.string() + "/", std::string("%TEV_TEST_MEDIA%/db")}) {
        zqdba::RegSetValueDB("DBLocation", REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1),
                             HKEY_LOCAL_MACHINE);
        // A new map each time, because a map that has settled its folder would not show the new
        // value.
        zqdba::CDBAccessMap map;
        map.VerifyDBFolder();
        EXPECT_EQ(map.DatabaseFile(), (folder / "orvex.fdb").string()) << value;
    }
    // Later tests of this program use the folder the first login settled.
    std::string settled = std::filesystem::path(DatabaseFile()).parent_path().string() + "/";
    // The map of the process still has the folder it settled before this test, and that path is
    // written back over the last spelling tried.
    zqdba::RegSetValueDB("DBLocation", REG_SZ, settled.c_str(), static_cast<DWORD>(settled.size() + 1),
                         HKEY_LOCAL_MACHINE);
}

} // namespace
