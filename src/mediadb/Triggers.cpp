/*
 * Declares the Firebird triggers that fill derived columns, pass flags down the directory tree,
 * stamp files and post events, then has the database checked against that list. Each entry pairs a
 * name, description and table with SQL text, and the two shared bodies serve both an insert and an
 * update trigger. The triggers set each other off: renaming a T_Filename row updates T_Files,
 * whose own update triggers then run, as they do when a category or an assignment stamps its
 * files. TR_AFTER_UPDATE_FILE therefore compares name and directory first, so that a mere stamp
 * moves no subdirectories.
 */
#include "mediadb/ServerCode.h"

#include <vector>

namespace zqdba {

namespace {

using T = CTrigger;

// The unique text of a volume: its serial on local media, its share on a network.
const std::string kUniqueVolume = R"sql(
    AS
    BEGIN
      if( New.C_Location=1) /*zqdbvlLocalFixedHD*/
        THEN New.C_UniqueVolume = 'FIX:' || CAST( New.C_VolumeSerial AS VARCHAR(16));
      ELSE if( New.C_Location=2) /*zqdbvlLocalRemoveable*/
        THEN New.C_UniqueVolume = 'REM:' || CAST( New.C_VolumeSerial AS VARCHAR(16));
      ELSE if( New.C_Location=3) /*zqdbvlLocalCDROM*/
        THEN New.C_UniqueVolume = 'CDR:' || CAST( New.C_VolumeSerial AS VARCHAR(16));
      ELSE if( New.C_Location=4) /*zqdbvlNetworkDrive*/
        THEN New.C_UniqueVolume = 'UNC:' || New.C_Drive;
      ELSE
        EXCEPTION E_UNKNOWN_VOL_LOCATION;
    END)sql";

// Stream positions that are set never decrease: start, in, out, end, then the length.
const std::string kStreamCheck = R"sql(
    AS
    DECLARE VARIABLE LocLowLimit BIGINT;
    BEGIN
      LocLowLimit=0;
if( NEW.C_StreamStart IS NOT NULL) THEN BEGIN
        if( NEW.C_StreamStart < LocLowLimit)
          THEN EXCEPTION E_INVAL_STREAM_START;
        LocLowLimit = NEW.C_StreamStart;
      END
if( NEW.C_InMarker IS NOT NULL) THEN BEGIN
        if( NEW.C_InMarker < LocLowLimit)
          THEN EXCEPTION E_INVAL_IN_MARKER;
        LocLowLimit = NEW.C_InMarker;
      END
if( NEW.C_OutMarker IS NOT NULL) THEN BEGIN
        if( NEW.C_OutMarker < LocLowLimit)
          THEN EXCEPTION E_INVAL_OUT_MARKER;
        LocLowLimit = NEW.C_OutMarker;
      END
if( NEW.C_StreamEnd IS NOT NULL) THEN BEGIN
        if( NEW.C_StreamEnd < LocLowLimit)
          THEN EXCEPTION E_INVAL_STREAM_END;
        LocLowLimit = NEW.C_StreamEnd;
      END
if( NEW.C_Streamlen IS NOT NULL) THEN BEGIN
        if( NEW.C_Streamlen < LocLowLimit)
          THEN EXCEPTION E_INVAL_STREAMLEN;
      END
    END)sql";

// In the order of creation, all active.
class CTriggers : public CNamedObjects {
public:
    // The base class is built before m_triggers, so its constructor can receive only the query
    // text; the entries have to be added in the body, when the vector exists. The query has no
    // WHERE clause, so its rows also include the system's own triggers and any that are not in
    // this list. RDB$TRIGGER_INACTIVE is selected because a trigger can be present under the right
    // name and still be switched off.
    CTriggers() : CNamedObjects("SELECT RDB$TRIGGER_NAME,RDB$DESCRIPTION,RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS")
    {
        // Iterates by reference because the address of the vector's own element is passed on; with
        // a copy, each pointer would dangle after its pass. The vector must not grow, shrink or be
        // reordered afterwards, since reallocation would leave the added pointers aimed at freed
        // memory. Entries are added in the order of the list below, so a new trigger's place there
        // decides its place here.
        for (CTrigger& trigger : m_triggers)
            Add(&trigger);
    }

private:
    // Each text starts at its BEFORE or AFTER clause, and the phase matters. TR_ON_INSERT_BACKUP
    // runs before its row exists: inserting file 20 with reference 10 turns older references to 10
    // into 20, while the new row keeps 10; afterwards it would redirect itself.
    // TR_AFTER_DELETE_CATASSIGN exits if another row still uses the description, so only the last
    // one removes it. A directory takes its parent's low six flag bits, so 65541 gives 5, and bit
    // 32 raises the exception. Files test that bit before masking with 15, which would erase it.
    // In kStreamCheck an unset position leaves the limit alone: in 500, no out, end 400 fails,
    // while equal values pass.
    std::vector<CTrigger> m_triggers{
        T(1, "TR_ON_DELETE_ARCHIVE", "removes childs hardlinked via T_HardReference", "T_HardReference",
          R"sql(AFTER DELETE POSITION 5000
    AS
    BEGIN
      DELETE FROM T_Files WHERE C_FileID = OLD.C_RefFileID;
    END)sql"),
        T(8, "TR_ON_INSERT_DIR", "flag inheritance and fill T_Constraining", "T_Directory",
          R"sql(BEFORE INSERT POSITION 1000
    AS
    BEGIN
IF( New.C_RefParentDirID IS NOT NULL) THEN
          BEGIN
            SELECT C_DirectoryFlags FROM T_Directory WHERE C_DirectoryID=NEW.C_RefParentDirID INTO New.C_DirectoryFlags;
            New.C_DirectoryFlags=bin_and(New.C_DirectoryFlags,63);
            if( bin_and(New.C_DirectoryFlags,32)=32)
              THEN EXCEPTION E_INSERT_BELOW_EXCLUSION;
          END
if( New.C_RefDirUserID IS NULL) /*inhert parents user assignment if threre is no explicit assignment*/
        THEN SELECT C_RefDirUserID FROM T_Directory WHERE C_DirectoryID=New.C_RefParentDirID INTO NEW.C_RefDirUserID;
    END)sql"),
        T(1, "TR_ON_UPDATE_DIR", "", "T_Directory", R"sql(BEFORE UPDATE POSITION 1000
    AS
    BEGIN
      if( bin_and( NEW.C_DirectoryFlags,65536)!=bin_and( OLD.C_DirectoryFlags,65536)) THEN POST_EVENT 'EVT_WATCH_DIRS_CHANGED';
    END)sql"),
        T(4, "TR_ON_INSERT_FILE", "set db write time", "T_Files", R"sql(BEFORE INSERT POSITION 1000
    AS
    BEGIN
      New.C_LastDBWriteTime=getExactTimestamp();
      EXECUTE PROCEDURE SP_GET_EXTENSIONID2 New.C_RefFilenameID RETURNING_VALUES New.C_RefExtensionID;
      /* inherit from directory flags*/
      if( New.C_FileFlags IS NULL OR New.C_FileFlags=0) THEN
        FOR SELECT C_DirectoryFlags FROM T_Directory WHERE C_DirectoryID=New.C_RefDirectoryID INTO New.C_FileFlags
        DO BEGIN
          if( bin_and(New.C_FileFlags,32)=32)
            THEN EXCEPTION E_INSERT_BELOW_EXCLUSION;
          New.C_FileFlags=bin_and(New.C_FileFlags,15);
        END
if( New.C_RefUserID IS NULL) /*inhert directory's user assignment if threre is no explicit assignment*/
        THEN SELECT C_RefDirUserID FROM T_Directory WHERE C_DirectoryID=New.C_RefDirectoryID INTO NEW.C_RefUserID;
    END)sql"),
        T(1, "TR_ON_UPDATE_FILE", "set db write time", "T_Files", R"sql(BEFORE UPDATE POSITION 1000
    AS
    BEGIN
      New.C_LastDBWriteTime=getExactTimestamp();
      if( New.C_RefFilenameID != Old.C_RefFilenameID)
        THEN EXECUTE PROCEDURE SP_GET_EXTENSIONID2 New.C_RefFilenameID RETURNING_VALUES New.C_RefExtensionID;
    END)sql"),
        T(1, "TR_AFTER_UPDATE_FILE", "care subfiles", "T_Files", R"sql(AFTER UPDATE POSITION 1000
    AS
    DECLARE VARIABLE LOCREFDIRID INT;
    BEGIN

      if( New.C_RefFilenameID != Old.C_RefFilenameID OR New.C_RefDirectoryID != Old.C_RefDirectoryID)
      THEN BEGIN
        FOR SELECT DISTINCT C_DirectoryID FROM T_HardReference LEFT JOIN T_Files ON C_FileID=C_RefFileID LEFT JOIN t_directory ON C_DirectoryID=C_RefDirectoryID WHERE C_RefedFileID=New.C_FileID INTO :LOCREFDIRID
        DO BEGIN
          EXECUTE PROCEDURE SP_MOVE_SUBDIR(:LOCREFDIRID,Old.C_RefDirectoryID,Old.C_RefFilenameID,New.C_RefDirectoryID,New.C_RefFilenameID);
        END
      END
    END)sql"),
        T(2, "TR_ON_INSERT_CATEGORY", "generate id and post event", "T_Category", R"sql(BEFORE INSERT POSITION 1
    AS
    BEGIN
      New.C_CateGoryID = GEN_ID( G_CategoryID, 1);
      if( New.C_CateGoryID=0) /*0 is reserved to be invalid category id!*/
        THEN New.C_CateGoryID = GEN_ID( G_CategoryID, 1);
      POST_EVENT 'T_Category_INS_EVENT';
    END)sql"),
        T(2, "TR_ON_UPDATE_CATEGORY", "post event set DB-Time", "T_Category", R"sql(AFTER UPDATE POSITION 1000
    AS
    BEGIN
      POST_EVENT 'T_Category_UPD_EVENT';
      UPDATE T_Files SET C_LastDBWriteTime=getExactTimestamp() WHERE C_FileID IN (SELECT C_CatAFileID FROM SP_GET_CAT_MEMBERS(New.C_CategoryID));
    END)sql"),
        T(1, "TR_ON_DELETE_CATEGORY", "post event", "T_Category", R"sql(AFTER DELETE POSITION 1000
    AS
    BEGIN
      POST_EVENT 'T_Category_DEL_EVENT';
    END)sql"),
        T(1, "TR_ON_INSERT_CATASSIGN", "post event, update Db-Time", "T_CatAssign", R"sql(BEFORE INSERT POSITION 1000
    AS
    BEGIN
      POST_EVENT 'T_CATASSIGN_INS_EVENT';
      UPDATE T_Files SET C_LastDBWriteTime=getExactTimestamp() WHERE C_FileID=New.C_RefFileID;
    END)sql"),
        T(1, "TR_ON_UPDATE_CATASSIGN", "post event, update Db-Time", "T_CatAssign", R"sql(AFTER UPDATE POSITION 1000
    AS
    BEGIN
      POST_EVENT 'T_CATASSIGN_UPD_EVENT';
      UPDATE T_Files SET C_LastDBWriteTime=getExactTimestamp() WHERE C_FileID=Old.C_RefFileID;
            if( New.C_RefFileID != Old.C_RefFileID)
                THEN UPDATE T_Files SET C_LastDBWriteTime=getExactTimestamp() WHERE C_FileID=New.C_RefFileID;
    END)sql"),
        T(1, "TR_ON_DELETE_CATASSIGN", "post event, update Db-Time", "T_CatAssign", R"sql(AFTER DELETE POSITION 1000
    AS
    BEGIN
      POST_EVENT 'T_CATASSIGN_DEL_EVENT';
      UPDATE T_Files SET C_LastDBWriteTime=getExactTimestamp() WHERE C_FileID=Old.C_RefFileID;
    END)sql"),
        T(1, "TR_ON_UPDATE_FILENAME", "keep ext", "T_Filename", R"sql(AFTER UPDATE POSITION 1000
    AS
    DECLARE VARIABLE LOCEXTENSIONID INTEGER;
    BEGIN
      if( New.C_Filename!= Old.C_Filename)
        THEN BEGIN
        EXECUTE PROCEDURE SP_GET_EXTENSIONID2 New.C_FilenameID RETURNING_VALUES :LOCEXTENSIONID;
        UPDATE T_Files SET C_RefExtensionID=:LOCEXTENSIONID WHERE C_RefFilenameID=New.C_FilenameID;
        END
    END)sql"),
        T(1, "TR_ON_INSERT_USER", "genrate userid", "T_User", R"sql(BEFORE INSERT POSITION 100
    AS
    BEGIN
      New.C_UserID=GEN_ID(G_UserID, 1);
    END)sql"),
        T(2, "TR_ON_INSERT_BACKUP", "update backup chain", "T_BackupInfo", R"sql(BEFORE INSERT POSITION 100
    AS
    BEGIN
      UPDATE T_BackupInfo SET C_RefFileID=New.C_BackupFile WHERE C_RefFileID=New.C_RefFileID;
    END)sql"),
        T(2, "TR_BEFORE_INSERT_VOLUME_VOLUME", "fills C_UNIQUEVOLUME", "T_Volume",
          "BEFORE INSERT POSITION 100" + kUniqueVolume),
        T(1, "TR_BEFORE_UPDATE_VOLUME_VOLUME", "fills C_UNIQUEVOLUME", "T_Volume",
          "BEFORE UPDATE POSITION 100" + kUniqueVolume),
        T(1, "TR_AFTER_DELETE_CATASSIGN", "removes face Desc", "T_CatAssign", R"sql(AFTER DELETE POSITION 1000
    AS
    DECLARE VARIABLE LocDummy INTEGER;
    BEGIN
      FOR SELECT C_RefCatAssignDescID FROM T_CatAssign WHERE C_RefCatAssignDescID=OLD.C_RefCatAssignDescID INTO :LocDummy
      DO EXIT;
      DELETE FROM T_CatAssignDesc WHERE C_CatAssignDescID=OLD.C_RefCatAssignDescID;
    END)sql"),
        T(1, "TR_BEFORE_INSERT_STREAM_INFO", "consistency check", "T_StreamInfo",
          "BEFORE INSERT POSITION 100" + kStreamCheck),
        T(1, "TR_BEFORE_UPDATE_STREAM_INFO", "consistency check", "T_StreamInfo",
          "BEFORE UPDATE POSITION 100" + kStreamCheck),
    };
};

} // namespace

// Entry point for checking the triggers; it keeps no state between calls, as the list is rebuilt
// each time. Nothing is returned and no exception is caught here, so a failure that throws reaches
// the caller. The transaction is neither started nor committed in this function. Firebird resolves
// names when it compiles a trigger, so the tables, generators, exceptions, functions and
// procedures named in the SQL, such as SP_GET_EXTENSIONID2 and G_CategoryID, must exist before a
// trigger using them can be created.
void VerifyTriggers(const IBPP::Database& database, const IBPP::Transaction& transaction)
{
    // The temporary lives until the end of this full expression, so the vector and the pointers
    // into it stay valid for the whole of Verify. Both are gone at the semicolon, so no pointer to
    // a trigger may be kept beyond the call.
    CTriggers().Verify(database, transaction);
}

} // namespace zqdba
