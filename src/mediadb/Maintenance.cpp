// Upkeep of the database objects: the removal of the dynamic objects that
// earlier processes left and the verification of the predefined ones.
#include "mediadb/DBAccess.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/PredefinedTabs.h"
#include "mediadb/ServerCode.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zqdba {

namespace {

// A collection of objects each made by one statement when missing.
class CSimpleObjects : public CNamedObjects {
public:
    CSimpleObjects(const char* systemQuery, const std::vector<std::pair<const char*, std::string>>& objects)
        : CNamedObjects(systemQuery)
    {
        for (const auto& [name, creation] : objects)
            m_objects.emplace_back(name, creation);
        for (CSimpleObject& object : m_objects)
            Add(&object);
    }

private:
    std::vector<CSimpleObject> m_objects;
};

std::vector<std::pair<const char*, std::string>> Generators()
{
    std::vector<std::pair<const char*, std::string>> generators;
    for (const char* name : {"G_PrimFileID", "G_FilenameID", "G_DirectoryID", "G_VolumeID", "G_ExtensionID",
                             "G_ArtistID", "G_GenreID", "G_AlbumID", "G_CategoryID", "G_DynamicObjects", "G_UserID",
                             "G_SPInstrID", "G_SPInstrGroupID", "G_SPStyleID", "G_SPStyleGroupID", "G_CatAssignDescID"})
        generators.emplace_back(name, std::string("CREATE GENERATOR ") + name);
    return generators;
}

std::vector<std::pair<const char*, std::string>> DatabaseExceptions()
{
    std::vector<std::pair<const char*, std::string>> exceptions;
    for (const auto& [name, message] : std::initializer_list<std::pair<const char*, const char*>>{
             {"E_UNIQUE_T_Directory", " violation of UNIQUE KEY constraint on table \"T_Directory\"."},
             {"E_NO_HARD_LINK_BASE", " tried to create a hard link to a file that is not in the DB"},
             {"E_UNKNOWN_VOL_LOCATION", " cannot insert unknown volume location check triggers on T_Volume"},
             {"E_INSERT_BELOW_EXCLUSION", " cannot insert files or folders below excluded dir"},
             {"E_INVAL_STREAM_START", " Streamstart < 0"},
             {"E_INVAL_IN_MARKER", " In-Marker < (Streamstart or 0)"},
             {"E_INVAL_OUT_MARKER", " Out-Marker < preceeding Markers"},
             {"E_INVAL_STREAM_END", " Stream-Marker < preceeding Markers"},
             {"E_INVAL_STREAMLEN", " StreamEnd < preceeding Markers"}})
        exceptions.emplace_back(name, std::string("CREATE EXCEPTION ") + name + " " + IBPP::SqlLiteral(message) + ";");
    return exceptions;
}

std::vector<std::pair<const char*, std::string>> UserDefinedFunctions()
{
    std::vector<std::pair<const char*, std::string>> functions;
    for (const auto& [name, definition] : std::initializer_list<std::pair<const char*, const char*>>{
             {"getExactTimestamp",
              "timestamp returns parameter 1\n\t\t\t\t\t\t\tentry_point 'getExactTimestamp' module_name 'fbudf';"},
             {"bin_or", "INTEGER, INTEGER RETURNS INTEGER BY VALUE entry_point 'IB_UDF_bin_or' module_name 'ib_udf';"},
             {"bin_and",
              "INTEGER, INTEGER RETURNS INTEGER BY VALUE entry_point 'IB_UDF_bin_and' module_name 'ib_udf';"},
             {"substr",
              "CSTRING(1024), SMALLINT, SMALLINT RETURNS CSTRING(1024) FREE_IT entry_point 'IB_UDF_substr' "
              "module_name 'ib_udf';"},
             // A string of 32767 characters of four bytes would pass the limit of
             // a parameter: the length counts bytes, as on a one-byte code page.
             {"strlen",
              "CSTRING(32767) CHARACTER SET NONE RETURNS INTEGER BY VALUE entry_point 'IB_UDF_strlen' "
              "module_name 'ib_udf';"}})
        functions.emplace_back(name, std::string("DECLARE EXTERNAL FUNCTION ") + name + " " + definition);
    return functions;
}

std::vector<std::pair<const char*, std::string>> Constraints()
{
    struct Key {
        const char* name;
        const char* table;
        const char* kind;
        const char* definition;
    };
    constexpr const char* kPrimary = " PRIMARY KEY ";
    constexpr const char* kUnique = " UNIQUE ";
    constexpr const char* kForeign = " foreign key ";
    constexpr const char* kCascade = " ON DELETE CASCADE ON UPDATE CASCADE";
    constexpr const char* kSetNull = " ON DELETE SET NULL ON UPDATE CASCADE";
    constexpr const char* kNoAction = " ON DELETE NO ACTION ON UPDATE CASCADE";
    const std::string files = " REFERENCES T_Files(C_FileID)";
    const std::vector<Key> keys{
        {"PK_TFiles", "T_Files", kPrimary, "(C_FileID)"},
        {"PK_TFilename", "T_Filename", kPrimary, "(C_FilenameID)"},
        {"PK_TDirectory", "T_Directory", kPrimary, "(C_DirectoryID)"},
        {"PK_TVolumes", "T_Volume", kPrimary, "(C_VolumeID)"},
        {"PK_TExtension", "T_Extension", kPrimary, "(C_ExtensionID)"},
        {"PK_TAlbum", "T_Album", kPrimary, "(C_AlbumID)"},
        {"PK_TGenre", "T_Genre", kPrimary, "(C_GenreID)"},
        {"PK_TArtist", "T_Artist", kPrimary, "(C_ArtistID)"},
        {"PK_TCategory", "T_Category", kPrimary, "(C_CategoryID)"},
        {"PK_TVisualInfo", "T_VisualInfo", kPrimary, "(C_RefFileID)"},
        {"PK_TStreamInfo", "T_StreamInfo", kPrimary, "(C_RefFileID)"},
        {"PK_TUser", "T_User", kPrimary, "(C_UserID)"},
        {"PK_TSPInstr", "T_SPInstr", kPrimary, "(C_SPInstrID)"},
        {"PK_TSPInstrGroup", "T_SPInstrGroup", kPrimary, "(C_SPInstrGroupID)"},
        {"PK_TSPStyle", "T_SPStyle", kPrimary, "(C_SPStyleID)"},
        {"PK_TSPStyleGroup", "T_SPStyleGroup", kPrimary, "(C_SPStyleGroupID)"},
        {"PK_TCatAssignDesc", "T_CatAssignDesc", kPrimary, "(C_CatAssignDescID)"},
        {"UK_TFiles", "T_Files", kUnique, "(C_RefFilenameID,C_RefDirectoryID)"},
        {"UK_TFilename", "T_Filename", kUnique, "(C_Filename)"},
        {"UK_TVolume", "T_Volume", kUnique, "(C_UniqueVolume)"},
        {"UK_TExtension", "T_Extension", kUnique, "(C_Extension)"},
        {"UK_TAlbum", "T_Album", kUnique, "(C_Album)"},
        {"UK_TGenre", "T_Genre", kUnique, "(C_Genre)"},
        {"UK_TArtist", "T_Artist", kUnique, "(C_Artist)"},
        {"UK_TCategory", "T_Category", kUnique, "(C_Category,C_ParentID)"},
        {"UK_TBackupSrc", "T_BackupInfo", kUnique, "(C_RefFileID)"},
        {"UK_TBackupDst", "T_BackupInfo", kUnique, "(C_BackupFile)"},
        {"UK_TUser", "T_User", kUnique, "(C_User)"},
        {"UK_TCatAssign", "T_CatAssign", kUnique, "(C_RefFileID,C_RefCategoryID)"},
        {"UK_TSPInstr", "T_SPInstr", kUnique, "(C_SPInstr)"},
        {"UK_TSPInstrGroup", "T_SPInstrGroup", kUnique, "(C_SPInstrGroup)"},
        {"UK_TSPStyle", "T_SPStyle", kUnique, "(C_SPStyle)"},
        {"UK_TSPStyleGroup", "T_SPStyleGroup", kUnique, "(C_SPStyleGroup)"},
        // Unique keys of the server let any number of NULLs through.
        {"UK_LocAudioID", "T_Files", kUnique, "(C_LocAudioID)"},
    };
    struct Reference {
        const char* name;
        const char* table;
        const char* column;
        std::string target;
        const char* actions;
    };
    const std::vector<Reference> references{
        {"FK_CAT_CATID", "T_CatAssign", "C_RefCategoryID", " REFERENCES T_Category(C_CategoryID)", kCascade},
        {"FK_CATFILEID", "T_CatAssign", "C_RefFileID", files, kCascade},
        {"FK_CATPARENTID", "T_Category", "C_ParentID", " REFERENCES T_Category(C_CategoryID)",
         " ON DELETE CASCADE ON UPDATE NO ACTION"},
        {"FK_FilenameID", "T_Files", "C_RefFilenameID", " REFERENCES T_Filename(C_FilenameID)", kNoAction},
        {"FK_DirectoryID", "T_Files", "C_RefDirectoryID", " REFERENCES T_Directory(C_DirectoryID)", kNoAction},
        {"FK_VolumeID", "T_Directory", "C_RefVolumeID", " REFERENCES T_Volume(C_VolumeID)", kNoAction},
        {"FK_ExtensionID", "T_Files", "C_RefExtensionID", " REFERENCES T_Extension(C_ExtensionID)", kNoAction},
        {"FK_ArtistID", "T_Files", "C_RefArtistID", " REFERENCES T_Artist(C_ArtistID)", kSetNull},
        {"FK_GenreID", "T_Files", "C_RefGenreID", " REFERENCES T_Genre(C_GenreID)", kSetNull},
        {"FK_AlbumID", "T_Files", "C_RefAlbumID", " REFERENCES T_Album(C_AlbumID)", kSetNull},
        {"FK_STREAMDFILEID", "T_StreamInfo", "C_RefFileID", files, kCascade},
        {"FK_VISUALFILEID", "T_VisualInfo", "C_RefFileID", files, kCascade},
        {"FK_BINFOFILEID", "T_BackupInfo", "C_RefFileID", files, kSetNull},
        {"FK_BACKUPFILEID", "T_BackupInfo", "C_BackupFile", files, kCascade},
        {"FK_BUFilenameID", "T_BackupInfo", "C_FilenameID", " REFERENCES T_Filename(C_FilenameID)", kNoAction},
        {"FK_BUDirectoryID", "T_BackupInfo", "C_DirectoryID", " REFERENCES T_Directory(C_DirectoryID)", kNoAction},
        {"FK_SOFTREF", "T_SoftReference", "C_RefFileID", files, kCascade},
        {"FK_SOFTREFREF", "T_SoftReference", "C_RefedFileID", files, kCascade},
        {"FK_HARD_REF", "T_HardReference", "C_RefFileID", files, kCascade},
        {"FK_HARD_REFREF", "T_HardReference", "C_RefedFileID", files, kCascade},
        {"FK_USER_FILE", "T_Files", "C_RefUserID", " REFERENCES T_User(C_USerID)", kNoAction},
        {"FK_SPInstrID", "T_Files", "C_RefSPInstrID", " REFERENCES T_SPInstr(C_SPInstrID)", kSetNull},
        {"FK_SPInstrGroupID", "T_SPInstr", "C_RefSPInstrGroupID", " REFERENCES T_SPInstrGroup(C_SPInstrGroupID)",
         kSetNull},
        {"FK_SPStyleID", "T_Files", "C_RefSPStyleID", " REFERENCES T_SPStyle(C_SPStyleID)", kSetNull},
        {"FK_SPStyleGroupID", "T_SPStyle", "C_RefSPStyleGroupID", " REFERENCES T_SPStyleGroup(C_SPStyleGroupID)",
         kSetNull},
        {"FK_CatAssignDescID", "T_CatAssign", "C_RefCatAssignDescID", " REFERENCES T_CatAssignDesc(C_CatAssignDescID)",
         " ON DELETE CASCADE ON UPDATE SET NULL"},
    };
    std::vector<std::pair<const char*, std::string>> constraints;
    for (const Key& key : keys)
        constraints.emplace_back(key.name, std::string("ALTER TABLE ") + key.table + " ADD CONSTRAINT " + key.name +
                                               key.kind + key.definition);
    for (const Reference& reference : references)
        constraints.emplace_back(reference.name, std::string("ALTER TABLE ") + reference.table + " ADD CONSTRAINT " +
                                                     reference.name + kForeign + "(" + reference.column + ")" +
                                                     reference.target + reference.actions);
    return constraints;
}

std::vector<std::pair<const char*, std::string>> Indexes()
{
    struct Index {
        const char* name;
        const char* table;
        const char* column;
    };
    std::vector<std::pair<const char*, std::string>> indexes;
    for (const Index& index :
         {Index{"I_Directory", "T_Directory", "C_Directory"}, Index{"I_VolumeSerial", "T_Volume", "C_VolumeSerial"},
          Index{"I_Location", "T_Volume", "C_Location"}, Index{"I_MediaCreationTm", "T_Files", "C_MediaCreationTm"},
          Index{"I_Drive", "T_Volume", "C_Drive"}, Index{"I_LocAudioID", "T_Files", "C_LocAudioID"}})
        indexes.emplace_back(index.name, std::string("CREATE INDEX ") + index.name + " ON " + index.table + "(" +
                                             index.column + ")");
    return indexes;
}

// Collects the names of the query's rows that start with the prefix.
std::vector<std::string> NamesWithPrefix(IBPP::IStatement& statement, const char* query, const char* prefix)
{
    DBTrace(3, query);
    statement.Execute(query);
    std::vector<std::string> names;
    size_t length = strlen(prefix);
    while (statement.Fetch()) {
        std::string name = statement.ColumnAsText(1);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (strncasecmp(name.c_str(), prefix, length) == 0)
            names.push_back(name);
    }
    return names;
}

} // namespace

void CDBAccess::VerifyDBObjects()
{
    DBTrace(3, "CDBAccess::VerifyDBObjects");
    if (!IsConnected())
        throw CIBPPExtensionException(kResultFailed, "not initialized", "CDBAccess::VerifyDBObjects");
    IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
    VerifyPredefinedTables(m_database, transaction);
    CSimpleObjects("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS", Generators()).Verify(m_database, transaction);
    CSimpleObjects("SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS", DatabaseExceptions())
        .Verify(m_database, transaction);
    CSimpleObjects("SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS", UserDefinedFunctions())
        .Verify(m_database, transaction);
    // Tables made in this transaction must be committed before procedures,
    // keys and indexes refer to them.
    transaction->Commit();
    transaction->Start();
    VerifyStoredProcedures(m_database, transaction);
    CSimpleObjects(
        "SELECT RDB$CONSTRAINT_NAME,RDB$DESCRIPTION FROM RDB$RELATION_CONSTRAINTS LEFT JOIN RDB$INDICES "
        "ON RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_NAME=RDB$INDICES.RDB$INDEX_NAME",
        Constraints())
        .Verify(m_database, transaction);
    CSimpleObjects("SELECT RDB$INDEX_NAME FROM RDB$INDICES", Indexes()).Verify(m_database, transaction);
    VerifyTriggers(m_database, transaction);
    transaction->Commit();
}

void CDBAccess::CleanupDynamicObjects()
{
    DBTrace(3, "CDBAccess::CleanupDynamicObjects");
    if (!IsConnected())
        throw CIBPPExtensionException(kResultFailed, "not initialized", "CDBAccess::CleanupDynamicObjects");
    struct Kind {
        const char* query;
        const char* prefix;
        const char* drop;
        bool lastFirst;
    };
    for (const Kind& kind :
         {Kind{"SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS;", "DYN_", "DROP TRIGGER ", false},
          Kind{"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS;", "DYN_VIEW_", "DROP VIEW ", false},
          Kind{"SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES;", "DYN_SP_", "DROP PROCEDURE ", true}}) {
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConcurrency);
        IBPP::Statement statement = IBPP::StatementFactory(m_database, transaction);
        std::vector<std::string> names = NamesWithPrefix(*statement, kind.query, kind.prefix);
        transaction->Commit();
        if (kind.lastFirst)
            std::reverse(names.begin(), names.end());
        for (const std::string& name : names) {
            transaction->Start();
            std::string drop = kind.drop + name + ";";
            DBTrace(3, "Execute : " + drop);
            statement->Execute(drop);
            transaction->Commit();
        }
    }
}

} // namespace zqdba
