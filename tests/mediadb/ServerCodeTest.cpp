// The stored procedures and triggers on the real server.
#include "MediaDbRolledBack.h"
#include "mediadb/DBAccessMap.h"

#include <gtest/gtest.h>

namespace {

using namespace zqdba;
using tev::test::gInstance;

using MediaDbServerCode = tev::test::MediaDbRolledBackTest;

// A dot in the last place does not count as the start of an extension. In "a.b." the search goes
// back to the first dot and gives "b."; in "a." no dot is left and the result is empty.
TEST_F(MediaDbServerCode, ExtractExtensionTakesTheTextAfterTheLastDotBeforeTheLastCharacter)
{
    const std::string long32(32, 'x');
    struct Case {
        std::string name;
        std::string extension;
    };
    // A leading dot does count, so ".profile" gives "profile". An extension of 32 characters is
    // taken whole, while one of 33 gives an empty result and is not cut to fit.
    for (const Case& c :
         {Case{"song.mp3", "mp3"}, Case{"a.tar.gz", "gz"}, Case{"a.b.", "b."}, Case{"a.", ""}, Case{"abc", ""},
          Case{".profile", "profile"}, Case{"a." + long32, long32}, Case{"a." + long32 + "y", ""}})
        EXPECT_EQ(Run("EXECUTE PROCEDURE SP_EXTRACT_EXTENSION '" + c.name + "'"), c.extension) << c.name;
}

TEST_F(MediaDbServerCode, NameLookupsInsertOnceAndANullArtistIsNoRow)
{
    std::string count = "SELECT COUNT(*) FROM T_Artist";
    std::string before = Run(count);
    // Run gives an empty string when there is no row and the word NULL for a null value, so this
    // expects no row at all. The count afterwards shows that nothing was inserted either.
    EXPECT_EQ(Run("SELECT result FROM SP_GET_ARTISTID(NULL)"), "");
    EXPECT_EQ(Run(count), before);
    // The doubled quote is SQL's way of writing one quote; the stored name read back below has
    // just one.
    std::string first = Run("SELECT result FROM SP_GET_ARTISTID('It''s us')");
    EXPECT_EQ(Run("SELECT result FROM SP_GET_ARTISTID('It''s us')"), first);
    // Two lookups of the same name add one row: the first inserts it, the second finds it and
    // returns the same id.
    EXPECT_EQ(Run(count), std::to_string(std::stoi(before) + 1));
    EXPECT_EQ(Run("SELECT C_Artist FROM T_Artist WHERE C_ArtistID=" + first), "It's us");
}

// Flags and extension are filled in by the server at the insert, so they are read back from the
// tables and not taken from what was passed in.
TEST_F(MediaDbServerCode, AFileInheritsItsFolderFlagsAndExtensionOnInsert)
{
    MakeFolder(0x11);
    std::string plain = AddFile("clip.AVI", 0);
    std::string own = AddFile("own.mp3", 4);
    // The folder has 0x11. The file was added with 0 and takes the folder's low four bits, 0x11 &
    // 15 = 1. The other file's own 4 is kept and nothing is mixed in.
    EXPECT_EQ(Run("SELECT C_FileFlags FROM T_Files WHERE C_FileID=" + plain), "1");
    EXPECT_EQ(Run("SELECT C_FileFlags FROM T_Files WHERE C_FileID=" + own), "4");
    // The extension keeps the letter case of the file name.
    EXPECT_EQ(Run("SELECT C_Extension FROM T_Files JOIN T_Extension ON C_ExtensionID=C_RefExtensionID "
                  "WHERE C_FileID=" +
                  plain),
              "AVI");
    EXPECT_NE(Run("SELECT C_LastDBWriteTime FROM T_Files WHERE C_FileID=" + plain), "NULL");
}

TEST_F(MediaDbServerCode, AFolderTakesItsParentsFlagsAndNoneGoesBelowAnExclusion)
{
    struct Case {
        int parentFlags;
        const char* stored; // "" when refused
    };
    // The new folder asks for flags 6 but gets its parent's 0x11 = 17 in full, without the mask
    // used for files. 0x31 differs from 0x11 only in bit 0x20, and that bit makes the server
    // refuse the insert.
    for (const Case& c : {Case{0x11, "17"}, Case{0x31, ""}}) {
        MakeFolder(c.parentFlags);
        std::string insert =
            "INSERT INTO T_Directory (C_DirectoryID,C_Directory,C_RefVolumeID,C_DirectoryType,"
            "C_DirectoryFlags,C_RefParentDirID) VALUES (9002,'/media/sub/',9001,0,6,9001)";
        std::string failure = Failure(insert);
        // An empty expectation means the insert must fail with the named exception; otherwise it
        // must succeed and the row is read back.
        if (*c.stored) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(Run("SELECT C_DirectoryFlags FROM T_Directory WHERE C_DirectoryID=9002"), c.stored);
        } else {
            EXPECT_NE(failure.find("E_INSERT_BELOW_EXCLUSION"), std::string::npos) << failure;
        }
        // Both cases use the ids 9001 and 9002. The rollback removes the rows so that the next
        // pass can insert them again.
        m_transaction->Rollback();
        m_transaction->Start();
    }
}

// The target file exists beforehand with flags 8. The procedure must return that same id, replace
// its flags and bring the source's categories with it.
TEST_F(MediaDbServerCode, CopyEntryReusesTheTargetRowAndClearsTheInvisibleBit)
{
    MakeFolder(0x13);
    struct Case {
        int flags;
        const char* copied;
    };
    // A copy inserted with flags 0 takes the folder's flags masked with 15.
    for (const Case& c : {Case{0x21, "32"}, Case{1, "3"}}) {
        std::string source = AddFile("source.avi", c.flags);
        std::string target = AddFile("target.avi", 8);
        std::string targetName = Run("SELECT C_RefFilenameID FROM T_Files WHERE C_FileID=" + target);
        Run("INSERT INTO T_Category (C_Category,C_ParentID) VALUES ('holiday',NULL)");
        // Only the source gets the category, so the one assignment counted for the target below
        // must come from the copy.
        Run("INSERT INTO T_CatAssign (C_RefFileID,C_RefCategoryID) SELECT " + source +
            ",C_CategoryID FROM T_Category WHERE C_Category='holiday'");
        EXPECT_EQ(Run("EXECUTE PROCEDURE SP_COPY_ENTRY " + source + ",9001," + targetName), target);
        EXPECT_EQ(Run("SELECT C_FileFlags FROM T_Files WHERE C_FileID=" + target), c.copied);
        EXPECT_EQ(Run("SELECT COUNT(*) FROM T_CatAssign WHERE C_RefFileID=" + target), "1");
        // The rollback also removes the folder made before the loop, so it is made again for the
        // next case.
        m_transaction->Rollback();
        m_transaction->Start();
        MakeFolder(0x13);
    }
}

// The file is assigned to the lowest of three levels only. This tells the two procedures apart:
// one stops after the direct children, the other goes down to any depth.
TEST_F(MediaDbServerCode, CategoryChildrenAreOneLevelAndMembersGoAllTheWayDown)
{
    MakeFolder(0);
    std::string file = AddFile("deep.jpg", 0);
    Run("INSERT INTO T_Category (C_Category,C_ParentID) VALUES ('top',NULL)");
    std::string top = Run("SELECT C_CategoryID FROM T_Category WHERE C_Category='top'");
    Run("INSERT INTO T_Category (C_Category,C_ParentID) VALUES ('child'," + top + ")");
    std::string child = Run("SELECT C_CategoryID FROM T_Category WHERE C_Category='child'");
    Run("INSERT INTO T_Category (C_Category,C_ParentID) VALUES ('grandchild'," + child + ")");
    std::string grandchild = Run("SELECT C_CategoryID FROM T_Category WHERE C_Category='grandchild'");
    EXPECT_NE(top, "0");
    Run("INSERT INTO T_CatAssign (C_RefFileID,C_RefCategoryID) VALUES (" + file + "," + grandchild + ")");
    // The two rows are the category itself and its child. The grandchild is left out, as the next
    // check shows.
    EXPECT_EQ(Run("SELECT COUNT(*) FROM SP_GET_CAT_AND_CHILDREN(" + top + ")"), "2");
    EXPECT_EQ(Run("SELECT COUNT(*) FROM SP_GET_CAT_AND_CHILDREN(" + top + ") WHERE C_CatARefID=" + grandchild), "0");
    // The file is found from the top category, two levels above the one it is assigned to.
    EXPECT_EQ(Run("SELECT C_CatAFileID FROM SP_GET_CAT_MEMBERS(" + top + ")"), file);
}

TEST_F(MediaDbServerCode, VolumesAreFoundBySerialOrANetworkDriveByItsTextAlone)
{
    // The second argument is the serial number and the fourth the location. For this volume the
    // serial decides: another label and another path with 4242 still give the same id.
    std::string fixed = Run("EXECUTE PROCEDURE SP_GET_LOC_VOLUME_ID 'Disk',4242,'EXT4',1,'/'");
    EXPECT_EQ(Run("EXECUTE PROCEDURE SP_GET_LOC_VOLUME_ID 'Other',4242,'EXT4',1,'/mnt/'"), fixed);
    EXPECT_EQ(Run("SELECT C_UniqueVolume FROM T_Volume WHERE C_VolumeID=" + fixed), "FIX:4242");
    // For location 4 the serial is ignored, so 1 and 2 give the same volume. Its unique text is
    // built from the share's path and not from a number.
    std::string share = Run("EXECUTE PROCEDURE SP_GET_LOC_VOLUME_ID NULL,1,NULL,4,'//srv/share'");
    EXPECT_EQ(Run("EXECUTE PROCEDURE SP_GET_LOC_VOLUME_ID NULL,2,NULL,4,'//srv/share'"), share);
    EXPECT_EQ(Run("SELECT C_UniqueVolume FROM T_Volume WHERE C_VolumeID=" + share), "UNC://srv/share");
    // A direct insert is refused as well, since the check of the location sits in the server and
    // not only in the procedure.
    EXPECT_NE(Failure("INSERT INTO T_Volume (C_VolumeID,C_VolumeSerial,C_Location) VALUES (9100,1,5)")
                  .find("E_UNKNOWN_VOL_LOCATION"),
              std::string::npos);
}

TEST_F(MediaDbServerCode, ABackupOfAnUnregisteredOriginalLeavesARecordWithoutIt)
{
    MakeFolder(0);
    std::string backup = AddFile("clip.bak", 0);
    // No file named clip.avi has been added, so the procedure has no original to return and gives
    // null. The backup's record is still written, with an empty reference.
    EXPECT_EQ(Run("EXECUTE PROCEDURE SP_SET_BACKUP_OF " + backup + ",'clip.avi',9001,100,200"), "NULL");
    EXPECT_EQ(Run("SELECT COUNT(*) FROM T_BackupInfo WHERE C_RefFileID IS NULL AND C_BackupFile=" + backup), "1");
    // Afterwards there is one file row under the original's name with the write time 100, the
    // fourth argument of the call.
    EXPECT_EQ(Run("SELECT COUNT(*) FROM T_Files JOIN T_Filename ON C_FilenameID=C_RefFilenameID "
                  "WHERE C_Filename='clip.avi' AND C_LastWriteTime=100"),
              "1");
}

// Each marker that is set must not lie below the ones set before it, and the start must not be
// negative. Markers that are null are passed over.
TEST_F(MediaDbServerCode, StreamMarkersMustNotDecrease)
{
    MakeFolder(0);
    std::string file = AddFile("song.mp3", 0);
    struct Case {
        const char* values; // start, in, out, end, length
        const char* exception;
    };
    // In the first case the in marker is null, so the out marker 5 is measured against the start
    // 10 and refused. Equal values are allowed: an end of 3 with a length of 3 passes, a length of
    // 2 does not.
    for (const Case& c :
         {Case{"10,NULL,5,NULL,NULL", "E_INVAL_OUT_MARKER"}, Case{"-1,NULL,NULL,NULL,NULL", "E_INVAL_STREAM_START"},
          Case{"0,5,4,NULL,NULL", "E_INVAL_OUT_MARKER"}, Case{"5,4,NULL,NULL,NULL", "E_INVAL_IN_MARKER"},
          Case{"0,1,2,1,NULL", "E_INVAL_STREAM_END"}, Case{"0,1,2,3,2", "E_INVAL_STREAMLEN"},
          Case{"NULL,NULL,NULL,NULL,NULL", ""}, Case{"0,1,2,3,3", ""}}) {
        std::string failure = Failure(
            "INSERT INTO T_StreamInfo (C_RefFileID,C_StreamStart,C_InMarker,C_OutMarker,"
            "C_StreamEnd,C_Streamlen) VALUES (" +
            file + "," + c.values + ")");
        if (*c.exception)
            EXPECT_NE(failure.find(c.exception), std::string::npos) << c.values << ": " << failure;
        else
            EXPECT_EQ(failure, "") << c.values;
        // Every case inserts for the same file, so the row of an accepted one is removed before
        // the next.
        Run("DELETE FROM T_StreamInfo");
    }
}

// Two files share one face description. Removing one assignment must leave it in place, because
// the other still refers to it; removing the second deletes it.
TEST_F(MediaDbServerCode, AFaceDescriptionGoesWithItsLastAssignment)
{
    MakeFolder(0);
    std::string first = AddFile("a.jpg", 0);
    std::string second = AddFile("b.jpg", 0);
    Run("INSERT INTO T_Category (C_Category,C_ParentID) VALUES ('face',NULL)");
    std::string category = Run("SELECT C_CategoryID FROM T_Category WHERE C_Category='face'");
    std::string face = Run("SELECT result FROM SP_INS_FACE_DESC2(0.1,0.2,0.3,0.4,0,7)");
    for (const std::string& file : {first, second})
        Run("INSERT INTO T_CatAssign (C_RefFileID,C_RefCategoryID,C_RefCatAssignDescID) VALUES (" + file + "," +
            category + "," + face + ")");
    const std::string described = "SELECT COUNT(*) FROM T_CatAssignDesc WHERE C_CatAssignDescID=" + face;
    Run("DELETE FROM T_CatAssign WHERE C_RefFileID=" + first);
    EXPECT_EQ(Run(described), "1");
    Run("DELETE FROM T_CatAssign WHERE C_RefFileID=" + second);
    EXPECT_EQ(Run(described), "0");
}

TEST_F(MediaDbServerCode, ACategoryIdOfZeroIsDrawnAgain)
{
    // Id 1 may belong to another suite's committed row; the rollback brings it back.
    Run("DELETE FROM T_CatAssign WHERE C_RefCategoryID=1");
    // Children of category 1 are detached before it is deleted, since their parent reference would
    // otherwise still point at it.
    Run("UPDATE T_Category SET C_ParentID=NULL WHERE C_ParentID=1");
    Run("DELETE FROM T_Category WHERE C_CategoryID=1");
    // The next value drawn is -1 + 1 = 0. The server does not accept 0 as a category id and draws
    // again, which gives 1.
    Run("SET GENERATOR G_CategoryID TO -1");
    Run("INSERT INTO T_Category (C_Category,C_ParentID) VALUES ('first',NULL)");
    EXPECT_EQ(Run("SELECT C_CategoryID FROM T_Category WHERE C_Category='first'"), "1");
}

TEST_F(MediaDbServerCode, AVolumeOfUnknownLocationOrANetworkDriveWithoutTextIsRefused)
{
    MakeFolder(0);
    struct Case {
        const char* sql;
        const char* failure;
    };
    // A network drive without text leaves the unique column without a value. The refusal then
    // comes from the column itself, so the message holds the column's name and no exception of the
    // schema.
    for (const Case& c :
         {Case{"UPDATE T_Volume SET C_Location=5 WHERE C_VolumeID=9001", "E_UNKNOWN_VOL_LOCATION"},
          Case{"INSERT INTO T_Volume (C_VolumeID,C_VolumeSerial,C_Location,C_Drive) VALUES (9101,1,4,NULL)",
               "C_UNIQUEVOLUME"},
          Case{"UPDATE T_Volume SET C_Location=2 WHERE C_VolumeID=9001", ""}}) {
        std::string failure = Failure(c.sql);
        if (*c.failure)
            EXPECT_NE(failure.find(c.failure), std::string::npos) << c.sql << ": " << failure;
        else
            EXPECT_EQ(failure, "") << c.sql;
    }
    // The accepted change to location 2 also builds the unique text anew, with the prefix for that
    // location; the two refused statements left nothing behind.
    EXPECT_EQ(Run("SELECT C_UniqueVolume FROM T_Volume WHERE C_VolumeID=9001"), "REM:9001");
}

TEST_F(MediaDbServerCode, RenamesKeepTheExtensionAndAFileTakesItsFoldersUser)
{
    MakeFolder(0);
    Run("INSERT INTO T_User (C_User) VALUES ('owner')");
    std::string user = Run("SELECT C_UserID FROM T_User WHERE C_User='owner'");
    // The folder gets its user before the file is added, because the file takes it over at the
    // insert.
    Run("UPDATE T_Directory SET C_RefDirUserID=" + user + " WHERE C_DirectoryID=9001");
    std::string file = AddFile("clip.avi", 0);
    EXPECT_EQ(Run("SELECT C_RefUserID FROM T_Files WHERE C_FileID=" + file), user);
    const std::string extension =
        "SELECT C_Extension FROM T_Files JOIN T_Extension ON C_ExtensionID=C_RefExtensionID WHERE C_FileID=" + file;
    // A new name row for the file, then a new text of its name row.
    std::string other = Run("SELECT result FROM SP_GET_FILENAMEID2('clip.mkv')");
    // The extension is kept with the file, while the name is a row of its own. It must therefore
    // follow in two cases: when the file points to another name, and when the text of its name row
    // changes.
    Run("UPDATE T_Files SET C_RefFilenameID=" + other + " WHERE C_FileID=" + file);
    EXPECT_EQ(Run(extension), "mkv");
    Run("UPDATE T_Filename SET C_Filename='clip.webm' WHERE C_FilenameID=" + other);
    EXPECT_EQ(Run(extension), "webm");
}

TEST_F(MediaDbServerCode, ABackupChainsTheOlderRecordsAndAHardLinkedFileGoesWithItsBase)
{
    MakeFolder(0);
    std::string original = AddFile("song.mp3", 0);
    std::string first = AddFile("song.bak1", 0);
    std::string second = AddFile("song.bak2", 0);
    const std::string name = Run("SELECT C_RefFilenameID FROM T_Files WHERE C_FileID=" + original);
    // Both records are inserted with the original as their reference. The second insert changes
    // the first one's record.
    for (const std::string& backup : {first, second})
        Run("INSERT INTO T_BackupInfo (C_RefFileID,C_BackupFile,C_FilenameID,C_DirectoryID,C_BackupTime) VALUES (" +
            original + "," + backup + "," + name + ",9001,1)");
    // The older backup now refers to the newer one, and only the newest refers to the original.
    // The chain runs from song.bak1 to song.bak2 to song.mp3.
    EXPECT_EQ(Run("SELECT C_RefFileID FROM T_BackupInfo WHERE C_BackupFile=" + first), second);
    EXPECT_EQ(Run("SELECT C_RefFileID FROM T_BackupInfo WHERE C_BackupFile=" + second), original);

    std::string child = AddFile("song.part", 0);
    // The first column is the dependent file and the second its base. Deleting only the link row
    // must delete the dependent file as well.
    Run("INSERT INTO T_HardReference (C_RefFileID,C_RefedFileID) VALUES (" + child + "," + original + ")");
    Run("DELETE FROM T_HardReference WHERE C_RefFileID=" + child);
    EXPECT_EQ(Run("SELECT COUNT(*) FROM T_Files WHERE C_FileID=" + child), "0");
}

TEST_F(MediaDbServerCode, StreamMarkersAreCheckedOnUpdateToo)
{
    MakeFolder(0);
    std::string file = AddFile("song.mp3", 0);
    // Start 0 and length 10 leave the other markers null. A later in marker of 4 lies within these
    // limits and passes, while a length of -1 does not.
    Run("INSERT INTO T_StreamInfo (C_RefFileID,C_StreamStart,C_Streamlen) VALUES (" + file + ",0,10)");
    EXPECT_NE(Failure("UPDATE T_StreamInfo SET C_Streamlen=-1 WHERE C_RefFileID=" + file).find("E_INVAL_STREAMLEN"),
              std::string::npos);
    EXPECT_EQ(Failure("UPDATE T_StreamInfo SET C_InMarker=4 WHERE C_RefFileID=" + file), "");
}

TEST_F(MediaDbServerCode, TheServerHoldsEveryProcedureAndActiveTrigger)
{
    // The query runs through isql on the database file and not in the test's own transaction, so
    // it counts what has been committed.
    std::string objects = gInstance->Isql(
        GetDBAccessMap().DatabaseFile(),
        "SELECT 'procedures '||COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME STARTING 'SP_' UNION ALL "
        "SELECT 'triggers '||COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING 'TR_' AND "
        "RDB$TRIGGER_INACTIVE=0;\n");
    // Triggers are counted only when active. A new procedure or trigger with these prefixes means
    // raising the number here.
    for (const char* expected : {"procedures 29", "triggers 20"})
        EXPECT_NE(objects.find(expected), std::string::npos) << expected << " in\n" << objects;
}

// A result of 1 asks the caller to run the failed statement again, 0 to give up. The first two
// messages concern a volume's unique column, which can be filled in before another try.
TEST_F(MediaDbServerCode, VolumeFailuresOfTheUniqueColumnRunItsFillProcedureOthersGiveUp)
{
    struct Case {
        int engineCode;
        const char* message;
        int repeated;
    };
    // The same two engine codes appear with both results, so the code alone does not decide; the
    // message text has to name the volume column or the volume lookup.
    for (const Case& c : {Case{335544652, "multiple rows in singleton select C_RefVolumeID=(SELECT", 1},
                          Case{335544347, "validation error for column \"T_VOLUME\".\"C_UNIQUEVOLUME\"", 1},
                          Case{335544652, "multiple rows in singleton select", 0},
                          Case{335544347, "validation error for column \"T_FILES\".\"C_FILENAME\"", 0}}) {
        // Each case gets a new state, because the state remembers earlier attempts and would
        // change the answer.
        CHandleExceptionState state;
        IBPP::SQLException failure("Statement::Execute", c.message, -811, c.engineCode);
        EXPECT_EQ(GetDBAccessMap().GetDBAccessPtr()->HandleException(failure, state), c.repeated) << c.message;
    }
    // Without a connection the procedure cannot be run. The call must report 0 and not throw.
    CDBAccess unconnected;
    CHandleExceptionState state;
    EXPECT_EQ(unconnected.CallUniqueVolumeProc(state), 0);
}

TEST_F(MediaDbServerCode, AConversionErrorUpdatesTheNullKeysOnceThenReportsTheCollation)
{
    // One state serves both calls on purpose: it stands for one statement that fails, is repeated
    // and fails again.
    CHandleExceptionState state;
    IBPP::SQLException conversion("Statement::Execute", "conversion error from string", -413, 335544334);
    CDBAccess& access = *GetDBAccessMap().GetDBAccessPtr();
    // The first failure updates the null keys and asks for a repeat, with no word about the
    // collation yet. The second finds that already done, gives up and adds the collation to the
    // message.
    EXPECT_EQ(access.HandleException(conversion, state), 1);
    EXPECT_EQ(state.message.str().find("Collation used for paths"), std::string::npos);
    EXPECT_EQ(access.HandleException(conversion, state), 0);
    EXPECT_NE(state.message.str().find("Collation used for paths"), std::string::npos) << state.message.str();
}

using MediaDbVerification = tev::test::MediaDbConnectedTest;

TEST_F(MediaDbVerification, ASecondVerificationOnlyListsTheObjects)
{
    // The process keeps the trace file the first traced login opened.
    Logout();
    std::string trace = (gInstance->Root() / "trace.log").string();
    std::error_code absent;
    // The size is taken before the login, so whatever the login itself traces is examined along
    // with the explicit verification below.
    size_t before = std::filesystem::exists(trace, absent) ? std::filesystem::file_size(trace) : 0;
    // An assertion, because the access pointer used next depends on a successful login.
    ASSERT_EQ(Login(5, trace.c_str(), 1), 0);
    GetDBAccessMap().GetDBAccessPtr()->VerifyDBObjects();
    std::string traced = tev::test::ReadFileText(trace).substr(before);
    EXPECT_NE(traced.find("CDBAccess::VerifyDBObjects"), std::string::npos);
    // Statements that change the schema appear in the trace as they are executed, so the lack of
    // these words means nothing was changed. The search heeds letter case, so a method name such
    // as CreateNewTable would not match.
    for (const char* change : {"CREATE ", "ALTER ", "DECLARE ", "COMMENT ON"})
        EXPECT_EQ(traced.find(change), std::string::npos) << change << " in\n" << traced;
}

} // namespace
