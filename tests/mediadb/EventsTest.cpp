// Watched reads on the real server: their triggers, and the messages their
// window gets when another client changes their rows.
#include "MediaDbInstance.h"
#include "MediaDbMessages.h"
#include "TestSupport.h"
#include "mediadb/ColumnCondition.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/DBView.h"
#include "mediadb/Events.h"
#include "mediadb/Read.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <regex>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace zqdba;
using tev::test::gInstance;

// The message number that every watch here asks for, so a window's queue can be read for this
// number alone.
constexpr UINT kChanged = tev::test::MediaDbMessageWindows::kChanged;

// The tests set a watch through the library and make the changes through Isql, so each event has
// to travel by way of the server. The ids written by hand start at 7001 and 7101, one range for
// each test that inserts rows.
class MediaDbEvents : public tev::test::MediaDbConnectedTest {
protected:
    // A read of the titles that contain the word, watched for the changes.
    IZQDBRead* Watched(const char* word, int32_t changes, HWND window)
    {
        IZQDBCondition* condition = nullptr;
        EXPECT_EQ(CreateColumnCondition(&condition, zqdbcolTitle, word, zqdbcmpContaining, 1), 0);
        IZQDBRead* read = nullptr;
        EXPECT_EQ(CreateRead(condition, &read), 0);
        // The read goes on using the condition after this line, so it must hold a reference of its
        // own. Only the caller's reference is given up here.
        condition->Release();
        // Added before WatchEvent, so that the title is already among the read's columns when the
        // triggers are made.
        read->AddColumnOfInterest(zqdbcolTitle, 0);
        EXPECT_EQ(read->WatchEvent(changes, window, kChanged), 0);
        // The caller owns the read and has to release it. The triggers last as long as the read
        // does, so a read that is kept too long shows up in DynamicTriggers() of a later test.
        return read;
    }

    // Another client's statements, committed.
    static void OtherClient(const std::string& sql)
    {
        // The server delivers posted events only when the transaction commits, so without the
        // COMMIT no window would hear anything. The text passed in must end its last statement
        // with a semicolon and a line break.
        gInstance->Isql(GetDBAccessMap().DatabaseFile(), sql + "COMMIT;\n");
    }

    static std::vector<WPARAM> Heard(HWND window, size_t expected)
    {
        // The second argument is the number of messages the test counts on, and 0 asks for a
        // window that should have heard nothing.
        return tev::test::MediaDbMessageWindows::Heard(window, expected);
    }

    // Removes the rows of a test's volume, so that other suites never see them.
    static void ForgetVolume(int id)
    {
        // Rows that refer to others go first: the files name the directory and the directory names
        // the volume. The tests give the volume and its directory the same number, so one key
        // serves all three statements.
        std::string key = std::to_string(id);
        OtherClient("DELETE FROM T_Files WHERE C_RefDirectoryID=" + key +
                    ";\nDELETE FROM T_Directory WHERE C_DirectoryID=" + key +
                    ";\nDELETE FROM T_Volume WHERE C_VolumeID=" + key + ";\n");
    }

    static std::string DynamicTriggers()
    {
        // The server pads system names with blanks, hence the TRIM. The word in front marks a
        // result row: trigger names are stored in capitals, so finding "dynamic" in the output
        // means that at least one such trigger exists.
        return gInstance->Isql(GetDBAccessMap().DatabaseFile(),
                               "SELECT 'dynamic '||TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME "
                               "STARTING 'DYN_SEL_';\n");
    }

    tev::test::MediaDbMessageWindows m_messages;
    // Initialised from m_messages and therefore declared after it, since members are set up in the
    // order of their declaration.
    HWND* const m_windows = m_messages.windows;
};

TEST_F(MediaDbEvents, AWatchedReadHearsAnotherClientsInsertsUpdatesAndDeletesOfItsRows)
{
    // The volume, the directory and the two names must exist before a file row can refer to them.
    // No file row is inserted yet, because the watch has to be in place first.
    OtherClient(
        "SELECT GEN_ID(G_ExtensionID,1000) FROM RDB$DATABASE;\n"
        "INSERT INTO T_Volume (C_VolumeID,C_VolumeName,C_VolumeSerial,C_Location,C_FilesystemName,C_Drive) VALUES "
        "(7001,'Events',7001,1,'EXT4','/');\n"
        "INSERT INTO T_Directory (C_DirectoryID,C_Directory,C_RefVolumeID,C_DirectoryType) VALUES "
        "(7001,'/events/',7001,0);\n"
        "INSERT INTO T_Filename (C_FilenameID,C_Filename) VALUES (7001,'watched.avi');\n"
        "INSERT INTO T_Filename (C_FilenameID,C_Filename) VALUES (7002,'other.avi');\n");
    IZQDBRead* read = Watched("watched", zqdbevInsert | zqdbevUpdate | zqdbevDelete, m_windows[0]);
    // The one id serves as file id and as filename id: insert(7002, "other") makes file 7002 with
    // name 7002 in directory 7001.
    auto insert = [](int id, const char* title) {
        return "INSERT INTO T_Files (C_FileID,C_RefFilenameID,C_RefDirectoryID,C_LastWriteTime,C_FileFlags,C_Title) "
               "VALUES (" +
               std::to_string(id) + "," + std::to_string(id) + ",7001,1,0,'" + title + "');\n";
    };
    // This title does not contain the word, so its insert must stay unheard. The single message
    // expected below belongs to row 7001.
    OtherClient(insert(7002, "other"));
    OtherClient(insert(7001, "watched one"));
    EXPECT_EQ(Heard(m_windows[0], 1), std::vector<WPARAM>{zqdbevInsert});
    // The new title still contains the word, so the row meets the condition after the change as
    // well.
    OtherClient("UPDATE T_Files SET C_Title='watched two' WHERE C_FileID=7001;\n");
    EXPECT_EQ(Heard(m_windows[0], 1), std::vector<WPARAM>{zqdbevUpdate});
    // The row outside the condition is deleted first, and again only the deletion of row 7001 may
    // be heard.
    OtherClient("DELETE FROM T_Files WHERE C_FileID=7002;\n");
    OtherClient("DELETE FROM T_Files WHERE C_FileID=7001;\n");
    EXPECT_EQ(Heard(m_windows[0], 1), std::vector<WPARAM>{zqdbevDelete});
    read->Release();
    ForgetVolume(7001);
}

TEST_F(MediaDbEvents, AReadMakesItsTriggersOnceMovesItsMessagesAndDropsThemWhenItGoes)
{
    IZQDBRead* read = Watched("moved", zqdbevInsert | zqdbevUpdate | zqdbevDelete, m_windows[0]);
    // The whole output is kept as text, so that the comparison below notices a trigger that was
    // added, dropped or made again under another name.
    std::string made = DynamicTriggers();
    // The names are searched in capitals because the server stores unquoted identifiers that way,
    // although the CREATE statement writes them in mixed case.
    for (const char* kind : {"_INS_TRIGGER", "_UPD_TRIGGER", "_DEL_TRIGGER"})
        EXPECT_NE(made.find(kind), std::string::npos) << kind << " in\n" << made;
    // The second call asks for inserts only and names another window. It must change the target
    // and leave all three triggers as they are.
    EXPECT_EQ(read->WatchEvent(zqdbevInsert, m_windows[1], kChanged), 0);
    EXPECT_EQ(DynamicTriggers(), made);
    OtherClient(
        "INSERT INTO T_Volume (C_VolumeID,C_VolumeName,C_VolumeSerial,C_Location,C_FilesystemName,C_Drive) "
        "VALUES (7101,'Moved',7101,1,'EXT4','/');\n"
        "INSERT INTO T_Directory (C_DirectoryID,C_Directory,C_RefVolumeID,C_DirectoryType) VALUES "
        "(7101,'/moved/',7101,0);\n"
        "INSERT INTO T_Filename (C_FilenameID,C_Filename) VALUES (7101,'moved.avi');\n"
        "INSERT INTO T_Files (C_FileID,C_RefFilenameID,C_RefDirectoryID,C_LastWriteTime,C_FileFlags,C_Title) "
        "VALUES (7101,7101,7101,1,0,'moved');\n");
    EXPECT_EQ(Heard(m_windows[1], 1), std::vector<WPARAM>{zqdbevInsert});
    // The first window was the target until the second call, so a message here would mean that the
    // old target was still served.
    EXPECT_TRUE(Heard(m_windows[0], 0).empty());
    read->Release();
    ForgetVolume(7101);
    // The test held the only reference, so its release ended the read, and the triggers must have
    // gone with it.
    EXPECT_EQ(DynamicTriggers().find("dynamic"), std::string::npos);
}

TEST_F(MediaDbEvents, AFailedWatchLeavesNothingAndIsTriedAgainByTheNextCall)
{
    // The server refuses a trigger on a column it does not know.
    IZQDBCondition* condition = new CBaseCondition("C_NoSuchColumn=1");
    // The condition is made with new and not by a Create function, so the test takes its own
    // reference before handing the object on, and gives it back after CreateRead.
    condition->AddRef();
    IZQDBRead* read = nullptr;
    ASSERT_EQ(CreateRead(condition, &read), 0);
    condition->Release();
    // A read that took its triggers for made after the first failure would answer 0 to the second
    // call. Failing twice shows that the server was asked again.
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(read->WatchEvent(zqdbevInsert | zqdbevDelete, m_windows[0], kChanged), kResultFailed) << call;
    EXPECT_EQ(DynamicTriggers().find("dynamic"), std::string::npos);
    read->Release();
}

// The insert trigger of a read posts its event for a new row that meets
// the bare condition; its names carry the read's number in four digits
// at least.
TEST_F(MediaDbEvents, AnInsertTriggerTestsTheNewRowAgainstTheBareCondition)
{
    const std::filesystem::path trace = gInstance->Root() / "trace.log";
    OpenDBTrace(4, trace.c_str(), true);
    // The trace may already hold text from before, so its present content is measured and only
    // what follows is searched.
    const std::string before = tev::test::ReadFileText(trace);
    IZQDBCondition* condition = new CBaseCondition("C_Title='sunk'");
    condition->AddRef();
    IZQDBRead* read = nullptr;
    ASSERT_EQ(CreateRead(condition, &read), 0);
    condition->Release();
    EXPECT_EQ(read->WatchEvent(zqdbevInsert, m_windows[0], kChanged), 0);
    // Taken before the read is released, so the statements that drop the trigger are not part of
    // the text.
    const std::string added = tev::test::ReadFileText(trace).substr(before.size());
    OpenDBTrace(0, nullptr, false);
    read->Release();
    // The back-reference ties the event to its trigger: DYN_SEL_0042_INS_Trigger has to post
    // DYN_SEL_0042_INS_Event. The three raw strings join into one pattern, and the regex itself
    // turns the \n and \t in them into line breaks and tabs.
    const std::regex made(
        R"re(Execute_intern: CREATE TRIGGER (DYN_SEL_[0-9]{4,})_INS_Trigger FOR T_Files ACTIVE AFTER INSERT )re"
        R"re(POSITION 8000 AS\n\t\tDECLARE VARIABLE TEMP INTEGER;\n\t\tBEGIN\n\t\t\tFOR SELECT C_FileID FROM )re"
        R"re(T_Files WHERE C_FileID=NEW\.C_FileID AND \(\(C_Title='sunk'\)\) INTO :TEMP\n\t\t\tDO )re"
        R"re(POST_EVENT '\1_INS_Event';\n END;\n)re");
    EXPECT_TRUE(std::regex_search(added, made)) << added;
    // Only inserts were asked for, so no update trigger may be made along with the other.
    EXPECT_EQ(added.find("_UPD_Trigger"), std::string::npos) << added;
}

// The sink tells the change by the mark in the event's name, case counting,
// and stays silent without a window or a message.
TEST(MediaDbEventSink, TheMarkInTheNameTellsTheChangeAndASinkWithoutTargetIsSilent)
{
    tev::test::MediaDbMessageWindows messages;
    const HWND window = messages.windows[0];
    CWindowEvent sink;
    MSG message{};
    sink.ibppEventHandler(nullptr, "DYN_SEL_0001_INS_Event", 1);
    // A window with message 0 still counts as no target, so neither this event nor the one before
    // it may reach the queue.
    sink.SetTarget(window, 0, 77);
    sink.ibppEventHandler(nullptr, "DYN_SEL_0001_INS_Event", 1);
    EXPECT_FALSE(PeekMessage(&message, window, 0, 0, PM_REMOVE));
    sink.SetTarget(window, kChanged, 77);
    struct Case {
        const char* event;
        WPARAM change;
    };
    // A name without a mark, or with the mark in small letters, still posts a message, but with
    // change 0. The marks give 1 for INS, 2 for UPD and 4 for DEL.
    for (const Case& c :
         {Case{"DYN_SEL_0042_INS_Event", 1}, Case{"T_CATASSIGN_UPD_EVENT", 2}, Case{"T_Category_DEL_EVENT", 4},
          Case{"EVT_WATCH_DIRS_CHANGED", 0}, Case{"dyn_sel_0042_ins_event", 0}}) {
        // The count of 3 must still give one message. A second one would stay in the queue and
        // meet the next case, which at first expects a different change.
        sink.ibppEventHandler(nullptr, c.event, 3);
        ASSERT_TRUE(PeekMessage(&message, window, kChanged, kChanged, PM_REMOVE)) << c.event;
        EXPECT_EQ(message.wParam, c.change) << c.event;
        EXPECT_EQ(message.lParam, 77) << c.event;
    }
}

TEST(MediaDbEventColumns, AnUpdateWatchesTheReferencesOfNamesAndOnlyColumnsOfTheFileRow)
{
    // The album's name is not a column of the file row. The row holds a reference to it, so that
    // reference is what an update trigger can watch.
    EXPECT_EQ(WatchedUpdateColumns(zqdbcolAlbum, zqdbcolNone), zqdbcolRefAlbumID);
    EXPECT_EQ(WatchedUpdateColumns(zqdbcolFilename, zqdbcolNone), zqdbcolNone);
    // Both arguments flow into one result: the title stays, the extension becomes its reference,
    // and the directory reference of the second argument is passed on.
    EXPECT_EQ(WatchedUpdateColumns(zqdbcolTitle | zqdbcolExtension, zqdbcolRefDirectoryID),
              zqdbcolTitle | zqdbcolRefExtensionID | zqdbcolRefDirectoryID);
}

TEST_F(MediaDbEvents, TheTriggersAndViewsOfAKilledProcessGoWithTheCleanUpOfTheNextStart)
{
    // The first count takes every trigger whose name starts with DYN_, so the view's trigger is
    // included along with those of the read. The second counts the views themselves.
    const std::string dynamic =
        "SELECT 'left '||(SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING 'DYN_')||' '||(SELECT "
        "COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING 'DYN_VIEW_') FROM RDB$DATABASE;\n";
    // Cuts the result line out of the output and strips the blanks that pad it, so "left 4 1   "
    // becomes "left 4 1". Without a result line the whole output is returned, and a failed
    // comparison then shows what the server said.
    auto left = [&] {
        const std::string output = gInstance->Isql(GetDBAccessMap().DatabaseFile(), dynamic);
        const size_t at = output.find("left ");
        if (at == std::string::npos)
            return output;
        std::string line = output.substr(at, output.find('\n', at) - at);
        return line.erase(line.find_last_not_of(' ') + 1);
    };
    ASSERT_EQ(left(), "left 0 0");
    int status = 0;
    // Forked from a thread without a connection, the child makes its own one.
    std::thread([&] {
        Logout();
        // After a fork only the calling thread goes on in the child, so the child can rely on
        // nothing that another thread of the test holds.
        const pid_t child = fork();
        if (child == 0) {
            // Ends a child that hangs in its login or its watches, so that waitpid below cannot
            // block for good.
            alarm(60);
            if (Login(0, nullptr, 0) == 0) {
                // The read is not released on purpose, since a release would drop the triggers
                // that have to be left behind.
                Watched("killed", zqdbevInsert | zqdbevUpdate | zqdbevDelete, nullptr);
                IZQDBRead* view = nullptr;
                CreateGroupedView(nullptr, &view);
                view->AddColumnOfInterest(zqdbcolDirectory, 0);
                view->WatchEvent(zqdbevInsert, nullptr, 0);
            }
            // SIGKILL runs no destructor and no exit handler, so nothing is tidied up. It is
            // raised after a failed login too, which keeps the child from running on into the
            // other tests. The counts below would then show the failure.
            raise(SIGKILL);
        }
        waitpid(child, &status, 0);
    }).join();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(left(), "left 4 1"); // three of the read, one of the view
    ASSERT_NO_THROW(GetDBAccessMap().GetDBAccessPtr()->CleanupDynamicObjects());
    EXPECT_EQ(left(), "left 0 0");
}

} // namespace
