/*
 * Turns the schema's lists of secondary indexes and key constraints into CREATE INDEX and ALTER
 * TABLE statements. The two collection constructors fill a member vector first and then register a
 * pointer to every entry with the base class, so the entries live as long as their collection.
 * Each Create asks for the state of its entry and sends SQL just when something is missing or, for
 * constraints, outdated. The null-enabled unique key adds an UPDATE after its creation, and
 * UpdateNullEnabled can run that UPDATE by itself in a transaction of the caller.
 */
#include "mediadb/Constraints.h"

#include "mediadb/DBTrace.h"

#include <initializer_list>

namespace zqdba {

namespace {

// The server's dynamic SQL error, as for a table that does not exist yet.
constexpr int kEngineDsqlError = 335544569;

} // namespace

// An index has no version, so an existing one is left as it is. A changed table or column in the
// list reaches a database that has the index already only under a new name.
void CIndex::Create(IBPP::IStatement& statement)
{
    if (!Exists())
        ExecuteTraced(statement, "CIndex::Create: ",
                      std::string("CREATE INDEX ") + Name() + " ON " + m_table + "(" + m_column + ")");
}

CIndexes::CIndexes() : CNamedObjects("SELECT RDB$INDEX_NAME FROM RDB$INDICES")
{
    // The vector gets its final size in this one assignment. The loop below hands out addresses of
    // its elements, which any later growth would move, so nothing may be added after it.
    m_indexes = {{"I_Directory", "T_Directory", "C_Directory"},
                 {"I_VolumeSerial", "T_Volume", "C_VolumeSerial"},
                 {"I_Location", "T_Volume", "C_Location"},
                 {"I_MediaCreationTm", "T_Files", "C_MediaCreationTm"},
                 {"I_Drive", "T_Volume", "C_Drive"},
                 {"I_LocAudioID", "T_Files", "C_LocAudioID"}};
    for (CIndex& index : m_indexes)
        Add(&index);
}

// Leaves a current constraint alone, adds a missing one, and replaces an outdated one by a drop
// followed by an add. The definition text is the Body of the base class, and m_kind brings its own
// spaces. UK_TVolume, for example, becomes ALTER TABLE T_Volume ADD CONSTRAINT UK_TVolume UNIQUE
// (C_UniqueVolume).
void CConstraint::Create(IBPP::IStatement& statement)
{
    if (Exists() && !NeedsUpdate())
        return;
    const std::string table = std::string("ALTER TABLE ") + m_table;
    // The drop has to come first, because the add uses the same name again.
    if (NeedsUpdate())
        ExecuteTraced(statement, "CConstraint::Create: ", table + " DROP CONSTRAINT " + Name());
    // A constraint of version 0 gets no description written after this.
    ExecuteTraced(statement, "CConstraint::Create: ", table + " ADD CONSTRAINT " + Name() + m_kind + Body());
    // The index of a named constraint carries the constraint's name.
    if (Version() >= 1)
        WriteDescription(statement, "INDEX");
}

void CUnqConstraintOnNullEnabled::Create(IBPP::IStatement& statement)
{
    // Read before the base class does its work, so that the decision rests on the state that was
    // found and not on what the creation leaves behind.
    const bool upToDate = Exists() && !NeedsUpdate();
    CConstraint::Create(statement);
    if (!upToDate)
        UpdateNulls(statement);
}

// Builds the UPDATE from the definition text, so the column list is kept in one place. For
// (C_LocAudioID) it sends UPDATE T_Files SET C_LocAudioID=NULL WHERE C_LocAudioID IS NULL. With
// several columns a row has to be NULL in all of them to be touched, so no stored value is
// overwritten.
void CUnqConstraintOnNullEnabled::UpdateNulls(IBPP::IStatement& statement)
{
    std::string set, where;
    const std::string& definition = Body();
    // Cuts the definition at its commas. For (C_LocAudioID), 14 characters long, no comma is
    // found, end becomes 14 and start 15, which ends the loop after one column.
    for (size_t start = 0; start <= definition.size();) {
        size_t end = definition.find(',', start);
        if (end == std::string::npos)
            end = definition.size();
        std::string column = definition.substr(start, end - start);
        // The opening bracket sticks to the first column and the closing one to the last. Spaces
        // are not trimmed, so they would go into the statement as written.
        column.erase(0, column.find_first_not_of('('));
        column.erase(column.find_last_not_of(')') + 1);
        set += (set.empty() ? "" : ",") + column + "=NULL";
        where += (where.empty() ? "" : " AND ") + column + " IS NULL";
        start = end + 1;
    }
    try {
        ExecuteTraced(statement,
                      "CConstraint::Create: ", std::string("UPDATE ") + Table() + " SET " + set + " WHERE " + where);
    } catch (const IBPP::Exception& exception) {
        // Every other engine code goes on to the caller, whose handling has to see it.
        if (exception.EngineCode() != kEngineDsqlError)
            throw;
        DBTrace(4, std::string("CUnqConstraintOnNullEnabled::Create : exception cause T_Files still not created") +
                       exception.Origin() + " :\n" + exception.ErrorMessage());
    }
}

// The LEFT JOIN keeps constraints that have no index of the same name; their description comes
// back as NULL.
CConstraints::CConstraints()
    : CNamedObjects(
          "SELECT RDB$CONSTRAINT_NAME,RDB$DESCRIPTION FROM RDB$RELATION_CONSTRAINTS LEFT JOIN RDB$INDICES "
          "ON RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_NAME=RDB$INDICES.RDB$INDEX_NAME")
{
    // These endings decide what happens to a referring row when the row it refers to goes: it is
    // deleted too, it loses the reference, or the deletion is refused. In all three a changed key
    // is carried over to the referring row.
    constexpr const char* kCascade = " ON DELETE CASCADE ON UPDATE CASCADE";
    constexpr const char* kSetNull = " ON DELETE SET NULL ON UPDATE CASCADE";
    constexpr const char* kNoAction = " ON DELETE NO ACTION ON UPDATE CASCADE";
    constexpr const char* kFiles = " REFERENCES T_Files(C_FileID)";
    // Puts the definition together from its parts. FK_ArtistID gets (C_RefArtistID) REFERENCES
    // T_Artist(C_ArtistID) ON DELETE SET NULL ON UPDATE CASCADE. The target and the actions must
    // begin with a space, as none is added here.
    auto foreignKey = [this](int32_t version, const char* name, const char* table, const char* column,
                             const char* target, const char* actions) {
        m_constraints.push_back(std::make_unique<CForeignKeyConstraint>(
            version, name, table, std::string("(") + column + ")" + target + actions));
    };
    struct Key {
        const char* name;
        const char* table;
        const char* definition;
        // Entries that leave the version out get 0.
        int32_t version = 0;
    };
    // Primary and unique keys stand ahead of the foreign keys in the list. The server accepts a
    // foreign key only onto columns that already have one of the two.
    for (const Key& key : std::initializer_list<Key>{
             {"PK_TFiles", "T_Files", "(C_FileID)"},
             {"PK_TFilename", "T_Filename", "(C_FilenameID)"},
             {"PK_TDirectory", "T_Directory", "(C_DirectoryID)"},
             {"PK_TVolumes", "T_Volume", "(C_VolumeID)"},
             {"PK_TExtension", "T_Extension", "(C_ExtensionID)"},
             {"PK_TAlbum", "T_Album", "(C_AlbumID)"},
             {"PK_TGenre", "T_Genre", "(C_GenreID)"},
             {"PK_TArtist", "T_Artist", "(C_ArtistID)"},
             {"PK_TCategory", "T_Category", "(C_CategoryID)"},
             {"PK_TVisualInfo", "T_VisualInfo", "(C_RefFileID)"},
             {"PK_TStreamInfo", "T_StreamInfo", "(C_RefFileID)"},
             {"PK_TUser", "T_User", "(C_UserID)"},
             {"PK_TSPInstr", "T_SPInstr", "(C_SPInstrID)"},
             {"PK_TSPInstrGroup", "T_SPInstrGroup", "(C_SPInstrGroupID)"},
             {"PK_TSPStyle", "T_SPStyle", "(C_SPStyleID)"},
             {"PK_TSPStyleGroup", "T_SPStyleGroup", "(C_SPStyleGroupID)"},
             {"PK_TCatAssignDesc", "T_CatAssignDesc", "(C_CatAssignDescID)"},
         })
        m_constraints.push_back(std::make_unique<CPrimKeyConstraint>(key.name, key.table, key.definition));
    // To change a definition here, raise its version as well. Create skips a constraint that
    // exists and needs no update, so databases that have it would otherwise keep the old columns.
    // UK_TCategory spans name and parent, which lets the same category name appear under different
    // parents.
    for (const Key& key : std::initializer_list<Key>{
             {"UK_TFiles", "T_Files", "(C_RefFilenameID,C_RefDirectoryID)"},
             {"UK_TFilename", "T_Filename", "(C_Filename)"},
             {"UK_TVolume", "T_Volume", "(C_UniqueVolume)", 1},
             {"UK_TExtension", "T_Extension", "(C_Extension)"},
             {"UK_TAlbum", "T_Album", "(C_Album)"},
             {"UK_TGenre", "T_Genre", "(C_Genre)"},
             {"UK_TArtist", "T_Artist", "(C_Artist)"},
             {"UK_TCategory", "T_Category", "(C_Category,C_ParentID)"},
             {"UK_TBackupSrc", "T_BackupInfo", "(C_RefFileID)"},
             {"UK_TBackupDst", "T_BackupInfo", "(C_BackupFile)"},
             {"UK_TUser", "T_User", "(C_User)"},
             {"UK_TCatAssign", "T_CatAssign", "(C_RefFileID,C_RefCategoryID)"},
             {"UK_TSPInstr", "T_SPInstr", "(C_SPInstr)"},
             {"UK_TSPInstrGroup", "T_SPInstrGroup", "(C_SPInstrGroup)"},
             {"UK_TSPStyle", "T_SPStyle", "(C_SPStyle)"},
             {"UK_TSPStyleGroup", "T_SPStyleGroup", "(C_SPStyleGroup)"},
         })
        m_constraints.push_back(std::make_unique<CUnqConstraint>(key.version, key.name, key.table, key.definition));
    // Unique keys of the server let any number of NULLs through.
    m_constraints.push_back(
        std::make_unique<CUnqConstraintOnNullEnabled>(2, "UK_LocAudioID", "T_Files", "(C_LocAudioID)"));
    foreignKey(0, "FK_CAT_CATID", "T_CatAssign", "C_RefCategoryID", " REFERENCES T_Category(C_CategoryID)", kCascade);
    foreignKey(0, "FK_CATFILEID", "T_CatAssign", "C_RefFileID", kFiles, kCascade);
    // Deleting a category takes its whole subtree along, since each deleted child cascades to its
    // own children.
    foreignKey(0, "FK_CATPARENTID", "T_Category", "C_ParentID", " REFERENCES T_Category(C_CategoryID)",
               " ON DELETE CASCADE ON UPDATE NO ACTION");
    foreignKey(0, "FK_FilenameID", "T_Files", "C_RefFilenameID", " REFERENCES T_Filename(C_FilenameID)", kNoAction);
    foreignKey(0, "FK_DirectoryID", "T_Files", "C_RefDirectoryID", " REFERENCES T_Directory(C_DirectoryID)", kNoAction);
    foreignKey(0, "FK_VolumeID", "T_Directory", "C_RefVolumeID", " REFERENCES T_Volume(C_VolumeID)", kNoAction);
    foreignKey(0, "FK_ExtensionID", "T_Files", "C_RefExtensionID", " REFERENCES T_Extension(C_ExtensionID)", kNoAction);
    // A file outlives its artist, genre or album and merely loses the reference.
    foreignKey(0, "FK_ArtistID", "T_Files", "C_RefArtistID", " REFERENCES T_Artist(C_ArtistID)", kSetNull);
    foreignKey(0, "FK_GenreID", "T_Files", "C_RefGenreID", " REFERENCES T_Genre(C_GenreID)", kSetNull);
    foreignKey(0, "FK_AlbumID", "T_Files", "C_RefAlbumID", " REFERENCES T_Album(C_AlbumID)", kSetNull);
    foreignKey(0, "FK_STREAMDFILEID", "T_StreamInfo", "C_RefFileID", kFiles, kCascade);
    foreignKey(0, "FK_VISUALFILEID", "T_VisualInfo", "C_RefFileID", kFiles, kCascade);
    // The two references of T_BackupInfo differ on deletion: without the source file the row stays
    // with a NULL reference, without the backup file the row goes.
    foreignKey(0, "FK_BINFOFILEID", "T_BackupInfo", "C_RefFileID", kFiles, kSetNull);
    foreignKey(1, "FK_BACKUPFILEID", "T_BackupInfo", "C_BackupFile", kFiles, kCascade);
    foreignKey(0, "FK_BUFilenameID", "T_BackupInfo", "C_FilenameID", " REFERENCES T_Filename(C_FilenameID)", kNoAction);
    foreignKey(0, "FK_BUDirectoryID", "T_BackupInfo", "C_DirectoryID", " REFERENCES T_Directory(C_DirectoryID)",
               kNoAction);
    // Both columns cascade here and in T_HardReference, so a reference row disappears with
    // whichever of its two files is deleted first.
    foreignKey(0, "FK_SOFTREF", "T_SoftReference", "C_RefFileID", kFiles, kCascade);
    foreignKey(0, "FK_SOFTREFREF", "T_SoftReference", "C_RefedFileID", kFiles, kCascade);
    foreignKey(0, "FK_HARD_REF", "T_HardReference", "C_RefFileID", kFiles, kCascade);
    foreignKey(0, "FK_HARD_REFREF", "T_HardReference", "C_RefedFileID", kFiles, kCascade);
    // Unquoted names are case-blind to the server, so C_USerID is the column C_UserID.
    foreignKey(0, "FK_USER_FILE", "T_Files", "C_RefUserID", " REFERENCES T_User(C_USerID)", kNoAction);
    foreignKey(0, "FK_SPInstrID", "T_Files", "C_RefSPInstrID", " REFERENCES T_SPInstr(C_SPInstrID)", kSetNull);
    foreignKey(0, "FK_SPInstrGroupID", "T_SPInstr", "C_RefSPInstrGroupID",
               " REFERENCES T_SPInstrGroup(C_SPInstrGroupID)", kSetNull);
    foreignKey(0, "FK_SPStyleID", "T_Files", "C_RefSPStyleID", " REFERENCES T_SPStyle(C_SPStyleID)", kSetNull);
    foreignKey(0, "FK_SPStyleGroupID", "T_SPStyle", "C_RefSPStyleGroupID",
               " REFERENCES T_SPStyleGroup(C_SPStyleGroupID)", kSetNull);
    // Deleting a description removes the assignments that use it, while a change of its key only
    // clears their reference.
    foreignKey(0, "FK_CatAssignDescID", "T_CatAssign", "C_RefCatAssignDescID",
               " REFERENCES T_CatAssignDesc(C_CatAssignDescID)", " ON DELETE CASCADE ON UPDATE SET NULL");
    // The entries sit behind unique_ptr, so their addresses do not depend on the vector's growth.
    for (const auto& constraint : m_constraints)
        Add(constraint.get());
}

// Runs in the caller's transaction and does not commit it. Keys of other kinds fail the cast and
// are passed over.
void CConstraints::UpdateNullEnabled(const IBPP::Transaction& transaction, const IBPP::Database& database, bool force)
{
    IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
    for (const auto& constraint : m_constraints)
        if (auto* nullEnabled = dynamic_cast<CUnqConstraintOnNullEnabled*>(constraint.get());
            nullEnabled && (force || !nullEnabled->Exists() || nullEnabled->NeedsUpdate()))
            nullEnabled->UpdateNulls(*statement);
}

} // namespace zqdba
