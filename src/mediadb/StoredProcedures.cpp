/*
 * Holds the SQL bodies of the stored procedures and brings a database's copies up to date; the
 * bodies run in the server, and this code only stores them. VerifyStoredProcedures builds the
 * list, its constructor registers each entry, and Verify compares the entries with the system
 * table and creates or alters what is missing or old. Many bodies share one pattern: look a value
 * up, else draw an id from a generator and insert a row. SP_COPY_ENTRY is the centre of the
 * copying: it copies a file's row, categories, visual and stream data, then calls itself for the
 * files that refer to it.
 */
#include "mediadb/ServerCode.h"

#include <vector>

namespace zqdba {

namespace {

using P = CStoredProcedure;

// A selectable lookup of a name in its own table (Artist, Album, Genre):
// no row for a NULL name, else the name's id, inserted when missing. "@"
// stands for the kind.
std::string NameLookup(const std::string& kind)
{
    // The early return for a known name needs SUSPEND before EXIT, as SUSPEND is what hands the
    // row to the reading SELECT; the NULL branch has EXIT alone and so yields no row. A FOR SELECT
    // that finds nothing leaves result untouched, which is why a newly drawn id survives the test
    // for use. If the generator gives 7 and a row already has 7, the loop body runs and draws 8.
    // The insert comes before the last SUSPEND, so the row with the new id exists when the caller
    // receives it.
    std::string body = R"sql((A VARCHAR(252) ) /* a procedure that gets a string*/
    RETURNS (result INTEGER) /* and returns int*/
    AS
      BEGIN
        IF( A IS NULL) THEN
          BEGIN
            result=NULL;
            EXIT;
          END
        FOR SELECT C_@ID FROM T_@ WHERE C_@ = :A INTO:result
        DO BEGIN
          SUSPEND;
          EXIT;
        END
        SELECT GEN_ID( G_@ID, 1) FROM RDB$DATABASE INTO:result;  /* else get new ID*/
        FOR
          SELECT C_@ID FROM T_@ WHERE C_@ID = :result INTO:result
        DO SELECT GEN_ID( G_@ID, 1) FROM RDB$DATABASE INTO:result;  /* else get new ID*/

        INSERT INTO T_@ (C_@,C_@ID) VALUES(:A,:result);/* insert new*/
        SUSPEND;
      END)sql";
    // Each search starts again where the last replacement was made, so a kind that contained "@"
    // would be found again and the loop would not end. With "Artist", "C_@ID" becomes
    // "C_ArtistID", "T_@" becomes "T_Artist" and "G_@ID" becomes "G_ArtistID"; table, columns and
    // generator therefore have to follow this naming for a new kind to work. Every "@" in the body
    // is replaced, comments and literals included, so the text cannot use that character for
    // anything else.
    for (size_t at = body.find('@'); at != std::string::npos; at = body.find('@', at))
        body.replace(at, 1, kind);
    // The text starts at the parameter list, like the bodies written out in the list below. The
    // procedure's name and the CREATE or ALTER in front of it are not part of it.
    return body;
}

// In the order of creation. The server resolves the procedures a body
// calls when it stores the body, so SP_COPY_SUBDIR, which calls none,
// comes before SP_COPY_ENTRY, which calls it.
class CStoredProcedures : public CNamedObjects {
public:
    // The order of the selected columns matters: the name comes first, and CStoredProcedure reads
    // the description from column 2 to learn the stored version. The query has no condition, so it
    // also returns procedures that are not in this list. The member list is complete before the
    // constructor's body runs, because members with initialisers are built after the base class
    // and before the body.
    CStoredProcedures() : CNamedObjects("SELECT RDB$PROCEDURE_NAME,RDB$DESCRIPTION FROM RDB$PROCEDURES")
    {
        // The loop takes references because Add is given the address of the element; with a copy
        // per turn the base class would keep pointers to objects that are gone. For the same
        // reason m_procedures may not grow or be reassigned after this loop, since a vector that
        // moves its elements would leave the registered pointers behind. Copying the whole object
        // has the same effect: the copy's base would still point into the first object's list.
        for (CStoredProcedure& procedure : m_procedures)
            Add(&procedure);
    }

private:
    // An entry holds version, name, description text and body. Raise the version with every change
    // to a body, or databases that hold the current number keep the old one. Put a new entry
    // behind those it calls: SP_GET_EXTENSIONID2 follows SP_EXTRACT_EXTENSION and
    // SP_GET_EXTENSIONID. A body may call itself, as SP_GET_CAT_MEMBERS does. SUSPEND decides how
    // a procedure is used: SP_GET_FILENAMEID has none and is run with EXECUTE PROCEDURE, while
    // SP_GET_FILENAMEID2 does the same lookup and returns its id as a row for a SELECT. Changing
    // one form into the other breaks its callers.
    std::vector<CStoredProcedure> m_procedures{
        P(2, "SP_GET_LOC_VOLUME_ID", "Insert or lookup VolumeID from T_Volume", R"sql(( InName VARCHAR(252),
      InSerial INT,
      InFileSys VARCHAR(252),
      InLocation INT,
      InDrive VARCHAR(252))
    RETURNS (result INTEGER)
    AS
      BEGIN
        IF( :InLocation = 4) THEN
          FOR SELECT C_VolumeID FROM T_Volume WHERE C_Drive=:InDrive AND C_Location=:InLocation INTO:result DO EXIT;
        ELSE
          FOR SELECT C_VolumeID FROM T_Volume WHERE C_VolumeSerial=:InSerial AND C_Location=:InLocation INTO:result DO EXIT;

        SELECT GEN_ID( G_VolumeID, 1) FROM RDB$DATABASE INTO:result;  /* else get new ID*/
        FOR
          SELECT C_VolumeID FROM T_Volume WHERE C_VolumeID = :result INTO:result
        DO SELECT GEN_ID( G_VolumeID, 1) FROM RDB$DATABASE INTO:result;  /* else get new ID*/

        INSERT INTO T_Volume (C_VolumeID,C_VolumeName,C_VolumeSerial,C_Location,C_FilesystemName,C_Drive)
            VALUES(:result,:InName,:InSerial,:InLocation,:InFileSys,:InDrive);/* insert new*/
      END)sql"),
        P(1, "SP_GET_DIRID", "Insert or lookup DirID from T_Directory", R"sql(( INDIR VARCHAR(252),
      INDIRTYPE INT,
      INVNAME VARCHAR(252),
      INSERIAL INT,
      INFILESYS VARCHAR(252),
      INLOCATION INT,
      INDRIVE VARCHAR(252),
      INPARENTID INT)
    RETURNS (result INTEGER) /* and returns int*/
    AS
    DECLARE VARIABLE LOCVOLID INT;
    DECLARE VARIABLE LOCFLAGS INT;
    BEGIN
      EXECUTE PROCEDURE SP_GET_LOC_VOLUME_ID INVNAME,INSERIAL,INFILESYS,INLOCATION,INDRIVE RETURNING_VALUES :LOCVOLID;
      BEGIN
        FOR
          SELECT C_DirectoryID FROM T_Directory WHERE C_Directory=:INDIR AND C_RefVolumeID=:LOCVOLID INTO :result
        DO  EXIT;

        SELECT GEN_ID( G_DirectoryID, 1) FROM RDB$DATABASE INTO:result;  /* else get new ID*/
        FOR
          SELECT C_DirectoryID FROM T_Directory WHERE C_DirectoryID=:result AND C_RefVolumeID=:LOCVOLID INTO:result
        DO SELECT GEN_ID( G_DirectoryID, 1) FROM RDB$DATABASE INTO:result;  /* else get new ID*/

        if( :INPARENTID IS NULL)
          THEN LOCFLAGS=0;
          ELSE SELECT bin_and( C_DirectoryFlags, 15) FROM T_Directory WHERE C_DirectoryID=:INPARENTID INTO :LOCFLAGS;
        if( :INLOCATION=2 OR :INLOCATION=3)
          THEN LOCFLAGS=bin_or(LOCFLAGS,1); /* if on removable LOCFLAGS = zqdbdfInvisible(0x00000001)*/
        INSERT INTO T_Directory (C_Directory,C_RefVolumeID,C_DirectoryType,C_DirectoryID,C_DirectoryFlags,C_RefParentDirID) VALUES(:INDIR,:LOCVOLID,:INDIRTYPE,:result,:LOCFLAGS,:INPARENTID);/* insert new*/
      END
    END)sql"),
        P(1, "SP_GET_FILENAMEID", "Insert or lookup FilenameID from T_Filename",
          R"sql((A VARCHAR(252) ) /* a procedure that gets a string*/
    RETURNS (result INTEGER) /* and returns int*/
    AS
      BEGIN
        FOR
          SELECT C_FilenameID FROM T_Filename WHERE C_Filename = :A INTO :result
        DO  EXIT;

        SELECT GEN_ID( G_FilenameID, 1) FROM RDB$DATABASE INTO :result; /* else get new ID*/
        FOR
          SELECT C_FilenameID FROM T_Filename WHERE C_FilenameID=:result INTO :result
        DO SELECT GEN_ID( G_FilenameID, 1) FROM RDB$DATABASE INTO :result;  /* else get new ID*/

        INSERT INTO T_Filename (C_Filename,C_FilenameID) VALUES(:A,:result);/* insert new*/
      END)sql"),
        P(1, "SP_GET_FILENAMEID2", "Insert or lookup FilenameID from T_Filename", R"sql((A VARCHAR(252) )
        RETURNS (result INTEGER)
        AS
            BEGIN
                FOR
                    SELECT C_FilenameID FROM T_Filename WHERE C_Filename = :A INTO :result
                DO
                BEGIN
                                SUSPEND;
                                EXIT;
                END
                SELECT GEN_ID( G_FilenameID, 1) FROM RDB$DATABASE INTO :result;        /* else get new ID*/
                FOR
                    SELECT C_FilenameID FROM T_Filename WHERE C_FilenameID=:result INTO :result
                DO SELECT GEN_ID( G_FilenameID, 1) FROM RDB$DATABASE INTO :result;  /* else get new ID*/
                INSERT INTO T_Filename (C_Filename,C_FilenameID) VALUES(:A,:result);/* insert new*/
                SUSPEND;
            END)sql"),
        P(1, "SP_GET_ARTISTID", "Insert or lookup ArtistID from T_Artist", NameLookup("Artist")),
        P(1, "SP_GET_ALBUMID", "Insert or lookup AlbumID from T_Album", NameLookup("Album")),
        P(1, "SP_GET_GENREID", "Insert or lookup GenreID from T_Genre", NameLookup("Genre")),
        P(1, "SP_EXTRACT_EXTENSION", "extract a extension like splipath does", R"sql((FILENAME VARCHAR(252))
RETURNS (FILEEXT VARCHAR(32))
AS
    DECLARE variable LOCEXTPTR INTEGER;
    DECLARE variable LOCEXTLEN INTEGER;
    begin
    LOCEXTLEN=strlen(FILENAME);
    LOCEXTPTR=LOCEXTLEN-1;
    WHILE (LOCEXTPTR > 0 AND substr(FILENAME,LOCEXTPTR,LOCEXTPTR)!='.') DO
        BEGIN
        LOCEXTPTR = LOCEXTPTR - 1;
        END
    if( LOCEXTPTR>0 AND LOCEXTPTR!=LOCEXTLEN AND LOCEXTLEN-LOCEXTPTR<33)
        THEN FILEEXT=substr(FILENAME,LOCEXTPTR+1,LOCEXTLEN);
  ELSE FILEEXT='';
    END;)sql"),
        P(1, "SP_GET_EXTENSIONID", "Insert or lookup ExtensionID from T_Extension", R"sql(( INEXTENSION  VARCHAR(252))
    RETURNS (result INTEGER) /* and returns int*/
    AS
      BEGIN
        FOR
          SELECT C_ExtensionID FROM T_Extension WHERE C_Extension=:INEXTENSION INTO:result
        DO  EXIT;

        SELECT GEN_ID( G_ExtensionID, 1) FROM RDB$DATABASE INTO:result;  /* else get new ID*/
        FOR
          SELECT C_ExtensionID FROM T_Extension WHERE C_ExtensionID=:result INTO:result
        DO SELECT GEN_ID( G_ExtensionID, 1) FROM RDB$DATABASE INTO:result;  /* else get new ID*/

        INSERT INTO T_Extension (C_ExtensionID,C_Extension)
            VALUES(:result,:INEXTENSION);
      END)sql"),
        P(1, "SP_GET_EXTENSIONID2", "Insert or lookup ExtensionID from T_Extension", R"sql(( INFNAMEID INTEGER)
    RETURNS (result INTEGER) /* and returns int*/
    AS
    DECLARE VARIABLE LOCEXTENSION VARCHAR(252);
    DECLARE VARIABLE LOCFNAME VARCHAR(252);
      BEGIN
        SELECT C_Filename FROM T_Filename WHERE C_FilenameID=:INFNAMEID INTO :LOCFNAME;
        EXECUTE PROCEDURE SP_EXTRACT_EXTENSION LOCFNAME RETURNING_VALUES :LOCEXTENSION;
        EXECUTE PROCEDURE SP_GET_EXTENSIONID LOCEXTENSION RETURNING_VALUES :result;
      END)sql"),
        P(1, "SP_COPY_VISUAL", "reaction on entry copy", R"sql((
    InSrcFileID INT,
    INDSTFILEID INT)
  AS
    DECLARE VARIABLE LOCHRES INT;
    DECLARE VARIABLE LOCVRES INT;
    DECLARE VARIABLE LOCASPECT FLOAT;BEGIN
      DELETE FROM T_VisualInfo WHERE C_RefFileID=:INDSTFILEID;
      FOR SELECT C_HRes,C_VRes,C_AspectRatio FROM T_VisualInfo WHERE C_RefFileID=:InSrcFileID INTO :LOCHRES,:LOCVRES,:LOCASPECT
      DO INSERT INTO T_VisualInfo(C_RefFileID,C_HRes,C_VRes,C_AspectRatio) VALUES(:INDSTFILEID,:LOCHRES,:LOCVRES,:LOCASPECT);
    END)sql"),
        P(2, "SP_COPY_STREAM", "reaction on entry copy", R"sql((
    InSrcFileID INT,
    INDSTFILEID INT)
  AS
      DECLARE VARIABLE LOCSTREAMLEN BIGINT;
      DECLARE VARIABLE LOCBITRATE FLOAT;
      DECLARE VARIABLE LOCBITRATETYPE INT;
      DECLARE VARIABLE LOCSTREAMSTART BIGINT;
      DECLARE VARIABLE LOCSTREAMEND BIGINT;
      DECLARE VARIABLE LOCTEMPO FLOAT;
      DECLARE VARIABLE LOCINMARKER BIGINT;
      DECLARE VARIABLE LOCOUTMARKER BIGINT;
      DECLARE VARIABLE LOCAUTOLOUDNESS FLOAT;BEGIN
      DELETE FROM T_StreamInfo WHERE C_RefFileID=:INDSTFILEID;
      FOR SELECT C_Streamlen,C_Bitrate,C_BitrateType,C_StreamStart,C_StreamEnd,C_Tempo,C_InMarker,C_OutMarker,C_AutoLoudness FROM T_StreamInfo WHERE C_RefFileID=:InSrcFileID INTO
      :LOCSTREAMLEN,:LOCBITRATE,:LOCBITRATETYPE,:LOCSTREAMSTART,:LOCSTREAMEND,:LOCTEMPO,:LOCINMARKER,:LOCOUTMARKER,:LOCAUTOLOUDNESS
      DO INSERT INTO T_StreamInfo(C_RefFileID,C_Streamlen,C_Bitrate,C_BitrateType,C_StreamStart,C_StreamEnd,C_Tempo,C_InMarker,C_OutMarker,C_AutoLoudness)
      VALUES(:INDSTFILEID,:LOCSTREAMLEN,:LOCBITRATE,:LOCBITRATETYPE,:LOCSTREAMSTART,:LOCSTREAMEND,:LOCTEMPO,:LOCINMARKER,:LOCOUTMARKER,:LOCAUTOLOUDNESS);
    END)sql"),
        P(2, "SP_COPY_SUBDIR", "move subdirectory", R"sql((
    InSubDirID INT,
    InSrcDir VARCHAR(252),
    InSrcFName VARCHAR(252),
    InDstDirID INT,
    InDstFNameID INT)
    RETURNS( OutDstDirID INTEGER)
  AS
    DECLARE VARIABLE LOCSRCPATH VARCHAR(252);
    DECLARE VARIABLE LOCDSTPATH VARCHAR(252);
    DECLARE VARIABLE LOCSRCDIR VARCHAR(252);
    DECLARE VARIABLE LocDstDir VARCHAR(252);
    DECLARE VARIABLE LOCTMPDIR VARCHAR(252);
    DECLARE VARIABLE LOCTMPFNAME VARCHAR(252);
    DECLARE VARIABLE LocDstVolumeID INT;
    DECLARE VARIABLE LocDirType INT;
    DECLARE VARIABLE LocFlags INT;
    DECLARE VARIABLE LocFolderCreationTm BIGINT;
BEGIN
      LOCSRCPATH = :InSrcDir || :InSrcFName;
      SELECT C_Directory FROM T_Directory WHERE C_DirectoryID=:InDstDirID INTO :LOCTMPDIR;
      SELECT C_Filename FROM T_Filename WHERE C_FilenameID=:InDstFNameID INTO :LOCTMPFNAME;
      LOCDSTPATH = :LOCTMPDIR || :LOCTMPFNAME;
      SELECT C_RefVolumeID FROM T_Directory WHERE C_DirectoryID=:InDstDirID INTO :LocDstVolumeID;
      FOR SELECT C_Directory,C_DirectoryType,C_DirectoryFlags,C_FolderCreationTm FROM T_Directory WHERE C_DirectoryID=:InSubDirID INTO :LOCSRCDIR,:LocDirType,:LocFlags,:LocFolderCreationTm
      DO BEGIN
        LocDstDir = :LOCDSTPATH || substr(LOCSRCDIR,strlen(LOCSRCPATH)+1,strlen(LOCSRCDIR)+2);
        FOR SELECT C_DirectoryID FROM T_Directory WHERE C_Directory=:LocDstDir AND C_RefVolumeID=:LocDstVolumeID INTO OutDstDirID
        DO EXIT;
        SELECT GEN_ID( G_DirectoryID, 1) FROM RDB$DATABASE INTO :OutDstDirID;  /* else get new ID*/
        FOR SELECT C_DirectoryID FROM T_Directory WHERE C_DirectoryID=:OutDstDirID INTO:OutDstDirID
          DO SELECT GEN_ID( G_DirectoryID, 1) FROM RDB$DATABASE INTO:OutDstDirID;  /* else get new ID*/
        INSERT INTO T_Directory (C_Directory,C_RefVolumeID,C_DirectoryType,C_DirectoryID,C_DirectoryFlags,C_RefParentDirID,C_FolderCreationTm)
          VALUES(:LocDstDir,:LocDstVolumeID,:LocDirType,:OutDstDirID,:LocFlags,:InDstDirID,:LocFolderCreationTm);/* insert new*/
      END
    END)sql"),
        P(9, "SP_COPY_ENTRY", "reaction on entry copy", R"sql((
    InSrcFileID INT,
    InDstDirID INT,
    InDstFNameID INT)
    RETURNS( OutDstFileID INTEGER)
  AS
    DECLARE VARIABLE LOCLWTIME BIGINT;
    DECLARE VARIABLE LOCFILESIZE BIGINT;
    DECLARE VARIABLE LOCEXTENSIONID INT;
    DECLARE VARIABLE LOCMEDIATIME BIGINT;
    DECLARE VARIABLE LOCFACFLAGS INT;
    DECLARE VARIABLE LOCFLAGS BIGINT;
    DECLARE VARIABLE LocTitle VARCHAR(250);
    DECLARE VARIABLE LOCGENREID INT;
    DECLARE VARIABLE LOCARTISTID INT;
    DECLARE VARIABLE LOCALBUMID INT;
    DECLARE VARIABLE LOCCOMMENT VARCHAR(1024);
    DECLARE VARIABLE LOCUSERSORT SMALLINT;
    DECLARE VARIABLE LOCUSERID SMALLINT;
    DECLARE VARIABLE LOCCATID INT;
    DECLARE VARIABLE LOCTRACK SMALLINT;
    DECLARE VARIABLE LOCUSERRATING SMALLINT;
    DECLARE VARIABLE LocMetaDataSource SMALLINT;
    DECLARE VARIABLE LocSrcDir VARCHAR(252);
    DECLARE VARIABLE LocSrcFName VARCHAR(252);
    DECLARE VARIABLE LocRefSrcID INT;
    DECLARE VARIABLE LocRefDstID INT;
    DECLARE VARIABLE LocRefSrcDirID INT;
    DECLARE VARIABLE LocRefDstDirID INT;
    DECLARE VARIABLE LocRefFnameID INT;
    DECLARE VARIABLE LocRefSPInstrID INT;
    DECLARE VARIABLE LocRefSPStyleID INT;
    DECLARE VARIABLE LocRefCADID INT;
BEGIN
      FOR SELECT C_RefExtensionID,C_LastWriteTime,C_Filesize,C_FACFlags,C_FileFlags,C_Title,C_RefGenreID,C_RefArtistID,C_RefAlbumID,C_Comment,C_UserSort,C_RefUserID,C_MediaCreationTm,C_TrackNr,C_UserRating,C_MetaDataSource,C_RefSPInstrID,C_RefSPStyleID
      FROM T_Files WHERE C_FileID=:InSrcFileID INTO
      :LOCEXTENSIONID,:LOCLWTIME,:LOCFILESIZE,:LOCFACFLAGS,:LOCFLAGS,:LocTitle,:LOCGENREID,:LOCARTISTID,:LOCALBUMID,:LOCCOMMENT,:LOCUSERSORT,:LOCUSERID,:LOCMEDIATIME,:LOCTRACK,:LOCUSERRATING,:LocMetaDataSource,:LocRefSPInstrID,:LocRefSPStyleID
      DO BEGIN
                OutDstFileID=NULL;
        FOR SELECT C_FileID FROM T_Files WHERE C_RefFileNameID=:InDstFNameID AND C_RefDirectoryID=:InDstDirID INTO :OutDstFileID
        DO DELETE FROM T_Files WHERE C_FILEID=:OutDstFileID;
        IF( :OutDstFileID IS NULL) THEN BEGIN
          SELECT GEN_ID( G_PrimFileID, 1) FROM RDB$DATABASE INTO :OutDstFileID;
          FOR SELECT C_FileID FROM T_Files WHERE C_FileID = :OutDstFileID INTO :OutDstFileID
          DO SELECT GEN_ID( G_PrimFileID, 1) FROM RDB$DATABASE INTO :OutDstFileID;
        END
        LOCFLAGS=bin_and(:LOCFLAGS,-2);/*remove zqdbdfInvisible*/
        INSERT INTO T_Files( C_FileID,C_RefFileNameID,C_RefDirectoryID,C_RefExtensionID,C_LastWriteTime,C_Filesize,C_FACFlags,C_FileFlags,C_Title,C_RefGenreID,C_RefArtistID,C_RefAlbumID,C_Comment,C_USerSort,C_RefUserID,C_MediaCreationTm,C_TrackNr,C_UserRating,C_MetaDataSource,C_RefSPInstrID,C_RefSPStyleID)
        VALUES( :OutDstFileID,:InDstFNameID,:InDstDirID,
        :LOCEXTENSIONID,:LOCLWTIME,:LOCFILESIZE,:LOCFACFLAGS,:LOCFLAGS,:LocTitle,:LOCGENREID,:LOCARTISTID,:LOCALBUMID,:LOCCOMMENT,:LOCUSERSORT,:LOCUSERID,:LOCMEDIATIME,:LOCTRACK,:LOCUSERRATING,:LocMetaDataSource,:LocRefSPInstrID,:LocRefSPStyleID);
                FOR SELECT C_RefCategoryID,C_RefCatAssignDescID FROM T_CatAssign WHERE C_RefFileID=:InSrcFileID INTO :LOCCATID,:LocRefCADID
        DO INSERT INTO T_CatAssign(C_RefFileID,C_RefCategoryID,C_RefCatAssignDescID) VALUES(:OutDstFileID,:LOCCATID,:LocRefCADID);
        EXECUTE PROCEDURE SP_COPY_VISUAL(:InSrcFileID,:OutDstFileID);
        EXECUTE PROCEDURE SP_COPY_STREAM(:InSrcFileID,:OutDstFileID);
        FOR SELECT C_Directory,C_Filename FROM T_Files LEFT JOIN T_Filename ON C_RefFilenameID=C_FilenameID LEFT JOIN T_Directory ON C_RefDirectoryID=C_DirectoryID WHERE C_FileID=:InSrcFileID INTO :LocSrcDir,:LocSrcFName
        DO BEGIN
          FOR SELECT C_RefFileID,C_RefDirectoryID,C_RefFilenameID FROM T_HardReference LEFT JOIN T_Files ON C_FileID=C_RefFileID LEFT JOIN t_directory ON C_DirectoryID=C_RefDirectoryID WHERE C_RefedFileID=:InSrcFileID INTO :LocRefSrcID,:LocRefSrcDirID,:LocRefFnameID
          DO BEGIN
            EXECUTE PROCEDURE SP_COPY_SUBDIR  :LocRefSrcDirID,:LocSrcDir,:LocSrcFName,:InDstDirID,:InDstFNameID RETURNING_VALUES :LocRefDstDirID;
            EXECUTE PROCEDURE SP_COPY_ENTRY :LocRefSrcID,:LocRefDstDirID,:LocRefFnameID RETURNING_VALUES :LocRefDstID;
            INSERT INTO T_HardReference(C_RefFileID,C_RefedFileID) VALUES(:LocRefDstID,:OutDstFileID);
          END
        END
      END
    END)sql"),
        P(2, "SP_COPY_DIRECTORY", "reaction on directory copy", R"sql(( InSrcDir VARCHAR(252),
      InSrcSerial INT,
      InSrcLocation INT,
      InDstDirID INT)
  AS
  DECLARE VARIABLE LocSrcFileID INTEGER;
  DECLARE VARIABLE LocSrcFNameID  INTEGER;
  DECLARE VARIABLE LocDstFileID INTEGER;
  BEGIN
  /* get ids for fname, dir and volume; insert if neccessary*/
    FOR SELECT C_FileID,C_RefFileNameID FROM T_Files WHERE C_RefDirectoryID=(SELECT C_DirectoryID FROM T_Directory WHERE C_Directory=:InSrcDir AND C_RefVolumeID=(SELECT C_VolumeID FROM T_Volume WHERE C_VolumeSerial=:InSrcSerial AND C_Location=:InSrcLocation)) INTO :LocSrcFileID,:LocSrcFNameID
    DO BEGIN
      EXECUTE PROCEDURE SP_COPY_ENTRY :LocSrcFileID, :InDstDirID, :LocSrcFNameID returning_values :LocDstFileID;
    END
  END)sql"),
        P(1, "SP_COPY_DIRECTORY2", "reaction on directory copy", R"sql(( InSrcDirID INT,
      InDstDirID INT)
  AS
  DECLARE VARIABLE LocSrcFileID INTEGER;
  DECLARE VARIABLE LocSrcFNameID  INTEGER;
  DECLARE VARIABLE LocDstFileID INTEGER;
  BEGIN
  /* get ids for fname, dir and volume; insert if neccessary*/
    FOR SELECT C_FileID,C_RefFileNameID FROM T_Files WHERE C_RefDirectoryID=:InSrcDirID INTO :LocSrcFileID,:LocSrcFNameID
    DO BEGIN
      EXECUTE PROCEDURE SP_COPY_ENTRY :LocSrcFileID, :InDstDirID, :LocSrcFNameID returning_values :LocDstFileID;
    END
  END)sql"),
        P(1, "SP_GET_CAT_MEMBERS", "gets all assigned files recursively", R"sql(( INCATID INT)
  RETURNS (C_CatAFileID INTEGER)
  AS
  DECLARE VARIABLE LOCCATID INTEGER;
  BEGIN
    FOR SELECT C_RefFileID FROM T_CatAssign WHERE C_RefCategoryID=:INCATID INTO :C_CatAFileID
    DO SUSPEND;
    /* now recurse children*/
    FOR SELECT C_CategoryID FROM T_Category WHERE C_ParentID=:INCATID INTO :LOCCATID
    DO BEGIN
      FOR SELECT C_CatAFileID FROM SP_GET_CAT_MEMBERS(:LOCCATID) INTO :C_CatAFileID
      DO SUSPEND;
    END
  END)sql"),
        P(1, "SP_GET_CAT_AND_CHILDREN", "gets all categoryIDs recursively", R"sql(( INCATID INT)
  RETURNS (C_CatARefID INTEGER)
  AS
  BEGIN
    C_CatARefID=INCATID;
    SUSPEND;
    /* now recurse children*/
    FOR SELECT C_CategoryID FROM T_Category WHERE C_ParentID=:INCATID INTO :C_CatARefID
      DO SUSPEND;
  END)sql"),
        P(2, "SP_SET_BACKUP_OF", "Mark a file as backup of another", R"sql(( INFILEID INT,
      INFNAME VARCHAR(252),
      INDIRID INT,
      INLWTIME BIGINT,
      INBACKUPTIME BIGINT)
      RETURNS( ORIGINALID INTEGER)
      AS
      DECLARE VARIABLE LOCSRCFNAMEID INTEGER;
      DECLARE VARIABLE LOCSRCFILEID INTEGER;
      DECLARE VARIABLE LOCDSTFNAMEID INTEGER;
      DECLARE VARIABLE LocDstDirID INTEGER;
      BEGIN
                ORIGINALID=NULL;
        EXECUTE PROCEDURE SP_GET_FILENAMEID INFNAME RETURNING_VALUES :LOCSRCFNAMEID;
        SELECT C_RefDirectoryID FROM T_Files WHERE C_FileID=:INFILEID INTO :LocDstDirID;
        SELECT C_RefFilenameID FROM T_Files WHERE C_FileID=:INFILEID INTO :LOCDSTFNAMEID;
        DELETE FROM T_BackupInfo WHERE C_BackupFile IS NULL AND C_REFFILEID=:INFILEID;
                FOR SELECT C_FileID FROM T_Files WHERE C_RefDirectoryID=:INDIRID AND C_RefFilenameID=:LOCSRCFNAMEID INTO :ORIGINALID
        DO BEGIN
          EXECUTE PROCEDURE SP_COPY_ENTRY :ORIGINALID,:LocDstDirID,:LOCDSTFNAMEID RETURNING_VALUES :INFILEID;
          UPDATE T_BackupInfo SET C_RefFileID=:INFILEID WHERE C_RefFileID=:ORIGINALID;
          INSERT INTO T_BackupInfo (C_RefFileID,C_BackupTime,C_FilenameID,C_DirectoryID,C_BACKUPFILE) VALUES (:ORIGINALID,:INBACKUPTIME,:LOCSRCFNAMEID,:INDIRID,:INFILEID);
          EXIT;
        END
        SELECT GEN_ID( G_PrimFileID, 1) FROM RDB$DATABASE INTO :LOCSRCFILEID;
        /* check if id is free and get another if not!*/
        FOR SELECT C_FileID FROM T_Files WHERE C_FileID = :LOCSRCFILEID INTO :LOCSRCFILEID
        DO SELECT GEN_ID( G_PrimFileID, 1) FROM RDB$DATABASE INTO :LOCSRCFILEID;  /* else get new ID*/
        INSERT INTO T_Files( C_FileID,
                    C_RefFilenameID,
                    C_RefDirectoryID,
                    C_LastWriteTime,
                    C_FACFlags,
                    C_FileFlags)
                VALUES( :LOCSRCFILEID,
                    :LOCSRCFNAMEID,
                    :INDIRID,
                    :INLWTIME,
                    0,
                    bin_and(15,(SELECT C_DirectoryFlags FROM T_Directory WHERE C_DirectoryID=:INDIRID)));
        UPDATE T_BackupInfo SET C_RefFileID=:INFILEID WHERE C_RefFileID=:ORIGINALID;
        INSERT INTO T_BackupInfo (C_RefFileID,C_BackupTime,C_FilenameID,C_DirectoryID,C_BACKUPFILE) VALUES (:ORIGINALID,:INBACKUPTIME,:LOCSRCFNAMEID,:INDIRID,:INFILEID);
      END)sql"),
        P(1, "SP_POST_FILE_CHANGED", "Post an file changed event after Trigger enable",
          R"sql( AS BEGIN post_event 'EVT_NAKED_NEW_FILE'; END)sql"),
        P(1, "SP_LINK_HARD", "check or create hard link", R"sql((   INBASEDIR VARCHAR(252),
      INBASEFILENAME VARCHAR(252),
      INLINKEDFILEID INTEGER)
    AS
    DECLARE VARIABLE LOCBASEDIRID INTEGER;
    DECLARE VARIABLE LOCBASEFILEID INTEGER;
    BEGIN
      FOR SELECT C_DirectoryID FROM T_Directory WHERE C_Directory=:INBASEDIR AND C_RefVolumeID=(SELECT C_RefVolumeID FROM t_files LEFT JOIN T_Directory ON C_RefDirectoryID=C_DirectoryID WHERE C_FileID=:INLINKEDFILEID) INTO :LOCBASEDIRID
      DO BEGIN
        FOR SELECT C_FileID FROM t_files where C_RefFilenameID=(SELECT C_FilenameID FROM t_filename WHERE C_Filename=:INBASEFILENAME) AND C_RefDirectoryID=:LOCBASEDIRID INTO :LOCBASEFILEID
        DO BEGIN
          FOR SELECT C_RefedFileID FROM T_HardReference where C_RefFileID=:INLINKEDFILEID AND C_RefedFileID=:locbasefileid INTO :LOCBASEFILEID
          DO EXIT;
          INSERT INTO T_HardReference(C_RefFileID,C_RefedFileID) VALUES(:INLINKEDFILEID,:LOCBASEFILEID);
          EXIT;
        END
      END
      EXCEPTION E_NO_HARD_LINK_BASE;
    end)sql"),
        P(1, "SP_MOVE_SUBDIR", "move subdirectory", R"sql((
    InSubDirID INT,
    InSrcDirID INT,
    InSrcFNameID INT,
    InDstDirID INT,
    InDstFNameID INT)
  AS
    DECLARE VARIABLE LOCSRCPATH VARCHAR(252);
    DECLARE VARIABLE LOCDSTPATH VARCHAR(252);
    DECLARE VARIABLE LOCSRCDIR VARCHAR(252);
    DECLARE VARIABLE LocDstDir VARCHAR(252);
    DECLARE VARIABLE LOCTMPDIR VARCHAR(252);
    DECLARE VARIABLE LOCTMPFNAME VARCHAR(252);
    DECLARE VARIABLE LocDstVolumeID INT;
BEGIN
      SELECT C_Directory FROM T_Directory WHERE C_DirectoryID=:InSrcDirID INTO :LOCTMPDIR;
      SELECT C_Filename FROM T_Filename WHERE C_FilenameID=:InSrcFNameID INTO :LOCTMPFNAME;
      LOCSRCPATH = :LOCTMPDIR || :LOCTMPFNAME;
      SELECT C_Directory FROM T_Directory WHERE C_DirectoryID=:InDstDirID INTO :LOCTMPDIR;
      SELECT C_Filename FROM T_Filename WHERE C_FilenameID=:InDstFNameID INTO :LOCTMPFNAME;
      LOCDSTPATH = :LOCTMPDIR || :LOCTMPFNAME;
      SELECT C_RefVolumeID FROM T_Directory WHERE C_DirectoryID=:InDstDirID INTO :LocDstVolumeID;
      FOR SELECT C_Directory FROM T_Directory WHERE C_DirectoryID=:InSubDirID INTO :LOCSRCDIR
      DO BEGIN
        LocDstDir = :LOCDSTPATH || substr(LOCSRCDIR,strlen(LOCSRCPATH)+1,strlen(LOCSRCDIR)+2);
        DELETE FROM T_Files A WHERE C_RefDirectoryID=(SELECT C_DirectoryID FROM T_Directory WHERE C_Directory=:LocDstDir AND C_RefVolumeID=:LocDstVolumeID);
        DELETE FROM T_Directory WHERE C_Directory=:LocDstDir AND C_RefVolumeID=:LocDstVolumeID;
        UPDATE T_Directory SET C_Directory=:LocDstDir,C_RefVolumeID=:LocDstVolumeID WHERE C_DirectoryID=:InSubDirID;
      END
    END)sql"),
        P(4, "SP_FILL_UNIQUE_VOLUME_COLUMN", "fill C_UNIQUEVOLUME on introduction", R"sql( AS
    DECLARE VARIABLE LocVolumeID INT;
    DECLARE VARIABLE LocDrive VARCHAR(252);
    DECLARE VARIABLE LocLocation INT;
    DECLARE VARIABLE LocVolSerial INT;
    DECLARE VARIABLE LocUnique VARCHAR(252);
    DECLARE VARIABLE LocDoubleVolumeID INT;
    DECLARE VARIABLE LocDoubleDirID INT;
    DECLARE VARIABLE LocDirID INT;
    DECLARE VARIABLE LocDir VARCHAR(252);
    BEGIN
    FOR SELECT C_VolumeID,C_Drive,C_Location,C_VolumeSerial FROM T_Volume WHERE C_UniqueVolume IS NULL INTO :LocVolumeID,:LocDrive,:LocLocation,:LocVolSerial
      DO BEGIN
        FOR SELECT C_VolumeID FROM T_Volume WHERE C_VolumeID!=:LocVolumeID AND C_Location=:LocLocation AND C_VolumeSerial=:LocVolSerial INTO :LocDoubleVolumeID
        DO BEGIN
          FOR SELECT C_DirectoryID,C_Directory FROM T_Directory WHERE C_RefVolumeID=:LocVolumeID INTO :LocDirID,:LocDir
          DO BEGIN
            FOR SELECT C_DirectoryID FROM T_Directory WHERE C_RefVolumeID=:LocDoubleVolumeID AND C_Directory=:LocDir INTO :LocDoubleDirID
            DO BEGIN
              DELETE FROM T_Files A WHERE C_RefDirectoryID=:LocDoubleDirID AND EXISTS (SELECT C_FileID FROM T_Files B WHERE B.C_RefFilenameID=A.C_RefFilenameID AND B.C_RefDirectoryID=:LocDirID);
              UPDATE T_Files A SET A.C_RefDirectoryID=:LocDirID WHERE A.C_RefDirectoryID=:LocDoubleDirID;
              DELETE FROM T_Directory WHERE C_DirectoryID=:LocDoubleDirID;
            END
          END
          UPDATE T_Directory SET C_RefVolumeID=:LocVolumeID WHERE C_RefVolumeID=:LocDoubleVolumeID;
          DELETE FROM T_Volume WHERE C_VolumeID=:LocDoubleVolumeID;
        END
        if( LocLocation=1) /*zqdbvlLocalFixedHD*/
          THEN LocUnique = 'FIX:' || CAST( LocVolSerial AS VARCHAR(16));
        if( LocLocation=2) /*zqdbvlLocalRemoveable*/
          THEN LocUnique = 'REM:' || CAST( LocVolSerial AS VARCHAR(16));
        if( LocLocation=3) /*zqdbvlLocalCDROM*/
          THEN LocUnique = 'CDR:' || CAST( LocVolSerial AS VARCHAR(16));
        if( LocLocation=4) /*zqdbvlNetworkDrive*/
          THEN LocUnique = 'UNC:' || LocDrive;
        UPDATE T_Volume SET C_UniqueVolume=:LocUnique WHERE C_VolumeID=:LocVolumeID;
      END
    END)sql"),
        P(2, "SP_DELETE_ALL_ENTRIES", "removes ALL entries from DB", R"sql( AS
    BEGIN
    DELETE FROM T_CatAssign;
    DELETE FROM T_Category;
    DELETE FROM T_VisualInfo;
    DELETE FROM T_StreamInfo;
    DELETE FROM T_BackupInfo;
    DELETE FROM T_SoftReference;
    DELETE FROM T_HardReference;
    DELETE FROM T_FILES;
    DELETE FROM T_Files;
    DELETE FROM T_Filename;
    DELETE FROM T_Directory;
    DELETE FROM T_Volume;
    DELETE FROM T_Extension;
    DELETE FROM T_Album;
    DELETE FROM T_Genre;
    DELETE FROM T_Artist;
    DELETE FROM T_User;
    DELETE FROM T_SPStyle;
    DELETE FROM T_SPStyleGroup;
    DELETE FROM T_SPInstr;
    DELETE FROM T_SPInstrGroup;
    END)sql"),
        P(1, "SP_GET_SPINSTRID", "Insert or lookup SPInstrID from T_SPInstr",
          R"sql((InInstr VARCHAR(128), InInstrGroup VARCHAR(128))
    RETURNS (LocInstrID INTEGER)
    AS
      DECLARE VARIABLE LocInstrGroupID INT;
      BEGIN
        IF( :InInstr IS NULL) THEN
          BEGIN
            LocInstrID=NULL;
            EXIT;
          END
        FOR SELECT C_SPInstrID,C_RefSPInstrGroupID FROM T_SPInstr WHERE C_SPInstr = :InInstr INTO :LocInstrID,:LocInstrGroupID
        DO BEGIN
          SUSPEND;
                    if( :LocInstrGroupID IS NOT NULL OR :InInstrGroup IS NULL)
                        THEN EXIT;
        END
        SELECT C_SPInstrGroupID FROM T_SPInstrGroup WHERE C_SPInstrGroup=:InInstrGroup INTO :LocInstrGroupID;
        if( :LocInstrGroupID IS NULL AND :InInstrGroup IS NOT NULL)
        THEN BEGIN
          SELECT GEN_ID( G_SPInstrGroupID, 1) FROM RDB$DATABASE INTO :LocInstrGroupID; /* else get new ID*/
          FOR SELECT C_SPInstrGroupID FROM T_SPInstrGroup WHERE C_SPInstrGroupID = :LocInstrGroupID INTO:LocInstrGroupID
            DO SELECT GEN_ID( G_SPInstrGroupID, 1) FROM RDB$DATABASE INTO :LocInstrGroupID;  /* else get new ID*/
          INSERT INTO T_SPInstrGroup (C_SPInstrGroupID,C_SPINstrGroup) VALUES(:LocInstrGroupID,:InInstrGroup);/* insert new*/
        END
        if( :LocInstrID IS NOT NULL)
        THEN BEGIN
          UPDATE T_SPInstr SET C_RefSPInstrGroupID=:LocInstrGroupID WHERE C_SPInstrID=:LocInstrID;
          EXIT;
        END
        SELECT GEN_ID( G_SPInstrID, 1) FROM RDB$DATABASE INTO:LocInstrID; /* else get new ID*/
        FOR SELECT C_SPInstrID FROM T_SPInstr WHERE C_SPInstrID = :LocInstrID INTO:LocInstrID
          DO SELECT GEN_ID( G_SPInstrID, 1) FROM RDB$DATABASE INTO:LocInstrID;  /* else get new ID*/
        INSERT INTO T_SPInstr (C_SPInstrID,C_SPInstr,C_RefSPInstrGroupID) VALUES(:LocInstrID,:InInstr,:LocInstrGroupID);/* insert new*/
        SUSPEND;
      END)sql"),
        P(1, "SP_GET_SPSTYLEID", "Insert or lookup SPStyleID from T_SPStyle",
          R"sql((InStyle VARCHAR(128), InStyleGroup VARCHAR(128))
    RETURNS (LocStyleID INTEGER)
    AS
      DECLARE VARIABLE LocStyleGroupID INT;
      BEGIN
        IF( :InStyle IS NULL) THEN
          BEGIN
            LocStyleID=NULL;
            EXIT;
          END
        FOR SELECT C_SPStyleID,C_RefSPStyleGroupID FROM T_SPStyle WHERE C_SPStyle = :InStyle INTO :LocStyleID,:LocStyleGroupID
        DO BEGIN
          SUSPEND;
                    if( :LocStyleGroupID IS NOT NULL OR :InStyleGroup IS NULL)
                        THEN EXIT;
        END
        SELECT C_SPSTyleGroupID FROM T_SPStyleGroup WHERE C_SPStyleGroup=:InStyleGroup INTO :LocStyleGroupID;
        if( :LocStyleGroupID IS NULL AND :InStyleGroup IS NOT NULL)
        THEN BEGIN
          SELECT GEN_ID( G_SPStyleGroupID, 1) FROM RDB$DATABASE INTO :LocStyleGroupID; /* else get new ID*/
          FOR SELECT C_SPStyleGroupID FROM T_SPStyleGroup WHERE C_SPStyleGroupID = :LocStyleGroupID INTO:LocStyleGroupID
            DO SELECT GEN_ID( G_SPStyleGroupID, 1) FROM RDB$DATABASE INTO :LocStyleGroupID;  /* else get new ID*/
          INSERT INTO T_SPStyleGroup (C_SPStyleGroupID,C_SPStyleGroup) VALUES(:LocStyleGroupID,:InStyleGroup);/* insert new*/
        END
        if( LocStyleID IS NOT NULL)
        THEN BEGIN
          UPDATE T_SPStyle SET C_RefSPStyleGroupID=:LocStyleGroupID WHERE C_SPStyleID=:LocStyleID;
          EXIT;
        END
        SELECT GEN_ID( G_SPStyleID, 1) FROM RDB$DATABASE INTO:LocStyleID; /* else get new ID*/
        FOR SELECT C_SPStyleID FROM T_SPStyle WHERE C_SPStyleID = :LocStyleID INTO:LocStyleID
          DO SELECT GEN_ID( G_SPStyleID, 1) FROM RDB$DATABASE INTO:LocStyleID;  /* else get new ID*/
        INSERT INTO T_SPStyle (C_SPStyleID,C_SPStyle,C_RefSPStyleGroupID) VALUES(:LocStyleID,:InStyle,:LocStyleGroupID);/* insert new*/
        SUSPEND;
      END)sql"),
        P(1, "SP_INS_FACE_DESC", "Insert face description to T_CatAssignDesc", R"sql(( InX1 FLOAT,
      InY1 FLOAT,
      InX2 FLOAT,
      InY2 FLOAT,
      InAngle FLOAT)
    RETURNS (result INTEGER)
    AS
      BEGIN
        SELECT GEN_ID( G_FilenameID, 1) FROM RDB$DATABASE INTO :result;
              FOR SELECT C_CatAssignDescID FROM T_CatAssignDesc WHERE C_CatAssignDescID=:result INTO :result
                DO SELECT GEN_ID( G_FilenameID, 1) FROM RDB$DATABASE INTO :result;  /* get new ID*/
              INSERT INTO T_CatAssignDesc( C_CatAssignDescID, C_FID_Desc_X1,C_FID_Desc_Y1,C_FID_Desc_X2,C_FID_Desc_Y2,C_FID_Desc_Angle)
        VALUES( :result, :InX1, :InY1, :InX2, :InY2, :InAngle);/* insert new*/
              SUSPEND;
      END)sql"),
        P(1, "SP_INS_FACE_DESC2", "Insert face description to T_CatAssignDesc", R"sql(( InX1 FLOAT,
      InY1 FLOAT,
      InX2 FLOAT,
      InY2 FLOAT,
      InAngle FLOAT,
      InFlags INT)
    RETURNS (result INTEGER)
    AS
      BEGIN
        SELECT GEN_ID( G_FilenameID, 1) FROM RDB$DATABASE INTO :result;
              FOR SELECT C_CatAssignDescID FROM T_CatAssignDesc WHERE C_CatAssignDescID=:result INTO :result
                DO SELECT GEN_ID( G_FilenameID, 1) FROM RDB$DATABASE INTO :result;  /* get new ID*/
              INSERT INTO T_CatAssignDesc( C_CatAssignDescID, C_FID_Desc_X1,C_FID_Desc_Y1,C_FID_Desc_X2,C_FID_Desc_Y2,C_FID_Desc_Angle,C_FID_AssignFlags)
        VALUES( :result, :InX1, :InY1, :InX2, :InY2, :InAngle, :InFlags);/* insert new*/
              SUSPEND;
      END)sql"),
        P(1, "SP_RECURSIVE_ASSIGN_TO_USER", "recusivly assigns or removes assignment dirs and files",
          R"sql(( In_DirectoryID INTEGER,
      In_UserID INTEGER)
    AS
    DECLARE VARIABLE Loc_ChildDirID INTEGER;
    BEGIN
      UPDATE T_Files SET C_RefUserID=:In_UserID WHERE C_RefDirectoryID=:In_DirectoryID;
      UPDATE T_Directory SET C_RefDirUserID=:In_UserID WHERE C_RefParentDirID=:In_DirectoryID ;
      FOR SELECT C_DirectoryID FROM T_Directory WHERE C_RefParentDirID=:In_DirectoryID INTO :Loc_ChildDirID
      DO EXECUTE PROCEDURE SP_RECURSIVE_ASSIGN_TO_USER(Loc_ChildDirID,In_UserID);
    END)sql"),
    };
};

} // namespace

// The objects named in the bodies have to exist first, because the server resolves them when it
// stores a body: SP_LINK_HARD names the exception E_NO_HARD_LINK_BASE, the copying procedures call
// functions such as bin_and and substr, and the lookups draw from generators such as G_FilenameID.
// A table or column that a body starts to use has to be in the schema before this call as well.
void VerifyStoredProcedures(const IBPP::Database& database, const IBPP::Transaction& transaction)
{
    // The list is a temporary made anew for each call, so what was found in one database, and
    // which procedures needed an update there, does not carry over to the next. It lives until the
    // end of the statement, which keeps the registered pointers valid for the whole of Verify.
    // Nothing may hold on to them after that.
    CStoredProcedures().Verify(database, transaction);
}

} // namespace zqdba
